// korvo-tool txr: texture-rule files. `run` composes one texture the way the game builds a created
// golfer's face or a terrain texture: the source textures go into a compositor, the rule file's
// variables and sliders are set, the file runs into the workspace, and the workspace is re-encoded to
// CMPR and decoded by the texture codec into a PNG.
#include <CLI/CLI.hpp>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/RawTexture.h"
#include "graphics/TXRFile.h"
#include "graphics/TextureGroup.h"
#include "platform/base/FourCC.h"
#include "platform/host/Png.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/Subcommand.h"
#include "tools/writers/TexCompHarness.h"

namespace {

namespace fs = std::filesystem;

// Prefix of the messages on stderr, shared by the helpers below.
constexpr const char* kWho = "korvo-tool txr run";

// Filters the chunks of a .gcb source; AddSources ignores those with other ids.
bool IsTextureChunk(uint32_t id) {
    return id == FourCC("txfh") || id == FourCC("txfu") || id == FourCC("txfc") || id == FourCC("txfg") ||
           id == FourCC("txfd") || id == FourCC("txf2");
}

// Used on file extensions, so "FACE.PNG" counts as a .png. The cast to uint8_t is needed because
// tolower is undefined for negative char values.
std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}

// "NAME=VALUE" into its halves; false when there is no '=' or the name is empty.
bool SplitPair(const std::string& arg, std::string* name, std::string* value) {
    // The first '=' divides the text, so a later one stays in the value: "A=B=C" gives A and
    // "B=C". The value may be empty; the number parsers then refuse it.
    const size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    *name = arg.substr(0, eq);
    *value = arg.substr(eq + 1);
    return true;
}

// Accepts a decimal number only when it takes up the whole text: "12" passes, while "12x" and the
// empty text fail.
bool ParseInt(const std::string& s, long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error left
    // standing would make a good number fail.
    errno = 0;
    *out = std::strtol(s.c_str(), &end, 10);
    return errno == 0 && *end == 0;
}

// Follows the whole-text rule of ParseInt: "0.5" passes, "0.5x" and the empty text do not.
bool ParseFloat(const std::string& s, float* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    *out = std::strtof(s.c_str(), &end);
    return *end == 0;
}

// Takes exactly eight hex digits in the order red, green, blue, alpha: "FF804020" gives 255, 128,
// 64, 32. Testing the characters first shuts out the sign, blanks and 0x prefix that strtoul would
// accept.
bool ParseColour(const std::string& s, gxtex::Rgba* out) {
    if (s.size() != 8 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    const unsigned long v = std::strtoul(s.c_str(), nullptr, 16);
    *out = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    return true;
}

// Reads "256x128", with either case of x. A second x lands in the height text and makes it fail,
// so "1x2x3" is refused. The outputs are written only on success.
bool ParseSize(const std::string& s, uint32_t* w, uint32_t* h) {
    const size_t x = s.find_first_of("xX");
    long a, b;
    if (x == std::string::npos || !ParseInt(s.substr(0, x), &a) || !ParseInt(s.substr(x + 1), &b)) return false;
    // The bounds are tested on the long values, before the casts to uint32_t could turn a negative
    // number into a large positive one.
    if (a < 1 || b < 1 || a > 4096 || b > 4096) return false;
    *w = uint32_t(a);
    *h = uint32_t(b);
    return true;
}

// Reaching the end of the file is the normal way out and counts as success, so an empty file gives
// true with no bytes; Run then reports it as not valid.
bool ReadWhole(const std::string& path, std::vector<char>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// True when some choice of some tex rule carries the state name.
bool HasState(const TXRFile& file, const char* state) {
    // ApplySettings asks this first, so that a misspelt state is reported instead of being applied
    // with nothing to match.
    for (int32_t i = 0; i < file.texState.count; ++i) {
        const TXRTexRule* r = file.texState.rules[i];
        for (int32_t c = 0; c < r->choiceCount; ++c)
            if (TXR_NameEquals(r->choices[c].state, state)) return true;
    }
    return false;
}

// Carries the command line from RunTxr to Run. The initial values double as the option defaults,
// and an empty size means that none was given.
struct Options {
    std::vector<std::string> args;  // RULES SOURCES... OUT
    int index = 0;
    std::string size;
    std::string fill = "00000000";
    std::vector<std::string> sets, states, sliders, renames;
    bool workspace = false;
    bool transparency = false;
};

// Queues the sources; the first image's size is the default workspace size. Returns an exit code, or
// -1 to go on.
int AddSources(const std::vector<std::string>& sources, txrrun::Harness& harness, uint32_t* firstW,
               uint32_t* firstH) {
    // Data-stream files are set aside here and read after the loop, so PNG images enter the
    // compositor first, whatever the order on the command line.
    std::vector<std::string> gcbs;
    for (const std::string& arg : sources) {
        std::string name, path = arg;
        const size_t eq = arg.find('=');
        // An '=' splits off a name only if no '/' comes before it. "SKIN=img/a.png" is the image
        // img/a.png under the name SKIN, while "dir/a=b.png" is a plain path. With no slash at
        // all, find gives npos, which is larger than any position.
        if (eq != std::string::npos && arg.find('/') > eq) {
            name = arg.substr(0, eq);
            path = arg.substr(eq + 1);
        }
        const std::string ext = Lower(fs::path(path).extension().string());
        if (ext == ".gcb") {
            // The textures of a group come in under their own ids, so one name for the whole file
            // has no meaning and is refused as wrong usage.
            if (!name.empty()) {
                std::fprintf(stderr, "%s: %s: a texture group keeps its textures' own names\n", kWho, arg.c_str());
                return 2;
            }
            gcbs.push_back(path);
            continue;
        }
        if (ext != ".png") {
            std::fprintf(stderr, "%s: %s: a source is a .png image or a .gcb file\n", kWho, arg.c_str());
            return 2;
        }
        if (name.empty()) name = fs::path(path).stem().string();
        PngImage img;
        std::string error;
        if (!PngRead(path, &img, &error)) {
            std::fprintf(stderr, "%s: %s\n", kWho, error.c_str());
            return 1;
        }
        // The image's bytes are viewed as Rgba pixels, four bytes each, without a conversion.
        if (!harness.AddImage(name, img.width, img.height, reinterpret_cast<const gxtex::Rgba*>(img.rgba.data()),
                              &error)) {
            std::fprintf(stderr, "%s: %s: %s\n", kWho, path.c_str(), error.c_str());
            return 1;
        }
        // A width of 0 means that no size has been noted yet, so later images leave the first
        // one's size in place. The comma puts both assignments under the if.
        if (*firstW == 0) *firstW = img.width, *firstH = img.height;
    }
    for (const std::string& path : gcbs) {
        std::vector<gcbload::LoadedChunk> chunks;
        if (!gcbload::LoadFiles({path}, &chunks)) {
            std::fprintf(stderr, "%s: %s could not be read\n", kWho, path.c_str());
            return 1;
        }
        // Counted over all texture groups of one file. A group that adds nothing is tolerated, but
        // a file that adds nothing ends the run below.
        int added = 0;
        std::vector<std::string> skipped;
        for (gcbload::LoadedChunk& c : chunks) {
            if (!IsTextureChunk(c.id)) continue;
            TX_STextureGroup* group = TX_spDownloadDirectData(Allocator::currentAlloc, c.data.data(),
                                                              uint32_t(c.data.size()), nullptr, kTXLoadTemporaryView);
            if (!group) {
                std::fprintf(stderr, "%s: %s holds a texture group that could not be read\n", kWho, path.c_str());
                return 1;
            }
            // The end of the chunk's bytes goes along with the group, because a temporary view
            // keeps its texels in those bytes and not in memory of its own.
            added += harness.AddGroup(group, c.data.data() + c.data.size(), &skipped);
            TX_GolfFree(group);
        }
        for (const std::string& s : skipped)
            std::fprintf(stderr, "%s: note: %s: texture '%s' is not CMPR or C8 and is left out\n", kWho, path.c_str(),
                         s.c_str());
        if (added == 0) {
            std::fprintf(stderr, "%s: %s holds no texture the compositor can read\n", kWho, path.c_str());
            return 1;
        }
    }
    return -1;
}

// Applies the settings in the order renames, states, variables, sliders. Returns an exit code, or -1.
int ApplySettings(const Options& o, TXRFile& file) {
    std::string a, b;
    for (const std::string& r : o.renames) {
        // Lengths must match because a pattern is replaced in place within names of fixed size;
        // the pattern must also be shorter than that size. An empty pattern is already turned away
        // by SplitPair.
        if (!SplitPair(r, &a, &b) || a.size() != b.size() || a.size() >= size_t(kTXRNameSize)) {
            std::fprintf(stderr, "%s: --rename %s: give PATTERN=REPLACEMENT of the same length\n", kWho, r.c_str());
            return 2;
        }
        file.ChangeNamesByPattern(a.c_str(), b.c_str());
    }
    for (const std::string& s : o.states) {
        if (!HasState(file, s.c_str())) {
            std::fprintf(stderr, "%s: --state %s: no choice of the rule file has this state\n", kWho, s.c_str());
            return 2;
        }
        file.SetTEXState(s.c_str());
    }
    // Coming after the states, a variable set here overrides the choice that a state made for it.
    for (const std::string& s : o.sets) {
        long index;
        if (!SplitPair(s, &a, &b) || !ParseInt(b, &index)) {
            std::fprintf(stderr, "%s: --set %s: give VARIABLE=INDEX\n", kWho, s.c_str());
            return 2;
        }
        // A negative current state is how the rule file answers for an unknown variable, so the
        // name is tested before it is set.
        if (file.GetCurrentState(a.c_str()) < 0) {
            std::fprintf(stderr, "%s: --set %s: the rule file has no variable '%s'\n", kWho, s.c_str(), a.c_str());
            return 2;
        }
        // long can be wider than 32 bits, so the index is limited before the cast. 5000000000
        // becomes 2147483647; a bare cast would leave 705032704, an unrelated index.
        file.SetVariable(a.c_str(), int32_t(std::max(-0x7FFFFFFFL, std::min(0x7FFFFFFFL, index))));
    }
    for (const std::string& s : o.sliders) {
        float value, old;
        if (!SplitPair(s, &a, &b) || !ParseFloat(b, &value)) {
            std::fprintf(stderr, "%s: --slider %s: give SLIDER=VALUE\n", kWho, s.c_str());
            return 2;
        }
        // Called to learn whether the slider exists; the value it reads is not used.
        if (!file.GetSliderValue(a.c_str(), old)) {
            std::fprintf(stderr, "%s: --slider %s: the rule file has no slider '%s'\n", kWho, s.c_str(), a.c_str());
            return 2;
        }
        file.SetSliderValue(a.c_str(), value);
    }
    return -1;
}

// Checks the arguments first, then reads the chosen rule file, gathers the sources, applies the
// settings, settles the size, runs the rules and writes the PNG. Wrong usage ends with 2, a
// failure in reading, loading or writing with 1.
int Run(const Options& o) {
    if (o.args.size() < 2) {
        std::fprintf(stderr, "%s: give RULES, the sources and OUT.png\n", kWho);
        return 2;
    }
    const std::string& rulesPath = o.args.front();
    const std::string& outPath = o.args.back();
    // The first argument is the rule file and the last the output, so everything between is a
    // source. With just two arguments the list is empty and the run goes on without sources.
    const std::vector<std::string> sources(o.args.begin() + 1, o.args.end() - 1);
    uint32_t w = 0, h = 0;
    if (!o.size.empty() && !ParseSize(o.size, &w, &h)) {
        std::fprintf(stderr, "%s: --size %s: give WIDTHxHEIGHT, each 1 to 4096\n", kWho, o.size.c_str());
        return 2;
    }
    gxtex::Rgba fill;
    if (!ParseColour(o.fill, &fill)) {
        std::fprintf(stderr, "%s: --fill %s: give eight hex digits RRGGBBAA\n", kWho, o.fill.c_str());
        return 2;
    }
    // Checked before any file is read. If the output was left off and the last argument is a .gcb
    // source, it is refused here instead of being written over.
    if (Lower(fs::path(outPath).extension().string()) != ".png") {
        std::fprintf(stderr, "%s: %s: the output must be a .png file\n", kWho, outPath.c_str());
        return 2;
    }

    gcbload::StartUp();
    std::vector<char> bytes;
    if (!ReadWhole(rulesPath, &bytes)) {
        std::fprintf(stderr, "%s: %s: %s\n", kWho, rulesPath.c_str(), std::strerror(errno));
        return 1;
    }
    // A file may hold several rule files back to back; --index picks one.
    TXRFile file;
    char* at = bytes.data();
    // Reads the rule files from the start up to the wanted one, since the start of each is known
    // only once the one before has been read. All go into the same object, which is left holding
    // the last: --index 2 reads 0, 1 and 2 and keeps 2.
    for (int i = 0; i <= o.index; ++i) {
        // Bytes still unread. At 0 the read is skipped and next is null, which leads to the
        // messages below.
        const uint32_t left = uint32_t(bytes.data() + bytes.size() - at);
        char* next = left ? file.ReadFromStream(at, left) : nullptr;
        if (!next) {
            // No bytes left after at least one good file means the index is too high, and i is
            // then the number of files found: two files with --index 5 stop at i = 2. An empty
            // file stops at i = 0 and is called invalid instead.
            if (left == 0 && i > 0)
                std::fprintf(stderr, "%s: %s holds %d rule file(s); --index %d is past the end\n", kWho,
                             rulesPath.c_str(), i, o.index);
            else
                std::fprintf(stderr, "%s: %s: rule file %d is not a valid texture-rule file\n", kWho,
                             rulesPath.c_str(), i);
            return 1;
        }
        at = next;
    }

    txrrun::Harness harness;
    uint32_t firstW = 0, firstH = 0;
    // The helpers return -1 to go on, so a result of 0 or more is an exit code to pass up.
    if (int rc = AddSources(sources, harness, &firstW, &firstH); rc >= 0) return rc;
    if (int rc = ApplySettings(o, file); rc >= 0) return rc;
    // The width is still 0 when --size was not given, as ParseSize accepts nothing below 1. The
    // size then comes from the first PNG, else from what the harness reports as its first, else it
    // is 256 by 256.
    if (w == 0 && firstW) {
        w = firstW;
        h = firstH;
    } else if (w == 0 && !harness.FirstSize(&w, &h)) {
        w = h = 256;
    }

    const char** chosen = nullptr;
    // Asked for after the settings, so the list reflects the choices that will be run. A missing
    // texture brings a warning and not an error, and the run continues.
    const int32_t n = file.CreateCurrentTextureList(&chosen);
    for (int32_t i = 0; i < n; ++i)
        if (!harness.Has(chosen[i]))
            std::fprintf(stderr, "%s: warning: texture '%.16s' is chosen but no source provides it; the rules "
                         "that use it do nothing\n", kWho, chosen[i]);
    // The list is released only when it has entries, and after the loop that reads its names.
    if (n > 0) RawTexture_Free(chosen);

    std::string error;
    // Prepares the workspace at the final size and in the fill colour, so it has to follow the
    // size decision and come before the run.
    if (!harness.Load(w, h, fill, &error)) {
        std::fprintf(stderr, "%s: %s\n", kWho, error.c_str());
        return 1;
    }
    harness.Run(file);
    // With --workspace the composed pixels are written as they are, and --transparency has no
    // effect, since it is passed only to the encoding step.
    const std::vector<gxtex::Rgba> out = o.workspace ? harness.Workspace() : harness.Encoded(o.transparency);
    if (!PngWriteRgba(outPath, &out[0].r, w, h, &error)) {
        std::fprintf(stderr, "%s: %s\n", kWho, error.c_str());
        return 1;
    }
    return 0;
}

int RunTxr(int argc, char** argv) {
    CLI::App app{"Texture-rule (.txr) files", "korvo-tool txr"};
    app.require_subcommand(1);
    Options o;
    CLI::App* run = app.add_subcommand(
        "run", "Run a rule file over source textures and write the composed texture: run RULES SOURCES... OUT.png");
    // Rules, sources and output share one list because the number of sources varies; Run tells
    // them apart by position.
    run->add_option("FILES", o.args,
                    "RULES (the .txr file), then the SOURCES (NAME=FILE.png, FILE.png or FILE.gcb), then OUT.png")
        ->required();
    // Negative numbers are refused because the reading loop in Run must go round at least once to
    // fill the rule file.
    run->add_option("--index", o.index, "which rule file of RULES to run when it holds several back to back")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    run->add_option("--size", o.size, "workspace WIDTHxHEIGHT (default: the first PNG source's size, else that of the first texture\n"
                    "of the first .gcb source, else 256x256)");
    run->add_option("--fill", o.fill, "workspace colour before the run, RRGGBBAA")->capture_default_str();
    // Without allow_extra_args(false) a list option would go on taking the arguments that follow,
    // so "--rename A=B face.txr" would swallow the rule file. One value per use, with the option
    // repeated for more, prevents that.
    run->add_option("--rename", o.renames, "PATTERN=REPLACEMENT: rename texture families (same length), first")->allow_extra_args(false);
    run->add_option("--state", o.states, "choose, in every variable, the first choice with this state")->allow_extra_args(false);
    run->add_option("--set", o.sets, "VARIABLE=INDEX: choose a variable's choice (clamped to its choices)")->allow_extra_args(false);
    run->add_option("--slider", o.sliders, "SLIDER=VALUE: set a slider (0 to 1 across its keys)")->allow_extra_args(false);
    run->add_flag("--workspace", o.workspace, "write the 32-bit workspace itself instead of the encoded texture");
    run->add_flag("--transparency", o.transparency,
                  "encode pixels with alpha below 96 as transparent (terrain textures; faces keep them opaque)");
    run->footer(
        "Sources are named as the rule file's choices name their textures:\n"
        "  NAME=FILE.png  an image under NAME (at most 16 characters)\n"
        "  FILE.png       an image under its file name without .png\n"
        "  FILE.gcb       every CMPR and C8 texture of the file's texture groups, under its own ID\n"
        "Images are encoded as CMPR, with a 4-bit alpha map when any pixel is not opaque; their sides must be\n"
        "multiples of 8. Choices start at their first entry and sliders at 0; the options apply in the order\n"
        "--rename, --state, --set, --slider, and may be repeated. The workspace is encoded to CMPR as the game\n"
        "encodes its targets and decoded as the renderer samples it (alpha is 255 unless --transparency).\n"
        "A chosen texture that no source provides is reported; the rules that use it do nothing.\n"
        "Rule sets (.txu) only name rule files for the menus and are not needed to run one.");
    // A missing, unknown or bad argument is answered with the reason and the usage, and nothing is written.
    app.failure_message(CLI::FailureMessage::help);
    // A parse error or a help request returns from here, so Run is reached only with accepted
    // options.
    CLI11_PARSE(app, argc, argv);
    return Run(o);
}

const SubcommandRegistration kRegistration{"txr", "texture-rule files: run (compose a texture into a PNG)", &RunTxr};

}  // namespace
