// Binding of the front-end and customisation screens to the UI runtime: every start of the runtime binds
// each screen of the roster to its variable table and every stop releases them. The screens themselves
// are static objects, all defined in UI_ComponentManager.cpp in the order they must be constructed.
#pragma once

#include <cstdint>

// Which loading picture to show: -1 the next of the deck, else a specific picture (see LoadingScreen.h).
using eLoadingScreenToShow = int32_t;

namespace UI_ComponentManager {
// Binds the screens in their binding order; the loading picture's visible flag is cleared after the
// title screen.
void Init();
// Releases them in the release order; the loading-screen record is left as it is.
void Close();
// Hides the pointer cursor and, unless a picture is already up, releases the front-end movies and shows
// the next loading picture.
void ShowLoadingScreen(eLoadingScreenToShow kind);
// Whether a loading picture has been requested since the runtime last started.
bool LoadingScreenIsVisible();
}  // namespace UI_ComponentManager

struct UIMenuFlashUpdateList;
// The movie update lists of the menu screens that pull their items by name (instance, item and
// all-items functions), filled at static construction with the roster.
extern const UIMenuFlashUpdateList gFlashUpdateList_UIQVSportsTunz;
extern const UIMenuFlashUpdateList gFlashUpdateList_UILoadProfile;
extern const UIMenuFlashUpdateList gFlashUpdateList_UICharacterSel;
extern const UIMenuFlashUpdateList gFlashUpdateList_UIEliminationTeamSelect;
extern const UIMenuFlashUpdateList gFlashUpdateList_UIVkaTourLeaderboard;
extern const UIMenuFlashUpdateList gFlashUpdateList_UIVkaTournament_TourWins;
extern const UIMenuFlashUpdateList gFlashUpdateList_UITrainingEvents;
extern const UIMenuFlashUpdateList gFlashUpdateList_UIPopupMenuVert;
extern const UIMenuFlashUpdateList gFlashUpdateList_UICredits;
extern const UIMenuFlashUpdateList gFlashUpdateList_UIMemCardMenuPopup;
extern const UIMenuFlashUpdateList gFlashUpdateList_UIMemCardBrowsePopup;
extern const UIMenuFlashUpdateList gFlashUpdateList_UIMyTour_Sponsorships;
extern const UIMenuFlashUpdateList gFlashUpdateList_UICreateACourse;
extern const UIMenuFlashUpdateList gFlashUpdateList_UIMyTour_SponsorshipItems;
extern const UIMenuFlashUpdateList gFlashUpdateList_UIBattleGolf_ChooseAddRemove;
extern const UIMenuFlashUpdateList gFlashUpdateList_UIBattleGolf_ChooseClub;
extern const UIMenuFlashUpdateList gFlashUpdateList_UIShotSelect;
