/*
 * Runs a scrolling shop list and a small purchase popup by writing values and calls into the
 * front-end movie. ShowForEditor installs a behaviour object and an item count. The menu then asks
 * that object about each item as its clip needs drawing, and offers it input before acting on it.
 * The behaviour can fill the description box and indicators through the SetMenuItem functions. The
 * token functions edit the current user's profile directly and redraw from it. The movie bindings
 * and some sequence steps work on the global gUIProShopMenu and gUIFaceMold, not on an instance
 * passed in.
 */
#include "customise/UIProShopMenu.h"

#include <cstdio>
#include <initializer_list>

#include "audio/Gaud.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/Locale.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/CrAPSale.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldShop.h"
#include "frontend/FrontEndMovie.h"
#include "platform/base/Diag.h"
#include "ui/UICheckedFormat.h"
#include "ui/UIModule.h"
#include "ui/ZifControllerListener.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifStreamSupport.h"

// Maps a distribution row to the attribute it shows: row 1 shows attribute 4 and row 3 shows
// attribute 9. Attributes 1, 2 and 8 have no row, so their tokens are counted but not drawn.
const int32_t UIProShopMenu::kDistributionAttribute[kDistributionRows] = {0, 4, 3, 9, 10, 6, 7, 11, 5};
const UIMenuFlashUpdateList gPSMUpdateList = {"iPSMenu", "UpdateMenuItem", "UpdateMenuItems"};
constinit ValueType gPSMVariables[UIProShopMenu::kVariables] = {};

namespace {

// The menu's items are made on demand: every index reads this one source (the array stride is 0) and the
// editor's list cache says what the item is.
const UIMenuItemBaseSrc kNoSource = {};

constexpr const char* kBox = "/psmu/psmu/descClip/";

// Null when there is no user manager, so callers must handle a missing profile.
UserInfo* Profile() { return USERMgr() != nullptr ? USERMgr()->GetCurrentUserInfo() : nullptr; }

// A missing database gives the same null as an unknown index; TokenAsset then treats the token as
// unplaced.
const FE_CrAP_Asset_t* Asset(long index) {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    return db != nullptr ? db->GetAsset(index) : nullptr;
}

// A null text is written as an empty one, which clears what the field showed before.
void Text(const char* path, const char* text) {
    if (gFrontEndMovie != nullptr) gFrontEndMovie->SetText(path, text != nullptr ? text : "");
}
void Int(const char* path, int32_t value) {
    if (gFrontEndMovie != nullptr) gFrontEndMovie->SetInt(path, value);
}
void Play(const char* clip, const char* label) {
    if (gFrontEndMovie != nullptr) gFrontEndMovie->Call("gotoAndPlay", clip, label);
}
// Loads a streamed movie ("TARGET,NAME") into a clip.
void LoadMovie(const char* argument) {
    if (gFrontEndMovie != nullptr) gFrontEndMovie->Command("game_loadMovie", argument);
}
void BoxText(const char* field, const char* text) {
    // kBox takes 20 characters, which leaves 43 for the field name before snprintf cuts it off.
    char path[64];
    std::snprintf(path, sizeof path, "%s%s", kBox, field);
    Text(path, text);
}
void BoxInt(const char* field, int32_t value) {
    char path[64];
    std::snprintf(path, sizeof path, "%s%s", kBox, field);
    Int(path, value);
}
// The localised money text of an amount.
void MoneyText(long amount, char* out, uint32_t size) {
    char digits[16];
    UI_GetMoneyString(static_cast<int32_t>(amount), digits, sizeof digits, 0);
    Locale_SetMoneyString(out, size, digits);
}
// The text of an attribute's name key; attribute 2 has none.
const char* AttributeName(int32_t attribute) {
    // An index outside the table gets the empty key here instead of reading past gFMTokenKindKeys.
    const char* key = attribute >= 0 && attribute < UIProShopMenu::kAttributes ? gFMTokenKindKeys[attribute] : "";
    return key[0] != '\0' ? Locale_GetString(key) : "";
}
// An attribute icon name for "bi_%02d", or -1 for the empty icon.
bool IsAttribute(long attribute) { return attribute >= 0 && attribute < UIProShopMenu::kAttributes; }

// The profile's token count, held to the tables' size.
int32_t TokenCount(const UserInfo* profile) {
    if (profile == nullptr) return 0;
    // Callers use the result as a loop bound over the token arrays, so a negative count becomes 0
    // and one that is too large becomes kMaxTokens.
    int32_t n = profile->mNumTokens;
    if (n < 0 || n > UserInfo::kMaxTokens) {
        Diag_Printf("pro shop: the profile holds %d tokens (0 to %d); %d are read", static_cast<int>(n),
                    UserInfo::kMaxTokens, n < 0 ? 0 : UserInfo::kMaxTokens);
        n = n < 0 ? 0 : UserInfo::kMaxTokens;
    }
    return n;
}

// The downcast is unchecked: it holds for the callbacks bound to the pro shop menu, and must not
// be used on another menu's subscriber.
UIProShopMenu* PSMOf(IZifSubscriber* subscriber) {
    return static_cast<UIProShopMenu*>(UIMenuBase::MenuOf(subscriber));
}

}  // namespace

// ---- the menu -----------------------------------------------------------------------------------------

UIProShopMenu::UIProShopMenu() {
    // The table is shared and stores addresses of members, so a second instance filling it would
    // redirect the movie's variables to itself. Init makes the same test before attaching the
    // table.
    if (this != &gUIProShopMenu) return;
    ValueType* t = gPSMVariables;
    FillMenuRows(t);
    t[3] = ValueType{"go", &mGo, kZifVarInt32, &NotifyGo_func, {}, 1};
    // Has no notify function. The clip name must therefore be in place before "fu" is written,
    // because that write triggers the callback that reads it.
    t[4] = ValueType{"fi", static_cast<IZifStaticCharBuffer*>(&mClipName), kZifVarCharBuffer, {}, {}, 1};
    t[5] = ValueType{"fu", &mClipUpdate, kZifVarInt32, &NotifyClipUpdate_func, {}, 1};
    t[6] = ValueType{"nl", &mNoResultsText, kZifVarTextPointer, {}, {}, 1};
    t[7] = ValueType{"kz", &mChangingInGroup, kZifVarInt32, {}, {}, 1};
    t[8] = ValueType{"csc", &mColourCycleHint, kZifVarInt32, {}, {}, 1};
}

void UIProShopMenu::Init() {
    mChangingInGroup = 0;
    mClipItemIndex = 0;
    mpBehavior = nullptr;
    mFlowScreen = 0;
    mShowCount = 0;
    // These names are the movie target and the functions the cursor uses to update one item or the
    // whole list.
    mCursor.mTarget = gPSMUpdateList.target;
    mCursor.mItemFunction = gPSMUpdateList.itemFunction;
    mCursor.mAllItemsFunction = gPSMUpdateList.allItemsFunction;
    if (this == &gUIProShopMenu) {
        mStaticTable = gPSMVariables;
        mStaticCount = kVariables;
    }
    mVisibleRows = kVisibleRows;
    mCircleType = kCircleMenuRows;
    InitMenuParams();
    UIMenuCircBase::Init();
}

void UIProShopMenu::InitMenuParams() {
    // The base parameters are set first so that the column, row and looping values below are the
    // ones that stand.
    UIMenuCircBase::InitMenuParams();
    UIExternCircleMenuIterator& c = mCursor;
    c.mColumns = kItemsPerRow;
    c.mVisibleRows = kVisibleRows;
    c.mPositionProperty = "_y";
    c.mTop = 1.0f;
    c.mSpacing = 1.0f;
    c.mLoopingKind = 3;
    c.WindowToFirstRow(0);
}

void UIProShopMenu::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc*, int32_t index,
                                       const char* label) {
    if (dst != nullptr) reinterpret_cast<PSMenuItem*>(dst)->label = label;
    // Remembers which item is being drawn. NotifyClipUpdate_func receives no index of its own and
    // pairs this one with the clip name.
    mClipItemIndex = index;
}

// Gives -1 while activation is off and 0 for an empty list, so a result of 0 does not prove that
// an item exists. Otherwise the looping cursor position is folded into the list: with 10 items,
// position 12 gives 2, and position -3 gives -3 + 10 = 7.
int32_t UIProShopMenu::CurrentIndex() const {
    if (mCursor.mNoActivation != 0) return -1;
    const int32_t count = mNbrElems;
    if (count <= 0) return 0;
    const int32_t i = mCursor.mActiveIndex % count;
    return i < 0 ? i + count : i;
}

void UIProShopMenu::ActivateItem(int32_t index) { mCursor.ActivateItem(index, 1); }

void UIProShopMenu::SetElemCount(int32_t count) {
    // The items are computed on demand, so a fresh ComputedArray replaces the old one; a negative
    // count is then taken as an empty list.
    mCursor.mItems = ComputedArray();
    vSetNbrElems(count < 0 ? 0 : count);
}

int32_t UIProShopMenu::GetElemCount() const { return mNbrElems; }

// Redraws without moving the selection. It covers one row above the window and two below it,
// clamped to the list's ends, and does nothing until a level has been pushed.
void UIProShopMenu::RefreshVisibleRows() {
    const int32_t count = mNbrElems;
    if (count <= 0 || mDepth < 1) return;
    const int32_t first = (mCursor.mFirstRow - 1) * kItemsPerRow;
    const int32_t last = (mCursor.mFirstRow + kVisibleRows + 2) * kItemsPerRow;
    for (int32_t i = first < 0 ? 0 : first; i < last && i < count; ++i) mCursor.UpdateItem(i, 1);
}

void UIProShopMenu::ShowForEditor(IProShopMenuBehavior* behavior, int32_t count, int32_t flow) {
    // The behaviour and flow are stored before any level is pushed or step queued, because the
    // callbacks read both.
    mpBehavior = behavior;
    mFlowScreen = flow;
    mShowCount = count < 0 ? 0 : count;
    mClipItemIndex = 0;
    mTokenPopupOpen = 0;
    mTokenRow = 0;
    mUsesArrows = 1;
    SetElemCount(mShowCount);
    // A first showing pushes a level. A repeat showing must not, or the menu would gain another
    // level each time the list changes.
    if (mDepth == 0) {
        PushLevel(this, &kNoSource, mShowCount, true);
    } else {
        // Already shown: the top level takes the new list and the open steps run again.
        mLevels[mDepth - 1].count = mShowCount;
        AppendStep(&InitMenuSequenceBack_func);
        AppendStep(&StoreMenuPosSequence_func);
    }
    // Queued last on both paths, so the notice reflects the new count.
    AppendStep(&CheckNoResults_func);
}

void UIProShopMenu::RefreshScrollBar() {
    const int32_t count = mNbrElems;
    // Rounds up so that a partly filled last row counts: at 3 items per row, 7 items give (7 + 2)
    // / 3 = 3 rows. The scroll range is the number of rows that do not fit, or 0 when they all do.
    const int32_t rows = (count + kItemsPerRow - 1) / kItemsPerRow;
    const int32_t maxValue = rows - kVisibleRows > 0 ? rows - kVisibleRows : 0;
    Int("iPSMenu.scrbar.MaxVal", maxValue);
    Int("iPSMenu.scrbar.LargeChange", kVisibleRows);
    Int("iPSMenu.scrbar.Value", mCursor.mFirstRow);
    if (gFrontEndMovie != nullptr) gFrontEndMovie->Call("RefreshScrollBar", "iPSMenu");
    char text[32];
    // The position is shown from 1. While activation is off, CurrentIndex gives -1, so a list of
    // 12 reads "0/12".
    std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(CurrentIndex() + 1), static_cast<int>(count));
    Text("/psmu/psmu/scrbar/txtCount", text);
}

// Input is dropped while a movie streams or when no behaviour is set. The behaviour sees the code
// next and can swallow it by returning false, or change it through its first argument. What
// remains goes to the token popup if that is open, otherwise to the list.
int32_t UIProShopMenu::HandleInput(int32_t code) {
    if (ZIF::gZifStreamSupport != nullptr && ZIF::gZifStreamSupport->IsStreaming()) return 0;
    if (mpBehavior == nullptr) return 0;
    long asked = code;
    if (!mpBehavior->OnInput(asked, CurrentIndex(), mFlowScreen)) return 0;
    code = static_cast<int32_t>(asked);

    if (mTokenPopupOpen != 0) {
        switch (code) {
            case kLeft: TokenPopupChangeToken(-1); break;
            case kRight: TokenPopupChangeToken(+1); break;
            case kUp:
            case kDown: {
                const int32_t next = mTokenRow + (code == kUp ? -1 : +1);
                // The token rows do not wrap: Up on the first row and Down on the last leave the
                // highlight where it is.
                if (next < 0 || next >= kTokenRows) break;
                char clip[32];
                std::snprintf(clip, sizeof clip, "/psmu/psmu/token/m%d", static_cast<int>(mTokenRow));
                // The old row's clip goes to its inactive frame before mTokenRow changes, since
                // the path is built from that field.
                Play(clip, "ia");
                mTokenRow = next;
                std::snprintf(clip, sizeof clip, "/psmu/psmu/token/m%d", static_cast<int>(mTokenRow));
                Play(clip, "a");
                break;
            }
            case kCross:
            case kTriangle: Hide(); break;
            default: break;
        }
        return 0;
    }

    const int32_t count = mNbrElems;
    switch (code) {
        case kCross:
        case kTriangle: Hide(); break;
        case kUp:
        case kDown: {
            if (count <= 0) break;
            // Up and Down move by a whole row, so the column is kept.
            const int32_t to = mCursor.mActiveIndex + (code == kUp ? -kItemsPerRow : kItemsPerRow);
            // Result 0 gets the move sound and a rumble, any other result a different sound. The
            // behaviour is told either way, so OnMoveSelection can be called with an unchanged
            // index.
            if (mCursor.ActivateItem(to, 1) == 0) {
                Gaud_PlayUISound(0);
                ZifControllerListener::DoRollOverRumble();
            } else {
                Gaud_PlayUISound(2);
            }
            RefreshScrollBar();
            if (mpBehavior != nullptr) mpBehavior->OnMoveSelection(CurrentIndex(), mFlowScreen);
            break;
        }
        case kPrevInGroup:
        case kNextInGroup: {
            if (count <= 0) break;
            // The movie can read this flag as "kz". It stays raised through both the behaviour's
            // change and the reactivation below, and has to be lowered afterwards.
            mChangingInGroup = 1;
            // Taken before the change, so that the same position is activated again once the
            // behaviour has put another item of the group there.
            const int32_t current = CurrentIndex();
            if (mpBehavior != nullptr)
                mpBehavior->ChangeItemInGroup(current, code == kPrevInGroup ? -1 : +1, mFlowScreen);
            mCursor.ActivateItem(current, 1);
            RefreshScrollBar();
            mChangingInGroup = 0;
            break;
        }
        default: break;
    }
    return 0;
}

int32_t UIProShopMenu::HandleMouseInput(float x, float y) {
    const int32_t hit = mCursor.ActivateItemFromCursorPosition(x, y);
    // With no item under the pointer, the result is 0 while the menu is open and 1 when it is not.
    if (hit == 0) return (mState & kOpen) != 0 ? 0 : 1;
    // Only result 2 updates the scroll bar and tells the behaviour; other hits are taken without
    // further work.
    if (hit == 2) {
        RefreshScrollBar();
        if (mpBehavior != nullptr) mpBehavior->OnMoveSelection(CurrentIndex(), mFlowScreen);
    }
    return 0;
}

void UIProShopMenu::NotifyGo_func(IZifSubscriber* subscriber) {
    UIProShopMenu* m = PSMOf(subscriber);
    if (m->mpBehavior == nullptr) return;
    // The behaviour is initialised before the follow-up step is queued, and mGo returns to -1 once
    // the request has been handled. Without a behaviour neither happens.
    m->mpBehavior->OnInit(m->mFlowScreen);
    m->AppendStep(&SetCurrentItemSequence_func);
    m->mGo = -1;
}

void UIProShopMenu::NotifyClipUpdate_func(IZifSubscriber* subscriber) {
    UIProShopMenu* m = PSMOf(subscriber);
    if (m->mpBehavior == nullptr) return;
    m->mpBehavior->UpdateMovieClip(m->mClipItemIndex, m->mClipName.c_str(), m->mFlowScreen);
}

TZifSequenceStatus UIProShopMenu::CheckNoResults_func(IZifSubscriberBase*, bool, void*) {
    // Reads the global menu's count, not the subscriber's: alpha 100 shows the notice for an empty
    // list, and 0 hides it.
    Int("/psmu/psmu/nores/_alpha", gUIProShopMenu.GetElemCount() == 0 ? 100 : 0);
    return kZifSequenceAtOnce;
}

// Selects no item: it hides the toggle icons when the editor has them off, and otherwise leaves
// their visibility alone.
TZifSequenceStatus UIProShopMenu::SetCurrentItemSequence_func(IZifSubscriberBase*, bool, void*) {
    if (gUIFaceMold.mShowToggleIcons == 0) Int("/psmu/psmu/toggleIcons/_visible", 0);
    return kZifSequenceAtOnce;
}

// ---- the description box, indicators and sponsor icons ----------------------------------------------

void UIProShopMenu::SetMenuItemBoxInfo(const char* name, long price, long salePrice, const char* brand,
                                       const char* colour, const char* lockMessage, long availability) {
    BoxText("txtName", name);
    char money[32];
    // Anything below 1 is shown as the free text, so 0 and negative prices look alike.
    if (price >= 1) {
        MoneyText(price, money, sizeof money);
        BoxText("txtPrice", money);
    } else {
        BoxText("txtPrice", Locale_GetString("UI_Free"));
    }
    // Without a sale price both sale fields are emptied, or the previous item's sale would stay on
    // screen.
    if (salePrice >= 1) {
        MoneyText(salePrice, money, sizeof money);
        BoxText("saleClip/text/txtPrice", money);
        BoxText("saleClip/text/txtSale", Locale_GetString("UI_Sale"));
    } else {
        BoxText("saleClip/text/txtPrice", "");
        BoxText("saleClip/text/txtSale", "");
    }
    BoxText("txtBrand", brand);
    BoxText("txtColor", colour);
    BoxText("txtLockMsg", lockMessage);
    // Values other than 0 and 1 leave the field's earlier text in place.
    if (availability == 0) BoxText("txtAvail", Locale_GetString("UI_InStock"));
    else if (availability == 1) BoxText("txtAvail", Locale_GetString("UI_Locked"));
}

void UIProShopMenu::SetMenuItemBoxModInfo(long level, long modifier1, long, long modifier2, long) {
    char text[32];
    if (level >= 1) UICheckedFormatLocalised(text, sizeof text, "UI_FMLvl", "i", static_cast<int>(level));
    else text[0] = '\0';
    BoxText("txtLevel", text);
    // All three icons are hidden first, because the number of modifiers can differ from that of
    // the item shown before.
    BoxInt("iconL/_visible", 0);
    BoxInt("iconM/_visible", 0);
    BoxInt("iconR/_visible", 0);
    auto icon = [](const char* clip, long attribute) {
        char argument[64];
        if (IsAttribute(attribute))
            std::snprintf(argument, sizeof argument, "%s%s,bi_%02d", kBox, clip, static_cast<int>(attribute));
        else
            std::snprintf(argument, sizeof argument, "%s%s,bi_none", kBox, clip);
        LoadMovie(argument);
    };
    // One modifier uses the middle icon, two use the left and right. So 4 and -1 load bi_04 into
    // iconM, while 4 and 7 load bi_04 into iconL and bi_07 into iconR. A negative first modifier
    // leaves all three hidden, whatever the second holds.
    if (modifier1 >= 0 && modifier2 < 0) {
        BoxInt("iconM/_visible", 1);
        icon("iconM", modifier1);
    } else if (modifier1 >= 0 && modifier2 >= 0) {
        BoxInt("iconL/_visible", 1);
        icon("iconL", modifier1);
        BoxInt("iconR/_visible", 1);
        icon("iconR", modifier2);
    }
}

void UIProShopMenu::SetMenuItemStatIndicators(const char* clip, bool locked, bool onSale, bool owned, bool free,
                                              bool equipped, bool inWardrobe, bool uniform) {
    if (clip == nullptr) return;
    char path[128];
    auto visible = [&](const char* suffix, bool on) {
        std::snprintf(path, sizeof path, "%s%s", clip, suffix);
        Int(path, on ? 1 : 0);
    };
    visible("/lock/sub/_visible", locked);
    visible("/equip/sub/_visible", equipped);
    visible("/wardrobe/_visible", inWardrobe);
    visible("/uniform/_visible", uniform);
    // The owned mark gives way to the equipped mark and the free banner, so it is not shown beside
    // either.
    visible("/own/sub/_visible", owned && !equipped && !free);
    visible("/sale/sub/_visible", onSale);
    // Items that are not free park the banner on "ia". For free ones, languages 1, 2 and 3 take
    // a3, a2 and a1, in falling order, and any other language takes a0.
    const char* frame = "ia";
    if (free) {
        switch (static_cast<int32_t>(Locale_GetLanguage())) {
            case 1: frame = "a3"; break;
            case 2: frame = "a2"; break;
            case 3: frame = "a1"; break;
            default: frame = "a0"; break;
        }
    }
    std::snprintf(path, sizeof path, "%s/freeClip", clip);
    Play(path, frame);
}

void UIProShopMenu::SetMenuItemTokenIndicators(const char* clip, signed char t1, signed char t2, signed char t3,
                                               signed char t4) {
    if (clip == nullptr) return;
    char path[128];
    std::snprintf(path, sizeof path, "%s/tokens/_visible", clip);
    // In the first slot -2 means the item has no token display, and the whole group is hidden. A
    // -1 means an empty slot: 5, -1, -1, -1 shows bi_05 followed by three bi_none icons.
    if (t1 == -2) {
        Int(path, 0);
        return;
    }
    Int(path, 1);
    const signed char tokens[4] = {t1, t2, t3, t4};
    for (int32_t i = 0; i < 4; ++i) {
        if (IsAttribute(tokens[i]))
            std::snprintf(path, sizeof path, "%s/tokens/icon%d,bi_%02d", clip, static_cast<int>(i + 1),
                          static_cast<int>(tokens[i]));
        else
            std::snprintf(path, sizeof path, "%s/tokens/icon%d,bi_none", clip, static_cast<int>(i + 1));
        LoadMovie(path);
    }
}

// Handles the two clips sponw and sponb alike. A null or empty name hides both and loads nothing.
void UIProShopMenu::SetSponsorIcon(const char* movie) {
    const bool shown = movie != nullptr && movie[0] != '\0';
    char path[96];
    for (const char c : {'w', 'b'}) {
        std::snprintf(path, sizeof path, "iPSMenu.descClip.spon%c._visible", c);
        Int(path, shown ? 1 : 0);
        if (!shown) continue;
        std::snprintf(path, sizeof path, "iPSMenu.descClip.spon%c,%s", c, movie);
        LoadMovie(path);
    }
}

// ---- tokens -------------------------------------------------------------------------------------------

int32_t UIProShopMenu::TokenAttribute(const UserInfo* profile, int32_t token) {
    // The bounds test protects the fixed-size profile arrays. Callers take -1 as a token to skip.
    if (profile == nullptr || token < 0 || token >= UserInfo::kMaxTokens) return -1;
    const int32_t kind = profile->mTokenKinds[token];
    if (kind < 0 || kind >= kAttributes) {
        Diag_Printf("pro shop: token %d has the attribute %d (0 to 11); it counts as unplaced and nowhere",
                    static_cast<int>(token), static_cast<int>(kind));
        return -1;
    }
    return kind;
}

// Returns -1 both for a token that is not placed and for one on an asset the catalogue lacks. The
// second kind is therefore counted as free and can be placed again from the popup.
int32_t UIProShopMenu::TokenAsset(const UserInfo* profile, int32_t token) {
    if (profile == nullptr || token < 0 || token >= UserInfo::kMaxTokens) return -1;
    const int32_t asset = profile->mTokenAssets[token];
    if (asset < 0) return -1;
    if (Asset(asset) == nullptr) {
        Diag_Printf("pro shop: token %d lies on asset %d, which the catalogue does not hold; it counts as unplaced",
                    static_cast<int>(token), static_cast<int>(asset));
        return -1;
    }
    return asset;
}

void UIProShopMenu::DrawTokenRow(int32_t row) {
    if (row < 0 || row >= kTokenRows) return;
    const int32_t token = mRowTokens[row];
    // An empty row and a token with an invalid attribute both end as -1, and are drawn as "none"
    // with a dash and the empty icon.
    const int32_t attribute = token >= 0 ? TokenAttribute(Profile(), token) : -1;
    char path[64];
    char argument[64];
    std::snprintf(path, sizeof path, "/psmu/psmu/token/m%d/txtName", static_cast<int>(row));
    Text(path, attribute >= 0 ? AttributeName(attribute) : Locale_GetString("UI_None"));
    std::snprintf(path, sizeof path, "/psmu/psmu/token/m%d/icon1/txt", static_cast<int>(row));
    if (attribute >= 0) {
        char number[12];
        std::snprintf(number, sizeof number, "%d", static_cast<int>(attribute));
        Text(path, number);
        std::snprintf(argument, sizeof argument, "/psmu/psmu/token/m%d/icon1,bi_%02d", static_cast<int>(row),
                      static_cast<int>(attribute));
    } else {
        Text(path, "-");
        std::snprintf(argument, sizeof argument, "/psmu/psmu/token/m%d/icon1,bi_none", static_cast<int>(row));
    }
    LoadMovie(argument);
}

// Expects mTokenItemId to be set already. Tokens on that item are packed into the rows from the
// top in profile order; rows left over hold -1, and tokens beyond kTokenRows are not listed.
void UIProShopMenu::ShowTokenPopup() {
    for (int32_t& t : mRowTokens) t = -1;
    const UserInfo* profile = Profile();
    const int32_t n = TokenCount(profile);
    int32_t row = 0;
    for (int32_t i = 0; i < n && row < kTokenRows; ++i) {
        if (TokenAttribute(profile, i) < 0) continue;
        // Unplaced tokens also report asset -1, so without the second test a popup with no item
        // would list the free tokens as if they lay on it.
        if (TokenAsset(profile, i) == mTokenItemId && mTokenItemId >= 0) mRowTokens[row++] = i;
    }
    for (int32_t r = 0; r < kTokenRows; ++r) DrawTokenRow(r);
    if (gFrontEndMovie != nullptr) gFrontEndMovie->Call("gotoAndPlay", "iPSMenu", "lTokensOn");
    mSequence.AddWaitForAnim();
}

// Steps the selected row through "none" and the attributes, skipping those without a free token.
// From attribute 4 going right, if 5 has no free token and 6 has one, the row's token is released
// and the first free token of 6 is placed. The profile changes at once, so closing the popup does
// not undo it.
void UIProShopMenu::TokenPopupChangeToken(long direction) {
    UserInfo* profile = Profile();
    if (profile != nullptr && mTokenRow >= 0 && mTokenRow < kTokenRows && (direction == -1 || direction == 1)) {
        const int32_t d = static_cast<int32_t>(direction);
        const int32_t current = mRowTokens[mTokenRow];
        const int32_t attribute = current >= 0 ? TokenAttribute(profile, current) : -1;
        // Closes the cycle through -1, which stands for "none": with 12 attributes, 12 becomes -1
        // and -2 becomes 11.
        auto wrap = [](int32_t a) { return a < -1 ? kAttributes - 1 : (a >= kAttributes ? -1 : a); };
        // An empty row starts from -1: going right gives 0, going left gives -2, which wraps to
        // 11.
        int32_t candidate = wrap(current >= 0 ? attribute + d : d - 1);
        const int32_t n = TokenCount(profile);
        bool accepted = false;
        int32_t chosen = -1;
        // Arriving back at the starting attribute means that nothing else is available, and the
        // row is left as it was.
        while (candidate != attribute) {
            if (candidate == -1) {
                accepted = true;
                break;
            }
            for (int32_t i = 0; i < n && chosen < 0; ++i)
                if (TokenAttribute(profile, i) == candidate && TokenAsset(profile, i) == -1) chosen = i;
            if (chosen >= 0) {
                accepted = true;
                break;
            }
            candidate = wrap(candidate + d);
        }
        if (accepted) {
            // The old token is released only after a replacement or "none" has been accepted, so a
            // failed search never strips the item.
            if (current >= 0) profile->mTokenAssets[current] = -1;
            // The profile stores asset numbers in 16 bits, so mTokenItemId must fit that range.
            if (chosen >= 0) profile->mTokenAssets[chosen] = static_cast<int16_t>(mTokenItemId);
            mRowTokens[mTokenRow] = chosen;
            DrawTokenRow(mTokenRow);
        }
    }
    RefreshTokensDistribution();
}

// Sorts the profile's tokens by attribute into free ones and ones on items being worn. A token on
// an item that is not worn counts in neither. With three tokens of attribute 9, one on a worn
// item, one on an unworn item and one free, row 3 shows one icon and "x1".
void UIProShopMenu::RefreshTokensDistribution() {
    int32_t equipped[kAttributes] = {};
    int32_t free[kAttributes] = {};
    const UserInfo* profile = Profile();
    const CrAPInfo_t* crap = profile != nullptr ? profile->GetCrAPInfo() : nullptr;
    const int32_t n = TokenCount(profile);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t attribute = TokenAttribute(profile, i);
        if (attribute < 0) continue;
        const int32_t asset = TokenAsset(profile, i);
        if (asset < 0) {
            ++free[attribute];
            continue;
        }
        const FE_CrAP_Asset_t* record = Asset(asset);
        const int32_t slot = record != nullptr ? record->wearSlot : -1;
        // An asset counts as worn only if its own wear slot currently holds that same asset.
        if (crap != nullptr && slot >= 0 && slot < CrAPInfo_t::kNumWearSlots &&
            static_cast<int32_t>(crap->equipped[slot]) == asset)
            ++equipped[attribute];
    }
    char clip[32];
    char path[64];
    for (int32_t k = 0; k < kDistributionRows; ++k) {
        const int32_t a = kDistributionAttribute[k];
        std::snprintf(clip, sizeof clip, "/psmu/psmu/binfo/m%d", static_cast<int>(k));
        // Turns a count into up to four equal icons: 2 gives a, a, -1, -1, and counts above 4
        // still show four. Since -2 is not passed, the icon group stays visible even at 0.
        const signed char shown[4] = {
            static_cast<signed char>(equipped[a] >= 1 ? a : -1), static_cast<signed char>(equipped[a] >= 2 ? a : -1),
            static_cast<signed char>(equipped[a] >= 3 ? a : -1), static_cast<signed char>(equipped[a] >= 4 ? a : -1)};
        SetMenuItemTokenIndicators(clip, shown[0], shown[1], shown[2], shown[3]);
        std::snprintf(path, sizeof path, "%s/freeIcon,bi_%02d", clip, static_cast<int>(a));
        LoadMovie(path);
        std::snprintf(path, sizeof path, "%s/txtFree", clip);
        char count[16];
        std::snprintf(count, sizeof count, "x%d", static_cast<int>(free[a]));
        Text(path, count);
    }
}

// ---- the purchase popup -------------------------------------------------------------------------------

void UIProShopPopup::Show() {
    mPriority = 3;
    if (gFrontEndMovie != nullptr) gFrontEndMovie->Call("ShowControllerHelpText", "_root.iTbox", "");
    // Set before the base Show, because drawing, highlighting and the mouse test all depend on
    // this count.
    mChoiceCount = kChoices;
    mChoice = 0;
    ZifScreenSubscriber::Show();
}

// Both arguments are ignored: any command that arrives refills the box from the editor's current
// item and returns the highlight to the first choice.
void UIProShopPopup::FSCommand(const char*, const char*) {
    UIFaceMold& e = gUIFaceMold;
    Text("/pspu/pspu/box/txtBuy", Locale_GetString(e.mNewUser != 0 ? "UI_PSPchCnt" : "UI_PSPch"));
    const long asset = e.GetCurrentProShopAsset();
    FE_CrAPDB* db = FE_CrAPDBMgr();
    if (asset >= 0 && db != nullptr && Asset(asset) != nullptr) {
        short category = kFE_CrAP_NoCategory;
        long subIndex = -1;
        long entry = -1;
        // The price functions take category, subcategory and entry, so the asset number is
        // translated into those three first.
        db->GetCategorySubcategoryAndEntryNumFromAssetID(asset, &category, &subIndex, &entry, true);
        const long price = GM_vIsCrAPItemOnSale(category, subIndex, entry)
                               ? FE_CrAP_GetPartSalePrice(category, subIndex, entry)
                               : FE_CrAP_GetPartRetailPrice(category, subIndex, entry);
        char money[32];
        // Unlike the description box, a price of 0 is formatted as money here and not replaced by
        // the free text.
        MoneyText(price, money, sizeof money);
        Text("/pspu/pspu/box/txtPrice", money);
        char name[64];
        name[0] = '\0';
        db->GetAssetNameFromAssetID(static_cast<int>(asset), name, sizeof name);
        Text("/pspu/pspu/box/txtName", name);
    } else {
        Diag_Printf("pro shop: the purchase popup opened without a current item");
        Text("/pspu/pspu/box/txtPrice", "");
        Text("/pspu/pspu/box/txtName", "");
    }
    for (int32_t i = 0; i < mChoiceCount; ++i) {
        char clip[32];
        std::snprintf(clip, sizeof clip, "/pspu/pspu/box/m%d", static_cast<int>(i));
        Play(clip, i == 0 ? "a" : "ia");
    }
    mChoice = 0;
}

void UIProShopPopup::Highlight(int32_t choice) {
    // A choice out of range is ignored. The old clip has to be reset before mChoice is
    // overwritten, since its path comes from that field.
    if (choice < 0 || choice >= mChoiceCount) return;
    char clip[32];
    std::snprintf(clip, sizeof clip, "/pspu/pspu/box/m%d", static_cast<int>(mChoice));
    Play(clip, "ia");
    mChoice = choice;
    std::snprintf(clip, sizeof clip, "/pspu/pspu/box/m%d", static_cast<int>(mChoice));
    Play(clip, "a");
}

int32_t UIProShopPopup::HandleInput(int32_t code) {
    switch (code) {
        case UIProShopMenu::kUp:
        case UIProShopMenu::kDown: {
            // Falls back to kChoices so that the remainder below never divides by zero, even if
            // Show has not set a count.
            const int32_t n = mChoiceCount > 0 ? mChoiceCount : kChoices;
            // The choices wrap at both ends. With three, Up from 0 gives (-1 % 3 + 3) % 3 = 2, and
            // Down from 2 gives 0.
            Highlight(((mChoice + (code == UIProShopMenu::kUp ? -1 : 1)) % n + n) % n);
            Gaud_PlayUISound(0);
            break;
        }
        case UIProShopMenu::kCross:
        case UIProShopMenu::kStart:
            Gaud_PlayUISound(1);
            if (gFrontEndMovie != nullptr) gFrontEndMovie->Call("ClearHelpText", "_root.iTbox", "");
            // Acts on mChoice before the popup is hidden. Triangle takes the same closing steps
            // without confirming.
            ConfirmSelection();
            Hide();
            break;
        case UIProShopMenu::kTriangle:
            Gaud_PlayUISound(1);
            if (gFrontEndMovie != nullptr) gFrontEndMovie->Call("ClearHelpText", "_root.iTbox", "");
            Hide();
            break;
        default: break;
    }
    return 0;
}

// A choice other than buy or preview starts nothing, so confirming it just closes the popup.
void UIProShopPopup::ConfirmSelection() {
    if (mChoice == kBuy) gUIFaceMold.DoPurchaseCurrentProShopItem(-1);
    else if (mChoice == kPreview) gUIFaceMold.DoPreviewCurrentProShopItem();
}

int32_t UIProShopPopup::HandleMouseInput(float x, float y) {
    if (gFrontEndMovie != nullptr) {
        for (int32_t i = 0; i < mChoiceCount; ++i) {
            char path[48];
            // Each call rebuilds the shared path buffer, so a path must be used before the next
            // read.
            auto read = [&](const char* property) {
                std::snprintf(path, sizeof path, "/pspu/pspu/box/m%d/%s", static_cast<int>(i), property);
                return gFrontEndMovie->GetFloat(path);
            };
            float parentX = 0.0f, parentY = 0.0f;
            std::snprintf(path, sizeof path, "/pspu/pspu/box/_x");
            parentX = gFrontEndMovie->GetFloat(path);
            std::snprintf(path, sizeof path, "/pspu/pspu/box/_y");
            parentY = gFrontEndMovie->GetFloat(path);
            // Clip positions are relative to the box, so the box's own offset is added, and the
            // position is taken as the clip's centre. With the box at 100,50 and an 80 by 20 clip
            // at 20,30, the hit area runs from 80 to 160 across and 70 to 90 down.
            const float cx = read("_x") + parentX;
            const float cy = read("_y") + parentY;
            const float hw = 0.5f * read("_width");
            const float hh = 0.5f * read("_height");
            if (x >= cx - hw && x <= cx + hw && y >= cy - hh && y <= cy + hh) {
                // Highlights on a change only, so a pointer resting on a choice does not restart
                // its animation.
                if (i != mChoice) Highlight(i);
                return 0;
            }
        }
    }
    return (mState & kOpen) != 0 ? 0 : 1;
}
