// Script values: counting, strings and their hashes, every conversion, the 16-bit view and the form
// encoding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tests/uiruntime/UiRuntimeFixture.h"

namespace {

using ZifValues = ZifRuntimeTest;

std::string Text(ZifValue* v) {
    ZifUtf8String s;
    v->toString(s);
    return s.c_str();
}

std::string Float(float f, int capacity = 64) {
    char buffer[64];
    std::memset(buffer, 'X', sizeof buffer);
    const int n = Zif_WriteFloat(f, buffer, capacity);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buffer)));
    return buffer;
}

TEST(ZifNumberText, FloatsPrintWithUpToSixTruncatedFractionDigits) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "0"},
        {-0.0f, "0"},
        {0.5f, "0.5"},
        {0.1f, "0.1"},
        {100.0f, "100"},
        {-2.25f, "-2.25"},
        {1.0f / 3.0f, "0.333333"},
        {0.0000005f, "0"},
        {12345.678f, "12345.677734"},
        {123456789.0f, "123456790"},
        {std::numeric_limits<float>::quiet_NaN(), "0"},
        // Mended: infinities, and digit steps that single precision leaves outside 0 to 9.
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(Float(c.value), c.text) << c.value;
}

TEST(ZifNumberText, LargeFloatsStayDigitsAndInsideTheirBuffer) {
    // From about 4e7 a digit step in single precision can leave 0 to 9 (2147483648 gave a step of 16).
    for (float f : {2147483648.0f, 4.0e7f, 1e24f, 3.4028235e38f, -1e30f}) {
        const std::string s = Float(f);
        SCOPED_TRACE(s);
        // The chain of single-precision divisions may end one digit early; never more, never past the area.
        const double magnitude = std::fabs(static_cast<double>(f));
        const size_t digits = static_cast<size_t>(std::floor(std::log10(magnitude))) + 1;
        const size_t sign = f < 0 ? 1 : 0;
        EXPECT_GE(s.size(), digits - 1 + sign);
        EXPECT_LE(s.size(), digits + sign);
        EXPECT_EQ(s.find_first_not_of("-0123456789"), std::string::npos);
    }
    // The capacity counts the terminator; nothing is written past it.
    char buffer[8];
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(Zif_WriteFloat(-12345.5f, buffer, 5), 4);
    EXPECT_STREQ(buffer, "-123");
    EXPECT_EQ(buffer[5], 'X');
    EXPECT_EQ(Zif_WriteFloat(1.0f, buffer, 0), 0);
    EXPECT_EQ(buffer[0], '-');
}

TEST(ZifNumberText, TextsReadAsSinglePrecisionNumbers) {
    struct Case {
        const char* text;
        float value;
    };
    const Case cases[] = {
        {" -1.5e2", -150.0f},
        {"1.5e+3", 1500.0f},
        {"12abc", 12.0f},
        {"abc", 0.0f},
        {"", 0.0f},
        {"\t\n+7.25", 7.25f},
        {"2e-2", 0.02f},
        {"3ex2", 300.0f},  // the one character after e is skipped, whatever it is
        {"3e+", 3.0f},
        {"3e", 3.0f},      // mended: the terminator after e is not skipped
        {"-", 0.0f},
        {".5", 0.5f},
        {"1.2.3", 1.2f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(float_Atoff(c.text), c.value) << c.text;
    // Mended: huge exponents neither overflow the count nor loop for long.
    EXPECT_TRUE(std::isinf(float_Atoff("1e99999999999999999999")));
    EXPECT_EQ(float_Atoff("1e-99999999999999999999"), 0.0f);
    EXPECT_EQ(float_Atoff("0e99999999999"), 0.0f);
    EXPECT_EQ(float_Atoff(nullptr), 0.0f);
}

TEST(ZifNumberText, CaseInsensitiveCompareFoldsAsciiLettersOnly) {
    EXPECT_EQ(Zif_stricmp("Score", "sCORE"), 0);
    EXPECT_LT(Zif_stricmp("abc", "abd"), 0);
    EXPECT_EQ(Zif_stricmp("a", "ab"), -'b');
    EXPECT_NE(Zif_stricmp("\xC3\x84", "\xC3\xA4"), 0);  // no folding beyond A to Z
}

TEST_F(ZifValues, EveryTypeConvertsToTextNumberAndInteger) {
    Held text39(ZifString::create("3.9"));
    Held fl39(ZifFloat::create(3.9f));
    Held flm39(ZifFloat::create(-3.9f));
    Held yes(ZifBoolean::create(true));
    Held no(ZifBoolean::create(false));
    Held minInt(ZifInteger::create(INT32_MIN));
    Held big(ZifString::create("99999999999"));
    Held neg(ZifString::create(" -42x"));
    Held object(ZifObject::create());
    Held clip(ZifObject::create(kZifTypeMovieClip));
    struct Case {
        ZifValue* v;
        const char* text;
        float number;
        int32_t integer;
    };
    const Case cases[] = {
        {text39, "3.9", 3.9f, 3},
        {fl39, "3.9", 3.9f, 3},
        {flm39, "-3.9", -3.9f, -3},
        {yes, "true", 1.0f, 1},
        {no, "false", 0.0f, 0},
        {gpUndefinedValue, "", 0.0f, 0},
        {minInt, "-2147483648", -2147483648.0f, INT32_MIN},
        {big, "99999999999", 99999999999.0f, INT32_MAX},  // saturated
        {neg, " -42x", -42.0f, -42},
        {object, "[object]", 0.0f, 0},
        {clip, "[MovieClip]", 0.0f, 0},
        {gpExternValue, "", 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text(c.v), c.text);
        char buffer[256];
        EXPECT_STREQ(c.v->toString(buffer, sizeof buffer), c.text);
        EXPECT_FLOAT_EQ(c.v->toFloat(), c.number);
        EXPECT_EQ(c.v->toInteger(), c.integer);
    }
    Held hugeFloat(ZifFloat::create(1e20f));
    Held hugeNegative(ZifFloat::create(-1e20f));
    Held nan(ZifFloat::create(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(hugeFloat->toInteger(), INT32_MAX);
    EXPECT_EQ(hugeNegative->toInteger(), INT32_MIN);
    EXPECT_EQ(nan->toInteger(), INT32_MIN);

    Held fn(gGlobalZifStrings[0] != nullptr ? gpGlobalGlobalObject->members.lookup("Object") : nullptr);
    ASSERT_NE(fn.get(), nullptr);
    char expect[48];
    std::snprintf(expect, sizeof expect, "[native function 0x%08x]", static_cast<ZifNativeFunction*>(fn.get())->function);
    EXPECT_EQ(Text(fn), expect);
}

TEST_F(ZifValues, ArraysJoinTheirElementsWithCommas) {
    Held a(ZifArray::create());
    auto* arr = static_cast<ZifArray*>(a.get());
    arr->set(0, ZifInteger::create(1));
    arr->set(1, ZifInteger::create(2));
    arr->length = 3;  // a missing third element
    EXPECT_EQ(Text(a), "1,2,");
    char small[4];
    EXPECT_STREQ(a->toString(small, sizeof small), "1,2");
    // An array inside itself contributes an empty text instead of recursing without end.
    arr->set(3, a);
    EXPECT_EQ(Text(a), "1,2,,");
    char buffer[256];
    EXPECT_STREQ(a->toString(buffer, sizeof buffer), "1,2,,");
    arr->set(3, ZifInteger::create(4));  // break the cycle so the array can be freed
}

TEST_F(ZifValues, StringHashesFoldLettersAndCountTheTerminator) {
    struct Case {
        const char* text;
        uint32_t hash;
    };
    const Case cases[] = {{"abc", 3595878}, {"ABC", 3595878}, {"a", 3201}, {"", 0}};
    for (const Case& c : cases) {
        Held s(ZifString::create(c.text));
        EXPECT_EQ(static_cast<ZifString*>(s.get())->GetHash(), c.hash) << c.text;
        EXPECT_EQ(ZifHashText(c.text), c.hash);
    }
    Held s(ZifString::create("abc"));
    auto* str = static_cast<ZifString*>(s.get());
    EXPECT_EQ(str->mHash, kZifHashNotComputed);
    str->GetHash();
    ASSERT_TRUE(str->cpy("a"));
    EXPECT_EQ(str->mHash, kZifHashNotComputed);
    EXPECT_EQ(str->GetHash(), 3201u);
}

TEST_F(ZifValues, TextsOfFifteenBytesStayInlineLongerOnesTakeAnExactBlock) {
    Held s15(ZifString::create("123456789012345"));
    Held s16(ZifString::create("1234567890123456"));
    const auto& t15 = static_cast<ZifString*>(s15.get())->mText;
    const auto& t16 = static_cast<ZifString*>(s16.get())->mText;
    EXPECT_TRUE(t15.isInline());
    EXPECT_FALSE(t16.isInline());
    EXPECT_EQ(t16.capacity(), 16u);  // a block of size + 1 bytes
    EXPECT_STREQ(t16.c_str(), "1234567890123456");
    // Replacing a long text with a short one gives the block back and goes inline.
    auto* s = static_cast<ZifString*>(s16.get());
    ASSERT_TRUE(s->cpy("short"));
    EXPECT_TRUE(s->mText.isInline());
    EXPECT_STREQ(s->c_str(), "short");
    // Work strings grow to the larger of the need and twice the old capacity.
    ZifUtf8String w;
    w.append("0123456789abcdef");  // 16 > 15: exactly 16? twice 15 is 30
    EXPECT_EQ(w.capacity(), 30u);
    w.append("0123456789abcdef0123456789abcdef0123456789abcdef");
    EXPECT_EQ(w.capacity(), 64u);
    const std::string before = w.c_str();
    w.append(w.c_str(), w.size());  // its own text, across a move to a larger block
    EXPECT_EQ(std::string(w.c_str()), before + before);
}

TEST_F(ZifValues, SharedValuesAreNotCountedAndOthersFreeAtTheLastRelease) {
    for (ZifValue* shared : {gpUndefinedValue, gpExternValue, static_cast<ZifValue*>(gpGlobalMathObject),
                             static_cast<ZifValue*>(gpGlobalGlobalObject)}) {
        const uint32_t count = shared->getRefCount();
        ZifHold(shared);
        EXPECT_EQ(shared->getRefCount(), count);
        ZifRelease(shared);
        EXPECT_EQ(shared->getRefCount(), count);
    }
    EXPECT_EQ(gpUndefinedValue->getRefCount(), kZifSharedRefCount);
    EXPECT_TRUE(gpUndefinedValue->isUndefined());

    ZifValue* v = ZifInteger::create(5);
    EXPECT_EQ(v->getRefCount(), 0u);
    ZifRelease(v);  // at count 0: nothing is freed
    EXPECT_EQ(v->getRefCount(), 0u);
    EXPECT_EQ(v->toInteger(), 5);
    ZifHold(v);
    ZifHold(v);
    ZifRelease(v);
    EXPECT_EQ(v->getRefCount(), 1u);
    ZifRelease(v);  // freed; the sanitizer reports any later use
}

TEST_F(ZifValues, ACountSaturatesAndASaturatedValueIsNeverFreed) {
    ZifValue* v = ZifInteger::create(7);
    v->setRefCount(0xFFFE);
    ZifHold(v);
    ZifHold(v);
    EXPECT_EQ(v->getRefCount(), 0xFFFFu);
    for (int i = 0; i < 3; ++i) ZifRelease(v);
    EXPECT_EQ(v->getRefCount(), 0xFFFFu);
    EXPECT_EQ(v->getVtblIndex(), static_cast<uint32_t>(kZifTypeInteger));
    // The test gives the block back itself.
    ZifHostFreeSize(v, sizeof(ZifInteger));
}

TEST_F(ZifValues, HeaderBitsKeepTypeFlagAndCountApart) {
    ZifValue v{ZifValue::Header(kZifTypeSprite, true, 3)};
    EXPECT_EQ(v.getVtblIndex(), 13u);
    EXPECT_TRUE(v.isCIH(0));
    v.setIsDefined(false);
    EXPECT_FALSE(v.isCIH(0));
    EXPECT_TRUE(v.isCIH(1));
    EXPECT_EQ(v.getRefCount(), 3u);
    EXPECT_EQ(v.getVtblIndex(), 13u);
    EXPECT_EQ(v.getNativeHash(), nullptr);
}

TEST_F(ZifValues, StringLengthCountsSixteenBitUnits) {
    struct Case {
        const char* text;
        int32_t units;
    };
    const Case cases[] = {
        {"ab\xC3\xA9" "cd", 5},           // one two-byte character among four ASCII
        {"\xE2\x82\xAC", 1},              // a three-byte character
        {"a\xC3", 2},                     // cut short: the lead alone gives 0
        {"\xE2\x82", 1},                  // three-byte lead with its third byte missing
        {"\x80\xFF" "a", 3},              // bytes that start no sequence stand for themselves
        {"", 0},
    };
    for (const Case& c : cases) {
        Held s(ZifString::create(c.text));
        Held n(ZifString::objectMemberLookup(static_cast<ZifString*>(s.get()), "LENGTH"));
        EXPECT_EQ(n->toInteger(), c.units) << c.text;
    }
    Held s(ZifString::create("abc"));
    EXPECT_EQ(ZifString::objectMemberLookup(static_cast<ZifString*>(s.get()), "size"), gpUndefinedValue);

    ZifUtf8String in("x\xE2\x82\xAC\xC3\xA9\x80");
    ZifUcs2String out;
    ZifConvertToUcs2(in, out);
    ASSERT_EQ(out.size(), 4u);
    const uint16_t expect[] = {'x', 0x20AC, 0xE9, 0x80, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out.c_str()[i], expect[i]) << i;
}

TEST_F(ZifValues, FormEncodingWritesEveryMemberAndLeavesOutPairsThatDoNotFit) {
    Held o(ZifObject::create());
    auto* obj = static_cast<ZifObject*>(o.get());
    obj->members.set("x", ZifInteger::create(3));
    obj->members.set("s", ZifString::create("abc"));
    ZifUtf8String out;
    o->urlEncode(out);
    const std::string text = out.c_str();
    EXPECT_TRUE(text == "x=3&s=abc" || text == "s=abc&x=3") << text;

    ZifUtf8String none;
    Held n(ZifInteger::create(1));
    n->urlEncode(none);
    EXPECT_EQ(none.size(), 0u);

    // Ten members of 250 characters: only whole pairs that fit the 2,048-byte area are written.
    Held big(ZifObject::create());
    auto* b = static_cast<ZifObject*>(big.get());
    const std::string value(250, 'v');
    for (int i = 0; i < 10; ++i) b->members.set((std::string("k") + std::to_string(i)).c_str(), ZifString::create(value.c_str()));
    ZifUtf8String encoded;
    big->urlEncode(encoded);
    const std::string e = encoded.c_str();
    EXPECT_LT(e.size(), 2048u);
    size_t pairs = 0;
    for (size_t at = 0; at < e.size(); at = e.find('&', at) == std::string::npos ? e.size() : e.find('&', at) + 1) {
        const size_t end = std::min(e.find('&', at), e.size());
        EXPECT_EQ(end - at, 2 + 1 + 250u);
        ++pairs;
    }
    EXPECT_EQ(pairs, 8u);  // 8 x 254 bytes fit, a ninth pair would not
}

}  // namespace
