// The sample disc's tour data: the thirteen tour chunks from data/tour/golfers.txt and events.txt.
#pragma once

#include <string>
#include <vector>

#include "tools/writers/GcbWriter.h"

namespace sampledisc {

bool TourGlobals(const std::string& dataDir, std::vector<gcb::ClientChunk>* out, std::string* error);

}  // namespace sampledisc
