// The sun flare: the sun of a hole drawn as a disc, a halo with rays, a chain of lens-flare rings along
// the line from the sun through the screen centre and a faint brightening fan around the sun. How much
// shows follows how much of the sun is hidden, measured each frame from a 12 x 12 depth copy around the
// sun's screen position. The disc, halo and rings become glow definitions of the glow module's list;
// only the fan is drawn here.
#pragma once

#include <cstdint>

// One element of a sun, glow or flare list (64 bytes).
struct SF_SSunFlareElement {
    float Colour0[4];
    float Colour1[4];
    float fAxis;   // placed at this multiple of the sun's offset from the screen centre
    float fSize;
    float fSize2;
    float fRotation;  // radians
    float fUnused;
    uint8_t bScreen;  // flare elements: 1 placed on the screen plane, 0 in depth
    uint8_t ucKind;   // glow kind: 3 round, 5 rays
    uint8_t aucPad[10];
};
static_assert(sizeof(SF_SSunFlareElement) == 64);

template <int N>
struct SF_SSunFlareList {
    SF_SSunFlareElement asElements[N];
    int32_t iCount;
};

extern const SF_SSunFlareList<2> SF_spSunFlareListsForSun_g[3];
extern const SF_SSunFlareList<6> SF_spSunFlareListsForGlows_g[3];
extern const SF_SSunFlareList<45> SF_spSunFlareListsForFlares_g[3];
extern const float SF_fpZBufferVerticesWeight_s[6][8];
extern float SF_fpSaturationAlphaAmplitudes_s[11][2];
extern float gSunFlareTunerIntensity;
extern float gSunBloomTunerIntensity;

constexpr int32_t SF_COPY_SIZE = 576;  // 12 x 12 depth samples of 4 bytes
constexpr int32_t SF_FAN_VERTICES = 42;

struct SF_SDepthSlot {
    int32_t iXOffset, iYOffset;  // the window's first sample inside the copied block
    int32_t iFirstColumn, iFirstRow;  // first weight column and row used
    int32_t iWidth, iHeight;          // at most 8 and 6
    uint32_t uiThreshold;
    uint8_t* pCopy;  // 576 bytes
};

struct SF_SSunFlareViewportInfo {
    uint8_t* pCopyBuffer;  // 2,304 bytes aligned to 32: the four slots' copies
    int32_t iCopySize;
    SF_SDepthSlot asSlots[4];
    float fCoverage[2];
    float fScreenX, fScreenY;  // 0..1 across and up the view
    float fDepth;
    uint8_t bBehind;
    uint8_t bValid;
};

struct SF_SSunFlareMgr {
    float fCoverageScale;
    float SunPosition[4];
    float SunMatrix[4][4];
    float Tint[4];
    float FanPositions[SF_FAN_VERTICES][4];
    float FanColours[SF_FAN_VERTICES][4];
    const SF_SSunFlareList<2>* spSunLists;
    const SF_SSunFlareList<6>* spGlowLists;
    const SF_SSunFlareList<45>* spFlareLists;
    int32_t iListSet;  // 0 to 2 drawn; 3 nothing drawn; -1 off
    float fBrightness;
    float afLargestSunSize[4];
    int32_t iFanVertices;
    int32_t iNumViews;
    SF_SSunFlareViewportInfo asViews[2];
    uint8_t bEnabled;
};

// The one manager; the terrain loader writes its sun matrix, position, tint and list set.
extern SF_SSunFlareMgr* SF_spCurrentSunFlareMgr_g;

void SF_vInitModule(int32_t views);
void SF_vCloseModule();
void SF_vBuildSaturationPolys();
float SF_fComputeZBufferCoverage(int32_t view, SF_SSunFlareViewportInfo* info);
void SF_vSaveZBufferInformation(int32_t view);
void SF_vLocalAddSunFlareToDisplayList(int32_t view);
void SF_vAddSaturationPolys(const float* tint, float intensity, float sunX, float sunY);
void SF_vDownloadZBufferData();
// A colour packed for a glow definition: red in the low byte, twice the alpha in the top byte.
uint32_t SF_uiPackColour(const float* rgba);
