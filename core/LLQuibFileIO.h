// The game's file layer: a table of 48 open files addressed by slot numbers, game names turned into
// device paths, whole files read into memory, and asynchronous reads with a completion callback.
#pragma once

#include <cstdint>

#include "core/filesys.h"

constexpr int kFileHandleCount = 48;
constexpr int kFileNameLength = 128;
constexpr int kFileAsyncReadCount = 12;

// Completion of an asynchronous read: (bytes, 1 when the read was cancelled or failed else 0).
using FileReadCallback = void (*)(uint32_t bytes, uint32_t failed);

struct FilePendingRead {
    int32_t requestId;
    FileReadCallback callback;
    FilePendingRead* next;
};

struct FileHandleSlot {
    int32_t index;        // the slot's own number while in use, -1 when free
    FILESYSHANDLE* file;  // null when free
    int32_t state;        // -3 never used since start-up, 1 opened at least once
    FilePendingRead* head;
    FilePendingRead* tail;
    char name[kFileNameLength];
};

extern FileHandleSlot fileHandleTable[kFileHandleCount];
extern char gRootDirectoryPath[256];

int File_InitOnce();
void File_CloseOnce();
void File_Update();
// False for an empty name (the destination is left alone).
bool File_FormatFilename(int32_t device, char* destination, const char* name, int32_t destinationSize);
// The slot, or -1 when no slot is free or the file does not open.
int32_t File_Open(const char* name, uint8_t flag);
void File_PreOpen(const char* name);
// 0 when the read was started; -1 (no callback) for a slot that is not open or when no request is free.
int32_t File_ReadAsync(int32_t slot, void* buffer, uint32_t size, uint32_t offset, FileReadCallback callback);
void File_AsyncCallback(int32_t requestId);
// The file's bytes in a block the caller owns (memory class 1, top of the arena; the caller frees it with
// gGolfAllocator.Free); null with size 0 when the file does not open.
void* File_ReadFileToHeap(const char* name, uint32_t* size, uint32_t alignment, uint8_t flag);
void* File_ReadFileToHeap_Private(const char* name, uint32_t* size, uint32_t alignment);
uint32_t File_GetLength(int32_t slot);
// Closes the slot's file synchronously at priority 100 and frees the slot. False for a free slot, and when
// the file system could not close the file (the slot is freed all the same).
bool File_Close(int32_t slot);
void GCFileSyncTask(void* argument, int lateness);
