// The audio driver started as the game starts it (sound library, memory stack, pools), a global
// session open, view 0's camera at the origin, and chunks handed to the driver's clients the way the
// data-stream loader hands them over.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/Aud.h"
#include "audio/SndWrapper.h"
#include "audio/sserver.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/LLQuibFileIO.h"
#include "core/MemManager.h"
#include "core/Misc.h"
#include "core/UStream.h"
#include "core/UStreamInternal.h"
#include "core/threads.h"
#include "graphics/Camera.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"
#include "platform/base/FourCC.h"
#include "platform/host/AudioOut.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "tools/writers/AudioSessionWriter.h"
#include "tools/writers/SoundBankWriter.h"

// Base for the audio driver tests: it starts the engine modules, opens an audio session for each
// test and closes it again. A test feeds templates, instruments and banks, which are wrapped in
// chunk records and passed to the handler for their id, then steps time with Frame and looks at
// the driver's state. Driver reports arrive through a static hook that stores each one with its
// frame number. The hook is static but the lists belong to the test object, so SetUp and TearDown
// must attach and detach them.
class DriverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The initialiser of a local static runs once, so a second suite in the same process does
        // not start the modules again.
        static bool up = [] {
            OSInit();
            THREAD_init();
            Mem_InitOnce();
            MemManager_InitAllMemory();
            File_InitOnce();
            Stream_InitOnce();
            return true;
        }();
        (void)up;
    }

    void SetUp() override {
        AudioOut_SetDevice(nullptr);
        Misc_InitModule(1234);
        Stream_InitModule();
        ASSERT_TRUE(Aud_InitOnce(0));
        ASSERT_TRUE(Aud_InitSession(1, 0, 1, 0));
        std::memset(&camera, 0, sizeof camera);
        // With the rest zeroed above, both matrices are the identity, so a world position equals
        // the position relative to the camera.
        for (int i = 0; i < 4; ++i) camera.ViewMtx[i][i] = camera.CameraMtx[i][i] = 1.0f;
        ctx.spCamera = &camera;
        for (int v = 0; v < 2; ++v) {
            // Both views share one context and camera; a test can switch view 1 on through bActive
            // without giving it a camera.
            gViewControllers[v].spRenderCtx = &ctx;
            gViewControllers[v].bActive = v == 0 ? 1 : 0;
        }
        // Matches the 1/60 s that Frame adds to the clock; change the two together.
        gg.frameTime = 1.0f / 60.0f;
        gg.mode = 5;
        reports.clear();
        frames.clear();
        sReports = &reports;
        sFrames = &frames;
        sFrame = 0;
        Aud_SetReportHook(&Hook);
    }

    void TearDown() override {
        // Removed before the sessions close, so nothing reported on the way out reaches the lists
        // of a test that is ending.
        Aud_SetReportHook(nullptr);
        sReports = nullptr;
        Aud_ExitSession(1);
        Aud_ExitSession(0);
        for (int v = 0; v < 2; ++v) {
            // ctx is a member of the test object, so the global view controllers must not keep its
            // address.
            gViewControllers[v].spRenderCtx = nullptr;
            gViewControllers[v].bActive = 0;
        }
        Stream_CloseModule();
        Snd::System::Restore();
    }

    // A chunk record as the loader hands it over (the record heads its block, the data 64 bytes in).
    static TStreamData* MakeChunk(const char* id, uint32_t subId, const std::vector<uint8_t>& bytes,
                                  uint32_t memoryClass = 1) {
        // The tags form a chain, alignment pointing to memory class. The allocation uses class 1
        // whatever the argument; memoryClass is only written into the record.
        const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
        const QV::TagValuePair align(QV::kTagAlignment, 32, &cls);
        // Record, data, then 32 spare bytes: 100 bytes of data ask for 196. As 64 is a multiple of
        // 32, the data keeps the block's 32-byte alignment.
        auto* block = static_cast<uint8_t*>(gGolfAllocator.Alloc(64 + bytes.size() + 32, align));
        auto* r = reinterpret_cast<TStreamData*>(block);
        std::memset(r, 0, 64);
        r->data = block + 64;
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!bytes.empty()) std::memcpy(block + 64, bytes.data(), bytes.size());
        r->chunkId = FourCC(id[0], id[1], id[2], id[3]);
        r->subId = subId;
        r->dataSize = static_cast<uint32_t>(bytes.size());
        r->memoryClass = memoryClass;
        return r;
    }
    // Who disposes of the record depends on the id: the ahdr, ains and abnk handlers are left with
    // it, while an astm header is freed here after processing and an unknown id is freed
    // unprocessed.
    static void Feed(const char* id, uint32_t subId, const std::vector<uint8_t>& bytes, uint32_t memoryClass = 1) {
        TStreamData* r = MakeChunk(id, subId, bytes, memoryClass);
        const std::string s(id, 4);
        if (s == "ahdr") HLAudEmitterPool_onDownloadHdr(r);
        else if (s == "ains") HLAudEmitterPool_onDownloadInstr(r);
        else if (s == "abnk") HLAudEmitterPool_onDownloadBank(r);
        else if (s == "astm") {
            Ses_ProcessStreamFileHdr(r);
            SM_FreeChunk(r);
        } else {
            SM_FreeChunk(r);
        }
    }
    static void FeedTemplates(const std::vector<AudioTemplate>& t, uint32_t subId = 0) {
        std::string error;
        const std::vector<uint8_t> hdr = AudioHdrWrite(t, &error);
        // A failed ASSERT leaves this helper only; the calling test runs on without its templates.
        ASSERT_FALSE(hdr.empty()) << error;
        Feed("ahdr", subId, hdr);
    }
    // A bank of `patches` patches (each a long PCM sound; looping where asked) with one instrument.
    static void FeedBank(uint32_t instrument, int patches, std::vector<uint16_t> looping = {}, uint32_t subId = 0) {
        std::vector<SoundPatch> p;
        for (int i = 0; i < patches; ++i) {
            SoundTimbre t;
            // Each patch holds one constant level, so patch 2 is 4200 throughout; from i = 288 the
            // sum, 32800, no longer fits int16_t.
            t.channels.push_back(std::vector<int16_t>(3200, static_cast<int16_t>(4000 + 100 * i)));
            for (uint16_t l : looping)
                if (l == i) {
                    t.loopStart = 0;
                    t.loopLength = 3200;
                }
            p.push_back(SoundPatch{{t}});
        }
        std::string error;
        const std::vector<uint8_t> bank = SoundBankWrite(p, &error);
        ASSERT_FALSE(bank.empty()) << error;
        Feed("ains", subId, AudioInsWrite({{instrument, 0}}, looping));
        Feed("abnk", subId, bank);
    }

    // One frame: the driver's steps, the file and sound services, then 1/60 s of virtual time.
    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Aud_DriverCycle(1);
            File_Update();  // the library's service runs among the game's per-frame tasks
            Clock_Step(OSMillisecondsToTicks(1000) / 60);
            // Counted last, so a report raised during the cycle carries the frame in progress,
            // starting at 0, and one raised between two Frame calls carries the number of the
            // coming frame.
            ++sFrame;
        }
    }
    // Key-ons of an emitter's track: the frames they came in.
    std::vector<int> KeyOnFrames(uint8_t emitter, int track = 0) const {
        // Hook appends to both lists together, so index i refers to the same report in each.
        std::vector<int> f;
        for (size_t i = 0; i < reports.size(); ++i)
            if (reports[i].kind == AudReport::kKeyOn && reports[i].emitter == emitter && reports[i].track == track)
                f.push_back(frames[i]);
        return f;
    }
    static TEmitInst* Inst(uint8_t e) { return &gAudInstances[e]; }
    static TPerf_S* Perf(uint8_t e, int t) { return gAudInstances[e].perfs[t].get(); }
    int KeyOns() const {
        int n = 0;
        for (const AudReport& r : reports) n += r.kind == AudReport::kKeyOn;
        return n;
    }

    // A sample track keying on `velocity` at position 0 of every row, then ending.
    static AudioTrack KeyOnTrack(uint32_t instrument, uint16_t flags = 0, uint8_t velocity = 100) {
        AudioTrack t;
        t.flags = flags;
        t.instrument = instrument;
        t.slots = 2;
        t.commands = {{0, 0, 0, 0, 2, 0, velocity}, {0, 0, 1, 30, 1, 0, 0}};
        return t;
    }

    static void Hook(const AudReport& r) {
        if (!sReports) return;
        sReports->push_back(r);
        sFrames->push_back(sFrame);
    }
    static inline std::vector<AudReport>* sReports = nullptr;
    static inline std::vector<int>* sFrames = nullptr;
    static inline int sFrame = 0;
    std::vector<AudReport> reports;
    std::vector<int> frames;
    CA_SCamera camera;
    RC_SRenderCtx ctx{};
};
