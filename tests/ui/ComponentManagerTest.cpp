// The screen roster and its binding: every start of the UI runtime binds each front-end screen under its
// signature in its closed state with its flag and priority, every stop releases them, and the in-round
// screens are left to the HUD's manager. The loading picture: a shuffled deck of 30 that starts with
// picture 1, one picture per runtime start, the specific, tutorial and French pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/Locale.h"
#include "core/Misc.h"
#include "game/GameNeighbours.h"
#include "game/GameManager.h"
#include "graphics/PostFx.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ToolRun.h"
#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/ZfxCompiler.h"
#include "frontend/UIMainMenu.h"
#include "game/GOentry.h"
#include "ui/UIModule.h"
#include "ui/LoadingScreen.h"
#include "ui/UIFlashUtilities.h"
#include "frontend/UICursor.h"
#include "ui/UI_Manager.h"
#include "ui/UI_ComponentManager.h"
#include "ui/ZifScreenSubscriber.h"
#include "ui/ZifSubscriberManager.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifCIH.h"
#include "uiruntime/ZifStreamSupport.h"

namespace {

// The front-end, customisation and save screens: signature, state after binding, listener priority.
struct Row {
    const char* signature;
    uint32_t state;
    int32_t priority;
};
constexpr Row kFrontEndScreens[] = {
    {"titl", 1, 1},  {"MMnu", 1, 1},  {"hsel", 17, 1}, {"tunz", 1, 1},  {"popu", 1, 3},  {"popE", 17, 6},
    {"mvnu", 17, 1}, {"mcnu", 17, 1}, {"pdev", 1, 1},  {"cldr", 1, 1},  {"mgkv", 1, 1},  {"trfy", 1, 1},
    {"wtei", 1, 1},  {"csel", 1, 1},  {"prof", 17, 1}, {"char", 1, 1},  {"elts", 1, 1},  {"cbio", 1, 1},
    {"mtgl", 17, 1}, {"kbrd", 17, 1}, {"kbBG", 1, 0},  {"vnwp", 1, 1},  {"vtlb", 1, 1},  {"vtsc", 1, 1},
    {"vtsp", 1, 1},  {"vktw", 1, 1},  {"vkaa", 1, 1},  {"vkao", 1, 1},  {"trne", 17, 1}, {"optn", 1, 2},
    {"fmac", 17, 1}, {"fmhp", 1, 1},  {"glfr", 1, 1},  {"fmld", 17, 1}, {"nbag", 1, 1},  {"psmu", 17, 1},
    {"pspu", 1, 1},  {"skls", 1, 1},  {"tato", 1, 1},  {"pumv", 1, 1},  {"cred", 1, 1},  {"mcpu", 17, 5},
    {"mcmu", 17, 5}, {"mcys", 17, 5}, {"mcyl", 17, 5}, {"mcbw", 17, 5}, {"mcaa", 17, 5}, {"mtur", 1, 1},
    {"mtss", 1, 1},  {"mtpr", 1, 1},  {"crac", 17, 1}, {"mtar", 1, 1},  {"mtsi", 1, 1},  {"spon", 1, 1},
    {"wage", 1, 1},  {"chry", 1, 0},  {"brak", 1, 1},  {"curs", 1, 1},  {"numG", 17, 1},
};
constexpr const char* kInRoundScreens[] = {"mhud", "scor", "escr", "endg", "snlg", "bgar",
                                           "bgcc", "spud", "hhim", "hlim", "stik", "shts"};

ZifScreenSubscriber* Screen(const char* signature) {
    IZifSubscriber* s = ZifSubscriberManager::GetManager()->GetZifSubscriber(signature);
    return s != nullptr ? ZifScreenSubscriber::ScreenOf(s) : nullptr;
}

// How many entries of the manager's list answer to a signature.
int32_t Entries(const char* signature) {
    ZifSubscriberManager* m = ZifSubscriberManager::GetManager();
    const uint32_t wanted = ZifSignature(signature[0], signature[1], signature[2], signature[3]);
    int32_t n = 0;
    for (int32_t i = 0; i < m->GetCount(); ++i) n += m->GetAt(i)->GetSignature() == wanted ? 1 : 0;
    return n;
}

// Each screen's binding as the movies see it: state, priority and the variables it answers.
std::map<std::string, std::string> Bindings() {
    std::map<std::string, std::string> out;
    for (const Row& r : kFrontEndScreens) {
        ZifScreenSubscriber* s = Screen(r.signature);
        if (s == nullptr) continue;
        out[r.signature] = std::to_string(s->mState) + " " + std::to_string(s->mPriority) + " " +
                           std::to_string(s->mRows.count) + " " + std::to_string(s->mStaticCount) + " " +
                           std::to_string(Entries(r.signature));
    }
    return out;
}

using ComponentManager = ZifRuntimeTest;

TEST_F(ComponentManager, InitBindsEveryFrontEndScreenClosedUnderItsSignatureAndLeavesTheRoundsScreens) {
    for (const Row& r : kFrontEndScreens) {
        SCOPED_TRACE(r.signature);
        ZifScreenSubscriber* s = Screen(r.signature);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetSignature(), ZifSignature(r.signature[0], r.signature[1], r.signature[2], r.signature[3]));
        EXPECT_EQ(s->mSignature, s->GetSignature()) << "cached by the base binding";
        EXPECT_EQ(s->mState, r.state);
        EXPECT_EQ(s->mPriority, r.priority);
        EXPECT_EQ(Entries(r.signature), 1);
        // Every screen answers the two standard variables, a binding of none included.
        EXPECT_NE(s->FindVariable("open"), nullptr);
        EXPECT_NE(s->FindVariable("ac"), nullptr);
    }
    EXPECT_EQ(ZifSubscriberManager::GetManager()->GetZifSubscriber("futl"), &gUIFlashUtilities);
    EXPECT_NE(gUIFlashUtilities.FindVariable("snl"), nullptr);
    // Of the in-round screens only those the HUD's manager binds at the same start are registered.
    for (const char* signature : kInRoundScreens) {
        const std::string sig = signature;
        const bool hudBinds = sig == "mhud" || sig == "scor" || sig == "escr" || sig == "endg" || sig == "snlg" ||
                              sig == "stik" || sig == "shts" || sig == "hhim" || sig == "hlim" || sig == "spud" ||
                              sig == "bgar" || sig == "bgcc";
        EXPECT_EQ(Entries(signature), hudBinds ? 1 : 0) << signature;
    }
}

TEST_F(ComponentManager, AMovieReachesAScreenOfBindingNone) {
    // "mgkv" has no variables of its own: a movie still writes its "ac" and opens it by command.
    ZifScreenSubscriber* s = Screen("mgkv");
    ASSERT_NE(s, nullptr);
    zifSetExternVariable("mgkv_ac", "1");
    EXPECT_EQ(s->mSequence.ac, 1);
    zifCommand("mgkv_Show", "");
    EXPECT_EQ(s->mState, ZifScreenSubscriber::kOpening);
}

TEST_F(ComponentManager, CloseReleasesEveryScreenAndASecondInitBindsTheSameAsTheFirst) {
    const std::map<std::string, std::string> first = Bindings();
    ASSERT_EQ(first.size(), std::size(kFrontEndScreens));
    const int32_t count = ZifSubscriberManager::GetManager()->GetCount();
    gLoadingSCreen.visible = true;

    UI_ComponentManager::Close();
    for (const Row& r : kFrontEndScreens) EXPECT_EQ(Entries(r.signature), 0) << r.signature;
    EXPECT_EQ(Entries("futl"), 0);
    EXPECT_EQ(Screen("mvnu"), nullptr);
    EXPECT_TRUE(gLoadingSCreen.visible) << "Close leaves the loading record";

    UI_ComponentManager::Init();
    EXPECT_FALSE(gLoadingSCreen.visible) << "Init clears the visible flag";
    EXPECT_EQ(Bindings(), first);
    EXPECT_EQ(ZifSubscriberManager::GetManager()->GetCount(), count);
    EXPECT_NE(gUIFlashUtilities.FindVariable("ss"), nullptr) << "the table is bound again";
}

TEST(ZfxRunRoster, AMovieOpensAScreenByItsSignature) {
    std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/data/ui/fe_root.zfx");
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    const size_t at = source.rfind("      stop\n");
    ASSERT_NE(at, std::string::npos);
    source.insert(at, "      geturl \"FSCommand:kbBG_Show\" \"\"\n");
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(zfxw::CompileMovie(source, "root.zfx", bytes, error)) << error;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("korvo_ui_roster_" + std::to_string(getpid()) + ".zfx");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const ToolRun r = RunTool("zfx run --frames 4 --subscribers '" + file.string() + "'");
    std::filesystem::remove(file);
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("4 subscriber \"kbBG\" 4\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("4 subscriber \"popE\" 17\n"), std::string::npos) << r.out;
}

// ---- The loading picture ---------------------------------------------------------------------------------

// The movie and slot releases waiting in the stream queue.
int32_t QueuedReleases() {
    int32_t n = 0;
    for (ZifStreamAction* a = ZIF::gZifStreamSupport->mFirst.get(); a != nullptr; a = a->next.get())
        n += a->kind == kZifActionReleaseName || a->kind == kZifActionReleaseSlot ? 1 : 0;
    return n;
}

// A root movie whose "ShowLoadScreen" traces the picture it is given.
class LoadingPicture : public ZifMovieTest {
protected:
    void SetUp() override {
        ZifMovieTest::SetUp();
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(zfxw::CompileMovie("movie \"pictures\"\nperiod 20\nroot\n  frame\n    actions\n"
                                       "      function ShowLoadScreen n\n        push \"n\"\n        getvariable\n"
                                       "        trace\n      end\n      stop\n    end\nend\n",
                                       "pictures.zfx", bytes, error))
            << error;
        ASSERT_GE(Load(Keep(bytes)), 0);
        ZifUpdate(20);
        shown.clear();
        gZifFuncs.debugPrint = &Trace;
        saved_ = gLoadingSCreen;
        gLoadingSCreen = LoadingScreen{};
        for (SpecificLoadingScreen& s : kSpecificLoadingScreens) s.shown = false;
        savedLanguage_ = Locale_GetLanguage();
        Misc_SetSeedFunc(RANDOM_COSMETIC, 1234);
    }
    void TearDown() override {
        gLoadingSCreen = saved_;
        for (SpecificLoadingScreen& s : kSpecificLoadingScreens) s.shown = false;
        Locale_SetLanguage(savedLanguage_);
        gg.mode = 3;
        ZifMovieTest::TearDown();
    }
    // One request as after a fresh start of the runtime: the picture it shows, or "" for none.
    static std::string Next(eLoadingScreenToShow kind = -1) {
        gLoadingSCreen.visible = false;
        return Request(kind);
    }
    static std::string Request(eLoadingScreenToShow kind) {
        shown.clear();
        UI_ComponentManager::ShowLoadingScreen(kind);
        return shown.empty() ? "" : shown.back();
    }
    static void Trace(const char* format, ...) {
        va_list args;
        va_start(args, format);
        char line[256];
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        std::string s(line);
        while (!s.empty() && s.back() == '\n') s.pop_back();
        if (s.rfind("ZifTrace: ", 0) == 0) shown.push_back(s.substr(10));
    }
    static inline std::vector<std::string> shown;
    LoadingScreen saved_;
    Locale_Language_e savedLanguage_ = static_cast<Locale_Language_e>(0);
};

TEST_F(LoadingPicture, TheFirstIsPictureOneThenTheDeckGoesRoundEveryPictureOnceAndReshuffles) {
    EXPECT_EQ(gLoadingSCreen.position, -1) << "the deck is built on the first request";
    EXPECT_FALSE(UI_ComponentManager::LoadingScreenIsVisible());
    EXPECT_EQ(Next(), "001");
    EXPECT_TRUE(UI_ComponentManager::LoadingScreenIsVisible());
    for (int round = 0; round < 2; ++round) {
        std::set<std::string> seen;
        if (round == 0) seen.insert("001");
        std::vector<std::string> order;
        for (int i = seen.size(); i < 30; ++i) {
            order.push_back(Next());
            seen.insert(order.back());
        }
        ASSERT_EQ(seen.size(), 30u) << "round " << round;
        EXPECT_EQ(*seen.begin(), "001");
        EXPECT_EQ(*seen.rbegin(), "030");
        EXPECT_EQ(gLoadingSCreen.position, 0) << "reshuffled as soon as the last entry is taken";
    }
}

TEST_F(LoadingPicture, ASecondRequestBeforeTheRuntimeRestartsOnlyHidesTheCursor) {
    const int32_t queued = QueuedReleases();
    ASSERT_EQ(Next(), "001");
    EXPECT_EQ(QueuedReleases() - queued, 3 + 8) << "three front-end movies and the slots 8 to 15";
    const int32_t position = gLoadingSCreen.position;
    gUICursor.mState = ZifScreenSubscriber::kOpen;
    EXPECT_EQ(Request(-1), "");
    EXPECT_EQ(QueuedReleases() - queued, 3 + 8) << "nothing released again";
    EXPECT_EQ(Request(19), "") << "not even a specific picture";
    EXPECT_EQ(gLoadingSCreen.position, position);
    EXPECT_FALSE(kSpecificLoadingScreens[0].shown);
    EXPECT_EQ(gUICursor.mState & ZifScreenSubscriber::kClosing, ZifScreenSubscriber::kClosing) << "hidden";
    gUICursor.mSequence.Close();
    gUICursor.mState = ZifScreenSubscriber::kClosed;
}

TEST_F(LoadingPicture, ASpecificPictureShowsOnceAndOnlyFromItsTable) {
    struct Case {
        eLoadingScreenToShow kind;
        const char* first;
    };
    for (const Case c : {Case{19, "019"}, Case{14, "014"}, Case{35, "035"}, Case{21, "021"}, Case{7, ""}}) {
        SCOPED_TRACE(c.kind);
        const int32_t position = gLoadingSCreen.position;
        const std::string picture = Next(c.kind);
        if (*c.first != 0) {
            EXPECT_EQ(picture, c.first);
        }
        EXPECT_NE(gLoadingSCreen.position, position) << "the deck advances even under a specific picture";
        // Asked again (or not in the table at all): a deck picture, never the specific one.
        for (int again = 0; again < 3; ++again) {
            const std::string next = Next(c.kind);
            if (c.kind != 7) {
                EXPECT_NE(next, c.first);
            }
            EXPECT_GE(next, "001");
            EXPECT_LE(next, "030");
        }
    }
}

TEST_F(LoadingPicture, TheTutorialShowsPictureFiveWhateverWasAsked) {
    GameMgr()->CreateGameMode(11);
    EXPECT_EQ(Next(-1), "005");
    EXPECT_EQ(Next(19), "005") << "the tutorial beats a specific picture";
    EXPECT_TRUE(kSpecificLoadingScreens[0].shown) << "which is still used up";
    GameMgr()->CreateGameMode(0);
    EXPECT_NE(Next(-1), "005");
}

TEST_F(LoadingPicture, OutsideTheFrontEndNoMovieIsReleased) {
    gg.mode = 6;
    const int32_t queued = QueuedReleases();
    EXPECT_EQ(Next(), "001");
    EXPECT_EQ(QueuedReleases(), queued);
}

TEST_F(LoadingPicture, FrenchTextSwapsThePicturesWithEnglishTextByMode) {
    struct Case {
        int32_t mode;
        int8_t picture;
        int32_t language;
        const char* shown;
    };
    const Case cases[] = {
        {3, 28, 1, "032"}, {6, 28, 1, "030"}, {6, 13, 1, "030"}, {3, 13, 1, "013"}, {3, 2, 1, "033"},
        {6, 23, 1, "031"}, {3, 24, 1, "034"}, {6, 7, 1, "007"},  {6, 28, 0, "028"}, {3, 2, 2, "002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.picture) + " " + std::to_string(c.language));
        gg.mode = c.mode;
        Locale_SetLanguage(static_cast<Locale_Language_e>(c.language));
        gLoadingSCreen.position = 4;
        gLoadingSCreen.deck[4] = c.picture;
        EXPECT_EQ(Next(), c.shown);
    }
}

TEST_F(LoadingPicture, VerboseRunsNameEachPictureShown) {
    DiagCapture diag;
    Diag_SetVerbose(true);
    Next();
    Request(-1);
    Diag_SetVerbose(false);
    int32_t lines = 0;
    for (const std::string& l : diag.lines()) lines += l.find("loading picture 001") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

// The root movies draw picture N: the full-screen clip shows its number, with the marker at 14 × N.
class LoadingRootMovie : public ZifMovieTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LoadingRootMovie, ShowLoadScreenDrawsThePictureWithItsNumber) {
    std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/data/ui/" + GetParam());
    std::stringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(zfxw::CompileMovie(text.str(), GetParam(), bytes, error)) << error;
    ASSERT_GE(Load(Keep(bytes)), 0);
    ZIF_vUpdate(20);
    auto value = [](const char* path) {
        float v = -1.0f;
        ZifGetInternalVariable(path, &v);
        return v;
    };
    EXPECT_EQ(value("_root.iLoad._visible"), 0.0f);
    ZifCallFunction("ShowLoadScreen", nullptr, "_root", 1, "017");
    EXPECT_EQ(value("_root.iLoad._visible"), 1.0f);
    EXPECT_EQ(value("_root.iLoad.mark._x"), 238.0f);
    ZifValue* v = ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, "_root.iLoad.num", true, true);
    ZifHold(v);
    char buffer[32];
    EXPECT_STREQ(v->toString(buffer, sizeof buffer), "017");
    ZifRelease(v);
    // The card comes in over the twenty frames of the exit fade that follows it, then stays whole. (The
    // runtime answers a script's read of _alpha with 0: the clip's own colour transform is read.)
    auto alpha = [] {
        auto* h = static_cast<ZifCIH*>(
            ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, "_root.iLoad", true, true));
        return h == nullptr || h->isUndefined() ? -1.0f : 100.0f * h->cxform.mulA;
    };
    EXPECT_EQ(alpha(), 0.0f);
    for (int f = 1; f <= 21; ++f) {
        ZIF_vUpdate(20);
        EXPECT_NEAR(alpha(), 5.0f * static_cast<float>(std::min(f, 20)), 0.01f) << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Ui, LoadingRootMovie, ::testing::Values("fe_root.zfx", "round_root.zfx"));

// In a round the loading picture means the game is left: the round's root movie answers it by raising the
// exit fade through the main menu's variables, and the fade asks the play loop to leave once it is black.
// The card comes in over the same twenty frames, so the round is seen going dark behind it (a card drawn
// whole at once, over everything, would hide every field of the fade).
TEST_F(ZifMovieTest, TheRoundsRootMovieAnswersTheLoadingPictureWithTheExitFade) {
    std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/data/ui/round_root.zfx");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(zfxw::CompileMovie(text.str(), "round_root.zfx", bytes, error)) << error;
    ASSERT_GE(Load(Keep(bytes)), 0);
    gUIMainMenu.Init();
    ZIF_vUpdate(20);
    const int32_t mode = gg.mode;
    gg.mode = 6;
    UI_OpenInterface();
    // The card's own alpha in per cent.
    auto alpha = [] {
        auto* h = static_cast<ZifCIH*>(
            ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, "_root.iLoad", true, true));
        return h == nullptr || h->isUndefined() ? -1.0f : 100.0f * h->cxform.mulA;
    };
    ZifCallFunction("ShowLoadScreen", nullptr, "_root", 1, "028");
    EXPECT_EQ(gUIManager.exitWithFade, 1);
    EXPECT_EQ(alpha(), 0.0f) << "the card starts clear";
    GO_LeaveLoopRequest() = 0;
    // A frame as the play loop runs it: the movie steps, then the fade is drawn at its level and steps.
    for (int f = 1; f < 20; ++f) {
        ZIF_vUpdate(20);
        UI_ExitFade();
        EXPECT_NEAR(alpha(), 5.0f * static_cast<float>(f), 0.01f) << "frame " << f;
        EXPECT_NEAR(gUIManager.fadeLevel, 0.05f * static_cast<float>(f), 1e-5f) << "frame " << f;
    }
    EXPECT_EQ(GO_LeaveLoopRequest(), 0) << "not before the fade is black";
    ZIF_vUpdate(20);
    UI_ExitFade();
    EXPECT_EQ(GO_LeaveLoopRequest(), 1);
    EXPECT_EQ(alpha(), 100.0f) << "the card is whole when the round is left";
    ZIF_vUpdate(20);
    EXPECT_EQ(alpha(), 100.0f) << "and stays so";
    GO_LeaveLoopRequest() = 0;
    gUIManager.exitWithFade = 0;
    gUIManager.fadeLevel = 0.0f;
    float clear[4] = {};
    PostFx_SetFullScreenFade(0, clear);
    gg.mode = mode;
    gUIMainMenu.Close();
}

}  // namespace
