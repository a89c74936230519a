// INTERIM: the neighbours the drivers and the
// profiles call (course sliders, the HUD's message queue and money display, the elimination lineups, the
// front end's controller accessors, starting money and game type, the asset database, the logo
// templates, the auto-save record). These
// bodies keep what they are handed, so that the hand-over can be checked.
#include <cstring>

#include "career/CareerInterim.h"
#include "career/GameModeDriverVKATour.h"
#include "career/HighScoreRecords.h"
#include "career/VkaTourSim.h"
#include "hud/UIHud.h"
#include "career/SeasonInfo.h"
#include "course/CrACSliderMgr.h"
#include "frontend/FE_Options.h"
#include "hud/GUI.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"




int32_t gInterimEquippedAssets[54] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
bool FE_CrAPDB::IsCrAPDBLoaded() {
    return false;
}
int32_t FE_CrAPDB::GetNumAssets() {
    return 0;
}
int32_t FE_CrAPDB::GetPartLevelFromAssetIndex(int32_t) {
    return 0;
}
int32_t FE_CrAPDB::GetAssetGender(int32_t) {
    return 0;
}
int32_t FE_CrAPDB::GetCurrentGender() {
    return 0;
}
void FE_CrAPDB::SetCurrentGender(int32_t) {}
int32_t FE_CrAPDB::GetEquippedAsset(int32_t category) {
    return category >= 0 && category < 54 ? gInterimEquippedAssets[category] : -1;
}
bool FE_CrAP_IsItemLocked(int, UserInfo&) {
    return false;
}

void FE_LogoDesign_FixEdgeInTempData(int32_t, uint8_t*) {}

int16_t FE_CrAPDB::GetSponsorFromAssetID(int32_t) {
    return 16;
}


uint32_t gInterimStartingMoney = 0;
int32_t gInterimGameTypeCode = 0;
uint32_t FE_GetStartingMoney() {
    return gInterimStartingMoney;
}
int32_t FE_GetCurrentGameTypeCode() {
    return gInterimGameTypeCode;
}




