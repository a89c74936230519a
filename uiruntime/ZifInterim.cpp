// Stand-ins for the parts of the UI runtime that are not built yet: the stream support, the text renderer
// and its cache, the renderer back end, and the interpreter's loop, calls, variables and global
// functions.
#include <cstring>
#include <new>

#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifActionInterpreter.h"
#include "uiruntime/ZifAnimationPoolData.h"
#include "uiruntime/ZifAnimations.h"
#include "uiruntime/ZifCIH.h"
#include "uiruntime/ZifDrawText.h"
#include "uiruntime/ZifFontFusion.h"
#include "uiruntime/ZifObject.h"
#include "uiruntime/ZifRenderer.h"
#include "uiruntime/ZifStreamSupport.h"

// ---- Stream support, text renderer ----------------------------------------------------------------------

ZifStreamSupport* ZifStreamSupport::Create() {
    // INTERIM: the stream support's lists are not built; the record carries a state word only.
    void* memory = ZifHostAlloc(sizeof(ZifStreamSupport));
    if (memory == nullptr) return nullptr;
    auto* s = new (memory) ZifStreamSupport();
    s->mState = 0;
    s->mToc = nullptr;
    s->mTocSize = 0;
    return s;
}
void ZifStreamSupport::Destroy(ZifStreamSupport* support) {
    if (support != nullptr) ZifHostFreeSize(support, sizeof(ZifStreamSupport));
}
// INTERIM: the stream support is not built; nothing is streamed.
void ZifStreamSupport::Update() {}
// INTERIM: the stream support is not built; only the table's place and size are kept.
void ZifStreamSupport::SetTableOfContents(const uint8_t* text, uint32_t bytes) {
    mToc = text;
    mTocSize = bytes;
}

ZifFontFusion* ZifFontFusion::Create() {
    // INTERIM: the font renderer is not built; the record carries the game mode only.
    void* memory = ZifHostAlloc(sizeof(ZifFontFusion));
    if (memory == nullptr) return nullptr;
    auto* f = new (memory) ZifFontFusion();
    f->mGameMode = 0;
    return f;
}
void ZifFontFusion::Destroy(ZifFontFusion* renderer) {
    if (renderer != nullptr) ZifHostFreeSize(renderer, sizeof(ZifFontFusion));
}
void ZifFontFusion::SetGameMode(int32_t mode) { mGameMode = mode; }
// INTERIM: the text cache is not built; there are no elements to age.
void ZifFontFusion::AgeTextCache() {}

// INTERIM: host strings of text fields are not built; no handle is made.
ZifTextHandle* ZifDrawText::AllocateStringFF(ZifStringParameters*) { return nullptr; }
// INTERIM: host strings of text fields are not built; nothing to release.
void ZifDrawText::DeallocateStringFF(ZifTextHandle*) {}
// INTERIM: host strings of text fields are not built; nothing is drawn.
void ZifDrawText::DrawStringFF(ZifTextHandle*, ZifMaskRenderOperation) {}

// ---- Renderer back end ----------------------------------------------------------------------------------

// INTERIM: the renderer back end is not built; the 2-D state is not set.
void ZifSetRendererTo2dMode() {}
// INTERIM: the renderer back end is not built; no bars are drawn.
void ZifRenderForFakeWide() {}
// INTERIM: the renderer back end is not built; no mask state changes and drawing goes on.
bool ZIF_MaskingOperation(ZifMaskRenderOperation) { return true; }
// INTERIM: the renderer back end is not built; nothing is drawn.
void ZifDrawRenderingUnit(ZifRUFile_t*, ZifMaskRenderOperation) {}
// INTERIM: custom controls are not built; nothing is drawn.
void zifCustomControlRender(const char*, const char*, ZifRUFile_t*, const char*) {}

// ---- Interpreter: streams, calls and variables ----------------------------------------------------------

// INTERIM: the interpreter's loop is not built; a stream does nothing.
void ZifScriptRunner::runStream(uint8_t*, ZifCIH*, int32_t) {}

// INTERIM: the interpreter's calls are not built; the arguments are popped and undefined pushed.
void ZifScriptRunner::callFunction(ZifValue*, ZifValue*, int32_t argCount) {
    for (int32_t i = 0; i < argCount; ++i) gZifActionInterpreter.stack.pop();
    gZifActionInterpreter.stack.push(gpUndefinedValue);
}

// INTERIM: variable paths are not built; a path's segments ("." or "/") are looked up one below the other
// with findChild, from the context.
ZifValue* ZifActionInterpreter::getVariable(ZifValue* context, const char* path) {
    if (path == nullptr) return nullptr;
    ZifValue* at = context;
    char segment[256];
    const char* p = path;
    if (*p == '/') ++p;
    while (*p != 0) {
        size_t n = 0;
        while (p[n] != 0 && p[n] != '.' && p[n] != '/') ++n;
        if (n >= sizeof segment) return nullptr;
        std::memcpy(segment, p, n);
        segment[n] = 0;
        if (n > 0) {
            at = at != nullptr ? at->findChild(segment, nullptr) : nullptr;
            if (at == nullptr) return nullptr;
        }
        p += n;
        if (*p != 0) ++p;
    }
    return at;
}

// INTERIM: variable paths are not built; the name is stored in the object's member table.
bool ZifActionInterpreter::setVariable(ZifValue* object, const char* name, ZifValue* value) {
    ZifNativeHash* hash = object != nullptr ? object->getNativeHash() : nullptr;
    if (hash == nullptr) return false;
    hash->set(name, value);
    return true;
}

// ---- Interpreter global functions -----------------------------------------------------------------------

// INTERIM: interval timers are not built; the call answers undefined.
ZifValue* ZifGlobal_setInterval(ZifValue*, int32_t) { return gpUndefinedValue; }
// INTERIM: interval timers are not built; the call answers undefined.
ZifValue* ZifGlobal_clearInterval(ZifValue*, int32_t) { return gpUndefinedValue; }
// INTERIM: the interpreter's global functions are not built; the call answers undefined.
ZifValue* ZifGlobal_isNaN(ZifValue*, int32_t) { return gpUndefinedValue; }
// INTERIM: the interpreter's global functions are not built; the call answers undefined.
ZifValue* ZifGlobal_unescape(ZifValue*, int32_t) { return gpUndefinedValue; }
// INTERIM: the interpreter's global functions are not built; the call answers undefined.
ZifValue* ZifGlobal_escape(ZifValue*, int32_t) { return gpUndefinedValue; }
