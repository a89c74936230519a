// The visual-effect subscriber's entries (an effect instance and a state word each).
#pragma once

// Ends every entry whose clip was not drawn since the previous sweep (state 2), marks state 1 as 2.
void ZifEffectSubscriber_SweepEntries();
