#include "ui/UI_ComponentManager.h"
#include "ui/ZifControllerListener.h"
#include "ui/ZifCustomRender.h"
#include "ui/UIFlashUtilities.h"
#include "ui/UIInterim.h"

UIInterimState gUIInterim;
UICursorInterim gUICursor;
UILogoEditorInterim gUILogoEditorInterim;

bool UIInterim_TutorialHidesCursor() { return gUIInterim.tutorialHidesCursor != 0; }
bool UIErrorPopup_IsControllerRemovedShown() { return gUIInterim.controllerRemovedShown != 0; }
void UICursorInterim::Show() {
    ++gUIInterim.cursorShows;
    ZifScreenSubscriber::Show();
}
// INTERIM: the front-end screens are not built; only the text-measuring subscriber is bound.
void UI_ComponentManager::Init() { gUIFlashUtilities.Init(); }
// INTERIM: the front-end screens are not built; only the text-measuring subscriber is unbound.
void UI_ComponentManager::Close() { gUIFlashUtilities.Close(); }
