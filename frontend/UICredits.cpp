/*
 * Runs the credits screen, whose lines come from localized texts and whose page number is shared
 * with the Flash movie. A button or the timer asks the movie to advance or retract; the movie
 * writes the new number to "cp", and that write runs ChangePage, which handles the legal panel,
 * the titles and the end of the credits. The list asks for one row at a time, and GetItemOnPage
 * cuts that row out of the page text. Show adds the timer thread; the Back button and the last
 * page both remove it after calling Hide.
 */
#include "frontend/UICredits.h"

#include <cstdio>
#include <cstring>

#include "audio/Gaud.h"
#include "core/Locale.h"
#include "core/Timer.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UIMainMenu.h"
#include "platform/os/OS.h"
#include "ui/UIHelpers.h"
#include "ui/UI_ComponentManager.h"

ValueType gFlashAccessibleVariables_UICredits[10];

namespace {
constexpr int32_t kLeft = 1, kRight = 2, kDown = 4, kBack = 0x10, kLegal = 0x200;
constexpr int32_t kLegalPage = 16;
// The rows carry no data: UpdateItemAndLabel ignores its source item, so this table just gives the
// list its 17 entries.
const UIMenuItemBaseSrc kCreditRows[UICredits::kRows] = {};

const char* LineLabel(int32_t style) { return style == 1 ? "L1" : style == 2 ? "L2" : "L0"; }
const char* TitleLabel(int32_t style) { return style == 1 ? "T1" : style == 2 ? "T2" : "T0"; }
}  // namespace

UICredits::UICredits() {
    // The variable table is one global array that holds addresses of members, so only the global
    // screen may fill it. Another instance would point the movie at the wrong object.
    if (this != &gUICredits) return;
    ValueType* t = gFlashAccessibleVariables_UICredits;
    FillMenuRows(t);
    t[3] = ValueType{"pn", &mItems.current.text, kZifVarTextPointer, {}, {}, 1};
    t[4] = ValueType{"pl", &mItems.current.label, kZifVarTextPointer, {}, {}, 1};
    t[5] = ValueType{"fd", &mPageReady, kZifVarInt32, {}, {}, 1};
    t[6] = ValueType{"cp", &mPage, kZifVarInt32, &NotifyChangePage_func, {}, 0};
    t[7] = ValueType{"ly", &mStyle, kZifVarInt32, {}, {}, 1};
    t[8] = ValueType{"lt", &mPageTitle, kZifVarTextPointer, {}, {}, 1};
    t[9] = ValueType{"lo", &mLegalShown, kZifVarInt32, {}, {}, 1};
}

void UICredits::Init() {
    mCursor.mTarget = gFlashUpdateList_UICredits.target;
    mCursor.mItemFunction = gFlashUpdateList_UICredits.itemFunction;
    mCursor.mAllItemsFunction = gFlashUpdateList_UICredits.allItemsFunction;
    if (this == &gUICredits) {
        mStaticTable = gFlashAccessibleVariables_UICredits;
        mStaticCount = 10;
    }
    UIMenuBase::Init();
    mVisibleRows = kRows;
    mReturnToMainMenu = 0;
}

void UICredits::RestartPageTime() { mPageStart = TI_sReadCounter(0); }

void UICredits::Show() {
    mPageReady = 1;
    mPageTitle = "";
    mStyle = 0;
    mLegalShown = 0;
    mPage = 0;
    mPageTime = kPageSeconds;
    RestartPageTime();
    ZifSubscriberVariable::AddThread(Handle(), &TimerUpdateThread_func, true);
    // A level still on the stack from an earlier showing is kept, so the rows are not pushed
    // twice.
    if (mDepth == 0) PushLevel(nullptr, kCreditRows, kRows, true);
}

void UICredits::Hide() {
    UIMenuBase::Hide();
    if (mReturnToMainMenu != 0) {
        // Cleared before the main menu is started, so one request serves one closing.
        mReturnToMainMenu = 0;
        gUIMainMenu.mRestart = 1;
        gFrontEndMovie->Call("StartMenus", "/mmnu/mmnu");
        gUIMainMenu.CheckToSeeIfGameSaveNeeded();
    }
}

void UICredits::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc*, int32_t index, const char*) {
    auto* item = reinterpret_cast<DstMenuItem_cred*>(dst);
    if (item == nullptr) return;
    item->index = index;
    GetItemOnPage(item);
}

void UICredits::GetItemOnPage(DstMenuItem_cred* dst) {
    std::snprintf(mPageKey, sizeof mPageKey, "UI_Credits_%d", static_cast<int>(mPage));
    const char* text = Locale_GetString(mPageKey);
    // A missing key answers itself: the page then has no text.
    if (text == nullptr || std::strncmp(text, mPageKey, 11) == 0 || mPage >= kFirstTitlePage) text = nullptr;
    mPageText = text;
    if (text == nullptr) return;
    switch (text[0]) {
        case '0': mStyle = 0; break;
        case '2': mStyle = 2; break;
        default: mStyle = 1; break;
    }
    // The first character of a page text is its style digit, not part of the first line; text + 1
    // below steps over it.
    mLineLabel = LineLabel(mStyle);
    const char* at = text[0] != 0 ? text + 1 : text;
    dst->label = mLineLabel;
    // For "1Ann\nBob" and row 1, the search from "Ann" stops on the line break and the increment
    // after the loop moves on to "Bob". Starting each search at at + 1 steps past the break found
    // in the round before. A row beyond the last line gets an empty text.
    for (int32_t n = 0; n < dst->index; ++n) {
        const char* next = at[0] != 0 ? std::strchr(at + 1, '\n') : nullptr;
        if (next == nullptr) {
            dst->text = "";
            return;
        }
        at = next;
    }
    if (dst->index > 0) ++at;
    if (at[0] == '<' && at[1] != 0 && at[2] == '>') {
        switch (at[1]) {
            case 'S': dst->label = "S1"; break;
            case 'T': dst->label = TitleLabel(mStyle); break;
            default: dst->label = mLineLabel; break;
        }
        at += 3;
    }
    // A line followed by another has no terminator of its own, so it is copied, cut to the buffer
    // size if needed. The last line ends with the page text and is used in place.
    if (const char* end = std::strchr(at, '\n')) {
        char* buffer = UIGetTemporaryStringBuffer();
        size_t length = static_cast<size_t>(end - at);
        if (length > static_cast<size_t>(kUITemporaryStringBufferSize - 1)) length = kUITemporaryStringBufferSize - 1;
        std::memcpy(buffer, at, length);
        buffer[length] = 0;
        dst->text = buffer;
    } else {
        dst->text = at;
    }
}

int32_t UICredits::HandleInput(int32_t button) {
    switch (button) {
        case kRight:
            if (mPageReady != 0) gFrontEndMovie->Call("AdvancePage", "icred");
            RestartPageTime();
            break;
        case kLeft:
            if (mPage > 0) {
                if (mPageReady != 0) gFrontEndMovie->Call("RetractPage", "icred");
                RestartPageTime();
            }
            break;
        case kDown: RestartPageTime(); break;
        case kLegal:
            mPage = kLegalPage;
            if (mPageReady != 0) gFrontEndMovie->Call("AdvancePage", "icred");
            RestartPageTime();
            break;
        case kBack:
            Gaud_PlayUISound(1);
            Hide();
            ZifSubscriberVariable::RemoveThread(Handle(), &TimerUpdateThread_func, true);
            break;
        default: break;
    }
    return 0;
}

int32_t UICredits::TimerUpdate() {
    const uint64_t now = TI_sReadCounter(0);
    const float elapsed = static_cast<float>(now - mPageStart) * (1.0f / static_cast<float>(OS_BUS_CLOCK / 4));
    // The start time moves on even when the movie is not ready, so such a page waits another full
    // five seconds instead of asking again on the next frame.
    if (static_cast<float>(mPageTime) - elapsed <= 0.0f) {
        if (mPageReady != 0) gFrontEndMovie->Call("AdvancePage", "icred");
        mPageStart = now;
    }
    return 0;
}

int32_t UICredits::TimerUpdateThread_func(IZifSubscriberBase* handle) {
    return static_cast<UICredits*>(MenuOf(handle))->TimerUpdate();
}

void UICredits::ChangePage() {
    // Pages 0 to 15 need nothing here. Page 16 takes the legal panel down, page 17 brings it up,
    // 17 to 29 set a title, and 30 closes the screen.
    if (mPage < kLegalPage) return;
    if (mPage == kLegalPage) {
        if (mLegalShown != 0) gFrontEndMovie->Call("HideLegalStuff", "icred");
        return;
    }
    if (mPage >= kLastPage) {
        Hide();
        ZifSubscriberVariable::RemoveThread(Handle(), &TimerUpdateThread_func, true);
        return;
    }
    if (mPage == kFirstTitlePage && mLegalShown == 0) gFrontEndMovie->Call("ShowLegalStuff", "icred");
    mPageTitle = Locale_GetStringIndexed("UI_Credits_0", mPage);
}

void UICredits::NotifyChangePage_func(IZifSubscriber* subscriber) {
    if (subscriber != nullptr) static_cast<UICredits*>(MenuOf(subscriber))->ChangePage();
}
