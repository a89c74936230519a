// INTERIM: the neighbours of the asset database that are not built yet: the vitals tables' chunk clients
// and their block, the item lock test and the shop sales. Each is the least body the database needs.
#pragma once

struct TStreamData;
class UserInfo;

// INTERIM: the vitals tables are not built: their chunks are freed unread.
void FE_CrAP_LoadVitalsSettingsfromStream(TStreamData* chunk);
void FE_CrAP_LoadVitalsBuildfromStream(TStreamData* chunk);
// INTERIM: the vitals chunk pointers and the default-settings block that the database's module start
// clears and allocates, and its close frees: nothing to do yet.
void FE_CrAP_VitalsModuleInit();
void FE_CrAP_VitalsModuleClose();
// INTERIM: the item locks are not built: nothing is locked.
bool FE_CrAP_IsItemLocked(int index, UserInfo& profile);
// INTERIM: the shop sales are not built: nothing is recomputed.
void FE_CrAP_UpdateSaleInfo(int kind, int gender);
