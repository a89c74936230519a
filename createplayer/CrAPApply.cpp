// Putting catalogue items on the viewer's created golfer, taking them off, and keeping the profile's
// created-golfer record in step with what the golfer shows.
#include "createplayer/CrAPApply.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "career/UserInfo.h"
#include "character/Character.h"
#include "character/CharacterTex.h"
#include "character/FaceBlend.h"
#include "character/Skin.h"
#include "character/SkinPart.h"
#include "core/GLOBALS.h"
#include "core/HashString.h"
#include "core/Locale.h"
#include "course/DynObj.h"
#include "createplayer/CrAPAnim.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/CrAPVitals.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FECrAPLoader.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "shot/CustomSwingInfo.h"

int32_t gSavedAssetID = -1;
int32_t gPreviewAssetID = -1;
int32_t sForcedAssetID = -1;

const char gFE_UserLogoLocations[kFE_NumUserLogoLocations][32] = {
    "ushirtlogofl", "ushirtlogoh", "ushirtlogoal", "uhatlogof",   "uhatlogoh",  "uglovelogol",
    "uglovelogor",  "uarmtattool", "uarmtattoor",  "ulegtattool", "ulegtattoor"};

namespace {

constexpr int32_t kSwapSlots = 5;
constexpr int32_t kTextureSlots = 7;
constexpr int32_t kAnimationCategory = 13;
constexpr int32_t kLogoCategory = 17;
constexpr int32_t kSliderCategory = 18;
constexpr int32_t kClubCategory = 12;
constexpr int32_t kSwingSlot = CrAPInfo_t::kNumWearSlots - 1;  // the selected swing
constexpr int32_t kNumLogoShapes = 5;
constexpr int32_t kRecordClubEntries = 10;  // ten pairs per club in the record

// The club skins in the club record's order.
enum ClubSkinSlot { kDriver = 0, kWoods = 1, kPutter = 2, kIrons = 3, kIrons2 = 4, kWedges = 5 };

FE_CrAPDB* Db() { return FE_CrAPDBMgr(); }
FE_sCharRenderMgr* Viewer() { return FE_gCharRenderMgr; }
TCharacter* Golfer() {
    FE_sCharRenderMgr* m = Viewer();
    return m && m->currentSlot ? m->currentSlot->character : nullptr;
}
CrAPInfo_t* Profile() {
    UserInfo* u = GetCurrentUserInfo();
    return u ? u->GetCrAPInfo() : nullptr;
}
bool ChangeFlag() { return FE_CrAPDB::gFE_CrAPDB && FE_CrAPDB::gFE_CrAPDB->changeFlag; }
void SetChangeFlag(uint8_t on) {
    if (FE_CrAPDB::gFE_CrAPDB) FE_CrAPDB::gFE_CrAPDB->changeFlag = on;
}

HashString Name(uint16_t ref) {
    HashString h;
    h.Clear();
    if (const char* s = FE_CrAPDB::Symbol(ref)) h.Set(s);
    return h;
}
HashString Name(const char* text) {
    HashString h;
    h.Set(text);
    return h;
}

long IndexOf(const FE_CrAP_Asset_t* record) { return FE_CrAPDB::IndexOf(record); }
FE_CrAP_Asset_t* Record(long index) { return Db() ? Db()->GetAsset(index) : nullptr; }

// A record under lock mode 28 stands for the record its lock value names (when that exists).
FE_CrAP_Asset_t* Linked(FE_CrAP_Asset_t* record) {
    if (!record || record->lockMode != 28) return record;
    FE_CrAP_Asset_t* target = Record(int16_t(record->lockValue));
    if (!target) {
        Diag_Printf("create-a-player items: record %ld links to record %d outside the table; not followed",
                    IndexOf(record), int(int16_t(record->lockValue)));
        return record;
    }
    return target;
}

bool InSlotRange(long slot) { return slot >= 0 && slot < CrAPInfo_t::kNumWearSlots; }

long Equipped(const CrAPInfo_t* info, long slot) {
    return info && InSlotRange(slot) ? long(int32_t(info->equipped[slot])) : -1;
}
void SetEquipped(CrAPInfo_t* info, long slot, long index) {
    if (info && InSlotRange(slot)) info->equipped[slot] = static_cast<int32_t>(index);
}

// The triple of a record (category, subcategory index, entry), as the look-ups number them.
struct Triple {
    short category = kFE_CrAP_NoCategory;
    long subIndex = -1;
    long entry = -1;
};
Triple TripleOf(long index) {
    Triple t;
    if (Db()) Db()->GetCategorySubcategoryAndEntryNumFromAssetID(index, &t.category, &t.subIndex, &t.entry, true);
    return t;
}

// The state buffer the selections land in: all four while changes apply, else the saved one (3).
int32_t StateBuffer() { return SkinPart_IsApplyStateChangesEnabled() ? 0 : 3; }

void PutPair(uint8_t* at, const SkinPart_StatePair& p) {
    StoreBig<uint32_t>(at, uint32_t(p.state));
    StoreBig<uint32_t>(at + 4, uint32_t(p.sub));
}

void CopyBodyStates(TCharacter* golfer, CrAPInfo_t* info) {
    TSkin* skin = golfer ? golfer->skins[0] : nullptr;
    const HWDataHeaderT* m = SKN_Model(skin);
    if (!m || !info) return;
    const int32_t b = StateBuffer();
    const int32_t parts = std::min<int32_t>(m->numParts, sizeof info->bodyPartStates / 8);
    const int32_t textures = std::min<int32_t>(m->numTexParts, sizeof info->bodyTextureStates / 8);
    if (skin->partStates[b])
        for (int32_t p = 0; p < parts; ++p) PutPair(info->bodyPartStates + 8 * p, skin->partStates[b][p]);
    if (skin->textureStates[b])
        for (int32_t t = 0; t < textures; ++t) PutPair(info->bodyTextureStates + 8 * t, skin->textureStates[b][t]);
}

void CopyClubStates(TCharacter* golfer, CrAPInfo_t* info) {
    if (!golfer || !golfer->clubSet || !info) return;
    const int32_t b = StateBuffer();
    for (int32_t c = 0; c < kClubSlots; ++c) {
        TSkin* skin = golfer->clubSet->skins[c];
        const HWDataHeaderT* m = SKN_Model(skin);
        if (!m) continue;
        const int32_t parts = std::min(m->numParts, kRecordClubEntries);
        const int32_t textures = std::min(m->numTexParts, kRecordClubEntries);
        if (skin->partStates[b])
            for (int32_t p = 0; p < parts; ++p) PutPair(info->clubPartStates[c] + 8 * p, skin->partStates[b][p]);
        if (skin->textureStates[b])
            for (int32_t t = 0; t < textures; ++t)
                PutPair(info->clubTextureStates[c] + 8 * t, skin->textureStates[b][t]);
    }
}

void AskForUpload() { Character_AskForGolferTexturesUploadFE(0); }

void ClearShowFade() {
    if (FE_sCharRenderMgr* m = Viewer()) {
        m->showFade = 0;
        m->showFadeTime = 0.0f;
    }
}

// Texture change i takes its tint from tint name i; changes 5 and 6 from the face-shadow names.
uint16_t TintRef(const FE_CrAP_Asset_t* r, int32_t i) {
    return i < 5 ? uint16_t(r->tint[i]) : uint16_t(r->faceShadow[i - 5]);
}

// Whether a texture part of the skin has node `node`.
bool HasNode(const TSkin* skin, int32_t texture, int32_t node) {
    const HWDataHeaderT* m = SKN_Model(const_cast<TSkin*>(skin));
    return m && texture >= 0 && texture < m->numTexParts && node >= 0 && node < m->texParts[texture].numStates;
}

// Sets a body-skin texture to a node by name (tint 0) through the character; nothing when either is
// missing.
void SetBodyTextureByName(TCharacter* golfer, const char* texture, const char* node) {
    TSkin* body = golfer ? golfer->skins[0] : nullptr;
    if (!SKN_Model(body)) return;
    const int32_t t = SkinPart_GetTextureByHash(body, Name(texture));
    if (t < 0) return;
    const int32_t n = SkinPart_GetTextureNodeByHash(body, t, Name(node));
    if (n < 0) return;
    CharacterPart_SetTextureStateByIndexNumbers(golfer, t, n, 0);
}

// The subcategory name of a record compared with a club subcategory key: its localised text, or the key
// itself (a catalogue may name its subcategories by their keys).
bool SubcategoryIs(const char* name, const char* key) {
    if (!name) return false;
    const char* text = Locale_GetString(key);
    return (text && strcasecmp(name, text) == 0) || strcasecmp(name, key) == 0;
}

void ShowFadeAndSwitch(FE_sCharRenderMgr* m, int32_t tempMode) {
    if (!m || !ChangeFlag()) return;
    m->tempDisplayMode = tempMode;
    m->switchStep = 1;
}

// A name of at most 16 characters into a 17-byte buffer that starts zeroed.
void CopyName16(char (&out)[17], const char* text) {
    if (text) std::memcpy(out, text, std::min<size_t>(std::strlen(text), 16));
}

// An animation item taken off: its custom animation removed when selected; a swing also empties the three
// swing-part names and deselects the swing.
void RemoveAnimationItem(const FE_CrAP_Asset_t* record, long customCategory) {
    UserInfo* u = GetCurrentUserInfo();
    CrAPInfo_t* info = u ? u->GetCrAPInfo() : nullptr;
    if (!record || !info) return;
    char name[17] = {};
    CopyName16(name, FE_CrAPDB::Symbol(record->swapNode[0]));
    const auto category = static_cast<CustomAnim_Category_e>(customCategory);
    if (FE_CrAP_IsCustomAnimationSelected(*info, category, name)) {
        CrASInfo_tS* swing = u->GetCrASInfo();
        CrASInfo_tS scratch{};
        FE_CrAP_RemoveCustomAnimation(*info, swing ? *swing : scratch, category, name);
        if (customCategory == 2)
            for (int32_t k = 1; k <= 3; ++k) std::memset(info->anims[k].name, 0, sizeof info->anims[k].name);
    }
    if (customCategory == 2) SetEquipped(info, kSwingSlot, -1);
}

}  // namespace

// ---- skin operations ------------------------------------------------------------------------------------

void FE_CrAP_ApplyGeomChangesToSkin(FE_CrAP_Asset_t* record, TSkin* bodySkin, TSkin* headSkin) {
    if (!record) return;
    for (int32_t i = 0; i < kSwapSlots; ++i) {
        TSkin* skin = i < 4 ? bodySkin : headSkin;
        if (!SKN_Model(skin)) continue;
        const int32_t part = SkinPart_GetPartByHash(skin, Name(record->swapPart[i]));
        if (part < 0) continue;
        const int32_t state = SkinPart_GetStateByHash(skin, part, Name(record->swapNode[i]));
        if (state < 0) continue;
        SkinPart_SetPartState(skin, part, state);
    }
}

void FE_CrAP_ResetAssetGeomChangesToSkin(FE_CrAP_Asset_t* record, TSkin* bodySkin, TSkin* headSkin) {
    if (!record) return;
    for (int32_t i = 0; i < kSwapSlots; ++i) {
        TSkin* skin = i < 4 ? bodySkin : headSkin;
        if (!SKN_Model(skin)) continue;
        const int32_t part = SkinPart_GetPartByHash(skin, Name(record->swapPart[i]));
        if (part >= 0) SkinPart_SetPartState(skin, part, 0);
    }
    if (TCharacter* golfer = Golfer()) CharacterPart_SetPartStateByName(golfer, "PocketGlove", "PktGloveOff");
}

void FE_CrAP_ApplyTextureChangesToSkin(FE_CrAP_Asset_t* record, TSkin* bodySkin, TSkin* headSkin,
                                       unsigned char retint) {
    if (!record) return;
    TCharacter* golfer = Golfer();
    for (int32_t i = 0; i < kTextureSlots; ++i) {
        TSkin* skin = i < 6 ? bodySkin : headSkin;
        if (!SKN_Model(skin)) continue;
        const int32_t texture = SkinPart_GetTextureByHash(skin, Name(record->texture[i]));
        if (texture < 0) continue;
        const int32_t node = SkinPart_GetTextureNodeByHash(skin, texture, Name(record->textureNode[i]));
        if (node < 0) continue;
        const int32_t tint = SkinPart_GetTextureTintByHash(skin, texture, node, Name(TintRef(record, i)));
        SkinPart_SetTextureState(skin, texture, node, tint);
        if (SkinPart_IsApplyStateChangesEnabled() && tint >= 0 && retint && golfer)
            SkinPart_ReTintTexturesInState(skin, texture, node, tint, CharacterTex_CurrentGroup(golfer));
    }
}

void FE_CrAP_ApplyTextureChangesToClubSkin(FE_CrAP_Asset_t* record, TSkin* clubSkin, unsigned char retint) {
    if (!record || !SKN_Model(clubSkin)) return;
    const CrAPInfo_t* info = Profile();
    const bool leftHanded = info && info->leftHanded == 1;
    TCharacter* golfer = Golfer();
    for (int32_t i = 0; i < kTextureSlots; ++i) {
        const int32_t texture = SkinPart_GetTextureByHash(clubSkin, Name(record->texture[i]));
        if (texture < 0) continue;
        int32_t node = SkinPart_GetTextureNodeByHash(clubSkin, texture, Name(record->textureNode[i]));
        if (node < 0) continue;
        if (leftHanded) {
            const int32_t left = SkinPart_GetTextureNodeByName(clubSkin, texture, "DefaultL");
            if (left >= 0) node = left;
        }
        const int32_t tint = SkinPart_GetTextureTintByHash(clubSkin, texture, node, Name(TintRef(record, i)));
        SkinPart_SetTextureState(clubSkin, texture, node, tint);
        if (tint >= 0 && retint && golfer)
            SkinPart_ReTintTexturesInState(clubSkin, texture, node, tint, CharacterTex_CurrentGroup(golfer));
    }
}

void FE_CrAP_ResetAssetTextureChangesToSkin(FE_CrAP_Asset_t* record, TSkin* bodySkin, TSkin* headSkin) {
    if (!record) return;
    for (int32_t i = 0; i < kTextureSlots; ++i) {
        TSkin* skin = i < 6 ? bodySkin : headSkin;
        if (!SKN_Model(skin)) continue;
        const int32_t texture = SkinPart_GetTextureByHash(skin, Name(record->texture[i]));
        if (texture < 0) continue;
        const int32_t defaults = SkinPart_GetTextureNodeByName(skin, texture, "Defaults");
        SkinPart_SetTextureState(skin, texture, defaults < 0 ? 0 : defaults, 0);
    }
}

// ---- clubs and balls -------------------------------------------------------------------------------------

int32_t FE_CrAP_GetClubSkinsForAsset(FE_CrAP_Asset_t* record, TSkin** out) {
    TCharacter* golfer = Golfer();
    if (!record || !out || !golfer || !golfer->clubSet) return 0;
    TSkin* const* skins = golfer->clubSet->skins;
    const char* name = FE_CrAPDB::Symbol(record->subCategory);
    int32_t n = 0;
    if (SubcategoryIs(name, "LOC_SUBCATEGORY_SHAFTS") || SubcategoryIs(name, "LOC_SUBCATEGORY_GRIPS")) {
        for (int32_t c = 0; c < kClubSlots; ++c) out[n++] = skins[c];
    } else if (SubcategoryIs(name, "LOC_SUBCATEGORY_DRIVERS")) {
        out[n++] = skins[kDriver];
    } else if (SubcategoryIs(name, "LOC_SUBCATEGORY_WOODS")) {
        out[n++] = skins[kWoods];
    } else if (SubcategoryIs(name, "LOC_SUBCATEGORY_IRONS")) {
        out[n++] = skins[kIrons];
        out[n++] = skins[kIrons2];
    } else if (SubcategoryIs(name, "LOC_SUBCATEGORY_WEDGES")) {
        out[n++] = skins[kWedges];
    } else if (SubcategoryIs(name, "LOC_SUBCATEGORY_PUTTERS")) {
        out[n++] = skins[kPutter];
    }
    return n;
}

bool FE_CrAP_TryClubSwappingAsset(FE_CrAP_Asset_t* record) {
    TCharacter* golfer = Golfer();
    if (!record || !golfer || !golfer->clubSet) return false;
    TSkin* found[kClubSlots];
    if (FE_CrAP_GetClubSkinsForAsset(record, found) < 1) return false;
    // The skins changed follow the item's subcategory index within the clubs (era items mapped first).
    const Triple t = TripleOf(IndexOf(record));
    short category = t.category;
    long subIndex = t.subIndex;
    if (category >= 26 && category <= 29 && Db()) Db()->GetEraItemCategory(t.category, t.subIndex, &category, &subIndex);
    bool chosen[kClubSlots] = {};
    switch (subIndex) {
        case 2: chosen[kWoods] = true; break;
        case 3:
        case 4: chosen[kIrons] = chosen[kIrons2] = chosen[kWedges] = true; break;
        case 5: chosen[kPutter] = true; break;
        case 6:
        case 8:
            for (bool& c : chosen) c = true;
            break;
        default: chosen[kDriver] = true; break;
    }
    for (int32_t c = 0; c < kClubSlots; ++c) {
        if (!chosen[c]) continue;
        TSkin* skin = golfer->clubSet->skins[c];
        FE_CrAP_ApplyGeomChangesToSkin(record, skin, nullptr);
        FE_CrAP_ApplyTextureChangesToClubSkin(record, skin, 1);
    }
    return true;
}

bool FE_CrAP_TryBallSwappingAsset(FE_CrAP_Asset_t* record) {
    if (!record) return false;
    const uint8_t c = record->category;
    if (c != kClubCategory && (c < 26 || c > 29)) return false;
    TCharacter* golfer = Golfer();
    if (!golfer || !golfer->clubSet) return false;
    FE_CrAP_Asset_p item(record);
    if (!item.isBall()) return false;
    char logo[17] = {};
    CopyName16(logo, FE_CrAPDB::Symbol(record->textureNode[0]));
    if (FE_sCharRenderMgr* m = Viewer()) {
        std::memset(m->ballLogoName, 0, sizeof m->ballLogoName);
        std::memcpy(m->ballLogoName, logo, std::min(sizeof m->ballLogoName - 1, std::strlen(logo)));
        m->ballLogoUpload = 1;
    }
    const int32_t index = DynObj_GetGolfBallLogoIndex(logo);
    UserInfo* u = GetCurrentUserInfo();
    if (u) u->mBallIndex = static_cast<int8_t>(index);
    gg.characterStyle[0].ballKind = static_cast<uint8_t>(index);
    for (int32_t b = 0; b < 4; ++b)
        for (int32_t k = 0; k < 3; ++k) {
            const uint8_t v = item.getIconColorRGB(b, static_cast<FE_CrAP_Asset_p::ColorIndex>(k));
            if (u) u->mBallStripeColours[b][k] = v;
            gg.characterStyle[0].ballStripeColours[b][k] = v;
        }
    return true;
}

void FE_CheckSpecialCaseConnections(FE_CrAP_Asset_t* record) {
    TCharacter* golfer = Golfer();
    if (!record || !golfer) return;
    if (record->category == 9) SetBodyTextureByName(golfer, "wire", "nowire");
    else if (record->category == 1) SetBodyTextureByName(golfer, "hands", "nowire");
}

// ---- turning items on and off ----------------------------------------------------------------------------

void FE_CrAP_TurnOnAsset(FE_CrAP_Asset_t* record) {
    record = Linked(record);
    if (!record) return;
    const long index = IndexOf(record);
    CrAPInfo_t* info = Profile();
    const int32_t slot = record->wearSlot;
    gSavedAssetID = static_cast<int32_t>(Equipped(info, slot));
    gPreviewAssetID = static_cast<int32_t>(index);
    if (slot == -1) return;

    FE_sCharRenderMgr* m = Viewer();
    TCharacter* golfer = Golfer();
    if (m) m->appearanceChanged = 1;
    float fade = 0.0f;
    bool clubSwing = false;
    bool ballShown = false;
    if (FE_CrAP_TryClubSwappingAsset(record)) {
        FE_SetClubSettingsFromChar(false);
        AskForUpload();
        const char* anim = FE_CrAPDB::Symbol(record->animation);
        if (anim && (strcasecmp(anim, "gdlcrp07") == 0 || strcasecmp(anim, "fdlcrp07") == 0)) {
            fade = 4.0f;
            if (m && ChangeFlag()) {
                m->requestedDisplayMode = 0;
                m->tempDisplayMode = 0;
                m->switchStep = 0;
            }
        } else if (m && m->displayMode == 1) {
            fade = 1.0f;
            // The clubs are shown: the golfer swings club 5 at once, and the item's own animation follows.
            Character_SelectClub(golfer, 5);
            const char* swing = FE_ChooseAnimationToPlay(golfer, 8, 0, nullptr, -1);
            m->animManager.QueueAnimation(swing, nullptr, FEAnimManager::kNow, FEAnimManager::kCut, 0, 0,
                                          FEAnimManager::kOnceHold);
            m->animManager.Update();
            Character_SelectClub(golfer, m->club);
            clubSwing = true;
        } else {
            fade = 0.25f;
            ShowFadeAndSwitch(m, 1);
            if (m && ChangeFlag()) {
                const char* name = FE_CrAPDB::Symbol(record->subCategory);
                if (SubcategoryIs(name, "LOC_SUBCATEGORY_DRIVERS")) m->pendingClub = 0;
                else if (SubcategoryIs(name, "LOC_SUBCATEGORY_WOODS")) m->pendingClub = 1;
                else if (SubcategoryIs(name, "LOC_SUBCATEGORY_IRONS")) m->pendingClub = 3;
                else if (SubcategoryIs(name, "LOC_SUBCATEGORY_WEDGES")) m->pendingClub = 5;
                else if (SubcategoryIs(name, "LOC_SUBCATEGORY_PUTTERS")) m->pendingClub = 2;
            }
        }
        CopyClubStates(golfer, info);
    } else if (FE_CrAP_TryBallSwappingAsset(record)) {
        if (m && m->displayMode == 2) ballShown = true;
        else ShowFadeAndSwitch(m, 2);
    } else {
        const char* glove = slot == 10 ? "GloveR" : "GloveL";
        if (FE_CrAP_Asset_t* old = Record(Equipped(info, slot))) FE_CrAP_TurnOffAsset(old);
        TSkin* body = golfer ? golfer->skins[0] : nullptr;
        TSkin* head = golfer ? golfer->skins[1] : nullptr;
        FE_CrAP_ApplyGeomChangesToSkin(record, body, head);
        FE_CrAP_ApplyTextureChangesToSkin(record, body, head, 1);
        if (FaceBlend* blender = FaceBlend::FaceBlend_GetCurrentFaceBlender())
            for (int32_t k = 0; k < 2; ++k)
                if (const char* layer = FE_CrAPDB::Symbol(record->faceShadow[k])) blender->SetShadowState(layer, 1);
        if (golfer) Character_SaveTXRSettings(golfer, info);
        if ((slot == 9 || slot == 10) && golfer) CharacterPart_SetPartStateByName(golfer, glove, "GloveOn");
        AskForUpload();
        CopyBodyStates(golfer, info);
        if (m && m->displayMode != 0) ShowFadeAndSwitch(m, 0);
    }
    if (ChangeFlag()) FE_CrAP_ShowAssetAnimation(record, fade, clubSwing, ballShown);
    SetEquipped(info, slot, index);
    FE_CheckSpecialCaseConnections(record);
}

void FE_CrAP_TurnOffAsset(FE_CrAP_Asset_t* record) {
    record = Linked(record);
    if (!record || record->wearSlot == -1) return;
    CrAPInfo_t* info = Profile();
    TCharacter* golfer = Golfer();
    const int32_t slot = record->wearSlot;
    if ((slot == 9 || slot == 10) && golfer)
        CharacterPart_SetPartStateByName(golfer, info && info->leftHanded ? "GloveR" : "GloveL", "GloveOff");
    TSkin* body = golfer ? golfer->skins[0] : nullptr;
    TSkin* head = golfer ? golfer->skins[1] : nullptr;
    FE_CrAP_ResetAssetGeomChangesToSkin(record, body, head);
    FE_CrAP_ResetAssetTextureChangesToSkin(record, body, head);
    if (FaceBlend* blender = FaceBlend::FaceBlend_GetCurrentFaceBlender())
        for (int32_t k = 0; k < 2; ++k)
            if (const char* layer = FE_CrAPDB::Symbol(record->faceShadow[k])) blender->SetShadowState(layer, 0);
    if (golfer) Character_SaveTXRSettings(golfer, info);
    ClearShowFade();
    AskForUpload();
    CopyBodyStates(golfer, info);
    SetEquipped(info, slot, -1);
}

void sTurnOnLogo(short, long location, long logo) {
    if (location < 0 || location >= kFE_NumUserLogoLocations) {
        Diag_Printf("create-a-player logos: location %ld is outside 0-%d; nothing is placed", location,
                    kFE_NumUserLogoLocations - 1);
        return;
    }
    FE_sCharRenderMgr* m = Viewer();
    if (m) m->appearanceChanged = 1;
    ClearShowFade();
    TCharacter* golfer = Golfer();
    TSkin* body = golfer ? golfer->skins[0] : nullptr;
    if (SKN_Model(body)) {
        const int32_t t = SkinPart_GetTextureByHash(body, Name(gFE_UserLogoLocations[location]));
        if (HasNode(body, t, static_cast<int32_t>(logo))) SkinPart_SetTextureState(body, t, static_cast<int32_t>(logo), 0);
        if (logo >= 1 && logo <= kNumLogoShapes) {
            // The profile holds one logo block: only logo 1 has a shape to read; the others are square.
            bool wide = false;
            if (logo == 1) {
                const CrAPInfo_t* info = Profile();
                const CrAPLogoBlock_t* block = info ? static_cast<const CrAPLogoBlock_t*>(info->logo) : nullptr;
                wide = block && block->shape != 0;
            } else {
                Diag_Printf("create-a-player logos: logo %ld has no logo block in the profile; it is square", logo);
            }
            char name[32];
            std::snprintf(name, sizeof name, "%s%d", "userlogo", static_cast<int>(logo - 1));
            const int32_t u = SkinPart_GetTextureByHash(body, Name(name));
            const int32_t node = SkinPart_GetTextureNodeByName(body, u, wide ? "wide" : "square");
            if (u >= 0 && node >= 0) SkinPart_SetTextureState(body, u, node, 0);
        }
    }
    AskForUpload();
    CopyBodyStates(golfer, Profile());
}

void FE_CrAP_TurnOnPart(short category, long subIndex, long entry, unsigned char force) {
    if (!Golfer() || !Db()) return;
    long index = -1;
    if (category != kLogoCategory) {
        if (sForcedAssetID != -1) {
            index = sForcedAssetID;
            sForcedAssetID = -1;
        } else {
            index = Db()->GetAssetIndex(category, subIndex, entry, true);
        }
        if (!Record(index)) return;
        const CrAPInfo_t* info = Profile();
        if (!force && info && FE_CrAP_TestItemBit(info->lockedBits, index)) return;
    }
    if (FE_sCharRenderMgr* m = Viewer()) m->skipIdleLoadCount = 0;
    if (category == kAnimationCategory) {
        if (!ChangeFlag()) return;
        FE_CrAP_Asset_t* record = Linked(Record(index));
        const long linked = IndexOf(record);
        gPreviewAssetID = static_cast<int32_t>(linked);
        gSavedAssetID = -1;
        sTurnOnAnimation(record, static_cast<int>(subIndex));
        if (subIndex == 2) {
            CrAPInfo_t* info = Profile();
            gSavedAssetID = static_cast<int32_t>(Equipped(info, kSwingSlot));
            SetEquipped(info, kSwingSlot, linked);
        }
    } else if (category == kLogoCategory) {
        sTurnOnLogo(kLogoCategory, subIndex, entry);
    } else if (category == kSliderCategory) {
        sApplySlider(Linked(Record(index)));
    } else {
        FE_CrAP_TurnOnAsset(Record(index));
    }
}

void FE_CrAP_LoadTurnOnPart(short category, long subIndex, long entry, unsigned char force) {
    if (!force && Db()) {
        const long index = Db()->GetAssetIndex(category, subIndex, entry, true);
        const CrAPInfo_t* info = Profile();
        if (info && Record(index) && FE_CrAP_TestItemBit(info->lockedBits, index)) return;
    }
    FECrAPLoader::GetInstance()->AddToRequestGroup(category, subIndex, entry);
}

void FE_CrAP_TurnOffPart(short category, long subIndex, long entry) {
    if (!Golfer() || !Db()) return;
    FE_CrAP_Asset_t* record = Db()->GetAsset(category, subIndex, entry);
    if (!record) return;
    if (category == kAnimationCategory) RemoveAnimationItem(record, subIndex);
    else FE_CrAP_TurnOffAsset(record);
}

void FE_CrAP_TurnOnFacialFeature(short category, const char* name) {
    FE_CrAPDB* db = Db();
    if (!db || !name) return;
    const int8_t gender = db->GetCurrentGender();
    const int32_t count = FE_CrAPDB::Count();
    for (int32_t i = 0; i < count; ++i) {
        FE_CrAP_Asset_t* r = db->GetAsset(long(i));
        if (r->category != static_cast<uint8_t>(category)) continue;
        if (r->gender != static_cast<uint8_t>(gender) && r->gender != 2) continue;
        const char* n = FE_CrAPDB::Symbol(r->name);
        if (n && strcasecmp(n, name) == 0) {
            sApplySlider(r);
            return;
        }
    }
}

void FE_CrAP_UnequipSlot(short slot) {
    if (!Golfer()) return;
    const long index = Equipped(Profile(), slot);
    if (index < 0 || !Record(index)) return;
    const Triple t = TripleOf(index);
    FECrAPLoader::GetInstance()->RequestPart(t.category, t.subIndex, t.entry, 0, 0);
}

void FE_CrAP_RestoreLastRemovedAsset() {
    if (gSavedAssetID == -1 && gPreviewAssetID != -1) {
        if (FE_CrAP_Asset_t* previewed = Record(gPreviewAssetID)) {
            const Triple t = TripleOf(gPreviewAssetID);
            if (previewed->category == kAnimationCategory)
                RemoveAnimationItem(previewed, t.subIndex);
            else
                FECrAPLoader::GetInstance()->RequestPart(t.category, t.subIndex, t.entry, 0, 0);
        }
    } else if (gSavedAssetID != -1) {
        if (FE_CrAP_Asset_t* saved = Record(gSavedAssetID)) {
            const Triple t = TripleOf(gSavedAssetID);
            if (saved->category == kAnimationCategory) {
                SetChangeFlag(0);
                sTurnOnAnimation(saved, static_cast<int>(t.subIndex));
                if (t.subIndex == 2) SetEquipped(Profile(), kSwingSlot, gSavedAssetID);
                SetChangeFlag(1);
            } else {
                sForcedAssetID = gSavedAssetID;
                FECrAPLoader::GetInstance()->RequestPart(t.category, t.subIndex, t.entry, 1, 0);
            }
        }
    }
    FE_vLoadNextCrAPAnim(0, 1);
    ClearShowFade();
    gSavedAssetID = -1;
    gPreviewAssetID = -1;
}
