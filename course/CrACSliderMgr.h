// The course-customisation sliders that shape a hole before it loads.
#pragma once

#include <cstdint>

// INTERIM: the course-customisation sliders are not built; the two calls the career drivers make are
// recorded so that difficulty proofing can be checked.
class CrACSliderMgr {
public:
    static void SetSliderValue(int32_t slider, int32_t value, int32_t flag);
    static void UpdateSlider(int32_t slider);

    struct InterimCall {
        int32_t slider, value;  // value -1 for UpdateSlider
    };
    static constexpr int32_t kInterimMaxCalls = 64;
    static InterimCall interimCalls[kInterimMaxCalls];
    static int32_t interimNumCalls;
};
