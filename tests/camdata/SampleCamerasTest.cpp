// The sample disc's round cameras (data/cameras.txt) as a player sees them: loaded as the game loads
// them, chosen as the swing and set-up cameras choose them, and run for a few frames, they must show the
// golfer and the ball at address from the tee, the fairway and the green of each sample hole, and turn
// with the aim.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "camera/CameraController.h"
#include "camera/CameraScript.h"
#include "camera/GolfCamera.h"
#include "tests/camdata/CamDataFixture.h"
#include "tests/support/BallUpdates.h"
#include "tools/writers/SampleDiscParts.h"

namespace {

const std::string kData = std::string(KORVO_SOURCE_DIR) + "/data";
constexpr Club_t kDriver = 0, kIron = 13, kPutter = 25;

struct Point {
    float x, y, z;
};

// The first tee and pin of a sample hole file ("tee N X Z", "pin N X Z").
bool TeeAndPin(const std::string& file, Point* tee, Point* pin) {
    std::ifstream in(kData + "/course/" + file);
    bool haveTee = false, havePin = false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        int n = -1;
        float x = 0, z = 0;
        if (!(words >> kind >> n >> x >> z) || n != 0) continue;
        if (kind == "tee") *tee = {x, 0.0f, z}, haveTee = true;
        if (kind == "pin") *pin = {x, 0.0f, z}, havePin = true;
    }
    return haveTee && havePin;
}

class SampleCamerasTest : public CamDataTest {
protected:
    void SetUp() override {
        CamDataTest::SetUp();
        CameraController_Init();
        CameraController_InitOneCamera(&cc);
        gg.pauseWord = 0;
        gg.frameTime = 0.02f;
        gg.framesPerSec = 50.0f;
        SetBallUpdatesThisFrame(false);  // the ball lies still at address
        std::vector<gcb::ClientChunk> chunks;
        std::string error;
        ASSERT_TRUE(sampledisc::CameraTables(kData, false, &chunks, &error)) << error;
        for (const gcb::ClientChunk& c : chunks) {
            TStreamData* d = CamChunk(c.id, c.data);
            if (c.id == FourCC("CAMV")) DynamicCam_LoadCAMVfromStream(d);
            else if (c.id == FourCC("CAML")) DynamicCam_LoadCAMLfromStream(d);
            else if (c.id == FourCC("CAMS")) DynamicCam_LoadCAMSfromStream(d);
            else if (c.id == FourCC("CAMA")) DynamicCam_LoadCAMAfromStream(d);
            else gGolfAllocator.Free(d, 0);
        }
        ASSERT_NE(gDynamicCamManager->m_pSequences, nullptr);
    }
    void TearDown() override {
        CameraController_DeInit();
        CamDataTest::TearDown();
    }

    // Sets up a shot from `address` towards `target` with `club`, starts the camera the shot state
    // chooses, and runs it for half a second.
    bool StartCamera(CameraShotState_e state, Point address, Point target, Club_t club) {
        CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(0);
        const float a[4] = {address.x, address.y, address.z, 1.0f}, t[4] = {target.x, target.y, target.z, 1.0f};
        std::memcpy(shot->startPosition, a, 16);
        std::memcpy(shot->ball.position, a, 16);
        std::memcpy(shot->secondPosition, t, 16);
        std::memcpy(shot->target, t, 16);
        shot->club = club;
        shot->shotType = club == kPutter ? 0 : 1;
        CameraSequence_t* seq = DynamicCam_ChoosePreFlightSequence(0, 0, state);
        if (!seq) return false;
        CameraChainLink* link = DynamicCam_ChooseScriptInSequence(seq, CAMEVENT_SWING, nullptr, nullptr, nullptr,
                                                                  nullptr, nullptr, 0);
        if (!link) return false;
        script = link->m_pScript;
        cc.m_Settings = CameraScriptSettings_t{};
        CameraScript_InterpToNewScript(&cc.m_Settings, link, 0, pos, look, CAMINTERP_CUT, 0.0f, 100.0f,
                                       CAMEVENT_NONE, 0.0f);
        for (int frame = 0; frame < 25; ++frame)
            CamScript_RunScript(0, pos, look, &cc.m_Settings, 0.02f, &cc.m_ScratchLink, 0);
        return true;
    }

    // A shot from the origin along +z to a cup `cupZ` yards away: the address camera started with
    // `club`, then the ball launched (flying, `bounces` ground bounces so far) and the flight camera
    // begun. The ball is the shot's own, for the test to move frame by frame.
    PhysicsBall_t* StartBallFlight(float cupZ, Club_t club, int32_t bounces) {
        terrain_->Cups[2][1] = 0.0f;
        terrain_->Cups[2][2] = cupZ;
        if (!StartCamera(CameraShotState_e(3), {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, cupZ}, club)) return nullptr;
        std::memcpy(cc.m_Pos, pos, 16);
        std::memcpy(cc.m_LookAt, look, 16);
        PhysicsBall_t& ball = GetGamePlayerCoreShotInfo(0)->ball;
        ball = PhysicsBall_t{};
        ball.currentMaterial = -1;
        ball.motionState = kBallFlying;
        ball.groundBounceCount = bounces;
        ball.position[3] = ball.launchPoint[3] = 1.0f;
        SetBallUpdatesThisFrame(true);
        GolfCamera_InitBallFlightCamera(&cc, 0);
        return &ball;
    }

    // Where a point falls in the picture: x and y from -1 to 1 across the screen (4:3, the script's
    // horizontal field of view), false when it lies behind the camera.
    bool Project(Point p, float* x, float* y) const {
        float f[3] = {look[0] - pos[0], look[1] - pos[1], look[2] - pos[2]};
        const float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
        for (float& v : f) v /= fl;
        // Right = forward x up, up' = right x forward.
        float r[3] = {f[2], 0.0f, -f[0]};
        const float rl = std::sqrt(r[0] * r[0] + r[2] * r[2]);
        for (float& v : r) v /= rl;
        const float u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
        const float d[3] = {p.x - pos[0], p.y - pos[1], p.z - pos[2]};
        const float depth = d[0] * f[0] + d[1] * f[1] + d[2] * f[2];
        if (depth <= 0.0f) return false;
        const float half = std::tan(0.5f * script->m_FovStart);
        *x = (d[0] * r[0] + d[1] * r[1] + d[2] * r[2]) / depth / half;
        *y = (d[0] * u[0] + d[1] * u[1] + d[2] * u[2]) / depth / (0.75f * half);
        return true;
    }

    // The ball, the golfer's feet and head (standing beside the ball, on either side) all inside the
    // picture, clear of its edges.
    void ExpectGolferAndBallInView(Point a, const std::string& what) {
        const Point points[] = {{a.x, a.y, a.z},
                                {a.x + 0.6f, a.y, a.z},
                                {a.x - 0.6f, a.y, a.z},
                                {a.x + 0.6f, a.y + 1.7f, a.z},
                                {a.x - 0.6f, a.y + 1.7f, a.z},
                                {a.x, a.y + 1.7f, a.z + 0.6f},
                                {a.x, a.y + 1.7f, a.z - 0.6f}};
        for (const Point& p : points) {
            float x = 0, y = 0;
            ASSERT_TRUE(Project(p, &x, &y)) << what << ": behind the camera";
            EXPECT_LT(std::fabs(x), 0.9f) << what << " " << p.x << "," << p.y << "," << p.z;
            EXPECT_LT(std::fabs(y), 0.9f) << what << " " << p.x << "," << p.y << "," << p.z;
        }
        // The camera is not inside the golfer, nor far off.
        const float dx = pos[0] - a.x, dz = pos[2] - a.z;
        const float away = std::sqrt(dx * dx + dz * dz);
        EXPECT_GT(away, 2.0f) << what;
        EXPECT_LT(away, 10.0f) << what;
        EXPECT_GT(pos[1], a.y + 0.5f) << what;
    }

    CameraController_t cc;
    CameraScript_t* script = nullptr;
    float pos[4] = {0, 0, 0, 1}, look[4] = {0, 0, 1, 1};
};

TEST_F(SampleCamerasTest, TheGolferAndTheBallAreInViewAtAddressOnEverySampleHole) {
    for (const char* hole : {"par3.txt", "par4.txt", "par5.txt"}) {
        Point tee{}, pin{};
        ASSERT_TRUE(TeeAndPin(hole, &tee, &pin)) << hole;
        // Ground heights vary: the fairway lies a little above the tee, the green below the fairway.
        const Point fairway{tee.x + 0.55f * (pin.x - tee.x), tee.y + 3.0f, tee.z + 0.55f * (pin.z - tee.z)};
        const Point green{pin.x + 2.0f, pin.y + 1.0f, pin.z - 6.0f};
        const Point cup{pin.x, pin.y + 1.0f, pin.z};
        struct Case {
            const char* where;
            Point address, target;
            Club_t club;
        } cases[] = {
            {"tee", tee, pin, kDriver},
            {"fairway", fairway, cup, kIron},
            {"green", green, cup, kPutter},
        };
        for (const Case& c : cases)
            for (CameraShotState_e state : {CameraShotState_e(2), CameraShotState_e(3)}) {
                const std::string what = std::string(hole) + " " + c.where + " state " + std::to_string(state);
                ASSERT_TRUE(StartCamera(state, c.address, c.target, c.club)) << what << ": no camera";
                EXPECT_TRUE(script->m_bDynamic) << what;
                ExpectGolferAndBallInView(c.address, what);
                // Looking along the line of play: the target lies ahead, near the middle of the picture.
                float x = 0, y = 0;
                ASSERT_TRUE(Project(c.target, &x, &y)) << what << ": the target is behind the camera";
                EXPECT_LT(std::fabs(x), 0.3f) << what;
            }
    }
}

// At putt address a right-handed golfer stands beside the ball, on the left of it as the camera behind the
// ball sees it (for a putt along +z, at +x). The putt camera stands off the line on the other side, so the
// cup shows clear of the golfer's body instead of behind it. (Project's x grows towards +x for a camera
// looking along +z, which is the picture's left.)
TEST_F(SampleCamerasTest, AtPuttAddressTheCupShowsBesideTheGolfer) {
    struct Case {
        Point address, cup;
    } cases[] = {{{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 7.0f}},
                 {{10.0f, 2.0f, 20.0f}, {4.0f, 2.2f, 22.0f}},
                 {{-3.0f, 0.0f, 4.0f}, {-3.5f, 0.0f, 1.5f}}};
    for (const Case& c : cases)
        for (CameraShotState_e state : {CameraShotState_e(2), CameraShotState_e(3)}) {
            ASSERT_TRUE(StartCamera(state, c.address, c.cup, kPutter));
            float dx = c.cup.x - c.address.x, dz = c.cup.z - c.address.z;
            const float l = std::sqrt(dx * dx + dz * dz);
            dx /= l, dz /= l;
            // The golfer's body as the sample golfer stands: a third of a yard to the side of the ball, a
            // fifth of a yard either side of that, up to the head.
            const Point stance{c.address.x + 0.33f * dz, c.address.y, c.address.z - 0.33f * dx};
            float cupX = 0, cupY = 0, x = 0, y = 0;
            ASSERT_TRUE(Project(c.cup, &cupX, &cupY));
            EXPECT_LT(std::fabs(cupX), 0.5f) << "the cup well inside the picture";
            for (const float side : {-0.2f, 0.2f})
                for (const float up : {0.0f, 1.0f, 1.8f}) {
                    const Point body{stance.x + side * dz, stance.y + up, stance.z - side * dx};
                    ASSERT_TRUE(Project(body, &x, &y));
                    EXPECT_LT(cupX, x - 0.15f) << "state " << int(state) << ", body " << side << " " << up;
                }
        }
}

// A short putt rolling into the cup, watched by the roll camera: the golfer who stands beside the ball's
// starting point stays whole in the picture, head and feet, and the camera keeps clear of the body.
TEST_F(SampleCamerasTest, TheRollCameraShowsTheWholeGolferOnAShortPutt) {
    for (float length : {1.0f, 3.0f}) {
        SCOPED_TRACE(length);
        PhysicsBall_t* rolling = StartBallFlight(length, kPutter, 1);
        ASSERT_NE(rolling, nullptr);
        PhysicsBall_t& ball = *rolling;
        // Rolling along +z, slowing evenly to rest at the cup in two seconds.
        const float decel = length / 2.0f, v0 = 2.0f * length / 2.0f;
        for (int frame = 1; frame <= 100; ++frame) {
            const float t = 0.02f * float(frame), v = std::max(0.0f, v0 - decel * t);
            ball.position[2] = std::min(length, v0 * t - 0.5f * decel * t * t);
            if (v == 0.0f) ball.motionState = kBallStopped;
            ball.velocity[2] = v * 0.02f * 36.0f;
            ball.shownSpeed = v;
            GolfCamera_ProcessBallFlightCamera(&cc, 0);
            if (frame < 10) continue;
            std::memcpy(pos, cc.m_Pos, 16);
            std::memcpy(look, cc.m_LookAt, 16);
            const CameraChainLink* shown =
                cc.m_Settings.m_pNextLink ? cc.m_Settings.m_pNextLink : cc.m_Settings.m_pCurLink;
            ASSERT_NE(shown, nullptr);
            script = shown->m_pScript;
            // The golfer stands a third of a yard to the side of the address (at +x for a putt along +z).
            for (const float up : {0.0f, 1.9f}) {
                float x = 0, y = 0;
                ASSERT_TRUE(Project({0.33f, up, 0.0f}, &x, &y)) << "frame " << frame << ": behind the camera";
                EXPECT_LT(std::fabs(x), 0.95f) << "frame " << frame << ", height " << up;
                EXPECT_LT(std::fabs(y), 0.95f) << "frame " << frame << ", height " << up;
            }
            const float dx = pos[0] - 0.33f, dz = pos[2];
            EXPECT_GT(std::sqrt(dx * dx + dz * dz), 1.5f) << "frame " << frame << ": the camera at the golfer";
        }
    }
}

TEST_F(SampleCamerasTest, AimingTurnsTheAddressCameraRoundTheBall) {
    const Point address{0.0f, 1.0f, 5.0f};
    ASSERT_TRUE(StartCamera(CameraShotState_e(3), address, {0.0f, 0.0f, 205.0f}, kDriver));
    const float straight[3] = {pos[0], pos[1], pos[2]};
    // Aiming 30 yards right of the line: the camera swings round behind the ball onto the new line.
    Point aimed{30.0f, 0.0f, 205.0f};
    const float aim[4] = {aimed.x, aimed.y, aimed.z, 1.0f};
    // The aiming sets the shot's target and its second copy alike.
    std::memcpy(GetGamePlayerCoreShotInfo(0)->secondPosition, aim, 16);
    std::memcpy(GetGamePlayerCoreShotInfo(0)->target, aim, 16);
    for (int frame = 0; frame < 25; ++frame)
        CamScript_RunScript(0, pos, look, &cc.m_Settings, 0.02f, &cc.m_ScratchLink, 0);
    EXPECT_LT(pos[0], straight[0] - 0.3f);  // behind the ball, away from the new target
    ExpectGolferAndBallInView(address, "aimed right");
    float x = 0, y = 0;
    ASSERT_TRUE(Project(aimed, &x, &y));
    EXPECT_LT(std::fabs(x), 0.3f);
}

// A drive down a 350-yard hole, watched from the swing camera through the flight and the roll: the ball
// stays in the picture and the camera keeps up with it, on the long hole as on a short one.
TEST_F(SampleCamerasTest, TheFlightCamerasKeepTheBallInViewFromLaunchToRest) {
    for (float cup : {120.0f, 350.0f}) {
        SCOPED_TRACE(cup);
        PhysicsBall_t* flying = StartBallFlight(cup, kDriver, 0);
        ASSERT_NE(flying, nullptr);
        PhysicsBall_t& ball = *flying;
        // 55 yards a second forward and 20 up under gravity: about 200 yards of carry, then a roll that
        // slows to rest in under three seconds.
        float v[3] = {0.0f, 20.0f, 55.0f};
        bool landed = false;
        for (int frame = 1; frame <= 400; ++frame) {
            const float dt = 0.02f;
            if (!landed) {
                v[1] -= 10.7f * dt;
                for (int k = 0; k < 3; ++k) ball.position[k] += v[k] * dt;
                if (ball.position[1] <= 0.0f) {
                    ball.position[1] = 0.0f;
                    landed = true;
                    ball.groundBounceCount = 1;
                    v[1] = 0.0f;
                    CameraController_PostEvent(&cc, CAMEVENT_FIRSTBOUNCE, 0);
                }
            } else {
                v[2] = std::max(0.0f, v[2] - 20.0f * dt);
                ball.position[2] += v[2] * dt;
                if (v[2] == 0.0f) ball.motionState = kBallStopped;
            }
            ball.altitude = ball.position[1];
            for (int k = 0; k < 3; ++k) ball.velocity[k] = v[k] * dt * 36.0f;
            ball.shownSpeed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            GolfCamera_ProcessBallFlightCamera(&cc, 0);
            if (frame < 25) continue;  // the swing camera's first look up after the ball
            std::memcpy(pos, cc.m_Pos, 16);
            std::memcpy(look, cc.m_LookAt, 16);
            const CameraChainLink* shown =
                cc.m_Settings.m_pNextLink ? cc.m_Settings.m_pNextLink : cc.m_Settings.m_pCurLink;
            ASSERT_NE(shown, nullptr);
            script = shown->m_pScript;
            const Point b{ball.position[0], ball.position[1], ball.position[2]};
            float x = 0, y = 0;
            ASSERT_TRUE(Project(b, &x, &y)) << "frame " << frame << ": the ball is behind the camera";
            EXPECT_LT(std::fabs(x), 0.5f) << "frame " << frame;
            EXPECT_LT(std::fabs(y), 0.5f) << "frame " << frame;
            if (frame >= 100) {
                const float dx = pos[0] - b.x, dy = pos[1] - b.y, dz = pos[2] - b.z;
                EXPECT_LT(std::sqrt(dx * dx + dy * dy + dz * dz), 40.0f) << "frame " << frame << ": left behind";
            }
        }
        EXPECT_EQ(ball.motionState, kBallStopped);
    }
}

}  // namespace
