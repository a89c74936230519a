/*
 * Runs the menu in which a player starts a new profile, loads one, or takes one already held in a
 * slot. ShowLoadProfile turns the caller's option bits into members and opens the menu; the input
 * handlers then move the cursor or page m_currentSlot, and SelectProfileItemInMenu acts on the
 * chosen entry. Save tasks, popups and the keyboard answer later through free callbacks, which
 * work on the global gUILoadProfile and the gLP delete-list globals. RegainFocus picks up after
 * such an interruption and waits for a running save task before it settles on a slot.
 */
#include "frontend/UILoadProfile.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "audio/Gaud.h"
#include "career/MidRoundSave.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "career/VkaTourSim.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "customise/UIFaceMold.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UICharacterSel.h"
#include "frontend/UIMainMenu.h"
#include "platform/base/Diag.h"
#include "savegame/MemCardDialogs.h"
#include "savegame/SavedGameTask.h"
#include "ui/UIHelpers.h"
#include "ui/UIVirtualKeyboard.h"
#include "ui/UI_ComponentManager.h"

// Row order matters: ActivateItem is given these item ids as positions, and HandleMouseInput
// compares a rectangle's index with the id from CurrentEntry, so id and row position have to stay
// equal.
const UIProfileArrayRow gProfileArray[3] = {{kProfileItemNew, "UI_new"}, {kProfileItemLoad, "UI_load"},
                                            {kProfileItemCurrent, ""}};
// The first row stays in place with an empty label instead of being dropped, so the load and
// current entries keep the same positions as in gProfileArray.
const UIProfileArrayRow gProfileNoNewArray[3] = {{kProfileItemNew, ""}, {kProfileItemLoad, "UI_load"},
                                                 {kProfileItemCurrent, ""}};
ValueType gFlashAccessibleVariables_UILoadProfile[5];

// Five rows are enough for the four players plus the closing Cancel row.
const char* gMyDeleteUserArray[5] = {};
// Translates a row of the delete popup into a player number; the two differ as soon as a player is
// left out of the list.
int32_t gLPplayerToEraseMap[5] = {};
int32_t gLPplayerToErase = 3;
int32_t gLPDeleteCount = 0;


namespace {

constexpr int32_t kLeft = 1, kRight = 2, kDown = 4, kUp = 8, kTriangle = 16, kCross = 256, kSquare = 512,
                  kGrab = 2048, kStart = 4096;
constexpr int32_t kNoSlot = UserManager::kNoSlot;
constexpr int32_t kSlots = UserManager::kNumSlots;
constexpr int32_t kCreatedGolfer = 61;
// The pointer targets of entries 0, 1 and 2: left, top, right, bottom.
constexpr float kEntryRects[3][4] = {{210, 75, 260, 130}, {260, 105, 310, 160}, {120, 140, 260, 370}};
constexpr int32_t kDragStep = 100;

void HelpText(const char* function, const char* id) { gFrontEndMovie->Call(function, "_root.iTbox", id); }

// A save task runs over many frames, so code that reads or clears the mid-round save asks here
// first.
bool SaveSystemIdle() { return !UIMenuCircBase::SaveTaskRunning(); }

MIDROUND_SAVE_t* MidRoundSave() { return USERMgr()->GetMidRoundSave(); }

UserInfo* SlotProfile(int32_t slot) { return USERMgr()->GetUserInfoSlot(slot, 0); }

int32_t LoadedSlot() { return gMemCardMgr != nullptr ? gMemCardMgr->m_nLoadedSlot : kNoSlot; }

// Words that are not passed, and whatever else the struct holds, go out as zero.
MemCarMgrActionParam Params(int32_t a, int32_t b, int32_t c = 0, int32_t d = 0) {
    MemCarMgrActionParam p = {};
    p.word[0] = a;
    p.word[1] = b;
    p.word[2] = c;
    p.word[3] = d;
    return p;
}

}  // namespace

// ---- the screen ------------------------------------------------------------------------------------------

UILoadProfile::UILoadProfile() {
    // The variable table is one global holding addresses of members, so a second instance must not
    // overwrite it with pointers to its own fields.
    if (this != &gUILoadProfile) return;
    ValueType* t = gFlashAccessibleVariables_UILoadProfile;
    FillMenuRows(t);
    t[3] = ValueType{"pn", &m_pnText, kZifVarTextPointer, {}, {}, 1};
    t[4] = ValueType{"pl", &m_plText, kZifVarTextPointer, {}, {}, 1};
}

// Hands the cursor its movie target and update functions, then binds the shown entry's fields and
// the two text members to the movie. The static table is attached just for the global instance,
// matching the test in the constructor.
void UILoadProfile::Init() {
    mCursor.mTarget = gFlashUpdateList_UILoadProfile.target;
    mCursor.mItemFunction = gFlashUpdateList_UILoadProfile.itemFunction;
    mCursor.mAllItemsFunction = gFlashUpdateList_UILoadProfile.allItemsFunction;
    if (this == &gUILoadProfile) {
        mStaticTable = gFlashAccessibleVariables_UILoadProfile;
        mStaticCount = 5;
    }
    UIMenuCircBase::Init();
    // The entry the movie draws: its state label, id and shown text.
    UIProfileItem& e = mItems.current;
    AddVariable("ml", &e.stateLabel, kZifVarTextPointer32);
    AddVariable("id", &e.item, kZifVarInt32);
    AddVariable("m1", &e.shown, kZifVarTextPointer32);
    m_pnText = "";
    m_plText = "";
    gLPplayerToErase = 3;
}

// Gives the id of the entry under the cursor, or -1 when the list is empty or the cursor is bound
// to another list. Callers must handle -1.
int32_t UILoadProfile::CurrentEntry() {
    const int32_t n = mItems.count;
    if (n <= 0 || mCursor.mItems != &mItems) return -1;
    // The active index may run below zero or past the end, and C++ keeps the sign of a remainder.
    // With 3 items, index -1 gives -1, then 2 after adding 3, so the last entry is found.
    const UIProfileItem* item = mItems.At(((mCursor.mActiveIndex % n) + n) % n);
    return item != nullptr ? item->item : -1;
}

// A slot can be chosen when it holds a profile whose mValid is clear; m_allowValid lifts that
// second condition. Paging, the cursor limits and the shown name rely on this test.
bool UILoadProfile::IsSlotSelectable(int32_t slot) {
    const UserInfo* u = SlotProfile(slot);
    return u != nullptr && u->mPresent != 0 && (u->mValid == 0 || m_allowValid != 0);
}

// Also answers false while a save task is running, even when the slot matches, so false does not
// prove that there is no save.
bool UILoadProfile::SlotHoldsMidRoundSave(int32_t slot) {
    const MIDROUND_SAVE_t* save = MidRoundSave();
    return save != nullptr && save->IsValid() && static_cast<int32_t>(save->userSlot) == slot && SaveSystemIdle();
}

// Adds the caller's wish to the test: without kCheckMidRoundSave, choosing an entry goes ahead
// without the question.
bool UILoadProfile::OwnsMidRoundSave() { return m_checkMidRoundSave != 0 && SlotHoldsMidRoundSave(m_currentSlot); }

// Fills one menu entry from its table row. Both pointers are cast without a check, so this menu's
// lists must hold UIProfileItem and UIProfileArrayRow. The name and persona texts come from
// m_currentSlot, which is why those entries have to be updated again after the slot changes.
void UILoadProfile::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t,
                                       const char* label) {
    auto* item = reinterpret_cast<UIProfileItem*>(dst);
    const auto* row = reinterpret_cast<const UIProfileArrayRow*>(src);
    if (item == nullptr || row == nullptr) return;
    item->stateLabel = label;
    item->item = row->item;
    const char* key = row->labelKey.get() != nullptr ? row->labelKey.get() : "";
    UserInfo* profile = SlotProfile(m_currentSlot);
    switch (row->item) {
        case kProfileItemNew: item->shown = m_noNew != 0 ? "" : Locale_GetString(key); break;
        case kProfileItemLoad: item->shown = Locale_GetString(key); break;
        case kProfileItemCurrent:
            // An empty text, not a stale name, is shown when the slot cannot be chosen.
            item->shown = IsSlotSelectable(m_currentSlot) && profile != nullptr ? profile->GetUserName() : "";
            break;
        case kProfileItemPersona: {
            const char* persona = profile != nullptr ? profile->GetPersonaNamePtr(0) : nullptr;
            item->shown = persona != nullptr && profile->mPresent != 0 && profile->mValid == 0 ? persona : key;
            break;
        }
        default: item->shown = key; break;
    }
}

void UILoadProfile::ShowLoadProfile(void (*callback)(), PlayerNumber_t player, unsigned long options) {
    m_active = 1;
    UserManager* users = USERMgr();
    // Undo a round's redirected profile pointers before the slots below are examined.
    if (users->IsRoundRedirected()) users->RestoreUserInfoPointersForRound(1);
    m_doneCallback = callback;
    m_playerNumber = player;
    // This has to come before the slot search, because IsSlotSelectable reads the mValid flags
    // that are reset here. m_allowValid is set ahead of the search for the same reason.
    if ((options & kResetValid) != 0) users->ResetUsersValidStatus();
    m_checkMidRoundSave = (options & kCheckMidRoundSave) != 0 ? 1 : 0;
    m_midRoundSaveFlag = (options & kMidRoundSaveFlag) != 0 ? 1 : 0;
    m_allowValid = (options & kAllowValid) != 0 ? 1 : 0;
    m_noBind = (options & kNoBind) != 0 ? 1 : 0;
    m_noNew = (options & kNoNew) != 0 ? 1 : 0;

    if (m_currentSlot < 0 || m_currentSlot >= kSlots) m_currentSlot = 0;
    // Keep the slot from last time if it still qualifies, otherwise take the next one that does,
    // wrapping round: from slot 2 the order is 3, 0, 1. If none qualifies the slot stays as it
    // was, and HandleInput then blocks the way down to the current entry.
    if (!IsSlotSelectable(m_currentSlot))
        for (int32_t step = 1; step < kSlots; ++step) {
            const int32_t slot = (m_currentSlot + step) % kSlots;
            if (IsSlotSelectable(slot)) {
                m_currentSlot = slot;
                break;
            }
        }

    if ((mState & (kClosed | kAnyState)) != 0)
        PushLevel(nullptr, reinterpret_cast<const UIMenuItemBaseSrc*>(m_noNew != 0 ? gProfileNoNewArray : gProfileArray),
                  3, false);
    if (m_noNew != 0) AppendStep(&SetCurrentItemSequence_func);
    HelpText("ShowControllerHelpText", "sel_adj_bck");
}

// Sequence step for the menu without a "new" entry: hides the empty first row in the movie and
// puts the cursor on the load entry, so that it does not start on a row that cannot be used.
TZifSequenceStatus UILoadProfile::SetCurrentItemSequence_func(IZifSubscriberBase* handle, bool, void*) {
    auto* self = static_cast<UILoadProfile*>(ScreenOf(handle));
    gFrontEndMovie->SetInt("iProfile.menu.m0._visible", 0);
    self->mCursor.ActivateItem(kProfileItemLoad, 1);
    return kZifSequenceAtOnce;
}

// Swaps the help line to suit the entry under the cursor and returns true just for the persona
// entry, the one whose name can be edited. With no entry the old help text is left alone.
bool UILoadProfile::UpdateHelpTextAndCheckForKeyboard() {
    const int32_t entry = CurrentEntry();
    if (entry < 0) return false;
    HelpText("ClearHelpText", "vtsp");
    const bool persona = entry == kProfileItemPersona;
    HelpText("ShowControllerHelpText", persona ? "LPRC" : "sel_adj_bck");
    return persona;
}

// The switch compares the whole value, so two buttons arriving together match no case and do
// nothing. The result is 0 on every path, and input is ignored while another screen has the focus.
int32_t UILoadProfile::HandleInput(int32_t button) {
    if (m_active == 0) return 0;
    const int32_t entry = CurrentEntry();
    switch (button) {
        case kUp:
            // The hidden first row lies above the load entry, so the cursor must stop here.
            if (m_noNew != 0 && entry == kProfileItemLoad) break;
            mCursor.ActivatePrevItem(1);
            UpdateHelpTextAndCheckForKeyboard();
            break;
        case kDown:
            if (entry == kProfileItemCurrent) break;
            // Without a selectable slot the current entry has no name to show, so it cannot be
            // reached.
            if (entry == kProfileItemLoad && !IsSlotSelectable(m_currentSlot)) break;
            mCursor.ActivateNextItem(1);
            UpdateHelpTextAndCheckForKeyboard();
            break;
        case kLeft:
        case kRight: {
            if (entry != kProfileItemCurrent) break;
            const int32_t before = m_currentSlot;
            // Adding kSlots - 1 modulo kSlots steps back by one without going negative: with four
            // slots, left from slot 0 gives (0 + 3) % 4 = 3.
            const int32_t step = button == kRight ? 1 : kSlots - 1;
            int32_t slot = before;
            // The last of the kSlots steps lands on the starting slot again. When no other slot
            // qualifies, slot therefore equals before and the other sound plays.
            for (int32_t n = 0; n < kSlots; ++n) {
                slot = (slot + step) % kSlots;
                if (IsSlotSelectable(slot)) break;
            }
            if (slot != before && IsSlotSelectable(slot)) {
                m_currentSlot = slot;
                Gaud_PlayUISound(4);
                gFrontEndMovie->Call("FadeNewItems", "iProfile");
                mCursor.UpdateItem(kProfileItemCurrent, 0);
                mCursor.UpdateItem(kProfileItemPersona, 0);
            } else {
                Gaud_PlayUISound(2);
            }
            break;
        }
        case kCross:
        case kStart:
            Gaud_PlayUISound(1);
            if (entry >= 0) SelectProfileItemInMenu(entry);
            GM_VkaTourSim_SetStatsDirty(1);
            break;
        case kSquare:
            // The return value limits this button to the persona entry; elsewhere the call just
            // refreshes the help text.
            if (!UpdateHelpTextAndCheckForKeyboard()) break;
            // The mid-round question comes before a rename here whether or not the caller asked
            // for the check, since this uses SlotHoldsMidRoundSave and not OwnsMidRoundSave.
            if (SlotHoldsMidRoundSave(m_currentSlot)) {
                CheckForMidRoundSave();
            } else {
                UIVirtualKeyboard& k = gUIVirtualKeyboard;
                k.ShowVirtualKeyboard("", 32, 8, UIVirtualKeyboard::DEFAULT_RING_STATE,
                                      UIVirtualKeyboard::kQuickMessageKeysHidden, 0);
                // Accept and cancel share one callback; RenameEgo tells them apart by the
                // keyboard's mAccepted.
                k.mAcceptCallback = &RenameEgoCB;
                k.mCancelCallback = &RenameEgoCB;
            }
            break;
        case kGrab:
            if (entry == kProfileItemCurrent) SetCurrentMenuItemGetsAllFocus(true);
            break;
        // Backing out hides the screen without calling m_doneCallback, so the caller's follow-up
        // runs just after a real choice.
        case kTriangle:
            Gaud_PlayUISound(1);
            HelpText("ClearHelpText", "vtsp");
            m_pnText = "";
            Hide();
            break;
        default: break;
    }
    return 0;
}

int32_t UILoadProfile::HandleMouseInput(float x, float y) {
    int32_t target = -1;
    // Edges count as inside and the first match wins. The point (260, 120) lies on the border of
    // entries 0 and 1 and goes to entry 0.
    for (int32_t e = 0; e < 3 && target == -1; ++e) {
        const float* r = kEntryRects[e];
        if (r[0] <= x && x <= r[2] && r[1] <= y && y <= r[3]) target = e;
    }
    if (target == -1 || target == CurrentEntry()) return 0;
    // The pointer obeys the same limits as the D-pad: no current entry without a selectable slot,
    // and no "new" entry when it is switched off.
    if (target == kProfileItemCurrent && !IsSlotSelectable(m_currentSlot)) return 0;
    if (target == kProfileItemNew && m_noNew != 0) return 0;
    UIExternScrollMenuIterator::DoActivationFeedback(mCursor.ActivateItem(target, 1));
    return 0;
}

int32_t UILoadProfile::LocalCurrentMenuItemHandleMouseInput(float x, float y) {
    // A drag along the current slot's entry pages the slots, one for every 100 pixels.
    return StandardSliderAdjustment(x, y, kDragStep);
}

// Carries out the chosen entry. Where the current slot owns a mid-round save, "new", current and
// persona ask about it first and stop; CheckMRSaveCompletion handles the answer.
void UILoadProfile::SelectProfileItemInMenu(int32_t entry) {
    switch (entry) {
        case kProfileItemNew: {
            if (m_noNew != 0) return;
            if (OwnsMidRoundSave()) {
                CheckForMidRoundSave();
                return;
            }
            UserManager* users = USERMgr();
            // One free slot is enough to start a new profile at once, without the delete list.
            for (int32_t slot = 0; slot < kSlots; ++slot) {
                const UserInfo* u = users->GetUserInfoSlot(slot, 0);
                if (u == nullptr || u->mPresent == 0) {
                    UIloadProfile_StartNewFMUserCB();
                    return;
                }
            }
            // All four slots are full: pick a profile not yet in the game to delete first.
            gLPDeleteCount = 0;
            // This loop goes by player, not by slot, and skips those with mValid set. If players 0
            // and 2 are skipped, rows 0 and 1 map to players 1 and 3, Cancel becomes row 2, and
            // the count is 3.
            for (PlayerNumber_t p = 0; p < kSlots; ++p) {
                UserInfo* u = users->GetUserInfo(p);
                if (u == nullptr) {
                    Diag_Printf("profile select: player %d has no profile bound; left out of the delete list", p);
                    continue;
                }
                if (u->mValid != 0) continue;
                gMyDeleteUserArray[gLPDeleteCount] = u->GetUserName();
                gLPplayerToEraseMap[gLPDeleteCount] = p;
                ++gLPDeleteCount;
            }
            gMyDeleteUserArray[gLPDeleteCount] = Locale_GetString("UI_Cancel");
            // 4 is no player number, so UILoadProfile_DeleteThisUserCB drops this row without
            // deleting anything.
            gLPplayerToEraseMap[gLPDeleteCount] = 4;
            ++gLPDeleteCount;
            gUIMemCardBrowsePopup.ShowBrowsePopup(Locale_GetString("UI_spc"), Locale_GetString("UI_MemWrtWrnFMCh"), 0,
                                                  gMyDeleteUserArray, gLPDeleteCount, &UILoadProfile_DeleteThisUserCB);
            return;
        }
        case kProfileItemLoad:
            // The outcome arrives later in m_loadResult, and RegainFocus reads it to decide
            // whether to move to another slot.
            UI_SetMemCardAction(kLoadProfileAction, Params(1, 0), &UILoadProfile_SetMemCardLoadRslt);
            return;
        case kProfileItemCurrent:
        case kProfileItemPersona:
            if (OwnsMidRoundSave()) CheckForMidRoundSave();
            else SelectCurrentConfigAndHide();
            return;
        default: return;
    }
}

// Commits the choice: binds the slot to the player unless kNoBind was given, and for player 0 also
// sets the created golfer. The callback runs before Hide, so the screen is still up while it
// works.
void UILoadProfile::SelectCurrentConfigAndHide() {
    HelpText("ClearHelpText", "vtsp");
    if (m_noBind == 0) USERMgr()->PutLoadedUserIntoSlot(m_playerNumber, m_currentSlot);
    if (m_playerNumber == 0) GLOBALS_setPlayers(kCreatedGolfer, 0);
    if (m_doneCallback != nullptr) m_doneCallback();
    Hide();
}

void UILoadProfile::CheckForMidRoundSave() {
    if (!SaveSystemIdle()) return;
    const MIDROUND_SAVE_t* save = MidRoundSave();
    const int32_t owner = save != nullptr && save->IsValid() ? static_cast<int32_t>(save->userSlot) : kNoSlot;
    // Names the slot the question is about; without a valid save this is kNoSlot.
    if (gMemCardMgr != nullptr) gMemCardMgr->m_nUserSlot = owner;
    UI_SetMemCardAction(kAskMidRoundSaveAction, Params(2, 8, 41, m_midRoundSaveFlag),
                        &UILoadProfile_CheckMRSaveCompletionCB);
}

// Empties the stored round and, when a profile is bound to it, resets that profile too. True means
// a profile was reset; on false the hole and game mode may already have been cleared.
bool UILoadProfile_ClearMidRoundSave(MIDROUND_SAVE_t* save) {
    if (save == nullptr) return false;
    save->hole = 0;
    save->gameModeId = -1;
    if (save->profileBound == 0) return false;
    const int32_t slot = static_cast<int32_t>(save->userSlot);
    UserInfo* profile = USERMgr()->GetUserInfoSlot(slot, 0);
    if (profile == nullptr) return false;
    profile->ResetUserInfo(slot, 1);
    return true;
}

// Acts on the answer to the mid-round question. Result 2 resumes the stored round, 1 discards it,
// and 0 cancels a load in progress and discards the save just when a profile is bound to it.
void UILoadProfile::CheckMRSaveCompletion(int32_t result) {
    const int32_t entry = CurrentEntry();
    // On the load entry the question concerned the slot just loaded, which need not be the current
    // one.
    const int32_t checked = entry == kProfileItemLoad ? LoadedSlot() : m_currentSlot;
    MIDROUND_SAVE_t* save = MidRoundSave();
    const bool counts = save != nullptr && static_cast<int32_t>(save->userSlot) == checked;
    const bool created = counts && save->profileBound != 0;
    switch (result) {
        case 2:
            if (!counts) return;
            USERMgr()->PutLoadedUserIntoSlot(0, m_currentSlot);
            gUIMainMenu.ImplementMidRoundSaveOpts();
            return;
        case 1:
            if (!counts) return;
            UILoadProfile_ClearMidRoundSave(save);
            // The bound profile has just been reset, so the cursor leaves its entry for the load
            // entry.
            if (created) mCursor.ActivateItem(kProfileItemLoad, 1);
            return;
        case 0:
            // Clearing the result stops RegainFocus from treating the load as successful and
            // moving to another slot.
            if (entry == kProfileItemLoad) m_loadResult = 0;
            if (created) {
                UILoadProfile_ClearMidRoundSave(save);
                mCursor.ActivateItem(kProfileItemLoad, 1);
            }
            return;
        default: return;
    }
}

void UILoadProfile::LooseFocus(uint32_t) {
    GhostScreen();
    m_active = 0;
}

// Brings the menu up to date after a popup, save task or other screen: picks a usable slot, deals
// with a mid-round save that came with a load, then redraws the entries and lifts the ghosting.
void UILoadProfile::RegainFocus(uint32_t fromSignature) {
    m_active = 1;
    // Golfer selection opened for one profile finishes with a choice by filling player 0's record.
    if (fromSignature == ZifSignature("char") && SelectedPlayer_HasProfile(selectedPlayers[0])) {
        SelectCurrentConfigAndHide();
    }
    if (!SaveSystemIdle()) {
        // Slots may still change while the task runs, so the rest is put off. The watcher calls
        // back with signature 0, which keeps the golfer-selection branch above from running a
        // second time.
        mScreenUpdate = &UILoadProfile_WatchForSavedGameIdle;
        return;
    }
    mScreenUpdate = nullptr;
    UserManager* users = USERMgr();
    const int32_t entry = CurrentEntry();
    if (entry == kProfileItemNew && m_noNew == 0 && m_playerNumber != 0) users->RestoreStatesAfterCharSelectNew();

    const UserInfo* current = SlotProfile(m_currentSlot);
    // Move on after a successful load, after the "new" entry, or when the current slot is empty or
    // has mValid set.
    const bool move = (entry == kProfileItemLoad && m_loadResult == 1) || (entry == kProfileItemNew && m_noNew == 0) ||
                      current == nullptr || current->mPresent == 0 || current->mValid != 0;
    if (move) {
        const int32_t start = ((m_currentSlot % kSlots) + kSlots) % kSlots;
        // Four steps, not three, so the starting slot is tried last: from 3 the order is 0, 1, 2,
        // 3. If none qualifies, the slot ends where it began.
        for (int32_t step = 1; step <= kSlots; ++step) {
            const int32_t slot = (start + step) % kSlots;
            m_currentSlot = slot;
            if (IsSlotSelectable(slot)) break;
        }
    }

    // Fetched again because the loop above may have changed m_currentSlot.
    current = SlotProfile(m_currentSlot);
    if (current != nullptr && current->mPresent != 0 && current->mValid == 0) {
        if (entry == kProfileItemLoad) {
            const int32_t loaded = LoadedSlot();
            // With the check on, the player is asked, and the early return leaves the cursor and
            // the ghosting as they are. With it off, the loaded round is discarded without a
            // question.
            if (loaded != kNoSlot && SlotHoldsMidRoundSave(loaded) && m_checkMidRoundSave != 0) {
                CheckForMidRoundSave();
                return;
            }
            if (m_checkMidRoundSave == 0 && loaded != kNoSlot && SlotHoldsMidRoundSave(loaded))
                UILoadProfile_ClearMidRoundSave(MidRoundSave());
        }
        mCursor.ActivateItem(kProfileItemCurrent, 1);
    }
    mCursor.UpdateItem(kProfileItemCurrent, 0);
    mCursor.UpdateItem(kProfileItemPersona, 0);
    UpdateHelpTextAndCheckForKeyboard();
    UnGhostScreen();
}

// Takes the typed name into the profile and starts a save. The old name is kept so that
// RenameEgoSaveCB can put it back.
void UILoadProfile::RenameEgo() {
    const UIVirtualKeyboard& k = gUIVirtualKeyboard;
    if (k.mAccepted != 1) return;
    // Longer text is cut to 31 characters plus the terminator.
    char typed[32];
    std::snprintf(typed, sizeof typed, "%.*s", static_cast<int>(sizeof typed - 1), k.mText.c_str());
    if (strcasecmp(typed, Locale_GetString("LOC_EMPTY")) == 0) return;
    UserManager* users = USERMgr();
    if (CurrentEntry() == kProfileItemPersona) {
        if (UserInfo* profile = SlotProfile(m_currentSlot)) {
            const char* persona = profile->GetPersonaNamePtr(0);
            // Copy the old name before SetPersonaName replaces it.
            std::snprintf(m_oldPersonaName, sizeof m_oldPersonaName, "%.*s",
                          static_cast<int>(sizeof m_oldPersonaName - 1), persona != nullptr ? persona : "");
            profile->SetPersonaName(typed);
        }
    }
    // The save action is given a player number, so the slot is translated first.
    UI_SetMemCardAction(kSaveProfileAction, Params(1, users->GetUserCurrPlayerNbr(m_currentSlot)), &RenameEgoSaveCB);
}

// ---- answers -----------------------------------------------------------------------------------------------

void UILoadProfile_SetMemCardLoadRslt(int32_t result) { gUILoadProfile.m_loadResult = result; }

void UILoadProfile_CheckMRSaveCompletionCB(int32_t result) { gUILoadProfile.CheckMRSaveCompletion(result); }

// Runs as the screen's update function while a save task is busy; RegainFocus removes it again by
// clearing mScreenUpdate.
void UILoadProfile_WatchForSavedGameIdle() {
    if (!UIMenuCircBase::SaveTaskRunning()) gUILoadProfile.RegainFocus(0);
}

void UILoadProfile_DeleteThisUserCB(int32_t choice) {
    if (choice != -100 && choice != -99) gUIMemCardBrowsePopup.Hide();
    if (choice < 0 || choice > 4) return;
    // The map is not cleared between lists, so rows past the current count may still hold players
    // from a longer, earlier list.
    if (choice >= gLPDeleteCount) {
        Diag_Printf("profile select: delete-list row %d of %d does not exist; ignored", choice, gLPDeleteCount);
        return;
    }
    const int32_t player = gLPplayerToEraseMap[choice];
    if (player < 0 || player >= 4) return;
    UserInfo* profile = USERMgr()->GetUserInfo(player);
    if (profile == nullptr) {
        Diag_Printf("profile select: player %d has no profile bound any more; nothing to delete", player);
        return;
    }
    // The confirmation callback takes no argument, so the player is handed over in this global.
    gLPplayerToErase = player;
    char* text = gTemporaryStringBuffer_UIHelpers;
    std::snprintf(text, 256, "%s", Locale_GetString("UI_MemWrtWrnFM"));
    Locale_SubstToken(text, 256, "<plr>", "  %s  ", profile->GetUserName());
    // Only "Yes" has a callback; "No" and "Cancel" leave the profile untouched.
    gUIMemCardMenuPopup.ShowQueryPopup(text, "UI_No", nullptr, "UI_Yes", &UILoadProfile_DeleteUserAndStartNewFMCB,
                                       "UI_Cancel", nullptr, nullptr, nullptr, 0);
}

// Goes on to the new profile even when there was nothing left to reset.
void UILoadProfile_DeleteUserAndStartNewFMCB() {
    if (UserInfo* profile = USERMgr()->GetUserInfo(gLPplayerToErase)) {
        profile->ResetUserInfo(gLPplayerToErase, 1);
    } else {
        Diag_Printf("profile select: player %d has no profile bound; none reset", gLPplayerToErase);
    }
    UIloadProfile_StartNewFMUserCB();
}

void UIloadProfile_StartNewFMUserCB() {
    USERMgr()->StartNewUser();
    UILoadProfie_StartNewFMCB();
}

void UILoadProfie_StartNewFMCB() {
    // Set before Show, so the flag is in place when the face screen opens.
    gUIFaceMold.mNewUser = 1;
    gUIFaceMold.Show(0);
}

void RenameEgoCB() { gUILoadProfile.RenameEgo(); }

// A result of -1 puts the previous persona name back; with other results the new name stays.
void RenameEgoSaveCB(int32_t result) {
    if (result != -1) return;
    if (UserInfo* profile = USERMgr()->GetUserInfoSlot(gUILoadProfile.m_currentSlot, 0))
        profile->SetPersonaName(gUILoadProfile.m_oldPersonaName);
}
