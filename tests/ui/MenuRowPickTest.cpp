// The row the pointer lights is the row under it: each menu of the sample disc's root movies that the pointer
// can use is opened through its screen on the movie's own clips, and points inside every visible row's drawn
// bar (near its top and bottom edges, in its middle, near its left and right ends) go through the screen's
// pointer handling, which must make that row the active one. The vertical menus pick the row whose clip
// origin, moved 27 units right and down, lies nearest; the toggle menu picks by boxes hung from the clips'
// origins: a bar drawn elsewhere than the pick measures from lights the neighbour.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/Input.h"
#include "customise/UIFaceMoldShop.h"
#include "customise/UIProShopMenu.h"
#include "createplayer/FEManager.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UICharSelectNumGolfers.h"
#include "frontend/UICreateACourse.h"
#include "frontend/UIHoleSelect.h"
#include "frontend/UILoadProfile.h"
#include "frontend/UIQVSportsTunz.h"
#include "frontend/UIVkaTourApartment.h"
#include "savegame/MemCardDialogs.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ProfileSetup.h"
#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/ZfxCompiler.h"
#include "ui/UIExternArray.h"
#include "ui/UIMenuItems.h"
#include "ui/UIMenuVert.h"
#include "ui/UIPopupMenuVert.h"
#include "ui/UIVirtualKeyboard.h"
#include "ui/ZifControllerListener.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifCIH.h"
#include "uiruntime/ZifRenderingContext.h"

namespace rowpick {

// A root movie of the sample disc with an answering clip's functions in front of its first frame's stop:
// the movie-opened vertical menu asks the root for its items.
std::string RootWithAnswers(const char* file) {
    std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/data/ui/" + file);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const size_t at = s.rfind("      stop\n");
    if (at == std::string::npos) return "";
    s.insert(at,
             "      function GetElemCount\n        push \"5\"\n        return\n      end\n"
             "      function GetElem i\n        push \"Item \"\n        push \"i\"\n        getvariable\n"
             "        add2\n        return\n      end\n"
             "      function OnClose r\n      end\n"
             "      function PopMi\n      end\n");
    return s;
}

struct Answer : UIResponseHandler {
    void onClose(void*) override {}
};

void NoChoice() {}
void NoListChoice(int32_t) {}

// A menu of the table: how it opens and closes, the screen that takes the pointer, the clips of its rows.
struct Menu {
    const char* name;
    const char* root;    // the root movie that holds it
    const char* prefix;  // its row clips, by number
    int rows;            // rows it shows
    std::function<void()> open;
    std::function<void()> close;
    UIMenuVertBase* screen;
};

// ---- Drawn bars ------------------------------------------------------------------------------------------

bool Shown(ZifCIH* h) {
    if (h->procedural.raw() == 0) return true;
    const float* p = h->procedural.get();
    return p[11] != 0.0f && p[7] > 0.0f;
}
// Grows r by the shapes drawn under h (shown, with every clip between), mapped to the stage by the
// matrices of h's ancestors (`parent`) and its own.
void Shapes(ZifCIH* h, const ZifMatrix& parent, ZifRect& r) {
    if (!h->getIsDefined() || !Shown(h)) return;
    if (h->isSpriteLike()) {
        ZifMatrix m;
        ZifRenderingContext::multMatrix(parent, h->matrix, m);
        ZifDisplayListState* state = h->sprite()->displayList.state;
        for (ZifCIH* c = state != nullptr ? state->first() : nullptr; c != nullptr; c = c->next) Shapes(c, m, r);
    } else if (h->getVtblIndex() == kZifTypeShape) {
        ZifRenderingContext context;
        context.matrix = parent;
        auto keep = gZifFuncs.setVertexMatrix;  // measuring draws nothing
        gZifFuncs.setVertexMatrix = nullptr;
        h->_getBoundingRect(context, r);
        gZifFuncs.setVertexMatrix = keep;
    }
}
// The stage rectangle that a row clip's shapes cover: its bar as drawn.
ZifRect Bar(const std::string& clip) {
    ZifRect r{1e9f, 1e9f, -1e9f, -1e9f};
    auto* h = static_cast<ZifCIH*>(
        ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, clip.c_str(), true, true));
    if (h == nullptr || !h->getIsDefined() || h->getVtblIndex() == kZifTypeLevel) return r;
    std::vector<ZifCIH*> chain;
    for (ZifCIH* a = h->getParent(); a != nullptr && !a->isLevelInst(); a = a->getParent()) chain.push_back(a);
    ZifMatrix m = gIdentityMatrix;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) ZifRenderingContext::multMatrix(m, (*it)->matrix, m);
    Shapes(h, m, r);
    return r;
}

// Points inside the drawn bar of each of `items` (clip PREFIX + item) go to `point`; `active` must then
// answer that item. Across the bar, near its ends and in its middle; down it, near its top and bottom and
// in its middle. The bars move as the active row grows, so each point is taken from the bars as they stand.
void ExpectEachBarPicksItsItem(const std::string& prefix, const std::vector<int>& items,
                               const std::function<void(float, float)>& point, const std::function<int()>& active) {
    const float across[] = {0.05f, 0.5f, 0.95f};
    const float down[] = {0.12f, 0.25f, 0.5f, 0.75f, 0.88f};
    for (int item : items)
        for (float fy : down)
            for (float fx : across) {
                const ZifRect bar = Bar(prefix + std::to_string(item));
                ASSERT_LT(bar.top, bar.bottom) << prefix << item << " is drawn";
                const float x = bar.left + fx * (bar.right - bar.left);
                const float y = bar.top + fy * (bar.bottom - bar.top);
                point(x, y);
                EXPECT_EQ(active(), item) << "(" << x << ", " << y << "): " << fy << " down and " << fx
                                          << " across the bar of " << prefix << item << ", " << bar.left << ".."
                                          << bar.right << " x " << bar.top << ".." << bar.bottom;
                for (int i = 0; i < 2; ++i) ZIF_vUpdate(20);
            }
}

void PrintTo(const Menu& menu, std::ostream* out) { *out << menu.name; }

class MenuRowPick : public ZifMovieTest, public testing::WithParamInterface<Menu> {
protected:
    void SetUp() override {
        ZifMovieTest::SetUp();
        const std::string text = RootWithAnswers(GetParam().root);
        ASSERT_FALSE(text.empty());
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(zfxw::CompileMovie(text, GetParam().root, bytes, error)) << error;
        ASSERT_GE(Load(Keep(bytes)), 0);
        ZifUpdate(20);
        Input_iInitModule();
        ZifControllerListener::ResetInputState();
        ZifControllerListener::ForceActiveCursor(true, 0);
    }
    void TearDown() override {
        ZifControllerListener::ForceActiveCursor(false, 0);
        ZifControllerListener::ResetInputState();
        ZifMovieTest::TearDown();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) ZIF_vUpdate(20);
    }
};

TEST_P(MenuRowPick, EveryPointInARowsBarLightsThatRow) {
    const Menu& menu = GetParam();
    menu.open();
    Frames(12);
    UIMenuVertBase& screen = *menu.screen;
    ASSERT_NE(screen.mState & ZifScreenSubscriber::kOpen, 0u) << "the movie answered every wait";
    std::vector<int> rows;
    for (int row = 0; row < menu.rows; ++row) rows.push_back(row);
    ExpectEachBarPicksItsItem(
        menu.prefix, rows, [&](float x, float y) { screen.HandleMouseInput(x, y); },
        [&] { return screen.mCursor.mActiveIndex; });
    menu.close();
    Frames(12);
}

const UIOptionRow kOptions[] = {
    {0, "UI_A", 3, 1, 0, {}, {}, {}, {}}, {1, "UI_B", 3, 1, 0, {}, {}, {}, {}}, {2, "UI_C", 3, 1, 0, {}, {}, {}, {}},
    {3, "UI_D", 3, 1, 0, {}, {}, {}, {}}, {4, "UI_E", 3, 1, 0, {}, {}, {}, {}},
};
const UIMenuItemBaseSrc kSlots[] = {{"Slot 1"}, {"Slot 2"}, {"Slot 3"}, {"Slot 4"}, {"Slot 5"}};
const char* const kSaves[] = {"Save 1", "Save 2", "Save 3", "Save 4", "Save 5"};
Answer gAnswer;

void OpenToggle() {
    gUIMenuToggle.mTitle = "Options";
    gUIMenuToggle.mVisibleRows = 7;
    gUIMenuToggle.ShowMenu(&gAnswer, kOptions, 5, 0, kMenuAllocCopy);
}
void CloseToggle() { gUIMenuToggle.HandleInput(256); }
void OpenVertical() { zifCommand("mvnu_ShowMenu", "_root"); }
void CloseVertical() {
    gUIMenuVert.HandleInput(256);
    zifCommand("mvnu_Hide", "");
}
void OpenPopupMenu() {
    gUIPopupMenuVert.mPrompt = "Pick a slot";
    gUIPopupMenuVert.PushLevel(&gAnswer, kSlots, 5, false);
}
void ClosePopupMenu() { gUIPopupMenuVert.HandleInput(256); }
void OpenQuestion() {
    gUIMemCardMenuPopup.ShowQueryPopup("UI_Question", "UI_A", NoChoice, "UI_B", NoChoice, "UI_C", NoChoice, "UI_D",
                                       NoChoice, 0);
}
void CloseQuestion() { gUIMemCardMenuPopup.Hide(); }
void OpenList() { gUIMemCardBrowsePopup.ShowBrowsePopup("UI_Which", "UI_Title", 0, kSaves, 5, NoListChoice); }
void CloseList() { gUIMemCardBrowsePopup.Hide(); }

INSTANTIATE_TEST_SUITE_P(
    RootMovies, MenuRowPick,
    testing::Values(
        Menu{"FrontEndVertical", "fe_root.zfx", "iVMenu.menu.m", 5, OpenVertical, CloseVertical, &gUIMenuVert},
        Menu{"FrontEndToggle", "fe_root.zfx", "iTglMenu.menu.m", 5, OpenToggle, CloseToggle, &gUIMenuToggle},
        Menu{"FrontEndPopupMenu", "fe_root.zfx", "ipumv.menu.m", 4, OpenPopupMenu, ClosePopupMenu,
             &gUIPopupMenuVert},
        Menu{"FrontEndQuestion", "fe_root.zfx", "imcmu.menu.m", 4, OpenQuestion, CloseQuestion, &gUIMemCardMenuPopup},
        Menu{"FrontEndList", "fe_root.zfx", "imcbw.menu.m", 5, OpenList, CloseList, &gUIMemCardBrowsePopup},
        Menu{"RoundPauseMenu", "round_root.zfx", "iVMenu.menu.m", 5, OpenVertical, CloseVertical, &gUIMenuVert},
        Menu{"RoundToggle", "round_root.zfx", "iTglMenu.menu.m", 5, OpenToggle, CloseToggle, &gUIMenuToggle},
        Menu{"RoundQuestion", "round_root.zfx", "imcmu.menu.m", 4, OpenQuestion, CloseQuestion, &gUIMemCardMenuPopup},
        Menu{"RoundList", "round_root.zfx", "imcbw.menu.m", 5, OpenList, CloseList, &gUIMemCardBrowsePopup}),
    [](const testing::TestParamInfo<Menu>& info) { return std::string(info.param.name); });

// ---- Screens with movies of their own ---------------------------------------------------------------------

// A menu on a movie of its own, loaded into the front end's root movie by its screen clip's opening; the
// pointer goes through the screen where the test opens the screen itself, else through a cursor laid over
// the movie's rows as the screen's menu lays it (the vertical menu's: its grid mode, one column).
struct ScreenMenu {
    const char* name;
    const char* movie;      // data/movies/MOVIE
    const char* signature;  // the screen clip that loads it
    const char* prefix;     // the row clips, by number
    std::vector<int> items;
    std::function<void()> open;
    std::function<void()> close;
    std::function<void(float, float)> point;
    std::function<int()> active;
};

void PrintTo(const ScreenMenu& menu, std::ostream* out) { *out << menu.name; }

// The front end's root movie and one movie of the sample disc, with a stored profile for the screens.
class OwnMovieTest : public ZifMovieTest {
protected:
    void LoadWith(const std::string& movie) {
        ResetProfile(0);
        USERMgr()->SetCurrentPlayer(0);
        for (const std::string& file : {std::string("ui/fe_root.zfx"), movie}) {
            std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/data/" + file);
            std::stringstream source;
            source << in.rdbuf();
            std::vector<uint8_t> bytes;
            std::string error;
            ASSERT_TRUE(zfxw::CompileMovie(source.str(), file, bytes, error)) << file << ": " << error;
            ASSERT_GE(Load(Keep(bytes)), 0) << file;
        }
        ZifUpdate(20);
        saved_ = gFrontEndMovie;
        gFrontEndMovie = FrontEndMovie_Default();
        Input_iInitModule();
        ZifControllerListener::ResetInputState();
        ZifControllerListener::ForceActiveCursor(true, 0);
    }
    // The screen clip SIGNATURE opens, which loads the movie into its clip.
    static void OpenScreenClip(const char* signature) {
        ZifCallFunction("OpenScreen", nullptr, nullptr, 1, signature);
        for (int i = 0; i < 6; ++i) ZIF_vUpdate(20);
    }
    void TearDown() override {
        ZifControllerListener::ForceActiveCursor(false, 0);
        ZifControllerListener::ResetInputState();
        ZifControllerListener::ClearStack();
        gFrontEndMovie = saved_;
        ZifMovieTest::TearDown();
    }
    FrontEndMovie* saved_ = nullptr;
};

class ScreenRowPick : public OwnMovieTest, public testing::WithParamInterface<ScreenMenu> {
protected:
    void SetUp() override {
        OwnMovieTest::SetUp();
        LoadWith(GetParam().movie);
    }
};

TEST_P(ScreenRowPick, EveryPointInAnItemsBarLightsThatItem) {
    const ScreenMenu& menu = GetParam();
    if (menu.signature != nullptr) OpenScreenClip(menu.signature);
    menu.open();
    for (int i = 0; i < 30; ++i) ZIF_vUpdate(20);
    ExpectEachBarPicksItsItem(menu.prefix, menu.items, menu.point, menu.active);
    menu.close();
}

// The cursor of a list laid over a movie's rows.
UIExternCircleMenuIterator gList;
TExternArray<UiMenuItemDefaultDst> gListItems;

std::function<void()> OpenRows(const char* prefix, int rows) {
    return [prefix, rows] {
        gListItems.vSetNbrElems(rows);
        for (int i = 0; i < rows; ++i) gListItems.data[i] = {"ia", i, "", "", 0};
        gList.mItems = &gListItems;
        gList.mVisibleRows = rows;
        gList.mClipPrefix = prefix;
        gList.mPositionProperty = "_y";
        gList.ListReset();
    };
}
void CloseRows() {
    gList.Close();
    gListItems.vFlush();
}
void PointAtList(float x, float y) { gList.ActivateItemFromCursorPosition(x, y); }
int ListActive() { return gList.mActiveIndex; }

ScreenMenu List(const char* name, const char* movie, const char* signature, const char* prefix, int rows) {
    std::vector<int> items;
    for (int i = 0; i < rows; ++i) items.push_back(i);
    return {name, movie, signature, prefix, items, OpenRows(prefix, rows), CloseRows, PointAtList, ListActive};
}

UIExternHexMenuIterator gBoard;

struct ShopBehaviour : IProShopMenuBehavior {
    void OnInit(long) override {}
    void UpdateMovieClip(long, const char*, long) override {}
    void OnMoveSelection(long, long) override {}
} gShop;

INSTANTIATE_TEST_SUITE_P(
    OwnMovies, ScreenRowPick,
    testing::Values(
        ScreenMenu{"Keyboard", "movies/virtualkeyboard.zfx", nullptr, "ikbrd.level1.menu.m",
                   {0, 1, 2, 13, 14, 15, 16, 29, 30, 44, 45, 57, 58},
                   [] {
                       for (int i = 0; i < 4; ++i) ZIF_vUpdate(20);
                       gUIVirtualKeyboard.Init();
                       gUIVirtualKeyboard.ShowVirtualKeyboard("", -1, -1, "on", UIVirtualKeyboard::kQuickMessageKeysHidden, 0);
                   },
                   [] { gUIVirtualKeyboard.Hide(); },
                   [](float x, float y) { gUIVirtualKeyboard.HandleMouseInput(x, y); },
                   [] { return gUIVirtualKeyboard.mCursor.mActiveIndex; }},
        ScreenMenu{"GolferCount", "movies/inumG.zfx", "numG", "inumG.level1.menu.m", {0, 1, 2, 3},
                   [] {
                       gUICharSelectNumGolfers.Init();
                       gUICharSelectNumGolfers.OpenMenu(1, 4, &gAnswer);
                   },
                   [] { gUICharSelectNumGolfers.Hide(); },
                   [](float x, float y) { gUICharSelectNumGolfers.HandleMouseInput(x, y); },
                   [] { return gUICharSelectNumGolfers.mCursor.mActiveIndex; }},
        ScreenMenu{"ProShop", "movies/proshop.zfx", nullptr, "psmu.psmu.level1.menu.m", {0, 1, 2, 3, 4},
                   [] {
                       gUIProShopMenu.mState = 0;
                       gUIProShopMenu.Init();
                       gUIProShopMenu.ShowForEditor(&gShop, 5, 5);
                   },
                   [] { gUIProShopMenu.Close(); },
                   [](float x, float y) { gUIProShopMenu.HandleMouseInput(x, y); },
                   [] { return gUIProShopMenu.mCursor.mActiveIndex; }},
        // Profile select finds its three entries by fixed boxes of the stage.
        ScreenMenu{"ProfileSelect", "movies/iProfile.zfx", "prof", "iProfile.menu.m", {0, 1, 2},
                   [] {
                       // A stored profile in the first slot, so the slot's entry can be chosen.
                       UserInfo* stored = USERMgr()->GetUserInfoSlot(0, 0);
                       stored->mPresent = 1;
                       stored->mValid = 0;
                       stored->SetUserName("Rowan");
                       gUILoadProfile.Init();
                       gUILoadProfile.ShowLoadProfile(nullptr, 0, 0);
                   },
                   [] {
                       gUILoadProfile.Hide();
                       ResetProfile(0);
                   },
                   [](float x, float y) { gUILoadProfile.HandleMouseInput(x, y); },
                   [] { return gUILoadProfile.CurrentEntry(); }},
        // The tour hub picks the entry whose clip origin lies nearest (no offset); level 1 shows all four.
        ScreenMenu{"TourHub", "movies/ivkaa.zfx", "vkaa", "ivkaa.menu.m", {0, 1, 2, 3},
                   [] {
                       gUIVkaTourApartment.Init();
                       gUIVkaTourApartment.mLevel = 1;
                       gUIVkaTourApartment.mMenuIndex = 0;
                   },
                   [] { gUIVkaTourApartment.mLevel = 0; },
                   [](float x, float y) { gUIVkaTourApartment.HandleMouseInput(x, y); },
                   [] { return gUIVkaTourApartment.mMenuIndex; }},
        // The star-challenge board picks the node whose position lies nearest (within a third of a cell);
        // the cursor rests on node 0, whose neighbours' cells it keeps, so nodes away from it are probed.
        ScreenMenu{"StarChallengeBoard", "movies/kcboard.zfx", "mgkv", "mgkv.mgkv.menu.m", {20, 21, 30, 40, 41, 50},
                   [] {
                       gBoard.mClipPrefix = "/mgkv.mgkv.menu";
                       gBoard.SetHexMenuNodeParams("/mgkv.mgkv.menu.m", 86, 2.1f, 2.6f);
                   },
                   [] { gBoard.Close(); },
                   [](float x, float y) { gBoard.ActivateItemFromCursorPosition(x, y); },
                   [] { return gBoard.mLastPointedNode; }},
        List("Leaderboard", "movies/ivtlb.zfx", "vtlb", "ivtlb.menu.m", 7),
        List("PlayerStatistics", "movies/ivtsp.zfx", "vtsp", "ivtsp.menu.m", 7),
        List("StatisticRanking", "movies/ivtsc.zfx", "vtsc", "ivtsc.menu.m", 7),
        List("TourWins", "movies/ivktw.zfx", "vktw", "ivktw.menu.m", 7),
        // The soundtrack's tracks, once the pointer has left the playlist's title for the list.
        ScreenMenu{"Soundtrack", "movies/itunz.zfx", "tunz", "itunz.menu.m", {0, 1, 2, 3, 4, 5, 6},
                   [] {
                       gUIQVSportsTunz.Init();
                       gUIQVSportsTunz.Show();
                       for (int i = 0; i < 30; ++i) ZIF_vUpdate(20);
                       const ZifRect first = Bar("itunz.menu.m0");
                       gUIQVSportsTunz.HandleMouseInput(first.left + 10.0f, first.top + 10.0f);
                   },
                   [] { gUIQVSportsTunz.Close(); },
                   [](float x, float y) { gUIQVSportsTunz.HandleMouseInput(x, y); },
                   [] { return gUIQVSportsTunz.mCursor.mActiveIndex; }},
        List("Sponsorships", "movies/imtss.zfx", "mtss", "imtss.menu.m", 11),
        List("SponsorshipItems", "movies/imtsi.zfx", "mtsi", "imtsi.menu.m", 11),
        List("PlayerDevelopment", "movies/iplayerdev.zfx", "pdev", "iPlayerDev.menu.m", 8),
        List("TrainingEvents", "movies/itrne.zfx", "trne", "itrne.level1.menu.m", 10),
        List("EditorRing", "movies/facemold.zfx", "fmac", "iFaceMold.level1.menu.m", 7),
        List("CourseSelect", "movies/icsel.zfx", "csel", "iCSel.level1.menu.m", 9)),
    [](const testing::TestParamInfo<ScreenMenu>& info) { return std::string(info.param.name); });

// ---- Grids laid out by their movies -------------------------------------------------------------------------

// A grid screen opened on its movie: the menu writes its row clips' places as positions counted in rows
// (1, 2, 3, ...), and the movie turns them into the places of the items it draws, which are the clips the
// screen's pointer handling reads. Its items must stand in their columns and rows, each bar apart from
// its neighbours, every point of a bar must light that item, and no write may miss a clip.
struct Grid {
    const char* name;
    const char* movie;
    const char* signature;
    const char* prefix;  // the drawn items, by number
    int columns;
    int rows;
    bool columnMajor;  // consecutive items go down a column
    std::function<void()> open;
    std::function<void()> close;
    std::function<void(float, float)> point;
    std::function<int()> active;
};

void PrintTo(const Grid& grid, std::ostream* out) { *out << grid.name; }

FE_Manager_t gManager{};

class GridLayout : public OwnMovieTest, public testing::WithParamInterface<Grid> {
protected:
    void SetUp() override {
        OwnMovieTest::SetUp();
        LoadWith(GetParam().movie);
        gManager = FE_Manager_t{};
        FE_manager = &gManager;
    }
    void TearDown() override {
        FE_manager = nullptr;
        OwnMovieTest::TearDown();
    }
};

TEST_P(GridLayout, ItemsStandInColumnsAndRowsAndThePointerLightsTheItemUnderIt) {
    const Grid& grid = GetParam();
    ZifForgetFailedWrites();
    DiagCapture diag;
    OpenScreenClip(grid.signature);
    grid.open();
    for (int i = 0; i < 30; ++i) ZIF_vUpdate(20);
    const int count = grid.columns * grid.rows;
    auto column = [&](int k) { return grid.columnMajor ? k / grid.rows : k % grid.columns; };
    auto row = [&](int k) { return grid.columnMajor ? k % grid.rows : k / grid.columns; };
    std::vector<ZifRect> bars;
    for (int k = 0; k < count; ++k) {
        bars.push_back(Bar(grid.prefix + std::to_string(k)));
        ASSERT_LT(bars[k].top, bars[k].bottom) << grid.prefix << k << " is drawn";
    }
    for (int a = 0; a < count; ++a)
        for (int b = 0; b < count; ++b) {
            const ZifRect& l = bars[a];
            const ZifRect& r = bars[b];
            if (row(a) == row(b) && column(a) + 1 == column(b)) {
                EXPECT_LE(l.right, r.left) << "item " << a << " stands left of item " << b << " in its row";
                EXPECT_TRUE(l.top < r.bottom && r.top < l.bottom) << "items " << a << " and " << b << " share a row";
            }
            if (column(a) == column(b) && row(a) + 1 == row(b)) {
                EXPECT_LE(l.bottom, r.top) << "item " << a << " stands above item " << b << " in its column";
                EXPECT_TRUE(l.left < r.right && r.left < l.right) << "items " << a << " and " << b << " share a column";
            }
        }
    std::vector<int> items;
    for (int k = 0; k < count; ++k) items.push_back(k);
    ExpectEachBarPicksItsItem(grid.prefix, items, grid.point, grid.active);
    EXPECT_FALSE(diag.contains("names no clip")) << (diag.lines().empty() ? "" : diag.lines().front());
    grid.close();
}

INSTANTIATE_TEST_SUITE_P(
    OwnMovies, GridLayout,
    testing::Values(
        // Three columns of six holes, hole 2 right of hole 1.
        Grid{"HoleSelect", "movies/ihsel.zfx", "hsel", "ihsel.menu.m", 3, 6, false,
             [] {
                 gUIHoleSelect.Init();
                 gUIHoleSelect.ShowHoleSelect(nullptr, 0, 1);
             },
             [] { gUIHoleSelect.Close(); },
             [](float x, float y) { gUIHoleSelect.HandleMouseInput(x, y); },
             [] { return gUIHoleSelect.mCursor.mActiveIndex; }},
        // Two columns of nine round holes, the tenth at the top of the second column.
        Grid{"CreateACourse", "movies/icrac.zfx", "crac", "icrac.menu.m", 2, 9, true,
             [] {
                 gUICreateACourse.Init();
                 gUICreateACourse.PushLevel(nullptr, nullptr, UICreateACourse::kHoles, true);
             },
             [] { gUICreateACourse.Close(); },
             [](float x, float y) { gUICreateACourse.HandleMouseInput(x, y); },
             [] { return gUICreateACourse.mCursor.mActiveIndex; }}),
    [](const testing::TestParamInfo<Grid>& info) { return std::string(info.param.name); });

// The soundtrack screen takes the pointer for its playlist's title above a line and for its tracks below
// it: every point of the title's bar selects the title, every point of a track's bar the tracks.
class SoundtrackTitle : public OwnMovieTest {
protected:
    void SetUp() override {
        OwnMovieTest::SetUp();
        LoadWith("movies/itunz.zfx");
    }
};

TEST_F(SoundtrackTitle, TheTitlesBarTakesThePointerAndTheTracksBarsLeaveIt) {
    OpenScreenClip("tunz");
    gUIQVSportsTunz.Init();
    gUIQVSportsTunz.Show();
    for (int i = 0; i < 30; ++i) ZIF_vUpdate(20);
    for (const char* clip : {"itunz.mode", "itunz.menu.m0", "itunz.mode", "itunz.menu.m1"}) {
        const bool title = std::string(clip) == "itunz.mode";
        const ZifRect bar = Bar(clip);
        ASSERT_LT(bar.top, bar.bottom) << clip;
        for (float fy : {0.12f, 0.5f, 0.88f}) {
            gUIQVSportsTunz.HandleMouseInput((bar.left + bar.right) / 2.0f, bar.top + fy * (bar.bottom - bar.top));
            EXPECT_EQ(gUIQVSportsTunz.mPlaylistRowSelected != 0, title) << clip << " at " << fy << " down its bar";
        }
    }
    gUIQVSportsTunz.Close();
}

}  // namespace rowpick
