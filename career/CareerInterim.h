// INTERIM: the neighbours of the profile code that are not built yet. Each is the least body the
// profile code needs; tests set the few values they read through the Interim* variables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class UserInfo;
class SeasonInfo;

// INTERIM: the create-a-player asset database is not built: it is never loaded, and the equipped asset
// of a category comes from gInterimEquippedAssets (-1 none).
class FE_CrAPDB {
public:
    static bool IsCrAPDBLoaded();
    static int32_t GetNumAssets();
    static int32_t GetPartLevelFromAssetIndex(int32_t asset);
    static int32_t GetAssetGender(int32_t asset);
    static int32_t GetCurrentGender();
    static void SetCurrentGender(int32_t gender);
    static int32_t GetEquippedAsset(int32_t category);
    // The sponsor whose logo an asset carries: 16 (no sponsor) for every asset.
    static int16_t GetSponsorFromAssetID(int32_t asset);
};
extern int32_t gInterimEquippedAssets[54];
// INTERIM: the item locks are not built: nothing is locked.
bool FE_CrAP_IsItemLocked(int asset, UserInfo& profile);

// The logo templates: createplayer/FETextureMgr.h; the logo designer's edge fix: createplayer/LogoDesign.h.
#include "createplayer/FETextureMgr.h"
#include "createplayer/LogoDesign.h"
#include "hud/GUI.h"

// INTERIM: the calendar screen is not built; the lines of its event-information popup are recorded.
class UICalendar {
public:
    static void SetEventInfoPopupText(int32_t line, const char* label, const char* value);
};
struct InterimCalendarLine {
    int32_t line;
    std::string label, value;
};
extern std::vector<InterimCalendarLine> gInterimCalendarLines;


// The front end's starting money and current game-type code: createplayer/FEManager.h.
#include "createplayer/FEManager.h"

// The auto-save record: savegame/AutoSaveInfo.h.
#include "savegame/AutoSaveInfo.h"

