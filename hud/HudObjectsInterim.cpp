// INTERIM: the screen roster is not merged with the HUD yet; the HUD's static screen object lives here
// until the roster defines it.
#include "hud/UIHud.h"

UIHud gUIHud;
