// INTERIM: see the header.
#include "frontend/CharSelInterim.h"

#include <string>

#include "frontend/FrontEndScreensInterim.h"

// Keeps one profile name, cut to 31 characters at each read, and logs biography requests as text
// entries.
char gInterimLoadProfileChosenName[32] = {};

const char* UILoadProfile_ChosenProfileName() {
    gInterimLoadProfileChosenName[31] = 0;
    return gInterimLoadProfileChosenName;
}

void UICharBio_Show(int32_t golfer) { gFEScreensInterim.calls.push_back("charbio " + std::to_string(golfer)); }
