/*
 * Defines the single shared gUIMenuInterim object, its counter starting at zero.
 */
#include "ui/UIMenuInterim.h"

UIMenuInterimState gUIMenuInterim;
