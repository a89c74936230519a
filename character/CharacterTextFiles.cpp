// The light-block and character-image text readers.
#include "character/CharacterTextFiles.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "anim/MemParse.h"
#include "platform/base/Diag.h"

namespace {

// The number after a command; false (the token is used up) when it is not one.
bool NextNumber(const char** cursor, const char* command, float* out) {
    const char* t = MemParse_GetNextString(cursor);
    if (!t) {
        Diag_Printf("character text: \"%s\" has no number", command);
        return false;
    }
    char* end = nullptr;
    const float v = std::strtof(t, &end);
    // Three cases fail here: no digits at all, trailing characters as in "1.5x", and values that
    // are not finite, such as "nan" or an overflowing "1e99". The caller's value is then left as
    // it was.
    if (end == t || *end != '\0' || !std::isfinite(v)) {
        Diag_Printf("character text: \"%s\" is followed by \"%s\", not a number", command, t);
        return false;
    }
    *out = v;
    return true;
}

// The tokenizer keeps its state in globals, so each reader calls this before its first token, and
// two texts cannot be read in turns.
void StartText(uint32_t size) {
    // The tokenizer's budget is a signed count: a larger text is read up to that many bytes.
    giNumBytes = size > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())
                     ? std::numeric_limits<int32_t>::max()
                     : static_cast<int32_t>(size);
    insideComment = 0;
}

}  // namespace

// Returns the number of blocks opened, which counts empty and unclosed ones; records past that
// count are not touched. With a max of 0 or less, the first block ends the reading and the result
// is 0.
int32_t Character_LoadLightingFromFile(const char* text, uint32_t size, TCharacterLightS* lights, int32_t max) {
    if (!text || !lights || size == 0) return 0;
    if (max > kCharacterTextLights) max = kCharacterTextLights;
    static const char* const kCommands[] = {"Red",      "Green",    "Blue", "Ambient", "Bounce",
                                            "FillRight", "FillLeft", "Key",  "KeySpec"};
    StartText(size);
    const char* cursor = text;
    int32_t count = 0;
    TCharacterLightS* current = nullptr;
    for (;;) {
        // A result of 0 to 8 is an index into kCommands; the negative ones mean end of text (-1),
        // unknown word (-2), block start (-3) and block end (-4).
        const int32_t cmd = MemParse_GetNextCMD(&cursor, kCommands, 9);
        if (cmd == -1) break;
        if (cmd == -3) {
            // A new block: the next record, cleared (its tint's fourth value 1.0, as loaded records have).
            if (count >= max) {
                Diag_Printf("character text: more than %d light blocks; the rest are ignored", max);
                break;
            }
            // A block start seen before the previous block has ended simply moves on to the next
            // record.
            current = &lights[count++];
            *current = TCharacterLightS{};
            current->fUnused = 1.0f;
            continue;
        }
        if (cmd == -4) {
            current = nullptr;
            continue;
        }
        if (cmd == -2) {
            Diag_Printf("character text: \"%s\" is not a light command", gsStringBuff);
            continue;
        }
        float v = 0.0f;
        // The number is taken before the check for an open block, so a command outside a block
        // uses up its number too, and that number is not then reported as an unknown command.
        if (!NextNumber(&cursor, kCommands[cmd], &v)) continue;
        if (!current) {
            Diag_Printf("character text: \"%s\" outside a light block is ignored", kCommands[cmd]);
            continue;
        }
        // The order must match kCommands entry for entry. The intensities run backwards: "Bounce"
        // (4) sets fIntensity3, while "Key" (7) sets fIntensity0. The table is rebuilt for each
        // command because current moves from record to record.
        float* const fields[9] = {&current->Tint[0],     &current->Tint[1],     &current->Tint[2],
                                  &current->fAmbientScale, &current->fIntensity3, &current->fIntensity2,
                                  &current->fIntensity1, &current->fIntensity0, &current->fFactor0};
        *fields[cmd] = v;
    }
    return count;
}

// Returns how many values were stored, not how many fields: a repeated command counts again and
// its last value wins. Fields the text does not name keep what the caller put there.
int32_t Character_LoadCharacterImage(const char* text, uint32_t size, CharacterImage_t* image) {
    if (!text || !image || size == 0) return 0;
    static const char* const kCommands[] = {"EyeScale",   "eyeScale",   "GloveSwap",      "Hand",         "PantsFlap",
                                            "SleeveFlap", "SleeveDrop", "BreastAnimRate", "HairAnimRate", "HeightScale"};
    // Parallel to kCommands; both spellings of the eye scale lead to the same field.
    float* const fields[10] = {&image->eyeScale,   &image->eyeScale,   &image->gloveSwap,      &image->hand,
                               &image->pantsFlap,  &image->sleeveFlap, &image->sleeveDrop,     &image->breastAnimRate,
                               &image->hairAnimRate, &image->heightScale};
    StartText(size);
    const char* cursor = text;
    int32_t read = 0;
    for (;;) {
        const int32_t cmd = MemParse_GetNextCMD(&cursor, kCommands, 10);
        if (cmd == -1) break;
        // Block starts and ends are passed over silently, so commands work inside or outside a
        // block.
        if (cmd < 0) {
            if (cmd == -2) Diag_Printf("character text: \"%s\" is not a character image command", gsStringBuff);
            continue;
        }
        float v = 0.0f;
        if (!NextNumber(&cursor, kCommands[cmd], &v)) continue;
        *fields[cmd] = v;
        ++read;
    }
    return read;
}
