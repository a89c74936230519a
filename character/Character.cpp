// The character record and its life: creation and initial values, instances made from a loaded
// template, freeing, sleep, the blenders' reset, the module's globals and its once-only and per-phase
// set-up, and the small queries.
#include "character/Character.h"
#include "createplayer/FEStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "anim/DynChain.h"
#include "anim/SKALib.h"
#include "anim/Skeleton.h"
#include "character/CharLighting.h"
#include "character/CharSlider.h"
#include "character/CharacterLight.h"
#include "character/CharacterRender.h"
#include "character/CharacterTex.h"
#include "character/FaceBlend.h"
#include "character/SkinPart.h"
#include "character/SkinRender.h"
#include "anim/SkeletonIK.h"
#include "game/GOentry.h"
#include "character/Skin.h"
#include "core/GLOBALS.h"
#include "game/GolferStats.h"
#include "core/GolfAllocator.h"
#include "core/Misc.h"
#include "course/TerrainLinks.h"
#include "createplayer/Preset.h"
#include "course/TerrainGameData.h"
#include "createplayer/CrAPInfo.h"
#include "game/GamePlayerManager.h"
#include "graphics/TXRFile.h"
#include "graphics/TextureGroupManager.h"
#include "platform/base/Diag.h"

// Allocates, clones, resets and frees character records, and brings the state they share up and
// down with the module, the front end and a round. A new record comes from Character_Create as
// zeroed memory, takes its starting values, then claims decode buffers and blender states; the
// other Init overload copies a template and swaps its owned pointers for duplicates. The animation
// pools must exist before a blender takes a state and must outlast the last blender that gives one
// back, which fixes the order in Character_InitModule and Character_CloseModule. The live list
// gspCharacter may hold null entries below its count, so loops over it test each one.
CharacterSelection_t gsCharacterSelection[5];
TCharacter* gspCharacter[5];
int32_t gsiNumCharacters = 0;
TCharacter* gpFECharacter = nullptr;
TClubsS* gpClubs[2] = {nullptr, nullptr};
CharacterHeadInfo_t gsHeadInfo = {nullptr, nullptr, -1, nullptr, {-1, nullptr}};
CharacterPropInfo_t gsPropInfo[4];
int32_t gnCurrentPropIndex = 0;
TStreamData* gspFESkinData = nullptr;
TStreamData* gspFEHeadSkinData = nullptr;
MouthAdjustmentTable_t MouthAdjustmentTable = {nullptr, 0};
HashString gClubBoneNameIDs[6];
int32_t gCharacterUploadedInVRam = -1;
TStreamData* gCharModelData = nullptr;

namespace {

// The block is zeroed because the record's set-up writes mainly the members whose start is not
// zero; pointers such as skins, lights and sliders get their null from this memset.
void* CharAlloc(uint32_t size, int32_t alignment) {
    void* p = SKN_Alloc(size, alignment, 1, 0);
    if (p) std::memset(p, 0, size);
    return p;
}

bool FrontEnd() { return gg.mode == 3 || gg.mode == 10; }

// The skeleton posed from a skin's bind pose (its local default pose), and the skin's default pose and
// matrices handed to the skeleton.
void PoseFromSkin(TCharacter* c, TSkin* skin) {
    // An empty skin slot returns quietly, so Character_PoseSkins can try all three slots without
    // testing them.
    if (!skin || !skin->header || !c->skeleton) return;
    TSkeleton* s = c->skeleton;
    // Static, so one state is shared by all calls: it must be reinitialised each time, and the
    // function must not be entered twice at once.
    static TSkeletonState state;
    state.Init();
    // The smallest of the three counts keeps the loops inside the skin's pose, the skeleton and
    // the state's arrays when skin and skeleton disagree on the number of bones.
    const int32_t bones = std::min<int32_t>({static_cast<int32_t>(skin->header->numBones), s->numBones, kStateBones});
    for (int32_t i = 0; i < bones; ++i) {
        std::memcpy(state.bones[i].rot, skin->pose[i].rot, 16);
        std::memcpy(state.bones[i].trans, skin->pose[i].trans, 16);
    }
    // Presence bits are cleared first, so that just the bones copied above are marked as posed.
    std::memset(state.rotPresent, 0, sizeof state.rotPresent);
    std::memset(state.transPresent, 0, sizeof state.transPresent);
    for (int32_t i = 0; i < bones; ++i) {
        // One bit per bone in 32-bit words: bone 37 is bit 5 of word 1 (37 >> 5 = 1, 37 & 31 = 5).
        state.rotPresent[i >> 5] |= 1u << (i & 31);
        state.transPresent[i >> 5] |= 1u << (i & 31);
    }
    SKEL_UpdateState(s, &state, 1, 1, -1, -1, 1.0f, nullptr);
    // Without a model the skeleton keeps the pose just set, but its skinning pointers stay as they
    // were.
    if (!SKN_Model(skin)) return;
    SKN_InitDefaultPose(skin, s, 0, 0);
    s->skinModelWord = skin->header->model.raw();
    // The skeleton borrows these matrices from the skin and does not own them, so they are valid
    // only while that skin lives.
    s->invBindMatrices = skin->invPose.get();
    s->skinMatrices = skin->matrices.get();
    s->numSkinnedBones = static_cast<int32_t>(skin->header->numBones);
}

// Callers must test the three state pointers afterwards, because a blender may be left without a
// state.
void FreeBlendersFresh(TCharacter* c) {
    c->talkyBlender.ResetBlender(kAnimType_Talky, &SKABlend_Linear, 1);
    c->bodyBlender.ResetBlender(kAnimType_Skeleton, &SKABlend_Linear, 1);
    c->faceBlender.ResetBlender(kAnimType_Morph, &SKABlend_Linear, 1);
}

}  // namespace

void Character_PoseSkins(TCharacter* c) {
    if (!c) return;
    // Every skin with a model overwrites the skeleton's skinning pointers, so the last one wins:
    // slot 1 if it has a model, otherwise slot 0, otherwise slot 2.
    for (int32_t slot : {2, 0, 1}) PoseFromSkin(c, c->skins[slot]);
}

// ---- the record's initial values

void Character_InitRecord(TCharacter* c) {
    // Expects a zeroed record: owned pointers such as skins and lights are not written here, so
    // running this on a used record does not empty it.
    c->liveIndex = -1;
    c->model = -1;
    c->lightCount = -1;
    c->textureGroupId = -1;
    for (float& f : c->lightingColour) f = 1.0f;
    c->blendMarker = -1;
    // 2 means outside the view, so a new character counts as unseen until a clip test says
    // otherwise.
    c->clipResult = 2;
    c->shadowClipResult = 2;
    c->shadowDistance = kCharacterFar;
    c->drawDistance = kCharacterFar;
    c->detailFade = 1.0f;
    c->gameClub = -1;
    c->gameShotType = -1;
    c->feetTerrain = -1;
    c->headIndex = -1;
    c->headSource = 3;
    c->preShotBallHeld = 0;
    c->removeBallHeld = 0;
    CharacterTex_InitRecord(c);
}

// Overwrites the skeleton, blenders and decode channels without releasing them, so the record must
// not own any of these yet. With claim false it stops once the members are empty, taking no
// buffers and no blend states.
bool Character_InitAnimation(TCharacter* c, bool claim) {
    c->playerNumber = -1;
    c->flags = kCharacterInitFlags;
    for (int32_t& w : c->animStateWords) w = 0;
    c->skeleton = nullptr;
    // The record is raw memory on which no constructor has run, so the blenders are constructed in
    // place.
    new (&c->faceBlender) TSKABlender();
    new (&c->bodyBlender) TSKABlender();
    new (&c->talkyBlender) TSKABlender();
    SKATime_Init(&c->talkyTime);
    SKATime_Init(&c->bodyTime);
    SKATime_Init(&c->faceTime);
    // Every channel is emptied before the first buffer is claimed, so if the third claim fails
    // Character_FreeAnimation finds two real buffers and two nulls, not stray pointers.
    for (TSKADecodeChannel& d : c->decode) d = TSKADecodeChannel{-1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    for (TCharacterTag& t : c->tags) t = TCharacterTag{0, kCharacterFar, {0, 0}};
    c->channelMarker = -1;
    c->newestBodyClip = nullptr;
    for (void*& clip : c->currentClips) clip = nullptr;
    c->newestBlendInfo[0] = c->newestBlendInfo[1] = 0.0f;
    c->swingTime = c->customSwingEnd = 0.0f;
    c->club = 0;
    std::memset(c->clubGripRot, 0, sizeof c->clubGripRot);
    std::memset(c->clubGripOffset, 0, sizeof c->clubGripOffset);
    std::memset(c->testPoints, 0, sizeof c->testPoints);
    std::memset(c->testHeights, 0, sizeof c->testHeights);
    if (!claim) return true;
    for (TSKADecodeChannel& d : c->decode) {
        d.buffer = static_cast<char*>(Anim_Alloc(kSKADecodeBufferSize));
        if (!d.buffer) {
            Character_FreeAnimation(c);
            return false;
        }
    }
    // Each root starts with its first byte (the removable flag) at 1: talky, then body, then face.
    FreeBlendersFresh(c);
    if (!c->talkyBlender.state || !c->bodyBlender.state || !c->faceBlender.state) {
        Character_FreeAnimation(c);
        return false;
    }
    return true;
}

// Undoes what Character_InitAnimation claimed, plus a skeleton attached since; the record itself,
// its skins and its lights are left to the caller.
void Character_FreeAnimation(TCharacter* c) {
    c->bodyBlender.Shutdown(0);
    c->faceBlender.Shutdown(0);
    c->talkyBlender.Shutdown(0);
    SKEL_Free(c->skeleton);
    c->skeleton = nullptr;
    for (TSKADecodeChannel& d : c->decode) {
        Anim_Free(d.buffer);
        d = TSKADecodeChannel{-1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    }
}

bool TCharacter::Init() {
    Character_InitRecord(this);
    if (!Character_InitAnimation(this, true)) return false;
    // Gives 8, 9 or 10: a random value of 7 leaves remainder 1 and so 9.
    fidgetCounter = static_cast<uint8_t>(8 + Misc_RandFunc(RANDOM_ANIM) % 3);
    textures.numDynGroups = FrontEnd() ? 2 : 1;
    return true;
}

TCharacter* Character_Create() {
    auto* c = static_cast<TCharacter*>(CharAlloc(sizeof(TCharacter), 64));
    if (!c) {
        Diag_Printf("character: no memory for a character record");
        return nullptr;
    }
    if (!c->Init()) {
        Diag_Printf("character: no memory for a character's decode buffers or blend states");
        // Freeing the bare record is enough, since a failed Init has already given back its
        // buffers and states.
        SKN_Free(c);
        return nullptr;
    }
    return c;
}

// The whole destination is overwritten, so it must own nothing beforehand. Work runs in two
// stages: copy the bytes and blank the pointers to be duplicated, then duplicate them one by one
// with a way out through fail. The rule files remain shared with the template.
bool TCharacter::Init(TCharacter* t) {
    // A record cannot be its own template: blanking the copied pointers would wipe the source.
    if (!t || t == this) return false;
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(t), sizeof *this);
    // Nothing owned is shared with the template: every owned pointer is cleared before it is copied, so
    // a failure part-way frees only the instance's own copies.
    skeleton = nullptr;
    for (TSKADecodeChannel& d : decode) d = TSKADecodeChannel{-1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    lights = nullptr;
    for (TSkin*& s : skins) s = nullptr;
    // The copied bytes still name the template's blend states. Constructing over them forgets
    // those states, whereas Shutdown would give back states the template is still using.
    new (&faceBlender) TSKABlender();
    new (&bodyBlender) TSKABlender();
    new (&talkyBlender) TSKABlender();
    auto fail = [&](const char* what) {
        Diag_Printf("character: the instance of player %d's golfer was refused: %s", t->playerNumber, what);
        // Skins are released one at a time, unlike the skeleton, lights and decode buffers below,
        // which are merely forgotten.
        for (TSkin*& s : skins) {
            Character_ReleaseSkin(s);
            s = nullptr;
        }
        bodyBlender.Shutdown(0);
        faceBlender.Shutdown(0);
        talkyBlender.Shutdown(0);
        // Copies in fixed character memory are not freed one by one: the block is reset as a whole.
        skeleton = nullptr;
        lights = nullptr;
        for (TSKADecodeChannel& d : decode) d.buffer = nullptr;
        return false;
    };
    if (t->skeleton) {
        SKEL_InitFromSkel(skeleton, t->skeleton);
        if (!skeleton) return fail("no room for the skeleton");
    }
    for (int32_t i = 0; i < kCharacterDecodeChannels; ++i) {
        // A channel without a buffer in the template stays empty in the instance and is no
        // failure.
        if (!t->decode[i].buffer) continue;
        decode[i].buffer = static_cast<char*>(Character_DuplicateMemory(t->decode[i].buffer, 64));
        if (!decode[i].buffer) return fail("no room for the decode buffers");
    }
    if (t->lights) {
        lights = static_cast<TCharacterLightS*>(Character_DuplicateMemory(t->lights, 64));
        if (!lights) return fail("no room for the lights");
    }
    // From here the instance's passing state starts afresh: render bytes, fidget count, eye target
    // and tags are not inherited from the template's current moment.
    for (uint8_t& b : renderBytes) b = 0;
    fidgetCounter = static_cast<uint8_t>(8 + Misc_RandFunc(RANDOM_ANIM) % 3);
    fidgetBytes[0] = fidgetBytes[1] = 0;
    eyeTargetOn = 0;
    for (TCharacterTag& tag : tags) tag = TCharacterTag{0, kCharacterFar, {0, 0}};
    for (int32_t i = 0; i < kCharacterSkins; ++i) {
        if (!t->skins[i]) continue;
        SKN_InitFromSkin(skins[i], t->skins[i]);
        if (!skins[i]) return fail("no room for a skin");
    }
    // The texture-set records point at the instance's own skins, never at the template's; the sets' texture
    // records and group headers are the instance's own too.
    for (int32_t i = 0; i < kCharacterSkins; ++i)
        if (textures.textureSets[i]) textures.textureSets[i] = skins[i];
    if (!CharacterTex_InstanceSets(this, t)) return fail("no room for the texture records");
    // The instance has blend states of its own: the template's go back to their pools when it is freed.
    FreeBlendersFresh(this);
    if (!bodyBlender.state || !faceBlender.state || !talkyBlender.state) return fail("no blend states");
    // The clip bank and the slider definitions move to the instance.
    t->animLibrary = nullptr;
    // The instance already holds the bank and slider pointers from the byte copy. Clearing the
    // template's makes the instance their one owner, so freeing the template leaves them alone.
    // This stands after the last failure exit, so a refused copy leaves the template complete.
    t->clipBankCount = 0;
    t->sliders = nullptr;
    // Runs once the skeleton and skins are both the instance's own, so that the skeleton's
    // skinning pointers lead to the instance's matrices and not to the template's.
    Character_PoseSkins(this);
    return true;
}

// ---- freeing

void Character_ReleaseSkin(TSkin* skin) {
    if (skin) SKN_Release(skin);
}

void Character_FreeTXRInfo(TCharacter* c) {
    if (!c) return;
    // The front end's face blender may hold this character's files: it lets them go first.
    if (FaceBlend::sFaceBlender) FaceBlend::sFaceBlender->ForgetRuleInfo(c->txrFiles, c->txuFiles);
    if (c->txuFiles) {
        // The files sit in an SKN_Alloc style block and not in a new[] array, so their destructors
        // are called by hand before the block is freed.
        for (int32_t i = 0; i < c->txuCount; ++i) c->txuFiles[i].~TXUFile();
        SKN_Free(c->txuFiles);
    }
    if (c->txrFiles) {
        for (int32_t i = 0; i < c->txrCount; ++i) c->txrFiles[i].~TXRFile();
        SKN_Free(c->txrFiles);
    }
    // Pointers and counts are cleared together, so a second call finds nothing to destroy.
    c->txuFiles = nullptr;
    c->txrFiles = nullptr;
    c->txuCount = c->txrCount = 0;
}

// The record goes last because every step before it reads its members. The caller's pointer is
// dead afterwards, and gspCharacter, gsCharacterSelection and gpFECharacter are not touched here.
void Character_Free(TCharacter* c, int32_t keepShared) {
    if (!c) return;
    // The texture groups the golfer claimed under its reference id (the player number, not a registry
    // slot) while it loaded go with it, so a later golfer of that player never finds them by name.
    if (c->textureGroupId >= 0) TG_vFreeReferenceIDTextureGroups(c->textureGroupId);
    c->textureGroupId = -1;
    CharacterTex_FreeFaceTextureInfo(c);
    if (!keepShared) Character_FreeTXRInfo(c);
    else if (FaceBlend::sFaceBlender) FaceBlend::sFaceBlender->ForgetRuleInfo(c->txrFiles, c->txuFiles);
    // The blenders let go before the clip bank is freed further down, so no blend state outlives
    // the clips it may refer to.
    c->bodyBlender.Shutdown(0);
    c->faceBlender.Shutdown(0);
    c->talkyBlender.Shutdown(0);
    // After this loop the skeleton may still carry matrix pointers borrowed from these skins, so
    // nothing may pose or draw it before it is freed below.
    for (TSkin*& s : c->skins) {
        Character_ReleaseSkin(s);
        s = nullptr;
    }
    if (!keepShared) {
        // These two are module globals and not members: freeing any character with keepShared at 0
        // drops the front end's skin data too.
        gGolfAllocator.Free(gspFESkinData, 0);
        gGolfAllocator.Free(gspFEHeadSkinData, 0);
        gspFESkinData = gspFEHeadSkinData = nullptr;
    }
    if (c->animLibrary) SKALIB_Free(static_cast<TSKALibrary*>(c->animLibrary));
    c->animLibrary = nullptr;
    SKEL_Free(c->skeleton);
    c->skeleton = nullptr;
    for (TSKADecodeChannel& d : c->decode) {
        Anim_Free(d.buffer);
        d.buffer = nullptr;
    }
    SKN_Free(c->lights);
    c->lights = nullptr;
    CharSlider_Free(c->sliders, kMemoryPoolDefault);
    c->sliders = nullptr;
    SKN_Free(c);
}

void Character_FreeFESkin() {
    gGolfAllocator.Free(gspFESkinData, 0);
    gspFESkinData = nullptr;
    if (gspFEHeadSkinData) {
        // The pending head is cleared before its stream data is freed, so that it cannot be left
        // referring to released memory.
        Character_ClearPendingHead();
        gGolfAllocator.Free(gspFEHeadSkinData, 0);
        gspFEHeadSkinData = nullptr;
    }
}

// Gives back the blend states but keeps the skeleton, skins and decode buffers, so waking needs
// Character_ResetBlenders and not a reload.
void Character_Sleep(TCharacter* c) {
    if (!c) return;
    c->bodyBlender.Shutdown(0);
    c->talkyBlender.Shutdown(0);
    c->faceBlender.Shutdown(0);
    for (TSKATime* t : {&c->bodyTime, &c->talkyTime, &c->faceTime}) {
        t->loops = 0;
        t->current = 0.0f;
    }
    c->animStateWords[0] = 0;
    c->morphAnimState[0] = 0;
    // 0x20D is the hidden, set-up-for-shot, set-up-IK and refresh-feet flags together, so requests
    // still waiting are dropped. Flags 0x4005 become 0x4040.
    c->flags = (c->flags & ~0x20Du) | kCharacterAsleep;
}

void Character_ResetBlenders(TCharacter* c) {
    if (!c) return;
    // Each reset gives the blender's state back to its pool and takes a fresh one.
    c->bodyBlender.ResetBlender(kAnimType_Skeleton, &SKABlend_Linear, 1);
    c->talkyBlender.ResetBlender(kAnimType_Talky, &SKABlend_Linear, 1);
    c->faceBlender.ResetBlender(kAnimType_Morph, &SKABlend_Linear, 1);
}

// ---- module life

void Character_InitOnce() {
    // Once-only data: memory class 0, which no phase start wipes.
    MouthAdjustmentTable.records = static_cast<MouthAdjustment_t*>(SKN_Alloc(kMouthRecords * sizeof(MouthAdjustment_t), 16, 0, 0));
    if (MouthAdjustmentTable.records) std::memset(MouthAdjustmentTable.records, 0, kMouthRecords * sizeof(MouthAdjustment_t));
    // Set even when the allocation failed, so a null table reads as having no records. A full one
    // is 32 records of 28 bytes, 896 bytes.
    MouthAdjustmentTable.count = 0;
}

void Character_CloseOnce() {
    SKN_Free(MouthAdjustmentTable.records);
    MouthAdjustmentTable = {nullptr, 0};
}

// The pools are made here, so no character may be created before this has run. gsiNumCharacters is
// not reset here; Character_CloseModule does that.
void Character_InitModule() {
    SKALIB_InitModuleTables();
    if (SKALibAnimationManager* m = SKALibMgr()) m->Init();
    DynChain_InitModule();
    Character_MakeAnimPools();
    gpClubs[0] = gpClubs[1] = nullptr;
    // The order is that of the club slots in TClubsS, 0 being the driver, 2 the putter and 5 the
    // wedge; moving a name would give a slot another club's bone.
    static const char* const names[6] = {"IG_driver", "", "IG_putter", "IG_iron3", "IG_iron7", "IG_wedge"};
    for (int32_t i = 0; i < 6; ++i) gClubBoneNameIDs[i].Set(names[i]);
    CharLighting::Init();
    // The pointer is dropped, not freed: a front-end golfer must already have gone through
    // Character_CloseModuleFE.
    gpFECharacter = nullptr;
    for (CharacterSelection_t& s : gsCharacterSelection) s.character = nullptr;
    gCharacterUploadedInVRam = -1;
}

void Character_CloseModule() {
    CharLighting::Close();
    Character_FreeClubs(gpClubs[0]);
    Character_FreeSharedTextureInfo();
    // The skeletal objects are the module's own; the golfers belong to the player manager, which frees
    // them (some live in its fixed character blocks, which are not freed one by one).
    const int32_t n = std::clamp(gsiNumCharacters, 0, 5);
    // The clamp keeps the loop inside the five entries: a count of 7 visits 5, a negative one
    // visits none. Golfers are not freed here, but their entries are still cleared.
    for (int32_t i = 0; i < n; ++i) {
        if (gspCharacter[i] && gspCharacter[i]->playerNumber == kSkeletalObjectPlayer) Character_Free(gspCharacter[i], 0);
        gspCharacter[i] = nullptr;
    }
    gsiNumCharacters = 0;
    if (SKALibAnimationManager* m = SKALibMgr()) m->Shutdown();
    SKALIB_CloseModuleTables();
    DynChain_CloseModule();
    // The pools go after the characters freed above, whose blenders hand their states back to them
    // on shutdown.
    Character_FreeAnimPools();
}

// The front end's and the round's set-up and tear-down: the shared texture groups, the face blender
// and the skins' render buffer of the front end (IK off, selection changes into buffer 3 only), IK and
// applied selection changes in play.
void Character_InitFE() {
    CharacterTex_Init(kCharacterTextureBudget);
    // Deleting the old blender first lets the front end be entered again without leaking it;
    // deleting null does nothing.
    delete FaceBlend::sFaceBlender;
    FaceBlend::sFaceBlender = new (QV::golf) FaceBlend(gCharDynTex, nullptr);
    // Set-up goes on without a face blender, which is why code here tests sFaceBlender before
    // calling it.
    if (!FaceBlend::sFaceBlender) Diag_Printf("character: no memory for the front end's face blender");
    gsIKEnabled = 0;
    SkinPart_EnableApplyStateChanges(0);
    HW_GC_AllocRenderBuffer(1);
}

// IK and applied part changes stay off after this; Character_InitIG turns both on again.
void Character_CloseFE() {
    CharacterTex_Close();
    delete FaceBlend::sFaceBlender;
    FaceBlend::sFaceBlender = nullptr;
    HW_GC_FreeRenderBuffer();
    Preset_PresetFree();
}

void Character_CloseModuleFE() {
    if (gpFECharacter) {
        FE_ForgetLoadedGolfer(gpFECharacter);
        // The golfer leaves the live list before it is freed. The count is not lowered, so a null
        // gap can remain in the list.
        for (TCharacter*& c : gspCharacter)
            if (c == gpFECharacter) c = nullptr;
        Character_Free(gpFECharacter, 0);
    }
    gpFECharacter = nullptr;
    gGolfAllocator.Free(gpFESalData, 0);
    gpFESalData = nullptr;
}

void Character_InitIG() {
    CharacterTex_Init(kCharacterTextureBudget);
    // Both switches are set explicitly because Character_InitFE turns them off and closing the
    // front end does not restore them.
    gsIKEnabled = 1;
    SkinPart_EnableApplyStateChanges(1);
    CharacterRender_CreateFlagPoles();
}

void Character_CloseIG() {
    CharacterRender_DestroyFlagPoles();
    CharacterTex_Close();
}

// ---- queries

TCharacter* Character_GetFlagCharacter() {
    const int32_t n = std::clamp(gsiNumCharacters, 0, 5);
    // The first match in list order is returned, so a second flag character would be ignored.
    for (int32_t i = 0; i < n; ++i)
        if (gspCharacter[i] && gspCharacter[i]->gender == 2) return gspCharacter[i];
    return nullptr;
}

// The flagstick is shown (and the ball can hit it) while the flag character exists and is not hidden: the
// pin display hides it for a putt close to the hole.
bool Character_GetPinDisplay() {
    const TCharacter* f = Character_GetFlagCharacter();
    return f && !(f->flags & kCharacterFlagHidden);
}

void Character_PlaceFlag() {
    TCharacter* f = Character_GetFlagCharacter();
    // The cup is looked up only once a flag character and terrain data both exist; otherwise the
    // flag stays where it is.
    if (!f || !Ter_gTerrainGameDataMgr.GetTGD()) return;
    const float* cup = Ter_GetCupLocation(Ter_GetRoundFlagPosition());
    Character_SetPosition(f, cup, 1);
}

bool Character_IsHumanGender(int32_t gender) { return gender == 0 || gender == 1; }

// Maps the body scale to a slider from 0 to 100 in two straight pieces that meet at 50 for scale
// 1.0. Null gives -1, which lies outside the slider's range.
int32_t Character_GetPreSetGlobalScalingSliderValue(const TCharacter* c) {
    if (!c) return -1;
    const float s = c->globalScale;
    if (s == 1.0f) return 50;
    // Scales beyond the ends are pinned, so 2.0 is treated as 1.08 and gives 100, and 0.5 is
    // treated as 0.82 and gives 0.
    const float k = std::clamp(s, 0.82f, 1.08f);
    // The halves have different slopes: 0.18 of scale below 1.0 and 0.08 above it each cover 50
    // steps. Scale 0.9 gives 50 x 0.08 / 0.18 = 22.2, cut to 22; scale 1.05 gives 50 + 31.25, cut
    // to 81.
    const float v = k < 1.0f ? 50.0f * (k - 0.82f) / 0.18f : 50.0f + 50.0f * (k - 1.0f) / 0.08f;
    return static_cast<int32_t>(v);
}

HashString Character_GetPreset(int32_t golfer) {
    HashString name;
    name.Clear();
    // The range test comes before the lookup because Character_IsPresetPlayer passes the value of
    // gg.golfer unchecked.
    const GolferData_t* stats = golfer >= 0 && golfer < kNumGolfers ? GolferStats::GetGolferStats(golfer) : nullptr;
    if (stats) name.Set(stats->PresetName(), HashString::kSize);
    return name;
}

bool Character_IsPresetPlayer(int32_t player) {
    // Guards the index into gg.golfer; a skeletal object's player number, 1000, ends here.
    if (player < 0 || player >= 4) return false;
    const int32_t golfer = gg.golfer[player];
    if (golfer == 65) return false;
    return !Character_GetPreset(golfer).IsEmpty();
}

// Traced from {2, 3, 1, 0.5} with value 5: keep set gives {5, 3, 3, 0}, where entry 1 survives and
// is copied to entry 2; keep clear gives {5, 5, 5, 0}.
void Character_SetNewBallInStance(TCharacter* c, float value, int32_t keep) {
    if (!c) return;
    c->ballInStance[3] = 0.0f;
    if (keep) {
        c->ballInStance[0] = value;
        c->ballInStance[2] = c->ballInStance[1];
    } else {
        c->ballInStance[0] = c->ballInStance[1] = c->ballInStance[2] = value;
    }
}

void Character_SetLightingColorModifiers(TCharacter* c, float r, float g, float b) {
    if (!c) return;
    c->lightingColour[0] = r;
    c->lightingColour[1] = g;
    c->lightingColour[2] = b;
}

// Measures the bones as they stand in the skeleton's matrices, so the pose must be up to date
// first. Without a usable skeleton the old box and sphere are kept.
void Character_CalculateClipPoints(TCharacter* c) {
    if (!c || !c->skeleton || c->skeleton->numBones < 2 || !c->skeleton->matrices) return;
    const TSkeleton* s = c->skeleton;
    float lo[3], hi[3];
    // Bone 1 seeds the box and bone 0 is left out, hence the need for at least two bones. Row 3 of
    // a matrix is the bone's position.
    for (int32_t a = 0; a < 3; ++a) lo[a] = hi[a] = s->matrices[1][3][a];
    for (int32_t b = 2; b < s->numBones; ++b)
        for (int32_t a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], s->matrices[b][3][a]);
            hi[a] = std::max(hi[a], s->matrices[b][3][a]);
        }
    float len2 = 0.0f;
    for (int32_t a = 0; a < 3; ++a) {
        // Bone positions are points inside the figure, so the box is widened on both sides to take
        // in the mesh around them: bones from 1.0 to 2.0 give 0.67 to 2.33, centre 1.5.
        lo[a] -= 0.33f;
        hi[a] += 0.33f;
        c->clipBox[0][a] = lo[a];
        c->clipBox[1][a] = hi[a];
        c->clipSphere[a] = (lo[a] + hi[a]) * 0.5f;
        const float d = hi[a] - lo[a];
        len2 += d * d;
    }
    c->clipBox[0][3] = c->clipBox[1][3] = 0.0f;
    // The radius is half the box's diagonal, so the sphere encloses the widened box: three sides
    // of 1.66 give a radius of about 1.44. The cap keeps it finite when the squares overflow to
    // infinity.
    c->clipSphere[3] = 0.5f * std::sqrt(std::min(len2, std::numeric_limits<float>::max()));
}

int32_t CharacterRender_GetLightIndex(const TCharacter* c, int32_t courses, int32_t course) {
    if (!c || c->lightCount < 1 || FrontEnd()) return 0;
    int32_t set = 0;
    // The golfer's own lighting set counts only when the block is large enough; with 4 courses
    // that takes 20 records, and with 12 the set stays 0.
    if (courses > 0 && c->lightCount >= 5 * courses && c->crapInfo)
        set = static_cast<int8_t>(c->crapInfo->lighting);
    // With 4 courses, set 2 and course 3 this is 5 x 2 + 3 = 13. The product is formed in 64 bits
    // so that large inputs cannot wrap into a valid index.
    const int64_t index = int64_t(courses + 1) * set + course;
    // The set is read as a signed byte and can be negative, and a high set can run past the end:
    // set 4 and course 3 give 23, which in a block of 20 falls back to record 0.
    if (index < 0 || index >= c->lightCount) return 0;
    return static_cast<int32_t>(index);
}
