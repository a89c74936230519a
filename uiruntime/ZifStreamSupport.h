// The runtime's support for movies that arrive with the data streams.
#pragma once

#include <cstdint>

class ZifStreamSupport {
public:
    // A stream support from the runtime's memory, or null.
    static ZifStreamSupport* Create();
    static void Destroy(ZifStreamSupport* support);
    void Update();
    // Takes the front-end stream's table of contents (a "zfxl" payload, used in place), clearing the rest.
    void SetTableOfContents(const uint8_t* text, uint32_t bytes);

    int32_t mState;
    const uint8_t* mToc;
    uint32_t mTocSize;
};
