// Dynamic objects over the real actor kernel and resource registry: the "TEO " check and load, tees,
// pitch marks on a writer-made green, and the golf-ball table and sizing rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "../core/CoreSetup.h"
#include "core/GLOBALS.h"
#include "core/Resources.h"
#include "core/UKernel.h"
#include "core/UStream.h"
#include "course/DynObj.h"
#include "course/Terrain.h"
#include "game/GameManager.h"
#include "camera/CameraController.h"
#include "anim/BlendState.h"
#include "anim/SKA.h"
#include "anim/SKABlender.h"
#include "anim/Skeleton.h"
#include "character/Character.h"
#include "character/CutSceneDB.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"
#include "graphics/ViewController.h"
#include "hud/UIShotSelect.h"
#include "graphics/Object3D.h"
#include "graphics/TextureGroup.h"
#include "graphics/TextureGroupManager.h"
#include "platform/gx/TexCodec.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ProfileSetup.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/ObjectWriter.h"
#include "tools/writers/TerrainWriter.h"
#include "tools/writers/TextureGroupWriter.h"

namespace {

// A small object block: root, detail element, leaf (no drawing data).
std::vector<uint8_t> SmallObject() {
    objwriter::Element root, detail, leaf;
    root.sons = 1;
    detail.sons = 1;
    detail.sphere[3] = 0.02f;
    leaf.sphere[3] = 0.02f;
    return objwriter::WriteObjectBlock({}, {root, detail, leaf});
}

Kesto3DChunkHdrS Header(uint32_t id, uint32_t subId) {
    Kesto3DChunkHdrS h{};
    h.chunkId = id;
    h.subId = subId;
    return h;
}

class DynObj : public ::testing::Test {
protected:
    void SetUp() override {
        CoreSetUpOnce();
        OpenProfilesOnce();  // their blocks stay for the run
        before_ = arena_watch::BytesInUse();
        Resources_InitModule();
        Kernel_InitModule();
        gg.numberOfPlayers = 1;
        gg.frameTime = 0.1f;
        gg.mode = 5;
        for (CharacterStyle_t& cs : gg.characterStyle) cs.ballKind = 0xFF;
        GameMgr()->CreateGameMode(0);
        DynObj_InitModule();
        ASSERT_NE(DynObj_gpCurDynObjMgr, nullptr);
    }
    void TearDown() override {
        DynObj_DeInitForHole();
        DynObj_CloseModule();
        Kernel_CloseModule();
        Resources_CloseModule();
        terrain_fixture::Release();
        terrain_fixture::ClearMaterials();
        EXPECT_EQ(arena_watch::BytesInUse(), before_) << "a block was not freed";
    }
    void LoadTEO(uint32_t subId) {
        TEO_LoadDatfromStream(terrain_fixture::MakeChunk(kTEOChunkId, SmallObject(), subId));
    }
    int32_t ActorCount() {
        int32_t n = 0;
        for (TBasicActorS* a = Kernel_ReturnActorList(); a; a = a->spNext) n += a->iID > 0;
        return n;
    }
    int64_t before_ = 0;
};

TEST_F(DynObj, TheTEOCheckLoadsOnlyWhatThePlayersUse) {
    gg.numberOfPlayers = 2;
    gg.characterStyle[0].ballKind = uint8_t(81);  // white stitched: era model 4
    gg.characterStyle[1].ballKind = uint8_t(3);   // a logo ball
    struct Case {
        uint32_t subId;
        int32_t mode;
        uint8_t loaded;
        uint32_t filedAs;
    } cases[] = {
        {20000, 0, 1, kTEOChunkId}, {20104, 0, 1, kTEOChunkId}, {20103, 0, 0, kTEOChunkId},
        {10030, 0, 0, kTEOChunkId}, {10031, 0, 1, kTEOChunkId}, {10032, 0, 0, kTEOChunkId},
        {10007, 0, 0, kTEOChunkId}, {10007, 14, 1, kTEOhChunkId}, {10020, 22, 1, kTEOChunkId},
        {10020, 0, 0, kTEOChunkId}, {10004, 0, 1, kTEOChunkId},
    };
    for (const Case& c : cases) {
        GameMgr()->CreateGameMode(c.mode);
        gg.numberOfPlayers = 2;  // making a mode current sets the count back to 1
        Kesto3DChunkHdrS h = Header(kTEOChunkId, c.subId);
        EXPECT_EQ(DynObj_CheckStreamCallback(&h), c.loaded) << c.subId << " mode " << c.mode;
        EXPECT_EQ(h.chunkId.get(), c.filedAs) << c.subId;
    }
    Kesto3DChunkHdrS other = Header(kBALLChunkId, 20000);
    EXPECT_EQ(DynObj_CheckStreamCallback(&other), 0);
    // Every player on an era ball: the logo-ball parts are skipped.
    gg.characterStyle[1].ballKind = uint8_t(76);
    Kesto3DChunkHdrS parts = Header(kTEOChunkId, 20001);
    EXPECT_EQ(DynObj_CheckStreamCallback(&parts), 0);
}

TEST_F(DynObj, ARepeatedTEOChunkIsNotLoadedTwice) {
    LoadTEO(10004);
    TStreamData* first = Resources_Get(kTEOChunkId, 10004);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->clientWord, 0u);
    LoadTEO(10004);
    EXPECT_EQ(Resources_Get(kTEOChunkId, 10004), first);
    DiagCapture diag;
    TEO_LoadDatfromStream(terrain_fixture::MakeChunk(kTEOChunkId, {1, 2, 3}, 10005));
    EXPECT_EQ(Resources_Get(kTEOChunkId, 10005), nullptr);
    EXPECT_TRUE(diag.contains("not a 3-D object"));
}

TEST_F(DynObj, SkillZoneTargetsAreMadeOnlyOnTheTargetCoursesFirstTwoHoles) {
    LoadTEO(11);
    IGameData* game = GameMgr()->GetGameData();
    const int32_t savedCourse = game->currentCourse, savedHole = game->currentHole;
    struct Case {
        int32_t mode, course, hole;
        bool made;
    } cases[] = {{14, 19, 0, true}, {26, 19, 1, true}, {14, 19, 2, false}, {14, 18, 0, false}, {0, 19, 0, false}};
    for (const Case& c : cases) {
        GameMgr()->CreateGameMode(c.mode);
        game->currentCourse = c.course;
        game->currentHole = c.hole;
        DynObj_InitForHole();
        EXPECT_EQ(DynObj_gpCurDynObjMgr->skillZoneTarget[0] != nullptr, c.made)
            << "mode " << c.mode << " course " << c.course << " hole " << c.hole;
        DynObj_DeInitForHole();
    }
    game->currentCourse = savedCourse;
    game->currentHole = savedHole;
}

TEST_F(DynObj, ATeeLaunchesOnceAndIsRightedWhenAddedAgain) {
    LoadTEO(10004);
    DynObj_InitForHole();
    float ball[4] = {1, 0.1f, 2, 1};
    DynObj_TeeAdd(ball, 0, 0);
    DynObjTee& t = DynObj_gpCurDynObjMgr->tee[0];
    ASSERT_TRUE(t.created);
    EXPECT_FLOAT_EQ(t.actor->Object.WorldMtx[3][1], 0.1f - 0.05169f);
    DynObj_TeeStruck(0);
    DynObj_TeeStruck(0);
    DynObj_TeeUpdate(0);  // launch
    EXPECT_FALSE(t.fresh);
    EXPECT_TRUE(t.moving);
    const float v1 = t.velocity[1];
    DynObj_TeeUpdate(0);  // flight
    EXPECT_FLOAT_EQ(t.velocity[1], v1) << "struck twice, launched once";
    EXPECT_GT(t.flightTime, 0.0f);
    for (float s : t.spin) {
        EXPECT_GE(s, -0.75f);
        EXPECT_LT(s, 0.75f);
    }

    // Tilts: beyond 45 degrees snaps upright; smaller ones right themselves at 90 degrees a second.
    t.angles[0] = 0.9f;
    t.angles[1] = 0.5f;
    t.angles[2] = -0.1f;
    DynObj_TeeAdd(ball, 0, 0);
    EXPECT_FLOAT_EQ(t.angles[0], 0.0f);
    EXPECT_NEAR(t.angles[1], 0.5f - 1.5707964f * 0.1f, 1e-6);
    EXPECT_FLOAT_EQ(t.angles[2], 0.0f);
    EXPECT_TRUE(t.fresh);
    EXPECT_EQ(ActorCount(), 1);
}

TEST_F(DynObj, AGolferWhoPlaysWithoutATeeGetsNoTeeActor) {
    LoadTEO(10004);
    DynObj_InitForHole();
    GamePlayer* g = GetGamePlayer(1);
    const uint8_t saved = g->golfer.teeSetting;
    g->golfer.teeSetting = kNoTeeSetting;
    float ball[4] = {0, 0, 0, 1};
    DynObj_TeeAdd(ball, 1, 1);
    DynObj_TeeHide(1, 1);
    DynObj_TeeUpdate(1);
    EXPECT_FALSE(DynObj_gpCurDynObjMgr->tee[1].created);
    EXPECT_EQ(ActorCount(), 0);
    g->golfer.teeSetting = saved;
    DynObj_TeeAdd(ball, 1, 1);
    EXPECT_TRUE(DynObj_gpCurDynObjMgr->tee[1].created);
}

TEST_F(DynObj, TheDivotTurnsWithTheShotRecordsAimHeading) {
    LoadTEO(10002);
    DynObj_InitForHole();
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(2);
    const float saved = shot->aimAngle;
    shot->aimAngle = 0.7f;
    float pos[4] = {3, 0, 4, 1};
    DynObj_DivotAdd(pos, 2);
    EXPECT_FLOAT_EQ(DynObj_gpCurDynObjMgr->divot[2].yaw, -0.7f);
    shot->aimAngle = saved;
}

TEST_F(DynObj, AFailedCreationLeavesTheTeeToTheNextAdd) {
    LoadTEO(10004);
    DynObj_InitForHole();
    Kernel_SetCurrentActorPool(5);  // no pool: the kernel makes nothing
    float ball[4] = {0, 0, 0, 1};
    DynObj_TeeAdd(ball, 0, 1);
    EXPECT_FALSE(DynObj_gpCurDynObjMgr->tee[0].created);
    DynObj_TeeUpdate(0);
    Kernel_SetCurrentActorPool(0);
    DynObj_TeeAdd(ball, 0, 1);
    EXPECT_TRUE(DynObj_gpCurDynObjMgr->tee[0].created);
}

TEST_F(DynObj, PitchMarksRingAroundTenOnTheGreenOnly) {
    std::vector<TGD_MaterialInfo> table;
    terrain_fixture::SetMaterials(table, {{3, 1, 0.5f}, {2, 1, 0.5f}});
    // Two cells: x 0..10 is green (material 0), x 10..20 fairway (material 1), all at height 0.
    ASSERT_NE(terrain_fixture::Install(writers::WriteTgd(writers::MakeTgdGrid(2, 1, 0, 0, 10, std::vector<float>(6, 0.0f), {0, 1}))),
              nullptr);
    LoadTEO(10005);
    DynObj_InitForHole();
    GetGamePlayerCoreShotInfo(0)->ball.velocity[0] = 12.0f;
    struct Case {
        float x, y, speed;
        bool marked;
    } cases[] = {{5, 0, 12, true}, {15, 0, 12, false}, {5, 0, 9, false}, {5, -0.05f, 12, false}};
    for (const Case& c : cases) {
        GetGamePlayerCoreShotInfo(0)->ball.velocity[0] = c.speed;
        const int32_t before = DynObj_gpCurDynObjMgr->dentNext;
        float p[4] = {c.x, c.y, 5, 1};
        DynObj_AddTerrainDent(p, 0);
        EXPECT_EQ(DynObj_gpCurDynObjMgr->dentNext != before, c.marked) << c.x << " " << c.y << " " << c.speed;
    }
    GetGamePlayerCoreShotInfo(0)->ball.velocity[0] = 12.0f;
    for (int i = 0; i < 10; ++i) {
        float p[4] = {1.0f + 0.5f * float(i), 0, 5, 1};
        DynObj_AddTerrainDent(p, 0);
    }
    EXPECT_EQ(ActorCount(), 10);
    TBasicActorS* oldest = DynObj_gpCurDynObjMgr->dent[1];
    float p[4] = {9, 0, 9, 1};
    DynObj_AddTerrainDent(p, 0);  // the first mark's slot was filled by the table above; the ring moves on
    EXPECT_EQ(ActorCount(), 10) << "the eleventh mark moves an old one";
    EXPECT_EQ(DynObj_gpCurDynObjMgr->dent[1], oldest);
    EXPECT_FLOAT_EQ(oldest->Object.WorldMtx[3][0], 9.0f);
    GetGamePlayerCoreShotInfo(0)->ball.velocity[0] = 0.0f;
}

TEST_F(DynObj, BallTableAndSizing) {
    EXPECT_EQ(DynObj_GetGolfBallLogoIndex("erastichedwt"), 81);
    EXPECT_EQ(DynObj_GetGolfBallLogoIndex(nullptr), -1);
    EXPECT_EQ(DynObj_GetGolfBallLogoIndex("Nothing"), -1);
    EXPECT_STREQ(DynObj_GetGolfBallLogoTextureName(75), "EraBrambleAll");
    EXPECT_EQ(DynObj_GetGolfBallLogoTextureName(82), nullptr);
    EXPECT_EQ(DynObj_GetGolfBallLogoTextureName(-1), nullptr);
    for (int i = 0; i < 75; ++i) EXPECT_EQ(std::strncmp(gDynObj_BallTexNames[i], "Logo", 4), 0) << i;
    struct Era {
        int32_t index, id;
    } eras[] = {{75, 0}, {80, 5}, {81, 4}};
    for (const Era& e : eras) EXPECT_EQ(DynObj_GetEraGolfBallId(e.index), e.id);
    // Indices from profiles and saves outside -1..81 count as -1.
    struct Index {
        int32_t stored, used;
    } indices[] = {{-1, -1}, {0, 0}, {81, 81}, {82, -1}, {-2, -1}, {127, -1}};
    for (const Index& i : indices) {
        gg.characterStyle[0].ballKind = uint8_t(i.stored);
        EXPECT_EQ(DynObj_GetPlayerBallIndex(0), i.used) << i.stored;
    }
    EXPECT_NEAR(DynObj_SinkDepth(8), 0.6f * 2 * 0.84f / 36, 1e-7);
    EXPECT_FLOAT_EQ(DynObj_SinkDepth(9), 0.0f);
    EXPECT_FLOAT_EQ(DynObj_MinimumSizeScale(0.5f), 2.4f);
    EXPECT_FLOAT_EQ(DynObj_MinimumSizeScale(1.5f), 1.0f);
    EXPECT_FLOAT_EQ(DynObj_MinimumSizeScale(0.0f), 1.0f + 0.7f * (150.0f - 1.0f));
}

// Player 0's ball as the drawing reads it: the shot record's ball and club, the golfer-state stack and
// the character's ball flags; everything is put back when the test ends.
class PlayerZeroBall {
public:
    PlayerZeroBall() : shot_(*GetGamePlayerCoreShotInfo(0)), stack_(GolferStateMachine[0]) {
        PhysicsBall_t& b = ball();
        b = PhysicsBall_t{};
        b.lie = 1;
        b.currentMaterial = -1;
        b.groundHeight = 0.0f;
        b.position[3] = 1.0f;
        SetState(13);
    }
    ~PlayerZeroBall() {
        *GetGamePlayerCoreShotInfo(0) = shot_;
        GolferStateMachine[0] = stack_;
        GetGamePlayer(0)->character = nullptr;
    }
    PhysicsBall_t& ball() { return GetGamePlayerCoreShotInfo(0)->ball; }
    void SetClub(int32_t club) { GetGamePlayerCoreShotInfo(0)->club = club; }
    static void SetState(int32_t state, PlayerNumber_t p = 0) {
        GolferStateMachine[p].slots[0] = GolferState(state);
        GolferStateMachine[p].top = 0;
    }

private:
    CoreShotInfo_t shot_;
    GolferStateStack stack_;
};

TEST_F(DynObj, ABallOutOfBoundsInWaterIsHiddenUnlessPutting) {
    std::vector<TGD_MaterialInfo> table;
    terrain_fixture::SetMaterials(table, {{7, 0, 0.0f}, {2, 1, 0.5f}});
    PlayerZeroBall ball;
    PhysicsBall_t& b = ball.ball();
    b.lie = 16;
    struct Case {
        int32_t material, club;
        float altitude;
        bool drawn;
    } cases[] = {{0, 3, 0, false}, {0, 25, 0, true}, {1, 3, 0, true}, {1, 3, 0.6f, false}, {-1, 3, 0, false}};
    for (const Case& c : cases) {
        b.currentMaterial = c.material;
        ball.SetClub(c.club);
        b.altitude = c.altitude;
        EXPECT_EQ(DynObj_bDrawBall(0), c.drawn) << c.material << " " << c.club << " " << c.altitude;
    }
    b.lie = 0;
    b.flags = 0x4000;
    EXPECT_FALSE(DynObj_bDrawBall(0));
}

// A blend state that reads as a skeleton pose, so that a channel holding it counts as the newest clip.
class PoseState : public TSKABlendState {
public:
    int32_t GetAnimType() const override { return kAnimType_Skeleton; }
    void CopyBlendState(const TSKABlendState*) override {}
    void Init() override {}
};

// The clip's channels and the skeleton live in static memory: the clip keeps a 32-bit pointer to them.
SKAChannelRec sHandChannels[3];
TSkeleton sHandSkeleton;

// The balls hidden while the shot-select screen shows its choice, by the camera that hides the golfer
// lifting the ball out of the cup, and during a cut scene while the golfer's ball hand stays still (the
// ball in a moving hand is the character's to draw); each case changes one thing from a drawn ball.
TEST_F(DynObj, BallsHiddenByTheShotChoiceTheCameraAndCutScenes) {
    PlayerZeroBall ball;
    PhysicsBall_t& b = ball.ball();
    gg.numberOfPlayers = 2;
    GolferStateStack mate = GolferStateMachine[1];

    // The golfer's newest clip animates (or not) the bone that carries the ball.
    sHandSkeleton = TSkeleton{};
    sHandSkeleton.numBones = 3;
    const int16_t savedMap = gBoneIDMap2SkelIndex[IG_Golfball];
    gBoneIDMap2SkelIndex[IG_Golfball] = 2;
    PoseState pose;
    TSkeletonAnimation clip{};
    clip.numChannels = 3;
    clip.channels = sHandChannels;
    TSKAChannel channel;
    channel.state = &pose;
    channel.clip = &clip;
    channel.start = 1.0f;
    TCharacter character{};
    character.skeleton = &sHandSkeleton;
    character.bodyBlender.child[0] = &channel;
    GetGamePlayer(0)->character = &character;
    std::optional<CutSceneDBManager> ownCutScenes;
    if (!CutSceneDBManager::ms_Singleton) ownCutScenes.emplace();
    CutSceneDBManager& cutScenes = *CutSceneDBManager::ms_Singleton;

    struct Case {
        const char* what;
        int32_t mode, lie, state, mateState;
        uint8_t choiceMade;
        int32_t camMode;
        bool drawn;
        bool cutScene = false, handMoves = false;
    } cases[] = {
        {"waiting on the green, choice shown", 0, 9, 20, 13, 1, -1, false},
        {"waiting on the tee, choice shown", 0, 0, 20, 13, 1, -1, false},
        {"waiting in the cup, choice shown", 0, 12, 20, 13, 1, -1, false},
        {"waiting on the green, no choice", 0, 9, 20, 13, 0, -1, true},
        {"waiting on the fairway, choice shown", 0, 2, 20, 13, 1, -1, true},
        {"alternate shot, partner playing", 21, 2, 20, 13, 1, -1, false},
        {"alternate shot, partner waiting too", 21, 2, 20, 20, 1, -1, true},
        {"alternate shot, no choice", 21, 2, 20, 13, 0, -1, true},
        {"lifting from the cup, camera hides the golfer", 0, 12, 19, 13, 0, CAMMODE_GREEN, false},
        {"lifting from the cup, camera shows the golfer", 0, 12, 19, 13, 0, -1, true},
        {"camera hides the golfer, not lifting", 0, 12, 13, 13, 0, CAMMODE_GREEN, true},
        {"cut scene, the ball hand still", 0, 2, 13, 13, 0, -1, false, true, false},
        {"cut scene, the ball hand moving", 0, 2, 13, 13, 0, -1, true, true, true},
        // Nothing sets a hand-off time, so a moving hand alone never hides the ball.
        {"no cut scene, the ball hand moving", 0, 2, 13, 13, 0, -1, true, false, true},
    };
    xViewControllerData& vc = gViewControllers[0];
    const xViewControllerData savedView = vc;
    const int32_t savedCurrent = xCurrentViewControllerID;
    GetGamePlayer(0)->viewIndex = 0;
    for (const Case& c : cases) {
        GameMgr()->CreateGameMode(c.mode);
        gg.numberOfPlayers = 2;
        b.lie = c.lie;
        PlayerZeroBall::SetState(c.state);
        PlayerZeroBall::SetState(c.mateState, 1);
        gUIShotSelect.mDone = c.choiceMade;
        xCurrentViewControllerID = 0;
        vc.eActivePlayer = c.camMode >= 0 ? 0 : 1;
        vc.sCameraController.m_Settings.m_pCurLink = nullptr;
        vc.sCameraController.m_Mode = CAMMODE_GREEN;
        cutScenes.SetRunning(c.cutScene);
        sHandChannels[2].flags = c.handMoves ? kSKAChannelAnimated : 0;
        EXPECT_EQ(DynObj_bDrawBall(0), c.drawn) << c.what;
    }
    cutScenes.SetRunning(0);
    character.bodyBlender.child[0] = nullptr;
    gBoneIDMap2SkelIndex[IG_Golfball] = savedMap;
    gUIShotSelect.mDone = 0;
    vc = savedView;
    xCurrentViewControllerID = savedCurrent;
    GolferStateMachine[1] = mate;
}

// A created golfer's ball, chosen in its profile, is the one drawn in the round: the round's set-up copies
// it into the player's style record, and the drawing places the models of that ball at the ball (the era
// model for an era ball; parts A and B with the player's logo for a logo ball; A and B alone for none),
// leaving every other ball model where it was.
TEST_F(DynObj, ACreatedGolfersChosenBallIsTheOneDrawn) {
    PlayerZeroBall ball;
    const float at[4] = {3.0f, 0.5f, -2.0f, 1.0f};
    std::memcpy(ball.ball().position, at, sizeof at);
    DynObjMgr* m = DynObj_gpCurDynObjMgr;
    const DynObjMgr saved = *m;
    TObjectS partA{}, partB{}, logo{}, era[kDynObjNumEraModels]{};
    m->ballPartA = &partA;
    m->ballPartB = &partB;
    m->playerLogo[0] = &logo;
    for (int32_t i = 0; i < kDynObjNumEraModels; ++i) m->eraBall[i] = &era[i];
    ResetProfile(0);
    gg.numberOfPlayers = 1;
    gg.golfer[0] = 61;  // the created golfer of profile 0

    struct Case {
        int8_t chosen;
        std::vector<const TObjectS*> drawn;
    } cases[] = {{81, {&era[4]}}, {76, {&era[1]}}, {5, {&partA, &partB, &logo}}, {-1, {&partA, &partB}}};
    std::vector<std::pair<TObjectS*, std::string>> all = {{&partA, "A"}, {&partB, "B"}, {&logo, "logo"}};
    for (int32_t i = 0; i < kDynObjNumEraModels; ++i) all.emplace_back(&era[i], "era " + std::to_string(i));
    for (const Case& c : cases) {
        for (auto& [o, name] : all) o->WorldMtx[3][0] = 0.0f;
        GetUserInfo(0)->mBallIndex = c.chosen;
        GLOBALS_SetCharacterStyle();
        DynObj_DrawGolfBalls(nullptr);
        for (const auto& [o, name] : all) {
            const bool expected = std::find(c.drawn.begin(), c.drawn.end(), o) != c.drawn.end();
            EXPECT_EQ(o->WorldMtx[3][0] == at[0], expected) << "ball " << int(c.chosen) << ", model " << name;
        }
    }
    *m = saved;
    gg.golfer[0] = 0;
    ResetProfile(0);
}

// A moving ball turns its player's stored rotation by its spin every drawn frame; a ball at rest (motion
// state 0, 1 or 6) leaves it as it is, so a ball keeps the turn it stopped with.
TEST_F(DynObj, ARollingBallTurnsItsPlayersStoredRotationAndABallAtRestKeepsIt) {
    PlayerZeroBall ball;
    PhysicsBall_t& b = ball.ball();
    b.spin[0] = 0.5f;
    GamePlayer* gp = GetGamePlayer(0);
    const float rest[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    gp->SetBallRotation(rest);
    float q[4];
    for (int32_t state : {0, 1, 6}) {
        b.motionState = state;
        DynObj_DrawGolfBalls(nullptr);
        gp->GetBallRotation(q);
        EXPECT_EQ(q[3], 1.0f) << "state " << state;
    }
    b.motionState = 4;
    DynObj_DrawGolfBalls(nullptr);
    gp->GetBallRotation(q);
    const float once = q[0];
    EXPECT_NE(once, 0.0f);
    DynObj_DrawGolfBalls(nullptr);
    gp->GetBallRotation(q);
    EXPECT_NE(q[0], once) << "the turn goes on from the stored rotation";
    const float turned[4] = {q[0], q[1], q[2], q[3]};
    b.motionState = 1;
    DynObj_DrawGolfBalls(nullptr);
    gp->GetBallRotation(q);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(q[k], turned[k]);
    gp->SetBallRotation(rest);
}

// A drawn ball casts a shadow unless the golfer holds it: before the shot (PreShot) with the character's
// pre-shot flag, or out of the cup (RemoveBall) with its remove-ball flag. Each flag counts only in its
// own state; a ball that is not drawn casts none either.
TEST_F(DynObj, AHeldBallCastsNoShadow) {
    PlayerZeroBall ball;
    PhysicsBall_t& b = ball.ball();
    TCharacter character{};
    GetGamePlayer(0)->character = &character;
    struct Case {
        int32_t state;
        uint8_t preShot, removeBall;
        uint8_t shadow;
    } cases[] = {
        {1, 0, 0, 1}, {1, 1, 0, 0}, {1, 0, 1, 1},     // PreShot
        {19, 0, 0, 1}, {19, 0, 1, 0}, {19, 1, 0, 1},  // RemoveBall
        {13, 1, 1, 1},                                // Simulate: neither flag counts
    };
    for (const Case& c : cases) {
        PlayerZeroBall::SetState(c.state);
        character.preShotBallHeld = c.preShot;
        character.removeBallHeld = c.removeBall;
        uint8_t flags[4] = {7, 7, 7, 7};
        DynObj_DrawGolfBalls(flags);
        EXPECT_EQ(flags[0], c.shadow) << "state " << c.state << " pre-shot " << int(c.preShot) << " remove "
                                      << int(c.removeBall);
    }
    b.flags = 0x4000;
    PlayerZeroBall::SetState(1);
    character.preShotBallHeld = 0;
    uint8_t flags[4] = {7, 7, 7, 7};
    DynObj_DrawGolfBalls(flags);
    EXPECT_EQ(flags[0], 0) << "a ball that is not drawn";
}

// The first texel of a texture in its group (RGB565, big-endian).
uint16_t FirstTexel(TX_STextureGroup* g, TX_STextureGroupTexture* t) {
    const uint8_t* p = g->texelData + t->mips[0].offset.get();
    return uint16_t(p[0] << 8 | p[1]);
}

TEST_F(DynObj, TheBallChunkCopiesOntoPlaceholdersAndRenamesEraTextures) {
    TG_vInitModule();
    auto solid = [](gxtex::Rgba c) { return std::vector<std::vector<gxtex::Rgba>>{std::vector<gxtex::Rgba>(64, c)}; };
    txgw::Group resident;
    txgw::AddTexture(resident, "BallLogoP0", gxtex::kRGB565, 8, 8, solid({0, 0, 0, 255}));
    txgw::AddTexture(resident, "BallLogoP1", gxtex::kRGB565, 8, 8, solid({0, 0, 0, 255}));
    txgw::AddTexture(resident, "BallLogoP2", gxtex::kRGB565, 8, 8, solid({0, 0, 0, 255}));
    TStreamData* residentChunk = terrain_fixture::MakeChunk(FourCC("txfg"), txgw::WriteBlock(resident));
    const int32_t slot = TG_iAddTextureGroupFromStreamData(Allocator::currentAlloc, residentChunk, nullptr, 0);
    gGolfAllocator.Free(residentChunk, 0);
    ASSERT_GE(slot, 0);
    TX_STextureGroup* g = TG_spGetTextureGroup(slot);

    txgw::Group ball;
    txgw::AddTexture(ball, "LogoAlfa04", gxtex::kRGB565, 8, 8, solid({255, 0, 0, 255}));
    txgw::AddTexture(ball, "EraStichedWt", gxtex::kRGB565, 8, 8, solid({255, 255, 255, 255}));
    txgw::AddTexture(ball, "LogoAlfa05", gxtex::kRGB565, 4, 4, {std::vector<gxtex::Rgba>(16, {0, 255, 0, 255})});
    gg.numberOfPlayers = 3;
    gg.characterStyle[0].ballKind = uint8_t(3);   // LogoAlfa04
    gg.characterStyle[1].ballKind = uint8_t(81);  // the white stitched era ball
    gg.characterStyle[2].ballKind = uint8_t(4);   // LogoAlfa05: smaller than its placeholder
    DiagCapture diag;
    DynObj_LoadBallTexfromStream(terrain_fixture::MakeChunk(kBALLChunkId, txgw::WriteBlock(ball)));
    EXPECT_EQ(FirstTexel(g, &g->textures[0]), 0xF800) << "red copied over player 0's placeholder";
    EXPECT_EQ(FirstTexel(g, &g->textures[1]), 0xFFFF) << "white copied over player 1's placeholder";
    EXPECT_STREQ(g->textures[1].id.Data(), "EraStichedBrn") << "index 81 draws through era model 4's name";
    EXPECT_STREQ(g->textures[0].id.Data(), "BallLogoP0");
    EXPECT_EQ(FirstTexel(g, &g->textures[2]), 0x0000) << "a texture that does not fit is not copied";
    EXPECT_TRUE(diag.contains("does not fit"));
    TG_vFreeAllTextureGroups();
    TG_vCloseModule();
}

}  // namespace
