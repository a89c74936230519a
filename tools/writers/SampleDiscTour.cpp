/*
 * Reads the golfers, then the events, into one TourData and hands over the chunks built from both.
 */
#include "tools/writers/SampleDiscTour.h"

#include "tools/writers/TourDataWriter.h"

namespace sampledisc {

bool TourGlobals(const std::string& dataDir, std::vector<gcb::ClientChunk>* out, std::string* error) {
    tour::TourData d;
    // A failed read returns before `out` is touched.
    if (!tour::ReadTourSource(dataDir + "/tour/golfers.txt", &d, error) ||
        !tour::ReadTourSource(dataDir + "/tour/events.txt", &d, error))
        return false;
    for (gcb::ClientChunk& c : tour::BuildTourChunks(d)) out->push_back(std::move(c));
    return true;
}

}  // namespace sampledisc
