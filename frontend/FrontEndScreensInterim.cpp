// INTERIM: see the header.
#include "frontend/FrontEndScreensInterim.h"

#include <cstring>

FEScreensInterimState gFEScreensInterim;

namespace {
void Note(const std::string& line) { gFEScreensInterim.calls.push_back(line); }
}  // namespace

// Replacing the whole struct also drops the kept callback and puts browsePopupClosed back to 1,
// not 0.
void FEScreensInterim_Reset() { gFEScreensInterim = FEScreensInterimState{}; }

bool FEScreensInterim_Called(const char* prefix) {
    // Matches from the start of a line only: "show cal" finds "show calendar", while "calendar"
    // alone does not.
    for (const std::string& c : gFEScreensInterim.calls)
        if (c.compare(0, std::strlen(prefix), prefix) == 0) return true;
    return false;
}

void FE_ShowScreenInterim(const char* name) { Note(std::string("show ") + name); }
void FE_HideScreenInterim(const char* name) { Note(std::string("hide ") + name); }


bool FE_BrowsePopupClosed() { return gFEScreensInterim.browsePopupClosed != 0; }
