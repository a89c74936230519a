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

// The slider pass on the first 'CHR ' chunk with the given values (id=value, unlisted ones 0): the
// sliders, the bones whose modifiers left their rest values, the animation modifiers and the body skin's
// morph weights the pass changed.
int Sliders(const std::string& file, const std::vector<std::string>& assignments) {
    int8_t values[72] = {};
    for (const std::string& a : assignments) {
        int id = -1, value = 0;
        char end = 0;
        if (std::sscanf(a.c_str(), "%d=%d%c", &id, &value, &end) != 2 || id < 0 || id >= 72 || value < -128 ||
            value > 127) {
            std::fprintf(stderr, "korvo-tool char sliders: '%s' is not ID=VALUE (ID 0 to 71, VALUE -128 to 127)\n",
                         a.c_str());
            return 2;
        }
        values[id] = static_cast<int8_t>(value);
    }
    gcbload::StartUp();
    std::vector<gcbload::LoadedChunk> chunks;
    if (!gcbload::LoadFiles({file}, &chunks)) return 1;
    gg.mode = 6;
    Character_MakeAnimPools();
    Character_InitOnce();
    for (const gcbload::LoadedChunk& k : chunks) {
        if (k.id != FourCC("CHR ")) continue;
        TStreamData* r = gcbload::ChunkRecord(k);
        if (!r) return 1;
        TCharacter* c = Character_LoadFromMemory(reinterpret_cast<char*>(r->data.get()), r->dataSize, 0,
                                                 static_cast<int32_t>(k.subId), 0, 0, nullptr);
        if (!c) {
            gGolfAllocator.Free(r, 0);
            return 1;
        }
        TSkin* body = c->skins[0];
        TSkinMorphWeights* morph = body ? body->morph.get() : nullptr;
        std::vector<float> before;
        if (morph && morph->weights) before.assign(morph->weights.get(), morph->weights.get() + morph->count);
        CharSlider_UpdateCharacterBasedOnSliderValues(c->sliders, c->skeleton, c->skins, 72, values, &c->faceBlender);
        if (CharSlider_SliderDefinitions_t* d = c->sliders)
            for (int32_t i = 0; i < d->numSliders; ++i)
                std::printf("slider %d %.9g %.9g %.9g\n", d->sliders[i].id, double(d->states[i].minimum),
                            double(d->states[i].maximum), double(d->states[i].value));
        if (TSkeleton* s = c->skeleton) {
            for (int32_t b = 0; b < s->numBones && b < kModifierBones; ++b) {
                const float* sc = s->boneScale[b];
                const float* o = s->boneOffset[b];
                const float* q = s->boneRotMod[b];
                if (sc[0] == 1.0f && sc[1] == 1.0f && sc[2] == 1.0f && s->boneLengthScale[b] == 1.0f && o[0] == 0.0f &&
                    o[1] == 0.0f && o[2] == 0.0f && q[0] == 0.0f && q[1] == 0.0f && q[2] == 0.0f && q[3] == 1.0f)
                    continue;
                char name[HashString::kSize + 1];
                s->bones[b].name.ToString(name, sizeof name);
                std::printf("bone %s %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", quote::Name(name).c_str(),
                            double(sc[0]), double(sc[1]), double(sc[2]), double(s->boneLengthScale[b]), double(o[0]),
                            double(o[1]), double(o[2]), double(q[0]), double(q[1]), double(q[2]), double(q[3]));
            }
            std::printf("hunch %.9g\nelbows %.9g\n", double(s->hunchTarget), double(s->elbowsOut));
        }
        for (int32_t i = 0; morph && morph->weights && i < morph->count; ++i)
            if (static_cast<size_t>(i) >= before.size() || before[i] != morph->weights.get()[i])
                std::printf("morph %d %.9g\n", i, double(morph->weights.get()[i]));
        Character_Free(c, 0);
        gGolfAllocator.Free(r, 0);
        return 0;
    }
    std::fprintf(stderr, "korvo-tool char sliders: %s holds no 'CHR ' chunk\n", file.c_str());
    return 1;
}

int RunChar(int argc, char** argv) {
    CLI::App app{"Characters", "korvo-tool char"};
    app.require_subcommand(1);
    std::vector<std::string> files;
    CLI::App* list = app.add_subcommand("list", "Build every character, club set and table of .gcb files and list them");
    list->add_option("FILE", files, "data-stream files")->required();
    std::string sliderFile;
    std::vector<std::string> assignments;
    CLI::App* sliders = app.add_subcommand("sliders", "Run the body-slider pass on the first character of a .gcb file");
    sliders->add_option("FILE", sliderFile, "data-stream file")->required();
    sliders->add_option("VALUES", assignments, "slider values as ID=VALUE (hundredths; unlisted ones 0)");
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (sliders->parsed()) return Sliders(sliderFile, assignments);
    return List(files);
}

const SubcommandRegistration kReg{"char", "characters: list, sliders", &RunChar};

}  // namespace
