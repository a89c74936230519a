// Clip properties, procedural transforms, bounding boxes, clip methods and text fields driven by scripts
// and by the public entry points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/DiagCapture.h"
#include "tests/uiruntime/ZifScriptFixture.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifFile.h"

namespace {

// Reads and changes clips and text fields through compiled scripts and public calls, then checks
// the state that results. Script builds a movie from three texts, the actions, the stage
// characters and the placed instances, and runs it. A test then reads values by path with Get,
// Text and Number, or takes the instance from Clip to look at its matrix, colour transform and
// frame. All tests but the PNG one share the two texts below, so their expected depths, sizes and
// frame counts follow from them.
class ZifClip : public ZifScriptTest {
protected:
    static float Number(const char* path) { return Get(path)->toFloat(); }
};

// Character 1 is a 100 by 50 rectangle, character 2 a sprite of four frames with labels on the
// first two. The expected sizes and _totalframes come from these numbers.
const char* const kStage = R"(
shape 1 rect 0 0 100 50
sprite 2
  frame
    label "zero"
    place 1 1
  frame
    label "one"
  frame
  frame
end
text 3 bounds 0 0 200 20 text "hi" multiline
text 4 bounds 0 0 80 10 var "msg"
)";
// Each line gives a depth, then a character: mc and other are instances of sprite 2 at depths 1
// and 2, while bs and r3x share text 3.
const char* const kPlaced = R"(
place 1 2 name "mc" at 10 20 rotate 45 scale 2 1
place 2 2 name "other"
place 3 3 name "bs"
place 4 3 name "r3x"
place 5 4 name "bound"
)";


// Rotation 45 with scale 2 makes a about 2 x 0.707 = 1.414, so _xscale first reads about 141 and
// _yscale about 71. Reading _rotation splits the matrix into an angle and the scales 200 and 100,
// so the order of the reads matters here.
TEST_F(ZifClip, PropertiesReadFromTheMatrixUntilAScriptMakesTheRecord) {
    ASSERT_NE(Script("", kStage, kPlaced), nullptr);
    ZifCIH* mc = Clip("mc");
    ASSERT_NE(mc, nullptr);
    EXPECT_EQ(mc->procedural.raw(), 0u);
    EXPECT_NEAR(Number("mc._xscale"), 100.0f * mc->matrix.a, 1e-3) << "100 x a, even when rotated";
    EXPECT_EQ(mc->procedural.raw(), 0u);
    EXPECT_FLOAT_EQ(Number("mc._x"), 10.0f);
    EXPECT_EQ(Text("mc._visible"), "1");
    EXPECT_NEAR(Number("mc._yscale"), 100.0f * mc->matrix.d, 1e-3) << "100 x d, like _xscale";
    EXPECT_FLOAT_EQ(Number("mc._alpha"), 100.0f);
    EXPECT_FLOAT_EQ(Number("mc._currentframe"), static_cast<float>(mc->sprite()->currentFrame + 1)) << "from 1";
    EXPECT_EQ(Text("mc._totalframes"), "4");
    EXPECT_EQ(Text("mc._url"), "0");
    EXPECT_EQ(mc->procedural.raw(), 0u) << "reading makes no record";
    // _rotation makes the record; its scales rebuild the matrix they came from.
    EXPECT_NEAR(Number("mc._rotation"), 45.0f, 1e-3);
    ASSERT_NE(mc->procedural.raw(), 0u);
    EXPECT_NEAR(mc->procedural.get()[2], 200.0f, 1e-2);
    EXPECT_NEAR(mc->procedural.get()[3], 100.0f, 1e-2);
    EXPECT_NEAR(Number("mc._yscale"), 100.0f, 1e-2) << "the record's, once there is one";
    const ZifMatrix before = mc->matrix;
    // Writing the angle the clip already has must give the same matrix back. Scales taken straight
    // from a and d, 141 and 71, would make a about 1.0 instead of 1.414.
    ZifSetInternalVariable("mc._rotation", 45.0f);
    EXPECT_NEAR(mc->matrix.a, before.a, 1e-4);
    EXPECT_NEAR(mc->matrix.c, before.c, 1e-4);
    EXPECT_EQ(Text("mc._target"), "/mc");
    EXPECT_EQ(Text("mc._framesloaded"), "4");
    EXPECT_EQ(Text("mc._name"), "mc");
}

// Both writes pass undefined to setmember. For _x nothing changes, where a conversion to 0 would
// have moved the clip from 10; for _visible it counts as false and makes the record.
TEST_F(ZifClip, WritesTakeUndefinedAsNothingExceptVisibleWhichHides) {
    ASSERT_NE(Script(R"(
        push "mc"
        getvariable
        push "_x" undefined
        setmember
        push "mc"
        getvariable
        push "_visible" undefined
        setmember
    )", kStage, kPlaced), nullptr);
    ZifCIH* mc = Clip("mc");
    EXPECT_FLOAT_EQ(mc->matrix.tx, 10.0f);
    EXPECT_EQ(mc->getInstanceMembers()->lookup("_x"), nullptr) << "taken, not stored as a member";
    ASSERT_NE(mc->procedural.raw(), 0u);
    EXPECT_EQ(mc->procedural.get()[11], 0.0f);
    EXPECT_EQ(mc->scriptTransform, 0);
    // A hidden clip is frozen on its frame.
    const int32_t frame = mc->sprite()->currentFrame;
    ZifUpdate(40);
    ZifUpdate(40);
    EXPECT_EQ(mc->sprite()->currentFrame, frame);
    // The other instance of the same sprite moves on, which shows that the updates did advance
    // time and that mc stood still because it is hidden.
    EXPECT_GT(Clip("other")->sprite()->currentFrame, frame);
    ZifSetInternalVariable("mc._alpha", 50.0f);
    EXPECT_FLOAT_EQ(mc->cxform.mulA, 0.5f);
    EXPECT_FLOAT_EQ(Number("mc._alpha"), 50.0f);
    ZifSetInternalVariable("mc._yscale", 30.0f);
    EXPECT_FLOAT_EQ(Number("mc._yscale"), 30.0f);
    EXPECT_EQ(mc->scriptTransform, 1);
}

// Measures the 100 by 50 rectangle inside other. Writing _width sets the x scale that gives the
// wanted size, 50 / 100 = 0.5. The last check gets the 10 from the text field's bounds 0 0 80 10.
TEST_F(ZifClip, WidthAndHeightComeFromTheBoundingBox) {
    ASSERT_NE(Script("", kStage, kPlaced), nullptr);
    EXPECT_FLOAT_EQ(Number("other._width"), 100.0f);
    EXPECT_FLOAT_EQ(Number("other._height"), 50.0f);
    ZifSetInternalVariable("other._width", 50.0f);
    EXPECT_FLOAT_EQ(Number("other._width"), 50.0f);
    EXPECT_FLOAT_EQ(Clip("other")->matrix.a, 0.5f);
    // A clip with nothing in it measures 0.
    EXPECT_FLOAT_EQ(Number("_level0.bound._height"), 10.0f);
}

// Scripts number frames from 1 and currentFrame from 0, so the argument 3 selects index 2.
// Argument 0 and an unknown label leave the clip where it was.
TEST_F(ZifClip, GotoAcceptsLabelsAndOneBasedFrames) {
    ASSERT_NE(Script("", kStage, kPlaced), nullptr);
    struct Case {
        const char* argument;
        int32_t frame;  // -1: unchanged
    } cases[] = {{"\"one\"", 1}, {"\"zero\"", 0}, {"3", 2}, {"0", -1}, {"1", 0}, {"\"nolabel\"", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        ZifCIH* other = Clip("other");
        // Index 3 is no case's target, so a clip still there afterwards was not moved.
        other->jumpToFrame(3);
        ZifCallFunction("gotoAndStop", nullptr, "other", 0);  // without an argument: nothing
        EXPECT_EQ(other->sprite()->currentFrame, 3);
        other->sprite()->flags |= kZifSpritePlaying;
        // Labels go through the public entry; numbers are pushed as integers (the entry passes texts).
        if (c.argument[0] == '"') {
            const std::string label(c.argument + 1, std::strlen(c.argument) - 2);
            ZifCallFunction("gotoAndStop", nullptr, "other", 1, label.c_str());
        } else {
            ZifValue* n = ZifInteger::create(std::atoi(c.argument));
            gZifActionInterpreter.stack.push(n);
            ZifActionInterpreter::callFunction(other, Get("other.gotoAndStop"), 1);
            // Takes off the value left after the direct call, so the next case starts with an even
            // stack.
            gZifActionInterpreter.stack.pop();
        }
        EXPECT_EQ(other->sprite()->currentFrame, c.frame < 0 ? 3 : c.frame);
        if (c.frame >= 0) {
            EXPECT_EQ(other->sprite()->flags & kZifSpritePlaying, 0u);
        }
    }
}

// A method call pushes its arguments last first, then their count, the object and the method name.
// Depth 2 belongs to other, so mc and other trade places, whereas bs moves to the free depth 7.
// duplicateMovieClip adds 16384 to the depth it is given: 3 becomes 16387, and 2147483647 would
// pass the 32-bit limit. The pops drop results that nobody stores.
TEST_F(ZifClip, SwapDepthsExchangesOrMovesAndDuplicatesLandAbove16384) {
    ASSERT_NE(Script(R"(
        push 2 1 "mc"
        getvariable
        push "swapDepths"
        callmethod
        pop
        push 7 1 "bs"
        getvariable
        push "swapDepths"
        callmethod
        pop
        push 3 "copy" 2 "other"
        getvariable
        push "duplicateMovieClip"
        callmethod
        pop
        push "d" 0 "copy"
        getvariable
        push "getDepth"
        callmethod
        setvariable
        push 2147483647 "huge" 2 "other"
        getvariable
        push "duplicateMovieClip"
        callmethod
        pop
    )", kStage, kPlaced), nullptr);
    EXPECT_EQ(Clip("mc")->depth, 2);
    EXPECT_EQ(Clip("other")->depth, 1);
    EXPECT_EQ(Clip("bs")->depth, 7) << "no instance at depth 7: the clip moves there";
    EXPECT_EQ(Text("d"), "16387");
    ASSERT_NE(Clip("huge"), nullptr);
    EXPECT_EQ(Clip("huge")->depth, INT32_MAX) << "the depth sum saturates";
    // The list stays in depth order.
    int32_t last = -1;
    for (ZifCIH* c = Level(0)->sprite()->displayList.state->first(); c != nullptr; c = c->next) {
        EXPECT_GE(c->depth, last);
        last = c->depth;
    }
    ZifCallFunction("removeMovieClip", nullptr, "copy", 0);
    EXPECT_EQ(Clip("copy"), nullptr);
    ZifCallFunction("removeMovieClip", nullptr, "mc", 0);
    EXPECT_NE(Clip("mc"), nullptr) << "only clips made by scripts are removed";
}

// A request shows as one more node in the linker's list, so the count before the calls is the base
// for both comparisons.
TEST_F(ZifClip, LoadMovieTakesSwfEndingsInAnyCase) {
    ASSERT_NE(Script("", kStage, kPlaced), nullptr);
    auto requests = [] {
        int n = 0;
        for (ZifLinkerNode* r = gpLinker->head.get(); r != nullptr; r = r->next) ++n;
        return n;
    };
    const int before = requests();
    ZifCallFunction("loadMovie", nullptr, "other", 1, "menu.txt");
    EXPECT_EQ(requests(), before);
    ZifCallFunction("loadMovie", nullptr, "other", 1, "MENU.SWF");
    EXPECT_EQ(requests(), before + 1);
}

// The style flags come from letters in the instance name: b and s give 5, r and 3 give 0x30, and
// the x of r3x adds nothing.
TEST_F(ZifClip, TextFieldsAskForStringsWithTheirStyleAndShareCharacterWords) {
    ASSERT_NE(Script("", kStage, kPlaced), nullptr);
    ASSERT_GE(strings.size(), 2u);
    EXPECT_EQ(strings[0].styleFlags, 5u) << "b and s";
    EXPECT_EQ(strings[1].styleFlags, 0x30u) << "r and 3";
    EXPECT_EQ(texts[0], "hi");
    EXPECT_EQ(Text("bs.text"), "hi");
    EXPECT_EQ(Text("bs.multiline"), "true");
    ZifSetInternalVariable("r3x.multiline", 0);
    EXPECT_EQ(Text("bs.multiline"), "false") << "the word belongs to the shared character";
    // Scroll is clamped below the maximum scroll and at 0.
    ZifSetInternalVariable("bs.scroll", 9);
    // The highest value kept is the maximum less one, 1 - 1 = 0, so 9 ends at 0.
    EXPECT_EQ(Text("bs.scroll"), "0") << "maximum scroll 1: stored as 0";
    ZifSetInternalVariable("bs.scroll", -4);
    EXPECT_EQ(Text("bs.scroll"), "0");
    ZifSetInternalVariable("bs.autoSize", "center");
    EXPECT_EQ(Text("bs.autoSize"), "center");
    ZifSetInternalVariable("bs.textColor", 0x123456);
    EXPECT_EQ(Text("bs.textColor"), std::to_string(0x123456));
}

TEST_F(ZifClip, ABoundTextFollowsItsVariable) {
    ASSERT_NE(Script("push \"msg\" \"hello\"\nsetvariable", kStage, kPlaced), nullptr);
    EXPECT_EQ(Text("bound.text"), "hello");
    ZifSetInternalVariable("msg", "changed");
    EXPECT_EQ(Text("bound.text"), "changed");
    const size_t asked = strings.size();
    // Asking again after the variable changed sends one new request, which carries the current
    // text and not the earlier hello.
    Clip("bound")->ensureStringAllocated(Level(0));
    EXPECT_EQ(strings.size(), asked + 1);
    EXPECT_EQ(texts.back(), "changed");
    ZifSetInternalVariable("bound.text", "typed");
    EXPECT_EQ(Text("bound.text"), "typed");
}

// Uses the host's calls by name, with functions for the script side. long appends ten digits 30
// times and returns 300 characters, more than the result buffer takes.
TEST_F(ZifClip, TheEntryPointsCallReadWriteAndTint) {
    ASSERT_NE(Script(R"(
        function pair a b
          push "a"
          getvariable
          push "-"
          stringadd
          push "b"
          getvariable
          stringadd
          return
        end
        function answer
          push 42
          return
        end
        function long
          push "s" ""
          definelocal
          push "i" 0
          definelocal
        more:
          push "s" "s"
          getvariable
          push "0123456789"
          stringadd
          setvariable
          push "i" "i"
          getvariable
          increment
          setvariable
          push "i"
          getvariable
          push 30
          less2
          if more
          push "s"
          getvariable
          return
        end
        push "t" "12abc"
        setvariable
        push "f" 2.9
        setvariable
    )", kStage, kPlaced), nullptr);
    char result[256];
    ZifCallFunction("pair", result, nullptr, 2, "A", "B");
    EXPECT_STREQ(result, "A-B");
    ZifCallFunction("answer", result, nullptr, 0);
    EXPECT_STREQ(result, "42");
    ZifCallFunction("long", result, nullptr, 0);
    // The 300 characters are cut to 255 plus the terminator. Index 254 is the 255th character, and
    // counting in tens from 0 makes that the digit 4.
    EXPECT_EQ(std::strlen(result), 255u);
    EXPECT_EQ(result[254], '4');
    const int32_t depth = gZifActionInterpreter.stack.count;
    ZifCallFunction("nothing", result, nullptr, 2, "a", "b");
    EXPECT_STREQ(result, "");
    EXPECT_EQ(gZifActionInterpreter.stack.count, depth);
    DiagCapture diag;
    // Says 35 but passes no argument, so the call has to be refused before it reads one.
    ZifCallFunction("answer", result, nullptr, 35);
    EXPECT_STREQ(result, "");
    EXPECT_TRUE(diag.contains("35 arguments"));

    int32_t i = -1;
    float f = -1;
    ZifGetInternalVariable("t", &i);
    EXPECT_EQ(i, 12);
    ZifGetInternalVariable("f", &i);
    EXPECT_EQ(i, 2);
    ZifGetInternalVariable("absent", &i);
    EXPECT_EQ(i, 0);
    ZifGetInternalVariable("f", &f);
    EXPECT_FLOAT_EQ(f, 2.9f);
    ZifGetInternalVariable("mc/:_x", &f);
    EXPECT_FLOAT_EQ(f, 10.0f);

    ZifCIH* other = Clip("other");
    other->cxform.addG = 0.25f;
    // The tint goes to the clip that owns the last name in the path. Its parts are scaled from
    // 0..255 to 0..1, so 255 becomes 1.0; the -1 leaves green at 0.25, while 0 is written.
    EXPECT_EQ(ZifSetColor("other._width", 255.0f, -1.0f, 0.0f), 1);
    EXPECT_FLOAT_EQ(other->cxform.addR, 1.0f);
    EXPECT_FLOAT_EQ(other->cxform.addG, 0.25f);
    EXPECT_FLOAT_EQ(other->cxform.addB, 0.0f);
    EXPECT_EQ(other->scriptTransform, 1);
    EXPECT_EQ(ZifSetColor("nothere.clip._width", 1, 1, 1), 0);
}

}  // namespace

#include <png.h>

#include "uiruntime/ZifAnimations.h"

namespace {

// The PNG has to be on disk before the compile reads it. The compiled bytes are checked first,
// then the movie is loaded to see the texture reach its tables.
TEST_F(ZifClip, TexturesComeFromPngFilesWithTheirAlphaValues) {
    const std::string folder = std::string(KORVO_BINARY_DIR) + "/";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 4;
    image.height = 2;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(4 * 2 * 4, 0x80);
    ASSERT_NE(png_image_write_to_file(&image, (folder + "zfx_texture.png").c_str(), 0, pixels.data(), 0, nullptr), 0);
    const std::string source =
        "texture 7 \"zfx_texture.png\" alpha 40\nshape 1 rect 0 0 4 2 texture 7 colour 0x80102030\n";
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(zfxw::CompileMovie(source, folder + "tex.zfx", bytes, error)) << error;
    GameBlock& block = Keep(bytes);
    // The shape's record: length, colour red-green-blue-alpha, texture id, then the stream: a rectangle
    // group in 1/32 units and the closing 0.
    const uint32_t record = block.payload("rubi") + 8;
    // The length covers the whole record including this word: the last word checked lies at offset
    // 52, and 52 + 4 = 56.
    EXPECT_EQ(block.Word(record), 56u);
    EXPECT_EQ(block.Word(record + 8), 0x10203080u);
    EXPECT_EQ(block.Word(record + 36), 7u);
    // With the high half first, the three words hold 2, 0, 0, 128, 64, 0. After the leading 2 come
    // the corners (0, 0) and (4 x 32, 2 x 32), then the closing 0.
    EXPECT_EQ(block.Word(record + 44), 0x00020000u);
    EXPECT_EQ(block.Word(record + 48), 0x00000080u);
    EXPECT_EQ(block.Word(record + 52), 0x00400000u);
    const int32_t slot = Load(block);
    ASSERT_GE(slot, 0);
    const ZifInfo_t* e = ZifAnimations::GetZifAnimationsManager()->GetZifInfo(slot);
    EXPECT_NE(e->textureGroup.raw(), 0u);
    EXPECT_EQ(e->ruFiles.count, 1);
    ASSERT_EQ(e->alphaTable.count, 1);
    EXPECT_EQ(e->alphaTable[0], 40);
    // A missing file is a compile error on its line.
    EXPECT_FALSE(zfxw::CompileMovie("\ntexture 1 \"absent.png\"\n", folder + "tex.zfx", bytes, error));
    EXPECT_NE(error.find("tex.zfx:2: cannot read PNG"), std::string::npos) << error;
}

}  // namespace

namespace {

// The init object is pushed before 5 and the name, which makes it the third argument. Its k has to
// land on the clone and not in the function's local k, although the call runs inside that
// function. Depth 5 becomes 16384 + 5 = 16389.
TEST_F(ZifClip, AnInitObjectSetsTheCloneEvenInsideAFunctionWithTheSameLocal) {
    ASSERT_NE(Script(R"(
        function dup
          push "k" "local"
          definelocal
          push "k" "fromInit" 1
          initobject
          push 5 "copy" 3 "other"
          getvariable
          push "duplicateMovieClip"
          callmethod
          pop
          push "k"
          getvariable
          return
        end
        push "after" 0 "dup"
        callfunction
        setvariable
    )", kStage, kPlaced), nullptr);
    EXPECT_EQ(Text("copy.k"), "fromInit");
    EXPECT_EQ(Text("after"), "local");
    EXPECT_EQ(Clip("copy")->depth, 16389);
}

}  // namespace
