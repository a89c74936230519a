#include "ui/UI_ComponentManager.h"
#include "ui/ZifControllerListener.h"
#include "ui/ZifEffectSubscriber.h"
#include "ui/ZifThreadManager.h"

int32_t ZifControllerListener::sGlobalDisableCount = 0;
ZifControllerListener* ZifControllerListener::sListenerStack[15] = {};

// INTERIM: the screens' per-frame callbacks are not built; there is no manager.
ZifThreadManager* ZifThreadManager::GetManager() { return nullptr; }
// INTERIM: no per-frame callback is registered yet, so there is nothing to run.
void ZifThreadManager::UpdateThread(ZifThreadManager*) {}
// INTERIM: the listener stack's input update is not built; the stack stays as it is.
void ZifControllerListener::ZifUpdateController() {}
// INTERIM: the visual-effect subscriber is not built; there are no entries to sweep.
void ZifEffectSubscriber_SweepEntries() {}
// INTERIM: the front-end screens are not built; nothing is bound.
void UI_ComponentManager::Init() {}
// INTERIM: the front-end screens are not built; nothing is unbound.
void UI_ComponentManager::Close() {}
