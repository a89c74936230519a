// The profile files "User1" to "User4": saving a profile (with the settings file that remembers it),
// finding, loading and summarising profiles.
#include <strings.h>

#include <bit>
#include <cstdio>
#include <cstring>

#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FEManager.h"
#include "createplayer/FETextureMgr.h"
#include "createplayer/LogoDesign.h"
#include "frontend/UICalendar.h"
#include "hud/GUI.h"
#include "savegame/AutoSaveInfo.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "game/GameNeighbours.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "platform/base/Diag.h"
#include "savegame/MemCard.h"
#include "savegame/MemCardActions.h"
#include "savegame/SaveImages.h"
#include "savegame/SavedGameTask.h"

// Saves and loads player profiles through two shared buffers, one for the profile file and one for
// the settings file. A save picks a file, builds the profile image, writes it and then records its
// number in the settings file, which MC_LoadLastUser follows to find it again. Loads test an image
// in the buffer and in a scratch profile before ApplyImage changes the active profile and the live
// mid-round snapshot. The profile search reads through the same profile buffer, so an image has to
// be built after the search, not before.
uint8_t MC_AutoLoadCorrupt;

namespace {
// Save actions run on the save-action record; without one they are refused.
bool NoSaveActionRecord(const char* what) {
    // True means refused. Functions that use gMemCardMgr make this test first, since they go on to
    // read and write its fields.
    if (gMemCardMgr != nullptr) return false;
    Diag_Printf("save: there is no save-action record; %s is refused", what);
    return true;
}

// The exact result matters later: only MC_RESULT_OK obliges the caller to unmount, so nested calls
// leave an outer mount in place.
bool Mounted(int32_t m) { return m == MC_RESULT_OK || m == MC_RESULT_ALREADY_MOUNTED; }

const char* UserFile(int32_t n) {
    // Here n is the file number, 1 to 4, not the index from 0 that callers and masks use. The text
    // lasts only until the shared name buffer is written again.
    std::snprintf(gFilenameBuf, sizeof gFilenameBuf, "User%d", static_cast<int>(n));
    return gFilenameBuf;
}

int32_t ReadUser(int32_t device, int32_t slot, int32_t n) {
    if (!pTempSaveFileUserData) return MC_RESULT_NOT_ACCEPTED;
    // A good result says only that the file was read into the shared buffer; UserValid has to
    // follow before the contents are used.
    return MC_LoadFile(device, slot, UserFile(n), pTempSaveFileUserData, kMCUserSize, 0);
}

bool UserValid() { return MC_IsCheckBlockValid(pTempSaveFileUserData, kMCUserCheckOffset); }

uint8_t* Snapshot(uint8_t* image) { return image + kMCUserSnapshot; }

// The live snapshot kept by the user manager; a fixed empty one when it has none.
uint8_t* LiveSnapshot() {
    // Static, so the pointer stays good after the return. It is emptied at each use, which means
    // anything written into it is gone at the next call.
    static MIDROUND_SAVE_t spare;
    MIDROUND_SAVE_t* live = USERMgr()->mMidRoundSave;
    if (!live) {
        live = &spare;
        MC_EmptySnapshot(reinterpret_cast<uint8_t*>(live));
    }
    return reinterpret_cast<uint8_t*>(live);
}

bool NameUsable(const char* name) {
    if (!name || !*name) return false;
    const char* empty = Locale_GetString("LOC_EMPTY");
    // The text shown for an empty slot is not accepted as a profile name. If the locale has no
    // such text, any non-empty name passes.
    return !(empty && std::strcmp(name, empty) == 0);
}

// Checks every block of the image in the scratch profile: true when the game accepts the image.
bool ImageAccepted() {
    UserInfo* scratch = MC_ScratchUserInfo();
    // Reading into the scratch profile tests the fields without touching the active one. A missing
    // scratch profile counts as a refusal too.
    if (!scratch || !MC_ReadUserBlocks(*scratch, pTempSaveFileUserData)) {
        Diag_Printf("save: a profile file holds a refused field; it counts as damaged");
        return false;
    }
    return true;
}

// Puts the checked image into the active profile of `slot` and the snapshot into the user manager.
void ApplyImage(int32_t slot, const uint8_t* snapshot) {
    UserManager* um = USERMgr();
    UserInfo* target = um->GetUserInfoSlot(slot, 0);
    // The callers have already had these blocks accepted by ImageAccepted, so a refusal here is
    // only logged.
    if (target && !MC_ReadUserBlocks(*target, pTempSaveFileUserData))
        Diag_Printf("save: the profile image changed between its check and its load");
    if (UserInfo* own = um->GetTeamUserInfoSlot(slot, 0, 0)) own->mOwnSlotIndex = slot;
    uint8_t* live = LiveSnapshot();
    std::memcpy(live, snapshot, kMidRoundSize);
    // A save stores slot 0 in the file's snapshot, so a valid one has to be given the slot it is
    // now loaded into.
    if (MC_IsSnapshotValid(live)) MC_SetImageWord(live, kMidRoundSlot, static_cast<uint32_t>(slot));
    if (target) target->ClampStats();
}

// The settings image refreshed from the game: flags 0x2 and 0x4, options and the record book.
void RefreshSettingsImage() {
    uint8_t* image = pTempSaveFileSettingsData;
    // Other flag bits, such as the one for the last profile, are kept. No check block is written
    // here, so the caller must add one before saving the image.
    MC_SetImageWord(image, kMCSettingsFlags,
                    MC_GetImageWord(image, kMCSettingsFlags) | MC_SETTINGS_OPTIONS | MC_SETTINGS_RECORDS);
    GAME_OPTIONS_Serialise(gg.options, image + kMCSettingsOptions);
    std::memcpy(image + kMCSettingsRecords, gg.records, kRecordsSize);
}

// Runs with the card mounted and with args and user set; MC_SaveUser ensures both and undoes its
// own mount afterwards.
int32_t SaveUserMounted(MC_ArgsSaveT* args, UserInfo* user) {
    const int32_t device = args->device, slot = args->slot;
    int32_t r = MC_ReadyTest(device, slot);
    if (r != MC_RESULT_OK) return r;
    // The settings file has to exist and be sound before a profile is written, because it will
    // hold that profile's number. The room test for the whole profile save comes before the
    // settings file is created.
    if (MC_FileExists(device, slot, kMCSettingsName) != MC_RESULT_OK) {
        if (MC_MemoryNeededForSave(device, slot, 0, MC_FILE_USER) > card.freeBlocks) return MC_RESULT_NO_ROOM;
        if ((r = MC_SaveOptions(args)) != MC_RESULT_OK) return r;
    } else if (MC_CheckFile_NoProbe(device, slot, kMCSettingsName, kMCSettingsSize) == MC_RESULT_DAMAGED) {
        return MC_RESULT_DAMAGED;
    }
    RefreshSettingsImage();

    // The file: the one the front end fixed, the one holding this profile's name, or the first free one.
    int32_t fileNo = MC_RESULT_NO_FREE_PROFILE;
    // This branch makes no search, so m_nReservedFile keeps the value it had on entry.
    if (gMemCardMgr->m_bReplacing) {
        // The replacement list's item 0 to 3 is the profile file 1 to 4 (the item itself would overwrite
        // the profile listed after the one the player picked, and item 0 none).
        fileNo = gMemCardMgr->m_nReplaceUser + 1;
        if (fileNo < 1 || fileNo > kMCNumUsers) {
            Diag_Printf("save: the profile to replace (item %d) is outside 0 to 3",
                        static_cast<int>(gMemCardMgr->m_nReplaceUser));
            return MC_RESULT_NOT_ACCEPTED;
        }
    } else {
        const char* name = user->GetUserName();
        // The search runs even without a name, because it also sets m_nReservedFile, which is
        // tested below. Its result counts only when there is a name.
        const int32_t found = MC_FindUserInSaveGame(device, slot, name ? name : "", 0);
        if (found >= 0 && name && *name) {
            // The search returns an index from 0 and file names count from 1: found 2 means User3.
            fileNo = found + 1;
        } else {
            // No file holds the name, so the lowest missing number is taken. With User1 and User3
            // present this gives 2; with all four present fileNo keeps its negative result code.
            for (int32_t n = 1; n <= kMCNumUsers; ++n)
                if (MC_FileExists(device, slot, UserFile(n)) != MC_RESULT_OK) {
                    fileNo = n;
                    break;
                }
        }
    }
    // A file is reserved when its snapshot is bound. With reserved 2 (User3) and fileNo 1, the
    // save stops with MC_RESULT_WRONG_FILE unless the overwrite was confirmed, and the reservation
    // stays set for the next attempt.
    const int32_t reserved = gMemCardMgr->m_nReservedFile;
    if (reserved != -1 && fileNo > 0 && reserved + 1 != fileNo && !args->overwriteConfirmed) return MC_RESULT_WRONG_FILE;
    // With no free file, the reserved one is reused: reserved 2 gives User3.
    if (fileNo < 0) {
        if (reserved == -1) return MC_RESULT_NO_FREE_PROFILE;
        fileNo = reserved + 1;
    }
    gMemCardMgr->m_nReservedFile = -1;

    // The profile image.
    uint8_t* image = pTempSaveFileUserData;
    // Sets the whole word, so the image carries only the flag of the file it is written to.
    // MC_RefreshMCUserInfo lists a profile only if this flag matches its file number.
    MC_SetImageWord(image, kMCUserFlags, MC_UserFileFlag(fileNo));
    // Clamped before the blocks are written, so the file never gets the unclamped values.
    user->ClampStats();
    MC_PrepareUserImage(image);
    MC_WriteUserBlocks(*user, image);
    MC_SetImageWord(pTempSaveFileSettingsData, kMCSettingsRecordIndex, 0);
    uint8_t* live = LiveSnapshot();
    // A snapshot is bound when its profile is not present at the time of the save.
    // MC_FindUserInSaveGame looks for this byte to reserve the file.
    live[kMidRoundBound] = user->mPresent == 0 ? 1 : 0;
    uint8_t* copy = Snapshot(image);
    std::memcpy(copy, live, kMidRoundSize);
    // Only the copy in the image is changed; the live snapshot keeps its slot and applied state,
    // so the running game goes on as before. Without keepMidRound the file gets an empty snapshot.
    if (args->keepMidRound) {
        copy[kMidRoundApplied] = 0;
        MC_SetImageWord(copy, kMidRoundSlot, 0);
    } else {
        MC_EmptySnapshot(copy);
    }
    // Comes after the snapshot edits, because a change made later would make UserValid fail on the
    // next read.
    MC_WriteCheckBlock(image, kMCUserCheckOffset);
    // Reported as an index from 0, and set before the write, so the caller has it even if the
    // write fails.
    args->fileIndex = fileNo - 1;
    // A failed write returns before the settings file is touched, so the number stored there still
    // names the previous profile.
    if ((r = MC_SaveFile(device, slot, UserFile(fileNo), image, kMCUserSize, nullptr, 1, 0)) != MC_RESULT_OK) return r;

    // The settings file remembers the profile saved last. Writing the profile re-read the settings file
    // into its buffer for the backup check, so the options are copied again with the record book.
    uint8_t* settings = pTempSaveFileSettingsData;
    RefreshSettingsImage();
    // Stored counting from 0: saving User2 stores 1, and MC_LoadLastUser adds 1 again to find the
    // file.
    MC_SetImageWord(settings, kMCSettingsLastUser, static_cast<uint32_t>(fileNo - 1));
    MC_SetImageWord(settings, kMCSettingsFlags,
                    MC_GetImageWord(settings, kMCSettingsFlags) | MC_SETTINGS_LAST_USER | MC_SETTINGS_RECORDS);
    MC_WriteCheckBlock(settings, kMCSettingsCheckOffset);
    return MC_SaveFile(device, slot, kMCSettingsName, settings, kMCSettingsSize, nullptr, 1, 0);
}

}  // namespace

// Checks the arguments, works out whose profile is meant and holds the mount around
// SaveUserMounted. args->itemIndex may change on the way but is put back on each path that changes
// it.
int32_t MC_SaveUser(MC_ArgsSaveT* args) {
    if (NoSaveActionRecord("the profile save")) return MC_RESULT_NOT_ACCEPTED;

    if (!args || !pTempSaveFileUserData || !pTempSaveFileSettingsData) return MC_RESULT_NOT_ACCEPTED;
    const int32_t item = args->itemIndex;
    if (item < 0 || item > 3) {
        Diag_Printf("save: profile slot %d is outside 0 to 3", static_cast<int>(item));
        return MC_RESULT_NOT_ACCEPTED;
    }
    UserManager* um = USERMgr();
    // A redirected slot saves the profile under its own slot. If slot 0 is redirected to a profile
    // whose mOwnSlotIndex is 2, itemIndex is 2 during the save and 0 again afterwards. No active
    // profile gives -1, which is refused.
    if (um->IsSlotRedirected(item)) {
        UserInfo* active = um->GetUserInfoSlot(item, 0);
        args->itemIndex = active ? active->mOwnSlotIndex : -1;
        if (args->itemIndex < 0 || args->itemIndex > 3) {
            Diag_Printf("save: slot %d is redirected to slot %d, outside 0 to 3", static_cast<int>(item),
                        static_cast<int>(args->itemIndex));
            args->itemIndex = item;
            return MC_RESULT_NOT_ACCEPTED;
        }
    }
    UserInfo* user = um->GetUserInfoSlot(args->itemIndex, 1);
    // Stays the answer when the slot has no profile, in which case the card is not mounted at all.
    int32_t r = MC_RESULT_NOT_ACCEPTED;
    if (user) {
        const int32_t m = MC_MountCard(args->device, args->slot);
        if (!Mounted(m)) {
            r = m;
        } else {
            r = SaveUserMounted(args, user);
            if (m == MC_RESULT_OK) MC_UnmountCard(args->device, args->slot);
        }
    }
    args->itemIndex = item;
    return r;
}

// Returns the index, 0 to 3, of the file whose name matches, and sets m_nReservedFile as a second
// result. It does not mount the card itself, and it leaves the last file read in the profile
// buffer.
int32_t MC_FindUserInSaveGame(int32_t device, int32_t slot, const char* name, int32_t) {
    if (NoSaveActionRecord("the profile search")) return MC_RESULT_NOT_ACCEPTED;

    // Cleared first, so a reservation from an earlier search cannot survive into this one.
    gMemCardMgr->m_nReservedFile = -1;
    if (!name) return MC_RESULT_NO_PROFILE;
    // Holds a file number from 1, which leaves 0 free to mean no match.
    int32_t match = 0;
    for (int32_t n = 1; n <= kMCNumUsers; ++n) {
        // Missing, unreadable and damaged files are passed over, so they can neither match nor be
        // reserved.
        if (ReadUser(device, slot, n) != MC_RESULT_OK || !UserValid()) continue;
        MC_PrepareUserImage(pTempSaveFileUserData);
        const uint8_t* snap = Snapshot(pTempSaveFileUserData);
        // If several files hold a bound snapshot, the last one is reserved.
        if (MC_IsSnapshotValid(snap) && snap[kMidRoundBound]) gMemCardMgr->m_nReservedFile = n - 1;
        char stored[33];
        MC_GetUserImageName(pTempSaveFileUserData, stored);
        // Case is ignored, so "ANN" finds "Ann". The loop goes on after a match because later
        // files may still set the reservation; of two matches the later wins.
        if (strcasecmp(stored, name) == 0) match = n;
    }
    return match ? match - 1 : MC_RESULT_NO_PROFILE;
}

int32_t MC_LoadUser(MC_ArgsLoadT* args) {
    if (NoSaveActionRecord("the profile load")) return MC_RESULT_NOT_ACCEPTED;

    // 4 lies outside the slots 0 to 3 and stays as the sign of a failed load until the end of a
    // good one.
    gMemCardMgr->m_nLoadedSlot = 4;
    if (!args || !pTempSaveFileUserData || !pTempSaveFileSettingsData) return MC_RESULT_NOT_ACCEPTED;
    const int32_t device = args->device, slot = args->slot, item = args->itemIndex;
    if (item < 0 || item > 3) {
        Diag_Printf("save: profile slot %d is outside 0 to 3", static_cast<int>(item));
        return MC_RESULT_NOT_ACCEPTED;
    }
    const int32_t m = MC_MountCard(device, slot);
    if (!Mounted(m)) return m;
    int32_t r = MC_ReadyTest(device, slot);
    // A separate copy, so that the snapshot can be sanitised without changing the image it came
    // from.
    uint8_t snapshot[kMidRoundSize];
    if (r == MC_RESULT_OK) {
        // Every read and check comes before anything in memory changes.
        bool fits = false;
        // Stops at the first file that fits, so its image is still in the buffer for the steps
        // below. If none fits, r holds the outcome of the last file tried.
        for (int32_t n = 1; n <= kMCNumUsers && !fits; ++n) {
            r = ReadUser(device, slot, n);
            if (r != MC_RESULT_OK) continue;
            // A failed check block ends the search, unlike a file that could not be read, which is
            // skipped.
            if (!UserValid()) {
                r = MC_RESULT_DAMAGED;
                break;
            }
            MC_PrepareUserImage(pTempSaveFileUserData);
            char stored[33];
            MC_GetUserImageName(pTempSaveFileUserData, stored);
            // Without a profile name, the first file with a usable name is taken. With "Bob" asked
            // for, "Ann" in User1 is passed over and "BOB" in User2 fits.
            fits = NameUsable(stored) && (!args->profileName || strcasecmp(stored, args->profileName) == 0);
            if (!fits) r = MC_RESULT_NO_PROFILE;
        }
        if (fits) {
            // Record 0 is the only one accepted below. When a profile name is given, -1 makes a
            // persona name that does not match end as MC_RESULT_NO_PROFILE.
            int32_t record = args->profileName ? -1 : 0;
            if (args->personaName && *args->personaName) {
                // The persona name of record 0 is checked in the scratch profile, read from the image.
                UserInfo* scratch = MC_ScratchUserInfo();
                if (scratch && MC_ReadUserBlocks(*scratch, pTempSaveFileUserData) &&
                    strcasecmp(scratch->GetPersonaNamePtr(0), args->personaName) == 0)
                    record = 0;
            } else {
                record = args->recordIndex;
            }
            char stored[33];
            MC_GetUserImageName(pTempSaveFileUserData, stored);
            // The name and record are settled first; only then are all blocks tried in the scratch
            // profile, where a refused field counts as damage.
            if (record != 0 || !NameUsable(stored)) r = MC_RESULT_NO_PROFILE;
            else if (!ImageAccepted()) r = MC_RESULT_DAMAGED;
        }
        if (r == MC_RESULT_OK) {
            std::memcpy(snapshot, Snapshot(pTempSaveFileUserData), kMidRoundSize);
            MC_SanitiseSnapshot(snapshot);
            // The stored record book: read now, merged after the profile is in place.
            r = MC_ReadyTest(device, slot);
            if (r == MC_RESULT_OK) r = MC_FileExists(device, slot, kMCSettingsName);
            // The settings file must be readable as well: if it is missing or fails to load, r is
            // no longer OK and the profile is not applied.
            if (r == MC_RESULT_OK)
                r = MC_LoadFile(device, slot, kMCSettingsName, pTempSaveFileSettingsData, kMCSettingsSize, 0);
        }
        if (r == MC_RESULT_OK) {
            ApplyImage(item, snapshot);
            // The flag is tested so that the book is merged only from an image that says it holds
            // one.
            if (MC_GetImageWord(pTempSaveFileSettingsData, kMCSettingsFlags) & MC_SETTINGS_RECORDS) {
                GAME_RECORDS_t records;
                std::memcpy(&records, pTempSaveFileSettingsData + kMCSettingsRecords, sizeof records);
                MC_MergeRecords(&records);
            }
            gMemCardMgr->m_nLoadedSlot = item;
        }
    }
    if (m == MC_RESULT_OK) MC_UnmountCard(device, slot);
    return r;
}

// Loads the profile named by the settings file into slot userNumber. The settings image is read
// first because its stored number decides which profile file to open.
int32_t MC_LoadLastUser(int32_t device, int32_t slot, int32_t userNumber) {
    if (NoSaveActionRecord("the last profile's load")) return MC_RESULT_NOT_ACCEPTED;

    if (userNumber < 0 || userNumber > 3 || !pTempSaveFileUserData || !pTempSaveFileSettingsData)
        return MC_RESULT_NOT_ACCEPTED;
    const int32_t m = MC_MountCard(device, slot);
    if (!Mounted(m)) return m;
    int32_t r = MC_ReadyTest(device, slot);
    if (r == MC_RESULT_OK) r = MC_FileExists(device, slot, kMCSettingsName);
    if (r == MC_RESULT_OK) {
        r = MC_LoadFile(device, slot, kMCSettingsName, pTempSaveFileSettingsData, kMCSettingsSize, 0);
        if (r == MC_RESULT_DAMAGED ||
            (r == MC_RESULT_OK && !MC_IsCheckBlockValid(pTempSaveFileSettingsData, kMCSettingsCheckOffset))) {
            // Records that the settings file is the damaged one, not a profile; MC_DeleteFile
            // later tests MC_geCurrentFileType before it removes anything.
            gMemCardMgr->m_eFileType = MC_FILE_OPTIONS;
            MC_geCurrentFileType = MC_FILE_OPTIONS;
            r = MC_RESULT_DAMAGED;
        } else if (r != MC_RESULT_OK) {
            r = MC_RESULT_NO_PROFILE;
        }
    }
    if (r == MC_RESULT_OK) {
        const uint8_t* settings = pTempSaveFileSettingsData;
        // Both are needed: the flag says that a number was stored, and the second test has to
        // accept the stored words before the number is used to pick a file.
        if (!(MC_GetImageWord(settings, kMCSettingsFlags) & MC_SETTINGS_LAST_USER) || !MC_CheckSettingsLastUser(settings))
            r = MC_RESULT_NO_PROFILE;
    }
    uint8_t snapshot[kMidRoundSize];
    if (r == MC_RESULT_OK) {
        const int32_t file = static_cast<int32_t>(MC_GetImageWord(pTempSaveFileSettingsData, kMCSettingsLastUser));
        gMemCardMgr->m_nPickedItem = file;
        r = ReadUser(device, slot, file + 1);
        // Damage and a missing file keep their own results so the caller can tell them apart;
        // other read failures become MC_RESULT_NO_PROFILE.
        if (r != MC_RESULT_OK && r != MC_RESULT_DAMAGED && r != MC_RESULT_NO_FILE) r = MC_RESULT_NO_PROFILE;
        else if (r == MC_RESULT_OK && (!UserValid() || !ImageAccepted())) r = MC_RESULT_DAMAGED;
    }
    if (r == MC_RESULT_OK) {
        MC_PrepareUserImage(pTempSaveFileUserData);
        std::memcpy(snapshot, Snapshot(pTempSaveFileUserData), kMidRoundSize);
        MC_SanitiseSnapshot(snapshot);
        ApplyImage(userNumber, snapshot);
        // Remembers where this profile came from, so entry 0 is filled only after a load that
        // succeeded.
        AutoSaveEntry_t& info = gAutoSaveInfo.entries[0];
        info.nChannel = device;
        info.nSlot = slot;
        info.nDevice = static_cast<uint8_t>(gMemCardMgr->m_nDevice);
        UserInfo* first = USERMgr()->GetUserInfoSlot(0, 0);
        // A name too long for the field is cut and still terminated.
        std::snprintf(info.szName, sizeof info.szName, "%s", first ? first->GetUserName() : "");
    }
    if (m == MC_RESULT_OK) MC_UnmountCard(device, slot);
    return r;
}

// Loads the last profile into slot 0 and returns whether one is now in place. Using gMemCardMgr
// after a good result needs no null test, because MC_LoadLastUser refuses to run without it.
bool MC_LoadInitialUser() {
    MC_AutoLoadCorrupt = 0;
    const int32_t r = MC_LoadLastUser(0, 0, 0);
    if (r == MC_RESULT_OK) {
        // mPresent also matters to later saves, which bind the snapshot only when it is 0.
        if (UserInfo* u = USERMgr()->GetUserInfoSlot(0, 0)) u->mValid = u->mPresent = 1;
        gMemCardMgr->m_nLoadedSlot = 0;
        return true;
    }
    // Tells damage apart from there simply being no profile to load; both return false.
    if (r == MC_RESULT_DAMAGED) MC_AutoLoadCorrupt = 1;
    return false;
}

void MC_RefreshMCUserInfo(int32_t, int32_t) {
    if (NoSaveActionRecord("the profile summary")) return;

    // With caching on, one read serves later calls for as long as the flag stays set. It is set
    // before the card is tried, so a failed mount is not retried either.
    if (gMemCardMgr->m_nCacheFileInfo > 0) {
        if (gMemCardMgr->m_bUserInfoCached) return;
        gMemCardMgr->m_bUserInfoCached = 1;
    }
    // Masks and names are cleared before anything can fail, so no earlier profile stays listed for
    // a card that cannot be read.
    card.userMask = 0;
    std::memset(card.userNames, 0, sizeof card.userNames);
    if (!pTempSaveFileUserData) return;
    const int32_t m = MC_MountCard(0, 0);
    if (!Mounted(m)) return;
    if (MC_ReadyTest(0, 0) == MC_RESULT_OK) {
        for (int32_t n = 1; n <= kMCNumUsers; ++n) {
            const uint32_t bit = 1u << (n - 1);
            int32_t r = ReadUser(0, 0, n);
            // A file that exists but reads as missing is counted as damaged, so it is not taken
            // for a free place.
            if (r == MC_RESULT_NO_FILE && MC_FileExists(0, 0, UserFile(n)) == MC_RESULT_OK) r = MC_RESULT_DAMAGED;
            if (r == MC_RESULT_DAMAGED) card.userCorruptMask |= bit;
            else card.userCorruptMask &= ~bit;
            if (r != MC_RESULT_OK) continue;
            // Beyond the check block, the fields themselves must be accepted. The bit is set again
            // because the successful read above cleared it.
            if (!UserValid() || !ImageAccepted()) {
                gMemCardMgr->m_bCorruptFile[0] = 1;
                card.userCorruptMask |= bit;
                continue;
            }
            MC_PrepareUserImage(pTempSaveFileUserData);
            // A profile whose flag does not match its file number is neither listed nor marked
            // corrupt.
            if (MC_GetImageWord(pTempSaveFileUserData, kMCUserFlags) & MC_UserFileFlag(n)) {
                card.userMask |= bit;
                char stored[33];
                MC_GetUserImageName(pTempSaveFileUserData, stored);
                // Ends the name inside the part that is copied, so a longer one is cut and still
                // terminated.
                stored[kMCUserNameSize - 1] = 0;
                std::memcpy(card.userNames[n - 1], stored, kMCUserNameSize);
            }
        }
    }
    if (m == MC_RESULT_OK) MC_UnmountCard(0, 0);
}

int32_t MC_GetNumUser(MC_ArgsNumFilesOnCardT* args) {
    MC_RefreshMCUserInfo(args ? args->device : 0, args ? args->slot : 0);
    // Corrupt files are counted too: user mask 5 (User1 and User3) with corrupt mask 2 (User2)
    // gives 3.
    return std::popcount(card.userMask & 0xFu) + std::popcount(card.userCorruptMask & 0xFu);
}

int32_t MC_IsUserDataCorrupt(MC_ArgsDataCorruptT* args) {
    // Index 0 stands for User1, so 4 is already out of range. A bad index or an unusable card
    // gives 0, the same answer as a sound file.
    if (!args || args->fileIndex < 0 || args->fileIndex >= kMCNumUsers) return 0;
    const int32_t m = MC_MountCard(args->device, args->slot);
    if (!Mounted(m)) return 0;
    const int32_t r = ReadUser(args->device, args->slot, args->fileIndex + 1);
    // A missing file is neither damaged nor read, so it gives 0.
    const bool damaged = r == MC_RESULT_DAMAGED || (r == MC_RESULT_OK && !UserValid());
    if (m == MC_RESULT_OK) MC_UnmountCard(args->device, args->slot);
    return damaged ? 1 : 0;
}

int32_t MC_MemoryRequiredForUser(MC_ArgsMemoryRequiredT* args) {
    return MC_MemoryNeededForSave(args ? args->device : 0, args ? args->slot : 0, 0, MC_FILE_USER);
}

// Deletes nothing unless MC_geCurrentFileType lies between MC_FILE_OPTIONS and MC_FILE_REPLAY;
// outside that range the result is just that of the ready test. Null args stand for device 0, slot
// 0.
int32_t MC_DeleteFile(MC_ArgsDeleteFileT* args) {
    const int32_t device = args ? args->device : 0, slot = args ? args->slot : 0;
    const int32_t m = MC_MountCard(device, slot);
    if (!Mounted(m)) return m;
    int32_t r = MC_ReadyTest(device, slot);
    // Only the damaged files go: deleting the whole set for one bad file would cost the player every
    // profile, the settings and the replays that are still sound.
    if (r == MC_RESULT_OK && MC_geCurrentFileType >= MC_FILE_OPTIONS && MC_geCurrentFileType <= MC_FILE_REPLAY)
        r = MC_DeleteDamagedFiles_NAND();
    if (m == MC_RESULT_OK) MC_UnmountCard(device, slot);
    return r;
}
