// Calls of the skeleton and animation code into Parts that are not built yet.
#pragma once

#include <cstdint>

struct TCharacter;
class TSkeletonState;

// INTERIM: the swing time and custom-swing end time that the swing code and the character motion store
// on the character are not built; both read 0.
float Character_SwingTime(const TCharacter* character);
float Character_CustomSwingEnd(const TCharacter* character);
