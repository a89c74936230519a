/*
 * Edits a created course directly in the current profile: a slot popup, then a name keyboard, then
 * a grid of 18 holes, and finally a save. Slot() finds the record again on each use from the slot
 * number kept in the front-end manager, so that number must be stored before the other steps run.
 * A hole is filled by way of the course select and hole select screens or by a random draw. After
 * a change, RefreshCourseStatus recomputes the total par and the complete flag. The static
 * callbacks reach the one global screen through Screen().
 */
#include "frontend/UICreateACourse.h"

#include <cstdio>
#include <cstring>

#include "createplayer/FEManager.h"
#include "audio/Gaud.h"
#include "career/UnlockInfo.h"
#include "career/UserInfo.h"
#include "core/Locale.h"
#include "core/Misc.h"
#include "createplayer/FEManager.h"
#include "hud/GUI.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UICourseSelect.h"
#include "frontend/UIHoleSelect.h"
#include "frontend/UIOptions.h"
#include "game/CourseTable.h"
#include "platform/base/Diag.h"
#include "savegame/MemCardDialogs.h"
#include "savegame/SavedGameTask.h"
#include "ui/UIPopupMenuVert.h"
#include "ui/UIVirtualKeyboard.h"
#include "ui/UI_ComponentManager.h"

ValueType gFlashAccessibleVariables_UICreateACourse[11];
UIMenuItemBaseSrc gCourseSlotArray[3];

namespace {
constexpr int32_t kLeft = 1, kRight = 2, kDown = 4, kUp = 8, kBack = 0x10, kAccept = 0x100, kRandomHole = 0x400,
                  kStart = 0x1000;
constexpr size_t kNameSize = 20;
// The grid's item clips, as the movie draws them.
constexpr const char* kItemClips = "icrac.menu.m";
const UIMenuItemBaseSrc kGridRows[UICreateACourse::kHoles] = {};
const char* const kSlotKeys[3] = {"UI_Slot1", "UI_Slot2", "UI_Slot3"};
// The names of the slots that hold a course, as the slot popup shows them.
char sSlotNames[3][kNameSize + 1];

void HelpText(const char* function, const char* id) { gFrontEndMovie->Call(function, "_root.iTbox", id); }

UICreateACourse& Screen() { return gUICreateACourse; }

// A hole value of -1 is what marks a round hole as not chosen; the course number 0 beside it is a
// real course number and says nothing by itself. Name and logo are left as they were.
void ClearSlot(CreatedCourseInfo_t* c) {
    for (int32_t h = 0; h < UICreateACourse::kHoles; ++h) {
        c->words[h] = 0;
        c->holes[h] = -1;
    }
    c->complete = 0;
}

// The text typed on the keyboard names a course when it holds something besides blanks and underscores.
bool ValidName(const char* text) {
    // Stops at the zero byte or after 20 characters. " _ " and an empty text are refused, while
    // "_A" passes.
    for (size_t i = 0; i < kNameSize && text[i] != 0; ++i)
        if (text[i] != ' ' && text[i] != '_') return true;
    return false;
}

void ReopenKeyboard() { Screen().GetCourseName(); }
}  // namespace

UICreateACourse::UICreateACourse() {
    if (this != &gUICreateACourse) return;
    ValueType* t = gFlashAccessibleVariables_UICreateACourse;
    FillMenuRows(t);
    DstMenuItem_crac& e = mItems.current;
    t[3] = ValueType{"pl", &e.label, kZifVarTextPointer32, {}, {}, 1};
    t[4] = ValueType{"ix", &e.index, kZifVarInt32, {}, {}, 1};
    t[5] = ValueType{"ho", &e.hole, kZifVarInt32, {}, {}, 1};
    t[6] = ValueType{"pr", &e.par, kZifVarInt32, {}, {}, 1};
    t[7] = ValueType{"pn", &e.courseName, kZifVarTextPointer32, {}, {}, 1};
    t[8] = ValueType{"tp", &mTotalPar, kZifVarInt32, {}, {}, 1};
    t[9] = ValueType{"dn", &mComplete, kZifVarInt32, {}, {}, 1};
    t[10] = ValueType{"pic", &mPic, kZifVarInt32, &NotifyPic_func, {}, 1};
}

void UICreateACourse::Init() {
    mCursor.mTarget = gFlashUpdateList_UICreateACourse.target;
    mCursor.mItemFunction = gFlashUpdateList_UICreateACourse.itemFunction;
    mCursor.mAllItemsFunction = gFlashUpdateList_UICreateACourse.allItemsFunction;
    if (this == &gUICreateACourse) {
        mStaticTable = gFlashAccessibleVariables_UICreateACourse;
        // Must equal the number of rows in the variable table, including the three that
        // FillMenuRows provides.
        mStaticCount = 11;
    }
    UIMenuCircBase::Init();
    mPic = 0;
    mSavedAgain = 0;
}

// The window holds the whole grid: all 18 round holes are shown at once (two columns of nine on the movie),
// so the list never scrolls and item k always has the clip of number k.
void UICreateACourse::InitMenuParams() {
    mVisibleRows = kHoles;
    UIMenuCircBase::InitMenuParams();
}

// Returns the profile's own record, so writes through it change the profile at once. It is null
// without a front-end manager, without a profile or for a slot outside 0 to 2, and callers have to
// test for that.
CreatedCourseInfo_t* UICreateACourse::Slot() {
    // The slot being edited is a byte of the front-end manager; without one no slot is being edited.
    const int32_t slot = FE_manager != nullptr ? FE_manager->courseSlot : -1;
    UserInfo* u = GetCurrentUserInfo();
    if (u == nullptr || slot < 0 || slot >= kSlots) {
        Diag_Printf("create-a-course: no created-course slot %d in the current profile", slot);
        return nullptr;
    }
    return u->GetCreatedCourseInfo(static_cast<unsigned long>(slot));
}

int32_t UICreateACourse::CurrentHole() {
    const int32_t n = mCursor.Count();
    // The index can be negative, since the mouse handler sets it to -1 when the done button is
    // picked; with 18 holes that reads as 17. An empty list gives 0.
    return n > 0 ? ((mCursor.mActiveIndex % n) + n) % n : 0;
}

void UICreateACourse::ShowSlotPopup() {
    gUIPopupMenuVert.mPrompt = Locale_GetString("UI_PickCourseSlot");
    if (gUIPopupMenuVert.mDepth == 0) gUIPopupMenuVert.PushLevel(&mChooseSlotHandler, gCourseSlotArray, kSlots, false);
}

// Opens the slot popup and not the grid, which is pushed only after a name has been accepted. The
// three flags are cleared here because they describe one editing session.
void UICreateACourse::Show() {
    mDoneSelected = 0;
    mEditingExisting = 0;
    mItemsShown = 0;
    UserInfo* u = GetCurrentUserInfo();
    for (int32_t s = 0; s < kSlots; ++s) {
        const CreatedCourseInfo_t* c = u != nullptr ? u->GetCreatedCourseInfo(static_cast<unsigned long>(s)) : nullptr;
        if (c != nullptr && c->complete != 0) {
            // The record's name may fill all 20 bytes without a zero. The copy adds one, and being
            // static it is still there when the popup reads the label after this call.
            std::memcpy(sSlotNames[s], c->name, kNameSize);
            sSlotNames[s][kNameSize] = 0;
            gCourseSlotArray[s].labelKey = sSlotNames[s];
        } else {
            gCourseSlotArray[s].labelKey = kSlotKeys[s];
        }
    }
    HelpText("ShowControllerHelpText", "vtsp");
    ShowSlotPopup();
}

void UICreateACourse::AfterSlotChoice() {
    CreatedCourseInfo_t* c = Slot();
    if (c == nullptr) return;
    // A picture value of -1 leads back to the slot popup. Any other value is stored as the
    // course's logo, and the name is asked for next.
    if (mPic == -1) {
        Show();
        return;
    }
    c->logo = static_cast<uint8_t>(mPic);
    if (c->complete != 0) mEditingExisting = 1;
    GetCourseName();
}

void UICreateACourse::ChooseSlotHandler::onClose(void* result) {
    gUIPopupMenuVert.Hide();
    HelpText("ClearHelpText", "vtsp");
    const int32_t slot = UIResponseValueOf(result);
    if (slot == -1) return;
    if (slot < 0 || slot >= kSlots) {
        Diag_Printf("create-a-course: the slot popup answered %d; ignored", slot);
        return;
    }
    if (FE_manager == nullptr) {
        Diag_Printf("create-a-course: no front-end manager to keep slot %d in; ignored", slot);
        return;
    }
    // Stored before the two calls below, because both find their record through this number.
    FE_manager->courseSlot = static_cast<int8_t>(slot);
    Screen().RefreshCourseStatus();
    Screen().AfterSlotChoice();
}

void UICreateACourse::GetCourseName() {
    CreatedCourseInfo_t* c = Slot();
    // One byte longer than the name field and zero-filled, so the copied name is always
    // terminated.
    char name[kNameSize + 1] = {};
    if (c != nullptr && c->complete != 0) std::memcpy(name, c->name, kNameSize);
    UIVirtualKeyboard& k = gUIVirtualKeyboard;
    k.ShowVirtualKeyboard(c != nullptr && c->complete != 0 ? name : Locale_GetString("UI_CrsNm"), -1,
                          kNameCharacters, UIVirtualKeyboard::DEFAULT_RING_STATE,
                          UIVirtualKeyboard::kQuickMessageKeysHidden, 0);
    k.mAcceptCallback = &UICreateACourseBackFromKeyBoardCB;
    k.mCancelCallback = &UICreateACourseCancelFromKeyBoardCB;
}

void UICreateACourse::UICreateACourseBackFromKeyBoardCB() {
    if (gUIVirtualKeyboard.mAccepted != 1) return;
    // The name field holds kNameSize characters; a longer entry is cut there.
    char text[kNameSize + 1] = {};
    const char* typed = gUIVirtualKeyboard.mText.c_str();
    std::memcpy(text, typed, strnlen(typed, kNameSize));
    if (!ValidName(text)) {
        HelpText("ClearHelpText", "");
        // Nothing has been written to the record at this point. The popup is given ReopenKeyboard
        // so that the player can type another name.
        gUIMemCardConfirmPopup.ShowConfirmPopup("UI_NotAValidUserName", &ReopenKeyboard, 1, 0);
        return;
    }
    CreatedCourseInfo_t* c = Slot();
    if (c == nullptr) return;
    std::memcpy(c->name, text, kNameSize);
    UICreateACourse& s = Screen();
    // The rows passed here are blank; UpdateItemAndLabel takes each hole's contents from the
    // record. The depth test keeps a renamed course from stacking a second grid.
    if (s.mDepth == 0) s.PushLevel(nullptr, kGridRows, kHoles, true);
}

void UICreateACourse::UICreateACourseCancelFromKeyBoardCB() {
    HelpText("ShowControllerHelpText", "vtsp");
    Screen().ShowSlotPopup();
}

void UICreateACourse::RefreshCourseStatus() {
    CreatedCourseInfo_t* c = Slot();
    if (c == nullptr) return;
    // Assumed complete until a hole of -1 is found. The par sum covers the chosen holes only: 17
    // holes of par 4 and one open hole give a total of 68 and a complete flag of 0.
    mComplete = 1;
    mTotalPar = 0;
    for (int32_t h = 0; h < kHoles; ++h) {
        if (c->holes[h] == -1) mComplete = 0;
        else mTotalPar += GM_GetHolePar(c->words[h], c->holes[h]);
    }
    c->complete = static_cast<uint8_t>(mComplete);
    // Moves to the done button when a new course gets its last hole. Setting mEditingExisting
    // makes this happen once, so later changes leave the cursor in the grid. The mItemsShown test
    // holds it back during the slot choice, when the grid has not been drawn.
    if (mComplete != 0 && mEditingExisting == 0 && mItemsShown != 0) {
        mDoneSelected = 1;
        mEditingExisting = 1;
        gFrontEndMovie->Call("SelectDone", "icrac");
        mCursor.UpdateItem(mCursor.mActiveIndex, 0);
    }
    gFrontEndMovie->Call("RefreshCourseStatus", "icrac");
}

void UICreateACourse::SelectHole(int32_t hole) {
    CreatedCourseInfo_t* c = Slot();
    if (c == nullptr) return;
    // Stores the hole within the course already noted for this row. The row is redrawn and the
    // status recomputed afterwards, since both read the par from this pair of values.
    c->holes[CurrentHole()] = static_cast<int8_t>(hole);
    mCursor.UpdateItem(mCursor.mActiveIndex, 0);
    RefreshCourseStatus();
}

void UICreateACourse::WeJustCameBackFromtheCourseSelectScreen(int32_t course) {
    HelpText("ClearHelpText", "fmNew");
    UICreateACourse& s = Screen();
    // Stores only the course of the pair; SelectHole writes the hole number. Being static, the
    // callback has to ask the global screen for the current row.
    if (CreatedCourseInfo_t* c = Slot()) c->words[s.CurrentHole()] = course;
    gUIHoleSelect.ShowHoleSelect(&gUIOptions.mHoleSelOptResponseHandler2, course, 0);
}

void UICreateACourse::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc*, int32_t index,
                                         const char* label) {
    auto* item = reinterpret_cast<DstMenuItem_crac*>(dst);
    const CreatedCourseInfo_t* c = Slot();
    if (item == nullptr || c == nullptr || index < 0 || index >= kHoles) return;
    // The label depends on the done flag, which is why SelectDone redraws the active row after
    // setting it.
    item->label = mDoneSelected != 0 ? "ia" : label;
    item->index = index;
    item->hole = c->holes[index];
    // A round hole not chosen yet has no par.
    item->par = item->hole == -1 ? 0 : GM_GetHolePar(c->words[index], item->hole);
    const char* name = CourseTable::getCourseLongName(c->words[index]);
    item->courseName = name != nullptr ? name : "";
    mItemsShown = 1;
}

void UICreateACourse::SelectDone() {
    Gaud_PlayUISound(0);
    mDoneSelected = 1;
    gFrontEndMovie->Call("SelectDone", "icrac");
    mCursor.UpdateItem(mCursor.mActiveIndex, 0);
}

int32_t UICreateACourse::HandleInput(int32_t button) {
    const int32_t hole = CurrentHole();
    switch (button) {
        case kUp:
            // Up from the done button only gives the selection back to the grid; the cursor stays
            // on the hole it had.
            if (mDoneSelected != 0) {
                Gaud_PlayUISound(0);
                mDoneSelected = 0;
                gFrontEndMovie->Call("UnSelectDone", "icrac");
                mCursor.UpdateItem(mCursor.mActiveIndex, 0);
            } else {
                mCursor.ActivatePrevItem(1);
            }
            break;
        case kDown:
            // With two columns of nine, holes 8 and 17 are the column bottoms. Down from either
            // reaches the done button once the course is complete; before that it moves to the
            // next item like any other down. With done already selected, down has no effect.
            if (mDoneSelected == 0 && mComplete != 0 && (hole == kColumnHoles - 1 || hole == kHoles - 1)) SelectDone();
            else if (mDoneSelected == 0) mCursor.ActivateNextItem(1);
            break;
        case kLeft:
            if (mDoneSelected == 0 && hole >= kColumnHoles) {
                Gaud_PlayUISound(0);
                // Switches column on the same line: hole 12 goes to 3, and the right button takes
                // 3 back to 12.
                mCursor.ActivateItem(hole - kColumnHoles, 1);
            }
            break;
        case kRight:
            if (mDoneSelected == 0 && hole < kColumnHoles) {
                Gaud_PlayUISound(0);
                mCursor.ActivateItem(hole + kColumnHoles, 1);
            }
            break;
        case kAccept:
        case kStart:
            Gaud_PlayUISound(1);
            if (mDoneSelected != 0) {
                HelpText("ClearHelpText", "");
                MemCarMgrActionParam p = {};
                p.word[0] = 1;
                p.word[1] = 0;
                UI_SetMemCardAction(kSaveProfileAction, p, &CRACSaveGameCB);
            } else {
                // Set before Show, because the course list is built during the opening and leaves
                // out created and random courses when a callback is present.
                gUICourseSelect.mSelectionCallback = &WeJustCameBackFromtheCourseSelectScreen;
                gUICourseSelect.Show();
            }
            break;
        case kRandomHole: {
            if (mDoneSelected != 0) break;
            CreatedCourseInfo_t* c = Slot();
            const UserInfo* u = GetCurrentUserInfo();
            if (c == nullptr || u == nullptr) break;
            // Drawn at once among the courses open to the profile (a redraw until one is open would never
            // end for a profile with none).
            int32_t open[64];
            int32_t count = 0;
            const int32_t real = CourseTable::numRealCourses();
            // The bound of 64 keeps the list inside its array, whatever number of courses the
            // table reports.
            for (int32_t i = 0; i < real && count < 64; ++i)
                if (u->TestUnlockBit(static_cast<int>(kUnlockFirstCourseBit) + i)) open[count++] = i;
            if (count == 0) {
                Diag_Printf("create-a-course: no course is open to the profile; no random hole");
                Gaud_PlayUISound(2);
                break;
            }
            Gaud_PlayUISound(4);
            // The remainder picks a place in the list of open courses, not a course number. With
            // courses 0, 4 and 9 open, a random value of 7 gives place 1, which is course 4.
            const int32_t course = open[Misc_RandFunc(RANDOM_COSMETIC) % static_cast<uint32_t>(count)];
            c->words[hole] = course;
            c->holes[hole] = static_cast<int8_t>(Misc_RandFunc(RANDOM_COSMETIC) % kHoles);
            mCursor.UpdateItem(mCursor.mActiveIndex, 0);
            RefreshCourseStatus();
            break;
        }
        case kBack: {
            Gaud_PlayUISound(1);
            CreatedCourseInfo_t* c = Slot();
            // Leaving with holes still open empties the record, so a half-filled course is not
            // kept. A complete course stays as edited.
            if (c != nullptr && mComplete == 0) ClearSlot(c);
            HelpText("ClearHelpText", "crac");
            Hide();
            AfterSlotChoice();
            break;
        }
        default: break;
    }
    return 0;
}

int32_t UICreateACourse::HandleMouseInput(float x, float y) {
    // Everything from the top of the done button downwards counts as the button, whatever the x
    // position.
    if (y >= mDoneY) {
        if (mDoneSelected == 0 && mComplete != 0) {
            SelectDone();
            // Set after SelectDone, which still needs the old index to redraw the row that was
            // active.
            mCursor.mActiveIndex = -1;
        }
        return 0;
    }
    if (mDoneSelected != 0) {
        mDoneSelected = 0;
        gFrontEndMovie->Call("UnSelectDone", "icrac");
    }
    // The pointer finds the hole among the grid's drawn item clips, where the movie has laid them out.
    if (mCursor.ActivateItemFromCursorPositionUsingCustomPrefix(kItemClips, x, y) != 0) return 0;
    // Reached when the pointer is over no hole: 0 while the screen is open, 1 otherwise.
    return (mState & kOpen) == 0 ? 1 : 0;
}

void UICreateACourse::OnShow() {
    HelpText("ShowControllerHelpText", "crac");
    // A clip's _y is relative to its parent, so the menu's own offset is added. A button at 260 in
    // a menu at 100 gives 360.
    mDoneY = gFrontEndMovie->GetFloat("icrac.menu.done._y") + gFrontEndMovie->GetFloat("icrac.menu._y");
}

void UICreateACourse::RegainFocus(uint32_t) {
    // The help line is put back only after a save that answered -1, the case in which the grid
    // stays up.
    if (mSavedAgain != 0) HelpText("ShowControllerHelpText", "crac");
    UnGhostScreen();
}

void UICreateACourse::LooseFocus(uint32_t) { GhostScreen(); }

void UICreateACourse::CRACSaveGameCB(int32_t result) {
    UICreateACourse& s = Screen();
    s.mSavedAgain = 0;
    // Results 0 and 1 close the screen. With -1 it stays open and the flag is left for
    // RegainFocus; any other result changes nothing beyond clearing the flag.
    if (result == 0 || result == 1) s.Hide();
    else if (result == -1) s.mSavedAgain = 1;
}
