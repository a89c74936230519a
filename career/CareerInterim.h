// INTERIM: the neighbours of the profile code that are not built yet. Each is the least body the
// profile code needs; tests set the few values they read through the Interim* variables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class UserInfo;
class SeasonInfo;

// INTERIM: the create-a-player asset database is not built: it is never loaded, and the equipped asset
// of a category comes from gInterimEquippedAssets (-1 none).
class FE_CrAPDB {
public:
    static bool IsCrAPDBLoaded();
    static int32_t GetNumAssets();
    static int32_t GetPartLevelFromAssetIndex(int32_t asset);
    static int32_t GetAssetGender(int32_t asset);
    static int32_t GetCurrentGender();
    static void SetCurrentGender(int32_t gender);
    static int32_t GetEquippedAsset(int32_t category);
    // The sponsor whose logo an asset carries: 16 (no sponsor) for every asset.
    static int16_t GetSponsorFromAssetID(int32_t asset);
};
extern int32_t gInterimEquippedAssets[54];
// INTERIM: the item locks are not built: nothing is locked.
bool FE_CrAP_IsItemLocked(int asset, UserInfo& profile);

// The logo templates: createplayer/FETextureMgr.h. INTERIM: the logo designer's edge fix is not built.
#include "createplayer/FETextureMgr.h"
#include "hud/GUI.h"
void FE_LogoDesign_FixEdgeInTempData(int32_t kind, uint8_t* pixels);

// The calendar screen's event panel: frontend/UICalendar.h.
#include "frontend/UICalendar.h"


// INTERIM: the front end's starting-money amount (0) and current game-type code are not built.
uint32_t FE_GetStartingMoney();
int32_t FE_GetCurrentGameTypeCode();
extern uint32_t gInterimStartingMoney;
extern int32_t gInterimGameTypeCode;

// The auto-save record: savegame/AutoSaveInfo.h.
#include "savegame/AutoSaveInfo.h"

