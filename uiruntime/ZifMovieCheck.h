// The one check of a container's movie data and constant file, run when the container is loaded, so that
// linking, unlinking and running the movie can use its records in place without further bounds checks.
//
// Checked: every reference inside its block (0 only where its count is 0 or the field is optional),
// records 4-aligned and whole, strings terminated inside their block, character types and indices, glyphs,
// imports and exports, constant items (types 1 and 3 to 8, registers 0 to 3, strings inside the constant
// file), and every action stream: operands inside, ending in opcode 0, function bodies inside their stream
// or enclosing body, branches onto an instruction start of the same stream or body (or a body's end),
// registers 0 to 3, and Push and ConstantPool entries equal to their running number across the movie
// (the order in which linking visits them) and below the item count. Every record that linking rewrites
// must be reached once only, so a shared record cannot be rewritten twice, and no string may lie over
// such a record, so linking cannot take its terminator away.
#pragma once

#include <cstdint>

// True when the movie data and constant file are sound; otherwise false with one diagnostic naming the
// movie and the bad record.
bool ZifCheckMovie(const char* movieName, const uint8_t* movieData, uint32_t movieSize, const uint8_t* constFile,
                   uint32_t constSize);
