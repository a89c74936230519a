/*
 * Answers calendar questions by scanning one shared table in which every entry holds a start date
 * per year, so the year of a date picks the column and the date is then compared entry by entry.
 * Score questions pass straight to the running game mode. Stream chunks arrive through callbacks
 * registered by tag, and scenario markers are gathered into a fixed array until cleared. The date,
 * selection and entry look-ups among the flat functions work on the global driver object whichever
 * driver is current; only RTEDPtr asks the manager which driver is running.
 */
#include "career/GameModeDriverRTE.h"

#include "career/EventProfile.h"
#include "career/UserInfo.h"
#include "core/GolfAllocator.h"
#include "core/Locale.h"
#include "core/Resources.h"
#include "core/UKernel.h"
#include "core/UStream.h"
#include "game/GameManager.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"

// Static storage starts zeroed, so until something fills the table the calendar is null and the
// count 0: the scans find nothing and GetEventData answers null.
RTETable GameModeDriverRTE::m_RTEs;
GameModeDriverRTE rteModeDriver;

namespace {

// Null both without a game manager and without a running mode, so callers need a single test.
GameModeBase* Mode() {
    GameManager* gm = GameMgr();
    return gm ? gm->GetGameMode() : nullptr;
}

// 1 September 2006 and 30 September 2007: the span the real-time calendar shows.
constexpr CalDate kFirstCalendarDay = 38961;
// The two day numbers lie 394 apart, which makes a span of 395 days counting both ends.
constexpr CalDate kLastCalendarDay = 39355;

// The stream callback receives only the chunk, so each language file needs its own wrapper to
// supply the file constant.
void RTEcCallback(TStreamData* chunk) {
    Locale_vStreamCallback(chunk, LOCALE_FILE_RTEC);
}
void RTEnCallback(TStreamData* chunk) {
    Locale_vStreamCallback(chunk, LOCALE_FILE_RTEN);
}

}  // namespace

// A mismatch also clears the caller's pointer, unlike the quick-play, elimination and training
// drivers, which leave it untouched.
bool GameModeDriverRTE::QueryInterface(GM_DriverType_t type, void*& out) {
    if (type != GM_DRIVER_RTE) {
        out = nullptr;
        return false;
    }
    out = this;
    return true;
}

int32_t GameModeDriverRTE::GetScoreDisplayMode(uint8_t flag) {
    GameModeBase* m = Mode();
    return m ? m->GetScoreDisplayMode(flag) : 0;
}

// Without a game mode the buffer is not written, so the caller must have put valid text in it
// beforehand.
void GameModeDriverRTE::GetCurrentScoreString(char* buffer, int32_t size) {
    if (GameModeBase* m = Mode()) m->GetCurrentScoreString(buffer, size);
}

// Looks only in the current year's column: in December an entry starting in January is not found.
// It returns the first match in table order, which is the soonest event only when the entries are
// sorted by date. An event starting today counts as next.
int32_t GameModeDriverRTE::GetNextEvent() {
    const CalDate today = CalDate_GetToday();
    const uint32_t year = CalDate_GetYear(today);
    if (year < RTECalendarEntry::kFirstYear ||
        year >= RTECalendarEntry::kFirstYear + RTECalendarEntry::kYears)
        return -1;
    // The range test above must come first, because the subtraction is unsigned: 2006 gives slot
    // 3, but 2002 would wrap to a huge index.
    const uint32_t slot = year - RTECalendarEntry::kFirstYear;
    for (int32_t i = 0; i < m_RTEs.m_numCalendarEntries && m_RTEs.calendar; ++i) {
        const CalDate start = m_RTEs.calendar[i].startDate[slot];
        if (start != 0 && start >= today) return i;
    }
    return -1;
}

void GameModeDriverRTE::StartEvent() {
    m_currentEvent = m_selectedEvent;
    GM_PutLoadedProfileInGame();
}

CalDate GameModeDriverRTE::UI_GetCalendarInitialDate() {
    const CalDate today = CalDate_GetToday();
    if (today < kFirstCalendarDay) return kFirstCalendarDay;
    if (today > kLastCalendarDay) return kLastCalendarDay;
    return today;
}

bool GameModeDriverRTE::UI_CanPlayEventOnDate(CalDate date) {
    return date <= CalDate_GetToday();
}

bool GameModeDriverRTE::GetEventByDate(CalDate date, int32_t* index, int32_t* day) const {
    int32_t foundIndex = -1;
    int32_t foundDay = 0;
    const uint32_t year = CalDate_GetYear(date);
    // A year outside the calendar's ten never forms a slot index.
    if (year >= RTECalendarEntry::kFirstYear &&
        year < RTECalendarEntry::kFirstYear + RTECalendarEntry::kYears && m_RTEs.calendar) {
        const uint32_t slot = year - RTECalendarEntry::kFirstYear;
        for (int32_t i = 0; i < m_RTEs.m_numCalendarEntries; ++i) {
            const CalDate start = m_RTEs.calendar[i].startDate[slot];
            // A start of 0 means no event that year and must never match. If two entries share a
            // date, the lower index wins.
            if (start != 0 && start == date) {
                foundIndex = i;
                foundDay = 1;
                break;
            }
        }
    }
    // Either output may be null. Both are written on a miss too (-1 and 0), so callers can pass
    // uninitialised variables.
    if (index) *index = foundIndex;
    if (day) *day = foundDay;
    return foundIndex >= 0;
}

const RTECalendarEntry* GameModeDriverRTE::GetEventData(int32_t index) const {
    if (!m_RTEs.calendar || index < 0 || index >= m_RTEs.m_numCalendarEntries) return nullptr;
    return &m_RTEs.calendar[index];
}

bool GameModeDriverRTE::IsEventComplete(PlayerNumber_t player, int32_t index) const {
    return GM_RealtimeMode_IsEventComplete(player, index);
}

// Finds the actor sub-record with the chunk's own id, checks its length and the free space, and
// only then appends, so a refused marker leaves the array and count unchanged.
void GameModeDriverRTE::ScenarioMarkerActor(TStreamData* chunk) {
    if (!chunk || !chunk->data.get()) return;
    char* sub = Resources_GetChunkInBuffer(reinterpret_cast<char*>(chunk->data.get()), chunk->dataSize,
                                           FourCC("tACT"), chunk->subId);
    // The marker reads the key word, the kind and the position: 8 bytes of sub-record header first.
    constexpr uint32_t kRead = 8 + offsetof(TActorRecordS, position) + sizeof(TActorRecordS::position);
    // The big-endian word at offset 4 is the record's size, compared with a total that includes
    // the 8 header bytes. Without this test the reads below could run past a short record.
    if (!sub || LoadBig<uint32_t>(sub + 4) < kRead) {
        Diag_Printf("career: scenario marker %u has no actor record long enough; refused", chunk->subId);
        return;
    }
    // Keeps the count at 8 or less, which the unchecked array write below depends on. Markers pile
    // up until ClearScenarioMarkers is called.
    if (m_numMarkers >= kMaxMarkers) {
        Diag_Printf("career: scenario marker %u refused: the hole already has %d markers", chunk->subId,
                    kMaxMarkers);
        return;
    }
    const auto* record = reinterpret_cast<const TActorRecordS*>(sub + 8);
    RTEScenarioMarker& m = m_markers[m_numMarkers++];
    // Only the low 16 bits of the key carry the number: a low half of 3 becomes id 2, and 0
    // becomes -1.
    m.id = static_cast<int32_t>(record->key.get() & 0xFFFF) - 1;
    for (int k = 0; k < 3; ++k) m.position[k] = record->position[k].get();
}

void GameModeDriverRTE::RegisterStreamClients() {
    Stream_RegisterLoadChunkCallback(FourCC("RTEc"), &RTEcCallback, nullptr);
    Stream_RegisterLoadChunkCallback(FourCC("RTEn"), &RTEnCallback, nullptr);
    Stream_RegisterLoadChunkCallback(FourCC("RTEs"), &GameModeDriverRTE::StreamCallbackRTEs, nullptr);
}

// The tags must stay the same three as in RegisterStreamClients, or a callback would remain
// installed.
void GameModeDriverRTE::UnregisterStreamClients() {
    Stream_UnregisterLoadChunkCallback(FourCC("RTEc"));
    Stream_UnregisterLoadChunkCallback(FourCC("RTEn"));
    Stream_UnregisterLoadChunkCallback(FourCC("RTEs"));
}

// The callback owns the chunk it is handed, so it has to free it even though the contents are
// ignored.
void GameModeDriverRTE::StreamCallbackRTEs(TStreamData* chunk) {
    if (chunk) gGolfAllocator.Free(chunk, 0);
}

// ---- flat functions --------------------------------------------------------------------------------------

GameModeDriverRTE* RTEDPtr() {
    GameModeDriverManager* mgr = GMDriverMgr();
    GameModeDriver* driver = mgr ? mgr->GetGameModeDriver() : nullptr;
    void* out = nullptr;
    // QueryInterface stored a GameModeDriverRTE pointer in the void pointer, so casting back to
    // exactly that type is valid. The type test has to succeed first.
    if (driver && driver->QueryInterface(GM_DRIVER_RTE, out)) return static_cast<GameModeDriverRTE*>(out);
    return nullptr;
}

bool GM_Currently_RealtimeMode() {
    return RTEDPtr() != nullptr;
}

bool GM_RealtimeMode_GetEventByDate(CalDate date, int32_t* index, int32_t* day) {
    return rteModeDriver.GetEventByDate(date, index, day);
}

bool GM_RealtimeMode_SelectEventToday() {
    int32_t index, day;
    // On a day without an event the earlier selection stays as it was.
    if (!rteModeDriver.GetEventByDate(CalDate_GetToday(), &index, &day)) return false;
    rteModeDriver.SelectEvent(index);
    return true;
}

void GM_RealtimeMode_SelectEvent(int32_t index) {
    rteModeDriver.SelectEvent(index);
}

bool GM_RealtimeMode_IsEventComplete(PlayerNumber_t player, int32_t index) {
    // Both values are cast to unsigned types below, where -1 would turn into a large index, so
    // negatives are rejected here.
    if (player < 0 || player > 3 || index < 0) return false;
    UserInfo* user = GetUserInfo(static_cast<unsigned char>(player));
    const AwardInfo_t* award = user ? user->GetRealTimeEventAwardInfo(static_cast<unsigned long>(index)) : nullptr;
    return award && award->bytes[0] != 0;
}

int32_t GM_RealtimeMode_GetTrophyID() {
    return 0;
}
CalDate GM_RealtimeMode_GetStartDate() {
    return 0;
}
bool GM_RealtimeMode_TodaysEventCompleted() {
    return false;
}
int32_t GM_RealtimeMode_GetTextureID() {
    return 0;
}
int32_t GM_RealtimeMode_GetSelectedEvent() {
    return 0;
}
void GM_Realtime_SetUserQuit() {}

const RTECalendarEntry* GM_RealtimeMode_GetEventInfoByDate(CalDate date) {
    int32_t index, day;
    if (!rteModeDriver.GetEventByDate(date, &index, &day)) return nullptr;
    // The result points into the shared table and is not a copy, so callers must not free it or
    // keep it beyond the table's life.
    return rteModeDriver.GetEventData(index);
}

// The calendar entries carry no purse, course or texts of their own in this system; the getters answer
// their empty values for every index.
int32_t GM_RealtimeMode_GetPurse(int32_t) {
    return 0;
}
GM_CourseType_t GM_RealtimeMode_GetCurrentCourse() {
    return 0;
}
const char* GM_RealtimeMode_GetHandicapEntryString(int32_t) {
    return "";
}
const char* GM_RealtimeMode_GetName(int32_t) {
    return "";
}
const char* GM_RealtimeMode_GetCurrentName() {
    return "";
}
const RTECalendarEntry* GM_RealtimeMode_GetEventInfo(int32_t index) {
    return rteModeDriver.GetEventData(index);
}

void GameModeDriverRTE_RegisterStreamClients() { GameModeDriverRTE::RegisterStreamClients(); }
void GameModeDriverRTE_UnregisterStreamClients() { GameModeDriverRTE::UnregisterStreamClients(); }
