#include "uiruntime/ZifActionInterpreter.h"

#include "platform/base/Diag.h"

ZifActionInterpreter gZifActionInterpreter = {};

template <typename T, int N>
void ZifValueStack<T, N>::push(T value) {
    if (value == nullptr) return;
    if (count < 0) count = 0;
    if (count >= N) {
        Diag_Printf("ZifValueStack: push onto a full stack of %d; value dropped", N);
        // Holding and releasing frees a value that no one holds yet, and leaves any other as it was.
        ZifHold(value);
        ZifRelease(value);
        return;
    }
    ZifHold(value);
    entries[count++] = value;
}

template <typename T, int N>
void ZifValueStack<T, N>::pop() {
    if (count <= 0) return;
    T v = entries[--count];
    entries[count] = nullptr;
    ZifRelease(v);
}

template <typename T, int N>
ZifValue* ZifValueStack<T, N>::peek(int32_t depth) const {
    const int32_t i = count - 1 - depth;
    if (depth < 0 || i < 0 || i >= N || entries[i] == nullptr) return gpUndefinedValue;
    return entries[i];
}

template <typename T, int N>
void ZifValueStack<T, N>::clear() {
    while (count > 0) pop();
    count = 0;
}

template struct ZifValueStack<ZifValue*, 384>;
template struct ZifValueStack<ZifValue*, 98>;
template struct ZifValueStack<ZifValue*, 32>;
