// The tour's source files as the sample disc's writer reads them: their texts become the Latin-1 the
// game's bitmap fonts draw (as the string tables' do), and a character Latin-1 lacks is refused with its
// line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tools/writers/TourDataWriter.h"

namespace {

std::string WriteSource(const char* text) {
    const std::string path = testing::TempDir() + "tour_source_test.txt";
    std::ofstream(path) << text;
    return path;
}

TEST(TourSource, TextsAreReadAsLatin1AndACharacterBeyondItIsRefused) {
    tour::TourData d;
    std::string error;
    const std::string path =
        WriteSource("name 1 \"Heron Qualifier\" \"Qualification du H\xC3\xA9ron\" \"Reiher\" \"Garza\"\n"
                    "criteria 1 0 0 0 0 0 \"Open\" \"Ouvert \xC3\xA0 tous\" \"Offen\" \"Abierto\"\n");
    ASSERT_TRUE(tour::ReadTourSource(path, &d, &error)) << error;
    ASSERT_GE(d.events.size(), 2u);
    EXPECT_EQ(d.events[1].name[1], "Qualification du H\xE9ron");
    ASSERT_GE(d.criteria.size(), 1u);
    EXPECT_EQ(d.criteria[0].text[1], "Ouvert \xE0 tous");

    tour::TourData refused;
    const std::string beyond = WriteSource("\nname 1 \"Euro \xE2\x82\xAC\" \"a\" \"b\" \"c\"\n");
    EXPECT_FALSE(tour::ReadTourSource(beyond, &refused, &error));
    EXPECT_NE(error.find(":2: a character beyond Latin-1"), std::string::npos) << error;
    std::remove(path.c_str());
}

}  // namespace
