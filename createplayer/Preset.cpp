/*
 * Fills three tables of golfer presets from big-endian stream chunks and answers look-ups on them.
 * Each parsed chunk goes through FromChunk to CrAP_SetPresetDataFromStream, which makes the tables
 * it needs and hands the data to a block or record reader; the reader gives each piece to a small
 * function that stores it. One table holds face blends and bones, the others body and design
 * records and era and weather records, and the first is freed apart from the other two. Look-ups
 * work before any data has arrived, giving null, zero or unset values. Pointers they return lead
 * into the tables and end with them.
 */
#include "createplayer/Preset.h"

#include <cstring>

#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FEManager.h"
#include "game/GameState.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"

GolferPreset* gCrAPPresets = nullptr;
PresetEraWeather* gCrAPEraWeather = nullptr;
PresetBoneBlend* gCrAPBoneBlends = nullptr;

namespace {

// Also the next free place in the table, so it has to go back to 0 whenever the table is freed or
// made anew.
int32_t sEraWeatherCount = 0;  // records filled in order of arrival

// Indexed by the preset kind and used in messages; the order must match the kind's numeric values.
constexpr const char* kKindNames[9] = {"BLNL", "BLNF", "BONF", "BONL", "BSPL", "BSPF", "CDSL", "CDSF", "CDEW"};

// The list decides which golfers have their blends compacted on loading, so changing it changes
// the slots where a golfer's blends are found.
bool IsFemaleId(int golfer) {
    static constexpr int kFemale[] = {4, 11, 13, 17, 21, 24, 26, 30, 31, 40, 41, 48, 49, 51, 54, 56, 60};
    for (int f : kFemale)
        if (f == golfer) return true;
    return false;
}

int32_t Be32(const char* p) { return LoadBig<int32_t>(reinterpret_cast<const uint8_t*>(p)); }

// Rearranges a female golfer's 66 blend entries: the female face has fewer blends, packed together,
// and the last three move up with their values rotated.
void CompactFemaleBlends(PresetBlendEntry* e) {
    const PresetBlendEntry v63 = e[63], v64 = e[64], v65 = e[65];
    // Going upwards, each source is read before it is overwritten. Over all the moves down to slot
    // 56, entries 20, 46, 47, 49, 53 and 54 are dropped, so 66 become 60. An entry keeps its own
    // index field as it moves: slot 20 then holds index 21.
    for (int j = 20; j <= 44; ++j) e[j] = e[j + 1];
    e[45] = e[48];
    e[46] = e[50];
    e[47] = e[51];
    e[48] = e[52];
    for (int j = 49; j <= 56; ++j) e[j] = e[j + 6];
    // Slots 57, 58 and 59 take indices 63, 64 and 65 with the values of 65, 63 and 64.
    e[57].index = v63.index;
    e[57].value = v65.value;
    e[58].index = v64.index;
    e[58].value = v63.value;
    e[59].index = v65.index;
    e[59].value = v64.value;
    // The six slots left over are given the unset value, -1, and repeat the last index.
    for (int j = 60; j <= 65; ++j) {
        e[j].index = v65.index;
        e[j].value = -1.0f;
    }
}

// Blocks of golfer id, count, entries of `entrySize` bytes; each entry goes to `put`.
template <typename Put>
bool ReadBlocks(CrapPresetID_t kind, const char* data, int size, uint32_t entrySize, Put put) {
    int pos = 0;
    while (pos < size) {
        // A header is the golfer id and the entry count, 4 bytes each.
        if (size - pos < 8) {
            Diag_Printf("presets: '%s' ends inside a block header (%d bytes left)", kKindNames[kind], size - pos);
            return false;
        }
        const int32_t golfer = Be32(data + pos);
        const int32_t count = Be32(data + pos + 4);
        pos += 8;
        // The product is made in 64 bits, so a huge count cannot wrap and pass. With 20 bytes left
        // and 8-byte entries, a count of 2 passes and 3 is refused. Blocks already handed over
        // stay stored.
        if (count < 0 || uint64_t(count) * entrySize > uint64_t(size - pos)) {
            Diag_Printf("presets: a '%s' block of golfer %d holds %d entries, past the chunk's end; the chunk ends",
                        kKindNames[kind], golfer, count);
            return false;
        }
        put(golfer, data + pos, count);
        pos += int(count * entrySize);
    }
    return true;
}

// Records of `recordSize` bytes; a record cut by the chunk's end is refused.
template <typename Put>
bool ReadRecords(CrapPresetID_t kind, const char* data, int size, uint32_t recordSize, Put put) {
    int pos = 0;
    // Whole records are stored before the remainder is looked at: 100 bytes of 40-byte records
    // store two, then the 20 left over make the result false.
    for (; size - pos >= int(recordSize); pos += int(recordSize)) put(data + pos);
    if (pos != size) {
        Diag_Printf("presets: '%s' ends inside a record (%d bytes left)", kKindNames[kind], size - pos);
        return false;
    }
    return true;
}

// A golfer outside the table is skipped without ending the chunk, as the reader moves on by the
// block's count.
void PutBlends(int32_t golfer, const char* p, int32_t count) {
    if (golfer < 0 || golfer >= kPresetBoneGolfers) return;
    PresetBoneBlend& r = gCrAPBoneBlends[golfer];
    for (int32_t i = 0; i < count; ++i, p += 8) {
        // The entry's own index picks the slot, not its place in the block, so blocks may be
        // sparse or out of order and a repeated index keeps the last entry.
        const int32_t index = Be32(p);
        if (index < 0 || index >= kPresetBlends) continue;
        std::memcpy(&r.blends[index], p, 8);
    }
    // Runs after the whole block is in, because the entries above are placed by their stream index
    // and compaction moves them away from it.
    if (IsFemaleId(golfer)) CompactFemaleBlends(r.blends);
}

// Works as PutBlends does, with entries of a 4-byte index and 36 bytes of components, and without
// any compaction.
void PutBones(int32_t golfer, const char* p, int32_t count) {
    if (golfer < 0 || golfer >= kPresetBoneGolfers) return;
    PresetBoneBlend& r = gCrAPBoneBlends[golfer];
    for (int32_t i = 0; i < count; ++i, p += 40) {
        const int32_t index = Be32(p);
        if (index < 0 || index >= kPresetBones) continue;
        std::memcpy(&r.bones[index], p, 40);
    }
}

// The shared gate to the golfer table: a missing table or an id out of range gives null, so
// callers need only one test.
GolferPreset* PresetOf(int32_t golfer) {
    return gCrAPPresets && golfer >= 0 && golfer < kPresetGolfers ? &gCrAPPresets[golfer] : nullptr;
}

void ReleaseToCircular(TStreamData* chunk) { gGolfAllocator.Free(chunk, 0); }

// The chunk is freed even when its data was refused; what was accepted has already been copied
// into the tables.
void FromChunk(TStreamData* chunk, CrapPresetID_t kind) {
    if (!chunk) return;
    CrAP_SetPresetDataFromStream(kind, reinterpret_cast<char*>(chunk->data.get()), int(chunk->dataSize));
    ReleaseToCircular(chunk);
}

// Takes the pointer by reference so that it can be cleared, which makes a repeated free harmless
// and lets CrAP_SetupTempBuffer build the table again.
template <typename T>
void FreeTable(T*& table) {
    if (table) gGolfAllocator.Free(table, 0);
    table = nullptr;
}

}  // namespace

// ---- tables ----------------------------------------------------------------------------------------------
void CrAP_SetupTempBuffer(bool boneBlend) {
    if (boneBlend) {
        // An existing table is kept with its contents, since several chunks add to the same one.
        if (gCrAPBoneBlends) return;
        gCrAPBoneBlends = static_cast<PresetBoneBlend*>(FE_AllocGolf(sizeof(PresetBoneBlend) * kPresetBoneGolfers));
        if (!gCrAPBoneBlends) return;
        for (int32_t g = 0; g < kPresetBoneGolfers; ++g) {
            PresetBoneBlend& r = gCrAPBoneBlends[g];
            // Indices start as zero; the values read as never streamed.
            std::memset(&r, 0, sizeof r);
            for (PresetBlendEntry& b : r.blends) b.value = -1.0f;
            for (PresetBoneEntry& b : r.bones)
                for (int k = 0; k < 3; ++k) {
                    // These starting values must agree with the unset values in
                    // CrAP_GetPresetData, so that a bone which was never streamed reads the same
                    // with or without the table.
                    b.component[0][k] = 0.0f;
                    b.component[1][k] = 0.0f;
                    b.component[2][k] = 1.0f;
                }
        }
        return;
    }
    if (!gCrAPPresets) {
        gCrAPPresets = static_cast<GolferPreset*>(FE_AllocGolf(sizeof(GolferPreset) * kPresetGolfers));
        // Every record starts cleared (not only the roster's 61): a look-up of a later golfer reads zeros.
        if (gCrAPPresets) std::memset(gCrAPPresets, 0, sizeof(GolferPreset) * kPresetGolfers);
    }
    // Tested apart from the golfer table, so if only one allocation failed, the next call retries
    // just that one.
    if (!gCrAPEraWeather) {
        gCrAPEraWeather = static_cast<PresetEraWeather*>(FE_AllocGolf(sizeof(PresetEraWeather) * kPresetEraWeathers));
        if (gCrAPEraWeather) {
            std::memset(gCrAPEraWeather, 0, sizeof(PresetEraWeather) * kPresetEraWeathers);
            // Marks the record as unused. A plain zero would look like a record of golfer 0 to the
            // search by golfer.
            for (int32_t i = 0; i < kPresetEraWeathers; ++i) gCrAPEraWeather[i].golfer = -1;
        }
        sEraWeatherCount = 0;
    }
}

bool CrAP_SetPresetDataFromStream(CrapPresetID_t kind, char* data, int size) {
    if (int32_t(kind) < 0 || int32_t(kind) > 8) {
        Diag_Printf("presets: kind %d is not a preset kind", int32_t(kind));
        return false;
    }
    // An empty chunk counts as success and makes no table; null data with a size, or a negative
    // size, fails.
    if (!data || size <= 0) return size == 0;
    // The comparison relies on the blend and bone kinds having the lowest numbers, up to
    // kPresetBoneL; the check below uses the same split.
    CrAP_SetupTempBuffer(kind <= kPresetBoneL);
    if (kind <= kPresetBoneL ? !gCrAPBoneBlends : !gCrAPPresets || !gCrAPEraWeather) {
        Diag_Printf("presets: no room for the '%s' table", kKindNames[kind]);
        return false;
    }
    switch (kind) {
        case kPresetBlendL:
        case kPresetBlendF:
            return ReadBlocks(kind, data, size, 8, &PutBlends);
        case kPresetBoneF:
        case kPresetBoneL:
            return ReadBlocks(kind, data, size, 40, &PutBones);
        case kPresetBodySpecF:
            return ReadRecords(kind, data, size, 4 + kBodySpecSize, [](const char* p) {
                if (GolferPreset* g = PresetOf(Be32(p))) {
                    std::memcpy(&g->golfer, p, 4);
                    std::memcpy(&g->body, p + 4, kBodySpecSize);
                }
            });
        case kPresetBodySpecL:
            // The short form brings an id and only 36 bytes of the body. Its worn entries are then
            // set to -1, and the rest of the body keeps what it held.
            return ReadRecords(kind, data, size, 40, [](const char* p) {
                if (GolferPreset* g = PresetOf(Be32(p))) {
                    std::memcpy(&g->golfer, p, 4);
                    std::memcpy(&g->body, p + 4, 36);
                    for (bes32& w : g->body.worn) w = -1;
                }
            });
        case kPresetCharDesignL:
        case kPresetCharDesignF:
            return ReadRecords(kind, data, size, 4 + kCharDesignSize, [](const char* p) {
                if (GolferPreset* g = PresetOf(Be32(p))) {
                    std::memcpy(&g->golfer, p, 4);
                    std::memcpy(&g->design, p + 4, kCharDesignSize);
                }
            });
        case kPresetEraWeather:
            return ReadRecords(kind, data, size, sizeof(PresetEraWeather), [](const char* p) {
                // Once the table is full, further records are dropped, but the chunk still counts
                // as read.
                if (sEraWeatherCount >= kPresetEraWeathers) return;
                std::memcpy(&gCrAPEraWeather[sEraWeatherCount++], p, sizeof(PresetEraWeather));
            });
    }
    return false;
}

void CrAP_FreePresets(bool force) {
    const FE_sCharRenderMgr* m = FE_gCharRenderMgr;
    // Without force the tables stay while a render manager exists in any viewer mode but 2.
    if (force || !m || m->viewerMode == 2) {
        FreeTable(gCrAPPresets);
        FreeTable(gCrAPEraWeather);
        sEraWeatherCount = 0;
    }
    // The viewer keeps no preset golfer of its own: forcing clears its golfer cache.
    if (force) FE_vClearGolferCache();
}

void CrAP_FreeBonesBlends() { FreeTable(gCrAPBoneBlends); }
void Preset_PresetFree() { CrAP_FreePresets(false); }
void Preset_BoneBlendsFree() { CrAP_FreeBonesBlends(); }

// ---- chunk clients ---------------------------------------------------------------------------------------
void CrAPPresetStreamCallback(TStreamData* chunk) {
    // This kind carries nothing that is parsed here, but the callback still owns the chunk and
    // must free it.
    if (chunk) gGolfAllocator.Free(chunk, 0);
}
void CrAPBodySpecFStreamCallback(TStreamData* c) { FromChunk(c, kPresetBodySpecF); }
void CrAPBodySpecLStreamCallback(TStreamData* c) { FromChunk(c, kPresetBodySpecL); }
void CrAPCharDesignFStreamCallback(TStreamData* c) { FromChunk(c, kPresetCharDesignF); }
void CrAPCharDesignLStreamCallback(TStreamData* c) { FromChunk(c, kPresetCharDesignL); }
void CrAPEraWeatherStreamCallback(TStreamData* c) { FromChunk(c, kPresetEraWeather); }
void CrAPBlendFStreamCallback(TStreamData* c) { FromChunk(c, kPresetBlendF); }
void CrAPBlendLStreamCallback(TStreamData* c) { FromChunk(c, kPresetBlendL); }
void CrAPBoneFStreamCallback(TStreamData* c) { FromChunk(c, kPresetBoneF); }
void CrAPBoneLStreamCallback(TStreamData* c) { FromChunk(c, kPresetBoneL); }

namespace {
struct PresetClient {
    uint32_t id;
    TStreamLoadCallback load;
};
// Registering and unregistering both walk this table, so a new chunk kind added here is covered by
// both.
constexpr PresetClient kClients[] = {
    {FourCC("CRPS"), &CrAPPresetStreamCallback},      {FourCC("BSPF"), &CrAPBodySpecFStreamCallback},
    {FourCC("BSPL"), &CrAPBodySpecLStreamCallback},   {FourCC("CDSF"), &CrAPCharDesignFStreamCallback},
    {FourCC("CDSL"), &CrAPCharDesignLStreamCallback}, {FourCC("CDEW"), &CrAPEraWeatherStreamCallback},
    {FourCC("BLNF"), &CrAPBlendFStreamCallback},      {FourCC("BLNL"), &CrAPBlendLStreamCallback},
    {FourCC("BONF"), &CrAPBoneFStreamCallback},       {FourCC("BONL"), &CrAPBoneLStreamCallback},
};
}  // namespace

void GM_CrAP_RegisterStreamClients() {
    for (const PresetClient& c : kClients) Stream_RegisterLoadChunkCallback(c.id, c.load, nullptr);
}
void GM_CrAP_UnRegisterStreamClients() {
    for (const PresetClient& c : kClients) Stream_UnregisterLoadChunkCallback(c.id);
}

// ---- look-ups --------------------------------------------------------------------------------------------
PresetBodySpec* CrAP_GetBodySpecInfo(int golfer) {
    GolferPreset* g = PresetOf(golfer);
    return g ? &g->body : nullptr;
}
PresetCharDesign* CrAP_GetCharDesign(int golfer) {
    GolferPreset* g = PresetOf(golfer);
    return g ? &g->design : nullptr;
}
PresetEraWeather* CrAP_GetEraWeather(int index) {
    // Records that were never filled are returned too; their golfer is -1.
    return gCrAPEraWeather && index >= 0 && index < kPresetEraWeathers ? &gCrAPEraWeather[index] : nullptr;
}

// Reads one blend value or one bone component; the component is ignored for blends. For golfers
// whose blends were compacted, index means the slot after compaction, not the streamed index.
float CrAP_GetPresetData(int golfer, CrapPresetID_t kind, int index, int component, int axis) {
    const bool blend = kind == kPresetBlendL || kind == kPresetBlendF;
    const bool bone = kind == kPresetBoneF || kind == kPresetBoneL;
    if (!blend && (!bone || component < 0 || component > 2)) return 0.0f;
    // Outside the table, or before anything was streamed, the answer is the unset value.
    const float unset = blend ? -1.0f : component == 2 ? 1.0f : 0.0f;
    // The axis is tested for blends as well, though they have none: a bad one gives 0 there and
    // the unset value for a bone.
    if (axis < 0 || axis > 2) return bone ? unset : 0.0f;
    const bool inside = golfer >= 0 && golfer < kPresetBoneGolfers && index >= 0 &&
                        index < (blend ? kPresetBlends : kPresetBones);
    if (!inside) {
        Diag_Printf("presets: %s %d of golfer %d is outside the table", blend ? "blend" : "bone", index, golfer);
        return unset;
    }
    if (!gCrAPBoneBlends) return unset;
    const PresetBoneBlend& r = gCrAPBoneBlends[golfer];
    return blend ? float(r.blends[index].value) : float(r.bones[index].component[component][axis]);
}

float Preset_GetSkinColorTone(int golfer, bool tone) {
    const GolferPreset* g = PresetOf(golfer);
    if (!g) return 0.0f;
    return tone ? float(g->body.skinTone) : float(g->body.skinColour);
}

namespace {
// An entry takes 28 bytes, a name of up to 24 characters and a 4-byte value.
constexpr int kBodyBlends = int(sizeof(PresetBodySpec::blends) / 28);  // 32

// The replacements turn a female or variant blend name into the male face's own name.
void RewriteFirst(char* name, size_t n, const char* from, const char* to) {
    // The replacement is copied with this length, so both names of a pair must be equally long.
    // Only the first match is changed.
    const size_t len = std::strlen(from);
    for (size_t i = 0; i + len <= n; ++i)
        if (std::memcmp(name + i, from, len) == 0) {
            std::memcpy(name + i, to, len);
            return;
        }
}
}  // namespace

const char* Preset_GetBlendsID(int golfer, int i) {
    // One shared buffer, overwritten by the next call. The extra byte is for the terminator, since
    // a name may fill all 24 bytes without one.
    static char out[25];
    out[0] = '\0';
    GolferPreset* g = PresetOf(golfer);
    if (!g) return out;
    if (i < 0 || i >= kBodyBlends) {
        Diag_Printf("presets: face blend %d of golfer %d is outside 0-%d", i, golfer, kBodyBlends - 1);
        return out;
    }
    char* name = reinterpret_cast<char*>(g->body.blends + 28 * i);
    size_t n = 0;
    while (n < 24 && name[n]) ++n;
    static constexpr const char* kFrom[] = {"frh", "mru", "fru", "mrl", "frl", "mrhHdFreck", "frhHdFreck",
                                            "mrhNkFreck", "frhNkFreck"};
    static constexpr const char* kTo[] = {"mrh", "mrh", "mrh", "mrh", "mrh", "mrhFcFreck", "mrhFcFreck",
                                          "mrhFcFreck", "mrhFcFreck"};
    // The names are rewritten inside the table itself, so later readers see the new ones. The
    // order matters, as one rule can feed a later one: "frhHdFreck" first becomes "mrhHdFreck" and
    // then "mrhFcFreck".
    for (size_t k = 0; k < sizeof kFrom / sizeof kFrom[0]; ++k) RewriteFirst(name, n, kFrom[k], kTo[k]);
    std::memcpy(out, name, n);
    out[n] = '\0';
    return out;
}

float Preset_GetBlendsVal(int golfer, int i) {
    const GolferPreset* g = PresetOf(golfer);
    if (!g || i < 0 || i >= kBodyBlends) return 0.0f;
    // The value follows the 24 name bytes, so entry 2 has it at byte 2 * 28 + 24 = 80.
    return LoadBig<float>(g->body.blends + 28 * i + 24);
}

// Returns the record that matches era and weather, or else the golfer's first one. With records at
// 5 to 7 and a match at 6 the answer is 6, and without a match it is 5. An unknown golfer or a
// missing table gives 0, so 0 does not prove a match.
int Preset_GetEraWeatherIndexForGolfer(int golfer, int era, int weather) {
    if (!gCrAPEraWeather) return 0;
    int i = 0;
    while (i < kPresetEraWeathers && gCrAPEraWeather[i].golfer != golfer) ++i;
    if (i == kPresetEraWeathers) return 0;
    int chosen = i;
    // Only the first unbroken run of the golfer's records is searched, so they have to arrive next
    // to each other. Of several matches the last wins.
    for (; i < kPresetEraWeathers && gCrAPEraWeather[i].golfer == golfer; ++i)
        if (gCrAPEraWeather[i].era == era && gCrAPEraWeather[i].weather == weather) chosen = i;
    return chosen;
}

bool Preset_IsFemale(int golfer) { return IsFemaleId(golfer); }

void CrAP_InitOnce() {}
void CrAP_CloseOnce() {}

bool Preset_IsPlayerLeftHanded(int golfer) {
    // Outside the GS_IG_SETUP mode the answer is false whatever the preset says.
    if (gg.mode != GS_IG_SETUP || golfer < 0 || golfer >= kPresetBoneGolfers) return false;
    const PresetCharDesign* d = CrAP_GetCharDesign(golfer);
    // Only the low byte of the field counts, so 1 reads as true and 256 as false.
    return d && (uint32_t(d->leftHanded) & 0xFFu) != 0;
}
