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

    // The built-in members of an instance: a read answers the member's value (null when the name is not
    // a built-in member here); a write reports whether it took the assignment.
    static ZifValue* objectMemberLookup(ZifValue* instance, const char* name);
    static bool objectMemberSet(ZifValue* instance, const char* name, ZifValue* value);

    // The clip methods, called as (this, argument count) with the arguments on the value stack.
    static ZifValue* sMethod_stop(ZifValue* thisObj, int32_t argCount);
    static ZifValue* sMethod_swapDepths(ZifValue* thisObj, int32_t argCount);
    static ZifValue* sMethod_getDepth(ZifValue* thisObj, int32_t argCount);
    static ZifValue* sMethod_removeMovieClip(ZifValue* thisObj, int32_t argCount);
    static ZifValue* sMethod_duplicateMovieClip(ZifValue* thisObj, int32_t argCount);
    static ZifValue* sMethod_unloadMovie(ZifValue* thisObj, int32_t argCount);
    static ZifValue* sMethod_loadMovie(ZifValue* thisObj, int32_t argCount);
    static ZifValue* sMethod_gotoAndPlay(ZifValue* thisObj, int32_t argCount);
    static ZifValue* sMethod_gotoAndStop(ZifValue* thisObj, int32_t argCount);
    // Releases the nine cached method values.
    static void clearMethodCache();
};

// Member codes of the clip member table (1 to 28 properties and globals, 100 to 121 methods, 200 to 217
// event handlers) and of the text-field member table (1 to 20); 0 for another name. Names match exactly.
int ZifSpriteMemberCode(const char* name);
int ZifTextMemberCode(const char* name);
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

struct ZifTextHandle;

// Text-field data: the text values (each held), the host's string and the layout the host measured.
struct ZifTextFieldInst : ZifCharacterInst {
    ptr32<ZifString> lastAllocated;  // the text the host string was made from
    ptr32<ZifTextHandle> handle;     // the host string; the empty-asset marker for an empty text
    ptr32<ZifString> text;
    ptr32<ZifString> variable;
    ptr32<ZifString> lastVariableText;
    uint32_t textColour;  // 0xAARRGGBB
    int32_t maxScroll;
    int32_t scroll;
    int32_t ownsCharacter;
    int32_t border;
    int32_t background;
    uint32_t backgroundColour;
    uint32_t borderColour;
    int32_t autoSize;  // 0 left, 1 right, 2 center, 3 none
    float textWidth;
    float textHeight;
    float boxRight;
    float boxBottom;
    uint32_t hostWord;
    uint32_t spare;

    // Starting values for a text character.
    void init(const uint8_t* character);
};
static_assert(sizeof(ZifTextFieldInst) == 96);

// The request handed to the host's allocate-string callback; the host answers in its last four fields.
struct ZifAllocateStringParameters {
    const char* font;
    float left, top, right, bottom;
    uint32_t layout28;
    int32_t autoSize;
    uint32_t multiline;
    uint32_t wordWrap;
    uint32_t textColour;
    uint32_t backgroundColour;
    uint32_t borderColour;
    int32_t background;
    int32_t border;
    uint32_t layout36;
    int32_t scroll;
    const char* text;
    uint32_t styleFlags;
    int32_t maxScroll;
    float textWidth;
    float textHeight;
    uint32_t hostWord;
};

// The shared handle of an empty text: never released.
ZifTextHandle* ZifEmptyAssetMarker();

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

    // Procedural properties: x, y, xscale, yscale, two stored-only entries, rotation, alpha, red, green and
    // blue offsets, visible.
    void setProceduralProperty(int32_t property, float value, bool scriptFlag);
    void setupProceduralProperty();
    // The instance's bounds in its parent's space (empty: left and top 1e9, right and bottom -1e9).
    void getBoundingRect(ZifRect& rect);
    void _getBoundingRect(ZifRenderingContext& context, ZifRect& rect);
    // Text fields: the host string brought up to date, and a request filled from the field's state.
    void ensureStringAllocated(ZifCIH* parent);
    void FillZifAllocateStringParameters(ZifAllocateStringParameters& parameters);
    ZifTextFieldInst* textField() const { return static_cast<ZifTextFieldInst*>(inst.get()); }
    bool isTextField() const { return getIsDefined() && getVtblIndex() == kZifTypeTextField && inst.raw() != 0; }
    void queueClipEvents(uint32_t mask, void* input, bool withHandlers);
    void doInitActions();
    void associateInstToClass();
    // Draws the instance: nothing when invisible or transparent; a text field's host string (slot 20), a
    // shape's rendering unit (slot 28), a sprite's display list, or a custom control (a sprite with a
    // "_type" member) through its subscriber (slot 29).
    void render(ZifRenderingContext& context, int32_t maskOperation);
    void destroy();
    static void __delete(ZifCIH* instance);
    static void __dec(ZifValue* v);
};
static_assert(sizeof(ZifCIH) == 92);

// The action items of a frame of a timeline, queued for an instance.
void ZifQueueFrameActions(ZifCIH* instance, uint8_t* movie, int32_t frame);
