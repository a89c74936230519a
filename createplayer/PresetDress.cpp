// Dressing a roster golfer from its preset, putting one catalogue item on a character, and the viewer's
// draw state and generic icon of a catalogue category.
#include <algorithm>
#include <cstring>

#include "anim/SKALib.h"
#include "career/GameModeDriver.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "character/Character.h"
#include "character/CharacterTex.h"
#include "character/FaceBlend.h"
#include "character/SkinPart.h"
#include "core/GLOBALS.h"
#include "core/HashString.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/Preset.h"
#include "game/GameState.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"

namespace {

// The driver type Preset_SetupGolferPreset compares against: under it the golfer style comes from
// the player's profile, otherwise from gg.characterStyle.
constexpr int32_t kStarChallengeDriver = 5;

// Splits the dressing code into two paths: in set-up the game's textures are requested and the
// player's own record is filled, elsewhere the viewer and the current user's record are served.
bool InSetup() { return gg.mode == GS_IG_SETUP; }

// A reference with no symbol gives a cleared hash, which callers still pass to the skin look-ups;
// a negative part, state, texture or node found there skips that change.
HashString Name(uint16_t ref) {
    HashString h;
    h.Clear();
    if (const char* s = FE_CrAPDB::Symbol(ref)) h.Set(s);
    return h;
}

// Null both for a missing catalogue and for an item the catalogue does not return, so callers test
// one pointer.
const FE_CrAP_Asset_t* Asset(int index) {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    return db ? db->GetAsset(long(index)) : nullptr;
}

// The skin a change lands on: the first for the body changes, the second for the last change, or the
// third for every change of an item priced -666.
TSkin* SkinFor(TCharacter* c, const FE_CrAP_Asset_t* a, bool last) {
    // The cast reads the price as signed 16 bits, where the pattern 64870 is -666.
    if (int16_t(a->salePrice) == -666) return c->skins[2];
    return c->skins[last ? 1 : 0];
}

// The record of a player: the profile's created-golfer record.
CrAPInfo_t* RecordOf(int player) {
    // The range test comes before the narrowing, since a player of -1 would turn into 255 as an
    // unsigned char.
    UserInfo* u = player >= 0 && player < 4 ? GetUserInfo(static_cast<unsigned char>(player)) : nullptr;
    return u ? u->GetCrAPInfo() : nullptr;
}

// Writes one state pair as two big-endian words, state first and sub-state four bytes later.
void PutPair(uint8_t* at, const SkinPart_StatePair& p) {
    StoreBig<uint32_t>(at, uint32_t(p.state));
    StoreBig<uint32_t>(at + 4, uint32_t(p.sub));
}

// Copies the body skin's part and texture states (8 bytes each) into the record.
void CopyStates(TSkin* skin, CrAPInfo_t* record) {
    const HWDataHeaderT* m = SKN_Model(skin);
    if (!m || !record) return;
    // The count is the smaller of the model's and the record's room, with 8 bytes for each pair,
    // so neither side is overrun. Entries past the model's count keep their old bytes.
    const int32_t parts = std::min<int32_t>(m->numParts, sizeof record->bodyPartStates / 8);
    const int32_t textures = std::min<int32_t>(m->numTexParts, sizeof record->bodyTextureStates / 8);
    // A skin without this array leaves the record's part states as they were.
    if (skin->partStates[0])
        for (int32_t p = 0; p < parts; ++p) PutPair(record->bodyPartStates + 8 * p, skin->partStates[0][p]);
    if (skin->textureStates[0])
        for (int32_t t = 0; t < textures; ++t) PutPair(record->bodyTextureStates + 8 * t, skin->textureStates[0][t]);
}

}  // namespace

// ---- dressing --------------------------------------------------------------------------------------------
void Preset_ApplyGeomChangesToSkin(int assetIndex, TCharacter* character) {
    const FE_CrAP_Asset_t* a = Asset(assetIndex);
    if (!a || !character) return;
    // The five changes are independent: a missing skin, part or state skips only that one and the
    // loop goes on.
    for (int i = 0; i < 5; ++i) {
        TSkin* skin = SkinFor(character, a, i == 4);
        if (!skin) continue;
        const int32_t part = SkinPart_GetPartByHash(skin, Name(a->swapPart[i]));
        if (part < 0) continue;
        // States are looked up within the part just found, so the part has to be resolved first.
        const int32_t state = SkinPart_GetStateByHash(skin, part, Name(a->swapNode[i]));
        if (state < 0) continue;
        SkinPart_SetPartState(skin, part, state);
    }
}

void Preset_ApplyTextureChangesToSkin(int assetIndex, TCharacter* character) {
    const FE_CrAP_Asset_t* a = Asset(assetIndex);
    if (!a || !character) return;
    for (int i = 0; i < 7; ++i) {
        // Changes 0-5 land on the first skin and change 6 on the second, unless the item's price
        // sends them all to the third.
        TSkin* skin = SkinFor(character, a, i == 6);
        if (!skin) continue;
        const int32_t texture = SkinPart_GetTextureByHash(skin, Name(a->texture[i]));
        if (texture < 0) continue;
        const int32_t node = SkinPart_GetTextureNodeByHash(skin, texture, Name(a->textureNode[i]));
        if (node < 0) continue;
        // Changes 5 and 6 take their tints from the face-shadow names.
        const uint16_t tintRef = i < 5 ? uint16_t(a->tint[i]) : uint16_t(a->faceShadow[i - 5]);
        // Unlike the texture and node, a tint that is not found does not skip the change: the
        // negative value goes on to SkinPart_SetTextureState, and only the re-tint below needs a
        // tint of 0 or more.
        const int32_t tint = SkinPart_GetTextureTintByHash(skin, texture, node, Name(tintRef));
        SkinPart_SetTextureState(skin, texture, node, tint);
        // The re-tint works on the first skin whichever skin took the change, and only outside
        // set-up.
        if (!InSetup() && SkinPart_IsApplyStateChangesEnabled() && tint >= 0 && character->skins[0])
            SkinPart_ReTintTexturesInState(character->skins[0], texture, node, tint, CharacterTex_CurrentGroup(character));
    }
}

// Empties the item's slot in the player's record, applies geometry before textures, requests the
// texture upload, copies the resulting states into a record, and fills the slot last. A null
// character still gets the record and upload steps, without skin changes.
void Preset_ApplyAsset(int assetIndex, int player, TCharacter* character) {
    // The preset tables use -1 for no item, so it passes silently, while an unknown id prints a
    // diagnostic.
    if (assetIndex == -1) return;
    const FE_CrAP_Asset_t* a = Asset(assetIndex);
    if (!a) {
        Diag_Printf("presets: asset %d is not in the catalogue; nothing is applied", assetIndex);
        return;
    }
    const int32_t slot = a->wearSlot;
    // Wear slots 9 and 10 mark the glove as worn in the design of the golfer this player has
    // selected; Preset_SetupGolferPreset clears that mark before it starts dressing.
    if ((slot == 9 || slot == 10) && player >= 0 && player < 4)
        if (PresetCharDesign* d = CrAP_GetCharDesign(gg.golfer[player])) d->gloveWorn = 1;
    CrAPInfo_t* record = RecordOf(player);
    // The slot indexes equipped, so an item with a slot outside the array is applied to the skin
    // but not recorded.
    const bool inSlot = slot >= 0 && slot < CrAPInfo_t::kNumWearSlots;
    if (record && inSlot) record->equipped[slot] = -1;
    FE_sCharRenderMgr* viewer = FE_gCharRenderMgr;
    if (!InSetup() && viewer) viewer->appearanceChanged = 1;
    if (character) {
        Preset_ApplyGeomChangesToSkin(assetIndex, character);
        Preset_ApplyTextureChangesToSkin(assetIndex, character);
        if (!InSetup()) {
            if (FaceBlend* blender = FaceBlend::sFaceBlender)
                for (int k = 0; k < 2; ++k)
                    if (const char* shadow = FE_CrAPDB::Symbol(a->faceShadow[k])) blender->SetShadowState(shadow, 1);
            UserManager* users = USERMgr();
            UserInfo* current = users ? users->GetCurrentUserInfo() : nullptr;
            // The settings go to the current user's record, which need not be the record of the
            // player passed in.
            Character_SaveTXRSettings(character, current ? current->GetCrAPInfo() : nullptr);
        }
    }
    if (InSetup()) {
        Character_AskForGolferTexturesUpload(player);
        if (character) CopyStates(character->skins[0], record);
    } else {
        Character_AskForGolferTexturesUploadFE(player);
        UserManager* users = USERMgr();
        UserInfo* current = users ? users->GetCurrentUserInfo() : nullptr;
        TCharacter* shown = viewer ? viewer->slot.character : nullptr;
        // The source here is the character in the viewer's slot rather than the one passed in, and
        // the target is the current user's record.
        if (shown && current) CopyStates(shown->skins[0], current->GetCrAPInfo());
        const FE_CrAPDBHeader* h = FE_CrAPDB::gFE_CrAPDB;
        // A viewer in a non-zero display mode is put at switch step 1, but only while the
        // catalogue's change flag is up; FE_CrAP_SetCrAPDrawState raises that flag.
        if (viewer && viewer->displayMode != 0 && h && h->changeFlag) {
            viewer->switchStep = 1;
            viewer->newRequest = 0;
        }
    }
    if (record && inSlot) record->equipped[slot] = assetIndex;
}

// Applies the body record's items first and the era-weather outfit second. Because
// Preset_ApplyAsset overwrites the slot, an outfit item replaces a body item worn in the same
// slot.
void Preset_SetupGolferPreset(TCharacter* character, int player, int golfer, int era, int weather, CrAPInfo_t* record) {
    PresetCharDesign* design = CrAP_GetCharDesign(golfer);
    // Cleared before any item goes on, because Preset_ApplyAsset sets it back to 1 for glove
    // slots; clearing it later would lose that.
    if (design) design->gloveWorn = 0;
    UserManager* users = USERMgr();
    if (users && player >= 0 && player < 4 && users->IsSlotRedirected(users->LookUpPlayerSlot(player))) {
        if (UserInfo* u = GetUserInfo(static_cast<unsigned char>(player)); u && u->mIsTemp) {
            // mValid is carried across the reset, so a temporary profile comes out with the
            // validity it had.
            const uint8_t valid = u->mValid;
            u->ResetUserInfo(player, 1);
            u->mValid = valid;
        }
    }
    if (const PresetBodySpec* body = CrAP_GetBodySpecInfo(golfer))
        for (int i = 0; i < kPresetWornItems; ++i) Preset_ApplyAsset(body->worn[i], player, character);

    // A null entry skips the outfit silently, while an entry whose golfer is -1 is reported first.
    // Either way the body items stay on.
    const PresetEraWeather* ew = CrAP_GetEraWeather(Preset_GetEraWeatherIndexForGolfer(golfer, era, weather));
    if (ew && int32_t(ew->golfer) == -1) {
        Diag_Printf("presets: golfer %d has no era-weather outfit; none is applied", golfer);
        ew = nullptr;
    }
    if (ew) {
        // A player outside 0-3 has no style entry and takes style 0.
        int32_t style = player >= 0 && player < 4 ? gg.characterStyle[player].styleByte : 0;
        GameModeDriverManager* dm = GMDriverMgr();
        if (dm && dm->GetGameModeDriverType() == kStarChallengeDriver)
            if (UserInfo* u = player >= 0 && player < 4 ? GetUserInfo(static_cast<unsigned char>(player)) : nullptr)
                style = u->GetWhichGolferStyle();
        if (style >= 0 && style <= 3) {
            // Style 2, for example, picks ids 2, 6 and 10. The range check above matters, as style
            // 4 would read ids[4], which belongs to style 0 of the next group.
            for (int g = 0; g < 3; ++g) Preset_ApplyAsset(ew->ids[4 * g + style], player, character);
        } else {
            Diag_Printf("presets: golfer style %d is outside 0-3; only the outfit's common items are worn", style);
        }
        for (int i = 12; i < 18; ++i) Preset_ApplyAsset(ew->ids[i], player, character);
    }
    if (record && design) record->leftHanded = uint8_t(uint32_t(design->leftHanded) & 0xFF);
}

// ---- the viewer ------------------------------------------------------------------------------------------
void FE_CrAP_SetCrAPDrawState(short category, long subIndex) {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    if (category >= 26 && category <= 29 && db) {
        short c = category;
        long s = subIndex;
        // Era categories 26-29 are turned into the item's own category before the camera is
        // chosen, with sub-index 0 asked as 1. The outputs start as copies of the inputs, so they
        // hold usable values even if the call writes nothing.
        db->GetEraItemCategory(category, subIndex == 0 ? 1 : subIndex, &c, &s);
        category = c;
        subIndex = s;
    }
    if (FE_CrAPDBHeader* h = FE_CrAPDB::gFE_CrAPDB) h->changeFlag = 1;
    // Categories not listed below keep state 0, including the -1 the editor passes to get the
    // plain view.
    FE_eCrAPCameraState state = 0;
    switch (category) {
        case 0: case 3: case 4: case 5: case 6: case 9: case 10: case 11: case 14: case 15: case 16: case 21: case 22:
            state = 1;
            break;
        case 1:
            state = 2;
            break;
        case 12:
            // For category 12, sub-indices 1-5 give state 3, 7 gives state 4, and 6 or anything
            // else gives 0.
            state = subIndex >= 1 && subIndex <= 5 ? 3 : subIndex == 7 ? 4 : 0;
            break;
        default:
            break;
    }
    FE_sCharRenderMgr* m = FE_gCharRenderMgr;
    if (!m) return;
    // Has to be read before idleCameraState is overwritten below.
    const bool same = m->idleCameraState == state;
    const FEAnimManager::Entry* head = m->animManager.Head();
    const bool busy = head && head->state != FEAnimManager::kEmpty && head->state != FEAnimManager::kQueued &&
                      head->name[0] && head->name[0] != '0';
    // The idle is left alone only when the camera state is unchanged and a named animation is
    // already under way; otherwise it is queued afresh.
    if (!(same && busy)) {
        if (const char* idle = FE_CrapGetIdleSKA(state)) {
            char name[17] = {};
            // At most 15 characters go into the zeroed 17-byte buffer, so it stays terminated.
            std::strncpy(name, idle, 15);
            char fallback[17];
            FE_FemaleFallback(name, fallback);
            m->animManager.QueueAnimation(fallback, nullptr, same ? FEAnimManager::kNowToo : FEAnimManager::kRepeatedly,
                                          FEAnimManager::kFade, 1, 1, FEAnimManager::kOnceHold);
            m->showFade = 0;
            m->showFadeTime = 0.0f;
        }
    }
    m->idleCameraState = state;
    if (const FE_CrAPDBHeader* h = FE_CrAPDB::gFE_CrAPDB; h && h->changeFlag) {
        m->requestedDisplayMode = 0;
        m->newRequest = 0;
        m->switchStep = 0;
    }
}

int FE_CrAP_GetGenericIcon(short category, long subIndex) {
    const FE_sCharRenderMgr* m = FE_gCharRenderMgr;
    // Model 24 has its own icons for categories 1 and 2, with 48 and 56 for a sub-index outside
    // the tables, and one for category 7, sub-index 1. Its other categories fall through to the
    // common numbering.
    if (m && m->slot.requestedModel == 24) {
        static constexpr int kTops[10] = {48, 49, 49, 50, 52, 52, 53, 48, 48, 5};
        static constexpr int kBottoms[8] = {56, 56, 57, 56, 58, 59, 59, 60};
        if (category == 1) return subIndex >= 0 && subIndex <= 9 ? kTops[subIndex] : 48;
        if (category == 2) return subIndex >= 0 && subIndex <= 7 ? kBottoms[subIndex] : 56;
        if (category == 7 && subIndex == 1) return 54;
    }
    int base = 0;
    switch (category) {
        case 0: base = 14; break;
        case 2: base = 6; break;
        case 7: base = 11; break;
        case 8: base = 24; break;
        case 12: base = 38; break;
        case 19: base = 26; break;
        case 20: base = 34; break;
        case 23: base = 31; break;
        default: break;
    }
    if (subIndex == 0) return base;
    const bool allItems = category >= 0 && category < kFE_CrAP_NumCategories && gFE_SpecialAllCategoryText[category][0];
    // Where the category has an "all" text, sub-index 1 shares the base icon. Category 12 with
    // sub-index 3 gives 38 + 3 = 41, or 40 with that text.
    return base + int(subIndex) - (allItems ? 1 : 0);
}
