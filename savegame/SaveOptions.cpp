// The settings file "Korvo08": the global options, the record book and the profile saved last.
#include <cstring>

#include "audio/Gaud.h"
#include "career/HighScoreRecords.h"
#include "core/GLOBALS.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "platform/base/Diag.h"
#include "savegame/MemCard.h"
#include "savegame/MemCardActions.h"
#include "savegame/SaveImages.h"

// Moves the global options and the record book between gg and one settings image in the shared
// buffer pTempSaveFileSettingsData. A save fills the image from gg, writes its check block and
// then the file. A load reads the file, tests the check block and only then hands the image to
// Apply, which replaces the options but merges the records. The image also carries the number of
// the profile saved last, so MC_SaveOptions reads an existing file before it refreshes the rest.
uint8_t saveGameExists;

namespace {

// Both results mean the card can be used. Callers keep the result, because MC_RESULT_OK means this
// call did the mounting and has to undo it, while MC_RESULT_ALREADY_MOUNTED means an outer call,
// such as a profile save that runs MC_SaveOptions, still needs the card.
bool Mounted(int32_t m) { return m == MC_RESULT_OK || m == MC_RESULT_ALREADY_MOUNTED; }

// Flags 0x2 and 0x4 set; the options and the record book copied from gg.
void FillFromGame(uint8_t* image) {
    // The flags are ORed in so that the other bits survive: a word of 0x1000 becomes 0x1006.
    MC_SetImageWord(image, kMCSettingsFlags,
                    MC_GetImageWord(image, kMCSettingsFlags) | MC_SETTINGS_OPTIONS | MC_SETTINGS_RECORDS);
    GAME_OPTIONS_Serialise(gg.options, image + kMCSettingsOptions);
    std::memcpy(image + kMCSettingsRecords, gg.records, kRecordsSize);
}

bool SettingsValid(const uint8_t* image) { return MC_IsCheckBlockValid(image, kMCSettingsCheckOffset); }

// Applies a valid image: the options (when present and in range) and the record book.
void Apply(const uint8_t* image) {
    const uint32_t flags = MC_GetImageWord(image, kMCSettingsFlags);
    if (flags & MC_SETTINGS_OPTIONS) {
        GAME_OPTIONS_t options;
        // Read into a local first, so that refused options leave gg.options as it was.
        if (MC_ReadSettingsOptions(image, &options)) {
            gg.options = options;
            // Comes after the assignment because the setter works on the options just loaded into
            // gg.
            GLOBALS_SetVibration(&gg.options, GLOBALS_GetOptionFlag(OPTION_VIBRATION) ? 1 : 0);
            // The stored byte is taken as signed and scaled by a fifth: level 5 gives 1.0, level 3
            // gives 0.6.
            Gaud_SetMusicLevel(static_cast<float>(static_cast<int8_t>(gg.options.musicVolume)) * 0.2f);
        }
    }
    if (flags & MC_SETTINGS_RECORDS) {
        GAME_RECORDS_t records;
        std::memcpy(&records, image + kMCSettingsRecords, sizeof records);
        // Merging instead of copying keeps records made in the running game from being overwritten
        // by the file.
        MC_MergeRecords(&records);
    }
}

}  // namespace

int32_t MC_SaveOptions(MC_ArgsSaveT* args) {
    const int32_t device = args ? args->device : 0, slot = args ? args->slot : 0;
    uint8_t* image = pTempSaveFileSettingsData;
    if (!image) return MC_RESULT_NOT_ACCEPTED;
    const int32_t m = MC_MountCard(device, slot);
    if (!Mounted(m)) return m;
    int32_t r = MC_ReadyTest(device, slot);
    if (r == MC_RESULT_OK) {
        if (MC_FileExists(device, slot, kMCSettingsName) != MC_RESULT_OK) {
            // Room matters only when the file has to be created. An exact fit passes: 3 blocks
            // needed with 3 free goes on, 4 needed gives MC_RESULT_NO_ROOM.
            if (MC_MemoryNeededForSave(device, slot, 0, MC_FILE_OPTIONS) > card.freeBlocks) {
                r = MC_RESULT_NO_ROOM;
            } else {
                std::memset(image, 0, kMCSettingsSize);
                MC_SetImageWord(image, kMCSettingsFlags, MC_SETTINGS_OPTIONS | MC_SETTINGS_RECORDS);
                FillFromGame(image);
            }
        } else {
            r = MC_LoadFile(device, slot, kMCSettingsName, image, kMCSettingsSize, 0);
            // Any failed read of an existing file is reported as damage, and the file is left
            // unwritten. The cleared flags word marks the buffer as holding nothing usable.
            if (r != MC_RESULT_OK || !SettingsValid(image)) {
                MC_SetImageWord(image, kMCSettingsFlags, 0);
                r = MC_RESULT_DAMAGED;
            } else {
                FillFromGame(image);  // keeps 0x1000 and the last-profile words
            }
        }
        if (r == MC_RESULT_OK) {
            // Has to follow the last change to the image, or the next load would fail
            // SettingsValid.
            MC_WriteCheckBlock(image, kMCSettingsCheckOffset);
            r = MC_SaveFile(device, slot, kMCSettingsName, image, kMCSettingsSize, nullptr, 1, 0);
        }
    }
    if (m == MC_RESULT_OK) MC_UnmountCard(device, slot);
    return r;
}

int32_t MC_WriteFreshOptions() {
    uint8_t* image = pTempSaveFileSettingsData;
    if (!image) return MC_RESULT_NOT_ACCEPTED;
    // Starts from zeros without reading an old file, so the number of the profile saved last is
    // not carried over as it is in MC_SaveOptions. No mount, ready test or room test is made here.
    std::memset(image, 0, kMCSettingsSize);
    MC_SetImageWord(image, kMCSettingsFlags, MC_SETTINGS_OPTIONS | MC_SETTINGS_RECORDS);
    FillFromGame(image);
    MC_WriteCheckBlock(image, kMCSettingsCheckOffset);
    return MC_SaveFile(0, 0, kMCSettingsName, image, kMCSettingsSize, nullptr, 0, 0);
}

int32_t MC_LoadOptions(MC_ArgsLoadT* args) {
    const int32_t device = args ? args->device : 0, slot = args ? args->slot : 0;
    uint8_t* image = pTempSaveFileSettingsData;
    if (!image) return MC_RESULT_NOT_ACCEPTED;
    const int32_t m = MC_MountCard(device, slot);
    if (!Mounted(m)) return m;
    int32_t r = MC_ReadyTest(device, slot);
    if (r == MC_RESULT_OK) r = MC_FileExists(device, slot, kMCSettingsName);
    bool valid = false;
    if (r == MC_RESULT_OK) {
        r = MC_LoadFile(device, slot, kMCSettingsName, image, kMCSettingsSize, 0);
        if (r == MC_RESULT_DAMAGED) {
            MC_SetImageWord(image, kMCSettingsFlags, 0);
        } else if (r == MC_RESULT_OK) {
            // A failed check block leaves r at MC_RESULT_OK, so the caller learns of it from the
            // cleared flags word and not from the result.
            valid = SettingsValid(image);
            if (!valid) {
                Diag_Printf("save: the settings file fails its check; nothing is applied");
                MC_SetImageWord(image, kMCSettingsFlags, 0);
            }
        }
    }
    if (m == MC_RESULT_OK) MC_UnmountCard(device, slot);
    // Apply needs only the buffer, so the card is released first.
    if (valid) Apply(image);
    return r;
}

int32_t MC_LoadOptionsFromFirstCardFound() {
    uint8_t* image = pTempSaveFileSettingsData;
    if (!image) return MC_RESULT_NOT_ACCEPTED;
    int32_t r = MC_CheckFile(0, 0, kMCSettingsName);
    // A damaged file still goes on, so that saveGameExists is set and the flags word cleared
    // below; other failures end here.
    if (r != MC_RESULT_OK && r != MC_RESULT_DAMAGED) return r;
    const int32_t m = MC_MountCard(0, 0);
    if (!Mounted(m)) return r;
    bool loaded = false;
    if (MC_ReadyTest(0, 0) == MC_RESULT_OK) {
        r = MC_FileExists(0, 0, kMCSettingsName);
        if (r == MC_RESULT_OK) {
            // Set as soon as the file is found, before its contents are read, so a damaged file
            // counts as existing too.
            saveGameExists = 1;
            r = MC_LoadFile(0, 0, kMCSettingsName, image, kMCSettingsSize, 0);
            if (r == MC_RESULT_OK && SettingsValid(image)) loaded = true;
            else if (r == MC_RESULT_OK || r == MC_RESULT_DAMAGED) MC_SetImageWord(image, kMCSettingsFlags, 0);
        }
    }
    if (m == MC_RESULT_OK) MC_UnmountCard(0, 0);
    if (loaded) Apply(image);
    return r;
}

// Every stored entry the book lacks is entered through the book's entry steps, which name the course or
// the skill-zone game and hole: the stored course tables 0-18 (each also offers its entries to the
// all-course table, so the stored all-course table is not read) and the nine skill-zone tables.
void MC_MergeRecords(GAME_RECORDS_t* records) {
    if (!records) return;
    HighScoreRecords* book = HSRMgr();
    if (!book) return;
    char name[16];
    auto nameOf = [&](const HSR_Entry_t& e) {
        // Looked up as the book would keep it: at most 15 characters.
        std::memcpy(name, e.name, 15);
        // The copy takes 15 bytes whatever they hold, so a stored name without a terminator in
        // them still ends here.
        name[15] = 0;
        return name;
    };
    for (int32_t c = 0; c < kHSRAllCourseTable; ++c)
        for (int32_t t = 0; t < kHSRTypes; ++t)
            for (int32_t e = 0; e < kHSREntries; ++e) {
                const HSR_Entry_t& entry = records->courses[c][t][e];
                const int32_t value = entry.value;
                // The test calls nameOf first, which fills name, and the entry call then reuses
                // that buffer. Testing first keeps a record already in the book from being entered
                // a second time when the same file is loaded again.
                if (!book->RecordExist(t, value, nameOf(entry), c)) book->EnterCourseRecord(c, t, value, 1, name);
            }
    for (int32_t h = 0; h < kHSRSkillZoneHoles; ++h)
        for (int32_t k = 0; k < kHSRSkillZoneKinds; ++k)
            for (int32_t e = 0; e < kHSREntries; ++e) {
                const HSR_Entry_t& entry = records->skillZone[h][k][e];
                const int32_t value = entry.value;
                if (!book->SkillZoneRecordExist(k, value, nameOf(entry), h))
                    book->EnterSkillZoneRecord(k, h, value, 1, name);
            }
}

int32_t MC_GetNumOptions(MC_ArgsNumFilesOnCardT* args) {
    const int32_t device = args ? args->device : 0, slot = args ? args->slot : 0;
    const int32_t m = MC_MountCard(device, slot);
    if (!Mounted(m)) return 0;
    // Only existence is tested, so a damaged settings file counts as 1 as well.
    const int32_t n = MC_FileExists(device, slot, kMCSettingsName) == MC_RESULT_OK ? 1 : 0;
    if (m == MC_RESULT_OK) MC_UnmountCard(device, slot);
    return n;
}

int32_t MC_IsOptionsDataCorrupt(MC_ArgsDataCorruptT* args) {
    // A missing file is not corrupt: anything but MC_RESULT_DAMAGED gives 0. Null args stand for
    // device 0, slot 0.
    return MC_CheckFile(args ? args->device : 0, args ? args->slot : 0, kMCSettingsName) == MC_RESULT_DAMAGED;
}

int32_t MC_MemoryRequiredForOptions(MC_ArgsMemoryRequiredT* args) {
    return MC_MemoryNeededForSave(args ? args->device : 0, args ? args->slot : 0, 0, MC_FILE_OPTIONS);
}
