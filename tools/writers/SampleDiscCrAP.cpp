/*
 * Turns the text sources under data/crap and one language's string file into client chunks. The
 * catalogue is read first, the head-start presets are laid over its own, and two lookup tables are
 * filled; the catalogue writer then asks a callback for the wording of each text. The vitals
 * chunks follow the catalogue's in the same list. The first source that cannot be read ends the
 * work with false, and as the vitals are read last, `out` may already have grown by then.
 */
#include "tools/writers/SampleDiscCrAP.h"

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "tools/writers/CrAPHeadStartWriter.h"
#include "tools/writers/CrAPVitalsWriter.h"
#include "tools/writers/CrAPWriter.h"

namespace sampledisc {

namespace {

// UTF-8 to the disc's Latin-1 (characters beyond it are left as they are).
std::string Latin1(const std::string& s) {
    // Only the lead bytes C2 and C3 encode U+0080 to U+00FF. The lead's low two bits and the next
    // byte's low six make the character: C3 A9 gives 0xC0 | 0x29 = 0xE9.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if ((c == 0xC2 || c == 0xC3) && i + 1 < s.size()) {
            out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F));
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Reads KEY, tab, TEXT lines. The key stays as the file spells it and only the text is converted,
// so a lookup must use the same bytes.
bool ReadStrings(const std::string& path, std::map<std::string, std::string>* out, std::string* error) {
    std::ifstream f(path);
    if (!f) {
        *error = "cannot read " + path;
        return false;
    }
    std::string line;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        // The first tab splits the line, so later tabs stay in the text. A line without a tab is
        // passed over, and a repeated key keeps its last text.
        if (tab != std::string::npos) (*out)[line.substr(0, tab)] = Latin1(line.substr(tab + 1));
    }
    return true;
}

// The catalogue's texts in the other languages (data/crap/texts.txt: ENGLISH, FRENCH, GERMAN, SPANISH,
// tab-separated), as the language's Latin-1 text by the English one.
bool ReadCatalogueTexts(const std::string& path, int language, std::map<std::string, std::string>* out,
                        std::string* error) {
    std::ifstream f(path);
    if (!f) {
        *error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(f, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> columns;
        // Empty columns are kept, so a missing translation still counts as a column as long as its
        // tab is there.
        for (size_t from = 0;;) {
            const size_t tab = line.find('\t', from);
            columns.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
            if (tab == std::string::npos) break;
            from = tab + 1;
        }
        if (columns.size() != 4) {
            *error = path + ":" + std::to_string(number) + ": a line holds the text in four languages";
            return false;
        }
        (*out)[columns[0]] = Latin1(columns[static_cast<size_t>(language & 3)]);
    }
    return true;
}

}  // namespace

bool CrAPCatalogue(const std::string& dataDir, int language, std::vector<gcb::ClientChunk>* out, std::string* error) {
    // The order is the language number, the same as the column order of texts.txt.
    static const char* const kStringFiles[4] = {"en.txt", "fr.txt", "de.txt", "es.txt"};
    crapw::Source source;
    if (!crapw::ReadSource(dataDir + "/crap/catalogue.txt", &source, error)) return false;
    // The head-start presets come from their own source, as `korvo-tool crap headstart build` reads it.
    std::vector<crapw::HeadStartRecord> presets;
    if (!crapw::ReadHeadStartSource(dataDir + "/crap/headstart.txt", &presets, error)) return false;
    // Presets replace the catalogue's entries by position, up to the shorter of the two lists.
    for (size_t i = 0; i < presets.size() && i < source.headStart.size(); ++i) source.headStart[i] = presets[i];
    std::map<std::string, std::string> strings;
    if (!ReadStrings(dataDir + "/strings/" + kStringFiles[language & 3], &strings, error)) return false;
    std::map<std::string, std::string> texts;
    if (!ReadCatalogueTexts(dataDir + "/crap/texts.txt", language, &texts, error)) return false;
    // A string-table key takes its text; another text its line of the catalogue's texts, else itself.
    const crapw::Chunks chunks = crapw::Build(source, language, [&](const std::string& text, int) {
        if (const auto it = strings.find(text); it != strings.end()) return it->second;
        if (const auto it = texts.find(text); it != texts.end()) return it->second;
        return Latin1(text);
    });
    for (gcb::ClientChunk& c : crapw::StreamChunks(chunks)) out->push_back(std::move(c));
    // The created golfer's vitals tables travel with the catalogue.
    crapvw::Source vitals;
    if (!crapvw::ReadSource(dataDir + "/crap/vitals.txt", &vitals, error)) return false;
    for (gcb::ClientChunk& c : crapvw::StreamChunks(vitals)) out->push_back(std::move(c));
    return true;
}

}  // namespace sampledisc
