/*
 * Runs a track list with a playlist title row above it, where mPlaylistRowSelected says which of
 * the two has the focus. Left and Right step the playlist while the title row has it, and
 * otherwise flip the current track's switch. Switches are written directly into the global
 * options, so the two flags mChanged and mMusicTouched only decide whether Back saves and whether
 * it restarts the music. The save reports to a static callback, which reopens the screen on
 * failure.
 */
#include "frontend/UIQVSportsTunz.h"

#include <cstring>

#include "audio/Gaud.h"
#include "core/GLOBALS.h"
#include "createplayer/FETextureMgr.h"
#include "frontend/FrontEndMovie.h"
#include "platform/base/Diag.h"
#include "savegame/SavedGameTask.h"
#include "ui/UI_ComponentManager.h"

ValueType gFlashAccessibleVariables_UIQVSportsTunz[7];

namespace {
constexpr int32_t kLeft = 1, kRight = 2, kDown = 4, kUp = 8, kBack = 0x10, kStop = 0x200, kPreview = 0x400,
                  kToggle = 0x800;
constexpr float kPointerTitleLine = 140.0f;
constexpr int32_t kNameSize = 32;
// The rows carry no data of their own; UpdateItemAndLabel ignores the source row and works from
// the index.
const UIMenuItemBaseSrc kTrackRows[UIQVSportsTunz::kRows] = {};

void HelpText(const char* function, const char* id) { gFrontEndMovie->Call(function, "_root.iTbox", id); }

// Track names are kept in records of 32 bytes; each is shown from a copy cut to those 32.
char sTrackNames[UIQVSportsTunz::kRows][kNameSize + 1];
}  // namespace

UIQVSportsTunz::UIQVSportsTunz() {
    // Only the global instance may fill the shared table, because the entries point into that
    // instance.
    if (this != &gUIQVSportsTunz) return;
    ValueType* t = gFlashAccessibleVariables_UIQVSportsTunz;
    FillMenuRows(t);
    t[3] = ValueType{"pn", &mItems.current.name, kZifVarTextPointer, {}, {}, 1};
    t[4] = ValueType{"on", &mItems.current.on, kZifVarInt32, {}, {}, 1};
    t[5] = ValueType{"pl", &mItems.current.label, kZifVarTextPointer, {}, {}, 1};
    t[6] = ValueType{"mo", &mPlaylist, kZifVarInt32, {}, {}, 1};
}

void UIQVSportsTunz::Init() {
    mCursor.mTarget = gFlashUpdateList_UIQVSportsTunz.target;
    mCursor.mItemFunction = gFlashUpdateList_UIQVSportsTunz.itemFunction;
    mCursor.mAllItemsFunction = gFlashUpdateList_UIQVSportsTunz.allItemsFunction;
    if (this == &gUIQVSportsTunz) {
        mStaticTable = gFlashAccessibleVariables_UIQVSportsTunz;
        mStaticCount = 7;
    }
    mVisibleRows = 7;
    UIMenuBase::Init();
}

// Wraps the cursor's index into the list, negative values included: with 23 rows, -1 gives 22. An
// empty list gives 0, which also avoids a division by zero.
int32_t UIQVSportsTunz::CurrentRow() {
    const int32_t n = mCursor.Count();
    return n > 0 ? ((mCursor.mActiveIndex % n) + n) % n : 0;
}

void UIQVSportsTunz::Show() {
    mCursor.mArrowUpY = 150.0f;
    mCursor.mArrowDownY = 350.0f;
    mCursor.mArrowX = 256.0f;
    // Cleared on every opening, so a caller that wants a pending change kept must set the flag
    // after Show.
    mChanged = 0;
    if (mDepth == 0) PushLevel(nullptr, kTrackRows, kRows, true);
    mPlaylist = 0;
    mMusicTouched = 0;
    HelpText("ShowControllerHelpText", "adj_bck");
    // The screen opens with the title row selected even if it was left from the track list; the
    // help text is cleared and sent again for that state.
    if (mPlaylistRowSelected == 0) {
        HelpText("ClearHelpText", "");
        mPlaylistRowSelected = 1;
        HelpText("ShowControllerHelpText", "adj_bck");
    }
}

void UIQVSportsTunz::Hide() {
    HelpText("ClearHelpText", "");
    UIMenuBase::Hide();
}

void UIQVSportsTunz::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc*, int32_t index,
                                        const char* label) {
    auto* item = reinterpret_cast<DstMenuItem_tunz*>(dst);
    if (item == nullptr || index < 0 || index >= kRows) return;
    // While the title row has the focus, every row filled here gets "ia" in place of its own
    // label.
    item->label = mPlaylistRowSelected != 0 ? "ia" : label;
    item->name = "";
    // Rows past the loaded track count keep an empty name but still show their stored switch.
    if (index < QVTunzMgr.trackCount) {
        const char* record = reinterpret_cast<const char*>(QVTunzInfo) + index * kQVTunzRecordSize;
        // A name that uses all 32 bytes has no terminator. It is reported and still shown, because
        // the copy has a 33rd byte for the zero.
        if (std::memchr(record, 0, kQVTunzRecordSize) == nullptr)
            Diag_Printf("soundtrack: the name of track %d does not end inside its 32 bytes; cut there", index);
        std::memcpy(sTrackNames[index], record, kQVTunzRecordSize);
        sTrackNames[index][kNameSize] = 0;
        // Each row has its own buffer, so the pointer handed out here stays good when other rows
        // are filled.
        item->name = sTrackNames[index];
    }
    item->on = gg.options.soundtrack[mPlaylist][index];
}

void UIQVSportsTunz::SelectPlaylistRow() {
    HelpText("ClearHelpText", "");
    // The flag has to change before UpdateItem, since the refilled row takes its label from it.
    mPlaylistRowSelected = 1;
    HelpText("ShowControllerHelpText", "adj_bck");
    mCursor.UpdateItem(mCursor.mActiveIndex, 0);
    gFrontEndMovie->Call("HighlightMode", "itunz");
    Gaud_PlayUISound(0);
}

void UIQVSportsTunz::UnselectPlaylistRow() {
    HelpText("ClearHelpText", "");
    // As in SelectPlaylistRow, the flag goes first so that the current row is refilled with its
    // normal label.
    mPlaylistRowSelected = 0;
    HelpText("ShowControllerHelpText", "tnzPLst");
    mCursor.UpdateItem(mCursor.mActiveIndex, 0);
    gFrontEndMovie->Call("UnHighlightMode", "itunz");
    Gaud_PlayUISound(0);
}

int32_t UIQVSportsTunz::HandleInput(int32_t button) {
    // On the title row this button only passes the focus to the menu item. On a track it is
    // treated as Right, which flips the switch.
    if (button == kToggle) {
        if (mPlaylistRowSelected != 0) {
            SetCurrentMenuItemGetsAllFocus(true);
            return 0;
        }
        button = kRight;
    }
    switch (button) {
        case kUp:
            // Up on the first track leaves the list for the title row instead of stepping to the
            // previous item.
            if (CurrentRow() == 0 && mPlaylistRowSelected == 0) SelectPlaylistRow();
            else mCursor.ActivatePrevItem(1);
            break;
        case kDown:
            if (mPlaylistRowSelected != 0) UnselectPlaylistRow();
            else mCursor.ActivateNextItem(1);
            break;
        case kRight:
        case kLeft:
            Gaud_PlayUISound(4);
            if (mPlaylistRowSelected != 0) {
                // Left adds 2 rather than subtracting 1, which keeps the sum from going negative:
                // from playlist 0 it gives (0 + 2) % 3 = 2, and Right from 2 gives 0.
                mPlaylist = (mPlaylist + (button == kRight ? 1 : kPlaylists - 1)) % kPlaylists;
                gFrontEndMovie->Call("UpdateModeText", "itunz");
                mCursor.ActivateItem(0, 1);
                // Each row's switch belongs to the chosen playlist, so all 23 are refilled after a
                // change.
                for (int32_t row = 0; row < kRows; ++row) mCursor.UpdateItem(row, 0);
            } else {
                const int32_t row = CurrentRow();
                mMusicTouched = mPlaylist == 0 ? 1 : 0;
                // A reference into the options block: the flip takes effect at once, and leaving
                // the screen does not undo it.
                uint8_t& on = gg.options.soundtrack[mPlaylist][row];
                on = on != 0 ? 0 : 1;
                mCursor.UpdateItem(mCursor.mActiveIndex, 0);
                mChanged = 1;
            }
            break;
        case kPreview:
            mMusicTouched = 1;
            Gaud_StartMusicInFrontEndOptions(CurrentRow(), 1);
            break;
        case kStop:
            mMusicTouched = 1;
            Gaud_StopMusic(0);
            break;
        case kBack:
            // The screen is hidden before the save is requested, so the callback can open it again
            // if the save fails.
            Hide();
            Gaud_PlayUISound(1);
            if (mChanged != 0) {
                MemCarMgrActionParam p = {};
                p.word[0] = 1;
                p.word[1] = 0;
                UI_SetMemCardAction(kSaveOptionsAction, p, &QVSportsTunzMemcardCB);
            }
            if (mMusicTouched != 0) {
                Gaud_StopMusic(1);
                Gaud_RestartMusic();
            }
            break;
        default: break;
    }
    return 0;
}

// Points above y = 140 belong to the title row. With the title row selected, a point at y = 200
// only moves the focus to the list; a later call can then activate a track. When no item is
// activated, the result is 1 if the open flag is clear and 0 otherwise.
int32_t UIQVSportsTunz::HandleMouseInput(float x, float y) {
    if (y < kPointerTitleLine) {
        if (mPlaylistRowSelected == 0) SelectPlaylistRow();
    } else if (mPlaylistRowSelected != 0) {
        UnselectPlaylistRow();
    } else if (mCursor.ActivateItemFromCursorPosition(x, y) != 0) {
        return 0;
    }
    return (mState & kOpen) == 0 ? 1 : 0;
}

int32_t UIQVSportsTunz::LocalCurrentMenuItemHandleMouseInput(float x, float y) {
    return StandardSliderAdjustment(x, y, 100);
}

void UIQVSportsTunz::QVSportsTunzMemcardCB(int32_t result) {
    // Only -1 counts as a failure; any other result leaves the screen closed.
    if (result != -1) return;
    gUIQVSportsTunz.Show();
    // Must follow Show, which clears the flag; otherwise the next Back would skip the save.
    gUIQVSportsTunz.mChanged = 1;
}
