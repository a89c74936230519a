// The viewer's stream machine in a front end opened headless on a sample disc built for the test: the
// tick's rules, a whole load of the created golfer (its item geometry streamed before its textures), a
// texture swap, a request that arrives while the character files are read, and a stop while the
// data-stream loader is busy.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "character/Character.h"
#include "character/Skin.h"
#include "character/SkinPart.h"
#include "core/GLOBALS.h"
#include "core/UStream.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FEGeoStreamer.h"
#include "createplayer/FEStream.h"
#include "tests/festream/FEStreamFixture.h"

namespace {

class FEStreamMachine : public FEStreamFrontEnd {};

TEST_F(FEStreamMachine, APausedMachineOrStateZeroChangesNothingOnATick) {
    const FE_sStreamMgr before = FE_gStreamMgr;
    FE_gStreamMgr.paused = 1;
    FE_gStreamMgr.interrupted = 1;
    FE_StreamUpdateState();
    EXPECT_EQ(FE_gStreamMgr.currentState, before.currentState);
    EXPECT_EQ(FE_gStreamMgr.interrupted, 1);
    FE_gStreamMgr.paused = 0;
    FE_gStreamMgr.currentState = FE_STREAM_NONE;
    FE_StreamUpdateState();
    EXPECT_EQ(FE_gStreamMgr.currentState, FE_STREAM_NONE);
    EXPECT_EQ(FE_gStreamMgr.interrupted, 1);
    FE_gStreamMgr = before;
}

// A load runs Idle, Skin, ChannelData, Textures and back to Idle; the golfer's selected item geometry is
// streamed (with the golfer hidden meanwhile) before its textures load; a state's successor starts on
// the next tick.
TEST_F(FEStreamMachine, AWholeLoadStreamsTheItemGeometryThenTheTexturesAndATextureSwapFollows) {
    FEGeoStreamer* g = FEGeoStreamer::Instance();
    const uint32_t reads = g->mReadsCompleted;
    FE_setupStreaming(23);
    EXPECT_EQ(g->mFile >= 0, true) << "the male created golfer's geometry file is open";
    bool hiddenWhileStreaming = false;
    bool ready = false;
    for (const auto end = Deadline(); !ready && std::chrono::steady_clock::now() < end;) {
        const FE_eCharStreamState before = FE_StreamGetCurrentState();
        FE_StreamUpdateState();
        seen.push_back(FE_StreamGetCurrentState());
        if (FE_StreamGetCurrentState() != before) {
            EXPECT_EQ(FE_gStreamMgr.needsInit, 1) << "the new state's Init waits for the next tick";
            EXPECT_EQ(FE_gStreamMgr.nextState, FE_gStreamState[FE_StreamGetCurrentState()].next);
        }
        if (FE_StreamGetCurrentState() == FE_STREAM_CHANNEL_DATA && !FE_gStreamMgr.needsInit)
            hiddenWhileStreaming = hiddenWhileStreaming || displayFEGolfer == 0;
        FE_StreamUpdateState();
        seen.push_back(FE_StreamGetCurrentState());
        Character_ManageGolfersStaticTexturesUploadFE();
        FE_vFreeUnusedCharacters();
        THREAD_yield(1);
        ready = m->slot.ready && m->slot.character && FE_StreamIsIdle();
    }
    ASSERT_TRUE(ready);
    const std::vector<FE_eCharStreamState> want = {FE_STREAM_IDLE, FE_STREAM_SKIN, FE_STREAM_CHANNEL_DATA,
                                                   FE_STREAM_TEXTURES, FE_STREAM_IDLE};
    std::vector<FE_eCharStreamState> visited = Visited();
    ASSERT_GE(visited.size(), want.size());
    visited.erase(visited.begin(), visited.end() - int(want.size()));
    EXPECT_EQ(visited, want);
    EXPECT_TRUE(hiddenWhileStreaming);
    EXPECT_EQ(displayFEGolfer, 1);
    EXPECT_EQ(m->slot.character->model, 23);
    EXPECT_EQ(m->slot.loadedModel, 23);
    EXPECT_EQ(m->loadedModel, -1) << "a finished load leaves no load open";

    // Every part showing streamed geometry has it: the parts the golfer shows (hair, torso, feet, the
    // bare hands, the club head) were read.
    TSkin* body = m->slot.character->skins[0];
    HWDataHeaderT* model = SKN_Model(body);
    ASSERT_NE(model, nullptr);
    int32_t shown = 0;
    for (int32_t p = 0; p < model->numParts; ++p) {
        const SkinPart_StatePair s = body->partStates[0][p];
        if (s.state < 0) continue;
        const int32_t node = HWModel_GetSwapSubNodeIndex(model, p, s.state, s.sub);
        const HWStreamChannelGroupT* grp = HWModel_GetStreamChannelGroup(model, node);
        if (!grp || grp->streamed == 0) continue;
        ++shown;
        EXPECT_EQ(SkinPart_ValidateStreamedPartData(body, p, s.state, s.sub), 1) << "part " << p;
    }
    EXPECT_GT(shown, 0);
    EXPECT_EQ(g->mReadsCompleted - reads, uint32_t(shown));

    // A texture swap asked for the golfer on show: the machine goes through SwapTextures back to Idle.
    seen.clear();
    m->requestSlot->textureSwapPending = 1;
    Character_AskForGolferTexturesUploadFE(0);
    Character_ManageGolfersStaticTexturesUploadFE();
    EXPECT_EQ(FE_gStreamMgr.nextState, FE_STREAM_SWAP_TEXTURES);
    EXPECT_EQ(gCharacterUploadRequestFE[0], 0);
    for (auto end = Deadline(); std::chrono::steady_clock::now() < end && (seen.empty() || !FE_StreamIsIdle() || m->requestSlot->textureSwapPending);) {
        Frame();
        if (FE_StreamGetCurrentState() == FE_STREAM_SWAP_TEXTURES) {
            // A second request while swapping waits.
            Character_AskForGolferTexturesUploadFE(0);
            Character_ManageGolfersStaticTexturesUploadFE();
            EXPECT_EQ(gCharacterUploadRequestFE[0], 1);
        }
    }
    visited = Visited();
    EXPECT_NE(std::find(visited.begin(), visited.end(), FE_STREAM_SWAP_TEXTURES), visited.end());
    EXPECT_TRUE(FE_StreamIsIdle());
    EXPECT_EQ(m->requestSlot->textureSwapPending, 0);
    EXPECT_TRUE(m->requestSlot->ready);
    gCharacterUploadRequestFE[0] = 0;
}

// A request while the character files are read lets the read finish, goes back to Idle and loads the
// golfer asked for last.
TEST_F(FEStreamMachine, ARequestDuringTheSkinReadLoadsTheGolferAskedForLast) {
    FE_setupStreaming(24);
    for (auto end = Deadline(); std::chrono::steady_clock::now() < end &&
                                 !(FE_StreamGetCurrentState() == FE_STREAM_SKIN && !FE_gStreamMgr.needsInit);)
        Frame();
    ASSERT_EQ(FE_StreamGetCurrentState(), FE_STREAM_SKIN);
    FE_setupStreaming(23);
    EXPECT_EQ(FE_StreamGetCurrentState(), FE_STREAM_SKIN) << "the read is allowed to finish";
    ASSERT_TRUE(LoadUntilReady(23));
    EXPECT_EQ(m->slot.character->model, 23);
}

// While the data-stream loader is busy, Skin's Init is tried again each tick and Update never runs; a
// stop ends the unstarted state at once (it used to wait for the loader for ever).
TEST_F(FEStreamMachine, ABusyLoaderHoldsSkinsInitAndAStopStillReturns) {
    ASSERT_TRUE(FE_StreamIsIdle());
    const int32_t busy = Stream_OpenStreamFile("data/StmFiles/GlbChar.gcb");
    ASSERT_GE(busy, 0);
    FE_setupStreaming(23);
    for (int f = 0; f < 20; ++f) Frame();
    EXPECT_EQ(FE_StreamGetCurrentState(), FE_STREAM_SKIN);
    EXPECT_EQ(FE_gStreamMgr.needsInit, 1);
    FE_StreamStopAllStreaming();
    EXPECT_TRUE(FE_StreamIsIdle());
    EXPECT_EQ(m->requestSlot->requestedModel, -1);
    for (int f = 0; f < 5; ++f) Frame();
    EXPECT_TRUE(FE_StreamIsIdle()) << "no golfer is loaded again until the next request";
    Stream_StopLoading();
    while (Stream_Progress()) {
    }
    Stream_CloseStreamFile(busy);
}

}  // namespace
