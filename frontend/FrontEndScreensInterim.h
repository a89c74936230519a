// INTERIM: the screens and back-ends the main menu, the options screen and the title screen call that are
// not built yet. Each records its call in gFEScreensInterim.calls ("Name arg ...") and answers what a test
// sets, so the callers can be checked; the screens that take a done-callback keep it for tests to run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FEScreensInterimState {
    std::vector<std::string> calls;
    // The last done-callback handed to a screen that takes one.
    void (*doneCallback)() = nullptr;
    // Answers of the back-ends.
    uint8_t browsePopupClosed = 1;       // the storage browse popup's screen state has its closed bit
};
extern FEScreensInterimState gFEScreensInterim;
void FEScreensInterim_Reset();
// Whether a recorded call starts with the text.
bool FEScreensInterim_Called(const char* prefix);

// INTERIM: screens not built yet; each records its opening.
void FE_ShowScreenInterim(const char* name);                           // calendar, bracket, ...
void FE_HideScreenInterim(const char* name);

// INTERIM: the storage browse popup's closed bit, read by the first-entry step.
bool FE_BrowsePopupClosed();
