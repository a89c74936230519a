/*
 * Turns the big-endian parameter blocks of particle-system channels into host-order records and
 * runs the effect type's operations on them. Loading has a fixed order: FilterEffectParams counts
 * a channel, PostLoad phase 0 allocates arrays for that count, and CreateEffectInit converts a
 * block into the next entry; PostLoad with another phase builds the packet pool. From then on a
 * compact init stands for the channel and points at its two records. GetEffectSize and MakeEffect
 * build an instance from it, which the simulate, render, stop and reset calls then drive.
 * ReceiveMessage changes either a live instance or the init that instances share.
 */
#include "course/SFXParticleSystem.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/GolfAllocator.h"
#include "course/SFXInternal.h"
#include "graphics/DisplayStates.h"
#include "graphics/GoShaderObject.h"
#include "platform/base/FloatConv.h"
#include "platform/base/Diag.h"

// The conversion tables read the block by byte offset, so a field added or resized in the middle
// would shift what follows and make the rows read the wrong data. These checks stop the build
// instead.
static_assert(offsetof(TParticleSystemParamS, flags) == 0x14);
static_assert(offsetof(TParticleSystemParamS, burstParticleCount) == 0x54);
static_assert(offsetof(TParticleSystemParamS, AlphaInRate) == 0x58);
static_assert(offsetof(TParticleSystemParamS, minDispAngl) == 0x74);
static_assert(offsetof(TParticleSystemParamS, RotDrag) == 0xa0);
static_assert(offsetof(TParticleSystemParamS, RGBA0) == 0xd8);
static_assert(offsetof(TParticleSystemParamS, centerBS) == 0x120);
static_assert(offsetof(TParticleSystemParamS, particleReservoir) == 0x12c);
static_assert(offsetof(TParticleSystemParamS, arcAngle) == 0x130);
// The two target records are pinned as well, at a few fields spread over their length.
static_assert(offsetof(TEffect_FastParticleInitPartAS, textureName) == 112);
static_assert(offsetof(TEffect_FastParticleInitPartAS, particleType) == 184);
static_assert(offsetof(TEffect_FastParticleSystemVUdataS, Wind) == 80);
static_assert(offsetof(TEffect_FastParticleSystemVUdataS, RecipFramesV) == 140);

// Row offsets are held in 16 bits. PS_P gives the source offset in the parameter block, PS_A and
// PS_B the target offset in part A and in the simulation record.
#define PS_A(field) uint16_t(offsetof(TEffect_FastParticleInitPartAS, field))
#define PS_B(field) uint16_t(offsetof(TEffect_FastParticleSystemVUdataS, field))
#define PS_P(field) uint16_t(offsetof(TParticleSystemParamS, field))

// Rows for part A. The type picks the conversion in ConvertRow; the size counts only for types
// that are copied as 4-byte words, as the name, byte, 16-bit and angle cases have fixed widths.
// For arcAngle the 4 is the width of the target float, while the source has 2 bytes.
const TInitEntryS gsInitTableA[40] = {
    {"textureName", 0, PS_P(textureName), PS_A(textureName), 16},
    {"flags", 1, PS_P(flags), PS_A(flags), 4},
    {"maxParticles", 5, PS_P(maxParticles), PS_A(maxParticles), 2},
    {"particleReservoir", 1, PS_P(particleReservoir), PS_A(particleReservoir), 4},
    {"yaw", 12, PS_P(yaw), PS_A(yaw), 4},
    {"pitch", 12, PS_P(pitch), PS_A(pitch), 4},
    {"roll", 12, PS_P(roll), PS_A(roll), 4},
    {"yawRotSpd", 12, PS_P(yawRotSpd), PS_A(yawRotSpd), 4},
    {"pitchRotSpd", 12, PS_P(pitchRotSpd), PS_A(pitchRotSpd), 4},
    {"systSize", 8, PS_P(systSize), PS_A(systSize), 12},
    {"centerBS", 8, PS_P(centerBS), PS_A(centerBS), 12},
    {"offsetPosition", 8, PS_P(offsetPosition), PS_A(offsetPosition), 12},
    {"minDispAngl", 12, PS_P(minDispAngl), PS_A(minDispAngl), 4},
    {"diffDispAngl", 12, PS_P(diffDispAngl), PS_A(diffDispAngl), 4},
    {"minRadius", 7, PS_P(minRadius), PS_A(minRadius), 4},
    {"diffRadius", 7, PS_P(diffRadius), PS_A(diffRadius), 4},
    {"RandomAlphaRange", 7, PS_P(RandomAlphaRange), PS_A(RandomAlphaRange), 4},
    {"colorMixerBase", 9, PS_P(colorMixerBase), PS_A(colorMixerBase), 12},
    {"colorMixerRange", 9, PS_P(colorMixerRange), PS_A(colorMixerRange), 12},
    {"systemLifetime", 7, PS_P(systemLifetime), PS_A(systemLifetime), 4},
    {"partLifetime", 7, PS_P(partLifetime), PS_A(partLifetime), 4},
    {"burstPeriod", 7, PS_P(burstPeriod), PS_A(burstPeriod), 4},
    {"burstParticleCount", 6, PS_P(burstParticleCount), PS_A(burstParticleCount), 2},
    {"initialSize", 7, PS_P(initialSize), PS_A(initialSize), 4},
    {"initSizeRang", 7, PS_P(initSizeRang), PS_A(initSizeRang), 4},
    {"initialAngle", 12, PS_P(initialAngle), PS_A(initialAngle), 4},
    {"angleLimit", 12, PS_P(angleLimit), PS_A(angleLimit), 4},
    {"rotSpeed", 12, PS_P(rotSpeed), PS_A(rotSpeed), 4},
    {"minVelocity", 7, PS_P(minVelocity), PS_A(minVelocity), 4},
    {"diffVelocity", 7, PS_P(diffVelocity), PS_A(diffVelocity), 4},
    {"burstPeriodRange", 7, PS_P(burstPeriodRange), PS_A(burstPeriodRange), 4},
    {"particleType", 4, PS_P(particleType), PS_A(particleType), 1},
    {"particleBounce", 4, PS_P(particleBounce), PS_A(particleBounce), 1},
    {"particleFriction", 4, PS_P(particleFriction), PS_A(particleFriction), 1},
    {"rotationAxis", 4, PS_P(rotationAxis), PS_A(rotationAxis), 1},
    {"particleFlags", 4, PS_P(particleFlags), PS_A(particleFlags), 1},
    {"iUVMirroring", 4, PS_P(iUVMirroring), PS_A(iUVMirroring), 1},
    {"uiRandomizeFirstFrameScale", 4, PS_P(uiRandomizeFirstFrameScale), PS_A(uiRandomizeFirstFrameScale), 1},
    {"uiAlphaTestValue", 4, PS_P(uiAlphaTestValue), PS_A(uiAlphaTestValue), 1},
    {"arcAngle", 13, PS_P(arcAngle), PS_A(arcAngle), 4},
};

// Rows for the simulation record. They hold plain floats, vectors and colours, so each value is
// byte-swapped word by word with no change of unit. FinalizeInit later overwrites some of them
// with derived values.
const TInitEntryS gsInitTableB[20] = {
    {"AlphaInRate", 7, PS_P(AlphaInRate), PS_B(AlphaInRate), 4},
    {"AlphaIn0", 7, PS_P(AlphaIn0), PS_B(AlphaIn0), 4},
    {"RGBA0", 9, PS_P(RGBA0), PS_B(RGBA0), 12},
    {"RGBADelta", 9, PS_P(RGBADelta), PS_B(RGBADelta), 12},
    {"RGBAMin", 9, PS_P(RGBAMin), PS_B(RGBAMin), 12},
    {"RGBAMax", 9, PS_P(RGBAMax), PS_B(RGBAMax), 12},
    {"RGBA0_Alpha", 7, PS_P(RGBA0_Alpha), PS_B(RGBA0_Alpha), 4},
    {"RGBADelta_Alpha", 7, PS_P(RGBADelta_Alpha), PS_B(RGBADelta_Alpha), 4},
    {"RGBAMin_Alpha", 7, PS_P(RGBAMin_Alpha), PS_B(RGBAMin_Alpha), 4},
    {"RGBAMax_Alpha", 7, PS_P(RGBAMax_Alpha), PS_B(RGBAMax_Alpha), 4},
    {"sizeChangeRate", 7, PS_P(sizeChangeRate), PS_B(sizeChangeRate), 4},
    {"MaxSize", 7, PS_P(MaxSize), PS_B(MaxSize), 4},
    {"animSpeedU", 7, PS_P(animSpeedU), PS_B(animSpeedU), 4},
    {"animSpeedV", 7, PS_P(animSpeedV), PS_B(animSpeedV), 4},
    {"nbFramesU", 7, PS_P(nbFramesU), PS_B(nbFramesU), 4},
    {"nbFramesV", 7, PS_P(nbFramesV), PS_B(nbFramesV), 4},
    {"RotDrag", 7, PS_P(RotDrag), PS_B(RotDrag), 4},
    {"Drag", 7, PS_P(Drag), PS_B(Drag), 4},
    {"Accel", 8, PS_P(Accel), PS_B(Accel), 12},
    {"Wind", 8, PS_P(Wind), PS_B(Wind), 12},
};

#undef PS_A
#undef PS_B
#undef PS_P

// Indexed by the detail level of message 6, 0 to 9. The period scale is the inverse of the count
// scale down to 0.5 and then stays at 2. At level 4 a burst of 10 particles each 0.5 seconds
// becomes 8 particles each 0.625 seconds.
const TParticleLODS gsParticleLOD[10] = {
    {1.0f, 1.0f, 1.0f},          {1.0f, 1.0f, 1.0f},          {0.95f, 1.0f / 0.95f, 0.95f},
    {0.9f, 1.0f / 0.9f, 0.9f},   {0.8f, 1.25f, 0.8f},         {0.7f, 1.0f / 0.7f, 0.7f},
    {0.6f, 1.0f / 0.6f, 0.6f},   {0.5f, 2.0f, 0.5f},          {0.4f, 2.0f, 0.4f},
    {0.2f, 2.0f, 0.2f},
};

TFastParticlePacketPoolS gFastParticlePacketsPool;
int32_t gsNumberFastParticlePacketsInPool = 0;
TFstPartInitInfoS* gspFstPartInitInfo = nullptr;
TEffect_FastParticleInitPartAS* gspFastParticleInitPartA = nullptr;
TEffect_FastParticleSystemVUdataS* gspFastParticleSystemVUdata = nullptr;
// Raised by FilterEffectParams and used as the length of the three init arrays, so channels must
// be counted before PostLoad phase 0.
int32_t gsiNumInitParams = 0;
// Next unused entry of the init arrays. It also marks the end of the part that IsCompactInit
// accepts.
int32_t gsiNextAvailableInitParamsIndex = 0;
// Set just for the length of the burst call in message 8 and null otherwise. Both point into the
// message sender's array, so they must not outlive that call.
const float* gspBurstPositionOverride = nullptr;
const float* gspBurstVelocityOverride = nullptr;

namespace {

constexpr float kPi = 3.14159265358979f;

void* AllocClass1(uint32_t size, int32_t alignment) {
    QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    // The alignment tag links to the class tag by address, so both must stay alive until Alloc
    // returns.
    QV::TagValuePair align(QV::kTagAlignment, alignment, &cls);
    return gGolfAllocator.Alloc(size, align);
}

void FreeGame(void* p) {
    // The null test lets PostLoad and CloseModule free a set of blocks of which some were not
    // allocated.
    if (p) gGolfAllocator.Free(p, 0);
}

// Copies one table row from the big-endian block into the host-order record.
void ConvertRow(const TInitEntryS& row, const uint8_t* from, uint8_t* to) {
    const uint8_t* src = from + row.usSource;
    uint8_t* dst = to + row.usTarget;
    // Values are loaded byte-swapped and stored through memcpy, so a row's target needs no
    // particular type or alignment here.
    switch (row.iType) {
        case 0: {
            // A name lies within its 12 bytes: the hashed name is made from it below.
            std::memset(dst, 0, 16);
            // The copy ends at a zero or after 12 characters. The target has 16 bytes, cleared
            // beforehand, so even a name that fills its field is followed by zeros.
            for (size_t i = 0; i < sizeof(TParticleSystemParamS::textureName) && src[i]; ++i) dst[i] = src[i];
            break;
        }
        case 12: {
            // Degrees become radians: 90 is stored as about 1.5708.
            const float v = kPi * LoadBig<float>(src) / 180.0f;
            std::memcpy(dst, &v, 4);
            break;
        }
        case 13: {
            // The source is a signed 16-bit whole number of degrees and the target a float in
            // radians, so -180 becomes about -3.1416.
            const float v = kPi * (float(LoadBig<int16_t>(src)) / 180.0f);
            std::memcpy(dst, &v, 4);
            break;
        }
        case 4: *dst = *src; break;
        case 5:
        case 6: {
            // Signed and unsigned 16-bit fields share this path, since swapping bytes keeps the
            // bit pattern: -1 stays 0xFFFF and reads as -1 through a signed field.
            const uint16_t v = LoadBig<uint16_t>(src);
            std::memcpy(dst, &v, 2);
            break;
        }
        default:
            // Covers the types with no case of their own. A size of 12 copies the words at 0, 4
            // and 8; a signed 32-bit value such as particleReservoir keeps its sign, as the bits
            // are not interpreted.
            for (uint16_t at = 0; at + 4 <= row.usSize; at += 4) {
                const uint32_t v = LoadBig<uint32_t>(src + at);
                std::memcpy(dst + at, &v, 4);
            }
            break;
    }
}

// Channel parameters are addressed 4 bytes past the start of the compact init, so this steps back
// to the record itself. CreateEffectInit, FreeEffectInit and messages 0x13 and 0x14 work with the
// start of the record and must not go through here.
TFstPartInitInfoS* Info(void* target) { return reinterpret_cast<TFstPartInitInfoS*>(static_cast<uint8_t*>(target) - 4); }

// A compact init lies in the post-load array or, taken from the effect heap, inside the heap. A
// channel whose definition came after the post-load still holds its raw parameter block.
bool IsCompactInit(const TFstPartInitInfoS* info) {
    // Decides by address. In the array the pointer must lie among the entries handed out so far
    // and on a record boundary, so an address in the middle of an entry is refused.
    const auto* p = reinterpret_cast<const uint8_t*>(info);
    const auto* first = reinterpret_cast<const uint8_t*>(gspFstPartInitInfo);
    if (first && p >= first && p < first + size_t(gsiNextAvailableInitParamsIndex) * sizeof(TFstPartInitInfoS))
        return (size_t(p - first) % sizeof(TFstPartInitInfoS)) == 0;
    // The heap's extent is worked out as 1024 bytes for each packet of the maximum. A negative
    // maximum counts as zero, because its conversion to size_t would give a huge range.
    const size_t heapSize = size_t(gsiMaxNumParticlePackets > 0 ? gsiMaxNumParticlePackets : 0) * 1024u;
    return gpHeapMem && (info->uiFlags & FSTPART_INIT_FROM_HEAP) && p >= gpHeapMem &&
           p + sizeof *info <= gpHeapMem + heapSize;
}

// The compact init behind a channel's parameters, or null (with a diagnostic) when they are not one.
TFstPartInitInfoS* CompactInit(void* params) {
    // Null is refused silently, while a pointer to something other than a compact init is
    // reported.
    if (!params) return nullptr;
    TFstPartInitInfoS* info = Info(params);
    if (IsCompactInit(info)) return info;
    Diag_Printf("effects: a particle-system channel has no compact init (its definition came after the "
                "post-load); refused");
    return nullptr;
}
// Message arguments travel as integers that hold the address of a float, so callers test for zero
// before they use this.
float Arg(uintptr_t p) { return *reinterpret_cast<const float*>(p); }
float Clamp255(float v) { return v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v; }

// Takes three records from the effect heap, all or none.
bool HeapRecords(TFstPartInitInfoS** info, TEffect_FastParticleInitPartAS** a, TEffect_FastParticleSystemVUdataS** vu) {
    *info = nullptr;
    *a = nullptr;
    *vu = nullptr;
    // The largest free block is checked before each request. A failed step leaves its pointer
    // null, which skips the steps after it and leads to the release below.
    if (SFX_HeapLargestFree() >= 20) *info = static_cast<TFstPartInitInfoS*>(SFX_HeapAlloc(sizeof **info, 4));
    if (*info && SFX_HeapLargestFree() >= 216) *a = static_cast<TEffect_FastParticleInitPartAS*>(SFX_HeapAlloc(sizeof **a, 16));
    if (*a && SFX_HeapLargestFree() >= 208) *vu = static_cast<TEffect_FastParticleSystemVUdataS*>(SFX_HeapAlloc(sizeof **vu, 64));
    if (*info && *a && *vu) return true;
    // Whatever was obtained is given back and the three pointers are cleared, so a caller that
    // gets false holds nothing to free.
    SFX_HeapFree(*vu);
    SFX_HeapFree(*a);
    SFX_HeapFree(*info);
    *info = nullptr;
    *a = nullptr;
    *vu = nullptr;
    return false;
}

}  // namespace

// ---- the packet pool ------------------------------------------------------------------------------------

void* FstPartPool_Alloc() {
    TFastParticlePacketPoolS& p = gFastParticlePacketsPool;
    // Null means that the pool was not built or is used up, and the caller has to cope with that.
    if (!p.pBlocks || p.iFree <= 0) return nullptr;
    // The free stack holds block indices and the last one returned goes out first. The block keeps
    // its old contents, so the taker must set it up.
    return p.pBlocks + size_t(p.piFreeStack[--p.iFree]) * kFastParticlePacketSize;
}

void FstPartPool_Free(void* packet) {
    TFastParticlePacketPoolS& p = gFastParticlePacketsPool;
    if (!p.pBlocks || !packet) return;
    const auto* b = static_cast<uint8_t*>(packet);
    // An address outside the pool is ignored.
    if (b < p.pBlocks || b >= p.pBlocks + size_t(p.iCount) * kFastParticlePacketSize) return;
    const size_t off = size_t(b - p.pBlocks);
    // A pointer inside a block, or a return when the stack is already full, is ignored too. Each
    // packet is to be returned once, since an index on the stack twice would give one block to two
    // takers.
    if (off % kFastParticlePacketSize || p.iFree >= p.iCount) return;
    p.piFreeStack[p.iFree++] = int32_t(off / kFastParticlePacketSize);
}

// ---- conversion -----------------------------------------------------------------------------------------

void FstPartMgr_FinalizeInit(TEffect_FastParticleInitPartAS* a, TEffect_FastParticleSystemVUdataS* vu) {
    // The table rows fill just the first 12 bytes of these vectors, so the fourth component is set
    // here. The function is meant to run once on freshly converted records: a second pass would
    // divide Drag again and rework values that are already derived.
    a->centerBS[3] = 1.0f;
    a->offsetPosition[3] = 1.0f;
    // At least one frame in each direction keeps the reciprocals below finite and no greater than
    // 1.
    if (vu->nbFramesU < 1.0f) vu->nbFramesU = 1.0f;
    if (vu->nbFramesV < 1.0f) vu->nbFramesV = 1.0f;
    // A drag close to zero gets a large fixed inverse instead of a division. This comes before
    // zero drag is replaced by 0.01, so for particle types other than 0 a zero drag ends as Drag
    // 0.01 with InvDrag 100000.
    vu->InvDrag = std::fabs(vu->Drag) < 0.00001f ? 100000.0f : 1.0f / vu->Drag;
    vu->RecipFramesU = 1.0f / vu->nbFramesU;
    vu->RecipFramesV = 1.0f / vu->nbFramesV;
    if (vu->Drag == 0.0f) vu->Drag = 0.01f;
    if (a->particleType == 0) {
        // For type 0 the inverse is taken again from the replaced drag, so zero drag gives 0.01
        // and an inverse of about 100. With acceleration -10, drag 2 and wind 3, the loop below
        // stores (-10 + 2 * 3) * 0.5 = -2.
        vu->InvDrag = std::fabs(vu->Drag) < 0.000001f ? 1000000.0f : 1.0f / vu->Drag;
        // The terminal velocity: where acceleration and the drag towards the wind balance.
        for (int k = 0; k < 3; ++k) vu->Accel[k] = (vu->Accel[k] + vu->Drag * vu->Wind[k]) * vu->InvDrag;
        vu->AccelW = 12582912.0f;
        // A rotation that slows linearly to rest at the stop time.
        if (vu->RotDrag == 0.0f) {
            // Wind has been folded into Accel by now, so for type 0 its components are free to
            // carry other values. Without rotation drag the stop time is set very far away.
            vu->Wind[2] = 1073741824.0f;
            vu->RotDrag = 0.0f;
        } else {
            // The stop time must be saved before RotDrag is overwritten with half its inverse: a
            // RotDrag of 2 gives Wind[2] = 2 and RotDrag = 0.25.
            vu->Wind[2] = vu->RotDrag;
            vu->RotDrag = 0.5f / vu->RotDrag;
        }
        vu->Wind[1] = a->uiRandomizeFirstFrameScale ? float(a->uiRandomizeFirstFrameScale) * 731.0123f : 0.0f;
        // This comes last because the inverse and the terminal velocity need the full drag. A drag
        // of 2 is left as 0.5, while InvDrag stays 0.5, the inverse of the full value.
        vu->Drag /= 4.0f;
    }
    // The bit is cleared for each particle type, so setting it in a parameter block has no effect
    // on the converted flags.
    a->flags &= ~0x1000u;
    // Keeps the converted velocity as the base for message 0x15, whatever other messages do to
    // minVelocity later.
    a->savedMinVelocity = a->minVelocity;
}

void FstPart_ConvertParams(const TParticleSystemParamS* params, TEffect_FastParticleInitPartAS* a,
                           TEffect_FastParticleSystemVUdataS* vu) {
    // Both records are cleared first, so fields that have no table row start at zero. Finalising
    // must follow both tables, as it combines values from part A with values from the simulation
    // record.
    std::memset(a, 0, sizeof *a);
    std::memset(vu, 0, sizeof *vu);
    const auto* from = reinterpret_cast<const uint8_t*>(params);
    for (const TInitEntryS& row : gsInitTableA) ConvertRow(row, from, reinterpret_cast<uint8_t*>(a));
    for (const TInitEntryS& row : gsInitTableB) ConvertRow(row, from, reinterpret_cast<uint8_t*>(vu));
    FstPartMgr_FinalizeInit(a, vu);
    // The texture (or effect init, or object) name as a hashed name; an empty name stays empty.
    char text[17] = {};
    // The name field is both the source of the text and the place for the hash, so the text is
    // moved out first. The seventeenth byte guarantees the terminator.
    std::memcpy(text, &a->textureName, 16);
    a->textureName = TUnion128{};
    if (text[0]) SH_boComputeHashedStringFromString(&a->textureName, text);
}

// ---- the type's operations ------------------------------------------------------------------------------

int32_t SFXEffect_ParticleSystem_GetInfo(int32_t what, char**) {
    // Query 0 returns the size of the parameter block, 308 bytes; other queries return 0.
    return what == 0 ? int32_t(sizeof(TParticleSystemParamS)) : 0;
}

void SFXEffect_ParticleSystem_InitModule() {
    // Pointers are dropped here without being freed, so this must run before anything is allocated
    // or, as in CloseModule, after the blocks are released.
    gsiNumInitParams = 0;
    gsiNextAvailableInitParamsIndex = 0;
    gspFstPartInitInfo = nullptr;
    gspFastParticleInitPartA = nullptr;
    gspFastParticleSystemVUdata = nullptr;
    gFastParticlePacketsPool = TFastParticlePacketPoolS{};
    gsNumberFastParticlePacketsInPool = 0;
    gspBurstPositionOverride = nullptr;
    gspBurstVelocityOverride = nullptr;
}

void SFXEffect_ParticleSystem_CloseModule() {
    // The frees must precede the InitModule call, which forgets the addresses.
    FreeGame(gFastParticlePacketsPool.pBlocks);
    FreeGame(gFastParticlePacketsPool.piFreeStack);
    FreeGame(gspFstPartInitInfo);
    FreeGame(gspFastParticleInitPartA);
    FreeGame(gspFastParticleSystemVUdata);
    SFXEffect_ParticleSystem_InitModule();
}

void SFXEffect_ParticleSystem_PostLoad(int32_t phase) {
    if (phase == 0) {
        // Entries are handed out from the start again, even if the arrays exist already and the
        // function returns on the next line.
        gsiNextAvailableInitParamsIndex = 0;
        if (gsiNumInitParams <= 0 || gspFstPartInitInfo) return;
        // The three arrays run in parallel: entry i of each belongs to the same channel.
        const uint32_t n = uint32_t(gsiNumInitParams);
        gspFastParticleSystemVUdata =
            static_cast<TEffect_FastParticleSystemVUdataS*>(AllocClass1(n * sizeof(TEffect_FastParticleSystemVUdataS), 64));
        gspFastParticleInitPartA =
            static_cast<TEffect_FastParticleInitPartAS*>(AllocClass1(n * sizeof(TEffect_FastParticleInitPartAS), 16));
        gspFstPartInitInfo = static_cast<TFstPartInitInfoS*>(AllocClass1(n * sizeof(TFstPartInitInfoS), 4));
        // If one array is missing, the other two are released and the count is set to 0, so
        // CreateEffectInit then refuses each request that does not use the heap.
        if (!gspFastParticleSystemVUdata || !gspFastParticleInitPartA || !gspFstPartInitInfo) {
            Diag_Printf("effects: no memory for %d particle-system inits; none is made", int(n));
            FreeGame(gspFastParticleSystemVUdata);
            FreeGame(gspFastParticleInitPartA);
            FreeGame(gspFstPartInitInfo);
            gspFastParticleSystemVUdata = nullptr;
            gspFastParticleInitPartA = nullptr;
            gspFstPartInitInfo = nullptr;
            gsiNumInitParams = 0;
        }
        return;
    }
    // Reached for phases other than 0. An existing pool is kept, so a repeated call does nothing.
    if (gFastParticlePacketsPool.pBlocks) return;
    // The number of packets that fit is limited by the configured maximum and then halved. With
    // 736064 bytes available, (736064 - 64) / 736 = 1000; a maximum of 600 cuts this to 600, and
    // the pool gets 300.
    int32_t packets = (gsiAvailableSFXMemory - 64) / int32_t(kFastParticlePacketSize);
    if (packets > gsiMaxNumParticlePackets) packets = gsiMaxNumParticlePackets;
    packets /= 2;
    // With no room for a packet the pool stays absent, and GetEffectSize then makes instances
    // carry packets of their own.
    if (packets <= 0) return;
    auto* blocks = static_cast<uint8_t*>(AllocClass1(uint32_t(packets) * kFastParticlePacketSize, 64));
    auto* stack = static_cast<int32_t*>(AllocClass1(uint32_t(packets) * 4u, 4));
    if (!blocks || !stack) {
        Diag_Printf("effects: no memory for a pool of %d particle packets", int(packets));
        FreeGame(blocks);
        FreeGame(stack);
        return;
    }
    gFastParticlePacketsPool = {blocks, packets, packets, stack};
    // Indices are stored in descending order so that blocks go out from the lowest address up.
    // With 4 packets the stack is 3, 2, 1, 0 and the first request takes block 0.
    for (int32_t i = 0; i < packets; ++i) stack[i] = packets - 1 - i;
    gsNumberFastParticlePacketsInPool = packets;
}

void SFXEffect_ParticleSystem_CreateEffectInit(char* params, char** out, uint8_t fromHeap) {
    // Cleared up front, so each early return below leaves the caller with null rather than an old
    // pointer.
    if (out) *out = nullptr;
    if (!params || !out) return;
    TFstPartInitInfoS* info = nullptr;
    TEffect_FastParticleInitPartAS* a = nullptr;
    TEffect_FastParticleSystemVUdataS* vu = nullptr;
    uint32_t flags = 0;
    if (fromHeap) {
        // All three records or none: a half-made init would drop its channel anyway.
        if (!HeapRecords(&info, &a, &vu)) return;
        flags = FSTPART_INIT_FROM_HEAP;
    } else {
        // An array entry exists only after PostLoad phase 0 and only for channels that were
        // counted; beyond that the output stays null.
        if (!gspFstPartInitInfo || gsiNextAvailableInitParamsIndex >= gsiNumInitParams) return;
        // Array entries are not given back one by one. They last until CloseModule frees the
        // arrays, and FreeEffectInit leaves them alone.
        const int32_t i = gsiNextAvailableInitParamsIndex++;
        info = &gspFstPartInitInfo[i];
        a = &gspFastParticleInitPartA[i];
        vu = &gspFastParticleSystemVUdata[i];
    }
    FstPart_ConvertParams(reinterpret_cast<const TParticleSystemParamS*>(params), a, vu);
    info->sZero0 = 0;
    info->sZero1 = 0;
    // The heap flag decides later whether FreeEffectInit releases the records, and IsCompactInit
    // needs it to accept an address inside the heap.
    info->uiFlags = flags;
    info->spPartA = a;
    info->spVUdata = vu;
    *out = reinterpret_cast<char*>(info);
}

uint32_t SFXEffect_ParticleSystem_FilterEffectParams(void* params) {
    // Works on the raw block, before conversion, and may edit it in place. Bit 1 of the result
    // marks a system without end: lifetime -1, period 0.5 and reservoir -1 set it, but a reservoir
    // of 100 does not. Lifetime, period and particle lifetime all negative set it too.
    auto* p = static_cast<TParticleSystemParamS*>(params);
    uint32_t mask = 0;
    const float system = p->systemLifetime.get(), period = p->burstPeriod.get(), life = p->partLifetime.get();
    // A system that never ends by itself lives in a container.
    if (system < 0.0f && ((period >= 0.0f && p->particleReservoir.get() < 0) || (period < 0.0f && life < 0.0f)))
        mask |= 1;
    uint32_t flags = p->flags.get();
    if (flags & 0x2000) mask |= 4;
    // Flag 0x80 rules out 0x10000000. The change is written back to the block, so it has to happen
    // before CreateEffectInit copies the flags.
    if (flags & 0x80) {
        flags &= ~0x10000000u;
        p->flags.set(flags);
    }
    // Each call reserves one init entry, so a channel must pass through here once.
    ++gsiNumInitParams;
    return mask;
}

uint32_t SFXEffect_ParticleSystem_GetEffectSize(char* init, int32_t* alignment) {
    if (alignment) *alignment = 16;
    // Expects the address 4 bytes into the compact init. A size of 0 tells the caller that there
    // is nothing to make: no valid init, or no particles.
    TFstPartInitInfoS* info = CompactInit(init);
    const TEffect_FastParticleInitPartAS* a = info ? info->spPartA.get() : nullptr;
    if (!a || a->maxParticles <= 0) return 0;
    // A packet holds 16 particles and the count is rounded up, so 20 particles need 2 packets.
    const uint32_t n = (uint32_t(a->maxParticles) + 15u) / 16u;
    // The base of 288 bytes has room for one packet pointer, and each further packet adds a 4-byte
    // pointer: 2 packets give 292.
    uint32_t size = 288u + 4u * (n - 1u);
    // The pool is used when it has twice the needed packets free. Otherwise the instance's own
    // memory must hold them, placed after the header rounded up to 32 bytes.
    if (gFastParticlePacketsPool.iFree < int32_t(2 * n)) {
        const bool endless = a->partLifetime <= 0.0f && a->burstPeriod < 0.0f && a->systemLifetime < 0.0f;
        // A type 0 system that can end gets two sets of packets. For 20 particles that is 320 + 2
        // * 2 * 736 = 3264 bytes.
        const uint32_t m = a->particleType == 0 && !endless ? 2u : 1u;
        size = (size + 31u) & ~31u;
        size += n * m * kFastParticlePacketSize;
        // The choice is recorded in the init that instances share, so it holds until the next size
        // query for the same channel.
        info->uiFlags |= FSTPART_INIT_OWN_PACKETS;
    } else {
        info->uiFlags &= ~FSTPART_INIT_OWN_PACKETS;
    }
    return size;
}

void SFXEffect_ParticleSystem_FreeEffectInit(void* init) {
    auto* info = static_cast<TFstPartInitInfoS*>(init);
    if (!info || !(info->uiFlags & FSTPART_INIT_FROM_HEAP)) return;
    // The two records go first because their addresses are read from the compact init, which is
    // freed last.
    SFX_HeapFree(info->spVUdata.get());
    SFX_HeapFree(info->spPartA.get());
    SFX_HeapFree(info);
}

// ---- instances ------------------------------------------------------------------------------------------

namespace {

// The cast relies on the TEffectS part being at the very start of the system record.
TEffect_FastParticleSystemS* Sys(TEffectS* e) { return reinterpret_cast<TEffect_FastParticleSystemS*>(e); }

void ReInstanceParticles(TEffect_FastParticleSystemS* s, TSFXSequencerParamS* init) {
    // Swaps the child effects of live particles of type 1 for instances of another definition, or
    // just stops them when init is null.
    TEffect_FastParticleInitPartAS* pa = s->spPartA.get();
    const int32_t slots = s->sSlotCount;
    TSFXSequencer* owner = s->Effect.spSequencer.get();
    for (int32_t n = 0; n < s->usLiveCount && slots > 0 && pa; ++n) {
        // Live particles form a ring that starts at usFirstLive. With 32 slots, a first slot of 30
        // and n = 3, the slot is 33 % 32 = 1: packet 0, state 1.
        const int32_t slot = (s->usFirstLive + n) % slots;
        TEffect_FastParticlePacketS* p = s->aspPackets[slot / 16].get();
        if (!p) continue;
        TEffect_FastParticleStateS& st = p->State[slot % 16];
        uint32_t word;
        // For these particles fRotSpeed holds the 32-bit address of the child sequencer, not a
        // number. It is moved with memcpy so that the bits stay unchanged; zero means no child.
        std::memcpy(&word, &st.fRotSpeed, 4);
        if (!word) continue;
        auto* old = reinterpret_cast<TSFXSequencer*>(uintptr_t(word));
        SFXSequencer_Stop(old, 1);
        // Cleared after the stop, so without a new definition the particle no longer refers to the
        // old child.
        word = 0;
        if (init) {
            // The new child starts where the particle is now, under the same owner and actor as
            // the system's sequencer.
            const float pos[4] = {st.Position[0], st.Position[1], st.Position[2], 1.0f};
            TSFXSequencer* child =
                SFXHub_CreateSFX_FromInit(init, owner ? owner->ulOwner : SFX_NO_OWNER, pos, nullptr,
                                          owner ? owner->spActor.get() : nullptr, nullptr, 0, 1, nullptr, nullptr);
            ptr32<TSFXSequencer> c;
            c = child;
            word = uint32_t(reinterpret_cast<uintptr_t>(c.get()));
        }
        std::memcpy(&st.fRotSpeed, &word, 4);
    }
    // Message 7 compares against this pointer, so it must name the new definition for the next
    // replacement to find this system.
    s->spResource = init;
}

}  // namespace

TEffectS* SFXEffect_ParticleSystem_MakeEffect(char* params, TEffectS* effect) {
    // params points 4 bytes into a compact init. Raw parameter blocks are refused here, before the
    // engine would read them as one.
    if (!CompactInit(params)) return nullptr;
    TEffect_FastParticleSystemS* s = FstPart_CreateSystem(params, effect);
    if (!s) {
        Diag_Printf("effects: a particle system without particles is not made");
        return nullptr;
    }
    TEffect_FastParticleInitPartAS* a = s->spPartA.get();
    if (a->flags & 0x8000) effect->uiFlags &= ~SFXFX_ENDLESS;
    if (effect->pParent) s->usSystemFlags |= FSTPART_HAS_PARENT;
    if (a->particleType == 1) {
        // The lookup gets a local copy of the hashed name, so it does not work on the init that
        // other instances share.
        TUnion128 name = a->textureName;
        s->spResource = SFXHub_FindDefinition(&name);
    } else if (a->particleType == 2) {
        // Objects are found by comparing the full hashed name along the resource list. If there is
        // no match the effect is marked finished at once, since it would have nothing to show.
        SFXObjectResourceS* found = nullptr;
        for (SFXObjectResourceS* r = gsFXObjectResourceList; r; r = r->spNext)
            if (std::memcmp(&r->name, &a->textureName, sizeof r->name) == 0) {
                found = r;
                break;
            }
        s->spResource = found;
        if (!found) effect->uiFlags |= SFXFX_FINISHED;
    }
    return effect;
}

void SFXEffect_ParticleSystem_FreeEffect(TEffectS* effect) { FstPart_DeallocateSystem(Sys(effect)); }

void SFXEffect_ParticleSystem_ResetEffect(TEffectS* effect) {
    TEffect_FastParticleSystemS* s = Sys(effect);
    const TEffect_FastParticleInitPartAS* a = s->spPartA.get();
    // With the emitted count back at zero the system may use its whole reservoir again.
    s->uiEmitted = 0;
    s->usSystemFlags &= uint16_t(~(FSTPART_DONE | 0x4000 | FSTPART_NO_AUTO_BURST | FSTPART_EMITTED));
    effect->uiFlags &= ~SFXFX_FINISHED;
    s->fBurstTimer = 0.0f;
    // A lifetime of zero or below is no countdown, so the remaining life is left as it is.
    if (a && a->systemLifetime > 0.0f) s->fRemainingLife = a->systemLifetime;
    // A slave does not burst by itself after a reset; its bursts come through message 8.
    if (effect->uiFlags & SFXFX_SLAVE) s->usSystemFlags |= FSTPART_NO_AUTO_BURST;
}

void SFXEffect_ParticleSystem_StopEffect(TEffectS* effect) {
    TEffect_FastParticleSystemS* s = Sys(effect);
    const TEffect_FastParticleInitPartAS* a = s->spPartA.get();
    // Stopping ends emission while particles that are already out may live on, which is why the
    // effect is not simply marked finished here.
    s->usSystemFlags |= FSTPART_STOPPED | FSTPART_SINGLE_BURST;
    effect->uiFlags &= ~SFXFX_ENDLESS;
    if (!a) return;
    // The whole reservoir is counted as emitted, so nothing is left to send out. A negative
    // reservoir has no limit to use up.
    if (a->particleReservoir >= 0) s->uiEmitted = uint32_t(a->particleReservoir);
    // Particles without a lifetime, or with one above 60 seconds, would keep a stopped effect
    // alive too long, so it finishes immediately.
    if (a->partLifetime <= 0.0f || a->partLifetime > 60.0f) effect->uiFlags |= SFXFX_FINISHED;
}

void SFXEffect_ParticleSystem_SimulateEffect(TEffectS* effect, float dt) {
    TEffect_FastParticleSystemS* s = Sys(effect);
    // The engine gets this step's length and the previous one, so fLastFrameTime may be updated
    // only after the call. A true result means that the system has ended.
    if (FstPart_SimulateOneSystem(s, dt, s->fLastFrameTime)) {
        s->usSystemFlags |= FSTPART_DONE;
        effect->uiFlags |= SFXFX_FINISHED;
    }
    s->fLastFrameTime = dt;
}

void SFXEffect_ParticleSystem_RenderEffect(TSFXEventS* event, uint8_t) {
    TEffectS* effect = event ? event->spEffect.get() : nullptr;
    if (!effect) return;
    TEffect_FastParticleSystemS* s = Sys(effect);
    const TEffect_FastParticleInitPartAS* a = s->spPartA.get();
    if (!a || s->usLiveCount == 0) return;
    // Pending state changes are applied before drawing, for both branches below.
    DS_vFlushStateChanges();
    if (a->particleType == 0) {
        auto* rec = reinterpret_cast<TFstPartShaderRecordS*>(s->spShaderRecord.get());
        if (!rec) return;
        // Type 0 is drawn through the particle shader interface with a temporary object that lives
        // for this call. The other types take the special path and need no shader record.
        SD_SShaderObject_Dynamic object{};
        object.eType = SD_EShaderObjectType(rec->eType);
        object.pTypeData[0] = rec->spSystem.get();
        object.spInterface = &spShaderObjectInterfaces_g[SD_Particle2].Dynamic;
        if (object.spInterface->Dynamic_Render) object.spInterface->Dynamic_Render(&object);
    } else {
        FstPart_RenderSpecialParticles(s);
    }
}

int32_t SFXEffect_ParticleSystem_ReceiveMessage(void* target, uint32_t message, uintptr_t a, uintptr_t b) {
    // What target means depends on the message: the event for 6, the effect for 7 and 8, the start
    // of the compact init for 0x13 and 0x14, and 4 bytes into it for the rest.
    if (!target) return 0;
    switch (message) {
        case 6: {
            // target: the event; a and b: the old and the new detail level.
            auto* event = static_cast<TSFXEventS*>(target);
            TEffectS* effect = event->spEffect.get();
            // The limit matches the ten rows of the detail table. As b is unsigned, a negative
            // level arrives as a huge number and is turned away too.
            if (!effect || b > 9) return 1;
            TEffect_FastParticleSystemS* s = Sys(effect);
            const TEffect_FastParticleInitPartAS* pa = s->spPartA.get();
            if (!pa) return 1;
            const TParticleLODS& lod = gsParticleLOD[b];
            // Both values are scaled from the init and not from the current ones, so repeated
            // level changes do not add up and level 0 restores the full rate. Periods under 0.01
            // are left alone.
            if (s->fCurrentBurstPeriod >= 0.01f) s->fCurrentBurstPeriod = pa->burstPeriod * lod.fPeriodScale;
            if (s->usCurrentBurstCount >= 1) {
                // The fraction is cut off, then the count is held between 1 and the number of
                // slots: 5 * 0.5 gives 2, and 1 * 0.2 gives 1 instead of none.
                int32_t count = int32_t(float(pa->burstParticleCount) * lod.fCountScale);
                if (count < 1) count = 1;
                if (count > s->sSlotCount && s->sSlotCount > 0) count = s->sSlotCount;
                s->usCurrentBurstCount = uint16_t(count);
            }
            return 1;
        }
        case 7: {
            TEffect_FastParticleSystemS* s = Sys(static_cast<TEffectS*>(target));
            const TEffect_FastParticleInitPartAS* pa = s->spPartA.get();
            // The particles are rebuilt only if this system uses the definition being replaced; a
            // is the old one and b the new one, which may be null.
            if (pa && pa->particleType == 1 && a && s->spResource.get() == reinterpret_cast<void*>(a))
                ReInstanceParticles(s, reinterpret_cast<TSFXSequencerParamS*>(b));
            return 0;
        }
        case 8: {
            TEffect_FastParticleSystemS* s = Sys(static_cast<TEffectS*>(target));
            // Only effects flagged as slave and not as master take a burst from outside.
            if (!a || !s->spPartA || (s->Effect.uiFlags & SFXFX_MASTER) || !(s->Effect.uiFlags & SFXFX_SLAVE)) return 0;
            const auto* m = reinterpret_cast<const float*>(a);
            // The block on bursts is lifted for this one call and put back afterwards, so the
            // slave does not emit between messages. The argument is an array of seven floats:
            // position, velocity and a last value handed to the burst update.
            s->usSystemFlags &= uint16_t(~FSTPART_NO_AUTO_BURST);
            gspBurstPositionOverride = m;
            gspBurstVelocityOverride = m + 3;
            int32_t added = 0;
            FstPart_UpdateBurst(s, s->usLiveCount, 0, m[6], &added);
            // Must be cleared before returning, or the next system to burst would use this
            // position and velocity.
            gspBurstPositionOverride = nullptr;
            gspBurstVelocityOverride = nullptr;
            s->usSystemFlags |= FSTPART_NO_AUTO_BURST;
            return 0;
        }
        default: break;
    }
    switch (message) {
        case 0x13: {
            // target: the compact init; a: the backup channel's effect slot, which gets a heap copy.
            auto* src = static_cast<TFstPartInitInfoS*>(target);
            auto* slot = reinterpret_cast<be_ptr32<uint8_t>*>(a);
            if (!slot) return 1;
            if (!IsCompactInit(src)) {
                // On failure the slot is cleared, so the backup channel does not keep an address
                // that is not its own.
                slot->setRaw(0);
                return 1;
            }
            TFstPartInitInfoS* info;
            TEffect_FastParticleInitPartAS* pa;
            TEffect_FastParticleSystemVUdataS* vu;
            if (!src->spPartA || !src->spVUdata || !HeapRecords(&info, &pa, &vu)) {
                slot->setRaw(0);
                return 1;
            }
            *pa = *src->spPartA.get();
            *vu = *src->spVUdata.get();
            *info = *src;
            // The plain copy also brought over the source's flags and record addresses. Without
            // these three lines the backup would share the source's records, and freeing it would
            // not work on its own heap blocks.
            info->uiFlags |= FSTPART_INIT_FROM_HEAP;
            info->spPartA = pa;
            info->spVUdata = vu;
            slot->set(reinterpret_cast<uint8_t*>(info));
            return 1;
        }
        case 0x14:
            // Counterpart of 0x13. Entries that lie in the array pass the test but are left in
            // place by FreeEffectInit.
            if (IsCompactInit(static_cast<TFstPartInitInfoS*>(target))) SFXEffect_ParticleSystem_FreeEffectInit(target);
            return 1;
        default: break;
    }
    // From here on target is the address 4 bytes into the init, and changes reach the records that
    // instances of the channel share.
    TFstPartInitInfoS* info = Info(target);
    if (!IsCompactInit(info)) return 0;
    TEffect_FastParticleInitPartAS* pa = info->spPartA.get();
    TEffect_FastParticleSystemVUdataS* vu = info->spVUdata.get();
    if (!pa || !vu) return 0;
    switch (message) {
        case 0x0b:
            if (!a) return 0;
            pa->minVelocity = Arg(a);
            return 1;
        case 0x0c:
        case 0x18: {
            if (!a) return 0;
            // The width has to be taken before the minimum changes. Without a second argument the
            // range moves as a whole: 50 to 80 with a new minimum of 100 becomes 100 to 130.
            const float width = vu->RGBAMax_Alpha - vu->RGBAMin_Alpha;
            vu->RGBAMin_Alpha = Arg(a);
            vu->RGBAMax_Alpha = b ? Arg(b) : Arg(a) + width;
            if (message == 0x18) vu->RGBA0_Alpha = Arg(a);
            return 1;
        }
        case 0x0d:
            // Reads the alpha range back; either output may be left out.
            if (a) *reinterpret_cast<float*>(a) = vu->RGBAMin_Alpha;
            if (b) *reinterpret_cast<float*>(b) = vu->RGBAMax_Alpha;
            return 1;
        case 0x0e:
            if (!a) return 0;
            // Scales the current value, so repeated messages multiply up, unlike 0x15.
            pa->minVelocity *= Arg(a);
            return 1;
        case 0x0f:
            if (!a) return 0;
            vu->RGBAMin_Alpha *= Arg(a);
            vu->RGBAMax_Alpha *= Arg(a);
            return 1;
        case 0x10: {
            if (!a) return 0;
            const auto* c = reinterpret_cast<const float*>(a);
            // Bit 0x200 of b takes the colour as given. Otherwise the manager's scale and offset
            // are applied and the result is held within 0 to 255.
            const bool raw = b & 0x200;
            for (int k = 0; k < 3; ++k)
                vu->RGBA0[k] =
                    raw ? c[k] : Clamp255(c[k] * gsSFXMgr.ColourScale[k] + gsSFXMgr.ColourOffset[k]);
            return 1;
        }
        case 0x11: {
            if (!a || !b) return 0;
            const auto* offset = reinterpret_cast<const float*>(a);
            const auto* scale = reinterpret_cast<const float*>(b);
            // Scale comes first, then offset, then the limit: 200 * 1.5 - 20 = 280 is stored as
            // 255. The result replaces the base colour, so a repeated message works on the changed
            // value.
            for (int k = 0; k < 3; ++k) vu->RGBA0[k] = Clamp255(vu->RGBA0[k] * scale[k] + offset[k]);
            return 1;
        }
        case 0x12: {
            // a: {k, d1 ... d9}; b: the backed-up compact init's header.
            if (!a || !b) return 0;
            const auto* d = reinterpret_cast<const float*>(a);
            const auto* backup = reinterpret_cast<const TFstPartInitInfoS*>(b);
            const TEffect_FastParticleInitPartAS* ba = backup->spPartA.get();
            const TEffect_FastParticleSystemVUdataS* bv = backup->spVUdata.get();
            if (!ba || !bv) return 0;
            // Each value is set to its backup plus k times its delta, so k = 0 gives the backup
            // back and repeated messages do not drift. An initial size of 2 with k = 0.5 and a
            // delta of 4 becomes 4.
            const float k = d[0];
            // A negative lifetime has a meaning of its own, so it is not blended into an ordinary
            // number.
            if (ba->partLifetime >= 0.0f) pa->partLifetime = ba->partLifetime + k * d[1];
            pa->burstPeriod = ba->burstPeriod + k * d[2];
            pa->burstParticleCount = uint16_t(F2I32(float(ba->burstParticleCount) + k * d[3]));
            pa->maxParticles = int16_t(F2I32(float(ba->maxParticles) + k * d[4]));
            pa->initialSize = ba->initialSize + k * d[5];
            vu->sizeChangeRate = bv->sizeChangeRate + k * d[6];
            vu->MaxSize = bv->MaxSize + k * d[7];
            pa->minVelocity = ba->minVelocity + k * d[8];
            // A negative reservoir means no limit and is kept out of the blend for the same
            // reason.
            if (ba->particleReservoir >= 0) pa->particleReservoir = F2I32(float(ba->particleReservoir) + k * d[9]);
            return 1;
        }
        case 0x15:
            if (!a) return 0;
            // Starts from the velocity saved at conversion: with 10 saved, a factor of 0.5 gives 5
            // however often it is sent.
            pa->minVelocity = Arg(a) * pa->savedMinVelocity;
            return 1;
        case 0x16:
            if (!a) return 0;
            std::memcpy(vu->Wind, reinterpret_cast<const float*>(a), 3 * sizeof(float));
            return 1;
        case 0x17:
            if (!a) return 0;
            std::memcpy(vu->Accel, reinterpret_cast<const float*>(a), 3 * sizeof(float));
            return 1;
        default: return 0;
    }
}
