// The shadow manager's record that the grass renderer reads.
#include "course/Terrain.h"

// INTERIM: the shadow manager is not built; no shadow box.
SH_SShadowMgr* SH_gspCurrentShadowMgr = nullptr;
