// The sound part of `korvo-tool disc check`: a file's sound level ('ahdr', 'ains', 'abnk', 'sbnk') goes to
// the audio driver's own clients inside a session opened as the game opens it; the stream-file header
// ('astm') is taken by the driver as the loader hands it over, and the stream file it describes is checked
// against it.
#pragma once

#include <string>
#include <vector>

#include "tools/cli/GcbLoad.h"

namespace discaudio {

// Starts the audio driver (once per process) so the loader can hand the driver its chunks.
bool Start();

// Whether a chunk id is one of a sound level's.
bool IsLevelChunk(uint32_t id);

// Hands the level chunks of one file to the driver in a session of its own (a hole's as the local
// level over an empty global one) and checks what it made of them: the templates and the bank were
// taken, every sample track found its instrument, and every sound actor of a hole names a template.
// Returns the refusal, or an empty string.
std::string CheckLevel(const std::vector<gcbload::LoadedChunk>& chunks, bool hole);

// Checks the stream file against the stream-file header the driver holds (when one arrived with the
// file just loaded): every stream lies inside the file and starts with a sound stream's header chunk.
std::string CheckStreamFile(const std::string& discRoot);

}  // namespace discaudio
