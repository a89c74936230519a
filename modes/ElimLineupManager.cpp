/*
 * Keeps a lineup of golfers for each of two teams and makes the first golfer still in from each
 * one round players 0 and 1. Golfers go into the first empty slot, so a lineup has no gaps and its
 * order is the order of play. A knockedOutHole of -1 marks a golfer still in; once it changes, the
 * lookups of the current golfer move on to the next slot. PrepareForTeeOff copies that golfer into
 * the options, round players and profiles, and creates the players last.
 */
#include "modes/ElimLineupManager.h"

#include <cstring>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "createplayer/CrAPInfo.h"
#include "frontend/FE_Options.h"
#include "game/GameManager.h"
#include "game/GamePlayerManager.h"
#include "game/GolferStats.h"
#include "modes/GameModeElimination.h"
#include "platform/base/Diag.h"

namespace {

// Created golfers take 61 to 64, one for each descriptor index 0 to 3; 65, though inside the 0-68
// range, is the empty-slot mark.
constexpr Golfer_t kFirstCreatedGolfer = 61;
constexpr Golfer_t kLastGolfer = 68;
constexpr uint8_t kCreatedMaleModel = 23;
constexpr uint8_t kCreatedFemaleModel = 24;
constexpr int32_t kNotInLineup = 99;

bool ValidTeam(PlayerNumber_t team) {
    return team == 0 || team == 1;
}

void CopyName(char* to, int32_t size, const char* from) {
    // A size of 0 has to leave here: size - 1 below would wrap to the largest size_t and no longer
    // limit the copy.
    if (!to || size <= 0) return;
    // The name up to its terminator, cut to size - 1 characters, and the rest of the field cleared.
    const char* name = from ? from : "";
    const size_t n = strnlen(name, static_cast<size_t>(size) - 1);
    std::memcpy(to, name, n);
    std::memset(to + n, 0, static_cast<size_t>(size) - n);
}

bool IsCreated(Golfer_t golfer) {
    return golfer >= kFirstCreatedGolfer && golfer <= 64;
}

}  // namespace

void ElimLineupManager::ResetLineup() {
    for (auto& team : m_Lineup)
        for (ElimLineupEntry& e : team) {
            // Clearing to 0 leaves knockedOutHole at 0, not -1, so an empty slot does not pass for
            // a golfer still in.
            std::memset(static_cast<void*>(&e), 0, sizeof e);
            e.golfer = kEmptySlot;
            e.swingStyle = 1;
            e.puttStyle = 1;
        }
}

bool ElimLineupManager::AddGolferToLineup(PlayerNumber_t team, Golfer_t golfer, int8_t variant,
                                          PlayerCtrl_t controller, const CrapGolferDescriptor* descriptor,
                                          SWING_STYLE_e swingStyle, PUTT_STYLE_e puttStyle) {
    if (!ValidTeam(team)) {
        Diag_Printf("elimination lineup: team %d is not 0 or 1; golfer not added", team);
        return false;
    }
    if (!descriptor && (golfer < 0 || golfer > kLastGolfer)) {
        Diag_Printf("elimination lineup: golfer %d is outside 0-68; not added", golfer);
        return false;
    }
    if (descriptor && (descriptor->index < 0 || descriptor->index > 3)) {
        Diag_Printf("elimination lineup: created golfer %d is outside 0-3; not added", descriptor->index);
        return false;
    }
    if (!descriptor) {
        // The same golfer in the same outfit in either lineup: the other outfit.
        bool same = false;
        // Both teams are searched: if golfer 7 already has variant 0 in either lineup, a new
        // request for variant 0 becomes 1, and a clashing request for 1 becomes 0.
        for (const auto& t : m_Lineup)
            for (const ElimLineupEntry& e : t) same = same || (e.golfer == golfer && e.variant == variant);
        if (same) variant = variant == 0 ? 1 : 0;
    }
    for (ElimLineupEntry& e : m_Lineup[team]) {
        // Tested before the empty-slot check: with no gaps in the lineup, an earlier entry of the
        // same golfer is met before a free slot. It also refuses golfer 65, which matches the
        // first empty slot.
        if (!descriptor && e.golfer == golfer) return false;
        if (e.golfer != kEmptySlot) continue;
        e.golfer = golfer;
        e.variant = variant;
        e.controller = controller;
        e.knockedOutHole = kStillIn;
        e.swingStyle = swingStyle;
        e.puttStyle = puttStyle;
        if (descriptor) {
            // The golfer argument is dropped for a created golfer: descriptor index 2 gives 61 + 2
            // = 63.
            e.golfer = kFirstCreatedGolfer + descriptor->index;
            e.descriptor = *descriptor;
            // The profile lookup and CopyName below use the name as a C string, so it must end
            // within its 32 bytes.
            e.descriptor.name[31] = 0;
            UserManager* users = UserManager::GetSingletonPtr();
            UserInfo* profile = users ? users->GetTeamUserInfoByProfileName(e.descriptor.name, team) : nullptr;
            CopyName(e.displayName, 32, profile ? profile->GetPersonaNamePtr(0) : e.descriptor.name);
        } else {
            const GolferData_t* stats = GolferStats::GetGolferStats(golfer);
            CopyName(e.displayName, 32, stats ? stats->lastName : "");
        }
        return true;
    }
    return false;
}

// Counting stops at the first empty slot, which gives the full count because slots are filled from
// the front. Knocked-out golfers still count; a bad team gives 0.
int32_t ElimLineupManager::GetLineupSize(PlayerNumber_t team) const {
    if (!ValidTeam(team)) return 0;
    int32_t n = 0;
    while (n < kSlots && m_Lineup[team][n].golfer != kEmptySlot) ++n;
    return n;
}

int32_t ElimLineupManager::GetTeammatesLeft(PlayerNumber_t team) const {
    const int32_t size = GetLineupSize(team);
    int32_t left = 0;
    for (int32_t k = 0; k < size; ++k)
        if (m_Lineup[team][k].knockedOutHole == kStillIn) ++left;
    return left;
}

ElimLineupEntry* ElimLineupManager::CurrentEntry(PlayerNumber_t team) {
    if (!ValidTeam(team)) return nullptr;
    for (ElimLineupEntry& e : m_Lineup[team])
        if (e.knockedOutHole == kStillIn) return e.golfer == kEmptySlot ? nullptr : &e;
    return nullptr;
}

// Searches as CurrentEntry does but copies the fields out, and each output pointer may be null.
// With no entry marked still in, golfer gets 65 and the other outputs keep their old values.
bool ElimLineupManager::GetCurrentLineupGolfer(PlayerNumber_t team, Golfer_t* golfer,
                                               CrapGolferDescriptor* descriptor, PlayerCtrl_t* controller,
                                               int8_t* variant, int32_t* index) const {
    if (golfer) *golfer = kEmptySlot;
    if (!ValidTeam(team)) return false;
    for (int32_t k = 0; k < kSlots; ++k) {
        const ElimLineupEntry& e = m_Lineup[team][k];
        if (e.knockedOutHole != kStillIn) continue;
        if (golfer) *golfer = e.golfer;
        if (descriptor) *descriptor = e.descriptor;
        if (controller) *controller = e.controller;
        if (variant) *variant = e.variant;
        if (index) *index = k;
        return e.golfer != kEmptySlot;
    }
    return false;
}

bool ElimLineupManager::GetLineupGolferStatus(PlayerNumber_t team, int32_t index, char* name, int32_t size,
                                              int32_t* knockedOutHole) const {
    if (!ValidTeam(team) || index < 0 || index >= kSlots) return false;
    const ElimLineupEntry& e = m_Lineup[team][index];
    if (e.golfer == kEmptySlot) {
        // An empty slot reports 99, which is neither -1 nor a round hole, and leaves name alone; a
        // bad team or index returns earlier and writes nothing.
        if (knockedOutHole) *knockedOutHole = kNotInLineup;
        return false;
    }
    if (knockedOutHole) *knockedOutHole = e.knockedOutHole;
    CopyName(name, size, e.displayName);
    return true;
}

bool ElimLineupManager::GetHoleResult(PlayerNumber_t team, int32_t hole, char* name, int32_t size,
                                      bool* knockedOut) const {
    if (!ValidTeam(team) || hole < 0 || hole >= 18) return false;
    for (const ElimLineupEntry& e : m_Lineup[team]) {
        if (e.golfer == kEmptySlot) return false;
        if (!e.playedHoles[hole]) continue;
        CopyName(name, size, e.displayName);
        // A golfer can have played several holes, so the knock-out must match this one: out on
        // hole 4 after playing 3 and 4 gives false for 3 and true for 4.
        if (knockedOut) *knockedOut = e.knockedOutHole == hole;
        return true;
    }
    return false;
}

int32_t ElimLineupManager::GetTeeColorForEliminationTeam(PlayerNumber_t team) const {
    return ValidTeam(team) ? gg.teeColour[team] : 0;
}

// Works in two passes over the teams: the first fills the round players, the second reads the
// profiles, with the repoint call between them. If a team has nobody left, the method returns
// before CreateAll.
void ElimLineupManager::PrepareForTeeOff(int32_t resetPrevious) {
    GameModeBase* mode = GameMgr()->GetGameMode();
    if (mode && mode->IsEliminationGame())
        for (PlayerNumber_t t = 0; t < kTeams; ++t) GM_vGetPlayerName(t, elimination.m_TeamNames[t], 32);
    GamePlayerMgr()->mNumPlayers = 2;
    gg.numberOfPlayers = 2;
    FE_SetNumPlayers(2);
    for (PlayerNumber_t t = 0; t < kTeams; ++t) {
        // The profile's option bit 0x200 is its user flag 9 (no caddie tips).
        if (const UserInfo* user = GetUserInfo(static_cast<unsigned char>(t));
            user && user->GetUserFlag(USERFLAG_NO_CADDIE_TIPS))
            m_TeamBytes[t] = 0;
        // A golfer key has a top byte of 0 and cannot equal 0xDEADBEEF, so after this the
        // comparison below finds a new golfer.
        if (resetPrevious) h_prevGolfer[t] = kNoPreviousGolfer;
    }
    UserManager* users = UserManager::GetSingletonPtr();
    if (users) {
        users->RestoreUserInfoPointersForRound(1);
        users->GetRoundPlayers().SetNumPlayers(2);
    }
    for (PlayerNumber_t t = 0; t < kTeams; ++t) {
        ElimLineupEntry* e = CurrentEntry(t);
        if (!e) return;
        gg.options.playerSwingStyle[t] = e->swingStyle;
        gg.options.playerPuttStyle[t] = e->puttStyle;
        SingleRoundPlayer* round = users ? users->GetRoundPlayers().GetSingleRoundPlayer(t) : nullptr;
        if (!round) continue;
        if (IsCreated(e->golfer)) {
            round->SetPlayerIndex(e->descriptor.index);
            round->SetUserName(e->descriptor.name);
            round->mIsGuest = 0;
        } else {
            round->mIsGuest = 1;
        }
    }
    if (users) users->RepointUserInfoPointersForRound(0);
    for (PlayerNumber_t t = 0; t < kTeams; ++t) {
        ElimLineupEntry* e = CurrentEntry(t);
        if (!e) return;
        gg.outfitNumber[t] = static_cast<uint8_t>(e->variant);
        UserInfo* user = GetUserInfo(static_cast<unsigned char>(t));
        Golfer_t golfer = e->golfer;
        if (IsCreated(golfer)) {
            // Round player t plays as its own created golfer, whose model (23 male, 24 female, by the
            // create-a-player record's gender byte) goes to the model byte of the profile's golfer record
            // (which the players' creation copies into the roster) and of the roster record itself.
            golfer = kFirstCreatedGolfer + t;
            const CrAPInfo_t* crap = user ? user->GetCrAPInfo() : nullptr;
            const uint8_t model = !crap || crap->gender == 0 ? kCreatedMaleModel : kCreatedFemaleModel;
            if (user) user->mGolferData.modelId = model;
            if (GolferData_t* stats = GolferStats::GetGolferStats(golfer)) stats->modelId = model;
        }
        // One byte each for outfit, created index and golfer: variant 1, index 2, golfer 63 gives
        // 0x01023F. The entry's own golfer is used, not the remapped one, so a team's change from
        // created golfer 61 to 62 is seen. The casts and the double modulo keep negative values
        // out of the neighbouring bytes.
        const uint32_t key = static_cast<uint32_t>(static_cast<uint8_t>(e->variant)) << 16 |
                             static_cast<uint32_t>(((e->descriptor.index % 4) + 4) % 4) << 8 |
                             static_cast<uint32_t>(e->golfer & 0xFF);
        // A new golfer for the team makes the per-hole reload swap the player's model.
        if (key != h_prevGolfer[t] && user) user->characterChanged = 1;
        h_prevGolfer[t] = key;
        FE_SetPlayer(t, golfer);
        FE_SetCPUPlayer(t, e->controller == kCtrlComputer ? 1 : 0);
        gg.controller[t] = e->controller;
    }
    // Has to follow the loop, since creating the players copies the model byte set in each profile
    // above.
    GamePlayerMgr()->CreateAll();
}
