// The sample disc's calendar, bracket and music banner movies: the front end's root movie opens each
// screen, the calendar's own movie loads into its clip and asks for the grid, and the game's texts land in
// the movies' fields.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "career/CalDate.h"
#include "career/GameModeDriver.h"
#include "core/Input.h"
#include "core/Locale.h"
#include "frontend/UIBracketedTier.h"
#include "frontend/UICalendar.h"
#include "frontend/UIChiron.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/ZfxCompiler.h"
#include "ui/ZifControllerListener.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"

namespace {

// Paths are relative to KORVO_SOURCE_DIR, not to the working directory. A file that cannot be
// opened gives an empty string and no error of its own.
std::string ReadSource(const std::string& path) {
    std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fixed today keeps the expected cells independent of the machine's clock. CalDate_SetMDY takes
// month, day, year, so this is 10 January 2007.
CalDate Today() {
    CalDate d = 0;
    CalDate_SetMDY(&d, 1, 10, 2007);
    return d;
}

class CalendarMovie : public ZifMovieTest {
protected:
    void SetUp() override {
        ZifMovieTest::SetUp();
        // The root movie is loaded before the calendar's. The compiler is given the bare name
        // after the last slash, such as fe_root.zfx, while a failure reports the path.
        for (const char* path : {"data/ui/fe_root.zfx", "data/movies/calendar.zfx"}) {
            std::vector<uint8_t> bytes;
            std::string error;
            const std::string name = std::string(path).substr(std::string(path).rfind('/') + 1);
            ASSERT_TRUE(zfxw::CompileMovie(ReadSource(path), name, bytes, error)) << path << ": " << error;
            ASSERT_GE(Load(Keep(bytes)), 0) << path;
        }
        ZifUpdate(20);
        Input_iInitModule();
        ZifControllerListener::ResetInputState();
        uitest::KeepStringTable(0, uitest::SampleStrings("en.txt"));
        uitest::UseLanguage(0);
        // The hook is global, so the old pointer is kept for TearDown to put back.
        savedToday_ = gCalDateTodayHook;
        gCalDateTodayHook = &Today;
    }
    void TearDown() override {
        gCalDateTodayHook = savedToday_;
        // The kept string table goes with the test.
        Locale_Reset();
        currentLanguage = LOCALE_LANGUAGE_OS;
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
        ZifControllerListener::ResetInputState();
        ZifMovieTest::TearDown();
    }
    // Runs updates of 20 until the condition holds, with a limit of 200 so that a screen which
    // does not open fails the test instead of hanging it. The condition is tested before each
    // update, so one that already holds costs no frame, and once more after the last.
    template <typename F>
    static bool FramesUntil(F done) {
        for (int i = 0; i < 200; ++i) {
            if (done()) return true;
            ZIF_vUpdate(20);
        }
        return done();
    }
    static bool Open(const ZifScreenSubscriber& s) { return (s.mState & ZifScreenSubscriber::kOpen) != 0; }
    // The value is held while its text is read, and the text is copied into a std::string before
    // the release, so the result depends on neither the value nor the local buffer.
    static std::string Text(const char* path) {
        ZifValue* v = ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, path, true, true);
        ZifHold(v);
        char buffer[256];
        const std::string s = v->toString(buffer, sizeof buffer);
        ZifRelease(v);
        return s;
    }
    // The start value of -1 comes back if the lookup writes nothing, and it cannot be mistaken for
    // the 0 or 1 of a _visible test.
    static float Number(const char* path) {
        float v = -1;
        ZifGetInternalVariable(path, &v);
        return v;
    }
    CalDate (*savedToday_)() = nullptr;
};

TEST_F(CalendarMovie, TheRealTimeCalendarOpensLoadsItsMovieAndFillsTheGrid) {
    // The driver has to exist before Show, which takes the calendar's kind from it: this one gives
    // kRealTime.
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_RTE);
    EXPECT_EQ(Number("cldr._visible"), 0) << "hidden until it opens";
    gUICalendar.Show();
    ASSERT_TRUE(FramesUntil([] { return Open(gUICalendar); }));
    EXPECT_EQ(gUICalendar.m_calendarKind, UICalendar::kRealTime);
    EXPECT_EQ(gUICalendar.m_cursorDate, Today()) << "the movie's rf write ran the refresh";
    EXPECT_EQ(Number("cldr._visible"), 1);
    EXPECT_EQ(Text("iCalendar.txtCurMonth"), "January");
    EXPECT_EQ(Text("iCalendar.txtCurYear"), "2007");
    EXPECT_EQ(Text("iCalendar.clipCalendar.txtDay1"), "Sun");
    // 1 January 2007 is a Monday: cell (1, 0); 10 January, today, is cell (3, 1) with the today mark.
    EXPECT_EQ(Text("iCalendar.clipCalendar.cell_1_0.txtDay"), "1");
    // The Sunday before 1 January belongs to December 2006, and the grid fills that cell too.
    EXPECT_EQ(Text("iCalendar.clipCalendar.cell_0_0.txtDay"), "31");
    EXPECT_EQ(Number("iCalendar.clipCalendar.cell_3_1.curDay._visible"), 1);
    EXPECT_EQ(Number("iCalendar.clipCalendar.cell_4_1.curDay._visible"), 0);
    EXPECT_EQ(Number("iCalendar.clipCalendar.cell_4_1.statIcon._visible"), 1) << "days after today cannot be played";
    EXPECT_EQ(Text("iCalendar.txtCurDate"), "No event on this day");
    // The panel's lines go to the screen's own clip.
    UICalendar::SetEventInfoPopupText(3, "Purse", "$1,000");
    UICalendar::SetEventInfoPopupText(6, "ignored", "Entry open to all");
    EXPECT_EQ(Text("iCalendar.clipCalendar.txtAIline3"), "Purse");
    EXPECT_EQ(Text("iCalendar.clipCalendar.txtEIline3"), "$1,000");
    EXPECT_EQ(Text("iCalendar.clipCalendar.txtEIline6"), "Entry open to all");
    // A move by the arrows into the next month redraws the grid.
    gUICalendar.HandleMouseInput(470.0f, 80.0f);
    gUICalendar.HandleInput(256);
    EXPECT_EQ(Text("iCalendar.txtCurMonth"), "February");
    EXPECT_EQ(Text("iCalendar.clipCalendar.cell_4_1.txtDay"), "8");
    gUICalendar.HandleInput(16);
    EXPECT_TRUE(FramesUntil([] { return (gUICalendar.mState & ZifScreenSubscriber::kClosed) != 0; }));
    EXPECT_EQ(Number("cldr._visible"), 0);
}

TEST_F(CalendarMovie, TheBracketShowsItsTextsAndColoursAndTheBannerItsLines) {
    UIBracketedTier& b = gUIBracketedTier;
    b.m_event = 1;
    // With -1 the first round has not been played, so just the first sixteen positions have names.
    // The clips count from 1 and m_positionText from 0: p1 is entry 0, and p17 is the first place
    // of the second round.
    b.m_roundsPlayed = -1;
    b.m_canPlay = 0;
    b.m_fromTourWins = 0;
    b.Show();
    ASSERT_TRUE(FramesUntil([] { return Open(gUIBracketedTier); }));
    EXPECT_EQ(Number("brak._visible"), 1);
    EXPECT_EQ(Text("ibrak.p1.t"), b.m_positionText[0]);
    EXPECT_NE(Text("ibrak.p1.t"), "");
    EXPECT_EQ(Text("ibrak.p17.t"), "") << "the second round is not reached";
    b.HandleInput(16);
    EXPECT_TRUE(FramesUntil([] { return (gUIBracketedTier.mState & ZifScreenSubscriber::kClosed) != 0; }));

    gUIChiron.setStrings("The Fairways", "Back Nine", "Clubhouse Sessions");
    gUIChiron.Show();
    ASSERT_TRUE(FramesUntil([] { return Open(gUIChiron); }));
    for (int i = 0; i < 5; ++i) ZIF_vUpdate(20);
    EXPECT_EQ(Text("ichry.l2"), " \"Back Nine\"");
    EXPECT_EQ(Text("ichry.l13"), " The Fairways -  Clubhouse Sessions") << "artist and album on one line";
    EXPECT_LT(Number("chry._y") + Number("chry._height"), Number("iTbox._y")) << "clear of the help text";
    EXPECT_EQ(ZifControllerListener::Top() == &gUIChiron || gUIChiron.mPriority == 0, true);
    // It closes itself once five seconds of the time base have passed, not before.
    Clock_Step(4 * OS_TIMER_CLOCK);
    // Four seconds have gone by at this point and the banner must stay open; the two added below
    // make six, which is past its limit.
    for (int i = 0; i < 5; ++i) ZIF_vUpdate(20);
    EXPECT_TRUE(Open(gUIChiron));
    Clock_Step(2 * OS_TIMER_CLOCK);
    EXPECT_TRUE(FramesUntil([] { return (gUIChiron.mState & ZifScreenSubscriber::kClosed) != 0; }));
    EXPECT_EQ(Number("chry._visible"), 0);
}

}  // namespace
