// INTERIM: see shot/CustomSwingFEInterim.h.
#include "shot/CustomSwingFEInterim.h"

int32_t gInterimAttributeModsCount = 0;
UserInfo* gInterimAttributeModsProfile = nullptr;
void FE_CrAP_UpdateUserAttributeMods(UserInfo* profile) {
    ++gInterimAttributeModsCount;
    // The last caller wins; the pointer is kept, not a copy of the profile.
    gInterimAttributeModsProfile = profile;
}
