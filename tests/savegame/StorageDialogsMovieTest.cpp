// A profile save and its load through the storage dialogs on the front end's root movie of the sample disc,
// answered by buttons and the pointer: the action screen and the busy popup show while the machine works,
// the question popup and the list popup draw their texts and items, and the confirm popup closes on CROSS.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/Input.h"
#include "core/Locale.h"
#include "platform/nand/NAND.h"
#include "savegame/MemCard.h"
#include "savegame/MemCardActions.h"
#include "savegame/MemCardDialogs.h"
#include "savegame/SavedGameTask.h"
#include "tests/savegame/SaveFixture.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/ZfxCompiler.h"
#include "ui/ZifControllerListener.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"

namespace {

constexpr int32_t kUp = 8, kCross = 256;

std::vector<int32_t> gDone;
void Done(int32_t v) {
    gDone.push_back(v);
}

class StorageDialogsMovie : public ZifMovieTest {
protected:
    virtual const char* RootFile() const { return "fe_root.zfx"; }
    void SetUp() override {
        ZifMovieTest::SetUp();
        std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/data/ui/" + RootFile());
        std::stringstream text;
        text << in.rdbuf();
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(zfxw::CompileMovie(text.str(), RootFile(), bytes, error)) << error;
        ASSERT_GE(Load(Keep(bytes)), 0);
        ZifUpdate(20);
        Input_iInitModule();
        ZifControllerListener::ResetInputState();
        uitest::KeepStringTable(0, uitest::SampleStrings("en.txt"));
        uitest::UseLanguage(0);

        OpenProfilesOnce();
        for (uint8_t slot = 0; slot < 4; ++slot) ResetProfile(slot);
        static bool opened = false;
        if (!opened) {
            MC_OpenONCE();
            opened = true;
        }
        dir_ = MakeTempFolder();
        ASSERT_TRUE(NANDHostSetRoot(dir_.c_str()));
        NANDHostReset();
        MC_SetWaitPump(YieldPump);
        MC_Init();
        std::memset(pSaveFileUserData, 0, kMCUserSize);
        card = MC_CardState{};
        saved_ = gMemCardMgr;
        MemCardMgr_Reset(&record_, "test");
        gMemCardMgr = &record_;
        SavedGameTask::ResetMachine();
        gDone.clear();
        UserInfo* u = USERMgr()->GetUserInfoSlot(0, 0);
        u->SetUserName("Player");
        u->mValid = u->mPresent = 1;
    }
    void TearDown() override {
        SavedGameTask::ResetMachine();
        gMemCardMgr = saved_;
        NANDHostReset();
        RemoveFolder(dir_);
        ZifControllerListener::ResetInputState();
        ZifMovieTest::TearDown();
    }
    // Frames until the condition holds (at most 300); false when it never did.
    template <typename F>
    static bool FramesUntil(F done) {
        for (int i = 0; i < 300; ++i) {
            if (done()) return true;
            SavedGameTask::Update();
            ZIF_vUpdate(20);
        }
        return done();
    }
    static bool Waiting() {
        const SavedGameTask* t = SavedGameTask::s_pActiveTask;
        return t != SavedGameTask::s_pIdleTask && t->m_nState == 0 && t->m_nResult == SGR_NONE;
    }
    static bool Open(const ZifScreenSubscriber& s) {
        return (s.mState & (ZifScreenSubscriber::kOpen | ZifScreenSubscriber::kClosing)) ==
               ZifScreenSubscriber::kOpen;
    }
    static bool Idle() {
        return SavedGameTask::s_pActiveTask == SavedGameTask::s_pIdleTask &&
               SavedGameTask::s_bMachineInIdleState;
    }
    static std::string Text(const char* path) {
        ZifValue* v = ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, path, true, true);
        ZifHold(v);
        char buffer[256];
        const std::string s = v->toString(buffer, sizeof buffer);
        ZifRelease(v);
        return s;
    }
    static int32_t Number(const char* path) {
        int32_t v = -1;
        ZifGetInternalVariable(path, &v);
        return v;
    }
    // The pointer over item `row` of a menu clip placed at (x, y), rows 36 units apart.
    static void PointAt(UIMenuVertBase& menu, float x, float y, int row) {
        menu.HandleMouseInput(x + 100.0f, y + 36.0f * static_cast<float>(row) + 12.0f);
    }

    std::string dir_;
    MemCardMgr record_{};
    MemCardMgr* saved_ = nullptr;
};

TEST_F(StorageDialogsMovie, AProfileSaveAndItsLoadByButtonsAndPointer) {
    MemCarMgrActionParam p{{0, 0, 0, 0}};
    UI_SetMemCardAction(MCA_SAVE_USER, p, Done);

    // The question: "save now?" over yes, no, cancel, with no highlighted; UP and CROSS answer yes.
    ASSERT_TRUE(FramesUntil([] { return Waiting() && Open(gUIMemCardMenuPopup); }));
    EXPECT_TRUE(Open(gUIMemCardAction)) << "the action screen is up for the whole action";
    EXPECT_EQ(Number("mcaa._visible"), 1);
    EXPECT_EQ(Number("imcmu._visible"), 1);
    EXPECT_EQ(Text("imcmu.q"), gUIMemCardMenuPopup.mQuestion);
    EXPECT_NE(Text("imcmu.q").find("Player"), std::string::npos);
    EXPECT_EQ(Text("imcmu.menu.m0.t"), Locale_GetString("LOC_YES"));
    EXPECT_EQ(Text("imcmu.menu.m2.t"), Locale_GetString("LOC_CANCEL"));
    EXPECT_EQ(Number("imcmu.menu.m1.lit"), 1) << "the default choice";
    gUIMemCardMenuPopup.HandleInput(kUp);
    gUIMemCardMenuPopup.HandleInput(kCross);

    // The busy popup while the storage is checked, then the save prompt's list: the pointer picks "save".
    bool busyShown = false;
    ASSERT_TRUE(FramesUntil([&] {
        busyShown = busyShown || Number("mcpu._visible") == 1;
        return Waiting() && Open(gUIMemCardBrowsePopup);
    }));
    EXPECT_TRUE(busyShown);
    EXPECT_EQ(Number("imcbw._visible"), 1);
    EXPECT_EQ(Text("imcbw.q"), gUIMemCardBrowsePopup.mMessage);
    EXPECT_EQ(Text("imcbw.h"), Locale_GetString("UI_MmCrd"));
    PointAt(gUIMemCardBrowsePopup, 96.0f, 150.0f, 0);
    gUIMemCardBrowsePopup.HandleInput(kCross);

    // The success message in the confirm popup; CROSS closes it and the action ends with 1.
    ASSERT_TRUE(FramesUntil([] { return Waiting() && Open(gUIMemCardConfirmPopup); }));
    EXPECT_EQ(Number("mcys._visible"), 1);
    EXPECT_EQ(Text("mcys.t"), UIMemCardConfirmPopup::sMessage);
    EXPECT_EQ(Text("mcys.ok"), Locale_GetString("LOC_OK"));
    gUIMemCardConfirmPopup.HandleInput(kCross);
    ASSERT_TRUE(FramesUntil(Idle));
    EXPECT_EQ(gDone, std::vector<int32_t>{1});
    struct stat st {};
    EXPECT_EQ(stat((dir_ + "/User1").c_str(), &st), 0);
    ASSERT_TRUE(FramesUntil([] { return (gUIMemCardAction.mState & ZifScreenSubscriber::kClosed) != 0; }));
    EXPECT_EQ(Number("mcaa._visible"), 0);

    // The load: the profile list shows the saved name; the pointer picks it, CROSS confirms the message.
    USERMgr()->GetUserInfoSlot(0, 0)->SetUserName("");
    USERMgr()->GetUserInfoSlot(0, 0)->mPresent = 0;
    gDone.clear();
    UI_SetMemCardAction(MCA_LOAD_USER, p, Done);
    ASSERT_TRUE(FramesUntil([] { return Waiting() && Open(gUIMemCardBrowsePopup); }));
    EXPECT_EQ(Text("imcbw.menu.m0.t"), "Player");
    PointAt(gUIMemCardBrowsePopup, 96.0f, 150.0f, 0);
    gUIMemCardBrowsePopup.HandleInput(kCross);
    ASSERT_TRUE(FramesUntil([] { return Waiting() && Open(gUIMemCardConfirmPopup); }));
    gUIMemCardConfirmPopup.HandleInput(kCross);
    ASSERT_TRUE(FramesUntil(Idle));
    EXPECT_EQ(gDone, std::vector<int32_t>{1});
    EXPECT_EQ(gMemCardMgr->m_nLoadOutcome, 3);
    EXPECT_STREQ(USERMgr()->GetUserInfoSlot(0, 0)->GetUserName(), "Player");
}

// The round's root movie draws the same question popup: the pause menu's quit question with the dialogs'
// help text, answered by the pointer on its second row.
class StorageDialogsRoundMovie : public StorageDialogsMovie {
protected:
    const char* RootFile() const override { return "round_root.zfx"; }
};

int32_t gYes = 0;
void No() {}
void Yes() {
    ++gYes;
}

TEST_F(StorageDialogsRoundMovie, TheQuestionPopupDrawsItsChoicesAndTakesThePointer) {
    gYes = 0;
    gUIMemCardMenuPopup.ShowQueryPopup("UI_MRS_ConfirmQuit", "UI_No", No, "UI_Yes", Yes, nullptr, nullptr,
                                       nullptr, nullptr, 0);
    ASSERT_TRUE(FramesUntil([] { return Open(gUIMemCardMenuPopup); }));
    EXPECT_EQ(Number("imcmu._visible"), 1);
    EXPECT_EQ(Text("imcmu.q"), Locale_GetString("UI_MRS_ConfirmQuit"));
    EXPECT_EQ(Text("imcmu.menu.m0.t"), Locale_GetString("UI_No"));
    EXPECT_EQ(Text("imcmu.menu.m1.t"), Locale_GetString("UI_Yes"));
    EXPECT_EQ(Number("imcmu.menu.m0.lit"), 1);
    // The dialogs' help id is empty: the help box shows the text of the bare help key, not the key itself.
    EXPECT_EQ(Text("iTbox.helpText.msg"), "Press A to choose.");
    PointAt(gUIMemCardMenuPopup, 96.0f, 200.0f, 1);
    for (int i = 0; i < 3; ++i) ZIF_vUpdate(20);
    EXPECT_EQ(Number("imcmu.menu.m1.lit"), 1) << "the pointer moved the highlight";
    gUIMemCardMenuPopup.HandleInput(kCross);
    EXPECT_EQ(gYes, 1);
    ASSERT_TRUE(FramesUntil([] { return (gUIMemCardMenuPopup.mState & ZifScreenSubscriber::kClosed) != 0; }));
    EXPECT_EQ(Number("imcmu._visible"), 0);
}

}  // namespace
