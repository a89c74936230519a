// Stand-ins for what the dynamic objects read of neighbours that are not built yet (the player and shot
// records, the golfer statistics and states, the game mode and the cameras). Tests set them directly.
#pragma once

#include <cstdint>


// INTERIM: what the ball drawing reads of a player's ball record, golfer and character.
struct DynObj_SInterimBall {
    float pos[4];
    float velocity[4];    // inches per 1/60-second frame
    float spin[4];        // the spin vector the rolling turns by
    uint32_t flags;       // 0x4000: not drawn
    int32_t lie;          // Lie_t
    int32_t material;     // current course material index, -1 none
    int32_t motionState;  // 0, 1 at rest; 2 flying; 6 held
    float altitude;
    float groundHeight;   // Ter_kNoGround when none
    int32_t golferState;  // 19 RemoveBall, 20 Wait, 10 GreenMorph
    int32_t club;         // 25 the putter
    uint32_t displayFlags;
    // The character's two ball-held flags: in the pre-shot routine and in the remove-ball clip.
    uint8_t preShotBallHeld;
    uint8_t removeBallHeld;
};
extern DynObj_SInterimBall DynObj_gInterimBalls[4];
// INTERIM: each player's ball index (the first byte of the style record), -1 for no logo texture.
extern int32_t DynObj_gInterimBallIndex[4];
// INTERIM: the game globals' flag byte that suppresses the ball extras (markers and shadows).
extern bool DynObj_gbInterimSuppressBallExtras;
