// The virtual keyboard against a small movie: opening and its limits, typing, the caret, backspace,
// shift, caps lock and the alternate layer, the keys that accept, cancel and close, the attached
// keyboard's US mapping, the key captions and their four-keys-a-frame update, and the UTF-8 counting.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Locale.h"
#include "platform/host/InputSource.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GaudLog.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/ZfxCompiler.h"
#include "ui/UIVirtualKeyboard.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifCIH.h"
#include "uiruntime/ZifStreamSupport.h"

namespace {

using L = std::vector<std::string>;

bool Has(const L& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

int Count(const L& lines, const std::string& prefix) {
    int n = 0;
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) ++n;
    return n;
}

const uint8_t* U(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

// ---- UTF-8 counting ----------------------------------------------------------------------------------------

TEST(KeyboardUtf8, CharacterPositionsLengthsAndCounts) {
    struct Index {
        const char* text;
        int32_t n;
        int32_t at;
    } indexes[] = {
        {"abc", 0, 0},           {"abc", -2, 0},          {"abc", 2, 2},           {"abc", 9, 3},
        {"a\xC3\xA9" "b", 2, 3}, {"\xE2\x82\xACx", 1, 3}, {"a\x85" "b", 2, 2},     {"a\x85" "b", 3, 3},
        {"a\xC3x", 2, 1},        {"a\xE2\x82x", 3, 1},    {"a\x80" "b", 2, 2},     {"a\xF0" "b", 3, 2},
        {"", 4, 0},
    };
    for (const Index& c : indexes) EXPECT_EQ(IndexToUTF8Index(U(c.text), c.n), c.at) << c.text << " " << c.n;

    struct Length {
        const char* text;
        int32_t last;
        int32_t characters;
    } lengths[] = {
        {"", 0, 0},          {"abc", 1, 3},          {"a\xC3\xA9", 2, 2},  {"a\xE2\x82\xAC", 3, 2},
        {"a\x85", 1, 2},     {"a\xC3", 2, 1},        {"a\xE2\x82", 3, 1},  {"a\x80" "bc", 1, 1},
        {"ab\xC3x", 2, 2},   {"\xC3\xA9\xE2\x82\xAC" "a", 1, 3},
    };
    for (const Length& c : lengths) {
        EXPECT_EQ(GetLastUtf8CharacterLength(U(c.text)), c.last) << c.text;
        EXPECT_EQ(GetLogicalStrlen(U(c.text)), c.characters) << c.text;
    }
}

// ---- The keyboard against its movie ------------------------------------------------------------------------

std::string Trace(const std::string& name, const std::string& arg = "") {
    if (arg.empty()) return "      function " + name + "\n        push \"" + name + "\"\n        trace\n      end\n";
    return "      function " + name + " " + arg + "\n        push \"" + name + " \"\n        push \"" + arg +
           "\"\n        getvariable\n        add2\n        trace\n      end\n";
}

// The keyboard clip "ikbrd" traces its functions ("UpdateMenuItem" with the key slot and caption), holds
// the text field "tb" at x 50 and the caret "crs"; "kbrd.kbrd" moves the highlight to its variable "next"; "iTbox"
// traces the help text calls.
std::string KeyboardMovieText() {
    const std::string keyFunctions =
        Trace("UpdateKeyboardText") + Trace("UpdateTextBox") + Trace("KeyPress") + Trace("UpdateMenuItems") +
        Trace("ShowMenu1") + Trace("HideMenu1") +
        "      function UseScrollBar\n        push \"0\"\n        return\n      end\n"
        "      function UpdateMenuItem\n        push \"UpdateMenuItem \"\n        push \"extern\"\n"
        "        getvariable\n        push \"kbrd_mai\"\n        getmember\n        add2\n        push \" \"\n"
        "        add2\n        push \"extern\"\n        getvariable\n        push \"kbrd_ks\"\n        getmember\n"
        "        add2\n        trace\n      end\n";
    return "movie \"keyboard\"\n"
           "period 20\n"
           "shape 1 rect 0 0 10 10\n"
           "sprite 2\n  frame\n    place 1 1\n    actions\n      stop\n    end\nend\n"
           "text 40 bounds 0 0 200 20\n"
           "sprite 3\n  frame\n    place 1 40 name \"tb\" at 50 0\n    place 2 2 name \"crs\" at 0 0\n"
           "    actions\n" +
           keyFunctions +
           "      stop\n    end\nend\n"
           "sprite 4\n  frame\n    actions\n" +
           Trace("ShowControllerHelpText", "h") + Trace("ClearHelpText", "h") +
           "      stop\n    end\nend\n"
           "sprite 5\n  frame\n    actions\n"
           "      function HandleInput b\n        push \"extern\"\n        getvariable\n        push \"kbrd_ki\"\n"
           "        push \"next\"\n        getvariable\n        setmember\n        push \"in \"\n        push \"b\"\n"
           "        getvariable\n        add2\n        trace\n        push \"1\"\n        return\n      end\n"
           "      stop\n    end\nend\n"
           "sprite 6\n  frame\n    place 1 5 name \"kbrd\" at 0 0\n    actions\n      stop\n    end\nend\n"
           "root\n  frame\n"
           "    place 1 3 name \"ikbrd\" at 0 0\n"
           "    place 2 4 name \"iTbox\" at 0 0\n"
           "    place 3 6 name \"kbrd\" at 0 0\n"
           "    actions\n"
           "      function OpenScreen s\n      end\n"
           "      function OnCloseScreen s\n      end\n"
           "      function CloseScreen s\n      end\n"
           "      stop\n    end\nend\n";
}

// The US grid the attached keyboard maps onto, as key captions: lower and upper case per key.
struct UsKey {
    int key;
    char lower;
    char upper;
};
std::vector<UsKey> UsGrid() {
    std::vector<UsKey> keys;
    const char* lower[] = {"`1234567890-=", "qwertyuiop[]", "asdfghjkl;", "zxcvbnm,./"};
    const char* upper[] = {"~!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:", "ZXCVBNM<>?"};
    const int first[] = {0, 15, 29, 43};
    for (int r = 0; r < 4; ++r)
        for (size_t i = 0; i < std::strlen(lower[r]); ++i)
            keys.push_back({first[r] + static_cast<int>(i), lower[r][i], upper[r][i]});
    return keys;
}

std::string CaptionKey(int key, char kase, char layer) {
    char name[24];
    std::snprintf(name, sizeof name, "UI_key_%02d_%c%c", key, kase, layer);
    return name;
}

class Keyboard : public ZifMovieTest {
protected:
    void SetUp() override {
        ZifMovieTest::SetUp();
        traces.clear();
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(zfxw::CompileMovie(KeyboardMovieText(), "keyboard.zfx", bytes, error)) << error;
        ASSERT_GE(Load(Keep(bytes)), 0);
        gZifFuncs.debugPrint = &TraceLine;
        ZifUpdate(20);
        savedLanguage_ = currentLanguage;
        Locale_Reset();
        InstallCaptions({});
        gUIVirtualKeyboard.Init();
        accepts = cancels = 0;
    }
    void TearDown() override {
        gUIVirtualKeyboard.Close();
        gUIVirtualKeyboard.mState = ZifScreenSubscriber::kClosed;
        for (UIMenuLevel& l : gUIVirtualKeyboard.mLevels) l = UIMenuLevel{};
        Locale_Reset();
        currentLanguage = savedLanguage_;
        ZifMovieTest::TearDown();
    }
    // The US grid's captions in the normal layer, "ä"/"Ä" on key 15 in the alternate layer, plus extra.
    static void InstallCaptions(const std::vector<text::StringEntry>& extra, int language = 0) {
        std::vector<text::StringEntry> entries = extra;
        auto has = [&](const std::string& k) {
            for (const text::StringEntry& e : entries)
                if (e.key == k) return true;
            return false;
        };
        for (const UsKey& k : UsGrid()) {
            if (!has(CaptionKey(k.key, 'l', 'n'))) entries.push_back({CaptionKey(k.key, 'l', 'n'), std::string(1, k.lower)});
            if (!has(CaptionKey(k.key, 'u', 'n'))) entries.push_back({CaptionKey(k.key, 'u', 'n'), std::string(1, k.upper)});
        }
        if (!has(CaptionKey(15, 'l', 'a'))) entries.push_back({CaptionKey(15, 'l', 'a'), "\xC3\xA4"});
        if (!has(CaptionKey(15, 'u', 'a'))) entries.push_back({CaptionKey(15, 'u', 'a'), "\xC3\x84"});
        if (!has(CaptionKey(53, 'l', 'n'))) entries.push_back({CaptionKey(53, 'l', 'n'), "\xC3\xA9"});
        // The quick messages are looked up as "UI_key_extend_000" raised by 0 ... 10: "UI_key_extend_0" on.
        for (int i = 0; i <= 10; ++i) {
            char key[24];
            std::snprintf(key, sizeof key, "UI_key_extend_%d", i);
            if (!has(key)) entries.push_back({key, std::string("Q") + std::to_string(i)});
        }
        Locale_Reset();
        uitest::KeepStringTable(language, entries);
        uitest::UseLanguage(language);
    }
    // One frame of the UI with every animation wait answered.
    L Frame() {
        traces.clear();
        for (const char* s : {"kbrd_ac", "kbBG_ac"}) zifSetExternVariable(s, "1");
        ZIF_vUpdate(20);
        return traces;
    }
    L Settle(int n = 20) {
        L all;
        for (int i = 0; i < n; ++i) {
            for (const std::string& t : Frame()) all.push_back(t);
            if (gUIVirtualKeyboard.mSequence.IsSequenceComplete()) break;
        }
        return all;
    }
    L Open(const char* text, int32_t bytes = -1, int32_t characters = -1,
           UIVirtualKeyboard::eQuickMessageKeysVisibility quick = UIVirtualKeyboard::kQuickMessageKeysHidden,
           uint8_t locked = 0) {
        traces.clear();
        gUIVirtualKeyboard.ShowVirtualKeyboard(text, bytes, characters, UIVirtualKeyboard::DEFAULT_RING_STATE, quick,
                                               locked);
        L all = traces;
        for (const std::string& t : Settle()) all.push_back(t);
        gUIVirtualKeyboard.mAcceptCallback = &OnAccept;
        gUIVirtualKeyboard.mCancelCallback = &OnCancel;
        return all;
    }
    static void Choose(int32_t key) {
        gUIVirtualKeyboard.mCursor.ActivateItem(key, 0);
        gUIVirtualKeyboard.HandleInput(UIVirtualKeyboard::kButtonChoose);
    }
    static std::string Text() { return gUIVirtualKeyboard.mText.c_str(); }
    // The counts always describe the text.
    static void ExpectConsistent(const std::string& where) {
        const UIVirtualKeyboard& k = gUIVirtualKeyboard;
        EXPECT_EQ(k.mByteLength, static_cast<int32_t>(std::strlen(k.mText.c_str()))) << where;
        EXPECT_EQ(k.mCharacterCount, GetLogicalStrlen(U(k.mText.c_str()))) << where;
    }
    static void TraceLine(const char* format, ...) {
        va_list args;
        va_start(args, format);
        char line[512];
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        std::string s(line);
        while (!s.empty() && s.back() == '\n') s.pop_back();
        if (s.rfind("ZifTrace: ", 0) == 0) traces.push_back(s.substr(10));
    }
    static void OnAccept() { ++accepts; }
    static void OnCancel() { ++cancels; }
    static inline L traces;
    static inline int accepts = 0;
    static inline int cancels = 0;
    int32_t savedLanguage_ = 0;
};

TEST_F(Keyboard, OpeningShowsTheGridTheHelpTextAndTheFirstKey) {
    EXPECT_EQ(gUIVirtualKeyboard.mState, ZifScreenSubscriber::kClosed | ZifScreenSubscriber::kAnyState);
    gUIVirtualKeyboard.mOpenerWord = 5;
    const L opened = Open("Name");
    EXPECT_EQ(gUIVirtualKeyboard.mOpenerWord, 0);
    EXPECT_TRUE(Has(opened, "ShowControllerHelpText virKey"));
    EXPECT_TRUE(Has(opened, "ShowMenu1"));
    EXPECT_TRUE(Has(opened, "UpdateMenuItems"));
    const UIVirtualKeyboard& k = gUIVirtualKeyboard;
    EXPECT_EQ(k.mCursor.Count(), 59);
    EXPECT_EQ(k.mExtended, 0);
    EXPECT_EQ(k.mCursor.Columns(), 14);
    EXPECT_EQ(k.HighlightedKey(), 0);
    EXPECT_EQ(Text(), "Name");
    EXPECT_EQ(k.mCharacterCount, 4);
    EXPECT_EQ(k.mAccepted, 0);
    EXPECT_NE(k.mState & ZifScreenSubscriber::kOpen, 0u);
    float caret = 0;
    ZifGetInternalVariable("ikbrd.crs._x", &caret);
    EXPECT_EQ(caret, 46.0f) << "the text field's x, the width before the caret (0), less 4";

    // The movie reads the keyboard's variables through the extern object.
    auto read = [](const char* name) {
        ZifExternValue v;
        zifGetExternVariable(name, &v);
        return v;
    };
    EXPECT_STREQ(read("kbrd_rl").text, "on");
    EXPECT_STREQ(read("kbrd_tb").text, "Name");
    EXPECT_EQ(read("kbrd_xtnd").i, 0);
    for (const char* name : {"kbrd_mai", "kbrd_mi", "kbrd_mn", "kbrd_ks", "kbrd_ml", "kbrd_ki", "kbrd_update"}) {
        ZifExternValue v;
        EXPECT_TRUE(zifGetExternVariable(name, &v)) << name;
    }

    gUIVirtualKeyboard.mOpenerWord = 7;
    gUIVirtualKeyboard.HandleInput(UIVirtualKeyboard::kButtonCancel);
    EXPECT_EQ(gUIVirtualKeyboard.mOpenerWord, 0) << "hiding clears the opener's word";
    Settle();
    Open("", -1, -1, UIVirtualKeyboard::kQuickMessageKeysShown);
    EXPECT_EQ(gUIVirtualKeyboard.mCursor.Count(), 81);
    EXPECT_EQ(gUIVirtualKeyboard.mExtended, 1);
}

TEST_F(Keyboard, LimitsAreHeldAndTheOpeningTextIsCutAtACharacter) {
    struct Case {
        const char* text;
        int32_t bytes, characters;
        int32_t byteLimit, characterLimit;
        const char* kept;
        bool diagnostic;
    } cases[] = {
        {"abc", -1, -1, 256, 256, "abc", false},
        {"abc", 10, -1, 10, 10, "abc", false},
        {"abc", -1, 2, 256, 2, "ab", true},
        {"abc", 300, -1, 256, 256, "abc", true},
        {"abc", 0, -1, 1, 1, "", true},
        {"abc", -7, -1, 1, 1, "", true},
        {"abcdef", 4, -1, 4, 4, "abc", true},
        {"a\xC3\xA9" "b", 3, -1, 3, 3, "a", true},
        {"a\xC3\xA9" "b", 4, -1, 4, 4, "a\xC3\xA9", true},
        {"abc", 10, 20, 10, 10, "abc", true},
        {"abc", 10, -5, 10, 0, "", true},
        {"a\xC3xyz", -1, -1, 256, 256, "a", true},
        {nullptr, -1, -1, 256, 256, "", false},
    };
    for (const Case& c : cases) {
        DiagCapture diag;
        gUIVirtualKeyboard.ShowVirtualKeyboard(c.text, c.bytes, c.characters, "on",
                                               UIVirtualKeyboard::kQuickMessageKeysHidden, 0);
        const std::string name = std::string(c.text ? c.text : "(none)") + std::string(" ") + std::to_string(c.bytes) + " " +
                                 std::to_string(c.characters);
        EXPECT_EQ(gUIVirtualKeyboard.mByteLimit, c.byteLimit) << name;
        EXPECT_EQ(gUIVirtualKeyboard.mCharacterLimit, c.characterLimit) << name;
        EXPECT_EQ(Text(), c.kept) << name;
        ExpectConsistent(name);
        EXPECT_EQ(diag.contains("keyboard:"), c.diagnostic) << name;
        gUIVirtualKeyboard.Hide();
        Settle();
    }
}

// The host's keyboard types into the on-screen keyboard while it is up, also when a screen that lets the
// buttons through to it has opened above it on the listener stack (as the golfer editor's face page does
// over the name keyboard); once the keyboard is hidden nothing typed reaches it.
TEST_F(Keyboard, TheHostsTypingReachesItUnderAScreenThatLetsButtonsThrough) {
    struct PassThrough : ZifControllerListener {
        int32_t HandleInput(int32_t) override { return 1; }
    };
    for (bool covered : {false, true}) {
        SCOPED_TRACE(covered ? "under a pass-through screen" : "on top");
        Open("ABC");
        PassThrough above;
        if (covered) {
            above.EnableInput();
            above.ControllerListen();
        }
        ASSERT_TRUE(InputSource_Typing());
        for (char c : std::string("Rob")) InputSource_QueueTyped(c);
        Frame();
        EXPECT_EQ(Text(), "Rob");
        if (covered) above.ControllerRelease();
        gUIVirtualKeyboard.Hide();
        Settle();
        EXPECT_FALSE(InputSource_Typing());
        InputSource_QueueTyped('x');
        Frame();
        EXPECT_EQ(Text(), "Rob");
    }
}

TEST_F(Keyboard, TypingMovingTheCaretAndBackspace) {
    struct Case {
        const char* opening;
        int32_t bytes, characters;
        std::vector<std::string> steps;  // "<" caret left, ">" caret right, "B" backspace, else typed
        const char* text;
        int32_t caret;
    } cases[] = {
        {"ABC", -1, -1, {"x"}, "x", 1},                       // the first key replaces the text
        {"ABC", -1, -1, {"<", "x"}, "xABC", 1},               // a caret move first keeps it
        {"ABC", -1, -1, {">", "x"}, "AxBC", 2},
        {"abc", -1, 3, {">", "x"}, "axb", 2},                 // the last character makes room
        {"", -1, -1, {"\xC3\xA9"}, "\xC3\xA9", 1},
        {"", -1, -1, {"\xC3\xA9", "B"}, "", 0},
        {"abc", -1, -1, {">", ">", ">", "B"}, "ab", 2},
        {"abc", -1, -1, {">", "B", "B"}, "bc", 0},            // backspace at the start is refused
        {"ab", 4, -1, {">", ">", "\xC3\xA9"}, "ab", 2},       // no room at the caret
        {"abc", 4, -1, {">", "\xC3\xA9"}, "a\xC3\xA9", 2},    // characters after the caret pushed off
        {"ABC", -1, -1, {">", "a|b"}, "ABC", 1},               // "|" is never typed
        {"ab", -1, 2, {">", ">", "x"}, "ab", 2},               // the caret at the character limit
        {"a\xC3\xA9" "b", -1, -1, {">", ">", ">", ">", "B"}, "a\xC3\xA9", 2},
        {"a\x85" "b", -1, -1, {">", ">", ">", "x"}, "a\x85" "bx", 4},  // byte 133 is one caret step
    };
    for (const Case& c : cases) {
        Open(c.opening, c.bytes, c.characters);
        std::string name = c.opening;
        for (const std::string& s : c.steps) {
            name += " [" + s + "]";
            if (s == "<") gUIVirtualKeyboard.CaretLeft();
            else if (s == ">") gUIVirtualKeyboard.CaretRight();
            else if (s == "B") gUIVirtualKeyboard.BackSpace();
            else gUIVirtualKeyboard.AddUtf8Character(s.c_str());
            ExpectConsistent(name);
        }
        EXPECT_EQ(Text(), c.text) << name;
        EXPECT_EQ(gUIVirtualKeyboard.mCaret, c.caret) << name;
        gUIVirtualKeyboard.Hide();
        Settle();
    }
}

TEST_F(Keyboard, RefusalsSoundAndTypingCallsTheMovie) {
    Open("ab");
    GaudLog gaud;
    gUIVirtualKeyboard.CaretLeft();
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 2"), 1) << "left at the start";
    gUIVirtualKeyboard.BackSpace();
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 2"), 2) << "backspace at the start";
    gUIVirtualKeyboard.CaretRight();
    gUIVirtualKeyboard.CaretRight();
    gUIVirtualKeyboard.CaretRight();
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 2"), 3) << "right at the end";
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 11"), 2);
    traces.clear();
    gUIVirtualKeyboard.AddUtf8Character("c");
    EXPECT_TRUE(Has(traces, "UpdateTextBox"));
    EXPECT_EQ(Text(), "abc");
}

TEST_F(Keyboard, ShiftTypesOneCapitalCapsLockStaysAndEitherSwitchTurnsBothOff) {
    struct Case {
        std::vector<int32_t> keys;  // keys chosen; 512 and 1024 are buttons
        const char* text;
        bool caps, shift;
    } cases[] = {
        {{42, 15, 15}, "Qq", false, false},
        {{28, 15, 15}, "QQ", true, false},
        {{512, 15, 15}, "QQ", true, false},
        {{28, 42, 15}, "q", false, false},
        {{42, 512, 15}, "q", false, false},
        {{42, 28, 15}, "q", false, false},
        {{512, 512, 15}, "q", false, false},
        {{1024, 15, 42, 15, 1024, 15}, "\xC3\xA4\xC3\x84q", false, false},
    };
    for (const Case& c : cases) {
        Open("");
        std::string name;
        for (int32_t k : c.keys) {
            name += std::to_string(k) + " ";
            if (k == 512 || k == 1024) gUIVirtualKeyboard.HandleInput(k);
            else Choose(k);
        }
        EXPECT_EQ(Text(), c.text) << name;
        EXPECT_EQ(gUIVirtualKeyboard.mCapsLock, c.caps) << name;
        EXPECT_EQ(gUIVirtualKeyboard.mShift, c.shift) << name;
        gUIVirtualKeyboard.Hide();
        Settle();
    }
}

TEST_F(Keyboard, TheLockedAlternateLayerIgnoresItsButtonAndChoosesTheHelpText) {
    struct Case {
        int language;
        uint8_t locked;
        const char* help;
    } cases[] = {{0, 0, "virKey"}, {0, 1, "vtsp"}, {1, 1, "virKey"}, {2, 1, "vtsp"}};
    for (const Case& c : cases) {
        InstallCaptions({}, c.language);
        const L opened = Open("", -1, -1, UIVirtualKeyboard::kQuickMessageKeysHidden, c.locked);
        EXPECT_TRUE(Has(opened, std::string("ShowControllerHelpText ") + c.help)) << c.language << " " << int(c.locked);
        GaudLog gaud;
        traces.clear();
        gUIVirtualKeyboard.HandleInput(UIVirtualKeyboard::kButtonAlternate);
        EXPECT_EQ(gUIVirtualKeyboard.mAlternate, c.locked == 0);
        EXPECT_EQ(Has(traces, "UpdateKeyboardText"), c.locked == 0);
        EXPECT_EQ(gaud.Count("Gaud_PlayUISound 11"), c.locked == 0 ? 1 : 0);
        gUIVirtualKeyboard.Hide();
        EXPECT_FALSE(gUIVirtualKeyboard.mAlternateLocked) << "hiding clears the lock";
        Settle();
    }
}

// On the keyboard the pointer's button (B) deletes a letter and the back button (-) cancels, so the help
// it shows in each language of the sample disc must not send the player to B to leave.
TEST_F(Keyboard, TheHelpItShowsOnTheSampleDiscNeverSaysBGoesBack) {
    const char* files[4] = {"en.txt", "fr.txt", "de.txt", "es.txt"};
    for (int language = 0; language < 4; ++language)
        for (uint8_t locked : {0, 1}) {
            InstallCaptions({}, language);
            const L opened = Open("", -1, -1, UIVirtualKeyboard::kQuickMessageKeysHidden, locked);
            const std::string help = Has(opened, "ShowControllerHelpText vtsp") ? "vtsp" : "virKey";
            gUIVirtualKeyboard.Hide();
            Settle();
            std::string text;
            for (const text::StringEntry& e : uitest::SampleStrings(files[language]))
                if (e.key == "LOC_HELP_" + help) text = e.text;
            const std::string where = std::string(files[language]) + " " + help + ": " + text;
            ASSERT_FALSE(text.empty()) << where;
            if (help == "vtsp") {
                std::istringstream words(text);
                for (std::string w; words >> w;)
                    EXPECT_FALSE(w[0] == 'B' && (w.size() == 1 || !std::isalpha(static_cast<unsigned char>(w[1]))))
                        << where << " (B deletes here)";
                EXPECT_NE(text.find('-'), std::string::npos) << where << " (the back button)";
            }
        }
}

TEST_F(Keyboard, AcceptCancelAndClose) {
    struct Case {
        const char* how;
        int accepts, cancels;
        int32_t accepted;
        int acceptSounds;
    } cases[] = {
        {"key 40", 1, 0, 1, 1}, {"START", 1, 0, 1, 1}, {"return", 1, 0, 1, 0},
        {"button 16", 0, 1, 0, 1}, {"key 70", 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        Open("Tom", -1, -1, UIVirtualKeyboard::kQuickMessageKeysShown);
        accepts = cancels = 0;
        GaudLog gaud;
        traces.clear();
        const std::string how = c.how;
        if (how == "key 40") Choose(40);
        else if (how == "START") gUIVirtualKeyboard.HandleInput(UIVirtualKeyboard::kButtonAccept);
        else if (how == "return") gUIVirtualKeyboard.AddKey(13);
        else if (how == "button 16") gUIVirtualKeyboard.HandleInput(UIVirtualKeyboard::kButtonCancel);
        else Choose(70);
        EXPECT_EQ(accepts, c.accepts) << how;
        EXPECT_EQ(cancels, c.cancels) << how;
        EXPECT_EQ(gUIVirtualKeyboard.mAccepted, c.accepted) << how;
        EXPECT_EQ(gaud.Count("Gaud_PlayUISound 1"), c.acceptSounds) << how;
        EXPECT_TRUE(Has(traces, "ClearHelpText virKey")) << how;
        EXPECT_EQ(gUIVirtualKeyboard.mDepth, 0) << how;
        EXPECT_EQ(Text(), "Tom") << how << ": the text stays for the opener";
        // A callback runs once.
        EXPECT_EQ(gUIVirtualKeyboard.mAcceptCallback, c.accepts ? nullptr : &OnAccept) << how;
        EXPECT_EQ(gUIVirtualKeyboard.mCancelCallback, c.cancels ? nullptr : &OnCancel) << how;
        Settle();
        gUIVirtualKeyboard.AddKey('x');
        EXPECT_EQ(Text(), "Tom") << how << ": a closed keyboard types nothing";
    }
}

TEST_F(Keyboard, TheAttachedKeyboardTypesEveryPrintableCharacterThroughTheUsGrid) {
    for (int c = 33; c <= 126; ++c) {
        Open("");
        gUIVirtualKeyboard.AddKey(static_cast<char>(c));
        const bool ignored = c == '\'' || c == '"' || c == '\\' || c == '|';
        EXPECT_EQ(Text(), ignored ? std::string() : std::string(1, static_cast<char>(c))) << char(c);
        EXPECT_FALSE(gUIVirtualKeyboard.mCapsLock);
        gUIVirtualKeyboard.Hide();
        Settle();
    }
    struct Case {
        std::vector<char> keys;
        const char* text;
    } cases[] = {
        {{'a', 'b', 2, 'x'}, "axb"},
        {{'a', 'b', 2, 2, 1, 'x'}, "axb"},
        {{'a', 'b', 8}, "a"},
        {{'a', ' ', 'b'}, "a_b"},
        {{'a', 9, 10, 27, 0, 31, 'b'}, "ab"},
        {{'a', static_cast<char>(127), static_cast<char>(200), 'b'}, "ab"},
    };
    for (const Case& c : cases) {
        Open("");
        for (char k : c.keys) gUIVirtualKeyboard.AddKey(k);
        EXPECT_EQ(Text(), c.text);
        gUIVirtualKeyboard.Hide();
        Settle();
    }
    // The attached keyboard types the key's caption in the current layer.
    Open("");
    gUIVirtualKeyboard.HandleInput(UIVirtualKeyboard::kButtonAlternate);
    gUIVirtualKeyboard.AddKey('q');
    gUIVirtualKeyboard.AddKey('Q');
    EXPECT_EQ(Text(), "\xC3\xA4\xC3\x84");
}

TEST_F(Keyboard, CaptionsByCaseLayerAndTheDoubleQuoteKey) {
    struct Case {
        std::vector<text::StringEntry> table;
        const char* caption;  // of key 39 in upper case
        const char* typed;
    } cases[] = {
        {{{CaptionKey(39, 'u', 'n'), ""}, {"\"", "\xC2\xAB"}}, "\xC2\xAB", "\""},
        {{{CaptionKey(39, 'u', 'n'), ""}}, "\"", "\""},
        {{{CaptionKey(39, 'u', 'n'), "x"}, {"\"", "y"}}, "y", "x"},
    };
    for (const Case& c : cases) {
        InstallCaptions(c.table);
        Open("");
        gUIVirtualKeyboard.HandleInput(UIVirtualKeyboard::kButtonCaps);
        EXPECT_STREQ(gUIVirtualKeyboard.KeyCaption(39), c.caption);
        Choose(39);
        EXPECT_EQ(Text(), c.typed);
        gUIVirtualKeyboard.Hide();
        Settle();
    }
    InstallCaptions({});
    Open("");
    EXPECT_STREQ(gUIVirtualKeyboard.KeyCaption(15), "q");
    EXPECT_STREQ(gUIVirtualKeyboard.KeyCaption(70), "Q0");
    EXPECT_STREQ(gUIVirtualKeyboard.KeyCaption(80), "Q10");
    EXPECT_STREQ(gUIVirtualKeyboard.KeyCaption(59), "UI_key_59_ln") << "a missing caption shows its key";
    gUIVirtualKeyboard.mCursor.ActivateItem(59, 0);
    EXPECT_EQ(gUIVirtualKeyboard.HighlightedKey(), 0) << "key 59 is not in the normal layout";
    gUIVirtualKeyboard.Hide();
    Settle();
    Open("", -1, -1, UIVirtualKeyboard::kQuickMessageKeysShown);
    Choose(59);
    EXPECT_EQ(Text(), "UI_key_59_ln") << "and types it";
    Choose(75);
    EXPECT_EQ(Text(), "UI_key_59_ln") << "quick-message keys type nothing";
    Choose(56);
    // A caption of several characters is one caret step.
    EXPECT_EQ(Text(), "U_I_key_59_ln");
}

TEST_F(Keyboard, TheMovieUpdatesFourKeyCaptionsAFrame) {
    Open("");
    gUIVirtualKeyboard.HandleInput(UIVirtualKeyboard::kButtonCaps);
    const int32_t mai = gUIVirtualKeyboard.mCursor.mCurrentItem;
    zifSetExternVariable("kbrd_update", "1");
    std::vector<int> perFrame;
    L drawn;
    for (int f = 0; f < 20; ++f) {
        const L t = Frame();
        const int n = Count(t, "UpdateMenuItem ");
        if (n == 0) break;
        perFrame.push_back(n);
        for (const std::string& l : t)
            if (l.rfind("UpdateMenuItem ", 0) == 0) drawn.push_back(l);
    }
    ASSERT_EQ(perFrame.size(), 15u);
    for (size_t i = 0; i < 14; ++i) EXPECT_EQ(perFrame[i], 4) << i;
    EXPECT_EQ(perFrame[14], 3) << "59 keys";
    ASSERT_EQ(drawn.size(), 59u);
    EXPECT_EQ(drawn[0], "UpdateMenuItem 0 ~");
    EXPECT_EQ(drawn[15], "UpdateMenuItem 15 Q");
    EXPECT_EQ(drawn[58], "UpdateMenuItem 58 UI_key_58_un");
    EXPECT_EQ(gUIVirtualKeyboard.mCursor.mCurrentItem, mai) << "\"mai\" restored";
}

TEST_F(Keyboard, DirectionsLetTheMovieMoveTheHighlight) {
    Open("");
    ZifSetInternalVariable("kbrd.kbrd.next", int32_t{17});
    GaudLog gaud;
    traces.clear();
    gUIVirtualKeyboard.HandleInput(2);
    EXPECT_TRUE(Has(traces, "in RIGHT"));
    EXPECT_EQ(gUIVirtualKeyboard.HighlightedKey(), 17);
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 0"), 1);
    Choose(17);
    EXPECT_EQ(Text(), "e");
    EXPECT_EQ(gUIVirtualKeyboard.mKeyIndex, 17);
}

// ---- The sample disc's keyboard movie ----------------------------------------------------------------------

std::string ReadSource(const char* path) {
    std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The front end's root movie, whose keyboard screen clip loads the keyboard's own movie into its clip
// "ikbrd" as the keyboard opens, and the sample disc's English captions.
class KeyboardMovie : public Keyboard {
protected:
    void SetUp() override {
        ZifMovieTest::SetUp();
        traces.clear();
        for (const char* path : {"data/ui/fe_root.zfx", "data/movies/virtualkeyboard.zfx"}) {
            std::vector<uint8_t> bytes;
            std::string error;
            const std::string name = std::string(path).substr(std::string(path).rfind('/') + 1);
            ASSERT_TRUE(zfxw::CompileMovie(ReadSource(path), name, bytes, error)) << path << ": " << error;
            ASSERT_GE(Load(Keep(bytes)), 0) << path;
        }
        gZifFuncs.debugPrint = &TraceLine;
        ZifUpdate(20);
        // The keyboard's opening loads its movie into "ikbrd" (the screen clip's "open" frame).
        for (int i = 0; i < 4; ++i) ZIF_vUpdate(20);
        savedLanguage_ = currentLanguage;
        Locale_Reset();
        uitest::KeepSampleStrings();
        uitest::UseLanguage(0);
        gUIVirtualKeyboard.Init();
        accepts = cancels = 0;
    }
    // Frames with no waits answered by the test: the movie answers them.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) ZIF_vUpdate(20);
    }
    static float Number(const char* path) {
        float v = 0;
        ZifGetInternalVariable(path, &v);
        return v;
    }
    static std::string TextOf(const char* path) {
        ZifValue* v = ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, path, true, true);
        ZifHold(v);
        char buffer[256];
        const std::string s = v->toString(buffer, sizeof buffer);
        ZifRelease(v);
        return s;
    }
};

TEST_F(KeyboardMovie, TheKeyboardShowsItsCaptionsMovesItsHighlightAndTypes) {
    EXPECT_EQ(Number("ikbrd.level1.menu.m15._y"), 0) << "the keyboard's movie is not loaded before it opens";
    gUIVirtualKeyboard.ShowVirtualKeyboard("Tom", -1, -1, "on", UIVirtualKeyboard::kQuickMessageKeysShown, 0);
    gUIVirtualKeyboard.mAcceptCallback = &OnAccept;
    Frames(30);
    ASSERT_NE(gUIVirtualKeyboard.mState & ZifScreenSubscriber::kOpen, 0u) << "the movies answered every wait";
    EXPECT_EQ(Number("ikbrd._visible"), 1);
    EXPECT_EQ(Number("ikbrd.level1.menu.m75._visible"), 1) << "the quick-message row";
    EXPECT_EQ(TextOf("ikbrd.level1.menu.m15.c"), "q");
    EXPECT_EQ(TextOf("ikbrd.level1.menu.m71.c"), "Nice shot!");
    EXPECT_EQ(Number("ikbrd.level1.menu.m0.lit"), 1) << "key 0 highlighted";

    // Directions: the root's screen clip moves the highlight and stops at the grid's edges.
    gUIVirtualKeyboard.HandleInput(2);
    EXPECT_EQ(gUIVirtualKeyboard.HighlightedKey(), 1);
    gUIVirtualKeyboard.HandleInput(8);
    EXPECT_EQ(gUIVirtualKeyboard.HighlightedKey(), 1) << "the top row";
    gUIVirtualKeyboard.HandleInput(4);
    EXPECT_EQ(gUIVirtualKeyboard.HighlightedKey(), 15);
    Frames(1);
    EXPECT_EQ(Number("ikbrd.level1.menu.m15.lit"), 1);
    EXPECT_EQ(Number("ikbrd.level1.menu.m1.lit"), 0);

    // The pointer over a key highlights it (key 20: row 1, column 6 of the grid at 6, 240 on the screen).
    gUIVirtualKeyboard.HandleMouseInput(6 + 6 + 36 * 6 + 17, 200 + 40 + 32 + 15);
    EXPECT_EQ(gUIVirtualKeyboard.HighlightedKey(), 20);
    gUIVirtualKeyboard.HandleInput(8);
    gUIVirtualKeyboard.HandleInput(1);
    gUIVirtualKeyboard.HandleInput(1);
    gUIVirtualKeyboard.HandleInput(1);
    gUIVirtualKeyboard.HandleInput(1);
    gUIVirtualKeyboard.HandleInput(1);
    gUIVirtualKeyboard.HandleInput(4);
    EXPECT_EQ(gUIVirtualKeyboard.HighlightedKey(), 15);

    // Caps lock asks for every caption again.
    gUIVirtualKeyboard.HandleInput(UIVirtualKeyboard::kButtonCaps);
    Frames(25);
    EXPECT_EQ(TextOf("ikbrd.level1.menu.m15.c"), "Q");
    gUIVirtualKeyboard.HandleInput(UIVirtualKeyboard::kButtonChoose);
    EXPECT_EQ(TextOf("ikbrd.tbv"), "Q");
    EXPECT_EQ(Number("ikbrd.pressed"), 15);
    EXPECT_EQ(Number("ikbrd.crs._x"), Number("ikbrd.tb._x") - 4.0f) << "the caret follows the text field (no fonts here)";

    gUIVirtualKeyboard.HandleInput(UIVirtualKeyboard::kButtonAccept);
    EXPECT_EQ(accepts, 1);
    Frames(30);
    EXPECT_EQ(Number("ikbrd._visible"), 0);
    EXPECT_EQ(Text(), "Q");
}

// The movie is loaded afresh with an empty text field at every opening: the field shows the text the
// keyboard opens on, and a second opening (cancelled and opened again, as a screen does when its player
// backs out and comes back) answers its waits, shows its own text and types from its first key.
TEST_F(KeyboardMovie, EveryOpeningShowsItsOpeningTextAndTypes) {
    gUIVirtualKeyboard.ShowVirtualKeyboard("My course", -1, 12, "on", UIVirtualKeyboard::kQuickMessageKeysHidden, 0);
    gUIVirtualKeyboard.mCancelCallback = &OnCancel;
    Frames(30);
    ASSERT_NE(gUIVirtualKeyboard.mState & ZifScreenSubscriber::kOpen, 0u);
    EXPECT_EQ(TextOf("ikbrd.tbv"), "My course") << "the opening text is shown before any key";
    gUIVirtualKeyboard.HandleInput(2);
    gUIVirtualKeyboard.HandleInput(UIVirtualKeyboard::kButtonChoose);
    EXPECT_EQ(TextOf("ikbrd.tbv"), "1") << "the first key replaces the opening text";
    gUIVirtualKeyboard.HandleInput(UIVirtualKeyboard::kButtonCancel);
    EXPECT_EQ(cancels, 1);
    Frames(30);
    EXPECT_EQ(Number("ikbrd._visible"), 0);

    gUIVirtualKeyboard.ShowVirtualKeyboard("Links", -1, 12, "on", UIVirtualKeyboard::kQuickMessageKeysHidden, 0);
    gUIVirtualKeyboard.mAcceptCallback = &OnAccept;
    Frames(30);
    ASSERT_NE(gUIVirtualKeyboard.mState & ZifScreenSubscriber::kOpen, 0u) << "the second opening finishes";
    EXPECT_EQ(Number("ikbrd._visible"), 1);
    EXPECT_EQ(TextOf("ikbrd.tbv"), "Links");
    EXPECT_EQ(TextOf("ikbrd.level1.menu.m15.c"), "q") << "the reloaded keys are drawn";
    EXPECT_EQ(gUIVirtualKeyboard.HighlightedKey(), 0) << "the highlight starts on the first key again";
    gUIVirtualKeyboard.HandleInput(4);
    EXPECT_EQ(gUIVirtualKeyboard.HighlightedKey(), 14);
    gUIVirtualKeyboard.HandleInput(2);
    gUIVirtualKeyboard.HandleInput(UIVirtualKeyboard::kButtonChoose);
    EXPECT_EQ(TextOf("ikbrd.tbv"), "q");
    gUIVirtualKeyboard.HandleInput(UIVirtualKeyboard::kButtonAccept);
    EXPECT_EQ(accepts, 1);
    EXPECT_EQ(Text(), "q");
}

// A character that does not fit is refused where the player looks: the prompt says there is no room (the
// host's typing as well as the grid's keys) until the text changes again.
TEST_F(KeyboardMovie, AFullTextSaysSoInThePromptUntilItChanges) {
    gUIVirtualKeyboard.ShowVirtualKeyboard("", 29, 3, "off", UIVirtualKeyboard::kQuickMessageKeysHidden, 0);
    Frames(30);
    ASSERT_NE(gUIVirtualKeyboard.mState & ZifScreenSubscriber::kOpen, 0u);
    const std::string prompt = TextOf("ikbrd.prompt");
    ASSERT_EQ(prompt, Locale_GetString("UI_KeyboardPrompt"));
    for (char c : std::string("abc")) gUIVirtualKeyboard.AddKey(c);
    EXPECT_EQ(TextOf("ikbrd.tbv"), "abc");
    EXPECT_EQ(TextOf("ikbrd.prompt"), prompt) << "three characters fit";
    gUIVirtualKeyboard.AddKey('d');
    EXPECT_EQ(TextOf("ikbrd.tbv"), "abc");
    EXPECT_EQ(TextOf("ikbrd.prompt"), Locale_GetString("UI_KeyboardFull"));
    EXPECT_NE(TextOf("ikbrd.prompt"), prompt);
    gUIVirtualKeyboard.AddKey(8);
    EXPECT_EQ(TextOf("ikbrd.prompt"), prompt) << "room again";
    gUIVirtualKeyboard.AddKey('x');
    gUIVirtualKeyboard.HandleInput(2);
    gUIVirtualKeyboard.HandleInput(UIVirtualKeyboard::kButtonChoose);
    EXPECT_EQ(TextOf("ikbrd.tbv"), "abx");
    EXPECT_EQ(TextOf("ikbrd.prompt"), Locale_GetString("UI_KeyboardFull")) << "a key of the grid likewise";
}

TEST_F(KeyboardMovie, TheNormalLayoutHidesTheSixthRow) {
    gUIVirtualKeyboard.ShowVirtualKeyboard(nullptr, -1, -1, "on", UIVirtualKeyboard::kQuickMessageKeysHidden, 0);
    Frames(30);
    EXPECT_EQ(Number("ikbrd.level1.menu.m58._visible"), 1);
    EXPECT_EQ(Number("ikbrd.level1.menu.m59._visible"), 0);
    EXPECT_EQ(Number("ikbrd.level1.menu.m80._visible"), 0);
    for (int i = 0; i < 6; ++i) gUIVirtualKeyboard.HandleInput(4);
    EXPECT_EQ(gUIVirtualKeyboard.HighlightedKey(), 56) << "the last row of 59 keys";
}

}  // namespace
