#include "hud/UI_HUDComponentManager.h"

// INTERIM: the in-round screens are not built; nothing is bound or unbound.
void UI_HUDComponentManager::Init() {}
// INTERIM: the in-round screens are not built; nothing is bound or unbound.
void UI_HUDComponentManager::Close() {}
