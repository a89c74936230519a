// One run of the effect module over arbitrary bytes. Byte 0 picks the reader: 0 an 'sfx ' chunk (parsed,
// post-loaded, then created and run for a few updates with the Template type and a recording type in
// a dead row), 1 an 'sfxd' text, 2 a kind-202 visual-entity record (after a Template definition named
// "Fx" is loaded). Shared by the libFuzzer target and the corpus replay in the normal test suite.
#pragma once

#include "core/GLOBALS.h"
#include "core/HashedString.h"
#include "core/Resources.h"
#include "core/UStream.h"
#include "course/SFX.h"
#include "platform/base/FourCC.h"
#include "tests/fuzz/FuzzHeap.h"
#include "tools/writers/SfxWriter.h"

namespace fuzz_sfx {

inline int32_t gMade = 0;
inline uint32_t RecSize(char*, int32_t*) { return sizeof(TEffectS) + 16; }
inline TEffectS* RecMake(char*, TEffectS* e) {
    ++gMade;
    return e;
}
inline void RecFree(TEffectS* e) { SFX_HeapFree(e); }
inline void RecSimulate(TEffectS* e, float) { e->uiFlags |= SFXFX_FINISHED; }
inline int32_t RecInfo(int32_t what, char**) { return what == 0 ? 4 : 0; }

inline void Run(const uint8_t* in, size_t size) {
    fuzz::Run run;
    fuzz::Input input(in, size);
    const uint8_t reader = input.Byte();
    SH_vInitModule();
    Stream_InitModule();
    Resources_InitModule();
    const TSFXEffectTypeS saved = gsSFXEffectList[2];
    TSFXEffectTypeS& rec = gsSFXEffectList[2];
    rec = TSFXEffectTypeS{};
    rec.uiFlags = 9u << 24;
    rec.GetInfo = RecInfo;
    rec.GetEffectSize = RecSize;
    rec.MakeEffect = RecMake;
    rec.FreeEffect = RecFree;
    rec.SimulateEffect = RecSimulate;
    gg.mode = 6;
    SX_vInitModule();
    switch (reader % 3) {
        case 0: {
            if (TStreamData* chunk = fuzz::Chunk(FourCC("sfx "), 0, input.Rest(), input.RestSize()))
                Golf_DownloadSFXInstanceCallback(chunk);
            SX_vPostLoad();
            for (int32_t d = 0; d < gsSFXMgr.iCount; ++d) {
                TSFXSequencerParamS* def = gsSFXMgr.apDefinitions[d];
                const float p[4] = {0, 0, 0, 1};
                TSFXSequencer* s = SFXSequencer_Create(def, nullptr, SFX_NO_OWNER, p, nullptr, nullptr, 0, nullptr);
                if (s) {
                    s->spNext = gspFirstSequencer;
                    gspFirstSequencer = s;
                }
                SFXSequencerInit_ProcessMessage(def, 0x13, 0, 0, -1);
                SFXSequencerInit_ProcessMessage(def, 0x14, 0, 0, -1);
            }
            gg.frameTime = 0.5f;
            for (int i = 0; i < 4; ++i) SX_vSimulate();
            SX_vDisplay();
            break;
        }
        case 1: PS_iParseSFXDText(input.Rest(), uint32_t(input.RestSize())); break;
        default: {
            sfxwriter::Definition d;
            d.name = "Fx";
            sfxwriter::Channel c;
            c.type = 1;
            c.params = sfxwriter::TemplateParams("fx", 1.0f);
            d.channels.push_back(c);
            const auto bytes = sfxwriter::SfxChunk(d);
            if (TStreamData* chunk = fuzz::Chunk(FourCC("sfx "), 0, bytes.data(), bytes.size()))
                Golf_DownloadSFXInstanceCallback(chunk);
            SX_vPostLoad();
            if (uint8_t* copy = fuzz::Copy(input.Rest(), input.RestSize())) {
                VisualEntity_DownloadInstanceSized(copy, uint32_t(input.RestSize()));
                gGolfAllocator.Free(copy, 0);
            }
            const float hide = 0.0f, act = 2.0f;
            MessageS m{2, 0, 0, &hide};
            VisualEntity_MessageRouter(&m);
            MessageS r{1, 1, 1, &act};
            VisualEntity_MessageRouter(&r);
            SX_vSimulate();
            break;
        }
    }
    SX_vCloseModule();
    gsSFXEffectList[2] = saved;
    Resources_CloseModule();
    Stream_CloseModule();
}

}  // namespace fuzz_sfx
