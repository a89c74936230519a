/*
 * Defines the step recorder pointer; null lets every GO_STEP run.
 */
#include "game/GameStep.h"

GameStepRecorder gGameStepRecorder = nullptr;
