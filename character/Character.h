// The in-game characters: the shared character globals and the character record.
#pragma once

#include <cstdint>

using PlayerNumber_t = int32_t;
struct TStreamData;

// INTERIM: the character record is not built; this stand-in holds only the fields the game core reads
// and writes (player number, left-handedness, the flags word with the asleep bit 0x40, the animation
// library link). The skinned-model issue replaces it with the full record, the characters issue with
// its creation and life.
struct TCharacter {
    PlayerNumber_t playerNumber;
    uint8_t leftHanded;
    uint32_t flags;
    void* animLibrary;
    int32_t burnField;  // the field cleared after a character is burned into a fixed block
    int32_t model;

    void SetPlayerNumber(PlayerNumber_t p) { playerNumber = p; }
};
constexpr uint32_t kCharacterAsleep = 0x40;

struct CharacterSelection_t {
    PlayerNumber_t player;
    TCharacter* character;
};

// Character of each player's selection, the characters by player + 1 and their count.
extern CharacterSelection_t gsCharacterSelection[4];
extern TCharacter* gspCharacter[5];
extern int32_t gsiNumCharacters;
// The loaded body-model chunk while characters are built.
extern TStreamData* gCharModelData;

// INTERIM: character creation, freeing and loading are not built. Load makes a zeroed record in the
// game's memory from the body model (and the golfer's own chunk, when given); Free gives it back.
TCharacter* Character_LoadFromStream(TStreamData* ownChunk, TStreamData* bodyModel);
void Character_Free(TCharacter* character, int32_t flag);
