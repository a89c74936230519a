// INTERIM: see the header; each body records what it was asked.
#include "modes/ArcadeModesInterim.h"

ArcadeInterimState gArcadeInterim;

void ArcadeInterim_Reset() {
    gArcadeInterim = ArcadeInterimState{};
}


uint8_t GM_CameraSequenceHidesDistance() { return gArcadeInterim.cameraSequenceTextOff; }

uint8_t GM_ShotFlagBit0(PlayerNumber_t player) {
    return player >= 0 && player < 4 ? gArcadeInterim.shotFlagWord[player] & 1 : 0;
}



void UI_CallMovieClipFunction(const char* clip, const char* function, const char* argument) {
    gArcadeInterim.movieCall = std::string(clip ? clip : "") + " " + (function ? function : "") + " " +
                               (argument ? argument : "");
}

void UIMemCardConfirmPopup::ShowConfirmPopup(const char* text, void (*answer)()) {
    gArcadeInterim.popupText = text ? text : "";
    gArcadeInterim.popupAnswer = answer;
    ++gArcadeInterim.popups;
}

bool TrainingDriver_IsCurrent() { return gArcadeInterim.driverCurrent != 0; }

TrainingDriverRecord* TrainingDriver_CurrentRecord() {
    const int32_t i = gArcadeInterim.objectiveIndex;
    if (!gArcadeInterim.driverCurrent || i < 0 || i >= gArcadeInterim.recordCount || i >= 8) return nullptr;
    return &gArcadeInterim.records[i];
}

int32_t& TrainingDriver_ObjectiveIndex() { return gArcadeInterim.objectiveIndex; }
uint8_t& TrainingDriver_ObjectiveChanged() { return gArcadeInterim.objectiveChanged; }
int32_t TrainingDriver_IntroductionComment() { return gArcadeInterim.introComment; }
void TrainingDriver_SetTrainingData() { ++gArcadeInterim.setTrainingData; }
void TrainingDriver_PostHoleLoadInit() { ++gArcadeInterim.postHoleLoadInit; }
void TrainingDriver_StartEvent() { ++gArcadeInterim.startEvent; }
