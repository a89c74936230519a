// The hole manifest (korvo-tool hole build, the sample disc's holes): a text description of a small hole
// turned into its data-stream chunks: the drawn course 'ter ', the terrain game data 'tgd ', the cup and
// tee actors and the course networks. The statements are listed in README.md ("The hole manifest").
#pragma once

#include <istream>
#include <string>

#include "tools/writers/GcbWriter.h"

// Adds the hole's chunks to `out`; false with "line N: reason" in `error` on a bad statement.
bool HoleManifest_Build(std::istream& in, gcb::GcbWriter* out, std::string* error);
