#include "core/RepErr.h"

#include <cstdio>

#include "audio/Aud.h"
#include "audio/Gaud.h"
#include "core/GLOBALS.h"
#include "core/HomeButton.h"
#include "core/Input.h"
#include "core/Locale.h"
#include "core/Rumble.h"
#include "core/xfont.h"
#include "frontend/SwapDisc.h"
#include "graphics/LLDisp_Gc.h"
#include "hud/ShotClock.h"
#include "platform/base/Diag.h"
#include "platform/dvd/DVD.h"
#include "platform/os/OS.h"
#include "platform/vi/VI.h"
#include "savegame/SavedGameTask.h"

#define KORVO_TITLE "Korvo Golf"

// clang-format off
const char* const gErrorStringsEnglish[15] = {
    "The Disc Cover is open.",
    "If you want to continue the game,",
    "please close the Disc Cover.",
    "Please insert the",
    KORVO_TITLE " Game Disc.",
    "The Game Disc could not be read.",
    "Please read the",
    "W ii operations manual",
    "for more information.",
    "", "", "",
    "Unrecognized Dvd Status",
    "",
    KORVO_TITLE " Game Disc 2.",
};
const char* const gErrorStringsFrench[15] = {
    "Le couvercle est ouvert.",
    "Pour continuer \x8E jouer,",
    "veuillez fermer le couvercle.",
    "Veuillez ins\xE9rer le",
    "disque de " KORVO_TITLE ".",
    "La lecture du disque a \xE9" "chou\xE9.",
    "Veuillez vous r\xE9" "f\xE9rer au",
    "manuel d'instructions W ii",
    "pour de plus amples informations.",
    "", "", "",
    "Disque optique non reconnu",
    "",
    "disque 2 de " KORVO_TITLE ".",
};
const char* const gErrorStringsGerman[15] = {
    "Der Disc-Deckel ist ge\xF6" "ffnet.",
    "Bitte den Disc-Deckel schlie\xDF" "en,",
    "um mit dem Spiel fortzufahren.",
    "Bitte die " KORVO_TITLE,
    "Game Disc einlegen.",
    "Diese Game Disc kann nicht gelesen werden.",
    "Bitte Bedienungsanleitung",
    "des Wii lesen,",
    "um weitere Informationen zu erhalten.",
    "", "", "",
    "Unerkannter optischer CD-Status",
    "",
    KORVO_TITLE " Game Disc 2.",
};
// clang-format on

const char* const* gErrorString = gErrorStringsEnglish;
uint8_t set_auto_fatalerror_messaging = 1;

namespace {

void DrawCentredLine(const char* text, int32_t k, int32_t n, int32_t h) {
    gbTextGridModeOn = 0;
    gbWriteBlackPixel = 0;
    fgColor = 8;
    gbFixedWidthFont = 0;
    const uint32_t width = RepErr_TextWidth(text);
    const int32_t x = (512 - static_cast<int32_t>(width + 3)) / 2;
    const int32_t y = static_cast<int32_t>(static_cast<float>((h - 8) + (248 - n * h)) * 0.5f) + k * h;
    XFONTPrintf(static_cast<int16_t>(x), static_cast<int16_t>(y), "%s", text);
    gbTextGridModeOn = 1;
    gbFixedWidthFont = 1;
}

bool DriveUsable(int32_t s) {
    return s == DVD_STATE_FATAL_ERROR || s == DVD_STATE_END || s == DVD_STATE_BUSY || s == DVD_STATE_WAITING;
}

}  // namespace

uint32_t RepErr_TextWidth(const char* text) {
    uint32_t width = 0;
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p; ++p)
        width += gXFontKerning[XFONT_MapCode(*p) - 0x20].advance;
    return width;
}

void RepErr_ClearErrorRect(int32_t rows) {
    gbWriteBlackPixel = 1;
    fgColor = 2;
    const int32_t top = (31 - rows) / 2;
    char line[41];
    for (int32_t i = 0; i < rows; ++i) {
        char first = '\x89', fill = ' ', last = '\x87';
        if (i == 0)
            first = '\x82', fill = '\x86', last = '\x83';
        else if (i == rows - 1)
            first = '\x84', fill = '\x88', last = '\x85';
        line[0] = first;
        for (int c = 1; c < 39; ++c) line[c] = fill;
        line[39] = last;
        line[40] = '\0';
        XFONTPrintf(12, static_cast<int16_t>(top + i), "%s", line);
    }
}

void RepErr_ReportDvdError(int32_t status) {
    switch (Locale_GetLanguage()) {
        case 1: gErrorString = gErrorStringsFrench; break;
        case 3: gErrorString = gErrorStringsGerman; break;
        default: gErrorString = gErrorStringsEnglish; break;
    }
    VIWaitForRetrace();
    RepErr_ClearErrorRect(7);
    const char* const* t = gErrorString;
    switch (status) {
        case DVD_STATE_COVER_OPEN:
            for (int32_t k = 0; k < 3; ++k) DrawCentredLine(t[k], k, 3, 13);
            break;
        case DVD_STATE_NO_DISK:
        case DVD_STATE_WRONG_DISK:
        case DVD_STATE_MOTOR_STOPPED: {
            const int32_t h = status == DVD_STATE_NO_DISK ? 20 : 12;
            DrawCentredLine(t[3], 0, 2, h);
            DrawCentredLine(t[SwapDisc_GetCurrentDisc() == 0 ? 4 : 14], 1, 2, h);
            break;
        }
        case DVD_STATE_RETRY:
            for (int32_t k = 0; k < 4; ++k) DrawCentredLine(t[5 + k], k, 4, 10);
            break;
        default: {
            char text[64];
            std::snprintf(text, sizeof text, "%s %d", t[12], static_cast<int>(status));
            DrawCentredLine(text, 0, 1, 40);
            break;
        }
    }
    DCStoreRange(m_xfb, m_fbSize);
}

void RepErr_ValidateDriveStatus() {
    if (set_auto_fatalerror_messaging) {
        set_auto_fatalerror_messaging = 0;
        DVDSetAutoFatalMessaging(TRUE);
    }
    bool paused = false;
    int32_t shownState = DVD_STATE_END;  // the state the screen shows, for the verbose log
    for (;;) {
        const int32_t state = DVDGetDriveStatus();
        if (!gResetButtonDisallowed) Input_vUpdate();
        if (state != DVD_STATE_FATAL_ERROR) Displ_ResetGame(1, 0, 0, 0);
        if (SavedGameTask::s_pActiveTask != SavedGameTask::s_pIdleTask) {
            // Leaving for a save task must not leave the game's sound and shot clock paused behind it.
            if (paused && gg.pauseWord == 0) {
                Diag_Printf("drive check: a save task started during the disc-error screen; audio and shot clock "
                            "resumed");
                Aud_Pause(0, 1);
                ShotClock_UnPause();
            }
            return;
        }
        if (DriveUsable(state)) break;
        if (state != shownState) {
            Diag_Verbose("disc-error screen: drive state %d", static_cast<int>(state));
            shownState = state;
        }
        if (!paused) {
            paused = true;
            Aud_Pause(1, 1);
            Input_vStopAllVibration();
            if (gg.pauseWord == 0) ShotClock_Pause();
        }
        RepErr_ReportDvdError(state);
        if (gPowerButtonWasPressed)
            Displ_PerformReset(0, 0, 0, 0);
        else if (OSGetResetButtonState())
            Displ_PerformReset(1, 0, 0, 0);
        HOMEBUTTON_DiscCheck();
    }
    if (paused) Diag_Verbose("disc-error screen closed: the drive is usable again");
    if (paused && gg.pauseWord == 0) {
        Aud_Pause(0, 1);
        ShotClock_UnPause();
    }
}
