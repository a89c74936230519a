// The animation pool data: the runtime's per-run tables (action queue, new sprites, handler registrations,
// root display list, interval timers), made at module start and removed at shutdown.
//
// The action ring starts with 256 entries in the pool record (at most 255 pending) and, when full, moves
// into runtime memory twice its size instead of dropping the new entry: a root movie that places more
// clips with frame actions at once than the ring holds (their stops, the function definitions of a
// help box) would otherwise lose the last ones silently. Only when no memory is left for the larger ring
// is the entry dropped, with a diagnostic. Entries that arise during a run outside the stretch it walks
// (put at the front, or queued by its last drain) are released without running. The new-sprite list
// grows past its 384 fixed entries instead of losing one.
#pragma once

#include <cstdint>

#include "platform/base/Ptr32.h"
#include "uiruntime/ZifCIH.h"
#include "uiruntime/ZifValue.h"

struct ZifActionEntry {
    uint32_t kind;  // 0 action, 1 call
    uint32_t input;
    ptr32<void> first;  // action: the word holding the stream; call: the target
    ptr32<ZifValue> second;  // action: the instance; call: the function
    int32_t argCount;
};
static_assert(sizeof(ZifActionEntry) == 20);

struct ZifIntervalTimer {
    int32_t inUse;
    ptr32<ZifValue> function;
    float period;
    float timeLeft;
    int32_t argCount;
    ptr32<ZifValue> args[6];
};

constexpr int32_t kZifActionRing = 256;
constexpr int32_t kZifNewSprites = 384;

struct ZifAnimationPoolData {
    ZifActionEntry ring[kZifActionRing];  // the ring's first storage
    int32_t head;
    int32_t tail;
    ptr32<ZifActionEntry> grownRing;  // the ring once it outgrew its first storage, or null
    int32_t grownCapacity;            // entries in grownRing (0 while the first storage serves)
    int32_t runCursor;                // the entry runActions is at, -1 outside a run
    ptr32<ZifCIH> newSprites[kZifNewSprites];
    int32_t newSpriteCount;
    ptr32<ptr32<ZifCIH>> moreSprites;  // the list past its fixed entries
    int32_t moreCapacity;
    int32_t secondCount;
    ptr32<ZifCIH> second[64];
    int32_t handlerCount;
    ptr32<ZifCIH> handlers[512];
    ZifDisplayList root;
    ZifIntervalTimer timers[64];
    int32_t timerCount;
    int32_t frameWord;

    // The pool with an empty root list, or null without memory.
    static ZifAnimationPoolData* create();
    static void destroy(ZifAnimationPoolData* pool);

    void runActions();
    // Entries the ring can hold (one fewer can be pending) and the entry at index i.
    int32_t ringCapacity() const { return grownCapacity != 0 ? grownCapacity : kZifActionRing; }
    ZifActionEntry& entryAt(int32_t i) { return grownCapacity != 0 ? grownRing.get()[i] : ring[i]; }
    int32_t pendingCount() const { return (tail - head + ringCapacity()) % ringCapacity(); }
    void removeActionFor(ZifCIH* instance);
    void tickIntervalTimers(uint32_t elapsedMs);

    // Queues an action entry (the word holding its stream) for an instance, at the end or the front.
    bool appendAction(uint8_t* streamWord, ZifCIH* instance, bool front);
    // Queues a call of a function on a target at the front.
    bool pushCallFront(ZifCIH* target, ZifValue* function);
    void addNewSprite(ZifCIH* instance);
    void drainNewSprites();
    // Leaves every registration list (new sprites, second list, handler cache).
    void forget(ZifCIH* instance);
    bool inHandlerCache(ZifCIH* instance) const;
};

extern ZifAnimationPoolData* gpPool;

// The root display list's instance at depth `level`, or a level placeholder made for it there; null
// without pool data.
ZifValue* ZifFindLevelInstance(int32_t level);
// Draws the root display list with the global rendering context and a mask operation.
void ZifAnimationPoolData_RenderRoot(int32_t maskOperation);
// Makes the loader, the linker and the pool data (all empty).
void ZifCreateRuntimeLists();
