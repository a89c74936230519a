// The created golfer's vitals tables over arbitrary bytes: the first four bytes (little-endian) split the
// rest into a 'CR_V' chunk and a 'CR_B' chunk, handed to their clients between the catalogue module's
// start and close; then every default (by age bracket and gender, by build, the youngest bracket) is
// applied to the current profile and every slider's random value drawn. Shared by the libFuzzer target
// and the corpus replay of the normal test suite.
#pragma once

#include <cstdint>

#include "career/UserManager.h"
#include "createplayer/CrAPApply.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPRandom.h"
#include "createplayer/CrAPVitals.h"
#include "platform/base/Endian.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_crap_vitals {

inline void Run(const uint8_t* in, size_t size) {
    static const bool once = [] {
        fuzz::SetUpOnce();
        if (!USERMgr()->GetTempUserInfoSlot(0)) USERMgr()->OpenOnce();
        USERMgr()->SetCurrentPlayer(0);
        return true;
    }();
    (void)once;
    if (size < 4) return;
    const size_t body = size - 4;
    const size_t split = LoadLittle<uint32_t>(in) < body ? LoadLittle<uint32_t>(in) : body;
    fuzz::Run run;
    FE_CrAPDBMgr()->InitModule();
    if (TStreamData* c = fuzz::Chunk(FourCC("CR_V"), 0, in + 4, split)) FE_CrAP_LoadVitalsSettingsfromStream(c);
    if (TStreamData* c = fuzz::Chunk(FourCC("CR_B"), 0, in + 4 + split, body - split))
        FE_CrAP_LoadVitalsBuildfromStream(c);
    for (int gender = 0; gender < 2; ++gender) {
        for (int age = 0; age < kNumAgeBrackets; ++age) {
            FE_CrAP_SetDefaultsByAge(age, gender);
            FE_CrAP_SetDefaultBuildByAge(age, gender);
        }
        for (int build = 0; build < kNumBuildTypes; ++build) FE_CrAP_SetDefaultsByBuild(build, gender);
    }
    for (int slider = 0; slider <= 72; ++slider)
        for (int age = 0; age < 5; ++age) (void)FE_CrAP_GetRandomSliderValue(slider, age);
    FE_CrAPDBMgr()->CloseModule();
}

}  // namespace fuzz_crap_vitals
