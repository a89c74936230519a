// Objects: the member hash, the object-like values built on it, arrays, the shared built-in objects, the
// reserved names and the lookup of one name below a value.
//
// A member hash has 16 chained buckets that never grow; names match with 'A' to 'Z' folded. Every
// object-like value carries its hash (with the bucket storage inline) right after its header, so a new
// object needs one allocation.
#pragma once

#include <cstdint>

#include "platform/base/Ptr32.h"
#include "uiruntime/ZifString.h"
#include "uiruntime/ZifValue.h"

struct ZifHashEntry {
    ptr32<ZifString> key;  // held
    ptr32<ZifValue> value;  // held
    ptr32<ZifHashEntry> next;
    uint32_t hash;
};
static_assert(sizeof(ZifHashEntry) == 16);

struct ZifNativeHash {
    uint16_t exponent;  // the low 6 bits count: 2^e buckets
    uint16_t count;
    ptr32<ptr32<ZifHashEntry>> buckets;
    ptr32<ZifHashEntry> inlineBuckets[16];

    // An empty hash of 2^e buckets (e = 4 everywhere in the runtime). False when a table larger than the
    // inline one cannot be had (the hash then has no buckets and stays empty).
    bool init(uint32_t e = 4);
    void destroy();  // ~ZifNativeHash

    uint32_t bucketCount() const { return 1u << (exponent & 0x3F); }
    ZifValue* lookup(ZifString* key);
    ZifValue* lookup(const char* text);
    // A null value means unset. A store that cannot allocate its entry is skipped.
    void set(ZifString* key, ZifValue* value);
    void set(const char* text, ZifValue* value);
    void unset(ZifString* key);
    void unset(const char* text);

    ZifHashEntry* find(uint32_t hash, const char* text, uint32_t size, ZifString* key, ZifHashEntry*** link);
};
static_assert(sizeof(ZifNativeHash) == 72);

// A standalone member hash (the class registration table).
struct ZifHash {
    ZifNativeHash hash;
    static ZifHash* create();
    // Destroys the hash and frees the 72 bytes.
    static void destroy(ZifHash* h);
};
static_assert(sizeof(ZifHash) == 72);

// ZifObject (27), ZifMovieClip (30), ZifFrameStack (20), ZifMath (23), ZifGlobal (25).
struct ZifObject : ZifValue {
    ZifNativeHash members;
    // A new object of the code with an empty hash, count 0; null without memory.
    static ZifObject* create(uint32_t type = kZifTypeObject);
    static void __dec(ZifValue* v);
};
static_assert(sizeof(ZifObject) == 76);
struct ZifMovieClip {
    static void __dec(ZifValue* v) { ZifObject::__dec(v); }
};
struct ZifFrameStack {
    static void __dec(ZifValue* v) { ZifObject::__dec(v); }
};
struct ZifMath {
    static void __dec(ZifValue*) {}
};
struct ZifGlobal {
    static void __dec(ZifValue*) {}
};

using ZifNativeFn = ZifValue* (*)(ZifValue* thisObj, int32_t argCount);

struct ZifNativeFunction : ZifValue {
    ZifNativeHash members;
    uint32_t function;  // the host function's address (the program lies below 4 GiB)

    static ZifNativeFunction* create(ZifNativeFn fn);
    ZifNativeFn fn() const { return reinterpret_cast<ZifNativeFn>(static_cast<uintptr_t>(function)); }
    static void __dec(ZifValue* v);
};
static_assert(sizeof(ZifNativeFunction) == 80);

struct ZifScriptFunction : ZifValue {
    ZifNativeHash members;
    ptr32<ZifValue> frameStack;  // the captured scope, adopted from the creator
    ptr32<void> functionRecord;
    ptr32<void> character;
    ptr32<ZifValue> owner;  // held

    static ZifScriptFunction* create(void* functionRecord, ZifValue* frameStack, void* character, ZifValue* owner);
    static void __dec(ZifValue* v);
};
static_assert(sizeof(ZifScriptFunction) == 92);

struct ZifArray : ZifValue {
    ZifNativeHash members;  // non-index members
    ptr32<ptr32<ZifValue>> elements;
    uint32_t capacity;
    uint32_t length;

    static ZifArray* create();
    // The element, not held for the caller; the undefined value for a missing one or an index out of range.
    ZifValue* get(int32_t index);
    // Stores and holds a value; a negative index, a null value or a reservation that cannot be had leaves
    // the array unchanged (false).
    bool set(int32_t index, ZifValue* value);
    bool _reserve(uint32_t count);
    void destroy();  // ~ZifArray without freeing the record
    static void __dec(ZifValue* v);
};
static_assert(sizeof(ZifArray) == 88);

// The reserved names, matched exactly: their codes (0 for any other text).
namespace ObjectIndex {
int in_word_set(const char* text, uint32_t length);
}

// Shared built-ins.
struct ZifRenderingContext;
extern ZifRenderingContext* gpRenderingContext;
extern ZifObject* gpGlobalMathObject;
extern ZifObject* gpGlobalGlobalObject;
extern ZifHash* gpObjRegistrationHash;
extern ZifString* gGlobalZifStrings[4];  // "MovieClip", "_type", "Object", "Array"
extern ZifNativeFunction* gpObjRegistrationFunc;
extern ZifNativeFunction* gpCBsetInterval;
extern ZifNativeFunction* gpCBclearInterval;
extern ZifNativeFunction* gpCBisNaN;
extern ZifNativeFunction* gpCBunescape;
extern ZifNativeFunction* gpCBescape;

void ZifValueInitialize();
void ZifValueShutdown(int);
ZifValue* _gObjRegistrationFunc(ZifValue* thisObj, int32_t argCount);
ZifValue* _constructorObject(ZifValue* thisObj, int32_t argCount);
