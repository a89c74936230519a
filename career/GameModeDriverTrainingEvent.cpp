// The training-event driver: see the header.
#include "career/GameModeDriverTrainingEvent.h"

#include <cstring>

#include "ai/AICore.h"
#include "audio/Gaud.h"
#include "career/EventProfile.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "frontend/FE_Options.h"
#include "createplayer/FEManager.h"
#include "hud/GUI.h"
#include "ui/ZifControllerListener.h"
#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"
#include "hud/UIHud.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "platform/base/FourCC.h"
#include "shot/Physics.h"
#include "ui/UI_ComponentManager.h"
#include "core/sfstring.h"
#include "uiruntime/ZifAPI.h"

void TutorialOutput::SetVariable(const char* name, int32_t value) {
    ZifSetInternalVariable(name, value);
}
void TutorialOutput::SetVariable(const char* name, const char* text) {
    ZifSetInternalVariable(name, text);
}
void TutorialOutput::StartComment(uint16_t line) {
    Gaud_StartComment(9, line, kCommentAfterCurrent);
}
namespace {
TutorialOutput s_tutorialOutput;
}
TutorialOutput* gTutorialOutput = &s_tutorialOutput;

// Sub-screens per lesson, in the order of kLessons. They add up to 16, the offset between the two
// sets of spoken lines, so changing a count also shifts the line numbers of every later lesson.
const int32_t GameModeDriverTrainingEvent::numSubscreens[6] = {5, 2, 1, 1, 1, 6};

namespace {

// The training course of the course list.
constexpr uint32_t kTrainingCourseId = FourCC("TRAI");
// The event type for which PostHoleLoadInit leaves the ball where it is.
constexpr int32_t kNoPlacement = 6;

// The coordinates are plain floats here and become 1/32 steps in the event; the type ends up as
// the player's shot type.
struct LessonDef {
    const char* name;
    const char* clip;
    uint8_t type;
    float x, y, z;
};
constexpr LessonDef kLessons[6] = {
    {"Full", "iHud.instruction.Full._visible", 1, 347.0f, 50.0f, 36.5f},
    {"Aim", "iHud.instruction.Aim._visible", 1, -130.4f, 30.0f, -14.8f},
    {"Draw", "iHud.instruction.Draw._visible", 1, 155.0f, 30.0f, -12.5f},
    {"Fade", "iHud.instruction.Fade._visible", 1, 155.0f, 30.0f, -12.5f},
    {"Partial", "iHud.instruction.Approach._visible", 3, -154.325f, 30.0f, 7.128f},
    {"Putting", "iHud.instruction.Putt._visible", 0, -229.8f, 30.0f, 6.6f},
};

// Fixed point with 5 fraction bits: 36.5 is stored as 1168. A 16-bit value reaches just under 1024
// units either way, so larger coordinates would not fit.
int16_t Scaled(float v) {
    return static_cast<int16_t>(F2I32(v * 32.0f));
}

}  // namespace

// A blank lesson gets the no-placement type, so using it before InitTutorialData fills it moves no
// ball.
GameModeDriverTrainingEvent::TutorialEvent::TutorialEvent() : TrainingEvent{} {
    course = 0;
    hole = 0;
    type = kNoPlacement;
    value = 0;
    state = 1;
    std::memset(m_clipPath, 0, sizeof m_clipPath);
    std::memset(m_name, 0, sizeof m_name);
    m_index = 0;
    m_firstSubScreen = 0;
}

bool GameModeDriverTrainingEvent::QueryInterface(GM_DriverType_t type, void*& out) {
    if (type != GM_DRIVER_TRAINING) return false;
    out = this;
    return true;
}

// Afterwards StartEvent and PostHoleLoadInit do nothing until SetMode or SetTrainingData supplies
// an event.
void GameModeDriverTrainingEvent::Reset() {
    m_trainingEvent = nullptr;
    InitTutorialData();
}

void GameModeDriverTrainingEvent::InitTutorialData() {
    const int32_t course = CourseTable::getCourseIndex(kTrainingCourseId);
    int32_t first = 0;
    for (int32_t i = 0; i < 6; ++i) {
        TutorialEvent& l = m_lessons[i];
        const LessonDef& d = kLessons[i];
        l.course = static_cast<uint8_t>(course);
        l.hole = 6;
        l.type = d.type;
        l.value = 2;
        l.state = 0;
        l.position[0] = Scaled(d.x);
        l.position[1] = Scaled(d.y);
        l.position[2] = Scaled(d.z);
        std::memset(l.m_clipPath, 0, sizeof l.m_clipPath);
        std::memset(l.m_name, 0, sizeof l.m_name);
        // Copying one byte less than the zeroed buffer holds keeps the text terminated even if it
        // is cut short.
        std::strncpy(l.m_clipPath, d.clip, sizeof l.m_clipPath - 1);
        std::strncpy(l.m_name, d.name, sizeof l.m_name - 1);
        l.m_index = i;
        // The running total gives the lessons first screens 0, 5, 7, 8, 9 and 10.
        l.m_firstSubScreen = first;
        first += numSubscreens[i];
    }
    m_lesson = 0;
    m_subScreen = 0;
    m_textShowing = 0;
    m_textRequested = 0;
}

void GameModeDriverTrainingEvent::SetMode(uint8_t on) {
    // Must be set before SetTrainingData, which reads it to choose between the guest and the
    // ordinary player. Switching off leaves the lesson and the event in place.
    m_tutorialMode = on;
    if (on) {
        m_lesson = 0;
        SetTrainingData(&m_lessons[0]);
    }
}

void GameModeDriverTrainingEvent::SetTrainingData(TrainingEvent* event) {
    // Keeps the pointer, not a copy: the event must stay alive until the hole has loaded, when
    // PostHoleLoadInit reads it again. Null just clears the event and changes no game setting.
    m_trainingEvent = event;
    if (!event) return;
    IGameData* data = GameMgr()->GetGameData();
    if (GameModeBase* mode = GameMgr()->GetGameMode()) mode->SelectHoleSet(0);
    // A hole number of 18 or more is logged and skipped, while the course, player and tee are
    // still set up.
    if (event->hole < 18) {
        data->SetHoleAsSelected(event->hole, 1);
        data->SetCurrentHole(event->hole);
    } else {
        Diag_Printf("training event: round hole %d is outside 0-17; no hole selected", event->hole);
    }
    FE_SetCourse(event->course);
    gg.numberOfPlayers = 1;
    if (m_tutorialMode) {
        UserManager* users = USERMgr();
        if (users) {
            users->GetRoundPlayers().SetNumPlayers(1);
            if (SingleRoundPlayer* p = users->GetRoundPlayers().GetSingleRoundPlayer(0)) p->mIsGuest = 1;
            users->RepointUserInfoPointersForRound(0);
        }
        FE_SetPlayer(0, 0);
    } else {
        FE_SetPlayer(0, 61);
    }
    FE_SetCPUPlayer(0, 0);
    FE_SetController(0, ZifControllerListener::GetActiveController());
    GM_vSetTee(LookUpIndexFromTee(0));
}

// Runs after the hole load and undoes the fixed-point scaling, drops the ball, and then brings the
// shot start, AI, HUD and golfer state into line with the new place.
void GameModeDriverTrainingEvent::PostHoleLoadInit() {
    // After Reset no event is set: nothing to place.
    if (!m_trainingEvent) return;
    const TrainingEvent& e = *m_trainingEvent;
    if (e.type == kNoPlacement) return;
    // Reverses Scaled. The cast to a signed 16-bit value keeps negatives intact: -12.5 is stored
    // as -400, which read as unsigned would be 65136 and come out as 2035.5.
    const float point[4] = {static_cast<float>(static_cast<int16_t>(e.position[0])) * (1.0f / 32.0f),
                            static_cast<float>(static_cast<int16_t>(e.position[1])) * (1.0f / 32.0f),
                            static_cast<float>(static_cast<int16_t>(e.position[2])) * (1.0f / 32.0f), 1.0f};
    GamePlayer* gp = GetGamePlayer(0);
    // If the drop fails, the rest is skipped, so the shot keeps its earlier start, type and golfer
    // state.
    if (!Physics_DropBall(&gp->shot.ball, point)) return;
    // Taken from the ball rather than from the requested point, so the shot starts where the drop
    // really left it.
    for (int k = 0; k < 4; ++k) gp->shot.startPosition[k] = gp->shot.ball.position[k];
    if (AICore* ai = AICore::GetSingletonPtr()) ai->InitialSetup(0, true, 0);
    long one = 1;
    SendHintToZifScreen("mhud", 232, &one, nullptr, nullptr, nullptr, nullptr);
    fullVisible = 0;
    guiLastUIToggleFull = GM_FrameCounter();
    gp->shot.shotType = e.type;
    GOLFERSTATE_Switch(1, 0);
}

void GameModeDriverTrainingEvent::StartEvent() {
    if (!m_trainingEvent) return;
    // An event from the training-events menu is played by the loaded profile, whose valid flag the profile
    // select before the menu cleared: a passed event leaves the profile's list and the confidence it earns
    // is saved after the round only for a profile in the game. The tutorial's golfer is a guest.
    if (m_tutorialMode == 0) GM_PutLoadedProfileInGame();
    UI_ComponentManager::ShowLoadingScreen(static_cast<eLoadingScreenToShow>(-1));
}

// Builds the string keys from the lesson name, so lesson 1 uses UI_WiiTutorial_TitleAim and
// UI_WiiTutorial_TextAim; the sub-screen number then picks the body text. Renaming a lesson
// therefore needs matching strings.
void GameModeDriverTrainingEvent::SetupTutorialTextAndAudio() {
    if (m_lesson < 0 || m_lesson >= 6) return;
    const TutorialEvent& l = m_lessons[m_lesson];
    const int32_t s = m_subScreen;
    char title[64], text[64];
    sfsnprintf(title, sizeof title, "UI_WiiTutorial_Title%s", l.m_name);
    sfsnprintf(text, sizeof text, "UI_WiiTutorial_Text%s", l.m_name);
    // The very first screen of lesson 0 has no spoken line started here; all others do.
    if (m_lesson != 0 || s != 0) {
        // Lines are numbered across all lessons: lesson 5, sub-screen 3 is 10 + 3 = 13, or 29 for
        // language 1, whose lines follow the first 16.
        const int32_t line = s + l.m_firstSubScreen + (Locale_GetLanguage() == 1 ? 16 : 0);
        gTutorialOutput->StartComment(static_cast<uint16_t>(line));
    }
    gTutorialOutput->SetVariable(l.m_clipPath, static_cast<int32_t>(1));
    gTutorialOutput->SetVariable("iHud.instruction.txtTitle", Locale_GetString(title));
    gTutorialOutput->SetVariable("iHud.instruction.txtBody", Locale_GetStringIndexed(text, s));
    char callout[64];
    const int32_t count = numSubscreens[m_lesson];
    // The number shown counts from 1: sub-screen 1 of lesson 0 shows 2 and 5 with the next prompt,
    // and sub-screen 4, the last, shows the practice prompt.
    sfsnprintf(callout, sizeof callout, "%d %s %d  %s", s + 1, Locale_GetString("UI_of"), count,
               Locale_GetString(s == count - 1 ? "UI_practice" : "UI_Next1"));
    gTutorialOutput->SetVariable("iHud.instruction.txtCallout", callout);
}

// The counter moves even when the answer is false. In lesson 1, with two screens, it goes from 0
// to 1 (true) and then to 2 (false), a position SetLastSubscreen can pull back.
bool GameModeDriverTrainingEvent::AdvanceSubScreen() {
    ++m_subScreen;
    return m_lesson >= 0 && m_lesson < 6 && m_subScreen < numSubscreens[m_lesson];
}

void GameModeDriverTrainingEvent::SetLastSubscreen() {
    if (m_lesson < 0 || m_lesson >= 6) return;
    const int32_t count = numSubscreens[m_lesson];
    // With 5 screens, 5 becomes 3 and the next advance shows 4. With a single screen, 1 becomes -1
    // and the advance gives 0, so AdvanceSubScreen must run before the texts are set up again.
    if (m_subScreen >= count) m_subScreen = count - 2;
}
