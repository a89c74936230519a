// INTERIM: see the header.
#include "createplayer/CrAPDBNeighboursInterim.h"

#include "core/GolfAllocator.h"
#include "core/UStream.h"

namespace {
void FreeChunk(TStreamData* chunk) {
    // Both vitals loaders end here, so a chunk handed to either is released without being read; a
    // null chunk is skipped and nothing reaches the allocator.
    if (chunk) gGolfAllocator.Free(chunk, 0);
}
}  // namespace

void FE_CrAP_LoadVitalsSettingsfromStream(TStreamData* chunk) { FreeChunk(chunk); }
void FE_CrAP_LoadVitalsBuildfromStream(TStreamData* chunk) { FreeChunk(chunk); }
void FE_CrAP_VitalsModuleInit() {}
void FE_CrAP_VitalsModuleClose() {}
bool FE_CrAP_IsItemLocked(int, UserInfo&) { return false; }
void FE_CrAP_UpdateSaleInfo(int, int) {}
