// INTERIM: see shot/CustomSwingFEInterim.h.
#include "shot/CustomSwingFEInterim.h"

FE_CharRenderMgr_t FE_gCharRenderMgr;
int32_t FEAnimManager::clearCount = 0;
void FEAnimManager::ClearQueue() {
    ++clearCount;
}

int32_t gInterimCrAPCameraIdleState = 0;
void FE_SetCrAPCameraIdleState(int32_t state) {
    gInterimCrAPCameraIdleState = state;
}

int32_t gInterimAttributeModsCount = 0;
UserInfo* gInterimAttributeModsProfile = nullptr;
void FE_CrAP_UpdateUserAttributeMods(UserInfo* profile) {
    ++gInterimAttributeModsCount;
    gInterimAttributeModsProfile = profile;
}
