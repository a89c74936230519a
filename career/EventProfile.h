// The profile that plays a career event.
#pragma once

// Puts player 0's loaded profile in the game (its valid flag set) as a career event starts. The profile
// select that binds a career profile clears every valid flag; without the flag the profile's awards,
// winnings and records are refused and the save check after the round finds nothing to save. A player 0
// without a loaded profile stays out.
void GM_PutLoadedProfileInGame();
