// The action interpreter: its state (the value stack, also the argument area of every native function with
// argument 1 on top; the local-scope list; the this-stack; the constant pool; four registers), the loop
// that runs action byte code, function calls, and the variable, path and object routines that scripts
// reach through names. Every pointer held in the stacks and registers holds one reference to its value.
//
// Limits that a script reaches are refused with a diagnostic instead of running over: a call of a script
// function beyond 98 scopes or 32 this-entries is answered as a call of a non-function, counts popped by
// the call and construction opcodes are clamped to the values on the stack, a property index outside 0 to
// 21 reads undefined and stores nothing, a constant lookup outside the current pool reads undefined, and
// whatever a top-level stream leaves above the depth it started at is released when it ends.
#pragma once

#include <cstdint>

#include "uiruntime/ZifString.h"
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

constexpr int32_t kZifValueStackSize = 384;
constexpr int32_t kZifFrameStackSize = 98;
constexpr int32_t kZifThisStackSize = 32;
// Path splitting: a segment holds at most 259 bytes, a final name at most 255.
constexpr int32_t kZifSegmentMax = 259;
constexpr int32_t kZifFinalNameSize = 256;

struct ZifActionInterpreter {
    ZifValueStack<ZifValue*, kZifValueStackSize> stack;
    ZifValueStack<ZifValue*, kZifFrameStackSize> frameStacks;
    ZifValueStack<ZifValue*, kZifThisStackSize> thisStack;
    int32_t constantCount;
    uint8_t* constants;  // the entry array of the current pool: 32-bit big-endian value addresses
    ZifValue* registers[4];

    // Runs a stream of byte code for an instance: length -1 for a top-level stream (frame actions, clip
    // events, queued actions), the body length for a function body (which leaves one result).
    static void runStream(uint8_t* stream, ZifCIH* instance, int32_t length);
    // Calls a function whose argCount arguments lie on the value stack (first on top): consumes them and
    // pushes one result.
    static void callFunction(ZifValue* thisObj, ZifValue* function, int32_t argCount);
    // The loop and the call themselves (what the runner in use normally does).
    static void _runStream(uint8_t* stream, ZifCIH* instance, int32_t length);
    static void _callFunction(ZifValue* thisObj, ZifValue* function, int32_t argCount);

    // The current constant pool's entry, or undefined outside the pool.
    static ZifValue* constant(uint32_t index);
    // A placeholder operand replaced by what it stands for: a lookup by its pool entry, a register by its
    // content; any other value unchanged.
    static ZifValue* resolveOperand(ZifValue* v);

    // ---- Names, paths and objects ----
    // Splits a path into the object that holds its final name and that name (256 bytes). The target is
    // null when a segment names nothing (and then the result is false).
    static bool getContext(ZifValue* context, ZifValue* with, const char* path, ZifValue** target,
                           char* finalName);
    static bool getContext(ZifValue* context, ZifValue* with, const char* path, ZifValue** target,
                           ZifUtf8String& finalName);
    // Never null; carries no reference for the caller (a value made on the spot starts at count 0).
    static ZifValue* getVariable(ZifValue* context, ZifValue* with, const char* name, bool full, bool scope);
    static void setVariable(ZifValue* context, ZifValue* with, const char* name, ZifValue* value, bool full,
                            bool scope);
    static ZifValue* getObject(ZifValue* context, ZifValue* with, const char* path);
    static void valueToObject(ZifValue* context, ZifValue* with, ZifValue* value, ZifValue** object);
    // A new object holding one reference for the caller, or null; the argCount arguments are consumed.
    static ZifValue* _createObject(ZifValue* context, ZifValue* with, const char* className, int32_t argCount);
    static void _doCloneSprite(ZifValue* context, ZifValue* with, ZifValue* source, ZifValue* newName,
                               int32_t depth, ZifValue* initObject);
    // The slash-form path of an instance.
    static int getName(ZifCIH* instance, char* buffer, int size);
    static void getName(ZifCIH* instance, ZifUtf8String& text);
    // Form 0: slash form; form 1: dot form. Returns the length written (the text stays in the buffer).
    static int _getNameString(ZifCIH* instance, char* buffer, int size, int form);

    // ---- Global functions (native: this, argument count; arguments on the value stack) ----
    static ZifValue* cbCallMethod_escape(ZifValue* thisObj, int32_t argCount);
    static ZifValue* cbCallMethod_unescape(ZifValue* thisObj, int32_t argCount);
    static ZifValue* cbCallMethod_isNaN(ZifValue* thisObj, int32_t argCount);
    static ZifValue* cbCallMethod_setInterval(ZifValue* thisObj, int32_t argCount);
    static ZifValue* cbCallMethod_clearInterval(ZifValue* thisObj, int32_t argCount);
    // Decodes '+' and "%XX" in place.
    static void _unEscape(ZifString* text);
    // A new string: the second value's text, then the first's (null without memory).
    static ZifString* _concatAsStrings(ZifValue* first, ZifValue* second);

    // The link-time pass over a stream: offsets to addresses and constant entries to held values, with
    // the running entry count of the movie. The inverse gives the offsets and entry numbers back and
    // releases the values.
    static void resolveStream(uint8_t* stream, uint8_t* base, uint8_t* constFile, int32_t* counter);
    static void unresolveStream(uint8_t* stream, uint8_t* base, int32_t* counter);
    static void _parseStream(uint8_t* stream, uint8_t* base, uint8_t* constFile, int32_t* counter);

    // Releases the four registers and sets them to undefined.
    static void clearRegisters();
};

// What running a stream and calling a function do: by default the interpreter itself; tests install a
// recorder in its place.
class ZifScriptRunner {
public:
    virtual ~ZifScriptRunner() = default;
    virtual void runStream(uint8_t* stream, ZifCIH* instance, int32_t length);
    virtual void callFunction(ZifValue* thisObj, ZifValue* function, int32_t argCount);
};
// The runner in use (never null).
extern ZifScriptRunner* gpZifScriptRunner;

extern ZifActionInterpreter gZifActionInterpreter;

// The property names of GetProperty and SetProperty, by index 0 to 21.
extern const char* const kZifPropertyNames[22];

// Equality of Equals2 and of StrictEquals (T the value on top, S the one below it).
bool ZifEquals2(ZifValue* t, ZifValue* s);
bool ZifStrictEquals(ZifValue* t, ZifValue* s);
