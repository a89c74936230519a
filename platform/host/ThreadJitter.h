// A test hook that shakes the timing of the threads behind the game: with KORVO_THREAD_JITTER set to a
// seed (a number other than 0), each call pauses the calling thread for a random 0 to 2 ms of host time
// (about half of the calls pause). The platform calls it where a thread takes up work another thread gave
// it: a platform thread woken from a platform wait, the drive thread before a transfer and before its
// completion. A headless run must give the same frames and lines with any seed; tests compare two runs
// under different seeds. Unset or 0: nothing happens (one relaxed load).
#pragma once

// Whether the hook is on (KORVO_THREAD_JITTER is read once; a negative or unreadable value is ignored
// with a diagnostic).
bool Jitter_Enabled();
// The pause, when the hook is on.
void Jitter_Pause();
