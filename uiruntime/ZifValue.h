// Script values: a 32-bit header (type code in bits 0 to 14, the defined flag in bit 15, the reference
// count in bits 16 to 31) followed by a payload that depends on the type.
//
// Counting: a new value starts at 0; every holder holds it, and the release that takes the count from 1
// to 0 frees it through the type's destroyer in aVFTs. A release at count 0 frees nothing. The count
// saturates at 0xFFFF, and a saturated value is never freed by a release (it would otherwise wrap to 0 and
// be freed under its holders). The shared undefined value, the extern, Math and global objects are never
// counted at all.
//
// Values live in the runtime's heap (below 4 GiB), so pointer fields of their records are 32-bit.
#pragma once

#include <cstdint>

#include "platform/base/Ptr32.h"

struct ZifNativeHash;
struct ZifCIH;
struct ZifString;
namespace QV::String {
struct Utf8;
template <typename Encoding, typename Policy>
class BasicString;
}  // namespace QV::String
struct ZifStringPolicy;

enum ZifTypeCode : uint32_t {
    kZifTypeString = 1,
    kZifTypeNone = 3,
    kZifTypeRegister = 4,
    kZifTypeBoolean = 5,
    kZifTypeFloat = 6,
    kZifTypeInteger = 7,
    kZifTypeLookup = 8,
    kZifTypeNativeFunction = 9,
    kZifTypeScriptFunction = 10,
    kZifTypeExtern = 11,
    kZifTypeCIHFirst = 12,
    kZifTypeSprite = 13,
    kZifTypeLevel = 19,
    kZifTypeFrameStack = 20,
    kZifTypeArray = 22,
    kZifTypeMath = 23,
    kZifTypeGlobal = 25,
    kZifTypeObject = 27,
    kZifTypeMovieClip = 30,
    kZifTypeCount = 36,
};

constexpr uint32_t kZifDefinedFlag = 0x8000;
constexpr uint32_t kZifMaxRefCount = 0xFFFF;
constexpr uint32_t kZifSharedRefCount = 32768;

struct ZifValue {
    uint32_t header;

    static constexpr uint32_t Header(uint32_t type, bool defined, uint32_t count = 0) {
        return (type & 0x7FFF) | (defined ? kZifDefinedFlag : 0) | (count << 16);
    }

    uint32_t getVtblIndex() const { return header & 0x7FFF; }
    uint32_t getRefCount() const { return header >> 16; }
    bool getIsDefined() const { return (header & kZifDefinedFlag) != 0; }
    bool isUndefined() const { return !getIsDefined(); }
    void setIsDefined(bool flag) { header = flag ? (header | kZifDefinedFlag) : (header & ~kZifDefinedFlag); }
    void setRefCount(uint32_t count) { header = (header & 0xFFFF) | (count << 16); }
    // A character instance (codes 12 to 19), defined unless includeUndefined is non-zero.
    bool isCIH(int includeUndefined) const {
        const uint32_t t = getVtblIndex();
        return t >= 12 && t <= 19 && (includeUndefined != 0 || getIsDefined());
    }
    // Defined and of an object-like code: a member hash follows the header.
    bool isNativeHash() const;
    ZifCIH* c_cih() { return reinterpret_cast<ZifCIH*>(this); }
    // The member hash the value exposes, or null.
    ZifNativeHash* getNativeHash();

    // Conversions; none fails (an unconvertible value gives the empty text, 0.0 or 0).
    void toString(QV::String::BasicString<QV::String::Utf8, ZifStringPolicy>& out);
    const char* toString(char* buffer, int capacity);
    float toFloat();
    int32_t toInteger();
    // The members as name=text pairs joined by '&' (appended to out).
    void urlEncode(QV::String::BasicString<QV::String::Utf8, ZifStringPolicy>& out);

    // One name below this value (or below `with` when given): reserved names first, then the member hash,
    // then the global object. Null when nothing is found.
    ZifValue* findChild(const char* name, ZifValue* with);
};
static_assert(sizeof(ZifValue) == 4);

// Codes whose defined values carry a member hash after the header.
constexpr bool ZifIsObjectLikeCode(uint32_t t) {
    return t == 9 || t == 10 || (t >= 20 && t <= 28) || t == 30 || t == 35;
}

using ZifDestroyer = void (*)(ZifValue*);
// One destroyer per type code; empty for codes that are never created.
extern const ZifDestroyer aVFTs[kZifTypeCount];

extern ZifValue* gpUndefinedValue;
extern ZifValue* gpExternValue;

// Holds a value (null does nothing).
void ZifHold(ZifValue* v);
// Releases a value through its destroyer (null does nothing).
void ZifRelease(ZifValue* v);
// The value, or the shared undefined value for null.
inline ZifValue* ZifOrUndefined(ZifValue* v) { return v != nullptr ? v : gpUndefinedValue; }
// Lowers the count: true when the value is to be freed now (the count was 1). A count of 0 or a
// saturated count lowers nothing.
bool ZifDropRef(ZifValue* v);
// Gives a value's memory back (host slot 3).
void ZifFreeValue(void* v, uint32_t bytes);

// The small values: header and one 32-bit word.
struct ZifBoolean : ZifValue {
    int32_t value;
    static ZifValue* create(bool b);
    static void __dec(ZifValue* v);
};
struct ZifFloat : ZifValue {
    float value;
    static ZifValue* create(float f);
    static void __dec(ZifValue* v);
};
struct ZifInteger : ZifValue {
    int32_t value;
    static ZifValue* create(int32_t i);
    static void __dec(ZifValue* v);
};
struct ZifRegister : ZifValue {
    uint32_t index;
    static ZifValue* create(uint32_t index);
    static void __dec(ZifValue* v);
};
struct ZifLookup : ZifValue {
    uint32_t index;
    static ZifValue* create(uint32_t index);
    static void __dec(ZifValue* v);
};
static_assert(sizeof(ZifBoolean) == 8 && sizeof(ZifFloat) == 8 && sizeof(ZifInteger) == 8);
static_assert(sizeof(ZifRegister) == 8 && sizeof(ZifLookup) == 8);

struct ZifNone {
    static void __dec(ZifValue*) {}
};
struct ZifExtern {
    static void __dec(ZifValue*) {}
};

// Number formatting: at most 6 fraction digits, no rounding, single precision. Infinities print
// "Infinity" and "-Infinity", NaN prints 0; the text (with its terminator) never passes the capacity.
// Returns the characters written.
int Zif_WriteFloat(float value, char* buffer, int capacity);
// Text to number in single precision (white space, sign, digits, fraction, exponent).
float float_Atoff(const char* text);
// Case-insensitive comparison ('A' to 'Z' folded): the difference of the first differing bytes.
int Zif_stricmp(const char* a, const char* b);
// The decimal integer at the start of a text (white space, sign, digits), saturated at the 32-bit limits.
int32_t Zif_Atoi(const char* text);
