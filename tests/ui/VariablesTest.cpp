// Movie-variable groups: writes and reads per type, the notify rules, the static table over the dynamic
// rows, and the read-only text pointers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/DiagCapture.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "ui/ZifSubscriberManager.h"
#include "ui/ZifSubscriberVariable.h"

namespace {

// Storage bound to rows lies below 4 GiB: statics of the executable.
int32_t gInt;
uint32_t gUnsigned;
uint8_t gByte;
float gFloat;
char gTextBuffer[32] = "old";
// Text-pointer rows are bound to the address of this pointer, not to the characters, so a read
// follows it to whatever text it points at then.
char* gTextPointer = gTextBuffer;
// Holds 7 characters and the terminator, which is why "abcdefghij" is stored as "abcdefg".
ZifStaticCharBuffer<8> gBuffer8;
int32_t gStaticInt;
std::vector<std::string> gCalls;

// The signature is the first half of the name movies use: row "x" of this group is found as
// "test_x".
class Group : public ZifSubscriberVariableGrp {
public:
    uint32_t GetSignature() override { return ZifSignature("test"); }
};

void OnSet(IZifSubscriber*) { gCalls.push_back("set"); }
// Changes the bound variable itself, so a read that returns 99 instead of the earlier value proves
// the notify came before the load.
void OnGet(IZifSubscriber*) {
    gCalls.push_back("get");
    gInt = 99;  // refreshed before it is handed out
}

using Variables = ZifRuntimeTest;

// The cases run in order over shared storage: each gets a new group, but the bound variables keep
// what the case before stored. The second "-17" is no change only because the first wrote it, so
// moving or removing a row can alter the notifications expected after it.
TEST_F(Variables, WritesConvertByTypeAndNotifyByTheRowsRule) {
    struct Case {
        int32_t type;
        void* address;
        const char* text;
        // When true, a write that matches the stored value stays silent; when false, every write
        // notifies. Character buffers notify even when this is true and the text is the same, as
        // the last case shows.
        bool onlyWhenChanged;
        const char* expect;  // the stored value as text
        bool notified;
    };
    const Case cases[] = {
        {kZifVarInt32, &gInt, "abc", true, "0", false},       // does not parse: 0 over 0 is no change
        {kZifVarInt32, &gInt, "-17", true, "-17", true},
        {kZifVarInt32, &gInt, "-17", true, "-17", false},     // the same value again
        {kZifVarInt32, &gInt, "-17", false, "-17", true},     // notified on every write
        {kZifVarUInt32, &gUnsigned, "4000000000", true, "4000000000", true},
        {kZifVarBool, &gByte, "true", true, "0", false},      // parsed as a number
        {kZifVarBool, &gByte, "5", true, "1", true},
        {kZifVarBool, &gByte, "2", true, "1", true},          // 2 over a true byte counts as a change
        {kZifVarBool, &gByte, "1", true, "1", false},
        {kZifVarFloat, &gFloat, "1.5", true, "1.5", true},
        {kZifVarFloat, &gFloat, "1.5", true, "1.5", false},
        {kZifVarFloat, &gFloat, "nan", true, "nan", true},
        {kZifVarFloat, &gFloat, "nan", true, "nan", true},    // NaN never equals itself
        {kZifVarCharBuffer, &gBuffer8, "abcdefghij", true, "abcdefg", true},  // cut to 7, always notified
        {kZifVarCharBuffer, &gBuffer8, "abcdefg", true, "abcdefg", true},
    };
    gInt = 0;
    gUnsigned = 0;
    gByte = 0;
    gFloat = 0;
    for (const Case& c : cases) {
        Group g;
        ASSERT_TRUE(g.AddVariable("v", c.address, c.type, &OnSet, nullptr, c.onlyWhenChanged));
        // Cleared after the row is added, so that only the write below can fill it.
        gCalls.clear();
        g.SetExternVariable("v", c.text);
        std::string stored;
        // Reads the storage directly instead of through GetExternVariable, so the check on writing
        // does not lean on the reading side.
        switch (c.type) {
            case kZifVarInt32: stored = std::to_string(gInt); break;
            case kZifVarUInt32: stored = std::to_string(gUnsigned); break;
            case kZifVarBool: stored = std::to_string(gByte); break;
            // Three characters are enough for the values used: std::to_string gives "1.500000",
            // cut to "1.5". NaN is spelled out by hand because its printed form can carry a sign.
            case kZifVarFloat: stored = std::isnan(gFloat) ? "nan" : std::to_string(gFloat).substr(0, 3); break;
            default: stored = gBuffer8.c_str(); break;
        }
        SCOPED_TRACE(std::string("type ") + std::to_string(c.type) + " text " + c.text);
        EXPECT_EQ(stored, c.expect);
        EXPECT_EQ(!gCalls.empty(), c.notified);
    }
}

TEST_F(Variables, ReadsHandOutTheKindOfTheirTypeAfterTheGetNotify) {
    Group g;
    gInt = 5;
    gUnsigned = 0xFFFFFFFFu;
    gByte = 1;
    gFloat = 2.5f;
    gBuffer8.Set("buf");
    ASSERT_TRUE(g.AddVariable("i", &gInt, &OnSet, &OnGet));
    ASSERT_TRUE(g.AddVariable("u", &gUnsigned, kZifVarUInt32));
    ASSERT_TRUE(g.AddVariable("b", &gByte, kZifVarBool));
    ASSERT_TRUE(g.AddVariable("t", &gTextPointer, kZifVarTextPointer));
    // No type is given here or for "i"; it follows from the pointer's own type, float giving a
    // float row and int32_t an integer one.
    ASSERT_TRUE(g.AddVariable("f", &gFloat));
    ASSERT_TRUE(g.AddVariable("s", &gBuffer8, kZifVarCharBuffer));

    ZifExternValue v;
    gCalls.clear();
    ASSERT_TRUE(g.GetExternVariable("i", v));
    EXPECT_EQ(v.kind, kZifExternInteger);
    EXPECT_EQ(v.i, 99) << "the get-notify ran first";
    EXPECT_EQ(gCalls, std::vector<std::string>{"get"});
    ASSERT_TRUE(g.GetExternVariable("u", v));
    EXPECT_EQ(v.kind, kZifExternInteger);
    // Unsigned rows share the integer kind: the 32 bits of 0xFFFFFFFF are handed out unchanged and
    // read as signed, so values above 2,147,483,647 arrive negative.
    EXPECT_EQ(v.i, -1);
    ASSERT_TRUE(g.GetExternVariable("b", v));
    EXPECT_EQ(v.kind, kZifExternByte);
    EXPECT_EQ(v.b, 1);
    ASSERT_TRUE(g.GetExternVariable("t", v));
    EXPECT_EQ(v.kind, kZifExternText);
    // Compares addresses: the movie receives the bound text itself, not a copy.
    EXPECT_EQ(v.text, gTextBuffer);
    ASSERT_TRUE(g.GetExternVariable("f", v));
    EXPECT_EQ(v.kind, kZifExternFloat);
    EXPECT_EQ(v.f, 2.5f);
    ASSERT_TRUE(g.GetExternVariable("s", v));
    EXPECT_EQ(v.kind, kZifExternText);
    EXPECT_STREQ(v.text, "buf");

    // A value none of the reads above produce, so it is still there only if a failed lookup leaves
    // the result untouched.
    v.kind = 7;
    EXPECT_FALSE(g.GetExternVariable("I", v)) << "names compare with case";
    EXPECT_EQ(v.kind, 7);
}

TEST_F(Variables, TextPointerRowsAreReadOnlyToMovies) {
    Group g;
    ASSERT_TRUE(g.AddVariable("t", &gTextPointer, kZifVarTextPointer, &OnSet));
    gCalls.clear();
    DiagCapture diag;
    g.SetExternVariable("t", "a text longer than thirty-one characters, which would overrun");
    EXPECT_STREQ(gTextBuffer, "old");
    // The pointer is checked as well as the characters, since a write could also have gone wrong
    // by aiming the pointer at the movie's text.
    EXPECT_EQ(gTextPointer, gTextBuffer);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_TRUE(diag.contains("read-only"));
}

TEST_F(Variables, TheStaticTableWinsAndDuplicatesAreRefused) {
    // Static because the group is given only a pointer to it, so the table has to outlive the
    // group's use of it.
    static const ValueType table[] = {{"x", &gStaticInt, kZifVarInt32, nullptr, nullptr, 1}};
    Group g;
    g.mStaticTable = table;
    g.mStaticCount = 1;
    gInt = 0;
    gStaticInt = 0;
    // Accepted although the static table already has an "x": only a second dynamic row of the same
    // name is refused.
    ASSERT_TRUE(g.AddVariable("x", &gInt));
    EXPECT_FALSE(g.AddVariable("x", &gFloat)) << "a second dynamic row of that name";
    EXPECT_EQ(g.mRows.count, 1);
    // Still the integer type, so the refused float row did not overwrite the first one.
    EXPECT_EQ(g.mRows[0].type, kZifVarInt32);
    g.SetExternVariable("x", "3");
    EXPECT_EQ(gStaticInt, 3);
    EXPECT_EQ(gInt, 0);
    ZifExternValue v;
    // Now the two variables differ, 3 in the table's and 8 in the dynamic row's, and the value
    // read tells which one answered.
    gInt = 8;
    ASSERT_TRUE(g.GetExternVariable("x", v));
    EXPECT_EQ(v.i, 3);
    // Detaches the static table only; the dynamic row stays and takes over the name.
    g.RemoveVariableList();
    ASSERT_TRUE(g.GetExternVariable("x", v));
    EXPECT_EQ(v.i, 8) << "without the table the dynamic row answers";
}

TEST_F(Variables, InitRegistersAndCloseLeavesTheManager) {
    ZifSubscriberManager* m = ZifSubscriberManager::GetManager();
    // Counts are compared with this start value, as the manager may already hold other
    // subscribers.
    const int32_t before = m->GetCount();
    Group g;
    ASSERT_TRUE(g.AddVariable("x", &gInt));
    g.Init();
    EXPECT_EQ(m->GetCount(), before + 1);
    EXPECT_EQ(m->GetZifSubscriber("test_x"), &g);
    gInt = 0;
    // Goes the whole way a movie's write takes: the manager finds the group by the full name, the
    // group finds row "x", and "41" is converted into gInt.
    zifSetExternVariable("test_x", "41");
    EXPECT_EQ(gInt, 41);
    // Has to come before the group goes out of scope, because the manager hands out a pointer to
    // this local. Closing also empties the rows, so they would have to be added again before
    // another Init.
    g.Close();
    EXPECT_EQ(m->GetCount(), before);
    EXPECT_EQ(g.mRows.count, 0);
    EXPECT_EQ(m->GetZifSubscriber("test_x"), nullptr);
}

}  // namespace
