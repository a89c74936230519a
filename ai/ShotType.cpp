#include "ai/ShotType.h"

#include "ai/AICore.h"
#include "ai/Expert.h"
#include "character/Character.h"
#include "game/GameCoreLinks.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "hud/UIHud.h"
#include "modes/GameModeTutorial.h"
#include "platform/base/Diag.h"
#include "shot/Target.h"

namespace {

bool OnGreen(PlayerNumber_t player) {
    return GetGamePlayerCoreShotInfo(player)->ball.lie == kLieGreen || EXPERT_IsPointOnGreen(player, 1.5f);
}

// The shot type the game mode forces through its interface 35, or -1 when it forces none. The training
// event answers it with itself; its current record's kind is the forced type. A forced value that is no
// shot type is ignored (it would index the remembered clubs out of range).
int32_t ForcedShotType() {
    GameModeBase* mode = GameMgr() ? GameMgr()->GetGameMode() : nullptr;
    void* iface = nullptr;
    if (!mode || !mode->QueryInterface(kForcedShotTypeInterface, iface) || !iface) return -1;
    const TrainingEvent* record = static_cast<const GameModeTrainingEvent*>(iface)->m_record;
    const uint8_t forced = record ? record->type : GameModeTrainingEvent::kHoleEvent;
    if (forced == 6) return -1;
    if (forced > 5) {
        Diag_Printf("shot types: the game mode forces shot type %u, which is no shot type; ignored", forced);
        return -1;
    }
    return forced;
}

// Sets the shot type and takes the club remembered for it.
void Store(CoreShotInfo_t* shot, ShotType_t t) {
    shot->shotType = t;
    shot->club = shot->defaultClub[t];
}

// The on-green steps shared by a change from a chip or a flop: back to the pin, aim, the new type (the
// putter for a putt), the target for the club and, unless a putt keeps a shown break line, a new break line.
void OnGreenFromChipOrFlop(PlayerNumber_t player, CoreShotInfo_t* shot, ShotType_t t) {
    EXPERT_ResetTargetToPin(player);
    shot->aimAngle = EXPERT_Aim(player);
    shot->shotType = t;
    if (t == 0) shot->club = kExpertPutter;
    EXPERT_AdjustTargetForClub(player);
    const int32_t view = GetGamePlayer(player)->viewIndex;
    if (!(t == 0 && BreakLine::ShownLine(view))) BreakLine_Reset(view);
}

}  // namespace

ShotType_t PrevDefaultShotType(ShotType_t type, PlayerNumber_t player) {
    switch (type) {
        case 0:
            return 2;
        case 1:
            return EXPERT_IsChipShotAvailable(player) ? 2 : 5;
        case 2:
            return OnGreen(player) ? 3 : 5;
        case 3:
            return OnGreen(player) ? 0 : 4;
        case 4:
            return 1;
        case 5:
            return 3;
        default:
            return 1;
    }
}

ShotType_t NextDefaultShotType(ShotType_t type, PlayerNumber_t player) {
    switch (type) {
        case 0:
            return 3;
        case 1:
            return 4;
        case 2:
            return OnGreen(player) ? 0 : 1;
        case 3:
            return OnGreen(player) ? 2 : 5;
        case 4:
            return 3;
        case 5:
            return OnGreen(player) ? 0 : (EXPERT_IsChipShotAvailable(player) ? 2 : 1);
        default:
            return 1;
    }
}

void GetShotType(PlayerNumber_t player, bool previous) {
    if (player < 0 || player >= 4) return;
    GamePlayer* gp = GetGamePlayer(player);
    CoreShotInfo_t* shot = &gp->shot;
    const ShotType_t o = shot->shotType;
    ShotType_t t;
    if (GameMgr() && GameMgr()->DEPRECATED_GetGameModeID() == 36) {
        t = 0;
    } else {
        const int32_t forced = ForcedShotType();
        t = forced >= 0 ? forced : previous ? PrevDefaultShotType(o, player) : NextDefaultShotType(o, player);
    }
    switch (o) {
        case 0:
            Store(shot, t);
            gp->SetAllPlayersOnGreen(1);
            for (PlayerNumber_t j = 0; j < GetGamePlayerCount(); ++j) {
                GamePlayer* other = GetGamePlayer(j);
                const int32_t lie = other->shot.ball.lie;
                if (!PLR_FinishedHole(j) && other->viewIndex == gp->viewIndex && lie != kLieFringe &&
                    lie != kLieGreen && lie != kLieInCup)
                    gp->SetAllPlayersOnGreen(0);
            }
            break;
        case 1:
        case 4:
            Store(shot, t);
            shot->rememberedShotType = t;
            break;
        case 2:
            if (OnGreen(player)) {
                OnGreenFromChipOrFlop(player, shot, t);
                gp->SetAllPlayersOnGreen(1);
                // The advice phantom starts for the putt unless one is already at work.
                if (AICore* core = AICore::ms_Singleton; core && !(core->m_phantomBrain && core->m_phantomActive))
                    core->CreatePhantom(player);
            } else {
                Store(shot, t);
                shot->rememberedShotType = t;
            }
            break;
        case 3:
            if (OnGreen(player)) {
                EXPERT_ResetTargetToPin(player);
                shot->aimAngle = EXPERT_Aim(player);
                Store(shot, t);
                EXPERT_AdjustTargetForClub(player);
            } else {
                Store(shot, t);
                shot->rememberedShotType = t;
            }
            break;
        case 5:
            if (OnGreen(player)) {
                OnGreenFromChipOrFlop(player, shot, t);
            } else {
                const bool chip = EXPERT_IsChipShotAvailable(player);
                Store(shot, t);
                shot->rememberedShotType = t;
                if (chip) EXPERT_AdjustTargetForClub(player);
            }
            break;
        default:
            shot->shotType = 1;
            shot->club = shot->defaultClub[1];
            shot->rememberedShotType = 1;
            break;
    }
    TARGET_SetupTarget(player);
    shot->ballInStance = 0.0f;
    shot->stance = 0.0f;
    if (GamePlayer* gp = GetGamePlayer(player)) Character_SetNewBallInStance(gp->character, 0.0f, 0);
    EXPERT_AdjustTargetForClub(player);
    for (int i = 0; i < 4; ++i) shot->displayedTarget[i] = shot->target[i];
    shot->strength = EXPERT_ChooseStrength(player);
    SendHintToZifScreen("mhud", 229, nullptr, nullptr, nullptr, nullptr, nullptr);
    SendHintToZifScreen("mhud", 231, nullptr, nullptr, nullptr, nullptr, nullptr);
    Character_InitNewClubAndShotType(player);
}
