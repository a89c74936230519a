/*
 * Runs the life of clips on the display list: creation, frame advance, events, drawing and
 * teardown. tick moves the playhead, applies the frame's controls, queues its actions in gpPool to
 * run later, and then ticks the children; jumpToFrame rebuilds the list when the target is not the
 * next frame. Teardown has two stages: __delete empties a clip but keeps its record, and __dec
 * frees the record with the last reference. Scripts and frame controls may remove the clip they
 * run on, so the methods hold references and test the clip's type again afterwards.
 */
#include "uiruntime/ZifCIH.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "platform/base/Diag.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifActionInterpreter.h"
#include "uiruntime/ZifAnimationPoolData.h"
#include "uiruntime/ZifDisplayList.h"
#include "uiruntime/ZifFile.h"
#include "uiruntime/ZifMovieData.h"
#include "uiruntime/ZifObject.h"
#include "uiruntime/ZifRenderer.h"

using ZifLinked::Ptr;
using ZifLinked::Word;

namespace {

// Entry k here belongs to entry k of kHandlerMasks, and queueClipEvents walks both with a fixed
// count of 7, so a new handler means changing all three places.
const char* const kHandlerNames[] = {"onEnterFrame", "onPress", "onRelease", "onReleaseOutside", "onLoad",
                                     "onUnload", "onData"};
const uint32_t kHandlerMasks[] = {0x2, 0x400, 0x800, 0x1000, 0x1, 0x4, 0x100};

void DestroyMembers(ZifCharacterInst* data) {
    if (ZifNativeHash* m = data->members) {
        m->destroy();
        ZifHostFreeSize(m, sizeof(ZifNativeHash));
        data->members = nullptr;
    }
}

// Cancels the interval timers whose script function was defined by a character of the movie whose root
// record is given.
void CancelMovieTimers(uint8_t* root) {
    // The caller has checked gpPool. A timer goes when its function's character is the root record
    // itself or is owned by it; this has to happen while the movie's file is still held, because
    // the owner is read from the character.
    for (auto& t : gpPool->timers) {
        if (t.inUse == 0) continue;
        ZifValue* f = t.function;
        if (f == nullptr || f->getVtblIndex() != kZifTypeScriptFunction) continue;
        auto* character = static_cast<uint8_t*>(static_cast<ZifScriptFunction*>(f)->character.get());
        if (character == nullptr || (character != root && ZifLinked::Owner(character) != root)) continue;
        for (int32_t a = t.argCount - 1; a >= 0; --a) ZifRelease(t.args[a]);
        ZifRelease(f);
        t = ZifIntervalTimer{};
        --gpPool->timerCount;
    }
}

}  // namespace

ZifCIH* ZifCIH::create(uint32_t type) {
    void* m = ZifHostAlloc(sizeof(ZifCIH));
    if (m == nullptr) return nullptr;
    std::memset(m, 0, sizeof(ZifCIH));
    auto* h = static_cast<ZifCIH*>(m);
    h->header = ZifValue::Header(type, true);
    // The zero fill above suits the pointers, but an all-zero matrix or colour transform would
    // make the clip vanish, so both start as identity.
    h->matrix = gIdentityMatrix;
    h->cxform = gIdentityCXForm;
    return h;
}

ZifCharacterAnimationInst* ZifCharacterAnimationInst::Create(ZifFile* file) {
    void* m = ZifHostAlloc(sizeof(ZifCharacterAnimationInst));
    if (m == nullptr) return nullptr;
    std::memset(m, 0, sizeof(ZifCharacterAnimationInst));
    auto* d = static_cast<ZifCharacterAnimationInst*>(m);
    d->clipDepth = -1;
    d->placementFrame = 0;
    d->character = file->root.get();
    auto* members = static_cast<ZifNativeHash*>(ZifHostAlloc(sizeof(ZifNativeHash)));
    // Without memory for the member table the instance is still made, with members left null; code
    // that looks up members has to test for that.
    if (members != nullptr) members->init(4);
    d->members = members;
    d->flags = kZifSpritePlaying;
    d->displayList.state = ZifDisplayListState::create();
    d->accumulatedTime = 0;
    // The instance keeps its own reference to the file, because character points at the file's
    // root record. __delete gives it back.
    ZifFile::AddRef(file);
    d->file = file;
    return d;
}

uint8_t* ZifCIH::movie() const {
    if (!isSpriteLike()) return nullptr;
    uint8_t* c = inst->character;
    return c != nullptr ? c + 8 : nullptr;
}

ZifNativeHash* ZifCIH::getInstanceMembers() { return inst.raw() != 0 ? inst->members.get() : nullptr; }
ZifCIH* ZifCIH::getParent() { return parent.get(); }


// Appends the actions of one frame in the order of its items. A frame outside the movie queues
// nothing.
void ZifQueueFrameActions(ZifCIH* instance, uint8_t* movie, int32_t frame) {
    if (gpPool == nullptr || movie == nullptr || frame < 0 || static_cast<uint32_t>(frame) >= ZifLinked::FrameCount(movie))
        return;
    uint32_t count = 0;
    uint8_t* items = ZifLinked::FrameItems(movie, frame, &count);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* item = Ptr(items + 4 * i);
        // The first word of an item is its kind and the next one holds the action stream. The
        // address of that second word is queued, not its value, as ZifActionEntry expects.
        if (Word(item) == kZifItemAction) gpPool->appendAction(item + 4, instance, false);
    }
}

void ZifCIH::tick() {
    if (!isSpriteLike()) return;
    if (procedural.raw() != 0 && procedural.get()[11] < 0.5f) return;  // hidden by a script: frozen
    ZifSpriteInst* s = sprite();
    uint8_t* mv = movie();
    const int32_t frames = static_cast<int32_t>(ZifLinked::FrameCount(mv));
    // Frame controls and the children's ticks can drop the last other reference to this clip; the
    // hold keeps the record alive until the matching release on both ways out.
    ZifHold(this);
    bool frameStep = (s->flags & kZifSpritePlaying) != 0;
    if (frameStep) {
        s->currentFrame = s->ownsCharacter != 0 ? 0 : s->currentFrame + 1;
        // A clip with a single frame would step from 0 to 1. It is put back to 0 without a frame
        // step, so its controls and actions are not repeated on every tick.
        if (s->currentFrame == 1 && frames == 1) {
            s->currentFrame = 0;
            frameStep = false;
        } else if (s->currentFrame >= frames) {
            // Past the end, the playhead goes back to the last real frame before the loop to 0.
            // With 10 frames it goes 9, 10, 9 and then 0; if the jump finds no memory, the clip
            // remains on frame 9.
            s->currentFrame = s->currentFrame - 1;
            jumpToFrame(0);
            // This branch returns early, so the children are ticked here and not by the loop at
            // the end.
            for (ZifCIH* c = s->displayList.state != nullptr ? s->displayList.state->first() : nullptr; c != nullptr;) {
                ZifCIH* next = c->next;
                if (c->isSpriteLike()) c->tick();
                c = next;
            }
            ZifRelease(this);
            return;
        }
    }
    if (frameStep) {
        ZifMovieOps::doFrameControls(mv, &s->displayList, this, s->currentFrame);
        ZifQueueFrameActions(this, mv, s->currentFrame);
    }
    // The frame controls may have emptied the clip and freed the data s points to, so the type is
    // asked again and sprite() is read afresh from here on.
    if (isSpriteLike() && (sprite()->flags & kZifSpriteLoadPending) != 0) {
        sprite()->flags &= ~kZifSpriteLoadPending;
        queueClipEvents(kZifEventLoad, nullptr, true);
    }
    if (isSpriteLike() && sprite()->displayList.state != nullptr) {
        for (ZifCIH* c = sprite()->displayList.state->first(); c != nullptr;) {
            // The hold keeps the child's record readable after its tick, so next can be taken
            // afterwards and reflects changes the tick made to the list.
            ZifHold(c);
            if (c->isSpriteLike()) c->tick();
            ZifCIH* next = c->next;
            ZifRelease(c);
            c = next;
        }
    }
    ZifRelease(this);
}

// Moves the playhead without ticking children. A jump to the current frame or outside the movie
// does nothing, not even queue actions.
void ZifCIH::jumpToFrame(int32_t frame) {
    if (!isSpriteLike()) return;
    ZifSpriteInst* s = sprite();
    uint8_t* mv = movie();
    const int32_t frames = static_cast<int32_t>(ZifLinked::FrameCount(mv));
    if (frame < 0 || frame >= frames || frame == s->currentFrame) return;
    // The next frame builds on what is already on the list, so its own controls are enough. Going
    // from 2 to 3 applies frame 3 alone; going from 9 to 3 replays 0, 1, 2 and 3 below.
    if (frame == s->currentFrame + 1) {
        s->currentFrame = frame;
        ZifMovieOps::doFrameControls(mv, &s->displayList, this, frame);
    } else {
        ZifDisplayListState* fresh = ZifDisplayListState::create();
        auto* scratch = static_cast<ZifNativeHash*>(ZifHostAlloc(sizeof(ZifNativeHash)));
        // Both allocations are settled before anything is exchanged, so on failure the clip keeps
        // its list, members and playhead.
        if (fresh == nullptr || scratch == nullptr) {
            Diag_Printf("ZifCIH: no runtime memory to rebuild a clip at frame %d", frame);
            ZifDisplayListState::destroy(fresh);
            if (scratch != nullptr) ZifHostFreeSize(scratch, sizeof(ZifNativeHash));
            return;
        }
        scratch->init(4);
        ZifDisplayListState* own = s->displayList.state;
        ZifNativeHash* ownMembers = s->members;
        // The replay works on an empty list and a scratch member table, leaving the clip's own
        // ones untouched until they are put back and mergeState brings the two together. The
        // scratch pair is handed to mergeState and not used here again.
        s->displayList.state = fresh;
        s->members = scratch;
        for (int32_t f = 0; f <= frame && f < frames; ++f) {
            s->currentFrame = f;
            ZifMovieOps::doFrameControls(mv, &s->displayList, this, f);
        }
        s->currentFrame = frame;
        s->displayList.state = own;
        s->members = ownMembers;
        ZifDisplayListOps::mergeState(s->displayList, fresh, scratch, ownMembers);
    }
    // Only the target frame's actions are queued; those of the frames replayed on the way are not.
    ZifQueueFrameActions(this, mv, frame);
}

// The branches compare mask for equality, so events must be passed one at a time: a combined mask
// would miss the special cases and fall to the last branch.
void ZifCIH::queueClipEvents(uint32_t mask, void*, bool withHandlers) {
    if (isSpriteLike() && sprite()->clipActions.raw() != 0) {
        uint8_t* set = sprite()->clipActions;
        const uint32_t n = Word(set);
        uint8_t* entries = Ptr(set + 4);
        for (uint32_t e = 0; e < n; ++e) {
            // An entry takes 12 bytes, with its event mask in the first word and its action stream
            // in the word at offset 8.
            uint8_t* entry = entries + 12 * e;
            if ((Word(entry) & mask) == 0) continue;
            // These two run at once instead of being queued. For unload, __delete frees the clip's
            // data right afterwards, so a queued entry would come too late.
            if (mask == kZifEventInitialize || mask == kZifEventUnload) {
                ZifActionInterpreter& in = gZifActionInterpreter;
                ZifObject* scope = ZifObject::create(kZifTypeFrameStack);
                const int32_t scopes = in.frameStacks.count, these = in.thisStack.count;
                in.frameStacks.push(scope);
                in.thisStack.push(this);
                // The whole value stack is set aside while the actions run, then put back in order.
                const int32_t saved = in.stack.count;
                auto* area = saved > 0 ? static_cast<ZifValue**>(ZifHostAlloc(sizeof(ZifValue*) * size_t(saved))) : nullptr;
                int32_t kept = 0;
                if (area != nullptr) {
                    for (int32_t k = 0; k < saved; ++k) area[k] = in.stack.entries[k];
                    // The saved values move to the area together with their references. Setting
                    // the count to 0, rather than clearing, keeps them from being released.
                    in.stack.count = 0;
                    kept = saved;
                }
                ZifActionInterpreter::runStream(Ptr(entry + 8), this, -1);
                if (area != nullptr) {
                    // Whatever the actions left behind is cleared before the saved values return;
                    // the other way round would release the saved ones.
                    in.stack.clear();
                    for (int32_t k = 0; k < kept; ++k) in.stack.entries[k] = area[k];
                    in.stack.count = kept;
                    ZifHostFree(area);
                }
                // The pops depend on the counts noted before the run, so a stack that the actions
                // already brought back to its old height is not popped too far.
                if (in.thisStack.count > these) in.thisStack.pop();
                if (in.frameStacks.count > scopes) in.frameStacks.pop();
            } else if (mask == kZifEventEnterFrame) {
                // Placed at the front, so of two matching entries the later one ends up ahead of
                // the earlier.
                if (gpPool != nullptr) gpPool->appendAction(entry + 8, this, true);
            } else if (mask == kZifEventKeyPress) {
            } else if (gpPool != nullptr) {
                gpPool->appendAction(entry + 8, this, false);
            }
            // The actions just run may have emptied this clip, and then its clip actions must not
            // be read further.
            if (!isSpriteLike()) return;
        }
    }
    if (!withHandlers) return;
    ZifNativeHash* members = getNativeHash();
    if (members == nullptr) return;
    for (int k = 0; k < 7; ++k) {
        if ((kHandlerMasks[k] & mask) == 0) continue;
        if (ZifValue* f = members->lookup(kHandlerNames[k]))
            if (gpPool != nullptr) gpPool->pushCallFront(this, f);
    }
}

void ZifCIH::doInitActions() {
    if (!getIsDefined() || getVtblIndex() != kZifTypeLoadedMovie || inst.raw() == 0) return;
    ZifCharacterAnimation::doImportedInitActions(inst->character, this);
}

void ZifCIH::associateInstToClass() {
    if (!isSpriteLike() || sprite()->ownsCharacter != 0 || gpObjRegistrationHash == nullptr) return;
    uint8_t* character = inst->character;
    uint8_t* root = ZifLinked::Owner(character);
    if (root == nullptr) return;
    const uint32_t n = Word(root + 48);
    for (uint32_t e = 0; e < n; ++e) {
        uint8_t* ex = Ptr(root + 52) + 8 * e;
        // The table holds pairs of a name and a character index. The first pair that leads to this
        // clip's character decides: if no constructor is registered under its name, later pairs
        // are not tried.
        if (ZifLinked::Character(root, static_cast<int32_t>(Word(ex + 4))) != character) continue;
        ZifValue* ctor = gpObjRegistrationHash->hash.lookup(reinterpret_cast<const char*>(Ptr(ex)));
        if (ctor == nullptr || !ctor->getIsDefined()) return;
        ZifHold(ctor);
        // The tick comes before the constructor, so clips placed by the frame it enters already
        // exist when the constructor runs. The hold on ctor covers a script replacing the
        // registration meanwhile.
        tick();
        ZifActionInterpreter::callFunction(this, ctor, 0);
        gZifActionInterpreter.stack.pop();
        ZifRelease(ctor);
        return;
    }
}

void ZifCIH::render(ZifRenderingContext& context, int32_t maskOperation) {
    if (!getIsDefined() || inst.raw() == 0) return;
    // Invisible, or fully transparent through the current colour transform.
    if (procedural.raw() != 0 && procedural.get()[11] < 0.5f) return;
    // Both the alpha factor and the alpha offset matter: a factor of 0 with an offset of 0.2 still
    // draws, while 0 with 0 skips the clip and its children.
    if (!ZIF::gCurrentColorTransfIsIdentity && ZIF::gCurrentColourTransform[3] == 0.0f &&
        ZIF::gCurrentColourTransform[7] <= 0.0f)
        return;
    const uint32_t type = getVtblIndex();
    if (type == kZifTypeTextField) {
        // This may create the text handle, so the handle is read only afterwards.
        ensureStringAllocated(parent.get());
        ZifTextHandle* handle = textField()->handle.get();
        if (handle != nullptr && handle != ZifEmptyAssetMarker() && gZifFuncs.drawString != nullptr)
            gZifFuncs.drawString(handle, maskOperation);
        return;
    }
    if (type == kZifTypeShape) {
        if (gZifFuncs.drawRenderingUnit != nullptr)
            gZifFuncs.drawRenderingUnit(PtrOf<ZifRUFile_t>(Word(inst->character.get() + 24)), maskOperation);
        return;
    }
    if (!isSpriteLike()) return;
    ZifSpriteInst* s = sprite();
    // The custom-render state, settled once: 1 a custom control (it has a "_type" member), 2 a sprite.
    uint32_t state = (s->flags >> 4) & 3u;
    if (state == 0) {
        ZifNativeHash* members = getInstanceMembers();
        state = members != nullptr && members->lookup("_type") != nullptr ? 1u : 2u;
        // Bits 4 and 5 keep the answer: flags of 0x01 with state 2 become 0x21. Later draws do not
        // look again, so a "_type" member added after the first one has no effect.
        s->flags = (s->flags & ~0x30u) | (state << 4);
    }
    if (state != 1) {
        ZifDisplayListOps::render(s->displayList, context, maskOperation);
        return;
    }
    ZifNativeHash* members = getInstanceMembers();
    ZifValue* typeValue = members != nullptr ? members->lookup("_type") : nullptr;
    char typeText[256];
    const char* typeName = typeValue != nullptr ? typeValue->toString(typeText, sizeof typeText) : "";
    ZifCIH* child = s->displayList.state != nullptr ? s->displayList.state->first() : nullptr;
    ZIF::gCurrentFirstChild = child;
    ZifRUFile_t* unit = nullptr;
    if (child != nullptr && child->getIsDefined() && child->getVtblIndex() == kZifTypeShape && child->inst.raw() != 0)
        unit = PtrOf<ZifRUFile_t>(Word(child->inst->character.get() + 24));
    if (gZifFuncs.customControlRender == nullptr) return;
    ZIF::gCustomRenderCacheTemp = child != nullptr ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(child)) : 0;
    bool cached = false;
    // The first child's address serves as the key. A clip without children never counts as cached.
    for (const auto& entry : ZIF::gCustomRenderCache)
        if (child != nullptr && entry[0] == static_cast<uint32_t>(reinterpret_cast<uintptr_t>(child))) cached = true;
    // For a cached control the path and the encoded members are passed as null, which saves
    // building both strings on each draw.
    if (cached) {
        gZifFuncs.customControlRender(typeName, nullptr, unit, nullptr);
        return;
    }
    ZifUtf8String path;
    getTargetPath(path);
    ZifUtf8String encoded;
    urlEncode(encoded);
    gZifFuncs.customControlRender(typeName, path.c_str(), unit, encoded.c_str());
}

// Empties a live clip and leaves the record in place. It does not mark the clip as dead; destroy
// and the child loop below do that themselves.
void ZifCIH::__delete(ZifCIH* instance) {
    if (instance == nullptr || !instance->getIsDefined()) return;
    ZifHold(instance);
    if (gpPool != nullptr) gpPool->forget(instance);
    ZifCharacterInst* data = instance->inst;
    const uint32_t type = instance->getVtblIndex();
    if (data != nullptr) {
        if (type == kZifTypeSprite || type == kZifTypeLoadedMovie) {
            auto* s = static_cast<ZifSpriteInst*>(data);
            if (type == kZifTypeSprite) {
                // Unload actions run while the members and children still exist. Handlers are left
                // out here because onUnload is called directly below rather than queued.
                instance->queueClipEvents(kZifEventUnload, nullptr, false);
                if (ZifNativeHash* m = s->members.get())
                    if (ZifValue* f = m->lookup("onUnload"))
                        if (f->getIsDefined() && f->getVtblIndex() == kZifTypeScriptFunction) {
                            ZifHold(f);
                            ZifActionInterpreter::callFunction(instance, f, 0);
                            gZifActionInterpreter.stack.pop();
                            ZifRelease(f);
                        }
            }
            if (type == kZifTypeLoadedMovie && gpPool != nullptr) CancelMovieTimers(data->character);
            if (s->displayList.state != nullptr) {
                // The first child is fetched anew each round, since tearing one down can change
                // the list.
                while (ZifCIH* c = s->displayList.state->first()) {
                    // The name is removed only while it still refers to this child; a script may
                    // have stored another value under it.
                    if (c->getIsDefined() && c->name.raw() != 0 && s->members.raw() != 0 &&
                        s->members->lookup(c->name.get()) == c)
                        s->members->unset(c->name.get());
                    if (type == kZifTypeLoadedMovie && gpLinker != nullptr) gpLinker->CancelLoad(c);
                    s->displayList.state->remove(c);
                    // A child that others still refer to is emptied and marked dead now, so they
                    // see a dead clip. One held by nothing else is left to the release below.
                    if (c->getRefCount() > 1) {
                        __delete(c);
                        c->setIsDefined(false);
                    }
                    ZifRelease(c);
                }
                ZifDisplayListState::destroy(s->displayList.state);
                s->displayList.state = nullptr;
            }
            if (type == kZifTypeLoadedMovie) {
                auto* a = static_cast<ZifCharacterAnimationInst*>(data);
                ZifFile* f = a->file;
                a->file = nullptr;
                DestroyMembers(data);
                ZifHostFreeSize(data, sizeof(ZifCharacterAnimationInst));
                instance->inst = nullptr;
                // The file goes last, after the instance data that pointed into it is gone and
                // inst is null.
                ZifFile::Release(f);
            } else {
                DestroyMembers(data);
                ZifHostFreeSize(data, sizeof(ZifSpriteInst));
            }
        } else if (type == kZifTypeTextField) {
            auto* t = static_cast<ZifTextFieldInst*>(data);
            for (ptr32<ZifString>* s : {&t->lastAllocated, &t->text, &t->variable, &t->lastVariableText}) {
                ZifString* old = s->get();
                *s = nullptr;
                ZifRelease(old);
            }
            ZifTextHandle* handle = t->handle;
            t->handle = nullptr;
            if (handle != nullptr && handle != ZifEmptyAssetMarker() && gZifFuncs.deallocateString != nullptr)
                gZifFuncs.deallocateString(handle);
            DestroyMembers(data);
            ZifHostFreeSize(data, sizeof(ZifTextFieldInst));
        } else {
            DestroyMembers(data);
            ZifHostFreeSize(data, sizeof(ZifCharacterInst));
        }
    }
    instance->inst = nullptr;
    instance->scriptTransform = 0;
    ZifCharacterInst::clearMethodCache();
    ZifRelease(instance);
}

void ZifCIH::destroy() {
    if (gpLinker != nullptr) gpLinker->CancelLoad(this);
    // Either way one reference is given up. With a count of 3 the clip is emptied and unlinked at
    // once and the record stays for the other two holders; with 1 the release itself ends the
    // clip.
    if (getRefCount() >= 2) {
        __delete(this);
        // Unlinked from whatever list holds it; scripts' references see a dead clip.
        if (prev.raw() != 0) prev->next = next.get();
        if (next.raw() != 0) next->prev = prev.get();
        prev = nullptr;
        next = nullptr;
        // With the clip marked dead, __dec later frees only the record and does not empty it a
        // second time.
        setIsDefined(false);
        ZifRelease(this);
    } else {
        ZifRelease(this);
    }
}

void ZifCIH::__dec(ZifValue* v) {
    auto* h = static_cast<ZifCIH*>(v);
    // The state is read before the reference is dropped, and it decides whether the clip still has
    // to be emptied.
    const bool wasAlive = h->getIsDefined();
    if (!ZifDropRef(v)) return;
    if (wasAlive) {
        h->setRefCount(1);  // held while emptied, so nested releases cannot free it again
        __delete(h);
        h->setRefCount(0);
    }
    // Name and parent stay in place until here, so unload scripts run by __delete can still use
    // them.
    ZifRelease(h->name);
    h->name = nullptr;
    if (h->procedural.raw() != 0) ZifHostFreeSize(h->procedural.get(), 12 * sizeof(float));
    ZifCIH* parent = h->parent;
    h->parent = nullptr;
    if (h->prev.raw() != 0) h->prev->next = h->next.get();
    if (h->next.raw() != 0) h->next->prev = h->prev.get();
    ZifHostFreeSize(h, sizeof(ZifCIH));
    // The parent is released last, from a local copy: this may free the parent in turn, and by
    // then this record is unlinked and gone.
    ZifRelease(parent);
}
