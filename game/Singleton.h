// Singleton<T>: the base of every manager that the game reaches through one static instance.
//
// Constructing the instance stores it in Singleton<T>::ms_Singleton; the destructor clears the pointer
// again. The destructor is virtual, so a `delete` through the base frees the whole object; the static
// instances are never deleted, they are destroyed after `main` returns, in reverse order of
// construction, like every other static object. A class that the phases create and delete (the
// course-customisation managers) uses the same base: while it exists the pointer names it, afterwards
// it is null.
#pragma once

#include <cstdint>

template <typename T>
class Singleton {
public:
    Singleton() { ms_Singleton = Self(); }
    virtual ~Singleton() {
        if (ms_Singleton == Self()) ms_Singleton = nullptr;
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    // The one instance, or null when none exists.
    static T* GetSingletonPtr() { return ms_Singleton; }

    static inline T* ms_Singleton = nullptr;

private:
    // The derived object's address. While the base is built or destroyed the derived part does not
    // exist, so a checked downcast of `this` would fail the sanitizer's dynamic-type test: the address is
    // adjusted by the base's offset in T instead.
    T* Self() {
        constexpr uintptr_t kProbe = 0x1000;
        const uintptr_t offset =
            reinterpret_cast<uintptr_t>(static_cast<Singleton*>(reinterpret_cast<T*>(kProbe))) - kProbe;
        return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(this) - offset);
    }
};
