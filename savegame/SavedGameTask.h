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

// The save-game front end's manager record.
// INTERIM: only the fields that the save layer reads and writes; the task machine adds the rest.
struct MemCardMgr {
    uint8_t m_bReplacing = 0;      // the front end fixed the profile file to write
    int32_t m_nReplaceUser = 0;    // that file number (1 to 4)
    int32_t m_nReservedFile = -1;  // file number minus one holding a pending mid-round save, -1 none
    int32_t m_nLoadedSlot = 4;     // slot the last profile load filled, 4 none
    int32_t m_nPickedItem = 0;
    int32_t m_eFileType = 0;
    int32_t m_nDevice = 0;
    int32_t m_nCacheFileInfo = 0;  // above 0 while a device evaluation runs: summaries are read once
    uint8_t m_bUserInfoCached = 0;
    uint8_t m_bReplayInfoCached = 0;
    uint8_t m_bCorruptFile[2] = {0, 0};  // per device: a damaged file was found
};
extern MemCardMgr gMemCardMgr;
