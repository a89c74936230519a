// The sample disc's create-a-player catalogue: data/crap/catalogue.txt written in one language, its
// key texts (the club subcategories) taken from that language's data/strings file, its other texts from
// data/crap/texts.txt (the texts of the four languages by the English one), with the head-start
// presets of data/crap/headstart.txt.
#pragma once

#include <string>
#include <vector>

#include "tools/writers/GcbWriter.h"

namespace sampledisc {

bool CrAPCatalogue(const std::string& dataDir, int language, std::vector<gcb::ClientChunk>* out, std::string* error);

}  // namespace sampledisc
