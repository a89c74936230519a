// Variables and paths, scopes, special names, generated instance names, handler masks and the global
// script functions, on compiled movies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DiagCapture.h"
#include "tests/uiruntime/ZifScriptFixture.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifAllocator.h"

namespace {

class ZifVariables : public ZifScriptTest {};

const char* const kNested = R"(
sprite 2
  frame
    actions
      push "x" "inner"
      setvariable
      push "up" "../x"
      getvariable
      setvariable
      push "top" "/x"
      getvariable
      setvariable
      push "here" "nothere:x"
      getvariable
      setvariable
    end
end
)";

TEST_F(ZifVariables, PathsReachParentsRootsAndColonTargets) {
    ASSERT_NE(Script("push \"x\" \"outer\"\nsetvariable", kNested, "place 1 2 name \"mc\"\nplace 2 2"), nullptr);
    EXPECT_EQ(Text("mc.up"), "outer");
    EXPECT_EQ(Text("mc.top"), "outer");
    EXPECT_EQ(Text("mc.here"), "inner") << "a colon path whose clip is missing reads from the start";
    EXPECT_EQ(Text("_level0.mc:x"), "inner");
    EXPECT_EQ(Text("/mc/x"), "inner");
    EXPECT_EQ(Text("mc/../x"), "outer");
    EXPECT_EQ(Type("missing.x"), 0u);
    EXPECT_EQ(Text("$Hello there"), "$Hello there");
    // The unnamed clip is named after its depth when its path is first written.
    ZifCIH* level = Level(0);
    ZifCIH* unnamed = nullptr;
    for (ZifCIH* c = level->sprite()->displayList.state->first(); c != nullptr; c = c->next)
        if (c->depth == 2) unnamed = c;
    ASSERT_NE(unnamed, nullptr);
    char path[256];
    EXPECT_EQ(ZifActionInterpreter::getName(unnamed, path, sizeof path), 10);
    EXPECT_STREQ(path, "/instance2");
    EXPECT_EQ(Clip("instance2"), unnamed);
    EXPECT_EQ(Text("instance2._target"), "/instance2");
    EXPECT_EQ(ZifActionInterpreter::_getNameString(unnamed, path, sizeof path, 1), 17);
    EXPECT_STREQ(path, "_level0.instance2");
    // The path stays inside the buffer it is given.
    EXPECT_EQ(ZifActionInterpreter::_getNameString(unnamed, path, 6, 0), 5);
    EXPECT_STREQ(path, "/inst");
}

TEST_F(ZifVariables, OverlongSegmentsNameNothingAndFinalNamesAreCut) {
    ASSERT_NE(Script("push \"x\" 1\nsetvariable", kNested, "place 1 2 name \"mc\""), nullptr);
    DiagCapture diag;
    const std::string longSegment(300, 'm');
    EXPECT_EQ(Type((longSegment + ".x").c_str()), 0u);
    EXPECT_TRUE(diag.contains("over 259"));
    const std::string longName(300, 'n');
    ZifSetInternalVariable(longName.c_str(), 5);
    EXPECT_EQ(Text(longName.substr(0, 255).c_str()), "5");
}

// A write the game makes that cannot land says so once per path (a write repeated every frame cannot
// flood the log): a clip missing on the path, no runtime memory for the value; a later good write lands.
TEST_F(ZifVariables, AFailedWriteIsReportedOncePerPathUntilTheRuntimeStops) {
    ASSERT_NE(Script("", kNested, "place 1 2 name \"mc\""), nullptr);
    DiagCapture diag;
    auto count = [&diag](const std::string& part) {
        int n = 0;
        for (const std::string& l : diag.lines()) n += l.find(part) != std::string::npos;
        return n;
    };
    for (int frame = 0; frame < 3; ++frame) {
        ZifSetInternalVariable("gone.txtScore", "4");
        ZifSetInternalVariable("mc.gone.x", 1);
        ZifSetInternalVariable("mc.t", "shown");
    }
    EXPECT_EQ(count("\"gone.txtScore\" not written: the path names no clip"), 1);
    EXPECT_EQ(count("\"mc.gone.x\" not written: the path names no clip"), 1);
    EXPECT_EQ(count("not written"), 2) << "the good write says nothing";
    EXPECT_EQ(Text("mc.t"), "shown");

    // A full heap: every size the runtime hands out is taken.
    std::vector<void*> held;
    for (size_t size : {512u, 256u, 128u, 64u, 48u, 32u, 16u, 8u, 4u})
        while (void* b = ZifAllocator::aAlloc(size)) held.push_back(b);
    diag.clear();
    for (int frame = 0; frame < 3; ++frame) ZifSetInternalVariable("mc.t", "a longer text than before");
    for (void* b : held) ZifAllocator::aFree(b);
    EXPECT_EQ(count("\"mc.t\" not written: no runtime memory for the value"), 1) << diag.lines().size();
    EXPECT_EQ(Text("mc.t"), "shown") << "the failed write left the old value";
    ZifSetInternalVariable("mc.t", "again");
    EXPECT_EQ(Text("mc.t"), "again");

    // Forgotten at shutdown: the next failure of a path is reported again.
    diag.clear();
    ZifForgetFailedWrites();
    ZifSetInternalVariable("gone.txtScore", "5");
    EXPECT_EQ(count("\"gone.txtScore\" not written"), 1);
}

// Past 256 paths of one cause the reports stop with one line saying so; a write that finds no memory is
// still reported after the missing clips have filled their table.
TEST_F(ZifVariables, FailedWritesStopBeingReportedAfterTheirTableFills) {
    ASSERT_NE(Script("", kNested, "place 1 2 name \"mc\""), nullptr);
    DiagCapture diag;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 300; ++i) ZifSetInternalVariable(("gone" + std::to_string(i) + ".x").c_str(), i);
    auto count = [&diag](const std::string& part) {
        int n = 0;
        for (const std::string& l : diag.lines()) n += l.find(part) != std::string::npos;
        return n;
    };
    EXPECT_EQ(count("not written: the path names no clip"), 256);
    EXPECT_EQ(count("256 paths not written (the path names no clip); further ones are not reported"), 1);

    std::vector<void*> held;
    for (size_t size : {512u, 256u, 128u, 64u, 48u, 32u, 16u, 8u, 4u})
        while (void* b = ZifAllocator::aAlloc(size)) held.push_back(b);
    ZifSetInternalVariable("mc.t", "text");
    for (void* b : held) ZifAllocator::aFree(b);
    EXPECT_EQ(count("\"mc.t\" not written: no runtime memory for the value"), 1);
}

TEST_F(ZifVariables, HandlerMembersSetAndClearTheMaskAndEnterTheCacheOnce) {
    ASSERT_NE(Script(R"(
        push "mc"
        getvariable
        push "onEnterFrame"
        function -
        end
        setmember
        push "mc"
        getvariable
        push "onEnterFrame"
        function -
        end
        setmember
    )", kNested, "place 1 2 name \"mc\""), nullptr);
    ZifCIH* mc = Clip("mc");
    ASSERT_NE(mc, nullptr);
    EXPECT_EQ(mc->sprite()->flags & 0xFFFFFF00u, 0x2u << 8);
    int entries = 0;
    for (int32_t i = 0; i < gpPool->handlerCount; ++i) entries += gpPool->handlers[i].get() == mc;
    EXPECT_EQ(entries, 1);
    ZifSetInternalVariable("mc.onDragOut", 1);
    EXPECT_EQ(mc->sprite()->flags & 0xFFFFFF00u, 0xFFFFFF00u) << "a name without an event bit sets every handler bit";
    ZifActionInterpreter::setVariable(Level(0), nullptr, "mc.onDragOut", gpUndefinedValue, true, true);
    EXPECT_EQ(mc->sprite()->flags & 0xFFFFFF00u, 0u);
    EXPECT_EQ(mc->sprite()->flags & kZifSpritePlaying, kZifSpritePlaying) << "bits below 8 are left alone";
}

TEST_F(ZifVariables, AFullHandlerCacheLeavesTheInstanceOutWithItsMask) {
    ASSERT_NE(Script("", kNested, "place 1 2 name \"mc\""), nullptr);
    ZifCIH* level = Level(0);
    while (gpPool->handlerCount < 512) {
        ZifHold(level);
        gpPool->handlers[gpPool->handlerCount++] = level;
    }
    DiagCapture diag;
    ZifSetInternalVariable("mc.onPress", 1);
    EXPECT_EQ(Clip("mc")->sprite()->flags & 0xFFFFFF00u, 0x400u << 8);
    EXPECT_FALSE(gpPool->inHandlerCache(Clip("mc")));
    EXPECT_TRUE(diag.contains("handler-set cache full"));
}

TEST_F(ZifVariables, GlobalFunctionsEscapeUnescapeAndIsNaN) {
    ASSERT_NE(Script(R"(
        push "e" "a b" 1 "escape"
        callfunction
        setvariable
        push "u" "a+b%41" 1 "unescape"
        callfunction
        setvariable
        push "short" "x%4" 1 "unescape"
        callfunction
        setvariable
        push "odd" "%4G%zz" 1 "unescape"
        callfunction
        setvariable
        push "en" 5 1 "escape"
        callfunction
        setvariable
        push "n1" "x" 1 "isNaN"
        callfunction
        setvariable
        push "n0" 0 "isNaN"
        callfunction
        setvariable
    )", kNested), nullptr);
    EXPECT_EQ(Text("e"), "a b");
    EXPECT_EQ(Text("u"), "a bA");
    EXPECT_EQ(Text("short"), "x%4") << "a '%' without two characters after it is copied";
    EXPECT_EQ(Text("odd"), "\x04") << "pairs give their valid hexadecimal prefix: 4, then 0";
    EXPECT_EQ(Type("en"), kZifTypeString);
    EXPECT_EQ(Text("en"), "");
    EXPECT_EQ(Text("n1"), "false");
    EXPECT_EQ(Text("n0"), "true");
}

TEST_F(ZifVariables, IntervalsRunWithTheirArgumentsAndRunOutAt64) {
    ASSERT_NE(Script(R"(
        function start
          function -  a b
            push "got" "a"
            getvariable
            push "b"
            getvariable
            add2
            setvariable
          end
          storeregister 3
          pop
          push "id" "y" "x" 20 r3 4 "setInterval"
          callfunction
          setvariable
          push "i" 0
          setvariable
        fill:
          push 1000 r3 2 "setInterval"
          callfunction
          pop
          push "i" "i"
          getvariable
          increment
          setvariable
          push "i"
          getvariable
          push 63
          less2
          if fill
          push "full" 1000 r3 2 "setInterval"
          callfunction
          setvariable
          push "zero" undefined 1 "setInterval"
          callfunction
          setvariable
        end
        push 0 "start"
        callfunction
        pop
    )", kNested, "place 1 2 name \"mc\""), nullptr);
    EXPECT_EQ(Text("id"), "0");
    EXPECT_EQ(Text("full"), "64");
    EXPECT_EQ(Text("zero"), "0");
    EXPECT_EQ(gpPool->timerCount, 64);
    EXPECT_EQ(gpPool->timers[0].argCount, 2);
    ZifUpdate(20);
    ZifUpdate(20);
    EXPECT_EQ(Text("got"), "xy");
    // clearInterval frees the record; an index outside 0 to 63 and a missing argument do nothing.
    ZifCallFunction("clearInterval", nullptr, nullptr, 1, "0");
    ZifCallFunction("clearInterval", nullptr, nullptr, 1, "99");
    ZifCallFunction("clearInterval", nullptr, nullptr, 0);
    EXPECT_EQ(gpPool->timerCount, 63);
    EXPECT_EQ(gpPool->timers[0].inUse, 0);
}

TEST_F(ZifVariables, ObjectsAreConstructedFromTheirClassNames) {
    ASSERT_NE(Script(R"(
        push "a" 3 2 1 3 "Array"
        newobject
        setvariable
        push "m" 0 "MovieClip"
        newobject
        setvariable
        push "none" 0 "NoSuchClass"
        newobject
        setvariable
    )", kNested), nullptr);
    EXPECT_EQ(Text("a"), "1,2,3");
    EXPECT_EQ(Type("m"), uint32_t{kZifTypeMovieClip});
    EXPECT_EQ(Type("none"), 0u);
    EXPECT_EQ(gZifActionInterpreter.stack.count, 0);
}

}  // namespace
