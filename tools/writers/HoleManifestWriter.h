// The hole manifest (korvo-tool hole build, the sample disc's holes): a text description of a small hole
// turned into its data-stream chunks: the drawn course 'ter ', the terrain game data 'tgd ', the world
// actors (cups, tees, turning ground pieces, animals, sound emitters), the course networks, the grass, the
// ground textures with the rules that compose them and the course world (environment records, cloud
// layers, course times, sky domes, course assets). A manifest of course-world statements alone needs no
// ground and builds only those chunks. The statements are listed in docs/data-formats.md ("The hole manifest").
#pragma once

#include <istream>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/GcbWriter.h"

// Adds the hole's chunks to `out`; false with "line N: reason" in `error` on a bad statement. A hole whose
// ground textures are composed also needs its course's texture file ("course.fxg"): its bytes go to
// `courseTextures` (left empty when the hole composes nothing).
bool HoleManifest_Build(std::istream& in, gcb::GcbWriter* out, std::string* error,
                        std::vector<uint8_t>* courseTextures = nullptr);
