// The appearance lists of the create-a-golfer editor: basics, hair and skin, body shape, mouth-chin-jaw,
// cheek-brow and nose-eyes, and the logo placement rows of the tattoo screen. Each list is a table of
// rows; a row that only one gender has is left out for the other, so a row's index counts only the rows
// of the golfer's own gender.
#include <algorithm>
#include <iterator>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "character/Character.h"
#include "character/SkinPart.h"
#include "core/HashString.h"
#include "core/Locale.h"
#include "createplayer/CrAPApply.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/LogoDesign.h"
#include "customise/UIFaceMold.h"
#include "platform/base/Diag.h"
#include "ui/UIMenuVert.h"
#include "uiruntime/ZifAPI.h"

namespace {

// AppendRows switches on this type. Asset and Color rows go to the editor's own add functions,
// while the other five are described by an FMToggleBinding. The type alone picks the binding kind,
// not the prefix of the layer name: UI_FMWeath is bound as a tint although its layer is called
// "blendBaseLayer".
enum class RowType { Asset, Color, Slider, Tint, Blend, TintBlend, Feature };
// kMale and kFemale match the golfer's gender value. kBoth is negative, so it can't equal an
// unsigned gender and has to be tested on its own.
constexpr int8_t kBoth = -1, kMale = 0, kFemale = 1;

// One appearance row: for asset rows `number` is the category and `extra` the unlocked-only flag; for
// slider rows `number` is the slider id; for feature rows `number` is the feature selector and `extra`
// its number of states. `first` and `second` name the face-blend layers or features.
struct RowSpec {
    // Not unique within a list: kCheekBrow and kMouthChinJaw use some labels twice, so a row can't
    // be looked up by its label.
    const char* label;
    RowType type;
    // Color rows use this and `extra` the same way as asset rows do. Tint, blend and tint-blend
    // rows ignore both.
    int32_t number;
    int32_t extra;
    // Tint, blend and tint-blend rows need this name, since it becomes their main key; `second`
    // may be null.
    const char* first;
    const char* second;
    int8_t gender;
};

// The four male-only rows shift what follows them: UI_FMSknCl is row 7 for a male golfer but row 3
// for a female one. Code that picks a row by number must take the gender into account.
constexpr RowSpec kHairSkin[] = {
    {"UI_FMHairS", RowType::Asset, 3, 0, nullptr, nullptr, kBoth},
    {"UI_FMHairL", RowType::Slider, 45, 0, nullptr, nullptr, kBoth},
    {"UI_FMHSd", RowType::Asset, 6, 0, nullptr, nullptr, kMale},
    {"UI_FMHCol", RowType::Color, 14, 1, nullptr, nullptr, kBoth},
    {"UI_FMMus", RowType::Asset, 5, 0, nullptr, nullptr, kMale},
    {"UI_FMBrd", RowType::Asset, 4, 0, nullptr, nullptr, kMale},
    {"UI_FMFacHrCl", RowType::Color, 15, 1, nullptr, nullptr, kMale},
    {"UI_FMSknCl", RowType::Tint, 0, 0, "tintmrhSkinColor", nullptr, kBoth},
    {"UI_FMSknTn", RowType::Tint, 0, 0, "tintmrhSkinTemp", nullptr, kBoth},
    {"UI_FMWeath", RowType::Tint, 0, 0, "blendBaseLayer", nullptr, kBoth},
    {"UI_FMAgSpts", RowType::Blend, 0, 0, "blendmrhFcAgeSpot", nullptr, kBoth},
    {"UI_FMBlm", RowType::Blend, 0, 0, "blendmrhFcAcne", nullptr, kBoth},
    {"UI_FMFrk", RowType::Blend, 0, 0, "blendmrhFcFreckL", "blendmrhFcFreckH", kBoth},
    {"UI_FMLgh", RowType::Feature, 0, 4, "Group9TEX", nullptr, kBoth},
};

// The eye rows up to the eye bags, then the rest: the eye menus mark the eye feature in between.
constexpr RowSpec kNoseEyesFirst[] = {
    {"UI_FMClr", RowType::Color, 11, 0, nullptr, nullptr, kBoth},
    {"UI_FMLsh", RowType::Color, 21, 0, nullptr, nullptr, kFemale},
    {"UI_FMLdDf", RowType::Blend, 0, 0, "blendmrhFcEyeArch", nullptr, kBoth},
    {"UI_FMBg", RowType::Blend, 0, 0, "group2TEX", nullptr, kBoth},
};
// These rows continue the numbering of kNoseEyesFirst, which yields three rows for a male golfer
// and four for a female one, so UI_FMCrwFt is row 3 or row 4.
constexpr RowSpec kNoseEyesRest[] = {
    {"UI_FMCrwFt", RowType::Blend, 0, 0, "blendmrhFcEyeCrow", nullptr, kBoth},
    {"UI_FMCrn", RowType::Blend, 0, 0, "blendmrhFcEyeAngl", nullptr, kBoth},
    {"UI_FMDrk", RowType::Blend, 0, 0, "blendmrhFcEyeDeep", nullptr, kBoth},
    {"UI_FMBrg", RowType::Blend, 0, 0, "blendmrhFcNosBrid", nullptr, kBoth},
    {"UI_FMEyeL", RowType::TintBlend, 0, 0, "tintmrhFcEyeline", "blendmrhFcEyeline", kFemale},
    {"UI_FMEShd", RowType::TintBlend, 0, 0, "tintmrhFcEyeshad", "blendmrhFcEyeshad", kFemale},
    {"UI_FMNstD", RowType::Blend, 0, 0, "blendmrhFcNosDefi", nullptr, kBoth},
    {"UI_FMMl", RowType::Feature, 1, 4, "blendmrhFcMolLnos", "blendmrhFcMolRnos", kBoth},
};

// The two UI_FMMl rows share selector 1 and the two UI_FMScr rows share selector 2, so only the
// feature names in `first` and `second` tell them apart.
constexpr RowSpec kCheekBrow[] = {
    {"UI_FMEyBrwW", RowType::Blend, 0, 0, "blendmrhFcCheWrin", nullptr, kBoth},
    {"UI_FMLwPd", RowType::Blend, 0, 0, "blendmrhFcCheChub", nullptr, kBoth},
    {"UI_FMLpDmps", RowType::Blend, 0, 0, "blendmrhFcCheDimp", nullptr, kBoth},
    {"UI_FMBlsh", RowType::TintBlend, 0, 0, "tintmrhFcBlush", "blendmrhFcBlush", kFemale},
    {"UI_FMMl", RowType::Feature, 1, 4, "blendmrhFcMolLche", "blendmrhFcMolRche", kBoth},
    {"UI_FMScr", RowType::Feature, 2, 4, "blendmrhFcScrLche", "blendmrhFcScrRche", kMale},
    {"UI_FMEyBrw", RowType::Asset, 16, 0, nullptr, nullptr, kBoth},
    {"UI_FMEyBrwW", RowType::Blend, 0, 0, "blendmrhFcForWrin", nullptr, kBoth},
    {"UI_FMEyBrwBB", RowType::Blend, 0, 0, "blendmrhFcForBone", nullptr, kBoth},
    {"UI_FMMl", RowType::Feature, 1, 4, "blendmrhFcMolLfor", "blendmrhFcMolRfor", kBoth},
    {"UI_FMScr", RowType::Feature, 2, 4, "blendmrhFcScrLfor", "blendmrhFcScrRFor", kMale},
};

// The male-only and female-only rows move the later ones: UI_FMChD1 is row 5 for a male golfer and
// row 8 for a female one. UI_FMChD2 has three states where the other feature rows have four.
constexpr RowSpec kMouthChinJaw[] = {
    {"UI_FMTth", RowType::Asset, 22, 1, nullptr, nullptr, kBoth},
    {"UI_FMLpDmp", RowType::Blend, 0, 0, "blendmrhFcMthFiltr", nullptr, kBoth},
    {"UI_FMLpWrk", RowType::Blend, 0, 0, "blendmrhFcMthWrin", nullptr, kBoth},
    {"UI_FMMl", RowType::Feature, 1, 4, "blendmrhFcMolLlip", "blendmrhFcMolRlip", kBoth},
    {"UI_FMScr", RowType::Feature, 2, 4, "blendmrhFcScrLlip", "blendmrhFcScrRlip", kMale},
    {"UI_FMUpStk", RowType::TintBlend, 0, 0, "tintmrhFcLipCtop", "blendmrhFcLipCtop", kFemale},
    {"UI_FMLwStk", RowType::TintBlend, 0, 0, "tintmrhFcLipCbot", "blendmrhFcLipCbot", kFemale},
    {"UI_FMLpGs", RowType::Blend, 0, 0, "blendmrhFcLipGreg", nullptr, kFemale},
    {"UI_FMLpLn", RowType::TintBlend, 0, 0, "tintmrhFcLipLreg", "blendmrhFcLipLreg", kFemale},
    {"UI_FMChD1", RowType::Feature, 3, 4, "Group3TEX", nullptr, kBoth},
    {"UI_FMChD2", RowType::Feature, 4, 3, "Group1TEX", nullptr, kBoth},
    {"UI_FMMl", RowType::Feature, 1, 4, "blendmrhFcMolLchi", "blendmrhFcMolRchi", kBoth},
    {"UI_FMScr", RowType::Feature, 2, 4, "blendmrhFcScrLChn", "blendmrhFcScrRChn", kMale},
};

// 101 values cover 0 to 100 with both ends included.
constexpr int32_t kSliderValues = 101;
constexpr int32_t kSliderRowKind = 8;
constexpr int32_t kListRowKind = 6;
constexpr int32_t kChoiceRowKind = 9;
constexpr int32_t kSwatchRowKind = 7;
constexpr int32_t kGraphRowKind = 13;
constexpr int32_t kClothesLocations = 7;
// Locations 0 to 6 belong to the clothes rows and the body rows start right after them, so this
// has to stay equal to kClothesLocations.
constexpr int32_t kFirstBodyLocation = 7;

// Adds the rows of one table after those already in the editor, so a builder clears the list first
// and may then call this more than once, as BuildMenu_NoseEyes does. N comes from the array
// itself, so a table can grow without a separate count to update.
template <size_t N>
void AppendRows(UIFaceMold& editor, const RowSpec (&rows)[N], uint8_t gender) {
    for (const RowSpec& r : rows) {
        if (r.gender != kBoth && r.gender != gender) continue;
        // A fresh zeroed binding for each row keeps keys and feature names of the previous row
        // from leaking into this one.
        FMToggleBinding b{};
        switch (r.type) {
            case RowType::Asset:
                editor.AddMenuItemCrAP_Text(r.label, static_cast<short>(r.number), static_cast<signed char>(r.extra));
                continue;
            case RowType::Color:
                editor.AddMenuItemCrAP_Color(r.label, static_cast<short>(r.number), static_cast<signed char>(r.extra));
                continue;
            case RowType::Slider:
                // A slider row needs only its slider id as the key; the second key and the feature
                // names stay zero.
                b.kind = kBindBodySlider;
                b.key = static_cast<uint32_t>(r.number);
                editor.AddBoundToggleRow(r.label, b, kSliderValues, kSliderRowKind, nullptr);
                continue;
            case RowType::Tint:
            case RowType::Blend:
            case RowType::TintBlend:
                b.kind = r.type == RowType::Tint ? kBindTint : r.type == RowType::Blend ? kBindBlend : kBindTintBlend;
                b.key = AddrOf(r.first);
                // Zero stands for no second layer. UI_FMFrk is a plain blend that does use two
                // layers.
                b.secondKey = r.second != nullptr ? AddrOf(r.second) : 0;
                editor.AddBoundToggleRow(r.label, b, kSliderValues, kSliderRowKind, nullptr);
                continue;
            case RowType::Feature:
                b.kind = kBindFeatureState;
                b.key = static_cast<uint32_t>(r.number);
                // The state count travels in the binding as a single byte, while the row below
                // gets it unmasked. The two agree only up to 255: a count of 300 would be 44 in
                // the binding and 300 in the row.
                b.secondKey = static_cast<uint32_t>(r.extra) & 0xFFu;
                // The names are kept as raw pointers. They point to string literals in the tables,
                // which outlive this local binding.
                b.firstFeature = r.first;
                b.secondFeature = r.second;
                editor.AddBoundToggleRow(r.label, b, r.extra, kListRowKind, &FMGetMenuCrAPSpecialText);
                continue;
        }
    }
}

// An unbound row with its own callbacks.
UIOptionRow& AppendRow(UIFaceMold& editor, const char* labelKey, int32_t kind, int32_t count, int32_t value) {
    // The current count is both the slot and the row's id, so ids run from 0 without gaps in a
    // freshly cleared list.
    const int32_t n = editor.mNumToggleItems;
    UIOptionRow& row = editor.mToggleItems[n];
    // Slots are reused from one list to the next, so the reset drops callbacks and values the
    // earlier row may have left here.
    row = UIOptionRow{};
    row.id = n;
    // Holds what Locale_GetString returns for the key, not the key that was passed in.
    row.labelKey = Locale_GetString(labelKey);
    row.valueCount = count;
    row.initialValue = value;
    row.kind = kind;
    editor.mNumToggleItems = n + 1;
    // The reference is to the slot in the list itself, so callbacks the caller sets on it take
    // effect there.
    return row;
}

// Gives null when there is no user manager or no current user, so each caller has to test the
// result or fall back to defaults.
CrAPInfo_t* CurrentCrAP() {
    UserInfo* profile = USERMgr() != nullptr ? USERMgr()->GetCurrentUserInfo() : nullptr;
    return profile != nullptr ? profile->GetCrAPInfo() : nullptr;
}

// The chosen user logo (the designer's logo number), 0 without a designer record.
int32_t ChosenLogo() { return gFE_LogoDesignMgr != nullptr ? gFE_LogoDesignMgr->logoNumber : 0; }

void ChangeLogoPlace(int32_t location, int32_t value) {
    // Part number 0 clears the location, so logos are shifted up by one: logo 4 is turned on as 5,
    // and without a designer record the choice falls back to logo 0, turned on as 1.
    FE_CrAP_TurnOnPart(17, location, value != 0 ? ChosenLogo() + 1 : 0, 1);
}

void LogoPlaceText(int32_t location) {
    // The text goes out through a UI variable instead of a return value. It follows what the
    // golfer model shows now, not the value held in the row.
    ZifSetInternalVariable("iTglMenu.ct",
                           Locale_GetString(Locale_GetString(FM_LogoLocationPlaced(location) ? "UI_LogoPlaced"
                                                                                             : "UI_LogoNotPlaced")));
}

}  // namespace

// ---- face-graph sliders ---------------------------------------------------------------------------------

namespace {
// Marks a place in a group that has no slider. The entry stays in the table so that the others
// keep their positions among the four.
constexpr int32_t kNone = UIFaceMold::kNoSlider;
}  // namespace

// The male and female tables differ in groups 3, 7, 8, 11 and 12; group 11 drives no slider of a male golfer.
const UIFaceMold::GraphSlider UIFaceMold::ag_sliders_male[kGraphGroups][4] = {
    {{16, 1}, {22, 1}, {17, 1}, {19, 0}},       {{15, 1}, {13, 1}, {21, 1}, {14, 0}},
    {{40, 1}, {41, 1}, {43, 1}, {42, 0}},       {{0, 1}, {2, 1}, {1, 1}, {kNone, 0}},
    {{23, 1}, {24, 1}, {29, 1}, {26, 0}},       {{27, 1}, {28, 1}, {25, 1}, {kNone, 0}},
    {{30, 1}, {32, 1}, {31, 1}, {33, 0}},       {{35, 1}, {34, 1}, {37, 1}, {36, 0}},
    {{11, 1}, {10, 1}, {38, 1}, {71, 0}},       {{9, 1}, {7, 1}, {4, 1}, {3, 0}},
    {{5, 1}, {6, 1}, {kNone, 0}, {8, 0}},       {{kNone, 0}, {kNone, 0}, {kNone, 0}, {kNone, 0}},
    {{46, 1}, {48, 1}, {52, 1}, {53, 0}},       {{47, 1}, {49, 1}, {54, 1}, {55, 0}},
    {{62, 1}, {kNone, 0}, {kNone, 0}, {57, 0}},
};
// Group 11 has sliders here, which is why the female body shape list starts one group earlier.
// Some ids also change group: slider 48 is in group 11 here but in group 12 of the male table.
const UIFaceMold::GraphSlider UIFaceMold::ag_sliders_female[kGraphGroups][4] = {
    {{16, 1}, {22, 1}, {17, 1}, {19, 0}},       {{15, 1}, {13, 1}, {21, 1}, {14, 0}},
    {{40, 1}, {41, 1}, {43, 1}, {42, 0}},       {{0, 1}, {kNone, 0}, {1, 1}, {kNone, 0}},
    {{23, 1}, {24, 1}, {29, 1}, {26, 0}},       {{27, 1}, {28, 1}, {25, 1}, {kNone, 0}},
    {{30, 1}, {32, 1}, {31, 1}, {33, 0}},       {{35, 1}, {34, 1}, {kNone, 0}, {36, 0}},
    {{11, 1}, {10, 1}, {38, 1}, {kNone, 0}},    {{9, 1}, {7, 1}, {4, 1}, {3, 0}},
    {{5, 1}, {6, 1}, {kNone, 0}, {8, 0}},       {{60, 1}, {59, 1}, {61, 1}, {48, 0}},
    {{70, 1}, {52, 1}, {kNone, 0}, {53, 0}},    {{47, 1}, {49, 1}, {54, 1}, {55, 0}},
    {{62, 1}, {kNone, 0}, {kNone, 0}, {57, 0}},
};

// ---- the shown lists -----------------------------------------------------------------------------------

void UIFaceMold::BuildMenu_HairSkin() {
    const uint8_t gender = CurrentGolferGender();
    ClearToggleRows();
    mCanRandomize = 1;
    AppendRows(*this, kHairSkin, gender);
}

void UIFaceMold::BuildMenu_NoseEyes() {
    const uint8_t gender = CurrentGolferGender();
    ClearToggleRows();
    mCanRandomize = 1;
    AppendRows(*this, kNoseEyesFirst, gender);
    // Opening this menu therefore also writes to the golfer's record. Without a record the mark is
    // skipped and the rows are still built.
    if (CrAPInfo_t* info = CurrentCrAP()) info->toggles[0] = 1;
    AppendRows(*this, kNoseEyesRest, gender);
}

void UIFaceMold::BuildMenu_CheekBrow() {
    const uint8_t gender = CurrentGolferGender();
    ClearToggleRows();
    mCanRandomize = 1;
    AppendRows(*this, kCheekBrow, gender);
}

void UIFaceMold::BuildMenu_MouthChinJaw() {
    const uint8_t gender = CurrentGolferGender();
    ClearToggleRows();
    mCanRandomize = 1;
    AppendRows(*this, kMouthChinJaw, gender);
}

void UIFaceMold::BuildMenu_BodyShape() {
    const uint8_t gender = CurrentGolferGender();
    ClearToggleRows();
    mCanRandomize = 0;
    // Any nonzero gender selects the female labels here, while AppendRows compares with the exact
    // value.
    const char* const(*labels)[3] = gender != 0 ? ag_labels_female : ag_labels_male;
    // The groups run to the end of the table, giving four rows for a female golfer and three for a
    // male one. Row 0 is thus group 11 or group 12, and that offset is needed to get from a row
    // back to its group.
    for (int32_t group = gender != 0 ? 11 : 12; group < kGraphGroups; ++group) {
        UIOptionRow& row = AppendRow(*this, labels[group][0], kGraphRowKind, kSliderValues, 0);
        row.change = &FMCrAPToggleChangeEmpty;
    }
}

void UIFaceMold::BuildMenu_Basics() {
    const CrAPInfo_t* info = CurrentCrAP();
    ClearToggleRows();
    mCanRandomize = 1;
    mDiffWarningShown = 0;
    // Without a golfer record the list is still built, with age 23 and with zero for gender,
    // height and handedness.
    const int32_t age = info != nullptr ? static_cast<int32_t>(info->age) : 23;
    // The row's 73 values stand for ages 8 to 80, so the value is the age less 8: age 23 starts at
    // 15.
    UIOptionRow& ageRow = AppendRow(*this, "UI_Age", kChoiceRowKind, 73, age - 8);
    ageRow.setter = &FM_SetAge;
    ageRow.textGetter = &GetAgeText;
    AppendRow(*this, "UI_Gndr", kChoiceRowKind, 2, info != nullptr && info->gender != 0 ? 1 : 0).change = &ChangedGender;
    // The swatch row always starts at the middle tone.
    sFE_CrAP_SkinToneIndex = 4;
    // The starting value 4 has to match the index set just above, or the row and the stored tone
    // would disagree when the list opens.
    UIOptionRow& skin = AppendRow(*this, "UI_SknCl", kSwatchRowKind, 10, 4);
    skin.setter = &SetSkinColor;
    skin.textGetter = &RefreshSkinColors;
    const int32_t height = info != nullptr ? info->sliders[62] : 0;
    UIOptionRow& heightRow =
        AppendRow(*this, "UI_Ht", kChoiceRowKind, 25, static_cast<int32_t>(height * 24 / 100.0f + 0.5f));
    heightRow.setter = &FM_SetHeight;
    heightRow.textGetter = &GetHeightText;
    AppendRow(*this, "UI_Hnd", kChoiceRowKind, 2, info != nullptr && info->leftHanded != 0 ? 1 : 0).change =
        &ChangedHandedness;
    // Starts at value 0 on each build, since the golfer's record is not consulted for it.
    UIOptionRow& difficulty = AppendRow(*this, "UI_Difficulty", kChoiceRowKind, 5, 0);
    difficulty.setter = &FM_SetDifficulty;
    difficulty.change = &ChangedDifficulty;
}

void UIFaceMold::BuildMenu_LogoPlaceClothes() {
    // The order matters: the callbacks use the row number directly as the logo location, so entry
    // i has to describe location i of gFE_UserLogoLocations.
    static const char* const kLabels[kClothesLocations] = {"UI_FMShtFt", "UI_FMShtBk", "UI_FMShtArm", "UI_FMHtFt",
                                                          "UI_FMHtBk",  "UI_FMLtGv",  "UI_FMRtGv"};
    ClearToggleRows();
    for (const char* label : kLabels) {
        UIOptionRow& row = AppendRow(*this, label, kListRowKind, 2, 0);
        row.textGetter = &GetLogoPlaceClothesText;
        row.change = &ChangeLogoPlaceClothes;
    }
    // Replaces the zero given to each row above with the real state. Row and location share the
    // index because the list was cleared first and holds only these rows.
    for (int32_t i = 0; i < kClothesLocations; ++i) mToggleItems[i].initialValue = FM_LogoLocationPlaced(i) ? 1 : 0;
}

// ---- logo placement -------------------------------------------------------------------------------------

bool FM_LogoLocationPlaced(int32_t location) {
    // The location indexes gFE_UserLogoLocations below, so values outside the table are turned
    // away first.
    if (location < 0 || location >= kFE_NumUserLogoLocations) return false;
    // Each step down to the body skin may be missing, for example when no golfer is in the current
    // slot. The answer is then "not placed".
    const FE_sGolferSlot* slot = FE_gCharRenderMgr != nullptr ? FE_gCharRenderMgr->currentSlot : nullptr;
    TCharacter* golfer = slot != nullptr ? slot->character : nullptr;
    const TSkin* body = golfer != nullptr ? golfer->skins[0] : nullptr;
    if (body == nullptr) return false;
    HashString name;
    name.Set(gFE_UserLogoLocations[location]);
    // A negative index means the skin has no texture of that name, so it is tested before it is
    // used on the states.
    const int32_t t = SkinPart_GetTextureByHash(body, name);
    const SkinPart_StatePair* states = body->textureStates[kStateBufferAll].get();
    // A location's texture shows logo n + 1 when a logo is placed there; state 0 is the empty texture.
    return t >= 0 && states != nullptr && states[t].state > 0;
}

void ChangeLogoPlaceClothes(int32_t row, int32_t value) { ChangeLogoPlace(row, value); }
// Body rows count from 0 in their own list: row 0 is location 7, row 2 is location 9.
// GetLogoPlaceBodyText has to add the same offset, or the text would describe another place than
// the one changed.
void ChangeLogoPlaceBody(int32_t row, int32_t value) { ChangeLogoPlace(row + kFirstBodyLocation, value); }
// The value argument is ignored, as LogoPlaceText looks up the state itself.
void GetLogoPlaceClothesText(int32_t row, int32_t) { LogoPlaceText(row); }
void GetLogoPlaceBodyText(int32_t row, int32_t) { LogoPlaceText(row + kFirstBodyLocation); }
