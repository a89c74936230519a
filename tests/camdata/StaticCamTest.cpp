// Static cameras and fly-by points from their actors, the override text, the curves, the static-camera
// chooser and the fly-by walk.
#include <cmath>
#include <sstream>
#include <string>

#include "camera/CameraScript.h"
#include "camera/GolfCamera.h"
#include "core/Resources.h"
#include "core/UKernel.h"
#include "core/UNetwork.h"
#include "tests/camdata/CamDataFixture.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/GcbWriter.h"
#include "tools/writers/HoleManifestWriter.h"
#include "tools/writers/TerrainWriter.h"

namespace {

using camwriter::FlybyActor;
using camwriter::StaticCamActor;

// A resource list of two entries whose second is a 'Cnet' chunk of a square region.
struct Region {
    TStreamData* chunk = nullptr;
    struct {
        uint32_t count = 2;
        TResourceRefS entries[2] = {};
    } list;
    TBasicChromoS creation{nullptr, nullptr, nullptr, nullptr};

    explicit Region(float x0, float z0, float x1, float z1) {
        chunk = CamChunk(FourCC("Cnet"), writers::WriteNetworkChunkData(3, {x0, z0, x1, z0, x1, z1, x0, z1}));
        list.entries[1].chunkId = FourCC("Cnet");
        list.entries[1].resource = chunk;
        creation.resources = reinterpret_cast<TResourceListS*>(&list);
    }
    ~Region() { gGolfAllocator.Free(chunk, 0); }
};

class StaticCamTest : public CamDataTest {
protected:
    static void AddStatic(const StaticCamActor& a, TBasicChromoS* creation) {
        StaticCam_ParseStaticCameraActor(CamChunk(FourCC("Cact"), camwriter::WriteStaticCamActor(a), a.key), creation);
    }
    static void AddFlyby(const FlybyActor& a) {
        StaticCam_ParseFlybyCameraActor(CamChunk(FourCC("Cact"), camwriter::WriteFlybyActor(a), a.key));
    }
    static StaticCamManager_t& S() { return *gStaticCamManager; }
    static void Ball(float x, float z) {
        float* p = GetGamePlayerCoreShotInfo(0)->ball.position;
        p[0] = x;
        p[2] = z;
    }
};

TEST_F(StaticCamTest, StaticCameraActorFillsItsLinkAndScript) {
    Region region(-10, -10, 10, 10);
    StaticCamActor a;
    a.position[0] = 5.0f;
    a.position[1] = 12.0f;
    a.angles[1] = 90.0f;  // turned a quarter about y: looking along x
    a.fovStart = 90.0f;
    a.fovEnd = 45.0f;
    a.flags = 0x400000 | 0x20;
    a.lookTracking = 7;
    a.duration = 4.0f;
    a.param = 0.5f;
    a.timeRate = 3;
    a.interpType = 2;
    a.cameraNumber = 12;
    a.dofPercent = 30.0f;
    AddStatic(a, &region.creation);
    ASSERT_EQ(S().m_NumStaticCams, 1);
    const CameraChainLink& l = S().m_StaticLinks[0];
    const CameraScript_t& s = S().m_StaticScripts[0];
    EXPECT_STREQ(l.m_pName, "Static Cam");
    EXPECT_EQ(l.m_pScript, &s);
    EXPECT_EQ(l.m_ShotState, 39);
    EXPECT_EQ(l.m_InterpType, 2);
    EXPECT_EQ(l.m_TimeRate, 3);
    EXPECT_EQ(l.m_Duration, 4.0f);
    EXPECT_EQ(l.m_Param, 0.5f);
    EXPECT_EQ(s.m_Flags61, 1);
    EXPECT_EQ(s.m_LookTracking, 7);
    EXPECT_FLOAT_EQ(s.m_FovStart, 3.14159265f / 2);
    EXPECT_FLOAT_EQ(s.m_FovEnd, 3.14159265f / 4);
    EXPECT_EQ(s.m_MaxHeight, 10000.0f);
    EXPECT_EQ(s.m_CameraNumber, 12);
    EXPECT_EQ(s.m_DofPercent, 30.0f);
    EXPECT_FLOAT_EQ(s.m_Value70, 0.2f);
    EXPECT_FLOAT_EQ(s.m_Value74, 0.35f);
    // One yard along the turned forward axis from the camera.
    EXPECT_NEAR(std::fabs(s.m_LookAt[0] - 5.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(s.m_LookAt[1], 12.0f, 1e-5f);
    EXPECT_NEAR(s.m_LookAt[2], 0.0f, 1e-5f);
    EXPECT_NE(S().m_pRegion[0], nullptr);
    StaticCam_ParseStaticCameras();
    EXPECT_EQ(l.m_pNext, nullptr);
    EXPECT_EQ(l.m_pPrev, nullptr);
    EXPECT_EQ(S().m_bStaticCamsLinked, 1);
}

TEST_F(StaticCamTest, ActorChunkThroughTheKernelFindsItsRegion) {
    // The writer's actor chunk names a filed 'Cnet' network as the second resource of its list.
    Stream_InitModule();
    Resources_InitModule();
    Kernel_InitModule();
    Resources_Add(CamChunk(FourCC("Cnet"), writers::WriteNetworkChunkData(3, {-5, -5, 5, -5, 5, 5, -5, 5}), 9));
    StaticCamActor a;
    a.key = 4;
    a.regionSubId = 9;
    Kernel_DownloadInstance(CamChunk(FourCC("Cact"), camwriter::WriteStaticCamActor(a), a.key));
    ASSERT_EQ(S().m_NumStaticCams, 1);
    ASSERT_NE(S().m_pRegion[0], nullptr);
    EXPECT_EQ(S().m_pRegion[0]->count.get(), 4);
    StaticCam_FreeForHole();
    Kernel_CloseModule();
    Resources_CloseModule();
    Stream_CloseModule();
}

TEST_F(StaticCamTest, BadActorsAreRefused) {
    DiagCapture diag;
    StaticCamActor a;
    std::vector<uint8_t> bytes = camwriter::WriteStaticCamActor(a);
    // A first sub-record that is not the 'tACT' one.
    std::vector<uint8_t> other = bytes;
    other[0] = 'a';
    StaticCam_ParseStaticCameraActor(CamChunk(FourCC("Cact"), other), nullptr);
    // Data that ends before the camera number.
    StaticCam_ParseStaticCameraActor(CamChunk(FourCC("Cact"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 99)),
                                     nullptr);
    std::vector<uint8_t> fly = camwriter::WriteFlybyActor(FlybyActor{});
    StaticCam_ParseFlybyCameraActor(CamChunk(FourCC("Cact"), std::vector<uint8_t>(fly.begin(), fly.begin() + 56)));
    EXPECT_EQ(S().m_NumStaticCams, 0);
    EXPECT_EQ(S().m_NumFlybyCams, 0);
    EXPECT_EQ(DynamicCam_Problems(), 3);
    // A 31st static camera and a 25th fly-by point.
    for (int i = 0; i < 31; ++i) AddStatic(a, nullptr);
    for (int i = 0; i < 25; ++i) AddFlyby(FlybyActor{});
    EXPECT_EQ(S().m_NumStaticCams, 30);
    EXPECT_EQ(S().m_NumFlybyCams, 24);
    EXPECT_EQ(DynamicCam_Problems(), 5);
    // A region whose points overrun its resource is none.
    Region region(0, 0, 1, 1);
    region.chunk->dataSize -= 1;
    StaticCam_FreeForHole();
    AddStatic(a, &region.creation);
    EXPECT_EQ(S().m_pRegion[0], nullptr);
    region.chunk->dataSize += 1;
}

TEST_F(StaticCamTest, FlybyPointsKeepRouteNumbersAndAngles) {
    FlybyActor a;
    a.route = 9;
    a.number = 2;
    a.next = 4;
    a.param = 1.7f;
    a.angles[0] = 180.0f;
    a.fov = 60.0f;
    AddFlyby(a);
    a.route = 3;
    a.param = -0.5f;
    AddFlyby(a);
    const CameraChainLink& l = S().m_FlybyLinks[0];
    const CameraScript_t& s = S().m_FlybyScripts[0];
    EXPECT_STREQ(l.m_pName, "Flyby Cam");
    EXPECT_EQ(l.m_InterpType, CAMINTERP_SPLINE);
    EXPECT_EQ(l.m_TimeRate, 1);
    EXPECT_EQ(l.m_bHasPrev, 1);
    EXPECT_EQ(l.m_Param, 1.0f);
    EXPECT_EQ(S().m_FlybyLinks[1].m_Param, 0.0f);
    EXPECT_EQ(S().m_FlybyPrev[0], 2);
    EXPECT_EQ(S().m_FlybyNext[0], 4);
    EXPECT_EQ(s.m_Flags, 9u);
    EXPECT_EQ(s.m_Flags61, 0);
    EXPECT_EQ(S().m_FlybyScripts[1].m_Flags61, 1);
    EXPECT_EQ(s.m_LookTracking, 24);
    EXPECT_FLOAT_EQ(s.m_LookAt[0], 3.14159265f);
    EXPECT_FLOAT_EQ(s.m_FovStart, 3.14159265f / 3);
}

// The fly-by route a hole manifest writes, linked as the fly-by camera links it: it starts at the first
// point and visits every point once, in the manifest's order, ending at the last (it used to skip every
// other point and loop back from the last to the first, so the fly-over turned round and flew back).
TEST_F(StaticCamTest, AHoleManifestsFlybyRouteVisitsItsPointsInOrderAndEnds) {
    std::istringstream manifest(
        "grid 2 2 0 0 5\nheights 0 0 0\nheights 0 0 0\nheights 0 0 0\n"
        "flyby 0 20 0 0 18 50 2\nflyby 0 20 100 0 18 50 3\nflyby 0 20 200 0 18 50 3\nflyby 0 10 300 180 10 45 2\n");
    gcb::GcbWriter w;
    std::string error;
    ASSERT_TRUE(HoleManifest_Build(manifest, &w, &error)) << error;
    for (const gcb::ClientChunk& c : w.Chunks())
        if (c.id == FourCC("Cact")) StaticCam_ParseFlybyCameraActor(CamChunk(c.id, c.data, c.subId));
    ASSERT_EQ(S().m_NumFlybyCams, 4);
    GolfCamera_LinkFlybyRoutes();
    const CameraChainLink* l = S().m_FlybyLinks;
    ASSERT_EQ(S().m_pFlybyRouteStart[0], &l[0]);
    int visited = 0;
    for (const CameraChainLink* p = &l[0]; p && visited < 8; p = p->m_pNext, ++visited)
        EXPECT_EQ(p, &l[visited]) << "point " << visited;
    EXPECT_EQ(visited, 4);
    EXPECT_EQ(l[0].m_pPrev, nullptr);
    EXPECT_EQ(l[3].m_pPrev, &l[2]);
    // About the straight length of its three legs.
    EXPECT_NEAR(S().m_FlybyRouteLength[0], 300.0f, 5.0f);
    // The route ends without an explicit end, which would hide the golfer (and hold his animation) for the
    // whole fly-by and so lengthen the hole's start.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(S().m_FlybyScripts[i].m_Flags61, 1) << "point " << i;
}

TEST_F(StaticCamTest, OverrideTextAppliesTheFirstLineOfTheHoleAndCamera) {
    camwriter::Override a, b, other;
    a.camera = 7;
    a.position[0] = 11.0f;
    a.duration = 6.0f;
    a.blurA = 0.25f;
    a.value67 = 0x1FF;
    b = a;
    b.position[0] = 99.0f;  // a second line for the same hole and camera: not applied
    other = a;
    other.position[0] = 55.0f;
    // Course "ASHB" (table course 1), hole 5 (index 4).
    const std::vector<std::string> lines = {
        camwriter::OverrideLine("BRAC", 5, other),   // another course
        camwriter::OverrideLine("ASHB", 6, other),   // another hole: stored, not applied
        camwriter::OverrideLine("ASHB", 5, a),
        camwriter::OverrideLine("ASHB", 5, b),
        "_ASHB05,7,1,2,3",                           // too few values: not stored
    };
    DiagCapture diag;
    StaticCam_LoadCAMTfromStream(CamChunk(FourCC("CAMT"), camwriter::WriteCamt(lines)));
    int32_t count = 0;
    const StaticCamOverride_t* table = StaticCam_Overrides(&count);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(table[0].m_Name, "_ASHB06");
    EXPECT_EQ(DynamicCam_Problems(), 1);

    Region region(-10, -10, 10, 10);
    StaticCamActor cam;
    cam.cameraNumber = 7;
    AddStatic(cam, &region.creation);
    cam.cameraNumber = 8;
    AddStatic(cam, &region.creation);
    cam.cameraNumber = 7;
    AddStatic(cam, nullptr);  // no region: no override
    EXPECT_EQ(S().m_StaticScripts[0].m_Position[0], 11.0f);
    EXPECT_EQ(S().m_StaticLinks[0].m_Duration, 6.0f);
    EXPECT_EQ(S().m_StaticScripts[0].m_BlurA, 0.25f);
    EXPECT_EQ(S().m_StaticScripts[0].m_Value67, 0xFF);
    EXPECT_EQ(S().m_StaticScripts[1].m_Position[0], 0.0f);
    EXPECT_EQ(S().m_StaticScripts[2].m_Position[0], 0.0f);
}

TEST_F(StaticCamTest, OverrideReaderStaysInsideItsText) {
    camwriter::Override o;
    const std::string line = camwriter::OverrideLine("ASHB", 5, o);
    // Lines ended by LF only, by CR LF, and a text with no ending zero: every line is read once.
    for (const std::string& text : {line + "\n" + line + "\n", line + "\r\n" + line + "\r\n", line + "\n" + line}) {
        StaticCam_LoadFromMemory(text.data(), int32_t(text.size()));
        int32_t count = 0;
        StaticCam_Overrides(&count);
        EXPECT_EQ(count, text.back() == '\n' ? 2 : 1) << "the last character counts as the end";
    }
    // An empty text writes nothing and stores nothing; so do texts of 8 characters or fewer.
    for (int32_t n : {0, 1, 9}) {
        StaticCam_LoadFromMemory(line.data(), n);
        int32_t count = -1;
        EXPECT_NE(StaticCam_Overrides(&count), nullptr);
        EXPECT_EQ(count, 0) << n;
    }
    // A name of more than 8 characters is cut to 8 and ended (the values still start after 8).
    const std::string longName = "_ASHB05X" + line.substr(8);
    StaticCam_LoadFromMemory((longName + "\n").data(), int32_t(longName.size() + 1));
    int32_t count = 0;
    const StaticCamOverride_t* t = StaticCam_Overrides(&count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(t[0].m_Name, "_ASHB05X");
}

TEST_F(StaticCamTest, ChooserRollsThirtyPercentOncePerStay) {
    Region region(-10, -10, 10, 10);
    StaticCamActor cam;
    cam.flags = 0x400000 | 0x4;
    AddStatic(cam, &region.creation);
    StaticCam_ParseStaticCameras();
    CameraChainLink* link = &S().m_StaticLinks[0];
    int accepted = 0;
    for (int32_t seed = 1; seed <= 40; ++seed) {
        Ball(0, 0);
        S().m_RollState[0] = STATICCAM_NOT_ROLLED;
        Misc_SetSeedFunc(RANDOM_CORE, seed);
        const uint32_t r = Misc_RandFunc(RANDOM_CORE) % 100 + 1;
        Misc_SetSeedFunc(RANDOM_CORE, seed);
        CameraChainLink* got = StaticCam_ChooseScript(0, 0x4, 0, nullptr);
        EXPECT_EQ(got, r <= 30 ? link : nullptr) << seed;
        accepted += got != nullptr;
        EXPECT_EQ(S().m_Chance[0], 30);
        // Asked again while the ball stays: the same answer.
        EXPECT_EQ(StaticCam_ChooseScript(0, 0x4, 0, nullptr), got);
        // The ball leaves: the state goes back to not rolled.
        Ball(50, 50);
        EXPECT_EQ(StaticCam_ChooseScript(0, 0x4, 0, nullptr), nullptr);
        EXPECT_EQ(S().m_RollState[0], STATICCAM_NOT_ROLLED);
    }
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, 40);
}

TEST_F(StaticCamTest, ChooserRulesForPlayersEventsAndTheCurrentLink) {
    Region region(-10, -10, 10, 10);
    struct Case {
        uint32_t flags;
        uint32_t event;
        bool ai, replay;
        unsigned char noKind5;
        bool chosen;
    } cases[] = {
        {0x400000 | 0x2, 0x2, false, false, 0, true},
        {0x2, 0x2, false, false, 0, false},          // no human bit: never for a live human
        {0x2, 0x2, true, false, 0, true},            // ... but for a computer player
        {0x2, 0x2, false, true, 0, true},            // ... and during a shot replay
        {0x800000 | 0x400000 | 0x2, 0x2, true, false, 0, false},
        {0x400000 | 0x2, 0x4, false, false, 0, false},  // another event
        {0x400000 | 0x2, 0x2, false, false, 1, false},  // look-at kind 5 excluded
    };
    for (const Case& c : cases) {
        StaticCam_FreeForHole();
        StaticCamActor cam;
        cam.flags = c.flags;
        cam.lookTracking = 5;
        AddStatic(cam, &region.creation);
        S().m_RollState[0] = STATICCAM_ACCEPTED;
        GetGamePlayerCoreShotInfo(0)->controller = c.ai ? kCtrlComputer : 0;
        gg.replaying = c.replay;
        Ball(0, 0);
        EXPECT_EQ(StaticCam_ChooseScript(0, c.event, c.noKind5, nullptr) != nullptr, c.chosen)
            << std::hex << c.flags << " event " << c.event;
    }
    GetGamePlayerCoreShotInfo(0)->controller = 0;
    gg.replaying = 0;
    // The current link is never returned and its roll state goes back to 0.
    CameraChainLink* link = &S().m_StaticLinks[0];
    S().m_StaticScripts[0].m_LookTracking = 0;
    S().m_RollState[0] = STATICCAM_ACCEPTED;
    EXPECT_EQ(StaticCam_ChooseScript(0, 0x2, 0, link), nullptr);
    EXPECT_EQ(S().m_RollState[0], STATICCAM_NOT_ROLLED);
    // A camera without a region is never chosen.
    StaticCam_FreeForHole();
    StaticCamActor cam;
    AddStatic(cam, nullptr);
    S().m_RollState[0] = STATICCAM_ACCEPTED;
    EXPECT_EQ(StaticCam_ChooseScript(0, 0x2, 0, nullptr), nullptr);
}

TEST_F(StaticCamTest, CurvesLoadAndBadChunksAreRefused) {
    camwriter::Curve c;
    c.route = 3;
    c.duration = 4.0f;
    c.segments.resize(2);
    c.segments[1].bytes[0] = 7;
    c.segments[1].start[0] = 0.5f;
    const std::vector<uint8_t> good = camwriter::WriteCamc({c, c}, 0xABCD);
    StaticCam_LoadCAMCfromStream(CamChunk(FourCC("CAMC"), good));
    ASSERT_EQ(S().m_NumCurves, 2);
    EXPECT_EQ(S().m_CurveHeader, 0xABCDu);
    EXPECT_EQ(S().m_pCurves[1].m_RouteId, 3);
    EXPECT_EQ(S().m_pCurves[1].m_Duration, 4.0f);
    EXPECT_EQ(S().m_pCurves[1].m_NumSegments, 2);
    EXPECT_EQ(S().m_pCurves[1].m_Segments[1].m_Start[0], 0.5f);
    EXPECT_EQ(S().m_pCurves[1].m_Segments[1].m_Bytes[0], 7);

    camwriter::Curve big = c;
    big.segments.resize(21);
    std::vector<std::vector<uint8_t>> bad = {
        camwriter::WriteCamc({big}),
        std::vector<uint8_t>(good.begin(), good.end() - 1),
        good,
        std::vector<uint8_t>(good.begin(), good.begin() + 5),
    };
    bad[2].push_back(0);  // data past the last curve
    for (size_t i = 0; i < bad.size(); ++i) {
        DiagCapture diag;
        StaticCam_FreeForHole();
        DynamicCam_ResetProblems();
        StaticCam_LoadCAMCfromStream(CamChunk(FourCC("CAMC"), bad[i]));
        EXPECT_EQ(S().m_pCurves, nullptr) << i;
        EXPECT_EQ(DynamicCam_Problems(), 1) << i;
    }
}

// A straight route of three points 10 yards apart along x, each linked to the next.
class FlybyWalkTest : public StaticCamTest {
protected:
    void SetUp() override {
        StaticCamTest::SetUp();
        for (int i = 0; i < 3; ++i) {
            FlybyActor a;
            a.position[0] = 10.0f * i;
            a.route = 1;
            AddFlyby(a);
        }
        CameraChainLink* l = S().m_FlybyLinks;
        l[0].m_pNext = &l[1];
        l[1].m_pPrev = &l[0];
        l[1].m_pNext = &l[2];
        l[2].m_pPrev = &l[1];
        s = {};
        s.m_pCurLink = &l[0];
        s.m_FlybyInfo[2] = 20.0f;
    }
    CameraScriptSettings_t s;
    float pos[4] = {}, look[4] = {}, fov = 0;
};

TEST_F(FlybyWalkTest, NeighboursStayOnTheRoute) {
    CameraChainLink* l = S().m_FlybyLinks;
    CameraChainLink *p, *n, *a;
    StaticCam_SetupFlybyCameraPointers(&l[0], &p, &n, &a);
    EXPECT_EQ(p, &l[0]);
    EXPECT_EQ(n, &l[1]);
    EXPECT_EQ(a, &l[2]);
    S().m_FlybyScripts[2].m_Flags = 2;  // the successor's successor is on another route
    StaticCam_SetupFlybyCameraPointers(&l[0], &p, &n, &a);
    EXPECT_EQ(a, &l[1]);
    StaticCam_SetupFlybyCameraPointers(&l[1], &p, &n, &a);
    EXPECT_EQ(n, &l[1]) << "a successor on another route ends the spline";
    EXPECT_EQ(p, &l[0]);
}

TEST_F(FlybyWalkTest, WalkCoversTheAskedDistance) {
    StaticCam_GetFlybyInformation(0.25f, &s, pos, look, &fov, 0);  // 5 of 20 yards
    EXPECT_NEAR(pos[0], 5.0f, 0.05f);
    EXPECT_GT(s.m_FlybyInfo[0], 0.3f);
    EXPECT_LT(s.m_FlybyInfo[0], 0.7f);
    EXPECT_EQ(s.m_FlybyInfo[1], 5.0f);
    EXPECT_EQ(s.m_pNextLink, &S().m_FlybyLinks[1]);
    // An amount of 0 leaves t and the distance.
    const float t = s.m_FlybyInfo[0];
    StaticCam_GetFlybyInformation(0.0f, &s, pos, look, &fov, 0);
    EXPECT_EQ(s.m_FlybyInfo[0], t);
    EXPECT_EQ(s.m_FlybyInfo[1], 5.0f);
}

TEST_F(FlybyWalkTest, WalkStopsAtTheRouteEnd) {
    // The last point has no successor: the walk ends on the middle link at t = 1.
    StaticCam_GetFlybyInformation(10.0f, &s, pos, look, &fov, 0);
    EXPECT_EQ(s.m_pCurLink, &S().m_FlybyLinks[1]);
    EXPECT_EQ(s.m_FlybyInfo[0], 1.0f);
    EXPECT_EQ(s.m_FlybyInfo[1], 200.0f);
    EXPECT_NEAR(pos[0], 20.0f, 1e-3f);
}

TEST_F(FlybyWalkTest, ARouteLoopingOverOnePointEnds) {
    // Every point at the same place, linked in a ring: no distance is ever covered.
    CameraChainLink* l = S().m_FlybyLinks;
    for (int i = 0; i < 3; ++i) S().m_FlybyScripts[i].m_Position[0] = 0.0f;
    l[2].m_pNext = &l[0];
    l[0].m_pPrev = &l[2];
    StaticCam_GetFlybyInformation(0.5f, &s, pos, look, &fov, 0);
    EXPECT_EQ(s.m_FlybyInfo[0], 1.0f);
    EXPECT_EQ(s.m_FlybyInfo[1], 10.0f);
}

}  // namespace
