// The course material list ('COMA' chunk data): a bare array of 68-byte big-endian records. The writer
// reads the text form of data/materials.txt (one record per line: index, lie class, flags, the eleven
// floats in record order, a name) and writes the chunk's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MaterialListRecord {
    uint32_t lieClass = 0;
    uint32_t flags = 0;
    // In record order: lie power base and spread, lie spin scale, restitution, impact friction, slope
    // reduction, slipping friction, side-slope factor, rolling resistance, firmness, base tilt.
    float values[11] = {};
    std::string name;
};

// Parses the text form; false with a reason (and the line) in `error`.
bool MaterialList_Parse(const std::string& text, std::vector<MaterialListRecord>* out, std::string* error);
// The chunk data of the records (68 bytes each; bytes 48-51 and 56-67 zero).
std::vector<uint8_t> MaterialList_Bytes(const std::vector<MaterialListRecord>& records);
// One record with every float set as the physics expects of a valid record (side-slope factor 0.375).
MaterialListRecord MaterialList_Record(uint32_t lieClass, uint32_t flags, float restitution);
// Reads and parses a text file; false with a reason.
bool MaterialList_ReadFile(const std::string& path, std::vector<MaterialListRecord>* out, std::string* error);
