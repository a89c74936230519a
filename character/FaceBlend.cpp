// The face blender.
#include "character/FaceBlend.h"

#include <cstring>
#include <new>

#include "audio/GaudCycle.h"
#include "createplayer/CrAPVitals.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/LogoDesign.h"
#include "createplayer/Preset.h"
#include "core/HomeButton.h"
#include "core/LLQuibFileIO.h"
#include "core/Misc.h"
#include "graphics/DXTnGen.h"
#include "graphics/DynTex.h"
#include "graphics/TXRFile.h"
#include "graphics/TexComp.h"
#include "graphics/TextureDXTn.h"
#include "platform/base/Diag.h"
#include "platform/gx/GX.h"
#include "platform/os/OS.h"

// A change to a slider or variable goes through the Track calls, which start a countdown for each
// rule file that takes it; BlendUpdate counts these down and RunBlend composites the file's output
// and compresses it into the target group. Blends share one work texture and one compositor, so
// they run one after another. SetRuleInfo must come first, because the loading, setting and
// blending loops all run over the tables it stores. LoadTextures must then give the compositor its
// sources before a blend reads them. Between the start and end of a texture swap the per-frame
// update stands still, and the end call blends the outputs that arrived.
FaceBlend* FaceBlend::sFaceBlender = nullptr;

namespace {

constexpr uint8_t kFormatCMPR = 14;
// Passed both to the group's creation and to the compositor's setup on it, so the two record
// counts stay equal.
constexpr int32_t kWorkSlots = 160;
constexpr const char* kHatShadow = "mrhFcHatShadTEX";
constexpr const char* kSkinColour = "tintmrhSkinColor";
constexpr const char* kSkinTemp = "tintmrhSkinTemp";
constexpr const char* kFrecklesLow = "blendmrhFcFreckL";
constexpr const char* kFrecklesHigh = "blendmrhFcFreckH";

// A 20-byte name field as text (never read past the field).
struct Field {
    // One byte more than the field, so a name that fills all 20 bytes still gets a terminating
    // zero.
    char text[kTXRNameSize + 1];
    explicit Field(const uint8_t* p) {
        std::memcpy(text, p, kTXRNameSize);
        text[kTXRNameSize] = 0;
    }
};

// Table entries are addressed as raw bytes, so the word is copied out instead of read through a
// cast pointer, which would depend on alignment.
int32_t I32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Uniform in [0, 1): the 23 low bits of a draw of the cosmetic stream as the mantissa of a float in
// [1, 2), less 1.
float Uniform() {
    // 0x3F800000 is 1.0f with an empty mantissa. Random bits 0x400000 give 1.5, so the result is
    // 0.5; all 23 bits set give just under 2, so 1 is never returned.
    const uint32_t bits = 0x3F800000u | (Misc_RandFunc(RANDOM_COSMETIC) & 0x7FFFFFu);
    float f;
    std::memcpy(&f, &bits, 4);
    return f - 1.0f;
}

}  // namespace

// When the work texture or group cannot be had, m_comp stays null and LoadTextures and RunBlend
// return at once, while the settings calls still work. The object does not make itself current:
// sFaceBlender must be set from outside.
FaceBlend::FaceBlend(DynTex* manager, DynTexGroupT* target)
    : m_busy(0),
      m_comp(nullptr),
      m_numRules(0),
      m_rules(nullptr),
      m_numEntries(0),
      m_entries(nullptr),
      m_work(nullptr),
      m_dyn(manager),
      m_target(target),
      m_workGroup(nullptr),
      m_mode(0),
      m_shadow(0),
      m_swapStream(0),
      m_alloc(4, kMemoryPoolDefault, 1, 16),
      m_faceData(nullptr),
      m_blendsRun(0) {
    // A countdown of -1 is idle, 0 is due at the next update and a positive value is the number of
    // frames still to wait.
    for (int32_t i = 0; i < kFaceBlendMaxRuleFiles; ++i) {
        m_countdown[i] = -1;
        m_swapPending[i] = 0;
    }
    m_work = static_cast<uint8_t*>(TX_GolfAlloc(kFaceBlendWorkBytes, 32, 1));
    // The work group's records point into the face data: its own buffer holds nothing.
    if (m_dyn) m_workGroup = m_dyn->Create(kWorkSlots, 256, uint32_t(-1), 1, 0);
    if (!m_work || !m_workGroup) {
        Diag_Printf("face blend: no memory for the work texture or group; nothing will blend");
        return;
    }
    m_comp = new (m_alloc.pool, m_alloc.flag, 16)
        TexComp(m_alloc, m_dyn, m_workGroup, kFaceBlendWorkSize, kFaceBlendWorkSize, m_work, 1);
    if (m_comp) m_comp->SetupDynTex(kWorkSlots, 256);
}

FaceBlend::~FaceBlend() {
    // Cleared only when it names this object, so destroying one blender does not drop another that
    // has become current.
    if (sFaceBlender == this) sFaceBlender = nullptr;
    // The compositor goes first because it was built on the work group and work texture released
    // below it.
    delete m_comp;
    if (m_dyn && m_workGroup) m_dyn->Free(m_workGroup);
    TX_GolfFree(m_work);
}

// Keeps borrowed pointers, which must outlive their use here or be dropped with ForgetRuleInfo. A
// count above zero comes with a non-null pointer and a zero count with null, so the loops
// elsewhere test only the count. The cap matches the fixed size of m_countdown and m_swapPending.
void FaceBlend::SetRuleInfo(int32_t blendEntries, TXUFile* entries, int32_t ruleFiles, TXRFile* rules) {
    m_numEntries = entries && blendEntries > 0 ? blendEntries : 0;
    m_entries = m_numEntries ? entries : nullptr;
    if (ruleFiles > kFaceBlendMaxRuleFiles) {
        Diag_Printf("face blend: %d rule files; only the first %d are taken", ruleFiles, kFaceBlendMaxRuleFiles);
        ruleFiles = kFaceBlendMaxRuleFiles;
    }
    m_numRules = rules && ruleFiles > 0 ? ruleFiles : 0;
    m_rules = m_numRules ? rules : nullptr;
    // Every slot is reset, since a countdown left from the previous files would blend whichever
    // new file took the same index.
    for (int32_t i = 0; i < kFaceBlendMaxRuleFiles; ++i) {
        m_countdown[i] = -1;
        m_swapPending[i] = 0;
    }
}

void FaceBlend::ForgetRuleInfo(const TXRFile* rules, const TXUFile* entries) {
    // One match drops both tables, because the blend table finds its rule files by name and
    // neither is of use alone.
    if ((rules && m_rules == rules) || (entries && m_entries == entries)) SetRuleInfo(0, nullptr, 0, nullptr);
}

int32_t FaceBlend::FindRuleFile(const char* name) const {
    for (int32_t i = 0; i < m_numRules; ++i)
        if (TXR_NameEquals(m_rules[i].name, name)) return i;
    return -1;
}

// Gives -1 also when the table names a file that is not among the rule files; the default and
// random setters then do nothing.
int32_t FaceBlend::DefaultsFile() const {
    if (m_numEntries < 1 || m_entries[0].count < 1) return -1;
    return FindRuleFile(m_entries[0].entries[0].second);
}

// ---- loading

void FaceBlend::LoadTextures(TX_STextureGroup* source, int32_t file, int32_t baseOffset, int32_t parameter, int32_t,
                             uint8_t, uint8_t) {
    if (!m_comp) return;
    m_comp->ResetDynTex();
    HashString ids[kTexCompLoadListSize];
    int32_t count = 0;
    HashString empty;
    empty.Set(TXRRULE_UNUSED_TEXTURE_NAME);
    bool full = false;
    // Adds a name once. Null, empty and unused-slot names are passed over, and duplicates are
    // found by comparing hashes, so a source shared by several rule files takes one place in the
    // list.
    auto add = [&](const char* name) {
        if (!name || !name[0]) return;
        HashString id;
        id.Set(name, int(strnlen(name, kTXRNameSize)));
        if (id.IsEquals(empty)) return;
        for (int32_t k = 0; k < count; ++k)
            if (ids[k].IsEquals(id)) return;
        if (count == kTexCompLoadListSize) {
            // Only remembered here, so an overfull list gives one diagnostic and not one for each
            // name left out.
            full = true;
            return;
        }
        ids[count++].Set(id);
    };
    // The rule files' sources are gathered before the blend-table outputs, so when the list fills
    // up it is the later names that go missing.
    for (int32_t f = 0; f < m_numRules; ++f) {
        const int32_t n = m_rules[f].GetTotalNumTexturesInFile();
        for (int32_t i = 0; i < n; ++i) add(m_rules[f].GetNthTotalTextureName(i));
    }
    for (int32_t e = 0; e < m_numEntries; ++e)
        for (int32_t o = 0; o < m_entries[e].count; ++o) add(m_entries[e].entries[o].first);
    if (full) Diag_Printf("face blend: more than %d source textures; the rest are not loaded", kTexCompLoadListSize);
    m_comp->LoadList(count, ids);
    m_comp->SetTextureLoadInfo(source, file, baseOffset, parameter);
    if (m_faceData) m_comp->LoadTexturesFromMemory(m_faceData);
    m_comp->SwizzleAllCluts();
    m_mode = 2;
}

int32_t FaceBlend::ProgressAsyncLoading() { return m_comp ? m_comp->ProgressAsyncLoading() : 0; }

void FaceBlend::CancelLoadRequests() {
    if (m_comp) m_comp->CancelLoadRequests();
}

// Names are copied as raw 20-byte fields, so one that fills its field has no terminating zero.
// With no outputs or no memory the result is null and the count is 0.
char (*FaceBlend::CreateTXULoadList(int32_t* count))[20] {
    int32_t n = 0;
    for (int32_t e = 0; e < m_numEntries; ++e) n += m_entries[e].count > 0 ? m_entries[e].count : 0;
    if (count) *count = n;
    if (n == 0) return nullptr;
    auto* names = new (std::nothrow) char[n][20];
    if (!names) {
        if (count) *count = 0;
        return nullptr;
    }
    int32_t k = 0;
    for (int32_t e = 0; e < m_numEntries; ++e)
        for (int32_t o = 0; o < m_entries[e].count; ++o) std::memcpy(names[k++], m_entries[e].entries[o].first, 20);
    return names;
}

// ---- blending

void FaceBlend::RunBlend(int32_t file, const char* output, uint8_t upload) {
    if (!m_comp || !m_dyn || !m_target || !output || file < 0 || file >= m_numRules) return;
    HashString id;
    id.Set(output, int(strnlen(output, kTXRNameSize)));
    // Size and format come from the target group's own record; an output the target does not hold
    // is left alone.
    TX_STextureGroupTexture* info = DynTexGroup_GetTextureInfo(m_target, id);
    if (!info) return;
    const int32_t w = uint16_t(info->width), h = uint16_t(info->height);
    char name[kTXRNameSize + 1] = {};
    std::memcpy(name, output, strnlen(output, kTXRNameSize));
    // The work texture is 256 x 256 and only CMPR outputs are compressed into: anything else would be
    // written past the work texture or past the target's data.
    if (w <= 0 || h <= 0 || w > kFaceBlendWorkSize || h > kFaceBlendWorkSize || uint8_t(info->format) != kFormatCMPR) {
        Diag_Printf("face blend: output \"%s\" of %d x %d in format %d skipped (CMPR of at most %d x %d only)", name, w,
                    h, int(info->format), kFaceBlendWorkSize, kFaceBlendWorkSize);
        return;
    }
    // Counted before the workspace and data are tested, so an attempt that ends at the return
    // below counts too.
    ++m_blendsRun;
    Texture32b* ws = m_comp->Workspace();
    uint8_t* data = static_cast<uint8_t*>(DynTexGroup_GetTextureData(m_target, id, 0));
    if (ws) {
        ws->SetActiveDimensions(w, h);
        m_rules[file].RunRule(m_comp);
    }
    // Audio, file and home-button work get a turn between compositing and compressing, and again
    // after the upload data is ready, so a run of blends does not starve them.
    Gaud_Cycle();
    File_Update();
    HOMEBUTTON_UpdateBanIcon();
    if (!data || !ws) return;
    {
        TextureDXTn dxt(m_alloc, id, w, h, 1, data, TextureDXTn_DXT1, 0);
        DXTnGen::Compress(*ws, dxt, 0, 50);
    }
    // CMPR takes 4 bits a texel, hence w * h / 2: 256 x 256 gives 32768 bytes. The flush must come
    // before the invalidate, so that the graphics chip refetches the new texels from memory and
    // not the old ones.
    DCFlushRange(data, uint32_t(w * h / 2));
    GXInvalidateTexAll();
    Gaud_Cycle();
    File_Update();
    HOMEBUTTON_UpdateBanIcon();
    if (upload) m_dyn->VRAMUpload(m_target);
}

void FaceBlend::RunBlends(uint8_t upload) {
    if (m_numRules < 1) return;
    for (int32_t e = 0; e < m_numEntries; ++e)
        for (int32_t o = 0; o < m_entries[e].count; ++o) {
            const int32_t file = FindRuleFile(m_entries[e].entries[o].second);
            if (file >= 0) RunBlend(file, m_entries[e].entries[o].first, upload);
        }
    // Everything has just been blended with the current settings, so waiting changes need no
    // second blend.
    for (int32_t& c : m_countdown) c = -1;
}

void FaceBlend::BlendUpdate() {
    // Either flag freezes the countdowns where they are. EndNewSwapTexStream clears the stream
    // flag before it calls here.
    if (m_shadow || m_swapStream) return;
    // Raised again only when a countdown moves in this call. A file set straight to 0 blends
    // without raising it.
    m_busy = 0;
    for (int32_t i = 0; i < m_numRules; ++i) {
        // The countdown that reaches 0 on this frame blends on this frame: ten frames after a change.
        if (m_countdown[i] > 0) {
            --m_countdown[i];
            m_busy = 1;
        }
        if (m_countdown[i] == 0) {
            // The upload is left to the last file with anything pending. If files 0 and 2 are both
            // due, file 0 blends without upload and goes to -1, then file 2 finds no others and
            // uploads once for both.
            bool others = true;
            for (int32_t k = 0; k < m_numRules; ++k)
                if (k != i && m_countdown[k] >= 0) others = false;
            bool ran = false;
            for (int32_t e = 0; e < m_numEntries && !ran; ++e)
                for (int32_t o = 0; o < m_entries[e].count && !ran; ++o)
                    if (TXR_NameEquals(m_entries[e].entries[o].second, m_rules[i].name)) {
                        RunBlend(i, m_entries[e].entries[o].first, others ? 1 : 0);
                        ran = true;
                    }
            // Made idle even when no table entry names the file, or it would be searched for again
            // on every update.
            m_countdown[i] = -1;
        }
    }
}

void FaceBlend_BlendUpdate() {
    if (FaceBlend* f = FaceBlend::FaceBlend_GetCurrentFaceBlender()) f->BlendUpdate();
}

// ---- settings

void FaceBlend::TrackSlider(int32_t file, const char* name, float value) {
    // Each accepted change starts the wait afresh, so dragging a slider gives one blend once it
    // has rested, not one per step.
    if (m_rules[file].SetSliderValue(name, value)) m_countdown[file] = kFaceBlendQuietFrames;
}

void FaceBlend::TrackVariable(int32_t file, const char* name, int32_t value) {
    if (m_rules[file].SetVariable(name, value)) m_countdown[file] = kFaceBlendQuietFrames;
}

// The first file that knows the slider answers. A result of 0 can also mean that no file has it.
float FaceBlend::GetSliderValue(const char* name) {
    for (int32_t i = 0; i < m_numRules; ++i) {
        float v = 0.0f;
        if (m_rules[i].GetSliderValue(name, v)) return v;
    }
    return 0.0f;
}

void FaceBlend::SetSliderValue(const char* name, float value) {
    for (int32_t i = 0; i < m_numRules; ++i) TrackSlider(i, name, value);
}

void FaceBlend::SetFeatureState(const char* name, int32_t value) {
    for (int32_t i = 0; i < m_numRules; ++i) TrackVariable(i, name, value);
}

void FaceBlend::SetShadowState(const char* name, int32_t value) {
    for (int32_t i = 0; i < m_numRules; ++i) TrackVariable(i, name, value);
    m_shadow = 1;
    // Only waiting files are made due. An idle one must stay at -1, or it would blend without a
    // change.
    for (int32_t& c : m_countdown)
        if (c > 0) c = 0;
}

// A countdown of 0 skips the ten-frame wait. The other files become due only when CopySettings
// reports true for them.
void FaceBlend::CopyDefaultsToOthers(int32_t found) {
    m_countdown[found] = 0;
    for (int32_t i = 0; i < m_numRules; ++i)
        if (i != found && m_rules[i].CopySettings(&m_rules[found])) m_countdown[i] = 0;
}

void FaceBlend::SetDefaultByAge(int32_t age, int32_t variant) {
    const int32_t found = DefaultsFile();
    FE_CrAPDefaults_t* t = FE_CrAP_GetDefaultSettings();
    if (found < 0 || !t || age < 0 || age >= 20 || variant < 0 || variant > 1) return;
    m_rules[found].SetDefaults();
    const int32_t hat = m_rules[found].GetCurrentState(kHatShadow);
    const uint8_t* ages = reinterpret_cast<const uint8_t*>(t->vitals);
    for (int32_t e = 0; e < t->numVitals && ages; ++e) {
        // Within an entry the UI name is at 4, the type at 20 and the variants start at 28, 28
        // bytes apart, each a 20-byte setting name followed by one byte per age. Variant 1 at age
        // 3 has its name at 56 and its value at 79; a slider byte of 50 becomes 0.5.
        const uint8_t* entry = ages + e * kFaceBlendAgeEntryBytes;
        const Field ui(entry + 4), setting(entry + 28 + 28 * variant);
        const int8_t byte = int8_t(entry[28 + 28 * variant + 20 + age]);
        // A byte of -1 means no value for this age, so the setting keeps what SetDefaults gave it.
        if (byte == -1) continue;
        const int32_t type = I32(entry + 20);
        if (type == kFaceBlendTypeSlider) {
            SetSliderValue(setting.text, float(byte) / 100.0f);
            FE_CrAP_SetUIToggleSlider(ui.text, byte);
        } else if (type == kFaceBlendTypeVariable) {
            SetFeatureState(setting.text, byte);
            FE_CrAP_SetUIToggle(ui.text, byte);
        }
    }
    m_rules[found].SetVariable(kHatShadow, hat);
    CopyDefaultsToOthers(found);
}

// Sets sliders only and does not call SetDefaults first, so whatever the table does not name keeps
// its present value. Variants lie 26 bytes apart: for variant 1 and build 2 the name is at 54 and
// the value at 76.
void FaceBlend::SetDefaultByBuild(int32_t build, int32_t variant) {
    const int32_t found = DefaultsFile();
    FE_CrAPDefaults_t* t = FE_CrAP_GetDefaultSettings();
    if (found < 0 || !t || build < 0 || build >= 6 || variant < 0 || variant > 2) return;
    const int32_t hat = m_rules[found].GetCurrentState(kHatShadow);
    const uint8_t* builds = reinterpret_cast<const uint8_t*>(t->build);
    for (int32_t e = 0; e < t->numBuild && builds; ++e) {
        const uint8_t* entry = builds + e * kFaceBlendBuildEntryBytes;
        if (I32(entry + 20) != kFaceBlendTypeSlider) continue;
        const Field setting(entry + 28 + 26 * variant);
        const int8_t byte = int8_t(entry[28 + 26 * variant + 20 + build]);
        if (byte != -1) SetSliderValue(setting.text, float(byte) / 100.0f);
    }
    // Undoes any change the table made to the hat shadow, and does so before this file is copied
    // to the others.
    m_rules[found].SetVariable(kHatShadow, hat);
    CopyDefaultsToOthers(found);
}

// For example 0.2 gives low 0.4 and high -1, while 0.75 gives low 1 and high 0.5.
void FaceBlend::FreckleValues(float d, float* low, float* high) {
    if (d < 0.5f) {
        *low = 2.0f * d;
        *high = -1.0f;
    } else {
        *low = 1.0f;
        *high = 2.0f * (d - 0.5f);
    }
}

// The first draw picks a band and the second a place in it: below 0.3 the band is 0 to 0.25, below
// 0.4 it is 0.25 to 0.5, else 0.25 to 1. With d 0.35 and r 0.5 the result is 0.375.
float FaceBlend::RandomSkinColour(float d, float r) {
    if (d < 0.3f) return 0.25f * r;
    if (d < 0.4f) return 0.25f + 0.25f * r;
    return 0.25f + 0.75f * r;
}

void FaceBlend::Randomize(int32_t age) {
    const int32_t found = DefaultsFile();
    FE_CrAPDefaults_t* t = FE_CrAP_GetDefaultSettings();
    if (found < 0 || !t || age < 0 || age > 8) return;
    const int32_t hat = m_rules[found].GetCurrentState(kHatShadow);
    const uint8_t* ages = reinterpret_cast<const uint8_t*>(t->vitals);
    for (int32_t e = 0; e < t->numVitals && ages; ++e) {
        const uint8_t* entry = ages + e * kFaceBlendAgeEntryBytes;
        // Ages 3 and 4 are drawn afresh for each entry, so one face mixes values from both ranges.
        const int32_t a = (age == 3 || age == 4) ? 3 + int32_t(Misc_RandFunc(RANDOM_COSMETIC) % 2) : age;
        const Field ui(entry + 4), setting(entry + 28);
        // A low and high byte pair per age starts at offset 84, so age 2 reads bytes 88 and 89.
        // For a slider, 20 and 60 with a draw of 0.5 give 0.4.
        const int32_t lo = int8_t(entry[84 + 2 * a]), hi = int8_t(entry[85 + 2 * a]);
        const int32_t type = I32(entry + 20);
        if (type == kFaceBlendTypeSlider) {
            if (lo < 0) continue;
            const float d = float(lo) / 100.0f + (float(hi) / 100.0f - float(lo) / 100.0f) * Uniform();
            if (TXR_NameEquals(setting.text, kFrecklesLow)) {
                if (a != 0) continue;
                float low = 0.0f, high = 0.0f;
                FreckleValues(d, &low, &high);
                SetSliderValue(kFrecklesLow, low);
                if (high >= 0.0f) SetSliderValue(kFrecklesHigh, high);
            } else if (TXR_NameEquals(setting.text, kSkinColour) && a != 0) {
                SetSliderValue(kSkinColour, RandomSkinColour(d, Uniform()));
            } else {
                SetSliderValue(setting.text, d);
            }
        } else if (type == kFaceBlendTypeVariable) {
            // The high end is left out: 0 and 3 give 0, 1 or 2. An empty or reversed range gives
            // 0, which also avoids a modulo by zero.
            const int32_t v = lo < hi ? lo + int32_t(Misc_RandFunc(RANDOM_COSMETIC) % uint32_t(hi - lo)) : 0;
            SetFeatureState(setting.text, v);
            FE_CrAP_SetUIToggle(ui.text, v);
        }
    }
    SetSliderValue(kSkinTemp, 0.5f);
    m_rules[found].SetVariable(kHatShadow, hat);
    CopyDefaultsToOthers(found);
}

// ---- the front end's texture swap

bool FaceBlend::GroupHolds(DynTexGroupT* group, const char* name) const {
    if (!m_dyn || !group || !name) return false;
    HashString id;
    id.Set(name, int(strnlen(name, kTXRNameSize)));
    return m_dyn->Has(group, id);
}

// Marks the files none of whose outputs the group holds yet, as these can only be blended once the
// stream has brought them. A file with an output already there is left to its countdown.
void FaceBlend::StartNewSwapTexStream(DynTex* manager, DynTexGroupT* group) {
    if (manager) m_dyn = manager;
    m_swapStream = 1;
    for (int32_t i = 0; i < m_numRules; ++i) {
        m_swapPending[i] = 1;
        for (int32_t e = 0; e < m_numEntries; ++e)
            for (int32_t o = 0; o < m_entries[e].count; ++o)
                if (TXR_NameEquals(m_entries[e].entries[o].second, m_rules[i].name) &&
                    GroupHolds(group, m_entries[e].entries[o].first))
                    m_swapPending[i] = 0;
    }
}

void FaceBlend::EndNewSwapTexStream(DynTex* manager, DynTexGroupT* group) {
    if (manager) m_dyn = manager;
    m_swapStream = 0;
    DynTexGroupT* target = m_target;
    // RunBlend writes to m_target, so the new group stands in for it during the loop. The old
    // target is put back before BlendUpdate, whose blends belong there.
    m_target = group ? group : m_target;
    for (int32_t i = 0; i < m_numRules; ++i) {
        if (!m_swapPending[i]) continue;
        m_countdown[i] = -1;
        m_swapPending[i] = 0;
        for (int32_t e = 0; e < m_numEntries; ++e)
            for (int32_t o = 0; o < m_entries[e].count; ++o)
                if (TXR_NameEquals(m_entries[e].entries[o].second, m_rules[i].name)) {
                    // An output that did not arrive is skipped. The break leaves only the inner
                    // loop, so each table entry may blend the file once.
                    if (GroupHolds(group, m_entries[e].entries[o].first)) RunBlend(i, m_entries[e].entries[o].first, 0);
                    break;
                }
    }
    m_target = target;
    // Changes made during the stream were frozen with their countdowns; they are made due so the
    // update below blends them now.
    for (int32_t& c : m_countdown)
        if (c > 0) c = 0;
    BlendUpdate();
}
