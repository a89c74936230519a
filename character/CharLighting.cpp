// The character lighting probe and the time-of-day table.
#include "character/CharLighting.h"

#include <algorithm>
#include <cstring>

#include "character/Skin.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "platform/base/Diag.h"

uint8_t CharLighting::m_sbProcessingChar = 0;
TCharacter* CharLighting::m_spCharacter = nullptr;
uint8_t* CharLighting::m_spLightingIndex = nullptr;
int8_t CharLighting::m_sProcessCharacterCounter = -1;
float* CharLighting::m_spTuningData = nullptr;
uint8_t* CharLighting::sGameCubeCharLightingBuffer = nullptr;
uint32_t* timeTable = nullptr;
int32_t numTimesOfDay = 0;

namespace {
constexpr float kTuning[4][5] = {
    {0.0f, 50.0f, 0.0f, 25.0f, 0.0f},
    {255.0f, 255.0f, 100.0f, 255.0f, 150.0f},
    {78.0f, 181.5f, 24.0f, 98.0f, 58.0f},  // reference luminance
    {10.0f, 73.5f, 24.0f, 10.0f, 10.0f},   // tolerance
};

void EndRequest() {
    CharLighting::m_sbProcessingChar = 0;
    CharLighting::m_sProcessCharacterCounter = -1;
    CharLighting::m_spCharacter = nullptr;
    CharLighting::m_spLightingIndex = nullptr;
}
}  // namespace

void CharLighting::Init() {
    Close();
    m_spTuningData = static_cast<float*>(SKN_Alloc(sizeof kTuning, 16, 1, 0));
    if (m_spTuningData) std::memcpy(m_spTuningData, kTuning, sizeof kTuning);
    sGameCubeCharLightingBuffer = static_cast<uint8_t*>(SKN_Alloc(kBufferSize, 32, 1, 0));
    if (sGameCubeCharLightingBuffer) std::memset(sGameCubeCharLightingBuffer, 0, kBufferSize);
    if (!m_spTuningData || !sGameCubeCharLightingBuffer)
        Diag_Printf("character lighting: no memory for the probe; it stays idle");
}

void CharLighting::Close() {
    SKN_Free(m_spTuningData);
    SKN_Free(sGameCubeCharLightingBuffer);
    m_spTuningData = nullptr;
    sGameCubeCharLightingBuffer = nullptr;
    EndRequest();
}

int32_t CharLighting::DetermineCharacterLightingIndex(float mean, float, float) {
    const float* t = m_spTuningData ? m_spTuningData : &kTuning[0][0];
    for (int32_t i = 0; i < 5; ++i) {
        const float d = mean - t[10 + i];
        if ((d < 0.0f ? -d : d) < t[15 + i]) return i;
    }
    return 0;
}

void CharLighting::DrawCharacterIntoAuxBuffer() {
    if (!m_sbProcessingChar) return;
    // INTERIM: drawing one character (the character renderer) is not built; the read-back buffer keeps
    // what it holds and the request goes on to be processed.
}

void CharLighting::ProcessCharacter() {
    if (!m_sbProcessingChar) return;
    // The copy lands a frame after the draw: act from the second frame of the request on.
    if (++m_sProcessCharacterCounter < 1) return;
    const uint8_t* b = sGameCubeCharLightingBuffer;
    float sum = 0.0f, maxL = 0.0f, minL = 255.0f;
    int32_t count = 0;
    if (b) {
        for (int32_t tile = 0; tile < (kWidth / 4) * (kHeight / 4); ++tile) {
            const uint8_t* ar = b + tile * 64;
            const uint8_t* gb = ar + 32;
            for (int32_t k = 0; k < 16; ++k) {
                if (ar[2 * k] == 0) continue;
                const float l = 0.3f * ar[2 * k + 1] + 0.59f * gb[2 * k] + 0.11f * gb[2 * k + 1];
                sum += l;
                ++count;
                maxL = std::max(maxL, l);
                minL = std::min(minL, l);
            }
        }
    }
    const float mean = count ? sum / static_cast<float>(count) : 0.0f;
    if (m_spLightingIndex)
        *m_spLightingIndex = static_cast<uint8_t>(DetermineCharacterLightingIndex(mean, maxL, minL));
    EndRequest();
}

void CharLighting_DrawCharacterIntoAuxBuffer() { CharLighting::DrawCharacterIntoAuxBuffer(); }
void CharLighting_ProcessCharacter() { CharLighting::ProcessCharacter(); }

void LoadCharTimeOfDayTablefromStream(TStreamData* record) {
    if (!record) return;
    const uint32_t size = record->dataSize;
    // A second table frees the one it replaces.
    SKN_Free(timeTable);
    timeTable = nullptr;
    numTimesOfDay = 0;
    if (size >= 4 && record->data) {
        timeTable = static_cast<uint32_t*>(SKN_Alloc(size, 16, 1, 0));
        if (timeTable) {
            std::memcpy(timeTable, record->data.get(), size);
            numTimesOfDay = static_cast<int32_t>(size / 4);
        } else {
            Diag_Printf("character: no memory for the time-of-day table (%u bytes)", size);
        }
    }
    gGolfAllocator.Free(record, 0);
}
