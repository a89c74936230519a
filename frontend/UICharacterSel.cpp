/*
 * Runs golfer selection for up to four panels, each passing through the stages panel chosen,
 * golfer chosen, controller chosen and ready. HandleInput drives these stages for controller 0 and
 * then redraws the panel through UpdatePanel. The panels share one golfer list, and each has its
 * own iterator as a cursor into it. Fixed players come before the panels, so panel p is player p +
 * mOf in selectedPlayers and in the style settings. The commit copies the choices to the round and
 * the game globals, then opens the next screen or calls the done callback.
 */
#include "frontend/UICharacterSel.h"

#include <cstdio>
#include <cstring>

#include "audio/Gaud.h"
#include "career/GameModeDriver.h"
#include "career/PasswordManager.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/Locale.h"
#include "createplayer/FEManager.h"
#include "frontend/UICharBio.h"
#include "frontend/UILoadProfile.h"
#include "frontend/FE_Options.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UIChiron.h"
#include "frontend/UICourseSelect.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GolferStats.h"
#include "platform/base/Diag.h"
#include "savegame/SavedGameTask.h"
#include "ui/UI_ComponentManager.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifStreamSupport.h"

// Indexed by player, not by panel: panel p writes record p + mOf, so the records below mOf belong
// to the fixed players.
SelectedPlayer_t selectedPlayers[4] = {{-1, {}, -1, -1}, {-1, {}, -1, -1}, {-1, {}, -1, -1}, {-1, {}, -1, -1}};


namespace {

constexpr const char* kTarget = "iCharSel";
constexpr const char* kHelpBox = "_root.iTbox";
constexpr const char* kInactiveLabel = "ia";
constexpr const char* kEmpty = "";
constexpr int32_t kNoSlot = UserManager::kNoSlot;

// The ratings' attributes, in the order of the entry's rating words.
constexpr int32_t kRatingStats[10] = {0, 1, 4, 3, 9, 10, 7, 6, 11, 5};

FrontEndMovie& Movie() { return *gFrontEndMovie; }
void Call(const char* function) { Movie().Call(function, kTarget); }
void ClearHelp() { Movie().Call("ClearHelpText", kHelpBox, ""); }
void ShowHelp(const char* key) { Movie().Call("ShowControllerHelpText", kHelpBox, key); }

int32_t* Ratings(UICharItem& e) { return e.ratings; }

// Leaves out 34-39, so 55 ids pass: 0-33 and 40-60. From golfer 40 on, a golfer's list position is
// therefore 6 lower than the id.
bool IsRosterId(int32_t id) { return id >= 0 && id <= 60 && !(id >= 34 && id <= 39); }

// A rating of a roster attribute: the base value rounded to tens, one more at the top level.
int32_t RosterRating(int8_t base, int8_t level) { return (int32_t{base} + 5) / 10 + (level == 4 ? 1 : 0); }

UserManager* Users() { return USERMgr(); }

// Gives an empty text for a missing profile so that callers can compare the name without a null
// test.
const char* UserNameOf(UserInfo* profile) { return profile != nullptr ? profile->GetUserName() : kEmpty; }

void SetSwing(int32_t style, int32_t player) { GLOBALS_SetSwingStyleOfPlayer(style, player); }
void SetPutt(int32_t style, int32_t player) { GLOBALS_SetPuttStyleOfPlayer(style, player); }

// Null for a style outside 0-3; SendStyleText then sends an empty text instead of looking up a
// key.
const char* SwingKey(int32_t style) {
    switch (style) {
        case 0: return "UI_SitDownSwing";
        case 1: return "UI_StandUpSwing_RH";
        case 2: return "UI_StandUpSwing_LH";
        case 3: return "UI_NunChuckSwing";
        default: return nullptr;
    }
}
const char* PuttKey(int32_t style) {
    switch (style) {
        case 0: return "UI_Easy";
        case 1: return "UI_Standard";
        case 2: return "UI_Adv";
        case 3: return "UI_NunChuckSwing";
        default: return nullptr;
    }
}
void SendStyleText(const char* function, const char* key) {
    Movie().Call(function, kTarget, key != nullptr ? Locale_GetString(key) : kEmpty);
}

}  // namespace

// One row per panel, copied into the iterators by Init. The function for a single item differs per
// panel, while the one for the whole list is shared.
const CharSelUpdateRow gUICharSelUpdateList[UICharacterSel::kPanels] = {
    {&gUICharacterSel.mIterators[0], 0, "UpdateMenuItem0", "UpdateMenuItems"},
    {&gUICharacterSel.mIterators[1], 0, "UpdateMenuItem1", "UpdateMenuItems"},
    {&gUICharacterSel.mIterators[2], 0, "UpdateMenuItem2", "UpdateMenuItems"},
    {&gUICharacterSel.mIterators[3], 0, "UpdateMenuItem3", "UpdateMenuItems"},
};

// ---- Construction, binding and opening -----------------------------------------------------------------

UICharacterSel::UICharacterSel() {
    for (int32_t p = 0; p < kPanels; ++p) mPanels[p].mIterator = &mIterators[p];
    ValueType* t = gCharSelVars;
    // n runs through the table, so the order of the rows below is the order in the table. Init
    // passes kVariables as its length, which has to match the rows written here.
    int32_t n = 0;
    static constexpr const char* kAi[4] = {"m0ai", "m1ai", "m2ai", "m3ai"};
    static constexpr const char* kI[4] = {"m0i", "m1i", "m2i", "m3i"};
    static constexpr const char* kN[4] = {"m0n", "m1n", "m2n", "m3n"};
    // The callbacks get only the subscriber, not a panel number, so each panel needs a function of
    // its own that passes its number on.
    static constexpr ZifVariableNotify kStart[4] = {&CharMenu0_StartUpdate_func, &CharMenu1_StartUpdate_func,
                                                   &CharMenu2_StartUpdate_func, &CharMenu3_StartUpdate_func};
    static constexpr ZifVariableNotify kNext[4] = {&CharMenu0_UpdateNextElement_func, &CharMenu1_UpdateNextElement_func,
                                                  &CharMenu2_UpdateNextElement_func, &CharMenu3_UpdateNextElement_func};
    for (int32_t p = 0; p < kPanels; ++p) {
        t[n++] = ValueType{kAi[p], &mIterators[p].mCurrentItem, kZifVarInt32, {}, {}, 0};
        t[n++] = ValueType{kI[p], &mIterators[p].mUpdateTrigger, kZifVarInt32, kStart[p], {}, 1};
        t[n++] = ValueType{kN[p], &mIterators[p].mMoreItems, kZifVarInt32, {}, kNext[p], 0};
    }
    // The item variables are bound to the list's current element and not to an entry, so one set
    // of rows serves the lists of all panels.
    UICharItem& c = mList.current;
    t[n++] = ValueType{"t1", &c.t1, kZifVarTextPointer32, {}, {}, 0};
    t[n++] = ValueType{"lb", &c.lb, kZifVarTextPointer32, {}, {}, 0};
    t[n++] = ValueType{"t2", &c.t2, kZifVarTextPointer32, {}, {}, 0};
    t[n++] = ValueType{"id", &c.id, kZifVarInt32, {}, {}, 0};
    t[n++] = ValueType{"idx", &c.idx, kZifVarInt32, {}, {}, 0};
    t[n++] = ValueType{"lk", &c.lk, kZifVarInt32, {}, {}, 0};
    t[n++] = ValueType{"cP", &c.ratings[0], kZifVarInt32, {}, {}, 0};
    t[n++] = ValueType{"cB", &c.ratings[1], kZifVarInt32, {}, {}, 0};
    t[n++] = ValueType{"cA", &c.ratings[2], kZifVarInt32, {}, {}, 0};
    t[n++] = ValueType{"cSt", &c.ratings[3], kZifVarInt32, {}, {}, 0};
    t[n++] = ValueType{"cap", &c.ratings[4], kZifVarInt32, {}, {}, 0};
    // The table departs from the order of the rating words here: "cSp" is word 6, filled from
    // attribute 7, and "cR" is word 5, filled from attribute 10.
    t[n++] = ValueType{"cSp", &c.ratings[6], kZifVarInt32, {}, {}, 0};
    t[n++] = ValueType{"cR", &c.ratings[5], kZifVarInt32, {}, {}, 0};
    t[n++] = ValueType{"cPu", &c.ratings[7], kZifVarInt32, {}, {}, 0};
    t[n++] = ValueType{"cL", &c.ratings[8], kZifVarInt32, {}, {}, 0};
    t[n++] = ValueType{"cM", &c.ratings[9], kZifVarInt32, {}, {}, 0};
    t[n++] = ValueType{"cr", &mCr, kZifVarInt32, {}, {}, 0};
    t[n++] = ValueType{"pc", &mPc, kZifVarInt32, {}, {}, 0};
    t[n++] = ValueType{"np", &mNp, kZifVarInt32, {}, {}, 0};
    t[n++] = ValueType{"ap", &mAp, kZifVarInt32, {}, {}, 0};
    t[n++] = ValueType{"as", &mAs, kZifVarInt32, {}, {}, 0};
    t[n++] = ValueType{"ct", &mCt, kZifVarInt32, {}, {}, 0};
    t[n++] = ValueType{"mt", &mMt, kZifVarInt32, {}, {}, 0};
    t[n++] = ValueType{"of", &mOf, kZifVarInt32, {}, {}, 0};
    t[n++] = ValueType{"slo", &mSlo, kZifVarInt32, {}, {}, 0};
    t[n++] = ValueType{"lico", &mLico, kZifVarInt32, {}, {}, 0};
}

void UICharacterSel::Init() {
    for (int32_t p = 0; p < kPanels; ++p) {
        UIExternScrollMenuIterator& it = mIterators[p];
        it.mItems = &mList;
        mPanels[p].mIterator = &it;
        mPanels[p].mShirt = 0;
        it.mLoopingKind = 1;
        it.mTarget = kTarget;
    }
    for (const CharSelUpdateRow& row : gUICharSelUpdateList) {
        row.iterator->mItemFunction = row.itemFunction;
        row.iterator->mAllItemsFunction = row.allItemsFunction;
    }
    mHideLoadUser = 0;
    mRestrictToProfile = 0;
    mProfileGolferFilter = 0;
    mProfileName[0] = 0;
    mTotalPlayers = mOf + mNp;
    mStaticTable = gCharSelVars;
    mStaticCount = kVariables;
    ZifScreenSubscriber::Init();
    mSlo = 0;
    mAs = 0;
    mCt = 1;
}

// While mQuickPlayAllGolfers is set, IsDisplayablePlayer hides list position 1. Closing clears it
// so that the next opening shows that golfer again.
void UICharacterSel::Close() {
    mQuickPlayAllGolfers = 0;
    ZifScreenSubscriber::Close();
}

// Makes the fixed players and panels fit four players. mOf is corrected first because the limit
// for mNp depends on it: with 1 fixed player and 4 panels, mNp becomes 3. As mOf is at most 3
// afterwards, there is room for at least one panel.
void UICharacterSel::ClampCounts() {
    if (mOf < 0 || mOf > 3) {
        Diag_Printf("character select: %d fixed players is not 0-3; none are fixed", mOf);
        mOf = 0;
    }
    if (mNp < 1 || mNp + mOf > kPanels) {
        const int32_t np = mNp < 1 ? 1 : kPanels - mOf;
        Diag_Printf("character select: %d panels with %d fixed players do not fit four players; %d panels", mNp, mOf,
                    np);
        mNp = np;
    }
}

// Opens the screen inside the normal flow, with no fixed players, no profile limit and no done
// callback, so the commit goes on to the next screen by itself. The number of panels is not set
// here: mNp must hold the wanted count before the call.
void UICharacterSel::Show() {
    // A commit repoints the user infos for its round. They are restored before this screen reads
    // the profiles again.
    if (Users()->IsRoundRedirected()) Users()->RestoreUserInfoPointersForRound(1);
    mStatsShown = 0;
    mProfileGolferFilter = 0;
    mRestrictToProfile = 0;
    mHideLoadUser = 0;
    for (SelectedPlayer_t& r : selectedPlayers) SelectedPlayer_Free(&r);
    mDoneCallback = nullptr;
    mOf = 0;
    ClampCounts();
    Users()->ResetUsersValidStatus();
    mMt = 0;
    ZifScreenSubscriber::Show();
    ShowHelp(mNp == 1 ? "CSel" : "vtsp");
}

// Opens the screen for a caller that wants control back through doneCallback. A non-empty
// profileName limits the list to that profile and hides the load entry; golferFilter counts only
// in that case. The records of the fixed players are kept, so the caller can fill them beforehand.
void UICharacterSel::ShowOutOfFlow(int32_t players, int32_t fixedPlayers, void (*doneCallback)(),
                                   const char* profileName, uint8_t golferFilter) {
    if (Users()->IsRoundRedirected()) Users()->RestoreUserInfoPointersForRound(1);
    mStatsShown = 0;
    mLico = 0;
    if (profileName != nullptr && profileName[0] != 0) {
        std::snprintf(mProfileName, sizeof mProfileName, "%.32s", profileName);
        mHideLoadUser = 1;
        mRestrictToProfile = 1;
        mProfileGolferFilter = golferFilter;
    } else {
        mProfileName[0] = 0;
        mHideLoadUser = 0;
        mRestrictToProfile = 0;
        mProfileGolferFilter = 0;
    }
    ShowHelp("vtsp");
    mDoneCallback = doneCallback;
    mOf = fixedPlayers;
    mNp = players;
    ClampCounts();
    // Runs after ClampCounts, so mOf is 0-3 and a valid index. Records below it are the fixed
    // players' and stay.
    for (int32_t i = mOf; i < 4; ++i) SelectedPlayer_Free(&selectedPlayers[i]);
    mMt = 0;
    ZifScreenSubscriber::Show();
}

// Puts the panels back to their first stage before the opening sequence runs. A single panel
// counts as chosen from the start, since there is no other to pick. With every controller set to
// -1, the sequence step can seat controller 0 afresh.
void UICharacterSel::BuildCustomOpenScreenSequence() {
    for (int32_t p = 0; p < mNp; ++p) ResetPanel(p);
    if (mNp == 1) mPanels[0].mPanelChosen = 1;
    for (int32_t& c : mControllerPanel) c = -1;
    mSequence.AddToSequence(Handle(), &ShowCharSelSequence_func, nullptr);
}

// The order matters: the total must be known before the list is built, because the check for
// profiles already taken walks that many records, and the list must exist before controller 0
// joins, because joining redraws the panel from it.
TZifSequenceStatus UICharacterSel::ShowCharSelSequence_func(IZifSubscriberBase*, bool, void*) {
    UICharacterSel& s = gUICharacterSel;
    s.mAp = 0;
    s.mTotalPlayers = s.mOf + s.mNp;
    s.RefreshCharSelArray();
    s.AddControllerToPanel(0, 0);
    return kZifSequenceAtOnce;
}

// ---- The panel lists' pull ---------------------------------------------------------------------------------

void UICharacterSel::StartUpdate(int32_t panel) { mIterators[panel].StartUpdate(); }
void UICharacterSel::UpdateNextElement(int32_t panel) { mIterators[panel].UpdateNextElement(); }
void UICharacterSel::CharMenu0_StartUpdate_func(IZifSubscriber*) { gUICharacterSel.StartUpdate(0); }
void UICharacterSel::CharMenu1_StartUpdate_func(IZifSubscriber*) { gUICharacterSel.StartUpdate(1); }
void UICharacterSel::CharMenu2_StartUpdate_func(IZifSubscriber*) { gUICharacterSel.StartUpdate(2); }
void UICharacterSel::CharMenu3_StartUpdate_func(IZifSubscriber*) { gUICharacterSel.StartUpdate(3); }
void UICharacterSel::CharMenu0_UpdateNextElement_func(IZifSubscriber*) { gUICharacterSel.UpdateNextElement(0); }
void UICharacterSel::CharMenu1_UpdateNextElement_func(IZifSubscriber*) { gUICharacterSel.UpdateNextElement(1); }
void UICharacterSel::CharMenu2_UpdateNextElement_func(IZifSubscriber*) { gUICharacterSel.UpdateNextElement(2); }
void UICharacterSel::CharMenu3_UpdateNextElement_func(IZifSubscriber*) { gUICharacterSel.UpdateNextElement(3); }

// Gives -1 for a panel outside the range and for a cursor outside the list, such as while the list
// is empty. Callers test the position or the entry they get from it.
int32_t UICharacterSel::CurrentPosition(int32_t panel) {
    if (panel < 0 || panel >= kPanels) return -1;
    const int32_t i = mIterators[panel].mActiveIndex;
    return i >= 0 && i < mList.count ? i : -1;
}

UICharItem* UICharacterSel::CurrentEntry(int32_t panel) { return mList.At(CurrentPosition(panel)); }

void UICharacterSel::ActivatePosition(int32_t panel, int32_t position) {
    if (panel >= 0 && panel < kPanels) mIterators[panel].ActivateItem(position, 1);
}

// ---- Panels ----------------------------------------------------------------------------------------------

void UICharacterSel::ResetPanel(int32_t p) {
    CharSelPanel_t& pan = mPanels[p];
    // The panel starts with the controller that is active now; choosing the panel or a golfer sets
    // it again.
    pan.mPlayController = ZifControllerListener::GetActiveController();
    pan.mOptionRow = 0;
    mSlo = 0;
    pan.mJoined = pan.mPanelChosen = pan.mGolferChosen = pan.mControllerChosen = pan.mReady = 0;
    // Shirts are numbered 0-3 like the panels, so panels start in different shirts.
    pan.mShirt = p;
    ActivatePosition(p, mLoadUserEntry);
    for (int32_t& c : mControllerPanel)
        if (c == p) c = -1;
}

// Seats controller c on a panel. Returns 0 when it got one by this call, 1 when it already had one
// and 2 when it gets none. HandleInput goes on only after a 1, so the press that joins a panel has
// no other effect.
int32_t UICharacterSel::AddControllerToPanel(int32_t c, uint8_t takeOver) {
    if (c < 0 || c >= kPanels) {
        Diag_Printf("character select: controller %d is not 0-3; it takes no panel", c);
        return 2;
    }
    if (mControllerPanel[c] != -1) return 1;
    for (int32_t p = 0; p < mNp; ++p) {
        CharSelPanel_t& pan = mPanels[p];
        if (pan.mJoined) continue;
        pan.mJoined = 1;
        // A ready panel has settled who plays it, so a joining controller becomes its owner but
        // not its player.
        if (!pan.mReady) pan.mPlayController = c;
        pan.mOwnerController = c;
        mControllerPanel[c] = p;
        if (mNp == 1) pan.mPanelChosen = 1;
        // UpdatePanel makes the panel it draws the active one. The old values are put back so that
        // a joining controller does not pull the focus to its panel.
        const int32_t ap = mAp, cr = mCr;
        UpdatePanel(p, c);
        mAp = ap;
        mCr = cr;
        return 0;
    }
    // With a single panel already joined, further controllers share it and its owner stays the
    // same.
    if (mNp == 1) {
        mControllerPanel[c] = 0;
        return 0;
    }
    // With no panel free, a lower-numbered controller may displace the highest-numbered seated
    // one, but not from a panel that is chosen and not yet ready. If controllers 1 and 3 hold the
    // two panels and controller 0 arrives, h is 3 and controller 0 gets that panel; controller 3
    // goes back to -1.
    if (takeOver) {
        int32_t h = -1;
        for (int32_t d = 0; d < kPanels; ++d)
            if (mControllerPanel[d] != -1) h = d;
        for (int32_t p = mNp - 1; p >= 0 && h >= 0; --p) {
            CharSelPanel_t& pan = mPanels[p];
            if ((!pan.mPanelChosen || pan.mReady) && pan.mOwnerController > c && pan.mOwnerController == h) {
                mControllerPanel[h] = -1;
                mControllerPanel[c] = p;
                pan.mOwnerController = c;
                UpdatePanel(p, c);
                return 0;
            }
        }
    }
    return 2;
}

// Moves controller c to newPanel. If another controller d sits there, the two change places: with
// 0 on panel 0 and 1 on panel 1, moving 0 to the right leaves 0 on panel 1 and 1 on panel 0. When
// both panels are the same, only the option row is reset.
int32_t UICharacterSel::SelectPanel(int32_t newPanel, int32_t oldPanel, int32_t c) {
    mPanels[oldPanel].mOptionRow = 0;
    mSlo = 0;
    if (newPanel != oldPanel) {
        int32_t d = -1;
        bool oldShared = false;
        for (int32_t k = 0; k < kPanels; ++k) {
            if (k == c) continue;
            if (mControllerPanel[k] == newPanel && d == -1) d = k;
            if (mControllerPanel[k] == oldPanel) oldShared = true;
        }
        // The panel left behind stays joined only if another controller is on it; a swap below
        // joins it again for d.
        mPanels[oldPanel].mJoined = oldShared ? 1 : 0;
        CharSelPanel_t& pan = mPanels[newPanel];
        pan.mJoined = 1;
        mControllerPanel[c] = newPanel;
        pan.mOwnerController = c;
        UpdatePanel(newPanel, c);
        if (d != -1) {
            mControllerPanel[d] = oldPanel;
            mPanels[oldPanel].mOwnerController = d;
            mPanels[oldPanel].mJoined = 1;
            mCr = d;
            UpdatePanel(oldPanel, d);
        }
    }
    mCr = c;
    return newPanel;
}

// Redraws panel p for controller c. The movie functions called here get no panel number, so the
// shared variables for panel, shirt and controllers are set first, and they keep these values
// afterwards. Callers that only want a redraw must save and restore mAp and mCr themselves.
void UICharacterSel::UpdatePanel(int32_t p, int32_t c, uint8_t) {
    CharSelPanel_t& pan = mPanels[p];
    mAp = p;
    mAs = pan.mShirt;
    mCr = c;
    mPc = pan.mPlayController;
    // Rebuilds the profile entries on each redraw, so that profiles loaded or changed in the
    // meantime show. This also clears their lock values and ratings, which is why UpdatePlayerInfo
    // has to come after it.
    InitTeamPlayersCharSelArray();
    // A chosen panel of another controller is left as drawn. The stages are tested from last to
    // first because the flags add up: a ready panel still has its earlier flags set.
    if (!pan.mPanelChosen || c == pan.mOwnerController || mNp == 1) {
        if (pan.mReady) {
            Call(pan.mJoined ? "IsReadyHighlight" : "IsReady");
        } else if (pan.mControllerChosen) {
            Call("HasSelectedController");
        } else if (pan.mGolferChosen) {
            Call("HasSelectedPlayer");
        } else if (pan.mPanelChosen) {
            Call("HasSelectedPanel");
            Call("HideAllControllers");
            // The shirt change is sent once per change: the flag is set by whoever picks a shirt
            // and dropped here.
            if (mShirtsDirty) {
                mShirtsDirty = 0;
                Call("ToggleShirts");
            }
        } else {
            Call("HasSelectedNothing");
        }
    }
    if (IsProfileEntry(CurrentPosition(p))) Movie().SetInt("iCharSel.panel.changeShirtBut._alpha", 0);
    if (!pan.mJoined) Call("PanelIsInActive");
    else if (!pan.mPanelChosen) Call("PanelIsActive");
    UpdatePlayerInfo();
}

// ---- The golfer list -----------------------------------------------------------------------------------------

void UICharacterSel::FillRosterEntry(UICharItem& e, int32_t golfer) {
    const GolferData_t* g = GolferStats::GetGolferStats(golfer);
    int32_t* r = Ratings(e);
    // For an id without golfer data the entry gets empty texts and zero ratings, so no text
    // pointer is left null.
    if (g == nullptr) {
        e.t1 = kEmpty;
        e.t2 = kEmpty;
        for (int32_t k = 0; k < 10; ++k) r[k] = 0;
        return;
    }
    e.t1 = g->lastName;
    e.t2 = g->nickname;
    // The level is the attribute's own. A base of 87 at level 4 gives 92 / 10 = 9, plus 1 is 10; a
    // base of 84 at a lower level gives 8.
    for (int32_t k = 0; k < 10; ++k) r[k] = RosterRating(g->displayAttr[kRatingStats[k]], g->attrLevel[kRatingStats[k]]);
}

// Uses the same attribute order as the roster, but takes the profile's display values as they
// come, without rounding.
void UICharacterSel::FillProfileRatings(UICharItem& e, const UserInfo* profile) {
    int32_t* r = Ratings(e);
    for (int32_t k = 0; k < 10; ++k) r[k] = profile->GetTotalStatDisplayValue(kRatingStats[k]);
}

// Builds the whole list. With 55 roster golfers the layout is: roster at 0-54, the load entry at
// 55, the four profile entries at 56-59 and the reserved entry at 60. Other methods work from
// these stored positions, so the order of the appends is part of the contract.
void UICharacterSel::RefreshCharSelArray() {
    if (mNp == 4 && GameMgr()->GetGameData()->GetTeamPlay()) Call("EnableTeams");
    int32_t count = 0;
    for (int32_t id = 0; id <= 60; ++id)
        if (IsRosterId(id)) ++count;
    for (int32_t p = 0; p < kPanels; ++p) {
        mList.vSetNbrElems(count + 2);
        mList.vSetNbrElems(0);
        // The cursors go back to the start while the list is empty, so that none keeps a position
        // from an earlier filling.
        mIterators[p].mActiveIndex = 0;
        mIterators[p].ListReset();
    }
    mList.vSetNbrElems(count);
    int32_t pos = 0;
    for (int32_t id = 0; id <= 60; ++id) {
        if (!IsRosterId(id)) continue;
        UICharItem* e = mList.At(pos);
        if (e == nullptr) break;
        *e = UICharItem{};
        e->idx = pos;
        // The movie function gets only its target, so the golfer's id is left in a movie variable
        // before the call.
        Movie().SetInt("iCharSel.golferTempYeah", id);
        Call("AddGolferPicsToArray");
        const GolferData_t* g = GolferStats::GetGolferStats(id);
        e->id = g != nullptr ? g->golferIndex : id;
        e->lb = kInactiveLabel;
        FillRosterEntry(*e, id);
        ++pos;
    }
    // Adds one entry at the end and returns its position. The list is enlarged first, since the
    // new entry can be fetched only once it counts as part of the list.
    const auto append = [&](int32_t id, const char* t1, const char* t2) {
        const int32_t at = mList.count;
        mList.vSetNbrElems(at + 1);
        UICharItem* e = mList.At(at);
        if (e != nullptr) {
            *e = UICharItem{};
            e->id = id;
            e->lb = kInactiveLabel;
            e->t1 = t1;
            e->t2 = t2;
        }
        return at;
    };
    mLoadUserEntry = append(-1, Locale_GetString("UI_LoadUser"), kEmpty);
    // The four profile entries must stay next to each other, because a profile's slot is its
    // position minus mFirstProfileEntry. Their texts are placeholders that
    // InitTeamPlayersCharSelArray replaces further down.
    mFirstProfileEntry = append(-3, "INIT", "TEST");
    for (int32_t s = 1; s < 4; ++s) mLastProfileEntry = append(-3, "INIT", "TEST");
    mReservedEntry = append(-3, Locale_GetString("UI_LoadUser"), "TEST");
    RecomputeRosterLocks();
    Call("PreloadIcons");
    InitTeamPlayersCharSelArray();
    // The cursors are set last: the range of a restricted list is known only once the profile
    // entries have been filled.
    for (int32_t p = 0; p < kPanels; ++p) ActivatePosition(p, mRestrictToProfile ? mProfileRangeFirst : 0);
}

// Sets the lock of each roster entry: 0 is free, 1 is locked. A golfer is free through the
// password, through the general availability or through any one present profile, so a golfer
// unlocked in one profile is free for every panel. The loop ends before the load entry, so the
// profile entries keep their own lock values.
void UICharacterSel::RecomputeRosterLocks() {
    const bool password = PasswordManager::IsPasswordEntered(PASSWORD_TYPE_0);
    for (int32_t i = 0; i < mList.count && i < mLoadUserEntry; ++i) {
        UICharItem* e = mList.At(i);
        if (e->id < 0) continue;
        bool free = password || GolferStats::GetGolferAvailable(e->id);
        for (int32_t s = 0; s < 4 && !free; ++s) {
            UserInfo* u = GetUserInfo(static_cast<unsigned char>(s));
            free = u != nullptr && u->mPresent && u->IsGolferAvailable(e->id);
        }
        e->lk = free ? 0 : 1;
    }
}

// Refills the four profile entries from the user slots. An entry with id -3 is empty and one with
// id -2 holds a profile. It also finds the range of a restricted list, fills the records of fixed
// players and marks the profiles in use, so it depends on mOf, selectedPlayers and the positions
// set by RefreshCharSelArray.
void UICharacterSel::InitTeamPlayersCharSelArray() {
    mProfileRangeFirst = mProfileRangeLast = -1;
    UserManager* users = Users();
    for (int32_t s = 0; s < 4; ++s) {
        const int32_t position = mFirstProfileEntry + s;
        UICharItem* e = IsProfileEntry(position) ? mList.At(position) : nullptr;
        if (e == nullptr) continue;
        UserInfo* own = users->GetUserInfoSlot(s, 0);
        UserInfo* team = users->GetTeamUserInfoSlot(s, 0, 0);
        // When this holds, team is not null either: own is not null, and it is either the same
        // object or team was tested. The uses of team below rely on that.
        bool shown = own != nullptr && own->mPresent && (own == team || (team != nullptr && team->mValid));
        if (mRestrictToProfile) {
            if (own == nullptr || std::strcmp(own->GetUserName(), mProfileName) != 0) shown = false;
            if (shown && mProfileGolferFilter) {
                const int32_t type = team->GetGolferType();
                // The filter keeps golfer types 24-33 and those from 40 up; a profile playing
                // golfer 12 is treated as empty.
                shown = type >= 40 || (type >= 24 && type <= 33);
            }
        }
        *e = UICharItem{};
        e->lb = kInactiveLabel;
        if (!shown) {
            e->id = -3;
            e->t1 = Locale_GetString("UI_LoadUser");
            e->t2 = "EMPTY";
            continue;
        }
        if (mRestrictToProfile) {
            // The range spans the first to the last shown entry. Stepping through a restricted
            // list wraps at these two positions.
            if (mProfileRangeFirst == -1 || position < mProfileRangeFirst) mProfileRangeFirst = position;
            if (position > mProfileRangeLast) mProfileRangeLast = position;
        }
        e->id = -2;
        // A profile with its own character shows its persona name and its own ratings. One that
        // plays a licensed or fantasy golfer shows that golfer's name and ratings, with the user
        // name as the second text.
        if (!team->IsCharacterLicensedOrFantasy()) {
            e->t1 = team->GetPersonaNamePtr(0);
            e->t2 = kEmpty;
            FillProfileRatings(*e, team);
        } else {
            FillRosterEntry(*e, team->GetGolferType());
            e->t2 = team->GetUserName();
        }
    }
    if (mRestrictToProfile) {
        // In a restricted list the panels' records are emptied on each rebuild; the commit writes
        // record 0 itself.
        for (int32_t i = mOf; i < 4; ++i) SelectedPlayer_Free(&selectedPlayers[i]);
    } else {
        for (int32_t p = 0; p < mOf && p < 4; ++p) {
            SelectedPlayer_t& r = selectedPlayers[p];
            // A fixed player whose record already names a team member is kept. The others are
            // filled from their user info, or left without a profile if it has no name.
            if (r.teamMemberIndex >= 0) continue;
            UserInfo* u = users->GetUserInfo(p);
            r.listEntry = -1;
            r.shirt = -1;
            if (u != nullptr && u->GetUserName()[0] != 0) {
                std::snprintf(r.profileName, sizeof r.profileName, "%s", u->GetUserName());
                r.teamMemberIndex = u->mTeamMemberIndex;
            } else {
                r.profileName[0] = 0;
                r.teamMemberIndex = -1;
            }
        }
    }
    // Comes last because the records may just have changed.
    MarkSelectedProfilesValid();
}

// Derives the valid marks from the records alone: all marks are cleared, then the slot of each
// named profile is marked. Records without a name are skipped, and a name that no slot carries is
// only logged. It must run again whenever a record changes.
void UICharacterSel::MarkSelectedProfilesValid() {
    UserManager* users = Users();
    users->ResetUsersValidStatus();
    for (int32_t i = 0; i < 4; ++i) {
        const SelectedPlayer_t& r = selectedPlayers[i];
        if (r.profileName[0] == 0) continue;
        const int32_t slot = users->GetSlotByProfileName(r.profileName);
        if (slot == kNoSlot) {
            Diag_Printf("character select: no slot carries the profile \"%.31s\" of player %d; none is marked valid",
                        r.profileName, i);
            continue;
        }
        if (UserInfo* own = users->GetUserInfoSlot(slot, 0)) own->mValid = 1;
    }
}

// Completes the active panel's entry if it is a profile entry: golfer id, texts, ratings and lock.
// It works on mAp, so callers that want another panel set mAp first.
void UICharacterSel::UpdatePlayerInfo() {
    int32_t position = CurrentPosition(mAp);
    const bool profileEntry = IsProfileEntry(position);
    // For a cursor outside the profile entries the reserved entry is looked at instead.
    // RefreshCharSelArray gives it id -3, so the test for -2 ends the call and the roster entry
    // stays untouched.
    if (!profileEntry) position = mReservedEntry;
    UICharItem* e = mList.At(position);
    if (e == nullptr) return;
    if (e->id != -2 && !profileEntry) return;
    UserManager* users = Users();
    UserInfo* profile = nullptr;
    bool claimed = false;
    if (!profileEntry) {
        profile = users->GetUserInfo(mAp + mOf);
    } else {
        profile = users->GetTeamUserInfoSlot(position - mFirstProfileEntry, 0, 0);
        const int32_t player = mAp + mOf;
        if (profile != nullptr && player >= 0 && player < 4) {
            const SelectedPlayer_t& r = selectedPlayers[player];
            // Tells whether this panel's own player already holds the profile. The check further
            // down runs against every record, including this one, so without it a player would be
            // locked out by their own choice.
            claimed = r.teamMemberIndex == 0 && std::strcmp(profile->GetUserName(), r.profileName) == 0;
        }
    }
    if (profile == nullptr) return;
    // An empty profile slot keeps its placeholder.
    if (e->id == -3) return;
    if (profile->IsCharacterLicensedOrFantasy()) {
        const int32_t golfer = profile->GetGolferType();
        // The entry now carries the roster golfer's id although it is a profile entry. Code that
        // must tell the two apart has to ask for the position, not only for the id.
        e->id = golfer;
        e->idx = golfer;
        FillRosterEntry(*e, golfer);
        e->t2 = profile->GetUserName();
    } else {
        e->id = -2;
        e->t1 = profile->GetPersonaNamePtr(0);
        FillProfileRatings(*e, profile);
    }
    // Lock value 2 means that another player has the profile, as distinct from 1 for a locked
    // roster golfer. With two panels on the same profile, the second sees 2 once the first has
    // written its record.
    e->lk = IsTeamPlayerAvailable(position, -1) || claimed ? 0 : 2;
    ActivatePosition(mAp, position);
}

// Tells whether panel may take the entry. Only profile entries can be taken; roster golfers may be
// chosen more than once. A profile is taken when another player's record carries its name with
// member index 0. With panel -1 no record is left out of the search.
bool UICharacterSel::IsTeamPlayerAvailable(int32_t listIndex, int32_t panel) {
    if (!IsProfileEntry(listIndex)) return true;
    const int32_t slot = listIndex - mFirstProfileEntry;
    UserInfo* own = Users()->GetUserInfoSlot(slot, 0);
    const char* name = UserNameOf(own);
    // The panel's own record is its player's (panel + fixed players), not the record numbered like the panel.
    const int32_t ownRecord = panel >= 0 ? panel + mOf : -1;
    for (int32_t i = 0; i < mTotalPlayers && i < 4; ++i) {
        // With one fixed player, panel 0 writes record 1. So record 1 is skipped here and record 0
        // still blocks a profile.
        if (i == ownRecord) continue;
        const SelectedPlayer_t& r = selectedPlayers[i];
        // The test for an empty name keeps a record without a profile from matching a slot without
        // a name.
        if (r.teamMemberIndex == 0 && r.profileName[0] != 0 && std::strcmp(r.profileName, name) == 0) {
            if (i == panel && panel >= 0)
                Diag_Printf("character select: the profile \"%.31s\" is player %d's; panel %d (player %d) cannot take it",
                            name, i, panel, ownRecord);
            return false;
        }
    }
    return true;
}

// Decides which positions the cursor may stop on. The two stepping methods ask it for each
// candidate, so an entry refused here stays in the list but is passed over.
bool UICharacterSel::IsDisplayablePlayer(const UICharItem* entry, int32_t i) {
    if (entry == nullptr) return false;
    if (entry->id == -3 && i != mLoadUserEntry) return false;
    if (mRestrictToProfile && (i < mProfileRangeFirst || i > mProfileRangeLast)) return false;
    if (mHideLoadUser && i == mLoadUserEntry) return false;
    if (i == mReservedEntry) return false;
    if (mQuickPlayAllGolfers && i == 1) return false;
    return true;
}

// Moves the cursor to the next displayable entry. The walk ends at the latest where it began, so
// if nothing else can be shown the cursor stays. With 55 roster golfers and no profiles, position
// 54 leads to the load entry at 55; from there 56-60 are passed over and the cursor wraps to 0.
void UICharacterSel::SelectNextPlayer(int32_t p) {
    const int32_t start = CurrentPosition(p);
    if (start < 0) return;
    int32_t i = start;
    do {
        if (mRestrictToProfile && i == mProfileRangeLast) i = mProfileRangeFirst;
        else if (i >= mReservedEntry) i = 0;
        else ++i;
    } while (i != start && !IsDisplayablePlayer(mList.At(i), i));
    ActivatePosition(p, i);
    UpdatePlayerInfo();
}

// The way back wraps from 0 to the last profile entry, not to the reserved one behind it. With
// empty slots the walk passes over them and stops at the load entry.
void UICharacterSel::SelectPrevPlayer(int32_t p) {
    const int32_t start = CurrentPosition(p);
    if (start < 0) return;
    int32_t i = start;
    do {
        if (mRestrictToProfile && i == mProfileRangeFirst) i = mProfileRangeLast;
        else if (i <= 0) i = mLastProfileEntry;
        else --i;
    } while (i != start && !IsDisplayablePlayer(mList.At(i), i));
    ActivatePosition(p, i);
    UpdatePlayerInfo();
}

// Returns the first shirt from start on that no other chosen panel wears with the same golfer. If
// panel 0 has golfer 5 in shirt 0, panel 1 on golfer 5 gets shirt 1. An entry that is missing,
// locked or without a golfer id gets 0.
int32_t UICharacterSel::GetAnAvailableShirt(int32_t p, int32_t start) {
    const UICharItem* e = CurrentEntry(p);
    if (e == nullptr || e->lk != 0 || e->id < 0) return 0;
    // Four tries cover every shirt; when all four are worn the last try stands.
    int32_t shirt = start;
    for (int32_t tries = 0; tries < 4; ++tries, ++shirt) {
        // Callers pass the current shirt plus one to move on, so after shirt 3 the start is 4 and
        // wraps to 0.
        if (shirt > 3) shirt = 0;
        if (shirt < 0) shirt = 3;
        bool worn = false;
        for (int32_t q = 0; q < mNp && !worn; ++q) {
            // Panels that are not chosen yet do not count, as their shirts are not settled.
            if (q == p || !mPanels[q].mPanelChosen) continue;
            const UICharItem* other = CurrentEntry(q);
            worn = other != nullptr && other->id == e->id && mPanels[q].mShirt == shirt;
        }
        if (!worn) return shirt;
    }
    return shirt > 3 ? 0 : shirt;
}

// Tells whether the active panel may be played by the computer. It reads mAp, which must be the
// panel in question. Panel 0 is refused, so at least that one keeps a human player, and so are
// profiles with a golfer type from 61 up.
bool UICharacterSel::ComputerAllowed() {
    GameModeDriverManager* drivers = GMDriverMgr();
    void* out = nullptr;
    if (drivers != nullptr && drivers->GetGameModeDriver() != nullptr &&
        drivers->GetGameModeDriver()->QueryInterface(GM_DRIVER_TOUR, out))
        return false;
    GameModeBase* mode = GameMgr()->GetGameMode();
    if (mode == nullptr) return false;
    if (GM_SkillZoneTeeFlag()) return false;
    if (mode->IsCPUPlayerDisabled()) return false;
    if (mAp == 0) return false;
    if (IsProfileEntry(CurrentPosition(mAp))) {
        UserInfo* team = Users()->GetTeamUserInfoSlot(CurrentPosition(mAp) - mFirstProfileEntry, 0, 0);
        if (team != nullptr && team->GetGolferType() >= 61) return false;
    }
    return true;
}

int32_t UICharacterSel::StepController(int32_t current, int32_t direction) {
    // The cycle 0, 1, 2, 3, computer (-1), 0, ... as positions 0-4; one round at most.
    const bool computer = ComputerAllowed();
    int32_t at = current >= 0 && current <= 3 ? current : 4;
    for (int32_t step = 0; step < 5; ++step) {
        // Adding 5 keeps the sum from going negative: one step back from controller 0 is (0 - 1 +
        // 5) % 5 = 4, the computer. The fifth step lands on the start again, so a lone pad without
        // a computer option returns itself.
        at = (at + direction + 5) % 5;
        if (at == 4) {
            if (computer) return -1;
        } else if (mPadExists(at)) {
            return at;
        }
    }
    Diag_Printf("character select: no other controller or computer step; controller %d stays", current);
    return current;
}

int32_t UICharacterSel::NextAvailableController(int32_t controller) { return StepController(controller, 1); }
int32_t UICharacterSel::PreviousAvailableController(int32_t controller) { return StepController(controller, -1); }

// Picks the help line for the panel that controller 0 sits on. Only lock value 1 counts as locked
// here, so a profile taken by another player gets the same help as a free one.
void UICharacterSel::SetCharacterHelpText() {
    ClearHelp();
    const int32_t p = mControllerPanel[0];
    const int32_t position = CurrentPosition(p);
    const UICharItem* e = mList.At(position);
    if (e == nullptr) return;
    const bool loadUser = position == mLoadUserEntry;
    const bool locked = e->lk == 1;
    if (mNp == 1) {
        bool noGolfer = false;
        if (IsProfileEntry(position)) {
            UserInfo* team = Users()->GetTeamUserInfoSlot(position - mFirstProfileEntry, 0, 0);
            noGolfer = team != nullptr && team->GetGolferType() == 65;
        }
        ShowHelp(loadUser || noGolfer || locked ? "sel_adj_bck" : "CSel");
    } else {
        ShowHelp(loadUser || locked || mNp == 2 ? "sel_adj_bck" : "CSel2");
    }
}

// Sends the player's swing and putt styles as localized texts, then lets the movie redraw the
// rows. The styles are read from the globals, so they have to be set before this call.
void UICharacterSel::UpdateListOptions(int32_t p) {
    const int32_t player = p + mOf;
    SendStyleText("TextSwing", SwingKey(GLOBALS_GetSwingStyleOfPlayer(player)));
    SendStyleText("TextPutt", PuttKey(GLOBALS_GetPuttStyleOfPlayer(player)));
    Call("UpdateListOptions");
}

// ---- Input --------------------------------------------------------------------------------------------------

void UICharacterSel::CloseStatsView() {
    // "ShowStats" both opens and closes the view, so it may be sent only while the view is open.
    // HandleInput opens the view only with three or more panels.
    if (mStatsShown && mNp >= 3) Call("ShowStats");
    mStatsShown = 0;
}

// Moves controller 0 to the next panel in the direction of step, passing over panels that are
// chosen but not ready. With 3 panels, one step left of panel 0 is (0 - 1 + 3) % 3 = 2. If every
// other panel is busy, the search comes back to p and the controller stays.
void UICharacterSel::MovePanel(int32_t p, int32_t step) {
    CloseStatsView();
    Gaud_PlayUISound(0);
    int32_t target = p;
    for (int32_t k = 0; k < mNp; ++k) {
        target = (target + step + mNp) % mNp;
        if (target == p) break;
        const CharSelPanel_t& t = mPanels[target];
        if (!(t.mPanelChosen && !t.mReady)) break;
    }
    SelectPanel(target, p, 0);
}

// Stores the panel's choice in its player's record. From then on IsTeamPlayerAvailable sees the
// profile as taken. A roster golfer leaves an empty name and member index -1, which the other
// methods read as no profile.
void UICharacterSel::WriteRecord(int32_t p, int32_t position) {
    const int32_t player = p + mOf;
    if (player < 0 || player >= 4) return;
    SelectedPlayer_t& r = selectedPlayers[player];
    r.listEntry = position;
    r.shirt = mPanels[p].mShirt;
    UserInfo* own = IsProfileEntry(position) ? Users()->GetUserInfoSlot(position - mFirstProfileEntry, 0) : nullptr;
    if (own != nullptr && own->GetUserName()[0] != 0) {
        std::snprintf(r.profileName, sizeof r.profileName, "%s", own->GetUserName());
        r.teamMemberIndex = 0;
    } else {
        r.profileName[0] = 0;
        r.teamMemberIndex = -1;
    }
}

// Handles an accept on a golfer. The load entry opens the profile screen and the panel stays in
// this stage; RegainFocus later moves the cursor to the profile. A free roster golfer or a profile
// nobody else holds moves the panel on to the options. The swing and putt styles are set here, so
// the options start from the golfer's own values.
void UICharacterSel::ChooseGolfer(int32_t p, int32_t position, const UICharItem* e) {
    CharSelPanel_t& pan = mPanels[p];
    const int32_t player = p + mOf;
    if (position == mLoadUserEntry) {
        Gaud_PlayUISound(1);
        gUILoadProfile.ShowLoadProfile(nullptr, 0, mOf == 0 ? 158 : 156);
        ClearHelp();
        ShowHelp("sel_adj_bck");
    } else if (!IsProfileEntry(position) && e->id != -2) {
        if (e->lk == 0) {
            Gaud_PlayUISound(1);
            ClearHelp();
            ShowHelp("sel_adj_bck");
            // A roster golfer has no styles of its own and takes the global ones; a profile brings
            // its saved ones.
            SetSwing(GLOBALS_GetGlobalSwingStyle(), player);
            SetPutt(GLOBALS_GetGlobalPuttStyle(), player);
            pan.mPlayController = ZifControllerListener::GetActiveController();
            pan.mGolferChosen = 1;
        } else {
            Gaud_PlayUISound(2);
        }
    } else if (IsTeamPlayerAvailable(position, p)) {
        Gaud_PlayUISound(1);
        ClearHelp();
        ShowHelp("sel_adj_bck");
        UserInfo* team = IsProfileEntry(position)
                             ? Users()->GetTeamUserInfoSlot(position - mFirstProfileEntry, 0, 0)
                             : nullptr;
        int32_t swing = team != nullptr ? team->mSwingMechanic : GLOBALS_GetGlobalSwingStyle();
        int32_t putt = team != nullptr ? team->mPuttMechanic : GLOBALS_GetGlobalPuttStyle();
        // A profile's styles come from saved data: one outside the four styles plays the default.
        if (swing < 0 || swing > 3 || putt < 0 || putt > 3) {
            Diag_Printf("character select: the profile's swing style %d or putt style %d is not 0-3; the defaults play",
                        swing, putt);
            swing = GLOBALS_GetGlobalSwingStyle();
            putt = GLOBALS_GetGlobalPuttStyle();
        }
        SetSwing(swing, player);
        SetPutt(putt, player);
        pan.mPlayController = ZifControllerListener::GetActiveController();
        pan.mGolferChosen = 1;
    } else {
        Gaud_PlayUISound(2);
    }
    // The options open on the controller row, also after an earlier visit ended on another row.
    pan.mOptionRow = 0;
    mSlo = 0;
}

// Handles one press by controller 0. The panel's flags say which stage it is in, and the branches
// below follow that order. Triangle leads back and an accept leads on. At the end the panel is
// redrawn once, unless the press committed the selection.
int32_t UICharacterSel::HandleInput(int32_t button) {
    ZifStreamSupport* streams = ZIF::gZifStreamSupport;
    if ((streams != nullptr && streams->IsStreaming()) || button == 0) return 0;
    mCommitted = 0;
    mMt = 0;
    // Only a controller that already had a panel goes on; if it was seated or refused just now,
    // the press is used up.
    if (AddControllerToPanel(0, 1) != 1) return 0;
    const int32_t p = mControllerPanel[0];
    if (p < 0 || p >= mNp) return 0;
    const int32_t position = CurrentPosition(p);
    UICharItem* e = mList.At(position);
    // A panel without a current entry ignores the press.
    if (e == nullptr) {
        Diag_Printf("character select: panel %d has no current golfer; the press is ignored", p);
        return 0;
    }
    CharSelPanel_t& pan = mPanels[p];
    mCr = 0;
    mAp = p;
    mAs = pan.mShirt;
    const int32_t player = p + mOf;
    const bool accept = button == kCross || button == kStart;
    // options asks for the swing and putt texts to be sent after the redraw; committed prevents
    // the redraw.
    bool options = false;
    bool committed = false;

    if (!pan.mPanelChosen) {
        if (button == kTriangle) {
            ClearHelp();
            GM_SkillZoneTeeFlag() = 0;
            mQuickPlayAllGolfers = 0;
            Hide();
            Gaud_PlayUISound(1);
        } else if (button == kRight || button == kLeft) {
            MovePanel(p, button == kRight ? 1 : -1);
        } else if (accept) {
            ClearHelp();
            if (mNp == 2) ShowHelp("sel_adj_bck");
            else if (mNp >= 3) ShowHelp("CSel2");
            // Brings a profile entry up to date first, since the shirt search reads its id and
            // lock.
            UpdatePlayerInfo();
            pan.mPanelChosen = 1;
            pan.mShirt = GetAnAvailableShirt(p, 0);
            mShirtsDirty = 1;
            pan.mPlayController = ZifControllerListener::GetActiveController();
            pan.mOwnerController = 0;
            ActivatePosition(p, position);
            Gaud_PlayUISound(1);
        }
    } else if (!(pan.mOwnerController == 0 || mNp == 1 || pan.mReady)) {
        // The panel is being edited by another controller, so controller 0 can do no more here
        // than move away.
        if (button == kRight || button == kLeft) MovePanel(p, button == kRight ? 1 : -1);
    } else if (!pan.mGolferChosen) {
        const bool freeRoster = e->id >= 0 && e->lk == 0;
        if (button == kSquare) {
            // With one panel square opens the biography, with three or more it toggles the stats
            // view, and with two it does nothing.
            if (mNp == 1 && freeRoster) {
                Gaud_PlayUISound(1);
                gUICharBio.Show(e->id);
            } else if (position != mLoadUserEntry && e->lk != 1 && mNp >= 3) {
                mStatsShown = mStatsShown ? 0 : 1;
                Call("ShowStats");
            }
        } else if (button == kTriangle) {
            ClearHelp();
            Gaud_PlayUISound(1);
            pan.mPanelChosen = 0;
            // A lone panel has no panel stage to return to, so triangle leaves the screen.
            if (mNp == 1) {
                GM_SkillZoneTeeFlag() = 0;
                Hide();
            } else {
                ShowHelp("vtsp");
            }
        } else if (button == kRight || button == kLeft) {
            CloseStatsView();
            Gaud_PlayUISound(0);
            ZifControllerListener::DoRollOverRumble();
            if (button == kRight) SelectNextPlayer(p);
            else SelectPrevPlayer(p);
            // A new golfer means new possible clashes, so the search for a shirt starts at 0
            // again.
            pan.mShirt = GetAnAvailableShirt(p, 0);
            mShirtsDirty = 1;
            SetCharacterHelpText();
        } else if (accept) {
            // An open stats view takes the accept: the first press closes it and the second one
            // chooses the golfer.
            if (mStatsShown) CloseStatsView();
            else {
                ChooseGolfer(p, position, e);
                options = true;
            }
        } else if (button == kCircle) {
            if (freeRoster) {
                Gaud_PlayUISound(4);
                ActivatePosition(p, position);
                pan.mShirt = GetAnAvailableShirt(p, pan.mShirt + 1);
                mShirtsDirty = 1;
            } else {
                Gaud_PlayUISound(2);
            }
        } else if (button == kAllFocus) {
            SetCurrentMenuItemGetsAllFocus(true);
        }
    } else if (!pan.mControllerChosen) {
        const int32_t swing = GLOBALS_GetSwingStyleOfPlayer(player);
        const bool human = pan.mPlayController >= 0;
        if (button == kTriangle) {
            pan.mGolferChosen = 0;
            Gaud_PlayUISound(1);
            SetCharacterHelpText();
        } else if (button == kDown || button == kUp) {
            // A computer player has only the controller row, so up and down do nothing for it.
            if (human) {
                if (button == kDown) {
                    // Row 0 is the controller, 1 the swing and 2 the putt. The movie numbers the
                    // last two the other way round, so row 1 goes with mSlo 2 and row 2 with mSlo
                    // 1. Down runs 0, 1, 2, 0; with swing style 3 the putt is tied to the swing
                    // and its row is left out. Both values must change together.
                    if (pan.mOptionRow == 0) pan.mOptionRow = 1, mSlo = 2;
                    else if (pan.mOptionRow == 1) swing == 3 ? (pan.mOptionRow = 0, mSlo = 0) : (pan.mOptionRow = 2, mSlo = 1);
                    else pan.mOptionRow = 0, mSlo = 0;
                } else {
                    if (pan.mOptionRow == 0) swing == 3 ? (pan.mOptionRow = 1, mSlo = 2) : (pan.mOptionRow = 2, mSlo = 1);
                    else if (pan.mOptionRow == 1) pan.mOptionRow = 0, mSlo = 0;
                    else pan.mOptionRow = 1, mSlo = 2;
                }
                Gaud_PlayUISound(0);
                ZifControllerListener::DoRollOverRumble();
                options = true;
            }
        } else if (button == kRight || button == kLeft) {
            const bool right = button == kRight;
            if (pan.mOptionRow == 0) {
                pan.mPlayController = right ? NextAvailableController(pan.mPlayController)
                                            : PreviousAvailableController(pan.mPlayController);
                Movie().Call("EnableSwing", kTarget, pan.mPlayController >= 0 ? "1" : "0");
            } else if (pan.mOptionRow == 1) {
                // Swing style 3 is offered only for controller type 1. Going right, such a
                // controller gets 0, 1, 2, 3, 0 and another one 0, 1, 2, 0.
                const bool stick = mControllerType(pan.mPlayController) == 1;
                int32_t style = swing;
                if (right) {
                    switch (swing) {
                        case 0: style = 1; break;
                        case 1: style = 2; break;
                        case 2: style = stick ? 3 : 0; break;
                        case 3: style = 0; break;
                        default: style = 0; break;
                    }
                } else {
                    switch (swing) {
                        case 0: style = stick ? 3 : 2; break;
                        case 1: style = 0; break;
                        case 2: style = 1; break;
                        case 3: style = 2; break;
                        default: style = 0; break;
                    }
                }
                SetSwing(style, player);
                // Swing 3 and putt 3 go together. Choosing the swing sets the putt too, and
                // leaving it puts the putt on 1, since putt 3 cannot be changed in its own row.
                if (style == 3) SetPutt(3, player);
                else if (swing == 3) SetPutt(1, player);
                SendStyleText("TextSwing", SwingKey(style));
                if (style == 3 || swing == 3) SendStyleText("TextPutt", PuttKey(GLOBALS_GetPuttStyleOfPlayer(player)));
            } else {
                const int32_t putt = GLOBALS_GetPuttStyleOfPlayer(player);
                if (putt != 3) {
                    // Steps among 0-2 only: adding 2 is one step back, so from 0 left gives 2.
                    // Style 3 cannot be reached here. A negative remainder from an odd stored
                    // value becomes 0.
                    const int32_t next = right ? (putt + 1) % 3 : (putt + 2) % 3;
                    SetPutt(next < 0 ? 0 : next, player);
                    SendStyleText("TextPutt", PuttKey(GLOBALS_GetPuttStyleOfPlayer(player)));
                }
            }
            Gaud_PlayUISound(0);
            ZifControllerListener::DoRollOverRumble();
            options = true;
        } else if (accept) {
            // Asked again because the records may have changed since the golfer was chosen.
            if (IsTeamPlayerAvailable(position, p)) {
                Gaud_PlayUISound(1);
                // With one panel there is nobody to wait for: the record is written and the
                // selection committed at once, without the ready stage.
                if (mNp == 1) {
                    WriteRecord(p, position);
                    SetCharacterSettingsAndContinue();
                    mCommitted = 1;
                    committed = true;
                } else {
                    pan.mControllerChosen = 1;
                    ClearHelp();
                    ShowHelp("vtsp");
                }
            } else {
                Gaud_PlayUISound(2);
            }
        } else if (button == kAllFocus) {
            SetCurrentMenuItemGetsAllFocus(true);
        }
    } else if (!pan.mReady) {
        if (accept) {
            if (IsTeamPlayerAvailable(position, p)) {
                pan.mReady = 1;
                Gaud_PlayUISound(1);
                // The record is written only now, so a profile blocks other panels once its panel
                // is ready, not before.
                WriteRecord(p, position);
            } else {
                Gaud_PlayUISound(2);
            }
        } else if (button == kTriangle) {
            ClearHelp();
            ShowHelp("sel_adj_bck");
            pan.mControllerChosen = 0;
            Gaud_PlayUISound(1);
            options = true;
        }
    } else {
        if (button == kTriangle) {
            ClearHelp();
            ShowHelp("sel_adj_bck");
            // Goes back two stages at once, to the options. The record is freed as well, so that
            // other panels can take the profile again.
            pan.mReady = pan.mControllerChosen = 0;
            pan.mOwnerController = 0;
            Gaud_PlayUISound(1);
            mCr = 0;
            if (player >= 0 && player < 4) SelectedPlayer_Free(&selectedPlayers[player]);
        } else if (button == kRight || button == kLeft) {
            MovePanel(p, button == kRight ? 1 : -1);
        } else if (accept) {
            Gaud_PlayUISound(1);
            bool all = true;
            // Any ready panel can start the game, but only once all panels are ready.
            for (int32_t q = 0; q < mNp; ++q) all = all && mPanels[q].mReady;
            if (all) {
                SetCharacterSettingsAndContinue();
                mCommitted = 1;
                committed = true;
            }
        }
    }
    // After a commit the callback or the next screen has taken over, so the panel is not drawn
    // again.
    if (!committed) {
        UpdatePanel(p, 0);
        if (options) UpdateListOptions(p);
    }
    return 0;
}

// Turns pointer positions into the same steps that buttons make. Outside the options stage of a
// panel it picks the panel under the pointer; within that stage it picks the option row by height.
int32_t UICharacterSel::HandleMouseInput(float x, float y) {
    const int32_t p = mControllerPanel[0];
    if (p < 0 || p >= mNp) return 0;
    const CharSelPanel_t& pan = mPanels[p];
    if (mNp >= 2 && (!pan.mPanelChosen || (pan.mOwnerController != 0 && !pan.mReady) || pan.mReady)) {
        // The width of 512 is shared equally by the panels (0.001953125 is 1 / 512). With 4
        // panels, x = 300 gives 2.34 and so column 2.
        const int32_t column = static_cast<int32_t>(x * static_cast<float>(mNp) * 0.001953125f);
        if (column >= 0 && column < mNp && column != p) {
            const int32_t presses = column > p ? column - p : p - column;
            // Replays left or right presses instead of setting the panel, so that the rules of
            // MovePanel hold here too. The count is fixed beforehand from the column and the
            // starting panel.
            for (int32_t k = 0; k < presses; ++k) HandleInput(column > p ? kRight : kLeft);
        }
        return 0;
    }
    if (pan.mPanelChosen && pan.mGolferChosen && !pan.mControllerChosen && pan.mPlayController >= 0) {
        const int32_t swing = GLOBALS_GetSwingStyleOfPlayer(p + mOf);
        int32_t row = 0;
        // Above 190 is the swing row and from there to 220 the putt row; further down is the
        // controller row. With swing style 3 the putt row cannot be entered and counts as the
        // controller row.
        if (y < 190.0f) row = 1;
        else if (y < 220.0f) row = swing == 3 ? 0 : 2;
        CharSelPanel_t& live = mPanels[p];
        if (row != live.mOptionRow) {
            // Step in the DOWN order until the row under the pointer is reached.
            for (int32_t k = 0; k < 3 && live.mOptionRow != row; ++k) {
                if (live.mOptionRow == 0) live.mOptionRow = 1, mSlo = 2;
                else if (live.mOptionRow == 1) swing == 3 ? (live.mOptionRow = 0, mSlo = 0) : (live.mOptionRow = 2, mSlo = 1);
                else live.mOptionRow = 0, mSlo = 0;
            }
            Gaud_PlayUISound(0);
            ZifControllerListener::DoRollOverRumble();
            UpdateListOptions(p);
        }
    }
    return 0;
}

int32_t UICharacterSel::LocalCurrentMenuItemHandleMouseInput(float x, float y) {
    return StandardSliderAdjustment(x, y, 50);
}

// ---- Commit -------------------------------------------------------------------------------------------------

void UICharacterSel::SetCharacterSettingsAndContinue() {
    UserManager* users = Users();
    if (mRestrictToProfile) {
        // The callback runs before record 0 is written, so anything it puts into that record's
        // fields below is replaced by the profile the list was limited to.
        if (mDoneCallback != nullptr) mDoneCallback();
        SelectedPlayer_t& r = selectedPlayers[0];
        r.listEntry = -1;
        std::snprintf(r.profileName, sizeof r.profileName, "%.31s", mProfileName);
        r.teamMemberIndex = 0;
        r.shirt = -1;
        Hide();
        return;
    }
    // The records as committed decide which profiles play: with one panel the golfer's record is written and
    // committed in the same press, after the list last marked them, so a profile chosen there would
    // otherwise stay unmarked and its round be neither credited nor offered for saving.
    MarkSelectedProfilesValid();
    const int32_t players = mNp + mOf;
    // Only for a lone player with a profile: its slot changes places with the one looked up for
    // player 0, then becomes the current user.
    if (mNp == 1 && mOf == 0 && SelectedPlayer_HasProfile(selectedPlayers[0])) {
        const int32_t slot = users->GetSlotByProfileName(selectedPlayers[0].profileName);
        if (slot == kNoSlot) {
            Diag_Printf("character select: no slot carries the profile \"%.31s\"; the profiles stay as they are",
                        selectedPlayers[0].profileName);
        } else {
            users->SwapUsers(slot, users->LookUpPlayerSlot(0));
            users->SetCurrentUser(slot);
        }
    }
    RoundPlayers& round = users->GetRoundPlayers();
    round.SetNumPlayers(players);
    // Covers the fixed players as well as the panels. A player without a profile in the record
    // plays the round as a guest.
    for (int32_t i = 0; i < players; ++i) {
        SingleRoundPlayer* rp = round.GetSingleRoundPlayer(i);
        if (rp == nullptr) continue;
        const SelectedPlayer_t& r = selectedPlayers[i];
        if (SelectedPlayer_HasProfile(r)) {
            rp->SetUserName(r.profileName);
            rp->SetPlayerIndex(r.teamMemberIndex);
            rp->mIsGuest = 0;
        } else {
            rp->mIsGuest = 1;
        }
    }
    // Follows the loop because the round's names and guest marks must be in place, and comes
    // before the user infos are read for the panels below.
    users->RepointUserInfoPointersForRound(1);
    FE_SetNumPlayers(players);
    // Counts the created-golfer numbers used so far. They start at 61, and there are four of them,
    // 61-64.
    int32_t created = 0;
    if (mOf == 1) {
        // A single fixed player takes number 61 and is human, so a created golfer on the first
        // panel gets 62.
        FE_SetPlayer(0, 61);
        FE_SetCPUPlayer(0, 0);
        created = 1;
    }
    for (int32_t q = 0; q < mNp; ++q) {
        const int32_t player = q + mOf;
        const CharSelPanel_t& pan = mPanels[q];
        const int32_t position = CurrentPosition(q);
        const UICharItem* e = mList.At(position);
        // A profile entry counts as the profile's golfer even while it shows the roster golfer the profile
        // plays, so such a profile still uses up a created-golfer number.
        if (e == nullptr) {
            Diag_Printf("character select: panel %d has no current golfer; player %d keeps its golfer", q, player);
        } else if (e->id >= 0 && !IsProfileEntry(position)) {
            // The shirt is stored only for roster golfers; the other branch leaves the player's
            // style byte alone.
            FE_SetPlayer(player, e->id);
            if (player >= 0 && player < 4) gg.characterStyle[player].styleByte = static_cast<uint8_t>(pan.mShirt);
        } else {
            UserInfo* profile = users->GetUserInfo(player);
            if (profile != nullptr && profile->IsCharacterLicensedOrFantasy()) {
                FE_SetPlayer(player, profile->GetGolferType());
            } else if (created < 4) {
                FE_SetPlayer(player, 61 + created);
            } else {
                Diag_Printf("character select: no created-golfer number is left for player %d", player);
            }
            // Counts even when the profile plays a roster golfer. If panel 0 does so and panel 1
            // has its own character, panel 1 gets 62, not 61.
            ++created;
        }
        // Controller -1 stands for the computer in the controller cycle, and here it becomes the
        // player's CPU flag.
        FE_SetCPUPlayer(player, pan.mPlayController == -1 ? 1 : 0);
        FE_SetController(player, pan.mPlayController);
    }
    Golfer_t golfers[4] = {};
    for (int32_t i = 0; i < players && i < 4; ++i) {
        // Read back from the globals rather than from the panels, so players that were not set
        // above are passed on with the golfer they already have.
        golfers[i] = gg.golfer[i];
        Diag_Verbose("setup player %d golfer %d controller %d cpu %d shirt %d", i, gg.golfer[i], gg.controller[i],
                     FE_GlobalData.cpuPlayer[i], gg.characterStyle[i].styleByte);
    }
    users->SetUpForGame(players, golfers, nullptr);
    ContinueToNextScreen();
}

// Hands over after the commit. With a done callback the caller decides what comes next and nothing
// else happens here. Otherwise the screen is ghosted, and either the loading screen or the course
// choice follows.
void UICharacterSel::ContinueToNextScreen() {
    if (mDoneCallback != nullptr) {
        mDoneCallback();
        return;
    }
    LooseFocus(0);
    GameModeBase* mode = GameMgr()->GetGameMode();
    // A game launched from a skill-zone tee has its course, hole and tee already (whatever its type, the
    // timed game's too): a course choice after it would throw the launch away.
    bool loading = GM_SkillZoneTeeFlag() != 0;
    // Modes answering to one of these types also go straight to loading. QueryInterface serves
    // only as a type test; the pointer it yields is not used.
    for (int32_t type : {15, 16, 22, 26, 36, 37}) {
        void* out = nullptr;
        if (mode != nullptr && mode->QueryInterface(type, out)) loading = true;
    }
    if (loading) UI_ComponentManager::ShowLoadingScreen(-1);
    else gUICourseSelect.Show();
}

// ---- Focus --------------------------------------------------------------------------------------------------

void UICharacterSel::LooseFocus(uint32_t) { GhostScreen(); }

// Called with the signature of the screen that gave the focus back. "csel" and "cldr" undo the
// round's pointers and redraw all panels, and "prof" takes over a loaded profile. Any other
// signature only removes the ghosting.
void UICharacterSel::RegainFocus(uint32_t signature) {
    if (signature == gUIChiron.GetSignature()) return;
    // While a save task is active the method returns early, so the screen stays ghosted.
    if (SavedGameTask::s_pActiveTask != SavedGameTask::s_pIdleTask) return;
    UserManager* users = Users();
    if (signature == ZifSignature("csel") || signature == ZifSignature("cldr")) {
        users->RestoreUserInfoPointersForRound(1);
        // Drawing goes through the shared panel and shirt variables, so each panel is made active
        // in turn and the old values are restored at the end.
        const int32_t ap = mAp, as = mAs;
        for (int32_t p = 0; p < mNp; ++p) {
            mAp = p;
            mAs = mPanels[p].mShirt;
            ActivatePosition(p, CurrentPosition(p));
            UpdatePanel(p, mCr);
        }
        mAp = ap;
        mAs = as;
    } else if (signature == ZifSignature("prof")) {
        const char* name = gUILoadProfile.m_pnText != nullptr ? gUILoadProfile.m_pnText : "";
        if (name[0] != 0) {
            // The list is rebuilt before the cursor moves, since until then the entry of the
            // loaded profile may still be an empty one.
            InitTeamPlayersCharSelArray();
            UpdatePlayerInfo();
            const int32_t slot = users->GetSlotByProfileName(name);
            if (slot == kNoSlot) {
                Diag_Printf("character select: no slot carries the chosen profile \"%.31s\"; the cursor stays", name);
            } else {
                ActivatePosition(mAp, mFirstProfileEntry + slot);
            }
            // The loaded profile may make golfers available that were locked before.
            RecomputeRosterLocks();
        }
        const int32_t ap = mAp;
        // The rebuild has reset the profile entries, so the entry under each panel's cursor is
        // completed again, not only that of the active panel.
        for (int32_t p = 0; p < mNp; ++p) {
            mAp = p;
            UpdatePlayerInfo();
        }
        mAp = ap;
    }
    UnGhostScreen();
}
