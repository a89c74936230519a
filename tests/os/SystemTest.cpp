#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>

#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "tests/support/DiagCapture.h"

namespace {

// Runs before the other suites (gtest orders death tests first), while this process has no arenas.
TEST(ArenaDeathTest, ATakenRangeIsAClearError) {
    if (OSHostArenaOf(reinterpret_cast<void*>(OS_MEM1_BASE)) != 0)
        GTEST_SKIP() << "the arenas are already mapped";
    EXPECT_EXIT(
        {
            void* p = mmap(reinterpret_cast<void*>(OS_MEM2_BASE + 4096), 4096, PROT_READ,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
            if (p == MAP_FAILED) _exit(2);
            _exit(OSHostMapArenas() ? 1 : 3);
        },
        ::testing::ExitedWithCode(3),
        "cannot map the MEM2 arena at 0x20000000 \\(64 MiB\\): the address range is already in use");
}

TEST(PanicDeathTest, WritesFileLineAndMessageThenAborts) {
    EXPECT_DEATH(OSPanic("LLDisp_Gc", 457, "Displ_InitRenderMode: Invalid TV format\n"),
                 "LLDisp_Gc:457: Displ_InitRenderMode: Invalid TV format");
}

class System : public ::testing::Test {
protected:
    void SetUp() override { OSInit(); }
};

int gGlobal;

TEST_F(System, ArenasLieAtTheirFixedAddressesAndAreUsable) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(OSGetMEM1ArenaLo()), 0x10000000u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(OSGetMEM1ArenaHi()), 0x10000000u + 24 * 1024 * 1024);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(OSGetMEM2ArenaLo()), 0x20000000u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(OSGetMEM2ArenaHi()), 0x20000000u + 64 * 1024 * 1024);
    auto* lo1 = static_cast<uint8_t*>(OSGetMEM1ArenaLo());
    auto* hi2 = static_cast<uint8_t*>(OSGetMEM2ArenaHi());
    lo1[0] = 0x77;
    hi2[-1] = 0x55;
    EXPECT_EQ(lo1[0], 0x77);
    EXPECT_EQ(hi2[-1], 0x55);
    EXPECT_EQ(OSHostArenaOf(lo1), 1);
    EXPECT_EQ(OSHostArenaOf(hi2 - 1), 2);
    EXPECT_EQ(OSHostArenaOf(hi2), 0);
    EXPECT_EQ(OSHostArenaOf(&gGlobal), 0);
    // Globals of the executable lie below 4 GiB as well.
    EXPECT_LT(reinterpret_cast<uintptr_t>(&gGlobal), 0x100000000ull);
    EXPECT_TRUE(OSHostMapArenas());
}

TEST_F(System, ArenaBoundsMoveWithinTheArenaOnly) {
    auto* hi = static_cast<uint8_t*>(OSGetMEM1ArenaHi());
    OSSetMEM1ArenaLo(hi - 16384);
    EXPECT_EQ(OSGetMEM1ArenaLo(), hi - 16384);
    DiagCapture diag;
    OSSetMEM2ArenaLo(hi);  // a MEM1 address: refused
    EXPECT_EQ(reinterpret_cast<uintptr_t>(OSGetMEM2ArenaLo()), OS_MEM2_BASE);
    EXPECT_TRUE(diag.contains("outside the MEM2 arena"));
    OSInit();  // restores both arenas whole
    EXPECT_EQ(reinterpret_cast<uintptr_t>(OSGetMEM1ArenaLo()), OS_MEM1_BASE);
}

TEST(Time, ConversionsUseTheConsoleTimeBase) {
    EXPECT_EQ(OS_TIMER_CLOCK, 60750000u);
    EXPECT_EQ(OSSecondsToTicks(2), 121500000);
    EXPECT_EQ(OSMillisecondsToTicks(33), 33 * 60750);
    EXPECT_EQ(OSMicrosecondsToTicks(8), 486);
    EXPECT_EQ(OSNanosecondsToTicks(8000), 486);
    EXPECT_EQ(OSTicksToMilliseconds(OSSecondsToTicks(3)), 3000);
    EXPECT_EQ(OSTicksToNanoseconds(486), 8000);
    // One field of each video standard.
    EXPECT_EQ(OS_TIMER_CLOCK / 50, kClockFieldPeriod50Hz);
    EXPECT_EQ(OS_TIMER_CLOCK / 60, kClockFieldPeriod60Hz);
}

TEST(Time, CalendarConversionBothWays) {
    struct Case {
        int year, mon, mday, hour, min, sec, msec, wday, yday;
    } cases[] = {
        {2000, 0, 1, 0, 0, 0, 0, 6, 0},         // the epoch, a Saturday
        {2000, 1, 29, 12, 30, 15, 250, 2, 59},  // leap day of a 400-year leap year
        {2008, 3, 3, 13, 7, 0, 0, 4, 93},       // the virtual clock's start
        {2100, 2, 1, 23, 59, 59, 999, 1, 59},   // 2100 is not a leap year
        {1999, 11, 31, 23, 59, 59, 0, 5, 364},  // before the epoch
    };
    for (const Case& c : cases) {
        OSCalendarTime in{};
        in.year = c.year, in.mon = c.mon, in.mday = c.mday, in.hour = c.hour, in.min = c.min, in.sec = c.sec;
        in.msec = c.msec;
        OSTime t = OSCalendarTimeToTicks(&in);
        OSCalendarTime out{};
        OSTicksToCalendarTime(t, &out);
        SCOPED_TRACE(c.year);
        EXPECT_EQ(out.year, c.year);
        EXPECT_EQ(out.mon, c.mon);
        EXPECT_EQ(out.mday, c.mday);
        EXPECT_EQ(out.hour, c.hour);
        EXPECT_EQ(out.min, c.min);
        EXPECT_EQ(out.sec, c.sec);
        EXPECT_EQ(out.msec, c.msec);
        EXPECT_EQ(out.wday, c.wday);
        EXPECT_EQ(out.yday, c.yday);
    }
    EXPECT_EQ(OSCalendarTimeToTicks(nullptr), 0);
}

TEST_F(System, TimeBaseIsTheCalendarPlusTheClock) {
    OSTime before = OSGetTime();
    EXPECT_EQ(before, Clock_CalendarBase() + Clock_Now());
    EXPECT_EQ(OSGetTick(), static_cast<OSTick>(OSGetTime()));
    if (Clock_GetMode() == ClockMode::Virtual) {
        EXPECT_EQ(Clock_CalendarBase(), kClockVirtualStartDate);
        OSCalendarTime ct;
        OSTicksToCalendarTime(kClockVirtualStartDate, &ct);
        EXPECT_EQ(ct.year, 2008);
        EXPECT_EQ(ct.mon, 3);
        EXPECT_EQ(ct.mday, 3);
        EXPECT_EQ(ct.hour, 13);
        EXPECT_EQ(ct.min, 7);
    }
}

int gResetCalls, gPowerCalls;
BOOL gIrqInCallback;
OSExitKind gExitKind;
uint32_t gExitCode;
int gExits;

TEST_F(System, ButtonsReachTheirCallbacksAsInterrupts) {
    gResetCalls = gPowerCalls = 0;
    OSSetResetCallback([] {
        ++gResetCalls;
        gIrqInCallback = OSInterruptsDisabled();
    });
    OSResetCallback old = OSSetPowerCallback([] { ++gPowerCalls; });
    EXPECT_EQ(old, nullptr);
    EXPECT_FALSE(OSGetResetButtonState());
    OSHostSetResetButton(true);
    OSHostSetResetButton(true);  // still held: no new press
    EXPECT_TRUE(OSGetResetButtonState());
    EXPECT_EQ(gResetCalls, 1);
    EXPECT_TRUE(gIrqInCallback);
    EXPECT_FALSE(OSInterruptsDisabled());
    OSHostSetResetButton(false);
    EXPECT_FALSE(OSGetResetButtonState());
    OSHostPressPowerButton();
    EXPECT_EQ(gPowerCalls, 1);
    OSSetResetCallback(nullptr);
    OSSetPowerCallback(nullptr);

    OSHostSetResetCode(0x80000001);
    EXPECT_EQ(OSGetResetCode(), 0x80000001u);
    OSHostSetResetCode(0);
}

TEST_F(System, ExitsReachTheHostHook) {
    OSHostSetExitHook([](OSExitKind kind, uint32_t code) {
        gExitKind = kind;
        gExitCode = code;
        ++gExits;
    });
    gExits = 0;
    OSRestart(0x80000001);
    EXPECT_EQ(gExitKind, OSExitKind::Restart);
    EXPECT_EQ(gExitCode, 0x80000001u);
    OSRebootSystem();
    EXPECT_EQ(gExitKind, OSExitKind::Reboot);
    OSShutdownSystem();
    EXPECT_EQ(gExitKind, OSExitKind::Shutdown);
    OSReturnToMenu();
    EXPECT_EQ(gExitKind, OSExitKind::ReturnToMenu);
    EXPECT_EQ(gExits, 4);
    // A halt reaches the hook with the interrupts off; a hook that returns gets them back.
    OSHostSetExitHook([](OSExitKind kind, uint32_t) {
        gExitKind = kind;
        gIrqInCallback = OSInterruptsDisabled();
    });
    gIrqInCallback = FALSE;
    OSHostHaltSystem();
    EXPECT_EQ(gExitKind, OSExitKind::Halt);
    EXPECT_TRUE(gIrqInCallback);
    EXPECT_FALSE(OSInterruptsDisabled());
    OSHostSetExitHook(nullptr);
}

TEST(SystemExitDeathTest, WithoutAHookAnExitEndsTheProgramWithAReport) {
    EXPECT_EXIT(OSShutdownSystem(), ::testing::ExitedWithCode(0), "shutdown");
    EXPECT_EXIT(OSHostHaltSystem(), ::testing::ExitedWithCode(3), "halted");
}

}  // namespace
