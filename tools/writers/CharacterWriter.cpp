// Character-file, club-set, mouth-table, time-of-day and slider-block writers.
#include "tools/writers/CharacterWriter.h"

#include <cstring>

#include "tools/writers/AnimWriter.h"
#include "tools/writers/SkinWriter.h"

namespace charw {

namespace {
// Puts the low byte first: 0x11223344 is written as 44 33 22 11. The other helpers and writers
// here rest on this order for their words and floats.
void U32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void F32(Bytes& b, float f) { U32(b, FloatBits(f)); }
// A field is 16 bytes whatever the length of the name: shorter names are filled up with zeros,
// longer ones cut, and one of 16 characters has no terminating zero. Reversal covers the padding
// too, so "belly" becomes eleven zeros followed by "ylleb".
void Name(Bytes& b, const std::string& s, bool reversed) {
    uint8_t n[16] = {};
    std::memcpy(n, s.data(), s.size() < 16 ? s.size() : 16);
    for (int i = 0; i < 16; ++i) b.push_back(reversed ? n[15 - i] : n[i]);
}
void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
// A block head: the size or count and 12 skipped bytes.
void Head(Bytes& b, uint32_t v) {
    // With the skipped bytes a head takes 16 bytes. The caller decides whether the value is a byte
    // size (body, skeleton) or a record count (lights, clubs).
    U32(b, v);
    b.resize(b.size() + 12, 0);
}
}  // namespace

// Copies the bits without converting the number, so 1.0f gives 0x3F800000.
uint32_t FloatBits(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// The block is a 16-byte head, the slider records, then one flat array per kind of item. No
// offsets are stored: an item's owner follows only from adding up the counts before it, so the
// loops below must visit sliders and ranges in the same order as the records. The two sliders of
// Golfer() give 328 bytes in all.
Bytes WriteSliders(const Sliders& s) {
    Bytes b;
    U32(b, static_cast<uint32_t>(s.sliders.size()));
    U32(b, static_cast<uint32_t>(s.morphNames.size()));
    b.resize(b.size() + 8, 0);
    for (const Slider& sl : s.sliders) {
        // A slider record is ten words, 40 bytes. Its four counts stand in the order in which
        // their arrays follow: effects, pairs, bone ranges, morph ranges.
        U32(b, static_cast<uint32_t>(sl.id));
        U32(b, static_cast<uint32_t>(sl.effects.size()));
        U32(b, 0);
        U32(b, static_cast<uint32_t>(sl.pairs.size()));
        U32(b, 0);
        U32(b, static_cast<uint32_t>(sl.boneRanges.size()));
        U32(b, 0);
        U32(b, static_cast<uint32_t>(sl.morphRanges.size()));
        U32(b, 0);
        U32(b, 0);
    }
    for (const Slider& sl : s.sliders)
        for (const Effect& e : sl.effects) {
            U32(b, static_cast<uint32_t>(e.target));
            U32(b, e.flags);
            F32(b, e.from);
            F32(b, e.to);
            F32(b, e.amount);
            U32(b, 0);
        }
    for (const Slider& sl : s.sliders)
        for (const Pair& p : sl.pairs) {
            U32(b, static_cast<uint32_t>(p.partner));
            F32(b, p.largestSum);
        }
    for (const Slider& sl : s.sliders)
        for (const BoneRange& r : sl.boneRanges) {
            F32(b, r.low);
            F32(b, r.high);
            U32(b, static_cast<uint32_t>(r.defs.size()));
            U32(b, 0);
        }
    // The definitions of all bone ranges come after the last bone range, not after their own
    // range. Each takes 32 bytes and is found through the counts written in the loop above.
    for (const Slider& sl : s.sliders)
        for (const BoneRange& r : sl.boneRanges)
            for (const BoneDef& d : r.defs) {
                Name(b, d.name, false);
                F32(b, d.low);
                F32(b, d.high);
                U32(b, d.flags);
                U32(b, 0);
            }
    for (const Slider& sl : s.sliders)
        for (const MorphRange& r : sl.morphRanges) {
            F32(b, r.low);
            F32(b, r.high);
            U32(b, static_cast<uint32_t>(r.defs.size()));
            U32(b, 0);
        }
    for (const Slider& sl : s.sliders)
        for (const MorphRange& r : sl.morphRanges)
            for (const MorphDef& d : r.defs) {
                // Morph names are reversed here and in the closing name list, so the same name has
                // the same 16 bytes in both; bone names are stored forwards.
                Name(b, d.name, true);
                F32(b, d.low);
                F32(b, d.high);
            }
    for (const std::string& n : s.morphNames) Name(b, n, true);
    return b;
}

// Sections follow one another without a table of offsets, so each can be found only by stepping
// over those before it. An empty section must therefore still write its head or sizes, as zeros.
Bytes WriteCharacter(const Character& c) {
    Bytes b;
    U32(b, static_cast<uint32_t>(c.gender));
    F32(b, c.skinValue);
    U32(b, 0);
    U32(b, static_cast<uint32_t>(c.leftHanded));
    // The stored order is C, D, E, A, B, unlike the order of the fields in Character. With the 8
    // zero bytes after the scale this header is 48 bytes long.
    F32(b, c.paramC);
    F32(b, c.paramD);
    F32(b, c.paramE);
    F32(b, c.paramA);
    F32(b, c.paramB);
    F32(b, c.globalScale);
    b.resize(b.size() + 8, 0);
    Head(b, static_cast<uint32_t>(c.body.size()));
    Append(b, c.body);
    Head(b, static_cast<uint32_t>(c.lights.size()));
    for (const Light& l : c.lights) {
        for (float f : l.tint) F32(b, f);
        for (float f : l.values) F32(b, f);
        // Nine floats and this fill make each light 48 bytes.
        b.resize(b.size() + 12, 0);
    }
    Head(b, static_cast<uint32_t>(c.skeleton.size()));
    Append(b, c.skeleton);
    Append(b, WriteSliders(c.sliders));
    // The padding below is measured from here, not from the start of the file, since the body and
    // skeleton before it can have any length.
    const size_t ruleStart = b.size();
    U32(b, static_cast<uint32_t>(c.txu.size()));
    // Only the number of images is stored, not their sizes, so a reader has to learn from each
    // image where the next one begins.
    for (const Bytes& f : c.txu) Append(b, f);
    U32(b, static_cast<uint32_t>(c.txr.size()));
    for (const Bytes& f : c.txr) Append(b, f);
    // Fills the two lists up to a multiple of 8 bytes. One TXU image of 5 bytes and no TXR gives 4
    // + 5 + 4 = 13, so 3 zeros follow; the outer % 8 turns a fill of 8 into 0 when the length
    // already fits, as with two empty lists.
    b.resize(b.size() + (8 - (b.size() - ruleStart) % 8) % 8, 0);
    // Both sizes come before both parts, and the face block below repeats the pattern.
    U32(b, static_cast<uint32_t>(c.texture.size()));
    U32(b, static_cast<uint32_t>(c.palette.size()));
    Append(b, c.texture);
    Append(b, c.palette);
    U32(b, static_cast<uint32_t>(c.faceTexture.size()));
    U32(b, static_cast<uint32_t>(c.facePalette.size()));
    Append(b, c.faceTexture);
    Append(b, c.facePalette);
    return b;
}

Bytes WriteClubs(const std::vector<Club>& clubs) {
    Bytes b;
    Head(b, static_cast<uint32_t>(clubs.size()));
    for (const Club& c : clubs) {
        U32(b, c.slot);
        U32(b, c.word);
        // The skin's size lets a reader step to the next club, as skins differ in length and are
        // not padded.
        U32(b, static_cast<uint32_t>(c.skin.size()));
        U32(b, 0);
        Append(b, c.skin);
    }
    return b;
}

// No count is written: a record is 28 bytes, so the number of mouths follows from the length of
// the data. The two word tables below work the same way, at 4 bytes an entry.
Bytes WriteMouths(const std::vector<Mouth>& mouths) {
    Bytes b;
    for (const Mouth& m : mouths) {
        U32(b, static_cast<uint32_t>(m.id));
        for (float f : m.first) F32(b, f);
        for (float f : m.second) F32(b, f);
    }
    return b;
}

Bytes WriteTimesOfDay(const std::vector<uint32_t>& times) {
    Bytes b;
    for (uint32_t t : times) U32(b, t);
    return b;
}

Bytes WriteSkyConditions(const std::vector<uint32_t>& conditions) {
    Bytes b;
    for (uint32_t c : conditions) U32(b, c);
    return b;
}

Character Golfer(int32_t gender, int32_t courses) {
    Character c;
    c.gender = gender;
    c.skinValue = 0.5f;
    c.paramA = 0.1f;
    c.paramB = 0.2f;
    c.paramC = 0.3f;
    c.paramD = 0.4f;
    c.paramE = 0.5f;
    c.globalScale = gender == 1 ? 0.95f : 1.0f;
    c.body = skinw::WriteSkin(skinw::GolferSkin());
    for (int32_t i = 0; i < courses; ++i) {
        Light l;
        // Green drops by 0.05 per course (0.95, 0.90, 0.85), which makes it visible which course's
        // light is in use.
        l.tint = {1.0f, 0.95f - 0.05f * static_cast<float>(i), 0.9f};
        c.lights.push_back(l);
    }
    c.skeleton = anim::WriteSkeleton(anim::GolferSkeleton());
    Slider s;
    s.id = 3;
    // The effect's target and the pair's partner are both 4, the id of the second slider below.
    s.effects.push_back({4, 0x2, 0.2f, 0.8f, 0.3f});
    s.pairs.push_back({4, 1.2f});
    s.boneRanges.push_back({0.0f, 1.0f, {{"IG_Hips", 0.9f, 1.1f, 0x7}, {"ALL_BONES", 1.0f, 1.05f, 0x200}}});
    s.morphRanges.push_back({0.0f, 1.0f, {{"belly", 0.0f, 1.0f}}});
    c.sliders.sliders.push_back(s);
    Slider arms;
    arms.id = 4;
    arms.boneRanges.push_back({0.0f, 1.0f, {{"IG_RArm", 0.0f, 0.2f, 0x800}}});
    c.sliders.sliders.push_back(arms);
    // "belly" is the name used by the morph range above; "chest" has no range here.
    c.sliders.morphNames = {"belly", "chest"};
    c.texture = Bytes(32, 0x40);
    c.palette = Bytes(8, 0x11);
    c.faceTexture = Bytes(16, 0x22);
    return c;
}

Character CreatedGolfer(int32_t gender, Bytes* csd) {
    // The body made by Golfer() is replaced at once; its skeleton, sliders, textures and single
    // light stay.
    Character c = Golfer(gender);
    c.body = skinw::WriteSkin(skinw::CreatedGolferSkin(gender, csd));
    return c;
}

Character Flag() {
    Character c;
    c.gender = 2;
    c.body = skinw::WriteSkin(skinw::FlagSkin());
    c.lights.push_back(Light{});
    anim::Skeleton s;
    // Bone 1, the pole's foot, carries the skin's matrix 1 (bound at the foot, so the cloth hangs where
    // the skin puts it) and is where the flag's shadow starts; the cloth bone at the pole's top is the
    // highest bone, up to which the pole is drawn.
    s.bones.push_back({"IG_rig", 0, {0, 0, 0, 1}});
    s.bones.push_back({"flag_pole", 0, {0, 0, 0, 1}});
    s.bones.push_back({"flag_cloth", 1, {0, 2.4f, 0, 1}});
    c.skeleton = anim::WriteSkeleton(s);
    c.texture = Bytes(16, 0x30);
    return c;
}

// Lights, skeleton and sliders stay empty, yet WriteCharacter still writes their heads with zero
// counts.
Character Prop() {
    Character c;
    c.gender = 3;
    c.body = skinw::WriteSkin(skinw::ClubSkin(5));
    c.texture = Bytes(8, 0x50);
    return c;
}

std::vector<Club> ClubSet() {
    static const float lengths[6] = {1.25f, 1.19f, 0.97f, 1.08f, 1.02f, 0.99f};
    std::vector<Club> clubs;
    // The index s serves as slot, position in the length table and skin number alike, so the table
    // and the loop bound must change together. The length travels as raw bits: 1.25f becomes
    // 0x3FA00000.
    for (uint32_t s = 0; s < 6; ++s) clubs.push_back({s, FloatBits(lengths[s]), skinw::WriteSkin(skinw::ClubSkin(static_cast<int32_t>(s)))});
    return clubs;
}

std::vector<Mouth> Mouths() {
    // The ids are not sorted and WriteMouths keeps this order, so id 7 is the last record, at
    // bytes 56 to 83.
    return {{100, {1.0f, 2.0f, 3.0f}, {0.5f, 0.5f, 0.5f}},
            {101, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
            {7, {4.6f, 2.0f, 3.0f}, {0.5f, 4.1f, 0.5f}}};
}

}  // namespace charw
