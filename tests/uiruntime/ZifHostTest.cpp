// The host module: start and close, the screen scale, the vertex matrix and colour transform callbacks,
// the routing of commands and extern variables, and the display state the render leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/Font.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/DiagCapture.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "ui/ZifSubscriberManager.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifTextureManager.h"

namespace {

// Starts and closes the runtime module and calls its host functions directly, comparing the global
// state they leave with expected values. Tests on this fixture start and close the module
// themselves, so it prepares the display and the screen mode only and puts the mode back
// afterwards. The transform tests need no fixture, as they read the global matrices right after
// the call that fills them. The routing tests register Recorder objects as subscribers and look at
// what reached them.
class ZifModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        DisplaySetUpOnce();
        savedMode_ = gg.mode;
        gg.mode = 3;
    }
    void TearDown() override { gg.mode = savedMode_; }

private:
    int32_t savedMode_ = 0;
};

TEST_F(ZifModuleTest, StartAndCloseLeaveTheArenasAsTheyWere) {
    // The base figures are taken after SetUp, so what the display setup holds is on both sides of
    // the comparison and only the module's own memory can make a difference.
    const int64_t bytes = arena_watch::BytesInUse();
    const int64_t blocks = arena_watch::BlocksInUse();
    ZIF_vInitModule();
    EXPECT_NE(ZifAllocator::sZifHeap, nullptr);
    EXPECT_NE(gpUndefinedValue, nullptr);
    EXPECT_NE(ZIF::gZifTxtManager, nullptr);
    EXPECT_NE(ZifSubscriberManager::sZifSubscriberManager, nullptr);
    EXPECT_TRUE(gZifRuntimeInitialised);
    EXPECT_EQ(gZifFuncs.aFreeSize, &ZifAllocator::aFreeSize);
    EXPECT_EQ(gZifFuncs.slot14, nullptr);
    ZIF_vCloseModule();
    EXPECT_EQ(ZifSubscriberManager::sZifSubscriberManager, nullptr);
    EXPECT_EQ(ZIF::gZifTxtManager, nullptr);
    EXPECT_FALSE(gZifRuntimeInitialised);
    EXPECT_EQ(arena_watch::BytesInUse(), bytes);
    EXPECT_EQ(arena_watch::BlocksInUse(), blocks);
}

// Starts are counted. The first start and close show that the module can come up again; after two
// more starts the first close leaves the heap and pools in place, and the second removes them.
TEST_F(ZifModuleTest, TwoStartsNeedTwoClosesToRemoveHeapAndPools) {
    ZIF_vInitModule();
    HE_SHeap* heap = ZifAllocator::sZifHeap;
    ZIF_vCloseModule();
    ZIF_vInitModule();
    ZIF_vInitModule();
    EXPECT_EQ(ZifAllocator::sZifInitialized, 2);
    ZIF_vCloseModule();
    EXPECT_NE(ZifAllocator::sZifHeap, nullptr);
    EXPECT_EQ(gZifSmartPool.count, kZifPoolCount);
    ZIF_vCloseModule();
    EXPECT_EQ(ZifAllocator::sZifHeap, nullptr);
    EXPECT_EQ(gZifSmartPool.count, 0);
    (void)heap;
}

TEST_F(ZifModuleTest, WithoutHeapMemoryStartUpGoesOnAndLookupsFindNothing) {
    arena_watch::Mode mode(arena_watch::kRoundMode);
    // Both guards live until the test ends, so start, command, update and close all run under them
    // and have to cope with the null pointers checked below.
    arena_watch::Exhaust full({1, 3});
    DiagCapture diag;
    ZIF_vInitModule();
    EXPECT_EQ(gpUndefinedValue, nullptr);
    EXPECT_EQ(gpGlobalGlobalObject, nullptr);
    EXPECT_EQ(ZifString::create("abc"), nullptr);
    EXPECT_EQ(ZifArray::create(), nullptr);
    zifCommand("GAME:Start", "x");  // no subscriber manager: dropped
    ZIF_vUpdate(20);
    ZIF_vCloseModule();
    EXPECT_EQ(ZifAllocator::sZifInitialized, 0);
}

TEST_F(ZifModuleTest, TheTextureManagerFreesItsGroupsAtClose) {
    ZIF_vInitModule();
    ASSERT_NE(ZIF::gZifTxtManager, nullptr);
    EXPECT_GE(ZIF::gZifTxtManager->mEntries.capacity, 10);
    // Entries of two containers (the second twice) whose groups the group manager does not hold.
    static const char containerA[4] = {}, containerB[4] = {};
    // The addresses of the two arrays serve as keys, so containerB gives the same key twice. The
    // close has to get through all three entries although there is no group to free.
    for (const char* key : {containerA, containerB, containerB}) {
        TxtInfo info{};
        info.key = key;
        info.groupId = -1;
        ASSERT_TRUE(ZIF::gZifTxtManager->mEntries.push_back(info));
    }
    ZIF_vCloseModule();
    EXPECT_EQ(ZIF::gZifTxtManager, nullptr);
}

// ---- Transforms -----------------------------------------------------------------------------------------

float MapX(float x) { return x * ZIF::gScaleMatrix[0][0] + ZIF::gScaleMatrix[3][0]; }

// In mode 2 the x scale is 0.75 / 512 and the offset 0.125, so 512 maps to 0.75 + 0.125 = 0.875.
// Mode 0 maps 0..512 to 0..1 and must clear the offset again.
TEST(ZifTransform, WidescreenNarrowsTheStageToTheMiddleThreeQuarters) {
    const int32_t saved = ZIF::gZifScreenMode;
    ZIF::gZifScreenMode = 2;
    ZIF_SetupScaleXform();
    EXPECT_FLOAT_EQ(MapX(0.0f), 0.125f);
    EXPECT_FLOAT_EQ(MapX(512.0f), 0.875f);
    EXPECT_FLOAT_EQ(ZIF::gScaleMatrix[1][1], 1.0f / 448.0f);
    ZIF::gZifScreenMode = 0;
    ZIF_SetupScaleXform();
    EXPECT_FLOAT_EQ(MapX(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(MapX(512.0f), 1.0f);
    EXPECT_EQ(ZIF::gScaleMatrix[3][0], 0.0f);
    EXPECT_EQ(ZIF::gScaleMatrix[2][2], 1.0f);
    ZIF::gZifScreenMode = saved;
    // Restoring the mode does not touch the matrix, so it is set up again for the tests that
    // follow.
    ZIF_SetupScaleXform();
}

// The pairs a b, c d and tx ty fill the first two columns of rows 0, 1 and 3, the layout for a
// point written as a row. Row 2 stays as in the identity.
TEST(ZifTransform, TheVertexMatrixTakesTheMovieMatrixInItsRows) {
    const ZifMatrix m{2, 3, 4, 5, 6, 7};
    ZIF::kVertexMatrix[2][3] = 9;  // reset to identity first
    zifSetVertexMatrix(&m);
    const float expect[4][4] = {{2, 3, 0, 0}, {4, 5, 0, 0}, {0, 0, 1, 0}, {6, 7, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(ZIF::kVertexMatrix[r][c], expect[r][c]) << r << "," << c;
}

TEST(ZifTransform, TheColourTransformIsReorderedAndItsIdentityFlagged) {
    const ZifCXForm cx{0.25f, 0.5f, 0.75f, 1.0f, 4, 1, 2, 3};  // alpha first
    zifSetColourTransform(&cx);
    const float expect[8] = {0.5f, 0.75f, 1.0f, 0.25f, 1, 2, 3, 4};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ZIF::gCurrentColourTransform[i], expect[i]) << i;
    EXPECT_EQ(ZIF::gCurrentColorTransfIsIdentity, 0);

    struct Case {
        ZifCXForm cx;
        uint8_t identity;
    };
    const Case cases[] = {
        {{1, 1, 1, 1, 0, 0, 0, 0}, 1},
        {{1, 1, 1, 1, 0, 0, 0, 0.001f}, 0},
        {{0.999f, 1, 1, 1, 0, 0, 0, 0}, 0},
        {{1, 1, 1, 1, -0.0f, 0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        zifSetColourTransform(&c.cx);
        EXPECT_EQ(ZIF::gCurrentColorTransfIsIdentity, c.identity);
    }
    zifSetColourTransform(nullptr);  // ignored
    EXPECT_EQ(ZIF::gCurrentColorTransfIsIdentity, 1);
}

TEST(ZifTransform, RenderingContextStartsAtIdentityAndMultipliesBFirst) {
    ZifRenderingContext context;
    EXPECT_EQ(context.cxformCount, 0);
    EXPECT_EQ(context.matrixCount, 0);
    EXPECT_EQ(context.cxform.mulA, 1.0f);
    EXPECT_EQ(context.matrix.d, 1.0f);
    const ZifMatrix scale{2, 0, 0, 3, 0, 0};
    ZifMatrix move{1, 0, 0, 1, 10, 20};
    ZifMatrix out;
    ZifRenderingContext::multMatrix(scale, move, out);  // move, then scale
    EXPECT_EQ(out.tx, 20.0f);
    EXPECT_EQ(out.ty, 60.0f);
    // Here the scaling comes first, so the offset stays 10 and is not doubled. The result goes
    // over an operand, so no value may be overwritten while it is still needed.
    ZifRenderingContext::multMatrix(move, scale, move);  // out aliases a
    EXPECT_EQ(move.a, 2.0f);
    EXPECT_EQ(move.tx, 10.0f);
}

// ---- Routing --------------------------------------------------------------------------------------------

class Recorder : public ZifSubscriberBasic {
public:
    explicit Recorder(uint32_t signature) : signature_(signature) {}
    uint32_t GetSignature() override { return signature_; }
    uint32_t signature_;
    // Calls are kept as text with a prefix for their kind, so one comparison checks the kind, the
    // name and the value.
    void FSCommand(const char* command, const char* args) override { calls.push_back(std::string("cmd ") + command + "|" + args); }
    void SetExternVariable(const char* name, const char* value) override {
        calls.push_back(std::string("set ") + name + "|" + value);
    }
    bool GetExternVariable(const char* name, ZifExternValue& value) override {
        calls.push_back(std::string("get ") + name);
        value.kind = kZifExternInteger;
        value.i = 7;
        return true;
    }
    std::vector<std::string> calls;
};

using ZifRouting = ZifRuntimeTest;

// GAME:Start is split into the signature GAME and the text Start, and the character between them
// is dropped. A name of four or five characters has nothing after that and must give an empty
// text, not a read past its end. The sound recorder stays registered to show that none of these
// commands strays to it.
TEST_F(ZifRouting, TheFirstFourCharactersChooseTheSubscriberWhichGetsTheRestFromTheSixth) {
    Recorder game(ZifSignature('G', 'A', 'M', 'E'));
    Recorder sound(ZifSignature('S', 'N', 'D', '_'));
    ZifSubscriberManager* m = ZifSubscriberManager::GetManager();
    ASSERT_TRUE(m->AddZifSubscriber(&game));
    ASSERT_TRUE(m->AddZifSubscriber(&sound));

    struct Case {
        const char* name;
        const char* expectGame;  // null: the game subscriber gets nothing
    };
    const Case cases[] = {
        {"GAME:Start", "cmd Start|arg"},
        {"GAME.Start", "cmd Start|arg"},  // the fifth character is not examined
        {"GAMEXStart", "cmd Start|arg"},
        {"GAME", "cmd |arg"},             // four characters: an empty text
        {"GAME:", "cmd |arg"},            // five: an empty text
        {"GAM", nullptr},                 // shorter than four: no subscriber
        {"", nullptr},
        {"game:Start", nullptr},          // signatures are exact
        {"GOLF:Start", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.calls.clear();
        zifCommand(c.name, "arg");
        if (c.expectGame == nullptr) {
            EXPECT_TRUE(game.calls.empty());
        } else {
            ASSERT_EQ(game.calls.size(), 1u);
            EXPECT_EQ(game.calls[0], c.expectGame);
        }
    }
    zifCommand(nullptr, "arg");
    EXPECT_TRUE(sound.calls.empty());

    // A found subscriber swaps places with the first entry.
    IZifSubscriber* front = m->GetAt(0);
    zifCommand("SND_:Play", "");
    EXPECT_EQ(sound.calls.back(), "cmd Play|");
    EXPECT_EQ(m->GetAt(0), &sound);
    // sound was last in the list, so the former first entry now stands there.
    EXPECT_EQ(m->GetAt(m->GetCount() - 1), front);
}

TEST_F(ZifRouting, ExternVariablesRouteLikeCommands) {
    Recorder game(ZifSignature('G', 'A', 'M', 'E'));
    ASSERT_TRUE(ZifSubscriberManager::GetManager()->AddZifSubscriber(&game));
    zifSetExternVariable("GAME:volume", "5");
    ZifExternValue value;
    EXPECT_EQ(zifGetExternVariable("GAME:volume", &value), 1);
    EXPECT_EQ(value.kind, kZifExternInteger);
    EXPECT_EQ(value.i, 7);
    ASSERT_EQ(game.calls.size(), 2u);
    EXPECT_EQ(game.calls[0], "set volume|5");
    EXPECT_EQ(game.calls[1], "get volume");

    // Marker values, so that a write for a name without a subscriber would show.
    value.kind = 3;
    value.i = 9;
    EXPECT_EQ(zifGetExternVariable("NONE:volume", &value), 0);
    EXPECT_EQ(value.kind, 3);  // untouched
    EXPECT_EQ(value.i, 9);
    EXPECT_EQ(zifGetExternVariable("GA", &value), 0);
}

TEST_F(ZifRouting, RenderLeavesTheFrameStateForTheRestOfTheFrame) {
    // Set to values the render must replace, so the checks below cannot pass on old state.
    gDisplayStates.eZFunc = GX_ALWAYS;
    gDisplayStates.bZUpdate = 0;
    gDisplayStates.bAlphaTest = 0;
    ZIF_Render();
    EXPECT_EQ(gDisplayStates.eZFunc, GX_LEQUAL);
    EXPECT_EQ(gDisplayStates.bZUpdate, 1);
    EXPECT_EQ(gDisplayStates.bAlphaTest, 1);
    EXPECT_EQ(gDisplayStates.eAlphaFunc, GX_GEQUAL);
    EXPECT_EQ(gDisplayStates.ucAlphaRef, 255);
    EXPECT_EQ(gDisplayStates.iSurfaceWidth, 512);
    EXPECT_EQ(gDisplayStates.iSurfaceHeight, 496);
    // The page follows the lowest bit of the frame index, so it alternates between 0 and 1.
    EXPECT_EQ(gDisplayStates.iSurfacePage, static_cast<int32_t>(gFrameIndex & 1u));
    EXPECT_EQ(gDisplayStates.uiStateChanges, 0u) << "flushed";
    EXPECT_EQ(ZIF::gNeedClearZBuffer, 0);
    EXPECT_EQ(FO_eGetCurrentAddMode(), FO_ADD_DRAW);
}

}  // namespace
