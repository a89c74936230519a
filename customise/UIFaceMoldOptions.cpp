// The editor's unbound option rows: the basics (age, gender, skin tone, height, handedness, difficulty),
// the voice rows, the logo-design rows of the tattoo screen, the randomise list and its actions, the
// random button, and the skin tones the swatch row shows and the character loader reads.
#include <cstdio>
#include <cstring>

#include "audio/Gaud.h"
#include "audio/GaudMusic.h"
#include "career/UserInfo.h"
#include "career/VkaTourSim.h"
#include "character/Character.h"
#include "character/FaceBlend.h"
#include "core/Locale.h"
#include "core/Misc.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/CrAPRandom.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/LogoDesign.h"
#include "customise/UIFaceMold.h"
#include "frontend/FE_Options.h"
#include "frontend/FrontEndMovie.h"
#include "platform/base/Diag.h"
#include "savegame/MemCardDialogs.h"
#include "ui/UIMenuVert.h"
#include "uiruntime/ZifAPI.h"

// Option rows turn their values into golfer settings here, and into the text on screen. Text
// functions write to the one movie variable iTglMenu.ct, while change functions store into the
// current user's profile, the sliders or the logo manager. The values on screen sit in the toggle
// menu's own items, reached through LiveItem and separate from the rows in mToggleItems. Swatch
// colouring is left to a thread that retries until the clips take their colour. The randomise
// functions draw new values first, and only then flag the viewer or start the part loader.
const SkinTone_t SkinTone[kNumSkinTones] = {
    {0, 50, {0, 0}, 243.0f, 187.0f, 159.0f},
    {0, 0, {0, 0}, 243.0f, 162.8f, 112.2353f},
    {15, 15, {0, 0}, 222.0353f, 152.1048f, 111.6289f},
    {30, 0, {0, 0}, 194.4f, 125.771f, 85.827f},
    {50, 10, {0, 0}, 146.7529f, 96.3859f, 67.0135f},
    {50, 50, {0, 0}, 146.7529f, 107.8f, 88.5412f},
    {60, 0, {0, 0}, 123.8824f, 78.5271f, 51.0561f},
    {80, 30, {0, 0}, 81.9529f, 54.6952f, 38.9743f},
    {100, 30, {0, 0}, 49.5529f, 31.2544f, 19.2047f},
    {100, 100, {0, 0}, 38.0878f, 28.8502f, 21.2f},
};

namespace {

// Null when there is no current user, so callers check the result before they touch it.
CrAPInfo_t* ProfileCrAP() {
    UserInfo* u = GetCurrentUserInfo();
    return u != nullptr ? u->GetCrAPInfo() : nullptr;
}

FE_sGolferSlot* ViewerSlot() { return FE_gCharRenderMgr != nullptr ? FE_gCharRenderMgr->currentSlot : nullptr; }
TCharacter* ViewerGolfer() {
    FE_sGolferSlot* slot = ViewerSlot();
    return slot != nullptr ? slot->character : nullptr;
}

// The key goes through two lookups, the second taking the first one's result as its key.
void SetToggleText(const char* key) { ZifSetInternalVariable("iTglMenu.ct", Locale_GetString(Locale_GetString(key))); }

// The toggle menu's live item of a row, or null when the menu is not shown (a hidden menu keeps its last
// items) or has no such row.
UIMenuToggleItem* LiveItem(int32_t row) {
    if (gUIMenuToggle.mDepth <= 0) return nullptr;
    return UIFaceMold::LiveToggleItem(row);
}

// Does nothing for a row that is not shown, so callers need not test for that themselves.
void RedrawLiveItem(int32_t row) {
    if (LiveItem(row) != nullptr) gUIMenuToggle.mCursor.UpdateItem(row, 0);
}

void PlayLogoPreview(int32_t shape) {
    if (gFrontEndMovie != nullptr) gFrontEndMovie->Call("gotoAndPlay", "/mtgl/mtgl/tatprev", shape == 0 ? "a0" : "a1");
}

// The logo shape row's live value (row 0 of the logo-design list); 0 when it is not shown.
int32_t LiveLogoShape() {
    // Zero is also a real shape, so a caller cannot tell a hidden list from shape 0 and handles
    // both alike.
    const UIMenuToggleItem* shape = LiveItem(0);
    return shape != nullptr ? shape->value : 0;
}

// Plays the voice sample of the golfer's gender on the viewer's golfer after stopping the current talk.
void PlayVoiceSample() {
    TalkyManager* talky = TalkyManager::GetSingletonPtr();
    if (talky == nullptr) return;
    const CrAPInfo_t* info = ProfileCrAP();
    // Without a profile the golfer counts as male, and the male sample is played.
    const bool female = info != nullptr && info->gender != 0;
    talky->AbortTalky(0);
    talky->PrimeAndPlay(female ? 8 : 6, female ? "Feml0Ftlk216" : "Male0Ftlk213", ViewerGolfer(), 1, 0);
}

// The order lines up with the action numbers of DoRandMenuRandomize: 0 and 3 change the head, 1
// and 4 the body, 2 and 5 both.
constexpr const char* kRandomiseRows[6] = {"UI_FMRndHead",   "UI_FMRndBody",   "UI_FMRndAll",
                                           "UI_FMRndHeadEX", "UI_FMRndBodyEX", "UI_FMRndAllEX"};

}  // namespace

// ---- basics -------------------------------------------------------------------------------------------------

void GetAgeText(int32_t, int32_t value) {
    char text[16];
    // Row values count from age 8, so value 15 reads "23". FM_SetAge adds the same 8, and the two
    // must stay equal or the text and the stored age drift apart.
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value + 8));
    ZifSetInternalVariable("iTglMenu.ct", text);
}

// The age is kept in three places that must agree: the profile, slider 69 and selAge. The last two
// are set even without a profile.
void FM_SetAge(int32_t value) {
    const int32_t age = value + 8;
    if (CrAPInfo_t* info = ProfileCrAP()) {
        info->ageByte11 = 11;
        info->ageByte30 = 30;
        info->age = static_cast<int16_t>(age);
    }
    // This slider takes the age in years, not a 0 to 100 position, and the years have to fit a
    // signed char.
    GM_vSetCRAPSlider(69, static_cast<signed char>(age), false, false);
    UIFaceMold::selAge = age;
}

void ChangedGender(int32_t, int32_t value) {
    const uint8_t gender = value != 0 ? 1 : 0;
    if (CrAPInfo_t* info = ProfileCrAP()) info->gender = gender;
    // The catalogue's current gender follows; a change empties its subcategory cache first.
    if (FE_CrAPDB* db = FE_CrAPDBMgr()) db->SetCurrentGender(static_cast<signed char>(gender));
}

// Only records the choice; the value must be an index into SkinTone, 0 to 9.
void SetSkinColor(int32_t value) { sFE_CrAP_SkinToneIndex = value; }

void RefreshSkinColors(int32_t index, int32_t) {
    // The row index has to be stored before the thread is added, because SkinUpdateThread gets no
    // argument and reads it from the screen.
    gUIFaceMold.mSkinItemIndex = index;
    ZifSubscriberVariable::AddThread(gUIFaceMold.Handle(), &UIFaceMold::SkinUpdateThread_func, true);
}

// The swatches are coloured through this pointer. Its contract is that a return of 0 means the
// clip could not be coloured yet.
UIFaceMold::SwatchWriter* UIFaceMold::sSwatchWriter = &ZifSetColor;

// The thread call takes a plain function, so this one turns the handle back into its screen. The
// cast holds because RefreshSkinColors adds the thread with the handle of a UIFaceMold.
int32_t UIFaceMold::SkinUpdateThread_func(IZifSubscriberBase* handle) {
    return static_cast<UIFaceMold*>(ZifScreenSubscriber::ScreenOf(handle))->SkinUpdateThread();
}

// The middle swatch is the chosen tone, two on each side, wrapping round the ten tones. A swatch that
// cannot be coloured yet (its clip not loaded) makes the callback start again next frame.
int32_t UIFaceMold::SkinUpdateThread() {
    // Looked up afresh on each run, so a retry colours around the value the row holds by then.
    const UIMenuToggleItem* item = LiveItem(mSkinItemIndex);
    // The list closed before the swatches were coloured: nothing is left to colour.
    if (item == nullptr) return 1;
    const int32_t t0 = item->value;
    for (int32_t i = 0; i < 5; ++i) {
        // With tone 0 chosen the five swatches show 8, 9, 0, 1, 2; with tone 9 they show 7, 8, 9,
        // 0, 1.
        int32_t tone = t0 + i - 2;
        if (tone < 0) tone += kNumSkinTones;
        if (tone > kNumSkinTones - 1) tone -= kNumSkinTones;
        // The wrap above corrects by ten just once. A row value too far out for that, such as 25,
        // ends the thread here instead of reading outside the table.
        if (tone < 0 || tone >= kNumSkinTones) return 1;
        char path[64];
        std::snprintf(path, sizeof path, "/mtgl/mtgl/menu/m%d/colPik/m%d/fil/_width", static_cast<int>(mSkinItemIndex),
                      static_cast<int>(i));
        const SkinTone_t& t = SkinTone[tone];
        // A retry begins again at the first swatch, so those already coloured are simply coloured
        // once more.
        if (sSwatchWriter(path, t.red, t.green, t.blue) == 0) return 0;
    }
    return 1;
}

// The value counts inches above 60. Value 13 is 73 inches: 6'1", or 182 cm, since 73 times 2.5 is
// 182.5 and the cast drops the fraction.
void UIFaceMold::FormatHeight(int32_t value, bool metric, char* out, int32_t size) {
    const int32_t inches = value + 60;
    if (metric)
        std::snprintf(out, static_cast<size_t>(size), "%d cm", static_cast<int>(2.5f * static_cast<float>(inches)));
    else
        std::snprintf(out, static_cast<size_t>(size), "%d'%d\"", static_cast<int>(inches / 12), static_cast<int>(inches % 12));
}

void GetHeightText(int32_t, int32_t value) {
    char text[32];
    UIFaceMold::FormatHeight(value, GM_vGetMetricOption() == 1, text, sizeof text);
    ZifSetInternalVariable("iTglMenu.ct", text);
}

// Spreads the row's 0 to 24 inches over the slider's 0 to 100 in whole numbers: 24 gives 100, 12
// gives 50, and 10 gives 41 because the division rounds down.
void FM_SetHeight(int32_t value) { GM_vSetCRAPSlider(62, static_cast<signed char>(value * 100 / 24), true, true); }

void ChangedHandedness(int32_t, int32_t value) {
    if (CrAPInfo_t* info = ProfileCrAP()) info->leftHanded = value != 0 ? 1 : 0;
}

void FM_SetDifficulty(int32_t value) {
    // Value 0 means no choice and changes nothing, which is what makes it the value to return to
    // on cancel. Values 1 to 4 become master options 0 to 3.
    if (value < 1 || value > 4) return;
    GM_vSetAllFromMasterOption(value - 1);
}

void ChangedDifficulty(int32_t optionId, int32_t) {
    // Noted before the early return and before the popup, since _CancelDiffChange takes no
    // argument and finds its row through this field.
    gUIFaceMold.mDiffItemIndex = optionId;
    if (gUIFaceMold.mDiffWarningShown != 0) return;
    // The "no" answer carries the cancel function and "yes" carries none, so accepting leaves the
    // row as the player set it.
    gUIMemCardMenuPopup.ShowQueryPopup("UI_GlobDiffWarn", "UI_No", &_CancelDiffChange, "UI_yes", nullptr, nullptr,
                                       nullptr, nullptr, nullptr, 0);
    // Keeps the warning from appearing again on later changes while the flag stays set.
    gUIFaceMold.mDiffWarningShown = 1;
}

void _CancelDiffChange() {
    if (UIMenuToggleItem* item = LiveItem(gUIFaceMold.mDiffItemIndex)) {
        // Puts the shown item back to the value FM_SetDifficulty ignores; the redraw is needed
        // because writing the item does not repaint it.
        item->value = 0;
        RedrawLiveItem(gUIFaceMold.mDiffItemIndex);
    }
}

// ---- voice --------------------------------------------------------------------------------------------------

void FM_ChangeVoice(int32_t, int32_t value) {
    if (UserInfo* u = GetCurrentUserInfo()) u->mVoice = static_cast<int16_t>(value);
    PlayVoiceSample();
}

void FM_ChangeVoicePitch(int32_t, int32_t value) {
    // Row values 0 to 100 are stored as 0.0 to 1.0; the preset voice row multiplies by 100 to get
    // the row value back.
    const float pitch = static_cast<float>(value) / 100.0f;
    if (UserInfo* u = GetCurrentUserInfo()) u->mVoicePitch = pitch;
    // A sample that is still playing is bent in place, from 0.8 at value 0 through 1.0 at 50 to
    // 1.2 at 100. Otherwise a new sample is started.
    if (Gaud_IsStreamPlaying(2) != 0)
        Gaud_SetStreamTimeMult(2, 0.8f + 0.4f * pitch);
    else
        PlayVoiceSample();
}

void FM_GetVoiceStyleText(int32_t, int32_t value) { SetToggleText(TalkyManager::GetVoiceStyleName(value)); }

// ---- logo design --------------------------------------------------------------------------------------------

void ChangeLogoShape(int32_t, int32_t value) {
    // Row 1's text depends on the shape, so it must be redrawn when the shape changes.
    // GetLogoTemplateText reads the live shape row, not the manager, so the redraw can come before
    // the store below.
    RedrawLiveItem(1);
    if (gFE_LogoDesignMgr != nullptr) gFE_LogoDesignMgr->shape = value;
    PlayLogoPreview(value);
}

void ChangeLogoTemplate(int32_t, int32_t) {
    // The template's own value is not used here; the shape is taken again from the shape row so
    // that manager and preview follow what is shown.
    const int32_t shape = LiveLogoShape();
    if (gFE_LogoDesignMgr != nullptr) gFE_LogoDesignMgr->shape = shape;
    PlayLogoPreview(shape);
}

void GetLogoShapeText(int32_t, int32_t value) {
    char key[32];
    std::snprintf(key, sizeof key, "UI_LogoShape%d", static_cast<int>(value));
    SetToggleText(key);
}

void GetLogoTemplateText(int32_t, int32_t value) {
    char key[32];
    // Each shape has its own family of names: value 3 gives UI_Logo_Squ03 for shape 0 and
    // UI_Logo_Rect03 for any other.
    std::snprintf(key, sizeof key, LiveLogoShape() == 0 ? "UI_Logo_Squ%02d" : "UI_Logo_Rect%02d",
                  static_cast<int>(value));
    SetToggleText(key);
}

// ---- randomise ----------------------------------------------------------------------------------------------

void GetRandText(int32_t, int32_t) { ZifSetInternalVariable("iTglMenu.ct", ""); }

void UIFaceMold::BuildMenu_Randomize() {
    // These rows are actions, not values to draw, so DoRandomize is made to return at once while
    // this list is up.
    mCanRandomize = 0;
    mNumToggleItems = 0;
    std::memset(static_cast<void*>(mToggleBindings), 0, sizeof mToggleBindings);
    for (const char* key : kRandomiseRows) {
        UIOptionRow& row = mToggleItems[mNumToggleItems];
        // Clears what an earlier list left in the slot, above all its change function, which is
        // not set again here.
        row = UIOptionRow{};
        row.id = mNumToggleItems;
        row.labelKey = Locale_GetString(key);
        row.valueCount = 1;
        row.kind = 11;
        row.textGetter = &GetRandText;
        ++mNumToggleItems;
    }
}

// Actions 0 to 2 stay within the golfer's own age bracket and 3 to 5 use brackets 3 and 4. Numbers
// outside 0 to 5 are ignored.
void UIFaceMold::DoRandMenuRandomize(long action) {
    if (action < 0 || action > 5) return;
    UserInfo* profile = GetCurrentUserInfo();
    CrAPInfo_t* info = profile != nullptr ? profile->GetCrAPInfo() : nullptr;
    FE_CRAP_Randomize_Age bracket;
    if (action >= 3) {
        bracket = (Misc_RandFunc(RANDOM_COSMETIC) & 1u) != 0 ? 4 : 3;
    } else {
        const int32_t age = info != nullptr ? static_cast<int32_t>(info->age) : 23;
        // Age 18 falls in bracket 0, 19 to 55 in bracket 1, and 56 and up in bracket 2. Without a
        // profile the age 23 stands in and gives bracket 1.
        bracket = age < 19 ? 0 : (age < 56 ? 1 : 2);
    }
    const bool head = action == 0 || action == 2 || action == 3 || action == 5;
    const bool body = action == 1 || action == 2 || action == 4 || action == 5;
    if (head) {
        if (profile != nullptr) FE_CrAP_RandomizeFace(*profile, bracket);
        // The head's sliders are 0 to 45 and the body's start at 46. Slider 71 is in neither range
        // and keeps its value.
        for (int32_t id = 0; id <= 45; ++id)
            GM_vSetCRAPSlider(static_cast<CrAP_Slider_e>(id),
                              static_cast<signed char>(FE_CrAP_GetRandomSliderValue(static_cast<CrAP_Slider_e>(id), bracket)),
                              false, false);
        if (FaceBlend* blender = FaceBlend::FaceBlend_GetCurrentFaceBlender()) blender->Randomize(bracket);
        // Comes after the face, the sliders and the blend have been drawn, so that the settings
        // are saved last.
        Character_SaveTXRSettings(ViewerGolfer(), info);
    }
    if (body) {
        // The chest sliders (59-61), height, weight and age (62-69) and slider 56 keep their values. Slider
        // 50 is left out as well: the slider setter stores it as the height (62), so drawing it would
        // change the golfer's height.
        auto randomSlider = [&](int32_t id) {
            GM_vSetCRAPSlider(static_cast<CrAP_Slider_e>(id),
                              static_cast<signed char>(FE_CrAP_GetRandomSliderValue(static_cast<CrAP_Slider_e>(id), bracket)),
                              false, false);
        };
        for (int32_t id = 46; id <= 58; ++id)
            if (id != 56 && id != 50) randomSlider(id);
        randomSlider(70);
    }
    if (FE_sGolferSlot* slot = ViewerSlot()) slot->slidersChanged = 1;
    if (body) {
        FE_SetCrAPCameraIdleState(static_cast<FE_eCrAPCameraState>(0));
        if (FE_gCharRenderMgr != nullptr) {
            if (FE_CrAPDB::gFE_CrAPDB != nullptr && FE_CrAPDB::gFE_CrAPDB->changeFlag != 0) {
                FE_gCharRenderMgr->requestedDisplayMode = 0;
                FE_gCharRenderMgr->tempDisplayMode = 0;
                FE_gCharRenderMgr->switchStep = 0;
            }
            // The clip name as the queue keeps it: at most 15 characters. A created female golfer (model 24)
            // whose clips lack it takes the female clip of the name ('f' first).
            char idle[16] = {};
            if (const char* name = FE_CrapGetIdleSKA(static_cast<FE_eCrAPCameraState>(0)))
                for (size_t i = 0; i + 1 < sizeof idle && name[i] != '\0'; ++i) idle[i] = name[i];
            // One byte longer than idle: 15 characters, the leading 'f' and the terminator make
            // 17.
            char clip[17];
            FE_FemaleFallback(idle, clip);
            if (clip[0] != '\0')
                FE_gCharRenderMgr->animManager.QueueAnimation(clip, "", FEAnimManager::kNow, FEAnimManager::kFade, 1, 1,
                                                              FEAnimManager::kOnceHold);
        }
    }
    if (action == 2 || action == 5) FECrAPLoader::GetInstance()->skipRemoveAnimation = 1;
}

// Draws a value for each row of the list on screen and applies it through the row's own change
// function.
void UIFaceMold::DoRandomize() {
    if (mCanRandomize == 0) return;
    Gaud_PlayUISound(4);
    FECrAPLoader* loader = FECrAPLoader::GetInstance();
    if (!loader->IsIdle()) return;
    // The group starts empty, and the flag stays up for the whole loop, so the parts asked for by
    // the rows are started together at the end rather than one by one.
    loader->groupCount = 0;
    mGroupPartRequests = 1;
    for (int32_t i = 0; i < mNumToggleItems; ++i) {
        UIOptionRow& row = mToggleItems[i];
        const uint32_t r = Misc_RandFunc(RANDOM_COSMETIC) % 100u;
        const int32_t count = row.valueCount > 0 ? row.valueCount : 0;
        // Scales r, 0 to 99, to the row's values and stays below the count: 5 values with r 99
        // give 4, with r 19 give 0. The 64-bit product cannot overflow, and a row without values
        // gets 0.
        const int32_t v = static_cast<int32_t>(static_cast<int64_t>(count) * r / 100);
        row.initialValue = v;
        UIMenuToggleItem* item = LiveItem(i);
        // Set before the change function runs, since some of them read the live items, as
        // ChangeLogoTemplate does with the shape row.
        if (item != nullptr) item->value = v;
        if (row.change) row.change.get()(i, v);
        if (item != nullptr) gUIMenuToggle.mCursor.UpdateItem(i, 0);
    }
    mGroupPartRequests = 0;
    StartPartRequestGroup();
}
