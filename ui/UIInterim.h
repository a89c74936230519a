// Stand-ins for what the listener update, the pointer cursor and the logo canvas ask of parts that are not
// built yet. Tests set the answers in gUIInterim.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

using PlayerNumber_t = int32_t;
struct TX_STextureGroup;

struct UIInterimState {
    uint8_t tutorialHidesCursor = 0;        // the tutorial driver's cursor flag
};
extern UIInterimState gUIInterim;

// INTERIM: the tutorial driver is not built; its flag that hides the cursor is clear.
bool UIInterim_TutorialHidesCursor();

// INTERIM: one plain screen stands in for every screen of the roster that is not built yet, so movies
// and game code can address it by its signature: it binds as a screen without variables ("open" and "ac"
// only), with the state flag 16 and the listener priority its row gives, and answers input with the
// constants the roster fixes for its class (or the framework's answers). Its shows are counted.
class UIScreenInterim : public ZifScreenSubscriber {
public:
    static constexpr uint32_t kAnyStateFlag = 1;   // state 17 after binding
    static constexpr uint32_t kShowDoesNothing = 2;  // opened only through the screen's own operation
    static constexpr int32_t kFramework = -1;       // no constant: the framework's answer or priority

    explicit UIScreenInterim(const char (&signature)[5], uint32_t binding = 0, int32_t priority = kFramework,
                             int32_t mouseAnswer = kFramework, int32_t inputAnswer = kFramework)
        : mFixedSignature(ZifSignature(signature)), mBinding(binding), mFixedPriority(priority),
          mMouseAnswer(mouseAnswer), mInputAnswer(inputAnswer) {}
    uint32_t GetSignature() override { return mFixedSignature; }
    // The framework's binding, then flag 16 and the priority where the row gives them.
    void Init();
    void Show() override;
    int32_t HandleInput(int32_t button) override {
        return mInputAnswer != kFramework ? mInputAnswer : ZifScreenSubscriber::HandleInput(button);
    }
    int32_t HandleMouseInput(float x, float y) override {
        return mMouseAnswer != kFramework ? mMouseAnswer : ZifScreenSubscriber::HandleMouseInput(x, y);
    }

    const uint32_t mFixedSignature;
    const uint32_t mBinding;
    const int32_t mFixedPriority;
    const int32_t mMouseAnswer;
    const int32_t mInputAnswer;
    int32_t mShows = 0;  // calls of Show
};
