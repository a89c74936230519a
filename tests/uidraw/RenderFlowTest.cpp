// Instances drawn from a compiled movie through ZIF_Render: a plain shape, a clip made transparent by its
// colour transform (nothing of it drawn), and a custom control (a sprite with a "_type" member) handed to
// its subscriber instead of drawing its own list, with its path and text, or without them once its first
// child is in the custom-render cache.
#include <cstring>
#include <string>
#include <vector>

#include "graphics/Camera.h"
#include "graphics/FrameBuffer.h"
#include "graphics/TextureGroupManager.h"
#include "graphics/Viewport.h"
#include "tests/support/DrawProbe.h"
#include "tests/uidraw/UiDrawFixture.h"
#include "tools/writers/ZfxCompiler.h"
#include "ui/ZifSubscriberManager.h"
#include "uiruntime/LoadZFX.h"
#include "uiruntime/ZifRenderer.h"

namespace {

// The three placements land on separate 100 x 100 areas, so one probe tells them apart: "ctl" at
// (0, 0), "ghost" at (200, 0) and the plain shape at (0, 200). Both sprites reuse the red shape 1,
// so anything drawn by mistake shows up red on the black clear.
const char* const kMovie = R"(
movie "flow"
shape 1 rect 0 0 100 100 colour 0xFFFF0000
sprite 2
  frame
    place 1 1
    actions
      push "_type" "Knob_dial"
      setvariable
      stop
    end
end
sprite 3
  frame
    place 1 1
    actions
      stop
    end
end
root
  frame
    place 1 2 name "ctl"
    place 2 3 name "ghost" at 200 0 colour 0 255 255 255 0 0 0 0
    place 3 1 at 0 200
  frame
    actions
      stop
    end
end
)";

// The signature equals the first four characters of the movie's "_type" value, "Knob_dial"; what
// follows the underscore arrives as the name, "dial". Null arguments are recorded as "-", and
// parameters only as present or not, so the test does not depend on their content.
struct Knob : ZifSubscriberBasic {
    uint32_t GetSignature() override { return ZifSignature('K', 'n', 'o', 'b'); }
    bool NeedRenderSwitch() override { return false; }
    void CustomRender(const char* name, const char* target, ZifRUFile_t* unit, const char* parameters) override {
        calls.push_back(std::string(name) + "|" + (target ? target : "-") + "|" + (parameters ? "text" : "-"));
        units.push_back(unit);
    }
    std::vector<std::string> calls;
    std::vector<ZifRUFile_t*> units;
};

class RenderFlow : public UiDrawTest {
protected:
    // The subscriber is registered and the movie updated once before any test body draws, so the
    // first frame already finds both in place.
    void SetUp() override {
        DisplaySetUpOnce();  // the heaps before the texture groups take memory
        TG_vInitModule();
        UiDrawTest::SetUp();
        cam = CA_spCreateCamera();
        fb = FB_spCreateFrameBuffer();
        vp = VM_spCreateViewport();
        ctx = RC_spCreateRenderCtx(cam, fb, vp);
        ASSERT_NE(ctx, nullptr);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(zfxw::CompileMovie(movie(), "flow.zfx", bytes, error)) << error;
        block = new (QV::golf) uint8_t[bytes.size() + 4];
        std::memcpy(block, bytes.data(), bytes.size());
        int32_t slot = -1;
        ASSERT_TRUE(LoadZFXFromBinary(block, int32_t(bytes.size()), slot, true));
        ASSERT_TRUE(ZifSubscriberManager::GetManager()->AddZifSubscriber(&knob));
        ZIF_vUpdate(20);
    }
    // The cache and the current-context pointer are globals: the cache is zeroed so that an entry
    // written by one test cannot affect the next, and the pointer is cleared before the context it
    // refers to is released. The movie's block is freed only after the base teardown.
    void TearDown() override {
        std::memset(ZIF::gCustomRenderCache, 0, sizeof ZIF::gCustomRenderCache);
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
        RC_vReleaseRenderCtx(ctx);
        VM_vReleaseViewport(vp);
        FB_vReleaseFrameBuffer(fb);
        CA_vReleaseCamera(cam);
        UiDrawTest::TearDown();
        delete[] block;
        TG_vCloseModule();
    }
    // Leaves the display frame open. GXDrawDone waits for the drawing to finish, so pixels can be
    // read back before EndFrame closes the frame.
    void Frame() {
        Displ_FrameStart();
        ClearRenderCtxTo(ctx, 0, 0, 0);
        PR_vSetCurrentViewportToBeFullScreen();
        ZIF_Render();
        GXDrawDone();
    }
    void EndFrame() {
        Displ_FrameEnd();
        Displ_WaitTilLastFrameFinished();
    }
    static uint32_t At(float x, float y) { return PeekRgb(int(x), int(y * 496.0f / 448.0f)); }
    // SetUp compiles whatever this returns, so a derived fixture swaps the movie by overriding it
    // alone.
    virtual const char* movie() const { return kMovie; }

    CA_SCamera* cam = nullptr;
    FB_SFrameBuffer* fb = nullptr;
    VM_SViewport* vp = nullptr;
    RC_SRenderCtx* ctx = nullptr;
    // Stays null if SetUp stops early, which makes the delete[] in TearDown harmless.
    uint8_t* block = nullptr;
    Knob knob;
};

TEST_F(RenderFlow, ShapesTransparentClipsAndCustomControls) {
    Frame();
    EXPECT_EQ(At(50, 250), 0xFF0000u) << "the plain shape";
    EXPECT_EQ(At(250, 50), 0u) << "a clip of alpha multiplier 0 and offset 0 draws nothing";
    EXPECT_EQ(At(50, 50), 0u) << "a custom control's own list is not drawn";
    ASSERT_EQ(knob.calls.size(), 1u);
    EXPECT_EQ(knob.calls[0], "dial|/ctl|text");  // the "_target" path
    ASSERT_NE(knob.units[0], nullptr);
    ASSERT_NE(ZIF::gCurrentFirstChild, nullptr);
    EndFrame();

    // With its first child in the custom-render cache, the control gets neither path nor text.
    ZIF::gCustomRenderCache[3][0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ZIF::gCurrentFirstChild));
    // No update runs between the two frames, so the cache entry is the only change the test makes.
    // The calls accumulate, hence index 1.
    Frame();
    ASSERT_EQ(knob.calls.size(), 2u);
    EXPECT_EQ(knob.calls[1], "dial|-|-");
    EXPECT_EQ(knob.units[1], knob.units[0]);
    EndFrame();
}

// The white mask covers x 0 to 256 over the full height and applies up to depth 2. The red band at
// depth 2 is therefore cut at x = 256, while the blue band at depth 3 keeps its full width.
const char* const kMaskMovie = R"(
movie "masks"
shape 1 rect 0 0 256 448 colour 0xFFFFFFFF
shape 2 rect 0 0 512 100 colour 0xFFFF0000
shape 3 rect 0 300 512 400 colour 0xFF0000FF
root
  frame
    place 1 1 clipdepth 2
    place 2 2
    place 3 3
    actions
      stop
    end
end
)";

class MaskFlow : public RenderFlow {
protected:
    const char* movie() const override { return kMaskMovie; }
};

// The point (100, 150) lies in the mask but below the red band, so a mask drawn as colour would
// show white there. The point (400, 350) would stay black if masking carried on past depth 2.
TEST_F(MaskFlow, AMaskClipsTheDepthsItCoversAndNothingAfter) {
    Frame();
    EXPECT_EQ(At(100, 50), 0xFF0000u) << "masked content inside the mask";
    EXPECT_EQ(At(400, 50), 0u) << "masked content outside the mask";
    EXPECT_EQ(At(100, 150), 0u) << "the mask itself leaves no colour";
    EXPECT_EQ(At(100, 350), 0x0000FFu) << "after the mask";
    EXPECT_EQ(At(400, 350), 0x0000FFu) << "after the mask";
    EndFrame();
}

}  // namespace
