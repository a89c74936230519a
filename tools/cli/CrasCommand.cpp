// korvo-tool cras init|show|set: a profile's custom-swing record as its 496-byte image. `init FILE` writes
// the defaults; `show FILE` prints the record; `set FILE POSITION KIND VALUE...` changes it as the
// custom-swing editor does, one triple after another, writes the file and prints it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "career/UserInfoImage.h"
#include "shot/CustomSwing.h"
#include "tools/cli/Subcommand.h"

namespace {

// The image has exactly the size of the struct, so a field added to CrASInfo_tS changes the file
// size the tool writes and makes ReadFile refuse files written before.
constexpr size_t kImageSize = sizeof(CrASInfo_tS);

// Turns values that would round to zero at four decimals into plain 0.0, so the printout holds no
// "-0.0000": -0.00003 prints as 0.0000, while -0.00005 and beyond keep their sign.
double F(float v) {
    const double d = static_cast<double>(v);
    return std::fabs(d) < 0.00005 ? 0.0 : d;
}

void Print(const CrASInfo_tS& info) {
    std::printf("mode %u\ntype %u\ntop %.4f\n", info.mode, info.swingType, F(info.topFraction));
    for (int32_t k = 0; k < kCrASNumKeyPositions; ++k) {
        const CrASKeyPos_tS& key = info.keys[k];
        std::printf("key %d time %.4f knee %.4f pct %d %d %d %d %d", k, F(key.keyTime), F(key.kneeFlex),
                    key.percentages[0], key.percentages[1], key.percentages[2], key.percentages[3],
                    key.percentages[4]);
        const char* names[3] = {"arm", "spine", "hand"};
        const float* quats[3] = {key.armCorrection, key.spineCorrection, key.handCorrection};
        for (int32_t q = 0; q < 3; ++q)
            std::printf(" %s %.4f %.4f %.4f %.4f", names[q], F(quats[q][0]), F(quats[q][1]), F(quats[q][2]),
                        F(quats[q][3]));
        std::printf("\n");
    }
}

bool WriteFile(const std::string& path, const CrASInfo_tS& info) {
    uint8_t image[kImageSize];
    // The converter fills the image from the record; ReadFile uses its counterpart,
    // UserInfoImage_LoadRecord, so the two calls must stay a pair.
    UserInfoImage_WriteRecord(UserInfoBlock::CrASInfo, &info, image);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image), kImageSize);
    return static_cast<bool>(out);
}

// 0 with the record read; 2 for a file that cannot be read or is not 496 bytes; 1 for a record that
// fails the check.
int ReadFile(const std::string& path, CrASInfo_tS* info) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "korvo-tool cras: %s: cannot be read\n", path.c_str());
        return 2;
    }
    // The whole file is read, not just the first 496 bytes, so that a file that is too long is
    // refused as well as a short one.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() != kImageSize) {
        std::fprintf(stderr, "korvo-tool cras: %s: %zu bytes, not a %zu-byte custom-swing image\n", path.c_str(),
                     bytes.size(), kImageSize);
        return 2;
    }
    // The loader is given no length, so the size check above has to come first.
    UserInfoImage_LoadRecord(UserInfoBlock::CrASInfo, info, bytes.data());
    // The check needs the loaded record, so `info` is already filled when 1 is returned; callers
    // must drop it on any nonzero result.
    if (!CrAS_IsInfoFinite(*info)) {
        std::fprintf(stderr, "korvo-tool cras: %s: the record holds a float that is not finite\n", path.c_str());
        return 1;
    }
    return 0;
}

// Accepts a word only if digits were found and nothing follows them: "12" and "-3" pass, "" and
// "12x" fail. A number too large for long is not refused here but comes back as the limit of long,
// which Set then refuses or clamps.
bool ParseInt(const char* s, long* out) {
    char* end = nullptr;
    *out = std::strtol(s, &end, 10);
    return end != s && *end == '\0';
}

int Init(const std::string& path) {
    CrASInfo_tS info;
    CrAS_InitCrASInfo(info);
    if (!WriteFile(path, info)) {
        std::fprintf(stderr, "korvo-tool cras: %s: cannot be written\n", path.c_str());
        return 1;
    }
    return 0;
}

int Show(const std::string& path) {
    CrASInfo_tS info;
    if (const int rc = ReadFile(path, &info)) return rc;
    Print(info);
    return 0;
}

// Works in three stages: every word is parsed, the file is read and all triples are applied in
// memory, and only then is the file written. A bad word or a refused triple therefore leaves the
// file as it was, even if earlier triples were accepted.
int Set(const std::string& path, const std::vector<std::string>& words) {
    if (words.empty() || words.size() % 3 != 0) {
        std::fprintf(stderr, "korvo-tool cras set: the changes come as POSITION KIND VALUE triples\n");
        return 2;
    }
    std::vector<long> values;
    for (const std::string& w : words) {
        long v = 0;
        if (!ParseInt(w.c_str(), &v)) {
            std::fprintf(stderr, "korvo-tool cras: '%s' is not a whole number\n", w.c_str());
            return 2;
        }
        values.push_back(v);
    }
    CrASInfo_tS info;
    if (const int rc = ReadFile(path, &info)) return rc;
    for (size_t i = 0; i < values.size(); i += 3) {
        const long pos = values[i], kind = values[i + 1], value = values[i + 2];
        // Tested on the long values before the casts below: where long has 64 bits, position
        // 4294967296 would otherwise become 0 and change the wrong key.
        const bool inRange = pos >= 0 && pos <= 4 && kind >= 0 && kind <= 4;
        // The value is clamped, not refused, so that it fits int32_t: 5000 is applied as 1000. The
        // range test comes first, so an out-of-range position or kind never reaches the editor's
        // function.
        if (!inRange || !CrAS_ApplyAdjustPercentage(info, static_cast<uint32_t>(pos), static_cast<int32_t>(kind),
                                                    static_cast<int32_t>(std::max(-1000L, std::min(value, 1000L))))) {
            // Triples are counted from 1 for the user: i = 6 is reported as triple 3.
            std::fprintf(stderr, "korvo-tool cras: triple %zu (position %ld, kind %ld): refused; nothing written\n",
                         i / 3 + 1, pos, kind);
            return 1;
        }
    }
    if (!WriteFile(path, info)) {
        std::fprintf(stderr, "korvo-tool cras: %s: cannot be written\n", path.c_str());
        return 1;
    }
    Print(info);
    return 0;
}

int RunCras(int argc, char** argv) {
    CLI::App app{"Custom-swing records as their 496-byte image", "korvo-tool cras"};
    app.require_subcommand(1);
    std::string initFile, showFile, setFile;
    std::vector<std::string> changes;
    CLI::App* init = app.add_subcommand("init", "Write the default record");
    init->add_option("FILE", initFile, "the record file to write")->required();
    CLI::App* show = app.add_subcommand("show", "Print a record");
    show->add_option("FILE", showFile, "the record file")->required();
    CLI::App* set = app.add_subcommand("set", "Change a record as the custom-swing editor does, write it and print it");
    set->add_option("FILE", setFile, "the record file")->required();
    set->add_option("CHANGES", changes, "POSITION KIND VALUE triples, applied in order")->required();
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A help request counts as success; each other parse error becomes 2, whatever code CLI11
        // gives it.
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (init->parsed()) return Init(initFile);
    if (show->parsed()) return Show(showFile);
    // Exactly one subcommand is required, so with init and show ruled out only set can be left.
    return Set(setFile, changes);
}

const SubcommandRegistration kReg{"cras", "custom-swing records: cras init|show FILE, cras set FILE POS KIND VALUE...",
                                  &RunCras};

}  // namespace
