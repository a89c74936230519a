/*
 * Gives script values their reference counting, their destruction by type code and their
 * conversions to and from text and numbers. ZifHold raises a count; ZifRelease picks the type's
 * destroyer from a table, and for the small types that destroyer lowers the count and frees the
 * value when the last reference goes. The conversions switch on the type code and treat an
 * undefined value as empty text or zero. Both text conversions share one global stack of the
 * arrays being written, so they must not run on two threads at once.
 */
#include "uiruntime/ZifValue.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/base/FloatConv.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifCIH.h"
#include "uiruntime/ZifObject.h"
#include "uiruntime/ZifString.h"

// Recognised by address: ZifHold leaves the count of this one value alone.
ZifValue* gpUndefinedValue = nullptr;
ZifValue* gpExternValue = nullptr;

// Indexed by type code, so an entry's position must match its code. A null entry makes ZifRelease
// do nothing for that type.
const ZifDestroyer aVFTs[kZifTypeCount] = {
    nullptr,                     // 0
    &ZifString::__dec,           // 1
    nullptr,                     // 2
    &ZifNone::__dec,             // 3
    &ZifRegister::__dec,         // 4
    &ZifBoolean::__dec,          // 5
    &ZifFloat::__dec,            // 6
    &ZifInteger::__dec,          // 7
    &ZifLookup::__dec,           // 8
    &ZifNativeFunction::__dec,   // 9
    &ZifScriptFunction::__dec,   // 10
    &ZifExtern::__dec,           // 11
    &ZifCIH::__dec,              // 12
    &ZifCIH::__dec,              // 13
    &ZifCIH::__dec,              // 14
    &ZifCIH::__dec,              // 15
    &ZifCIH::__dec,              // 16
    &ZifCIH::__dec,              // 17
    &ZifCIH::__dec,              // 18
    &ZifCIH::__dec,              // 19
    &ZifFrameStack::__dec,       // 20
    nullptr,                     // 21
    &ZifArray::__dec,            // 22
    &ZifMath::__dec,             // 23
    nullptr,                     // 24
    &ZifGlobal::__dec,           // 25
    nullptr,                     // 26
    &ZifObject::__dec,           // 27
    nullptr,                     // 28
    nullptr,                     // 29
    &ZifMovieClip::__dec,        // 30
    nullptr, nullptr, nullptr, nullptr, nullptr,  // 31 to 35
};

bool ZifValue::isNativeHash() const {
    return getIsDefined() && ZifIsObjectLikeCode(getVtblIndex());
}

// An object-like value has its hash directly behind the ZifValue part, so the address is computed
// rather than read from a field. A CIH value other than a level lends its instance members
// instead; other values give null.
ZifNativeHash* ZifValue::getNativeHash() {
    if (isNativeHash()) return reinterpret_cast<ZifNativeHash*>(reinterpret_cast<char*>(this) + sizeof(ZifValue));
    if (isCIH(0) && getVtblIndex() != kZifTypeLevel) return c_cih()->getInstanceMembers();
    return nullptr;
}

// Some values are left uncounted: the undefined value, globals, and defined values of the extern,
// math and 24 types. A count that reaches kZifMaxRefCount stays there, since ZifDropRef does not
// lower it either; such a value is never freed by counting, which is better than a count that
// wraps and frees it too early.
void ZifHold(ZifValue* v) {
    if (v == nullptr || v == gpUndefinedValue) return;
    const uint32_t t = v->getVtblIndex();
    if (t == kZifTypeGlobal) return;
    if (v->getIsDefined() && (t == kZifTypeExtern || t == kZifTypeMath || t == 24)) return;
    const uint32_t count = v->getRefCount();
    if (count < kZifMaxRefCount) v->setRefCount(count + 1);
}

void ZifRelease(ZifValue* v) {
    if (v == nullptr) return;
    const uint32_t t = v->getVtblIndex();
    // The range check keeps an unexpected code from indexing past the table. The value may be gone
    // after this call.
    if (t < kZifTypeCount && aVFTs[t] != nullptr) aVFTs[t](v);
}

// True only when this call took the last reference, and the caller must then free the value. A
// count of 2 becomes 1 and gives false; 1 becomes 0 and gives true; a count already 0 gives false,
// so it does not lead to a second free.
bool ZifDropRef(ZifValue* v) {
    const uint32_t count = v->getRefCount();
    if (count == 0 || count >= kZifMaxRefCount) return false;
    v->setRefCount(count - 1);
    return count == 1;
}

void ZifFreeValue(void* v, uint32_t bytes) {
    ZifHostFreeSize(v, bytes);
}

namespace {

// The payload parameter has the type of T's own field, so a float arrives as a float and an
// integer as an integer. No constructor runs on the memory, so header and payload must both be set
// here, and the type code must belong to T.
template <typename T>
ZifValue* NewSmall(uint32_t type, decltype(T::value) payload) {
    auto* v = static_cast<T*>(ZifHostAlloc(sizeof(T)));
    if (v == nullptr) return nullptr;
    v->header = ZifValue::Header(type, true);
    v->value = payload;
    return v;
}

// As NewSmall, for the types whose payload field is called index.
template <typename T>
ZifValue* NewIndex(uint32_t type, uint32_t index) {
    auto* v = static_cast<T*>(ZifHostAlloc(sizeof(T)));
    if (v == nullptr) return nullptr;
    v->header = ZifValue::Header(type, true);
    v->index = index;
    return v;
}

// The 8 stands for the whole value, header and payload, of each type destroyed through here. A
// type that grows needs its own size.
void DecSmall(ZifValue* v) {
    if (ZifDropRef(v)) ZifFreeValue(v, 8);
}

}  // namespace

ZifValue* ZifBoolean::create(bool b) { return NewSmall<ZifBoolean>(kZifTypeBoolean, b ? 1 : 0); }
ZifValue* ZifFloat::create(float f) { return NewSmall<ZifFloat>(kZifTypeFloat, f); }
ZifValue* ZifInteger::create(int32_t i) { return NewSmall<ZifInteger>(kZifTypeInteger, i); }
ZifValue* ZifRegister::create(uint32_t index) { return NewIndex<ZifRegister>(kZifTypeRegister, index); }
ZifValue* ZifLookup::create(uint32_t index) { return NewIndex<ZifLookup>(kZifTypeLookup, index); }
void ZifBoolean::__dec(ZifValue* v) { DecSmall(v); }
void ZifFloat::__dec(ZifValue* v) { DecSmall(v); }
void ZifInteger::__dec(ZifValue* v) { DecSmall(v); }
void ZifRegister::__dec(ZifValue* v) { DecSmall(v); }
void ZifLookup::__dec(ZifValue* v) { DecSmall(v); }

// ---- Number texts ---------------------------------------------------------------------------------------

int Zif_WriteFloat(float value, char* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) return 0;
    int n = 0;
    // Drops characters that do not fit and keeps one byte back for the terminator, so n is always
    // the length really stored.
    auto put = [&](char c) {
        if (n + 1 < capacity) buffer[n++] = c;
    };
    if (value != value) value = 0.0f;  // NaN prints as 0
    const bool negative = value < 0.0f;
    float x = negative ? -value : value;
    if (std::isinf(x)) {
        for (const char* s = negative ? "-Infinity" : "Infinity"; *s != 0; ++s) put(*s);
        buffer[n] = 0;
        return n;
    }
    // The fraction is taken now because the digit loop below uses x up.
    float f = x - std::floor(x);

    // Integer digits, least significant first; the area holds the 39 digits of the largest float.
    char digits[40];
    int count = 0;
    float q;
    // Runs at least once, so 0 still writes a digit. For 12.25 the first step is 12.25 - 10 =
    // 2.25, digit 2; x becomes 1.225, whose step gives digit 1, and q below 1 ends the loop. The
    // digits are then written in reverse.
    do {
        q = x / 10.0f;
        const float step = x - 10.0f * std::floor(q);
        int d = F2I32(step);
        // In single precision a step can leave 0 to 9 for large values: keep it a digit.
        d = d < 0 ? 0 : (d > 9 ? 9 : d);
        digits[count++] = static_cast<char>('0' + d);
        x = q;
    } while (q >= 1.0f && count < static_cast<int>(sizeof digits));

    if (negative) put('-');
    while (count > 0) put(digits[--count]);

    // A fraction of a millionth or less is not written, so 3.0 becomes "3" without a point.
    // Otherwise at most six digits follow, ending early when nothing is left: 0.5 gives 5.0, digit
    // 5, remainder 0.
    if (f > 0.000001f) {
        put('.');
        for (int i = 0; i < 6; ++i) {
            f = f * 10.0f;
            int d = F2I32(f);
            d = d < 0 ? 0 : (d > 9 ? 9 : d);
            put(static_cast<char>('0' + d));
            f = f - std::floor(f);
            if (!(f > 0.000001f)) break;
        }
    }
    buffer[n] = 0;
    return n;
}

namespace {
bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Folds ASCII letters only; the bytes of multi-byte UTF-8 characters compare as they are.
unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }
}  // namespace

// Reads as much of the text as forms a number and ignores the rest; no digits give 0. For "1.25e2"
// the value goes 1, 1.2, 1.25, and the exponent 2 multiplies it by 10 twice, to 125.
float float_Atoff(const char* text) {
    if (text == nullptr) return 0.0f;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (IsSpace(*s)) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    float v = 0.0f;
    while (IsDigit(*s)) v = v * 10.0f + static_cast<float>(*s++ - '0');
    if (*s == '.') {
        ++s;
        float factor = 0.1f;
        while (IsDigit(*s)) {
            v = v + static_cast<float>(*s++ - '0') * factor;
            factor = factor * 0.1f;
        }
    }
    while (IsDigit(*s)) ++s;
    if (*s == 'e' || *s == 'E') {
        ++s;
        bool expNegative = false;
        // One non-digit after the e is skipped (a '-' makes the exponent negative); never the terminator.
        if (*s != 0 && !IsDigit(*s)) expNegative = *s++ == '-';
        int32_t e = 0;
        while (IsDigit(*s)) {
            // Further exponent digits are read but no longer added, so e cannot overflow.
            if (e < 100000) e = e * 10 + (*s - '0');
            ++s;
        }
        // Stopping at zero or infinity keeps a huge exponent from running through all its steps.
        for (int32_t i = 0; i < e && v != 0.0f && !std::isinf(v); ++i) v = expNegative ? v / 10.0f : v * 10.0f;
    }
    return negative ? -v : v;
}

int32_t Zif_Atoi(const char* text) {
    if (text == nullptr) return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (IsSpace(*s)) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    int64_t v = 0;
    while (IsDigit(*s)) {
        // Once past 2147483648 the value stops growing, which keeps it well inside 64 bits; being
        // out of range already, it is clamped below. "-2147483648" still comes out exactly,
        // because the sign is applied before the clamp.
        if (v <= 0x80000000LL) v = v * 10 + (*s - '0');
        ++s;
    }
    if (negative) v = -v;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Null compares as an empty text. The result is the difference of the first unequal folded bytes,
// so a text that is the beginning of another one is the smaller.
int Zif_stricmp(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a != nullptr ? a : "");
    const auto* y = reinterpret_cast<const unsigned char*>(b != nullptr ? b : "");
    for (;; ++x, ++y) {
        const int d = Fold(*x) - Fold(*y);
        if (d != 0 || *x == 0) return d;
    }
}

// ---- Conversions ----------------------------------------------------------------------------------------

namespace {

int WriteInteger(int32_t value, char* out) {
    // The magnitude is formed in unsigned arithmetic because -2147483648 has no positive int32_t
    // counterpart. The output needs up to 12 bytes: sign, ten digits and terminator.
    uint32_t m = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m != 0);
    int n = 0;
    if (value < 0) out[n++] = '-';
    while (count > 0) out[n++] = digits[--count];
    out[n] = 0;
    return n;
}

// Arrays being written: an array met again inside itself contributes an empty text, so a script that
// stores an array in itself cannot recurse without end.
constexpr int kMaxArrayNesting = 16;
ZifValue* gArraysInProgress[kMaxArrayNesting];
int gArrayDepth = 0;

// On false nothing was pushed, so the caller must not call LeaveArray. An array nested deeper than
// 16 levels is refused as well and also comes out empty.
bool EnterArray(ZifValue* a) {
    if (gArrayDepth >= kMaxArrayNesting) return false;
    for (int i = 0; i < gArrayDepth; ++i)
        if (gArraysInProgress[i] == a) return false;
    gArraysInProgress[gArrayDepth++] = a;
    return true;
}
// Pops the newest array, so each successful EnterArray needs exactly one call, after its elements
// are written.
void LeaveArray() { --gArrayDepth; }

// Cuts by bytes, so a multi-byte character at the end can be split.
void CopyBounded(char* buffer, int capacity, const char* text) {
    if (capacity <= 0) return;
    const size_t n = std::strlen(text);
    const size_t m = n < static_cast<size_t>(capacity - 1) ? n : static_cast<size_t>(capacity - 1);
    std::memcpy(buffer, text, m);
    buffer[m] = 0;
}

}  // namespace

void ZifValue::toString(ZifUtf8String& out) {
    out.clear();
    if (!getIsDefined()) return;
    const uint32_t t = getVtblIndex();
    // Strings and arrays are handled here rather than through the fixed buffer at the end, so
    // their length is not limited by it.
    if (t == kZifTypeString) {
        auto* s = static_cast<ZifString*>(this);
        out.append(s->c_str(), s->size());
        return;
    }
    if (t == kZifTypeArray) {
        auto* a = static_cast<ZifArray*>(this);
        if (!EnterArray(this)) return;
        ZifUtf8String part;
        for (uint32_t i = 0; i < a->length; ++i) {
            if (i > 0) out.push_back(',');
            ZifValue* e = a->elements.get()[i];
            // The comma is already written, so an empty slot keeps its place: 1, null, 3 gives
            // "1,,3".
            if (e == nullptr) continue;
            e->toString(part);
            out.append(part.c_str(), part.size());
        }
        LeaveArray();
        return;
    }
    if (isCIH(0)) {
        c_cih()->getTargetPath(out);
        return;
    }
    char buffer[256];
    out.append(toString(buffer, sizeof buffer));
}

// The result can be the string's own storage, a constant or the buffer, so callers must use the
// returned pointer and not read the buffer. A string's text is not copied and lasts no longer than
// the string keeps it.
const char* ZifValue::toString(char* buffer, int capacity) {
    if (buffer != nullptr && capacity > 0) buffer[0] = 0;
    if (!getIsDefined()) return "";
    const uint32_t t = getVtblIndex();
    switch (t) {
    case kZifTypeString:
        return static_cast<ZifString*>(this)->c_str();
    case kZifTypeBoolean:
        return static_cast<ZifBoolean*>(this)->value != 0 ? "true" : "false";
    case kZifTypeScriptFunction:
        return "[function]";
    case kZifTypeObject:
        return "[object]";
    case kZifTypeMovieClip:
        return "[MovieClip]";
    default:
        break;
    }
    // The cases above need no buffer; those below write into it. A type without a branch leaves
    // the empty text set at the start.
    if (buffer == nullptr || capacity <= 0) return "";
    if (t == kZifTypeInteger) {
        char text[16];
        WriteInteger(static_cast<ZifInteger*>(this)->value, text);
        CopyBounded(buffer, capacity, text);
    } else if (t == kZifTypeFloat) {
        Zif_WriteFloat(static_cast<ZifFloat*>(this)->value, buffer, capacity);
    } else if (t == kZifTypeNativeFunction) {
        char text[48];
        std::snprintf(text, sizeof text, "[native function 0x%08x]", static_cast<ZifNativeFunction*>(this)->function);
        CopyBounded(buffer, capacity, text);
    } else if (t == kZifTypeArray) {
        auto* a = static_cast<ZifArray*>(this);
        if (!EnterArray(this)) return buffer;
        int n = 0;
        char part[256];
        // The bound leaves room for a comma and the terminator at each turn. An element that has
        // to be composed goes through part, so it is cut at 255 bytes.
        for (uint32_t i = 0; i < a->length && n < capacity - 1; ++i) {
            if (i > 0) buffer[n++] = ',';
            buffer[n] = 0;
            ZifValue* e = a->elements.get()[i];
            if (e == nullptr) continue;
            const char* text = e->toString(part, sizeof part);
            CopyBounded(buffer + n, capacity - n, text);
            n += static_cast<int>(std::strlen(buffer + n));
        }
        buffer[n < capacity ? n : capacity - 1] = 0;
        LeaveArray();
    } else if (isCIH(0)) {
        ZifUtf8String path;
        c_cih()->getTargetPath(path);
        CopyBounded(buffer, capacity, path.c_str());
    }
    return buffer;
}

float ZifValue::toFloat() {
    if (!getIsDefined()) return 0.0f;
    switch (getVtblIndex()) {
    case kZifTypeString: return float_Atoff(static_cast<ZifString*>(this)->c_str());
    case kZifTypeBoolean: return static_cast<float>(static_cast<ZifBoolean*>(this)->value);
    case kZifTypeInteger: return static_cast<float>(static_cast<ZifInteger*>(this)->value);
    case kZifTypeFloat: return static_cast<ZifFloat*>(this)->value;
    default: return 0.0f;
    }
}

// A string is read as an integer here, not as a float first: "1e3" gives 1, while toFloat gives
// 1000.
int32_t ZifValue::toInteger() {
    if (!getIsDefined()) return 0;
    switch (getVtblIndex()) {
    case kZifTypeString: return Zif_Atoi(static_cast<ZifString*>(this)->c_str());
    case kZifTypeBoolean: return static_cast<ZifBoolean*>(this)->value;
    case kZifTypeInteger: return static_cast<ZifInteger*>(this)->value;
    case kZifTypeFloat: return F2I32(static_cast<ZifFloat*>(this)->value);
    default: return 0;
    }
}

// Appends name=value pairs in bucket order, joined by '&', and leaves what out already holds in
// place. Without a hash or buckets, nothing is added.
void ZifValue::urlEncode(ZifUtf8String& out) {
    ZifNativeHash* hash = getNativeHash();
    if (hash == nullptr || hash->buckets.raw() == 0) return;
    char area[2048];
    int n = 0;
    char part[256];
    const uint32_t buckets = hash->bucketCount();
    for (uint32_t b = 0; b < buckets; ++b) {
        for (ZifHashEntry* e = hash->buckets.get()[b]; e != nullptr; e = e->next) {
            const char* name = e->key->c_str();
            // The text may lie in part, which the next entry overwrites, so it is copied into the
            // area within this turn.
            const char* text = e->value ? e->value->toString(part, sizeof part) : "";
            const size_t nameLength = std::strlen(name);
            const size_t textLength = std::strlen(text);
            // A pair that does not fit the work area (and its terminator) is left out whole.
            if (n + nameLength + textLength + 2 >= sizeof area) continue;
            std::memcpy(area + n, name, nameLength);
            n += static_cast<int>(nameLength);
            area[n++] = '=';
            std::memcpy(area + n, text, textLength);
            n += static_cast<int>(textLength);
            area[n++] = '&';
        }
    }
    if (n > 0) --n;  // the trailing '&'
    out.append(area, static_cast<uint32_t>(n));
}
