// The effect module's glue: 'sfx ' chunks into the definition list, the module's start, post-load and
// close with each phase, the per-frame update and drawing passes, the effect texture groups, the rain
// slot of the screen-wide particle systems, the 'sfxd' texture names and the typed parameter blocks.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Resources.h"
#include "core/UStream.h"
#include "course/SFX.h"
#include "course/SFXInternal.h"
#include "course/SFXParticleSystem.h"
#include "graphics/DisplayStates.h"
#include "graphics/Font.h"
#include "graphics/GoShaderObject.h"
#include "graphics/GoShaderObject_Effects.h"
#include "graphics/GoShaderObjectTypes.h"
#include "graphics/RenderCtx.h"
#include "graphics/TextureGroupManager.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"

// Definitions enter through a stream callback that SX_vInitModule registers:
// Golf_DownloadSFXInstanceCallback hands each 'sfx ' chunk to the parser, which checks and patches
// it in place, and then either gives the chunk to the resource list or frees it. Once per frame
// SX_vSimulate advances containers and sequencers, and SX_vDisplay refreshes visibility before
// drawing; both reach the individual effect types through gsSFXEffectList, indexed by type number.
// gbSystemInitialized guards the start, post-load, close and frame passes, so start has to come
// first. The PS_ functions at the end keep their own state and do not depend on that flag.
uint8_t gbSystemInitialized = 0;
// Gates SX_vSimulate as well as SX_vDisplay, so clearing it freezes effects rather than just
// hiding them.
uint8_t boSFXRenderToggle = 0;
// The second argument is an in/out verdict: the callback writes 0 there to have the chunk freed
// instead of kept.
uint32_t (*gspSFXDownloadInstanceCallback)(TStreamData*, uint8_t*) = nullptr;

namespace {
sSFXMgr_s sSFXMgr;
// Static because the texture group manager holds on to the pointer; SX_vCloseModule compares
// against this address before withdrawing it.
TG_SAssocChkRefTableEntry sAssocEntries[4];

// The alignment tag links to the class tag, so passing the last one hands over the whole chain.
// Both tags live on the stack and are needed only for the duration of the call.
void* AllocClass1(uint32_t size, int32_t alignment) {
    QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    QV::TagValuePair align(QV::kTagAlignment, alignment, &cls);
    return gGolfAllocator.Alloc(size, align);
}
}  // namespace

sSFXMgr_s* spCurrentSFXMgr = &sSFXMgr;

// ---- the Template type ----------------------------------------------------------------------------------

namespace {

// Query 0 asks for the size of the parameter block; the chunk parser uses the answer to check that
// the block fits its chunk.
int32_t Template_GetInfo(int32_t what, char**) { return what == 0 ? int32_t(sizeof(SFXTemplateParamsS)) : 0; }
uint32_t Template_Filter(void*) { return 0; }
uint32_t Template_GetEffectSize(char*, int32_t* alignment) {
    if (alignment) *alignment = 16;
    return sizeof(SFXTemplateEffectS);
}
// Builds the effect in memory the caller supplies and returns that same pointer. The text is
// copied as raw bytes, terminator or not, which is why Template_Render terminates its own copy.
TEffectS* Template_MakeEffect(char* params, TEffectS* effect) {
    auto* p = reinterpret_cast<SFXTemplateParamsS*>(params);
    auto* e = reinterpret_cast<SFXTemplateEffectS*>(effect);
    std::memcpy(e->text, p->text, sizeof e->text);
    e->fRemaining = p->duration.get();
    return effect;
}
void Template_FreeEffect(TEffectS* effect) { SFX_HeapFree(effect); }
void Template_ResetEffect(TEffectS* effect) { reinterpret_cast<SFXTemplateEffectS*>(effect)->fRemaining = 2.0f; }
// Only empties the countdown; the finished flag follows at the next Template_Simulate, which finds
// the time at or below zero.
void Template_StopEffect(TEffectS* effect) { reinterpret_cast<SFXTemplateEffectS*>(effect)->fRemaining = 0.0f; }
// Counts down and clamps at zero, so with 0.25 s left a step of 0.5 s leaves 0, not -0.25, and
// raises the finished flag in the same step.
void Template_Simulate(TEffectS* effect, float dt) {
    auto* e = reinterpret_cast<SFXTemplateEffectS*>(effect);
    e->fRemaining -= dt;
    if (e->fRemaining <= 0.0f) {
        e->fRemaining = 0.0f;
        effect->uiFlags |= SFXFX_FINISHED;
    }
}
void Template_Render(TSFXEventS* event, uint8_t) {
    auto* e = reinterpret_cast<SFXTemplateEffectS*>(event->spEffect.get());
    if (!e || e->fRemaining <= 0.0f) return;
    // A text that fills its 32 bytes without a terminator is drawn cut to 31 characters.
    char text[32];
    std::memcpy(text, e->text, sizeof text);
    text[31] = '\0';
    char line[96];
    std::snprintf(line, sizeof line, "Template Msg: '%s' -> (%f)", text, double(e->fRemaining));
    FO_vAddStringToDisplayList(0.1f, 0.1f, line);
}
// Fills the start and close slots of effect types that have no module-wide state.
void Nothing() {}

}  // namespace

// ---- the effect-type table ------------------------------------------------------------------------------

TSFXEffectTypeS gsSFXEffectList[kSFXNumTypes] = {
    {0, "Particle System", (9u << 24) | 2u, SFXEffect_ParticleSystem_GetInfo, SFXEffect_ParticleSystem_InitModule,
     SFXEffect_ParticleSystem_CloseModule, SFXEffect_ParticleSystem_PostLoad,
     SFXEffect_ParticleSystem_CreateEffectInit, SFXEffect_ParticleSystem_FilterEffectParams,
     SFXEffect_ParticleSystem_GetEffectSize, SFXEffect_ParticleSystem_MakeEffect,
     SFXEffect_ParticleSystem_FreeEffectInit, SFXEffect_ParticleSystem_FreeEffect,
     SFXEffect_ParticleSystem_ResetEffect, SFXEffect_ParticleSystem_StopEffect,
     SFXEffect_ParticleSystem_SimulateEffect, SFXEffect_ParticleSystem_RenderEffect,
     SFXEffect_ParticleSystem_ReceiveMessage},
    {0, "Template", (9u << 24) | 0u, Template_GetInfo, Nothing, Nothing, nullptr, nullptr, Template_Filter,
     Template_GetEffectSize, Template_MakeEffect, nullptr, Template_FreeEffect, Template_ResetEffect,
     Template_StopEffect, Template_Simulate, Template_Render, nullptr},
    {0, "UNUSED Dynamic Light", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0, "UNUSED Explosive Force Effect", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0, "Visual Object", (9u << 24) | 0u, SFXEffect_Object_GetInfo, Nothing, Nothing, nullptr, nullptr,
     SFXEffect_Object_FilterEffectParams, SFXEffect_Object_GetEffectSize, SFXEffect_Object_MakeEffect, nullptr,
     SFXEffect_Object_FreeEffect, SFXEffect_Object_ResetEffect, SFXEffect_Object_StopEffect,
     SFXEffect_Object_SimulateEffect, SFXEffect_Object_RenderEffect, SFXEffect_Object_ReceiveMessage},
    {0, "UNUSED Trail", 2u, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr},
    {0, "UNUSED Lightning", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0, "UNUSED Line Blur", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0, "UNUSED Function", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0, "UNUSED Mixer", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr},
    {0, "UNUSED LineTrail", 1u, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0, "UNUSED Router", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr},
    {0, "Motion", (9u << 24) | 0u, SFXEffect_Motion_GetInfo, Nothing, Nothing, nullptr, nullptr,
     SFXEffect_Motion_FilterEffectParams, SFXEffect_Motion_GetEffectSize, SFXEffect_Motion_MakeEffect, nullptr,
     SFXEffect_Motion_FreeEffect, SFXEffect_Motion_ResetEffect, SFXEffect_Motion_StopEffect,
     SFXEffect_Motion_SimulateEffect, nullptr, SFXEffect_Motion_ReceiveMessage},
};

// ---- 'sfx ' chunks --------------------------------------------------------------------------------------

bool SX_boParseDefinition(TSFXSequencerParamS* def, uint32_t size, TStreamData* chunk) {
    // The fixed header must be present in full before numChannels, or any other field, may be read
    // from it.
    if (size < kSFXDefinitionHeaderSize) {
        Diag_Printf("effects: an 'sfx ' chunk of %u bytes is too short for a definition; refused", unsigned(size));
        return false;
    }
    // The channel count comes from the file. Negative values are ruled out before the cast, and
    // the product is taken in 64 bits: 100,000,000 channels need 4,800,000,000 bytes, which in 32
    // bits would wrap to 505,032,704 and could pass for a size that fits.
    const int32_t n = int32_t(def->numChannels.get());
    if (n < 0 || uint64_t(kSFXDefinitionHeaderSize) + 48u * uint64_t(n) > size) {
        Diag_Printf("effects: an 'sfx ' chunk of %u bytes cannot hold its %d channels; refused", unsigned(size), int(n));
        return false;
    }
    // Last check that can refuse the chunk, made before anything in it is changed.
    if (!gsSFXMgr.apDefinitions || gsSFXMgr.iCount >= gsSFXMgr.iCapacity) {
        Diag_Printf("effects: the definition list is full (%d); an 'sfx ' chunk is refused", int(gsSFXMgr.iCapacity));
        return false;
    }
    // These bits are not taken from the file; the container bit is worked out again from the
    // channels below. Flags gather in this local copy and reach the definition only after the
    // channel loop.
    uint32_t flags = def->flags.get() & ~(SFX_CONTAINER_EFFECT | SFX_PARSE_CLEARED);
    // From here on the function succeeds: a bad channel is dropped on its own and the definition
    // stays listed. Appending breaks the name order, so the sorted mark has to be cleared with it.
    gsSFXMgr.apDefinitions[gsSFXMgr.iCount++] = def;
    gsSFXMgr.bSorted = 0;
    if ((flags & SFX_CAMERA_SPACE) && (flags & SFX_FOLLOW_CAMERA)) flags |= SFX_NO_VIS_TEST;
    // A radius of exactly zero is replaced by 1, so later users of this definition do not meet a
    // zero-sized one.
    if (def->radius.get() == 0.0f) def->radius.set(1.0f);
    if (def->group.get() == 14) def->group.set(13);
    // The tag selects how the four-byte effect headers are read; a tag of 0 counts as the current
    // layout.
    const uint32_t tag = def->formatTag.get();
    const bool current = tag == kSFXCurrentFormatTag || tag == 0;
    bool wantsContainer = false, wantsMatrix = false;
    uint8_t* base = reinterpret_cast<uint8_t*>(def);
    for (int32_t c = 0; c < n; ++c) {
        TSFXChannelS& ch = def->channels[c];
        // Still the offset stored in the file, counted from the start of the definition. Every
        // path that rejects the channel sets it to 0, the same value that marks a channel without
        // an effect.
        const uint32_t off = ch.effect.raw();
        // An offset of 0 names no effect header.
        if (off == 0) {
            ch.effect.setRaw(0);
            continue;
        }
        // A header inside the definition's own header or channel table would let its parameters, which
        // are patched in place, overwrite the channel table.
        if (uint64_t(off) < uint64_t(kSFXDefinitionHeaderSize) + 48u * uint64_t(n)) {
            Diag_Printf("effects: channel %d's effect header overlaps the channel table; the channel is dropped",
                        int(c));
            ch.effect.setRaw(0);
            continue;
        }
        // The four header bytes must lie inside the chunk before they are read. The sum is 64-bit
        // because an offset such as 0xFFFFFFFE plus 4 would wrap to 2.
        if (uint64_t(off) + 4 > size) {
            Diag_Printf("effects: channel %d's effect header lies outside its chunk; the channel is dropped", int(c));
            ch.effect.setRaw(0);
            continue;
        }
        uint8_t* header = base + off;
        int32_t type, version;
        // The current layout holds a 16-bit type and a 16-bit version, big-endian, with the type's
        // top bit masked off: bytes 80 04 00 02 give type 4, version 2. The other layout is one
        // 32-bit word whose low 15 bits are the type, so 00 00 00 0C gives type 12, and its
        // version counts as 0.
        if (current) {
            type = LoadBig<uint16_t>(header) & 0x7FFF;
            version = LoadBig<int16_t>(header + 2);
        } else {
            type = int32_t(LoadBig<uint32_t>(header) & 0x7FFF);
            version = 0;
        }
        // The mask keeps the type from being negative, so the upper bound alone protects the table
        // index.
        if (type >= kSFXNumTypes) {
            Diag_Printf("effects: channel %d names effect type %d, beyond the table; the channel is dropped", int(c),
                        int(type));
            ch.effect.setRaw(0);
            continue;
        }
        // Parameters written for another version of the type are not converted; the channel is
        // dropped without a message.
        if (version != SFX_TypeVersion(type)) {
            ch.effect.setRaw(0);
            continue;
        }
        const TSFXEffectTypeS& row = gsSFXEffectList[type];
        // Rows without a GetInfo, such as the unused ones, and negative answers count as a block
        // of zero bytes, leaving just the header to fit.
        const int32_t info = row.GetInfo ? row.GetInfo(0, nullptr) : 0;
        if (uint64_t(off) + 4 + uint64_t(info > 0 ? info : 0) > size) {
            Diag_Printf("effects: channel %d's parameter block runs past its chunk; the channel is dropped", int(c));
            ch.effect.setRaw(0);
            continue;
        }
        // The field is bound to the header only now that offset, type, version and block size have
        // all passed.
        ch.effect = header;
        // The type may adjust its parameters in place here. Its answer is a bit set: 1 asks for a
        // container, 2 for an extra matrix, 4 for a parent actor.
        const uint32_t filter = row.FilterEffectParams ? row.FilterEffectParams(header + 4) : 0;
        if (filter & 0x1) {
            ch.flags.set(ch.flags.get() | SFXCH_NEEDS_CONTAINER);
            // A slave channel keeps its own container mark but does not make the whole definition
            // a container effect.
            if (!(ch.flags.get() & SFXCH_SLAVE)) wantsContainer = true;
        }
        if (filter & 0x2) wantsMatrix = true;
        if (filter & 0x4) flags |= SFX_ACTOR_PARENT;
    }
    // Only a definition without a positive duration becomes a container effect; one with a
    // duration of 3 s keeps the bit clear even when a channel asked for it.
    if (wantsContainer && def->duration.get() <= 0.0f) flags |= SFX_CONTAINER_EFFECT;
    if (wantsMatrix) flags |= SFX_EXTRA_MATRIX;
    def->flags.set(flags);
    // A second pass, so that message 3 reaches the types when all channels are resolved and the
    // final flags are stored. Dropped channels give a negative type and are skipped.
    for (int32_t c = 0; c < n; ++c) {
        const int32_t type = SFX_ChannelType(def, c);
        if (type >= 0)
            SFXEffect_ReceiveMessage(type, def, 3, reinterpret_cast<uintptr_t>(SFX_ChannelParams(def, c)), 0);
    }
    // The definition lives inside the chunk's data, so the chunk must last as long as the list
    // entry; this link leads back to it.
    def->chunk = chunk;
    def->backup = nullptr;
    return true;
}

// The return value is 0 on every path; the outcome is in *keep. It becomes 0 only when the parser
// refuses the definition, so a chunk without data is still kept. A null keep is accepted.
uint32_t SX_uiParseSFXFromResource(TStreamData* chunk, uint8_t* keep) {
    if (keep) *keep = 1;
    if (!chunk || !chunk->data) return 0;
    if (!SX_boParseDefinition(reinterpret_cast<TSFXSequencerParamS*>(chunk->data.get()), chunk->dataSize, chunk))
        if (keep) *keep = 0;
    return 0;
}

// Takes ownership of the chunk: it is either freed here or passed to the resource list. The
// verdict starts at 1, so a chunk is kept when no callback is installed.
void Golf_DownloadSFXInstanceCallback(TStreamData* chunk) {
    if (!chunk) return;
    uint8_t keep = 1;
    if (gspSFXDownloadInstanceCallback) gspSFXDownloadInstanceCallback(chunk, &keep);
    if (!keep) {
        // A refused definition is not in the list, so post-load would never release its chunk.
        gGolfAllocator.Free(chunk, 0);
        return;
    }
    Resources_Add(chunk);
}

// ---- module start, post-load and close ------------------------------------------------------------------

void SX_vInitOnce() {}

// A second call before SX_vCloseModule returns at once. The chunk callback is registered after the
// hub and tables are set up, and the initialized flag is raised last.
void SX_vInitModule() {
    if (gbSystemInitialized) return;
    gVisualEntities = static_cast<VisualEntityTableS*>(AllocClass1(sizeof(VisualEntityTableS), 16));
    if (gVisualEntities) {
        gVisualEntities->iCount = 0;
        gVisualEntities->bInGame = gg.mode >= 4 && gg.mode <= 8;
    } else {
        Diag_Printf("effects: no memory for the visual-entity table; no visual entity is placed this phase");
    }
    const int32_t m = gg.mode;
    // Modes outside this list leave the packet limit as it was.
    if (m == 3 || (m >= 4 && m <= 8) || m == 10 || (m >= 14 && m <= 18)) gsiMaxNumParticlePackets = 50;
    boSFXRenderToggle = 1;
    for (auto& g : spCurrentSFXMgr->apGroups) g = nullptr;
    spCurrentSFXMgr->iNumGroups = 0;
    SFXHub_InitModule();
    // Two reference numbers, each requested twice. Slot and referenceID start at -1, and
    // SX_vSimulate passes over an entry until its slot has been filled in.
    static const uint32_t kWanted[4] = {20000, 20001, 20000, 20001};
    for (int i = 0; i < 4; ++i) {
        sAssocEntries[i] = {};
        sAssocEntries[i].doNotLoad = 0;
        sAssocEntries[i].referenceNumber = kWanted[i];
        sAssocEntries[i].referenceID = -1;
        sAssocEntries[i].loadParameter = 0;
        sAssocEntries[i].slot = -1;
        sAssocEntries[i].used = 0;
    }
    spCurrentSFXMgr->pEntries = sAssocEntries;
    TG_vSetPointerToAssocChkRefTable(sAssocEntries, 4);
    gspSFXDownloadInstanceCallback = SX_uiParseSFXFromResource;
    Stream_RegisterLoadChunkCallback(FourCC("sfx "), Golf_DownloadSFXInstanceCallback, nullptr);
    gbSystemInitialized = 1;
}

void SX_vPostLoad() {
    if (gbSystemInitialized) SFXHub_PostLoad();
}

// The hub closes before the visual-entity table is freed. Clearing the initialized flag at the end
// is what lets the next phase run SX_vInitModule again.
void SX_vCloseModule() {
    if (!gbSystemInitialized) return;
    SFXHub_CloseModule();
    if (gVisualEntities) gGolfAllocator.Free(gVisualEntities, 0);
    gVisualEntities = nullptr;
    // The manager may be absent or may have been given another table since; only our own is
    // withdrawn.
    if (TG_spGetCurrentTextureGroupManager() && TG_spGetCurrentTextureGroupManager()->assocTable == sAssocEntries)
        TG_vSetPointerToAssocChkRefTable(nullptr, 0);
    gbSystemInitialized = 0;
}

// ---- per frame ------------------------------------------------------------------------------------------

void SX_vSimulate() {
    if (!boSFXRenderToggle || !gbSystemInitialized) return;
    sSFXMgr_s& m = *spCurrentSFXMgr;
    // Texture groups are picked up here rather than at start because their slots are filled in
    // later. The scan repeats each frame until it finds a group, then stops running. Groups are
    // packed: if only entries 1 and 3 are ready, they land in apGroups[0] and apGroups[1].
    if (m.iNumGroups == 0 && m.pEntries) {
        for (int i = 0; i < 4 && m.iNumGroups < 4; ++i) {
            const TG_SAssocChkRefTableEntry& e = m.pEntries[i];
            if (e.used != 1 || m.apGroups[m.iNumGroups] || e.slot == -1) continue;
            if (TX_STextureGroup* g = TG_spGetTextureGroup(e.slot)) m.apGroups[m.iNumGroups++] = g;
        }
    }
    // An attached sequencer is stopped once its actor is no longer the one it was attached to;
    // attach kind 0 is exempt.
    for (TSFXSequencer* s = gspFirstSequencer; s; s = s->spNext.get())
        if (s->iAttachKind != 0 && s->spActor.get() != s->spActorAtAttach.get()) SFXSequencer_Stop(s, 1);
    // Containers are marked before SFXContainer_UpdateAll, so the update already sees the mark in
    // this frame.
    for (TSFXContainerS* c = gspFirstSFXContainer; c; c = c->spNext.get())
        if (c->spActor.get() != c->spActor2.get()) c->uiFlags |= SFXC_DEAD;
    SFXContainer_UpdateAll(gg.frameTime);
    SFX_WalkFreeLists();
    // The successor is read first because SFXSequencer_Destroy ends the life of s. A sequencer
    // marked finished after its visit here stays linked until the next frame's pass.
    for (TSFXSequencer* s = gspFirstSequencer; s;) {
        TSFXSequencer* next = s->spNext.get();
        if (s->uiFlags & (SFX_FINISHED | SFX_REMOVED))
            SFXSequencer_Destroy(s);
        else
            SFXSequencer_Update(s, gg.frameTime);
        s = next;
    }
}

namespace {

RC_SRenderCtx* CurrentContext() {
    // Null when there is no context manager, so callers have to cope with having no context.
    return RC_spCurrentRenderCtxMgr_g ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx : nullptr;
}

// The visibility test receives last frame's distance and may overwrite it; the result is stored
// even for a sequencer that is not visible. Only a visible one has its iUnseen count reset.
// Drawing relies on this pass, since DrawOne copies fDistance into the effects.
void TestAll() {
    RC_SRenderCtx* ctx = CurrentContext();
    for (TSFXSequencer* s = gspFirstSequencer; s; s = s->spNext.get()) {
        float d = s->fDistance;
        if (SFXHub_IsSystemVisible(s, ctx, &d)) s->iUnseen = 0;
        s->fDistance = d;
    }
    DS_vFlushStateChanges();
}

void DrawOne(TSFXSequencer* s) {
    for (int32_t i = 0; i < s->sNumEvents; ++i) {
        TSFXEventS* e = &s->Events[i];
        TEffectS* fx = e->spEffect.get();
        // The negative-type test must come before the table lookup below.
        if (!fx || (e->uiFlags & SFXCH_HIDDEN) || e->iType < 0) continue;
        const TSFXEffectTypeS& row = gsSFXEffectList[e->iType];
        // Types without a drawing operation, such as Motion, are simulated but skipped here.
        if (!row.RenderEffect) continue;
        // Set before the call so the type's renderer can read the distance from its own effect.
        fx->fDistance = s->fDistance;
        row.RenderEffect(e, 1);
    }
}

}  // namespace

void SX_vDisplay() {
    if (!boSFXRenderToggle || !gbSystemInitialized) return;
    TestAll();
    for (TSFXSequencer* s = gspFirstSequencer; s; s = s->spNext.get()) {
        // Group 16 is left out of the general pass; such a sequencer can still be drawn by itself
        // through SFXHub_Display.
        if (s->iGroup == 16 || (s->uiFlags & (SFX_FINISHED | SFX_REMOVED))) continue;
        DrawOne(s);
    }
}

// Draws one sequencer whatever its group or finished state, but refreshes visibility for the whole
// list first.
void SFXHub_Display(TSFXSequencer* sequencer) {
    if (!sequencer) return;
    TestAll();
    DrawOne(sequencer);
}

// ---- parameter blocks -----------------------------------------------------------------------------------

const SFXDataTypeInfoS gsDataTypeInfo[9] = {{4, 4}, {16, 4}, {16, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {1, 1}, {4, 4}};

// Makes a zeroed block that starts with a directory of (type, offset) byte pairs, followed by the
// values packed in the given order. Returns 1 only when a new block was made; a handle that
// already has one keeps it and gets 0.
int32_t SFXParam_Create(TFXHandleS* handle, const uint8_t* types, int32_t count) {
    if (!handle || handle->pParamBlock) return 0;
    if (count <= 0 || !types) return 0;
    // The directory takes 2 * (count + 1) bytes and its length is held in 8 bits: 126 types give
    // 254, while 127 would give 256 and wrap to 0.
    if (count > 126) {
        Diag_Printf("effects: a parameter block of %d types is beyond its 8-bit directory; refused", int(count));
        return 0;
    }
    // Types are checked before any of them indexes gsDataTypeInfo.
    for (int32_t i = 0; i < count; ++i)
        if (types[i] > 8) {
            Diag_Printf("effects: parameter type %d is unknown; the block is refused", int(types[i]));
            return 0;
        }
    const uint8_t dir = uint8_t(2 * (count + 1));
    const uint32_t a0 = gsDataTypeInfo[types[0]].alignment;
    // Values start at the next multiple of the first type's alignment strictly after the
    // directory. Types {0, 7} give a 6-byte directory, values from byte 8 and 8 + 4 + 1 = 13 bytes
    // in all, with the directory reading 0,8, 7,12, 9,0. A directory of 8 bytes with alignment 4
    // moves on to 12.
    const uint32_t first = dir + (a0 - dir % a0);
    uint32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) sum += gsDataTypeInfo[types[i]].size;
    if (sum == 0) return 0;
    const uint32_t size = first + sum;
    auto* block = static_cast<uint8_t*>(SFX_HeapAlloc(size, a0));
    if (!block) return 0;
    std::memset(block, 0, size);
    uint32_t at = first;
    for (int32_t i = 0; i < count; ++i) {
        block[2 * i] = types[i];
        block[2 * i + 1] = uint8_t(at);
        at += gsDataTypeInfo[types[i]].size;
    }
    // Type 9, one past the last valid type, ends the directory, so a reader can walk it without
    // knowing the count.
    block[2 * count] = 9;
    block[2 * count + 1] = 0;
    handle->pParamBlock = block;
    // Unless the handle keeps its parameters private, its sequencer gets the same block, not a
    // copy. The flag records that sharing, which matters to whoever frees the block.
    if (!(handle->uiFlags & SFXC_PARAMS_PRIVATE))
        if (TSFXSequencer* s = handle->spSequencer.get()) {
            s->pParamBlock = block;
            s->uiFlags |= SFX_SHARED_PARAMS;
        }
    return 1;
}

// ---- screen-wide particle systems -----------------------------------------------------------------------

SD_SShaderObject_Dynamic* PS_gpParticleSystems[4] = {};
PS_SParticleSystemMgr PS_gParticleSystemMgr;
PS_SParticleSystemMgr* PS_gpCurrentParticleSystemMgr = &PS_gParticleSystemMgr;
// Each slot holds eight characters and a terminator.
char PS_gTextureNames[20][9] = {};
// Only the first this many slots are current; later ones may still hold names from an earlier
// text.
int32_t PS_giNumTextureNames = 0;

void PS_vInitModule() {
    PS_gpCurrentParticleSystemMgr->iFrameParity = 0;
    // The pointers are just cleared; a live system has to go through PS_vRemoveParticleSystem
    // beforehand to be closed and freed.
    for (auto& p : PS_gpParticleSystems) p = nullptr;
}

void PS_vCloseModule() {}

// Only slot 0, the rain, can be removed. The shader object is closed before its memory is freed,
// and the cleared pointer makes the simulate and render passes skip it.
void PS_vRemoveParticleSystem(int32_t type) {
    if (type != 0 || !PS_gpParticleSystems[0]) return;
    SD_vShaderObject_Rain_Dynamic_Close(PS_gpParticleSystems[0]);
    gGolfAllocator.Free(PS_gpParticleSystems[0], 0);
    PS_gpParticleSystems[0] = nullptr;
}

void PS_vBeginNewFrame() {
    // Alternates between 0 and 1 on successive frames.
    PS_gpCurrentParticleSystemMgr->iFrameParity = 1 - PS_gpCurrentParticleSystemMgr->iFrameParity;
}

void PS_vSimulateAll(int32_t) {
    // While it is not raining the system is neither advanced nor drawn, but it stays allocated and
    // resumes from where it was.
    if (PS_gpParticleSystems[0] && SFX_WeatherRaining())
        SD_vShaderObject_Rain_Dynamic_Refresh(PS_gpParticleSystems[0], &gg.frameTime, 0);
}

void PS_vRenderAll(int32_t) {
    if (PS_gpParticleSystems[0] && SFX_WeatherRaining()) SD_vShaderObject_Rain_Dynamic_Render(PS_gpParticleSystems[0]);
}

// Collects the word after each '=' that precedes the first '}'. A word ends at whitespace or the
// end of the text, so "{ 0=raindrop1 1=fog }" stores "raindrop", cut to eight characters, and
// "fog", and returns 2.
int32_t PS_iParseSFXDText(const uint8_t* bytes, uint32_t size) {
    char text[512];
    const uint32_t n = size < 511 ? size : 511;
    if (size > 511) Diag_Printf("effects: an 'sfxd' text of %u bytes is cut to 511", unsigned(size));
    if (n) std::memcpy(text, bytes, n);
    text[n] = '\0';
    // Reset before the brace check, so an empty text or one without '}' leaves no names in force.
    PS_giNumTextureNames = 0;
    const char* end = std::strchr(text, '}');
    if (!end || n == 0) return 0;
    // Skips the first character, taken to be the opening brace, without checking it.
    const char* p = text + 1;
    bool warned = false;
    while (p < end) {
        const char* eq = static_cast<const char*>(std::memchr(p, '=', size_t(end - p)));
        if (!eq) break;
        const char* w = eq + 1;
        const char* we = w;
        while (we < text + n && *we && !std::isspace(static_cast<unsigned char>(*we))) ++we;
        if (PS_giNumTextureNames < 20) {
            char* slot = PS_gTextureNames[PS_giNumTextureNames++];
            const size_t len = size_t(we - w) < 8 ? size_t(we - w) : 8;
            std::memcpy(slot, w, len);
            slot[len] = '\0';
        } else if (!warned) {
            Diag_Printf("effects: an 'sfxd' text names more than 20 textures; the rest are ignored");
            warned = true;
        }
        // Resumes after the word just read, which is always past its '=', so the loop advances
        // even when the word is empty.
        p = we;
    }
    return PS_giNumTextureNames;
}

// Consumes the chunk in every case. It can be freed straight away because the names have been
// copied into PS_gTextureNames.
void PS_vLoadSFXDfromStream(TStreamData* chunk) {
    if (!chunk) return;
    if (chunk->data) PS_iParseSFXDText(chunk->data.get(), chunk->dataSize);
    gGolfAllocator.Free(chunk, 0);
}
