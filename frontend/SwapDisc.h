// The disc swap: which game disc holds which data, which disc the game believes is in the drive, and the
// change to the other disc (deferred to the next frame where the current mode cannot wait).
#pragma once

#include <cstdint>

struct DVDCommandBlock;

constexpr int32_t kSwapDiscSlots = 256;
constexpr int32_t kSwapDiscPathSize = 128;
constexpr uint32_t kSwapDiscHeaderSize = 8;

// The disc layout as read: the paths of each disc after the stripping rule, and the counts read (the
// entries the file holds whole; never more than the slots).
struct SwapDiscLayout {
    char discOne[kSwapDiscSlots][kSwapDiscPathSize];
    char discTwo[kSwapDiscSlots][kSwapDiscPathSize];
    int32_t discOneItems;
    int32_t discTwoItems;
};

// Reads a layout image: two count words of which only the first byte counts (a signed 8-bit count; 0 or
// negative: no entries), then 128-byte path entries of disc one and of disc two. Each path loses its last
// character, and a backslash before it. An image shorter than its counts yields only the whole entries it
// holds (with a diagnostic); false when it is shorter than the counts need or than the header.
bool SwapDisc_ParseLayout(const uint8_t* data, uint32_t size, SwapDiscLayout* out);

// Called once by the front end's opening: remembers the disc in the drive and reads
// "data/stmfiles/d_layout.bin" into the module's tables (a missing file leaves them empty).
void SwapDisc_ReadDiscLayoutFile();
// The disc identifier's number before the layout is read; afterwards the disc the game believes it has.
int32_t SwapDisc_GetCurrentDisc();
// The data is always on the disc in the drive.
bool SwapDisc_IsOnDisc();
bool SwapDisc_IsDiscTwo();
// Asks for the other disc, by top-level mode: in the club house and (restarting) in a hole the change is
// left to the next frame's SwapDisc_GoSwap; otherwise it starts now and draws frames until the drive is
// idle.
void SwapDisc_ChangeDisc();
// First in every frame: starts a deferred change once the drive is in a state that takes one.
void SwapDisc_GoSwap();
// The change's completion.
void SwapDiscCallback(int32_t result, DVDCommandBlock* block);

// The module's state, for the front end's screens and the tests.
const SwapDiscLayout& SwapDisc_Layout();
bool SwapDisc_LayoutRead();
bool SwapDisc_SwappingActive();
bool SwapDisc_IsDone();
// Back to the state before the layout was read (tests).
void SwapDisc_Reset();
