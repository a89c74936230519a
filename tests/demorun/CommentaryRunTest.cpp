// korvo headless on the sample disc in French, through play now into a hole whose opening fly-by runs:
// the commentary is written there, not spoken, so the fly-by's line is held back, shown in the fly-by's
// pop-up, and played once a press has closed the pop-up.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class CommentaryRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_commentaryrun"); }
    static void TearDownTestSuite() {
        if (!std::getenv("KORVO_KEEP_RUNS")) KorvoRun::TearDownTestSuite();
    }
};

// The reactions' and the commentary's lines of a log, and the pop-up's screen, in order.
std::string WrittenCommentaryLines(const std::string& l) {
    std::string out;
    for (size_t p = l.find("korvo: "); p != std::string::npos; p = l.find("korvo: ", p + 1)) {
        const std::string line = l.substr(p, l.find('\n', p) - p);
        if (line.find("sitdev comment") != std::string::npos || line.find("Gaud_StartComment") != std::string::npos ||
            line.find("screen mcpu") != std::string::npos)
            out += line + "\n";
    }
    return out;
}

// Play now as the HUD runs do, but the fly-by is left to run: its written line opens the pop-up near
// field 780 and A at field 950 closes it.
TEST_F(CommentaryRun, InFrenchTheFlyBysLineIsWrittenInItsPopUpAndPlayedWhenThePopUpCloses) {
    RunSetup setup;
    setup.input = Presses({{150, "a"}, {250, "a"}, {300, "up"}, {350, "up"}, {400, "a"}, {600, "a"}, {950, "a"}});
    setup.frames = 1100;
    setup.args = "--language 3";  // the console set to French
    std::vector<fs::path> dirs = {root / "fr0", root / "fr1"};
    for (const fs::path& d : dirs) WriteSettings(d);
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];

    const size_t round = log.find("top-level mode 6 ");
    ASSERT_NE(round, std::string::npos) << log;
    const size_t held = Find(log, "sitdev comment 13 held for the fly-by's written text", round);
    ASSERT_NE(held, std::string::npos) << log;
    const size_t shown = Find(log, "screen mcpu open", held);
    ASSERT_NE(shown, std::string::npos) << "the fly-by's pop-up\n" << log;
    // Nothing of the held line is played while its text is up; it plays (fly-by mode 0) after the press.
    const size_t played = log.find("Gaud_StartComment 0 13 0\n", shown);
    ASSERT_NE(played, std::string::npos) << log;
    EXPECT_EQ(log.substr(held, shown - held).find("Gaud_StartComment 0 13 "), std::string::npos) << log;
    EXPECT_EQ(WrittenCommentaryLines(log), WrittenCommentaryLines(logs[1]));
}

}  // namespace
