// Timelines, display lists and the action queue of linked movies: frame steps and their remainders,
// one-frame clips, loops and jumps, placements and their refusals, masks as the host callbacks see
// them, the queue's order and limits, and interval timers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DiagCapture.h"
#include "tests/uiruntime/ZifMovieFixture.h"
#include "uiruntime/ZifObject.h"

namespace {

using namespace zfxw;

class ZifTimelineTest : public ZifMovieTest {
protected:
    // Loads a movie and links it into _level0 (its frame 0 runs).
    ZifCIH* Play(const Movie& m) {
        block_ = std::make_unique<GameBlock>(WriteMovieContainer("movie", m));
        EXPECT_GE(Load(*block_), 0);
        ZifUpdate(20);
        ZifCIH* level = Level(0);
        EXPECT_EQ(level->getVtblIndex(), kZifTypeLoadedMovie);
        return level;
    }
    static std::vector<int32_t> Tags(const Recorder& r) {
        std::vector<int32_t> out;
        for (const auto& run : r.runs) out.push_back(StreamTag(run.stream));
        return out;
    }
    static ZifCIH* Child(ZifCIH* clip, const char* name) {
        return static_cast<ZifCIH*>(clip->getInstanceMembers()->lookup(name));
    }
    std::unique_ptr<GameBlock> block_;
};

TEST_F(ZifTimelineTest, FramesRunOnWholePeriodsAndKeepTheRemainder) {
    Movie m;
    m.characters.resize(1);
    m.root.resize(100);
    m.framePeriod = 33;
    ZifCIH* level = Play(m);
    auto* data = static_cast<ZifCharacterAnimationInst*>(level->inst.get());
    ASSERT_EQ(data->currentFrame, 0);
    data->accumulatedTime = 0;
    // Calls of 20 ms from 0: frames on the 2nd, 4th, 5th and 7th calls, leaving 7, 14, 1 and 8.
    const int expectRan[] = {0, 1, 0, 1, 1, 0, 1};
    const uint32_t expectLeft[] = {20, 7, 27, 14, 1, 21, 8};
    for (int call = 0; call < 7; ++call) {
        SCOPED_TRACE(call + 1);
        EXPECT_EQ(_tick(20), expectRan[call]);
        EXPECT_EQ(data->accumulatedTime, expectLeft[call]);
    }
    EXPECT_EQ(data->currentFrame, 4);
}

TEST_F(ZifTimelineTest, APeriodOfZeroRunsOneFramePerMillisecondInsteadOfLoopingForEver) {
    Movie m;
    m.characters.resize(1);
    m.root.resize(1000);
    m.framePeriod = 0;
    ZifCIH* level = Play(m);
    EXPECT_EQ(_tick(20), 1);
    EXPECT_EQ(level->sprite()->currentFrame, 20);
}

TEST_F(ZifTimelineTest, WithNoMovieLinkedAnUpdateOnlyRunsTheLinker) {
    EXPECT_EQ(_tick(20), 0);
    ZifUpdate(20);
    EXPECT_EQ(Level(0)->getVtblIndex(), kZifTypeLevel);
}

TEST_F(ZifTimelineTest, OneFrameClipsRunTheirActionsOnceAndLoopsRebuildFromFrameZero) {
    Movie m;
    m.characters.resize(3);
    m.characters[1] = Sprite({{Action(Tagged(10))}});                          // one frame
    m.characters[2] = Sprite({{Action(Tagged(20))}, {Action(Tagged(21))}});  // two frames
    m.root = {{PlaceAt(1, 1, std::string("one")), PlaceAt(2, 2, std::string("two"))}};
    Recorder rec;
    ZifCIH* level = Play(m);
    ZifCIH* one = Child(level, "one");
    ZifCIH* two = Child(level, "two");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(Tags(rec), (std::vector<int32_t>{10, 20}));
    rec.runs.clear();
    for (int i = 0; i < 3; ++i) level->tick();
    gpPool->runActions();
    // The one-frame clip stays on frame 0 and repeats nothing; the two-frame clip goes 1, 0 (loop), 1.
    EXPECT_EQ(one->sprite()->currentFrame, 0);
    EXPECT_EQ(two->sprite()->currentFrame, 1);
    EXPECT_EQ(Tags(rec), (std::vector<int32_t>{21, 20, 21}));
}

TEST_F(ZifTimelineTest, JumpsToTheCurrentANegativeOrAMissingFrameDoNothing) {
    Movie m;
    m.characters.resize(1);
    m.root = {{Action(Tagged(0))}, {Action(Tagged(1))}, {Action(Tagged(2))}};
    Recorder rec;
    ZifCIH* level = Play(m);
    rec.runs.clear();
    for (int frame : {0, -1, 3}) level->jumpToFrame(frame);
    gpPool->runActions();
    EXPECT_TRUE(rec.runs.empty());
    level->jumpToFrame(2);
    gpPool->runActions();
    EXPECT_EQ(Tags(rec), std::vector<int32_t>{2});  // the frames passed over run no actions
}

TEST_F(ZifTimelineTest, AJumpBackKeepsClipsPlacedInTheSameFrameAndReplacesOthers) {
    Movie m;
    m.characters.resize(4);
    m.characters[1] = Sprite({{}, {}, {}});
    m.characters[2] = Sprite({{}, {}, {}});
    m.characters[3] = Shape();
    // Frame 0 places "keep" (1) at depth 1 and a shape at depth 3; frame 1 replaces depth 3 with "late"
    // (2) and adds a dynamic-depth entry by script; frame 2 removes nothing.
    m.root = {{PlaceAt(1, 1, std::string("keep")), PlaceAt(3, 3)},
              {Remove(3), PlaceAt(3, 2, std::string("late"))},
              {}};
    ZifCIH* level = Play(m);
    ZifCIH* keep = Child(level, "keep");
    ASSERT_NE(keep, nullptr);
    ZifHold(keep);
    level->tick();  // frame 1
    gpPool->runActions();
    ZifCIH* late = Child(level, "late");
    ASSERT_NE(late, nullptr);
    ZifHold(late);
    keep->matrix.tx = 50;
    keep->scriptTransform = 1;
    const int32_t keepFrame = keep->sprite()->currentFrame;
    level->jumpToFrame(0);
    gpPool->runActions();
    EXPECT_TRUE(keep->getIsDefined());
    EXPECT_EQ(Child(level, "keep"), keep);
    EXPECT_EQ(keep->sprite()->currentFrame, keepFrame);  // its own timeline went on
    EXPECT_EQ(keep->matrix.tx, 50.0f);                    // a script's position survives
    EXPECT_FALSE(late->getIsDefined());                   // not in frame 0: removed
    ZifCIH* third = level->sprite()->displayList.state->first()->next;
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->depth, 3);
    EXPECT_EQ(third->getVtblIndex(), kZifTypeShape);
    ZifRelease(keep);
    ZifRelease(late);
}

TEST_F(ZifTimelineTest, PlacementKeepsALiveOccupantAndRefusesWhatCannotBePlaced) {
    Movie m;
    m.characters.resize(4);
    m.characters[1] = Sprite({{}});
    m.characters[2] = Sprite({{}, {}});
    m.characters[3] = Image();
    m.root = {{PlaceAt(1, 1, std::string("a")), PlaceAt(1, 2), PlaceAt(2, 3)}};
    DiagCapture diag;
    ZifCIH* level = Play(m);
    ZifCIH* a = Child(level, "a");
    ASSERT_NE(a, nullptr);
    // The second placement at depth 1 kept "a" (its name and timeline) and retargeted its character.
    EXPECT_EQ(level->sprite()->displayList.state->first(), a);
    EXPECT_EQ(a->inst->character.get(), ZifLinked::Character(level->inst->character, 2));
    EXPECT_EQ(a->next.get(), nullptr);  // the image was not placed
    EXPECT_TRUE(diag.contains("type 7 cannot be placed"));
}

TEST_F(ZifTimelineTest, ASpritePlacingItselfStopsAtTheNestingLimit) {
    Movie m;
    m.characters.resize(2);
    m.characters[1] = Sprite({{PlaceAt(1, 1)}});
    m.root = {{PlaceAt(1, 1)}};
    DiagCapture diag;
    ZifCIH* level = Play(m);
    int nesting = 0;
    for (ZifCIH* c = level; c != nullptr && c->isSpriteLike(); c = c->sprite()->displayList.state->first()) ++nesting;
    EXPECT_LE(nesting, 66);
    EXPECT_GE(nesting, 60);
    EXPECT_TRUE(diag.contains("more than 64 clips deep"));
}

// Records what the renderer hands to slots 26 to 28.
struct DrawLog {
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    static void Matrix(const ZifMatrix* m) { lines().push_back("M " + std::to_string(int(m->tx))); }
    static void Colour(const ZifCXForm* c) { lines().push_back("C " + std::to_string(int(c->addR * 100))); }
    static void Draw(ZifRUFile_t* unit, ZifMaskRenderOperation op) {
        lines().push_back("D " + std::to_string(unit != nullptr ? unit->size : 0) + " " + std::to_string(op));
    }
};

TEST_F(ZifTimelineTest, MasksOpenAndCloseInClipDepthOrder) {
    Movie m;
    m.characters.resize(5);
    for (int c = 1; c <= 4; ++c) m.characters[static_cast<size_t>(c)] = Shape();
    auto mask = [](int depth, int character, int clipDepth) {
        FrameItem f = PlaceAt(depth, character);
        f.place.flags |= kZifPlaceHasClipDepth;
        f.place.clipDepth = clipDepth;
        return f;
    };
    // Masks at 1 (up to 5) and 2 (up to 3); shapes at 3 and 6: the shape at 6 ends both, 3's mask first.
    m.root = {{mask(1, 1, 5), mask(2, 2, 3), PlaceAt(3, 3), PlaceAt(6, 4)}};
    // Each shape draws its own unit: files of 44, 48, 52, 56 bytes name them.
    std::vector<Unit> units;
    for (uint32_t c = 1; c <= 4; ++c) units.push_back({c, {{0, 4 * (c - 1)}}});
    block_ = std::make_unique<GameBlock>(WriteMovieContainer("masks", m, {{"rubi", UnitsPayload(units)}}));
    ASSERT_GE(Load(*block_), 0);
    ZifUpdate(20);
    gZifFuncs.setVertexMatrix = &DrawLog::Matrix;
    gZifFuncs.setColourTransform = &DrawLog::Colour;
    gZifFuncs.drawRenderingUnit = &DrawLog::Draw;
    DrawLog::lines().clear();
    ZifAnimationPoolData_RenderRoot(0);
    std::vector<std::string> draws;
    for (const auto& l : DrawLog::lines())
        if (l[0] == 'D') draws.push_back(l);
    EXPECT_EQ(draws, (std::vector<std::string>{"D 44 1", "D 48 1", "D 52 0", "D 48 -1", "D 44 -1", "D 56 0"}));
}

TEST_F(ZifTimelineTest, AFullQueueGrowsInsteadOfDroppingAndRemovesOnlyTheFirstOfAnInstance) {
    Movie m;
    m.characters.resize(1);
    m.root = {{Action(Tagged(1))}, {Action(Tagged(2))}};
    Recorder rec;
    ZifCIH* level = Play(m);
    rec.runs.clear();
    uint8_t* movie = level->movie();
    uint32_t n = 0;
    uint8_t* item0 = ZifLinked::Ptr(ZifLinked::FrameItems(movie, 0, &n));
    uint8_t* item1 = ZifLinked::Ptr(ZifLinked::FrameItems(movie, 1, &n));
    int accepted = 0;
    for (int i = 0; i < 300; ++i) accepted += gpPool->appendAction(i % 2 == 0 ? item0 + 4 : item1 + 4, level, false);
    EXPECT_EQ(accepted, 300) << "the 256-entry ring moved into a larger one";
    EXPECT_EQ(gpPool->ringCapacity(), 2 * kZifActionRing);
    EXPECT_EQ(gpPool->pendingCount(), 300);
    gpPool->removeActionFor(level);  // the first entry (tag 1)
    gpPool->runActions();
    ASSERT_EQ(rec.runs.size(), 299u);
    EXPECT_EQ(StreamTag(rec.runs[0].stream), 2);
    EXPECT_EQ(StreamTag(rec.runs[1].stream), 1);
    EXPECT_EQ(gpPool->head, gpPool->tail);
    EXPECT_EQ(level->getRefCount(), 1u);  // every entry's reference went back
}

TEST_F(ZifTimelineTest, AMovieThatPlacesMoreClipsWithActionsThanTheRingHoldsRunsThemAllInOrder) {
    // 300 clips placed in one frame queue 300 frame actions in one run (the ring holds 255 pending).
    constexpr int kClips = 300;
    Movie m;
    m.characters.resize(kClips + 1);
    m.root.resize(1);
    for (int i = 1; i <= kClips; ++i) {
        m.characters[size_t(i)] = Sprite({{Action(Tagged(i))}});
        m.root[0].push_back(PlaceAt(i, i));
    }
    Recorder rec;
    Play(m);
    std::vector<int32_t> expected;
    for (int i = 1; i <= kClips; ++i) expected.push_back(i);
    EXPECT_EQ(Tags(rec), expected);
    EXPECT_EQ(gpPool->head, gpPool->tail);
    // The larger ring stays for the next run and queues at the front as before.
    EXPECT_GT(gpPool->ringCapacity(), kZifActionRing);
}

TEST_F(ZifTimelineTest, WithNoMemoryToGrowTheFullQueueDropsTheActionAndSaysSo) {
    Movie m;
    m.characters.resize(1);
    m.root = {{Action(Tagged(1))}};
    Recorder rec;
    ZifCIH* level = Play(m);
    uint32_t n = 0;
    uint8_t* item0 = ZifLinked::Ptr(ZifLinked::FrameItems(level->movie(), 0, &n));
    std::vector<void*> taken;
    for (size_t bytes : {size_t{65536}, size_t{4096}, size_t{1024}})
        while (void* b = ZifHostAlloc(bytes)) taken.push_back(b);
    DiagCapture diag;
    int accepted = 0;
    for (int i = 0; i < 260; ++i) accepted += gpPool->appendAction(item0 + 4, level, false);
    EXPECT_EQ(accepted, 255);
    EXPECT_TRUE(diag.contains("action queue full")) << "a dropped action is reported";
    for (void* b : taken) ZifHostFree(b);
    gpPool->runActions();
    EXPECT_EQ(level->getRefCount(), 1u);
}

TEST_F(ZifTimelineTest, RemovingAnEntryInAWrappedRingClosesTheGap) {
    Movie m;
    m.characters.resize(1);
    m.root = {{Action(Tagged(1))}, {Action(Tagged(2))}};
    Recorder rec;
    ZifCIH* level = Play(m);
    rec.runs.clear();
    uint32_t n = 0;
    uint8_t* item0 = ZifLinked::Ptr(ZifLinked::FrameItems(level->movie(), 0, &n));
    uint8_t* item1 = ZifLinked::Ptr(ZifLinked::FrameItems(level->movie(), 1, &n));
    ZifCIH* other = Level(5);
    gpPool->head = gpPool->tail = 250;
    for (int i = 0; i < 10; ++i) gpPool->appendAction(i == 7 ? item0 + 4 : item1 + 4, i == 7 ? level : other, false);
    gpPool->appendAction(item1 + 4, level, false);
    gpPool->removeActionFor(level);  // entry 7 lies past the wrap
    // Level instances run no actions, so only the second entry of the movie runs.
    EXPECT_EQ((gpPool->tail - gpPool->head + kZifActionRing) % kZifActionRing, 10);
    gpPool->runActions();
    ASSERT_EQ(rec.runs.size(), 1u);
    EXPECT_EQ(StreamTag(rec.runs[0].stream), 2);
}

TEST_F(ZifTimelineTest, TimersFireOncePerTickWhenTheirTimeFallsBelowZero) {
    Movie m;
    m.characters.resize(1);
    m.root.resize(1);
    ZifCIH* level = Play(m);
    struct Calls : ZifScriptRunner {
        int calls = 0;
        void callFunction(ZifValue*, ZifValue*, int32_t) override {
            ++calls;
            gZifActionInterpreter.stack.push(gpUndefinedValue);
        }
    } calls;
    ZifScriptRunner* old = gpZifScriptRunner;
    gpZifScriptRunner = &calls;
    ZifObject* scope = ZifObject::create(kZifTypeFrameStack);
    ZifScriptFunction* f = ZifScriptFunction::create(nullptr, scope, nullptr, level);
    ASSERT_NE(f, nullptr);
    ZifHold(f);
    ZifIntervalTimer& t = gpPool->timers[3];
    t.inUse = 1;
    t.function = f;
    t.period = 100;
    t.timeLeft = 100;
    gpPool->timerCount = 1;
    gpPool->tickIntervalTimers(250);
    EXPECT_EQ(calls.calls, 1);
    EXPECT_FLOAT_EQ(t.timeLeft, -50.0f);
    gpPool->tickIntervalTimers(50);  // time left -100: fires again, once
    EXPECT_EQ(calls.calls, 2);
    EXPECT_FLOAT_EQ(t.timeLeft, 0.0f);
    t.timeLeft = 10;
    gpPool->tickIntervalTimers(10);  // exactly 0 does not fire
    EXPECT_EQ(calls.calls, 2);
    // A timer whose function a character of the movie defined goes with the movie at once; the other
    // frees itself on its next expiry once its instance has gone.
    ZifObject* scope2 = ZifObject::create(kZifTypeFrameStack);
    ZifScriptFunction* own = ZifScriptFunction::create(nullptr, scope2, level->inst->character, level);
    ZifHold(own);
    ZifIntervalTimer& t2 = gpPool->timers[5];
    t2.inUse = 1;
    t2.function = own;
    t2.period = 10;
    t2.timeLeft = 10;
    gpPool->timerCount = 2;
    ZifLoadAnimation("", "_level0");
    EXPECT_EQ(t2.inUse, 0);
    EXPECT_EQ(gpPool->timerCount, 1);
    gpPool->tickIntervalTimers(1);
    EXPECT_EQ(calls.calls, 2);
    EXPECT_EQ(t.inUse, 0);
    EXPECT_EQ(gpPool->timerCount, 0);
    gpZifScriptRunner = old;
}

TEST_F(ZifTimelineTest, InitializeActionsRunAtOnceWithTheWholeValueStackSetAside) {
    Movie m;
    m.characters.resize(2);
    m.characters[1] = Sprite({{}});
    FrameItem place = PlaceAt(1, 1, std::string("c"));
    place.place.flags |= kZifPlaceHasClipActions;
    place.place.clipActions = {{kZifEventInitialize, Tagged(7)}};
    m.root = {{place}};
    struct StackSeen : Recorder {
        std::vector<int32_t> counts;
        void runStream(uint8_t* stream, ZifCIH* instance, int32_t length) override {
            counts.push_back(gZifActionInterpreter.stack.count);
            gZifActionInterpreter.stack.push(gpUndefinedValue);  // left over by the stream
            Recorder::runStream(stream, instance, length);
        }
    } rec;
    // More values than the 34 of a fixed save area.
    for (int i = 0; i < 50; ++i) gZifActionInterpreter.stack.push(ZifInteger::create(i));
    Play(m);
    ASSERT_EQ(Tags(rec), std::vector<int32_t>{7});
    EXPECT_EQ(rec.counts, std::vector<int32_t>{0});
    ASSERT_EQ(gZifActionInterpreter.stack.count, 50);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(gZifActionInterpreter.stack.peek(49 - i)->toInteger(), i);
}

TEST_F(ZifTimelineTest, AClipHiddenByAScriptFreezesWithItsChildren) {
    Movie m;
    m.characters.resize(2);
    m.characters[1] = Sprite({{}, {}, {}});
    m.root = {{PlaceAt(1, 1, std::string("c"))}};
    ZifCIH* level = Play(m);
    ZifCIH* c = Child(level, "c");
    ASSERT_EQ(c->sprite()->currentFrame, 0);
    auto* record = static_cast<float*>(ZifHostAlloc(12 * sizeof(float)));
    for (int k = 0; k < 12; ++k) record[k] = 0;
    c->procedural = record;
    c->tick();
    EXPECT_EQ(c->sprite()->currentFrame, 0);
    record[11] = 1.0f;
    c->tick();
    EXPECT_EQ(c->sprite()->currentFrame, 1);
}

TEST_F(ZifTimelineTest, LabelsMapToTheIndexOfTheirFrame) {
    Movie m;
    m.characters.resize(1);
    m.root = {{Label("start")}, {}, {Label("end"), Label("End2")}};
    ZifCIH* level = Play(m);
    auto* labels = PtrOf<ZifNativeHash>(LoadBig<uint32_t>(level->movie() + 8));
    ASSERT_NE(labels, nullptr);
    ASSERT_NE(labels->lookup("start"), nullptr);
    EXPECT_EQ(labels->lookup("start")->toInteger(), 0);
    EXPECT_EQ(labels->lookup("END")->toInteger(), 2);
    EXPECT_EQ(labels->lookup("end2")->toInteger(), 2);
    EXPECT_EQ(labels->lookup("middle"), nullptr);
}

TEST_F(ZifTimelineTest, DynamicInstancesSurviveRebuildsAndOnlyTheyAreRemovedAsClones) {
    Movie m;
    m.characters.resize(3);
    m.characters[1] = Shape();
    m.characters[2] = Sprite({{}});
    m.root = {{PlaceAt(1, 1)}, {}, {}};
    ZifCIH* level = Play(m);
    ZifDisplayList& list = level->sprite()->displayList;
    uint8_t* sprite = ZifLinked::Character(level->inst->character, 2);
    ZifCIH* dynamic = ZifDisplayListOps::placeObject(list, nullptr, kZifDynamicDepth + 1, sprite, "dyn", level, false,
                                                     -1, nullptr, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(dynamic, nullptr);
    level->tick();
    level->tick();
    level->jumpToFrame(0);  // a rebuild
    EXPECT_TRUE(dynamic->getIsDefined());
    EXPECT_EQ(static_cast<ZifCIH*>(level->getInstanceMembers()->lookup("dyn")), dynamic);
    ZifCIH* shape = list.state->first();
    ASSERT_EQ(shape->depth, 1);
    ZifDisplayListOps::removeClonedObject(list, shape);  // a timeline instance: nothing happens
    EXPECT_EQ(list.state->first(), shape);
    ZifDisplayListOps::removeClonedObject(list, dynamic);
    EXPECT_EQ(shape->next.get(), nullptr);
    EXPECT_EQ(level->getInstanceMembers()->lookup("dyn"), nullptr);
}

TEST_F(ZifTimelineTest, APlacementOfAnotherKindAtALiveDepthReplacesTheOccupant) {
    // Frame 1 places a shape where frame 0's sprite lives: a sprite's data cannot carry a shape, so the
    // sprite goes and a shape takes the depth; the jump back to frame 0 brings a sprite again.
    Movie m;
    m.characters.resize(3);
    m.characters[1] = Sprite({{}, {}});
    m.characters[2] = Shape();
    m.root = {{PlaceAt(1, 1, std::string("a"))}, {PlaceAt(1, 2)}};
    ZifCIH* level = Play(m);
    ZifCIH* a = Child(level, "a");
    ASSERT_NE(a, nullptr);
    ZifHold(a);
    level->tick();
    gpPool->runActions();
    ZifCIH* first = level->sprite()->displayList.state->first();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getVtblIndex(), kZifTypeShape);
    EXPECT_FALSE(a->getIsDefined());
    for (int i = 0; i < 3; ++i) level->tick();  // loops back through frame 0
    gpPool->runActions();
    first = level->sprite()->displayList.state->first();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->depth, 1);
    ZifRelease(a);
}

}  // namespace
