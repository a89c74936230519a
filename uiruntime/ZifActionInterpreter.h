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

struct ZifCIH;

struct ZifActionInterpreter {
    ZifValueStack<ZifValue*, 384> stack;
    ZifValueStack<ZifValue*, 98> frameStacks;
    ZifValueStack<ZifValue*, 32> thisStack;
    int32_t constantCount;
    ZifValue** constants;
    ZifValue* registers[4];

    // Runs a stream of byte code for an instance (length -1 for a top-level stream).
    static void runStream(uint8_t* stream, ZifCIH* instance, int32_t length);
    // Calls a function whose argCount arguments lie on the value stack; leaves one result there.
    static void callFunction(ZifValue* thisObj, ZifValue* function, int32_t argCount);
    // The value a path names from a context (null when none); not held for the caller.
    static ZifValue* getVariable(ZifValue* context, const char* path);
    // Stores a value under a name in an object's member table; false when there is no such table.
    static bool setVariable(ZifValue* object, const char* name, ZifValue* value);

    // The link-time pass over a stream: offsets to addresses and constant entries to held values, with
    // the running entry count of the movie. The inverse gives the offsets and entry numbers back and
    // releases the values.
    static void resolveStream(uint8_t* stream, uint8_t* base, uint8_t* constFile, int32_t* counter);
    static void unresolveStream(uint8_t* stream, uint8_t* base, int32_t* counter);
    static void _parseStream(uint8_t* stream, uint8_t* base, uint8_t* constFile, int32_t* counter);

    // Releases the four registers and sets them to undefined.
    static void clearRegisters();
};

// What running a stream and calling a function do. INTERIM: the interpreter is not built; by default a
// stream does nothing and a call pops its arguments and pushes undefined. Tests install a recorder.
class ZifScriptRunner {
public:
    virtual ~ZifScriptRunner() = default;
    virtual void runStream(uint8_t* stream, ZifCIH* instance, int32_t length);
    virtual void callFunction(ZifValue* thisObj, ZifValue* function, int32_t argCount);
};
// The runner in use (never null).
extern ZifScriptRunner* gpZifScriptRunner;

extern ZifActionInterpreter gZifActionInterpreter;

// The interpreter's global functions behind the built-in setInterval, clearInterval, isNaN, unescape and
// escape values, called as (this, argument count) with the arguments on the value stack.
ZifValue* ZifGlobal_setInterval(ZifValue* thisObj, int32_t argCount);
ZifValue* ZifGlobal_clearInterval(ZifValue* thisObj, int32_t argCount);
ZifValue* ZifGlobal_isNaN(ZifValue* thisObj, int32_t argCount);
ZifValue* ZifGlobal_unescape(ZifValue* thisObj, int32_t argCount);
ZifValue* ZifGlobal_escape(ZifValue* thisObj, int32_t argCount);
