// The paged text popup that shows the written commentary during a course fly-by in language 1. It is no
// screen of its own: it drives the memory-card popup and reads the game's mapped buttons directly.
#pragma once

#include <cstdint>
#include <string>

class UICommentaryPopup {
public:
    virtual ~UICommentaryPopup() = default;
    static UICommentaryPopup& Inst();

    void ShowCommentaryPopup();
    // Once a frame while the fly-by runs: previous page, next page or close, the first pressed.
    void Update();
    void HideCommentaryPopup();
    bool IsPopupActive() const { return active != 0; }

    uint8_t active = 0;
    int32_t pageCount = 0;
    int32_t page = 0;
    char pageLabel[36] = {};

private:
    void Refresh();
};

