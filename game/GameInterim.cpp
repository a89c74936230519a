// INTERIM: see the header. The least bodies of the modules the game core calls that are not built yet.
#include "game/GameInterim.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "character/Character.h"
#include "course/DynObjInterim.h"
#include "frontend/SwapDisc.h"
#include "frontend/UICourseSelect.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"
#include "core/GLOBALS.h"
#include "core/UStream.h"
#include "game/GameFlowInterim.h"
#include "ui/UIModule.h"
#include "uiruntime/ZifFontFusion.h"
#include "uiruntime/ZifStreamSupport.h"

GameInterimState gGameInterim;

// ---- answers taken from gGameInterim -------------------------------------------------------------------
bool UI_ErrorPopupShowing() { return false; }
int32_t FE_GetMusicChoice() { return 0; }


// ---- nothing done --------------------------------------------------------------------------------------
void Character_LoadNewAnimations() {}
void Character_ResetSKATimeScale() {}
void Character_ManageGolfersStaticTexturesUploadFE() {}
void CharacterSkin_WaitEndOfSkinLoader() {}
void BG_vInitModule() {}
void BG_vCloseModule() {}
void UI_InitLoadingBallsScreen() {}
void UI_InitLoadingScoreScreen() {}
void UI_Obj_InitModule() {}
void UI_Obj_CloseModule() {}
// INTERIM: the UI's stream clients under its loader instance: the course display rows ("CD_P", "CD_S",
// the course select screen's own registration until this function is built), the UI runtime's movie
// containers and the outline fonts.
void UI_RegisterStreamClients() {
    if (UI_CreateLoaderInstance() == nullptr) return;
    UICourseSelect_RegisterStreamClients();
    Stream_RegisterLoadChunkCallback(kZifContainerChunkId, &ZifParseResource, &ZifCheckResource);
    Stream_RegisterLoadChunkCallback(kFontFusionChunkId, &FontFusion_ParseResource, &FontFusion_CheckResource);
}
void UILoadingScreen_InitLoadingScreenSection() {}
void UILoadingScreen_CloseLoadingScreenSection() {}
void UILoadingScreen_OpenHandle(int32_t, uint8_t) {}
void UILoadingScreen_SetLoading() {}
void UILoadingScreen_SetState(int32_t) {}
void UILoadingScreen_ProcessFrame() {}
void UILoadingScreen_CloseHandle() {}
void UILoadingScreenSetup() {}
void UILoadingScreenProcessFrame() {}
void UILoadingScreenEnd() {}
void BattleGolf_HideChoiceScreens() {}
void LS_InitLoadingBallTexture() {}
void LS_CloseLoadingBall() {}
void FE_BuildFantasyCharAssetTable(int32_t) {}
void FE_SetReturnFromDemo() {}
void FE_ClearMusicChoice() {}
// INTERIM: the dynamic objects draw the balls from their own mirror of the player records
// (DynObj_gInterimBalls, not drawn until filled); until they read the records themselves, the in-game
// render fills it each frame from every playing player's ball.
void GO_InterimMirrorBallsForDrawing() {
    const int32_t players = std::clamp(gg.numberOfPlayers, 0, 4);
    for (int32_t p = 0; p < 4; ++p) {
        DynObj_SInterimBall& d = DynObj_gInterimBalls[p];
        if (p >= players) {
            d.flags |= 0x4000u;
            continue;
        }
        const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(p);
        const PhysicsBall_t& b = shot->ball;
        std::memcpy(d.pos, b.position, sizeof d.pos);
        std::memcpy(d.velocity, b.velocity, sizeof d.velocity);
        std::memcpy(d.spin, b.spin, sizeof d.spin);
        d.flags = 0;
        d.lie = b.lie;
        d.material = b.currentMaterial;
        d.motionState = b.motionState;
        d.altitude = b.altitude;
        d.groundHeight = b.groundHeight;
        d.golferState = GOLFERSTATE_GetCurrentState(p);
        d.club = shot->club;
    }
}
