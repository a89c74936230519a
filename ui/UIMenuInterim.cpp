#include "ui/UIMenuInterim.h"

UIMenuInterimState gUIMenuInterim;

bool UIMenuInterim_LoadingScreenUp() { return gUIMenuInterim.loadingScreenUp != 0; }
