#include "ui/UI_ComponentManager.h"
#include "ui/ZifControllerListener.h"
#include "ui/ZifCustomRender.h"
#include "ui/ZifEffectSubscriber.h"
#include "ui/UIFlashUtilities.h"
#include "ui/UIInterim.h"
#include "ui/UIMenuCirc.h"
#include "ui/UIMenuVert.h"

UIInterimState gUIInterim;
UICursorInterim gUICursor;

bool GM_vGetPlayerShotSetup(PlayerNumber_t) { return gUIInterim.shotSetup != 0; }
bool UIInterim_TutorialHidesCursor() { return gUIInterim.tutorialHidesCursor != 0; }
bool UIErrorPopup_IsControllerRemovedShown() { return gUIInterim.controllerRemovedShown != 0; }
int32_t UIInterim_SwingWord(PlayerNumber_t p) { return p >= 0 && p < 4 ? gUIInterim.swingWord[p] : 0; }
uint32_t UIInterim_DisplayFlags(PlayerNumber_t p) { return p >= 0 && p < 4 ? gUIInterim.displayFlags[p] : 0; }
int32_t UIInterim_AimTargetWord(PlayerNumber_t p) { return p >= 0 && p < 4 ? gUIInterim.aimTargetWord[p] : 0; }
void UICursorInterim::Show() {
    ++gUIInterim.cursorShows;
    ZifScreenSubscriber::Show();
}
// INTERIM: the visual-effect subscriber is not built; there are no entries to sweep.
void ZifEffectSubscriber_SweepEntries() {}
// INTERIM: the front-end screens are not built; only the menus and the text-measuring subscriber are bound.
void UI_ComponentManager::Init() {
    gUIMenuVert.Init();
    gUIMenuCirc.Init();
    gUIMenuToggle.Init();
    gUIFlashUtilities.Init();
}
// INTERIM: the front-end screens are not built; only the text-measuring subscriber and the menus are unbound.
void UI_ComponentManager::Close() {
    gUIFlashUtilities.Close();
    gUIMenuToggle.Close();
    gUIMenuCirc.Close();
    gUIMenuVert.Close();
}
// INTERIM: effects inside movies are not drawn yet.
void ZifSFXSubscriber::CustomRender(const char*, const char*, ZifRUFile_t*, const char*) {}
