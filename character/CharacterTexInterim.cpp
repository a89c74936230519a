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

