/*
 * Drives the golfer editor's ring menu. Show stores the mode, holds the editor back behind the
 * loading screen while a created golfer or its clubs are not ready, then opens a level, picks a
 * ring state and layout, and enters a flow. The layout in turn decides how items are labelled and
 * which menu parts are visible. Movie variables are bound to the current item's fields, so an item
 * is described by filling those. RegainFocus takes typed names back from the keyboard, and the
 * stick groups turn graph positions into slider values.
 */
#include "customise/UIFaceMold.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <strings.h>

#include "audio/Gaud.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/LogoDesign.h"
#include "createplayer/Preset.h"
#include "customise/UIFMLoading.h"
#include "frontend/FrontEndMovie.h"
#include "core/GolfAllocator.h"
#include "platform/base/Diag.h"
#include "savegame/MemCardDialogs.h"
#include "ui/UIVirtualKeyboard.h"
#include "uiruntime/ZifAPI.h"
#include "savegame/SavedGameTask.h"

// The constructor fills the first ten entries and FillMenuRows starts at the eleventh; the count
// of 13 that Init hands over has to match this size.
ValueType gFaceMoldVariables[13];
const UIMenuFlashUpdateList gUIFaceMoldUpdateList = {"iFaceMold", "UpdateMenuItem", "UpdateMenuItems"};

// These label tables are indexed by ring row. Their lengths are repeated as bounds in
// UpdateItemAndLabel and as the row counts Show opens (7, 14, 5 and 3), so a new entry means
// changing all of them.
const char* const gAppearanceArray[7] = {"UI_FMM_FMHS", "UI_FMM_GHead", "UI_FMM_GBody", "UI_FMM_FLow",
                                         "UI_FMM_FMid", "UI_FMM_FHigh", "UI_FMM_Rndiz"};
const char* const gProShopArray[14] = {"UI_FMM_Shirt", "UI_FMM_Pants", "UI_FMM_Shoes", "UI_FMM_Wrdrb",
                                       "UI_FMM_Hats",  "UI_FMM_Glass", "UI_FMM_Jewl",  "UI_FMM_Miscl",
                                       "UI_FMM_Sks",   "UI_FMM_Clbs",  "UI_FMM_Shft",  "UI_FMM_Bls",
                                       "UI_FMM_Gps",   "UI_FMM_Glvs"};
const char* const gAnimListItems[5] = {"UI_FMM_CustomizeAS", "UI_FMM_SwingTune", "UI_FMM_PkSwng",
                                       "UI_FMM_PosReac", "UI_FMM_NegReac"};
const char* const gLogoListItems[3] = {"UI_FMM_Log", "UI_FMM_PtCloth", "UI_FMM_PtBdy"};

// Bit 37, for example, is bit 5 of word 1. The number is not checked, so it must be non-negative
// and within the array; a negative one would turn into a huge index.
bool BitArray_TestBit(const uint32_t* words, int32_t n) {
    const uint32_t u = static_cast<uint32_t>(n);
    return ((words[u / 32] >> (u % 32)) & 1u) != 0;
}

namespace {
constexpr int32_t kProfileLogos = 1;  // the profile holds one logo block
// Size in bytes, two for each 16-bit entry; the allocation and the release both pass it and must
// agree.
constexpr int32_t kListCacheBytes = UIFaceMold::kListCacheSize * 2;
// The shared temporary text of a ring label, cut at "<BR>" into two lines.
char sTempString[256];

void Help(const char* id) { gFrontEndMovie->Call("ShowControllerHelpText", "_root.iTbox", id); }

void GolferHidden(uint8_t hidden) {
    if (FE_gCharRenderMgr != nullptr) FE_gCharRenderMgr->golferHidden = hidden;
}

// Null without a manager, so callers need to test only the result.
UserInfo* CurrentProfile() { return USERMgr() != nullptr ? USERMgr()->GetCurrentUserInfo() : nullptr; }

// The current viewer slot shows a created golfer (models 23 and 24).
bool SlotHoldsCreatedGolfer(const FE_sGolferSlot* slot) {
    if (slot == nullptr) return false;
    // A pending request outranks what is loaded: requested -1 with loaded 23 counts as a created
    // golfer, while requested 5 with loaded 23 does not.
    const int32_t model = slot->requestedModel >= 0 ? slot->requestedModel : slot->loadedModel;
    return model == 23 || model == 24;
}
}  // namespace

UIFaceMold::UIFaceMold() {
    for (AnalogStickGroup& g : mGraphGroups) {
        for (int s = 0; s < 2; ++s)
            for (int a = 0; a < 2; ++a) {
                g.invert[s][a] = 0;
                g.value[s][a] = 0;
                // Marks the axis as driving nothing; UpdateCrapSliders passes over it.
                g.slider[s][a] = kNoSlider;
                g.direction[s][a] = 0;
            }
    }
    mLayout = 0;
    gUIMenuToggle.mPointerToggling = 1;
    // The variable table is shared and its entries point into this object, so only the global
    // screen may fill it; another instance would redirect the movie to its own members.
    if (this != &gUIFaceMold) return;
    ValueType* t = gFaceMoldVariables;
    FMMenuItem& c = mItems.current;
    t[0] = ValueType{"ml", &c.frameName, kZifVarTextPointer, {}, {}, 1};
    t[1] = ValueType{"ic", &c.flow, kZifVarInt32, {}, {}, 1};
    t[2] = ValueType{"is", &c.mode, kZifVarInt32, {}, {}, 1};
    t[3] = ValueType{"tx", &c.label, kZifVarTextPointer, {}, {}, 1};
    t[4] = ValueType{"t2", &c.label2, kZifVarTextPointer, {}, {}, 1};
    t[5] = ValueType{"lc", &c.lineCount, kZifVarInt32, {}, {}, 1};
    t[6] = ValueType{"tg", &mToggleAnimDone, kZifVarInt32, &NotifyToggleAnimDone_func, {}, 1};
    // This entry and "tu" carry a notify function besides their storage.
    t[7] = ValueType{"rs", &mRingState, kZifVarInt32, {}, {}, 1};
    t[8] = ValueType{"tu", &mTattooUpdate, kZifVarInt32, &NotifyTattooUpdate_func, {}, 1};
    t[9] = ValueType{"tv", &mTv, kZifVarInt32, {}, {}, 1};
    FillMenuRows(t + 10);
}

UIFaceMold::~UIFaceMold() = default;

void UIFaceMold::Init() {
    mCursor.mTarget = gUIFaceMoldUpdateList.target;
    mCursor.mItemFunction = gUIFaceMoldUpdateList.itemFunction;
    mCursor.mAllItemsFunction = gUIFaceMoldUpdateList.allItemsFunction;
    mPerPageSetting = 3;
    if (this == &gUIFaceMold) {
        mStaticTable = gFaceMoldVariables;
        mStaticCount = 13;
    }
    UIMenuCircBase::Init();
    // Assigned after the base Init, not added, so it replaces the bits left there. Show depends on
    // kClosed to push its first level.
    mState = kClosed | kAnyState;
    const QV::TagValuePair memoryClass(QV::kTagMemoryClass, 1);
    // The alignment tag refers to memoryClass by address, so that local has to live until Alloc
    // returns.
    void* cache = gGolfAllocator.Alloc(kListCacheBytes, QV::TagValuePair(QV::kTagAlignment, 16, &memoryClass));
    mListCache = static_cast<int16_t*>(cache);
    mListCacheCount = 0;
    mNewUser = 0;
    mShown = 0;
    mEquippedClubsLoaded = 0;
}

void UIFaceMold::Close() {
    // Clearing the pointer after the release lets Close run again, or run without an allocated
    // cache, without a second release.
    if (mListCache.get() != nullptr) gGolfAllocator.Free(mListCache.get(), kListCacheBytes);
    mListCache = nullptr;
    mListCacheCount = 0;
    FECrAPLoader::GetInstance()->Cleanup();
    UIMenuCircBase::Close();
}

void UIFaceMold::InitMenuParams() {
    // The base set-up runs with seven visible rows, after which the configured number is put back,
    // so the override lasts only for that call.
    const int32_t configured = mVisibleRows;
    mVisibleRows = 7;
    UIMenuCircBase::InitMenuParams();
    mVisibleRows = configured;
    mCursor.mSpacing = 10.0f;
}

// Layout 1 is the one that takes the menu arrows.
void UIFaceMold::SetLayout(int32_t layout) {
    mLayout = layout;
    if (layout == 1) {
        mCursor.mArrowUpY = 32.0f;
        mCursor.mArrowDownY = 375.0f;
        mCursor.mArrowX = 37.5f;
        TakeArrows();
    } else if (s_arrow_owner == this) {
        // Arrows are given up only if this screen owns them, which leaves another menu's arrows
        // alone.
        DropArrows();
    }
    // Layout 5 alone leaves pointer toggling as it was.
    if (layout != 5) gUIMenuToggle.mPointerToggling = 1;
}

// Turns a change of state into the movie label that animates it: normal to closed plays "lClose",
// reduced to closed "lCloseM", closed to normal "lOpen", closed to reduced "lShowM".
void UIFaceMold::SetRingState(FMRingState s) {
    if (s == mRingState) return;
    const char* label = nullptr;
    if (s == kRingClosed) label = mRingState == kRingNormal ? "lClose" : mRingState == kRingReduced ? "lCloseM" : nullptr;
    else if (mRingState == kRingClosed) label = s == kRingNormal ? "lOpen" : "lShowM";
    // Reached for changes with no transition of their own, such as reduced to normal or a start
    // from -1; it plays the label of the target state.
    if (label == nullptr) label = s == kRingNormal ? "lNorm" : s == kRingReduced ? "lMid" : "lClose";
    gFrontEndMovie->Call("gotoAndPlay", "/fmac/fmac/iFaceMold", label);
    mRingState = s;
}

// Resets the per-visit state, then runs the loading gate. A gated call returns before any level is
// opened, so Show has to run again once loading is done.
void UIFaceMold::Show(eFMMode mode) {
    if (gg.pauseWord == 4) gg.pauseWord = 0;
    mShown = 1;
    // A mode of -1 keeps the stored one, so Show can be repeated without naming it again.
    if (mode != -1) mMode = mode;
    SetCurrentFlowScreen(0);
    mProShopFlag = 0;
    mGroupPartRequests = 0;
    mStreamSlot6Loaded = 0;
    mTattooPreviewDue = 0;
    mSecondaryEntry = mEntryKind != 0 ? 1 : 0;
    // Arriving from the skills screen or as a new user outranks the entry kind; with none of these
    // the save setting is left as it was.
    if (mFromMySkills != 0 || mNewUser != 0) gUIMenuCirc.mSaveOnBack = 0;
    else if (mSecondaryEntry != 0) gUIMenuCirc.mSaveOnBack = 1;
    mLastEquippedAsset = mLastUnequippedAsset = -1;
    mTv = 0;
    mBypassChosen = 0;
    mBypassPending = 1;
    mControllerFlags[0] = 0;
    mControllerFlags[1] = 1;
    mControllerFlags[2] = 1;
    // An impossible state makes SetRingState see a change, so the ring's label plays even if it
    // was already normal.
    mRingState = -1;
    SetRingState(kRingNormal);

    // Front-loading gate: the created golfer and its clubs must be in before the editor opens.
    const FE_sGolferSlot* slot = FE_gCharRenderMgr != nullptr ? FE_gCharRenderMgr->currentSlot : nullptr;
    if (SlotHoldsCreatedGolfer(slot)) {
        if (slot->ready == 0) {
            mFrontLoadStage = 0;
            // The grouping setting is remembered before it is switched off, since the old value
            // would otherwise be lost.
            bSaveGroupingState = sbGroupingEnabled;
            sbGroupingEnabled = 0;
            ZifSubscriberVariable::AddThread(Handle(), &FrontLoadCharacterThread_func, true);
            gUIFMLoading.Show();
            return;
        }
        // Reached only with the golfer ready, so the clubs start loading after the character and
        // never beside it.
        if (mEquippedClubsLoaded == 0) {
            mFrontLoadStage = 0;
            ZifSubscriberVariable::AddThread(Handle(), &FrontLoadClubsThread_func, true);
            gUIFMLoading.Show();
            return;
        }
    }

    for (int i = 0; i < 3; ++i) {
        mIconSlotInUse[i] = 0;
        mIconSlotPage[i] = -1;
    }
    if (FE_gCharRenderMgr != nullptr) FE_gCharRenderMgr->viewerMode = 3;
    mPriority = 2;
    ZifSetInternalVariable("/fmac/fmac/_alpha", int32_t{100});

    // A level is pushed only while the screen is closed or opening; if it is already open, the
    // existing level stays.
    auto open = [this](int32_t n) {
        if ((mState & (kClosed | kOpening)) != 0) PushLevel(nullptr, nullptr, n, true);
    };
    auto activate = [this](int32_t i) {
        mCursor.ActivateItem(i, 1);
        mCursor.mCurrentItem = i;
    };
    switch (mMode) {
        case 0:
            if (mNewUser == 0) {
                SetRingState(kRingReduced);
                open(7);
                activate(0);
                mHairSkinFirstVisit = 1;
                // Set before GoFlow so that the flow already sees it.
                GoFlow(4);
                Help("vtsp");
                FE_CrAP_SetCrAPDrawState(-1, -1);
                FE_SetCrAPCameraIdleState(static_cast<FE_eCrAPCameraState>(0));
                GolferHidden(0);
                mZoomRotateVisible = 1;
                ZifSetInternalVariable("/fmac/fmac/zoomRotate/_visible", int32_t{1});
                SetLayout(1);
            } else {
                mWalkthroughFlags = 0;
                SetRingState(kRingNormal);
                // Twenty rows cover the whole new-user walkthrough; UpdateItemAndLabel splits them
                // among the modes.
                open(20);
                activate(0);
                GoFlow(1);
                SetLayout(2);
            }
            break;
        case 1:
            SetRingState(kRingReduced);
            GolferHidden(0);
            mZoomRotateVisible = 1;
            ZifSetInternalVariable("/fmac/fmac/zoomRotate/_visible", int32_t{1});
            mProShopWord = 0;
            open(14);
            // mStartPos counts from 1 and rows from 0, so start position 3 activates row 2.
            activate(mStartPos - 1);
            ResetSearchFilter();
            if (mEntryKind == 0) {
                Help("vtsp");
                SetLayout(1);
                GoFlow(1);
                // Set again after the flow, so that layout 1 stands whatever layout the flow
                // chose.
                SetLayout(1);
            } else {
                Help("");
                gFrontEndMovie->Call("ShowTopTextMoney", "/fmac/fmac");
                GoFlow(mStartPos);
                SetLayout(3);
            }
            break;
        case 2:
            SetRingState(kRingNormal);
            Help("sear");
            open(2);
            activate(0);
            ResetSearchFilter();
            GoFlow(1);
            SetLayout(7);
            break;
        case 3: {
            SetRingState(kRingClosed);
            // The shop's per-category memories belong to the catalogue's gender: a golfer of the other
            // gender starts them afresh and the catalogue serves its gender.
            UserInfo* profile = CurrentProfile();
            const CrAPInfo_t* crap = profile != nullptr ? profile->GetCrAPInfo() : nullptr;
            FE_CrAPDB* db = FE_CrAPDBMgr();
            if (crap != nullptr && db != nullptr && static_cast<int32_t>(crap->gender) != db->GetCurrentGender()) {
                for (auto& row : FE_CrAP_subCats) std::fill(std::begin(row), std::end(row), -1);
                std::fill(std::begin(FE_CrAP_LastCategoryForSubcats), std::end(FE_CrAP_LastCategoryForSubcats), 30);
                FE_CrAP_LastUsedIndex = -1;
                db->SetCurrentGender(static_cast<signed char>(crap->gender));
            }
            open(0);
            GoFlow(1);
            // Saves the layout left by the flow just before layout 4 replaces it.
            mSavedLayout = mLayout;
            SetLayout(4);
            // These calls read mLayout, so they have to follow SetLayout(4).
            ManageProShopActiveState();
            ManageToggleActiveState();
            RefreshVisibleRingItems();
            break;
        }
        case 4:
            Help("vtsp");
            SetRingState(kRingReduced);
            ZifSubscriberVariable::AddThread(Handle(), &CrASFirstAppearThread_func, true);
            open(5);
            activate(mStartPos - 1);
            SetLayout(0);
            break;
        case 5:
            Help("vtsp");
            SetRingState(kRingReduced);
            ZifSubscriberVariable::AddThread(Handle(), &TattooDelayThread_func, true);
            open(3);
            activate(0);
            SetLayout(0);
            break;
        default: break;
    }
    // Reached only once the loading gate has let Show through, so the golfer screen and the
    // streaming thread are not started behind the loading screen.
    gUIFMGolfer.Show();
    ZifSubscriberVariable::AddThread(Handle(), &StreamerUpdateThread_func, true);
}

UIMenuItemBaseDst* UIFaceMold::UpdateElementAndLabel(int32_t index, const char* label) {
    // Gets an element for the label first and then fills it for the real row; index goes only to
    // the second step.
    UIMenuItemBaseDst* element = mItems.UpdateElementAndLabel(-1, label);
    UpdateItemAndLabel(element, nullptr, index, label);
    return element;
}

void UIFaceMold::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc*, int32_t index,
                                    const char* frame) {
    auto* item = reinterpret_cast<FMMenuItem*>(dst);
    // A row outside the menu leaves the item untouched.
    if (item == nullptr || index < 0 || index >= vGetElemCount()) return;
    // Only layout 1 shows text labels; the other layouts pass the caller's frame name straight
    // through.
    if (mLayout == 1) {
        const char* key = nullptr;
        switch (mMode) {
            case 0: key = index < 7 ? gAppearanceArray[index] : nullptr; break;
            case 1: key = index < 14 ? gProShopArray[index] : nullptr; break;
            case 4: key = index < 5 ? gAnimListItems[index] : nullptr; break;
            case 5: key = index < 3 ? gLogoListItems[index] : nullptr; break;
            default: break;
        }
        Locale_CopyLocalString(sTempString, key != nullptr ? key : "", sizeof sTempString);
        // Without a key the text is cut to nothing, whatever the locale returned for the empty id.
        if (key == nullptr) sTempString[0] = '\0';
        // The label points into the shared buffer, so it holds good only until the next item is
        // filled.
        item->label = sTempString;
        item->label2 = nullptr;
        item->lineCount = 1;
        if (char* br = std::strstr(sTempString, "<BR>")) {
            *br = '\0';
            // Skips the four characters of the mark: "Left<BR>Right" becomes "Left" and "Right" on
            // two lines.
            item->label2 = br + 4;
            item->lineCount = 2;
        }
        item->frameName = (frame != nullptr && frame[0] == 'i') ? "iat" : "at";
    } else {
        item->frameName = frame;
    }
    if (mMode != 0) {
        // Outside mode 0 flows count from 1, so row 0 is flow 1.
        item->flow = index + 1;
        item->mode = mMode;
        mCursor.CallOnTarget("SetScreenTitle");
    } else if (mNewUser != 0) {
        // Walkthrough rows map to a mode and its flow: rows 0-13 are mode 0 with the same number,
        // row 15 is flow 2 of mode 1, rows 17 and 18 are mode 4, and row 19 is mode 3.
        if (index <= 13) item->flow = index, item->mode = 0;
        else if (index <= 16) item->flow = index - 13, item->mode = 1;
        else if (index <= 18) item->flow = 1, item->mode = 4;
        else item->flow = 1, item->mode = 3;
    } else {
        // Rows of an existing profile start at flow 3, so row 0 here matches row 3 of the
        // walkthrough.
        item->flow = index + 3;
        item->mode = 0;
    }
}

bool UIFaceMold::IsInvalidUserName(const char* name) {
    if (name == nullptr || name[0] == '\0') return true;
    // Refuses a name made only of underscores: "___" runs to the terminator, while "_a" stops at
    // the letter.
    if (name[std::strspn(name, "_")] == '\0') return true;
    if (strcasecmp(name, Locale_GetString("LOC_EMPTY")) == 0) return true;
    // A name for which the locale returns different text is refused, because it doubles as a text
    // id.
    return std::strcmp(Locale_GetString(name), name) != 0;
}

// Callback of the two name popups; it returns the editor to flow 1.
void UIFaceMold::RedoNameChar() { gUIFaceMold.GoFlow(1); }

void UIFaceMold::RegainFocus(uint32_t signature) {
    // Only a return from the keyboard matters; focus coming back from any other screen is ignored.
    if (signature != ZifSignature("kbrd")) return;
    const bool accepted = gUIVirtualKeyboard.mAccepted == 1;
    char name[257] = {};
    if (accepted) {
        const char* typed = gUIVirtualKeyboard.mText.c_str();
        // The copy stops at 256 characters and the buffer starts zeroed, so the name is always
        // terminated.
        if (typed != nullptr) std::memcpy(name, typed, strnlen(typed, sizeof name - 1));
    }
    UserInfo* profile = CurrentProfile();
    if (mMode == 0) {
        if (!accepted) {
            GoFlow(0);
            return;
        }
        // Both checks return before the profile is touched, so a refused name leaves nothing half
        // written.
        if (IsInvalidUserName(name)) {
            gFrontEndMovie->Call("ClearHelpText", "_root.iTbox");
            gUIMemCardConfirmPopup.ShowConfirmPopup("UI_NotAValidUserName", &RedoNameChar, 1, 0);
            return;
        }
        // Only a profile that is not yet present is checked for a duplicate, and below only such a
        // profile receives the user and team names too.
        if (profile != nullptr && profile->mPresent == 0 && !USERMgr()->IsUniqueUserName(name)) {
            gFrontEndMovie->Call("ClearHelpText", "_root.iTbox");
            const char* text = Locale_BuffSubstCreate(Locale_GetString("UI_NonUniqueUser"), "<username>", "%s", name);
            gUIMemCardConfirmPopup.ShowConfirmPopup(text, &RedoNameChar, 0, 0);
            return;
        }
        if (profile != nullptr) {
            profile->SetPersonaName(name);
            if (profile->mPresent == 0) {
                profile->SetUserName(name);
                profile->SetTeamName(name);
            }
        }
        GoFlow(2);
        // The row is read after GoFlow, which may have moved it. A row that is not yet active gets
        // the roll-over sound and rumble, an active one just the other sound.
        const int32_t row = mCursor.mCurrentItem;
        if (row != mCursor.mActiveIndex) {
            mCursor.ActivateItem(row, 1);
            Gaud_PlayUISound(0);
            DoRollOverRumble();
        } else {
            Gaud_PlayUISound(2);
        }
        return;
    }
    if (mMode == 5) {
        if (!accepted) {
            GoFlow(1);
            return;
        }
        CrAPInfo_t* crap = profile != nullptr ? profile->GetCrAPInfo() : nullptr;
        CrAPLogoBlock_t* logos = crap != nullptr ? crap->logo.get() : nullptr;
        CrAPLogoBlock_t* target = nullptr;
        // The working copy comes first. Otherwise the profile's block is named, which needs user
        // kind 0 and logo number 0, as there is one block; with neither, no name is stored.
        if (gFE_LogoDesignMgr != nullptr && gFE_LogoDesignMgr->useWork != 0) target = &gFE_LogoDesignMgr->work;
        else if (gFE_LogoDesignMgr != nullptr && gFE_LogoDesignMgr->userKind == 0 && logos != nullptr &&
                 gFE_LogoDesignMgr->logoNumber >= 0 && gFE_LogoDesignMgr->logoNumber < kProfileLogos)
            target = &logos[gFE_LogoDesignMgr->logoNumber];
        if (target != nullptr) {
            // Zeroed first so that a shorter name leaves no tail of the old one. A name that fills
            // the field has no terminator, so readers must go by the field's size.
            std::memset(target->name, 0, sizeof target->name);
            std::memcpy(target->name, name, std::min<size_t>(std::strlen(name), sizeof target->name));
        }
        // The first naming marks the logo block as saved and goes to flow 3; later ones go to flow
        // 4.
        if (logos != nullptr && logos[0].saved == 0) {
            logos[0].saved = 1;
            GoFlow(3);
        } else {
            GoFlow(4);
        }
    }
}

// ---- active states, the search filter, the pro-shop category map ----------------------------------------

const char* const UIFaceMold::ag_labels_male[kGraphGroups][3] = {
    {"UI_FMG_EYES", "UI_FMG_SIZE_SPACING", "UI_FMG_LIDS"},
    {"UI_FMG_BROW", "UI_FMG_SIZE", "UI_FMG_ANGLE"},
    {"UI_FMG_HEAD", "UI_FMG_HEAD_SIZE", "UI_SKULL_LENGTH"},
    {"UI_FMG_FACE", "UI_FMG_BULK", "UI_FMG_SIZE"},
    {"UI_FMG_NOSE", "UI_FMG_NOSE_BASE", "UI_FMG_NOSTRIL"},
    {"UI_FMG_NOSE_2", "UI_FMG_BRIDGE", "UI_FMG_TIP"},
    {"UI_FMG_LIPS", "UI_FMG_UPPER", "UI_FMG_LOWER"},
    {"UI_FMG_MOUTH", "UI_FMG_WIDTH", "UI_FMG_DEPTH"},
    {"UI_FMG_CHEEKS", "UI_FMG_DETAIL", "UI_FMG_EARS"},
    {"UI_FMG_CHIN_NECK", "UI_FMG_CHIN", "UI_FMG_NECK"},
    {"UI_FMG_JAW", "UI_FMG_JAW", "UI_FMG_CHIN"},
    {"UI_FMG_CHEST_SHOULDERS", "UI_FMG_CHEST", "UI_FMG_SHOULDERS"},
    {"UI_FMG_BODY", "UI_FMG_UPPER_BODY", "UI_FMG_LOWER_BODY"},
    {"UI_FMG_APENDAGES", "UI_FMG_ARMS", "UI_FMG_LEGS"},
    {"UI_FMG_STATURE", "UI_FMG_HEIGHT", "UI_FMG_FOOT_WIDTH"},
};
// Same row order as the male table, which has to stay so; only row 12 differs, with the lower
// body, size and width in place of body, upper and lower.
const char* const UIFaceMold::ag_labels_female[kGraphGroups][3] = {
    {"UI_FMG_EYES", "UI_FMG_SIZE_SPACING", "UI_FMG_LIDS"},
    {"UI_FMG_BROW", "UI_FMG_SIZE", "UI_FMG_ANGLE"},
    {"UI_FMG_HEAD", "UI_FMG_HEAD_SIZE", "UI_SKULL_LENGTH"},
    {"UI_FMG_FACE", "UI_FMG_BULK", "UI_FMG_SIZE"},
    {"UI_FMG_NOSE", "UI_FMG_NOSE_BASE", "UI_FMG_NOSTRIL"},
    {"UI_FMG_NOSE_2", "UI_FMG_BRIDGE", "UI_FMG_TIP"},
    {"UI_FMG_LIPS", "UI_FMG_UPPER", "UI_FMG_LOWER"},
    {"UI_FMG_MOUTH", "UI_FMG_WIDTH", "UI_FMG_DEPTH"},
    {"UI_FMG_CHEEKS", "UI_FMG_DETAIL", "UI_FMG_EARS"},
    {"UI_FMG_CHIN_NECK", "UI_FMG_CHIN", "UI_FMG_NECK"},
    {"UI_FMG_JAW", "UI_FMG_JAW", "UI_FMG_CHIN"},
    {"UI_FMG_CHEST_SHOULDERS", "UI_FMG_CHEST", "UI_FMG_SHOULDERS"},
    {"UI_FMG_LOWER_BODY", "UI_FMG_SIZE", "UI_FMG_WIDTH"},
    {"UI_FMG_APENDAGES", "UI_FMG_ARMS", "UI_FMG_LEGS"},
    {"UI_FMG_STATURE", "UI_FMG_HEIGHT", "UI_FMG_FOOT_WIDTH"},
};

// Sends each bound axis to its slider. Only the first one sent carries the caller's applyNow, so a
// group of four asks for one application at most.
void AnalogStickGroup::UpdateCrapSliders(uint8_t applyNow) {
    bool first = true;
    for (int s = 0; s < 2; ++s)
        for (int a = 0; a < 2; ++a) {
            const int32_t id = slider[s][a];
            // Slider ids run from 0 to just below kNoSlider; anything else is an unbound axis.
            if (id == UIFaceMold::kNoSlider || id < 0 || id >= UIFaceMold::kNoSlider) continue;
            // An inverted axis is mirrored within 0-100, so 30 is sent as 70.
            const int32_t v = invert[s][a] != 0 ? 100 - value[s][a] : value[s][a];
            GM_vSetCRAPSlider(static_cast<CrAP_Slider_e>(id), static_cast<signed char>(v), true,
                              first && applyNow != 0);
            first = false;
        }
}

int32_t AnalogStickGroup::UpdateValuesFromMouse(AnalogStick stick, float first, float second, uint8_t applyNow) {
    const int s = stick == kRight ? 1 : 0;
    // Outside 0..1 the pointer is clamped to the graph's edge, so a value stays a slider's 0..100.
    first = std::clamp(first, 0.0f, 1.0f);
    second = std::clamp(second, 0.0f, 1.0f);
    // Axis 0 takes the second coordinate and axis 1 the first. The fraction is cut, not rounded:
    // 0.758 gives 75.
    value[s][0] = static_cast<uint8_t>(100.0f * second);
    value[s][1] = static_cast<uint8_t>(100.0f * first);
    // Exactly 0.5 counts as the lower side and gives -1.
    direction[s][0] = second > 0.5f ? 1 : -1;
    direction[s][1] = first > 0.5f ? 1 : -1;
    UpdateCrapSliders(applyNow);
    return 1;
}

// The filter is shared, so Show clears it before entering the flows of modes 1 and 2; settings
// from an earlier visit would otherwise still narrow the list.
void UIFaceMold::ResetSearchFilter() {
    FE_CrAP_Filter_t& f = gFE_CrAP_Filter;
    f.categoryOn = f.categoryArmed = f.master = f.sponsorOn = f.levelOn = f.colorOn = 0;
    f.ownedOnly = f.notOwnedOnly = f.inWardrobeOnly = f.markedOnly = f.lockedOnly = f.unlockedOnly = 0;
    f.attributeOn = f.categoryGroupOn = f.equippedOnly = f.notEquippedOnly = 0;
    f.resetMark = 50;
}

void UIFaceMold::ManageToggleActiveState() {
    int32_t alpha = 100, tv = 1;
    const char* circle = "ShowBlackCircle";
    // Layout 9 dims the toggle menu to 30, layouts 0 and 1 hide it with its circle, and the rest
    // show it in full.
    if (mLayout == 9) {
        alpha = 30;
    } else if (mLayout == 0 || mLayout == 1) {
        alpha = 0;
        tv = 0;
        circle = "HideBlackCircle";
    }
    ZifSetInternalVariable("/mtgl/mtgl/_alpha", alpha);
    mTv = tv;
    gFrontEndMovie->Call(circle, "iFaceMold");
}

void UIFaceMold::ManageProShopActiveState() {
    auto toggleIcons = [this] {
        // Only ever hides the icons, and each caller runs it after "NotInPreview".
        if (mShowToggleIcons == 0) ZifSetInternalVariable("/psmu/psmu/toggleIcons/_visible", int32_t{0});
    };
    // Tested ahead of the layouts, so a new user sees the shop menu in every layout.
    if (mNewUser != 0) {
        ZifSetInternalVariable("/psmu/psmu/_alpha", int32_t{100});
        gFrontEndMovie->Call("NotInPreview", "iPSMenu");
        toggleIcons();
        gFrontEndMovie->Call("ShowBlackCircle", "iFaceMold");
    } else if (mLayout == 0 || mLayout == 1) {
        gFrontEndMovie->Call("NotInPreview", "iPSMenu");
        toggleIcons();
        ZifSetInternalVariable("/psmu/psmu/_alpha", int32_t{0});
        gFrontEndMovie->Call("HideBlackCircle", "iFaceMold");
    } else if (mLayout == 8) {
        // The preview layout leaves the menu's alpha as it was.
        gFrontEndMovie->Call("InPreview", "iPSMenu");
        gFrontEndMovie->Call("HideBlackCircle", "iFaceMold");
    } else {
        ZifSetInternalVariable("/psmu/psmu/_alpha", int32_t{100});
        gFrontEndMovie->Call("NotInPreview", "iPSMenu");
        toggleIcons();
        gFrontEndMovie->Call("ShowBlackCircle", "iFaceMold");
    }
}

void UIFaceMold::ProShopScreenToCategory(eFMFlow_t flow, int16_t* category, int32_t* subIndex) {
    int16_t c = -1;
    // Flows that name no sub-index of their own keep the stored one.
    int32_t sub = mProShopSubIndex;
    // Has to come before the general ranges: for a new user flow 11 is category 1, while otherwise
    // it is category 12 with sub-index 6.
    if (mNewUser != 0 && flow > 10) {
        c = flow == 11 ? 1 : flow == 12 ? 2 : flow == 13 ? 7 : -1;
    } else if (flow == -1) {
        sub = 0;
    } else if (flow == 4 || flow == 22) {
        sub = -1;
    } else if (flow >= 1 && flow <= 10) {
        static constexpr int16_t kByFlow[11] = {-1, 1, 2, 7, -1, 0, 8, 19, 20, 23, 12};
        // Flow 4 was handled above, so its -1 entry only keeps the table aligned with the flow
        // numbers.
        c = kByFlow[flow];
    } else if (flow >= 11 && flow <= 14) {
        c = 12;
        // Flows 11-14 become sub-indices 6-9.
        sub = flow - 5;
    } else if (flow >= 15 && flow <= 18) {
        // Flows 15-18 become 26-29, the era categories that FE_CrAP_SetCrAPDrawState resolves to
        // an item's own category.
        c = static_cast<int16_t>(flow + 11);
    } else if (flow >= 19 && flow <= 21) {
        c = 13;
        sub = flow == 19 ? 2 : flow == 20 ? 0 : 1;
    }
    // Either output may be null when the caller wants just the other.
    if (category != nullptr) *category = c;
    if (subIndex != nullptr) *subIndex = sub;
}

// Updates every row the cursor counts, visible or not. Show calls it last in mode 3, once layout 4
// is in force, because item labels depend on the layout.
void UIFaceMold::RefreshVisibleRingItems() {
    const int32_t count = mCursor.Count();
    for (int32_t i = 0; i < count; ++i) mCursor.UpdateItem(i, 0);
}
