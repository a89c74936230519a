// The course select, hole select and create-a-course screens on a small course table, hand-made course
// display chunks and the profiles' created courses; movie calls are recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "career/EarningsInfo.h"
#include "career/PasswordManager.h"
#include "career/UnlockInfo.h"
#include "core/GLOBALS.h"
#include "createplayer/FEManager.h"
#include "tests/support/FrontEndReset.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UICourseSelect.h"
#include "frontend/UICreateACourse.h"
#include "frontend/UIHoleSelect.h"
#include "frontend/UIOptions.h"
#include "game/GameFlow.h"
#include "hud/UIEliminationScoreCard.h"
#include "savegame/MemCardDialogs.h"
#include "savegame/SavedGameTask.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "tests/support/GaudLog.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "tools/writers/CourseDisplayWriter.h"
#include "tools/writers/EarningsWriter.h"
#include "ui/UIMenuVert.h"
#include "ui/UIPopupMenuVert.h"
#include "ui/UIVirtualKeyboard.h"

namespace {

// Drives three front-end screens, course select, hole select and the created-course editor,
// through their global objects and checks what each press or answer leaves behind. The
// CourseScreens fixture loads a table of three courses, their prices, texts and par data and puts
// its own movie and memory-card record behind the global pointers. A test then builds or opens a
// screen, sends button codes to HandleInput and reads the screen's fields, the game data, the
// recorded movie lines and the sound log. CreateACourse adds an emptied course slot and a profile
// with one open course. The screens and profiles outlive a test, so setting up and tearing down
// must stay in step.
class RecordingMovie : public FrontEndMovie {
public:
    // A null target is written as "-" and a null argument adds nothing, so Call("SetMetric",
    // "iCSel", nullptr) becomes "SetMetric iCSel". Has and Count compare whole lines: a call that
    // carries an argument is not found by its function and target alone.
    void Call(const char* function, const char* target, const char* argument) override {
        lines.push_back(std::string(function) + " " + (target ? target : "-") + (argument ? std::string(" ") + argument : ""));
    }
    // Left unrecorded on purpose of the exact comparisons: the info button test compares the
    // complete list of lines, and a recorded float or video would break it.
    void SetFloat(const char*, float) override {}
    void PlayVideo(const char*, uint8_t) override {}
    // The reply is text, cut to 255 characters and an end. Course select reads it as the movie's
    // readiness: with "0" an accept press on an open course does nothing, with the default "1" it
    // goes through.
    void Ask(const char*, const char*, char* reply) override { std::snprintf(reply, 256, "%s", answer.c_str()); }
    // Puts the Done button at 300 and any other path at 20, so a screen that compares positions
    // finds Done well below the rest.
    float GetFloat(const char* path) override { return std::string(path) == "icrac.menu.done._y" ? 300.0f : 20.0f; }
    int Count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
    bool Has(const std::string& line) const { return Count(line) > 0; }
    std::vector<std::string> lines;
    std::string answer = "1";
};

// Writes the highest byte first, whatever the host's byte order: 7000 is 0x1B58 and goes out as 00
// 00 1B 58.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// One display record laid out byte by byte as the format table gives it.
void Record(std::vector<uint8_t>& out, const char (&code)[5], const char* textA, uint32_t b, int32_t c, int32_t d,
            int32_t yards, uint32_t e) {
    // The fifth character of code is the string's end and is not written. A record is 4 + 24 + 5 *
    // 4 = 48 bytes, so a second one starts at byte 48.
    out.insert(out.end(), code, code + 4);
    char a[24] = {};
    // A shorter text is padded with the zeros already in place. One of 24 characters or more fills
    // the field and leaves it without an end.
    std::memcpy(a, textA, std::min<size_t>(std::strlen(textA), 24));
    out.insert(out.end(), a, a + 24);
    // b and e are byte offsets into the separate text chunk, while c, d and yards are plain
    // numbers. All five have to stay in this order, since a record has no field marks.
    Put32(out, b);
    Put32(out, static_cast<uint32_t>(c));
    Put32(out, static_cast<uint32_t>(d));
    Put32(out, static_cast<uint32_t>(yards));
    Put32(out, e);
}

// -99 is no course number in these tests, so a different value after a choice shows that the
// callback ran.
int32_t gCallbackCourse = -99;
void RememberCourse(int32_t course) { gCallbackCourse = course; }

// Each test gets a fresh fixture object, but the screens, profiles, course table and movie pointer
// it works on are global. Whatever SetUp redirects to a member here must be pointed elsewhere
// again in TearDown, before the member is destroyed.
class CourseScreens : public ZifRuntimeTest {
protected:
    FE_Manager_t manager_{};
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        OpenProfilesOnce();
        CourseTable::Reset();
        saved_ = gFrontEndMovie;
        gFrontEndMovie = &movie;
        savedMemCardMgr_ = gMemCardMgr;
        MemCardMgr_Reset(&record_, "test");
        gMemCardMgr = &record_;
        // Profiles keep their state between tests, so all four are reset and then profile 0 alone
        // is marked valid. Course select lists created courses of valid profiles, so a test that
        // wants another profile's courses must set its mark itself.
        for (uint8_t s = 0; s < 4; ++s) {
            ResetProfile(s);
            GetUserInfo(s)->mValid = 0;
        }
        USERMgr()->SetCurrentPlayer(0);
        GetUserInfo(0)->mValid = 1;
        gg.options.metric = 0;
        FE_manager = &manager_;
        manager_.courseSlot = 0;
        ASSERT_TRUE(GameMgr()->CreateGameMode(0));
        *GameMgr()->GetGameData() = IGameData{};
        // Three courses shown in the order B, C, A; C is locked and costs 25,000 to open.
        std::vector<course::CourseRecord> courses = {Course("AAAA", "Alpha Links"), Course("BBBB", "Bravo Hills"),
                                                     Course("CCCC", "Charlie Dunes", 1)};
        // uiOrder sets the position in the menu while the course number stays the table index:
        // item 0 is course 1, item 1 is course 2 and item 2 is course 0.
        courses[0].uiOrder = 2;
        courses[1].uiOrder = 0;
        courses[2].uiOrder = 1;
        courses[0].logo = "logo_a";
        courses[0].shot = "shot_a";
        // The three courses share the same pars, so the expected par of a hole does not depend on
        // which course it was taken from.
        LoadCourses(courses, {InfoWithPars(kPlainPars), InfoWithPars(kPlainPars), InfoWithPars(kPlainPars)});
        // Course C is locked for every profile and the password record.
        for (uint8_t p = 0; p < 4; ++p) GetUserInfo(p)->SetUnlockBit(static_cast<int>(kUnlockFirstCourseBit) + 2, false);
        // A course's unlock bit is kUnlockFirstCourseBit plus its course number, here 2 for course
        // C. The password record can open a course just as a profile can, so both have to be
        // cleared for C to be locked.
        PasswordManager::mPasswordUnlockInfo.SetBit(kUnlockFirstCourseBit + 2, false);
        earnings::Source src;
        std::string error;
        // The line names course number 2 and its price. It is the source of the "$25,000" that the
        // locked item shows later.
        ASSERT_TRUE(earnings::ParseSource("unlock 2 25000\n", &src, &error)) << error;
        EarningsInfo::LoadERNFromStream(MakeChunk(FourCC("ERN "), earnings::Build(src, 0).ern));
        // Holds the keys whose texts the tests compare. "<num>" is replaced by the formatted
        // price, which gives "Unlock for $25,000".
        uitest::KeepStringTable(0, {{"UI_UnlockCourse", "Unlock for <num>"},
                                    {"UI_Rndm18", "Random 18"},
                                    {"UI_Hole1", "Hole 1"},
                                    {"UI_Hole6", "Hole 6"},
                                    {"UI_CrsNm", "Course name"},
                                    {"UI_NotAValidUserName", "That name cannot be used."},
                                    {"UI_PickCourseSlot", "Pick a slot"}});
        uitest::UseLanguage(0);
        for (UIMenuBase* s : std::initializer_list<UIMenuBase*>{&gUICourseSelect, &gUIHoleSelect, &gUICreateACourse,
                                                                 &gUIPopupMenuVert, &gUIMenuToggle})
            s->Init();
        gUIVirtualKeyboard.Init();
        gUIMemCardConfirmPopup.Init();
    }
    // Undoes SetUp while the members still exist: FE_manager, gMemCardMgr and gFrontEndMovie all
    // point into this object or to its members, and would dangle if one were left in place.
    void TearDown() override {
        FE_manager = nullptr;
        for (UIMenuBase* s : std::initializer_list<UIMenuBase*>{&gUICourseSelect, &gUIHoleSelect, &gUICreateACourse,
                                                                 &gUIPopupMenuVert, &gUIMenuToggle})
            s->Close();
        gUIVirtualKeyboard.Close();
        gUIMemCardConfirmPopup.Close();
        // The popup is global, and the name test leaves a callback in it. Clearing it keeps a
        // later test from taking an old callback for a new one.
        gUIMemCardConfirmPopup.mCallback = nullptr;
        // Display texts would otherwise stay loaded for the next test. The test of bad texts
        // counts on finding none before it loads its own.
        UICourseSelect_ReleaseDisplayStreams();
        EarningsInfo::ResetForTests();
        CourseTable::Reset();
        for (uint8_t s = 0; s < 4; ++s) GetUserInfo(s)->mValid = 0;
        GetUserInfo(0)->mValid = 1;
        SavedGameTask::ResetMachine();
        gMemCardMgr = savedMemCardMgr_;
        gFrontEndMovie = saved_;
        ZifRuntimeTest::TearDown();
    }
    // Takes course records and hole data as two lists that the fixture fills in the same order.
    // The course table is built as two chunks, loaded one after the other, with the pars following
    // in a third.
    void LoadCourses(const std::vector<course::CourseRecord>& courses, const std::vector<course::CourseInfo>& info) {
        std::vector<uint8_t> cour, cous;
        course::BuildCourseTable(courses, &cour, &cous);
        CourseTable::LoadCOURFromStream(MakeChunk(FourCC("COUR"), cour));
        CourseTable::LoadCOUSFromStream(MakeChunk(FourCC("COUS"), cous));
        GM_CourseInfo_LoadCRIfromStream(MakeChunk(FourCC("CRI "), course::BuildCourseInfo(info)));
    }
    // Course A's record (7,000 yards) and one for a course the table does not hold, over their texts.
    void LoadDisplayChunks() {
        // The leading zero makes offset 0 an empty text. "Sea links" then takes 9 characters and
        // its end from offset 1, so "Designer" starts at 1 + 10 = 11, the two offsets used in
        // course A's record.
        std::vector<uint8_t> texts = {0};
        const char b[] = "Sea links";
        const char e[] = "Designer";
        texts.insert(texts.end(), b, b + sizeof b);  // at 1
        texts.insert(texts.end(), e, e + sizeof e);  // at 11
        std::vector<uint8_t> records;
        // The record of an unknown course comes first, so a lookup by position instead of by
        // course code would give course A the wrong texts.
        Record(records, "ZZZZ", "Elsewhere", 0, 0, 0, 1, 0);
        Record(records, "AAAA", "Scotland", 1, 1902, 71, 7000, 11);
        LoadCourseDispInfoCallBack(MakeChunk(FourCC("CD_P"), records));
        LoadCourseDispSymbolInfoCallBack(MakeChunk(FourCC("CD_S"), texts));
    }
    static CreatedCourseInfo_t* Created(uint8_t profile, int slot) {
        return GetUserInfo(profile)->GetCreatedCourseInfo(static_cast<unsigned long>(slot));
    }
    // Writes a finished course straight into the profile, past the editor. Round hole h plays hole
    // h of course 0, as words holds the course number for each round hole.
    static void MakeCreated(uint8_t profile, int slot, const char* name, int8_t logo) {
        CreatedCourseInfo_t* c = Created(profile, slot);
        c->complete = 1;
        std::memset(c->name, 0, sizeof c->name);
        // The name field has 20 bytes and gets no end when the name fills it: of a 26-letter
        // alphabet "A" to "T" are kept. Shorter names end in the zeros written just before.
        std::memcpy(c->name, name, std::min<size_t>(std::strlen(name), sizeof c->name));
        // The record keeps the logo as an unsigned byte, so -2 is stored as 254. The screen reads
        // it back as signed and asks for "cclogo-2".
        c->logo = static_cast<uint8_t>(logo);
        for (int h = 0; h < 18; ++h) {
            c->holes[h] = static_cast<int8_t>(h);
            c->words[h] = 0;
        }
    }
    // Rebuilds the item list from the current table, profiles, units and selection callback. Any
    // of these has to be set before the call, as the list does not follow later changes.
    static void Build() { gUICourseSelect.SetMenuItems(nullptr, 0); }
    static UICourseItem& Item(int i) { return gUICourseSelect.mItems.data[i]; }
    // Writes the cursor directly, with no press, so no sound or movie line comes from the move and
    // the test sees just what the following call causes.
    static void Choose(int index) { gUICourseSelect.mCursor.mActiveIndex = index; }
    IGameData& game() { return *GameMgr()->GetGameData(); }

    RecordingMovie movie;
    FrontEndMovie* saved_ = nullptr;
    MemCardMgr record_;
    MemCardMgr* savedMemCardMgr_ = nullptr;
};

// ---- course select ----

TEST_F(CourseScreens, CourseItemsTakeTheirDisplayRecordsInMenuOrder) {
    LoadDisplayChunks();
    gUICourseSelect.mSelectionCallback = &RememberCourse;  // real courses only
    Build();
    ASSERT_EQ(gUICourseSelect.mItems.count, 3);
    // Menu order B, C, A.
    EXPECT_EQ(Item(0).courseNumber, 1);
    EXPECT_EQ(Item(1).courseNumber, 2);
    const UICourseItem& a = Item(2);
    EXPECT_EQ(a.courseNumber, 0);
    EXPECT_STREQ(a.name.get(), "Alpha Links");
    EXPECT_EQ(a.status, 1);
    EXPECT_STREQ(a.textA.get(), "Scotland");
    EXPECT_STREQ(a.textB.get(), "Sea links");
    EXPECT_STREQ(a.textE.get(), "Designer");
    EXPECT_EQ(a.numberC, 1902);
    EXPECT_EQ(a.numberD, 71);
    EXPECT_EQ(a.length, 7000);
    EXPECT_STREQ(a.logoName.get(), "logo_a");
    EXPECT_STREQ(a.pictureName.get(), "shot_a");
    // An open course carries four spaces as its price line, not an empty string.
    EXPECT_STREQ(a.price, "    ");
    // The kinds seen in these tests are 0 for a course of the table, 1 for the random course and 2
    // for a created one.
    EXPECT_EQ(a.kind, 0);
    // A course without a record keeps empty texts and no length.
    const UICourseItem& b = Item(0);
    EXPECT_STREQ(b.textA.get(), "");
    EXPECT_STREQ(b.textB.get(), "");
    EXPECT_EQ(b.length, 0);
    // The locked course carries its price line.
    const UICourseItem& c = Item(1);
    EXPECT_EQ(c.status, 0);
    EXPECT_STREQ(c.price, "Unlock for $25,000");
    EXPECT_FALSE(movie.Has("SetMetric iCSel"));
    EXPECT_EQ(gUICourseSelect.mRandomPosition, -1) << "no random course for a picker";

    // Metric units: 7,000 yards are 6,400 metres (6,400.8 cut), and the movie hears it once.
    gg.options.metric = 1;
    Build();
    // The item is fetched anew because the references taken above point into the list as it was
    // before this second build.
    EXPECT_EQ(Item(2).length, 6400);
    EXPECT_EQ(movie.Count("SetMetric iCSel"), 1);
}

TEST_F(CourseScreens, DisplayTextsOutsideTheirChunkOrUnendedAreEmpty) {
    // Five bytes: "ab" with its end at offsets 0 to 2, then "cd" at offset 3, which runs up to the
    // end of the chunk.
    std::vector<uint8_t> texts = {'a', 'b', 0, 'c', 'd'};  // the last text has no end
    std::vector<uint8_t> records;
    // Offset 3 leads to the unended text and offset 400 lies far outside the chunk. Together with
    // the overfilled text A below, each of the three texts fails in its own way.
    Record(records, "AAAA", "", 3, 0, 0, 7000, 400);
    // Text A fills all 24 bytes with no end.
    std::memset(records.data() + 4, 'x', 24);
    DiagCapture diag;
    // Asked before the chunks are loaded, which is the one moment this case can be seen.
    EXPECT_STREQ(CourseDisplay_Text(0), "") << "no texts loaded";
    LoadCourseDispInfoCallBack(MakeChunk(FourCC("CD_P"), records));
    LoadCourseDispSymbolInfoCallBack(MakeChunk(FourCC("CD_S"), texts));
    EXPECT_STREQ(CourseDisplay_Text(0), "ab");
    gUICourseSelect.mSelectionCallback = &RememberCourse;
    Build();
    EXPECT_STREQ(Item(2).textA.get(), "");
    EXPECT_STREQ(Item(2).textB.get(), "");
    EXPECT_STREQ(Item(2).textE.get(), "");
    // One message for each failure: 24 bytes is text A's field, the 5 bytes are the chunk that
    // offset 400 misses, and the last is text B's missing end.
    EXPECT_TRUE(diag.contains("inside 24 bytes"));
    EXPECT_TRUE(diag.contains("outside the 5 bytes"));
    EXPECT_TRUE(diag.contains("does not end inside"));
}

TEST_F(CourseScreens, CreatedCoursesOfEveryProfileInUseThenTheRandomCourse) {
    MakeCreated(0, 1, "Home Nine", 3);
    GetUserInfo(2)->mValid = 1;
    MakeCreated(2, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", -2);  // a name without an end in its 20 bytes
    MakeCreated(1, 0, "Unused profile", 1);                 // profile 1 is not in use
    DiagCapture diag;
    Build();
    // Three table courses, one created course each from profiles 0 and 2, and the random course
    // make six. The course of profile 1 is complete but stays out because the profile is not
    // valid.
    ASSERT_EQ(gUICourseSelect.mItems.count, 6);
    EXPECT_EQ(gUICourseSelect.mFirstCreated, 3);
    EXPECT_EQ(gUICourseSelect.mLastCreated, 4);
    EXPECT_EQ(gUICourseSelect.mRandomPosition, 5);
    EXPECT_STREQ(Item(3).name.get(), "Home Nine");
    EXPECT_EQ(Item(3).kind, 2);
    // Created courses are numbered on from the table's three in the order they are listed. This
    // one sits in slot 1 of its profile and is still number 3, so the number cannot be used as a
    // slot.
    EXPECT_EQ(Item(3).courseNumber, 3);
    EXPECT_STREQ(Item(3).logoName.get(), "cclogo3");
    EXPECT_STREQ(Item(3).pictureName.get(), "shot_random18.tga");
    EXPECT_STREQ(Item(4).name.get(), "ABCDEFGHIJKLMNOPQRST") << "cut at the record's 20 bytes";
    EXPECT_STREQ(Item(4).logoName.get(), "cclogo-2");
    EXPECT_TRUE(diag.contains("inside 20 bytes"));
    EXPECT_STREQ(Item(5).name.get(), "Random 18");
    EXPECT_EQ(Item(5).kind, 1);
    EXPECT_STREQ(Item(5).logoName.get(), "logo_random18.tga");
    Created(0, 1)->complete = 0;
    Created(2, 0)->complete = 0;
    Created(1, 0)->complete = 0;
}

TEST_F(CourseScreens, ChoosingACourseSetsTheGameOrRefuses) {
    MakeCreated(0, 2, "Home Nine", 0);
    // The list is now B, C, A, the created course and the random one, at positions 0 to 4. The
    // Choose calls below rely on these positions.
    Build();
    GaudLog gaud;
    // A locked course: the refusal sound and nothing else.
    Choose(1);
    gUICourseSelect.HandleInput(0x100);
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 2"), 1);
    EXPECT_FALSE(movie.Has("SetUpForToggleMenu iCSel"));
    // The movie not ready: nothing.
    movie.answer = "0";
    Choose(2);
    gUICourseSelect.HandleInput(0x100);
    EXPECT_FALSE(movie.Has("SetUpForToggleMenu iCSel"));
    // A real course: the game's course, the elimination card's name and the course options.
    movie.answer = "1";
    gUICourseSelect.HandleInput(0x100);
    EXPECT_TRUE(movie.Has("SetUpForToggleMenu iCSel"));
    EXPECT_EQ(game().GetCurrentCourse(), 0);
    EXPECT_STREQ(gUIEliminationScoreCard.mCourseName, "Alpha Links");
    EXPECT_EQ(gUIMenuToggle.mDepth, 1) << "the course options opened";
    // Closing and initialising the toggle menu brings its depth back to 0, so the next choice
    // opens its options from a clean start.
    gUIMenuToggle.Close();
    gUIMenuToggle.Init();
    // The created course: profile 0, slot 2.
    Choose(3);
    gUICourseSelect.UIShowCourseOptions();
    EXPECT_EQ(game().IsCustomCourse(), 1);
    // The list number 3 has been turned back into its owner and slot: profile 0 here and slot 2 in
    // customIndex.
    EXPECT_EQ(GameMgr()->GetGameMode()->m_customUserID, 0);
    EXPECT_EQ(game().customIndex, 2u);
    gUIMenuToggle.Close();
    gUIMenuToggle.Init();
    // The random course.
    Choose(4);
    gUICourseSelect.UIShowCourseOptions();
    // The created course was chosen just before, so this also checks that the random choice takes
    // the custom mark away again.
    EXPECT_EQ(game().IsCustomCourse(), 0);
    EXPECT_EQ(game().randomCourse, 1);
    gUIMenuToggle.Close();
    gUIMenuToggle.Init();
    Created(0, 2)->complete = 0;
}

TEST_F(CourseScreens, ACreatedCourseThatNoLongerExistsIsRefused) {
    MakeCreated(0, 0, "Gone Soon", 0);
    Build();
    USERMgr()->RestoreUserInfoPointersForRound(0);  // the profile itself, not the round's view of it
    Created(0, 0)->complete = 0;                     // deleted after the list was made
    DiagCapture diag;
    GaudLog gaud(&diag);
    Choose(3);
    // Input is switched off first so that the later check proves the refusal switches it on again.
    // Without that, the screen would stay deaf after a refused choice.
    gUICourseSelect.DisableInput();
    gUICourseSelect.UIShowCourseOptions();
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 2"), 1);
    EXPECT_FALSE(gUICourseSelect.mInputDisabled) << "input is back";
    EXPECT_EQ(game().IsCustomCourse(), 0);
    EXPECT_EQ(gUIMenuToggle.mDepth, 0) << "no options open";
    EXPECT_TRUE(diag.contains("no profile holds created course 3"));
}

TEST_F(CourseScreens, ThePickerCallsBackWithTheCourseOnce) {
    gUICourseSelect.mSelectionCallback = &RememberCourse;
    Build();
    Choose(0);
    gCallbackCourse = -99;
    gUICourseSelect.UISelectCourse();
    // The callback gets the course number, not the menu position: position 0 holds course 1.
    EXPECT_EQ(gCallbackCourse, 1);
    // The screen drops the callback once it has used it, so a later choice is an ordinary one
    // unless a picker sets it again.
    EXPECT_EQ(gUICourseSelect.mSelectionCallback, nullptr);
    EXPECT_EQ(gUIMenuToggle.mDepth, 0);
}

TEST_F(CourseScreens, ACourseIsOpenByTheTableThePasswordsOrAnyProfile) {
    // Each source is turned on alone and off again before the next, so every 1 below is owed to a
    // single source.
    const int bit = static_cast<int>(kUnlockFirstCourseBit) + 2;
    EXPECT_EQ(GM_vGetCourseStatus(0), 1) << "not locked in the table";
    EXPECT_EQ(GM_vGetCourseStatus(2), 0);
    PasswordManager::mPasswordUnlockInfo.SetBit(bit, true);
    EXPECT_EQ(GM_vGetCourseStatus(2), 1);
    PasswordManager::mPasswordUnlockInfo.SetBit(bit, false);
    GetUserInfo(3)->SetUnlockBit(bit, true);  // a profile not in use still counts
    EXPECT_EQ(GM_vGetCourseStatus(2), 1);
    GetUserInfo(3)->SetUnlockBit(bit, false);
}

TEST_F(CourseScreens, TheInfoButtonTogglesAndMovingClearsReadinessExceptAtTheEnds) {
    gUICourseSelect.mSelectionCallback = &RememberCourse;
    Build();
    gUICourseSelect.mShowInfo = 1;
    gUICourseSelect.HandleInput(0x200);
    gUICourseSelect.HandleInput(0x200);
    // The whole record is compared, so building the list in yards must not have written a line.
    // The first press leaves the info view for the description and the second returns to it.
    EXPECT_EQ(movie.lines, (std::vector<std::string>{"ShowCourseDesc iCSel", "ShowCourseInfo iCSel"}));
    struct Case {
        int32_t index, button;
        bool clears;
    };
    // Button 8 moves up and 4 down. With three items, up from 0 and down from 2 cannot move, so
    // the readiness of the movie's course is kept there.
    for (const Case& c : {Case{0, 8, false}, Case{2, 4, false}, Case{1, 8, true}, Case{1, 4, true}}) {
        SCOPED_TRACE(c.index * 100 + c.button);
        movie.lines.clear();
        Choose(c.index);
        // Starts from the description view, which shows that an up or down press returns to the
        // info view even where the cursor stays put.
        gUICourseSelect.mShowInfo = 0;
        EXPECT_EQ(gUICourseSelect.HandleInput(c.button), 0);
        EXPECT_EQ(movie.Has("ClearReadyForOptions iCSel"), c.clears);
        EXPECT_TRUE(movie.Has("ShowCourseInfo iCSel"));
        EXPECT_EQ(gUICourseSelect.mShowInfo, 1);
    }
}

// ---- hole select ----

TEST_F(CourseScreens, HoleSelectWrapsInItsRowAndClosesOnTheTickedHoles) {
    // The last argument allows ticking holes. It also picks the help text, "hole" here and "vtsp"
    // when it is 0.
    gUIHoleSelect.ShowHoleSelect(nullptr, 1, 1);
    EXPECT_TRUE(movie.Has("ShowControllerHelpText _root.iTbox hole"));
    gUIHoleSelect.SetLevelItems();
    gUIHoleSelect.InitMenuParams();
    UIExternCircleMenuIterator& c = gUIHoleSelect.mCursor;
    c.ActivateItem(5, 1);
    gUIHoleSelect.HandleInput(2);
    EXPECT_EQ(c.mActiveIndex, 3) << "right from the third column goes back to the first of the row";
    gUIHoleSelect.HandleInput(1);
    EXPECT_EQ(c.mActiveIndex, 5);
    // Labels and par of the item shown.
    UiMenuItemDefaultDst item{};
    gUIHoleSelect.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&item), nullptr, 5, "a");
    EXPECT_STREQ(item.line1, "Hole 6");
    // The item index counts from 0 and the label from 1, so index 5 reads "Hole 6" while its par
    // is taken from kPlainPars[5].
    EXPECT_EQ(gUIHoleSelect.mShownPar, kPlainPars[5]);

    // No tick: the hole of the answer is played.
    GameModeBase& mode = *GameMgr()->GetGameMode();
    mode.SelectHoleSet(0);
    // The answer is a hole index from 0. Hole set 0 is selected again before each close, so the
    // loop reads what this close wrote.
    gUIHoleSelect.onClose(UIResponseValue(7));
    for (int h = 0; h < 18; ++h) EXPECT_EQ(game().holeSelected[h], h == 7 ? 1 : 0) << h;
    // Ticks win over the answer.
    gUIHoleSelect.ShowHoleSelect(nullptr, 1, 1);
    c.ActivateItem(2, 1);
    // 0x800 ticks the hole under the cursor, here 2 and then 4. The same answer 7 is handed over
    // afterwards and must have no effect.
    gUIHoleSelect.HandleInput(0x800);
    c.ActivateItem(4, 1);
    gUIHoleSelect.HandleInput(0x800);
    mode.SelectHoleSet(0);
    gUIHoleSelect.onClose(UIResponseValue(7));
    for (int h = 0; h < 18; ++h) EXPECT_EQ(game().holeSelected[h], h == 2 || h == 4 ? 1 : 0) << h;
    // Cancel goes back to the course select's toggle menu.
    gUIHoleSelect.onClose(UIResponseValue(-1));
    EXPECT_TRUE(movie.Has("ComeBackFromToggleMenu iCSel"));
}

// The D-pad on the grid of three columns and six rows: LEFT and RIGHT wrap inside the row, UP and DOWN move a
// row and are refused (the refusal sound, nothing moves) at the top and bottom rows.
TEST_F(CourseScreens, HoleSelectMovesOnItsGridAndRefusesToLeaveIt) {
    constexpr int32_t kLeft = 1, kRight = 2, kDown = 4, kUp = 8;
    struct Move {
        int32_t from, button, to;
        const char* sound;
    };
    // An index is row * 3 + column, so 15 to 17 form the bottom row. From 16, LEFT gives 15, and
    // from 17, RIGHT wraps to 15 rather than going on. Sound 0 marks a move and sound 2 a refusal.
    const Move moves[] = {
        {0, kDown, 3, "Gaud_PlayUISound 0"},   {12, kDown, 15, "Gaud_PlayUISound 0"},
        {15, kDown, 15, "Gaud_PlayUISound 2"}, {17, kDown, 17, "Gaud_PlayUISound 2"},
        {4, kUp, 1, "Gaud_PlayUISound 0"},     {1, kUp, 1, "Gaud_PlayUISound 2"},
        {0, kLeft, 2, "Gaud_PlayUISound 0"},   {16, kLeft, 15, "Gaud_PlayUISound 0"},
        {17, kRight, 15, "Gaud_PlayUISound 0"}, {6, kRight, 7, "Gaud_PlayUISound 0"},
    };
    gUIHoleSelect.ShowHoleSelect(nullptr, 1, 1);
    gUIHoleSelect.SetLevelItems();
    gUIHoleSelect.InitMenuParams();
    UIExternCircleMenuIterator& c = gUIHoleSelect.mCursor;
    for (const Move& m : moves) {
        SCOPED_TRACE(testing::Message() << "from " << m.from << " button " << m.button);
        c.ActivateItem(m.from, 1);
        // A new log for each move, so the count of one belongs to this press alone.
        GaudLog gaud;
        EXPECT_EQ(gUIHoleSelect.HandleInput(m.button), 0);
        EXPECT_EQ(c.mActiveIndex, m.to);
        EXPECT_EQ(gaud.Count(m.sound), 1);
        EXPECT_EQ(c.mFirstRow, 0) << "the six rows never scroll";
    }
}

TEST_F(CourseScreens, HoleSelectWithoutTicksAllowedIgnoresTheTickButton) {
    gUIHoleSelect.ShowHoleSelect(&gUIOptions.mHoleSelOptResponseHandler2, -1, 0);
    EXPECT_TRUE(movie.Has("ShowControllerHelpText _root.iTbox vtsp"));
    gUIHoleSelect.HandleInput(0x800);
    for (uint8_t t : gUIHoleSelect.mTicked) EXPECT_EQ(t, 0);
}

// ---- create-a-course ----

class CreateACourse : public CourseScreens {
protected:
    void SetUp() override {
        CourseScreens::SetUp();
        CreatedCourseInfo_t* c = Created(0, 0);
        std::memset(c, 0, sizeof *c);
        // -1 marks a round hole not chosen yet. The zeros left by the memset would not do, since 0
        // is itself a hole index.
        for (int h = 0; h < 18; ++h) c->holes[h] = -1;
        // Only course 1 is open to the profile.
        for (int course = 0; course < 3; ++course)
            GetUserInfo(0)->SetUnlockBit(static_cast<int>(kUnlockFirstCourseBit) + course, course == 1);
        // Courses 0 and 1 are not locked in the table, but the editor's random draw goes by the
        // profile's own bits, so with these it can draw from course 1 alone.
        manager_.courseSlot = 0;
    }
    void TearDown() override {
        std::memset(Created(0, 0), 0, sizeof(CreatedCourseInfo_t));
        CourseScreens::TearDown();
    }
    // The grid open on slot 0 (its items shown once).
    void OpenGrid() {
        // The editor is global and keeps these flags from an earlier opening. Done selecting
        // itself happens once per opening, so a stale flag would change what the test sees.
        gUICreateACourse.mDoneSelected = gUICreateACourse.mEditingExisting = gUICreateACourse.mItemsShown = 0;
        gUICreateACourse.PushLevel(nullptr, nullptr, 18, true);
        gUICreateACourse.SetLevelItems();
        gUICreateACourse.InitMenuParams();
        UICreateACourse::DstMenuItem_crac item{};
        gUICreateACourse.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&item), nullptr, 0, "a");
    }
    // Gives the first round holes the matching holes of course 1. It writes the record directly
    // and does not touch the editor's own status, so a test calls RefreshCourseStatus afterwards.
    static void Fill(int holes) {
        for (int h = 0; h < holes; ++h) {
            Created(0, 0)->holes[h] = static_cast<int8_t>(h);
            Created(0, 0)->words[h] = 1;
        }
    }
    static int32_t Hole() { return gUICreateACourse.CurrentHole(); }
};

TEST_F(CreateACourse, BlankAndUnderscoreNamesAreRefusedAndTheKeyboardReopens) {
    for (const char* name : {"   ", "_ _", ""}) {
        SCOPED_TRACE(name);
        gUICreateACourse.GetCourseName();
        gUIVirtualKeyboard.mText.Set(name);
        // Stands in for the player accepting the text. The callback is then called by hand, as the
        // keyboard would call it on closing.
        gUIVirtualKeyboard.mAccepted = 1;
        UICreateACourse::UICreateACourseBackFromKeyBoardCB();
        EXPECT_STREQ(gUIMemCardConfirmPopup.mMessage, "That name cannot be used.");
        EXPECT_EQ(gUICreateACourse.mDepth, 0);
        // The callback is called on the next line, so the test has to stop here if it is missing.
        ASSERT_NE(gUIMemCardConfirmPopup.mCallback, nullptr);
        gUIMemCardConfirmPopup.mCallback();  // the answer reopens the keyboard on the default name
        EXPECT_STREQ(gUIVirtualKeyboard.mText.c_str(), "Course name");
        gUIMemCardConfirmPopup.Hide();
    }
    // Spaces and underscores are refused only when nothing else is in the name. Here letters are
    // present, and the name is stored as typed, outer spaces included.
    gUIVirtualKeyboard.mText.Set(" my_links ");
    gUIVirtualKeyboard.mAccepted = 1;
    UICreateACourse::UICreateACourseBackFromKeyBoardCB();
    EXPECT_STREQ(Created(0, 0)->name, " my_links ");
    EXPECT_EQ(gUICreateACourse.mDepth, 1) << "the grid opened";
}

TEST_F(CreateACourse, DoneIsSelectedOnceTheCourseIsCompleteAndDownFromHoleEight) {
    OpenGrid();
    // Leaves the last round hole at -1, one short of a complete course.
    Fill(17);
    gUICreateACourse.RefreshCourseStatus();
    EXPECT_EQ(gUICreateACourse.mComplete, 0);
    // Down from round hole 8 of an incomplete course moves to hole 9.
    gUICreateACourse.mCursor.ActivateItem(8, 1);
    gUICreateACourse.HandleInput(4);
    EXPECT_EQ(Hole(), 9);
    EXPECT_EQ(gUICreateACourse.mDoneSelected, 0);
    // The last hole chosen: complete, Done selected by itself once.
    gUICreateACourse.mCursor.ActivateItem(17, 1);
    Created(0, 0)->words[17] = 1;
    gUICreateACourse.SelectHole(3);
    EXPECT_EQ(gUICreateACourse.mComplete, 1);
    EXPECT_EQ(Created(0, 0)->complete, 1);
    // Holes 0 to 17 add up to 72. Round hole 17 now plays hole 3, so the par of hole 17 goes out
    // of the sum and that of hole 3 comes in a second time.
    EXPECT_EQ(gUICreateACourse.mTotalPar, 72 - kPlainPars[17] + kPlainPars[3]);
    EXPECT_EQ(gUICreateACourse.mDoneSelected, 1);
    EXPECT_EQ(movie.Count("SelectDone icrac"), 1);
    gUICreateACourse.HandleInput(8);
    EXPECT_EQ(gUICreateACourse.mDoneSelected, 0);
    // Completion selects Done a single time. Without that limit, a refresh would pull the cursor
    // back to Done each time the player moves up to change a hole.
    gUICreateACourse.RefreshCourseStatus();
    EXPECT_EQ(gUICreateACourse.mDoneSelected, 0) << "not again";
    // Down from round hole 8 of a complete course selects Done.
    gUICreateACourse.mCursor.ActivateItem(8, 1);
    gUICreateACourse.HandleInput(4);
    EXPECT_EQ(gUICreateACourse.mDoneSelected, 1);
    // Accepting Done saves the profile.
    gUICreateACourse.HandleInput(0x100);
    // The request is read from the fixture's own record, which SetUp put behind gMemCardMgr.
    EXPECT_EQ(gMemCardMgr->m_eAction, 0x10001);
}

TEST_F(CreateACourse, ARoundHoleNotChosenShowsParZero) {
    OpenGrid();
    UICreateACourse::DstMenuItem_crac item{};
    DiagCapture diag;
    gUICreateACourse.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&item), nullptr, 4, "a");
    EXPECT_EQ(item.hole, -1);
    // With hole -1 there is no par to look up, so the item must show 0 instead of using -1 as an
    // index.
    EXPECT_EQ(item.par, 0);
    EXPECT_EQ(item.index, 4);
    EXPECT_STREQ(item.label.get(), "a");
}

TEST_F(CreateACourse, BackingOutClearsAnIncompleteCourseAndKeepsACompleteOne) {
    OpenGrid();
    Fill(5);
    gUICreateACourse.RefreshCourseStatus();
    // The logo lives in the editor as well as in the record. Backing out wipes the holes and
    // course numbers, yet the record must end up with this logo.
    gUICreateACourse.mPic = 2;
    gUICreateACourse.HandleInput(0x10);
    for (int h = 0; h < 18; ++h) EXPECT_EQ(Created(0, 0)->holes[h], -1) << h;
    EXPECT_EQ(Created(0, 0)->words[0], 0);
    EXPECT_EQ(Created(0, 0)->logo, 2) << "back to the keyboard with the logo kept";

    OpenGrid();
    Fill(18);
    gUICreateACourse.RefreshCourseStatus();
    gUICreateACourse.HandleInput(0x10);
    EXPECT_EQ(Created(0, 0)->holes[17], 17);
    EXPECT_EQ(Created(0, 0)->complete, 1);
}

TEST_F(CreateACourse, SaveResultsCloseOrKeepTheScreen) {
    struct Case {
        int32_t result;
        int32_t depth;
        uint8_t savedAgain;
    };
    // Results 0 and 1 both close the editor. With -1 it stays open at depth 1 and sets
    // mSavedAgain.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 0}, Case{-1, 1, 1}}) {
        SCOPED_TRACE(c.result);
        OpenGrid();
        UICreateACourse::CRACSaveGameCB(c.result);
        EXPECT_EQ(gUICreateACourse.mDepth, c.depth);
        EXPECT_EQ(gUICreateACourse.mSavedAgain, c.savedAgain);
        // The -1 case leaves the grid open, and a further OpenGrid would push a second level onto
        // it.
        gUICreateACourse.Close();
        gUICreateACourse.Init();
    }
}

TEST_F(CreateACourse, TheRandomHoleComesFromACourseOpenToTheProfile) {
    OpenGrid();
    // Twenty draws over 18 round holes: the last two come back to holes 0 and 1, so drawing over a
    // hole already chosen is covered too.
    for (int i = 0; i < 20; ++i) {
        gUICreateACourse.mCursor.ActivateItem(i % 18, 1);
        gUICreateACourse.HandleInput(0x400);
        EXPECT_EQ(Created(0, 0)->words[i % 18], 1);
        EXPECT_GE(Created(0, 0)->holes[i % 18], 0);
        EXPECT_LT(Created(0, 0)->holes[i % 18], 18);
    }
    // None open: the refusal sound and nothing drawn.
    GetUserInfo(0)->SetUnlockBit(static_cast<int>(kUnlockFirstCourseBit) + 1, false);
    // The loop has already filled this hole, so it is emptied to make a wrong draw visible.
    Created(0, 0)->holes[0] = -1;
    // All 18 round holes are filled by now, and a complete course selects Done. It is taken off
    // again so the press applies to the hole under the cursor.
    gUICreateACourse.mDoneSelected = 0;
    gUICreateACourse.mCursor.ActivateItem(0, 1);
    DiagCapture diag;
    GaudLog gaud(&diag);
    gUICreateACourse.HandleInput(0x400);
    EXPECT_EQ(Created(0, 0)->holes[0], -1);
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 2"), 1);
    EXPECT_TRUE(diag.contains("no course is open"));
}

TEST_F(CreateACourse, TheSlotPopupListsNamesOrKeysAndLeadsToTheKeyboard) {
    MakeCreated(0, 1, "Old Course", 0);
    gUICreateACourse.Show();
    // An empty slot shows a string key, counted from 1, and a used slot shows the course's own
    // name. Both go through the same label field.
    EXPECT_STREQ(gCourseSlotArray[0].labelKey.get(), "UI_Slot1");
    EXPECT_STREQ(gCourseSlotArray[1].labelKey.get(), "Old Course");
    EXPECT_EQ(gUIPopupMenuVert.mDepth, 1);
    EXPECT_STREQ(gUIPopupMenuVert.mPrompt, "Pick a slot");
    gUICreateACourse.mPic = 4;
    // The answer is the slot index from 0, so 1 picks the slot labelled "Old Course". That slot
    // becomes the current one, takes the logo and opens the keyboard on its present name.
    gUICreateACourse.mChooseSlotHandler.onClose(UIResponseValue(1));
    EXPECT_EQ(manager_.courseSlot, 1);
    EXPECT_EQ(Created(0, 1)->logo, 4);
    EXPECT_EQ(gUICreateACourse.mEditingExisting, 1);
    EXPECT_STREQ(gUIVirtualKeyboard.mText.c_str(), "Old Course");
    Created(0, 1)->complete = 0;
}

}  // namespace
