// The sample disc's star-challenge board: the front end's root movie opens the board screen by loading the
// board's own movie into its clip "mgkv", and the map lays every event out from its nodes, each in a cell
// of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "career/MetaGameKorvoChallenge.h"
#include "frontend/UIKorvoChallenge.h"
#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/ZfxCompiler.h"
#include "uiruntime/ZifAPI.h"

namespace {

std::string ReadSource(const char* path) {
    std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ChallengeBoardMovie : public ZifMovieTest {
protected:
    void SetUp() override {
        ZifMovieTest::SetUp();
        for (const char* path : {"data/ui/fe_root.zfx", "data/movies/kcboard.zfx"}) {
            std::vector<uint8_t> bytes;
            std::string error;
            const std::string name = std::string(path).substr(std::string(path).rfind('/') + 1);
            ASSERT_TRUE(zfxw::CompileMovie(ReadSource(path), name, bytes, error)) << path << ": " << error;
            ASSERT_GE(Load(Keep(bytes)), 0) << path;
        }
        ZifUpdate(20);
        map_ = MG_KorvoChallengeDB();
        map_->InitOnce();
        map_->Reset();
    }
    void TearDown() override {
        map_->InitOnce();
        map_->Reset();
        for (auto& column : map_->m_grid)
            for (int32_t& cell : column) cell = -1;
        ZifMovieTest::TearDown();
    }
    static float Number(const char* path) {
        float v = 0;
        ZifGetInternalVariable(path, &v);
        return v;
    }
    MetaGame_KorvoChallenge_Data_base* map_ = nullptr;
};

TEST_F(ChallengeBoardMovie, OpeningTheBoardLoadsItsNodesAndEveryEventGetsACell) {
    EXPECT_EQ(Number("mgkv._visible"), 0) << "hidden until the board opens";
    EXPECT_EQ(Number("mgkv.mgkv.menu.m85._x"), 0) << "no nodes before the board's movie is loaded";
    ZifCallFunction("OpenScreen", nullptr, nullptr, 1, "mgkv");
    for (int i = 0; i < 6; ++i) ZIF_vUpdate(20);
    EXPECT_EQ(Number("mgkv._visible"), 1);
    EXPECT_EQ(Number("mgkv.mgkv.menu.m85._x"), 306) << "the board's movie is in the screen's clip";

    map_->BuildDimpleGrid();
    std::set<std::pair<int32_t, int32_t>> cells;
    for (int32_t id = 0; id < kNumDimples; ++id) {
        const Dimple::Data* d = map_->GetDimple(id);
        SCOPED_TRACE(id);
        EXPECT_GE(d->m_gridX, 0);
        EXPECT_LT(d->m_gridX, kDimpleGridSize);
        EXPECT_GE(d->m_gridY, 0);
        EXPECT_LT(d->m_gridY, kDimpleGridSize);
        cells.insert({d->m_gridX, d->m_gridY});
    }
    EXPECT_EQ(cells.size(), static_cast<size_t>(kNumDimples)) << "no two events share a cell";
    // Nine events a column, event 0 in the first; the last column holds 81 to 85.
    EXPECT_EQ(map_->GetDimple(0)->m_gridX, 0);
    EXPECT_EQ(map_->GetDimple(85)->m_gridX, 9);
    EXPECT_EQ(map_->GetDimple(85)->m_gridY, 4);
}

// The board's layout keeps a grid step a step on the screen: each of a cell's six neighbours is the node
// beside it (a row above or below, or one column across and half a row up or down), and a step right or
// left lands one column across. On a fresh board the cursor is on event 0, at the top left: a held RIGHT
// from there crosses the top of the board to its last column.
TEST_F(ChallengeBoardMovie, EveryStepLandsOnTheNodeBesideItAndRightFromTheFirstEventCrossesTheBoard) {
    ZifCallFunction("OpenScreen", nullptr, nullptr, 1, "mgkv");
    for (int i = 0; i < 6; ++i) ZIF_vUpdate(20);
    map_->BuildDimpleGrid();
    const auto node = [](int32_t id) {
        const std::string clip = "mgkv.mgkv.menu.m" + std::to_string(id);
        return std::make_pair(Number((clip + "._x").c_str()), Number((clip + "._y").c_str()));
    };
    const std::set<std::pair<float, float>> beside = {{0, -36}, {0, 36}, {34, -18}, {34, 18}, {-34, -18}, {-34, 18}};
    for (int32_t id = 0; id < kNumDimples; ++id) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(map_->SetGrid(id));
        const auto [x, y] = node(id);
        for (OctDirection d : {kOctUp, kOctUpRight, kOctDownRight, kOctDown, kOctDownLeft, kOctUpLeft, kOctLeft,
                               kOctRight}) {
            const Dimple::Data n = map_->Query(d);
            if (!n.m_valid) continue;
            const auto [nx, ny] = node(n.m_id);
            EXPECT_EQ(beside.count({nx - x, ny - y}), 1u) << "direction " << d << " reaches event " << n.m_id;
            if (d == kOctRight) {
                EXPECT_EQ(nx - x, 34) << "right reaches event " << n.m_id;
            }
            if (d == kOctLeft) {
                EXPECT_EQ(nx - x, -34) << "left reaches event " << n.m_id;
            }
        }
    }
    // A direction on the D-pad reaches the node that lies that way on the screen (the movie's y grows
    // downwards).
    struct Screen {
        int32_t direction;
        float dx, dy;
    };
    for (int32_t id = 0; id < kNumDimples; ++id) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(map_->SetGrid(id));
        const auto [x, y] = node(id);
        for (const Screen& s : {Screen{8, 0, -36}, Screen{2, 0, 36}, Screen{9, 34, -18},
                                Screen{3, 34, 18}, Screen{7, -34, -18}, Screen{1, -34, 18}}) {
            const Dimple::Data n = map_->Query(static_cast<OctDirection>(UIKorvoChallenge::GridDirection(s.direction)));
            if (!n.m_valid) continue;
            const auto [nx, ny] = node(n.m_id);
            EXPECT_EQ(nx - x, s.dx) << "direction " << s.direction << " reaches event " << n.m_id;
            EXPECT_EQ(ny - y, s.dy) << "direction " << s.direction << " reaches event " << n.m_id;
        }
    }
    ASSERT_TRUE(map_->SetGrid(0));
    for (int column = 1; column < 10; ++column) {
        SCOPED_TRACE(column);
        ASSERT_TRUE(map_->MoveGrid(kOctRight)) << "no cell to the right";
        EXPECT_EQ(map_->m_cursorX, column);
        EXPECT_LE(node(map_->m_grid[map_->m_cursorX][map_->m_cursorY]).second, 0) << "off the top row";
    }
    EXPECT_FALSE(map_->MoveGrid(kOctRight)) << "the last column";
}

}  // namespace
