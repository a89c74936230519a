// Loads one hole of a disc the way a round's hole load brings it in: the start-up file's course table
// and material list, then the hole's stream file through the game's data-stream loader, each hole chunk
// handed to the client a hole load registers (drawn course, terrain game data, networks with the
// computer golfer's filters, cup and tee actors), then the computer golfer's post-load step. Shared by the
// korvo-tool subcommands that need a playable hole.
#pragma once

#include <cstdint>
#include <string>

namespace holeload {

struct Hole {
    std::string courseCode;  // four letters
    int32_t courseIndex = -1;  // the course table's row, -1 when the table does not list the code
    int32_t hole = 0;        // 0-based
};

// `course` is a course code (ASHB) or a course-table row number; `hole` is 1-based. Starts the platform
// once, the computer golfer's core (AICore_Init) and the terrain modules, sets the game data's course,
// hole and flag position 0, and loads DISC/data/StmFiles/LoadOnce.gcb and DISC/data/_CODE/HOLE_NN/hole.hog.
// False with a reason when a file is missing or refused or the hole has no terrain game data.
bool Load(const std::string& disc, const std::string& course, int hole, Hole* out, std::string* error);
// Closes what Load opened (the AI core, networks, terrain and stream modules).
void Close();

}  // namespace holeload
