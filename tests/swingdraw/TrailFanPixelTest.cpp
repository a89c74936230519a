// The club trail drawn through the swing module's own trail object: a fan from the club bone to the
// trail's club heads that is brightest at the newest head and fades toward the oldest.
#include <gtest/gtest.h>

#include <memory>

#include "anim/CharacterState.h"
#include "anim/Skeleton.h"
#include "character/Character.h"
#include "game/GamePlayerManager.h"
#include "game/GamePlayer.h"
#include "graphics/Camera.h"
#include "graphics/FrameBuffer.h"
#include "graphics/GoShaderObject.h"
#include "graphics/Viewport.h"
#include "shot/Swing.h"
#include "shot/SwingData.h"
#include "shot/SwingModel.h"
#include "shot/SwingOverlay.h"
#include "tests/display/DisplayFixture.h"
#include "tests/support/DrawProbe.h"

namespace {

template <typename T>
struct Zeroed {
    std::unique_ptr<unsigned char[]> bytes{new unsigned char[sizeof(T)]()};
    T* get() { return reinterpret_cast<T*>(bytes.get()); }
};

int Grey(uint32_t rgb) {
    return int((rgb >> 8) & 0xFF);
}

class TrailFanPixelTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        gg.mode = 5;
        gg.numberOfPlayers = 1;
        SD_vInitModule();
        static GamePlayerManager* own = GamePlayerMgr() ? nullptr : new GamePlayerManager();
        (void)own;
        SW_vInitModule();
        cam = CA_spCreateCamera();
        fb = FB_spCreateFrameBuffer();
        view = VM_spCreateViewport();
        ASSERT_TRUE(cam && fb && view);
        float eye[3] = {0, 0, 0}, ahead[3] = {0, 0, 10};
        Camera_SetCameraPositionAndTarget(cam, eye, ahead);
        ctx = RC_spCreateRenderCtx(cam, fb, view);
        ASSERT_TRUE(ctx);
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx;

        std::copy(std::begin(gBoneIDMap2SkelIndex), std::end(gBoneIDMap2SkelIndex), savedMap_);
        gBoneIDMap2SkelIndex[IG_driver_head] = 0;
        gBoneIDMap2SkelIndex[IG_driver] = 1;
        skel_ = skelMem_.get();
        skel_->numBones = 2;
        skel_->matrices = matrices_;
        golfer_ = golferMem_.get();
        golfer_->skeleton = skel_;
        golfer_->animStateWords[2] = kCharAnimState_Swing;
        GamePlayer& p = *GetGamePlayer(0);
        p.character = golfer_;
        p.viewIndex = 0;
        p.shot.controller = 0;
        p.swing = SW_sSwingData{};
        GLOBALS_SetVisualAidVal(1, 0);
    }
    void TearDown() override {
        GetGamePlayer(0)->character = nullptr;
        std::copy(std::begin(savedMap_), std::end(savedMap_), gBoneIDMap2SkelIndex);
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
        RC_vReleaseRenderCtx(ctx);
        VM_vReleaseViewport(view);
        FB_vReleaseFrameBuffer(fb);
        CA_vReleaseCamera(cam);
        SW_vCloseModule();
        DisplayTest::TearDown();
        SD_vCloseModule();
    }
    void Bone(int b, float x, float y, float z) {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) matrices_[b][i][j] = i == j ? 1.0f : 0.0f;
        matrices_[b][3][0] = x;
        matrices_[b][3][1] = y;
        matrices_[b][3][2] = z;
    }

    CA_SCamera* cam = nullptr;
    FB_SFrameBuffer* fb = nullptr;
    VM_SViewport* view = nullptr;
    RC_SRenderCtx* ctx = nullptr;
    Zeroed<TCharacter> golferMem_;
    Zeroed<TSkeleton> skelMem_;
    TCharacter* golfer_ = nullptr;
    TSkeleton* skel_ = nullptr;
    float matrices_[2][4][4] = {};
    int16_t savedMap_[kNumReferencedBones] = {};
};

TEST_F(TrailFanPixelTest, TheFanIsBrightestAtTheNewestHeadAndFadesTowardTheOldest) {
    // Thirteen heads 5 yards ahead, a quarter yard apart along world x, pushed from +1.5 (the oldest)
    // to -1.5 (the newest); each club bone a yard above its head. The fan's centre, the club bone now,
    // sits two yards above the row.
    SW_sSwingData& sw = GetGamePlayer(0)->swing;
    for (int i = 0; i < 13; ++i) {
        const float x = 1.5f - 0.25f * float(i);
        Bone(0, x, -1.0f, 5.0f);
        Bone(1, x, 0.0f, 5.0f);
        SW_vUIUpdateBlurBuffer(0);
    }
    ASSERT_EQ(sw.trailCount, 13);
    Bone(1, 0.0f, 1.0f, 5.0f);
    for (float& c : sw.swingAidColour) c = 1.0f;
    sw.trailIntensity = 0.5f;

    Displ_FrameStart();
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(0);
    GXSetCullMode(GX_CULL_NONE);
    GXSetColorUpdate(GX_TRUE);
    DS_vInitModule();
    gDisplayStates.uiStateChanges = ~0u & ~DS_CHANGED_SURFACE;
    ClearRenderCtxTo(ctx, 0, 0, 0);
    SW_vUIRender3D(0);
    GXDrawDone();

    // The row a little above the heads: find the lit run across it.
    int rimRow = -1;
    for (int y = 495; y >= 0 && rimRow < 0; --y)
        if (PeekRgb(256, y) != 0) rimRow = y;
    ASSERT_GT(rimRow, 248) << "the fan shows below the picture's centre";
    const int row = rimRow - 4;
    int left = -1, right = -1;
    for (int x = 0; x < 512; ++x)
        if (PeekRgb(x, row) != 0) {
            if (left < 0) left = x;
            right = x;
        }
    ASSERT_GT(right - left, 100) << "the fan spans the heads";
    // World x < 0 lies on the right of the picture: the newest head (x = -1.5) is at the right end.
    const int w = right - left;
    const int oldEnd = Grey(PeekRgb(left + w / 10, row));
    const int middle = Grey(PeekRgb(left + w / 2, row));
    const int newEnd = Grey(PeekRgb(right - w / 10, row));
    EXPECT_LT(oldEnd, middle);
    EXPECT_LT(middle, newEnd);
    // Near the newest head the white is clearly lit, yet still blended with the black behind it.
    EXPECT_GT(newEnd, 80);
    EXPECT_LT(newEnd, 200);
    const uint32_t c = PeekRgb(left + w / 2, row);
    EXPECT_EQ((c >> 16) & 0xFF, c & 0xFF) << "grey: the swing aid's white over black";
    EXPECT_EQ(PeekRgb(256, 20), 0u) << "nothing above the club bone";
    Displ_FrameEnd();

    // With the swing aid off the same trail draws nothing.
    GLOBALS_SetVisualAidVal(1, 2);
    Displ_FrameStart();
    DS_vInitModule();
    gDisplayStates.uiStateChanges = ~0u & ~DS_CHANGED_SURFACE;
    ClearRenderCtxTo(ctx, 0, 0, 0);
    SW_vUIRender3D(0);
    GXDrawDone();
    EXPECT_EQ(PeekRgb(left + w / 2, row), 0u);
    Displ_FrameEnd();
}

}  // namespace
