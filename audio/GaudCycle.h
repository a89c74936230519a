// The game audio's per-frame service, called by the main loop and by every loop that holds the game
// outside it (loading, saving, stream progress, movie playback), so that streams keep playing.
#pragma once

// The stream slots' service; when the game audio is ready, every emitter's update, the performances and
// the voices; then a queued commentary line whose delay has run out starts.
void Gaud_Cycle();
