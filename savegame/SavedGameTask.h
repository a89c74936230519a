// The save-game task machine: a save task runs while the active task differs from the idle task.
#pragma once

// INTERIM: the save-game state machine is not built. The two pointers start equal (no task runs);
// tests point the active task elsewhere to stand for a running save.
class SavedGameTask {
public:
    static SavedGameTask* s_pActiveTask;
    static SavedGameTask* s_pIdleTask;
};
extern SavedGameTask gSaveGameSM_IdleTask;

#include <cstdint>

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
    ptr32<void(int32_t)> m_pfnCompletion;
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
