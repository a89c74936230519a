#include "core/hlafile.h"

#include <cstring>

#include "platform/base/Diag.h"

namespace {

constexpr uint32_t make_id32(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return (uint32_t{a} << 24) | (uint32_t{b} << 16) | (uint32_t{c} << 8) | d;
}

struct REQUESTSTRUCTtag {
    int32_t id;  // serial << 8 | record index; the bare index while free
    REQUESTSTRUCTtag* next;
    uint32_t total;
    uint8_t released;
    uint8_t cancelled;
    void* owned;  // freed when a cancelled request is released; this reader never sets it
    ASYNCFILECALLBACK callback;
    int32_t operation;  // the piece in flight, 0 when none
    FILESYSHANDLE* file;
    uint32_t position;
    uint32_t remaining;
    uint8_t* destination;
};

REQUESTSTRUCTtag* request = nullptr;
int32_t numrequests = 0;
struct {
    REQUESTSTRUCTtag* head;
    REQUESTSTRUCTtag* tail;
} freequeue = {nullptr, nullptr};
uint32_t requestidcounter = 0;
QuibSystem::Mutex sMutex;
ASYNCFILE_PieceReader sPieceReader = FILESYS_read;

uint32_t LargestPiece() { return gFileSysOpts.largestread > 0 ? static_cast<uint32_t>(gFileSysOpts.largestread) : 32768u; }

// An id is a 32-bit pattern; read as unsigned it is at least 256 (the serial above the slot byte).
bool IsLiveId(int32_t id) { return static_cast<uint32_t>(id) >= 256; }

REQUESTSTRUCTtag* locaterequest(int32_t id) {
    if (request == nullptr || !IsLiveId(id) || (id & 0xFF) >= numrequests) return nullptr;
    REQUESTSTRUCTtag* r = &request[id & 0xFF];
    return r->id == id ? r : nullptr;
}

// Holds: the mutex.
void releaserequest(REQUESTSTRUCTtag* r) {
    if (r->cancelled && reinterpret_cast<uintptr_t>(r->owned) > 1) FILEI_free(r->owned);
    r->owned = nullptr;
    r->operation = 0;
    r->id &= 0xFF;
    r->next = nullptr;
    if (freequeue.tail) freequeue.tail->next = r; else freequeue.head = r;
    freequeue.tail = r;
}

void finishrequest(REQUESTSTRUCTtag* r) {
    sMutex.Lock();
    r->operation = 0;
    ASYNCFILECALLBACK cb = r->callback;
    bool cancelled = r->cancelled != 0;
    int32_t id = r->id;
    if (cancelled) {
        if (!r->released) releaserequest(r);
        sMutex.Unlock();
        return;
    }
    sMutex.Unlock();
    if (cb != nullptr) cb(id);
}

void readfilereadcallback(int32_t op, int32_t, void* user) {
    auto* r = static_cast<REQUESTSTRUCTtag*>(user);
    uint32_t got = static_cast<uint32_t>(FILESYS_completeop64(op));
    // Only the piece's completion touches the position fields, one piece at a time.
    r->total += got;
    r->destination += got;
    sMutex.Lock();
    bool cancelled = r->cancelled != 0;
    sMutex.Unlock();
    const uint32_t largest = LargestPiece();
    if (got < largest || cancelled) return finishrequest(r);
    r->position += got;
    r->remaining -= got;
    uint32_t piece = r->remaining < largest ? r->remaining : largest;
    // The request's mutex is held until the record knows its next operation, which may finish at once.
    sMutex.Lock();
    int32_t next = sPieceReader(r->file, r->position, r->destination, piece, 99, r, readfilereadcallback);
    if (next == 0) {
        sMutex.Unlock();
        // Without an operation for the next piece the request ends as a short read, so that its
        // owner hears of it instead of waiting for ever.
        Diag_Printf("hlafile: no file operation free for the next piece of request %08x; ending it after %u bytes",
                    static_cast<unsigned>(r->id), r->total);
        return finishrequest(r);
    }
    r->operation = next;
    cancelled = r->cancelled != 0;
    sMutex.Unlock();
    if (cancelled) FILESYS_cancelop(next);
}

}  // namespace

uint32_t BIG2 = 0, BIG3 = 0, BIG4 = 0;

ASYNCFILE_PieceReader ASYNCFILE_SetPieceReader(ASYNCFILE_PieceReader reader) {
    ASYNCFILE_PieceReader old = sPieceReader;
    sPieceReader = reader != nullptr ? reader : FILESYS_read;
    return old;
}

void ASYNCFILE_SetIdCounter(uint32_t counter) {
    sMutex.Lock();
    requestidcounter = counter & ~0xFFu;
    sMutex.Unlock();
}

void ASYNCFILE_init(int32_t requests, uint32_t flags) {
    if (request != nullptr || requests < 1 || requests > kAsyncFileMaxRequests) return;
    const int32_t align = (flags & (1u << 10)) != 0 ? FileAlignTvp.value : 0;
    auto* block = static_cast<REQUESTSTRUCTtag*>(
        FILEI_alloc(static_cast<uint32_t>(requests * sizeof(REQUESTSTRUCTtag)), align,
                    (flags & (1u << 8)) != 0, "ASYNCFILE", "hlafile.cpp", __LINE__));
    if (block == nullptr) {
        Diag_Printf("hlafile: no memory for %d requests", requests);
        return;
    }
    BIG2 = make_id32('B', 'I', 'G', '2');
    BIG3 = make_id32('B', 'I', 'G', '3');
    BIG4 = make_id32('B', 'I', 'G', '4');
    sMutex.Create();
    std::memset(static_cast<void*>(block), 0, requests * sizeof(REQUESTSTRUCTtag));
    request = block;
    numrequests = requests;
    freequeue = {nullptr, nullptr};
    requestidcounter = 0;
    sMutex.Lock();
    for (int32_t i = 0; i < requests; ++i) {
        request[i].id = i;
        releaserequest(&request[i]);
    }
    sMutex.Unlock();
}

void ASYNCFILE_restore() {
    if (request == nullptr) return;
    for (int32_t i = 0; i < numrequests; ++i) {
        int32_t id = request[i].id;
        if (IsLiveId(id)) ASYNCFILE_cancel(id);
    }
    for (;;) {
        bool busy = false;
        sMutex.Lock();
        for (int32_t i = 0; i < numrequests; ++i) busy = busy || request[i].operation != 0;
        sMutex.Unlock();
        if (!busy) break;
        SYNCTASK_run();
        THREAD_yield(1);
    }
    FILEI_free(request);
    request = nullptr;
    numrequests = 0;
    freequeue = {nullptr, nullptr};
}

int32_t ASYNCFILE_read(FILESYSHANDLE* file, uint32_t position, void* destination, uint32_t size,
                       ASYNCFILECALLBACK callback) {
    if (request == nullptr) return 0;
    sMutex.Lock();
    REQUESTSTRUCTtag* r = freequeue.head;
    if (r == nullptr) {
        sMutex.Unlock();
        return 0;
    }
    freequeue.head = r->next;
    if (freequeue.head == nullptr) freequeue.tail = nullptr;
    // The serial takes the top 24 bits: after 16,777,215 reads it wraps, skipping 0 so that no id is
    // ever a bare slot index.
    requestidcounter += 256;
    if (requestidcounter == 0) requestidcounter = 256;
    r->id = static_cast<int32_t>(requestidcounter | static_cast<uint32_t>(r->id & 0xFF));
    r->next = nullptr;
    r->total = 0;
    r->released = 0;
    r->cancelled = 0;
    r->callback = callback;
    r->owned = nullptr;
    r->file = file;
    r->position = position;
    r->remaining = size;
    r->destination = static_cast<uint8_t*>(destination);
    r->operation = 0;
    // The piece's completion goes with it, and the mutex stays held until the record holds the piece's
    // operation: a piece the worker finishes at once waits here for it rather than finding none.
    const uint32_t largest = LargestPiece();
    int32_t op = sPieceReader(file, position, destination, size < largest ? size : largest, 100, r,
                              readfilereadcallback);
    if (op == 0) {
        releaserequest(r);
        sMutex.Unlock();
        return 0;
    }
    r->operation = op;
    int32_t id = r->id;
    sMutex.Unlock();
    return id;
}

void ASYNCFILE_setcallback(int32_t requestId, ASYNCFILECALLBACK callback) {
    sMutex.Lock();
    REQUESTSTRUCTtag* r = locaterequest(requestId);
    if (r == nullptr || r->callback != nullptr || callback == nullptr) {
        sMutex.Unlock();
        return;
    }
    r->callback = callback;
    bool finished = r->operation == 0;
    sMutex.Unlock();
    if (finished) callback(requestId);
}

int32_t ASYNCFILE_release(int32_t requestId, void** buffer, uint32_t* size) {
    sMutex.Lock();
    REQUESTSTRUCTtag* r = locaterequest(requestId);
    if (r == nullptr || r->cancelled || r->released) {
        sMutex.Unlock();
        return -1;
    }
    r->released = 1;
    sMutex.Unlock();
    for (;;) {
        sMutex.Lock();
        int32_t op = r->operation;
        sMutex.Unlock();
        if (op == 0) break;
        if (FILESYS_waitop(op) != FILESYS_PENDING) {
            // The piece is done but its completion has not yet moved the request on.
            sMutex.Lock();
            bool same = r->operation == op;
            sMutex.Unlock();
            if (same) THREAD_yield(THREAD_iscurrent(nullptr) ? 1 : 0);
        }
    }
    sMutex.Lock();
    bool cancelled = r->cancelled != 0;
    uint32_t total = r->total;
    void* first = r->destination - total;
    releaserequest(r);
    sMutex.Unlock();
    if (buffer != nullptr) *buffer = cancelled ? nullptr : first;
    if (size != nullptr) *size = cancelled ? 0 : total;
    return cancelled ? -1 : 1;
}

int32_t ASYNCFILE_cancel(int32_t requestId) {
    sMutex.Lock();
    REQUESTSTRUCTtag* r = locaterequest(requestId);
    if (r == nullptr || r->cancelled || (r->operation == 0 && r->released)) {
        sMutex.Unlock();
        return -1;
    }
    r->cancelled = 1;
    int32_t op = r->operation;
    if (op == 0) {
        releaserequest(r);
        sMutex.Unlock();
        return 1;
    }
    sMutex.Unlock();
    FILESYS_cancelop(op);
    return 1;
}
