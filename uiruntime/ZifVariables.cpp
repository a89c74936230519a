// Names, paths and objects of the action interpreter: splitting a path into a target and a final name,
// reading and writing variables along the current function scope, the target's members and the special
// names, conversions to objects, object construction, clip cloning, instance path names, the global
// script functions and string concatenation.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifActionInterpreter.h"
#include "uiruntime/ZifAnimationPoolData.h"
#include "uiruntime/ZifCIH.h"
#include "uiruntime/ZifDisplayList.h"
#include "uiruntime/ZifObject.h"

namespace {

// Depth counts from the top of the stack, so inside a global function Top(0) is its first
// argument.
ZifValue* Top(int32_t depth) { return gZifActionInterpreter.stack.peek(depth); }
// Null and undefined values fail here even when their type code matches, so a caller may cast the
// value to the type's record straight after a true result.
bool Is(ZifValue* v, uint32_t type) { return v != nullptr && v->getIsDefined() && v->getVtblIndex() == type; }

// The current function scope (the last of the frame-stack list), or null.
ZifObject* CurrentScope() {
    // The entries are plain values, so the isNativeHash test has to come before the cast. Callers
    // read null as "no function is running" and go on to the target.
    const auto& list = gZifActionInterpreter.frameStacks;
    if (list.count <= 0) return nullptr;
    ZifValue* v = list.entries[list.count - 1];
    return v != nullptr && v->isNativeHash() ? static_cast<ZifObject*>(v) : nullptr;
}

// The root instance of level 0: the first instance of the root display list.
ZifValue* LevelZeroRoot() {
    if (gpPool == nullptr || gpPool->root.state == nullptr) return nullptr;
    return gpPool->root.state->first();
}

// The output must have room for kZifFinalNameSize bytes. A longer text is cut to leave one byte
// for the terminator.
void CopyName(char* out, const char* text, size_t n) {
    if (n > kZifFinalNameSize - 1) n = kZifFinalNameSize - 1;
    std::memcpy(out, text, n);
    out[n] = 0;
}

// Whether a text is entirely a decimal integer (digits only, at least one).
bool AllDigits(const char* text) {
    // The empty text must not count as a number, or an array path without a final name would read
    // element 0.
    if (*text == 0) return false;
    for (; *text != 0; ++text)
        if (*text < '0' || *text > '9') return false;
    return true;
}

// Event-handler masks by member code 200 to 217; 0xFFFFFFFF for the names without an event bit.
constexpr uint32_t kHandlerMasks[18] = {0x100,  0xFFFFFFFFu, 0xFFFFFFFFu, 0x2,    0x40,   0x80,
                                        0xFFFFFFFFu, 0x1, 0x10, 0x8,  0x20,   0x400,
                                        0x800,  0x1000, 0x4000, 0x2000, 0xFFFFFFFFu, 0x4};

// Keeps a sprite's event bits in step with its handler members. Code 203, for example, has mask
// 0x2, which becomes 0x200 in the flags because the low eight bits hold other flags. Names outside
// codes 200 to 217 change nothing.
void SetHandlerMask(ZifCIH* instance, const char* name, ZifValue* value) {
    const int code = ZifSpriteMemberCode(name);
    if (code < 200 || code > 217) return;
    // The handler mask lies in bits 8 to 31 of the sprite flags.
    const uint32_t bits = (kHandlerMasks[code - 200] << 8) & 0xFFFFFF00u;
    ZifSpriteInst* s = instance->sprite();
    // Storing undefined removes the handler bit. The instance stays in the handler cache and keeps
    // the reference held for it there.
    if (!value->getIsDefined()) {
        s->flags &= ~bits;
        return;
    }
    s->flags |= bits;
    // The lookup keeps an instance with several handlers from being entered, and held, more than
    // once.
    if (gpPool == nullptr || gpPool->inHandlerCache(instance)) return;
    // With a full cache the flag bits set above remain. The instance is just not listed, and the
    // message names the handler.
    if (gpPool->handlerCount >= 512) {
        Diag_Printf("ZifActionInterpreter: handler-set cache full (512); \"%s\" not entered", name);
        return;
    }
    // The cache owns one reference for each instance it lists, so an entry cannot dangle when the
    // display list lets go of the instance.
    ZifHold(instance);
    gpPool->handlers[gpPool->handlerCount++] = instance;
}

// The plain store behind setVariable. The event bits are updated first, then the member itself. A
// target without a member hash drops the value silently. Neither pointer may be null.
void TargetStore(ZifValue* target, const char* name, ZifValue* value) {
    if (target->isCIH(0) && target->c_cih()->isSpriteLike()) SetHandlerMask(target->c_cih(), name, value);
    if (ZifNativeHash* members = target->getNativeHash()) members->set(name, value);
}

// Appends text to a fixed buffer and silently cuts what does not fit. The count n excludes the
// terminator and stops at size - 1, so a buffer of 8 just holds "_level0".
struct NameWriter {
    char* buffer;
    int size;
    int n;
    void put(const char* text) {
        while (*text != 0 && n < size - 1) buffer[n++] = *text++;
        // Terminating after every piece keeps the buffer a valid text between calls, so nobody has
        // to finish it at the end.
        if (size > 0) buffer[n < size ? n : size - 1] = 0;
    }
};

// Recurses to the root before writing its own part, so names come out from the root down. For a
// clip b inside a on level 0, form 0 gives "/a/b" and other forms give "_level0.a.b". On level 2,
// form 0 gives "_level2/a/b".
void WriteName(ZifCIH* instance, NameWriter& w, int form) {
    ZifCIH* parent = instance->getParent();
    char number[16];
    if (parent == nullptr) {
        // In form 0 the root of level 0 is written as nothing, which makes the first "/" of a
        // child's path stand for it. The root's own name is therefore empty.
        if (form == 0 && instance->depth == 0) return;
        std::snprintf(number, sizeof number, "%d", instance->depth);
        w.put("_level");
        w.put(number);
        return;
    }
    WriteName(parent, w, form);
    w.put(form == 0 ? "/" : ".");
    if (instance->name.raw() == 0) {
        // An unnamed instance is named after its depth, and can be found under that name from now on.
        char made[32];
        // An unnamed instance at depth 5 becomes "instance5". Asking for a name thus changes the
        // instance and its parent's members.
        std::snprintf(made, sizeof made, "instance%d", instance->depth);
        if (ZifString* s = ZifString::create(made)) {
            // A new string starts at count 0. This hold is the reference that the instance's name
            // field keeps.
            ZifHold(s);
            instance->name = s;
            if (ZifNativeHash* members = parent->getInstanceMembers()) members->set(s, instance);
        }
    }
    // The name can still be unset here if the string could not be created. The path then has an
    // empty part after the separator.
    w.put(instance->name.raw() != 0 ? instance->name->c_str() : "");
}

}  // namespace

// ---- Paths -------------------------------------------------------------------------------------------------

bool ZifActionInterpreter::getContext(ZifValue* context, ZifValue* with, const char* path, ZifValue** target,
                                      char* finalName) {
    // Both outputs are cleared first, so a false return leaves a null target and an empty name.
    finalName[0] = 0;
    *target = nullptr;
    // A null path behaves like an empty one: the target is the with-object or the context, and the
    // final name is empty.
    const char* p = path != nullptr ? path : "";
    ZifValue* current = context;
    bool separator = false;
    // A leading slash starts at the root of level 0 whatever the context is. Setting separator
    // also stops the with-object from becoming the final target, so "/x" yields the root and "x".
    if (*p == '/') {
        current = LevelZeroRoot();
        separator = true;
        ++p;
    }
    char segment[kZifSegmentMax + 1];
    size_t n = 0;
    bool tooLong = false;
    // Ends the collected segment and looks it up below the given value. An overlong segment gives
    // null instead of a cut name, since the cut name could match a different child.
    auto child = [&](ZifValue* of) -> ZifValue* {
        segment[n] = 0;
        if (tooLong) {
            Diag_Printf("ZifActionInterpreter: path segment over %d bytes names nothing", kZifSegmentMax);
            return nullptr;
        }
        return of != nullptr ? of->findChild(segment, with) : nullptr;
    };
    // Each separator steps one level down, and the text after the last one is left as the name. In
    // "a/b/c", a is looked up below the context and b below a, and the result is target b with
    // name "c".
    for (;;) {
        const char c = *p;
        // The last segment is not looked up, because a write may be about to create it. The
        // with-object becomes the target just for a path without "/" or "." separators.
        if (c == 0) {
            segment[n] = 0;
            CopyName(finalName, segment, n);
            *target = with != nullptr && !separator ? with : current;
            return true;
        }
        // Two dots are collected as segment text, not taken as two separators. In "../x" the
        // following slash therefore looks up the child named "..", and "x" remains as the final
        // name.
        if (c == '.' && p[1] == '.') {
            for (int k = 0; k < 2; ++k) {
                if (n < static_cast<size_t>(kZifSegmentMax)) segment[n++] = '.';
                else tooLong = true;
            }
            p += 2;
            continue;
        }
        if (c == '/' || c == '.') {
            current = child(current);
            // The with-object applies to the first step alone. Later segments belong to the value
            // just found.
            with = nullptr;
            separator = true;
            // A missing step ends the walk, since there is nothing to look up the rest below.
            if (current == nullptr) return false;
            n = 0;
            tooLong = false;
            ++p;
            continue;
        }
        // A colon ends the target part, and whatever follows is the name without further
        // splitting: "a:b.c" gives target a and name "b.c". If a does not exist, the segment is
        // dropped and the scan goes on from the same place, so "a:v" then names v in the current
        // target.
        if (c == ':') {
            if (ZifValue* found = child(current)) {
                *target = found;
                CopyName(finalName, p + 1, std::strlen(p + 1));
                return true;
            }
            n = 0;
            tooLong = false;
            ++p;
            continue;
        }
        if (n < static_cast<size_t>(kZifSegmentMax)) segment[n++] = c;
        else tooLong = true;
        ++p;
    }
}

bool ZifActionInterpreter::getContext(ZifValue* context, ZifValue* with, const char* path, ZifValue** target,
                                      ZifUtf8String& finalName) {
    char buffer[kZifFinalNameSize];
    const bool ok = getContext(context, with, path, target, buffer);
    // The previous text is replaced even on failure, when the buffer is empty.
    finalName.clear();
    finalName.append(buffer);
    return ok;
}

// ---- Variables ---------------------------------------------------------------------------------------------

ZifValue* ZifActionInterpreter::getVariable(ZifValue* context, ZifValue* with, const char* name, bool full,
                                            bool scope) {
    if (name == nullptr) name = "";
    for (;;) {
        ZifValue* target = nullptr;
        char finalName[kZifFinalNameSize];
        const bool ok = getContext(context, with, name, &target, finalName);
        // A name starting with "$" stands for itself: the result is a new string with the "$"
        // included, at count 0 until somebody holds it. This comes before the failure test so that
        // it does not depend on the path resolving.
        if (name[0] == '$') return ZifOrUndefined(ZifString::create(name));
        if (!ok) return gpUndefinedValue;
        ZifValue* found = nullptr;
        // When the path or the with-object led away from the context, the target is searched
        // before the function scope. Otherwise a local of the same name would hide the member that
        // was asked for.
        if (target != nullptr && target != context) found = target->findChild(finalName, with);
        ZifObject* current = CurrentScope();
        if (found == nullptr) {
            // With full set, the order is the function scope (if scope is set), a sprite's special
            // members, then the target's children. Without it just one place is searched: the
            // function scope if requested and present, else the target.
            if (full) {
                if (scope && current != nullptr) found = current->members.lookup(finalName);
                if (found == nullptr && target != nullptr) {
                    if (target->isCIH(0) && target->c_cih()->isSpriteLike())
                        found = ZifCharacterInst::objectMemberLookup(target, finalName);
                    if (found == nullptr) found = target->findChild(finalName, with);
                }
            } else if (scope && current != nullptr) {
                found = current->members.lookup(finalName);
            } else if (target != nullptr) {
                found = target->findChild(finalName, with);
            }
        }
        // Last chance: names a value answers through its type and not through stored members. It
        // runs after the searches above, so a stored member of the same name wins.
        if (found == nullptr && target != nullptr && target->getIsDefined() && finalName[0] != 0) {
            const uint32_t t = target->getVtblIndex();
            if (target->isCIH(0)) {
                found = ZifCharacterInst::objectMemberLookup(target, finalName);
            } else if (t == kZifTypeArray) {
                auto* a = static_cast<ZifArray*>(target);
                // "length" matches in any letter case and makes a new integer at count 0. Digits
                // such as "12" read element 12, while "-1" is not all digits and is looked up as a
                // member.
                if (Zif_stricmp(finalName, "length") == 0) {
                    found = ZifOrUndefined(ZifInteger::create(static_cast<int32_t>(a->length)));
                } else if (AllDigits(finalName)) {
                    found = a->get(Zif_Atoi(finalName));
                } else {
                    // A missing array member becomes the shared undefined value, which counts as
                    // found and so prevents the repeat without the with-object.
                    found = ZifOrUndefined(a->members.lookup(finalName));
                }
            } else if (t == kZifTypeString) {
                found = ZifString::objectMemberLookup(static_cast<ZifString*>(target), finalName);
            } else if (t == kZifTypeNativeFunction && std::strcmp(finalName, "registerClass") == 0) {
                found = gpObjRegistrationFunc;
            }
        }
        if (found != nullptr) return found;
        // An empty final name with nothing found means the path named the target itself, as in
        // "a/" for a.
        if (target != nullptr && finalName[0] == 0) return target;
        // Clearing with makes this happen at most once. Scope is switched on for the second pass,
        // so the locals of the running function can now be found.
        if (with != nullptr) {
            // A missed lookup through a with-object repeats without it.
            with = nullptr;
            scope = true;
            continue;
        }
        return gpUndefinedValue;
    }
}

void ZifActionInterpreter::setVariable(ZifValue* context, ZifValue* with, const char* name, ZifValue* value,
                                       bool full, bool scope) {
    // From here on value is not null, which SetHandlerMask and the extern branch rely on when they
    // dereference it.
    value = ZifOrUndefined(value);
    ZifValue* target = nullptr;
    char finalName[kZifFinalNameSize];
    // A path that cannot be followed stores nothing. Missing steps are not created.
    if (!getContext(context, with, name, &target, finalName) || target == nullptr) return;
    if (Is(target, kZifTypeShape)) return;
    if (target->getIsDefined()) {
        const uint32_t t = target->getVtblIndex();
        if (target->isCIH(0)) {
            // Instances get the first say over their special names. True means the store is
            // finished, false lets it go on as an ordinary variable.
            if (ZifCharacterInst::objectMemberSet(target, finalName, value)) return;
        } else if (t == kZifTypeArray) {
            const int32_t index = Zif_Atoi(finalName);
            // Zif_Atoi gives 0 both for "0" and for text without a number, and the first character
            // tells them apart. "0" stores element 0, "name" falls through to the ordinary store,
            // and "-1" is dropped.
            if (index != 0 || finalName[0] == '0') {
                if (index >= 0) static_cast<ZifArray*>(target)->set(index, value);
                return;
            }
        } else if (t == kZifTypeExtern) {
            // The host receives the value as text limited by this buffer. The store ends here with
            // or without a callback, so nothing is kept on the extern object.
            char buffer[256];
            if (gZifFuncs.setExternVariable != nullptr)
                gZifFuncs.setExternVariable(finalName, value->toString(buffer, sizeof buffer));
            return;
        }
    }
    ZifObject* current = CurrentScope();
    // With full set, a local is overwritten just when it already exists in the scope, and other
    // names go to the target. Without it, a running function takes every store that gets this far,
    // and scope is not consulted.
    if (full) {
        if (scope && current != nullptr && current->members.lookup(finalName) != nullptr) {
            current->members.set(finalName, value);
            return;
        }
    } else if (current != nullptr) {
        current->members.set(finalName, value);
        return;
    }
    TargetStore(target, finalName, value);
}

// ---- Objects -----------------------------------------------------------------------------------------------

ZifValue* ZifActionInterpreter::getObject(ZifValue* context, ZifValue* with, const char* path) {
    // An empty path means the context itself, which may be null.
    if (path == nullptr || *path == 0) return context;
    ZifValue* target = nullptr;
    char finalName[kZifFinalNameSize];
    if (!getContext(context, with, path, &target, finalName) || target == nullptr) return nullptr;
    ZifNativeHash* members = target->getNativeHash();
    if (members == nullptr) return nullptr;
    ZifValue* m = members->lookup(finalName);
    // A number, string or other plain value under that name counts as no object. The pointer is
    // borrowed: no reference is added.
    return m != nullptr && (m->isCIH(0) || m->isNativeHash()) ? m : nullptr;
}

// On failure *object is left as it was, so callers must set it beforehand, as _doCloneSprite does
// with null. The result carries no new reference.
void ZifActionInterpreter::valueToObject(ZifValue* context, ZifValue* with, ZifValue* value, ZifValue** object) {
    if (value == nullptr) return;
    const uint32_t t = value->getVtblIndex();
    const bool defined = value->getIsDefined();
    // Codes 20 to 26 pass even when undefined. Instances and the remaining object codes must be
    // defined.
    if (value->isCIH(0) || (t >= 20 && t <= 26) ||
        (defined && (t == 9 || t == 10 || t == 27 || t == 28 || t == 30 || t == 35))) {
        *object = value;
        return;
    }
    if (Is(value, kZifTypeString)) {
        // A string is taken as a path to an object, which lets scripts name a clip by text.
        if (ZifValue* o = getObject(context, with, static_cast<ZifString*>(value)->c_str())) *object = o;
    }
}

ZifValue* ZifActionInterpreter::_createObject(ZifValue* context, ZifValue* with, const char* className,
                                              int32_t argCount) {
    auto& stack = gZifActionInterpreter.stack;
    // The count comes from the script, so it is limited to what the stack holds. The failure exits
    // pop exactly this many values.
    const int32_t n = argCount < 0 ? 0 : (argCount > stack.count ? stack.count : argCount);
    ZifValue* ctor = getVariable(context, with, className, true, true);
    // Without a callable constructor the arguments must still leave the stack, or later operations
    // would read them as their own.
    if (!Is(ctor, kZifTypeNativeFunction) && !Is(ctor, kZifTypeScriptFunction)) {
        for (int32_t i = 0; i < n; ++i) stack.pop();
        return nullptr;
    }
    // getVariable returns a borrowed pointer. The hold keeps the constructor alive even if its own
    // code replaces the variable that refers to it.
    ZifHold(ctor);
    ZifValue* object = nullptr;
    // Arguments are peeked, not popped, because the constructor call below still needs them. The
    // first argument becomes element 0, the second element 1.
    if (Zif_stricmp(className, "array") == 0) {
        ZifArray* a = ZifArray::create();
        for (int32_t i = 0; a != nullptr && i < n; ++i) a->set(i, Top(i));
        object = a;
    } else {
        object = ZifObject::create(Zif_stricmp(className, "movieclip") == 0 ? kZifTypeMovieClip : kZifTypeObject);
    }
    if (object == nullptr) {
        for (int32_t i = 0; i < n; ++i) stack.pop();
        ZifRelease(ctor);
        return nullptr;
    }
    // Must come before the call. A new object is at count 0, so a hold and release within the
    // constructor would otherwise take it from 1 to 0 and free it.
    ZifHold(object);  // the caller's reference
    callFunction(object, ctor, n);
    // Drops the constructor's result, since the new object is what the caller gets. The stack
    // stays balanced because callFunction takes the n arguments and leaves one value.
    stack.pop();
    ZifRelease(ctor);
    return object;
}

void ZifActionInterpreter::_doCloneSprite(ZifValue* context, ZifValue* with, ZifValue* source, ZifValue* newName,
                                          int32_t depth, ZifValue* initObject) {
    ZifValue* object = nullptr;
    // The source may be an instance or a string with its path. Anything that does not lead to a
    // defined instance ends the clone.
    valueToObject(context, with, source, &object);
    if (object == nullptr || !object->isCIH(0)) return;
    ZifCIH* src = object->c_cih();
    ZifCIH* parent = src->getParent();
    // The copy goes into the parent's display list, so a root instance, which has no parent,
    // cannot be cloned.
    if (parent == nullptr || !parent->isSpriteLike() || src->inst.raw() == 0) return;
    char buffer[256];
    const char* name = ZifOrUndefined(newName)->toString(buffer, sizeof buffer);
    // The source is read again after placeObject, so it must survive any change the placement
    // makes to the display list.
    ZifHold(src);
    uint8_t* clipActions = src->isSpriteLike() ? src->sprite()->clipActions.get() : nullptr;
    // Placement gets the addresses of local copies, so it works apart from the fields of the
    // source.
    ZifCXForm cxform = src->cxform;
    ZifMatrix matrix = src->matrix;
    ZifCIH* copy = ZifDisplayListOps::placeObject(parent->sprite()->displayList, nullptr, depth,
                                                  src->inst->character, name, parent, true, -1, &cxform, &matrix,
                                                  clipActions, 0.0f, initObject);
    // The copy shares the source's character, so the ownership mark is carried over when both are
    // sprites.
    if (copy != nullptr && src->isSpriteLike() && src->sprite()->ownsCharacter == 1 && copy->isSpriteLike())
        copy->sprite()->ownsCharacter = 1;
    ZifRelease(src);
    // Runs after the source has been released and the copy is fully marked, because handling new
    // sprites may do further work on the lists.
    if (gpPool != nullptr) gpPool->drainNewSprites();
}

// ---- Instance names ----------------------------------------------------------------------------------------

int ZifActionInterpreter::_getNameString(ZifCIH* instance, char* buffer, int size, int form) {
    if (buffer == nullptr || size <= 0) return 0;
    // A null instance therefore yields an empty text, not leftover buffer contents.
    buffer[0] = 0;
    if (instance == nullptr) return 0;
    NameWriter w{buffer, size, 0};
    WriteName(instance, w, form);
    return w.n;
}

int ZifActionInterpreter::getName(ZifCIH* instance, char* buffer, int size) {
    return _getNameString(instance, buffer, size, 0);
}

// Paths over 255 characters are cut by the local buffer.
void ZifActionInterpreter::getName(ZifCIH* instance, ZifUtf8String& text) {
    char buffer[256];
    _getNameString(instance, buffer, sizeof buffer, 0);
    text.clear();
    text.append(buffer);
}

void ZifCIH::getTargetPath(ZifUtf8String& out) { ZifActionInterpreter::getName(this, out); }

// ---- Global functions --------------------------------------------------------------------------------------

namespace {
// Argument i (0 the first); a missing one reads as undefined.
ZifValue* Arg(int32_t argCount, int32_t i) { return i < argCount ? Top(i) : gpUndefinedValue; }
}  // namespace

ZifValue* ZifActionInterpreter::cbCallMethod_escape(ZifValue*, int32_t argCount) {
    ZifValue* a = Arg(argCount, 0);
    return ZifOrUndefined(ZifString::create(Is(a, kZifTypeString) ? static_cast<ZifString*>(a)->c_str() : ""));
}

ZifValue* ZifActionInterpreter::cbCallMethod_unescape(ZifValue*, int32_t argCount) {
    ZifValue* a = Arg(argCount, 0);
    // Decoding works on a fresh string, so the argument's own text stays unchanged.
    ZifString* s = ZifString::create(Is(a, kZifTypeString) ? static_cast<ZifString*>(a)->c_str() : "");
    if (s != nullptr) _unEscape(s);
    return ZifOrUndefined(s);
}

void ZifActionInterpreter::_unEscape(ZifString* text) {
    if (text == nullptr) return;
    // The decoded text is never longer than the source, so it is built over it.
    char* d = text->mText.data();
    // The source length is read once, before decoding. For example, "a%41+b" turns into "aA b":
    // three characters collapse into one and "+" into a space.
    const uint32_t size = text->mText.size();
    uint32_t out = 0;
    for (uint32_t i = 0; i < size; ++i) {
        const char c = d[i];
        if (c == '+') {
            d[out++] = ' ';
        } else if (c == '%' && i + 2 < size && d[i + 1] != 0 && d[i + 2] != 0) {
            const char pair[3] = {d[i + 1], d[i + 2], 0};
            d[out++] = static_cast<char>(std::strtol(pair, nullptr, 16));
            i += 2;
        } else {
            // A "%" too close to the end arrives here and is kept, so "5%" stays "5%".
            d[out++] = c;
        }
    }
    text->mText.setSize(out);
    // The text changed under the string, so a hash computed earlier would make lookups by this
    // string miss.
    text->mHash = kZifHashNotComputed;
}

ZifValue* ZifActionInterpreter::cbCallMethod_isNaN(ZifValue*, int32_t argCount) {
    return ZifOrUndefined(ZifBoolean::create(argCount == 0));
}

ZifValue* ZifActionInterpreter::cbCallMethod_setInterval(ZifValue*, int32_t argCount) {
    ZifValue* first = Arg(argCount, 0);
    if (!first->getIsDefined()) return ZifOrUndefined(ZifInteger::create(0));
    if (gpPool == nullptr) return ZifOrUndefined(ZifInteger::create(64));
    int32_t index = 0;
    while (index < 64 && gpPool->timers[index].inUse != 0) ++index;
    // 64 means no timer was free. It lies just past the table, so clearInterval ignores it.
    if (index == 64) return ZifOrUndefined(ZifInteger::create(64));
    ZifIntervalTimer& t = gpPool->timers[index];
    // timerCount and inUse change together here and in clearInterval. The slot is claimed before
    // the method lookup below.
    ++gpPool->timerCount;
    t.inUse = 1;
    ZifValue* function = first;
    int32_t periodArg = 1, extra = 2;
    // A script function is called directly: function, period, arguments. An object or sprite is
    // followed by a method name, which shifts the rest by one: in (obj, "tick", 500, "x") the
    // period is argument 2 and "x" is the first one passed on.
    if (Is(first, kZifTypeScriptFunction)) {
    } else if (Is(first, kZifTypeObject) || Is(first, kZifTypeSprite)) {
        char buffer[256];
        const char* method = Arg(argCount, 1)->toString(buffer, sizeof buffer);
        // An object is searched in its own members alone, while a sprite uses findChild, which
        // also covers reserved names and the global object.
        function = Is(first, kZifTypeObject) ? static_cast<ZifObject*>(first)->members.lookup(method)
                                             : first->findChild(method, nullptr);
        periodArg = 2;
        extra = 3;
    }
    // A named method that does not exist stores undefined: the first tick frees the record.
    function = ZifOrUndefined(function);
    // The timer outlives this call, so it needs its own reference. clearInterval gives it back.
    ZifHold(function);
    t.function = function;
    ZifValue* p = Arg(argCount, periodArg);
    // Types not listed below leave the period at 0.
    float period = 0.0f;
    if (Is(p, kZifTypeBoolean) || Is(p, kZifTypeInteger)) period = static_cast<float>(p->toInteger());
    else if (Is(p, kZifTypeFloat)) period = static_cast<ZifFloat*>(p)->value;
    else if (Is(p, kZifTypeString)) period = float_Atoff(static_cast<ZifString*>(p)->c_str());
    t.period = period;
    t.timeLeft = period;
    t.argCount = 0;
    // A timer stores up to six arguments and drops the rest. Each is held, since the stack entries
    // go away after the call.
    for (int32_t i = extra; i < argCount && t.argCount < 6; ++i) {
        ZifValue* v = Top(i);
        ZifHold(v);
        t.args[t.argCount++] = v;
    }
    // The slot index is the identifier the script passes to clearInterval.
    return ZifOrUndefined(ZifInteger::create(index));
}

ZifValue* ZifActionInterpreter::cbCallMethod_clearInterval(ZifValue*, int32_t argCount) {
    if (argCount < 1 || gpPool == nullptr) return gpUndefinedValue;
    ZifValue* a = Top(0);
    int32_t index = 0;
    if (Is(a, kZifTypeBoolean) || Is(a, kZifTypeInteger)) index = a->toInteger();
    else if (Is(a, kZifTypeFloat)) index = F2I32(static_cast<ZifFloat*>(a)->value);
    else if (Is(a, kZifTypeString)) index = Zif_Atoi(static_cast<ZifString*>(a)->c_str());
    // Rejects the 64 that setInterval returns for a full table, along with other numbers outside
    // it.
    if (index < 0 || index >= 64) return gpUndefinedValue;
    ZifIntervalTimer& t = gpPool->timers[index];
    // Clearing a timer twice must do nothing, or timerCount would be lowered twice.
    if (t.inUse == 0) return gpUndefinedValue;
    ZifRelease(t.function);
    // The pointers are cleared along with the references, so the free slot keeps no stale values.
    t.function = nullptr;
    t.inUse = 0;
    for (int32_t i = t.argCount - 1; i >= 0; --i) {
        ZifRelease(t.args[i]);
        t.args[i] = nullptr;
    }
    t.argCount = 0;
    --gpPool->timerCount;
    return gpUndefinedValue;
}

// Joins second before first: with first "b" and second "a" the result is "ab". The new string is
// at count 0, so the caller has to hold it, and null means it could not be created.
ZifString* ZifActionInterpreter::_concatAsStrings(ZifValue* first, ZifValue* second) {
    ZifString* r = ZifString::create("");
    if (r == nullptr) return nullptr;
    ZifUtf8String part;
    for (ZifValue* v : {ZifOrUndefined(second), ZifOrUndefined(first)}) {
        // Defined strings are appended directly with their stored size. Other values, undefined
        // strings included, go through the text conversion.
        if (Is(v, kZifTypeString)) {
            auto* s = static_cast<ZifString*>(v);
            r->mText.append(s->c_str(), s->size());
        } else {
            v->toString(part);
            r->mText.append(part.c_str(), part.size());
        }
    }
    // The string was created empty and then filled, so its hash must be computed anew from the
    // final text.
    r->mHash = kZifHashNotComputed;
    return r;
}
