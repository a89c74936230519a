// Singleton<T>: the base of every manager that the game reaches through one static instance.
//
// Constructing the instance stores it in Singleton<T>::ms_Singleton; the destructor clears the pointer
// again. The destructor is virtual, so a `delete` through the base frees the whole object; the static
// instances are never deleted, they are destroyed after `main` returns, in reverse order of
// construction, like every other static object. A class that the phases create and delete (the
// course-customisation managers) uses the same base: while it exists the pointer names it, afterwards
// it is null.
//
// A class derives from Singleton<T> as its first base, so the base and the whole object share one
// address: the pointer is taken from the base's own address, as the derived part is not built yet while
// the base constructor runs (and already gone while its destructor runs).
#pragma once

template <typename T>
class Singleton {
public:
    Singleton() { ms_Singleton = reinterpret_cast<T*>(this); }
    virtual ~Singleton() {
        if (ms_Singleton == reinterpret_cast<T*>(this)) ms_Singleton = nullptr;
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    // The one instance, or null when none exists.
    static T* GetSingletonPtr() { return ms_Singleton; }

    static inline T* ms_Singleton = nullptr;
};
