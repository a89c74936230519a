/*
 * Runs two read-only career lists, one of sponsorship slots and one of worn sponsorship items.
 * Neither keeps row data: for a given row index, UpdateItemAndLabel reads the profile or the
 * equipped-items array and overwrites the fields of one current row, to which the constructors
 * have pointed the movie's variable tables. Row texts are partly formatted into shared temporary
 * buffers, so they last only until the next use of those buffers. Each list opens the other before
 * or after hiding itself, and the title in the top text box stays up across that switch.
 */
#include "frontend/UIMyTourSponsorships.h"

#include <cstdio>
#include <cstring>

#include "audio/Gaud.h"
#include "career/GameModeDriver.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "career/VkaTourFlat.h"
#include "core/Locale.h"
#include "createplayer/CrAPDB.h"
#include "frontend/FrontEndMovie.h"
#include "platform/base/Diag.h"
#include "ui/UIHelpers.h"
#include "ui/UIModule.h"
#include "ui/UI_ComponentManager.h"

// The constructors fill these tables and Init registers them with a literal count, so the size
// here, the highest index written and mStaticCount (6 and 7) must change together.
ValueType gFlashAccessibleVariables_UIMyTour_Sponsorships[6];
ValueType gFlashAccessibleVariables_UIMyTour_SponsorshipItems[7];

namespace {
constexpr int32_t kDown = 4, kUp = 8, kTriangle = 16, kSquare = 512;
// The lists' rows are made from the profile, not from source records; the menu base still walks a source
// record per row before it asks for one, so both lists share these empty ones.
const UIMenuItemBaseSrc kListRows[UIMyTour_SponsorshipItems::kRows] = {};

// The cursor's update names: the list's own movie instance and its item functions.
void SetUpCursor(UIMenuVertBase& menu, const UIMenuFlashUpdateList& list) {
    menu.mCursor.mTarget = list.target;
    menu.mCursor.mItemFunction = list.itemFunction;
    menu.mCursor.mAllItemsFunction = list.allItemsFunction;
}

// Opens a list of count rows on its computed array, when the screen's state accepts a show.
void OpenList(UIMenuVertBase& menu, int32_t count) {
    if ((menu.mState & (ZifScreenSubscriber::kClosed | ZifScreenSubscriber::kAnyState)) == 0) return;
    // count must not exceed the 64 entries of kListRows; the lists pass 25 and 64.
    menu.PushLevel(nullptr, kListRows, count, true);
}

// DOWN moves only while rows remain below the window; at the last window the list answers with a bump.
void MoveDown(UIMenuVertBase& menu, int32_t visibleRows) {
    const int32_t count = menu.mCursor.Count();
    // The double modulo folds a raw index of either sign into the list: with 25 rows, -1 becomes
    // 24 and 26 becomes 1. An empty list gives 0, which also avoids dividing by zero, and a cursor
    // without activation gives -1.
    const int32_t active =
        menu.mCursor.mNoActivation != 0 ? -1 : (count > 0 ? ((menu.mCursor.mActiveIndex % count) + count) % count : 0);
    const int32_t columns = menu.mCursor.Columns();
    const int32_t rows = (count + columns - 1) / columns;
    // The active row is taken as the top of the window. With 25 rows and 11 visible, row 13 still
    // moves (24 < 25) but row 14 does not (25 < 25 fails), as rows 14 to 24 are then in view.
    if (active + visibleRows < rows) menu.mCursor.ActivateNextItem(1);
    else Gaud_PlayUISound(2);
}

// A money amount without currency symbol, in the language's money format.
const char* Money(int32_t amount, char* out) {
    // The digits go through a local buffer, while the result is written to out, which must hold
    // kUITemporaryStringBufferSize characters. The returned pointer is out itself.
    char text[16];
    UI_GetMoneyString(amount, text, sizeof text, 0);
    Locale_SetMoneyString(out, kUITemporaryStringBufferSize, text);
    return out;
}
}  // namespace

// ---- the sponsorships ------------------------------------------------------------------------------------

UIMyTour_Sponsorships::UIMyTour_Sponsorships() {
    // The table is shared, so only the global instance may fill it; another instance would
    // redirect the movie's variables to its own fields.
    if (this != &gUIMyTour_Sponsorships) return;
    ValueType* t = gFlashAccessibleVariables_UIMyTour_Sponsorships;
    FillMenuRows(t);
    t[3] = ValueType{"sp", &mItems.current.sponsor, kZifVarTextPointer, {}, {}, 1};
    t[4] = ValueType{"am", &mItems.current.amount, kZifVarTextPointer, {}, {}, 1};
    t[5] = ValueType{"pl", &mItems.current.label, kZifVarTextPointer, {}, {}, 1};
}

void UIMyTour_Sponsorships::Init() {
    SetUpCursor(*this, gFlashUpdateList_UIMyTour_Sponsorships);
    if (this == &gUIMyTour_Sponsorships) {
        mStaticTable = gFlashAccessibleVariables_UIMyTour_Sponsorships;
        mStaticCount = 6;
    }
    UIMenuBase::Init();
    mVisibleRows = kVisibleRows;
}

void UIMyTour_Sponsorships::Show() {
    // The amount column is read from GM_VkaTour, so the tour driver is made current before any row
    // is built. On failure neither the list nor the title appears.
    if (!GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TOUR)) {
        Diag_Printf("sponsorships: the tour driver could not be made current; the list does not open");
        return;
    }
    OpenList(*this, kRows);
    // SQUARE hides this list without clearing the flag, so coming back from the items finds it set
    // and the title is not sent twice.
    if (mTopTextShown == 0) {
        mTopTextShown = 1;
        gFrontEndMovie->Call("ShowTopText", "iTbox", "UI_Sponsor");
    }
}

void UIMyTour_Sponsorships::BuildCustomOpenScreenSequence() {
    UIMenuVertBase::BuildCustomOpenScreenSequence();
    // The base class queues its own opening steps first; this one runs behind them.
    AppendStep(&ShowVantu_func);
}

TZifSequenceStatus UIMyTour_Sponsorships::ShowVantu_func(IZifSubscriberBase*, bool, void*) {
    gFrontEndMovie->Call("show_vantu", "imtss");
    return kZifSequenceNextPass;
}

void UIMyTour_Sponsorships::OnShow() {
    UIMenuBase::OnShow();
    mCursor.mTopMargin = 0;
    // Ten is one less than the 11 visible rows, which fits MoveDown's treating the active row as
    // the top of the window.
    mCursor.mBottomMargin = 10;
}

void UIMyTour_Sponsorships::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc*, int32_t index,
                                               const char*) {
    auto* item = reinterpret_cast<DstMenuItem_mtss*>(dst);
    if (item == nullptr) return;
    // The list never shows a highlight.
    item->label = "ia";
    UserInfo* u = USERMgr()->GetCurrentUserInfo();
    // The range is checked before the cast, because a negative index would turn into a huge
    // unsigned slot number. Without a current user every row falls through to the placeholder.
    const SponsorshipInfo_t* s =
        u != nullptr && index >= 0 && index < kRows ? u->GetSponsorshipInfo(static_cast<unsigned long>(index)) : nullptr;
    // A slot record that exists but is not held is shown like a missing one.
    if (s != nullptr && s->held != 0) {
        item->sponsor = Locale_GetStringIndexed("UI_Sponsor00", s->sponsor);
        item->amount =
            Money(GM_VkaTour_GetSponsorshipCashBonusPerRound(index), gSecondaryTemporaryStringBuffer_UIHelpers);
    } else {
        item->sponsor = Locale_GetString("UI_Nones");
        item->amount = "-";
    }
}

int32_t UIMyTour_Sponsorships::HandleInput(int32_t button) {
    switch (button) {
        case kUp: mCursor.ActivatePrevItem(1); break;
        case kDown: MoveDown(*this, kVisibleRows); break;
        // The title is left up on purpose of the flag: mTopTextShown stays 1 while the items list
        // is open, and only TRIANGLE here takes the text down.
        case kSquare:
            Gaud_PlayUISound(1);
            gUIMyTour_SponsorshipItems.Show();
            Hide();
            break;
        case kTriangle:
            if (mTopTextShown != 0) {
                mTopTextShown = 0;
                gFrontEndMovie->Call("HideTopText", "iTbox");
            }
            Gaud_PlayUISound(1);
            Hide();
            break;
        default: break;
    }
    return 0;
}

// ---- the sponsorship items -------------------------------------------------------------------------------

UIMyTour_SponsorshipItems::UIMyTour_SponsorshipItems() {
    if (this != &gUIMyTour_SponsorshipItems) return;
    ValueType* t = gFlashAccessibleVariables_UIMyTour_SponsorshipItems;
    FillMenuRows(t);
    t[3] = ValueType{"in", &mItems.current.sponsor, kZifVarTextPointer, {}, {}, 1};
    t[4] = ValueType{"iv", &mItems.current.value, kZifVarTextPointer, {}, {}, 1};
    t[5] = ValueType{"pl", &mItems.current.label, kZifVarTextPointer, {}, {}, 1};
    t[6] = ValueType{"iq", &mItems.current.description, kZifVarTextPointer, {}, {}, 1};
}

void UIMyTour_SponsorshipItems::Init() {
    SetUpCursor(*this, gFlashUpdateList_UIMyTour_SponsorshipItems);
    if (this == &gUIMyTour_SponsorshipItems) {
        mStaticTable = gFlashAccessibleVariables_UIMyTour_SponsorshipItems;
        mStaticCount = 7;
    }
    UIMenuBase::Init();
    mVisibleRows = kVisibleRows;
}

// No tour driver is requested here, since the bonus is stored in each equipped item's own record.
void UIMyTour_SponsorshipItems::Show() { OpenList(*this, kRows); }

void UIMyTour_SponsorshipItems::BuildCustomOpenScreenSequence() {
    UIMenuVertBase::BuildCustomOpenScreenSequence();
    AppendStep(&ShowVantu_func);
}

TZifSequenceStatus UIMyTour_SponsorshipItems::ShowVantu_func(IZifSubscriberBase*, bool, void*) {
    gFrontEndMovie->Call("show_vantu", "imtsi");
    return kZifSequenceNextPass;
}

void UIMyTour_SponsorshipItems::OnShow() {
    UIMenuBase::OnShow();
    mCursor.mTopMargin = 0;
    mCursor.mBottomMargin = 10;
}

void UIMyTour_SponsorshipItems::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc*, int32_t index,
                                                   const char* label) {
    auto* item = reinterpret_cast<DstMenuItem_mtsi*>(dst);
    if (item == nullptr) return;
    item->label = label;
    const int32_t worn = FE_CrAP_GetNumSponsorshipItems();
    // With 5 items worn, rows 0 to 4 are filled and rows 5 to 63 get placeholders. The array
    // pointer is tested too, so a count without an array reads nothing.
    if (index >= 0 && index < worn && index < kRows && gFE_EquippedSponsorshipItems != nullptr) {
        const FE_CrAP_SponsorItem_t& e = gFE_EquippedSponsorshipItems[index];
        item->sponsor = Locale_GetStringIndexed("UI_Sponsor00", e.sponsorId);
        // Value and description are alive in the same row, so they need separate buffers; sharing
        // one would make both columns show the text written last.
        item->value = Money(e.cashBonus, gTemporaryStringBuffer_UIHelpers);
        // The name may fill its whole array with no terminator. strnlen stops at the array's end
        // and the %.*s precision keeps snprintf within that length.
        const size_t length = strnlen(e.name, sizeof e.name);
        std::snprintf(gSecondaryTemporaryStringBuffer_UIHelpers, kUITemporaryStringBufferSize, "%.*s",
                      static_cast<int>(length), e.name);
        item->description = gSecondaryTemporaryStringBuffer_UIHelpers;
    } else {
        item->sponsor = Locale_GetString("UI_none");
        item->value = "-";
        item->description = ":";
    }
}

int32_t UIMyTour_SponsorshipItems::HandleInput(int32_t button) {
    switch (button) {
        case kUp: mCursor.ActivatePrevItem(1); break;
        case kDown: MoveDown(*this, kVisibleRows); break;
        case kTriangle:
            Hide();
            Gaud_PlayUISound(1);
            // This goes through the full Show again, including the tour driver check.
            gUIMyTour_Sponsorships.Show();
            break;
        default: break;
    }
    return 0;
}
