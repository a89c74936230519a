// The swing overlay: the club trail with its gap filling and cap, the fan built from it, the colour,
// intensity and club twist of the swing, and the screen read-outs with their hide conditions.
#include <memory>

#include "anim/CharacterState.h"
#include "anim/Skeleton.h"
#include "anim/SkeletonIK.h"
#include "character/Character.h"
#include "core/Quat.h"
#include "game/GameFlowNeighbours.h"
#include "golferstate/GolferState.h"
#include "hud/HudMovie.h"
#include "hud/UIHud.h"
#include "hud/UISecondAnalogStick.h"
#include "hud/UI_Obj.h"
#include "shot/SwingOverlay.h"
#include "tests/golfer/SwingFixture.h"
#include "tests/ui/StringTables.h"

namespace {

// Zeroed storage for a record that the overlay only reads fields of.
template <typename T>
struct Zeroed {
    std::unique_ptr<unsigned char[]> bytes{new unsigned char[sizeof(T)]()};
    T* get() { return reinterpret_cast<T*>(bytes.get()); }
};

using Calls = std::vector<std::string>;
// The boost display's draw requests, the HUD's text writes ("path=text") and the overlay movie's calls
// ("function target"), in order.
Calls gNoted;

// Equal as rotations: q or -q.
void ExpectQuat(const float* q, float x, float y, float z, float w, float tol = 1e-6f) {
    const float s = (q[0] * x + q[1] * y + q[2] * z + q[3] * w) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(q[0] * s, x, tol);
    EXPECT_NEAR(q[1] * s, y, tol);
    EXPECT_NEAR(q[2] * s, z, tol);
    EXPECT_NEAR(q[3] * s, w, tol);
}

class SwingOverlayTest : public SwingTest {
protected:
    void SetUp() override {
        SwingTest::SetUp();
        SW_vInitModule();  // the overlay's tuning values
        gNoted.clear();
        // The boost display is the HUD's: here each request to draw it is noted.
        SW_gpBoostRender = [](int32_t view) { gNoted.push_back("UI_Obj_RenderBoostUI(" + std::to_string(view) + ")"); };
        std::copy(std::begin(gBoneIDMap2SkelIndex), std::end(gBoneIDMap2SkelIndex), savedMap_);
        gBoneIDMap2SkelIndex[IG_driver_head] = 0;
        gBoneIDMap2SkelIndex[IG_driver] = 1;
        savedStack_ = GolferStateMachine[0];
        GolferStateMachine[0].top = -1;
        skel_ = skelMem_.get();
        skel_->numBones = 2;
        skel_->matrices = matrices_;
        skel_->ik = ikMem_.get();
        skel_->ik->ikWeight = 1.0f;
        golfer_ = golferMem_.get();
        golfer_->skeleton = skel_;
        P().character = golfer_;
        P().viewIndex = 0;
        SetState(kCharAnimState_Swing);
        SW_gfSwingImpactFunctions = SW_gfSwingImpactFunctions_Analog;  // the sideways value is the stick's x
        GLOBALS_SetVisualAidVal(1, 0);
        Sw().restX = 128;
        Sw().swingStart = 0.0f;
        Sw().swingTop = 1.0f;
        Sw().impactTime = 1.3f;
        Sw().endTime = 1.8f;
        savedTrail_ = SW_gSwingMgr.trail[0];
        SW_gSwingMgr.trail[0] = {positions_[0], colours_[0], uvs_[0], nullptr};
        for (int i = 0; i < 4; ++i) matrices_[0][i][i] = matrices_[1][i][i] = 1.0f;
    }
    void TearDown() override {
        SW_gpBoostRender = &UI_Obj_RenderBoostUI;
        SW_gSwingMgr.trail[0] = savedTrail_;
        P().character = nullptr;
        GolferStateMachine[0] = savedStack_;
        std::copy(std::begin(savedMap_), std::end(savedMap_), gBoneIDMap2SkelIndex);
        GLOBALS_SetVisualAidVal(1, 0);
        caddieTipUp = 0;
        SW_vCloseModule();
        SwingTest::TearDown();
    }

public:
    // Reached from the case tables' arrangers.
    using SwingTest::P;
    using SwingTest::Shot;
    using SwingTest::Sw;
    void SetState(int32_t s) { golfer_->animStateWords[2] = s; }

protected:
    void Clip(float t) { golfer_->bodyTime.current = t; }
    void Stick(uint8_t x) { gInput.channels[0].stick.subX = x; }
    // Puts the club head at (x, y, z) with the club bone one yard above it.
    void Club(float x, float y, float z) {
        const float head[4] = {x, y, z, 1.0f};
        for (int k = 0; k < 4; ++k) {
            matrices_[0][3][k] = head[k];
            matrices_[1][3][k] = head[k] + (k == 1 ? 1.0f : 0.0f);
        }
    }
    static void ExpectPoint(const float* p, float x, float y, float z) {
        EXPECT_NEAR(p[0], x, 1e-5f);
        EXPECT_NEAR(p[1], y, 1e-5f);
        EXPECT_NEAR(p[2], z, 1e-5f);
    }

    Zeroed<TCharacter> golferMem_;
    Zeroed<TSkeleton> skelMem_;
    Zeroed<TIKSkeletonS> ikMem_;
    TCharacter* golfer_ = nullptr;
    TSkeleton* skel_ = nullptr;
    float matrices_[2][4][4] = {};
    float positions_[kSwingTrailVertices][3] = {};
    uint8_t colours_[kSwingTrailVertices][4] = {};
    float uvs_[kSwingTrailVertices][2] = {};
    SW_SwingTrailBuffers savedTrail_{};
    GolferStateStack savedStack_{};
    int16_t savedMap_[kNumReferencedBones] = {};
};

TEST_F(SwingOverlayTest, AClubHeadJumpIsFilledWithFiveEvenEntriesKeepingTheClubOffset) {
    Club(0, 0, 0);
    SW_vUIUpdateBlurBuffer(0);
    Club(0.1f, 0, 0);  // a small move: one entry
    SW_vUIUpdateBlurBuffer(0);
    ASSERT_EQ(Sw().trailCount, 2);
    Club(1.1f, 0, 0);  // a yard in one frame
    SW_vUIUpdateBlurBuffer(0);
    ASSERT_EQ(Sw().trailCount, 7);
    // Newest first: 1.1, 0.9, 0.7, 0.5, 0.3, then the two real entries 0.1 and 0.
    const float xs[7] = {1.1f, 0.9f, 0.7f, 0.5f, 0.3f, 0.1f, 0.0f};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        ExpectPoint(Sw().clubTrail[i][0], xs[i], 0, 0);
        ExpectPoint(Sw().clubTrail[i][1], xs[i], 1, 0);
    }
}

TEST_F(SwingOverlayTest, TheFirstEntryIsNeverFilledAndTheTrailHoldsAtMostTwentyFive) {
    Club(5, 0, 0);
    SW_vUIUpdateBlurBuffer(0);
    EXPECT_EQ(Sw().trailCount, 1) << "an empty trail takes the head as it is";
    for (int f = 1; f <= 40; ++f) {
        Club(5 + 0.01f * f, 0, 0);
        SW_vUIUpdateBlurBuffer(0);
    }
    EXPECT_EQ(Sw().trailCount, kSwingTrailEntries);
    ExpectPoint(Sw().clubTrail[0][0], 5.4f, 0, 0);
    ExpectPoint(Sw().clubTrail[24][0], 5.16f, 0, 0);
    Club(20, 0, 0);  // a jump on a full trail stays within the 25
    SW_vUIUpdateBlurBuffer(0);
    EXPECT_EQ(Sw().trailCount, kSwingTrailEntries);
}

TEST_F(SwingOverlayTest, TheFanIsTheClubBoneThenEveryHeadFadingTowardTheOldest) {
    // Four entries, newest first at x = 0.75, 0.5, 0.25, 0; club bone at (0.75, 1, 0).
    for (int x = 0; x < 4; ++x) {
        Club(float(x) * 0.25f, 0, 0);
        SW_vUIUpdateBlurBuffer(0);
    }
    Club(0.75f, 0, 0);
    Sw().trailIntensity = 0.5f;
    Sw().swingAidColour[0] = 1.0f;
    Sw().swingAidColour[1] = 0.5f;
    Sw().swingAidColour[2] = 0.0f;
    SW_vUIRender3D(0);
    // Centre: (0.75, 1, 0), uv (1, 1), grey with alpha 128 x 0.5 / 4 = 16.
    ExpectPoint(positions_[0], 0.75f, 1, 0);
    EXPECT_EQ(uvs_[0][0], 1.0f);
    EXPECT_EQ(uvs_[0][1], 1.0f);
    EXPECT_EQ((std::vector<int>{colours_[0][0], colours_[0][1], colours_[0][2], colours_[0][3]}),
              (std::vector<int>{128, 128, 128, 16}));
    // Rim i: head i, uv (0, 1 - 0.05 i), colour (255, 127, 0), alpha 64 x (1 - i / 4) = 64, 48, 32, 16.
    const int alpha[4] = {64, 48, 32, 16};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ExpectPoint(positions_[i + 1], 0.75f - 0.25f * float(i), 0, 0);
        EXPECT_EQ(uvs_[i + 1][0], 0.0f);
        EXPECT_NEAR(uvs_[i + 1][1], 1.0f - 0.05f * float(i), 1e-6f);
        EXPECT_EQ((std::vector<int>{colours_[i + 1][0], colours_[i + 1][1], colours_[i + 1][2],
                                    colours_[i + 1][3]}),
                  (std::vector<int>{255, 127, 0, alpha[i]}));
    }
}

TEST_F(SwingOverlayTest, NoFanIsBuiltWithoutTwoEntriesASwingAidAHumanSwingOrATrailView) {
    DiagCapture diag;
    struct Case {
        const char* what;
        void (*arrange)(SwingOverlayTest&);
        const char* diagnostic;
    } cases[] = {
        {"one entry", [](SwingOverlayTest& t) { t.Sw().trailCount = 1; }, nullptr},
        {"swing aid off", [](SwingOverlayTest&) { GLOBALS_SetVisualAidVal(1, 2); }, nullptr},
        {"computer player", [](SwingOverlayTest& t) { t.Shot().controller = kCtrlComputer; }, nullptr},
        {"golfer at address", [](SwingOverlayTest& t) { t.SetState(kCharAnimState_AddressHold); }, nullptr},
        {"view 2", [](SwingOverlayTest& t) { t.P().viewIndex = 2; }, "view 2 has no trail buffers"},
        {"view -1", [](SwingOverlayTest& t) { t.P().viewIndex = -1; }, "view -1 has no trail buffers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sw().trailCount = 0;
        Club(0, 0, 0);
        SW_vUIUpdateBlurBuffer(0);
        Club(0.1f, 0, 0);
        SW_vUIUpdateBlurBuffer(0);
        Sw().trailIntensity = 0.5f;
        positions_[0][1] = -7.0f;
        diag.clear();
        c.arrange(*this);
        SW_vUIRender3D(0);
        EXPECT_EQ(positions_[0][1], -7.0f) << "nothing built";
        if (c.diagnostic) {
            EXPECT_TRUE(diag.contains(c.diagnostic));
        }
        GLOBALS_SetVisualAidVal(1, 0);
        Shot().controller = 0;
        SetState(kCharAnimState_Swing);
        P().viewIndex = 0;
    }
    SW_vUIRender3D(0);
    EXPECT_EQ(positions_[0][1], 1.0f) << "and with every condition met it is";
}

TEST_F(SwingOverlayTest, TheBackswingColourAndIntensityFollowTheStickAroundRest) {
    struct Case {
        int32_t restX;
        uint8_t x;
        int colourIndex;
        float intensity;
    } cases[] = {
        {128, 128, 1, 0.0f},              // exactly at rest
        {128, 255, 1, 0.5f * 127 / 127},  // all the way right
        {128, 64, 0, 0.5f * 64 / 128},    // half way left
        {100, 0, 0, 0.5f},
        {255, 255, 1, 0.0f},  // no room right of rest
        {0, 0, 1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rest " << c.restX << " x " << int(c.x));
        Sw().restX = c.restX;
        Stick(c.x);
        SW_vUIUpdateIK(0);
        const float* expected = GLOBALS_GetSwingAidColor(c.colourIndex);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(Sw().swingAidColour[k], expected[k]);
        EXPECT_NEAR(Sw().trailIntensity, c.intensity, 1e-6f);
        EXPECT_FALSE(std::isnan(Sw().trailIntensity));
    }
}

TEST_F(SwingOverlayTest, TheFollowThroughFadesItsTrailOverTheSecondAfterImpact) {
    SetState(kCharAnimState_FollowThrough);
    struct Case {
        float t, intensity;
    } cases[] = {
        {1.1f, 0.05f}, {1.3f, 0.05f}, {1.8f, 0.025f}, {2.3f, 0.0f}, {3.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        Clip(c.t);
        SW_vUIUpdateIK(0);
        EXPECT_NEAR(Sw().trailIntensity, c.intensity, 1e-6f);
        for (float v : Sw().swingAidColour) EXPECT_EQ(v, 0.5f);
    }
}

TEST_F(SwingOverlayTest, OnTheWayBackOnlyPuttsTwistTheClubAndOnTheWayDownTheStickAtTheTopDoes) {
    Clip(0.5f);
    Stick(255);
    Shot().shotType = 1;
    SW_vUIUpdateIK(0);
    EXPECT_EQ(Sw().clubTwistInput, 0.0f) << "a full swing's backswing leaves the club";
    Shot().shotType = 0;
    SW_vUIUpdateIK(0);
    EXPECT_NEAR(Sw().clubTwistInput, 0.5f, 1e-6f) << "a putt takes the stick's x";
    Shot().shotType = 1;
    SetState(kCharAnimState_FollowThrough);
    Clip(1.1f);
    Sw().topStickX = 0;
    SW_vUIUpdateIK(0);
    EXPECT_NEAR(Sw().clubTwistInput, -0.5f, 1e-6f) << "the follow-through takes the stick at the top";
    EXPECT_NE(skel_->ik->clavCorrection[1], 0.0f);
}

TEST_F(SwingOverlayTest, TheTwistWeightRisesToTheTopAndFallsToImpact) {
    constexpr int32_t S = kCharAnimState_Swing, F = kCharAnimState_FollowThrough;
    struct Case {
        int32_t state;
        float t, start, top, impact, w;
    } cases[] = {
        {S, 0.0f, 0, 1, 1.3f, 0.0f},
        {S, 0.5f, 0, 1, 1.3f, 0.25f},
        {S, 1.0f, 0, 1, 1.3f, 1.0f},
        {F, 1.0f, 0, 1, 1.3f, 1.0f},
        {F, 1.15f, 0, 1, 1.3f, 0.75f},
        {F, 1.3f, 0, 1, 1.3f, 0.0f},
        {F, 2.0f, 0, 1, 1.3f, 0.0f},
        {kCharAnimState_Fidget, 0.5f, 0, 1, 1.3f, 0.0f},
        // A clip without swing tags: every tag at 0.
        {S, 0.4f, 0, 0, 0, 1.0f},
        {F, 0.4f, 0, 0, 0, 0.0f},
    };
    DiagCapture diag;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " t " << c.t);
        const float w = SW_UITwistWeight(c.state, c.t, c.start, c.top, c.impact);
        EXPECT_NEAR(w, c.w, 1e-5f);
    }
    EXPECT_TRUE(diag.contains("no span"));
}

TEST_F(SwingOverlayTest, TheClubTwistIsSmoothedMirroredForLeftHandersAndFadedWithTheIK) {
    SetState(kCharAnimState_Swing);
    Clip(1.0f);  // at the top: weight 1
    // Full right: v = 0.5, d = 0.5, smoothed = 0.5 x 0.5 / 3; angle = 0.75 x that.
    SW_vUIAdjustClub(golfer_, &Sw(), 255);
    const float smoothed = 0.5f * 0.5f / 3.0f;
    EXPECT_NEAR(Sw().clubTwist, smoothed, 1e-6f);
    EXPECT_NEAR(Sw().clubTwistInput, 0.5f, 1e-6f);
    float q[4];
    Quat_EulerAngles(0, 0.75f * smoothed, 0, q);
    ExpectQuat(skel_->ik->clavCorrection, q[0], q[1], q[2], q[3]);
    ASSERT_NE(q[1], 0.0f) << "a turn about y";

    // A second frame: d = 0.5 - 0.0833 = 0.4167, taken at the floor factor 0.5.
    SW_vUIAdjustClub(golfer_, &Sw(), 255);
    const float second = smoothed + (0.5f - smoothed) * 0.5f / 3.0f;
    EXPECT_NEAR(Sw().clubTwist, second, 1e-6f);

    // The same twist for a left-hander turns the other way; at half IK weight it is half the turn.
    golfer_->leftHanded = 1;
    Sw().clubTwist = 0.0f;
    skel_->ik->ikWeight = 0.5f;
    SW_vUIAdjustClub(golfer_, &Sw(), 255);
    const float* c = skel_->ik->clavCorrection;
    EXPECT_EQ(c[0], 0.0f);
    EXPECT_EQ(c[2], 0.0f);
    EXPECT_NEAR(2.0f * std::atan2(c[1], c[3]), -0.5f * 2.0f * std::atan2(q[1], q[3]), 1e-5f);
}

// ---- the screen read-outs ----

class SwingOverlay2DTest : public SwingOverlayTest {
protected:
    void SetUp() override {
        SwingOverlayTest::SetUp();
        Sw().subState = SW_STATE_BACKSWING;
        Shot().shotType = 1;
        Sw().secondStickX = 40;
        Sw().secondStickY = 200;
        HudInFlight();
    }
    void TearDown() override {
        gHudMovie = HudMovie_Default();
        gUIHud.mState = ZifScreenSubscriber::kClosed;
        gUIHud.SetHudState(UIHud::kHudNone);
        stick.mState = ZifScreenSubscriber::kClosed;
        stick.mShowCount = 0;
        SwingOverlayTest::TearDown();
    }
    // What one frame's overlays asked for.
    Calls Render() {
        gNoted.clear();
        SW_vUIRender2D(0);
        return gNoted;
    }
    // The HUD and its second-stick overlay are open with the ball in flight, so the spin ball and the
    // second stick show; the overlay's dot is hidden.
    void HudInFlight() {
        gHudMovie = &movie_;
        gUIHud.mState = ZifScreenSubscriber::kOpen;
        gUIHud.SetHudState(UIHud::kHudBallInFlight);
        stick.mState = ZifScreenSubscriber::kOpen;
        stick.mShowCount = 0;
        stick.mCw = stick.mCh = 100;
    }
    struct NotingMovie : HudMovie {
        void SetText(const char* path, const char* text) override { gNoted.push_back(std::string(path) + "=" + text); }
        void SetInt(const char*, int32_t) override {}
        void SetFloat(const char*, float) override {}
        float GetFloat(const char*) override { return 0.0f; }
        void Call(const char* function, const char* target, const char*, const char*) override {
            gNoted.push_back(std::string(function) + " " + target);
        }
    } movie_;
    UISecondAnalogStick& stick = gUISecondAnalogStick;
    // A frame after one that showed the dot.
    Calls RenderShown() {
        stick.mShowCount = 1;
        return Render();
    }
};

TEST_F(SwingOverlay2DTest, EachHideConditionLeavesOnlyTheRiskReadOutAndHidesTheStick) {
    const Calls hidden = {"HideDot isnlg"};
    struct Case {
        const char* what;
        void (*arrange)(SwingOverlay2DTest&);
    } cases[] = {
        {"no golfer", [](SwingOverlay2DTest& t) { t.P().character = nullptr; }},
        {"pre-shot",
         [](SwingOverlay2DTest&) {
             GolferStateMachine[0] = {{GSTATE_PRE_SHOT}, 0};
         }},
        {"cut-scene state",
         [](SwingOverlay2DTest&) {
             GolferStateMachine[0] = {{GSTATE_TRINITY_CUT_SCENE_NIS}, 0};
         }},
        {"fly-by",
         [](SwingOverlay2DTest&) {
             GolferStateMachine[0] = {{GSTATE_MID_HOLE_FLY_BY}, 0};
         }},
        {"shot replay", [](SwingOverlay2DTest&) { gg.replaying = 1; }},
        {"paused", [](SwingOverlay2DTest&) { gg.pauseWord = 1; }},
        {"caddie tip", [](SwingOverlay2DTest&) { caddieTipUp = 1; }},
        {"idle, stick not shown", [](SwingOverlay2DTest& t) { t.Sw().subState = SW_STATE_IDLE; }},
        {"computer", [](SwingOverlay2DTest& t) { t.Shot().controller = kCtrlComputer; }},
        {"online", [](SwingOverlay2DTest& t) { t.Shot().controller = kCtrlOnline; }},
    };
    const int32_t pause = gg.pauseWord;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange(*this);
        EXPECT_EQ(RenderShown(), hidden);
        EXPECT_EQ(stick.mShowCount, 0);
        // A dot that is not shown is not hidden again.
        EXPECT_EQ(Render(), Calls{});
        P().character = golfer_;
        GolferStateMachine[0].top = -1;
        gg.replaying = 0;
        gg.pauseWord = pause;
        caddieTipUp = 0;
        Sw().subState = SW_STATE_BACKSWING;
        Shot().controller = 0;
    }
    // The dot shows once, at the stick as fractions of the box, with the rings it was given.
    stick.mA = 0.3f;
    stick.mB = 0.1f;
    EXPECT_EQ(Render(), (Calls{"UI_Obj_RenderBoostUI(0)", "ShowDot isnlg"}));
    EXPECT_FLOAT_EQ(stick.mX, 40.0f / 255.0f);
    EXPECT_FLOAT_EQ(stick.mY, 200.0f / 255.0f);
    EXPECT_FLOAT_EQ(stick.mA, 0.3f);
    EXPECT_FLOAT_EQ(stick.mB, 0.1f);
    EXPECT_EQ(stick.mShowCount, 1);
    EXPECT_EQ(Render(), (Calls{"UI_Obj_RenderBoostUI(0)"}));
}

TEST_F(SwingOverlay2DTest, BoostRingsCarryAndSecondStickFollowTheSwingsStage) {
    // The stick option mirrors the second stick's x.
    GetGamePlayer(0)->stickOption = 1;
    EXPECT_EQ(Render(), (Calls{"UI_Obj_RenderBoostUI(0)", "ShowDot isnlg"}));
    EXPECT_FLOAT_EQ(stick.mX, 215.0f / 255.0f);
    GetGamePlayer(0)->stickOption = 0;
    // The HUD's trajectory view hides its spin ball (no rings) and its second stick (the player's stays
    // hidden).
    gUIHud.ShowSkills18TrajectoryHud();
    EXPECT_EQ(RenderShown(), (Calls{"HideDot isnlg"}));
    gUIHud.HideSkills18TrajectoryHud();
    gUIHud.SetHudState(UIHud::kHudBallInFlight);
    // A putt's swing shows no second stick.
    Shot().shotType = 0;
    EXPECT_EQ(RenderShown(), (Calls{"UI_Obj_RenderBoostUI(0)", "HideDot isnlg"}));
    // An idle putt with the second stick shown shows the rings.
    Sw().subState = SW_STATE_IDLE;
    Sw().secondStickShown = 1;
    EXPECT_EQ(RenderShown(), (Calls{"UI_Obj_RenderBoostUI(0)", "HideDot isnlg"}));
    // After the swing: the carry from the launch point (3-4-5 across the ground), rings only for a
    // non-putt with the boost display on.
    Sw().subState = SW_STATE_POSTSWING;
    Shot().shotType = 1;
    for (int k = 0; k < 3; ++k) Shot().startPosition[k] = 0.0f;
    Shot().ball.position[0] = 3.0f;
    Shot().ball.position[1] = 9.0f;
    Shot().ball.position[2] = 4.0f;
    // The carry is written in the language's yards.
    const int32_t language = currentLanguage;
    uitest::KeepStringTable(0, {{"UI_HdYrds", "%d yards"}});
    uitest::UseLanguage(0);
    SW_vSetDisplayBoostUI(0, 0);
    EXPECT_EQ(RenderShown(), (Calls{"iHud.swingAnalyzer.shotDistance=5 yards", "HideDot isnlg"}));
    SW_vSetDisplayBoostUI(0, 1);
    EXPECT_EQ(Render(), (Calls{"UI_Obj_RenderBoostUI(0)", "iHud.swingAnalyzer.shotDistance=5 yards"}));
    Locale_Reset();
    currentLanguage = language;
}

}  // namespace
