// "trne": the training events player 0's golfer may play (holes and kinds of shot that keep going badly),
// each with its course logo, and the information of the highlighted one. CROSS or START starts the
// highlighted event through the training driver.
#pragma once

#include <cstdint>

#include "ui/UIMenuCirc.h"

struct TrainingEvent;

class UITrainingEvents : public UIMenuCircBase {
public:
    struct UITrainingEventsItem {
        int32_t word;
        const char* label;  // "ml"
        const char* logo;   // "ic"
        ZifStaticCharBuffer<9> text;
        static constexpr const char* UITrainingEventsItem::*kStateLabel = &UITrainingEventsItem::label;
    };

    UITrainingEvents();
    uint32_t GetSignature() override { return ZifSignature("trne"); }
    void Init() override;
    void Show() override;
    void Hide() override;
    void SetMenuItems(const UIMenuItemBaseSrc* src, int32_t count) override;
    IExternArray* GetExternArray() override { return &mItems; }
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float x, float y) override;

    // The highlighted item, -1 before the first activation.
    int32_t Highlighted() const;
    // "UpdateEventInfo" with the course, its logo, the kind of event and its description.
    void ShowEventInfo(int32_t index);
    // The text key of an event's kind: a hole (type 6) or a kind of shot.
    static const char* EventTypeKey(const TrainingEvent& event);

    TExternArray<UITrainingEventsItem> mItems;
    int32_t mValidEvents = 0;
    int32_t mLastPointed = -1;
    char mDescription[256] = {};
};
extern UITrainingEvents gUITrainingEvents;
extern ValueType gTrainingEventsVariables[5];
