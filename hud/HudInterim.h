// Stand-ins for the screens and calls around the HUD that are built with other parts of the in-round UI.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using PlayerNumber_t = int32_t;

// INTERIM: the HUD's sibling screens (special-stat strip, message strips, scorecards, end of round, shot select, shared popup) are not built. Each is a record of the fields the
// HUD reads and writes; every call on them is kept as a line in gHudInterim.calls ("spud Show", ...).
struct HudScreenInterim {
    const char* name;
    uint8_t open = 0;
    void Show();
    void Hide();
    void Ghost();
    void UnGhost();
    bool IsClosed() const { return open == 0; }
};
struct HudSpudInterim : HudScreenInterim {
    uint8_t visible = 0;   // the strip's visible flag
    uint8_t showing = 0;   // its banner is showing
    int32_t mode = 0;
    int32_t timer = 0;
    uint8_t ghosted = 0;
    void ResetScreen();
    void ShowSpudHud();
};
struct HudLowImpactInterim : HudScreenInterim {
    int32_t mode = 0;
    int32_t imv = 0;        // "imv": the strip is active
    int32_t lineCount = 0;
    uint8_t threadOn = 0;   // its CheckForNewMessagesThread_func is registered
};
struct HudHighImpactInterim : HudScreenInterim {
    int32_t mode = 0;
    int32_t messageState = 0;
    int32_t vis = 0;
    uint8_t advanceAllowed = 0;
    int32_t messageType = 0;  // "mt"
};
struct HudShotSelectInterim : HudScreenInterim {
    uint8_t done = 0;
};
struct HudPopupInterim {
    int32_t kind = -1;  // 0 POPUP_Normal, 1 POPUP_Caddy
    int32_t mode = -1;
    std::string message;
    int32_t shows = 0;
};
struct HudInterimState {
    std::vector<std::string> calls;
    HudSpudInterim spud{{"spud"}};
    HudLowImpactInterim lowImpact{{"lim"}};
    HudHighImpactInterim highImpact{{"him"}};
    HudScreenInterim scoreCard{"scorecard"};
    HudScreenInterim eliminationScoreCard{"elimscorecard"};
    HudScreenInterim endGame{"endgame"};
    HudShotSelectInterim shotSelect{{"shotselect"}};
    HudPopupInterim popup;
    uint8_t awardQueuedAfterStart = 0;  // GUI_StartAwardUI leaves the queue's flag (gFlowInterim) at this
    uint8_t shotClockUsable = 0;
    uint8_t caddieTipOpen = 0;
    uint8_t proofingMessageUp = 0;
};
extern HudInterimState gHudInterim;
void HudInterim_Reset();
void HudInterim_Note(const std::string& line);

// INTERIM: the HUD glue's calls are not built; each is recorded in gHudInterim.calls by name (and its
// argument where it has one).
void GUI_PostShotUIStart();
void GUI_PostShotUIFinished();
void GUI_StartAwardUI();
void GUI_ShowPracticeModeIcon(uint8_t show);
void GUI_ShowToggleFullScreenUI(uint8_t show);
void GUI_CaddieTipWindowIsOpen();
bool ShotClock_IsUsable();
// INTERIM: the HUD glue's pause and saved-game notices are not built; each is recorded in gHudInterim.calls
// ("GUI_OpenPauseMenu", "GUI_SavedGameUIClosed", "GUI_AdvancePostShotUI P"); the reactive difficulty-proofing
// message answers from the game flow's gIsReactiveKorvoProofingMessageUp.
void GUI_OpenPauseMenu();
void GUI_SavedGameUIClosed();
void GUI_AdvancePostShotUI(PlayerNumber_t player);
bool GUI_IsReactiveKorvoProofingMessageOpen();
