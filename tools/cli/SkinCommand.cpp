// korvo-tool skin: loading a skin image and listing it, and writing the writers' golfer, clubs and flag.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "character/Skin.h"
#include "character/SkinMorph.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "platform/base/Endian.h"
#include "platform/os/OS.h"
#include "tools/cli/Quote.h"
#include "tools/cli/Subcommand.h"
#include "tools/writers/SkinWriter.h"

namespace {

void StartMemory() {
    OSInit();
    THREAD_init();
    Mem_InitOnce();
    MemManager_InitAllMemory();
}

std::string Name16(const HashString& h) { return std::string(h.Data(), strnlen(h.Data(), 16)); }

int Show(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "skin: cannot read %s\n", file.c_str());
        return 1;
    }
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    StartMemory();
    // The stored versions, before the load replaces a wrong one.
    const uint32_t major = b.size() >= 4 ? LoadLittle<uint32_t>(b.data()) : 0;
    uint32_t imageVersion = 10;
    if (b.size() >= 76) {
        const uint32_t at = LoadLittle<uint32_t>(b.data() + 72);
        if (at != 0 && uint64_t(at) + 4 <= b.size()) imageVersion = LoadLittle<uint32_t>(b.data() + at);
    }
    TSkin* skin = SKN_LoadFromMem(reinterpret_cast<char*>(b.data()), uint32_t(b.size()), 0, 0);
    if (!skin) return 1;
    const TSKNHeaderS* h = skin->header;
    std::printf("skin %u %u %u %u\n", h->major, h->numBones, h->numMatrices, h->numBindings);
    const HWDataHeaderT* m = SKN_Model(skin);
    if (!m) {
        std::printf("model none\n");
    } else {
        std::printf("model %u.%u %d %d %d %d %d %d %d\n", m->version, m->minor, m->numMaterials, m->numChannels,
                    m->numGeoms, m->numParts, m->numTexParts, m->numTextures, HWMorphGetNumTargets(m));
        for (int32_t p = 0; p < m->numParts; ++p) {
            const HWSwapPartT& part = m->parts[p];
            std::printf("part %d %s %d\n", p, quote::Name(Name16(part.name)).c_str(), part.numStates);
            for (int32_t s = 0; s < part.numStates; ++s) {
                const HWPartStateT& st = m->states[part.firstState + s];
                std::printf("state %d %d %s %d %d\n", p, s, quote::Name(Name16(st.name)).c_str(), st.numSubStates,
                            st.numSelectors);
            }
        }
        for (int32_t i = 0; i < m->numMaterials; ++i) {
            const HWDataMaterialT& mat = m->materials[i];
            std::printf("material %d %s %d 0x%x\n", i, quote::Name(Name16(mat.name)).c_str(), mat.texture, mat.flags);
        }
    }
    SKN_Release(skin);
    return (major != kSkinMajorVersion || imageVersion != kModelVersion) ? 1 : 0;
}

int Golfer(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(std::filesystem::path(dir) / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) std::fprintf(stderr, "skin: cannot write %s\n", name.c_str());
        return bool(out);
    };
    if (!write("golfer.skn", skinw::WriteSkin(skinw::GolferSkin()))) return 1;
    for (int32_t c = 0; c < 6; ++c)
        if (!write("club" + std::to_string(c) + ".skn", skinw::WriteSkin(skinw::ClubSkin(c)))) return 1;
    if (!write("flag.skn", skinw::WriteSkin(skinw::FlagSkin()))) return 1;
    return 0;
}

int RunSkin(int argc, char** argv) {
    CLI::App app{"Skin images", "korvo-tool skin"};
    app.require_subcommand(1);
    std::string file, dir;
    CLI::App* show = app.add_subcommand("show", "Load a skin image and list its parts, states and materials");
    show->add_option("FILE", file, "a skin image")->required();
    CLI::App* golfer = app.add_subcommand("golfer", "Write the writers' golfer, six clubs and a flag as skin images");
    golfer->add_option("DIR", dir, "the output folder")->required();
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (show->parsed()) return Show(file);
    return Golfer(dir);
}

const SubcommandRegistration kReg{"skin", "skin images: show, golfer", &RunSkin};

}  // namespace
