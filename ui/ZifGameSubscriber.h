// The built-in subscribers "game" (movie loading, load slots, timed movie calls, display reset,
// platform and language queries) and "sond" (interface sounds and the music streaming switch).
#pragma once

#include <cstdint>

#include "ui/ZifSequence.h"
#include "ui/ZifSubscriberBasic.h"

class ZifGameSubscriber : public ZifSubscriberBasic {
public:
    ZifGameSubscriber();
    ~ZifGameSubscriber() override;

    uint32_t GetSignature() override { return ZifSignature("game"); }
    void FSCommand(const char* command, const char* argument) override;
    bool GetExternVariable(const char* name, ZifExternValue& value) override;
    void CustomRender(const char* name, const char* target, ZifRUFile_t* unit, const char* parameters) override;

    // Makes a pending timed call at once, then schedules the function `seconds` from now.
    void WaitAndCallAS(float seconds, const char* function);
    static TZifSequenceStatus WaitAndCall_func(IZifSubscriberBase* handle, bool firstCall, void* data);

    // The slot of a slot name (4 for a name not in the table).
    static int32_t SlotOfName(const char* name);

    uint64_t mDueTime = 0;
    char mFunctionName[32] = {};
    bool mRenderFE = true;
    ZifSequence mSequence;
};

class ZifSoundSubscriber : public ZifSubscriberBasic {
public:
    uint32_t GetSignature() override { return ZifSignature("sond"); }
    void FSCommand(const char* command, const char* argument) override;
};
