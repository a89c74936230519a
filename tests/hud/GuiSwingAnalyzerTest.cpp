// The swing analyser's power-brick frames and feedback-arrow labels.
#include <gtest/gtest.h>

#include <string>

#include "hud/GUISwingAnalyzer.h"

namespace {

TEST(GuiSwingAnalyzer, ForceFramesBySixths) {
    struct Case {
        float f;
        int32_t frame;
    };
    // Range 0-6: one unit a sixth; the top sixth below the maximum shows 5 as the maximum does.
    for (const Case c : {Case{-1.0f, 0}, Case{0.0f, 0}, Case{0.5f, 1}, Case{1.0f, 2}, Case{4.99f, 5}, Case{5.5f, 5},
                         Case{6.0f, 5}, Case{9.0f, 5}}) {
        EXPECT_EQ(GUI_ForceFrameOf(c.f, 0.0f, 6.0f), c.frame) << c.f;
    }
}

TEST(GuiSwingAnalyzer, ArrowLabelsAtBothEndsAndForSwingStyleThree) {
    struct Case {
        int32_t shotType, style;
        float v;
        const char* label;
    };
    for (const Case c : {Case{1, 0, -1.0f, "hookRed"}, Case{1, 0, 1.0f, "sliceRed"}, Case{2, 0, -1.0f, "push"},
                         Case{2, 0, 1.0f, "pull"}, Case{1, 3, -1.0f, "sliceRed"}, Case{1, 3, 1.0f, "hookRed"},
                         Case{2, 3, -1.0f, "push"}, Case{0, 0, 0.0f, "straight"}, Case{1, 0, 5.0f, "sliceRed"}}) {
        EXPECT_EQ(std::string(GUI_FeedbackArrowLabel(c.shotType, c.style, c.v, -1.0f, 1.0f)), c.label)
            << c.shotType << " " << c.style << " " << c.v;
    }
}

TEST(GuiSwingAnalyzer, AnEmptyMishitRangeShowsStraight) {
    EXPECT_EQ(std::string(GUI_FeedbackArrowLabel(1, 0, 0.3f, 0.5f, 0.5f)), "straight");
    EXPECT_EQ(std::string(GUI_FeedbackArrowLabel(3, 0, 0.3f, 0.5f, 0.5f)), "straight");
}

}  // namespace
