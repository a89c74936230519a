// The save-file set: names and sizes, the presence map, placeholders that reserve room, writing a file,
// the settings file's backup check and restore, and the check word that every save image carries.
#include <cstdio>
#include <cstring>

#include "core/GolfAllocator.h"
#include "platform/base/Diag.h"
#include "platform/card/CARD.h"
#include "savegame/MemCard.h"
#include "savegame/MemCardActions.h"
#include "savegame/SaveBanner.h"
#include "savegame/SaveImages.h"

// Keeps a fixed set of save files on the internal storage and judges whether they are whole.
// MC_OpenONCE has to run first: it allocates the image buffers and fills the table behind every
// check word. A main save through MC_SaveFile reserves the empty places with files whose names end
// in an underscore, writes its own file, checks the settings file and only then replaces the
// banner. Presence is found by opening each file, so the counts and repairs need a mounted device.
// The name buffer for placeholders and the image buffers are shared, and a later call overwrites
// them.
uint8_t MC_GCusedFiles[MC_MAP_SIZE];
uint8_t* pSaveFileSettingsData;
uint8_t* pSaveFileUserData;
uint8_t* pSaveFileReplayData;
// MC_Init points these three at the same buffers as the pointers above, so loading a file in order
// to check it writes over the matching image.
uint8_t* pTempSaveFileSettingsData;
uint8_t* pTempSaveFileUserData;
uint8_t* pTempSaveFileReplayData;
char gFilenameBuf[24];
char gFilenameTempBuf[24];
char WiiDummyName[128];
// Holds zeros until MC_FillCRCTable runs; with such a table MC_CheckSum would return 0xFFFFFFFF
// for any input of four bytes or more, so different images would look alike.
uint32_t crcTable[256];

namespace {

// The class tag is chained behind the alignment tag, so one argument carries both. Returns null
// when the allocator gives nothing; otherwise the image starts as zeros.
uint8_t* AllocImage(uint32_t size) {
    const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    const QV::TagValuePair tags(QV::kTagAlignment, 32, &cls);
    auto* p = static_cast<uint8_t*>(gGolfAllocator.Alloc(size, tags));
    if (p) std::memset(p, 0, size);
    return p;
}

// Writes into the caller's buffer, which must hold 24 bytes, and returns it, so a loop can use the
// call as an argument and still find the name in buf afterwards. Numbers start at 1.
const char* UserName(int32_t n, char* buf) {
    std::snprintf(buf, 24, "User%d", static_cast<int>(n));
    return buf;
}
const char* ReplayName(int32_t n, char* buf) {
    std::snprintf(buf, 24, "Replay%d", static_cast<int>(n));
    return buf;
}
// The result lives in the shared WiiDummyName and lasts only until the next call:
// Placeholder("User2") gives "User2_" and replaces whatever name was there.
const char* Placeholder(const char* name) {
    std::snprintf(WiiDummyName, sizeof WiiDummyName, "%s_", name);
    return WiiDummyName;
}

// Every result other than OK counts as absent, so a device that is not mounted looks the same as
// an empty one.
bool Exists(const char* name) { return MC_FileExists(0, 0, name) == MC_RESULT_OK; }

// Tests a file and its placeholder; when both exist the placeholder is deleted.
void QueryPair(const char* name, uint8_t* map, int32_t fileEntry, int32_t placeholderEntry) {
    // The entries are stored as exactly 1 or 0 because MC_GetNumberOfSaveFiles adds them up as
    // numbers.
    map[fileEntry] = Exists(name) ? 1 : 0;
    char ph[32];
    std::snprintf(ph, sizeof ph, "%s_", name);
    map[placeholderEntry] = Exists(ph) ? 1 : 0;
    // The placeholder's entry is cleared only once its deletion succeeded. After a failed deletion
    // both entries stay 1, and MC_IsSetIncomplete then reports the set as incomplete.
    if (map[fileEntry] && map[placeholderEntry] && MC_DeleteFile(0, 0, ph) == MC_RESULT_OK) map[placeholderEntry] = 0;
}

}  // namespace

// Must run before MC_Init, which copies the pointers set here. A failed allocation leaves its own
// pointer null and does not stop the rest, so users of an image have to test its pointer.
void MC_OpenONCE() {
    pSaveFileSettingsData = AllocImage(kMCSettingsSize);
    pSaveFileUserData = AllocImage(kMCUserSize);
    pSaveFileReplayData = AllocImage(kMCReplaySize);
    if (!pSaveFileSettingsData || !pSaveFileUserData || !pSaveFileReplayData)
        Diag_Printf("save: no memory for the save images; saving and loading are off");
    if (pSaveFileUserData) MC_PrepareUserImage(pSaveFileUserData);
    MC_FillCRCTable();
    CARDInit();
}

// Finds numbered files by building each possible name and comparing. Null and unknown names give
// 0; a placeholder such as "User1_" is unknown too.
uint32_t MC_GetSizeFromName(const char* name) {
    if (!name) return 0;
    if (std::strcmp(name, kMCSettingsName) == 0) return kMCSettingsSize;
    if (std::strcmp(name, kMCBannerName) == 0) return kMCBannerSize;
    char buf[24];
    for (int32_t n = 1; n <= kMCNumUsers; ++n)
        if (std::strcmp(name, UserName(n, buf)) == 0) return kMCUserSize;
    for (int32_t n = 1; n <= kMCNumReplays; ++n)
        if (std::strcmp(name, ReplayName(n, buf)) == 0) return kMCReplaySize;
    return 0;
}

// ---- Check word ------------------------------------------------------------------------------------------------

void MC_FillCRCTable() {
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t x = i;
        // One round per bit, lowest bit first. Entry 128 shifts down to 1 in seven rounds and
        // becomes 0x04C11DB7 in the eighth. The usual CRC-32 with right shifts uses 0xEDB88320
        // instead, so a library routine gives other values and cannot take this one's place
        // without invalidating existing files.
        for (int k = 0; k < 8; ++k) x = (x & 1) ? (x >> 1) ^ 0x04C11DB7u : x >> 1;
        crcTable[i] = x;
    }
}

// The low byte of the running value, mixed with the next data byte, picks the table entry. The
// start value and the final inversion cancel out for size 0, which gives 0.
uint32_t MC_CheckSum(const uint8_t* bytes, uint32_t size) {
    uint32_t c = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < size; ++i) c = crcTable[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Sums from the start of the image through the first four bytes of the check block. With a block
// at 0x100 that is bytes 0 to 0x103, and the word itself sits at 0x104 to 0x107.
uint32_t MC_ComputeCheckWord(const uint8_t* image, uint32_t blockOffset) { return MC_CheckSum(image, blockOffset + 4); }

namespace {
uint32_t CheckWordWithZero(const uint8_t* image, uint32_t blockOffset) {
    // The word's own bytes lie after the summed range, so the sum never sees them.
    return MC_ComputeCheckWord(image, blockOffset);
}
// Stores the highest byte first whatever the processor's own order: 0x12345678 becomes 12 34 56
// 78. LoadWord must keep the same order.
void StoreWord(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
uint32_t LoadWord(const uint8_t* p) {
    // The casts come before the shifts because a byte of 0x80 or more, promoted to a signed int,
    // would be shifted into the sign bit.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
}  // namespace

void MC_WriteCheckBlock(uint8_t* image, uint32_t blockOffset) {
    uint8_t* block = image + blockOffset;
    // The marker bytes are part of the summed range, so they go in before the word is computed.
    // block[3] is summed as well but left as it stands, so it needs its final value before this
    // call, as does everything ahead of the block.
    block[0] = 0x10;
    block[1] = 0x0A;
    block[2] = 0x0A;
    StoreWord(block + 4, 0);
    StoreWord(block + 4, CheckWordWithZero(image, blockOffset));
}

bool MC_IsCheckBlockValid(const uint8_t* image, uint32_t blockOffset) {
    const uint8_t* block = image + blockOffset;
    // An image of zeros fails here already. Past the markers the word is recomputed, so a change
    // to any summed byte after MC_WriteCheckBlock makes the image invalid until it is stamped
    // again.
    if (block[0] != 0x10 || block[1] != 0x0A || block[2] != 0x0A) return false;
    return LoadWord(block + 4) == CheckWordWithZero(image, blockOffset);
}

bool sMemCard_CheckSavedGameValid(uint8_t* image, uint8_t* block, int32_t, int32_t, int32_t) {
    // Turns the block pointer into an offset, so both pointers must belong to one buffer, with the
    // whole block inside it.
    if (!image || !block || block < image) return false;
    return MC_IsCheckBlockValid(image, static_cast<uint32_t>(block - image));
}

// ---- Presence map and counts ------------------------------------------------------------------------------------

int32_t MC_QueryFilesOnCard_NAND(uint8_t* map) {
    // Only a null map is refused. OK means that the map was filled, not that the storage answered,
    // since Exists folds failures into absence.
    if (!map) return MC_RESULT_NOT_ACCEPTED;
    std::memset(map, 0, MC_MAP_SIZE);
    char buf[24];
    // Names count from 1 and entries from 0, so User3 lands in MC_MAP_USER1 + 2 and its
    // placeholder in MC_MAP_USER1_PH + 2.
    for (int32_t n = 1; n <= kMCNumUsers; ++n) QueryPair(UserName(n, buf), map, MC_MAP_USER1 + n - 1, MC_MAP_USER1_PH + n - 1);
    for (int32_t n = 1; n <= kMCNumReplays; ++n)
        QueryPair(ReplayName(n, buf), map, MC_MAP_REPLAY1 + n - 1, MC_MAP_REPLAY1_PH + n - 1);
    QueryPair(kMCSettingsName, map, MC_MAP_SETTINGS, MC_MAP_SETTINGS_PH);
    map[MC_MAP_BANNER] = Exists(kMCBannerName) ? 1 : 0;
    return MC_RESULT_OK;
}

int32_t MC_GetNumberOfSaveFiles() {
    MC_QueryFilesOnCard_NAND(MC_GCusedFiles);
    int32_t n = MC_GCusedFiles[MC_MAP_BANNER] + MC_GCusedFiles[MC_MAP_SETTINGS];
    // The OR makes a place count once, even when its file and its placeholder are both there. The
    // settings entry above counts only the real file.
    for (int32_t i = 0; i < kMCNumUsers; ++i) n += (MC_GCusedFiles[MC_MAP_USER1 + i] | MC_GCusedFiles[MC_MAP_USER1_PH + i]);
    for (int32_t i = 0; i < kMCNumReplays; ++i)
        n += (MC_GCusedFiles[MC_MAP_REPLAY1 + i] | MC_GCusedFiles[MC_MAP_REPLAY1_PH + i]);
    return n;
}

int32_t MC_IsSetIncomplete(const uint8_t map[MC_MAP_SIZE], int64_t bannerLength) {
    if (!map[MC_MAP_SETTINGS] || !map[MC_MAP_BANNER]) return 1;
    if (bannerLength != static_cast<int64_t>(kMCBannerSize)) return 1;
    // Each place must hold exactly one of file and placeholder, and the files must come before the
    // placeholders. File, file, placeholder passes; file, placeholder, file fails at the third
    // place because placeholdersOnly is already set.
    auto kindOk = [&](int32_t first, int32_t firstPh, int32_t count) {
        bool placeholdersOnly = false;
        for (int32_t i = 0; i < count; ++i) {
            const bool file = map[first + i] != 0, ph = map[firstPh + i] != 0;
            // Equal flags mean that the place holds neither or both, and each of these makes the
            // set incomplete.
            if (file == ph) return false;
            if (ph) placeholdersOnly = true;
            else if (placeholdersOnly) return false;
        }
        return true;
    };
    if (!kindOk(MC_MAP_USER1, MC_MAP_USER1_PH, kMCNumUsers)) return 1;
    if (!kindOk(MC_MAP_REPLAY1, MC_MAP_REPLAY1_PH, kMCNumReplays)) return 1;
    return 0;
}

int32_t MC_AreSaveFilesMissing(int32_t, int32_t) {
    if (MC_QueryFilesOnCard_NAND(MC_GCusedFiles) != MC_RESULT_OK) return 1;
    if (!MC_GCusedFiles[MC_MAP_SETTINGS] || !MC_GCusedFiles[MC_MAP_BANNER]) return 1;
    uint32_t length = 0;
    // A length that cannot be read becomes a value that does not match the banner size, so the set
    // then counts as incomplete.
    const int64_t bannerLength = MC_GetFileLength_NAND(kMCBannerName, &length) == MC_RESULT_OK ? length : -1;
    return MC_IsSetIncomplete(MC_GCusedFiles, bannerLength);
}

void MC_NAND_GetNumberOfFilesToWrite(int32_t* files, int32_t* blocks) {
    uint8_t map[MC_MAP_SIZE];
    uint32_t bytes = 0;
    int32_t count = 0;
    if (MC_QueryFilesOnCard_NAND(map) != MC_RESULT_OK) {
        if (files) *files = kMCSetFiles;
        if (blocks) *blocks = kMCSetBlocks;
        return;
    }
    if (!map[MC_MAP_BANNER]) {
        bytes += kMCBannerSize;
        ++count;
    }
    // A placeholder already holds the room for its file, so a place costs something only when both
    // entries are 0.
    auto add = [&](int32_t entry, int32_t phEntry, uint32_t size) {
        if (!map[entry] && !map[phEntry]) {
            bytes += size;
            ++count;
        }
    };
    add(MC_MAP_SETTINGS, MC_MAP_SETTINGS_PH, kMCSettingsSize);
    for (int32_t i = 0; i < kMCNumUsers; ++i) add(MC_MAP_USER1 + i, MC_MAP_USER1_PH + i, kMCUserSize);
    for (int32_t i = 0; i < kMCNumReplays; ++i) add(MC_MAP_REPLAY1 + i, MC_MAP_REPLAY1_PH + i, kMCReplaySize);
    if (files) *files = count;
    // The total is rounded up once, not per file: 0x4001 bytes need 2 blocks, while two files of
    // 0x2000 bytes share 1, and 0 bytes need none.
    if (blocks) *blocks = static_cast<int32_t>((bytes + 0x3FFF) / 0x4000);
}

int32_t MC_MemoryNeededForSave(int32_t device, int32_t slot, int32_t, int32_t) {
    // When no device is named, or the device cannot be reached, the answer is the room for the
    // full set. An existing banner brings it down to 0.
    if (device == -1 && slot == -1) return kMCSetBlocks;
    if (device != 0 || !(card.status & MC_STATUS_PRESENT)) return kMCSetBlocks;
    if (MC_ProbeCard(device, slot) != MC_RESULT_OK) return kMCSetBlocks;
    bool mountedHere = false;
    if (!(card.status & MC_STATUS_MOUNTED)) {
        if (MC_MountCard(device, slot) != MC_RESULT_OK) return kMCSetBlocks;
        mountedHere = true;
    }
    const int32_t need = Exists(kMCBannerName) ? 0 : kMCSetBlocks;
    // Unmounts only what this call mounted, so a caller that had the device mounted finds it so
    // afterwards.
    if (mountedHere) MC_UnmountCard(device, slot);
    return need;
}

int32_t MC_FilesNeededForSave(int32_t device, int32_t slot) {
    if (device == -1 && slot == -1) return 1;
    if (device != 0 || !(card.status & MC_STATUS_PRESENT)) return 1;
    // A failed probe or mount gives 0 here, whereas MC_MemoryNeededForSave answers the same
    // failures with the full set. The decision rests on the settings file, not on the banner.
    if (MC_ProbeCard(device, slot) != MC_RESULT_OK) return 0;
    bool mountedHere = false;
    if (!(card.status & MC_STATUS_MOUNTED)) {
        if (MC_MountCard(device, slot) != MC_RESULT_OK) return 0;
        mountedHere = true;
    }
    const int32_t need = Exists(kMCSettingsName) ? 0 : 2;
    if (mountedHere) MC_UnmountCard(device, slot);
    return need;
}

// ---- Placeholders and writing --------------------------------------------------------------------------------------

int32_t MC_CreateDeleteDummyFiles_NAND(const char* name) {
    uint8_t map[MC_MAP_SIZE];
    MC_QueryFilesOnCard_NAND(map);
    // Frees the room held for the file about to be written. The result is ignored because often
    // there is no placeholder; reserve skips this name, so it is not created again.
    MC_DeleteFile(0, 0, Placeholder(name));
    bool failed = false;
    auto reserve = [&](const char* file, int32_t entry, int32_t phEntry, uint32_t size) {
        if (std::strcmp(name, file) == 0 || map[entry] || map[phEntry]) return;
        const char* ph = Placeholder(file);
        if (Exists(ph)) return;
        // The trailing underscore keeps MC_SaveFile from calling back into this method, which
        // would otherwise recurse. One failure is remembered and the other places are still tried.
        if (MC_SaveFile(0, 0, ph, pSaveFileUserData, size, nullptr, 1, 0) != MC_RESULT_OK) failed = true;
    };
    reserve(kMCSettingsName, MC_MAP_SETTINGS, MC_MAP_SETTINGS_PH, kMCSettingsSize);
    char buf[24];
    for (int32_t n = 1; n <= kMCNumUsers; ++n)
        reserve(UserName(n, buf), MC_MAP_USER1 + n - 1, MC_MAP_USER1_PH + n - 1, kMCUserSize);
    for (int32_t n = 1; n <= kMCNumReplays; ++n)
        reserve(ReplayName(n, buf), MC_MAP_REPLAY1 + n - 1, MC_MAP_REPLAY1_PH + n - 1, kMCReplaySize);
    return failed ? MC_RESULT_NOT_ACCEPTED : MC_RESULT_OK;
}

int32_t MC_SaveFile(int32_t device, int32_t slot, const char* name, const void* data, uint32_t size, const char*,
                    uint8_t isMain, int32_t) {
    // Refusing an empty name here also keeps the look at the last character below within the
    // buffer.
    if (!name || !*name || (!data && size)) return MC_RESULT_NOT_ACCEPTED;
    char own[32];
    std::snprintf(own, sizeof own, "%s", name);  // the name may live in a buffer that the steps reuse
    const bool placeholder = own[std::strlen(own) - 1] == '_';
    // The result is not used, so a place that could not be reserved does not stop the save itself.
    if (isMain && !placeholder) MC_CreateDeleteDummyFiles_NAND(own);
    int32_t r;
    if (isMain) {
        if ((r = MC_ReadyTest(device, slot)) != MC_RESULT_OK) return r;
        if ((r = MC_ProbeCard(device, slot)) != MC_RESULT_OK) return r;
    }
    r = MC_OpenFile_NoProbe(device, slot, own, nullptr);
    // An existing file is opened and written from its start; only a missing one is created, and
    // then it has to be opened again for the write.
    if (r == MC_RESULT_NO_FILE) {
        if ((r = MC_CreateFile_NoProbe(device, slot, own, size, nullptr)) != MC_RESULT_OK) return r;
        r = MC_OpenFile_NoProbe(device, slot, own, nullptr);
    }
    if (r != MC_RESULT_OK) return r;
    r = MC_WriteData_NoProbe(device, slot, nullptr, data, size, 0);
    if (r != MC_RESULT_OK) {
        // Closes the file so that the shared open-file record is free again; the write's error is
        // returned, not the close's.
        MC_CloseFile_NoProbe(device, slot, nullptr);
        return r;
    }
    if (isMain && !placeholder) MC_UpdateFileStatus(device, slot, own);
    if ((r = MC_CloseFile_NoProbe(device, slot, nullptr)) != MC_RESULT_OK) return r;
    if (isMain && !placeholder) {
        // Runs after user and replay saves too, so those fail with MC_RESULT_NO_FILE while neither
        // a settings file nor a backup exists. The banner is not touched on that path.
        if ((r = MC_CheckSaveGame_WithRestore_NoProbe(device, slot, nullptr, nullptr)) != MC_RESULT_OK) return r;
        r = MC_DeleteFile(device, slot, kMCBannerName);
        if (r != MC_RESULT_OK && r != MC_RESULT_NO_FILE) return r;
        // Passing 0 for isMain ends the recursion: the banner is written without reserving,
        // checking or replacing a banner again.
        return MC_SaveFile(device, slot, kMCBannerName, nandBanner.bytes, kMCBannerSize, nullptr, 0, 0);
    }
    return MC_RESULT_OK;
}

// ---- Settings check, backup and restore --------------------------------------------------------------------------

int32_t MC_CheckFile_NoProbe(int32_t device, int32_t slot, const char* name, uint32_t size) {
    int32_t r = MC_ReadyTest(device, slot);
    if (r != MC_RESULT_OK) return r;
    // Looks for the settings file or its backup whatever name was passed. When name itself is the
    // missing one, the load below reports that.
    if (MC_FileExists(device, slot, kMCSettingsName) != MC_RESULT_OK) {
        r = MC_FileExists(device, slot, kMCBackupName);
        if (r != MC_RESULT_OK) return r;
    }
    // The buffer holds kMCSettingsSize bytes, so a larger size would read past its end.
    if (!pTempSaveFileSettingsData || size > kMCSettingsSize) return MC_RESULT_NOT_ACCEPTED;
    r = MC_LoadFile(device, slot, name, pTempSaveFileSettingsData, size, 0);
    if (r != MC_RESULT_OK) return r;
    return sMemCard_CheckSavedGameValid(pTempSaveFileSettingsData, pTempSaveFileSettingsData + kMCSettingsCheckOffset, 0,
                                        0, 0)
               ? MC_RESULT_OK
               : MC_RESULT_DAMAGED;
}

int32_t MC_CheckFile(int32_t device, int32_t slot, const char* name) {
    const int32_t m = MC_MountCard(device, slot);
    if (m != MC_RESULT_OK && m != MC_RESULT_ALREADY_MOUNTED) return m;
    // An unknown name gives size 0, and MC_LoadFile_NAND reports an opened file read with size 0
    // as damaged.
    const int32_t r = MC_CheckFile_NoProbe(device, slot, name, MC_GetSizeFromName(name));
    if (m == MC_RESULT_OK) MC_UnmountCard(device, slot);
    return r;
}

int32_t MC_CheckBackupSaveGame_NoProbe(int32_t device, int32_t slot) {
    return MC_CheckFile_NoProbe(device, slot, kMCBackupName, kMCSettingsSize);
}

int32_t MC_CheckSaveGame_WithRestore_NoProbe(int32_t device, int32_t slot, const char*, const char*) {
    // Both files are judged before anything is changed. They load into the same buffer, so
    // afterwards it does not reliably hold the settings file.
    const int32_t m = MC_CheckFile_NoProbe(device, slot, kMCSettingsName, kMCSettingsSize);
    const int32_t b = MC_CheckBackupSaveGame_NoProbe(device, slot);
    if ((m == MC_RESULT_DAMAGED && b == MC_RESULT_DAMAGED) || (m == MC_RESULT_NO_FILE && b == MC_RESULT_DAMAGED) ||
        (m == MC_RESULT_DAMAGED && b == MC_RESULT_NO_FILE))
        return MC_RESULT_DAMAGED;
    if (m == MC_RESULT_OK) {
        // A good settings file makes the backup unnecessary. A failed deletion is ignored, as the
        // next check tries again.
        if (b != MC_RESULT_NO_FILE) MC_DeleteFile(device, slot, kMCBackupName);
        return MC_RESULT_OK;
    }
    // Only a missing or damaged settings file is replaced by the backup: any other failure (the device
    // not answering, say) says nothing about the file, which stays as it is.
    if (b == MC_RESULT_OK && (m == MC_RESULT_NO_FILE || m == MC_RESULT_DAMAGED))
        return MC_RestoreBackupSaveFile_NoProbe(device, slot, kMCSettingsName, kMCBackupName);
    return m;
}

int32_t MC_RestoreBackupSaveFile_NoProbe(int32_t device, int32_t slot, const char* name, const char* backupName) {
    if (!name) name = kMCSettingsName;
    if (!backupName) backupName = kMCBackupName;
    int32_t r = MC_FileExists(device, slot, backupName);
    // A separate code tells the caller that the backup is missing, not the file to be restored.
    if (r != MC_RESULT_OK) return r == MC_RESULT_NO_FILE ? MC_RESULT_NO_BACKUP : r;
    // The backup is checked before anything is deleted, so a damaged backup never costs the file.
    r = MC_CheckFile_NoProbe(device, slot, backupName, kMCSettingsSize);
    if (r == MC_RESULT_DAMAGED) {
        Diag_Printf("save: the settings backup is damaged and is removed");
        r = MC_DeleteFile(device, slot, backupName);
        return r == MC_RESULT_OK ? MC_RESULT_BACKUP_DAMAGED : r;
    }
    if (r != MC_RESULT_OK) return r;
    // The name has to be free before the rename. The backup becomes the settings file, so no
    // backup remains afterwards.
    if (MC_FileExists(device, slot, name) == MC_RESULT_OK) {
        if ((r = MC_DeleteFile(device, slot, name)) != MC_RESULT_OK) return r;
    }
    Diag_Printf("save: %s is missing or damaged; restored from %s", name, backupName);
    return MC_RenameFile_NoProbe(device, slot, backupName, name);
}

int32_t MC_DeleteDamagedFiles_NAND() {
    bool failed = false;
    // A file of the set that cannot be read whole or whose check block is wrong, judged as the storage
    // check judges it; a file that cannot be judged (no image buffer, another read error) is kept.
    auto damaged = [](const char* name, uint32_t size, uint32_t check, uint8_t* buffer) {
        if (!buffer || !Exists(name)) return false;
        const int32_t r = MC_LoadFile(0, 0, name, buffer, size, 0);
        return r == MC_RESULT_DAMAGED || (r == MC_RESULT_OK && !MC_IsCheckBlockValid(buffer, check));
    };
    auto drop = [&](const char* name) {
        if (MC_DeleteFile(0, 0, name) != MC_RESULT_OK) {
            failed = true;
            return;
        }
        Diag_Printf("save: %s was damaged and is deleted; the other files are kept", name);
    };
    char buf[24];
    for (int32_t n = 1; n <= kMCNumUsers; ++n)
        if (damaged(UserName(n, buf), kMCUserSize, kMCUserCheckOffset, pTempSaveFileUserData)) drop(buf);
    for (int32_t n = 1; n <= kMCNumReplays; ++n)
        if (damaged(ReplayName(n, buf), kMCReplaySize, kMCReplayCheckOffset, pTempSaveFileReplayData))
            drop(buf);
    if (damaged(kMCSettingsName, kMCSettingsSize, kMCSettingsCheckOffset, pTempSaveFileSettingsData))
        drop(kMCSettingsName);
    uint32_t length = 0;
    // The banner is judged by its length alone; its contents are not read.
    if (Exists(kMCBannerName) && MC_GetFileLength_NAND(kMCBannerName, &length) == MC_RESULT_OK &&
        length != kMCBannerSize)
        drop(kMCBannerName);
    // Stops before rebuilding, because a damaged file that could not be deleted would still occupy
    // its place.
    if (failed) return MC_RESULT_NOT_ACCEPTED;

    // The set made whole again around the files kept: a settings file written afresh from the game's
    // options when it was dropped, the missing places reserved, a missing banner written.
    int32_t r = Exists(kMCSettingsName) ? MC_RESULT_OK : MC_WriteFreshOptions();
    // Passing the settings name removes its leftover placeholder and reserves the user and replay
    // places emptied above.
    if (r == MC_RESULT_OK) r = MC_CreateDeleteDummyFiles_NAND(kMCSettingsName);
    if (r == MC_RESULT_OK && !Exists(kMCBannerName))
        r = MC_SaveFile(0, 0, kMCBannerName, nandBanner.bytes, kMCBannerSize, nullptr, 0, 0);
    return r;
}

int32_t MC_DeleteRootDirectory_NAND() {
    bool failed = false;
    auto del = [&](const char* n) {
        // Tests for the file first, because MC_DeleteFile reports a missing file as an error and
        // here that is no failure. Deletion goes on after a failure.
        if (Exists(n) && MC_DeleteFile(0, 0, n) != MC_RESULT_OK) failed = true;
    };
    char buf[24], ph[32];
    for (int32_t n = 1; n <= kMCNumUsers; ++n) {
        del(UserName(n, buf));
        std::snprintf(ph, sizeof ph, "%s_", buf);
        del(ph);
    }
    for (int32_t n = 1; n <= kMCNumReplays; ++n) {
        del(ReplayName(n, buf));
        std::snprintf(ph, sizeof ph, "%s_", buf);
        del(ph);
    }
    del(kMCSettingsName);
    del(kMCBannerName);
    return failed ? MC_RESULT_NOT_ACCEPTED : MC_RESULT_OK;
}
