/*
 * Resolves a player number to a profile in two steps: mSlotPlayerNumber gives the slot that
 * carries the number, and mActiveUserInfo gives the profile bound to that slot. Moving a player
 * swaps numbers and leaves the profiles in their slots; a round rebinds the active pointers and
 * leaves mOwnUserInfo alone, so the own bindings can be put back. OpenOnce has to run first, since
 * it allocates the profiles and fills both pointer tables. New-profile creation, saving after a
 * game and the demo restore share mSlotBeforeNewUser, so a later one overwrites the slot an
 * earlier one stored. The free functions at the end go through USERMgr() and tolerate its absence.
 */
#include "career/UserManager.h"

#include <cstring>
#include <new>

#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FEManager.h"
#include "createplayer/FETextureMgr.h"
#include "createplayer/LogoDesign.h"
#include "frontend/UICalendar.h"
#include "hud/GUI.h"
#include "savegame/AutoSaveInfo.h"
#include "core/GolfAllocator.h"
#include "core/sfstring.h"
#include "game/GameCoreLinks.h"
#include "platform/base/Diag.h"
#include "platform/os/OS.h"

namespace {

// The one mid-round save record of the run.
MIDROUND_SAVE_t sMidRoundSave;

// Also refuses kNoSlot, which is 4, so the result of a failed look-up passed on as a slot ends
// here with a diagnostic instead of indexing past a table.
bool SlotInRange(int32_t slot, const char* what) {
    if (slot >= 0 && slot < UserManager::kNumSlots) return true;
    Diag_Printf("user manager: %s slot %d is outside 0-3; none", what, slot);
    return false;
}

// Folds only the letters A-Z; other bytes must match exactly. At most 32 characters are read, so
// two fields that agree over all 32 without a terminator count as the same name.
bool SameNameIgnoringCase(const char* a, const char* b) {
    for (int i = 0; i < 32; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
        if (!x) return true;
    }
    return true;
}

// Returns zero-filled memory, which callers rely on: pointers and flags they do not set start as
// null and 0. A failed allocation goes to OSPanic, so callers do not test the result.
void* AllocBlock(unsigned long size, const char* what) {
    // The three tags form a chain of pointers to locals, alignment to placement to memory class,
    // so they must all stay in scope until Alloc returns.
    const QV::TagValuePair memoryClass(QV::kTagMemoryClass, 0);
    const QV::TagValuePair placement(QV::kTagPlacement, 0, &memoryClass);
    const QV::TagValuePair tags(QV::kTagAlignment, 32, &placement);
    void* block = gGolfAllocator.Alloc(size, tags);
    if (!block) OSPanic(__FILE__, __LINE__, "profiles: no memory for the %s (%lu bytes)", what, size);
    std::memset(block, 0, size);
    return block;
}

}  // namespace

void SingleRoundPlayer::SetUserName(const char* name) {
    // Clearing the whole field first keeps its last byte 0 after a copy of up to 31 characters. It
    // also means that name must not point into this same field, as it would be erased before the
    // copy.
    std::memset(mUserName, 0, sizeof mUserName);
    if (name) std::strncpy(mUserName, name, sizeof mUserName - 1);
}

SingleRoundPlayer* RoundPlayers::GetSingleRoundPlayer(PlayerNumber_t player) {
    if (player < 0 || player >= 4) {
        Diag_Printf("user manager: round player %d is outside 0-3; none", player);
        return nullptr;
    }
    return &mPlayers[player];
}

UserManager::UserManager() = default;

// ---- look-ups ------------------------------------------------------------------------------------------

int32_t UserManager::LookUpPlayerSlot(PlayerNumber_t player) const {
    // The numbers are a permutation, so the first match is the only one. A number outside 0-3
    // matches nothing and gives kNoSlot, one past the last slot, which callers must test before
    // indexing.
    for (int32_t s = 0; s < kNumSlots; ++s)
        if (mSlotPlayerNumber[s] == player) return s;
    return kNoSlot;
}

// During a redirected round this can be a temporary profile or one owned by another slot, because
// it reads the active table.
UserInfo* UserManager::GetUserInfo(PlayerNumber_t player) const {
    const int32_t slot = LookUpPlayerSlot(player);
    return slot == kNoSlot ? nullptr : mActiveUserInfo[slot];
}

int32_t UserManager::GetUserCurrPlayerNbr(UserNumber slot) const {
    return SlotInRange(slot, "player number of") ? mSlotPlayerNumber[slot] : -1;
}

UserInfo* UserManager::GetUserInfoSlot(UserNumber slot, unsigned char own) const {
    if (!SlotInRange(slot, "profile of")) return nullptr;
    return own ? mOwnUserInfo[slot] : mActiveUserInfo[slot];
}

// With own set, the slot's own profile is returned only if its team index matches; otherwise the
// active one is. With own 0 both paths lead to the active profile, so teamIndex makes no
// difference.
UserInfo* UserManager::GetTeamUserInfoSlot(UserNumber slot, int teamIndex, unsigned char own) const {
    if (!SlotInRange(slot, "team profile of")) return nullptr;
    UserInfo* profile = own ? mOwnUserInfo[slot] : mActiveUserInfo[slot];
    if (profile && profile->mTeamMemberIndex == teamIndex) return profile;
    return mActiveUserInfo[slot];
}

UserInfo* UserManager::GetTeammateUserInfoSlot(UserNumber slot, int teammate) const {
    if (!SlotInRange(slot, "teammate of")) return nullptr;
    UserInfo** list = mTeammates[slot];
    return list && teammate >= 0 ? list[teammate] : nullptr;
}

UserInfo* UserManager::GetTempUserInfoSlot(TempUserNumber temp) const {
    return SlotInRange(temp, "temporary profile") ? mTempUserInfo[temp] : nullptr;
}

// Compares the pointers rather than the round flag, so a round of one non-guest player, which sets
// mRoundRedirected but rebinds nothing, leaves this false. A slot bound to another slot's own
// profile counts as redirected too.
bool UserManager::IsSlotRedirected(UserNumber slot) const {
    return SlotInRange(slot, "redirection of") && mActiveUserInfo[slot] != mOwnUserInfo[slot];
}

// Case matters here, unlike in IsUniqueUserName. Only active profiles marked present are searched,
// and the lowest slot wins when two carry the same name.
int32_t UserManager::GetSlotByProfileName(const char* name) const {
    if (!name) return kNoSlot;
    for (int32_t s = 0; s < kNumSlots; ++s) {
        UserInfo* p = mActiveUserInfo[s];
        if (p && p->mPresent && std::strcmp(p->GetUserName(), name) == 0) return s;
    }
    return kNoSlot;
}

// An unknown or null name falls back to slot 0, because kNoSlot would index past the table. A
// non-null result is therefore no proof that the name was found; GetSlotByProfileName tells the
// two apart.
UserInfo* UserManager::GetTeamUserInfoByProfileName(const char* name, int) const {
    const int32_t slot = GetSlotByProfileName(name);
    return mActiveUserInfo[slot == kNoSlot ? 0 : slot];
}

// Names that differ only in the case of A-Z collide: "ANNA" is refused while a present profile is
// called "Anna". Profiles that are not present do not block a name, and a null name counts as
// unique.
bool UserManager::IsUniqueUserName(const char* name) const {
    if (!name) return true;
    for (UserInfo* p : mActiveUserInfo)
        if (p && p->mPresent && SameNameIgnoringCase(p->GetUserName(), name)) return false;
    return true;
}

bool UserManager::IsUserCreatedPlayer(PlayerNumber_t player) const {
    const int32_t slot = LookUpPlayerSlot(player);
    if (slot == kNoSlot) return false;
    const UserInfo* active = mActiveUserInfo[slot];
    if (!active || active->mIsTemp) return false;
    // Outside a round the slot is also the index of the own profile. In a round it need not be: if
    // slot 0 is bound to the profile owned by slot 2, mOwnSlotIndex leads to mOwnUserInfo[2],
    // where slot 0 would test the wrong owner. An index outside 0-3 means no owner, hence the
    // range test before the look-up.
    int32_t ownSlot = slot;
    if (mRoundRedirected) {
        ownSlot = active->mOwnSlotIndex;
        if (ownSlot < 0 || ownSlot >= kNumSlots) return false;
    }
    const UserInfo* own = mOwnUserInfo[ownSlot];
    return own && own->mPresent;
}

// ---- binding changes -----------------------------------------------------------------------------------

void UserManager::SwapSlotNumbers(int32_t a, int32_t b) {
    if (a < 0 || a >= kNumSlots || b < 0 || b >= kNumSlots) {
        Diag_Printf("user manager: swapping slots %d and %d, outside 0-3; unchanged", a, b);
        return;
    }
    const int32_t t = mSlotPlayerNumber[a];
    mSlotPlayerNumber[a] = mSlotPlayerNumber[b];
    mSlotPlayerNumber[b] = t;
}

// Does nothing when the slot already carries the number or when no slot does. Otherwise the
// previous holder receives this slot's old number, so no number is lost or doubled.
void UserManager::GiveNumberToSlot(PlayerNumber_t player, int32_t slot) {
    const int32_t holder = LookUpPlayerSlot(player);
    if (holder != kNoSlot && holder != slot) SwapSlotNumbers(slot, holder);
}

void UserManager::SwapUsers(UserNumber a, UserNumber b) {
    SwapSlotNumbers(a, b);
}

// Leaves mCurrentPlayer unchanged and moves that number to the slot, which makes the slot's
// profile the current one.
void UserManager::SetCurrentUser(UserNumber slot) {
    GiveNumberToSlot(mCurrentPlayer, slot);
}

void UserManager::PutLoadedUserIntoSlot(PlayerNumber_t player, UserNumber slot) {
    if (!SlotInRange(slot, "loaded profile")) return;
    const int32_t holder = LookUpPlayerSlot(player);
    if (holder == kNoSlot) {
        Diag_Printf("user manager: player number %d is bound to no slot; unchanged", player);
        return;
    }
    // The profile must be fetched before the number moves; afterwards the holder slot carries
    // another number. The valid flag belongs to the player taking part, so it follows the number
    // to the new profile unless that one is already valid.
    UserInfo* previous = mActiveUserInfo[holder];
    GiveNumberToSlot(player, slot);
    UserInfo* now = mActiveUserInfo[slot];
    if (now && previous && now != previous && !now->mValid) {
        now->mValid = previous->mValid;
        previous->mValid = 0;
    }
}

// Restores the pointers only. The player numbers stay as they are; after a round
// RestoreUserInfoPointersForRound puts them back first.
void UserManager::RestoreGameUserInfoPointers() {
    for (int32_t s = 0; s < kNumSlots; ++s) mActiveUserInfo[s] = mOwnUserInfo[s];
}

void UserManager::ResetUsersValidStatus() {
    for (UserInfo* p : mActiveUserInfo)
        if (p) p->mValid = 0;
}

// Hands the lowest player numbers to slots whose profile is not present, in slot order, which
// pushes present profiles to the higher numbers. With slots 0 and 2 present and numbers 0,1,2,3,
// slot 1 takes number 0 (1,0,2,3), then slot 3 takes number 1 (3,0,2,1), and the result is 2. All
// active valid flags are cleared at the end.
int32_t UserManager::PushValidUsersToBackOfMgr() {
    int32_t absent = 0;
    PlayerNumber_t next = 0;
    for (int32_t s = 0; s < kNumSlots; ++s) {
        UserInfo* profile = mActiveUserInfo[s];
        if (!profile || profile->mPresent) continue;
        const int32_t holder = LookUpPlayerSlot(next);
        UserInfo* previous = holder == kNoSlot ? nullptr : mActiveUserInfo[holder];
        GiveNumberToSlot(next, s);
        if (!profile->mValid && previous && previous != profile) {
            profile->mValid = previous->mValid;
            previous->mValid = 0;
        }
        ++next;
        ++absent;
    }
    ResetUsersValidStatus();
    return absent;
}

// For each of the first count players whose golfer is below 61 but whose profile is present, tries
// to move that profile out of the game by swapping with a player beyond count. golfers must hold
// an entry for each player set up, and blocked, if given, needs room for as many. The result
// counts the entries written to blocked, so it is 0 when blocked is null.
int32_t UserManager::SetUpForGame(int count, const Golfer_t* golfers, PlayerNumber_t* blocked) {
    if (!golfers) return 0;
    if (count < 0 || count > 4) {
        Diag_Printf("user manager: %d players is outside 0-4; at most 4 are set up", count);
        count = count < 0 ? 0 : 4;
    }
    int32_t appended = 0;
    for (PlayerNumber_t i = 0; i < count; ++i) {
        UserInfo* profile = GetUserInfo(i);
        if (golfers[i] >= 61 || !profile || !profile->mPresent) continue;
        bool freed = false;
        // Only numbers not in the game are candidates, and their profile must be neither present
        // nor valid. With count 2 and an empty slot 2, player 0 moves there and the numbers
        // 0,1,2,3 become 2,1,0,3. With count 4 there is no candidate, so such a player is blocked.
        for (PlayerNumber_t j = count; j < 4; ++j) {
            UserInfo* other = GetUserInfo(j);
            if (!other || other->mPresent || other->mValid) continue;
            SwapSlotNumbers(LookUpPlayerSlot(i), LookUpPlayerSlot(j));
            UserInfo* atI = GetUserInfo(i);
            UserInfo* atJ = GetUserInfo(j);
            // After the swap, i names the formerly empty profile and j the present one. The valid
            // flag is set on the first and cleared on the second, so it stays with the playing
            // number.
            if (atI && atJ && !atI->mValid) {
                atJ->mValid = 0;
                atI->mValid = 1;
            }
            freed = true;
            break;
        }
        if (!freed && blocked) blocked[appended++] = i;
    }
    return appended;
}

// ---- new profiles and saving ---------------------------------------------------------------------------

int32_t UserManager::GetNextEmptyUserNumber() {
    int32_t slot = kNoSlot;
    for (int32_t s = 0; s < kNumSlots && slot == kNoSlot; ++s)
        if (mActiveUserInfo[s] && !mActiveUserInfo[s]->mPresent) slot = s;
    for (int32_t s = kNumSlots - 1; s >= 0 && slot == kNoSlot; --s)
        if (mActiveUserInfo[s] && !mActiveUserInfo[s]->mValid) slot = s;
    if (slot == kNoSlot) slot = 0;
    if (UserInfo* p = mActiveUserInfo[slot]) p->ResetUserInfo(slot, 1);
    return slot;
}

void UserManager::StartNewUser() {
    // The own pointers come back first, so that the slot chosen and reset next is an own profile
    // and not one bound for a round.
    RestoreGameUserInfoPointers();
    const int32_t slot = GetNextEmptyUserNumber();
    // Must be recorded before the number moves, as this is the slot
    // RestoreStatesAfterCharSelectNew swaps back to.
    mSlotBeforeNewUser = LookUpPlayerSlot(mCurrentPlayer);
    GiveNumberToSlot(mCurrentPlayer, slot);
    if (UserInfo* p = mActiveUserInfo[slot]) p->mTeamMemberIndex = 0;
}

void UserManager::DiscardNewUserInfo() {
    // The reset has to precede the restore: once the number is back in its old slot, the current
    // player resolves to the earlier profile, and that one would be wiped instead.
    if (UserInfo* p = GetUserInfo(mCurrentPlayer)) p->ResetUserInfo(0, 1);
    RestoreStatesAfterCharSelectNew();
    mSlotBeforeNewUser = kNoSlot;
}

void UserManager::RestoreStatesAfterCharSelectNew() {
    // Repeating the call is harmless: after the first swap the current number already sits in
    // mSlotBeforeNewUser, so the second finds nothing to do.
    const int32_t current = LookUpPlayerSlot(mCurrentPlayer);
    if (mSlotBeforeNewUser != kNoSlot && mSlotBeforeNewUser != current && current != kNoSlot)
        SwapSlotNumbers(current, mSlotBeforeNewUser);
}

void UserManager::ClearNeedToSaveStates() {
    std::memset(mNeedToSave, 0, sizeof mNeedToSave);
}

// Handles one player per call and is meant to be called until it returns 0. 2 means that the
// player's profile is present, 1 that it is not, in which case its created-golfer data is
// initialised; 0 means that no player is left.
int32_t UserManager::SaveUserAfterGameCompletion() {
    // The names are compared while the save flags of both players are still set, since each call
    // clears one. Once a pair matches, the state stays 1 over the following calls and returns to 0
    // with the final one.
    if (gAutoSaveInfo.nIdenticalNameState == 0) {
        for (PlayerNumber_t a = 0; a < 4; ++a)
            for (PlayerNumber_t b = a + 1; b < 4; ++b) {
                if (!mNeedToSave[a] || !mNeedToSave[b]) continue;
                if (std::strncmp(gAutoSaveInfo.entries[a].szName, gAutoSaveInfo.entries[b].szName,
                                 sizeof gAutoSaveInfo.entries[a].szName) == 0)
                    gAutoSaveInfo.nIdenticalNameState = 1;
            }
    }
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        if (!mNeedToSave[p]) continue;
        mSlotBeforeNewUser = LookUpPlayerSlot(mCurrentPlayer);
        const int32_t slot = LookUpPlayerSlot(p);
        // Makes the profile to save the current one. With current number 0 in slot 0 and player 2
        // in slot 2, the numbers become 2,1,0,3. The variable slot still names the right profile
        // afterwards, because profiles do not move.
        if (slot != kNoSlot && mSlotBeforeNewUser != kNoSlot) SwapSlotNumbers(slot, mSlotBeforeNewUser);
        mNeedToSave[p] = 0;
        UserInfo* profile = slot == kNoSlot ? nullptr : mActiveUserInfo[slot];
        if (profile && profile->mPresent) return 2;
        if (profile) profile->InitCrAPInfo();
        return 1;
    }
    gAutoSaveInfo.nIdenticalNameState = 0;
    return 0;
}

// ---- round redirection ---------------------------------------------------------------------------------

void UserManager::RepointUserInfoPointersForRound(unsigned char resetTemps) {
    for (UserInfo* t : mTempUserInfo)
        if (t) t->SetPersonaName("");
    // Saved before anything is rebound, in the one-player case as well, because the restore copies
    // these back whenever the round flag is set. A second call without a restore in between would
    // replace the saved numbers with the round's own.
    std::memcpy(mSavedSlotPlayerNumber, mSlotPlayerNumber, sizeof mSlotPlayerNumber);
    int32_t count = mRoundPlayers.mNumPlayers;
    if (count < 0 || count > 4) {
        Diag_Printf("user manager: a round of %d players is outside 0-4; at most 4 are bound", count);
        count = count < 0 ? 0 : 4;
    }
    // A single player with a profile plays on the current bindings; only the flag is set.
    if (count == 1 && !mRoundPlayers.mPlayers[0].mIsGuest) {
        mRoundRedirected = 1;
        return;
    }
    // Collected apart from mActiveUserInfo, which the name search below still reads. Writing there
    // directly could drop a profile that a later player needs: with slots A,B and players B,A,
    // storing B in slot 0 would hide A.
    UserInfo* bound[kNumSlots] = {};
    for (int32_t i = 0; i < kNumSlots; ++i) {
        UserInfo* temp = mTempUserInfo[i];
        if (i >= count) {
            if (temp) {
                temp->mPresent = 1;
                temp->mIsTemp = 1;
                temp->mTeamMemberIndex = i;
                temp->mOwnSlotIndex = -1;
            }
            bound[i] = temp;
            continue;
        }
        const SingleRoundPlayer& player = mRoundPlayers.mPlayers[i];
        bool guest = player.mIsGuest != 0;
        if (!guest) {
            for (int32_t k = 0; k < kNumSlots && !bound[i]; ++k) {
                UserInfo* p = mActiveUserInfo[k];
                if (p && p->mPresent && std::strncmp(p->GetUserName(), player.mUserName, 32) == 0)
                    bound[i] = p;
            }
            if (bound[i]) continue;
            // No present profile carries the name: the player gets a temporary profile rather than slot
            // 0's, whose owner would otherwise receive the player's earnings.
            Diag_Printf(
                "user manager: round player %d (\"%.31s\") has no present profile; a temporary one "
                "stands in",
                i, player.mUserName);
        }
        if (temp) {
            temp->mOwnSlotIndex = -1;
            // The name and flags are written after the optional reset, so they hold whether or not
            // it ran.
            if (resetTemps) temp->ResetUserInfo(i, 1);
            temp->SetPersonaName("BOGUS");
            temp->mPresent = 1;
            temp->mIsTemp = 1;
            temp->mIsGuest = guest ? 1 : 0;
            temp->mTeamMemberIndex = i;
        }
        bound[i] = temp;
    }
    mRoundRedirected = 1;
    // bound[i] belongs to round player i, so slot i must carry number i for look-ups by player
    // number to reach it.
    for (int32_t i = 0; i < kNumSlots; ++i) {
        mActiveUserInfo[i] = bound[i];
        mSlotPlayerNumber[i] = i;
    }
}

void UserManager::RestoreUserInfoPointersForRound(unsigned char clearRoundPlayers) {
    // Without a redirected round the saved numbers are stale, or all 0 before the first round, and
    // copying them would break the permutation. The test therefore has to come before the flag is
    // cleared below.
    if (mRoundRedirected) std::memcpy(mSlotPlayerNumber, mSavedSlotPlayerNumber, sizeof mSlotPlayerNumber);
    if (clearRoundPlayers == 1) {
        mRoundPlayers.mNumPlayers = 0;
        for (SingleRoundPlayer& p : mRoundPlayers.mPlayers) {
            p.mUserName[0] = 0;
            p.mPlayerIndex = 0;
            p.mIsGuest = 0;
        }
    }
    RestoreGameUserInfoPointers();
    mRoundRedirected = 0;
}

// ---- life cycle ----------------------------------------------------------------------------------------

UserInfo* UserManager::NewProfile(int32_t index) {
    void* block = operator new(sizeof(UserInfo), kMemoryPoolPermanent, 1, 16);
    if (!block)
        OSPanic(__FILE__, __LINE__, "profiles: no memory for profile %d (%zu bytes)", index,
                sizeof(UserInfo));
    return new (block) UserInfo(index);
}

// Needs the extended record and its tour block allocated, as the handle is pointed at the season
// record inside that block; otherwise it does nothing. The block starts zero-filled, so the event
// id -1 has to be written explicitly.
void UserManager::SetUpSeasonHandle(UserInfo* profile) {
    SeasonInfo* handle = profile->mSeasonInfo;
    UserInfoExtended* ext = profile->mExtended;
    if (!handle || !ext || !ext->mTourBlock) return;
    SeasonRecord* record = &ext->mTourBlock->mSeason;
    handle->SetRecord(record);
    record->mVantuFantasyData.eventId = -1;
    record->mVantuFantasyData.welcomePopup = 0;
}

// Call it once per profile: the block pointers are overwritten and nothing is released. Without
// the extended part the season handle is left untouched, and without a logo the logo pointer is
// null.
void UserManager::AllocUserInfoMemory(UserInfo* profile, unsigned char withExtended, unsigned char withLogo) {
    if (!profile) return;
    profile->mCrASInfo = static_cast<CrASInfo_tS*>(AllocBlock(sizeof(CrASInfo_tS), "custom swing"));
    CrAPInfo_t* crap = static_cast<CrAPInfo_t*>(AllocBlock(sizeof(CrAPInfo_t), "created golfer"));
    profile->mCrAPInfo = crap;
    crap->logo =
        withLogo ? static_cast<CrAPLogoBlock_t*>(AllocBlock(sizeof(CrAPLogoBlock_t), "logo")) : nullptr;
    if (!withExtended) {
        profile->mExtended = nullptr;
        return;
    }
    profile->mSeasonInfo = new (AllocBlock(sizeof(SeasonInfo), "season handle")) SeasonInfo();
    auto* ext = static_cast<UserInfoExtended*>(AllocBlock(sizeof(UserInfoExtended), "extended record"));
    profile->mExtended = ext;
    ext->mTourBlock = static_cast<UserInfoTourBlock*>(AllocBlock(sizeof(UserInfoTourBlock), "tour block"));
    ext->mRealTimeEventAwards =
        static_cast<UserInfoRealTimeAwards*>(AllocBlock(sizeof(UserInfoRealTimeAwards), "real-time awards"));
    ext->mSponsorships =
        static_cast<UserInfoSponsorships*>(AllocBlock(sizeof(UserInfoSponsorships), "sponsorships"));
}

void UserManager::OpenOnce() {
    UserInfo::mRewardSponsorship = {};
    UserInfo::mOldUserLoaded = 0;
    for (int32_t n = 0; n < kNumSlots; ++n) {
        UserInfo* p = NewProfile(n);
        p->mOwnSlotIndex = n;
        mOwnUserInfo[n] = p;
        mActiveUserInfo[n] = p;
        AllocUserInfoMemory(p, 1, 1);
        SetUpSeasonHandle(p);
        mTeammates[n] = nullptr;
        mSlotPlayerNumber[n] = n;
    }
    for (int32_t n = 0; n < kNumSlots; ++n) {
        UserInfo* t = NewProfile(n);
        t->mIsTemp = 1;
        AllocUserInfoMemory(t, n == 0, 0);
        // Only temporary profile 0 gets an extended record and season handle of its own; 1-3 point
        // to the same ones, so a change made through one of the four shows in all.
        if (n == 0) {
            SetUpSeasonHandle(t);
        } else if (UserInfo* first = mTempUserInfo[0]) {
            t->mExtended = first->mExtended;
            t->mSeasonInfo = first->mSeasonInfo;
        }
        t->mValid = 0;
        t->mPresent = 0;
        t->mTeamMemberIndex = n;
        mTempUserInfo[n] = t;
    }
    // Runs after the slots are filled because it walks the active table. The temporary profiles
    // are not in it at this point and keep what was set above.
    SetAllUserInfoDefaults();
    std::memset(static_cast<void*>(&sMidRoundSave), 0, sizeof sMidRoundSave);
    mMidRoundSave = &sMidRoundSave;
}

// Works on the active profiles, so during a round it would reset those bound for the round. The
// names run from "User0" to "User3" and are set after the reset.
void UserManager::SetAllUserInfoDefaults() {
    for (int32_t s = 0; s < kNumSlots; ++s) {
        UserInfo* p = mActiveUserInfo[s];
        if (!p) continue;
        p->ResetUserInfo(s, 1);
        p->mTeamMemberIndex = 0;
        char name[32];
        sfsnprintf(name, sizeof name, "User%d", s);
        p->SetPersonaName(name);
    }
}

void UserManager::FrontEndInit() {
    if (mDemoRestore) {
        // The range test also skips kNoSlot, the value that means no slot was stored.
        if (mSlotBeforeNewUser >= 0 && mSlotBeforeNewUser < kNumSlots)
            GiveNumberToSlot(0, mSlotBeforeNewUser);
        mSlotBeforeNewUser = kNoSlot;
        mDemoRestore = 0;
        ResetUsersValidStatus();
    }
    // For these game types the save flags and user names are left as they were.
    switch (FE_GetCurrentGameTypeCode()) {
        case 10:
        case 39:
        case 41:
        case 42:
        case 44:
        case 45:
        case 51:
            return;
        default:
            break;
    }
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        UserInfo* profile = GetUserInfo(p);
        if (!profile) continue;
        // SaveUserAfterGameCompletion works from these flags, indexed by player number and not by
        // slot. After a demo restore they all become 0, because the valid flags were just cleared.
        mNeedToSave[p] = profile->mValid;
        if (profile->mValid && !profile->mPresent) {
            char name[32];
            UserInfo_MakeDefaultUserName(name, p + 1);
            profile->SetUserName(name);
        }
    }
}

// ---- the flat interface --------------------------------------------------------------------------------

UserInfo* GetUserInfo(unsigned char playerNumber) {
    const UserManager* mgr = USERMgr();
    return mgr ? mgr->GetUserInfo(playerNumber) : nullptr;
}

UserInfo* GetCurrentUserInfo() {
    const UserManager* mgr = USERMgr();
    return mgr ? mgr->GetCurrentUserInfo() : nullptr;
}

UserInfo* GetTeamUserInfo(unsigned char playerNumber, int) {
    return GetUserInfo(playerNumber);
}

bool IsAnyUserProfileLoaded() {
    for (unsigned char p = 0; p < 4; ++p) {
        const UserInfo* profile = GetUserInfo(p);
        if (profile && profile->mPresent) return true;
    }
    return false;
}

Confidence* GetUserConfidence(PlayerNumber_t player) {
    // The record is the profile's bytes at its confidence area (a big-endian record, alignment 1).
    static_assert(sizeof(Confidence) <= sizeof(UserInfoExtended::mConfidence));
    // One spare is shared by all callers without a profile, and it keeps what they write to it.
    static Confidence spare;
    // The range is tested before the cast, since 256 would narrow to 0 and return player 0's
    // record.
    const UserInfo* user = player >= 0 && player < 4 ? GetUserInfo(static_cast<unsigned char>(player)) : nullptr;
    UserInfoExtended* ext = user ? user->GetExtended() : nullptr;
    if (!ext) {
        Diag_Printf("user manager: player number %d has no profile; its confidence record is a spare", player);
        return &spare;
    }
    return reinterpret_cast<Confidence*>(ext->mConfidence);
}

// Swaps nothing: it answers teamIndex if the slot's active profile has that team index, and -1
// otherwise, also without a manager or profile.
int SwapPlayerToActiveUserInfoSlot(int32_t slot, int teamIndex) {
    const UserManager* mgr = USERMgr();
    const UserInfo* p = mgr ? mgr->GetUserInfoSlot(slot, 0) : nullptr;
    return p && p->mTeamMemberIndex == teamIndex ? teamIndex : -1;
}

void UserManager_OpenOnce() {
    if (UserManager* mgr = USERMgr()) mgr->OpenOnce();
}

// The profiles' blocks are never freed: they stay for the program's life, so closing releases nothing.
void UserManager_CloseProfiles() {}

void UserManager_SetAllUserInfoDefaults() {
    if (UserManager* mgr = USERMgr()) mgr->SetAllUserInfoDefaults();
}
