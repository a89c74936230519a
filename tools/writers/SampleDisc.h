// The sample disc: a complete disc folder made from the small text sources of data/ through the format
// writers. Everything on it is our own: pictures are drawn here, sounds generated, the course built from
// the height fields and material maps of data/course/. Building it twice gives byte-identical files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SampleDiscFile {
    std::string path;  // relative to the disc root, '/' separated
    std::vector<uint8_t> bytes;
};

// Every file of the disc, in a fixed order, made from the sources in `dataDir`. False with a reason
// ("FILE: line N: ...") in `error` when a source is missing or bad.
bool SampleDisc_Make(const std::string& dataDir, std::vector<SampleDiscFile>* files, std::string* error);

// Makes the files and writes them under `outDir` (made when missing; files of an earlier build that the
// disc no longer holds are removed). False with a reason in `error`.
bool SampleDisc_Build(const std::string& dataDir, const std::string& outDir, std::string* error);

// The hole-slot layout of the sample course: the design (3, 4 or 5, its par) played in each of the 18
// slots, as data/course/card.txt gives it.
bool SampleDisc_ReadCard(const std::string& dataDir, int32_t pars[18], std::string* error);

// The hole manifest (HoleManifest_Build's text: terrain, cups, tees, networks, fly-by and cameras) that the
// disc's hole in card slot `slot` (0-based) is built from, for the design file `designFile`
// (data/course/.../NAME.txt). False with a reason in `error` when the design is bad.
bool SampleDisc_DesignManifest(const std::string& designFile, int slot, std::string* manifest, std::string* error);
