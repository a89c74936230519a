// INTERIM: the roster that defines every screen object in its construction order is not merged yet; the
// keyboard and its backdrop are defined here until they take their rows there.
#include "ui/UIKeyboardBG.h"
#include "ui/UIVirtualKeyboard.h"

UIKeyboardBG gUIKeyboardBG;
UIVirtualKeyboard gUIVirtualKeyboard;
