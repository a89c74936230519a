// A golfer's part and texture states against its create-a-player record, and the record's face-blend
// settings. Copies between a skin and the record stop at the smaller side: the record holds 40 body
// parts and 250 body textures, 10 parts and 10 textures per club, and nine further rule files.
#include <algorithm>
#include <cstring>

#include "character/Character.h"
#include "character/Skin.h"
#include "character/SkinPart.h"
#include "createplayer/CrAPInfo.h"
#include "graphics/TXRFile.h"

namespace {

constexpr int32_t kRecordParts = sizeof(CrAPInfo_t::bodyPartStates) / 8;         // 40
constexpr int32_t kRecordTextures = sizeof(CrAPInfo_t::bodyTextureStates) / 8;   // 250
constexpr int32_t kMoreRuleFiles = 9;

// The record keeps each pair as two big-endian words, as its save file does.
void PutPair(uint8_t* at, const SkinPart_StatePair& p) {
    for (int32_t k = 0; k < 4; ++k) {
        at[k] = static_cast<uint8_t>(static_cast<uint32_t>(p.state) >> (24 - 8 * k));
        at[4 + k] = static_cast<uint8_t>(static_cast<uint32_t>(p.sub) >> (24 - 8 * k));
    }
}
SkinPart_StatePair GetPair(const uint8_t* at) {
    uint32_t a = 0, b = 0;
    for (int32_t k = 0; k < 4; ++k) {
        a = a << 8 | at[k];
        b = b << 8 | at[4 + k];
    }
    return {static_cast<int32_t>(a), static_cast<int32_t>(b)};
}

bool AllCleared(const uint8_t* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != 0xFF) return false;
    return true;
}

// Clamps every part's state and sub-state and every texture's state into range.
void Validate(TSkin* skin) {
    const HWDataHeaderT* m = SKN_Model(skin);
    if (!m) return;
    for (int32_t b = 0; b < kSkinStateBuffers; ++b) {
        if (SkinPart_StatePair* parts = skin->partStates[b]) {
            for (int32_t p = 0; p < m->numParts; ++p) {
                const int32_t states = m->parts[p].numStates;
                if (states < 1) continue;
                if (parts[p].state < 0 || parts[p].state >= states) parts[p].state = states - 1;
                const int32_t subs = m->states[m->parts[p].firstState + parts[p].state].numSubStates;
                if (subs > 0 && (parts[p].sub < 0 || parts[p].sub >= subs)) parts[p].sub = subs - 1;
            }
        }
        if (SkinPart_StatePair* tex = skin->textureStates[b]) {
            for (int32_t t = 0; t < m->numTexParts; ++t) {
                const int32_t states = m->texParts[t].numStates;
                if (states > 0 && (tex[t].state < 0 || tex[t].state >= states)) tex[t].state = states - 1;
            }
        }
    }
}

}  // namespace

void CharacterPart_InitFromCrapData(TCharacter* ch, CrAPInfo_t* crap) {
    if (!ch || !crap) return;
    const bool fresh = AllCleared(crap->bodyPartStates, sizeof crap->bodyPartStates) &&
                       AllCleared(crap->bodyTextureStates, sizeof crap->bodyTextureStates);
    for (TSkin* skin : ch->skins) {
        const HWDataHeaderT* m = SKN_Model(skin);
        if (!m) continue;
        const int32_t parts = std::min(m->numParts, kRecordParts);
        const int32_t textures = std::min(m->numTexParts, kRecordTextures);
        if (fresh) {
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
        Validate(skin);
        SkinPart_FillInMaterialExclusionArray(skin, 0);
    }
}

void Character_SaveTXRSettings(TCharacter* ch, CrAPInfo_t* crap) {
    if (!ch || !crap || ch->txuCount < 1 || !ch->txuFiles || !ch->txrFiles) return;
    int32_t main = -1;
    for (int32_t i = 0; i < ch->txrCount && main < 0; ++i)
        if (TXR_NameEquals(ch->txrFiles[i].name, ch->txuFiles[0].name)) main = i;
    if (main < 0) return;
    ch->txrFiles[main].WriteTEXState(crap->faceBlendTextures, sizeof crap->faceBlendTextures);
    ch->txrFiles[main].WriteSliderState(crap->faceBlendSliders, sizeof crap->faceBlendSliders);
    int32_t more = 0;
    for (int32_t i = 0; i < ch->txrCount && more < kMoreRuleFiles; ++i) {
        if (i == main) continue;
        ch->txrFiles[i].WriteTEXState(crap->faceBlendTexturesMore[more], 20);
        ch->txrFiles[i].WriteSliderState(crap->faceBlendSlidersMore + 35 * more, 35);
        ++more;
    }
}
