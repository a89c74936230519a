// Runs of the cut-scene database's readers over arbitrary bytes: shared by the libFuzzer target and the
// corpus replay in the normal test suite.
//
//   cutscene_db: a 4-byte big-endian size n, then n bytes of 'CS_D' records, then the 'CS_S' name table.
//   Both chunks are handed to their clients; every record's names are looked up and its camera, location,
//   female clip and animation record read.
#pragma once

#include <cstdint>
#include <cstring>

#include "anim/CharacterState.h"
#include "character/CutSceneDB.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_cutscene {

inline void Run(const uint8_t* in, size_t size) {
    fuzz::SetUpOnce();
    fuzz::Run run;
    // A database of the run's own; the program's one comes back afterwards.
    CutSceneDBManager* const program = CutSceneDBManager::ms_Singleton;
    CutSceneDBManager db;
    size_t n = 0;
    if (size >= 4) n = (size_t(in[0]) << 24) | (size_t(in[1]) << 16) | (size_t(in[2]) << 8) | in[3];
    const uint8_t* body = size >= 4 ? in + 4 : in;
    const size_t rest = size >= 4 ? size - 4 : 0;
    if (n > rest) n = rest;
    if (TStreamData* d = fuzz::Chunk(0x43535F44, 0, body, n)) CutSceneDBManager::DBStreamCallback(d);
    if (TStreamData* s = fuzz::Chunk(0x43535F53, 0, body + n, rest - n)) CutSceneDBManager::SymbolStreamCallback(s);
    size_t sum = 0;
    for (int32_t i = -1; i <= db.GetRecordCount(); ++i) {
        db.SetCurrentCutScene(i);
        sum += std::strlen(db.GetCurrentName());
        sum += size_t(db.GetCameraType(i) + db.GetLocation(i));
        sum += db.IsUsingFemaleAnim(i, 1) ? 1 : 0;
        CutsceneAnimRecord r;
        if (db.GetAnimRecord(&r))
            for (const auto& name : r.names) sum += std::strlen(name);
    }
    (void)sum;
    db.Shutdown();
    CutSceneDBManager::ms_Singleton = program;
}

}  // namespace fuzz_cutscene
