/*
 * Keeps the children of a clip as a doubly linked chain of instances, ordered by ascending depth
 * behind a sentinel head that is not itself an entry. Placement records are decoded, their
 * character resolved in the owning movie, and an instance found, revived or created at the wanted
 * depth before transforms, events and variables are applied. Removal takes an instance out of its
 * parent's name table before tearing it down, so both tables must be kept in step. A merge step
 * brings an existing chain in line with a newly built one while reusing matching instances.
 * Rendering walks the same chain in depth order, using that order to open and close masks.
 */
#include "uiruntime/ZifDisplayList.h"

#include <cstring>
#include <new>

#include "platform/base/Diag.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifActionInterpreter.h"
#include "uiruntime/ZifAnimationPoolData.h"
#include "uiruntime/ZifFile.h"
#include "uiruntime/ZifMovieData.h"
#include "uiruntime/ZifObject.h"

using ZifLinked::Ptr;
using ZifLinked::Word;

namespace {

constexpr int kMaxPlacementDepth = 64;
// Sizes the mask array that each render call keeps on its stack.
constexpr int kMaxOpenMasks = 32;

// Clips between an instance and the top.
int Nesting(ZifCIH* parent) {
    int n = 0;
    // The walk gives up at 65, one above the limit, which is enough for the caller to refuse and
    // also ends the loop on a very long chain. A null parent gives 0.
    for (ZifCIH* p = parent; p != nullptr && n <= kMaxPlacementDepth; p = p->parent) ++n;
    return n;
}

// Whether a holder's instance data can carry a character of this kind: sprite data (sprites and loaded
// movies) a sprite, text data a text field, shape data a shape.
bool KindMatches(const ZifCIH* holder, const uint8_t* character) {
    if (holder->inst.raw() == 0) return false;
    const uint32_t kind = Word(character);
    switch (holder->getVtblIndex()) {
        case kZifTypeSprite:
        case kZifTypeLoadedMovie: return kind == kZifCharSprite;
        case kZifTypeTextField: return kind == kZifCharText;
        case kZifTypeShape: return kind == kZifCharShape;
        default: return false;
    }
}

// The previous entry must not be null; the sentinel head guarantees one even for an empty list. No
// reference is taken here, so the caller must already own one for the list.
void LinkAfter(ZifCIH* previous, ZifCIH* instance) {
    ZifCIH* next = previous->next;
    instance->prev = previous;
    instance->next = next;
    previous->next = instance;
    if (next != nullptr) next->prev = instance;
}

// New per-kind data for a character; null for a kind that is not placed or without memory.
ZifCharacterInst* NewInstanceData(uint8_t* character, uint32_t* type) {
    const uint32_t kind = Word(character);
    size_t bytes = 0;
    if (kind == kZifCharSprite) {
        bytes = sizeof(ZifSpriteInst);
        *type = kZifTypeSprite;
    } else if (kind == kZifCharText) {
        bytes = sizeof(ZifTextFieldInst);
        *type = kZifTypeTextField;
    } else if (kind == kZifCharShape) {
        bytes = sizeof(ZifCharacterInst);
        *type = kZifTypeShape;
    } else {
        return nullptr;
    }
    auto* data = static_cast<ZifCharacterInst*>(ZifHostAlloc(bytes));
    if (data == nullptr) return nullptr;
    // The memory is raw and no constructor runs, so zero is the starting value of each field and
    // the ones that need another value are set by hand below.
    std::memset(static_cast<void*>(data), 0, bytes);
    // Render treats a clip depth of 0 or more as a mask, so -1 marks ordinary content.
    data->clipDepth = -1;
    data->placementFrame = -1;
    data->character = character;
    auto* members = static_cast<ZifNativeHash*>(ZifHostAlloc(sizeof(ZifNativeHash)));
    // Running out of memory for the member table does not fail the instance; members is then left
    // null.
    if (members != nullptr) members->init(4);
    data->members = members;
    if (kind == kZifCharSprite) {
        auto* s = static_cast<ZifSpriteInst*>(data);
        s->currentFrame = -1;
        s->flags = kZifSpritePlaying | kZifSpriteLoadPending;
        // This may be null when memory runs out, which is why the list operations test the state
        // before using it.
        s->displayList.state = ZifDisplayListState::create();
    }
    if (kind == kZifCharText) static_cast<ZifTextFieldInst*>(data)->init(character);
    return data;
}

}  // namespace

// Unpacks two words into eight factors between 0 and 1, four bytes per word with the highest byte
// first. For example, words[0] = 0xFF800000 gives mulA = 1.0, mulR = 128/255 (about 0.502), and
// mulG = mulB = 0.
void ZifExpandNCXForm(const uint32_t words[2], ZifCXForm& out) {
    auto byte = [](uint32_t w, int k) { return static_cast<float>((w >> (24 - 8 * k)) & 0xFF) / 255.0f; };
    out.mulA = byte(words[0], 0);
    out.mulR = byte(words[0], 1);
    out.mulG = byte(words[0], 2);
    out.mulB = byte(words[0], 3);
    out.addA = byte(words[1], 0);
    out.addR = byte(words[1], 1);
    out.addG = byte(words[1], 2);
    out.addB = byte(words[1], 3);
}

ZifDisplayListState* ZifDisplayListState::create() {
    void* m = ZifHostAlloc(sizeof(ZifDisplayListState));
    if (m == nullptr) return nullptr;
    auto* s = static_cast<ZifDisplayListState*>(m);
    // Zeroing leaves head.next null, which is the empty list.
    std::memset(m, 0, sizeof(ZifDisplayListState));
    s->head.header = ZifValue::Header(7, false);
    s->head.depth = -1;
    s->head.matrix = gIdentityMatrix;
    s->head.cxform = gIdentityCXForm;
    return s;
}

// Frees the block alone. Entries still linked would lose their list reference, so the list has to
// be emptied first.
void ZifDisplayListState::destroy(ZifDisplayListState* state) {
    if (state != nullptr) ZifHostFreeSize(state, sizeof(ZifDisplayListState));
}

// Looks for a reusable entry by name first, then by depth. The name pass accepts only undefined
// entries, so a live instance is not found by its name. When nothing is found, outPrevious is
// still the entry after which a new one must be linked to keep the order.
void ZifDisplayListState::findInst(int32_t depth, const char* name, ZifCIH** outPrevious, ZifCIH** outFound) {
    if (name != nullptr) {
        ZifCIH* previous = &head;
        for (ZifCIH* e = head.next; e != nullptr; previous = e, e = e->next) {
            if (e->getIsDefined() || e->name.raw() == 0) continue;
            if (std::strcmp(e->name->c_str(), name) == 0) {
                *outPrevious = previous;
                *outFound = e;
                return;
            }
        }
    }
    ZifCIH* previous = &head;
    ZifCIH* found = nullptr;
    // Relies on ascending depths. With entries at 2, 5 and 9, a search for 5 yields previous 2 and
    // found 5; a search for 7 stops at 9 and yields previous 5 and nothing found.
    for (ZifCIH* e = head.next; e != nullptr; e = e->next) {
        if (e->depth < depth) previous = e;
        else {
            if (e->depth == depth) found = e;
            break;
        }
    }
    *outPrevious = previous;
    *outFound = found;
}

// Only unlinks: the list's reference stays counted and passes to the caller, who either links the
// entry elsewhere or releases it. A second call on the same entry does nothing, as both links are
// null by then.
void ZifDisplayListState::remove(ZifCIH* instance) {
    ZifCIH* p = instance->prev;
    ZifCIH* n = instance->next;
    if (p != nullptr) p->next = n;
    if (n != nullptr) n->prev = p;
    instance->prev = nullptr;
    instance->next = nullptr;
}

namespace ZifDisplayListOps {

// Ends in one of three ways: a live occupant is retargeted to the character, an undefined entry of
// the same name is revived with new data, or a new instance is created. outIsNew is 1 for the last
// two. On false, outInstance stays null.
bool instantiateCharacter(ZifDisplayList& list, int32_t depth, uint8_t* character, const char* name, ZifCIH* parent,
                          bool replace, int32_t clipDepth, ZifCIH** outInstance, int* outIsNew) {
    *outInstance = nullptr;
    *outIsNew = 0;
    ZifDisplayListState* state = list.state;
    if (state == nullptr || character == nullptr) return false;
    const uint32_t kind = Word(character);
    if (kind != kZifCharShape && kind != kZifCharText && kind != kZifCharSprite) {
        Diag_Printf("ZifDisplayList: a character of type %u cannot be placed; refused", kind);
        return false;
    }
    if (Nesting(parent) > kMaxPlacementDepth) {
        Diag_Printf("ZifDisplayList: a placement more than %d clips deep refused", kMaxPlacementDepth);
        return false;
    }
    ZifCIH *previous = nullptr, *found = nullptr;
    state->findInst(depth, name, &previous, &found);
    ZifCIH* holder = nullptr;
    if (found != nullptr) {
        // A live occupant whose data cannot carry the new character (a sprite given a shape) is replaced,
        // not retargeted: its timeline would read the shape's record as frames.
        if (found->getIsDefined() && !KindMatches(found, character)) replace = true;
        if (replace) {
            removeObject(list, found);
            // The removal may have changed the chain, so the insertion point is looked up again.
            // The name is left out so that a same-named entry at another depth cannot move that
            // point.
            state->findInst(depth, nullptr, &previous, &found);
            found = nullptr;
        } else if (found->getIsDefined()) {
            // A live occupant keeps its instance data, name and timeline position; only parent,
            // character and clip depth are updated at the end.
            holder = found;
        } else if (name != nullptr && found->name.raw() != 0 && std::strcmp(found->name->c_str(), name) == 0) {
            // Reviving the same object means that references still pointing at it lead to the new
            // instance.
            holder = found;
            holder->setIsDefined(true);
            *outIsNew = 1;
        }
    }
    if (holder == nullptr || *outIsNew != 0) {
        uint32_t type = 0;
        ZifCharacterInst* data = NewInstanceData(character, &type);
        if (data == nullptr) {
            Diag_Printf("ZifDisplayList: no runtime memory for an instance at depth %d", depth);
            // Undoes the revival, so a failed placement does not leave the entry marked as live.
            if (holder != nullptr) holder->setIsDefined(false);
            return false;
        }
        // Remembers the parent's frame at the time of placement. mergeState compares this value to
        // tell whether two entries at one depth come from the same placement.
        data->placementFrame = parent != nullptr && parent->isSpriteLike() ? parent->sprite()->currentFrame : -1;
        if (holder == nullptr) {
            holder = ZifCIH::create(type);
            if (holder == nullptr) {
                Diag_Printf("ZifDisplayList: no runtime memory for an instance at depth %d", depth);
                return false;
            }
            holder->depth = depth;
            ZifHold(holder);  // the list's reference
            LinkAfter(previous, holder);
            *outIsNew = 1;
        } else {
            // The upper 16 bits are kept while the type is rewritten, because the revived entry
            // may have been of another kind.
            holder->header = (holder->header & 0xFFFF0000u) | kZifDefinedFlag | type;
            // A name match can come from a different depth. The holder is unlinked before the
            // search so that it cannot be returned as its own predecessor, and relinked where the
            // order requires.
            if (holder->depth != depth) {
                state->remove(holder);
                holder->depth = depth;
                ZifCIH *p2 = nullptr, *f2 = nullptr;
                state->findInst(depth, nullptr, &p2, &f2);
                LinkAfter(p2, holder);
            }
        }
        holder->inst = data;
        if (name != nullptr) {
            ZifString* s = ZifString::create(name);
            if (s != nullptr) {
                ZifHold(s);
                ZifRelease(holder->name);
                holder->name = s;
                // Makes the instance reachable by name through its parent; removeObject takes this
                // entry out again.
                if (parent != nullptr)
                    if (ZifNativeHash* members = parent->getInstanceMembers()) members->set(s, holder);
            }
        }
        if (type == kZifTypeSprite && gpPool != nullptr) gpPool->addNewSprite(holder);
        if (type == kZifTypeTextField) {
            const char* variable = reinterpret_cast<const char*>(Ptr(character + 56));
            // An empty variable name counts as no binding.
            if (variable != nullptr && *variable != 0) {
                ZifString* v = ZifString::create(variable);
                if (v != nullptr) {
                    ZifHold(v);
                    static_cast<ZifTextFieldInst*>(data)->variable = v;
                }
                // The bound variable exists on the parent from now on (undefined until set).
                if (variable[0] != '$' && parent != nullptr &&
                    !ZifActionInterpreter::getVariable(parent, nullptr, variable, true, true)->getIsDefined())
                    ZifActionInterpreter::setVariable(parent, nullptr, variable, gpUndefinedValue, true, true);
            }
            // The parent is handed over explicitly because holder->parent is not updated until
            // further down.
            holder->ensureStringAllocated(parent);
        }
    }
    // The parent link is a counted reference: the new parent is held before the old one is
    // released.
    if (holder->parent.get() != parent) {
        ZifHold(parent);
        ZifRelease(holder->parent);
        holder->parent = parent;
    }
    if (holder->inst.raw() != 0) {
        // A loaded movie keeps its movie's root record as its character: its frame step reads it.
        if (holder->getVtblIndex() != kZifTypeLoadedMovie) holder->inst->character = character;
        // Applies to a retargeted occupant as well, so one that was a mask becomes ordinary
        // content when -1 is passed.
        holder->inst->clipDepth = clipDepth;
    }
    *outInstance = holder;
    return true;
}

// Given an existing instance, only its transforms, clip actions and initial variables are applied;
// depth, character, name, replace and clipDepth are then ignored. Without one,
// instantiateCharacter supplies the instance, and null is returned if it refuses. A null cxform or
// matrix leaves the present value alone.
ZifCIH* placeObject(ZifDisplayList& list, ZifCIH* existing, int32_t depth, uint8_t* character, const char* name,
                    ZifCIH* parent, bool replace, int32_t clipDepth, const ZifCXForm* cxform, const ZifMatrix* matrix,
                    uint8_t* clipActions, float, ZifValue* initObject) {
    ZifCIH* instance = existing;
    int isNew = 0;
    if (instance == nullptr &&
        !instantiateCharacter(list, depth, character, name, parent, replace, clipDepth, &instance, &isNew))
        return nullptr;
    // An instance with procedural set keeps its own matrix and colours, whatever the placement
    // passes.
    if (instance->procedural.raw() == 0) {
        if (cxform != nullptr) instance->cxform = *cxform;
        if (matrix != nullptr) instance->matrix = *matrix;
    }
    if (clipActions != nullptr && instance->isSpriteLike()) instance->sprite()->clipActions = clipActions;
    // Only a created or revived instance queues its Initialize event; moving or retargeting a live
    // one does not raise it again.
    if (isNew != 0) _addToSetCaches(instance, true);
    if (instance->isSpriteLike()) {
        if (initObject != nullptr && initObject->getIsDefined()) {
            if (ZifNativeHash* h = initObject->getNativeHash()) {
                const uint32_t n = h->bucketCount();
                for (uint32_t b = 0; b < n; ++b)
                    for (ZifHashEntry* e = h->buckets.get()[b]; e != nullptr; e = e->next)
                        // A member store: a running function's locals never catch these names.
                        ZifActionInterpreter::setVariable(instance, nullptr, e->key->c_str(), e->value, true, false);
            }
        }
        // Comes after the initial variables, so whatever the association runs already finds them
        // set.
        instance->associateInstToClass();
    }
    return instance;
}

ZifCIH* placeObjectNCXForm(ZifDisplayList& list, ZifCIH* existing, int32_t depth, uint8_t* character,
                           const char* name, ZifCIH* parent, bool replace, int32_t clipDepth, const uint32_t* ncxform,
                           const ZifMatrix* matrix, uint8_t* clipActions, float ratio) {
    ZifCXForm cx;
    // Without packed colours a null pointer is passed on instead of cx, so the instance keeps the
    // colour transform it has.
    if (ncxform != nullptr) ZifExpandNCXForm(ncxform, cx);
    return placeObject(list, existing, depth, character, name, parent, replace, clipDepth,
                       ncxform != nullptr ? &cx : nullptr, matrix, clipActions, ratio, nullptr);
}

// Carries out one placement record. With the character flag it places, and with only the move flag
// it modifies the occupant of the depth; with neither it does nothing. When both are set the
// character path wins, and a live occupant of a fitting kind is retargeted rather than duplicated.
void placeObject(ZifDisplayList& list, uint8_t* control, ZifCIH* parent) {
    const uint32_t flags = Word(control);
    const int32_t depth = static_cast<int32_t>(Word(control + 4));
    ZifMatrix m;
    if ((flags & kZifPlaceHasMatrix) != 0) {
        float f[6];
        // The six floats are stored big-endian at offsets 12 to 32, so they are converted into a
        // local matrix instead of being used in place.
        for (int k = 0; k < 6; ++k) f[k] = LoadBig<float>(control + 12 + 4 * k);
        m = {f[0], f[1], f[2], f[3], f[4], f[5]};
    }
    uint32_t ncx[2] = {Word(control + 36), Word(control + 40)};
    const ZifMatrix* matrix = (flags & kZifPlaceHasMatrix) != 0 ? &m : nullptr;
    const uint32_t* cx = (flags & kZifPlaceHasCXForm) != 0 ? ncx : nullptr;
    uint8_t* clipActions = (flags & kZifPlaceHasClipActions) != 0 ? Ptr(control + 56) : nullptr;
    if ((flags & kZifPlaceHasCharacter) != 0) {
        // Character numbers are resolved within a movie, so its root is needed: the owner of the
        // parent's character, or that character itself when it is already a movie record.
        uint8_t* movieRoot = parent != nullptr && parent->inst.raw() != 0 ? ZifLinked::Owner(parent->inst->character) : nullptr;
        if (parent != nullptr && parent->inst.raw() != 0 && Word(parent->inst->character) == kZifCharMovie)
            movieRoot = parent->inst->character;
        uint8_t* character = ZifLinked::Character(movieRoot, static_cast<int32_t>(Word(control + 8)));
        if (character == nullptr) return;
        const char* name = (flags & kZifPlaceHasName) != 0 ? reinterpret_cast<const char*>(Ptr(control + 48)) : nullptr;
        const int32_t clipDepth = (flags & kZifPlaceHasClipDepth) != 0 ? static_cast<int32_t>(Word(control + 52)) : -1;
        placeObjectNCXForm(list, nullptr, depth, character, name, parent, false, clipDepth, cx, matrix, clipActions,
                           0.0f);
    } else if ((flags & kZifPlaceMove) != 0) {
        ZifCIH *previous = nullptr, *found = nullptr;
        if (list.state == nullptr) return;
        list.state->findInst(depth, nullptr, &previous, &found);
        if (found == nullptr) return;
        // Passing the found instance bypasses instantiateCharacter, so the null character is not
        // looked at and the -1 does not alter the clip depth.
        placeObjectNCXForm(list, found, depth, nullptr, nullptr, parent, false, -1, cx, matrix, clipActions, 0.0f);
    }
}

void removeObject(ZifDisplayList&, ZifCIH* instance) {
    // An undefined instance has already been removed, so a repeated call has no effect.
    if (instance == nullptr || !instance->getIsDefined()) return;
    if (instance->name.raw() != 0 && instance->parent.raw() != 0) {
        // A later instance may have taken over the name. The entry is dropped only if it still
        // leads to this instance, and before destroy, while name and parent are still at hand.
        if (ZifNativeHash* members = instance->parent->getInstanceMembers())
            if (members->lookup(instance->name.get()) == instance) members->unset(instance->name.get());
    }
    instance->destroy();
}

void removeObject(ZifDisplayList& list, int32_t depth) {
    if (list.state == nullptr) return;
    ZifCIH *previous = nullptr, *found = nullptr;
    list.state->findInst(depth, nullptr, &previous, &found);
    if (found != nullptr) removeObject(list, found);
}

void removeObjectControl(ZifDisplayList& list, uint8_t* control) {
    removeObject(list, static_cast<int32_t>(Word(control)));
}

void removeClonedObject(ZifDisplayList& list, ZifCIH* instance) {
    // Instances below kZifDynamicDepth are left alone.
    if (instance == nullptr || list.state == nullptr || instance->depth < kZifDynamicDepth) return;
    removeObject(list, instance->depth);
}

void clear(ZifDisplayList& list) {
    if (list.state == nullptr) return;
    // Starts again from the first entry each round, since removal changes the chain. An entry that
    // is still linked but undefined after its removal is unlinked and released on the next round.
    while (ZifCIH* e = list.state->first()) {
        if (e->getIsDefined()) {
            removeObject(list, e);
        } else {
            list.state->remove(e);
            ZifRelease(e);
        }
    }
}

void destroy(ZifDisplayList& list) {
    // The entries must go first, because destroying the state frees only its block. The null
    // pointer then makes later operations on the list return early.
    clear(list);
    ZifDisplayListState::destroy(list.state);
    list.state = nullptr;
}

void _addToSetCaches(ZifCIH* instance, bool raiseEvents) {
    // Only instances whose character is a sprite record go further; a loaded movie, whose
    // character is a movie root, stops here.
    if (instance == nullptr || instance->inst.raw() == 0 || Word(instance->inst->character) != kZifCharSprite) return;
    if (gpPool != nullptr && gpPool->inHandlerCache(instance)) return;
    if (raiseEvents) instance->queueClipEvents(kZifEventInitialize, nullptr, true);
}

// Walks two depth-ordered lists side by side and turns the current one into the new one. With 1,
// 3, 5 current and 3, 4 new, all below kZifDynamicDepth: 1 is removed, 3 is matched if both were
// placed on the same frame, 4 is moved in before 5, and 5 is removed. Both states must be
// non-null. newState and scratch are consumed: they are freed before the return, so the caller
// must not use them again.
void mergeState(ZifDisplayList& list, ZifDisplayListState* newState, ZifNativeHash* scratch, ZifNativeHash* members) {
    ZifDisplayListState* state = list.state;
    auto enter = [&](ZifCIH* e) {
        if (members != nullptr && e->name.raw() != 0) members->set(e->name.get(), e);
    };
    // Moves the first new entry in before `before` (or to the end when null).
    auto moveIn = [&](ZifCIH* nw, ZifCIH* before) {
        // The reference the new list held moves along with the entry, so no hold or release is
        // needed.
        newState->remove(nw);
        // before->prev is at least the sentinel head, even for the first entry.
        if (before != nullptr) LinkAfter(before->prev, nw);
        else {
            ZifCIH* last = &state->head;
            while (last->next != nullptr) last = last->next;
            LinkAfter(last, nw);
        }
        enter(nw);
    };
    ZifCIH* cur = state->first();
    while (cur != nullptr) {
        ZifCIH* nw = newState->first();
        // Taken in advance because cur may be unlinked and destroyed in this round.
        ZifCIH* curNext = cur->next;
        // Entries from this depth up are not compared with the new list and survive the merge. As
        // depths ascend, the first of them ends the walk, once the new entries below it have been
        // put in front.
        if (cur->depth >= kZifDynamicDepth) {
            while ((nw = newState->first()) != nullptr && nw->depth < cur->depth) moveIn(nw, cur);
            break;
        }
        if (nw != nullptr && nw->depth == cur->depth && cur->inst.raw() != 0 && nw->inst.raw() != 0 &&
            cur->inst->placementFrame == nw->inst->placementFrame) {
            // Shapes do not qualify even with an equal character; they take over the new entry's
            // data in the other branch.
            const bool same = (nw->isSpriteLike() || (nw->getIsDefined() && nw->getVtblIndex() == kZifTypeTextField)) &&
                              cur->getVtblIndex() == nw->getVtblIndex() &&
                              cur->inst->character.raw() == nw->inst->character.raw();
            // A loaded movie stays in place although its character differs from the one the new
            // list holds.
            if (same || cur->getVtblIndex() == kZifTypeLoadedMovie) {
                // A nonzero scriptTransform protects the present matrix and colours from being
                // overwritten by the timeline's.
                if (cur->scriptTransform == 0) {
                    cur->matrix = nw->matrix;
                    cur->cxform = nw->cxform;
                }
                newState->remove(nw);
                if (nw->name.raw() != 0 && scratch != nullptr) scratch->unset(nw->name.get());
                nw->destroy();
            } else {
                // The object at this depth stays and only its contents are exchanged, so pointers
                // to cur and its place in the chain remain valid.
                ZifCIH::__delete(cur);
                if (gpPool != nullptr) gpPool->removeActionFor(cur);
                cur->inst = nw->inst.get();
                // Ownership has passed to cur; without clearing the pointer, releasing nw could
                // tear down data that cur now uses.
                nw->inst = nullptr;
                cur->header = (cur->header & 0xFFFF0000u) | (nw->header & 0xFFFFu);
                cur->matrix = nw->matrix;
                cur->cxform = nw->cxform;
                cur->procedural = nw->procedural.get();
                nw->procedural = nullptr;
                if (cur->name.raw() != 0) {
                    if (members != nullptr && members->lookup(cur->name.get()) == cur) members->unset(cur->name.get());
                    ZifRelease(cur->name);
                    cur->name = nullptr;
                }
                if (nw->name.raw() != 0) {
                    cur->name = nw->name.get();
                    // nw still has its own reference to the name, so cur needs a separate one.
                    ZifHold(cur->name);
                    if (scratch != nullptr) scratch->unset(nw->name.get());
                    enter(cur);
                }
                // Children placed under the new entry now belong to cur.
                if (cur->isSpriteLike())
                    for (ZifCIH* c = cur->sprite()->displayList.state->first(); c != nullptr; c = c->next) {
                        // The children's parent links are counted, so each child takes a reference
                        // to cur and gives up the one it had.
                        ZifHold(cur);
                        ZifRelease(c->parent);
                        c->parent = cur;
                    }
                if (cur->getVtblIndex() == kZifTypeSprite && gpPool != nullptr) gpPool->addNewSprite(cur);
                _addToSetCaches(cur, false);
                newState->remove(nw);
                // The emptied shell is marked undefined and the list's reference to it dropped.
                nw->setIsDefined(false);
                ZifRelease(nw);
            }
        } else if (nw == nullptr || cur->depth <= nw->depth) {
            // The new list has nothing for this placement: its next entry lies deeper, or sits at
            // the same depth but was placed on another frame. In the latter case the new entry is
            // moved in on a later round.
            removeObject(list, cur);
        } else {
            while ((nw = newState->first()) != nullptr && nw->depth < cur->depth) moveIn(nw, cur);
            continue;  // cur again, against the next new entry
        }
        cur = curNext;
    }
    while (ZifCIH* nw = newState->first()) moveIn(nw, nullptr);
    if (scratch != nullptr) {
        scratch->destroy();
        ZifHostFreeSize(scratch, sizeof(ZifNativeHash));
    }
    ZifDisplayListState::destroy(newState);
}

// Passes 1 to open a mask, -1 to close it, and the caller's maskOperation for ordinary content. A
// mask at depth 2 with clip depth 5 covers entries 3 to 5 and is closed just before an unmasked
// entry at 6 is drawn.
void render(ZifDisplayList& list, ZifRenderingContext& context, int32_t maskOperation) {
    if (list.state == nullptr) return;
    ZifCIH* masks[kMaxOpenMasks];
    int open = 0;
    auto draw = [&](ZifCIH* e, int32_t op) {
        // Tested before either push, so both stacks stay balanced when an entry is left out.
        if (context.cxformCount >= 16 || context.matrixCount >= 16) return;  // nested beyond the saved levels
        context.cxformStack[context.cxformCount++] = context.cxform;
        ZifCXForm& c = context.cxform;
        // Factors multiply and offsets add up unscaled: mulR 0.5 and addR 0.1 combined with 0.5
        // and 0.2 give 0.25 and 0.3.
        c.mulA *= e->cxform.mulA;
        c.mulR *= e->cxform.mulR;
        c.mulG *= e->cxform.mulG;
        c.mulB *= e->cxform.mulB;
        c.addA += e->cxform.addA;
        c.addR += e->cxform.addR;
        c.addG += e->cxform.addG;
        c.addB += e->cxform.addB;
        if (gZifFuncs.setColourTransform != nullptr) gZifFuncs.setColourTransform(&c);
        context.matrixStack[context.matrixCount++] = context.matrix;
        ZifRenderingContext::multMatrix(context.matrix, e->matrix, context.matrix);
        if (gZifFuncs.setVertexMatrix != nullptr) gZifFuncs.setVertexMatrix(&context.matrix);
        e->render(context, op);
        // Restored after the children have been drawn, so the next sibling starts from the
        // parent's matrix again.
        context.matrix = context.matrixStack[--context.matrixCount];
        if (gZifFuncs.setVertexMatrix != nullptr) gZifFuncs.setVertexMatrix(&context.matrix);
        context.cxform = context.cxformStack[--context.cxformCount];
    };
    bool skipped = false;  // a mask beyond the open-mask room, which masks nothing
    for (ZifCIH* e = list.state->first(); e != nullptr; e = e->next) {
        // Also protects the clip depth read below, which needs instance data.
        if (!e->getIsDefined() || e->getVtblIndex() == kZifTypeLevel || e->inst.raw() == 0) continue;
        const int32_t clipDepth = e->inst->clipDepth;
        // Open masks are sorted by falling clip depth, so the ones that end soonest are at the top
        // and can be popped until one still covers this depth.
        if (clipDepth < 0) {
            while (open > 0 && masks[open - 1]->inst->clipDepth < e->depth) draw(masks[--open], -1);
            draw(e, maskOperation);
            continue;
        }
        if (open >= kMaxOpenMasks) {
            if (!skipped) Diag_Printf("ZifDisplayList: more than %d open masks; the mask is not drawn", kMaxOpenMasks);
            skipped = true;
            continue;
        }
        // Inserts the mask in sorted position: with 9 and 4 open, a new clip depth of 6 goes
        // between them. Equal values keep their order of arrival.
        int at = 0;
        while (at < open && masks[at]->inst->clipDepth >= clipDepth) ++at;
        for (int k = open; k > at; --k) masks[k] = masks[k - 1];
        masks[at] = e;
        ++open;
        draw(e, 1);
    }
    // Masks reaching past the last drawn entry are still open here and have to be closed as well.
    for (int k = 0; k < open; ++k) draw(masks[k], -1);
}

}  // namespace ZifDisplayListOps
