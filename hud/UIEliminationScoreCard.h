// "escr": the elimination game's scorecard (movie root "_root.iescr"), used instead of the scorecard when
// the game type's first view is the elimination kind. It fills the card by calling the movie's functions
// with text arguments: which nine shows, each hole's result, the two lineups, par and yardage.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

class UIEliminationScoreCard : public ZifScreenSubscriber {
public:
    UIEliminationScoreCard() = default;
    ~UIEliminationScoreCard() override;

    // Every button is consumed.
    int32_t HandleInput(int32_t button) override;
    void Show() override { Show(0); }
    void Show(uint8_t interactive);
    void Hide() override;
    uint32_t GetSignature() override { return ZifSignature("escr"); }
    // The open sequence fills the card once more, when the interactive flag is stored.
    void BuildCustomOpenScreenSequence() override;

    // The HUD manager's binding: the flags and the hole cleared, the framework's Init.
    void Init();
    void UpdateData();
    void SetGameStatus();
    void SetTeamPlayers();
    bool IsLoadingScreenDone();
    static TZifSequenceStatus UpdateDataSequenceFunction_func(IZifSubscriberBase* handle, bool, void*);

    uint8_t mContinueOffered = 0;
    uint8_t mDismissed = 1;
    int32_t mFirstHole = 0;  // 0 front nine, 9 back nine
    uint8_t mInteractive = 0;
    // Written by the course-select screen when the course is chosen.
    char mCourseName[64] = {};

private:
    void WhichHoles();
};

extern UIEliminationScoreCard gUIEliminationScoreCard;
