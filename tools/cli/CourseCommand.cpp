// korvo-tool course and roster: the course table, course information and golfer roster of data-stream
// files, loaded through the game's own loader and chunk clients.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/GolfAllocator.h"
#include "core/Locale.h"
#include "core/UStream.h"
#include "game/CourseTable.h"
#include "game/GolferStats.h"
#include "platform/base/FourCC.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/Quote.h"
#include "tools/cli/Subcommand.h"

namespace {

// Hands a loaded chunk to a load callback in a chunk record of the game's memory, as the loader's
// dispatch does.
bool HandOver(const gcbload::LoadedChunk& c, TStreamLoadCallback load) {
    const uint32_t size = static_cast<uint32_t>(c.data.size());
    const QV::TagValuePair memoryClass(QV::kTagMemoryClass, static_cast<int32_t>(c.memoryClass));
    const QV::TagValuePair alignment(QV::kTagAlignment, 16, &memoryClass);
    // One block carries both parts: the TStreamData sits at its start and the chunk bytes follow
    // from offset 64. As 64 is a multiple of 16, the 16-byte alignment asked for the block holds
    // for the data too. The block is not freed here; the callback is handed the record that points
    // into it.
    auto* block = static_cast<uint8_t*>(gGolfAllocator.Alloc(64 + size, alignment));
    // False means only that memory ran out. What the callback makes of the chunk is not passed
    // back, so callers learn of bad data in other ways.
    if (!block) return false;
    auto* record = reinterpret_cast<TStreamData*>(block);
    std::memset(record, 0, sizeof *record);
    record->data = block + 64;
    record->memoryClass = c.memoryClass;
    record->chunkId = c.id;
    record->subId = c.subId;
    record->dataSize = size;
    // An empty vector may give a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (size) std::memcpy(block + 64, c.data.data(), size);
    load(record);
    return true;
}

// A false result does not stop the callers. They keep it as their clean flag, go on with whatever
// chunks were collected, and return 1 after printing.
bool Load(const char* tool, const std::vector<std::string>& files,
          std::vector<gcbload::LoadedChunk>* chunks) {
    if (gcbload::LoadFiles(files, chunks)) return true;
    std::fprintf(stderr, "korvo-tool %s: the files could not be loaded cleanly (see above)\n", tool);
    return false;
}

// Constructing a std::string from a null pointer is undefined, so a missing name is turned into an
// empty string first.
std::string Text(const char* s) {
    return s ? std::string(s) : std::string();
}

int RunCourse(int argc, char** argv) {
    CLI::App app{"Course table and course information of data-stream files", "korvo-tool course"};
    app.require_subcommand(1);
    std::vector<std::string> files;
    CLI::App* list = app.add_subcommand(
        "list",
        "Load the course table, long names, course information and compilation courses and print them");
    list->add_option("FILE", files, "data-stream (.gcb) files, in loading order")->required();
    // The macro contains a return: on --help or a bad argument the function ends here with CLI11's
    // exit code, before a file is opened.
    CLI11_PARSE(app, argc, argv);

    std::vector<gcbload::LoadedChunk> chunks;
    bool clean = Load("course", files, &chunks);
    // The resets and the language choice come before the first hand-over, so that they cannot undo
    // what the callbacks store.
    CourseTable::Reset();
    Locale_Reset();
    Locale_SetLanguage(LOCALE_LANGUAGE_0);
    bool infoLoaded = false;
    for (const gcbload::LoadedChunk& c : chunks) {
        // The ids differ, so one callback at most is picked for a chunk. A chunk with another id
        // leaves this null and is skipped without an error.
        TStreamLoadCallback load = nullptr;
        if (c.id == FourCC("COUR")) load = &CourseTable::LoadCOURFromStream;
        if (c.id == FourCC("COUS")) load = &CourseTable::LoadCOUSFromStream;
        if (c.id == FourCC("COUI")) load = &CourseTable::LoadCOUIFromStream;
        if (c.id == FourCC("WEAT")) load = &CourseTable::LoadWEATFromStream;
        // The comma puts two assignments under one if, so infoLoaded is set only for this id. The
        // id is padded with a space to its four characters.
        if (c.id == FourCC("CRI ")) load = &GM_CourseInfo_LoadCRIfromStream, infoLoaded = true;
        if (c.id == FourCC("CMPS")) load = &Locale_vCourseInfo_Callback;
        if (load && !HandOver(c, load)) {
            std::fprintf(stderr, "korvo-tool course: out of memory\n");
            return 1;
        }
    }
    // Called once, after the last chunk and before the loop below asks for the first long name.
    Locale_vSetLanguageStrings();

    const int32_t n = CourseTable::numCourses();
    for (int32_t i = 0; i < n; ++i) {
        const CourseTableRecord_t& r = gCourseTable[i];
        std::printf("course %d %s %u %u %u %d %s\n", i, quote::Id(r.id).c_str(), r.locked, r.uiOrder, r.hour,
                    r.season, quote::Name(Text(CourseTable::getCourseLongName(i))).c_str());
        // Hole pars and ratings are asked for only when a course information chunk came, and only
        // for indices below kCourseInfoCourses. Other courses get their first line alone.
        if (infoLoaded && i < kCourseInfoCourses) {
            std::printf("holes %d", i);
            for (int32_t h = 0; h < 18; ++h) std::printf(" %d", GM_GetHolePar(i, h));
            std::printf(" par=%d rating=%.1f\n", GM_GetTotalPar(i, 0),
                        static_cast<double>(GM_GetRating(i, 0)));
        }
    }
    std::printf("%d courses %d ordinary %d locked\n", n, CourseTable::numRealCourses(),
                CourseTable::numLockedCourses());
    // Problems found by the callbacks change only the exit code; the table has been printed in
    // full by then.
    if (CourseTable::Problems() > 0) clean = false;
    return clean ? 0 : 1;
}

int RunRoster(int argc, char** argv) {
    CLI::App app{"The golfer roster of data-stream files", "korvo-tool roster"};
    app.require_subcommand(1);
    std::vector<std::string> files;
    CLI::App* list =
        app.add_subcommand("list", "Load the roster ('stat') and print one line per golfer 0-68");
    list->add_option("FILE", files, "data-stream (.gcb) files, in loading order")->required();
    CLI11_PARSE(app, argc, argv);

    std::vector<gcbload::LoadedChunk> chunks;
    bool clean = Load("roster", files, &chunks);
    for (const gcbload::LoadedChunk& c : chunks) {
        if (c.id != FourCC("stat")) continue;
        // A wrong size marks the run as failed, yet the chunk is still handed over, so the listing
        // shows what the loader made of it.
        if (c.data.size() != kRosterSize) clean = false;  // cut or short: the loader says which
        if (!HandOver(c, &GolferStats::StreamCallback)) {
            std::fprintf(stderr, "korvo-tool roster: out of memory\n");
            return 1;
        }
    }
    for (int32_t g = 0; g < kNumGolfers; ++g) {
        const GolferData_t& r = *GolferStats::GetGolferStats(g);
        // Each buffer has room for 32 characters and the terminator. The CopyName calls pass no
        // separate length, so a longer name field would need larger buffers.
        char first[33], last[33], nick[33];
        GolferStats::CopyName(r.firstName, first);
        GolferStats::CopyName(r.lastName, last);
        GolferStats::CopyName(r.nickname, nick);
        std::printf("%d %u %s %s %s %d %u\n", g, r.modelId, quote::Name(first).c_str(),
                    quote::Name(last).c_str(), quote::Name(nick).c_str(), r.availableFromStart, r.teeSetting);
    }
    return clean ? 0 : 1;
}

const SubcommandRegistration kCourse{"course", "course table and course information: list", &RunCourse};
const SubcommandRegistration kRoster{"roster", "golfer roster: list", &RunRoster};

}  // namespace
