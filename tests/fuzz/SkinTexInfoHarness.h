// One run of the character textures over an arbitrary texture-info block: the block is checked, then the
// writer's golfer takes it as its body set's texture information in play (only the textures its states
// name, the block converted in place) and again in the front end (every record kept), and everything is
// freed. Shared by the libFuzzer target and the corpus replay in the normal test suite.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <cstring>
#include <vector>

#include "character/CharacterTex.h"
#include "character/Skin.h"
#include "core/GLOBALS.h"
#include "core/LLQuibFileIO.h"
#include "platform/dvd/DVD.h"
#include "tests/fuzz/FuzzHeap.h"
#include "tests/support/ScratchDir.h"
#include "tools/writers/SkinWriter.h"

namespace fuzz_skin_texinfo {

inline void Run(const uint8_t* in, size_t size) {
    static const bool files = [] {
        fuzz::SetUpOnce();
        static const ScratchDir scratch("korvo_fuzz_texinfo_", ScratchDir::Make::Nothing);  // removed at exit
        const auto root = scratch.path();
        std::filesystem::create_directories(root / "data");
        DVDHostSetRoot(root.c_str());
        File_InitOnce();
        // The file layer keeps some memory from its first open on: take it before any run.
        File_Close(File_Open("data\\Char\\CharStrm\\CharTex\\00alltex.fxg", 0));
        return true;
    }();
    (void)files;
    static std::vector<uint8_t> skinBytes = skinw::WriteSkin(skinw::GolferSkin());
    uint32_t t = 0, c = 0;
    // A size of 0 tells the check to trust the block's own sizes; an input always has its length.
    if (size == 0) return;
    const uint32_t n = uint32_t(size > 0x1000000 ? 0x1000000 : size);
    if (!CharacterTex_CheckTextureInfo(in, n, &t, &c)) return;
    fuzz::Run run;
    uint8_t* block = fuzz::Copy(in, n, 16);
    std::vector<uint8_t> image = skinBytes;
    TSkin* skin = SKN_LoadFromMem(reinterpret_cast<char*>(image.data()), uint32_t(image.size()), 0, 0);
    auto* ch = static_cast<TCharacter*>(std::aligned_alloc(64, (sizeof(TCharacter) + 63) / 64 * 64));
    if (block && skin && ch) {
        std::memset(static_cast<void*>(ch), 0, sizeof(TCharacter));
        Character_InitRecord(ch);
        ch->skins[0] = skin;
        ch->textureData[0] = block;
        ch->textures.infoSize[0] = n;
        ch->textures.slotRecords[0] = block;
        ch->textures.infoSize[kCharTexFaceSet] = n;
        const int32_t mode = gg.mode;
        gg.mode = 6;
        CharacterTex_LoadTextureInfo(ch, ch->skins, 1, 0, 0, nullptr, 1);
        gg.mode = 3;
        CharacterTex_LoadTextureInfo(ch, ch->skins, 1, 0, 0, nullptr, 0);
        CharacterTex_LoadFaceTextureInfo(ch);
        CharacterTex_CheckFaceRecords(ch, n);
        gg.mode = mode;
        CharacterTex_FreeTextureInfo(ch, 0);
    }
    std::free(ch);
    SKN_Release(skin);
    if (block) gGolfAllocator.Free(block, 0);
}

}  // namespace fuzz_skin_texinfo
