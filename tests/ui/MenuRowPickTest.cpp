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

#include "core/Input.h"
#include "savegame/MemCardDialogs.h"
#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/ZfxCompiler.h"
#include "ui/UIMenuVert.h"
#include "ui/UIPopupMenuVert.h"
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
    static bool Shown(ZifCIH* h) {
        if (h->procedural.raw() == 0) return true;
        const float* p = h->procedural.get();
        return p[11] != 0.0f && p[7] > 0.0f;
    }
    // Grows r by the shapes drawn under h (shown, with every clip between), mapped to the stage by the
    // matrices of h's ancestors (`parent`) and its own.
    static void Shapes(ZifCIH* h, const ZifMatrix& parent, ZifRect& r) {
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
    static ZifRect Bar(const std::string& clip) {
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
};

TEST_P(MenuRowPick, EveryPointInARowsBarLightsThatRow) {
    const Menu& menu = GetParam();
    menu.open();
    Frames(12);
    UIMenuVertBase& screen = *menu.screen;
    ASSERT_NE(screen.mState & ZifScreenSubscriber::kOpen, 0u) << "the movie answered every wait";
    // Across the bar, near its ends and in its middle; down it, near its top and bottom and in its middle.
    const float across[] = {0.05f, 0.5f, 0.95f};
    const float down[] = {0.12f, 0.25f, 0.5f, 0.75f, 0.88f};
    for (int row = 0; row < menu.rows; ++row) {
        for (float fy : down)
            for (float fx : across) {
                // The bars move as the active row grows: each point is taken from the bars as they stand.
                const ZifRect bar = Bar(menu.prefix + std::to_string(row));
                ASSERT_LT(bar.top, bar.bottom) << "row " << row << " is drawn";
                const float x = bar.left + fx * (bar.right - bar.left);
                const float y = bar.top + fy * (bar.bottom - bar.top);
                screen.HandleMouseInput(x, y);
                EXPECT_EQ(screen.mCursor.mActiveIndex, row)
                    << "(" << x << ", " << y << "): " << fy << " down and " << fx << " across row " << row
                    << "'s bar " << bar.left << ".." << bar.right << " x " << bar.top << ".." << bar.bottom;
                Frames(2);
            }
    }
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

}  // namespace rowpick
