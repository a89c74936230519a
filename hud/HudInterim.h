// Stand-ins for the screens and calls around the HUD that are built with other parts of the in-round UI.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using PlayerNumber_t = int32_t;

// INTERIM: the HUD's sibling screens (scorecards, end of round, shot select, shared popup) are not built. Each is a record of the fields the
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
    HudScreenInterim scoreCard{"scorecard"};
    HudScreenInterim eliminationScoreCard{"elimscorecard"};
    HudScreenInterim endGame{"endgame"};
    HudShotSelectInterim shotSelect{{"shotselect"}};
    HudPopupInterim popup;
};
extern HudInterimState gHudInterim;
void HudInterim_Reset();
void HudInterim_Note(const std::string& line);

// INTERIM: the battle-golf club screens are the roster's stand-in rows (ui/UI_ComponentManager.cpp).
class UIScreenInterim;
extern UIScreenInterim gUIBattleGolf_ChooseAddRemove;
extern UIScreenInterim gUIBattleGolf_ChooseClub;
