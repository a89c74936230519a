// Localised texts for the UI tests: string tables of languages 0 to 3 built by the writer and installed as
// the loader would hand them over, either from entries or from the sample disc's data/strings files.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/GolfAllocator.h"
#include "core/Locale.h"
#include "core/UStream.h"
#include "tools/writers/TextWriter.h"

namespace uitest {

inline void KeepStringTable(int language, const std::vector<text::StringEntry>& entries) {
    std::vector<uint8_t> data;
    std::string error;
    ASSERT_TRUE(text::BuildStringTable(entries, &data, &error)) << error;
    const uint32_t size = static_cast<uint32_t>(data.size());
    auto* block = static_cast<uint8_t*>(gGolfAllocator.Alloc(64 + size, QV::TagValuePair(QV::kTagAlignment, 16)));
    ASSERT_NE(block, nullptr);
    auto* r = reinterpret_cast<TStreamData*>(block);
    std::memset(r, 0, sizeof *r);
    r->data = block + 64;
    r->chunkId = text::StringTableChunkId(language);
    r->dataSize = size;
    r->memoryClass = 1;
    std::memcpy(block + 64, data.data(), size);
    Locale_vStringTableCallback(r);
}

// Installs the table of one language as the current one; the tables kept for the others are released.
inline void UseLanguage(int language) {
    currentLanguage = language;
    Locale_vSetLanguageStrings();
}

// The entries of data/strings/<file> (key, a tab, the text, "\\n" a line break; the texts kept in UTF-8).
inline std::vector<text::StringEntry> SampleStrings(const char* file) {
    std::vector<text::StringEntry> entries;
    std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/data/strings/" + file);
    EXPECT_TRUE(in.good()) << file;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::string value = line.substr(tab + 1);
        for (size_t at = value.find("\\n"); at != std::string::npos; at = value.find("\\n", at + 1))
            value.replace(at, 2, 1, '\n');
        entries.push_back(text::StringEntry{line.substr(0, tab), value});
    }
    return entries;
}

// The sample disc's four languages in the disc's order.
inline void KeepSampleStrings() {
    const char* files[4] = {"en.txt", "fr.txt", "de.txt", "es.txt"};
    for (int l = 0; l < 4; ++l) KeepStringTable(l, SampleStrings(files[l]));
}

}  // namespace uitest
