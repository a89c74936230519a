#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/SitDev.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverVKATour.h"
#include "career/VkaTourData.h"
#include "career/UserInfo.h"
#include "core/Locale.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"
#include "tests/support/DiagCapture.h"
#include "tests/text/TextFixture.h"
#include "tools/writers/TextWriter.h"

namespace {

// The reactions' stored fly-by (one entry; -1 leaves none).
void SetDelayedFlyBy(int32_t id) {
    sDelayedFlyBy[0].id = id;
    sNumDelayedFlyBys = id < 0 ? 0 : 1;
}

class CommentaryTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        currentLanguage = 1;
        course_[0].id = FourCC("ABCD");
        course_[1].id = FourCC("WXYZ");
        gCourseTable = course_;
        gNumTableRows = 2;
        IGameData* gd = GameMgr()->GetGameData();
        *gd = IGameData{};
        gd->currentCourse = 0;
        gd->holeSelected[1] = 1;  // holes 2 and 5
        gd->holeSelected[4] = 1;
    }
    void TearDown() override {
        gCourseTable = nullptr;
        gNumTableRows = 0;
        *GameMgr()->GetGameData() = IGameData{};
        SetDelayedFlyBy(-1);
        GetUserInfo(0)->GetSeasonInfo()->SetEventID(0);
        TextTest::TearDown();
    }

    std::vector<text::CommentaryLine> sections_[4];
    CourseTableRecord_t course_[2] = {};
};

TEST_F(CommentaryTest, KeepsTheLinesHeardInTheRound) {
    const uint32_t abcd = FourCC("ABCD"), wxyz = FourCC("WXYZ");
    sections_[0] = {{1, 0, 0, "general 0"}, {2, abcd, 5, "abcd hole 5"}, {3, abcd, 2, "abcd hole 2"},
                    {4, abcd, 3, "abcd hole 3"}, {5, wxyz, 2, "other course"}};
    sections_[1] = {{10, 0, 0, "general 1"}, {11, abcd, 2, "event 2"}, {12, abcd, 0xFF, "any event"},
                    {13, abcd, 3, "event 3"}};
    sections_[2] = {{20, 0, 0, "general 2"}, {21, abcd, 2, "never"}};
    sections_[3] = {{30, abcd, 2, "no general lines"}};
    LocaleCommentary_vStreamCallback(MakeChunk(FourCC("LCIN"), text::BuildCommentaryChunk(sections_)));

    // Section 0: the general line, then the selected holes in hole order.
    EXPECT_EQ(LocaleCommentary_GetSectionCount(0), 3);
    int32_t s, i;
    ASSERT_TRUE(Locale_GetCommentaryHeaderAndIndex(3, &s, &i));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(i, 1);
    ASSERT_TRUE(Locale_GetCommentaryHeaderAndIndex(2, &s, &i));
    EXPECT_EQ(i, 2);
    EXPECT_FALSE(Locale_HasLocalizedCommentaryText(4));
    EXPECT_FALSE(Locale_HasLocalizedCommentaryText(5));
    // Section 1 without a tour event: general lines only.
    EXPECT_EQ(LocaleCommentary_GetSectionCount(1), 1);
    EXPECT_EQ(LocaleCommentary_GetSectionCount(2), 1);
    EXPECT_EQ(LocaleCommentary_GetSectionCount(3), 1);
    EXPECT_FALSE(Locale_GetCommentaryHeaderAndIndex(99, &s, &i));
    EXPECT_EQ(s, -1);
    EXPECT_EQ(i, -1);

    // The texts were copied with the records.
    SetDelayedFlyBy(2);
    int lines = 0;
    EXPECT_STREQ(LocaleCommentary_GetPopupText(0, 40, &lines), "abcd hole 5");
    EXPECT_EQ(lines, 1);

    // With a tour event running, section 1 keeps the lines of the event's tournament number in the
    // schedule minus 1, and the lines for any event: event 7 plays tournament 3, so the lines of 2.
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TOUR);
    GM_VkaTour_EventSlot_t& slot = GameModeDriverVKATour::m_VkaData.events[7];
    const GM_VkaTour_EventSlot_t saved = slot;
    slot.tournament = 3;
    GetUserInfo(0)->GetSeasonInfo()->SetEventID(7);
    LocaleCommentary_vStreamCallback(MakeChunk(FourCC("LCIN"), text::BuildCommentaryChunk(sections_)));
    EXPECT_EQ(LocaleCommentary_GetSectionCount(1), 3);
    EXPECT_TRUE(Locale_HasLocalizedCommentaryText(11));
    EXPECT_TRUE(Locale_HasLocalizedCommentaryText(12));
    EXPECT_FALSE(Locale_HasLocalizedCommentaryText(13));
    // An event without a tournament keeps only the lines for any event.
    slot.tournament = 0;
    LocaleCommentary_vStreamCallback(MakeChunk(FourCC("LCIN"), text::BuildCommentaryChunk(sections_)));
    EXPECT_EQ(LocaleCommentary_GetSectionCount(1), 2);
    EXPECT_FALSE(Locale_HasLocalizedCommentaryText(11));
    EXPECT_TRUE(Locale_HasLocalizedCommentaryText(12));
    slot = saved;
}

TEST_F(CommentaryTest, WrapsThePopupText) {
    const std::string longText(600, 'a');
    const std::string tooLong(601, 'b');
    sections_[2] = {{1, 0, 0, "One two three four five six"},
                    {2, 0, 0, "First|Second"},
                    {3, 0, 0, "Near St. Andrews. Then more words"},
                    {4, 0, 0, "abcdefghijklmnop"},
                    {5, 0, 0, longText},
                    {6, 0, 0, tooLong}};
    LocaleCommentary_vStreamCallback(MakeChunk(FourCC("LCIN"), text::BuildCommentaryChunk(sections_)));

    auto popup = [](int32_t id, int line, int width, int* count) {
        SetDelayedFlyBy(id);
        const char* t = LocaleCommentary_GetPopupText(line, width, count);
        return t ? std::string(t) : std::string("<null>");
    };
    int n = 0;
    // Lines of at most width - 1 characters, broken at the last space.
    EXPECT_EQ(popup(1, 0, 11, &n), "One two");
    EXPECT_EQ(n, 4);
    EXPECT_EQ(popup(1, 1, 11, &n), "three");  // the scan stops at 10 characters, before the next space
    EXPECT_EQ(popup(1, 3, 11, &n), "six");
    // A "|" forces a break and is consumed.
    EXPECT_EQ(popup(2, 1, 40, &n), "Second");
    EXPECT_EQ(n, 2);
    // A "." beyond half the width is preferred, but not the one of "St. ".
    EXPECT_EQ(popup(3, 0, 21, &n), "Near St. Andrews.");
    EXPECT_EQ(popup(3, 1, 21, &n), "Then more words");
    // No break point: the line is cut at the width.
    EXPECT_EQ(popup(4, 0, 6, &n), "abcde");
    EXPECT_EQ(n, 4);
    // A 600-character line is cut to the 600-byte buffer; a longer text is replaced by the message.
    EXPECT_EQ(popup(5, 0, 1000, &n), longText.substr(0, 599));
    EXPECT_EQ(popup(6, 0, 1000, &n), "ERROR! Popup cannot handle more than 512 chars total!\n");
    // Widths of 1 or less still advance one character a line.
    EXPECT_EQ(popup(4, 2, 0, &n), "c");
    EXPECT_EQ(n, 16);
    // Unknown line, and game mode 11 (which asks for line 0).
    EXPECT_EQ(popup(42, 0, 40, &n), "<null>");
    GameMgr()->CreateGameMode(11);
    EXPECT_EQ(popup(1, 0, 40, &n), "<null>");
}

TEST_F(CommentaryTest, RefusesMalformedChunks) {
    sections_[0] = {{1, 0, 0, "hello"}};
    const std::vector<uint8_t> good = text::BuildCommentaryChunk(sections_);
    const uint32_t s0 = LoadBig<uint32_t>(good.data());
    auto with = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> d = good;
        StoreBig<uint32_t>(d.data() + at, v);
        return d;
    };
    std::vector<uint8_t> unterminated = good;
    unterminated[LoadBig<uint32_t>(good.data() + s0 + 4) + 5] = '!';
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    } cases[] = {
        {"too short", std::vector<uint8_t>(12, 0)},
        {"section outside", with(4, static_cast<uint32_t>(good.size()))},
        {"too many records", with(s0, 1000)},
        {"text base outside", with(s0 + 4, 0xFFFFFFF0u)},
        {"text offset outside", with(s0 + 8 + 12, 0x7FFFFFFF)},
        {"text length outside", with(s0 + 8 + 16, 0xFFFFFFFFu)},
        {"zero text length", with(s0 + 8 + 16, 0)},
        {"unterminated text", unterminated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiagCapture diag;
        LocaleCommentary_Close();
        LocaleCommentary_vStreamCallback(MakeChunk(FourCC("LCIN"), c.data));
        EXPECT_TRUE(diag.contains("LCIN refused"));
        EXPECT_FALSE(Locale_HasLocalizedCommentaryText(1));
    }
    LocaleCommentary_Close();
    EXPECT_EQ(liveBlocks(), 0);
}

}  // namespace
