#include "core/dvd_device.h"

#include <cstring>

#include "platform/base/Diag.h"

NullFileDriver nulldrv;
RevDvdFileDeviceDriver libdevice;

namespace {

// The read in progress: only the disc device's worker reads, one read at a time.
struct CurRead {
    int32_t state;  // 1 small, 2 aligning head, 3 direct, 4 bounce, 5 finished
    uint8_t* dest;
    uint32_t position;
    uint32_t count;
    alignas(32) uint8_t bounce[kDvdBounceSize];
};
CurRead gCurRead;

OSMessage sReadMessages[32];
OSMessageQueue ReadFileThreadMsgQ;

// Set by the worker while its transfer is being issued: an idle drive carries the transfer out at once
// on the issuing thread, and its completion then leaves the result here instead of posting it to the
// queue that the same thread would read straight back (two trips through the kernel lock a block).
thread_local bool tIssuingTransfer = false;
thread_local bool tResultHere = false;
thread_local int32_t tResult = 0;

// Runs on the drive's side: only posts the result.
void AyncDVDCallback(int32_t result, DVDFileInfo*) {
    if (tIssuingTransfer) {
        tResult = result;
        tResultHere = true;
        return;
    }
    OSSendMessage(&ReadFileThreadMsgQ, reinterpret_cast<OSMessage>(static_cast<intptr_t>(result)),
                  OS_MESSAGE_NOBLOCK);
}

bool DriveUsable(int32_t status) {
    return status == DVD_STATE_END || status == DVD_STATE_BUSY || status == DVD_STATE_PAUSING;
}

void WaitForUsableDrive() {
    while (!DriveUsable(DVDGetDriveStatus())) THREAD_yield(100);
}

// One transfer, issued again after a failure once the drive is usable. False when every attempt
// failed.
bool Transfer(DVDFileInfo* info, void* addr, uint32_t length, uint32_t offset) {
    for (int attempt = 0; attempt <= kDvdTransferRetries; ++attempt) {
        int32_t result = -1;
        tIssuingTransfer = true;
        tResultHere = false;
        const BOOL issued = DVDReadAsyncPrio(info, addr, static_cast<int32_t>(length), static_cast<int32_t>(offset),
                                             AyncDVDCallback, DVD_PRIO_MEDIUM);
        tIssuingTransfer = false;
        if (issued && tResultHere) {
            result = tResult;
        } else if (issued) {
            OSMessage msg = nullptr;
            OSReceiveMessage(&ReadFileThreadMsgQ, &msg, OS_MESSAGE_BLOCK);
            result = static_cast<int32_t>(reinterpret_cast<intptr_t>(msg));
        }
        if (result == static_cast<int32_t>(length)) return true;
        Diag_Printf("dvd: transfer of %u bytes at %u failed (%d)%s", length, offset, result,
                    attempt < kDvdTransferRetries ? "; issuing it again" : "; giving up");
        WaitForUsableDrive();
    }
    return false;
}

}  // namespace

bool RevDvdFileDeviceDriver::Init() {
    int32_t count = gFileSysOpts.handles > 0 ? gFileSysOpts.handles : 0;
    mHandles =
        static_cast<DvdFileHandle*>(FILEI_alloc(static_cast<uint32_t>(count * sizeof(DvdFileHandle)), 32,
                                                true, "DVD File Handles", "dvd_device.cpp", __LINE__));
    mHandleCount = mHandles != nullptr ? count : 0;
    if (mHandles != nullptr) std::memset(static_cast<void*>(mHandles), 0, count * sizeof(DvdFileHandle));
    mFreeMutex.Create();
    mFreeHead = mFreeTail = nullptr;
    mFreeCount = 0;
    for (int32_t i = 0; i < mHandleCount; ++i) {
        DvdFileHandle* h = &mHandles[i];
        h->next = nullptr;
        if (mFreeTail) mFreeTail->next = h; else mFreeHead = h;
        mFreeTail = h;
        ++mFreeCount;
    }
    OSInitMessageQueue(&ReadFileThreadMsgQ, sReadMessages, 32);
    return true;
}

void RevDvdFileDeviceDriver::Restore() {
    FILEI_free(mHandles);
    mHandles = nullptr;
    mHandleCount = 0;
    mFreeHead = mFreeTail = nullptr;
    mFreeCount = 0;
}

DvdFileHandle* RevDvdFileDeviceDriver::Handle(int32_t handle) {
    if (handle < 0 || handle >= mHandleCount) return nullptr;
    return &mHandles[handle];
}

int32_t RevDvdFileDeviceDriver::Open(const char* name, uint32_t, FILESYSHANDLE**) {
    if (name == nullptr) return -1;
    char path[256];
    size_t len = std::strlen(name);
    if (len >= sizeof path) {
        Diag_Printf("dvd: path too long: %s", name);
        return -1;
    }
    for (size_t i = 0; i <= len; ++i) path[i] = name[i] == '\\' ? '/' : name[i];
    const char* p = path;
    if (len >= 4 && (p[0] | 0x20) == 'd' && (p[1] | 0x20) == 'v' && (p[2] | 0x20) == 'd' && p[3] == ':') p += 4;
    // The separator after the device name, or the one that begins the path.
    if (*p != 0) ++p;

    mFreeMutex.Lock();
    DvdFileHandle* h = mFreeHead;
    if (h != nullptr) {
        mFreeHead = h->next;
        if (mFreeHead == nullptr) mFreeTail = nullptr;
        --mFreeCount;
    }
    mFreeMutex.Unlock();
    if (h == nullptr) {
        Diag_Printf("dvd: no file handle free for %s", name);
        return -1;
    }
    std::memset(static_cast<void*>(h), 0, sizeof *h);
    int32_t entry = DVDConvertPathToEntrynum(p);
    if (entry < 0 || !DVDFastOpen(entry, &h->info)) {
        Close(static_cast<int32_t>(h - mHandles) | 0x40000000);
        return -1;
    }
    h->size = h->info.length;
    return static_cast<int32_t>(h - mHandles);
}

void RevDvdFileDeviceDriver::Close(int32_t handle) {
    // The high flag marks a handle whose file never opened.
    bool opened = (handle & 0x40000000) == 0;
    DvdFileHandle* h = Handle(handle & ~0x40000000);
    if (h == nullptr) return;
    if (opened) DVDClose(&h->info);
    std::memset(static_cast<void*>(h), 0, sizeof *h);
    mFreeMutex.Lock();
    if (mFreeTail) mFreeTail->next = h; else mFreeHead = h;
    mFreeTail = h;
    ++mFreeCount;
    mFreeMutex.Unlock();
}

uint64_t RevDvdFileDeviceDriver::Seek(int32_t handle, uint64_t position, int32_t origin, DeviceDriver*, int32_t) {
    DvdFileHandle* h = Handle(handle);
    if (h == nullptr) return position;
    uint32_t p32 = position > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(position);
    switch (origin) {
        case 0: h->position = p32; break;
        case 1: h->position += p32; break;
        case 2: h->position = h->size - p32; break;
        default: break;
    }
    return position;
}

uint64_t RevDvdFileDeviceDriver::Getsize(int32_t handle) {
    DvdFileHandle* h = Handle(handle);
    return h != nullptr ? h->size : 0;
}

uint32_t RevDvdFileDeviceDriver::Read(int32_t handle, void* buffer, uint32_t size, DeviceDriver*, int32_t) {
    DvdFileHandle* h = Handle(handle);
    if (h == nullptr || buffer == nullptr) return 0;
    CurRead& r = gCurRead;
    uint32_t n = h->position >= h->size ? 0 : (size < h->size - h->position ? size : h->size - h->position);
    r.dest = static_cast<uint8_t*>(buffer);
    r.position = h->position;
    r.count = n;
    uint32_t delivered = 0;
    const uint32_t offsetInUnit = r.position & 31;
    const uintptr_t destEndDown = (reinterpret_cast<uintptr_t>(r.dest) + n) & ~uintptr_t{31};
    bool first = true;
    while (delivered < n) {
        uint32_t remaining = n - delivered;
        uintptr_t d = reinterpret_cast<uintptr_t>(r.dest);
        void* addr;
        uint32_t from, length, take, copyFrom = 0;
        if (first && n < 32) {
            r.state = 1;
            from = r.position & ~31u;
            length = ((r.position + n + 31) & ~31u) - from;
            addr = r.bounce;
            take = n;
            copyFrom = offsetInUnit;
        } else if (first && offsetInUnit != 0) {
            r.state = 2;
            from = r.position & ~31u;
            length = 32;
            addr = r.bounce;
            take = 32 - offsetInUnit;
            copyFrom = offsetInUnit;
        } else if ((d & 31) == 0 && d < destEndDown) {
            r.state = 3;
            uintptr_t span = destEndDown - d;
            if (span > 0x40000000u) span = 0x40000000u;
            from = r.position;
            length = static_cast<uint32_t>(span);
            addr = r.dest;
            take = length;
        } else {
            r.state = 4;
            uint32_t up = (remaining + 31) & ~31u;
            from = r.position;
            length = up < kDvdBouncePiece ? up : kDvdBouncePiece;
            addr = r.bounce;
            take = remaining < kDvdBouncePiece ? remaining : kDvdBouncePiece;
        }
        first = false;
        if (!Transfer(&h->info, addr, length, from)) {
            Diag_Printf("dvd: read of %u bytes at %u stopped after %u bytes", n, h->position, delivered);
            break;
        }
        if (addr == r.bounce) std::memcpy(r.dest, r.bounce + copyFrom, take);
        r.dest += take;
        r.position += take;
        delivered += take;
    }
    r.state = 5;
    WaitForUsableDrive();
    h->position += delivered;
    return delivered;
}
