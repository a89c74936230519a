#include "ui/UI_ComponentManager.h"
#include "ui/ZifControllerListener.h"
#include "ui/ZifCustomRender.h"
#include "ui/ZifEffectSubscriber.h"

// INTERIM: the listener stack's input update (button events, auto-repeat, the pointer) is not built; the
// stack stays as it is and no listener gets input.
void ZifControllerListener::ZifUpdateController() {}
// INTERIM: the visual-effect subscriber is not built; there are no entries to sweep.
void ZifEffectSubscriber_SweepEntries() {}
// INTERIM: the front-end screens are not built; nothing is bound.
void UI_ComponentManager::Init() {}
// INTERIM: the front-end screens are not built; nothing is unbound.
void UI_ComponentManager::Close() {}
// INTERIM: effects inside movies are not drawn yet.
void ZifSFXSubscriber::CustomRender(const char*, const char*, ZifRUFile_t*, const char*) {}
// INTERIM: animated custom controls are not drawn yet.
void ZifTxtAnimatedSubscriber::CustomRender(const char*, const char*, ZifRUFile_t*, const char*) {}
// INTERIM: panels are not sized around their texts yet.
void ZifAutoSizeSubscriber::CustomRender(const char*, const char*, ZifRUFile_t*, const char*) {}
// INTERIM: gradients are not drawn yet (and the custom-render cache is never filled).
void ZifGradientSubscriber::CustomRender(const char*, const char*, ZifRUFile_t*, const char*) {}
// INTERIM: the logo-editor canvas is not drawn yet.
void ZifTatLogoSubscriber::CustomRender(const char*, const char*, ZifRUFile_t*, const char*) {}
