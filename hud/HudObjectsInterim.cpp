// INTERIM: the screen roster is not merged with the HUD yet; the HUD's static screen objects live here
// until the roster defines them.
#include "hud/UIHud.h"
#include "hud/UISecondAnalogStick.h"

UIHud gUIHud;
UISecondAnalogStick gUISecondAnalogStick;
