#include "savegame/MemCardActions.h"

#include "savegame/MemCard.h"
#include "savegame/QVGameList.h"

MC_FileTypeE MC_geCurrentFileType = MC_FILE_OPTIONS;

const MC_ActionFnsT MC_gActionFns[4] = {
    {MC_SaveOptions, MC_LoadOptions, MC_GetNumOptions, MC_IsOptionsDataCorrupt, MC_MemoryRequiredForOptions, nullptr},
    {MC_SaveUser, MC_LoadUser, MC_GetNumUser, MC_IsUserDataCorrupt, MC_MemoryRequiredForUser, MC_DeleteFile},
    {MC_SaveReplay, MC_LoadReplay, MC_GetNumReplay, MC_IsReplayDataCorrupt, MC_MemoryRequiredForReplay, nullptr},
    {QVNexo_MCSaveFile, nullptr, QVNexo_MCFileExists, QVNexo_MCIsDataCorrupt, QVNexo_MCMemoryRequired, nullptr},
};
