// The user manager: owns the eight profiles (four slots, four temporary profiles) and decides which
// profile stands for which player number.
//
// Each slot carries a player number; the four numbers always hold a permutation of 0-3, since every
// operation that moves a player number swaps the numbers of two slots. During a round the active profile
// of each slot can be redirected to another profile (one chosen by user name, or a temporary one) and
// restored afterwards.
#pragma once

#include <cstdint>

#include "career/MidRoundSave.h"
#include "career/UserInfo.h"
#include "game/Singleton.h"

using Golfer_t = int32_t;
using PlayerNumber_t = int32_t;
using UserNumber = int32_t;
using TempUserNumber = int32_t;

struct SingleRoundPlayer {
    char mUserName[32];
    int16_t mPlayerIndex;
    uint8_t mIsGuest;  // a guest or computer golfer without a profile
    uint8_t mPad;

    void SetPlayerIndex(int index) { mPlayerIndex = static_cast<int16_t>(index); }
    // At most 31 characters, terminated; a null name leaves the field empty.
    void SetUserName(const char* name);
};
static_assert(sizeof(SingleRoundPlayer) == 36);

struct RoundPlayers {
    int16_t mNumPlayers;
    SingleRoundPlayer mPlayers[4];

    void SetNumPlayers(int count) { mNumPlayers = static_cast<int16_t>(count); }
    // The round player of the number; null outside 0-3.
    SingleRoundPlayer* GetSingleRoundPlayer(PlayerNumber_t player);
};

class UserManager : public Singleton<UserManager> {
public:
    static constexpr int kNumSlots = 4;
    static constexpr int kNoSlot = 4;

    UserManager();

    // ---- look-ups ----
    UserInfo* GetUserInfo(PlayerNumber_t player) const;
    UserInfo* GetCurrentUserInfo() const { return GetUserInfo(mCurrentPlayer); }
    PlayerNumber_t GetCurrentPlayer() const { return mCurrentPlayer; }
    void SetCurrentPlayer(PlayerNumber_t player) { mCurrentPlayer = player; }
    int32_t LookUpPlayerSlot(PlayerNumber_t player) const;
    int32_t GetUserCurrPlayerNbr(UserNumber slot) const;
    UserInfo* GetUserInfoSlot(UserNumber slot, unsigned char own) const;
    UserInfo* GetTeamUserInfoSlot(UserNumber slot, int teamIndex, unsigned char own) const;
    UserInfo* GetTeammateUserInfoSlot(UserNumber slot, int teammate) const;
    UserInfo* GetTempUserInfoSlot(TempUserNumber temp) const;
    bool IsSlotRedirected(UserNumber slot) const;
    UserInfo* GetTeamUserInfoByProfileName(const char* name, int teamIndex) const;
    int32_t GetSlotByProfileName(const char* name) const;
    bool IsUniqueUserName(const char* name) const;
    bool IsUserCreatedPlayer(PlayerNumber_t player) const;

    // ---- binding changes ----
    void SwapUsers(UserNumber a, UserNumber b);
    void SetCurrentUser(UserNumber slot);
    void PutLoadedUserIntoSlot(PlayerNumber_t player, UserNumber slot);
    void RestoreGameUserInfoPointers();
    void ResetUsersValidStatus();
    int32_t PushValidUsersToBackOfMgr();
    int32_t SetUpForGame(int count, const Golfer_t* golfers, PlayerNumber_t* blocked);

    // ---- new profiles and saving ----
    int32_t GetNextEmptyUserNumber();
    void StartNewUser();
    void DiscardNewUserInfo();
    void RestoreStatesAfterCharSelectNew();
    void ClearNeedToSaveStates();
    int32_t SaveUserAfterGameCompletion();

    // ---- round redirection ----
    void RepointUserInfoPointersForRound(unsigned char resetTemps);
    void RestoreUserInfoPointersForRound(unsigned char clearRoundPlayers);
    RoundPlayers& GetRoundPlayers() { return mRoundPlayers; }
    bool IsRoundRedirected() const { return mRoundRedirected != 0; }

    // ---- life cycle ----
    void OpenOnce();
    void SetAllUserInfoDefaults();
    void AllocUserInfoMemory(UserInfo* profile, unsigned char withExtended, unsigned char withLogo);
    void FrontEndInit();
    void FrontEndClose() {}

    MIDROUND_SAVE_t* GetMidRoundSave() const { return mMidRoundSave; }
    // Sets the attract demo's restore request (the demo moved player number 0 from this slot).
    void SetDemoRestore(int32_t slotBefore) {
        mSlotBeforeNewUser = slotBefore;
        mDemoRestore = 1;
    }

    int32_t mCurrentPlayer = 0;
    UserInfo* mOwnUserInfo[kNumSlots] = {};
    RoundPlayers mRoundPlayers = {};
    uint8_t mRoundRedirected = 0;
    UserInfo* mTempUserInfo[kNumSlots] = {};
    UserInfo* mActiveUserInfo[kNumSlots] = {};
    UserInfo** mTeammates[kNumSlots] = {};  // always null: no slot has teammates
    MIDROUND_SAVE_t* mMidRoundSave = nullptr;
    int32_t mSlotPlayerNumber[kNumSlots] = {0, 1, 2, 3};
    int32_t mSavedSlotPlayerNumber[kNumSlots] = {};
    int32_t mSlotBeforeNewUser = kNoSlot;
    int32_t mReserved0 = 0;
    int32_t mReserved1 = -1;
    uint8_t mNeedToSave[kNumSlots] = {};
    uint8_t mReserved2 = 0;
    uint8_t mDemoRestore = 0;

private:
    void SwapSlotNumbers(int32_t a, int32_t b);
    void GiveNumberToSlot(PlayerNumber_t player, int32_t slot);
    UserInfo* NewProfile(int32_t index);
    void SetUpSeasonHandle(UserInfo* profile);
};

UserManager* USERMgr();
// The confidence record in the extended record of the profile bound to the player number; a number no
// slot carries gets a spare record that belongs to no profile.
struct Confidence;
Confidence* GetUserConfidence(PlayerNumber_t player);
// Start-up and shut-down steps of the game's module openings.
void UserManager_OpenOnce();
void UserManager_CloseProfiles();
void UserManager_SetAllUserInfoDefaults();
