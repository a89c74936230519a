// One hole of a disc, loaded through the game's data-stream loader and the clients a hole load registers.
#include "tools/cli/HoleLoad.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "ai/AICore.h"
#include "core/Resources.h"
#include "core/UKernel.h"
#include "core/UNetwork.h"
#include "core/UStream.h"
#include "course/TerrainLinks.h"
#include "course/TerrainGameData.h"
#include "course/TerrainRenderer.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "platform/base/FourCC.h"
#include "shot/MaterialTypes.h"
#include "tools/cli/GcbLoad.h"

namespace holeload {

namespace fs = std::filesystem;

namespace {

bool gOpen = false;

std::string CodeText(uint32_t id) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) s += char((id >> shift) & 0xFF);
    return s;
}

// The course table and the material list of the start-up file.
bool LoadTables(const std::string& file, std::string* error) {
    std::vector<gcbload::LoadedChunk> chunks;
    if (!gcbload::LoadFiles({file}, &chunks)) {
        *error = "the loader refused " + file;
        return false;
    }
    bool materialsSeen = false;
    for (const gcbload::LoadedChunk& c : chunks) {
        TStreamLoadCallback load = nullptr;
        if (c.id == FourCC("COUR")) {
            CourseTable::Reset();
            load = &CourseTable::LoadCOURFromStream;
        } else if (c.id == FourCC("COMA")) {
            load = &LoadCourseMaterialsfromStream;
            materialsSeen = true;
        }
        if (!load) continue;
        TStreamData* r = gcbload::ChunkRecord(c);
        if (!r) {
            *error = "out of game memory";
            return false;
        }
        load(r);
    }
    if (!materialsSeen) {
        *error = file + " holds no material list";
        return false;
    }
    return true;
}

}  // namespace

bool Load(const std::string& disc, const std::string& course, int hole, Hole* out, std::string* error) {
    if (hole < 1 || hole > 18) {
        *error = "the hole must be 1 to 18";
        return false;
    }
    gcbload::StartUp();
    const fs::path root = fs::path(disc) / "data";
    const fs::path loadOnce = root / "StmFiles" / "LoadOnce.gcb";
    if (!fs::is_regular_file(loadOnce)) {
        *error = "no " + loadOnce.string();
        return false;
    }
    if (!LoadTables(loadOnce.string(), error)) return false;

    // The course: a code, or a row of the course table.
    Hole h;
    h.hole = hole - 1;
    bool digits = !course.empty();
    for (char ch : course) digits = digits && std::isdigit(static_cast<unsigned char>(ch));
    if (digits) {
        const int32_t row = std::atoi(course.c_str());
        if (row < 0 || row >= CourseTable::numCourses()) {
            *error = "the course table has no row " + course;
            return false;
        }
        h.courseIndex = row;
        h.courseCode = CodeText(CourseTable::getCourseID(row));
    } else {
        if (course.size() != 4) {
            *error = "a course is a four-letter code or a course-table row";
            return false;
        }
        h.courseCode = course;
        for (int32_t row = 0; row < CourseTable::numCourses(); ++row)
            if (CodeText(CourseTable::getCourseID(row)) == course) h.courseIndex = row;
    }
    char folder[16];
    std::snprintf(folder, sizeof folder, "HOLE_%02d", hole);
    const fs::path file = root / ("_" + h.courseCode) / folder / "hole.hog";
    if (!fs::is_regular_file(file)) {
        *error = "no " + file.string();
        return false;
    }

    // The game data names the hole (the networks keep that hole's records) at flag position 0.
    IGameData* data = GameMgr()->GetGameData();
    if (h.courseIndex >= 0) data->SetCurrentCourse(h.courseIndex);
    data->currentHoleIndex = h.hole;
    data->SetFlagPositionIndex(h.hole, 0);
    Ter_SetRoundFlagPosition(0);

    std::vector<gcbload::LoadedChunk> chunks;
    if (!gcbload::LoadFiles({file.string()}, &chunks)) {
        *error = "the loader refused " + file.string();
        return false;
    }
    Stream_InitModule();
    Resources_InitModule();
    Network_InitModule();
    Ter_Init();
    AICore_Init();
    Kernel_InitModule();
    gOpen = true;
    Resources_vSetCurrentResourceClass(kResourceClassHole);
    for (const gcbload::LoadedChunk& c : chunks) gcbload::HandHoleChunk(c);
    Resources_vSetCurrentResourceClass(kResourceClassKept);
    AIFeatureNetworkMgr_PostLoadInit();
    if (!Ter_gTerrainGameDataMgr.GetTGD()) {
        *error = file.string() + " has no terrain game data";
        return false;
    }
    if (out) *out = h;
    return true;
}

void Close() {
    if (!gOpen) return;
    gOpen = false;
    AICore_Close();
    Kernel_CloseModule();
    Ter_Close();
    Ter_CloseHole();
    Network_CloseModule();
    Resources_CloseModule();
    Stream_CloseModule();
}

}  // namespace holeload
