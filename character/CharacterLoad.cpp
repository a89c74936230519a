// Building a character from a character file: the core loader and the loaders of each block (body,
// lights, skeleton, sliders, texture rule files, texture and face blocks), the pending head, club sets
// and the mouth-adjustment table. Every block size and count is checked against the bytes the file has
// left; a file that runs short is refused with a diagnostic and the character freed.
#include <algorithm>
#include <cstring>
#include <new>

#include "anim/BlendState.h"
#include "anim/SKALib.h"
#include "anim/Skeleton.h"
#include "anim/SkeletonIK.h"
#include "character/CharSlider.h"
#include "character/Character.h"
#include "character/CharacterRender.h"
#include "character/CharacterTex.h"
#include "character/FaceBlend.h"
#include "createplayer/CrAPApply.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPVitals.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FEGeoStreamer.h"
#include "createplayer/LogoDesign.h"
#include "createplayer/Preset.h"
#include "character/CharacterLight.h"
#include "character/SkinBurn.h"
#include "character/SkinMorph.h"
#include "character/SkinPart.h"
#include "career/UserInfo.h"
#include "character/Skin.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/FECharRenderMgr.h"
#include "game/GOentry.h"
#include "game/GameManager.h"
#include "game/GamePlayerManager.h"
#include "graphics/DynTex.h"
#include "graphics/TXRFile.h"
#include "graphics/TextureGroupManager.h"
#include "platform/base/Diag.h"

const float gsClubTips[6][4] = {
    {0.065f, 1.117f, -0.013f, 1.0f}, {0.065f, 1.117f, -0.013f, 1.0f}, {0.115f, 0.87f, -0.015f, 1.0f},
    {0.087f, 0.986f, 0.02f, 1.0f},   {0.089f, 0.926f, 0.017f, 1.0f},  {0.099f, 0.92f, 0.031f, 1.0f},
};

void Character_PoseSkins(TCharacter* c);

TStreamTextureCopy gsTextureInfoMemPerGender[2] = {};

void Character_FreeSharedTextureInfo() {
    for (TStreamTextureCopy& copy : gsTextureInfoMemPerGender) {
        const void* data = copy.data;
        if (!data) continue;
        // Golfers drop their pointers to the copy before it goes.
        for (const CharacterSelection_t& sel : gsCharacterSelection)
            if (sel.character && sel.character->textureData[0] == data) sel.character->textureData[0] = nullptr;
        for (TCharacter* c : gspCharacter)
            if (c && c->textureData[0] == data) c->textureData[0] = nullptr;
        SKN_Free(copy.data);
        copy = {nullptr, 0};
    }
}

namespace {

constexpr uint32_t kHeaderSize = 48;  // 40 bytes of fields and 8 skipped
constexpr uint32_t kLightRecordSize = 48;

uint32_t Word(const char* p) {
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
float Float(const char* p) {
    const uint32_t w = Word(p);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

bool FrontEnd() { return gg.mode == 3 || gg.mode == 10; }
bool SplitScreen() {
    GameManager* m = GameMgr();
    return m && m->GetGameData()->usingSplitScreen;
}

// The bytes of a character file still to be read.
struct Cursor {
    char* p;
    const char* end;
    uint64_t Left() const { return end > p ? static_cast<uint64_t>(end - p) : 0; }
    bool Skip(uint64_t n) {
        if (n > Left()) return false;
        p += n;
        return true;
    }
    // A block head: a size or count word and 12 skipped bytes.
    bool Head(uint32_t* value) {
        if (Left() < 16) return false;
        *value = Word(p);
        p += 16;
        return true;
    }
};

void FreePendingLighting() {
    SKN_Free(gsHeadInfo.lighting.lights);
    gsHeadInfo.lighting = {-1, nullptr};
}

bool Refuse(const char* what) {
    Diag_Printf("character: file refused: %s", what);
    return false;
}

TCharacterLightS* ReadLights(Cursor& c, uint32_t count) {
    auto* lights = static_cast<TCharacterLightS*>(SKN_Alloc(count * sizeof(TCharacterLightS), 64, 1, 0));
    if (!lights) return nullptr;
    for (uint32_t i = 0; i < count; ++i, c.p += kLightRecordSize) {
        TCharacterLightS& l = lights[i];
        l = TCharacterLightS{};
        for (int32_t k = 0; k < 3; ++k) l.Tint[k] = Float(c.p + 4 * k);
        l.fUnused = 1.0f;
        float* six = &l.fAmbientScale;
        for (int32_t k = 0; k < 6; ++k) six[k] = Float(c.p + 12 + 4 * k);
    }
    return lights;
}

bool LoadBody(Cursor& c, TCharacter* ch, uint8_t memoryFlag) {
    uint32_t n = 0;
    if (!c.Head(&n)) return Refuse("the body block head runs past the file");
    if (n > c.Left()) return Refuse("the body skin runs past the file");
    if (n == 0) {
        if (FrontEnd() && gspFESkinData && gspFESkinData->data) {
            ch->skins[0] = SKN_LoadFromMem(reinterpret_cast<char*>(gspFESkinData->data.get()), gspFESkinData->dataSize,
                                           0, 1);
        } else if (!FrontEnd()) {
            for (TSkin*& s : ch->skins) {
                Character_ReleaseSkin(s);
                s = nullptr;
            }
        }
    } else {
        ch->skins[0] = SKN_LoadFromMem(c.p, n, memoryFlag, 0);
        if (!ch->skins[0]) return Refuse("the body skin");
        for (TSkin* s : ch->skins)
            if (s) {
                s->values[0] = ch->skinValue;
                s->values[1] = 1.0f;
            }
        if (Character_IsHumanGender(ch->gender) && !FrontEnd())
            for (TSkin* s : ch->skins) SKN_FreeRenderBuffers(s);
    }
    ch->bodyMemorySize = static_cast<int32_t>(n);
    c.p += n;
    return true;
}

bool LoadLights(Cursor& c, TCharacter* ch) {
    uint32_t k = 0;
    if (!c.Head(&k)) return Refuse("the lights block head runs past the file");
    if (uint64_t(k) * kLightRecordSize > c.Left()) return Refuse("the light records run past the file");
    if (gsHeadInfo.lighting.count >= 1 && gsHeadInfo.lighting.lights) {
        // A pending head brings its own lighting; the file's records are stepped over.
        const uint32_t bytes = gsHeadInfo.lighting.count * sizeof(TCharacterLightS);
        ch->lights = static_cast<TCharacterLightS*>(SKN_Alloc(bytes, 64, 1, 0));
        if (!ch->lights) return Refuse("no memory for the head's lights");
        std::memcpy(ch->lights, gsHeadInfo.lighting.lights, bytes);
        ch->lightCount = gsHeadInfo.lighting.count;
        FreePendingLighting();
        c.p += uint64_t(k) * kLightRecordSize;
        return true;
    }
    ch->lightCount = static_cast<int32_t>(k);
    if (k == 0) return true;
    ch->lights = ReadLights(c, k);
    if (!ch->lights) return Refuse("no memory for the lights");
    return true;
}

bool LoadSkeleton(Cursor& c, TCharacter* ch, bool swapHandedness) {
    uint32_t m = 0;
    if (!c.Head(&m)) return Refuse("the skeleton block head runs past the file");
    if (m > c.Left()) return Refuse("the skeleton runs past the file");
    TIKInitS* ik = nullptr;
    const bool human = Character_IsHumanGender(ch->gender);
    if (human && !FrontEnd()) {
        ik = SplitScreen() ? &gsIKInit_SplitScreen : &gsIKInit;
    } else if (gg.mode == 3) {
        if (ch->model == 23 || ch->model == 24) {
            ik = &gsIKInit;
            gsIKEnabled = 1;
        } else {
            gsIKEnabled = 0;
        }
    }
    if (m > 0) {
        TSkeleton* s = SKEL_LoadFromMem(c.p, m, 0, ik, swapHandedness ? 1 : 0, human ? 1 : 0);
        if (!s) return Refuse("the skeleton");
        Character_SetSkeleton(ch, s);
    }
    c.p += m;
    return true;
}

template <typename File>
bool LoadRuleFiles(Cursor& c, int32_t* count, File** files, const char* what) {
    if (c.Left() < 4) return Refuse(what);
    const uint32_t n = Word(c.p);
    c.p += 4;
    if (n == 0) return true;
    // Every record takes at least its name: a count the bytes cannot hold is refused before allocating.
    if (n > c.Left() / kTXRNameSize) return Refuse(what);
    auto* list = static_cast<File*>(SKN_Alloc(n * sizeof(File), 16, 1, 0));
    if (!list) return Refuse("no memory for the texture rule files");
    for (uint32_t i = 0; i < n; ++i) new (&list[i]) File();
    *files = list;
    *count = static_cast<int32_t>(n);
    for (uint32_t i = 0; i < n; ++i) {
        char* next = list[i].ReadFromStream(c.p, static_cast<uint32_t>(std::min<uint64_t>(c.Left(), 0xFFFFFFFFu)));
        if (!next || next < c.p || next > c.end) return Refuse(what);
        c.p = next;
    }
    return true;
}

// A texture block: u32 t, u32 c and their bytes. The block's start, or null for t = 0 when `empty`
// is allowed.
bool TextureBlock(Cursor& c, char** start, uint32_t* total) {
    if (c.Left() < 8) return false;
    const uint64_t bytes = 8 + uint64_t(Word(c.p)) + Word(c.p + 4);
    if (bytes > c.Left()) return false;
    *start = c.p;
    *total = static_cast<uint32_t>(bytes);
    c.p += bytes;
    return true;
}

bool LoadTextures(Cursor& c, TCharacter* ch, int32_t modelID, uint8_t share) {
    char* block = nullptr;
    uint32_t size = 0;
    if (!TextureBlock(c, &block, &size)) return Refuse("the texture block runs past the file");
    ch->textureData[0] = block;
    ch->textures.infoSize[0] = size;
    // The body models' texture blocks outlive their chunk: one copy per gender, shared by every golfer of
    // that body, kept until the post-initialisation has loaded the golfers' texture information.
    if (share && (modelID == 23 || modelID == 24)) {
        TStreamTextureCopy& copy = gsTextureInfoMemPerGender[modelID - 23];
        if (!copy.data) {
            copy.data = SKN_Alloc(size, 32, 1, 0);
            if (copy.data) {
                std::memcpy(copy.data, block, size);
                copy.size = size;
            } else {
                Diag_Printf("character: no memory for body model %d's shared texture information", modelID);
            }
        }
        ch->textureData[0] = copy.data;
        ch->textures.infoSize[0] = copy.data ? copy.size : 0;
    }
    char* face = nullptr;
    uint32_t faceSize = 0;
    if (!TextureBlock(c, &face, &faceSize)) return Refuse("the face texture block runs past the file");
    // The face block is the character's face texture information; in the front end the face blender
    // takes the face texture of the character's body model (or none, for a character without a face).
    FaceBlend* feBlender = gg.mode == GAMEMODE_FERUN ? FaceBlend::sFaceBlender : nullptr;
    if (Word(face) == 0) {
        ch->textures.slotRecords[0] = nullptr;
        if (feBlender) feBlender->SetFaceTexture(nullptr);
        return true;
    }
    ch->textures.slotRecords[0] = face;
    ch->textures.infoSize[kCharTexFaceSet] = faceSize;
    CharacterTex_LoadFaceTextureInfo(ch);
    if (feBlender) {
        TStreamData* texture = gCharacterFaceTextures[modelID == 24 ? 0 : 1];
        feBlender->SetFaceTexture(texture ? texture->data.get() : nullptr);
    }
    return true;
}

}  // namespace

// ---- heads

void Character_ClearPendingHead() {
    gsHeadInfo.index = -1;
    Character_ReleaseSkin(gsHeadInfo.skin);
    gsHeadInfo.skin = nullptr;
    gsHeadInfo.textureData = nullptr;
    FreePendingLighting();
    gGolfAllocator.Free(gsHeadInfo.record, 0);
    gsHeadInfo.record = nullptr;
}

char* Character_LoadHeadskinAndTexture(char* data, uint32_t size, uint8_t skinOnly, TCharacterLightingS* lighting,
                                       uint8_t wantLighting, uint32_t* skinSize) {
    if (!data) return nullptr;
    Cursor c{data, data + size};
    uint32_t n = 0, k = 0, m = 0;
    if (!c.Skip(kHeaderSize) || !c.Head(&n) || n > c.Left()) {
        Diag_Printf("character: head or prop file of %u bytes: the body block runs past it", size);
        return nullptr;
    }
    if (skinOnly) {
        if (skinSize) *skinSize = n;
        return c.p;
    }
    c.p += n;
    if (!c.Head(&k) || uint64_t(k) * kLightRecordSize > c.Left()) {
        Diag_Printf("character: head or prop file of %u bytes: the lights run past it", size);
        return nullptr;
    }
    char* const lightRecords = c.p;
    c.p += uint64_t(k) * kLightRecordSize;
    bool ok = c.Head(&m) && c.Skip(m);
    if (ok) {
        bool refused = false;
        CharSlider_Free(CharSlider_CreateDefinitionsFromMem(&c.p, 0, kMemoryPoolDefault, c.end, &refused),
                        kMemoryPoolDefault);
        // The two counts of the empty TXU and TXR blocks.
        ok = !refused && c.Skip(8);
    }
    char* texture = nullptr;
    uint32_t textureSize = 0;
    if (!ok || !TextureBlock(c, &texture, &textureSize)) {
        Diag_Printf("character: head or prop file of %u bytes: a block runs past it", size);
        return nullptr;
    }
    if (wantLighting && lighting) {
        Cursor lc{lightRecords, c.end};
        TCharacterLightS* lights = k ? ReadLights(lc, k) : nullptr;
        if (k && !lights) {
            Diag_Printf("character: no memory for a head's lights");
            return nullptr;
        }
        *lighting = {static_cast<int32_t>(k), lights};
    }
    return texture;
}

bool Character_HeadSetupInfo(TStreamData* head) {
    if (!head || head->subId == 23 || head->subId == 24 || !head->data) return false;
    // A new head releases the one still pending.
    Character_ClearPendingHead();
    char* data = reinterpret_cast<char*>(head->data.get());
    uint32_t n = 0;
    char* image = Character_LoadHeadskinAndTexture(data, head->dataSize, 1, nullptr, 0, &n);
    TCharacterLightingS lighting{-1, nullptr};
    char* texture = image ? Character_LoadHeadskinAndTexture(data, head->dataSize, 0, &lighting, 1) : nullptr;
    TSkin* skin = texture && n ? SKN_LoadFromMem(image, n, 0, 0) : nullptr;
    if (!texture || (n && !skin)) {
        Diag_Printf("character: head %u refused (%u bytes)", head->subId, head->dataSize);
        SKN_Free(lighting.lights);
        return false;
    }
    SKN_FreeRenderBuffers(skin);
    gsHeadInfo.skin = skin;
    gsHeadInfo.index = static_cast<int32_t>(head->subId);
    gsHeadInfo.textureData = texture;
    gsHeadInfo.lighting = lighting;
    gsHeadInfo.record = head;
    return true;
}

void Character_HeadAssignToChar(TCharacter* ch, int32_t index) {
    if (!ch) return;
    if (gsHeadInfo.index != -1) {
        ch->skins[1] = gsHeadInfo.skin;
        ch->textureData[1] = gsHeadInfo.textureData;
        ch->headIndex = static_cast<int8_t>(gsHeadInfo.index);
        gsHeadInfo.skin = nullptr;
        gsHeadInfo.textureData = nullptr;
        gsHeadInfo.index = -1;
        // The lighting moves into the character when it reads its lights block.
        return;
    }
    Character_ReleaseSkin(gsHeadInfo.skin);
    gsHeadInfo.skin = nullptr;
    ch->skins[1] = nullptr;
    ch->textureData[1] = nullptr;
    ch->headIndex = static_cast<int8_t>(index);
    ch->headSource = 1;
}

// ---- the core loader

bool Character_LoadFromMemoryCore(TCharacter* ch, char* data, uint32_t size, int32_t clubSet, int32_t modelID,
                                  PlayerNumber_t player, CrAPInfo_t* crap, uint8_t memoryFlag) {
    if (!ch || !data) return false;
    Character_HeadAssignToChar(ch, modelID);
    if ((modelID == 23 || modelID == 24) && !FrontEnd() && gnCurrentPropIndex >= 0 && gnCurrentPropIndex < 4 &&
        gsPropInfo[gnCurrentPropIndex].skin) {
        ch->skins[2] = gsPropInfo[gnCurrentPropIndex].skin;
        ch->textureData[2] = gsPropInfo[gnCurrentPropIndex].textureData;
        gsPropInfo[gnCurrentPropIndex] = {nullptr, nullptr};
        ++gnCurrentPropIndex;
    }
    ch->model = modelID;
    ch->crapInfo = crap;
    ch->drawDistance = 100.0f;
    ch->shadowDistance = 50.0f;
    ch->clubBones[0] = 0;
    for (float& v : ch->ballInStance) v = 0.0f;

    Cursor c{data, data + size};
    if (c.Left() < kHeaderSize) return Refuse("the header runs past the file");
    ch->gender = static_cast<int32_t>(Word(c.p));
    ch->skinValue = Float(c.p + 4);
    int32_t leftHanded = static_cast<int32_t>(Word(c.p + 12));
    const float paramC = Float(c.p + 16), paramD = Float(c.p + 20), paramE = Float(c.p + 24);
    const float paramA = Float(c.p + 28), paramB = Float(c.p + 32);
    ch->globalScale = Float(c.p + 36);
    c.p += kHeaderSize;
    const int32_t golfer = player >= 0 && player < 4 ? gg.golfer[player] : 0;
    if (golfer < 61) {
        leftHanded = Preset_IsPlayerLeftHanded(golfer) ? 1 : 0;
    } else if (crap) {
        leftHanded = crap->leftHanded;
    }
    ch->leftHanded = leftHanded == 1;

    if (!LoadBody(c, ch, memoryFlag) || !LoadLights(c, ch) || !LoadSkeleton(c, ch, leftHanded == 1)) return false;
    bool refused = false;
    ch->sliders = CharSlider_CreateDefinitionsFromMem(&c.p, FrontEnd() ? 1 : 0, kMemoryPoolDefault, c.end, &refused);
    if (refused) return Refuse("the slider block");
    char* const ruleStart = c.p;
    if (!LoadRuleFiles(c, &ch->txuCount, &ch->txuFiles, "the TXU block")) return false;
    if (!LoadRuleFiles(c, &ch->txrCount, &ch->txrFiles, "the TXR block")) return false;
    if (!c.Skip((8 - static_cast<uint64_t>(c.p - ruleStart) % 8) % 8)) return Refuse("the padding runs past the file");
    if (!LoadTextures(c, ch, modelID, memoryFlag)) return false;

    for (int32_t slot : {2, 1, 0}) Character_SetSkin(ch, ch->skins[slot], slot);
    if (TSkeleton* s = ch->skeleton) {
        s->chainSettings[0] = paramA;
        s->chainSettings[1] = paramB;
        s->chainSettings[3] = paramC;
        s->chainSettings[4] = paramD;
        s->chainSettings[5] = paramE;
    }
    Character_PoseSkins(ch);
    if (Character_IsHumanGender(ch->gender)) {
        ch->clubSet = clubSet >= 0 && clubSet < 2 ? gpClubs[clubSet] : nullptr;
        ch->clubBones[0] = SKEL_BoneIndex(ch->skeleton, IG_driver_head);
        ch->drawDistance = 200.0f;
        ch->shadowDistance = 100.0f;
        if (!FrontEnd()) Character_Sleep(ch);
    }
    // The front end's golfer takes its clip bank from the front end's clip data, which it consumes.
    if (gg.mode == 3 && ch->gender >= 0 && ch->gender <= 2) {
        // Without clip data the front end's golfer cache is cleared and the clip bank stays empty.
        if (gpFESalData)
            ch->animLibrary = SALLOAD_AssignSalToCharacter(ch->gender);
        else
            FE_vClearGolferCache();
    }
    return true;
}

TCharacter* Character_LoadFromMemory(char* data, uint32_t size, int32_t clubSet, int32_t modelID, PlayerNumber_t player,
                                     uint8_t, CrAPInfo_t* crap) {
    TCharacter* ch = Character_Create();
    if (!ch) return nullptr;
    if (!Character_LoadFromMemoryCore(ch, data, size, clubSet, modelID, player, crap, 0)) {
        Diag_Printf("character: model %d refused (%u bytes)", modelID, size);
        Character_Free(ch, 0);
        return nullptr;
    }
    return ch;
}

// ---- in-game golfers

namespace {

// Body parts that stay swappable through the bake (the glove can still be taken off), and the morph
// targets of the face that stay live.
const char* const kPartNamesDoNotBurn[] = {"GloveR", "GloveL", "AccessGloveR", "AccessGloveL"};
constexpr int32_t kTargetsDoNotBurn = 16;
// Roster golfers below this index wear a separate head model: these body parts are hidden.
const char* const kHeadPartNames[] = {"hat", "head", "Eyebrows", "Hair", "Beard", "Mustache", "Glasses", "ExtraHair"};
constexpr int32_t kGloveSlotRight = 9;
constexpr int32_t kGloveSlotLeft = 10;

// A created golfer's club items (wear slots 45 to 51) on the club skins each covers: 45 the driver, 46
// the woods, 47 and 48 the irons and the wedge (clubs 3 to 5), 49 the putter, 50 and 51 every club; each
// changed club's states are kept in its saved state buffer.
void ApplyCrAPClubAssets(TCharacter* ch, CrAPInfo_t* crap) {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    if (!ch || !ch->clubSet || !crap || !db) return;
    struct Range {
        int32_t first, last;
    };
    static constexpr Range kRanges[7] = {{0, 0}, {1, 1}, {3, 5}, {3, 5}, {2, 2}, {0, 5}, {0, 5}};
    bool changed[kClubSlots] = {};
    for (int32_t k = 0; k < 7; ++k) {
        const int32_t word = crap->equipped[45 + k];
        FE_CrAP_Asset_t* item = word != -1 ? db->GetAsset(long(word)) : nullptr;
        if (!item) continue;
        for (int32_t c = kRanges[k].first; c <= kRanges[k].last; ++c) {
            TSkin* skin = ch->clubSet->skins[c];
            if (!SKN_Model(skin)) continue;
            FE_CrAP_ApplyGeomChangesToSkin(item, skin, nullptr);
            FE_CrAP_ApplyTextureChangesToClubSkin(item, skin, 0);
            changed[c] = true;
        }
    }
    // With changes applied to every buffer, buffer 0 holds them; otherwise they went to the saved one.
    if (!SkinPart_IsApplyStateChangesEnabled()) return;
    for (int32_t c = 0; c < kClubSlots; ++c) {
        TSkin* skin = changed[c] ? ch->clubSet->skins[c] : nullptr;
        const HWDataHeaderT* m = SKN_Model(skin);
        if (!m) continue;
        if (skin->partStates[0] && skin->partStates[3])
            for (int32_t p = 0; p < m->numParts; ++p) skin->partStates[3][p] = skin->partStates[0][p];
        if (skin->textureStates[0] && skin->textureStates[3])
            for (int32_t t = 0; t < m->numTexParts; ++t) skin->textureStates[3][t] = skin->textureStates[0][t];
    }
}

void TakeOutOfList(TCharacter* ch) {
    for (int32_t i = 0; i < 5; ++i)
        if (gspCharacter[i] == ch) {
            gspCharacter[i] = nullptr;
            if (i == gsiNumCharacters - 1) --gsiNumCharacters;
        }
    for (CharacterSelection_t& s : gsCharacterSelection)
        if (s.character == ch) s.character = nullptr;
}

// Turns the texture-group registry's reference-id filtering on for one golfer's load and back off
// afterwards, restoring the reference id that was current before (groups entered later, such as a
// hole's, are not the golfer's).
class TexturesOfPlayer {
public:
    TexturesOfPlayer() {
        TG_STextureGroupManager* m = TG_spGetCurrentTextureGroupManager();
        previous_ = m ? m->currentReferenceID : -1;
        TG_vEnableReferenceIDManagement(1);
    }
    ~TexturesOfPlayer() {
        TG_vEnableReferenceIDManagement(0);
        TG_vSetCurrentReferenceID(previous_);
    }
    TexturesOfPlayer(const TexturesOfPlayer&) = delete;
    TexturesOfPlayer& operator=(const TexturesOfPlayer&) = delete;

private:
    int32_t previous_;
};

}  // namespace

TCharacter* Character_LoadFromStream(TStreamData* head, TStreamData* body, PlayerNumber_t player) {
    if (player < 0 || player >= 4) {
        Diag_Printf("character: golfer of player %d refused: not one of players 0-3", static_cast<int>(player));
        gGolfAllocator.Free(head, 0);
        return nullptr;
    }
    if (!body || !body->data) {
        Diag_Printf("character: player %d's golfer has no body model; none is made", static_cast<int>(player));
        gGolfAllocator.Free(head, 0);
        return nullptr;
    }
    // While the golfer loads, texture look-ups by name see only the groups entered under its reference
    // id (the player number), never another golfer's textures of the same name.
    TexturesOfPlayer claim;
    // The head record is kept as the pending head, or freed when it is not one.
    if (head && !Character_HeadSetupInfo(head)) gGolfAllocator.Free(head, 0);
    TCharacter* ch = Character_Create();
    if (!ch) {
        Character_ClearPendingHead();
        return nullptr;
    }
    gsCharacterSelection[player] = {player, ch};
    if (gsiNumCharacters >= 0 && gsiNumCharacters < 5) {
        ch->liveIndex = gsiNumCharacters;
        gspCharacter[gsiNumCharacters++] = ch;
    }
    ch->textureGroupId = player;
    TG_vSetCurrentReferenceID(player);
    UserInfo* user = GetUserInfo(static_cast<uint8_t>(player));
    CrAPInfo_t* crap = user ? user->GetCrAPInfo() : nullptr;
    if (!Character_LoadFromMemoryCore(ch, reinterpret_cast<char*>(body->data.get()), body->dataSize, 0,
                                      static_cast<int32_t>(body->subId), player, crap, 1)) {
        Diag_Printf("character: player %d's golfer refused (body model %u, %u bytes)", static_cast<int>(player),
                    body->subId, body->dataSize);
        TakeOutOfList(ch);
        Character_Free(ch, 0);
        Character_ClearPendingHead();
        return nullptr;
    }
    Character_BurnModel(ch, player);
    for (int32_t slot = 0; slot < kCharacterSkins; ++slot) ch->textures.textureSets[slot] = ch->skins[slot];
    // The file's records are little-endian: they are converted as their information loads.
    for (int32_t slot : {1, 2}) CharacterTex_LoadTextureInfo(ch, ch->skins, kCharacterSkins, slot, 1, nullptr, 1);
    Character_ClearPendingHead();
    return ch;
}

void Character_BurnModel(TCharacter* ch, PlayerNumber_t player) {
    if (!ch) return;
    const int32_t golfer = player >= 0 && player < 4 ? gg.golfer[player] : 0;
    CrAPInfo_t* crap = ch->crapInfo;
    // A roster golfer is dressed from its preset, era 0, at the player manager's detail level: nothing
    // ever sets that level, so it stays 0 (the first weather record).
    if (golfer >= 0 && golfer < 61) Preset_SetupGolferPreset(ch, player, golfer, 0, 0, crap);
    const bool glove = crap && (crap->equipped[kGloveSlotRight] != -1 || crap->equipped[kGloveSlotLeft] != -1);
    ch->flags = glove ? ch->flags | kCharacterGlove : ch->flags & ~kCharacterGlove;
    CharacterPart_InitFromCrapData(ch, crap);
    Character_LoadTXRSettings(ch, crap);
    // Body shape: a roster golfer takes its preset's bone modifiers and morph weights, a created golfer
    // its record's 72 slider values.
    if (golfer < 61 && ch->skeleton) {
        TSkeleton* s = ch->skeleton;
        for (int32_t b = 0; b < kModifierBones; ++b) s->boneScale[b][0] = s->boneScale[b][1] = s->boneScale[b][2] = 1.0f;
        CharSlider_SetBoneModifiersFromPresets(golfer, s, ch->skins[0], ch->gender);
        TSkinMorphWeights* morph = ch->skins[0] ? ch->skins[0]->morph : nullptr;
        for (int32_t m = 0; m < 66; ++m) {
            const float w = CrAP_GetPresetData(golfer, kPresetBlendL, m, 0, 0);
            if (w < 0.0f) continue;  // unset
            if (morph && morph->weights && m < morph->count) {
                morph->weights.get()[m] = w;
                for (const auto& bits : morph->changed)
                    if (bits) Bit_Set(bits.get(), m);
            }
            if (m < 28) ch->faceBlender.ClearChangedFlagForAllCurrentMTAs(m);
        }
    } else if (golfer >= 61 && crap && ch->sliders) {
        CharSlider_UpdateCharacterBasedOnSliderValues(ch->sliders, ch->skeleton, ch->skins, CrAPInfo_t::kNumSliders,
                                                      crap->sliders, &ch->faceBlender);
    }
    if (golfer < 40)
        for (const char* part : kHeadPartNames) {
            if (!ch->skins[0]) break;
            HashString name;
            name.Set(part);
            const int32_t index = SkinPart_GetPartByHash(ch->skins[0], name);
            if (index >= 0) SkinPart_SetPartState(ch->skins[0], index, -1);
        }
    if (golfer >= 61) {
        CharacterPart_SetPartStateByName(ch, "GloveR", "GloveOff");
        CharacterPart_SetPartStateByName(ch, "GloveL", "GloveOff");
        CharacterPart_SetPartStateByName(ch, "PocketGlove", "PktGlove");
        if (crap) {
            // The glove of the golfer's hand goes on the body skin, each swap part at sub-state 0.
            const int32_t word = crap->equipped[ch->leftHanded ? kGloveSlotLeft : kGloveSlotRight];
            FE_CrAPDB* db = FE_CrAPDBMgr();
            FE_CrAP_Asset_t* glove = db && word != -1 ? db->GetAsset(long(word)) : nullptr;
            if (TSkin* body = ch->skins[0]; glove && SKN_Model(body)) {
                FE_CrAP_Asset_p item(glove);
                for (int32_t i = 0; i < 5; ++i) {
                    const int32_t part = SkinPart_GetPartByHash(body, item.getSwapPart(i));
                    if (part < 0) continue;
                    const int32_t state = SkinPart_GetStateByHash(body, part, item.getSwapNode(i));
                    if (state < 0) continue;
                    SkinPart_SetPartState(body, part, state);
                    SkinPart_SetPartSubState(body, part, 0);
                }
            }
            ApplyCrAPClubAssets(ch, crap);
        }
    }
    if (golfer < 52) Character_SetTextureStates(ch, player);
    // The body's selected swappable geometry is streamed from the created golfer's geometry file before
    // the bake, which needs every kept channel's data.
    TSkin* streamedBody = nullptr;
    if (TSkin* body = ch->skins[0]) {
        const HWDataHeaderT* model = SKN_Model(body);
        if (model && model->streamGroups) {
            FEGeoStreamer* g = FEGeoStreamer::Instance();
            g->OpenFile(FE_GeometryFileOfModel(ch->model == 23 ? 23 : 24));
            g->BindSkin(body);
            g->RequestSkinParts(body, kStateBufferDrawn, nullptr);
            g->BeginAsyncLoading();
            g->WaitForLoadEnd();
            streamedBody = body;
        }
    }
    if (TSkin* body = ch->skins[0]) {
        int32_t parts[std::size(kPartNamesDoNotBurn) + 1];
        int32_t n = 0;
        for (const char* part : kPartNamesDoNotBurn) {
            HashString name;
            name.Set(part);
            const int32_t index = SkinPart_GetPartByHash(body, name);
            if (index >= 0) parts[n++] = index;
        }
        parts[n] = -1;
        int32_t targets[kTargetsDoNotBurn + 1];
        for (int32_t t = 0; t < kTargetsDoNotBurn; ++t) targets[t] = t;
        targets[kTargetsDoNotBurn] = -1;
        SkinBurn_BurnModel(body, parts, nullptr, targets, 0);
    }
    if (streamedBody) FEGeoStreamer::Instance()->Close(0);
    if (SplitScreen() && Character_IsHumanGender(ch->gender)) {
        for (TSkin* s : ch->skins) SKN_AllocRenderBuffers(s, 1);
        Character_PoseSkins(ch);
    }
    if (!FrontEnd()) {
        CharSlider_Free(ch->sliders, kMemoryPoolDefault);
        ch->sliders = nullptr;
    }
}

// ---- club sets

TClubsS* Character_LoadClubsFromMemory(char* data, uint32_t size) {
    if (!data) return nullptr;
    auto* set = static_cast<TClubsS*>(SKN_Alloc(sizeof(TClubsS), 64, 1, 0));
    if (!set) {
        Diag_Printf("character: no memory for a club set");
        return nullptr;
    }
    std::memset(set, 0, sizeof *set);
    Cursor c{data, data + size};
    uint32_t count = 0;
    if (!c.Head(&count)) {
        Diag_Printf("character: club set of %u bytes has no count", size);
        count = 0;
    }
    set->count = static_cast<int32_t>(count);
    const int32_t memFlag = FrontEnd() ? 0 : 1;
    for (uint32_t e = 0; e < count; ++e) {
        if (c.Left() < 16) {
            Diag_Printf("character: club entry %u of %u runs past the chunk; the rest are skipped", e, count);
            break;
        }
        const uint32_t slot = Word(c.p), word = Word(c.p + 4), bytes = Word(c.p + 8);
        c.p += 16;
        if (bytes > c.Left()) {
            Diag_Printf("character: club entry %u (%u bytes) runs past the chunk; the rest are skipped", e, bytes);
            break;
        }
        char* image = c.p;
        c.p += bytes;
        if (slot >= kClubSlots) {
            Diag_Printf("character: club entry %u names slot %u (0 to 5); skipped", e, slot);
            continue;
        }
        TSkin* skin = SKN_LoadFromMem(image, bytes, memFlag, 0);
        if (!skin) {
            Diag_Printf("character: club entry %u (slot %u) has no loadable skin; skipped", e, slot);
            continue;
        }
        // A repeated slot releases the earlier club.
        Character_ReleaseSkin(set->skins[slot]);
        SKN_Free(set->records[slot]);
        set->records[slot] = nullptr;
        set->skins[slot] = skin;
        set->clubWords[slot] = word;
        auto* rec = static_cast<TClubRecordS*>(SKN_Alloc(sizeof(TClubRecordS), 16, 1, 0));
        if (rec) *rec = {8, skin};
        set->records[slot] = rec;
        std::memcpy(set->tips[slot], gsClubTips[slot], sizeof set->tips[slot]);
    }
    set->word0 = 0;
    return set;
}

namespace {
void FreeOneClubSet(TClubsS*& set) {
    if (!set) return;
    for (int32_t s = 0; s < kClubSlots; ++s) {
        Character_ReleaseSkin(set->skins[s]);
        SKN_Free(set->records[s]);
    }
    SKN_Free(set);
    set = nullptr;
}
}  // namespace

void Character_FreeClubs(TClubsS*) {
    // Both sets go, whichever set is given.
    FreeOneClubSet(gpClubs[0]);
    FreeOneClubSet(gpClubs[1]);
}

// ---- mouth adjustments

void Character_LoadCrMAFromStream(TStreamData* record) {
    if (!record) return;
    uint32_t size = record->data ? record->dataSize : 0;
    if (size > kMouthRecords * sizeof(MouthAdjustment_t)) {
        Diag_Printf("character: mouth table of %u bytes holds more than 32 records; the first 32 are kept", size);
        size = kMouthRecords * sizeof(MouthAdjustment_t);
    }
    const uint32_t count = size / sizeof(MouthAdjustment_t);
    if (MouthAdjustmentTable.records) {
        const char* p = reinterpret_cast<const char*>(record->data.get());
        for (uint32_t i = 0; i < count; ++i, p += sizeof(MouthAdjustment_t)) {
            MouthAdjustment_t& r = MouthAdjustmentTable.records[i];
            r.id = static_cast<int32_t>(Word(p));
            for (int32_t k = 0; k < 3; ++k) {
                r.first[k] = Float(p + 4 + 4 * k);
                r.second[k] = Float(p + 16 + 4 * k);
            }
        }
        MouthAdjustmentTable.count = static_cast<int32_t>(count);
    } else {
        Diag_Printf("character: the mouth table has no buffer; 'CrMA' ignored");
    }
    gGolfAllocator.Free(record, 0);
}

bool Character_GetMouthAdjustmentValues(int32_t gender, int32_t id, float first[3], float second[3]) {
    if (gender != 0 && gender != 1) return false;
    const MouthAdjustment_t* found = nullptr;
    const MouthAdjustment_t* base = nullptr;
    const int32_t baseId = gender == 0 ? 100 : 101;
    const int32_t n = MouthAdjustmentTable.records ? std::clamp(MouthAdjustmentTable.count, 0, kMouthRecords) : 0;
    for (int32_t i = 0; i < n; ++i) {
        const MouthAdjustment_t& r = MouthAdjustmentTable.records[i];
        if (!found && r.id == id) found = &r;
        if (!base && r.id == baseId) base = &r;
    }
    if (!found || !base) return false;
    constexpr float kInchesToYards = 1.0f / 36.0f;
    for (int32_t k = 0; k < 3; ++k) {
        first[k] = (found->first[k] - base->first[k]) * kInchesToYards;
        second[k] = (found->second[k] - base->second[k]) * kInchesToYards;
    }
    return true;
}

void Character_LoadAllSACs() {
    SKALibAnimationManager* m = SKALibMgr();
    if (!m) return;
    for (const CharacterSelection_t& s : gsCharacterSelection)
        if (s.character) m->MarkSACIDAsDoneStreaming(s.character->model + 3);
}

// ---- after all golfers and clubs of a hole

void Character_PostInit_2() {
    for (CharacterPropInfo_t& p : gsPropInfo) {
        Character_ReleaseSkin(p.skin);
        p = {nullptr, nullptr};
    }
    gnCurrentPropIndex = 0;
    const int32_t players = std::clamp(GLOBALS_getNumberOfPlayers(), 0, 4);
    TCharacter* golfers[4] = {};
    int32_t count = 0;
    for (int32_t p = 0; p < players; ++p) {
        TCharacter* c = gsCharacterSelection[p].character;
        golfers[count++] = c;
        if (!c || !c->clubSet || !c->skeleton) continue;
        if (gg.golfer[p] >= 61) ApplyCrAPClubAssets(c, c->crapInfo);
        const int32_t driver = SKEL_BoneIndex(c->skeleton, IG_driver);
        if (driver < 0) continue;
        for (TSkin* club : c->clubSet->skins)
            if (SKN_Model(club)) SKN_InitDefaultPose(club, c->skeleton, 0, driver);
    }
    // Only leading players with golfers are baked together (the bake needs each golfer's states).
    int32_t withGolfers = 0;
    while (withGolfers < count && golfers[withGolfers]) ++withGolfers;
    CharacterPart_BurnClubs(withGolfers, golfers);
    for (int32_t p = 0; p < players; ++p) {
        TCharacter* c = gsCharacterSelection[p].character;
        if (!c || c->textures.sets[0].textures) continue;
        Character_SetTextureStates(c, p);
        GamePlayerManager::SetCurFixedCharIndex(p);
        // The file's records are little-endian; the swap marks them, so a second load leaves them be.
        CharacterTex_LoadTextureInfo(c, c->skins, kCharacterSkins, 0, 1, nullptr, 1);
        GamePlayerManager::SetCurFixedCharIndex(-1);
    }
    Character_FreeSharedTextureInfo();
    // With two players or fewer each golfer's textures load now, into a shared group of its own (with
    // more, the golfer about to play takes the shared groups turn by turn), and a temporary face blender
    // runs the golfer's face into them: a roster golfer from its preset's skin tone and blends, a created
    // golfer from the settings its record gave the rule files when it was baked.
    if (players <= 2 && gCharDynTex) {
        FaceBlend blender(gCharDynTex, nullptr);
        for (int32_t p = 0; p < players; ++p) {
            TCharacter* c = gsCharacterSelection[p].character;
            if (!c) continue;
            CharacterTex_GiveFreeSlots(c);
            DynTexGroupT* g = CharacterTex_CurrentGroup(c);
            if (!g) continue;
            gCharDynTex->Reset(g);
            Character_AddTextureLoadRequest(c, &Character_BeginLoadTexturesCallbackIG, &Character_EndLoadTexturesCallbackIG);
            CharacterTex_WaitEndOfTextureLoader();
            if (c->txrCount < 1 || !c->txrFiles) continue;
            blender.SetTarget(g);
            blender.SetRuleInfo(c->txuCount, c->txuFiles, c->txrCount, c->txrFiles);
            TStreamData* face = gCharacterFaceTextures[c->model == 24 ? 0 : 1];
            blender.SetFaceTexture(face ? face->data.get() : nullptr);
            const Golfer_t golfer = gg.golfer[p];
            if (golfer >= 0 && golfer < 61) {
                blender.SetSliderValue("tintmrhSkinColor", Preset_GetSkinColorTone(golfer, true));
                blender.SetSliderValue("tintmrhSkinTemp", Preset_GetSkinColorTone(golfer, false));
                for (int32_t i = 0; i < 32; ++i) {
                    const char* id = Preset_GetBlendsID(golfer, i);
                    if (id && id[0]) blender.SetSliderValue(id, Preset_GetBlendsVal(golfer, i));
                }
            }
            const TCharacterTexSet& faceSet = c->textures.sets[kCharTexFaceSet];
            blender.LoadTextures(faceSet.load.source, faceSet.load.file, faceSet.load.baseOffset, faceSet.load.parameter,
                                 0, 0, 0);
            blender.RunBlends(1);
            blender.SetRuleInfo(0, nullptr, 0, nullptr);
        }
    }
    // The rule files are freed, blended or not.
    for (int32_t p = 0; p < players; ++p)
        if (TCharacter* c = gsCharacterSelection[p].character) Character_FreeTXRInfo(c);
    CharacterTex_CreateCompositedTextures();
    Preset_PresetFree();
    Preset_BoneBlendsFree();
}
