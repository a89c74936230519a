// korvo-tool records: build a raw record book from result lines, and list a book (raw, or the 'rcrd'
// chunk of data-stream files as the game's loader delivers it).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/GLOBALS.h"
#include "platform/base/FourCC.h"
#include "savegame/SaveImages.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/Quote.h"
#include "tools/cli/Subcommand.h"
#include "tools/writers/RecordBookWriter.h"

namespace {

bool ReadBytes(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "korvo-tool records: cannot read %s\n", path.c_str());
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

int Build(const std::string& base, const std::string& source, const std::string& outPath) {
    std::vector<uint8_t> baseBook, text;
    if (!base.empty() && !ReadBytes(base, &baseBook)) return 1;
    if (!ReadBytes(source, &text)) return 1;
    records::BuildResult r;
    const bool ok = records::BuildBook(std::string(text.begin(), text.end()), baseBook, &r);
    for (const auto& [line, code] : r.codes) std::printf("line %d code %d\n", line, code);
    if (!ok) {
        if (!base.empty() && r.codes.empty() && r.error.find("base book") == 0)
            std::fprintf(stderr, "%s: %s\n", base.c_str(), r.error.c_str());
        else
            std::fprintf(stderr, "%s:%s\n", source.c_str(), r.error.c_str());
        return 1;
    }
    std::ofstream out(outPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(r.book.data()), static_cast<std::streamsize>(r.book.size()));
    if (!out) {
        std::fprintf(stderr, "korvo-tool records: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}

void PrintEntry(const char* prefix, const HSR_Entry_t& e, int* count) {
    char name[17];
    std::memcpy(name, e.name, 16);
    name[16] = 0;
    const int32_t value = e.value;
    if (value == 0 && name[0] == 0) return;
    std::printf("%s %d %s\n", prefix, value, quote::Name(name).c_str());
    ++*count;
}

int List(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadBytes(path, &bytes)) return 1;
    std::vector<uint8_t> book(kRecordsSize, 0);
    if (bytes.size() == kRecordsSize) {
        book = bytes;
    } else {
        // Data-stream files: the last 'rcrd' chunk the loader delivers, cut at the book's size as the
        // game's client copies it.
        gcbload::StartUp();
        std::vector<gcbload::LoadedChunk> chunks;
        const bool loaded = gcbload::LoadFiles({path}, &chunks);
        bool found = false;
        for (const gcbload::LoadedChunk& c : chunks)
            if (c.id == FourCC("rcrd")) {
                std::fill(book.begin(), book.end(), 0);
                std::memcpy(book.data(), c.data.data(), c.data.size() < kRecordsSize ? c.data.size() : kRecordsSize);
                found = true;
            }
        if (!loaded || !found) {
            std::fprintf(stderr, "korvo-tool records: %s holds no record book ('rcrd' chunk)\n", path.c_str());
            return 1;
        }
    }
    GAME_RECORDS_t b;
    std::memcpy(&b, book.data(), sizeof b);
    int count = 0;
    char prefix[48];
    for (int c = 0; c < kHSRCourses; ++c)
        for (int k = 0; k < kHSRTypes; ++k)
            for (int e = 0; e < kHSREntries; ++e) {
                if (c < kHSRCourses - 1) std::snprintf(prefix, sizeof prefix, "course %d %d %d", c, k, e);
                else std::snprintf(prefix, sizeof prefix, "all %d %d", k, e);
                PrintEntry(prefix, b.courses[c][k][e], &count);
            }
    for (int h = 0; h < kHSRSkillZoneHoles; ++h)
        for (int g = 0; g < kHSRSkillZoneKinds; ++g)
            for (int e = 0; e < kHSREntries; ++e) {
                std::snprintf(prefix, sizeof prefix, "zone %d %d %d", h, g, e);
                PrintEntry(prefix, b.skillZone[h][g][e], &count);
            }
    std::printf("%d entries\n", count);
    return 0;
}

int RunRecords(int argc, char** argv) {
    CLI::App app{"record books: build from result lines, list"};
    app.require_subcommand(1);
    std::string base, source, out, file;
    CLI::App* build = app.add_subcommand("build", "enter SOURCE's lines into BOOK (or a zero book), write OUT");
    build->add_option("--base", base, "a raw 16,900-byte book to start from");
    build->add_option("SOURCE", source)->required();
    build->add_option("OUT", out)->required();
    CLI::App* list = app.add_subcommand("list", "one line per entry of a raw book or of a data-stream file's 'rcrd'");
    list->add_option("FILE", file)->required();
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (*build) return Build(base, source, out);
    return List(file);
}

const SubcommandRegistration kRegistration{"records", "record books: build, list", &RunRecords};

}  // namespace
