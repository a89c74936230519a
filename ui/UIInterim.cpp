/*
 * Keeps one global state record and answers the cursor query from it.
 */
#include "ui/UIInterim.h"

UIInterimState gUIInterim;

bool UIInterim_TutorialHidesCursor() { return gUIInterim.tutorialHidesCursor != 0; }
