// Stand-ins for the parts of the UI runtime that are not built yet: the stream support.
#include <cstring>
#include <new>

#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifActionInterpreter.h"
#include "uiruntime/ZifAnimationPoolData.h"
#include "uiruntime/ZifAnimations.h"
#include "uiruntime/ZifObject.h"
#include "uiruntime/ZifStreamSupport.h"

// ---- Stream support ----------------------------------------------------------------------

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
