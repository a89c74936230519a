// The earnings table ("ERN ", 10,688 big-endian bytes) and the three rule text blocks ("EBSn", "EBHn",
// "EBGn") of a language, made from a text source.
//
// Source lines (blank lines and '#' comments skipped; numbers decimal or 0x hex):
//   cost L C                       development-point cost of attribute level L (0-22)
//   stroke R BASE STEP             winnings against computer rating R (0-36)
//   skins R V0 V1 V2 V3            skins hole values of rating R
//   timed I KEY MONEY SECONDS      timed skill-zone row I (0-25)
//   modifier I P                   percent modifier I (0-37)
//   unlock I C                     course unlock cost I (0-28)
//   wager T1 A0 T2 A1 T3 A2 A3     the specials wager options
//   specials S0 S1 S2 S3 S4 S5     the specials base amounts
//   skills I T                     skills-18 target I (0-18)
//   streak I P                     birdie-streak percent I (0-17)
//   shot|hole|game I field=value ...   a rule; fields by name (see the writer's field tables);
//                                  dev=a,b,c,d,e,f sets the six development values
//   text shot|hole|game I LANG "..."   a rule's text in language LANG (0-3); \" \\ \n \xHH escapes
// A rule line for a rule written before replaces the named fields only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace earnings {

struct Source {
    std::vector<uint8_t> table = std::vector<uint8_t>(10688, 0);
    // texts[language][kind][rule]; kind 0 shot (48), 1 hole (44), 2 game (33)
    std::vector<std::string> texts[4][3];
    Source();
};

bool ParseSource(const std::string& text, Source* out, std::string* error);
bool ReadSource(const std::string& path, Source* out, std::string* error);

// The language's table (text offsets into its own blocks filled in) and its three text blocks. Each
// block starts with an empty text, which a rule without a text points at.
struct LanguageChunks {
    std::vector<uint8_t> ern;
    std::vector<uint8_t> blocks[3];
};
LanguageChunks Build(const Source& source, int language);

// The chunk ids of the three text blocks.
inline const char* const kTextChunkIds[3] = {"EBSn", "EBHn", "EBGn"};

}  // namespace earnings
