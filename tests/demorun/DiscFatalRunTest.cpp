// korvo when the drive cannot read the disc at all (KORVO_DRIVE_FAULTS='fatal:FROM-TO'): the game leaves it
// to the platform, which shows its own error screen and halts; a headless run then ends at once with a
// failure status instead of waiting for a power-off that never comes.
#include <algorithm>
#include <string>

#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class DiscFatal : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_discfatal"); }
};

// Whether a pixel of a dumped frame is the screen's dark background or its light text.
bool Dark(const uint8_t* c) {
    return c[0] < 60 && c[1] < 60 && c[2] < 80;
}
bool Light(const uint8_t* c) {
    return c[0] > 180 && c[1] > 180 && c[2] > 180;
}

// The drive turns fatal at field 200, in the strap notice; the run asks for 600 frames.
TEST_F(DiscFatal, TheHeadlessRunStopsOnThePlatformsErrorScreen) {
    RunSetup setup;
    setup.frames = 600;
    setup.dump = true;
    const fs::path dir = root / "fatal";
    std::string log;
    const int status = Shell("KORVO_DRIVE_FAULTS='fatal:200-100000' " + Command(dir, setup), &log);
    EXPECT_EQ(status, 3) << log;

    const size_t notice = Find(log, "disc: fatal drive error: the disc cannot be read; restart the program");
    ASSERT_NE(notice, std::string::npos) << log;
    EXPECT_NE(
        Find(log, "the system halted on its error screen; a headless run cannot go on: ending with status 3",
             notice),
        std::string::npos)
        << log;
    EXPECT_EQ(log.find("frames shown"), std::string::npos) << log;

    // The last field dumped is the platform's screen, shown right after the game's last picture, well
    // before the frames asked for.
    int last = 0;
    while (fs::exists(dir / "frames" / Frame(last + 1))) ++last;
    ASSERT_GT(last, 200) << log;
    EXPECT_LT(last, 300) << log;
    Picture screen, before;
    ASSERT_TRUE(ReadPicture(dir / "frames" / Frame(last), &screen));
    ASSERT_TRUE(ReadPicture(dir / "frames" / Frame(last - 1), &before));
    ASSERT_EQ(screen.width, before.width);
    ASSERT_EQ(screen.height, before.height);
    EXPECT_NE(screen.rgba, before.rgba) << "the last field is the game's picture";

    // A dark screen with light text in the middle band only, lines centred across it.
    int light = 0, lightOutsideTheBand = 0, neither = 0, left = screen.width, right = 0;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            const uint8_t* c = screen.At(x, y);
            if (Light(c)) {
                ++light;
                left = std::min(left, x), right = std::max(right, x);
                if (y < screen.height / 3 || y > screen.height * 2 / 3) ++lightOutsideTheBand;
            } else if (!Dark(c)) {
                ++neither;
            }
        }
    EXPECT_GT(light, 500);
    EXPECT_EQ(lightOutsideTheBand, 0);
    EXPECT_EQ(neither, 0);
    EXPECT_NEAR((left + right) / 2.0, screen.width / 2.0, 8.0);
}

}  // namespace
