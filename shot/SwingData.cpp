// The swing record's image: every field big-endian at its offset in the record.
#include "shot/SwingData.h"

#include <cstring>
#include <iterator>

#include "platform/base/Endian.h"

namespace {

// Converts the swing record to and from a fixed byte image whose multi-byte values are big-endian
// on any host. One table of runs drives both directions: each run names a first field, a number of
// values and their width, and a value sits at the same offset in record and image. Since both
// functions walk the same table, writing and then reading back returns every listed field
// unchanged.
struct Run {
    uint16_t offset;
    uint16_t count;
    uint8_t width;  // 1, 2 or 4 bytes per value
};

#define SW_RUN(field, n, w) \
    { static_cast<uint16_t>(offsetof(SW_sSwingData, field)), n, w }
// Each count adds up neighbouring fields of one width, so a run is right only while those fields
// stay adjacent and without padding. Adding, moving or resizing a field in SW_sSwingData means
// adjusting its run here.
constexpr Run kRuns[] = {
    SW_RUN(subState, 11, 4),  // sub-state to the second stick
    SW_RUN(secondStickShown, 2, 1),
    SW_RUN(throughStick, 4 + 5 + kSwingTrailEntries * 8 + 1, 4),  // through stick, five floats, trail, count
    SW_RUN(boostDisplay, 1, 1),
    SW_RUN(restX, 2 + 2 + 4 + 1 + 2 * kSwingStickHistory + 1 + 1, 4),  // rests to the vibration count
    SW_RUN(vibrating, 1, 1),
    SW_RUN(figitStartTime, 5 + 4, 4),  // figit times to the trail intensity
    SW_RUN(boostLevel, 2, 2),
    SW_RUN(boostWindow, 2, 4),
    SW_RUN(overlayBytes, 2, 1),
    SW_RUN(spinCount, 5, 4),
    SW_RUN(spinWindow, 1, 1),
    SW_RUN(tauntEffect, 4, 4),
};
#undef SW_RUN

}  // namespace

void SW_SwingDataToImage(const SW_sSwingData& data, uint8_t* image) {
    // The image must hold kSwingDataImageSize bytes. Clearing it first makes the gaps between runs
    // 0 rather than leftover memory.
    std::memset(image, 0, kSwingDataImageSize);
    const uint8_t* rec = reinterpret_cast<const uint8_t*>(&data);
    for (const Run& r : kRuns)
        for (uint32_t i = 0; i < r.count; ++i) {
            const uint32_t at = r.offset + i * r.width;
            if (r.width == 4) {
                // Floats travel as raw bits through an integer, so their value is not converted.
                // 0x01020304 is stored as the bytes 01 02 03 04.
                uint32_t v;
                std::memcpy(&v, rec + at, 4);
                StoreBig<uint32_t>(image + at, v);
            } else if (r.width == 2) {
                uint16_t v;
                std::memcpy(&v, rec + at, 2);
                StoreBig<uint16_t>(image + at, v);
            } else {
                image[at] = rec[at];
            }
        }
}

void SW_SwingDataFromImage(const uint8_t* image, SW_sSwingData* data) {
    // Wipes the whole record first, so a field that no run lists comes out as 0 and its former
    // value is lost.
    std::memset(data, 0, sizeof *data);
    uint8_t* rec = reinterpret_cast<uint8_t*>(data);
    for (const Run& r : kRuns)
        for (uint32_t i = 0; i < r.count; ++i) {
            const uint32_t at = r.offset + i * r.width;
            if (r.width == 4) {
                const uint32_t v = LoadBig<uint32_t>(image + at);
                std::memcpy(rec + at, &v, 4);
            } else if (r.width == 2) {
                const uint16_t v = LoadBig<uint16_t>(image + at);
                std::memcpy(rec + at, &v, 2);
            } else {
                rec[at] = image[at];
            }
        }
}
