// The movie side of the public runtime API: advancing the movies, loading a movie into a level,
// completing a host load and shutting the movie side down.
#include <cstring>

#include "platform/base/Diag.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifActionInterpreter.h"
#include "uiruntime/ZifAnimationPoolData.h"
#include "uiruntime/ZifDisplayList.h"
#include "uiruntime/ZifFile.h"
#include "uiruntime/ZifObject.h"

bool gZifRuntimeInitialised = false;
ZifAnimationPoolData* gpPool = nullptr;

namespace {

constexpr int kPinnedFiles = 64;

// The first entry of the root list when it is a defined loaded movie.
ZifCIH* RootMovie() {
    if (gpPool == nullptr || gpPool->root.state == nullptr) return nullptr;
    ZifCIH* first = gpPool->root.state->first();
    return first != nullptr && first->getIsDefined() && first->getVtblIndex() == kZifTypeLoadedMovie &&
                   first->inst.raw() != 0
               ? first
               : nullptr;
}

}  // namespace

void ZifCreateRuntimeLists() {
    gpLoader = ZifLoader::create();
    gpLinker = ZifLinker::create();
    gpPool = ZifAnimationPoolData::create();
    if (gpLoader == nullptr || gpLinker == nullptr || gpPool == nullptr)
        Diag_Printf("ZIF: no runtime memory for the loader, linker or pool data; movies will not play");
}

int _tick(uint32_t milliseconds) {
    ZifCIH* root = RootMovie();
    if (root == nullptr) return 0;
    auto* data = static_cast<ZifCharacterAnimationInst*>(root->inst.get());
    uint32_t period = ZifLinked::Word(data->character.get() + 36);
    if (period == 0) period = 1;  // a period of 0 would never use up the time
    uint32_t accumulated = milliseconds + data->accumulatedTime;
    bool ran = false;
    while (accumulated >= period) {
        // Actions queued since the last tick (a frame the game jumped to between updates) run before the
        // timelines advance, so a stop in that frame holds it there instead of the clip playing on into
        // the next frame first.
        gpPool->runActions();
        gpPool->tickIntervalTimers(period);
        for (ZifCIH* e = gpPool->root.state->first(); e != nullptr;) {
            ZifHold(e);
            if (e->isSpriteLike()) e->tick();
            ZifCIH* next = e->next;
            ZifRelease(e);
            e = next;
        }
        gpPool->runActions();
        if (gpLinker != nullptr) gpLinker->Update();
        accumulated -= period;
        ran = true;
        if (RootMovie() != root) return 1;
    }
    data->accumulatedTime = accumulated;
    return ran ? 1 : 0;
}

void ZifUpdate(uint32_t milliseconds) {
    // Every loaded file is held while the movies run, so none is destroyed under them.
    ZifFile* pinned[kPinnedFiles];
    int count = 0;
    ZifFile** pins = pinned;
    int capacity = kPinnedFiles;
    if (gpLoader != nullptr) {
        for (ZifLoaderNode* n = gpLoader->head; n != nullptr; n = n->next) {
            if (count == capacity) {
                auto* grown = static_cast<ZifFile**>(ZifHostAlloc(sizeof(ZifFile*) * size_t(capacity) * 2));
                if (grown == nullptr) break;
                std::memcpy(grown, pins, sizeof(ZifFile*) * size_t(count));
                if (pins != pinned) ZifHostFree(pins);
                pins = grown;
                capacity *= 2;
            }
            ZifFile::AddRef(n->file);
            pins[count++] = n->file;
        }
    }
    if (RootMovie() != nullptr)
        _tick(milliseconds);
    else if (gpLinker != nullptr)
        gpLinker->Update();
    ZifActionInterpreter::clearRegisters();
    for (int i = 0; i < count; ++i) ZifFile::Release(pins[i]);
    if (pins != pinned) ZifHostFree(pins);
}

bool ZifRootMoviePlaying() { return RootMovie() != nullptr; }

void ZifLoadAnimation(const char* file, const char* target) {
    if (gpLinker == nullptr) return;
    ZifUtf8String f(file), t(target);
    gpLinker->Load(f.c_str(), t.c_str());
}

void ZifCompleteAnimationAsyncLoad(ZifFile* file, void* movieData, void* constFile, ZifInfo_t* hostHandle) {
    if (gpLoader == nullptr || file == nullptr) return;
    ZifFile::AddRef(file);
    gpLoader->CompleteLoad(file, static_cast<uint8_t*>(movieData), static_cast<uint8_t*>(constFile), hostHandle);
    ZifFile::Release(file);
}

void ZifShutdown(int flag) {
    ZifAnimationPoolData::destroy(gpPool);
    gpPool = nullptr;
    ZifLinker::destroy(gpLinker);
    gpLinker = nullptr;
    ZifLoader::destroy(gpLoader);
    gpLoader = nullptr;
    ZifValueShutdown(flag);
    ZifForgetFailedWrites();
    gZifRuntimeInitialised = false;
}
