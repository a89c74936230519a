// Movie files, the loader and the linker: a movie loaded from its container plays in _level0; unlinking
// gives its data back as stored; imports, shared files and repeated requests.
#include <gtest/gtest.h>

#include <vector>

#include "tests/uiruntime/ZifMovieFixture.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifAnimationPoolData.h"
#include "uiruntime/ZifDisplayList.h"
#include "uiruntime/ZifFile.h"

namespace {

using namespace zfxw;

TEST_F(ZifMovieTest, AMovieLinksIntoLevel0AndUnlinkingGivesItsStoredBytesBack) {
    Movie m;
    m.characters.resize(4);
    m.characters[1] = Shape();
    m.characters[1]->unitWord = 1;  // the stored form holds the index, as unlinking writes it
    m.characters[2] = Font("f", {1});
    m.characters[3] = Sprite({{Action({Push({Str("a"), Int(2)}), Op(0x17)})}});
    m.root = {{PlaceAt(1, 3, std::string("clip")), InitAction(3, {Push({Float(1.5f)}), Op(0x17)}),
               Action({DefineFunction("f", {"x"}, {Push({Register(1)}), Op(0x3E)}), Op(0x17)})},
              {Label("two")}};
    m.exports.push_back({"clipSym", 3});
    const MovieBytes stored = WriteMovie(m);
    GameBlock b(WriteContainer("main", {{"zifi", stored.data}, {"cons", stored.cons}}));
    Recorder rec;
    const int32_t slot = Load(b);
    ASSERT_GE(slot, 0);
    ZifUpdate(20);

    ZifCIH* level = Level(0);
    ASSERT_EQ(level->getVtblIndex(), kZifTypeLoadedMovie);
    EXPECT_EQ(Registry()->GetZifInfo(slot)->GetIsUsed(), kZifInfoInUse);
    ZifFile* file = gpLoader->findFile("main");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->state, 4);
    EXPECT_EQ(level->sprite()->currentFrame, 0);
    // The init action ran once at once, then frame 0's action and the new sprite's frame-0 action ran
    // from the queue.
    ASSERT_EQ(rec.runs.size(), 3u);
    EXPECT_EQ(rec.runs[0].instance, level);
    ZifCIH* clip = static_cast<ZifCIH*>(level->getInstanceMembers()->lookup("clip"));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getVtblIndex(), kZifTypeSprite);
    EXPECT_EQ(rec.runs[1].instance, level);
    EXPECT_EQ(rec.runs[2].instance, clip);
    // The Push operands now point at the built values.
    uint8_t* stream = rec.runs[2].stream;
    const uint32_t entries = LoadBig<uint32_t>(stream + 8);
    auto* first = PtrOf<ZifValue>(LoadBig<uint32_t>(PtrOf<uint8_t>(entries)));
    EXPECT_EQ(first->getVtblIndex(), kZifTypeString);

    // An entry in use is not reloaded under the runtime.
    {
        DiagCapture diag;
        int32_t again = slot;
        EXPECT_FALSE(LoadZFXFromBinary(b.data(), b.size(), again, false));
        EXPECT_TRUE(diag.contains("in use"));
        EXPECT_EQ(Registry()->GetZifInfo(slot)->GetIsUsed(), kZifInfoInUse);
    }

    // An empty file name empties the level: the file's last reference goes and the movie is unlinked.
    ZifLoadAnimation("", "_level0");
    EXPECT_EQ(gpLoader->findFile("main"), nullptr);
    EXPECT_EQ(Registry()->GetZifInfo(slot)->GetIsUsed(), kZifInfoAvailable);
    EXPECT_EQ(Level(0)->getVtblIndex(), kZifTypeLevel);

    std::vector<uint8_t> expected = stored.data;
    const uint8_t* d = stored.data.data();
    const uint32_t table = LoadBig<uint32_t>(d + stored.root + 24);
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t c = LoadBig<uint32_t>(d + table + 4 * i);
        if (c != 0) StoreBig<uint32_t>(expected.data() + c + 4, 0x9876543);
    }
    const uint8_t* data = b.data() + b.payload("zifi");
    std::vector<uint8_t> after(data, data + stored.data.size());
    // The init action that ran keeps -1 as its character id.
    size_t differing = 0;
    for (size_t k = 0; k < after.size(); k += 4)
        if (std::memcmp(after.data() + k, expected.data() + k, 4) != 0) {
            ++differing;
            EXPECT_EQ(LoadBig<uint32_t>(after.data() + k), 0xFFFFFFFFu) << "word at " << k;
            EXPECT_EQ(LoadBig<uint32_t>(expected.data() + k), 3u) << "word at " << k;
        }
    EXPECT_EQ(differing, 1u);
}

}  // namespace

namespace {

// "importer" imports "Thing" from "exporter" into its character 2 and places it.
struct TwoMovies {
    Movie importer, exporter;
    TwoMovies() {
        exporter.characters.resize(2);
        exporter.characters[1] = Sprite({{}});
        exporter.exports.push_back({"Thing", 1});
        exporter.root.resize(1);
        importer.characters.resize(3);
        importer.imports.push_back({"exporter", "thing", 2});
        importer.root = {{PlaceAt(1, 2, std::string("imported"))}};
    }
};

TEST_F(ZifMovieTest, AnImporterLinksAfterTheMovieItImportsFrom) {
    TwoMovies two;
    GameBlock& a = Keep(WriteMovieContainer("importer", two.importer));
    GameBlock& b = Keep(WriteMovieContainer("exporter", two.exporter));
    ASSERT_GE(Load(a), 0);  // plays in _level0
    ASSERT_GE(Load(b), 0);
    ZifUpdate(20);
    ZifFile* fa = gpLoader->findFile("importer");
    ZifFile* fb = gpLoader->findFile("exporter");
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fa->state, 3);  // waits for its import
    EXPECT_EQ(fb->state, 1);  // requested by the next update
    EXPECT_EQ(Level(0)->getVtblIndex(), kZifTypeLevel);
    ZifUpdate(20);
    EXPECT_EQ(fa->state, 4);
    EXPECT_EQ(fb->state, 4);
    ZifCIH* level = Level(0);
    ASSERT_EQ(level->getVtblIndex(), kZifTypeLoadedMovie);
    // The import filled character 2 with the exporter's sprite, which was placed.
    uint8_t* thing = ZifLinked::Character(fb->root, 1);
    EXPECT_EQ(ZifLinked::Character(fa->root, 2), thing);
    ZifCIH* placed = static_cast<ZifCIH*>(level->getInstanceMembers()->lookup("imported"));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->inst->character.get(), thing);
}

TEST_F(ZifMovieTest, RequestsShareFilesAndALaterRequestReplacesAnEarlierOne) {
    TwoMovies two;
    GameBlock& b = Keep(WriteMovieContainer("exporter", two.exporter));
    GameBlock& c = Keep(WriteMovieContainer("other", EmptyMovie()));
    const int32_t slotB = Load(b);  // plays in _level0
    ASSERT_GE(Load(c), 0);
    ZifUpdate(20);
    ZifFile* fb = gpLoader->findFile("exporter");
    ASSERT_NE(fb, nullptr);
    ASSERT_EQ(fb->state, 4);

    // A linked file requested for a second level attaches at the next update without the host.
    ZifLoadAnimation("exporter", "_level1");
    EXPECT_EQ(Registry()->GetZifInfo(slotB)->GetIsUsed(), kZifInfoInUse);
    ZifUpdate(33);  // the linker runs within the root movie's frame step
    ZifCIH* l0 = Level(0);
    ZifCIH* l1 = Level(1);
    ASSERT_EQ(l1->getVtblIndex(), kZifTypeLoadedMovie);
    EXPECT_EQ(static_cast<ZifCharacterAnimationInst*>(l1->inst.get())->file.get(), fb);
    EXPECT_NE(l1->inst.get(), l0->inst.get());  // each target has its own instance data

    // Level 1 is asked for "other", then for "exporter" again before "other" arrives: the first request
    // goes and "other" is released with it.
    ZifLoadAnimation("other", "_level1");
    ASSERT_NE(gpLoader->findFile("other"), nullptr);
    ZifLoadAnimation("exporter", "_level1");
    EXPECT_EQ(gpLoader->findFile("other"), nullptr);
    ZifUpdate(33);
    EXPECT_EQ(static_cast<ZifCharacterAnimationInst*>(Level(1)->inst.get())->file.get(), fb);
    // Emptying level 0 keeps the file: level 1 still plays it.
    ZifLoadAnimation("", "_level0");
    EXPECT_EQ(gpLoader->findFile("exporter"), fb);
    EXPECT_EQ(fb->state, 4);
}

}  // namespace
