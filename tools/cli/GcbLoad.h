// Loads data-stream files through the game's own loader, with the catch-all client only, and collects
// every client chunk it completes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TStreamData;

namespace gcbload {

struct LoadedChunk {
    uint32_t id = 0, subId = 0;
    uint32_t memoryClass = 0;  // after the overrides by id; 3 for a large 'zfxf' placed in class 3
    uint32_t dataSize = 0;
    std::vector<uint8_t> data;  // the bytes the pieces delivered
    std::string names[3];
};

// Starts the platform, the console heaps, the file layer and the data-stream loader, once per process.
void StartUp();

// Loads the files in lists of at most 16, each opened with its own folder as the disc root. False when
// any block, piece or chunk was refused, a chunk was left unfinished or a file could not be opened (each
// of which wrote a diagnostic to standard error).
bool LoadFiles(const std::vector<std::string>& files, std::vector<LoadedChunk>* out);

// Copies chunk bytes into a chunk record of the game's memory (the given memory class, 16-byte aligned,
// the data 64 bytes after the record), as the loader's dispatch hands chunks to their clients; null when
// that memory is full.
TStreamData* ChunkRecord(uint32_t id, uint32_t subId, const std::vector<uint8_t>& data, uint32_t memoryClass);
inline TStreamData* ChunkRecord(const LoadedChunk& c) {
    return ChunkRecord(c.id, c.subId, c.data, c.memoryClass);
}

// Hands a hole chunk to the client a hole load registers: the drawn course ('ter '), the terrain game
// data ('tgd '), the networks ('Cnet'), and for 'Cact' the cup and tee parsers the actor kernel calls for
// kinds 6 and 5. Other chunks are left alone.
void HandHoleChunk(const LoadedChunk& c);

}  // namespace gcbload
