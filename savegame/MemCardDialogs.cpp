// The storage dialog screens and the helpers through which the save-game machine opens them and hears
// the answer (written into the active task as a result code and its data).
#include "savegame/MemCardDialogs.h"

#include <cstdio>
#include <cstring>

#include "audio/Gaud.h"
#include "career/UserInfo.h"
#include "core/Locale.h"
#include "core/Timer.h"
#include "platform/base/Diag.h"
#include "platform/os/OS.h"
#include "savegame/SavedGameTask.h"
#include "ui/UI_ComponentManager.h"
#include "uiruntime/ZifAPI.h"

// Shows the storage popups and carries the player's pick back to the running task. Each Init binds
// a screen's members to a static variable table, so it has to run before the screen is shown. A
// helper opens a popup from the record in gMemCardMgr. A button press or menu answer then reaches
// a callback or list handler, which turns the item index into a result code and writes it into the
// active task. The list handlers close the list themselves, while the confirm and question popups
// close before they call back.
UIMenuItemBaseSrc gMemCardOptionsArray[4];
UIMenuItemBaseSrc gMemcardBrowseListOptionsArray[UIMemCardBrowsePopup::kMaxItems];
char UIMemCardConfirmPopup::sMessage[UIMemCardConfirmPopup::kMessageSize];

namespace {

constexpr int32_t kCross = 256;
constexpr int32_t kStart = 4096;
constexpr int32_t kUIPriority = 5;

// One table per screen, because the rows hold addresses of that screen's own members. Each size
// must cover the mStaticCount set in the matching Init, for example 8 for the list popup.
ValueType gMemCardPopupVars[3];
ValueType gMemCardConfirmVars[1];
ValueType gMemCardConfirmLargeVars[1];
ValueType gMemCardMenuPopupVars[6];
ValueType gMemCardBrowsePopupVars[8];

// The choice and list texts are copied into the program's own buffers: the item records hold 32-bit text
// pointers, and a caller's text may lie anywhere (a formatted label on the stack, say).
constexpr int32_t kLabelSize = 128;
// One fixed buffer per slot, so a stored pointer stays valid until the next show overwrites its
// text.
char sOptionTexts[4][kLabelSize];
char sBrowseTexts[UIMemCardBrowsePopup::kMaxItems][kLabelSize];

// Cuts the text to 127 characters plus the terminator and returns the buffer, so the result can go
// straight into an item record. Null becomes an empty text.
const char* Keep(char* buffer, const char* text) {
    std::snprintf(buffer, kLabelSize, "%s", text != nullptr ? text : "");
    return buffer;
}

void ShowHelpText() {
    ZifCallFunction("ShowControllerHelpText", nullptr, "_root.iTbox", 1, "");
}
void ClearHelpText() {
    ZifCallFunction("ClearHelpText", nullptr, "_root.iTbox", 0);
}

// A text that is never null (a missing text shows empty).
const char* Text(const char* text) {
    return text != nullptr ? text : "";
}

// Writes the answer into the active task.
void Answer(int32_t code, int32_t data) {
    // Without an active task the answer is dropped.
    SavedGameTask* task = SavedGameTask::s_pActiveTask;
    if (task == nullptr) return;
    task->m_nResult = code;
    task->m_nResultData = data;
}

// The index is zero-based and must be a valid entry of m_nChoiceResult, as it is not checked here;
// the four callbacks pass 0 to 3. A missing manager counts as a cancel.
void HandleChoice(int32_t index) {
    Answer(gMemCardMgr != nullptr ? gMemCardMgr->m_nChoiceResult[index] : SGR_CANCEL, 0);
}

// The answers of the profile (4 items) and replay (5 items) lists; the closing entry follows the files.
void FileListAnswer(int32_t item, int32_t items) {
    // Cancel and recheck entries are tested before m_bItemUsed, so they work without being marked
    // used. A used slot 2 answers SGR_PICKED with data 2. With 4 items, an index of 4 or -1 is out
    // of range and cancels. Every path that gives an answer also closes the list.
    MemCardMgr* m = gMemCardMgr;
    if (item < 0 || item >= items || m == nullptr) {
        Answer(SGR_CANCEL, 0);
    } else if (m->m_nChoiceResult[item] == SGR_CANCEL || m->m_nChoiceResult[item] == SGR_RECHECK) {
        Answer(m->m_nChoiceResult[item], 0);
    } else if (m->m_bItemUsed[item]) {
        Answer(SGR_PICKED, item);
    } else {
        return;  // an empty slot cannot be picked: the list stays up
    }
    gUIMemCardBrowsePopup.Hide();
}

bool Opening(const ZifScreenSubscriber& s) {
    return (s.mState & ZifScreenSubscriber::kOpening) != 0;
}
bool Closing(const ZifScreenSubscriber& s) {
    return (s.mState & ZifScreenSubscriber::kClosing) != 0;
}

}  // namespace

// Both tests are needed because mState is a set of flags: a screen that has an open flag together
// with a closing flag does not count as up.
bool MC_ScreenUp(const ZifScreenSubscriber& s) {
    return (s.mState & (ZifScreenSubscriber::kOpening | ZifScreenSubscriber::kOpen)) != 0 &&
           (s.mState & (ZifScreenSubscriber::kClosed | ZifScreenSubscriber::kClosing)) == 0;
}

// ---- The action screen ----------------------------------------------------------------------------------

UIMemCardAction::~UIMemCardAction() = default;

void UIMemCardAction::Init() {
    ZifScreenSubscriber::Init();
    // Priority and state are set after the base Init, so these values are the ones that stand.
    mPriority = kUIPriority;
    mState = kClosed | kAnyState;
}

// The action screen and the busy popup offer nothing to choose: no "choose" prompt under them (a prompt
// left by the screen before is taken away).
void UIMemCardAction::Show() {
    if (UserInfo* profile = GetCurrentUserInfo()) profile->UpdateAssetBasedModLevels();
    ClearHelpText();
    ZifScreenSubscriber::Show();
}

void UIMemCardAction::Hide() {
    ZifScreenSubscriber::Hide();
    ClearHelpText();
}

// ---- The busy popup -------------------------------------------------------------------------------------

UIMemCardPopup::~UIMemCardPopup() = default;

void UIMemCardPopup::Init() {
    // The rows point at the members themselves, so ShowMCPopup only has to assign mMessage and
    // mDetail. Of the seven flags only the first is bound.
    gMemCardPopupVars[0] = ValueType{"md", &mMessage, kZifVarTextPointer, {}, {}, 1};
    gMemCardPopupVars[1] = ValueType{"dd", &mDetail, kZifVarTextPointer, {}, {}, 1};
    gMemCardPopupVars[2] = ValueType{"bi", &mFlags[0], kZifVarBool, {}, {}, 1};
    mStaticTable = gMemCardPopupVars;
    mStaticCount = 3;
    ZifScreenSubscriber::Init();
    mPriority = kUIPriority;
    mState = kClosed | kAnyState;
}

void UIMemCardPopup::ShowMCPopup(const char* text) {
    // With a popup already up, Hide takes the count from 1 to 0 and the increment below brings it
    // back to 1, so repeated shows do not pile up.
    if (mOpenCount >= 1) Hide();
    mMessage = Locale_GetString(Text(text));
    mDetail = "";
    ++mOpenCount;
    ClearHelpText();
    ZifScreenSubscriber::Show();
    std::memset(mFlags, 0, sizeof mFlags);
}

void UIMemCardPopup::Hide() {
    --mOpenCount;
    ClearHelpText();
    ZifScreenSubscriber::Hide();
}

void UIMemCardPopup::OnShow() {
    if (mOnOpened == nullptr) return;
    const MC_ChoiceCallback callback = mOnOpened;
    // Cleared before the call, so the callback runs once and may set a new mOnOpened for the next
    // opening.
    mOnOpened = nullptr;
    callback();
}

// ---- The confirm popups ---------------------------------------------------------------------------------

UIMemCardConfirmPopup::~UIMemCardConfirmPopup() = default;
UIMemCardConfirmPopupLarge::~UIMemCardConfirmPopupLarge() = default;

void UIMemCardConfirmPopup::Init() {
    mMessage = sMessage;
    // The large popup inherits this Init, so the table is chosen by object address. With one
    // shared table, the second Init would redirect the first popup's row to the other object's
    // mMessage.
    ValueType* t = this == &gUIMemCardConfirmPopupLarge ? gMemCardConfirmLargeVars : gMemCardConfirmVars;
    t[0] = ValueType{"md", &mMessage, kZifVarTextPointer, {}, {}, 1};
    mStaticTable = t;
    mStaticCount = 1;
    ZifScreenSubscriber::Init();
    mPriority = kUIPriority;
    mState = kClosed | kAnyState;
}

void UIMemCardConfirmPopup::OpenNow() {
    ShowHelpText();
    mOpen = 1;
    ZifScreenSubscriber::Show();
}

void UIMemCardConfirmPopup::ShowConfirmPopup(const char* text, MC_ChoiceCallback callback, uint8_t localise,
                                             int32_t delaySeconds) {
    mMessage = sMessage;
    const char* shown = localise ? Locale_GetString(Text(text)) : Text(text);
    // Copying lets the caller's text go away after this call, even with a delayed opening. The
    // buffer is static, so the normal and the large popup share one message.
    std::snprintf(sMessage, sizeof sMessage, "%s", shown);
    // Message and callback are replaced before the open check, which is how a popup already on
    // screen gets its new content.
    mCallback = callback;
    if (mOpen) return;
    if (delaySeconds == 0) {
        OpenNow();
        return;
    }
    mDelaySeconds = static_cast<float>(delaySeconds);
    // The sequence function does the waiting, so this call returns at once. A negative delay also
    // comes here and has already run out at the first step.
    mSequence.AddToSequence(Handle(), &CountDownAndShowPopup_func, nullptr);
}

TZifSequenceStatus UIMemCardConfirmPopup::CountDownAndShowPopup_func(IZifSubscriberBase* handle,
                                                                     bool firstCall, void*) {
    auto* popup = static_cast<UIMemCardConfirmPopup*>(ScreenOf(handle));
    const uint64_t now = TI_sReadCounter(0);
    // The clock starts at the first step of the sequence, not when ShowConfirmPopup was called.
    if (firstCall) popup->mDelayStart = now;
    // The counters are subtracted as integers first, so a large counter value costs the short
    // difference no precision.
    const float elapsed =
        static_cast<float>(static_cast<double>(now - popup->mDelayStart) * 1.0 / OS_TIMER_CLOCK);
    // With a delay of 3 seconds, 2.5 elapsed leaves 0.5 and the wait goes on; at 3.0 nothing is
    // left and the popup opens.
    if (popup->mDelaySeconds - elapsed > 0.0f) return kZifSequenceNotFinished;
    // Another call without a delay may have opened the popup during the wait.
    if (!gUIMemCardConfirmPopup.mOpen) gUIMemCardConfirmPopup.OpenNow();
    return kZifSequenceAtOnce;
}

int32_t UIMemCardConfirmPopup::HandleInput(int32_t button) {
    // The value is compared whole, not as a mask: 256 or 4096 confirms, while both together (4352)
    // are ignored.
    if (button != kCross && button != kStart) return 0;
    Gaud_PlayUISound(1);
    ClearHelpText();
    // Hide has to come before the callback. It clears mOpen, so a callback that calls
    // ShowConfirmPopup opens a new popup instead of only changing the text of this one.
    Hide();
    if (mCallback != nullptr) mCallback();
    return 0;
}

void UIMemCardConfirmPopup::Hide() {
    if (mOpen != 1) return;
    ZifScreenSubscriber::Hide();
    mOpen = 0;
}

// ---- The question popup ---------------------------------------------------------------------------------

UIMemCardMenuPopup::~UIMemCardMenuPopup() = default;

void UIMemCardMenuPopup::Init() {
    mCursor.mTarget = gFlashUpdateList_UIMemCardMenuPopup.target;
    mCursor.mItemFunction = gFlashUpdateList_UIMemCardMenuPopup.itemFunction;
    mCursor.mAllItemsFunction = gFlashUpdateList_UIMemCardMenuPopup.allItemsFunction;
    ValueType* t = gMemCardMenuPopupVars;
    // Rows from index 3 on are written here, after FillMenuRows has been given the same table.
    FillMenuRows(t);
    t[3] = ValueType{"pn", &mItems.current.line1, kZifVarTextPointer, {}, {}, 1};
    t[4] = ValueType{"pl", &mItems.current.stateLabel, kZifVarTextPointer, {}, {}, 1};
    t[5] = ValueType{"md", &mQuestion, kZifVarTextPointer, {}, {}, 1};
    mStaticTable = t;
    mStaticCount = 6;
    mVisibleRows = 4;
    UIMenuBase::Init();
    mPriority = kUIPriority;
    mState = kClosed | kAnyState;
}

void UIMemCardMenuPopup::ShowQueryPopup(const char* question, const char* label1, MC_ChoiceCallback callback1,
                                        const char* label2, MC_ChoiceCallback callback2, const char* label3,
                                        MC_ChoiceCallback callback3, const char* label4,
                                        MC_ChoiceCallback callback4, int32_t defaultChoice) {
    // Reset on every call, so a caller that wants to let back close the question must set
    // mCancelAllowed after this function returns.
    mCancelAllowed = 0;
    // The last label given decides: labels 1 and 3 without 2 give three choices, the middle one
    // empty.
    const int32_t count = label4 != nullptr ? 4 : label3 != nullptr ? 3 : label2 != nullptr ? 2 : 1;
    mQuestion = Locale_GetString(Text(question));
    const char* const labels[4] = {label1, label2, label3, label4};
    for (int32_t i = 0; i < 4; ++i) gMemCardOptionsArray[i].labelKey = Keep(sOptionTexts[i], labels[i]);
    mCallbacks[0] = callback1;
    mCallbacks[1] = callback2;
    mCallbacks[2] = callback3;
    mCallbacks[3] = callback4;
    mDefaultChoice = defaultChoice;
    mNumChoices = count;
    if (mShown) return;
    ShowHelpText();
    mShown = 1;
    if ((mState & (kClosed | kAnyState)) == 0) return;
    // A default outside the list falls back to the first item: with 2 choices, 1 is kept and 2
    // becomes 0.
    mInitialItem = defaultChoice >= 0 && defaultChoice < count ? defaultChoice : 0;
    PushLevel(this, gMemCardOptionsArray, count, false);
}

void UIMemCardMenuPopup::onClose(void* result) {
    const int32_t r = UIResponseValueOf(result);
    if (r == -1) {
        if (!mCancelAllowed) return;
        ClearHelpText();
        Hide();
        return;
    }
    // Keeps the index inside the choices on offer, and so inside mCallbacks. Negative answers
    // other than -1 end here too.
    if (r < 0 || r >= mNumChoices) return;
    const MC_ChoiceCallback callback = mCallbacks[r];
    ClearHelpText();
    // Hide clears mShown before the callback runs, so the callback can ask a follow-up question
    // that really opens.
    Hide();
    if (callback != nullptr) callback();
}

void UIMemCardMenuPopup::Hide() {
    mShown = 0;
    ZifSubscriberVariable::RemoveThread(Handle(), &MenuControlThread_func, true);
    HideMenuAssets();
}

// ---- The list popup -------------------------------------------------------------------------------------

UIMemCardBrowsePopup::~UIMemCardBrowsePopup() = default;

void UIMemCardBrowsePopup::Init() {
    mCursor.mTarget = gFlashUpdateList_UIMemCardBrowsePopup.target;
    mCursor.mItemFunction = gFlashUpdateList_UIMemCardBrowsePopup.itemFunction;
    mCursor.mAllItemsFunction = gFlashUpdateList_UIMemCardBrowsePopup.allItemsFunction;
    ValueType* t = gMemCardBrowsePopupVars;
    FillMenuRows(t);
    t[3] = ValueType{"pn", &mItems.current.line1, kZifVarTextPointer, {}, {}, 1};
    t[4] = ValueType{"pl", &mItems.current.stateLabel, kZifVarTextPointer, {}, {}, 1};
    t[5] = ValueType{"md", &mMessage, kZifVarTextPointer, {}, {}, 1};
    t[6] = ValueType{"m2", &mTitle, kZifVarTextPointer, {}, {}, 1};
    t[7] = ValueType{"mcbs", &mListStyle, kZifVarInt32, {}, {}, 1};
    mStaticTable = t;
    mStaticCount = 8;
    mVisibleRows = 6;
    UIMenuBase::Init();
    mPriority = kUIPriority;
    mState = kClosed | kAnyState;
}

void UIMemCardBrowsePopup::ShowBrowsePopup(const char* message, const char* title, int32_t defaultItem,
                                           const char* const* options, int32_t count,
                                           MC_ListHandler handler) {
    if (count < 0) count = 0;
    if (count > kMaxItems) {
        Diag_Printf("storage list: %d items, only the first %d are shown", count, kMaxItems);
        count = kMaxItems;
    }
    // The list on screen closes first; the new one opens after it.
    if (mDepth > 0) Hide();
    // All six slots are rewritten, not just the first `count`, so no text of an earlier, longer
    // list remains. With 3 items, slots 3 to 5 become empty.
    for (int32_t i = 0; i < kMaxItems; ++i)
        gMemcardBrowseListOptionsArray[i].labelKey =
            Keep(sBrowseTexts[i], i < count && options != nullptr ? options[i] : "");
    // Assigned after the possible Hide above, which empties mMessage. Unlike the options, message
    // and title are kept as pointers, so the caller's texts must outlive the list.
    mMessage = Text(message);
    mTitle = Text(title);
    mHandler = handler;
    mNumItems = count;
    mInitialItem = defaultItem >= 0 && defaultItem < count ? defaultItem : 0;
    ShowHelpText();
    PushLevel(this, gMemcardBrowseListOptionsArray, count, false);
}

void UIMemCardBrowsePopup::onClose(void* result) {
    // The list is not closed here: the handler receives negative answers as well and decides
    // whether the list goes away.
    if (mHandler != nullptr) mHandler(UIResponseValueOf(result));
}

void UIMemCardBrowsePopup::Hide() {
    mMessage = "";
    // The style falls back to 1 at each close. As ShowBrowsePopup closes a list already up, a
    // style set before that call survives only when no list was showing.
    mListStyle = 1;
    ZifSubscriberVariable::RemoveThread(Handle(), &MenuControlThread_func, true);
    // With no list up, the prompt on screen may belong to another popup and is left alone.
    if (mDepth > 0) ClearHelpText();
    HideMenuAssets();
}

void UIMemCardBrowsePopup::LooseFocus(uint32_t signature) {
    // The large confirm popup ('mcyl') is not among these, so the list stays up beneath it.
    if (signature != ZifSignature("mcmu") && signature != ZifSignature("mcpu") &&
        signature != ZifSignature("mcys"))
        return;
    // A list already closing is not closed a second time.
    if (MC_ScreenUp(*this)) Hide();
}

// ---- The machine's helpers ------------------------------------------------------------------------------

void UI_Memcard_ShowUI_SimplePopup() {
    // The manager is used unchecked, so it must exist before this is called.
    MemCardMgr* m = gMemCardMgr;
    m->m_ePopupKind = 2;
    switch (m->m_nNumChoices) {
        case 1:
            gUIMemCardConfirmPopup.ShowConfirmPopup(m->m_szMessage, sUIMemCard_HandleMCChoice01, 1, 0);
            break;
        case 2:
            gUIMemCardMenuPopup.ShowQueryPopup(
                m->m_szMessage, m->m_szChoiceLabel[0], sUIMemCard_HandleMCChoice01, m->m_szChoiceLabel[1],
                sUIMemCard_HandleMCChoice02, nullptr, nullptr, nullptr, nullptr, m->m_nDefaultChoice);
            break;
        case 3:
            gUIMemCardMenuPopup.ShowQueryPopup(
                m->m_szMessage, m->m_szChoiceLabel[0], sUIMemCard_HandleMCChoice01, m->m_szChoiceLabel[1],
                sUIMemCard_HandleMCChoice02, m->m_szChoiceLabel[2], sUIMemCard_HandleMCChoice03, nullptr,
                nullptr, m->m_nDefaultChoice);
            break;
        case 4:
            gUIMemCardMenuPopup.ShowQueryPopup(
                m->m_szMessage, m->m_szChoiceLabel[0], sUIMemCard_HandleMCChoice01, m->m_szChoiceLabel[1],
                sUIMemCard_HandleMCChoice02, m->m_szChoiceLabel[2], sUIMemCard_HandleMCChoice03,
                m->m_szChoiceLabel[3], sUIMemCard_HandleMCChoice04, m->m_nDefaultChoice);
            break;
        default:
            break;
    }
    // The choices are used up by the opening; another call before the record is refilled opens
    // nothing.
    m->m_nNumChoices = 0;
}

bool UI_Memcard_ShowUI_IsBusy() {
    const MemCardMgr* m = gMemCardMgr;
    if (m == nullptr) return false;
    const ZifScreenSubscriber* popup = nullptr;
    switch (m->m_ePopupKind) {
        case 1:
            popup = &gUIMemCardPopup;
            break;
        case 2:
            popup = m->m_nNumChoices == 1 ? static_cast<const ZifScreenSubscriber*>(&gUIMemCardConfirmPopup)
                                          : &gUIMemCardMenuPopup;
            break;
        case 3:
        case 4:
        case 5:
        case 6:
            popup = &gUIMemCardBrowsePopup;
            break;
        default:
            return false;
    }
    // Only the transitions count as busy: a popup that is fully open or fully closed gives false.
    return Opening(*popup) || Closing(*popup);
}

bool UI_Memcard_ShowUI_MessageBoxIsVisibleAndInteractive() {
    const uint32_t s = gUIMemCardPopup.mState;
    // Unlike MC_ScreenUp, this counts a closing popup as up and an opening one as not yet up.
    const bool up = (s & (ZifScreenSubscriber::kOpen | ZifScreenSubscriber::kClosing)) != 0 &&
                    (s & (ZifScreenSubscriber::kOpening | ZifScreenSubscriber::kClosed)) == 0;
    return up && gMemCardMgr != nullptr && gMemCardMgr->m_nNumChoices > 0;
}

// The callbacks take no argument, so each choice needs its own function; choice 01 is entry 0.
void sUIMemCard_HandleMCChoice01() {
    HandleChoice(0);
}
void sUIMemCard_HandleMCChoice02() {
    HandleChoice(1);
}
void sUIMemCard_HandleMCChoice03() {
    HandleChoice(2);
}
void sUIMemCard_HandleMCChoice04() {
    HandleChoice(3);
}

// Valid items are 0 to 3; item 4, still valid in the replay list, cancels here.
void UI_Memcard_UserList_ResponseHandler(int32_t item) {
    FileListAnswer(item, 4);
}
void UI_Memcard_ReplaysList_ResponseHandler(int32_t item) {
    FileListAnswer(item, 5);
}

void UI_Memcard_SimplePickMC_ResponseHandler(int32_t item) {
    // These three answers leave the list up and the task without a result, whereas the file lists
    // treat -1 as a cancel. Other values outside 0 to 5, such as -2 or 6, cancel and close the
    // list.
    if (item == -1 || item == -99 || item == -100) return;
    if (item < 0 || item >= UIMemCardBrowsePopup::kMaxItems || gMemCardMgr == nullptr)
        Answer(SGR_CANCEL, 0);
    else
        Answer(gMemCardMgr->m_nChoiceResult[item], 0);
    gUIMemCardBrowsePopup.Hide();
}
