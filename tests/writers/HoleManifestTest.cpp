// The hole manifest's ground textures and their composition: the chunks a composing hole gets, in the
// order the game needs them, and the statements it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/FourCC.h"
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

}  // namespace
