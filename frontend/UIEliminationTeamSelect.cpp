/*
 * Lets the players fill two teams with roster golfers or saved profiles and passes the result to
 * the elimination lineup. One list holds the roster, a load-profile entry and four profile slots,
 * and each team browses it through its own iterator. A row goes through choosing a golfer,
 * choosing controller and styles, and confirming; HandleInput picks the handler from the row's
 * flags. A confirmed row fills a hand-over record, which marks its profile as taken. Once both
 * teams are accepted, ContinueToNextScreen copies the ready rows into the lineup. The movie shares
 * the cursor row sp0, so a movie call can change it.
 */
#include "frontend/UIEliminationTeamSelect.h"

#include "frontend/UILoadProfile.h"

#include <cstdio>
#include <cstring>

#include "audio/Gaud.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/Locale.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UIChiron.h"
#include "frontend/UICourseSelect.h"
#include "frontend/UILoadProfile.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GolferStats.h"
#include "modes/ElimLineupManager.h"
#include "platform/base/Diag.h"
#include "ui/UIHelpers.h"

// Holds addresses of one screen's members. The constructor fills it without checking which
// instance is being built, so a second instance would redirect the movie's variables to itself.
ValueType gUIEliminationTeamSelectVars[UIEliminationTeamSelect::kVariableCount] = {};

namespace {

constexpr const char* kClip = "ielts";
constexpr const char* kHelpBox = "_root.iTbox";
constexpr int32_t kProfileSlots = 4;

FrontEndMovie& Movie() {
    return *gFrontEndMovie;
}

void Call(const char* function) {
    Movie().Call(function, kClip);
}
void Call(const char* function, const char* a) {
    Movie().Call(function, kClip, a);
}
void Call(const char* function, const char* a, const char* b) {
    const char* args[2] = {a, b};
    Movie().CallN(function, kClip, 2, args);
}
void Call(const char* function, const char* a, const char* b, const char* c) {
    const char* args[3] = {a, b, c};
    Movie().CallN(function, kClip, 3, args);
}
void Help(const char* id) {
    Movie().Call("ShowControllerHelpText", kHelpBox, id);
}
void ClearHelp() {
    Movie().Call("ClearHelpText", kHelpBox);
}
void Sound(int32_t id) {
    Gaud_PlayUISound(id);
}

// A small number as a text for a movie argument.
struct Num {
    // Twelve bytes hold the longest 32-bit value, "-2147483648", and its terminator. The text
    // lives inside the object, so a Num must outlive the movie call that receives its pointer.
    explicit Num(int32_t v) { std::snprintf(text, sizeof text, "%d", static_cast<int>(v)); }
    char text[12];
};

int32_t TeamOf(int32_t row) {
    // The Done items have negative row numbers, so both of them give team 0 here. Code that may
    // meet a Done item has to test kTeam1Done itself, as CurrentPosition does. With eight rows a
    // team, row 11 is in team 1 and RowInTeam makes it row 3.
    return row >= UIEliminationTeamSelect::kRowsPerTeam ? 1 : 0;
}
int32_t RowInTeam(int32_t row) {
    return row % UIEliminationTeamSelect::kRowsPerTeam;
}
bool IsTeammateRow(int32_t row) {
    // Must hold before mRows or mHandOver is indexed, because the cursor can also stand on a Done
    // item, whose row number is negative.
    return row >= 0 && row < UIEliminationTeamSelect::kRows;
}

UserManager* Users() {
    return UserManager::GetSingletonPtr();
}

// The user name of a slot's own profile; "" without one.
const char* SlotUserName(int32_t slot) {
    // Without a user manager or a profile the result is an empty text, not null, so callers can
    // test its first character straight away.
    UserManager* users = Users();
    UserInfo* own = users != nullptr ? users->GetUserInfoSlot(slot, 0) : nullptr;
    return own != nullptr ? own->GetUserName() : "";
}

UIEliminationTeamSelect& Screen(IZifSubscriber* subscriber) {
    return *static_cast<UIEliminationTeamSelect*>(ZifScreenSubscriber::ScreenOf(subscriber));
}

// The two team lists' movie functions: {one item, all items}.
struct TeamListFunctions {
    const char* item;
    const char* allItems;
};
constexpr TeamListFunctions gUIEliminationTeamSelectUpdateList[2] = {{"UpdateMenuTeam0", "UpdateMenuItems"},
                                                                     {"UpdateMenuTeam1", "UpdateMenuItems"}};

}  // namespace

UIEliminationTeamSelect::UIEliminationTeamSelect() {
    ValueType* t = gUIEliminationTeamSelectVars;
    // n is not checked against the table, so the 33 entries written here must fit kVariableCount.
    // The list variables point into mList.current, which means the movie sees one entry at a time
    // and not the whole array.
    int n = 0;
    UICharItem& e = mList.current;
    t[n++] = ValueType{"m0ai", &mTeamIterator[0].mCurrentItem, kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{
        "m0i", &mTeamIterator[0].mUpdateTrigger, kZifVarInt32, &charMenuTeam0_StartUpdate_func, {}, 1};
    t[n++] = ValueType{"m0n", &mTeamIterator[0].mMoreItems,          kZifVarInt32,
                       {},    &charMenuTeam0_UpdateNextElement_func, 1};
    t[n++] = ValueType{"m1ai", &mTeamIterator[1].mCurrentItem, kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{
        "m1i", &mTeamIterator[1].mUpdateTrigger, kZifVarInt32, &charMenuTeam1_StartUpdate_func, {}, 1};
    t[n++] = ValueType{"m1n", &mTeamIterator[1].mMoreItems,          kZifVarInt32,
                       {},    &charMenuTeam1_UpdateNextElement_func, 1};
    t[n++] = ValueType{"t1", &e.t1, kZifVarTextPointer32, {}, {}, 1};
    t[n++] = ValueType{"lb", &e.lb, kZifVarTextPointer32, {}, {}, 1};
    t[n++] = ValueType{"t2", &e.t2, kZifVarTextPointer32, {}, {}, 1};
    t[n++] = ValueType{"id", &e.id, kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{"idx", &e.idx, kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{"lk", &e.lk, kZifVarInt32, {}, {}, 1};
    static const char* const kRatingNames[10] = {"cP",  "cB", "cA",  "cSt", "cap",
                                                 "cSp", "cR", "cPu", "cL",  "cM"};
    // The movie's rating names follow the list entry's words, except that "cSp" is read before "cR".
    static const int kRatingWord[10] = {0, 1, 2, 3, 4, 6, 5, 7, 8, 9};
    for (int k = 0; k < 10; ++k)
        t[n++] = ValueType{kRatingNames[k], &e.ratings[kRatingWord[k]], kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{"ap", &ap, kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{"apl", &apl, kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{"sp0", &sp0, kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{"sp1", &sp1, kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{"mt", &mt, kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{"cr", &cr, kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{"hsc", &hsc, kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{"as", &as, kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{"slo", &slo, kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{"dt0", &dt0, kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{"dt1", &dt1, kZifVarInt32, {}, {}, 1};
    for (int32_t r = 0; r < kRows; ++r) ResetRow(r);
    for (SelectedPlayer_t& h : mHandOver) SelectedPlayer_Free(&h);
}

// ---- movie callbacks ------------------------------------------------------------------------------------

void UIEliminationTeamSelect::charMenuTeam0_StartUpdate_func(IZifSubscriber* s) {
    // A callback receives just the subscriber, not a team number, so each team has its own pair of
    // functions to reach its iterator.
    if (s != nullptr) Screen(s).mTeamIterator[0].StartUpdate();
}
void UIEliminationTeamSelect::charMenuTeam0_UpdateNextElement_func(IZifSubscriber* s) {
    if (s != nullptr) Screen(s).mTeamIterator[0].UpdateNextElement();
}
void UIEliminationTeamSelect::charMenuTeam1_StartUpdate_func(IZifSubscriber* s) {
    if (s != nullptr) Screen(s).mTeamIterator[1].StartUpdate();
}
void UIEliminationTeamSelect::charMenuTeam1_UpdateNextElement_func(IZifSubscriber* s) {
    if (s != nullptr) Screen(s).mTeamIterator[1].UpdateNextElement();
}

// ---- life cycle -----------------------------------------------------------------------------------------

void UIEliminationTeamSelect::ResetRow(int32_t row) {
    ElimTeammate_t& t = mRows[row];
    // Clearing the whole row also wipes its iterator pointer, so that is set again at once. It
    // depends on the row's team alone, which lets rows of one team be swapped without touching it.
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    t.mIterator = &mTeamIterator[TeamOf(row)];
    t.mGolfer = kNoGolfer;
    t.mSwingStyle = 1;
    t.mPuttStyle = 1;
}

void UIEliminationTeamSelect::Init() {
    for (int32_t team = 0; team < 2; ++team) {
        UIExternScrollMenuIterator& it = mTeamIterator[team];
        // Both teams browse the same list, so a text, id or lock written into an entry shows for
        // both. What each team has for itself is its active index.
        it.mItems = &mList;
        it.mLoopingKind = 1;
        it.mTarget = kClip;
        it.mItemFunction = gUIEliminationTeamSelectUpdateList[team].item;
        it.mAllItemsFunction = gUIEliminationTeamSelectUpdateList[team].allItems;
    }
    for (int32_t r = 0; r < kRows; ++r) ResetRow(r);
    for (SelectedPlayer_t& h : mHandOver) SelectedPlayer_Free(&h);
    mHandOverCount = kRows;
    mSliderStep = 50;
    mStaticTable = gUIEliminationTeamSelectVars;
    mStaticCount = kVariableCount;
    ZifScreenSubscriber::Init();
}

void UIEliminationTeamSelect::Close() {
    mTeamIterator[0].Close();
    mTeamIterator[1].Close();
    dt0 = 0;
    dt1 = 0;
    ZifScreenSubscriber::Close();
}

void UIEliminationTeamSelect::Show(void (*doneCallback)()) {
    mt = 0;
    // Kept until both teams are accepted. With a null callback ContinueToNextScreen does nothing
    // at all, not even build the lineup.
    mDoneCallback = doneCallback;
    ZifScreenSubscriber::Show();
    ap = 0;
    sp0 = 0;
    // The second cursor starts on the first row of team 1, the first on row 0. The rows are
    // emptied below, while the hand-over records are given up later, in ShowCharSelSequence_func.
    sp1 = kRowsPerTeam;
    mActiveTeam = 0;
    dt0 = 0;
    dt1 = 0;
    mHidden = 0;
    mRefreshShirts = 0;
    for (int32_t r = 0; r < kRows; ++r) ResetRow(r);
    for (UIExternScrollMenuIterator& it : mTeamIterator) {
        // One item shown at a time, over the movie's item clips.
        it.mVisibleRows = 1;
        it.mClipPrefix = "iCMenu.iMenu.menu0.m";
        it.mPositionProperty = "_y";
    }
    RefreshButtonHints(false);
}

void UIEliminationTeamSelect::BuildCustomOpenScreenSequence() {
    mSequence.AddToSequence(Handle(), &UIEliminationTeamSelect::ShowCharSelSequence_func, nullptr);
}

TZifSequenceStatus UIEliminationTeamSelect::ShowCharSelSequence_func(IZifSubscriberBase* handle, bool,
                                                                     void*) {
    auto& s = *static_cast<UIEliminationTeamSelect*>(ZifScreenSubscriber::ScreenOf(handle));
    // The order matters: filling the list tests profiles against the hand-over records, so old
    // records must be gone first, and SetupTeamLists looks its golfers up in the finished list.
    for (SelectedPlayer_t& h : s.mHandOver) SelectedPlayer_Free(&h);
    s.mHandOverCount = kRows;
    s.RefreshCharSelArray();
    s.SetupTeamLists();
    return kZifSequenceAtOnce;
}

// ---- the golfer list --------------------------------------------------------------------------------------

void UIEliminationTeamSelect::SetEntryTexts(int32_t position, const char* first, const char* second) {
    UICharItem* e = mList.At(position);
    // Entries keep pointers while callers pass short-lived local arrays, so the texts are copied
    // into mEntryText, cut to 39 characters. There are buffers for 61 positions; an entry beyond
    // them keeps the texts it had.
    if (e == nullptr || position >= 61) return;
    char(&texts)[2][40] = mEntryText[position];
    std::snprintf(texts[0], sizeof texts[0], "%s", first != nullptr ? first : "");
    std::snprintf(texts[1], sizeof texts[1], "%s", second != nullptr ? second : "");
    e->t1 = texts[0];
    e->t2 = texts[1];
}

void UIEliminationTeamSelect::RefreshCharSelArray() {
    const int32_t count = kCharSelRosterCount;
    // The list is the roster, the load-profile entry, four profile slots and a reserved entry.
    // With a roster of 20, golfers are at 0 to 19, loading at 20, profiles at 21 to 24 and the
    // reserved entry at 25, 26 in all.
    mList.vSetNbrElems(count + 6);
    for (UIExternScrollMenuIterator& it : mTeamIterator) {
        it.mActiveIndex = 0;
        it.ListReset();
    }
    std::snprintf(mLoadUserText, sizeof mLoadUserText, "%s", Locale_GetString("UI_LoadUser"));
    for (int32_t position = 0; position < count; ++position) {
        const int32_t id = CharSel_RosterIdAt(position);
        // AddGolferPicsToArray is called without an argument, so the golfer's id is put into this
        // movie variable first, once for each golfer.
        Movie().SetInt("ielts.golferTempYeah", id);
        Call("AddGolferPicsToArray");
        UICharItem& e = *mList.At(position);
        const GolferData_t* golfer = GolferStats::GetGolferStats(id);
        // id is the value that is compared with a row's mGolfer, while idx is the place in the
        // list. The two need not be equal.
        e.id = golfer != nullptr ? golfer->golferIndex : id;
        e.idx = position;
        e.lb = "ia";
        e.lk = 0;
        char first[33], second[33];
        CharSel_RosterNames(id, first, second);
        SetEntryTexts(position, first, second);
        CharSel_SetRosterRatings(&e, golfer);
    }
    mLoadUserEntry = count;
    mFirstProfileEntry = count + 1;
    mLastProfileEntry = count + kProfileSlots;
    mReservedEntry = count + kProfileSlots + 1;
    // Negative ids mark special entries: -1 loads a profile, -2 is a profile with a persona of its
    // own, -3 is an entry that is not offered. The profile slots start as locked placeholders for
    // InitTeamPlayersCharSelArray to replace; without a user manager they stay at -3 and browsing
    // skips them.
    for (int32_t position = mLoadUserEntry; position <= mReservedEntry; ++position) {
        UICharItem& e = *mList.At(position);
        e = UICharItem{};
        e.lb = "ia";
        CharSel_ClearRatings(&e);
        if (position == mLoadUserEntry || position == mReservedEntry) {
            e.id = position == mLoadUserEntry ? -1 : -3;
            e.t1 = mLoadUserText;
            e.t2 = "";
        } else {
            e.id = -3;
            e.t1 = "INIT";
            e.t2 = "TEST";
            e.lk = 2;
        }
    }
    RecomputeRosterLocks();
    Call("PreloadIcons");
    InitTeamPlayersCharSelArray();
    for (UIExternScrollMenuIterator& it : mTeamIterator) it.ActivateItem(mLoadUserEntry, 0);
}

void UIEliminationTeamSelect::RecomputeRosterLocks() {
    for (int32_t position = 0; position < kCharSelRosterCount && position < mList.count; ++position) {
        UICharItem& e = mList.data[position];
        // lk is 0 for an entry that can be taken, 1 for a roster golfer who is not free, and 2 for
        // a profile held by a confirmed row or for a placeholder. This pass rewrites just the
        // roster part, so profile locks stay as they are.
        e.lk = CharSel_IsRosterGolferFree(CharSel_RosterIdAt(position)) ? 0 : 1;
    }
}

void UIEliminationTeamSelect::InitTeamPlayersCharSelArray() {
    UserManager* users = Users();
    for (int32_t slot = 0; slot < kProfileSlots && users != nullptr; ++slot) {
        const int32_t position = mFirstProfileEntry + slot;
        UICharItem* e = mList.At(position);
        if (e == nullptr) continue;
        UserInfo* own = users->GetUserInfoSlot(slot, 0);
        UserInfo* team = users->GetTeamUserInfoSlot(slot, 0, 0);
        // A slot is offered when its own profile is present and the team record is either that
        // same record or one marked valid. Otherwise its entry gets id -3, which takes it out of
        // browsing even though its lock is 0.
        const bool shown =
            own != nullptr && own->mPresent && team != nullptr && (own == team || team->mValid);
        e->lb = "ia";
        if (!shown) {
            e->id = -3;
            SetEntryTexts(position, mLoadUserText, "EMPTY");
            e->lk = 0;
            CharSel_ClearRatings(e);
            continue;
        }
        e->id = -2;
        e->lk = IsTeamPlayerAvailable(position) ? 0 : 2;
        // A profile that plays a roster character shows that golfer's first name, the user name
        // and the golfer's ratings. One with its own persona shows the persona name and its own
        // ratings.
        if (!team->IsCharacterLicensedOrFantasy()) {
            SetEntryTexts(position, team->GetPersonaNamePtr(0), "");
            CharSel_SetProfileRatings(e, team);
        } else {
            char first[33], second[33];
            CharSel_RosterNames(team->GetGolferType(), first, second);
            SetEntryTexts(position, first, team->GetUserName());
            CharSel_SetRosterRatings(e, GolferStats::GetGolferStats(team->GetGolferType()));
        }
    }
    if (users == nullptr) return;
    // The valid marks are rebuilt from the hand-over records, so the profiles of confirmed rows
    // end up marked. This has to follow the loop above, which still reads mValid to decide what is
    // shown.
    users->ResetUsersValidStatus();
    for (const SelectedPlayer_t& h : mHandOver) {
        if (h.profileName[0] == 0) continue;
        const int32_t slot = users->GetSlotByProfileName(h.profileName);
        if (slot == UserManager::kNoSlot) {
            Diag_Printf("team select: no profile slot carries the name \"%.31s\"; no profile is marked",
                        h.profileName);
            continue;
        }
        UserInfo* own = users->GetUserInfoSlot(slot, 0);
        if (own != nullptr) own->mValid = 1;
    }
}

bool UIEliminationTeamSelect::IsTeamPlayerAvailable(int32_t position) const {
    // Just profile entries can be taken this way; roster golfers are locked by
    // RecomputeRosterLocks. A profile is taken once a hand-over record carries its name with
    // member index 0, so a row that has chosen it but not confirmed does not block it yet.
    if (!IsProfilePosition(position)) return true;
    const char* name = SlotUserName(position - mFirstProfileEntry);
    if (name[0] == 0) return true;
    for (const SelectedPlayer_t& h : mHandOver)
        if (h.teamMemberIndex == 0 && std::strcmp(h.profileName, name) == 0) return false;
    return true;
}

bool UIEliminationTeamSelect::IsDisplayablePlayer(const UICharItem& entry, int32_t position) const {
    // Browsing skips empty profile slots by their id and the reserved entry by its position.
    if (entry.id == -3 && position != mLoadUserEntry) return false;
    return position != mReservedEntry;
}

int32_t UIEliminationTeamSelect::CurrentPosition(int32_t row) const {
    const int32_t team = row >= kRowsPerTeam || row == kTeam1Done ? 1 : 0;
    return mTeamIterator[team].mActiveIndex;
}
UICharItem* UIEliminationTeamSelect::CurrentEntry(int32_t row) {
    return mList.At(CurrentPosition(row));
}
const UICharItem* UIEliminationTeamSelect::CurrentEntry(int32_t row) const {
    const int32_t p = CurrentPosition(row);
    return p >= 0 && p < mList.count ? &mList.data[p] : nullptr;
}

void UIEliminationTeamSelect::SelectNextPlayer(int32_t row) {
    UIExternScrollMenuIterator* it = TeamIterator(row);
    const int32_t count = mList.count;
    if (count <= 0) return;
    const int32_t start = it->mActiveIndex;
    int32_t p = start;
    // With 20 roster golfers and no profiles, a step on from the load entry 20 passes 21 to 24,
    // whose id is -3, and the reserved 25, then wraps to 0. If nothing else can be shown, the loop
    // ends back at its start.
    do {
        p = p >= mReservedEntry || p >= count - 1 ? 0 : p + 1;
    } while (p != start && !IsDisplayablePlayer(mList.data[p], p));
    it->ActivateItem(p, 1);
    // This refreshes the row in sp0, not the row passed in, so callers must pass the cursor's row.
    UpdatePlayerInfo(0);
}

void UIEliminationTeamSelect::SelectPrevPlayer(int32_t row) {
    UIExternScrollMenuIterator* it = TeamIterator(row);
    const int32_t count = mList.count;
    if (count <= 0) return;
    const int32_t start = it->mActiveIndex;
    int32_t p = start;
    do {
        // Wrapping to the last profile slot, not to the end of the list, keeps the reserved entry
        // out of the way.
        p = p <= 0 ? mLastProfileEntry : p - 1;
    } while (p != start && !IsDisplayablePlayer(mList.data[p], p));
    it->ActivateItem(p, 1);
    UpdatePlayerInfo(0);
}

void UIEliminationTeamSelect::UpdatePlayerInfo(int32_t cursor) {
    const int32_t row = cursor == 0 ? sp0 : sp1;
    const int32_t position = CurrentPosition(row);
    // Roster entries do not change while the screen is open apart from their locks, so just a
    // profile entry is read again from its team record.
    if (!IsProfilePosition(position)) return;
    UICharItem* e = mList.At(position);
    UserManager* users = Users();
    UserInfo* team =
        users != nullptr ? users->GetTeamUserInfoSlot(position - mFirstProfileEntry, 0, 0) : nullptr;
    if (e == nullptr || team == nullptr || e->id == -3) return;
    if (team->IsCharacterLicensedOrFantasy()) {
        const int32_t golfer = team->GetGolferType();
        // A profile playing a roster character takes over that golfer's id. A profile can
        // therefore not be recognised by id -2 alone; its list position has to be checked too.
        e->id = golfer;
        e->idx = golfer;
        char first[33], second[33];
        CharSel_RosterNames(golfer, first, second);
        SetEntryTexts(position, first, team->GetUserName());
        CharSel_SetRosterRatings(e, GolferStats::GetGolferStats(golfer));
    } else {
        e->id = -2;
        SetEntryTexts(position, team->GetPersonaNamePtr(0), "");
        CharSel_SetProfileRatings(e, team);
    }
    // A confirmed row's own hand-over record makes its profile look taken. The ready test keeps
    // the row from showing its own choice as locked.
    const bool ready = IsTeammateRow(row) && mRows[row].mReady != 0;
    e->lk = IsTeamPlayerAvailable(position) || ready ? 0 : 2;
    TeamIterator(row)->ActivateItem(position, 0);
}

int32_t UIEliminationTeamSelect::RosterPositionOf(int32_t golfer) const {
    // Searches the roster part alone, so an id shared by a roster golfer and a profile entry gives
    // the roster position. Without a match the result is -1, which callers also use to tell that
    // an entry is no roster golfer.
    for (int32_t p = 0; p < kCharSelRosterCount && p < mList.count; ++p)
        if (mList.data[p].id == golfer) return p;
    return -1;
}

// ---- rows -------------------------------------------------------------------------------------------------

int32_t UIEliminationTeamSelect::ShirtPass(int32_t row, int32_t start) const {
    const UICharItem* e = CurrentEntry(row);
    if (e == nullptr || e->lk != 0 || e->id < 0) return 0;
    // Brings any start into 0 to 3: -1 becomes 3, and 4, which START passes after shirt 3, becomes
    // 0.
    int32_t candidate = ((start % 4) + 4) % 4;
    const int32_t golfer = mRows[row].mGolfer;
    // Each other row with the same golfer and the candidate shirt pushes the candidate on by one.
    // Starting at 1, with earlier rows wearing 1 and then 2, the result is 3. The golfer is read
    // from the row, so mGolfer must be set before this is called.
    for (int32_t k = 0; k < kRows; ++k) {
        if (k == row || golfer == kNoGolfer) continue;
        if (mRows[k].mGolfer == golfer && mRows[k].mShirt == candidate) ++candidate;
    }
    return candidate % 4;
}

const char* UIEliminationTeamSelect::GetTeammateName(int32_t row) {
    if (!IsTeammateRow(row)) return nullptr;
    const ElimTeammate_t& t = mRows[row];
    // Null means the row has no name to show, and SetTeammateName turns that into the localized
    // text for an empty row.
    if (t.mGolferChosen == 0 && t.mReady == 0) return nullptr;
    if (t.mIsProfile != 0 || t.mAwaitingProfile != 0) {
        UserManager* users = Users();
        if (users == nullptr || users->GetSlotByProfileName(t.mProfileName) == UserManager::kNoSlot) {
            Diag_Printf("team select: no profile slot carries the name \"%.31s\"; row %d shows no name",
                        t.mProfileName, static_cast<int>(row));
            return nullptr;
        }
        UserInfo* profile = users->GetTeamUserInfoByProfileName(t.mProfileName, t.mTeamMemberIndex);
        return profile != nullptr ? profile->GetPersonaNamePtr(0) : nullptr;
    }
    // Roster golfers are named by the entry's second text, profiles by their persona name above.
    const int32_t position = RosterPositionOf(t.mGolfer);
    return position >= 0 ? static_cast<const char*>(mList.data[position].t2) : nullptr;
}

int32_t UIEliminationTeamSelect::ProfileSlotOf(int32_t row) const {
    UserManager* users = Users();
    return users != nullptr ? users->GetSlotByProfileName(mRows[row].mProfileName) : UserManager::kNoSlot;
}

void UIEliminationTeamSelect::RefreshCharacter(int32_t cursor) {
    // Cursor 0 means the row in sp0 and any other value the row in sp1. The row itself is not a
    // parameter, so a caller that wants a certain row has to put it into one of these first.
    const int32_t row = cursor == 0 ? sp0 : sp1;
    UIExternScrollMenuIterator* it = TeamIterator(row);
    // A Done item has no golfer, so its panel is put back to the load-profile entry, as for an
    // empty row at the end of this method.
    if (!IsTeammateRow(row)) {
        it->ActivateItem(mLoadUserEntry, 0);
        Call("HasSelectedNothing");
        return;
    }
    ElimTeammate_t& t = mRows[row];
    // A row waiting for a profile to load can have neither flag set for a golfer, so both profile
    // flags must be clear before the row is treated as a roster golfer.
    if (t.mGolfer != kNoGolfer && t.mIsProfile == 0 && t.mAwaitingProfile == 0) {
        const int32_t position = RosterPositionOf(t.mGolfer);
        if (position >= 0) it->ActivateItem(position, 0);
        Call(t.mReady != 0 ? "IsReady" : "HasSelectedPanel");
        UpdatePlayerInfo(cursor);
        return;
    }
    if (t.mIsProfile != 0 || t.mAwaitingProfile != 0) {
        const int32_t slot = ProfileSlotOf(row);
        if (slot == UserManager::kNoSlot) {
            // A name no slot carries would point past the profile entries: nothing changes.
            Diag_Printf("team select: no profile slot carries the name \"%.31s\"; row %d is left as it is",
                        t.mProfileName, static_cast<int>(row));
            return;
        }
        const int32_t position = mFirstProfileEntry + slot;
        UICharItem* e = mList.At(position);
        UserInfo* profile = Users()->GetTeamUserInfoSlot(slot, 0, 0);
        if (e != nullptr && profile != nullptr) {
            e->id = -2;
            SetEntryTexts(position, profile->GetPersonaNamePtr(0), "");
            CharSel_SetProfileRatings(e, profile);
            e->lk = IsTeamPlayerAvailable(position) || t.mReady != 0 ? 0 : 2;
            it->ActivateItem(position, 0);
        }
        // Whichever of the two flags led here, the row now counts as a profile row and its wait is
        // over.
        t.mIsProfile = 1;
        UpdatePlayerInfo(cursor);
        t.mAwaitingProfile = 0;
        Call(t.mReady != 0 ? "IsReady" : "HasSelectedPanel");
        RecomputeRosterLocks();
        return;
    }
    it->ActivateItem(mLoadUserEntry, 0);
    Call("HasSelectedNothing");
}

void UIEliminationTeamSelect::SetTeammateName(int32_t row, const char* name) {
    const Num team(TeamOf(row));
    const Num within(RowInTeam(row));
    Call("SetTeammateName", team.text, within.text, name != nullptr ? name : Locale_GetString("UI_Empty"));
}

void UIEliminationTeamSelect::SetupTeamLists() {
    // RefreshCharacter works from the cursors, so they are moved through all rows of both teams
    // and put back afterwards. They are restored before the movie is told to reset its own cursor.
    const int32_t saved0 = sp0, saved1 = sp1;
    for (int32_t k = 0; k < kRowsPerTeam; ++k) {
        sp0 = k;
        sp1 = k + kRowsPerTeam;
        RefreshCharacter(0);
        RefreshCharacter(1);
        for (int32_t team = 0; team < 2; ++team) {
            const int32_t row = k + team * kRowsPerTeam;
            // Rows that are not confirmed are labelled empty, even if a golfer has been picked for
            // them.
            const char* name = mRows[row].mReady != 0 ? GetTeammateName(row) : nullptr;
            SetTeammateName(row, name);
        }
    }
    Call("SetTeammateName", "0", "Done", Locale_GetString("UI_Done"));
    Call("SetTeammateName", "1", "Done", Locale_GetString("UI_Done"));
    sp0 = saved0;
    sp1 = saved1;
    Call("ChangeTeammate", "0", "0", "reset");
    Call("ChangeTeammate", "1", "1", "reset");
    char title[64];
    for (int32_t team = 0; team < 2; ++team) {
        std::snprintf(title, sizeof title, "%s", Locale_GetString("UI_Team"));
        // Teams count from 0 in the code and from 1 on the screen, so team 0 replaces the token
        // with 1.
        Locale_SubstToken(title, static_cast<int32_t>(sizeof title), "<#>", "%d", static_cast<int>(team + 1));
        const Num t(team);
        Call("SetTeamText", t.text, title);
    }
}

bool UIEliminationTeamSelect::IsTeamReady(int32_t team) const {
    for (int32_t k = 0; k < kRowsPerTeam; ++k) {
        const ElimTeammate_t& t = mRows[team * kRowsPerTeam + k];
        // One confirmed row with a golfer or a profile is enough for the team to be accepted. The
        // other rows may stay empty; the hand-over passes over them.
        if (t.mReady != 0 && ((t.mGolfer != kNoGolfer && t.mIsProfile == 0) || t.mIsProfile != 0))
            return true;
    }
    return false;
}

void UIEliminationTeamSelect::RefreshButtonHints(bool clear) {
    if (clear) ClearHelp();
    const bool rowValid = IsTeammateRow(sp0);
    // The hint depends on the cursor's row first: neither being edited nor holding a chosen golfer
    // gives "vtsp". While editing, a chosen golfer at either cursor decides between the other two.
    const bool editing = rowValid && mRows[sp0].mEditing != 0;
    const bool golfer = rowValid && mRows[sp0].mGolferChosen != 0;
    const bool anyGolfer = golfer || (IsTeammateRow(sp1) && mRows[sp1].mGolferChosen != 0);
    if (!editing && !golfer)
        Help("vtsp");
    else if (!anyGolfer)
        Help("ElNB");
    else
        Help("ElTS");
}

void UIEliminationTeamSelect::UpdateListOptions(int32_t row) {
    if (!IsTeammateRow(row)) return;
    Call("TextSwing", Locale_GetString(CharSel_SwingStyleKey(mRows[row].mSwingStyle)));
    Call("TextPutt", Locale_GetString(CharSel_PuttStyleKey(mRows[row].mPuttStyle)));
    Call("UpdateListOptions");
}

void UIEliminationTeamSelect::DropTeammateAction(int32_t row, int32_t team, int32_t, int32_t controllerStage,
                                                 int32_t force) {
    // An accepted team is locked, so its rows cannot be emptied until the acceptance is taken
    // back. A row without a chosen golfer is left alone without a sound unless force is set.
    const bool accepted = (mActiveTeam == 0 ? dt0 : dt1) != 0;
    if (!IsTeammateRow(row) || accepted) {
        Sound(kSoundRefused);
        return;
    }
    ElimTeammate_t& t = mRows[row];
    if (t.mGolferChosen == 0 && force == 0) return;
    t.mIsProfile = 0;
    t.mAwaitingProfile = 0;
    t.mGolfer = kNoGolfer;
    t.mEditing = 0;
    t.mGolferChosen = 0;
    t.mControllerChosen = 0;
    t.mReady = 0;
    // A dropped ready teammate gives up its hand-over record, so its profile is free for other rows.
    SelectedPlayer_Free(&mHandOver[row]);
    Sound(kSoundAccepted);
    // In the controller and confirm stages the controller pictures are on show, so they are taken
    // down before the panel is emptied.
    if (controllerStage != 0) {
        Call("HasSelectedPanel");
        Call("HideAllControllers");
    }
    t.mIterator->ActivateItem(mLoadUserEntry, 0);
    Call("HasSelectedNothing");
    (void)team;
    SetTeammateName(row, nullptr);
    RefreshButtonHints(true);
}

void UIEliminationTeamSelect::ShowController(const ElimTeammate_t& t) {
    // AddController gets no argument and cr is the movie's view of the controller, so it has to be
    // set before the call.
    cr = t.mPlayController;
    Call("AddController");
}

void UIEliminationTeamSelect::ToggleControllers() {
    for (int32_t k = 0; k < kRows; ++k) {
        const ElimTeammate_t& t = mRows[k];
        cr = t.mPlayController;
        // The movie's numbering has one more place between the teams than the rows here. With
        // eight rows a team, row 7 is sent as 7 and row 8 as 9.
        const Num which(k < kRowsPerTeam ? k : k + 1);
        Call("ToggleControllerForTeammate", which.text, "current",
             t.mReady != 0 || t.mControllerChosen != 0 ? "1" : "0");
    }
}

// ---- input ------------------------------------------------------------------------------------------------

int32_t UIEliminationTeamSelect::HandleInput(int32_t button) {
    // A hidden screen answers 1 and does not act on the button, while a button it has looked at
    // gives 0.
    if (mHidden != 0) return 1;
    ap = mActiveTeam;
    apl = 0;
    mt = 0;
    // The row is read once, because a movie call made by a handler can write sp0 while the button
    // is still being handled.
    const int32_t r = sp0;
    if (r < kTeam1Done || r >= kRows) {
        Diag_Printf("team select: the cursor row %d is not a row or a Done item; the press is ignored",
                    static_cast<int>(r));
        return 0;
    }
    if (IsTeammateRow(r)) as = mRows[r].mShirt;
    // A confirmed row keeps mEditing set, so mReady must be tested as well to bring it back to the
    // lineup. Otherwise the stage follows from the flags: no golfer yet, then no controller yet,
    // then waiting for confirmation.
    const bool lineup = !IsTeammateRow(r) || mRows[r].mEditing == 0 || mRows[r].mReady != 0;
    if (lineup)
        HandleLineup(button, r);
    else if (mRows[r].mGolferChosen == 0)
        HandleGolferStage(button, r);
    else if (mRows[r].mControllerChosen == 0)
        HandleControllerStage(button, r);
    else
        HandleConfirmStage(button, r);
    // Handlers just raise this flag, so the shirts are redrawn once for a button, after the row
    // has its final shirt in as.
    if (mRefreshShirts != 0) {
        if (IsTeammateRow(r)) as = mRows[r].mShirt;
        Call("ToggleShirts");
        mRefreshShirts = 0;
    }
    return 0;
}

void UIEliminationTeamSelect::MoveTeammate(int32_t r, int32_t to, const char* step) {
    // The row and its hand-over record share one index and must move together, or a profile would
    // be held under the wrong row. Both rows have to be in the same team, since the iterator
    // pointer is swapped along with the rest.
    const ElimTeammate_t moved = mRows[r];
    mRows[r] = mRows[to];
    mRows[to] = moved;
    const SelectedPlayer_t handOver = mHandOver[r];
    mHandOver[r] = mHandOver[to];
    mHandOver[to] = handOver;
    SetTeammateName(r, GetTeammateName(r));
    SetTeammateName(to, GetTeammateName(to));
    const Num team(ap);
    Call("ChangeTeammate", "0", team.text, step);
    sp0 = to;  // the movie moves its cursor with the teammate and writes it back
    // Reads the row from sp0, so it has to come after the cursor has been moved to the new place.
    RefreshCharacter(0);
    mRefreshShirts = 1;
    ToggleControllers();
}

void UIEliminationTeamSelect::AcceptTeam(int32_t team, bool accept) {
    // The Done item doubles as the way back: after accepting it reads "Edit", after taking the
    // acceptance back it reads "Done" again.
    const char* t = team == 0 ? "0" : "1";
    (team == 0 ? dt0 : dt1) = accept ? 1 : 0;
    Call("ChangeTeamAcceptStatus", t, accept ? "true" : "false");
    Call("SetTeammateName", t, "Done", Locale_GetString(accept ? "UI_Edit" : "UI_Done"));
}

void UIEliminationTeamSelect::Leave() {
    // The game's user pointers are put back before the screen hides, so what follows does not go
    // on with the ones used here.
    if (Users() != nullptr) Users()->RestoreGameUserInfoPointers();
    Hide();
    ClearHelp();
}

void UIEliminationTeamSelect::StartEditing(int32_t r) {
    ElimTeammate_t& t = mRows[r];
    t.mEditing = 1;
    // A confirmed row goes back to the golfer stage but keeps its golfer and controller as a
    // starting point. A row that was not confirmed starts with controller 0.
    if (t.mReady != 0) {
        t.mReady = 0;
        t.mControllerChosen = 0;
        t.mGolferChosen = 0;
    } else {
        t.mPlayController = 0;
    }
    // Giving up the record at the start makes the row's own profile available again, so the player
    // can choose and confirm the same one.
    SelectedPlayer_Free(&mHandOver[r]);
    const Num team(ap);
    Call("SetMenuItemEditStatus", "0", team.text, "edit");
    Call("HasSelectedPanel");
    t.mIterator->ActivateItem(t.mIterator->mActiveIndex, 0);
    Sound(kSoundAccepted);
    RefreshButtonHints(true);
}

void UIEliminationTeamSelect::EndEditingEmpty(int32_t r) {
    // Backing out of a row before a golfer is chosen: the editing ends and the row is left empty.
    ElimTeammate_t& t = mRows[r];
    t.mEditing = 0;
    t.mIsProfile = 0;
    t.mAwaitingProfile = 0;
    t.mGolfer = kNoGolfer;
    t.mGolferChosen = 0;
    t.mControllerChosen = 0;
    t.mReady = 0;
    SelectedPlayer_Free(&mHandOver[r]);
    const Num team(ap);
    Call("SetMenuItemEditStatus", "0", team.text, "normal");
    t.mIterator->ActivateItem(mLoadUserEntry, 0);
    Call("HasSelectedNothing");
    SetTeammateName(r, nullptr);
    Sound(kSoundAccepted);
    RefreshButtonHints(true);
}

void UIEliminationTeamSelect::HandleLineup(int32_t button, int32_t r) {
    // While the active team is accepted, its rows cannot be swapped, emptied or edited; Cross then
    // takes the acceptance back.
    const bool activeAccepted = (mActiveTeam == 0 ? dt0 : dt1) != 0;
    const Num team(ap);
    switch (button) {
        case kRight:
        case kLeft:
        case kDown:
        case kUp:
            if (button == kRight) {
                if (mActiveTeam != 0) return;
                Call("ChangeTeammate", "0", "1", "0");
                mActiveTeam = 1;
            } else if (button == kLeft) {
                if (mActiveTeam != 1) return;
                Call("ChangeTeammate", "0", "0", "0");
                mActiveTeam = 0;
            } else {
                // Up and down do not change sp0 here. The movie moves its cursor and writes the
                // new row back, and the refresh below depends on that.
                Call("ChangeTeammate", "0", team.text, button == kDown ? "1" : "-1");
            }
            RefreshCharacter(0);
            mRefreshShirts = 1;
            Sound(kSoundMoved);
            RefreshButtonHints(true);
            return;
        case kR1:
        case kL1: {
            const bool up = button == kR1;
            // A teammate stays within its team: with eight rows a team, row 8 cannot move up to
            // row 7, because it is the first row of team 1. The limits also keep MoveTeammate's
            // two rows on one iterator.
            const bool allowed = IsTeammateRow(r) && !activeAccepted &&
                                 (up ? RowInTeam(r) != 0 : RowInTeam(r) != kRowsPerTeam - 1);
            if (!allowed) {
                Sound(kSoundRefused);
                return;
            }
            MoveTeammate(r, up ? r - 1 : r + 1, up ? "-1" : "1");
            return;
        }
        case kTriangle:
            Sound(kSoundAccepted);
            // On a Done item Triangle first takes back that team's acceptance and leaves the
            // screen only when there is none. On a teammate's row it leaves at once.
            if (r == kTeam0Done || (r < 0 && mActiveTeam == 0 && dt0 != 0)) {
                if (dt0 != 0)
                    AcceptTeam(0, false);
                else
                    Leave();
            } else if (r == kTeam1Done || (r < 0 && mActiveTeam == 1 && dt1 != 0)) {
                if (dt1 != 0)
                    AcceptTeam(1, false);
                else
                    Leave();
            } else {
                Leave();
            }
            return;
        case kSquare:
            DropTeammateAction(r, TeamOf(r), 0, 0, 0);
            return;
        case kCross: {
            if (r < 0 || activeAccepted) {
                bool changed = false;
                // The second test is an else, so an acceptance made here is not taken back by the
                // same press. With dt0 at 0 and a ready row, Cross on Done sets it to 1; the next
                // Cross sets it back to 0.
                if (r == kTeam0Done && dt0 == 0 && IsTeamReady(0)) {
                    AcceptTeam(0, true);
                    changed = true;
                } else if (mActiveTeam == 0 && dt0 != 0) {
                    AcceptTeam(0, false);
                    changed = true;
                }
                if (r == kTeam1Done && dt1 == 0 && IsTeamReady(1)) {
                    AcceptTeam(1, true);
                    changed = true;
                } else if (mActiveTeam == 1 && dt1 != 0) {
                    AcceptTeam(1, false);
                    changed = true;
                }
                // Both flags can be set here just after the second team is accepted, because Cross
                // on a team that was already accepted clears its flag first. The course select is
                // opened before the lineup is handed over and the callback runs.
                if (dt0 != 0 && dt1 != 0) {
                    ClearHelp();
                    GameManager* games = GameMgr();
                    if (games != nullptr && games->GetGameMode() != nullptr)
                        games->GetGameMode()->SelectHoleSet(0);
                    gUICourseSelect.Show();
                    ContinueToNextScreen();
                }
                Sound(changed ? kSoundAccepted : kSoundRefused);
                return;
            }
            StartEditing(r);
            return;
        }
        case kCircle:
            if (IsTeammateRow(r) && mRows[r].mGolferChosen != 0) Call("ShowStats");
            return;
        default:
            return;
    }
}

void UIEliminationTeamSelect::HandleGolferStage(int32_t button, int32_t r) {
    ElimTeammate_t& t = mRows[r];
    const int32_t position = CurrentPosition(r);
    UICharItem* e = CurrentEntry(r);
    switch (button) {
        case kSquare:
            DropTeammateAction(r, TeamOf(r), 0, 0, 0);
            break;
        case kTriangle:
            EndEditingEmpty(r);
            break;
        case kRight:
        case kLeft: {
            Sound(kSoundMoved);
            if (button == kRight)
                SelectNextPlayer(r);
            else
                SelectPrevPlayer(r);
            // The entry is fetched again because browsing has moved the active index; e still
            // points at the old one. The golfer must be stored before ShirtPass, which compares it
            // with the other rows.
            const UICharItem* now = CurrentEntry(r);
            t.mGolfer = now != nullptr && RosterPositionOf(now->id) >= 0 ? now->id : kNoGolfer;
            UpdatePlayerInfo(0);
            t.mShirt = ShirtPass(r, t.mShirt);
            mRefreshShirts = 1;
            break;
        }
        case kCross:
        case kStart:
            if (button == kStart) {
                // START changes the shirt of a roster golfer.
                if (e == nullptr || e->id < 0) break;
                Sound(kSoundMoved);
                t.mIterator->ActivateItem(position, 0);
                t.mShirt = ShirtPass(r, t.mShirt + 1);
                mRefreshShirts = 1;
                break;
            }
            if (e == nullptr) break;
            // The choice is finished by the load screen, not here. mAwaitingProfile marks the row
            // until RefreshCharacter finds its profile, and mGolferChosen stays 0, so the player
            // is still in this stage on return.
            if (position == mLoadUserEntry) {
                Sound(kSoundAccepted);
                t.mIsProfile = 0;
                ClearHelp();
                UserManager* users = Users();
                const int32_t player =
                    users != nullptr ? users->GetUserCurrPlayerNbr(users->GetNextEmptyUserNumber()) : 0;
                gUILoadProfile.ShowLoadProfile(nullptr, player, 6);
                t.mAwaitingProfile = 1;
                t.mGolfer = kNoGolfer;
            } else if (e->lk <= 0 && e->id != -3) {
                Sound(kSoundAccepted);
                // The pad that made the choice becomes the row's controller, and the next stage
                // can change it.
                t.mPlayController = ZifControllerListener::GetActiveController();
                t.mGolferChosen = 1;
                t.mAwaitingProfile = 0;
                Call("HasSelectedPlayer");
                t.mGolfer = RosterPositionOf(e->id) >= 0 ? e->id : kNoGolfer;
                // The position is checked too, because a profile that plays a roster character
                // carries that golfer's id instead of -2.
                const bool profile = e->id == -2 || IsProfilePosition(position);
                if (profile) {
                    const int32_t slot = position - mFirstProfileEntry;
                    t.mIsProfile = 1;
                    t.mTeamMemberIndex = 0;
                    // The row remembers the profile by name, not by slot. Later lookups, the
                    // availability test and the lineup all go by this name.
                    std::snprintf(t.mProfileName, sizeof t.mProfileName, "%s", SlotUserName(slot));
                    UserManager* users = Users();
                    UserInfo* team = users != nullptr ? users->GetTeamUserInfoSlot(slot, 0, 0) : nullptr;
                    // A profile brings its own swing and putt styles; the global ones stand in
                    // when it has no team record, and roster golfers use them in every case.
                    t.mSwingStyle = team != nullptr ? team->mSwingMechanic : GLOBALS_GetGlobalSwingStyle();
                    t.mPuttStyle = team != nullptr ? team->mPuttMechanic : GLOBALS_GetGlobalPuttStyle();
                } else {
                    t.mIsProfile = 0;
                    t.mSwingStyle = GLOBALS_GetGlobalSwingStyle();
                    t.mPuttStyle = GLOBALS_GetGlobalPuttStyle();
                }
                SetTeammateName(r,
                                profile ? static_cast<const char*>(e->t1) : static_cast<const char*>(e->t2));
                ShowController(t);
                UpdateListOptions(r);
            } else {
                Sound(kSoundRefused);
            }
            // Runs after every Cross, even a refused one, so the next stage starts on the
            // controller row.
            t.mOptionRow = 0;
            slo = 0;
            break;
        case kCircle:
            if (position != mLoadUserEntry) Call("ShowStats");
            break;
        case kAllFocus:
            // The pointer moves in steps of 20 while golfers are browsed and 50 in the controller
            // stage; LocalCurrentMenuItemHandleMouseInput passes the value on.
            mSliderStep = 20;
            SetCurrentMenuItemGetsAllFocus(true);
            break;
        default:
            break;
    }
}

void UIEliminationTeamSelect::HandleControllerStage(int32_t button, int32_t r) {
    ElimTeammate_t& t = mRows[r];
    // The computer is stored as -1. It has no swing or putt rows to visit, so up and down do
    // nothing for it.
    const bool human = t.mPlayController >= 0;
    auto changed = [&] {
        UpdateListOptions(r);
        ShowController(t);
        Sound(kSoundMoved);
    };
    switch (button) {
        case kDown:
        case kUp: {
            if (!human) break;
            // DOWN: controller, swing, putt; the putt row is left out with the two-hand swing. UP the other
            // way.
            const bool twoHand = t.mSwingStyle == 3;
            static const int32_t kDownFrom[3] = {1, 2, 0};
            static const int32_t kUpFrom[3] = {2, 0, 1};
            const int32_t from = t.mOptionRow >= 0 && t.mOptionRow <= 2 ? t.mOptionRow : 0;
            int32_t to = button == kDown ? kDownFrom[from] : kUpFrom[from];
            // With the two-hand swing the putt row is stepped over: down from the swing row goes
            // to the controller row instead of 2, and up from the controller row goes to the swing
            // row.
            if (twoHand && to == 2) to = button == kDown ? 0 : 1;
            t.mOptionRow = to;
            slo = to == 0 ? 0 : to == 1 ? 2 : 1;  // the movie numbers the swing row 2 and the putt row 1
            changed();
            break;
        }
        case kRight:
        case kLeft: {
            const bool right = button == kRight;
            if (t.mOptionRow == 0) {
                // 0, 1, 2, 3, the computer, 0, ...: controllers that are not there are skipped; the computer
                // is always offered.
                static const int32_t kCycle[5] = {0, 1, 2, 3, -1};
                // A controller that is not in the table counts as the computer's place, so the
                // walk still starts from a defined position.
                int32_t at = 4;
                for (int32_t i = 0; i < 5; ++i)
                    if (kCycle[i] == t.mPlayController) at = i;
                for (int32_t step = 0; step < 5; ++step) {
                    // Adding 4 modulo 5 is one step back. With pads 0 and 2 present, right from 0
                    // tests 1, skips it and takes 2; left from 0 lands on the computer.
                    at = (at + (right ? 1 : 4)) % 5;
                    if (kCycle[at] == -1 || Input_bDoesPadExist(kCycle[at])) break;
                }
                t.mPlayController = kCycle[at];
                Call("EnableSwing", t.mPlayController >= 0 ? "1" : "0");
            } else if (t.mOptionRow == 1) {
                const bool remote = t.mPlayController >= 0 && Input_GetControllerType(t.mPlayController) == 1;
                int32_t& s = t.mSwingStyle;
                // The two-hand swing (3) is offered only on a two-hand controller and brings its own putt;
                // leaving it sets the standard putt.
                const int32_t before = s;
                // Without a two-hand controller, right goes 0, 1, 2, 0 and left from 0 gives 2.
                // With one, 3 comes between 2 and 0 in both directions.
                if (right)
                    s = s == 0 ? 1 : s == 1 ? 2 : s == 2 && remote ? 3 : 0;
                else
                    s = s == 1 ? 0 : s == 2 ? 1 : s == 3 ? 2 : remote ? 3 : 2;
                if (s == 3)
                    t.mPuttStyle = 3;
                else if (before == 3)
                    t.mPuttStyle = 1;
            } else {
                int32_t& p = t.mPuttStyle;
                // Adding 2 modulo 3 steps back, so left from 0 gives 2. The putt that belongs to
                // the two-hand swing is fixed and does not take part.
                if (p != 3) p = right ? (p + 1) % 3 : (p + 2) % 3;
            }
            changed();
            break;
        }
        case kTriangle:
            // Back to the golfer stage. The golfer stays as it was, so the iterator is activated
            // again on the same entry.
            t.mGolferChosen = 0;
            Call("HasSelectedPanel");
            Call("HideAllControllers");
            t.mIterator->ActivateItem(t.mIterator->mActiveIndex, 0);
            Sound(kSoundAccepted);
            mRefreshShirts = 1;
            break;
        case kSquare:
            DropTeammateAction(r, TeamOf(r), 0, 1, 0);
            break;
        case kCross:
            Sound(kSoundAccepted);
            // HandleInput sends the next button to the confirm stage because of this flag.
            t.mControllerChosen = 1;
            Call("HasSelectedController");
            ShowController(t);
            break;
        case kCircle:
            if (CurrentPosition(r) != mLoadUserEntry) Call("ShowStats");
            break;
        case kAllFocus:
            mSliderStep = 50;
            SetCurrentMenuItemGetsAllFocus(true);
            break;
        default:
            break;
    }
}

void UIEliminationTeamSelect::HandleConfirmStage(int32_t button, int32_t r) {
    ElimTeammate_t& t = mRows[r];
    const int32_t position = CurrentPosition(r);
    switch (button) {
        case kCross: {
            // Compares with the hand-over records of all rows. This row gave up its own in
            // StartEditing, so a match means that another row has confirmed the same profile.
            if (!IsTeamPlayerAvailable(position)) {
                Sound(kSoundRefused);
                break;
            }
            // From here HandleInput treats the row as part of the lineup again, although mEditing
            // is still set.
            t.mReady = 1;
            Call("IsReady");
            const Num team(ap);
            Call("SetMenuItemEditStatus", "0", team.text, "normal");
            SelectedPlayer_t& h = mHandOver[r];
            // From now on this record marks the profile as taken. A roster golfer gets an empty
            // name and member index -1, so he blocks no profile.
            h.listEntry = position;
            const char* name = IsProfilePosition(position) ? SlotUserName(position - mFirstProfileEntry) : "";
            SelectedPlayer_SetName(&h, name);
            h.teamMemberIndex = name[0] != 0 ? 0 : -1;
            h.shirt = t.mShirt;
            Sound(kSoundAccepted);
            RefreshButtonHints(true);
            break;
        }
        case kTriangle:
            // Steps back one stage, with the golfer still chosen, so the controller and styles can
            // be changed again.
            t.mControllerChosen = 0;
            Call("HasSelectedPlayer");
            ShowController(t);
            Sound(kSoundAccepted);
            break;
        case kSquare:
            DropTeammateAction(r, TeamOf(r), 0, 1, 0);
            break;
        case kCircle:
            if (position != mLoadUserEntry) Call("ShowStats");
            break;
        default:
            break;
    }
}

// ---- hand-over --------------------------------------------------------------------------------------------

void UIEliminationTeamSelect::ContinueToNextScreen() {
    if (mDoneCallback == nullptr) return;
    ElimLineupManager* lineups = ElimLineupManager::GetSingletonPtr();
    if (lineups != nullptr) {
        lineups->ResetLineup();
        // Rows are taken in turn from both teams: row 0 of team 0, row 0 of team 1, then row 1 of
        // each. Rows that are not confirmed leave no gap in the lineup.
        for (int32_t k = 0; k < kRowsPerTeam; ++k) {
            for (int32_t team = 0; team < 2; ++team) {
                const ElimTeammate_t& t = mRows[team * kRowsPerTeam + k];
                if (t.mReady == 0) continue;
                // This screen stores the computer as -1, and the lineup expects its own constant.
                const PlayerCtrl_t controller =
                    t.mPlayController == -1 ? kPlayerCtrlComputer : t.mPlayController;
                if (t.mGolfer != kNoGolfer) {
                    lineups->AddGolferToLineup(team, t.mGolfer, static_cast<int8_t>(t.mShirt), controller,
                                               nullptr, t.mSwingStyle, t.mPuttStyle);
                } else {
                    CrapGolferDescriptor descriptor{};
                    // Copies the full width of the descriptor's name, so mProfileName must be at
                    // least as large. The terminator is then set by hand, which limits the name to
                    // 31 characters.
                    std::memcpy(descriptor.name, t.mProfileName, sizeof descriptor.name);
                    descriptor.name[31] = 0;
                    descriptor.index = t.mTeamMemberIndex;
                    lineups->AddGolferToLineup(team, kNoGolfer, 0, controller, &descriptor, t.mSwingStyle,
                                               t.mPuttStyle);
                }
            }
        }
    }
    // Runs even when there is no lineup manager, so the flow goes on to the next step in either
    // case.
    mDoneCallback();
}

// ---- pointer and focus ------------------------------------------------------------------------------------

int32_t UIEliminationTeamSelect::LocalCurrentMenuItemHandleMouseInput(float x, float y) {
    return StandardSliderAdjustment(x, y, mSliderStep);
}

int32_t UIEliminationTeamSelect::HandleMouseInput(float x, float y) {
    if (mHidden != 0) return 1;
    const int32_t r = sp0;
    const bool lineup = !IsTeammateRow(r) || mRows[r].mEditing == 0 || mRows[r].mReady != 0;
    if (lineup) {
        // The pointer has to be over one of the two panels; anywhere else the cursor stays where
        // it is.
        int32_t team = -1;
        for (int32_t k = 0; k < 2 && team < 0; ++k) {
            char path[48];
            std::snprintf(path, sizeof path, "ielts.twoPlayers.m%d", static_cast<int>(k));
            if (UIMouseOverFlashItem(path, x, y, 0.0f, 0, kFlashItemTopLeft)) team = k;
        }
        if (team < 0) return 0;
        if (team != mActiveTeam) {
            // Changing teams goes through HandleInput, so the pointer causes the same movie calls,
            // refresh and sound as the button.
            HandleInput(team == 1 ? kRight : kLeft);
            ZifControllerListener::DoRollOverRumble();
        }
        // The row under the pointer: rows 0-7, then the Done item (8).
        int32_t target = -1;
        for (int32_t k = 0; k <= kRowsPerTeam && target < 0; ++k) {
            char path[64];
            if (k < kRowsPerTeam)
                std::snprintf(path, sizeof path, "ielts.twoPlayers.team%d.menuItem%d", static_cast<int>(team),
                              static_cast<int>(k));
            else
                std::snprintf(path, sizeof path, "ielts.twoPlayers.team%d.menuItemDone",
                              static_cast<int>(team));
            if (UIMouseOverFlashItem(path, x, y, 0.0f, 0, kFlashItemTopLeft)) target = k;
        }
        // Reads sp0 again instead of using r, because a change of team above may have moved the
        // cursor. A Done item counts as the place after the last row.
        const int32_t current = sp0 < 0 ? kRowsPerTeam : RowInTeam(sp0);
        if (target < 0 || target == current) return 0;
        // The movie moves the cursor one row a press and writes it back.
        const int32_t presses = target > current ? target - current : current - target;
        // From row 2 to the Done item, place 8, this makes six presses down. It relies on the
        // movie writing sp0 back after each of them.
        for (int32_t i = 0; i < presses; ++i) HandleInput(target > current ? kDown : kUp);
        ZifControllerListener::DoRollOverRumble();
        return 0;
    }
    ElimTeammate_t& t = mRows[r];
    // The pointer can pick an option row in the controller stage alone, and just for a human
    // player, as with the up and down buttons.
    if (t.mGolferChosen == 0 || t.mControllerChosen != 0 || t.mPlayController < 0) return 0;
    const int32_t team = TeamOf(r);
    int32_t row = -1;
    char path[48];
    std::snprintf(path, sizeof path, "ielts.twoPlayers.m%d.mSwing", static_cast<int>(team));
    if (t.mSwingStyle != 3 && UIMouseOverFlashItem(path, x, y, 0.0f, 0, kFlashItemTopLeft)) row = 1;
    std::snprintf(path, sizeof path, "ielts.twoPlayers.m%d.mPutt", static_cast<int>(team));
    if (row < 0 && UIMouseOverFlashItem(path, x, y, 0.0f, 0, kFlashItemTopLeft)) row = 2;
    std::snprintf(path, sizeof path, "ielts.twoPlayers.m%d.cBack", static_cast<int>(team));
    // Tested last, so where the items overlap the swing or putt row wins over the controller row.
    if (row < 0 && UIMouseOverFlashItem(path, x, y, 0.0f, 0, kFlashItemTopLeft)) row = 0;
    if (row < 0 || row == t.mOptionRow) return 0;
    t.mOptionRow = row;
    // The same renumbering as for the buttons: the movie has the swing row as 2 and the putt row
    // as 1.
    slo = row == 0 ? 0 : row == 1 ? 2 : 1;
    UpdateListOptions(r);
    ShowController(t);
    return 0;
}

void UIEliminationTeamSelect::LooseFocus(uint32_t) {
    Call("UnloadIconsForFaceMold");
    // Guarded so that losing focus twice hides the movie clip once, and HandleInput and
    // HandleMouseInput ignore input from here on.
    if (mHidden == 0) {
        mHidden = 1;
        Movie().SetInt("ielts._visible", 0);
    }
}

void UIEliminationTeamSelect::RegainFocus(uint32_t signature) {
    UserManager* users = Users();
    // Coming back from the course select, the user pointers for round 1 are restored before
    // anything below reads profiles.
    if (signature == ZifSignature("csel") && users != nullptr) users->RestoreUserInfoPointersForRound(1);
    if (mHidden != 0) {
        mHidden = 0;
        Movie().SetInt("ielts._visible", 1);
    }
    Call("PreloadIcons");
    // The chiron does not change any choice, so after it the pictures are loaded again and the
    // rows are left as they are.
    if (signature == gUIChiron.GetSignature()) return;
    RefreshCharacter(0);
    const char* chosen = gUILoadProfile.m_pnText != nullptr ? gUILoadProfile.m_pnText : "";
    if (signature == ZifSignature("prof") && chosen != nullptr && chosen[0] != 0 && users != nullptr) {
        // A freshly loaded profile may sit in a slot whose entry was still empty, so the profile
        // entries are rebuilt before the iterator is moved to it.
        InitTeamPlayersCharSelArray();
        const int32_t slot = users->GetSlotByProfileName(chosen);
        if (slot == UserManager::kNoSlot) {
            Diag_Printf("team select: no profile slot carries the chosen name \"%.31s\"; the cursor stays",
                        chosen);
        } else {
            // Shows the loaded profile without choosing it. The player still has to press Cross,
            // which stores its name and styles in the row.
            TeamIterator(sp0)->ActivateItem(mFirstProfileEntry + slot, 0);
            RecomputeRosterLocks();
            UpdatePlayerInfo(0);
            Call("HasSelectedPanel");
        }
    }
    ToggleControllers();
}
