// "vkaa": the hub of the tour season. The created golfer stands in an apartment, a television shows a
// news text about the player's last tour event, and a selector leads to the season calendar, the
// objectives, the tour wins and the sponsorships. Before it opens, the created golfer and its equipped
// clubs must be in the front-end viewer; until then the golfer loading screen shows and a wait thread
// runs. While open, a television clip plays after 90 frames and the golfer reacts to the last result
// 1,500 frames later and then every 15,001 frames.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

class UIVkaTourApartment : public ZifScreenSubscriber {
public:
    static constexpr int32_t kVariables = 5;
    static constexpr int32_t kEntries = 4;
    static constexpr int32_t kLevels = 3;
    static constexpr int32_t kTvClipDelay = 90;
    static constexpr int32_t kFirstReactionDelay = 1500;
    static constexpr int32_t kReactionDelay = 15000;
    static constexpr float kPointerReach = 250.0f;  // an entry is chosen only nearer than this

    // The entry kinds of the selector.
    enum : int32_t { kCalendar = 0, kObjectives = 1, kTourWins = 2, kSponsorships = 3 };

    UIVkaTourApartment();
    uint32_t GetSignature() override { return ZifSignature("vkaa"); }
    void Init();
    void Show() override;
    void Hide() override;
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float x, float y) override;

    static TZifSequenceStatus UpdateApartment_func(IZifSubscriberBase* handle, bool first, void* data);
    int32_t FrontLoadCharacterWaitThreadVKA();
    static int32_t FrontLoadCharacterWaitThreadVKA_func(IZifSubscriberBase* handle);
    int32_t FrontLoadEquippedClubsWaitThreadVKA();
    static int32_t FrontLoadEquippedClubsWaitThreadVKA_func(IZifSubscriberBase* handle);
    // The course card's picture of a course picture SHOT: "_credits" put before its file extension
    // ("shot_ashb.tga" -> "shot_ashb_credits.tga"); false (and empty) for no picture or a name too long.
    static bool CreditsPicture(const char* shot, char (&out)[64]);
    int32_t RequestEquippedClubsLoad();
    void UpdateTvText();
    int32_t GetLastEventId();
    void NotifyAnimation();
    static void NotifyAnimation_func(IZifSubscriber* subscriber);
    static int32_t PlayTvClipThread_func(IZifSubscriberBase* handle);
    static int32_t PlayAnimationThread_func(IZifSubscriberBase* handle);

    // The entry kind at menu index `index` for tour level `level`; a level outside 0-2 or an index outside
    // 0-3 has no entry and counts as the calendar (with a diagnostic).
    static int32_t EntryKind(int32_t level, int32_t index);
    static const char* EntryLabel(int32_t kind);
    // The reaction clip of a (choice 0-2, win, gender) cell, and the clip at the start of a level.
    static const char* ReactionClip(int32_t choice, bool win, int32_t gender);
    static constexpr const char* kLevelStartClip = "fdlcrpi106";

    uint8_t mLoadRequested = 0;
    // Set once the equipped clubs are on the current golfer; the viewer's stream clears it when it
    // streams another golfer, so the clubs are loaded once per streamed golfer.
    uint8_t mClubsLoaded = 0;
    uint8_t mStopAnimations = 0;
    int32_t mMenuIndex = 0;  // "ai"
    int32_t mMl = 0;         // "ml"
    int32_t mCourse = 0;
    int32_t mLevel = 0;                // "al"
    ZifStaticCharBuffer<256> mTvText;  // "tv"
    int32_t mAnimationRequest = 0;     // "cb"
    ValueType gFlashAccessibleVariables_UIVkaTourApartment[kVariables];

    // The two frame counts of the television clip and of the reactions; never set back to their first
    // values (a later opening goes on from where they stand).
    static int32_t sTvClipDelay;
    static int32_t sReactionDelay;

private:
    void UpdateSelection();
    int32_t CurrentKind() const { return EntryKind(mLevel, mMenuIndex); }
};

// The entry kind of each menu index at each tour level (at level 0 only indices 0 to 2 are offered).
extern const int32_t VKA_MenuOrder[UIVkaTourApartment::kLevels][UIVkaTourApartment::kEntries];

extern UIVkaTourApartment gUIVkaTourApartment;
