// Runs of the character module's readers over arbitrary bytes: shared by the libFuzzer targets and the
// corpus replay in the normal test suite.
//
//   char_file: the bytes are a character file, built into a character (in game, then as a head) and freed.
//   char_clubs: a 'CLB ' club set, loaded and freed.
//   char_mouth: a 'CrMA' table, loaded and queried for every id it holds.
//   char_times: a 'CHTI' table.
//   char_sliders: a slider block, read, run as the writers' golfer's sliders over values from its first
//   bytes, and freed.
//   char_sky: a 'CHSK' sky-condition table.
//   char_light_text, char_image_text: the light-block and character-image text readers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "character/CharLighting.h"
#include "character/CharSlider.h"
#include "character/CharacterTextFiles.h"
#include "character/Character.h"
#include "character/Skin.h"
#include "core/GLOBALS.h"
#include "tests/fuzz/FuzzHeap.h"
#include "tools/writers/CharacterWriter.h"

namespace fuzz_character {

// The animation pools and the mouth table live for the whole program, outside the runs' heap.
inline void Modules() {
    fuzz::SetUpOnce();
    static bool done = (Character_MakeAnimPools(), Character_InitOnce(), true);
    (void)done;
}

inline void File(const uint8_t* in, size_t size) {
    Modules();
    fuzz::Run run;
    const int32_t mode = gg.mode;
    gg.mode = 6;
    uint8_t* p = fuzz::Copy(in, size, 32);
    if (p) {
        TCharacter* c = Character_LoadFromMemory(reinterpret_cast<char*>(p), static_cast<uint32_t>(size), 0, 23, 0, 0, nullptr);
        Character_Free(c, 0);
        gGolfAllocator.Free(p, 0);
    }
    if (TStreamData* head = fuzz::Chunk(0x43485220, 7, in, size)) {
        if (!Character_HeadSetupInfo(head)) gGolfAllocator.Free(head, 0);
        Character_ClearPendingHead();
    }
    gg.mode = mode;
}

inline void Clubs(const uint8_t* in, size_t size) {
    Modules();
    fuzz::Run run;
    uint8_t* p = fuzz::Copy(in, size, 32);
    if (!p) return;
    gpClubs[0] = Character_LoadClubsFromMemory(reinterpret_cast<char*>(p), static_cast<uint32_t>(size));
    Character_FreeClubs(gpClubs[0]);
    gGolfAllocator.Free(p, 0);
}

inline void Mouth(const uint8_t* in, size_t size) {
    Modules();
    fuzz::Run run;
    if (TStreamData* r = fuzz::Chunk(0x43724D41, 0, in, size)) Character_LoadCrMAFromStream(r);
    for (int32_t i = 0; i < MouthAdjustmentTable.count; ++i) {
        float a[3], b[3];
        for (int32_t g = 0; g < 2; ++g) Character_GetMouthAdjustmentValues(g, MouthAdjustmentTable.records[i].id, a, b);
    }
    MouthAdjustmentTable.count = 0;
}

inline void Times(const uint8_t* in, size_t size) {
    Modules();
    fuzz::Run run;
    if (TStreamData* r = fuzz::Chunk(0x43485449, 0, in, size)) LoadCharTimeOfDayTablefromStream(r);
    uint32_t sum = 0;
    for (int32_t i = 0; i < numTimesOfDay; ++i) sum += timeTable[i];
    (void)sum;
    SKN_Free(timeTable);
    timeTable = nullptr;
    numTimesOfDay = 0;
}

inline void Sliders(const uint8_t* in, size_t size) {
    Modules();
    fuzz::Run run;
    uint8_t* p = fuzz::Copy(in, size, 16);
    if (!p) return;
    char* cursor = reinterpret_cast<char*>(p);
    bool refused = false;
    CharSlider_SliderDefinitions_t* d =
        CharSlider_CreateDefinitionsFromMem(&cursor, 0, kMemoryPoolDefault, cursor + size, &refused);
    if (d) {
        // The pass over the writers' golfer, its values taken from the input's first bytes.
        static const std::vector<uint8_t> golfer = charw::WriteCharacter(charw::Golfer(0));
        if (uint8_t* g = fuzz::Copy(golfer.data(), golfer.size(), 16)) {
            TCharacter* c = Character_LoadFromMemory(reinterpret_cast<char*>(g), static_cast<uint32_t>(golfer.size()),
                                                     0, 23, 0, 0, nullptr);
            if (c) {
                int8_t values[72] = {};
                std::memcpy(values, in, std::min<size_t>(size, sizeof values));
                CharSlider_UpdateCharacterBasedOnSliderValues(d, c->skeleton, c->skins, 72, values, &c->faceBlender);
                Character_Free(c, 0);
            }
            gGolfAllocator.Free(g, 0);
        }
    }
    CharSlider_Free(d, kMemoryPoolDefault);
    gGolfAllocator.Free(p, 0);
}

inline void Sky(const uint8_t* in, size_t size) {
    Modules();
    fuzz::Run run;
    if (TStreamData* r = fuzz::Chunk(0x4348534B, 0, in, size)) LoadCharSkyConditionTablefromStream(r);
    uint32_t sum = 0;
    for (int32_t i = 0; i < numConditions; ++i) sum += skyTable[i];
    (void)sum;
    if (skyTable) gGolfAllocator.Free(skyTable, 0);
    skyTable = nullptr;
    numConditions = 0;
}

inline void LightText(const uint8_t* in, size_t size) {
    // The text in a buffer of its own size, so a read past it is seen.
    std::vector<char> text(in, in + size);
    text.shrink_to_fit();
    static TCharacterLightS lights[kCharacterTextLights];
    Character_LoadLightingFromFile(text.data(), static_cast<uint32_t>(text.size()), lights, kCharacterTextLights);
}

inline void ImageText(const uint8_t* in, size_t size) {
    std::vector<char> text(in, in + size);
    text.shrink_to_fit();
    CharacterImage_t image{};
    Character_LoadCharacterImage(text.data(), static_cast<uint32_t>(text.size()), &image);
}

}  // namespace fuzz_character
