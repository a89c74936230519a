// A subscriber's movie-visible variables: rows that bind a name to game storage with a type that says how
// the texts movies exchange are converted, and callbacks run when a movie writes or reads the variable.
// ZifSubscriberVariable holds a dynamic list of rows; ZifSubscriberVariableGrp adds a static table that
// a screen class defines once as constant data and that is searched first.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/base/Ptr32.h"
#include "ui/IZifSubscriber.h"
#include "ui/ZifThreadManager.h"
#include "uiruntime/TArrayInternal.h"

// A fixed text buffer bound to a movie variable (type 5): the characters right behind the table pointer.
class IZifStaticCharBuffer {
public:
    virtual char* GetBuffer() = 0;
    virtual int32_t GetBufSize() = 0;

protected:
    ~IZifStaticCharBuffer() = default;
};

template <int N>
class ZifStaticCharBuffer : public IZifStaticCharBuffer {
public:
    ZifStaticCharBuffer() { mBuffer[0] = 0; }
    char* GetBuffer() override { return mBuffer; }
    int32_t GetBufSize() override { return N; }
    // Copies a text, cut to N - 1 characters.
    void Set(const char* text) {
        std::strncpy(mBuffer, text != nullptr ? text : "", N - 1);
        mBuffer[N - 1] = 0;
    }
    const char* c_str() const { return mBuffer; }

private:
    char mBuffer[N];
};

// Variable types.
enum : int32_t {
    kZifVarInt32 = 0,
    kZifVarUInt32 = 1,
    kZifVarBool = 2,
    kZifVarTextPointer = 3,
    kZifVarFloat = 4,
    kZifVarCharBuffer = 5,
    // A text pointer held in a 32-bit word (text words of records whose size is fixed).
    kZifVarTextPointer32 = 6,
};

using ZifVariableNotify = void (*)(IZifSubscriber* subscriber);

// A function pointer held in a 32-bit word (the executable lies below 4 GiB). Trivial when made without
// a function (see ValueType); `{}` makes it empty.
struct ZifNotify32 {
    uint32_t raw;
    ZifNotify32() = default;
    ZifNotify32(ZifVariableNotify f) {  // NOLINT: implicit, like the pointer field it replaces
        const uintptr_t a = reinterpret_cast<uintptr_t>(f);
        if (a > 0xFFFFFFFFu) ptr32_detail::AddressTooHigh("ZifNotify32", a);
        raw = static_cast<uint32_t>(a);
    }
    ZifVariableNotify get() const { return reinterpret_cast<ZifVariableNotify>(static_cast<uintptr_t>(raw)); }
};

// One variable row: six 32-bit fields.
struct ValueType {
    ptr32<const char> name;
    ptr32<void> address;
    int32_t type;
    ZifNotify32 setNotify;
    ZifNotify32 getNotify;
    int32_t notifyOnEveryWrite;
};
static_assert(sizeof(ValueType) == 24);
// The screens' row tables are globals that each screen's constructor fills, and the screens are globals
// of another file. A row with a non-trivial constructor would make every table a dynamically initialised
// global, and when that file is initialised after the screens' the table's notifications are wiped.
static_assert(std::is_trivially_default_constructible_v<ValueType>);

class ZifSubscriberVariable : public IZifSubscriber {
public:
    ZifSubscriberVariable() { mRows.init(); }
    ~ZifSubscriberVariable() override { mRows.release(); }
    ZifSubscriberVariable(const ZifSubscriberVariable&) = delete;
    ZifSubscriberVariable& operator=(const ZifSubscriberVariable&) = delete;

    void FSCommand(const char*, const char*) override {}
    void SetExternVariable(const char* name, const char* value) override;
    bool GetExternVariable(const char* name, ZifExternValue& value) override;
    void CustomRender(const char*, const char*, ZifRUFile_t*, const char*) override {}
    bool NeedRenderSwitch() override { return true; }
    // The first dynamic row of that name (exact, with case), or null.
    virtual const ValueType* FindVariable(const char* name);

    // Adds a dynamic row unless one of that name exists (false). The name is not copied. The row's
    // notify-on-every-write is the opposite of onlyWhenChanged.
    bool AddVariable(const char* name, void* address, int32_t type, ZifVariableNotify setNotify = nullptr,
                     ZifVariableNotify getNotify = nullptr, bool onlyWhenChanged = false);
    bool AddVariable(const char* name, int32_t* address, ZifVariableNotify setNotify = nullptr,
                     ZifVariableNotify getNotify = nullptr, bool onlyWhenChanged = false);
    bool AddVariable(const char* name, float* address, ZifVariableNotify setNotify = nullptr,
                     ZifVariableNotify getNotify = nullptr, bool onlyWhenChanged = false);

    // Registers with the subscriber manager (nothing prevents doing it twice).
    void Init();
    // Frees the dynamic rows and removes the first manager entry that is this subscriber.
    void Close();

    static void AddThread(IZifSubscriberBase* handle, ZifThreadFunc function, bool keep);
    static void RemoveThread(IZifSubscriberBase* handle, ZifThreadFunc function, bool unused = false);

    TArrayInternal<ValueType> mRows;
};

class ZifSubscriberVariableGrp : public ZifSubscriberVariable {
public:
    ZifSubscriberVariableGrp() = default;
    ~ZifSubscriberVariableGrp() override {
        mRows.count = 0;
        mRows.capacity = 0;
    }
    // The static table first, then the dynamic rows; the first exact match wins.
    const ValueType* FindVariable(const char* name) override;
    void RemoveVariableList() {
        mStaticTable = nullptr;
        mStaticCount = 0;
    }

    const ValueType* mStaticTable = nullptr;
    int32_t mStaticCount = 0;
};
