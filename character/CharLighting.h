// The character lighting probe: one character drawn into a small off-screen buffer under the course
// lighting, read back, and judged by the mean luminance of its lit texels into one of five lighting
// indices. Also the character time-of-day table ('CHTI').
#pragma once

#include <cstdint>

struct CA_SCamera;
struct FB_SFrameBuffer;
struct RC_SRenderCtx;
struct TCharacter;
struct TStreamData;
struct VM_SViewport;

class CharLighting {
public:
    static constexpr int32_t kWidth = 128;
    static constexpr int32_t kHeight = 64;
    static constexpr uint32_t kBufferSize = kWidth * kHeight * 4;  // 32-bit RGBA in 4 x 4 tiles

    static uint8_t m_sbProcessingChar;
    static TCharacter* m_spCharacter;
    static uint8_t* m_spLightingIndex;
    static int8_t m_sProcessCharacterCounter;  // -1 idle
    static float* m_spTuningData;              // 4 rows of 5: two unused rows, reference, tolerance
    static uint8_t* sGameCubeCharLightingBuffer;
    // The probe's view: its camera, 128 x 64 frame buffer, full viewport and render context.
    static CA_SCamera* m_spCamera;
    static FB_SFrameBuffer* m_spFrameBuffer;
    static VM_SViewport* m_spViewport;
    static RC_SRenderCtx* m_spRenderCtx;

    static void Init();
    // Frees the probe's view, the tuning table and the read-back buffer; ends any request.
    static void Close();
    static void DrawCharacterIntoAuxBuffer();
    static void ProcessCharacter();
    // The first index whose reference luminance lies strictly within its tolerance of the mean; 0 when
    // none does.
    static int32_t DetermineCharacterLightingIndex(float mean, float maxLuminance, float minLuminance);
};

extern uint32_t* timeTable;
extern int32_t numTimesOfDay;

// Keeps a 'CHTI' chunk's entries (a second chunk replaces the first) and frees the record.
void LoadCharTimeOfDayTablefromStream(TStreamData* record);
void CharLighting_DrawCharacterIntoAuxBuffer();
void CharLighting_ProcessCharacter();
