// The save-game machine and its save and load flows over the host storage, with scripted answers.
#include <dirent.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FEManager.h"
#include "createplayer/FETextureMgr.h"
#include "createplayer/LogoDesign.h"
#include "frontend/UICalendar.h"
#include "hud/GUI.h"
#include "platform/base/FourCC.h"
#include "tools/writers/CourseWriter.h"
#include "tests/support/TerrainFixture.h"
#include "game/CourseTable.h"
#include "tests/support/DiagCapture.h"
#include "golferstate/Replay.h"
#include "game/GameManager.h"
#include "savegame/AutoSaveInfo.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "savegame/MemCardDialogs.h"
#include "tests/savegame/SaveFixture.h"
#include "tools/cli/SaveDialogDriver.h"
#include "ui/ZifControllerListener.h"

namespace {

std::vector<std::string> gLog;
std::vector<int32_t> gAnswers;
size_t gNextAnswer = 0;
std::vector<int32_t> gCompletions;
std::vector<std::string> gTexts;  // each dialog's message as shown

// In a list of answers: the device is pulled out while the dialog waits (instead of an answer).
constexpr int32_t kPull = -217;

// Answers the dialog that waits through the screen's own answer path and logs "KIND COND CODES ANSWER".
void OnDialog(savedialogs::Kind kind) {
    const int32_t index =
        gNextAnswer < gAnswers.size() ? gAnswers[gNextAnswer++] : savedialogs::DefaultChoice(kind);
    if (index == kPull) {
        // What the device poll finds when the device is gone.
        MemCardMgr* m = gMemCardMgr;
        if (m->m_nDevice >= 0 && m->m_nDevice < MemCardMgr::kDevices) m->m_bPresent[m->m_nDevice] = 0;
        m->m_bDeviceChanged = 1;
        gLog.push_back("pull");
        return;
    }
    std::string codes;
    for (int32_t i = 0; i < savedialogs::Choices(kind); ++i)
        codes.append(i ? "," : "").append(std::to_string(gMemCardMgr->m_nChoiceResult[i]));
    const int32_t code = index >= 0 && index < 6 ? gMemCardMgr->m_nChoiceResult[index] : -1;
    gLog.push_back(std::to_string(savedialogs::gOpened.kind) + " " + std::to_string(savedialogs::gOpened.condition) +
                   " " + codes + " " + std::to_string(code));
    gTexts.push_back(kind == savedialogs::Kind::Confirm ? gUIMemCardConfirmPopup.mMessage
                     : kind == savedialogs::Kind::Question ? gUIMemCardMenuPopup.mQuestion
                                                           : gUIMemCardBrowsePopup.mMessage);
    savedialogs::Answer(kind, index);
}

void Completed(int32_t v) { gCompletions.push_back(v); }

class SaveFlowTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        SavedGameTask::ResetMachine();
        savedialogs::Start();
        gLog.clear();
        gTexts.clear();
        gAnswers.clear();
        gNextAnswer = 0;
        gCompletions.clear();
        gAutoSaveInfo = AutoSaveInfo_t{};
        GLOBALS_SetOptionFlag(OPTION_AUTO_SAVE, 0);
        gMemCardMgr->m_nUserSlot = 0;
        Name(0, "Player");
    }
    void TearDown() override {
        SavedGameTask::ResetMachine();
        savedialogs::Stop();
        StorageTest::TearDown();
    }
    static void Name(int slot, const char* name) {
        UserInfo* u = USERMgr()->GetUserInfoSlot(slot, 0);
        u->SetUserName(name);
        u->mValid = u->mPresent = 1;
    }
    // Runs one action to its end (at most 400 frames); the answers are choice or item indices.
    void Run(int32_t code, std::vector<int32_t> answers, int32_t word1 = 0) {
        gAnswers = std::move(answers);
        gNextAnswer = 0;
        MemCarMgrActionParam p{{0, word1, 0, 0}};
        UI_SetMemCardAction(code, p, Completed);
        for (int i = 0; i < 400; ++i) {
            Frame();
            if (SavedGameTask::s_pActiveTask == SavedGameTask::s_pIdleTask && SavedGameTask::s_bMachineInIdleState) break;
        }
        ASSERT_EQ(SavedGameTask::s_pActiveTask, SavedGameTask::s_pIdleTask) << "the action did not end";
    }
    // One frame: the machine, the screens, then an answer to a dialog that waits.
    static void Frame() {
        SavedGameTask::Update();
        savedialogs::Frame();
        const savedialogs::Kind waiting = savedialogs::Waiting();
        if (waiting != savedialogs::Kind::None) OnDialog(waiting);
    }
    std::map<std::string, std::vector<uint8_t>> Folder() const {
        std::map<std::string, std::vector<uint8_t>> files;
        if (DIR* d = opendir(dir_.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') files[e->d_name] = Get(e->d_name);
            closedir(d);
        }
        return files;
    }
};

// A step that pushes a child once and ends with the child's result; the child ends at its second step.
bool ChildStep(SavedGameTask* t) {
    if (t->m_nState == -1) {
        t->m_nState = 0;
        return true;
    }
    t->m_nResult = SGR_YES;
    return false;
}
SavedGameTask gChild(ChildStep);
bool ParentStep(SavedGameTask* t) {
    if (t->m_nState == -1) {
        t->Push(&gChild, 7);
        return true;
    }
    EXPECT_EQ(t->m_nState, 7);
    SavedGameTask::Notify(t->ChildResult());
    return false;
}
SavedGameTask gParent(ParentStep);

TEST_F(SaveFlowTest, TasksResumeWhereTheyAskedAndTheCompletionComesOnceAsInputIsReleased) {
    const int32_t holdsBefore = ZifControllerListener::sGlobalDisableRefCount;
    gMemCardMgr->m_pfnCompletion = Completed;
    SavedGameTask::s_pIdleTask->Push(&gParent, -1);
    SavedGameTask::Update();  // the parent pushes the child; the machine becomes busy
    EXPECT_EQ(SavedGameTask::s_pActiveTask, &gChild);
    EXPECT_EQ(ZifControllerListener::sGlobalDisableRefCount, holdsBefore + 1);
    EXPECT_TRUE(gUIMemCardAction.mState & (ZifScreenSubscriber::kOpening | ZifScreenSubscriber::kOpen));
    SavedGameTask::Update();  // child steps
    SavedGameTask::Update();  // child ends
    EXPECT_EQ(SavedGameTask::s_pActiveTask, &gParent);
    SavedGameTask::Update();  // parent resumes at 7 and ends
    EXPECT_EQ(gCompletions, std::vector<int32_t>{SGR_YES});
    EXPECT_EQ(ZifControllerListener::sGlobalDisableRefCount, holdsBefore);
    EXPECT_TRUE(gUIMemCardAction.mState & ZifScreenSubscriber::kClosing) << "the action screen closes";
    SavedGameTask::Update();
    EXPECT_EQ(gCompletions.size(), 1u) << "one completion per action";

    // A second hold calls nothing; the release back to exactly 0 releases the screens.
    SavedGameTask::TakeInputHold();
    SavedGameTask::TakeInputHold();
    EXPECT_EQ(ZifControllerListener::sGlobalDisableRefCount, holdsBefore + 1);
    SavedGameTask::ReleaseInputHold();
    EXPECT_EQ(ZifControllerListener::sGlobalDisableRefCount, holdsBefore + 1);
    SavedGameTask::ReleaseInputHold();
    EXPECT_EQ(ZifControllerListener::sGlobalDisableRefCount, holdsBefore);
}

TEST_F(SaveFlowTest, AnActionWhileAnotherRunsOrWithoutTheRecordIsRefused) {
    MemCarMgrActionParam p{};
    UI_SetMemCardAction(MCA_QUERY_STORE_MRS, p, Completed);
    EXPECT_EQ(SavedGameTask::s_pActiveTask, &gSaveGameSM_QueryStoreMidRoundSave);
    UI_SetMemCardAction(MCA_SAVE_USER, p, Completed);
    EXPECT_EQ(gMemCardMgr->m_eAction, MCA_QUERY_STORE_MRS);
    SavedGameTask::ResetMachine();
    MemCardMgr* record = gMemCardMgr;
    gMemCardMgr = nullptr;
    UI_SetMemCardAction(MCA_SAVE_USER, p, Completed);
    gMemCardMgr = record;
    EXPECT_EQ(SavedGameTask::s_pActiveTask, SavedGameTask::s_pIdleTask);
}

TEST_F(SaveFlowTest, ProfileSaveAnswersEndAsTheFlowSays) {
    struct Row {
        std::vector<int32_t> answers;
        int32_t value;
        bool written;
        size_t dialogs;
    } rows[] = {
        {{0, 0, 0}, 1, true, 3},  // yes, save, continue
        {{1}, 0, false, 1},       // no
        {{2}, -1, false, 1},      // cancel
        {{0, 1}, 0, false, 2},    // yes, don't save
        {{0, 2}, -1, false, 2},   // yes, cancel
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.answers));
        RemoveFolder(dir_);
        ASSERT_TRUE(NANDHostSetRoot(dir_.c_str()));
        gLog.clear();
        gCompletions.clear();
        Run(MCA_SAVE_USER, row.answers);
        EXPECT_EQ(gCompletions, std::vector<int32_t>{row.value});
        EXPECT_EQ(gLog.size(), row.dialogs) << testing::PrintToString(gLog);
        EXPECT_EQ(Has("User1"), row.written);
        EXPECT_EQ(gMemCardMgr->m_nLoadOutcome, 0);
    }
    ASSERT_FALSE(gLog.empty());
    EXPECT_EQ(gLog[0], "2 0 201,203,204 201");
}

TEST_F(SaveFlowTest, AProfileSaveThenItsLoadBringsTheProfileBack) {
    Run(MCA_SAVE_USER, {0, 0, 0});
    ASSERT_EQ(gCompletions, std::vector<int32_t>{1});
    Name(0, "");
    USERMgr()->GetUserInfoSlot(0, 0)->mPresent = 0;
    gCompletions.clear();
    gLog.clear();
    Run(MCA_LOAD_USER, {0, 0});  // the first profile of the list, then continue
    EXPECT_EQ(gCompletions, std::vector<int32_t>{1}) << testing::PrintToString(gLog);
    EXPECT_EQ(gMemCardMgr->m_nLoadOutcome, 3);
    ASSERT_GE(gLog.size(), 1u);
    EXPECT_EQ(gLog[0].substr(0, 4), "4 1 ") << "the profile list";
}

TEST_F(SaveFlowTest, AReplayCancelledAtItsReportLeavesTheCourseAsItWas) {
    // A table of two courses; the replay was played on course 1.
    std::vector<uint8_t> cour, cous;
    course::CourseRecord a, b;
    a.id = "CAAA";
    a.longName = "First";
    b.id = "CBBB";
    b.longName = "Second";
    course::BuildCourseTable({a, b}, &cour, &cous);
    CourseTable::LoadCOURFromStream(terrain_fixture::MakeChunk(FourCC("COUR"), cour));
    CourseTable::LoadCOUSFromStream(terrain_fixture::MakeChunk(FourCC("COUS"), cous));
    ASSERT_EQ(CourseTable::numCourses(), 2);
    std::memset(&currentReplayMoment, 0, sizeof currentReplayMoment);
    currentReplayMoment.course = 1;
    Run(MCA_SAVE_REPLAY, {0, 0});
    ASSERT_EQ(gCompletions, std::vector<int32_t>{1}) << testing::PrintToString(gLog);
    IGameData* game = GameMgr()->GetGameData();
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel);
        game->SetCurrentCourse(0);
        gCompletions.clear();
        gLog.clear();
        DiagCapture diag;
        Run(MCA_LOAD_REPLAY, {0, cancel ? 1 : 0});  // the first replay, then the report's cancel or continue
        ASSERT_FALSE(gLog.empty());
        EXPECT_EQ(gLog.back(), cancel ? "2 20 202,204 204" : "2 20 202,204 202");
        EXPECT_EQ(gCompletions, std::vector<int32_t>{cancel ? 0 : 1});
        EXPECT_EQ(game->GetCurrentCourse(), cancel ? 0 : 1) << "the course is the replay's only when it is kept";
        EXPECT_EQ(diag.contains("cancelled at its report"), cancel);
    }
    CourseTable::Reset();
}

TEST_F(SaveFlowTest, LoadListAnswersAndAnEmptyFolder) {
    // Nothing to load: the message's cancel ends the load with 0, declined.
    Run(MCA_LOAD_USER, {});
    EXPECT_EQ(gCompletions, std::vector<int32_t>{0}) << testing::PrintToString(gLog);
    EXPECT_EQ(gMemCardMgr->m_nLoadOutcome, 1);
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_EQ(gLog[0], "3 35 204 204");

    Run(MCA_SAVE_USER, {0, 0, 0});
    gCompletions.clear();
    gLog.clear();
    Run(MCA_LOAD_USER, {4});  // the closing entry
    EXPECT_EQ(gCompletions, std::vector<int32_t>{0});
    EXPECT_EQ(gMemCardMgr->m_nLoadOutcome, 1);
}

TEST_F(SaveFlowTest, AnIncompleteSetIsDamagedAndTheSilentStartUpLoadOffersItsDeletion) {
    Run(MCA_SAVE_USER, {0, 0, 0});
    ASSERT_TRUE(Has("banner.bin"));
    ASSERT_EQ(unlink(Path("banner.bin").c_str()), 0);
    gCompletions.clear();
    gLog.clear();
    const std::vector<uint8_t> profile = Get("User1");
    Run(MCA_STARTUP_LOAD, {1, 0});  // delete the damaged save
    ASSERT_FALSE(gLog.empty());
    EXPECT_EQ(gLog[0].substr(2), "6 202,212 212") << testing::PrintToString(gLog);
    // Nothing of the set is damaged, only the banner missing: the profile and the settings stay, the
    // banner is written again and the set is whole.
    EXPECT_TRUE(Get("User1") == profile);
    EXPECT_TRUE(Has("Korvo08"));
    EXPECT_EQ(Get("banner.bin").size(), kMCBannerSize);
    Mount();
    EXPECT_EQ(MC_AreSaveFilesMissing(0, 0), 0);
    EXPECT_EQ(gMemCardMgr->m_nLoadOutcome, 3);
}

TEST_F(SaveFlowTest, MidRoundQuestions) {
    Run(MCA_QUERY_STORE_MRS, {0});
    EXPECT_EQ(gCompletions, std::vector<int32_t>{1});
    EXPECT_EQ(gLog, std::vector<std::string>{"2 0 207,203 207"});
    gCompletions.clear();
    Run(MCA_QUERY_STORE_MRS, {1});
    EXPECT_EQ(gCompletions, std::vector<int32_t>{0});

    MIDROUND_SAVE_t* round = USERMgr()->GetMidRoundSave();
    struct Row {
        uint8_t bound;
        std::vector<int32_t> answers;
        int32_t value;
        bool kept;
    } rows[] = {
        {0, {2}, 0, true},     // cancel
        {0, {1, 1}, 0, true},  // lose progress, then no
        {0, {1, 0}, 1, false}, // lose progress, then yes
        {1, {0}, 0, true},     // profile-bound: only cancel
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.answers));
        round->userSlot = 0;
        round->hole = 3;
        round->gameModeId = 1;
        round->driverType = 0;
        round->profileBound = row.bound;
        gCompletions.clear();
        gLog.clear();
        // Callers store whole words 1 and 4 in the fourth parameter: the allow-anyway byte reads 0.
        MemCarMgrActionParam p{{0, 8, 0, 4}};
        UI_SetMemCardAction(MCA_QUERY_USE_MRS, p, Completed);
        gAnswers = row.answers;
        gNextAnswer = 0;
        for (int i = 0; i < 400 && !(SavedGameTask::s_pActiveTask == SavedGameTask::s_pIdleTask &&
                                     SavedGameTask::s_bMachineInIdleState);
             ++i)
            Frame();
        EXPECT_EQ(gCompletions, std::vector<int32_t>{row.value}) << testing::PrintToString(gLog);
        EXPECT_EQ(round->IsValid(), row.kept);
        if (row.bound) {
            EXPECT_EQ(gLog, std::vector<std::string>{"2 49 204 204"});
        }
    }
    // A round whose owner profile is not loaded is dropped without a question.
    round->hole = 3;
    round->gameModeId = 1;
    USERMgr()->GetUserInfoSlot(0, 1)->mPresent = 0;
    gCompletions.clear();
    gLog.clear();
    Run(MCA_QUERY_USE_MRS, {});
    EXPECT_EQ(gCompletions, std::vector<int32_t>{1});
    EXPECT_TRUE(gLog.empty());
    EXPECT_FALSE(round->IsValid());
}

// A crash after every mutating storage step of a first save into an empty folder, then of a second
// profile's save: after the restart's recovery the folder is the old set or the new one, never a mix.
TEST_F(SaveFlowTest, ACrashAtAnyStepLeavesTheOldSetOrTheNewOne) {
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        RemoveFolder(dir_);
        ASSERT_TRUE(NANDHostSetRoot(dir_.c_str()));
        NANDHostReset();
        if (pass == 1) {
            Run(MCA_SAVE_USER, {0, 0, 0});
            Name(1, "Second");
        }
        // The placeholders are written from the image buffers: each run starts from the same bytes.
        const auto clearImages = [] {
            std::memset(pSaveFileUserData, 0, kMCUserSize);
            std::memset(pSaveFileReplayData, 0, kMCReplaySize);
        };
        const auto before = Folder();
        const uint32_t start = NANDHostStepCount();
        clearImages();
        Run(MCA_SAVE_USER, {0, 0, 0}, pass);  // player 1 is bound to the second profile
        const uint32_t steps = NANDHostStepCount() - start;
        const auto after = Folder();
        ASSERT_NE(before, after);
        ASSERT_GT(steps, 3u);
        for (uint32_t k = 1; k <= steps; ++k) {
            SCOPED_TRACE(k);
            RemoveFolder(dir_);
            ASSERT_TRUE(NANDHostSetRoot(dir_.c_str()));
            for (const auto& [name, bytes] : before) Put(name, bytes);
            NANDHostReset();
            NANDHostCrashAfterSteps(k);
            clearImages();
            Run(MCA_SAVE_USER, {0, 0, 0}, pass);
            ASSERT_EQ(NANDInit(), NAND_RESULT_OK);
            const auto now = Folder();
            std::string diff;
            for (const auto& [name, bytes] : now) {
                auto it = after.find(name);
                if (it == after.end() || it->second != bytes) {
                    diff += " " + name;
                    if (it != after.end())
                        for (size_t i = 0; i < bytes.size() && i < it->second.size(); ++i)
                            if (bytes[i] != it->second[i]) {
                                diff.append("@").append(std::to_string(i));
                                break;
                            }
                }
            }
            EXPECT_TRUE(now == before || now == after) << "files: " << now.size() << diff;
        }
        NANDHostReset();
    }
}

}  // namespace

// The flows' edge cases as rows of set-up, scripted answers and expected dialogs ("KIND COND CODES ANSWER"),
// completion value, load outcome and folder.
TEST_F(SaveFlowTest, FlowRowsOfAnswersAndFaults) {
    const auto saveAs = [this](int slot, const char* name) {
        Name(slot, name);
        Run(MCA_SAVE_USER, {0, 0, 0}, slot);
    };
    // Another profile saved with a stored round of its own (player 0's profile, renamed after): its file
    // is kept for the round.
    const auto storedRoundOfAnother = [&] {
        MIDROUND_SAVE_t* round = USERMgr()->GetMidRoundSave();
        Name(0, "Other");
        round->userSlot = 0;
        round->profileBound = 1;
        round->store = 1;
        round->gameModeId = 1;
        round->hole = 3;
        round->numPlayers = 1;
        round->driverType = 0;
        USERMgr()->GetUserInfoSlot(0, 0)->mPresent = 0;  // saved while not marked loaded: bound to the round
        gCompletions.clear();
        Run(MCA_SAVE_USER_MRS, {0, 0, 0});
        ASSERT_EQ(gCompletions, std::vector<int32_t>{1}) << testing::PrintToString(gLog);
        round->store = round->profileBound = 0;
        round->hole = 0;
        round->gameModeId = -1;
        Name(0, "Player");
    };
    decltype(Folder()) folderBefore;
    struct Row {
        const char* what;
        std::function<void()> setUp;
        int32_t code;
        int32_t player;
        std::vector<int32_t> answers;
        std::vector<std::string> dialogs;
        int32_t value;
        std::function<void()> check;
    };
    const Row rows[] = {
        {"four profiles: a fifth replaces the picked third one",
         [&] {
             for (int i = 0; i < 4; ++i) saveAs(i, std::string("P").append(std::to_string(i)).c_str());
             Name(0, "Fifth");
         },
         MCA_SAVE_USER, 0, {0, 0, 1, 2, 0},
         {"2 0 201,203,204 201", "4 1 201,203,204 201", "2 1 204,202 202", "5 1 221,221,221,221,204 221",
          "2 1 201,203,204 201", "2 20 202 202"},
         1,
         [&] {
             const std::vector<uint8_t> third = Get("User3");
             const std::string text(third.begin(), third.end());
             EXPECT_NE(text.find("Fifth"), std::string::npos) << "the picked profile was replaced";
             const std::vector<uint8_t> second = Get("User2");
             EXPECT_NE(std::string(second.begin(), second.end()).find("P1"), std::string::npos) << "the others stay";
         }},
        {"four profiles: an empty answer outside the list and then no keep every file",
         [&] {
             for (int i = 0; i < 4; ++i) saveAs(i, std::string("P").append(std::to_string(i)).c_str());
             Name(0, "Fifth");
         },
         MCA_SAVE_USER, 0, {0, 0, 1, 4, 2},
         {"2 0 201,203,204 201", "4 1 201,203,204 201", "2 1 204,202 202", "5 1 221,221,221,221,204 204",
          "4 1 201,203,204 204"},
         -1, [&] { EXPECT_EQ(Get("User1").size(), kMCUserSize); }},
        {"five replays: no on the replace confirmation writes nothing",
         [&] {
             for (int i = 0; i < 5; ++i) Run(MCA_SAVE_REPLAY, {0, 0});
         },
         MCA_SAVE_REPLAY, 0, {0, 1, 2, 1},
         {"4 1 201,204 201", "2 1 204,202 202", "6 1 221,221,221,221,221,204 221", "2 1 201,203,204 203"}, 1,
         nullptr},
        {"five replays: yes replaces the picked one",
         [&] {
             for (int i = 0; i < 5; ++i) Run(MCA_SAVE_REPLAY, {0, 0});
         },
         MCA_SAVE_REPLAY, 0, {0, 1, 2, 0},
         {"4 1 201,204 201", "2 1 204,202 202", "6 1 221,221,221,221,221,204 221", "2 1 201,203,204 201",
          "2 20 202 202"},
         1, nullptr},
        {"auto-save: a profile already on the device is saved without a question",
         [&] {
             saveAs(0, "Player");
             GLOBALS_SetOptionFlag(OPTION_AUTO_SAVE, 1);
         },
         MCA_SAVE_USER, 0, {}, {}, 1, [&] { EXPECT_TRUE(gAutoSaveInfo.bAutoSaveProfile); }},
        {"identical names: the warning once, then the usual question",
         [&] {
             GLOBALS_SetOptionFlag(OPTION_AUTO_SAVE, 1);
             gAutoSaveInfo.nIdenticalNameState = 1;
         },
         MCA_SAVE_USER, 0, {0, 2}, {"2 0 202 202", "2 0 201,203,204 204"}, -1,
         [&] {
             EXPECT_EQ(gAutoSaveInfo.nIdenticalNameState, 2);
             EXPECT_FALSE(Has("User1"));
         }},
        {"-46: the stored round's file is in the way; yes writes again",
         storedRoundOfAnother, MCA_SAVE_USER, 0, {0, 0, 0, 0},
         {"2 0 201,203,204 201", "4 1 201,203,204 201", "2 20 201,203 201", "2 20 202 202"}, 1,
         [&] { EXPECT_TRUE(Has("User2")); }},
        {"-46: no goes back to the save prompt",
         storedRoundOfAnother, MCA_SAVE_USER, 0, {0, 0, 1, 2},
         {"2 0 201,203,204 201", "4 1 201,203,204 201", "2 20 201,203 203", "4 1 201,203,204 204"}, -1,
         [&] { EXPECT_FALSE(Has("User2")); }},
        {"full storage: the no-room list, continue without saving ends with 0",
         [&] { NANDHostSetQuota(8, 4); }, MCA_SAVE_USER, 0, {0, 0}, {"2 0 201,203,204 201", "1 2 202,220 202"}, 0,
         [&] { EXPECT_FALSE(Has("User1")); }},
        {"a write that stores nothing fails with the storage's message; the files stay as they were",
         [&] {
             saveAs(1, "Other");
             saveAs(0, "Player");
             folderBefore = Folder();
             Name(0, "Renamed");
             gTexts.clear();
             NANDHostInjectFault(NANDHostOp::Write, 0, 0);
         },
         MCA_SAVE_USER, 0, {0, 0, 0, 2},
         {"2 0 201,203,204 201", "4 1 201,203,204 201", "2 20 202 202", "4 1 201,203,204 204"}, -1,
         [&] {
             ASSERT_EQ(gTexts.size(), 4u);
             EXPECT_EQ(gTexts[2], "LOC_MC_SAVEFAIL_GC");
             EXPECT_TRUE(Folder() == folderBefore);
         }},
        {"removal during the overwrite question: continue without saving ends with 1",
         [&] { saveAs(0, "Player"); }, MCA_SAVE_USER, 0, {0, 0, kPull, 0},
         {"2 0 201,203,204 201", "4 1 201,203,204 201", "pull", "2 4 204 204"}, 1, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RemoveFolder(dir_);
        ASSERT_TRUE(NANDHostSetRoot(dir_.c_str()));
        NANDHostReset();
        GLOBALS_SetOptionFlag(OPTION_AUTO_SAVE, 0);
        gAutoSaveInfo = AutoSaveInfo_t{};
        gMemCardMgr->m_nReservedFile = -1;
        for (int i = 0; i < 4; ++i) Name(i, i == 0 ? "Player" : "");
        if (row.setUp) row.setUp();
        gLog.clear();
        gCompletions.clear();
        Run(row.code, row.answers, row.player);
        EXPECT_EQ(gLog, row.dialogs);
        EXPECT_EQ(gCompletions, std::vector<int32_t>{row.value});
        if (row.check) row.check();
    }
    GLOBALS_SetOptionFlag(OPTION_AUTO_SAVE, 0);
}
