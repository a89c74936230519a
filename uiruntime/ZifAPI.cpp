// The script side of the public runtime API: calling movie functions, reading and writing movie variables
// and tinting clips, all resolved from the level-0 anchor.
#include <cstdarg>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/base/Diag.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifActionInterpreter.h"
#include "uiruntime/ZifAnimationPoolData.h"
#include "uiruntime/ZifCIH.h"
#include "uiruntime/ZifObject.h"

namespace {

constexpr int32_t kMaxArguments = 34;

// The level-0 anchor, made when the pool exists and has none; null without pool data.
ZifValue* Anchor() { return ZifFindLevelInstance(0); }

// The value a name gives from the anchor, held for the caller.
ZifValue* ReadHeld(const char* name) {
    ZifValue* v = ZifActionInterpreter::getVariable(Anchor(), nullptr, name, true, true);
    ZifHold(v);
    return v;
}

// The paths whose failed write was reported since the runtime started, one table per cause, so that writes
// into clips a movie lacks cannot use up the reports of writes that found no memory.
struct FailedWrites {
    const char* reason;
    std::unordered_set<std::string> paths;
    bool full = false;
};
FailedWrites gNoMemory{"no runtime memory for the value", {}};
FailedWrites gNoClip{"the path names no clip", {}};
constexpr size_t kMaxReportedWrites = 256;
// The targets whose movie was unloaded and not loaded again (ZifNoteClipUnloaded).
std::unordered_set<std::string> gUnloadedClips;

// Whether NAME is an unloaded target or a path below one ("iHud" covers "iHud.shotClockText").
bool UnderUnloadedClip(const char* name) {
    for (const std::string& t : gUnloadedClips) {
        const size_t n = t.size();
        if (std::strncmp(name, t.c_str(), n) == 0 && (name[n] == 0 || name[n] == '.' || name[n] == '/')) return true;
    }
    return false;
}

void ReportFailedWrite(FailedWrites& table, const char* name) {
    if (table.paths.size() >= kMaxReportedWrites) {
        if (!table.full)
            Diag_Printf("ZifSetInternalVariable: %zu paths not written (%s); further ones are not reported",
                        kMaxReportedWrites, table.reason);
        table.full = true;
        return;
    }
    if (!table.paths.insert(name).second) return;
    Diag_Printf("ZifSetInternalVariable: \"%s\" not written: %s", name, table.reason);
}

void Write(const char* name, ZifValue* value) {
    // Before the runtime has started (or after it has stopped) there is no movie to write to.
    if (gpUndefinedValue == nullptr) return;
    if (name == nullptr) name = "";
    if (value == nullptr) {
        ReportFailedWrite(gNoMemory, name);
        return;
    }
    ZifHold(value);
    ZifValue* anchor = Anchor();
    ZifValue* target = nullptr;
    char finalName[kZifFinalNameSize];
    if (!ZifActionInterpreter::getContext(anchor, nullptr, name, &target, finalName) || target == nullptr) {
        // While no root movie plays (before the first is linked, or when level 0 was emptied for a new root
        // that the next update links) no clip is there at all: such a write says nothing of the movies.
        if (ZifRootMoviePlaying() && !UnderUnloadedClip(name)) ReportFailedWrite(gNoClip, name);
    } else
        ZifActionInterpreter::setVariable(anchor, nullptr, name, value, true, true);
    ZifRelease(value);
}

}  // namespace

void ZifCallFunction(const char* function, char* result, const char* path, int32_t count, ...) {
    if (result != nullptr) result[0] = 0;
    if (count < 0 || count > kMaxArguments) {
        Diag_Printf("ZifCallFunction: \"%s\" with %d arguments (0 to %d); not called", function != nullptr ? function : "",
                    count, kMaxArguments);
        return;
    }
    // Before the runtime has started (or after it has stopped) there is no movie to call into.
    if (gpUndefinedValue == nullptr) return;
    const char* texts[kMaxArguments];
    va_list args;
    va_start(args, count);
    for (int32_t i = 0; i < count; ++i) texts[i] = va_arg(args, const char*);
    va_end(args);

    auto& stack = gZifActionInterpreter.stack;
    ZifValue* anchor = Anchor();
    ZifValue* target = path != nullptr ? ZifActionInterpreter::getVariable(anchor, nullptr, path, true, true) : anchor;
    ZifHold(target);
    int32_t pushed = 0;
    for (int32_t i = count - 1; i >= 0; --i) {
        const int32_t before = stack.count;
        stack.push(ZifOrUndefined(ZifString::create(texts[i] != nullptr ? texts[i] : "")));
        pushed += stack.count > before ? 1 : 0;
    }
    ZifValue* fn = ZifActionInterpreter::getVariable(target, nullptr, function != nullptr ? function : "", true, true);
    ZifHold(fn);
    ZifActionInterpreter::callFunction(target, fn, pushed);
    if (result != nullptr) {
        const char* text = stack.peek(0)->toString(result, 256);
        if (text != result) {
            std::memset(result, 0, 256);
            std::strncpy(result, text, 256);
            result[255] = 0;
        }
    }
    stack.pop();
    ZifRelease(fn);
    ZifRelease(target);
}

void ZifGetInternalVariable(const char* name, int32_t* out) {
    ZifValue* v = ReadHeld(name);
    // Before the runtime has started (or after it has stopped) there is no movie to read: 0.
    if (out != nullptr) *out = v != nullptr ? v->toInteger() : 0;
    ZifRelease(v);
}

void ZifGetInternalVariable(const char* name, float* out) {
    ZifValue* v = ReadHeld(name);
    if (out != nullptr) *out = v != nullptr ? v->toFloat() : 0.0f;
    ZifRelease(v);
}

void ZifSetInternalVariable(const char* name, int32_t value) { Write(name, ZifInteger::create(value)); }
void ZifSetInternalVariable(const char* name, float value) { Write(name, ZifFloat::create(value)); }
void ZifSetInternalVariable(const char* name, const char* value) {
    Write(name, ZifString::create(value != nullptr ? value : ""));
}

void ZifNoteClipUnloaded(const char* target) {
    if (target != nullptr && target[0] != 0) gUnloadedClips.insert(target);
}

void ZifNoteClipLoaded(const char* target) {
    if (target != nullptr) gUnloadedClips.erase(target);
}

void ZifForgetFailedWrites() {
    gUnloadedClips.clear();
    for (FailedWrites* t : {&gNoMemory, &gNoClip}) {
        t->paths.clear();
        t->full = false;
    }
}

int ZifSetColor(const char* path, float red, float green, float blue) {
    ZifValue* target = nullptr;
    char finalName[kZifFinalNameSize];
    ZifActionInterpreter::getContext(Anchor(), nullptr, path != nullptr ? path : "", &target, finalName);
    if (target == nullptr || !target->isCIH(0)) return 0;
    ZifCIH* h = target->c_cih();
    const float components[3] = {red, green, blue};
    for (int i = 0; i < 3; ++i)
        if (components[i] >= 0.0f) h->setProceduralProperty(8 + i, components[i], true);
    return 1;
}

namespace {

struct WatchedVariable {
    std::string path;
    std::string last;
    bool shown = false;
};
std::vector<WatchedVariable> gWatched;

}  // namespace

void ZifWatchVariables(const char* paths) {
    gWatched.clear();
    if (paths == nullptr) return;
    std::string rest = paths;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find(';', start);
        if (end == std::string::npos) end = rest.size();
        if (end > start) gWatched.push_back({rest.substr(start, end - start), {}, false});
        start = end + 1;
    }
}

void ZifReportWatchedVariables() {
    if (gWatched.empty() || gpUndefinedValue == nullptr || !Diag_IsVerbose()) return;
    for (WatchedVariable& w : gWatched) {
        ZifValue* v = ReadHeld(w.path.c_str());
        char buffer[256] = {};
        const char* text = v != nullptr ? v->toString(buffer, sizeof buffer) : "undefined";
        std::string now = text != nullptr ? text : "";
        ZifRelease(v);
        if (w.shown && now == w.last) continue;
        w.shown = true;
        w.last = now;
        Diag_Verbose("var %s %s", w.path.c_str(), now.c_str());
    }
}
