// Writes a reactions script block ('sscr'): the header, the situation records, the action records with
// their entry lists, the response records, the string pool and the announcer table, with every offset
// resolved. Conditions on slot 114 are written after the comparing ones: their value sits at their own
// position while comparing conditions take the operator/value pairs in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace writers {

struct SscrCondition {
    uint8_t slot;
    uint8_t op;
    int32_t value;  // stored as 16 bits
};

struct SscrSituation {
    uint8_t noRepeatSlot = 0;
    uint8_t situation = 0;
    uint16_t category = 0;
    uint8_t modeOperator = 0;  // 0: always
    uint32_t modeMask = 0;
    std::vector<SscrCondition> conditions;  // at most 8
    std::vector<uint16_t> actions;          // at most 4 action indexes
};

struct SscrAction {
    uint8_t kind = 0;  // bit 7 a commentary bank; bits 0-6 the channel
    uint8_t percent = 100;
    std::vector<uint16_t> entries;  // commentary ids, or response indexes
};

struct SscrResponse {
    uint8_t type = 0;
    uint32_t value = 0;
    std::string talkyName;  // type 15: placed in the string pool; the value's low half becomes its offset
};

struct SscrScript {
    std::vector<SscrSituation> situations;
    std::vector<SscrAction> actions;
    std::vector<SscrResponse> responses;
    std::vector<std::string> strings;      // further string-pool entries (character names), in order
    std::vector<uint8_t> announcers;       // one byte per commentary id
    uint32_t numNoRepeatSlots = 8;
};

// Reads a script from its source text, one reaction a line ('#' starts a comment):
//   on SITUATION [SLOT OP VALUE]... say ID... [PERCENT%]   a commentary bank of the listed line ids
//   on SITUATION [SLOT OP VALUE]... crowd REACTION [PERCENT%] a crowd reaction
// OP is any, =, !=, >, <, or & (bits in common). Each line becomes one situation record with one action;
// records keep the order of the lines. The announcer table covers every line id named (all announcer 0).
// False with "line N: reason" in `error` for a line that does not parse or a value out of range.
bool SscrParseSource(const std::string& text, SscrScript* out, std::string* error);

// The offset of strings[i] in the string pool of the block that SscrBlock writes.
uint32_t SscrStringOffset(const SscrScript& script, size_t i);
std::vector<uint8_t> SscrBlock(const SscrScript& script);

}  // namespace writers
