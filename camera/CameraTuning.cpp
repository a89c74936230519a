/*
 * Keeps two allocated records, the camera tuning values and the comic-camera state, each behind a
 * global pointer that is null before its init call, after its close call and when its allocation
 * fails. Readers of the tuning go through CameraTuning_Get, which falls back to the constant
 * defaults, so they work with or without the record. The comic-camera pointer has no such
 * fallback, and its users must test it.
 */
#include "camera/CameraTuning.h"

#include <new>

#include "core/GolfAllocator.h"
#include "platform/base/Diag.h"

CameraTuningVars_t* gCameraTuningVars = nullptr;
ComicCamMgr_t* gComicCamMgr = nullptr;

namespace {

// A block of memory class 1 from the golf allocator (alignment 0, bottom placement).
void* AllocClass1(unsigned long size) {
    // Each tag is given the address of the one before, so all three must stay alive until Alloc
    // returns.
    const QV::TagValuePair memoryClass(QV::kTagMemoryClass, 1);
    const QV::TagValuePair placement(QV::kTagPlacement, 0, &memoryClass);
    const QV::TagValuePair alignment(QV::kTagAlignment, 0, &placement);
    return gGolfAllocator.Alloc(size, alignment);
}

}  // namespace

void CameraTuning_Init() {
    void* block = AllocClass1(sizeof(CameraTuningVars_t));
    if (!block) {
        Diag_Printf("CameraTuning_Init: no memory for the tuning record; the defaults are read instead");
        gCameraTuningVars = nullptr;
        return;
    }
    gCameraTuningVars = new (block) CameraTuningVars_t(kCameraTuningDefaults);
}

void CameraTuning_Close() {
    gGolfAllocator.Free(gCameraTuningVars, 0);
    gCameraTuningVars = nullptr;
}

const CameraTuningVars_t& CameraTuning_Get() {
    return gCameraTuningVars ? *gCameraTuningVars : kCameraTuningDefaults;
}

void ComicCam_InitComicCam() {
    void* block = AllocClass1(sizeof(ComicCamMgr_t));
    if (!block) {
        Diag_Printf("ComicCam_InitComicCam: no memory for the comic-camera record");
        gComicCamMgr = nullptr;
        return;
    }
    gComicCamMgr = new (block) ComicCamMgr_t{0, 0};
}

void ComicCam_CloseComicCam() {
    gGolfAllocator.Free(gComicCamMgr, 0);
    gComicCamMgr = nullptr;
}
