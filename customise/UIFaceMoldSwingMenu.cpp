// The editor's two custom-swing lists. The first chooses the control mechanics of swing and putt and the
// custom swing's posture, length and style; the second tunes knee flex, hand and wrist position at each of
// the five swing positions. No row is bound to the created-golfer record: each reads and writes the
// profile's custom-swing record through the custom-swing editor, or the control styles kept in the
// profile of the current golfer and per player in the globals.
#include <cstdio>

#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldSwingSearch.h"
#include "game/GameManager.h"
#include "platform/base/Diag.h"
#include "shot/CustomSwingFE.h"
#include "ui/UIMenuVert.h"
#include "uiruntime/ZifAPI.h"

namespace {

constexpr int32_t kHeadingKind = 12;
constexpr int32_t kSliderKind = 8;
constexpr int32_t kChoiceKind = 6;
constexpr int32_t kActionKind = 11;
constexpr int32_t kPuttRow = 2;
constexpr int32_t kAnalogStickSwing = 3;
constexpr int32_t kAnalogStickPutt = 3;
constexpr int32_t kStandardPutt = 1;

// The adjustment a tuning row sets, by its place within its position's group of four rows (knee flex,
// hand position, wrist position).
constexpr CrAS_AdjType_e kTuneTypes[3] = {CrAS_AdjKneeFlex, CrAS_AdjArmSpine, CrAS_AdjHand};

PlayerNumber_t CurrentGolfer() {
    GameManager* gm = GameMgr();
    return gm != nullptr ? gm->GetGameData()->GetCurrentGolfer() : 0;
}

// The profile of the current golfer of the game settings; null (with a diagnostic naming the row) when
// that golfer has none, so the mechanic and style rows read 0 and change nothing.
UserInfo* GolferProfile(const char* what) {
    const PlayerNumber_t golfer = CurrentGolfer();
    UserInfo* profile = GetUserInfo(static_cast<unsigned char>(golfer));
    if (profile == nullptr && what != nullptr)
        Diag_Printf("custom swing menu: golfer %d has no profile; the %s stays", static_cast<int>(golfer), what);
    return profile;
}

void SetText(const char* key) {
    // The key is looked up twice, as every row text is; the second look-up returns the text unchanged.
    ZifSetInternalVariable("iTglMenu.ct", Locale_GetString(Locale_GetString(key)));
}

void SetIndexedText(const char* pattern, int32_t value) {
    char key[32];
    std::snprintf(key, sizeof key, pattern, static_cast<int>(value));
    SetText(key);
}

const char* SwingMechanicKey(int32_t style) {
    static const char* const kKeys[4] = {"UI_SitDownSwing", "UI_StandUpSwing_RH_abbrev", "UI_StandUpSwing_LH_abbrev",
                                         "UI_NunChuckSwing"};
    return style >= 0 && style < 4 ? kKeys[style] : nullptr;
}

const char* PuttMechanicKey(int32_t style) {
    static const char* const kKeys[4] = {"UI_Easy", "UI_Standard", "UI_Adv", "UI_NunChuckSwing"};
    return style >= 0 && style < 4 ? kKeys[style] : nullptr;
}

long Percentage(unsigned long position, CrAS_AdjType_e type) {
    long v[kCrASNumAdjTypes] = {0, 0, 0, 0, 0};
    CrAS_FE_GetAdjustPercentages(position, &v[0], &v[1], &v[2], &v[3], &v[4]);
    return v[type];
}

// Sets the putt row's value and whether it can be chosen, then redraws it.
void SetPuttRow(int32_t value, bool enabled) {
    UIMenuToggleItem* item = UIFaceMold::LiveToggleItem(kPuttRow);
    if (item == nullptr) return;
    UIMenuToggle& t = gUIMenuToggle;
    item->value = value;
    t.SetItemEnabled(kPuttRow, enabled);
    item->enabled = enabled ? 1 : 0;
    t.mCursor.UpdateItem(kPuttRow, 0);
}

}  // namespace

int32_t FM_AppendToggleRow(UIFaceMold& e, const char* labelKey, int32_t count, int32_t kind, UIOptionGetter* getter,
                           UIOptionSetter* setter, UIOptionTextGetter* text, UIOptionChange* change) {
    const int32_t n = e.mNumToggleItems;
    if (n < 0 || n >= UIFaceMold::kNumToggleItems) {
        Diag_Printf("face editor: the toggle table is full; row \"%s\" is left out", labelKey);
        return -1;
    }
    UIOptionRow& row = e.mToggleItems[n];
    row.id = n;
    row.labelKey = Locale_GetString(labelKey);
    row.valueCount = count;
    row.initialValue = 0;
    row.kind = kind;
    row.getter = getter;
    row.setter = setter;
    row.textGetter = text;
    row.change = change;
    e.mNumToggleItems = n + 1;
    return n;
}

// ---- the lists --------------------------------------------------------------------------------------------

void UIFaceMold::BuildMenu_CrAS1() {
    ClearToggleRows();
    FM_AppendToggleRow(*this, "UI_SwingMethod", 0, kHeadingKind);
    FM_AppendToggleRow(*this, "UI_SwingMechanic", 3, kChoiceKind, nullptr, nullptr, &GetSwingMechanicText,
                       &CrASToggleSwingMechanic);
    FM_AppendToggleRow(*this, "UI_SwingDiffMstr", 3, kChoiceKind, nullptr, nullptr, &GetPuttMechanicText,
                       &CrASTogglePuttMechanic);
    FM_AppendToggleRow(*this, "UI_Cras", 0, kHeadingKind);
    FM_AppendToggleRow(*this, "UI_FMPos", 101, kSliderKind, &CrASGetPosture, nullptr, nullptr, &CrASChangePosture);
    FM_AppendToggleRow(*this, "UI_FMSwgL", 5, kChoiceKind, &CrASGetSwingLen, nullptr, &GetSwingLenText,
                       &CrASChangeSwingLen);
    FM_AppendToggleRow(*this, "UI_FMSwgS", 4, kChoiceKind, &CrASGetSwingStyle, nullptr, &GetSwingStyleText,
                       &CrASChangeSwingStyle);
}

void UIFaceMold::BuildMenu_CrAS2() {
    ClearToggleRows();
    FM_AppendToggleRow(*this, "UI_CrAS_stage0", 101, kHeadingKind);
    FM_AppendToggleRow(*this, "UI_KnFlx", 101, kSliderKind, nullptr, nullptr, nullptr, &CrASChangeAdjVal);
    static const char* const kStages[4] = {"UI_CrAS_stage1", "UI_CrAS_stage2", "UI_CrAS_stage3", "UI_CrAS_stage4"};
    for (const char* stage : kStages) {
        FM_AppendToggleRow(*this, stage, 101, kHeadingKind);
        FM_AppendToggleRow(*this, "UI_KnFlx", 101, kSliderKind, nullptr, nullptr, nullptr, &CrASChangeAdjVal);
        FM_AppendToggleRow(*this, "UI_HndPos", 101, kSliderKind, nullptr, nullptr, nullptr, &CrASChangeAdjVal);
        FM_AppendToggleRow(*this, "UI_WstPos", 101, kSliderKind, nullptr, nullptr, nullptr, &CrASChangeAdjVal);
    }
    FM_AppendToggleRow(*this, "UI_FMTstSwg", 2, kActionKind);

    // Each tuning row starts at the profile's percentage for its position and adjustment.
    mToggleItems[1].initialValue = static_cast<int32_t>(Percentage(0, CrAS_AdjKneeFlex));
    for (int32_t p = 1; p <= 4; ++p)
        for (int32_t k = 0; k < 3; ++k)
            mToggleItems[4 * p - 1 + k].initialValue =
                static_cast<int32_t>(Percentage(static_cast<unsigned long>(p), kTuneTypes[k]));
}

// ---- getters and changers ---------------------------------------------------------------------------------

int32_t CrASGetPosture() { return static_cast<int32_t>(Percentage(0, CrAS_AdjPosture)); }

void CrASChangePosture(int32_t, int32_t value) { CrAS_FE_SetAdjustPercentages(0, CrAS_AdjPosture, value); }

int32_t CrASGetSwingLen() { return static_cast<int32_t>(Percentage(2, CrAS_AdjSwingTop) / 25); }

void CrASChangeSwingLen(int32_t, int32_t value) { CrAS_FE_SetAdjustPercentages(2, CrAS_AdjSwingTop, value * 25L); }

int32_t CrASGetSwingStyle() {
    const UserInfo* profile = GolferProfile(nullptr);
    const CrASInfo_tS* info = profile != nullptr ? profile->GetCrASInfo() : nullptr;
    return info != nullptr ? info->swingType : 0;
}

void CrASChangeSwingStyle(int32_t, int32_t value) {
    if (GolferProfile("swing style") == nullptr) return;
    CrAS_FE_SetSwingType(static_cast<unsigned long>(value));
}

void CrASChangeAdjVal(int32_t row, int32_t value) {
    if (row == 0 || row == 1) {
        CrAS_FE_SetAdjustPercentages(0, CrAS_AdjKneeFlex, value);
        return;
    }
    // Rows 4p - 1, 4p and 4p + 1 tune position p; the headers and the test-swing row tune nothing.
    const int32_t place = row >= 2 && row < UIFaceMold::kPoseRows ? (row - 2) % 4 - 1 : -1;
    if (place < 0) {
        Diag_Printf("custom swing menu: row %d tunes no adjustment; refused", static_cast<int>(row));
        return;
    }
    CrAS_FE_SetAdjustPercentages(static_cast<unsigned long>(UIFaceMold::s_item_to_pos[row]), kTuneTypes[place],
                                 value);
}

// ---- control mechanics ------------------------------------------------------------------------------------

void CrASToggleSwingMechanic(int32_t, int32_t) {
    UserInfo* profile = GolferProfile("swing mechanic");
    if (profile == nullptr) {
        SetText(SwingMechanicKey(0));
        return;
    }
    const PlayerNumber_t golfer = CurrentGolfer();
    switch (profile->mSwingMechanic) {
        case 0:
        case 1:
            profile->mSwingMechanic += 1;
            GLOBALS_SetSwingStyleOfPlayer(profile->mSwingMechanic, golfer);
            break;
        case 2:
            // The analog-stick swing also takes the analog-stick putt; the putt row cannot change then.
            profile->mSwingMechanic = kAnalogStickSwing;
            profile->mPuttMechanic = kAnalogStickPutt;
            GLOBALS_SetSwingStyleOfPlayer(kAnalogStickSwing, golfer);
            GLOBALS_SetPuttStyleOfPlayer(kAnalogStickPutt, golfer);
            SetPuttRow(kAnalogStickPutt, false);
            break;
        default:
            profile->mSwingMechanic = 0;
            profile->mPuttMechanic = kStandardPutt;
            GLOBALS_SetSwingStyleOfPlayer(0, golfer);
            GLOBALS_SetPuttStyleOfPlayer(kStandardPutt, golfer);
            SetPuttRow(kStandardPutt, true);
            break;
    }
    if (const char* key = SwingMechanicKey(profile->mSwingMechanic)) SetText(key);
}

void CrASTogglePuttMechanic(int32_t, int32_t) {
    UserInfo* profile = GolferProfile("putt mechanic");
    if (profile == nullptr) {
        SetText(PuttMechanicKey(0));
        return;
    }
    const int32_t putt = profile->mPuttMechanic;
    if (putt >= 0 && putt < kAnalogStickPutt) {
        profile->mPuttMechanic = (putt + 1) % 3;
        GLOBALS_SetPuttStyleOfPlayer(profile->mPuttMechanic, CurrentGolfer());
    }
    if (const char* key = PuttMechanicKey(profile->mPuttMechanic)) SetText(key);
}

// ---- texts ------------------------------------------------------------------------------------------------

void GetSwingMechanicText(int32_t, int32_t) {
    const UserInfo* profile = GolferProfile(nullptr);
    if (const char* key = SwingMechanicKey(profile != nullptr ? profile->mSwingMechanic : 0)) SetText(key);
}

void GetPuttMechanicText(int32_t, int32_t) {
    const UserInfo* profile = GolferProfile(nullptr);
    if (const char* key = PuttMechanicKey(profile != nullptr ? profile->mPuttMechanic : 0)) SetText(key);
}

void GetSwingLenText(int32_t, int32_t value) { SetIndexedText("UI_CrAS_Len%d", value); }

void GetSwingStyleText(int32_t, int32_t value) { SetIndexedText("UI_CrAS_Style%d", value); }
