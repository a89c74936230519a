// The flow's record of a followed game, and the few small neighbours of the game flow that live here.
#include "game/GameFlowNeighbours.h"

#include <cstring>

#include "anim/CharacterState.h"
#include "career/GolferBonus.h"
#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "course/Terrain.h"
#include "game/Demo.h"
#include "game/GOentry.h"
#include "game/GameFlow.h"
#include "game/GameNeighbours.h"
#include "game/GamePlayer.h"
#include "shot/MaterialTypes.h"
#include "ui/UI_ComponentManager.h"
#include "ui/UI_Manager.h"
#include "ui/UIModule.h"

// Keeps one shared record of raised events and scripted-ball state, and supplies small lookups and
// flags used around the game flow. The watcher appends to the record as events arrive, and the
// reset empties it together with UI and replay flags held elsewhere. A static object runs that
// reset once during start-up, before any later explicit call. The remaining functions forward to
// the material and animation code or give fixed results.
FlowRecord gFlowRecord;

// The position argument is ignored and the value fills both value and kind, so id 7 with value -1
// for player 0 is stored as {0, 7, -1, -1}.
void FlowRecord_WatchEvent(int32_t player, int32_t id, const float*, int32_t value) {
    gFlowRecord.events.push_back({player, id, value, value});
}

void FlowRecord_Reset() {
    // Assigning a fresh record also drops the scripted stepper and zeroes its step count, so a
    // stepper must be installed after the reset.
    gFlowRecord = FlowRecord{};
    currentReplayMoment.valid = 0;
    gg.replaying = 0;
    g_GuiIsEndGameUiShowing = g_GuiIsHoleLoadingUiShowing = g_GuiQueueEndGameUI = 0;
    g_GuiIsHoleLoadNeededAfterEndTurnUi = s_eQueueBetweenGameScorecard = 0;
    g_GuiIsPostShotUiShowing = g_GuiIsEndTurnUiShowing = g_GuiIsPostShotUiRequested = g_GuiIsAwardsShowing =
        0;
    bonusShotQued = bonusHoleQued = bonusGameQued = specialsQued = specialsCustomQued = 0;
    miniGamePromptQued = playerInBetrayalQued = skillsChallengeSummaryQued = tiedQue = 0;
    g_GuiNumEndGameMessagesQueued = g_GuiNumEndHoleMessagesQueued = 0;
    queLeaderboard = queScorecard = g_GuiQueueEndGameLeaderboard = g_GuiQueueEndGameScorecard = 0;
    queOpponentQuit = queDisconnect = 0;
    // Clears the hint bits only; the two hint parameters keep their last values.
    DH_DelayHints_BitArray = 0;
}

namespace {
// Must stay below gFlowRecord: objects in one source file are initialised in order of definition,
// and the constructor assigns to that record.
struct ResetAtStart {
    ResetAtStart() { FlowRecord_Reset(); }
} sResetAtStart;
}  // namespace

// ---- golfer states, physics, replay, aids ---------------------------------------------------------------
uint32_t MaterialLieClass(int32_t material) {
    return MaterialTypes::getLieID(material);
}

// ---- characters ------------------------------------------------------------------------------------------
int32_t Character_GetAnimationState(TCharacter* character) {
    // A null character gives 0 without reaching the animation code.
    return character ? CharacterState_GetCurrentSKAState(character) : 0;
}
int32_t Character_GetTargetAnimationState(TCharacter* character) {
    return character ? CharacterState_GetTargetSKAState(character) : 0;
}
int32_t Character_GetSwingCameraField(TCharacter*) {
    return 0;
}

// ---- cameras ---------------------------------------------------------------------------------------------
uint8_t gViewControllerMulliganFlag[4] = {};

// ---- world and effects ------------------------------------------------------------------------------------

// ---- HUD -------------------------------------------------------------------------------------------------
uint8_t queOpponentQuit, queDisconnect;
uint32_t DH_DelayHints_BitArray;
int32_t DH_DelayHints_Param1, DH_DelayHints_Param2;
uint8_t gUserCanOpenKeyboard;
// Discards both arguments, so a call changes nothing.
void UI_SetMovieVariable(const char*, const char*) {}

// ---- profiles, tours, earnings, statistics
// ---------------------------------------------------------------------

// ---- save games
// ---------------------------------------------------------------------------------------------------
