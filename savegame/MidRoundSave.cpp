// The stored-round capture and the hooks that restore it.
#include "savegame/MidRoundSave.h"

#include <cmath>
#include <cstring>

#include "career/CalDate.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverKorvoChallenge.h"
#include "career/GameModeDriverRTE.h"
#include "career/GameModeDriverVKATour.h"
#include "career/GolferBonus.h"
#include "career/UserManager.h"
#include "career/VkaTourSim.h"
#include "core/GLOBALS.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GamePlayer.h"
#include "game/IGameData.h"
#include "game/PhysicsBall.h"
#include "platform/base/Diag.h"

namespace {

static_assert(sizeof(PlayerHoleData_t) % 4 == 0);

// The scoring block is stored word by word in the record's big-endian order.
void StoreWords(uint8_t* out, const void* in, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(in);
    for (size_t i = 0; i < size; i += 4) {
        uint32_t w;
        std::memcpy(&w, p + i, 4);
        for (int b = 0; b < 4; ++b) out[i + b] = static_cast<uint8_t>(w >> (24 - 8 * b));
    }
}
void LoadWords(void* out, const uint8_t* in, size_t size) {
    uint8_t* p = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < size; i += 4) {
        const uint32_t w = (uint32_t{in[i]} << 24) | (uint32_t{in[i + 1]} << 16) | (uint32_t{in[i + 2]} << 8) | in[i + 3];
        std::memcpy(p + i, &w, 4);
    }
}

MIDROUND_SAVE_t* Record() { return USERMgr() != nullptr ? USERMgr()->GetMidRoundSave() : nullptr; }

int32_t NumPlayers(const MIDROUND_SAVE_t* r) { return r->numPlayers > 4 ? 4 : r->numPlayers; }

// The snapshot applies when it belongs to the current game, holds a round and is not yet applied, and
// neither the attract demo nor a replay is playing.
MIDROUND_SAVE_t* Applicable() {
    if (gg.demo || gg.replaying) return nullptr;
    MIDROUND_SAVE_t* r = Record();
    UserManager* users = USERMgr();
    if (r == nullptr || users == nullptr || !r->IsValid() || r->applied) return nullptr;
    if (static_cast<int32_t>(r->userSlot) != users->LookUpPlayerSlot(0)) return nullptr;
    return r;
}

// A stored lie names a lie only when it is a whole number of the lie table; anything else restores
// nothing (with a diagnostic).
bool StoredLie(float value, int32_t* lie) {
    if (value == 0.0f) return false;
    const bool whole = std::isfinite(value) && value == std::floor(value) && value >= 0.0f && value <= 17.0f;
    const int32_t v = whole ? static_cast<int32_t>(value) : -1;
    const bool known = v == kLieNone || v == kLieFairway || (v >= kLieRoughGood && v <= kLieWater) ||
                       v == kLieOutOfBounds || v == kLieOther;
    if (!whole || !known) {
        Diag_Printf("stored round: the stored lie %g is not a lie; the ball stays where it is", static_cast<double>(value));
        return false;
    }
    *lie = v;
    return true;
}

void RestoreBalls(const MIDROUND_SAVE_t* r) {
    for (int32_t p = 0; p < NumPlayers(r); ++p) {
        CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(p);
        int32_t lie = 0;
        if (shot == nullptr || !StoredLie(static_cast<float>(r->ball[p][3]), &lie)) continue;
        shot->ball.lie = lie;
        if (lie != 0)
            for (int i = 0; i < 3; ++i) shot->ball.position[i] = static_cast<float>(r->ball[p][i]);
    }
}

// A stored timer back as a whole number of seconds; one that is not a number or lies outside 0 to
// 4,294,967,295 becomes 0.
float WholeSeconds(float value) {
    if (!std::isfinite(value) || value < 0.0f || value > 4294967295.0f) {
        if (value != 0.0f)
            Diag_Printf("stored round: the stored timer %g is outside 0 to 4294967295; it becomes 0",
                        static_cast<double>(value));
        return 0.0f;
    }
    return static_cast<float>(static_cast<uint32_t>(value));
}

}  // namespace

void MC_MidRoundSaveCaptureState(PlayerNumber_t player, MIDROUND_SAVE_t* record) {
    if (record == nullptr) return;
    UserManager* users = USERMgr();
    GameManager* game = GameMgr();
    IGameData* data = game != nullptr ? game->GetGameData() : nullptr;
    GameModeDriverManager* drivers = GMDriverMgr();
    GameModeDriver* driver = drivers != nullptr ? drivers->GetGameModeDriver() : nullptr;

    record->userSlot = users != nullptr ? users->LookUpPlayerSlot(player) : 0;
    record->numPlayers = static_cast<uint8_t>(gg.numberOfPlayers);
    record->hole = static_cast<int8_t>((data != nullptr ? data->GetCurrentHoleIndex() : 0) + 1);
    record->driverType = drivers != nullptr ? static_cast<int32_t>(drivers->GetGameModeDriverType()) : GM_DRIVER_NONE;
    record->gameModeId = game != nullptr ? static_cast<int32_t>(game->DEPRECATED_GetGameModeID()) : -1;
    record->eventIndex = driver != nullptr ? driver->m_currentEvent : 0;
    const CalDate date = driver != nullptr ? driver->GetSelectedEventDate() : 0;
    record->eventDate = date;
    record->seed = 0;

    void* out = nullptr;
    if (driver != nullptr && driver->QueryInterface(GM_DRIVER_TOUR, out) && out != nullptr) {
        int32_t event = 0, day = 0;
        if (static_cast<GameModeDriverVKATour*>(out)->GetEventByDate(date, &event, &day)) record->eventIndex = event;
        GameModeDriverVKATour* tour = static_cast<GameModeDriverVKATour*>(out);
        GM_VkaTourSim_CaptureDataForMidRoundSave(record, &tour->m_userRoundCounts, tour->m_guestRoundCounts);
    } else if (driver != nullptr && driver->QueryInterface(GM_DRIVER_RTE, out) && out != nullptr) {
        int32_t event = 0, day = 0;
        if (static_cast<GameModeDriverRTE*>(out)->GetEventByDate(date, &event, &day)) record->eventIndex = event;
    } else if (driver != nullptr && driver->QueryInterface(GM_DRIVER_CHALLENGE, out) && out != nullptr) {
        record->eventIndex = static_cast<GameModeDriverKorvoChallenge*>(out)->GetSelectedEventID();
    }

    record->course = data != nullptr ? static_cast<int32_t>(data->GetCurrentCourse()) : 0;
    record->designSecretUnlocked = static_cast<uint32_t>(gDesignSecretUnlocked);
    uint32_t mask = 0;
    for (int32_t h = 0; h < 18 && data != nullptr; ++h)
        if (data->IsHoleSelected(h)) mask |= 1u << h;
    record->selectedHoles = mask;

    const int32_t n = NumPlayers(record);
    for (int32_t p = 0; p < n; ++p) {
        record->players[p] = gg.golfer[p];
        GamePlayer* gp = GetGamePlayer(p);
        if (gp == nullptr) continue;
        for (int i = 0; i < 3; ++i) record->ball[p][i] = gp->shot.ball.position[i];
        record->ball[p][3] = static_cast<float>(gp->shot.ball.lie);
        StoreWords(record->scoring[p], &gp->hole, sizeof gp->hole);
        if (const uint8_t* bonus = gp->GetGolferBonus()) std::memcpy(record->golferBonus[p], bonus, kGolferBonusSize);
        record->puttPreviewTimer[p] = gp->shot.puttPreviewTime;
        record->puttPreviewValue[p] = gp->shot.puttPreviewTotal;
    }
}

bool MC_MidRoundSaveOverrideStartingHole() {
    MIDROUND_SAVE_t* r = Applicable();
    GameModeBase* mode = GameMgr() != nullptr ? GameMgr()->GetGameMode() : nullptr;
    if (r == nullptr || mode == nullptr) return false;
    mode->SetCurrentHole(r->hole - 1);
    return true;
}

void MC_MidRoundSaveApplyPreShotOverrides_1() {
    MIDROUND_SAVE_t* r = Applicable();
    if (r == nullptr) return;
    r->applied = 1;
    RestoreBalls(r);
    GameModeBase* mode = GameMgr() != nullptr ? GameMgr()->GetGameMode() : nullptr;
    if (mode != nullptr && GameModeBase::GetNumPlayers() > 1) mode->SetupNextGolfer();
    r->applied = 0;
}

void MC_MidRoundSaveApplyPreShotOverrides_2() {
    MIDROUND_SAVE_t* r = Applicable();
    if (r == nullptr) return;
    RestoreBalls(r);
    for (int32_t p = 0; p < NumPlayers(r); ++p) {
        r->ball[p][3] = 0.0f;
        GamePlayer* gp = GetGamePlayer(p);
        if (gp == nullptr) continue;
        LoadWords(&gp->hole, r->scoring[p], sizeof gp->hole);
        // The bonus record the player reads is the one restored.
        std::memcpy(const_cast<uint8_t*>(gp->GetGolferBonus()), r->golferBonus[p], kGolferBonusSize);
        gp->shot.puttPreviewTime = WholeSeconds(static_cast<float>(r->puttPreviewTimer[p]));
        gp->shot.puttPreviewTotal = WholeSeconds(static_cast<float>(r->puttPreviewValue[p]));
    }
    gDesignSecretUnlocked = static_cast<int32_t>(static_cast<uint32_t>(r->designSecretUnlocked));
    r->applied = 1;
    r->hole = 0;
    r->gameModeId = -1;
}
