// korvo-tool sfx: effect definitions. `build` turns the text form into a data-stream file of 'sfx '
// (and 'sfxd') chunks; `list` loads data-stream files into the effect module as a hole does and prints
// the definitions it kept, after post-load.
#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/GLOBALS.h"
#include "core/HashedString.h"
#include "core/Resources.h"
#include "core/UStream.h"
#include "course/SFX.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/Subcommand.h"
#include "tools/writers/GcbWriter.h"
#include "tools/writers/SfxWriter.h"

namespace {

bool ReadText(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

int RunBuild(const std::string& source, const std::string& outPath) {
    std::string text;
    if (!ReadText(source, &text)) {
        std::fprintf(stderr, "korvo-tool sfx build: cannot read %s\n", source.c_str());
        return 1;
    }
    SH_vInitModule();  // the writer hashes the names
    std::vector<sfxwriter::Definition> defs;
    std::vector<sfxwriter::Bytes> sfxd;
    std::string error;
    if (!sfxwriter::ParseSfxText(text, &defs, &error, &sfxd)) {
        std::fprintf(stderr, "korvo-tool sfx build: %s: %s\n", source.c_str(), error.c_str());
        return 1;
    }
    gcb::GcbWriter writer;
    for (const sfxwriter::Definition& d : defs) {
        gcb::ClientChunk c;
        c.id = FourCC("sfx ");
        c.names[0] = d.name;
        c.data = sfxwriter::SfxChunk(d);
        writer.AddChunk(std::move(c));
    }
    for (sfxwriter::Bytes& t : sfxd) {
        gcb::ClientChunk c;
        c.id = FourCC("sfxd");
        c.data = std::move(t);
        writer.AddChunk(std::move(c));
    }
    std::vector<uint8_t> bytes;
    if (!writer.Write(&bytes, &error)) {
        std::fprintf(stderr, "korvo-tool sfx build: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(outPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "korvo-tool sfx build: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}

// A hashed name as text: lower case, the padding past the encoded characters dropped.
std::string DecodeName(TUnion128 name) {
    char text[25] = {};
    if (!SH_boComputeStringFromHashedString(&name, text)) return "";
    std::string s(text);
    while (!s.empty() && s.back() == '?') s.pop_back();
    for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

int RunList(const std::vector<std::string>& files) {
    std::vector<gcbload::LoadedChunk> chunks;
    bool clean = gcbload::LoadFiles(files, &chunks);
    SH_vInitModule();
    Stream_InitModule();
    Resources_InitModule();
    gg.mode = 6;
    SX_vInitModule();
    for (const gcbload::LoadedChunk& c : chunks) {
        if (c.id != FourCC("sfx ")) continue;
        TStreamData* record = gcbload::ChunkRecord(c);
        if (!record) {
            std::fprintf(stderr, "korvo-tool sfx: out of game memory for a %u-byte chunk\n", unsigned(c.dataSize));
            clean = false;
            continue;
        }
        const int32_t before = gsSFXMgr.iCount;
        Golf_DownloadSFXInstanceCallback(record);
        if (gsSFXMgr.iCount == before) clean = false;  // refused (the module said why)
    }
    SX_vPostLoad();
    for (int32_t d = 0; d < gsSFXMgr.iCount; ++d) {
        TSFXSequencerParamS* def = gsSFXMgr.apDefinitions[d];
        const int32_t n = int32_t(def->numChannels.get());
        std::printf("sfx \"%s\" flags 0x%08X duration %.4f radius %.4f group %d channels %d\n",
                    DecodeName(def->name).c_str(), unsigned(def->flags.get()), double(def->duration.get()),
                    double(def->radius.get()), int(def->group.get()), int(n));
        for (int32_t c = 0; c < n; ++c) {
            const int32_t type = SFX_ChannelType(def, c);
            if (type < 0) {
                std::printf("  channel %d dropped\n", int(c));
                continue;
            }
            const TSFXChannelS& ch = def->channels[c];
            std::printf("  channel %d type %d start %.4f flags 0x%08X\n", int(c), int(type), double(ch.start.get()),
                        unsigned(ch.flags.get()));
        }
    }
    std::printf("%d definitions\n", int(gsSFXMgr.iCount));
    SX_vCloseModule();
    Resources_CloseModule();
    Stream_CloseModule();
    return clean ? 0 : 1;
}

int RunSfx(int argc, char** argv) {
    CLI::App app{"Effect definitions"};
    app.require_subcommand(1);
    CLI::App* build = app.add_subcommand("build", "Write a data-stream file of effect definitions from their text form");
    std::string source, out;
    build->add_option("SOURCE", source, "text form (see README.md)")->required()->check(CLI::ExistingFile);
    build->add_option("OUT", out, "data-stream file to write (.gcb)")->required();
    CLI::App* list = app.add_subcommand("list", "Load data-stream files' effect definitions and print them");
    std::vector<std::string> files;
    list->add_option("FILE", files, "data-stream files (.gcb)")->required()->check(CLI::ExistingFile);
    list->footer(
        "Prints per definition, sorted by hashed name after post-load:\n"
        "  sfx \"NAME\" flags 0xXXXXXXXX duration D radius R group G channels N\n"
        "and per channel `  channel I type T start S flags 0xXXXXXXXX` or `  channel I dropped`, then\n"
        "`N definitions`. Exit 1 when a chunk was refused or a file did not load cleanly.");
    app.failure_message(CLI::FailureMessage::help);
    CLI11_PARSE(app, argc, argv);
    if (build->parsed()) return RunBuild(source, out);
    return RunList(files);
}

const SubcommandRegistration kRegistration{"sfx", "effect definitions: build, list", &RunSfx};

}  // namespace
