/*
 * Gives game modes their default rules and does the shared work on a round: selecting holes,
 * choosing playoff holes, building a random 18, and bookkeeping at the end of a hole or turn. The
 * round lives in the IGameData object attached with SetGameData; the round methods use that
 * pointer without a test, so it must be attached first. A selection is a set of per-hole flags
 * there, separate from the current hole index. In modes that report UsesConfidence, InitConfidence
 * switches confidence on, EndGolferTurn feeds it and Shutdown switches it off.
 */
#include "game/GameModeBase.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/Gaud.h"
#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/Misc.h"
#include "game/CourseTable.h"
#include "ai/ShotRiskCalculator.h"
#include "game/GameCoreLinks.h"
#include "game/GamePlayer.h"
#include "graphics/PostFx.h"
#include "graphics/ViewController.h"
#include "hud/GUI.h"
#include "hud/GameEffects.h"
#include "hud/UIHud.h"
#include "platform/base/Diag.h"

namespace {

// The one course that random rounds always skip.
constexpr uint32_t kRandomSkippedCourse = FourCC("PUTT");
// Redraws of one random-18 pick before the first acceptable candidate in table order is taken.
constexpr int32_t kMaxRandomDraws = 64;

// Four golfer numbers, 61 to 64, count as created golfers; the confidence code below skips the
// others.
bool IsCreatedGolfer(Golfer_t golfer) {
    return golfer >= 61 && golfer <= 64;
}

// Clamps the global count to 0-4, so the loops below visit players 0 to 3 at most, whatever the
// global record holds.
int32_t Players() {
    const int32_t n = GameModeBase::GetNumPlayers();
    return n < 0 ? 0 : n > 4 ? 4 : n;
}

}  // namespace

// Runs from the base constructor, so a derived constructor can change these defaults afterwards.
// Calling it again later drops such changes.
void GameModeBase::ResetVars() {
    m_customUserID = 0;
    // 4 is one past the last player index, so it matches no player.
    m_wagerPlayer = 4;
    m_wager = 0;
    std::memset(m_playerWagered, 0, sizeof m_playerWagered);
    std::memset(m_matchHandicaps, 0, sizeof m_matchHandicaps);
    m_showShotYardage = 1;
    m_ballHitHudHint = 1;
    m_strokeLimit = 1;
    m_plainEndScorecard = 1;
    m_scorecardAtEnd = 1;
    m_aiPreshotSetup = 1;
    m_characterPreshotReset = 1;
    m_tapIns = 1;
    m_aiConcede = 0;
    m_holeShotStats = 1;
    m_roundStats = 1;
    m_waitForAllGolfers = 1;
    m_initialFlyBy = 1;
    m_caddieTips = 1;
    m_hideUIOnSwing = 1;
    m_threeShotCam = 1;
    m_shotReset = 1;
    m_specialMeterMoments = 1;
    m_speedSlowButtons = 1;
    m_replays = 1;
    m_environmentSounds = 1;
    m_cameraCollision = 1;
    m_removeAllWind = 0;
    m_bumpFromObstructions = 1;
    m_modePicksTargets = 0;
    m_userLevelledUp = 0;
    m_holeSelectType = 1;
    m_preShotAnimationsMode = 2;
    m_postShotAnimationMode = 1;
    for (int i = 0; i < 4; ++i) m_modeWords[i] = i;
    std::memset(m_playerWords, 0, sizeof m_playerWords);
}

int32_t GameModeBase::GetNumPlayers() {
    return gg.numberOfPlayers;
}
void GameModeBase::SetNumPlayers(int32_t n) {
    gg.numberOfPlayers = n;
}

// An index outside the round gives 0 instead of a read beyond the table.
int32_t GameModeBase::CurrentHoleFlagIndex() const {
    const int32_t i = m_gameData->currentHoleIndex;
    return i >= 0 && i < kRoundHoles ? m_gameData->flagPosition[i] : 0;
}

// ---- hole selection -----------------------------------------------------------------------------------

int32_t GameModeBase::FirstSelected() const {
    for (int32_t i = 0; i < kRoundHoles; ++i)
        if (m_gameData->holeSelected[i]) return i;
    return -1;
}

// With nothing selected the current hole is left as it is. PickPlayOffHole relies on this when it
// clears the selection and then still reads the current index.
void GameModeBase::InitCurrentHoleToFirstSelected() {
    const int32_t first = FirstSelected();
    if (first >= 0) m_gameData->SetCurrentHole(static_cast<uint32_t>(first));
}

// Adds the hole to the selection without clearing the others, and the lowest selected hole becomes
// current: adding 5 while 2 is selected makes 2 current.
void GameModeBase::SelectSingleHole(int32_t index) {
    if (index < 0 || index >= kRoundHoles) {
        Diag_Printf("game mode: hole index %d is outside 0-17; nothing selected", index);
        return;
    }
    m_gameData->holeSelected[index] = 1;
    InitCurrentHoleToFirstSelected();
}

void GameModeBase::SetCurrentHole(int32_t index) {
    if (index < 0 || index >= kRoundHoles) {
        Diag_Printf("game mode: hole index %d is outside 0-17; the current hole is kept", index);
        return;
    }
    m_gameData->SetCurrentHole(static_cast<uint32_t>(index));
}

bool GameModeBase::OnFirstSelectedHole() const {
    const int32_t first = FirstSelected();
    return first >= 0 && first == m_gameData->currentHoleIndex;
}

int32_t GameModeBase::GetNumberHolesToPlay() const {
    int32_t n = 0;
    for (int32_t i = 0; i < kRoundHoles; ++i)
        if (m_gameData->holeSelected[i]) ++n;
    return n;
}

// The current hole counts as remaining: with all 18 selected and index 16 the answer is 2. A
// negative index counts from the first hole.
int32_t GameModeBase::NumHolesRemainingInRound() const {
    int32_t n = 0;
    for (int32_t i = m_gameData->currentHoleIndex < 0 ? 0 : m_gameData->currentHoleIndex; i < kRoundHoles;
         ++i)
        if (m_gameData->holeSelected[i]) ++n;
    return n;
}

// A playoff narrows the selection to one hole, so counting the selected holes no longer describes
// the round, and the separate flag answers instead.
bool GameModeBase::FullRoundOfGolf() const {
    if (m_gameData->playoffMode) return m_gameData->fullRoundBeforePlayoff != 0;
    return GetNumberHolesToPlay() == kRoundHoles;
}

void GameModeBase::SelectHoleSet(GM_HoleSelectType_t type) {
    m_holeSelectType = type;
    IGameData& g = *m_gameData;
    switch (type) {
        case 0:
            std::memset(g.holeSelected, 0, sizeof g.holeSelected);
            break;
        case 1:
        case 8:
            std::memset(g.holeSelected, 1, sizeof g.holeSelected);
            break;
        case 2:
        case 3:
            // One test serves both halves. For type 3, index 12 gives false == false and is
            // selected, while index 4 gives true == false and is not.
            for (int32_t i = 0; i < kRoundHoles; ++i) g.holeSelected[i] = (i < 9) == (type == 2) ? 1 : 0;
            break;
        case 5:
        case 6:
        case 7: {
            const int32_t par = type == 5 ? 5 : type == 6 ? 4 : 3;
            // Par is looked up from the course and hole held in each slot, since a round can mix
            // courses.
            for (int32_t i = 0; i < kRoundHoles; ++i)
                g.holeSelected[i] = GM_GetHolePar(g.roundCourse[i], g.roundHole[i]) == par ? 1 : 0;
            break;
        }
        default:
            break;  // 4 and above 8: the selection made beforehand stays
    }
    InitCurrentHoleToFirstSelected();
}

// Draws one hole at random from the pool, leaving out the current one, and makes it the whole
// selection.
void GameModeBase::PickPlayOffHole() {
    IGameData& g = *m_gameData;
    // The pool must be copied before the selection is cleared below. Later calls find the flag
    // cleared and go on drawing from the original selection, not from the single hole chosen last
    // time.
    if (g.refreshPlayoffPool) {
        std::memcpy(g.playoffPool, g.holeSelected, sizeof g.playoffPool);
        g.refreshPlayoffPool = 0;
    }
    int32_t candidates[kRoundHoles];
    int32_t n = 0;
    for (int32_t i = 0; i < kRoundHoles; ++i)
        if (g.playoffPool[i] && i != g.currentHoleIndex) candidates[n++] = i;
    SelectHoleSet(0);
    // If the pool offers no other hole, the current one is used again. With 2, 7 and 11 in the
    // pool and 7 current, the candidates are 2 and 11.
    int32_t chosen = g.currentHoleIndex;
    if (n > 0) chosen = candidates[Misc_RandFunc(RANDOM_GAME) % static_cast<uint32_t>(n)];
    if (chosen < 0 || chosen >= kRoundHoles) {
        Diag_Printf("game mode: current hole index %d is outside 0-17; no playoff hole chosen", chosen);
        return;
    }
    g.SetCurrentHole(static_cast<uint32_t>(chosen));
    g.holeSelected[chosen] = 1;
}

// Alternates between the two stored playoff holes: with 0 and 1 stored, hole 0 leads to 1, while
// hole 1 or any other leads to 0.
void GameModeBase::SetupForNextPlayoffHole() {
    IGameData& g = *m_gameData;
    std::memset(g.holeSelected, 0, sizeof g.holeSelected);
    const int32_t next = g.currentHoleIndex == m_playoffHoles[0] ? m_playoffHoles[1] : m_playoffHoles[0];
    if (next >= 0 && next < kRoundHoles) {
        g.SetCurrentHole(static_cast<uint32_t>(next));
        g.holeSelected[next] = 1;
    } else {
        Diag_Printf("game mode: playoff hole %d is outside 0-17; the current hole is kept", next);
    }
    for (int32_t p = 0; p < Players(); ++p) GetGamePlayer(p)->ClearHoleData();
}

// Works in stages: collect candidate courses, check that they offer usable pars, empty the round,
// put four par 3s and four par 5s into drawn slots, then fill the other ten slots with par 4s.
// Both tests that can refuse come before the round is emptied, which is what keeps the old round
// intact on failure.
bool GameModeBase::SetRandom18Course() {
    IGameData& g = *m_gameData;
    // Candidate courses: the ordinary part of the table that some player of the game has unlocked, less
    // the course random rounds skip.
    const int32_t skipped = CourseTable::getCourseIndex(kRandomSkippedCourse);
    // The candidates and used arrays have kCourseInfoCourses entries, so a longer table is cut to
    // that length.
    int32_t limit = CourseTable::numRealCourses();
    if (limit > kCourseInfoCourses) limit = kCourseInfoCourses;
    int32_t candidates[kCourseInfoCourses];
    int32_t numCandidates = 0;
    for (int32_t c = 0; c < limit; ++c) {
        if (c == skipped) continue;
        bool unlocked = false;
        for (int32_t p = 0; p < Players() && !unlocked; ++p) unlocked = UnlockInfo_IsCourseUnlocked(p, c);
        if (unlocked) candidates[numCandidates++] = c;
    }
    // Par classes that no candidate course has are replaced: 3 and 5 by 4, 4 by whatever exists.
    auto hasPar = [&](int32_t par) {
        for (int32_t k = 0; k < numCandidates; ++k)
            for (int32_t h = 0; h < 18; ++h)
                if (gCourseInfo[candidates[k]].holes[h].par == par) return true;
        return false;
    };
    // Passing this test guarantees that substitute finds a par class with holes, which place needs
    // to fill a slot.
    if (numCandidates == 0 || (!hasPar(3) && !hasPar(4) && !hasPar(5))) {
        Diag_Printf(
            "game mode: no unlocked course with par 3, 4 or 5 holes for a random 18; the round is kept");
        return false;
    }
    auto substitute = [&](int32_t par) {
        if (hasPar(par)) return par;
        // For par 3 the order is 4, 5, 3; for par 5 and par 4 it is 4, 3, 5. The class already
        // found missing simply fails again in the loop.
        const int32_t order[3] = {4, par == 3 ? 5 : 3, par == 3 ? 3 : 5};
        for (int32_t other : order)
            if (hasPar(other)) {
                Diag_Printf("game mode: no candidate course has a par-%d hole; a par-%d hole is used instead",
                            par, other);
                return other;
            }
        return par;
    };

    // A hole of -1 marks a slot as free; the par 5 step and the par 4 fill both depend on it.
    for (int32_t i = 0; i < kRoundHoles; ++i) {
        g.roundCourse[i] = 0;
        g.roundHole[i] = -1;
    }
    // Draws pass over a used course until each candidate has supplied a hole; from then on only
    // the repeat test limits them. The array is shared by the par classes, so a course used for a
    // par 3 also counts as used for the par 5s.
    bool used[kCourseInfoCourses] = {};
    auto allUsed = [&]() {
        for (int32_t k = 0; k < numCandidates; ++k)
            if (!used[candidates[k]]) return false;
        return true;
    };
    auto holesOfPar = [&](int32_t course, int32_t par, int32_t* out) {
        int32_t n = 0;
        for (int32_t h = 0; h < 18; ++h)
            if (gCourseInfo[course].holes[h].par == par) out[n++] = h;
        return n;
    };
    // Places a hole of the par class into a slot; `placedBelow` limits the repeat test to the slots
    // that matter for this step.
    auto place = [&](int32_t slot, int32_t par, const int32_t* placedSlots, int32_t numPlaced) {
        auto repeated = [&](int32_t course, int32_t hole) {
            for (int32_t k = 0; k < numPlaced; ++k)
                if (g.roundCourse[placedSlots[k]] == course && g.roundHole[placedSlots[k]] == hole)
                    return true;
            return false;
        };
        int32_t holes[18];
        for (int32_t draw = 0; draw < kMaxRandomDraws; ++draw) {
            const int32_t course =
                candidates[Misc_RandFunc(RANDOM_CORE) % static_cast<uint32_t>(numCandidates)];
            const int32_t n = holesOfPar(course, par, holes);
            if (n == 0) continue;
            const int32_t hole = holes[Misc_RandFunc(RANDOM_CORE) % static_cast<uint32_t>(n)];
            // With a single candidate course, its first hole already makes all courses used, so
            // later draws may return to it.
            if (repeated(course, hole) || (used[course] && !allUsed())) continue;
            used[course] = true;
            g.roundCourse[slot] = course;
            g.roundHole[slot] = hole;
            return;
        }
        // The draws gave nothing acceptable: the first acceptable candidate in table order, else the
        // first hole of the par class at all.
        for (int32_t pass = 0; pass < 2; ++pass) {
            for (int32_t k = 0; k < numCandidates; ++k) {
                const int32_t course = candidates[k];
                if (pass == 0 && used[course] && !allUsed()) continue;
                const int32_t n = holesOfPar(course, par, holes);
                for (int32_t j = 0; j < n; ++j) {
                    if (pass == 0 && repeated(course, holes[j])) continue;
                    used[course] = true;
                    g.roundCourse[slot] = course;
                    g.roundHole[slot] = holes[j];
                    return;
                }
            }
        }
    };

    // Four par 3s, then four par 5s, each into a drawn slot: picks 0 and 1 in the front nine, 2 and 3 in
    // the back nine.
    for (int32_t parClass : {3, 5}) {
        const int32_t par = substitute(parClass);
        int32_t slots[4];
        for (int32_t k = 0; k < 4; ++k) {
            int32_t slot = 0;
            for (int32_t draw = 0;; ++draw) {
                const int32_t base = k < 2 ? 0 : 9;
                slot = base + static_cast<int32_t>(Misc_RandFunc(RANDOM_CORE) % 9);
                bool repeat = false;
                for (int32_t j = 0; j < k; ++j) repeat = repeat || slots[j] == slot;
                // Par 3s need no such test, because the round was just emptied and slots covers
                // their own picks. Par 5s must also keep off the slots the par 3s took.
                if (parClass == 5 && g.roundHole[slot] != -1) repeat = true;
                if (!repeat) break;
                // Bounds the retries. At most three of the nine slots in a half are taken by now,
                // two par 3s and one par 5, so the scan finds a free one.
                if (draw >= kMaxRandomDraws) {
                    // The first free slot of the half that no earlier pick of this step took.
                    for (slot = base; slot < base + 9; ++slot) {
                        bool taken = g.roundHole[slot] != -1;
                        for (int32_t j = 0; j < k; ++j) taken = taken || slots[j] == slot;
                        if (!taken) break;
                    }
                    break;
                }
            }
            slots[k] = slot;
            // Passing k limits the repeat test to the earlier picks of this par class; the slot
            // being filled is in the array but not counted.
            place(slot, par, slots, k);
        }
    }
    const int32_t par4 = substitute(4);
    int32_t lower[kRoundHoles];
    for (int32_t slot = 0; slot < kRoundHoles; ++slot) {
        // The array lists every slot before this one, so the new hole is compared with all of
        // those, whichever step filled them.
        if (g.roundHole[slot] == -1) place(slot, par4, lower, slot);
        lower[slot] = slot;
    }
    // The selection flags were not touched while the round was built, so the same slots stay
    // selected with new holes in them.
    InitCurrentHoleToFirstSelected();
    return true;
}

// Without game data, course index 0 is used. The six bytes hold the underscore, four identifier
// characters and the terminator, and the next call on the same mode object overwrites them.
const char* GameModeBase::GetCourseName() {
    const uint32_t id = CourseTable::getCourseID(m_gameData ? m_gameData->currentCourse : 0);
    m_courseName[0] = '_';
    FourCCToString(id, m_courseName + 1);
    m_courseName[5] = 0;
    return m_courseName;
}

// ---- virtual operations with behaviour ----------------------------------------------------------------

void GameModeBase::Shutdown() {
    // Reverses only the enabling done by InitConfidence; the other confidence values stay.
    if (!UsesConfidence()) return;
    for (int32_t p = 0; p < Players(); ++p)
        if (IsCreatedGolfer(gg.golfer[p])) GetUserConfidence(p)->overallEnabled = 0;
}

// Copies each player's game score as it stands now into the entry of the current hole, so it must
// run before the current hole index moves on.
void GameModeBase::EndHole() {
    const int32_t i = m_gameData->currentHoleIndex;
    if (i < 0 || i >= kRoundHoles) {
        Diag_Printf("game mode: hole index %d is outside 0-17; no hole score kept", i);
        return;
    }
    for (int32_t p = 0; p < Players(); ++p) {
        GamePlayer* player = GetGamePlayer(p);
        player->hole.scoreAfterHole[i] = player->hole.gameScore;
    }
}

void GameModeBase::InitConfidence() {
    if (!UsesConfidence()) return;
    static constexpr int kSkills[8] = {0, 3, 4, 6, 7, 9, 10, 11};
    for (int32_t p = 0; p < Players(); ++p) {
        if (!IsCreatedGolfer(gg.golfer[p])) continue;
        Confidence* c = GetUserConfidence(p);
        c->newTrainingEvent = 0;
        c->calculator = RISK_GetInstancePtr();
        c->ComputeHoleHistoryConfidence(m_gameData->currentCourse, m_gameData->currentHoleIndex);
        const UserInfo* user = GetUserInfo(static_cast<uint8_t>(p));
        int32_t sum = 0;
        // Averages eight chosen stats, scaled by ten: if each is 7, the sum is 560 and the result
        // 70. A player without user info gets 0.
        if (user)
            for (int k : kSkills) sum += 10 * user->mStatDisplay[k];
        c->skillConfidence = sum / 8;
        c->unnamedWord = 0;
        c->overallEnabled = 1;
    }
}

void GameModeBase::EndGolferTurn(PlayerNumber_t player) {
    if (!UsesConfidence() || player < 0 || player >= 4 || !IsCreatedGolfer(gg.golfer[player])) return;
    const CoreShotInfo_t& shot = GetGamePlayer(player)->shot;
    // Shot quality is passed as a whole percentage, so 0.5 becomes 50. It has to stay between 0
    // and 2.55 to fit the byte.
    GetUserConfidence(player)->UpdateShotConfidenceStats(
        shot.club, shot.shotType, static_cast<uint8_t>(shot.shotQuality * 100.0f), player);
}

// Honors are asked for with player 4, which is outside the real players 0 to 3; the base GetHonors
// answers 0. The chosen golfer is put in state 1 and the others in state 20.
void GameModeBase::SetupNextGolfer() {
    const PlayerNumber_t next = GetHonors(4, 0);
    m_gameData->currentGolfer = next;
    for (int32_t p = 0; p < Players(); ++p) GOLFERSTATE_Set(p == next ? 1 : 20, p);
}

// Blur and shake come from virtual calls, so a mode can change the strength without replacing this
// method.
void GameModeBase::HighPressureMoment() {
    if (!m_highPressure || GM_IsGamePaused()) return;
    const float blur = GetHighPressureBlurAmount();
    const float shake = GetHighPressureShakeAmount();
    int32_t view = ViewController_GetCurrentViewControllerID();
    // An unknown view falls back to view 0, which keeps the index inside gCameraBlurs.
    if (view < 0 || view >= POSTFX_NUM_VIEWS) view = 0;
    PostFx_SCameraBlur& record = gCameraBlurs[view];
    record.bOn = 1;
    // With the setting off the record is still switched on, but at zero strength, which also
    // overwrites values left from an earlier frame.
    if (gGameEffectSettings.highPressureBlurOn) {
        record.fShake = shake;
        record.fAlpha = blur;
        // The base shake of 0.015 stays below this limit, so the call is made only in modes that
        // return a stronger shake.
        if (shake >= 0.035f) Gaud_CameraShake(0, 1);
    } else {
        record.fShake = 0.0f;
        record.fAlpha = 0.0f;
    }
}

void GM_RequestPostShotPanel() {
    if (!g_GuiIsPostShotUiShowing) g_GuiIsPostShotUiRequested = 1;
}

// Measures distance over the ground: position index 1 is left out, so offsets of 3 and 4 on the
// other two axes give 5. The player number sent to the HUD counts from 1.
void GameModeBase::ShowYardage(PlayerNumber_t player) {
    if (!m_showShotYardage || player < 0 || player >= 4) return;
    const CoreShotInfo_t& shot = GetGamePlayer(player)->shot;
    const float dx = shot.ball.position[0] - shot.startPosition[0];
    const float dz = shot.ball.position[2] - shot.startPosition[2];
    float distance = std::sqrt(dx * dx + dz * dz);
    int32_t kind = 1, who = player + 1;
    SendHintToZifScreen("mhud", 242, &kind, &distance, &who, nullptr, nullptr);
    GM_RequestPostShotPanel();
}

void GameModeBase::UpdateAnalogueControlllers(PlayerNumber_t player) {
    if (player < 0 || player >= 4) return;
    GamePlayer* gp = GetGamePlayer(player);
    const Controller_StickInfo* stick = Input_sGetStickInfo(gp->shot.controller);
    if (!stick) return;
    // Bytes from 96 to 160 write nothing, so the field keeps its last value. Before the sign is
    // applied, 48 gives 0.5 and 0 gives 1, while 208 gives -0.5 and 255 about -0.99.
    auto update = [](float* value, uint8_t b, float sign) {
        if (b < 96)
            *value = sign * static_cast<float>(96 - b) / 96.0f;
        else if (b > 160)
            *value = sign * static_cast<float>(160 - b) / 96.0f;
    };
    update(&gp->analog[0], stick->mainY, 1.0f);
    update(&gp->analog[1], stick->mainX, 1.0f);
    // This axis is negated: a low byte gives a negative value here but a positive one for the two
    // above.
    update(&gp->analog[2], stick->subX, -1.0f);
}
