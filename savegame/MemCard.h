// The save layer over the console's internal storage: the device record, the blocking file calls, the
// save-file set with its placeholders, backup and check word, and the three save images.
//
// Every call names a device by (device, slot); only device 0, slot 0 (the internal storage) is used, and
// any other device answers "no device" at its probe. Calls block: each issues the asynchronous storage
// request and runs the frame pump until its completion callback has stored the result.
#pragma once

#include <cstdint>

// ---- Codes -----------------------------------------------------------------------------------------------

enum : int32_t {
    MC_RESULT_OK = 0,
    MC_RESULT_NOT_READY = -1,
    MC_RESULT_NOT_ANSWERING = -3,
    MC_RESULT_NO_DEVICE = -4,
    MC_RESULT_NO_ROOM = -5,
    MC_RESULT_NO_FILE = -12,
    MC_RESULT_NO_PROFILE = -15,
    MC_RESULT_WRONG_REPLAY = -16,
    MC_RESULT_NO_FREE_REPLAY = -17,
    MC_RESULT_DAMAGED = -18,
    MC_RESULT_ALREADY_MOUNTED = -22,
    MC_RESULT_ACCESS_DENIED = -23,
    MC_RESULT_DEVICE_FAILED = -25,
    MC_RESULT_READ_FAILED = -27,
    MC_RESULT_OTHER = -28,
    MC_RESULT_QUERY_FAILED = -31,
    MC_RESULT_EXISTS = -32,
    MC_RESULT_NOT_ACCEPTED = -33,
    MC_RESULT_NOT_MOUNTED = -35,
    MC_RESULT_NO_FREE_PROFILE = -36,
    MC_RESULT_NO_BACKUP = -37,
    MC_RESULT_BACKUP_DAMAGED = -38,
    MC_RESULT_WRONG_FILE = -46,
};

// ---- The device record -------------------------------------------------------------------------------------

enum : uint32_t {
    MC_STATUS_PRESENT = 0x2,
    MC_STATUS_MOUNTED = 0x4,
    MC_STATUS_READY = 0x8,
    MC_STATUS_QUERY_FAILED = 0x10,
    MC_STATUS_IO_ERROR = 0x20,
};

constexpr int32_t kMCUserNameSize = 29;

struct MC_CardState {
    uint32_t status;
    int32_t freeBlocks;
    uint32_t replayMask;
    uint32_t userMask;
    char userNames[4][kMCUserNameSize];
    uint32_t cardWord;  // memory-card path only
    int32_t freeFiles;
    uint32_t blockSize;
    uint32_t transferCount;
    uint32_t freeBytes;
    uint8_t cardByte;  // memory-card path only
    uint32_t spaceCheck;
    uint32_t cardWords[2];  // memory-card path only
    uint32_t replayCorruptMask;
    uint32_t userCorruptMask;
};

// The one device record (device 0, slot 0).
extern MC_CardState card;
// One byte per device number: 1 once the device failed (-25).
extern uint8_t sCardIsDead[2];

// ---- File set --------------------------------------------------------------------------------------------

constexpr uint32_t kMCSettingsSize = 0x20000;
constexpr uint32_t kMCUserSize = 0x40000;
constexpr uint32_t kMCReplaySize = 0x20000;
constexpr uint32_t kMCBannerSize = 0xF0A0;
constexpr int32_t kMCNumUsers = 4;
constexpr int32_t kMCNumReplays = 5;
constexpr int32_t kMCSetFiles = 11;
constexpr int32_t kMCSetBlocks = 116;
constexpr const char* kMCSettingsName = "Korvo08";
constexpr const char* kMCBackupName = "Backup";
constexpr const char* kMCBannerName = "banner.bin";
constexpr const char* kMCBioName = "QVNX";

// Presence map entries.
enum : int32_t {
    MC_MAP_BANNER = 0,
    MC_MAP_SETTINGS = 1,
    MC_MAP_USER1 = 2,
    MC_MAP_REPLAY1 = 6,
    MC_MAP_SETTINGS_PH = 11,
    MC_MAP_USER1_PH = 12,
    MC_MAP_REPLAY1_PH = 16,
    MC_MAP_SIZE = 21,
};
extern uint8_t MC_GCusedFiles[MC_MAP_SIZE];

// Check-block places.
constexpr uint32_t kMCSettingsCheckOffset = 0x4348;
constexpr uint32_t kMCUserCheckOffset = 0x2BF28;
constexpr uint32_t kMCReplayCheckOffset = 0x2130;

// The save images (allocated by MC_OpenONCE) and the pointers that MC_Init points at them.
extern uint8_t* pSaveFileSettingsData;
extern uint8_t* pSaveFileUserData;
extern uint8_t* pSaveFileReplayData;
extern uint8_t* pTempSaveFileSettingsData;
extern uint8_t* pTempSaveFileUserData;
extern uint8_t* pTempSaveFileReplayData;

// Name buffers for built names.
extern char gFilenameBuf[24];
extern char gFilenameTempBuf[24];
extern char WiiDummyName[128];

extern uint32_t crcTable[256];

// ---- Run and mode -----------------------------------------------------------------------------------------

void MC_OpenONCE();
void MC_Init();
void MC_DeInit();

// ---- Device and file calls -----------------------------------------------------------------------------------

int32_t MC_MountCard(int32_t device, int32_t slot);
int32_t MC_UnmountCard(int32_t device, int32_t slot);
int32_t MC_ProbeCard(int32_t device, int32_t slot);
int32_t MC_FormatCard_GC(int32_t device, int32_t slot);
int32_t MC_OpenFile_NoProbe(int32_t device, int32_t slot, const char* name, void* info);
int32_t MC_CloseFile_NoProbe(int32_t device, int32_t slot, void* info);
int32_t MC_CreateFile_NoProbe(int32_t device, int32_t slot, const char* name, uint32_t size, void* info);
int32_t MC_WriteData_NoProbe(int32_t device, int32_t slot, void* info, const void* data, uint32_t size, uint32_t offset);
int32_t MC_RenameFile_NoProbe(int32_t device, int32_t slot, const char* from, const char* to);
int32_t MC_LoadFile(int32_t device, int32_t slot, const char* name, void* buffer, uint32_t size, int32_t flag);
int32_t MC_DeleteFile(int32_t device, int32_t slot, const char* name);
int32_t MC_GetFileStatus_NoProbe(int32_t device, int32_t slot, int32_t fileNo, void* status);
int32_t MC_SetFileStatus_NoProbe(int32_t device, int32_t slot, int32_t fileNo, void* status);
int32_t MC_UpdateFileStatus(int32_t device, int32_t slot, const char* name);
void MC_ActOnErrorCode(int32_t device, int32_t slot, int32_t code);
void MC_PrintErrorString(int32_t device, int32_t slot, int32_t code);
void MC_DetachCallback(int32_t device, int32_t result);

// The ready test of the device record: 0, -4, -1 or -35.
int32_t MC_ReadyTest(int32_t device, int32_t slot);
// The file-exists test: 0 when the file can be opened and closed again, else the first failing code.
int32_t MC_FileExists(int32_t device, int32_t slot, const char* name);

int32_t MC_MountCard_NAND(int32_t device, int32_t slot);
int32_t MC_ProbeCard_NAND(int32_t device, int32_t slot);
int32_t MC_LoadFile_NAND(int32_t device, int32_t slot, const char* name, void* buffer, uint32_t size);
int32_t MC_DeleteFile_NAND(int32_t device, int32_t slot, const char* name);
// Opens a file, asks its length and closes it again.
int32_t MC_GetFileLength_NAND(const char* name, uint32_t* length);

// How the wait between a request and its completion keeps the game going. The default runs the game
// core's minimal frame pump (and, for writes, one interface frame); tests put in a lighter one.
using MC_WaitPump = void (*)(bool drawFrame);
MC_WaitPump MC_SetWaitPump(MC_WaitPump pump);

// ---- Save set, placeholders, backup, check word ------------------------------------------------------------

uint32_t MC_GetSizeFromName(const char* name);
void MC_FillCRCTable();
// The check word of `size` bytes.
uint32_t MC_CheckSum(const uint8_t* bytes, uint32_t size);
// The check word of image bytes 0 up to and including blockOffset + 3 (the stored word itself is not
// covered). The table must be filled.
uint32_t MC_ComputeCheckWord(const uint8_t* image, uint32_t blockOffset);
// Writes the check block (0x10, 0x0A, 0x0A and the word) at blockOffset.
void MC_WriteCheckBlock(uint8_t* image, uint32_t blockOffset);
bool sMemCard_CheckSavedGameValid(uint8_t* image, uint8_t* block, int32_t type, int32_t size, int32_t flag);
// The same test on an image that is not changed (for readers that only look).
bool MC_IsCheckBlockValid(const uint8_t* image, uint32_t blockOffset);

int32_t MC_QueryFilesOnCard_NAND(uint8_t* map);
int32_t MC_GetNumberOfSaveFiles();
int32_t MC_AreSaveFilesMissing(int32_t device, int32_t slot);
// The completeness rule over a presence map and the banner's length (negative: cannot be opened).
int32_t MC_IsSetIncomplete(const uint8_t map[MC_MAP_SIZE], int64_t bannerLength);
void MC_NAND_GetNumberOfFilesToWrite(int32_t* files, int32_t* blocks);
int32_t MC_FilesNeededForSave(int32_t device, int32_t slot);
int32_t MC_MemoryNeededForSave(int32_t device, int32_t slot, int32_t unused, int32_t fileType);
int32_t MC_CreateDeleteDummyFiles_NAND(const char* name);
int32_t MC_SaveFile(int32_t device, int32_t slot, const char* name, const void* data, uint32_t size,
                    const char* backupName, uint8_t isMain, int32_t unused);
int32_t MC_CheckFile(int32_t device, int32_t slot, const char* name);
int32_t MC_CheckFile_NoProbe(int32_t device, int32_t slot, const char* name, uint32_t size);
int32_t MC_CheckBackupSaveGame_NoProbe(int32_t device, int32_t slot);
int32_t MC_CheckSaveGame_WithRestore_NoProbe(int32_t device, int32_t slot, const char* name, const char* backupName);
int32_t MC_RestoreBackupSaveFile_NoProbe(int32_t device, int32_t slot, const char* name, const char* backupName);
int32_t MC_DeleteRootDirectory_NAND();
// Deletes only the files of the set that are damaged (cannot be read whole, a wrong check block, a banner
// of the wrong size) and makes the set whole again around the files kept: a dropped settings file is
// written afresh from the game's options, missing places are reserved, a missing banner is written.
// The files that are not damaged keep their bytes. 0 or an error.
int32_t MC_DeleteDamagedFiles_NAND();
