/*
 * Turns a hole's placed camera actors into links and scripts held in one global record, and picks
 * or moves cameras from them during play. Static cameras are parsed, given values from an override
 * table, linked, and then chosen when the ball lies in their trigger region. The table must be
 * loaded before the actors, since each is matched against it while being parsed. Fly-by points
 * form routes that are walked by distance along a spline, with progress kept in the caller's
 * settings. The record is emptied per hole, while the override table has its own separate life.
 */
#include "camera/StaticCam.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/CameraWorld.h"
#include "core/GolfAllocator.h"
#include "core/Misc.h"
#include "core/UKernel.h"
#include "core/UNetwork.h"
#include "core/mat44flt.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "graphics/Camera.h"
#include "graphics/ViewController.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"

// Null before StaticCam_Init and after StaticCam_DeInit, or when its allocation failed. The
// functions here test it, so they can be called in that state.
StaticCamManager_t* gStaticCamManager = nullptr;

namespace {

constexpr uint32_t kCamc = FourCC("CAMC");
constexpr uint32_t kTact = FourCC("tACT");
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// The last field a fly-by actor's data is read at (the route byte) ends here.
constexpr uint32_t kFlybyActorReadEnd = 57;
constexpr uint32_t kCurveHeadSize = 16;
// Eight floats take 32 bytes, and two single bytes follow at 32 and 33. The last two bytes of the
// 36 are stepped over.
constexpr uint32_t kCurveSegmentFileSize = 36;
// The static chooser's chance of a camera, in percent.
constexpr uint8_t kStaticCamChance = 30;
// Steps of the fly-by walk per route point in one call.
constexpr int32_t kMaxFlybyStepsPerPoint = 200;

// Kept outside the manager record, so clearing a hole does not drop the overrides. Only the first
// gNumOverrides entries are filled.
StaticCamOverride_t* gOverrides = nullptr;
int32_t gNumOverrides = 0;

// Returns zeroed memory, or null on failure. The override table and the curves are used straight
// from this block without construction, so they rely on the zero fill.
void* AllocClass1(size_t size) {
    const QV::TagValuePair memoryClass(QV::kTagMemoryClass, 1);
    // The second tag points at the first, so passing `alignment` hands over both. Both must stay
    // alive until Alloc returns.
    const QV::TagValuePair alignment(QV::kTagAlignment, 0, &memoryClass);
    void* block = gGolfAllocator.Alloc(static_cast<unsigned long>(size), alignment);
    if (block) std::memset(block, 0, size);
    return block;
}

void FreeChunk(TStreamData* chunk) {
    if (chunk) gGolfAllocator.Free(chunk, 0);
}

// The 'tACT' record a kind-200 or kind-201 actor's data starts with, at least `need` bytes long; null
// (with a diagnostic) otherwise.
const uint8_t* ActorData(TStreamData* chunk, uint32_t need, const char* what) {
    const uint8_t* d = chunk->data.get();
    // The order of the tests matters: the four tag bytes are read only after the pointer and size
    // have been checked.
    if (!d || chunk->dataSize < need || LoadBig<uint32_t>(d) != kTact) {
        Diag_Printf("static cameras: %s actor %u: its data (%u bytes) does not start with a 'tACT' record of %u "
                    "bytes; refused",
                    what, chunk->subId, chunk->dataSize, need);
        DynamicCam_NoteProblem();
        return nullptr;
    }
    return d;
}

// The trigger region of a static camera: the network 12 bytes into the second resource of the actor's
// list, when that resource exists and holds all the network's points.
const TNetwork* Region(TBasicChromoS* creation) {
    // The result points into the resource's own data and is not a copy, so a camera's region is
    // usable only while that resource stays loaded. Null means the camera has no region, and
    // StaticCam_ChooseScript then does not pick it.
    if (!creation || !creation->resources || creation->resources->count <= 1) return nullptr;
    TStreamData* r = creation->resources->entries[1].resource.get();
    if (!r || !r->data.get()) return nullptr;
    if (r->dataSize < kNetworkChunkHeaderSize + sizeof(TNetwork)) return nullptr;
    const auto* net = reinterpret_cast<const TNetwork*>(r->data.get() + kNetworkChunkHeaderSize);
    const int32_t n = net->count.get();
    // The sum is made in 64 bits so that a huge point count cannot wrap round to a small size and
    // pass the test.
    if (n < 0 || uint64_t(kNetworkChunkHeaderSize) + sizeof(TNetwork) + uint64_t(n) * sizeof(TNetworkNode) >
                     r->dataSize) {
        Diag_Printf("static cameras: a trigger region of %d points overruns its resource of %u bytes; none", n,
                    r->dataSize);
        DynamicCam_NoteProblem();
        return nullptr;
    }
    return net;
}

// "_" + the current course's four-character id.
void CoursePrefix(char out[6]) {
    // The id is unpacked from its top byte down: 0x41424344 gives "_ABCD". A zero byte becomes
    // '?', so the string is five characters long whatever the id, and the override parser's
    // offsets depend on that length.
    const uint32_t id = GM_GetCurrentCourseID();
    out[0] = '_';
    for (int k = 0; k < 4; ++k) {
        const char c = char(id >> (24 - 8 * k));
        out[1 + k] = c ? c : '?';
    }
    out[5] = 0;
}

int32_t CurrentHole() {
    // Counts from zero; StaticCam_OverrideValues adds one for the name. Without a game manager the
    // first hole is assumed.
    return GameMgr() ? GameMgr()->GetGameData()->GetCurrentHole() : 0;
}

// Overwrites the whole set of values and does not merge, which is why the parser accepts only
// lines holding all 19. The fields of view go in unconverted, whereas the actor parser turns its
// own from degrees into radians.
void Apply(const StaticCamOverride_t& o, CameraChainLink& link, CameraScript_t& s) {
    for (int k = 0; k < 3; ++k) s.m_Position[k] = o.m_Position[k];
    s.m_FovStart = o.m_FovStart;
    s.m_FovEnd = o.m_FovEnd;
    link.m_Duration = o.m_Duration;
    for (int k = 0; k < 3; ++k) s.m_Motion[k] = o.m_Motion[k];
    s.m_MotionTime = o.m_MotionTime;
    s.m_DofPercent = o.m_DofPercent;
    s.m_BlurA = o.m_BlurA;
    s.m_Roll = o.m_Roll;
    s.m_BlurB = o.m_BlurB;
    s.m_Value67 = uint8_t(o.m_Value67);
    s.m_Value50 = o.m_Value50;
    s.m_Value54 = o.m_Value54;
}

}  // namespace

// ---- life ----------------------------------------------------------------------------------------------
void StaticCam_Init() {
    // A second call starts afresh: the old record and its curves are released first.
    if (gStaticCamManager) StaticCam_DeInit();
    void* block = AllocClass1(sizeof(StaticCamManager_t));
    if (!block) {
        Diag_Printf("StaticCam_Init: no memory for the static-camera record");
        return;
    }
    // The allocator hands back raw memory, so the record is constructed in place to give its
    // members their defaults.
    gStaticCamManager = new (block) StaticCamManager_t{};
}

void StaticCam_FreeForHole() {
    StaticCamManager_t* m = gStaticCamManager;
    if (!m) return;
    // Passes the record's whole address range, which takes in the links and scripts embedded in
    // it. This has to come before the record is reset, while those addresses still mean something
    // to their holders.
    DynamicCam_ForgetReferences(m, m + 1);
    // The curves are a block of their own. They must go before the reset below wipes the only
    // pointer to them.
    if (m->m_pCurves) gGolfAllocator.Free(m->m_pCurves, 0);
    *m = StaticCamManager_t{};
}

void StaticCam_DeInit() {
    if (!gStaticCamManager) return;
    // Releases the curve block, which freeing the record alone would leave behind.
    StaticCam_FreeForHole();
    gGolfAllocator.Free(gStaticCamManager, 0);
    gStaticCamManager = nullptr;
}

void StaticCam_RegisterStreamClients() {
    Stream_RegisterLoadChunkCallback(kCamc, &StaticCam_LoadCAMCfromStream, nullptr);
}

void StaticCam_UnRegisterStreamClients() { Stream_UnregisterLoadChunkCallback(kCamc); }

// ---- actors ----------------------------------------------------------------------------------------------
void StaticCam_ParseStaticCameraActor(TStreamData* chunk, TBasicChromoS* creation) {
    // Takes over the chunk: once it is not null, every path out of here frees it, whether the
    // actor is accepted or refused.
    if (!chunk) return;
    StaticCamManager_t* m = gStaticCamManager;
    // Without a manager the actor is dropped with no message, as ActorData is not called.
    const uint8_t* d = m ? ActorData(chunk, sizeof(StaticCamActorData), "static-camera") : nullptr;
    if (d && m->m_NumStaticCams >= kMaxStaticCams) {
        Diag_Printf("static cameras: actor %u would be static camera %d of at most %d; refused", chunk->subId,
                    m->m_NumStaticCams + 1, kMaxStaticCams);
        DynamicCam_NoteProblem();
        d = nullptr;
    }
    if (!d) {
        FreeChunk(chunk);
        return;
    }
    const auto& a = *reinterpret_cast<const StaticCamActorData*>(d);
    const int32_t n = m->m_NumStaticCams;
    CameraChainLink& link = m->m_StaticLinks[n];
    CameraScript_t& s = m->m_StaticScripts[n];
    // Resets the slot so that fields not set below start from their defaults.
    link = CameraChainLink{};
    s = CameraScript_t{};
    // A new camera makes the earlier linking out of date; clearing the flag lets
    // StaticCam_ParseStaticCameras run again.
    m->m_bStaticCamsLinked = 0;
    link.m_pName = "Static Cam";
    const uint32_t flags = a.flags.get();
    if (flags & 0x73) link.m_pNext = nullptr;
    m->m_pRegion[n] = Region(creation);
    m->m_Chance[n] = 0;
    // No draw has been made yet, so the chooser makes one the first time it finds the ball inside
    // the region.
    m->m_RollState[n] = STATICCAM_NOT_ROLLED;

    link.m_pScript = &s;
    link.m_ShotState = 39;
    link.m_InterpType = uint8_t(a.interpType.get());
    link.m_TimeRate = uint8_t(a.timeRate.get());
    link.m_Duration = a.duration.get();
    link.m_Param = a.param.get();
    link.m_bHasPrev = 0;

    s.m_bDynamic = 0;
    s.m_Flags61 = 1;
    s.m_LookTracking = uint8_t(a.lookTracking.get());
    s.m_HeightMode = 0;
    for (int k = 0; k < 3; ++k) s.m_Position[k] = a.position[k].get();
    s.m_Position[3] = 1.0f;
    // Scripts hold angles in radians and the actor holds degrees: 45 becomes about 0.785.
    s.m_FovStart = a.fovStart.get() * kDegToRad;
    s.m_FovEnd = a.fovEnd.get() * kDegToRad;
    s.m_MinHeight = 0.0f;
    s.m_MaxHeight = 10000.0f;
    s.m_DofPercent = a.dofPercent.get();
    s.m_CameraNumber = a.cameraNumber.get();
    s.m_Flags = flags;
    s.m_Value70 = CameraTuning_Get().m_DefaultLookLag;
    s.m_Value74 = CameraTuning_Get().m_DefaultLookLagVertical;

    // The look-at point: one yard along the camera's forward axis.
    float M[4][4] = {};
    mat44flt_EulerAngles(a.angles[1].get() * kDegToRad, a.angles[0].get() * kDegToRad,
                         a.angles[2].get() * kDegToRad, M);
    // Uses the position stored above, so it has to come after it. With forward row (0, 0, 1) and
    // position (10, 2, 5) the look-at point is (10, 2, 6).
    for (int k = 0; k < 3; ++k) s.m_LookAt[k] = M[2][k] + s.m_Position[k];
    s.m_LookAt[3] = 0.0f;

    // The count goes up before the override step, because StaticCam_OverrideValues turns away an
    // index that is not below it. The chunk is freed last, since `a` points into its data.
    ++m->m_NumStaticCams;
    StaticCam_OverrideValues(n);
    FreeChunk(chunk);
}

void StaticCam_ParseFlybyCameraActor(TStreamData* chunk) {
    if (!chunk) return;
    StaticCamManager_t* m = gStaticCamManager;
    // The size asked for ends at the last byte read here, not at the size of the struct, so a
    // record without the trailing part is still accepted.
    const uint8_t* d = m ? ActorData(chunk, kFlybyActorReadEnd, "fly-by") : nullptr;
    if (d && m->m_NumFlybyCams >= kMaxFlybyCams) {
        Diag_Printf("static cameras: actor %u would be fly-by point %d of at most %d; refused", chunk->subId,
                    m->m_NumFlybyCams + 1, kMaxFlybyCams);
        DynamicCam_NoteProblem();
        d = nullptr;
    }
    if (!d) {
        FreeChunk(chunk);
        return;
    }
    const auto& a = *reinterpret_cast<const FlybyCamActorData*>(d);
    const int32_t n = m->m_NumFlybyCams;
    m->m_bFlyby = 0;
    CameraChainLink& link = m->m_FlybyLinks[n];
    CameraScript_t& s = m->m_FlybyScripts[n];
    link = CameraChainLink{};
    s = CameraScript_t{};
    link.m_pName = "Flyby Cam";
    link.m_pScript = &s;
    link.m_InterpType = CAMINTERP_SPLINE;
    link.m_TimeRate = 1;
    link.m_ShotState = 0;
    link.m_bHasPrev = 1;
    link.m_Duration = a.duration.get();
    const float param = a.param.get();
    // Clamped to 0 to 1: -0.2 becomes 0 and 1.5 becomes 1.
    link.m_Param = param < 0.0f ? 0.0f : param > 1.0f ? 1.0f : param;
    // The neighbours are kept as the actor gives them; the link's own pointers are not set here,
    // as the points they name may not have been parsed yet.
    m->m_FlybyPrev[n] = a.prevPoint;
    m->m_FlybyNext[n] = a.nextPoint;

    for (int k = 0; k < 3; ++k) s.m_Position[k] = a.position[k].get();
    s.m_Position[3] = 1.0f;
    // For fly-by points m_LookAt holds three angles in radians, not a point in the scene as it
    // does for static cameras. Code that reads a script has to know which kind it was given.
    for (int k = 0; k < 3; ++k) s.m_LookAt[k] = a.angles[k].get() * kDegToRad;
    s.m_LookTracking = 24;
    s.m_FovStart = s.m_FovEnd = a.fov.get() * kDegToRad;
    // For fly-by points m_Flags carries the route number, and StaticCam_SetupFlybyCameraPointers
    // compares it to tell whether two points share a route. For static cameras the same field
    // holds condition bits.
    s.m_Flags = uint32_t(int32_t(a.route));
    s.m_Flags61 = a.route == 9 ? 0 : 1;
    ++m->m_NumFlybyCams;
    FreeChunk(chunk);
}

void StaticCam_ParseStaticCameras() {
    StaticCamManager_t* m = gStaticCamManager;
    // The flag set at the end makes repeated calls return at once until another static camera is
    // parsed.
    if (!m || m->m_bStaticCamsLinked) return;
    const int32_t n = m->m_NumStaticCams;
    CameraChainLink* links = m->m_StaticLinks;
    // This pass changes only m_pNext and searches by m_pPrev, so the order in which links are
    // visited does not affect the result.
    for (int32_t i = 0; i < n; ++i) {
        if (links[i].m_pNext == links[i].m_pPrev) continue;
        CameraChainLink* found = nullptr;
        for (int32_t j = 0; j < n && !found; ++j)
            if (links[j].m_pPrev == links[i].m_pNext) found = &links[j];
        links[i].m_pNext = found;
    }
    // Needs the first pass finished, because it looks for the link whose m_pNext is this one's
    // address. A predecessor counts only if its script carries the same flags; a link without one
    // has m_bHasPrev cleared, which lets the chooser consider it.
    for (int32_t i = 0; i < n; ++i) {
        CameraChainLink* found = nullptr;
        for (int32_t j = 0; j < n && !found; ++j)
            if (links[j].m_pNext == &links[i] && m->m_StaticScripts[j].m_Flags == m->m_StaticScripts[i].m_Flags)
                found = &links[j];
        links[i].m_pPrev = found;
        if (!found) links[i].m_bHasPrev = 0;
    }
    m->m_bStaticCamsLinked = 1;
}

// ---- override text -------------------------------------------------------------------------------------
void StaticCam_FreeOverrides() {
    // Pointer and count are reset together, so a lookup after this finds an empty table.
    if (gOverrides) gGolfAllocator.Free(gOverrides, 0);
    gOverrides = nullptr;
    gNumOverrides = 0;
}

// The table stays owned here. The pointer goes stale at the next load or StaticCam_FreeOverrides,
// so callers should not keep it.
const StaticCamOverride_t* StaticCam_Overrides(int32_t* count) {
    if (count) *count = gNumOverrides;
    return gOverrides;
}

void StaticCam_LoadCAMTfromStream(TStreamData* chunk) {
    if (!chunk) return;
    // The entries are copies of the parsed values, so the chunk can be freed as soon as this
    // returns.
    StaticCam_LoadFromMemory(reinterpret_cast<const char*>(chunk->data.get()), int32_t(chunk->dataSize));
    FreeChunk(chunk);
}

void StaticCam_LoadFromMemory(const char* text, int32_t length) {
    // The old table goes first, so a load with empty text leaves a table with no entries and not
    // the previous ones.
    StaticCam_FreeOverrides();
    gOverrides = static_cast<StaticCamOverride_t*>(AllocClass1(sizeof(StaticCamOverride_t) * kMaxCamOverrides));
    if (!gOverrides) {
        Diag_Printf("static cameras: no memory for the override table");
        return;
    }
    if (!text || length <= 0) return;
    // The text's last byte counts as its end (the data ends it with a zero or a line end).
    const int32_t end = length - 1;
    char prefix[6];
    // Only lines for the course current at this moment are kept. After a change of course the text
    // has to be loaded again.
    CoursePrefix(prefix);
    const size_t prefixLength = std::strlen(prefix);
    int32_t at = 0;
    // Stops when the table is full or when eight or fewer characters remain.
    while (gNumOverrides < kMaxCamOverrides && end - at > 8) {
        // One whitespace-delimited token, then past its line end.
        while (at < end && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n' ||
                            text[at] == '\0'))
            ++at;
        const int32_t start = at;
        // A token ends at any white space, so an override line must not contain blanks between its
        // values; whatever follows a blank is taken as a separate token.
        while (at < end && text[at] != ' ' && text[at] != '\t' && text[at] != '\r' && text[at] != '\n' &&
               text[at] != '\0')
            ++at;
        // Only white space was left, so there is nothing more to read.
        if (at == start) break;
        const std::string token(text + start, size_t(at - start));
        if (at < end && text[at] == '\r') ++at;
        if (at < end && text[at] == '\n') ++at;
        // `at` is already past this token, so skipping it still moves the loop forward.
        if (token.compare(0, prefixLength, prefix) != 0) continue;
        StaticCamOverride_t o{};
        const size_t comma = token.find(',');
        // The name is the text before the first comma, cut to eight characters so that it fits
        // with its end mark. "_ABCD07,3,..." gives "_ABCD07".
        const size_t nameLength = std::min<size_t>(comma == std::string::npos ? token.size() : comma, 8);
        std::memcpy(o.m_Name, token.data(), nameLength);
        o.m_Name[nameLength] = 0;
        // Skips the five-character prefix, two hole digits and the comma. In "_ABCD07,3,..." the
        // comma is at index 7 and the values start at index 8. A token too short for that gives an
        // empty string, which fails the count below.
        const char* values = token.size() > prefixLength + 3 ? token.c_str() + prefixLength + 3 : "";
        const int got = std::sscanf(values, "%d,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%d,%f,%f,%f,%f,%d,%f,%f",
                                    &o.m_CameraNumber, &o.m_Position[0], &o.m_Position[1], &o.m_Position[2],
                                    &o.m_FovStart, &o.m_FovEnd, &o.m_Duration, &o.m_Motion[0], &o.m_Motion[1],
                                    &o.m_Motion[2], &o.m_MotionTime, &o.m_Chance, &o.m_DofPercent, &o.m_BlurA,
                                    &o.m_Roll, &o.m_BlurB, &o.m_Value67, &o.m_Value50, &o.m_Value54);
        // sscanf returns how many values it converted, or a negative number when the input ended
        // before the first, which the message shows as 0. Text after the 19th value is ignored.
        if (got != 19) {
            Diag_Printf("static cameras: override line \"%.40s\" holds %d of its 19 values; skipped", token.c_str(),
                        got < 0 ? 0 : got);
            DynamicCam_NoteProblem();
            continue;
        }
        gOverrides[gNumOverrides++] = o;
    }
}

void StaticCam_OverrideValues(int32_t camera) {
    StaticCamManager_t* m = gStaticCamManager;
    // A camera without a trigger region keeps the values of its actor.
    if (!m || !gOverrides || camera < 0 || camera >= m->m_NumStaticCams || !m->m_pRegion[camera]) return;
    char prefix[6];
    CoursePrefix(prefix);
    char name[16];
    // Hole numbers in names start at 1 and have two digits: current hole 6 on course "ABCD" looks
    // for "_ABCD07". The remainder keeps the number to two digits.
    std::snprintf(name, sizeof name, "%s%02d", prefix, (CurrentHole() + 1) % 100);
    CameraScript_t& s = m->m_StaticScripts[camera];
    for (int32_t i = 0; i < gNumOverrides; ++i) {
        const StaticCamOverride_t& o = gOverrides[i];
        // The first match wins, so of two lines for the same hole and camera number the earlier
        // one in the text applies.
        if (std::strcmp(o.m_Name, name) == 0 && o.m_CameraNumber == s.m_CameraNumber) {
            Apply(o, m->m_StaticLinks[camera], s);
            return;
        }
    }
}

// ---- curves ----------------------------------------------------------------------------------------------
void StaticCam_LoadCAMCfromStream(TStreamData* chunk) {
    if (!chunk) return;
    StaticCamManager_t* m = gStaticCamManager;
    const uint8_t* d = chunk->data.get();
    const uint64_t size = chunk->dataSize;
    // Curves already loaded are kept and a further chunk is dropped until StaticCam_FreeForHole
    // clears them. A chunk arriving while there is no manager is dropped too.
    if (!m || m->m_pCurves) {
        FreeChunk(chunk);
        return;
    }
    // Check the whole chunk first: every curve head and its segments inside the data, at most 20
    // segments each, and nothing after the last curve.
    bool ok = size >= 8;
    // Bytes 0 to 3 are the header and 4 to 7 the curve count, so neither is read from a chunk
    // shorter than eight bytes.
    uint32_t count = ok ? LoadLittle<uint32_t>(d + 4) : 0;
    uint64_t at = 8;
    for (uint32_t c = 0; ok && c < count; ++c) {
        if (at + kCurveHeadSize > size) {
            ok = false;
            break;
        }
        const uint32_t n = LoadLittle<uint32_t>(d + at + 12);
        // The unsigned comparison also refuses negative counts, which read as very large numbers.
        // That is why the copying pass can use the count as a signed value.
        if (n > uint32_t(kCurveMaxSegments)) ok = false;
        // One curve with two segments ends at 8 + 16 + 2 * 36 = 96, so its chunk must be exactly
        // 96 bytes long.
        at += kCurveHeadSize + uint64_t(n) * kCurveSegmentFileSize;
        if (at > size) ok = false;
    }
    if (ok && at != size) ok = false;
    if (!ok) {
        Diag_Printf("static cameras: \"CAMC\" chunk of %u bytes: a curve lies outside it, has more than %d segments "
                    "or data follows the last curve; refused",
                    chunk->dataSize, kCurveMaxSegments);
        DynamicCam_NoteProblem();
        FreeChunk(chunk);
        return;
    }
    m->m_CurveHeader = LoadLittle<uint32_t>(d);
    // An empty chunk is valid. m_pCurves stays null, so a later chunk can still be loaded.
    if (count == 0) {
        m->m_NumCurves = 0;
        FreeChunk(chunk);
        return;
    }
    auto* curves = static_cast<Curve*>(AllocClass1(sizeof(Curve) * size_t(count)));
    if (!curves) {
        Diag_Printf("static cameras: no memory for %u curves; \"CAMC\" refused", count);
        DynamicCam_NoteProblem();
        FreeChunk(chunk);
        return;
    }
    at = 8;
    for (uint32_t c = 0; c < count; ++c) {
        Curve& cv = curves[c];
        // This pass has no bounds checks of its own; it relies on the first pass having walked the
        // same sizes to the end of the data.
        const uint8_t* p = d + at;
        cv.m_Carried = LoadLittle<uint32_t>(p);
        cv.m_RouteId = LoadLittle<int32_t>(p + 4);
        cv.m_Duration = LoadLittle<float>(p + 8);
        cv.m_NumSegments = LoadLittle<int32_t>(p + 12);
        p += kCurveHeadSize;
        for (int32_t k = 0; k < cv.m_NumSegments; ++k, p += kCurveSegmentFileSize) {
            CurveSegment& sg = cv.m_Segments[k];
            // Lists the members in file order: start, end, start tangent, end tangent, two floats
            // each.
            float* f[8] = {&sg.m_Start[0],        &sg.m_Start[1],        &sg.m_End[0],        &sg.m_End[1],
                           &sg.m_StartTangent[0], &sg.m_StartTangent[1], &sg.m_EndTangent[0], &sg.m_EndTangent[1]};
            for (int v = 0; v < 8; ++v) *f[v] = LoadLittle<float>(p + 4 * v);
            sg.m_Bytes[0] = p[32];
            sg.m_Bytes[1] = p[33];
        }
        at += kCurveHeadSize + uint64_t(cv.m_NumSegments) * kCurveSegmentFileSize;
    }
    // The manager gets the curves only once they are completely filled, so a refused chunk leaves
    // it without any.
    m->m_pCurves = curves;
    m->m_NumCurves = int32_t(count);
    FreeChunk(chunk);
}

// ---- choice ----------------------------------------------------------------------------------------------
CameraChainLink* StaticCam_ChooseScript(PlayerNumber_t player, uint32_t event, unsigned char noLookKind5,
                                        CameraChainLink* current) {
    StaticCamManager_t* m = gStaticCamManager;
    if (!m || player < 0 || player > 3) return nullptr;
    const bool ai = PLR_IsAIPlayer(player);
    const bool replay = gg.replaying != 0;
    float ball[4];
    CamWorld_BallPosition(player, ball);
    CameraChainLink* candidates[kMaxStaticCams];
    int32_t count = 0;
    for (int32_t i = 0; i < m->m_NumStaticCams; ++i) {
        CameraChainLink& link = m->m_StaticLinks[i];
        // A link with a predecessor is not a starting point, so it is passed over here.
        if (link.m_bHasPrev) continue;
        const CameraScript_t& s = m->m_StaticScripts[i];
        // Cameras without the human flag are still open to AI players and during replays. The next
        // test shuts an AI player out of never-AI cameras, replay or not.
        if (!(s.m_Flags & kStaticCamHumanAllowed) && !ai && !replay) continue;
        if ((s.m_Flags & kStaticCamNeverAI) && ai) continue;
        // `event` is a bit mask: one bit shared with the camera's flags is enough.
        if (!(s.m_Flags & event)) continue;
        if (noLookKind5 && s.m_LookTracking == 5) continue;
        const TNetwork* region = m->m_pRegion[i];
        // A missing region counts as the ball being outside.
        const bool inside = region && wn_PnPoly(ball, region, region->count.get()) != 0;
        if (inside && &link != current) {
            m->m_Chance[i] = kStaticCamChance;
            // The draw is made once per stay in the region. Its result holds while the ball
            // remains inside, so frequent calls do not add up to a better chance than 30 percent.
            if (m->m_RollState[i] == STATICCAM_REJECTED) continue;
            if (m->m_RollState[i] == STATICCAM_NOT_ROLLED) {
                const uint32_t r = Misc_RandFunc(RANDOM_CORE) % 100 + 1;
                // r runs from 1 to 100, so with a chance of 30 a draw of 30 is accepted and 31 is
                // rejected.
                m->m_RollState[i] = r > m->m_Chance[i] ? STATICCAM_REJECTED : STATICCAM_ACCEPTED;
                if (m->m_RollState[i] == STATICCAM_REJECTED) continue;
            }
            candidates[count++] = &link;
        } else {
            // Leaving the region clears the result, so coming back draws again. The current camera
            // is cleared as well, even with the ball inside.
            m->m_RollState[i] = STATICCAM_NOT_ROLLED;
        }
    }
    // Must come before the draw below, which would otherwise divide by zero.
    if (count == 0) return nullptr;
    return candidates[Misc_RandFunc(RANDOM_CORE) % uint32_t(count)];
}

// ---- fly-by routes -------------------------------------------------------------------------------------
void StaticCam_SetupFlybyCameraPointers(CameraChainLink* link, CameraChainLink** prev, CameraChainLink** next,
                                        CameraChainLink** afterNext) {
    if (!link) return;
    const auto sameRoute = [](const CameraChainLink* a, const CameraChainLink* b) {
        return a && b && a->m_pScript && b->m_pScript && a->m_pScript->m_Flags == b->m_pScript->m_Flags;
    };
    // A missing neighbour is replaced by the nearest point there is. On a route A, B, C, link B
    // gives A, C, C, and link C gives B, C, C. The following points must share the link's route;
    // the previous one is taken without that check.
    CameraChainLink* p = link->m_pPrev ? link->m_pPrev : link;
    CameraChainLink* n = link->m_pNext && sameRoute(link->m_pNext, link) ? link->m_pNext : link;
    CameraChainLink* a = n->m_pNext && sameRoute(n->m_pNext, link) ? n->m_pNext : n;
    if (prev) *prev = p;
    if (next) *next = n;
    if (afterNext) *afterNext = a;
}

namespace {

// The spline through the link's neighbours at t.
void FlybySpline(CameraChainLink* link, float t, float* pos, float* look, float* fov) {
    CameraChainLink *p, *n, *a;
    StaticCam_SetupFlybyCameraPointers(link, &p, &n, &a);
    CameraScript_t* s0 = p->m_pScript;
    CameraScript_t* s1 = link->m_pScript;
    CameraScript_t* s2 = n->m_pScript;
    CameraScript_t* s3 = a->m_pScript;
    // When a script is missing the outputs keep what the caller put in them.
    if (!s0 || !s1 || !s2 || !s3) return;
    CamScript_SplineCamerasByPositionAndLook(s0->m_Position, s1->m_Position, s2->m_Position, s3->m_Position,
                                             s0->m_LookAt, s1->m_LookAt, s2->m_LookAt, s3->m_LookAt,
                                             s1->m_FovStart, s2->m_FovStart, t, pos, look, fov);
}

float Distance(const float* a, const float* b) {
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    float sq = dx * dx + dy * dy + dz * dz;
    // Written as a negated test so that NaN is caught along with infinity. The distance is then
    // huge but finite, which ends the fly-by walk instead of leaving its sum forever below the
    // target.
    if (!(sq <= FLT_MAX)) sq = FLT_MAX;
    return std::sqrt(sq);
}

}  // namespace

void StaticCam_GetFlybyInformation(float amount, CameraScriptSettings_t* s, float* pos, float* look, float* fov,
                                   PlayerNumber_t player) {
    if (!s || !pos || !look || !fov) return;
    const int32_t view = CamWorld_PlayerMainView(player);
    // Starts from the view's present field of view, so the caller has a usable value even when
    // there is no link to follow.
    if (view >= 0 && view < VC_NUM_VIEWS && gViewControllers[view].spRenderCtx &&
        gViewControllers[view].spRenderCtx->spCamera)
        *fov = gViewControllers[view].spRenderCtx->spCamera->fFieldOfView;
    CameraChainLink* link = s->m_pCurLink;
    if (!link || !link->m_pScript) return;
    float t = s->m_FlybyInfo[0];
    float d = s->m_FlybyInfo[1];
    // m_FlybyInfo holds the position t on the link, the distance covered so far and the factor for
    // `amount`. With 400 in the last, an amount of 0.25 aims at distance 100. The walk resumes
    // from the stored state and only goes forward.
    const float target = amount * s->m_FlybyInfo[2];
    if (target == 0.0f) {
        FlybySpline(link, t, pos, look, fov);
        return;
    }
    const float step = 1.0f / float(NUM_CURVE_SAMPLES_FOR_DISTANCE);
    // A walk takes at most 200 steps (and one for rounding) per route point; a route that loops over
    // coincident points would otherwise never cover its distance.
    const int32_t points = gStaticCamManager && gStaticCamManager->m_NumFlybyCams > 0 ? gStaticCamManager->m_NumFlybyCams : 1;
    const int32_t budget = points * (kMaxFlybyStepsPerPoint + 1);
    float last[4] = {}, cur[4] = {};
    float scratchLook[4] = {}, scratchFov = *fov;
    FlybySpline(link, t, last, scratchLook, &scratchFov);
    float tLo = t, dLo = d;
    bool moved = false, ended = false;
    int32_t steps = 0;
    while (d < target) {
        if (++steps > budget) {
            ended = true;
            break;
        }
        tLo = t;
        dLo = d;
        t += step;
        if (t > 1.0f) {
            CameraChainLink* next = link->m_pNext;
            // The next point must have a successor of its own, because the last point only ends a
            // segment. On a route A, B, C the walk moves from A to B, and passing the end of B's
            // segment ends it.
            if (next && next->m_pNext && next->m_pScript) {
                link = next;
                t = step;
                // The low bound moves to the new link's start, as the refinement below works on
                // one link only. The distance is still measured from the last sample on the old
                // link.
                tLo = 0.0f;
            } else {
                ended = true;
                break;
            }
        }
        FlybySpline(link, t, cur, scratchLook, &scratchFov);
        d += Distance(last, cur);
        moved = true;
        // The sample that reaches the target is not kept, so `last` stays at the point where the
        // distance was dLo.
        if (d < target) std::memcpy(last, cur, sizeof last);
    }
    if (ended) {
        // The walk stops at the end of the current segment and counts the target as reached, so
        // the next call does not repeat it for the same amount.
        t = 1.0f;
        d = target;
    } else if (moved) {
        // Refine between the last two samples: four halvings, then a linear correction between the
        // samples that bracket the target. Distances are measured from the last kept position.
        float tHi = t, dHi = d, dAtLo = dLo;
        // Four halvings narrow the bracket to a sixteenth of its width.
        for (int k = 0; k < 4; ++k) {
            const float mid = 0.5f * (tLo + tHi);
            FlybySpline(link, mid, cur, scratchLook, &scratchFov);
            const float dm = dLo + Distance(last, cur);
            if (dm < target) {
                tLo = mid;
                dAtLo = dm;
            } else {
                tHi = mid;
                dHi = dm;
            }
        }
        // With the low sample at 99, the high one at 101 and a target of 100 the share is 0.5,
        // halfway between them. Equal distances would divide by zero, so they give 0.
        const float share = dHi != dAtLo ? (target - dAtLo) / (dHi - dAtLo) : 0.0f;
        t = std::isfinite(share) ? tLo + (tHi - tLo) * std::clamp(share, 0.0f, 1.0f) : tLo;
        d = target;
    }
    FlybySpline(link, t, pos, look, fov);
    // Stores link, t and distance together, since the next call continues from them and they only
    // make sense as a set.
    s->m_pCurLink = link;
    s->m_pNextLink = link->m_pNext;
    s->m_FlybyInfo[1] = d;
    s->m_FlybyInfo[0] = t;
}

float StaticCam_GetFlybyTotalDistance(uint32_t route) {
    // A negative route passed in becomes a very large unsigned number and gets 0 like other routes
    // out of range.
    if (!gStaticCamManager || route >= uint32_t(kMaxFlybyRoutes)) return 0.0f;
    return gStaticCamManager->m_FlybyRouteLength[route];
}
