// The chunk-client routines that the stream managers run in each phase's registration order, where
// their own modules do not declare them yet. Each registers (or unregisters) the load callbacks of its
// module for the chunk ids that module reads.
//
// Registration points of the game manager's modules (roster, course table, course information): the
// managers call these free functions; each runs its module's own routine (GolferStats on the roster
// singleton, CourseTable, the course-information module).
#pragma once

#include <cstdint>

void GolferStats_RegisterStreamClients();
void GolferStats_UnRegisterStreamClients();
void CourseTable_RegisterStreamClients();  // no counterpart: the course table stays registered
void GM_CourseInfo_RegisterStreamClients();
void GM_CourseInfo_UnRegisterStreamClients();

// The play-now mode has no chunks; its pair does nothing.
void GM_PlayNowMode_RegisterStreamClients();
void GM_PlayNowMode_UnRegisterStreamClients();
