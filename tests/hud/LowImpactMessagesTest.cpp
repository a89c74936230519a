// The low-impact strip: lines taken from the queues, the six-line limit, the specials' sentences.
#include <gtest/gtest.h>

#include <string>

#include "core/Locale.h"
#include "frontend/FE_Options.h"
#include "ui/UIHelpers.h"
#include "ui/UIModule.h"
#include "hud/GUI.h"
#include "hud/UILowImpactMessages.h"
#include "tests/hud/HudFixture.h"

namespace {

class LowImpact : public HudTest {
protected:
    // The message strip is a global object, so its line count and mImv are zeroed before each test
    // as well as after; a leftover count would shift the line indexes the tests read.
    void SetUp() override {
        HudTest::SetUp();
        gUILowImpactMessages.mLineCount = 0;
        gUILowImpactMessages.mImv = 0;
    }
    void TearDown() override {
        gUILowImpactMessages.mLineCount = 0;
        gUILowImpactMessages.mImv = 0;
        HudTest::TearDown();
    }
    // The player is fixed at 1, which is why the expected sentences below are built with Name(1).
    static std::string Special(long special, long amount) {
        char out[256];
        UILowImpactMessages::FormatSpecialsCustomString(special, amount, 1, out, sizeof out);
        return out;
    }
    // Formats the amount in two steps, raw text first and then the locale's money form, so
    // expectations follow the current language instead of a fixed string.
    static std::string Money(long amount) {
        char raw[16], out[16];
        UI_GetMoneyString(static_cast<int32_t>(amount), raw, 16, 0);
        Locale_SetMoneyString(out, 16, raw);
        return out;
    }
    static std::string Name(PlayerNumber_t p) {
        char name[32];
        GM_vGetPlayerName(p, name, 32);
        return name;
    }
};

TEST_F(LowImpact, SevenQueuedMessagesShowSixLinesAndTheSeventhIsConsumed) {
    // The players run 0, 1, 2, 3, 0, 1, 2. The thread function is then called directly, so one
    // call has to drain the whole queue.
    for (int i = 0; i < 7; ++i) GUI_QueUIMessageMessage(kGuiMsgBetrayal, i % 4, 0, 0);
    UILowImpactMessages::CheckForNewMessagesThread_func(gUILowImpactMessages.Handle());
    EXPECT_EQ(gUILowImpactMessages.mLineCount, 6);
    EXPECT_EQ(gUILowImpactMessages.mImv, 1);
    EXPECT_FALSE(GUI_IsLowImpactMessageQueued());
    int shown = 0;
    // rfind with position 0 matches only at the start of the line, so each true comparison adds
    // one to the count.
    for (const std::string& l : movie.lines) shown += l.rfind("ShowMessage ihlim ", 0) == 0;
    EXPECT_EQ(shown, 6);
    EXPECT_TRUE(Wrote("ShowMessage ihlim 5"));
    // Both sides are char pointers, so this compares addresses, not text. Writing a later line
    // therefore changes what the earlier ones point at.
    EXPECT_EQ(gUILowImpactMessages.mLines[5], gTemporaryStringBuffer_UIHelpers) << "every line shares one buffer";
}

TEST_F(LowImpact, AnUnknownTypeShowsAnEmptyLineAndStillCounts) {
    gUILowImpactMessages.ShowMessage(9, 0, 0, 0);
    EXPECT_EQ(gUILowImpactMessages.mLines[0], nullptr);
    EXPECT_EQ(gUILowImpactMessages.mLineCount, 1);
    // The empty line already took index 0, so this one lands at index 1. The second argument picks
    // the indexed string and the third, 20, follows it after a blank.
    gUILowImpactMessages.AddMidShotMessage(3, 1, 20, 0);
    EXPECT_EQ(std::string(gUILowImpactMessages.mLines[1]),
              std::string(Locale_GetStringIndexed("UI_Skillz18_MidShot_000", 1)) + " 20");
}

TEST_F(LowImpact, CustomSpecialsSentencesAndPlainLines) {
    const std::string money = Money(500);
    // 3 and 5: the special's name, a blank and the money, no sentence; 6 and outside 0-8: the fixed error name.
    EXPECT_EQ(Special(3, 500), std::string(Locale_GetString("UI_BngoSpec")) + " " + money);
    EXPECT_EQ(Special(5, 500), std::string(Locale_GetString("UI_BongSpec")) + " " + money);
    // 6 lies inside 0-8 but still gets the error name, unlike its neighbours 5 and 7.
    for (long bad : {6L, -1L, 9L}) EXPECT_EQ(Special(bad, 500), "ERROR: CUSTOM SPECIAL " + money) << bad;
    // 7 fills only the player; 8 is the taken-by sentence without money.
    std::string greenie = Locale_GetString("UI_NewGreenieSpec");
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s", greenie.c_str());
    Locale_SubstToken(buf, sizeof buf, "<Player>", "%s", Name(1).c_str());
    EXPECT_EQ(Special(7, 500), buf);
    std::snprintf(buf, sizeof buf, "%s", Locale_GetString("UI_SpecialTakenByPlayer"));
    Locale_SubstToken(buf, sizeof buf, "<Player>", "%s", Name(1).c_str());
    Locale_SubstToken(buf, sizeof buf, "<Special>", "%s", Locale_GetString("UI_NewSnakeSpec"));
    // The money token is replaced by nothing, although Special is given 500.
    Locale_SubstToken(buf, sizeof buf, "<Money>", "%s", "");
    EXPECT_EQ(Special(8, 500), buf);
    EXPECT_EQ(Special(8, 500).find(money), std::string::npos);
}

TEST_F(LowImpact, QueueKindsBecomeLineTypes) {
    // Each pair is a queue kind and its expected line type. Kinds 4 and -1 have no type of their
    // own and fall back to 0, the same result as kind 0.
    const int32_t kinds[][2] = {{0, 0}, {1, 1}, {2, 2}, {13, 3}, {27, 4}, {29, 5}, {14, 6}, {4, 0}, {-1, 0}};
    for (const auto& k : kinds)
        EXPECT_EQ(UILowImpactMessages::ConvertQueueMessageTypeToLowImpactMessageType(k[0]), k[1]) << k[0];
}

}  // namespace
