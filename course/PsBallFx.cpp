/*
 * Plays the particle effects for a golf ball meeting or leaving the ground, and draws the strip it
 * leaves in sand. The module set-up hashes the effect names and allocates the strip's buffers, and
 * must run before anything here is triggered or drawn; the per-hole set-up then empties the strip.
 * A splash or spray looks up the ground material under the ball, takes an effect id from it and
 * creates that effect, turned to the ball's travel or the player's aim. Splashes also feed the
 * strip, a ring of vertex pairs with a separate ring of indices, which the render call draws each
 * time. One render manager holds the rings and the effects tracked per view.
 */
#include "course/PsBallFx.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "career/GolferBonus.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Misc.h"
#include "core/mat44flt.h"
#include "course/CrACSliderMgr.h"
#include "course/DynObj.h"
#include "course/SFXInternal.h"
#include "course/TerrainGameData.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GamePlayer.h"
#include "graphics/DisplayStates.h"
#include "graphics/GoShaderObject.h"
#include "graphics/RenderCtx.h"
#include "graphics/TextureGroupManager.h"
#include "graphics/ViewController.h"
#include "platform/base/Diag.h"
#include "shot/MaterialTypes.h"
#include "shot/Physics.h"
#include "shot/SwingModel.h"
#include "shot/Wind.h"

// Indexed by combination id. The number is the least impact intensity that starts the effect: id 4
// stays silent at 2.5 and plays at 3.0. An entry without a name has no effect, whatever the
// intensity.
const BallSFXEffectInitS gBallSFXEffectInitData[PARTICLE_COMBO_COUNT] = {
    {nullptr, 0.0f},           {"SandSpray", 0.0f},        {"RoughSpray", 0.0f},      {"WaterSplash", 0.0f},
    {"SandSplash", 3.0f},      {"DarkSandSplash", 3.0f},   {"DustSplash", 3.0f},      {"DarkSandSpray", 0.0f},
    {"Fireworks", 0.0f},       {"BonusX2", 0.0f},          {"BonusX3", 0.0f},         {"BonusX4", 0.0f},
    {"BonusX5", 0.0f},         {"TallRoughSpray", 0.0f},   {"BallExplosion1", 0.0f},  {"BallTrailSpecial", 0.0f},
    {"BarkSplash", 3.0f},      {nullptr, 3.0f},            {"GreenSplash", 2.0f},     {"GreenSplash", 2.0f},
    {"DivotDirtSpray", 0.0f},  {"GrassSprinkle", 0.0f},
};
// Hashed names under the same index as the table above, filled by PsBallFx_InitModule; entries
// without a name stay zero and Definition does not look them up.
TUnion128 gSFXParticleSystemInitData[PARTICLE_COMBO_COUNT];
// Element 0 is rewritten with the boost level at each ball explosion; the others keep these
// values.
float gBallExplosionParams[10] = {0.0f, 0.03f, 0.0f, 0.08f, 0.29f, 0.0f, 0.015f, 0.01f, 0.25f, 0.2f};
// Set by the first leaves splash and cleared by the next spray call, so leaves burst once between
// two strokes however often the ball hits them.
uint8_t gbCollidedWithLeaves = 0;
PsBallFx_SRenderMgr PsBallFx_gRenderMgr;
PsBallFx_SRenderMgr* PsBallFx_gpRenderMgr = &PsBallFx_gRenderMgr;

namespace {

// Marks "no ground found". It is compared for equality, which works because the value is exact in
// a float.
constexpr float kNoGround = -65536.125f;

void* AllocClass1(uint32_t size) {
    QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    QV::TagValuePair align(QV::kTagAlignment, 16, &cls);
    return gGolfAllocator.Alloc(size, align);
}

// Callers also pass -1 on purpose, to get an effect that is not tied to a player.
bool ValidPlayer(PlayerNumber_t p) { return p >= 0 && p <= 3; }

// The view whose active player this is (0 or 1), or -1.
int32_t ViewOf(PlayerNumber_t player) {
    for (int32_t v = 0; v < 2; ++v)
        if (ViewController_GetActivePlayerNumber(v) == player) return v;
    return -1;
}

// Gives null for id 0, for ids outside the table and for entries without a name, so Create needs
// only one test.
TSFXSequencerParamS* Definition(int32_t id) {
    if (id <= 0 || id >= PARTICLE_COMBO_COUNT || !gBallSFXEffectInitData[id].name) return nullptr;
    return SFXHub_FindDefinition(&gSFXParticleSystemInitData[id]);
}

TSFXSequencer* Create(int32_t id, const float* position) {
    TSFXSequencerParamS* d = Definition(id);
    if (!d) return nullptr;
    const float p[4] = {position[0], position[1], position[2], 1.0f};
    return SFXHub_CreateSFX_FromInit(d, SFX_BALL_OWNER, p, nullptr, nullptr, nullptr, 0, 1, nullptr, nullptr);
}

// A uniform float in [0, 1) from random stream 0: 23 random bits as the fraction of a float in [1, 2).
float Random01() {
    // The fixed bits are the exponent of 1.0. Random bits of 0x400000 give 1.5 and so return 0.5;
    // all 23 bits set give a result just below 1.
    const uint32_t bits = 0x3F800000u | (Misc_RandFunc(eRandomType(0)) & 0x7FFFFFu);
    float f;
    std::memcpy(&f, &bits, 4);
    return f - 1.0f;
}

// Height and normal are written even when null is returned: the height is then kNoGround. The
// normal starts as straight up, which is what the caller gets when there is no terrain data.
TGD_MaterialInfo* GroundMaterial(const float* position, float* height, float* normal) {
    TGD_MaterialInfo* m = nullptr;
    float n[4] = {0, 1, 0, 0};
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    const float h = tgd ? Ter_GetSupportingGroundData(tgd, position, &m, n) : kNoGround;
    if (height) *height = h;
    if (normal) std::memcpy(normal, n, 3 * sizeof(float));
    return h == kNoGround ? nullptr : m;
}

// The slope factor serves as a marker here: only a material holding exactly 0.375 takes part in
// ball effects. The equality test is sound because 0.375 is exact in binary. A null material
// counts as no.
bool EffectSurface(const TGD_MaterialInfo* m) { return m && m->fSideSlopeFactor.get() == 0.375f; }
// Splash and spray ids are 32-bit big-endian values at bytes 0 and 8 of the material's field. They
// are not range-checked here; PsBallFx_TriggerParticleCombo turns bad ids into 0.
int32_t SplashCombo(const TGD_MaterialInfo* m) { return LoadBig<int32_t>(m->aucUnused56); }
int32_t SprayCombo(const TGD_MaterialInfo* m) { return LoadBig<int32_t>(m->aucUnused56 + 8); }

// The message carries the address of the local parameter, which is valid only until this function
// returns. A null effect is ignored, so callers can pass on a trigger's result untested.
void SendScale(TSFXSequencer* s, float scale) {
    if (s && s->spInit) SFXSequencerInit_ProcessMessage(s->spInit.get(), 0x15, reinterpret_cast<uintptr_t>(&scale), 0, -1);
}

}  // namespace

int32_t PsBallFx_SurfaceVariant() {
    const float wetMax = 1.4f, wetMin = 0.6f;
    // The limit works out as 1.4 - 0.8 * 0.65 = 0.88: a wet scale of 0.7 gives variant 1, and 1.0
    // gives 0.
    return gCurWetScale < wetMax - (wetMax - wetMin) * 0.65f ? 1 : 0;
}

// ---- module ---------------------------------------------------------------------------------------------

void PsBallFx_InitModule() {
    for (int32_t i = 0; i < PARTICLE_COMBO_COUNT; ++i) {
        gSFXParticleSystemInitData[i] = TUnion128{};
        if (gBallSFXEffectInitData[i].name)
            SH_boComputeHashedStringFromString(&gSFXParticleSystemInitData[i], gBallSFXEffectInitData[i].name);
    }
    PsBallFx_SRenderMgr& r = *PsBallFx_gpRenderMgr;
    // Clearing the whole manager first means that a failed allocation below simply leaves a null
    // pointer, which the drawing and adding code tests for.
    std::memset(&r, 0, sizeof r);
    // The trail's dynamic prelit textured object: 400 vertices, 2 primitives (a wrapped ring's two ranges).
    r.spShader = static_cast<SD_SShaderObject_Dynamic*>(AllocClass1(sizeof(SD_SShaderObject_Dynamic)));
    if (r.spShader) {
        *r.spShader = SD_SShaderObject_Dynamic{};
        r.spShader->eType = SD_PrelitTextured;
        r.spShader->spInterface = &spShaderObjectInterfaces_g[SD_PrelitTextured].Dynamic;
        SD_SInitData_Prelit_Dynamic init{400, 2};
        if (r.spShader->spInterface->Dynamic_Init) r.spShader->spInterface->Dynamic_Init(r.spShader, &init);
    }
    // Sizes for 200 vertices and 600 indices: 200 * 8 bytes of texture coordinates, 200 * 4 of
    // colours, 200 * 12 of positions and 600 * 2 of indices. They must change together with
    // kTrailVertices and kTrailIndices.
    r.pTexCoords = static_cast<float(*)[2]>(AllocClass1(1600));
    r.pColours = static_cast<uint8_t(*)[4]>(AllocClass1(800));
    r.pPositions = static_cast<float(*)[3]>(AllocClass1(2400));
    r.pIndices = static_cast<uint16_t*>(AllocClass1(1200));
    if (r.pTexCoords) {
        // Texture coordinates depend on the slot only, so they are written once. Successive pairs
        // alternate between the two ends of the texture, and as 200 is a multiple of 4 the
        // alternation holds where the ring wraps from vertex 199 to 0.
        static const float kPattern[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int32_t i = 0; i < kTrailVertices; ++i) std::memcpy(r.pTexCoords[i], kPattern[i % 4], sizeof kPattern[0]);
    }
    HashString sandtrl;
    sandtrl.Set("sandtrl");
    TG_iFindTextureGroupAndTexture(sandtrl, &r.spGroup, &r.spTexture, 0, 0);
}

// The shader object's own close runs before its memory is freed. The pointers are cleared
// afterwards, so later add or draw calls stop at their null tests.
void PsBallFx_CloseModule() {
    PsBallFx_SRenderMgr& r = *PsBallFx_gpRenderMgr;
    if (r.spShader) {
        if (r.spShader->spInterface && r.spShader->spInterface->Dynamic_Close)
            r.spShader->spInterface->Dynamic_Close(r.spShader);
        gGolfAllocator.Free(r.spShader, 0);
        r.spShader = nullptr;
    }
    for (void* p : {static_cast<void*>(r.pTexCoords), static_cast<void*>(r.pColours), static_cast<void*>(r.pPositions),
                    static_cast<void*>(r.pIndices)})
        if (p) gGolfAllocator.Free(p, 0);
    r.pTexCoords = nullptr;
    r.pColours = nullptr;
    r.pPositions = nullptr;
    r.pIndices = nullptr;
}

// Empties the strip but keeps the module's buffers. The colours need no clearing, since
// PsBallFx_AddTrailElement writes them for each pair it adds.
void PsBallFx_InitForHole() {
    PsBallFx_SRenderMgr& r = *PsBallFx_gpRenderMgr;
    if (r.pPositions) std::memset(r.pPositions, 0, 2400);
    if (r.pIndices) std::memset(r.pIndices, 0, 1200);
    r.iNextVertex = r.iWrite = r.iOldest = r.iRead = r.iLive = 0;
    std::memset(r.LastPosition, 0, sizeof r.LastPosition);
    std::memset(r.LastDirection, 0, sizeof r.LastDirection);
    if (TSFXSequencerParamS* d = Definition(PARTICLE_COMBO_BALL_EXPLOSION)) SFXSequencerInit_ProcessMessage(d, 0x13, 0, 0, -1);
}

// Drops the tracked effects without ending them. The pointers must not survive the hole, or
// PsBallFx_RenderTrails would read effects that are gone.
void PsBallFx_DeInitForHole() {
    PsBallFx_SRenderMgr& r = *PsBallFx_gpRenderMgr;
    r.apBallTrail[0] = r.apBallTrail[1] = nullptr;
    r.apSprinkle[0] = r.apSprinkle[1] = nullptr;
}

// ---- combinations ---------------------------------------------------------------------------------------

TSFXSequencer* PsBallFx_TriggerParticleCombo(int32_t id, const float* position, PlayerNumber_t player,
                                             float intensity, uint8_t faceTravel) {
    // The id comes from the materials: anything outside the table counts as no effect.
    if (id < 0 || id >= PARTICLE_COMBO_COUNT) id = 0;
    // The intensity test is inclusive and is written negated so that a NaN is refused as well.
    // Null therefore means no effect: id 0, no position, too weak an impact, or an effect that
    // could not be created.
    if (id == 0 || !position || !(intensity >= gBallSFXEffectInitData[id].threshold)) return nullptr;
    TSFXSequencer* s = Create(id, position);
    if (!s) return nullptr;
    const float* colour = nullptr;
    if (id == PARTICLE_COMBO_SAND_SPRAY || id == PARTICLE_COMBO_SAND_SPLASH)
        colour = CrACDBManager::GetSFXColor(0);
    else if (id == PARTICLE_COMBO_ROUGH_SPRAY || id == PARTICLE_COMBO_TALL_ROUGH_SPRAY)
        colour = CrACDBManager::GetSFXColor(8);
    // Only the sand and rough ids listed above receive a colour from the database; the others keep
    // the one in their definition.
    if (colour)
        SFXSequencerInit_ProcessMessage(s->spInit.get(), 0x10, reinterpret_cast<uintptr_t>(colour),
                                        s->spInit->flags.get(), -1);
    // Turns the effect about the vertical: pitch and bank are taken from its present matrix and
    // only the heading is replaced. Player -1 skips this and leaves the orientation as created.
    if (ValidPlayer(player)) {
        float heading, pitch, bank;
        mat44flt_ExtractEulerAngles(s->Local, &heading, &pitch, &bank);
        if (faceTravel) {
            const float* v = GetGamePlayerCoreShotInfo(player)->ball.velocity;
            // A ball moving along +z gives heading 0, and one moving along +x gives a quarter
            // turn, -atan2(-1, 0) = pi/2.
            heading = -std::atan2(-v[0], v[2]);
        } else {
            heading = -GetGamePlayerCoreShotInfo(player)->aimAngle;
        }
        float m[4][4];
        mat44flt_EulerAngles(heading, pitch, bank, m);
        // Only the three rotation rows are copied; row 3 holds the position and must stay as
        // created.
        for (int r = 0; r < 3; ++r) std::memcpy(s->Local[r], m[r], sizeof s->Local[r]);
    }
    return s;
}

void PsBallFx_TriggerSplash(const float* position, PlayerNumber_t player) {
    if (!position || !ValidPlayer(player)) return;
    float normal[3];
    TGD_MaterialInfo* m = GroundMaterial(position, nullptr, normal);
    float pos[4] = {position[0], position[1], position[2], 1.0f};
    // Without a material the ball still leaves a dent but plays no effect. A material that is not
    // an effect surface, tested next, gets neither.
    if (!m) {
        DynObj_AddTerrainDent(pos, player);
        return;
    }
    if (!EffectSurface(m)) return;
    // A splash into water or sand counts as this shot's landing there.
    if (GolferBonus_t* b = GM_GetGolferBonus(player)) {
        const uint32_t lieClass = m->uiLieID.get();
        if (lieClass == 7 || lieClass == 16) b->landedInWater = 1;
        if (lieClass == 6) b->landedInSand = 1;
    }
    gg.ballFxSurfaceVariant = PsBallFx_SurfaceVariant();
    const float* v = GetGamePlayerCoreShotInfo(player)->ball.velocity;
    // The intensity is the speed along the ground normal, so a glancing hit counts for little. On
    // level ground a velocity of (3, -4, 0) gives 4 and passes a threshold of 3; (6, -2, 0) is
    // faster but gives only 2.
    const float intensity = std::fabs(normal[0] * v[0] + normal[1] * v[1] + normal[2] * v[2]);
    int32_t combo = SplashCombo(m);
    // The first leaves hit plays and sets the flag; later ones become id 0, which plays nothing.
    if (combo == PARTICLE_COMBO_LEAVES) {
        if (gbCollidedWithLeaves) combo = 0;
        gbCollidedWithLeaves = 1;
    }
    TSFXSequencer* s = PsBallFx_TriggerParticleCombo(combo, pos, player, intensity, 1);
    float scale = 0.1f + 0.4f * Random01();
    // The usual scale lies between 0.1 and 0.5. A previous material of 0 draws again and gives 0.5
    // to 0.9.
    if (GetGamePlayerCoreShotInfo(player)->ball.previousMaterial == 0) scale = 0.5f + 0.4f * Random01();
    SendScale(s, scale);
    const GameManager* gm = GameMgr();
    // The game mode may add an effect of its own; 0 means none. It has to pass the same intensity
    // threshold, and its scale is left alone.
    if (GameModeBase* mode = gm ? gm->GetGameMode() : nullptr)
        if (const int32_t extra = mode->TriggerSplash(player)) PsBallFx_TriggerParticleCombo(extra, pos, player, intensity, 1);
    PsBallFx_TriggerTrail(pos, player);
    DynObj_AddTerrainDent(pos, player);
}

void PsBallFx_TriggerSpray(const float* position, PlayerNumber_t player) {
    // Cleared ahead of the tests below, so every call re-arms the leaves burst, even a putt that
    // plays no spray.
    gbCollidedWithLeaves = 0;
    if (!position || !ValidPlayer(player)) return;
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    if (shot->club == kClubPutter) return;
    float pos[4] = {position[0], position[1], position[2], 1.0f};
    float height = 0.0f;
    TGD_MaterialInfo* m = GroundMaterial(position, &height, nullptr);
    // With no material the spray is skipped but the tee step at the end still runs.
    if (m) {
        if (!EffectSurface(m)) return;
        gg.ballFxSurfaceVariant = PsBallFx_SurfaceVariant();
        // The intensity is 0, so only combinations with a threshold of 0 can play as a spray, and
        // they face along the player's aim.
        TSFXSequencer* s = PsBallFx_TriggerParticleCombo(SprayCombo(m), pos, player, 0.0f, 0);
        SendScale(s, 0.2f + 0.8f * Random01());
    }
    const int32_t lie = GetGamePlayerCoreShotInfo(player)->ball.lie;
    if (m && lie >= 0 && lie <= 4) {
        const uint32_t cls = m->uiLieID.get();
        // A divot needs one of these four lie classes, a club index of 9 or more, and a full or
        // punch shot. It brings the dirt effect, the hole in the ground and the loose divot
        // together.
        if ((cls == 1 || cls == 2 || cls == 5 || cls == 11) && shot->club >= 9 &&
            (shot->shotType == kShotFull || shot->shotType == kShotPunch)) {
            TSFXSequencer* d = PsBallFx_TriggerParticleCombo(PARTICLE_COMBO_DIVOT, pos, player, 0.0f, 0);
            SendScale(d, 0.2f + 0.8f * Random01());
            DynObj_AddShotDivotHole(pos, player);
            DynObj_DivotAdd(pos, player);
        }
    }
    if (lie == 0) DynObj_TeeStruck(player);
}

// ---- the sand trail -------------------------------------------------------------------------------------

void PsBallFx_TriggerTrail(const float* position, int32_t player) {
    // Adds to the strip only on an effect surface of lie class 6, the class that
    // PsBallFx_TriggerSplash counts as sand.
    if (gg.ballTrailBlocked || !position || !ValidPlayer(player)) return;
    TGD_MaterialInfo* m = GroundMaterial(position, nullptr, nullptr);
    if (!EffectSurface(m) || m->uiLieID.get() != 6) return;
    const float* v = GetGamePlayerCoreShotInfo(player)->ball.velocity;
    float d[3] = {v[0], 0.0f, v[2]};
    // A ball moving straight up or down has no direction along the ground, and the division below
    // would be by zero. Otherwise a velocity of (3, -5, 4) has length 5 and becomes (0.6, 0, 0.8).
    if (d[0] == 0.0f && d[2] == 0.0f) return;
    const float len = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    d[0] /= len;
    d[2] /= len;
    PsBallFx_AddTrailElement(0, position, d);
}

namespace {

// Indices are added two at a time, so the read and write positions stay even and the strip can be
// trimmed by pairs.
void AppendPair(PsBallFx_SRenderMgr& r, uint16_t a, uint16_t b, bool isBreak) {
    if (r.iWrite + 2 > kTrailIndices) {
        // The ring restarts with the last two entries, so the strip goes on without a gap; a break then
        // repeats the last entry. The read position stays: the strip is drawn in two ranges until it
        // catches up.
        const uint16_t e598 = r.pIndices[598], e599 = r.pIndices[599];
        r.pIndices[0] = e598;
        r.pIndices[1] = e599;
        r.iWrite = 2;
        if (isBreak) a = e599;
    }
    r.pIndices[r.iWrite++] = a;
    r.pIndices[r.iWrite++] = b;
}

}  // namespace

// Adds one pair of vertices across the direction of travel d, which must be a unit vector along
// the ground, and links it to the strip. The oldest pair gives way when the ring is full.
void PsBallFx_AddTrailElement(int32_t trail, const float* p, const float* d) {
    PsBallFx_SRenderMgr& r = *PsBallFx_gpRenderMgr;
    if (trail != 0 || !r.pPositions || !r.pIndices || !r.pColours) return;
    const float dx = p[0] - r.LastPosition[0], dy = p[1] - r.LastPosition[1], dz = p[2] - r.LastPosition[2];
    // The limit is a squared distance, about 0.03 units. The last position changes only when a
    // point is accepted, so many tiny steps add up until one of them passes.
    if (dx * dx + dy * dy + dz * dz < 0.001f) return;
    std::memcpy(r.LastPosition, p, sizeof r.LastPosition);
    int32_t g = r.iNextVertex;
    // g is the slot of the new pair and h that of the pair before it. At the end of the ring, g =
    // 200 becomes 0 with h = 198, and the next free slot is 2.
    int32_t h = g == 0 ? 198 : g - 2;
    if (g + 2 > kTrailVertices) {
        g = 0;
        h = 198;
        r.iNextVertex = 2;
    } else {
        r.iNextVertex = g + 2;
    }
    float* a = r.pPositions[g];
    float* b = r.pPositions[g + 1];
    // The two vertices lie 0.01 to either side of the point, at right angles to d. For d = (0, 0,
    // 1) they differ from it by -0.01 and +0.01 in x.
    a[0] = p[0] - d[2] * 0.01f;
    a[1] = p[1];
    a[2] = p[2] + d[0] * 0.01f;
    b[0] = p[0] + d[2] * 0.01f;
    b[1] = p[1];
    b[2] = p[2] - d[0] * 0.01f;
    for (int32_t v : {g, g + 1}) {
        r.pColours[v][0] = r.pColours[v][1] = r.pColours[v][2] = 5;
        r.pColours[v][3] = 0;
    }
    bool joins = false;
    if (r.iLive >= 2) {
        const float* hv = r.pPositions[h];
        const float ex = a[0] - hv[0], ey = a[1] - hv[1], ez = a[2] - hv[2];
        const float dot = d[0] * r.LastDirection[0] + d[1] * r.LastDirection[1] + d[2] * r.LastDirection[2];
        // The new pair continues the strip if it lies within about 0.32 units of the previous one
        // (0.1 squared) and the direction has turned by no more than a right angle. Otherwise a
        // break is inserted.
        joins = ex * ex + ey * ey + ez * ez <= 0.1f && dot >= 0.0f;
    }
    std::memcpy(r.LastDirection, d, sizeof r.LastDirection);
    // A break repeats the last old index and the first new one. With h = 10 and g = 12 the strip
    // runs 10, 11, 11, 12, 12, 13; each triangle across the gap names a vertex twice and so has no
    // area.
    if (!joins) AppendPair(r, uint16_t(h + 1), uint16_t(g), true);
    AppendPair(r, uint16_t(g), uint16_t(g + 1), false);
    r.iLive += 2;
    // Once 200 vertices are live, the pair just written has replaced the oldest one, so the oldest
    // mark moves on by a pair, wrapping at the end.
    if (r.iLive > kTrailVertices) {
        r.iLive = kTrailVertices;
        const int32_t old = r.iOldest;
        r.iOldest = (r.iOldest + 2) % kTrailVertices;
        // Drop the strip entries that still name the overwritten pair.
        while (r.iRead != r.iWrite) {
            // Entries go two at a time from the read end until a pair names neither overwritten
            // vertex. Left in place, they would stretch the tail of the strip to the newest point.
            const int32_t i0 = r.pIndices[r.iRead], i1 = r.pIndices[(r.iRead + 1) % kTrailIndices];
            if (i0 != old && i0 != old + 1 && i1 != old && i1 != old + 1) break;
            r.iRead = (r.iRead + 2) % kTrailIndices;
        }
    }
}

// ---- sprinkle and boosted trail -------------------------------------------------------------------------

void PsBallFx_BeginGrassSprinkle(const float* position, PlayerNumber_t player) {
    if (!position || !ValidPlayer(player)) return;
    // The mask keeps the row within the eight wind directions. The row is scaled by a tenth of the
    // wind speed, so a speed of 10 passes it on unchanged.
    const float* w = physicsWindTable[int32_t(physicsWindDirection) & 7];
    float wind[4];
    for (int i = 0; i < 4; ++i) wind[i] = w[i] * physicsWindSpeed * 0.1f;
    TSFXSequencer* s = PsBallFx_TriggerParticleCombo(PARTICLE_COMBO_GRASS_SPRINKLE, position, -1, 0.0f, 0);
    const int32_t view = ViewOf(player);
    // Stored even when null, so an earlier sprinkle of this view is no longer tracked.
    if (view >= 0) PsBallFx_gpRenderMgr->apSprinkle[view] = s;
    if (s) SFXSequencerInit_ProcessMessage(s->spInit.get(), 0x16, reinterpret_cast<uintptr_t>(wind), 0, -1);
}

void PsBallFx_TriggerBallTrail(PlayerNumber_t player, int32_t enable) {
    // A zero enable only means that nothing starts; it does not stop a trail already running.
    // Clubs with an index of 9 or more get no trail either.
    if (!enable || !ValidPlayer(player)) return;
    if (GetGamePlayerCoreShotInfo(player)->club >= 9) return;
    const float* ball = GetGamePlayerCoreShotInfo(player)->ball.position;
    if (TSFXSequencer* e = PsBallFx_TriggerParticleCombo(PARTICLE_COMBO_BALL_EXPLOSION, ball, -1, 0.0f, 0)) {
        const PlayerNumber_t active = ViewController_GetActivePlayerNumber(ViewController_GetCurrentViewControllerID());
        const SW_sSwingData* swing = ValidPlayer(active) ? SW_GetSwingData(active) : nullptr;
        // The boost level comes from the active player of the current view, and is 0 when there is
        // no such player.
        gBallExplosionParams[0] = swing ? float(swing->boostLevel) : 0.0f;
        SFXSequencerInit_ProcessMessage(e->spInit.get(), 0x12, reinterpret_cast<uintptr_t>(gBallExplosionParams), 0, -1);
    }
    TSFXSequencer* t = PsBallFx_TriggerParticleCombo(PARTICLE_COMBO_BALL_TRAIL, ball, -1, 0.0f, 0);
    const int32_t view = ViewOf(player);
    // Tracking it by view lets PsBallFx_RenderTrails keep the effect on the ball. For a player who
    // is in neither view, the effect stays where it was created.
    if (view >= 0) PsBallFx_gpRenderMgr->apBallTrail[view] = t;
}

// First moves each view's boosted trail to its ball, which happens even when there is no sand
// strip to draw, then draws the strip.
void PsBallFx_RenderTrails() {
    PsBallFx_SRenderMgr& r = *PsBallFx_gpRenderMgr;
    for (int32_t v = 0; v < 2; ++v) {
        TSFXSequencer* s = r.apBallTrail[v];
        if (!s) continue;
        // A finished effect is forgotten before its matrix is touched.
        if (s->uiFlags & (SFX_FINISHED | SFX_ALL_DONE)) {
            r.apBallTrail[v] = nullptr;
            continue;
        }
        const PlayerNumber_t p = ViewController_GetActivePlayerNumber(v);
        if (!ValidPlayer(p)) continue;
        const float* ball = GetGamePlayerCoreShotInfo(p)->ball.position;
        for (int j = 0; j < 3; ++j) s->Local[3][j] = ball[j];
    }
    // Vertices come in pairs, so fewer than 3 live ones means at most a single pair, which makes
    // no triangle.
    if (!r.spShader || !r.spShader->spInterface || r.iLive < 3 || !r.pIndices || !r.pPositions) return;
    RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx : nullptr;
    if (!ctx) return;
    // The ring's vertices are in world space.
    std::memset(ctx->ModelMtx, 0, sizeof ctx->ModelMtx);
    for (int i = 0; i < 4; ++i) ctx->ModelMtx[i][i] = 1.0f;
    ctx->bModelIsIdentity = 1;
    RC_vUpdateRenderCtxTransformationMatrices(ctx);
    DS_SDisplayStates& ds = gDisplayStates;
    RC_vModelViewForGX(ctx, ds.PositionMtx);
    std::memcpy(ds.ProjectionMtx, ctx->ProjMtx, sizeof ds.ProjectionMtx);
    // One strip from the read to the write position, or two when the index ring has wrapped.
    static uint16_t indices[kTrailIndices];
    SD_SRefreshPrimitive ranges[2];
    uint16_t count = 0, n = 0;
    // Copies one stretch of the ring to the end of the linear list and records where it starts.
    // With the read position at 590 and the write position at 4, the ranges hold 10 and 4 indices,
    // the second starting at 10. Equal positions add nothing.
    auto range = [&](int32_t from, int32_t to) {
        if (to <= from) return;
        ranges[n++] = {0, count, uint16_t(to - from)};
        for (int32_t i = from; i < to; ++i) indices[count++] = r.pIndices[i];
    };
    if (r.iRead <= r.iWrite) {
        range(r.iRead, r.iWrite);
    } else {
        range(r.iRead, kTrailIndices);
        range(0, r.iWrite);
    }
    if (n == 0) return;
    // These three states are put back after drawing. The blend settings and the texture are not,
    // so later drawing that depends on them has to set its own.
    const GXCompare zFunc = ds.eZFunc;
    const uint8_t zUpdate = ds.bZUpdate;
    const uint32_t material = ds.uiMaterialFlags;
    ds.eZFunc = GX_LEQUAL;
    // The strip is tested against the depth buffer but does not write to it, so it hides nothing
    // drawn later.
    ds.bZUpdate = 0;
    ds.uiMaterialFlags = DS_MATERIAL_TEXTURED | DS_MATERIAL_BLEND;
    ds.eBlendMode = GX_BM_BLEND;
    ds.eBlendSrc = GX_BL_SRCALPHA;
    ds.eBlendDst = GX_BL_INVSRCALPHA;
    ds.spTextureGroup = r.spGroup;
    ds.spTexture = r.spTexture;
    // The fields above are only a record; the change bits tell the flush which of them to apply,
    // so each changed state needs its bit.
    ds.uiTextureStateChanges |= DS_CHANGED_TEXTURE;
    ds.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE | DS_CHANGED_BLEND | DS_CHANGED_TEV |
                         DS_CHANGED_MATRICES | DS_CHANGED_VIEWPORT;
    DS_vFlushStateChanges();
    SD_SRefreshData_Prelit refresh{};
    refresh.uiCount = n;
    // All the ring's vertices are handed over, live or not; the index ranges decide which of them
    // are drawn.
    refresh.uiVertexCount = kTrailVertices;
    refresh.spPrimitives = ranges;
    refresh.pIndices = indices;
    refresh.pPositions = &r.pPositions[0][0];
    refresh.pColours = &r.pColours[0][0];
    refresh.pTexCoords = &r.pTexCoords[0][0];
    if (r.spShader->spInterface->Dynamic_Refresh) r.spShader->spInterface->Dynamic_Refresh(r.spShader, &refresh, 1);
    if (r.spShader->spInterface->Dynamic_Render) r.spShader->spInterface->Dynamic_Render(r.spShader);
    // Restoring the fields needs its own change bits and flush, or the strip's depth and material
    // settings would stay in force for what is drawn next.
    ds.eZFunc = zFunc;
    ds.bZUpdate = zUpdate;
    ds.uiMaterialFlags = material;
    ds.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE | DS_CHANGED_TEV;
    DS_vFlushStateChanges();
}
