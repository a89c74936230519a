// The golfer presets and the logo designer over arbitrary bytes. Presets: the bytes are one chunk of a
// preset kind, handed to its client; then every look-up of every golfer runs and a roster golfer is
// dressed without a character (no catalogue loaded: every item is refused). Logo: the bytes are a
// profile's logo block (its first 4,130 bytes, the rest zero); the designer paints, reads and uploads it
// in both shapes and copies it tiled both ways. Shared by the libFuzzer targets and the corpus replay of
// the normal test suite.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "career/UserManager.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/LogoDesign.h"
#include "createplayer/Preset.h"
#include "platform/base/FourCC.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_crap_presets {

inline void Kind(CrapPresetID_t kind, uint32_t id, const uint8_t* in, size_t size) {
    fuzz::Run run;
    static constexpr void (*kClients[9])(TStreamData*) = {
        &CrAPBlendLStreamCallback,     &CrAPBlendFStreamCallback,      &CrAPBoneFStreamCallback,
        &CrAPBoneLStreamCallback,      &CrAPBodySpecLStreamCallback,   &CrAPBodySpecFStreamCallback,
        &CrAPCharDesignLStreamCallback, &CrAPCharDesignFStreamCallback, &CrAPEraWeatherStreamCallback};
    if (TStreamData* c = fuzz::Chunk(id, 0, in, size)) kClients[kind](c);
    float sum = 0.0f;
    for (int g = -1; g <= 100; ++g) {
        sum += Preset_GetSkinColorTone(g, true) + Preset_GetSkinColorTone(g, false);
        for (int i = 0; i < 33; ++i) {
            sum += Preset_GetBlendsVal(g, i);
            sum += float(std::strlen(Preset_GetBlendsID(g, i)));
        }
        for (int i = 0; i < 67; ++i) sum += CrAP_GetPresetData(g, kPresetBlendF, i, 0, 0);
        for (int i = 0; i < 167; i += 11)
            for (int c = 0; c < 3; ++c) sum += CrAP_GetPresetData(g, kPresetBoneL, i, c, 2);
        sum += float(Preset_GetEraWeatherIndexForGolfer(g, g & 3, g & 1));
        (void)Preset_IsPlayerLeftHanded(g);
    }
    for (int g = 0; g < 61; g += 6) Preset_SetupGolferPreset(nullptr, 0, g, 0, 0, nullptr);
    (void)sum;
    CrAP_FreePresets(true);
    CrAP_FreeBonesBlends();
}

inline void BlendL(const uint8_t* in, size_t n) { Kind(kPresetBlendL, FourCC("BLNL"), in, n); }
inline void BlendF(const uint8_t* in, size_t n) { Kind(kPresetBlendF, FourCC("BLNF"), in, n); }
inline void BoneF(const uint8_t* in, size_t n) { Kind(kPresetBoneF, FourCC("BONF"), in, n); }
inline void BoneL(const uint8_t* in, size_t n) { Kind(kPresetBoneL, FourCC("BONL"), in, n); }
inline void BodyL(const uint8_t* in, size_t n) { Kind(kPresetBodySpecL, FourCC("BSPL"), in, n); }
inline void BodyF(const uint8_t* in, size_t n) { Kind(kPresetBodySpecF, FourCC("BSPF"), in, n); }
inline void DesignL(const uint8_t* in, size_t n) { Kind(kPresetCharDesignL, FourCC("CDSL"), in, n); }
inline void DesignF(const uint8_t* in, size_t n) { Kind(kPresetCharDesignF, FourCC("CDSF"), in, n); }
inline void EraWeather(const uint8_t* in, size_t n) { Kind(kPresetEraWeather, FourCC("CDEW"), in, n); }

// A profile's logo block painted and read through the designer.
inline void Logo(const uint8_t* in, size_t size) {
    static const bool once = [] {
        fuzz::SetUpOnce();
        if (!USERMgr()->GetTempUserInfoSlot(0)) USERMgr()->OpenOnce();
        USERMgr()->SetCurrentPlayer(0);
        FE_LogoDesign_OpenOnce();
        return true;
    }();
    (void)once;
    UserInfo* u = USERMgr()->GetCurrentUserInfo();
    CrAPInfo_t* crap = u ? u->GetCrAPInfo() : nullptr;
    CrAPLogoBlock_t* logo = crap ? crap->logo.get() : nullptr;
    if (!logo) return;
    fuzz::Run run;
    std::memset(logo, 0, sizeof *logo);
    std::memcpy(logo, in, size < sizeof *logo ? size : sizeof *logo);
    FE_LogoDesign_InitModule(0);
    std::vector<char> tiled(4096), back(4096);
    for (int shape : {int(logo->shape), 0, 1}) {
        gFE_LogoDesignMgr->shape = shape;
        long w, h;
        FE_LogoDesign_Size(shape, &w, &h);
        unsigned long r, g, b, a;
        for (long y = -1; y <= h; y += 3)
            for (long x = -1; x <= w; x += 5) {
                const uint8_t e = FE_LogoDesign_GetPixelColor(x, y, &r, &g, &b, &a);
                FE_LogoDesign_SetPixel(x, y, e ^ 1);
            }
        FE_LogoDesign_UploadCustomLogo();
        FE_LogoCopyTex8(tiled.data(), reinterpret_cast<char*>(logo->pixels), 1, w, h);
        FE_LogoCopyTex8(back.data(), tiled.data(), 0, w, h);
        (void)FE_GetUserLogoTex_GC(reinterpret_cast<char*>(logo->pixels), w, h);
    }
    FE_LogoDesign_FixEdgeInTempData(logo->shape, logo->pixels);
    FE_LogoDesign_CloseModule();
}

}  // namespace fuzz_crap_presets
