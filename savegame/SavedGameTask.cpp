// INTERIM: see the header.
#include "savegame/SavedGameTask.h"

SavedGameTask gSaveGameSM_IdleTask;
SavedGameTask* SavedGameTask::s_pActiveTask = &gSaveGameSM_IdleTask;
SavedGameTask* SavedGameTask::s_pIdleTask = &gSaveGameSM_IdleTask;

MemCardMgr gMemCardMgr;
