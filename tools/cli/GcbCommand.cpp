// korvo-tool gcb: data-stream files.
#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

#include <filesystem>

#include "tools/cli/GcbLoad.h"
#include "tools/cli/Quote.h"
#include "tools/cli/Subcommand.h"
#include "tools/writers/GcbManifest.h"

namespace {

// Letters and digits stay; everything else becomes '_'.
std::string FileSafeId(uint32_t id) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned c = (id >> shift) & 0xFF;
        s.push_back(std::isalnum(c) && c < 0x80 ? static_cast<char>(c) : '_');
    }
    return s;
}

int RunList(const std::vector<std::string>& files, bool names) {
    std::vector<gcbload::LoadedChunk> chunks;
    const bool clean = gcbload::LoadFiles(files, &chunks);
    for (const auto& c : chunks) {
        const uint32_t crc = static_cast<uint32_t>(crc32(0L, c.data.data(), static_cast<uInt>(c.data.size())));
        std::printf("%s %u %u %u %08x", quote::Id(c.id).c_str(), c.subId, c.memoryClass, c.dataSize, crc);
        if (names)
            for (const auto& n : c.names) std::printf(" %s", quote::Name(n).c_str());
        std::printf("\n");
    }
    std::printf("%zu chunks\n", chunks.size());
    return clean ? 0 : 1;
}

int RunExtract(const std::vector<std::string>& files, const std::string& dir) {
    std::vector<gcbload::LoadedChunk> chunks;
    const bool clean = gcbload::LoadFiles(files, &chunks);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool written = true;
    for (size_t i = 0; i < chunks.size(); ++i) {
        const auto& c = chunks[i];
        char name[64];
        std::snprintf(name, sizeof name, "%04zu_%s_%u.bin", i, FileSafeId(c.id).c_str(), c.subId);
        const std::filesystem::path path = std::filesystem::path(dir) / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(c.data.data()), static_cast<std::streamsize>(c.data.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "korvo-tool gcb: cannot write '%s'\n", path.string().c_str());
            written = false;
        }
    }
    return clean && written ? 0 : 1;
}

int RunGcb(int argc, char** argv) {
    CLI::App app{"Data-stream (.gcb) files", "korvo-tool gcb"};
    app.require_subcommand(1);

    std::string manifestPath, outPath;
    CLI::App* build = app.add_subcommand("build", "Write the data-stream file that a manifest lists (format: see docs/data-formats.md)");
    build->add_option("MANIFEST", manifestPath, "the manifest text file")->required();
    build->add_option("OUT", outPath, "the .gcb file to write")->required();

    std::vector<std::string> listFiles;
    bool listNames = false;
    CLI::App* list = app.add_subcommand("list", "Load the files through the game's loader and list every client chunk");
    list->add_flag("--names", listNames, "print the chunk's three names");
    list->add_option("FILE", listFiles, "data-stream files")->required();

    std::vector<std::string> extractArgs;
    CLI::App* extract =
        app.add_subcommand("extract", "Write each listed chunk's bytes to DIR/NNNN_ID_SUBID.bin (NNNN from 0000)");
    extract->add_option("FILE... DIR", extractArgs, "data-stream files, then the output folder")->required()->expected(2, -1);

    // A missing, unknown or bad argument is answered with the reason and the usage, and nothing is written.
    app.failure_message(CLI::FailureMessage::help);
    CLI11_PARSE(app, argc, argv);

    if (list->parsed()) return RunList(listFiles, listNames);
    if (extract->parsed()) {
        const std::string dir = extractArgs.back();
        extractArgs.pop_back();
        return RunExtract(extractArgs, dir);
    }

    if (build->parsed()) {
        gcb::Manifest manifest;
        std::string error;
        if (!gcb::ReadManifestFile(manifestPath, &manifest, &error)) {
            std::fprintf(stderr, "korvo-tool gcb: %s\n", error.c_str());
            return 1;
        }
        std::vector<uint8_t> file;
        if (!gcb::BuildFromManifest(manifest, &file, &error)) {
            std::fprintf(stderr, "korvo-tool gcb: %s: %s\n", manifestPath.c_str(), error.c_str());
            return 1;
        }
        std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "korvo-tool gcb: cannot write '%s'\n", outPath.c_str());
            return 1;
        }
    }
    return 0;
}

const SubcommandRegistration kRegistration{"gcb", "data-stream files: build (from a manifest), list, extract", &RunGcb};

}  // namespace
