/*
 * Selects which driver runs a game and adapts the course difficulty between holes. The manager
 * points at one of several static driver objects and keeps its type beside it. The base driver
 * passes its questions and events on to the current game mode, and a derived driver can replace
 * those answers. Before a hole loads, the proofing level is turned into slider values; after a
 * hole, the recent scores may lead to a message proposing another level. Separately, proofing
 * records arrive as a stream chunk and are kept in one global store that owns its memory.
 */
#include "career/GameModeDriver.h"

#include <cstring>

#include "career/GameModeDriverKorvoChallenge.h"
#include "career/GameModeDriverRTE.h"
#include "career/GameModeDriverTraditional.h"
#include "career/GameModeDriverElimination.h"
#include "career/GameModeDriverTrainingEvent.h"
#include "career/GameModeDriverVKATour.h"
#include "career/EventProfile.h"
#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Misc.h"
#include "core/UStream.h"
#include "course/CrACSliderMgr.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "hud/GUI.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"

// ---- the static objects --------------------------------------------------------------------------------

GameModeDriverManager s_GameModeDriverManager;
KorvoProofDB s_KPDB;

// The manager only points at these objects and does not create or destroy them. Their state
// therefore outlives a game unless CreateGameModeDriver resets it.
GameModeDriverVKATour vkaModeDriver;
GameModeDriverKorvoChallenge korvoChallengeModeDriver;
GameModeDriverTrainingEvent trainingEventModeDriver;

GameModeDriverManager* GMDriverMgr() {
    return Singleton<GameModeDriverManager>::ms_Singleton;
}

// ---- the base driver -------------------------------------------------------------------------------------

namespace {

// Looked up again on each call, since no driver keeps a mode pointer. Without a manager or a mode
// the forwarding methods below do nothing, or answer false or 0.
GameModeBase* Mode() {
    GameManager* gm = GameMgr();
    return gm ? gm->GetGameMode() : nullptr;
}

}  // namespace

GameModeDriver::GameModeDriver()
    : m_word0(0),
      m_currentEvent(0),
      m_selectedEvent(0),
      m_flag(0),
      m_word1(0),
      m_selectedEventDate(0),
      m_endOfTournament(0),
      m_justWon(0) {}

// The base driver answers to no type and clears the output; a driver with its own interface
// overrides this.
bool GameModeDriver::QueryInterface(GM_DriverType_t, void*& out) {
    out = nullptr;
    return false;
}

void GameModeDriver::PreHoleLoadInit() {
    ApplyKorvoProofSettings();
}

bool GameModeDriver::GameFinished(uint8_t flag) {
    GameModeBase* m = Mode();
    return m ? m->GameFinished(flag) : false;
}

bool GameModeDriver::GoToPlayoff(uint8_t flag) {
    GameModeBase* m = Mode();
    return m ? m->GoToPlayoff(flag) : false;
}

void GameModeDriver::StartGamePreData() {
    if (GameModeBase* m = Mode()) m->StartGamePreData();
}

// The mode finishes the hole first, so the proofing step reads the strokes after the mode's own
// work.
void GameModeDriver::EndHole() {
    if (GameModeBase* m = Mode()) m->EndHole();
    UpdateKorvoProofingLevel();
}

void GameModeDriver::EndGame() {
    if (GameModeBase* m = Mode()) m->EndGame();
}

int32_t GameModeDriver::NumActualPlayingGolfers() const {
    return gg.numberOfPlayers;
}

int32_t GameModeDriver::GetScoreDisplayMode(uint8_t flag) {
    GameModeBase* m = Mode();
    return m ? m->GetScoreDisplayMode(flag) : 0;
}

// The base driver has no score text, so it leaves a valid empty string when there is room for the
// terminator.
void GameModeDriver::GetCurrentScoreString(char* buffer, int32_t size) {
    if (buffer && size > 0) buffer[0] = 0;
}

bool GameModeDriver::IsPuttForLead(PlayerNumber_t player) {
    GameModeBase* m = Mode();
    return m ? m->IsPuttForLead(player) : false;
}

bool GameModeDriver::IsPuttForWin(PlayerNumber_t player) {
    GameModeBase* m = Mode();
    return m ? m->IsPuttForWin(player) : false;
}

int32_t GameModeDriver::GetCurrentLead(PlayerNumber_t player) {
    GameModeBase* m = Mode();
    return m ? m->GetCurrentLead(player) : 0;
}

int32_t GameModeDriver::GetPotentialLead(PlayerNumber_t player) {
    GameModeBase* m = Mode();
    return m ? m->GetPotentialLead(player) : 0;
}

int32_t GameModeDriver::GetPotentialHoleResult(PlayerNumber_t player) {
    GameModeBase* m = Mode();
    return m ? m->GetPotentialHoleResult(player) : 0;
}

bool GameModeDriver::IsSpudHudUsed() {
    GameModeBase* m = Mode();
    return m ? m->IsSpudHudUsed() : false;
}

// ---- difficulty proofing
// -----------------------------------------------------------------------------------

const uint8_t kKorvoProofSliderTable[5][7] = {
    {100, 66, 66, 33, 33, 0, 0},    // slider 6
    {0, 0, 33, 33, 66, 66, 100},    // slider 5
    {100, 100, 66, 66, 33, 33, 0},  // slider 4
    {0, 33, 33, 66, 66, 100, 100},  // slider 3
    {0, 0, 33, 33, 66, 66, 100},    // slider 0
};

// Row i of the table belongs to kKorvoProofSliders[i] and the column is the level. Level 2, for
// example, sets slider 6 to 66, slider 5 to 33, slider 4 to 66, and sliders 3 and 0 to 33.
void GameModeDriver::ApplyKorvoProofSettings() {
    uint32_t level = GameMgr()->GetGameData()->GetKorvoProofingLevel();
    // Level 7 draws a level for this hole only; nothing keeps it.
    if (level == 7) level = Misc_RandFunc(RANDOM_CORE) % 7;
    // The table has seven columns, so a level above 6 would read past the end of a row.
    if (level > 6) {
        Diag_Printf("career: proofing level %u has no sliders; level 6 used", level);
        level = 6;
    }
    // All five values are stored before the first update, so no update works with a mix of old and
    // new settings. The updates then run in their own fixed order, which differs from the table's.
    for (int i = 0; i < 5; ++i)
        CrACSliderMgr::SetSliderValue(kKorvoProofSliders[i], kKorvoProofSliderTable[i][level], 0);
    static constexpr int32_t kApplyOrder[5] = {6, 4, 0, 5, 3};
    for (int32_t slider : kApplyOrder) CrACSliderMgr::UpdateSlider(slider);
}

void GM_PutLoadedProfileInGame() {
    UserInfo* profile = GetUserInfo(0);
    // Tests mPresent because mValid is the very flag that may have been cleared.
    if (profile != nullptr && profile->mPresent != 0) profile->mValid = 1;
}

// After every third hole, compares the players' average with par over the last three holes and
// proposes a new level. Averages of 4, 3 and 3 on pars 4, 4 and 3 total -1, so level 3 leads to a
// proposal of 4. The level itself is not changed here; only a message is queued.
void GameModeDriver::UpdateKorvoProofingLevel() {
    IGameData* game = GameMgr()->GetGameData();
    if (!game->ReactiveKorvoProofingOn()) return;
    const int32_t h = game->GetCurrentHoleIndex();
    if (h < 0 || h >= kRoundHoles) {
        Diag_Printf("career: reactive proofing skipped: round hole %d is outside 0-17", h);
        return;
    }
    // Passes at indices 2, 5, 8 and so on up to 17, which also guarantees that h - 2 below is not
    // negative.
    if ((h + 1) % 3 != 0) return;
    const int32_t n = GamePlayerMgr()->GetNumPlayers();
    // The count is a divisor and a player index limit further down, so 0 must not get through.
    if (n < 1 || n > 4) {
        Diag_Printf("career: reactive proofing skipped: %d players", n);
        return;
    }
    int32_t total = 0;
    for (int32_t b = h - 2; b <= h; ++b) {
        int32_t sum = 0;
        for (int32_t p = 0; p < n; ++p) sum += GamePlayerMgr()->GetPlayer(p)->hole.strokes[b];
        // Whole-number division drops the fraction: 4 and 5 strokes average 4.
        const int32_t average = sum / n;
        // A hole that is not part of the round adds nothing, as if it had been played at par.
        if (!game->IsHoleSelected(b)) continue;
        GM_CourseType_t course = game->GetCurrentCourse();
        int32_t hole = game->roundHole[b];
        // When the game data has a course kind, each slot of the round names its own course, which
        // replaces the current one for the par look-up.
        if (game->HasCourseKind()) course = game->roundCourse[b];
        total += average - GM_GetHolePar(course, hole);
    }
    // Scores under par raise the level and scores over par lower it, by two steps from three
    // strokes on and by one step below that.
    int32_t step = 0;
    if (total <= -3)
        step = 2;
    else if (total < 0)
        step = 1;
    else if (total == 0)
        step = 0;
    else if (total <= 2)
        step = -1;
    else
        step = -2;
    const int32_t level = static_cast<int32_t>(game->GetKorvoProofingLevel());
    int32_t proposed = level + step;
    if (proposed < 0) proposed = 0;
    if (proposed > 6) proposed = 6;
    // At the ends of the range the limit can cancel the step, as with level 6 and a good score;
    // then no message is queued. The message carries the step before limiting, next to the limited
    // level.
    if (proposed != level) GUI_QueUIMessageMessage(15, step, proposed, 0);
}

// ---- the manager
// ---------------------------------------------------------------------------------------------

bool GameModeDriverManager::CreateGameModeDriver(GM_DriverType_t type) {
    m_type = type;
    switch (static_cast<int32_t>(type)) {
        case GM_DRIVER_TOUR:
            // The object is reused, so values of an earlier event must go. A caller that wants the
            // points race has to set its flag after this call.
            vkaModeDriver.m_guestsCached = 0;
            vkaModeDriver.m_fantasyPointsRace = 0;
            m_driver = &vkaModeDriver;
            break;
        case GM_DRIVER_GRUDGE:
            m_driver = &vkaGrudgeMatchModeDriver;
            break;
        case GM_DRIVER_RTE:
            m_driver = &rteModeDriver;
            break;
        case GM_DRIVER_QUICKPLAY:
            m_driver = &traditionalModeDriver;
            break;
        case GM_DRIVER_CHALLENGE:
            m_driver = &korvoChallengeModeDriver;
            break;
        case GM_DRIVER_ELIMINATION:
            m_driver = &eliminationModeDriver;
            break;
        case GM_DRIVER_TRAINING:
            // Clears what the previous training event left in the shared object.
            trainingEventModeDriver.Reset();
            m_driver = &trainingEventModeDriver;
            break;
        default:
            // 4 and 8 mean no driver; any other value is refused the same way (a mid-round save keeps the
            // stored type, so it must stay one of the enumeration's).
            if (type != 4 && type != GM_DRIVER_NONE)
                Diag_Printf("career: driver type %d does not exist; no driver", static_cast<int>(type));
            m_driver = nullptr;
            // Keeps type and pointer in agreement, since the requested type was stored before the
            // switch.
            m_type = GM_DRIVER_NONE;
            break;
    }
    // The result is true even when no driver was set, so it cannot be used to test for one.
    return true;
}

void GameModeDriverManager::Init() {
    // Makes quick play the default, already in place when the game manager initialises.
    CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
    GameMgr()->Init();
}

bool GameModeDriverManager::IsInFantasyVantuMode() const {
    // The pointer is compared as well because the flag stays set in the tour object after another
    // driver has been selected.
    return m_driver == &vkaModeDriver && vkaModeDriver.m_fantasyPointsRace != 0;
}

// ---- the tour: the parts built here -------------------------------------------

GameModeDriverVKATour::GameModeDriverVKATour() {
    m_justWon = 0;
    m_levelAdvanceShown = 0;
}

bool GameModeDriverVKATour::QueryInterface(GM_DriverType_t type, void*& out) {
    // On a refusal the output is left as it was, unlike in the base driver, so callers must go by
    // the return value.
    if (type != GM_DRIVER_TOUR) return false;
    out = this;
    return true;
}

// ---- the course-toughening records
// -------------------------------------------------------------------------

void KorvoProofDB::RegisterStreamClients() {
    Stream_RegisterLoadChunkCallback(FourCC("KPDB"), &KorvoProofDB::StreamCallback, nullptr);
}

// Takes over the chunk and frees it at the end, which is why the data is copied first. An empty
// chunk or a failed allocation leaves the store empty, not with the old records.
void KorvoProofDB::StreamCallback(TStreamData* chunk) {
    if (!chunk) return;
    KorvoProofDB& db = s_KPDB;
    // A new chunk replaces the records; the earlier block is given back.
    gGolfAllocator.Free(db.m_records, 0);
    db.m_records = nullptr;
    db.m_numRecords = 0;
    const uint32_t size = chunk->dataSize;
    if (size > 0) {
        auto* copy =
            static_cast<uint8_t*>(gGolfAllocator.Alloc(size, QV::TagValuePair(QV::kTagAlignment, 16)));
        if (copy) {
            std::memcpy(copy, chunk->data.get(), size);
            db.m_records = copy;
            // The division drops an incomplete record at the end of the data.
            db.m_numRecords = size / kRecordSize;
        } else {
            Diag_Printf("career: no memory for the 'KPDB' chunk of %u bytes; no proofing records", size);
        }
    }
    gGolfAllocator.Free(chunk, 0);
}

// The pointer leads into the stored block and becomes invalid when a new chunk arrives or the data
// is freed. Null means there is no such record.
const uint8_t* KorvoProofDB::GetRecord(int32_t index) const {
    if (index < 0 || static_cast<uint32_t>(index) >= m_numRecords || !m_records) {
        Diag_Printf("career: proofing record %d is outside the %u records", index, m_numRecords);
        return nullptr;
    }
    return m_records + static_cast<uint32_t>(index) * kRecordSize;
}

void GameModeDriverManager_CreateGameModeDriver(int32_t type) {
    // Accepts a plain integer; values that match no driver end in the default case and leave no
    // driver.
    GMDriverMgr()->CreateGameModeDriver(static_cast<GM_DriverType_t>(type));
}

// Resetting the pointer and count with the block makes GetRecord refuse every index until another
// chunk arrives.
void KorvoProofDB_FreeData() {
    gGolfAllocator.Free(s_KPDB.m_records, 0);
    s_KPDB.m_records = nullptr;
    s_KPDB.m_numRecords = 0;
    s_KPDB.m_initialised = 0;
}

// Only sets the flag, so repeated calls are harmless; the records themselves come through the
// stream callback.
void KorvoProofDB_InitIfNeeded() {
    if (!s_KPDB.m_initialised) s_KPDB.m_initialised = 1;
}

void KorvoProofDB_RegisterStreamClients() { KorvoProofDB::RegisterStreamClients(); }
