// The aim and drop markers: which golfer states, players and screens show them, the screen point of the
// target panel, the values the panel is sent, the putt arrow and the zoom hint, and the marker texture
// looked up at start-up.
#include <cmath>
#include <cstring>
#include <vector>

#include "camera/CameraTuning.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "golferstate/GolferState.h"
#include "graphics/RenderCtx.h"
#include "graphics/TextureGroupManager.h"
#include "graphics/ViewController.h"
#include "graphics/Viewport.h"
#include "hud/GUI.h"
#include "hud/UIHud.h"
#include "platform/base/FourCC.h"
#include "shot/PlaceBall.h"
#include "shot/Physics.h"
#include "shot/Target.h"
#include "shot/TargetDraw.h"
#include "tests/golferstate/ShotRoadFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TextureGroupWriter.h"

namespace {

// The hints the markers send to the HUD, with the five values of the target-panel update.
struct SentHint {
    int32_t id;
    float f[4];
    int32_t i[3];
};
std::vector<SentHint>* gSent = nullptr;
void Watch(const char*, unsigned long id, void* a1, void* a2, void* a3, void* a4, void* a5) {
    if (!gSent) return;
    SentHint h{static_cast<int32_t>(id), {}, {}};
    if (id == 236) {
        void* f[4] = {a1, a2, a3, a4};
        for (int k = 0; k < 4; ++k) h.f[k] = *static_cast<float*>(f[k]);
        h.i[0] = *static_cast<int32_t*>(a5);
    } else if (id == 238) {
        h.i[0] = *static_cast<int32_t*>(a1);
        h.i[1] = *static_cast<int32_t*>(a2);
        h.i[2] = *static_cast<int32_t*>(a3);
    } else if (id == 237) {
        h.i[0] = static_cast<int32_t>(reinterpret_cast<intptr_t>(a1));
    }
    gSent->push_back(h);
}

class AimMarkerTest : public ShotRoadTest {
protected:
    void SetUp() override {
        ShotRoadTest::SetUp();
        savedCtx_ = gViewControllers[0].spRenderCtx;
        savedCam_ = gViewControllers[0].sCameraController;
        savedCurrent_ = RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx;
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;  // nothing reaches the graphics processor
        // The projection: x and y as they are, w -1 (in front of the camera) everywhere.
        std::memset(&ctx_, 0, sizeof ctx_);
        for (int i = 0; i < 3; ++i) ctx_.ViewProjMtx[i][i] = 1.0f;
        ctx_.ViewProjMtx[3][3] = -1.0f;
        std::memset(&viewport_, 0, sizeof viewport_);
        viewport_.fWidth = viewport_.fHeight = 1.0f;
        ctx_.spViewport = &viewport_;
        gViewControllers[0].spRenderCtx = &ctx_;
        CameraController_t& cam = gViewControllers[0].sCameraController;
        const float pos[4] = {0.0f, 5.0f, -10.0f, 1.0f}, look[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        std::memcpy(cam.m_Pos, pos, sizeof pos);
        std::memcpy(cam.m_LookAt, look, sizeof look);
        cam.m_Scale[0] = cam.m_Scale[1] = cam.m_Scale[2] = 1.0f;
        P(0).viewIndex = 0;
        P(0).markerOffWord = 0;
        Shot().controller = 0;
        Shot().targetMaterial = 3;
        for (int p = 0; p < 4; ++p) {
            PlaceBall_ResetMarker(p);
            ballTargetMgr.marker[p].zoomed = 0;
        }
        gg.pauseWord = 0;
        gg.widescreen = 0;
        GUI_GamePaused = caddieTipUp = gIsReactiveKorvoProofingMessageUp = 0;
        gSent = &sent_;
        gHintWatcher = &Watch;
    }
    void TearDown() override {
        gHintWatcher = nullptr;
        gSent = nullptr;
        GolferStateMachine[0].top = -1;
        GUI_GamePaused = caddieTipUp = gIsReactiveKorvoProofingMessageUp = 0;
        gg.pauseWord = 0;
        gg.widescreen = 0;
        gViewControllers[0].spRenderCtx = savedCtx_;
        gViewControllers[0].sCameraController = savedCam_;
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = savedCurrent_;
        ShotRoadTest::TearDown();
    }
    CoreShotInfo_t& Shot() { return P(0).shot; }
    // Player 0's top state, set without running any state's steps.
    void State(GolferState s) {
        GolferStateMachine[0].slots[0] = s;
        GolferStateMachine[0].top = 0;
    }
    // A shot from the origin to the target copy at (x, y, z), d yards.
    void Aim(ShotType_t type, float x, float y, float z, float d) {
        Shot().shotType = type;
        std::memset(Shot().startPosition, 0, sizeof Shot().startPosition);
        Shot().startPosition[3] = 1.0f;
        const float t[4] = {x, y, z, 1.0f};
        std::memcpy(Shot().target, t, sizeof t);
        std::memcpy(Shot().secondPosition, t, sizeof t);
        Shot().distanceToTarget = Shot().fullDistance = d;
    }
    std::vector<SentHint> Of(int32_t id) const {
        std::vector<SentHint> out;
        for (const SentHint& h : sent_)
            if (h.id == id) out.push_back(h);
        return out;
    }

    RC_SRenderCtx ctx_;
    VM_SViewport viewport_;
    RC_SRenderCtx* savedCtx_ = nullptr;
    RC_SRenderCtx* savedCurrent_ = nullptr;
    CameraController_t savedCam_;
    std::vector<SentHint> sent_;
};

TEST_F(AimMarkerTest, TheAimMarkerShowsOnlyInTheAimingStatesOfAHumanWithNothingCoveringIt) {
    Aim(kShotFull, 0.0f, 0.0f, 150.0f, 150.0f);
    struct Case {
        GolferState state;
        bool drawn;
    } states[] = {
        {GSTATE_SHOT_SETUP, true}, {GSTATE_ZOOM, true},          {GSTATE_ELEVATOR, true},
        {GSTATE_GREEN_MORPH, true}, {GSTATE_SWING, true},        {GSTATE_ELLIPSE_ORBIT, true},
        {GSTATE_WAIT, false},       {GSTATE_PRE_SHOT, false},    {GSTATE_GREEN, false},
        {GSTATE_SIMULATE, false},   {GSTATE_GREEN_REVERSE_PUTT, false},
    };
    for (const Case& c : states) {
        SCOPED_TRACE(static_cast<int>(c.state));
        sent_.clear();
        State(c.state);
        TARGET_RenderMarker(0);
        EXPECT_EQ(Of(236).size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(Of(238).size(), c.drawn ? 1u : 0u);
    }
    // In shot set-up, each cover on its own hides it.
    State(GSTATE_SHOT_SETUP);
    uint8_t* covers[] = {&GUI_GamePaused, &caddieTipUp, &gIsReactiveKorvoProofingMessageUp};
    for (uint8_t* cover : covers) {
        sent_.clear();
        *cover = 1;
        TARGET_RenderMarker(0);
        EXPECT_TRUE(sent_.empty());
        *cover = 0;
    }
    sent_.clear();
    P(0).markerOffWord = 1;
    TARGET_RenderMarker(0);
    EXPECT_TRUE(sent_.empty()) << "the player's marker-off word";
    P(0).markerOffWord = 0;
    Shot().controller = kCtrlComputer;
    TARGET_RenderMarker(0);
    EXPECT_TRUE(sent_.empty()) << "a computer golfer";
    Shot().controller = 0;
    TARGET_RenderMarker(0);
    EXPECT_EQ(Of(236).size(), 1u);
    // A camera looking straight down has no facing: nothing is done at all.
    sent_.clear();
    CameraController_t& cam = gViewControllers[0].sCameraController;
    cam.m_LookAt[0] = cam.m_Pos[0];
    cam.m_LookAt[2] = cam.m_Pos[2];
    TARGET_RenderMarker(0);
    EXPECT_TRUE(sent_.empty());
}

TEST_F(AimMarkerTest, ThePlaceBallStateDrawsTheDropMarkerUnlessPaused) {
    State(GSTATE_PLACE_BALL);
    const float drop[4] = {-3.0f, 0.0f, 4.0f, 1.0f};
    std::memcpy(P(0).bpTarget, drop, sizeof drop);
    const uint32_t before = gTargetStripsDrawn;
    TARGET_RenderMarker(0);
    EXPECT_EQ(gTargetStripsDrawn, before + 1) << "the drop square";
    EXPECT_TRUE(Of(236).empty()) << "not the aim marker's panel";
    ASSERT_EQ(Of(238).size(), 1u);
    // The target through the projection (w -1): x 3 and y 0 give u = 2, v = 0.5, rounded to the nearest.
    EXPECT_EQ(Of(238)[0].i[0], 1024);
    EXPECT_EQ(Of(238)[0].i[1], 232);
    // It bobs: each draw lowers it by the growing offset, turning back past the limit.
    for (int i = 0; i < 40; ++i) TARGET_RenderMarker(0);
    EXPECT_GE(ballTargetMgr.marker[0].bobOffset, -0.011f);
    EXPECT_LE(ballTargetMgr.marker[0].bobOffset, 0.311f);
    EXPECT_LT(ballTargetMgr.marker[0].bobStep, 0.0f) << "past the limit of 0.3 after 31 draws";
    sent_.clear();
    gg.pauseWord = 1;
    const uint32_t paused = gTargetStripsDrawn;
    TARGET_RenderMarker(0);
    EXPECT_EQ(gTargetStripsDrawn, paused);
    EXPECT_TRUE(sent_.empty());
}

TEST_F(AimMarkerTest, ThePanelPointIsTheProjectedTargetForAChipAndTheTuningsPointOtherwise) {
    State(GSTATE_SHOT_SETUP);
    viewport_.fX = 0.5f;
    viewport_.fWidth = 0.5f;
    // A chip: the target (0.5, -0.5) projects to x -0.5, y 0.5 (w -1): u 0.25, v 0.75; in the right half
    // of the screen x = 0.625. The panel's y is held at 285.
    Aim(kShotChip, 0.5f, -0.5f, 20.0f, 20.0f);
    TARGET_RenderMarker(0);
    ASSERT_EQ(Of(238).size(), 1u);
    EXPECT_EQ(Of(238)[0].i[0], 320);
    EXPECT_EQ(Of(238)[0].i[1], 285);
    EXPECT_EQ(Of(238)[0].i[2], 0) << "no split screen";
    // A full shot sits at the tuning's fixed point, in the viewport; widescreen widens x.
    const CameraTuningVars_t& t = CameraTuning_Get();
    ASSERT_TRUE(t.m_bFixedBallTarget);
    viewport_.fX = 0.0f;
    viewport_.fWidth = 1.0f;
    for (uint8_t wide : {0, 1}) {
        sent_.clear();
        gg.widescreen = wide;
        Aim(kShotFull, 0.5f, -0.5f, 150.0f, 150.0f);
        TARGET_RenderMarker(0);
        ASSERT_EQ(Of(238).size(), 1u);
        const float u = t.m_BallTargetScreenX * (wide ? 1.0f + 0.5f * (4.0f / 3.0f - 1.0f) : 1.0f);
        EXPECT_EQ(Of(238)[0].i[0], static_cast<int32_t>(512.0f * u));
        EXPECT_EQ(Of(238)[0].i[1], static_cast<int32_t>(464.0f * t.m_BallTargetScreenY));
    }
    // A point with w 0 is pushed far off screen with the sign of x.
    float u, v, w;
    ctx_.ViewProjMtx[3][3] = 0.0f;
    const float p[3] = {0.25f, -0.25f, 1.0f};
    Target_Project(&ctx_, p, &u, &v, &w);
    EXPECT_EQ(w, 0.0f);
    EXPECT_FLOAT_EQ(u, 0.5f * (1.0f + 2500.0f));
    EXPECT_FLOAT_EQ(v, 0.5f * (1.0f - 2500.0f));
}

TEST_F(AimMarkerTest, TheTargetPanelValues) {
    State(GSTATE_SHOT_SETUP);
    const float reach = gPutterDistance[3] / 3.0f * gCurWetScale;
    struct Case {
        ShotType_t type;
        float d, height;
        float distance, feet, inches, power;
    } cases[] = {
        // A putt: feet, a share of the putter's reach; beyond it 1.1, shown as 100.
        {kShotPutt, 0.25f * reach, 0.01f, 0.75f * reach, 0.0f, 0.0f, 25.0f},
        {kShotPutt, 2.0f * reach, -0.5f, 6.0f * reach, -1.5f, -18.0f, 100.0f},
        // A chip in feet; a full shot at least 1 yard.
        {kShotChip, 10.0f, 1.0f, 30.0f, 3.0f, 36.0f, -1.0f},
        {kShotFull, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 1000 + c.d);
        sent_.clear();
        Aim(c.type, 0.0f, c.height, c.d, c.d);
        Shot().putterClass = 3;
        Shot().club = c.type == kShotPutt ? 25 : c.type == kShotChip ? 17 : 4;
        TARGET_RenderMarker(0);
        const std::vector<SentHint> h = Of(236);
        ASSERT_EQ(h.size(), 1u);
        EXPECT_NEAR(h[0].f[0], c.distance, 1e-3f);
        EXPECT_NEAR(h[0].f[1], c.feet, 1e-4f);
        EXPECT_NEAR(h[0].f[2], c.inches, 1e-3f);
        if (c.power >= 0.0f) {
            EXPECT_NEAR(h[0].f[3], c.power, 1e-3f);
        } else {
            EXPECT_GE(h[0].f[3], 1.0f);
            EXPECT_LE(h[0].f[3], 100.0f);
        }
        EXPECT_EQ(h[0].i[0], 0) << "the out-of-bounds warning belongs to one game mode";
    }
}

TEST_F(AimMarkerTest, OnlyAPuttOnGroundDrawsTheArrowAndTheZoomHintFollowsTheZoomState) {
    State(GSTATE_SHOT_SETUP);
    Aim(kShotPutt, 0.0f, 0.0f, 5.0f, 5.0f);
    uint32_t before = gTargetStripsDrawn;
    TARGET_RenderMarker(0);
    EXPECT_EQ(gTargetStripsDrawn, before + 1);
    Shot().targetMaterial = -1;
    TARGET_RenderMarker(0);
    EXPECT_EQ(gTargetStripsDrawn, before + 1) << "a target on no material";
    Shot().targetMaterial = 3;
    Aim(kShotFull, 0.0f, 0.0f, 150.0f, 150.0f);
    TARGET_RenderMarker(0);
    EXPECT_EQ(gTargetStripsDrawn, before + 1) << "a full shot";
    EXPECT_TRUE(Of(237).empty()) << "not zoomed, as the flag already says";

    State(GSTATE_ZOOM);
    TARGET_RenderMarker(0);
    TARGET_RenderMarker(0);
    ASSERT_EQ(Of(237).size(), 1u) << "sent once when the zoom changes";
    EXPECT_EQ(Of(237)[0].i[0], 1);
    EXPECT_EQ(ballTargetMgr.marker[0].zoomed, 1);
    // Behind the camera the arrow is not visible: zoomed goes back to 0.
    ctx_.ViewProjMtx[3][3] = 1.0f;
    TARGET_RenderMarker(0);
    ASSERT_EQ(Of(237).size(), 2u);
    EXPECT_EQ(Of(237)[1].i[0], 0);
    Aim(kShotPutt, 0.0f, 0.0f, 5.0f, 5.0f);
    before = gTargetStripsDrawn;
    TARGET_RenderMarker(0);
    EXPECT_EQ(gTargetStripsDrawn, before) << "a putt arrow behind the camera";
}

TEST_F(AimMarkerTest, TheMarkerTextureIsFoundAtStartUp) {
    TG_vInitModule();
    txgw::Group g;
    txgw::AddTexture(g, "tarrow", gxtex::kRGB5A3, 8, 8, {std::vector<gxtex::Rgba>(64, {255, 255, 255, 255})});
    TStreamData* chunk = terrain_fixture::MakeChunk(FourCC("txfg"), txgw::WriteBlock(g));
    const int32_t slot = TG_iAddTextureGroupFromStreamData(Allocator::currentAlloc, chunk, nullptr, 0);
    gGolfAllocator.Free(chunk, 0);
    ASSERT_GE(slot, 0);
    TARGET_Init();
    EXPECT_EQ(targetGlowTextureGrp, TG_spGetTextureGroup(slot));
    ASSERT_NE(targetGlowTexture, nullptr);
    EXPECT_STREQ(targetGlowTexture->id.Data(), "tarrow");
    TG_vFreeAllTextureGroups();
    DiagCapture diag;
    TARGET_Init();
    EXPECT_EQ(targetGlowTexture, nullptr);
    EXPECT_TRUE(diag.contains("tarrow"));
    TG_vCloseModule();
}

}  // namespace
