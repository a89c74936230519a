// The blocking file calls of the save layer over the internal-storage library.
//
// One command block and one open-file record serve every call: a call issues its request, then runs the
// frame pump until the request's completion callback has stored the result word and set the done byte.
// The callbacks run on the storage thread, so both words are atomics.
#include <atomic>
#include <cstring>

#include "audio/GaudCycle.h"
#include "core/LLQuibFileIO.h"
#include "game/GOentry.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/ScreenMask.h"
#include "platform/base/Diag.h"
#include "platform/card/CARD.h"
#include "platform/nand/NAND.h"
#include "savegame/MemCard.h"
#include "savegame/QVGameList.h"
#include "savegame/SaveBanner.h"

// Turns the storage library's asynchronous requests into calls that return when the work is done,
// and translates its result codes into the save layer's own. Opening fills one shared file record
// that reading, writing and closing then use, so a file has to be closed before the next is
// opened, and even an existence test counts as an open. The flags in card.status steer the calls:
// mounting sets them, MC_ReadyTest reads them, and some failures clear or add flags. Device 0 is
// the internal storage; file requests for other device numbers end in MC_ProbeCard without
// reaching it.
MC_CardState card;
// Indexed by device and set by MC_ActOnErrorCode. Once entry 0 is set, MC_LoadFile_NAND and
// MC_DeleteFile_NAND refuse to work, while plain opens and writes do not look at it.
uint8_t sCardIsDead[2];

namespace {
// The record of the memory-card path (device numbers other than 0): only its present flag is ever kept.
MC_CardState sCardPathState;
}  // namespace

namespace {

// Both records must outlive the call that issues a request, because the library goes on using them
// until the callback runs; locals would not do.
NANDCommandBlock s_block;
NANDFileInfo s_info;

std::atomic<uint8_t> bOpenFile_NoProbe_NAND_Done, bCloseFile_NoProbe_NAND_Done, bCreateFile_NoProbe_Done,
    bWriteData_NoProbe_NAND_Done, bLoadFile_NAND_Done, bDeleteFile_NAND_Done, bRenameFile_NoProbe_NAND_Done,
    bProbeCard_NAND_Done;
std::atomic<int32_t> OpenFile_NoProbe_NAND_Result, CloseFile_NoProbe_NAND_Result, CreateFile_NoProbe_Result,
    WriteData_NoProbe_NAND_Result, LoadFile_NAND_Result, DeleteFile_NAND_Result, RenameFile_NoProbe_NAND_Result,
    ProbeCard_NAND_Result;

// The probe's answers arrive after the request call has returned, so they need static storage.
// MC_ProbeCard_NAND copies the byte count to card only on success.
uint32_t sProbeFreeBytes, sProbeFreeInodes;

void MC_OpenFile_NoProbe_NAND_Callback(int32_t result, NANDCommandBlock*) {
    // The result goes in before the done byte, here and in each callback below. In the other order
    // the waiting side could see the byte set and read the result of an earlier request.
    OpenFile_NoProbe_NAND_Result.store(result);
    bOpenFile_NoProbe_NAND_Done.store(1);
}
void MC_CloseFile_NoProbe_NAND_Callback(int32_t result, NANDCommandBlock*) {
    CloseFile_NoProbe_NAND_Result.store(result);
    bCloseFile_NoProbe_NAND_Done.store(1);
}
void MC_CreateFile_NoProbe_Callback(int32_t result, NANDCommandBlock*) {
    CreateFile_NoProbe_Result.store(result);
    bCreateFile_NoProbe_Done.store(1);
}
void WriteData_NoProbe_NAND_CAllback(int32_t result, NANDCommandBlock*) {
    WriteData_NoProbe_NAND_Result.store(result);
    bWriteData_NoProbe_NAND_Done.store(1);
}
void MC_LoadFile_NAND_Callback(int32_t result, NANDCommandBlock*) {
    LoadFile_NAND_Result.store(result);
    bLoadFile_NAND_Done.store(1);
}
void DeleteFile_NAND_Callback(int32_t result, NANDCommandBlock*) {
    DeleteFile_NAND_Result.store(result);
    bDeleteFile_NAND_Done.store(1);
}
void MC_RenameFile_NoProbe_NAND_Callback(int32_t result, NANDCommandBlock*) {
    RenameFile_NoProbe_NAND_Result.store(result);
    bRenameFile_NoProbe_NAND_Done.store(1);
}
void MC_ProbeCard_NAND_Callback(int32_t result, NANDCommandBlock*) {
    ProbeCard_NAND_Result.store(result);
    bProbeCard_NAND_Done.store(1);
}

// The game's pump: audio, file service, reset latch and a 5 ms yield; a write also draws one interface
// frame so that the saving message keeps moving.
void DefaultPump(bool drawFrame) {
    if (drawFrame) {
        Displ_FrameStart();
        GO_vSetGenericFrameStates();
        GO_vRenderZifTest();
        Displ_FrameEnd();
        Displ_SwapScreens();
        DL_vDisplayAllDisplayLists();
        GO_vSwapAllBuffers();
    }
    GO_vMinimalMainLoop();
}

MC_WaitPump sPump = DefaultPump;

// FileStep adds a File_Update to each turn of the wait, Frame asks the pump to draw, and Plain
// does neither.
enum class Pump { Plain, FileStep, Frame };

// Polls a done byte until its callback has run. There is no time-out: the storage always answers.
void Wait(const std::atomic<uint8_t>& done, Pump kind) {
    // If the callback has already run, the loop is skipped and the result can be read at once.
    while (!done.load()) {
        Gaud_Cycle();
        if (kind == Pump::FileStep) File_Update();
        sPump(kind == Pump::Frame);
    }
}

// ---- result mapping per operation ---------------------------------------------------------------------------

int32_t MapOpen(int32_t r) {
    switch (r) {
    case NAND_RESULT_OK: return MC_RESULT_OK;
    case NAND_RESULT_ACCESS: return MC_RESULT_ACCESS_DENIED;
    case NAND_RESULT_NOEXISTS: return MC_RESULT_NO_FILE;
    default: return MC_RESULT_OTHER;
    }
}

int32_t MapClose(int32_t r) {
    // These failures share one code because CloseNAND reacts to it by marking the storage as
    // absent.
    switch (r) {
    case NAND_RESULT_OK: return MC_RESULT_OK;
    case NAND_RESULT_CORRUPT:
    case NAND_RESULT_INVALID:
    case NAND_RESULT_UNKNOWN:
    case NAND_RESULT_FATAL_ERROR: return MC_RESULT_NOT_ANSWERING;
    default: return MC_RESULT_OTHER;
    }
}

int32_t MapCreate(int32_t r) {
    // Busy and corrupt results share the code for an existing file, so MC_RESULT_EXISTS from a
    // create does not prove that the name is taken. Likewise, denied access is reported as no
    // room.
    switch (r) {
    case NAND_RESULT_OK: return MC_RESULT_OK;
    case NAND_RESULT_ACCESS:
    case NAND_RESULT_ALLOC_FAILED: return MC_RESULT_NO_ROOM;
    case NAND_RESULT_BUSY:
    case NAND_RESULT_CORRUPT:
    case NAND_RESULT_EXISTS: return MC_RESULT_EXISTS;
    default: return MC_RESULT_OTHER;
    }
}

int32_t MapRead(int32_t r) {
    // There is no case for success: a read returns its byte count, and MC_LoadFile_NAND handles
    // every count from 0 up before it calls this.
    switch (r) {
    case NAND_RESULT_ACCESS:
    case NAND_RESULT_ALLOC_FAILED:
    case NAND_RESULT_BUSY:
    case NAND_RESULT_ECC_CRIT:
    case NAND_RESULT_INVALID:
    case NAND_RESULT_UNKNOWN:
    case NAND_RESULT_FATAL_ERROR: return MC_RESULT_READ_FAILED;
    // Corrupt contents get the same code as a truncated file, which lets the settings restore and
    // the clean-up of damaged files act on both.
    case NAND_RESULT_CORRUPT: return MC_RESULT_DAMAGED;
    default: return MC_RESULT_OTHER;
    }
}

int32_t MapDelete(int32_t r) {
    switch (r) {
    case NAND_RESULT_OK: return MC_RESULT_OK;
    case NAND_RESULT_ACCESS: return MC_RESULT_ACCESS_DENIED;
    case NAND_RESULT_NOEXISTS: return MC_RESULT_NO_FILE;
    case NAND_RESULT_ALLOC_FAILED:
    case NAND_RESULT_BUSY:
    case NAND_RESULT_CORRUPT:
    case NAND_RESULT_INVALID:
    case NAND_RESULT_OPENFD:
    case NAND_RESULT_UNKNOWN:
    case NAND_RESULT_FATAL_ERROR: return MC_RESULT_NOT_ACCEPTED;
    default: return MC_RESULT_OTHER;
    }
}

int32_t MapRename(int32_t r) {
    switch (r) {
    case NAND_RESULT_OK: return MC_RESULT_OK;
    case NAND_RESULT_ACCESS: return MC_RESULT_ACCESS_DENIED;
    case NAND_RESULT_EXISTS: return MC_RESULT_EXISTS;
    // An invalid request is treated like a missing file.
    case NAND_RESULT_INVALID:
    case NAND_RESULT_NOEXISTS: return MC_RESULT_NO_FILE;
    case NAND_RESULT_ALLOC_FAILED:
    case NAND_RESULT_BUSY:
    case NAND_RESULT_CORRUPT:
    case NAND_RESULT_OPENFD:
    case NAND_RESULT_UNKNOWN:
    // Unlike the other mappings this one changes state: the error flag stays in card.status until
    // a mount rewrites it. MC_ActOnErrorCode takes the returned code as the sign of a dead device.
    case NAND_RESULT_FATAL_ERROR: card.status |= MC_STATUS_IO_ERROR; return MC_RESULT_DEVICE_FAILED;
    default: return MC_RESULT_OTHER;
    }
}

bool IsDevice0(int32_t device) { return device == 0; }

int32_t OpenNAND(const char* name) {
    // Cleared before the request is issued, as in every call below. The callback may run before
    // the request call returns, and clearing the byte afterwards would erase that completion and
    // leave Wait looping forever.
    bOpenFile_NoProbe_NAND_Done.store(0);
    // A refused request is not waited for, since no completion would set the done byte. Read and
    // write access together let one open serve both kinds of transfer.
    if (NANDOpenAsync(name, &s_info, NAND_ACCESS_RW, MC_OpenFile_NoProbe_NAND_Callback, &s_block) != NAND_RESULT_OK)
        return MC_RESULT_NOT_ANSWERING;
    Wait(bOpenFile_NoProbe_NAND_Done, Pump::FileStep);
    return MapOpen(OpenFile_NoProbe_NAND_Result.load());
}

int32_t CloseNAND() {
    bCloseFile_NoProbe_NAND_Done.store(0);
    if (NANDCloseAsync(&s_info, MC_CloseFile_NoProbe_NAND_Callback, &s_block) != NAND_RESULT_OK)
        return MC_RESULT_NOT_ANSWERING;
    Wait(bCloseFile_NoProbe_NAND_Done, Pump::FileStep);
    int32_t code = MapClose(CloseFile_NoProbe_NAND_Result.load());
    // With the flag gone MC_ReadyTest answers MC_RESULT_NO_DEVICE, until a mount or a probe sets
    // it again.
    if (code == MC_RESULT_NOT_ANSWERING) card.status &= ~MC_STATUS_PRESENT;
    return code;
}

}  // namespace

MC_WaitPump MC_SetWaitPump(MC_WaitPump pump) {
    // The old pump is returned so that the caller can put it back later; passing null selects the
    // default pump.
    MC_WaitPump old = sPump;
    sPump = pump ? pump : DefaultPump;
    return old;
}

// ---- Run and mode ----------------------------------------------------------------------------------------

void MC_Init() {
    NANDInit();
    // The buffers come from MC_OpenONCE, which must have run before. No second set is allocated:
    // these pointers share the images, and only the settings image is cleared here.
    pTempSaveFileSettingsData = pSaveFileSettingsData;
    pTempSaveFileUserData = pSaveFileUserData;
    pTempSaveFileReplayData = pSaveFileReplayData;
    if (pSaveFileSettingsData) std::memset(pSaveFileSettingsData, 0, kMCSettingsSize);
}

void MC_DeInit() {
    MC_FreeBannerChunks();
    MC_FreeQVGameList();
    // Only the pointers are dropped; the buffers stay reachable through the pSaveFile pointers.
    // With these at null, MC_CheckFile_NoProbe refuses to load and MC_DeleteDamagedFiles_NAND
    // judges no file by its contents.
    pTempSaveFileSettingsData = nullptr;
    pTempSaveFileUserData = nullptr;
    pTempSaveFileReplayData = nullptr;
}

// ---- Device --------------------------------------------------------------------------------------------------

int32_t MC_ReadyTest(int32_t, int32_t) {
    // The first missing flag decides the answer, so a status of 0 reports no device, not merely an
    // unmounted one.
    if (!(card.status & MC_STATUS_PRESENT)) return MC_RESULT_NO_DEVICE;
    if (!(card.status & MC_STATUS_READY)) return MC_RESULT_NOT_READY;
    if (!(card.status & MC_STATUS_MOUNTED)) return MC_RESULT_NOT_MOUNTED;
    return MC_RESULT_OK;
}

int32_t MC_MountCard_NAND(int32_t, int32_t) {
    // Read before the status is reset below, because the return value depends on it.
    const bool wasMounted = (card.status & MC_STATUS_MOUNTED) != 0;
    card.freeFiles = 0;
    card.freeBlocks = 0;
    // Also wipes the error flags left by an earlier rename or probe.
    card.status = 0;
    card.spaceCheck = 0;
    // Set before the storage has answered, because the count below tests files through
    // MC_FileExists, which needs all three flags. Without them every file would look missing and
    // the space check would ask for the full set.
    card.status = MC_STATUS_PRESENT | MC_STATUS_MOUNTED | MC_STATUS_READY;
    card.blockSize = 0x4000;
    uint32_t bytes = 0, inodes = 0;
    if (NANDFreeBlocks(&bytes, &inodes) != NAND_RESULT_OK) {
        card.status &= ~(MC_STATUS_PRESENT | MC_STATUS_READY);
        return MC_RESULT_DEVICE_FAILED;
    }
    int32_t files = 0, blocks = 0;
    MC_NAND_GetNumberOfFilesToWrite(&files, &blocks);
    uint32_t answer = 0;
    // Asks whether the files still missing would fit, not the whole set, so files and placeholders
    // already stored cost nothing.
    if (NANDCheck(static_cast<uint32_t>(blocks), static_cast<uint32_t>(files), &answer) != NAND_RESULT_OK) {
        card.status &= ~(MC_STATUS_PRESENT | MC_STATUS_READY);
        return MC_RESULT_DEVICE_FAILED;
    }
    card.spaceCheck = answer;
    // A nonzero answer means that the missing files do not fit, so the free space is reported as 0
    // even if some is left.
    if (answer != 0) bytes = inodes = 0;
    // Rounds up to blocks of 0x4000 bytes: 0x8001 bytes count as 3 blocks.
    card.freeBlocks = static_cast<int32_t>((bytes + 0x3FFFu) / 0x4000u);
    card.freeFiles = static_cast<int32_t>(inodes);
    // Both codes mean success. MC_CheckFile uses the difference to unmount only what it mounted
    // itself.
    return wasMounted ? MC_RESULT_ALREADY_MOUNTED : MC_RESULT_OK;
}

int32_t MC_MountCard(int32_t device, int32_t slot) {
    if (!IsDevice0(device)) return MC_ProbeCard(device, slot);
    return MC_MountCard_NAND(device, slot);
}

int32_t MC_UnmountCard(int32_t device, int32_t) {
    // Clears the mounted flag only, so a later probe still finds the device present. The answer is
    // OK for every device number.
    if (IsDevice0(device)) card.status &= ~MC_STATUS_MOUNTED;
    return MC_RESULT_OK;
}

int32_t MC_ProbeCard_NAND(int32_t, int32_t) {
    // Set before the storage answers and kept if the probe fails. This also brings back a device
    // that a failed close had marked absent.
    card.status |= MC_STATUS_PRESENT;
    bProbeCard_NAND_Done.store(0);
    if (NANDFreeBlocksAsync(&sProbeFreeBytes, &sProbeFreeInodes, MC_ProbeCard_NAND_Callback, &s_block) != NAND_RESULT_OK)
        return MC_RESULT_NOT_ANSWERING;
    Wait(bProbeCard_NAND_Done, Pump::FileStep);
    if (ProbeCard_NAND_Result.load() == NAND_RESULT_OK) {
        card.freeBytes = sProbeFreeBytes;
        return MC_RESULT_OK;
    }
    // The flag remains after a later successful probe; mounting clears it.
    card.status |= MC_STATUS_QUERY_FAILED;
    return MC_RESULT_QUERY_FAILED;
}

int32_t MC_ProbeCard(int32_t device, int32_t slot) {
    if (IsDevice0(device)) return MC_ProbeCard_NAND(device, slot);
    // The memory-card path: no card is ever found.
    sCardPathState.status &= ~MC_STATUS_PRESENT;
    return MC_RESULT_NOT_ANSWERING;
}

int32_t MC_FormatCard_GC(int32_t device, int32_t slot) {
    if (!IsDevice0(device)) return MC_ProbeCard(device, slot);
    if (!(card.status & MC_STATUS_PRESENT)) return MC_RESULT_NO_DEVICE;
    if (!(card.status & MC_STATUS_MOUNTED)) return MC_RESULT_NOT_MOUNTED;
    // Erases nothing: for device 0 it checks that the storage answers and then sets the ready
    // flag.
    int32_t r = MC_ProbeCard_NAND(device, slot);
    if (r != MC_RESULT_OK) return r;
    card.status |= MC_STATUS_READY;
    return MC_RESULT_OK;
}

// ---- Files ---------------------------------------------------------------------------------------------------

int32_t MC_OpenFile_NoProbe(int32_t device, int32_t slot, const char* name, void*) {
    if (!IsDevice0(device)) return MC_ProbeCard(device, slot);
    // A missing name counts as a missing file, so MC_FileExists reports null as absent.
    if (!name) return MC_RESULT_NO_FILE;
    return OpenNAND(name);
}

int32_t MC_CloseFile_NoProbe(int32_t device, int32_t slot, void*) {
    if (!IsDevice0(device)) return MC_ProbeCard(device, slot);
    return CloseNAND();
}

int32_t MC_CreateFile_NoProbe(int32_t device, int32_t slot, const char* name, uint32_t, void*) {
    if (!IsDevice0(device)) return MC_ProbeCard(device, slot);
    bCreateFile_NoProbe_Done.store(0);
    // The size argument is not used: the file starts empty and grows with the write. If the save
    // stops in between, the empty file stays and later loads as damaged.
    if (NANDCreateAsync(name, NAND_PERM_OWNER_READ | NAND_PERM_OWNER_WRITE, 0, MC_CreateFile_NoProbe_Callback,
                        &s_block) != NAND_RESULT_OK)
        return MC_RESULT_NOT_ACCEPTED;
    Wait(bCreateFile_NoProbe_Done, Pump::FileStep);
    return MapCreate(CreateFile_NoProbe_Result.load());
}

int32_t MC_WriteData_NoProbe(int32_t device, int32_t slot, void*, const void* data, uint32_t size, uint32_t) {
    if (!IsDevice0(device)) return MC_ProbeCard(device, slot);
    bWriteData_NoProbe_NAND_Done.store(0);
    // Writes to the file opened last, at its current position, which is the start right after an
    // open. The offset argument is not used.
    if (NANDWriteAsync(&s_info, data, size, WriteData_NoProbe_NAND_CAllback, &s_block) != NAND_RESULT_OK)
        return MC_RESULT_NOT_ACCEPTED;
    Wait(bWriteData_NoProbe_NAND_Done, Pump::Frame);
    const int32_t r = WriteData_NoProbe_NAND_Result.load();
    // A successful write returns its byte count, so only the full size counts as OK.
    if (r == static_cast<int32_t>(size)) return MC_RESULT_OK;
    // A write that moved fewer bytes than asked, none included, left the file incomplete: it failed.
    if (r >= 0) Diag_Printf("save: a write stored %d of its %u bytes; the save failed", r, size);
    return MC_RESULT_NOT_ACCEPTED;
}

int32_t MC_RenameFile_NoProbe(int32_t device, int32_t slot, const char* from, const char* to) {
    if (!IsDevice0(device)) return MC_ProbeCard(device, slot);
    bRenameFile_NoProbe_NAND_Done.store(0);
    if (NANDMoveAsync(from, to, MC_RenameFile_NoProbe_NAND_Callback, &s_block) != NAND_RESULT_OK)
        return MC_RESULT_NOT_ANSWERING;
    // Waiting here matters to the restore, which reports success only when the backup really
    // carries its new name.
    Wait(bRenameFile_NoProbe_NAND_Done, Pump::FileStep);
    return MapRename(RenameFile_NoProbe_NAND_Result.load());
}

int32_t MC_LoadFile_NAND(int32_t device, int32_t slot, const char* name, void* buffer, uint32_t size) {
    // Tested before any request, so a device marked dead is not asked again.
    if (sCardIsDead[0]) return MC_RESULT_DEVICE_FAILED;
    int32_t r = MC_ReadyTest(device, slot);
    if (r != MC_RESULT_OK) return r;
    r = MC_ProbeCard_NAND(device, slot);
    if (r != MC_RESULT_OK) return r;
    r = OpenNAND(name);
    if (r != MC_RESULT_OK) return r;
    bLoadFile_NAND_Done.store(0);
    if (NANDReadAsync(&s_info, buffer, size, MC_LoadFile_NAND_Callback, &s_block) != NAND_RESULT_OK) {
        // The file was opened above, so it is closed before giving up, and the shared record is
        // free for the next open.
        CloseNAND();
        return MC_RESULT_NOT_ACCEPTED;
    }
    Wait(bLoadFile_NAND_Done, Pump::Plain);
    const int32_t read = LoadFile_NAND_Result.load();
    // Closing comes before the read is judged, so each way out below leaves no file open.
    const int32_t closed = CloseNAND();
    // A full read still returns the close's result, so a failed close turns it into an error. A
    // size of 0 never succeeds, even when 0 bytes were read.
    if (read == static_cast<int32_t>(size) && size > 0) return closed;
    if (read >= 0) {
        // An empty or truncated file: damaged, so it is neither trusted nor hidden from the summaries.
        Diag_Printf("save: %s holds %d of its %u bytes; it counts as damaged", name, read, size);
        return MC_RESULT_DAMAGED;
    }
    return MapRead(read);
}

int32_t MC_LoadFile(int32_t device, int32_t slot, const char* name, void* buffer, uint32_t size, int32_t) {
    if (!IsDevice0(device)) return MC_ProbeCard(device, slot);
    if (!name || !buffer) return MC_RESULT_NOT_ACCEPTED;
    return MC_LoadFile_NAND(device, slot, name, buffer, size);
}

int32_t MC_FileExists(int32_t device, int32_t slot, const char* name) {
    int32_t r = MC_ReadyTest(device, slot);
    if (r != MC_RESULT_OK) return r;
    // This name is not looked up by opening a file. The listed codes count as existing, DAMAGED
    // among them, so a file in that state is still reported as there.
    if (name && std::strcmp(name, kMCBioName) == 0) {
        r = QVNexo_MCFileStatus(device, slot);
        if (r == -43 || r == -44 || r == MC_RESULT_DAMAGED) return MC_RESULT_OK;
        return r;
    }
    // Existence is tested by opening and closing the file. This reuses the shared record, so the
    // call must not be made while another file is open.
    r = MC_OpenFile_NoProbe(device, slot, name, nullptr);
    if (r != MC_RESULT_OK) return r;
    return MC_CloseFile_NoProbe(device, slot, nullptr);
}

int32_t MC_DeleteFile_NAND(int32_t device, int32_t slot, const char* name) {
    // Without a name there is nothing to delete, and that counts as success.
    if (!name) return MC_RESULT_OK;
    int32_t r = MC_ReadyTest(device, slot);
    if (r != MC_RESULT_OK) return r;
    // A missing file gives MC_RESULT_NO_FILE, which callers such as MC_SaveFile accept when they
    // only want the name gone.
    r = MC_FileExists(device, slot, name);
    if (r != MC_RESULT_OK) return r;
    if (sCardIsDead[0]) return MC_RESULT_DEVICE_FAILED;
    r = MC_ReadyTest(device, slot);
    if (r != MC_RESULT_OK) return r;
    r = MC_ProbeCard_NAND(device, slot);
    if (r != MC_RESULT_OK) return r;
    // This file is never deleted here; the refusal comes only after the existence test.
    if (std::strcmp(name, kMCBioName) == 0) return MC_RESULT_NOT_ACCEPTED;
    bDeleteFile_NAND_Done.store(0);
    if (NANDDeleteAsync(name, DeleteFile_NAND_Callback, &s_block) != NAND_RESULT_OK) return MC_RESULT_NOT_ACCEPTED;
    Wait(bDeleteFile_NAND_Done, Pump::Plain);
    return MapDelete(DeleteFile_NAND_Result.load());
}

int32_t MC_DeleteFile(int32_t device, int32_t slot, const char* name) {
    if (!IsDevice0(device)) return MC_ProbeCard(device, slot);
    return MC_DeleteFile_NAND(device, slot, name);
}

int32_t MC_GetFileLength_NAND(const char* name, uint32_t* length) {
    if (!name || !length) return MC_RESULT_NOT_ACCEPTED;
    int32_t r = OpenNAND(name);
    if (r != MC_RESULT_OK) return r;
    const int32_t got = NANDGetLength(&s_info, length);
    // Closes even if the length query failed. That failure then gives MC_RESULT_OTHER; otherwise
    // the close's result is returned.
    r = CloseNAND();
    return got == NAND_RESULT_OK ? r : MC_RESULT_OTHER;
}

int32_t MC_GetFileStatus_NoProbe(int32_t device, int32_t slot, int32_t, void*) {
    if (!IsDevice0(device)) return MC_ProbeCard(device, slot);
    // Device 0 keeps no status records here, so a query finds none, while setting or updating one
    // succeeds without touching the storage.
    return MC_RESULT_NO_FILE;
}

int32_t MC_SetFileStatus_NoProbe(int32_t device, int32_t slot, int32_t, void*) {
    if (!IsDevice0(device)) return MC_ProbeCard(device, slot);
    return MC_RESULT_OK;
}

int32_t MC_UpdateFileStatus(int32_t device, int32_t slot, const char*) {
    if (!IsDevice0(device)) return MC_ProbeCard(device, slot);
    return MC_RESULT_OK;
}

void MC_ActOnErrorCode(int32_t device, int32_t, int32_t code) {
    // The range test keeps the index within the two entries. Codes other than
    // MC_RESULT_DEVICE_FAILED leave the device usable.
    if (code == MC_RESULT_DEVICE_FAILED && device >= 0 && device < 2) sCardIsDead[device] = 1;
}

void MC_PrintErrorString(int32_t, int32_t, int32_t) {}

void MC_DetachCallback(int32_t device, int32_t result) {
    // Only the mounted flag goes, so the next file call has to wait for a new mount before
    // MC_ReadyTest lets it through.
    if (result == MC_RESULT_NOT_ANSWERING && IsDevice0(device)) card.status &= ~MC_STATUS_MOUNTED;
}
