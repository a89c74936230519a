// The runtime's support for movies that arrive with the data streams.
#pragma once

#include <cstdint>

class ZifStreamSupport {
public:
    // A stream support from the runtime's memory, or null.
    static ZifStreamSupport* Create();
    static void Destroy(ZifStreamSupport* support);
    void Update();

    int32_t mState;
};
