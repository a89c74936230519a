// The action table: per file kind, the six operations of the save layer, each taking an argument record.
#pragma once

#include <cstdint>

enum MC_FileTypeE : int32_t {
    MC_FILE_OPTIONS = 0,
    MC_FILE_USER = 1,
    MC_FILE_REPLAY = 2,
    MC_FILE_BIO = 3,
};

struct MC_ArgsSaveT {
    int32_t device;
    int32_t slot;
    int32_t fileIndex;  // profiles: on return, the file number minus one that was written
    int32_t itemIndex;  // profiles: the slot to save; replays: 0 to 4, or -1 for the first free file
    uint8_t keepMidRound;
    int32_t gameModeId;
    uint8_t overwriteConfirmed;
};

struct MC_ArgsLoadT {
    int32_t device;
    int32_t slot;
    int32_t unused0;
    int32_t itemIndex;  // profiles: the slot to load into; replays: the replay number 0 to 4
    int32_t unused1;
    int32_t unused2;
    const char* profileName;  // null, or the profile name that the file must hold
    const char* personaName;  // null, or the persona name of the record to load
    int32_t recordIndex;      // the record within the file when no persona name is given (only 0)
};

struct MC_ArgsNumFilesOnCardT {
    int32_t device;
    int32_t slot;
};
using MC_ArgsMemoryRequiredT = MC_ArgsNumFilesOnCardT;

struct MC_ArgsDataCorruptT {
    int32_t device;
    int32_t slot;
    int32_t fileIndex;
};
using MC_ArgsDeleteFileT = MC_ArgsDataCorruptT;

struct MC_ActionFnsT {
    int32_t (*Save)(MC_ArgsSaveT*);
    int32_t (*Load)(MC_ArgsLoadT*);
    int32_t (*GetNum)(MC_ArgsNumFilesOnCardT*);
    int32_t (*IsDataCorrupt)(MC_ArgsDataCorruptT*);
    int32_t (*MemoryRequired)(MC_ArgsMemoryRequiredT*);
    int32_t (*Delete)(MC_ArgsDeleteFileT*);
};

extern const MC_ActionFnsT MC_gActionFns[4];
extern MC_FileTypeE MC_geCurrentFileType;

// Settings file.
int32_t MC_SaveOptions(MC_ArgsSaveT* args);
// Writes a settings file afresh from the game's options and records alone: no places reserved, the banner
// left as it is (the storage is mounted by the caller). 0 or an error.
int32_t MC_WriteFreshOptions();
int32_t MC_LoadOptions(MC_ArgsLoadT* args);
int32_t MC_GetNumOptions(MC_ArgsNumFilesOnCardT* args);
int32_t MC_IsOptionsDataCorrupt(MC_ArgsDataCorruptT* args);
int32_t MC_MemoryRequiredForOptions(MC_ArgsMemoryRequiredT* args);
int32_t MC_LoadOptionsFromFirstCardFound();
struct GAME_RECORDS_t;
void MC_MergeRecords(GAME_RECORDS_t* records);
// 1 once a settings file was found at start-up.
extern uint8_t saveGameExists;

// Profile files.
int32_t MC_SaveUser(MC_ArgsSaveT* args);
int32_t MC_LoadUser(MC_ArgsLoadT* args);
int32_t MC_GetNumUser(MC_ArgsNumFilesOnCardT* args);
int32_t MC_IsUserDataCorrupt(MC_ArgsDataCorruptT* args);
int32_t MC_MemoryRequiredForUser(MC_ArgsMemoryRequiredT* args);
// The user row's Delete: deletes the whole save set when the current file kind is 0, 1 or 2.
int32_t MC_DeleteFile(MC_ArgsDeleteFileT* args);
int32_t MC_FindUserInSaveGame(int32_t device, int32_t slot, const char* name, int32_t unused);
void MC_RefreshMCUserInfo(int32_t device, int32_t slot);
int32_t MC_LoadLastUser(int32_t device, int32_t slot, int32_t userNumber);
bool MC_LoadInitialUser();
extern uint8_t MC_AutoLoadCorrupt;

// Replay files.
int32_t MC_SaveReplay(MC_ArgsSaveT* args);
int32_t MC_LoadReplay(MC_ArgsLoadT* args);
int32_t MC_GetNumReplay(MC_ArgsNumFilesOnCardT* args);
int32_t MC_IsReplayDataCorrupt(MC_ArgsDataCorruptT* args);
int32_t MC_MemoryRequiredForReplay(MC_ArgsMemoryRequiredT* args);
void MC_RefreshMCReplayInfo(int32_t device, int32_t slot);
