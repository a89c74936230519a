// Stand-ins for the calls that the hoops course, the skills challenge, replay, practice, the tutorial and
// the training event make into subsystems that are not built yet. Each records what it was asked in
// gArcadeInterim, so tests can see what a mode showed, paid or asked for; the few answers the modes
// branch on are fields there that tests set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/IGameData.h"

// ---- the training-event driver's record ----------------------------------------------------------------
// One training event or tutorial objective, as the training-event driver keeps it: course, round hole
// (0-17), kind (0-5 a shot event of that shot type, 6 a hole event), target score, passed flag and, for
// the tutorial, the objective kind (0-5).
struct TrainingDriverRecord {
    uint8_t course = 0;
    uint8_t roundHole = 0;
    uint8_t kind = 0;
    int8_t targetScore = 0;
    uint8_t passed = 0;
    uint8_t objectiveKind = 0;
};

// INTERIM: what the stand-ins below were asked, and the answers tests set.
struct ArcadeInterimState {
    // The HUD.
    uint8_t cameraSequenceTextOff = 0;  // gg's byte that empties the shot-distance text
    uint8_t shotFlagWord[4] = {};       // bit 0 of each player's shot flag word
    std::string movieCall;                 // the last movie-clip call: "clip function argument"
    // The confirmation popup.
    std::string popupText;
    void (*popupAnswer)() = nullptr;
    int32_t popups = 0;
    // The training-event driver.
    uint8_t driverCurrent = 0;  // the training-event driver is the current career driver
    TrainingDriverRecord records[8];
    int32_t recordCount = 0;
    int32_t objectiveIndex = 0;
    uint8_t objectiveChanged = 0;
    int32_t introComment = 0;
    int32_t setTrainingData = 0, postHoleLoadInit = 0, startEvent = 0;
};
extern ArcadeInterimState gArcadeInterim;
// INTERIM: recordings cleared and the answers set back (tests).
void ArcadeInterim_Reset();

// ---- HUD ---------------------------------------------------------------------------------------------------
// The HUD's low-impact strip, which shows the mid-shot hoop points: hud/UILowImpactMessages.h.
#include "hud/UILowImpactMessages.h"
// INTERIM: the dynamic camera's byte that empties the shot-distance text is a field of gArcadeInterim.
uint8_t GM_CameraSequenceHidesDistance();
// INTERIM: the shot flag word of the player record is not named; its bit 0 is a field of gArcadeInterim.
uint8_t GM_ShotFlagBit0(PlayerNumber_t player);
// The swing feedback arrow's frame name: hud/GUISwingAnalyzer.h.
#include "hud/GUISwingAnalyzer.h"
// The pause menu's close: hud/GUI.h.
#include "hud/GUI.h"
// INTERIM: calling a movie clip's function from game code is not built; the call is recorded.
void UI_CallMovieClipFunction(const char* clip, const char* function, const char* argument);
// INTERIM: the memory-card confirmation popup is not built; the text and the answer are kept.
namespace UIMemCardConfirmPopup {
void ShowConfirmPopup(const char* text, void (*answer)());
}

// ---- the training-event driver -----------------------------------------------------------------------------
// INTERIM: the training-event driver's events are not built. Whether it is the current driver, its
// current record, objective index, objective-changed flag and introduction comment are fields of
// gArcadeInterim; taking the next record, restarting on the hole and starting an event are counted
// (taking the next record makes records[objectiveIndex] current).
bool TrainingDriver_IsCurrent();
TrainingDriverRecord* TrainingDriver_CurrentRecord();
int32_t& TrainingDriver_ObjectiveIndex();
uint8_t& TrainingDriver_ObjectiveChanged();
int32_t TrainingDriver_IntroductionComment();
void TrainingDriver_SetTrainingData();
void TrainingDriver_PostHoleLoadInit();
void TrainingDriver_StartEvent();
