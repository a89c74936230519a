// INTERIM: see the header.
#include "savegame/SavedGameTask.h"

#include <cstring>

#include "core/Locale.h"

SavedGameTask gSaveGameSM_IdleTask;
SavedGameTask* SavedGameTask::s_pActiveTask = &gSaveGameSM_IdleTask;
SavedGameTask* SavedGameTask::s_pIdleTask = &gSaveGameSM_IdleTask;

MemCardMgr* gMemCardMgr = nullptr;

void MemCardMgr_Reset(MemCardMgr* record, const char* title) {
    if (record == nullptr) return;
    std::memset(static_cast<void*>(record), 0, sizeof *record);
    record->m_nChannels = 1;
    record->m_nSlotsPerChannel = 1;
    record->m_nDevices = 1;
    record->m_nReservedFile = -1;
    Locale_Ascii8ToUTF8(record->m_szTitle, title != nullptr ? title : "", sizeof record->m_szTitle);
}
