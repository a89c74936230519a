// INTERIM: the character side of the shadows (see course/ShadowInterim.h).
#include "course/ShadowInterim.h"

#include <map>

namespace {
std::map<TCharacter*, SH_SInterimCaster>& Casters() {
    static std::map<TCharacter*, SH_SInterimCaster> casters;
    return casters;
}
}  // namespace

// INTERIM: registers a stand-in caster.
void SH_InterimSetCaster(TCharacter* character, const SH_SInterimCaster* caster) {
    if (caster)
        Casters()[character] = *caster;
    else
        Casters().erase(character);
}

// INTERIM: the registered stand-in, or null.
const SH_SInterimCaster* SH_InterimGetCaster(TCharacter* character) {
    auto it = Casters().find(character);
    return (character && it != Casters().end()) ? &it->second : nullptr;
}
