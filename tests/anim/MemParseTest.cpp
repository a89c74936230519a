// The in-memory text tokenizer: separators, comments, the token buffer's length and the byte budget.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "anim/MemParse.h"

namespace {

std::vector<std::string> Tokens(const std::string& text, int32_t budget = -2) {
    giNumBytes = budget == -2 ? int32_t(text.size()) : budget;
    insideComment = 0;
    const char* p = text.c_str();
    std::vector<std::string> out;
    while (const char* t = MemParse_GetNextString(&p)) out.emplace_back(t);
    return out;
}

TEST(MemParse, SeparatorsAndComments) {
    using V = std::vector<std::string>;
    const struct {
        const char* text;
        V tokens;
    } cases[] = {
        {"  alpha\tbeta\r\ngamma ", {"alpha", "beta", "gamma"}},
        {"[word] \"quoted\" x[y]z", {"word", "quoted", "x", "y", "z"}},
        {"a#b c", {"a#b", "c"}},                        // '#' inside a word starts no comment
        {"#c# x #y z", {"z"}},                          // a word starting with '#' opens a comment
        {"# skipped #\nx", {"x"}},                      // number sign, word, number sign, then x
        {"#one two three #end four five", {"four", "five"}},
        {"lead # unterminated comment", {"lead"}},      // the text ends inside the comment
        {"caf\xC3\xA9 ok", {"caf", "ok"}},              // bytes above 127 separate
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST(MemParse, LongWordsAreCutAt199Characters) {
    const std::string word(250, 'w');
    const auto t = Tokens(word + " next");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].size(), 199u);
    EXPECT_EQ(t[1].size(), 51u);
    EXPECT_EQ(t[2], "next");
}

TEST(MemParse, BudgetEndsTheText) {
    EXPECT_EQ(Tokens("sixsix more", 3), std::vector<std::string>{"six"});
    EXPECT_EQ(giNumBytes, 0);  // the null call after the cut turned the -1 back to 0
    EXPECT_EQ(Tokens("   word", 2), std::vector<std::string>{});  // used up by separators
    EXPECT_EQ(Tokens("ab cd", 5), (std::vector<std::string>{"ab", "cd"}));
    // A budget shorter than the text stops before its end.
    EXPECT_EQ(Tokens("ab cd ef", 4), (std::vector<std::string>{"ab", "c"}));
}

TEST(MemParse, CommandCodes) {
    const char* const commands[] = {"TEXTURE", "LIGHT", "END"};
    const std::string text = "LIGHT { texture } # c # END bogus";
    giNumBytes = int32_t(text.size());
    insideComment = 0;
    const char* p = text.c_str();
    std::vector<int32_t> codes;
    for (int i = 0; i < 7; ++i) codes.push_back(MemParse_GetNextCMD(&p, commands, 3));
    EXPECT_EQ(codes, (std::vector<int32_t>{1, -3, -2, -4, 2, -2, -1}));
}

}  // namespace
