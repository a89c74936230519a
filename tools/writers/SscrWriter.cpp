/*
 * Turns reaction source text into an SscrScript and an SscrScript into the binary block.
 * SscrParseSource makes one situation and one action from each reaction line, linked by index, and
 * adds a response for a crowd reaction. SscrBlock works in two steps: it first computes where
 * every section and entry list goes, then fills a zeroed buffer at those offsets. Talky names and
 * further strings share one pool, and PoolOrder, SscrStringOffset and the copying in SscrBlock
 * must all walk it in the same order.
 */
#include "tools/writers/SscrWriter.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "platform/base/Endian.h"

namespace writers {

namespace {
// These overwrite bytes in place and never grow the buffer, so SscrBlock must size it in full
// beforehand.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { StoreBig<uint16_t>(b.data() + at, v); }
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { StoreBig<uint32_t>(b.data() + at, v); }

// The pool: the talky names of the responses in order, then the further strings.
std::vector<std::string> PoolOrder(const SscrScript& s) {
    std::vector<std::string> order;
    for (const SscrResponse& r : s.responses)
        if (r.type == 15) order.push_back(r.talkyName);
    order.insert(order.end(), s.strings.begin(), s.strings.end());
    return order;
}
}  // namespace

namespace {
// A whole number within [lo, hi]; false for anything else.
bool Whole(const std::string& w, long lo, long hi, long* out) {
    // Without this test an empty word would pass as 0, since strtol stops at once on the
    // terminator.
    if (w.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(w.c_str(), &end, 10);
    // The number must use up the whole word, so "12x" fails. A number too big for long is clamped
    // by strtol to a limit beyond the ranges used here, and so fails too. `out` is written only on
    // success.
    if (*end != 0 || v < lo || v > hi) return false;
    *out = v;
    return true;
}
}  // namespace

bool SscrParseSource(const std::string& text, SscrScript* out, std::string* error) {
    *out = SscrScript{};
    uint16_t highestLine = 0;
    bool anyLine = false;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // A comment is cut off before the words are split. Blank and comment lines still advance
        // `number`, so errors name the line as an editor shows it.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string word; in >> word;) w.push_back(word);
        if (w.empty()) continue;
        auto bad = [&](const std::string& why) {
            *error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        long v = 0;
        // Four words is the shortest reaction, as in "on 3 say 12".
        if (w[0] != "on" || w.size() < 4) return bad("want: on SITUATION [SLOT OP VALUE]... say ID... | crowd REACTION");
        if (!Whole(w[1], 0, 36, &v)) return bad("a situation is 0 to 36");
        SscrSituation record;
        record.situation = static_cast<uint8_t>(v);
        size_t i = 2;
        while (i < w.size() && w[i] != "say" && w[i] != "crowd") {
            static const char* const kOps[] = {"any", "=", "!=", ">", "<", "&"};
            long slot = 0, value = 0;
            // This keeps both the operator and the value inside the word list before they are
            // read.
            if (i + 2 >= w.size()) return bad("a condition is SLOT OP VALUE");
            if (!Whole(w[i], 0, 120, &slot)) return bad("a condition's slot is 0 to 120");
            int op = -1;
            // The position in kOps is the stored operator code, so reordering the table would
            // change the written blocks: "any" is 0, "=" is 1 and "&" is 5.
            for (int k = 0; k < 6; ++k)
                if (w[i + 1] == kOps[k]) op = k;
            if (op < 0) return bad("no operator \"" + w[i + 1] + "\" (any, =, !=, >, <, &)");
            // The range admits both signed and unsigned 16-bit spellings. SscrBlock keeps the low
            // 16 bits, so -1 and 65535 are stored alike as 0xFFFF.
            if (!Whole(w[i + 2], -32768, 65535, &value)) return bad("a condition's value is -32768 to 65535");
            if (record.conditions.size() == 8) return bad("more than 8 conditions");
            record.conditions.push_back({static_cast<uint8_t>(slot), static_cast<uint8_t>(op), static_cast<int32_t>(value)});
            i += 3;
        }
        // This also catches a line whose conditions ran to the end without "say" or "crowd", so
        // w[i] below is one of the two.
        if (i + 1 >= w.size()) return bad("want say ID... or crowd REACTION after the conditions");
        SscrAction action;
        size_t end = w.size();
        // A percentage counts only as the last word. Lowering `end` hides it from the code below,
        // which would otherwise read it as a line id or a second reaction.
        if (w.back().size() > 1 && w.back().back() == '%') {
            if (!Whole(w.back().substr(0, w.back().size() - 1), 0, 100, &v)) return bad("a chance is 0% to 100%");
            action.percent = static_cast<uint8_t>(v);
            --end;
        }
        if (w[i] == "say") {
            action.kind = 0x80;  // a commentary bank on channel 0
            for (size_t k = i + 1; k < end; ++k) {
                if (!Whole(w[k], 0, 0x7FFF, &v)) return bad("a line id is 0 to 32767");
                action.entries.push_back(static_cast<uint16_t>(v));
                highestLine = std::max<uint16_t>(highestLine, static_cast<uint16_t>(v));
                anyLine = true;
            }
            if (action.entries.empty()) return bad("say names no line");
        } else {
            // Exactly one word must follow "crowd". In "crowd 50%" the percentage has already been
            // taken off, so the line is refused for want of a reaction.
            if (end != i + 2 || !Whole(w[i + 1], 0, 255, &v)) return bad("want crowd REACTION (0 to 255)");
            action.kind = 0x00;
            // Each crowd line adds its own response, even when the reaction number repeats, and
            // the action refers to it by index.
            out->responses.push_back({7, static_cast<uint32_t>(v), {}});
            action.entries = {static_cast<uint16_t>(out->responses.size() - 1), 0xFFF0};
        }
        // The index is taken before the action is added, so it names the one pushed next.
        record.actions.push_back(static_cast<uint16_t>(out->actions.size()));
        out->actions.push_back(std::move(action));
        out->situations.push_back(std::move(record));
    }
    if (out->situations.empty()) {
        *error = "no reaction";
        return false;
    }
    // `anyLine` tells a script without lines from one whose highest line is 0: the first gets an
    // empty table, the second one byte. A highest line of 40 gives 41 bytes.
    out->announcers.assign(anyLine ? highestLine + 1u : 0u, 0);
    return true;
}

// Each string takes one byte more than its length for the terminator. With the talky name "abc"
// and strings "de" and "f", strings[1] is at 4 + 3 = 7. `i` must not exceed the number of strings.
uint32_t SscrStringOffset(const SscrScript& script, size_t i) {
    uint32_t at = 0;
    for (const SscrResponse& r : script.responses)
        if (r.type == 15) at += static_cast<uint32_t>(r.talkyName.size() + 1);
    for (size_t k = 0; k < i; ++k) at += static_cast<uint32_t>(script.strings[k].size() + 1);
    return at;
}

std::vector<uint8_t> SscrBlock(const SscrScript& s) {
    const uint32_t situations = 44;
    const uint32_t actions = situations + 52 * static_cast<uint32_t>(s.situations.size());
    const uint32_t lists = actions + 8 * static_cast<uint32_t>(s.actions.size());
    uint32_t at = lists;
    std::vector<uint32_t> listAt;
    // Entry lists lie back to back after the action records, two bytes an entry. Their offsets are
    // kept for the action records written later.
    for (const SscrAction& a : s.actions) {
        listAt.push_back(at);
        at += 2 * static_cast<uint32_t>(a.entries.size());
    }
    // The response records start on a multiple of 8, so an end at 102 moves up to 104.
    at = (at + 7) & ~7u;
    const uint32_t responses = at;
    const uint32_t pool = responses + 8 * static_cast<uint32_t>(s.responses.size());
    uint32_t poolSize = 0;
    for (const std::string& t : PoolOrder(s)) poolSize += static_cast<uint32_t>(t.size() + 1);
    const uint32_t announcers = pool + poolSize;
    // The zero fill supplies the string terminators and every header or record byte not set below.
    std::vector<uint8_t> b(announcers + s.announcers.size(), 0);

    Put32(b, 0, static_cast<uint32_t>(s.situations.size()));
    Put32(b, 4, static_cast<uint32_t>(s.actions.size()));
    Put32(b, 16, s.numNoRepeatSlots);
    Put32(b, 24, situations);
    Put32(b, 28, actions);
    Put32(b, 32, responses);
    Put32(b, 36, pool);
    Put32(b, 40, announcers);

    for (size_t i = 0; i < s.situations.size(); ++i) {
        const SscrSituation& r = s.situations[i];
        const size_t o = situations + 52 * i;
        b[o] = r.noRepeatSlot;
        b[o + 1] = r.situation;
        Put16(b, o + 2, r.category);
        b[o + 4] = static_cast<uint8_t>(r.conditions.size());
        b[o + 13] = r.modeOperator;
        Put32(b, o + 16, r.modeMask);
        // Comparing conditions first (their pairs in order), slot-114 settings last at their own position.
        std::vector<SscrCondition> ordered;
        for (const SscrCondition& c : r.conditions)
            if (c.slot != 114) ordered.push_back(c);
        // Slots 5, 114, 7 are therefore written as 5, 7, 114, with operators and values moving
        // along with their slots.
        for (const SscrCondition& c : r.conditions)
            if (c.slot == 114) ordered.push_back(c);
        for (size_t k = 0; k < 8; ++k) b[o + 5 + k] = k < ordered.size() ? ordered[k].slot : 0xF0;
        for (size_t k = 0; k < ordered.size() && k < 8; ++k) {
            b[o + 20 + k] = ordered[k].op;
            Put16(b, o + 28 + 2 * k, static_cast<uint16_t>(ordered[k].value));
        }
        // There are always four action positions, and those not used hold 0xFFF0.
        for (size_t k = 0; k < 4; ++k) Put16(b, o + 44 + 2 * k, k < r.actions.size() ? r.actions[k] : 0xFFF0);
    }
    for (size_t i = 0; i < s.actions.size(); ++i) {
        const SscrAction& a = s.actions[i];
        const size_t o = actions + 8 * i;
        b[o] = a.kind;
        b[o + 1] = a.percent;
        b[o + 3] = static_cast<uint8_t>(a.entries.size());
        Put32(b, o + 4, listAt[i]);
        for (size_t k = 0; k < a.entries.size(); ++k) Put16(b, listAt[i] + 2 * k, a.entries[k]);
    }
    uint32_t poolAt = 0;
    for (size_t i = 0; i < s.responses.size(); ++i) {
        const SscrResponse& r = s.responses[i];
        const size_t o = responses + 8 * i;
        b[o] = r.type;
        uint32_t value = r.value;
        if (r.type == 15) {
            // The upper half of the value is kept and the lower half becomes the name's pool
            // offset: 0x00020000 with the name at 7 gives 0x00020007. The offset must fit in 16
            // bits to leave the upper half alone.
            value = (value & 0xFFFF0000u) | poolAt;
            for (size_t k = 0; k < r.talkyName.size(); ++k) b[pool + poolAt + k] = static_cast<uint8_t>(r.talkyName[k]);
            poolAt += static_cast<uint32_t>(r.talkyName.size() + 1);
        }
        Put32(b, o + 4, value);
    }
    // `poolAt` carries on from the last talky name, which puts these strings where
    // SscrStringOffset says they are.
    for (const std::string& t : s.strings) {
        for (size_t k = 0; k < t.size(); ++k) b[pool + poolAt + k] = static_cast<uint8_t>(t[k]);
        poolAt += static_cast<uint32_t>(t.size() + 1);
    }
    for (size_t i = 0; i < s.announcers.size(); ++i) b[announcers + i] = s.announcers[i];
    return b;
}

}  // namespace writers
