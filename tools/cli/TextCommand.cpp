// korvo-tool text: the localised string tables of data-stream files.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/GolfAllocator.h"
#include "core/Locale.h"
#include "core/UStream.h"
#include "platform/base/FourCC.h"
#include "tools/cli/Subcommand.h"
#include "tools/cli/GcbLoad.h"

namespace {

// The load callback that the text module registers for a chunk id (null: not a text chunk).
TStreamLoadCallback TextClientFor(uint32_t id) {
    if (id == FourCC("LANG") || id == FourCC("LNGF") || id == FourCC("LNGS") || id == FourCC("LNGG"))
        return &Locale_vStringTableCallback;
    if (id == FourCC("igpl")) return &Locale_vIngamePlaylistCallback;
    if (id == FourCC("LEGL")) return &Locale_vLegalScreenCallback;
    return nullptr;
}

bool HandOver(const gcbload::LoadedChunk& c) {
    TStreamLoadCallback load = TextClientFor(c.id);
    if (!load) return true;
    const uint32_t size = static_cast<uint32_t>(c.data.size());
    // The game's memory, which the loader started (the records hold 32-bit addresses).
    const QV::TagValuePair memoryClass(QV::kTagMemoryClass, static_cast<int32_t>(c.memoryClass));
    const QV::TagValuePair alignment(QV::kTagAlignment, 16, &memoryClass);
    auto* block = static_cast<uint8_t*>(gGolfAllocator.Alloc(64 + size, alignment));
    if (!block) return false;
    auto* record = reinterpret_cast<TStreamData*>(block);
    std::memset(record, 0, sizeof *record);
    record->data = block + 64;
    record->memoryClass = c.memoryClass;
    record->chunkId = c.id;
    record->subId = c.subId;
    record->dataSize = size;
    if (size) std::memcpy(block + 64, c.data.data(), size);
    load(record);
    return true;
}

std::string Escape(const char* s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        switch (s[i]) {
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        default: out += s[i]; break;
        }
    }
    return out;
}

int RunText(int argc, char** argv) {
    CLI::App app{"Localised string tables of data-stream files", "korvo-tool text"};
    app.require_subcommand(1);
    int language = 0;
    std::vector<std::string> files;
    CLI::App* list = app.add_subcommand(
        "list", "Install the string table of a language from the files as the game does and print KEY<TAB>TEXT");
    list->add_option("--language", language, "text language 0 to 3 (default 0)")->check(CLI::Range(0, 3));
    list->add_option("FILE", files, "data-stream (.gcb) files, in loading order")->required();
    // A missing, unknown or bad argument is answered with the reason and the usage, and nothing is written.
    app.failure_message(CLI::FailureMessage::help);
    CLI11_PARSE(app, argc, argv);

    // The game's loader reads the files and collects their chunks in the order it completes them; each
    // text chunk then goes to the text module's load callback, as the loader's dispatch does.
    std::vector<gcbload::LoadedChunk> chunks;
    if (!gcbload::LoadFiles(files, &chunks)) {
        std::fprintf(stderr, "korvo-tool text: the files could not be loaded (see above)\n");
        return 1;
    }
    Locale_Reset();
    Locale_SetLanguage(static_cast<Locale_Language_e>(language));
    for (const gcbload::LoadedChunk& c : chunks) {
        if (!HandOver(c)) {
            std::fprintf(stderr, "korvo-tool text: out of memory\n");
            return 1;
        }
    }
    Locale_vSetLanguageStrings();

    for (uint32_t i = 0; i < Locale_GetNumStrings(); ++i) {
        const char *key, *text;
        int keyLength;
        Locale_GetStringEntry(i, &key, &keyLength, &text);
        std::printf("%s\t%s\n", Escape(key, static_cast<size_t>(keyLength)).c_str(),
                    Escape(text, std::strlen(text)).c_str());
    }
    return 0;
}

const SubcommandRegistration kRegistration{"text", "localised string tables: list", &RunText};

}  // namespace
