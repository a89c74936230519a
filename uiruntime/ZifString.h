// The runtime's byte and 16-bit strings, and the string value.
//
// BasicString keeps up to 15 units and the terminator inline; a longer text lives in a block from
// ZifAllocator. Its text record keeps the Part's words {size, capacity, text block, 16-byte inline area}:
// the text-block word holds the 32-bit address of a heap block and stays 0 while the text is inline, so a
// work string may live anywhere (a host stack, too) and still fit the record in the runtime's heap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/Ptr32.h"
#include "uiruntime/ZifValue.h"

// Storage of the runtime's strings: ZifAllocator (the host's allocation slots).
struct ZifStringPolicy {
    static void* Alloc(size_t bytes);
    static void Free(void* block);
};

namespace QV::String {

struct Utf8 {
    using Unit = char;
};
struct Ucs2 {
    using Unit = uint16_t;
};

template <typename Encoding, typename Policy>
class BasicString {
public:
    using Unit = typename Encoding::Unit;
    static constexpr uint32_t kInline = 15;

    BasicString() : mSize(0), mCapacity(kInline), mHeap(nullptr) { mInline[0] = 0; }
    explicit BasicString(const Unit* text) : BasicString() { append(text, Length(text)); }
    BasicString(const Unit* text, uint32_t n) : BasicString() { append(text, n); }
    ~BasicString() { Policy::Free(mHeap.get()); }
    BasicString(const BasicString& o) : BasicString() { append(o.c_str(), o.size()); }
    BasicString& operator=(const BasicString& o) {
        if (this != &o) {
            BasicString copy(o);
            swap(copy);
        }
        return *this;
    }

    uint32_t size() const { return mSize; }
    uint32_t capacity() const { return mCapacity; }
    bool isInline() const { return mHeap.raw() == 0; }
    const Unit* c_str() const { return isInline() ? mInline : mHeap.get(); }
    Unit* data() { return isInline() ? mInline : mHeap.get(); }
    const Unit* begin() const { return c_str(); }
    const Unit* end() const { return c_str() + mSize; }

    void clear() {
        mSize = 0;
        data()[0] = 0;
    }
    // Room for n units (and the terminator) with exactly that capacity when it must grow.
    bool reserveExact(uint32_t n) { return n <= mCapacity || grow(n); }
    // Appends n units; the capacity becomes the larger of the needed size and twice the old one. False
    // (text unchanged) when the room cannot be had.
    bool append(const Unit* text, uint32_t n) {
        if (n == 0) return true;
        const uint64_t needed = uint64_t{mSize} + n;
        if (needed > 0x7FFFFFF0u) return false;
        if (needed > mCapacity) {
            // A text taken from this string's own storage must outlive the move to a larger block.
            const Unit* own = c_str();
            if (text >= own && text <= own + mSize) {
                BasicString copy(text, n);
                return copy.size() == n && append(copy.c_str(), n);
            }
            const uint64_t twice = uint64_t{mCapacity} * 2;
            if (!grow(static_cast<uint32_t>(needed > twice ? needed : (twice > 0x7FFFFFF0u ? needed : twice))))
                return false;
        }
        Unit* d = data();
        for (uint32_t i = 0; i < n; ++i) d[mSize + i] = text[i];
        mSize += n;
        d[mSize] = 0;
        return true;
    }
    bool append(const Unit* text) { return append(text, Length(text)); }
    bool push_back(Unit u) { return append(&u, 1); }
    // Sets the size to n units already written into data() (n not above the capacity) and terminates.
    void setSize(uint32_t n) {
        mSize = n <= mCapacity ? n : mCapacity;
        data()[mSize] = 0;
    }
    // Removes the last n units.
    void chop(uint32_t n) {
        mSize = n > mSize ? 0 : mSize - n;
        data()[mSize] = 0;
    }
    void swap(BasicString& o) {
        BasicString* a = this;
        BasicString* b = &o;
        const uint32_t s = a->mSize, c = a->mCapacity, h = a->mHeap.raw();
        Unit tmp[16];
        for (int i = 0; i < 16; ++i) tmp[i] = a->mInline[i];
        a->mSize = b->mSize;
        a->mCapacity = b->mCapacity;
        a->mHeap.setRaw(b->mHeap.raw());
        for (int i = 0; i < 16; ++i) a->mInline[i] = b->mInline[i];
        b->mSize = s;
        b->mCapacity = c;
        b->mHeap.setRaw(h);
        for (int i = 0; i < 16; ++i) b->mInline[i] = tmp[i];
    }

    static uint32_t Length(const Unit* text) {
        uint32_t n = 0;
        if (text != nullptr)
            while (text[n] != 0) ++n;
        return n;
    }

private:
    bool grow(uint32_t newCapacity) {
        if (newCapacity <= kInline) return true;
        auto* block = static_cast<Unit*>(Policy::Alloc((size_t{newCapacity} + 1) * sizeof(Unit)));
        if (block == nullptr) return false;
        const Unit* old = c_str();
        for (uint32_t i = 0; i <= mSize; ++i) block[i] = old[i];
        Policy::Free(mHeap.get());
        mHeap = block;
        mCapacity = newCapacity;
        return true;
    }

    uint32_t mSize;
    uint32_t mCapacity;
    ptr32<Unit> mHeap;
    Unit mInline[16];
};

}  // namespace QV::String

using ZifUtf8String = QV::String::BasicString<QV::String::Utf8, ZifStringPolicy>;
using ZifUcs2String = QV::String::BasicString<QV::String::Ucs2, ZifStringPolicy>;
static_assert(sizeof(ZifUtf8String) == 28);

constexpr uint32_t kZifHashNotComputed = 0xBEEFCEEC;

// The string value (type 1). A new one starts with count 0 and the hash not computed.
struct ZifString : ZifValue {
    ZifUtf8String mText;
    uint32_t mHash;

    explicit ZifString(const char* text);
    ZifString(const char* text, uint32_t size);

    // A new string value, or null when the runtime has no memory for it (or for its text).
    static ZifString* create(const char* text);
    static ZifString* create(const char* text, uint32_t size);

    const char* c_str() const { return mText.c_str(); }
    uint32_t size() const { return mText.size(); }
    uint32_t GetHash();
    bool operator==(const ZifString& o) const;
    // Replaces the text (exactly sized) and forgets the cached hash. False when the new text cannot be had.
    bool cpy(const char* text);

    // The member "length" (any letter case): a new integer of the text's 16-bit unit count; every other
    // member gives the undefined value.
    static ZifValue* objectMemberLookup(ZifString* value, const char* member);
    static void __dec(ZifValue* v);
};
static_assert(sizeof(ZifString) == 36);

// h = h * 33 + b over the bytes with 'A' to 'Z' folded to lower case, the terminating zero included.
uint32_t ZifHashText(const char* text);
// Equal sizes and texts equal after folding 'A' to 'Z'.
bool ZifTextEqual(const char* a, uint32_t aSize, const char* b, uint32_t bSize);

// UTF-8 to UCS-2, counting and converting in one routine: out (when given) receives the units; returns the
// unit count. A byte that starts no two- or three-byte sequence gives its own value; a sequence cut short
// by the end of the text gives 0.
uint32_t ZifUtf8ToUcs2(const char* text, uint16_t* out);
// The UCS-2 form of a byte string, exactly sized.
void ZifConvertToUcs2(const ZifUtf8String& in, ZifUcs2String& out);
