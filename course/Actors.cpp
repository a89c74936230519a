// World actors: turning ground pieces, cups, sound emitters, animals walking a path loop, and the test
// of which collidable actor a ball touches.
#include "course/Actors.h"
#include "course/SFX.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "camera/CamUtils.h"
#include "core/GLOBALS.h"
#include "core/Misc.h"
#include "core/UVecFltGC.h"
#include "core/mat44flt.h"
#include "course/TerrainGameData.h"
#include "graphics/ObjectLib.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/base/FloatConv.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBallRadius = 0.0233333f;

// The kind data of a creation record, or null when the record is too short for `need` bytes of them. A
// record from a chunk follows its 8-byte sub-record header, whose size word the kernel's search has
// checked against the chunk; a record made by code (no chunk) is taken as whole.
const uint8_t* KindData(const TBasicChromoS* chromo, uint32_t need) {
    const auto* rec = reinterpret_cast<const uint8_t*>(chromo->record);
    if (chromo->chunk) {
        const uint32_t size = LoadBig<uint32_t>(rec - 4);
        const uint64_t have = size >= 8 ? size - 8 : 0;
        if (have < kActorKindDataOffset + uint64_t(need)) return nullptr;
    }
    return rec + kActorKindDataOffset;
}

float KindFloat(const uint8_t* data, int index) { return LoadBig<float>(data + 4 * index); }

void Rebuild(TBasicActorS* a) {
    float rot[3][4];
    UVecFltGC_mat44fltMultiplyList33(a->Object.LightMtx, a->Object.LocalMtx, rot, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a->Object.WorldMtx[r][c] = rot[r][c];
}

void Identity3(float m[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
}

TObject3DS* FirstModel(const TBasicChromoS* chromo) {
    const TResourceListS* list = chromo->resources;
    if (list && list->count >= 1 && list->entries[0].resource)
        return PtrOf<TObject3DS>(list->entries[0].resource->clientWord);
    return nullptr;
}

// The cup and the sound emitter: id and kind from the record, flags and extra byte 0, the record's
// position, identity rotations.
void PlainInit(TBasicActorS* a, const TBasicChromoS* chromo, TObject3DS* o3d) {
    const TActorRecordS* record = chromo->record;
    a->usActorNumber = uint16_t(record->key.get() & 0xFFFF);
    a->ucKind = record->kind;
    a->uiKindWord = 0;
    a->uiFlags = 0;
    Object_Init(&a->Object, o3d, 0);
    Identity3(a->Object.LightMtx);
    Identity3(a->Object.LocalMtx);
    Identity3(a->Object.WorldMtx);
    Rebuild(a);
    for (int i = 0; i < 3; ++i) a->Object.WorldMtx[3][i] = record->position[i].get();
    a->Object.WorldMtx[3][3] = 1.0f;
}

// The path network of the animal's second resource, or null when it has none or it is not whole.
const TNetwork* PathOf(const TBasicChromoS* chromo) {
    const TResourceListS* list = chromo->resources;
    if (!list || list->count < 2 || !list->entries[1].resource) return nullptr;
    const TStreamData* r = list->entries[1].resource.get();
    if (r->dataSize < kNetworkChunkHeaderSize + sizeof(TNetwork)) return nullptr;
    const auto* net = reinterpret_cast<const TNetwork*>(r->data.get() + kNetworkChunkHeaderSize);
    const int32_t n = net->count.get();
    if (n <= 0 || uint64_t(kNetworkChunkHeaderSize) + sizeof(TNetwork) + uint64_t(n) * sizeof(TNetworkNode) > r->dataSize)
        return nullptr;
    // Every node's first link must name a node, or the walk along the loop would leave it.
    for (int32_t i = 0; i < n; ++i) {
        const int32_t next = net->nodes()[i].neighbour[0].get();
        if (next < 0 || next >= n) return nullptr;
    }
    return net;
}

void NodePos(const TNetwork* net, int32_t i, float out[4]) {
    const TNetworkNode& node = net->nodes()[i];
    for (int k = 0; k < 3; ++k) out[k] = node.pos[k].get();
    out[3] = 0.0f;
}

int32_t NextNode(const TNetwork* net, int32_t i) { return net->nodes()[i].neighbour[0].get(); }

TGD_TerrainInfo* Terrain() { return Ter_gTerrainGameDataMgr.GetTGD(); }

float GroundAt(float x, float y, float z) {
    TGD_TerrainInfo* tgd = Terrain();
    if (!tgd) return Ter_kNoGround;
    const float p[4] = {x, y, z, 1.0f};
    return Ter_GetSupportingGroundTriangle(tgd, p, nullptr, nullptr, nullptr, nullptr);
}

bool HasGround(float h) { return h > Ter_kNoGround + 1.0f; }

struct Transition {
    int32_t from, target, next;
    float reach, then;
};
constexpr Transition sIdleActionAnimationTransitionTable[6] = {
    {0, 3, 1, 0.5f, 0.0f}, {1, 3, 2, 1.0f, 0.0f}, {2, 3, 3, 1.0f, 0.5f},
    {3, 0, 2, 0.5f, 1.0f}, {2, 0, 1, 0.0f, 1.0f}, {1, 0, 0, 0.0f, 0.5f},
};

void AnimateTowardsTarget(TAnimalActorS* a, float dt) {
    if (a->frame == a->targetFrame) {
        a->phase = ActAnimal_Wave(a->frame == 0 ? a->idleRate : a->actionRate, a->ticks);
        return;
    }
    for (const Transition& t : sIdleActionAnimationTransitionTable) {
        if (t.from != a->frame || t.target != a->targetFrame) continue;
        const float step = (a->frame == 2 || a->frame == 3 ? 6.0f : 4.0f) * dt;
        if (a->phase < t.reach) a->phase = std::min(a->phase + step, t.reach);
        else if (a->phase > t.reach) a->phase = std::max(a->phase - step, t.reach);
        if (std::fabs(a->phase - t.reach) <= 0.01f) {
            a->frame = t.next;
            a->phase = t.then;
            a->ticks = 0;
        }
        return;
    }
}

void Animate(TAnimalActorS* a, float dt) {
    switch (a->animStyle) {
        case 3: a->phase = ActAnimal_Wave(a->idleRate, a->ticks); break;
        case 0: {
            const float v = ActAnimal_Wave(a->idleRate, a->ticks);
            if (v < 0.5f) {
                a->frame = 0;
                a->phase = 2.0f * v;
            } else {
                a->frame = 1;
                a->phase = 2.0f * (v - 0.5f);
            }
            break;
        }
        case 1:
            if ((a->frame == 0 && a->targetFrame == 0) || (a->frame >= 3 && a->targetFrame == 3) || a->frame > 3) {
                if (a->frame >= 3) {
                    a->phase += 5.0f * a->actionRate * dt;
                    // A phase that cannot be counted down (not finite) stops at the end of the cycle.
                    if (!std::isfinite(a->phase)) a->phase = 0.0f;
                    while (a->phase > 1.0f) {
                        a->frame = a->frame >= 7 ? 3 : a->frame + 1;
                        a->phase -= 1.0f;
                    }
                } else {
                    a->phase = ActAnimal_Wave(a->idleRate, a->ticks);
                }
                break;
            }
            AnimateTowardsTarget(a, dt);
            break;
        case 2: AnimateTowardsTarget(a, dt); break;
        default: break;
    }
}

}  // namespace

float ActAnimal_Wave(float rate, uint32_t ticks) {
    if (!std::isfinite(rate) || !(rate > 0.0f) || rate > 100.0f) return 0.5f;
    const uint32_t m = FloatToInt<uint32_t>(50.0f * (0.01f + 1.0f / rate));
    if (m == 0) return 0.5f;
    return 0.5f + 0.5f * std::sin(2.0f * kPi * rate * 0.02f * float(ticks % m));
}

// ---- simple ground ----------------------------------------------------------------------------------------

int32_t ActSimpleGround_SimpleGroundExeCmd(TCmdID cmd, TBasicActorS* actor, intptr_t a, intptr_t b) {
    auto* g = reinterpret_cast<TActSimpleGroundS*>(actor);
    switch (cmd) {
        case kCmdSize: return 368;
        case kCmdInit: {
            ActBase_BasicInit(actor, a);
            const uint8_t* data = KindData(reinterpret_cast<const TBasicChromoS*>(a), 4);
            if (!data)
                Diag_Printf("actors: ground record %u is too short for its spin; it does not turn",
                            unsigned(actor->usActorNumber));
            g->spinSpeed = data ? KindFloat(data, 0) : 0.0f;
            return 0;
        }
        case kCmdDraw: return ActBase_BasicExeCmd(cmd, actor, a, b);
        case kCmdClose: return 0;
        case kCmdUpdate: {
            float m[4][4], out[3][4];
            mat44flt_EulerAngles(2.0f * kPi * g->spinSpeed / 360.0f / 60.0f, 0.0f, 0.0f, m);
            UVecFltGC_mat44fltMultiplyList33(m, actor->Object.LocalMtx, out, 3);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) actor->Object.LocalMtx[r][c] = out[r][c];
            Rebuild(actor);
            return 0;
        }
        case kCmdReserved: return 0;
        default: return -1;
    }
}

// ---- cup and sound emitter --------------------------------------------------------------------------------

void ActCup_BasicInit(TCupActor* actor, const TBasicChromoS* chromo) {
    PlainInit(&actor->base, chromo, FirstModel(chromo));
}

void ActSndEmitter_BasicInit(TSndEmitterActor* actor, const TBasicChromoS* chromo) {
    PlainInit(&actor->base, chromo, nullptr);
}

int32_t ActCup_CupExeCmd(TCmdID cmd, TBasicActorS* actor, intptr_t a, intptr_t) {
    switch (cmd) {
        case kCmdSize: return 328;
        case kCmdInit: ActCup_BasicInit(reinterpret_cast<TCupActor*>(actor), reinterpret_cast<const TBasicChromoS*>(a)); return 0;
        case kCmdDraw:
            if (actor->Object.spObject3D) Object_vAddObjectToDisplayList(&actor->Object);
            return 0;
        default: return 0;
    }
}

int32_t ActSndEmitter_SndEmitterExeCmd(TCmdID cmd, TBasicActorS* actor, intptr_t a, intptr_t) {
    switch (cmd) {
        case kCmdSize: return 328;
        case kCmdInit:
            ActSndEmitter_BasicInit(reinterpret_cast<TSndEmitterActor*>(actor), reinterpret_cast<const TBasicChromoS*>(a));
            return 0;
        case kCmdUpdate: return 0;
        default: return -1;
    }
}

// ---- animals ----------------------------------------------------------------------------------------------

void ActAnimal_BasicInit(TAnimalActorS* a, const TBasicChromoS* chromo) {
    ActBase_BasicInit(&a->base, reinterpret_cast<intptr_t>(chromo));
    const uint8_t* data = KindData(chromo, 44);
    a->baseKind = data ? 0 : 1;
    if (!data) {
        Diag_Printf("actors: animal record %u is too short for its fields; it acts as a plain actor",
                    unsigned(a->base.usActorNumber));
        std::memset(reinterpret_cast<uint8_t*>(a) + sizeof(TBasicActorS), 0, sizeof(TAnimalActorS) - sizeof(TBasicActorS));
        a->baseKind = 1;
        a->animStyle = 4;
        return;
    }
    float f[11];
    for (int i = 0; i < 11; ++i) f[i] = KindFloat(data, i);
    a->topSpeed = f[0];
    a->idleRate = f[1];
    a->actionRate = f[2];
    a->restTime = f[3];
    a->restRange = f[4];
    a->moveTime = f[5];
    a->pathPos = f[6];
    a->heightOffset = f[7];
    a->speed = 0.0f;
    a->accel = 2.0f * a->topSpeed;
    a->restTimer = a->moveTimer = 0.0f;
    a->frame = a->targetFrame = 0;
    a->ticks = 0;
    a->moving = 0;
    a->phase = 0.5f;

    TObject3DS* o3d = a->base.Object.spObject3D;
    if (!o3d) {
        a->animStyle = 4;
    } else {
        // The two animation flag bytes of the model's first detail element (morph element, frame kinds).
        const OL_SElement* e = o3d->spDetailElements[0];
        const uint8_t A = e ? OL_ucElementByte(e, kOLElemFlags38) : 0;
        const uint8_t B = e ? OL_ucElementByte(e, kOLElemFlags40) : 0;
        if (!(A & 1)) a->animStyle = 4;
        else if (A & 2) a->animStyle = 2;
        else if (B & 1) a->animStyle = 0;
        else if (B & 2) a->animStyle = 1;
        else a->animStyle = 3;
    }
    a->path = PathOf(chromo);

    a->followGround = 0;
    if (a->path) {
        for (int32_t i = 0; i < a->path->count.get(); ++i) {
            float p[4];
            NodePos(a->path, i, p);
            const float h = GroundAt(p[0], p[1] + 10.0f, p[2]);
            if (!HasGround(h)) continue;
            a->followGround = p[1] - h < 0.5f && a->heightOffset != -999.0f ? 1 : 0;
            break;
        }
    }
    if (a->heightOffset == -999.0f) a->heightOffset = 0.0f;

    constexpr float kDegToRad = 0.0174533f;
    mat44flt_EulerAngles(f[9] * kDegToRad, f[8] * kDegToRad, f[10] * kDegToRad, a->base.Object.LocalMtx);
    Identity3(a->base.Object.LightMtx);
    Rebuild(&a->base);

    if (a->path) {
        ActAnimal_SetWorldMatrix(a, 0.0f);
    } else {
        const TActorRecordS* record = chromo->record;
        a->base.Object.WorldMtx[3][0] = record->position[0].get();
        a->base.Object.WorldMtx[3][1] = record->position[1].get() + a->heightOffset;
        a->base.Object.WorldMtx[3][2] = record->position[2].get();
        a->base.Object.WorldMtx[3][3] = 1.0f;
    }
    ActAnimal_NormalizeSpeed(a);
}

void ActAnimal_NormalizeSpeed(TAnimalActorS* a) {
    if (!a->path) return;
    const int32_t n = a->path->count.get();
    double total = 0.0;
    int32_t node = 0;
    for (int32_t step = 0; step < n; ++step) {
        const int32_t next = NextNode(a->path, node);
        float p[4], q[4];
        NodePos(a->path, node, p);
        NodePos(a->path, next, q);
        const float dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
        const float d2 = dx * dx + dy * dy + dz * dz;
        total += std::isfinite(d2) ? std::sqrt(d2) : FLT_MAX;
        node = next;
    }
    const float length = float(std::min<double>(total, FLT_MAX));
    // A loop of length 0 (or one that is not finite) counts as no path.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        a->path = nullptr;
        return;
    }
    a->topSpeed /= length;
    a->accel /= length;
}

void ActAnimal_SetWorldMatrix(TAnimalActorS* a, float) {
    if (!a->path) return;
    if (!std::isfinite(a->pathPos)) a->pathPos = 0.0f;
    a->pathPos -= std::floor(a->pathPos);
    if (a->pathPos >= 1.0f) a->pathPos = 0.0f;
    const int32_t n = a->path->count.get();
    const float np = float(n) * a->pathPos;
    int32_t i = std::clamp(FloatToInt<int32_t>(std::floor(np)), 0, n - 1);
    const float f = np - float(i);
    int32_t start = i - 2;
    if (start < 0) start += n;
    if (start < 0) start = 0;
    int32_t node = 0;
    for (int32_t s = 0; s < start; ++s) node = NextNode(a->path, node);
    float P[4], A[5][4];
    NodePos(a->path, node, P);
    for (int k = 0; k < 5; ++k) {
        node = NextNode(a->path, node);
        NodePos(a->path, node, A[k]);
    }
    float T[4][4];
    for (int k = 0; k < 4; ++k) {
        const float* prev = k == 0 ? P : A[k - 1];
        float len2 = 0.0f;
        for (int c = 0; c < 3; ++c) {
            T[k][c] = (A[k + 1][c] - prev[c]) / 2.0f;
            len2 += T[k][c] * T[k][c];
        }
        T[k][3] = 0.0f;
        if (len2 > 0.0f) {
            const float inv = 1.0f / std::sqrt(len2);
            for (int c = 0; c < 3; ++c) T[k][c] *= inv;
        }
    }
    float pos[4] = {}, look[4] = {}, fov = 0.0f;
    CamScript_SplineCamerasByPositionAndLook(A[0], A[1], A[2], A[3], T[0], T[1], T[2], T[3], 0.0f, 0.0f, f, pos, look,
                                             &fov);
    if (a->followGround && Terrain()) {
        const float h = GroundAt(pos[0], pos[1] + 10.0f, pos[2]);
        if (HasGround(h)) pos[1] = h;
    }
    pos[1] += a->heightOffset;
    float (&L)[4][4] = a->base.Object.LocalMtx;
    float fwd[3] = {look[0], look[1], look[2]};
    const float fl = std::sqrt(fwd[0] * fwd[0] + fwd[1] * fwd[1] + fwd[2] * fwd[2]);
    if (fl > 0.0f)
        for (float& c : fwd) c /= fl;
    for (int c = 0; c < 3; ++c) L[2][c] = fwd[c];
    if (std::fabs(fwd[1]) < 0.98f) {
        float r[3] = {fwd[2], 0.0f, -fwd[0]};
        const float rl = std::sqrt(r[0] * r[0] + r[2] * r[2]);
        if (rl > 0.0f)
            for (float& c : r) c /= rl;
        for (int c = 0; c < 3; ++c) L[0][c] = r[c];
    }
    L[1][0] = fwd[1] * L[0][2] - fwd[2] * L[0][1];
    L[1][1] = fwd[2] * L[0][0] - fwd[0] * L[0][2];
    L[1][2] = fwd[0] * L[0][1] - fwd[1] * L[0][0];
    Rebuild(&a->base);
    for (int c = 0; c < 3; ++c) a->base.Object.WorldMtx[3][c] = pos[c];
    a->base.Object.WorldMtx[3][3] = 1.0f;
}

void ActAnimal_Simulate(TAnimalActorS* a, int32_t frameTimeBits) {
    float dt;
    std::memcpy(&dt, &frameTimeBits, sizeof dt);
    if (!std::isfinite(dt)) dt = 0.0f;
    dt = std::clamp(dt, 0.0f, 30.0f * gg.secondsPerFrame);
    if (dt == 0.0f) return;
    if (a->path && a->speed != 0.0f) {
        a->pathPos += a->speed * dt;
        ActAnimal_SetWorldMatrix(a, dt);
    }
    if (a->moving) a->speed = std::min(a->speed + a->accel * dt, a->topSpeed);
    else a->speed = std::max(a->speed - a->accel * dt, 0.0f);
    a->moveTimer -= dt;
    if (a->moveTimer <= 0.0f) {
        a->moving = 0;
        if (a->animStyle == 1 || a->animStyle == 2) a->targetFrame = 0;
    }
    a->restTimer -= dt;
    if (a->restTimer <= 0.0f) {
        a->moving = 1;
        a->moveTimer = a->moveTime;
        if (a->animStyle == 1 || a->animStyle == 2) a->targetFrame = 3;
        a->restTimer = a->restTime + a->restRange * Misc_RandFuncg(RANDOM_ANIM);
    }
    a->ticks += FloatToInt<uint32_t>(dt * gg.framesPerSec);
    Animate(a, dt);
}

int32_t ActAnimal_AnimalExeCmd(TCmdID cmd, TBasicActorS* actor, intptr_t a, intptr_t) {
    auto* animal = reinterpret_cast<TAnimalActorS*>(actor);
    if ((cmd == kCmdDraw || cmd == kCmdUpdate) && animal->baseKind) return ActBase_BasicExeCmd(cmd, actor, a, 0);
    switch (cmd) {
        case kCmdSize: return 412;
        case kCmdInit: ActAnimal_BasicInit(animal, reinterpret_cast<const TBasicChromoS*>(a)); return 0;
        case kCmdDraw:
            if (actor->Object.spObject3D) {
                actor->Object.iSonIndex = animal->frame;
                actor->Object.fMorphAmplitude = animal->phase;
                Object_vAddObjectToDisplayList(&actor->Object);
            }
            return 0;
        case kCmdClose: return 0;
        case kCmdUpdate: ActAnimal_Simulate(animal, int32_t(a)); return 0;
        case kCmdReserved: return 0;
        default: return -1;
    }
}

// ---- visual entities --------------------------------------------------------------------------------------

int32_t VisualEntity_BasicExeCmd(TCmdID cmd, TBasicActorS* actor, intptr_t a, intptr_t) {
    switch (cmd) {
        case kCmdSize: return 16;
        case kCmdInit: {
            ActBase_BasicInit(actor, a);
            const auto* chromo = reinterpret_cast<const TBasicChromoS*>(a);
            if (!chromo || !chromo->record) return 0;
            const auto* rec = reinterpret_cast<const uint8_t*>(chromo->record);
            // The instance data run from the record's first byte; a chunk tells how many bytes it holds.
            uint32_t have = kVisualEntityRecordSize;
            if (chromo->chunk) {
                const uint32_t size = LoadBig<uint32_t>(rec - 4);
                have = size >= 8 ? size - 8 : 0;
            }
            VisualEntity_DownloadInstanceSized(rec, have);
            return 0;
        }
        case kCmdDraw:
        case kCmdClose:
        case kCmdUpdate:
        case kCmdReserved: return 0;
        default: return -1;
    }
}

// ---- ball collision ---------------------------------------------------------------------------------------

bool Collision_CheckForBallToActorCollision(int32_t player, const float* ballPos, const float* prevPos,
                                            float* outPoint, float* outNormal, TBasicActorS** outActor) {
    TBasicActorS* best = nullptr;
    float bestD2 = 0.0f, bestCentre[3] = {}, bestR = 0.0f;
    for (TBasicActorS* a = Kernel_ReturnActorList(); a; a = a->spNext) {
        if (a->iID <= 0 || !(a->uiFlags & 0x8)) continue;
        const TObject3DS* o3d = a->Object.spObject3D;
        if (!o3d) continue;  // nothing to touch
        const float R = o3d->fLodRadius;
        float c[3];
        for (int i = 0; i < 3; ++i) c[i] = a->Object.InstanceData[i] + a->Object.WorldMtx[3][i];
        const float dx = ballPos[0] - c[0], dy = ballPos[1] - c[1], dz = ballPos[2] - c[2];
        const float reach = (R + kBallRadius) * (R + kBallRadius);
        const float h2 = dx * dx + dz * dz;
        if (!(h2 < reach) || !(h2 + dy * dy < reach)) continue;
        const float px = prevPos[0] - c[0], py = prevPos[1] - c[1], pz = prevPos[2] - c[2];
        const float d2 = px * px + py * py + pz * pz;
        if (!best || d2 < bestD2) {
            best = a;
            bestD2 = d2;
            std::memcpy(bestCentre, c, sizeof c);
            bestR = R;
        }
    }
    if (!best) return false;
    best->pExeCmd(kCmdReserved, best, player, 0);
    float n[3] = {ballPos[0] - bestCentre[0], ballPos[1] - bestCentre[1], ballPos[2] - bestCentre[2]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 0.0f) {
        for (float& v : n) v /= len;
    } else {
        // A ball at the centre has no direction: it leaves upwards.
        n[0] = 0.0f;
        n[1] = 1.0f;
        n[2] = 0.0f;
    }
    if (outPoint)
        for (int i = 0; i < 3; ++i) outPoint[i] = bestCentre[i] + n[i] * bestR;
    if (outNormal)
        for (int i = 0; i < 3; ++i) outNormal[i] = n[i];
    if (outActor) *outActor = best;
    return true;
}
