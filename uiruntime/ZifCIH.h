// Character instances as the value code sees them: the few operations that conversions, member lookup
// and release need of them.
#pragma once

#include "uiruntime/ZifString.h"
#include "uiruntime/ZifValue.h"

struct ZifNativeHash;

struct ZifCIH : ZifValue {
    // The member hash of the instance record, or null (a level placeholder has none).
    ZifNativeHash* getInstanceMembers();
    // The parent instance, null at the top.
    ZifCIH* getParent();
    // The target path in slash notation.
    void getTargetPath(ZifUtf8String& out);
    static void __dec(ZifValue* v);
};
