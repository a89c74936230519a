// Stand-ins for the parts of the UI runtime that are not built yet: the stream support, the text renderer
// and its cache and the renderer back end.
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

// INTERIM: the text renderer is not built; a host string is a small block the runtime can free, and
// every text measures 0 x 0 on one line.
ZifTextHandle* ZifDrawText::AllocateStringFF(ZifAllocateStringParameters* parameters) {
    if (parameters != nullptr) {
        parameters->maxScroll = 1;
        parameters->textWidth = 0.0f;
        parameters->textHeight = 0.0f;
        parameters->hostWord = 0;
    }
    return static_cast<ZifTextHandle*>(ZifHostAlloc(16));
}
// INTERIM: the text renderer is not built; the stand-in block is freed.
void ZifDrawText::DeallocateStringFF(ZifTextHandle* handle) {
    if (handle != nullptr) ZifHostFreeSize(handle, 16);
}
// INTERIM: the text renderer is not built; nothing is drawn.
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

