/*
 * Holds two teaching modes that judge every shot against a goal supplied by the training-event
 * driver. UpdateAfterShotTaken decides whether the shot met the goal and stores the verdict, and
 * EndGolferTurn acts on it by repeating or moving on, so the first has to run before the second.
 * The tutorial walks through six lessons and collects a bit for each; the training event counts
 * passing shots or one hole's score and writes the results into the player's confidence records.
 * Both modes save global options in Init, override them and put them back in Shutdown.
 */
#include "modes/GameModeTutorial.h"

#include <cmath>
#include <cstring>

#include "ai/Confidence.h"
#include "ai/Expert.h"
#include "audio/Gaud.h"
#include "career/GameModeDriverTrainingEvent.h"
#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "core/Misc.h"
#include "core/sfstring.h"
#include "game/CourseTable.h"
#include "game/GameCoreLinks.h"
#include "game/GameFlow.h"
#include "game/GameNeighbours.h"
#include "game/GamePlayer.h"
#include "game/GOentry.h"
#include "golferstate/GolferState.h"
#include "hud/GUI.h"
#include "hud/GUISwingAnalyzer.h"
#include "hud/UIHud.h"
#include "modes/StrokeRules.h"
#include "platform/base/Diag.h"
#include "savegame/MemCardDialogs.h"
#include "ui/UICheckedFormat.h"
#include "uiruntime/ZifAPI.h"

using namespace modes;

namespace {

constexpr int32_t kTutorialMode = 11;
constexpr int32_t kTrainingMode = 35;
constexpr int32_t kObjectivesHint = 383;
constexpr int32_t kIntroPlaylist = 9;
constexpr int32_t kSecondLanguageOffset = 16;
constexpr int32_t kMsgEndOfHoleMovie = 7;
constexpr int32_t kTutorialEndMovie = 8;
constexpr float kLongDrive = 280.0f;
constexpr float kNearPin = 20.0f;

// Leaves out component 1, so the distance is measured in the x-z plane.
float Horizontal(const float* a, const float* b) {
    const float dx = a[0] - b[0];
    const float dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

// Callback of the result popup; it undoes the pause that ShowResultPopup sets.
void UnpauseAnswer() { GO_vUnPauseGame(); }

// The training-event driver when it is the current driver, else null.
GameModeDriverTrainingEvent* TrainingDriver() {
    GameModeDriverManager* mgr = GMDriverMgr();
    GameModeDriver* driver = mgr ? mgr->GetGameModeDriver() : nullptr;
    void* out = nullptr;
    // QueryInterface confirms the type before the cast, so callers get either a real training
    // driver or null and have to test for null.
    if (driver && driver->QueryInterface(GM_DRIVER_TRAINING, out)) return static_cast<GameModeDriverTrainingEvent*>(out);
    return nullptr;
}

// The lesson the tutorial is on, null past the last one.
const GameModeDriverTrainingEvent::TutorialEvent* CurrentLesson(const GameModeDriverTrainingEvent& d) {
    return d.m_lesson >= 0 && d.m_lesson < 6 ? &d.m_lessons[d.m_lesson] : nullptr;
}

}  // namespace

// ---- tutorial ---------------------------------------------------------------------------------------------

void GameModeTutorial::Init() {
    m_strokeLimit = 0;
    m_scorecardAtEnd = 0;
    m_tapIns = 0;
    m_roundStats = 0;
    m_specialMeterMoments = 0;
    m_initialFlyBy = 1;
    m_caddieTips = 0;
    m_speedSlowButtons = 1;
    m_preShotAnimationsMode = 0;
    m_postShotAnimationMode = 0;
    IGameData& g = *m_gameData;
    g.specials = 0;
    g.SetCurrentHole(0);
    g.currentRound = 0;
    g.scoreType = 0;
    g.mulliganType = 0;
    g.playoffMode = 0;
    m_doneObjectives = 0;
    m_forcedTarget = 0;
    m_objectivesShown = 0;
    m_introStarted = 0;
    m_pendingHint = -1;
    m_objectiveMet = 0;
    // The player's options are read before they are overwritten below, and Shutdown writes them
    // back. Running Init twice without Shutdown between would save the overrides as if they were
    // the player's choice.
    m_savedSpeedGolf = GLOBALS_GetOptionFlag(OPTION_SPEED_GOLF) ? 1 : 0;
    m_savedBigHitCams = GLOBALS_GetOptionFlag(OPTION_BIG_HIT_CAMERAS) ? 1 : 0;
    m_savedSwingStyle = static_cast<int32_t>(GLOBALS_GetGlobalSwingStyle());
    GLOBALS_SetOptionFlag(OPTION_SPEED_GOLF, 0);
    GLOBALS_SetOptionFlag(OPTION_BIG_HIT_CAMERAS, 0);
    GLOBALS_SetGlobalSwingStyle(static_cast<SWING_STYLE_e>(1));
}

bool GameModeTutorial::QueryInterface(GM_ModeType_t type, void*& out) {
    if (type != kTutorialMode) {
        out = nullptr;
        return false;
    }
    out = this;
    return true;
}

void GameModeTutorial::Update() {
    const GameModeDriverTrainingEvent* driver = TrainingDriver();
    // Runs once, but not until the driver is there: the flag stays 0 while it is missing, and the
    // next Update tries again.
    if (!m_introStarted && driver) {
        m_introStarted = 1;
        // The introduction is the spoken line of the lesson's current sub-screen.
        const GameModeDriverTrainingEvent::TutorialEvent* lesson = CurrentLesson(*driver);
        const int32_t line = lesson ? lesson->m_firstSubScreen + driver->m_subScreen : 0;
        const int32_t id = line + (static_cast<int32_t>(Locale_GetLanguage()) == 1 ? kSecondLanguageOffset : 0);
        Gaud_StartComment(kIntroPlaylist, static_cast<uint16_t>(id), kCommentAfterCurrent);
    }
    // Waits for the opening flyby of player 0 to end, then shows the objectives once and moves the
    // golfer to the swing state unless already there.
    if (!m_objectivesShown && !GOLFERSTATE_IsFlybyState(GOLFERSTATE_GetCurrentState(0))) {
        m_objectivesShown = 1;
        SendHintToZifScreen("mhud", kObjectivesHint, nullptr, nullptr, nullptr, nullptr, nullptr);
        ZifCallFunction("gotoAndPlay", nullptr, "iHud.tutorialObjectiveButton", 1, "normal");
        if (GOLFERSTATE_GetCurrentState(0) != GSTATE_SWING) GOLFERSTATE_Switch(GSTATE_SWING, 0);
    }
}

bool GameModeTutorial::HoleFinished(PlayerNumber_t, uint8_t) {
    // The objectives alone are not enough: without the training driver the hole is never reported
    // as finished.
    return TrainingDriver() && m_doneObjectives == kAllObjectives;
}

bool GameModeTutorial::GameFinished(uint8_t) {
    return TrainingDriver() && m_doneObjectives == kAllObjectives;
}

void GameModeTutorial::UpdateAfterShotTaken(PlayerNumber_t player) {
    // A replayed shot was judged when it was played, so it only clears the message and leaves the
    // objective bits alone.
    if (gg.replaying) {
        m_pendingHint = -1;
        return;
    }
    const GameModeDriverTrainingEvent* driver = TrainingDriver();
    const GameModeDriverTrainingEvent::TutorialEvent* lesson = driver ? CurrentLesson(*driver) : nullptr;
    if (!lesson || !driver->m_trainingEvent || player < 0 || player >= 4) return;
    // The objective of the lesson is its number.
    const int32_t objective = lesson->m_index;
    const PhysicsBall_t& ball = GetGamePlayer(player)->shot.ball;
    const int32_t lie = ball.lie;
    const float toPin = GM_DistanceToCup(ball.position);
    // The leading :: picks the global lie constants, since namespace modes, opened above, has lie
    // constants of its own.
    const bool onGreenOrCup = lie == ::kLieGreen || lie == ::kLieInCup;
    const char* arrow = GetFeedbackArrowFrame(player);
    bool met = false;
    int32_t bit = 0;
    // Cleared for every judged shot, so a target from an earlier lesson does not carry over.
    m_forcedTarget = 0;
    // Each case sets met and the bit of its objective, 1 shifted left by the objective number:
    // objective 3 owns bit 8. Objectives 1 and 4 share the same test and differ only in the bit.
    switch (objective) {
        case 0:
            // Both parts are needed: a shot of 300 that ends off the fairway fails, and so does
            // one of exactly 280 on it.
            met = Horizontal(ball.launchPoint, ball.position) > kLongDrive && lie == ::kLieFairway;
            bit = 1;
            break;
        case 1:
            met = toPin < kNearPin && onGreenOrCup;
            bit = 2;
            break;
        case 2:
            // The shape of the shot is read from the name of the feedback arrow frame, so renaming
            // those frames would break this case and the next.
            met = std::strstr(arrow, "hook") && lie == ::kLieFairway;
            bit = 4;
            break;
        case 3:
            met = std::strstr(arrow, "slice") && lie == ::kLieFairway;
            bit = 8;
            break;
        case 4:
            met = onGreenOrCup && toPin < kNearPin;
            bit = 16;
            break;
        case 5:
            met = lie == ::kLieInCup;
            bit = 32;
            break;
        default:
            // An objective kind outside 0-5 is never met.
            Diag_Printf("tutorial: objective kind %d is outside 0-5; the shot does not meet it", objective);
            break;
    }
    static constexpr float kForced[2][4] = {{-154.6f, 20.0f, -65.5f, 1.0f}, {-194.1f, 20.0f, 42.3f, 1.0f}};
    // Only these two objectives have a fixed target: row 0 belongs to objective 1 and row 1 to
    // objective 2. It is set whether or not the shot met the objective.
    if (objective == 1 || objective == 2) {
        m_forcedTarget = 1;
        std::memcpy(m_forcedTargetPosition, kForced[objective - 1], sizeof m_forcedTargetPosition);
    }
    // EndGolferTurn reads this later to choose between repeating the lesson and going on.
    m_objectiveMet = met ? 1 : 0;
    if (met) {
        m_doneObjectives |= bit;
        // Running speech is stopped so that it does not talk over the result.
        Gaud_StopComment();
        Gaud_StopTalky(0);
        m_pendingHint = kHintGreatShot;
    } else {
        m_pendingHint = kHintBadShot;
    }
    // With the last bit set, the shot message is dropped in favour of the closing popup, whose
    // answer calls ExitTutorial. The game stays paused until then.
    if (m_doneObjectives == kAllObjectives) {
        m_pendingHint = -1;
        gUIMemCardConfirmPopup.ShowConfirmPopup(Locale_GetString("UI_TutorialComplete"), ExitTutorial, 0, 0);
        Go_vPauseGame(GLO_PAUSE_NO_AUDIO);
    }
}

void GameModeTutorial::OverrideTarget(float* target) {
    // Without a forced target the caller's values stay untouched; with one, all four floats are
    // replaced.
    if (!m_forcedTarget || !target) return;
    for (int k = 0; k < 4; ++k) target[k] = m_forcedTargetPosition[k];
}

void GameModeTutorial::EndGolferTurn(PlayerNumber_t player) {
    GameModeBase::EndGolferTurn(player);
    GameModeDriverTrainingEvent* driver = TrainingDriver();
    if (!driver) return;
    // A missed objective sets up the same lesson again, with m_lesson unchanged.
    if (!m_objectiveMet) {
        driver->PostHoleLoadInit();
        return;
    }
    // The course is noted before SetTrainingData installs the next lesson, because the comparison
    // below needs the old one. It is -1 when there was no event.
    const TrainingEvent* before = driver->m_trainingEvent;
    const int32_t course = before ? before->course : -1;
    driver->m_subScreen = 0;
    ++driver->m_lesson;
    // After the last lesson nothing follows.
    if (CurrentLesson(*driver)) {
        GameModeDriverTrainingEvent::TutorialEvent& next = driver->m_lessons[driver->m_lesson];
        driver->SetTrainingData(&next);
        // The next lesson on the same course only needs its setup run again; a different course
        // needs the whole event started.
        if (next.course == course)
            driver->PostHoleLoadInit();
        else
            driver->StartEvent();
    }
    driver->m_textShowing = 1;
}

const char* GameModeTutorial::GetHighImpactShotMessage() {
    const char* text = m_pendingHint == kHintGreatShot ? Locale_GetString("UI_HdGreatShot")
                       : m_pendingHint == kHintBadShot  ? Locale_GetString("UI_HdBadShot")
                                                        : "";
    // The text goes into a member so that the returned pointer stays usable after the call; the
    // next call overwrites it.
    _sfstrcpy(nullptr, 0, m_message, text, sizeof m_message);
    return m_message;
}

void GameModeTutorial::Shutdown() {
    // The base class shuts down first, then the three settings saved by Init return.
    GameModeBase::Shutdown();
    GLOBALS_SetOptionFlag(OPTION_SPEED_GOLF, m_savedSpeedGolf);
    GLOBALS_SetOptionFlag(OPTION_BIG_HIT_CAMERAS, m_savedBigHitCams);
    GLOBALS_SetGlobalSwingStyle(static_cast<SWING_STYLE_e>(m_savedSwingStyle));
}

// Runs as the answer to the closing popup. The pause set along with that popup is lifted before
// the game is left, and the end movie is queued last.
void ExitTutorial() {
    GO_vUnPauseGame();
    GM_vExitGame();
    GUI_QueUIMessageMessage(kMsgEndOfHoleMovie, kTutorialEndMovie, 0, 0);
}

// ---- training event ---------------------------------------------------------------------------------------

int32_t GameModeTrainingEvent::GetMinPassableShotScore(ShotType_t type) {
    if (type < 0 || type >= kConfShotTypes) {
        Diag_Printf("training event: shot type %d is outside 0-5; no passing score", type);
        // The largest int, so a comparison with a shot score does not pass for an unknown type.
        return INT32_MAX;
    }
    return TrainingEvent::s_min_pass_scores[type];
}

const char* GameModeTrainingEvent::ShotTypeWord(int32_t kind) {
    static constexpr const char* kWords[6] = {"UI_TEPutt", "UI_TEFull", "UI_TEChip", "UI_TEPitch", "UI_TEPunch", "UI_TEFlop"};
    // Kinds outside 0-5 give an empty word rather than null, so the result can go straight into a
    // format.
    return kind >= 0 && kind < 6 ? Locale_GetString(kWords[kind]) : "";
}

void GameModeTrainingEvent::Init() {
    m_strokeLimit = 0;
    m_scorecardAtEnd = 0;
    m_tapIns = 0;
    m_roundStats = 0;
    m_specialMeterMoments = 0;
    m_initialFlyBy = 1;
    m_restartHole = 1;
    m_replays = 0;
    m_preShotAnimationsMode = 0;
    m_postShotAnimationMode = 0;
    IGameData& g = *m_gameData;
    g.specials = 0;
    g.SetCurrentHole(0);
    g.currentRound = 0;
    g.scoreType = 0;
    g.mulliganType = 0;
    g.playoffMode = 0;
    // The record is fetched in LoadHole; until then the methods that need it return early or use
    // defaults.
    m_record = nullptr;
    m_passingShots = 0;
    m_eventPassed = 0;
    m_holeTargetMet = 0;
    m_pendingHint = -1;
    m_savedSpeedGolf = GLOBALS_GetOptionFlag(OPTION_SPEED_GOLF) ? 1 : 0;
    m_savedBigHitCams = GLOBALS_GetOptionFlag(OPTION_BIG_HIT_CAMERAS) ? 1 : 0;
    // Speed golf is switched on here, while the tutorial switches it off. The swing style is not
    // touched, so Shutdown has only two options to restore.
    GLOBALS_SetOptionFlag(OPTION_SPEED_GOLF, 1);
    GLOBALS_SetOptionFlag(OPTION_BIG_HIT_CAMERAS, 0);
}

bool GameModeTrainingEvent::QueryInterface(GM_ModeType_t type, void*& out) {
    if (type != kTrainingMode) {
        out = nullptr;
        return false;
    }
    out = this;
    return true;
}

void GameModeTrainingEvent::LoadHole() {
    // Without a training driver the record from an earlier load stays in use.
    if (const GameModeDriverTrainingEvent* driver = TrainingDriver()) m_record = driver->m_trainingEvent;
    if (!m_record) return;
    if (m_record->type == kHoleEvent) {
        const char* name = CourseTable::getCourseLongName(m_record->course);
        // Hole numbers are stored from 0 and shown from 1.
        UICheckedFormatLocalised(m_instructions, sizeof m_instructions, "UI_TEStartTemplateHole", "si",
                                 name ? name : "", static_cast<int>(m_record->hole + 1));
    } else {
        // The shot type and club are set before the instruction text is built, so the player
        // starts with the shot the event asks for.
        OverrideShotReset(0);
        const char* word = ShotTypeWord(m_record->type);
        UICheckedFormatLocalised(m_instructions, sizeof m_instructions, "UI_TEStartTemplateShot", "ss", word, word);
    }
    // Kept for the putting test in UpdateAfterShotTaken, which compares the remaining distance
    // with this one.
    m_startDistanceToPin = EXPERT_GetDistanceToPin(GetGamePlayerCoreShotInfo(0));
}

void GameModeTrainingEvent::InitConfidence() {
    GameModeBase::InitConfidence();  // the mode always uses confidence
}

void GameModeTrainingEvent::OverrideShotReset(PlayerNumber_t player) {
    if (!m_record || player < 0 || player >= 4) return;
    const int32_t kind = m_record->type;
    // A hole event has no fixed shot type, so its kind ends here and the shot stays as it was.
    if (kind < 0 || kind >= kConfShotTypes) return;
    CoreShotInfo_t& shot = GetGamePlayer(player)->shot;
    shot.shotType = kind;
    shot.club = shot.defaultClub[kind];
}

void GameModeTrainingEvent::ShowResultPopup(const char* key) {
    // Picks one of three wordings, 0 to 2, of the indexed string.
    const int32_t variant = static_cast<int32_t>(Misc_RandFunc(static_cast<eRandomType>(3)) % 3u);
    char text[512];
    // Works on a copy because the substitutions below edit the text in place.
    _sfstrcpy(nullptr, 0, text, Locale_GetStringIndexed(key, variant), sizeof text);
    UserInfo* user = GetUserInfo(0);
    const char* name = user ? user->GetUserName() : nullptr;
    const char* course = m_record ? CourseTable::getCourseLongName(m_record->course) : nullptr;
    Locale_SubstToken(text, sizeof text, "<name>", "%s", name ? name : "");
    Locale_SubstToken(text, sizeof text, "<course>", "%s", course ? course : "");
    Locale_SubstToken(text, sizeof text, "<hole>", "%d", m_record ? m_record->hole + 1 : 0);
    Locale_SubstToken(text, sizeof text, "<event>", "%s",
                      Locale_GetString(m_record && m_record->type == kHoleEvent ? "UI_HoleTypeEvent" : "UI_ShotTypeEvent"));
    Locale_SubstToken(text, sizeof text, "<score>", "%d", m_record ? m_record->value : 0);
    gUIMemCardConfirmPopup.ShowConfirmPopup(text, UnpauseAnswer, 0, 0);
    // The popup's answer, UnpauseAnswer, lifts this pause.
    Go_vPauseGame(GLO_PAUSE_HOMEBUTTON);
}

void GameModeTrainingEvent::UpdateAfterShotTaken(PlayerNumber_t player) {
    m_pendingHint = -1;
    if (gg.replaying || !TrainingDriver() || !m_record || player < 0 || player >= 4) return;
    GamePlayer* gp = GetGamePlayer(player);
    const CoreShotInfo_t& shot = gp->shot;
    Confidence* confidence = GetUserConfidence(player);
    const int32_t kind = m_record->type;
    if (kind > kHoleEvent) {
        Diag_Printf("training event: record kind %d is outside 0-6; the shot is not judged", kind);
        return;
    }
    const int32_t score = confidence ? confidence->CalculateShotScore(player, shot.shotType, shot.club) : 0;
    const int32_t roundScore = GM_GetPlayerRoundScoreThroughHole(player, kRoundHoles);
    const int32_t par = GM_GetHolePar(m_record->course, m_record->hole);
    const float toPin = GM_DistanceToCup(shot.ball.position);
    // Remembered so that the success steps at the end run once, on the shot that passes the event,
    // and not again on later shots.
    const uint8_t wasPassed = m_eventPassed;
    if (kind == kHoleEvent) {
        // A hole event is judged only when the ball drops; shots before that leave no message.
        if (shot.ball.lie != ::kLieInCup) return;
        m_holeTargetMet = 0;
        if (roundScore <= par) {
            if (confidence) {
                ConfHoleRecord* h = confidence->Hole(m_gameData->currentCourse, m_gameData->currentHoleIndex);
                const int32_t slot = confidence->FindLowestHoleScoreAttempt();
                if (h && slot >= 0) {
                    const int32_t toPar = roundScore - par;
                    // The slot is counted back from ringIndex, and % keeps the sign in C++, so 3
                    // is added before the second %. With ringIndex 0 and slot 2, -2 becomes 1.
                    // Results better than -7 are stored as -7.
                    h->last[((h->ringIndex - slot) % 3 + 3) % 3] = static_cast<int8_t>(toPar < -7 ? -7 : toPar);
                }
            }
            m_holeTargetMet = 1;
            m_eventPassed = 1;
        } else {
            ShowResultPopup("UI_TrainingEventFailed_000");
            // Clears the instruction text; m_holeTargetMet is still 0, which makes EndGolferTurn
            // restart the hole.
            m_instructions[0] = 0;
            return;
        }
    } else {
        // Starts from the bad-shot message; a pass below replaces it.
        m_pendingHint = GameModeTutorial::kHintBadShot;
        // A good score with a different type of shot does not count towards the event.
        const bool byScore = score >= GetMinPassableShotScore(shot.shotType) && shot.shotType == kind;
        // A putt also passes by ending within a fifth of the starting distance: from 30 away it
        // has to finish less than 6 from the cup.
        const bool byPutt = kind == 0 && toPin < m_startDistanceToPin / 5.0f;
        if (byScore || byPutt) {
            if (m_passingShots >= 0 && m_passingShots < kPassesNeeded) m_passScores[m_passingShots] = static_cast<int16_t>(score);
            ++m_passingShots;
            m_pendingHint = GameModeTutorial::kHintGreatShot;
            if (m_passingShots >= kPassesNeeded) {
                if (confidence && kind < kConfShotTypes) {
                    ConfShotTypeRecord& t = confidence->shotTypes[kind];
                    // The lowest attempt is looked up again for each score, because the one just
                    // replaced may no longer be the lowest. A slot is only raised, never lowered,
                    // and scores are held to 127 to fit in int8_t.
                    for (int32_t k = 0; k < kPassesNeeded; ++k) {
                        const int32_t slot = confidence->FindLowestShotTypeAttempt();
                        if (slot < 0) break;
                        int8_t& lowest = t.last[((t.ringIndex - slot) % 5 + 5) % 5];
                        if (m_passScores[k] > lowest) lowest = static_cast<int8_t>(m_passScores[k] > 127 ? 127 : m_passScores[k]);
                    }
                }
                m_eventPassed = 1;
            }
        }
    }
    if (m_eventPassed && !wasPassed) {
        // The success popup takes the place of the shot message.
        m_pendingHint = -1;
        // A passed event's state byte frees its slot: it leaves the player's list of training events.
        m_record->state = 1;
        ShowResultPopup("UI_TrainingEventSuccessful_000");
    }
}

const char* GameModeTrainingEvent::GetHighImpactShotMessage(int32_t kind) {
    if (kind == GameModeTutorial::kHintBadShot) {
        _sfstrcpy(nullptr, 0, m_feedback, Locale_GetString("UI_HdBadShot"), sizeof m_feedback);
    } else if (kind == GameModeTutorial::kHintGreatShot) {
        const int32_t recordKind = m_record ? m_record->type : kHoleEvent;
        // m_passingShots already includes the shot just judged, so the number shown is how many
        // passes are still needed.
        UICheckedFormatLocalised(m_feedback, sizeof m_feedback, "UI_HdGoodShot", "is",
                                 static_cast<int>(kPassesNeeded - m_passingShots), ShotTypeWord(recordKind));
    } else {
        _sfstrcpy(nullptr, 0, m_feedback, "Good Shot String Not Valid", sizeof m_feedback);
    }
    return m_feedback;
}

void GameModeTrainingEvent::EndGolferTurn(PlayerNumber_t player) {
    GameModeBase::EndGolferTurn(player);
    m_instructions[0] = 0;
    if (!m_record || player < 0 || player >= 4) return;
    const int32_t kind = m_record->type;
    // A shot event that is not yet passed replays the shot through a mulligan. The mulligan type
    // is 1 only around the call, so mulligans are otherwise left at the 0 set by Init.
    if (kind >= 0 && kind < kHoleEvent && !m_eventPassed) {
        m_gameData->mulliganType = 1;
        GM_PlayerTakeMulligan(player);
        m_gameData->mulliganType = 0;
    } else if (kind == kHoleEvent && !m_holeTargetMet && InCup(player)) {
        GM_RestartHole();
    }
}

// Gives back the two options saved by Init after the base class has shut down.
void GameModeTrainingEvent::Shutdown() {
    GameModeBase::Shutdown();
    GLOBALS_SetOptionFlag(OPTION_SPEED_GOLF, m_savedSpeedGolf);
    GLOBALS_SetOptionFlag(OPTION_BIG_HIT_CAMERAS, m_savedBigHitCams);
}
