// The star-challenge event panel (its texts, the first opponent's picture, no panel without the
// star-challenge driver) and the training-event list (no events, the highlighted event's information,
// starting an event through the training driver).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ai/Confidence.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverKorvoChallenge.h"
#include "career/GameModeDriverTrainingEvent.h"
#include "career/MetaGameKorvoChallenge.h"
#include "career/UserManager.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UIEventInfo.h"
#include "frontend/UILoadProfile.h"
#include "frontend/UIMainMenu.h"
#include "frontend/UITrainingEvents.h"
#include "frontend/UITrophyList.h"
#include "tests/support/ProfileSetup.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/UiRuntimeFixture.h"

namespace {

// Stands in for the front-end movie while a test runs and turns the screens' calls into plain
// strings. Tests compare a whole line with Has, or just its beginning with Starting when the later
// arguments do not matter.
class RecordingMovie : public FrontEndMovie {
public:
    void Call(const char* function, const char* target, const char* argument) override {
        // A null target is written as "-" and a null argument adds nothing, so Call("SetNoEvents",
        // "itrne", nullptr) becomes "SetNoEvents itrne". An empty argument still adds the space,
        // which an exact match has to include.
        lines.push_back(std::string(function) + " " + (target ? target : "-") + (argument ? std::string(" ") + argument : ""));
    }
    void CallN(const char* function, const char* target, int32_t count, const char* const* args) override {
        std::string line = std::string(function) + " " + (target ? target : "-");
        // Each argument gets its own brackets, so an empty one stays visible as "[]" and keeps its
        // position. The entries must not be null, because they are appended to a std::string.
        for (int32_t i = 0; i < count; ++i) line += std::string(" [") + args[i] + "]";
        lines.push_back(line);
    }
    void SetText(const char* path, const char* text) override { texts.push_back(std::string(path) + "=" + text); }
    // Floats and videos leave no trace, so an empty lines list says nothing about them.
    void SetFloat(const char*, float) override {}
    void PlayVideo(const char*, uint8_t) override {}
    bool Has(const std::string& line) const { return std::count(lines.begin(), lines.end(), line) > 0; }
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    int Starting(const std::string& prefix) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    std::vector<std::string> lines;
    std::vector<std::string> texts;
};

class EventPanels : public ZifRuntimeTest {
protected:
    // The movie pointer and the current driver are globals that the tests replace, so both are
    // saved here for TearDown. ResetProfile gives each test the same starting profile, and player
    // 0 is the one whose training events the helpers below change.
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        ResetProfile(0);
        USERMgr()->SetCurrentPlayer(0);
        saved_ = gFrontEndMovie;
        gFrontEndMovie = &movie;
        uitest::KeepStringTable(0, {{"UI_Random", "Random"},
                                    {"UI_Fl18s", "All 18"},
                                    {"UI_HoleTypeEvent", "Hole"},
                                    {"UI_ShotTypeEvent", "Shot"}});
        uitest::UseLanguage(0);
        savedDriver_ = GMDriverMgr()->GetGameModeDriver();
        gUIEventInfo.Init();
        gUITrainingEvents.Init();
    }
    // The panels close while the recording movie is still installed. The global pointer has to be
    // put back before the fixture goes away, because movie is a member and the pointer would
    // dangle.
    void TearDown() override {
        gUIEventInfo.Close();
        gUITrainingEvents.Close();
        GMDriverMgr()->SetGameModeDriverForTest(savedDriver_);
        gFrontEndMovie = saved_;
        ZifRuntimeTest::TearDown();
    }
    static TrainingEventManager& Training() { return GetUserConfidence(0)->training; }
    // State 1 takes a slot out of the list: with all slots at 1 the screen counts no valid events.
    // Tests then write the slots they want over this empty base.
    static void ClearTraining() {
        for (TrainingEvent& e : Training().events) e.state = 1;
    }
    RecordingMovie movie;
    FrontEndMovie* saved_ = nullptr;
    GameModeDriver* savedDriver_ = nullptr;
};

// ---- the event panel ----

TEST_F(EventPanels, HoleSelectionTypesName) {
    // Types 0 to 3 have keys of their own. The values just outside, 4 and -1, must give the same
    // key as type 0.
    const struct {
        int32_t type;
        const char* key;
    } cases[] = {{0, "UI_Random"}, {1, "UI_Fl18s"}, {2, "UI_Frnt9s"}, {3, "UI_Bck9s"}, {4, "UI_Random"}, {-1, "UI_Random"}};
    for (const auto& c : cases) EXPECT_STREQ(UIEventInfo::HolesKey(c.type), c.key) << c.type;
}

TEST_F(EventPanels, PanelWaitsForTheStarChallengeDriver) {
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TRAINING);
    // 7 is a marker: if NotifySetFields filled the panel under the training driver, the count
    // would change.
    gUIEventInfo.mOpponents = 7;
    gUIEventInfo.NotifySetFields();
    EXPECT_TRUE(movie.lines.empty());
    EXPECT_TRUE(movie.texts.empty());
    EXPECT_EQ(gUIEventInfo.mOpponents, 7);
}

TEST_F(EventPanels, PanelShowsTheFirstOpponentOrNone) {
    MetaGame_KorvoChallenge_Data_base* map = MG_KorvoChallengeDB();
    map->InitOnce();
    map->Reset();
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_CHALLENGE);
    GameModeDriverKorvoChallenge& d = korvoChallengeModeDriver;
    // -1 means not found yet. The search runs over the 86 events and stops once it has one event
    // without opponents and one with at least one, so the test does not depend on particular event
    // numbers.
    int32_t alone = -1, opposed = -1;
    for (int32_t e = 0; e < 86 && (alone < 0 || opposed < 0); ++e) {
        if (d.GetNumOpponents(e) == 0 && alone < 0) alone = e;
        if (d.GetNumOpponents(e) >= 1 && opposed < 0) opposed = e;
    }
    ASSERT_GE(opposed, 0);
    // A panel left over from an event with opponents is cleared by one without.
    d.SelectEvent(opposed);
    gUIEventInfo.NotifySetFields();
    EXPECT_EQ(gUIEventInfo.mOpponents, d.GetNumOpponents(opposed));
    EXPECT_EQ(std::strncmp(gUIEventInfo.mPictures[0], "golfer_", 7), 0);
    // The digits depend on the golfer, so only the "golfer_" prefix and the total length of 13
    // characters are checked.
    EXPECT_EQ(std::strlen(gUIEventInfo.mPictures[0]), std::strlen("golfer_000_00"));
    EXPECT_TRUE(movie.Has("UpdateGolferPics iwtei"));
    // Slots 1 to 3 stay empty even if the event has several opponents, since only the first one is
    // pictured.
    for (int32_t i = 1; i < 4; ++i) EXPECT_STREQ(gUIEventInfo.mPictures[i], "") << i;
    EXPECT_NE(std::find_if(movie.texts.begin(), movie.texts.end(),
                           [](const std::string& t) { return t.rfind("iwtei.shotClip.txtGolfer1=", 0) == 0; }),
              movie.texts.end());
    // An event without opponents is optional in the map, so this half is skipped when the search
    // found none.
    if (alone >= 0) {
        d.SelectEvent(alone);
        gUIEventInfo.NotifySetFields();
        EXPECT_EQ(gUIEventInfo.mOpponents, 0);
        EXPECT_STREQ(gUIEventInfo.mPictures[0], "");
    }
    EXPECT_EQ(gUIEventInfo.HandleInput(256), 0);
    EXPECT_EQ(gUIEventInfo.HandleInput(4096), 0);
}

// ---- training events ----

TEST_F(EventPanels, NoTrainingEventsOnlyBacksOut) {
    ClearTraining();
    // With the flag at 0 Show has no new-event notice to hide, which is why HideNewEventChiron
    // must be absent here and present in the next test.
    GetUserConfidence(0)->newTrainingEvent = 0;
    UITrainingEvents& t = gUITrainingEvents;
    t.Show();
    t.SetMenuItems(nullptr, 0);
    EXPECT_TRUE(movie.Has("ShowControllerHelpText _root.iTbox tBck"));
    EXPECT_TRUE(movie.Has("SetNoEvents itrne"));
    EXPECT_FALSE(movie.Has("HideNewEventChiron _root.iTbox"));
    EXPECT_EQ(t.mValidEvents, 0);
    // None of these buttons may send event information or close the empty list. The depth stays 1
    // until button 16 brings it to 0.
    for (int32_t button : {4, 8, 256, 4096}) EXPECT_EQ(t.HandleInput(button), 0);
    EXPECT_EQ(movie.Starting("UpdateEventInfo"), 0);
    EXPECT_EQ(t.mDepth, 1);
    t.HandleInput(16);
    EXPECT_TRUE(movie.Has("ClearHelpText _root.iTbox Hole"));
    EXPECT_EQ(t.mDepth, 0);
}

TEST_F(EventPanels, TrainingListShowsTheHighlightedEventAndStartsIt) {
    ClearTraining();
    TrainingEvent* slots = Training().events;
    // The used slots are deliberately not adjacent: the list packs them, so item 0 is slot 2 and
    // item 1 is slot 5.
    slots[2] = TrainingEvent{0, 4, 6, 2, 0, 0, {}};  // a hole
    slots[5] = TrainingEvent{0, 0, 1, -3, 0, 0, {}};  // a kind of shot
    GetUserConfidence(0)->newTrainingEvent = 1;
    UITrainingEvents& t = gUITrainingEvents;
    t.Show();
    EXPECT_EQ(GetUserConfidence(0)->newTrainingEvent, 0);
    EXPECT_TRUE(movie.Has("HideNewEventChiron _root.iTbox"));
    EXPECT_TRUE(movie.Has("ShowControllerHelpText _root.iTbox vtsp"));
    t.SetMenuItems(nullptr, 0);
    t.InitMenuParams();
    EXPECT_TRUE(movie.Has("SetHasEvents itrne"));
    ASSERT_EQ(t.mItems.count, 2);
    // The prefix ends at the opening bracket of the fourth argument, so the text that follows is
    // left unchecked.
    EXPECT_EQ(movie.Starting("UpdateEventInfo itrne [] [] [Hole] ["), 1) << "event 0 is shown at once";

    t.HandleInput(4);
    EXPECT_EQ(t.Highlighted(), 1);
    EXPECT_EQ(movie.Starting("UpdateEventInfo itrne [] [] [Shot] ["), 1);

    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TRAINING);
    // Cleared first, so that a pointer found afterwards can only come from accepting the item.
    trainingEventModeDriver.m_trainingEvent = nullptr;
    t.HandleInput(256);
    EXPECT_EQ(trainingEventModeDriver.m_trainingEvent, &slots[5]) << "the highlighted event is the one played";
    EXPECT_EQ(trainingEventModeDriver.m_tutorialMode, 0);
    // The driver holds a pointer into the profile's event slots, so it is cleared rather than left
    // for later tests.
    trainingEventModeDriver.m_trainingEvent = nullptr;
}

// ---- reached from the main menu ----

TEST_F(EventPanels, MainMenuEntriesOpenTheTrainingListAndTheTrophyRoom) {
    ClearTraining();
    StartTrainingEventsMode();
    EXPECT_EQ(GMDriverMgr()->GetGameModeDriverType(), GM_DRIVER_TRAINING);
    EXPECT_EQ(gUITrainingEvents.mDepth, 1);

    gUITrophyList.Init();
    gUILoadProfile.Init();
    // The choices count from 0, so 3 is the fourth one.
    gUIMainMenu.mEntries[UIMainMenu::kMt] = 3;
    gUIMainMenu.ImplementCareerModeSelection();
    ASSERT_NE(gUILoadProfile.m_doneCallback, nullptr);
    // The selection does not open the trophy room itself but leaves a callback with the profile
    // loader. Calling it by hand plays the part of a finished load.
    gUILoadProfile.m_doneCallback();
    EXPECT_EQ(gUITrophyList.mDepth, 1) << "the career entry's fourth choice is the trophy room";
    // The fixture does not know these two screens, so the test that initialised them closes them.
    gUITrophyList.Close();
    gUILoadProfile.Close();
}

}  // namespace
