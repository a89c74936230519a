// The save-game task machine: the task stack, the per-frame driver, the action start and the popup tasks.
// Messages and labels are cut to their fixed fields on purpose.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
#include "savegame/SavedGameTask.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/GLOBALS.h"
#include "core/HomeButton.h"
#include "core/Input.h"
#include "core/Locale.h"
#include "career/UserManager.h"
#include "game/GamePlayer.h"
#include "graphics/LLDisp_Gc.h"
#include "hud/GUI.h"
#include "platform/base/Diag.h"
#include "savegame/AutoSaveInfo.h"
#include "savegame/MemCard.h"
#include "savegame/MemCardActions.h"
#include "savegame/MemCardDialogs.h"
#include "ui/UICheckedFormat.h"
#include "ui/ZifControllerListener.h"

// Runs save and load dialogs as a stack of tasks, each driven by a step function.
// UI_SetMemCardAction clears and refills the shared record gMemCardMgr and pushes an action's
// first task onto the idle task; Update then calls the active task's step once per call. A step
// returns true to stay active and false to finish, which hands control to its parent in the resume
// state given to Push. Messages, choices and picks travel through gMemCardMgr. Once the stack is
// back at idle, Update delivers a pending completion, releases the input hold and hides the action
// screen.
SavedGameTask gSaveGameSM_IdleTask(SaveGameSM_IdleTask);
SavedGameTask gSaveGameSM_ShowUI_SimplePopup(SaveGameSM_ShowUI_SimplePopup);
SavedGameTask gSaveGameSM_ShowUI_MemcardWarningBoxON(SaveGameSM_ShowUI_MemcardWarningBoxON);
SavedGameTask gSaveGameSM_ShowUI_MemcardWarningBoxOFF(SaveGameSM_ShowUI_MemcardWarningBoxOFF);
SavedGameTask gSaveGameSM_ShowUI_SimplePicMCPopup(SaveGameSM_ShowUI_SimplePicMCPopup);
SavedGameTask gSaveGameSM_ShowUI_UserList(SaveGameSM_ShowUI_UserList);
SavedGameTask gSaveGameSM_ShowUI_UserListNoArrows(SaveGameSM_ShowUI_UserListNoArrows);
SavedGameTask gSaveGameSM_ShowUI_ReplaysList(SaveGameSM_ShowUI_ReplaysList);
SavedGameTask gSaveGameSM_ShowUI_ReplayListNoArrows(SaveGameSM_ShowUI_ReplayListNoArrows);
SavedGameTask gSaveGameSM_Save(SaveGameSM_Save);
SavedGameTask gSaveGameSM_Save_AskUser(SaveGameSM_Save_AskUser);
SavedGameTask gSaveGameSM_Save_WriteToCard(SaveGameSM_Save_WriteToCard);
SavedGameTask gSaveGameSM_Load(SaveGameSM_Load);
SavedGameTask gSaveGameSM_Load_ReadFromCard(SaveGameSM_Load_ReadFromCard);
SavedGameTask gSaveGameSM_Common_PickTargetItem(SaveGameSM_Common_PickTargetItem);
SavedGameTask gSaveGameSM_Common_CheckMC(SaveGameSM_Common_CheckMC);
SavedGameTask gSaveGameSM_Common_DeleteCorrupt(SaveGameSM_Common_DeleteCorrupt);
SavedGameTask gSaveGameSM_Common_FormatCard(SaveGameSM_Common_FormatCard);
SavedGameTask gSaveGameSM_QueryStoreMidRoundSave(SaveGameSM_QueryStoreMidRoundSave);
SavedGameTask gSaveGameSM_QueryUseMidRoundSave(SaveGameSM_QueryUseMidRoundSave);

// The idle task is the bottom of the stack; the machine is free for a new action when the active
// pointer equals this one.
SavedGameTask* SavedGameTask::s_pIdleTask = &gSaveGameSM_IdleTask;
SavedGameTask* SavedGameTask::s_pActiveTask = &gSaveGameSM_IdleTask;
int32_t SavedGameTask::s_nCurrentContext = -1;
// Trails s_pActiveTask: it records whether the action screen and input hold are down, so Update
// does each changeover once rather than every frame.
bool SavedGameTask::s_bMachineInIdleState = true;
// Counts nested holds. Input is switched off on the change from 0 to 1 and back on at the change
// from 1 to 0.
int32_t SavedGameTask::s_nZifInputDisabledRefCount = 0;
SavedGameTask::PendingNotification SavedGameTask::s_PendingNotification = {false, 0};
bool SavedGameTask::s_bSaveOrLoadOperationCompleted = false;

MemCardMgr* gMemCardMgr = nullptr;
AutoSaveInfo_t gAutoSaveInfo = {};
uint8_t gAttemptedToLoadOptions = 0;

// Puts a record in its starting state: zeroed, with the channel, slot and device counts at 1 and
// the reserved file at -1. A null record is ignored and a null title becomes an empty one.
void MemCardMgr_Reset(MemCardMgr* record, const char* title) {
    if (record == nullptr) return;
    std::memset(static_cast<void*>(record), 0, sizeof *record);
    record->m_nChannels = 1;
    record->m_nSlotsPerChannel = 1;
    record->m_nDevices = 1;
    record->m_nReservedFile = -1;
    Locale_Ascii8ToUTF8(record->m_szTitle, title != nullptr ? title : "", sizeof record->m_szTitle);
}

// ---- The machine -----------------------------------------------------------------------------------------

void SavedGameTask::Push(SavedGameTask* child, int32_t resume) {
    // State -1 marks a task that has not run yet, so its next step does the one-time setup. The
    // result is cleared too, because these task objects are global and reused.
    child->m_nState = -1;
    child->m_nResult = SGR_NONE;
    child->m_nResultData = 0;
    child->m_pParent = this;
    m_pChild = child;
    // Update copies this into the parent's state when the child finishes. A step that pushes a
    // child must return true; returning false would make Update pop the pushing task and drop the
    // child.
    m_nResumeState = resume;
    s_pActiveTask = child;
}

void SavedGameTask::TakeInputHold() {
    if (++s_nZifInputDisabledRefCount == 1) ZifControllerListener::DisableAllInputs();
}

void SavedGameTask::ReleaseInputHold() {
    if (--s_nZifInputDisabledRefCount == 0) ZifControllerListener::EnableAllInputs();
}

// Abandons whatever is running and returns to idle without calling exit hooks or the completion
// callback.
void SavedGameTask::ResetMachine() {
    for (SavedGameTask* t = s_pActiveTask; t != nullptr && t != s_pIdleTask; t = t->m_pParent) {
        // Hooks are dropped rather than run, so a hook left by the abandoned action cannot fire
        // when the task is next used.
        t->m_pfnOnExit = nullptr;
        t->m_nState = -1;
    }
    s_pActiveTask = s_pIdleTask;
    s_pIdleTask->m_pChild = nullptr;
    s_nCurrentContext = -1;
    // The screen and the hold exist only if Update has already made the change out of idle. The
    // loop lets the count pass through 1 to 0, which is what re-enables input; setting it straight
    // to zero would leave input disabled.
    if (!s_bMachineInIdleState) {
        while (s_nZifInputDisabledRefCount > 0) ReleaseInputHold();
        gUIMemCardAction.Hide();
    }
    s_nZifInputDisabledRefCount = 0;
    s_bMachineInIdleState = true;
    s_PendingNotification = {false, 0};
    s_bSaveOrLoadOperationCompleted = false;
}

namespace {

// Whether every local human player's controller is back (after a controller was pulled).
bool ControllersBack() {
    const int32_t n = gg.numberOfPlayers < 0 ? 0 : (gg.numberOfPlayers > 4 ? 4 : gg.numberOfPlayers);
    for (int32_t p = 0; p < n; ++p) {
        const PlayerCtrl_t c = gg.controller[p];
        if (!PLR_IsLocalHumanController(c)) continue;
        if (!Input_bDoesPadExist(c)) return false;
        if (GLOBALS_GetSwingStyleOfPlayer(p) == 3 && Input_GetControllerType(c) != 1) return false;
    }
    return true;
}

}  // namespace

void SavedGameTask::Update() {
    if (s_pActiveTask == nullptr) return;
    // In pause states 2 and 3 the whole machine stands still until the controllers are back and a
    // button press confirms it. The step below then runs in the same call.
    if (gg.pauseWord == 2 || gg.pauseWord == 3) {
        if (!ControllersBack()) return;
        if (!Input_AnyPadPressed(Input_uiMap(static_cast<PadButtons_e>(0), 0))) return;
        GUI_ControllerInserted(ZifControllerListener::GetActiveController());
    }
    // Kept in a local because the step may push a child and so change s_pActiveTask.
    SavedGameTask* task = s_pActiveTask;
    if (task->m_pfnStep != nullptr && !task->m_pfnStep(task)) {
        if (task->m_pfnOnExit != nullptr) {
            // The hook is cleared before it is called, so it runs once and may install a new one
            // without having it wiped.
            SavedGameTaskExit hook = task->m_pfnOnExit;
            task->m_pfnOnExit = nullptr;
            hook(task);
        }
        if (task->m_pParent != nullptr) {
            // The finished child's result fields stay filled until it is pushed again, so the
            // resumed parent can still read them through m_pChild.
            task->m_pParent->m_nState = task->m_pParent->m_nResumeState;
            s_pActiveTask = task->m_pParent;
        }
    }
    if (s_pActiveTask == s_pIdleTask) {
        if (s_PendingNotification.pending) {
            // Cleared before the callback, which may start another action: the active task is
            // already idle, so UI_SetMemCardAction would accept it. The code below then closes the
            // old action, and the next Update opens the screen for the new one.
            s_PendingNotification.pending = false;
            if (gMemCardMgr != nullptr && gMemCardMgr->m_pfnCompletion != nullptr)
                gMemCardMgr->m_pfnCompletion(s_PendingNotification.value);
        }
        if (!s_bMachineInIdleState) {
            ReleaseInputHold();
            gUIMemCardAction.Hide();
            s_bMachineInIdleState = true;
        }
    } else if (s_bMachineInIdleState) {
        // Reached after the step has run, so an action's first step executes before the screen is
        // shown and input is held.
        gUIMemCardAction.Show();
        TakeInputHold();
        s_bMachineInIdleState = false;
    }
}

// Returns true so that idle is not popped; it has nothing to do while waiting for an action.
bool SaveGameSM_IdleTask(SavedGameTask*) { return true; }

void UI_UpdateMemCardModule() { SavedGameTask::Update(); }

// ---- Starting an action ---------------------------------------------------------------------------------

namespace {

// Also serves as the check for valid action codes: null makes UI_SetMemCardAction refuse the
// request. A new action needs a case here.
SavedGameTask* FirstTaskOf(int32_t code) {
    switch (code) {
    case MCA_SAVE_USER:
    case MCA_SAVE_USER_MRS:
    case MCA_SAVE_OPTIONS:
    case MCA_SAVE_REPLAY: return &gSaveGameSM_Save;
    case MCA_LOAD_USER:
    case MCA_LOAD_REPLAY:
    case MCA_STARTUP_LOAD: return &gSaveGameSM_Load;
    case MCA_QUERY_STORE_MRS: return &gSaveGameSM_QueryStoreMidRoundSave;
    case MCA_QUERY_USE_MRS: return &gSaveGameSM_QueryUseMidRoundSave;
    default: return nullptr;
    }
}

bool OnStack(const SavedGameTask* task) {
    for (const SavedGameTask* t = SavedGameTask::s_pActiveTask; t != nullptr; t = t->m_pParent)
        if (t == task) return true;
    return false;
}

// A lookup result of 4 stands for no slot and becomes slot 0, as does a missing user manager.
int32_t SlotOfPlayer(int32_t player) {
    UserManager* users = USERMgr();
    const int32_t slot = users != nullptr ? users->LookUpPlayerSlot(player) : 4;
    return slot == 4 ? 0 : slot;
}

}  // namespace

// Needs m_eAction and m_Param already set, and an action code that FirstTaskOf knows, since the
// task is pushed without a null check.
void sUIMemCard_SetupInitialState() {
    MemCardMgr* m = gMemCardMgr;
    SavedGameTask* first = FirstTaskOf(m->m_eAction);
    switch (m->m_eAction) {
    case MCA_SAVE_USER: m->m_nUserSlot = SlotOfPlayer(m->m_Param.word[1]); break;
    case MCA_SAVE_USER_MRS: {
        UserManager* users = USERMgr();
        // Looks up player 0 whatever the parameter says, unlike the other two saves, which take
        // the player from word 1.
        m->m_nUserSlot = users != nullptr ? users->LookUpPlayerSlot(0) : 0;
        break;
    }
    case MCA_SAVE_OPTIONS:
        m->m_nUserSlot = SlotOfPlayer(m->m_Param.word[1]);
        gAttemptedToLoadOptions = 1;
        break;
    case MCA_STARTUP_LOAD: m->m_bSilent = 1; break;
    default: break;
    }
    SavedGameTask::s_nCurrentContext = m->m_eAction;
    SavedGameTask::s_PendingNotification.value = 0;
    // The resume state is -1 because the idle step ignores its state.
    SavedGameTask::s_pActiveTask->Push(first, -1);
}

// Keeps the record's file type and the global MC_geCurrentFileType equal. Startup loads and both
// mid-round queries fall to the default and count as user files.
void sUIMemcard_SetFileType() {
    MemCardMgr* m = gMemCardMgr;
    switch (m->m_eAction) {
    case MCA_SAVE_OPTIONS: m->m_eFileType = MC_FILE_OPTIONS; break;
    case MCA_SAVE_REPLAY:
    case MCA_LOAD_REPLAY: m->m_eFileType = MC_FILE_REPLAY; break;
    default: m->m_eFileType = MC_FILE_USER; break;
    }
    MC_geCurrentFileType = static_cast<MC_FileTypeE>(m->m_eFileType);
}

// Starts an action if the machine is idle. A refused request is logged and dropped, and its
// completion is not called. The checks come before any write, so a refusal leaves the running
// action's record untouched.
void UI_SetMemCardAction(int32_t action, MemCarMgrActionParam param, void (*completion)(int32_t result)) {
    if (gMemCardMgr == nullptr) {
        Diag_Printf("save: action 0x%X refused: there is no save-action record", static_cast<unsigned>(action));
        return;
    }
    SavedGameTask* first = FirstTaskOf(action);
    if (first == nullptr) {
        Diag_Printf("save: action 0x%X refused: not an action code", static_cast<unsigned>(action));
        return;
    }
    if (SavedGameTask::s_pActiveTask != SavedGameTask::s_pIdleTask || OnStack(first)) {
        Diag_Printf("save: action 0x%X refused: action 0x%X is still running", static_cast<unsigned>(action),
                    static_cast<unsigned>(SavedGameTask::s_nCurrentContext));
        return;
    }
    MemCardMgr* m = gMemCardMgr;
    // These values outlive a single action, so they are saved across the clearing below;
    // everything else starts from zero.
    const int32_t userSlot = m->m_nUserSlot;
    const int8_t device = m->m_nDevice;
    const int32_t loadedSlot = m->m_nLoadedSlot;
    const int32_t reserved = m->m_nReservedFile;
    char title[sizeof m->m_szTitle];
    std::memcpy(title, m->m_szTitle, sizeof title);
    std::memset(static_cast<void*>(m), 0, sizeof *m);
    m->m_nChannels = m->m_nSlotsPerChannel = m->m_nDevices = 1;
    m->m_nUserSlot = userSlot;
    m->m_nDevice = device;
    m->m_nLoadedSlot = loadedSlot;
    m->m_nReservedFile = reserved;
    std::memcpy(m->m_szTitle, title, sizeof title);
    m->m_szTitle[sizeof m->m_szTitle - 1] = 0;
    m->m_eAction = action;
    m->m_Param = param;
    m->m_pfnCompletion = completion;
    // The order with the next call is free, because pushing only queues the task: its first step
    // waits for the next Update, when the file type is set.
    sUIMemCard_SetupInitialState();
    sUIMemcard_SetFileType();
}

// ---- Message helpers --------------------------------------------------------------------------------------

void MC_SetMessage(const char* key, const char* kinds, ...) {
    va_list args;
    va_start(args, kinds);
    UICheckedFormatLocalisedV(gMemCardMgr->m_szMessage, sizeof gMemCardMgr->m_szMessage, key, kinds, args);
    va_end(args);
}

// Takes count pairs of a label key and a result code. With count 2, the first pair fills entry 0
// and the second entry 1. Each pair must be a const char* followed by an int32_t, since va_arg
// reads exactly those types. At most six pairs are read.
void MC_SetChoices(int32_t defaultChoice, int32_t count, ...) {
    MemCardMgr* m = gMemCardMgr;
    va_list args;
    va_start(args, count);
    for (int32_t i = 0; i < count && i < 6; ++i) {
        const char* key = va_arg(args, const char*);
        const int32_t code = va_arg(args, int32_t);
        // The translated text is copied, so the label does not depend on the locale string staying
        // in place.
        std::snprintf(m->m_szChoiceLabel[i], sizeof m->m_szChoiceLabel[i], "%s", Locale_GetString(key));
        m->m_nChoiceResult[i] = code;
    }
    va_end(args);
    m->m_nNumChoices = static_cast<int8_t>(count);
    m->m_nDefaultChoice = static_cast<int8_t>(defaultChoice);
}

void MC_StartPoll() {
    gMemCardMgr->m_bPollDevice = 1;
    gMemCardMgr->m_nPollFrames = 0;
    gMemCardMgr->m_nPollInterval = 25;
}

void MC_StopPoll() {
    gMemCardMgr->m_bPollDevice = 0;
    gMemCardMgr->m_nPollFrames = 0;
}

void MC_SetDeviceName() {
    std::snprintf(gMemCardMgr->m_szDeviceName, sizeof gMemCardMgr->m_szDeviceName, "%s",
                  Locale_GetString("LOC_MC_WII_SYSTEM_MEMORY"));
}

void MC_SetBusyMessage(const char* key, int32_t popupKind) {
    // Must come first, because the message is built from the device name.
    MC_SetDeviceName();
    MC_SetMessage(key, "s", gMemCardMgr->m_szDeviceName);
    // A busy message offers nothing to choose, so choices left by an earlier question are removed.
    gMemCardMgr->m_nNumChoices = 0;
    gMemCardMgr->m_nChoiceResult[0] = SGR_NONE;
    gMemCardMgr->m_ePopupKind = popupKind;
}

// ---- Popup tasks ----------------------------------------------------------------------------------------

namespace {

// The question and list tasks share three steps: device check, show, wait for the answer and the close.
enum class PopupForm { Question, PickList, UserList, UserListNoArrows, ReplayList, ReplayListNoArrows };

// Ends a popup when its device has gone by posting SGR_DEVICE_REMOVED as if it were an answer;
// PopupStep reacts to that result and not to the return value. A pick list with m_bRecheckOnChange
// set ends on a change even if the device is present.
bool DeviceGone(SavedGameTask* task, PopupForm form) {
    MemCardMgr* m = gMemCardMgr;
    if (!m->m_bDeviceChanged) return false;
    const int32_t d = m->m_nDevice;
    // The range check precedes the array access, so a device index outside the table counts as
    // absent.
    const bool present = d >= 0 && d < MemCardMgr::kDevices && m->m_bPresent[d];
    const bool recheck = form == PopupForm::PickList && m->m_bRecheckOnChange;
    if (present && !recheck) return false;
    m->m_bDeviceChanged = 0;
    if (form == PopupForm::PickList) m->m_bRecheckOnChange = 0;
    if (form == PopupForm::Question && MC_ScreenUp(gUIMemCardMenuPopup)) gUIMemCardMenuPopup.Hide();
    if (form == PopupForm::PickList && MC_ScreenUp(gUIMemCardBrowsePopup)) gUIMemCardBrowsePopup.Hide();
    UIMemCard_SetCardText();
    task->m_nResult = SGR_DEVICE_REMOVED;
    task->m_nResultData = 0;
    return true;
}

// Static so that the pointer array outlives ShowList. The entries point into gMemCardMgr's labels
// and are not copies.
const char* sMemcardBrowseListOptions[6];

void ShowList(PopupForm form) {
    MemCardMgr* m = gMemCardMgr;
    // Clamps to the six label slots: a count of 8 shows 6 entries, and a negative one shows none.
    const int32_t n = m->m_nNumChoices < 0 ? 0 : (m->m_nNumChoices > 6 ? 6 : m->m_nNumChoices);
    for (int32_t i = 0; i < n; ++i) sMemcardBrowseListOptions[i] = m->m_szChoiceLabel[i];
    const char* title = Locale_GetString(form == PopupForm::UserListNoArrows || form == PopupForm::ReplayListNoArrows
                                             ? "UI_spc"
                                             : "UI_MmCrd");
    MC_ListHandler handler = UI_Memcard_SimplePickMC_ResponseHandler;
    int32_t style = 0;  // the list's own
    if (form == PopupForm::UserList || form == PopupForm::UserListNoArrows) {
        handler = UI_Memcard_UserList_ResponseHandler;
        style = 2;
    } else if (form == PopupForm::ReplayList || form == PopupForm::ReplayListNoArrows) {
        handler = UI_Memcard_ReplaysList_ResponseHandler;
    }
    gUIMemCardBrowsePopup.ShowBrowsePopup(m->m_szMessage, title, m->m_nDefaultChoice, sMemcardBrowseListOptions, n,
                                          handler);
    if (style != 0) gUIMemCardBrowsePopup.mListStyle = style;
}

// State -1 shows the popup, 0 waits for an answer and 1 waits for the screen to close. Input is
// given back for the duration: a hold count of 1 drops to 0 on showing, which enables input, and
// returns to 1 before the task finishes.
bool PopupStep(SavedGameTask* task, PopupForm form) {
    DeviceGone(task, form);
    switch (task->m_nState) {
    case -1:
        SavedGameTask::ReleaseInputHold();
        // Cleared before the popup is shown, so an old result is not taken for an answer and a new
        // one is not wiped.
        task->m_nResult = SGR_NONE;
        task->m_nResultData = 0;
        task->m_nState = 0;
        if (form == PopupForm::Question) UI_Memcard_ShowUI_SimplePopup();
        else ShowList(form);
        return true;
    case 0:
        // SGR_NONE means no answer yet. Anything else, including a removed device, moves on to
        // closing.
        if (task->m_nResult == SGR_NONE) return true;
        MC_StopPoll();
        task->m_nState = 1;
        [[fallthrough]];
    default:
        // The parent may open another popup as soon as it resumes, so the task stays active until
        // this one is no longer busy.
        if (UI_Memcard_ShowUI_IsBusy()) return true;
        SavedGameTask::TakeInputHold();
        // For lists, the result data is the picked entry; the other results leave the previous
        // m_nPickedItem alone.
        if (form != PopupForm::Question && task->m_nResult == SGR_PICKED)
            gMemCardMgr->m_nPickedItem = static_cast<int8_t>(task->m_nResultData);
        return false;
    }
}

// Holds the home button state from the ON task until the OFF task restores it. There is one value,
// so each ON should be paired with one OFF.
uint8_t bPrevHomebuttonEnableState = 1;
char messageBoxStr[416];

}  // namespace

bool SaveGameSM_ShowUI_SimplePopup(SavedGameTask* t) { return PopupStep(t, PopupForm::Question); }
bool SaveGameSM_ShowUI_SimplePicMCPopup(SavedGameTask* t) { return PopupStep(t, PopupForm::PickList); }
bool SaveGameSM_ShowUI_UserList(SavedGameTask* t) { return PopupStep(t, PopupForm::UserList); }
bool SaveGameSM_ShowUI_UserListNoArrows(SavedGameTask* t) { return PopupStep(t, PopupForm::UserListNoArrows); }
bool SaveGameSM_ShowUI_ReplaysList(SavedGameTask* t) { return PopupStep(t, PopupForm::ReplayList); }
bool SaveGameSM_ShowUI_ReplayListNoArrows(SavedGameTask* t) { return PopupStep(t, PopupForm::ReplayListNoArrows); }

// Finishes once the box has stopped opening, not when it closes, so the box stays up while the
// parent does its work. The reset and home buttons remain disabled until the OFF task runs.
bool SaveGameSM_ShowUI_MemcardWarningBoxON(SavedGameTask* task) {
    if (task->m_nState == -1) {
        Displ_DisableResetButton(1);
        bPrevHomebuttonEnableState = HOMEBUTTON_EnableHomebutton(0) ? 1 : 0;
        // The box gets its own copy of the text, so the record's message can be rewritten while
        // the box is up.
        std::snprintf(messageBoxStr, sizeof messageBoxStr, "%s", gMemCardMgr->m_szMessage);
        gUIMemCardPopup.ShowMCPopup(messageBoxStr);
        task->m_nState = 0;
    }
    return (gUIMemCardPopup.mState & ZifScreenSubscriber::kOpening) != 0;
}

// Hides the box and waits for it to go before restoring the buttons. If the box is already closed
// there is nothing to hide, and the task finishes in its first step.
bool SaveGameSM_ShowUI_MemcardWarningBoxOFF(SavedGameTask* task) {
    if (task->m_nState == -1) {
        if ((gUIMemCardPopup.mState & (ZifScreenSubscriber::kOpening | ZifScreenSubscriber::kOpen)) != 0)
            gUIMemCardPopup.Hide();
        task->m_nState = 0;
    }
    if ((gUIMemCardPopup.mState & (ZifScreenSubscriber::kClosed | ZifScreenSubscriber::kOpening)) == 0) return true;
    Displ_DisableResetButton(0);
    HOMEBUTTON_EnableHomebutton(bPrevHomebuttonEnableState);
    return false;
}
