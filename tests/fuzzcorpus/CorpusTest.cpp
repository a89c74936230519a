// The fuzzing corpora replayed under the test build's sanitizers, so a fixed finding stays fixed, and the
// writer-made seed inputs of every target run through their harness. With KORVO_WRITE_FUZZ_SEEDS=1 in
// the environment the seeds are (re)written into tests/fuzz/corpus/<target>/seed_<name>.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/HomeButton.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"
#include "savegame/SaveBanner.h"
#include "platform/gx/TexCodec.h"
#include "tests/fuzzcorpus/FuzzTargets.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/BioWriter.h"
#include "tools/writers/CourseDisplayWriter.h"
#include "tools/writers/CharacterWriter.h"
#include "tools/writers/HoopWriter.h"
#include "tools/writers/CurveWriter.h"
#include "tools/writers/CrAPPresetWriter.h"
#include "tools/writers/CrAPWriter.h"
#include "tools/writers/CrAPVitalsWriter.h"
#include "tools/writers/CutSceneWriter.h"
#include "tools/writers/FEViewerWriter.h"
#include "tools/writers/DiscLayoutWriter.h"
#include "tools/writers/RecordBookWriter.h"
#include "tools/writers/GcbWriter.h"
#include "tools/writers/HoleManifestWriter.h"
#include "tools/writers/SampleDiscSound.h"
#include "tools/writers/AnimLibraryWriter.h"
#include "tools/writers/AnimWriter.h"
#include "tools/writers/CameraDataWriter.h"
#include "tools/writers/NetworkWriter.h"
#include "tools/writers/CourseWorldWriter.h"
#include "tools/writers/TerTexCompWriter.h"
#include "tools/writers/GrassWriter.h"
#include "tools/writers/GrassRowWriter.h"
#include "tools/writers/SfxWriter.h"
#include "tools/writers/AudioSessionWriter.h"
#include "tools/writers/DrawingDataWriter.h"
#include "tools/writers/SoundBankWriter.h"
#include "tools/writers/SoundStreamWriter.h"
#include "tools/writers/FontWriter.h"
#include "tools/writers/GrassRowWriter.h"
#include "tools/writers/HomeButtonWriter.h"
#include "tools/writers/MaterialListWriter.h"
#include "tools/writers/MovieWriter.h"
#include "tools/writers/ObjectWriter.h"
#include "tools/writers/SaveWriter.h"
#include "tools/writers/SkinWriter.h"
#include "tools/writers/TerWriter.h"
#include "tools/writers/TextWriter.h"
#include "tools/writers/TextureGroupWriter.h"
#include "tools/writers/TplWriter.h"
#include "tools/writers/TxrWriter.h"
#include "tools/writers/Vp6Writer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Seeds = std::vector<std::pair<std::string, Bytes>>;

// Both tests resolve the folder through the source tree's path, so seeds written by the first test
// land among the inputs that the second one replays, wherever the build directory is.
fs::path CorpusDir(const std::string& target) { return fs::path(KORVO_SOURCE_DIR) / "tests/fuzz/corpus" / target; }

// Joins the parts in the order given, which is how the seeds put selector bytes and length words
// in front of a payload. A braced part such as {8} is one byte of value 8, because a vector
// prefers its initializer-list constructor. Bytes(16, 0) in parentheses is sixteen zero bytes
// instead, so swapping the two forms changes the layout.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// The bytes are picked out with shifts, so the result doesn't depend on the host's byte order:
// Be16(0x1234) gives 12 34, while Le32(0x1234) gives 34 12 00 00. Harness inputs use both orders,
// so take the one that the neighbouring seeds of a target use.
Bytes Be16(uint16_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }
Bytes Be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes BeF(float f) {
    // StoreBig writes through a raw pointer, so the vector needs its four bytes before the call.
    Bytes b(4);
    StoreBig<float>(b.data(), f);
    return b;
}
// A length-prefixed part, as the shader and frame-block harnesses read their input.
Bytes Sized(const Bytes& b) { return Cat({Be16(uint16_t(b.size())), b}); }

// The count is in texels, not bytes, and callers work it out from the level's size: 32 for 8 by 4,
// 64 for 8 by 8, and 16 for the 4 by 4 level below that.
std::vector<gxtex::Rgba> Solid(uint32_t n, gxtex::Rgba c) { return std::vector<gxtex::Rgba>(n, c); }

// Three images cover a direct format, a paletted one and one with two levels. The second seed
// reuses the first image alone, so a table of a single entry is covered too.
Seeds TplSeeds() {
    std::vector<TplWriterImage> images(3);
    images[0].width = images[0].height = 4;
    images[0].format = gxtex::kRGB565;
    images[0].data.assign(gxtex::LevelSize(gxtex::kRGB565, 4, 4), 0x5A);
    images[1].width = images[1].height = 8;
    images[1].format = gxtex::kC4;
    // Each byte holds two 4-bit indices, so 0x10 names entries 1 and 0. Both lie inside the
    // palette set below, whose four bytes make two 16-bit entries.
    images[1].data.assign(gxtex::LevelSize(gxtex::kC4, 8, 8), 0x10);
    images[1].hasPalette = true;
    images[1].paletteFormat = gxtex::kTlutIA8;
    images[1].palette = {0x12, 0x34, 0x56, 0x78};
    images[2].width = images[2].height = 8;
    images[2].format = gxtex::kRGBA8;
    images[2].levels = 2;
    // Both levels share one buffer, the 8 by 8 level first and the 4 by 4 one after it, so the
    // size is the sum of the two level sizes. A change to levels has to change this sum as well.
    images[2].data.assign(gxtex::LevelSize(gxtex::kRGBA8, 8, 8) + gxtex::LevelSize(gxtex::kRGBA8, 4, 4), 0xC3);
    return {{"three_images", TplWrite(images)}, {"one_image", TplWrite({images[0]})}};
}

Seeds TextureGroupSeeds() {
    txgw::Group g;
    txgw::AddTexture(g, "grass01", gxtex::kRGB565, 8, 4, {Solid(32, {10, 120, 30, 255})});
    // Two pixel lists make two levels: 64 texels for 8 by 8, then 16 for 4 by 4.
    txgw::AddTexture(g, "sky", gxtex::kI8, 8, 8, {Solid(64, {90, 90, 90, 255}), Solid(16, {80, 80, 80, 255})});
    txgw::Group p;
    txgw::AddTexture(p, "flag", gxtex::kC8, 8, 4, {Solid(32, {1, 0, 0, 255})}, 0,
                     {{255, 0, 0, 255}, {0, 0, 255, 255}}, gxtex::kTlutRGB5A3);
    const Bytes plain = txgw::WriteBlock(g), paletted = txgw::WriteBlock(p);
    // Two blocks serve five seeds, and just the leading byte tells some of them apart: plain
    // follows 0 and 1, paletted follows 8, 3 and 5.
    return {{"stream_txfh", Cat({{0}, plain})},        {"stream_txfd_clut", Cat({{8}, paletted})},
            {"direct_copy", Cat({{1}, plain})},        {"direct_not_owned", Cat({{3}, paletted})},
            {"temporary_view", Cat({{5}, paletted})}};
}

// The index list has one entry per texel, 64 for the 8 by 8 texture, so it must grow with the
// texture's size. The second font is a copy taken after everything is filled in and differs in its
// version alone.
Seeds FontSeeds() {
    fontw::Font f;
    f.glyphs.push_back({'A', 4, 6, 0, 0, 5, 0, 0});
    f.glyphs.push_back({'b', 3, 6, 4, 0, 4, 0, 1});
    f.texWidth = f.texHeight = 8;
    f.indices.assign(64, 3);
    fontw::Font old = f;
    old.version = 150;
    return {{"slot1", Cat({{0x81}, fontw::WriteFont(f)})}, {"slot0_v150", Cat({{0}, fontw::WriteFont(old)})}};
}

// Makes a leaf element that draws one three-vertex primitive. The six words are two indices per
// vertex, (0,0), (1,0) and (2,0), so the first of each pair needs a position array of at least
// three entries, which the callers supply as nine floats.
objwriter::Element Geometry(int16_t instances, int16_t type = 1) {
    objwriter::Element e;
    e.instances = instances;
    e.shaderType = type;
    writers::DrawingDataWriter w;
    w.Primitive(3, 4, 3, {0, 0, 1, 0, 2, 0});
    const Bytes& b = w.bytes();
    // The element stores its drawing data as 16-bit words, while the writer yields bytes, so each
    // pair is joined high byte first: 12 34 becomes 0x1234. The bound i + 1 < size keeps an odd
    // last byte from being paired with one past the end.
    for (size_t i = 0; i + 1 < b.size(); i += 2) e.drawing.push_back(uint16_t(b[i] << 8 | b[i + 1]));
    return e;
}

Seeds ObjectSeeds() {
    objwriter::Element root;
    // The elements go to the writer as a flat list with each parent ahead of its sons, so this
    // count has to match the Geometry elements that follow the root.
    root.sons = 2;
    const Bytes block = objwriter::WriteObjectBlock({objwriter::PositionArray(0, {1, 2, 3, 4, 5, 6, 7, 8, 9})},
                                                    {root, Geometry(2), Geometry(1)});
    objwriter::Element lone;
    const Bytes bare = objwriter::WriteObjectBlock({}, {lone});
    // Elements of the types whose objects take init records of their own (grass, instanced): the
    // library once built them from the drawing-data record and read past it.
    root.sons = 1;
    // The earlier block was already turned into bytes, so lowering the root's son count for these
    // single-son objects doesn't touch it. The two regression blocks differ from each other in the
    // shader type alone, 17 against 21.
    const Bytes grass = objwriter::WriteObjectBlock({objwriter::PositionArray(0, {1, 2, 3, 4, 5, 6, 7, 8, 9})},
                                                    {root, Geometry(1, 17)});
    const Bytes instanced = objwriter::WriteObjectBlock({objwriter::PositionArray(0, {1, 2, 3, 4, 5, 6, 7, 8, 9})},
                                                        {root, Geometry(1, 21)});
    return {{"object_two_sons", Cat({{0}, block})}, {"object3d_two_sons", Cat({{1}, block})},
            {"object3d_bare", Cat({{1}, bare})},      {"regress_grass_element", Cat({{0}, grass})},
            {"regress_instanced_element", Cat({{1}, instanced})}};
}

Seeds ShaderSeeds() {
    // Four positions, four colours and four texture coordinates, so vertex indices 0 to 3 are
    // valid in each array. The drawing data below stays within that range. Each array carries its
    // own length, which lets a reader find where the next one starts.
    const Bytes arrays = Cat({Sized(writers::WritePositionArray({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0})),
                              Sized(writers::WriteColourArray({0xFF000080, 0x00FF0080, 0x0000FF80, 0xFFFFFF80})),
                              Sized(writers::WriteTexCoordArray({0, 0, 512, 0, 0, 512, 512, 512}))});
    writers::DrawingDataWriter untextured;
    // The third argument is the vertex count, and the word list must hold a whole number of words
    // for each vertex: eight words for four vertices here, nine words for three in the textured
    // list below.
    untextured.Primitive(3, 4, 4, {0, 0, 1, 1, 2, 2, 3, 3});
    writers::DrawingDataWriter textured;
    textured.Texture("grass01").Primitive(3, 0, 3, {0, 0, 0, 1, 1, 1, 2, 2, 2}).Skip(2).Blend(1);
    writers::DrawingDataWriter morph;
    std::vector<uint16_t> words;
    // Each vertex contributes its index, the words that Morph packs from three signed bytes, and
    // its index again. The deltas differ per vertex: (1, 0, 0), (2, 0, -1) and (3, 0, -2), which
    // covers zero, positive and negative values.
    for (uint16_t v = 0; v < 3; ++v) {
        words.push_back(v);
        for (uint16_t x : writers::DrawingDataWriter::Morph(int8_t(v + 1), 0, int8_t(-v))) words.push_back(x);
        words.push_back(v);
    }
    morph.Amplitude(2.0f).Primitive(3, 2, 3, words);
    // An instance record: world matrix, group id, a palette of two colours, then the group data (its
    // size word heading 32 bytes; amplitude, one instance record, a 3-vertex list and its morph table).
    Bytes record;
    // The diagonal of a 4 by 4 matrix falls on elements 0, 5, 10 and 15, the multiples of 5, so
    // this writes the identity as sixteen big-endian floats.
    for (int i = 0; i < 16; ++i) record = Cat({record, BeF(i % 5 == 0 ? 1.0f : 0.0f)});
    record = Cat({record, Be32(7), Be32(2), Be32(0xFF0000FF), Be32(0x00FF00FF)});
    // The last two bytes of this three-byte head are the vertex count, 3. Each vertex then takes
    // 12 bytes of position and 5 zero bytes, so the list is 3 + 3 * 17 = 54 bytes long before it
    // is padded to 64.
    Bytes list = {0x97, 0, 3};
    for (int v = 0; v < 3; ++v) list = Cat({list, BeF(float(v)), BeF(0), BeF(0), {0}, {0, 0, 0, 0}});
    list.resize(64, 0);
    // Offsets count from the start of the group data, after its 32-byte head. The amplitude and
    // the record count take 8 bytes and the instance record 32, so the list starts at 40. The
    // padded list is 64 bytes long, so the morph table starts at 104. A change to the size of any
    // of these parts has to be carried into both sums.
    const uint32_t listOffset = 8 + 32, morphOffset = listOffset + 64;
    Bytes group = Cat({BeF(2.0f), Be32(1), Bytes(16, 0), Be32(listOffset), Be32(64), Be32(morphOffset), Be32(3), list,
                       {10, 0, 0, 10, 0, 0, 10, 0, 0}});
    // The size word includes its own 32-byte head: the group is 104 + 9 = 113 bytes, so the word
    // holds 145. The resize afterwards pads the four-byte word out to the full head.
    Bytes groupHead = Be32(uint32_t(32 + group.size()));
    groupHead.resize(32, 0);
    record = Cat({record, groupHead, group});
    return {{"prelit_untextured", Cat({{1, 0}, arrays, untextured.bytes()})},
            {"instanced_morph", Cat({{0x81, 0}, arrays, record})},
            {"prelit_textured", Cat({{0, 1}, arrays, textured.bytes()})},
            {"prelit_morph", Cat({{3, 0}, arrays, morph.bytes()})}};
}

// A 'tACT' sub-record (key, kind, position, flags) and an 'aRSL' list naming one filed resource.
Seeds ActorSeeds() {
    auto tact = [](uint32_t key) {
        // The size counts the 12-byte header and the 25-byte record; the next record starts 4-aligned.
        Bytes r = Cat({Be32(0x74414354), Be32(12 + 25), Be32(key), {0, 0, 0, 0}, BeF(1), BeF(2), BeF(3), Be32(0x404), {0}});
        // The fields above come to 33 bytes, while the size word says 37. The zeros added here
        // supply the last four bytes of the record as well as the three that align the next record
        // to 40.
        r.resize(40, 0);
        return r;
    };
    // Seven words make 28 bytes, which is what the size 12 + 16 counts. The third word, 5, repeats
    // the key of the actor record that this list is joined to below.
    const Bytes arsl = Cat({Be32(0x6152534C), Be32(12 + 16), Be32(5), Be32(0x43544F20), Be32(77), Be32(0x43544F20), Be32(0)});
    // A sound actor of the sample disc's holes: its record carries an emitter-template id.
    std::istringstream manifest("grid 1 1 0 0 1\nheights 0 0 0 0\n" + sampledisc::SoundActorStatements({1.0f, 2.0f, 3.0f}));
    gcb::GcbWriter hole;
    std::string error;
    gcb::ClientChunk sound;
    // The loop has no break, so the last 'Cact' chunk wins if the hole holds several. If the build
    // fails, sound stays empty and the check below reports the writer's error. That check is an
    // EXPECT because ASSERT macros can't be used in a function that returns a value.
    if (HoleManifest_Build(manifest, &hole, &error))
        for (const gcb::ClientChunk& c : hole.Chunks())
            if (c.id == FourCC("Cact")) sound = c;
    EXPECT_FALSE(sound.data.empty()) << error;
    // Each input opens with the actor's id, and it repeats the key inside the record: 5 with
    // tact(5), 9 with tact(9). The sound actor takes its id from the chunk's sub-id.
    return {{"actor_with_resources", Cat({Be32(5), tact(5), arsl})},
            {"actor_alone", Cat({Be32(9), tact(9)})},
            {"sound_actor", Cat({Be32(sound.subId), sound.data})}};
}

// Hoop records: a whole one, one short of its 56 bytes, and one naming shot 7.
Seeds HoopSeeds() {
    // The two faulty hoops are copies of the whole one with a single field changed, so each
    // differs from a good record in one respect. The key 21 is also the id written in front of
    // each chunk.
    hoopwriter::Hoop ring;
    ring.key = 21;
    ring.shot = 2;
    ring.centre[1] = 5.0f;
    ring.angles[1] = 45.0f;
    hoopwriter::Hoop cut = ring;
    cut.trim = 8;
    hoopwriter::Hoop stray = ring;
    stray.shot = 7;
    return {{"hoop", Cat({Be32(21), hoopwriter::HoopActorChunk(ring)})},
            {"hoop_short", Cat({Be32(21), hoopwriter::HoopActorChunk(cut)})},
            {"hoop_stray_shot", Cat({Be32(21), hoopwriter::HoopActorChunk(stray)})}};
}

Seeds NetworkSeeds() {
    // Four corners given as x and z pairs. The loop puts a zero between them as the height, which
    // makes a flat 10 by 10 square.
    const float square[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    Bytes b(kNetworkChunkHeaderSize, 0);
    b = Cat({b, Be16(1), Be16(4)});
    // Every node ends in two neighbour indices that close the ring. Adding 3 modulo 4 steps back
    // by one without going below zero, so node 0 links to 1 and 3, and node 3 links to 0 and 2.
    for (int i = 0; i < 4; ++i)
        b = Cat({b, BeF(square[i][0]), BeF(0), BeF(square[i][1]), Be16(uint16_t((i + 1) % 4)), Be16(uint16_t((i + 3) % 4))});
    const Bytes ring = Cat({b, {3, 0, 0, 0}});
    Bytes type3 = ring;
    // The type is a big-endian 16-bit value right after the header, so its low byte is at offset
    // 1. Setting that byte turns 00 01 into 00 03 and leaves the nodes as they were.
    type3[kNetworkChunkHeaderSize + 1] = 3;
    return {{"square_type1", ring}, {"square_type3", type3}};
}

Seeds TextSeeds() {
    Bytes table;
    std::string error;
    text::BuildStringTable({{"MENU_TITLE", "Golf"}, {"KEY_1", "one"}, {"KEY_2", "two"}, {"A", "a"}}, &table, &error);
    // The fourth section is left without lines, so the chunk also carries an empty section.
    std::vector<text::CommentaryLine> sections[4];
    sections[0] = {{1, 0, 0, "general line"}, {2, 0x41424344, 5, "hole five"}};
    sections[1] = {{3, 0, 0, "event line"}};
    sections[2] = {{4, 0, 0, "a longer general line that wraps over several widths"}};
    const Bytes lcin = text::BuildCommentaryChunk(sections);
    return {{"string_table", Cat({{0, 0}, table})},
            {"string_table_language2", Cat({{0, 2}, table})},
            {"commentary", Cat({{2, 20}, lcin})},
            {"names_chunk", Cat({{1, 1}, {'n', 'a', 'm', 'e', 0, 'b', 0}})},
            {"playlist", Cat({{3, 0}, {'p', 'l', 0}})}};
}

Seeds RecordsSeeds() {
    Bytes records(200);
    // Since 7 is odd, the products don't repeat modulo 256 within 256 steps, so all 200 bytes are
    // distinct and a shifted copy can't look like the right one. The wrap comes early: index 36
    // gives 252 and index 37 gives 3.
    for (size_t i = 0; i < records.size(); ++i) records[i] = uint8_t(i * 7);
    return {{"records", Cat({{0x80}, text::RecordsChunk(records).data})}, {"banner_icon7", Cat({{7}, Bytes(kSaveIconSize, 0x77)})}};
}

Seeds TxrSeeds() {
    txrw::File f;
    f.name = "shirt";
    f.records.push_back(txrw::TexRule{"BODY", {{"RED", "shirt_red", 1, 0}, {"BLUE", "shirt_blue", 1, 1}}});
    txrw::TintRule tint;
    tint.name = "tint";
    tint.target = "CURRENT";
    f.records.push_back(tint);
    txrw::BlendRule blend;
    blend.name = "blend";
    blend.layers = {{1.0f, 0, 0, 1, 1, "shirt_red"}, {0.5f, 0, 0, 0.5f, 0.5f, "logo"}};
    f.records.push_back(blend);
    // The slider's two keys hold copies of the tint and blend rules that are already filed in
    // their own right, so both kinds are read at the top level and again nested inside a key.
    txrw::SliderRule slider;
    slider.name = "slider";
    slider.sliderName = "WEAR";
    slider.keys = {{0.0f, "NEW", {tint}, {}}, {1.0f, "OLD", {}, {blend}}};
    f.records.push_back(slider);
    return {{"rule_file", Cat({{0}, txrw::WriteTxr(f)})},
            {"rule_set", Cat({{1}, txrw::WriteTxu("set", {{"shirt", "shirt_a"}, {"cap", "cap_b"}})})}};
}

Seeds GrassSeeds() {
    // The unary plus turns the lambda, which captures nothing, into a plain function pointer. It
    // returns 0 everywhere, so the band lies on flat ground.
    const writers::GrassBand band = writers::MakeGrassBand(4, 0.0f, 1.0f, -1.0f, 1.0f, 2, +[](float, float) { return 0.0f; });
    // Two rows per patch; orientation 0 from the band, orientation 1 unchanged rows after it.
    const Bytes first = writers::WriteGrassRows(band.Rows);
    const Bytes second = writers::WriteGrassRows(std::vector<writers::GrassRowData>(2));
    const auto at = uint16_t(first.size());
    // The second set of rows follows the first, so its offset is the byte size of the first, split
    // high byte first. The cast to 16 bits requires that size to stay below 65536.
    const Bytes head = {1, 64, 10, 0, 0, uint8_t(at >> 8), uint8_t(at), 0, 0};
    Bytes bits(64 + 16, 0);
    bits[64] = 1;  // orientation 0, row 0 starts in grass
    return {{"band", Cat({head, bits, first, second})}};
}

// Picks resources by a part of their path, so a renamed resource drops its seed without an error.
// The icon seed is added regardless, which means the list isn't empty even when neither path
// matches.
Seeds HomeButtonSeeds() {
    Seeds seeds;
    for (const HomeButtonResource& r : HomeButtonResources()) {
        // Just the first 256 bytes are taken, which gives the reader a cut layout. The resource
        // must be at least that long, because the end iterator is computed without a check.
        if (r.path.find("homeBtn.arc") != std::string::npos)
            seeds.push_back({"layout", Cat({{HBFILE_LAYOUT}, Bytes(r.bytes.begin(), r.bytes.begin() + 256)})});
        if (r.path.find("config.txt") != std::string::npos) seeds.push_back({"config", Cat({{HBFILE_CONFIG}, r.bytes})});
    }
    seeds.push_back({"icon", Cat({{HBFILE_ICON}, HomeButtonIconTpl()})});
    return seeds;
}

// One colour per 16 by 16 block, in row order, so cols and rows count blocks and not pixels. The
// first component goes 40, 60 and so on, which makes neighbouring blocks differ. It would wrap
// past 255 from the twelfth block, and the callers use at most two.
Bytes KeyFrame(uint32_t cols, uint32_t rows) {
    std::vector<Vp6Colour> c(cols * rows);
    for (size_t i = 0; i < c.size(); ++i) c[i] = {uint8_t(40 + 20 * i), 128, uint8_t(100 + i)};
    return Vp6WriteKeyFrame(cols, rows, c);
}

Seeds MovieSeeds() {
    MovieWriterOptions small;
    // A small payload limit makes the writer work with short chunks, while the default options
    // serve the other seed. The frame's block counts have to agree with the picture size: 32 by 16
    // pixels goes with KeyFrame(2, 1), and 16 by 16 with KeyFrame(1, 1).
    small.maxPayload = 48;
    return {{"two_frames", MovieWrite(32, 16, {KeyFrame(2, 1), KeyFrame(2, 1)})},
            {"small_chunks", MovieWrite(16, 16, {KeyFrame(1, 1)}, small)}};
}

Seeds Vp6Seeds() {
    // Each block carries its own length, so the header, the frames and the skipped frame can stand
    // back to back. A skip between two key frames covers a frame without picture data in the
    // middle of a stream.
    return {{"header_and_frames", Cat({Sized(MovieHeaderBlock(32, 16, 30, 1)), Sized(MovieFrameBlock(KeyFrame(2, 1))),
                                      Sized(MovieSkipBlock()), Sized(MovieFrameBlock(KeyFrame(2, 1)))})},
            {"tall", Cat({Sized(MovieHeaderBlock(16, 32, 15, 1)), Sized(MovieFrameBlock(KeyFrame(1, 2)))})}};
}

// A ".fxg" table of three textures (one with a CLUT) and the texel file their offsets point into.
Seeds DynTexSeeds() {
    // Fills in the first level alone. The last argument is an index into the table's CLUT list: 0
    // names the single CLUT passed below, and -1 goes with the textures that aren't paletted.
    auto tex = [](const char* id, int8_t format, uint16_t w, uint16_t h, uint32_t offset, int16_t clut) {
        txgw::Texture t;
        t.id = id;
        t.format = format;
        t.width = w;
        t.height = h;
        t.mips[0].offset = offset;
        t.clutIndex = clut;
        return t;
    };
    // The texel ranges stay apart inside the 8192-byte file. An 8 by 8 RGB565 texture covers 2148
    // to 2275, the 16 by 16 one covers 4160 to 4671, and the C8 one covers 6144 to 6207. The CLUT
    // starts right after that at 6208, and its sixteen 16-bit entries end at 6239.
    const std::vector<txgw::Texture> textures = {tex("early", gxtex::kRGB565, 8, 8, 2048 + 100, -1),
                                                 tex("late", gxtex::kRGB565, 16, 16, 4096 + 64, -1),
                                                 tex("pal", gxtex::kC8, 8, 8, 6144, 0)};
    txgw::Clut clut;
    clut.offset = 6144 + 64;
    clut.entryCount = 16;
    clut.format = gxtex::kTlutRGB5A3;
    Bytes file(8192);
    for (size_t i = 0; i < file.size(); ++i) file[i] = uint8_t(i * 13 + 1);
    return {{"three_textures", Cat({txgw::WriteFxgTable(textures, {clut}), file})},
            {"one_texture", Cat({txgw::WriteFxgTable({textures[0]}, {}), Bytes(4096, 0x42)})},
            // A level offset past the end of the file: the loader once read it again for ever.
            {"regress_offset_past_end", Cat({txgw::WriteFxgTable({textures[1]}, {}), Bytes(2048, 0x42)})}};
}

// The images without their trailing zeros and check block (the harness pads and seals them: choice + 4).
Bytes Trimmed(uint8_t choice, Bytes image, uint32_t checkOffset) {
    // Cuts the image at the offset of its check block. The loop below then takes off trailing
    // zeros, so a mostly empty image shrinks to its used part. That matters most for the profile,
    // whose check block sits some 180,000 bytes in.
    image.resize(checkOffset);
    while (!image.empty() && image.back() == 0) image.pop_back();
    return Cat({{uint8_t(choice + 4)}, image});
}

Seeds SaveFileSeeds() {
    const Bytes profile = savew::WriteProfile({2, "Ann", 3, 5, 2, 1, 0});
    // The settings are written as a valid image first and spoiled by one byte afterwards, so the
    // rest of the image is still what the writer makes and the refusal comes from the options.
    Bytes badOptions = savew::WriteSettings({0x6, {}, 1});
    badOptions[4 + 1] = 0xFF;  // a negative music level: refused once the harness seals the image
    // Trimmed turns the choices 0, 1 and 2 into lead bytes 4, 5 and 6. The cut profile is put
    // together by hand with the bare choice 1 instead, so its first 5000 bytes aren't marked for
    // padding and sealing.
    return {{"settings", Trimmed(0, savew::WriteSettings({0x6, {}, -1}), 0x4348)},
            {"settings_last_user", Trimmed(0, savew::WriteSettings({0x6, {}, 0}), 0x4348)},
            {"settings_refused_options", Trimmed(0, badOptions, 0x4348)},
            {"profile_with_round", Trimmed(1, profile, 0x2BF28)},
            {"profile_cut", Cat({{1}, Bytes(profile.begin(), profile.begin() + 5000)})},
            {"replay", Trimmed(2, savew::WriteReplay(0x80, 0xAB), 0x2130)}};
}

// Save-set journals as the commit writes them: files to put in place and to delete, one line each; one
// cut mid-line and one naming a path outside the folder.
Seeds SaveJournalSeeds() {
    // Copies the characters without the terminating zero, so a journal ends in exactly the bytes
    // shown. Within this function the name hides the text namespace.
    auto text = [](const char* s) { return Bytes(s, s + std::strlen(s)); };
    return {{"commit", text("P User1\nP banner.bin\nD User2\n")},
            {"cut", text("P User1\nD Us")},
            {"outside", text("P ../x\nD /etc\nP .journal\n")}};
}

// Disc layouts: the sample disc's, one with a path on each disc, and one whose counts name more entries
// than it holds.
Seeds DiscLayoutSeeds() {
    Bytes both = disclayout::Build({"data\\_ASHB\\*"}, {"data\\_BRAC\\*"});
    Bytes shortened = disclayout::Build({"a\\b", "cd"}, {"ef"});
    // Drops 130 bytes from the tail while the counts at the front keep their values. The built
    // layout must be longer than that, since the subtraction is unsigned and would wrap.
    shortened.resize(shortened.size() - 130);
    return {{"sample", disclayout::SampleLayout()}, {"two_discs", both}, {"short", shortened}};
}

// Record books: the sample disc's base with two entries over a stored book of another name, and a book cut
// short.
Seeds RecordBookSeeds() {
    // The two books clash on purpose: course 0 0 has 70 in one and 68 in the other, and zone 1 2
    // has 300 against 320. The entry for course 3 1 exists in the second book alone, so a merge
    // meets both shared and new entries.
    records::BuildResult mine, theirs;
    records::BuildBook("course 0 0 70 Ann\nzone 1 2 300 Ann\n", records::SampleBase(), &mine);
    records::BuildBook("course 3 1 280 Bob\ncourse 0 0 68 Bob\nzone 1 2 320 Bob\n", records::SampleBase(), &theirs);
    return {{"merge", Cat({mine.book, theirs.book})}, {"short", Bytes(mine.book.begin(), mine.book.begin() + 900)}};
}

// The created golfer's vitals: the sample disc's tables, and the same cut inside a record of each.
Seeds CrAPVitalsSeeds() {
    crapvw::Source src;
    std::string error;
    crapvw::ReadSource(std::string(KORVO_SOURCE_DIR) + "/data/crap/vitals.txt", &src, &error);
    const Bytes v = crapvw::SettingsChunk(src), b = crapvw::BuildChunk(src);
    // The leading word says where the first table ends and the second starts. In the cut seed it
    // is lowered by the same 50 bytes that are taken off, so the split still falls in the right
    // place and the damage is inside the records. Leaving it at the old size would pull bytes of
    // the second table into the first.
    return {{"sample", Cat({Le32(uint32_t(v.size())), v, b})},
            {"cut_records", Cat({Le32(uint32_t(v.size() - 50)), Bytes(v.begin(), v.end() - 50),
                                 Bytes(b.begin(), b.end() - 30)})}};
}

// Item records on the writer's golfer: the sample catalogue, and the same with its records cut inside the
// last one.
Seeds CrAPApplySeeds() {
    crapw::Source src;
    std::string error;
    crapw::ReadSource(std::string(KORVO_SOURCE_DIR) + "/data/crap/catalogue.txt", &src, &error);
    const crapw::Chunks c = crapw::Build(src, 0);
    // Takes 40 bytes off the records while the symbols stay whole. The length word is computed
    // from the cut copy, so the symbols are still found where they start.
    const Bytes cut(c.records.begin(), c.records.end() - 40);
    return {{"sample", Cat({Le32(uint32_t(c.records.size())), c.records, c.symbols})},
            {"cut_record", Cat({Le32(uint32_t(cut.size())), cut, c.symbols})}};
}

// The golfer presets: the sample presets of two roster golfers (one female) per chunk kind, and the same
// cut inside its last record or block.
Seeds CrAPPresetSeeds(const std::string& kind) {
    // The kind is what SeedsOf leaves after removing the target's prefix. A kind that matches none
    // of the tests leaves whole empty, and the cut copy then steps back three bytes from the end
    // of an empty vector, so a new preset target needs its own branch here. Kinds that share a
    // test get identical seeds; the two body kinds differ in the flag passed to the writer.
    crappw::Presets a = crappw::SamplePresets(4), b = crappw::SamplePresets(35);
    Bytes whole;
    if (kind == "blnl" || kind == "blnf") whole = crappw::BlendChunk({a.blendsF[0], b.blendsF[0]});
    if (kind == "bonf" || kind == "bonl") whole = crappw::BoneChunk({a.bonesF[0], b.bonesF[0]});
    if (kind == "bspf") whole = crappw::BodySpecChunk({a.bodyF[0], b.bodyF[0]}, true);
    if (kind == "bspl") whole = crappw::BodySpecChunk({a.bodyF[0], b.bodyF[0]}, false);
    if (kind == "cdsl" || kind == "cdsf") whole = crappw::CharDesignChunk({a.designF[0], b.designF[0]});
    if (kind == "cdew") whole = crappw::EraWeatherChunk({a.eraWeather[0], b.eraWeather[0]});
    return {{"sample", whole}, {"cut", Bytes(whole.begin(), whole.end() - 3)}};
}

// A profile's logo block: a square design, and a wide one with painted pixels.
Seeds CrAPLogoSeeds() {
    // The block is 4096 bytes of pixels, a name that starts at 4096, and two single bytes at 4128
    // and 4129.
    Bytes square(4130, 255), wide(4130, 3);
    // Copies the ten letters without a terminator, so the bytes after the name still hold the fill
    // value 255. A reader has to stop at the field's width.
    std::memcpy(square.data() + 4096, "NoLogoName", 10);
    square[4128] = 1;
    wide[4128] = 1;
    wide[4129] = 1;
    return {{"square", square}, {"wide", wide}};
}

// Course display chunks: two records over their texts, and the records with texts cut short (offsets past
// the end, an unterminated last text).
Seeds CourseDisplaySeeds() {
    const coursedisplay::Chunks c = coursedisplay::Write(
        {{"ASHB", "Downland", "Chalk downland", 1921, 72, 6890, "Korvo"}, {"TEST", "", "Links", 0, 70, 7000, ""}});
    // Each frame is a selector byte, a 16-bit length with the high byte first, and the data, so a
    // chunk has to stay below 65536 bytes. Records go out as 0 and texts as 1, and the records
    // come first in both seeds.
    auto frame = [](uint8_t which, const Bytes& b) {
        Bytes out = {which, static_cast<uint8_t>(b.size() >> 8), static_cast<uint8_t>(b.size())};
        out.insert(out.end(), b.begin(), b.end());
        return out;
    };
    const Bytes shortTexts(c.texts.begin(), c.texts.end() - 3);
    return {{"pair", Cat({frame(0, c.records), frame(1, c.texts)})},
            {"short_texts", Cat({frame(0, c.records), frame(1, shortTexts)})}};
}

// Biography chunks: two golfers' records over their texts, and the records with the texts cut short (the
// second text's offset past the end, the first unterminated).
Seeds GolferBioSeeds() {
    biowriter::Entry a;
    a.golfer = 0;
    a.name = "Ada Marsh";
    a.nickname = "Steady";
    a.feet = 6;
    a.inches = 1;
    a.pounds = 180;
    a.birthday[0] = 4;
    a.birthday[1] = 12;
    a.birthday[2] = 1988;
    a.birthplace = "Harrowgate Fen";
    a.line = "Never three-putts";
    a.bio = "Learned the game behind a farm.";
    // The second golfer starts as a copy, so the two share everything except the golfer number and
    // the biography, and the same name and birthplace occur in both records.
    biowriter::Entry b = a;
    b.golfer = 45;
    b.bio = "A second life story.";
    const biowriter::Chunks c = biowriter::Write({a, b});
    auto frame = [](uint8_t which, const Bytes& bytes) {
        Bytes out = {which, static_cast<uint8_t>(bytes.size() >> 8), static_cast<uint8_t>(bytes.size())};
        out.insert(out.end(), bytes.begin(), bytes.end());
        return out;
    };
    // Keeps the first 12 bytes of the texts, while the records are sent unchanged and still carry
    // offsets for the full set. The writer has to produce at least that many bytes.
    const Bytes shortTexts(c.strings.begin(), c.strings.begin() + 12);
    return {{"pair", Cat({frame(0, c.records), frame(1, c.strings)})},
            {"short_texts", Cat({frame(0, c.records), frame(1, shortTexts)})}};
}

Seeds GameListSeeds() {
    // One game with two codes and one with a single code, so the reader meets a list inside an
    // entry as well as the shortest form. The list goes out behind a 0 and the other chunk behind
    // a 1.
    const std::string text = savew::WriteGameList({{"Golf Game", {"AB12", "CD34"}}, {"Other", {"EF56"}}}, true);
    return {{"list", Cat({{0}, Bytes(text.begin(), text.end())})},
            {"banner_chunk", Cat({{1}, Bytes(96, 0x11)})}};
}

Seeds TerLoadSeeds() {
    // All the quads in this function are taken from this one object, and WriteTerObject receives
    // it together with the node tree. A node whose drawing came from another TerGeometry wouldn't
    // belong to the geometry that is written.
    writers::TerGeometry geo;
    const float ps[4] = {0, 0, 5, 7};
    writers::TerNode base = writers::TerPiece(0x08, geo.FlatQuad(-3, 0, 3, 10, 0, 0x00FF00FF), ps);
    writers::TerNode blend = writers::TerPiece(0x10, geo.FlatQuad(-3, 0, 3, 10, 0, 0xFF000080), ps);
    writers::TerNode decal = writers::TerPiece(0x40, geo.FlatQuad(-1, 4, 1, 6, 0, 0xFFFFFFFF), ps);
    base.widthType = 0;
    base.widthHigh = 4;
    writers::TerNode mesh, shadow, ground;
    mesh.sons = {base, blend, decal};
    shadow.sons = {writers::TerPiece(0x08, geo.FlatQuad(-3, 0, 3, 10, 0, 0x00000080), ps)};
    ground.draw = 0x81;
    ground.sons = {mesh, shadow};
    writers::TerNode tree;
    tree.shaderType = 1;
    tree.drawing = geo.UprightQuad(-1, 0, 1, 3, 8, 0x008000FF);
    tree.sphere[2] = 8;
    tree.sphere[3] = 2;
    tree.anim = 0x01;
    // The copies are taken at chosen moments: crowd and small start from the finished tree and
    // then change their own fields, and the crowd's four sons are plain trees. A field set on tree
    // further down wouldn't reach any of them.
    writers::TerNode crowd = tree;
    crowd.anim = 0x03;
    crowd.kind = 0x04;
    crowd.sons = {tree, tree, tree, tree};
    writers::TerNode small = tree;
    small.draw = 0x80;
    const std::vector<writers::TerNode> objects = {tree, crowd, small};
    writers::TerNode patch = writers::TerPatch(ps, 0x01, ground, {objects, objects, objects});
    writers::TerNode pano = tree;
    pano.sphere[2] = 40;
    const Bytes ter = writers::WriteTerObject(geo, writers::TerRoot({pano, pano, pano}, {patch, patch}, {pano}));
    const Bytes lod = writers::WriteTLOD(60, 250);
    // The second byte is the length of the level-of-detail chunk, so that chunk must stay below
    // 256 bytes. The last seed gives 0 and leaves the chunk out, so the object data follows
    // directly.
    return {{"hole", Cat({{0x00, uint8_t(lod.size())}, lod, ter})},
            {"hole_weather_pin1_tee3", Cat({{0x0B, uint8_t(lod.size())}, lod, ter})},
            {"objects_only", Cat({{0x10, 0}, ter})}};
}

Seeds DynObjLoadSeeds() {
    objwriter::Element root, detail, leaf;
    // The son counts make a chain of three elements: the root has the detail, and the detail has
    // the leaf, whose count stays at its default. The list given to the writer has to keep that
    // order.
    root.sons = 1;
    detail.sons = 1;
    const Bytes teo = objwriter::WriteObjectBlock({}, {root, detail, leaf});
    txgw::Group ball;
    txgw::AddTexture(ball, "LogoAlfa04", gxtex::kRGB565, 8, 8, {Solid(64, {255, 0, 0, 255})});
    txgw::AddTexture(ball, "EraStichedWt", gxtex::kRGB565, 8, 8, {Solid(64, {255, 255, 255, 255})});
    const Bytes balls = txgw::WriteBlock(ball);
    // The low bit of the first byte is 0 for the two object seeds and 1 for the two texture seeds.
    // The bits above it hold a number, 4 for the logo seed, so 1 | (4 << 1) is 9. The 16-bit id
    // that follows is set for the objects and 0 for the textures.
    return {{"tee", Cat({{0x00}, Be16(10004), teo})},
            {"ball_part", Cat({{0x00}, Be16(20000), teo})},
            {"ball_logo", Cat({{uint8_t(1 | (4 << 1))}, Be16(0), balls})},
            {"ball_none", Cat({{0x01}, Be16(0), balls})}};
}

Seeds CamDataSeeds() {
    using namespace camwriter;
    using fuzz_camdata::Append;
    // The indices set below stay inside these tables. There are three scripts and four links; link
    // 0 leads to 1 and then to 2, link 3 uses the last script, and the second trigger names link
    // 3. Shrinking a vector would leave one of those references pointing past its end.
    std::vector<Script> scripts(3);
    scripts[1].feMask = 0xF;
    std::vector<Link> links(4);
    links[0].next = 1;
    links[1].next = 2;
    links[1].script = 1;
    links[3].script = 2;
    links[0].shotState = 4;
    std::vector<Sequence> sequences(2);
    sequences[0].triggers.resize(2);
    sequences[0].triggers[1].link = 3;
    sequences[0].triggers[1].event = 14;
    // The first trigger waits for event 14, which is the event the second trigger carries, so the
    // two form a sequence. The alternative set below names sequence 1, the second and last.
    sequences[0].triggers[0].nextEvent = 14;
    sequences[0].triggers[0].Exclude(0, 3);
    sequences[0].alt = 1;
    // Sets the lowest and the highest bit, so both ends of the 32-bit course mask are used.
    sequences[1].courseMask = 0x80000001u;
    sequences[1].triggers.resize(1);
    const std::vector<AnimPair> pairs = {{"swing", 2, {0, 1, -1}, 0, 14}, {"putt", 3, {-1, -1, -1}, -1, 13}};
    camwriter::Curve curve;
    curve.segments.resize(3);
    Override o;
    o.camera = 1;
    StaticCamActor cam;
    cam.regionSubId = fuzz_camdata::kRegionSubId;
    // The ordered and reversed streams carry the same four chunks in opposite orders. In the
    // reversed one the animation pairs and sequences arrive before the links and scripts they
    // belong with, so a loader can't rely on having seen the referenced table first.
    std::vector<uint8_t> ordered, reversed, frontEnd, actors;
    Append(ordered, fuzz_camdata::kCamv, WriteCamv(scripts));
    Append(ordered, fuzz_camdata::kCaml, WriteCaml(links));
    Append(ordered, fuzz_camdata::kCams, WriteCams(sequences));
    Append(ordered, fuzz_camdata::kCama, WriteCama(pairs));
    Append(reversed, fuzz_camdata::kCama, WriteCama(pairs));
    Append(reversed, fuzz_camdata::kCams, WriteCams(sequences));
    Append(reversed, fuzz_camdata::kCaml, WriteCaml(links));
    Append(reversed, fuzz_camdata::kCamv, WriteCamv(scripts));
    Append(frontEnd, fuzz_camdata::kCamvFE, WriteCamv(scripts));
    Append(frontEnd, fuzz_camdata::kCaml, WriteCaml(links));
    Append(frontEnd, fuzz_camdata::kCamn, WriteCamn({"a", "b", "c", "d"}));
    Append(actors, fuzz_camdata::kCamt, WriteCamt({OverrideLine("ASHB", 1, o), OverrideLine("BRAC", 2, o)}));
    Append(actors, fuzz_camdata::kCamc, WriteCamc({curve, curve}));
    Append(actors, fuzz_camdata::kActor, WriteStaticCamActor(cam));
    // The first static camera names the harness's region id. This one keeps the defaults, so an
    // actor without that setting is covered too.
    Append(actors, fuzz_camdata::kStatic, WriteStaticCamActor(StaticCamActor{}));
    for (int i = 0; i < 3; ++i) {
        FlybyActor f;
        f.position[0] = 10.0f * i;
        Append(actors, fuzz_camdata::kFlyby, WriteFlybyActor(f));
    }
    return {{"in_game_ordered", ordered}, {"in_game_reversed", reversed}, {"front_end", frontEnd},
            {"actors_text_curves", actors}};
}

Seeds AudioSessionSeeds() {
    AudioTemplate looping;
    looping.name = "LOOPER";
    looping.flags = 0x1;
    AudioTrack seq;
    seq.flags = 0x2 | 0x4;
    seq.instrument = 0x51;
    seq.slots = 2;
    seq.rowsPerGroup = 2;
    seq.rowChoice = 2;
    seq.commands = {{0, 0, 0, 0, 2, 0, 100}, {0, 0, 1, 20, 9, 0, 0x18000}, {0, 0, 2, 20, 2, 1, 90},
                    {0, 0, 3, 30, 1, 0, 0}, {0, 1, 0, 0, 3, 0, 0}, {0, 1, 1, 10, 5, 255, 100}, {0, 1, 3, 10, 1, 1, 0}};
    AudioTrack stream;
    stream.flags = 0x8 | 0x10;
    // The copy is taken once the commands are filled in, so this track runs the same commands as
    // seq and differs in its flags alone.
    AudioTrack stepped = seq;
    stepped.flags = 0x1;
    looping.tracks = {seq, stream, stepped};
    AudioTemplate plain;
    plain.name = "PLAIN";
    AudioTrack cmds;
    cmds.instrument = 0x51;
    cmds.commands = {{0, 0, 0, 0, 6, 1, 1}, {0, 0, 1, 0, 7, 1, 2}, {0, 0, 2, 0, 8, 1, 0}, {0, 0, 3, 5, 2, 0, 80}};
    plain.tracks = {cmds, stream};
    std::string error;
    const Bytes hdr = AudioHdrWrite({looping, plain}, &error);
    SoundTimbre t;
    // The loop covers the whole sample: start 0 and length 256 match the 256 samples. A shorter
    // channel would leave the loop running past its end.
    t.channels.push_back(std::vector<int16_t>(256, 3000));
    t.loopStart = 0;
    t.loopLength = 256;
    const Bytes bank = SoundBankWrite({SoundPatch{{t}}, SoundPatch{{t}}}, &error);
    // The table's one instrument is 0x51, the number used by the seq and cmds tracks, so the
    // templates and the instrument seed agree.
    const Bytes ins = AudioInsWrite({{0x51, 0}}, {0});
    // Lists 0 and 2 stay empty. List 1 pairs a proper stream with 40 zero bytes, and list 3 holds
    // ten bytes of ones, so the file mixes a written stream with data that no stream writer made.
    std::vector<AudioPlaylist> lists(4);
    SoundStreamHeader h;
    lists[1].streams = {SoundStreamWrite(h, {std::vector<int16_t>(64, 100)}, 64), Bytes(40, 0)};
    lists[3].streams = {Bytes(10, 1)};
    Bytes stm, file;
    AudioStmWrite(lists, &stm, &file);
    // The sample disc's own levels: the round's emitters and a hole's course emitters.
    sampledisc::SoundContent disc;
    EXPECT_TRUE(sampledisc::SoundContentMake(std::string(KORVO_SOURCE_DIR) + "/data", &disc, &error)) << error;
    // Frames a level's 'ahdr' chunk behind the selector 0 and the given second byte. With several
    // such chunks the last one wins, and with none the result is empty, which the seed test
    // reports as a failure.
    auto level = [](const std::vector<gcb::ClientChunk>& chunks, uint8_t sub) {
        Bytes b;
        for (const gcb::ClientChunk& c : chunks)
            if (c.id == FourCC("ahdr")) b = Cat({{0, sub}, c.data});
        return b;
    };
    return {{"disc_templates_game", level(disc.inGame, 0)},
            {"disc_templates_hole", level(disc.hole, 1)},
            {"templates_global", Cat({{0, 0}, hdr})},
            {"templates_local", Cat({{0, 1}, hdr})},
            {"instruments_bank", Cat({{1, 0}, Be32(uint32_t(ins.size())), ins, bank})},
            {"stream_header", Cat({{2, 0}, stm})},
            {"wrapper_bank", Cat({{3, 1}, bank})}};
}

// The project's own list, a list of the least valid length with a bad record, and a list one short.
Seeds ComaSeeds() {
    // The 147 entries begin as copies of one valid record, so the bad values set below stand out
    // in an otherwise good list.
    std::vector<MaterialListRecord> list, least(147, MaterialList_Record(2, 1, 0.3f));
    std::string error;
    EXPECT_TRUE(MaterialList_ReadFile(std::string(KORVO_SOURCE_DIR) + "/data/materials.txt", &list, &error)) << error;
    least[14].values[7] = 0.5f;  // side-slope factor: a bad surface
    least[20].values[9] = 0.0f;  // firmness 0
    least[21].values[3] = -0.4f;  // foliage
    least[21].flags = 0x10;
    // Copied after the edits, so this list has the same bad records and differs from the valid
    // length by one: 146 against 147.
    std::vector<MaterialListRecord> shortList(least.begin(), least.end() - 1);
    return {{"data_list", MaterialList_Bytes(list)},
            {"least", MaterialList_Bytes(least)},
            {"one_short", MaterialList_Bytes(shortList)}};
}

// The writers' golfer and its clips (the swing carries tags, a profile and a morph clip), a clip with a
// channel of each kind, and a morph clip.
Seeds AnimSeeds(const std::string& target) {
    if (target == "skeleton") return {{"golfer", anim::WriteSkeleton(anim::GolferSkeleton())}};
    anim::MorphClip face;
    // One target has two channels with three keys and one key, and the second target has no
    // channels at all.
    face.targets = {{"t", {{"a", 0.1f, 0.0f, 1.0f, {0, 9, 200}}, {"b", 0.2f, 0.5f, 0.5f, {1}}}}, {"u", {}}};
    if (target == "morph_clip") return {{"face", anim::WriteMorphClip(face)}};
    Seeds seeds;
    for (const auto& [name, clip] : anim::GolferClips()) seeds.push_back({name, anim::WriteClip(clip)});
    anim::Clip kinds;
    // A last frame of 1 means frames 0 and 1, so the channels that change over time hold two
    // values each while the constant one holds a single value.
    kinds.lastFrame = 1;
    kinds.channels.resize(4);
    kinds.channels[0].kind = anim::Kind::Const;
    kinds.channels[0].angles = {{1, 2, 3}};
    kinds.channels[1].kind = anim::Kind::Bits8;
    kinds.channels[1].code = 3;
    kinds.channels[1].bytes = {{1, 2, 3}, {4, 5, 6}};
    kinds.channels[2].kind = anim::Kind::Bits16;
    kinds.channels[2].code = 1;
    kinds.channels[2].angles = {{1, 2, 3}, {4, 5, 6}};
    kinds.channels[3].trans = true;
    kinds.channels[3].keys = {{1, 2, 3}, {4, 5, 6}};
    // The morph clip is stored inside the clip as finished bytes, so this seed leads a reader
    // through a clip of one format nested in another.
    kinds.morph = anim::WriteMorphClip(face);
    seeds.push_back({"kinds", anim::WriteClip(kinds)});
    return seeds;
}

// The writers' golfer (weight groups, parts, exclusions, texture parts, morph targets), a club, the
// flag, a golfer with a streamed part not yet arrived, and skins emptied by their versions.
Seeds SkinSeeds() {
    skinw::Skin streamed = skinw::GolferSkin();
    // The group list gets one entry for each sub-node, and just the entry of sub-node 3 is filled
    // in.
    streamed.model.streamGroups.resize(streamed.model.subNodes.size());
    // The channel number is the list's size before the push below, which is the index the new
    // channel will get. With the two statements swapped, the group would name a channel one past
    // the end.
    streamed.model.streamGroups[3] = {0, 1, {int32_t(streamed.model.channels.size())}};
    streamed.model.channels.push_back({0x11u, 4, {}, true, 0});
    skinw::Skin oldSkin = skinw::FlagSkin(), oldModel = skinw::FlagSkin();
    oldSkin.major = 4;
    oldModel.model.version = 9;
    oldModel.bindings.clear();
    return {{"golfer", skinw::WriteSkin(skinw::GolferSkin())},
            {"club", skinw::WriteSkin(skinw::ClubSkin(2))},
            {"flag", skinw::WriteSkin(skinw::FlagSkin())},
            {"streamed", skinw::WriteSkin(streamed)},
            {"old_skin", skinw::WriteSkin(oldSkin)},
            {"old_model", skinw::WriteSkin(oldModel)}};
}

// Writer-made animation libraries, banks, clip-file indices and a base with two patches.
Seeds AnimLibSeeds(const std::string& target) {
    const auto clips = animlib::GolferClipImages();
    animlib::Library base;
    // These lists name their clips by text. The embedded library is a copy of this one with the
    // clip images added under their names, so the same lists are read with and without the clips
    // at hand.
    base.lists = {{-1, 0, 0, 0, {"idle"}}, {0, -1, 0, 0, {"address"}}, {0, 0, 0, 0, {"swing"}},
                  {0, 0, 0, -1, {"fidget"}}, {5, 5, 0, -1, {"react_good", "idle"}}};
    base.recordFlags = 0x20;
    animlib::Library embedded = base;
    for (const auto& [name, image] : clips) embedded.embedded[name] = image;
    animlib::Library banked;
    banked.bankBacked = true;
    // The same pair is given to WriteBNK for the bank seed, so library and bank agree. A
    // bank-backed library names no clips: its lists leave the names empty and hold clip numbers
    // instead, with one entry of -1.
    banked.checksum = {1, 2};
    banked.lists = {{-1, 0, 0, 0, {}, {0, 1, 5}}, {3, 2, 4, 6, {}, {1, -1}}};
    animlib::Library patchA;
    patchA.lists = {{0, 0, 0, 0, {"address"}}, {5, 5, 0, -1, {"fidget"}, {}, 1}};
    patchA.recordFlags = 0x20;
    animlib::Library patchB;
    patchB.lists = {{0, 0, 2, 7, {"putt"}}, {17, 0, 0, 0, {"idle"}}};
    patchB.recordFlags = 0x20;
    if (target == "anim_sal")
        return {{"streamed", animlib::WriteSAL(base)}, {"embedded", animlib::WriteSAL(embedded)},
                {"banked", animlib::WriteSAL(banked)}};
    if (target == "anim_bnk") return {{"two", animlib::WriteBNK({1, 2}, {clips[0].second, clips[1].second})}};
    if (target == "anim_sash") return {{"male", animlib::WriteSASH(animlib::WriteClipFile(clips).index)}};
    // The first two sizes go in front as 16-bit values, low byte first, so 300 becomes 2C 01. The
    // third library has no size and runs to the end of the input. The base has to come first, with
    // the patches after it.
    auto merge = [](const Bytes& a, const Bytes& b, const Bytes& c) {
        Bytes out = {uint8_t(a.size()), uint8_t(a.size() >> 8), uint8_t(b.size()), uint8_t(b.size() >> 8)};
        out.insert(out.end(), a.begin(), a.end());
        out.insert(out.end(), b.begin(), b.end());
        out.insert(out.end(), c.begin(), c.end());
        return out;
    };
    return {{"two_patches", merge(animlib::WriteSAL(base), animlib::WriteSAL(patchA), animlib::WriteSAL(patchB))}};
}

// Writer-made networks of the computer golfer: a fairway with an area inside it, an AI target network with
// a preferred node, a character network and a route.
Seeds AINetworkSeeds() {
    // Rings take two numbers per point, so these eight make four corners, and the character
    // network's ring of 10 and 20 is a single point. The polyline of the route takes three per
    // point instead, so its nine numbers make three points at 0, 50 and 120 along the last axis.
    const std::vector<float> square = {0, 0, 100, 0, 100, 100, 0, 100};
    return {{"fairway", writers::WriteNetworkData(12, writers::NetworkRing(square), writers::FeatureNetworkAttributes(1))},
            {"ai_nodes", writers::WriteNetworkData(11, writers::NetworkRing(square),
                                                   writers::AINetworkAttributes(1, {0, 2, 0, 0}))},
            {"character", writers::WriteNetworkData(21, writers::NetworkRing({10, 20}),
                                                    writers::CharacterNetworkAttributes({{1, 1, 100.0f}}))},
            {"route", writers::WriteNetworkData(22, writers::NetworkPolyline({0, 0, 0, 0, 0, 50, 0, 0, 120}),
                                                writers::FeatureNetworkAttributes(1))}};
}

// The course world's chunks and actors: byte 0 the client, byte 1 flags, the sub-id, then the chunk.
Seeds CourseWorldSeeds() {
    // The head is six bytes long: the client, the flags and a big-endian sub-id.
    auto head = [](uint8_t client, uint8_t flags, uint32_t sub) { return Cat({{client, flags}, Be32(sub)}); };
    objwriter::Element root, detail, leaf;
    root.sons = 1;
    detail.sons = 1;
    detail.sphere[3] = leaf.sphere[3] = 20.0f;
    const Bytes sky = objwriter::WriteObjectBlock({}, {root, detail, leaf});
    // The first field of each actor is repeated as the sub-id in its seed's head: 3 for the
    // ground, 4 for the cup, 5 for the emitter and 6 for the animal. The flags follow the
    // references: 4 for the seeds with a 'TEO ' reference, 6 for the animal, which also refers to
    // a 'Cnet', and 0 for the emitter, which has none.
    cwwriter::Actor ground{3, 2, {1, 0, 1}, 0, {90.0f}};
    cwwriter::Actor cup{4, 6, {0, 0, 0}, 0, {}};
    cwwriter::Actor emitter{5, 9, {0, 0, 0}, 0, {}};
    cwwriter::Actor animal{6, 11, {2, 0, 2}, 0, cwwriter::AnimalFloats({})};
    return {{"env_two_records", Cat({head(0, 0, 0), cwwriter::EnvChunk({{0x41414141u, {{76, 2.0f}}}, {0, {{428, 4.0f}}}})})},
            {"wcl_three", Cat({head(1, 0, 0), cwwriter::WclChunk(3)})},
            {"skyd_time_slot", Cat({head(2, 0, 11004), sky})},
            {"skyd_hole", Cat({head(2, 1, 11005), sky})},
            {"ctod_two", Cat({head(3, 0, 0), cwwriter::CtodChunk({{0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                                                                   {1, 2, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}}})})},
            {"crc_assets", Cat({head(4, 0, 0), cwwriter::CrcChunk({{15, 1.0f, "base"}, {7, 2.0f, "fair"},
                                                                   {7, 3.0f, "fair2"}, {12, 1.0f, "flag", {1, 1, 1}}})})},
            {"actor_ground", Cat({head(5, 4, 3), cwwriter::ActorChunk(ground, {{FourCC("TEO "), 1}})})},
            {"actor_cup", Cat({head(5, 4, 4), cwwriter::ActorChunk(cup, {{FourCC("TEO "), 1}})})},
            {"actor_emitter", Cat({head(5, 0, 5), cwwriter::ActorChunk(emitter, {})})},
            {"actor_animal_on_path", Cat({head(5, 6, 6), cwwriter::ActorChunk(animal, {{FourCC("TEO "), 1},
                                                                                      {FourCC("Cnet"), 2}})})}};
}

// Terrain texture compositing: the header of the harness's course texture file, then rules at three
// levels (a blend rule, a plain copy, a target found from a lower level, an alpha companion).
Seeds TerTexCompSeeds() {
    const auto sources = fuzz_ter_tex_comp::Sources();
    const Bytes header = ttcw::FhfhChunk(sources.textures, sources.cluts);
    // Each rule file has a variable that picks srcA or srcB. With program set, it also gets a
    // blend whose layer refers to that variable by its name, so the two strings "var" have to stay
    // the same.
    auto rule = [](const char* name, bool program) {
        txrw::File f;
        f.name = name;
        txrw::TexRule v;
        v.name = "var";
        v.choices = {{"summer", "srcA"}, {"fall", "srcB"}};
        f.records.push_back(v);
        if (program) {
            txrw::BlendRule b;
            b.name = "blend";
            b.layers = {txrw::Layer{1, 0, 0, 1, 1, "var"}};
            f.records.push_back(b);
        }
        return f;
    };
    // The middle level is left empty. The last one asks for "ground", which is defined in the
    // first level alone, so finding it means looking down past a level that has nothing.
    ttcw::Level l0, l1, l2;
    l0.targets = {{"t0", {{"fair", "ground"}, {"rgb", "plain"}}}};
    l0.rules = {rule("ground", true), rule("plain", false)};
    l2.targets = {{"t2", {{"green", "ground"}}}};
    // The length word covers the header part alone and the rules run to the end. An empty header
    // gives a length of 0, so the rules begin right after the word.
    auto seed = [&](const Bytes& h, const Bytes& r) { return Cat({Le32(uint32_t(h.size())), h, r}); };
    return {{"three_levels", seed(header, ttcw::TxrhChunk({l0, l1, l2}))},
            {"no_rules", seed(header, ttcw::TxrhChunk({}))},
            {"no_header", seed({}, ttcw::TxrhChunk({l0}))}};
}

// The grass chunk: a grid of cells whose records point at writer-made rows, with material-change and
// kick blocks, at each grass level and density.
Seeds GrassChunkSeeds() {
    const std::vector<uint8_t> rows = writers::WriteGrassRows(std::vector<writers::GrassRowData>(10));
    auto grid = [&](int16_t level, int16_t density) {
        writers::GrassChunk g;
        g.level = level;
        g.density = density;
        g.width = 4;
        g.blades = rows;
        for (int i = 0; i < 16; ++i) {
            // Sixteen cells at a width of 4 make a 4 by 4 grid. Cells 4, 9 and 14 hold -1 and so
            // name no record, and the others cycle through 0 to 3, which matches the four records
            // made below.
            g.cells.push_back(i % 5 == 4 ? int16_t(-1) : int16_t(i % 4));
        }
        for (int i = 0; i < 4; ++i) {
            writers::GrassPatchRecord r;
            // The four records spread from a flat one to a wide range: the lowest value goes 0,
            // -36, -72, -108 and the highest 0, 72, 144, 216. The blade values step by 8.
            r.lowest = int16_t(-36 * i);
            r.highest = int16_t(72 * i);
            r.blades = uint16_t(8 * i);
            writers::SetGrassRecordOffsets(r, 0, 0);
            g.records.push_back(r);
        }
        return writers::WriteGrassChunk(g);
    };
    const Bytes bits(256, 0x55);
    // One length word, 256, stands in front of the two bit blocks, so both have to be the same
    // size.
    auto seed = [&](const Bytes& gras) { return Cat({Le32(uint32_t(gras.size())), gras, Le32(uint32_t(bits.size())), bits, bits}); };
    return {{"level3_density1", seed(grid(3, 1))}, {"level2_density2", seed(grid(2, 2))}, {"level1_density3", seed(grid(1, 3))}};
}

// The effect module: byte 0 the reader (0 'sfx ', 1 'sfxd', 2 a visual-entity record), then its bytes.
Seeds SfxSeeds() {
    sfxwriter::Definition d;
    d.name = "Seed";
    d.duration = 1.0f;
    sfxwriter::Channel tmpl;
    tmpl.type = 1;
    tmpl.params = sfxwriter::TemplateParams("seed", 0.5f);
    sfxwriter::Channel rec;
    rec.type = 2;
    rec.flags = 0x10;
    rec.params = {1, 2, 3, 4};
    // Copies the channel before it, so both carry the same type and parameters. Flag 0x10 on the
    // first and 0x20 on the second mark the pair, as they do again for the particle master and its
    // slave further down.
    sfxwriter::Channel slave = rec;
    slave.flags = 0x20;
    d.channels = {tmpl, rec, slave};
    sfxwriter::Definition old = d;
    old.oldFormat = true;
    sfxwriter::VisualEntity e;
    e.id = 1;
    e.name = "Fx";
    e.rotation[0] = 400.0f;
    e.flags = 2;
    sfxwriter::Definition live;
    live.name = "Live";
    sfxwriter::Channel object;
    object.type = 4;
    sfxwriter::ObjectBlock block;
    block.flags = 0x2 | 0x10;
    block.life = 1.0f;
    // Two of the block's sources are set, one to a constant of 0.5 and one to a global found by
    // the name "wobble", so both ways of supplying a value are read.
    block.sources[1] = {sfxwriter::ValueSource::Constant, 0.5f, 0, ""};
    block.sources[4] = {sfxwriter::ValueSource::Global, 0.0f, 0, "wobble"};
    object.params = sfxwriter::ObjectParams(block);
    sfxwriter::Channel motion;
    motion.type = 12;
    sfxwriter::MotionBlock m;
    m.amplitude[0] = m.amplitude[2] = 1.0f;
    m.xzWave = 2;
    motion.params = sfxwriter::MotionParams(m);
    sfxwriter::Channel particles;
    particles.type = 0;
    particles.version = 2;
    sfxwriter::ParticleBlock pb;
    pb.texture = "spark";
    pb.maxParticles = 17;
    particles.params = sfxwriter::ParticleParams(pb);
    live.channels = {object, motion, particles};
    // Particle systems with most flags: a pre-warmed master with its slave, an object-particle system
    // and an effect-particle system that spawns the definition itself.
    sfxwriter::Definition ps;
    ps.name = "Parts";
    ps.duration = 1.0f;
    sfxwriter::ParticleBlock master;
    master.texture = "spark";
    master.maxParticles = 40;
    master.burstCount = 6;
    master.flags = 0x00100000 | 0x1 | 0x2 | 0x4 | 0x8 | 0x20 | 0x40 | 0x200 | 0x400 | 0x800 | 0x01000000 |
                   0x00040000 | 0x00200000 | 0x40000000 | 0x4000;
    master.uvMirroring = 2;
    master.randomFirstFrame = 3;
    master.systSize[0] = master.systSize[1] = master.systSize[2] = 1.0f;
    master.angleLimit = 30.0f;
    sfxwriter::Channel pm;
    pm.type = 0;
    pm.version = 2;
    pm.flags = 0x10;
    pm.params = sfxwriter::ParticleParams(master);
    sfxwriter::ParticleBlock slaveBlock;
    slaveBlock.flags = 0x00020000 | 0x200;
    slaveBlock.burstCount = 3;
    // Starting from the master's channel keeps the type and version, and then the flags and
    // parameters are replaced. The later channels are made the same way, so pe inherits the
    // cleared flags of po.
    sfxwriter::Channel ps1 = pm;
    ps1.flags = 0x20;
    ps1.params = sfxwriter::ParticleParams(slaveBlock);
    sfxwriter::ParticleBlock objects;
    objects.type = 2;
    objects.texture = "obj";
    objects.bounce = 9;
    objects.friction = 7;
    sfxwriter::Channel po = pm;
    po.flags = 0;
    po.params = sfxwriter::ParticleParams(objects);
    sfxwriter::ParticleBlock effects;
    effects.type = 1;
    // For this system the texture field holds the name of an effect, and it has to equal ps.name
    // for the definition to refer to itself.
    effects.texture = "Parts";
    effects.maxParticles = 2;
    effects.burstPeriod = -1.0f;
    effects.partLifetime = 0.5f;
    effects.systemLifetime = 0.0f;
    sfxwriter::Channel pe = po;
    pe.params = sfxwriter::ParticleParams(effects);
    ps.channels = {pm, ps1, po, pe};
    return {{"sfx_three_channels", Cat({{0}, sfxwriter::SfxChunk(d)})},
            {"sfx_object_motion", Cat({{0}, sfxwriter::SfxChunk(live)})},
            {"sfx_old_format", Cat({{0}, sfxwriter::SfxChunk(old)})},
            {"sfx_particles", Cat({{0}, sfxwriter::SfxChunk(ps)})},
            {"sfxd_two_names", Cat({{1}, sfxwriter::SfxdText({{"a", "tex1"}, {"b", "tex2"}})})},
            {"entity_fx", Cat({{2}, sfxwriter::VisualEntityRecord(e)})}};
}

// The writers' golfers, flag and prop files, a golfer with rule-less texture blocks, the club set,
// mouth and time tables and the golfer's slider block.
Seeds CharacterSeeds(const std::string& target) {
    if (target == "char_file") {
        charw::Character small = charw::Golfer(1, 2);
        // Emptied after the golfer is built, so the rest of the character is still complete and
        // just the body is absent.
        small.body.clear();
        return {{"golfer", charw::WriteCharacter(charw::Golfer(0))},
                {"flag", charw::WriteCharacter(charw::Flag())},
                {"prop", charw::WriteCharacter(charw::Prop())},
                {"no_body", charw::WriteCharacter(small)}};
    }
    if (target == "char_clubs") return {{"six_clubs", charw::WriteClubs(charw::ClubSet())}};
    if (target == "char_mouth") return {{"three_mouths", charw::WriteMouths(charw::Mouths())}};
    if (target == "char_times") return {{"four_times", charw::WriteTimesOfDay({600, 1200, 1700, 2000})}};
    if (target == "char_sky") return {{"three_conditions", charw::WriteSkyConditions({0, 1, 2})}};
    if (target == "char_light_text") {
        // The first block gives a full set of values and the second gives Red alone, so a reader
        // also meets a block in which the other names are absent.
        const std::string t = "# two courses # { Red 1.0 Green 0.9 Blue 0.8 Ambient 0.5 Bounce 0.1 FillRight 0.2 "
                              "FillLeft 0.3 Key 1.0 KeySpec 0.25 } { Red 0.5 }";
        return {{"two_blocks", Bytes(t.begin(), t.end())}};
    }
    if (target == "char_image_text") {
        const std::string t = "EyeScale 1.1 GloveSwap 1 Hand 0 PantsFlap 0.5 SleeveFlap 0.4 SleeveDrop 0.2 "
                              "BreastAnimRate 1.0 HairAnimRate 0.8 HeightScale 1.05";
        return {{"every_value", Bytes(t.begin(), t.end())}};
    }
    // Reached by any name starting with "char_" that isn't tested above, so a new target of that
    // family gets slider seeds unless it has its own branch.
    return {{"golfer_sliders", charw::WriteSliders(charw::Golfer(0).sliders)}};
}

// A channel with a segment of every type, one polynomial segment, and a short text with a comment,
// brackets, quotes and braces.
Seeds CurveSeeds(const std::string& target) {
    if (target == "text_tokens") {
        const std::string t = "Red 1.0 # a comment # Green [2] \"Blue\" { Ambient 0.5 } Key 2";
        return {{"light_text", Bytes(t.begin(), t.end())}};
    }
    std::vector<curve::Segment> segs;
    // Fills in coefficients, samples and raw values for each of the sixteen types alike, so no
    // type lacks the data it needs. The length changes with the type, from 5 for type 0 to 20 for
    // type 15.
    for (int32_t type = 0; type <= 15; ++type) {
        curve::Segment s;
        s.type = type;
        s.n = 5 + type;
        s.coeffs = {0.5f, -1.0f, 0.25f, 2.0f};
        s.offset = 1.0f;
        s.scale = 0.125f;
        s.samples = {0, 40, 80, 120, 160, 200, 240};
        s.raw = {1.0f, 2.0f, 3.0f};
        segs.push_back(s);
    }
    curve::Segment cubic;
    cubic.type = 4;
    cubic.n = 30;
    cubic.coeffs = {1.0f, 0.5f, -0.25f, 0.125f};
    return {{"every_type", curve::WriteChannel(segs)}, {"cubic", curve::WriteSegment(cubic)}};
}

Seeds CutSceneSeeds() {
    cutscenewriter::CutScene tee;
    tee.name = "TeeTalk";
    tee.clip = "cs_tee_m";
    tee.femaleClip = "cs_tee_f";
    tee.player1Clip = "cs_tee_p1";
    tee.talk[0] = 3;
    tee.talk[2] = 4;
    cutscenewriter::CutScene pin;
    pin.name = "PinTalk";
    pin.location = 0;
    pin.cameraType = 2;
    // Both scenes name the clip "cs_tee_m", so one name is used by two records. The second scene
    // leaves the female and player clips at their defaults.
    pin.clip = "cs_tee_m";
    const cutscenewriter::Database db = cutscenewriter::Write({tee, pin});
    // Offsets outside the table and a name without its terminator.
    cutscenewriter::Database odd;
    odd.records = cutscenewriter::Record(100, 1, 1, 2, -1, 0, 0, 32767, 0, 0);
    odd.names = {'a', 'b', 'c'};
    return {{"two_scenes", cutscenewriter::FuzzInput(db)}, {"stray_offsets", cutscenewriter::FuzzInput(odd)}};
}

// The sample disc's kinds of localised formats, a text of the wrong kind, "%n" and a bare "%", and
// malformed UTF-8 with the single byte 133.
Seeds LocalisedFormatSeeds() {
    auto seed = [](uint8_t kinds, const std::string& text) {
        const std::string s = fuzz_localised_format::Input(kinds, text);
        return Bytes(s.begin(), s.end());
    };
    // In the last text the literal is split after \x85 because a hex escape takes in all the hex
    // digits that follow, and the letter b would be one of them. The bytes after it are a lead
    // byte followed by a plain x, and a three-byte sequence that ends after two.
    return {{"yards", seed(1, "%d yards from the pin")},
            {"metres", seed(2, "\xC3\x80 %.1f m\xC3\xA8tres du drapeau")},
            {"text_and_integer", seed(6, "%s: %05d%%")},
            {"wrong_kind", seed(1, "%s yards %n")},
            {"bare_percent", seed(0, "100%")},
            {"malformed_utf8", seed(3, "a\x85" "b\xC3x\xE2\x82")}};
}

Seeds FEViewerSeeds(const std::string& target) {
    if (target == "fe_bank") {
        const auto clips = anim::GolferClips();
        std::vector<fev::BankClip> bank;
        for (const auto& [name, clip] : clips) bank.push_back({name, anim::WriteClip(clip)});
        Bytes cut = fev::WriteBank(bank);
        cut.resize(cut.size() - 64);  // the last clip passes the file's end
        return {{"golfer_clips", fev::WriteBank(bank)}, {"empty", fev::WriteBank({})}, {"cut_short", cut}};
    }
    if (target == "fe_lite") {
        Bytes three = fev::WriteLite(fev::SampleLights());
        // Keeps 16 bytes of head and three light records of 48 bytes, 160 in all, while the count
        // in the head still says four.
        three.resize(16 + 48 * 3);
        return {{"four_lights", fev::WriteLite(fev::SampleLights())}, {"count_past_end", three}};
    }
    if (target == "fe_tunz") {
        return {{"titles", fev::WriteTunz(fev::SampleTunzTitles())},
                {"short", fev::WriteTunz({"One", "Two"})}};
    }
    // txf2: the sub-id, then a texture-group block.
    txgw::Group g;
    txgw::AddTexture(g, "logo01", gxtex::kI8, 8, 8, {Solid(64, {200, 200, 200, 255})});
    txgw::AddTexture(g, "logo02", gxtex::kI8, 8, 8, {Solid(64, {50, 50, 50, 255})});
    txgw::Group p;
    txgw::AddTexture(p, "pal", gxtex::kC8, 8, 4, {Solid(32, {1, 0, 0, 255})}, 0,
                     {{255, 0, 0, 255}, {0, 0, 255, 255}}, gxtex::kTlutRGB5A3);
    const Bytes logos = txgw::WriteBlock(g), palette = txgw::WriteBlock(p);
    // The sub-id goes first, low byte first, unlike the big-endian ids of most other inputs here.
    // The same logo block is sent under several ids, among them 10005 and 210005, which differ by
    // 200000.
    return {{"templates", Cat({Le32(10005), logos})},  {"templates_mod", Cat({Le32(210005), logos})},
            {"palette", Cat({Le32(10006), palette})},   {"logo1", Cat({Le32(10002), logos})},
            {"ball", Cat({Le32(10000), logos})},        {"slot1", Cat({Le32(1), logos})},
            {"no_slot", Cat({Le32(7), logos})}};
}

// The created golfer's sub-node table and geometry file; the file cut short; a sub-node asking for more
// bytes than the file holds; a sub-node naming a channel past the table's channel list.
Seeds GeoStreamSeeds() {
    const Bytes table = fuzz_geo::WriterTable(), csd = fuzz_geo::GeometryBytes();
    Bytes cut = csd;
    cut.resize(cut.size() / 2);
    Bytes large = table, count = table;
    // Walks the table in 16-byte records to the first one whose word at offset 4 isn't zero, and
    // spoils just that record. If there were none, both copies would stay equal to the good table.
    for (size_t i = 0; i + 16 <= table.size(); i += 16)
        if (LoadLittle<uint32_t>(table.data() + i + 4) != 0) {
            // Both values are written low byte first, matching LoadLittle. In one copy the size at
            // offset 4 becomes 0x00100000, or 1 MiB, and in the other the word at offset 8 becomes
            // 40, so each seed has a single fault.
            for (int b = 0; b < 4; ++b) large[i + 4 + size_t(b)] = uint8_t(0x00100000u >> (8 * b));
            for (int b = 0; b < 4; ++b) count[i + 8 + size_t(b)] = uint8_t(40u >> (8 * b));
            break;
        }
    return {{"created_golfer", fuzz_geo::Input(table, csd)},
            {"cut_short", fuzz_geo::Input(table, cut)},
            {"size_past_file", fuzz_geo::Input(large, csd)},
            {"channel_count", fuzz_geo::Input(count, csd)}};
}

// Maps a target's name to its seeds. A name without a branch gets an empty list, which the seed
// test treats as a failure, so a target added to the table must be added here too. Tests on a
// prefix catch whole families, so an exact name that shares a prefix has to be handled first, as
// anim_clip is ahead of "anim_".
Seeds SeedsOf(const std::string& target) {
    if (target == "geo_stream") return GeoStreamSeeds();
    if (target == "localised_format") return LocalisedFormatSeeds();
    if (target.rfind("fe_", 0) == 0) return FEViewerSeeds(target);
    if (target == "cutscene_db") return CutSceneSeeds();
    if (target == "curve_channel" || target == "text_tokens") return CurveSeeds(target);
    if (target.rfind("char_", 0) == 0) return CharacterSeeds(target);
    if (target == "grass_chunk") return GrassChunkSeeds();
    if (target == "ter_tex_comp") return TerTexCompSeeds();
    if (target == "sfx") return SfxSeeds();
    if (target == "skeleton" || target == "anim_clip" || target == "morph_clip") return AnimSeeds(target);
    if (target.rfind("anim_", 0) == 0 && target != "anim_clip") return AnimLibSeeds(target);
    if (target == "ai_networks") return AINetworkSeeds();
    if (target == "skin_load") return SkinSeeds();
    if (target == "skin_texinfo") {
        // The golfer's block, and one whose last record asks for a follow-on record and whose CLUT index
        // lies past its CLUT records.
        std::vector<uint8_t> odd = skinw::GolferTextures().info;
        // Finds the start of the last 88-byte record after an 8-byte head. For 272 bytes, (272 -
        // 8) / 88 is 3, so the result is 8 + 264 - 88 = 184. The integer division drops a tail
        // shorter than a record, and the block must hold at least one.
        const size_t last = 8 + (odd.size() - 8) / 88 * 88 - 88;
        odd[last + 79] |= 1;
        // The index is stored low byte first, so 5 and 0 make the value 5.
        odd[last + 68] = 5;
        odd[last + 69] = 0;
        return {{"golfer", skinw::GolferTextures().info}, {"odd_records", odd}};
    }
    if (target == "course_world") return CourseWorldSeeds();
    if (target == "audio_session") return AudioSessionSeeds();
    if (target == "coma_load") return ComaSeeds();
    if (target == "dyntex") return DynTexSeeds();
    if (target == "tpl") return TplSeeds();
    if (target == "texture_group") return TextureGroupSeeds();
    if (target == "font") return FontSeeds();
    if (target == "object") return ObjectSeeds();
    if (target == "shader") return ShaderSeeds();
    if (target == "actor") return ActorSeeds();
    if (target == "hoop_actor") return HoopSeeds();
    if (target == "network") return NetworkSeeds();
    if (target == "text") return TextSeeds();
    if (target == "records") return RecordsSeeds();
    if (target == "txr") return TxrSeeds();
    if (target == "grass") return GrassSeeds();
    if (target == "hbm") return HomeButtonSeeds();
    if (target == "movie") return MovieSeeds();
    if (target == "vp6") return Vp6Seeds();
    if (target == "save_files") return SaveFileSeeds();
    if (target == "save_journal") return SaveJournalSeeds();
    if (target == "game_list") return GameListSeeds();
    if (target == "disc_layout") return DiscLayoutSeeds();
    if (target == "record_book") return RecordBookSeeds();
    if (target == "crap_vitals") return CrAPVitalsSeeds();
    if (target == "crap_apply") return CrAPApplySeeds();
    // The prefix is 12 characters long, so substr leaves the chunk kind, such as "blnl".
    if (target.rfind("crap_preset_", 0) == 0) return CrAPPresetSeeds(target.substr(12));
    if (target == "crap_logo") return CrAPLogoSeeds();
    if (target == "course_display") return CourseDisplaySeeds();
    if (target == "golfer_bio") return GolferBioSeeds();
    if (target == "ter_load") return TerLoadSeeds();
    if (target == "dynobj_load") return DynObjLoadSeeds();
    if (target == "cam_data") return CamDataSeeds();
    return {};
}

// The parameter is one entry of the target table, of which the tests use the name and the run
// function. The fixture holds nothing itself, so anything kept between inputs belongs to the
// harnesses.
class FuzzCorpus : public ::testing::TestWithParam<fuzz_targets::Target> {};

// Nothing is checked about what the harness makes of a seed: returning without a crash or a
// sanitizer report is the pass. The empty checks guard against a target without seeds and a writer
// that failed without a word.
TEST_P(FuzzCorpus, WriterSeedsRunCleanly) {
    const fuzz_targets::Target& t = GetParam();
    const Seeds seeds = SeedsOf(t.name);
    ASSERT_FALSE(seeds.empty());
    const char* write = std::getenv("KORVO_WRITE_FUZZ_SEEDS");
    // Stays in scope for the whole loop, so the messages that damaged seeds are expected to cause
    // are captured.
    DiagCapture quiet;
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(bytes.empty());
        t.run(bytes.data(), bytes.size());
        // Comes after the run, so a seed that crashes its harness isn't saved. The variable has to
        // be exactly "1". An existing file of the same name is replaced, because the stream
        // truncates it, and the temporary stream closes at the end of the statement.
        if (write && std::string(write) == "1") {
            fs::create_directories(CorpusDir(t.name));
            std::ofstream(CorpusDir(t.name) / ("seed_" + name), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    }
}

// Replays the files on disk, which include inputs that no writer makes. A missing folder fails at
// once, and an empty one fails at the count below, so a target can't pass without having run
// something.
TEST_P(FuzzCorpus, EverySavedInputRunsCleanly) {
    const fuzz_targets::Target& t = GetParam();
    const fs::path dir = CorpusDir(t.name);
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    DiagCapture quiet;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // The iterator doesn't go into subfolders, and this skips their entries, so inputs have to
        // sit directly in the target's folder.
        if (!entry.is_regular_file()) continue;
        std::ifstream f(entry.path(), std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration. An empty file gives a size of 0, and the harness then may receive
        // a null pointer.
        const Bytes bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // Adds the file's name to failures reported inside this pass of the loop, which is how a
        // failing input is told from the others.
        SCOPED_TRACE(entry.path().filename().string());
        t.run(bytes.data(), bytes.size());
        ++files;
    }
    EXPECT_GT(files, 0u);
}

// The target's name becomes part of the test's name. GoogleTest accepts just letters, digits and
// underscores there and requires the names to be unique, which limits what a target can be called.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(fuzz_targets::kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
