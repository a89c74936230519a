// The terrain renderer over writer-made 'ter ' objects: the hole's ground, objects and panoramas drawn
// through the software graphics processor into a frame cleared to magenta, with the colours found in the
// frame telling what was drawn; the 'tLOD' bins, the load-time checks, the object culling and levels of
// detail, and the crowd's applause.
#include <gtest/gtest.h>
#include "course/Weather.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include "course/BallShadow.h"
#include "course/TerrainLinks.h"
#include "course/Terrain.h"
#include "course/TerrainRenderer.h"
#include "course/TerrainRendererInternal.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "graphics/Camera.h"
#include "graphics/DisplayStates.h"
#include "graphics/Fog.h"
#include "graphics/FrameBuffer.h"
#include "graphics/GoShaderObject.h"
#include "camera/CameraController.h"
#include "camera/DynamicCam.h"
#include "graphics/LightFogEnv.h"
#include "graphics/ViewController.h"
#include "graphics/Object3D.h"
#include "graphics/ObjectLib.h"
#include "graphics/RenderCtx.h"
#include "graphics/TextureGroupManager.h"
#include "graphics/Viewport.h"
#include "platform/gx/GXRecorder.h"
#include "platform/gx/TexCodec.h"
#include "tests/display/DisplayFixture.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/DrawProbe.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/GcbWriter.h"
#include "tools/writers/HoleManifestWriter.h"
#include "tools/writers/TerWriter.h"
#include "tools/writers/TextureGroupWriter.h"

namespace {

using writers::TerNode;

// The four bytes are the ASCII letters of 'ter ', most significant first. Load passes the value to
// MakeChunk, and the manifest test searches a built hole's chunks for it.
constexpr uint32_t kTerId = 0x74657220;
// Colours are packed as 0xRRGGBBAA with alpha in the low byte, which is the form the geometry
// helpers take.
constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0x00FF00FF, kBlue = 0x0000FFFF, kYellow = 0xFFFF00FF,
                   kCyan = 0x00FFFFFF, kWhite = 0xFFFFFFFF;

// Drops the alpha byte so that a colour can be compared with what PeekRgb returns: 0xFF0000FF
// becomes 0xFF0000.
uint32_t Rgb(uint32_t rgba) { return rgba >> 8; }

// Fixture for the drawing tests. A test builds a tree of TerNode with the helpers below, whose
// quads come from the shared `geo`. Load then writes tree and geometry as one chunk for the real
// loader, DrawFrame renders it, and Count tells from the pixels what was drawn. The modules,
// camera and render context are set up again for each test, and the arena must end at the byte
// count it started with.
class TerrainRender : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // The baseline for the leak check is read before the modules, camera and context below are
        // created, so whatever they allocate has to be given back by the end of TearDown.
        before_ = arena_watch::BytesInUse();
        gg.mode = 5;
        gg.numberOfPlayers = 1;
        gg.options.season = 0;
        std::memset(gg.teeColour, 0, sizeof gg.teeColour);
        // Placement, tee, season and weather decide what is drawn. They are globals that other
        // tests change, so each test starts from zero.
        Ter_SetRoundFlagPosition(0);
        WE_gWeatherMgr.uiFlags = 0;
        SD_vInitModule();
        OL_vInitModule();
        Object3D_InitModule();
        cam = CA_spCreateCamera();
        fb = FB_spCreateFrameBuffer();
        vp = VM_spCreateViewport();
        ASSERT_TRUE(cam && fb && vp);
        float eye[3] = {0, 6, -10}, at[3] = {0, 0, 10};
        Camera_SetCameraPositionAndTarget(cam, eye, at);
        ctx = RC_spCreateRenderCtx(cam, fb, vp);
        ASSERT_TRUE(ctx);
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx;
        // Fog far beyond the scene, so colours arrive unchanged.
        for (float* k : FG_sFogMgr_g.Keys) k[3] = 100000.0f;
        // The current environment carries its own fog, which the time-of-day update can make the
        // fog in use, so its keys are pushed away as well. Either the manager or its current
        // environment may be null here.
        if (LF_sCurrentLightFogEnvMgr_g && LF_sCurrentLightFogEnvMgr_g->spCurrent)
            for (float* k : LF_sCurrentLightFogEnvMgr_g->spCurrent->sFog.Keys) k[3] = 100000.0f;
        Ter_vInitModule();
        // Every ball at the origin (the nearest-ball distance reads the player records).
        if (GamePlayerManager* players = GamePlayerMgr())
            for (int32_t p = 0; p < 4; ++p)
                std::memset(players->GetPlayer(p)->shot.ball.position, 0, 4 * sizeof(float));
    }
    // The hole goes before the terrain module that holds it. The context is taken out of the
    // current slot before it is released, and released before the viewport, frame buffer and
    // camera it was built from.
    void TearDown() override {
        DisplayTest::TearDown();
        Ter_CloseHole();
        Ter_vCloseModule();
        WE_gWeatherMgr.uiFlags = 0;
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
        RC_vReleaseRenderCtx(ctx);
        VM_vReleaseViewport(vp);
        FB_vReleaseFrameBuffer(fb);
        CA_vReleaseCamera(cam);
        SD_vFreeOverflowBuffers();
        Object3D_CloseModule();
        SD_vCloseModule();
        // This comes last because each release above changes the count. A chunk a test loads and
        // leaves behind shows up here as a difference.
        EXPECT_EQ(arena_watch::BytesInUse(), before_) << "a block was not freed";
    }

    // The drawings in `root` must come from this fixture's `geo`, since the two are written
    // together. The loader refuses a second object while one is held, so a test that loads again
    // calls Ter_CloseHole first.
    void Load(const TerNode& root) {
        Ter_LoadTERFromStream(terrain_fixture::MakeChunk(kTerId, writers::WriteTerObject(geo, root)));
    }

    // Renders one frame of the loaded hole from the current camera, flag placement and conditions.
    // It makes no Displ_FrameEnd call; callers read the pixels straight after it returns.
    void DrawFrame() {
        Displ_FrameStart();
        GXSetNumChans(1);
        GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
        GXSetNumTexGens(0);
        GXSetCullMode(GX_CULL_NONE);
        GXSetColorUpdate(GX_TRUE);
        DS_vInitModule();
        // The GX calls above bypass the display-state cache. Setting the change bits, all but the
        // surface one, makes the cached states be sent again instead of being taken as already in
        // force.
        gDisplayStates.uiStateChanges = ~0u & ~DS_CHANGED_SURFACE;
        // Magenta is not among the colours the tests draw, so a pixel that still holds it was not
        // touched.
        ClearRenderCtxTo(ctx, 1, 0, 1);
        Ter_RenderHole(0);
        Ter_AddPostDrawTerrainToDisplayList();
        Ter_AddNearbyObjectsToDisplayList();
        // Waits until the graphics processor has finished, so that PeekRgb reads the completed
        // picture.
        GXDrawDone();
    }

    // How many sampled pixels (every second one in each direction) hold the colour.
    static int Count(uint32_t rgb) {
        int n = 0;
        // The 512 x 496 picture gives 256 x 248 = 63,488 samples. A shape only one pixel wide can
        // fall between them, so the tests use shapes much larger than that.
        for (int y = 0; y < 496; y += 2)
            for (int x = 0; x < 512; x += 2) n += PeekRgb(x, y) == rgb;
        return n;
    }

    // A patch of one ground layer whose base piece is a flat quad over x0..x1, z 0..10.
    TerNode GroundPatch(float x0, float x1, uint32_t rgba, uint8_t pins, TerNode* pieceOut = nullptr) {
        // Bounding sphere as centre x, y, z and radius. For the 6-yard-wide quads used here the
        // corners lie sqrt(3 * 3 + 5 * 5) = 5.83 from the centre, inside the radius of 7. A much
        // wider patch would stick out of its sphere.
        const float s[4] = {(x0 + x1) / 2, 0, 5, 7};
        TerNode piece = writers::TerPiece(0x08, geo.FlatQuad(x0, 0, x1, 10, 0, rgba), s);
        // Despite its name, `pieceOut` is an input: a piece prepared by the caller, for instance
        // with a width range, is copied and only its drawing is replaced. Nothing is written back,
        // and the piece keeps the sphere the caller gave it.
        if (pieceOut) piece = *pieceOut, piece.drawing = geo.FlatQuad(x0, 0, x1, 10, 0, rgba);
        TerNode mesh, ground;
        mesh.sons = {piece};
        // Bit n of `draw` stands for layer n, and `sons` holds a mesh for each set bit in order.
        // One bit therefore goes with one mesh.
        ground.draw = 0x01;
        ground.sons = {mesh};
        return writers::TerPatch(s, pins, ground);
    }

    // An object: an upright quad at z over x0..x1, y 0..3, the same in all three levels of detail.
    TerNode Object(float x0, float x1, float z, uint32_t rgba) {
        // The radius of 2 encloses a quad 2 yards wide and 3 high, whose corners are sqrt(1 + 1.5
        // * 1.5) = 1.8 from the centre. A test with a larger card has to raise it.
        TerNode o;
        o.shaderType = 1;
        o.drawing = geo.UprightQuad(x0, 0, x1, 3, z, rgba);
        o.sphere[0] = (x0 + x1) / 2;
        o.sphere[1] = 1.5f;
        o.sphere[2] = z;
        o.sphere[3] = 2;
        return o;
    }

    // A patch with no ground layer holding the objects (three equal lists).
    TerNode ObjectPatch(const std::vector<TerNode>& objects) {
        // A wide sphere around z 20 keeps the patch itself from being culled, so what is missing
        // from the picture was left out object by object. It reaches the farthest objects used, at
        // z 62.
        const float s[4] = {0, 0, 20, 60};
        TerNode ground;
        return writers::TerPatch(s, 0, ground, {objects, objects, objects});
    }

    // Collects the quads of the nodes a test builds and is passed to the writer with the tree. It
    // lives as long as the test, so several holes can be built from it in turn.
    writers::TerGeometry geo;
    CA_SCamera* cam = nullptr;
    FB_SFrameBuffer* fb = nullptr;
    VM_SViewport* vp = nullptr;
    RC_SRenderCtx* ctx = nullptr;
    int64_t before_ = 0;
};

// The view-state test follows the current view's camera: true with no running chain link and for a link
// of any shot state but 0; a shot-state-0 link (a fly-by point) makes it false while a next link follows,
// and at the route's last point only in the zoom-to-aim mode.
TEST(TerrainViewState, FollowsTheCurrentViewsCameraLinkAndMode) {
    // This test runs without a fixture and changes the live view controller, so it saves the three
    // values it touches and puts them back itself.
    const int32_t savedView = xCurrentViewControllerID;
    CameraController_t& cc = gViewControllers[0].sCameraController;
    CameraChainLink* savedLink = cc.m_Settings.m_pCurLink;
    const CameraMode_t savedMode = cc.m_Mode;
    xCurrentViewControllerID = 0;
    CameraChainLink next{};
    struct Case {
        bool withLink;
        uint8_t shotState;
        bool withNext;
        CameraMode_t mode;
        bool expected;
    } cases[] = {
        {false, 0, false, CAMMODE_ZOOMTOAIM, true}, {true, 0, true, CAMMODE_GREEN, false},
        {true, 0, true, CAMMODE_ZOOMTOAIM, false},  {true, 0, false, CAMMODE_ZOOMTOAIM, false},
        {true, 0, false, CAMMODE_GREEN, true},      {true, 0, false, CAMMODE_SHOTSETUP, true},
        {true, 3, true, CAMMODE_ZOOMTOAIM, true},   {true, 4, true, CAMMODE_GREEN, true},
        {true, 39, false, CAMMODE_ZOOMTOAIM, true},
    };
    for (const Case& c : cases) {
        // The link lives for one pass of the loop only, while m_pCurLink keeps pointing at it. The
        // restore after the loop removes that pointer before other code can follow it.
        CameraChainLink link{};
        link.m_ShotState = c.shotState;
        link.m_pNext = c.withNext ? &next : nullptr;
        cc.m_Settings.m_pCurLink = c.withLink ? &link : nullptr;
        cc.m_Mode = c.mode;
        EXPECT_EQ(Ter_ViewStateTest(), c.expected)
            << c.withLink << " state " << int(c.shotState) << " next " << c.withNext << " mode " << c.mode;
    }
    cc.m_Settings.m_pCurLink = savedLink;
    cc.m_Mode = savedMode;
    xCurrentViewControllerID = savedView;
}

// The time-of-day update makes the current light-and-fog environment's own fog the fog in use, and the
// fog display state follows it; another environment made current brings its own fog at the next update.
TEST_F(TerrainRender, TheTimeOfDayUpdateTakesTheCurrentEnvironmentsFog) {
    ASSERT_NE(LF_sCurrentLightFogEnvMgr_g, nullptr);
    LF_SLightFogEnvMgr& m = *LF_sCurrentLightFogEnvMgr_g;
    LF_SLightFogEnv* const savedCurrent = m.spCurrent;
    // Both environments are copied whole, because the loop below overwrites their fog keys in
    // place.
    const LF_SLightFogEnv saved[2] = {m.asEnvs[0], m.asEnvs[1]};
    const FG_SFogEnvironment savedFog = *FG_spCurrentFogMgr_g;
    const bool savedUpdate = Ter_gUpdateTimeOfDay;
    // The first tint has more red than blue and the second more blue than red, so comparing those
    // two channels of the resulting fog colour is enough to tell which environment was taken.
    const float tints[2][3] = {{1.0f, 0.5f, 0.0f}, {0.0f, 0.25f, 1.0f}};
    for (int e = 0; e < 2; ++e)
        for (float* k : m.asEnvs[e].sFog.Keys) {
            // Each key of an environment gets the same tint and distance (40 for the first, 100
            // for the second), so the result does not hang on which key the time of day selects.
            for (int c = 0; c < 3; ++c) k[c] = tints[e][c];
            k[3] = 40.0f + 60.0f * float(e);
        }
    Ter_gUpdateTimeOfDay = true;
    for (int e = 0; e < 2; ++e) {
        m.spCurrent = &m.asEnvs[e];
        Ter_Update();
        // The comparison covers the raw bytes of the keys, so the fog in use must be an exact copy
        // of the environment's and not a blend with the fog of the previous pass.
        EXPECT_EQ(
            std::memcmp(FG_spCurrentFogMgr_g->Keys, m.asEnvs[e].sFog.Keys, sizeof m.asEnvs[e].sFog.Keys), 0)
            << "environment " << e;
        const uint8_t* colour = gDisplayStates.FogColor;
        EXPECT_EQ(colour[0] > colour[2], e == 0) << "environment " << e << ": fog colour " << int(colour[0])
                                                 << " " << int(colour[1]) << " " << int(colour[2]);
        EXPECT_FLOAT_EQ(gDisplayStates.fFogStart, 0.375f * FG_spCurrentFogMgr_g->CurrentFog[3]);
    }
    Ter_gUpdateTimeOfDay = savedUpdate;
    m.asEnvs[0] = saved[0];
    m.asEnvs[1] = saved[1];
    m.spCurrent = savedCurrent;
    *FG_spCurrentFogMgr_g = savedFog;
}

TEST_F(TerrainRender, NothingIsDrawnWithoutATerrainObject) {
    DrawFrame();
    // All 256 x 248 samples must still hold the clear colour. One stray pixel among them fails the
    // test.
    EXPECT_EQ(Count(0xFF00FF), 256 * 248);
}

TEST_F(TerrainRender, PinBitsChooseThePatchesOfTheCurrentPlacement) {
    // Red: no pin bits, drawn for every placement; green: placement 0 only; blue: placement 1 only.
    Load(writers::TerRoot({}, {GroundPatch(-9, -3, kRed, 0x0), GroundPatch(-3, 3, kGreen, 0x1),
                               GroundPatch(3, 9, kBlue, 0x2)},
                          {}));
    ASSERT_NE(Ter_gTerrainRendererMgr.spTerrainObject, nullptr);
    // Placement p is matched against bit p of the patch. Placement 1 tests 0x2, so green (0x1)
    // drops out and blue (0x2) appears. Placement 2 matches neither, which leaves the patch
    // without pin bits.
    struct Case {
        int32_t pin;
        bool red, green, blue;
    } cases[] = {{0, true, true, false}, {1, true, false, true}, {2, true, false, false}};
    for (const Case& c : cases) {
        Ter_SetRoundFlagPosition(c.pin);
        DrawFrame();
        EXPECT_EQ(Count(Rgb(kRed)) > 0, c.red) << "pin " << c.pin;
        EXPECT_EQ(Count(Rgb(kGreen)) > 0, c.green) << "pin " << c.pin;
        EXPECT_EQ(Count(Rgb(kBlue)) > 0, c.blue) << "pin " << c.pin;
    }
}

// A hole built from its manifest draws the cup of the current pin placement (a dark square in a white rim)
// where its cup geometry lies, and no other placement's: with the flag taken out for a short putt, the cup
// is all that marks the hole.
TEST_F(TerrainRender, AManifestsHoleDrawsTheCupOfTheCurrentPinOnly) {
    // Two by two cells of 5 yards need three rows of three heights and four materials. The four
    // cups lie at the centres of the four cells, so the second is about 7 yards from the first and
    // out of this close view.
    std::istringstream manifest(
        "grid 2 2 0 0 5\nheights 0 0 0\nheights 0 0 0\nheights 0 0 0\nmaterials 1 1 1 1\n"
        "cupgeom 0 2.5 0 2.5\ncupgeom 1 7.5 0 7.5\ncupgeom 2 7.5 0 2.5\ncupgeom 3 2.5 0 7.5\n");
    gcb::GcbWriter w;
    std::string error;
    ASSERT_TRUE(HoleManifest_Build(manifest, &w, &error)) << error;
    const std::vector<gcb::ClientChunk> chunks = w.Chunks();
    // `ter` points into `chunks`, so the vector has to stay alive until the data has been copied
    // by MakeChunk.
    const gcb::ClientChunk* ter = nullptr;
    for (const gcb::ClientChunk& c : chunks)
        if (c.id == kTerId) ter = &c;
    ASSERT_NE(ter, nullptr);
    Ter_LoadTERFromStream(terrain_fixture::MakeChunk(kTerId, ter->data));
    ASSERT_NE(Ter_gTerrainRendererMgr.spTerrainObject, nullptr);
    // Looking down on the first placement's cup from a yard above it.
    float eye[3] = {2.5f, 1.0f, 2.3f}, at[3] = {2.5f, 0.0f, 2.5f};
    Camera_SetCameraPositionAndTarget(cam, eye, at);
    for (const int32_t pin : {0, 1}) {
        Ter_SetRoundFlagPosition(pin);
        DrawFrame();
        EXPECT_EQ(Count(0x181818) > 0, pin == 0) << "the hole, pin " << pin;
        int rim = 0;
        for (int y = 0; y < 496; y += 2)
            for (int x = 0; x < 512; x += 2) {
                const uint32_t p = PeekRgb(x, y);
                // The rim counts as white when each channel reaches 0xE0, which leaves room for
                // shading. The magenta background cannot pass, because its green is 0.
                rim += (p >> 16) >= 0xE0 && ((p >> 8) & 0xFF) >= 0xE0 && (p & 0xFF) >= 0xE0;
            }
        EXPECT_EQ(rim > 0, pin == 0) << "its rim, pin " << pin;
    }
}

TEST_F(TerrainRender, APatchOfTheCurrentPinOnlyIsCutOutWhereItsAlphaIsLow) {
    // Ground of alpha 1 (doubled to 2 by the combiner, below the cut-out reference 3) over red ground a
    // little lower. The alpha-1 patch is drawn first: without the cut-out it writes depth and hides the
    // red; cut out it leaves no depth and the red shows.
    struct Case {
        // With placement 0 current, 0x1 names that placement alone and turns the cut-out on. 0x0
        // names none and 0x3 names two, so both are drawn solid and hide the red ground.
        uint8_t pins;
        bool cutOut;
    } cases[] = {{0x0, false}, {0x1, true}, {0x3, false}};
    for (const Case& c : cases) {
        // The object of the previous case has to go first, or the loader would refuse this one and
        // the old ground would be drawn again.
        Ter_CloseHole();
        TerNode below = GroundPatch(-3, 3, kRed, 0);
        // The path runs from patch to ground, mesh and piece. The quad is smaller than the one
        // above it, so that the slanting view over a gap of 0.2 yards cannot show red past the
        // edge of the upper patch.
        below.sons[0].sons[0].sons[0].drawing = geo.FlatQuad(-2, 2, 2, 8, -0.2f, kRed);  // inside the other
        Load(writers::TerRoot({}, {below, GroundPatch(-3, 3, 0x00FF0001, c.pins)}, {}));
        Ter_SetRoundFlagPosition(0);
        DrawFrame();
        EXPECT_EQ(Count(Rgb(kRed)) > 0, c.cutOut) << "pins " << int(c.pins);
    }
}

TEST_F(TerrainRender, WidthLevelsShowAPieceOnlyWithinItsRange) {
    const float s[4] = {0, 0, 5, 7};
    // The piece has no drawing yet; GroundPatch copies it and adds the quad. Its width type must
    // be the one whose level is set below, or the range would not be tested.
    TerNode piece = writers::TerPiece(0x08, {}, s);
    piece.widthType = 1;
    piece.widthLow = 2;
    piece.widthHigh = 4;
    Load(writers::TerRoot({}, {GroundPatch(-3, 3, kGreen, 0, &piece)}, {}));
    // Both ends of the range are included: levels 2 and 4 show the piece, 1 and 5 do not. The hole
    // is loaded once, so the level is looked up while drawing and a change takes effect in the
    // next frame.
    struct Case {
        int32_t level;
        bool shown;
    } cases[] = {{1, false}, {2, true}, {3, true}, {4, true}, {5, false}};
    for (const Case& c : cases) {
        Ter_SetTerrainWidthLevel(Ter_eWidthType1, c.level);
        DrawFrame();
        EXPECT_EQ(Count(Rgb(kGreen)) > 0, c.shown) << "level " << c.level;
    }
}

TEST_F(TerrainRender, DecalsAreDrawnOnlyOnPatchesNearTheCamera) {
    // A white decal lying exactly on green ground shows over it on a near patch; a patch 60 yards or more
    // away (at this field of view) leaves it out.
    struct Case {
        // The camera stands at z -10. The first patch is centred 15 yards ahead of it; the second
        // is centred at z 75, so even less its radius of 7 it is about 78 yards away.
        float z0;
        bool shown;
    } cases[] = {{0, true}, {70, false}};
    for (const Case& c : cases) {
        Ter_CloseHole();
        const float s[4] = {0, 0, c.z0 + 5, 7};
        TerNode mesh, ground;
        mesh.sons = {writers::TerPiece(0x08, geo.FlatQuad(-3, c.z0, 3, c.z0 + 10, 0, kGreen), s),
                     writers::TerPiece(0x40, geo.FlatQuad(-2, c.z0 + 2, 2, c.z0 + 8, 0, kWhite), s)};
        ground.draw = 0x01;
        ground.sons = {mesh};
        Load(writers::TerRoot({}, {writers::TerPatch(s, 0, ground)}, {}));
        DrawFrame();
        // The green ground must show at both distances. Without this check, a far patch that was
        // culled whole would look like a decal left out.
        EXPECT_GT(Count(Rgb(kGreen)), 0) << c.z0;
        EXPECT_EQ(Count(Rgb(kWhite)) > 0, c.shown) << c.z0;
    }
}

TEST_F(TerrainRender, TeeAndSeasonConditionsHideObjects) {
    TerNode plain = Object(-4, -2, 15, kRed);
    TerNode notTee3 = Object(-1, 1, 15, kGreen);
    notTee3.condition = 0x10;
    TerNode onlyTee3 = Object(2, 4, 15, kBlue);
    onlyTee3.condition = 0x80;
    TerNode notSeason2 = Object(5, 7, 15, kYellow);
    notSeason2.condition = 0x04;
    Load(writers::TerRoot({}, {ObjectPatch({plain, notTee3, onlyTee3, notSeason2})}, {}));
    // From the rows: 0x10 hides an object for tee 3, 0x80 shows it for tee 3 alone, and 0x04 hides
    // it in season 2. With tee 1 and season 2 that leaves red and green.
    struct Case {
        int32_t tee, season;
        bool red, green, blue, yellow;
    } cases[] = {{0, 0, true, true, false, true}, {3, 0, true, false, true, true}, {1, 2, true, true, false, false}};
    for (const Case& c : cases) {
        // Tee and season change between frames of the same loaded hole, so the conditions have to
        // be evaluated at each draw and not at load time.
        gg.teeColour[0] = c.tee;
        gg.options.season = c.season;
        DrawFrame();
        EXPECT_EQ(Count(Rgb(kRed)) > 0, c.red) << "tee " << c.tee << " season " << c.season;
        EXPECT_EQ(Count(Rgb(kGreen)) > 0, c.green) << "tee " << c.tee << " season " << c.season;
        EXPECT_EQ(Count(Rgb(kBlue)) > 0, c.blue) << "tee " << c.tee << " season " << c.season;
        EXPECT_EQ(Count(Rgb(kYellow)) > 0, c.yellow) << "tee " << c.tee << " season " << c.season;
    }
}

TEST_F(TerrainRender, PanoramaPairsFollowTheWeatherFlag) {
    const uint32_t colours[5] = {kRed, kGreen, kBlue, kYellow, kCyan};
    std::vector<TerNode> pre;
    // The cards are 2 yards wide with 2-yard gaps (-10 to -8, -6 to -4, and so on), so none can
    // hide another. Their order matters, because the pairs are picked by position in the list.
    for (int i = 0; i < 5; ++i) pre.push_back(Object(-10 + 4.0f * i, -8 + 4.0f * i, 30, colours[i]));
    Load(writers::TerRoot(pre, {}, {}));
    struct Case {
        // With no flag the first pair shows, with flag 2 the second pair. The fifth card belongs
        // to neither pair and stays in both.
        uint32_t flags;
        bool shown[5];
    } cases[] = {{0, {true, true, false, false, true}}, {2, {false, false, true, true, true}}};
    for (const Case& c : cases) {
        WE_gWeatherMgr.uiFlags = c.flags;
        DrawFrame();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Count(Rgb(colours[i])) > 0, c.shown[i]) << "flags " << c.flags << " panorama " << i;
    }
}

TEST_F(TerrainRender, DepthWritesFollowTheLayersOnlyUnderZWriteControl) {
    // A ground element with layers 0 and 1: the second layer is drawn without depth writes.
    const float s[4] = {0, 0, 5, 7};
    TerNode mesh0, mesh1, ground;
    mesh0.sons = {writers::TerPiece(0x08, geo.FlatQuad(-3, 0, 3, 10, 0, kGreen), s)};
    mesh1.sons = {writers::TerPiece(0x08, geo.FlatQuad(-3, 0, 3, 10, 0, kRed), s)};
    ground.draw = 0x03;
    ground.sons = {mesh0, mesh1};
    Load(writers::TerRoot({}, {writers::TerPatch(s, 0, ground)}, {}));
    for (uint8_t control : {1, 0}) {
        Ter_gTerrainRendererMgr.bZWriteControl = control;
        // Only the draw itself is recorded, so the set-up calls of one pass cannot turn up in the
        // results of the next.
        GXRecorder_Start();
        DrawFrame();
        GXRecorder_Stop();
        const auto modes = GXRecorder_Find("GXSetZMode");
        ASSERT_FALSE(modes.empty());
        bool anyOff = false;
        // The recorded arguments are one piece of text, and the last argument of GXSetZMode is the
        // depth-write switch. Its final character is therefore '0' when writes are off.
        for (const auto& m : modes) anyOff |= m.args.size() >= 1 && m.args.back() == '0';
        EXPECT_EQ(anyOff, control == 1) << "z-write control " << int(control);
        EXPECT_EQ(modes.back().args.back(), '1') << "the closing state writes depth";
        const auto alpha = GXRecorder_Find("GXSetAlphaCompare");
        ASSERT_FALSE(alpha.empty());
        EXPECT_NE(alpha.back().args.find("255"), std::string::npos) << alpha.back().text();
        // Both layers are the same quad at the same depth, so the second shows only if equal depth
        // passes the test. It must do so under either setting.
        EXPECT_GT(Count(Rgb(kRed)), 0) << "layer 1 lies over layer 0";
    }
}

TEST_F(TerrainRender, ACulledPatchStillAdvancesTheObjectIndex) {
    const float s[4] = {0, 0, 20, 60};
    TerNode ground;
    std::vector<TerNode> two = {Object(-4, -2, 15, kRed), Object(2, 4, 15, kGreen)};
    TerNode culled = writers::TerPatch(s, 0x2, ground, {two, two, two});  // placement 1 only
    Load(writers::TerRoot({}, {culled, ObjectPatch(two), ObjectPatch(two)}, {}));
    DrawFrame();
    const Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    // Object numbers follow position in the hole, not what is drawn. The hidden first patch still
    // takes 0 and 1, so the next two start at 2 and 4. An object thus keeps its number when the
    // flag placement changes.
    EXPECT_EQ(m.piFirstObjectIndex[0], 0);
    EXPECT_EQ(m.piFirstObjectIndex[1], 2);
    EXPECT_EQ(m.piFirstObjectIndex[2], 4);
    std::vector<int32_t> indices;
    for (int32_t i = 0; i < m.iSortCount; ++i) indices.push_back(m.spSortEntries[i].iObjectIndex);
    // Which objects were entered is under test here, not the order of the entries, so the indices
    // are sorted before comparing.
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(indices, (std::vector<int32_t>{2, 3, 4, 5}));
}

TEST_F(TerrainRender, SpectatorsBeyondSixtyYardsShowOnlyEvenIndices) {
    Ter_PublishCupLocation(std::vector<float>{0, 0, 100, 1}.data());
    // At z 62 the distance less the radius is about 61, past the limit of 60, so the odd index 1
    // is left out. At z 60 it is about 59 and both remain.
    struct Case {
        float z;  // the spectators' distance from the shot start (radius 1 subtracted)
        std::vector<int32_t> shown;
    } cases[] = {{62, {0}}, {60, {0, 1}}};
    for (const Case& c : cases) {
        TerNode a = Object(-2, -1, c.z, kRed), b = Object(1, 2, c.z, kGreen);
        a.kind = b.kind = 0x04;
        a.sphere[3] = b.sphere[3] = 1;
        // Both spheres are centred on x 0 although the quads stand side by side, so the two
        // spectators are equally far away and differ only in their index.
        a.sphere[0] = b.sphere[0] = 0;
        Ter_CloseHole();
        Load(writers::TerRoot({}, {ObjectPatch({a, b})}, {}));
        DrawFrame();
        const Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
        std::vector<int32_t> got;
        for (int32_t i = 0; i < m.iSortCount; ++i) got.push_back(m.spSortEntries[i].iObjectIndex);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.shown) << "at " << c.z;
    }
}

TEST_F(TerrainRender, CrossFadeSplitsAtTheMidpointOfTheFadeRange) {
    uint8_t payload[64] = {};
    OL_SElement e{};
    e.pElementData = payload;
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    // The first fade runs from 5 to 25 yards and the second from 80 to 100, so their midpoints are
    // 15 and 90.
    const float lod[6] = {0, 25, 5, 100, 80, 0};
    std::memcpy(m.afLODDistances, lod, sizeof lod);
    // The nearer level is primary up to the midpoint, where the farther one takes over. At 10 the
    // fade is (10 - 5) / (15 - 5) = 0.5 with level 0 primary, at 20 it is (25 - 20) / (25 - 15) =
    // 0.5 with level 1 primary, and it peaks at 1 on the midpoint. At 4 the range has not begun,
    // so both levels are 0 and there is no fade.
    struct Case {
        float distance;
        uint8_t primary, secondary;
        float fade;
    } cases[] = {{15, 1, 0, 1.0f}, {10, 0, 1, 0.5f}, {20, 1, 0, 0.5f}, {4, 0, 0, 0.0f}, {90, 2, 1, 1.0f}};
    for (const Case& c : cases) {
        m.iSortCount = 1;
        m.spSortEntries[0] = {};
        // One element stands in for all three levels, since the test reads only which level was
        // chosen. The entry is written straight into the manager, with no hole loaded.
        m.spSortEntries[0].spLOD[0] = m.spSortEntries[0].spLOD[1] = m.spSortEntries[0].spLOD[2] = &e;
        m.spSortEntries[0].ucLODCount = 3;
        m.spSortEntries[0].fDistanceSq = c.distance * c.distance;
        Ter_AssignObjectLODs();
        EXPECT_EQ(m.spSortEntries[0].ucPrimaryLOD, c.primary) << c.distance;
        EXPECT_EQ(m.spSortEntries[0].ucSecondaryLOD, c.secondary) << c.distance;
        EXPECT_FLOAT_EQ(m.spSortEntries[0].fFade, c.fade) << c.distance;
    }
    // The entry points at an element on this test's stack, so the list is emptied before the
    // element goes out of scope.
    m.iSortCount = 0;
}

TEST_F(TerrainRender, LodBinsFromTheHolesChunk) {
    struct Case {
        float lod0, lod1;
        int32_t end0, end1, bins0, bins1;
    } cases[] = {
        {60, 250, 60, 250, 15, 42},  // LOD scale 1: e = 80, (80 / 5 - 1) / 1
        {250, 60, 250, 60, 4, 40},   // reversed ends keep the defaults
        {52, 250, 54, 250, 13, 43},  // 52 becomes 54 (e = 74)
    };
    for (const Case& c : cases) {
        Ter_CloseHole();
        // The bin counts depend on the view's LOD scale, so it is fixed before the chunk is
        // loaded. In the third case 74 / 5 - 1 = 13.8 is cut down to 13 bins. In the reversed case
        // the ends are still stored as given, and only the bins fall back to 4 and 40.
        Ter_gTerrainRendererMgr.fLODScale = 1.0f;
        Ter_LoadTLODFromStream(terrain_fixture::MakeChunk(0x744C4F44, writers::WriteTLOD(c.lod0, c.lod1)));
        EXPECT_EQ(Ter_gPerHoleSettingsLOD0End, c.end0);
        EXPECT_EQ(Ter_gPerHoleSettingsLOD1End, c.end1);
        EXPECT_EQ(Ter_gNumLOD0Bins, c.bins0) << c.lod0 << " " << c.lod1;
        EXPECT_EQ(Ter_gNumLOD1Bins, c.bins1) << c.lod0 << " " << c.lod1;
    }
    // No view drawn yet: the LOD scale is taken as 1.35.
    Ter_CloseHole();
    Ter_gTerrainRendererMgr.fLODScale = 0.0f;
    Ter_LoadTLODFromStream(terrain_fixture::MakeChunk(0x744C4F44, writers::WriteTLOD(60, 250)));
    EXPECT_EQ(Ter_gNumLOD0Bins, 11);  // trunc(15 / 1.35)
    // A short chunk is refused.
    Ter_CloseHole();
    DiagCapture diag;
    std::vector<uint8_t> shortChunk = writers::WriteTLOD(60, 250);
    shortChunk.resize(19);
    Ter_LoadTLODFromStream(terrain_fixture::MakeChunk(0x744C4F44, shortChunk));
    EXPECT_TRUE(diag.contains("'tLOD'"));
    // After the refusal the end reads -1 and the bin count is the default of 40, so nothing of the
    // short chunk was taken over.
    EXPECT_EQ(Ter_gPerHoleSettingsLOD0End, -1);
    EXPECT_EQ(Ter_gNumLOD1Bins, 40);
}

TEST_F(TerrainRender, MeshIndexCountsTheLayersBelow) {
    // The first index is the layer and the second the mask of layers present; the entry is the
    // number of set bits below that layer. For layer 3 in 0x0D (bits 0, 2 and 3) two lie below, so
    // its mesh is at index 2.
    EXPECT_EQ(sMeshIndex[0][0x1F], 0);
    EXPECT_EQ(sMeshIndex[2][0x05], 1);  // layers 0 and 2: layer 2 is the second mesh
    EXPECT_EQ(sMeshIndex[3][0x0D], 2);  // the shadow mesh follows the two layers
    EXPECT_EQ(sMeshIndex[4][0x1F], 4);
}

TEST_F(TerrainRender, LoadRefusesWhatItCannotDrawSafely) {
    DiagCapture diag;
    // A patch with three children is malformed: it is not drawn, the others are.
    TerNode bad = GroundPatch(-9, -3, kRed, 0);
    bad.sons.push_back(TerNode{});
    bad.sons.push_back(TerNode{});
    Load(writers::TerRoot({}, {bad, GroundPatch(-3, 3, kGreen, 0)}, {}));
    ASSERT_NE(Ter_gTerrainRendererMgr.spTerrainObject, nullptr);
    EXPECT_TRUE(diag.contains("malformed"));
    DrawFrame();
    // The refusal covers just the malformed patch. Its red quad would be in plain view if it were
    // drawn, and the green neighbour proves that the rest of the hole still is.
    EXPECT_EQ(Count(Rgb(kRed)), 0);
    EXPECT_GT(Count(Rgb(kGreen)), 0);

    // A second 'ter ' while one is held is refused; the first stays.
    OL_SObject* held = Ter_gTerrainRendererMgr.spTerrainObject;
    Load(writers::TerRoot({}, {GroundPatch(-3, 3, kBlue, 0)}, {}));
    EXPECT_TRUE(diag.contains("second 'ter '"));
    // The pointer has to be the same one, so the first object was neither replaced nor loaded
    // anew.
    EXPECT_EQ(Ter_gTerrainRendererMgr.spTerrainObject, held);

    // An animated spectator needs a child per state.
    Ter_CloseHole();
    // The first part of the test already reported a malformed node. Without clearing, that old
    // message would satisfy the check below.
    diag.clear();
    TerNode crowd = Object(-1, 1, 15, kWhite);
    crowd.anim = 0x03;
    crowd.sons = {Object(-1, 1, 15, kWhite)};
    Load(writers::TerRoot({}, {ObjectPatch({crowd})}, {}));
    EXPECT_TRUE(diag.contains("malformed"));
    DrawFrame();
    EXPECT_EQ(Count(Rgb(kWhite)), 0);
}

TEST_F(TerrainRender, ObjectsBeyondTheLastAnimationStateAreNotDrawn) {
    DiagCapture diag;
    std::vector<TerNode> many;
    // The nodes have a sphere but no drawing. They still get sort entries, which is what is
    // counted, so the limit can be reached without building geometry for each.
    for (int i = 0; i < kTerMaxObjects + 2; ++i) {
        TerNode o;
        o.sphere[2] = 15;
        o.sphere[3] = 1;
        many.push_back(o);
    }
    Load(writers::TerRoot({}, {ObjectPatch(many)}, {}));
    ASSERT_NE(Ter_gTerrainRendererMgr.spTerrainObject, nullptr);
    DrawFrame();
    // Two objects more than there are animation states were loaded. The list must stop at exactly
    // the limit, so that no entry carries an index past the state array.
    EXPECT_EQ(Ter_gTerrainRendererMgr.iSortCount, kTerMaxObjects);
    EXPECT_TRUE(diag.contains("beyond the 850 animation states"));
}

TEST_F(TerrainRender, PatchesBeyondTheLastReferenceAreReportedAndNotDrawn) {
    DiagCapture diag;
    std::vector<TerNode> patches;
    // One patch more than the table of references holds, each empty so that only their number
    // matters.
    for (int i = 0; i < kTerMaxPatches + 1; ++i) {
        const float s[4] = {0, 0, 5, 1};
        TerNode ground;
        patches.push_back(writers::TerPatch(s, 0, ground));
    }
    Load(writers::TerRoot({}, patches, {}));
    ASSERT_NE(Ter_gTerrainRendererMgr.spTerrainObject, nullptr);
    EXPECT_TRUE(diag.contains("beyond 1024 are not drawn"));
    DrawFrame();
    EXPECT_LE(Ter_gTerrainRendererMgr.iPatchCount, kTerMaxPatches);
}

TEST_F(TerrainRender, TheSkyDomeIsDrawnWithItsMirrorImage) {
    // A white card above the ground far ahead; its mirror image hangs below the horizon.
    TerNode root, detail;
    TerNode card = Object(-3, 3, 40, kWhite);
    // The card is 6 yards wide and stands from y 1 to 4. Its corners are about 3.35 from the
    // centre, so the sphere is moved up and its radius raised to 4.
    card.drawing = geo.UprightQuad(-3, 1, 3, 4, 40, kWhite);
    card.sphere[1] = 2.5f;
    card.sphere[3] = 4;
    detail.sons = {card};
    root.sons = {detail};
    std::vector<uint8_t> block = writers::WriteTerObject(geo, root);
    // The object is created from this copy in the arena, which is kept until the object has been
    // freed.
    void* copy = gGolfAllocator.Alloc(uint32_t(block.size()), QV::TagValuePair(QV::kTagAlignment, 32));
    std::memcpy(copy, block.data(), block.size());
    TObject3DS* o3d = Object3D_CreateFromStream(Allocator::tempAlloc, copy, nullptr, uint32_t(block.size()));
    ASSERT_NE(o3d, nullptr);
    TObjectS* dome = Object_Create(o3d);
    // A terrain object is needed for the pass to run at all.
    Load(writers::TerRoot({}, {}, {}));
    Ter_SetSkyDome(dome);
    DrawFrame();
    int above = 0, below = 0;
    for (int y = 0; y < 496; ++y)
        for (int x = 200; x < 312; x += 2)
            if (PeekRgb(x, y) == 0xFFFFFF) (y < 174 ? above : below) += 1;  // the horizon at 40 yards
    // The renderer lets go of the dome before it is destroyed. The rest is released from the
    // instance down to the memory it was read from, and before the two checks, so a failed check
    // leaves no block behind.
    Ter_SetSkyDome(nullptr);
    Object_Destroy(dome);
    OL_vFreeObject(o3d->spOLObject);
    gGolfAllocator.Free(o3d, 0);
    gGolfAllocator.Free(copy, 0);
    EXPECT_GT(above, 0) << "the dome";
    EXPECT_GT(below, 0) << "its mirror image below the horizon, where the card itself never reaches";
}

// Gives the first three animation states fixed roles, so the applause and sway code can be driven
// without loading a hole. The periods and delays seeded by the terrain module stay as they are.
class Applause : public TerrainRender {
protected:
    void SetUp() override {
        TerrainRender::SetUp();
        Ter_ObjectAnimState* s = Ter_gTerrainRendererMgr.spAnimStates;
        s[0].ucAnim = 0x03;  // four-state spectator
        s[1].ucAnim = 0x03;
        // This bit makes the second spectator a two-state one: it claps in state 1, where the
        // four-state spectator goes up to state 3.
        s[1].ucKind = 0x40;  // two-state
        s[2].ucAnim = 0x01;  // swaying plant: not a spectator
    }
    Ter_ObjectAnimState* s() { return Ter_gTerrainRendererMgr.spAnimStates; }
};

TEST_F(Applause, ADelayedStartWaitsAndCanBeCancelled) {
    // The second argument is how long the applause lasts and the third the delay before it begins.
    // After one update of a second, one second of delay is left; the next update uses it up and
    // sets the targets.
    Ter_StartCrowdApplauseAnimation(0, 3.0f, 2.0f);
    EXPECT_EQ(s()[0].ucTargetState, 0);
    Ter_UpdateObjectAnimation(1.0f);
    EXPECT_EQ(s()[0].ucTargetState, 0);
    Ter_UpdateObjectAnimation(1.0f);
    EXPECT_EQ(s()[0].ucTargetState, 3);
    EXPECT_EQ(s()[1].ucTargetState, 1);
    EXPECT_EQ(s()[2].ucTargetState, 0);
    // The same update that starts the applause runs its stop timer down once.
    EXPECT_FLOAT_EQ(Ter_gTerrainRendererMgr.fApplauseStopTimer, 2.0f);
    EXPECT_FLOAT_EQ(Ter_gTerrainRendererMgr.fApplauseIntensity, 1.0f);

    // The first stop ends the running applause, so the second start begins from rest. The four
    // updates that follow last longer than its delay of 2 seconds, so a start that was not
    // cancelled would show.
    Ter_StopCrowdApplauseAnimation(0);
    Ter_StartCrowdApplauseAnimation(0, 3.0f, 2.0f);
    Ter_StopCrowdApplauseAnimation(0);
    for (int i = 0; i < 4; ++i) Ter_UpdateObjectAnimation(1.0f);
    EXPECT_EQ(s()[0].ucTargetState, 0) << "the stop during the delay cancelled the start";
}

TEST_F(Applause, AnImmediateStopRestsEverySpectatorAtOnce) {
    Ter_StartCrowdApplauseAnimation(0, 10.0f, 0.0f);
    // 200 updates of 1/30 second make about 6.7 seconds. That is long enough to reach the last
    // state and still within the 10 seconds of applause.
    for (int i = 0; i < 200; ++i) Ter_UpdateObjectAnimation(1.0f / 30);
    EXPECT_EQ(s()[0].ucCurrentState, 3) << "the four-state spectator reached the cheer";
    EXPECT_EQ(s()[1].ucCurrentState, 1);
    Ter_StopCrowdApplauseAnimation(0);
    EXPECT_EQ(s()[0].ucCurrentState, 3) << "a normal stop lets the step finish";
    // A normal stop only sets the timer to the spectator's own reaction delay, so the crowd does
    // not drop its hands all at once. The stop with argument 1 skips the delay and clears state
    // and timer on the spot.
    EXPECT_FLOAT_EQ(s()[0].fTimer, s()[0].fReactionDelay);
    Ter_StopCrowdApplauseAnimation(1);
    EXPECT_EQ(s()[0].ucCurrentState, 0);
    EXPECT_EQ(s()[1].ucCurrentState, 0);
    EXPECT_FLOAT_EQ(s()[0].fTimer, 0.0f);
}

TEST_F(Applause, ThePlantsSwayWithTheGamesFrameCounter) {
    Ter_ObjectAnimState& plant = s()[2];
    const float amplitude = Ter_gTerrainRendererMgr.fSwayAmplitude, w = Ter_gTerrainRendererMgr.fSwaySecondWeight;
    const int32_t saved = gg.sixteenthFrames[1];
    // The number of counter steps after which the sway repeats. For a period of 3.7 it would be 50
    // * 3.71 = 185.5, cut down to 185.
    const int32_t period = int32_t(50.0f * (0.01f + plant.fPeriod));
    // Zero gives phase 0 and the middle value 0.5. The last entry lies one full cycle after the
    // second, so it checks that the counter wraps to the same phase.
    for (int32_t t : {0, 40, period + 40}) {
        gg.sixteenthFrames[1] = t;
        Ter_UpdateObjectAnimation(1.0f / 60);
        const float first = plant.fValue;
        // The counter has not moved, so the value must not either: the sway is taken from the
        // counter and not summed up from the time passed in.
        Ter_UpdateObjectAnimation(1.0f / 60);
        EXPECT_FLOAT_EQ(plant.fValue, first) << "a second update in the same frame keeps the phase";
        const float phase = 6.2831853f * 0.02f * float(t % period) / plant.fPeriod;
        // The two weights add up to 0.5 whatever w is, so the expected value swings around 0.5 by
        // half the amplitude.
        EXPECT_NEAR(plant.fValue, amplitude * (0.5f / (1.0f + w) + 0.5f * w / (1.0f + w)) * std::sin(phase) + 0.5f, 1e-4)
            << "frame " << t;
    }
    gg.sixteenthFrames[1] = saved;
}

TEST(NearFade, ABallRestingInsideAnObjectKeepsItUnfaded) {
    const int32_t savedPlayers = gg.numberOfPlayers;
    PhysicsBall_t saved[4];
    // Whole ball records are saved for all four players, because each case clears all of them and
    // the test has no fixture to restore them.
    for (int32_t p = 0; p < 4; ++p) saved[p] = GetGamePlayerCoreShotInfo(p)->ball;
    const float centre[3] = {10, 0, 10};
    // The sphere has radius 2 around (10, 0, 10), so a ball at z 11 is 1 yard from the centre and
    // one at z 13 is 3 yards away and outside. After the three hits and misses by player, each row
    // breaks a single condition of the first one.
    struct Case {
        float pos[3];
        float launch[3];
        float speed;
        int32_t collisions;
        int32_t player;
        bool rests;
        const char* what;
    } cases[] = {
        {{10, 0, 11}, {0, 0, 0}, 2, 1, 0, true, "in the sphere, slow, after a collision"},
        {{10, 0, 11}, {0, 0, 0}, 2, 1, 1, true, "the second player's ball"},
        {{10, 0, 11}, {0, 0, 0}, 2, 1, 2, false, "a player who is not playing"},
        {{10, 0, 13}, {0, 0, 0}, 2, 1, 0, false, "outside the sphere"},
        {{10, 0, 11}, {10, 0, 11}, 2, 1, 0, false, "still at its launch point"},
        {{10, 0, 11}, {0, 0, 0}, 10, 1, 0, false, "moving at 10"},
        {{10, 0, 11}, {0, 0, 0}, 2, 0, 0, false, "nothing touched"},
    };
    for (const Case& c : cases) {
        gg.numberOfPlayers = 2;
        // Clearing the four balls first means that only the ball set up for this case can decide
        // the result. Player 2 is ignored because just two players are in the game.
        for (int32_t p = 0; p < 4; ++p) GetGamePlayerCoreShotInfo(p)->ball = PhysicsBall_t{};
        PhysicsBall_t& b = GetGamePlayerCoreShotInfo(c.player)->ball;
        std::memcpy(b.position, c.pos, sizeof c.pos);
        std::memcpy(b.launchPoint, c.launch, sizeof c.launch);
        b.shownSpeed = c.speed;
        b.collisionCount = c.collisions;
        EXPECT_EQ(Ter_BallRestsInside(centre, 2.0f), c.rests) << c.what;
    }
    for (int32_t p = 0; p < 4; ++p) GetGamePlayerCoreShotInfo(p)->ball = saved[p];
    gg.numberOfPlayers = savedPlayers;
}

TEST_F(Applause, SeedingSpreadsPeriodsAndDelays) {
    const Ter_ObjectAnimState* st = s();
    EXPECT_FLOAT_EQ(st[0].fPeriod, 3.7f);
    // The fraction 0.459 that serves as the first state's delay also sets the second state's
    // period: 3.7 + 1.6 * 0.459 = 4.43. Neighbouring spectators therefore do not move in step.
    EXPECT_NEAR(st[0].fReactionDelay, 0.459f, 1e-3);
    EXPECT_NEAR(st[1].fPeriod, 3.7f + 1.6f * 0.459f, 1e-3);
    for (int i = 0; i < kTerMaxObjects; ++i) {
        ASSERT_GE(st[i].fReactionDelay, 0.0f);
        ASSERT_LT(st[i].fReactionDelay, 1.0f);
    }
}

}  // namespace

namespace {

// The ball's marker and shadow quads drawn with writer-made "marker" and "shadow" textures (white), seen
// from just above the ball.
class BallMarks : public TerrainRender {
protected:
    // The camera sits 0.3 yards above the ball and slightly behind it, because a view straight
    // down would be parallel to the up direction. The context was built for the earlier camera, so
    // its matrices are updated here.
    void SetUp() override {
        TerrainRender::SetUp();
        float eye[3] = {0, 0.3f, -0.01f}, at[3] = {0, 0, 0};
        Camera_SetCameraPositionAndTarget(cam, eye, at);
        RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
        TG_vInitModule();
        txgw::Group g;
        for (const char* name : {"marker", "shadow"})
            txgw::AddTexture(g, name, gxtex::kRGBA8, 8, 8, {std::vector<gxtex::Rgba>(64, {255, 255, 255, 255})});
        TStreamData* chunk = terrain_fixture::MakeChunk(0x74786667, txgw::WriteBlock(g));
        ASSERT_GE(TG_iAddTextureGroupFromStreamData(Allocator::currentAlloc, chunk, nullptr, 0), 0);
        // The chunk still belongs to the test after the textures are added. It is freed here, or
        // the byte count in the base TearDown would not match.
        gGolfAllocator.Free(chunk, 0);
        BS_vInit();
        BFX_vInit();
    }
    void TearDown() override {
        // This undoes SetUp in reverse: the two drawing modules close before their textures are
        // freed, and the base fixture with its byte check comes last.
        BFX_vClose();
        BS_vClose();
        TG_vFreeAllTextureGroups();
        TG_vCloseModule();
        TerrainRender::TearDown();
    }
    // Draws one frame with the given callback on a black background, so any pixel other than 0
    // comes from the callback. It takes a plain function pointer, so the lambdas passed in cannot
    // capture anything.
    void Frame(void (*draw)()) {
        Displ_FrameStart();
        GXSetNumChans(1);
        GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
        GXSetCullMode(GX_CULL_NONE);
        DS_vInitModule();
        gDisplayStates.uiStateChanges = ~0u & ~DS_CHANGED_SURFACE;
        ClearRenderCtxTo(ctx, 0, 0, 0);
        Ter_BeginRendering();
        draw();
        GXDrawDone();
    }
};

TEST_F(BallMarks, MarkersCarryThePlayersColours) {
    struct Case {
        int32_t player;
        int dominant;  // shift of the strongest channel
    } cases[] = {{0, 8}, {1, 16}};
    for (const Case& c : cases) {
        // Static, because the lambda below has no captures and can reach the player number only
        // through a variable that outlives the call.
        static int32_t player;
        player = c.player;
        Frame([] {
            BFX_vInitRendering();
            float ball[4] = {0, 0, 0, 1};
            BFX_vRender(ball, player, 0.0f);
        });
        // The ball is at the origin, where the camera points, so its marker covers the middle of
        // the 512 x 496 picture.
        const uint32_t centre = PeekRgb(256, 248);
        int best = -1, bestValue = -1;
        for (int shift : {16, 8, 0}) {
            const int v = int((centre >> shift) & 0xFF);
            // Starting from -1 means that even a black pixel yields a channel. On a tie the
            // earlier of red, green and blue is kept.
            if (v > bestValue) bestValue = v, best = shift;
        }
        EXPECT_GT(bestValue, 0) << "player " << c.player << " marker drawn";
        EXPECT_EQ(best, c.dominant) << "player " << c.player << std::hex << " pixel " << centre;
    }
}

TEST_F(BallMarks, NoGroundNoShadow) {
    Frame([] {
        float ball[4] = {0, 0, 0, 1};
        // Ter_kNoGround takes the place of the ground height. The second frame differs only in
        // passing a real height, which shows that the black pixel came from that value and not
        // from a shadow that is never drawn.
        BS_vRender(ball, 0, Ter_kNoGround);
    });
    EXPECT_EQ(PeekRgb(256, 248), 0u);
    Frame([] {
        float ball[4] = {0, 0, 0, 1};
        BS_vRender(ball, 0, 0.0f);
    });
    EXPECT_NE(PeekRgb(256, 248), 0u) << "the grey shadow quad lies under the ball";
}

// The shadow falls away from the hole's sun: with the sun on one side and then the other, the quad's
// middle on the screen moves to opposite sides of the ball.
TEST_F(BallMarks, TheShadowFallsAwayFromTheSun) {
    float saved[4];
    std::memcpy(saved, gg.sunPosition, sizeof saved);
    // Draws the shadow with the sun at the given x and returns how far the middle of its lit run
    // lies from the picture's centre. A run from column 300 to 340 gives 320 - 255.5 = 64.5; a
    // negative result lies left of the centre.
    auto middle = [this](float sunX) {
        const float sun[4] = {sunX, 150.0f, 0.0f, 1.0f};
        std::memcpy(gg.sunPosition, sun, sizeof sun);
        Frame([] {
            float ball[4] = {0, 0, 0, 1};
            BS_vRender(ball, 0, 0.0f);
        });
        int first = -1, last = -1;
        for (int x = 0; x < 512; ++x)
            if (PeekRgb(uint16_t(x), 248) != 0u) {
                if (first < 0) first = x;
                last = x;
            }
        EXPECT_GE(first, 0) << "shadow drawn with the sun at x " << sunX;
        // Columns run from 0 to 511, so their centre is 255.5. If no pixel was lit the result is
        // -256.5, and the check above has already reported it.
        return float(first + last) * 0.5f - 255.5f;
    };
    const float east = middle(400.0f), west = middle(-400.0f);
    EXPECT_NE(east, 0.0f);
    // The product is negative only when the two middles lie on opposite sides. The test does not
    // fix which side belongs to which sun, so it holds however the picture is oriented.
    EXPECT_LT(east * west, 0.0f) << "middles " << east << " and " << west;
    // The sun position is global game state that SetUp does not reset, so later tests rely on this
    // restore.
    std::memcpy(gg.sunPosition, saved, sizeof saved);
}

}  // namespace
