#include "ui/UI_ComponentManager.h"
#include "ui/ZifControllerListener.h"
#include "ui/ZifCustomRender.h"
#include "ui/UIFlashUtilities.h"
#include "ui/UIInterim.h"
#include "ui/UIMenuCirc.h"
#include "ui/UIMenuVert.h"
#include "ui/UIErrorPopup.h"
#include "ui/UIPopupDef.h"
#include "ui/UIPopupMenuVert.h"

UIInterimState gUIInterim;
UICursorInterim gUICursor;
UILogoEditorInterim gUILogoEditorInterim;

bool UIInterim_TutorialHidesCursor() { return gUIInterim.tutorialHidesCursor != 0; }
void UICursorInterim::Show() {
    ++gUIInterim.cursorShows;
    ZifScreenSubscriber::Show();
}
// INTERIM: the front-end screens are not built; only the popups, the menus and the text-measuring
// subscriber are bound.
void UI_ComponentManager::Init() {
    gUIPopup.Init();
    gUIErrorPopup.Init();
    gUIMenuVert.Init();
    gUIMenuCirc.Init();
    gUIMenuToggle.Init();
    gUIFlashUtilities.Init();
    gUIPopupMenuVert.Init();
}
// INTERIM: the front-end screens are not built; only the popups, the text-measuring subscriber and the
// menus are unbound.
void UI_ComponentManager::Close() {
    gUIPopupMenuVert.Close();
    gUIFlashUtilities.Close();
    gUIMenuToggle.Close();
    gUIMenuCirc.Close();
    gUIMenuVert.Close();
    gUIErrorPopup.Close();
    gUIPopup.Close();
}
