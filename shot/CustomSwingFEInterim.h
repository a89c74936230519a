// INTERIM: the front end's pieces the custom-swing editor drives are not built: the character viewer
// (FE_gCharRenderMgr), its animation queue, the create-a-player camera's idle state, the profile's
// attribute modifiers. Each stand-in keeps what it is handed, so the
// editor's calls can be checked; tests give the viewer its golfer.
#pragma once

#include <cstdint>

struct TCharacter;
class UserInfo;

// INTERIM: the front-end character viewer: mode 3 with sub-mode 5 is the custom-swing editor.
struct FE_CharRenderMgr_t {
    int32_t mode = 0;
    int32_t subMode = 0;
    TCharacter* golfer = nullptr;
    float turnAngles[2] = {0.0f, 0.0f};  // the golfer's turn (radians) and the viewer's own
    float fadeValue = 0.5f;
};
extern FE_CharRenderMgr_t FE_gCharRenderMgr;

// INTERIM: the viewer's animation queue; counts its clearings.
struct FEAnimManager {
    static void ClearQueue();
    static int32_t clearCount;
};

// INTERIM: the create-a-player camera's idle state (the last one set) and the profile's attribute
// modifiers (counts the updates and keeps the profile).
void FE_SetCrAPCameraIdleState(int32_t state);
extern int32_t gInterimCrAPCameraIdleState;
void FE_CrAP_UpdateUserAttributeMods(UserInfo* profile);
extern int32_t gInterimAttributeModsCount;
extern UserInfo* gInterimAttributeModsProfile;
