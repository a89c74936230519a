// Hands loaded animation chunks to the animation library's own callbacks, as the game's stream clients
// would: banks ('BNK ') first, then libraries ('SAL '), clip-file indices ('SASH') and character libraries
// ('CSAL', taken as the front end takes them). Shared by `korvo-tool anim` and `disc check`.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/cli/GcbLoad.h"

struct TSKALibrary;

namespace animload {

struct Loaded {
    std::vector<std::pair<std::string, TSKALibrary*>> libraries;  // label, library
    TSKALibrary* frontEnd = nullptr;
    bool refused = false;  // a chunk was refused or wrote a diagnostic
};

// Starts the library's tables and manager (once per process for the tables) and hands the chunks over.
void HandAnimChunks(const std::vector<gcbload::LoadedChunk>& chunks, Loaded* out);

// True for the chunk ids HandAnimChunks takes.
bool IsAnimChunk(uint32_t id);

}  // namespace animload
