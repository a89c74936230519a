// Effects shown by the movies' effect controls: one effect per control, started on its first draw, kept
// while the control is drawn every frame and told to finish once a walk finds it undrawn; the size
// factor, the alpha message and an effect the effect system ended on its own.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "tests/support/DiagCapture.h"
#include "tests/support/SfxFixture.h"
#include "ui/ZifCustomRender.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAllocator.h"

namespace {

using namespace sfx_fixture;

class EffectControl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ZifAllocator::Init(0));
        auto looping = RecDefinition("spark");  // no length: it never ends by itself
        fx.Load(looping);
        auto timed = RecDefinition("flash");
        timed.duration = 2.0f;
        fx.Load(timed);
        fx.PostLoad();
        ZIF::gCurrentColorTransfIsIdentity = 1;
        isfx = new ZifSFXSubscriber();
    }
    void TearDown() override {
        delete isfx;
        ZIF::gCurrentColorTransfIsIdentity = 1;
        ZifAllocator::Close();
    }
    // One frame of a control: drawn (when `drawn`), then the walk after the UI threads.
    void Frame(const char* effect, const char* target, const char* parameters = "", bool drawn = true) {
        if (drawn) isfx->CustomRender(effect, target, nullptr, parameters);
        isfx->AgeEffects();
    }
    Module fx;
    ZifSFXSubscriber* isfx = nullptr;
};

TEST_F(EffectControl, AControlKeepsOneEffectWhileDrawnAndEndsItAfterTheSecondWalkWithoutADraw) {
    Frame("spark", "_level0.menu.fx");
    ASSERT_EQ(isfx->mEffects.count, 1);
    TSFXSequencer* effect = isfx->mEffects[0].effect;
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->iGroup, 16);  // drawn by the control only
    EXPECT_STREQ(isfx->mEffects[0].instanceName, "_level0.menu.fx");
    for (int i = 0; i < 3; ++i) Frame("spark", "_level0.menu.fx");
    ASSERT_EQ(isfx->mEffects.count, 1);
    EXPECT_EQ(isfx->mEffects[0].effect, effect);
    EXPECT_EQ(Module::CountSequencers(), 1);

    // Drawn for a last time: the walk of that frame only notes it, the walk of the next frame (the
    // control no longer drawn) ends the effect and drops the entry.
    isfx->CustomRender("spark", "_level0.menu.fx", nullptr, "");
    isfx->AgeEffects();
    ASSERT_EQ(isfx->mEffects.count, 1);
    EXPECT_EQ(effect->uiFlags & SFX_FINISHED, 0u);
    isfx->AgeEffects();
    EXPECT_EQ(isfx->mEffects.count, 0);
    EXPECT_NE(effect->uiFlags & SFX_FINISHED, 0u);  // an effect without a length is finished at once
    SX_vSimulate();
    EXPECT_EQ(Module::CountSequencers(), 0);
}

TEST_F(EffectControl, AnEffectWithALengthIsStoppedAndRunsItOut) {
    Frame("flash", "_level0.fx");
    TSFXSequencer* effect = isfx->mEffects[0].effect;
    Frame("flash", "_level0.fx", "", false);
    EXPECT_EQ(isfx->mEffects.count, 0);
    EXPECT_NE(effect->uiFlags & SFX_STOPPED, 0u);
    EXPECT_EQ(effect->uiFlags & SFX_FINISHED, 0u);
}

TEST_F(EffectControl, StartingAnInstanceAgainReplacesItsEffectAndUnknownEffectsAreNotListed) {
    const float at[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    EXPECT_EQ(isfx->StartNewSFX(nullptr, "spark", at), 0);
    EXPECT_STREQ(isfx->mEffects[0].instanceName, "_0");
    TSFXSequencer* first = isfx->mEffects[0].effect;
    EXPECT_EQ(isfx->StartNewSFX("_0", "spark", at), 0);
    EXPECT_EQ(isfx->mEffects.count, 1);
    EXPECT_NE(first->uiFlags & SFX_FINISHED, 0u);
    EXPECT_EQ(isfx->StartNewSFX("x", "nothing", at), -1);
    EXPECT_EQ(isfx->mEffects.count, 1);
}

TEST_F(EffectControl, ScaleSetsTheSizeFactorAndABadScaleKeepsIt) {
    struct Case {
        const char* parameters;
        float factor;
        bool refused;
    } cases[] = {{"_scale=2", 1.5f, false}, {"_a=1&_scale=0.5&_b=2", 6.0f, false}, {"_scale=0", 1.0f, true},
                 {"_scale=-3", 1.0f, true},  {"_scale=abc", 1.0f, true},           {"_x=1", 1.0f, false}};
    int i = 0;
    for (const Case& c : cases) {
        DiagCapture diag;
        const std::string target = "_level0.fx" + std::to_string(i++);
        isfx->CustomRender("spark", target.c_str(), nullptr, c.parameters);
        const SFXRepository& entry = isfx->mEffects[isfx->mEffects.count - 1];
        EXPECT_FLOAT_EQ(entry.sizeFactor, c.factor) << c.parameters;
        EXPECT_EQ(diag.contains("_scale of 0 or not a positive number"), c.refused) << c.parameters;
    }
}

TEST_F(EffectControl, ATransformedAlphaIsSentToTheEffect) {
    Frame("spark", "_level0.fx");
    EXPECT_EQ(CountMessages(12), 0u);
    ZIF::gCurrentColorTransfIsIdentity = 0;
    ZIF::gCurrentColourTransform[3] = 0.25f;
    Frame("spark", "_level0.fx");
    ASSERT_EQ(CountMessages(12), 1u);
    for (size_t k = 0; k < gRec.messages.size(); ++k)
        if (gRec.messages[k] == 12) {
            EXPECT_EQ(gRec.messageA[k], std::bit_cast<uint32_t>(0.25f));
        }
}

TEST_F(EffectControl, AnEffectTheSystemEndedIsForgottenAndTheControlStartsAnotherAfterItAgesOut) {
    Frame("spark", "_level0.fx");
    isfx->mEffects[0].effect->uiFlags |= SFX_FINISHED;
    SX_vSimulate();  // the effect system destroys it
    ASSERT_EQ(Module::CountSequencers(), 0);
    // The entry no longer touches it: not drawn, it leaves at the walk, and the control starts anew.
    Frame("spark", "_level0.fx");
    EXPECT_EQ(isfx->mEffects.count, 0);
    Frame("spark", "_level0.fx");
    ASSERT_EQ(isfx->mEffects.count, 1);
    EXPECT_NE(isfx->mEffects[0].effect, nullptr);
    EXPECT_EQ(Module::CountSequencers(), 1);
}

}  // namespace
