// The one check of a movie's data and constant file: sound movies pass, and each kind of fault is
// refused with a line that names the movie and the record.
#include <gtest/gtest.h>

#include "platform/base/Endian.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/ZfxWriter.h"
#include "uiruntime/ZifMovieCheck.h"

namespace {

using namespace zfxw;

bool Check(const MovieBytes& b) {
    return ZifCheckMovie("m", b.data.data(), static_cast<uint32_t>(b.data.size()), b.cons.data(),
                         static_cast<uint32_t>(b.cons.size()));
}

Movie WithStream(Stream s) {
    Movie m;
    m.characters.resize(1);
    m.root.resize(1);
    m.root[0].push_back(Action(std::move(s)));
    return m;
}

// The first stream of the root's first frame.
uint32_t FirstStream(const MovieBytes& b) {
    const uint8_t* d = b.data.data();
    const uint32_t frames = LoadBig<uint32_t>(d + b.root + 12);
    const uint32_t items = LoadBig<uint32_t>(d + frames + 4);
    const uint32_t item = LoadBig<uint32_t>(d + items);
    return LoadBig<uint32_t>(d + item + 4);
}

void Poke(MovieBytes& b, uint32_t at, uint32_t v) { StoreBig<uint32_t>(b.data.data() + at, v); }

TEST(ZifMovieCheck, AFullMovieOfEveryRecordKindPasses) {
    Movie m;
    m.framePeriod = 40;
    m.characters.resize(6);
    m.characters[1] = Shape();
    m.characters[2] = Font("f", {1});
    m.characters[3] = TextField(std::string("hello"), std::string("$v"), 2);
    FrameItem place = PlaceAt(1, 1, std::string("s"));
    place.place.flags |= 0x80;
    place.place.clipActions.push_back({0x200, {Push({Str("a")}), Op(0x17)}});
    m.characters[4] = Sprite({{place, Label("one")}, {Remove(1)}});
    m.characters[5] = Image();
    m.root = {{Background(0x112233), InitAction(4, {Push({Int(3)}), Op(0x17)})},
              {Action({DefineFunction("f", {"a", "b"}, {Push({Register(1)}), Op(0x3E)}), Push({Int(1), Bool(true)}),
                       If(4), Op(0x17), Jump(5), GetURL("FSCommand:x", "y")})}};
    m.exports.push_back({"sym", 4});
    m.imports.push_back({"other", "thing", 0});
    m.characters.resize(7);
    m.imports[0].character = 6;
    const MovieBytes b = WriteMovie(m);
    EXPECT_TRUE(Check(b));
    EXPECT_EQ(b.entries, 5u);
}

TEST(ZifMovieCheck, StringsMayLieBeforeOrAfterTheItemTableAndOnlyNamedItemsAreChecked) {
    // Strings after the table read, as items, as whatever their bytes say ("abcd" is type 0x61626364):
    // only the items the streams name count, so both layouts pass.
    for (const bool after : {false, true}) {
        SCOPED_TRACE(after ? "strings after the table" : "strings before the table");
        Movie m = WithStream({Push({Str("abcdefgh"), Int(2), Str("ijklmnop")}), Op(0x26), Op(0x17)});
        m.stringsAfterItems = after;
        MovieBytes b = WriteMovie(m);
        ASSERT_EQ(b.entries, 3u);
        EXPECT_TRUE(Check(b));

        // A named item whose type or string is bad is still refused, with its number.
        const uint32_t table = LoadBig<uint32_t>(b.cons.data() + 28);
        MovieBytes badType = b;
        StoreBig<uint32_t>(badType.cons.data() + table + 8, 99);
        DiagCapture diag;
        EXPECT_FALSE(Check(badType));
        EXPECT_TRUE(diag.contains("constant item 1 has type 99"));
        if (!after) continue;
        // The last string, at the file's end, loses its terminator.
        MovieBytes cut = b;
        const uint32_t lastString = LoadBig<uint32_t>(b.cons.data() + table + 8 * 2 + 4);
        for (uint32_t k = lastString; k < cut.cons.size(); ++k) cut.cons[k] = 'x';
        diag.clear();
        EXPECT_FALSE(Check(cut));
        EXPECT_TRUE(diag.contains("constant item 2: string")) << (diag.lines().empty() ? "" : diag.lines().back());
    }
}

TEST(ZifMovieCheck, StreamFaultsAreRefused) {
    const MovieBytes base = WriteMovie(WithStream({Push({Int(7)}), StoreRegister(2), Jump(3), Op(0x17)}));
    ASSERT_TRUE(Check(base));
    const uint32_t s = FirstStream(base);
    // Layout: 0x96 at s, operands s+4 (count), s+8 (array); 0x87 at s+12, register s+16; 0x99 at s+20,
    // delta s+24; 0x17 at s+28; 0 at s+29.
    struct Case {
        const char* what;
        uint32_t at;
        uint32_t value;
        const char* diagnostic;
    } cases[] = {
        {"register above 3", s + 16, 4, "register 4"},
        {"branch into an operand", s + 24, static_cast<uint32_t>(-6), "lands on"},
        {"branch out of the data", s + 24, 0x7FFFFFF0, "leaves the movie data"},
        {"entry out of order", LoadBig<uint32_t>(base.data.data() + s + 8), 1, "expected 0"},
        {"entry array outside", s + 8, 0xFFFFFF00, "lie outside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MovieBytes b = base;
        Poke(b, c.at, c.value);
        DiagCapture diag;
        EXPECT_FALSE(Check(b));
        EXPECT_TRUE(diag.contains("movie \"m\" refused")) << (diag.lines().empty() ? "" : diag.lines().back());
        EXPECT_TRUE(diag.contains(c.diagnostic)) << (diag.lines().empty() ? "" : diag.lines().back());
    }
}

TEST(ZifMovieCheck, AStreamWithoutItsEndIsRefused) {
    MovieBytes b = WriteMovie(WithStream({Op(0x17)}));
    for (size_t k = FirstStream(b); k < b.data.size(); ++k) b.data[k] = 0x17;
    DiagCapture diag;
    EXPECT_FALSE(Check(b));
    EXPECT_TRUE(diag.contains("runs past the movie data"));
}

TEST(ZifMovieCheck, FunctionBodiesStayInsideTheirStreamAndBranchesInsideTheirBody) {
    // A body that jumps to its own end is sound; one that jumps out of the body is not.
    const MovieBytes ok = WriteMovie(WithStream({DefineFunction("", {}, {Jump(1), Op(0x17)}), Op(0x17)}));
    EXPECT_TRUE(Check(ok));
    const MovieBytes toEnd = WriteMovie(WithStream({DefineFunction("", {}, {Jump(2), Op(0x17)}), Op(0x17)}));
    EXPECT_TRUE(Check(toEnd));
    Instr out = Jump(-1);
    out.rawDelta = 1;  // past the body's end, onto the enclosing stream's next instruction
    MovieBytes bad = WriteMovie(WithStream({DefineFunction("", {}, {out}), Op(0x17)}));
    DiagCapture diag;
    EXPECT_FALSE(Check(bad));
    EXPECT_TRUE(diag.contains("lands on"));

    // A body length that runs past the stream's end.
    MovieBytes longBody = ok;
    const uint32_t s = FirstStream(longBody);
    Poke(longBody, s + 4 + 12, 0x1000);
    diag.clear();
    EXPECT_FALSE(Check(longBody));
    EXPECT_TRUE(diag.contains("function body"));
}

TEST(ZifMovieCheck, RecordsReachedTwiceAreRefused) {
    // Two frames whose item arrays name the same action item: linking would rebase its stream twice.
    Movie m = WithStream({Push({Int(1)}), Op(0x17)});
    m.root.push_back({Label("x")});
    MovieBytes b = WriteMovie(m);
    const uint32_t frames = LoadBig<uint32_t>(b.data.data() + b.root + 12);
    Poke(b, frames + 12, LoadBig<uint32_t>(b.data.data() + frames + 4));
    DiagCapture diag;
    EXPECT_FALSE(Check(b));
    EXPECT_TRUE(diag.contains("shared"));
}

TEST(ZifMovieCheck, AStringOverARewrittenRecordIsRefused) {
    // The label names the bytes of the frame's item array, whose words linking rebases.
    Movie m;
    m.characters.resize(1);
    m.root = {{Label("x")}};
    MovieBytes b = WriteMovie(m);
    ASSERT_TRUE(Check(b));
    const uint32_t frames = LoadBig<uint32_t>(b.data.data() + b.root + 12);
    const uint32_t items = LoadBig<uint32_t>(b.data.data() + frames + 4);
    const uint32_t item = LoadBig<uint32_t>(b.data.data() + items);
    Poke(b, item + 4, items);
    DiagCapture diag;
    EXPECT_FALSE(Check(b));
    EXPECT_TRUE(diag.contains("lies over a record"));
}

TEST(ZifMovieCheck, AStreamWhoseOpcodesLinkingRewritesIsRefused) {
    // The second stream starts on the first one's entry-array word. Its high byte is 0, so the check
    // walks an empty stream; linking rebases that word before it walks the second stream, which then
    // reads the rebased address as opcodes.
    Movie m = WithStream({Push({Int(1)}), Op(0x17)});
    m.root[0].push_back(Action({Op(0x17)}));
    MovieBytes b = WriteMovie(m);
    ASSERT_TRUE(Check(b));
    const uint32_t s = FirstStream(b);
    const uint32_t frames = LoadBig<uint32_t>(b.data.data() + b.root + 12);
    const uint32_t items = LoadBig<uint32_t>(b.data.data() + frames + 4);
    const uint32_t second = LoadBig<uint32_t>(b.data.data() + items + 4);
    ASSERT_EQ(b.data[s + 8], 0u);
    Poke(b, second + 4, s + 8);
    DiagCapture diag;
    EXPECT_FALSE(Check(b));
    EXPECT_TRUE(diag.contains("opcode at")) << (diag.lines().empty() ? "" : diag.lines().back());
}

TEST(ZifMovieCheck, CharacterIndicesImportsAndExportsAreChecked) {
    struct Case {
        const char* what;
        Movie movie;
        const char* diagnostic;
    };
    Movie badGlyph;
    badGlyph.characters = {std::nullopt, Font("f", {5})};
    badGlyph.root.resize(1);
    Movie badFont;
    badFont.characters = {std::nullopt, TextField(std::nullopt, std::nullopt, 9)};
    badFont.root.resize(1);
    Movie badPlace;
    badPlace.characters.resize(1);
    badPlace.root = {{PlaceAt(1, 3)}};
    Movie badImport;
    badImport.characters = {std::nullopt, Shape()};
    badImport.imports.push_back({"f", "s", 1});
    badImport.root.resize(1);
    Movie badExport;
    badExport.characters.resize(1);
    badExport.exports.push_back({"e", 4});
    badExport.root.resize(1);
    Case cases[] = {
        {"glyph of a missing character", badGlyph, "glyph 0"},
        {"font index outside the table", badFont, "names font 9"},
        {"placement of a missing index", badPlace, "placement of character 3"},
        {"import onto a defined character", badImport, "defines itself"},
        {"export outside the table", badExport, "export 0 names character 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DiagCapture diag;
        EXPECT_FALSE(Check(WriteMovie(c.movie)));
        EXPECT_TRUE(diag.contains(c.diagnostic)) << (diag.lines().empty() ? "" : diag.lines().back());
    }
}

}  // namespace
