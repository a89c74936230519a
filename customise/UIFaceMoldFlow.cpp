// The editor's sub-screens ("flows"): moving between them, what entering each shows in each mode and what
// leaving it hides, the new-golfer walkthrough's moves and the two notices the toggle menu's movie sends.
#include <algorithm>
#include <cstring>

#include "audio/Gaud.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "character/Character.h"
#include "character/SkinPart.h"
#include "createplayer/CrAPApply.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/FEManager.h"
#include "createplayer/FETextureMgr.h"
#include "createplayer/LogoDesign.h"
#include "createplayer/Preset.h"
#include "customise/UIFMLoading.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldFlowHooks.h"
#include "customise/UILogoEditor.h"
#include "frontend/FrontEndMovie.h"
#include "platform/base/Diag.h"
#include "shot/CustomSwingFE.h"
#include "ui/UIMenuVert.h"
#include "ui/UIVirtualKeyboard.h"
#include "ui/UI_Manager.h"
#include "ui/ZifControllerListener.h"
#include "ui/ZifSubscriberVariable.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifStreamSupport.h"

// Each sub-screen is a mode (mMode) plus a flow number, and flow 0 stands for no screen. GoFlow
// runs the old screen's leave step, records the new flow, then runs its enter step, which goes
// through one EnterScreens method per mode. Toggle screens fill mToggleItems and mNumToggleItems
// before ShowToggleScreen hands them to the shared toggle menu; list screens set up the list cache
// before showing the shop menu with mListCacheCount. In mode 0, flows 11 to 16 borrow the enter
// steps of the shop, animation and skills modes but are left through the mode 0 code.
int32_t LogoSelect_storedLogoType = 0;

namespace {

// ProfileLogo uses this as its bound, so only index 0 yields a block and any other index gives
// null.
constexpr int32_t kProfileLogos = 1;  // the profile holds one logo block
constexpr int32_t kAllRows = -1;      // the toggle menu shows every row
constexpr int32_t kFaceGraphRowKind = 13;
constexpr int32_t kFaceGraphRows = 11;
constexpr int32_t kNoGraphGroup = 15;

void Help(const char* id) { gFrontEndMovie->Call("ShowControllerHelpText", "_root.iTbox", id); }
void ClearHelp(const char* id) { gFrontEndMovie->Call("ClearHelpText", "_root.iTbox", id); }

// Does nothing while no render manager exists, so the flag is not remembered for one made later.
void GolferHidden(uint8_t hidden) {
    if (FE_gCharRenderMgr != nullptr) FE_gCharRenderMgr->golferHidden = hidden;
}

// A flow change tells the viewer its picture changes (the viewer has one flag for it).
void ViewChanged() {
    if (FE_gCharRenderMgr != nullptr) FE_gCharRenderMgr->appearanceChanged = 1;
}

bool GolferLoaded() {
    const FE_sGolferSlot* slot = FE_gCharRenderMgr != nullptr ? FE_gCharRenderMgr->currentSlot : nullptr;
    return slot != nullptr && slot->ready != 0;
}

void SetChangeFlag(uint8_t on) {
    if (FE_CrAPDB::gFE_CrAPDB != nullptr) FE_CrAPDB::gFE_CrAPDB->changeFlag = on;
}

UserInfo* CurrentProfile() { return USERMgr() != nullptr ? USERMgr()->GetCurrentUserInfo() : nullptr; }

CrAPInfo_t* CurrentCrAP() {
    UserInfo* profile = CurrentProfile();
    return profile != nullptr ? profile->GetCrAPInfo() : nullptr;
}

// Without a profile or its golfer data the answer is 0, so callers fall back to the non-female
// labels and graph group.
uint8_t GolferFemale() {
    const CrAPInfo_t* crap = CurrentCrAP();
    return crap != nullptr && crap->gender != 0 ? 1 : 0;
}

CrAPLogoBlock_t* ProfileLogo(int32_t n) {
    CrAPInfo_t* crap = CurrentCrAP();
    CrAPLogoBlock_t* logos = crap != nullptr ? crap->logo.get() : nullptr;
    if (logos == nullptr || n < 0 || n >= kProfileLogos) return nullptr;
    return &logos[n];
}

// The member and the movie variable must change together, because SetCurrentFlowScreen sends the
// member's value to the movie again on each flow change.
void ZoomRotateShown(UIFaceMold& e) {
    e.mZoomRotateVisible = 1;
    ZifSetInternalVariable("/fmac/fmac/zoomRotate/_visible", int32_t{1});
}
void ZoomRotateHidden(UIFaceMold& e) {
    e.mZoomRotateVisible = 0;
    ZifSetInternalVariable("/fmac/fmac/zoomRotate/_visible", int32_t{0});
}
// SetCurrentFlowScreen applies the same zoom values when it finds the control hidden, but it runs
// before the new screen's enter step. Resetting here makes the values right as soon as this screen
// hides the control.
void ZoomRotateHiddenAndReset(UIFaceMold& e) {
    ZoomRotateHidden(e);
    e.mZoomLevel = 3;
    e.mZoomActive = 0;
}

// Back saves only when the editor was neither opened from the skills side nor is running for a new
// user; either flag turns it off.
void SaveOnBackAsVisited(UIFaceMold& e) {
    e.mSecondaryEntry = 1;
    gUIMenuCirc.mSaveOnBack = (e.mFromMySkills != 0 || e.mNewUser != 0) ? 0 : 1;
}

// The ring item at the cursor's row becomes active, with the roll-over feedback when it moved.
void ActivateCurrentRingItem(UIFaceMold& e) {
    const int32_t row = e.mCursor.mCurrentItem;
    // Accepting the row that is already active gives sound 2 alone, with no second activation and
    // no rumble.
    if (row != e.mCursor.mActiveIndex) {
        e.mCursor.ActivateItem(row, 1);
        Gaud_PlayUISound(0);
        ZifControllerListener::DoRollOverRumble();
    } else {
        Gaud_PlayUISound(2);
    }
}

void ToggleArrowsHidden() {
    UIMenuToggle& t = gUIMenuToggle;
    // The arrows are shared between menus, so they are hidden and given up only when the toggle
    // menu owns them. Without this test a flow change would take them from another menu.
    if (UIMenuBase::s_arrow_owner != &t) return;
    UIMenuBase::s_arrow_owner = nullptr;
    t.mCursor.mArrowOwner = 0;
    ZifSetInternalVariable("_root.iTbox.upArrow._visible", int32_t{0});
    ZifSetInternalVariable("_root.iTbox.downArrow._visible", int32_t{0});
}

void ShowStreaming() { Gaud_EnableStreaming(1); }

// The rows the toggle menu holds while it is shown; a hidden menu keeps its last items but holds none.
int32_t ShownToggleRows() {
    const UIMenuToggle& t = gUIMenuToggle;
    return t.mDepth > 0 && t.mItems.data != nullptr ? t.mItems.count : 0;
}

void PlayTattooPreview(int32_t shapeValue) {
    gFrontEndMovie->Call("gotoAndPlay", "/mtgl/mtgl/tatprev", shapeValue == 0 ? "a0" : "a1");
}

// Each user-logo location the golfer's body skin has a texture for shows its logo again.
void PutOnUserLogos() {
    TCharacter* golfer = FE_gCharRenderMgr != nullptr && FE_gCharRenderMgr->currentSlot != nullptr
                             ? FE_gCharRenderMgr->currentSlot->character
                             : nullptr;
    // Skin 0 is the body. A golfer that is still missing, or has no body skin yet, leaves the
    // logos as they are.
    TSkin* body = golfer != nullptr ? golfer->skins[0] : nullptr;
    if (body == nullptr) return;
    const SkinPart_StatePair* states = body->textureStates[kStateBufferAll].get();
    for (int32_t location = 0; location < kFE_NumUserLogoLocations; ++location) {
        // The lookup gives a negative index when the body has no texture for this location, so it
        // must be tested before it indexes the state table. The state found there is handed back,
        // which keeps each location's current choice.
        const int32_t t = SkinPart_GetTextureByName(body, gFE_UserLogoLocations[location]);
        if (t < 0 || states == nullptr) continue;
        sTurnOnLogo(17, location, states[t].state);
    }
}

}  // namespace

// ---- moving between flows -----------------------------------------------------------------------------

void UIFaceMold::GoFlow(eFMFlow_t f) {
    // Runs the whole change in a fixed order: leave the old screen, record the new flow, enter the
    // new screen. The leave step therefore still sees the old mCurrentFlowScreen, and the enter
    // step sees the new one.
    ViewChanged();
    const eFMFlow_t previous = mCurrentFlowScreen;
    // Flow 0 means that no screen is open, so the first flow after opening has nothing to leave.
    if (previous != 0) FlowLeaveScreen(previous, f);
    // Grouping is off only for flow 4 of mode 1, the wardrobe list, and is switched back on by the
    // next change to any other flow.
    sbGroupingEnabled = (f == 4 && mMode == 1) ? 0 : 1;
    // The flow must be recorded before the enter step, because that step may itself call GoFlow.
    // Tattoo flow 2 moves straight on to 3; recording afterwards would put the stale 2 back over
    // the 3.
    SetCurrentFlowScreen(f);
    FlowEnterScreen(f, previous);
}

// Sets what follows from the mode and flow alone: the zoom shell, the toggle icons and the face
// graph group. It does not show or hide the screens themselves, which is left to the enter and
// leave steps.
void UIFaceMold::SetCurrentFlowScreen(eFMFlow_t f) {
    mCurrentFlowScreen = f;
    // In mode 0 the shell shows for flow 6 and flows 10 to 13, in mode 1 for flows 1 to 4. For
    // example, body shape (mode 0, flow 6) has it while head shape (mode 0, flow 5) does not.
    const bool shell = (mMode == 0 && (f == 6 || (f >= 10 && f <= 13))) || (mMode == 1 && f >= 1 && f <= 4);
    mZoomShellVisible = shell ? 1 : 0;
    ZifSetInternalVariable("/fmac/fmac/zoomRotate/zoomShell/_visible", int32_t{mZoomShellVisible});
    ZifSetInternalVariable("/fmac/fmac/zoomRotate/_visible", int32_t{mZoomRotateVisible});
    // A hidden control must not stay in use, so zooming stops and the level returns to 3. The
    // visibility tested here is the one the previous screen left, as the new screen has not been
    // entered yet.
    if (mZoomRotateVisible == 0) {
        mZoomActive = 0;
        mZoomLevel = 3;
    }
    const bool noIcons = (mMode == 1 && (f == 4 || (f >= 11 && f <= 14))) || (mMode == 4 && f >= 3 && f <= 5);
    mShowToggleIcons = noIcons ? 0 : 1;
    // Group 15 is passed when no graph belongs on the screen. Head shape takes group 0; body shape
    // takes 11 for a female golfer and 12 otherwise.
    int32_t group = kNoGraphGroup;
    if (mMode == 0 && f == 5) group = 0;
    else if (mMode == 0 && f == 6) group = GolferFemale() != 0 ? 11 : 12;
    FMHook_UpdateFaceGraphing(*this, group);
}

// Gives up the arrows and sets the cursor's limits before the screen is chosen, so a screen that
// wants the arrows can claim them afterwards in ShowToggleScreen without being undone.
void UIFaceMold::FlowEnterScreen(eFMFlow_t f, eFMFlow_t previous) {
    ToggleArrowsHidden();
    const float r = GLOBALS_GetWidescreenWidthRatio();
    // The menu is laid out 512 units wide and the extra width is split between both sides. A ratio
    // of 1 gives 0 to 512; a ratio of 4/3 gives about -85.3 to 597.3. Screens that take the arrows
    // replace these limits with 0 to 256.
    gUIMenuToggle.mCursor.mScreenLeft = -(0.5f * 512.0f * (r - 1.0f));
    gUIMenuToggle.mCursor.mScreenRight = 512.0f + 0.5f * 512.0f * (r - 1.0f);
    // Going to flow 0 closes the editor. GoFlow has already run the leave step of the old screen
    // by then, and the old flow is passed on to LeaveEditor.
    if (f == 0) {
        LeaveEditor(previous);
        return;
    }
    switch (mMode) {
        case 0: EnterScreens_Appearance(f, previous); break;
        case 1: EnterScreens_ProShop(f, previous); break;
        case 2: EnterScreens_ProSearch(f, previous); break;
        case 3: EnterScreens_Skills(f, previous); break;
        case 4: EnterScreens_Animations(f, previous); break;
        case 5: EnterScreens_Tattoos(f, previous); break;
        default: break;
    }
}

// Gives each toggle row that has an apply callback its current value. It has to run before Hide,
// because a menu with depth 0 is skipped here and the chosen values would then not be applied.
void UIFaceMold::CallToggleRowsLeave() {
    UIMenuToggle& t = gUIMenuToggle;
    if (t.mDepth == 0) return;
    for (int32_t i = 0; i < t.mItems.count; ++i)
        if (t.mItems.data[i].apply) t.mItems.data[i].apply.get()(t.mItems.data[i].value);
}

void UIFaceMold::FlowLeaveScreen(eFMFlow_t f, eFMFlow_t next) {
    // The permission to randomize does not outlast a screen; the next one has to grant it again.
    mCanRandomize = 0;
    switch (mMode) {
        case 0: LeaveScreens_Appearance(f, next); break;
        case 1:
            if (f != 0) {
                FMHook_HideProShopMenu();
                FMHook_ResetSearchFilter(*this);
            }
            break;
        case 2:
            if (f == 1) {
                // The search rows are applied here, before the results screen is entered, so their
                // callbacks have run by the time that screen sets up its list.
                CallToggleRowsLeave();
                gUIMenuToggle.Hide();
            } else if (f == 2) {
                SetRingState(kRingNormal);
                FMHook_HideProShopMenu();
                ClearHelp("");
                gFrontEndMovie->Call("HideTopTextMoney", "/fmac/fmac");
            }
            break;
        case 3:
            if (f == 2) FMHook_HideProShopMenu();
            else if (f == 1 && next != 1) FMHook_HideSkills();
            break;
        case 4:
            if (f == 1 || f == 2) {
                // The pose callback of the swing-tune screen ends once its screen is left.
                if (f == 2) mPoseTrackingOff = 1;
                CallToggleRowsLeave();
                gUIMenuToggle.Hide();
            } else {
                // Leaving a list of animation items forgets the last equipped and unequipped
                // asset, so neither carries over to the next list.
                mLastEquippedAsset = mLastUnequippedAsset = -1;
                FMHook_HideProShopMenu();
            }
            break;
        case 5:
            if (f == 3) {
                gUILogoEditor.Hide();
            } else if (f == 1 || f == 2 || f == 4 || f == 5) {
                CallToggleRowsLeave();
                gUIMenuToggle.Hide();
            }
            break;
        default: break;
    }
}

// Flows 11 to 16 are undone here, not in the cases of the modes whose enter steps they borrow,
// because mMode is still 0. A change to what those enter steps show may need a matching change in
// this method.
void UIFaceMold::LeaveScreens_Appearance(eFMFlow_t f, eFMFlow_t next) {
    if (f == 2) {
        CallToggleRowsLeave();
        gUIMenuToggle.Hide();
        ClearHelp("fmNew");
        if (next == 1) ClearHelp("");
    } else if (f == 3) {
        FMHook_HideProShopMenu();
        ClearHelp("vtsp");
    } else if (f >= 4 && f <= 10) {
        if (mNewUser != 0) gFrontEndMovie->Call("ClearHelpText", "_root.iTbox");
        CallToggleRowsLeave();
        gUIMenuToggle.Hide();
    } else if (f >= 11 && f <= 13) {
        ClearHelp("fmProOwn");
        // The money text stays up while moving among the shop flows 11 to 13 and goes only when
        // leaving that group. Entering uses the same range test, so the text is shown once for the
        // whole group.
        if (next < 11 || next > 13) gFrontEndMovie->Call("HideTopTextMoney", "/fmac/fmac");
        FMHook_HideProShopMenu();
    } else if (f == 14 || f == 15) {
        ClearHelp("fmProOwn");
        // Ends the pose callback as leaving flow 2 of mode 4 does, because flow 15 is that same
        // swing-tune screen.
        if (f == 15) mPoseTrackingOff = 1;
        CallToggleRowsLeave();
        gUIMenuToggle.Hide();
        // This happens only on the way forward to the skills screen, not when stepping back to
        // flow 14.
        if (f == 15 && next == 16) FE_CrAP_TurnOnPart(13, 2, 0, 1);
    } else if (f == 16) {
        FMHook_HideSkills();
    }
}

// ---- the toggle sub-screens -----------------------------------------------------------------------------

namespace {
// The toggle menu's title. A title key may be one of the ring's item labels, whose "<BR>" marks where the
// ring cuts the label into two lines; the title's text field knows no such mark, so each one becomes the
// line feed the text layout breaks at (a backslash and n).
char sToggleTitle[256];

// Text without the mark, or a null text, is returned as it came. Otherwise the result lives in the
// one static buffer, so it holds only until the next title with a mark is built. "Chin<BR>Jaw"
// becomes Chin, a backslash, n and Jaw.
const char* ToggleTitle(const char* key) {
    const char* text = Locale_GetString(key);
    if (text == nullptr || std::strstr(text, "<BR>") == nullptr) return text;
    size_t out = 0;
    // A mark writes two characters, so the loop needs two free places plus one for the terminator.
    // The last step can start at 253, fill 253 and 254 and leave 255 for the zero; longer text is
    // cut off there.
    for (const char* c = text; *c != 0 && out + 2 < sizeof sToggleTitle;) {
        if (std::strncmp(c, "<BR>", 4) == 0) {
            sToggleTitle[out++] = '\\';
            sToggleTitle[out++] = 'n';
            c += 4;
        } else {
            sToggleTitle[out++] = *c++;
        }
    }
    sToggleTitle[out] = 0;
    return sToggleTitle;
}
}  // namespace

// Shows the first mNumToggleItems entries of mToggleItems, so the caller must have filled both
// before the call. The leave step of the screen is expected to apply the rows and hide the menu.
void UIFaceMold::ShowToggleScreen(const char* titleKey, int32_t buttonMode, int32_t visibleRows, bool takesArrows,
                                  const char* arrayName) {
    UIMenuToggle& t = gUIMenuToggle;
    // The count is kept within the row array, so a wrong count cannot make the menu read past its
    // end.
    const int32_t rows = std::clamp(mNumToggleItems, 0, kNumToggleItems);
    t.mArrowText = arrayName;
    t.mTitle = ToggleTitle(titleKey);
    t.mMode = buttonMode;
    t.mSaveOnAccept = 0;
    t.mChanged = 0;
    t.mVisibleRows = visibleRows == kAllRows ? rows : visibleRows;
    t.ShowMenu(nullptr, mToggleItems, rows, 36, kMenuAllocCopy);
    // A screen without arrows keeps the wide cursor limits that FlowEnterScreen has just set. The
    // others take the shared arrows and limit the cursor to the left half, 0 to 256.
    if (!takesArrows) return;
    t.mCursor.mScreenLeft = 0.0f;
    t.mCursor.mScreenRight = 256.0f;
    UIMenuBase::s_arrow_owner = &t;
    t.mCursor.mArrowOwner = 1;
    t.mCursor.mArrowUpY = 32.0f;
    t.mCursor.mArrowDownY = 375.0f;
    t.mCursor.mArrowX = 256.0f;
}

// ---- appearance -----------------------------------------------------------------------------------------

void UIFaceMold::EnterScreens_Appearance(eFMFlow_t f, eFMFlow_t previous) {
    const bool loaded = GolferLoaded();
    const char* editHelp = mNewUser != 0 ? "fmba" : "fmac";
    switch (f) {
        case 1:
            Help("");
            gUIVirtualKeyboard.ShowVirtualKeyboard("", 29, 8, "off", UIVirtualKeyboard::kQuickMessageKeysHidden,
                                                   static_cast<int32_t>(Locale_GetLanguage()) != 1 ? 1 : 0);
            GolferHidden(1);
            ZoomRotateHiddenAndReset(*this);
            break;
        case 2:
            Help("fmba");
            BuildMenu_Basics();
            ShowToggleScreen("UI_FMBsc", 5, kAllRows, false);
            SetChangeFlag(0);
            GolferHidden(1);
            ZoomRotateHidden(*this);
            SetRingState(kRingNormal);
            break;
        case 3:
            FMHook_ShowProShopMenu(kPsmHeadStartDef, 12, f);
            ShowStreaming();
            Help("fmhs");
            break;
        case 4:
            SetRingState(kRingReduced);
            // On the first visit outside the walkthrough the help text is left alone and only the
            // flag is cleared. Later visits, and each visit in the walkthrough, set the help
            // themselves.
            if (mHairSkinFirstVisit != 0 && mNewUser == 0) {
                mHairSkinFirstVisit = 0;
            } else {
                if (mNewUser != 0) Help("fmba");
                else if (mLayout != 1) Help("fmac");
                SetSliderHelpText();
            }
            if (loaded) FE_CrAP_SetCrAPDrawState(-1, -1);
            SetChangeFlag(1);
            if (mLayout != 1) FE_SetCrAPCameraIdleState(1);
            BuildMenu_HairSkin();
            ShowToggleScreen("UI_FMHS", 4, 7, true);
            break;
        case 5: {
            // The stream slot is given back once, and the flag keeps later visits from releasing
            // it again. FMSkipAppearance does the same for the route that never enters this flow.
            if (mStreamSlot6Loaded != 0) {
                if (ZifStreamSupport* streams = GetZifStreamSupport()) streams->ReleaseSlot(6, nullptr);
                mStreamSlot6Loaded = 0;
            }
            const uint8_t female = GolferFemale();
            // All entries are cleared first, because the array is shared between screens and would
            // otherwise keep callbacks and values of an earlier one.
            std::fill(std::begin(mToggleItems), std::end(mToggleItems), UIOptionRow{});
            for (int32_t i = 0; i < kFaceGraphRows; ++i) {
                UIOptionRow& row = mToggleItems[i];
                row.id = i;
                row.labelKey = FMHook_AdjustmentGroupLabel(i, female);
                row.valueCount = 101;
                row.initialValue = 0;
                row.kind = kFaceGraphRowKind;
                // The rows carry a change callback named as empty; the graph itself is chosen in
                // SetCurrentFlowScreen, which has already run with group 0.
                row.change = &FMCrAPToggleChangeEmpty;
            }
            mNumToggleItems = kFaceGraphRows;
            Help(mNewUser != 0 ? "fmgraph2" : "fmgraph");
            SetChangeFlag(1);
            FE_SetCrAPCameraIdleState(1);
            ShowToggleScreen("UI_HeadShape", 4, 1, true);
            break;
        }
        case 6:
            BuildMenu_BodyShape();
            Help(mNewUser != 0 ? "fmgraph2" : "fmgraph");
            SetChangeFlag(1);
            FE_SetCrAPCameraIdleState(0);
            ShowToggleScreen("UI_BodyShape", 4, 1, true);
            break;
        case 7:
        case 8:
        case 9: {
            static const char* const kTitles[3] = {"UI_MouthChinJaw", "UI_CheekBrow", "UI_NoseEyes"};
            if (f == 7) BuildMenu_MouthChinJaw();
            else if (f == 8) BuildMenu_CheekBrow();
            else BuildMenu_NoseEyes();
            Help(editHelp);
            SetChangeFlag(1);
            if (loaded && mLayout != 1) FE_SetCrAPCameraIdleState(1);
            // Flow 9 shows at most 7 rows and fewer when its menu is shorter, while flows 7 and 8
            // ask for 7 regardless. The title index is the flow less 7, so flow 8 takes the second
            // title.
            ShowToggleScreen(kTitles[f - 7], 4, f == 9 ? std::min(mNumToggleItems, 7) : 7, true);
            SetSliderHelpText();
            break;
        }
        case 10:
            BuildMenu_Randomize();
            Help("vtsp");
            SetChangeFlag(1);
            if (loaded && mLayout != 1) FE_SetCrAPCameraIdleState(0);
            ShowToggleScreen("UI_Rndiz", 4, std::min(mNumToggleItems, 7), false);
            break;
        case 11:
        case 12:
        case 13:
            if (previous < 11 || previous > 13) gFrontEndMovie->Call("ShowTopTextMoney", "/fmac/fmac");
            GolferHidden(0);
            ZoomRotateShown(*this);
            Help("fmProNew");
            // Ring items run two behind the flow numbers here: flow 11 activates item 9, flow 13
            // item 11, and flow 16 item 14.
            mCursor.ActivateItem(f - 2, 1);
            EnterScreens_ProShop(f, 0);
            SetLayout(3);
            break;
        case 14:
        case 15:
            ZoomRotateShown(*this);
            Help(f == 14 ? "next_adj_bck" : "CrAS2na");
            mCursor.ActivateItem(f - 2, 1);
            // The layout must be 5 before the animation screen is entered, because its first flow
            // prepares the custom swing only in that layout.
            SetLayout(5);
            EnterScreens_Animations(f, 0);
            break;
        case 16:
            mCursor.ActivateItem(14, 1);
            SetLayout(4);
            // Passing 0 as the previous flow makes the skills screen show itself in full, which is
            // needed because leaving flow 16 always hides it.
            EnterScreens_Skills(1, 0);
            break;
        default: break;
    }
}

// ---- pro shop, search, skills -------------------------------------------------------------------------------

void UIFaceMold::EnterScreens_ProShop(eFMFlow_t f, eFMFlow_t) {
    // The clubs list shows the golfer's own club set: the second one for golfer 33.
    if (f == 10 && mNewUser == 0) mProShopSubIndex = gg.golfer[0] == 33 ? 2 : 1;
    int16_t cat = -1;
    int32_t sub = -1;
    // The category is looked up with the flow as passed in, before the walkthrough's 11 to 13 are
    // reduced to 1 to 3 below. Moving the reduction up would change which flow number the lookup
    // and the list choice see.
    FMHook_ProShopScreenToCategory(*this, f, &cat, &sub);
    if (mNewUser != 0 && f >= 11 && f <= 13) FMHook_SetupListCacheForNewUserItems(*this, cat, sub);
    else if (f == 22) FMHook_SetupListCacheForFeaturedItems(*this);
    else if (f == 4) FMHook_SetupListCacheForWardrobeItems(*this, 1);
    else FMHook_SetupListCacheForCatAndSubCat(*this, cat, sub);
    if (mLayout != 1) FMHook_SetupHelpTextOfFirstEntry(*this);
    // The walkthrough's shop flows 11-13 are the shop's flows 1-3.
    if (mNewUser != 0 && f > 10) f -= 10;
    // The list cache is set up first, then the old icon slots are released, and streaming starts
    // again from position 0. The menu comes last because it is given the count of the finished
    // list.
    FMHook_ReleaseProShopIconSlots(*this);
    FMHook_DoProShopIconsStreamingPerMenuPos(*this, 0);
    FMHook_ShowProShopMenu(kPsmProShopDef, mListCacheCount, f);
    ShowStreaming();
    const FECrAPLoader* loader = FECrAPLoader::GetInstance();
    // The draw state follows the category only when the loader is idle and the golfer is ready;
    // during a load it is left unchanged.
    if (loader != nullptr && loader->IsIdle() && GolferLoaded()) FE_CrAP_SetCrAPDrawState(cat, sub);
}

void UIFaceMold::EnterScreens_ProSearch(eFMFlow_t f, eFMFlow_t) {
    if (f == 1) {
        GolferHidden(1);
        ZoomRotateHiddenAndReset(*this);
        BuildMenu_ProShopSearch();
        ShowToggleScreen("UI_Srch", 5, 5, false, "myFMArray_Search");
    } else if (f == 2) {
        SaveOnBackAsVisited(*this);
        GolferHidden(0);
        ZoomRotateShown(*this);
        SetRingState(kRingReduced);
        gFE_CrAP_Filter.master = 1;
        // The pair -1 and -1 names no single category, so the filter set up on the search screen
        // decides the list and not a fixed shop section.
        FMHook_SetupListCacheForCatAndSubCat(*this, -1, -1);
        FMHook_ReleaseProShopIconSlots(*this);
        FMHook_DoProShopIconsStreamingPerMenuPos(*this, 0);
        FMHook_ShowProShopMenu(kPsmProShopDef, mListCacheCount, -1);
        gFrontEndMovie->Call("ShowTopTextMoney", "/fmac/fmac");
    }
}

void UIFaceMold::EnterScreens_Skills(eFMFlow_t f, eFMFlow_t previous) {
    GolferHidden(1);
    ZoomRotateHiddenAndReset(*this);
    if (f == 2) {
        SetRingState(kRingReduced);
        // The filter is reset before the owned-only rule is switched on, so leftovers of an
        // earlier search do not narrow the skills list. Resetting afterwards could undo the two
        // settings below.
        FMHook_ResetSearchFilter(*this);
        gFE_CrAP_Filter.master = 1;
        gFE_CrAP_Filter.ownedOnly = 1;
        FMHook_SetupListCacheForSkills(*this, -1, -1);
        FMHook_ReleaseProShopIconSlots(*this);
        FMHook_DoProShopIconsStreamingPerMenuPos(*this, 0);
        FMHook_ShowProShopMenu(kPsmMySkillsDef, mListCacheCount, 0);
        return;
    }
    if (f != 1) return;
    SetRingState(kRingClosed);
    if (previous != 1) {
        FMHook_ShowSkills();
        return;
    }
    // Re-entered from itself: only the skill clips follow the selected entry.
    static const int32_t kDevPointMap[6] = {1, 2, 5, 4, 3, 0};
    static const int32_t kAttributeMap[8] = {0, 4, 3, 9, 10, 6, 7, 11};
    const int32_t selected = FMHook_SkillsSelectedEntry();
    char clip[40];
    for (int32_t i = 0; i < 8; ++i) {
        std::snprintf(clip, sizeof clip, "/skls/skls/fullclip/m%d", static_cast<int>(i));
        gFrontEndMovie->Call("gotoAndPlay", clip, i == selected ? "a" : "ia");
    }
    const bool known = selected >= 0 && selected < 8;
    if (!known) Diag_Printf("editor: skills entry %d is outside 0-7; no development point is marked", selected);
    // The selected entry is first mapped to an attribute, and the attribute to a point type. Entry
    // 2 becomes attribute 3; if its type is 4, clip n3 is lit, since place 3 of kDevPointMap holds
    // 4. An entry outside 0 to 7 gives -1, which matches no place.
    const int32_t type = known ? UserInfo::GetAssociatedDevPtType(kAttributeMap[selected]) : -1;
    for (int32_t i = 0; i < 6; ++i) {
        std::snprintf(clip, sizeof clip, "/skls/skls/fullclip/n%d", static_cast<int>(i));
        // A 0 in the map means lit whatever is selected, which holds for clip n5 alone.
        const bool on = kDevPointMap[i] == 0 || kDevPointMap[i] == type;
        gFrontEndMovie->Call("gotoAndPlay", clip, on ? "a" : "ia");
    }
}

// ---- animations -------------------------------------------------------------------------------------------

void UIFaceMold::EnterScreens_Animations(eFMFlow_t f, eFMFlow_t) {
    // The walkthrough's flows 14 and 15 are the custom-swing and swing-tune screens.
    if (mNewUser != 0 && f > 13) f -= 13;
    if (FE_gCharRenderMgr != nullptr) {
        char idle[17];
        FE_FemaleFallback(FE_CrapGetIdleSKA(8), idle);
        FE_gCharRenderMgr->animManager.QueueAnimation(idle, nullptr, FEAnimManager::kNow, FEAnimManager::kFade, 1, 1,
                                                      FEAnimManager::kOnceHold);
    }
    const int32_t active = ZifControllerListener::GetActiveController();
    FE_GlobalData.controller[0] = static_cast<int8_t>(active);
    // With no active controller, or with the computer as the active one, the player is set to the
    // computer. Otherwise the controller is also marked in use, but only for indexes 0 to 8, which
    // the array test guards.
    if (active == -1 || active == kPlayerCtrlComputer) {
        gg.controller[0] = kPlayerCtrlComputer;
    } else {
        gg.controller[0] = active;
        if (active >= 0 && active < 9) gUIManager.controllerInUse[active] = 1;
    }
    switch (f) {
        case 1:
            // Preparing the swing depends on layout 5, which the walkthrough sets just before
            // coming here. The walkthrough has put up its own help text by then, so the help is
            // set only for other golfers.
            if (mLayout == 5) {
                CrAS_FE_Init(1);
                CrAS_FE_SetSwingPos(0);
                if (mNewUser == 0) Help("sel_adj_bck");
            }
            BuildMenu_CrAS1();
            ShowToggleScreen("UI_FMM_CustomizeAS", 4, kAllRows, false);
            SetChangeFlag(1);
            GolferHidden(0);
            ZoomRotateShown(*this);
            break;
        case 2:
            CrAS_FE_Init(1);
            // Leaving the screen sets this flag to end the pose callback, so it must be cleared
            // before tracking is started again below.
            mPoseTrackingOff = 0;
            CrAS_FE_SetSwingPos(0);
            BuildMenu_CrAS2();
            ShowToggleScreen("UI_SwingTune", 4, 9, false);
            SetChangeFlag(1);
            GolferHidden(0);
            ZoomRotateShown(*this);
            FMHook_StartPoseTracking(*this);
            Help("CrAS2a");
            break;
        case 3:
        case 4:
        case 5: {
            // Flows 3, 4 and 5 list subcategories 2, 0 and 1 of category 13, and open the shop
            // menu as screens 19, 20 and 21.
            static const int32_t kSub[3] = {2, 0, 1};
            FMHook_ResetSearchFilter(*this);
            FMHook_SetupListCacheForCatAndSubCat(*this, 13, kSub[f - 3]);
            FMHook_ReleaseProShopIconSlots(*this);
            FMHook_DoProShopIconsStreamingPerMenuPos(*this, 0);
            FMHook_ShowProShopMenu(kPsmProShopDef, mListCacheCount, f + 16);
            break;
        }
        default: break;
    }
}

// ---- tattoos ------------------------------------------------------------------------------------------------

void UIFaceMold::EnterScreens_Tattoos(eFMFlow_t f, eFMFlow_t) {
    FE_LogoDesignMgr_t* mgr = gFE_LogoDesignMgr;
    switch (f) {
        case 1: {
            GolferHidden(1);
            ZoomRotateHiddenAndReset(*this);
            SetRingState(kRingNormal);
            // NotifyTattooUpdate and NotifyToggleAnimDone read these rows by position, so shape
            // must stay row 0 and template row 1.
            std::fill(mToggleItems, mToggleItems + 2, UIOptionRow{});
            UIOptionRow& shape = mToggleItems[0];
            shape.id = 0;
            shape.labelKey = "UI_FMShp";
            shape.valueCount = 2;
            shape.kind = 9;
            shape.textGetter = &GetLogoShapeText;
            shape.change = &ChangeLogoShape;
            UIOptionRow& templ = mToggleItems[1];
            templ.id = 1;
            templ.labelKey = "UI_FMTmp";
            // Value 0 stands for the saved design or a blank one, and 1 to 45 for the templates,
            // which NotifyTattooUpdate looks up as 0 to 44.
            templ.valueCount = 46;
            templ.kind = 9;
            templ.textGetter = &GetLogoTemplateText;
            templ.change = &ChangeLogoTemplate;
            mNumToggleItems = 2;
            if (mgr != nullptr) {
                mgr->logoNumber = 0;
                const CrAPLogoBlock_t* first = ProfileLogo(0);
                // A saved logo decides which shape the menu starts with. Without one the row keeps
                // the cleared value 0.
                if (mgr->userKind == 0 && first != nullptr && first->saved != 0) {
                    shape.initialValue = first->shape != 0 ? 1 : 0;
                    mgr->shape = shape.initialValue;
                }
            }
            ShowToggleScreen("UI_Log", 5, kAllRows, false);
            // The preview is played at once below and again when the movie reports its toggle
            // animation done; this flag asks for that second play.
            mTattooPreviewDue = 1;
            if (mgr != nullptr) {
                mgr->useWork = 1;
                // The manager's shape is kept aside before the row's start value replaces it. With
                // a saved logo both are already equal; without one the earlier shape is kept here
                // while the manager goes to 0.
                LogoSelect_storedLogoType = mgr->shape;
                mgr->logoNumber = 0;
                mgr->shape = shape.initialValue;
            }
            PlayTattooPreview(shape.initialValue);
            break;
        }
        // Flow 2 has no screen of its own and passes straight on to the logo editor. The inner
        // call runs the leave step for flow 2 and records flow 3.
        case 2: GoFlow(3); break;
        case 3:
            if (mgr != nullptr) {
                if (mgr->userKind == 0) {
                    const CrAPLogoBlock_t* block = ProfileLogo(mgr->logoNumber);
                    // The editor works on a copy in the manager's work block, so drawing does not
                    // touch the profile's pixels directly. If the profile has no such block, the
                    // work block keeps what it held.
                    if (block != nullptr) std::memcpy(mgr->work.pixels, block->pixels, sizeof mgr->work.pixels);
                    else Diag_Printf("editor: the profile has no logo %d; the logo editor keeps its design", mgr->logoNumber);
                }
                mgr->dirty = 1;
            }
            SaveOnBackAsVisited(*this);
            GolferHidden(1);
            ZoomRotateHiddenAndReset(*this);
            SetRingState(kRingNormal);
            gUILogoEditor.Show();
            break;
        case 4:
        case 5:
            SaveOnBackAsVisited(*this);
            // The logos are put on before the golfer is shown, so the player places them on a body
            // that already wears them.
            PutOnUserLogos();
            GolferHidden(0);
            ZoomRotateShown(*this);
            SetRingState(kRingReduced);
            if (f == 4) {
                BuildMenu_LogoPlaceClothes();
                ShowToggleScreen("UI_PtCloth", 4, kAllRows, true);
            } else {
                static const char* const kPlaces[4] = {"UI_FMLtAm", "UI_FMRtAm", "UI_FMLtLg", "UI_FMRtLg"};
                // Only the four rows used here are cleared, which is enough because
                // mNumToggleItems limits the menu to them.
                std::fill(mToggleItems, mToggleItems + 4, UIOptionRow{});
                for (int32_t i = 0; i < 4; ++i) {
                    UIOptionRow& row = mToggleItems[i];
                    row.id = i;
                    row.labelKey = kPlaces[i];
                    row.valueCount = 2;
                    row.kind = 6;
                    row.textGetter = &GetLogoPlaceBodyText;
                    row.change = &ChangeLogoPlaceBody;
                }
                mNumToggleItems = 4;
                ShowToggleScreen("UI_PtBdy", 4, kAllRows, true);
            }
            break;
        default: break;
    }
}

// ---- the movie's notices ------------------------------------------------------------------------------------

void UIFaceMold::NotifyTattooUpdate() {
    const UIMenuToggle& t = gUIMenuToggle;
    // Both rows are read below, so a hidden menu, which counts as holding none, or a shorter one
    // ends the call before any pixel changes.
    if (ShownToggleRows() < 2) {
        Diag_Printf("editor: tattoo update with %d toggle rows (shape and template needed); nothing is changed",
                    ShownToggleRows());
        return;
    }
    const int32_t shape = t.mItems.data[0].value != 0 ? 1 : 0;
    const int32_t templ = t.mItems.data[1].value;
    FE_LogoDesignMgr_t* mgr = gFE_LogoDesignMgr;
    CrAPLogoBlock_t* design = nullptr;
    if (mgr != nullptr && mgr->useWork != 0) design = &mgr->work;
    else if (mgr != nullptr && mgr->userKind == 0) design = ProfileLogo(mgr->logoNumber);
    if (design == nullptr) return;
    uint8_t* pixels = design->pixels;
    // Template 0 brings back the saved logo, but only if it was saved with the shape now chosen.
    // With a saved shape of 1 and a chosen shape of 0, the design is filled with 255 instead.
    if (templ <= 0) {
        const CrAPLogoBlock_t* first = ProfileLogo(0);
        if (first != nullptr && first->saved != 0 && (first->shape != 0 ? 1 : 0) == shape) {
            // The design may be the profile's own block; it then already holds the right pixels,
            // and memcpy must not be given overlapping memory.
            if (first != design) std::memcpy(pixels, first->pixels, CrAPLogoBlock_t::kPixels);
        } else {
            std::memset(pixels, 255, CrAPLogoBlock_t::kPixels);
        }
    } else if (const uint8_t* source = FEtm_GetTattooTemplateData(shape, templ - 1)) {
        std::memcpy(pixels, source, CrAPLogoBlock_t::kPixels);
    } else {
        Diag_Printf("editor: tattoo template %d of shape %d is not in the loaded template data; the design is cleared",
                    templ, shape);
        std::memset(pixels, 255, CrAPLogoBlock_t::kPixels);
    }
    if (mgr != nullptr) mgr->dirty = 1;
    FE_LogoDesign_UploadCustomLogo();
}

void UIFaceMold::NotifyToggleAnimDone() {
    // The notice can arrive after the editor has closed, and nothing may be changed then.
    if ((mState & kClosed) != 0) return;
    FMHook_ManageToggleActiveState(*this);
    if (mTattooPreviewDue == 0) return;
    const UIMenuToggle& t = gUIMenuToggle;
    if (ShownToggleRows() < 1) {
        Diag_Printf("editor: the toggle menu holds no rows; the logo-shape preview is not played");
        return;
    }
    PlayTattooPreview(t.mItems.data[0].value);
    // Cleared only after the preview has played. If the menu held no rows, the request stays open
    // and the next notice tries again.
    mTattooPreviewDue = 0;
}

// ---- the walkthrough ----------------------------------------------------------------------------------------

void UIFaceMold::BypassAppearanceAndProshop() {
    SetChangeFlag(1);
    bFE_RenderCharacterOutOfView = 1;
    gUIFMLoading.Show();
    GolferHidden(0);
    ZoomRotateHiddenAndReset(*this);
    FE_SetCrAPCameraIdleState(0);
    // Bit 0 is set on both routes that skip the appearance screens and cleared by
    // FMGoIntoAppWalkthrough.
    mWalkthroughFlags |= 1;
    // The quick golfer is dressed in three default shop items before the swing question.
    curForcePurchaseCategoryIdx = 0;
    sFailsafeTimer = 0;
    ZifSubscriberVariable::AddThread(Handle(), &AfterFMBypassGetSomeClothesOnThread_func, true);
}

void UIFaceMold::FMSkipAppearance() {
    // Entering flow 5 would release this slot, but this route goes directly to flow 11, so it has
    // to be done here.
    if (mStreamSlot6Loaded != 0) {
        if (ZifStreamSupport* streams = GetZifStreamSupport()) streams->ReleaseSlot(6, nullptr);
        mStreamSlot6Loaded = 0;
    }
    mWalkthroughFlags |= 1;
    GoFlow(11);
    mCursor.ActivateItem(9, 1);
}

void UIFaceMold::FMGoIntoAppWalkthrough() {
    // The bit is cleared before the flow changes, so the enter step of flow 4 already sees the
    // walkthrough as not skipped.
    mWalkthroughFlags &= ~1;
    GoFlow(4);
    ActivateCurrentRingItem(*this);
}
