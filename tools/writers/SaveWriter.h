// Writers of the save files for tests and fuzzing seeds: the settings, profile and replay images with
// their check blocks, and the text of a maker's game list ('qvgm').
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace savew {

struct SettingsImage {
    uint32_t flags = 0x6;
    std::vector<uint8_t> options;  // 312 bytes, or empty for the defaults
    int32_t lastUser = -1;         // with a value, flag 0x1000 and the word at 0x4340
};
std::vector<uint8_t> WriteSettings(const SettingsImage& s);

struct ProfileImage {
    int32_t fileNumber = 1;  // 1 to 4: the flag word
    std::string name;
    int8_t snapshotHole = 0;  // 0: no stored round
    int32_t snapshotMode = -1;
    uint8_t players = 1;
    int32_t slot = 0;
    int32_t driver = 3;
};
std::vector<uint8_t> WriteProfile(const ProfileImage& p);

std::vector<uint8_t> WriteReplay(uint32_t replayBits, uint8_t fill);

struct GameListEntry {
    std::string title;
    std::vector<std::string> codes;
};
std::string WriteGameList(const std::vector<GameListEntry>& entries, bool endMarker);

}  // namespace savew
