/*
 * Moves the game from one disc to the other and keeps the table of paths on each.
 * SwapDisc_ChangeDisc either starts the drive's asynchronous change at once and draws frames until
 * the drive reports its end, or sets sSwappingActive so that a later SwapDisc_GoSwap starts it.
 * Either way SwapDiscCallback resumes the work of the current mode and sets sIsDone. The disc
 * number is a belief held in sCurrentDisc: it is read from the drive together with the layout and
 * flipped when a change is started.
 */
#include "frontend/SwapDisc.h"

#include <cstring>

#include "audio/Aud.h"
#include "camera/CameraController.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/LLQuibFileIO.h"
#include "core/RepErr.h"
#include "course/HoleLoader.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FEStream.h"
#include "createplayer/FEManager.h"
#include "hud/GUI.h"
#include "game/GOentry.h"
#include "game/GameCoreLinks.h"
#include "game/GameNeighbours.h"
#include "game/GameState.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/ScreenMask.h"
#include "graphics/ViewController.h"
#include "hud/UIHud.h"
#include "platform/base/Diag.h"
#include "platform/dvd/DVD.h"
#include "platform/vi/VI.h"

namespace {

SwapDiscLayout sLayout;
uint8_t sDiscLayoutRead = 0;
int32_t sCurrentDisc = 0;
uint8_t sSwappingActive = 0;
uint8_t sIsDone = 1;  // no disc change under way
// The identifier and the command block are static because the drive goes on using them after the
// starting call has returned.
DVDDiskID diskid;
DVDCommandBlock dvd_com_block;

constexpr const char* kLayoutFile = "data/stmfiles/d_layout.bin";
constexpr int32_t kRestartGame = 3;

// One entry's path: at most 127 characters up to its zero, without the last character, and without a
// backslash before that one.
void StripPath(const uint8_t* entry, char* out) {
    // The entry "dir\*" counts 5 characters, drops to 4 without the star and to 3 without the
    // backslash, giving "dir". The checks for n > 0 keep the unsigned count from wrapping on an
    // empty entry.
    size_t n = 0;
    while (n < kSwapDiscPathSize - 1 && entry[n] != 0) ++n;
    if (n > 0) --n;
    if (n > 0 && entry[n - 1] == '\\') --n;
    std::memcpy(out, entry, n);
    out[n] = 0;
}

// The count of a header word: its first byte as a signed 8-bit count, 0 when negative.
int32_t CountOf(const uint8_t* word) {
    // A byte of 0x05 gives 5, 0x80 is -128 and gives 0. The largest result, 127, stays below the
    // 256 slots, so the parser needs no bound check on its tables.
    const int32_t c = static_cast<int8_t>(word[0]);
    return c < 0 ? 0 : c;
}

// Copies the identifier of the disc in the drive and changes nothing but the disc number. It also
// flips sCurrentDisc, so it must run exactly once per change.
void NewDiscId(DVDDiskID* out) {
    std::memcpy(out, DVDGetCurrentDiskID(), sizeof *out);
    sCurrentDisc = sCurrentDisc == 0 ? 1 : 0;
    out->diskNumber = static_cast<uint8_t>(sCurrentDisc);
}

}  // namespace

bool SwapDisc_ParseLayout(const uint8_t* data, uint32_t size, SwapDiscLayout* out) {
    // Cleared before any check, so a rejected image leaves zero counts and empty paths.
    std::memset(out, 0, sizeof *out);
    if (data == nullptr || size < kSwapDiscHeaderSize) {
        Diag_Printf("disc layout: %u bytes, shorter than its 8-byte header\n", data ? size : 0u);
        return false;
    }
    const int32_t counts[2] = {CountOf(data), CountOf(data + 4)};
    // Whole entries after the header: 392 bytes hold (392 - 8) / 128 = 3. A partial entry at the
    // end is dropped.
    const uint32_t whole = (size - kSwapDiscHeaderSize) / kSwapDiscPathSize;
    // Runs on across both discs, since disc two's entries follow disc one's directly. With counts
    // 2 and 3 but 4 whole entries, each disc gets 2 and the result is false.
    uint32_t next = 0;
    bool complete = true;
    for (int disc = 0; disc < 2; ++disc) {
        char(*table)[kSwapDiscPathSize] = disc == 0 ? out->discOne : out->discTwo;
        int32_t& items = disc == 0 ? out->discOneItems : out->discTwoItems;
        for (int32_t i = 0; i < counts[disc]; ++i, ++next) {
            if (next >= whole) {
                complete = false;
                break;
            }
            StripPath(data + kSwapDiscHeaderSize + next * kSwapDiscPathSize, table[i]);
            items = i + 1;
        }
    }
    if (!complete)
        Diag_Printf("disc layout: %u bytes hold %u of the %d entries its counts name; the rest are ignored\n", size,
                    whole, counts[0] + counts[1]);
    return complete;
}

void SwapDisc_ReadDiscLayoutFile() {
    sCurrentDisc = DVDGetCurrentDiskID()->diskNumber;
    uint32_t size = 0;
    void* buffer = File_ReadFileToHeap(kLayoutFile, &size, 32, 0);
    if (buffer == nullptr) {
        Diag_Printf("disc layout: %s cannot be read; no data is placed on either disc\n", kLayoutFile);
        std::memset(&sLayout, 0, sizeof sLayout);
    } else {
        SwapDisc_ParseLayout(static_cast<const uint8_t*>(buffer), size, &sLayout);
        // The parser has copied the paths, so the file buffer can go.
        gGolfAllocator.Free(buffer, 0);
    }
    // Set even when the file could not be read: from here on the believed disc number is answered
    // instead of the drive's.
    sDiscLayoutRead = 1;
}

int32_t SwapDisc_GetCurrentDisc() {
    return sDiscLayoutRead ? sCurrentDisc : DVDGetCurrentDiskID()->diskNumber;
}

bool SwapDisc_IsOnDisc() { return true; }
bool SwapDisc_IsDiscTwo() { return false; }

void SwapDisc_ChangeDisc() {
    switch (gg.mode) {
    case GS_FE_RUN:
        // The front end's golfer streaming reads the disc: interrupt it and wait until it rests.
        FE_StreamSetNextState(FE_STREAM_IDLE);
        FE_StreamInterruptState();
        // The stream reaches idle through its own update, so the loop has to keep calling it.
        while (FE_StreamGetCurrentState() != FE_STREAM_IDLE) {
            RepErr_ValidateDriveStatus();
            FE_StreamUpdateState();
            Displ_WaitVBL();
        }
        // The viewer forgets its current golfer until the next golfer is streamed; Idle starts afresh.
        if (FE_gCharRenderMgr) FE_gCharRenderMgr->currentSlot = nullptr;
        FE_gStreamMgr.needsInit = 1;
        break;
    case GS_CLUBHOUSE:
        SendHintToZifScreen("mhud", 232, HintValue(1), nullptr, nullptr, nullptr, nullptr);
        sSwappingActive = 1;
        return;
    case GS_IG_PLAY_HOLE: {
        CameraController_t* cc = ViewController_GetCameraControl(0);
        if (cc != nullptr && (cc->m_Mode == 1 || cc->m_Mode == 3 || cc->m_Mode == 4)) {
            float colour[4] = {0.0f, 0.0f, 0.0f, 0.5f};
            CameraController_FadeIn(cc, colour, 0.25f);
        }
        SendHintToZifScreen("mhud", 342, nullptr, nullptr, nullptr, nullptr, nullptr);
        // A restart leaves the change to SwapDisc_GoSwap; other holes go on to the immediate
        // change below.
        if (gg.resetRequest == kRestartGame) {
            sSwappingActive = 1;
            return;
        }
        break;
    }
    default: sSwappingActive = 0; break;
    }

    // Cleared before the request, because the callback may set it at any time afterwards.
    sIsDone = 0;
    NewDiscId(&diskid);
    DVDChangeDiskAsync(&dvd_com_block, &diskid, SwapDiscCallback);

    // Ends the frame under way, since the loop below opens and closes its own.
    Displ_FrameEnd();
    Aud_ExitSession(1);
    int32_t status;
    do {
        status = DVDGetDriveStatus();
        RepErr_ValidateDriveStatus();
        Displ_FrameStart();
        if (gg.mode == GS_IG_PLAY_HOLE) GUI_ShowToggleFullScreenUI(0);
        GO_vRenderFEExt();
        Displ_FrameEnd();
    } while (status != DVD_STATE_END);
    DL_vWaitForEndOfDrawing();
    VIWaitForRetrace();
}

// While the drive is busy, open, empty or holds the wrong disc, the request stays pending and the
// next call tries again.
void SwapDisc_GoSwap() {
    if (!sSwappingActive) return;
    switch (DVDGetDriveStatus()) {
    case DVD_STATE_BUSY:
    case DVD_STATE_NO_DISK:
    case DVD_STATE_COVER_OPEN:
    case DVD_STATE_WRONG_DISK: return;
    default: break;
    }
    sIsDone = 0;
    NewDiscId(&diskid);
    Aud_ExitSession(1);
    DVDChangeDiskAsync(&dvd_com_block, &diskid, SwapDiscCallback);
    sSwappingActive = 0;
}

void SwapDiscCallback(int32_t, DVDCommandBlock*) {
    switch (gg.mode) {
    case GS_CLUBHOUSE:
        SendHintToZifScreen("mhud", 232, nullptr, nullptr, nullptr, nullptr, nullptr);
        HoleLoader_QueueNextHole();
        break;
    case GS_IG_PLAY_HOLE:
        if (gg.resetRequest == kRestartGame) {
            GUI_PauseMenuClosed();
            GO_LeaveLoopRequest() = 1;
        } else {
            HoleLoader_QueueNextHole();
        }
        break;
    default: break;
    }
    // Set after the mode's work, so whoever polls SwapDisc_IsDone finds the next hole already
    // queued.
    sIsDone = 1;
}

const SwapDiscLayout& SwapDisc_Layout() { return sLayout; }
bool SwapDisc_LayoutRead() { return sDiscLayoutRead != 0; }
bool SwapDisc_SwappingActive() { return sSwappingActive != 0; }
bool SwapDisc_IsDone() { return sIsDone != 0; }

void SwapDisc_Reset() {
    std::memset(&sLayout, 0, sizeof sLayout);
    sDiscLayoutRead = 0;
    sCurrentDisc = 0;
    sSwappingActive = 0;
    sIsDone = 1;
}
