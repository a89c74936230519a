// Writing the audio driver's session chunks:
//   'ahdr'  emitter templates (big-endian): a 20-byte header (template count at 4, command data offset
//           at 12, id table offset at 16), the template offsets (from the end of that table), the
//           templates (16 bytes, then 32 per track; track flags little-endian), the id table sorted by
//           id (id, template index, 3 pad bytes), then the commands of every sample track
//   'ains'  an instrument header: 28 bytes (instrument count at 20, looping-patch count at 23, the list
//           offset at 24), 12 bytes per instrument (id, first patch), then the looping patch list
//   'astm'  the stream-file header: playlist count at 8, the end of the last stream at 12, playlist
//           offsets at 16; each playlist 16 bytes (stream count at 6, slot at 14, number at 15) and 8 per
//           stream (its offset in the stream file)
// and the stream file (Data/Misc/AudioStm.ast) that holds the streams one after another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AudioCommand {
    int group = 0, row = 0, position = 0;
    uint16_t delay = 0;  // sixtieths of a second
    uint8_t op = 0;
    uint8_t a = 0;
    uint32_t b = 0;
};

struct AudioTrack {
    uint16_t flags = 0;
    uint8_t rowChoice = 0;
    uint8_t slots = 1;        // sample track: voice slots
    int cmdsPerRow = -1;      // -1: one past the highest position used
    int rowCount = -1;        // -1: the rows per group
    uint8_t rowsPerGroup = 1;
    uint8_t groups = 1;
    uint8_t forcedGroup = 255;
    uint8_t subMix = 0;
    float distScale = 1.0f;
    uint32_t instrument = 0xDEADBEEFu;  // instrument id of a sample track
    std::vector<AudioCommand> commands;
};

struct AudioTemplate {
    std::string name;  // its id is the name's hash unless `id` is set
    uint32_t id = 0;
    uint8_t flags = 0;  // 0x1 3-D, 0x2 no Doppler, 0x4 exclusive voices
    float maxDistance = 100.0f;
    int16_t kind = -1;
    std::vector<AudioTrack> tracks;
};

// The driver's name hash (h × 33 + c over the lower-cased name, '\' read as '/').
uint32_t AudioNameHash(const std::string& name);

std::vector<uint8_t> AudioHdrWrite(const std::vector<AudioTemplate>& templates, std::string* error);

struct AudioInstrument {
    uint32_t id = 0;
    int16_t firstPatch = 0;
};
std::vector<uint8_t> AudioInsWrite(const std::vector<AudioInstrument>& instruments,
                                   const std::vector<uint16_t>& loopingPatches);

// A playlist; its number is its index in the list and its slot the one the driver plays that number in.
struct AudioPlaylist {
    std::vector<std::vector<uint8_t>> streams;  // whole sound streams (see SoundStreamWriter.h)
};
void AudioStmWrite(const std::vector<AudioPlaylist>& playlists, std::vector<uint8_t>* header,
                   std::vector<uint8_t>* streamFile);
// The stream slot the driver uses for a playlist number.
uint8_t AudioPlaylistSlot(uint32_t number);

// One level's chunks for a data-stream file: 'ahdr', then 'ains' and 'abnk' when a bank is given, then
// 'sbnk' when given, then 'astm' when given. Sub-id 0 is the global level, any other the local one.
struct AudioSession {
    uint32_t subId = 0;
    std::vector<AudioTemplate> templates;
    std::vector<AudioInstrument> instruments;
    std::vector<uint16_t> loopingPatches;
    std::vector<uint8_t> bank;      // a sound bank (SoundBankWriter.h); empty: none
    std::vector<uint8_t> wrapperBank;  // an 'sbnk' bank; empty: none
    std::vector<uint8_t> stmHeader;    // an 'astm' header; empty: none
};
// Writes the level as a .gcb file. False with a reason on a bad template.
bool AudioSessionWriteGcb(const AudioSession& session, std::vector<uint8_t>* out, std::string* error);
