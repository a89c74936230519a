// INTERIM: see the header; each body records what it was asked.
#include "modes/ArcadeModesInterim.h"

ArcadeInterimState gArcadeInterim;

void ArcadeInterim_Reset() {
    gArcadeInterim = ArcadeInterimState{};
}

void UILowImpactMessages::AddMidShotMessage(int32_t a, int32_t style, int32_t points, PlayerNumber_t player) {
    gArcadeInterim.midShotMessages.push_back({a, style, points, player});
}

uint8_t GM_CameraSequenceHidesDistance() { return gArcadeInterim.cameraSequenceTextOff; }

uint8_t GM_ShotFlagBit0(PlayerNumber_t player) {
    return player >= 0 && player < 4 ? gArcadeInterim.shotFlagWord[player] & 1 : 0;
}

const char* GetFeedbackArrowFrame(PlayerNumber_t) {
    return gArcadeInterim.feedbackArrow ? gArcadeInterim.feedbackArrow : "";
}


void UI_CallMovieClipFunction(const char* clip, const char* function, const char* argument) {
    gArcadeInterim.movieCall = std::string(clip ? clip : "") + " " + (function ? function : "") + " " +
                               (argument ? argument : "");
}

