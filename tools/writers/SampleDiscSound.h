// The sample disc's sound content, generated from data/sound/sound.txt (tones, chords and shaped noise
// of our own): the stream file and its 'astm' header with every playlist the game plays, the front end's
// level (MUSIC and the interface bank 'sbnk'), the round's global level (every emitter the game creates
// by name, with its sample bank), each hole's local level (the course emitters and their sound actors),
// the soundtrack and voice-style texts, and the commentary pop-up texts ('LCIN').
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/GcbWriter.h"
#include "tools/writers/TextWriter.h"

namespace sampledisc {

struct SoundContent {
    std::vector<uint8_t> stmHeader;   // the 'astm' chunk of the start-up globals
    std::vector<uint8_t> streamFile;  // Data/Misc/AudioStm.ast
    std::vector<gcb::ClientChunk> frontEnd, inGame, hole;  // the three levels' chunks
    std::vector<text::StringEntry> strings;                 // soundtrack and voice-style keys, every language
    gcb::ClientChunk commentary;                            // 'LCIN': the lines' texts by line id
};

// The sound content of `dataDir`; false with "FILE: line N: reason" in `error`.
bool SoundContentMake(const std::string& dataDir, SoundContent* out, std::string* error);

// A hole's sound actors as hole-manifest statements (`sound`, kind 9): the ambience bed (placed by the
// game beside the listener) and birds at the given points (x, y, z triples, yards).
std::string SoundActorStatements(const std::vector<float>& birds);

// The emitter-template names of the course emitters (the ambience bed, kind 0; the birds, kind 1).
extern const char* const kSoundBedEmitter;
extern const char* const kSoundBirdsEmitter;

}  // namespace sampledisc
