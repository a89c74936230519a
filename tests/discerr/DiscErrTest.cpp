// The drive check and its screen: the frame-buffer font, the message box and lines, and what the check
// pauses, resumes and hands to the reset and power buttons while the disc cannot be read.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "audio/Aud.h"
#include "audio/Gaud.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "core/RepErr.h"
#include "core/Timer.h"
#include "core/xfont.h"
#include "createplayer/FECharRenderMgr.h"
#include "tests/support/FrontEndReset.h"
#include "frontend/SwapDisc.h"
#include "game/GameState.h"
#include "hud/ShotClock.h"
#include "platform/dvd/DVD.h"
#include "savegame/SavedGameTask.h"
#include "tests/display/DisplayFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

// The disc in the drive: the current identifier with the disc number given (the disc swap reports it
// while no layout has been read).
void SetDisc(int32_t disc) {
    SwapDisc_Reset();
    DVDDiskID id = *DVDGetCurrentDiskID();
    id.diskNumber = static_cast<uint8_t>(disc);
    DVDHostSetDiskID(&id);
}

constexpr uint8_t kSentinel = 0x5A;

class DiscErr : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        Displ_WaitTilLastFrameFinished();
        std::memset(m_xfb, kSentinel, m_fbSize);
        gbTextGridModeOn = gbFixedWidthFont = gbWriteBlackPixel = 1;
        fgColor = 0;
        gg.pauseWord = 0;
        gSesStates = 0;
        _shotClockOn = 1;
        _shotClockPaused = 0;
        _shotClockStartTime = 0;
        _shotClockLastUpdate = 0;
        TI_vInitModule();
        TI_vStartCounter(0);
        Locale_SetLanguage(LOCALE_LANGUAGE_0);
    }
    void TearDown() override {
        DVDHostClearDriveStatus();
        SetDisc(0);
        SavedGameTask::s_pActiveTask = SavedGameTask::s_pIdleTask;
        _shotClockOn = 0;
        DisplayTest::TearDown();
    }

    // The 16-bit word at pixel p of line l: (Y << 8) | chroma.
    static uint16_t Px(uint32_t p, uint32_t line) {
        const uint8_t* b = static_cast<const uint8_t*>(m_xfb) + (static_cast<size_t>(line) * XfbWidth + p) * 2;
        return static_cast<uint16_t>(b[0] << 8 | b[1]);
    }
    static bool Untouched(uint32_t p, uint32_t line) { return Px(p, line) == (kSentinel << 8 | kSentinel); }
    static std::vector<uint8_t> Snapshot() {
        const uint8_t* b = static_cast<const uint8_t*>(m_xfb);
        return {b, b + m_fbSize};
    }
    // Rows (pairs of lines) that hold a pixel of the grey text colour.
    static std::set<uint32_t> GreyRows() {
        std::set<uint32_t> rows;
        for (uint32_t line = 0; line < XfbHeight; line += 2)
            for (uint32_t p = 0; p < XfbWidth; ++p)
                if ((Px(p, line) >> 8) == 128) rows.insert(line / 2);
        return rows;
    }
};

// ---- the font ----------------------------------------------------------------------------------------------

TEST_F(DiscErr, KerningTrimsGlyphsAndBlankGlyphsAdvanceFour) {
    const TCharKerningInfoS& space = gXFontKerning[0];
    EXPECT_EQ(space.left, 0);
    EXPECT_EQ(space.right, 3);
    EXPECT_EQ(space.advance, 4);
    for (int g = 0; g < 111; ++g) {
        const TCharKerningInfoS& k = gXFontKerning[g];
        ASSERT_LE(k.left, k.right) << g;
        EXPECT_EQ(k.advance, k.right - k.left + 1) << g;
        // A one-pixel margin is kept on each side unless the ink touches the cell's edge.
        uint32_t bits = 0;
        for (int r = 0; r < 8; ++r) bits |= XFontBitmap[g * 8 + r];
        if (bits && k.left > 0) {
            EXPECT_EQ(bits & (0xFu << (28 - 4 * k.left)), 0u) << g;
        }
        if (bits && k.left < 7) {
            EXPECT_NE(bits & (0xFu << (28 - 4 * (k.left + 1))), 0u) << g;
        }
    }
    EXPECT_GT(gXFontKerning['W' - 0x20].advance, gXFontKerning['.' - 0x20].advance);
    // The frame pieces reach both edges: no trimming.
    EXPECT_EQ(gXFontKerning[0x86 - 0x20].advance, 8);
}

TEST_F(DiscErr, DescendersSitTwoRowsLowerOnlyInProportionalMode) {
    const std::string all = ",;gjpqy";
    for (int g = 0; g < 111; ++g)
        EXPECT_EQ(gXFontKerning[g].shift, all.find(char(g + 0x20)) != std::string::npos ? 2 : 0) << char(g + 0x20);

    gbTextGridModeOn = 0;
    gbWriteBlackPixel = 0;
    fgColor = 0;
    uint8_t g[] = "g";
    gbFixedWidthFont = 1;
    XFONTputString(100, 40, g);
    const std::vector<uint8_t> fixed = Snapshot();
    std::memset(m_xfb, kSentinel, m_fbSize);
    gbFixedWidthFont = 0;
    XFONTputString(100, 40, g);
    // The proportional glyph is the fixed one moved down two rows (four lines) and left by its trim.
    const uint32_t trim = gXFontKerning['g' - 0x20].left;
    for (uint32_t line = 80; line < 96; ++line)
        for (uint32_t c = 0; c < 8; ++c) {
            if (c < trim) continue;
            const uint8_t* f = fixed.data() + (static_cast<size_t>(line) * XfbWidth + 100 + c) * 2;
            const uint16_t want = static_cast<uint16_t>(f[0] << 8 | f[1]);
            const uint16_t got = Px(100 + c - trim, line + 4);
            if (want == (kSentinel << 8 | kSentinel)) continue;  // unset pixels are left alone
            EXPECT_EQ(got >> 8, want >> 8) << "line " << line << " column " << c;
        }
}

TEST_F(DiscErr, PixelsAreYCbCrPairsOverTwoLines) {
    // The top edge is two full rows: colour 2 (cyan) there, black below with the black-pixel switch on.
    fgColor = 2;
    XFONTPrintf(3, 4, "\x86");
    const uint32_t x = 24, line = 64;
    EXPECT_EQ(Px(x, line), 131 << 8 | 156);      // even pixel: Y and Cb
    EXPECT_EQ(Px(x + 1, line), 131 << 8 | 44);   // odd pixel: Y and Cr
    EXPECT_EQ(Px(x + 1, line + 1), 131 << 8 | 44);
    EXPECT_EQ(Px(x + 7, line + 3), 131 << 8 | 44);
    EXPECT_EQ(Px(x, line + 4), 16 << 8 | 128);   // row 2: black
    EXPECT_EQ(Px(x + 7, line + 15), 16 << 8 | 128);
    EXPECT_TRUE(Untouched(x + 8, line));
    EXPECT_TRUE(Untouched(x, line + 16));
    EXPECT_TRUE(Untouched(x - 1, line));
}

TEST_F(DiscErr, AccentsMapToTheirGlyphsAndOthersBecomeSpaces) {
    EXPECT_EQ(XFONT_MapCode(0xE9), 0x8A);
    EXPECT_EQ(XFONT_MapCode(0xE8), 0x8B);
    EXPECT_EQ(XFONT_MapCode(0xF6), 0x8C);
    EXPECT_EQ(XFONT_MapCode(0xDF), 0x8D);
    EXPECT_EQ(XFONT_MapCode(0x8E), 0x8E);
    EXPECT_EQ(XFONT_MapCode(0x1F), 0x20);
    EXPECT_EQ(XFONT_MapCode(0x8F), 0x20);
    EXPECT_EQ(XFONT_MapCode(0xE0), 0x20);  // the a-grave lives only at its own code
    EXPECT_EQ(RepErr_TextWidth("\xE9\xF6\xDF"), RepErr_TextWidth("\x8A\x8C\x8D"));
    EXPECT_EQ(RepErr_TextWidth("\x01"), 4u);
}

// ---- the screen --------------------------------------------------------------------------------------------

TEST_F(DiscErr, MessageBoxCoversLines192To303AndPixels96To415) {
    RepErr_ClearErrorRect(7);
    for (uint32_t line : {191u, 192u, 303u, 304u})
        for (uint32_t p : {95u, 96u, 415u, 416u}) {
            const bool inside = line >= 192 && line <= 303 && p >= 96 && p <= 415;
            EXPECT_EQ(!Untouched(p, line), inside) << "pixel " << p << " line " << line;
        }
    EXPECT_EQ(Px(96, 192) >> 8, 131);   // frame
    EXPECT_EQ(Px(200, 240) >> 8, 16);   // blanked inside
    EXPECT_EQ(Px(415, 303) >> 8, 131);  // bottom-right corner
}

TEST_F(DiscErr, LinesAreCentredOnTheirAccentedAdvances) {
    Locale_SetLanguage(LOCALE_LANGUAGE_1);  // French: "Pour continuer \x8E jouer,"
    RepErr_ReportDvdError(DVD_STATE_COVER_OPEN);
    EXPECT_EQ(gErrorString, gErrorStringsFrench);
    // Ink of line 1 (row 120): its extent is centred on pixel 256 within the trimmed margins.
    uint32_t left = XfbWidth, right = 0;
    for (uint32_t line = 240; line < 260; ++line)
        for (uint32_t p = 0; p < XfbWidth; ++p)
            if ((Px(p, line) >> 8) == 128) left = std::min(left, p), right = std::max(right, p);
    const int32_t width = static_cast<int32_t>(RepErr_TextWidth(gErrorStringsFrench[1]));
    const int32_t x = (512 - (width + 3)) / 2;
    EXPECT_GE(static_cast<int32_t>(left), x);
    EXPECT_LT(static_cast<int32_t>(right), x + width);
    EXPECT_NEAR((left + right) / 2.0, 256.0, 4.0);
    // The à is drawn: one glyph of the font's own code inside the line.
    EXPECT_NE(std::string(gErrorStringsFrench[1]).find('\x8E'), std::string::npos);
}

struct StateCase {
    const char* name;
    int32_t state;
    int32_t language;
    int32_t disc;
    std::vector<std::string> lines;
    std::vector<int32_t> rows;
};

class DiscErrStates : public DiscErr, public ::testing::WithParamInterface<StateCase> {};

// The screen drawn for a state equals the box with the expected lines drawn at the expected rows.
TEST_P(DiscErrStates, DrawsTheStatesLinesAtTheirRows) {
    const StateCase& c = GetParam();
    Locale_SetLanguage(static_cast<Locale_Language_e>(c.language));
    SetDisc(c.disc);
    RepErr_ReportDvdError(c.state);
    const std::vector<uint8_t> got = Snapshot();

    std::memset(m_xfb, kSentinel, m_fbSize);
    RepErr_ClearErrorRect(7);
    for (size_t k = 0; k < c.lines.size(); ++k) {
        gbTextGridModeOn = gbWriteBlackPixel = gbFixedWidthFont = 0;
        fgColor = 8;
        const int32_t x = (512 - static_cast<int32_t>(RepErr_TextWidth(c.lines[k].c_str()) + 3)) / 2;
        std::vector<uint8_t> text(c.lines[k].begin(), c.lines[k].end());
        text.push_back(0);
        XFONTputString(static_cast<uint32_t>(x), static_cast<uint32_t>(c.rows[k]), text.data());
        gbTextGridModeOn = gbFixedWidthFont = 1;
    }
    EXPECT_TRUE(got == Snapshot());
    EXPECT_EQ(gbTextGridModeOn, 1);
    EXPECT_EQ(gbFixedWidthFont, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DiscErrStates,
    ::testing::Values(
        StateCase{"CoverOpen", 5, 0, 0,
                  {"The Disc Cover is open.", "If you want to continue the game,", "please close the Disc Cover."},
                  {107, 120, 133}},
        StateCase{"NoDiscFirst", 4, 0, 0, {"Please insert the", "Korvo Golf Game Disc."}, {110, 130}},
        StateCase{"NoDiscSecond", 4, 0, 1, {"Please insert the", "Korvo Golf Game Disc 2."}, {110, 130}},
        StateCase{"WrongDisc", 6, 0, 0, {"Please insert the", "Korvo Golf Game Disc."}, {114, 126}},
        StateCase{"MotorStopped", 7, 0, 1, {"Please insert the", "Korvo Golf Game Disc 2."}, {114, 126}},
        StateCase{"Retry", 11, 0, 0,
                  {"The Game Disc could not be read.", "Please read the", "W ii operations manual",
                   "for more information."},
                  {105, 115, 125, 135}},
        StateCase{"Cancelled", 10, 0, 0, {"Unrecognized Dvd Status 10"}, {120}},
        StateCase{"CoverClosedHasNoMessage", 3, 2, 0, {"Unrecognized Dvd Status 3"}, {120}},
        StateCase{"GermanCoverOpen", 5, 3, 0,
                  {"Der Disc-Deckel ist ge\xF6" "ffnet.", "Bitte den Disc-Deckel schlie\xDF" "en,",
                   "um mit dem Spiel fortzufahren."},
                  {107, 120, 133}},
        StateCase{"FrenchUnknown", 9, 1, 0, {"Disque optique non reconnu 9"}, {120}}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

// ---- the check ---------------------------------------------------------------------------------------------

void ClearDrive(OSAlarm*, OSContext*) { DVDHostClearDriveStatus(); }

struct DriveCloser {
    explicit DriveCloser(int64_t ms) {
        OSCreateAlarm(&alarm);
        OSSetAlarm(&alarm, OSMillisecondsToTicks(ms), ClearDrive);
    }
    ~DriveCloser() { OSCancelAlarm(&alarm); }
    OSAlarm alarm;
};

TEST_F(DiscErr, UsableDriveReturnsAtOnceAndPausesNothing) {
    const uint32_t fields = Clock_RetraceCount();
    RepErr_ValidateDriveStatus();
    EXPECT_EQ(set_auto_fatalerror_messaging, 0);
    EXPECT_EQ(Clock_RetraceCount(), fields);
    EXPECT_EQ(gSesStates & kSesPaused, 0u);
    EXPECT_TRUE(Untouched(256, 248));
}

TEST_F(DiscErr, CoverOpenPausesUntilClosedThenResumesAudioAndShotClock) {
    _shotClockLastUpdate = TI_sReadCounter(0);
    DVDHostSetDriveStatus(DVD_STATE_COVER_OPEN);
    DriveCloser closer(500);
    // The driver's pause bit, seen half-way through the error.
    static uint32_t pausedMidway;
    pausedMidway = 0;
    OSAlarm probe;
    OSCreateAlarm(&probe);
    OSSetAlarm(&probe, OSMillisecondsToTicks(250), [](OSAlarm*, OSContext*) { pausedMidway = gSesStates & kSesPaused; });
    const uint32_t fields = Clock_RetraceCount();
    RepErr_ValidateDriveStatus();
    OSCancelAlarm(&probe);
    EXPECT_GE(Clock_RetraceCount() - fields, 25u);  // one pass a field, 0.5 s at 50 Hz
    EXPECT_EQ(pausedMidway, kSesPaused);
    EXPECT_EQ(gSesStates & kSesPaused, 0u);
    EXPECT_EQ(_shotClockPaused, 0);
    // The time behind the error screen does not count against the shot.
    EXPECT_GE(_shotClockStartTime, static_cast<uint64_t>(OSMillisecondsToTicks(500)));
    EXPECT_FALSE(GreyRows().empty());  // the message stays until the next frame replaces it
}

TEST_F(DiscErr, PausedGameKeepsItsShotClockAndAudioPaused) {
    gg.pauseWord = 1;
    DVDHostSetDriveStatus(DVD_STATE_NO_DISK);
    DriveCloser closer(100);
    RepErr_ValidateDriveStatus();
    EXPECT_EQ(gSesStates & kSesPaused, kSesPaused);
    EXPECT_EQ(_shotClockPaused, 0);  // never paused here
    EXPECT_EQ(_shotClockStartTime, 0u);
    gg.pauseWord = 0;
}

TEST_F(DiscErr, SaveTaskLeavesTheScreenAndResumesWhatItPaused) {
    // The save task starts while the error shows: an alarm stands in for the save machine's step.
    static SavedGameTask running;
    DVDHostSetDriveStatus(DVD_STATE_COVER_OPEN);
    OSAlarm alarm;
    OSCreateAlarm(&alarm);
    OSSetAlarm(&alarm, OSMillisecondsToTicks(100), [](OSAlarm*, OSContext*) { SavedGameTask::s_pActiveTask = &running; });
    DiagCapture diag;
    RepErr_ValidateDriveStatus();
    EXPECT_EQ(gSesStates & kSesPaused, 0u);
    EXPECT_EQ(_shotClockPaused, 0);
    EXPECT_TRUE(diag.contains("save task"));
    OSCancelAlarm(&alarm);
}

std::vector<OSExitKind> gExits;
void RecordExit(OSExitKind kind, uint32_t) { gExits.push_back(kind); }

// The check turns the platform's messaging on (on its first call of the run), which shows the platform's
// own screen and halts the system (the recording hook returns where the launcher's would not).
TEST_F(DiscErr, FatalErrorIsLeftToThePlatform) {
    gExits.clear();
    OSHostSetExitHook(RecordExit);
    DVDHostSetDriveStatus(DVD_STATE_FATAL_ERROR);
    RepErr_ValidateDriveStatus();
    OSHostSetExitHook(nullptr);
    EXPECT_EQ(gExits, std::vector<OSExitKind>{OSExitKind::Halt});
    EXPECT_TRUE(VIHost_ShowsSystemScreen());
    EXPECT_EQ(gSesStates & kSesPaused, 0u);
    EXPECT_TRUE(GreyRows().empty());
    VIHost_ShowSystemScreen(nullptr);
}

void ExitAndCloseCover(OSExitKind kind, uint32_t) {
    gExits.push_back(kind);
    // What a restart would leave behind: the buttons up, the drive readable.
    OSHostSetResetButton(false);
    gResetButtonWasPressed = 0;
    gPowerButtonWasPressed = 0;
    DVDHostClearDriveStatus();
}

struct ButtonCase {
    const char* name;
    bool power;
    OSExitKind expected;
};
class DiscErrButtons : public DiscErr, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(DiscErrButtons, ResetAndPowerWorkDuringTheError) {
    gExits.clear();
    OSHostSetExitHook(ExitAndCloseCover);
    DVDHostSetDriveStatus(DVD_STATE_COVER_OPEN);
    if (GetParam().power)
        gPowerButtonWasPressed = 1;
    else
        OSHostSetResetButton(true);
    RepErr_ValidateDriveStatus();
    ASSERT_FALSE(gExits.empty());
    EXPECT_EQ(gExits[0], GetParam().expected);

    VISetPostRetraceCallback(Displ_PostRetraceCallback);
    VISetBlack(FALSE);
    VIFlush();
    OSHostSetExitHook(nullptr);
    gg.mode = 0;
}

INSTANTIATE_TEST_SUITE_P(Buttons, DiscErrButtons,
                         ::testing::Values(ButtonCase{"ResetRestarts", false, OSExitKind::Restart},
                                           ButtonCase{"PowerShutsDown", true, OSExitKind::Shutdown}),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A disc change outside the club house draws frames until the drive is idle again; in the front end it
// first interrupts the golfer streaming and forgets the viewer's golfer.
TEST_F(DiscErr, AChangeInTheFrontEndWaitsForTheDriveAndInterruptsTheStreaming) {
    SetDisc(0);
    gg.mode = GS_FE_RUN;
    // The golfer's textures were about to load: the state ends unstarted and the machine rests in Idle.
    FE_StreamInitState();
    FE_gStreamMgr.currentState = FE_STREAM_TEXTURES;
    FE_gStreamMgr.nextState = FE_STREAM_IDLE;
    FE_sCharRenderMgr viewer;
    FE_gCharRenderMgr = &viewer;
    Displ_FrameStart();
    SwapDisc_ChangeDisc();
    FE_gCharRenderMgr = nullptr;
    EXPECT_EQ(FE_StreamGetCurrentState(), FE_STREAM_IDLE);
    EXPECT_EQ(viewer.currentSlot, nullptr) << "the viewer forgets its current golfer";
    EXPECT_EQ(FE_gStreamMgr.needsInit, 1);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
    EXPECT_TRUE(SwapDisc_IsDone());
    EXPECT_EQ(DVDGetCurrentDiskID()->diskNumber, 1);
    gg.mode = 0;
    FE_StreamInitState();
    SetDisc(0);
}

}  // namespace
