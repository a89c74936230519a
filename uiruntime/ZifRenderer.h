// The renderer back end of the movies: rendering units, masking and the 2-D and 3-D mode switches.
#pragma once

#include "uiruntime/ZIF.h"

void ZifSetRendererTo2dMode();
void ZifRenderForFakeWide();
// Applies a mask operation; true when the caller is to draw.
bool ZIF_MaskingOperation(ZifMaskRenderOperation op);
// Host slot 28.
void ZifDrawRenderingUnit(ZifRUFile_t* unit, ZifMaskRenderOperation op);
// Host slot 29.
void zifCustomControlRender(const char* name, const char* target, ZifRUFile_t* unit, const char* parameters);
