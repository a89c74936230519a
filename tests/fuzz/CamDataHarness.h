// One run of the camera-data loaders over arbitrary bytes: a list of chunks, each handed to its loader
// in the order given ("CAMS", "CAMV" in game and front end, "CAMA", "CAML", "CAMN", "CAMT", "CAMC", and
// static-camera and fly-by actor chunks, through the actor kernel with a filed network as the region
// resource, or to the parsers directly), then the choosers, the static-camera linking and chooser and a
// fly-by walk over what loaded, then the tables are freed. Input: records of a kind byte (taken modulo
// 11), a big-endian 16-bit length and that many bytes. Shared by the libFuzzer target and the corpus
// replay.
#pragma once

#include "camera/CameraScript.h"
#include "camera/DynamicCam.h"
#include "camera/StaticCam.h"
#include "core/Resources.h"
#include "core/UKernel.h"
#include "tests/fuzz/FuzzHeap.h"
#include "tools/writers/TerrainWriter.h"

namespace fuzz_camdata {

enum Kind : uint8_t {
    kCams = 0,
    kCamv = 1,
    kCamvFE = 2,
    kCama = 3,
    kCaml = 4,
    kCamn = 5,
    kCamt = 6,
    kCamc = 7,
    kActor = 8,   // a 'Cact' chunk through the actor kernel (sub-id 1)
    kFlyby = 9,   // straight to the fly-by parser
    kStatic = 10, // straight to the static-camera parser, without a creation record
    kKinds = 11,
};

// The sub-id of the filed region network that writer-made actor chunks name.
constexpr uint32_t kRegionSubId = 5;

// Appends one record to a fuzzer input.
inline void Append(std::vector<uint8_t>& in, Kind kind, const std::vector<uint8_t>& bytes) {
    in.push_back(kind);
    in.push_back(uint8_t(bytes.size() >> 8));
    in.push_back(uint8_t(bytes.size()));
    in.insert(in.end(), bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 0xFFFF));
}

inline void Run(const uint8_t* in, size_t size) {
    fuzz::Run run;
    fuzz::Input input(in, size);
    Stream_InitModule();
    Resources_InitModule();
    Kernel_InitModule();
    const std::vector<uint8_t> net = writers::WriteNetworkChunkData(3, {-50, -50, 50, -50, 50, 50, -50, 50});
    if (TStreamData* r = fuzz::Chunk(FourCC("Cnet"), kRegionSubId, net.data(), net.size())) Resources_Add(r);
    DynamicCam_Init();
    StaticCam_Init();
    while (input.RestSize() >= 3) {
        const uint8_t kind = input.Byte() % kKinds;
        size_t n = size_t(input.Byte()) << 8;
        n |= input.Byte();
        if (n > input.RestSize()) n = input.RestSize();
        const uint8_t* bytes = input.Rest();
        for (size_t k = 0; k < n; ++k) input.Byte();
        static const uint32_t kIds[kKinds] = {FourCC("CAMS"), FourCC("CAMV"), FourCC("CAMV"), FourCC("CAMA"),
                                              FourCC("CAML"), FourCC("CAMN"), FourCC("CAMT"), FourCC("CAMC"),
                                              FourCC("Cact"), FourCC("Cact"), FourCC("Cact")};
        TStreamData* c = fuzz::Chunk(kIds[kind], 1, bytes, n);
        if (!c) continue;
        switch (kind) {
            case kCams: DynamicCam_LoadCAMSfromStream(c); break;
            case kCamv: DynamicCam_LoadCAMVfromStream(c); break;
            case kCamvFE: DynamicCam_LoadCAMVfromStreamFE(c); break;
            case kCama: DynamicCam_LoadCAMAfromStream(c); break;
            case kCaml: DynamicCam_LoadCAMLfromStream(c); break;
            case kCamn: DynamicCam_LoadCAMNfromStreamFE(c); break;
            case kCamt: StaticCam_LoadCAMTfromStream(c); break;
            case kCamc: StaticCam_LoadCAMCfromStream(c); break;
            case kActor: Kernel_DownloadInstance(c); break;
            case kFlyby: StaticCam_ParseFlybyCameraActor(c); break;
            default: StaticCam_ParseStaticCameraActor(c, nullptr); break;
        }
    }
    // Use what loaded.
    StaticCam_ParseStaticCameras();
    volatile uintptr_t sink = 0;
    sink = sink + uintptr_t(StaticCam_ChooseScript(0, 0xFFFFFFFFu, 0, nullptr));
    sink = sink + uintptr_t(DynamicCam_ChooseScript(0, 15, nullptr));
    if (DynamicCamManager_t* m = gDynamicCamManager) {
        for (int32_t i = 0; i < m->m_NumSequences && i < 8; ++i)
            for (int e = 0; e <= CAMEVENT_NONE; ++e)
                sink = sink + uintptr_t(DynamicCam_ChooseScriptInSequence(&m->m_pSequences[i], CameraEvent_e(e), nullptr,
                                                                          nullptr, nullptr, nullptr, nullptr, 0));
        for (int32_t i = 0; i < m->m_NumAnimPairs && i < 8; ++i) {
            char name[17] = {};
            std::memcpy(name, m->m_pAnimPairs[i].m_Name, 16);
            CameraSequence_t* q = nullptr;
            CameraChainLink* l = nullptr;
            sink = sink + DynamicCamSearchForPairedSequence(name, &q, &l);
        }
    }
    if (StaticCamManager_t* s = gStaticCamManager; s && s->m_NumFlybyCams > 0) {
        // A ring over every fly-by point.
        const int32_t n = s->m_NumFlybyCams;
        for (int32_t i = 0; i < n; ++i) {
            s->m_FlybyLinks[i].m_pNext = &s->m_FlybyLinks[(i + 1) % n];
            s->m_FlybyLinks[i].m_pPrev = &s->m_FlybyLinks[(i + n - 1) % n];
        }
        CameraScriptSettings_t settings{};
        settings.m_pCurLink = &s->m_FlybyLinks[0];
        settings.m_FlybyInfo[2] = 50.0f;
        float pos[4] = {}, look[4] = {}, fov = 0.0f;
        StaticCam_GetFlybyInformation(0.7f, &settings, pos, look, &fov, 0);
    }
    StaticCam_DeInit();
    DynamicCam_DeInit();
    Kernel_CloseModule();
    Resources_CloseModule();
    Stream_CloseModule();
}

}  // namespace fuzz_camdata
