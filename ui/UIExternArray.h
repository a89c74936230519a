// Lists of menu items as a menu's cursor and its movie see them: the interface IExternArray, the stored
// array TExternArray of one item record type with its current element (the record the movie reads), and
// the item records shared by the menus.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "platform/base/Diag.h"
#include "platform/base/Ptr32.h"
#include "uiruntime/ZifAllocator.h"

// An item record read by the movie. Records of the screens keep their state label ("a" or "ia") at a
// place of their own; the base holds only the label.
struct UIMenuItemBaseDst {
    const char* stateLabel;

    static constexpr const char* UIMenuItemBaseDst::* kStateLabel = &UIMenuItemBaseDst::stateLabel;
};

// A static item definition: its first field is the label's localisation key.
struct UIMenuItemBaseSrc {
    ptr32<const char> labelKey;
};
static_assert(sizeof(UIMenuItemBaseSrc) == 4);

// The item record of the default menus: state label, value (the item's index), the two text lines and
// whether the second line is there.
struct UiMenuItemDefaultDst {
    const char* stateLabel;
    int32_t value;
    const char* line1;
    const char* line2;
    int32_t hasSecondLine;

    static constexpr const char* UiMenuItemDefaultDst::* kStateLabel = &UiMenuItemDefaultDst::stateLabel;
    static constexpr int32_t UiMenuItemDefaultDst::* kValue = &UiMenuItemDefaultDst::value;
};

class IExternArray {
public:
    virtual void vFlush() = 0;
    virtual int32_t vGetElemCount() = 0;
    virtual void vSetNbrElems(int32_t n) = 0;
    // Loads element index (when it exists) into the current element, stores the label in it and answers it.
    virtual UIMenuItemBaseDst* UpdateElementAndLabel(int32_t index, const char* label) = 0;
    // Element index, or null when there is none.
    virtual UIMenuItemBaseDst* GetItem(int32_t index) = 0;
    // The value an accepted item answers (the int32 after its state label), -1 when the record has none.
    virtual int32_t ItemValue(UIMenuItemBaseDst* item) = 0;

protected:
    ~IExternArray() = default;
};

// A record type T names its state-label field as T::kStateLabel and, when it has one, its value field as
// T::kValue.
template <typename T>
class TExternArray : public IExternArray {
    static_assert(std::is_trivially_destructible_v<T>);

public:
    TExternArray() = default;
    virtual ~TExternArray() { Release(); }
    TExternArray(const TExternArray&) = delete;
    TExternArray& operator=(const TExternArray&) = delete;

    void vFlush() override { Release(); }
    int32_t vGetElemCount() override { return count; }
    // Grows to n, or to the larger of capacity + 5 and n; shrinking keeps the block. A negative count, or
    // one whose storage cannot be had or whose size does not fit, is refused and nothing changes.
    void vSetNbrElems(int32_t n) override {
        if (n < 0) {
            Diag_Printf("menu: an item count of %d is refused", n);
            return;
        }
        if (n > capacity) {
            const int32_t grown = capacity == 0 ? n : (capacity + 5 > n ? capacity + 5 : n);
            const uint64_t bytes = uint64_t{static_cast<uint32_t>(grown)} * sizeof(T);
            void* block = bytes > 0x7FFFFFFFu ? nullptr : ZifAllocator::aAlloc(static_cast<size_t>(bytes));
            if (block == nullptr) {
                Diag_Printf("menu: no room for %d items of %u bytes; the count stays %d", n,
                            static_cast<unsigned>(sizeof(T)), count);
                return;
            }
            T* fresh = static_cast<T*>(block);
            for (int32_t i = 0; i < grown; ++i) new (&fresh[i]) T();
            for (int32_t i = 0; i < count; ++i) fresh[i] = data[i];
            ZifAllocator::aFree(data);
            data = fresh;
            capacity = grown;
        }
        count = n;
    }
    UIMenuItemBaseDst* UpdateElementAndLabel(int32_t index, const char* label) override {
        if (index >= 0 && index < count) current = data[index];
        current.*T::kStateLabel = label;
        return reinterpret_cast<UIMenuItemBaseDst*>(&current);
    }
    UIMenuItemBaseDst* GetItem(int32_t index) override {
        if (index < 0 || index >= count) {
            Diag_Printf("menu: item %d of %d does not exist", index, count);
            return nullptr;
        }
        return reinterpret_cast<UIMenuItemBaseDst*>(&data[index]);
    }
    int32_t ItemValue(UIMenuItemBaseDst* item) override {
        if constexpr (requires { T::kValue; }) {
            return item != nullptr ? reinterpret_cast<T*>(item)->*T::kValue : -1;
        } else {
            return -1;
        }
    }
    T* At(int32_t index) { return index >= 0 && index < count ? &data[index] : nullptr; }

    T* data = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    T current{};

private:
    void Release() {
        count = 0;
        capacity = 0;
        ZifAllocator::aFree(data);
        data = nullptr;
    }
};
