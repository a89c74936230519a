// INTERIM: see the header; each body records what it was asked.
#include "modes/SkillZoneInterim.h"

#include <cstring>

namespace {
std::vector<Dimple::Data>& Events() {
    static std::vector<Dimple::Data> events;
    return events;
}
int32_t sCurrentEvent = -1;
}  // namespace

void SkillZoneInterim_Reset() {
    gSkillZoneInterimPlacement = SkillZoneInterimPlacement{};
    Events().clear();
    sCurrentEvent = -1;
}

const Dimple::Data& Dimple_GetEventData(int32_t id) {
    static const Dimple::Data empty;
    if (id == -1) return empty;
    for (const Dimple::Data& e : Events())
        if (e.m_id == id) return e;
    return empty;
}

void SkillZoneInterim_AddEvent(const Dimple::Data& event) {
    Events().push_back(event);
}

const Dimple::Data& SkillZoneInterim_CurrentEvent() {
    return Dimple_GetEventData(sCurrentEvent);
}

void SkillZoneInterim_SetCurrentEvent(int32_t id) {
    sCurrentEvent = id;
}

SkillZoneInterimPlacement gSkillZoneInterimPlacement;

void Character_SetPosition(TCharacter* character, const float* position) {
    SkillZoneInterimPlacement& p = gSkillZoneInterimPlacement;
    p.character = character;
    for (int i = 0; i < 4; ++i) p.position[i] = position ? position[i] : 0.0f;
    p.count += 1;
}
