// Stand-ins for the screens and calls around the HUD that are built with other parts of the in-round UI.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using PlayerNumber_t = int32_t;

// INTERIM: the HUD's sibling screens (special-stat strip, message strips, shared popup) are not built. Each is a record of the fields the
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
    HudPopupInterim popup;
};
extern HudInterimState gHudInterim;
void HudInterim_Reset();
void HudInterim_Note(const std::string& line);

// INTERIM: the full-screen message screen is not built. The end-of-turn messages open its record in
// end-of-turn mode (mode 1, advance not allowed); showing it (Show) takes every message of its mode's group
// at once (the award or the end-of-turn messages) into its line count, and in end-of-turn mode it counts
// as hidden again at once, so a round never waits for a message nobody can see.
void UIHighImpactMessages_ShowEndTurnMessages();
// INTERIM: the low-impact strip's per-frame check is not built: when the post-shot UI starts, every queued
// low-impact message is taken into the strip's line count (at most six lines; the rest are dropped).
void HudInterim_LowImpactCheck();
// INTERIM: the battle-golf club screens are the roster's stand-in rows (ui/UI_ComponentManager.cpp).
class UIScreenInterim;
extern UIScreenInterim gUIBattleGolf_ChooseAddRemove;
extern UIScreenInterim gUIBattleGolf_ChooseClub;
