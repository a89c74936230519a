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
#include "golferstate/GolferBody.h"
#include "golferstate/GolferState.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/UStream.h"
#include "game/GameFlowInterim.h"
#include "ui/UIModule.h"
#include "uiruntime/ZifFontFusion.h"
#include "uiruntime/ZifStreamSupport.h"

// ---- fixed answers --------------------------------------------------------------------------------------
int32_t FE_GetMusicChoice() { return 0; }


// ---- nothing done --------------------------------------------------------------------------------------
void Character_LoadNewAnimations() {}
void CharacterSkin_WaitEndOfSkinLoader() {}

void Character_ResetSKATimeScale() {
    const int32_t players = std::clamp(gg.numberOfPlayers, 0, 4);
    for (int32_t p = 0; p < players; ++p) {
        const PlayerCtrl_t ctrl = GetGamePlayerCoreShotInfo(p)->controller;
        if (ctrl < 0 || ctrl >= 8) continue;
        const uint32_t pad = Input_ReadControlPad(ctrl);
        if ((pad & 0x10001000u) && (pad & 0x04000400u) && (pad & 0x08000800u)) GSI_SetClipRate(p, 1.0f);
    }
}
void BG_vInitModule() {}
void BG_vCloseModule() {}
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
        const TCharacter* c = GetGamePlayer(p)->character;
        d.preShotBallHeld = c ? c->preShotBallHeld : 0;
        d.removeBallHeld = c ? c->removeBallHeld : 0;
    }
}
