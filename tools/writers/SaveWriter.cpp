/*
 * Builds save images in memory as zero-filled buffers of fixed size, sets the fields the caller
 * gives and closes each image with its check block. Seal has to come last, because a byte changed
 * after it would no longer agree with that block. WriteGameList stands apart: it returns plain
 * text and has no check block.
 */
#include "tools/writers/SaveWriter.h"

#include <cstring>

#include "core/GLOBALS.h"
#include "savegame/MemCard.h"
#include "savegame/SaveImages.h"

namespace savew {

namespace {
void Seal(std::vector<uint8_t>& image, uint32_t checkOffset) {
    MC_FillCRCTable();
    MC_WriteCheckBlock(image.data(), checkOffset);
}
}  // namespace

std::vector<uint8_t> WriteSettings(const SettingsImage& s) {
    std::vector<uint8_t> image(kMCSettingsSize, 0);
    uint32_t flags = s.flags;
    // Only the exact size is copied; any other length, not just an empty one, gives the defaults.
    if (s.options.size() == kGameOptionsSize) {
        std::memcpy(&image[kMCSettingsOptions], s.options.data(), kGameOptionsSize);
    } else {
        GAME_OPTIONS_t o{};
        GLOBALS_SetDefaultOptions(&o);
        GAME_OPTIONS_Serialise(o, &image[kMCSettingsOptions]);
    }
    if (s.lastUser >= 0) {
        flags |= MC_SETTINGS_LAST_USER;
        MC_SetImageWord(image.data(), kMCSettingsLastUser, static_cast<uint32_t>(s.lastUser));
    }
    // Written after the last user, which may add its bit: flags 0x6 with user 2 become 0x1006.
    MC_SetImageWord(image.data(), kMCSettingsFlags, flags);
    Seal(image, kMCSettingsCheckOffset);
    return image;
}

std::vector<uint8_t> WriteProfile(const ProfileImage& p) {
    std::vector<uint8_t> image(kMCUserSize, 0);
    MC_SetImageWord(image.data(), kMCUserFlags, MC_UserFileFlag(p.fileNumber));
    // The name is cut at 31 bytes, and the image's zeros follow a shorter one.
    std::memcpy(&image[kMCUserName], p.name.data(), p.name.size() < 31 ? p.name.size() : 31);
    uint8_t* snap = &image[kMCUserSnapshot];
    MC_SetImageWord(snap, kMidRoundSlot, static_cast<uint32_t>(p.slot));
    snap[kMidRoundHole] = static_cast<uint8_t>(p.snapshotHole);
    MC_SetImageWord(snap, kMidRoundMode, static_cast<uint32_t>(p.snapshotMode));
    snap[kMidRoundPlayers] = p.players;
    MC_SetImageWord(snap, kMidRoundDriver, static_cast<uint32_t>(p.driver));
    Seal(image, kMCUserCheckOffset);
    return image;
}

std::vector<uint8_t> WriteReplay(uint32_t replayBits, uint8_t fill) {
    std::vector<uint8_t> image(kMCReplaySize, 0);
    std::memset(&image[kMCReplayMoment], fill, kReplayMomentSize);
    MC_SetImageWord(image.data(), kMCReplayFlags, replayBits);
    Seal(image, kMCReplayCheckOffset);
    return image;
}

std::string WriteGameList(const std::vector<GameListEntry>& entries, bool endMarker) {
    std::string text;
    for (const GameListEntry& e : entries) {
        // A title A with the code 1 gives "A" on one line and 1, indented by two spaces, on the
        // next, both ended by CR LF.
        text += "\"" + e.title + "\"\r\n";
        for (const std::string& c : e.codes) text += "  " + c + "\r\n";
    }
    if (endMarker) text += "END_OF_FILE\r\n";
    return text;
}

}  // namespace savew
