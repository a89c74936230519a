// The sample disc's earnings: for languages 0 to 3 in order, the earnings table and the three rule text
// blocks, from data/earnings/earnings.txt.
#pragma once

#include <string>
#include <vector>

#include "tools/writers/GcbWriter.h"

namespace sampledisc {

bool EarningsGlobals(const std::string& dataDir, std::vector<gcb::ClientChunk>* out, std::string* error);

}  // namespace sampledisc
