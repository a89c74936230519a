// korvo-tool char: loading data-stream files through the game's loader and building every character,
// club set, mouth table and time-of-day table they hold with the character module's own loaders.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "anim/Skeleton.h"
#include "character/CharLighting.h"
#include "character/Character.h"
#include "character/CharacterLight.h"
#include "character/CharSlider.h"
#include "character/Skin.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "platform/base/FourCC.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/Quote.h"
#include "tools/cli/Subcommand.h"

namespace {

uint32_t Le32(const void* p) {
    const auto* b = static_cast<const uint8_t*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void PrintCharacter(const gcbload::LoadedChunk& k, const TCharacter* c) {
    const float* m = c->skeleton ? c->skeleton->chainSettings : nullptr;
    const float z = 0.0f;
    std::printf("chr %s %u gender %d value %.9g scale %.9g measures %.9g %.9g %.9g %.9g %.9g distances %.9g %.9g\n",
                quote::Id(k.id).c_str(), k.subId, c->gender, double(c->skinValue), double(c->globalScale),
                double(m ? m[0] : z), double(m ? m[1] : z), double(m ? m[3] : z), double(m ? m[4] : z),
                double(m ? m[5] : z), double(c->drawDistance), double(c->shadowDistance));
    for (int32_t i = 0; i < c->lightCount && c->lights; ++i) {
        const TCharacterLightS& l = c->lights[i];
        std::printf("light %d %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", i, double(l.Tint[0]),
                    double(l.Tint[1]), double(l.Tint[2]), double(l.fUnused), double(l.fAmbientScale),
                    double(l.fIntensity3), double(l.fIntensity2), double(l.fIntensity1), double(l.fIntensity0),
                    double(l.fFactor0));
    }
    std::printf("skeleton %d\n", c->skeleton ? c->skeleton->numBones : 0);
    for (int32_t s = 0; s < kCharacterSkins; ++s) {
        const TSkin* skin = c->skins[s];
        if (!skin || !skin->header) {
            std::printf("skin %d none\n", s);
            continue;
        }
        const HWDataHeaderT* model = SKN_Model(skin);
        std::printf("skin %d %u %u %d\n", s, skin->header->numBones, skin->header->numMatrices, model ? model->numParts : 0);
    }
    std::printf("sliders %d %d\n", c->sliders ? c->sliders->numSliders : 0, c->sliders ? c->sliders->numMorphNames : 0);
    std::printf("rules %d %d\n", c->txuCount, c->txrCount);
    const char* t = static_cast<const char*>(c->textureData[0]);
    const char* face = t ? t + 8 + Le32(t) + Le32(t + 4) : nullptr;
    std::printf("textures %u %u face %u\n", t ? Le32(t) : 0, t ? Le32(t + 4) : 0, face ? Le32(face) : 0);
}

int List(const std::vector<std::string>& files) {
    gcbload::StartUp();
    std::vector<gcbload::LoadedChunk> chunks;
    bool ok = gcbload::LoadFiles(files, &chunks);
    gg.mode = 6;
    Character_MakeAnimPools();
    Character_InitOnce();
    int32_t characters = 0;
    for (const gcbload::LoadedChunk& k : chunks) {
        const bool character = k.id == FourCC("CHR ") || k.id == FourCC("SKLO") || k.id == FourCC("PROP");
        if (character) {
            TStreamData* r = gcbload::ChunkRecord(k);
            if (!r) {
                ok = false;
                continue;
            }
            TCharacter* c = Character_LoadFromMemory(reinterpret_cast<char*>(r->data.get()), r->dataSize, 0,
                                                     static_cast<int32_t>(k.subId), 0, 0, nullptr);
            if (c) {
                PrintCharacter(k, c);
                ++characters;
                Character_Free(c, 0);
            } else {
                ok = false;
            }
            gGolfAllocator.Free(r, 0);
        } else if (k.id == FourCC("CLB ")) {
            TStreamData* r = gcbload::ChunkRecord(k);
            if (!r) {
                ok = false;
                continue;
            }
            TClubsS* set = Character_LoadClubsFromMemory(reinterpret_cast<char*>(r->data.get()), r->dataSize);
            if (!set) ok = false;
            gpClubs[0] = set;
            for (int32_t s = 0; set && s < kClubSlots; ++s)
                if (set->skins[s])
                    std::printf("club %d %u %.9g %.9g %.9g\n", s, set->clubWords[s], double(set->tips[s][0]),
                                double(set->tips[s][1]), double(set->tips[s][2]));
            if (set && set->count != [&] {
                    int32_t n = 0;
                    for (TSkin* sk : set->skins) n += sk != nullptr;
                    return n;
                }())
                ok = false;
            Character_FreeClubs(set);
            gGolfAllocator.Free(r, 0);
        } else if (k.id == FourCC("CrMA")) {
            if (k.data.size() % 28 != 0 || k.data.size() > 896) ok = false;
            TStreamData* r = gcbload::ChunkRecord(k);
            if (!r) {
                ok = false;
                continue;
            }
            Character_LoadCrMAFromStream(r);
            for (int32_t i = 0; i < MouthAdjustmentTable.count; ++i) {
                const MouthAdjustment_t& m = MouthAdjustmentTable.records[i];
                std::printf("mouth %d %.9g %.9g %.9g %.9g %.9g %.9g\n", m.id, double(m.first[0]), double(m.first[1]),
                            double(m.first[2]), double(m.second[0]), double(m.second[1]), double(m.second[2]));
            }
        } else if (k.id == FourCC("CHTI")) {
            TStreamData* r = gcbload::ChunkRecord(k);
            if (!r) {
                ok = false;
                continue;
            }
            LoadCharTimeOfDayTablefromStream(r);
            std::printf("times %d\n", numTimesOfDay);
        }
    }
    std::printf("%d characters\n", characters);
    return ok ? 0 : 1;
}

int RunChar(int argc, char** argv) {
    CLI::App app{"Characters", "korvo-tool char"};
    app.require_subcommand(1);
    std::vector<std::string> files;
    CLI::App* list = app.add_subcommand("list", "Build every character, club set and table of .gcb files and list them");
    list->add_option("FILE", files, "data-stream files")->required();
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    return List(files);
}

const SubcommandRegistration kReg{"char", "characters: list", &RunChar};

}  // namespace
