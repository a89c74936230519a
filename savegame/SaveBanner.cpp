#include "savegame/SaveBanner.h"

#include <cstring>

#include "core/GolfAllocator.h"
#include "core/Locale.h"
#include "core/UStream.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"
#include "savegame/QVGameList.h"

NANDBanner nandBanner;
TStreamData* pIconFile;
TStreamData* pBannerFile;

namespace {

// UTF-16 texts of the banner.
constexpr char16_t kTitle[] = u"Korvo Golf";
constexpr char16_t kSubtitle[] = u"Users and Options";
constexpr char16_t kSpace[] = u" ";

uint16_t Speeds() { return LoadBig<uint16_t>(nandBanner.bytes + kBannerSpeedOffset); }
void SetSpeeds(uint16_t v) { StoreBig<uint16_t>(nandBanner.bytes + kBannerSpeedOffset, v); }

template <size_t N>
void ToUnits(const char16_t (&text)[N], uint16_t (&out)[N]) {
    for (size_t i = 0; i < N; ++i) out[i] = static_cast<uint16_t>(text[i]);
}

void Keep(TStreamData*& slot, TStreamData* chunk) {
    if (slot) gGolfAllocator.Free(slot, 0);
    slot = chunk;
}

}  // namespace

void MC_InitSaveBanner() {
    uint16_t title[sizeof kTitle / 2], subtitle[sizeof kSubtitle / 2], space[2];
    ToUnits(kTitle, title);
    ToUnits(kSubtitle, subtitle);
    ToUnits(kSpace, space);
    NANDInitBanner(&nandBanner, 0, title, Locale_GetOSLanguage() == 1 ? space : subtitle);
    uint16_t speeds = 0;
    for (int i = 0; i < 8; ++i) speeds = static_cast<uint16_t>(speeds | (2u << (2 * i)));
    SetSpeeds(speeds);
}

uint32_t MC_GetIconSpeed(int32_t index) {
    if (index < 0 || index > 7) return 0;
    return (Speeds() >> (2 * index)) & 3u;
}

void MC_Load_SaveIcon(int32_t index, uint16_t speed, void* data) {
    if (index < 0 || index > 7 || !data) return;
    std::memcpy(nandBanner.bytes + kBannerIconOffset + static_cast<uint32_t>(index) * kSaveIconSize, data, kSaveIconSize);
    if (speed >= 1 && speed <= 3) {
        const uint16_t mask = static_cast<uint16_t>(3u << (2 * index));
        SetSpeeds(static_cast<uint16_t>((Speeds() & ~mask) | (speed << (2 * index))));
    }
}

void MC_Load_SaveBanner(void* data) {
    if (!data) return;
    std::memcpy(nandBanner.bytes + kBannerPictureOffset, data, kSaveBannerSize);
}

void MC_LoadMCIfromStream(TStreamData* chunk) {
    if (!chunk) return;
    Keep(pIconFile, chunk);
}

void MC_LoadMCBfromStream(TStreamData* chunk) {
    if (!chunk) return;
    if (chunk->dataSize < kMCBHeaderSize) {
        // Its size would wrap below zero.
        Diag_Printf("save: an 'MCB ' chunk of %u bytes is refused (at least %u)", chunk->dataSize, kMCBHeaderSize);
        gGolfAllocator.Free(chunk, 0);
        return;
    }
    chunk->dataSize -= kMCBHeaderSize;
    Keep(pBannerFile, chunk);
}

void MC_FreeBannerChunks() {
    Keep(pIconFile, nullptr);
    Keep(pBannerFile, nullptr);
}

void MC_RegisterStreamClients() {
    Stream_RegisterLoadChunkCallback(FourCC("MCI "), MC_LoadMCIfromStream, nullptr);
    Stream_RegisterLoadChunkCallback(FourCC("MCB "), MC_LoadMCBfromStream, nullptr);
    Stream_RegisterLoadChunkCallback(FourCC("qvgm"), MC_LoadQVGameListfromStream, nullptr);
}

void MC_UnRegisterStreamClients() {
    Stream_UnregisterLoadChunkCallback(FourCC("MCI "));
    Stream_UnregisterLoadChunkCallback(FourCC("MCB "));
    Stream_UnregisterLoadChunkCallback(FourCC("qvgm"));
}
