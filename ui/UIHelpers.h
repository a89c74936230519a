// What several screens share: the 256-character text buffers, a clip's position and size, the distance
// texts and the pointer boxes of movie clips.
#pragma once

#include <cstdint>

#include "core/GLOBALS.h"
#include "uiruntime/ZifRenderingContext.h"  // ZifRect: left, top, right, bottom; y grows downwards

inline constexpr int kUITemporaryStringBufferSize = 256;
extern char gTemporaryStringBuffer_UIHelpers[kUITemporaryStringBufferSize];
extern char gSecondaryTemporaryStringBuffer_UIHelpers[kUITemporaryStringBufferSize];
extern char gTertiaryTemporaryStringBuffer_UIHelpers[kUITemporaryStringBufferSize];
// The handicap text of the career screens.
inline constexpr int kUIHandicapStringBufferSize = 16;
extern char gHandicapTemporaryStringBuffer_UIHelpers[kUIHandicapStringBufferSize];
// The shared text buffers: each user overwrites what the last one left, so a text is handed to the movie
// before anyone else can run.
char* UIGetTemporaryStringBuffer();

// A clip's position and its own size. With absolute set the positions of every ancestor clip (the root
// included) are added; a path longer than 520 characters is refused and nothing is written.
void UIGetXYWidthHeight(const char* clipPath, float* x, float* y, float* width, float* height, uint8_t absolute);

// Yards as metres (0.9144 metres a yard).
float UIConvert_YardsToMeters(float yards);

// The distance texts. Every unit word and number format is a localised text; a text used as a format is
// used so only when its conversions are those the formatter supplies (see UICheckedFormat.h). In metric
// units, languages other than 0 and 3 print the decimal comma where a metric number with a fraction was
// printed. The output is always terminated within size.
//
// The distance to the pin after a shot; lie 9 (green) and 10 (fringe) print short distances in feet or
// centimetres. The player is not used.
void UIFormat_DistanceToPinString(PlayerNumber_t player, float yards, char* out, int32_t size, int32_t lie);
// The length of the player's last shot (empty while the dynamic camera's flag byte is set).
void UIFormat_DistanceHitString(PlayerNumber_t player, float yards, char* out, int32_t size);
// Flag bits of UIFormat_GenericDistanceString.
enum : int32_t {
    kUIDistanceSmallUnit = 1,   // force feet or centimetres
    kUIDistanceAbbreviated = 2, // abbreviated unit words
    kUIDistanceLargeUnit = 4,   // force yards or metres
};
// Any distance with the given number of decimals (held to 0 ... 9) and its unit word.
void UIFormat_GenericDistanceString(float yards, char* out, int32_t size, int32_t decimals, int32_t flags);

// Which point of a clip its position gives; any other value counts as the top-left corner.
enum eFlashItemOrigin : int32_t {
    kFlashItemTopLeft = 0,
    kFlashItemBottomLeft = 1,
    kFlashItemTopRight = 2,
    kFlashItemBottomRight = 3,
    kFlashItemCentre = 4,
};

// The box of a clip at (x, y) of size w x h for its origin, grown by margin on every side.
ZifRect UIMouseComputeBoxRect(float x, float y, float width, float height, float margin, eFlashItemOrigin origin);
// True when the point lies in the rectangle, edges included.
bool UIPointInRect(float px, float py, ZifRect rect);
// Flag bits of UIMouseOverFlashItem.
enum : uint32_t {
    kUIMouseExtendUp = 1,    // the box reaches the top of the screen
    kUIMouseExtendDown = 2,  // the box reaches the bottom of the screen
    kUIMouseRowsOnly = 4,    // only the vertical extent counts
};
// True when the pointer lies over the clip's box (its absolute position and own size, grown by margin).
bool UIMouseOverFlashItem(const char* clipPath, float px, float py, float margin, uint32_t flags,
                          eFlashItemOrigin origin);
