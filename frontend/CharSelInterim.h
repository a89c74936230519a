// INTERIM: what character select asks of profile select (UILoadProfile) and of the biography panel
// (UICharBio), which are not built yet. Opening profile select goes through FE_ShowLoadProfile
// (frontend/FrontEndScreensInterim.h).
#pragma once

#include <cstdint>

// INTERIM: profile select's chosen profile name (read when it hands focus back); tests set it.
extern char gInterimLoadProfileChosenName[32];
const char* UILoadProfile_ChosenProfileName();
// INTERIM: UICharBio::Show(golfer); the call is recorded in gFEScreensInterim.calls as "charbio G".
void UICharBio_Show(int32_t golfer);
