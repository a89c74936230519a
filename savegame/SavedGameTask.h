// The save-game task machine: every save, load and stored-round question runs as one action of a small
// cooperative machine of tasks. A task starts a child (a popup, a storage check, a write) and resumes at a
// step of its choice when the child ends, reading the child's result code. A save task runs while the
// active task differs from the idle task.
#pragma once

#include <cstdint>

class SavedGameTask;
using SavedGameTaskStep = bool (*)(SavedGameTask*);
using SavedGameTaskExit = void (*)(SavedGameTask*);

// Result codes of tasks (and the answer codes of popup choices).
enum SavedGameResult : int32_t {
    SGR_NONE = 200,
    SGR_YES = 201,
    SGR_OK = 202,
    SGR_NO = 203,
    SGR_CANCEL = 204,
    SGR_RECHECK = 205,
    SGR_QUIT_AND_SAVE = 207,
    SGR_PLAY_ANYWAY = 208,
    SGR_LOSE_PROGRESS = 209,
    SGR_FORMAT = 211,
    SGR_DELETE_FILE = 212,
    SGR_DEVICE_REMOVED = 217,
    SGR_ASK_USER = 219,
    SGR_MANAGE_STORAGE = 220,
    SGR_PICKED = 221,
};

// The action codes.
enum MCAction : int32_t {
    MCA_NONE = 0,
    MCA_SAVE_USER = 0x10001,
    MCA_SAVE_USER_MRS = 0x10002,
    MCA_SAVE_OPTIONS = 0x10004,
    MCA_SAVE_REPLAY = 0x10009,
    MCA_LOAD_USER = 0x20001,
    MCA_LOAD_REPLAY = 0x20002,
    MCA_STARTUP_LOAD = 0x40002,
    MCA_QUERY_STORE_MRS = 0x40003,
    MCA_QUERY_USE_MRS = 0x40004,
};

class SavedGameTask {
public:
    explicit SavedGameTask(SavedGameTaskStep step = nullptr) : m_pfnStep(step) {}
    virtual ~SavedGameTask() = default;

    // Makes `child` the active task with this task as its parent; this task resumes at `resume`.
    void Push(SavedGameTask* child, int32_t resume);
    // The most recent child's result, 200 without a child.
    int32_t ChildResult() const { return m_pChild ? m_pChild->m_nResult : SGR_NONE; }

    // One step of the machine, once a frame.
    static void Update();
    // Input holds of the machine: the screens' input is held while the count is above 0.
    static void TakeInputHold();
    static void ReleaseInputHold();
    // Sets the value handed to the action's completion callback.
    static void Notify(int32_t value) {
        s_PendingNotification.pending = true;
        s_PendingNotification.value = value;
    }
    // Back to the start state with no action running (tests and the tools).
    static void ResetMachine();

    int32_t m_nState = -1;
    int32_t m_nResumeState = -1;
    SavedGameTaskStep m_pfnStep;
    SavedGameTaskExit m_pfnOnExit = nullptr;
    int32_t m_nResult = SGR_NONE;
    int32_t m_nResultData = 0;
    SavedGameTask* m_pParent = nullptr;
    SavedGameTask* m_pChild = nullptr;

    static SavedGameTask* s_pIdleTask;
    static SavedGameTask* s_pActiveTask;
    static int32_t s_nCurrentContext;
    static bool s_bMachineInIdleState;
    static int32_t s_nZifInputDisabledRefCount;
    struct PendingNotification {
        bool pending;
        int32_t value;
    };
    static PendingNotification s_PendingNotification;
    static bool s_bSaveOrLoadOperationCompleted;
};

// The static tasks.
extern SavedGameTask gSaveGameSM_IdleTask;
extern SavedGameTask gSaveGameSM_ShowUI_SimplePopup;
extern SavedGameTask gSaveGameSM_ShowUI_MemcardWarningBoxON;
extern SavedGameTask gSaveGameSM_ShowUI_MemcardWarningBoxOFF;
extern SavedGameTask gSaveGameSM_ShowUI_SimplePicMCPopup;
extern SavedGameTask gSaveGameSM_ShowUI_UserList;
extern SavedGameTask gSaveGameSM_ShowUI_UserListNoArrows;
extern SavedGameTask gSaveGameSM_ShowUI_ReplaysList;
extern SavedGameTask gSaveGameSM_ShowUI_ReplayListNoArrows;
extern SavedGameTask gSaveGameSM_Save;
extern SavedGameTask gSaveGameSM_Save_AskUser;
extern SavedGameTask gSaveGameSM_Save_WriteToCard;
extern SavedGameTask gSaveGameSM_Load;
extern SavedGameTask gSaveGameSM_Load_ReadFromCard;
extern SavedGameTask gSaveGameSM_Common_PickTargetItem;
extern SavedGameTask gSaveGameSM_Common_CheckMC;
extern SavedGameTask gSaveGameSM_Common_DeleteCorrupt;
extern SavedGameTask gSaveGameSM_Common_FormatCard;
extern SavedGameTask gSaveGameSM_QueryStoreMidRoundSave;
extern SavedGameTask gSaveGameSM_QueryUseMidRoundSave;

bool SaveGameSM_IdleTask(SavedGameTask* task);
bool SaveGameSM_ShowUI_SimplePopup(SavedGameTask* task);
bool SaveGameSM_ShowUI_MemcardWarningBoxON(SavedGameTask* task);
bool SaveGameSM_ShowUI_MemcardWarningBoxOFF(SavedGameTask* task);
bool SaveGameSM_ShowUI_SimplePicMCPopup(SavedGameTask* task);
bool SaveGameSM_ShowUI_UserList(SavedGameTask* task);
bool SaveGameSM_ShowUI_UserListNoArrows(SavedGameTask* task);
bool SaveGameSM_ShowUI_ReplaysList(SavedGameTask* task);
bool SaveGameSM_ShowUI_ReplayListNoArrows(SavedGameTask* task);
bool SaveGameSM_Save(SavedGameTask* task);
bool SaveGameSM_Save_AskUser(SavedGameTask* task);
bool SaveGameSM_Save_WriteToCard(SavedGameTask* task);
bool SaveGameSM_Save_FinalPreFlight(SavedGameTask* task);
void SaveGameSM_Save_OnExitFromMRS(SavedGameTask* task);
bool SaveGameSM_Load(SavedGameTask* task);
bool SaveGameSM_Load_ReadFromCard(SavedGameTask* task);
bool SaveGameSM_Common_PickTargetItem(SavedGameTask* task);
bool SaveGameSM_Common_CheckMC(SavedGameTask* task);
bool SaveGameSM_Common_CheckMC_Initial(SavedGameTask* task);
bool SaveGameSM_Common_DeleteCorrupt(SavedGameTask* task);
bool SaveGameSM_Common_FormatCard(SavedGameTask* task);
bool SaveGameSM_QueryStoreMidRoundSave(SavedGameTask* task);
bool SaveGameSM_QueryUseMidRoundSave(SavedGameTask* task);
bool SaveGameSM_QueryUseMidRoundSave_Initial(SavedGameTask* task, int32_t resumeState);

#include "platform/base/Ptr32.h"

// The caller's parameters of a save action, copied verbatim.
struct MemCarMgrActionParam {
    int32_t word[4];
};

// The one save-action record, shared by the save, load and storage-check flows. It lives in a block of
// the UI module (allocated and reset at every phase start); while it cannot be allocated gMemCardMgr is
// null and save actions are refused. Arrays per device have 10 entries indexed by m_nDevice.
struct MemCardMgr {
    static constexpr int32_t kDevices = 10;
    int32_t m_nUserSlot;  // the profile slot being saved or loaded, 4 none
    int32_t m_eAction;
    int32_t m_nLoadOutcome;
    MemCarMgrActionParam m_Param;
    int32_t m_eCondition;
    int32_t m_eFileType;  // 0 settings, 1 profile, 2 replay
    int32_t m_nLastError;
    void (*m_pfnCompletion)(int32_t);
    char m_szMessage[415];
    char m_szChoiceLabel[6][40];
    int32_t m_nChoiceResult[6];
    int8_t m_nNumChoices;
    int8_t m_nDefaultChoice;
    int32_t m_ePopupKind;
    int8_t m_nDevicesPresent;
    int8_t m_nDevice;  // -1 asks the next check to pick one
    int8_t m_nChannels;
    int8_t m_nSlotsPerChannel;
    int8_t m_nDevices;
    int8_t m_nPickedItem;  // -1 none
    int32_t m_nLoadedSlot;  // slot the last profile load filled, 4 none
    uint8_t m_bDeviceChanged;
    uint8_t m_bPresent[kDevices];
    uint8_t m_bFormatted[kDevices];
    int32_t m_nFreeBlocks[kDevices];
    uint8_t m_bCorruptFile[kDevices];  // the device holds a damaged save
    int8_t m_nFileCount[kDevices];
    char m_szItemName[5][18];
    uint8_t m_bItemUsed[5];
    int8_t m_nReplaceItem;
    uint8_t m_bNameExists[kDevices];
    uint8_t m_bReplacing;     // the front end fixed the profile file to write
    int8_t m_nReplaceUser;    // that file number
    int8_t m_nReplayItem;
    uint8_t m_bRecheckOnChange;
    uint8_t m_bSucceeded;
    uint8_t m_bSilent;
    char m_szTitle[128];       // the product title in UTF-8
    char m_szDeviceName[64];
    char m_szUserName[32];
    uint8_t m_bAllowMidRoundDelete;
    uint8_t m_bPollDevice;
    int8_t m_nPollFrames;
    int8_t m_nPollInterval;
    int32_t m_nReservedFile;  // file holding a pending mid-round save of the profile being saved, -1 none
    int32_t m_nFilesNeeded;
    int32_t m_nBytesNeeded;
    uint8_t m_bWrongDevice[kDevices];
    int32_t m_nFreeFiles[kDevices];
    uint32_t m_nSpaceCheck[kDevices];
    // The save layer's own: above 0 while a device evaluation runs (summaries are read once), and
    // whether the profile and replay summaries were read.
    int32_t m_nCacheFileInfo;
    uint8_t m_bUserInfoCached;
    uint8_t m_bReplayInfoCached;
};
// The save-action record, or null while none could be allocated.
extern MemCardMgr* gMemCardMgr;
// Clears the record and gives it the start state of a save action: the three device counts 1, no
// reserved file (-1) and the title in UTF-8.
void MemCardMgr_Reset(MemCardMgr* record, const char* title);

// Starts an action on top of the active task. Refused (with a diagnostic) without the record or while an
// action runs (its tasks are on the stack).
void UI_SetMemCardAction(int32_t action, MemCarMgrActionParam param, void (*completion)(int32_t result));
void sUIMemCard_SetupInitialState();
void sUIMemcard_SetFileType();
// One step of the machine; called once a frame by the game flow.
void UI_UpdateMemCardModule();

// ---- Storage conditions and messages -------------------------------------------------------------------

enum MCCondition : int32_t {
    MCC_NONE = 0,
    MCC_PROMPT = 1,
    MCC_NO_ROOM = 2,
    MCC_UNUSABLE = 3,
    MCC_NO_DEVICE = 4,
    MCC_DAMAGED = 5,
    MCC_CORRUPT = 6,
    MCC_DONE = 20,
    MCC_NO_FILES = 35,
    MCC_MRS_SAME = 49,
    MCC_MRS_OTHER = 50,
};

void UI_Memcard_CheckCardState();
bool UIMemCard_AlwaysCheck();
void UIMemCard_SetCardText();
bool UIMemCard_NeedToTestForLoadFiles();
bool UIMemCard_NeedToLookForLoadFiles();
bool UIMemCard_NeedToTestMemorySize();
void GetRequiredMemAndFiles();
void UIMemCard_MissingMC();
void ZeroCards();
void UIMemCard_NoLoadFilesFound();
void UIMemCard_SetUserNames();
void UIMemCard_SetReplays();
void UI_Memcard_CheckOverwrite();
// The device poll, once a frame from every top-level mode's render pass.
void UI_RefreshMCStatus();
void UIMemCard_CheckForQVGamesAndOldKorvoSaves();
extern uint8_t sFoundPrevQZSave;
extern uint8_t sFoundQZ07Save;

// The repairs and the writers and readers of one action.
void FormatCard();
void UI_DeleteCorruptSave();
void SetReplace();
void SaveFile();
void LoadFile();
void LoadReplay();
// Set when the settings were asked to load (or saved) once.
extern uint8_t gAttemptedToLoadOptions;

// Message helpers shared by the flows: the message as the localised text of key, used as a format only
// when its conversions are exactly `kinds` (else shown as it stands), then the choices (key, code) in
// order. The device poll starts unless the builder says otherwise.
void MC_SetMessage(const char* key, const char* kinds = "", ...);
void MC_SetChoices(int32_t defaultChoice, int32_t count, ...);
void MC_StartPoll();
void MC_StopPoll();
void MC_SetDeviceName();
// The busy message "LOC_MC_CHECKWAIT" (or another key) with the device name, no choices, popup kind 1.
void MC_SetBusyMessage(const char* key, int32_t popupKind);
