// The small neighbours of the game core that live here: the character module's per-hole steps.
#include "game/GameNeighbours.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "character/Character.h"
#include "frontend/SwapDisc.h"
#include "frontend/UICourseSelect.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferBody.h"
#include "golferstate/GolferState.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/UStream.h"
#include "game/GameFlowNeighbours.h"
#include "ui/UIModule.h"
#include "uiruntime/ZifFontFusion.h"
#include "uiruntime/ZifStreamSupport.h"


// ---- nothing done --------------------------------------------------------------------------------------
void Character_LoadNewAnimations() {}
void CharacterSkin_WaitEndOfSkinLoader() {}

// The controller is read from each player's shot record on every call, so a changed controller
// takes effect at once.
void Character_ResetSKATimeScale() {
    const int32_t players = std::clamp(gg.numberOfPlayers, 0, 4);
    for (int32_t p = 0; p < players; ++p) {
        const PlayerCtrl_t ctrl = GetGamePlayerCoreShotInfo(p)->controller;
        // Online (8) and computer (9) players have no local pad to read.
        if (ctrl < 0 || ctrl >= 8) continue;
        const uint32_t pad = Input_ReadControlPad(ctrl);
        // Each mask pairs a low-half bit with its high-half twin, and either will do, but all
        // three masks must match in one read: 0x10000C00 passes, 0x10000400 does not.
        if ((pad & 0x10001000u) && (pad & 0x04000400u) && (pad & 0x08000800u)) GSI_SetClipRate(p, 1.0f);
    }
}
