// The hole manifest's ground textures and their composition, its course world, its scene lights and its
// sound emitters: the chunks a hole gets, their bytes where the game reads them, their order, and the
// statements the manifest refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"
#include "tools/writers/AudioSessionWriter.h"
#include "tools/writers/GcbWriter.h"
#include "tools/writers/HoleManifestWriter.h"

namespace {

const char* const kGround =
    "grid 2 2 0 0 5\n"
    "heights 0 0 0\nheights 0 0 0\nheights 0 0 0\n"
    "materials 1 2 1 2\n";

const char* const kComposing =
    "texture fair cmpr 32 808080\n"
    "texture green rgb5a3 16 808080\n"
    "groundtexture 1 fair 5\n"
    "groundtexture 2 green\n"
    "source fsum 32 30a030 208020\n"
    "source gsum 16 60d060\n"
    "rule fairway _summer=fsum\n"
    "rule greens _summer=gsum _spring=gsum\n"
    "target 0 fair fairway\n"
    "target 2 green greens\n";

std::vector<uint32_t> ChunkIds(const std::string& manifest, std::vector<uint8_t>* fxg, std::string* error) {
    std::istringstream in(manifest);
    gcb::GcbWriter w;
    std::vector<uint32_t> ids;
    if (!HoleManifest_Build(in, &w, error, fxg)) return ids;
    for (const gcb::ClientChunk& c : w.Chunks()) ids.push_back(c.id);
    return ids;
}

TEST(HoleManifest, AComposingHoleGetsItsTexturesFirstAndThePauseMarkerAfterTheRules) {
    std::vector<uint8_t> fxg;
    std::string error;
    const std::vector<uint32_t> ids = ChunkIds(std::string(kGround) + kComposing, &fxg, &error);
    ASSERT_FALSE(ids.empty()) << error;
    // The drawn course binds its textures as it is built, so the texture group comes before it; the rules'
    // callback ends any pause that the marker makes, so the marker follows the rules.
    EXPECT_EQ(ids[0], FourCC("txfg"));
    EXPECT_EQ(ids[1], FourCC("ter "));
    auto at = [&](uint32_t id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
    EXPECT_LT(at(FourCC("fhfh")), at(FourCC("txrh")));
    EXPECT_EQ(at(FourCC("sync")), at(FourCC("txrh")) + 1);
    // The course texture file holds both sources in whole 2048-byte sectors.
    EXPECT_FALSE(fxg.empty());
    EXPECT_EQ(fxg.size() % 2048, 0u);

    // Without targets nothing is composed: no header, rules or course texture file.
    const std::vector<uint32_t> plain = ChunkIds(std::string(kGround) + "texture fair cmpr 32 808080\n", &fxg, &error);
    ASSERT_FALSE(plain.empty()) << error;
    EXPECT_EQ(std::count(plain.begin(), plain.end(), FourCC("txrh")), 0);
    EXPECT_TRUE(fxg.empty());
}

TEST(HoleManifest, BadTextureAndRuleStatementsAreRefusedWithTheirLine) {
    const struct {
        const char* lines;
        const char* reason;
    } kCases[] = {
        {"texture fair png 32 808080\n", "cmpr or rgb5a3"},
        {"texture fair cmpr 48 808080\n", "power of two"},
        {"texture fair cmpr 512 808080\n", "power of two"},
        {"texture fair cmpr 32 80808\n", "RRGGBB"},
        {"texture fair cmpr 32 808080\ntexture fair cmpr 16 808080\n", "named twice"},
        {"source s 32 808080 12345G\n", "RRGGBB"},
        {"groundtexture 300 fair\n", "0 to 255"},
        {"groundtexture 1 fair 0\n", "above 0"},
        {"rule r\n", "at least one"},
        {"rule r summer\n", "STATE=SOURCE"},
        {"target 3 fair r\n", "LEVEL"},
        {"texture fair cmpr 32 808080\nrule r _summer=s\ntarget 0 fair r\n", "no source s"},
        {"source s 32 808080\nrule r _summer=s\ntarget 0 fair r\n", "no ground texture fair"},
        {"texture fair cmpr 32 808080\ntarget 0 fair r\n", "no rule r"},
    };
    for (const auto& c : kCases) {
        std::string error;
        std::vector<uint8_t> fxg;
        EXPECT_TRUE(ChunkIds(std::string(kGround) + c.lines, &fxg, &error).empty()) << c.lines;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.lines << " -> " << error;
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
    }
}

const char* const kWorld =
    "skytimes ASHB 2  1 2 3 4 5 6 7 8 9 10\n"
    "env ASHB 76 0.5\n"
    "sky 3 102030 405060\n"
    "env AAAA 4 2\n"
    "env ASHB 4492 -1.25 80 3\n"
    "rainsky 2 FFFFFF 000000\n"
    "clouds 3\n"
    "asset 12 0.75 - 0.1 0.2 0.3\n"
    "asset 7 1.5 _summer 1 1 1\n";

const gcb::ClientChunk* Find(const std::vector<gcb::ClientChunk>& chunks, const char (&id)[5], uint32_t subId = 0) {
    for (const gcb::ClientChunk& c : chunks)
        if (c.id == FourCC(id) && c.subId == subId) return &c;
    return nullptr;
}

TEST(HoleManifest, CourseWorldStatementsWriteTheRecordsWhereTheGameReadsThem) {
    std::istringstream in(kWorld);
    gcb::GcbWriter w;
    std::string error;
    ASSERT_TRUE(HoleManifest_Build(in, &w, &error)) << error;
    const std::vector<gcb::ClientChunk>& chunks = w.Chunks();
    // World statements alone need no ground: nothing else is written, in the order a hole loads them
    // (the course times before the skies that they choose among).
    std::vector<uint32_t> ids;
    for (const gcb::ClientChunk& c : chunks) ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{FourCC("ENV "), FourCC("WCL "), FourCC("CTOD"), FourCC("SKYD"), FourCC("SKYD"),
                                          FourCC("CRC ")}));

    // One environment record per course, in the order the courses first appear; a course's later lines
    // add to its record.
    const gcb::ClientChunk* env = Find(chunks, "ENV ");
    ASSERT_NE(env, nullptr);
    ASSERT_EQ(env->data.size(), 2u * 4496u);
    const uint8_t* ashb = env->data.data();
    const uint8_t* other = ashb + 4496;
    EXPECT_EQ(LoadBig<uint32_t>(ashb), FourCC("ASHB"));
    EXPECT_EQ(LoadBig<float>(ashb + 76), 0.5f);
    EXPECT_EQ(LoadBig<float>(ashb + 80), 3.0f);
    EXPECT_EQ(LoadBig<float>(ashb + 4492), -1.25f);
    EXPECT_EQ(LoadBig<uint32_t>(other), FourCC("AAAA"));
    EXPECT_EQ(LoadBig<float>(other + 4), 2.0f);

    ASSERT_NE(Find(chunks, "WCL "), nullptr);
    EXPECT_EQ(Find(chunks, "WCL ")->data.size(), 30u);

    const gcb::ClientChunk* ctod = Find(chunks, "CTOD");
    ASSERT_NE(ctod, nullptr);
    ASSERT_EQ(ctod->data.size(), 32u);
    EXPECT_EQ(LoadBig<uint32_t>(ctod->data.data()), FourCC("ASHB"));
    EXPECT_EQ(LoadBig<uint32_t>(ctod->data.data() + 4), 2u);
    for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(ctod->data[size_t(8 + slot)], slot + 1);

    // Skies by their sub-ids: time of day 11000 + N, weather 12000 + N.
    EXPECT_NE(Find(chunks, "SKYD", 11003), nullptr);
    EXPECT_NE(Find(chunks, "SKYD", 12002), nullptr);

    const gcb::ClientChunk* crc = Find(chunks, "CRC ");
    ASSERT_NE(crc, nullptr);
    ASSERT_EQ(crc->data.size(), 2u * 112u);
    const uint8_t* flag = crc->data.data();
    const uint8_t* fairway = flag + 112;
    EXPECT_EQ(int8_t(flag[40]), 12);
    EXPECT_EQ(LoadBig<float>(flag + 52), 0.75f);
    EXPECT_EQ(flag[64], 0) << "'-' names no texture state";
    EXPECT_EQ(LoadBig<float>(flag + 96 + 8), 0.3f);
    EXPECT_EQ(int8_t(fairway[40]), 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fairway + 64)), "_summer");

    // With ground, the world's chunks follow the hole's own.
    std::istringstream hole(std::string(kGround) + kWorld + "cup 0 1 0 1\n");
    gcb::GcbWriter h;
    ASSERT_TRUE(HoleManifest_Build(hole, &h, &error)) << error;
    const std::vector<gcb::ClientChunk> all = h.Chunks();
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all.back().id, FourCC("CRC "));
    size_t cact = 0, ctodAt = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].id == FourCC("Cact")) cact = i;
        if (all[i].id == FourCC("CTOD")) ctodAt = i;
    }
    EXPECT_LT(cact, ctodAt);
}

// The scene lights go into the terrain game data's lighting block, where the hole load hands them to
// the light environments: the count, then 48-byte records of type, colour and direction.
TEST(HoleManifest, LightStatementsFillTheTerrainDataLightingBlock) {
    std::istringstream in(std::string(kGround) + "light 1 0.9 0.9 1\nlight 0 1.3 1.25 1.1 0.6 0.8 0\n");
    gcb::GcbWriter w;
    std::string error;
    ASSERT_TRUE(HoleManifest_Build(in, &w, &error)) << error;
    const std::vector<gcb::ClientChunk> chunks = w.Chunks();
    const gcb::ClientChunk* tgd = Find(chunks, "tgd ");
    ASSERT_NE(tgd, nullptr);
    ASSERT_GE(tgd->data.size(), 0x110u + 208u);
    const uint8_t* block = tgd->data.data() + 0x110;
    EXPECT_EQ(LoadBig<uint32_t>(block), 2u);
    const struct {
        uint8_t type;
        float colour[4], direction[4];
    } want[4] = {{1, {0.9f, 0.9f, 1.0f, 1.0f}, {0, 0, 0, 0}},
                 {0, {1.3f, 1.25f, 1.1f, 1.0f}, {0.6f, 0.8f, 0.0f, 0.0f}},
                 {0, {0, 0, 0, 0}, {0, 0, 0, 0}},
                 {0, {0, 0, 0, 0}, {0, 0, 0, 0}}};
    for (int r = 0; r < 4; ++r) {
        const uint8_t* record = block + 16 + 48 * r;
        EXPECT_EQ(record[0], want[r].type) << r;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(LoadBig<float>(record + 16 + 4 * k), want[r].colour[k]) << r << " " << k;
            EXPECT_EQ(LoadBig<float>(record + 32 + 4 * k), want[r].direction[k]) << r << " " << k;
        }
    }
    // A light is its type and colour, with or without a direction.
    for (const char* bad : {"light 1 0.9 0.9\n", "light 0 1 1 1 0 1\n", "light 256 1 1 1\n"}) {
        std::istringstream b(std::string(kGround) + bad);
        gcb::GcbWriter bw;
        EXPECT_FALSE(HoleManifest_Build(b, &bw, &error)) << bad;
    }
}

TEST(HoleManifest, ASoundEmitterCarriesItsTemplateIdAfterTheActorRecord) {
    std::istringstream in(std::string(kGround) + "sound 1 2 3 COURSE_BIRDS\nsound 0 0 0 0x1234abcd\n");
    gcb::GcbWriter w;
    std::string error;
    ASSERT_TRUE(HoleManifest_Build(in, &w, &error)) << error;
    const std::vector<gcb::ClientChunk> chunks = w.Chunks();
    std::vector<const gcb::ClientChunk*> actors;
    for (const gcb::ClientChunk& c : chunks)
        if (c.id == FourCC("Cact")) actors.push_back(&c);
    ASSERT_EQ(actors.size(), 2u);
    // 'tACT', its size, then the 25-byte record (kind at 4, position from 8) and the id at 25 of it.
    const uint8_t* a = actors[0]->data.data();
    ASSERT_GE(actors[0]->data.size(), 8u + 29u);
    EXPECT_EQ(LoadBig<uint32_t>(a), FourCC("tACT"));
    EXPECT_EQ(LoadBig<uint32_t>(a + 4), 8u + 29u);
    EXPECT_EQ(a[8 + 4], 9);
    EXPECT_EQ(LoadBig<float>(a + 8 + 8), 1.0f);
    EXPECT_EQ(LoadBig<float>(a + 8 + 16), 3.0f);
    EXPECT_EQ(LoadBig<uint32_t>(a + 8 + 25), AudioNameHash("COURSE_BIRDS"));
    EXPECT_EQ(LoadBig<uint32_t>(actors[1]->data.data() + 8 + 25), 0x1234abcdu);
    EXPECT_NE(actors[0]->subId, actors[1]->subId);
}

TEST(HoleManifest, BadWorldAndActorStatementsAreRefusedWithTheirLine) {
    const struct {
        const char* lines;
        const char* reason;
    } kCases[] = {
        {"env ASH 76 1\n", "COURSE OFFSET VALUE"},
        {"env ASHB 76\n", "COURSE OFFSET VALUE"},
        {"env ASHB 0 1\n", "4 to 4492"},
        {"env ASHB 4496 1\n", "4 to 4492"},
        {"env ASHB 78 1\n", "multiple of 4"},
        {"env ASHB 76 x\n", "not a number"},
        {"clouds 0\n", "COUNT"},
        {"clouds 2\nclouds 2\n", "given twice"},
        {"skytimes ASHB 1 1 2 3 4 5 6 7 8 9\n", "ten skies"},
        {"skytimes ASHB 4 1 2 3 4 5 6 7 8 9 10\n", "SEASON"},
        {"skytimes ASHB 1 1 2 3 4 5 6 7 8 9 11\n", "1 to 10"},
        {"sky 0 FFFFFF 000000\n", "N(1-10)"},
        {"sky 11 FFFFFF 000000\n", "N(1-10)"},
        {"rainsky 4 FFFFFF 000000\n", "N(1-3)"},
        {"sky 2 FFFFFF 00000\n", "RRGGBB"},
        {"sky 2 FFFFFF 000000\nsky 2 000000 FFFFFF\n", "given twice"},
        {"asset 18 1 s 0 0 0\n", "CATEGORY(0-17)"},
        {"asset 7 1 s 0 0\n", "CATEGORY(0-17)"},
        {"asset 7 nan s 0 0 0\n", "numbers"},
        {"asset 7 1 state_of_seventeen 0 0 0\n", "16 characters"},
        {"groundpiece 0 0 0 5\n", "MODEL DEGREES"},
        {"groundpiece 0 0 0 -5 60\n", "MODEL DEGREES"},
        {"groundpiece 0 0 0 5 60 0x8 1\n", "MODEL DEGREES"},
        {"sound 0 0 COURSE_BIRDS\n", "TEMPLATE"},
        {"sound 0 0 0 0x\n", "hex digits"},
        {"sound 0 0 0 0x0\n", "not 0"},
        {"sound 0 0 0 0x123456789\n", "hex digits"},
    };
    for (const auto& c : kCases) {
        std::string error;
        std::vector<uint8_t> fxg;
        EXPECT_TRUE(ChunkIds(std::string(kGround) + c.lines, &fxg, &error).empty()) << c.lines;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.lines << " -> " << error;
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
    }
    // Without ground, a hole statement among world statements still wants the grid.
    std::string error;
    std::vector<uint8_t> fxg;
    EXPECT_TRUE(ChunkIds("clouds 2\nsound 0 0 0 X\n", &fxg, &error).empty());
    EXPECT_NE(error.find("no grid line"), std::string::npos) << error;
    EXPECT_TRUE(ChunkIds("# nothing\n", &fxg, &error).empty());
    EXPECT_NE(error.find("no grid line"), std::string::npos) << error;
}

}  // namespace
