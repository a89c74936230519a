// Course customisation: sliders, the course-asset database and the streamer.
#include "course/CrACSliderMgr.h"
#include "course/Weather.h"

#include <algorithm>
#include <cstring>

#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/HashedString.h"
#include "core/Misc.h"
#include "core/RepErr.h"
#include "core/UStream.h"
#include "course/SFX.h"
#include "career/GameModeDriver.h"
#include "character/Character.h"
#include "course/TerrainLinks.h"
#include "course/EnvironmentEffectManager.h"
#include "course/TerTexComp.h"
#include "game/GamePlayer.h"
#include "game/GameFlow.h"
#include "course/Terrain.h"
#include "course/TerrainGameData.h"
#include "course/TerrainRenderer.h"
#include "course/TerrainRendererInternal.h"
#include "game/GameManager.h"
#include "game/IGameData.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"
#include "shot/Physics.h"
#include "shot/Wind.h"

// Turns slider values into terrain shape, physics, wind and effect settings, chooses course-asset
// records that set texture states and colours, and runs registered streaming jobs. For a hole,
// PreInitForHole activates the sliders and fills in their values, and InitForHole then carries the
// resulting shape into collision and bounding data. The database copies its records when their
// chunk arrives; its own InitForHole only hooks InitAssetState, which makes the choices when the
// texture compositor calls it. Each of the three managers is reached through its own ms_Singleton.
const int8_t CrAC_gDefaultValues[kCrACNumSliders] = {0, 50, 50, 0, 100, 0, 100, 50, 50, 0, 0, 50};
const char* const CrAC_gSeasonTexStateNames[4] = {"_spring", "_fall", "_summer", "_winter"};

// SetFXParam finds a row as 3 * effect + variant, so the order matters: effect 2 with variant 1 is
// row 7, LightBeamF. A new effect needs three rows in the order B, F, G.
const CrAC_FXInfo CrAC_gFXInfo[12] = {
    {"WaterSprinklerB", 0.5f, 0.0f, 0.0f, 85.0f, 0.0f, 4.7f},
    {"WaterSprinklerF", 0.5f, 0.0f, 0.0f, 85.0f, 0.0f, 12.0f},
    {"WaterSprinklerG", 0.5f, 0.0f, 0.0f, 85.0f, 0.0f, 5.0f},
    {"HeatMistB", 0.5f, 1.0f, 0.0f, 8.0f, 0.0f, 0.0f},
    {"HeatMistF", 0.5f, 1.0f, 0.0f, 8.0f, 0.0f, 0.0f},
    {"HeatMistG", 0.5f, 1.0f, 0.0f, 8.0f, 0.0f, 0.0f},
    {"LightBeamB", 0.5f, 1.0f, 12.75f, 8.5f, 0.0f, 0.0f},
    {"LightBeamF", 0.5f, 1.0f, 12.75f, 8.5f, 0.0f, 0.0f},
    {"LightBeamG", 0.5f, 1.0f, 12.75f, 8.5f, 0.0f, 0.0f},
    {"WetSparkleB", 0.5f, 0.0f, 0.0f, 125.0f, 0.0f, 0.0f},
    {"WetSparkleF", 0.5f, 0.0f, 0.0f, 125.0f, 0.0f, 0.0f},
    {"WetSparkleG", 0.5f, 0.0f, 0.0f, 125.0f, 0.0f, 0.0f},
};

namespace {

constexpr uint32_t kCrcId = FourCC("CRC ");

bool ValidSlider(int32_t s) { return s >= 0 && s < kCrACNumSliders; }
bool ValidCategory(int32_t c) { return c >= 0 && c < kCrACNumCategories; }

// Falls back to course 0 when there is no game manager or no game data, as CurrentHole does with
// hole 0.
GM_CourseType_t CurrentCourse() {
    GameManager* gm = GameMgr();
    IGameData* d = gm ? gm->GetGameData() : nullptr;
    return d ? d->GetCurrentCourse() : 0;
}

int32_t CurrentHole() {
    GameManager* gm = GameMgr();
    IGameData* d = gm ? gm->GetGameData() : nullptr;
    return d ? d->GetCurrentHole() : 0;
}

void ApplyAll() {
    for (int32_t s = 0; s < kCrACNumSliders; ++s) CrACSliderMgr::UpdateSlider(s);
}

}  // namespace

// ---- sliders ----------------------------------------------------------------------------------------------

CrACSliderMgr::CrACSliderMgr() {
    for (int32_t i = 0; i < kCrACNumSliders; ++i) value[i] = CrAC_gDefaultValues[i];
}

// The defaults go out through ApplyAll, which has an effect only if the sliders were activated.
// The by-type calls come last, so for sand, green, fairway and rough they follow the percentages
// that ApplyAll has just sent.
CrACSliderMgr::~CrACSliderMgr() {
    for (int32_t i = 0; i < kCrACNumSliders; ++i) value[i] = CrAC_gDefaultValues[i];
    ApplyAll();
    Physics_SetSandSpeedByType(1);
    Physics_SetGreenSpeedByType(0);
    Physics_SetGreenHardnessByType(0);
    Physics_SetFairwaySpeedByType(2);
    Physics_SetRoughLengthByType(1);
}

void CrACSliderMgr::Close() {
    delete ms_Singleton;
}

int8_t CrACSliderMgr::GetDefaultSliderValue(int32_t slider) {
    return ValidSlider(slider) ? CrAC_gDefaultValues[slider] : 0;
}

// Without a manager callers still get the default value, while an invalid slider number gives 0.
int32_t CrACSliderMgr::GetSliderValue(int32_t slider) {
    if (!ValidSlider(slider)) return 0;
    return ms_Singleton ? ms_Singleton->value[slider] : CrAC_gDefaultValues[slider];
}

// Only stores the value; UpdateSlider must be called for it to take effect. The clamp keeps it
// within eight bits, and UpdateSlider narrows it further: 200 is stored as 127 and applied as 99.
void CrACSliderMgr::SetSliderValue(int32_t slider, int32_t v, int32_t) {
    if (!ms_Singleton || !ValidSlider(slider)) return;
    ms_Singleton->value[slider] = int8_t(std::clamp(v, -128, 127));
}

void CrACSliderMgr::SetRandomSliderValue(int32_t slider) {
    if (!ms_Singleton || !ValidSlider(slider)) return;
    const uint32_t r = Misc_RandFunc(RANDOM_GAME);
    // Slider 9 stays within 0 to 59, and its lower half comes up twice as often: both 15 and 75
    // out of 90 give 15. The other sliders range from 0 to 99.
    int32_t v = slider == 9 ? int32_t((r % 90) % 60) : int32_t(r % 100);
    // Half of the time the value is replaced by a fixed one, or by 0 to 4 for slider 9; sliders
    // not listed keep their draw. The first draw is made either way, so each call takes two
    // numbers from the game's random sequence, or three when slider 9 is replaced.
    if (Misc_RandFunc(RANDOM_GAME) % 2 == 0) {
        switch (slider) {
            case 0: case 3: case 4: case 5: case 6: v = 25; break;
            case 1: case 2: case 7: v = 50; break;
            case 9: v = int32_t(Misc_RandFunc(RANDOM_GAME) % 5); break;
            default: break;
        }
    }
    ms_Singleton->value[slider] = int8_t(v);
}

void CrACSliderMgr::SetFXParam(int32_t effect, int32_t variant, float f) {
    if (effect < 0 || effect > 3 || variant < 0 || variant > 2) return;
    const CrAC_FXInfo& row = CrAC_gFXInfo[3 * effect + variant];
    TUnion128 name;
    if (!SH_boComputeHashedStringFromString(&name, row.name)) return;
    TSFXContainerS* handle = VisualEntity_GetHandleFromID(&name);
    // An effect without a handle or sequencer data is skipped, so a slider may be applied on a
    // hole that lacks it.
    if (!handle || !handle->spInit) return;
    const float span = row.sliderHigh - row.sliderLow;
    // Maps the slider fraction to 0 to 1 between the row's two ends, which may also run downwards.
    // With ends 0.5 and 1 and a range of 0 to 8, f = 0.75 gives t = 0.5 and v = 4; with ends 0.5
    // and 0, f = 0.25 also gives t = 0.5.
    float t = span != 0.0f ? (f - row.sliderLow) / span : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    // A range or scale pair that is zero at both ends means the row does not use that message. The
    // values are passed as addresses of locals, so they are valid only during the call.
    if (row.rangeLow != 0.0f || row.rangeHigh != 0.0f) {
        float v = row.rangeLow + t * (row.rangeHigh - row.rangeLow);
        SFXSequencerInit_ProcessMessage(handle->spInit.get(), 0xb, reinterpret_cast<uintptr_t>(&v), 0, -1);
    }
    if (row.scaleA != 0.0f || row.scaleB != 0.0f) {
        float a = t * row.scaleA, b = t * row.scaleB;
        SFXSequencerInit_ProcessMessage(handle->spInit.get(), 0xc, reinterpret_cast<uintptr_t>(&a),
                                        reinterpret_cast<uintptr_t>(&b), -1);
    }
}

void CrACSliderMgr::UpdateSlider(int32_t slider) {
    CrACSliderMgr* m = ms_Singleton;
    if (!m || !m->active || !ValidSlider(slider)) return;
    // The stored value can be 100 (the default of sliders 4 and 6) or negative; after this clamp f
    // runs from 0 to 0.99.
    const int32_t v = std::clamp<int32_t>(m->value[slider], 0, 99);
    const float f = float(v) / 100.0f;
    Ter_STerrainRendererMgr& ter = Ter_gTerrainRendererMgr;
    // Sends the fraction to one variant of all four effects: slider 1 drives the B rows, slider 7
    // the F rows and slider 2 the G rows.
    auto effects = [f](int32_t variant) {
        for (int32_t e = 0; e < 4; ++e) SetFXParam(e, variant, f);
    };
    switch (slider) {
        case 0: ter.afMorphFactor[1] = f; break;
        case 1: effects(0); Physics_SetSandSpeedPercent(f); break;
        case 2: effects(2); Physics_SetGreenSpeedPercent(f); break;
        case 3: ter.afMorphFactor[2] = f; break;
        // Integer division gives four width levels, and a higher slider gives a lower level: 0 to
        // 1 is level 3, 2 to 34 is 2, 35 to 67 is 1 and 68 to 99 is 0.
        case 4: Ter_SetTerrainWidthLevel(Ter_eWidthType1, (100 - v) / 33); break;
        case 5: ter.afMorphFactor[0] = f; break;
        case 6: Ter_SetTerrainWidthLevel(Ter_eWidthType0, (100 - v) / 33); break;
        case 7: effects(1); Physics_SetFairwaySpeedPercent(f); break;
        case 8:
            // The grass height runs from 0.05 to just under 0.2; the default of 50 gives 0.125.
            Grass_SetHeight(0.05f + 0.15f * f);
            Physics_SetRoughLengthPercent(f);
            break;
        case 9:
            ter.fSwayAmplitude = 3.0f * f;
            ter.fClockRate = 3.0f * f;
            Wind_SetPhysicsWindSpeed(35.0f * f);
            break;
        case 10: ter.afMorphFactor[3] = f; break;
        case 11: Physics_SetTreeDensityPercent(f); break;
        default: break;
    }
}

void CrACSliderMgr::PreInitForHole() {
    CrACSliderMgr* m = ms_Singleton;
    if (!m) return;
    // Must be set before any update below, because UpdateSlider ignores a manager that is not
    // active.
    m->active = 1;
    // Values left from the previous hole are dropped before any other source is read.
    for (int32_t i = 0; i < kCrACNumSliders; ++i) m->value[i] = CrAC_gDefaultValues[i];
    if (gg.tournamentBytes[0]) {
        ApplyAll();
        return;
    }
    // The terrain shape, width and tree sliders are applied at their defaults first, so they are
    // set even when neither branch below runs.
    for (int32_t s : {0, 4, 3, 6, 5, 11}) UpdateSlider(s);
    if (gg.tournamentBytes[1]) {
        // The hole's record supplies nine slider values. If there is none, the defaults stay in
        // place and are applied by the loop below.
        const int32_t index = GM_GetHoleKorvoProofIndex(CurrentCourse(), CurrentHole());
        if (const uint8_t* rec = s_KPDB.GetRecord(index))
            for (int32_t i = 0; i < 9; ++i) m->value[KorvoProofDB::kRecordSliders[i]] = int8_t(rec[i]);
        for (int32_t s : {0, 1, 2, 4, 3, 5, 6, 7, 8}) UpdateSlider(s);
    } else if (GLOBALS_GetOptionFlag(OPTION_CUSTOM_COURSE)) {
        // Slider 10 is left out and keeps its default. The order also decides which random number
        // each slider gets, so changing it changes the course that a given random sequence
        // produces.
        static constexpr int32_t kOrder[11] = {3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 11};
        for (int32_t s : kOrder) SetRandomSliderValue(s);
        for (int32_t s : kOrder) UpdateSlider(s);
    }
}

void CrACSliderMgr::InitForHole() {
    Ter_STerrainRendererMgr& ter = Ter_gTerrainRendererMgr;
    // Expects PreInitForHole to have set the morph factors. When the first three are all zero the
    // ground is unchanged and the vertices need no copy.
    if (ter.afMorphFactor[0] != 0.0f || ter.afMorphFactor[1] != 0.0f || ter.afMorphFactor[2] != 0.0f)
        Ter_gTerrainGameDataMgr.CopyMorphedVerts();
    Ter_UpdateTerrainCollisionMorphData(&Ter_gTerrainGameDataMgr);
    if (TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD()) Ter_UpdateTerrainCollisionWidthData(tgd);
    Ter_UpdateMorphedBoundingData();
    // A play-now scenario that places the first ball at its marker keeps it on the changed ground.
    if (GM_Currently_PlayNowMode() && GM_PlayNow_UseMarkerPosition()) {
        PhysicsBall_t* ball = &GetGamePlayerCoreShotInfo(0)->ball;
        const float at[4] = {ball->position[0], ball->position[1], ball->position[2], 1.0f};
        Physics_UpdateNonTeeShotBallHeight(ball, at);
    }
    // Sends message 3 with the value 0 to each effect in the table, addressed by its hashed name;
    // a name that cannot be hashed is skipped.
    for (const CrAC_FXInfo& row : CrAC_gFXInfo) {
        TUnion128 name;
        if (!SH_boComputeHashedStringFromString(&name, row.name)) continue;
        static const float kHide = 0.0f;
        MessageS message{3, reinterpret_cast<uintptr_t>(&name), 0, &kHide};
        VisualEntity_MessageRouter(&message);
    }
}

// ---- asset database ---------------------------------------------------------------------------------------

float CrAC_Asset_t::BounceFactor() const { return LoadBig<float>(bytes + 52); }

// The name field may fill all 16 bytes without a terminator, so the caller's buffer has a 17th
// byte that is set to zero here.
void CrAC_Asset_t::TextureStateName(char out[17]) const {
    std::memcpy(out, bytes + 64, 16);
    out[16] = '\0';
}

void CrAC_Asset_t::Colour(float out[3]) const {
    for (int i = 0; i < 3; ++i) out[i] = LoadBig<float>(bytes + 96 + 4 * i);
}

CrACDBManager::CrACDBManager() = default;

CrACDBManager::~CrACDBManager() {
    delete[] assets;
}

void CrACDBManager::RegisterStreamClients() {
    if (ms_Singleton) Stream_RegisterLoadChunkCallback(kCrcId, &StreamCallback, nullptr);
}

void CrACDBManager::UnregisterStreamClients() {
    if (ms_Singleton) Stream_UnregisterLoadChunkCallback(kCrcId);
}

// Takes ownership of the chunk and frees it even when there is no manager, so the records have to
// be copied out.
void CrACDBManager::StreamCallback(TStreamData* chunk) {
    if (!chunk) return;
    CrACDBManager* m = ms_Singleton;
    if (m) {
        // The division drops an incomplete record at the end: data for two and a half records
        // gives 2.
        const uint32_t count = chunk->dataSize / kCrACAssetSize;
        CrAC_Asset_t* records = count ? new (QV::golf) CrAC_Asset_t[count] : nullptr;
        if (count && !records) Diag_Printf("course assets: no memory for %u \"CRC \" records; none kept", count);
        if (records) std::memcpy(records, chunk->data.get(), count * kCrACAssetSize);
        // A second chunk replaces the first.
        delete[] m->assets;
        m->assets = records;
        // The count is zero whenever the array is null, so the search loops never read through a
        // null pointer.
        m->assetCount = records ? int32_t(count) : 0;
    }
    gGolfAllocator.Free(chunk, 0);
}

// The index counts only records of the given category, because it is lowered only on a category
// match. With categories 5, 7, 7, asking for category 7 and index 1 passes the second record and
// returns the third. The pointer is valid until another chunk replaces the array.
const CrAC_Asset_t* CrACDBManager::FindAsset(int32_t category, int32_t index) const {
    if (index < 0) return nullptr;
    for (int32_t i = 0; i < assetCount; ++i)
        if (assets[i].Category() == category && index-- == 0) return &assets[i];
    return nullptr;
}

int32_t CrACDBManager::CountAssets(int32_t category) const {
    int32_t n = 0;
    for (int32_t i = 0; i < assetCount; ++i) n += assets[i].Category() == category;
    return n;
}

// Chooses nothing yet. The active flag has to be set before the callback runs, since
// SetAndUpdateCurrentAsset refuses to work without it.
void CrACDBManager::InitForHole() {
    if (!ms_Singleton) return;
    ms_Singleton->active = 1;
    GoTerrainTexComp_SetInitTextureStateCallback(&InitAssetState, nullptr);
}

// Mode 0 takes the caller's index, mode 1 the course default and mode 2 the stored choice; another
// mode gives index 0. With store set, the result becomes the stored choice that mode 2 reads
// later.
void CrACDBManager::SetAndUpdateCurrentAsset(int32_t category, int32_t index, uint8_t store, int32_t mode,
                                             uint8_t apply) {
    CrACDBManager* m = ms_Singleton;
    if (!m || !m->active || !ValidCategory(category)) return;
    int32_t used = 0;
    if (mode == 0) used = index;
    else if (mode == 1) used = CourseTable::getDefaultCrACAsset(CurrentCourse(), int8_t(category));
    else if (mode == 2) used = m->chosenAssets[category];
    // Recorded before the lookup, so an index without a record still becomes current, and the
    // later getters then return their fallback.
    m->currentAsset[category] = int8_t(used);
    if (store) m->chosenAssets[category] = int8_t(used);
    const CrAC_Asset_t* rec = m->FindAsset(category, used);
    // Cloud type needs no record, so it is handled before the null test. The index worked out
    // above does not decide it: ignored cloud layers come first, then the stored choice, then the
    // fixed type 6, then the course default.
    if (category == 10) {
        int32_t type;
        if (EnvironmentEffectManager::IgnoreCloudLayers()) type = -1;
        else if (gg.tournamentBytes[0]) type = m->chosenAssets[10];
        else if ((CurrentHole() == 0 && GM_GetCurrentCourseID() == FourCC("ZOZI")) || (WE_gWeatherMgr.uiFlags & 0x2))
            type = 6;
        else type = CourseTable::getDefaultCrACAsset(CurrentCourse(), 10);
        EnvironmentEffectManager::SetWeatherCloudType(type);
        return;
    }
    // No record at the chosen index: no state change.
    if (!rec) return;
    // This category colours the flag character instead of setting a texture state, and does
    // nothing while there is no flag.
    if (category == 12) {
        if (TCharacter* flag = Character_GetFlagCharacter()) {
            float c[3];
            rec->Colour(c);
            Character_SetLightingColorModifiers(flag, c[0], c[1], c[2]);
        }
        return;
    }
    if (category == 5) Ter_SetPatchFadeFogColor(Ter_eWidthType0);
    if (category == 2) Ter_SetPatchFadeFogColor(Ter_eWidthType1);
    char name[17];
    rec->TextureStateName(name);
    GoTerrainTexComp_SetTexState(name, apply);
}

void CrACDBManager::InitAssetState(void*) {
    CrACDBManager* m = ms_Singleton;
    if (!m) return;
    for (int32_t c = 0; c < kCrACNumCategories; ++c)
        m->currentAsset[c] = int8_t(CourseTable::getDefaultCrACAsset(CurrentCourse(), int8_t(c)));
    // The defaults go in first; the stored choices, the season and the custom-course pick follow,
    // so each later step can replace what an earlier one set.
    SetAndUpdateCurrentAsset(15, 0, 0, 1, 1);
    SetAndUpdateCurrentAsset(12, 0, 0, 1, 1);
    for (int32_t c = 0; c < kCrACNumCategories; ++c) SetAndUpdateCurrentAsset(c, 0, 0, 1, 0);
    if (gg.tournamentBytes[0])
        for (int32_t c = 0; c < kCrACNumCategories; ++c) SetAndUpdateCurrentAsset(c, 0, 0, 2, 1);
    const int32_t season = GLOBALS_GetSeason();
    // The range check protects the table of four names.
    if (season >= 0 && season < 4) GoTerrainTexComp_SetTexState(CrAC_gSeasonTexStateNames[season], 1);
    if (GLOBALS_GetOptionFlag(OPTION_CUSTOM_COURSE)) {
        // With no category-7 record nothing is drawn.
        const int32_t n = m->CountAssets(7);
        if (n <= 0) return;
        // The count is known to be above zero here, so the remainder is defined. Two times out of
        // three the pick is then reset to the first record: with 4 records, index 0 has a chance
        // of 2/3 + 1/12 = 3/4.
        int32_t k = int32_t(Misc_RandFunc(RANDOM_GAME) % uint32_t(n));
        if (Misc_RandFunc(RANDOM_GAME) % 3 != 0) k = 0;
        SetAndUpdateCurrentAsset(7, k, 0, 0, 1);
    }
}

// Returns 1.0 when there is no manager, no such category or no current record.
float CrACDBManager::GetMaxRandomBounceAngle(int32_t category) {
    CrACDBManager* m = ms_Singleton;
    if (!m || !ValidCategory(category)) return 1.0f;
    const CrAC_Asset_t* rec = m->FindAsset(category, m->currentAsset[category]);
    return rec ? rec->BounceFactor() : 1.0f;
}

// The result points into one buffer shared by all categories, so the next call overwrites it; a
// caller that needs two colours must copy the first.
const float* CrACDBManager::GetSFXColor(int32_t category) {
    CrACDBManager* m = ms_Singleton;
    if (!m || !ValidCategory(category)) return nullptr;
    const CrAC_Asset_t* rec = m->FindAsset(category, m->currentAsset[category]);
    if (!rec) return nullptr;
    rec->Colour(m->sfxColour);
    return m->sfxColour;
}

// ---- streamer ---------------------------------------------------------------------------------------------

int32_t CrACStreamerMgr::RegisterStream(const CrACStreamInfo* info) {
    CrACStreamerMgr* m = ms_Singleton;
    // kSlots doubles as the failure result, and UnregisterStream ignores it, so a caller may pass
    // it back unchecked.
    if (!m || !info) return kSlots;
    for (int32_t i = 0; i < kSlots; ++i)
        if (!m->used[i]) {
            // The description is copied, so the caller's own structure need not outlive the call.
            m->slots[i] = *info;
            m->used[i] = 1;
            m->count += 1;
            return i;
        }
    // Both slots used: refused, and nothing is counted.
    return kSlots;
}

void CrACStreamerMgr::UnregisterStream(uint8_t slot) {
    CrACStreamerMgr* m = ms_Singleton;
    if (!m || slot >= kSlots || !m->used[slot]) return;
    m->used[slot] = 0;
    m->count -= 1;
    // If the removed job was the one in progress it is dropped, so the wait loop does not go on
    // calling its update.
    if (m->current == &m->slots[slot]) m->current = nullptr;
}

void CrACStreamerMgr::WaitForStreamingToComplete() {
    CrACStreamerMgr* m = ms_Singleton;
    if (!m) return;
    do {
        // A job in progress is kept until it finishes; only then are the slots asked in order, and
        // the first to report a change is taken.
        if (!m->current) {
            for (int32_t i = 0; i < kSlots; ++i)
                if (m->used[i] && m->slots[i].stateChanged && m->slots[i].stateChanged(nullptr)) {
                    m->current = &m->slots[i];
                    break;
                }
        }
        if (m->current) {
            // True from update means the job is finished. A job without an update function counts
            // as finished at once, otherwise the loop would never end.
            if (!m->current->update || m->current->update(nullptr)) m->current = nullptr;
        }
        // Runs on every turn because this loop blocks its caller, and at least once even when no
        // job is waiting.
        RepErr_ValidateDriveStatus();
    } while (m->current);
}

// ---- free functions ---------------------------------------------------------------------------------------

float CRAC_CalculateKorvoProofedHandicap(GM_CourseType_t course, int32_t tee) {
    // Course 16 has a fixed value, whatever the tee.
    if (course == 16) return 72.0f;
    return GM_GetRating(course, tee);
}

void CRAC_DisableGala18ForPlay() {}

void CrACDBManager_InitForHole() { CrACDBManager::InitForHole(); }
void CrACSliderMgr_PreInitForHole() { CrACSliderMgr::PreInitForHole(); }
void CrACSliderMgr_InitForHole() { CrACSliderMgr::InitForHole(); }
void CrACStreamerMgr_WaitForStreamingToComplete() { CrACStreamerMgr::WaitForStreamingToComplete(); }
float CrACDBManager_GetMaxRandomBounceAngle(int32_t category) { return CrACDBManager::GetMaxRandomBounceAngle(category); }
