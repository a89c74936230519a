// The front end opened headless once per test program on a sample disc built for it, on the virtual
// clock, with the golfer viewer's stream machine stepped frame by frame: ticks alone (the machine's own
// pace), or whole frames drawn by the front end's renderer over a grey view and read back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "character/Character.h"
#include "core/GLOBALS.h"
#include "core/threads.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/FERender.h"
#include "createplayer/FEStream.h"
#include "game/GOentry.h"
#include "game/GameState.h"
#include "game/Main.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"
#include "platform/dvd/DVD.h"
#include "platform/gx/GX.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "platform/vi/VI.h"
#include "platform/vi/VIHost.h"
#include "tools/writers/SampleDisc.h"

namespace fs = std::filesystem;

inline const fs::path& FEStreamDisc() {
    static const fs::path root = fs::temp_directory_path() / ("korvo_fe_stream_" + std::to_string(getpid()));
    return root;
}

class FEStreamFrontEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(
            SampleDisc_Build(std::string(KORVO_SOURCE_DIR) + "/data", FEStreamDisc().string(), &error))
            << error;
        Clock_SetMode(ClockMode::Virtual);
        VIHost_SetTvFormat(VI_PAL);
        OSInit();
        ASSERT_TRUE(DVDHostSetRoot(FEStreamDisc().c_str()));
        MA_vOnceInit(0, nullptr);
        GO_vOpenONCE();
        GO_vLoadGlobals();
        gg.mode = GS_FE_STREAMING;
        GO_vInitFE();
        gg.mode = GS_FE_RUN;
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(FEStreamDisc(), ec);
    }
    void SetUp() override {
        ASSERT_NE(FE_gCharRenderMgr, nullptr);
        m = FE_gCharRenderMgr;
    }
    // One front-end frame as the machine sees it: two ticks, then the frame's end (texture uploads,
    // letting go of the old golfer).
    void Frame() {
        for (int t = 0; t < 2; ++t) {
            FE_StreamUpdateState();
            seen.push_back(FE_StreamGetCurrentState());
        }
        Character_ManageGolfersStaticTexturesUploadFE();
        FE_vFreeUnusedCharacters();
        // The reads run on the file layer's threads: give them time, as a frame's retrace wait would.
        THREAD_yield(1);
    }
    // Frames until the slot holds a ready golfer of `model` and the machine rests (at most `limit`).
    bool LoadUntilReady(int32_t model) {
        for (const auto end = Deadline(); std::chrono::steady_clock::now() < end;) {
            Frame();
            if (m->slot.ready && m->slot.character && m->slot.character->model == model && FE_StreamIsIdle())
                return true;
        }
        return false;
    }
    // A load's reads run on the file layer's threads: waits are bounded by wall time, not frames.
    static std::chrono::steady_clock::time_point Deadline() {
        return std::chrono::steady_clock::now() + std::chrono::seconds(30);
    }
    // One front-end frame drawn over a grey view as the game draws it, with the part loader stepped as
    // the editor's update does; the RGB (0xRRGGBB) of every pixel above the menus' strip (row 447).
    std::vector<uint32_t> DrawnFrame() {
        static uint64_t previous = uint64_t(OSGetTime());
        GO_vAdvanceFrameTime(uint64_t(OSGetTime()), &previous);
        Displ_FrameStart();
        if (RC_SRenderCtx* ctx = ViewController_IsActive(0) ? ViewController_GetRenderContext(0) : nullptr) {
            ctx->ClearColour[0] = ctx->ClearColour[1] = ctx->ClearColour[2] = 0.5f;
            ctx->ClearColour[3] = 1.0f;
            RC_vPrepareRenderCtx(ctx);
            RC_vClearRenderCtx(ctx, RC_CLEAR_DEPTH | RC_CLEAR_COLOUR);
        }
        GO_vRenderFE();
        GXDrawDone();
        std::vector<uint32_t> rgb(size_t(kWidth) * kMenuRow);
        for (int y = 0; y < kMenuRow; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint32_t c = 0;
                GXPeekARGB(uint16_t(x), uint16_t(y), &c);
                rgb[size_t(y) * kWidth + x] = c & 0xFFFFFF;
            }
        FECrAPLoader::GetInstance()->Update();
        Displ_FrameEnd();
        // The front-end frame's end: texture uploads and state swaps asked for, golfers let go freed.
        Character_ManageGolfersStaticTexturesUploadFE();
        FE_vFreeUnusedCharacters();
        Displ_WaitTilLastFrameFinished();
        VIWaitForRetrace();
        THREAD_yield(1);
        return rgb;
    }
    static constexpr int kWidth = 512, kMenuRow = 447;

    // The states in the order first entered.
    std::vector<FE_eCharStreamState> Visited() const {
        std::vector<FE_eCharStreamState> out;
        for (FE_eCharStreamState s : seen)
            if (out.empty() || out.back() != s) out.push_back(s);
        return out;
    }

    FE_sCharRenderMgr* m = nullptr;
    std::vector<FE_eCharStreamState> seen;
};
