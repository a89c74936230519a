// A golfer's part and texture states against its create-a-player record, and the record's face-blend
// settings. Copies between a skin and the record stop at the smaller side: the record holds 40 body
// parts and 250 body textures, 10 parts and 10 textures per club, and nine further rule files.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "character/Character.h"
#include "career/UserInfo.h"
#include "character/FaceBlend.h"
#include "character/Skin.h"
#include "character/SkinBurn.h"
#include "character/SkinPart.h"
#include "core/GLOBALS.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FECharRenderMgr.h"
#include "game/GolferStats.h"
#include "graphics/TXRFile.h"
#include "platform/base/Diag.h"

namespace {

// Moves look settings between a character's skins, rule files and clubs and the record of a
// created golfer. Body and club states travel as part and texture pairs, face settings as raw
// rule-file bytes. A cleared body or face record is filled from the character's own states;
// otherwise the record overwrites the character. Roster golfers have no record here: their clubs
// are dressed from a statistics entry, by part and state name. The club set belongs to the
// character but can be shared, so the bake at the end dresses it for each golfer in turn and
// collects the states they use.
constexpr int32_t kRecordParts = sizeof(CrAPInfo_t::bodyPartStates) / 8;         // 40
constexpr int32_t kRecordTextures = sizeof(CrAPInfo_t::bodyTextureStates) / 8;   // 250
constexpr int32_t kMoreRuleFiles = 9;
constexpr int32_t kClubRecordEntries = 10;  // an 80-byte club block: ten pairs

// The record keeps each pair as two big-endian words, as its save file does.
void PutPair(uint8_t* at, const SkinPart_StatePair& p) {
    for (int32_t k = 0; k < 4; ++k) {
        // The shifts run 24, 16, 8, 0, so state 258 is stored as bytes 0, 0, 1, 2, whatever the
        // byte order of the machine. The sub-state follows in bytes 4 to 7.
        at[k] = static_cast<uint8_t>(static_cast<uint32_t>(p.state) >> (24 - 8 * k));
        at[4 + k] = static_cast<uint8_t>(static_cast<uint32_t>(p.sub) >> (24 - 8 * k));
    }
}
// Inverse of PutPair. Eight 0xFF bytes come back as state -1 and sub-state -1, which is why loaded
// pairs have to pass through Validate before a body skin uses them.
SkinPart_StatePair GetPair(const uint8_t* at) {
    uint32_t a = 0, b = 0;
    for (int32_t k = 0; k < 4; ++k) {
        a = a << 8 | at[k];
        b = b << 8 | at[4 + k];
    }
    return {static_cast<int32_t>(a), static_cast<int32_t>(b)};
}

// One byte other than 0xFF is enough to make the record count as filled.
bool AllCleared(const uint8_t* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != 0xFF) return false;
    return true;
}

// Clamps every part's state and sub-state and every texture's state into range.
void Validate(TSkin* skin) {
    // A value outside the range, negative or too large, goes to the last valid one and not to the
    // first: with 3 states, both -1 and 7 become 2.
    const HWDataHeaderT* m = SKN_Model(skin);
    if (!m) return;
    for (int32_t b = 0; b < kSkinStateBuffers; ++b) {
        if (SkinPart_StatePair* parts = skin->partStates[b]) {
            for (int32_t p = 0; p < m->numParts; ++p) {
                const int32_t states = m->parts[p].numStates;
                // With no states there is no valid index to clamp to, and the lookup below would
                // use -1.
                if (states < 1) continue;
                if (parts[p].state < 0 || parts[p].state >= states) parts[p].state = states - 1;
                // The number of sub-states belongs to the selected state, so the state must be in
                // range before this line. firstState is where the part's run begins in the model's
                // common state table.
                const int32_t subs = m->states[m->parts[p].firstState + parts[p].state].numSubStates;
                if (subs > 0 && (parts[p].sub < 0 || parts[p].sub >= subs)) parts[p].sub = subs - 1;
            }
        }
        if (SkinPart_StatePair* tex = skin->textureStates[b]) {
            for (int32_t t = 0; t < m->numTexParts; ++t) {
                const int32_t states = m->texParts[t].numStates;
                // Only the state of a texture is clamped; its sub-state, used as the tint, stays
                // as it is.
                if (states > 0 && (tex[t].state < 0 || tex[t].state >= states)) tex[t].state = states - 1;
            }
        }
    }
}

}  // namespace

// Fills a cleared record from the skins, or else dresses the skins from the record. All skins
// share one set of record entries, indexed by part number, so an entry saved by one skin is
// overwritten by a later skin that has the same number.
void CharacterPart_InitFromCrapData(TCharacter* ch, CrAPInfo_t* crap) {
    if (!ch || !crap) return;
    // Decided once, before the loop: saving the first skin already fills the record, and a test
    // made per skin would then load the second skin instead of saving it.
    const bool fresh = AllCleared(crap->bodyPartStates, sizeof crap->bodyPartStates) &&
                       AllCleared(crap->bodyTextureStates, sizeof crap->bodyTextureStates);
    for (TSkin* skin : ch->skins) {
        const HWDataHeaderT* m = SKN_Model(skin);
        if (!m) continue;
        const int32_t parts = std::min(m->numParts, kRecordParts);
        const int32_t textures = std::min(m->numTexParts, kRecordTextures);
        if (fresh) {
            // Saving reads buffer 0 alone, while loading below writes every buffer the skin has,
            // so that they all agree.
            if (skin->partStates[0])
                for (int32_t p = 0; p < parts; ++p) PutPair(crap->bodyPartStates + 8 * p, skin->partStates[0][p]);
            if (skin->textureStates[0])
                for (int32_t t = 0; t < textures; ++t) PutPair(crap->bodyTextureStates + 8 * t, skin->textureStates[0][t]);
        } else {
            for (int32_t b = 0; b < kSkinStateBuffers; ++b) {
                if (skin->partStates[b])
                    for (int32_t p = 0; p < parts; ++p) skin->partStates[b][p] = GetPair(crap->bodyPartStates + 8 * p);
                if (skin->textureStates[b])
                    for (int32_t t = 0; t < textures; ++t)
                        skin->textureStates[b][t] = GetPair(crap->bodyTextureStates + 8 * t);
            }
        }
        // The record may come from a model with more states than this one, so the range check
        // follows the copy and precedes the material exclusion.
        Validate(skin);
        SkinPart_FillInMaterialExclusionArray(skin, 0);
    }
}

namespace {

// A rule file's texture or slider state moved through a buffer of the file's own size, so that only
// min(size, the file's count) bytes of the record are read or written whatever the file announces.
constexpr int32_t kStateBytes = 256;
int32_t TexCount(const TXRFile& f) { return f.texState.count; }
int32_t SliderCount(const TXRFile& f) { return f.sliderCount; }

// Count and write are passed in so that textures and sliders share one path.
template <typename Count, typename Write>
void SaveBounded(TXRFile& f, uint8_t* out, int32_t size, Count count, Write write) {
    const int32_t n = count(f);
    // A count that does not fit the local buffer skips the file, and the record keeps the bytes it
    // had.
    if (n < 0 || n > kStateBytes) return;
    uint8_t buffer[kStateBytes];
    (f.*write)(buffer, n);
    // A file with 30 bytes saved into a 20-byte area stores its first 20; one with 12 bytes leaves
    // the last 8 of the area untouched.
    std::memcpy(out, buffer, static_cast<size_t>(std::min(n, size)));
}
template <typename Count, typename Write, typename Read>
void LoadBounded(TXRFile& f, const uint8_t* in, int32_t size, Count count, Write write, Read read) {
    const int32_t n = count(f);
    if (n < 0 || n > kStateBytes) return;
    uint8_t buffer[kStateBytes];
    (f.*write)(buffer, n);  // the file's own values past the record's bytes
    // Must follow the write above. For a file of 30 bytes and an area of 20, bytes 0 to 19 come
    // from the record and 20 to 29 keep the file's values, so the read gets a full buffer.
    std::memcpy(buffer, in, static_cast<size_t>(std::min(n, size)));
    (f.*read)(buffer);
}

// Has the same parameter order as LoadFile, which lets ForEachRuleFile take either one as its
// visitor.
void SaveFile(TXRFile& f, uint8_t* tex, int32_t texSize, uint8_t* sliders, int32_t sliderSize) {
    SaveBounded(f, tex, texSize, TexCount, &TXRFile::WriteTEXState);
    SaveBounded(f, sliders, sliderSize, SliderCount, &TXRFile::WriteSliderState);
}
void LoadFile(TXRFile& f, const uint8_t* tex, int32_t texSize, const uint8_t* sliders, int32_t sliderSize) {
    LoadBounded(f, tex, texSize, TexCount, &TXRFile::WriteTEXState, &TXRFile::ReadTEXState);
    LoadBounded(f, sliders, sliderSize, SliderCount, &TXRFile::WriteSliderState, &TXRFile::ReadSliderState);
}

// Index of the first rule file that bears the name of the first txu file, or -1 when there is
// none. Both the save and the load stop without it, since the record's main areas would have no
// owner.
int32_t MainRuleFile(const TCharacter* ch) {
    if (ch->txuCount < 1 || !ch->txuFiles || !ch->txrFiles) return -1;
    for (int32_t i = 0; i < ch->txrCount; ++i)
        if (TXR_NameEquals(ch->txrFiles[i].name, ch->txuFiles[0].name)) return i;
    return -1;
}

// Visits the main rule file's state areas, then those of at most nine further files in file order.
template <typename Visit>
void ForEachRuleFile(TCharacter* ch, CrAPInfo_t* crap, int32_t main, Visit visit) {
    visit(ch->txrFiles[main], crap->faceBlendTextures, int32_t(sizeof crap->faceBlendTextures),
          crap->faceBlendSliders, int32_t(sizeof crap->faceBlendSliders));
    // Counts the areas used and not the files passed. With the main file at index 1, files 0, 2
    // and 3 take areas 0, 1 and 2, with no gap.
    int32_t more = 0;
    for (int32_t i = 0; i < ch->txrCount && more < kMoreRuleFiles; ++i) {
        if (i == main) continue;
        // An area is tied to a file only by position, so saving and loading must see the files in
        // the same order. The slider areas lie end to end, 35 bytes each: area 2 starts at byte
        // 70.
        visit(ch->txrFiles[i], crap->faceBlendTexturesMore[more], 20, crap->faceBlendSlidersMore + 35 * more, 35);
        ++more;
    }
}

HashString Name(const char* text) {
    HashString h;
    h.Set(text);
    return h;
}

}  // namespace

// Writes the current state of the rule files into the record. Without a main rule file the record
// is left unchanged.
void Character_SaveTXRSettings(TCharacter* ch, CrAPInfo_t* crap) {
    if (!ch || !crap) return;
    const int32_t main = MainRuleFile(ch);
    if (main < 0) return;
    ForEachRuleFile(ch, crap, main, SaveFile);
}

// Brings rule files and record into agreement: names are unified, shared slider rules copied, the
// record loaded unless fresh, front-end skin settings applied, and the result saved back. With a
// null record only the renaming takes place.
void Character_LoadTXRSettings(TCharacter* ch, CrAPInfo_t* crap) {
    if (!ch || !ch->txrFiles || ch->txrCount < 1) return;
    static const char* const kRenames[][2] = {
        {"frh", "mrh"},        {"mru", "mrh"},        {"fru", "mrh"},        {"mrl", "mrh"},        {"frl", "mrh"},
        {"mrhHdFreck", "mrhFcFreck"}, {"frhHdFreck", "mrhFcFreck"}, {"mrhNkFreck", "mrhFcFreck"},
        {"frhNkFreck", "mrhFcFreck"},
    };
    // Each file goes through the pairs in table order. This comes before the slider rules are
    // matched by name and before the skin sliders are set, whose names contain "mrh".
    for (int32_t i = 0; i < ch->txrCount; ++i)
        for (const auto& r : kRenames) ch->txrFiles[i].ChangeNamesByPattern(r[0], r[1]);
    const int32_t main = MainRuleFile(ch);
    if (main < 0 || !crap) return;
    // The main file is the source, so it is skipped. The copy precedes the loading of the record,
    // so the saved slider values are applied to the final rules.
    for (int32_t i = 0; i < ch->txrCount; ++i)
        if (i != main) ch->txrFiles[i].CopySameNameSliderRulesFromOtherTXRFile(&ch->txrFiles[main]);
    // Only the first texture byte marks a fresh face record, unlike the body states, where every
    // byte is tested. Resetting it to 0 keeps the next call from seeing a fresh record even if the
    // main file has no texture bytes to save over it.
    const bool fresh = crap->faceBlendTextures[0] == 0xFF;
    if (fresh) {
        // A fresh record: it takes the files' own states below.
        crap->faceBlendTextures[0] = 0;
    } else {
        ForEachRuleFile(ch, crap, main, LoadFile);
    }
    // In the front end (its face blender exists) a fresh golfer starts at the middle skin temperature, and
    // any other takes the skin tone chosen on the editor's basics list, when one is chosen.
    if (FaceBlend* blender = FaceBlend::sFaceBlender) {
        // The blender edits this character's files from now on.
        blender->SetRuleInfo(ch->txuCount, ch->txuFiles, ch->txrCount, ch->txrFiles);
        blender->SetModeWord(ch->txrCount > 0 ? 0 : 2);
        if (fresh) {
            for (int32_t i = 0; i < ch->txrCount; ++i) ch->txrFiles[i].SetSliderValue("tintmrhSkinTemp", 0.5f);
        } else if (sFE_CrAP_SkinToneIndex >= 0 && sFE_CrAP_SkinToneIndex < kNumSkinTones) {
            const SkinTone_t& tone = SkinTone[sFE_CrAP_SkinToneIndex];
            for (int32_t i = 0; i < ch->txrCount; ++i) {
                // The table holds whole percents and the sliders take fractions: 35 becomes 0.35.
                ch->txrFiles[i].SetSliderValue("tintmrhSkinTemp", static_cast<float>(tone.temperaturePercent) / 100.0f);
                ch->txrFiles[i].SetSliderValue("tintmrhSkinColor", static_cast<float>(tone.colourPercent) / 100.0f);
            }
        }
    }
    // Runs last so that the record also takes the files' own states when it was fresh, and the
    // skin sliders just set.
    Character_SaveTXRSettings(ch, crap);
}

// ---- parts and texture states by name

void CharacterPart_SetPartStateByName(TCharacter* ch, const char* partName, const char* stateName) {
    // Part and state are looked up again in each skin, as the same name can have a different
    // number there. Skins without the part are passed over.
    if (!ch || !partName || !stateName) return;
    for (TSkin* skin : ch->skins) {
        if (!skin) continue;
        const int32_t part = SkinPart_GetPartByHash(skin, Name(partName));
        if (part < 0) continue;
        SkinPart_SetPartState(skin, part, SkinPart_GetStateByHash(skin, part, Name(stateName)));
    }
}

// Sets the same numbers on each skin in turn, up to the first one without a model; skins after
// that one are not reached. A negative part, the result of a failed lookup, does nothing.
void CharacterPart_SetTextureStateByIndexNumbers(TCharacter* ch, int32_t part, int32_t state, int32_t tint) {
    if (!ch || part < 0) return;
    for (TSkin* skin : ch->skins) {
        if (!SKN_Model(skin)) break;
        SkinPart_SetTextureState(skin, part, state, tint);
    }
}

void CharacterPart_SetTextureStateByName(TCharacter* ch, const char* partName, const char* stateName,
                                         const char* tintName) {
    if (!ch || !partName || !stateName) return;
    for (TSkin* skin : ch->skins) {
        if (!SKN_Model(skin)) break;
        const int32_t part = SkinPart_GetTextureByHash(skin, Name(partName));
        if (part < 0) continue;
        const int32_t state = SkinPart_GetTextureNodeByHash(skin, part, Name(stateName));
        // Without a tint name, or with one that is not found, tint 0 is used.
        const int32_t tint = tintName ? SkinPart_GetTextureTintByHash(skin, part, state, Name(tintName)) : 0;
        // The numbers found in this skin are applied to all the skins, not to this one alone. If
        // several skins have the part, the numbers of the last one are set last.
        CharacterPart_SetTextureStateByIndexNumbers(ch, part, state, tint < 0 ? 0 : tint);
    }
}

namespace {
// Gathers the checks for the club setters: null stands for no character, no club set, a slot out
// of range or a skin without a model, so callers test one pointer.
TSkin* ClubSkin(TCharacter* ch, int32_t slot) {
    if (!ch || !ch->clubSet || slot < 0 || slot >= kClubSlots) return nullptr;
    TSkin* skin = ch->clubSet->skins[slot];
    return SKN_Model(skin) ? skin : nullptr;
}
}  // namespace

void CharacterPart_SetClubTextureTintByHashAndIndex(TCharacter* ch, int32_t slot, const char* partName,
                                                    const char* stateName, int32_t tint) {
    TSkin* skin = ClubSkin(ch, slot);
    if (!skin || !partName || !stateName) return;
    const int32_t part = SkinPart_GetTextureByHash(skin, Name(partName));
    if (part < 0) return;
    // A negative tint becomes 0. SetClubLooksFromStats relies on this when it passes on a negative
    // shaft number.
    SkinPart_SetTextureState(skin, part, SkinPart_GetTextureNodeByHash(skin, part, Name(stateName)), tint < 0 ? 0 : tint);
}

void CharacterPart_SetClubGeomStateByHash(TCharacter* ch, int32_t slot, const char* partName, const char* stateName) {
    TSkin* skin = ClubSkin(ch, slot);
    if (!skin || !partName || !stateName) return;
    const int32_t part = SkinPart_GetPartByHash(skin, Name(partName));
    if (part < 0) return;
    const int32_t state = SkinPart_GetStateByHash(skin, part, Name(stateName));
    // A state name the part lacks selects state 0, so a club model without its own geometry state
    // still gets a defined one.
    SkinPart_SetPartState(skin, part, state < 0 ? 0 : state);
}

// Switches textures between the left-handed state "DefaultL" and state 0 while keeping their tint.
// Parts without "DefaultL" are left alone. It replaces the state chosen earlier, so it has to run
// after the club looks are set.
void CharacterPart_SetClubsForhand(TCharacter* ch, int32_t leftHanded) {
    for (int32_t slot = 0; slot < kClubSlots; ++slot) {
        TSkin* skin = ClubSkin(ch, slot);
        if (!skin) continue;
        // The tint is read from buffer 0 while state changes are being applied, and from buffer 3
        // otherwise. If that buffer is absent, the tint is 0.
        const int32_t saved = SkinPart_gStateMgr.applyStateChanges ? 0 : 3;
        for (int32_t part = 0; part < SkinPart_GetNumTextures(skin); ++part) {
            const int32_t left = SkinPart_GetTextureNodeByName(skin, part, "DefaultL");
            if (left < 0) continue;
            const int32_t tint = skin->textureStates[saved] ? skin->textureStates[saved][part].sub : 0;
            SkinPart_SetTextureState(skin, part, leftHanded ? left : 0, tint);
        }
    }
}

namespace {
// A 16-byte name of a golfer record as text (the record's names need not end in a zero).
struct RecordName {
    explicit RecordName(const char* field) {
        // Copies a fixed 16 bytes, so the field must be at least that long; the 17th byte ends the
        // text even when the name fills the field.
        std::memcpy(text, field, 16);
        text[16] = 0;
    }
    char text[17];
};
// This table and the three after it are indexed by club slot and must keep the same order: slot 2
// is the putter in each.
constexpr const char* kClubFamilies[kClubSlots] = {"Drivers", "Fairwaywoods", "Putters", "3Irons", "7Irons", "Wedges"};
constexpr const char* kClubHeads[kClubSlots] = {"QV_Driver", "QV_Fairway", "QV_Putter", "QV_3Iron", "QV_7Iron", "QV_Wedge"};
constexpr const char* kClubShafts[kClubSlots] = {"fwd_shaft", "fwd_shaft", "pwi_shaft", "pwi_shaft", "pwi_shaft", "pwi_shaft"};
constexpr const char* kClubGrips[kClubSlots] = {"fwd_grip", "fwd_grip", "pwi_grip", "pwi_grip", "pwi_grip", "pwi_grip"};
// Indexed by the negated shaft number, so -1 is "Defaults" and -4 is "EraWood". Entry 0 is not
// reached, because a shaft number of 0 counts as a tint.
constexpr const char* kShaftFinishes[5] = {"DontUse", "Defaults", "Wood", "Trans", "EraWood"};

// The club looks of a roster golfer's statistics record: each slot's model state on its family part and
// on "SHAFTS", and the head, shaft and grip finishes with their tints.
void SetClubLooksFromStats(TCharacter* ch, const GolferData_t& stats) {
    for (int32_t slot = 0; slot < kClubSlots; ++slot) {
        const RecordName model(stats.ClubModelName(slot));
        CharacterPart_SetClubGeomStateByHash(ch, slot, kClubFamilies[slot], model.text);
        CharacterPart_SetClubGeomStateByHash(ch, slot, "SHAFTS", model.text);
        int16_t head = 0, shaft = 0, grip = 0;
        stats.ClubTints(slot, &head, &shaft, &grip);
        CharacterPart_SetClubTextureTintByHashAndIndex(ch, slot, kClubHeads[slot], "Defaults", head);
        // The shaft number has two meanings. From 0 up it is a tint of the default finish; from -1
        // to -4 it names a finish, so -2 selects "Wood", and the setter turns the negative tint
        // into 0. From -5 down there is no table entry.
        if (shaft >= 0) {
            CharacterPart_SetClubTextureTintByHashAndIndex(ch, slot, kClubShafts[slot], "Defaults", shaft);
        } else if (-shaft < 5) {
            CharacterPart_SetClubTextureTintByHashAndIndex(ch, slot, kClubShafts[slot], kShaftFinishes[-shaft], shaft);
        } else {
            Diag_Printf("character: golfer's shaft finish %d is not one of the five; the default finish is kept",
                        static_cast<int>(shaft));
            CharacterPart_SetClubTextureTintByHashAndIndex(ch, slot, kClubShafts[slot], "Defaults", 0);
        }
        CharacterPart_SetClubTextureTintByHashAndIndex(ch, slot, kClubGrips[slot], "Defaults", grip);
    }
}
}  // namespace

// Dresses the clubs from the record if one is given, else from the statistics of a roster golfer,
// and then sets the hand.
void Character_SetClubStatesForCharacter(TCharacter* ch, PlayerNumber_t player, CrAPInfo_t* crap) {
    if (!ch || !ch->clubSet) return;
    // In the front end the first call only arms the club settings taken from the character.
    if (gg.mode == GAMEMODE_FERUN && !FE_GetClubSettingsFromChar()) {
        FE_SetClubSettingsFromChar(true);
        return;
    }
    if (!crap) {
        const int32_t golfer = player >= 0 && player < 4 ? gg.golfer[player] : -1;
        // Golfers 40 to 60 index the statistics directly, so 45 reads entry 45. Any other number,
        // including the -1 of a player outside 0 to 3, is replaced by an index found from the head
        // model.
        const int32_t index = golfer >= 40 && golfer <= 60 ? golfer : GolferStats::GetStatIndexFromModelID(ch->headIndex);
        if (index >= 0 && index < kNumGolfers)
            if (const GolferData_t* stats = GolferStats::GetGolferStats(index)) SetClubLooksFromStats(ch, *stats);
    } else {
        for (int32_t slot = 0; slot < kClubSlots; ++slot) {
            TSkin* skin = ClubSkin(ch, slot);
            if (!skin) continue;
            const HWDataHeaderT* m = SKN_Model(skin);
            // A club block holds ten pairs; parts and textures past the tenth keep their present
            // state.
            const int32_t parts = std::min(m->numParts, kClubRecordEntries);
            const int32_t textures = std::min(m->numTexParts, kClubRecordEntries);
            for (int32_t b = 0; b < kSkinStateBuffers; ++b) {
                if (skin->partStates[b])
                    for (int32_t p = 0; p < parts; ++p) skin->partStates[b][p] = GetPair(crap->clubPartStates[slot] + 8 * p);
                if (skin->textureStates[b])
                    for (int32_t t = 0; t < textures; ++t)
                        skin->textureStates[b][t] = GetPair(crap->clubTextureStates[slot] + 8 * t);
            }
        }
    }
    // Comes last for both sources, since it overrides the texture states they chose. Without a
    // skeleton the clubs are set right-handed.
    CharacterPart_SetClubsForhand(ch, ch->skeleton ? ch->leftHanded : 0);
}

// Chooses where the clubs' look comes from, then sets roster outfits and the glove. A null record
// sends the club setter to the statistics.
void Character_SetTextureStates(TCharacter* ch, PlayerNumber_t player) {
    if (!ch) return;
    const int32_t golfer = player >= 0 && player < 4 ? gg.golfer[player] : -1;
    CrAPInfo_t* crap = nullptr;
    if (gg.mode == 3) {
        // The created golfer being edited wears the current profile's clubs.
        if (ch->model == 23 || ch->model == 24)
            if (UserInfo* user = GetCurrentUserInfo()) crap = user->GetCrAPInfo();
    } else if (golfer >= 61 && golfer <= 64) {
        crap = ch->crapInfo;
    }
    Character_SetClubStatesForCharacter(ch, player, crap);
    // The outfit of roster golfers 34 to 38: the player's outfit number picks one of the four entries of
    // the statistics; both outfit parts are looked up in the head skin and set on every skin.
    if (golfer >= 34 && golfer <= 38 && ch->skins[1] && SKN_Model(ch->skins[1]))
        if (const GolferData_t* stats = GolferStats::GetGolferStats(golfer)) {
            // A golfer of 34 to 38 can only have come from a player number of 0 to 3, so the index
            // is in range here.
            const int32_t outfit = gg.outfitNumber[player];
            // Outfit numbers above 2 share the last entry: 3 and 7 both read entry 3.
            const int32_t entry = outfit <= 2 ? outfit : 3;
            for (int32_t which = 0; which < 2; ++which) {
                const RecordName part(stats->OutfitPartName(which)), state(stats->OutfitStateName(entry, which));
                const int32_t p = SkinPart_GetTextureByName(ch->skins[1], part.text);
                // If the part is missing, the state search is skipped and the setter below ignores
                // the negative part.
                const int32_t n = p < 0 ? -1 : SkinPart_GetTextureNodeByName(ch->skins[1], p, state.text);
                CharacterPart_SetTextureStateByIndexNumbers(ch, p, n, stats->OutfitTint(entry));
            }
        }
    const int32_t gloveNumber = player >= 0 && player < 4 ? gg.gloveNumber[player] : 0;
    char state[16] = "glove";
    // Number 2 gives "glove2", while 0 and below keep plain "glove". The longest result, five
    // letters, ten digits and the closing zero, fills the 16 bytes exactly.
    if (gloveNumber > 0) std::snprintf(state, sizeof state, "glove%d", static_cast<int>(gloveNumber));
    CharacterPart_SetTextureStateByName(ch, "glove", state, nullptr);
}

// Bakes the club set of the first character so that it keeps every part state the given golfers
// need. The set is taken to be common to them all, and a character's position in the array is also
// its player number.
void CharacterPart_BurnClubs(int32_t count, TCharacter** characters) {
    if (count <= 0 || !characters || !characters[0] || !characters[0]->clubSet) return;
    TClubsS* set = characters[0]->clubSet;
    for (int32_t slot = 0; slot < kClubSlots; ++slot) {
        TSkin* skin = set->skins[slot];
        const HWDataHeaderT* m = SKN_Model(skin);
        // Skips slots without a model or parts, those already marked as rebuilt, and those without
        // buffer 0, from which the selections are read.
        if (!m || m->numParts <= 0 || (skin->flags & kSkinRebuildUsed) || !skin->partStates[0]) continue;
        const int32_t parts = m->numParts;
        // One entry more than there are parts, for the -1 that ends the list.
        auto* list = static_cast<int32_t*>(SKN_Alloc(static_cast<uint32_t>(parts + 1) * 4, 16));
        // Four 32-bit words per part, which gives each part a mask of 128 states.
        auto* bits = static_cast<uint32_t*>(SKN_Alloc(static_cast<uint32_t>(parts) * 16, 16));
        auto* masks = static_cast<const uint32_t**>(SKN_Alloc(static_cast<uint32_t>(parts) * sizeof(uint32_t*), 16));
        if (!list || !bits || !masks) {
            Diag_Printf("character: no memory to bake club slot %d; it stays unbaked", slot);
            SKN_Free(list);
            SKN_Free(bits);
            SKN_Free(masks);
            continue;
        }
        std::memset(bits, 0, static_cast<size_t>(parts) * 16);
        for (int32_t p = 0; p < parts; ++p) {
            list[p] = p;
            masks[p] = bits + 4 * p;
        }
        list[parts] = -1;
        // Each golfer's look selects its states on the shared club; every state selected is kept.
        for (int32_t i = 0; i < count; ++i) {
            // Sets the look of the whole club set, of which only the current slot is read here.
            // Each golfer overwrites the one before, so the states must be collected before the
            // next turn; the last golfer's look remains for the bake.
            Character_SetTextureStates(characters[i], i);
            for (int32_t p = 0; p < parts; ++p) {
                const int32_t state = skin->partStates[0][p].state;
                // A state the mask cannot hold (128 and above) is left to the bake's current state.
                if (state >= 0 && state < 128) bits[4 * p + state / 32] |= 1u << (state % 32);
            }
        }
        const int32_t noTargets[1] = {-1};
        SkinBurn_BurnModel(skin, list, masks, noTargets, 0);
        // The bake reads the list and the masks, and the masks point into the bits, so all three
        // stay allocated until it returns.
        SKN_Free(list);
        SKN_Free(bits);
        SKN_Free(masks);
    }
}
