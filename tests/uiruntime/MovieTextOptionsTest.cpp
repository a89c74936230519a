// The text-field options of movie descriptions: the point size and alignment land in the text record's
// words at 36 (float) and 28; a text without a size is sized to its box; bad values are refused with the
// line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tools/writers/ZfxCompiler.h"

namespace {

struct TextCase {
    const char* options;
    uint32_t align;
    float size;
};

TEST(MovieTextOptions, SizeAndAlignmentLandInTheTextRecord) {
    const TextCase cases[] = {
        {"bounds 0 0 100 20 size 24 align centre", 2, 24.0f},
        {"bounds 0 0 100 20 align right size 12.5", 1, 12.5f},
        {"bounds 0 0 100 20 align left size 255", 0, 255.0f},
        // Without a size one line fills the box: (height - 2.5) / 1.164 points, whole.
        {"bounds 10 3 310 17", 0, 9.0f},
        {"bounds 0 0 100 30", 0, 23.0f},
        // ... at most 48, at least 6, and 14 for a multiline field whose box holds more.
        {"bounds 56 150 456 210", 0, 48.0f},
        {"bounds 0 0 100 4", 0, 6.0f},
        {"bounds 16 14 284 124 multiline wordwrap", 0, 14.0f},
        {"bounds 0 0 100 12 multiline", 0, 8.0f},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.options);
        zfxw::Movie movie;
        std::string title, error;
        std::vector<zfxw::Chunk> more;
        const std::string source = std::string("text 3 ") + c.options + " var \"t\"\n";
        ASSERT_TRUE(zfxw::CompileMovieRecord(source, "t.zfx", movie, title, more, error)) << error;
        ASSERT_GT(movie.characters.size(), 3u);
        ASSERT_TRUE(movie.characters[3].has_value());
        const zfxw::Character& text = *movie.characters[3];
        EXPECT_EQ(text.layout[0], c.align);
        float size = 0;
        std::memcpy(&size, &text.layout[2], sizeof size);
        EXPECT_EQ(size, c.size);
    }
}

TEST(MovieTextOptions, BadSizesAndAlignmentsAreRefusedWithTheirLine) {
    const char* const bad[] = {
        "size 0", "size 256", "size -3", "size", "size big", "align middle", "align", "align \"left\"",
    };
    for (const char* options : bad) {
        SCOPED_TRACE(options);
        zfxw::Movie movie;
        std::string title, error;
        std::vector<zfxw::Chunk> more;
        const std::string source = std::string("\ntext 3 bounds 0 0 100 20 ") + options + "\n";
        EXPECT_FALSE(zfxw::CompileMovieRecord(source, "t.zfx", movie, title, more, error));
        EXPECT_EQ(error.rfind("t.zfx:2: ", 0), 0u) << error;
    }
}

}  // namespace
