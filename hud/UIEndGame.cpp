/*
 * Walks each local human player through the end of a round on three menu levels: money, awards,
 * then experience. mRef holds the open level, 0 before the first, and decides which row array and
 * row writer are in use. Show calls ShowAgain, which prepares the data for the level after mRef
 * and opens it through OpenLevel; the menu base then has the rows written one by one. Writing the
 * experience rows also credits the player's profile, so that level does more than display. After
 * it, HandleInput moves to the next local human or leaves the round through EndScreen.
 */
#include "hud/UIEndGame.h"

#include <cstdio>
#include <cstring>

#include "audio/Gaud.h"
#include "career/GameEarnings.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverKorvoChallenge.h"
#include "career/GolferBonus.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/Locale.h"
#include "core/sfstring.h"
#include "frontend/GameExits.h"
#include "game/CourseTable.h"
#include "game/GameModeBase.h"
#include "hud/UIHudInternal.h"
#include "hud/UIScoreCard.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "ui/UICheckedFormat.h"
#include "ui/UIModule.h"

using namespace hud_internal;

// Wrap-up ids behind the money rows. Their order here decides the order of rows within each group
// of the sort below, and the length of 11 is repeated there and in ShowAgain's call to OpenLevel.
const int32_t gUIEndGame_IndexToWrapupMoneyId[11] = {16, 0, 2, 11, 4, 3, 9, 10, 13, 14, 19};
// Experience rows already credited to each player's profile, at most six, one for each attribute.
uint8_t sEndGamePointsAwarded[4] = {};
const UIMenuFlashUpdateList gUIEndGame_UpdateList = {"iEndGame", "UpdateMenuItem", "UpdateMenuItems"};

// Names the movie uses, bound to fields of the one global screen. The item entries point at each
// array's current row, so the movie sees whichever row was written last. "mi" and "mn" also carry
// menu functions that drive the row-by-row update. Init repeats the number of entries, which must
// change along with this table.
const ValueType gUIEndGame_FlashAccessibleVariables[22] = {
    {"mai", &gUIEndGame.mCursor.mCurrentItem, kZifVarInt32, {}, {}, 1},
    {"mi", &gUIEndGame.mCursor.mUpdateTrigger, kZifVarInt32, &UIMenuBase::mMenu_StartUpdate_func, {}, 1},
    {"mn", &gUIEndGame.mCursor.mMoreItems, kZifVarInt32, {}, &UIMenuBase::mMenu_UpdateNextElement_func, 1},
    {"mt", &gUIEndGame.mItems1.current.label, kZifVarTextPointer, {}, {}, 1},
    {"ma", &gUIEndGame.mItems1.current.amount, kZifVarTextPointer, {}, {}, 1},
    {"ml", &gUIEndGame.mItems1.current.frameLabel, kZifVarTextPointer, {}, {}, 1},
    {"mg", &gUIEndGame.mMoneyTotal, kZifVarTextPointer, {}, {}, 1},
    {"hd", &gUIEndGame.mHeader, kZifVarTextPointer, {}, {}, 1},
    {"ad", &gUIEndGame.mItems2.current.label, kZifVarTextPointer, {}, {}, 1},
    {"aa", &gUIEndGame.mItems2.current.value, kZifVarTextPointer, {}, {}, 1},
    {"as", &gUIEndGame.mItems2.current.valueShown, kZifVarInt32, {}, {}, 1},
    {"al", &gUIEndGame.mItems2.current.frameLabel, kZifVarTextPointer, {}, {}, 1},
    {"em", &gUIEndGame.mMultiplierLine, kZifVarCharBuffer, {}, {}, 1},
    {"ei", &gUIEndGame.mItems3.current.attribute, kZifVarTextPointer, {}, {}, 1},
    {"epa", &gUIEndGame.mItems3.current.bonus, kZifVarInt32, {}, {}, 1},
    {"ee", &gUIEndGame.mItems3.current.experience, kZifVarInt32, {}, {}, 1},
    {"eo", &gUIEndGame.mItems3.current.total, kZifVarInt32, {}, {}, 1},
    {"el", &gUIEndGame.mItems3.current.caption, kZifVarTextPointer, {}, {}, 1},
    {"pn", &gUIEndGame.mPlayerName, kZifVarTextPointer, {}, {}, 1},
    {"ref", &gUIEndGame.mRef, kZifVarInt32, {}, {}, 1},
    {"skip", &gUIEndGame.mSkip, kZifVarInt32, {}, {}, 1},
    {"level3hide", &gUIEndGame.mLevel3Hide, kZifVarInt32, {}, {}, 1},
};

namespace {
constexpr int32_t kDown = 4, kUp = 8, kTriangle = 16, kCross = 256, kStart = 4096;
constexpr int32_t kModeElimination = 12;
// Golfer ids from 61 up count as created golfers.
constexpr int32_t kCreatedGolferFirst = 61;
// Order in which awards are listed. Each value is the key of a count, and the key one higher holds
// the detail of each award: 11 counts ranks and 12 says which, 0 counts trophies and 1 says which.
// Key 10 differs: it holds an amount of coins and makes a single row.
constexpr int32_t kAwardCategories[8] = {11, 0, 2, 4, 6, 8, 10, 13};
// The computed array's items need a source to be made from; the screen makes them all from its own data.
const UIMenuItemBaseSrc kNoSource[1] = {};

// The two shared 256-character texts of the screen: the money amount of the item being read and the
// round's money total.
char sAmountText[256];
char sMoneyTotalText[256];
// mPlayerName points here, so the text has to outlive BuildNameLineAndHeader.
char sNameLine[256];

GameModeDriver* Driver() { return GMDriverMgr()->GetGameModeDriver(); }
bool ChallengeRound() { return GMDriverMgr()->GetGameModeDriverType() == GM_DRIVER_CHALLENGE; }

// The star-challenge driver, when it runs the round.
GameModeDriverKorvoChallenge* ChallengeDriver() {
    return ChallengeRound() ? static_cast<GameModeDriverKorvoChallenge*>(Driver()) : nullptr;
}
bool KorvoChallenge_JustWonGame() {
    GameModeDriverKorvoChallenge* d = ChallengeDriver();
    return d != nullptr && d->JustWonGame() != 0;
}
// Gives the empty text rather than null outside a challenge round or for an event without a
// description, so the result can go straight into a format.
const char* KorvoChallenge_UI_GetEventDescription(int32_t event) {
    GameModeDriverKorvoChallenge* d = ChallengeDriver();
    const char* text = d != nullptr ? d->UI_GetEventDescription(event) : nullptr;
    return text != nullptr ? text : "";
}

void MoneyText(int32_t amount, char* out, uint32_t size) {
    char digits[16];
    UI_GetMoneyString(amount, digits, sizeof digits, 0);
    Locale_SetMoneyString(out, size, digits);
}
}  // namespace

UIEndGame::~UIEndGame() = default;

// Lists gains first, then losses, then zero amounts, by passing over the id table three times. If
// id 2 is -50, id 4 is 300 and the rest are zero, the order is 4, 2, 16, 0, 11 and so on. An
// amount belongs to exactly one pass, so all 11 places are filled. The list is rebuilt at each
// call because the player may have changed; a position out of range gets the first id.
int32_t gUIEndGame_getSortedIndexToWrapupMoneyId(int32_t position, PlayerNumber_t player) {
    static int32_t sorted[11];
    int32_t n = 0;
    for (int32_t pass = 0; pass < 3; ++pass)
        for (int32_t id : gUIEndGame_IndexToWrapupMoneyId) {
            const int32_t amount = GM_vGetWrapupData(player, id);
            if ((pass == 0 && amount > 0) || (pass == 1 && amount < 0) || (pass == 2 && amount == 0)) sorted[n++] = id;
        }
    return position >= 0 && position < 11 ? sorted[position] : sorted[0];
}

const char* GetEquipmentTokenString(STAT_e stat) {
    static const char* const kKeys[12] = {"UI_charsel_power",    "UI_charsel_boost1",  nullptr,
                                          "UI_charsel_striking1", "UI_charsel_accuracy1", "UI_charsel_special",
                                          "UI_charsel_putting",  "UI_charsel_recovery", nullptr,
                                          "UI_charsel_approach", "UI_charsel_spin",    "UI_charsel_luck"};
    // Stats 2 and 8 have no key and give the empty text, as does a stat outside 0 to 11.
    if (stat < 0 || stat > 11 || kKeys[stat] == nullptr) return "";
    return Locale_GetString(kKeys[stat]);
}

void UIEndGame::Init() {
    mCursor.mTarget = gUIEndGame_UpdateList.target;
    mCursor.mItemFunction = gUIEndGame_UpdateList.itemFunction;
    mCursor.mAllItemsFunction = gUIEndGame_UpdateList.allItemsFunction;
    mStaticTable = gUIEndGame_FlashAccessibleVariables;
    mStaticCount = 22;
    mCircleType = kCircleMenuRows;
    UIMenuCircBase::Init();
    // A count still at 6 from an earlier round would keep that player from being credited again.
    std::memset(sEndGamePointsAwarded, 0, sizeof sEndGamePointsAwarded);
    mRef = 0;
    mSkip = 1;
    mLevel3Hide = 0;
    mUseSkillButtons = 1;
    mPlayersShown = 0;
    mSetUp = 0;
}

IExternArray* UIEndGame::GetExternArray() {
    switch (mRef) {
    case 1: return &mItems1;
    case 2: return &mItems2;
    case 3: return &mItems3;
    default: return nullptr;
    }
}

// dst is cast on the strength of mRef alone, so these cases must match those in GetExternArray,
// and a row must not be written after mRef has moved to another level.
void UIEndGame::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc*, int32_t index,
                                   const char* label) {
    switch (mRef) {
    case 1: UpdateMenu1ItemAndLabel(reinterpret_cast<EndGameMenuItem1*>(dst), index, label); break;
    case 2: UpdateMenu2ItemAndLabel(reinterpret_cast<EndGameMenuItem2*>(dst), index, label); break;
    case 3: UpdateMenu3ItemAndLabel(reinterpret_cast<EndGameMenuItem3*>(dst), index, label); break;
    default: break;
    }
}

void UIEndGame::InitMenuParams() {
    static const struct {
        int32_t rows;
        float top, spacing;
    } kGeometry[4] = {{7, 1.0f, 1.0f}, {7, 1.0f, 1.0f}, {4, 1.0f, 1.0f}, {6, 0.0f, 0.0f}};
    // Any other level borrows the geometry of level 1, so entry 0 of the table is never read.
    const int32_t level = mRef >= 1 && mRef <= 3 ? mRef : 1;
    mVisibleRows = kGeometry[level].rows;
    mCircleType = kCircleMenuRows;
    UIMenuCircBase::InitMenuParams();
    // Set after the base class has run, so that these values are the ones that stand.
    mCursor.mColumns = 1;
    mCursor.mTop = kGeometry[level].top;
    mCursor.mSpacing = kGeometry[level].spacing;
    mCursor.mUpdateMode = mModeWord[level];
}

// Finds the next local human after the given player, and returns mPlayerCount when there is none.
// With four players of whom 0 and 2 are local humans, starting from -1 gives 0, then 2, then 4.
// mPlayerCount must be set beforehand.
PlayerNumber_t UIEndGame::NextLocalHuman(PlayerNumber_t after) const {
    for (PlayerNumber_t p = after + 1; p < mPlayerCount && p < 4; ++p)
        if (PLR_IsLocalHumanPlayer(p)) return p;
    return mPlayerCount;
}

void UIEndGame::SetupScreenSequence() {
    mPlayerCount = GetGamePlayerCount();
    mSetUp = 1;
    mCurrentPlayer = NextLocalHuman(-1);
    // Key 200 tells whether a player has awards to show. It is read once here, and the later steps
    // use the stored kind.
    for (PlayerNumber_t p = 0; p < 4; ++p) mWrapupKind[p] = p < mPlayerCount ? GM_vGetWrapupData(p, 200) : 0;
}

void UIEndGame::Show() {
    // Only the first call sets up the players. Later calls come from the cross button and simply
    // move one level on.
    if (mRef == 0) {
        SetupScreenSequence();
        mPlayersShown = 0;
        ShowAgain();
        // With no local human in the round, ShowAgain has already ended the screen and there is no
        // name to build.
        if (mCurrentPlayer < mPlayerCount) BuildNameLineAndHeader();
        return;
    }
    ShowAgain();
}

// Opens the level after the current one. The mode word is remembered per level because
// InitMenuParams reads it again. When the state test fails, mRef stays where it was.
void UIEndGame::OpenLevel(int32_t items, int32_t modeWord) {
    const int32_t next = mRef + 1;
    if (next >= 1 && next <= 3) mModeWord[next] = modeWord;
    mCursor.mUpdateMode = modeWord;
    if ((mState & (kClosed | kAnyState)) == 0) return;
    // Moved before the push, because the row array and the row writer are both chosen by mRef.
    mRef = next;
    PushLevel(nullptr, kNoSource, items, true);
}

// Opens the level after mRef, so each case prepares data for the following one: case 0 the money
// rows, case 1 the awards, case 2 the experience.
void UIEndGame::ShowAgain() {
    mLevel3Hide = 0;
    const PlayerNumber_t p = mCurrentPlayer;
    switch (mRef) {
    case 0:
        if (p >= mPlayerCount) {
            EndScreen();
            return;
        }
        MoneyText(GM_vGetWrapupData(p, 16) + GM_vGetWrapupData(p, 1), sMoneyTotalText, sizeof sMoneyTotalText);
        mMoneyTotal = sMoneyTotalText;
        OpenLevel(11, 3);
        break;
    case 1: {
        const int32_t kind = p >= 0 && p < 4 ? mWrapupKind[p] : 0;
        if (kind == kKindAwards) {
            mSkip = 0;
            mAwardCount = 0;
            for (int32_t c : {11, 0, 2, 4, 6, 8, 13}) mAwardCount += GM_vGetWrapupAwardData(p, 0, c);
            // Key 10 is an amount, not a count, so any coins add one row: two trophies, one record
            // and 50 coins make four rows. UpdateMenu2ItemAndLabel has to count the same way.
            if (GM_vGetWrapupAwardData(p, 0, 10) != 0) ++mAwardCount;
            // Up to two awards keep the mode word already stored for this level.
            OpenLevel(mAwardCount, mAwardCount > 2 ? 2 : mModeWord[2]);
        } else if (kind == kKindNoAwards) {
            // The awards level is still opened without rows, so the levels keep their numbers;
            // HandleInput ignores buttons on it.
            mSkip = 1;
            mAwardCount = 0;
            OpenLevel(0, mModeWord[2]);
        }
        break;
    }
    case 2: {
        mUseSkillButtons = ShouldUseFaceMoldButtons() ? 1 : 0;
        char line[16];
        UICheckedFormatLocalised(line, sizeof line, "UI_ex_mult_base", "i", static_cast<int>(ExperienceMultiplier()));
        mMultiplierLine.Set(line);
        OpenLevel(6, mModeWord[3]);
        break;
    }
    default:
        break;
    }
}

// True when a created golfer is playing and there is at most one local human. Every path that
// returns false also tells the movie to hide the buttons, so the call has an effect beyond its
// answer.
bool UIEndGame::ShouldUseFaceMoldButtons() {
    if (ModeId() == kModeElimination) {
        Movie().Call("HideSkillsButtons", "iEndGame");
        return false;
    }
    bool created = false;
    int32_t humans = 0;
    for (PlayerNumber_t p = 0; p < mPlayerCount && p < 4; ++p) {
        // Looks at every player's golfer, not just those of local humans.
        if (gg.golfer[p] >= kCreatedGolferFirst) created = true;
        if (PLR_IsLocalHumanPlayer(p)) ++humans;
    }
    if (created && humans <= 1) return true;
    Movie().Call("HideSkillsButtons", "iEndGame");
    return false;
}

void UIEndGame::BuildNameLineAndHeader() {
    const PlayerNumber_t p = mCurrentPlayer;
    GameModeBase* mode = GameMgr()->GetGameMode();
    if (mode != nullptr && mode->IsEliminationGame()) {
        sfsnprintf(sNameLine, sizeof sNameLine, "%s", Locale_GetString("UI_Team"));
        // Elimination names teams instead of players: the first one shown is team 1, any later one
        // team 2. mPlayersShown is therefore raised after this test.
        Locale_SubstToken(sNameLine, sizeof sNameLine, "<#>", "%s", mPlayersShown == 0 ? "1" : "2");
    } else {
        UI_PlayerDisplayName(p, sNameLine, sizeof sNameLine);
    }
    ++mPlayersShown;
    mPlayerName = sNameLine;
    mHeader = Locale_GetString(ChallengeRound() ? "UI_endg_ZQ_MoneyBreakdown" : "UI_endg_MoneyBreakdown_Title");
}

void UIEndGame::UpdateMenu1ItemAndLabel(EndGameMenuItem1* item, int32_t index, const char*) {
    if (item == nullptr) return;
    const int32_t id = gUIEndGame_getSortedIndexToWrapupMoneyId(index, mCurrentPlayer);
    item->frameLabel = "ia";
    item->label = Locale_GetStringIndexed("UI_endg_MoneyStrings_000", id);
    // All money rows share this one text, so a row's amount holds only until the next row is
    // written.
    MoneyText(GM_vGetWrapupData(mCurrentPlayer, id), sAmountText, sizeof sAmountText);
    item->amount = sAmountText;
}

// Turns a row number into an award by walking the categories in display order, then builds that
// award's text. A category with nothing to say leaves the label empty.
void UIEndGame::UpdateMenu2ItemAndLabel(EndGameMenuItem2* item, int32_t index, const char*) {
    if (item == nullptr) return;
    const PlayerNumber_t p = mCurrentPlayer;
    int32_t category = 10;
    int32_t i = index;
    // Takes each category's count off the row number until it falls inside one; i is then the
    // position within that category. With one trophy and two records, row 2 becomes 1 after the
    // trophy and lands on the second record.
    for (int32_t c : kAwardCategories) {
        const int32_t count = c == 10 ? (GM_vGetWrapupAwardData(p, 0, 10) != 0 ? 1 : 0) : GM_vGetWrapupAwardData(p, 0, c);
        if (i < count) {
            category = c;
            break;
        }
        i -= count;
    }
    item->frameLabel = "ia";
    mValueText[0] = 0;
    item->value = mValueText;
    item->valueShown = 0;
    mAwardText[0] = 0;
    switch (category) {
    case 11: {
        // Ranks 2 to 5 map to the four names; any other rank leaves the label blank.
        const int32_t rank = GM_vGetWrapupAwardData(p, i, 12);
        static const char* const kRanks[4] = {"UI_Rank_Phenom1", "UI_Rank_Champion1", "UI_Rank_Superstar1",
                                              "UI_Rank_Legend1"};
        if (rank >= 2 && rank <= 5) sfsnprintf(mAwardText, sizeof mAwardText, "%s", Locale_GetString(kRanks[rank - 2]));
        break;
    }
    case 0:
        sfsnprintf(mAwardText, sizeof mAwardText, "%s",
                   Locale_GetStringIndexed("UI_endg_TrophyStrings_000", GM_vGetWrapupAwardData(p, i, 1)));
        break;
    case 2:
        sfsnprintf(mAwardText, sizeof mAwardText, "%s",
                   Locale_GetStringIndexed("UI_endg_RecordStrings_000", GM_vGetWrapupAwardData(p, i, 3)));
        break;
    case 4:
        sfsnprintf(mAwardText, sizeof mAwardText, "%s",
                   Locale_GetStringIndexed("UI_endg_UnlockedGolferStrings_000", GM_vGetWrapupAwardData(p, i, 5)));
        break;
    case 6: {
        const char* course = CourseTable::getCourseLongName(GM_vGetWrapupAwardData(p, i, 7));
        UICheckedFormatLocalised(mAwardText, sizeof mAwardText, "UI_UnlockCourseBase", "s", course != nullptr ? course : "");
        break;
    }
    case 8:
        // A token without a text puts the empty text in "<Type>".
        sfsnprintf(mAwardText, sizeof mAwardText, "%s", Locale_GetString("UI_EquipmentBonus"));
        Locale_SubstToken(mAwardText, sizeof mAwardText, "<Type>", "%s",
                          GetEquipmentTokenString(GM_vGetWrapupAwardData(p, i, 9)));
        break;
    case 10:
        sfsnprintf(mAwardText, sizeof mAwardText, "%s", Locale_GetString("UI_endg_LegendCoins"));
        // Read at position 0, since the coins are one amount and not a list.
        sfsnprintf(mValueText, sizeof mValueText, "%d", static_cast<int>(GM_vGetWrapupAwardData(p, 0, 10)));
        item->valueShown = 1;
        break;
    case 13:
        // The event text appears only when the challenge has just been won; otherwise the row
        // stays blank.
        if (ChallengeRound() && KorvoChallenge_JustWonGame())
            sfsnprintf(mAwardText, sizeof mAwardText, "%s%s", Locale_GetString("UI_UnlockedEventBase"),
                       KorvoChallenge_UI_GetEventDescription(GM_vGetWrapupAwardData(p, i, 14)));
        break;
    default:
        break;
    }
    item->label = mAwardText;
}

// The tier rises by one for every 20 points of progress and stops at 5: progress 45 gives tier 3,
// and 100 would give 6 but is held at 5. A player without a profile counts as progress 0, tier 1.
// The result is the tier times the ante multiplier.
int32_t UIEndGame::ExperienceMultiplier() const {
    UserInfo* profile = USERMgr()->GetUserInfo(mCurrentPlayer);
    const float progress = profile != nullptr ? GM_GetGameProgress(profile) : 0.0f;
    int32_t tier = F2I32(progress / 20.0f) + 1;
    if (tier > 5) tier = 5;
    return tier * GM_Earnings_GetUpTheAnteExperienceMultiplier(mCurrentPlayer);
}

// Writes one attribute's row and, the first time round, credits its total to the player's profile.
void UIEndGame::UpdateMenu3ItemAndLabel(EndGameMenuItem3* item, int32_t index, const char* label) {
    if (item == nullptr || index < 0 || index > 5) return;
    static const char* const kAttributes[6] = {"UI_endg_GeneralExperience", "UI_endg_Power", "UI_endg_Accuracy",
                                               "UI_endg_Concentration", "UI_endg_Putting", "UI_endg_Spin"};
    const PlayerNumber_t p = mCurrentPlayer;
    item->caption = label;
    item->attribute = Locale_GetString(kAttributes[index]);
    int32_t bonus = 0;
    if (GameModeDriver* d = Driver())
        if (index == d->GetDevPointAssignment(p)) bonus = d->GetDevPointsPurseForBracket(p);
    // -1 matches no row, so without an ante attribute nothing is added.
    STAT_e anteAttribute = -1;
    int32_t anteExperience = 0;
    GM_Earnings_GetUpTheAntePurseExperience(p, &anteAttribute, &anteExperience);
    if (anteAttribute == index) bonus += anteExperience;
    const GolferBonus_t* b = GM_GetGolferBonus(p);
    const int32_t round = b != nullptr ? b->devPoints[index].get() : 0;
    int32_t experience = ExperienceMultiplier() * round;
    // Drops to a multiple of 5: multiplier 3 and 14 round points make 42, shown as 40.
    experience -= experience % 5;
    item->experience = experience;
    item->bonus = bonus;
    item->total = experience + bonus;

    // The row is complete by now; what follows touches only the profile. Challenge rounds credit
    // nothing, and after six credits a player's rows can be written again without adding the
    // points twice.
    if (ChallengeRound() || p < 0 || p >= 4 || sEndGamePointsAwarded[p] >= 6) return;
    UserInfo* profile = USERMgr()->GetUserInfo(p);
    if (profile == nullptr) return;
    // One count in the profile stands for 5 points of experience. A counter at 100 with a total of
    // 65 becomes (500 + 65) / 5 = 113.
    const int64_t credited = (5 * int64_t{profile->mDevPoints[index]} + item->total) / 5;
    if (credited > 65535) {
        // The profile's counter is 16 bits: a credit past its top leaves it full instead of wrapping.
        Diag_Printf("end of round: experience %lld for attribute %d passes 65535; kept at 65535",
                    static_cast<long long>(credited), static_cast<int>(index));
        profile->mDevPoints[index] = 65535;
    } else {
        profile->mDevPoints[index] = static_cast<uint16_t>(credited < 0 ? 0 : credited);
    }
    // Reached only after a profile was written, so a player without one uses up no credits.
    ++sEndGamePointsAwarded[p];
}

void UIEndGame::EndScreen() {
    DisableInput();
    // Profiles restored, the hole queue reset, the round's movies released and the loading screen up.
    GM_vEndOfGameExit();
    ZifControllerListener::m_cursor_visible = false;
}

TZifSequenceStatus UIEndGame::ShowEndGameAgain_Sequence(IZifSubscriberBase* handle, bool, void*) {
    auto* screen = static_cast<UIEndGame*>(MenuOf(handle));
    screen->mCursor.mUpdateTrigger = 0;
    // ShowAgain rather than Show, because Show at level 0 would set the players up afresh and go
    // back to the first local human.
    screen->ShowAgain();
    return kZifSequenceAtOnce;
}

// Steps back from the awards or experience level by removing the menu thread and then the level's
// assets. It does nothing on the money level.
void UIEndGame::Hide() {
    const int32_t kind = mCurrentPlayer >= 0 && mCurrentPlayer < 4 ? mWrapupKind[mCurrentPlayer] : 0;
    if (mRef == 2) {
        ZifSubscriberVariable::RemoveThread(Handle(), &MenuControlThread_func, true);
        HideMenuAssets();
    } else if (mRef == 3) {
        // The same values ShowAgain gives mSkip when it opens the awards level for this kind of
        // player.
        if (kind == kKindNoAwards) mSkip = 1;
        else if (kind == kKindAwards) mSkip = 0;
        if (kind == kKindNoAwards || kind == kKindAwards) {
            ZifSubscriberVariable::RemoveThread(Handle(), &MenuControlThread_func, true);
            HideMenuAssets();
        }
    }
}

int32_t UIEndGame::HandleInput(int32_t button) {
    const int32_t kind = mCurrentPlayer >= 0 && mCurrentPlayer < 4 ? mWrapupKind[mCurrentPlayer] : 0;
    if (kind == kKindNoAwards && mRef == 2) return 0;
    const int32_t count = mCursor.Count();
    // Wraps the active index into 0 to count - 1, also from below: -1 of 11 rows becomes 10. A
    // looping cursor gives -1, and an empty list gives 0 without dividing by it.
    const int32_t position =
        mCursor.GetIsLooping() ? -1 : (count > 0 ? ((mCursor.mActiveIndex % count) + count) % count : 0);
    switch (button) {
    case kCross:
    case kStart:
        Gaud_PlayUISound(1);
        if (mRef == 1 || mRef == 2) {
            DisableInput();
            Show();
        } else if (mRef == 3) {
            const PlayerNumber_t next = NextLocalHuman(mCurrentPlayer);
            if (next < mPlayerCount) {
                // Changed before the name line is built, which reads it. The level is then taken
                // down, and a sequence step opens the screen again for this player.
                mCurrentPlayer = next;
                BuildNameLineAndHeader();
                mLevel3Hide = 1;
                mRef = 1;
                ZifSubscriberVariable::RemoveThread(Handle(), &MenuControlThread_func, true);
                HideMenuAssets();
                AppendStep(&ShowEndGameAgain_Sequence);
            } else {
                EndScreen();
            }
        }
        break;
    case kTriangle:
        // The money level is the first, so there is nothing to go back to.
        if (mRef == 1) break;
        Gaud_PlayUISound(1);
        DisableInput();
        Hide();
        break;
    case kDown:
    case kUp: {
        const bool down = button == kDown;
        bool allowed = false;
        // Scrolling stops near the ends of the list: down works from positions 0 to 6 and up from
        // 4 on.
        if (mRef == 1) allowed = down ? position < 7 : position >= 4;
        // With six awards, down works from positions 0 to 2 and up from 2 on. The experience level
        // has no rule of its own, as its six rows are all visible.
        if (mRef == 2) allowed = down ? position < mAwardCount - 3 : position >= 2;
        if (!allowed) break;
        // A result of 0 gets the roll-over sound and rumble; any other result gets a different
        // sound and no rumble.
        if (mCursor.ActivateItem(mCursor.mActiveIndex + (down ? 1 : -1), 1) == 0) {
            Gaud_PlayUISound(0);
            ZifControllerListener::DoRollOverRumble();
        } else {
            Gaud_PlayUISound(2);
        }
        break;
    }
    default:
        break;
    }
    return 0;
}
