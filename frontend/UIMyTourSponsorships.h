// The career sponsorship lists: "mtss" the profile's 25 sponsorship slots with each sponsor's cash bonus
// per round, and "mtsi" the 64 slots of sponsorship items the golfer wears. Both are read-only vertical
// lists of 11 visible rows; SQUARE on the sponsorships leads to the items and TRIANGLE there leads back.
#pragma once

#include <cstdint>

#include "ui/UIMenuVert.h"

class UIMyTour_Sponsorships : public UIMenuVertBase {
public:
    static constexpr int32_t kRows = 25;
    static constexpr int32_t kVisibleRows = 11;

    struct DstMenuItem_mtss {
        const char* label;    // "pl"
        const char* sponsor;  // "sp"
        const char* amount;   // "am"
        static constexpr const char* DstMenuItem_mtss::*kStateLabel = &DstMenuItem_mtss::label;
    };

    UIMyTour_Sponsorships();
    uint32_t GetSignature() override { return ZifSignature("mtss"); }
    void Init() override;
    void Show() override;
    void OnShow() override;
    void BuildCustomOpenScreenSequence() override;
    int32_t HandleInput(int32_t button) override;
    IExternArray* GetExternArray() override { return &mItems; }
    int32_t GetSizeofArrayStruct() override { return sizeof(UIMenuItemBaseSrc); }
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) override;
    static TZifSequenceStatus ShowVantu_func(IZifSubscriberBase* handle, bool, void*);

    TExternArray<DstMenuItem_mtss> mItems;
    uint8_t mTopTextShown = 0;  // the title is up in the shared top text box
};
extern UIMyTour_Sponsorships gUIMyTour_Sponsorships;
extern ValueType gFlashAccessibleVariables_UIMyTour_Sponsorships[6];

class UIMyTour_SponsorshipItems : public UIMenuVertBase {
public:
    static constexpr int32_t kRows = 64;
    static constexpr int32_t kVisibleRows = 11;

    struct DstMenuItem_mtsi {
        const char* label;        // "pl"
        const char* sponsor;      // "in"
        const char* value;        // "iv"
        const char* description;  // "iq"
        static constexpr const char* DstMenuItem_mtsi::*kStateLabel = &DstMenuItem_mtsi::label;
    };

    UIMyTour_SponsorshipItems();
    uint32_t GetSignature() override { return ZifSignature("mtsi"); }
    void Init() override;
    void Show() override;
    void OnShow() override;
    void BuildCustomOpenScreenSequence() override;
    int32_t HandleInput(int32_t button) override;
    IExternArray* GetExternArray() override { return &mItems; }
    int32_t GetSizeofArrayStruct() override { return sizeof(UIMenuItemBaseSrc); }
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) override;
    static TZifSequenceStatus ShowVantu_func(IZifSubscriberBase* handle, bool, void*);

    TExternArray<DstMenuItem_mtsi> mItems;
};
extern UIMyTour_SponsorshipItems gUIMyTour_SponsorshipItems;
extern ValueType gFlashAccessibleVariables_UIMyTour_SponsorshipItems[7];
