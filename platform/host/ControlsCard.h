// The window's card of its controls: which keys and mouse buttons stand for the remote's buttons, and
// how the mouse swings. The game's own help names the remote's buttons (A, B, +, ...); a player at a
// keyboard learns here what they are. F1 shows and hides the card; for the first seconds after the first
// picture a one-line note over the picture says so, and when the golfer can first swing another says how,
// until the player tries.
//
// The card is drawn by the window over the picture, in a sans-serif font of the host's (DejaVu Sans, which
// the build needs anyway); without that font nothing is drawn and the window's title names F1 all the same.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The card's lines, the first its heading.
const std::vector<std::string>& ControlsCard_Lines();
// The note shown at the window's start.
const char* ControlsCard_Note();
// The note shown while the golfer can swing, until the player first tries a swing.
const char* ControlsCard_SwingNote();
// Seconds the note stays after the first picture.
constexpr double kControlsCardNoteSeconds = 12.0;

// Draws `lines` (the first, the heading, in gold; the rest in white) on a translucent dark box,
// the font `pixels` high: packed RGBA, rows top first. False (nothing drawn) when no font can be read.
bool ControlsCard_Draw(const std::vector<std::string>& lines, int pixels, std::vector<uint8_t>* rgba, int* w,
                       int* h);
