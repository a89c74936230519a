// Grass near the camera (see the header).
#include "course/Grass.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "camera/GolfCamera.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Misc.h"
#include "core/UNetwork.h"
#include "core/UStream.h"
#include "course/Terrain.h"
#include "course/TerrainRenderer.h"
#include "course/TerrainRendererInternal.h"
#include "game/GameState.h"
#include "graphics/DisplayStates.h"
#include "graphics/GoShaderObjectTypes.h"
#include "graphics/ObjectLib.h"
#include "graphics/RenderCtx.h"
#include "graphics/TextureGroup.h"
#include "graphics/TextureGroupManager.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "platform/base/FourCC.h"
#include "platform/gx/GX.h"
#include "shot/Wind.h"

// Indexed by the texture number from a grass network's attributes, which is held to 0 to 3.
const char* const g_xpGrassTextureNames[4] = {"akgras1", "akgras2", "akgras3", "akgras4"};
Grass_SGrassMgr g_sCurrentGrassMgr;
Grass_SGrassMgr* g_spCurrentGrassMgr = &g_sCurrentGrassMgr;
// Zero makes the next Grass_vUpdate with grass loaded set this flag and do nothing else, so work
// starts one update later.
uint8_t Grass_UpdateFlag_GC = 0;
// Points into the loaded 'gras' chunk, just past its 16-byte header. It owns nothing and is
// cleared when ReleaseGras frees the chunk.
uint8_t* Grass_SCompressedPatchData::pCompressedData_m = nullptr;
uint32_t Grass_SCompressedPatchData::uiCompressedSize_m = 0;

namespace {

constexpr uint32_t kGrasId = FourCC("gras");
constexpr uint32_t kGmcdId = FourCC("gmcd");
constexpr uint32_t kGrkbId = FourCC("grkb");
constexpr int32_t kGrassNetworkType = 6;
constexpr float kTwoPi = 6.2831853f;
// Side of the square of ground that the grass texture covers. The camera's extent, its centring
// and the texture matrix all use it, so they stay in agreement.
constexpr float kOrthoSize = 20.0f;

Grass_SGrassMgr& M() { return g_sCurrentGrassMgr; }

// Chunk values are big-endian and are put together byte by byte, so neither alignment nor the
// host's byte order matters. The result is signed; a caller that needs 0 to 65535 casts it back.
int16_t BE16(const uint8_t* p) { return int16_t(uint16_t(p[0]) << 8 | p[1]); }
int32_t BE32(const uint8_t* p) { return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]); }
float BEF32(const uint8_t* p) {
    const uint32_t u = uint32_t(BE32(p));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

void* AllocClass1(uint32_t size, int32_t alignment = 16) {
    QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    QV::TagValuePair align(QV::kTagAlignment, alignment, &cls);
    return gGolfAllocator.Alloc(size, align);
}
void FreeBlock(void* p) {
    if (p) gGolfAllocator.Free(p, 0);
}

// Reach, fade length and fade start by grass level.
void LevelDistances(int32_t level, float* reach, float* length, float* start) {
    // Start plus length equals reach in each set (9 + 6 = 15, 7 + 4 = 11, 3.9 + 1 = 4.9), so
    // blades have faded out completely at the reach. Levels other than 2 and 3, including 0, take
    // the shortest set.
    if (level == 3) {
        *reach = 15.0f, *length = 6.0f, *start = 9.0f;
    } else if (level == 2) {
        *reach = 11.0f, *length = 4.0f, *start = 7.0f;
    } else {
        *reach = 4.9f, *length = 1.0f, *start = 3.9f;
    }
    // One factor for all three keeps that sum intact: 15, 6 and 9 become 13.5, 5.4 and 8.1.
    if (GLOBALS_IsWidescreenEnabled()) {
        *reach *= 0.9f;
        *length *= 0.9f;
        *start *= 0.9f;
    }
}

// While the golf camera's frozen-time view runs the grass holds still and is not drawn.
bool CameraHolds() { return gGolfCamManager && gGolfCamManager->m_bMatrixCam; }

// A 32-bit draw without its low 8 bits leaves 24 bits, which a float holds exactly, so the result
// stays below 1.
float Uniform(eRandomType stream) { return float(Misc_RandFunc(stream) >> 8) * (1.0f / 16777216.0f); }

// Ends a patch's use but keeps its vertex block and capacity for the next cell. It does not put
// the patch back into spFree; Grass_vUpdate does that after calling it.
void ReleasePatch(Grass_SPatch* p) {
    if (p->ucBuilt) SD_vShaderObject_Grass_Static_Close(&p->sObject);
    p->ucBuilt = 0;
    if (p->pfnRelease) p->pfnRelease(p);
    p->pfnRelease = nullptr;
    p->pPooled = nullptr;
    p->iListed = 0;
    p->ucVisible = 0;
    p->pRecord = nullptr;
}

void FreePool() {
    Grass_SGrassMgr& m = M();
    // Also used on a half-built pool: iPoolCount is still 0 until the patches have been zeroed, so
    // this loop does not meet uninitialised pointers, and FreeBlock skips null ones.
    if (m.spPool)
        for (int32_t i = 0; i < m.iPoolCount; ++i) {
            ReleasePatch(&m.spPool[i]);
            FreeBlock(m.spPool[i].spVertices);
        }
    FreeBlock(m.spPool);
    FreeBlock(m.spFree);
    FreeBlock(m.spRelease);
    FreeBlock(m.aspVisible[0]);
    FreeBlock(m.aspVisible[1]);
    m.spPool = nullptr;
    m.spFree = m.spRelease = nullptr;
    m.aspVisible[0] = m.aspVisible[1] = nullptr;
    m.iPoolCount = m.iFreeCount = m.iReleaseCount = 0;
    m.aiVisibleCount[0] = m.aiVisibleCount[1] = 0;
}

// The context goes first because it was created from the camera, frame buffer and viewport
// released after it.
void FreeOrtho() {
    Grass_SGrassMgr& m = M();
    if (m.spOrthoCtx) RC_vReleaseRenderCtx(m.spOrthoCtx);
    if (m.spOrthoCamera) CA_vReleaseCamera(m.spOrthoCamera);
    if (m.spOrthoFrameBuffer) FB_vReleaseFrameBuffer(m.spOrthoFrameBuffer);
    if (m.spOrthoViewport) VM_vReleaseViewport(m.spOrthoViewport);
    m.spOrthoCtx = nullptr;
    m.spOrthoCamera = nullptr;
    m.spOrthoFrameBuffer = nullptr;
    m.spOrthoViewport = nullptr;
}

// The cell table, the patch records and the blade data lie inside the chunk, so their pointers
// must go with it. Patches also keep record pointers into it, which is why callers empty the pool
// before this.
void ReleaseGras() {
    Grass_SGrassMgr& m = M();
    if (m.spGrasChunk) gGolfAllocator.Free(m.spGrasChunk, 0);
    m.spGrasChunk = nullptr;
    m.pCellTable = nullptr;
    m.pPatchDescriptors = nullptr;
    m.uiPatchCount = 0;
    Grass_SCompressedPatchData::pCompressedData_m = nullptr;
    Grass_SCompressedPatchData::uiCompressedSize_m = 0;
}

void SetDefaults() {
    Grass_SGrassMgr& m = M();
    // Overwrites the whole manager, pointers included, without freeing anything. The caller must
    // have released the pool, the view, the chunk and the bit blocks.
    m = Grass_SGrassMgr{};
    m.sOriginX = -500;
    m.sOriginZ = -500;
    m.sGridWidth = 1000;
    m.sGridHeight = 1000;
    m.afSwayShape[0] = 0.45f;
    m.afSwayShape[1] = 1.0f;
    m.afSwayShape[2] = 1.0f;
    m.afSwayShape[3] = 0.3f;
    m.iRowsPerPatch = 10;
    m.iCapacityFactor = 1;
    m.fGrassHeight = 0.13f;
    m.ucTopColour = 128;
    m.ucTipColour = 111;
    m.ucDrawColour = 128;
    m.fRandomScale = 2.5914f;
    // Differs from fRandomScale on purpose of the comparison in Grass_vUpdate, so the first full
    // update fills the random table.
    m.fLastRandomScale = 0.0f;
    m.fOrthoHeight = 500.0f;
    m.fColourFactor = 0.6f;
    m.ucUpdate = m.ucDraw = m.ucRebuildTexture = 1;
    m.fTiltHigh = 0.0f;
    m.fTiltLow = -0.36f;
    m.fCalmAngle = 0.78f;
    m.fScrollSpeed = 0.58344f;
    m.fPhaseSpeed = 0.01086f;
    m.fSwayAmplitude = 0.01936f;
    // Inverted bounds: the first patch listed replaces both the minimum and the maximum.
    m.fMinX = m.fMinZ = 10000.0f;
    m.fMaxX = m.fMaxZ = -10000.0f;
    float reach, length, start;
    LevelDistances(0, &reach, &length, &start);
    m.fReach = reach, m.fFadeLength = length, m.fFadeStart = start;
}

}  // namespace

// ---- the stream clients --------------------------------------------------------------------------------

void GrassStream_vRegisterStreamClients() {
    // With four players there is no grass.
    if (GLOBALS_getNumberOfPlayers() > 3) return;
    Stream_RegisterLoadChunkCallback(kGrasId, &GrassStream_vLoadDatafromStream, nullptr);
    Stream_RegisterLoadChunkCallback(kGmcdId, &GrassStream_vLoadMatChangeDataFromStream, nullptr);
    Stream_RegisterLoadChunkCallback(kGrkbId, &GrassStream_vLoadRowDrawKickDataFromStream, nullptr);
}

void GrassStream_vUnRegisterStreamClients() {
    // The same test as for registering keeps the two matched, so the player count must not change
    // between the calls.
    if (GLOBALS_getNumberOfPlayers() > 3) return;
    Stream_UnregisterLoadChunkCallback(kGrasId);
    Stream_UnregisterLoadChunkCallback(kGmcdId);
    Stream_UnregisterLoadChunkCallback(kGrkbId);
}

void GrassStream_vLoadDatafromStream(TStreamData* chunk) {
    // Takes ownership of the chunk and parses it in place: a 16-byte header, s bytes of blade
    // data, a 16-byte grid header, n cells of 2 bytes, a 16-byte record header, then records of 12
    // bytes. Each size is checked before anything behind it is read, and the pointers into the
    // chunk are set once all checks and the pool have succeeded.
    Grass_SGrassMgr& m = M();
    if (!chunk) return;
    // A second 'gras' replaces the first.
    FreePool();
    FreeOrtho();
    ReleaseGras();
    // Stored before validation so that refusing the data frees the new chunk too.
    m.spGrasChunk = chunk;
    const uint8_t* d = chunk->data.get();
    const uint32_t size = chunk->dataSize;
    // Leaves spGrasChunk null, which makes Grass_vUpdate and Grass_vRender return at once.
    auto refuse = [&](const char* why) {
        Diag_Printf("grass: 'gras' of %u bytes refused (%s); the hole has no grass", unsigned(size), why);
        FreePool();
        FreeOrtho();
        ReleaseGras();
    };
    if (!d || size < 16) return refuse("shorter than its header");
    const int32_t s = BE32(d);
    // The sum is made in 64 bits so a huge s cannot wrap round. With a size of 100 and s = 80, 16
    // + 80 + 16 = 112 and the chunk is refused.
    if (s < 0 || uint64_t(16) + uint32_t(s) + 16 > size) return refuse("its blade data run past the chunk");

    // Must be read before GrassPatch_iInit, which sizes the pool from the level and its vertex
    // blocks from the capacity factor set below.
    m.iGrassLevel = BE16(d + 0x0E);
    LevelDistances(m.iGrassLevel, &m.fReach, &m.fFadeLength, &m.fFadeStart);
    const int16_t density = BE16(d + 0x0C);
    // Rows and capacity grow together: 10 rows with factor 1, 20 with 2, 40 with 4. Changing one
    // without the other would leave patches too small or waste memory.
    m.iRowsPerPatch = density == 2 ? 20 : density == 3 ? 40 : 10;
    m.iCapacityFactor = density == 2 ? 2 : density == 3 ? 4 : 1;

    const uint8_t* g = d + 16 + s;
    const int32_t n = BE32(g);
    const int16_t version = BE16(g + 4);
    if (version != kGrassGridVersion) return refuse("grid version other than 101");
    const int16_t width = BE16(g + 0x0A);
    if (n < 0 || width < 1) return refuse("an empty grid");
    const uint64_t cellsEnd = uint64_t(16) + uint32_t(s) + 16 + 2ull * uint32_t(n);
    if (cellsEnd + 16 > size) return refuse("its cell table runs past the chunk");
    const uint8_t* p = d + cellsEnd;
    const uint32_t records = uint32_t(BE32(p));
    // The check above guarantees that the subtraction cannot go below zero, and the 64-bit product
    // cannot overflow.
    if (uint64_t(records) * 12 > size - cellsEnd - 16) return refuse("its patch records run past the chunk");

    if (GrassPatch_iInit() != 0) return refuse("no memory for its patch pool");
    // A failure here is not fatal: the grass goes on without a freshly drawn ground texture.
    GrassOrtho_vInitRenderCtx();
    Grass_SCompressedPatchData::pCompressedData_m = const_cast<uint8_t*>(d + 16);
    Grass_SCompressedPatchData::uiCompressedSize_m = uint32_t(s);
    m.sOriginX = BE16(g + 6);
    m.sOriginZ = BE16(g + 8);
    m.sGridWidth = width;
    // Whole rows count and leftover cells are dropped: n = 1050 with width 100 gives 10 rows. With
    // n below the width the height is 0, and the cull then finds no cell.
    m.sGridHeight = int16_t(std::min<int32_t>(n / width, 0x7FFF));
    m.pCellTable = g + 16;
    m.uiPatchCount = records;
    m.pPatchDescriptors = const_cast<uint8_t*>(p + 16);
}

namespace {

// Takes the pointer and the byte count by reference so that both bit chunks share it. The old
// block is freed first; a null chunk therefore just empties the block.
void LoadBlock(TStreamData* chunk, uint32_t*& block, uint32_t& bytes) {
    FreeBlock(block);
    block = nullptr;
    bytes = 0;
    if (!chunk) return;
    const uint32_t size = chunk->dataSize;
    // At least 4 bytes are requested, so an empty chunk does not ask for a block of size 0.
    block = static_cast<uint32_t*>(AllocClass1(std::max<uint32_t>(size, 4), 32));
    if (!block) {
        Diag_Printf("grass: no memory for a '%.4s' block of %u bytes", reinterpret_cast<const char*>(&chunk->chunkId),
                    unsigned(size));
        // On this path the chunk is not passed on to the stream loader, so it is freed here.
        gGolfAllocator.Free(chunk, 0);
        return;
    }
    bytes = Stream_StreamLoadFixedSize(chunk, size, block);
}

}  // namespace

void GrassStream_vLoadMatChangeDataFromStream(TStreamData* chunk) {
    LoadBlock(chunk, M().pVertexGrassBits, M().uiMatChangeBytes);
}

void GrassStream_vLoadRowDrawKickDataFromStream(TStreamData* chunk) {
    LoadBlock(chunk, M().pRowStartBits, M().uiKickBytes);
}

void GrassStream_vNetworkLoadCallback(TNetwork* network) {
    // Keeps the network pointer, its texture number and its blade height under one index. The
    // networks are not copied, so they must stay loaded until Grass_vDeInitForHole resets the
    // count.
    Grass_SGrassMgr& m = M();
    if (!network) return;
    if (m.iNumNetworks >= kGrassMaxNetworks) {
        Diag_Printf("grass: a grass network past the %d kept is ignored", kGrassMaxNetworks);
        return;
    }
    const int32_t attributes = Network_GetAttributeBlockSize(network);
    int32_t texture = 0;
    // Fallback for a network without the 8 attribute bytes. After the first network it is that
    // network's height, since the first one replaces the manager's value.
    float height = m.fGrassHeight;
    if (attributes >= 8) {
        const uint8_t* a = network->attributes();
        texture = BE32(a);
        height = BEF32(a + 4);
    }
    if (texture < 0 || texture > 3) texture = 0;
    // An infinite or NaN height would spread into the patch centres and the cull spheres.
    if (!std::isfinite(height)) height = m.fGrassHeight;
    const int32_t i = m.iNumNetworks++;
    m.apNetworks[i] = network;
    m.aiNetworkTexture[i] = texture;
    m.afNetworkHeight[i] = height;
    // One blade texture serves all the grass, and it comes from the first network; heights are
    // still looked up per patch while drawing.
    if (i == 0) {
        m.iTextureIndex = texture;
        m.fGrassHeight = height;
    }
}

// ---- module -------------------------------------------------------------------------------------------

void Grass_vInitModule() {
    // Everything is released before SetDefaults, which would otherwise overwrite the sole pointers
    // to it. That call also clears the two bit-block pointers, as FreeBlock cannot null its
    // caller's copy.
    FreePool();
    FreeOrtho();
    ReleaseGras();
    FreeBlock(M().pVertexGrassBits);
    FreeBlock(M().pRowStartBits);
    SetDefaults();
    g_spCurrentGrassMgr = &g_sCurrentGrassMgr;
    Network_RegisterLoadNetworkCallback(kGrassNetworkType, &GrassStream_vNetworkLoadCallback, &NetworkCallbackTrue);
    Grass_UpdateFlag_GC = 0;
}

void Grass_vCloseModule() {}

void Grass_vDeInitForHole() {
    Grass_SGrassMgr& m = M();
    // Waits until the graphics processor has finished, because it may still be reading the vertex
    // blocks freed next.
    GXDrawDone();
    FreePool();
    ReleaseGras();
    FreeOrtho();
    Grass_UpdateFlag_GC = 0;
    FreeBlock(m.pVertexGrassBits);
    FreeBlock(m.pRowStartBits);
    // SetDefaults does not run here, so these are cleared by hand; otherwise the next load or
    // module start would free them again.
    m.pVertexGrassBits = nullptr;
    m.pRowStartBits = nullptr;
    m.uiMatChangeBytes = m.uiKickBytes = 0;
    m.iNumNetworks = 0;
}

void Grass_SetHeight(float height) { M().fGrassHeight = height; }

// ---- the pool ------------------------------------------------------------------------------------------

int32_t GrassPatch_iInit() {
    Grass_SGrassMgr& m = M();
    FreePool();
    // A level of 0 or below still gets the pool of one level.
    const int32_t count = kGrassPatchesPerLevel * std::max<int32_t>(m.iGrassLevel, 1);
    m.spPool = static_cast<Grass_SPatch*>(AllocClass1(uint32_t(sizeof(Grass_SPatch)) * uint32_t(count)));
    m.spFree = static_cast<Grass_SPatch**>(AllocClass1(uint32_t(sizeof(Grass_SPatch*)) * uint32_t(count)));
    m.spRelease = static_cast<Grass_SPatch**>(AllocClass1(uint32_t(sizeof(Grass_SPatch*)) * uint32_t(count)));
    m.aspVisible[0] = static_cast<Grass_SPatch**>(AllocClass1(uint32_t(sizeof(Grass_SPatch*)) * uint32_t(count)));
    m.aspVisible[1] = static_cast<Grass_SPatch**>(AllocClass1(uint32_t(sizeof(Grass_SPatch*)) * uint32_t(count)));
    if (!m.spPool || !m.spFree || !m.spRelease || !m.aspVisible[0] || !m.aspVisible[1]) {
        FreePool();
        return -1;
    }
    // Zeroed before iPoolCount is set, so a failure in the loop below lets FreePool free the
    // vertex blocks made so far and skip the rest.
    std::memset(static_cast<void*>(m.spPool), 0, sizeof(Grass_SPatch) * size_t(count));
    m.iPoolCount = count;
    for (int32_t i = 0; i < count; ++i) {
        Grass_SPatch& p = m.spPool[i];
        // Capacity counts units of 16 bytes. The first quarter of the pool gets the larger blocks:
        // with factor 2 that is 1200 units against 900, or 19,200 bytes against 14,400.
        p.iCapacity = (i < count / 4 ? 600 : 450) * m.iCapacityFactor;
        p.spVertices = static_cast<SD_SRender_Format_POS_SHORT2*>(AllocClass1(uint32_t(p.iCapacity) * 16u, 32));
        p.sObject.eType = SD_Grass;
        if (!p.spVertices) {
            FreePool();
            return -1;
        }
        m.spFree[i] = &p;
    }
    m.iFreeCount = count;
    m.iReleaseCount = 0;
    m.aiVisibleCount[0] = m.aiVisibleCount[1] = 0;
    m.iCurrentList = 0;
    return 0;
}

Grass_SPatch* GrassPatch_spGetUnusedPatch(long capacity) {
    // Best fit: picks the smallest free patch that is large enough, so a need of 400 at factor 1
    // takes a 450 block and leaves the 600 ones for dense cells. Returns null when none fits.
    Grass_SGrassMgr& m = M();
    int32_t best = -1;
    for (int32_t i = 0; i < m.iPoolCount; ++i) {
        Grass_SPatch* p = m.spFree[i];
        // Taken slots are null and may lie anywhere in spFree, so the whole array is scanned;
        // iFreeCount is a tally, not an end index.
        if (!p || p->iCapacity < capacity) continue;
        if (best < 0 || p->iCapacity < m.spFree[best]->iCapacity) best = i;
    }
    if (best < 0) return nullptr;
    Grass_SPatch* p = m.spFree[best];
    m.spFree[best] = nullptr;
    m.iFreeCount -= 1;
    return p;
}

// ---- update --------------------------------------------------------------------------------------------

void Grass_vComputeSway(float wx, float wz, float v) {
    // Fills a table of 64 sway offsets, one full turn of phase spread evenly over the entries,
    // then moves the phase on for the next call.
    Grass_SGrassMgr& m = M();
    float dx, dz, strength;
    // Below speed 1 the wind's direction is ignored for a fixed angle. Strength starts at 1 in
    // both branches, so it does not jump at the border; a speed of 4 gives 2.
    if (v < 1.0f) {
        dx = std::sin(m.fCalmAngle);
        dz = std::cos(m.fCalmAngle);
        strength = 1.0f;
    } else {
        // The squares of the two factors add up to 1, so the turned vector keeps the length of the
        // wind vector.
        dx = 0.965926f * wz - 0.258819f * wx;
        dz = 0.965926f * wx + 0.258819f * wz;
        strength = std::sqrt(v);
    }
    m.afSwayDirection[0] = dx * m.fSwayAmplitude;
    m.afSwayDirection[1] = dz * m.fSwayAmplitude;
    const float ax = m.afSwayDirection[0], az = m.afSwayDirection[1];
    for (int i = 0; i < 64; ++i) {
        const float p = m.fSwayPhase + kTwoPi * float(i) / 64.0f;
        // Three sines at one, two and four times the phase make an uneven swing. Strength above 1
        // adds a constant lean: nothing at strength 1, a full 1.0 at strength 2.
        const float a = (std::sin(p) + std::sin(2 * p) + std::sin(4 * p)) / 2.25f + (strength - 1.0f) * 1.0f;
        // A second, weaker wave runs one radian ahead at 0.3 of the size. It is applied at right
        // angles to the first, so blade tips trace loops instead of a straight line.
        const float q = p + 1.0f;
        const float b = ((std::sin(q) + std::sin(2 * q) + std::sin(4 * q)) / 2.25f + (strength - 1.0f) * 1.0f) * 0.3f;
        m.afSway[i][0] = a * az - b * ax;
        m.afSway[i][1] = 0.0f;
        m.afSway[i][2] = a * ax + b * az;
        m.afSway[i][3] = 0.0f;
    }
    m.afScroll[0] = 64.0f * m.fScrollSpeed * dz;
    m.afScroll[1] = 64.0f * m.fScrollSpeed * dx;
    // Scaled by the frame time, so the pace does not depend on the frame rate. In calm air the
    // phase gains 60 x 0.01086 = 0.6516 per unit of frame time, and stronger wind speeds it up.
    m.fSwayPhase += strength * 60.0f * m.fPhaseSpeed * gg.frameTime;
    // Wrapping to one turn keeps the phase small, so the sines do not lose precision over a long
    // session.
    m.fSwayPhase = std::fmod(m.fSwayPhase, kTwoPi);
    if (m.fSwayPhase < 0.0f) m.fSwayPhase += kTwoPi;
}

void Grass_vUpdate() {
    // Runs in a fixed order: retired patches return to the pool, the cull picks the cells, the
    // ground texture is drawn for the area found, and the sway is computed last. Grass_vRender
    // draws from these results.
    Grass_SGrassMgr& m = M();
    if (!m.spGrasChunk || !m.ucUpdate) return;
    if (!Grass_UpdateFlag_GC) {
        Grass_UpdateFlag_GC = 1;
        return;
    }
    if (CameraHolds()) return;
    // The table is drawn anew when the scale changes and not per frame, which would make the
    // values flicker.
    if (m.fRandomScale != m.fLastRandomScale) {
        for (float& r : m.afRandom) r = Uniform(RANDOM_ANIM) * m.fRandomScale;
        m.fLastRandomScale = m.fRandomScale;
    }
    // Patches retired by the previous cull are closed here, one update after they left the list.
    // This comes before the new cull so that it can reuse their vertex blocks.
    for (int32_t i = 0; i < m.iReleaseCount; ++i) {
        Grass_SPatch* p = m.spRelease[i];
        ReleasePatch(p);
        for (int32_t k = 0; k < m.iPoolCount; ++k)
            if (!m.spFree[k]) {
                m.spFree[k] = p;
                m.iFreeCount += 1;
                break;
            }
    }
    m.iReleaseCount = 0;
    GrassRender_vCullAndSortPatches();

    if (m.spOrthoCamera) {
        // Centres the camera over a 20 x 20 square that starts at the lowest listed corner: fMinX
        // = 100 puts the eye at 110 and covers 100 to 120. It needs the bounds of the cull just
        // done.
        const float half = kOrthoSize * 0.5f;
        float eye[4] = {m.fMinX + half, m.fOrthoHeight, m.fMinZ + half, 1.0f};
        float target[4] = {eye[0], 0.0f, eye[2], 1.0f};
        // The view is straight down, so a side vector fixes how the picture is turned; the texture
        // matrix relies on that orientation.
        float side[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        Camera_SetCameraPositionAndTargetWithSideVector(m.spOrthoCamera, eye, target, side);
        if (m.ucRebuildTexture) GrassOrtho_vBuildTexture();
    }
    float dir[4] = {};
    Wind_GetDirection(dir);
    Grass_vComputeSway(dir[0], dir[2], Wind_GetPhysicsSpeed());
}

int Grass_iPatchCompareFunc(const void* a, const void* b) {
    const Grass_SPatch* pa = *static_cast<Grass_SPatch* const*>(a);
    const Grass_SPatch* pb = *static_cast<Grass_SPatch* const*>(b);
    // Farthest first; equal distances order the first as the nearer.
    return pa->fDistanceSq > pb->fDistanceSq ? -1 : 1;
}

void GrassRender_vCullAndSortPatches() {
    Grass_SGrassMgr& m = M();
    // Two lists alternate: the one filled last time becomes the source of patches to reuse, while
    // the other is filled now.
    const int32_t previous = m.iCurrentList;
    m.iCurrentList ^= 1;
    Grass_SPatch** list = m.aspVisible[m.iCurrentList];
    m.aiVisibleCount[m.iCurrentList] = 0;
    // Marks the old patches as unseen. Those picked again get the mark back, and the ones still
    // unmarked at the end are retired.
    for (int32_t i = 0; i < m.aiVisibleCount[previous]; ++i) m.aspVisible[previous][i]->ucVisible = 0;
    m.fMinX = m.fMinZ = 10000.0f;
    m.fMaxX = m.fMaxZ = -10000.0f;
    RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx;
    if (!ctx || !ctx->spCamera || !list) return;
    const CA_SCamera* cam = ctx->spCamera;
    const float dirY = cam->CameraMtx[2][1];
    // Uses the vertical part of the camera's axis. With the default limits, -0.36 gives 0, -0.18
    // gives 0.5 and 0 gives 1.
    m.fTiltFade = std::clamp((dirY - m.fTiltLow) / (m.fTiltHigh - m.fTiltLow), 0.0f, 1.0f);

    const float camX = cam->CameraMtx[3][0], camY = cam->CameraMtx[3][1], camZ = cam->CameraMtx[3][2];
    const float sx = std::floor(camX / kGrassCellSize) * kGrassCellSize;
    const float sz = std::floor(camZ / kGrassCellSize) * kGrassCellSize;
    const int32_t cx = F2I32((sx - float(m.sOriginX)) / kGrassCellSize);
    const int32_t cz = F2I32((sz - float(m.sOriginZ)) / kGrassCellSize);
    // The scan runs n cells to either side of the camera's cell, and the added 1 gives it a margin
    // beyond the reach.
    const int32_t n = F2I32(1.0f + m.fReach / kGrassCellSize);
    const float (*mv)[4] = ctx->ModelViewMtx;
    for (int32_t ix = cx - n; ix <= cx + n; ++ix)
        for (int32_t iz = cz - n; iz <= cz + n; ++iz) {
            if (ix < 0 || iz < 0 || ix >= m.sGridWidth || iz >= m.sGridHeight || !m.pCellTable) continue;
            const int32_t index = BE16(m.pCellTable + 2 * (size_t(iz) * size_t(m.sGridWidth) + size_t(ix)));
            // A negative cell value or one past the records means no grass here.
            // GrassRender_vAddPatchToRenderList reads the same cell without testing again, so it
            // depends on this check.
            if (index < 0 || uint32_t(index) >= m.uiPatchCount) continue;
            const uint8_t* r = m.pPatchDescriptors + 12 * size_t(index);
            // Ground heights are stored in 1/72 units: 144 means 2.0.
            const float low = float(BE16(r)) / 72.0f, high = float(BE16(r + 2)) / 72.0f;
            const float wx = float(m.sOriginX) + kGrassCellSize * float(ix) + 1.25f;
            // Middle between the lowest ground and the blade tips on the highest. With low 1, high
            // 2 and blades of 0.13 the centre is 1.565 and the half height below is 0.565.
            const float wy = (m.fGrassHeight + low + high) * 0.5f;
            const float wz = float(m.sOriginZ) + kGrassCellSize * float(iz) + 1.25f;
            const float half = (m.fGrassHeight + high - low) * 0.5f;
            OL_SSphere v;
            v.x = wx * mv[0][0] + wy * mv[1][0] + wz * mv[2][0] + mv[3][0];
            v.y = wx * mv[0][1] + wy * mv[1][1] + wz * mv[2][1] + mv[3][1];
            v.z = wx * mv[0][2] + wy * mv[1][2] + wz * mv[2][2] + mv[3][2];
            // 3.125 is 1.25 squared, twice: the squared half diagonal of the cell. With the half
            // height added, the sphere encloses the whole patch.
            v.r = std::sqrt(3.125f + half * half) * cam->fZoomFactor;
            const OL_EBoundingVolumeResult result = OL_eTestBoundingSphere(&v, ctx, OL_BV_NORMAL);
            if (result == OL_BV_OUTSIDE) continue;
            const float dx = wx - camX, dy = wy - camY, dz = wz - camZ;
            GrassRender_vAddPatchToRenderList(ix, iz, dx * dx + dy * dy + dz * dz, result);
        }
    // Stored after the loop because adding a patch compares the old levels with the terrain's to
    // decide on reuse. Stored earlier, a change of level would go unnoticed and old geometry would
    // stay.
    m.aiWidthLevel[0] = Ter_gTerrainRendererMgr.aiWidthLevel[0];
    m.aiWidthLevel[1] = Ter_gTerrainRendererMgr.aiWidthLevel[1];
    std::qsort(list, size_t(m.aiVisibleCount[m.iCurrentList]), sizeof(Grass_SPatch*), &Grass_iPatchCompareFunc);
    // Unseen patches are queued here, not freed; the next Grass_vUpdate closes them.
    for (int32_t i = 0; i < m.aiVisibleCount[previous]; ++i) {
        Grass_SPatch* p = m.aspVisible[previous][i];
        if (!p->ucVisible && m.iReleaseCount < m.iPoolCount) {
            p->iListed = 0;
            m.spRelease[m.iReleaseCount++] = p;
        }
    }
    m.aiVisibleCount[previous] = 0;
    m.ucForceRebuild = 0;
}

void GrassRender_vAddPatchToRenderList(int x, int z, float distanceSquared, int32_t) {
    // Lists one cell, reusing last time's patch if it can and building a new one otherwise. A
    // changed terrain width level or the force flag rules out reuse, since the finished geometry
    // would no longer fit.
    Grass_SGrassMgr& m = M();
    const float cornerX = float(m.sOriginX) + kGrassCellSize * float(x);
    const float cornerZ = float(m.sOriginZ) + kGrassCellSize * float(z);
    const int32_t previous = m.iCurrentList ^ 1;
    Grass_SPatch* patch = nullptr;
    const bool sameLevels = m.aiWidthLevel[0] == Ter_gTerrainRendererMgr.aiWidthLevel[0] &&
                            m.aiWidthLevel[1] == Ter_gTerrainRendererMgr.aiWidthLevel[1];
    if (sameLevels && !m.ucForceRebuild)
        for (int32_t i = 0; i < m.aiVisibleCount[previous]; ++i) {
            Grass_SPatch* p = m.aspVisible[previous][i];
            // Exact float comparison works because both corners come from the same expression with
            // the same whole numbers.
            if (p->fX == cornerX && p->fZ == cornerZ) {
                patch = p;
                break;
            }
        }
    if (!patch) {
        const int32_t index = BE16(m.pCellTable + 2 * (size_t(z) * size_t(m.sGridWidth) + size_t(x)));
        const uint8_t* record = m.pPatchDescriptors + 12 * size_t(index);
        // The cast to unsigned keeps counts above 32767 positive, as BE16 returns a signed value.
        const int32_t blades = uint16_t(BE16(record + 4));
        // Bytes needed, in the pool's 16-byte units: 10 rows and 100 blades give (1280 + 3200 +
        // 128) / 16 = 288.
        const long need = (long(m.iRowsPerPatch) * 128 + long(blades) * 32 + 128) / 16;
        patch = GrassPatch_spGetUnusedPatch(need);
        if (!patch) return;  // no patch large enough is free: the cell waits for a later frame
        patch->fX = cornerX;
        patch->fZ = cornerZ;
        patch->pRecord = record;
        // The geometry is written into the patch's own vertex block, and the capacity goes along
        // as its limit. The record pointer refers to the chunk, so the chunk must outlive the
        // patch.
        SD_SInitShaderObjectData_Grass init{const_cast<uint8_t*>(record), patch->spVertices, patch->iCapacity, cornerX,
                                            cornerZ, m.fGrassHeight, int16_t(index)};
        SD_vShaderObject_Grass_Static_Init(&patch->sObject, &init);
        patch->ucBuilt = 1;
    }
    patch->ucVisible = 1;
    patch->iListed = 1;
    patch->fDistanceSq = distanceSquared;
    Grass_SPatch** list = m.aspVisible[m.iCurrentList];
    if (m.aiVisibleCount[m.iCurrentList] < m.iPoolCount) list[m.aiVisibleCount[m.iCurrentList]++] = patch;
    // The minimum corner later places both the overhead camera and the texture matrix.
    m.fMinX = std::min(m.fMinX, cornerX);
    m.fMinZ = std::min(m.fMinZ, cornerZ);
    m.fMaxX = std::max(m.fMaxX, cornerX);
    m.fMaxZ = std::max(m.fMaxZ, cornerZ);
}

// ---- drawing -------------------------------------------------------------------------------------------

namespace {

// The blade combiner. Texture coordinates 0 to 2 come straight from the grass vertices (blade texture,
// grass texture from above, shadow box). Stage 0: the blade texture's colour times the vertex colour
// (128, so doubled it is 1) and its shape times the distance fade; stage 1: half the ground colour from
// the grass texture, half the blade's; stage 2: the top colour (128, doubled 1) with a highlight of the
// tip colour, which the camera-tilt fade takes to nothing when the camera looks steeply down. A patch
// that crosses the shadow box adds stage 3 itself, with the constant alpha of konst colour 3.
void SetUpGrassCombiner(bool haveBlade) {
    const Grass_SGrassMgr& m = M();
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(3);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetTexCoordGen(GX_TEXCOORD1, GX_TG_MTX2x4, GX_TG_TEX1, GX_IDENTITY);
    GXSetTexCoordGen(GX_TEXCOORD2, GX_TG_MTX2x4, GX_TG_TEX2, GX_IDENTITY);
    // Limits to 0..1 and rounds to the nearest byte. The default tip colour 111 at full tilt fade
    // gives 111 x 0.25 = 27.75, so 28, which stage 2 then doubles.
    auto byte = [](float f) { return uint8_t(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
    const uint8_t top = byte(m.afColourFactors[0]), tip = byte(m.afColourFactors[1] * 0.25f);
    const uint8_t mix = byte(m.afColourFactors[2]);
    // One constant does two jobs: its colour is the top colour of stage 2, and its alpha is the
    // mixing weight of stage 1.
    GXSetTevKColor(GX_KCOLOR1, GXColor{top, top, top, mix});
    GXSetTevColor(GX_TEVREG1, GXColor{tip, tip, tip, 0});
    GXSetTevKColor(GX_KCOLOR3, GXColor{255, 255, 255, 255});
    GXSetNumTevStages(3);
    // Four stages, not three, so that the shadow stage a patch may add finds its swap mode already
    // set.
    for (int i = 0; i < 4; ++i) GXSetTevSwapMode(GXTevStageID(i), GX_TEV_SWAP0, GX_TEV_SWAP0);
    // Stage 0: the blade. Without its texture the blade is a plain ribbon of the vertex colour.
    if (haveBlade) {
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        // A stage computes d + (1 - c) x a + c x b. With a and d zero this is texture times vertex
        // colour; the plain branch below passes the vertex colour through d instead.
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
    } else {
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
    }
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    // Stage 1: the ground's colour under the blade, mixed half and half with the blade's.
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD1, GX_TEXMAP1, GX_COLOR_NULL);
    GXSetTevKColorSel(GX_TEVSTAGE1, GX_TEV_KCSEL_K1_A);
    // Gives (1 - k) x ground + k x blade, with k from the alpha of constant 1.
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_TEXC, GX_CC_CPREV, GX_CC_KONST, GX_CC_ZERO);
    GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    // Stage 2: the top colour and the tip highlight.
    GXSetTevOrder(GX_TEVSTAGE2, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
    GXSetTevKColorSel(GX_TEVSTAGE2, GX_TEV_KCSEL_K1);
    // Blade times top colour plus the tip colour; the doubling in the colour operation applies to
    // the whole sum.
    GXSetTevColorIn(GX_TEVSTAGE2, GX_CC_ZERO, GX_CC_CPREV, GX_CC_KONST, GX_CC_C1);
    GXSetTevAlphaIn(GX_TEVSTAGE2, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    GXSetTevColorOp(GX_TEVSTAGE2, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE2, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    // The shadow stage's constant alpha: the shadow darkens fully.
    GXSetTevKAlphaSel(GX_TEVSTAGE3, GX_TEV_KASEL_K3_A);
}

// The display states own the combiner again after the grass: one textured stage, the global alpha.
void RestoreCombiner() {
    GXSetNumTexGens(1);
    gDisplayStates.uiTextureStateChanges |= DS_CHANGED_TEXTUREHEADER;
    gDisplayStates.uiStateChanges |= DS_CHANGED_GLOBALALPHA | DS_CHANGED_TEV;
    DS_vFlushStateChanges();
}

}  // namespace

void GrassRender_vBuildAndUploadOneTimeData() {
    // Sets what all patches of a frame share: textures, matrices, colours and combiner. It works
    // from the bounds, tilt fade and sway left by the last update, so it must follow that and
    // precede the patches.
    Grass_SGrassMgr& m = M();
    HashString id;
    id.Set(g_xpGrassTextureNames[std::clamp(m.iTextureIndex, 0, 3)]);
    TX_STextureGroup* group = nullptr;
    TX_STextureGroupTexture* blade = nullptr;
    TG_iFindTextureGroupAndTexture(id, &group, &blade, 0, 0);
    // The pointers start as null, so a texture that is not found selects the plain ribbon branch
    // of the combiner.
    const bool haveBlade = group && blade && group->textureExtras;
    if (haveBlade) GXLoadTexObj(&group->textureExtras[uint16_t(blade->slotIndex)].texObj, GX_TEXMAP0);
    GXLoadTexObj(&gGameCubeGrassTextureObj, GX_TEXMAP1);
    // World x and z onto the grass texture's 20 x 20 yards, from the visible area's lowest corner.
    const float inv = 1.0f / kOrthoSize;
    // A point 5 units past fMinX lands at 0.25 on the texture. The area must match the one the
    // overhead camera photographed.
    m.afTextureMtx[0][0] = inv, m.afTextureMtx[0][1] = 0, m.afTextureMtx[0][2] = 0, m.afTextureMtx[0][3] = -m.fMinX * inv;
    m.afTextureMtx[1][0] = 0, m.afTextureMtx[1][1] = 0, m.afTextureMtx[1][2] = inv, m.afTextureMtx[1][3] = -m.fMinZ * inv;
    // Alpha = (fade start + fade length - distance) / fade length.
    const float len = m.fFadeLength > 0.0f ? m.fFadeLength : 1.0f;
    m.afFadeMtx[0][0] = 0, m.afFadeMtx[0][1] = 0, m.afFadeMtx[0][2] = -1.0f / len;
    // With start 9 and length 6 the alpha is 1 at distance 9, 0.5 at 12 and 0 at 15.
    m.afFadeMtx[0][3] = (m.fFadeStart + m.fFadeLength) / len;
    m.afFadeMtx[1][0] = m.afFadeMtx[1][1] = m.afFadeMtx[1][2] = m.afFadeMtx[1][3] = 0;
    m.afColourFactors[0] = float(m.ucTopColour) / 255.0f;
    m.afColourFactors[1] = float(m.ucTipColour) * m.fTiltFade / 255.0f;
    m.afColourFactors[2] = 0.5f;
    m.afColourFactors[3] = 0.0f;
    SetUpGrassCombiner(haveBlade);
    SD_vSetGrassParamsOnce_GC(m.afScroll, m.afColourFactors, m.afTextureMtx, m.afRandom, m.afFadeMtx, m.afScroll[0],
                              m.afScroll[1], m.afSway);
}

namespace {

// The first grass network whose outline holds the point, else the first network; -1 with none.
int32_t NetworkAt(float x, float z) {
    Grass_SGrassMgr& m = M();
    const float point[4] = {x, 0.0f, z, 1.0f};
    // A non-zero winding number means the point is inside. Networks are tried in load order, so
    // the first wins where outlines overlap; height plays no part, as y is set to 0.
    for (int32_t i = 0; i < m.iNumNetworks; ++i)
        if (m.apNetworks[i] && wn_PnPoly(point, m.apNetworks[i], m.apNetworks[i]->count.get()) != 0) return i;
    return m.iNumNetworks > 0 ? 0 : -1;
}

}  // namespace

bool Grass_IsInsideAreaOutline(const float* pos) {
    // Unlike NetworkAt it has no fallback to the first network: a point outside the outlines gives
    // false.
    const Grass_SGrassMgr* m = g_spCurrentGrassMgr;
    if (!pos || !m) return false;
    const float point[4] = {pos[0], 0.0f, pos[2], 1.0f};
    for (int32_t i = 0; i < m->iNumNetworks && i < kGrassMaxNetworks; ++i)
        if (m->apNetworks[i] && wn_PnPoly(point, m->apNetworks[i], m->apNetworks[i]->count.get()) != 0) return true;
    return false;
}

void GrassRender_vDrawPatches() {
    Grass_SGrassMgr& m = M();
    RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx;
    if (!ctx || !ctx->spCamera) return;
    const float cz = ctx->spCamera->CameraMtx[2][2], cx = ctx->spCamera->CameraMtx[2][0];
    // Blends from the sway shape value to 1 as the camera lines up with the axis: with 0.45 and cz
    // = 0.6 the result is 0.45 x 0.4 + 0.6 = 0.78. The next line does the same for x.
    const float w0 = m.afSwayShape[0] * (1.0f - std::fabs(cz)) + std::fabs(cz);
    const float w1 = m.afSwayShape[0] * (1.0f - std::fabs(cx)) + std::fabs(cx);
    const Grass_SPatch* const* list = m.aspVisible[m.iCurrentList];
    // The whole list is drawn once per orientation, farthest patch first in either pass.
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t i = 0; i < m.aiVisibleCount[m.iCurrentList]; ++i) {
            Grass_SPatch* p = const_cast<Grass_SPatch*>(list[i]);
            // Tested at the patch's corner, so a patch across an outline takes a single height for
            // all its blades.
            const int32_t net = NetworkAt(p->fX, p->fZ);
            SD_SGrassRenderParameters& d = m.sDraw;
            d.uiUnused = m.ucDrawColour;
            d.fPatchX = p->fX;
            d.fPatchZ = p->fZ;
            d.fTextureLength = m.fColourFactor;
            d.afAlphaScale[0] = w0;
            d.afAlphaScale[1] = w1;
            d.aiOrder[0] = cz > 0.0f ? 1 : 0;
            d.aiOrder[1] = cx > 0.0f ? 1 : 0;
            d.fGrassHeight = net >= 0 ? m.afNetworkHeight[net] : m.fGrassHeight;
            d.iOrientation = pass;
            SD_vShaderObject_Grass_Type_SetParameters(&d);
            if (p->ucBuilt) SD_vShaderObject_Grass_Static_Render(&p->sObject);
        }
    SD_vShaderObject_Grass_Type_SetParameters(nullptr);
}

void Grass_vRender() {
    Grass_SGrassMgr& m = M();
    // The sway, the list and the bounds come from Grass_vUpdate, which holds under the same camera
    // condition.
    if (!m.spGrasChunk || !m.ucDraw || CameraHolds()) return;
    RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx;
    if (!ctx) return;
    RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
    ter_render::SetWorldMatrix(nullptr);
    ter_render::SetClip(0);
    gDisplayStates.bAlphaTest = 1;
    gDisplayStates.eAlphaFunc = GX_GREATER;
    // Fragments need an alpha of 66 or more. As the distance fade scales alpha, blades thin out
    // and vanish: a texel of 130 is gone at a fade of 0.5.
    gDisplayStates.ucAlphaRef = 65;
    gDisplayStates.uiStateChanges |= DS_CHANGED_ALPHATEST;
    ter_render::SetZUpdate(true);
    ter_render::SetMaterial(ter_render::kMaterialUnfogged);
    // Pending states must reach the hardware before the combiner is set directly, or a later flush
    // could overwrite that setup.
    ter_render::Flush();
    GrassRender_vBuildAndUploadOneTimeData();
    GrassRender_vDrawPatches();
    RestoreCombiner();
    ter_render::SetAlphaTest(true, 255);
    ter_render::SetZUpdate(true);
    ter_render::Flush();
}

void GrassOrtho_vInitRenderCtx() {
    // Builds the small overhead view from which the ground texture is taken. An earlier one is
    // freed first, so repeated calls do not pile up contexts.
    Grass_SGrassMgr& m = M();
    FreeOrtho();
    DS_SDisplayStates& ds = gDisplayStates;
    (void)ds;
    // The widescreen flag is off while the parts are created, so they are set up for a square
    // picture, and it is put back on the one path out.
    const uint8_t wide = gg.widescreen;
    gg.widescreen = 0;
    m.spOrthoCamera = CA_spCreateCamera();
    m.spOrthoFrameBuffer = FB_spCreateFrameBuffer();
    m.spOrthoViewport = VM_spCreateViewport();
    if (m.spOrthoCamera) {
        m.spOrthoCamera->iProjectionType = 1;
        m.spOrthoCamera->fOrthoWidth = kOrthoSize;
        m.spOrthoCamera->fOrthoHeight = kOrthoSize;
        m.spOrthoCamera->fFieldOfView = 60.0f * 3.14159265f / 180.0f;
        m.spOrthoCamera->fNear = 0.1f;
        m.spOrthoCamera->fFar = 4096.0f;
        CA_vUpdateInternalFieldOfViewData(m.spOrthoCamera);
    }
    if (m.spOrthoFrameBuffer) {
        // Must equal the 256 x 256 area that GrassOrtho_vBuildTexture copies.
        m.spOrthoFrameBuffer->fWidth = 256.0f;
        m.spOrthoFrameBuffer->fHeight = 256.0f;
        FB_vUpdateInternalFrameBufferData(m.spOrthoFrameBuffer);
    }
    if (m.spOrthoViewport) {
        m.spOrthoViewport->fX = m.spOrthoViewport->fY = 0.0f;
        m.spOrthoViewport->fWidth = m.spOrthoViewport->fHeight = 1.0f;
        VM_vUpdateInternalViewportRectData(m.spOrthoViewport);
        m.spOrthoViewport->fAspect = 1.0f;
        if (wide) m.spOrthoViewport->fXScale = 1.33333f;
    }
    if (m.spOrthoCamera && m.spOrthoFrameBuffer && m.spOrthoViewport)
        m.spOrthoCtx = RC_spCreateRenderCtx(m.spOrthoCamera, m.spOrthoFrameBuffer, m.spOrthoViewport);
    gg.widescreen = wide;
    if (!m.spOrthoCtx) {
        Diag_Printf("grass: no memory for the grass texture's view; the blades keep their last colours");
        // Frees whichever parts were made. Grass_vUpdate tests the camera alone, so a camera left
        // without its context would set off needless work.
        FreeOrtho();
    }
}

void GrassOrtho_vBuildTexture() {
    // Draws the hole from above with the overhead context, copies the picture into the grass
    // texture, then puts the previous context and the usual depth and alpha states back.
    Grass_SGrassMgr& m = M();
    if (!m.spOrthoCtx || !gGameCubeGrassTexture) return;
    RC_SRenderCtx* previous = RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx;
    RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = m.spOrthoCtx;
    RC_vUpdateRenderCtxScreenMatricesAndInfo(m.spOrthoCtx);
    RC_vPrepareRenderCtx(m.spOrthoCtx);
    // Depth plays no part in this view: layers cover one another in drawing order and the depth
    // buffer is left as it was.
    gDisplayStates.eZFunc = GX_ALWAYS;
    gDisplayStates.bZUpdate = 0;
    gDisplayStates.bAlphaTest = 0;
    gDisplayStates.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE | DS_CHANGED_ALPHATEST;
    DS_vFlushStateChanges();
    // Shows through wherever the hole draws nothing, so blades there pick up this green.
    m.spOrthoCtx->ClearColour[0] = 0.21f;
    m.spOrthoCtx->ClearColour[1] = 0.31f;
    m.spOrthoCtx->ClearColour[2] = 0.1f;
    m.spOrthoCtx->ClearColour[3] = 1.0f;
    RC_vClearRenderCtx(m.spOrthoCtx, RC_CLEAR_COLOUR);
    // The terrain renderer has its own depth-write switch, which is saved, turned off for the
    // overview and restored.
    const uint8_t zWrite = Ter_gTerrainRendererMgr.bZWriteControl;
    Ter_gTerrainRendererMgr.bZWriteControl = 0;
    Ter_RenderHoleForGrassOverview();
    Ter_gTerrainRendererMgr.bZWriteControl = zWrite;
    // Copies the corner of the frame buffer without clearing it. At two bytes per texel the target
    // must hold 131,072 bytes.
    GXSetTexCopySrc(0, 0, 256, 256);
    GXSetTexCopyDst(256, 256, GX_TF_RGB565, GX_FALSE);
    GXCopyTex(gGameCubeGrassTexture, GX_FALSE);
    // Makes later drawing wait for the copy to finish; the call after it drops cached texels of
    // the old picture, which blades would otherwise still show.
    GXPixModeSync();
    GXInvalidateTexAll();
    RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = previous;
    // The previous context may be null, in which case there is nothing to prepare again.
    if (previous) RC_vPrepareRenderCtx(previous);
    gDisplayStates.eZFunc = GX_LEQUAL;
    gDisplayStates.bZUpdate = 1;
    gDisplayStates.bAlphaTest = 1;
    gDisplayStates.eAlphaFunc = GX_GEQUAL;
    gDisplayStates.ucAlphaRef = 255;
    gDisplayStates.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE | DS_CHANGED_ALPHATEST;
    DS_vFlushStateChanges();
}
