// Hands a course material list ('COMA' chunk data) to the game's own loader, as the start-up stream
// would, and reads the default list of data/materials.txt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace comaload {

// Starts the platform once, then loads the bytes through LoadCourseMaterialsfromStream. False when the
// loader refused them (the loaded list stays as it was) or there was no memory.
bool Load(const std::vector<uint8_t>& bytes);
// Reads a whole file; false with a reason.
bool ReadFile(const std::string& path, std::vector<uint8_t>* out, std::string* error);
// The chunk data of the project's own list (data/materials.txt); false with a reason.
bool DefaultList(std::vector<uint8_t>* out, std::string* error);

}  // namespace comaload
