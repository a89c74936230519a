// korvo-tool crap presets: the roster golfers' presets of character files, as the game's preset chunk
// clients read them, for one golfer.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/UStream.h"
#include "createplayer/Preset.h"
#include "platform/base/Diag.h"
#include "tools/cli/CrapCommand.h"
#include "tools/cli/GcbLoad.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: korvo-tool crap presets FILE... --golfer G\n");
    return 2;
}

// Loads the files as one list and hands each chunk to the preset client registered for its id. False when
// a file or chunk was refused or cut.
bool LoadPresets(const std::vector<std::string>& files) {
    std::vector<gcbload::LoadedChunk> chunks;
    bool ok = gcbload::LoadFiles(files, &chunks);
    Stream_InitModule();
    GM_CrAP_RegisterStreamClients();
    // Taken before dispatch, so a diagnostic written by a client, or by the memory check below,
    // turns the result false even when the files themselves were read.
    const unsigned before = Diag_Count();
    for (const gcbload::LoadedChunk& c : chunks) {
        // The first client with the chunk's id takes it and the search ends. A chunk whose id no
        // client registered is passed over and does not count as a failure.
        for (int32_t e = 0; e < gNumLoadChunkCallbacks; ++e) {
            if (gLoadChunkCallbackList[e].chunkId != c.id) continue;
            TStreamData* record = gcbload::ChunkRecord(c);
            if (!record) {
                Diag_Printf("crap presets: no memory for a chunk of %u bytes", c.dataSize);
                break;
            }
            gLoadChunkCallbackList[e].load(record);
            break;
        }
    }
    GM_CrAP_UnRegisterStreamClients();
    Stream_CloseModule();
    return ok && Diag_Count() == before;
}

int RunPresets(int argc, char** argv) {
    std::vector<std::string> files;
    long golfer = -1;
    bool haveGolfer = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--golfer") == 0 && i + 1 < argc) {
            char* end = nullptr;
            golfer = std::strtol(argv[++i], &end, 10);
            // Rejects trailing text as in 12x, where end stops at the x, and an empty argument,
            // where end never moves.
            if (*end || end == argv[i]) return Usage();
            haveGolfer = true;
        } else if (argv[i][0] == '-') {
            return Usage();
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty() || !haveGolfer) return Usage();
    if (golfer < 0 || golfer >= kPresetGolfers) {
        std::fprintf(stderr, "korvo-tool crap presets: golfer %ld is outside 0-99\n", golfer);
        return 2;
    }
    const int g = int(golfer);
    // A failed load does not stop the listing: whatever arrived is still printed, and the failure
    // shows only in the exit code.
    const bool ok = LoadPresets(files);
    const PresetBodySpec* body = CrAP_GetBodySpecInfo(g);
    const PresetCharDesign* design = CrAP_GetCharDesign(g);
    std::printf("golfer %d female %d left %u tone %.3f colour %.3f\n", g, Preset_IsFemale(g) ? 1 : 0,
                design ? unsigned(uint32_t(design->leftHanded) & 0xFF) : 0u, double(Preset_GetSkinColorTone(g, true)),
                double(Preset_GetSkinColorTone(g, false)));
    std::printf("worn");
    // Without a body record the line keeps its full width, with -1 in each place.
    for (int i = 0; i < kPresetWornItems; ++i) std::printf(" %d", body ? int32_t(body->worn[i]) : -1);
    std::printf("\n");
    if (g < kPresetBoneGolfers && gCrAPBoneBlends) {
        const PresetBoneBlend& r = gCrAPBoneBlends[g];
        // A value of -1 marks a blend as unset, so only set ones get a line.
        for (int p = 0; p < kPresetBlends; ++p)
            if (float(r.blends[p].value) != -1.0f)
                std::printf("blend %d %d %.3f\n", p, int32_t(r.blends[p].index), double(float(r.blends[p].value)));
        for (int p = 0; p < kPresetBones; ++p) {
            const PresetBoneEntry& b = r.bones[p];
            // A bone is unset when its first two components are all 0 and its third is all 1, so 0
            // 0 0 0 0 0 1 1 1 prints nothing. One differing number is enough to list all nine.
            bool unset = true;
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k) unset = unset && float(b.component[c][k]) == (c == 2 ? 1.0f : 0.0f);
            if (unset) continue;
            std::printf("bone %d %d", p, int32_t(b.index));
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k) std::printf(" %.3f", double(float(b.component[c][k])));
            std::printf("\n");
        }
    }
    // Goes through the whole table without stopping at a match, as a golfer can have several rows
    // here.
    for (int i = 0; i < kPresetEraWeathers; ++i) {
        const PresetEraWeather* e = CrAP_GetEraWeather(i);
        if (!e || int32_t(e->golfer) != g) continue;
        std::printf("eraweather %d %d", int32_t(e->era), int32_t(e->weather));
        for (int k = 0; k < 18; ++k) std::printf(" %d", int32_t(e->ids[k]));
        std::printf("\n");
    }
    // Freed last, because the printing above reads the loaded presets and bone blends through
    // pointers.
    CrAP_FreePresets(true);
    CrAP_FreeBonesBlends();
    return ok ? 0 : 1;
}

const CrapActionRegistration kReg{"presets", "FILE... --golfer G: a roster golfer's presets", &RunPresets};

}  // namespace
