// Two text files of character settings read with the command tokenizer: light blocks (one light record
// each) and the character image (eye scale, glove swap, hand, cloth and hair motion, height scale).
#pragma once

#include <cstdint>

#include "character/CharacterLight.h"

constexpr int32_t kCharacterTextLights = 155;

// Reads the `size` bytes of light-block text at `text` into at most `max` records (no more than 155):
// each block "{ ... }" fills the next record from zero with the commands "Red", "Green", "Blue"
// (its tint), "Ambient", "Bounce", "FillRight", "FillLeft", "Key" and "KeySpec", each followed by a
// number; a command outside a block, an unknown word or a missing number is skipped with a diagnostic.
// Returns the number of records filled.
int32_t Character_LoadLightingFromFile(const char* text, uint32_t size, TCharacterLightS* lights, int32_t max);

// The values of a character image file; a command not in the file leaves its value alone.
struct CharacterImage_t {
    float eyeScale;
    float gloveSwap;
    float hand;
    float pantsFlap;
    float sleeveFlap;
    float sleeveDrop;
    float breastAnimRate;
    float hairAnimRate;
    float heightScale;
};
// Reads the `size` bytes of text at `text`: "EyeScale" (or "eyeScale"), "GloveSwap", "Hand", "PantsFlap",
// "SleeveFlap", "SleeveDrop", "BreastAnimRate", "HairAnimRate" and "HeightScale", each followed by a
// number. Returns the number of values read.
int32_t Character_LoadCharacterImage(const char* text, uint32_t size, CharacterImage_t* image);
