// Character instances: the holder (a script value on a display list) and its per-kind instance data, and
// the life of an instance: timeline ticks, frame jumps, clip events, init actions, class association,
// emptying and destruction.
//
// Type codes: 12 shape, 13 sprite, 15 text field, 18 loaded movie, 19 level. Sprite-like: 13 or 18 and
// defined. The holder's records live in the runtime heap, so their pointer fields are 32-bit.
#pragma once

#include <cstdint>

#include "platform/base/Ptr32.h"
#include "uiruntime/ZifRenderingContext.h"
#include "uiruntime/ZifString.h"
#include "uiruntime/ZifValue.h"

struct ZifNativeHash;
struct ZifDisplayListState;
struct ZifFile;
struct ZifEventActionSet;
struct ZifCharacter;

enum : uint32_t {
    kZifTypeShape = 12,
    kZifTypeTextField = 15,
    kZifTypeLoadedMovie = 18,
};

// Clip-event masks.
enum : uint32_t {
    kZifEventLoad = 0x1,
    kZifEventEnterFrame = 0x2,
    kZifEventUnload = 0x4,
    kZifEventData = 0x100,
    kZifEventInitialize = 0x200,
    kZifEventKeyPress = 0x20000,
};

// Sprite flags.
enum : uint32_t {
    kZifSpritePlaying = 0x40,
    kZifSpriteLoadPending = 0x80,
};

// Depths from here up hold instances made by scripts.
constexpr int32_t kZifDynamicDepth = 16384;

// A display list: the state holding its sentinel head.
struct ZifDisplayList {
    ptr32<ZifDisplayListState> state;
};

struct ZifCharacterInst {
    int32_t clipDepth;       // -1: not a mask
    int32_t placementFrame;  // the parent's frame when placed, -1 without a timeline
    ptr32<uint8_t> character;  // the ZifCharacter record in the movie data
    ptr32<ZifNativeHash> members;
};
static_assert(sizeof(ZifCharacterInst) == 16);

struct ZifSpriteInst : ZifCharacterInst {
    int32_t currentFrame;
    uint32_t flags;
    ptr32<uint8_t> clipActions;  // ZifEventActionSet of the placing control
    ZifDisplayList displayList;
    int32_t ownsCharacter;
};
static_assert(sizeof(ZifSpriteInst) == 36);

struct ZifCharacterAnimationInst : ZifSpriteInst {
    uint32_t accumulatedTime;
    ptr32<ZifFile> file;  // counted

    // Instance data of a loaded movie playing a file, or null without memory.
    static ZifCharacterAnimationInst* Create(ZifFile* file);
};
static_assert(sizeof(ZifCharacterAnimationInst) == 44);

// INTERIM: the text-field state (its text values, host string and layout) is not built; a text field
// carries the common fields and its variable name.
struct ZifTextFieldInst : ZifCharacterInst {
    ptr32<ZifString> variable;  // held
};

struct ZifCIH : ZifValue {
    int32_t depth;
    ptr32<ZifString> name;  // held
    ZifMatrix matrix;
    ZifCXForm cxform;
    ptr32<float> procedural;  // twelve floats, owned
    ptr32<ZifCIH> parent;     // held
    ptr32<ZifCharacterInst> inst;
    ptr32<ZifCIH> prev;
    ptr32<ZifCIH> next;
    uint8_t scriptTransform;

    // A new holder of a type (alive, identity transforms, count 0), or null without memory.
    static ZifCIH* create(uint32_t type);

    ZifCharacterInst* getCharacterInst() const { return inst.get(); }
    ZifSpriteInst* sprite() const { return static_cast<ZifSpriteInst*>(inst.get()); }
    bool isSpriteLike() const {
        const uint32_t t = getVtblIndex();
        return getIsDefined() && (t == kZifTypeSprite || t == kZifTypeLoadedMovie) && inst.raw() != 0;
    }
    bool isLevelInst() const { return getIsDefined() && getVtblIndex() == kZifTypeLevel; }
    // The timeline of a sprite-like instance's character (its ZifMovie), or null.
    uint8_t* movie() const;

    // The member hash of the instance record, or null (a level has none).
    ZifNativeHash* getInstanceMembers();
    ZifCIH* getParent();
    void getTargetPath(ZifUtf8String& out);

    void tick();
    void jumpToFrame(int32_t frame);
    void queueClipEvents(uint32_t mask, void* input, bool withHandlers);
    void doInitActions();
    void associateInstToClass();
    // Draws the instance. INTERIM: the drawing issue builds the rest; a sprite-like instance draws its
    // list and a shape hands its rendering unit to slot 28.
    void render(ZifRenderingContext& context, int32_t maskOperation);
    void destroy();
    static void __delete(ZifCIH* instance);
    static void __dec(ZifValue* v);
};
static_assert(sizeof(ZifCIH) == 92);

// The action items of a frame of a timeline, queued for an instance.
void ZifQueueFrameActions(ZifCIH* instance, uint8_t* movie, int32_t frame);
