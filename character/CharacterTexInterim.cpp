// INTERIM: see character/CharacterTexInterim.h.
#include "character/CharacterTexInterim.h"

#include "createplayer/CrAPInfo.h"

CharacterTexInterim_t gCharacterTexInterim;



FE_CrAPDefaults_t* FE_CrAP_GetDefaultSettings() { return &gCharacterTexInterim.defaults; }
void FE_CrAP_SetUIToggle(const char* control, int32_t value) {
    gCharacterTexInterim.editorCalls.emplace_back(control ? control : "", float(value));
}
void FE_CrAP_SetUIToggleSlider(const char* control, float value) {
    gCharacterTexInterim.editorCalls.emplace_back(control ? control : "", value);
}

float Preset_GetSkinColorTone(int32_t, int32_t) { return 0.5f; }
const char* Preset_GetBlendsID(int32_t, int32_t) { return ""; }
float Preset_GetBlendsVal(int32_t, int32_t) { return 0.0f; }

float CrAP_GetPresetData(int32_t, int32_t kind, int32_t index, int32_t component, int32_t axis) {
    if (gCharacterTexInterim.presetData) return gCharacterTexInterim.presetData(kind, index, component, axis);
    if (kind == 0 || kind == 1) return -1.0f;
    return component == 2 ? 1.0f : 0.0f;
}

const float* CrAP_GetCharDesign(int32_t) {
    return gCharacterTexInterim.designScale != 0.0f ? &gCharacterTexInterim.designScale : nullptr;
}
