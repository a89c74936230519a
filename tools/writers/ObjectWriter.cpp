/*
 * Serialises vertex arrays and a list of elements into one big-endian byte block, appending chunk
 * after chunk to a single growing vector. PositionArray prepares an array's bytes beforehand, so
 * WriteObjectBlock copies array data unchanged and converts only the element fields itself. Each
 * element is laid out in a zeroed payload, then patched and resized, and only then is its length
 * written.
 */
#include "tools/writers/ObjectWriter.h"

#include <cstring>

namespace objwriter {
namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
void PutF(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    // Copying the bits keeps the float's encoding: 1.0f goes out as 3F 80 00 00.
    std::memcpy(&v, &f, 4);
    Put32(out, v);
}
void Store16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

}  // namespace

Array PositionArray(uint8_t set, const std::vector<float>& xyz) {
    Array a;
    a.kind = 2;
    a.set = set;
    a.stride = 12;
    // Three floats make one position, so 12 floats give a count of 4 and 48 data bytes.
    a.count = static_cast<uint16_t>(xyz.size() / 3);
    for (float f : xyz) PutF(a.data, f);
    return a;
}

std::vector<uint8_t> WriteObjectBlock(const std::vector<Array>& arrays, const std::vector<Element>& elements,
                                      int16_t elementCount) {
    std::vector<uint8_t> out(8, 0);
    for (const Array& a : arrays) {
        Put32(out, 0x41525241);
        // The length covers the 8 descriptor bytes below plus the data, 56 for four positions.
        Put32(out, static_cast<uint32_t>(8 + a.data.size()));
        out.push_back(a.kind);
        out.push_back(a.set);
        Put16(out, a.count);
        Put16(out, a.stride);
        Put16(out, 0);
        out.insert(out.end(), a.data.begin(), a.data.end());
    }
    Put32(out, 0x48454144);
    Put32(out, 4);
    // A negative elementCount means the real number of elements; any other value is written as
    // given, even if it disagrees with the list.
    Put16(out, static_cast<uint16_t>(elementCount >= 0 ? elementCount : static_cast<int16_t>(elements.size())));
    Put16(out, 0);
    for (const Element& e : elements) {
        std::vector<uint16_t> words = e.drawing;
        // The size is stored in pairs of words, so 5 words become 6 and units is 3.
        if (words.size() % 2) words.push_back(0);
        std::vector<uint8_t> payload(52, 0);
        const uint32_t units = static_cast<uint32_t>(words.size() / 2);
        for (int i = 0; i < 4; ++i) payload[i] = static_cast<uint8_t>(units >> (24 - 8 * i));
        for (int i = 0; i < 4; ++i) {
            uint32_t v;
            std::memcpy(&v, &e.sphere[i], 4);
            for (int b = 0; b < 4; ++b) payload[8 + 4 * i + b] = static_cast<uint8_t>(v >> (24 - 8 * b));
        }
        Store16(&payload[28], static_cast<uint16_t>(e.sons));
        Store16(&payload[32], static_cast<uint16_t>(e.shaderType));
        Store16(&payload[34], static_cast<uint16_t>(e.instances));
        Store16(&payload[36], e.positionSet);
        payload[38] = e.flags38;
        payload[40] = e.flags40;
        payload[50] = e.flags50;
        for (const auto& [offset, value] : e.bytes) {
            // Offset 60 grows a 52-byte payload to 61, with zeros in between. Lower offsets
            // overwrite the fields set above, but `units` is already fixed, so the drawing chunk
            // below does not change.
            if (offset >= payload.size()) payload.resize(offset + 1, 0);
            payload[offset] = value;
        }
        // The sum is signed so that a negative extraPayload can shorten the payload: 52 with -4
        // gives 48. It must not fall below zero.
        payload.resize(static_cast<size_t>(static_cast<int32_t>(payload.size()) + e.extraPayload));
        Put32(out, 0x454C454D);  // the tag is not examined
        Put32(out, static_cast<uint32_t>(payload.size()));
        out.insert(out.end(), payload.begin(), payload.end());
        if (units != 0) {
            Put32(out, 0x47454F4D);
            Put32(out, static_cast<uint32_t>(8 + words.size() * 2));
            for (int i = 0; i < 8; ++i) out.push_back(0);
            for (uint16_t w : words) Put16(out, w);
        }
    }
    return out;
}

}  // namespace objwriter
