// korvo-tool earnings: the earnings table and the rule texts, loaded through the game's own loaders from
// files of one chunk's bytes each (as `gcb extract` writes them).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "career/EarningsInfo.h"
#include "core/UStream.h"
#include "platform/base/FourCC.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/Subcommand.h"

namespace {

// Replaces the whole content of `out`. Only a failed open counts as an error, so an empty file
// succeeds with an empty vector, a case RunList handles separately for the rule texts.
bool ReadBytes(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "korvo-tool earnings: cannot read %s\n", path.c_str());
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// The text in double quotes: '"' and '\' escaped by a backslash, bytes outside 0x20-0x7E as \xHH.
std::string Quoted(const char* text) {
    std::string s = "\"";
    // Reading through unsigned char keeps a byte such as 0xE9 at 233, so it fails the 0x7E test
    // and prints as \xe9. As a signed char it would be negative and %02x would print it
    // sign-extended, as ffffffe9.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '"' || *p == '\\') {
            s += '\\';
            s += static_cast<char>(*p);
        } else if (*p < 0x20 || *p > 0x7E) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", *p);
            s += buf;
        } else {
            s += static_cast<char>(*p);
        }
    }
    return s + "\"";
}

// A template because the shot, hole and game rules are separate types that share these field
// names. The last column is a bare - when the rule's text block was not given, and a quoted string
// otherwise, so a missing block stays distinct from an empty text, which prints as "".
template <typename Rule>
void PrintRule(const char* kind, int i, const Rule& r, int trophy, bool haveBlock, const char* text) {
    // The string Quoted returns is a temporary that lives until this whole statement ends, so its
    // c_str() is still valid while printf reads it.
    std::printf("%s %d %d 0x%08x %d %d,%d,%d,%d,%d,%d %d %s\n", kind, i, r.group.get(), r.modeMask.get(),
                r.amount.get(), r.devPoints[0].get(), r.devPoints[1].get(), r.devPoints[2].get(),
                r.devPoints[3].get(), r.devPoints[4].get(), r.devPoints[5].get(), trophy,
                haveBlock ? Quoted(text).c_str() : "-");
}

// Reads the static table in EarningsInfo, so the loaders must have run first. The flags in
// haveBlock go by position: 0 for shot, 1 for hole, 2 for game, the same order as the loaders in
// RunList.
void PrintTable(const bool haveBlock[3]) {
    const EarningsTable_t& t = EarningsInfo::mEarnings;
    for (int l = 0; l < 23; ++l) std::printf("cost %d %d\n", l, t.attributeLevel[l].cost.get());
    for (int r = 0; r < 37; ++r)
        std::printf("stroke %d %d %d\n", r, t.strokeWinnings[r].base.get(), t.strokeWinnings[r].perStroke.get());
    for (int r = 0; r < 37; ++r)
        std::printf("skins %d %d %d %d %d\n", r, t.skins[r].value[0].get(), t.skins[r].value[1].get(),
                    t.skins[r].value[2].get(), t.skins[r].value[3].get());
    for (int i = 0; i < 26; ++i)
        std::printf("timed %d %d %d %d\n", i, t.timed[i].key.get(), t.timed[i].money.get(), t.timed[i].seconds.get());
    for (int i = 0; i < 38; ++i) std::printf("modifier %d %d\n", i, t.modifiers[i].get());
    for (int i = 0; i < 29; ++i) std::printf("unlock %d %d\n", i, t.unlockCost[i].get());
    const EarnSpecialsWager_t& w = t.wager;
    // Thresholds count from 1 and amounts from 0, so the columns alternate as threshold1, amount0,
    // threshold2, amount1, and so on. amount3 comes last with no threshold of its own.
    std::printf("wager %d %d %d %d %d %d %d\n", w.threshold1.get(), w.amount0.get(), w.threshold2.get(),
                w.amount1.get(), w.threshold3.get(), w.amount2.get(), w.amount3.get());
    std::printf("specials %d %d %d %d %d %d\n", t.specialsBase[0].get(), t.specialsBase[1].get(),
                t.specialsBase[2].get(), t.specialsBase[3].get(), t.specialsBase[4].get(), t.specialsBase[5].get());
    for (int i = 0; i < 19; ++i) std::printf("skills %d %d\n", i, t.skills18Target[i].get());
    for (int i = 0; i < 18; ++i) std::printf("streak %d %d\n", i, t.streakPercent[i].get());
    // A rule's text is looked up by its textOffset only when its block was given; otherwise the
    // offset is left alone and PrintRule ignores the "" passed instead. The hole and game loops
    // below work the same way.
    for (int i = 0; i < kNumBonusShotRules; ++i) {
        const BonusShotRule& r = *EarningsInfo::GetBonusShotRule(i);
        PrintRule("shot", i, r, r.trophyBall, haveBlock[0],
                  haveBlock[0] ? EarningsInfo::GetBonusShotString(static_cast<long>(r.textOffset.get())) : "");
    }
    for (int i = 0; i < kNumBonusHoleRules; ++i) {
        const BonusHoleRule& r = *EarningsInfo::GetBonusHoleRule(i);
        PrintRule("hole", i, r, r.trophyBall, haveBlock[1],
                  haveBlock[1] ? EarningsInfo::GetBonusHoleString(static_cast<long>(r.textOffset.get())) : "");
    }
    for (int i = 0; i < kNumBonusGameRules; ++i) {
        const BonusGameRule& r = *EarningsInfo::GetBonusGameRule(i);
        PrintRule("game", i, r, r.trophyBall, haveBlock[2],
                  haveBlock[2] ? EarningsInfo::GetBonusGameString(static_cast<long>(r.textOffset.get())) : "");
    }
}

// Prints the table only after every file has loaded, so a failure returns 1 with a message on
// standard error and no partial listing.
int RunList(const std::string& ern, const std::vector<std::string>& texts) {
    gcbload::StartUp();
    EarningsInfo::ResetForTests();
    std::vector<uint8_t> bytes;
    if (!ReadBytes(ern, &bytes)) return 1;
    // The size must match exactly: a file even one byte short or long is refused before the loader
    // gets it.
    if (bytes.size() != EarningsInfo::kEarningsSize) {
        std::fprintf(stderr, "korvo-tool earnings: %s holds %zu bytes; an earnings table holds %u\n", ern.c_str(),
                     bytes.size(), EarningsInfo::kEarningsSize);
        return 1;
    }
    // The space is part of the four-character id.
    TStreamData* record = gcbload::ChunkRecord(FourCC("ERN "), 0, bytes, 1);
    if (!record) {
        std::fprintf(stderr, "korvo-tool earnings: out of game memory\n");
        return 1;
    }
    EarningsInfo::Locale_Earnings_LoadERNFromStream(record);
    // This array, kIds, haveBlock and the texts share one index, so a file's position alone
    // decides its kind. To list only hole texts, an empty file can stand first: the shot rules
    // then print "", the hole rules their texts, and the game rules -.
    static void (*const kLoaders[3])(TStreamData*) = {&EarningsInfo::Locale_Earnings_LoadEBSnFromStream,
                                                     &EarningsInfo::Locale_Earnings_LoadEBHnFromStream,
                                                     &EarningsInfo::Locale_Earnings_LoadEBGnFromStream};
    static const char* const kIds[3] = {"EBSn", "EBHn", "EBGn"};
    bool haveBlock[3] = {};
    for (size_t k = 0; k < texts.size() && k < 3; ++k) {
        if (!ReadBytes(texts[k], &bytes)) return 1;
        // Set before the empty check so that an empty file still counts as given.
        haveBlock[k] = true;
        if (bytes.empty()) continue;  // an empty block is kept as none: every text reads ""
        TStreamData* r = gcbload::ChunkRecord(FourCC(kIds[k][0], kIds[k][1], kIds[k][2], kIds[k][3]), 0, bytes, 1);
        if (!r) {
            std::fprintf(stderr, "korvo-tool earnings: out of game memory\n");
            return 1;
        }
        kLoaders[k](r);
    }
    PrintTable(haveBlock);
    return 0;
}

int RunEarnings(int argc, char** argv) {
    CLI::App app{"The earnings table and rule texts of chunk files", "korvo-tool earnings"};
    app.require_subcommand(1);
    std::string ern;
    std::vector<std::string> texts;
    CLI::App* list = app.add_subcommand("list", "print the earnings table and every rule with its text");
    list->add_option("ERN", ern, "the 'ERN ' chunk's bytes")->required();
    list->add_option("TEXTS", texts, "the 'EBSn', 'EBHn' and 'EBGn' chunks' bytes, in that order")
        ->expected(0, 3);
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit() prints the help or the error and returns 0 for a help request. Other codes become
        // 2, which keeps bad usage apart from the 1 that RunList returns for a failed load.
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    return RunList(ern, texts);
}

// RunEarnings has internal linkage, so the pointer handed over here is how code outside reaches
// it.
const SubcommandRegistration kRegistration{"earnings", "the earnings table and bonus rule texts: list",
                                           &RunEarnings};

}  // namespace
