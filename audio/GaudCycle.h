// The game audio's per-frame service, called by loops that hold the game outside its main loop.
#pragma once

// Runs the audio driver's per-frame steps.
// INTERIM: the game-audio state is not built, so the game audio is never "ready": only the stream
// slots are serviced; emitters, performances and voices are not stepped, and queued commentary is not
// started.
void Gaud_Cycle();
