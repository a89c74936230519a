/*
 * Implements the reference-counted string value and the text helpers around it: hashing and
 * comparison that ignore the case of 'A' to 'Z', and the conversion from UTF-8 to 16-bit units.
 * Values are made by create, which gives null rather than a value with a missing text, and end in
 * __dec. GetHash caches its result and cpy drops it, so a change of mText by another way must
 * reset mHash too.
 */
#include "uiruntime/ZifString.h"

#include <new>

#include "platform/base/Diag.h"
#include "uiruntime/ZIF.h"

void* ZifStringPolicy::Alloc(size_t bytes) { return ZifHostAlloc(bytes); }
void ZifStringPolicy::Free(void* block) { ZifHostFree(block); }

ZifString::ZifString(const char* text) : ZifString(text, ZifUtf8String::Length(text)) {}

// A constructor cannot report a lack of memory: the text then stays empty, and create finds out by
// comparing the sizes.
ZifString::ZifString(const char* text, uint32_t size) : mText(), mHash(kZifHashNotComputed) {
    header = Header(kZifTypeString, true);
    // A long text takes a block of exactly size + 1 bytes.
    if (size > 0 && mText.reserveExact(size)) mText.append(text, size);
}

ZifString* ZifString::create(const char* text) { return create(text, ZifUtf8String::Length(text)); }

ZifString* ZifString::create(const char* text, uint32_t size) {
    void* memory = ZifHostAlloc(sizeof(ZifString));
    if (memory == nullptr) return nullptr;
    auto* s = new (memory) ZifString(text, size);
    if (s->size() != size) {
        Diag_Printf("ZifString: no memory for a text of %u bytes", size);
        s->~ZifString();
        ZifHostFreeSize(memory, sizeof(ZifString));
        return nullptr;
    }
    return s;
}

void ZifString::__dec(ZifValue* v) {
    if (!ZifDropRef(v)) return;
    auto* s = static_cast<ZifString*>(v);
    s->~ZifString();  // frees a heap text block; an inline text needs nothing
    ZifFreeValue(s, sizeof(ZifString));
}

// Null hashes like the empty text, to 0. The text "A" folds to 97, and its terminator adds one
// more step: 97 * 33 + 0 = 3201.
uint32_t ZifHashText(const char* text) {
    uint32_t h = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
    for (;; ++s) {
        uint32_t b = *s;
        if (b >= 'A' && b <= 'Z') b += 32;
        h = h * 33 + b;
        if (*s == 0) return h;
    }
}

bool ZifTextEqual(const char* a, uint32_t aSize, const char* b, uint32_t bSize) {
    if (aSize != bSize) return false;
    for (uint32_t i = 0; i < aSize; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

uint32_t ZifString::GetHash() {
    if (mHash == kZifHashNotComputed) mHash = ZifHashText(c_str());
    return mHash;
}

bool ZifString::operator==(const ZifString& o) const { return ZifTextEqual(c_str(), size(), o.c_str(), o.size()); }

bool ZifString::cpy(const char* text) {
    const uint32_t n = ZifUtf8String::Length(text);
    // Built apart from mText, so the given text may lie inside the present one, and a failure
    // leaves the value untouched.
    ZifUtf8String fresh;
    if (!fresh.reserveExact(n) || !fresh.append(text, n)) {
        Diag_Printf("ZifString: no memory for a text of %u bytes; text kept", n);
        return false;
    }
    mText.swap(fresh);  // the old text (and its block) goes with `fresh`
    mHash = kZifHashNotComputed;
    return true;
}

ZifValue* ZifString::objectMemberLookup(ZifString* value, const char* member) {
    if (value != nullptr && member != nullptr && Zif_stricmp(member, "length") == 0) {
        // Counts with a dry run of the conversion, so a two-byte character counts once. Without
        // memory for the integer the result is the undefined value.
        ZifValue* n = ZifInteger::create(static_cast<int32_t>(ZifUtf8ToUcs2(value->c_str(), nullptr)));
        if (n != nullptr) return n;
    }
    return gpUndefinedValue;
}

uint32_t ZifUtf8ToUcs2(const char* text, uint16_t* out) {
    if (text == nullptr) return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    uint32_t n = 0;
    while (*s != 0) {
        const unsigned char lead = *s;
        uint16_t unit;
        if ((lead & 0xE0) == 0xC0) {
            // Testing for the terminator before stepping keeps s from passing the end of the text.
            if (s[1] == 0) {
                unit = 0;
                s += 1;
            } else {
                // For example the bytes C3 A9 give (3 << 6) | 0x29 = 0xE9.
                unit = static_cast<uint16_t>(((lead & 0x1F) << 6) | (s[1] & 0x3F));
                s += 2;
            }
        } else if ((lead & 0xF0) == 0xE0) {
            if (s[1] == 0) {
                unit = 0;
                s += 1;
            } else if (s[2] == 0) {
                unit = 0;
                s += 2;
            } else {
                unit = static_cast<uint16_t>(((lead & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
                s += 3;
            }
        } else {
            // ASCII, and any byte that starts no two- or three-byte sequence, stands for itself.
            unit = lead;
            s += 1;
        }
        if (out != nullptr) out[n] = unit;
        ++n;
    }
    return n;
}

void ZifConvertToUcs2(const ZifUtf8String& in, ZifUcs2String& out) {
    const uint32_t n = ZifUtf8ToUcs2(in.c_str(), nullptr);
    ZifUcs2String fresh;
    if (!fresh.reserveExact(n)) {
        Diag_Printf("ZifString: no memory for a text of %u 16-bit units", n);
        out.clear();
        return;
    }
    // The first pass only counted; this one fills the reserved units but writes no terminator,
    // which setSize adds.
    ZifUtf8ToUcs2(in.c_str(), fresh.data());
    fresh.setSize(n);
    out.swap(fresh);
}
