// The camera events: ball and shot events that the event handlers post to a view's camera controller,
// and the keys under which the camera data files its scripts. Only the values named here carry a meaning
// in the code; the others occur only as keys in the camera data and are raised by scripts.
#pragma once

#include <cstdint>

enum CameraEvent_e : int32_t {
    CAMEVENT_LAUNCH = 0,           // the ball has left the club
    CAMEVENT_TOPOFARC = 1,         // the ball passed the top of its arc
    CAMEVENT_DESCENDING = 2,       // the ball is falling low, before its first bounce
    CAMEVENT_FIRSTBOUNCE = 3,      // the ball's first bounce
    CAMEVENT_POSTSHOT = 5,         // the post-shot camera started
    CAMEVENT_OUTOFBOUNDS = 6,      // the ball went out of bounds (never stored by the controller)
    CAMEVENT_COLLISION = 7,        // the ball hit an object
    CAMEVENT_INHOLE = 8,           // the ball is in the hole
    CAMEVENT_SWING = 9,            // the swing
    CAMEVENT_WATER = 10,           // a collision over water or ocean
    CAMEVENT_PREDICTIONDONE = 11,  // the ball's outcome prediction is complete
    CAMEVENT_LOCKED = 12,          // while current, only events 5, 6, 8 and 10 may replace it
    CAMEVENT_PRESHOT = 13,         // the pre-shot camera started
    CAMEVENT_PRESHOTDONE = 23,     // the pre-shot update asks for the closing pre-shot camera
    CAMEVENT_FLIGHTPERCENT = 24,   // sequence triggers only: a share of the flight is covered
    CAMEVENT_NONE = 25,            // no event
};
