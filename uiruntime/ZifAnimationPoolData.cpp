/*
 * Holds what the UI runtime has to run for its movies: a ring of pending actions, sprites waiting
 * for their first tick, interval timers and the root display list. Streams and calls go into the
 * ring, and runActions works through them with a cursor, ticking the new sprites after each
 * stream. Whatever is stored in these lists holds its own reference, taken on entry and given back
 * on removal, at the end of a run or in destroy. Code that runs in the middle may add or remove
 * entries, so the loops read counts and indices afresh.
 */
#include "uiruntime/ZifAnimationPoolData.h"

#include <cstring>

#include "platform/base/Diag.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifActionInterpreter.h"
#include "uiruntime/ZifDisplayList.h"
#include "uiruntime/ZifFile.h"
#include "uiruntime/ZifObject.h"

using ZifLinked::Ptr;

ZifAnimationPoolData* ZifAnimationPoolData::create() {
    auto* p = static_cast<ZifAnimationPoolData*>(ZifHostAlloc(sizeof(ZifAnimationPoolData)));
    if (p == nullptr) return nullptr;
    std::memset(static_cast<void*>(p), 0, sizeof(ZifAnimationPoolData));
    // No run is in progress at -1. GrowRing moves the cursor only when it is 0 or above, so the
    // zero left by memset would pass for a running entry.
    p->runCursor = -1;
    p->root.state = ZifDisplayListState::create();
    if (p->root.state == nullptr) {
        ZifHostFreeSize(p, sizeof(ZifAnimationPoolData));
        return nullptr;
    }
    return p;
}

// Gives back the references of every list before freeing its storage. The overflow arrays come
// from separate allocations and are freed on their own.
void ZifAnimationPoolData::destroy(ZifAnimationPoolData* pool) {
    if (pool == nullptr) return;
    for (int32_t i = 0; i < pool->secondCount; ++i) ZifRelease(pool->second[i]);
    pool->secondCount = 0;
    for (auto& t : pool->timers) {
        for (int32_t a = t.argCount - 1; a >= 0; --a) ZifRelease(t.args[a]);
        if (t.inUse != 0) ZifRelease(t.function);
        t = ZifIntervalTimer{};
    }
    // Pending entries hold references too.
    for (int32_t i = pool->head; i != pool->tail; i = (i + 1) % pool->ringCapacity()) {
        ZifActionEntry& e = pool->entryAt(i);
        // A stream entry (kind 0) holds only its instance, since first is a stream address and not
        // a value. A call entry holds both target and function.
        if (e.kind == 0) ZifRelease(e.second);
        else {
            ZifRelease(PtrOf<ZifValue>(e.first.raw()));
            ZifRelease(e.second);
        }
    }
    pool->head = pool->tail = 0;
    if (pool->grownRing.raw() != 0) ZifHostFree(pool->grownRing.get());
    ZifDisplayListOps::destroy(pool->root);
    for (int32_t i = 0; i < pool->handlerCount; ++i) ZifRelease(pool->handlers[i]);
    pool->handlerCount = 0;
    for (int32_t i = 0; i < pool->newSpriteCount; ++i)
        ZifRelease(i < kZifNewSprites ? pool->newSprites[i].get() : pool->moreSprites.get()[i - kZifNewSprites].get());
    if (pool->moreSprites.raw() != 0) ZifHostFree(pool->moreSprites.get());
    ZifHostFreeSize(pool, sizeof(ZifAnimationPoolData));
}

// Moves the pending entries into a ring twice as large, in order from index 0; the running cursor follows.
// False (with a diagnostic) when no runtime memory is left for it.
static bool GrowRing(ZifAnimationPoolData* pool) {
    // The ring counts as full with one slot still free, because head equal to tail means empty.
    const int32_t capacity = pool->ringCapacity();
    const int32_t grown = capacity * 2;
    auto* entries = static_cast<ZifActionEntry*>(ZifHostAlloc(sizeof(ZifActionEntry) * size_t(grown)));
    if (entries == nullptr) {
        Diag_Printf("ZifAnimationPoolData: action queue full (%d pending) and no runtime memory to grow it; "
                    "an action is dropped",
                    pool->pendingCount());
        return false;
    }
    const int32_t n = pool->pendingCount();
    for (int32_t k = 0; k < n; ++k) entries[k] = pool->entryAt((pool->head + k) % capacity);
    // The cursor becomes its distance from head, the index its entry now has. With 8 slots, head 6
    // and cursor 1, (1 - 6 + 8) % 8 gives 3, and entries[3] was copied from slot (6 + 3) % 8 = 1.
    if (pool->runCursor >= 0) pool->runCursor = (pool->runCursor - pool->head + capacity) % capacity;
    if (pool->grownRing.raw() != 0) ZifHostFree(pool->grownRing.get());
    pool->grownRing = entries;
    pool->grownCapacity = grown;
    pool->head = 0;
    pool->tail = n;
    return true;
}

// Queues a stream for an instance, at the back or before the current head. The instance is held
// only once the entry is stored, so a false return leaves its count unchanged.
bool ZifAnimationPoolData::appendAction(uint8_t* streamWord, ZifCIH* instance, bool front) {
    ZifActionEntry e;
    e.kind = 0;
    e.input = 0;
    e.first = streamWord;
    e.second = instance;
    e.argCount = 0;
    if ((tail + 1) % ringCapacity() == head && !GrowRing(this)) return false;
    if (front) {
        // Adding the capacity keeps the remainder from going negative: with 8 slots, head 0 steps
        // back to 7.
        head = (head + ringCapacity() - 1) % ringCapacity();
        entryAt(head) = e;
    } else {
        entryAt(tail) = e;
        tail = (tail + 1) % ringCapacity();
    }
    ZifHold(instance);
    return true;
}

bool ZifAnimationPoolData::pushCallFront(ZifCIH* target, ZifValue* function) {
    if ((tail + 1) % ringCapacity() == head && !GrowRing(this)) return false;
    head = (head + ringCapacity() - 1) % ringCapacity();
    // Taken after GrowRing, which can replace the storage this reference points into.
    ZifActionEntry& e = entryAt(head);
    e.kind = 1;
    e.input = 0;
    // The address goes through void and is read back as a ZifValue, so the ZifValue part has to
    // stay at the start of ZifCIH.
    e.first = static_cast<void*>(target);
    e.second = function;
    e.argCount = 0;
    ZifHold(target);
    ZifHold(function);
    return true;
}

// The first kZifNewSprites entries lie in the pool itself and later ones in an overflow array that
// starts at 128 and doubles. When it cannot grow, the sprite is neither stored nor held.
void ZifAnimationPoolData::addNewSprite(ZifCIH* instance) {
    if (newSpriteCount < kZifNewSprites) {
        newSprites[newSpriteCount++] = instance;
    } else {
        const int32_t k = newSpriteCount - kZifNewSprites;
        if (k >= moreCapacity) {
            const int32_t capacity = moreCapacity == 0 ? 128 : moreCapacity * 2;
            auto* grown = static_cast<ptr32<ZifCIH>*>(ZifHostAlloc(sizeof(ptr32<ZifCIH>) * size_t(capacity)));
            if (grown == nullptr) {
                Diag_Printf("ZifAnimationPoolData: no runtime memory past %d new sprites; one is not ticked",
                            newSpriteCount);
                return;
            }
            if (moreSprites.raw() != 0) {
                // The raw copy moves the references along with the pointers, so no counts change.
                std::memcpy(grown, moreSprites.get(), sizeof(ptr32<ZifCIH>) * size_t(moreCapacity));
                ZifHostFree(moreSprites.get());
            }
            moreSprites = grown;
            moreCapacity = capacity;
        }
        moreSprites.get()[k] = instance;
        ++newSpriteCount;
    }
    ZifHold(instance);
}

void ZifAnimationPoolData::drainNewSprites() {
    // Ticks may add sprites: the list is walked by index up to its current count.
    for (int32_t i = 0; i < newSpriteCount; ++i) {
        ZifCIH* s = i < kZifNewSprites ? newSprites[i].get() : moreSprites.get()[i - kZifNewSprites].get();
        // Only a sprite still at frame -1 is ticked, so one that has already moved on to a frame
        // is not advanced a second time.
        if (s != nullptr && s->getIsDefined() && s->getVtblIndex() == kZifTypeSprite && s->inst.raw() != 0 &&
            s->sprite()->currentFrame == -1)
            s->tick();
    }
    const int32_t n = newSpriteCount;
    // The count is zeroed and each slot emptied before its release, so a forget reached from a
    // release finds no entry to release again.
    newSpriteCount = 0;
    for (int32_t i = 0; i < n; ++i) {
        ptr32<ZifCIH>& slot = i < kZifNewSprites ? newSprites[i] : moreSprites.get()[i - kZifNewSprites];
        ZifCIH* s = slot;
        slot = nullptr;
        ZifRelease(s);
    }
}

bool ZifAnimationPoolData::inHandlerCache(ZifCIH* instance) const {
    for (int32_t i = 0; i < handlerCount; ++i)
        if (handlers[i].get() == instance) return true;
    return false;
}

// Takes the instance out of three lists, at most one entry from each. The last entry fills the
// gap, so order is not kept. Each list has its own reference, which keeps the instance alive until
// that list's release.
void ZifAnimationPoolData::forget(ZifCIH* instance) {
    for (int32_t i = 0; i < handlerCount; ++i)
        if (handlers[i].get() == instance) {
            handlers[i] = handlers[handlerCount - 1].get();
            handlers[--handlerCount] = nullptr;
            ZifRelease(instance);
            break;
        }
    for (int32_t i = 0; i < secondCount; ++i)
        if (second[i].get() == instance) {
            second[i] = second[secondCount - 1].get();
            second[--secondCount] = nullptr;
            ZifRelease(instance);
            break;
        }
    for (int32_t i = 0; i < newSpriteCount; ++i) {
        ptr32<ZifCIH>& slot = i < kZifNewSprites ? newSprites[i] : moreSprites.get()[i - kZifNewSprites];
        if (slot.get() != instance) continue;
        const int32_t last = newSpriteCount - 1;
        ptr32<ZifCIH>& lastSlot = last < kZifNewSprites ? newSprites[last] : moreSprites.get()[last - kZifNewSprites];
        slot = lastSlot.get();
        lastSlot = nullptr;
        --newSpriteCount;
        ZifRelease(instance);
        break;
    }
}

// Removes the first stream entry of the instance, counted from head. Call entries stay, even when
// the instance is their target.
void ZifAnimationPoolData::removeActionFor(ZifCIH* instance) {
    const int32_t cap = ringCapacity();
    for (int32_t i = head; i != tail; i = (i + 1) % cap) {
        ZifActionEntry& e = entryAt(i);
        if (e.kind != 0 || e.second.get() != instance) continue;
        ZifRelease(instance);
        if (i == head) {
            head = (head + 1) % cap;
        } else if (i < tail) {
            // The gap is closed from the side that does not cross the wrap. With 8 slots, head 6
            // and tail 3, removing slot 1 moves slot 2 down and tail becomes 2.
            for (int32_t k = i; k + 1 < tail; ++k) entryAt(k) = entryAt(k + 1);
            --tail;
        } else {
            // Here the entry lies in the part before the wrap. In the same ring, removing slot 7
            // moves slot 6 up and head becomes 7.
            for (int32_t k = i; k > head; --k) entryAt(k) = entryAt(k - 1);
            head = (head + 1) % cap;
        }
        return;
    }
}

void ZifAnimationPoolData::runActions() {
    ZifActionInterpreter& in = gZifActionInterpreter;
    runCursor = head;
    // Tail is read again on each pass, so actions appended by a running action still run in this
    // call. Entries that have run stay in the ring, with their references, until the loop ends.
    while (runCursor != tail) {
        const int32_t tailBefore = tail;
        const int32_t capacityBefore = ringCapacity();
        // A copy, because the action may grow the ring and free the old storage, or shift entries.
        ZifActionEntry e = entryAt(runCursor);
        if (e.kind == 0) {
            auto* instance = static_cast<ZifCIH*>(e.second.get());
            if (instance != nullptr && instance->getIsDefined() && !instance->isLevelInst())
                ZifActionInterpreter::runStream(Ptr(static_cast<uint8_t*>(e.first.get())), instance, -1);
            // Sprites the stream placed get their first tick before the next action runs.
            drainNewSprites();
        } else {
            ZifValue* target = PtrOf<ZifValue>(e.first.raw());
            in.thisStack.push(target);
            ZifActionInterpreter::callFunction(target, e.second, e.argCount);
            in.thisStack.pop();
            // Drops the one result that callFunction leaves on the value stack.
            in.stack.pop();
        }
        const int32_t cap = ringCapacity();
        // Entries removed meanwhile moved the tail back: the cursor follows. (A ring that grew meanwhile
        // has its cursor moved with the entries already.)
        if (cap == capacityBefore) {
            // The wrapped difference is small when tail moved back and large when it moved
            // forward. With 8 slots, tail going from 5 to 4 gives 1 and the cursor steps back;
            // from 5 to 6 gives 7 and it stays.
            const int32_t removed = (tailBefore - tail + cap) % cap;
            if (removed > 0 && removed < cap / 2) runCursor = (runCursor - removed + cap) % cap;
        }
        runCursor = (runCursor + 1) % cap;
    }
    runCursor = -1;
    drainNewSprites();
    for (int32_t i = head; i != tail; i = (i + 1) % ringCapacity()) {
        ZifActionEntry& e = entryAt(i);
        if (e.kind == 0) ZifRelease(e.second);
        else {
            ZifRelease(PtrOf<ZifValue>(e.first.raw()));
            ZifRelease(e.second);
        }
    }
    head = tail = 0;
}

void ZifAnimationPoolData::tickIntervalTimers(uint32_t elapsedMs) {
    // Counts the timers in use met so far, so the walk stops after the last one without visiting
    // the remaining slots.
    int32_t seen = 0;
    for (auto& t : timers) {
        if (seen >= timerCount) break;
        if (t.inUse == 0) continue;
        ++seen;
        t.timeLeft -= static_cast<float>(elapsedMs);
        // A timer fires only below zero; exactly 0 waits for the next call.
        if (!(t.timeLeft < 0.0f)) continue;
        ZifValue* f = t.function;
        auto* sf = f != nullptr && f->getIsDefined() && f->getVtblIndex() == kZifTypeScriptFunction
                       ? static_cast<ZifScriptFunction*>(f)
                       : nullptr;
        ZifValue* owner = sf != nullptr ? sf->owner.get() : nullptr;
        if (sf != nullptr && sf->frameStack.raw() != 0 && owner != nullptr && owner->getIsDefined() &&
            owner->getVtblIndex() != kZifTypeLevel) {
            if (t.argCount == 0) {
                ZifActionInterpreter::callFunction(owner, f, -1);
            } else {
                // Pushed last to first, so that the first argument ends on top as callFunction
                // expects. The stack takes its own references, and the timer keeps its arguments
                // for the next firing.
                for (int32_t a = t.argCount - 1; a >= 0; --a) {
                    gZifActionInterpreter.stack.push(ZifActionInterpreter::resolveOperand(t.args[a]));
                }
                ZifActionInterpreter::callFunction(owner, f, t.argCount);
            }
            gZifActionInterpreter.stack.pop();
            // Adding the period keeps the overshoot, and a timer fires at most once per call. With
            // 30 ms left, a period of 100 and 250 elapsed, it reaches -220, fires, and stands at
            // -120, so it fires again next time.
            t.timeLeft += t.period;
        } else {
            for (int32_t a = t.argCount - 1; a >= 0; --a) ZifRelease(t.args[a]);
            ZifRelease(f);
            t = ZifIntervalTimer{};
            // Both counts drop together, so the timers after this one are still reached: with 3
            // timers and seen at 2, they become 2 and 1.
            --timerCount;
            --seen;
        }
    }
}

// Finds the instance at a level of the root list, or makes an empty holder there. Null means no
// pool, no list state or no memory. The caller gets no reference of its own, as the one taken here
// belongs to the list.
ZifValue* ZifFindLevelInstance(int32_t level) {
    if (gpPool == nullptr || gpPool->root.state == nullptr) return nullptr;
    ZifDisplayListState* state = gpPool->root.state;
    ZifCIH *previous = nullptr, *found = nullptr;
    state->findInst(level, nullptr, &previous, &found);
    if (found != nullptr) return found;
    ZifCIH* holder = ZifCIH::create(kZifTypeLevel);
    if (holder == nullptr) return nullptr;
    holder->depth = level;
    ZifHold(holder);
    // The holder takes over previous's old successor before previous->next is overwritten, or the
    // rest of the list would be lost.
    holder->prev = previous;
    holder->next = previous->next.get();
    if (previous->next.raw() != 0) previous->next->prev = holder;
    previous->next = holder;
    return holder;
}

// Draws the root display list, and does nothing until both the pool and the rendering context
// exist.
void ZifAnimationPoolData_RenderRoot(int32_t maskOperation) {
    if (gpPool == nullptr || gpRenderingContext == nullptr) return;
    ZifDisplayListOps::render(gpPool->root, *gpRenderingContext, maskOperation);
}
