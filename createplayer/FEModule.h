// The front-end module's opening and closing of the golfer viewer.
#pragma once

void FE_vInitModule();
void FE_vCloseModule();
