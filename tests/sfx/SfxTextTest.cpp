// The effect text form: a particle block's keys at their offsets of the parameter block, and the
// refusals: each bad line is named, nothing is half read.
#include <gtest/gtest.h>

#include <cstring>

#include "core/HashedString.h"
#include "platform/base/Endian.h"
#include "tools/writers/SfxWriter.h"

namespace {

// Feeds short effect scripts to ParseSfxText and checks both outcomes. A good script must yield
// one definition whose parameter block has the right big-endian values at fixed offsets; a bad one
// must return false with an exact message. Each test calls SH_vInitModule before it parses, and
// errors come back through the string passed in.
TEST(SfxText, ParticleKeysLandInTheirFields) {
    SH_vInitModule();
    std::vector<sfxwriter::Definition> defs;
    std::string error;
    ASSERT_TRUE(sfxwriter::ParseSfxText("sfx A\nchannel type 0\n"
                                        "particles texture sand size 0.2 grow 0.5 0.8 speed 3 2 spread 30 40 "
                                        "colour 200 180 120 accel 0 -9.8 0 alpha 200 fade -100 radius 0.1 0.2 "
                                        "arc 90 bounce 2\n",
                                        &defs, &error))
        << error;
    ASSERT_EQ(defs.size(), 1u);
    const sfxwriter::Bytes& b = defs[0].channels[0].params;
    ASSERT_EQ(b.size(), 308u);
    auto f = [&](size_t at) { return LoadBig<float>(b.data() + at); };
    // Five bytes are compared, so the terminator after the four letters is checked as well.
    EXPECT_EQ(std::memcmp(b.data(), "sand", 5), 0);
    EXPECT_EQ(int8_t(b[0x0d]), 2);
    // The single key alpha 200 is expected in two fields, 0x05c and 0x060. The 200 at 0x0d8 is the
    // first colour value.
    const struct {
        size_t at;
        float value;
    } fields[] = {{0x060, 200},   {0x058 + 4, 200}, {0x064, -100}, {0x074, 30}, {0x078, 40},  {0x07c, 0.1f},
                  {0x080, 0.2f},  {0x084, 0.2f},    {0x08c, 0.5f}, {0x090, 0.8f}, {0x0a4, 3}, {0x0a8, 2},
                  {0x0b4, -9.8f}, {0x0d8, 200},     {0x0dc, 180},  {0x0e0, 120}};
    for (const auto& x : fields) EXPECT_FLOAT_EQ(f(x.at), x.value) << std::hex << x.at;
    // The arc is a 16-bit integer and not a float, so the lambda above cannot read it.
    EXPECT_EQ(LoadBig<int16_t>(b.data() + 0x130), 90);
}

TEST(SfxText, BadLinesAreRefusedWithTheirLine) {
    SH_vInitModule();
    struct Case {
        const char* text;
        const char* error;
    };
    // Lines count from 1. The long name has 25 letters, one more than allowed.
    const Case cases[] = {
        {"channel type 1\n", "line 1: channel before sfx"},
        {"sfx A\nchannel type one\n", "line 2: a number could not be read"},
        {"sfx A\nchannel\nbytes 1\n", "line 3: bytes takes two hex digits each, not '1'"},
        {"sfx ABCDEFGHIJKLMNOPQRSTUVWXY\n", "line 1: a name has at most 24 characters"},
        {"sfx A\nwhat\n", "line 2: unknown line 'what'"},
        {"sfx A\nchannel\nsource 1 constant 0.5\n", "line 3: source before an object block"},
        {"sfx A\nsfxd rain\n", "line 2: sfxd takes NAME=TEXTURE, not 'rain'"},
        {"sfx A\nchannel\nparticles colour 1 2\n", "line 3: 'colour' needs 3 value(s)"},
        {"sfx A\nchannel\nparticles wobble 1\n", "line 3: unknown key 'wobble'"},
    };
    for (const Case& c : cases) {
        std::vector<sfxwriter::Definition> defs;
        // Passing this list lets the 'sfxd rain' case fail for its missing '=' and not for want of
        // a destination.
        std::vector<sfxwriter::Bytes> sfxd;
        std::string error;
        EXPECT_FALSE(sfxwriter::ParseSfxText(c.text, &defs, &error, &sfxd)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // 'sfxd' lines need somewhere to go.
    std::vector<sfxwriter::Definition> defs;
    std::string error;
    // The line itself is well formed; it is refused because no list was passed.
    EXPECT_FALSE(sfxwriter::ParseSfxText("sfxd a=b\n", &defs, &error));
}

}  // namespace
