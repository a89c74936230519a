// The asynchronous whole-file reader: reads a range of an open file of any length in pieces of at
// most the file library's largest read piece, the first at priority 100 and each following one at
// 99, so that a read that has begun finishes ahead of reads that have not. Request ids are
// serial << 8 | record index, a 32-bit pattern that, read as unsigned, is never below 256 (so an id may
// be negative as an int32_t; 0 means no request).
#pragma once

#include <cstdint>

#include "core/filesys.h"

using ASYNCFILECALLBACK = void (*)(int32_t requestId);

constexpr int32_t kAsyncFileMaxRequests = 256;

// Once: n records (1 to 256). Flags bit 8 places them at the top of the arena, bit 10 aligns them to
// the file alignment option.
void ASYNCFILE_init(int32_t requests, uint32_t flags);
// Cancels every request, waits until none has a piece in flight, frees the records.
void ASYNCFILE_restore();
// Request id, 0 when no record or no operation for the first piece is free. A callback given here is in
// place before the read can finish, so it runs where the read finishes (the file library's worker);
// ASYNCFILE_setcallback installs one later.
int32_t ASYNCFILE_read(FILESYSHANDLE* file, uint32_t position, void* destination, uint32_t size,
                       ASYNCFILECALLBACK callback = nullptr);
// Stores the callback of a live request that has none; calls it at once if the read has finished.
void ASYNCFILE_setcallback(int32_t requestId, ASYNCFILECALLBACK callback);
// Waits for a running read and collects it: 1 with the first destination and the total, -1 for a
// request that does not exist or was cancelled (outs 0 when it was cancelled while being released).
int32_t ASYNCFILE_release(int32_t requestId, void** buffer, uint32_t* size);
// 1 when the cancel took effect, -1 otherwise.
int32_t ASYNCFILE_cancel(int32_t requestId);

// The words built at start-up; nothing reads them.
extern uint32_t BIG2, BIG3, BIG4;

// Queues one piece; FILESYS_read unless a test has put a stand-in here (to make the file library
// refuse a later piece). Returns the previous one.
using ASYNCFILE_PieceReader = int32_t (*)(FILESYSHANDLE* file, uint32_t position, void* buffer, uint32_t size,
                                          int32_t priority, void* user, FILESYSCALLBACK callback);
ASYNCFILE_PieceReader ASYNCFILE_SetPieceReader(ASYNCFILE_PieceReader reader);

// Sets the serial counter (its low byte is ignored), so tests can reach the serial's wrap without 2^24
// reads. The next read's serial is the one after it.
void ASYNCFILE_SetIdCounter(uint32_t counter);
