// The effect text form's refusals: each bad line is named, nothing is half read.
#include <gtest/gtest.h>

#include "core/HashedString.h"
#include "tools/writers/SfxWriter.h"

namespace {

TEST(SfxText, BadLinesAreRefusedWithTheirLine) {
    SH_vInitModule();
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"channel type 1\n", "line 1: channel before sfx"},
        {"sfx A\nchannel type one\n", "line 2: a number could not be read"},
        {"sfx A\nchannel\nbytes 1\n", "line 3: bytes takes two hex digits each, not '1'"},
        {"sfx ABCDEFGHIJKLMNOPQRSTUVWXY\n", "line 1: a name has at most 24 characters"},
        {"sfx A\nwhat\n", "line 2: unknown line 'what'"},
        {"sfx A\nchannel\nsource 1 constant 0.5\n", "line 3: source before an object block"},
        {"sfx A\nsfxd rain\n", "line 2: sfxd takes NAME=TEXTURE, not 'rain'"},
    };
    for (const Case& c : cases) {
        std::vector<sfxwriter::Definition> defs;
        std::vector<sfxwriter::Bytes> sfxd;
        std::string error;
        EXPECT_FALSE(sfxwriter::ParseSfxText(c.text, &defs, &error, &sfxd)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // 'sfxd' lines need somewhere to go.
    std::vector<sfxwriter::Definition> defs;
    std::string error;
    EXPECT_FALSE(sfxwriter::ParseSfxText("sfxd a=b\n", &defs, &error));
}

}  // namespace
