// The fade step of the camera-script engine.
#include <algorithm>

#include "camera/CameraScript.h"
#include "graphics/PostFx.h"
#include "graphics/ViewController.h"

namespace {

// Opacity held within 0 to a (an a of 0 or below gives 0).
float ClampOpacity(float v, float a) {
    return std::max(0.0f, std::min(v, a));
}

}  // namespace

void CamScript_Fade(CameraScriptSettings_t* s, float dt) {
    int32_t view = xCurrentViewControllerID;
    if (view < 0 || view >= POSTFX_NUM_VIEWS) view = 0;
    PostFx_SCameraFade& record = gCameraFades[view];
    const float t = s->m_FadeTime;
    const float d = s->m_FadeDuration;
    const float a = s->m_FadeColour[3];

    bool write = true;
    bool ownColour = false;
    float opacity = 0.0f;
    switch (s->m_FadeState) {
        case CAMFADE_OUT:
            // A fade-out of no length is already complete: full opacity, never 0 / 0.
            opacity = d > 0.0f ? ClampOpacity(a * t / d, a) : ClampOpacity(a, a);
            break;
        case CAMFADE_IN:
            opacity = d > 0.0f ? ClampOpacity(a - a * t / d, a) : 0.0f;
            break;
        case CAMFADE_TINT:
            opacity = a > 0.0f ? a : 0.0f;
            break;
        case CAMFADE_OUT_DONE:
            opacity = ClampOpacity(record.Colour[3], a);
            ownColour = true;
            break;
        default:
            write = false;
            break;
    }
    if (write) {
        record.bOn = 1;
        if (!ownColour) {
            record.Colour[0] = s->m_FadeColour[0];
            record.Colour[1] = s->m_FadeColour[1];
            record.Colour[2] = s->m_FadeColour[2];
        }
        record.Colour[3] = opacity;
    }

    if (dt > 0.0f) {
        switch (s->m_FadeState) {
            case CAMFADE_OUT_DONE:
            case CAMFADE_IN_DONE:
                s->m_FadeState = CAMFADE_NONE;
                break;
            case CAMFADE_IN:
                if (t > d) s->m_FadeState = CAMFADE_IN_DONE;
                break;
            case CAMFADE_OUT:
                if (t > d) s->m_FadeState = CAMFADE_OUT_DONE;
                break;
            default:
                break;
        }
    }
}
