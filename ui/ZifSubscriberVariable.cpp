/*
 * Connects the variable names a movie uses to C++ variables, each described by a row with an
 * address, a type code and optional callbacks. A write parses the text by type, stores it and then
 * calls the set callback; a read calls the get callback first and then fills a ZifExternValue.
 * Rows do not own what they point at, so a bound variable must outlive its row. Init registers the
 * subscriber with the manager, and Close frees the rows and takes it out again.
 */
#include "ui/ZifSubscriberVariable.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/base/Diag.h"
#include "ui/ZifSubscriberManager.h"

// The buffer sizes the screens use.
template class ZifStaticCharBuffer<8>;
template class ZifStaticCharBuffer<9>;
template class ZifStaticCharBuffer<16>;
template class ZifStaticCharBuffer<20>;
template class ZifStaticCharBuffer<32>;
template class ZifStaticCharBuffer<64>;
template class ZifStaticCharBuffer<256>;

namespace {

// "%d": leading spaces, a sign and digits; 0 when nothing parses; saturated to 32 bits.
int32_t ParseInt(const char* text) {
    if (text == nullptr) return 0;
    char* end = nullptr;
    // strtoll clamps to 64 bits on overflow, so the range tests below also hold for longer digit
    // strings.
    const long long v = std::strtoll(text, &end, 10);
    if (end == text) return 0;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// "%u": as "%d", a negative number wrapping as the standard conversion does; saturated above.
uint32_t ParseUnsigned(const char* text) {
    if (text == nullptr) return 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text) return 0;
    if (v > static_cast<long long>(UINT32_MAX)) return UINT32_MAX;
    // The magnitude saturates at 4294967295 and is then negated, which wraps to 1; within range,
    // "-1" gives 4294967295.
    if (v < -static_cast<long long>(UINT32_MAX)) return 1;
    return static_cast<uint32_t>(v);
}

float ParseFloat(const char* text) {
    if (text == nullptr) return 0.0f;
    char* end = nullptr;
    const float v = std::strtof(text, &end);
    return end == text ? 0.0f : v;
}

void CopyText(char* out, const char* text, size_t size) {
    if (size == 0) return;
    // Copying stops one short of size to leave room for the terminator: "HELLO" into 4 bytes gives
    // "HEL". A null text gives an empty string.
    size_t n = 0;
    if (text != nullptr)
        while (n + 1 < size && text[n] != 0) {
            out[n] = text[n];
            ++n;
        }
    out[n] = 0;
}

}  // namespace

const ValueType* ZifSubscriberVariable::FindVariable(const char* name) {
    if (name == nullptr) return nullptr;
    for (const ValueType& row : mRows)
        if (std::strcmp(row.name.get(), name) == 0) return &row;
    return nullptr;
}

const ValueType* ZifSubscriberVariableGrp::FindVariable(const char* name) {
    if (name == nullptr) return nullptr;
    // The static table is searched first, so a static row hides an added row of the same name.
    for (int32_t i = 0; i < mStaticCount && mStaticTable != nullptr; ++i)
        if (std::strcmp(mStaticTable[i].name.get(), name) == 0) return &mStaticTable[i];
    return ZifSubscriberVariable::FindVariable(name);
}

bool ZifSubscriberVariable::AddVariable(const char* name, void* address, int32_t type, ZifVariableNotify setNotify,
                                        ZifVariableNotify getNotify, bool onlyWhenChanged) {
    if (name == nullptr) return false;
    // Names the base lookup explicitly, so only added rows count as duplicates; a name that is in
    // a group's static table is still accepted.
    if (ZifSubscriberVariable::FindVariable(name) != nullptr) return false;
    ValueType row;
    row.name = name;
    row.address = address;
    // Reads and writes cast the untyped address by this code alone, so it must match the real type
    // of the variable.
    row.type = type;
    row.setNotify = setNotify;
    row.getNotify = getNotify;
    row.notifyOnEveryWrite = onlyWhenChanged ? 0 : 1;
    return mRows.push_back(row);
}

bool ZifSubscriberVariable::AddVariable(const char* name, int32_t* address, ZifVariableNotify setNotify,
                                        ZifVariableNotify getNotify, bool onlyWhenChanged) {
    return AddVariable(name, static_cast<void*>(address), kZifVarInt32, setNotify, getNotify, onlyWhenChanged);
}

bool ZifSubscriberVariable::AddVariable(const char* name, float* address, ZifVariableNotify setNotify,
                                        ZifVariableNotify getNotify, bool onlyWhenChanged) {
    return AddVariable(name, static_cast<void*>(address), kZifVarFloat, setNotify, getNotify, onlyWhenChanged);
}

void ZifSubscriberVariable::SetExternVariable(const char* name, const char* text) {
    const ValueType* row = FindVariable(name);
    if (row == nullptr) return;
    // Starts true for rows that notify on every write; the cases below only ever raise it.
    bool changed = row->notifyOnEveryWrite != 0;
    void* at = row->address.get();
    if (at == nullptr) return;
    switch (row->type) {
        case kZifVarInt32: {
            const int32_t v = ParseInt(text);
            auto* p = static_cast<int32_t*>(at);
            if (*p != v) changed = true;
            *p = v;
            break;
        }
        case kZifVarUInt32: {
            const uint32_t v = ParseUnsigned(text);
            auto* p = static_cast<uint32_t*>(at);
            if (*p != v) changed = true;
            *p = v;
            break;
        }
        case kZifVarBool: {
            const int32_t v = ParseInt(text);
            auto* p = static_cast<uint8_t*>(at);
            if (v != static_cast<int32_t>(*p)) changed = true;
            *p = v != 0 ? 1 : 0;
            break;
        }
        case kZifVarTextPointer:
        case kZifVarTextPointer32:
            // Text pointers aim at literals, localised texts and buffers of any size: movies only read them.
            Diag_Printf("ZifSubscriberVariable: the text-pointer variable \"%s\" is read-only to movies; the write "
                        "is refused",
                        name);
            // Returns past the notify, so even a row that notifies on every write stays silent.
            return;
        case kZifVarFloat: {
            const float v = ParseFloat(text);
            auto* p = static_cast<float*>(at);
            // A NaN compares unequal even to itself, so storing one counts as a change each time.
            if (!(*p == v)) changed = true;
            *p = v;
            break;
        }
        case kZifVarCharBuffer: {
            auto* buffer = static_cast<IZifStaticCharBuffer*>(at);
            const int32_t size = buffer->GetBufSize();
            // The size includes the terminator. The old text is not compared, so each write
            // notifies, even when there is no room to store anything.
            if (size > 0) CopyText(buffer->GetBuffer(), text, static_cast<size_t>(size));
            changed = true;
            break;
        }
        default: return;
    }
    // Comes after the store, so the callback already sees the new value.
    if (changed && row->setNotify.raw != 0) row->setNotify.get()(this);
}

bool ZifSubscriberVariable::GetExternVariable(const char* name, ZifExternValue& value) {
    const ValueType* row = FindVariable(name);
    if (row == nullptr) return false;
    // Lets the owner refresh the variable before it is read. The row is used again afterwards, so
    // the callback must not add or free rows.
    if (row->getNotify.raw != 0) row->getNotify.get()(this);
    void* at = row->address.get();
    // The name exists, so the answer is true, but value stays as the caller passed it; an unknown
    // type code does the same.
    if (at == nullptr) return true;
    switch (row->type) {
        case kZifVarInt32:
            value.kind = kZifExternInteger;
            value.i = *static_cast<int32_t*>(at);
            break;
        case kZifVarUInt32:
            value.kind = kZifExternInteger;
            // Values above 2147483647 arrive negative: 4294967295 is handed over as -1.
            value.i = static_cast<int32_t>(*static_cast<uint32_t*>(at));
            break;
        case kZifVarBool:
            value.kind = kZifExternByte;
            value.b = *static_cast<uint8_t*>(at);
            break;
        case kZifVarTextPointer:
            value.kind = kZifExternText;
            // The address is that of a pointer variable, so it takes one more dereference; a
            // character-buffer row points at the buffer object itself.
            value.text = *static_cast<char**>(at);
            break;
        case kZifVarTextPointer32:
            value.kind = kZifExternText;
            value.text = static_cast<const ptr32<const char>*>(at)->get();
            break;
        case kZifVarFloat:
            value.kind = kZifExternFloat;
            value.f = *static_cast<float*>(at);
            break;
        case kZifVarCharBuffer:
            value.kind = kZifExternText;
            value.text = static_cast<IZifStaticCharBuffer*>(at)->GetBuffer();
            break;
        default: break;
    }
    return true;
}

void ZifSubscriberVariable::Init() {
    // Adding makes no duplicate check and Close removes one entry, so a second Init without a
    // Close between them leaves an entry behind.
    if (ZifSubscriberManager* m = ZifSubscriberManager::GetManager()) m->AddZifSubscriber(this);
}

void ZifSubscriberVariable::Close() {
    mRows.count = 0;
    mRows.capacity = 0;
    ZifAllocator::aFree(mRows.data.get());
    mRows.data = nullptr;
    // Reads the static pointer, not GetManager, so a late close cannot create the manager again.
    if (ZifSubscriberManager* m = ZifSubscriberManager::sZifSubscriberManager) m->RemoveZifSubscriber(this);
}

void ZifSubscriberVariable::AddThread(IZifSubscriberBase* handle, ZifThreadFunc function, bool keep) {
    // A null manager drops the request, and the caller is not told.
    if (ZifThreadManager* t = ZifThreadManager::GetManager()) t->AddThread(handle, function, keep);
}

void ZifSubscriberVariable::RemoveThread(IZifSubscriberBase* handle, ZifThreadFunc function, bool unused) {
    if (ZifThreadManager* t = ZifThreadManager::Existing()) t->RemoveThread(handle, function, unused);
}
