/*
 * Compiles one earnings source once for each of the four languages and appends the results to the
 * caller's list, a language's table directly before its text blocks.
 */
#include "tools/writers/SampleDiscEarnings.h"

#include "platform/base/FourCC.h"
#include "tools/writers/EarningsWriter.h"

namespace sampledisc {

bool EarningsGlobals(const std::string& dataDir, std::vector<gcb::ClientChunk>* out, std::string* error) {
    earnings::Source source;
    if (!earnings::ReadSource(dataDir + "/earnings/earnings.txt", &source, error)) return false;
    for (int language = 0; language < 4; ++language) {
        earnings::LanguageChunks built = earnings::Build(source, language);
        gcb::ClientChunk ern;
        ern.id = FourCC("ERN ");
        ern.data = std::move(built.ern);
        out->push_back(std::move(ern));
        // Block k goes under the id at the same place in kTextChunkIds, so the two must keep one
        // order.
        for (int k = 0; k < 3; ++k) {
            gcb::ClientChunk text;
            const char* id = earnings::kTextChunkIds[k];
            text.id = FourCC(id[0], id[1], id[2], id[3]);
            text.data = std::move(built.blocks[k]);
            out->push_back(std::move(text));
        }
    }
    return true;
}

}  // namespace sampledisc
