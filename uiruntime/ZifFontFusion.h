// The outline-font text renderer and its text cache.
#pragma once

#include <cstdint>

class ZifFontFusion {
public:
    // A renderer from the runtime's memory, or null.
    static ZifFontFusion* Create();
    static void Destroy(ZifFontFusion* renderer);
    void SetGameMode(int32_t mode);
    // Ages the text cache once over its whole element list.
    void AgeTextCache();

    int32_t mGameMode;
};
