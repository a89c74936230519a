// The movie registry: the host's record of the movie containers it holds.
#pragma once

#include "uiruntime/ZIF.h"

class ZifAnimations {
public:
    static ZifAnimations* InitZifAnimationsManager();
    static void CloseZifAnimationsManager();
    static ZifAnimations* GetZifAnimationsManager();
    static ZifAnimations* sZifAnimations;
};

// Host slot 9: hands a registered movie to the runtime.
void ZifStartLoadAnimation(const char* name, ZifFile* file);
// Host slot 10: makes a registry entry available again and releases its stream data.
void zifFreeAnimation(ZifInfo_t* entry);
// Host slot 24: the entry's rendering unit of an index.
ZifRUFile_t* zifLoadRenderingUnit(ZifInfo_t* entry, int index);
