// The two screens the tour hub leads to besides the calendar and the sponsorships: "vkao", the three
// objectives of the player's tour level with their progress and completion (from level 1 on SQUARE opens
// the player statistics), and "vktw", the list of the level's tour events with their dates and champions
// (from level 1 on CROSS opens the current event's leaderboard or bracket).
#pragma once

#include <cstdint>

#include "ui/UIMenuVert.h"
#include "ui/ZifScreenSubscriber.h"

class UIVkaTourObjectives : public ZifScreenSubscriber {
public:
    static constexpr int32_t kRows = 3;

    UIVkaTourObjectives();
    uint32_t GetSignature() override { return ZifSignature("vkao"); }
    void Init();
    void Show() override;
    void Hide() override;
    int32_t HandleInput(int32_t button) override;
    // Sends each objective row's text and completion to the movie; the open step answers 2 (done).
    TZifSequenceStatus UpdateObjectives(unsigned char first, void* data);
    static TZifSequenceStatus UpdateObjectives_func(IZifSubscriberBase* handle, bool first, void* data);

    int32_t mLevel = 0;  // "pl"
    ValueType gFlashAccessibleVariables_UIVkaTourObjectives[1];
};

class UIVkaTournament_TourWins : public UIMenuVertBase {
public:
    static constexpr int32_t kEventSlots = 61;
    static constexpr int32_t kVariables = 8;

    struct DstMenuItem_vktw {
        const char* stateLabel;  // "pl"
        const char* name;        // "pn"
        const char* dates;       // "da"
        const char* champion;    // "sc"
        static constexpr const char* DstMenuItem_vktw::*kStateLabel = &DstMenuItem_vktw::stateLabel;
    };

    UIVkaTournament_TourWins();
    uint32_t GetSignature() override { return ZifSignature("vktw"); }
    void Init() override;
    void Show() override;
    void Hide() override;
    int32_t HandleInput(int32_t button) override;
    IExternArray* GetExternArray() override { return &mItems; }
    int32_t GetSizeofArrayStruct() override { return sizeof(UIMenuItemBaseSrc); }
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) override;

    // The event slot of listed row `row` (the level's events in slot order; at level 2 with the level-1
    // events among them); -1 past the list.
    static int32_t ListedEvent(int32_t level, int32_t row);
    static int32_t ListedEventCount(int32_t level);

    int32_t mLevel = 0;  // "al"
    TExternArray<DstMenuItem_vktw> mItems;
};

extern UIVkaTourObjectives gUIVkaTourObjectives;
extern UIVkaTournament_TourWins gUIVkaTournament_TourWins;
extern ValueType gFlashAccessibleVariables_UIVkaTournament_TourWins[UIVkaTournament_TourWins::kVariables];
