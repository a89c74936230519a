// Display lists: the depth-ordered instances on a clip's stage. The state's head is a sentinel holder
// (type 7, never alive, depth -1); entries follow it in ascending depth through next, prev runs back.
//
// Placements are refused (with a diagnostic) for characters that are not shapes, text fields or sprites,
// and more than 64 clips deep (a sprite placing itself would otherwise nest without end). A live occupant
// is kept and retargeted only when its instance data fits the new character's kind; otherwise it is
// replaced. Rendering draws
// no mask beyond 32 open ones (and masks nothing with it), and no entry nested beyond the rendering
// context's 16 saved levels.
#pragma once

#include <cstdint>

#include "uiruntime/ZifCIH.h"

struct ZifDisplayListState {
    ZifCIH head;

    // A new state with its sentinel, or null without memory.
    static ZifDisplayListState* create();
    // Clears nothing: the caller empties the list first. Destroys the sentinel and frees the state.
    static void destroy(ZifDisplayListState* state);

    // See the file comment; outPrevious is the last entry below the depth (the head when none).
    void findInst(int32_t depth, const char* name, ZifCIH** outPrevious, ZifCIH** outFound);
    void remove(ZifCIH* instance);
    ZifCIH* first() const { return head.next.get(); }
};

// Display-list operations on an embedded list.
namespace ZifDisplayListOps {

bool instantiateCharacter(ZifDisplayList& list, int32_t depth, uint8_t* character, const char* name, ZifCIH* parent,
                          bool replace, int32_t clipDepth, ZifCIH** outInstance, int* outIsNew);
ZifCIH* placeObject(ZifDisplayList& list, ZifCIH* existing, int32_t depth, uint8_t* character, const char* name,
                    ZifCIH* parent, bool replace, int32_t clipDepth, const ZifCXForm* cxform, const ZifMatrix* matrix,
                    uint8_t* clipActions, float ratio, ZifValue* initObject);
ZifCIH* placeObjectNCXForm(ZifDisplayList& list, ZifCIH* existing, int32_t depth, uint8_t* character,
                           const char* name, ZifCIH* parent, bool replace, int32_t clipDepth, const uint32_t* ncxform,
                           const ZifMatrix* matrix, uint8_t* clipActions, float ratio);
// The frame control (a ZifControlPlaceObject2 in linked form).
void placeObject(ZifDisplayList& list, uint8_t* control, ZifCIH* parent);
void removeObject(ZifDisplayList& list, ZifCIH* instance);
void removeObject(ZifDisplayList& list, int32_t depth);
void removeObjectControl(ZifDisplayList& list, uint8_t* control);
void removeClonedObject(ZifDisplayList& list, ZifCIH* instance);
void clear(ZifDisplayList& list);
void mergeState(ZifDisplayList& list, ZifDisplayListState* newState, ZifNativeHash* scratch, ZifNativeHash* members);
void render(ZifDisplayList& list, ZifRenderingContext& context, int32_t maskOperation);
void _addToSetCaches(ZifCIH* instance, bool raiseEvents);
// Clears the list, destroys its state and leaves the list empty.
void destroy(ZifDisplayList& list);

}  // namespace ZifDisplayListOps

// The compact colour transform of a control expanded: bytes over 255.
void ZifExpandNCXForm(const uint32_t words[2], ZifCXForm& out);
