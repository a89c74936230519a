/*
 * Keeps private copies of the first two images it is handed, filling slot one and then slot two as
 * nStartUpScreensFound counts up. Registering sets the count back to 0, so the next image goes to
 * the first slot again.
 */
#include "savegame/StartupLegal.h"

#include <cstring>

#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "platform/base/Diag.h"

int32_t nStartUpScreensFound;
uint8_t* startup_LegalScreenData;
uint32_t startup_LegalScreenSize;
uint8_t* startup_LegalScreenData2;
uint32_t startup_LegalScreenSize2;

void startup_LoadLegalScreenFromStream(TStreamData* chunk) {
    if (!chunk || nStartUpScreensFound >= 2 || nStartUpScreensFound < 0) return;
    // The copy is rounded up to the next multiple of 128 above the size (an exact multiple gains 128).
    const uint32_t size = chunk->dataSize + 128 - chunk->dataSize % 128;
    const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    const QV::TagValuePair tags(QV::kTagAlignment, 16, &cls);
    auto* copy = static_cast<uint8_t*>(gGolfAllocator.Alloc(size, tags));
    // A failed allocation leaves the count alone, so the next image tries the same slot.
    if (!copy) {
        Diag_Printf("startup: no memory for a legal-screen image of %u bytes", chunk->dataSize);
        return;
    }
    // The kept size is the rounded one: 300 bytes give 384, and the tail is not written here.
    std::memcpy(copy, chunk->data.get(), chunk->dataSize);
    if (nStartUpScreensFound == 0) {
        startup_LegalScreenData = copy;
        startup_LegalScreenSize = size;
    } else {
        startup_LegalScreenData2 = copy;
        startup_LegalScreenSize2 = size;
    }
    ++nStartUpScreensFound;
}

void startup_RegisterStreamClients() { nStartUpScreensFound = 0; }
void startup_UnregisterStreamClients() {}
void startupProcess() {}
