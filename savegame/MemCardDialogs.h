// The storage dialogs as the save-game machine sees them: the question popup (a confirm popup for one
// choice), the busy popup and the list popup, opened from the action record and answered by writing the
// chosen code into the active task.
#pragma once

#include <cstdint>

// Opens the question popup described by the action record (popup kind 2).
void UI_Memcard_ShowUI_SimplePopup();
// True while the popup of the current popup kind is opening or closing.
bool UI_Memcard_ShowUI_IsBusy();
// True when the busy popup is open or closing and the record has choices.
bool UI_Memcard_ShowUI_MessageBoxIsVisibleAndInteractive();

// Choice callbacks: the active task's result becomes entry 0 to 3 of the record's choice results.
void sUIMemCard_HandleMCChoice01();
void sUIMemCard_HandleMCChoice02();
void sUIMemCard_HandleMCChoice03();
void sUIMemCard_HandleMCChoice04();
// Response handlers of the list popup.
void UI_Memcard_UserList_ResponseHandler(int32_t item);
void UI_Memcard_ReplaysList_ResponseHandler(int32_t item);
void UI_Memcard_SimplePickMC_ResponseHandler(int32_t item);

// The busy popup and the list popup as the popup tasks open and close them.
void MC_ShowBusyPopup(const char* text);
void MC_HideBusyPopup();
// Opening (true) while the busy popup is not yet open; closed when down.
bool MC_BusyPopupOpening();
bool MC_BusyPopupClosed();
using MC_ListHandler = void (*)(int32_t item);
void MC_ShowBrowsePopup(const char* message, const char* title, int32_t defaultItem, const char* const* options,
                        int32_t count, MC_ListHandler handler, int32_t listStyle);
void MC_HideBrowsePopup();
// Whether the question popup (menu form) or the list popup is up (opening or open, not closing).
bool MC_MenuPopupUp();
bool MC_BrowsePopupUp();
void MC_HideMenuPopup();

// INTERIM: the six dialog screens ('mcaa', 'mcpu', 'mcys', 'mcyl', 'mcmu', 'mcbw') and their movies are
// not built; the dialogs the machine opens are recorded here and open at once, and the tools and tests
// answer them through the choice callbacks and list handlers above, as the screens would.
struct MemCardDialogsInterim {
    enum Kind : int32_t { None = 0, Confirm = 1, Query = 2, List = 3 };
    Kind open = None;                  // the question or list dialog waiting for an answer
    int32_t numChoices = 0;            // choices shown (list items include the closing entry)
    int32_t defaultChoice = 0;
    const char* labels[6] = {};
    MC_ListHandler listHandler = nullptr;
    int32_t listStyle = 0;
    uint8_t busyUp = 0;                // the busy popup is open
    int32_t busyShows = 0;
    uint8_t actionScreenUp = 0;        // the action screen is shown
    char message[416] = {};
    // Called whenever a question or list opens (the tool's and tests' scripted answers).
    void (*onOpen)() = nullptr;
};
extern MemCardDialogsInterim gMemCardDialogs;
// Answers the open dialog with choice or item `index` (question: 0 to 3; list: the item).
void MC_AnswerOpenDialog(int32_t index);
// The action screen's show and hide.
void MC_ShowActionScreen();
void MC_HideActionScreen();
