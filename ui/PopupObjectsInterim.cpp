// INTERIM: the popups' objects stand here until the roster file defines them in its construction order.
#include "ui/UIErrorPopup.h"
#include "ui/UIPopupDef.h"
#include "ui/UIPopupMenuVert.h"

UIPopupDef gUIPopup;
UIErrorPopup gUIErrorPopup;
UIPopupMenuVert gUIPopupMenuVert;
