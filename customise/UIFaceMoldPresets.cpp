// The editor's head-start preset lists and the application of a preset: each list is built like a shown
// appearance list, then every row's change function is fed the preset's next byte, so a preset moves the
// same sliders, layers, features and items the player would.
#include "customise/UIFaceMoldPresets.h"

#include <cstring>

#include "career/UserInfo.h"
#include "core/Locale.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FECrAPLoader.h"
#include "customise/UIFaceMold.h"
#include "platform/base/Diag.h"

namespace {

// Static tables describe each preset list row by row, and BuildPresetList turns one table into
// editor rows and bindings for the golfer's gender. ApplyHeadStartPreset builds the lists in order
// and hands each row the next byte of the preset through its change function. The order of the
// tables and of their rows is therefore the layout of the preset bytes: adding, removing or moving
// a row shifts the bytes after it. kSkips names rows by their position in the built list, so it
// depends on that order too. Part requests made on the way are started as one group at the end.
constexpr uint8_t M = kPresetMale;
constexpr uint8_t F = kPresetFemale;
constexpr uint8_t B = kPresetBoth;

// The meaning of the number after the kind depends on that kind: here and in Colour it is a
// catalogue category, in Slider a slider id, in Feature a selector.
constexpr FMPresetRow Asset(const char* label, int32_t category, uint8_t g, uint8_t unlocked = 0) {
    return {label, kPresetAsset, category, nullptr, nullptr, 0, unlocked, g};
}
constexpr FMPresetRow Colour(const char* label, int32_t category, uint8_t g, uint8_t unlocked = 0) {
    return {label, kPresetAssetColour, category, nullptr, nullptr, 0, unlocked, g};
}
// The same ids are used by GM_vSetCRAPSlider, so slider 62 here is the height that FM_SetHeight
// sets.
constexpr FMPresetRow Slider(const char* label, int32_t slider, uint8_t g) {
    return {label, kPresetSlider, slider, nullptr, nullptr, 0, 0, g};
}
// Tint rows are bound by layer name, so their number stays 0 and is not read.
constexpr FMPresetRow Tint(const char* label, const char* layer, uint8_t g) {
    return {label, kPresetTint, 0, layer, nullptr, 0, 0, g};
}
// Needs two layers: the tint becomes the binding's first key and the blend its second.
constexpr FMPresetRow TintHeld(const char* label, const char* tint, const char* blend, uint8_t g) {
    return {label, kPresetTintHeld, 0, tint, blend, 0, 0, g};
}
// The second layer is optional; when left out it is null and the binding's second key becomes 0.
constexpr FMPresetRow Blend(const char* label, const char* first, uint8_t g, const char* second = nullptr) {
    return {label, kPresetBlend, 0, first, second, 0, 0, g};
}
// The number of states travels in the count field and limits the row's values: 4 states take the
// values 0 to 3. The second name is null where one feature is enough.
constexpr FMPresetRow Feature(const char* label, int32_t selector, int32_t states, const char* first,
                              const char* second, uint8_t g) {
    return {label, kPresetFeature, selector, first, second, states, 0, g};
}

// A male golfer gets all 14 rows and a female golfer 10, so the same row can sit at different
// positions: UI_FMSknCl is row 7 for him and row 3 for her.
const FMPresetRow kHairSkin[] = {
    Asset("UI_FMHairS", 3, B),
    Slider("UI_FMHairL", 45, B),
    Asset("UI_FMHSd", 6, M),
    Colour("UI_FMHCol", 14, B, 1),
    Asset("UI_FMMus", 5, M),
    Asset("UI_FMBrd", 4, M),
    Colour("UI_FMFacHrCl", 15, M, 1),
    Tint("UI_FMSknCl", "tintmrhSkinColor", B),
    Tint("UI_FMSknTn", "tintmrhSkinTemp", B),
    Tint("UI_FMWeath", "blendBaseLayer", B),
    Blend("UI_FMAgSpts", "blendmrhFcAgeSpot", B),
    Blend("UI_FMBlm", "blendmrhFcAcne", B),
    Blend("UI_FMFrk", "blendmrhFcFreckL", B, "blendmrhFcFreckH"),
    Feature("UI_FMLgh", 0, 4, "Group9TEX", nullptr, B),
};

// The three female rows make this 15 rows for her and 12 for him; the last two are the ones kSkips
// leaves alone.
const FMPresetRow kEyes[] = {
    Colour("UI_FMClr", 11, B),
    Slider("UI_FMSz", 16, B),
    Slider("UI_FMSt", 22, B),
    Slider("UI_FMRot", 21, B),
    Slider("UI_FMUp", 17, B),
    Slider("UI_FMLWr", 19, B),
    Colour("UI_FMLsh", 21, F),
    Blend("UI_FMLdDf", "blendmrhFcEyeArch", B),
    Blend("UI_FMBg", "group2TEX", B),
    Blend("UI_FMCrwFt", "blendmrhFcEyeCrow", B),
    Blend("UI_FMCrn", "blendmrhFcEyeAngl", B),
    Blend("UI_FMDrk", "blendmrhFcEyeDeep", B),
    Blend("UI_FMBrg", "blendmrhFcNosBrid", B),
    TintHeld("UI_FMEyeL", "tintmrhFcEyeline", "blendmrhFcEyeline", F),
    TintHeld("UI_FMEShd", "tintmrhFcEyeshad", "blendmrhFcEyeshad", F),
};

const FMPresetRow kBrow[] = {
    Asset("UI_FMEyBrw", 16, B),
    Slider("UI_FMEyBrwD", 13, B),
    Slider("UI_FMEyBrwS", 14, B),
    Slider("UI_FMEyBrwH", 15, B),
    Blend("UI_FMEyBrwW", "blendmrhFcForWrin", B),
    Blend("UI_FMEyBrwBB", "blendmrhFcForBone", B),
    Feature("UI_FMMl", 1, 4, "blendmrhFcMolLfor", "blendmrhFcMolRfor", B),
    Feature("UI_FMScr", 2, 4, "blendmrhFcScrLfor", "blendmrhFcScrRFor", M),
};

const FMPresetRow kFaceHead[] = {
    Slider("UI_FMFlns", 0, B), Slider("UI_FMFS", 1, B), Slider("UI_FMSs", 43, B), Slider("UI_FMBl", 2, M),
    Slider("UI_FMHW", 41, B),  Slider("UI_FMHH", 40, B), Slider("UI_FMHL", 42, B),
};

// For a female golfer this list has 15 rows. Rows 11 to 13 are skipped by kSkips, while the last,
// UI_FMLpLn at 14, does take its preset byte.
const FMPresetRow kMouth[] = {
    Slider("UI_FMMthW", 34, B),
    Slider("UI_FMMthD", 36, B),
    Slider("UI_FMUpLp", 30, B),
    Slider("UI_FMLwLp", 31, B),
    Slider("UI_FMUpLpS", 32, B),
    Slider("UI_FMLwLpS", 33, B),
    Slider("UI_FMMthC", 35, B),
    Slider("UI_FMBt", 37, M),
    Asset("UI_FMTth", 22, B, 1),
    Blend("UI_FMLpDmp", "blendmrhFcMthFiltr", B),
    Blend("UI_FMLpWrk", "blendmrhFcMthWrin", B),
    Feature("UI_FMMl", 1, 4, "blendmrhFcMolLlip", "blendmrhFcMolRlip", B),
    Feature("UI_FMScr", 2, 4, "blendmrhFcScrLlip", "blendmrhFcScrRlip", M),
    TintHeld("UI_FMUpStk", "tintmrhFcLipCtop", "blendmrhFcLipCtop", F),
    TintHeld("UI_FMLwStk", "tintmrhFcLipCbot", "blendmrhFcLipCbot", F),
    Blend("UI_FMLpGs", "blendmrhFcLipGreg", F),
    TintHeld("UI_FMLpLn", "tintmrhFcLipLreg", "blendmrhFcLipLreg", F),
};

const FMPresetRow kNose[] = {
    Slider("UI_FMLng", 23, B),
    Slider("UI_FMWdt", 24, B),
    Slider("UI_FMDpt", 28, B),
    Slider("UI_FMTp", 25, B),
    Slider("UI_FMSlp", 27, B),
    Slider("UI_FMNstH", 29, B),
    Slider("UI_FMNstW", 26, B),
    Blend("UI_FMNstD", "blendmrhFcNosDefi", B),
    Feature("UI_FMMl", 1, 4, "blendmrhFcMolLnos", "blendmrhFcMolRnos", B),
};

// Rows 1 and 2 are the same slider under a female and a male label.
const FMPresetRow kCheekEar[] = {
    Slider("UI_FMShp", 10, B),
    Slider("UI_Chin1_3", 11, F),
    Slider("UI_FMDtl", 11, M),
    Blend("UI_FMEyBrwW", "blendmrhFcCheWrin", B),
    Blend("UI_FMLwPd", "blendmrhFcCheChub", B),
    Blend("UI_FMLpDmps", "blendmrhFcCheDimp", B),
    TintHeld("UI_FMBlsh", "tintmrhFcBlush", "blendmrhFcBlush", F),
    Slider("UI_FMErSz", 38, B),
    Slider("UI_FMErShp", 71, M),
    Feature("UI_FMMl", 1, 4, "blendmrhFcMolLche", "blendmrhFcMolRche", B),
    Feature("UI_FMScr", 2, 4, "blendmrhFcScrLche", "blendmrhFcScrRche", M),
};

// The two chin details are rows 3 and 4 for both genders, but kSkips names them for the male
// golfer alone, so a female golfer's are set by the preset.
const FMPresetRow kChinJaw[] = {
    Slider("UI_FMChW", 8, B),
    Slider("UI_FMChL", 9, B),
    Slider("UI_FMChS", 7, B),
    Feature("UI_FMChD1", 3, 4, "Group3TEX", nullptr, B),
    Feature("UI_FMChD2", 4, 3, "Group1TEX", nullptr, B),
    Slider("UI_FMJS", 5, B),
    Slider("UI_FMJW", 6, B),
    Feature("UI_FMMl", 1, 4, "blendmrhFcMolLchi", "blendmrhFcMolRchi", B),
    Feature("UI_FMScr", 2, 4, "blendmrhFcScrLChn", "blendmrhFcScrRChn", M),
    Slider("UI_FMNkLng", 4, B),
    Slider("UI_FMNkShp", 3, B),
};

// Written out in full because these rows have neither key nor layer; AppendRow sets them up by
// kind alone.
const FMPresetRow kVoice[] = {
    {"UI_FMVcS", kPresetVoice, 0, nullptr, nullptr, 0, 0, B},
    {"UI_FMVcP", kPresetPitch, 0, nullptr, nullptr, 0, 0, B},
};

const FMPresetRow kUpperBody[] = {
    Slider("UI_Ht", 62, B),
    Slider("UI_UpBdM", 46, M),
    Slider("UI_FMChsSz", 59, F),
    Slider("UI_FMChsH", 60, F),
    Slider("UI_FMChsS", 61, F),
    Slider("UI_FMShdW", 48, B),
    Slider("UI_FMUpArM", 47, B),
    Slider("UI_FMFrMs", 49, B),
    Slider("UI_FMMid", 52, B),
    Blend("UI_FMMscTn", "blendmrhArTone", M),
};

const FMPresetRow kLowerBody[] = {
    Slider("UI_FMHpW", 53, B),  Slider("UI_FMUpLg", 54, B), Slider("UI_FMLwLg", 55, B),
    Slider("UI_FMFtSz", 57, B), Slider("UI_FMBtm", 70, F),   Blend("UI_FMMscTn", "blendmrhLgTone", M),
};

// Takes the count from the array itself, so a row added to a table is counted without further
// edits.
template <size_t N>
constexpr FMPresetList List(const char* name, const FMPresetRow (&rows)[N]) {
    return {name, rows, static_cast<int32_t>(N)};
}

// The rows a preset leaves alone, by list, as row indices of the golfer's own list.
struct SkipEntry {
    // The index into gFMPresetLists.
    int32_t list;
    // The position after the other gender's rows have been dropped, not the position in the table.
    int32_t row;
    bool female;
};
// Skipped rows still use up their preset byte. Any change to a table's rows has to be carried over
// here, for each gender on its own, or the wrong rows are left alone.
constexpr SkipEntry kSkips[] = {
    {0, 7, false}, {0, 8, false}, {0, 3, true},   {0, 4, true},   // skin colour and tone
    {1, 13, true}, {1, 14, true},                                   // eye-liner, eye shadow
    {4, 11, true}, {4, 12, true}, {4, 13, true},                    // lipsticks and gloss
    {6, 5, true},                                                   // blush
    {7, 3, false}, {7, 4, false},                                   // a male golfer's chin details
    {8, 0, false}, {8, 1, false}, {8, 0, true}, {8, 1, true},       // voice
    {9, 0, false}, {9, 0, true},                                    // height
};

CrAPInfo_t* ProfileCrAP() {
    UserInfo* u = GetCurrentUserInfo();
    return u != nullptr ? u->GetCrAPInfo() : nullptr;
}

// No profile counts as male. The answer decides which rows are built, and with that which byte
// goes to which row.
bool ProfileFemale() {
    const CrAPInfo_t* info = ProfileCrAP();
    return info != nullptr && info->gender != 0;
}

// The key is made from the pointer, not from the letters, so the name must outlive the binding.
// The tables meet this with string literals.
uint32_t NameKey(const char* name) { return name != nullptr ? AddrOf(name) : 0u; }

// Appends one preset row to the editor's rows and bindings and reads its value through its binding.
void AppendRow(UIFaceMold& e, const FMPresetRow& r) {
    // Catalogue rows are added by the editor's own methods, so the room check and the binding
    // set-up below do not apply to them.
    if (r.kind == kPresetAsset) {
        e.AddMenuItemCrAP_Text(r.label, static_cast<short>(r.key), static_cast<signed char>(r.unlocked));
        return;
    }
    if (r.kind == kPresetAssetColour) {
        e.AddMenuItemCrAP_Color(r.label, static_cast<short>(r.key), static_cast<signed char>(r.unlocked));
        return;
    }
    const int32_t n = e.mNumToggleItems;
    // A list has to fit the editor's rows. ApplyHeadStartPreset counts the rows that were built,
    // so a dropped row would pass its byte, and all that follow, to the wrong rows.
    if (n >= UIFaceMold::kNumToggleItems) {
        Diag_Printf("face editor: no room for the preset row %s", r.label);
        return;
    }
    UIOptionRow& row = e.mToggleItems[n];
    row = UIOptionRow{};
    row.id = n;
    row.labelKey = Locale_GetString(r.label);
    row.initialValue = 0;
    // Voice rows store straight into the user through their change functions, so they return
    // without filling a binding.
    if (r.kind == kPresetVoice || r.kind == kPresetPitch) {
        row.valueCount = FMPresetRowValues(r);
        if (r.kind == kPresetVoice) {
            row.kind = 6;
            row.textGetter = &FM_GetVoiceStyleText;
            row.change = &FM_ChangeVoice;
        } else {
            row.kind = 8;
            row.change = &FM_ChangeVoicePitch;
            UserInfo* u = GetCurrentUserInfo();
            // Undoes the division by 100 in FM_ChangeVoicePitch. The cast cuts off the fraction,
            // so the added half rounds: a product of 56.99 comes back as 57, not 56.
            row.initialValue = u != nullptr ? static_cast<int32_t>(u->mVoicePitch * 100.0f + 0.5f) : 0;
        }
        ++e.mNumToggleItems;
        return;
    }
    FMToggleBinding& b = e.mToggleBindings[n];
    // Starts from an empty binding, so a field that the row's kind does not set cannot carry over
    // from another row.
    b = FMToggleBinding{};
    switch (r.kind) {
        case kPresetSlider:
            b.kind = kBindBodySlider;
            b.key = static_cast<uint32_t>(r.key);
            break;
        case kPresetTint:
            b.kind = kBindTint;
            b.key = NameKey(r.first);
            break;
        case kPresetTintHeld:
            b.kind = kBindTintBlend;
            b.key = NameKey(r.first);
            b.secondKey = NameKey(r.second);
            break;
        case kPresetBlend:
            b.kind = kBindBlend;
            b.key = NameKey(r.first);
            b.secondKey = NameKey(r.second);
            break;
        default:  // kPresetFeature
            b.kind = kBindFeatureState;
            b.key = static_cast<uint32_t>(r.key);
            // For a feature the second key holds the number of states, not a name; the names go
            // into the two feature fields.
            b.secondKey = static_cast<uint32_t>(r.count);
            b.firstFeature = r.first;
            b.secondFeature = r.second;
            break;
    }
    const bool feature = r.kind == kPresetFeature;
    row.valueCount = FMPresetRowValues(r);
    // Features show a text for each state and need a text getter; the other bound rows run over
    // plain numbers from 0 to 100.
    row.kind = feature ? 6 : 8;
    if (feature) row.textGetter = &FMGetMenuCrAPSpecialText;
    row.change = &FMCrAPToggleChange;
    ++e.mNumToggleItems;
    // Must come last: the value is read through the binding, which has to be complete by then.
    row.initialValue = e.GetCrAPMenuItemGameVal(n);
}

}  // namespace

// A list's position here is its number everywhere else: in kSkips, in s_preset_builders and in the
// order of the preset bytes. The three must be changed together.
const FMPresetList gFMPresetLists[kFMPresetLists] = {
    List("hairskin", kHairSkin),   List("eyes", kEyes),       List("brow", kBrow),
    List("facehead", kFaceHead),   List("mouth", kMouth),     List("nose", kNose),
    List("cheekear", kCheekEar),   List("chinjaw", kChinJaw), List("voice", kVoice),
    List("upperbody", kUpperBody), List("lowerbody", kLowerBody),
};

// Expects the row's position in the list as built for that gender. For list 0, row 7 is skipped
// for a male golfer and not for a female one.
bool FMPresetSkips(int32_t list, int32_t row, bool female) {
    for (const SkipEntry& s : kSkips)
        if (s.list == list && s.row == row && s.female == female) return true;
    return false;
}

int32_t FMPresetRowValues(const FMPresetRow& r) {
    switch (r.kind) {
        case kPresetAsset:
        case kPresetAssetColour:
            // The number of catalogue entries is not known from the table, so there is no count to
            // give.
            return -1;
        case kPresetFeature:
            return r.count;
        case kPresetVoice:
            return 5;
        default:
            // Sliders, tints, blends and the voice pitch run from 0 to 100 with both ends
            // included, hence 101.
            return 101;
    }
}

// Adds up the rows of all lists that apply to the gender, one byte each: 97 for a male golfer and
// 95 for a female one. Skipped rows count too, as their bytes are still in the preset.
int32_t FMPresetByteCount(bool female) {
    int32_t n = 0;
    for (const FMPresetList& l : gFMPresetLists)
        for (int32_t i = 0; i < l.count; ++i) n += FMPresetRowFor(l.rows[i], female) ? 1 : 0;
    return n;
}

// ---- the preset lists ------------------------------------------------------------------------------------

void UIFaceMold::BuildPresetList(int32_t list) {
    const bool female = ProfileFemale();
    // The old list is cleared before the range check, so a bad number leaves an empty list, not
    // the previous one.
    mNumToggleItems = 0;
    std::memset(static_cast<void*>(mToggleBindings), 0, sizeof mToggleBindings);
    // Lets the random button work on these rows, unlike on the list of randomise actions.
    mCanRandomize = 1;
    if (list < 0 || list >= kFMPresetLists) return;
    const FMPresetList& l = gFMPresetLists[list];
    for (int32_t i = 0; i < l.count; ++i) {
        // Leaves no gap for a row of the other gender; the rows after it move up, which gives the
        // positions kSkips uses.
        if (!FMPresetRowFor(l.rows[i], female)) continue;
        AppendRow(*this, l.rows[i]);
        // The eye lists mark the eye textures in use once their eye-bag row is in.
        if (list == 1 && std::strcmp(l.rows[i].label, "UI_FMBg") == 0)
            if (CrAPInfo_t* info = ProfileCrAP()) info->toggles[0] = 1;
    }
}

// These wrappers exist for the table below, whose entries are member functions without arguments;
// each one passes its list number.
void UIFaceMold::BuildMenu_HairSkin_ForPredef_Setup() { BuildPresetList(0); }
void UIFaceMold::BuildMenu_Eyes_ForPredef_Setup() { BuildPresetList(1); }
void UIFaceMold::BuildMenu_Brow_ForPredef_Setup() { BuildPresetList(2); }
void UIFaceMold::BuildMenu_FaceHead_ForPredef_Setup() { BuildPresetList(3); }
void UIFaceMold::BuildMenu_Mouth_ForPredef_Setup() { BuildPresetList(4); }
void UIFaceMold::BuildMenu_Nose_ForPredef_Setup() { BuildPresetList(5); }
void UIFaceMold::BuildMenu_CheekEar_ForPredef_Setup() { BuildPresetList(6); }
void UIFaceMold::BuildMenu_ChinJaw_ForPredef_Setup() { BuildPresetList(7); }
void UIFaceMold::BuildMenu_Voice_ForPredef_Setup() { BuildPresetList(8); }
void UIFaceMold::BuildMenu_UpperBody_ForPredef_Setup() { BuildPresetList(9); }
void UIFaceMold::BuildMenu_LowerBody_ForPredef_Setup() { BuildPresetList(10); }

// Has to follow the order of gFMPresetLists, because ApplyHeadStartPreset uses one number for
// both.
const UIFaceMold::PresetBuilder UIFaceMold::s_preset_builders[kFMPresetLists] = {
    &UIFaceMold::BuildMenu_HairSkin_ForPredef_Setup,  &UIFaceMold::BuildMenu_Eyes_ForPredef_Setup,
    &UIFaceMold::BuildMenu_Brow_ForPredef_Setup,      &UIFaceMold::BuildMenu_FaceHead_ForPredef_Setup,
    &UIFaceMold::BuildMenu_Mouth_ForPredef_Setup,     &UIFaceMold::BuildMenu_Nose_ForPredef_Setup,
    &UIFaceMold::BuildMenu_CheekEar_ForPredef_Setup,  &UIFaceMold::BuildMenu_ChinJaw_ForPredef_Setup,
    &UIFaceMold::BuildMenu_Voice_ForPredef_Setup,     &UIFaceMold::BuildMenu_UpperBody_ForPredef_Setup,
    &UIFaceMold::BuildMenu_LowerBody_ForPredef_Setup,
};

// Gives null for a number outside the table, so a caller that has not checked its number must test
// the result before calling it.
UIFaceMold::PresetBuilder UIFaceMold::PresetListBuilder(int32_t list) {
    const PresetBuilder* table = s_preset_builders;
    return list >= 0 && list < kFMPresetLists ? table[list] : nullptr;
}

// ---- applying a preset ------------------------------------------------------------------------------------

// Starts the part loader's request group behind a fade once the viewer's golfer is ready and the loader is
// idle with something in its group; otherwise the group waits for the next start.
void UIFaceMold::StartPartRequestGroup() {
    FECrAPLoader* loader = FECrAPLoader::GetInstance();
    const FE_sGolferSlot* slot = FE_gCharRenderMgr != nullptr ? FE_gCharRenderMgr->currentSlot : nullptr;
    // If any of these conditions fails nothing is changed, so the requests gathered so far stay in
    // the group.
    if (slot != nullptr && slot->ready != 0 && loader->state == FECrAPLoader::kIdle && loader->groupCount > 0)
        loader->state = FECrAPLoader::kAccepted;
}

// Applies a preset by building each list off screen and moving its rows as the player would. A
// null preset is ignored.
void UIFaceMold::ApplyHeadStartPreset(FE_CrAP_Head_Start_Asset_t* preset) {
    if (preset == nullptr) return;
    const bool female = ProfileFemale();
    // Building the lists overwrites mToggleItems, so the rows in place before the call are kept
    // here and copied back at the end.
    UIOptionRow saved[kNumToggleItems];
    std::memcpy(static_cast<void*>(saved), mToggleItems, sizeof saved);
    // Raised across all eleven lists, so that parts changed by different lists end up in the same
    // group.
    mGroupPartRequests = 1;
    // Runs on from list to list and is not reset, since the preset is one row of bytes without
    // separators.
    int32_t next = 0;
    for (int32_t list = 0; list < kFMPresetLists; ++list) {
        (this->*PresetListBuilder(list))();
        for (int32_t r = 0; r < mNumToggleItems && next < kFMPresetBytes; ++r) {
            // The byte is taken before any test, so a skipped or refused row still uses its own
            // and the following rows stay in step.
            const int32_t value = preset->rows[next++];
            if (FMPresetSkips(list, r, female)) continue;
            const UIOptionRow& row = mToggleItems[r];
            // A byte the row cannot take (a slider beyond 100, an entry past the list) would be stored as
            // it is and reach the golfer out of range; that row keeps its value.
            if (value >= row.valueCount) {
                Diag_Printf("face editor: preset byte %d (%d) is beyond the %d values of %s row %d; that row is kept",
                            next - 1, value, row.valueCount, gFMPresetLists[list].name, r);
                continue;
            }
            // Gets the position in the list just built, which is why a list's bytes are applied
            // before the next list replaces its rows and bindings.
            if (row.change) row.change.get()(r, value);
        }
    }
    // Dropped before the start, so that later part requests by the player are not held back for a
    // group.
    mGroupPartRequests = 0;
    StartPartRequestGroup();
    std::memcpy(static_cast<void*>(mToggleItems), saved, sizeof saved);
}
