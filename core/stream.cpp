#include "core/stream.h"

#include <cstring>
#include <new>

#include "core/filesys.h"
#include "core/threads.h"
#include "platform/base/Diag.h"

uint32_t QV::Endian::little_get(const void* address, int n) {
    const auto* p = static_cast<const uint8_t*>(address);
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

namespace {

void LittlePut(void* address, uint32_t v) {
    auto* p = static_cast<uint8_t*>(address);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

enum RequestState : uint8_t { kFree = 0, kQueued = 1, kReading = 2, kReadToEnd = 3, kCancelled = 4 };
enum RequestKind : uint8_t { kFileKind = 0, kMemoryKind = 1 };
enum StreamState : int32_t { kIdle = 0, kRunning = 1, kStalled = 2 };

struct REQUESTSTRUCTtag {
    int32_t id;
    uint8_t state;
    REQUESTSTRUCTtag* older;
    REQUESTSTRUCTtag* newer;  // also chains the free list
    uint8_t kind;
    char name[255];
    const uint8_t* address;
    uint32_t offsetOrSize;  // file: start offset; memory: total size
    uint32_t endId;
    uint8_t* dataStart;
};

struct FILTER {
    uint32_t mask;
    uint32_t value;
    int32_t tap;
};

}  // namespace

struct STREAMHEADERtag;

struct TAPSTRUCTtag {
    STREAMHEADERtag* header;
    int32_t number;
    uint32_t waiting;
    uint8_t* first;
};

struct STREAMHEADERtag {
    uint32_t magic;
    QuibSystem::Mutex mutex;
    REQUESTSTRUCTtag* requests;
    int32_t requestCount;
    FILTER* filters;
    int32_t filterCount;
    TAPSTRUCTtag* taps;
    int32_t tapCount;
    uint8_t* ringStart;
    uint8_t* curRingStart;
    uint8_t* ringEnd;
    int32_t state;
    int32_t normalPriority;
    int32_t greedyPriority;
    uint32_t greedyLevel;
    bool greedy;
    uint32_t usage;
    uint8_t* consume;
    uint8_t* parse;
    uint8_t* readEnd;
    uint8_t* lastChunk;
    REQUESTSTRUCTtag* oldest;
    REQUESTSTRUCTtag* current;
    REQUESTSTRUCTtag* newest;
    REQUESTSTRUCTtag* freeList;
    char fileName[256];
    FILESYSHANDLE* file;
    uint32_t position;
    int32_t op;  // the file operation in flight, 0 when none
    uint32_t asked;
    uint32_t blockSize;
    uint32_t serial;
    uint32_t releases;  // counts releases, so a fill that is about to stall sees one that came meanwhile
};

namespace {

using Header = STREAMHEADERtag;

uint32_t ChunkId(const uint8_t* p) { return QV::Endian::little_get(p, 4); }
uint32_t ChunkWord(const uint8_t* p) { return QV::Endian::little_get(p + 4, 4); }
uint32_t ChunkSize(const uint8_t* p) { return ChunkWord(p) & 0xFFFFFFu; }

Header* Validate(STREAMHANDLE handle) {
    if (handle == nullptr || handle->header == nullptr || handle->header->magic != kStreamMagic) return nullptr;
    return handle->header;
}

uintptr_t Up32(uintptr_t v) { return (v + 31) & ~uintptr_t{31}; }

// Holds: mutex. Appends a record to the free list.
void FreeRequest(Header* h, REQUESTSTRUCTtag* r) {
    if (r->older) r->older->newer = r->newer; else if (h->oldest == r) h->oldest = r->newer;
    if (r->newer) r->newer->older = r->older; else if (h->newest == r) h->newest = r->older;
    if (h->current == r) h->current = nullptr;
    r->state = kFree;
    r->older = nullptr;
    r->newer = h->freeList;
    h->freeList = r;
}

// Holds: mutex. Moves the consume point over dropped and released chunks and wrap markers. Only the filler
// calls it.
void AdvanceConsume(Header* h) {
    while (h->consume != h->parse) {
        uint32_t id = ChunkId(h->consume);
        if (id == kStreamWrapId) {
            h->consume = h->curRingStart;
        } else if (id == kStreamDroppedId) {
            h->consume += ChunkSize(h->consume);
        } else {
            break;
        }
    }
}

// True when p lies in the ring interval [a, b) (which may wrap).
bool Between(const uint8_t* p, const uint8_t* a, const uint8_t* b) {
    if (a <= b) return p >= a && p < b;
    return p >= a || p < b;
}

// Holds: mutex. Frees requests whose chunks are all consumed.
void Retire(Header* h) {
    while (h->oldest != nullptr && h->oldest->state != kQueued && h->oldest->state != kReading) {
        REQUESTSTRUCTtag* next = h->oldest->newer;
        if (next == nullptr) {
            // The last started request: retired once the stream is idle and everything is consumed.
            if (h->state == kIdle && h->consume == h->parse) FreeRequest(h, h->oldest);
            break;
        }
        if (next->state == kQueued) break;
        if (Between(next->dataStart - 1, h->consume, h->readEnd) && h->consume != h->readEnd) break;
        FreeRequest(h, h->oldest);
    }
}

int32_t RouteTap(Header* h, uint32_t id) {
    for (int32_t i = 0; i < h->filterCount; ++i) {
        const FILTER& f = h->filters[i];
        if ((id & f.mask) == f.value) return f.tap;
    }
    return -1;
}

// What the pump does next.
enum class Step { Stop, Start, Fill, Parse };

void Pump(Header* h, Step step, int32_t priority, uint32_t delivered);

// Holds: nothing. The completions below clear the operation in flight under the mutex: the issuing
// thread records it under the same mutex, so a completion that comes first waits for the record.
void OperationDone(Header* h) {
    h->mutex.Lock();
    h->op = 0;
    h->mutex.Unlock();
}

void ReadDone(int32_t op, int32_t, void* user) {
    auto* h = static_cast<Header*>(user);
    uint32_t got = static_cast<uint32_t>(FILESYS_completeop64(op));
    OperationDone(h);
    Pump(h, Step::Parse, 49, got);
}

void OpenDone(int32_t op, int32_t, void* user);

// Queues the open of the current file name with its completion in place, so the completion always runs on
// the file library's worker, never inside this call (where it would go on pumping, and recursing, on
// whichever thread queued the open).
void IssueOpen(Header* h, int32_t priority) {
    h->mutex.Lock();
    int32_t op = FILESYS_open(h->fileName, 1, priority, h, OpenDone);
    h->op = op;
    h->mutex.Unlock();
    if (op == 0) {
        Diag_Printf("stream: no file operation free to open %s", h->fileName);
        OpenDone(0, 0, h);
    }
}

void OpenDone(int32_t op, int32_t, void* user) {
    auto* h = static_cast<Header*>(user);
    auto* file = reinterpret_cast<FILESYSHANDLE*>(static_cast<uintptr_t>(FILESYS_completeop64(op)));
    OperationDone(h);
    if (file != nullptr) {
        h->file = file;
        return Pump(h, Step::Fill, 50, 0);
    }
    Diag_Printf("stream: %s does not open; its request is dropped", h->fileName);
    h->fileName[0] = 0;
    h->mutex.Lock();
    if (h->current != nullptr) FreeRequest(h, h->current);
    h->mutex.Unlock();
    Pump(h, Step::Start, 50, 0);
}

void CloseDone(int32_t op, int32_t, void* user) {
    auto* h = static_cast<Header*>(user);
    FILESYS_completeop64(op);
    h->file = nullptr;
    OperationDone(h);
    IssueOpen(h, 50);
}

// Starts the oldest queued request. Returns the next step.
Step StartNext(Header* h, int32_t priority) {
    h->mutex.Lock();
    Retire(h);
    REQUESTSTRUCTtag* r = h->oldest;
    while (r != nullptr && r->state != kQueued) r = r->newer;
    if (r == nullptr) {
        h->current = nullptr;
        h->state = kIdle;
        Retire(h);
        h->mutex.Unlock();
        return Step::Stop;
    }
    h->current = r;
    r->state = kReading;
    r->dataStart = h->parse;
    h->state = kRunning;
    h->mutex.Unlock();
    h->readEnd = h->parse;  // a partial chunk left by the previous request is abandoned
    if (r->kind == kMemoryKind) {
        h->position = 0;
        return Step::Fill;
    }
    h->position = r->offsetOrSize;
    if (h->file != nullptr && std::strcmp(h->fileName, r->name) == 0) return Step::Fill;
    std::memcpy(h->fileName, r->name, sizeof r->name);
    h->fileName[sizeof r->name] = 0;
    if (h->file != nullptr) {
        h->mutex.Lock();
        int32_t op = FILESYS_close(h->file, priority, h, CloseDone);
        h->op = op;
        h->mutex.Unlock();
        if (op != 0) return Step::Stop;
        h->file = nullptr;
    }
    IssueOpen(h, priority);
    return Step::Stop;
}

// Applies the end rule to the chunk at the parse point: it becomes {end id, 8}.
void EndHere(Header* h, uint8_t* p) {
    LittlePut(p, h->current != nullptr ? h->current->endId : 0);
    LittlePut(p + 4, 8);
}

// Makes room and reads the next block. Returns the next step; for memory, the bytes copied.
Step Fill(Header* h, int32_t priority, uint32_t* copied) {
    for (;;) {
        // The consume point moves under the mutex: releases mark chunks dropped under it, and the cancel
        // and kill walks start from the consume point.
        h->mutex.Lock();
        uint32_t releasesAtStart = h->releases;
        AdvanceConsume(h);
        Retire(h);
        REQUESTSTRUCTtag* r = h->current;
        h->mutex.Unlock();
        if (r == nullptr) return Step::Start;
        const bool isFile = r->kind == kFileKind;
        int64_t room;
        if (h->readEnd < h->consume) {
            room = h->consume - h->readEnd - 33;
        } else {
            room = h->ringEnd - h->readEnd - 32;
            if (room < static_cast<int64_t>(h->blockSize)) {
                int64_t g = h->readEnd - h->parse;
                int64_t front = (h->consume - h->curRingStart) - (isFile ? 32 : 0);
                if (front > g) {
                    uint8_t* newStart = h->ringStart + ((isFile && (g % 32) != 0) ? 32 - (g % 32) : 0);
                    std::memmove(newStart, h->parse, static_cast<size_t>(g));
                    LittlePut(h->parse, kStreamWrapId);
                    LittlePut(h->parse + 4, 8);
                    bool consumeAtMarker = h->consume == h->parse;
                    h->curRingStart = newStart;
                    h->parse = newStart;
                    h->readEnd = newStart + g;
                    if (consumeAtMarker) {
                        h->consume = newStart;
                        room = h->ringEnd - h->readEnd - 32;
                    } else {
                        room = h->consume - h->readEnd - 1;
                    }
                } else {
                    room = -1;
                }
            }
        }
        if (room < static_cast<int64_t>(h->blockSize)) {
            h->mutex.Lock();
            if (h->releases != releasesAtStart) {
                h->mutex.Unlock();
                continue;
            }
            if (h->usage == 0 && h->consume == h->parse && h->readEnd - h->parse >= 8) {
                // Nothing will ever be released, so the chunk at the parse point cannot fit: end the
                // request there instead of stalling for ever.
                h->mutex.Unlock();
                Diag_Printf("stream: chunk of %u bytes does not fit the ring of %u; request ended",
                            static_cast<unsigned>(ChunkSize(h->parse)), static_cast<unsigned>(h->ringEnd - h->ringStart));
                EndHere(h, h->parse);
                *copied = 0;
                return Step::Parse;
            }
            h->state = kStalled;
            h->mutex.Unlock();
            return Step::Stop;
        }
        if (!isFile) {
            uint32_t left = r->offsetOrSize - h->position;
            uint32_t n = room < static_cast<int64_t>(left) ? static_cast<uint32_t>(room) : left;
            std::memcpy(h->readEnd, r->address + h->position, n);
            *copied = n;
            return Step::Parse;
        }
        h->asked = h->blockSize;
        // The completion goes with the read (see IssueOpen), recorded as in flight before it can run.
        h->mutex.Lock();
        int32_t op = FILESYS_read(h->file, h->position, h->readEnd, h->blockSize, priority, h, ReadDone);
        h->op = op;
        h->mutex.Unlock();
        if (op == 0) {
            Diag_Printf("stream: no file operation free to read %s; request ended", h->fileName);
            h->asked = 1;
            *copied = 0;
            return Step::Parse;
        }
        return Step::Stop;
    }
}

// Routes the chunks read whole. Returns the next step and its priority.
Step Parse(Header* h, uint32_t delivered, int32_t* priority) {
    REQUESTSTRUCTtag* r = h->current;
    if (r == nullptr) {
        *priority = 50;
        return Step::Start;
    }
    h->position += delivered;
    h->readEnd += delivered;
    bool ended = r->kind == kFileKind ? delivered < h->asked : h->position >= r->offsetOrSize;
    bool metEnd = false;
    bool cancelled = false;
    const uint32_t ringBytes = static_cast<uint32_t>(h->ringEnd - h->ringStart);
    while (h->readEnd - h->parse >= 8) {
        uint8_t* p = h->parse;
        uint32_t word = ChunkWord(p);
        uint32_t size = word & 0xFFFFFFu;
        if ((word >> 24) != 0) {
            EndHere(h, p);
        } else if (size < 8 || size > ringBytes) {
            Diag_Printf("stream: chunk size %u at offset %u of %s is refused; request ended", size,
                        static_cast<unsigned>(h->position - static_cast<uint32_t>(h->readEnd - p)),
                        r->kind == kFileKind ? h->fileName : "memory");
            EndHere(h, p);
        } else if (ChunkId(p) == kStreamWrapId) {
            // The ring's own wrap mark: readers meeting it go back to the ring's start, so a chunk of
            // this id would send them round for ever.
            Diag_Printf("stream: chunk id 0x%08x at offset %u of %s is the ring's wrap mark; request ended",
                        kStreamWrapId, static_cast<unsigned>(h->position - static_cast<uint32_t>(h->readEnd - p)),
                        r->kind == kFileKind ? h->fileName : "memory");
            EndHere(h, p);
        }
        uint32_t id = ChunkId(p);
        size = ChunkSize(p);
        if (size > static_cast<uint32_t>(h->readEnd - p)) break;
        const bool isEnd = id == r->endId;
        if (isEnd) {
            uintptr_t rounded = Up32(reinterpret_cast<uintptr_t>(p) + size);
            if (rounded + 8 <= reinterpret_cast<uintptr_t>(h->ringEnd)) {
                size = static_cast<uint32_t>(rounded - reinterpret_cast<uintptr_t>(p));
                LittlePut(p + 4, size);
            }
        }
        int32_t tap = RouteTap(h, id);
        h->mutex.Lock();
        if (r->state == kCancelled) {
            h->mutex.Unlock();
            cancelled = true;
            break;
        }
        if (tap < 1 || tap > h->tapCount) {
            LittlePut(p, kStreamDroppedId);
        } else {
            TAPSTRUCTtag& t = h->taps[tap - 1];
            LittlePut(p + 4, size | (static_cast<uint32_t>(tap) << 24));
            if (t.waiting == 0 || t.first == nullptr) t.first = p;
            t.waiting += size;
            bool below = h->usage < h->greedyLevel;
            h->usage += size;
            if (below && h->usage >= h->greedyLevel) h->greedy = false;
        }
        h->lastChunk = p;
        h->parse = p + size;
        h->mutex.Unlock();
        if (isEnd) {
            metEnd = true;
            break;
        }
    }
    h->mutex.Lock();
    if (r->state == kCancelled) cancelled = true;
    if (!cancelled && (ended || metEnd)) r->state = kReadToEnd;
    h->mutex.Unlock();
    if (cancelled || ended || metEnd) {
        *priority = 50;
        return Step::Start;
    }
    *priority = 49;
    return Step::Fill;
}

void Pump(Header* h, Step step, int32_t priority, uint32_t delivered) {
    while (step != Step::Stop) {
        switch (step) {
            case Step::Start: step = StartNext(h, priority); break;
            case Step::Fill: step = Fill(h, priority, &delivered); break;
            case Step::Parse: step = Parse(h, delivered, &priority); break;
            case Step::Stop: break;
        }
    }
}

// Holds: mutex. Walks from `from` to the next chunk routed to the tap.
uint8_t* NextForTap(Header* h, uint8_t* from, int32_t tap) {
    uint8_t* p = from;
    while (p != h->parse) {
        uint32_t id = ChunkId(p);
        if (id == kStreamWrapId) {
            p = h->curRingStart;
            continue;
        }
        if (id != kStreamDroppedId && static_cast<int32_t>(ChunkWord(p) >> 24) == tap) return p;
        p += ChunkSize(p);
    }
    return nullptr;
}

// Holds: mutex. Drops a chunk that waits for its tap.
void DropWaiting(Header* h, uint8_t* p) {
    uint32_t word = ChunkWord(p);
    int32_t tap = static_cast<int32_t>(word >> 24);
    uint32_t size = word & 0xFFFFFFu;
    if (tap >= 1 && tap <= h->tapCount) {
        TAPSTRUCTtag& t = h->taps[tap - 1];
        t.waiting = t.waiting > size ? t.waiting - size : 0;
    }
    h->usage = h->usage > size ? h->usage - size : 0;
    LittlePut(p, kStreamDroppedId);
    LittlePut(p + 4, size);
}

int32_t QueueRequest(Header* h, uint8_t kind, const char* name, const void* address, uint32_t value, uint32_t endId,
                     int32_t priority) {
    h->mutex.Lock();
    if (h->freeList == nullptr) Retire(h);
    REQUESTSTRUCTtag* r = h->freeList;
    if (r == nullptr) {
        h->mutex.Unlock();
        return 0;
    }
    h->freeList = r->newer;
    int32_t index = static_cast<int32_t>(r - h->requests);
    h->serial += 256;
    if (h->serial == 0 || h->serial > 0x7FFFFF00u) h->serial = 256;
    r->id = static_cast<int32_t>(h->serial | static_cast<uint32_t>(index));
    r->state = kQueued;
    r->kind = kind;
    r->name[0] = 0;
    if (name != nullptr) {
        std::strncpy(r->name, name, sizeof r->name - 1);
        r->name[sizeof r->name - 1] = 0;
    }
    r->address = static_cast<const uint8_t*>(address);
    r->offsetOrSize = value;
    r->endId = endId;
    r->dataStart = nullptr;
    r->newer = nullptr;
    r->older = h->newest;
    if (h->newest) h->newest->newer = r; else h->oldest = r;
    h->newest = r;
    bool wasIdle = h->state == kIdle;
    if (wasIdle) h->state = kRunning;
    int32_t id = r->id;
    h->mutex.Unlock();
    if (wasIdle) Pump(h, Step::Start, priority, 0);
    return id;
}

}  // namespace

uint32_t STREAM_overhead(int32_t requests, int32_t filters, int32_t taps) {
    auto n = [](int32_t v) { return static_cast<uint32_t>(v > 0 ? v : 0); };
    return static_cast<uint32_t>(sizeof(Header) + n(requests) * sizeof(REQUESTSTRUCTtag) + n(filters) * sizeof(FILTER) +
                                 n(taps) * sizeof(TAPSTRUCTtag) + 32 + 16 + 16);
}

STREAMHANDLE STREAM_create(int32_t requests, int32_t filters, int32_t taps, void* memory, uint32_t size) {
    if (memory == nullptr || requests < 2 || requests > 256 || filters < 1 || filters > 16 || taps < 1 || taps > filters)
        return nullptr;
    uint32_t overhead = STREAM_overhead(requests, filters, taps);
    if (size < overhead || size - overhead < 6144) return nullptr;
    uintptr_t base = (reinterpret_cast<uintptr_t>(memory) + 15) & ~uintptr_t{15};
    auto* h = new (reinterpret_cast<void*>(base)) Header();
    auto* at = reinterpret_cast<uint8_t*>(base) + sizeof(Header);
    h->requests = reinterpret_cast<REQUESTSTRUCTtag*>(at);
    at += requests * sizeof(REQUESTSTRUCTtag);
    h->filters = reinterpret_cast<FILTER*>(at);
    at += filters * sizeof(FILTER);
    at = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(at) + 15) & ~uintptr_t{15});
    h->taps = reinterpret_cast<TAPSTRUCTtag*>(at);
    at += taps * sizeof(TAPSTRUCTtag);
    h->ringStart = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(at) & ~uintptr_t{31}) + 32);
    h->ringEnd = static_cast<uint8_t*>(memory) + size;
    h->curRingStart = h->consume = h->parse = h->readEnd = h->ringStart;
    h->requestCount = requests;
    h->filterCount = filters;
    h->tapCount = taps;
    h->mutex.Create();
    h->freeList = nullptr;
    for (int32_t i = requests - 1; i >= 0; --i) {
        REQUESTSTRUCTtag* r = &h->requests[i];
        std::memset(static_cast<void*>(r), 0, sizeof *r);
        r->id = i;
        r->newer = h->freeList;
        h->freeList = r;
    }
    for (int32_t i = 0; i < filters; ++i) h->filters[i] = {0, 0, 1};
    for (int32_t i = 0; i < taps; ++i) h->taps[i] = {h, i + 1, 0, nullptr};
    h->normalPriority = 150;
    h->greedyPriority = 50;
    uint32_t a = size - overhead;
    uint32_t block = 2048;
    if (a >= 8192) {
        int log2 = 31 - __builtin_clz(a);
        block = 1u << (log2 - 2);
    }
    h->blockSize = block;
    h->magic = kStreamMagic;
    return &h->taps[0];
}

void STREAM_setfilter(STREAMHANDLE handle, int32_t filter, uint32_t mask, uint32_t value, int32_t tap) {
    Header* h = Validate(handle);
    if (h == nullptr || h->state != kIdle || filter < 1 || filter > h->filterCount) return;
    if (filter == h->filterCount && (mask != 0 || value != 0)) return;
    if (tap != -1 && tap != -2 && (tap < 1 || tap > h->tapCount)) return;
    h->filters[filter - 1] = {mask, value, tap};
}

STREAMHANDLE STREAM_taphandle(STREAMHANDLE handle, int32_t tap) {
    Header* h = Validate(handle);
    if (h == nullptr || tap < 1 || tap > h->tapCount) return nullptr;
    return &h->taps[tap - 1];
}

int32_t STREAM_queuefile(STREAMHANDLE handle, const char* name, uint32_t offset, uint32_t endId) {
    Header* h = Validate(handle);
    if (h == nullptr || name == nullptr) return 0;
    return QueueRequest(h, kFileKind, name, nullptr, offset, endId, h->greedy ? h->greedyPriority : h->normalPriority);
}

int32_t STREAM_queuemem(STREAMHANDLE handle, const void* address, uint32_t size, uint32_t endId) {
    Header* h = Validate(handle);
    if (h == nullptr || address == nullptr) return 0;
    if (size == 0) {
        // Up to and including the first chunk with the end id: found by walking the chunk headers.
        const auto* p = static_cast<const uint8_t*>(address);
        uint32_t at = 0;
        for (;;) {
            uint32_t word = QV::Endian::little_get(p + at + 4, 4);
            uint32_t s = word & 0xFFFFFFu;
            bool last = QV::Endian::little_get(p + at, 4) == endId;
            if ((word >> 24) != 0 || s < 8 || at + s < at) {
                at += 8;  // the chunk reader ends the request at this header
                break;
            }
            at += s;
            if (last) break;
        }
        size = at;
    }
    return QueueRequest(h, kMemoryKind, nullptr, address, size, endId, 0);
}

STREAMCHUNKHDR* STREAM_get(STREAMHANDLE handle) {
    Header* h = Validate(handle);
    if (h == nullptr) return nullptr;
    h->mutex.Lock();
    TAPSTRUCTtag& t = *handle;
    if (t.waiting == 0 || t.first == nullptr) {
        h->mutex.Unlock();
        return nullptr;
    }
    uint8_t* p = t.first;
    uint32_t size = ChunkSize(p);
    LittlePut(p + 4, size);
    t.waiting = t.waiting > size ? t.waiting - size : 0;
    t.first = t.waiting > 0 ? NextForTap(h, p + size, t.number) : nullptr;
    h->mutex.Unlock();
    return reinterpret_cast<STREAMCHUNKHDR*>(p);
}

void STREAM_release(STREAMHANDLE handle, STREAMCHUNKHDR* chunk) {
    Header* h = Validate(handle);
    auto* p = reinterpret_cast<uint8_t*>(chunk);
    if (h == nullptr || p == nullptr || p < h->curRingStart || p + 8 > h->ringEnd) return;
    h->mutex.Lock();
    uint32_t id = ChunkId(p);
    if (id == kStreamDroppedId || id == kStreamWrapId) {
        h->mutex.Unlock();
        return;
    }
    uint32_t size = ChunkSize(p);
    LittlePut(p, kStreamDroppedId);
    LittlePut(p + 4, size);
    bool wasAbove = h->usage >= h->greedyLevel;
    h->usage = h->usage > size ? h->usage - size : 0;
    ++h->releases;
    int32_t raise = 0;
    if (wasAbove && h->usage < h->greedyLevel) {
        h->greedy = true;
        raise = h->op;
    }
    bool restart = h->state == kStalled;
    if (restart) h->state = kRunning;
    int32_t priority = h->greedy ? h->greedyPriority : h->normalPriority;
    h->mutex.Unlock();
    if (raise != 0) FILESYS_priorityop(raise, h->greedyPriority);
    if (restart) Pump(h, Step::Fill, priority, 0);
}

void STREAM_cancelrequest(STREAMHANDLE handle, int32_t requestId) {
    Header* h = Validate(handle);
    if (h == nullptr || requestId < 256 || (requestId & 0xFF) >= h->requestCount) return;
    h->mutex.Lock();
    REQUESTSTRUCTtag* r = &h->requests[requestId & 0xFF];
    if (r->id != requestId || r->state == kFree || r->state == kCancelled) {
        h->mutex.Unlock();
        return;
    }
    if (r->state == kQueued) {
        FreeRequest(h, r);
        h->mutex.Unlock();
        return;
    }
    r->state = kCancelled;
    uint8_t* from = r == h->oldest ? h->consume : r->dataStart;
    uint8_t* to = h->parse;
    for (REQUESTSTRUCTtag* n = r->newer; n; n = n->newer) {
        if (n->state != kQueued) {
            to = n->dataStart;
            break;
        }
    }
    // Walk the ring from the consume point and drop this request's chunks that wait for a tap.
    bool in = false;
    for (uint8_t* p = h->consume; p != h->parse;) {
        if (p == from) in = true;
        if (p == to && p != from) in = false;
        uint32_t id = ChunkId(p);
        if (id == kStreamWrapId) {
            p = h->curRingStart;
            continue;
        }
        if (in && id != kStreamDroppedId && (ChunkWord(p) >> 24) != 0) DropWaiting(h, p);
        p += ChunkSize(p);
    }
    for (int32_t i = 0; i < h->tapCount; ++i) {
        TAPSTRUCTtag& t = h->taps[i];
        t.first = t.waiting > 0 ? NextForTap(h, h->consume, t.number) : nullptr;
    }
    ++h->releases;
    bool restart = h->state == kStalled;
    if (restart) h->state = kRunning;
    h->mutex.Unlock();
    if (restart) Pump(h, Step::Start, 50, 0);
}

void STREAM_kill(STREAMHANDLE handle) {
    Header* h = Validate(handle);
    if (h == nullptr) return;
    h->mutex.Lock();
    while (h->newest != nullptr && h->newest->state == kQueued) FreeRequest(h, h->newest);
    while (h->oldest != nullptr && h->oldest != h->current) FreeRequest(h, h->oldest);
    if (h->current != nullptr) h->current->state = kCancelled;
    for (int32_t i = 0; i < h->tapCount; ++i) {
        h->taps[i].waiting = 0;
        h->taps[i].first = nullptr;
    }
    h->usage = 0;
    for (uint8_t* p = h->consume; p != h->parse;) {
        uint32_t id = ChunkId(p);
        if (id == kStreamWrapId) {
            p = h->curRingStart;
            continue;
        }
        uint32_t size = ChunkSize(p);
        LittlePut(p, kStreamDroppedId);
        LittlePut(p + 4, size);
        p += size;
    }
    if (h->state == kStalled) {
        // No read is in flight: the stream goes idle now.
        if (h->current != nullptr) FreeRequest(h, h->current);
        h->current = nullptr;
        h->state = kIdle;
        if (h->parse == h->curRingStart) {
            h->curRingStart = h->consume = h->parse = h->readEnd = h->ringStart;
        } else {
            uintptr_t up = Up32(reinterpret_cast<uintptr_t>(h->parse));
            if (h->lastChunk != nullptr && up != reinterpret_cast<uintptr_t>(h->parse) &&
                up + 8 <= reinterpret_cast<uintptr_t>(h->ringEnd)) {
                uint32_t grown = static_cast<uint32_t>(up - reinterpret_cast<uintptr_t>(h->lastChunk));
                LittlePut(h->lastChunk + 4, grown);
                h->parse = reinterpret_cast<uint8_t*>(up);
            }
            h->readEnd = h->parse;
        }
    }
    h->mutex.Unlock();
}

int32_t STREAM_destroy(STREAMHANDLE handle) {
    Header* h = Validate(handle);
    if (h == nullptr) return 1;
    STREAM_kill(handle);
    for (;;) {
        h->mutex.Lock();
        bool busy = h->op != 0 || h->state == kRunning;
        h->mutex.Unlock();
        if (!busy) break;
        SYNCTASK_run();
        THREAD_yield(1);
    }
    h->magic = 0;
    h->mutex.Destroy();
    int32_t result = 0;
    if (h->file != nullptr) {
        int32_t op = FILESYS_close(h->file, 100, nullptr);
        FILESYS_waitop(op);
        result = static_cast<int32_t>(FILESYS_completeop64(op));
        h->file = nullptr;
    }
    return result;
}

void STREAM_setgreedylevel(STREAMHANDLE handle, uint32_t level) {
    Header* h = Validate(handle);
    if (h == nullptr) return;
    h->mutex.Lock();
    bool before = h->usage < h->greedyLevel;
    h->greedyLevel = level;
    bool after = h->usage < level;
    h->mutex.Unlock();
    if (before != after) STREAM_setgreedystate(handle, after);
}

void STREAM_setgreedystate(STREAMHANDLE handle, bool on) {
    Header* h = Validate(handle);
    if (h == nullptr) return;
    h->mutex.Lock();
    h->greedy = on;
    int32_t op = (on && h->state == kRunning) ? h->op : 0;
    h->mutex.Unlock();
    if (op != 0) FILESYS_priorityop(op, h->greedyPriority);
}

uint32_t STREAM_gettable(STREAMHANDLE handle) {
    Header* h = Validate(handle);
    if (h == nullptr) return 0;
    h->mutex.Lock();
    uint32_t w = handle->waiting;
    h->mutex.Unlock();
    return w;
}

int32_t STREAM_state(STREAMHANDLE handle) {
    Header* h = Validate(handle);
    return h != nullptr ? h->state : 0;
}

bool STREAM_isendofstream(STREAMHANDLE handle) {
    Header* h = Validate(handle);
    if (h == nullptr) return false;
    h->mutex.Lock();
    bool end = h->state == kIdle && handle->waiting == 0;
    h->mutex.Unlock();
    return end;
}

uint32_t STREAM_buffersize(STREAMHANDLE handle) {
    Header* h = Validate(handle);
    return h != nullptr ? static_cast<uint32_t>(h->ringEnd - h->ringStart) : 0;
}

uint32_t STREAM_getblocksize(STREAMHANDLE handle) {
    Header* h = Validate(handle);
    return h != nullptr ? h->blockSize : 0;
}

void STREAM_setblocksize(STREAMHANDLE handle, uint32_t size) {
    Header* h = Validate(handle);
    if (h != nullptr && size >= 32) h->blockSize = size & ~31u;
}
