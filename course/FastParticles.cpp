// The fast-particle engine: creating a system inside its effect instance, bursts and dispersion, ageing
// and finishing, effect and object particles, and the texture answer the particle shader reads.
#include "course/FastParticles.h"

#include <cmath>
#include <cstring>

#include "core/Misc.h"
#include "core/mat44flt.h"
#include "course/SFXInternal.h"
#include "course/SFXParticleSystem.h"
#include "course/TerrainGameData.h"
#include "graphics/Camera.h"
#include "graphics/DisplayStates.h"
#include "graphics/GoShaderObject.h"
#include "graphics/Object3D.h"
#include "graphics/RenderCtx.h"
#include "graphics/TextureGroupManager.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"

// Runs particle systems whose particles sit in a ring of slots spread over packets of 16: births
// go in at the back and expired particles leave at the front. FstPart_CreateSystem builds a system
// in the caller's memory, FstPart_SimulateOneSystem advances it each step, and
// FstPart_DeallocateSystem gives everything back. Each step counts down the system's life, ages
// the ring, frees dead slots and only then runs bursts, which place and launch each particle
// through the dispersion code. Type 0 particles are only aged here, since their motion is left to
// the shader; types 1 and 2 are moved on the CPU, as child effects and as drawn objects.
const float gsFstPartBounce[5] = {0.01f, 0.25f, 0.5f, 0.75f, 1.0f};
// The share of sliding speed kept at a ground hit, so row 0 slides on freely and row 4 stops the
// slide. The bounce table above is the share of the speed into the ground that is returned.
const float gsFstPartFriction[5] = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f};

namespace {

constexpr float kTwoPi = 6.28318530717959f;

using System = TEffect_FastParticleSystemS;
using Packet = TEffect_FastParticlePacketS;
using State = TEffect_FastParticleStateS;

// A uniform number in [0, 1) from 23 bits of the cosmetic stream, placed in the mantissa of 1.0.
float RandU() {
    // The sign and exponent of 1.0 with a random mantissa give a float from 1 up to but not
    // including 2. A mantissa of 0x400000, for example, reads as 1.5 and returns 0.5.
    const uint32_t bits = 0x3F800000u | (Misc_RandFunc(RANDOM_COSMETIC) >> 9);
    float f;
    std::memcpy(&f, &bits, 4);
    return f - 1.0f;
}

TEffect_FastParticleInitPartAS* A(System* s) { return s->spPartA.get(); }
TEffect_FastParticleSystemVUdataS* VU(System* s) { return s->spVU.get(); }

// Uses the matrix pDraw points to when there is one, else the effect's own Local. Row 3 is the
// translation, and callers multiply row vectors by it.
const float (*DrawMatrix(System* s))[4] {
    SFXMatrix* m = s->Effect.pDraw.get();
    return m ? m : s->Effect.Local;
}

// Effect and object particles keep angle and rotation speed as two s16 values (x 4096) in the angle
// word, and their effect sequencer (type 1) or object variant (type 2) in the last word.
void PutAngles(State& st, float angle, float speed) {
    // An s16 at this scale holds just under 8 either way: 1.5 is stored as 6144, and a full random
    // turn of 2 pi as 25735 still fits.
    int16_t v[2] = {int16_t(F2I32(angle * 4096.0f)), int16_t(F2I32(speed * 4096.0f))};
    std::memcpy(&st.fAngle, v, 4);
}
void GetAngles(const State& st, int16_t* angle, int16_t* speed) {
    int16_t v[2];
    std::memcpy(v, &st.fAngle, 4);
    *angle = v[0];
    *speed = v[1];
}
// Valid only for type 1 particles, where fRotSpeed has been overwritten with a 32-bit pointer by
// SetChild. For type 2 the same word holds the variant byte.
TSFXSequencer* ChildOf(const State& st) {
    uint32_t w;
    std::memcpy(&w, &st.fRotSpeed, 4);
    return reinterpret_cast<TSFXSequencer*>(uintptr_t(w));
}
void SetChild(State& st, TSFXSequencer* child) {
    ptr32<TSFXSequencer> p;
    p = child;
    const uint32_t w = uint32_t(reinterpret_cast<uintptr_t>(p.get()));
    std::memcpy(&st.fRotSpeed, &w, 4);
}

// With 16 particles to a packet, slot 37 lies in packet 2, and callers take entry 37 % 16 = 5
// inside it. A slot past the packets the system really got yields null.
Packet* PacketOf(System* s, int32_t slot) {
    const int32_t p = slot / FSTPART_BLOCK_PARTICLES;
    return p < s->sNumPackets ? s->aspPackets[p].get() : nullptr;
}

// Rebuilds the local matrix's rotation from the current yaw and the fixed pitch and roll.
void BuildLocal(System* s) {
    const TEffect_FastParticleInitPartAS* a = A(s);
    float m[4][4];
    mat44flt_EulerAngles(s->fCurrentYaw, a->pitch, a->roll, m);
    // Only rows 0 to 2 are replaced. Row 3 keeps the position, including the offset added at
    // creation, so this can be repeated on every step of a yaw spin.
    for (int r = 0; r < 3; ++r) std::memcpy(s->Effect.Local[r], m[r], 4 * sizeof(float));
}

// Clearing the reference makes a second call harmless. That matters because an expired particle
// can stay in the ring for several steps behind a live one, and the ageing loop calls this for it
// each time.
void StopChild(State& st) {
    if (TSFXSequencer* child = ChildOf(st)) SFXSequencer_Stop(child, 1);
    SetChild(st, nullptr);
}

float Alpha01(System* s, float alpha) {
    const TEffect_FastParticleSystemVUdataS* vu = VU(s);
    // The maximum is applied last, so it wins if the two limits ever cross.
    if (alpha < vu->RGBAMin_Alpha) alpha = vu->RGBAMin_Alpha;
    if (alpha > vu->RGBAMax_Alpha) alpha = vu->RGBAMax_Alpha;
    return alpha;
}

// An alpha of 128 becomes 16384, which RenderParticle turns into a global alpha of 127.
uint16_t AlphaWord(float alpha) {
    const int32_t v = F2I32(128.0f * alpha);
    return uint16_t(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v);
}

// Effect and object particles: the per-particle birth.
bool CreateParticle(System* s, Packet* p, int32_t k) {
    const TEffect_FastParticleInitPartAS* a = A(s);
    const TEffect_FastParticleSystemVUdataS* vu = VU(s);
    State& st = p->State[k];
    // Both floats must be packed into fAngle before fRotSpeed is cleared below, because that word
    // is then reused for the child pointer or the variant.
    PutAngles(st, st.fAngle, st.fRotSpeed);
    const float alpha = Alpha01(s, std::fmin(vu->AlphaIn0, vu->RGBA0_Alpha));
    // This replaces the colour factors that FstPart_AddBurst has just written: for types 1 and 2
    // the word carries alpha only.
    p->ColourWord[k] = AlphaWord(alpha);
    const uint32_t zero = 0;
    std::memcpy(&st.fRotSpeed, &zero, 4);
    if (a->particleType == 1) {
        // For type 1 the resource is the definition of the effect to spawn per particle. Without
        // it the birth fails, and FstPart_AddBurst ends the burst there.
        auto* def = static_cast<TSFXSequencerParamS*>(s->spResource.get());
        if (!def) return false;
        TSFXSequencer* owner = s->Effect.spSequencer.get();
        const float pos[4] = {st.Position[0], st.Position[1], st.Position[2], 1.0f};
        // The child takes its owner and actor from the sequencer this system belongs to, or has no
        // owner when there is none.
        TSFXSequencer* child = SFXHub_CreateSFX_FromInit(def, owner ? owner->ulOwner : SFX_NO_OWNER, pos, nullptr,
                                                         owner ? owner->spActor.get() : nullptr, nullptr, 0, 1,
                                                         nullptr, nullptr);
        if (!child) return false;
        SetChild(st, child);
    } else if (a->particleType == 2) {
        // The display objects carry no model variants: every object particle draws the one model.
        const int8_t variant = -1;
        // Only the first byte is set; the other three stay zero from the clear above.
        std::memcpy(&st.fRotSpeed, &variant, 1);
    }
    return true;
}

// One leg of an effect or object particle's move, with a ground bounce; true when it bounced.
bool CollideParticle(System* s, State* st, const float* from, float* to, float dt, int32_t depth) {
    const TEffect_FastParticleInitPartAS* a = A(s);
    // The straight move is worked out first, so every early return below leaves a usable end point
    // in to.
    for (int i = 0; i < 3; ++i) to[i] = from[i] + st->Velocity[i] * dt;
    // A negative bounce value switches ground collision off. The second leg, at depth 1, is tested
    // against the ground only when flag 0x1 is set.
    if (a->particleBounce < 0 || (depth > 0 && !(a->particleFlags & 0x1))) return false;
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    if (!tgd) return false;
    const float f[4] = {from[0], from[1], from[2], 1.0f};
    const float t[4] = {to[0], to[1], to[2], 1.0f};
    float hit[4] = {}, normal[4] = {};
    if (!Ter_CheckForGroundCollision(tgd, f, t, hit, normal, nullptr, nullptr)) return false;
    const float vn = st->Velocity[0] * normal[0] + st->Velocity[1] * normal[1] + st->Velocity[2] * normal[2];
    // A particle already moving away from the surface, or along it, is not reflected. Otherwise
    // one that starts on the ground after a bounce could be turned back into it.
    if (vn >= 0.0f) return false;
    // Bounce and friction rows hold five entries: larger values count as the last.
    const int bi = a->particleBounce > 4 ? 4 : a->particleBounce;
    const int fi = a->particleFriction < 0 ? 0 : a->particleFriction > 4 ? 4 : a->particleFriction;
    // Splits the velocity into a part along the normal and a part along the surface. With velocity
    // (4, -2, 0), normal (0, 1, 0), bounce row 2 and friction row 1, the result is (0.75 * 4, 0.5
    // * 2, 0) = (3, 1, 0).
    for (int i = 0; i < 3; ++i) {
        const float n = vn * normal[i];
        const float tang = st->Velocity[i] - n;
        st->Velocity[i] = -gsFstPartBounce[bi] * n + gsFstPartFriction[fi] * tang;
    }
    // The first hit starts one more leg from the hit point with the reflected velocity. A hit on
    // that leg just ends the move there, so the recursion never goes deeper than one level.
    if (depth == 0) {
        float second[3];
        CollideParticle(s, st, hit, second, dt, depth + 1);
        std::memcpy(to, second, sizeof second);
    } else {
        std::memcpy(to, hit, 3 * sizeof(float));
    }
    return true;
}

void SimulateParticle(System* s, Packet* p, int32_t k, float dt) {
    const TEffect_FastParticleSystemVUdataS* vu = VU(s);
    State& st = p->State[k];
    const float t = p->Age[k];
    // Alpha is the lower of two lines over the particle's age, the shared fade-in and the
    // particle's own rate, which may have been randomised at birth.
    const float alpha = Alpha01(s, std::fmin(vu->AlphaIn0 + vu->AlphaInRate * t, vu->RGBA0_Alpha + p->AlphaRate[k] * t));
    p->ColourWord[k] = AlphaWord(alpha);
    int16_t angle, speed;
    GetAngles(st, &angle, &speed);
    // The step is dt with 15 fraction bits. For dt = 1/64 it is 512, so a speed of 1.0 (4096) adds
    // 4096 * 512 >> 15 = 64, which is 1/64 in angle units.
    const int32_t step = F2I32(dt * 32768.0f);
    angle = int16_t(int32_t(angle) + ((int32_t(speed) * step) >> 15));
    int16_t v[2] = {angle, speed};
    std::memcpy(&st.fAngle, v, 4);
    p->Size[k] += vu->sizeChangeRate * dt;
    if (p->Size[k] > vu->MaxSize) p->Size[k] = vu->MaxSize;
    // Drag pulls the velocity towards the wind, not towards rest. The velocity is updated before
    // the move, so the new value already carries the particle this step.
    for (int i = 0; i < 3; ++i) st.Velocity[i] += dt * (vu->Accel[i] + vu->Drag * (vu->Wind[i] - st.Velocity[i]));
    float to[3];
    // The end point goes into a separate buffer because the ground test still needs the old
    // position as its start.
    CollideParticle(s, &st, st.Position, to, dt, 0);
    std::memcpy(st.Position, to, sizeof to);
    if (A(s)->particleType == 1) {
        if (TSFXSequencer* child = ChildOf(st)) {
            // Only the translation row follows the particle, so the child keeps its own rotation
            // and scale.
            for (int i = 0; i < 3; ++i) child->Local[3][i] = st.Position[i];
            child->uiFlags |= SFX_MATRIX_FRESH;
        }
    }
}

// An object particle: the object drawn at the particle with its angle and size.
void RenderParticle(System* s, Packet* p, int32_t k) {
    const TEffect_FastParticleInitPartAS* a = A(s);
    // For type 2 the resource is an object holder. The one object is shared by all particles, so
    // its matrix is rewritten just before each one is queued.
    auto* res = static_cast<SFXObjectResourceS*>(s->spResource.get());
    TObjectS* object = res ? res->spObject : nullptr;
    if (!object) return;
    const State& st = p->State[k];
    int16_t angle16, speed16;
    GetAngles(st, &angle16, &speed16);
    const float angle = float(angle16) / 4096.0f;
    float rot[4][4];
    const int axis = a->rotationAxis;
    if (a->particleFlags & 0x2) {
        // About one axis of the emitter.
        const float (*m)[4] = DrawMatrix(s);
        // An axis outside 0 to 2 counts as 1, matching the last branch of the fixed-axis case
        // below.
        const int ax = axis < 0 || axis > 2 ? 1 : axis;
        float u[3] = {m[ax][0], m[ax][1], m[ax][2]};
        // The emitter's rows may be scaled, and the rotation formula needs a unit axis. A row of
        // zero length falls back to straight up instead of dividing by zero.
        const float l = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        if (l > 0.0f)
            for (float& c : u) c /= l;
        else
            u[0] = 0.0f, u[1] = 1.0f, u[2] = 0.0f;
        const float c = std::cos(angle), sn = std::sin(angle), t = 1.0f - c;
        // Axis-angle rotation laid out for row vectors. About (0, 1, 0) by a quarter turn, row 0
        // becomes (0, 0, -1) and row 2 becomes (1, 0, 0).
        const float r[3][3] = {{t * u[0] * u[0] + c, t * u[0] * u[1] + sn * u[2], t * u[0] * u[2] - sn * u[1]},
                               {t * u[0] * u[1] - sn * u[2], t * u[1] * u[1] + c, t * u[1] * u[2] + sn * u[0]},
                               {t * u[0] * u[2] + sn * u[1], t * u[1] * u[2] - sn * u[0], t * u[2] * u[2] + c}};
        SFX_Identity(rot);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) rot[i][j] = r[i][j];
    } else if (axis == 0) {
        mat44flt_EulerAngles(0.0f, angle, 0.0f, rot);
    } else if (axis == 2) {
        mat44flt_EulerAngles(0.0f, 0.0f, angle, rot);
    } else {
        // Without flag 0x2 the emitter's orientation plays no part: the angle is used alone as yaw
        // here, or as pitch or roll in the branches above.
        mat44flt_EulerAngles(angle, 0.0f, 0.0f, rot);
    }
    const float size = p->Size[k];
    // Size scales the rotation rows evenly, while the position goes into row 3 unscaled.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) object->WorldMtx[r][c] = rot[r][c] * size;
    for (int c = 0; c < 3; ++c) object->WorldMtx[3][c] = st.Position[c];
    DS_SDisplayStates& ds = gDisplayStates;
    ds.eBlendMode = GX_BM_BLEND;
    ds.eBlendSrc = GX_BL_SRCALPHA;
    // Flag 0x80 adds the particle to what is behind it; otherwise it is blended by its alpha.
    ds.eBlendDst = (a->flags & 0x80) ? GX_BL_ONE : GX_BL_INVSRCALPHA;
    ds.bGlobalAlpha = 1;
    const int32_t alpha = 255 * int32_t(p->ColourWord[k]) / 32768;
    ds.ucGlobalAlpha = uint8_t(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    // Depth writes are off so that translucent particles do not cut each other out.
    // FstPart_RenderSpecialParticles turns them back on after the last one.
    ds.bZUpdate = 0;
    ds.uiStateChanges |= DS_CHANGED_BLEND | DS_CHANGED_GLOBALALPHA | DS_CHANGED_ZUPDATE;
    DS_vFlushStateChanges();
    Object_vAddObjectToDisplayList(object);
}

// Sends a master's new particle to each slave channel that follows it in the sequence.
void SendToSlaves(System* s, const State& st, float timeOffset) {
    TSFXSequencer* seq = s->Effect.spSequencer.get();
    if (!seq) return;
    int32_t i = 0;
    while (i < seq->sNumEvents && seq->Events[i].spEffect.get() != &s->Effect) ++i;
    struct {
        float position[3];
        float velocity[3];
        float timeOffset;
    } message = {{st.Position[0], st.Position[1], st.Position[2]},
                 {st.Velocity[0], st.Velocity[1], st.Velocity[2]},
                 timeOffset};
    // Slaves are the unbroken run of slave events right after the master, so the first event
    // without the flag ends the search. If the master was not found, i is already at the end and
    // nothing is sent. The message is a local, so its address holds only during the call.
    for (++i; i < seq->sNumEvents; ++i) {
        TSFXEventS& e = seq->Events[i];
        if (!(e.uiFlags & SFXCH_SLAVE)) break;
        if (e.iType == 0 && e.spEffect)
            SFXEffect_ReceiveMessage(0, e.spEffect.get(), 8, reinterpret_cast<uintptr_t>(&message), 0);
    }
}

}  // namespace

// ---- the texture ----------------------------------------------------------------------------------------

uint8_t FstPart_GetTextureInfo(TEffect_FastParticleSystemS* system, TX_STextureGroup** group,
                               TX_STextureGroupTexture** texture) {
    *group = nullptr;
    *texture = nullptr;
    if (!system || !system->spPartA) return 0;
    TEffect_FastParticleInitPartAS* a = system->spPartA.get();
    // Other types have no texture of their own: the answer is a success with both pointers null.
    if (a->particleType != 0) return 1;
    // The name is looked up once. A hit is cached in the system and a miss sets
    // FSTPART_NO_TEXTURE, so later calls do not search again.
    if (!system->spTexture && !(system->usSystemFlags & FSTPART_NO_TEXTURE)) {
        // The hashed name back as text: the decoder pads with '?' past the name's characters.
        char text[25] = {};
        TUnion128 name = a->textureName;
        if (SH_boComputeStringFromHashedString(&name, text)) {
            for (char& c : text)
                if (c == '?') c = '\0';
        }
        HashString id;
        id.Set(text);
        TX_STextureGroup* g = nullptr;
        TX_STextureGroupTexture* t = nullptr;
        if (text[0]) TG_iFindTextureGroupAndTexture(id, &g, &t, 0, 0);
        if (t) {
            // For type 0 the resource slot holds the texture group, and the two fields are set
            // together because the answer below returns both.
            system->spResource = g;
            system->spTexture = t;
        } else {
            system->usSystemFlags |= FSTPART_NO_TEXTURE;
        }
    }
    if (!system->spTexture) return 0;
    *group = static_cast<TX_STextureGroup*>(system->spResource.get());
    *texture = system->spTexture.get();
    return 1;
}

// ---- creating and freeing -------------------------------------------------------------------------------

TEffect_FastParticleSystemS* FstPart_CreateSystem(char* params, TEffectS* memory) {
    if (!params || !memory) return nullptr;
    // The init info begins 4 bytes before the address the caller passes in.
    auto* info = reinterpret_cast<TFstPartInitInfoS*>(params - 4);
    TEffect_FastParticleInitPartAS* a = info->spPartA.get();
    TEffect_FastParticleSystemVUdataS* vu = info->spVUdata.get();
    if (!a || !vu || a->maxParticles <= 0) return nullptr;
    // Rounds up to whole packets: 40 particles need 3 packets, which gives 48 slots.
    const int32_t n = (int32_t(a->maxParticles) + 15) / 16;
    auto* s = reinterpret_cast<System*>(memory);
    // The TEffectS part at the front is left alone because its flags and matrices are read below.
    // The extra 4 * (n - 1) bytes clear the packet pointers past the first, so the memory must be
    // large enough for all n.
    std::memset(reinterpret_cast<uint8_t*>(s) + sizeof(TEffectS), 0,
                sizeof(System) - sizeof(TEffectS) + 4u * uint32_t(n - 1));
    s->spPartA = a;
    s->spVU = vu;
    const bool ownPackets = (info->uiFlags & FSTPART_INIT_OWN_PACKETS) != 0;
    if (ownPackets) s->usSystemFlags |= FSTPART_OWN_PACKETS;
    const bool neverEnds = a->partLifetime <= 0.0f && a->burstPeriod < 0.0f && a->systemLifetime < 0.0f;
    // Type 0 systems that can end get double spacing between their in-instance packets, as the
    // stride below shows.
    if (a->particleType == 0 && !neverEnds) s->usSystemFlags |= FSTPART_TWO_COPIES;
    s->fCurrentYaw = a->yaw;
    s->fCurrentBurstPeriod = a->burstPeriod;
    s->usCurrentBurstCount = a->burstParticleCount;
    const bool slave = (s->Effect.uiFlags & SFXFX_SLAVE) != 0;
    if (slave) {
        s->usSystemFlags |= FSTPART_NO_AUTO_BURST;
        s->fCurrentBurstPeriod = 1.0f;
    }
    // This bit is written into the shared parameter block, not the system. It is derived afresh
    // from angleLimit at each creation, and FstPart_AddBurst reads it to choose a limited random
    // angle over a full turn.
    if (a->angleLimit != 0.0f)
        a->flags |= 0x04000000u;
    else
        a->flags &= ~0x04000000u;
    const bool single = a->burstPeriod < 0.0f && a->partLifetime > 0.0f;
    // A period of 0 keeps a single-burst system clear of the negative-period exit in
    // FstPart_UpdateBurst. FstPart_SimulateOneSystem prevents a second burst by setting
    // FSTPART_NO_AUTO_BURST once something was emitted.
    if (single) {
        s->usSystemFlags |= FSTPART_SINGLE_BURST;
        s->fCurrentBurstPeriod = 0.0f;
    }
    if (!single && a->particleReservoir <= 0 && a->systemLifetime <= 0.0f) s->Effect.uiFlags |= SFXFX_ENDLESS;
    // Gives the trail spread a starting point. Otherwise the first burst would be smeared from the
    // zeroed origin to the emitter.
    if (a->flags & 0x40000000u) {
        const float (*m)[4] = DrawMatrix(s);
        std::memcpy(s->LastEmitterPos, m[3], sizeof s->LastEmitterPos);
    }
    s->fRemainingLife = a->systemLifetime;
    BuildLocal(s);
    for (int i = 0; i < 3; ++i) s->Effect.Local[3][i] += a->offsetPosition[i];
    s->fPathSpeed = 0.5f;
    // A new system counts as finished until FstPart_AddBurst clears the flag.
    s->usSystemFlags |= FSTPART_FINISHED;

    // Packets: in the instance after the rest, or one pool block each (fewer when the pool runs out).
    int32_t got = 0;
    if (ownPackets) {
        const uint32_t copies = (s->usSystemFlags & FSTPART_TWO_COPIES) ? 2u : 1u;
        // The packets start at the next multiple of 32 after the instance: a base size of 100
        // would put them at offset 128.
        uint8_t* base = reinterpret_cast<uint8_t*>(s) + ((FstPart_InstanceBaseSize(uint32_t(n)) + 31u) & ~31u);
        for (; got < n; ++got)
            s->aspPackets[got] = reinterpret_cast<Packet*>(base + uint32_t(got) * copies * kFastParticlePacketSize);
    } else {
        for (; got < n; ++got) {
            void* block = FstPartPool_Alloc();
            if (!block) break;
            s->aspPackets[got] = static_cast<Packet*>(block);
        }
    }
    // Later code works from what was really obtained. If 3 packets were wanted and the pool gave
    // 2, the ring has 32 slots; with none it has 0, and every burst places nothing.
    s->sNumPackets = int16_t(got);
    s->sSlotCount = int16_t(got * 16);

    if (a->particleType == 0) {
        TFstPartShaderRecordS* rec = FstPart_ShaderRecordSlot(s, uint32_t(n));
        std::memset(rec, 0, sizeof *rec);
        rec->eType = SD_Particle2;
        rec->spSystem = s;
        s->spShaderRecord = reinterpret_cast<uint8_t*>(rec);
        SD_SShaderObject_Dynamic object{};
        object.eType = SD_Particle2;
        object.pTypeData[0] = s;
        object.spInterface = &spShaderObjectInterfaces_g[SD_Particle2].Dynamic;
        if (object.spInterface->Dynamic_Init) object.spInterface->Dynamic_Init(&object, nullptr);
    }

    // Fills the system at creation so that it does not start empty. The instance is placed first
    // because the dispersion code transforms new particles by its matrices.
    if ((a->flags & 0x00100000u) && a->particleType == 0 && !slave) {
        SFX_PlaceInstance(&s->Effect);
        const int32_t count = s->usCurrentBurstCount;
        if (a->burstPeriod <= 0.0f) {
            FstPart_AddBurst(s, count, 0.0f);
        } else if (a->partLifetime <= 0.0f) {
            // A burst count of 0 runs no burst (the number of bursts would divide by it).
            if (a->particleReservoir > 0 && count > 0) {
                // Particles that never expire are emitted until the reservoir is used up, rounding
                // up: a reservoir of 100 with bursts of 30 takes 4 bursts.
                const int32_t bursts = (a->particleReservoir + count - 1) / count;
                for (int32_t b = 0; b < bursts; ++b) {
                    if (FstPart_AddBurst(s, count, 0.0f) != 0) continue;
                    // A burst that placed nothing leaves the system as it was, so every later one
                    // would too: count them as emitted at once (a reservoir of millions would
                    // otherwise spin here).
                    s->uiEmitted += uint32_t(count) * uint32_t(bursts - b - 1);
                    break;
                }
            }
        } else {
            float t = 0.0f;
            // Each burst is born with a different age, from 0 up to the particle lifetime. A
            // period of 0.5 and a lifetime of 2 give five bursts, at 0, 0.5, 1, 1.5 and 2. The cap
            // of 5000 bounds the loop when the period is tiny.
            for (int32_t b = 0; b < 5000 && t <= a->partLifetime; ++b) {
                FstPart_AddBurst(s, count, t);
                t += s->fCurrentBurstPeriod;
            }
        }
        s->fLastFrameTime = 0.0f;
        s->fBurstTimer = 0.0f;
    }
    return s;
}

void FstPart_DeallocateSystem(TEffect_FastParticleSystemS* s) {
    if (!s) return;
    TEffect_FastParticleInitPartAS* a = A(s);
    // Children must be stopped before the packets go, because the only references to them kept
    // here are inside the packets.
    if (a && a->particleType == 1) {
        for (int32_t n = 0; n < s->usLiveCount; ++n) {
            const int32_t slot = (s->usFirstLive + n) % (s->sSlotCount ? s->sSlotCount : 1);
            if (Packet* p = PacketOf(s, slot)) StopChild(p->State[slot % 16]);
        }
    }
    s->spShaderRecord = nullptr;
    // Packets inside the instance are released with it by the heap free at the end, so only pool
    // blocks are returned one by one.
    if (!(s->usSystemFlags & FSTPART_OWN_PACKETS))
        for (int32_t i = 0; i < s->sNumPackets; ++i) FstPartPool_Free(s->aspPackets[i].get());
    s->sNumPackets = 0;
    s->sSlotCount = 0;
    s->usLiveCount = 0;
    SFX_HeapFree(s);
}

// ---- bursts ---------------------------------------------------------------------------------------------

float FstPart_UpdateBurst(TEffect_FastParticleSystemS* s, int32_t live, int32_t, float timeOffset,
                          int32_t* added) {
    // Set first so that every early return reports no new particles.
    if (added) *added = 0;
    TEffect_FastParticleInitPartAS* a = A(s);
    // A negative period means one burst: once anything was emitted, no more follow.
    if (s->fCurrentBurstPeriod < 0.0f && (s->usSystemFlags & FSTPART_EMITTED)) return 0.0f;
    // With this flag the period is scaled by a random factor from burstPeriodRange up to one more
    // than it. A period of 2 and a range of 0.5 give 1 to 3.
    const float period =
        (a->flags & 0x00040000u) ? s->fCurrentBurstPeriod * (a->burstPeriodRange + RandU()) : s->fCurrentBurstPeriod;
    int32_t count = s->usCurrentBurstCount;
    if (count > s->sSlotCount - live) count = s->sSlotCount - live;
    // The period is added to the timer, not assigned, so an overshoot carries over: a timer at
    // -0.02 with a period of 0.1 goes to 0.08. This happens before the checks, so the timer also
    // advances when nothing is spawned.
    s->fBurstTimer += period;
    // A negative reservoir means no limit on the number emitted.
    if (count <= 0 || (a->particleReservoir >= 0 && s->uiEmitted >= uint32_t(a->particleReservoir))) return 0.0f;
    if (s->usSystemFlags & FSTPART_NO_AUTO_BURST) return period;
    const int32_t n = FstPart_AddBurst(s, count, timeOffset);
    if (added) *added = n;
    return period;
}

// Appends up to count particles at the back of the ring and returns how many were placed. The live
// count is raised only after the loop, so a birth that fails leaves its slot free for the next
// burst.
int32_t FstPart_AddBurst(TEffect_FastParticleSystemS* s, int32_t count, float timeOffset) {
    TEffect_FastParticleInitPartAS* a = A(s);
    TEffect_FastParticleSystemVUdataS* vu = VU(s);
    const int32_t slots = s->sSlotCount;
    int32_t room = slots - s->usLiveCount;
    const int32_t asked = count;
    if (count > room) count = room;
    const uint32_t flags = a->flags;
    const bool gradient = (flags & 0x00020000u) != 0;
    // Spreads f evenly from 0 to 1 over the burst: five particles get 0, 0.25, 0.5, 0.75 and 1. A
    // lone particle gets 0, and the separate case avoids dividing by zero.
    const float step = count > 1 ? 1.0f / float(count - 1) : 1.0f;
    int32_t added = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Slots wrap round the ring: with 48 slots, the first live at 40 and 10 live, the next
        // birth goes to 50 % 48 = 2.
        const int32_t slot = (s->usFirstLive + s->usLiveCount + i) % slots;
        Packet* p = PacketOf(s, slot);
        if (!p) break;
        const int32_t k = slot % 16;
        State& st = p->State[k];
        const float f = float(i) * step;
        float gradColour[3] = {}, gradSize = 0.0f, gradRadius = 0.0f;
        if (gradient) {
            // In gradient mode colorMixerRange is the end colour. In the random mode further down
            // it is a width added to the base.
            for (int c = 0; c < 3; ++c)
                gradColour[c] = a->colorMixerBase[c] + (a->colorMixerRange[c] - a->colorMixerBase[c]) * f;
            gradSize = a->initialSize + (vu->MaxSize - a->initialSize) * f;
            // With flag 0x200 this value is a height inside the box, from -systSize[1] to
            // +systSize[1]. Otherwise it is a radius.
            gradRadius = (flags & 0x200) ? -a->systSize[1] + 2.0f * a->systSize[1] * f
                                         : a->minRadius + a->diffRadius * step * float(i);
        }
        p->Age[k] = timeOffset;
        FstPart_ComputeDispersionPositionAndVelocity(s, &st, gradRadius, timeOffset);

        float angle, speed;
        // Turns the particle to face its direction of travel, so the velocity must already have
        // been computed above. With a camera the direction is projected on the first two camera
        // rows; without one the raw x and y are used.
        if (flags & 0x4000) {
            float dir[3] = {st.Velocity[0], st.Velocity[1], st.Velocity[2]};
            float ax = dir[0], by = dir[1];
            RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx : nullptr;
            if (ctx && ctx->spCamera) {
                const float (*cm)[4] = ctx->spCamera->CameraMtx;
                ax = dir[0] * cm[0][0] + dir[1] * cm[0][1] + dir[2] * cm[0][2];
                by = dir[0] * cm[1][0] + dir[1] * cm[1][1] + dir[2] * cm[1][2];
            }
            // The angle is measured from the vertical screen axis: motion straight along it gives
            // 0, and motion along the positive horizontal one gives minus a quarter turn, both
            // before initialAngle is added.
            angle = -std::atan2(ax, by) + a->initialAngle;
            speed = (flags & 0x2) ? -a->rotSpeed : -a->rotSpeed * ax;
        } else {
            // With a limit the angle falls within angleLimit either side of initialAngle;
            // otherwise a random angle covers the full turn.
            if ((flags & 0x1) && (flags & 0x04000000u))
                angle = a->initialAngle + 2.0f * a->angleLimit * (0.5f - RandU());
            else if (flags & 0x1)
                angle = RandU() * kTwoPi;
            else
                angle = a->initialAngle;
            // The extra flag keeps the spin in one direction, between 0 and rotSpeed. Without it
            // the random speed can take either sign.
            if ((flags & 0x2) && (flags & 0x00400000u))
                speed = a->rotSpeed * RandU();
            else if (flags & 0x2)
                speed = a->rotSpeed * (1.0f - 2.0f * RandU());
            else
                speed = a->rotSpeed;
        }
        st.fAngle = angle;
        st.fRotSpeed = speed;

        p->Size[k] = gradient ? gradSize : (flags & 0x4) ? a->initialSize + a->initSizeRang * RandU() : a->initialSize;
        p->AlphaRate[k] = (flags & 0x00200000u) ? vu->RGBADelta_Alpha + a->RandomAlphaRange * (1.0f - 2.0f * RandU())
                                                : vu->RGBADelta_Alpha;

        uint16_t word;
        // Packs a colour factor into 5 bits with 16 standing for 1.0. So 0.5 becomes 8, and
        // anything of 31/16 or more is held at 31 to keep it out of the next channel's bits.
        auto factor = [](float v) {
            const int32_t x = F2I32(16.0f * v);
            return uint16_t(x < 0 ? 0 : x > 31 ? 31 : x);
        };
        if (gradient) {
            word = uint16_t(factor(gradColour[0]) | factor(gradColour[1]) << 5 | factor(gradColour[2]) << 10);
        } else if (flags & (0x01000000u | 0x08000000u)) {
            // One draw supplies three independent 10-bit numbers. In shared mode all channels use
            // the same one, so the colour varies along a single line from the base instead of per
            // channel.
            const uint32_t r = Misc_RandFunc(RANDOM_COSMETIC);
            const bool shared = (flags & 0x08000000u) != 0;
            const float v[3] = {float(r & 0x3FF) / 1024.0f, float(shared ? r & 0x3FF : (r >> 10) & 0x3FF) / 1024.0f,
                                float(shared ? r & 0x3FF : (r >> 20) & 0x3FF) / 1024.0f};
            word = 0;
            for (int c = 0; c < 3; ++c)
                word |= uint16_t(factor(a->colorMixerBase[c] + a->colorMixerRange[c] * v[c]) << (5 * c));
        } else {
            // A factor of 1.0 in each channel, which leaves the colour unchanged.
            word = uint16_t(16 | 16 << 5 | 16 << 10);
        }
        // Bit 15 is free above the three 5-bit factors and carries the mirroring: mode 1 sets it
        // for every particle, mode 2 for about half.
        if (a->iUVMirroring == 1 || (a->iUVMirroring == 2 && (Misc_RandFunc(RANDOM_COSMETIC) & 1u))) word |= 0x8000;
        p->ColourWord[k] = word;

        if (a->particleType != 0 && !CreateParticle(s, p, k)) break;
        ++added;
    }
    s->usLiveCount = uint16_t(s->usLiveCount + added);
    // Counts what was asked for, not what was placed, so a full ring still uses up the reservoir
    // and the system can end.
    s->uiEmitted += uint32_t(asked > 0 ? asked : 0);
    s->usSystemFlags = uint16_t((s->usSystemFlags | FSTPART_EMITTED) & ~FSTPART_FINISHED);
    // Stored only after the whole burst, so that all its particles spread over the same stretch of
    // emitter movement.
    if (flags & 0x40000000u) std::memcpy(s->LastEmitterPos, DrawMatrix(s)[3], sizeof s->LastEmitterPos);
    return added;
}

// Picks a direction, speed and radius in emitter space, adds the volume offset, then moves the
// result into the space the particle lives in. Order matters: the trail spread works on the
// transformed position, and the slaves are told last so that they get the final values.
void FstPart_ComputeDispersionPositionAndVelocity(TEffect_FastParticleSystemS* s, TEffect_FastParticleStateS* st,
                                                   float radiusIn, float timeOffset) {
    const TEffect_FastParticleInitPartAS* a = A(s);
    const uint32_t flags = a->flags;
    const float speed = (flags & 0x8) ? a->minVelocity + a->diffVelocity * RandU() : a->minVelocity;
    float radius = a->minRadius;
    if (flags & 0x20) {
        const float u = RandU();
        // The square root offsets the crowding near the centre that an even radius would cause: u
        // = 0.25 lands halfway out. A random radius takes priority over the gradient one.
        radius = a->minRadius + a->diffRadius * ((flags & 0x10) ? std::sqrt(u) : u);
    } else if (flags & 0x00020000u) {
        radius = radiusIn;
    }
    const float phi = a->arcAngle < kTwoPi ? RandU() * a->arcAngle : RandU() * kTwoPi;
    const float theta = (flags & 0x40) ? a->minDispAngl + a->diffDispAngl * RandU() : a->minDispAngl;
    // A unit vector with theta as the elevation above the xz plane: theta 0 lies in the plane and
    // a quarter turn points straight up along y.
    const float dir[3] = {std::cos(theta) * std::cos(phi), std::sin(theta), std::cos(theta) * std::sin(phi)};
    float pos[3], vel[3];
    for (int i = 0; i < 3; ++i) {
        pos[i] = radius * dir[i];
        vel[i] = speed * dir[i];
    }
    if (flags & 0x200) {
        const float sx = a->systSize[0], sy = a->systSize[1], sz = a->systSize[2];
        if (flags & 0x400) {
            const float ea = kTwoPi * RandU(), eb = kTwoPi * RandU();
            if (flags & 0x800) {
                // One scale for all three axes keeps the direction and pulls the point inwards,
                // filling the ellipsoid instead of only its surface.
                const float sc = RandU();
                pos[0] += sx * sc * std::sin(eb) * std::cos(ea);
                pos[1] += sy * sc * std::cos(eb);
                pos[2] += sz * sc * std::sin(eb) * std::sin(ea);
            } else {
                // Without flag 0x800 the offset lies on the rim of an ellipse in the xz plane.
                pos[0] += sx * std::cos(ea);
                pos[2] += sz * std::sin(ea);
            }
        } else {
            pos[0] += (2.0f * RandU() - 1.0f) * sx;
            // In gradient mode the height comes from the caller, so the burst is layered evenly
            // from bottom to top while x and z stay random.
            pos[1] += (flags & 0x00020000u) ? radiusIn : (2.0f * RandU() - 1.0f) * sy;
            pos[2] += (2.0f * RandU() - 1.0f) * sz;
        }
    }
    // Both overrides must be set. They replace the emitter's transform, so the matrix is not
    // applied to these particles.
    if (gspBurstPositionOverride && gspBurstVelocityOverride) {
        for (int i = 0; i < 3; ++i) {
            pos[i] += gspBurstPositionOverride[i];
            vel[i] += gspBurstVelocityOverride[i];
        }
    } else if (!(s->Effect.uiFlags & SFXFX_CAMERA_SPACE)) {
        const float (*m)[4] = DrawMatrix(s);
        float wp[3], wv[3];
        for (int j = 0; j < 3; ++j) {
            wp[j] = pos[0] * m[0][j] + pos[1] * m[1][j] + pos[2] * m[2][j] + m[3][j];
            // Velocity takes the rotation and scale but not the translation, since it is a
            // direction and not a place.
            wv[j] = vel[0] * m[0][j] + vel[1] * m[1][j] + vel[2] * m[2][j];
        }
        std::memcpy(pos, wp, sizeof pos);
        std::memcpy(vel, wv, sizeof vel);
    }
    if (flags & 0x40000000u) {
        const float (*m)[4] = DrawMatrix(s);
        const float u = RandU();
        // Shifts the particle back by a random share of the emitter's movement since the last
        // burst, which closes gaps behind a fast emitter. If it went from x = 2 to x = 6, the
        // shift lies between -4 and 0.
        for (int i = 0; i < 3; ++i) pos[i] += (s->LastEmitterPos[i] - m[3][i]) * u;
    }
    std::memcpy(st->Position, pos, sizeof pos);
    std::memcpy(st->Velocity, vel, sizeof vel);
    if (a->uiRandomizeFirstFrameScale) {
        // The low 12 bits of x become the particle's own random number for the shader's first frame.
        uint32_t bits;
        std::memcpy(&bits, &st->Position[0], 4);
        // Only the lowest mantissa bits change, so the particle barely moves: at x = 1 by less
        // than 0.0005.
        bits ^= Misc_RandFunc(RANDOM_COSMETIC) & 0xFFFu;
        std::memcpy(&st->Position[0], &bits, 4);
    }
    if (s->Effect.uiFlags & SFXFX_MASTER) SendToSlaves(s, *st, timeOffset);
}

// ---- per frame ------------------------------------------------------------------------------------------

int32_t FstPart_SimulateOneSystem(TEffect_FastParticleSystemS* s, float dt, float lastDt) {
    TEffect_FastParticleInitPartAS* a = A(s);
    // With no parameters there is nothing to simulate, and 1 reports the system as finished.
    if (!a || !VU(s)) return 1;
    s->fLastFrameTime = lastDt;
    if (s->Effect.uiFlags & SFXFX_SLAVE) s->usSystemFlags |= FSTPART_NO_AUTO_BURST;

    if (a->systemLifetime != -1.0f) {
        // A single-burst system ends outright when its time is up, even with particles still
        // alive.
        if (s->usSystemFlags & FSTPART_SINGLE_BURST) {
            if (s->fRemainingLife > 0.0f) {
                s->fRemainingLife -= dt;
                if (s->fRemainingLife <= 0.0f) {
                    s->fRemainingLife = 0.0f;
                    s->Effect.uiFlags |= SFXFX_FINISHED;
                }
            }
        } else if (!(s->usSystemFlags & FSTPART_NO_AUTO_BURST) && s->fRemainingLife > 0.0f) {
            s->fRemainingLife -= dt;
            if (s->fRemainingLife <= 0.0f) {
                // Here expiry only stops new bursts, and the live particles play out. The value -1
                // keeps this countdown from running again, while marking the reservoir as used and
                // clearing SFXFX_ENDLESS lets the finish test below succeed.
                s->fRemainingLife = -1.0f;
                s->usSystemFlags |= FSTPART_STOPPED | FSTPART_NO_AUTO_BURST | FSTPART_SINGLE_BURST;
                s->Effect.uiFlags &= ~SFXFX_ENDLESS;
                if (a->particleReservoir >= 0) s->uiEmitted = uint32_t(a->particleReservoir);
                // Particles that never expire, or take over a minute, would hold the system open,
                // so it finishes at once.
                if (a->partLifetime <= 0.0f || a->partLifetime > 60.0f) s->Effect.uiFlags |= SFXFX_FINISHED;
            }
        }
    }

    // Age the ring; the dead are the oldest and leave its front.
    const int32_t slots = s->sSlotCount;
    int32_t dead = 0;
    bool counting = true;
    for (int32_t n = 0; n < s->usLiveCount && slots > 0; ++n) {
        const int32_t slot = (s->usFirstLive + n) % slots;
        Packet* p = PacketOf(s, slot);
        if (!p) continue;
        const int32_t k = slot % 16;
        p->Age[k] += dt;
        // A negative lifetime means the particle never expires. Only the unbroken run of expired
        // particles at the front is counted: one behind a live particle keeps its slot until those
        // ahead of it are gone.
        if (a->partLifetime >= 0.0f && p->Age[k] > a->partLifetime) {
            if (counting) ++dead;
            if (a->particleType == 1) StopChild(p->State[k]);
            continue;
        }
        counting = false;
        if (a->particleType != 0) SimulateParticle(s, p, k, dt);
    }
    // The freed slots are released before the bursts below, so new particles can use them in the
    // same step.
    if (dead > 0 && slots > 0) {
        s->usFirstLive = uint16_t((s->usFirstLive + dead) % slots);
        s->usLiveCount = uint16_t(s->usLiveCount - dead);
    }

    if (a->yawRotSpd != 0.0f) {
        s->fCurrentYaw += a->yawRotSpd * dt;
        BuildLocal(s);
    }

    int32_t added = 0;
    s->fBurstTimer -= dt;
    // A pending burst runs regardless of the timer and is cleared after one use.
    if (s->ucPendingBurst) {
        added += FstPart_AddBurst(s, s->ucPendingBurst, 0.0f);
        s->ucPendingBurst = 0;
    }
    // At most one timed burst runs per step, however far the timer has fallen behind.
    if (s->fBurstTimer < 0.0f) {
        int32_t n = 0;
        FstPart_UpdateBurst(s, s->usLiveCount, 0, 0.0f, &n);
        added += n;
    }

    const bool emitted = (s->usSystemFlags & FSTPART_EMITTED) != 0;
    const bool endless = (s->Effect.uiFlags & SFXFX_ENDLESS) != 0;
    // With a reservoir, spent means all of it was asked for. Without one, it means the system is
    // not marked endless.
    const bool spent = a->particleReservoir >= 0 ? s->uiEmitted >= uint32_t(a->particleReservoir) : !endless;
    const bool finished = s->usLiveCount == 0 && added == 0 && emitted && spent;
    if (finished)
        s->usSystemFlags |= FSTPART_FINISHED;
    else
        s->usSystemFlags &= uint16_t(~FSTPART_FINISHED);
    if ((s->usSystemFlags & FSTPART_SINGLE_BURST) && emitted) s->usSystemFlags |= FSTPART_NO_AUTO_BURST;
    // A positive system lifetime that is still running keeps the effect open, even when the ring
    // is empty and nothing more will come.
    if (finished && !(a->systemLifetime > 0.0f && s->fRemainingLife > 0.0f)) s->Effect.uiFlags |= SFXFX_FINISHED;

    if ((a->flags & 0x2000) && s->Effect.spSequencer && s->Effect.spSequencer->iAttachKind == 3) {
        // The factor is clamped at 1, which it reaches after two seconds at the starting speed of
        // 0.5.
        s->fPathFactor += s->fPathSpeed * dt;
        if (s->fPathFactor > 1.0f) s->fPathFactor = 1.0f;
        // Nothing makes a point list for an attachment, so the index stays at the only point.
        s->sPathIndex = 0;
    }
    return (s->Effect.uiFlags & SFXFX_FINISHED) ? 1 : 0;
}

// ---- drawing of effect and object particles -------------------------------------------------------------

void FstPart_RenderSpecialParticles(TEffect_FastParticleSystemS* s) {
    TEffect_FastParticleInitPartAS* a = A(s);
    // Type 1 particles are separate effects and are not drawn here. The slot test also protects
    // the modulo below.
    if (!a || a->particleType != 2 || s->sSlotCount <= 0) return;
    for (int32_t n = 0; n < s->usLiveCount; ++n) {
        const int32_t slot = (s->usFirstLive + n) % s->sSlotCount;
        if (Packet* p = PacketOf(s, slot)) RenderParticle(s, p, slot % 16);
    }
    DS_SDisplayStates& ds = gDisplayStates;
    // Undoes the global alpha and depth-write settings of RenderParticle, which would otherwise
    // affect whatever is drawn next.
    ds.bGlobalAlpha = 0;
    ds.bZUpdate = 1;
    ds.uiStateChanges |= DS_CHANGED_GLOBALALPHA | DS_CHANGED_ZUPDATE;
    DS_vFlushStateChanges();
}

// Walks the whole sequencer list and sums the ring counts. The cast relies on events of type 0
// holding a fast-particle system, and the total includes expired particles still waiting behind a
// live one.
int32_t FstPart_CountLiveParticles() {
    int32_t n = 0;
    for (TSFXSequencer* s = gspFirstSequencer; s; s = s->spNext.get())
        for (int32_t i = 0; i < s->sNumEvents; ++i)
            if (s->Events[i].iType == 0 && s->Events[i].spEffect)
                n += reinterpret_cast<System*>(s->Events[i].spEffect.get())->usLiveCount;
    return n;
}
