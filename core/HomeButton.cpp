#include "core/HomeButton.h"

#include <cmath>
#include <cstring>

#include "audio/ControllerAudio.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Input.h"
#include "core/Timer.h"
#include "game/GOentry.h"
#include "game/StrapScreen.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/ObjectLib.h"
#include "graphics/PostFx.h"
#include "graphics/ScreenMask.h"
#include "hud/ShotClock.h"
#include "platform/base/Diag.h"
#include "platform/dvd/DVD.h"
#include "platform/gx/GX.h"
#include "platform/mtx/MTX.h"
#include "platform/sc/SC.h"
#include "platform/tpl/TPL.h"
#include "platform/wpad/KPAD.h"
#include "platform/wpad/WPAD.h"

const uint32_t gHomeButtonFileSizes[HBFILE_COUNT] = {432160, 35, 3610, 357088, 59424, 6336};
const char* const gHomeButtonFilePaths[HBFILE_COUNT] = {
    "data/hbttn2/homeBtn.arc",        "data/hbttn2/config.txt",    "data/hbttn2/home.csv",
    "data/hbttn2/HomeButtonSe.brsar", "data/hbttn2/SpeakerSe.arc", "data/hbttn2/homeBtnIcon.tpl",
};

HomeButtonState gHomeButton;
int32_t gHomeButtonPressedThisFrame = -1;
Displ_FrameEndCallback gPrevFrameEndCallback;

namespace {

constexpr uint32_t kWorkSize = 0x80000;
constexpr uint32_t kSoundWorkSize = 0x19000;
constexpr float kAdjustY = 1.3684211f;
constexpr int32_t kModeIGPlayHole = 6;

void* AllocClass0(uint32_t size) {
    const QV::TagValuePair align(QV::kTagAlignment, 32);
    const QV::TagValuePair tags(QV::kTagMemoryClass, 0, &align);
    return gGolfAllocator.Alloc(size, tags);
}

void FillDataInfoDefaults() {
    HBMDataInfo& d = gHomeButton.dataInfo;
    d = HBMDataInfo{};
    d.sound_callback = HOMEBUTTON_SoundCallback;
    d.backFlag = 0;
    d.region = SCGetLanguage();
    d.cursor = 0;
    d.memSize = kWorkSize;
    d.adjustX = 1.0f;
    d.adjustY = kAdjustY;
    d.frameDelta = 1.0f;
    d.configBufSize = gHomeButtonFileSizes[HBFILE_CONFIG];
}

// Reads one resource file whole into class-0 memory; null when it is missing or not of its size.
void* LoadFile(const char* path, uint32_t size) {
    DVDFileInfo fi;
    if (!DVDOpen(path, &fi)) {
        Diag_Printf("home-button menu: %s is missing; the menu stays unavailable", path);
        return nullptr;
    }
    void* block = nullptr;
    if (fi.length != size) {
        Diag_Printf("home-button menu: %s has %u bytes, not %u; the menu stays unavailable", path,
                    static_cast<unsigned>(fi.length), static_cast<unsigned>(size));
    } else {
        block = AllocClass0(((size + 31u) & ~31u) + 32u);
        if (block && DVDReadPrio(&fi, block, static_cast<int32_t>((size + 31u) & ~31u), 0, 2) < static_cast<int32_t>(size)) {
            Diag_Printf("home-button menu: %s could not be read", path);
            gGolfAllocator.Free(block, 0);
            block = nullptr;
        }
    }
    DVDClose(&fi);
    return block;
}

void LoadFiles() {
    for (int32_t i = 0; i < HBFILE_COUNT; ++i) {
        const char* path = i == HBFILE_LAYOUT ? HOMEBUTTON_LayoutPath(SCGetLanguage()) : gHomeButtonFilePaths[i];
        void* block = LoadFile(path, gHomeButtonFileSizes[i]);
        if (!block) return;
        gHomeButton.files[i] = block;
    }
    TPLPalette* icon = static_cast<TPLPalette*>(gHomeButton.files[HBFILE_ICON]);
    gHomeButton.iconLoaded = TPLBind(icon, gHomeButtonFileSizes[HBFILE_ICON]) ? 1 : 0;
    gHomeButton.filesLoaded = 1;
}

float MillisecondsSince(OSTime start) {
    return static_cast<float>(OSTicksToMicroseconds(OSGetTime() - start)) / 1000.0f;
}

void StartIcon() {
    gHomeButton.iconPhase = 0;
    gHomeButton.iconAlpha = 0;
    gHomeButton.iconStart = OSGetTime();
    gHomeButton.iconShowing = 1;
}

void SetMenuProjection() {
    Mtx44 m;
    const bool wide = GLOBALS_IsWidescreenEnabled() != 0;
    C_MTXOrtho(m, 228.0f, -228.0f, wide ? -412.0f : -304.0f, wide ? 412.0f : 304.0f, 0.0f, 500.0f);
    GXSetProjection(m, GX_ORTHOGRAPHIC);
}

// The icon and the menu change vertex formats that the game's drawers rely on: put the object library's
// back, and one colour channel.
void RestoreDrawingState() {
    OL_vInitVertexFormats();
    GXSetNumChans(1);
}

// The icon's colour, or black for the backdrop: one quad of 16-bit positions.
void IconQuad(int16_t x0, int16_t x1, bool textured, uint8_t alpha) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_POS, GX_POS_XY, GX_S16, 0);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetChanMatColor(GX_COLOR0A0, textured ? GXColor{255, 255, 255, alpha} : GXColor{0, 0, 0, 255});
    GXSetNumTexGens(textured ? 1 : 0);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumTevStages(1);
    if (textured) {
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    } else {
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    }
    GXBegin(GX_QUADS, GX_VTXFMT7, 4);
    GXPosition2s16(x0, -110);
    GXTexCoord2f32(0.0f, 0.0f);
    GXPosition2s16(x1, -110);
    GXTexCoord2f32(1.0f, 0.0f);
    GXPosition2s16(x1, -166);
    GXTexCoord2f32(1.0f, 1.0f);
    GXPosition2s16(x0, -166);
    GXTexCoord2f32(0.0f, 1.0f);
    GXEnd();
}

void DrawBackground() {
    if (!strapScreenComplete())
        drawProperStrapScreen();
    else if (gGameCubeBlurTexture)
        PostFx_vAddBluringSpriteToViewport(0, 1.0f, 0.0f, 0, 1);
    else
        GO_vRenderFEExt();
}

void ResumeRound() {
    if (!gHomeButton.pausedGame) return;
    gHomeButton.pausedGame = 0;
    GO_vUnPauseGame();
    if (_shotClockOn) {
        // The time spent in the menu does not count against the player.
        const uint64_t now = TI_sReadCounter(0);
        _shotClockStartTime += now - _shotClockLastUpdate;
        _shotClockLastUpdate = now;
        _shotClockPaused = 0;
    }
}

}  // namespace

const char* HOMEBUTTON_LayoutPath(uint8_t language) {
    switch (language) {
        case SC_LANG_ENGLISH: return "data/hbttn2/homeBtn_ENG.arc";
        case SC_LANG_GERMAN: return "data/hbttn2/homeBtn_GER.arc";
        case SC_LANG_FRENCH: return "data/hbttn2/homeBtn_FRA.arc";
        case SC_LANG_SPANISH: return "data/hbttn2/homeBtn_SPA.arc";
        case SC_LANG_ITALIAN: return "data/hbttn2/homeBtn_ITA.arc";
        case SC_LANG_DUTCH: return "data/hbttn2/homeBtn_NED.arc";
        default: return "data/hbttn2/homeBtn.arc";
    }
}

void HOMEBUTTON_HomeButtonInitOnce() {
    // A second start-up (tests, a restart of the global record) gives back what the first one took.
    for (void* block : gHomeButton.files)
        if (block) gGolfAllocator.Free(block, 0);
    if (gHomeButton.work) gGolfAllocator.Free(gHomeButton.work, 0);
    if (gHomeButton.soundWork) gGolfAllocator.Free(gHomeButton.soundWork, 0);
    gHomeButton = HomeButtonState{};
    gHomeButtonPressedThisFrame = -1;
    FillDataInfoDefaults();
    gHomeButton.iconFadeIn = 1.0f;
    gHomeButton.iconHold = 1000.0f;
    gHomeButton.iconFadeOut = 250.0f;
    gHomeButton.needCreate = 1;
    gHomeButton.lastClose = OSGetTime();
    gHomeButton.disabled = 1;
    gHomeButton.channel = -1;
    gHomeButton.work = AllocClass0(kWorkSize + 32);
    gHomeButton.soundWork = AllocClass0(kSoundWorkSize + 32);
    static const char kLetters[7] = {'J', 'E', 'G', 'F', 'S', 'I', 'D'};
    const uint8_t lang = SCGetLanguage();
    gHomeButton.languageCode = ('h' << 24) | ('b' << 16) | ('t' << 8) | static_cast<uint8_t>(lang < 7 ? kLetters[lang] : 'J');
    LoadFiles();
    // The quantisation registers the menu library expects need no set-up on the host.
    Displ_InitPowerCallback();
    const Displ_FrameEndCallback previous = Displ_SetFrameEndCallback(HOMEBUTTON_CheckToActivate);
    if (previous != HOMEBUTTON_CheckToActivate) gPrevFrameEndCallback = previous;
}

bool HOMEBUTTON_EnableHomebutton(uint8_t enable) {
    const bool was = gHomeButton.disabled == 0;
    gHomeButton.disabled = enable ? 0 : 1;
    return was;
}

bool HOMEBUTTON_AllowHomeButton() { return gHomeButton.disabled == 0; }
bool HOMEBUTTON_InHomeButton() { return gHomeButton.inMenu != 0; }

void HOMEBUTTON_UpdateControllerData(uint32_t ch, void* samples) {
    if (ch >= 4) return;
    gHomeButton.conData.wiiCon[ch].kpad = static_cast<KPADStatus*>(samples);
}

void HOMEBUTTON_HomeButtonPressed(uint32_t ch) {
    if (gHomeButtonPressedThisFrame >= 0 || gHomeButton.inMenu) return;
    gHomeButtonPressedThisFrame = static_cast<int32_t>(ch);
}

void _HOMEBUTTON_HomeButtonPressed(int32_t ch) {
    if (gHomeButton.inMenu || gHomeButton.iconShowing || gHomeButton.opening) return;
    if (OSGetTime() - gHomeButton.lastClose < OSMillisecondsToTicks(100)) return;
    if (HOMEBUTTON_AllowHomeButton()) {
        gHomeButton.inMenu = 1;
        gHomeButton.opening = 1;
        gHomeButton.channel = ch;
    } else {
        Diag_Verbose("home-button menu not allowed here: the icon shows");
        StartIcon();
    }
}

void _HOMEBUTTON_ExclusiveMode() {
    if (!HOMEBUTTON_AllowHomeButton() || gHomeButton.iconShowing) return;
    if (Displ_IsBetweenFrameStartAndEnd()) Displ_FrameEnd();
    const uint8_t copyOn = gCopyScreenEnabled;
    gCopyScreenEnabled = 0;
    Displ_SetFrameEndCallback(gPrevFrameEndCallback);

    while (gHomeButton.inMenu && !Displ_ResetButtonPressed() && !Displ_PowerButtonPressed()) {
        Displ_FrameStart();
        // The frame is cleared where it stands: the mode-switch darkening would end frames of its own and
        // leave the background and the menu outside any frame, darkened away.
        RE_vClearOpenFrame();
        Input_vUpdate();
        DrawBackground();
        HOMEBUTTON_UpdateFrame(0);
        Displ_FrameEnd();
        DL_vWaitForEndOfDrawing();
        if (RE_geCurrentDisplayMode != 1) Displ_SwapScreens();
    }

    Displ_FrameStart();
    RE_vClearOpenFrame();
    DrawBackground();
    Displ_FrameEnd();
    DL_vWaitForEndOfDrawing();
    gCopyScreenEnabled = copyOn;
    gPrevFrameEndCallback = Displ_SetFrameEndCallback(HOMEBUTTON_CheckToActivate);

    if (Displ_PowerButtonPressed())
        Displ_PerformReset(0, 0, 0, 0);
    else if (Displ_ForceResetToIPLFromHBM())
        Displ_PerformReset(2, 0, 0, 0);
    else if (Displ_ResetButtonPressed() || Displ_ForceResetOfGameFromHBM())
        Displ_PerformReset(1, 0, 0, 0);
}

void HOMEBUTTON_CheckToActivate() {
    Input_vUpdate();
    if (gHomeButtonPressedThisFrame >= 0) {
        _HOMEBUTTON_HomeButtonPressed(gHomeButtonPressedThisFrame);
        _HOMEBUTTON_ExclusiveMode();
        gHomeButtonPressedThisFrame = -1;
    }
    if (gPrevFrameEndCallback) gPrevFrameEndCallback();
}

int32_t HOMEBUTTON_CheckAsyncInput(uint8_t& triggered) {
    triggered = 0;
    for (int32_t ch = 0; ch < 4; ++ch) {
        KPADStatus s[16];
        if (KPADRead(ch, s, 16) <= 0) continue;
        if (s[0].dev_type > 2) continue;
        if ((s[0].hold | s[0].trig | s[0].release) & WPAD_BUTTON_HOME) {
            triggered = (s[0].trig & WPAD_BUTTON_HOME) ? 1 : 0;
            return ch;
        }
    }
    return -1;
}

void HOMEBUTTON_DiscCheck() {
    const uint8_t disabled = gHomeButton.disabled;
    gHomeButton.disabled = 0;
    uint8_t triggered;
    const int32_t ch = HOMEBUTTON_CheckAsyncInput(triggered);
    if (ch >= 0) {
        _HOMEBUTTON_HomeButtonPressed(ch);
        _HOMEBUTTON_ExclusiveMode();
        gHomeButtonPressedThisFrame = -1;
    }
    gHomeButton.disabled = disabled;
}

bool HOMEBUTTON_InitHomeButtonMenu() {
    killSpeakerAlarm();
    AXGetAuxACallback(&gHomeButton.savedAuxA, &gHomeButton.savedAuxAContext);
    HBMDataInfo& d = gHomeButton.dataInfo;
    d.layoutBuf = gHomeButton.files[HBFILE_LAYOUT];
    d.spkSeBuf = gHomeButton.files[HBFILE_SPEAKER];
    d.msgBuf = gHomeButton.files[HBFILE_MESSAGES];
    d.configBuf = gHomeButton.files[HBFILE_CONFIG];
    d.sound_callback = HOMEBUTTON_SoundCallback;
    d.region = SCGetLanguage();
    d.adjustX = 1.0f;
    d.adjustY = kAdjustY;
    d.mem = gHomeButton.work ? static_cast<uint8_t*>(gHomeButton.work) : nullptr;
    // Without the resource files there is nothing for the menu to show either.
    if (!d.mem || !gHomeButton.filesLoaded) {
        FillDataInfoDefaults();
        return false;
    }
    if (gHomeButton.needCreate) {
        gHomeButton.needCreate = 0;
        for (HBMKPadData& c : gHomeButton.conData.wiiCon) c = HBMKPadData{};
        HBMCreate(&d);
    }
    HBMCreateMemorySound(gHomeButton.files[HBFILE_SOUND], gHomeButton.soundWork, kSoundWorkSize);
    HBMInit();
    HBMSetAdjustFlag(GLOBALS_IsWidescreenEnabled());
    return true;
}

bool HOMEBUTTON_UpdateFrame(uint8_t force) {
    HomeButtonState& h = gHomeButton;
    if (h.opening && (force || h.disabled)) {
        h.opening = 0;
        StartIcon();
    }
    if (h.iconShowing) {
        h.inMenu = 0;
        h.opening = 0;
        float t = MillisecondsSince(h.iconStart);
        if (h.iconPhase == 0) {
            h.iconAlpha = static_cast<uint8_t>(std::fmin(255.0f, 255.9f * t / h.iconFadeIn));
            if (t >= h.iconFadeIn || force) {
                h.iconPhase = 1;
                h.iconAlpha = 255;
            }
        } else if (h.iconPhase == 1) {
            if (t >= h.iconHold + h.iconFadeOut) {
                h.iconShowing = 0;
                h.iconAlpha = 0;
            } else if (t >= h.iconHold) {
                h.iconPhase = 2;
                h.iconAlpha = 255;
                h.iconStart = OSGetTime();
            }
        } else {
            const float left = std::fmax(0.0f, h.iconFadeOut - t);
            h.iconAlpha = static_cast<uint8_t>(255.9f * left / h.iconFadeOut);
            if (t >= h.iconFadeOut || force) {
                h.iconShowing = 0;
                h.iconAlpha = 0;
            }
        }
        if (h.iconShowing && h.iconLoaded) {
            SetMenuProjection();
            HOMEBUTTON_DrawBanIcon(h.iconAlpha, 0);
            RestoreDrawingState();
        }
    }
    if (!h.inMenu) return false;

    if (h.opening) {
        h.opening = 0;
        ControllerAudio_Pause();
        h.savedSoundMode = SCGetSoundMode();
        h.savedAxMode = AXGetMode();
        if (!HOMEBUTTON_InitHomeButtonMenu()) {
            // No menu can show: give the speakers back, leave the game running and say so with the icon.
            Diag_Printf("home-button menu: the menu's resources are missing; the request is refused");
            ControllerAudio_UnPause();
            h.inMenu = 0;
            h.lastClose = OSGetTime();
            if (h.iconLoaded) StartIcon();
            return false;
        }
        Diag_Verbose("home-button menu open");
        if (gg.mode == kModeIGPlayHole && !GUI_GamePaused) {
            Go_vPauseGame(GLO_PAUSE_HOMEBUTTON);
            h.pausedGame = 1;
            if (_shotClockOn) _shotClockPaused = 1;
        }
    }

    const int32_t result = HBMCalc(&h.conData);
    if (result >= 0) {
        h.inMenu = 0;
        h.lastClose = OSGetTime();
        if (result == HBM_SELECT_BTN1)
            Displ_HomeMenuReset(0);  // reset the game
        else if (result == HBM_SELECT_BTN2)
            Displ_HomeMenuReset(1);  // back to the system menu
    }
    HBMUpdateSound();

    if (!h.inMenu) {
        Diag_Verbose("home-button menu closed: %s", result == HBM_SELECT_BTN1   ? "reset"
                                                    : result == HBM_SELECT_BTN2 ? "system menu"
                                                    : result == HBM_SELECT_BTN3 ? "resume"
                                                                                : "back");
        HBMDeleteSound();
        AXSetMode(h.savedAxMode);
        AXRegisterAuxACallback(h.savedAuxA, h.savedAuxAContext);
        SCSetSoundMode(h.savedSoundMode);
        ControllerAudio_UnPause();
        ResumeRound();
        return true;
    }
    SetMenuProjection();
    HBMDraw();
    RestoreDrawingState();
    return true;
}

void HOMEBUTTON_DrawBanIcon(uint8_t alpha, uint8_t backdrop) {
    TPLPalette* pal = static_cast<TPLPalette*>(gHomeButton.files[HBFILE_ICON]);
    if (!pal || !gHomeButton.iconLoaded) return;
    Mtx identity;
    MTXIdentity(identity);
    GXLoadPosMtxImm(identity, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    const bool wide = GLOBALS_IsWidescreenEnabled() != 0;
    const int16_t x0 = wide ? 256 : 230;
    const int16_t x1 = wide ? static_cast<int16_t>(256 + static_cast<int32_t>(56.0f * kAdjustY)) : 286;
    if (backdrop) IconQuad(x0, x1, false, 255);
    GXTexObj tex;
    TPLGetGXTexObjFromPalette(pal, &tex, 0);
    GXLoadTexObj(&tex, GX_TEXMAP0);
    IconQuad(x0, x1, true, alpha);
}

int32_t HOMEBUTTON_UpdateBanIcon() { return 0; }
int HOMEBUTTON_SoundCallback(int, int) { return 0; }

namespace KillHomeButton {
void HOMEBUTTON_InitHomeButtonAlarm() {}
void HOMEBUTTON_KillHomeButtonAlarm() {}
}  // namespace KillHomeButton
