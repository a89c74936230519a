// The replay files "Replay1" to "Replay5": one shot replay moment each.
#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/base/Diag.h"
#include "savegame/MemCard.h"
#include "savegame/MemCardActions.h"
#include "savegame/SaveImages.h"
#include "savegame/SavedGameTask.h"
#include "golferstate/Replay.h"

namespace {
// Save actions run on the save-action record; without one they are refused.
bool NoSaveActionRecord(const char* what) {
    // True means refused, so a caller returns at once when it gets it.
    if (gMemCardMgr != nullptr) return false;
    Diag_Printf("save: there is no save-action record; %s is refused", what);
    return true;
}

// Only a caller that got MC_RESULT_OK unmounts afterwards. This lets MC_SaveOptions run inside a
// replay save without taking the card away from it.
bool Mounted(int32_t m) { return m == MC_RESULT_OK || m == MC_RESULT_ALREADY_MOUNTED; }

const char* ReplayFile(int32_t number) {
    // Numbers count from 0 and file names from 1, so number 2 gives "Replay3". The name sits in a
    // shared buffer and lasts only until the next call that writes there.
    std::snprintf(gFilenameBuf, sizeof gFilenameBuf, "Replay%d", static_cast<int>(number + 1));
    return gFilenameBuf;
}

int32_t ReadReplay(int32_t device, int32_t slot, int32_t number) {
    if (!pTempSaveFileReplayData) return MC_RESULT_NOT_ACCEPTED;
    // Replaces whatever the shared replay buffer held. The check block is not tested here, so
    // callers follow a good read with ReplayValid.
    return MC_LoadFile(device, slot, ReplayFile(number), pTempSaveFileReplayData, kMCReplaySize, 0);
}

bool ReplayValid() { return MC_IsCheckBlockValid(pTempSaveFileReplayData, kMCReplayCheckOffset); }

// Expects args to be set, itemIndex to be -1 to 4 and the card to be mounted; MC_SaveReplay sees
// to all three.
int32_t SaveReplayMounted(MC_ArgsSaveT* args) {
    const int32_t device = args->device, slot = args->slot;
    int32_t r = MC_ReadyTest(device, slot);
    if (r != MC_RESULT_OK) return r;
    // A replay is stored only beside a sound settings file. A missing one is written first, after
    // the room for the replay save has been checked, and a damaged one stops the save.
    if (MC_FileExists(device, slot, kMCSettingsName) != MC_RESULT_OK) {
        if (MC_MemoryNeededForSave(device, slot, 0, MC_FILE_REPLAY) > card.freeBlocks) return MC_RESULT_NO_ROOM;
        if ((r = MC_SaveOptions(args)) != MC_RESULT_OK) return r;
    } else if (MC_CheckFile_NoProbe(device, slot, kMCSettingsName, kMCSettingsSize) == MC_RESULT_DAMAGED) {
        return MC_RESULT_DAMAGED;
    }
    int32_t number = args->itemIndex;
    // -1 asks for the first free file: with Replay1 and Replay2 present, number becomes 2 and
    // Replay3 is written. A number from 0 to 4 is used as given, even if its file exists.
    if (number == -1) {
        for (int32_t n = 0; n < kMCNumReplays && number == -1; ++n)
            if (MC_FileExists(device, slot, ReplayFile(n)) != MC_RESULT_OK) number = n;
        if (number == -1) return MC_RESULT_NO_FREE_REPLAY;
    }
    uint8_t* image = pTempSaveFileReplayData;
    std::memcpy(image + kMCReplayMoment, &currentReplayMoment, kReplayMomentSize);
    // The flag for this number is what MC_LoadReplay and the summary look for when they read the
    // file back.
    MC_SetImageWord(image, kMCReplayFlags, MC_GetImageWord(image, kMCReplayFlags) | MC_ReplayFileFlag(number));
    // Written last because it has to cover the moment and the flags set above.
    MC_WriteCheckBlock(image, kMCReplayCheckOffset);
    return MC_SaveFile(device, slot, ReplayFile(number), image, kMCReplaySize, nullptr, 1, 0);
}

}  // namespace

int32_t MC_SaveReplay(MC_ArgsSaveT* args) {
    if (!args || !pTempSaveFileReplayData) return MC_RESULT_NOT_ACCEPTED;
    // Unlike a load, a save accepts -1, which leaves the choice of file to SaveReplayMounted.
    if (args->itemIndex < -1 || args->itemIndex >= kMCNumReplays) {
        Diag_Printf("save: replay number %d is outside 0 to 4", static_cast<int>(args->itemIndex));
        return MC_RESULT_NOT_ACCEPTED;
    }
    const int32_t m = MC_MountCard(args->device, args->slot);
    if (!Mounted(m)) return m;
    const int32_t r = SaveReplayMounted(args);
    if (m == MC_RESULT_OK) MC_UnmountCard(args->device, args->slot);
    return r;
}

int32_t MC_LoadReplay(MC_ArgsLoadT* args) {
    if (!args || !pTempSaveFileReplayData) return MC_RESULT_NOT_ACCEPTED;
    const int32_t number = args->itemIndex;
    if (number < 0 || number >= kMCNumReplays) {
        Diag_Printf("save: replay number %d is outside 0 to 4", static_cast<int>(number));
        return MC_RESULT_NOT_ACCEPTED;
    }
    const int32_t m = MC_MountCard(args->device, args->slot);
    if (!Mounted(m)) return m;
    int32_t r = MC_ReadyTest(args->device, args->slot);
    if (r == MC_RESULT_OK) r = ReadReplay(args->device, args->slot, number);
    if (r == MC_RESULT_OK && !ReplayValid()) r = MC_RESULT_DAMAGED;
    // A sound file that lacks the flag for its own number is refused, for example a file named
    // Replay4 that carries only the flag of Replay2.
    if (r == MC_RESULT_OK && !(MC_GetImageWord(pTempSaveFileReplayData, kMCReplayFlags) & MC_ReplayFileFlag(number)))
        r = MC_RESULT_WRONG_REPLAY;
    if (r == MC_RESULT_OK) {
        // Reached only after the read, the check block and the flag have passed, so a failed load
        // leaves the current moment alone.
        std::memcpy(&currentReplayMoment, pTempSaveFileReplayData + kMCReplayMoment, kReplayMomentSize);
        // A moment that fails its own check stays in memory marked as not valid, while the result
        // is still MC_RESULT_OK.
        if (!REPLAY_CheckMoment(currentReplayMoment)) currentReplayMoment.valid = 0;
    }
    if (m == MC_RESULT_OK) MC_UnmountCard(args->device, args->slot);
    return r;
}

void MC_RefreshMCReplayInfo(int32_t, int32_t) {
    if (NoSaveActionRecord("the replay summary")) return;

    // With caching on, the first call reads the card and later calls return at once while the flag
    // stays set. With a count of 0 or less, each call reads again.
    if (gMemCardMgr->m_nCacheFileInfo > 0) {
        if (gMemCardMgr->m_bReplayInfoCached) return;
        gMemCardMgr->m_bReplayInfoCached = 1;
    }
    // Cleared before the mount, so a card that cannot be used shows no good replays. The corrupt
    // bits are rewritten one by one in the loop.
    card.replayMask = 0;
    if (!pTempSaveFileReplayData) return;
    const int32_t m = MC_MountCard(0, 0);
    if (!Mounted(m)) return;
    if (MC_ReadyTest(0, 0) == MC_RESULT_OK) {
        for (int32_t n = 0; n < kMCNumReplays; ++n) {
            // Replay3 has n = 2 and so bit 4.
            const uint32_t bit = 1u << n;
            const int32_t r = ReadReplay(0, 0, n);
            if (r == MC_RESULT_DAMAGED) card.replayCorruptMask |= bit;
            else card.replayCorruptMask &= ~bit;
            if (r != MC_RESULT_OK) continue;
            if (!ReplayValid()) {
                gMemCardMgr->m_bCorruptFile[0] = 1;
                // The read itself succeeded and cleared this bit above, so the failed check block
                // has to set it again.
                card.replayCorruptMask |= bit;
            } else if (MC_GetImageWord(pTempSaveFileReplayData, kMCReplayFlags) & MC_ReplayFileFlag(n)) {
                card.replayMask |= bit;
            }
        }
    }
    if (m == MC_RESULT_OK) MC_UnmountCard(0, 0);
}

int32_t MC_GetNumReplay(MC_ArgsNumFilesOnCardT* args) {
    MC_RefreshMCReplayInfo(args ? args->device : 0, args ? args->slot : 0);
    // A refresh never marks a file it reads as both good and corrupt, so the counts add up: good
    // mask 3 and corrupt mask 4 give 2 + 1 = 3 files.
    return std::popcount(card.replayMask & 0x1Fu) + std::popcount(card.replayCorruptMask & 0x1Fu);
}

int32_t MC_IsReplayDataCorrupt(MC_ArgsDataCorruptT* args) {
    if (!args || args->fileIndex < 0 || args->fileIndex >= kMCNumReplays) return 0;
    const int32_t m = MC_MountCard(args->device, args->slot);
    if (!Mounted(m)) return 0;
    const int32_t r = ReadReplay(args->device, args->slot, args->fileIndex);
    // Damage is either reported by the read or found in the check block. A missing file gives 0.
    const bool damaged = r == MC_RESULT_DAMAGED || (r == MC_RESULT_OK && !ReplayValid());
    if (m == MC_RESULT_OK) MC_UnmountCard(args->device, args->slot);
    return damaged ? 1 : 0;
}

int32_t MC_MemoryRequiredForReplay(MC_ArgsMemoryRequiredT* args) {
    return MC_MemoryNeededForSave(args ? args->device : 0, args ? args->slot : 0, 0, MC_FILE_REPLAY);
}
