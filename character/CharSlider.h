// Body-slider definitions: what each of a created golfer's 72 slider values does to the skeleton
// (bone scales, moves, turns, length scales), to the body skin's morph targets and to the animation
// modifiers, how sliders narrow each other's ranges and which pairs share a limit. Read from the
// slider block of a character file.
#pragma once

#include <cstdint>

#include "core/GolfAllocator.h"
#include "core/HashString.h"

struct CharSlider_RangeEffect_t {
    int32_t target;  // slider id
    uint32_t flags;  // 0x1 raise the target's minimum, 0x2 lower its maximum (0x1 wins)
    float from, to, amount;
};

struct CharSlider_PairedTo_t {
    int32_t partner;
    float largestSum;
};

struct CharSlider_BoneScaleDef_t {
    HashString name;  // "ALL_BONES": every bone
    float low, high;
    uint32_t flags;
};

struct CharSlider_MorphScaleDef_t {
    HashString name;
    float low, high;
};

struct CharSlider_BoneScaleRange_t {
    float low, high;
    int32_t count;
    CharSlider_BoneScaleDef_t* defs;
};

struct CharSlider_MorphScaleRange_t {
    float low, high;
    int32_t count;
    CharSlider_MorphScaleDef_t* defs;
};

struct CharSlider_SliderGroup_t {
    int32_t id;  // index of the slider's value among the 72 values
    int32_t numEffects;
    CharSlider_RangeEffect_t* effects;
    int32_t numPairs;
    CharSlider_PairedTo_t* pairs;
    int32_t numBoneRanges;
    CharSlider_BoneScaleRange_t* boneRanges;
    int32_t numMorphRanges;
    CharSlider_MorphScaleRange_t* morphRanges;
};

struct CharSlider_SliderState_t {
    float minimum, maximum, value;
    uint8_t lock;
};

struct CharSlider_SliderDefinitions_t {
    int32_t numSliders;
    CharSlider_SliderGroup_t* sliders;
    CharSlider_SliderState_t* states;
    int32_t numMorphNames;
    HashString* morphNames;  // index: the morph target of the body skin
};

// Reads the slider block at *cursor, which must end by `end`, and advances *cursor past it. Null when
// the block announces no slider (the cursor still steps over the header and the morph names). Every
// count is checked against the bytes left: a block that runs past `end`, or a count that is negative,
// sets *refused (with a diagnostic), builds nothing and leaves *cursor alone. `flag` goes to the pool
// allocator with every allocation.
CharSlider_SliderDefinitions_t* CharSlider_CreateDefinitionsFromMem(char** cursor, int32_t flag, eMemoryPools pool,
                                                                    const char* end, bool* refused);
// Frees definitions made by the reader; null does nothing.
void CharSlider_Free(CharSlider_SliderDefinitions_t* defs, eMemoryPools pool);

struct TSkeleton;
struct TSkin;
class TSKABlender;

// The whole slider pass: the skeleton's modifiers reset, the `count` values (hundredths, signed) given to
// the sliders of those ids, pairs and effects applied, the values kept below 1, then the bone, animation
// and morph modifiers from the body skin (slot 0). Nothing unless every input is given.
void CharSlider_UpdateCharacterBasedOnSliderValues(CharSlider_SliderDefinitions_t* defs, TSkeleton* skeleton,
                                                   TSkin** skins, int32_t count, const int8_t* values,
                                                   TSKABlender* faceBlender);
// Two unlocked partners whose values sum past their limit are both scaled down to it.
void CharSlider_NormalizePairs(CharSlider_SliderDefinitions_t* defs);
// Each slider narrows its targets' ranges by how far its value lies into each effect, keeping each
// target's relative position in its range.
void CharSlider_PropogateEffects(CharSlider_SliderDefinitions_t* defs);
// Bone scales, turns, moves and length scales of the ranges the values fall in (low <= value < high).
void CharSlider_SetBoneModifiers(CharSlider_SliderDefinitions_t* defs, TSkeleton* skeleton, TSkin* body);
// The hunch-over target and elbows-out amount of the ranges the values fall in.
void CharSlider_SetAnimModifiers(CharSlider_SliderDefinitions_t* defs, TSkeleton* skeleton, TSkin* body);
// The body skin's morph weights named by the ranges the values fall in (changed bits set).
void CharSlider_SetMorphTargets(CharSlider_SliderDefinitions_t* defs, TSkin* body, TSKABlender* faceBlender);

// The preset path of a roster golfer (its bone scales reset by the caller): each referenced bone the
// skeleton has takes the preset's scale, turn (added to its rotation modifier) and move (in inches) and
// the design's global scale; the mouth bones then take the preset's mouth offsets when the mouth table
// holds the preset.
void CharSlider_SetBoneModifiersFromPresets(int32_t preset, TSkeleton* skeleton, TSkin* skin, int32_t gender);

struct TStreamData;
// The sky-condition table of the 'CHSK' chunk, kept as stored (one 4-byte word per condition), and its
// loader, which frees the record; a second table frees the one it replaces.
extern uint32_t* skyTable;
extern int32_t numConditions;
void LoadCharSkyConditionTablefromStream(TStreamData* record);
