// The character module's stream clients: skeletal objects ('SKLO'), club sets ('CLB '), prop skins
// ('PROP'), the front end's golfer ('CHR ') and skins ('SKNF'), their registration, and the
// skeletal-object queries and passes.
#include <algorithm>
#include <cstring>

#include "character/Character.h"
#include "createplayer/FECharRenderMgr.h"
#include "character/Skin.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "course/Shadow.h"
#include "character/CharacterTex.h"
#include "anim/Skeleton.h"
#include "character/FaceBlend.h"
#include "career/UserInfo.h"
#include "createplayer/CrAPInfo.h"
#include "game/GameNeighbours.h"
#include "game/GameManager.h"
#include "platform/base/FourCC.h"
#include "platform/base/Diag.h"

namespace {
char* Data(TStreamData* r) { return r && r->data ? reinterpret_cast<char*>(r->data.get()) : nullptr; }

bool SplitScreen() {
    GameManager* m = GameMgr();
    return m && m->GetGameData()->usingSplitScreen;
}
}  // namespace

void SkeletalObject_vStreamCallback(TStreamData* record) {
    if (!record) return;
    Character_ClearPendingHead();
    TCharacter* c = Character_LoadFromMemory(Data(record), record->dataSize, 0, static_cast<int32_t>(record->subId),
                                             0, 0, nullptr);
    if (c) {
        if (gsiNumCharacters >= 0 && gsiNumCharacters < 5) {
            c->liveIndex = gsiNumCharacters;
            gspCharacter[gsiNumCharacters++] = c;
            c->playerNumber = kSkeletalObjectPlayer;
            c->objectId = static_cast<int32_t>(record->subId);
        } else {
            // A character outside the list is never drawn, found or freed: it is not kept.
            Diag_Printf("character: skeletal object %u finds the live list full; freed", record->subId);
            Character_Free(c, 0);
        }
    } else {
        Diag_Printf("character: skeletal object %u refused", record->subId);
    }
    gGolfAllocator.Free(record, 0);
}

TCharacter* SkeletalObject_FindObject(int32_t id) {
    const int32_t n = std::clamp(gsiNumCharacters, 0, 5);
    for (int32_t i = 0; i < n; ++i) {
        TCharacter* c = gspCharacter[i];
        if (c && c->playerNumber == kSkeletalObjectPlayer && c->objectId == id) return c;
    }
    return nullptr;
}

void Clubs_vStreamCallback(TStreamData* record) {
    if (!record) return;
    if (!gpClubs[0]) {
        gpClubs[0] = Character_LoadClubsFromMemory(Data(record), record->dataSize);
        // Split-screen play gives each view its own set from the same chunk.
        gpClubs[1] = SplitScreen() ? Character_LoadClubsFromMemory(Data(record), record->dataSize) : nullptr;
    }
    gGolfAllocator.Free(record, 0);
}

void Clubs_vStreamCallbackFE(TStreamData* record) {
    if (!record) return;
    if (!gpClubs[0]) {
        gpClubs[0] = Character_LoadClubsFromMemory(Data(record), record->dataSize);
        gpClubs[1] = nullptr;
    }
    gGolfAllocator.Free(record, 0);
}

void PropObjects_vStreamCallback(TStreamData* record) {
    if (!record) return;
    // Held prop skins are released before the records are cleared.
    for (CharacterPropInfo_t& p : gsPropInfo) {
        Character_ReleaseSkin(p.skin);
        p = {nullptr, nullptr};
    }
    gnCurrentPropIndex = 0;
    char* data = Data(record);
    uint32_t n = 0;
    char* image = Character_LoadHeadskinAndTexture(data, record->dataSize, 1, nullptr, 0, &n);
    if (!image || n == 0) {
        Diag_Printf("character: prop file of %u bytes has no skin inside it; refused", record->dataSize);
        gGolfAllocator.Free(record, 0);
        return;
    }
    // The prop's texture block lies in this chunk, which is freed below: the prop skins are handed out
    // without it (a pointer into the freed chunk would be read after the free).
    const int32_t copies = std::clamp(GLOBALS_getNumberOfPlayers(), 0, 4);
    for (int32_t p = 0; p < copies; ++p) {
        TSkin* s = SKN_LoadFromMem(image, n, 0, 0);
        if (!s) break;
        SKN_FreeRenderBuffers(s);
        gsPropInfo[p].skin = s;
    }
    gGolfAllocator.Free(record, 0);
}

// ---- registration

void Character_vRegisterStreamClientsFE() {
    Stream_RegisterLoadChunkCallback(FourCC("CHR "), &Character_vStreamCallbackFE, nullptr);
    Stream_RegisterLoadChunkCallback(FourCC("SKNF"), &Character_vSkinCallbackFE, nullptr);
    Stream_RegisterLoadChunkCallback(FourCC("FXFF"), &CharacterTex_vFaceCallback, nullptr);
}

void SkeletalObject_vRegisterStreamClients() {
    Stream_RegisterLoadChunkCallback(FourCC("SKLO"), &SkeletalObject_vStreamCallback, nullptr);
}

void SkeletalObject_vUnregisterStreamClients() { Stream_UnregisterLoadChunkCallback(FourCC("SKLO")); }

void PropObjects_UnRegisterStreamClients() { Stream_UnregisterLoadChunkCallback(FourCC("PROP")); }

void Clubs_vUnregisterStreamClients() { Stream_UnregisterLoadChunkCallback(FourCC("CLB ")); }

// ---- skeletal objects' passes

void SkeletalObject_ClipTestAll() {
    const int32_t n = std::clamp(gsiNumCharacters, 0, 5);
    for (int32_t i = 0; i < n; ++i) {
        TCharacter* c = gspCharacter[i];
        if (c && c->playerNumber == kSkeletalObjectPlayer) Character_ClipTest(c, kSkeletalObjectPlayer);
    }
}

void SkeletalObject_ShadowAll() {
    GameManager* m = GameMgr();
    if (m && m->DEPRECATED_GetGameModeID() == 28) return;  // the star challenge
    const int32_t n = std::clamp(gsiNumCharacters, 0, 5);
    for (int32_t i = 0; i < n; ++i) {
        TCharacter* c = gspCharacter[i];
        if (!c || c->playerNumber != kSkeletalObjectPlayer || c->shadowClipResult == 2) continue;
        if (c->flags & (kCharacterFlagHidden | kCharacterAsleep)) continue;
        shadowGenerateTexture(c, 1, 0);
        shadowRenderMapToGround(c, 1, 0);
    }
}

// ---- the front end's golfer

void Character_vSkinCallbackFE(TStreamData* record) {
    if (!record) return;
    // Sub-id 0 is the head's skin, any other the body's; a second one of a kind replaces the first.
    TStreamData*& slot = record->subId == 0 ? gspFEHeadSkinData : gspFESkinData;
    if (slot && slot != record) gGolfAllocator.Free(slot, 0);
    slot = record;
}

bool Character_HeadSetupInfoFE(TStreamData* head) {
    if (!head) return false;
    if (head->subId == 23 || head->subId == 24) {
        if (gsHeadInfo.index == -1 && !gsHeadInfo.skin) gsHeadInfo.index = static_cast<int32_t>(head->subId);
        return false;
    }
    // A head: its skin comes from the front end's head skin data, its texture block from the chunk.
    Character_ClearPendingHead();
    if (gspFEHeadSkinData && gspFEHeadSkinData->data) {
        gsHeadInfo.skin = SKN_LoadFromMem(Data(gspFEHeadSkinData), gspFEHeadSkinData->dataSize, 0, 1);
        if (!gsHeadInfo.skin) Diag_Printf("character: the front end's head skin was refused");
        gsHeadInfo.index = static_cast<int32_t>(head->subId);
    }
    gsHeadInfo.textureData = Character_LoadHeadskinAndTexture(Data(head), head->dataSize, 0, nullptr, 0);
    gsHeadInfo.record = head;
    return true;
}

void Character_vStreamCallbackFE(TStreamData* record) {
    if (!record) return;
    // The record and its data in one block of their own.
    const uint32_t size = record->data ? record->dataSize : 0;
    const QV::TagValuePair tags(QV::kTagAlignment, 32);
    auto* copy = static_cast<TStreamData*>(gGolfAllocator.Alloc(static_cast<uint32_t>(sizeof(TStreamData)) + size, tags));
    if (!copy) {
        Diag_Printf("character: no memory for the front end's golfer chunk %u", record->subId);
        gGolfAllocator.Free(record, 0);
        return;
    }
    std::memcpy(static_cast<void*>(copy), static_cast<const void*>(record), sizeof(TStreamData));
    auto* payload = reinterpret_cast<uint8_t*>(copy + 1);
    if (size) std::memcpy(payload, record->data.get(), size);
    copy->data = payload;
    gGolfAllocator.Free(record, 0);
    if (Character_HeadSetupInfoFE(copy)) return;

    TCharacter* c = Character_LoadFromMemory(Data(copy), size, 0, static_cast<int32_t>(copy->subId), 0, 0, nullptr);
    // The front end keeps one golfer: it goes to the viewer's slot (the one it replaces is freed).
    if (c) {
        if (gpFECharacter) {
            FE_ForgetLoadedGolfer(gpFECharacter);
            // The replaced golfer gives its texture-loader groups back for the new one.
            CharacterTex_TakeSlotsBack(gpFECharacter);
            Character_Free(gpFECharacter, 1);
        }
        gpFECharacter = c;
        // The file's records are little-endian: they are converted as their information loads.
        for (int32_t set = 0; set < kCharacterSkins; ++set)
            CharacterTex_LoadTextureInfo(c, c->skins, kCharacterSkins, set, 1, nullptr, 1);
    } else {
        Diag_Printf("character: the front end's golfer %u was refused", copy->subId);
    }
    Character_ClearPendingHead();
    gGolfAllocator.Free(copy, 0);
    if (!c) return;
    // The texture blocks lay in the chunks just freed; their information is loaded.
    for (void*& t : c->textureData) t = nullptr;
    c->channelMarker = -1;
    // The viewer's golfer position and turn.
    float at[4];
    FE_vGetGolferPosition(at);
    at[3] = 1.0f;
    Character_SetPosition(c, at, 1);
    Character_SetOrientation(c, FE_gCharRenderMgr ? FE_gCharRenderMgr->currentTurn : 0.0f);
    // The created golfer being edited (models 23 and 24) wears the current profile: its glove, part
    // states, face settings and handedness (the club bones follow the hand).
    if (c->model == 23 || c->model == 24) {
        UserInfo* user = GetCurrentUserInfo();
        if (CrAPInfo_t* crap = user ? user->GetCrAPInfo() : nullptr) {
            constexpr int32_t kGloveSlotRight = 9, kGloveSlotLeft = 10;
            const bool glove = crap->equipped[kGloveSlotRight] != -1 || crap->equipped[kGloveSlotLeft] != -1;
            c->flags = glove ? c->flags | kCharacterGlove : c->flags & ~kCharacterGlove;
            CharacterPart_InitFromCrapData(c, crap);
            Character_LoadTXRSettings(c, crap);
            c->leftHanded = crap->leftHanded == 1 ? 1 : 0;
            if (c->skeleton) {
                c->skeleton->leftHanded = c->leftHanded;
                Character_SetSkeleton(c, c->skeleton);
            }
        }
    }
    FE_SetLoadedGolfer(c);
    // The viewer's golfer: its texture sets are its skins, and it takes free groups of the texture loader
    // (two in the front end: the one shown and the one a texture swap loads into).
    for (int32_t slot = 0; slot < kCharacterSkins; ++slot) c->textures.textureSets[slot] = c->skins[slot];
    CharacterTex_GiveFreeSlots(c);
    // The front end's face blender edits this golfer's rule files.
    if (FaceBlend* blender = FaceBlend::sFaceBlender) {
        blender->SetRuleInfo(c->txuCount, c->txuFiles, c->txrCount, c->txrFiles);
        blender->SetModeWord(c->txrCount > 0 ? 0 : 2);
    }
    Character_SelectClub(c, 5);
}
