// A subscriber with no data: no signature, no commands, no variables, draws nothing.
#pragma once

#include "ui/IZifSubscriber.h"

class ZifSubscriberBasic : public IZifSubscriber {
public:
    ~ZifSubscriberBasic() override = default;
    uint32_t GetSignature() override { return 0; }
    void FSCommand(const char*, const char*) override {}
    void SetExternVariable(const char*, const char*) override {}
    bool GetExternVariable(const char*, ZifExternValue&) override { return false; }
    void CustomRender(const char*, const char*, ZifRUFile_t*, const char*) override {}
    bool NeedRenderSwitch() override { return true; }
};
