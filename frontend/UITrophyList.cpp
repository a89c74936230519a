/*
 * Fills the trophy room from the current profile's award records and steers it. Show opens one
 * menu level sized by the current category; a change of category goes through RefreshUITrophyMenu,
 * which recounts the rows, reloads the list and returns to row 0. UpdateItemAndLabel turns a row
 * number into an award record and texts, then has DisplayTrophyIcon rewrite the one shared icon
 * name for the highlighted row. Loading and walking count raw rows, with the two empty trophy-ball
 * rows included. mFocus decides whether LEFT and RIGHT turn the ring of categories or walk the
 * list.
 */
#include "frontend/UITrophyList.h"

#include <cstdio>

#include "audio/Gaud.h"
#include "career/UserInfo.h"
#include "core/Locale.h"
#include "frontend/FrontEndMovie.h"
#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"

char gIconName[64] = {};
ValueType gTrophyListVars[12];
const UIMenuFlashUpdateList gUITrophyListFlashUpdateList = {"iTrophy", "UpdateMenuItem", "UpdateMenuItems"};

// Each entry gives the category reached by RIGHT, the one reached by LEFT, the raw row count and
// the header key. The links must mirror each other: 0 goes right to 1, and 1 goes left to 0. The
// 22 rows of category 1 include its two empty ones.
const UITrophyList::Category UITrophyList::kCategoryRing[kCategories] = {
    {1, 4, 78, "UI_RivalsTrophy_VKAMajorAwardHeader"},
    {2, 0, 22, "UI_RivalsTrophy_TrophyBallHeader"},
    {3, 1, 15, "UI_RivalsTrophy_KorvoTrackingHeader"},
    {4, 2, 14, "UI_RivalsTrophy_KorvoChallenge"},
    {0, 3, 18, "UI_RivalsTrophy_ParFiveEagles"},
};

namespace {
constexpr int32_t kLeft = 1, kRight = 2, kDown = 4, kUp = 8, kTriangle = 16, kPointerSelect = 2048;
// Category 0 is one list in three runs: rows 0 to 60 are tour events, 61 to 65 the majors, 66 to
// 77 the golfers of the month. These bounds must agree with the 78 rows in kCategoryRing and the
// five entries of kMajorOrder.
constexpr int32_t kTourEvents = 61, kMajorsEnd = 66, kLastTourRow = 77;
// The trophy-ball rows with no ball behind them, and the row past the last ball.
bool SkippedBallRow(int32_t row) { return row == 12 || row == 15 || row == 22; }
// The majors in the order their rows list them.
constexpr unsigned long kMajorOrder[5] = {4, 2, 3, 0, 1};
// Indexed by row for the first 32 tour events; DisplayTrophyIcon gives rows 32 to 60 one common
// plaque instead of reading on here.
const char* const kTourIcons[32] = {
    "plaque_2006_01", "plaque_qv_06",   "plaque_club_03", "plaque_2006_04", "plaque_club_06", "plaque_qv_08",
    "plaque_2006_07", "plaque_qv_07",   "plaque_club_09", "plaque_qv_02",   "plaque_2006_06", "plaque_club_01",
    "plaque_qv_05",   "plaque_club_04", "plaque_2006_02", "plaque_club_06", "plaque_club_07", "plaque_2006_05",
    "plaque_club_02", "plaque_qv_03",   "plaque_2006_08", "plaque_2006_01", "plaque_qv_06",   "plaque_2006_03",
    "plaque_club_05", "plaque_2006_06", "plaque_qv_04",   "plaque_club_01", "plaque_2006_09", "plaque_qv_01",
    "plaque_club_08", "plaque_qv_09",
};
// Indexed by mFocus, so the order must follow kFocusCategory (0) and kFocusList (1); kFocusNone
// (2) has no clip.
const char* const kButtonClips[2] = {"_root.iTrophy.stuff.categoryButton", "_root.iTrophy.stuff.selectButton"};

void CallClip(const char* clip, const char* frame) {
    if (gFrontEndMovie != nullptr) gFrontEndMovie->Call("gotoAndPlay", clip, frame);
}
}  // namespace

// The table holds the addresses of one object's fields, so only the global instance may fill it.
// Init makes the same test before it hands the table over.
UITrophyList::UITrophyList() {
    if (this != &gUITrophyList) return;
    ValueType* t = gTrophyListVars;
    FillMenuRows(t);
    t[3] = ValueType{"id", &mItems.current.id, kZifVarInt32, {}, {}, 1};
    t[4] = ValueType{"nm", &mItems.current.name, kZifVarTextPointer, {}, {}, 1};
    t[5] = ValueType{"wn", &mItems.current.won, kZifVarInt32, {}, {}, 1};
    t[6] = ValueType{"ds", &mItems.current.description, kZifVarTextPointer, {}, {}, 1};
    t[7] = ValueType{"ml", &mItems.current.label, kZifVarTextPointer, {}, {}, 1};
    t[8] = ValueType{"tn", &mCategory, kZifVarInt32, {}, {}, 1};
    t[9] = ValueType{"nt", &mDisplayed, kZifVarInt32, {}, {}, 1};
    t[10] = ValueType{"ic", &mItems.current.icon, kZifVarTextPointer, {}, {}, 1};
    t[11] = ValueType{"hdr", &mHeader, kZifVarTextPointer, {}, {}, 1};
}

void UITrophyList::Init() {
    mCursor.mTarget = gUITrophyListFlashUpdateList.target;
    mCursor.mItemFunction = gUITrophyListFlashUpdateList.itemFunction;
    mCursor.mAllItemsFunction = gUITrophyListFlashUpdateList.allItemsFunction;
    if (this == &gUITrophyList) {
        mStaticTable = gTrophyListVars;
        mStaticCount = 12;
    }
    UIMenuBase::Init();
    mFocus = kFocusNone;
}

int32_t UITrophyList::DisplayedCount(int32_t category) {
    if (category < 0 || category >= kCategories) return 0;
    const int32_t n = kCategoryRing[category].items;
    return category == 1 ? (n - 2 > 0 ? n - 2 : 0) : n;
}

void UITrophyList::Show() {
    std::snprintf(gIconName, sizeof gIconName, "%s", "trophy01");
    mDisplayed = kCategoryRing[mCategory].items;
    // A level is pushed only when none is open. It takes the raw row count, and mDisplayed holds
    // that same count until the push is done.
    if (mDepth == 0) PushLevel(nullptr, nullptr, kCategoryRing[mCategory].items, true);
    mDisplayed = DisplayedCount(mCategory);
    GameManager* gm = GameMgr();
    // The level may have been pushed for another category, so switching to the trophy balls needs
    // a refresh to reload the rows.
    if (gm != nullptr && static_cast<int32_t>(gm->DEPRECATED_GetGameModeID()) == kTrophyBallMode) {
        mCategory = 1;
        RefreshUITrophyMenu();
    }
    // Clearing the focus first makes MoveFocus light the category button even if it still had the
    // focus from the last visit; with equal values it would return at once.
    mFocus = kFocusNone;
    FocusCategoryButton();
}

void UITrophyList::InitMenuParams() {
    UIExternCircleMenuIterator& c = mCursor;
    mVisibleRows = mDisplayed;
    c.mVisibleRows = mDisplayed;
    // One column makes row and index equal, so the division in DisplayTrophyIcon gives the row
    // itself.
    c.mColumns = 1;
    c.mClipPrefix = mClipPrefix;
    c.mPositionProperty = "_y";
    c.mTop = 1.0f;
    c.mSpacing = 1.0f;
    c.WindowToFirstRow(0);
    c.mCurrentPosition = c.mTargetPosition;
    c.mFocusedItem = -9999;
    c.mRestCheck = 1;
    c.mLoopingKind = 0;
    c.mTopMargin = 1;
    c.mBottomMargin = 1;
    c.mDeferredRedraw = 15;
    c.mUpdateMode = 1;
}

// Reloads the list for the current mCategory and does nothing while no level is open. Row 0 is
// activated after SetMenuItems so that it belongs to the new category, and mPosition is reset to
// match the cursor.
void UITrophyList::RefreshUITrophyMenu() {
    if (mDepth <= 0) return;
    mDisplayed = DisplayedCount(mCategory);
    SetMenuItems(nullptr, kCategoryRing[mCategory].items);
    mCursor.ActivateItem(0, 1);
    mPosition = 0;
}

UIMenuItemBaseDst* UITrophyList::UpdateElementAndLabel(int32_t index, const char* label) {
    UIMenuItemBaseDst* element = mItems.UpdateElementAndLabel(-1, "ia");
    if (index >= 0 && index < kCategoryRing[mCategory].items) UpdateItemAndLabel(element, nullptr, index, label);
    return element;
}

// The source item is ignored: mCategory and the row number select the award record and the text
// keys. Without a profile the award lookups are skipped and won stays 0, but the names and
// descriptions are still filled in.
void UITrophyList::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc*, int32_t i, const char* label) {
    auto* item = reinterpret_cast<UITrophyItem*>(dst);
    if (item == nullptr) return;
    item->id = i;
    item->label = label;
    UserInfo* profile = GetCurrentUserInfo();
    bool texts = true;
    const char* nameKey = nullptr;
    const char* descKey = nullptr;
    int32_t won = 0;
    switch (mCategory) {
        case 0:
            nameKey = "UI_SeasonBall_name_0";
            descKey = "UI_SeasonBall_dsc_0";
            if (profile == nullptr) break;
            if (i < kTourEvents) {
                const VKAEventAwardInfo_t* a = profile->GetVKAEventAwardInfo(static_cast<unsigned long>(i));
                won = Won(a != nullptr ? a->bytes : nullptr);
            } else if (i < kMajorsEnd) {
                // Row 61 reads major 4, row 62 major 2 and row 65 major 1.
                const AwardInfo_t* a = profile->GetVKAMajorAwardInfo(kMajorOrder[i - kTourEvents]);
                won = Won(a != nullptr ? a->bytes : nullptr);
            } else {
                const AwardInfo_t* a = profile->GetVKAGolferOfTheMonthAwardInfo(static_cast<unsigned long>(i - kMajorsEnd));
                won = Won(a != nullptr ? a->bytes : nullptr);
            }
            break;
        case 1:
            // Rows 12 and 15 hold no ball: the ids after them close the gaps.
            item->id = i < 12 ? i : i < 15 ? i - 1 : i - 2;
            // Row 11 keeps id 11, row 13 gets 12, row 16 gets 14 and the last row, 21, gets 19.
            // The award and the texts are still looked up by the raw row, not by this id.
            if (i == 12 || i == 15) {
                // No ball: the row is drawn empty, not with the texts of the row loaded before it.
                item->won = 0;
                item->name = "";
                item->description = "";
                item->icon = nullptr;
                texts = false;
                break;
            }
            nameKey = "TROPHYBALL_NAME_0";
            descKey = "TROPHYBALL_DSC_0";
            if (profile != nullptr) {
                const AwardInfo_t* a = profile->GetTrophyBallAwardInfo(static_cast<unsigned long>(i));
                won = Won(a != nullptr ? a->bytes : nullptr);
            }
            break;
        case 2:
            nameKey = "UI_TrackingKorvoBall_0";
            descKey = "UI_RivalTrophy_KorvoTrackingDsc_0";
            if (profile != nullptr) {
                // These awards lie in the trophy-ball records from 23 on: row 0 reads record 23,
                // row 14 record 37.
                const AwardInfo_t* a = profile->GetTrophyBallAwardInfo(static_cast<unsigned long>(i + 23));
                won = Won(a != nullptr ? a->bytes : nullptr);
            }
            break;
        case 3:
            nameKey = "UI_KC_TROPHY_0";
            descKey = "UI_KC_TROPHY_DESC_0";
            if (profile != nullptr && i >= 0 && i < UserInfo::kNumBossTrophies) won = Won(profile->mBossTrophies[i]);
            break;
        default:
            nameKey = "UI_parfive_ball_0";
            descKey = "UI_parfive_dsc_0";
            won = GM_EagledAllPar5OnCourse(CourseTable::getCourseID(i), profile) ? 1 : 0;
            break;
    }
    if (texts) {
        item->won = won;
        item->name = Locale_GetStringIndexed(nameKey, i);
        item->description = Locale_GetStringIndexed(descKey, i);
        item->icon = gIconName;
    }
    // The icon follows the highlighted row, not row i, so loading a neighbouring row does not
    // change the picture.
    DisplayTrophyIcon();
    mHeader = Locale_GetString(kCategoryRing[mCategory].headerKey);
}

void UITrophyList::DisplayTrophyIcon() {
    int32_t r = mCursor.mActiveIndex / mCursor.Columns();
    const char* icon = nullptr;
    switch (mCategory) {
        case 1: icon = "ball01"; break;
        case 2: icon = "ball03"; break;
        case 4: icon = "ball02"; break;
        case 3:
            if (r >= 0 && r <= 13) {
                std::snprintf(gIconName, sizeof gIconName, "trophy_kc_%02d", static_cast<int>(r));
            }
            return;
        default:
            // The majors and golfers of the month sit three rows past their icons' places.
            if (r >= kTourEvents) r += 3;
            // After the shift row 61 has become 64 and takes vantutrophy, while rows 62 to 77 have
            // become 65 to 80 and take trophy01.
            if (r >= 0 && r < 32) icon = kTourIcons[r];
            else if (r >= 32 && r <= 60) icon = "plaque_2006_01";
            else if (r == 64) icon = "vantutrophy";
            else if (r > 64) icon = "trophy01";
            break;
    }
    if (icon != nullptr) std::snprintf(gIconName, sizeof gIconName, "%s", icon);
}

// Returns at once when the focus is unchanged, so HandleMouseInput can call it for each pointer
// move without repeating the sound and rumble. The argument indexes kButtonClips and must be 0 or
// 1.
void UITrophyList::MoveFocus(int32_t focus) {
    if (mFocus == focus) return;
    if (mFocus != kFocusNone) CallClip(kButtonClips[mFocus], "off");
    CallClip(kButtonClips[focus], "on");
    Gaud_PlayUISound(0);
    ZifControllerListener::DoRollOverRumble();
    mFocus = focus;
}

void UITrophyList::FocusCategoryButton() { MoveFocus(kFocusCategory); }
void UITrophyList::FocusTrophyList() { MoveFocus(kFocusList); }

int32_t UITrophyList::HandleInput(int32_t button) {
    const int32_t count = kCategoryRing[mCategory].items;
    switch (button) {
        case kUp: FocusCategoryButton(); break;
        case kDown: FocusTrophyList(); break;
        case kRight:
            if (mFocus == kFocusCategory) {
                mCategory = kCategoryRing[mCategory].right;
                Gaud_PlayUISound(4);
                RefreshUITrophyMenu();
            } else if (mFocus == kFocusList) {
                // mPosition counts raw rows, so its limit is the raw count and not mDisplayed.
                if (mPosition + 1 < count && !(mCategory == 0 && mCursor.mActiveIndex == kLastTourRow)) {
                    ++mPosition;
                    mCursor.ActivateNextItem(1);
                }
                // A step onto an empty ball row is followed by a second one: from row 11 the first
                // lands on 12, the second on 13. mPosition and the cursor must move together both
                // times.
                if (mCategory == 1 && SkippedBallRow(mCursor.mActiveIndex)) {
                    ++mPosition;
                    mCursor.ActivateNextItem(1);
                }
            }
            break;
        case kLeft:
            if (mFocus == kFocusCategory) {
                mCategory = kCategoryRing[mCategory].left;
                Gaud_PlayUISound(4);
                RefreshUITrophyMenu();
            } else if (mFocus == kFocusList) {
                if (mPosition - 1 >= 0) {
                    --mPosition;
                    mCursor.ActivatePrevItem(1);
                }
                if (mCategory == 1 && SkippedBallRow(mCursor.mActiveIndex)) {
                    --mPosition;
                    mCursor.ActivatePrevItem(1);
                }
            }
            break;
        case kTriangle:
            Gaud_PlayUISound(1);
            mPosition = 0;
            Hide();
            break;
        case kPointerSelect: SetCurrentMenuItemGetsAllFocus(true); break;
        default: break;
    }
    return 0;
}

int32_t UITrophyList::LocalCurrentMenuItemHandleMouseInput(float x, float y) {
    return StandardSliderAdjustment(x, y, 100);
}

int32_t UITrophyList::HandleMouseInput(float, float y) {
    if (y < kButtonDivideY) FocusCategoryButton();
    else FocusTrophyList();
    return 0;
}
