// INTERIM: the profile's attribute modifiers, which the custom-swing editor updates on leaving, are not
// built; the stand-in counts the updates and keeps the profile, so the editor's calls can be checked.
#pragma once

#include <cstdint>

class UserInfo;

void FE_CrAP_UpdateUserAttributeMods(UserInfo* profile);
extern int32_t gInterimAttributeModsCount;
extern UserInfo* gInterimAttributeModsProfile;
