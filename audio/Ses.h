// Sound sessions: the driver's levels of loaded templates, instruments and banks, and the stream-file
// header. The declarations live with the rest of the driver.
#pragma once

#include "audio/Aud.h"
