// World actors over the real actor kernel, resource registry and network loader, made from writer-made
// 'Cact' chunks: turning ground, animals on and off a path, their animation, and the ball-to-actor test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/GLOBALS.h"
#include "core/Resources.h"
#include "core/UKernel.h"
#include "core/UNetwork.h"
#include "core/UStream.h"
#include "course/Actors.h"
#include "course/DynObj.h"
#include "platform/base/FourCC.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/CourseWorldWriter.h"
#include "tools/writers/GcbWriter.h"
#include "tools/writers/HoleManifestWriter.h"
#include "tools/writers/ObjectWriter.h"

namespace {

// Exercises the actor code end to end: models and paths are filed under sub-ids, an actor chunk
// naming those sub-ids goes through the kernel, and the finished actor is read back from the
// kernel's list. Each test then drives its actor by sending the update command to the actor's own
// handler and reads the matrices, timers and frame numbers that result. Resources a test relies on
// are filed before the actor that names them. The modules and the frame rate in gg are global
// state, so the fixture opens the modules before every test and closes them after it.
constexpr uint32_t kCact = FourCC("Cact");
constexpr uint32_t kTeo = FourCC("TEO ");
constexpr uint32_t kCnet = FourCC("Cnet");

// Builds the smallest model these tests use: a chain of root, detail and leaf, each of the first
// two declaring one son. The radius goes on both the detail and the leaf sphere, and the ball test
// at the end depends on it for its contact distances.
std::vector<uint8_t> Ball(float radius) {
    objwriter::Element root, detail, leaf;
    root.sons = 1;
    detail.sons = 1;
    detail.sphere[3] = radius;
    leaf.sphere[3] = radius;
    return objwriter::WriteObjectBlock({}, {root, detail, leaf});
}

// Command arguments are integers, so a float travels as its bit pattern. A plain cast would turn a
// step of 0.02 into 0.
int32_t IntBits(float f) {
    int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}

class Actors : public ::testing::Test {
protected:
    // The byte count is taken after the one-time core set-up, whose blocks outlive a test, and
    // before the modules open, so whatever they allocate has to be returned by TearDown.
    void SetUp() override {
        CoreSetUpOnce();
        before_ = arena_watch::BytesInUse();
        Resources_InitModule();
        Network_InitModule();
        Kernel_InitModule();
        gg.secondsPerFrame = 1.0f / 64.0f;  // exact in binary, so 30 frames' ticks are exactly 30
        gg.framesPerSec = 64.0f;
    }
    // Closes the modules in the reverse of their opening order. The balance is only meaningful
    // once all three are closed.
    void TearDown() override {
        Kernel_CloseModule();
        Network_CloseModule();
        Resources_CloseModule();
        EXPECT_EQ(arena_watch::BytesInUse(), before_) << "a block was not freed";
    }
    // Makes the actor of a 'Cact' chunk and returns it (null when none was made).
    TBasicActorS* Make(const cwwriter::Actor& a, const std::vector<std::pair<uint32_t, uint32_t>>& res = {}) {
        // Finds the new actor by comparing the tail of the kernel's list before and after the
        // download, which relies on new actors being appended. An unchanged tail means that none
        // was made.
        TBasicActorS* last = nullptr;
        for (TBasicActorS* x = Kernel_ReturnActorList(); x; x = x->spNext) last = x;
        Kernel_DownloadInstance(terrain_fixture::MakeChunk(kCact, cwwriter::ActorChunk(a, res), a.key));
        TBasicActorS* made = nullptr;
        for (TBasicActorS* x = Kernel_ReturnActorList(); x; x = x->spNext) made = x;
        return made == last ? nullptr : made;
    }
    void FileModel(uint32_t sub, float radius) {
        TEO_LoadDatfromStream(terrain_fixture::MakeChunk(kTeo, Ball(radius), sub));
    }
    // Each point is x, y, z. The sub-id must match the one paired with kCnet in the actor's
    // resource list.
    void FilePath(uint32_t sub, const std::vector<std::vector<float>>& points) {
        Network_DownloadData(terrain_fixture::MakeChunk(kCnet, cwwriter::PathNetworkChunk(points), sub));
    }
    // Calls the actor's handler directly, so one step moves this actor and no other.
    static void Step(TBasicActorS* a, float dt) { a->pExeCmd(kCmdUpdate, a, IntBits(dt), 0); }
    int64_t before_ = 0;
};

TEST_F(Actors, GroundTurnsAFixedStepPerFrame) {
    cwwriter::Actor g;
    g.key = 3;
    g.kind = 2;
    g.kindFloats = {60.0f};  // one degree a call, whatever the frame time
    TBasicActorS* a = Make(g);
    ASSERT_NE(a, nullptr);
    Step(a, 0.5f);
    Step(a, 0.0f);
    // Row 0 of a turn about the vertical axis holds the cosine and sine, so atan2 recovers the
    // angle. Two calls at 60 give 60/60 * 2 = 2 degrees, although the two frame times differ and
    // gg runs at 64 frames a second; fabs leaves the direction of turn open.
    const float angle = std::atan2(a->Object.WorldMtx[0][2], a->Object.WorldMtx[0][0]);
    EXPECT_NEAR(std::fabs(angle), 2.0f * 3.14159265f / 180.0f, 1e-4f);

    // A record too short for the spin does not turn.
    DiagCapture diag;
    g.key = 4;
    g.trim = 4;
    TBasicActorS* b = Make(g);
    ASSERT_NE(b, nullptr);
    Step(b, 0.1f);
    EXPECT_FLOAT_EQ(b->Object.WorldMtx[0][0], 1.0f);
    EXPECT_TRUE(diag.contains("too short"));
}

TEST_F(Actors, AManifestsGroundPieceIsMadeWithItsModelFlagsAndSpin) {
    FileModel(77, 0.5f);
    std::istringstream manifest("grid 1 1 0 0 1\nheights 0 0 0 0\ngroundpiece 0.5 0.25 0.75 77 120 0x8\n");
    gcb::GcbWriter w;
    std::string error;
    ASSERT_TRUE(HoleManifest_Build(manifest, &w, &error)) << error;
    TBasicActorS* made = nullptr;
    for (const gcb::ClientChunk& c : w.Chunks()) {
        // The manifest also yields chunks that are not actors, so only the 'Cact' ones go to the
        // kernel.
        if (c.id != kCact) continue;
        Kernel_DownloadInstance(terrain_fixture::MakeChunk(kCact, c.data, c.subId));
        for (TBasicActorS* x = Kernel_ReturnActorList(); x; x = x->spNext) made = x;
    }
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ucKind, 2);
    EXPECT_NE(made->Object.spObject3D, nullptr) << "the model named by the manifest";
    EXPECT_TRUE(made->uiFlags & 0x8) << "collides with balls";
    EXPECT_FLOAT_EQ(made->Object.WorldMtx[3][0], 0.5f);
    EXPECT_FLOAT_EQ(made->Object.WorldMtx[3][2], 0.75f);
    Step(made, 0.02f);  // 120 degrees a second: two degrees a frame
    const float angle = std::atan2(made->Object.WorldMtx[0][2], made->Object.WorldMtx[0][0]);
    EXPECT_NEAR(std::fabs(angle), 2.0f * 3.14159265f / 180.0f, 1e-4f);
}

TEST_F(Actors, AnAnimalWithoutPathOrModelStaysAndFreezesAtZeroTime) {
    cwwriter::Actor rec;
    rec.key = 7;
    rec.kind = 11;
    rec.position[0] = 1;
    rec.position[1] = 2;
    rec.position[2] = 3;
    cwwriter::Animal animal;
    animal.height = 0.5f;
    rec.kindFloats = cwwriter::AnimalFloats(animal);
    // The cast works because the animal structure begins with its basic actor, the member base.
    auto* a = reinterpret_cast<TAnimalActorS*>(Make(rec));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->animStyle, 4);
    EXPECT_EQ(a->path, nullptr);
    // The height is added to the record's y: 2 + 0.5 = 2.5.
    EXPECT_FLOAT_EQ(a->base.Object.WorldMtx[3][1], 2.5f);
    Step(&a->base, 0.0f);
    EXPECT_EQ(a->ticks, 0u);
    EXPECT_FLOAT_EQ(a->restTimer, 0.0f);
    // More than 30 frames counts as 30.
    Step(&a->base, 100.0f);
    // 100 seconds at 64 frames a second would be 6400 ticks without the cap.
    EXPECT_EQ(a->ticks, 30u);
    EXPECT_EQ(a->frame, 0);
    EXPECT_FLOAT_EQ(a->base.Object.WorldMtx[3][0], 1.0f);

    // Height -999 means not set.
    rec.key = 8;
    animal.height = -999.0f;
    rec.kindFloats = cwwriter::AnimalFloats(animal);
    auto* b = reinterpret_cast<TAnimalActorS*>(Make(rec));
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->heightOffset, 0.0f);
    EXPECT_FLOAT_EQ(b->base.Object.WorldMtx[3][1], 2.0f);

    // A record too short for the animal's fields acts as a plain actor.
    DiagCapture diag;
    rec.key = 9;
    rec.trim = 8;
    auto* c = reinterpret_cast<TAnimalActorS*>(Make(rec));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->baseKind);
    // With baseKind set, the update leaves the animal's own state alone, so ticks stays at 0.
    Step(&c->base, 0.1f);
    EXPECT_EQ(c->ticks, 0u);
    EXPECT_TRUE(diag.contains("too short"));
}

TEST_F(Actors, AnAnimalWalksItsLoopAtItsTopSpeed) {
    FilePath(40, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}});
    FileModel(41, 0.5f);
    cwwriter::Actor rec;
    rec.key = 12;
    rec.kind = 11;
    cwwriter::Animal animal;
    animal.topSpeed = 8.0f;  // 0.2 of the 40-yard loop a second
    // Long rest and move times keep a change of phase out of the four seconds stepped below.
    animal.restTime = 100.0f;
    animal.moveTime = 100.0f;
    animal.height = 0.0f;
    rec.kindFloats = cwwriter::AnimalFloats(animal);
    auto* a = reinterpret_cast<TAnimalActorS*>(Make(rec, {{kTeo, 41}, {kCnet, 40}}));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->path, nullptr);
    // Speeds are stored as fractions of the loop per second: four sides of 10 make 40, and 8 / 40
    // = 0.2. At an acceleration of 0.4 the top speed takes half a second to reach.
    EXPECT_FLOAT_EQ(a->topSpeed, 0.2f);
    EXPECT_FLOAT_EQ(a->accel, 0.4f);
    // The path position starts at node 0.
    EXPECT_NEAR(a->base.Object.WorldMtx[3][0], 0.0f, 1e-4f);
    EXPECT_NEAR(a->base.Object.WorldMtx[3][2], 0.0f, 1e-4f);
    for (int i = 0; i < 200; ++i) Step(&a->base, 0.02f);
    EXPECT_FLOAT_EQ(a->speed, 0.2f);
    EXPECT_GT(a->pathPos, 0.0f);
    // Four seconds at 0.2 cover at most 0.8 of the loop, so the position has no cause to wrap.
    EXPECT_LT(a->pathPos, 1.0f);
    // It stays on the square's outline and faces along it.
    const float x = a->base.Object.WorldMtx[3][0], z = a->base.Object.WorldMtx[3][2];
    // Distance to the nearest of the four side lines.
    const float edge = std::min({std::fabs(x), std::fabs(x - 10), std::fabs(z), std::fabs(z - 10)});
    EXPECT_LT(edge, 1.5f);
    const float* fwd = a->base.Object.LocalMtx[2];
    EXPECT_NEAR(fwd[0] * fwd[0] + fwd[1] * fwd[1] + fwd[2] * fwd[2], 1.0f, 1e-4f);
}

TEST_F(Actors, PathsThatCannotBeWalkedCountAsNone) {
    // All nodes in one place: a loop of length 0.
    FilePath(50, {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}});
    cwwriter::Actor rec;
    rec.key = 13;
    rec.kind = 11;
    rec.kindFloats = cwwriter::AnimalFloats(cwwriter::Animal{});
    auto* a = reinterpret_cast<TAnimalActorS*>(Make(rec, {{kTeo, 0}, {kCnet, 50}}));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->path, nullptr);
    // Turning a speed into a fraction of the loop divides by its length, which is 0 here; a finite
    // value shows that the division was not made.
    EXPECT_TRUE(std::isfinite(a->topSpeed));
    for (int i = 0; i < 10; ++i) Step(&a->base, 0.02f);
    // No path resource at all.
    rec.key = 14;
    auto* b = reinterpret_cast<TAnimalActorS*>(Make(rec, {{kTeo, 0}, {kCnet, 99}}));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->path, nullptr);
}

TEST_F(Actors, TheWaveIsHalfWhereItsPeriodIsUndefined) {
    for (float r : {0.0f, -1.0f, 101.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_EQ(ActAnimal_Wave(r, 17), 0.5f) << r;
    // Tick 0 gives the midpoint even for a valid period, so the next check needs a later tick to
    // see the wave move.
    EXPECT_EQ(ActAnimal_Wave(1.0f, 0), 0.5f);
    EXPECT_NE(ActAnimal_Wave(1.0f, 10), 0.5f);
}

TEST_F(Actors, TheTransitionWalkGoesFromIdleToActionAndBack) {
    cwwriter::Actor rec;
    rec.key = 15;
    rec.kind = 11;
    rec.kindFloats = cwwriter::AnimalFloats(cwwriter::Animal{});
    auto* a = reinterpret_cast<TAnimalActorS*>(Make(rec));
    ASSERT_NE(a, nullptr);
    a->animStyle = 2;
    // The timers far exceed the eight seconds that both loops can last, so they do not pick a new
    // target frame during the walk.
    a->restTime = 1000.0f;
    a->restTimer = 1000.0f;
    a->moveTimer = 1000.0f;
    a->targetFrame = 3;
    std::vector<int32_t> frames{a->frame};
    // The bound of 200 steps ends the loop even if the frame never arrives; the comparison of
    // frames then fails. Only changes are recorded, so a skipped or repeated frame shows up in the
    // list.
    for (int i = 0; i < 200 && a->frame != 3; ++i) {
        Step(&a->base, 0.02f);
        if (a->frame != frames.back()) frames.push_back(a->frame);
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2, 3}));
    a->targetFrame = 0;
    for (int i = 0; i < 200 && a->frame != 0; ++i) {
        Step(&a->base, 0.02f);
        if (a->frame != frames.back()) frames.push_back(a->frame);
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2, 3, 2, 1, 0}));
}

// A handler that counts the strikes it receives and otherwise acts as the base kind.
int32_t gStruck[4];
int32_t Counting(TCmdID cmd, TBasicActorS* actor, intptr_t a, intptr_t b) {
    if (cmd == kCmdReserved) {
        // The tests number their actors 0 to 3, which gives each its own counter.
        gStruck[actor->usActorNumber % 4] += 1;
        return 0;
    }
    return ActBase_BasicExeCmd(cmd, actor, a, b);
}

TEST_F(Actors, TheBallHitsTheActorNearestItsPreviousPosition) {
    FileModel(60, 1.0f);
    TStreamData* model = Resources_Get(kTeo, 60);
    ASSERT_NE(model, nullptr);
    // Builds the record and resource list by hand rather than from a chunk, so that the actor gets
    // Counting as its handler. The raw bytes start at zero, so fields not set here, such as y and
    // z, read as 0.
    auto make = [&](uint16_t number, float x, bool withModel, uint32_t flags) {
        TResourceListS list{};
        list.count = 1;
        list.entries[0].chunkId = kTeo;
        list.entries[0].resource = withModel ? model : nullptr;
        uint8_t raw[32] = {};
        auto* record = reinterpret_cast<TActorRecordS*>(raw);
        record->key = number;
        record->position[0] = x;
        record->flags = flags;
        TBasicChromoS chromo{&Counting, &list, record, nullptr};
        return Kernel_GetActorByID(Kernel_NewActor(&chromo));
    };
    // The counters are global and would otherwise carry over when the test is repeated in one
    // process.
    std::memset(gStruck, 0, sizeof gStruck);
    make(0, 0.0f, true, 0x8);
    TBasicActorS* right = make(1, 1.5f, true, 0x8);
    make(2, 0.5f, false, 0x8);  // no model: skipped
    make(3, 0.7f, true, 0);      // not collidable
    // The ball is 0.75 from both actor 0 and actor 1, inside the radius of 1, so its own position
    // cannot decide. The previous position can: it is 3 from actor 0 but 1.5 from actor 1.
    const float ball[3] = {0.75f, 0.0f, 0.0f};
    const float prev[3] = {3.0f, 0.0f, 0.0f};
    float point[3], normal[3];
    TBasicActorS* hit = nullptr;
    ASSERT_TRUE(Collision_CheckForBallToActorCollision(2, ball, prev, point, normal, &hit));
    EXPECT_EQ(hit, right);
    EXPECT_EQ(gStruck[1], 1);
    EXPECT_EQ(gStruck[0] + gStruck[2] + gStruck[3], 0);
    // The normal points from the actor to the ball, (0.75 - 1.5) / 0.75 = -1, and the contact
    // point lies one radius along it: 1.5 - 1 = 0.5.
    EXPECT_FLOAT_EQ(normal[0], -1.0f);
    EXPECT_FLOAT_EQ(point[0], 0.5f);

    // A ball at the centre leaves upwards; out of reach there is nothing.
    const float centre[3] = {0.0f, 0.0f, 0.0f};
    // With ball and actor centres together there is no direction to normalise, hence the fixed
    // upward normal. Passing null for the hit actor is allowed.
    ASSERT_TRUE(Collision_CheckForBallToActorCollision(0, centre, centre, point, normal, nullptr));
    EXPECT_EQ(normal[1], 1.0f);
    EXPECT_EQ(point[1], 1.0f);
    const float far[3] = {0.0f, 5.0f, 0.0f};
    EXPECT_FALSE(Collision_CheckForBallToActorCollision(0, far, far, point, normal, &hit));
}

}  // namespace
