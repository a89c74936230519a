// The disc swap: the layout file (its stripping rule, counts and short files, read from the disc root),
// the deferred disc change over the drive's states, and its completion by top-level mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/GLOBALS.h"
#include "course/HoleLoader.h"
#include "frontend/SwapDisc.h"
#include "game/GOentry.h"
#include "game/GameState.h"
#include "platform/dvd/DVD.h"
#include "tests/files/FilesSetup.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/DiscLayoutWriter.h"

namespace {

using namespace files_test;

// Drives the disc-swap calls against a simulated drive, with layout tables built in memory or
// written to the disc root. SwapDisc_ChangeDisc notes a request, SwapDisc_GoSwap starts it once
// the drive can take it, and the drive's completion then queues the next hole or leaves the
// current one. The swap state, the drive, gg, the hole queue and the leave request are globals
// that outlive a test, so SetUp and TearDown between them put these back.
class DiscLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        FilesUpOnce();
        DVDHostReset();
        SwapDisc_Reset();
        gg.mode = 0;
        gg.resetRequest = 0;
    }
    void TearDown() override {
        DVDHostReset();
        SwapDisc_Reset();
        HoleLoader_ResetQueueNextHole();
        GO_LeaveLoopRequest() = 0;
        gg.mode = 0;
        gg.resetRequest = 0;
        // A layout file left behind would break the test that first expects to find none. The
        // rescan follows the removal, as it follows the writing of the file.
        fs::remove(DiscRoot() / "data" / "StmFiles" / "d_layout.bin");
        Rescan();
    }
    // Copies as many entries as the layout's own count says, so a count of zero gives an empty
    // list whatever the table still holds.
    static std::vector<std::string> Paths(const SwapDiscLayout& l, int disc) {
        std::vector<std::string> out;
        const int32_t n = disc == 0 ? l.discOneItems : l.discTwoItems;
        for (int32_t i = 0; i < n; ++i) out.emplace_back(disc == 0 ? l.discOne[i] : l.discTwo[i]);
        return out;
    }
    SwapDiscLayout layout_;
    DiagCapture diag_;
};

TEST_F(DiscLayoutTest, EachPathLosesItsLastCharacterAndABackslashBeforeIt) {
    // 130 characters go in and 126 come out: the entry keeps 127, then loses its last one.
    // "data\_ASHB\*" loses the star and then the backslash, while "data\Misc" has no backslash
    // before its last character and just becomes "data\Mis".
    const std::string full(127, 'p');
    const std::vector<uint8_t> file =
        disclayout::Build({"data\\_ASHB\\*", "data\\Misc", "", "x", "\\y", full + "zzz"}, {"data\\two\\?"});
    ASSERT_TRUE(SwapDisc_ParseLayout(file.data(), uint32_t(file.size()), &layout_));
    EXPECT_EQ(Paths(layout_, 0),
              (std::vector<std::string>{"data\\_ASHB", "data\\Mis", "", "", "", std::string(126, 'p')}));
    EXPECT_EQ(Paths(layout_, 1), (std::vector<std::string>{"data\\two"}));
}

TEST_F(DiscLayoutTest, ZeroAndNegativeCountsGiveNoEntries) {
    // As signed bytes these are 0, -1 and -128. Disc two's entries must still be found right after
    // the header, so a negative count may not move the place where they start.
    for (uint8_t count : {0x00, 0xFF, 0x80}) {
        std::vector<uint8_t> file = disclayout::Build({}, {"ab", "cd"});
        file[0] = count;
        SCOPED_TRACE(int(count));
        ASSERT_TRUE(SwapDisc_ParseLayout(file.data(), uint32_t(file.size()), &layout_));
        EXPECT_EQ(layout_.discOneItems, 0);
        EXPECT_EQ(Paths(layout_, 1), (std::vector<std::string>{"a", "c"}));
    }
    // Only the first byte of a count word counts: a count written as a big-endian word of 2 is 0.
    std::vector<uint8_t> file = disclayout::Build({}, {"ab", "cd"});
    file[4] = 0;
    file[7] = 2;
    ASSERT_TRUE(SwapDisc_ParseLayout(file.data(), uint32_t(file.size()), &layout_));
    EXPECT_EQ(layout_.discTwoItems, 0);
}

TEST_F(DiscLayoutTest, AShortFileYieldsTheWholeEntriesItHolds) {
    std::vector<uint8_t> file = disclayout::Build({"ab", "cd", "ef"}, {"gh"});
    // The header takes 8 bytes and an entry 128. The 364 bytes left hold two whole entries and 100
    // bytes of the third, which is dropped together with disc two's entry behind it.
    file.resize(8 + 128 * 2 + 100);
    EXPECT_FALSE(SwapDisc_ParseLayout(file.data(), uint32_t(file.size()), &layout_));
    EXPECT_EQ(Paths(layout_, 0), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(layout_.discTwoItems, 0);
    EXPECT_TRUE(diag_.contains("disc layout"));
    // Both sizes are shorter than the 8-byte header. The layout still holds two entries from the
    // parse above, so the zero also shows that a failed parse clears the old counts.
    for (uint32_t size : {0u, 7u}) {
        EXPECT_FALSE(SwapDisc_ParseLayout(file.data(), size, &layout_));
        EXPECT_EQ(layout_.discOneItems + layout_.discTwoItems, 0);
    }
}

TEST_F(DiscLayoutTest, TheLayoutIsReadFromTheDiscAndTheDiscInTheDriveRemembered) {
    DVDDiskID id = *DVDGetCurrentDiskID();
    id.diskNumber = 1;
    DVDHostSetDiskID(&id);
    EXPECT_EQ(SwapDisc_GetCurrentDisc(), 1);
    // No layout file: empty tables, said in the log.
    SwapDisc_ReadDiscLayoutFile();
    EXPECT_TRUE(SwapDisc_LayoutRead());
    EXPECT_EQ(SwapDisc_Layout().discOneItems, 0);
    EXPECT_TRUE(diag_.contains("d_layout.bin"));

    WriteFile(DiscRoot() / "data" / "StmFiles" / "d_layout.bin", disclayout::SampleLayout());
    Rescan();
    SwapDisc_Reset();
    SwapDisc_ReadDiscLayoutFile();
    EXPECT_EQ(Paths(SwapDisc_Layout(), 0).front(), "data\\StmFiles");
    EXPECT_EQ(SwapDisc_Layout().discOneItems, 7);
    // The remembered disc holds until a change; the drive's own identifier no longer counts.
    id.diskNumber = 0;
    DVDHostSetDiskID(&id);
    EXPECT_EQ(SwapDisc_GetCurrentDisc(), 1);
    EXPECT_TRUE(SwapDisc_IsOnDisc());
    EXPECT_FALSE(SwapDisc_IsDiscTwo());
}

TEST_F(DiscLayoutTest, ADeferredChangeWaitsForADriveThatCanTakeIt) {
    gg.mode = GS_CLUBHOUSE;
    SwapDisc_ChangeDisc();
    EXPECT_TRUE(SwapDisc_SwappingActive());
    EXPECT_EQ(DVDHostPendingCount(), 0);
    // The request is made once, before the loop: a drive that is not ready leaves it standing for
    // the next SwapDisc_GoSwap.
    for (int32_t state : {DVD_STATE_BUSY, DVD_STATE_NO_DISK, DVD_STATE_COVER_OPEN, DVD_STATE_WRONG_DISK}) {
        DVDHostSetDriveStatus(state);
        SwapDisc_GoSwap();
        EXPECT_TRUE(SwapDisc_SwappingActive()) << state;
        EXPECT_EQ(SwapDisc_GetCurrentDisc(), 0) << state;
    }
    DVDHostClearDriveStatus();
    // Holding the drive keeps the command pending, which opens the moment where the swap has left
    // the waiting state but is not yet done.
    DVDHostHoldDrive(true);
    SwapDisc_GoSwap();
    EXPECT_FALSE(SwapDisc_SwappingActive());
    EXPECT_FALSE(SwapDisc_IsDone());
    EXPECT_EQ(DVDHostPendingCount(), 1);
    // The change completes: the club house queues the next hole.
    EXPECT_TRUE(DVDHostStepDrive());
    DVDHostHoldDrive(false);
    EXPECT_TRUE(SwapDisc_IsDone());
    EXPECT_TRUE(HoleLoader_IsNextHoleQueued());
    EXPECT_EQ(DVDGetCurrentDiskID()->diskNumber, 1);
    SwapDisc_GoSwap();  // nothing asked: nothing starts
    EXPECT_EQ(DVDHostPendingCount(), 0);
}

TEST_F(DiscLayoutTest, ARestartInAHoleChangesDiscsAndLeavesTheHole) {
    gg.mode = GS_IG_PLAY_HOLE;
    gg.resetRequest = 3;
    gg.pauseWord = 1;  // the pause menu is open
    SwapDisc_ChangeDisc();
    EXPECT_TRUE(SwapDisc_SwappingActive());
    DVDHostHoldDrive(true);
    SwapDisc_GoSwap();
    EXPECT_TRUE(DVDHostStepDrive());
    DVDHostHoldDrive(false);
    EXPECT_EQ(gg.pauseWord, 0) << "the pause menu closed";
    EXPECT_EQ(GO_LeaveLoopRequest(), 1);
    EXPECT_FALSE(HoleLoader_IsNextHoleQueued());
    // Without the restart the completion queues the next hole instead.
    GO_LeaveLoopRequest() = 0;
    gg.resetRequest = 0;
    // Calls the completion directly, without a drive command. The mode is still the hole's, so the
    // cleared resetRequest alone decides the outcome; the leave request had to be cleared too, as
    // it still held 1.
    SwapDiscCallback(0, nullptr);
    EXPECT_TRUE(HoleLoader_IsNextHoleQueued());
    EXPECT_EQ(GO_LeaveLoopRequest(), 0);
}

}  // namespace
