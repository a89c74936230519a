// Checks of the memory that the processor reads and writes on the caller's behalf.
#pragma once

#include <cstdint>

namespace gpmem {

// A host pointer to [addr, addr + size) when all of it lies in known memory, else null (with one
// diagnostic naming `what`).
const uint8_t* Read(uint32_t addr, uint32_t size, const char* what);
uint8_t* Write(uint32_t addr, uint32_t size, const char* what);
void AddRange(uint32_t base, uint32_t size);
// When [addr, addr + size) lies in one of the console's arenas and reading it needs no more than a
// pointer (no replay's private address space, no capture recording what is read), the arena's bounds
// [lo, hi): every element inside them may be read as Read would give it, without asking again while the
// command being run lasts. False otherwise.
bool ArenaBounds(uint32_t addr, uint32_t size, uint64_t& lo, uint64_t& hi);
// Starts counting reported refusals again (a processor reset).
void ResetReports();
// While set (a capture's replay), every address maps to base + address in a private address space of
// 4 GiB instead of the program's own memory.
void SetOverlay(uint8_t* base);

}  // namespace gpmem
