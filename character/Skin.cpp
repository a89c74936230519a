// Skin loading: conversion and relocation of the skin header and its model image, the checks that keep
// a bad image from being used, instances copied from templates, queries, iterators, render buffers and
// channel overrides.
#include "character/Skin.h"

#include <cstring>
#include <initializer_list>

#include "character/SkinMorph.h"
#include "character/SkinPart.h"
#include "core/GolfAllocator.h"
#include "graphics/ScreenMask.h"
#include "graphics/TextureGroup.h"
#include "graphics/TextureGroupManager.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"

namespace {

// Turns a stored skin, a header block with a model image behind it, into a live TSkin by
// converting byte order, turning offsets into addresses and checking ranges before anything
// indexes through them. Those steps depend on their order: headers are converted first, since
// their counts and offsets locate the rest, and each record is converted before its own offsets
// are relocated. Conversion passes over a section that does not fit, and the checks then refuse
// the load. Instances are made by putting a template back into offset form, copying it and
// relocating both. The iterators and override lists rely on the ranges proved at load.
constexpr ByteSwapDesc kSkinHeaderDesc[] = {{24, 4}, {8, 2}, {64, 4}, {224, 4}};
constexpr ByteSwapDesc kModelHeaderDesc[] = {{212, 4}, {76, 4}};
// Each pair is a run of bytes and the unit converted within it: {6, 2} covers three 16-bit values,
// and {4, 1} four single bytes that stay as they are. The runs follow the stored layout in order,
// so a field moved in a record must move here too.
constexpr ByteSwapDesc kBindingDesc[] = {{4, 4}, {4, 4}, {2, 2}, {2, 2}, {4, 2}};
constexpr ByteSwapDesc kWeightGroupDesc[] = {{2, 2}, {6, 2}, {12, 4}};
constexpr ByteSwapDesc kMaterialDesc[] = {{16, -16}, {4, 4}, {4, 4}, {4, 4}, {2, 2}, {2, 2}, {4, 4},
                                          {4, 4},    {8, 4}, {8, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 1}};
constexpr ByteSwapDesc kMaterialBindingDesc[] = {{4, 4}, {4, 4}, {16, 4}, {4, 1}};
constexpr ByteSwapDesc kPassDesc[] = {{4, 4}, {2, 2}, {2, 2}, {4, 4}, {4, 4}};
constexpr ByteSwapDesc kChannelDesc[] = {{4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}};
constexpr ByteSwapDesc kGeomDesc[] = {{48, 4}};
constexpr ByteSwapDesc kSwapPartDesc[] = {{16, -16}, {4, 4}, {4, 4}};
constexpr ByteSwapDesc kPartStateDesc[] = {{16, -16}, {4, 4}, {4, 4}, {4, 4}, {4, 4}};
constexpr ByteSwapDesc kSubNodeDesc[] = {{8, 4}};
constexpr ByteSwapDesc kSelectorDesc[] = {{16, -16}, {4, 4}, {4, 1}};
constexpr ByteSwapDesc kTexturePartDesc[] = {{16, -16}, {4, 4}, {4, 4}, {4, 4}, {4, 4}};
constexpr ByteSwapDesc kTextureStateDesc[] = {{16, -16}, {4, 4}, {4, 4}, {4, 4}, {4, 1}};
constexpr ByteSwapDesc kTextureDesc[] = {{16, -16}, {12, 4}, {12, 4}, {12, 4}, {4, 4}};
constexpr ByteSwapDesc kUVDesc[] = {{8, 4}, {8, 4}};
constexpr ByteSwapDesc kStreamGroupDesc[] = {{4, 4}, {4, 4}, {4, 4}, {4, 4}};

// The cursor is set afresh from the index for every record, so the stride is the record size given
// and not the sum of the table's runs.
template <size_t N>
void SwapRecords(void* first, int32_t count, size_t recordSize, const ByteSwapDesc (&desc)[N]) {
    char* p = static_cast<char*>(first);
    for (int32_t i = 0; i < count; ++i) {
        char* cursor = p + i * recordSize;
        BYTESWAP_SwapRecord(&cursor, p + i * recordSize, desc, static_cast<int>(N));
    }
}

void SwapUnits(void* p, uint64_t bytes, long unit) {
    if (!p || bytes == 0) return;
    char* cursor = static_cast<char*>(p);
    BYTESWAP_SWAPDATA(&cursor, static_cast<char*>(p), static_cast<long>(bytes), unit);
}

// Works on a stored offset or address of 32 bits. Zero means no target and stays zero, or an
// absent section would come to point at the header. The sum is made in 64 bits and cut back, so a
// negative delta undoes a positive one: 0x100 plus a base of 0x1000 gives 0x1100, and minus the
// base gives 0x100 again.
void AddToWord(void* record, int32_t byteOffset, int64_t delta, bool onlyNonZero = true) {
    uint32_t v;
    char* at = static_cast<char*>(record) + byteOffset;
    std::memcpy(&v, at, 4);
    if (onlyNonZero && v == 0) return;
    v = static_cast<uint32_t>(static_cast<int64_t>(v) + delta);
    std::memcpy(at, &v, 4);
}

template <typename T>
T LoadNative(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The byte offset of a relocated pointer from `base`, as a 64-bit value (negative when below).
int64_t OffsetFrom(uint32_t address, uint32_t base) { return static_cast<int64_t>(address) - base; }

// True when [offset, offset + bytes) lies inside [from, size).
bool Inside(int64_t offset, uint64_t bytes, int64_t from, uint64_t size) {
    // The offset is compared with the size before the subtraction, so that cannot wrap, and no sum
    // of offset and length is formed that could overflow. With size 100 and offset 96, 8 bytes
    // fail because only 4 remain.
    return offset >= from && static_cast<uint64_t>(offset) <= size && bytes <= size - static_cast<uint64_t>(offset);
}

// Bytes of channel data that a channel's kind converts (and so must have), or 0 for data left as it is.
uint64_t ChannelDataNeeded(const HWChannelT& c) {
    const uint64_t n = c.count;
    const uint32_t f = c.flags;
    if (f & (kChanPosition | kChanPosition2)) {
        uint64_t b = n * 12;
        if (f & 0x1000) b += n * 2;
        else if (f & kChanTexCoord) b += n * 4;
        return b;
    }
    if (f & kChanTexCoord) return n * 4;
    if (!(f & 0x1808) && (f & 0x300004)) return n * 64;
    if ((f & 0x1808) || (f & kChanIndex)) return n * 2;
    return 0;
}

// Two values stand for no data: zero, and the marker of a channel whose data is still to be
// streamed.
bool DataPresent(const HWChannelT& c) { return c.data.raw() != 0 && c.data.raw() != kChannelNotArrived; }

// Swapping is its own inverse, and SKN_StreamedChannelArrived calls this a second time to restore
// refused data. The data must already have been found at least ChannelDataNeeded long.
void SwapChannelData(HWChannelT& c) {
    if (!DataPresent(c)) return;
    uint8_t* d = c.data.get();
    const uint64_t n = c.count;
    const uint32_t f = c.flags;
    if (f & (kChanPosition | kChanPosition2)) {
        // Only the first 8 bytes per vertex hold 16-bit values. The block from n * 8 to n * 12 is
        // left as stored, and the optional extra values follow at n * 12.
        SwapUnits(d, n * 8, 2);
        if (f & 0x1000) SwapUnits(d + n * 12, n * 2, 2);
        else if (f & kChanTexCoord) SwapUnits(d + n * 12, n * 4, 2);
    } else if (f & kChanTexCoord) {
        SwapUnits(d, n * 4, 2);
    } else if (!(f & 0x1808) && (f & 0x300004)) {
        SwapUnits(d, n * 64, 4);
    } else if ((f & 0x1808) || (f & kChanIndex)) {
        SwapUnits(d, n * 2, 2);
    }
}

// Whether every vertex of a position stream names a matrix below `matrices` (0xFFFFFFFF: no check).
bool VertexMatricesInside(const HWChannelT& c, uint32_t matrices) {
    if (!(c.flags & (kChanPosition | kChanPosition2)) || matrices == 0xFFFFFFFFu) return true;
    const uint8_t* d = c.data.get();
    for (uint32_t v = 0; v < c.count; ++v)
        if (static_cast<uint16_t>(LoadNative<int16_t>(d + v * 8 + 6)) >= matrices) return false;
    return true;
}

// The first index channel of a geometry's `n` channels holding a value past the vertices of the
// geometry's position streams, or -1. Channels without data yet are left to their arrival.
int32_t BadIndexChannel(const HWDataHeaderT* m, const HWSGeomT& geom, int32_t n) {
    int64_t vertices = -1;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t ci = m->channelIndices[geom.firstChannel + k];
        if (ci < 0) continue;
        const HWChannelT& c = m->channels[ci];
        // The smallest position stream sets the limit, since an index must be valid in every one
        // of them. With streams of 100 and 80 vertices, index 79 passes and 80 is bad.
        if (DataPresent(c) && (c.flags & kChanVertex) && (c.flags & kChanPosition))
            vertices = vertices < 0 ? c.count : (c.count < vertices ? c.count : vertices);
    }
    if (vertices < 0) return -1;  // no positions yet: checked when they arrive
    for (int32_t k = 0; k < n; ++k) {
        const int32_t ci = m->channelIndices[geom.firstChannel + k];
        if (ci < 0) continue;
        const HWChannelT& c = m->channels[ci];
        // A channel flagged as vertex data is not an index list even when the index flag is set
        // too, so it is passed over.
        if (!DataPresent(c) || !(c.flags & kChanIndex) || (c.flags & kChanVertex)) continue;
        const uint8_t* d = c.data.get();
        for (uint32_t v = 0; v < c.count; ++v)
            if (LoadNative<uint16_t>(d + v * 2) >= vertices) return ci;
    }
    return -1;
}

// Whether a section of `count` records of `recordSize` bytes at a relocated address lies inside the
// image after its header.
bool SectionInside(const HWDataHeaderT* image, uint32_t address, int64_t count, uint64_t recordSize) {
    if (count < 0) return false;
    if (count == 0) return true;
    if (address == 0) return false;
    return Inside(OffsetFrom(address, AddrOf(image)), static_cast<uint64_t>(count) * recordSize, sizeof(HWDataHeaderT),
                  image->size);
}

// The arguments are 64-bit, so adding two large 32-bit values cannot overflow. In a list of 10,
// first 6 with count 4 passes and first 7 with count 4 fails.
bool RangeInside(int64_t first, int64_t count, int64_t listCount) {
    return first >= 0 && count >= 0 && first + count <= listCount;
}

// Leaves an image with no sections that code can still walk. The relocated flag stops a later call
// from adding the base to it.
void EmptyModel(HWDataHeaderT* image) {
    std::memset(image, 0, sizeof *image);
    image->version = kModelVersion;
    image->minor = 2;
    image->flags = kModelRelocated;
}

// Writes the current major version, so the rest of the load takes the emptied header as a skin
// without bones, bindings or model. The size is zeroed as well, and the loader has to put it back.
void EmptyHeader(TSKNHeaderS* h) {
    std::memset(h, 0, sizeof *h);
    h->major = kSkinMajorVersion;
    for (uint16_t& v : h->half) v = 0xFFFF;
    for (uint32_t& v : h->words) v = 0xFFFFFFFFu;
    h->flags = kSkinRelocated;
}

// The checks of a converted, relocated model image that the code using it relies on. `matrices` is the
// skin's matrix count (vertex matrix indices must lie below it).
bool CheckModel(const HWDataHeaderT* m, uint32_t matrices) {
    auto fail = [](const char* what, int32_t i) {
        Diag_Printf("skin: model image refused: %s (record %d)", what, i);
        return false;
    };
    struct Section {
        uint32_t address;
        int64_t count;
        uint64_t size;
        const char* name;
    };
    // The exclusion bits need one bit per material in whole words, so 33 materials take 2 words.
    // The address and count pairs are taken as stored; nothing is read through them until
    // SectionInside has passed.
    const Section sections[] = {
        {m->materials.raw(), m->numMaterials, sizeof(HWDataMaterialT), "materials"},
        {m->materialIndices.raw(), m->numMaterialIndices, 4, "material index list"},
        {m->passes.raw(), m->numPasses, sizeof(HWPassRecordT), "pass records"},
        {m->channels.raw(), m->numChannels, sizeof(HWChannelT), "channels"},
        {m->channelIndices.raw(), m->numChannelIndices, 4, "channel index list"},
        {m->geoms.raw(), m->numGeoms, sizeof(HWSGeomT), "geometries"},
        {m->parts.raw(), m->numParts, sizeof(HWSwapPartT), "swap parts"},
        {m->states.raw(), m->numStates, sizeof(HWPartStateT), "part states"},
        {m->subNodes.raw(), m->numSubNodes, sizeof(HWSubNodeT), "sub-nodes"},
        {m->selectors.raw(), m->numSelectors, sizeof(HWSelectorT), "selectors"},
        {m->geomIndices.raw(), m->numGeomIndices, 4, "geometry index list"},
        {m->texParts.raw(), m->numTexParts, sizeof(HWTexturePartT), "texture parts"},
        {m->texStates.raw(), m->numTexStates, sizeof(HWTextureStateT), "texture states"},
        {m->texNames.raw(), m->numTexNames, 16, "texture-state names"},
        {m->textures.raw(), m->numTextures, sizeof(HWTextureT), "textures"},
        {m->records80.raw(), m->numRecords80, 80, "80-byte records"},
        {m->firstIndices.raw(), m->numFirstIndices, 2, "first-index list"},
        {m->indexCounts.raw(), m->numIndexCounts, 2, "index-count list"},
        {m->uvTransforms.raw(), m->numUV, sizeof(HWUVTransformT), "UV transforms"},
        {m->exclusionRanges.raw(), m->numExclusionRanges, sizeof(HWExclusionRangeT), "exclusion ranges"},
        {m->exclusions.raw(), m->numExclusions, 4, "exclusion list"},
        {m->exclusionBits.raw(), (m->numMaterials + 31) / 32, 4, "exclusion bits"},
    };
    // A record number of -1 in the message means that the section as a whole failed.
    for (const Section& s : sections)
        if (!SectionInside(m, s.address, s.count, s.size)) return fail(s.name, -1);
    if (m->numOverridable < 0 || m->numOverridable > m->numChannels) return fail("overridable slots", -1);
    // The stream groups have no count of their own: when present there is one for each sub-node.
    if (m->streamGroups.raw() != 0 && !SectionInside(m, m->streamGroups.raw(), m->numSubNodes, sizeof(HWStreamChannelGroupT)))
        return fail("stream channel groups", -1);
    if (m->numExclusionRanges > m->numSubNodes && m->numExclusionRanges != 0) {
        // More ranges than sub-nodes are carried; only the first sub-node count are read.
    }
    const uint32_t base = AddrOf(m);
    for (int32_t i = 0; i < m->numMaterials; ++i) {
        const HWDataMaterialT& mat = m->materials[i];
        // A texture of -1 is allowed and means the material has none.
        if (mat.texture < -1 || mat.texture >= m->numTextures) return fail("material texture", i);
        if ((mat.flags & kMatUVTransform) && mat.numUV > 0 && !RangeInside(mat.firstUV, mat.numUV, m->numUV))
            return fail("material UV transforms", i);
    }
    for (int32_t i = 0; i < m->numMaterialIndices; ++i)
        if (m->materialIndices[i] < 0 || m->materialIndices[i] >= m->numMaterials) return fail("material index", i);
    for (int32_t i = 0; i < m->numPasses; ++i) {
        const HWPassRecordT& p = m->passes[i];
        // The cap also bounds the loop in HWModel_GeomChannelCount, which walks these entries for
        // each geometry.
        if (p.numPasses > 0x10000u || !SectionInside(m, p.entries.raw(), p.numPasses, 4)) return fail("pass entries", i);
        if (p.block.raw() != 0 && !SectionInside(m, p.block.raw(), p.blockSize, 1)) return fail("pass block", i);
    }
    for (int32_t i = 0; i < m->numChannels; ++i) {
        const HWChannelT& c = m->channels[i];
        // Channels still to be streamed have nothing to test yet; SKN_StreamedChannelArrived makes
        // the same checks when their data comes.
        if (!DataPresent(c)) continue;
        if (!Inside(OffsetFrom(c.data.raw(), base), c.length, sizeof(HWDataHeaderT), m->size) ||
            ChannelDataNeeded(c) > c.length)
            return fail("channel data", i);
        if (!VertexMatricesInside(c, matrices)) return fail("vertex matrix index", i);
    }
    // Only the upper end is tested, because a negative entry is an empty slot which the readers
    // skip. The geometry index list below follows the same rule.
    for (int32_t i = 0; i < m->numChannelIndices; ++i)
        if (m->channelIndices[i] >= m->numChannels) return fail("channel index", i);
    for (int32_t i = 0; i < m->numGeomIndices; ++i)
        if (m->geomIndices[i] >= m->numGeoms) return fail("geometry index", i);
    for (int32_t g = 0; g < m->numGeoms; ++g) {
        const HWSGeomT& geom = m->geoms[g];
        if (geom.passRecord < -1 || geom.passRecord >= m->numPasses) return fail("geometry pass record", g);
        if (geom.batches < 0) return fail("geometry batches", g);
        // Adds up the pass entries checked above, so it must not run before them.
        const int32_t n = HWModel_GeomChannelCount(m, &geom);
        if (n < 0 || !RangeInside(geom.firstChannel, n, m->numChannelIndices)) return fail("geometry channels", g);
        if (geom.passRecord >= 0) {
            const HWPassRecordT& p = m->passes[geom.passRecord];
            // A geometry takes one material for each pass, read from consecutive places in the
            // material index list.
            if (!RangeInside(geom.firstMaterial, p.numPasses, m->numMaterialIndices)) return fail("geometry materials", g);
            if (!RangeInside(geom.firstIndexEntry, n, m->numFirstIndices) ||
                !RangeInside(geom.indexCountEntry, n, m->numIndexCounts))
                return fail("geometry index lists", g);
        }
        // Morph targets are geometries too, standing next to each other from firstTarget on. A
        // target's batches field is read as its number of channels.
        if (geom.flags & kGeomMorphed) {
            if (!RangeInside(geom.firstTarget, geom.numTargets, m->numGeoms) || geom.firstWeight < 0 ||
                geom.firstWeight > 0x10000)
                return fail("geometry morph targets", g);
            for (int32_t t = 0; t < geom.numTargets; ++t) {
                const HWSGeomT& tg = m->geoms[geom.firstTarget + t];
                if (!RangeInside(tg.firstChannel, tg.batches, m->numChannelIndices)) return fail("target channels", g);
            }
        }
        // Reads the channel list and the channel data, so it has to follow the range checks on
        // both.
        const int32_t bad = BadIndexChannel(m, geom, n);
        if (bad >= 0) return fail("index value", bad);
    }
    for (int32_t i = 0; i < m->numParts; ++i)
        if (!RangeInside(m->parts[i].firstState, m->parts[i].numStates, m->numStates)) return fail("swap part states", i);
    for (int32_t i = 0; i < m->numStates; ++i) {
        const HWPartStateT& s = m->states[i];
        if (!RangeInside(s.firstSubNode, s.numSubStates, m->numSubNodes)) return fail("part state sub-nodes", i);
        if (!RangeInside(s.firstSelector, s.numSelectors, m->numSelectors)) return fail("part state selectors", i);
    }
    for (int32_t i = 0; i < m->numSubNodes; ++i)
        if (!RangeInside(m->subNodes[i].firstGeom, m->subNodes[i].numGeoms, m->numGeomIndices))
            return fail("sub-node geometries", i);
    for (int32_t i = 0; i < m->numTexParts; ++i) {
        const HWTexturePartT& t = m->texParts[i];
        if (!RangeInside(t.firstState, t.numStates, m->numTexStates) || t.namesPerState < 0 ||
            // The name block of state 0 is read even when the part has no states.
            !RangeInside(t.firstName, static_cast<int64_t>(t.namesPerState) * (t.numStates > 0 ? t.numStates : 1),
                         m->numTexNames))
            return fail("texture part", i);
    }
    for (int32_t i = 0; i < m->numTexStates; ++i)
        if (!RangeInside(m->texStates[i].firstTexture, m->texStates[i].numVariants, m->numTextures))
            return fail("texture state variants", i);
    for (int32_t i = 0; i < m->numExclusionRanges; ++i)
        if (!RangeInside(m->exclusionRanges[i].first, m->exclusionRanges[i].count, m->numExclusions))
            return fail("exclusion range", i);
    // An excluded material of -1 is accepted as an empty entry.
    for (int32_t i = 0; i < m->numExclusions; ++i)
        if (m->exclusions[i] < -1 || m->exclusions[i] >= m->numMaterials) return fail("excluded material", i);
    if (m->streamGroups.raw() != 0)
        for (int32_t i = 0; i < m->numSubNodes; ++i) {
            const HWStreamChannelGroupT& s = m->streamGroups[i];
            if (!SectionInside(m, s.channels.raw(), s.numChannels, 4)) return fail("stream group channels", i);
            for (int32_t k = 0; k < s.numChannels; ++k)
                if (s.channels[k] < 0 || s.channels[k] >= m->numChannels) return fail("stream group channel", i);
        }
    return true;
}

// Checks of the converted, relocated skin header block of `blockSize` bytes.
bool CheckHeader(const TSKNHeaderS* h, uint32_t blockSize) {
    auto fail = [](const char* what, int32_t i) {
        Diag_Printf("skin: header refused: %s (record %d)", what, i);
        return false;
    };
    const uint32_t base = AddrOf(h);
    auto inside = [&](uint32_t address, uint64_t count, uint64_t size) {
        return count == 0 || (address != 0 && Inside(OffsetFrom(address, base), count * size, sizeof(TSKNHeaderS), blockSize));
    };
    // The loader copies the pose into the skin's own fixed array, so the bone count has to be held
    // to the array's size here.
    if (h->numBones > kSkinMaxBones) return fail("more than 170 bones", static_cast<int32_t>(h->numBones));
    // The bones take the first matrices, and any beyond them are blended from weight groups.
    if (h->numMatrices < h->numBones) return fail("fewer matrices than bones", static_cast<int32_t>(h->numMatrices));
    if (h->numMatrices > 0x10000u) return fail("matrix count", static_cast<int32_t>(h->numMatrices));
    if (!inside(h->pose.raw(), h->numBones, sizeof(TSKNPoseRecord))) return fail("default pose", -1);
    if (h->record80.raw() != 0 && !inside(h->record80.raw(), 1, 80)) return fail("80-byte record", -1);
    if (!inside(h->records80.raw(), h->numRecords80, 80)) return fail("80-byte records", -1);
    // The cap is tested before the size is multiplied out; a larger count is refused without
    // looking at its section.
    if (h->numBindings > 0x10000u || !inside(h->bindings.raw(), h->numBindings, sizeof(TSKNChannelBinding)))
        return fail("channel bindings", -1);
    // Needed only when there are matrices past the bones, but the array is indexed by matrix
    // number and so must span all of them. With 40 bones and 50 matrices it needs 50 records, of
    // which 40 to 49 are checked below.
    if (h->numMatrices > h->numBones && !inside(h->weightGroups.raw(), h->numMatrices, sizeof(TSKNWeightGroup)))
        return fail("weight groups", -1);
    const HWDataHeaderT* m = h->model.get();
    for (uint32_t i = 0; i < h->numBindings; ++i) {
        const TSKNChannelBinding& b = h->bindings[i];
        if (!m || b.channel >= static_cast<uint32_t>(m->numChannels)) return fail("binding names no channel", static_cast<int32_t>(i));
        if (b.count < 0 || !inside(b.array.raw(), static_cast<uint64_t>(b.count), 4)) return fail("binding array", static_cast<int32_t>(i));
        // The burn renumbers a binding's array in place; an array lying over the binding records would
        // overwrite the records it is reading.
        const uint64_t arrayAt = b.array.raw(), arrayEnd = arrayAt + static_cast<uint64_t>(b.count) * 4;
        const uint64_t tableAt = h->bindings.raw(), tableEnd = tableAt + uint64_t(h->numBindings) * sizeof(TSKNChannelBinding);
        if (b.count > 0 && arrayAt < tableEnd && tableAt < arrayEnd) return fail("binding array over the bindings", static_cast<int32_t>(i));
    }
    for (uint32_t i = h->numBones; i < h->numMatrices; ++i) {
        const TSKNWeightGroup& w = h->weightGroups[i];
        if (w.count < 1 || w.count > 3) return fail("weight group size", static_cast<int32_t>(i));
        // A group may refer to any matrix below the count, so a blended matrix is allowed as a
        // source and not only a bone.
        for (int32_t k = 0; k < w.count; ++k)
            if (w.index[k] < 0 || static_cast<uint32_t>(w.index[k]) >= h->numMatrices)
                return fail("weight group entry", static_cast<int32_t>(i));
    }
    return true;
}

// Declared ahead because a refused load releases its half-built skin with it.
void FreeSkinMemory(TSkin* skin);

}  // namespace

// The tags form a chain through pointers to locals, built from the last link to the first, and all
// of them must live until Alloc returns. Size 0 gives null. The block's contents are not cleared
// here, so callers that need zeros clear them themselves.
void* SKN_Alloc(uint32_t size, int32_t alignment, int32_t cls, int32_t flag) {
    if (size == 0) return nullptr;
    const QV::TagValuePair placement(QV::kTagPlacement, flag);
    const QV::TagValuePair memoryClass(QV::kTagMemoryClass, cls, &placement);
    return gGolfAllocator.Alloc(size, QV::TagValuePair(QV::kTagAlignment, alignment, &memoryClass));
}

void SKN_Free(void* block) {
    if (block) gGolfAllocator.Free(block, 0);
}

int32_t HWModelGetDefaultAlignment(const HWDataHeaderT* image) {
    switch (image->flags & kModelAlignMask) {
        case 0: return 16;
        case 0x10:
        case 0x40: return 64;
        case 0x20: return 32;
        default: return 1;
    }
}

HWStreamChannelGroupT* HWModel_GetStreamChannelGroup(HWDataHeaderT* image, int32_t index) {
    if (!image || !image->streamGroups || index < 0 || index >= image->numSubNodes) return nullptr;
    return &image->streamGroups[index];
}

// The sub-state is added without a range check, so the caller must keep it below the state's
// numSubStates. For a state whose first sub-node is 12, sub-state 2 gives 14.
int32_t HWModel_GetSwapSubNodeIndex(const HWDataHeaderT* image, int32_t part, int32_t state, int32_t subState) {
    if (!image || part < 0 || part >= image->numParts) return -1;
    const HWSwapPartT& p = image->parts[part];
    if (state < 0 || state >= p.numStates) return -1;
    return subState + image->states[p.firstState + state].firstSubNode;
}

int32_t HWModel_FindSwapPartIndex(const HWDataHeaderT* image, const HashString& name) {
    if (!image) return -1;
    for (int32_t i = 0; i < image->numParts; ++i)
        if (image->parts[i].name.IsEquals(name)) return i;
    return -1;
}

// Without a pass record a geometry has one channel per batch. With one, the second byte of each
// 4-byte pass entry is that pass's channel count, and these are added up. Passes of 3 and 2
// channels give 5; when the image's alignment bits are zero this is multiplied by the batches, so
// two batches give 10.
int32_t HWModel_GeomChannelCount(const HWDataHeaderT* image, const HWSGeomT* geom) {
    int32_t n = 1;
    if (geom->passRecord >= 0 && geom->passRecord < image->numPasses) {
        const HWPassRecordT& p = image->passes[geom->passRecord];
        n = 0;
        for (uint32_t i = 0; i < p.numPasses; ++i) n += static_cast<int8_t>(p.entries[i * 4 + 1]);
    }
    if ((image->flags & kModelAlignMask) == 0) n *= geom->batches;
    return n;
}

// Shallow relocation turns only the header's section offsets into addresses. The loader uses that
// form because the records are not in native byte order yet, and SKN_SwapModelData relocates their
// offsets after converting them. The deep form is for images already converted.
void HWModelRelocate(HWDataHeaderT* image, int32_t deep) {
    if (!image || (image->flags & kModelRelocated)) return;
    // An image of another version is emptied, not refused, so the caller still holds a valid image
    // with nothing in it.
    if (image->version != kModelVersion) {
        EmptyModel(image);
        return;
    }
    const uint32_t base = AddrOf(image);
    // The header comes first, since the loops below reach the records through its pointers.
    for (int32_t off : kModelHeaderOffsets) AddToWord(image, off, base);
    if (deep) {
        for (int32_t i = 0; i < image->numChannels; ++i)
            if (image->channels[i].data.raw() != kChannelNotArrived) AddToWord(&image->channels[i], 0, base);
        if (image->streamGroups)
            for (int32_t i = 0; i < image->numSubNodes; ++i) AddToWord(&image->streamGroups[i], 12, base);
        for (int32_t i = 0; i < image->numPasses; ++i) {
            AddToWord(&image->passes[i], 12, base);
            AddToWord(&image->passes[i], 8, base);
        }
    }
    image->flags |= kModelRelocated;
}

// Does nothing unless the image is both relocated and marked as delocatable, so a second call
// cannot subtract the base twice.
void HWModelDelocate(HWDataHeaderT* image) {
    if (!image || (image->flags & (kModelRelocated | kModelDelocatable)) != (kModelRelocated | kModelDelocatable))
        return;
    const int64_t base = AddrOf(image);
    // The records are put back before the header, because once the header holds offsets the
    // records can no longer be reached.
    for (int32_t i = 0; i < image->numMaterials; ++i) AddToWord(&image->materials[i], 60, -base);
    for (int32_t i = 0; i < image->numPasses; ++i) {
        AddToWord(&image->passes[i], 12, -base);
        AddToWord(&image->passes[i], 8, -base);
    }
    if (image->streamGroups)
        for (int32_t i = 0; i < image->numSubNodes; ++i) AddToWord(&image->streamGroups[i], 12, -base);
    for (int32_t i = 0; i < image->numChannels; ++i)
        if (image->channels[i].data.raw() != kChannelNotArrived) AddToWord(&image->channels[i], 0, -base);
    for (int32_t off : kModelHeaderOffsets) AddToWord(image, off, -base);
    image->flags &= ~kModelRelocated;
}

// Needs an image whose header is converted and relocated but whose records are not. Running it
// twice would swap everything back and add the base again. A section outside the image is left
// untouched, and for nearly all of them CheckModel then refuses the image; the bindings are tested
// by the loader.
void SKN_SwapModelData(HWDataHeaderT* m) {
    if (!m) return;
    const uint32_t base = AddrOf(m);
    // Materials and their bindings (the image version decides whether materials are stored swapped).
    if ((m->version > 8 || (m->version == 8 && m->minor >= 1)) &&
        SectionInside(m, m->materials.raw(), m->numMaterials, sizeof(HWDataMaterialT))) {
        SwapRecords(m->materials.get(), m->numMaterials, sizeof(HWDataMaterialT), kMaterialDesc);
        for (int32_t i = 0; i < m->numMaterials; ++i) AddToWord(&m->materials[i], 60, base);
    }
    if (SectionInside(m, m->bindings.raw(), m->numMaterials, sizeof(HWMaterialS_GC)))
        SwapRecords(m->bindings.get(), m->numMaterials, sizeof(HWMaterialS_GC), kMaterialBindingDesc);
    if (SectionInside(m, m->materialIndices.raw(), m->numMaterialIndices, 4))
        SwapUnits(m->materialIndices.get(), static_cast<uint64_t>(m->numMaterialIndices) * 4, 4);
    if (SectionInside(m, m->passes.raw(), m->numPasses, sizeof(HWPassRecordT))) {
        SwapRecords(m->passes.get(), m->numPasses, sizeof(HWPassRecordT), kPassDesc);
        for (int32_t i = 0; i < m->numPasses; ++i) {
            // The offsets can be relocated only now: before the swap their bytes are in stored
            // order and adding the base would give nonsense.
            AddToWord(&m->passes[i], 8, base);
            AddToWord(&m->passes[i], 12, base);
        }
    }
    // Channels and their data by kind.
    if (SectionInside(m, m->channels.raw(), m->numChannels, sizeof(HWChannelT))) {
        SwapRecords(m->channels.get(), m->numChannels, sizeof(HWChannelT), kChannelDesc);
        for (int32_t i = 0; i < m->numChannels; ++i) {
            HWChannelT& c = m->channels[i];
            if (c.data.raw() == kChannelNotArrived) continue;
            AddToWord(&c, 0, base);
            // The channel's flags and count say how much would be converted, so both its declared
            // length and that need must fit. A channel that fails stays unconverted and is refused
            // later.
            if (DataPresent(c) && Inside(OffsetFrom(c.data.raw(), base), c.length, sizeof(HWDataHeaderT), m->size) &&
                ChannelDataNeeded(c) <= c.length)
                SwapChannelData(c);
        }
    }
    if (SectionInside(m, m->channelIndices.raw(), m->numChannelIndices, 4))
        SwapUnits(m->channelIndices.get(), static_cast<uint64_t>(m->numChannelIndices) * 4, 4);
    if (SectionInside(m, m->geoms.raw(), m->numGeoms, sizeof(HWSGeomT)))
        SwapRecords(m->geoms.get(), m->numGeoms, sizeof(HWSGeomT), kGeomDesc);
    // Nodes and parts.
    if (SectionInside(m, m->parts.raw(), m->numParts, sizeof(HWSwapPartT)))
        SwapRecords(m->parts.get(), m->numParts, sizeof(HWSwapPartT), kSwapPartDesc);
    if (SectionInside(m, m->states.raw(), m->numStates, sizeof(HWPartStateT)))
        SwapRecords(m->states.get(), m->numStates, sizeof(HWPartStateT), kPartStateDesc);
    if (SectionInside(m, m->subNodes.raw(), m->numSubNodes, sizeof(HWSubNodeT)))
        SwapRecords(m->subNodes.get(), m->numSubNodes, sizeof(HWSubNodeT), kSubNodeDesc);
    if (SectionInside(m, m->selectors.raw(), m->numSelectors, sizeof(HWSelectorT)))
        SwapRecords(m->selectors.get(), m->numSelectors, sizeof(HWSelectorT), kSelectorDesc);
    if (SectionInside(m, m->geomIndices.raw(), m->numGeomIndices, 4))
        SwapUnits(m->geomIndices.get(), static_cast<uint64_t>(m->numGeomIndices) * 4, 4);
    if (SectionInside(m, m->texParts.raw(), m->numTexParts, sizeof(HWTexturePartT)))
        SwapRecords(m->texParts.get(), m->numTexParts, sizeof(HWTexturePartT), kTexturePartDesc);
    if (SectionInside(m, m->texStates.raw(), m->numTexStates, sizeof(HWTextureStateT)))
        SwapRecords(m->texStates.get(), m->numTexStates, sizeof(HWTextureStateT), kTextureStateDesc);
    if (SectionInside(m, m->textures.raw(), m->numTextures, sizeof(HWTextureT)))
        SwapRecords(m->textures.get(), m->numTextures, sizeof(HWTextureT), kTextureDesc);
    // The remaining lists.
    if (SectionInside(m, m->records80.raw(), m->numRecords80, 80))
        SwapUnits(m->records80.get(), static_cast<uint64_t>(m->numRecords80) * 80, 4);
    if (SectionInside(m, m->firstIndices.raw(), m->numFirstIndices, 2))
        SwapUnits(m->firstIndices.get(), static_cast<uint64_t>(m->numFirstIndices) * 2, 2);
    if (SectionInside(m, m->indexCounts.raw(), m->numIndexCounts, 2))
        SwapUnits(m->indexCounts.get(), static_cast<uint64_t>(m->numIndexCounts) * 2, 2);
    if (SectionInside(m, m->uvTransforms.raw(), m->numUV, sizeof(HWUVTransformT)))
        SwapRecords(m->uvTransforms.get(), m->numUV, sizeof(HWUVTransformT), kUVDesc);
    if (SectionInside(m, m->exclusionRanges.raw(), m->numExclusionRanges, 8))
        SwapUnits(m->exclusionRanges.get(), static_cast<uint64_t>(m->numExclusionRanges) * 8, 4);
    if (SectionInside(m, m->exclusions.raw(), m->numExclusions, 4))
        SwapUnits(m->exclusions.get(), static_cast<uint64_t>(m->numExclusions) * 4, 4);
    if (m->streamGroups.raw() != 0 && SectionInside(m, m->streamGroups.raw(), m->numSubNodes, sizeof(HWStreamChannelGroupT))) {
        SwapRecords(m->streamGroups.get(), m->numSubNodes, sizeof(HWStreamChannelGroupT), kStreamGroupDesc);
        for (int32_t i = 0; i < m->numSubNodes; ++i) {
            HWStreamChannelGroupT& s = m->streamGroups[i];
            AddToWord(&s, 12, base);
            // The group's own channel list can be found only after its offset is relocated on the
            // line before.
            if (SectionInside(m, s.channels.raw(), s.numChannels, 4))
                SwapUnits(s.channels.get(), static_cast<uint64_t>(s.numChannels) * 4, 4);
        }
    }
}

// Takes a header whose fixed fields are already in native order, and converts the bindings and
// weight groups. The pose is left to the loader, which converts it once the checks have proved its
// bounds.
void SKN_Relocate(TSKNHeaderS* h) {
    if (!h || (h->flags & kSkinRelocated)) return;
    if (h->major != kSkinMajorVersion) {
        cPrintf(0x43484152u, "WARNING: Exported skin major version %d doesn't match current version %d\n",
                static_cast<int>(h->major), static_cast<int>(kSkinMajorVersion));
        EmptyHeader(h);
        return;
    }
    const uint32_t base = AddrOf(h);
    for (int32_t off : kSkinHeaderOffsets) AddToWord(h, off, base);
    // Only sections inside the header block (its size is field 8 by now) are converted; the checks
    // that follow refuse a header whose sections are not.
    auto inside = [&](uint32_t address, uint64_t count, uint64_t size) {
        return count == 0 ||
               (address != 0 && Inside(OffsetFrom(address, base), count * size, sizeof(TSKNHeaderS), h->size));
    };
    if (h->numBindings <= 0x10000u && inside(h->bindings.raw(), h->numBindings, sizeof(TSKNChannelBinding))) {
        SwapRecords(h->bindings.get(), static_cast<int32_t>(h->numBindings), sizeof(TSKNChannelBinding), kBindingDesc);
        for (uint32_t i = 0; i < h->numBindings; ++i) {
            TSKNChannelBinding& b = h->bindings[i];
            // Must follow the record swap above and come before the array is tested, as the test
            // expects an address.
            AddToWord(&b, 4, base);
            if (b.count > 0 && inside(b.array.raw(), static_cast<uint64_t>(b.count), 4))
                SwapUnits(b.array.get(), static_cast<uint64_t>(b.count) * 4, 4);
        }
    }
    if (h->numMatrices <= 0x10000u && inside(h->weightGroups.raw(), h->numMatrices, sizeof(TSKNWeightGroup)))
        SwapRecords(h->weightGroups.get(), static_cast<int32_t>(h->numMatrices), sizeof(TSKNWeightGroup),
                    kWeightGroupDesc);
    h->flags |= kSkinRelocated;
}

// Switches a loaded skin between addresses and offsets without touching byte order. The model
// pointer is one of the header's words, so it also becomes an offset from the header block. The
// two directions must alternate on a skin, as the header words carry no test against a second
// pass.
void SKN_Relocate2(TSKNHeaderS* h, int32_t relocate) {
    if (!h) return;
    const int64_t base = AddrOf(h);
    if (relocate) {
        for (int32_t off : kSkinHeaderOffsets) AddToWord(h, off, base);
        for (uint32_t i = 0; i < h->numBindings; ++i) AddToWord(&h->bindings[i], 4, base);
        HWDataHeaderT* m = h->model.get();
        if (m) {
            // HWModelRelocate returns at once on an image marked relocated, so the mark is taken
            // off first. The second flag lets HWModelDelocate undo the work later.
            m->flags &= ~kModelRelocated;
            m->flags |= kModelDelocatable;
            HWModelRelocate(m, 1);
            // Material offsets are relocated by the swap on load; put them back with the rest.
            for (int32_t i = 0; i < m->numMaterials; ++i) AddToWord(&m->materials[i], 60, AddrOf(m));
        }
    } else {
        // The model is fetched and delocated first, while the header still holds its address;
        // after the last loop it would be only an offset.
        HWDataHeaderT* m = h->model.get();
        if (m) {
            m->flags |= kModelDelocatable;
            HWModelDelocate(m);
        }
        for (uint32_t i = 0; i < h->numBindings; ++i) AddToWord(&h->bindings[i], 4, -base);
        for (int32_t off : kSkinHeaderOffsets) AddToWord(h, off, -base);
    }
}

// Converts in the caller's buffer in both modes, so the bytes must be writable. In place, the skin
// goes on using that buffer, which must stay alive until SKN_Release and is not freed by it.
// Otherwise the header and image are copied into blocks of their own after the stored sizes are
// checked. Any failure returns null with everything allocated so far released.
TSkin* SKN_LoadFromMem(char* data, uint32_t size, int32_t flag, int32_t inPlace) {
    if (!data || size < sizeof(TSKNHeaderS)) {
        Diag_Printf("skin: %u bytes cannot hold a skin header", size);
        return nullptr;
    }
    // The skin's pointers are 32 bits wide, so data used in place must end below 4 GB to be
    // addressable through them.
    if (inPlace && reinterpret_cast<uintptr_t>(data) + size > 0xFFFFFFFFu) {
        Diag_Printf("skin: in-place data lies outside game memory");
        return nullptr;
    }
    // State changes are switched on for the load only; both the refusing and the successful way
    // out put back the caller's setting.
    const uint8_t savedSwitch = SkinPart_IsApplyStateChangesEnabled();
    SkinPart_EnableApplyStateChanges(1);
    // Can be called at any stage, because the record is zeroed when allocated and null parts are
    // skipped. It releases the image and header only once skin->header is set; before that, the
    // failing branch must free its own copies.
    auto refuse = [&](TSkin* skin) -> TSkin* {
        FreeSkinMemory(skin);
        SkinPart_EnableApplyStateChanges(savedSwitch);
        return nullptr;
    };

    auto* skin = static_cast<TSkin*>(SKN_Alloc(sizeof(TSkin), 32));
    if (!skin) {
        Diag_Printf("skin: no memory for the skin record");
        return refuse(nullptr);
    }
    std::memset(static_cast<void*>(skin), 0, sizeof *skin);
    if (inPlace) skin->flags |= kSkinInPlace;

    // The stored header is converted once and marked, so a second load of the same bytes skips it.
    const uint32_t storedFlags = LoadLittle<uint32_t>(data + 48);
    bool swappedNow = false;
    // Both marks are required. With only one set, the header is treated as unconverted.
    if ((storedFlags & (kSkinSwappedHi | kSkinSwappedLo)) != (kSkinSwappedHi | kSkinSwappedLo)) {
        char* cursor = data;
        BYTESWAP_SwapRecord(&cursor, data, kSkinHeaderDesc, 4);
        reinterpret_cast<TSKNHeaderS*>(data)->flags |= kSkinSwappedHi | kSkinSwappedLo;
        swappedNow = true;
    }
    TSKNHeaderS* stored = reinterpret_cast<TSKNHeaderS*>(data);
    if (stored->flags & kSkinRelocated) {
        Diag_Printf("skin: the stored header is already relocated");
        return refuse(skin);
    }
    uint32_t blockSize = sizeof(TSKNHeaderS);
    uint32_t imageOffset = 0;
    char* imageSource = nullptr;
    uint32_t imageSize = 0;
    int32_t allocFlag = flag ? 1 : 0;
    if (stored->major == kSkinMajorVersion) {
        imageOffset = stored->model.raw();
        if (imageOffset != 0) {
            if (!Inside(imageOffset, sizeof(HWDataHeaderT), sizeof(TSKNHeaderS), size)) {
                Diag_Printf("skin: model image header at %u lies outside the %u bytes", imageOffset, size);
                return refuse(skin);
            }
            imageSource = data + imageOffset;
            // Follows the skin header's conversion: when that was skipped because of its marks,
            // the image header was converted along with it earlier.
            if (swappedNow) {
                char* cursor = imageSource;
                BYTESWAP_SwapRecord(&cursor, imageSource, kModelHeaderDesc, 2);
            }
            imageSize = reinterpret_cast<HWDataHeaderT*>(imageSource)->size;
            if (!Inside(imageOffset, imageSize, sizeof(TSKNHeaderS), size) || imageSize < sizeof(HWDataHeaderT)) {
                Diag_Printf("skin: model image of %u bytes at %u lies outside the %u bytes", imageSize, imageOffset, size);
                return refuse(skin);
            }
        }
        // The stored size covers the header block and the image together. A size of 5000 with an
        // image of 4000 leaves a block of 1000. The first comparison keeps the subtraction from
        // wrapping below zero.
        if (stored->size < imageSize || stored->size - imageSize < sizeof(TSKNHeaderS) ||
            stored->size - imageSize > size) {
            Diag_Printf("skin: header block of %u bytes does not fit the %u bytes", stored->size - imageSize, size);
            return refuse(skin);
        }
        blockSize = stored->size - imageSize;
        // The block and the image are converted separately, so shared bytes would be swapped
        // twice.
        if (imageSource && imageOffset < blockSize) {
            Diag_Printf("skin: model image at %u overlaps the %u-byte header block", imageOffset, blockSize);
            return refuse(skin);
        }
    } else {
        // With another major version nothing past the header can be relied on: no image is taken,
        // the block is just the header's size, and SKN_Relocate empties it.
        allocFlag = 0;
    }

    HWDataHeaderT* image = nullptr;
    if (imageSource) {
        if (inPlace) {
            image = reinterpret_cast<HWDataHeaderT*>(imageSource);
        } else {
            image = static_cast<HWDataHeaderT*>(SKN_Alloc(imageSize, 32, 1, allocFlag));
            if (!image) {
                Diag_Printf("skin: no memory for a model image of %u bytes", imageSize);
                return refuse(skin);
            }
            std::memcpy(image, imageSource, imageSize);
        }
        if (image->flags & kModelRelocated) {
            Diag_Printf("skin: the stored model image is already relocated");
            // The skin does not point at the image yet, so the refusal would not free this copy.
            if (!inPlace) SKN_Free(image);
            return refuse(skin);
        }
        HWModelRelocate(image, 0);
        SKN_SwapModelData(image);
        // Bindings stored in the image must lie inside it: bindings outside are the ones the skin
        // allocates itself (and frees with it).
        if (image->numMaterials <= 0) image->bindings = nullptr;
        if (image->bindings.raw() != 0 &&
            !SectionInside(image, image->bindings.raw(), image->numMaterials, sizeof(HWMaterialS_GC))) {
            Diag_Printf("skin: model image refused: material bindings outside the image");
            image->bindings = nullptr;
            if (!inPlace) SKN_Free(image);
            return refuse(skin);
        }
    }
    TSKNHeaderS* header = stored;
    if (!inPlace) {
        header = static_cast<TSKNHeaderS*>(SKN_Alloc(blockSize, 32, 1, allocFlag));
        if (!header) {
            Diag_Printf("skin: no memory for a header block of %u bytes", blockSize);
            if (image) SKN_Free(image);
            return refuse(skin);
        }
        std::memcpy(header, data, blockSize);
    }
    skin->header = header;
    // Written before relocation, which uses the size to test that sections lie inside the block.
    // The stored value still includes the image.
    header->size = blockSize;
    SKN_Relocate(header);
    // Written again because a header of another version was emptied in between, size included.
    header->size = blockSize;
    header->model = header->major == kSkinMajorVersion ? image : nullptr;
    if (image && !header->model) {
        if (!inPlace) SKN_Free(image);
        image = nullptr;
    }
    skin->unused = 0;

    const uint32_t matrices = header->numMatrices;
    // The header and image hang on the skin from here on, so refusing it releases them too.
    if (!CheckHeader(header, blockSize) || (image && !CheckModel(image, matrices))) return refuse(skin);

    // The default pose, then the skin's own copy of it.
    SwapUnits(header->pose.get(), static_cast<uint64_t>(header->numBones) * sizeof(TSKNPoseRecord), 4);
    for (int32_t i = 0; i < 24; ++i) skin->state[i] = -1;
    if (header->numBones)
        std::memcpy(skin->pose, header->pose.get(), header->numBones * sizeof(TSKNPoseRecord));
    if (header->numBones) {
        // One 4 x 4 float matrix, 64 bytes, for each bone.
        skin->invPose = static_cast<float(*)[4][4]>(SKN_Alloc(header->numBones * 64, 32));
        if (!skin->invPose) return refuse(skin);
        std::memset(skin->invPose.get(), 0, header->numBones * 64);
    }
    if (image) {
        // Cleared so that no material starts out excluded, whatever the stored bits were.
        if (image->exclusionBits)
            std::memset(image->exclusionBits.get(), 0, ((image->numMaterials + 31) / 32) * 4);
        hwsMaterialBuildList(image);
    }
    // Comes after the checks and the pose, because both initialisers are given the finished skin.
    if (!SkinPart_Init(skin) || !SkinMorph_Init(skin)) {
        Diag_Printf("skin: no memory for the skin's state buffers");
        return refuse(skin);
    }
    SkinPart_EnableApplyStateChanges(savedSwitch);
    SKN_AllocRenderBuffers(skin, 0);
    return skin;
}

namespace {

// Copes with a half-built skin, as null parts are skipped. The render buffers go first because
// releasing them reads the model's channels, and the header goes late because the model is reached
// through it.
void FreeSkinMemory(TSkin* skin) {
    if (!skin) return;
    SKN_FreeRenderBuffers(skin);
    if (TSkinMorphWeights* w = skin->morph) {
        SKN_Free(w->weights);
        SKN_Free(w->changed[0]);
        SKN_Free(w->changed[1]);
        SKN_Free(w);
    }
    for (int32_t b = 0; b < kSkinStateBuffers; ++b) {
        SKN_Free(skin->partStates[b]);
        SKN_Free(skin->textureStates[b]);
    }
    SKN_Free(skin->invPose);
    SKN_Free(skin->extra);
    TSKNHeaderS* h = skin->header;
    if (h) {
        HWDataHeaderT* m = h->model.get();
        // Done for in-place skins as well: the material bindings may be a block of their own even
        // when the image belongs to the caller.
        if (m) hwsMaterialFreeList(m);
        if (!(skin->flags & kSkinInPlace)) {
            SKN_Free(m);
            SKN_Free(h);
        }
    }
    SKN_Free(skin);
}

}  // namespace

void SKN_Release(TSkin* skin) { FreeSkinMemory(skin); }

// Attaches the bytes without copying them, so they must stay alive as long as the channel uses
// them. An owned channel's block outside the image is later freed by SKN_FreeRenderBuffers and
// must come from SKN_Alloc. On refusal the caller keeps its data and the channel goes on waiting.
bool SKN_StreamedChannelArrived(TSkin* skin, int32_t channel, uint8_t* data, uint32_t length) {
    HWDataHeaderT* m = SKN_Model(skin);
    if (!m || channel < 0 || channel >= m->numChannels) {
        Diag_Printf("skin: streamed data for channel %d refused: the skin has no such channel", channel);
        return false;
    }
    HWChannelT& c = m->channels[channel];
    if (c.data.raw() != kChannelNotArrived) {
        Diag_Printf("skin: streamed data for channel %d refused: the channel does not wait for data", channel);
        return false;
    }
    // The length must cover both what the channel declares and what its kind converts. The end of
    // the data must also lie within the reach of a 32-bit pointer.
    if (!data || reinterpret_cast<uintptr_t>(data) + length > 0xFFFFFFFFu || length < c.length ||
        ChannelDataNeeded(c) > length) {
        Diag_Printf("skin: streamed data for channel %d refused: %u bytes where %u are needed", channel, length,
                    static_cast<uint32_t>(ChannelDataNeeded(c) > c.length ? ChannelDataNeeded(c) : c.length));
        return false;
    }
    // Attached before it is checked, since the checks read the data through the channel.
    c.data = data;
    SwapChannelData(c);
    bool ok = VertexMatricesInside(c, skin->header->numMatrices);
    // Index values are checked in every geometry that uses the channel, against the position streams
    // that have arrived.
    for (int32_t g = 0; ok && g < m->numGeoms; ++g) {
        const HWSGeomT& geom = m->geoms[g];
        const int32_t n = HWModel_GeomChannelCount(m, &geom);
        bool uses = false;
        for (int32_t k = 0; k < n && !uses; ++k) uses = m->channelIndices[geom.firstChannel + k] == channel;
        if (uses && BadIndexChannel(m, geom, n) >= 0) ok = false;
    }
    if (!ok) {
        // Converted back, so that the caller's bytes are as they were handed over.
        SwapChannelData(c);
        c.data.setRaw(kChannelNotArrived);
        Diag_Printf("skin: streamed data for channel %d refused: a vertex names a matrix or an index a vertex "
                    "that does not exist",
                    channel);
        return false;
    }
    return true;
}

// Leaves out null on any failure. The template is turned into offset form and back during the
// call, so nothing else may use it meanwhile; every way out after that point has relocated it
// again.
void SKN_InitFromSkin(TSkin*& out, TSkin* t) {
    out = nullptr;
    if (!t || !t->header) return;
    auto* s = static_cast<TSkin*>(SKN_Alloc(sizeof(TSkin), 32));
    if (!s) return;
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    TSKNHeaderS* th = t->header;
    HWDataHeaderT* tm = th->model.get();
    const uint32_t blockSize = th->size;
    const uint32_t imageSize = tm ? tm->size : 0;
    // The copies are made from the template's offsets, then both are relocated.
    SKN_Relocate2(th, 0);
    auto* h = static_cast<TSKNHeaderS*>(SKN_Alloc(blockSize, 64));
    HWDataHeaderT* m = tm ? static_cast<HWDataHeaderT*>(SKN_Alloc(imageSize, 64)) : nullptr;
    if (!h || (tm && !m)) {
        // The template is in use elsewhere and must get its addresses back even when the copy
        // fails.
        SKN_Relocate2(th, 1);
        SKN_Free(h);
        SKN_Free(m);
        SKN_Free(s);
        return;
    }
    std::memcpy(h, th, blockSize);
    if (m) std::memcpy(m, tm, imageSize);
    // The model's place is given relative to each skin's own header, as SKN_Relocate2 adds that
    // header's base. With the header at 0x1000 and the image at 0x5000 the offset is 0x4000. An
    // image below its header wraps in 32 bits and comes back right when the base is added.
    th->model.setRaw(tm ? static_cast<uint32_t>(AddrOf(tm) - AddrOf(th)) : 0);
    h->model.setRaw(m ? static_cast<uint32_t>(AddrOf(m) - AddrOf(h)) : 0);
    SKN_Relocate2(th, 1);
    SKN_Relocate2(h, 1);
    th->model = tm;
    h->model = m;
    s->header = h;
    // The copy always gets bindings in a block of its own, even when the template's lie inside its
    // image. A failed allocation leaves null, which the test near the end catches.
    if (m && tm->bindings) {
        auto* b = static_cast<HWMaterialS_GC*>(SKN_Alloc(tm->numMaterials * sizeof(HWMaterialS_GC), 16));
        if (b) std::memcpy(b, tm->bindings.get(), tm->numMaterials * sizeof(HWMaterialS_GC));
        m->bindings = b;
    }
    std::memcpy(s->state, t->state, sizeof s->state);
    std::memcpy(s->pose, t->pose, sizeof s->pose);
    s->footFlag = t->footFlag;
    std::memcpy(s->footPoints, t->footPoints, sizeof s->footPoints);
    bool ok = true;
    // A null source or zero size gives null without counting as a failure, since the template
    // simply lacks that part. A failed allocation clears ok, so one test at the end covers them
    // all.
    auto dup = [&ok](const void* src, uint32_t bytes, int32_t align) -> void* {
        if (!src || bytes == 0) return nullptr;
        void* d = SKN_Alloc(bytes, align);
        if (d) std::memcpy(d, src, bytes);
        else ok = false;
        return d;
    };
    const uint32_t bones = h->numBones, matrices = h->numMatrices;
    s->invPose = static_cast<float(*)[4][4]>(dup(t->invPose, bones * 64, 32));
    s->matrices = static_cast<float(*)[4][4]>(dup(t->matrices, matrices * 64, 32));
    // One bit per matrix in whole words: 33 matrices take 2 words, or 8 bytes.
    s->usedMatrices = static_cast<uint32_t*>(dup(t->usedMatrices, (matrices + 31) / 32 * 4, 16));
    s->usedChannels = static_cast<uint32_t*>(dup(t->usedChannels, (h->numBindings + 31) / 32 * 4, 16));
    for (int32_t i = 0; i < 2; ++i) {
        for (ptr32<HWOverrideBufferT>* pair : {s->matrixBuffer, s->morphBuffer}) {
            const HWOverrideBufferT* src = (pair == s->matrixBuffer ? t->matrixBuffer : t->morphBuffer)[i];
            if (!src) continue;
            auto* b = static_cast<HWOverrideBufferT*>(dup(src, src->size + 16, 16));
            // The copied header still holds the template's data address, so it is pointed at the
            // bytes that follow this block's own 16-byte header.
            if (b) b->data = reinterpret_cast<uint8_t*>(b) + 16;
            pair[i] = b;
        }
        if (const HWOverrideChannelListT* l = t->channelList[i]) {
            auto* c = static_cast<HWOverrideChannelListT*>(dup(l, 12 + l->count * 4, 16));
            if (c) {
                // The slots follow the 12-byte list head in the same block, and this copied
                // pointer too would otherwise lead into the template's list.
                c->slots = reinterpret_cast<ptr32<uint8_t>*>(reinterpret_cast<uint8_t*>(c) + 12);
                c->image = m;
                // A slot pointing into the template's buffers points into the copy's.
                for (int32_t k = 0; k < c->count; ++k) {
                    const uint32_t a = c->slots[k].raw();
                    if (t->matrices && a == t->matrices.raw()) c->slots[k] = reinterpret_cast<uint8_t*>(s->matrices.get());
                    for (int32_t j = 0; j < 2; ++j) {
                        const HWOverrideBufferT* tb = t->morphBuffer[j];
                        const HWOverrideBufferT* sb = s->morphBuffer[j];
                        // Keeps the distance from the start of the buffer: with the template's
                        // data at 0x2000 and the copy's at 0x9000, a slot of 0x2040 becomes
                        // 0x9040.
                        if (tb && sb && a >= tb->data.raw() && a < tb->data.raw() + tb->size)
                            c->slots[k].setRaw(a - tb->data.raw() + sb->data.raw());
                    }
                }
            }
            s->channelList[i] = c;
        }
        s->refresh[i] = t->refresh[i];
    }
    if (const TSkinMorphWeights* w = t->morph) {
        auto* c = static_cast<TSkinMorphWeights*>(dup(w, sizeof *w, 16));
        if (c) {
            // The three arrays replace pointers that came over with the record. A failed one is
            // stored as null, so releasing the copy does not free the template's array.
            const uint32_t words = (w->count + 31) / 32 * 4;
            c->weights = static_cast<float*>(dup(w->weights, w->count * 4, 64));
            c->changed[0] = static_cast<uint32_t*>(dup(w->changed[0], words, 64));
            c->changed[1] = static_cast<uint32_t*>(dup(w->changed[1], words, 64));
        }
        s->morph = c;
    }
    // The copy owns its header and image, so it must not carry the in-place flag, or they would
    // not be freed. The buffers-allocated flag does come over, matching the buffers copied above.
    s->flags = t->flags & ~kSkinInPlace;
    s->values[0] = t->values[0];
    s->values[1] = t->values[1];
    if (m) {
        for (int32_t b = 0; b < kSkinStateBuffers; ++b) {
            s->partStates[b] = static_cast<SkinPart_StatePair*>(dup(t->partStates[b], m->numParts * 8, 16));
            s->textureStates[b] = static_cast<SkinPart_StatePair*>(dup(t->textureStates[b], m->numTexParts * 8, 16));
        }
    }
    if (!ok || (m && tm->bindings && !m->bindings)) {
        // A copy missing any of its parts is no instance.
        FreeSkinMemory(s);
        return;
    }
    out = s;
}

// Returns 0 when there is no header or the buffers exist already, so repeated calls are harmless.
// A failed allocation leaves its pointer null and the result is still 1, so users of a buffer must
// test it.
int32_t SKN_AllocRenderBuffers(TSkin* skin, uint8_t) {
    if (!skin || !skin->header || (skin->flags & kSkinBuffersAllocated)) return 0;
    TSKNHeaderS* h = skin->header;
    const uint32_t matrices = h->numMatrices;
    if (matrices) {
        skin->matrices = static_cast<float(*)[4][4]>(SKN_Alloc(matrices * 64, 32));
        if (skin->matrices) std::memset(skin->matrices.get(), 0, matrices * 64);
    }
    const uint32_t mWords = (matrices + 31) / 32, cWords = (h->numBindings + 31) / 32;
    if (mWords) {
        skin->usedMatrices = static_cast<uint32_t*>(SKN_Alloc(mWords * 4, 16));
        if (skin->usedMatrices) std::memset(skin->usedMatrices.get(), 0, mWords * 4);
    }
    if (cWords) {
        skin->usedChannels = static_cast<uint32_t*>(SKN_Alloc(cWords * 4, 16));
        if (skin->usedChannels) std::memset(skin->usedChannels.get(), 0, cWords * 4);
    }
    if (HWDataHeaderT* m = h->model.get()) {
        const uint32_t morphBytes = SkinMorph_CalculateMorphBufferSize(skin, 0);
        // The test for zero is needed: HWOverrideAllocBuffer takes size 0 as a request to add up
        // all overridable channels and would return a buffer for a skin that morphs nothing.
        if (morphBytes) skin->morphBuffer[0] = HWOverrideAllocBuffer(m, morphBytes);
        // Zero slots asks for one per overridable slot of the image.
        skin->channelList[0] = HWOverrideAllocChannelList(m, 0);
        skin->flags |= kSkinRebuildUsed;
    }
    if (TSkinMorphWeights* w = skin->morph) {
        const uint32_t words = (w->count + 31) / 32;
        // Marks every weight as changed, because a new morph buffer holds no earlier results to
        // keep.
        for (ptr32<uint32_t>& bits : w->changed)
            if (bits) std::memset(bits.get(), 0xFF, words * 4);
    }
    skin->flags |= kSkinBuffersAllocated;
    return 1;
}

// Clears each pointer it frees and then the flag, so the buffers can be allocated again and a
// second call does nothing.
int32_t SKN_FreeRenderBuffers(TSkin* skin) {
    if (!skin || !(skin->flags & kSkinBuffersAllocated)) return 0;
    // The previous frame may still read the matrices and vertex buffers.
    DL_vWaitForEndOfDrawing();
    if (HWDataHeaderT* m = SKN_Model(skin)) {
        HWOverrideFreeBuffer(skin->matrixBuffer[0]);
        HWOverrideFreeBuffer(skin->morphBuffer[0]);
        HWOverrideFreeChannelList(skin->channelList[0]);
        skin->matrixBuffer[0] = nullptr;
        skin->morphBuffer[0] = nullptr;
        skin->channelList[0] = nullptr;
        for (int32_t i = 0; i < m->numChannels; ++i) {
            HWChannelT& c = m->channels[i];
            // Owned data arrived later in a block of its own; data inside the image is the image's.
            const int64_t at = OffsetFrom(c.data.raw(), AddrOf(m));
            // All three tests matter: the flag alone also covers data inside the image, which is
            // no allocation and must not be passed to SKN_Free, and the two markers for no data
            // are not addresses.
            if ((c.flags & kChanOwned) && DataPresent(c) && (at < 0 || at >= int64_t(m->size))) {
                SKN_Free(c.data.get());
                c.data = nullptr;
            }
        }
    }
    // The second set is released even when the skin has no model, unlike the first.
    for (int32_t i = 1; i < 2; ++i) {
        HWOverrideFreeBuffer(skin->matrixBuffer[i]);
        HWOverrideFreeBuffer(skin->morphBuffer[i]);
        HWOverrideFreeChannelList(skin->channelList[i]);
        skin->matrixBuffer[i] = nullptr;
        skin->morphBuffer[i] = nullptr;
        skin->channelList[i] = nullptr;
    }
    // The matrices go last of the large buffers, after the override lists whose slots may point at
    // them.
    SKN_Free(skin->matrices);
    SKN_Free(skin->usedMatrices);
    SKN_Free(skin->usedChannels);
    skin->matrices = nullptr;
    skin->usedMatrices = nullptr;
    skin->usedChannels = nullptr;
    skin->flags &= ~kSkinBuffersAllocated;
    return 1;
}

// ---- iterators -------------------------------------------------------------------------------------

namespace {
enum IterKind { kIterSubnodeChannel = 0, kIterSubnodeGeom = 1, kIterGeomChannel = 2 };

// Moves `inner` to the next non-negative channel entry of the current geometry; false at its end.
bool SeekChannel(IteratorS* it) {
    const HWDataHeaderT* m = it->image;
    while (it->inner < it->innerEnd) {
        const int32_t ci = m->channelIndices[it->inner];
        if (ci >= 0 && ci < m->numChannels) {
            it->index = ci;
            it->current = &m->channels[ci];
            return true;
        }
        ++it->inner;
    }
    return false;
}

// Moves `outer` to the next non-negative geometry entry of the sub-node; false at its end.
bool SeekGeom(IteratorS* it) {
    const HWDataHeaderT* m = it->image;
    while (it->outer < it->outerEnd) {
        const int32_t g = m->geomIndices[it->outer];
        if (g >= 0 && g < m->numGeoms) {
            it->index = g;
            it->current = &m->geoms[g];
            return true;
        }
        ++it->outer;
    }
    return false;
}

void StartGeomChannels(IteratorS* it, int32_t g) {
    const HWSGeomT& geom = it->image->geoms[g];
    it->inner = geom.firstChannel;
    it->innerEnd = geom.firstChannel + HWModel_GeomChannelCount(it->image, &geom);
}

// Stops at the next real channel, moving on through geometries that have none. For a sub-node
// whose geometries list channels (-1, 5), (none) and (7), the walk gives 5 and then 7. The loop
// ends because outer grows on every round that finds no channel.
void SubnodeChannelSettle(IteratorS* it) {
    for (;;) {
        if (it->inner < it->innerEnd && SeekChannel(it)) {
            it->valid = 1;
            return;
        }
        ++it->outer;
        if (!SeekGeom(it)) {
            it->valid = 0;
            it->current = nullptr;
            return;
        }
        StartGeomChannels(it, it->index);
    }
}

// Zeroing the iterator makes it invalid with an empty range. A sub-node out of range therefore
// needs no special test afterwards: outer equals outerEnd and the first seek fails.
void StartSubnode(IteratorS* it, const HWSIteratorSubnodeInitT* init, int32_t kind) {
    std::memset(it, 0, sizeof *it);
    it->image = init->image;
    it->kind = kind;
    const HWDataHeaderT* m = init->image;
    if (!m || init->subNode < 0 || init->subNode >= m->numSubNodes) return;
    const HWSubNodeT& sn = m->subNodes[init->subNode];
    it->outer = sn.firstGeom;
    it->outerEnd = sn.firstGeom + sn.numGeoms;
}
}  // namespace

// An iterator that has ended stays ended, and current is null from then on, so a loop may test
// either one.
void IteratorS::Advance() {
    if (!valid) return;
    if (kind == kIterGeomChannel) {
        ++inner;
        valid = SeekChannel(this) ? 1 : 0;
    } else if (kind == kIterSubnodeGeom) {
        ++outer;
        valid = SeekGeom(this) ? 1 : 0;
    } else {
        ++inner;
        SubnodeChannelSettle(this);
    }
    if (!valid) current = nullptr;
}

void hwsIteratorSubnodeChannelCreate(IteratorS* it, const HWSIteratorSubnodeInitT* init) {
    StartSubnode(it, init, kIterSubnodeChannel);
    if (!it->image || !SeekGeom(it)) return;
    // Must read index before the settling call, which overwrites the geometry's number with a
    // channel's.
    StartGeomChannels(it, it->index);
    SubnodeChannelSettle(it);
}

void hwsIteratorSubnodeGeomCreate(IteratorS* it, const HWSIteratorSubnodeInitT* init) {
    StartSubnode(it, init, kIterSubnodeGeom);
    if (!it->image) return;
    it->valid = SeekGeom(it) ? 1 : 0;
}

// Walks one geometry only, so outer stays unused. A bad image or geometry number leaves the
// zeroed, invalid iterator.
void hwsIteratorGeomChannelCreate(IteratorS* it, const HWSIteratorGeomInitT* init) {
    std::memset(it, 0, sizeof *it);
    it->image = init->image;
    it->kind = kIterGeomChannel;
    if (!init->image || init->geom < 0 || init->geom >= init->image->numGeoms) return;
    StartGeomChannels(it, init->geom);
    it->valid = SeekChannel(it) ? 1 : 0;
}

// ---- channel overrides ------------------------------------------------------------------------------

namespace {
// The head and the slots share one block, so a single free releases both. Zero slots asks for the
// image's overridable count, and an image with none gives null, which the other list calls accept
// except where they index directly. A cleared slot means no override.
HWOverrideChannelListT* AllocList(HWDataHeaderT* image, int32_t slots, int32_t flag) {
    if (!image) return nullptr;
    if (slots == 0) slots = image->numOverridable;
    if (slots <= 0) return nullptr;
    const uint32_t bytes = 12 + static_cast<uint32_t>(slots) * 4;
    auto* l = static_cast<HWOverrideChannelListT*>(SKN_Alloc(bytes, 16, 1, flag));
    if (!l) return nullptr;
    std::memset(l, 0, bytes);
    l->image = image;
    l->count = slots;
    l->slots = reinterpret_cast<ptr32<uint8_t>*>(reinterpret_cast<uint8_t*>(l) + 12);
    return l;
}
}  // namespace

HWOverrideChannelListT* HWOverrideAllocChannelList(HWDataHeaderT* image, int32_t slots) {
    return AllocList(image, slots, 0);
}
HWOverrideChannelListT* HWOverrideAllocChannelList_Fast(HWDataHeaderT* image, int32_t slots) {
    return AllocList(image, slots, 1);
}

// A slot out of range is ignored, and null data takes the override away.
void HWOverrideSetForChannel(HWOverrideChannelListT* list, int32_t slot, void* data) {
    if (list && slot >= 0 && slot < list->count) list->slots[slot] = static_cast<uint8_t*>(data);
}

void HWOverrideResetChannelList(HWOverrideChannelListT* list) {
    if (list) std::memset(list->slots.get(), 0, static_cast<size_t>(list->count) * 4);
}

// Drops only the overrides that point into the given buffer and leaves the rest. The range is half
// open: for data at 0x2000 of size 0x100, 0x20FF is cleared and 0x2100 kept.
void HWOverrideResetChannelListInBuffer(HWOverrideChannelListT* list, const HWOverrideBufferT* buffer) {
    if (!list || !buffer) return;
    const uint32_t lo = buffer->data.raw(), hi = lo + buffer->size;
    for (int32_t i = 0; i < list->count; ++i) {
        const uint32_t a = list->slots[i].raw();
        if (a >= lo && a < hi) list->slots[i].setRaw(0);
    }
}

void HWOverrideFreeChannelList(HWOverrideChannelListT* list) { SKN_Free(list); }

// Size 0 means room for every overridable channel at once, the sum of their lengths; null comes
// back when that is zero too. The extra 16 bytes hold the buffer's head, and the data behind it is
// not cleared.
HWOverrideBufferT* HWOverrideAllocBuffer(HWDataHeaderT* image, uint32_t size) {
    if (size == 0 && image)
        for (int32_t i = 0; i < image->numChannels; ++i)
            if (image->channels[i].flags & kChanOverridable) size += image->channels[i].length;
    if (size == 0) return nullptr;
    auto* b = static_cast<HWOverrideBufferT*>(SKN_Alloc(size + 16, 32, 3));
    if (!b) return nullptr;
    b->size = size;
    b->used = 0;
    b->data = reinterpret_cast<uint8_t*>(b) + 16;
    b->pad = 0;
    return b;
}
HWOverrideBufferT* HWOverrideAllocBuffer_Fast(HWDataHeaderT* image, uint32_t size) {
    return HWOverrideAllocBuffer(image, size);
}
// Only the fill mark goes back to the start. The old bytes remain, and slots pointing at them are
// not reset.
void HWOverrideClear(HWOverrideBufferT* buffer) {
    if (buffer) buffer->used = 0;
}
void HWOverrideFreeBuffer(HWOverrideBufferT* buffer) { SKN_Free(buffer); }

// ---- material bindings -------------------------------------------------------------------------------

void hwsMaterialGetInfo(const HWDataMaterialT* material, HWMaterialS_GC* binding, TX_STextureGroup* group, int32_t flag) {
    binding->texture = nullptr;
    binding->group = nullptr;
    if (!(material->flags & kMatNoTexture)) {
        if (group) {
            const uint32_t i = TX_uiFindTextureIndexFromID(group, material->name);
            // The second test guards the index into the group's array even when the lookup reports
            // a match.
            if (i != kTXNotFound && static_cast<int32_t>(i) < group->textureCount) {
                binding->texture = &group->textures[i];
                binding->group = group;
            }
        } else {
            TX_STextureGroup* g = nullptr;
            TX_STextureGroupTexture* t = nullptr;
            TG_iFindTextureGroupAndTexture(material->name, &g, &t, flag, 0);
            if (g && t) {
                binding->texture = t;
                binding->group = g;
            }
        }
    }
    for (int32_t k = 0; k < 4; ++k) binding->uv[k] = material->uv[k];
}

void hwsMaterialBuildList(HWDataHeaderT* image) {
    if (!image || image->numMaterials <= 0) return;
    // A list that is already there, stored in the image or built earlier, is filled in again and
    // not replaced, so calling this twice does not leak.
    if (!image->bindings) {
        auto* b = static_cast<HWMaterialS_GC*>(SKN_Alloc(image->numMaterials * sizeof(HWMaterialS_GC), 16));
        if (!b) return;
        std::memset(b, 0, image->numMaterials * sizeof(HWMaterialS_GC));
        image->bindings = b;
    }
    for (int32_t i = 0; i < image->numMaterials; ++i)
        hwsMaterialGetInfo(&image->materials[i], &image->bindings[i], nullptr, 0);
}

void hwsMaterialFreeList(HWDataHeaderT* image) {
    if (!image || !image->bindings) return;
    const uint32_t a = image->bindings.raw();
    const uint32_t lo = AddrOf(image), hi = lo + image->size;
    // Bindings stored inside the image are part of it; only a separate block is freed.
    if (a < lo || a >= hi) SKN_Free(image->bindings.get());
    // Cleared in both cases, so a second call returns at once and does not free the block again.
    image->bindings = nullptr;
}
