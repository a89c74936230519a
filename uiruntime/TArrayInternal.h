// The UI runtime's growable array {data, count, capacity}, with its storage from ZifAllocator (16-byte
// aligned). When more room is needed the capacity grows by 5, or to exactly the needed count when the old
// capacity is 0 or 5 more are not enough; elements move by copying, so T must be trivially copyable.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/base/Diag.h"
#include "platform/base/Ptr32.h"
#include "uiruntime/ZifAllocator.h"

template <typename T>
struct TArrayInternal {
    static_assert(std::is_trivially_copyable_v<T>);

    ptr32<T> data;
    int32_t count;
    int32_t capacity;

    void init() {
        data = nullptr;
        count = 0;
        capacity = 0;
    }
    T* begin() const { return data.get(); }
    T* end() const { return data.get() + count; }
    T& operator[](int32_t i) const { return data.get()[i]; }

    // Room for `needed` elements: false (nothing changed) when the storage cannot be had.
    bool reserve(int32_t needed) {
        if (needed <= capacity) return true;
        const int32_t grown = capacity + 5;
        const int32_t newCapacity = (capacity == 0 || grown < needed) ? needed : grown;
        const uint64_t bytes = uint64_t{static_cast<uint32_t>(newCapacity)} * sizeof(T);
        T* block = bytes > 0x7FFFFFFF ? nullptr : static_cast<T*>(ZifAllocator::aAlloc(static_cast<size_t>(bytes)));
        if (block == nullptr) {
            Diag_Printf("TArrayInternal: no room for %d elements of %u bytes; refused", newCapacity,
                        static_cast<unsigned>(sizeof(T)));
            return false;
        }
        if (count > 0) std::memcpy(static_cast<void*>(block), data.get(), sizeof(T) * static_cast<size_t>(count));
        ZifAllocator::aFree(data.get());
        data = block;
        capacity = newCapacity;
        return true;
    }
    bool push_back(const T& v) {
        if (!reserve(count + 1)) return false;
        data.get()[count++] = v;
        return true;
    }
    // Removes element i by moving the last element into its place.
    void removeSwap(int32_t i) {
        if (i < 0 || i >= count) return;
        data.get()[i] = data.get()[count - 1];
        --count;
    }
    void release() {
        ZifAllocator::aFree(data.get());
        init();
    }
};
static_assert(sizeof(TArrayInternal<int32_t>) == 12);
