// The screen roster: every screen of the game is one of the static objects below, constructed before the
// program's main entry in the order they are defined here (C++ orders static construction only within
// one file, so every roster object lives in this file). UI_ComponentManager binds the front-end,
// customisation and save screens each time the UI runtime starts and releases them when it stops; the
// in-round screens at the end are bound by the HUD's manager.
#include "ui/UI_ComponentManager.h"

#include "customise/UIFMLoading.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldShop.h"
#include "customise/UIInTheBag.h"
#include "customise/UILogoEditor.h"
#include "customise/UISkills.h"
#include "frontend/UIBracketedTier.h"
#include "frontend/UICalendar.h"
#include "frontend/UICharBio.h"
#include "frontend/UICharSelectNumGolfers.h"
#include "frontend/UICharacterSel.h"
#include "frontend/UIChiron.h"
#include "frontend/UICourseSelect.h"
#include "frontend/UICreateACourse.h"
#include "frontend/UICredits.h"
#include "frontend/UICursor.h"
#include "frontend/UIEliminationTeamSelect.h"
#include "frontend/UIEventInfo.h"
#include "frontend/UIHoleSelect.h"
#include "frontend/UIKorvoChallenge.h"
#include "frontend/UILoadProfile.h"
#include "frontend/UIMyTourRecords.h"
#include "frontend/UIMyTourSponsorships.h"
#include "frontend/UIMainMenu.h"
#include "frontend/UIQVSportsTunz.h"
#include "frontend/UIOptions.h"
#include "frontend/UIPlayerDev.h"
#include "frontend/UISponsorPopup.h"
#include "frontend/UITitleScreen.h"
#include "frontend/UITrainingEvents.h"
#include "frontend/UITrophyList.h"
#include "frontend/UIVkaTourApartment.h"
#include "frontend/UIVkaTourLeaderboard.h"
#include "frontend/UIVkaTourObjectives.h"
#include "frontend/UIVkaTourStats.h"
#include "frontend/UIWager.h"
#include "hud/UIBattleGolf.h"
#include "hud/UIEliminationScoreCard.h"
#include "hud/UIEndGame.h"
#include "hud/UIHud.h"
#include "hud/UIScoreCard.h"
#include "hud/UIShotSelect.h"
#include "hud/UIHighImpactMessages.h"
#include "hud/UILowImpactMessages.h"
#include "hud/UISecondAnalogStick.h"
#include "hud/UISpudHud.h"
#include "hud/UISwitchSticks.h"
#include "savegame/MemCardDialogs.h"
#include "ui/LoadingScreen.h"
#include "ui/UIFlashUtilities.h"
#include "ui/UIKeyboardBG.h"
#include "ui/UIMenuCirc.h"
#include "ui/UIMenuVert.h"
#include "ui/UIErrorPopup.h"
#include "ui/UIPopupDef.h"
#include "ui/UIPopupMenuVert.h"
#include "ui/UIVirtualKeyboard.h"

// ---- Made first -----------------------------------------------------------------------------------------
// The loading pictures' deck (the round's two loading screens and the save-game task objects are defined
// beside their code).

LoadingScreen gLoadingSCreen;

// ---- The front-end, customisation and save screens, in binding order -----------------------------------
UITitleScreen gUITitleScreen;
// Objects in this file are built top to bottom and destroyed in the reverse order at program exit.
// That is separate from Close, which releases the screens at each stop of the UI runtime but
// leaves the objects alive. A member therefore keeps its value into the next start unless Init or
// Close resets it.
UIMainMenu gUIMainMenu;
UIHoleSelect gUIHoleSelect;
UIQVSportsTunz gUIQVSportsTunz;
UIPopupDef gUIPopup;
UIErrorPopup gUIErrorPopup;
UIMenuVert gUIMenuVert;
UIMenuCirc gUIMenuCirc;
UIPlayerDev gUIPlayerDev;
UICalendar gUICalendar;
UIKorvoChallenge gUIKorvoChallenge;
UITrophyList gUITrophyList;
UIEventInfo gUIEventInfo;
UICourseSelect gUICourseSelect;
UILoadProfile gUILoadProfile;
UICharacterSel gUICharacterSel;
UIEliminationTeamSelect gUIEliminationTeamSelect;
UICharBio gUICharBio;
UIMenuToggle gUIMenuToggle;
// The member initialisers put the keyboard in its idle state before Init runs: caret 0, both
// limits 256, key index -1, empty text. mRingState is copied from DEFAULT_RING_STATE, which is
// defined in another file, so that definition must stay a compile-time constant; a value computed
// at run time might not be set yet when this object is built.
UIVirtualKeyboard gUIVirtualKeyboard;
UIKeyboardBG gUIKeyboardBG;
// Built and bound between the keyboard background and the Flash utilities, but released as the
// very last screen in Close.
UIVantuWelcomePopup gUIVantuWelcomePopup;
UIFlashUtilities gUIFlashUtilities;
UIVkaTourLeaderboard gUIVkaTourLeaderboard;
UIVkaTourStats_Category gUIVkaTourStats_Category;
UIVkaTourStats_Player gUIVkaTourStats_Player;
UIVkaTournament_TourWins gUIVkaTournament_TourWins;
UIVkaTourApartment gUIVkaTourApartment;
UIVkaTourObjectives gUIVkaTourObjectives;
UITrainingEvents gUITrainingEvents;
UIOptions gUIOptions;
UIFaceMold gUIFaceMold;
UIFaceMoldHelpPopup gUIFaceMoldHelpPopup;
UIFMGolfer gUIFMGolfer;
UIFMLoading gUIFMLoading;
UIInTheBag gUIInTheBag;
UIProShopMenu gUIProShopMenu;
UIProShopPopup gUIProShopPopup;
UISkills gUISkills;
UILogoEditor gUILogoEditor;
UIPopupMenuVert gUIPopupMenuVert;
UICredits gUICredits;
UIMemCardPopup gUIMemCardPopup;
UIMemCardMenuPopup gUIMemCardMenuPopup;
UIMemCardConfirmPopup gUIMemCardConfirmPopup;
UIMemCardConfirmPopupLarge gUIMemCardConfirmPopupLarge;
UIMemCardBrowsePopup gUIMemCardBrowsePopup;
UIMemCardAction gUIMemCardAction;
UIMyTour_UserRecords gUIMyTour_UserRecords;
UIMyTour_Sponsorships gUIMyTour_Sponsorships;
UIMyTour_Resume gUIMyTour_Resume;
UICreateACourse gUICreateACourse;
UIMyTour_AllTimeRecords gUIMyTour_AllTimeRecords;
UIMyTour_SponsorshipItems gUIMyTour_SponsorshipItems;
UISponsorPopup gUISponsorPopup;
UIWager gUIWager;
UIChiron gUIChiron;
UIBracketedTier gUIBracketedTier;
UICursor gUICursor;
UICharSelectNumGolfers gUICharSelectNumGolfers;

// The pro-shop behaviour objects (psmProShopDef, psmMySkillsDef, psmHeadStartDef) follow here when built.

// ---- The in-round screens (bound by the HUD's manager) --------------------------------------------------
UIHud gUIHud;
// Neither Init nor Close below touches the objects of this group. They are defined here for the
// construction order alone, so adding one needs no new line in those two functions.
UIScoreCard gUIScoreCard;
UIEliminationScoreCard gUIEliminationScoreCard;
UIEndGame gUIEndGame;
UISecondAnalogStick gUISecondAnalogStick;
UIBattleGolf_ChooseAddRemove gUIBattleGolf_ChooseAddRemove;
UIBattleGolf_ChooseClub gUIBattleGolf_ChooseClub;
UISpudHud gUISpudHud;
UIHighImpactMessages gUIHighImpactMessages;
UILowImpactMessages gUILowImpactMessages;
UISwitchSticks gUISwitchSticks;
UIShotSelect gUIShotSelect;

// The play-now and tour player-count option response handlers.
UIOptions::NumPlayersOptResponseHandler gPlayNow_NumPlayersOptResponseHandler;
// The definition of a static member that UIOptions only declares; the program needs exactly one.
// It has the same type as the play-now handler above but is a separate object, so state set on one
// does not reach the other.
UIOptions::NumPlayersOptResponseHandler UIOptions::mNumVKAPlrsOptResponseHandler;

// ---- The menu update lists of the screens that pull their items by name ---------------------------------
const UIMenuFlashUpdateList gFlashUpdateList_UIBattleGolf_ChooseAddRemove =
    {"ibgar", "UpdateMenuItem", "UpdateMenuItems"};
// The first string names the movie instance, the second the function that updates one item and the
// third the function that updates all of them. The two function names are the same in every list
// here, so the instance name alone tells the screens apart and must stay unique and equal to the
// name the movie uses.
const UIMenuFlashUpdateList gFlashUpdateList_UIBattleGolf_ChooseClub =
    {"ibgcc", "UpdateMenuItem", "UpdateMenuItems"};
const UIMenuFlashUpdateList gFlashUpdateList_UICharacterSel =
    {"iCharSel", "UpdateMenuItem", "UpdateMenuItems"};
// A const object at namespace scope is local to its file by default. These lists are visible to
// other files only because UI_ComponentManager.h, included above, declares them extern first. A
// new list needs its declaration there too, or its users will not link.
const UIMenuFlashUpdateList gFlashUpdateList_UICreateACourse = {"icrac", "UpdateMenuItem", "UpdateMenuItems"};
const UIMenuFlashUpdateList gFlashUpdateList_UICredits = {"icred", "UpdateMenuItem", "UpdateMenuItems"};
const UIMenuFlashUpdateList gFlashUpdateList_UIQVSportsTunz = {"itunz", "UpdateMenuItem", "UpdateMenuItems"};
// The lists stand after the screens in this file, so a screen's constructor must not count on its
// list being filled. No list refers to another, so their order among themselves is free.
const UIMenuFlashUpdateList gFlashUpdateList_UIEliminationTeamSelect =
    {"ielts", "UpdateMenuItem", "UpdateMenuItems"};
const UIMenuFlashUpdateList gFlashUpdateList_UILoadProfile =
    {"iProfile", "UpdateMenuItem", "UpdateMenuItems"};
const UIMenuFlashUpdateList gFlashUpdateList_UIMemCardMenuPopup =
    {"imcmu", "UpdateMenuItem", "UpdateMenuItems"};
const UIMenuFlashUpdateList gFlashUpdateList_UIMemCardBrowsePopup =
    {"imcbw", "UpdateMenuItem", "UpdateMenuItems"};
const UIMenuFlashUpdateList gFlashUpdateList_UIMyTour_Sponsorships =
    {"imtss", "UpdateMenuItem", "UpdateMenuItems"};
// This instance name differs from that of the sponsorships screen above only in its last letter,
// imtsi against imtss. Swapping them would still compile but would send each screen's item updates
// to the other's instance.
const UIMenuFlashUpdateList gFlashUpdateList_UIMyTour_SponsorshipItems =
    {"imtsi", "UpdateMenuItem", "UpdateMenuItems"};
const UIMenuFlashUpdateList gFlashUpdateList_UIVkaTourLeaderboard =
    {"ivtlb", "UpdateMenuItem", "UpdateMenuItems"};
const UIMenuFlashUpdateList gFlashUpdateList_UIVkaTournament_TourWins =
    {"ivktw", "UpdateMenuItem", "UpdateMenuItems"};
const UIMenuFlashUpdateList gFlashUpdateList_UITrainingEvents =
    {"itrne", "UpdateMenuItem", "UpdateMenuItems"};
const UIMenuFlashUpdateList gFlashUpdateList_UIPopupMenuVert = {"ipumv", "UpdateMenuItem", "UpdateMenuItems"};
// Like the two battle-golf lists, this one serves an in-round screen that is not bound by Init
// below.
const UIMenuFlashUpdateList gFlashUpdateList_UIShotSelect = {"ishts", "UpdateMenuItem", "UpdateMenuItems"};

// ---- Binding and release ---------------------------------------------------------------------------------

void UI_ComponentManager::Init() {
    // The calls follow the order in which the objects are defined above, one for each front-end
    // screen. A new screen needs three matching entries: its definition, its Init here and its
    // Close below.
    gUITitleScreen.Init();
    // The record outlives a stop of the runtime and Close does not reset it. If the flag was still
    // true when the last run ended, it stays true through the title screen's Init and becomes
    // false here, before the main menu is bound.
    gLoadingSCreen.visible = false;
    gUIMainMenu.Init();
    gUIHoleSelect.Init();
    gUIQVSportsTunz.Init();
    gUIPopup.Init();
    gUIErrorPopup.Init();
    gUIMenuVert.Init();
    gUIMenuCirc.Init();
    gUIPlayerDev.Init();
    gUICalendar.Init();
    gUIKorvoChallenge.Init();
    gUITrophyList.Init();
    gUIEventInfo.Init();
    gUICourseSelect.Init();
    gUILoadProfile.Init();
    gUICharacterSel.Init();
    gUIEliminationTeamSelect.Init();
    gUICharBio.Init();
    gUIMenuToggle.Init();
    // This only binds the keyboard and does not open it. Its Show is empty, so a generic Show call
    // has no effect; a screen that wants text must call ShowVirtualKeyboard with its text and
    // limits.
    gUIVirtualKeyboard.Init();
    gUIKeyboardBG.Init();
    // Written after Init, so 0 stands whatever Init leaves in the member. It is set again at each
    // start because the object persists between runs.
    gUIKeyboardBG.mPriority = 0;
    gUIVantuWelcomePopup.Init();
    gUIFlashUtilities.Init();
    gUIVkaTourLeaderboard.Init();
    gUIVkaTourStats_Category.Init();
    gUIVkaTourStats_Player.Init();
    gUIVkaTournament_TourWins.Init();
    gUIVkaTourApartment.Init();
    gUIVkaTourObjectives.Init();
    gUITrainingEvents.Init();
    gUIOptions.Init();
    gUIFaceMold.Init();
    gUIFaceMoldHelpPopup.Init();
    gUIFMGolfer.Init();
    gUIFMLoading.Init();
    gUIInTheBag.Init();
    gUIProShopMenu.Init();
    gUIProShopPopup.Init();
    gUISkills.Init();
    gUILogoEditor.Init();
    gUIPopupMenuVert.Init();
    gUICredits.Init();
    gUIMemCardPopup.Init();
    gUIMemCardMenuPopup.Init();
    gUIMemCardConfirmPopup.Init();
    gUIMemCardConfirmPopupLarge.Init();
    gUIMemCardBrowsePopup.Init();
    gUIMemCardAction.Init();
    gUIMyTour_UserRecords.Init();
    gUIMyTour_Sponsorships.Init();
    gUIMyTour_Resume.Init();
    gUICreateACourse.Init();
    gUIMyTour_AllTimeRecords.Init();
    gUIMyTour_SponsorshipItems.Init();
    gUISponsorPopup.Init();
    gUIWager.Init();
    gUIChiron.Init();
    gUIBracketedTier.Init();
    gUICursor.Init();
    gUICharSelectNumGolfers.Init();
}

// Each screen bound by Init is closed exactly once. The order is mostly the reverse of binding,
// with exceptions: the title screen goes first, the welcome popup last, and some groups are
// arranged differently. Do not derive it by simply reversing Init.
void UI_ComponentManager::Close() {
    gUITitleScreen.Close();
    gUICharSelectNumGolfers.Close();
    gUICursor.Close();
    gUIBracketedTier.Close();
    gUIChiron.Close();
    gUIWager.Close();
    gUISponsorPopup.Close();
    gUIMyTour_SponsorshipItems.Close();
    gUIMyTour_AllTimeRecords.Close();
    gUICreateACourse.Close();
    gUIMyTour_Resume.Close();
    gUIMyTour_Sponsorships.Close();
    gUIMyTour_UserRecords.Close();
    // Within the memory-card group, browse, the two confirm popups, menu and the plain popup go in
    // that order. The action object was bound last of the six and is also released last.
    gUIMemCardBrowsePopup.Close();
    gUIMemCardConfirmPopup.Close();
    // The popup is a static object, so a callback set in this run would otherwise still be there
    // after the next start and could lead into a screen whose state has gone. It is cleared after
    // Close, so Close still sees the old value.
    gUIMemCardConfirmPopup.mCallback = nullptr;
    gUIMemCardConfirmPopupLarge.Close();
    // Cleared for the same reason. The two confirm popups are separate objects, each with its own
    // callback, so clearing one does not clear the other.
    gUIMemCardConfirmPopupLarge.mCallback = nullptr;
    gUIMemCardMenuPopup.Close();
    gUIMemCardPopup.Close();
    gUIMemCardAction.Close();
    gUICredits.Close();
    gUIPopupMenuVert.Close();
    // The pro-shop popup is released ahead of the logo editor and skills screens, although both
    // were bound after it; the pro-shop menu follows them.
    gUIProShopPopup.Close();
    gUILogoEditor.Close();
    gUISkills.Close();
    gUIProShopMenu.Close();
    gUIInTheBag.Close();
    gUIFMLoading.Close();
    gUIFMGolfer.Close();
    gUIFaceMold.Close();
    gUIFaceMoldHelpPopup.Close();
    gUIOptions.Close();
    // The tour screens do not go in plain reverse: tour wins, the two statistics screens and the
    // leaderboard come first, then apartment, objectives and training events, which were bound in
    // that same sequence.
    gUIVkaTournament_TourWins.Close();
    gUIVkaTourStats_Player.Close();
    gUIVkaTourStats_Category.Close();
    gUIVkaTourLeaderboard.Close();
    gUIVkaTourApartment.Close();
    gUIVkaTourObjectives.Close();
    gUITrainingEvents.Close();
    gUIFlashUtilities.Close();
    // The background goes before the keyboard, the reverse of their binding.
    gUIKeyboardBG.Close();
    gUIVirtualKeyboard.Close();
    gUIMenuToggle.Close();
    gUICharBio.Close();
    gUIEliminationTeamSelect.Close();
    gUICharacterSel.Close();
    gUILoadProfile.Close();
    gUICourseSelect.Close();
    gUIEventInfo.Close();
    gUITrophyList.Close();
    gUIKorvoChallenge.Close();
    gUICalendar.Close();
    gUIPlayerDev.Close();
    gUIMenuCirc.Close();
    gUIMenuVert.Close();
    gUIErrorPopup.Close();
    gUIPopup.Close();
    gUIQVSportsTunz.Close();
    gUIHoleSelect.Close();
    gUIMainMenu.Close();
    gUIVantuWelcomePopup.Close();
}
