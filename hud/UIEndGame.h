// "endg": the wrap-up after a round (movie instance "iEndGame"). For each local human player in turn it
// walks three menus: the round's money, the awards won, and the experience earned per golfer attribute,
// which it also credits to the player's profile. After the last local human player it leaves the round
// behind the loading screen.
#pragma once

#include <cstdint>

#include "ui/UIMenuCirc.h"

using PlayerNumber_t = int32_t;
using STAT_e = int32_t;

class UIEndGame : public UIMenuCircBase {
public:
    // Money item: icon frame label "ml", label "mt", amount "ma".
    struct EndGameMenuItem1 {
        const char* frameLabel;
        const char* label;
        const char* amount;
        static constexpr const char* EndGameMenuItem1::*kStateLabel = &EndGameMenuItem1::frameLabel;
    };
    // Award item: icon frame label "al", label "ad", value "aa", value shown "as".
    struct EndGameMenuItem2 {
        const char* frameLabel;
        const char* label;
        const char* value;
        int32_t valueShown;
        static constexpr const char* EndGameMenuItem2::*kStateLabel = &EndGameMenuItem2::frameLabel;
    };
    // Experience item: caption "el", attribute "ei", experience "ee", bonus "epa", total "eo".
    struct EndGameMenuItem3 {
        const char* caption;
        const char* attribute;
        int32_t experience;
        int32_t bonus;
        int32_t total;
        static constexpr const char* EndGameMenuItem3::*kStateLabel = &EndGameMenuItem3::caption;
    };

    static constexpr int32_t kKindAwards = 7;
    static constexpr int32_t kKindNoAwards = 5;

    UIEndGame() = default;
    ~UIEndGame() override;

    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float, float) override { return 2; }
    void Show() override;
    void Hide() override;
    uint32_t GetSignature() override { return ZifSignature("endg"); }
    void Init() override;
    void InitMenuParams() override;
    IExternArray* GetExternArray() override;
    int32_t GetSizeofArrayStruct() override { return 0; }
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) override;

    void SetupScreenSequence();
    void ShowAgain();
    bool ShouldUseFaceMoldButtons();
    void UpdateMenu1ItemAndLabel(EndGameMenuItem1* item, int32_t index, const char* label);
    void UpdateMenu2ItemAndLabel(EndGameMenuItem2* item, int32_t index, const char* label);
    void UpdateMenu3ItemAndLabel(EndGameMenuItem3* item, int32_t index, const char* label);
    // The experience multiplier of the current player: the game-progress tier times the up-the-ante
    // multiplier.
    int32_t ExperienceMultiplier() const;
    static TZifSequenceStatus ShowEndGameAgain_Sequence(IZifSubscriberBase* handle, bool, void*);

    TExternArray<EndGameMenuItem1> mItems1;
    TExternArray<EndGameMenuItem2> mItems2;
    TExternArray<EndGameMenuItem3> mItems3;
    int32_t mPlayerCount = 0;
    int32_t mSetUp = 0;
    PlayerNumber_t mCurrentPlayer = 0;
    int32_t mWrapupKind[4] = {};
    int32_t mAwardCount = 0;
    uint8_t mUseSkillButtons = 1;
    char mAwardText[256] = {};
    char mValueText[12] = {};
    const char* mPlayerName = "";  // "pn"
    int32_t mSkip = 1;             // "skip"
    const char* mMoneyTotal = "";  // "mg"
    const char* mHeader = "";      // "hd"
    int32_t mLevel3Hide = 0;       // "level3hide"
    ZifStaticCharBuffer<16> mMultiplierLine;  // "em"
    int32_t mRef = 0;              // "ref": 0 before the first show, 1 money, 2 awards, 3 experience
    int32_t mModeWord[4] = {};     // the cursor's update mode of each level
    int32_t mPlayersShown = 0;     // players whose name line was built in this wrap-up

private:
    // Opens the next level's menu with that many items and mode word.
    void OpenLevel(int32_t items, int32_t modeWord);
    void BuildNameLineAndHeader();
    void EndScreen();
    PlayerNumber_t NextLocalHuman(PlayerNumber_t after) const;
};

// The money item ids in presentation order.
extern const int32_t gUIEndGame_IndexToWrapupMoneyId[11];
// The money id at a display position for a player: gains first, then losses, then empty items, each
// group in presentation order.
int32_t gUIEndGame_getSortedIndexToWrapupMoneyId(int32_t position, PlayerNumber_t player);
// The localised name of an equipment token's attribute ("" for attributes without one).
const char* GetEquipmentTokenString(STAT_e stat);

// How many experience credits each player got in this wrap-up.
extern uint8_t sEndGamePointsAwarded[4];
extern UIEndGame gUIEndGame;
extern const ValueType gUIEndGame_FlashAccessibleVariables[22];
extern const UIMenuFlashUpdateList gUIEndGame_UpdateList;
