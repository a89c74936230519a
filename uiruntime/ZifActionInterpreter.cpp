/*
 * Runs the byte-coded scripts of movies on one shared value stack. Linking walks each stream once,
 * turning stored offsets into addresses and constant indices into held values, and unlinking walks
 * it again to undo that. Running goes through a replaceable runner to the opcode loop, which pops
 * operands, pushes results and hands calls to the call routine, which runs a script function's
 * body through the same loop. The stacks, four registers and current constant pool are global, so
 * nested streams and calls must put back what they change. Streams must be resolved before they
 * run.
 */
#include "uiruntime/ZifActionInterpreter.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/base/Ptr32.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifActionLayout.h"
#include "uiruntime/ZifCIH.h"
#include "uiruntime/ZifMovieData.h"
#include "uiruntime/ZifObject.h"
#include "uiruntime/ZifString.h"

// Zero-initialised, so the stacks start empty, the registers are null and no constant pool is set.
// Readers of registers and constants turn null into the undefined value for this reason.
ZifActionInterpreter gZifActionInterpreter = {};

// The stack takes its own reference to each entry. A null value is ignored without a message, so a
// caller that must know whether its push took effect compares the count before and after, as
// _callFunction does for the scope.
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

// The slot is cleared and the count lowered before the release, so if the release destroys the
// value and that reaches this stack again, it no longer finds the dying entry. Popping an empty
// stack does nothing.
template <typename T, int N>
void ZifValueStack<T, N>::pop() {
    if (count <= 0) return;
    T v = entries[--count];
    entries[count] = nullptr;
    ZifRelease(v);
}

// Depth 0 is the top. A depth beyond the entries gives the undefined value instead of null, so
// opcode handlers can call methods on their operands even when the stack is too short. With 2
// entries, depth 1 gives entries[0] and depth 2 gives undefined. The caller gets no reference of
// its own.
template <typename T, int N>
ZifValue* ZifValueStack<T, N>::peek(int32_t depth) const {
    const int32_t i = count - 1 - depth;
    if (depth < 0 || i < 0 || i >= N || entries[i] == nullptr) return gpUndefinedValue;
    return entries[i];
}

template <typename T, int N>
void ZifValueStack<T, N>::clear() {
    while (count > 0) pop();
    // The loop leaves a negative count untouched, and this resets it too.
    count = 0;
}

// The member bodies live in this source file, so each type and size used elsewhere needs an
// instantiation here; a stack of another size would compile but not link.
template struct ZifValueStack<ZifValue*, 384>;
template struct ZifValueStack<ZifValue*, 98>;
template struct ZifValueStack<ZifValue*, 32>;

// ---- Link-time pass over the streams --------------------------------------------------------------------

namespace {

// Words in streams and constant files are big-endian, and they stay so after linking, when they
// hold 32-bit addresses. Reading one directly as a native integer would give swapped bytes on a
// little-endian host.
uint32_t Word(const uint8_t* p) { return LoadBig<uint32_t>(p); }
void SetWord(uint8_t* p, uint32_t v) { StoreBig<uint32_t>(p, v); }

// Adds (resolve) or subtracts (unresolve) the base of a non-zero reference word.
void Rebase(uint8_t* word, uint32_t base, bool resolve) {
    // Zero means no reference and must stay zero both ways, or a missing name would turn into the
    // base address. With base 0x10000, a stored 0x40 becomes 0x10040, and unresolving brings back
    // 0x40.
    const uint32_t v = Word(word);
    if (v != 0) SetWord(word, resolve ? v + base : v - base);
}

// The value of a constant item; null when the runtime has no memory for it.
ZifValue* MakeConstant(const uint8_t* constFile, uint32_t index) {
    // The word at offset 28 locates the item table, whose items are 8 bytes each: type, then
    // value. Index 3 therefore reads its type at byte 24 of the table and its value at byte 28.
    // For a string the value is an offset from the start of the constant file; for the other types
    // it is the data itself.
    const uint8_t* items = constFile + Word(constFile + 28);
    const uint32_t type = Word(items + 8 * index), value = Word(items + 8 * index + 4);
    switch (type) {
        case kZifConstString: return ZifString::create(reinterpret_cast<const char*>(constFile + value));
        case kZifConstRegister: return ZifRegister::create(value);
        case kZifConstBoolean: return ZifBoolean::create(value != 0);
        case kZifConstFloat: return ZifFloat::create(std::bit_cast<float>(value));
        case kZifConstInteger: return ZifInteger::create(static_cast<int32_t>(value));
        case kZifConstLookup: return ZifLookup::create(value);
        default: return gpUndefinedValue;
    }
}

}  // namespace

// The constant file must not be null here, because _parseStream takes a null one as the request to
// unresolve. The counter is raised by one for each constant entry met and so runs on across
// streams that share it.
void ZifActionInterpreter::resolveStream(uint8_t* stream, uint8_t* base, uint8_t* constFile, int32_t* counter) {
    _parseStream(stream, base, constFile, counter);
}

// Must run on a stream that was resolved with the same base, since it subtracts that base and
// releases the values that resolving put into the entries.
void ZifActionInterpreter::unresolveStream(uint8_t* stream, uint8_t* base, int32_t* counter) {
    _parseStream(stream, base, nullptr, counter);
}

// Walks instruction by instruction until an opcode byte of 0, rewriting operands in place. Both
// directions share this walk so that they visit the same words; they differ in the order of steps
// wherever a table is reached through a word that itself gets rebased.
void ZifActionInterpreter::_parseStream(uint8_t* stream, uint8_t* base, uint8_t* constFile, int32_t* counter) {
    if (stream == nullptr) return;
    const bool resolve = constFile != nullptr;
    const uint32_t b = AddrOf(base);
    uint8_t* p = stream;
    while (*p != 0) {
        const uint8_t op = *p;
        // Opcodes below 0x80 are a single byte and carry no operands, so the layout table is asked
        // just for the others.
        const ZifOperandLayout layout = op >= 0x80 ? ZifOperandLayoutOf(op) : ZifOperandLayout{kZifOperandNone, 0};
        if (layout.form == kZifOperandNone) {
            ++p;
            continue;
        }
        // Operands start at the next 4-byte boundary after the opcode. An opcode at 0x1001 or at
        // 0x1003 has its operands at 0x1004, and so does one at 0x1000, since the rounding starts
        // from the byte after it.
        uint8_t* operands = PtrOf<uint8_t>((AddrOf(p) + 1 + 3) & ~3u);
        switch (layout.form) {
            case kZifOperandStrings:
            case kZifOperandOffset:
                for (uint32_t w = 0; w < layout.words; ++w) Rebase(operands + 4 * w, b, resolve);
                break;
            case kZifOperandEntries: {
                const uint32_t count = Word(operands);
                // The entry array's address: rebased first when resolving, last when unresolving.
                if (resolve) Rebase(operands + 4, b, true);
                // The word holds an absolute address at this point in both directions: already
                // rebased when resolving, not yet when unresolving. With a count of 0 it is not
                // followed.
                uint8_t* entries = count != 0 ? PtrOf<uint8_t>(Word(operands + 4)) : nullptr;
                for (uint32_t e = 0; e < count; ++e) {
                    uint8_t* entry = entries + 4 * e;
                    if (resolve) {
                        ZifValue* v = MakeConstant(constFile, Word(entry));
                        if (v == nullptr) {
                            Diag_Printf("ZifActionInterpreter: no runtime memory for constant %u; undefined used",
                                        Word(entry));
                            v = gpUndefinedValue;
                        }
                        // The stream owns one reference to each constant, and unresolving gives it
                        // back. Since the entry word is overwritten with the value's address, the
                        // index must be read before this, which the message above also relies on.
                        ZifHold(v);
                        SetWord(entry, AddrOf(v));
                    } else {
                        // The value is released while its address is still in the word; afterwards
                        // the word takes the running count, so the entries come out numbered in
                        // walking order from the counter's starting value.
                        ZifRelease(PtrOf<ZifValue>(Word(entry)));
                        SetWord(entry, static_cast<uint32_t>(*counter));
                    }
                    ++*counter;
                }
                if (!resolve) Rebase(operands + 4, b, false);
                break;
            }
            case kZifOperandFunction: {
                auto* f = reinterpret_cast<ZifAction_DefineFunction*>(operands);
                Rebase(operands, b, resolve);
                const uint32_t n = f->paramCount;
                // The table of parameter names is reached through this word, so it is rebased
                // before the names when resolving and after them when unresolving. Doing it the
                // other way round would follow a bare offset as an address.
                if (resolve) Rebase(operands + 8, b, true);
                if (n != 0) {
                    uint8_t* params = PtrOf<uint8_t>(Word(operands + 8));
                    for (uint32_t k = 0; k < n; ++k) Rebase(params + 4 * k, b, resolve);
                }
                if (!resolve) {
                    Rebase(operands + 8, b, false);
                    // DefineFunction overwrites these two fields with the live pool while scripts
                    // run. Putting the stored values back keeps a stale table address out of the
                    // unresolved stream.
                    f->poolCount = kZifStoredPoolCount;
                    f->poolTable = kZifStoredPoolTable;
                }
                break;
            }
            default: break;
        }
        // The next instruction (a function's body follows its record and is walked as part of the stream).
        p = operands + 4 * layout.words;
    }
}

// ZifUpdate calls this once the movies have run, so a value kept in a register does not survive
// the update and scripts cannot use registers to carry state from one update to the next.
void ZifActionInterpreter::clearRegisters() {
    for (ZifValue*& r : gZifActionInterpreter.registers) {
        ZifRelease(r);
        r = gpUndefinedValue;
    }
}

// ---- The runner in use -------------------------------------------------------------------------------------

namespace {
ZifScriptRunner gDefaultRunner;
}  // namespace
// Streams and calls go through this pointer, so another runner can be put in place of the default.
// It is used without a null check and must point at a live runner at all times.
ZifScriptRunner* gpZifScriptRunner = &gDefaultRunner;

// Calls the underscored function on purpose: runStream would come back to the runner and recurse
// without end.
void ZifScriptRunner::runStream(uint8_t* stream, ZifCIH* instance, int32_t length) {
    ZifActionInterpreter::_runStream(stream, instance, length);
}
void ZifScriptRunner::callFunction(ZifValue* thisObj, ZifValue* function, int32_t argCount) {
    ZifActionInterpreter::_callFunction(thisObj, function, argCount);
}

// Callers use this entry rather than _runStream so that the current runner sees the stream.
// _callFunction does so too for function bodies, which means nested bodies also pass through the
// runner. A negative length marks a top-level stream, and 0 or more the byte length of a function
// body.
void ZifActionInterpreter::runStream(uint8_t* stream, ZifCIH* instance, int32_t length) {
    gpZifScriptRunner->runStream(stream, instance, length);
}

// The arguments must already be on the value stack with the first on top. Through the default
// runner they are replaced by exactly one result.
void ZifActionInterpreter::callFunction(ZifValue* thisObj, ZifValue* function, int32_t argCount) {
    gpZifScriptRunner->callFunction(thisObj, function, argCount);
}

// ---- Operands and results --------------------------------------------------------------------------------

const char* const kZifPropertyNames[22] = {
    "_x",          "_y",           "_xscale",    "_yscale",      "_currentframe", "_totalframes",
    "_alpha",      "_visible",     "_width",     "_height",      "_rotation",     "_target",
    "_framesloaded", "_name",      "_droptarget", "_url",        "_highquality",  "_focusrect",
    "_soundbuftime", "_quality",   "_xmouse",    "_ymouse",
};

// Reads the pool now in force. The negative test comes before the cast, because a count of -1
// taken as unsigned would let any index through.
ZifValue* ZifActionInterpreter::constant(uint32_t index) {
    const ZifActionInterpreter& in = gZifActionInterpreter;
    if (in.constants == nullptr || in.constantCount < 0 || index >= static_cast<uint32_t>(in.constantCount))
        return gpUndefinedValue;
    return ZifOrUndefined(PtrOf<ZifValue>(Word(in.constants + 4 * index)));
}

// Turns a pushed entry into the value it stands for at this moment: a lookup through the current
// pool, a register through its current content. The step is made once, so what a lookup finds is
// returned without being resolved again.
ZifValue* ZifActionInterpreter::resolveOperand(ZifValue* v) {
    if (v == nullptr) return gpUndefinedValue;
    if (!v->getIsDefined()) return v;
    if (v->getVtblIndex() == kZifTypeLookup) {
        const uint32_t k = static_cast<ZifLookup*>(v)->index;
        if (gZifActionInterpreter.constants == nullptr ||
            k >= static_cast<uint32_t>(gZifActionInterpreter.constantCount < 0 ? 0 : gZifActionInterpreter.constantCount))
            Diag_Printf("ZifActionInterpreter: lookup %u outside the constant pool of %d; undefined used", k,
                        gZifActionInterpreter.constantCount);
        return constant(k);
    }
    if (v->getVtblIndex() == kZifTypeRegister) {
        const uint32_t k = static_cast<ZifRegister*>(v)->index;
        // A register that was never written is still null and reads as undefined, as does an index
        // above 3.
        return k < 4 ? ZifOrUndefined(gZifActionInterpreter.registers[k]) : gpUndefinedValue;
    }
    return v;
}

namespace {

// Top(0) is the operand pushed last, so for a binary operator it is the right-hand one and Top(1)
// the left-hand one.
ZifValueStack<ZifValue*, kZifValueStackSize>& Stack() { return gZifActionInterpreter.stack; }
ZifValue* Top(int32_t depth = 0) { return gZifActionInterpreter.stack.peek(depth); }

// The defined test comes first, so a value that carries a type but is not defined matches no type
// here.
bool Is(ZifValue* v, uint32_t type) { return v->getIsDefined() && v->getVtblIndex() == type; }
bool IsNumber(ZifValue* v) { return Is(v, kZifTypeInteger) || Is(v, kZifTypeFloat); }

// Pops n values and pushes the result, held across the pops. A null result (no memory for it) pushes
// undefined.
void Finish(int32_t pops, ZifValue* result) {
    // The hold is needed because the result may be kept alive by an operand alone, as with an
    // element read from a temporary array: popping the array would free the element before it
    // could be pushed.
    result = ZifOrUndefined(result);
    ZifHold(result);
    for (int32_t i = 0; i < pops; ++i) Stack().pop();
    Stack().push(result);
    ZifRelease(result);
}

void PopN(int32_t n) {
    for (int32_t i = 0; i < n; ++i) Stack().pop();
}

// A count taken from the stack, clamped to the values that lie there (a negative count is 0).
int32_t ClampCount(int32_t n, const char* what) {
    // Counts come from script data. Limiting them to what is there keeps the loops that use them
    // short; a request for 5 with 3 on the stack gives 3, and -1 gives 0.
    const int32_t have = Stack().count;
    if (n < 0) return 0;
    if (n > have) {
        Diag_Printf("ZifActionInterpreter: %s wants %d values, %d on the stack; clamped", what, n, have);
        return have;
    }
    return n;
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

void HostCommand(const char* url, const char* target) {
    // URLs without this exact prefix are ignored. The prefix is 10 characters long, so the host
    // receives the text after the colon, and an empty text instead of a null target.
    if (url == nullptr || !StartsWith(url, "FSCommand:")) return;
    if (gZifFuncs.command != nullptr) gZifFuncs.command(url + 10, target != nullptr ? target : "");
}

// A level instance compares as undefined.
ZifValue* ForEquality(ZifValue* v) { return v->getVtblIndex() == kZifTypeLevel ? gpUndefinedValue : v; }

bool Primitive(ZifValue* v) {
    return Is(v, kZifTypeInteger) || Is(v, kZifTypeFloat) || Is(v, kZifTypeBoolean) || Is(v, kZifTypeString);
}

bool HasFraction(ZifValue* v) {
    // A float counts as having a fraction even when it is whole, and a string as soon as it holds
    // a point. This selects the tolerant float comparison over the exact integer one in
    // ZifEquals2.
    return Is(v, kZifTypeFloat) || (Is(v, kZifTypeString) && std::strchr(static_cast<ZifString*>(v)->c_str(), '.'));
}

bool Near(float a, float b) { return std::fabs(a - b) < 0.001f; }

}  // namespace

// Loose equality. Values of different types that are not both primitive are equal just when both
// are undefined. An integer against 3.0004 uses the tolerance, so 3 matches (the gap is 0.0004,
// under 0.001), while against a string without a point the integers must agree. Two floats are
// compared exactly.
bool ZifEquals2(ZifValue* t, ZifValue* s) {
    t = ForEquality(t);
    s = ForEquality(s);
    if (!(Primitive(t) && Primitive(s)) && t->getVtblIndex() != s->getVtblIndex())
        return !t->getIsDefined() && !s->getIsDefined();
    if (!t->getIsDefined()) return true;
    if (Is(t, kZifTypeInteger) && Is(s, kZifTypeInteger))
        return static_cast<ZifInteger*>(t)->value == static_cast<ZifInteger*>(s)->value;
    if (Is(t, kZifTypeFloat) && Is(s, kZifTypeFloat))
        return static_cast<ZifFloat*>(t)->value == static_cast<ZifFloat*>(s)->value;
    if (Is(t, kZifTypeString) && Is(s, kZifTypeString))
        return std::strcmp(static_cast<ZifString*>(t)->c_str(), static_cast<ZifString*>(s)->c_str()) == 0;
    if (IsNumber(t) || IsNumber(s)) {
        if (Is(t, kZifTypeInteger)) {
            const int32_t a = static_cast<ZifInteger*>(t)->value;
            return HasFraction(s) ? Near(static_cast<float>(a), s->toFloat()) : s->toInteger() == a;
        }
        if (Is(s, kZifTypeInteger)) {
            const int32_t b = static_cast<ZifInteger*>(s)->value;
            return HasFraction(t) ? Near(t->toFloat(), static_cast<float>(b)) : t->toInteger() == b;
        }
        return Near(t->toFloat(), s->toFloat());
    }
    if (Is(t, kZifTypeBoolean) && Is(s, kZifTypeBoolean)) return t->toInteger() == s->toInteger();
    // Numbers were dealt with above, so what is left here is a string against a boolean, and those
    // are never equal. Other objects fall through to comparison by identity.
    if (Is(t, kZifTypeString) || Is(s, kZifTypeString)) return false;
    return t == s;
}

// Differs from ZifEquals2 in that types must match, with integer and float counted as one kind:
// the string 3 does not equal the integer 3, but the integer 3 equals the float 3.0. Objects are
// equal by identity.
bool ZifStrictEquals(ZifValue* t, ZifValue* s) {
    t = ForEquality(t);
    s = ForEquality(s);
    if (!(IsNumber(t) && IsNumber(s)) && t->getVtblIndex() != s->getVtblIndex()) return false;
    switch (t->getVtblIndex()) {
    case kZifTypeBoolean:
    case kZifTypeInteger: {
        const int32_t a = t->toInteger();
        return Is(s, kZifTypeInteger) ? s->toInteger() == a : Near(static_cast<float>(a), s->toFloat());
    }
    case kZifTypeString:
        return t->getIsDefined() && s->getIsDefined() && Is(s, kZifTypeString)
                   ? std::strcmp(static_cast<ZifString*>(t)->c_str(), static_cast<ZifString*>(s)->c_str()) == 0
                   : t == s;
    case kZifTypeFloat:
        return Is(s, kZifTypeInteger) ? Near(t->toFloat(), static_cast<float>(s->toInteger()))
                                      : Near(t->toFloat(), s->toFloat());
    default: return t == s;
    }
}

// ---- The loop ----------------------------------------------------------------------------------------------

namespace {

// A string on either side joins texts. Otherwise an integer with no float beside it adds as
// integers, and all else as floats, two booleans included. The sum is made unsigned so that
// overflow wraps instead of being undefined: 2147483647 plus 1 gives -2147483648.
ZifValue* Add2(ZifValue* t, ZifValue* s) {
    if (Is(t, kZifTypeString) || Is(s, kZifTypeString)) return ZifActionInterpreter::_concatAsStrings(t, s);
    if ((Is(t, kZifTypeInteger) || Is(s, kZifTypeInteger)) && !Is(t, kZifTypeFloat) && !Is(s, kZifTypeFloat))
        return ZifInteger::create(
            static_cast<int32_t>(static_cast<uint32_t>(s->toInteger()) + static_cast<uint32_t>(t->toInteger())));
    return ZifFloat::create(s->toFloat() + t->toFloat());
}

// Less2 (sign -1) and Greater (sign 1).
bool Compare(ZifValue* t, ZifValue* s, int sign) {
    // The lower operand s is on the left: with 2 pushed and then 5, Less2 asks 2 < 5. Texts are
    // compared as such just when both sides are strings; a string against a number is converted,
    // to float if the other side is a float and to integer if not.
    if (Is(t, kZifTypeString) && Is(s, kZifTypeString)) {
        const int c = Zif_stricmp(static_cast<ZifString*>(s)->c_str(), static_cast<ZifString*>(t)->c_str());
        return sign < 0 ? c < 0 : c > 0;
    }
    if (Is(t, kZifTypeFloat) || Is(s, kZifTypeFloat)) {
        const float a = s->toFloat(), b = t->toFloat();
        return sign < 0 ? a < b : a > b;
    }
    const int32_t a = s->toInteger(), b = t->toInteger();
    return sign < 0 ? a < b : a > b;
}

// The property name of an index, or null (with a diagnostic) outside the table.
const char* PropertyName(int32_t index) {
    if (index < 0 || index > 21) {
        Diag_Printf("ZifActionInterpreter: property index %d outside 0 to 21", index);
        return nullptr;
    }
    return kZifPropertyNames[index];
}

// A missing host callback, a callback answering 0 and an unknown kind all read as undefined. The
// host's byte kind becomes a boolean.
ZifValue* ExternRead(const char* name) {
    ZifExternValue value;
    if (gZifFuncs.getExternVariable == nullptr || gZifFuncs.getExternVariable(name, &value) == 0)
        return gpUndefinedValue;
    switch (value.kind) {
    case kZifExternText: return ZifString::create(value.text != nullptr ? value.text : "");
    case kZifExternFloat: return ZifFloat::create(value.f);
    case kZifExternInteger: return ZifInteger::create(value.i);
    case kZifExternByte: return ZifBoolean::create(value.b != 0);
    default: return gpUndefinedValue;
    }
}

void ExternWrite(const char* name, ZifValue* value) {
    char buffer[256];
    const char* text = value->toString(buffer, sizeof buffer);
    if (gZifFuncs.setExternVariable != nullptr) gZifFuncs.setExternVariable(name, text);
}

// Copies a value's text into a name buffer of 256 bytes (cut at 255).
const char* NameOf(ZifValue* v, char* out) {
    // The text may lie in this local buffer or in the value itself, so it is copied out; the name
    // then stays usable after the value is popped. strncpy adds no terminator when it cuts, hence
    // the explicit one.
    char buffer[256];
    const char* text = v->toString(buffer, sizeof buffer);
    std::strncpy(out, text, 255);
    out[255] = 0;
    return out;
}

void DefineFunction(uint8_t* operands, ZifCIH* instance) {
    ZifActionInterpreter& in = gZifActionInterpreter;
    auto* f = reinterpret_cast<ZifAction_DefineFunction*>(operands);
    // The pool in force is written into the function's record inside the stream, because the body
    // runs later, when another pool may be set. _callFunction takes it from there. Running the
    // same definition again overwrites it for every function made from this record.
    f->poolCount = static_cast<uint32_t>(in.constantCount);
    f->poolTable = in.constants != nullptr ? AddrOf(in.constants) : 0u;
    // The innermost scope is captured. At the top level there is none, and _callFunction then
    // makes a scope for the call.
    ZifValue* scope = in.frameStacks.count > 0 ? in.frameStacks.entries[in.frameStacks.count - 1] : nullptr;
    ZifHold(scope);  // the function's reference to the scope it captures
    void* character = instance != nullptr && instance->inst.raw() != 0 ? instance->inst->character.get() : nullptr;
    ZifScriptFunction* fn = ZifScriptFunction::create(f, scope, character, instance);
    const uint32_t nameWord = f->name;
    const char* name = nameWord != 0 ? PtrOf<const char>(nameWord) : nullptr;
    if (fn == nullptr) {
        ZifRelease(scope);
        // An unnamed function is an expression whose value the following code expects on the
        // stack, so a failure still has to push something. A named one is stored as a variable and
        // pushes nothing either way.
        if (name == nullptr || *name == 0) Stack().push(gpUndefinedValue);
        return;
    }
    if (name == nullptr || *name == 0) {
        Stack().push(fn);
        return;
    }
    // The new function has no holder yet. Holding it around the store keeps it alive during
    // setVariable, and the release frees it if the store did not keep it.
    ZifHold(fn);
    ZifActionInterpreter::setVariable(instance, nullptr, name, fn, true, true);
    ZifRelease(fn);
}

void CallFunctionOp(ZifCIH* instance) {
    ZifValue* t = Top(0);
    ZifValue* s = Top(1);
    // An array in the function's place stands for its first element.
    if (Is(t, kZifTypeArray)) t = static_cast<ZifArray*>(t)->get(0);
    ZifValue* function = t;
    ZifValue* target = instance;
    if (Is(t, kZifTypeString)) {
        char finalName[kZifFinalNameSize];
        ZifValue* found = nullptr;
        // A name may carry a path. The context found becomes the object the function is looked up
        // in and called on; without one, the running instance serves as both.
        ZifActionInterpreter::getContext(instance, nullptr, static_cast<ZifString*>(t)->c_str(), &found, finalName);
        if (found != nullptr) target = found;
        function = ZifActionInterpreter::getVariable(target, nullptr, finalName, true, true);
    }
    const int32_t wanted = s->toInteger();
    // Both are held and the count is read before the pops, since the stack may be the last holder
    // of the name, the function or the array it came from.
    ZifHold(function);
    ZifHold(target);
    PopN(2);
    const int32_t n = ClampCount(wanted, "CallFunction");
    ZifActionInterpreter::callFunction(target, function, n);
    ZifRelease(target);
    ZifRelease(function);
}

void CallMethodOp(ZifCIH* instance) {
    ZifActionInterpreter& in = gZifActionInterpreter;
    ZifValue* s = Top(1);
    const int32_t wanted = Top(2)->toInteger();
    // A call on an undefined object still takes the name, the object, the count and the arguments
    // off the stack and leaves one result, so the code after the call finds the stack as it
    // expects.
    if (!s->getIsDefined()) {
        PopN(3);
        PopN(ClampCount(wanted, "CallMethod"));
        Stack().push(gpUndefinedValue);
        return;
    }
    char name[256];
    NameOf(Top(0), name);
    ZifValue* function = ZifActionInterpreter::getVariable(s, nullptr, name, true, true);
    // The object and its method are held across the call: either may be a temporary that only the
    // stack holds.
    ZifHold(s);
    ZifHold(function);
    // The calling instance goes on the this-stack beneath whatever the call itself pushes. If that
    // stack is full the push is dropped, and the later comparison with this count avoids popping
    // an entry that belongs to an outer call.
    const int32_t these = in.thisStack.count;
    in.thisStack.push(ZifOrUndefined(instance));
    PopN(3);
    const int32_t n = ClampCount(wanted, "CallMethod");
    ZifActionInterpreter::callFunction(s, function, n);
    // A native pop of an array hands over the reference the array held.
    ZifValue* result = Top(0);
    if (Is(function, kZifTypeNativeFunction) && result->getIsDefined() && Is(s, kZifTypeArray) &&
        Zif_stricmp(name, "pop") == 0 && result->getRefCount() > 1)
        ZifRelease(result);
    if (in.thisStack.count > these) in.thisStack.pop();
    ZifRelease(function);
    ZifRelease(s);
}

}  // namespace

void ZifActionInterpreter::_runStream(uint8_t* stream, ZifCIH* instance, int32_t length) {
    ZifActionInterpreter& in = gZifActionInterpreter;
    if (stream == nullptr) {
        // A function body owes its caller one result even when there is nothing to run; a
        // top-level stream owes none.
        if (length >= 0) Stack().push(gpUndefinedValue);
        return;
    }
    const bool topLevel = length < 0;
    const int32_t base = Stack().count;
    const int32_t these = in.thisStack.count;
    // A top-level stream starts without a constant pool (a pool left by another stream may belong to a
    // movie that is gone); the pool around it is put back when it ends.
    const int32_t savedCount = in.constantCount;
    // Only a top-level stream saves and restores the pool here. For a function body _callFunction
    // does it, having set the pool from the function's record.
    uint8_t* const savedTable = in.constants;
    if (topLevel) {
        if (these >= kZifThisStackSize) {
            Diag_Printf("ZifActionInterpreter: this-stack full (%d); stream not run", kZifThisStackSize);
            return;
        }
        in.thisStack.push(ZifOrUndefined(instance));
        in.constantCount = 0;
        in.constants = nullptr;
    }
    bool returned = false;
    uint8_t* p = stream;
    char name[256];
    char buffer[256];
    for (;;) {
        if (returned) break;
        const uint8_t op = *p;
        ++p;
        if (op == 0) {
            if (!topLevel) Stack().push(gpUndefinedValue);
            break;
        }
        // p is already past the opcode, so with a length of 5 the opcodes at offsets 0 to 4 run
        // and one at offset 5 ends the body. Reaching the end without a return gives undefined.
        if (!topLevel && p - stream > length) {
            Stack().push(gpUndefinedValue);
            break;
        }
        // Operands of an opcode of 0x80 and above start at the next 4-byte boundary.
        uint8_t* operands = op >= 0x80 ? PtrOf<uint8_t>((AddrOf(p) + 3) & ~3u) : p;
        // Fetched anew for each instruction and not held. A case must finish with t and s, or hold
        // them, before it pops, because the pop may destroy them.
        ZifValue* t = Top(0);
        ZifValue* s = Top(1);
        switch (op) {
        case 0x07:  // Stop
            if (instance != nullptr && instance->isSpriteLike()) instance->sprite()->flags &= ~kZifSpritePlaying;
            break;
        case 0x0B: Finish(2, ZifFloat::create(s->toFloat() - t->toFloat())); break;
        case 0x0C: Finish(2, ZifFloat::create(s->toFloat() * t->toFloat())); break;
        case 0x0D: {
            // Division by zero gives undefined, not infinity; the remainder at 0x3F does the same.
            const float d = t->toFloat();
            Finish(2, d == 0.0f ? gpUndefinedValue : ZifFloat::create(s->toFloat() / d));
            break;
        }
        case 0x0F: Finish(2, ZifBoolean::create(s->toFloat() < t->toFloat())); break;
        case 0x12: Finish(1, ZifBoolean::create(t->toFloat() == 0.0f)); break;
        case 0x17: Stack().pop(); break;
        case 0x18: Finish(1, ZifInteger::create(t->toInteger())); break;
        case 0x1C:  // GetVariable
            // An undefined name is left in place and serves as the result, so the stack depth is
            // the same as after a lookup.
            if (!t->getIsDefined()) break;
            Finish(1, getVariable(instance, nullptr, NameOf(t, name), true, true));
            break;
        case 0x1D:  // SetVariable
            setVariable(instance, nullptr, NameOf(s, name), t, true, true);
            PopN(2);
            break;
        case 0x21: Finish(2, _concatAsStrings(t, s)); break;
        case 0x22: {  // GetProperty
            ZifValue* object = nullptr;
            valueToObject(instance, nullptr, s, &object);
            const char* property = object != nullptr ? PropertyName(t->toInteger()) : nullptr;
            Finish(2, property != nullptr ? getVariable(object, nullptr, property, true, true) : gpUndefinedValue);
            break;
        }
        case 0x23: {  // SetProperty
            ZifValue* object = nullptr;
            valueToObject(instance, nullptr, Top(2), &object);
            const char* property = object != nullptr ? PropertyName(s->toInteger()) : nullptr;
            if (property != nullptr) setVariable(object, nullptr, property, t, true, true);
            PopN(3);
            break;
        }
        case 0x26:  // Trace
            if (gZifFuncs.debugPrint != nullptr) gZifFuncs.debugPrint("ZifTrace: %s\n", t->toString(buffer, sizeof buffer));
            Stack().pop();
            break;
        case 0x3C:  // DefineLocal
            setVariable(instance, nullptr, NameOf(s, name), t, false, true);
            PopN(2);
            break;
        case 0x3D: CallFunctionOp(instance); break;
        // The return value is already on top, so it is left there as the result. In a top-level
        // stream the clean-up at the end releases it.
        case 0x3E: returned = true; break;
        case 0x3F: {
            const float d = t->toFloat();
            Finish(2, d == 0.0f ? gpUndefinedValue
                                : ZifFloat::create(static_cast<float>(std::fmod(double{s->toFloat()}, double{d}))));
            break;
        }
        case 0x40: {  // NewObject
            NameOf(t, name);
            const int32_t wanted = s->toInteger();
            PopN(2);
            ZifValue* object = _createObject(instance, nullptr, name, ClampCount(wanted, "NewObject"));
            Stack().push(ZifOrUndefined(object));
            ZifRelease(object);
            break;
        }
        case 0x41:  // DefineLocal2
            NameOf(t, name);
            // A declaration without a value must not wipe a local that already has one, so
            // undefined is stored just when the name does not resolve to a defined value.
            if (!getVariable(instance, nullptr, name, false, true)->getIsDefined())
                setVariable(instance, nullptr, name, gpUndefinedValue, false, true);
            Stack().pop();
            break;
        case 0x42: {  // InitArray
            const int32_t wanted = t->toInteger();
            Stack().pop();
            const int32_t n = ClampCount(wanted, "InitArray");
            // The first element lies on top, so index 0 is set first. The values are popped even
            // when no array could be made, which keeps the stack balanced; the hold keeps the new
            // array alive until the stack has its own.
            ZifArray* array = ZifArray::create();
            ZifHold(array);
            for (int32_t i = 0; i < n; ++i) {
                if (array != nullptr) array->set(i, Top(0));
                Stack().pop();
            }
            Stack().push(ZifOrUndefined(array));
            ZifRelease(array);
            break;
        }
        case 0x43: {  // InitObject
            const int32_t wanted = t->toInteger();
            Stack().pop();
            // The number of pairs is capped before it is doubled, so a huge count cannot overflow.
            // A request for 3 pairs with 4 values on the stack becomes 6, is clamped to 4 and
            // gives 2 pairs.
            const int32_t n = ClampCount(wanted < 0 ? 0 : (wanted > kZifValueStackSize ? kZifValueStackSize : wanted) * 2,
                                         "InitObject") / 2;
            ZifValue* object = _createObject(instance, nullptr, "Object", 0);
            ZifNativeHash* members = object != nullptr ? object->getNativeHash() : nullptr;
            for (int32_t i = 0; i < n; ++i) {
                // In each pair the value lies on top and its name below it.
                if (members != nullptr) members->set(NameOf(Top(1), name), Top(0));
                PopN(2);
            }
            Stack().push(ZifOrUndefined(object));
            ZifRelease(object);
            break;
        }
        case 0x47: Finish(2, Add2(t, s)); break;
        case 0x48: Finish(2, ZifBoolean::create(Compare(t, s, -1))); break;
        case 0x49: Finish(2, ZifBoolean::create(ZifEquals2(t, s))); break;
        case 0x4C: Stack().push(t); break;
        case 0x4E: {  // GetMember
            ZifValue* result = gpUndefinedValue;
            // Either side being undefined falls through with the undefined result already set.
            // Array elements are reached by a number alone; a name on an array goes to getVariable
            // like any other member.
            if (!t->getIsDefined() || !s->getIsDefined()) {
            } else if (Is(s, kZifTypeArray) && IsNumber(t)) {
                result = static_cast<ZifArray*>(s)->get(t->toInteger());
            } else if (Is(s, kZifTypeExtern)) {
                result = ExternRead(t->toString(buffer, sizeof buffer));
            } else {
                result = getVariable(s, nullptr, NameOf(t, name), true, false);
            }
            Finish(2, result);
            break;
        }
        case 0x4F: {  // SetMember
            // The value is on top, the member name below it and the object third. A write to an
            // object of any other kind is dropped, but the three operands are popped all the same.
            ZifValue* object = Top(2);
            if (Is(object, kZifTypeArray) && IsNumber(s)) {
                static_cast<ZifArray*>(object)->set(s->toInteger(), t);
            } else if (object->isNativeHash() || object->isCIH(0)) {
                setVariable(object, nullptr, NameOf(s, name), t, true, false);
            } else if (Is(object, kZifTypeExtern)) {
                ExternWrite(NameOf(s, name), t);
            }
            PopN(3);
            break;
        }
        case 0x50:
        case 0x51: {
            const int delta = op == 0x50 ? 1 : -1;
            // Just an integer stays an integer, and it wraps at the ends of its range; other types
            // are converted and give a float.
            Finish(1, Is(t, kZifTypeInteger) ? ZifInteger::create(static_cast<int32_t>(
                                                   static_cast<uint32_t>(t->toInteger()) + static_cast<uint32_t>(delta)))
                                             : ZifFloat::create(t->toFloat() + static_cast<float>(delta)));
            break;
        }
        case 0x52: CallMethodOp(instance); break;
        case 0x66: Finish(2, ZifBoolean::create(ZifStrictEquals(t, s))); break;
        case 0x67: Finish(2, ZifBoolean::create(Compare(t, s, 1))); break;
        case 0x83:
            HostCommand(PtrOf<const char>(Word(operands)), PtrOf<const char>(Word(operands + 4)));
            break;
        case 0x87: {  // StoreRegister
            const uint32_t r = Word(operands);
            if (r < 4) {
                // Holding the new value before releasing the old one matters when both are the
                // same object: the other order could free it. The value also stays on the stack.
                ZifHold(t);
                ZifRelease(in.registers[r]);
                in.registers[r] = t;
            } else {
                Diag_Printf("ZifActionInterpreter: register %u outside 0 to 3; nothing stored", r);
            }
            break;
        }
        case 0x88:
            // The pool is not copied; the table inside the stream is used directly. It stays in
            // force until another such instruction or until the running stream or call puts back
            // the earlier pool.
            in.constantCount = static_cast<int32_t>(Word(operands));
            in.constants = PtrOf<uint8_t>(Word(operands + 4));
            break;
        case 0x96: {  // Push
            const uint32_t n = Word(operands);
            const uint8_t* entries = PtrOf<uint8_t>(Word(operands + 4));
            // Lookups and registers are replaced by their current values here, so a later change
            // of pool or register does not alter what was pushed.
            for (uint32_t e = 0; e < n && entries != nullptr; ++e)
                Stack().push(resolveOperand(PtrOf<ZifValue>(Word(entries + 4 * e))));
            break;
        }
        case 0x99:
            // The distance counts from the end of the 4-byte operand and may be negative. With
            // operands at 0x1004, a distance of 8 leads to 0x1010. The continue skips the operand
            // step below, which would move p again.
            p = operands + 4 + static_cast<int32_t>(Word(operands));
            continue;
        case 0x9A: {  // GetURL2
            char url[256];
            // The two texts need separate buffers, as both are in use during the host call.
            NameOf(s, url);
            HostCommand(url, t->toString(buffer, sizeof buffer));
            PopN(2);
            break;
        }
        case 0x9B:
            DefineFunction(operands, instance);
            // Defining a function does not run it: execution goes on after the body, which follows
            // the record directly. The link pass, by contrast, walks into the body.
            p = operands + sizeof(ZifAction_DefineFunction) + Word(operands + 12);
            continue;
        case 0x9D: {
            // The condition is read before the pop and removed whether or not the branch is taken.
            // When it is not, the break leads to the ordinary step over the operand.
            const bool branch = t->toInteger() != 0;
            Stack().pop();
            if (branch) {
                p = operands + 4 + static_cast<int32_t>(Word(operands));
                continue;
            }
            break;
        }
        default: break;
        }
        // Step over the operands (opcodes that do nothing here skip theirs too).
        if (op >= 0x80) {
            // This is the same layout table that _parseStream uses, so linking and running agree
            // on where each instruction ends. For an opcode without operands p already stands on
            // the next one.
            const ZifOperandLayout layout = ZifOperandLayoutOf(op);
            if (layout.form != kZifOperandNone) p = operands + 4 * layout.words;
        }
    }
    if (topLevel) {
        while (in.thisStack.count > these) in.thisStack.pop();
        // Putting the earlier pool back matters when a stream is started from within another one,
        // which goes on using its own constants afterwards.
        in.constantCount = savedCount;
        in.constants = savedTable;
        // Whatever the stream left above where it started is released.
        if (Stack().count > base) {
            Diag_Printf("ZifActionInterpreter: a stream left %d values on the stack; released", Stack().count - base);
            while (Stack().count > base) Stack().pop();
        }
    }
}

// ---- Calls -------------------------------------------------------------------------------------------------

void ZifActionInterpreter::_callFunction(ZifValue* thisObj, ZifValue* function, int32_t argCount) {
    ZifActionInterpreter& in = gZifActionInterpreter;
    // Every way out of this function takes these n arguments off the stack and leaves one result,
    // including the calls that are refused.
    const int32_t n = ClampCount(argCount, "a call");
    function = ZifOrUndefined(function);
    if (Is(function, kZifTypeNativeFunction)) {
        ZifHold(function);
        // The native function reads its arguments from the value stack, where they stay until
        // Finish pops them and pushes the result.
        ZifValue* result = static_cast<ZifNativeFunction*>(function)->fn()(thisObj, n);
        Finish(n, result);
        ZifRelease(function);
        return;
    }
    if (!Is(function, kZifTypeScriptFunction)) {
        Finish(n, gpUndefinedValue);
        return;
    }
    auto* fn = static_cast<ZifScriptFunction*>(function);
    ZifValue* ownerValue = fn->owner;
    // The body runs on the clip the function was defined in, not on the caller's. When that owner
    // is missing, is no clip or is a mere level placeholder, the call is answered with undefined.
    if (ownerValue == nullptr || !ownerValue->isCIH(0) || ownerValue->getVtblIndex() == kZifTypeLevel) {
        Finish(n, gpUndefinedValue);
        return;
    }
    // Tested before anything is changed, so refusing a call that is nested too deeply needs no
    // undoing. It also bounds script recursion.
    if (in.frameStacks.count >= kZifFrameStackSize || in.thisStack.count >= kZifThisStackSize) {
        Diag_Printf("ZifActionInterpreter: call nested beyond %d scopes or %d this-entries; answered undefined",
                    kZifFrameStackSize, kZifThisStackSize);
        Finish(n, gpUndefinedValue);
        return;
    }
    ZifCIH* owner = ownerValue->c_cih();
    // The body may remove its own clip or overwrite the variable that holds the function. Both are
    // held until the end, as the record and the owner are in use throughout.
    ZifHold(fn);
    ZifHold(owner);
    auto* record = static_cast<uint8_t*>(fn->functionRecord.get());
    const auto* f = reinterpret_cast<const ZifAction_DefineFunction*>(record);

    const int32_t savedCount = in.constantCount;
    uint8_t* const savedTable = in.constants;
    // The body's lookups refer to the pool that was in force where the function was defined, which
    // DefineFunction left in the record.
    in.constantCount = static_cast<int32_t>(static_cast<uint32_t>(f->poolCount));
    in.constants = PtrOf<uint8_t>(f->poolTable);

    ZifValue* scope = fn->frameStack;
    ZifObject* fresh = nullptr;
    // With no captured scope the call gets a new one, owned by the scope stack alone and so
    // released when it is popped at the end, unless a function defined in the body has captured
    // it.
    if (scope == nullptr) {
        fresh = ZifObject::create(kZifTypeFrameStack);
        scope = fresh;
    }
    // When no scope object could be made, the push ignores the null and the count stays the same.
    // The comparisons below detect this, skip the parameters and the body, and answer undefined.
    const int32_t scopes = in.frameStacks.count;
    in.frameStacks.push(scope);
    if (in.frameStacks.count > scopes) {
        const uint32_t params = f->paramCount;
        const uint8_t* names = PtrOf<uint8_t>(f->params);
        for (uint32_t i = 0; i < params && names != nullptr; ++i) {
            const char* name = PtrOf<const char>(Word(names + 4 * i));
            if (name == nullptr || *name == 0) continue;  // a parameter without a name binds nothing
            // The first argument is on top, so parameter i is found at depth i. With two
            // parameters and one argument, the first is bound to Top(0) and the second to
            // undefined; arguments beyond the parameters are dropped by the pop below.
            ZifValue* value = static_cast<int32_t>(i) < n ? Top(static_cast<int32_t>(i)) : gpUndefinedValue;
            setVariable(owner, nullptr, name, value, false, true);
        }
    }
    PopN(n);
    // Measured after the arguments are gone, so a balanced body ends at exactly one more than
    // this.
    const int32_t depth = Stack().count;
    const int32_t these = in.thisStack.count;
    in.thisStack.push(ZifOrUndefined(thisObj));
    if (in.frameStacks.count > scopes)
        runStream(record + sizeof(ZifAction_DefineFunction), owner, static_cast<int32_t>(f->bodyLength & 0x7FFFFFFF));
    else
        Stack().push(gpUndefinedValue);  // no memory for the scope: the call is answered undefined
    // Exactly one result: whatever an unbalanced body left below its result is released.
    if (Stack().count != depth + 1) {
        // A body that went below its starting depth has left no result of its own, so undefined is
        // used. Otherwise the top value is held while everything above the starting depth is
        // released, then pushed back.
        ZifValue* result = Stack().count > depth ? Top(0) : gpUndefinedValue;
        ZifHold(result);
        while (Stack().count > depth) Stack().pop();
        Stack().push(result);
        ZifRelease(result);
    }
    while (in.thisStack.count > these) in.thisStack.pop();
    while (in.frameStacks.count > scopes) in.frameStacks.pop();
    in.constantCount = savedCount;
    in.constants = savedTable;
    // Released last, since either release may destroy the function or the clip.
    ZifRelease(owner);
    ZifRelease(fn);
}
