// Shot changes and target placement: the pointer's arrows and dead zones, dragging, the pad and the
// view button's two uses.
#include "core/Input.h"
#include "tests/flow/FlowFixture.h"

namespace {

class TargetTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        GM_ResetTargetingState();
        gg.widescreen = 0;
        std::memset(static_cast<void*>(&gInput.channels[0]), 0, offsetof(InputChannel, motorOnCount));
    }
    void TearDown() override {
        gInput.channels[0].sampleCount = 0;
        gInput.channels[0].padWord = 0;
        FlowTest::TearDown();
    }
    // Puts the pointer of controller 0 at screen position (x, y).
    void Point(float x, float y) {
        InputChannel& c = gInput.channels[0];
        c.sampleCount = 1;
        c.samples[0].dpd_valid_fg = 2;
        c.samples[0].pos.x = (x + 50.0f - 306.0f) / 306.0f;
        c.samples[0].pos.y = (y + 50.0f - 298.0f) / 298.0f;
    }
    void NoPointer() {
        gInput.channels[0].samples[0].dpd_valid_fg = 0;
        for (uint8_t& v : gInput.channels[0].cursorValid) v = 0;
    }
    // Controller 0 presses (this frame) or holds the button of a function, or nothing.
    void Pad(int32_t fn, bool pressed) {
        const uint32_t mask = Input_uiMap(static_cast<PadButtons_e>(fn), 0);
        gInput.channels[0].padWord = (pressed ? mask : 0) | (mask << 16);
    }
    void NoPad() { gInput.channels[0].padWord = 0; }
    std::vector<int32_t> AimEvents() const {
        std::vector<int32_t> out;
        for (const auto& e : gFlowRecord.events)
            if (e.event >= 19 && e.event <= 22) out.push_back(e.event);
        return out;
    }
};

TEST_F(TargetTest, PointerArrowsAndDeadZones) {
    const float full = CameraTuning_Get().m_CursorTargetScale;
    struct Case {
        float x, y;
        std::vector<int32_t> events;
        float speed;
    } cases[] = {
        {0.0f, 248.0f, {19}, full},    // the left edge turns left at full speed
        {512.0f, 248.0f, {20}, full},  // the right edge turns right at full speed
        {128.0f, 248.0f, {19}, full * 0.5f},
        {256.0f - 84.0f * CameraTuning_Get().m_CursorAimSpeed, 248.0f, {}, 0.0f},  // on the dead zone's edge
        {256.0f, 248.0f - 64.0f * CameraTuning_Get().m_CursorAimSpeedFast, {}, 0.0f},
        {256.0f, 0.0f, {21}, full},
        {256.0f, 496.0f, {22}, full},
    };
    for (const Case& c : cases) {
        gFlowRecord.events.clear();
        Point(c.x, c.y);
        const bool raised = GM_UpdateTargetUsingCursor(0, 0, 0, 1);
        EXPECT_EQ(AimEvents(), c.events) << c.x << "," << c.y;
        EXPECT_EQ(raised, !c.events.empty());
        EXPECT_NEAR(P(0).shotValue, c.speed, 1e-4f) << c.x << "," << c.y;
    }
    // Without arrows only the rectangles are kept current and the speed cleared.
    Point(0.0f, 248.0f);
    gFlowRecord.events.clear();
    EXPECT_FALSE(GM_UpdateTargetUsingCursor(0, 0, 0, 0));
    EXPECT_TRUE(AimEvents().empty());
    EXPECT_EQ(P(0).shotValue, 0.0f);
    // A widescreen display moves the arrow area's left edge off screen.
    gg.widescreen = 1;
    GM_UpdateTargetUsingCursor(0, 0, 0, 0);
    EXPECT_NEAR(center_target_arrow4.left, 0.5f * (512.0f - 512.0f * 1.3333333f), 1e-3f);
}

TEST_F(TargetTest, DragNeedsTwoOrTwoAndAHalfThresholdsByClub) {
    const float threshold = CameraTuning_Get().m_CursorSideSpeed;
    struct Case {
        Club_t club;
        float factor;
    } cases[] = {{0, 2.0f}, {18, 2.5f}, {kGMPutter, 2.5f}};
    for (const Case& c : cases) {
        P(0).shot.club = c.club;
        GM_SetTargetDraggable(1, 100.0f, 200.0f);
        gFlowRecord.events.clear();
        Point(100.0f + threshold * c.factor, 200.0f);  // exactly at the threshold: no move
        GM_DragTargetUsingCursor(0);
        EXPECT_TRUE(AimEvents().empty()) << c.club;
        Point(100.0f + threshold * c.factor + 0.5f, 200.0f);
        GM_DragTargetUsingCursor(0);
        EXPECT_EQ(AimEvents(), (std::vector<int32_t>{20})) << c.club;
    }
}

TEST_F(TargetTest, PointerLostStopsTheTargetOnlyAtTheFrameLimit) {
    const int32_t limit = CameraTuning_Get().m_CursorOutOfRangeFrames;
    GM_SetTargetDraggable(1, 100.0f, 200.0f);
    P(0).shotValue = 1.5f;
    NoPointer();
    for (int32_t f = 1; f < limit; ++f) {
        GM_DragTargetUsingCursor(0);
        EXPECT_EQ(P(0).shotValue, 1.5f) << f;
        EXPECT_FALSE(GM_IsCursorOutOfRange());
    }
    GM_DragTargetUsingCursor(0);
    EXPECT_EQ(P(0).shotValue, 0.0f);
    EXPECT_TRUE(GM_IsCursorOutOfRange());
    float x = 0.0f, y = 0.0f;
    EXPECT_EQ(GM_IsTargetDraggable(&x, &y), 1);
    EXPECT_EQ(x, 100.0f);
}

TEST_F(TargetTest, PadHeldTenFramesRaisesTenRotations) {
    Pad(13, false);
    for (int f = 0; f < 10; ++f) EXPECT_TRUE(GM_UpdateTargetUsingDpad(0, 1, 0));
    EXPECT_EQ(AimEvents(), std::vector<int32_t>(10, 19));
    EXPECT_EQ(P(0).shotValue, MAX_LEFT_RIGHT_SPEED);
    EXPECT_FALSE(GM_UpdateTargetUsingDpad(0, 0, 0));
}

TEST_F(TargetTest, ViewButtonHeld19FramesSwitchesTheSwingCameraAnd20OpensTheElevator) {
    for (int32_t frames : {19, 20}) {
        FlowRecord_Reset();
        mode_.m_playerWords[0][0] = 0;
        CameraController_t& cc = gViewControllers[0].sCameraController;
        cc.m_AltSwingCam = 0;
        GOLFERSTATE_Set(11, 0);
        Pad(54, true);
        GM_CheckForShotChanges(0);
        for (int32_t f = 1; f < frames; ++f) {
            Pad(54, false);
            GM_CheckForShotChanges(0);
        }
        NoPad();
        GM_CheckForShotChanges(0);
        // The swing-camera cycle ran (with no camera data it goes once round to the default camera, 4).
        EXPECT_EQ(cc.m_AltSwingCam, frames == 19 ? 4 : 0) << frames;
        EXPECT_EQ(GolferStateMachine[0].top, frames == 20 ? 1 : 0) << frames;  // pushed over the swing
        EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), frames == 20 ? 6 : 11) << frames;
    }
}

TEST_F(TargetTest, ElevatorIsNeverOpenedInTheHoopsCourse) {
    struct Hoops : RecordingMode {
        bool IsSkills18() override { return true; }
    } hoops;
    hoops.SetGameData(GameMgr()->GetGameData());
    GameMgr()->SetGameModeForTest(&hoops);
    Pad(54, true);
    EXPECT_FALSE(GM_bIsElevatorCamButtonPressed(0));
    for (int f = 0; f < 30; ++f) {
        Pad(54, false);
        EXPECT_FALSE(GM_bIsElevatorCamButtonPressed(0));
    }
    GameMgr()->SetGameModeForTest(&mode_);
}

}  // namespace
