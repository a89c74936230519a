// The movie compiler: a text description of a movie (characters, timelines, action scripts written as an
// assembly of the runtime's actions, imports and exports) turned into a movie container.
// docs/data-formats.md documents the language ("Movie descriptions").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/ZfxWriter.h"

namespace zfxw {

// Compiles a description. On failure nothing is produced and `error` reads "FILE:LINE: reason".
bool CompileMovie(const std::string& text, const std::string& fileName, std::vector<uint8_t>& out,
                  std::string& error);
// Compiles a description into the movie record and its extra chunks (what CompileMovie writes).
bool CompileMovieRecord(const std::string& text, const std::string& fileName, Movie& movie, std::string& title,
                        std::vector<Chunk>& more, std::string& error);
// Assembles the lines of one actions block (without its closing "end").
bool AssembleStream(const std::string& text, Stream& out, std::string& error);

}  // namespace zfxw
