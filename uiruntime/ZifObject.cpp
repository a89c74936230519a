/*
 * Implements the script values that carry members (objects, functions and arrays), the chained
 * hash that stores those members, name resolution, and the setup and teardown of the runtime's
 * shared values. Ownership is by reference count: a container holds what it stores and releases it
 * on removal, while lookups return borrowed pointers. A name passes through the reserved-word
 * table first, then the object's own hash, then the global object's hash. ZifValueInitialize must
 * run before scripts use the shared values, and ZifValueShutdown frees those values directly,
 * whatever their counts, so no pointer to them may be used afterwards.
 */
#include "uiruntime/ZifObject.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "platform/base/Diag.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifActionInterpreter.h"
#include "uiruntime/ZifCIH.h"
#include "uiruntime/ZifAnimationPoolData.h"
#include "uiruntime/ZifRenderingContext.h"

ZifRenderingContext* gpRenderingContext = nullptr;
ZifObject* gpGlobalMathObject = nullptr;
// Its members are the fallback for any ordinary name that findChild does not find on the object
// itself.
ZifObject* gpGlobalGlobalObject = nullptr;
// Maps a registered name to its class value. It stays null until the first registration call with
// valid arguments creates it.
ZifHash* gpObjRegistrationHash = nullptr;
// Held once each from initialization to shutdown; the index order is MovieClip, _type, Object,
// Array.
ZifString* gGlobalZifStrings[4] = {};
// Carries one ordinary hold, unlike the gpCB functions below, which are given the shared reference
// count.
ZifNativeFunction* gpObjRegistrationFunc = nullptr;
ZifNativeFunction* gpCBsetInterval = nullptr;
ZifNativeFunction* gpCBclearInterval = nullptr;
ZifNativeFunction* gpCBisNaN = nullptr;
ZifNativeFunction* gpCBunescape = nullptr;
ZifNativeFunction* gpCBescape = nullptr;

// ---- Member hash ----------------------------------------------------------------------------------------

bool ZifNativeHash::init(uint32_t e) {
    exponent = static_cast<uint16_t>(e & 0x3F);
    count = 0;
    for (auto& b : inlineBuckets) b = nullptr;
    const uint32_t n = bucketCount();
    // Up to 16 buckets live inside the hash itself and need no allocation. Since buckets then
    // points into this same structure, the hash must not be copied or moved bytewise.
    if (n <= 16) {
        buckets = inlineBuckets;
        return true;
    }
    // Slots are 32-bit pointers, hence 4 bytes per bucket; destroy passes the same size when it
    // frees the table.
    auto* table = static_cast<ptr32<ZifHashEntry>*>(ZifHostAlloc(size_t{4} * n));
    buckets = table;
    if (table == nullptr) {
        Diag_Printf("ZifNativeHash: no memory for %u buckets; the hash stays empty", n);
        return false;
    }
    for (uint32_t i = 0; i < n; ++i) table[i] = nullptr;
    return true;
}

// Walks one bucket chain. A caller may pass a key, which matches by pointer at once, or null and
// rely on hash plus text. When link is given, it receives the cell that points at the entry, so
// that unset can remove the entry without walking again; it is left untouched when nothing is
// found.
ZifHashEntry* ZifNativeHash::find(uint32_t hash, const char* text, uint32_t size, ZifString* key,
                                  ZifHashEntry*** link) {
    if (buckets.raw() == 0) return nullptr;
    // The mask picks the bucket from the low hash bits, which requires a power-of-two bucket
    // count. With 16 buckets, hash 0x35 gives 0x35 & 15 = bucket 5.
    ptr32<ZifHashEntry>* slot = &buckets.get()[hash & (bucketCount() - 1)];
    for (ZifHashEntry* e = *slot; e != nullptr; e = e->next) {
        ZifString* k = e->key;
        // Comparing the stored hash first avoids a text comparison for most of the unrelated
        // entries that share the bucket.
        if (k == key || (e->hash == hash && ZifTextEqual(k->c_str(), k->size(), text, size))) {
            // The cell is really a 32-bit pointer, so the cast type is just a carrier: callers
            // must cast it back before reading or writing through it.
            if (link != nullptr) *link = reinterpret_cast<ZifHashEntry**>(slot);
            return e;
        }
        slot = &e->next;
    }
    return nullptr;
}

// The result is borrowed: a caller that keeps it past a later set or unset of this key must hold
// it. Null means absent, since null is never stored as a value.
ZifValue* ZifNativeHash::lookup(ZifString* key) {
    if (count == 0 || key == nullptr) return nullptr;
    ZifHashEntry* e = find(key->GetHash(), key->c_str(), key->size(), key, nullptr);
    return e != nullptr ? e->value.get() : nullptr;
}

ZifValue* ZifNativeHash::lookup(const char* text) {
    if (count == 0 || text == nullptr) return nullptr;
    ZifHashEntry* e = find(ZifHashText(text), text, static_cast<uint32_t>(std::strlen(text)), nullptr, nullptr);
    return e != nullptr ? e->value.get() : nullptr;
}

namespace {

// Stores into an existing entry: the new value is held, the old one released; the key stays.
void Replace(ZifHashEntry* e, ZifValue* value) {
    ZifValue* old = e->value;
    if (old == value) return;
    ZifHold(value);
    e->value = value;
    ZifRelease(old);
}

// The link that points at an entry (a bucket slot or the previous entry's next field).
void Unlink(ptr32<ZifHashEntry>* link, ZifHashEntry* e) { *link = e->next.get(); }

}  // namespace

// Storing null means removal, which keeps null free to signal absence in lookup.
void ZifNativeHash::set(ZifString* key, ZifValue* value) {
    if (value == nullptr) {
        unset(key);
        return;
    }
    if (key == nullptr || buckets.raw() == 0) return;
    const uint32_t h = key->GetHash();
    if (count != 0) {
        if (ZifHashEntry* e = find(h, key->c_str(), key->size(), key, nullptr)) {
            Replace(e, value);
            return;
        }
    }
    auto* e = static_cast<ZifHashEntry*>(ZifHostAlloc(sizeof(ZifHashEntry)));
    if (e == nullptr) {
        Diag_Printf("ZifNativeHash: no memory for member \"%s\"; store skipped", key->c_str());
        return;
    }
    // The new entry goes to the front of its chain. The search above has already ruled out a
    // duplicate, so order within a chain does not affect results.
    ptr32<ZifHashEntry>& slot = buckets.get()[h & (bucketCount() - 1)];
    e->hash = h;
    // The entry holds key and value separately; unset and destroy must release both.
    ZifHold(key);
    e->key = key;
    ZifHold(value);
    e->value = value;
    e->next = slot.get();
    slot = e;
    ++count;
}

// The text form searches before creating a string, so overwriting an existing member allocates
// nothing.
void ZifNativeHash::set(const char* text, ZifValue* value) {
    if (value == nullptr) {
        unset(text);
        return;
    }
    if (text == nullptr || buckets.raw() == 0) return;
    const uint32_t size = static_cast<uint32_t>(std::strlen(text));
    const uint32_t h = ZifHashText(text);
    if (count != 0) {
        if (ZifHashEntry* e = find(h, text, size, nullptr, nullptr)) {
            Replace(e, value);
            return;
        }
    }
    ZifString* key = ZifString::create(text, size);
    if (key == nullptr) return;
    // This temporary hold keeps the key alive through the call. If the store is skipped for lack
    // of memory, the release afterwards gives up the unused key.
    ZifHold(key);
    set(key, value);  // finds nothing and makes the entry (holding the key a second time)
    ZifRelease(key);
}

void ZifNativeHash::unset(ZifString* key) {
    if (count == 0 || key == nullptr) return;
    ZifHashEntry** link = nullptr;
    ZifHashEntry* e = find(key->GetHash(), key->c_str(), key->size(), key, &link);
    if (e == nullptr) return;
    // The entry leaves the chain before its key and value are released, so a search started by
    // those releases cannot reach it.
    Unlink(reinterpret_cast<ptr32<ZifHashEntry>*>(link), e);
    ZifRelease(e->key);
    ZifRelease(e->value);
    ZifHostFreeSize(e, sizeof(ZifHashEntry));
    --count;
}

void ZifNativeHash::unset(const char* text) {
    if (count == 0 || text == nullptr) return;
    ZifHashEntry** link = nullptr;
    ZifHashEntry* e = find(ZifHashText(text), text, static_cast<uint32_t>(std::strlen(text)), nullptr, &link);
    if (e == nullptr) return;
    Unlink(reinterpret_cast<ptr32<ZifHashEntry>*>(link), e);
    ZifRelease(e->key);
    ZifRelease(e->value);
    ZifHostFreeSize(e, sizeof(ZifHashEntry));
    --count;
}

// Releases the contents and leaves buckets null, so a second call does nothing and later stores
// are ignored until init runs again.
void ZifNativeHash::destroy() {
    if (buckets.raw() == 0) return;
    const uint32_t n = bucketCount();
    ptr32<ZifHashEntry>* table = buckets.get();
    // The count ends the scan early: once the last entry is freed, the remaining buckets hold
    // nothing to release.
    for (uint32_t b = 0; b < n && count != 0; ++b) {
        ZifHashEntry* e = table[b];
        table[b] = nullptr;
        while (e != nullptr && count != 0) {
            ZifHashEntry* next = e->next;
            ZifRelease(e->key);
            ZifRelease(e->value);
            ZifHostFreeSize(e, sizeof(ZifHashEntry));
            --count;
            e = next;
        }
    }
    // The inline buckets belong to the enclosing structure and must not go to the allocator.
    if (table != inlineBuckets) ZifHostFreeSize(table, size_t{4} * n);
    buckets = nullptr;
}

ZifHash* ZifHash::create() {
    auto* h = static_cast<ZifHash*>(ZifHostAlloc(sizeof(ZifHash)));
    if (h == nullptr) return nullptr;
    // Exponent 4 selects the 16 inline buckets, so this cannot fail for lack of table memory and
    // the result needs no check.
    h->hash.init(4);
    return h;
}

void ZifHash::destroy(ZifHash* h) {
    if (h == nullptr) return;
    h->hash.destroy();
    ZifHostFreeSize(h, sizeof(ZifHash));
}

// ---- Object-like values ---------------------------------------------------------------------------------

ZifObject* ZifObject::create(uint32_t type) {
    auto* o = static_cast<ZifObject*>(ZifHostAlloc(sizeof(ZifObject)));
    if (o == nullptr) return nullptr;
    o->header = Header(type, true);
    o->members.init(4);
    return o;
}

// Gives up one reference. The rest runs when ZifDropRef reports that the value is to be destroyed:
// the members go first, since their entries are separate allocations that freeing the object would
// not release.
void ZifObject::__dec(ZifValue* v) {
    if (!ZifDropRef(v)) return;
    auto* o = static_cast<ZifObject*>(v);
    o->members.destroy();
    ZifFreeValue(o, sizeof(ZifObject));
}

ZifNativeFunction* ZifNativeFunction::create(ZifNativeFn fn) {
    auto* f = static_cast<ZifNativeFunction*>(ZifHostAlloc(sizeof(ZifNativeFunction)));
    if (f == nullptr) return nullptr;
    f->header = Header(kZifTypeNativeFunction, true);
    f->members.init(4);
    // The address is narrowed to 32 bits, so the native function must lie in the low 4 GB of the
    // address space.
    f->function = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(fn));
    return f;
}

void ZifNativeFunction::__dec(ZifValue* v) {
    if (!ZifDropRef(v)) return;
    auto* f = static_cast<ZifNativeFunction*>(v);
    f->members.destroy();
    ZifFreeValue(f, sizeof(ZifNativeFunction));
}

// The two counted arguments differ: owner is held here, but frameStack is stored without a hold
// although __dec releases it, so the caller must hand over a hold on it. On a null return neither
// has been taken. functionRecord and character are plain pointers, not counted, and must outlive
// their use through the function.
ZifScriptFunction* ZifScriptFunction::create(void* functionRecord, ZifValue* frameStack, void* character,
                                             ZifValue* owner) {
    auto* f = static_cast<ZifScriptFunction*>(ZifHostAlloc(sizeof(ZifScriptFunction)));
    if (f == nullptr) return nullptr;
    f->header = Header(kZifTypeScriptFunction, true);
    f->members.init(4);
    f->frameStack = frameStack;
    f->functionRecord = functionRecord;
    f->character = character;
    ZifHold(owner);
    f->owner = owner;
    return f;
}

void ZifScriptFunction::__dec(ZifValue* v) {
    if (!ZifDropRef(v)) return;
    auto* f = static_cast<ZifScriptFunction*>(v);
    ZifRelease(f->frameStack);
    f->frameStack = nullptr;
    ZifRelease(f->owner);
    f->owner = nullptr;
    f->members.destroy();
    ZifFreeValue(f, sizeof(ZifScriptFunction));
}

// ---- Arrays ---------------------------------------------------------------------------------------------

ZifArray* ZifArray::create() {
    auto* a = static_cast<ZifArray*>(ZifHostAlloc(sizeof(ZifArray)));
    if (a == nullptr) return nullptr;
    a->header = Header(kZifTypeArray, true);
    a->members.init(4);
    a->elements = nullptr;
    a->capacity = 0;
    a->length = 0;
    return a;
}

// Negative indices, indices past the end and holes left by sparse stores read as the undefined
// value.
ZifValue* ZifArray::get(int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= length) return gpUndefinedValue;
    ZifValue* e = elements.get()[index];
    return e != nullptr ? e : gpUndefinedValue;
}

// Grows to the first power of two, from 8 up, that covers count: 9 gives 16 slots, or 64 bytes. On
// failure the old table and capacity remain intact.
bool ZifArray::_reserve(uint32_t count) {
    if (capacity >= count) return true;
    // 64-bit arithmetic keeps the doubling and the byte size from wrapping. The largest table
    // accepted has 2^28 slots (2^30 bytes); the next step, 2^31 bytes, exceeds the limit and is
    // refused.
    uint64_t n = 8;
    while (n < count) n *= 2;
    const uint64_t bytes = n * 4;
    auto* table = bytes > 0x7FFFFFFF ? nullptr : static_cast<ptr32<ZifValue>*>(ZifHostAlloc(static_cast<size_t>(bytes)));
    if (table == nullptr) {
        Diag_Printf("ZifArray: no room for %u elements; store refused", count);
        return false;
    }
    // Cleared slots mark holes: get tests for null, and set reads the old slot value before
    // overwriting it.
    std::memset(static_cast<void*>(table), 0, static_cast<size_t>(bytes));
    if (elements.raw() != 0) {
        // The references move with the bytes, so no counts change.
        std::memcpy(static_cast<void*>(table), elements.get(), size_t{4} * capacity);
        ZifHostFreeSize(elements.get(), size_t{4} * capacity);
    }
    elements = table;
    capacity = static_cast<uint32_t>(n);
    return true;
}

// Stores at any non-negative index and extends the length to cover it. Setting index 9 in an empty
// array reserves 16 slots, leaves 0 to 8 as holes and makes the length 10. On false the value has
// not been held.
bool ZifArray::set(int32_t index, ZifValue* value) {
    if (index < 0 || value == nullptr) return false;
    const uint32_t i = static_cast<uint32_t>(index);
    if (!_reserve(i + 1)) return false;
    ptr32<ZifValue>& slot = elements.get()[i];
    ZifValue* old = slot;
    // Holding the new value before releasing the old keeps it alive when both are the same value.
    ZifHold(value);
    slot = value;
    ZifRelease(old);
    if (length < i + 1) length = i + 1;
    return true;
}

// Slots at or beyond length are null, so releasing up to length covers the elements; the table is
// freed by capacity, which is the size it was allocated with.
void ZifArray::destroy() {
    ptr32<ZifValue>* table = elements.get();
    for (uint32_t i = 0; i < length && table != nullptr; ++i) {
        ZifValue* e = table[i];
        table[i] = nullptr;
        ZifRelease(e);
    }
    if (table != nullptr) ZifHostFreeSize(table, size_t{4} * capacity);
    elements = nullptr;
    capacity = 0;
    length = 0;
    members.destroy();
}

void ZifArray::__dec(ZifValue* v) {
    if (!ZifDropRef(v)) return;
    auto* a = static_cast<ZifArray*>(v);
    a->destroy();
    ZifFreeValue(a, sizeof(ZifArray));
}

// ---- Reserved names -------------------------------------------------------------------------------------

namespace {

struct ReservedName {
    const char* text;
    int code;
};

// The level codes come in two runs, 6 to 15 for levels 0 to 9 and 21 to 35 for levels 10 to 24,
// with other names between. A level number therefore cannot be had by subtracting one constant
// from the code.
constexpr ReservedName kReservedNames[] = {
    {"_target", 1},   {"this", 2},      {"_root", 3},     {"Key", 4},       {"Math", 5},      {"_level0", 6},
    {"_level1", 7},   {"_level2", 8},   {"_level3", 9},   {"_level4", 10},  {"_level5", 11},  {"_level6", 12},
    {"_level7", 13},  {"_level8", 14},  {"_level9", 15},  {"..", 16},       {"_parent", 16},  {"extern", 17},
    {"super", 18},    {"_global", 19},  {"Mouse", 20},    {"_level10", 21}, {"_level11", 22}, {"_level12", 23},
    {"_level13", 24}, {"_level14", 25}, {"_level15", 26}, {"_level16", 27}, {"_level17", 28}, {"_level18", 29},
    {"_level19", 30}, {"_level20", 31}, {"_level21", 32}, {"_level22", 33}, {"_level23", 34}, {"_level24", 35},
};
// 36 names share 35 codes, because \"..\" and \"_parent\" both mean code 16.
static_assert(sizeof kReservedNames / sizeof kReservedNames[0] == 36);

}  // namespace

// Returns the reserved code, or 0 for an ordinary name; matching is case-sensitive. The length
// range and first-letter switch reject most names before the table is scanned, so a name added to
// the table must also pass both of them.
int ObjectIndex::in_word_set(const char* text, uint32_t length) {
    if (text == nullptr || length < 2 || length > 8) return 0;
    switch (text[0]) {
    case '_': case 't': case 'K': case 'M': case 'e': case 's': case '.': break;
    default: return 0;
    }
    for (const ReservedName& r : kReservedNames)
        if (std::strlen(r.text) == length && std::memcmp(r.text, text, length) == 0) return r.code;
    return 0;
}

// ---- Child lookup ---------------------------------------------------------------------------------------

ZifValue* ZifValue::findChild(const char* name, ZifValue* with) {
    ZifValue* obj = with != nullptr ? with : this;
    if (name == nullptr) return nullptr;
    const int code = ObjectIndex::in_word_set(name, static_cast<uint32_t>(std::strlen(name)));
    if (code != 0) {
        switch (code) {
        case 2: {
            // \"this\" comes from the top of the interpreter's stack and ignores the object being
            // searched.
            const auto& ts = gZifActionInterpreter.thisStack;
            return ts.count > 0 ? ts.entries[ts.count - 1] : nullptr;
        }
        case 3: {
            if (obj == nullptr || !obj->isCIH(0)) return nullptr;
            ZifCIH* top = obj->c_cih();
            // Climbs until an instance has no parent; an instance already at the top returns
            // itself.
            for (ZifCIH* p = top->getParent(); p != nullptr; p = p->getParent()) top = p;
            return top;
        }
        case 5: return gpGlobalMathObject;
        case 16:
            if (obj == nullptr || !obj->isCIH(0)) return nullptr;
            return obj->c_cih()->getParent();
        case 17: return gpExternValue;
        case 18: return gpUndefinedValue;
        case 19: return gpGlobalGlobalObject;
        default:
            // The level is read from the digits after the six characters of \"_level\", not from
            // the code: \"_level12\" has code 23 but looks up level 12.
            if ((code >= 6 && code <= 15) || (code >= 21 && code <= 35))
                return gpPool != nullptr ? ZifFindLevelInstance(Zif_Atoi(name + 6)) : nullptr;
            return nullptr;  // _target, Key, Mouse
        }
    }
    // An undefined object ends the search here, without trying the global object.
    if (obj == nullptr || obj->isUndefined()) return nullptr;
    if (ZifNativeHash* hash = obj->getNativeHash())
        if (ZifValue* v = hash->lookup(name)) return v;
    if (gpGlobalGlobalObject != nullptr) return gpGlobalGlobalObject->members.lookup(name);
    return nullptr;
}

// ---- Built-in objects -----------------------------------------------------------------------------------

ZifValue* _constructorObject(ZifValue*, int32_t) { return gpUndefinedValue; }

// Expects two arguments, the name on top of the stack and the class beneath it. A wrong count or a
// name that is not a defined string gives false and changes nothing.
ZifValue* _gObjRegistrationFunc(ZifValue*, int32_t argCount) {
    const auto& stack = gZifActionInterpreter.stack;
    ZifValue* name = stack.peek(0);
    if (argCount != 2 || name == nullptr || !name->getIsDefined() || name->getVtblIndex() != kZifTypeString)
        return ZifOrUndefined(ZifBoolean::create(false));
    if (gpObjRegistrationHash == nullptr) gpObjRegistrationHash = ZifHash::create();
    if (gpObjRegistrationHash == nullptr) return ZifOrUndefined(ZifBoolean::create(false));
    ZifValue* cls = stack.peek(1);
    auto* key = static_cast<ZifString*>(name);
    // A missing or undefined class removes the registration; the call still reports true, even if
    // the name was not registered.
    if (cls == nullptr || cls->getVtblIndex() == kZifTypeNone)
        gpObjRegistrationHash->hash.unset(key);
    else
        gpObjRegistrationHash->hash.set(key, cls);
    return ZifOrUndefined(ZifBoolean::create(true));
}

namespace {

// Makes a bare value with the shared count, for the undefined and extern values that shutdown
// frees by hand.
ZifValue* NewShared(uint32_t type, bool defined) {
    auto* v = static_cast<ZifValue*>(ZifHostAlloc(sizeof(ZifValue)));
    if (v != nullptr) v->header = ZifValue::Header(type, defined, kZifSharedRefCount);
    return v;
}

ZifNativeFunction* NewSharedFunction(ZifNativeFn fn) {
    ZifNativeFunction* f = ZifNativeFunction::create(fn);
    if (f != nullptr) f->setRefCount(kZifSharedRefCount);
    return f;
}

// Frees the function regardless of its reference count and clears the caller's global through the
// reference parameter, so a repeated call does nothing.
void FreeFunction(ZifNativeFunction*& f) {
    if (f == nullptr) return;
    f->members.destroy();
    ZifHostFreeSize(f, sizeof(ZifNativeFunction));
    f = nullptr;
}

}  // namespace

// Builds the shared state from scratch, overwriting the globals without releasing what they held.
// Run it again only after ZifValueShutdown.
void ZifValueInitialize() {
    gpUndefinedValue = NewShared(kZifTypeNone, false);
    void* context = ZifHostAlloc(sizeof(ZifRenderingContext));
    // Placement new constructs the context in host memory, which is why shutdown calls its
    // destructor explicitly before freeing it.
    gpRenderingContext = context != nullptr ? new (context) ZifRenderingContext() : nullptr;
    gpExternValue = NewShared(kZifTypeExtern, true);
    gpGlobalMathObject = ZifObject::create(kZifTypeMath);
    if (gpGlobalMathObject != nullptr) gpGlobalMathObject->setRefCount(kZifSharedRefCount);
    gpGlobalGlobalObject = ZifObject::create(kZifTypeGlobal);
    if (gpGlobalGlobalObject != nullptr) gpGlobalGlobalObject->setRefCount(kZifSharedRefCount);
    gpObjRegistrationHash = nullptr;

    static const char* const kGlobalStrings[4] = {"MovieClip", "_type", "Object", "Array"};
    for (int i = 0; i < 4; ++i) {
        gGlobalZifStrings[i] = ZifString::create(kGlobalStrings[i]);
        ZifHold(gGlobalZifStrings[i]);
    }
    if (gpGlobalGlobalObject != nullptr) {
        // Three separate functions wrap the same native, which returns undefined; as members of
        // the global object they make these names resolvable from any defined object.
        for (const char* name : {"Object", "Array", "MovieClip"}) {
            ZifNativeFunction* f = ZifNativeFunction::create(&_constructorObject);
            if (f == nullptr) continue;
            ZifHold(f);
            gpGlobalGlobalObject->members.set(name, f);
            ZifRelease(f);  // the hash's hold remains; a skipped store frees the function here
        }
    }
    gpObjRegistrationFunc = ZifNativeFunction::create(&_gObjRegistrationFunc);
    ZifHold(gpObjRegistrationFunc);

    gIdentityCXForm = {1, 1, 1, 1, 0, 0, 0, 0};
    gIdentityMatrix = {1, 0, 0, 1, 0, 0};

    gpCBsetInterval = NewSharedFunction(&ZifActionInterpreter::cbCallMethod_setInterval);
    gpCBclearInterval = NewSharedFunction(&ZifActionInterpreter::cbCallMethod_clearInterval);
    gpCBisNaN = NewSharedFunction(&ZifActionInterpreter::cbCallMethod_isNaN);
    gpCBunescape = NewSharedFunction(&ZifActionInterpreter::cbCallMethod_unescape);
    gpCBescape = NewSharedFunction(&ZifActionInterpreter::cbCallMethod_escape);

    // Registers are cleared without a release, which relies on shutdown having left them null.
    for (ZifValue*& r : gZifActionInterpreter.registers) r = nullptr;
    gZifActionInterpreter.constantCount = 0;
    gZifActionInterpreter.constants = nullptr;
}

// References are released while the undefined value still exists, and the shared values are freed
// afterwards.
void ZifValueShutdown(int) {
    ZifCharacterInst::clearMethodCache();
    for (ZifValue*& r : gZifActionInterpreter.registers) {
        if (r == nullptr) continue;
        ZifRelease(r);
        // Until the undefined value is freed, a register emptied here still refers to a valid
        // value during the releases that follow.
        r = gpUndefinedValue;
    }
    ZifHash::destroy(gpObjRegistrationHash);
    gpObjRegistrationHash = nullptr;
    // These two carry the shared count, so they are taken apart by hand: members first, then the
    // object's own memory.
    for (ZifObject** o : {&gpGlobalMathObject, &gpGlobalGlobalObject}) {
        if (*o == nullptr) continue;
        (*o)->members.destroy();
        ZifHostFreeSize(*o, sizeof(ZifObject));
        *o = nullptr;
    }
    ZifHostFreeSize(gpUndefinedValue, sizeof(ZifValue));
    ZifHostFreeSize(gpExternValue, sizeof(ZifValue));
    if (gpRenderingContext != nullptr) {
        gpRenderingContext->~ZifRenderingContext();
        ZifHostFreeSize(gpRenderingContext, sizeof(ZifRenderingContext));
    }
    gpRenderingContext = nullptr;
    FreeFunction(gpObjRegistrationFunc);
    FreeFunction(gpCBsetInterval);
    FreeFunction(gpCBclearInterval);
    FreeFunction(gpCBisNaN);
    FreeFunction(gpCBunescape);
    FreeFunction(gpCBescape);
    for (ZifString*& s : gGlobalZifStrings) {
        // Drops the hold taken at initialization; a string that something else still holds is not
        // freed by this release.
        ZifRelease(s);
        s = nullptr;
    }
    // The registers were set to the undefined value, which is gone now.
    for (ZifValue*& r : gZifActionInterpreter.registers) r = nullptr;
    gpUndefinedValue = nullptr;
    gpExternValue = nullptr;
}
