// Course customisation: the twelve course-condition sliders (speeds of sand, green and fairway, the two
// mown widths, four undulation weights, grass height, wind and tree density), the course-asset database
// ("CRC ") that chooses texture states, clouds, flag lighting, bounce factors and effect colours, and the
// streamer that lets the terrain texture compositor finish before a hole closes.
#pragma once

#include <cstdint>

#include "game/CourseTable.h"
#include "game/Singleton.h"

struct TStreamData;

constexpr int32_t kCrACNumSliders = 12;
constexpr int32_t kCrACNumCategories = 18;
constexpr uint32_t kCrACAssetSize = 112;

extern const int8_t CrAC_gDefaultValues[kCrACNumSliders];
extern const char* const CrAC_gSeasonTexStateNames[4];

// One row of the slider effects: 4 effects x 3 variants ("B", "F", "G"), the row of effect e and variant
// k at index 3e + k.
struct CrAC_FXInfo {
    char name[24];
    float sliderLow, sliderHigh;
    float scaleA, scaleB;
    float rangeLow, rangeHigh;
};
static_assert(sizeof(CrAC_FXInfo) == 48);
extern const CrAC_FXInfo CrAC_gFXInfo[12];

class CrACSliderMgr : public Singleton<CrACSliderMgr> {
public:
    CrACSliderMgr();
    ~CrACSliderMgr() override;

    // The calls reach the one manager; without one they do nothing (answers: the default).
    static void PreInitForHole();
    static void InitForHole();
    static void UpdateSlider(int32_t slider);
    static void SetSliderValue(int32_t slider, int32_t value, int32_t flag);
    static int32_t GetSliderValue(int32_t slider);
    static int8_t GetDefaultSliderValue(int32_t slider);
    static void SetRandomSliderValue(int32_t slider);
    static void SetFXParam(int32_t effect, int32_t variant, float f);
    static void Close();

    uint8_t unused = 0;
    uint8_t active = 0;
    int8_t value[kCrACNumSliders] = {};
};

// One "CRC " record (112 bytes, big-endian), kept as its bytes.
struct CrAC_Asset_t {
    uint8_t bytes[kCrACAssetSize];

    int8_t Category() const { return int8_t(bytes[40]); }
    float BounceFactor() const;
    // The texture state name, at most 16 characters, copied with its terminator.
    void TextureStateName(char out[17]) const;
    // The three colour floats in host order.
    void Colour(float out[3]) const;
};
static_assert(sizeof(CrAC_Asset_t) == kCrACAssetSize);

class CrACDBManager : public Singleton<CrACDBManager> {
public:
    CrACDBManager();
    ~CrACDBManager() override;

    static void RegisterStreamClients();
    static void UnregisterStreamClients();
    static void StreamCallback(TStreamData* chunk);
    static void InitForHole();
    static void InitAssetState(void*);
    static void SetAndUpdateCurrentAsset(int32_t category, int32_t index, uint8_t store, int32_t mode, uint8_t apply);
    static float GetMaxRandomBounceAngle(int32_t category);
    // The current asset's colour of the category, or null (no manager, no such record).
    static const float* GetSFXColor(int32_t category);

    // The record of the category's index-th record in array order, or null.
    const CrAC_Asset_t* FindAsset(int32_t category, int32_t index) const;
    int32_t CountAssets(int32_t category) const;

    int8_t currentAsset[kCrACNumCategories] = {};
    CrAC_Asset_t* assets = nullptr;
    int32_t assetCount = 0;
    uint8_t active = 0;
    // The chosen-assets table read by asset mode 2 and written when `store` is set.
    int8_t chosenAssets[kCrACNumCategories] = {};
    float sfxColour[3] = {};
};

struct CrACStreamInfo {
    int32_t (*update)(void*);        // one step; non-zero when the stream finished
    int32_t (*stateChanged)(void*);  // non-zero when the stream has work
};

class CrACStreamerMgr : public Singleton<CrACStreamerMgr> {
public:
    static constexpr int32_t kSlots = 2;
    CrACStreamerMgr() = default;

    static int32_t RegisterStream(const CrACStreamInfo* info);
    static void UnregisterStream(uint8_t slot);
    static void WaitForStreamingToComplete();

    int32_t count = 0;
    CrACStreamInfo slots[kSlots] = {};
    uint8_t used[kSlots] = {};
    CrACStreamInfo* current = nullptr;
};

float CRAC_CalculateKorvoProofedHandicap(GM_CourseType_t course, int32_t tee);
void CRAC_DisableGala18ForPlay();

// The hole loader's and the physics' calls.
void CrACDBManager_InitForHole();
void CrACSliderMgr_PreInitForHole();
void CrACSliderMgr_InitForHole();
void CrACStreamerMgr_WaitForStreamingToComplete();
float CrACDBManager_GetMaxRandomBounceAngle(int32_t category);
