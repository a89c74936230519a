// korvo-tool txf: texture groups of data-stream files.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/TextureGroup.h"
#include "platform/base/FourCC.h"
#include "platform/gx/TexCodec.h"
#include "platform/host/Png.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/Subcommand.h"

namespace {

// Picks out the chunk kinds that ToPng treats as texture groups; chunks with other ids are skipped
// there.
bool IsTextureChunk(uint32_t id) {
    return id == FourCC("txfh") || id == FourCC("txfu") || id == FourCC("txfc") || id == FourCC("txfg") ||
           id == FourCC("txfd") || id == FourCC("txf2");
}

// Makes a texture id fit for a file name: characters other than letters, digits, '-' and '.'
// become '_', so "GRASS 01/A" turns into "GRASS_01_A". Two ids may end up alike, but the group and
// texture indices in front keep the file names apart.
std::string SafeName(const HashString& id) {
    // Room for 16 characters and the closing zero.
    char text[17];
    id.ToString(text, sizeof(text));
    std::string s;
    for (const char* c = text; *c; ++c)
        s.push_back(std::isalnum(uint8_t(*c)) || *c == '-' || *c == '.' ? *c : '_');
    return s.empty() ? "unnamed" : s;
}

// Writes level 0 of every texture of the group as DIR/G_INDEX_ID.png; false when one could not be written.
bool ExportGroup(const TX_STextureGroup* group, int groupIndex, const std::string& dir, int* written) {
    // A texture that cannot be written clears this flag, and the loop carries on with the rest.
    bool ok = true;
    for (int32_t i = 0; i < group->textureCount; ++i) {
        const TX_STextureGroupTexture& t = group->textures[i];
        const uint32_t format = uint8_t(t.format);
        const uint32_t w = t.width, h = t.height;
        gxtex::Tlut tlut;
        // A negative index means the texture has no palette, and the decoder is then given a null
        // one. Otherwise the entry's offset is counted from the start of the group's palette data.
        if (t.clutIndex >= 0) {
            const TX_STextureGroupCLUT& c = group->cluts[int16_t(t.clutIndex)];
            tlut.data = group->clutData + uint32_t(c.offset);
            tlut.format = uint32_t(int16_t(c.format));
            tlut.entries = c.entryCount;
        }
        // Widened before the multiplication, so the pixel count is worked out in size_t.
        std::vector<gxtex::Rgba> pixels(size_t(w) * h);
        gxtex::DecodeLevel(format, group->texelData + uint32_t(t.mips[0].offset), w, h,
                           t.clutIndex >= 0 ? &tlut : nullptr, pixels.data());
        const std::string path =
            dir + "/" + std::to_string(groupIndex) + "_" + std::to_string(i) + "_" + SafeName(t.id) + ".png";
        std::string error;
        if (!PngWriteRgba(path, &pixels[0].r, w, h, &error)) {
            std::fprintf(stderr, "korvo-tool txf: %s\n", error.c_str());
            ok = false;
        } else {
            ++*written;
        }
    }
    return ok;
}

int ToPng(const std::string& file, const std::string& dir) {
    std::vector<gcbload::LoadedChunk> chunks;
    // A failed load counts against the exit code, but the chunks that were read are still
    // exported.
    bool ok = gcbload::LoadFiles({file}, &chunks);
    std::error_code ec;
    // With the error code argument the call does not throw. If the folder cannot be made, the PNG
    // writes into it report that.
    std::filesystem::create_directories(dir, ec);
    int groups = 0, written = 0;
    for (gcbload::LoadedChunk& c : chunks) {
        if (!IsTextureChunk(c.id)) continue;
        // A temporary view: the records are checked and the texels stay in the chunk's bytes.
        TX_STextureGroup* group = TX_spDownloadDirectData(
            Allocator::currentAlloc, c.data.data(), uint32_t(c.data.size()), nullptr, kTXLoadTemporaryView);
        if (!group) {
            ok = false;
            continue;
        }
        // The export stands left of the && so that it runs even after an earlier group failed. The
        // group number rises just for groups that could be read, so the numbers in the file names
        // have no gaps.
        ok = ExportGroup(group, groups++, dir, &written) && ok;
        // The group is released before the next chunk is taken. The chunk's bytes, which the view
        // points into, live until this function returns.
        TX_GolfFree(group);
    }
    std::printf("%d texture groups, %d textures written to %s\n", groups, written, dir.c_str());
    return ok ? 0 : 1;
}

int RunTxf(int argc, char** argv) {
    CLI::App app{"Texture groups of data-stream files", "korvo-tool txf"};
    app.require_subcommand(1);
    std::string file, dir;
    CLI::App* topng = app.add_subcommand(
        "topng",
        "Write level 0 of every texture of every texture group as DIR/GROUP_INDEX_ID.png (8-bit RGBA)");
    topng->add_option("FILE", file, "data-stream file (.gcb)")->required();
    topng->add_option("DIR", dir, "output folder")->required();
    // A missing, unknown or bad argument is answered with the reason and the usage, and nothing is written.
    app.failure_message(CLI::FailureMessage::help);
    // Returns from here on a parse error or a help request, before ToPng makes a folder.
    CLI11_PARSE(app, argc, argv);
    return ToPng(file, dir);
}

const SubcommandRegistration kReg{"txf", "texture groups: topng", &RunTxf};

}  // namespace
