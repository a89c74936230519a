// The action interpreter's state: the value stack (also the argument area of every native function,
// argument 1 on top), the local-scope list, the this-stack, the constant pool and four registers. Every
// pointer held in the stacks and registers holds one reference to its value.
#pragma once

#include <cstdint>

#include "uiruntime/ZifValue.h"

template <typename T, int N>
struct ZifValueStack {
    int32_t count;
    T entries[N];

    // Stores and holds the value. On a full stack the value is dropped (a value nobody holds yet is
    // freed); null is not stored.
    void push(T value);
    // Releases and drops the top; an empty stack is left alone.
    void pop();
    // The value `depth` entries below the top (0 the top); undefined below the bottom.
    ZifValue* peek(int32_t depth) const;
    // Releases every entry.
    void clear();
};

struct ZifActionInterpreter {
    ZifValueStack<ZifValue*, 384> stack;
    ZifValueStack<ZifValue*, 98> frameStacks;
    ZifValueStack<ZifValue*, 32> thisStack;
    int32_t constantCount;
    ZifValue** constants;
    ZifValue* registers[4];
};

extern ZifActionInterpreter gZifActionInterpreter;

// The interpreter's global functions behind the built-in setInterval, clearInterval, isNaN, unescape and
// escape values, called as (this, argument count) with the arguments on the value stack.
ZifValue* ZifGlobal_setInterval(ZifValue* thisObj, int32_t argCount);
ZifValue* ZifGlobal_clearInterval(ZifValue* thisObj, int32_t argCount);
ZifValue* ZifGlobal_isNaN(ZifValue* thisObj, int32_t argCount);
ZifValue* ZifGlobal_unescape(ZifValue* thisObj, int32_t argCount);
ZifValue* ZifGlobal_escape(ZifValue* thisObj, int32_t argCount);
