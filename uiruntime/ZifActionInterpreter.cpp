#include "uiruntime/ZifActionInterpreter.h"

#include <bit>
#include <cstring>

#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/base/Ptr32.h"
#include "uiruntime/ZifActionLayout.h"
#include "uiruntime/ZifMovieData.h"
#include "uiruntime/ZifObject.h"
#include "uiruntime/ZifString.h"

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

// ---- Link-time pass over the streams --------------------------------------------------------------------

namespace {

uint32_t Word(const uint8_t* p) { return LoadBig<uint32_t>(p); }
void SetWord(uint8_t* p, uint32_t v) { StoreBig<uint32_t>(p, v); }

// Adds (resolve) or subtracts (unresolve) the base of a non-zero reference word.
void Rebase(uint8_t* word, uint32_t base, bool resolve) {
    const uint32_t v = Word(word);
    if (v != 0) SetWord(word, resolve ? v + base : v - base);
}

// The value of a constant item; null when the runtime has no memory for it.
ZifValue* MakeConstant(const uint8_t* constFile, uint32_t index) {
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

void ZifActionInterpreter::resolveStream(uint8_t* stream, uint8_t* base, uint8_t* constFile, int32_t* counter) {
    _parseStream(stream, base, constFile, counter);
}

void ZifActionInterpreter::unresolveStream(uint8_t* stream, uint8_t* base, int32_t* counter) {
    _parseStream(stream, base, nullptr, counter);
}

void ZifActionInterpreter::_parseStream(uint8_t* stream, uint8_t* base, uint8_t* constFile, int32_t* counter) {
    if (stream == nullptr) return;
    const bool resolve = constFile != nullptr;
    const uint32_t b = AddrOf(base);
    uint8_t* p = stream;
    while (*p != 0) {
        const uint8_t op = *p;
        const ZifOperandLayout layout = op >= 0x80 ? ZifOperandLayoutOf(op) : ZifOperandLayout{kZifOperandNone, 0};
        if (layout.form == kZifOperandNone) {
            ++p;
            continue;
        }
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
                        ZifHold(v);
                        SetWord(entry, AddrOf(v));
                    } else {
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
                if (resolve) Rebase(operands + 8, b, true);
                if (n != 0) {
                    uint8_t* params = PtrOf<uint8_t>(Word(operands + 8));
                    for (uint32_t k = 0; k < n; ++k) Rebase(params + 4 * k, b, resolve);
                }
                if (!resolve) {
                    Rebase(operands + 8, b, false);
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
ZifScriptRunner* gpZifScriptRunner = &gDefaultRunner;

void ZifActionInterpreter::runStream(uint8_t* stream, ZifCIH* instance, int32_t length) {
    gpZifScriptRunner->runStream(stream, instance, length);
}

void ZifActionInterpreter::callFunction(ZifValue* thisObj, ZifValue* function, int32_t argCount) {
    gpZifScriptRunner->callFunction(thisObj, function, argCount);
}
