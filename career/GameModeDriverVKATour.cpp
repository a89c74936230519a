/*
 * Holds the static tour tables and answers questions about them. Stream callbacks fill the tables,
 * and the look-ups then go from an event slot to its tournament, course rotation, names and entry
 * criteria. Cross-references between records are one-based, with 0 meaning none for most of them,
 * so each look-up checks the range before subtracting one. Bad references are logged, counted and
 * answered with a neutral value. Round counts, the calendar search and the course list also depend
 * on player 0's season settings, so the same table can give different answers for different
 * profiles.
 */
#include "career/GameModeDriverVKATour.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "career/SeasonInfo.h"
#include "career/UserInfo.h"
#include "career/VkaTourSim.h"
#include "core/GolfAllocator.h"
#include "core/Locale.h"
#include "core/UStream.h"
#include "core/sfstring.h"
#include "game/CourseTable.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "platform/base/FourCC.h"

VkaData GameModeDriverVKATour::m_VkaData;
GM_VkaTour_EventSlot_t GameModeDriverVKATour::m_SpecialEvent;

namespace {

// Faults found in the tour data since the last VkaTour_ResetData. Refuse, VkaTour_BlockText and
// VkaTour_NoteProblem raise it.
int32_t sProblems = 0;

// Both numbers are passed to the formatter even when the format uses one; printf-style functions
// ignore surplus arguments, which lets b default to 0. Text beyond 159 characters is cut off.
void Refuse(const char* fmt, int32_t a, int32_t b = 0) {
    ++sProblems;
    char line[160];
    std::snprintf(line, sizeof line, fmt, a, b);
    Diag_Printf("tour data: %s", line);
}

VkaData& Data() { return GameModeDriverVKATour::m_VkaData; }

// A fixed-width name of the data: the field itself when it holds its terminator, else a terminated
// copy of the whole field in a small ring of buffers.
const char* FieldName(const char* field, size_t width) {
    if (std::memchr(field, 0, width)) return field;
    // Four buffers let up to four copied names be in use together, for example in one formatted
    // message. The fifth copy overwrites the first, so callers must not keep these pointers.
    static char ring[4][32];
    static int next = 0;
    char* out = ring[next++ & 3];
    // Limits the copy to 31 bytes so that the terminator still fits in a 32-byte buffer.
    const size_t n = width < sizeof ring[0] - 1 ? width : sizeof ring[0] - 1;
    std::memcpy(out, field, n);
    out[n] = 0;
    return out;
}

const VkaCourseRotation_t* Rotation(int32_t index) {
    // The index is one-based, so 1 maps to rotations[0] and 67 to rotations[66]. Zero is refused
    // and counted here too, because a tournament is expected to name a rotation.
    if (index < 1 || index > VkaData::kNumTableRecords) {
        Refuse("course rotation %d is outside 1-67", index);
        return nullptr;
    }
    return &Data().rotations[index - 1];
}

// A tournament counts at most four rounds: the per-round tables hold four.
int32_t CapRounds(int32_t rounds) { return rounds > 4 ? 4 : rounds; }

// Rounds of a tournament capped by the season's limits unless it is match play.
int32_t CappedRounds(int32_t rounds, bool major, bool matchPlay, const SeasonInfo* season) {
    rounds = CapRounds(rounds);
    if (matchPlay || !season) return rounds;
    const int32_t majorLimit = season->GetMaximumMajorEvents();
    // The major limit is tested first and returned at once, so a four-round major with a major
    // limit of 4 keeps its 4 rounds even when the regular limit is 2.
    if (major && rounds >= majorLimit) return majorLimit;
    const int32_t regular = season->GetMaximumUserEvents();
    return rounds > regular ? regular : rounds;
}

void LoadVKAc(TStreamData* c) { Locale_vStreamCallback(c, LOCALE_FILE_VKAC); }

}  // namespace

// ---- loading ---------------------------------------------------------------------------------------------

void LoadVKSTfromStream(TStreamData* c) { Stream_StreamLoadFixedSize(c, sizeof Data().historic, Data().historic); }
// The byte count is the table's own size, so changing the record layout or the number of records
// also changes how much is requested from the chunk.
void LoadVKAtFromStream(TStreamData* c) {
    Stream_StreamLoadFixedSize(c, sizeof Data().tournaments, Data().tournaments);
}
void LoadVKALegendCoins(TStreamData* c) {
    Stream_StreamLoadFixedSize(c, sizeof Data().legendCoins, Data().legendCoins);
}
void LoadVKApFromStream(TStreamData* c) { Stream_StreamLoadFixedSize(c, sizeof Data().sponsors, Data().sponsors); }
void LoadVKAyFromStream(TStreamData* c) {
    Stream_StreamLoadFixedSize(c, sizeof Data().rotations, Data().rotations);
}
void LoadVKArFromStream(TStreamData* c) { Stream_StreamLoadFixedSize(c, sizeof Data().perRound, Data().perRound); }
void LoadVKrpFromStream(TStreamData* c) {
    Stream_StreamLoadFixedSize(c, sizeof Data().rankPoints, Data().rankPoints);
}
void LoadVKAcFromStream(TStreamData* c) { LoadVKAc(c); }
void LoadVKAnFromStream(TStreamData* c) { Locale_vStreamCallback(c, LOCALE_FILE_VKAN); }
void LoadVKAeFromStream(TStreamData* c) { Locale_vStreamCallback(c, LOCALE_FILE_VKAE); }
void LoadVKAsFromStream(TStreamData* c) { Locale_vStreamCallback(c, LOCALE_FILE_VKAS); }
void LoadVKnlFromStream(TStreamData* c) { Locale_vStreamCallback(c, LOCALE_FILE_VKNL); }
void LoadVKn2FromStream(TStreamData* c) { Locale_vStreamCallback(c, LOCALE_FILE_VKN2); }

namespace {
// Registration and unregistration both walk this table, so adding a chunk here covers both. The
// explicit size must match the entries: a missing one would be registered as id 0 with a null
// callback.
const struct {
    uint32_t id;
    TStreamLoadCallback load;
} kTourChunks[13] = {
    {FourCC("VKAc"), LoadVKAcFromStream}, {FourCC("VKAt"), LoadVKAtFromStream}, {FourCC("VKAp"), LoadVKApFromStream},
    {FourCC("VKAn"), LoadVKAnFromStream}, {FourCC("VKLC"), LoadVKALegendCoins}, {FourCC("VKAe"), LoadVKAeFromStream},
    {FourCC("VKAs"), LoadVKAsFromStream}, {FourCC("VKAy"), LoadVKAyFromStream}, {FourCC("VKAr"), LoadVKArFromStream},
    {FourCC("VKnl"), LoadVKnlFromStream}, {FourCC("VKn2"), LoadVKn2FromStream}, {FourCC("VKrp"), LoadVKrpFromStream},
    {FourCC("VKST"), LoadVKSTfromStream},
};
}  // namespace

void GM_VkaTourMode_RegisterStreamClients() {
    for (const auto& c : kTourChunks) Stream_RegisterLoadChunkCallback(c.id, c.load, nullptr);
}
void GM_VkaTourMode_UnRegisterStreamClients() {
    for (const auto& c : kTourChunks) Stream_UnregisterLoadChunkCallback(c.id);
}

// Turns a byte offset into a string inside a loaded text block. The result is never null, but it
// points into the block itself and so dies when VkaTour_ResetData frees that block.
const char* VkaTour_BlockText(const uint8_t* block, uint32_t size, uint32_t offset, const char* what) {
    if (!block || offset >= size) {
        // A null block with offset 0 is taken as plain absence of text and stays silent. A null
        // block with another offset, or an offset past the end, counts as a problem.
        if (block || offset != 0) {
            ++sProblems;
            Diag_Printf("tour data: offset %u is outside the %s block (%u bytes); empty text", offset, what, size);
        }
        return "";
    }
    // The earlier check guarantees offset < size, so the subtraction cannot wrap. With size 10 and
    // offset 8, just the last two bytes are searched for a terminator.
    if (!std::memchr(block + offset, 0, size - offset)) {
        ++sProblems;
        Diag_Printf("tour data: the %s text at offset %u has no terminator in its block; empty text", what, offset);
        return "";
    }
    return reinterpret_cast<const char*>(block + offset);
}

void VkaTour_ResetData() {
    VkaData& d = Data();
    // The text blocks are the locale's kept chunks: each starts at its chunk record, 64 bytes ahead.
    for (ptr32<uint8_t>* block : {&d.entryTexts, &d.eventNames, &d.altNameBlock})
        if (uint8_t* p = block->get()) gGolfAllocator.Free(p - 64, 0);
    // Clearing must follow the frees above, since it wipes the block pointers as well. The zeroed
    // pointers also make a second reset free nothing.
    std::memset(&d, 0, sizeof d);
    sProblems = 0;
}
int32_t VkaTour_Problems() { return sProblems; }
void VkaTour_NoteProblem() { ++sProblems; }

// ---- event types and the bracket -----------------------------------------------------------------------

GM_Vka_EventType_e GetEventTypeFromEventID(int32_t event) {
    // The type depends on the event's fixed number, not on the loaded tables, so renumbering
    // events in the data would also require changes here. Numbers not listed give kVkaEvent_None.
    switch (event) {
    case 1: case 3: case 4: case 7: case 11: case 18: case 19: case 21: case 26: case 28: case 32: case 34:
    case 36: case 39: return kVkaEvent_Regular;
    case 16: case 23: case 29: case 42: return kVkaEvent_Major;
    case 8: case 13: case 40: return kVkaEvent_ChampionshipSeries;
    case 37: return kVkaEvent_OppositeField;
    case 44: case 46: case 48: return kVkaEvent_PointsRacePlayoff;
    case 50: return kVkaEvent_PointsRaceFinal;
    default: return kVkaEvent_None;
    }
}

// Traces a bracket position back to the first-round slot whose golfer occupies it. Positions 0-15
// are the first round, 16-23, 24-27 and 28-29 the later rounds, and 30 the winner. Bit k says
// which side of match k won, so position 16+k is filled from 2k or 2k+1. With bits 0x1004,
// position 28 goes to 25, then 18, then 5.
int32_t GM_VkaTour_GetSeedFromTierPosition(int32_t position, uint16_t bits) {
    // The upper limit of 30 keeps the loop finite. Position 31 reads bit 15, and with that bit set
    // it would map to 31 again; StartEvent sets bit 15 to mark a drawn bracket.
    if (position < 0 || position > 30) return position < 0 ? 0 : 15;
    while (position >= 16) {
        const int32_t k = position - 16;
        position = 2 * k + static_cast<int32_t>((bits >> k) & 1u);
    }
    return position;
}

// Positions 2k and 2k+1 meet in match k, and the bit equals the parity of the winning side.
// Position 5 has won when bit 2 is set, position 4 when it is clear.
bool GM_VkaTour_TierPositionWon(int32_t position, uint16_t bits) {
    if (position < 0 || position >= 32) return false;
    return static_cast<int32_t>((bits >> (position / 2)) & 1u) == position % 2;
}

// The rounds take 16, 8, 4 and 2 positions in turn. Position 30 is the winner's place and belongs
// to no round, so it gives -1.
int32_t GM_VkaTour_GetRoundFromTierPosition(int32_t position) {
    if (position < 0) return -1;
    if (position < 16) return 0;
    if (position < 24) return 1;
    if (position < 28) return 2;
    if (position < 30) return 3;
    return -1;
}

// ---- the driver's look-ups --------------------------------------------------------------------------------

SeasonInfo* VkaTour_Season(PlayerNumber_t player) {
    // The range is checked before the cast, because a negative player number would otherwise turn
    // into a large unsigned slot.
    UserInfo* profile = player >= 0 && player < 4 ? GetUserInfo(static_cast<unsigned char>(player)) : nullptr;
    return profile ? profile->GetSeasonInfo() : nullptr;
}

// Hands out a writable pointer into the shared table. Event 0 is a valid slot, while -1 gives
// null; look-ups that support the special event test for -1 themselves.
GM_VkaTour_EventSlot_t* GameModeDriverVKATour::GetEventInfo(int32_t event) {
    if (event < 0 || event >= kVkaNumEvents) return nullptr;
    return &m_VkaData.events[event];
}

const VkaTournament_t* GameModeDriverVKATour::GetTournament(int32_t event) {
    const GM_VkaTour_EventSlot_t* e = GetEventInfo(event);
    if (!e) return nullptr;
    const int32_t t = e->tournament;
    // Zero is the normal mark for an event without a tournament, so it leaves before the range
    // check and is not counted as a problem.
    if (t == 0) return nullptr;
    if (t < 1 || t > VkaData::kNumTournaments) {
        Refuse("event %d names tournament %d, outside 1-65", event, t);
        return nullptr;
    }
    return &m_VkaData.tournaments[t - 1];
}

int32_t GameModeDriverVKATour::GetVkaTourTournament(int32_t event) {
    const GM_VkaTour_EventSlot_t* e = GetEventInfo(event);
    return e ? static_cast<int32_t>(e->tournament) : 0;
}

// Takes a zero-based index, unlike the one-based number GetVkaTourTournament returns. The message
// adds one so that it prints in the data's own numbering.
int32_t GameModeDriverVKATour::GetAnyRoundLowScore(int32_t tournament) {
    if (tournament < 0 || tournament >= VkaData::kNumTournaments) {
        Refuse("tournament %d is outside 1-65", tournament + 1);
        return 0;
    }
    return m_VkaData.tournaments[tournament].anyRoundLowScore;
}

const char* GameModeDriverVKATour::GetInitialChampName(int32_t event) {
    const GM_VkaTour_EventSlot_t* e = GetEventInfo(event);
    return e ? FieldName(e->champName, sizeof e->champName) : nullptr;
}

int32_t GameModeDriverVKATour::GetInitialChampScore(int32_t event) {
    const GM_VkaTour_EventSlot_t* e = GetEventInfo(event);
    return e ? static_cast<int32_t>(e->champScore) : 0;
}

// A result of 0 means the event is not held under the present settings, and GetEventByDate relies
// on this to pass over it. The tests run from mode and season settings to the tour level.
int32_t GameModeDriverVKATour::GetRounds(int32_t event) {
    const GM_VkaTour_EventSlot_t* e = GetEventInfo(event);
    if (!e) return 0;
    const GM_Vka_EventType_e type = GetEventTypeFromEventID(event);
    if (m_fantasyPointsRace && event != 44 && event != 46 && event != 48 && event != 50) return 0;
    SeasonInfo* season = VkaTour_Season(0);
    if (season && !season->GetVantuCupEnabled() &&
        (type == kVkaEvent_PointsRacePlayoff || type == kVkaEvent_PointsRaceFinal))
        return 0;
    // An event without a tournament takes up one day. This comes before the level checks, so they
    // do not apply to it.
    if (e->tournament == 0) return 1;
    const VkaTournament_t* t = GetTournament(event);
    if (!t) return 0;
    int32_t rounds = CappedRounds(t->rounds, e->major != 0, t->mode == 1, season);
    const int32_t level = season ? season->GetCurrentVKALevel() : 0;
    const int32_t eventLevel = e->tourLevel;
    // Level 2 excludes events of level 0 but keeps those of level 1, whereas levels 0 and 1 accept
    // just their own.
    if (level == 2 && eventLevel == 0) rounds = 0;
    if ((level == 0 || level == 1) && eventLevel != level) rounds = 0;
    return rounds < 0 ? 0 : rounds;
}

// Two failure values exist: 0xFFFF for an event outside the table and 0 for a season outside it.
// The calendar searches also read a stored 0 as not held that season.
CalDate GameModeDriverVKATour::GetStartDate(int32_t event, int32_t season) {
    const GM_VkaTour_EventSlot_t* e = GetEventInfo(event);
    if (!e) return 0xFFFF;
    if (season < 0 || season >= kVkaNumSeasons) return 0;
    return e->startDay[season];
}

CalDate GameModeDriverVKATour::GetEndDate(int32_t event, int32_t season) {
    if (!GetEventInfo(event)) return 0xFFFF;
    // The end day is inclusive: an event starting on day 100 with 4 rounds ends on day 103.
    return static_cast<CalDate>(GetStartDate(event, season) + GetRounds(event) - 1);
}

bool GameModeDriverVKATour::GetEventByDate(CalDate date, int32_t* event, int32_t* day) {
    *event = -1;
    *day = 0;
    uint32_t month = 0, dd = 0, year = 0;
    CalDate_GetMDY(&date, &month, &dd, &year);
    const int32_t season = static_cast<int32_t>(year) - kVkaFirstYear;
    if (season < 0 || season >= kVkaNumSeasons) return false;
    for (int32_t e = 0; e < kVkaNumEvents; ++e) {
        const CalDate start = m_VkaData.events[e].startDay[season];
        if (start == 0) continue;
        const int32_t d = static_cast<int32_t>(date) - static_cast<int32_t>(start);
        // The day offset is zero-based and must lie inside the event's rounds. With start 100 and
        // 4 rounds, date 102 gives day 2 and date 104 does not match. The first matching event in
        // table order is returned.
        if (d >= 0 && d < GetRounds(e)) {
            *event = e;
            *day = d;
            return true;
        }
    }
    return false;
}

int32_t GameModeDriverVKATour::GetCurrentSeason() {
    SeasonInfo* season = VkaTour_Season(0);
    return season ? season->GetSeason() : 0;
}

int32_t GameModeDriverVKATour::GetEventOnOrAfter(int32_t event) {
    SeasonInfo* season = VkaTour_Season(0);
    int32_t level = season ? season->GetCurrentVKALevel() : 0;
    // With the just-won flag raised, the season back at event 0 and round 0, and events already
    // entered by the user, the search uses the next level up. AdvanceSeason holds the flag up
    // while it picks events.
    if (m_justWon && season && season->GetEventID() == 0 && season->GetRound() == 0) {
        const GM_Vka_StatCounts* user = VkaTour_StatCounts(season, kVkaGolferUser);
        if (user && user->events != 0) ++level;
    }
    const int32_t s = GetCurrentSeason();
    if (s < 0 || s >= kVkaNumSeasons) return -1;
    for (int32_t e = event < 0 ? 0 : event; e < kVkaNumEvents; ++e) {
        const GM_VkaTour_EventSlot_t* rec = GetEventInfo(e);
        if (!rec || rec->startDay[s] == 0) continue;
        const int32_t l = rec->tourLevel;
        // Level 2 also plays the events of level 1, in line with the level test in GetRounds.
        if (l == level || (l == 1 && level == 2)) return e;
    }
    return -1;
}

int32_t GameModeDriverVKATour::GetNextEvent() {
    SeasonInfo* season = VkaTour_Season(0);
    return GetEventOnOrAfter((season ? season->GetEventID() : 0) + 1);
}

int32_t GameModeDriverVKATour::GetFinalEventOfSeason() {
    int32_t last = 0;
    // Each search starts one past the event just found, so the walk moves forward until -1 ends
    // it. If nothing is held from event 1 on, the result is 0.
    for (int32_t e = GetEventOnOrAfter(1); e >= 0; e = GetEventOnOrAfter(e + 1)) last = e;
    return last;
}

// Resolves a course in two steps: the season picks one choice of the tournament's rotation, then
// that choice gives either one course or a set with a course per round.
uint32_t GameModeDriverVKATour::GetCourseByEventSeasonRound(const GM_VkaTour_EventSlot_t* event, int32_t season,
                                                              int32_t round) {
    if (!event) return 0;
    const int32_t t = event->tournament;
    if (t < 1 || t > VkaData::kNumTournaments) {
        if (t != 0) Refuse("tournament %d is outside 1-65", t);
        return 0;
    }
    const VkaCourseRotation_t* r = Rotation(m_VkaData.tournaments[t - 1].rotation);
    if (!r) return 0;
    const int32_t count = r->count, period = r->period;
    int32_t k = 0;
    if (count < 1 || count > 5 || period < 0) {
        Refuse("a course rotation with %d choices and period %d plays its first choice", count, period);
    } else if (period > 0) {
        // Each choice stays for `period` seasons. With period 2 and 3 choices, season 5 gives 5/2
        // = 2 and the third choice, and season 6 gives 3 % 3 = 0 and the first again. Period 0
        // skips this and stays on the first.
        k = (season / period) % count;
        // A remainder in C++ takes the sign of the dividend, so a negative season could otherwise
        // index before the array.
        if (k < 0) k = 0;
    }
    const VkaCourseRotation_t::Choice& c = r->choices[k];
    const int32_t set = c.perRound;
    if (set == 0) return c.course;
    if (set < 1 || set > VkaData::kNumTableRecords) {
        Refuse("per-round course set %d is outside 1-67", set);
        return c.course;
    }
    if (round < 0 || round > 3) return 0;
    return m_VkaData.perRound[set - 1].course[round];
}

// `out` needs room for four entries, the most CappedRounds can return. It is left untouched when
// the event has no tournament or an invalid one.
int32_t GameModeDriverVKATour::GetCourses(GM_VkaTour_EventSlot_t* event, GM_CourseType_t* out) {
    if (!event || event->tournament == 0) return 0;
    const int32_t t = event->tournament;
    if (t < 1 || t > VkaData::kNumTournaments) {
        Refuse("tournament %d is outside 1-65", t);
        return 0;
    }
    SeasonInfo* season = VkaTour_Season(0);
    const int32_t current = season ? season->GetEventID() : 0;
    const GM_VkaTour_EventSlot_t* cur = GetEventInfo(current);
    const VkaTournament_t* curT = GetTournament(current);
    int32_t count = CappedRounds(m_VkaData.tournaments[t - 1].rounds, cur && cur->major != 0,
                                 curT && curT->mode == 1, season);
    if (count < 0) count = 0;
    const int32_t s = GetCurrentSeason();
    for (int32_t r = 0; r < count; ++r)
        out[r] = CourseTable::getCourseIndex(GetCourseByEventSeasonRound(event, s, r));
    return count;
}

const char* GameModeDriverVKATour::GetName(int32_t event) { return GetNameInSeason(event, GetCurrentSeason()); }

const char* GameModeDriverVKATour::GetNameInSeason(int32_t event, int32_t season) {
    const GM_VkaTour_EventSlot_t* e = event == -1 ? &m_SpecialEvent : GetEventInfo(event);
    if (!e) return "";
    const int32_t alt = e->altName;
    bool useAlt = false;
    const VkaAltName_t* a = nullptr;
    if (alt != 0) {
        if (alt < 1 || alt > VkaData::kNumTableRecords) {
            Refuse("event %d names alternate name %d, outside 1-67", event, alt);
        } else {
            a = &m_VkaData.altNames[alt - 1];
            const int32_t p = a->period;
            if (event == -1) {
                // This local is player 0's season record and hides the season number passed in.
                // The special event's alternate name depends on the record's flag instead of the
                // rotation by year.
                SeasonInfo* season = VkaTour_Season(0);
                useAlt = season && season->GetWon6TimeMajor() != 0;
            } else if (p != 0) {
                // The names swap every `period` seasons. With period 3, seasons 0-2 use the
                // regular name, 3-5 the alternate and 6-8 the regular one again.
                useAlt = (season / p) % 2 == 1;
            }
        }
    }
    if (useAlt && a) return VkaTour_BlockText(m_VkaData.altNameBlock, m_VkaData.altNameBlockSize, a->offset, "alternate-name");
    if (event == -1) return "";
    return VkaTour_BlockText(m_VkaData.eventNames, m_VkaData.eventNamesSize, e->nameOffset, "event-name");
}

const VkaEntryCriteria_t* GameModeDriverVKATour::GetEntryCriteria(int32_t event) {
    const GM_VkaTour_EventSlot_t* e = event == -1 ? &m_SpecialEvent : GetEventInfo(event);
    if (!e) return nullptr;
    const int32_t c = e->entryCriteria;
    if (c < 1 || c > VkaData::kNumTableRecords) {
        if (c != 0) Refuse("event %d names entry criteria %d, outside 1-67", event, c);
        return nullptr;
    }
    return &m_VkaData.criteria[c - 1];
}

const char* GameModeDriverVKATour::GetEntryString(int32_t event) {
    const VkaEntryCriteria_t* c = GetEntryCriteria(event);
    if (!c) return "";
    return VkaTour_BlockText(m_VkaData.entryTexts, m_VkaData.entryTextsSize, c->textOffset, "entry-text");
}

void GameModeDriverVKATour::GetChamp(int32_t event, char* buffer, int32_t size) {
    if (!buffer || size <= 0) return;
    // The buffer is emptied first, so a missing season or event record leaves the caller with an
    // empty string.
    buffer[0] = 0;
    const VKATourSeason_EventData* d = VkaTour_EventData(VkaTour_Season(0), event);
    if (!d) return;
    // The stored name may fill all 16 bytes without a terminator, hence the copy with a
    // seventeenth byte.
    char name[17];
    std::memcpy(name, d->champName, 16);
    name[16] = 0;
    _sfstrcpy(__FILE__, __LINE__, buffer, name, static_cast<uint32_t>(size));
}

float GameModeDriverVKATour::GetHistoricStatsData(int32_t row, int32_t column) {
    if (row < 0 || row >= VkaData::kNumGolfers || column < 0 || column >= 20) return 0.0f;
    return m_VkaData.historic[row].stats[column];
}

const char* GameModeDriverVKATour::GetHistoricStatsGolferName(int32_t row) {
    if (row < 0 || row >= VkaData::kNumGolfers) return "";
    return FieldName(m_VkaData.historic[row].name, sizeof m_VkaData.historic[row].name);
}

int32_t GameModeDriverVKATour::GetPurseForBracket(int32_t event, int32_t bracket) {
    const GM_VkaTour_EventSlot_t* e = GetEventInfo(event);
    if (!e) return 0;
    const float base = static_cast<float>(static_cast<int32_t>(e->purse));
    // Each bracket adds a tenth of the base: a purse of 1000 at bracket 3 becomes 1300. First
    // prizes grow the same way, but development points grow by a fifth.
    return F2I32(base + 0.1f * base * static_cast<float>(bracket));
}

int32_t GameModeDriverVKATour::GetFirstPrizeForBracket(int32_t event, int32_t bracket) {
    const GM_VkaTour_EventSlot_t* e = GetEventInfo(event);
    if (!e) return 0;
    const float base = static_cast<float>(static_cast<int32_t>(e->firstPrize));
    return F2I32(base + 0.1f * base * static_cast<float>(bracket));
}

int32_t GameModeDriverVKATour::GetDevPointsFirstPrizeForBracket(int32_t event, int32_t bracket) {
    const GM_VkaTour_EventSlot_t* e = GetEventInfo(event);
    if (!e) return 0;
    const float base = static_cast<float>(static_cast<int32_t>(e->devFirstPrize));
    return F2I32(base + 0.2f * base * static_cast<float>(bracket));
}

int32_t GameModeDriverVKATour::GetDevPointsPurseForBracket(PlayerNumber_t player) {
    // Gives 0 until the end-of-tournament flag is up, so EndTournament raises that flag before
    // asking.
    if (!IsEndOfTournament()) return 0;
    SeasonInfo* season = VkaTour_Season(player);
    if (!season) return 0;
    const int32_t event = season->GetEventID();
    const VKATourSeason_EventData* d = VkaTour_EventData(season, event);
    if (!d) return 0;
    // Uses the bracket stored in the event's record, so a change to the season's current bracket
    // does not alter this award.
    const int32_t bracket = d->entryBracket;
    CalcScoreRankingsIfDirty(player);
    const int32_t p = GM_VkaTourSim_GetScoreRankFromEntrantID(player, player);
    float f = 0.0f;
    // Rank 1 earns the full amount and each place below loses a fifth: 0.8 for rank 2, 0.2 for
    // rank 5 and nothing from rank 6. A rank of 0 or less also counts as full.
    if (p <= 0) f = 1.0f;
    else if (p <= 5) f = 1.0f - 0.2f * static_cast<float>(p - 1);
    return F2I32(static_cast<float>(GetDevPointsFirstPrizeForBracket(event, bracket)) * f);
}

float GameModeDriverVKATour::GetRankPoints(int32_t event, int32_t rank) {
    const GM_VkaTour_EventSlot_t* e = GetEventInfo(event);
    if (!e) return 0.0f;
    const int32_t cls = e->rankClass;
    if (cls < 0 || cls > 3) return 0.0f;
    if (rank < 1 || rank > VkaData::kNumRanks) return 0.0f;
    // The table stores tenths of a point, so a stored 125 is 12.5 points.
    return static_cast<float>(static_cast<int16_t>(m_VkaData.rankPoints[rank - 1].points[cls])) / 10.0f;
}

int32_t GameModeDriverVKATour::GetCurrentBracket(PlayerNumber_t player) {
    SeasonInfo* season = VkaTour_Season(player);
    return season ? season->GetBracket() : 0;
}

int32_t GameModeDriverVKATour::ComputeBracket(PlayerNumber_t player, int32_t margin) {
    const int32_t b = GetCurrentBracket(player);
    int32_t r;
    // EndTournament passes -1 when the user did not win. That costs one bracket but does not go
    // below 0.
    if (margin < 0) r = b > 0 ? b - 1 : b;
    else if (margin >= 1 && margin <= 3) r = b;
    else if (margin >= 4 && margin <= 8) r = b + 1;
    else if (margin >= 9 && margin <= 13) r = b + 2;
    else if (margin >= 14 && margin <= 18) r = b + 3;
    else if (margin >= 19 && margin <= 24) r = b + 4;
    else r = b + 5;
    // The top bracket is 29: at bracket 27 a margin of 20 would give 31 and is cut to 29.
    return r > 29 ? 29 : r;
}

int32_t GameModeDriverVKATour::GetGolferTierPosition(int32_t event, int32_t round, int32_t golfer) {
    if (round < 0 || round > 3) return -1;
    const VKATourSeason_EventData* d = VkaTour_EventData(VkaTour_Season(0), event);
    if (!d) return -1;
    static constexpr int32_t kFirst[4] = {0, 16, 24, 28};
    const uint16_t bits = d->bracketBits;
    for (int32_t pos = kFirst[round]; pos < kFirst[round] + (16 >> round); ++pos) {
        // Every position of the round is traced to its seed, so a golfer is found just in the
        // rounds the result bits carry him into. A golfer knocked out in round 0 gives -1 for
        // round 1.
        const int32_t seed = GM_VkaTour_GetSeedFromTierPosition(pos, bits);
        if (d->bracketGolfers[seed] == golfer) return pos;
    }
    return -1;
}

const VkaSponsorship_t* GameModeDriverVKATour::GetSponsorship(int32_t sponsor) {
    if (sponsor < 0 || sponsor >= VkaData::kNumSponsors) return nullptr;
    return &m_VkaData.sponsors[sponsor];
}


