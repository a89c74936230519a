// The per-frame ageing walk of the effects that movies show through "isfx" controls.
#pragma once

// Ends every effect whose control was not drawn since the previous walk; the others wait for the next.
void ZifEffectSubscriber_SweepEntries();
