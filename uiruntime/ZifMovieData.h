// The records of a movie container's movie data ("zifi") and constant file ("cons"), used in place.
//
// Every word is 32-bit big-endian. In the stored form a reference is an offset from the start of the
// movie data (0: none); linking turns it into the address (base + offset) in the same word, and unlinking
// turns it back. String items of the constant file hold offsets from the start of the constant file.
#pragma once

#include <cstdint>

#include "platform/base/Endian.h"

struct ZifInfo_t;
struct ZifCIH;

// Character types.
enum ZifCharacterType : uint32_t {
    kZifCharShape = 1,
    kZifCharText = 2,
    kZifCharFont = 3,
    kZifCharSprite = 5,
    kZifCharImage = 7,
    kZifCharMovie = 9,
};

// Frame item kinds.
enum ZifFrameItemKind : uint32_t {
    kZifItemAction = 1,
    kZifItemLabel = 2,
    kZifItemPlace = 3,
    kZifItemRemove = 4,
    kZifItemBackground = 5,
    kZifItemInitAction = 8,
};

// Constant-file item types.
enum ZifConstItemType : uint32_t {
    kZifConstString = 1,
    kZifConstUndefined = 3,
    kZifConstRegister = 4,
    kZifConstBoolean = 5,
    kZifConstFloat = 6,
    kZifConstInteger = 7,
    kZifConstLookup = 8,
};

// The owner word of every character of an unlinked movie: recognisable through a stale pointer.
constexpr uint32_t kZifUnlinkedOwner = 0x9876543;

struct ZifCharacter {
    be32 type;
    be32 owner;  // 0 stored; the movie's character 0 once linked
};
static_assert(sizeof(ZifCharacter) == 8);

struct ZifCharShape {
    ZifCharacter head;
    bef32 bounds[4];
    be32 renderingUnit;  // stored: any value; linked: the host's rendering unit; unlinked: the index
};
static_assert(sizeof(ZifCharShape) == 28);

struct ZifCharText {
    ZifCharacter head;
    bef32 bounds[4];
    bes32 font;  // a font character's index, -1 none
    be32 layout[6];
    be32 text;          // string
    be32 variableName;  // string
};
static_assert(sizeof(ZifCharText) == 60);

struct ZifCharFont {
    ZifCharacter head;
    be32 name;  // string
    be32 glyphCount;
    be32 glyphs;  // array of character indices (linked: character addresses)
};
static_assert(sizeof(ZifCharFont) == 20);

struct ZifCharImage {
    ZifCharacter head;
    be32 texture;  // stored: any value; linked: the host's texture handle; unlinked: the index
};
static_assert(sizeof(ZifCharImage) == 12);

// A timeline (at offset 8 of a sprite or movie character).
struct ZifMovie {
    be32 frameCount;
    be32 frames;      // array of ZifFrame
    be32 labelTable;  // linked: the label hash
};
static_assert(sizeof(ZifMovie) == 12);

struct ZifCharSprite {
    ZifCharacter head;
    ZifMovie movie;
};
static_assert(sizeof(ZifCharSprite) == 20);

struct ZifFrame {
    be32 itemCount;
    be32 items;  // array of item references
};
static_assert(sizeof(ZifFrame) == 8);

struct ZifFrameItem {
    be32 kind;
};

struct ZifItemAction {
    be32 kind;
    be32 stream;
};
static_assert(sizeof(ZifItemAction) == 8);

struct ZifItemLabel {
    be32 kind;
    be32 label;  // string
};

// Place-object flags.
enum : uint32_t {
    kZifPlaceMove = 0x01,
    kZifPlaceHasCharacter = 0x02,
    kZifPlaceHasMatrix = 0x04,
    kZifPlaceHasCXForm = 0x08,
    kZifPlaceHasRatio = 0x10,
    kZifPlaceHasName = 0x20,
    kZifPlaceHasClipDepth = 0x40,
    kZifPlaceHasClipActions = 0x80,
};

struct ZifControlPlaceObject2 {
    be32 flags;
    bes32 depth;
    bes32 character;
    bef32 matrix[6];
    be32 cxform[2];  // compact: bytes alpha, red, green, blue multipliers, then offsets
    bef32 ratio;
    be32 name;         // string
    bes32 clipDepth;
    be32 clipActions;  // ZifEventActionSet
};
static_assert(sizeof(ZifControlPlaceObject2) == 60);

struct ZifItemPlace {
    be32 kind;
    ZifControlPlaceObject2 place;
};
static_assert(sizeof(ZifItemPlace) == 64);

struct ZifControlRemoveObject2 {
    bes32 depth;
};

struct ZifItemRemove {
    be32 kind;
    ZifControlRemoveObject2 remove;
};

struct ZifItemBackground {
    be32 kind;
    be32 colour;
};

struct ZifItemInitAction {
    be32 kind;
    bes32 character;  // -1 once run
    be32 stream;
};
static_assert(sizeof(ZifItemInitAction) == 12);

struct ZifEventAction {
    be32 mask;
    be32 unused;
    be32 stream;
};
static_assert(sizeof(ZifEventAction) == 12);

struct ZifEventActionSet {
    be32 count;
    be32 entries;  // array of ZifEventAction
};
static_assert(sizeof(ZifEventActionSet) == 8);

struct ZifImport {
    be32 fileName;  // string
    be32 symbol;    // string
    bes32 character;
    be32 file;  // linked: a counted reference to the exporting movie file
};
static_assert(sizeof(ZifImport) == 16);

struct ZifExport {
    be32 name;  // string
    bes32 character;
};
static_assert(sizeof(ZifExport) == 8);

// What follows the type and owner words of the root record (the movie's character 0).
struct ZifCharacterAnimation {
    ZifMovie movie;
    be32 characterCount;
    be32 characters;  // array of character references
    be32 unused[2];
    be32 framePeriod;  // milliseconds
    be32 importCount;
    be32 imports;
    be32 exportCount;
    be32 exports;
    be32 constantCounter;  // running entry count during link and unlink

    // The fix-up walk over a movie from its root record (character 0), its inverse, and the binding of
    // the imports; the init actions of the imported characters run on an instance.
    static void resolve(uint8_t* movieData, uint8_t* constFile, uint8_t* root, ZifInfo_t* hostHandle);
    static void link(uint8_t* root, ZifInfo_t* hostHandle);
    static void unresolve(uint8_t* movieData, uint8_t* root);
    static void doImportedInitActions(uint8_t* root, ZifCIH* instance);
};
static_assert(sizeof(ZifCharacterAnimation) == 52);

struct ZifCharMovie {
    ZifCharacter head;
    ZifCharacterAnimation anim;
};
static_assert(sizeof(ZifCharMovie) == 60);

struct ZifConstFile {
    be32 header[5];
    be32 rootRecord;  // from the start of the movie data
    be32 word24;
    be32 itemTable;  // from the start of the constant file
};
static_assert(sizeof(ZifConstFile) == 32);

struct ZifConstItem {
    be32 type;
    be32 value;
};
static_assert(sizeof(ZifConstItem) == 8);

// The function record of a DefineFunction operand; the body follows it.
struct ZifAction_DefineFunction {
    be32 name;  // string
    be32 paramCount;
    be32 params;  // array of string references
    be32 bodyLength;
    be32 poolCount;  // 0x98765432 stored
    be32 poolTable;  // 0x12345678 stored
};
static_assert(sizeof(ZifAction_DefineFunction) == 24);

constexpr uint32_t kZifStoredPoolCount = 0x98765432u;
constexpr uint32_t kZifStoredPoolTable = 0x12345678u;
