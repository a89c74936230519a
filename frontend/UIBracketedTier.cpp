/*
 * Fills the match-play bracket screen. The movie reads the position texts through pointers in the
 * variable table, while the colours are pushed to it by calls. Whoever opens the screen sets
 * m_event, m_roundsPlayed, m_canPlay and m_fromTourWins before Show; the "rf" variable's
 * notification then rebuilds all texts from the season record. Names with seeds are stored by
 * first-round slot, and later rounds point at the same storage.
 */
#include "frontend/UIBracketedTier.h"

#include <cstdio>
#include <cstring>

#include "career/GameModeDriverVKATour.h"
#include "career/VkaTourData.h"
#include "career/VkaTourFlat.h"
#include "career/VkaTourSim.h"
#include "frontend/UIVkaTourObjectives.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UICalendar.h"

// Neighbouring slots meet in the first round and their values add up to 15: 0 and 15 are seeds 1
// and 16, 7 and 8 are seeds 8 and 9.
const uint8_t UIBracketedTier::m_seed_to_rank16[16] = {0, 15, 7, 8, 3, 12, 4, 11, 1, 14, 6, 9, 2, 13, 5, 10};
const char* const status_colors[3] = {"b", "l", "w"};

namespace {
constexpr int32_t kTriangle = 16, kCross = 256, kStart = 4096;
// In position order: 16 first-round places, then 8, 4, 2, the champion "i0" at 30, and the event
// name "j0" at 31.
constexpr const char* kVariableNames[UIBracketedTier::kTextVariables] = {
    "a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "b0", "b1", "b2", "b3", "b4", "b5", "b6", "b7",
    "c0", "c1", "c2", "c3", "d0", "d1", "d2", "d3", "e0", "e1", "f0", "f1", "g0", "h0", "i0", "j0"};
constexpr const char* kEmpty = "";

// Whether the group of a position has been reached for a rounds-played value.
bool Reached(int32_t position, int32_t roundsPlayed) {
    // The sixteen starters show even at -1; the eight winners of the first round need 0, the next
    // four need 1, the finalists 2 and the champion 3.
    if (position < 16) return true;
    if (position < 24) return roundsPlayed >= 0;
    if (position < 28) return roundsPlayed >= 1;
    if (position < 30) return roundsPlayed >= 2;
    return roundsPlayed >= 3;
}
}  // namespace

UIBracketedTier::UIBracketedTier() {
    ValueType* t = gFlashAccessibleVariables_UIBracketedTier;
    t[0] = ValueType{"rf", &m_refresh, kZifVarInt32, &UIBracketedTier::NotifyRefresh_func, {}, 1};
    for (int32_t i = 0; i < kTextVariables; ++i) {
        m_positionText[i] = kEmpty;
        // The table holds the address of the pointer, so pointing m_positionText elsewhere is
        // enough to change the text. Entry 0 is "rf", hence the shift by one.
        t[1 + i] = ValueType{kVariableNames[i], &m_positionText[i], kZifVarTextPointer, {}, {}, 0};
    }
    m_roundsPlayed = 0;
}

void UIBracketedTier::Init() {
    mStaticTable = gFlashAccessibleVariables_UIBracketedTier;
    mStaticCount = 1 + kTextVariables;
    ZifScreenSubscriber::Init();
    m_fromTourWins = 0;
}

void UIBracketedTier::NotifyRefresh_func(IZifSubscriber*) { gUIBracketedTier.UpdateZifTextStrings(); }

void UIBracketedTier::FillSlot(int32_t slot, const char* name) {
    char seed[8];
    std::snprintf(seed, sizeof seed, " (%d)", static_cast<int>(m_seed_to_rank16[slot] + 1));
    // Slot 1 has the suffix " (16)", 5 characters, which leaves 10 for the name; with the closing
    // zero this fills the 16 bytes exactly.
    const size_t room = 15 - std::strlen(seed);
    const char* n = name != nullptr ? name : "";
    const size_t length = std::strlen(n) < room ? std::strlen(n) : room;
    char* out = m_name_with_seed16[slot];
    std::memcpy(out, n, length);
    std::memcpy(out + length, seed, std::strlen(seed) + 1);
}

void UIBracketedTier::UpdateZifTextStrings() {
    VKATourSeason_EventData* record = VkaTour_EventData(VkaTour_Season(0), m_event);
    // Without a season record the bracket counts as having no results.
    const auto bits = [&]() -> uint16_t { return record != nullptr ? record->bracketBits.get() : 0; };
    char number[8];
    for (int32_t p = 0; p < 30; ++p) {
        if (Reached(p, m_roundsPlayed)) {
            const int32_t slot = GM_VkaTour_GetSeedFromTierPosition(p, bits());
            if (slot >= 0 && slot < 16) {
                FillSlot(slot, GM_VkaTour_GetGolferNameFromTierPosition(m_event, p));
                m_positionText[p] = m_name_with_seed16[slot];
            } else {
                m_positionText[p] = kEmpty;
            }
        } else {
            m_positionText[p] = kEmpty;
        }
        // A position whose round is still to come is "b" whatever the bits say; the bits decide
        // between won and lost for the rest.
        const char* colour = GM_VkaTour_GetRoundFromTierPosition(p) > m_roundsPlayed ? status_colors[0]
                             : GM_VkaTour_TierPositionWon(p, bits())               ? status_colors[2]
                                                                                   : status_colors[1];
        // The movie counts positions from 1.
        std::snprintf(number, sizeof number, "%d", static_cast<int>(p + 1));
        const char* args[2] = {number, colour};
        gFrontEndMovie->CallN("SetTierPositionColor", "_root.ibrak", 2, args);
    }
    // The champion is handled outside the loop because this position gets no colour call.
    m_positionText[30] = kEmpty;
    if (Reached(30, m_roundsPlayed)) {
        const int32_t slot = GM_VkaTour_GetSeedFromTierPosition(30, bits());
        if (slot >= 0 && slot < 16) {
            FillSlot(slot, GM_VkaTour_GetGolferNameFromTierPosition(m_event, 30));
            m_positionText[30] = m_name_with_seed16[slot];
        }
    }
    const char* name = GM_VkaTour_GetName(m_event);
    m_positionText[31] = name != nullptr ? name : kEmpty;
}

void UIBracketedTier::Show() {
    const char* help = m_fromTourWins != 0 ? "trn_bck" : m_canPlay != 0 ? "vtsp" : "tBck";
    gFrontEndMovie->Call("ShowControllerHelpText", "_root.iTbox", help);
    ZifScreenSubscriber::Show();
}

void UIBracketedTier::Hide() {
    gFrontEndMovie->Call("ClearHelpText", "_root.iTbox", "");
    ZifScreenSubscriber::Hide();
}

int32_t UIBracketedTier::HandleInput(int32_t button) {
    if (button == kTriangle) {
        Hide();
    } else if (button == kCross || button == kStart) {
        // Opened from the list of tour wins, the button leads back there; otherwise it launches
        // the day, provided the calendar found it playable.
        if (m_fromTourWins != 0) {
            Hide();
            gUIVkaTournament_TourWins.Show();
        } else if (m_canPlay != 0) {
            gUICalendar.VKATourLaunchDay();
        }
    }
    return 0;
}
