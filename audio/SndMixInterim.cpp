// INTERIM: the packet players are not built: their callback flush has nothing to run.
#include "audio/smix.h"

void SNDPKTPLAYI_flushcallbackdata() {}
