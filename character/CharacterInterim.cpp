// INTERIM: see character/Character.h.
#include <cstring>

#include "character/Character.h"
#include "core/GolfAllocator.h"

CharacterSelection_t gsCharacterSelection[4];
TCharacter* gspCharacter[5];
int32_t gsiNumCharacters = 0;
TStreamData* gCharModelData = nullptr;

TCharacter* Character_LoadFromStream(TStreamData*, TStreamData*) {
    auto* c = static_cast<TCharacter*>(
        gGolfAllocator.Alloc(sizeof(TCharacter), QV::TagValuePair(QV::kTagAlignment, 16)));
    if (c) std::memset(c, 0, sizeof *c);
    return c;
}

void Character_Free(TCharacter* character, int32_t) {
    gGolfAllocator.Free(character, 0);
}
