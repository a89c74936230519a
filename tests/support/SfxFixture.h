// The effect module started as a hole starts it, definitions loaded through its own chunk callback from
// writer-made bytes, a hand-made view 0 looking down +z, and a recording effect type written into a dead
// row of the game's own type table (restored afterwards).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/GLOBALS.h"
#include "core/HashedString.h"
#include "core/Resources.h"
#include "core/UStream.h"
#include "course/SFX.h"
#include "graphics/Camera.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"
#include "platform/base/FourCC.h"
#include "tests/core/CoreSetup.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/SfxWriter.h"

namespace sfx_fixture {

// The dead row the recording type takes.
constexpr int32_t kRecType = 2;

struct RecInstance {
    TEffectS header;
    int32_t serial;
    float simulated;
    int32_t resets;
    uint8_t stopped;
};

// What the recording type saw.
struct Recorder {
    int32_t made = 0, freed = 0, resets = 0, stops = 0, renders = 0, simulates = 0;
    std::vector<uint32_t> messages;   // message numbers in order
    std::vector<uintptr_t> messageA;  // their first argument
    std::vector<uintptr_t> messageB;
    std::vector<void*> messageTargets;
    uint32_t filter = 0;         // FilterEffectParams' answer
    int32_t handleMessages = 1;  // ReceiveMessage's answer
    uint8_t maxDetail = 9;
    int32_t paramSize = 8;  // GetInfo(0)
    bool failMake = false;
};
inline Recorder gRec;

inline int32_t RecGetInfo(int32_t what, char**) { return what == 0 ? gRec.paramSize : 0; }
inline uint32_t RecFilter(void*) { return gRec.filter; }
inline uint32_t RecSize(char*, int32_t*) { return sizeof(RecInstance); }
inline TEffectS* RecMake(char*, TEffectS* e) {
    if (gRec.failMake) return nullptr;
    auto* r = reinterpret_cast<RecInstance*>(e);
    r->serial = ++gRec.made;
    r->simulated = 0.0f;
    r->resets = 0;
    r->stopped = 0;
    return e;
}
inline void RecFree(TEffectS* e) {
    ++gRec.freed;
    SFX_HeapFree(e);
}
inline void RecReset(TEffectS* e) {
    ++gRec.resets;
    ++reinterpret_cast<RecInstance*>(e)->resets;
}
inline void RecStop(TEffectS* e) {
    ++gRec.stops;
    reinterpret_cast<RecInstance*>(e)->stopped = 1;
}
inline void RecSimulate(TEffectS* e, float dt) {
    ++gRec.simulates;
    reinterpret_cast<RecInstance*>(e)->simulated += dt;
}
inline void RecRender(TSFXEventS*, uint8_t) { ++gRec.renders; }
inline int32_t RecMessage(void* target, uint32_t message, uintptr_t a, uintptr_t b) {
    gRec.messages.push_back(message);
    gRec.messageA.push_back(a);
    gRec.messageB.push_back(b);
    gRec.messageTargets.push_back(target);
    return gRec.handleMessages;
}

inline uint32_t CountMessages(uint32_t number) {
    uint32_t n = 0;
    for (uint32_t m : gRec.messages) n += m == number;
    return n;
}

class Module {
public:
    Module() {
        CoreSetUpOnce();
        SH_vInitModule();
        Stream_InitModule();
        Resources_InitModule();
        saved_ = gsSFXEffectList[kRecType];
        gRec = Recorder{};
        InstallRecorder();
        gg.mode = 6;
        gg.ballFxSurfaceVariant = 0;
        gg.timeOfDayHour = 10;
        // A camera at the origin looking down +z with a 90-degree field of view.
        std::memset(&camera_, 0, sizeof camera_);
        for (int i = 0; i < 4; ++i) camera_.CameraMtx[i][i] = camera_.ViewMtx[i][i] = 1.0f;
        std::memset(&ctx_, 0, sizeof ctx_);
        ctx_.spCamera = &camera_;
        ctx_.fNearPlane = 0.1f;
        ctx_.fFarPlane = 10000.0f;
        const float k = 0.70710678f;
        ctx_.CullNormalH[0] = ctx_.CullNormalH[1] = k;
        ctx_.CullNormalV[0] = ctx_.CullNormalV[1] = k;
        ctx_.CullWideH[0] = ctx_.CullWideH[1] = k;
        ctx_.CullWideV[0] = ctx_.CullWideV[1] = k;
        ctx_.fCotHalfFov = 1.0f;
        savedView_ = gViewControllers[0].spRenderCtx;
        savedCurrent_ = RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx;
        gViewControllers[0].spRenderCtx = &ctx_;
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = &ctx_;
        SX_vInitModule();
    }
    ~Module() {
        SX_vCloseModule();
        gsSFXEffectList[kRecType] = saved_;
        gViewControllers[0].spRenderCtx = savedView_;
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = savedCurrent_;
        Resources_CloseModule();
        Stream_CloseModule();
    }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    void InstallRecorder() {
        TSFXEffectTypeS& r = gsSFXEffectList[kRecType];
        r = TSFXEffectTypeS{};
        r.pName = "recorder";
        r.uiFlags = uint32_t(gRec.maxDetail) << 24;
        r.GetInfo = RecGetInfo;
        r.FilterEffectParams = RecFilter;
        r.GetEffectSize = RecSize;
        r.MakeEffect = RecMake;
        r.FreeEffect = RecFree;
        r.ResetEffect = RecReset;
        r.StopEffect = RecStop;
        r.SimulateEffect = RecSimulate;
        r.RenderEffect = RecRender;
        r.ReceiveMessage = RecMessage;
    }
    void SetMaxDetail(uint8_t level) {
        gRec.maxDetail = level;
        gsSFXEffectList[kRecType].uiFlags = uint32_t(level) << 24;
    }

    // Hands one 'sfx ' body to the module's chunk callback, as the stream loader would.
    void Load(const std::vector<uint8_t>& bytes) {
        Golf_DownloadSFXInstanceCallback(terrain_fixture::MakeChunk(FourCC("sfx "), bytes));
    }
    void Load(const sfxwriter::Definition& d) { Load(sfxwriter::SfxChunk(d)); }
    void PostLoad() { SX_vPostLoad(); }

    static TUnion128 Name(const char* text) {
        TUnion128 n{};
        SH_boComputeHashedStringFromString(&n, text);
        return n;
    }
    static TSFXSequencerParamS* Find(const char* text) {
        TUnion128 n = Name(text);
        return SFXHub_FindDefinition(&n);
    }
    // A sequence made at a point `z` units ahead of the camera.
    static TSFXSequencer* CreateAt(const char* text, float z, uint64_t owner = SFX_NO_OWNER, uint8_t keep = 0) {
        const float p[4] = {0.0f, 0.0f, z, 1.0f};
        TUnion128 n = Name(text);
        return SFXHub_CreateSFX_FromID(&n, owner, p, nullptr, nullptr, nullptr, 0, keep, nullptr, nullptr);
    }
    static int32_t CountSequencers() {
        int32_t n = 0;
        for (TSFXSequencer* s = gspFirstSequencer; s; s = s->spNext.get()) ++n;
        return n;
    }

    RC_SRenderCtx ctx_;
    CA_SCamera camera_;

private:
    TSFXEffectTypeS saved_;
    RC_SRenderCtx* savedView_ = nullptr;
    RC_SRenderCtx* savedCurrent_ = nullptr;
};

// A definition of `n` recording channels (all at start 0 unless changed).
inline sfxwriter::Definition RecDefinition(const std::string& name, int32_t n = 1) {
    sfxwriter::Definition d;
    d.name = name;
    d.radius = 1.0f;
    for (int32_t i = 0; i < n; ++i) {
        sfxwriter::Channel c;
        c.type = kRecType;
        c.params.assign(8, uint8_t(i));
        d.channels.push_back(c);
    }
    return d;
}

}  // namespace sfx_fixture
