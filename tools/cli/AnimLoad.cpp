/*
 * Routes each chunk by its id to the matching animation callback, then collects the libraries that
 * result. Banks go in a first pass and everything else in a second, with the manager initialised
 * before both. A null record or a new diagnostic sets the refused flag without stopping the
 * remaining chunks.
 */
#include "tools/cli/AnimLoad.h"

#include "anim/SKALib.h"
#include "character/Character.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"

namespace animload {

bool IsAnimChunk(uint32_t id) {
    return id == FourCC("BNK ") || id == FourCC("SAL ") || id == FourCC("SASH") || id == FourCC("CSAL");
}

void HandAnimChunks(const std::vector<gcbload::LoadedChunk>& chunks, Loaded* out) {
    static bool up = [] {
        Character_MakeAnimPools();
        SKALIB_InitModuleTables();
        return true;
    }();
    (void)up;
    SKALibAnimationManager* m = SKALibMgr();
    m->Init();
    // Banks first, so that libraries find the bank of their gender whatever the chunk order.
    for (int pass = 0; pass < 2; ++pass)
        for (const gcbload::LoadedChunk& c : chunks) {
            const bool bank = c.id == FourCC("BNK ");
            // Pass 0 skips whatever is not a bank and pass 1 skips the banks, so each chunk is
            // handled once.
            if ((pass == 0) != bank) continue;
            const unsigned before = Diag_Count();
            TStreamData* record = gcbload::ChunkRecord(c);
            if (!record) {
                out->refused = true;
                continue;
            }
            if (bank) SKALib_vBankStreamCallback(record);
            else if (c.id == FourCC("SAL ")) SKALib_vStreamCallback(record);
            else if (c.id == FourCC("SASH")) SAC_vStreamHeaderCallback(record);
            else if (c.id == FourCC("CSAL")) SALLOAD_LoadSalCallbackFE(record);
            else gGolfAllocator.Free(record, 0);
            if (Diag_Count() != before) out->refused = true;
            if (c.id == FourCC("CSAL")) {
                // A later CSAL chunk replaces the earlier library, which is freed first so that
                // only the last one is listed.
                if (out->frontEnd) SKALIB_Free(out->frontEnd);
                out->frontEnd = SALLOAD_AssignSalToCharacter(0);
                if (!out->frontEnd) out->refused = true;
            }
        }
    for (int g = 0; g < 3; ++g) {
        // Labels carry the slot number, as in "global 0"; empty slots are left out.
        if (m->libraries[g]) out->libraries.push_back({"global " + std::to_string(g), m->libraries[g]});
        if (m->patchLists[g].base) out->libraries.push_back({"base " + std::to_string(g), m->patchLists[g].base});
    }
    if (out->frontEnd) out->libraries.push_back({"character", out->frontEnd});
}

}  // namespace animload
