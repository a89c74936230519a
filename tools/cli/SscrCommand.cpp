// korvo-tool sscr: reaction scripts ('sscr' chunks) loaded from data-stream files through the game's
// loader with the 'sscr' client only.
//   list FILE...   the script: a line per situation record, action and response (exit 1 when refused).
//   match FILE... [--situation N] [--mode M] [--set SLOT=VALUE]...
//                  from a zero state vector with the given slots, the records of situation N (or any)
//                  whose conditions hold for player 0: their 0-based indexes, then "K matched".
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ai/SitDev.h"
#include "platform/base/FourCC.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/Subcommand.h"

namespace {

// Closes the module first, then feeds it each 'sscr' chunk in the order of the files; chunks with
// another id or without a record are passed over. The module's own answer at the end decides the
// result, which covers both files without such a chunk and a script that was refused.
bool LoadScript(const std::vector<std::string>& files) {
    std::vector<gcbload::LoadedChunk> chunks;
    gcbload::LoadFiles(files, &chunks);
    SitDev_vCloseModule();
    for (const gcbload::LoadedChunk& c : chunks)
        if (c.id == FourCC("sscr"))
            if (TStreamData* record = gcbload::ChunkRecord(c)) SitDev_LoadScripts(record);
    if (!SitDev_ScriptLoaded()) {
        std::fprintf(stderr, "korvo-tool sscr: no script loaded\n");
        return false;
    }
    return true;
}

// Prints the loaded tables by index, so it must run only after LoadScript has returned true.
void List() {
    const uint32_t n = SitDev_NumSituations();
    std::printf("%u situations, %u actions, %u responses\n", n, SitDev_NumActions(), SitDev_NumResponses());
    for (uint32_t i = 0; i < n; ++i) {
        const SitDevSituation* r = SitDev_GetSituation(i);
        std::printf("situation %u: id %u category %d no-repeat %u mode %u/0x%08X", i, r->situation, r->Category(),
                    r->noRepeatSlot, r->modeOperator, r->modeMask.get());
        // The loop stops after eight conditions even if the record claims more. Values are shown
        // signed, so a stored 65535 prints as -1.
        for (int k = 0; k < r->numConditions && k < 8; ++k)
            std::printf(" [slot %u op %u value %d]", r->slots[k], r->operators[k],
                        static_cast<int16_t>(r->values[k].get()));
        std::printf(" actions");
        // The list ends at the end marker or after four actions; a full list has no marker.
        for (int k = 0; k < 4 && r->actions[k].get() != kSitDevActionEnd; ++k) std::printf(" %u", r->actions[k].get());
        std::printf("\n");
    }
    for (uint32_t i = 0; i < SitDev_NumActions(); ++i) {
        const SitDevAction* a = SitDev_GetAction(i);
        uint16_t entries[256];
        SitDev_GetEntries(a, entries);
        // The top bit of kind chooses the word and the low seven bits are the channel: 0x83 prints
        // as bank channel 3.
        std::printf("action %u: %s channel %u percent %u entries", i, (a->kind & 0x80) ? "bank" : "responses",
                    a->kind & 0x7F, a->percent);
        // The top bit of an entry is masked off, so 0x8005 prints as 5.
        for (int k = 0; k < a->numEntries; ++k) std::printf(" %u", entries[k] & 0x7FFF);
        std::printf("\n");
    }
    for (uint32_t i = 0; i < SitDev_NumResponses(); ++i) {
        const SitDevResponse* r = SitDev_GetResponse(i);
        std::printf("response %u: type %u value %u\n", i, r->type, r->value.get());
    }
}

// Checks every --set before anything is started or loaded, so a bad one ends with status 2 at
// once. A script that does not load gives 1.
int RunSscr(int argc, char** argv) {
    CLI::App app{"Reaction scripts ('sscr' chunks)", "korvo-tool sscr"};
    app.require_subcommand(1);
    std::vector<std::string> files, sets;
    int situation = 0, mode = 0;
    CLI::App* list = app.add_subcommand("list", "a line per situation record, action and response");
    list->add_option("FILE", files, "data-stream files")->required();
    CLI::App* match = app.add_subcommand("match", "the records whose conditions hold for a state vector");
    match->add_option("FILE", files, "data-stream files")->required();
    match->add_option("--situation", situation, "situation id (default 0)")->check(CLI::Range(0, 255));
    match->add_option("--mode", mode, "game mode 0-40 (default 0)")->check(CLI::Range(0, 40));
    match->add_option("--set", sets, "SLOT=VALUE, slot 0-120, value -32768 to 65535");
    app.failure_message(CLI::FailureMessage::help);
    CLI11_PARSE(app, argc, argv);

    std::vector<std::pair<int, int>> values;
    for (const std::string& s : sets) {
        const size_t eq = s.find('=');
        char* end = nullptr;
        // Without an equals sign the slot is -1 and end stays null; the test below then stops at
        // its first condition. Otherwise the number must end right at the sign: 12=7 gives slot
        // 12, while 12x=7 is refused.
        const long slot = eq == std::string::npos ? -1 : std::strtol(s.c_str(), &end, 10);
        if (eq == std::string::npos || end != s.c_str() + eq || slot < 0 || slot > 120) {
            std::fprintf(stderr, "korvo-tool sscr: bad --set %s (SLOT=VALUE, slot 0-120)\n", s.c_str());
            return 2;
        }
        const long value = std::strtol(s.c_str() + eq + 1, &end, 10);
        // The size test catches an input such as 5=, where nothing is converted and end already
        // points at the terminator.
        if (*end || eq + 1 == s.size() || value < -32768 || value > 65535) {
            std::fprintf(stderr, "korvo-tool sscr: bad --set %s (value -32768 to 65535)\n", s.c_str());
            return 2;
        }
        values.emplace_back(static_cast<int>(slot), static_cast<int>(value));
    }
    gcbload::StartUp();
    if (!LoadScript(files)) return 1;
    if (*list) {
        List();
        return 0;
    }
    SitDevScriptMgr& m = SitDev_gScriptMgr;
    // Cleared after loading, so that only the slots given with --set can be nonzero when the
    // conditions are tested.
    std::memset(m.state, 0, sizeof m.state);
    // The cast lets a slot be given signed or unsigned: -1 and 65535 both store 0xFFFF. Pairs are
    // applied in order, so the last one for a slot wins.
    for (auto [slot, value] : values) m.state[slot] = static_cast<uint16_t>(value);
    m.gameModeBit = SitDev_ModeBit(mode);
    int matched = 0;
    for (uint32_t i = 0; i < SitDev_NumSituations(); ++i) {
        const SitDevSituation* r = SitDev_GetSituation(i);
        // Records with situation 0 pass for every requested id. With --situation 5 the records of
        // 5 and 0 are tested; with the default 0, only those of 0.
        if (r->situation != situation && r->situation != 0) continue;
        if (!SitDev_ConditionsMatch(r, 0)) continue;
        std::printf("%u\n", i);
        ++matched;
    }
    // No match is still a valid answer: it prints 0 matched and the status stays 0.
    std::printf("%d matched\n", matched);
    return 0;
}

const SubcommandRegistration kReg{"sscr", "reaction scripts: list, match", &RunSscr};

}  // namespace
