// The driver's start-up, its per-frame steps and its report hook.
#include <cstring>

#include "audio/Aud.h"
#include "audio/SndWrapper.h"
#include "platform/base/Diag.h"

namespace {

AudReportHook sReportHook = nullptr;
uint8_t* sListeners = nullptr;  // the two listener records

}  // namespace

// Null turns reporting off: Aud_Report then drops what it is given.
void Aud_SetReportHook(AudReportHook hook) {
    sReportHook = hook;
}

void Aud_Report(const AudReport& report) {
    if (sReportHook) sReportHook(report);
}

// The sound wrapper comes up first, then the memory stack, because the instances, listeners and
// emitters below are all taken from that stack. The first step that fails ends the start-up with
// false.
bool Aud_InitOnce(uint8_t) {
    if (!SND_WRAPPER_InitOnce()) return false;
    if (!AudMemStack_Init()) return false;
    for (float& a : gSubmixAttns) a = 1.0f;
    gSubMixMutes = 0;
    gpStmFileHdr = nullptr;
    gpSesGlobal = gpSesLocal = nullptr;
    gSesStates = 0;
    for (TSNDBank*& b : spManagedBankData) b = nullptr;
    spTempInstrHeader = nullptr;
    gAudInstances = static_cast<TEmitInst*>(AudMemStack_AllocTop(kAudEmitters * sizeof(TEmitInst)));
    if (!gAudInstances) return false;
    std::memset(static_cast<void*>(gAudInstances), 0, kAudEmitters * sizeof(TEmitInst));
    Trk_InitModule();
    // Trk_InitModule returns nothing, so a null pool is how its failure shows here.
    if (!gPerfPool) return false;
    sListeners = static_cast<uint8_t*>(AudMemStack_AllocTop(2 * 64));
    if (!sListeners) return false;
    std::memset(sListeners, 0, 2 * 64);
    ResetModule();
    gAudEmitters = static_cast<TAudEmitter_S*>(AudMemStack_AllocTop(kAudEmitters * sizeof(TAudEmitter_S)));
    if (!gAudEmitters) return false;
    Aud_EmiInitOnce();
    return true;
}

// Voices are reset while the driver's blocks still exist; the blocks go back before the stack
// itself is closed, and the wrapper goes last.
void Aud_ExitOnce() {
    ResetModule();
    AudMemStack_Free(sListeners);
    AudMemStack_Free(gPerfPool);
    AudMemStack_Free(gAudInstances);
    AudMemStack_Free(gAudEmitters);
    if (gpStmFileHdr) AudMemStack_Free(gpStmFileHdr);
    sListeners = nullptr;
    gPerfPool = nullptr;
    gAudInstances = nullptr;
    gAudEmitters = nullptr;
    // Clearing the pool also clears its ready flag, so Aud_DriverCycle stops after the stream
    // service.
    gAudEmitPool = TAudEmitPool{};
    // Both lists become empty but keep their capacity of kAudPerfs.
    gPerfList[0] = gPerfList[1] = TPerfList{nullptr, nullptr, kAudPerfs, 0};
    gpStmFileHdr = nullptr;
    gpSesGlobal = gpSesLocal = nullptr;
    gSesStates = 0;
    AudMemStack_Close();
    SND_WRAPPER_ExitOnce();
}

void Aud_DriverCycle(uint8_t gameAudioReady) {
    if (SND_WRAPPER_IsEnabled()) ServiceStreams();
    // Streams have been serviced by this point, even when the game audio is not ready.
    if (!gameAudioReady || !(gAudEmitPool.flags & 1)) return;
    TAudEmitter_S* next = nullptr;
    for (TAudEmitter_S* e = gAudEmitPool.activeHead; e; e = next) {
        // Read before the update, so the walk can go on if the update takes e off the active list.
        next = e->next.get();
        TEmitInst* inst = e->instance.get();
        Emi_UpdInstance(e->index, inst->ons, inst->offs, inst->requests, &inst->listenerPos[0][0], inst->changes);
        // The on, off and change bits are handed over once, then cleared; the request words stay
        // as they are.
        inst->ons = inst->offs = 0;
        inst->changes = 0;
        if (e->posType == kAudPosTracked) Aud_EmiSet3DPos(e->index, nullptr, nullptr, e->spare);
    }
    Trk_Cycle();
    Voc_Cycle();
}
