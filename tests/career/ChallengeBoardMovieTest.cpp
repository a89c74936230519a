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

}  // namespace
