/*
 * Turns the locale's commentary into numbered pages shown one at a time. ShowCommentaryPopup
 * resets to page 0 and opens the popup; Update then moves page within its bounds and has Refresh
 * rewrite the text and label in place, or closes the popup. page counts from 0 while the label
 * counts from 1.
 */
#include "hud/UICommentaryPopup.h"

#include <cstdio>

#include "core/Input.h"
#include "core/Locale.h"
#include "hud/HudMovie.h"
#include "savegame/MemCardDialogs.h"

namespace {
constexpr int32_t kPageWidth = 95;
constexpr int32_t kPreviousPage = 48;
constexpr int32_t kNextPage = 49;
constexpr int32_t kClose = 45;

bool Pressed(int32_t id) { return Input_AnyPadPressed(Input_uiMap(static_cast<PadButtons_e>(id), 0)); }
}  // namespace

UICommentaryPopup& UICommentaryPopup::Inst() {
    static UICommentaryPopup popup;
    return popup;
}

void UICommentaryPopup::ShowCommentaryPopup() {
    active = 1;
    page = 0;
    int lines = 0;
    const char* text = LocaleCommentary_GetPopupText(0, kPageWidth, &lines);
    pageCount = lines;
    std::snprintf(pageLabel, sizeof pageLabel, "%d/%d", 1, static_cast<int>(pageCount));
    if (!text) return;
    gUIMemCardPopup.ShowMCPopup(text);
    gHudMovie->Call("ClearHelpText", "_root.iTbox", "");
    gHudMovie->Call("ShowControllerHelpText", "_root.iTbox", "acctinfo");
    gUIMemCardPopup.mDetail = pageLabel;
    gUIMemCardPopup.mFlags[0] = 1;
}

void UICommentaryPopup::Refresh() {
    // The known count goes in and the lookup's count comes back, so pageCount follows the text at
    // each page turn.
    int lines = pageCount;
    const char* text = LocaleCommentary_GetPopupText(page, kPageWidth, &lines);
    pageCount = lines;
    std::snprintf(pageLabel, sizeof pageLabel, "%d/%d", static_cast<int>(page + 1), static_cast<int>(pageCount));
    // A page without text blanks the message instead of leaving the previous page's words up.
    gUIMemCardPopup.mMessage = text ? Locale_GetString(text) : "";
    gHudMovie->Call("UpdateLiteText", "imcpu");
    gUIMemCardPopup.mDetail = pageLabel;
    gHudMovie->Call("UpdateDpadText", "imcpu");
}

void UICommentaryPopup::Update() {
    if (Pressed(kPreviousPage)) {
        if (page > 0) {
            --page;
            Refresh();
        }
    } else if (Pressed(kNextPage)) {
        // With four pages the last index is 3, so the label stops at 4/4.
        if (page < pageCount - 1) {
            ++page;
            Refresh();
        }
    } else if (Pressed(kClose)) {
        HideCommentaryPopup();
    }
}

void UICommentaryPopup::HideCommentaryPopup() {
    if (!active) return;
    // active is set even when there was no text to show, so the popup's own open count decides
    // whether there is anything to hide.
    if (gUIMemCardPopup.mOpenCount != 0) gUIMemCardPopup.Hide();
    active = 0;
}
