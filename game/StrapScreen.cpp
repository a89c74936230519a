/*
 * Shows the wrist-strap notice and then a loading picture from a separate thread while the main
 * thread loads. startStrapThread reads both images and starts the thread, which runs
 * callStrapScreen once per pass to read the controllers, step the fade and draw a frame under the
 * strap screen mutex. gStrapScreenData is the state shared by the two threads: the main thread
 * sets loadingDone through StrapScreen_FinishLoading and waits there until the strap thread sets
 * finished. If no thread can be made, ShowStrap draws the notice once on the caller's thread and
 * sets finished itself.
 */
#include "game/StrapScreen.h"

#include <cerrno>
#include <cstring>

#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/HomeButton.h"
#include "core/RepErr.h"
#include "graphics/DisplayStates.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/ScreenMask.h"
#include "platform/base/Diag.h"
#include "platform/dvd/DVD.h"
#include "platform/gx/GX.h"
#include "platform/mtx/MTX.h"
#include "platform/os/OS.h"
#include "platform/sc/SC.h"
#include "platform/tpl/TPL.h"
#include "platform/wpad/KPAD.h"
#include "platform/wpad/WPAD.h"

StrapScreenData gStrapScreenData;
OSMutex strapScreenMutex;
uint8_t bStrapScreenMutexInitialized = 0;
// The text given by the present holder of the mutex; null when the mutex is free or when the
// holder gave no text.
const char* lockMutexDesc = nullptr;

namespace {

OSThread strapThread;
alignas(32) uint8_t strapThreadStack[kStrapThreadStackSize];

// Milliseconds, like the times callStrapScreen compares them with. The minimum and maximum count
// from the first pass, fade-in included; the fade duration applies to each fade in or out.
constexpr float kMinimumTime = 1000.0f;
constexpr float kMaximumTime = 15000.0f;
constexpr float kFadeDuration = 500.0f;

// The mutex is made on first use too, so that loaders that lock it before the screen starts (tests,
// tools) find it ready.
void EnsureMutex() {
    // A function-local static is initialised once even if two threads arrive together, so a mutex
    // already in use is not initialised again.
    static const bool made = [] {
        OSInitMutex(&strapScreenMutex);
        return true;
    }();
    (void)made;
}

uint32_t TicksPerMillisecond() { return OS_TIMER_CLOCK / 1000u; }

// Reads a whole image file into a 32-byte aligned block of memory class 1 and binds it. Null, with the
// file and the reason named, when the file is missing, unreadable, not a texture palette or without a
// first texture.
TPLPalette* LoadImage(const char* path) {
    DVDFileInfo fi;
    if (!DVDOpen(path, &fi)) {
        Diag_Printf("strap screen: %s is missing from the disc %s", path, DVDHostGetRoot());
        return nullptr;
    }
    const uint32_t length = fi.length;
    // Disc reads work in whole 32-byte units, so the length is rounded up: 100 bytes become (100 +
    // 31) & ~31 = 128. The block is allocated at the rounded size so that the padding fits too.
    const uint32_t rounded = (length + 31u) & ~31u;
    void* block = nullptr;
    if (length == 0) {
        Diag_Printf("strap screen: %s is empty", path);
    } else {
        // The tags form a chain: align points to cls, so both must stay alive until Alloc returns.
        const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
        const QV::TagValuePair align(QV::kTagAlignment, 32, &cls);
        block = gGolfAllocator.Alloc(rounded, align);
        if (!block) {
            // The result is compared with the file's true length, not the rounded one, because the
            // padding after the end of the file need not be delivered. A negative error code fails
            // the same test.
            Diag_Printf("strap screen: no memory for the %u bytes of %s", length, path);
        } else if (DVDReadPrio(&fi, block, static_cast<int32_t>(rounded), 0, 2) < static_cast<int32_t>(length)) {
            Diag_Printf("strap screen: %s could not be read", path);
            gGolfAllocator.Free(block, 0);
            block = nullptr;
        }
    }
    // The file is closed on the failure paths as well. A failed close is reported just when a
    // block was read, since otherwise a message has already been printed.
    if (!DVDClose(&fi) && block) {
        Diag_Printf("strap screen: %s could not be closed", path);
        gGolfAllocator.Free(block, 0);
        block = nullptr;
    }
    if (!block) return nullptr;
    auto* pal = static_cast<TPLPalette*>(block);
    // The palette is bound in place, so the returned pointer is also the start of the allocated
    // block. The caller owns it and gives it back through gGolfAllocator.Free, as FreeImages does.
    if (!TPLBind(pal, length)) {
        Diag_Printf("strap screen: %s is not a texture palette", path);
        gGolfAllocator.Free(block, 0);
        return nullptr;
    }
    if (pal->numDescriptors == 0u || TPLGet(pal, 0) == nullptr || TPLGet(pal, 0)->textureHeader.get() == nullptr) {
        Diag_Printf("strap screen: %s holds no texture", path);
        gGolfAllocator.Free(block, 0);
        return nullptr;
    }
    return pal;
}

// Tolerates images that were not loaded and clears both pointers, so calling it again is harmless
// and drawStrapScreen refuses to draw from freed memory.
void FreeImages() {
    StrapScreenData& d = gStrapScreenData;
    if (d.strapImage) gGolfAllocator.Free(d.strapImage, 0);
    if (d.loadingImage) gGolfAllocator.Free(d.loadingImage, 0);
    d.strapImage = nullptr;
    d.loadingImage = nullptr;
}

// The home-button menu is idle when none of its three activity flags is set.
bool HomeButtonIdle() { return !gHomeButton.inMenu && !gHomeButton.opening && !gHomeButton.iconShowing; }

// The fade step's alpha: rising in state 0, full in state 1, falling in state 2.
uint8_t FadeAlpha() {
    const StrapScreenData& d = gStrapScreenData;
    // The pass that finds a fade finished can arrive late, say at 516 of 500 ms. Without the
    // limit, t would exceed 1 and the falling alpha would go below zero before the conversion to a
    // byte.
    const float elapsed = d.fadeElapsed < d.fadeDuration ? d.fadeElapsed : d.fadeDuration;
    const float t = d.fadeDuration > 0.0f ? elapsed / d.fadeDuration : 1.0f;
    float alpha = 255.0f;
    // With a 500 ms fade, 250 ms into the rise gives t = 0.5 and alpha 127; 125 ms into the fall
    // gives 255 * 0.75, cut to 191.
    if (d.fadeState == 0) alpha = 255.0f * t;
    if (d.fadeState == 2) alpha = 255.0f * (1.0f - t);
    return static_cast<uint8_t>(alpha);
}

}  // namespace

const char* GetWristStrapScreenName() {
    const bool wide = GLOBALS_IsWidescreenEnabled() != 0;
    switch (SCGetLanguage()) {
        case SC_LANG_ENGLISH: return wide ? "data/strap_e_wide.tpl" : "data/strap_e.tpl";
        case SC_LANG_GERMAN: return wide ? "data/strap_g_wide.tpl" : "data/strap_g.tpl";
        case SC_LANG_FRENCH: return wide ? "data/strap_f_wide.tpl" : "data/strap_f.tpl";
        case SC_LANG_SPANISH: return wide ? "data/strap_s_wide.tpl" : "data/strap_s.tpl";
        case SC_LANG_ITALIAN: return wide ? "data/strap_i_wide.tpl" : "data/strap_i.tpl";
        case SC_LANG_DUTCH: return wide ? "data/strap_d_wide.tpl" : "data/strap_d.tpl";
        // A console language without a case of its own gets the _j picture.
        default: return wide ? "data/strap_j_wide.tpl" : "data/strap_j.tpl";
    }
}

const char* GetLoadingScreenName() {
    // The same picture serves both screen shapes; drawProperStrapScreen adapts its size instead.
    return SCGetLanguage() == SC_LANG_FRENCH ? "data/hbttn2/chargement.tpl" : "data/hbttn2/loading.tpl";
}

bool InitStrapScreen() {
    StrapScreenData& d = gStrapScreenData;
    if (!gHomeButton.filesLoaded) {
        const char* root = DVDHostGetRoot();
        Diag_Printf("strap screen: the home-button menu is not initialised (its files are missing from %s%s%s)",
                    *root ? "the disc " : "", *root ? root : "an empty drive", "");
        return false;
    }
    // Images from an earlier run are released before the pointers are overwritten. The initialised
    // flag stays 0 until both new images are in place, so drawProperStrapScreen draws nothing in
    // between.
    FreeImages();
    d.finished.store(0);
    d.initialised = 0;
    d.strapImage = LoadImage(GetWristStrapScreenName());
    if (!d.strapImage) return false;
    d.loadingImage = LoadImage(GetLoadingScreenName());
    if (!d.loadingImage) {
        // Both images or none: a strap image without its loading picture is given back.
        FreeImages();
        return false;
    }
    d.buttonedOut = 0;
    d.minimumTime = kMinimumTime;
    d.maximumTime = kMaximumTime;
    d.done = 0;
    // The clocks are not started here. The first pass of callStrapScreen sees this flag and takes
    // its own tick as the start, so time spent before the thread runs does not shorten the notice.
    d.firstCall = 1;
    d.fadeElapsed = 0.0f;
    d.fadeDuration = kFadeDuration;
    d.fadeState = 0;
    d.imageShown = 0;
    d.initialised = 1;
    return true;
}

void lockStrapScreenMutex(const char* description) {
    EnsureMutex();
    OSLockMutex(&strapScreenMutex);
    // Written after the lock is obtained, so the text belongs to the thread that holds the mutex
    // and not to one still waiting.
    lockMutexDesc = description;
}

void unlockStrapScreenMutex() {
    EnsureMutex();
    // Cleared while the mutex is still held; done after the unlock, it could wipe the text of the
    // next holder.
    lockMutexDesc = nullptr;
    OSUnlockMutex(&strapScreenMutex);
}

uint8_t strapScreenComplete() { return gStrapScreenData.finished.load(); }

// Returns the first channel with button activity, or -1 for none. Home sets home and other buttons
// set any, so at most one of the two is 1. Channels after the first active one are not read in
// that call.
int32_t StrapCheckAsyncInput(uint8_t* home, uint8_t* any) {
    *home = 0;
    *any = 0;
    for (int32_t ch = 0; ch < 4; ++ch) {
        KPADStatus s[16];
        if (KPADRead(ch, s, 16) <= 0) continue;
        const KPADStatus& k = s[0];
        if (k.dev_type > 2) continue;
        const bool classic = k.dev_type == WPAD_DEV_CLASSIC;
        // Releases count as activity too, so a button let go since the last read is still noticed.
        const uint32_t buttons = k.hold | k.trig | k.release;
        const uint32_t classicButtons =
            classic ? (k.ex_status.classic.hold | k.ex_status.classic.trig | k.ex_status.classic.release) : 0u;
        if (buttons == 0 && classicButtons == 0) continue;
        if ((buttons & WPAD_BUTTON_HOME) || (classicButtons & WPAD_CL_BUTTON_HOME)) {
            const bool newly = (k.trig & WPAD_BUTTON_HOME) != 0;
            const bool classicHeld = classic && (k.ex_status.classic.hold & WPAD_CL_BUTTON_HOME);
            const bool idleHold = ((k.hold & WPAD_BUTTON_HOME) ||
                                   (classic && (k.ex_status.classic.trig & WPAD_CL_BUTTON_HOME))) &&
                                  HomeButtonIdle();
            // A fresh press on the remote or a held classic Home counts regardless of the menu; a
            // held remote Home or a fresh classic press counts just while the menu is idle. A mere
            // release of Home returns the channel with both outputs 0, so it does not dismiss the
            // notice.
            if (newly || classicHeld || idleHold) *home = 1;
            return ch;
        }
        *any = 1;
        return ch;
    }
    return -1;
}

// Draws image 0 (the notice) or 1 (the loading picture) as one rectangle blended by alpha. Returns
// false without touching the graphics state if the index is out of range or the image is not
// loaded.
bool drawStrapScreen(int32_t image, uint8_t fill, uint8_t alpha, int16_t left, int16_t top, int16_t right,
                     int16_t bottom) {
    if (image < 0 || image > 1) return false;
    TPLPalette* pal = image == 0 ? gStrapScreenData.strapImage : gStrapScreenData.loadingImage;
    if (!pal) return false;

    const bool wide = GLOBALS_IsWidescreenEnabled() != 0;
    Mtx44 proj;
    // The origin is the centre of the screen with y upwards. The full-screen rectangles of
    // drawProperStrapScreen reach a little past these limits (240 against 228 in height, 320
    // against 304 in normal width, 426 against 416 in wide), so no border is left uncovered.
    C_MTXOrtho(proj, 228.0f, -228.0f, wide ? -416.0f : -304.0f, wide ? 416.0f : 304.0f, 0.0f, 500.0f);
    GXSetProjection(proj, GX_ORTHOGRAPHIC);
    Mtx identity;
    PSMTXIdentity(identity);
    GXLoadPosMtxImm(identity, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);

    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    // No fraction bits, so the integer texture coordinates 0 and 1 mean the two edges of the
    // image.
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_POS, GX_POS_XY, GX_S16, 0);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_TEX0, GX_TEX_ST, GX_S16, 0);
    GXSetNumChans(1);
    // Lighting is off and the colour comes from the material register, which lets one register
    // write set the alpha for the whole rectangle. Modulating the texture by white leaves its
    // colours alone and scales its alpha.
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetChanMatColor(GX_COLOR0A0, GXColor{255, 255, 255, alpha});
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXTexObj tex;
    TPLGetGXTexObjFromPalette(pal, &tex, 0);
    GXLoadTexObj(&tex, GX_TEXMAP0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    // Without a depth test or depth writes, the drawing order alone decides what covers what.
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);

    // Corners with their texture coordinates: (0, 1) bottom left, (0, 0) top left, (1, 0) top right,
    // (1, 1) bottom right; a fill samples the first texel everywhere.
    const int16_t s1 = fill ? 0 : 1;
    GXBegin(GX_QUADS, GX_VTXFMT7, 4);
    GXPosition2s16(left, bottom);
    GXTexCoord2s16(0, s1);
    GXPosition2s16(left, top);
    GXTexCoord2s16(0, 0);
    GXPosition2s16(right, top);
    GXTexCoord2s16(s1, 0);
    GXPosition2s16(right, bottom);
    GXTexCoord2s16(s1, s1);
    GXEnd();

    // The caller's colour channel goes back to the set-up every other drawer assumes: unlit, its colour
    // taken from the vertices. Left on the register's white, every primitive drawn after the notice or
    // a loading picture (the round's clear, the screen dimming and tints) came out white. The texture
    // generation goes back to its default too. The caller's matrices, blend, depth and vertex set-up are
    // reloaded by its next state flush.
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetChanMatColor(GX_COLOR0A0, GXColor{255, 255, 255, 255});
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    // These bits mark the states overwritten above as changed, so the next flush loads the
    // caller's values again.
    gDisplayStates.uiStateChanges |= DS_CHANGED_MATRICES | DS_CHANGED_BLEND | DS_CHANGED_ZFUNC |
                                     DS_CHANGED_ZUPDATE | DS_CHANGED_TEV;
    return true;
}

// Draws the picture named by imageShown at the present fade alpha, and nothing until the images
// are ready. Both callers hold the strap screen mutex and have started a frame.
void drawProperStrapScreen() {
    const StrapScreenData& d = gStrapScreenData;
    if (!d.initialised) return;
    const float w = GLOBALS_IsWidescreenEnabled() ? 320.0f * 1.33333f : 320.0f;
    const float h = 240.0f;
    const auto W = static_cast<int16_t>(w);
    const auto H = static_cast<int16_t>(h);
    const uint8_t alpha = FadeAlpha();
    // The background is the first texel of the loading picture stretched over the screen at full
    // alpha. It must be drawn first, so that the picture on top fades to and from a plain colour.
    drawStrapScreen(1, 1, 255, static_cast<int16_t>(-W), H, W, static_cast<int16_t>(-H));
    if (d.imageShown == 0) {
        drawStrapScreen(0, 0, alpha, static_cast<int16_t>(-W), H, W, static_cast<int16_t>(-H));
    } else {
        const auto hw = static_cast<int16_t>(w / 2.0f);
        const auto qw = static_cast<int16_t>(w / 4.0f);
        // The loading picture is centred and twice as wide as it is high: 320 by 160 units on a
        // normal screen, and 426 by 212 on a wide one after the halves are cut to whole numbers.
        drawStrapScreen(1, 0, alpha, static_cast<int16_t>(-hw), qw, hw, static_cast<int16_t>(-qw));
    }
}

// One pass of the strap thread: input, one step of the fade, one frame. Each picture goes through
// states 0 (rising), 1 (held) and 2 (falling), first the notice and then the loading picture.
void callStrapScreen() {
    StrapScreenData& d = gStrapScreenData;
    lockStrapScreenMutex(nullptr);
    // The home-button menu is switched off for the length of the pass, and its earlier setting is
    // put back at the end.
    const bool homeWasEnabled = HOMEBUTTON_EnableHomebutton(0);

    const uint32_t now = OSGetTick();
    if (d.firstCall) {
        d.firstCall = 0;
        d.startTick = d.fadeStartTick = now;
        d.fadeState = 0;
        d.imageShown = 0;
        d.skipAllowed = 0;
    }
    const uint32_t tpm = TicksPerMillisecond();
    // The unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF9C to 100
    // gives 200 ticks.
    const float total = static_cast<float>((now - d.startTick) / tpm);

    uint8_t home = 0;
    uint8_t any = 0;
    const int32_t ch = StrapCheckAsyncInput(&home, &any);
    // Home is passed on after the minimum time, and then only if no channel is recorded yet (a
    // negative value) and the menu is not already open. This comes before HOMEBUTTON_UpdateFrame
    // in the same pass.
    if (home && total > d.minimumTime && gHomeButtonPressedThisFrame < 0 && !HOMEBUTTON_InHomeButton())
        gHomeButtonPressedThisFrame = ch;
    // A button pressed before skipping is allowed is dropped, not remembered, so an early press
    // cannot dismiss the notice later.
    if (any && d.skipAllowed) d.buttonedOut = 1;

    float phase = static_cast<float>((now - d.fadeStartTick) / tpm);
    switch (d.fadeState) {
        case 0:
            if (phase >= d.fadeDuration) {
                d.fadeState = 1;
                d.fadeStartTick = now;
                phase = 0.0f;
            }
            break;
        case 1: {
            // Input was read earlier in this pass, so a button can end the notice from the
            // following pass on.
            if (total >= d.minimumTime && !d.skipAllowed) d.skipAllowed = 1;
            const bool strap = d.imageShown == 0;
            // The notice ends on a button or after 15 seconds, even when loading is already
            // finished. The loading picture ignores both and waits for loadingDone.
            if ((strap && d.buttonedOut) || (strap && total > d.maximumTime) ||
                (!strap && d.loadingDone.load())) {
                d.fadeState = 2;
                d.fadeStartTick = now;
                phase = 0.0f;
            }
            break;
        }
        case 2:
            // The end of a fade-out takes two passes. This one sets done, which the loop in
            // strapThreadFunc tests between passes; if loading is finished as well, the thread
            // stops there and the loading picture is skipped.
            if (phase >= d.fadeDuration && !d.done) {
                d.done = 1;
            } else if (d.imageShown == 0 && d.done) {
                // Reached when the notice has faded but loading goes on: the loading picture
                // starts its own fade-in, and done is cleared so that it can later mark the end of
                // that picture.
                d.imageShown = 1;
                d.fadeState = 0;
                d.fadeStartTick = now;
                phase = 0.0f;
                d.done = 0;
            }
            break;
        default:
            break;
    }
    // Stored after the state step because FadeAlpha reads it while drawing. A state change has set
    // phase to 0, so a new fade begins at its first value and not with the old picture's time.
    d.fadeElapsed = phase;

    Displ_FrameStart();
    drawProperStrapScreen();
    HOMEBUTTON_UpdateFrame(0);
    Displ_FrameEnd();
    DL_vWaitForEndOfDrawing();
    RepErr_ValidateDriveStatus();

    HOMEBUTTON_EnableHomebutton(homeWasEnabled ? 1 : 0);
    lockMutexDesc = nullptr;
    unlockStrapScreenMutex();
}

int strapThreadFunc(void*) {
    StrapScreenData& d = gStrapScreenData;
    // The quantisation registers the console sets up here need nothing on the host.
    Displ_DisableResetButton(0);
    // Both flags are needed: done alone may mean just that the notice has faded, and loadingDone
    // alone may come while a picture is still up.
    while (!(d.done && d.loadingDone.load())) {
        // A reset or power press sets both flags, which ends the loop without fading and without
        // waiting for the loader.
        if (gResetButtonWasPressed || gPowerButtonWasPressed) {
            d.done = 1;
            d.loadingDone.store(1);
        } else {
            callStrapScreen();
        }
        OSSleepTicks(static_cast<OSTime>(kStrapFrameSleepMs) * TicksPerMillisecond());
    }
    d.finished.store(1);
    return 0;
}

namespace {
// Adapts the int result to the pointer a thread entry returns; going through intptr_t gives it
// pointer width first.
void* StrapThreadEntry(void* param) { return reinterpret_cast<void*>(static_cast<intptr_t>(strapThreadFunc(param))); }
}  // namespace

void ShowStrap() {
    StrapScreenData& d = gStrapScreenData;
    if (!d.strapImage) d.strapImage = LoadImage(GetWristStrapScreenName());
    // State 1 makes FadeAlpha return 255, so the single frame shows the notice at full strength.
    d.fadeState = 1;
    d.imageShown = 0;
    d.initialised = d.strapImage != nullptr;
    lockStrapScreenMutex("ShowStrap");
    Displ_FrameStart();
    drawProperStrapScreen();
    Displ_FrameEnd();
    DL_vWaitForEndOfDrawing();
    unlockStrapScreenMutex();
    // There is no thread to set this here; without it StrapScreen_FinishLoading would wait
    // forever.
    d.finished.store(1);
}

void startStrapThread() {
    if (!InitStrapScreen() || !gHomeButton.filesLoaded) {
        Diag_Printf("strap screen: cannot show the wrist-strap notice; returning to the console menu");
        Displ_PerformReset(2, 0, 0, 1);
        return;
    }
    bStrapScreenMutexInitialized = 1;
    EnsureMutex();
    // Loading done starts clear before the thread can run, so a main thread that finishes loading
    // before the thread's first pass is never overwritten.
    gStrapScreenData.loadingDone.store(0);
    // The stack grows downwards, so its upper end is passed. The thread is detached because no one
    // joins it; its end is signalled through finished.
    if (!OSCreateThread(&strapThread, StrapThreadEntry, nullptr, strapThreadStack + sizeof strapThreadStack,
                        kStrapThreadStackSize, kStrapThreadPriority, OS_THREAD_ATTR_DETACH)) {
        Diag_Printf("strap screen: the strap thread was not made; the notice is shown once");
        ShowStrap();
        return;
    }
    // A new thread is created suspended, so nothing runs until this call, after the shared flags
    // are set.
    OSResumeThread(&strapThread);
}

void StrapScreen_FinishLoading() {
    StrapScreenData& d = gStrapScreenData;
    // Set before the wait, since the loading picture stays up until it sees this flag. The caller
    // can still be held here for as long as the notice has to run.
    d.loadingDone.store(1);
    while (!d.finished.load()) OSSleepTicks(OSMillisecondsToTicks(1));
}

// Returns the shared state to its values before a run. It frees the images without taking the
// mutex, so the strap thread must have finished first. StrapScreen_FinishLoading clears the way
// for that by waiting for finished.
void StrapScreen_Reset() {
    FreeImages();
    StrapScreenData& d = gStrapScreenData;
    d.initialised = 0;
    d.buttonedOut = 0;
    d.done = 0;
    d.firstCall = 1;
    d.loadingDone.store(0);
    d.finished.store(0);
    d.fadeState = 0;
    d.imageShown = 0;
    d.fadeElapsed = 0.0f;
    d.skipAllowed = 0;
}
