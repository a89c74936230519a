/*
 * Runs the UI module from start-up to shutdown: one save-action record, the loader marker, the
 * frame buffer texture headers, the closing fade and money text. UI_vInitModule creates or resets
 * the record, and UI_vCloseModule destroys it and unregisters the loader's chunk callbacks.
 * UI_OpenInterface clears the quit flags and the fade, which UI_ExitFade then advances a step per
 * call until it raises the flags for the current mode. The functions share gUIManager and the
 * file's globals, so opening has to come before a new fade.
 */
#include "ui/UIModule.h"

#include <cstdio>
#include <cstring>

#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Locale.h"
#include "core/UStream.h"
#include "core/sfstring.h"
#include "game/AuxFrameBuffer.h"
#include "game/GameFlowNeighbours.h"
#include "graphics/Font.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/PostFx.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"
#include "platform/gx/GX.h"
#include "savegame/SavedGameTask.h"
#include "ui/UI_Manager.h"

UI_Manager gUIManager;
UILoader* sUILoaderInstance = nullptr;
// Set when the exit fade completes in start-up or front-end mode; other modes raise only the main
// loop's leave request.
uint8_t interfaceQuit = 0;
uint8_t interfaceModalHasQuit = 0;
int32_t gameHintButtonHeldCounts[8] = {};
UIFrameBufferTextureHeader gFEFrameBufferTextureHeader[2] = {};
UIFrameBufferTextureHeader gFEAuxBufferTextureHeader = {};

namespace {
constexpr uint32_t kMemCardMgrBlock = 1372;
static_assert(sizeof(MemCardMgr) <= kMemCardMgrBlock, "the save-action record must fit its block");
constexpr int32_t kModeStartUp = 1;
constexpr int32_t kModeFrontEnd = 3;
constexpr char kProductTitle[] = "Korvo Golf";

// The one loader object: it only marks that the clients are registered, so a static byte serves every
// phase and nothing is allocated that an arena wipe could take away.
UILoader sUILoader;

// The leave request of the main loop.
uint8_t& LeaveRequest() { return gg.stateBytes[1]; }

// `what` names the buffer in the diagnostic of one too small; null when a small buffer is expected.
void SetUpHeader(UIFrameBufferTextureHeader& header, void* buffer, uint32_t bytes, const char* what) {
    constexpr uint32_t kWidth = 512;
    constexpr uint32_t kHeight = 496;
    constexpr uint32_t kNeeded = kWidth * kHeight * 4;  // RGBA8
    // Cleared first so that a rejected buffer leaves no old texture object behind, only flag 1.
    std::memset(&header, 0, sizeof header);
    if (buffer == nullptr || bytes < kNeeded) {
        // A texture read over a smaller buffer would sample past its end.
        if (what != nullptr)
            Diag_Printf("UI: the %s holds %u bytes, fewer than the %u of a 512 x 496 RGBA8 texture; its texture "
                        "is marked unusable",
                        what, bytes, kNeeded);
        header.flag = 1;
        return;
    }
    // GXInitTexObj records the buffer's address and copies no pixels, so the header has to be set
    // up again if the buffer moves.
    GXInitTexObj(&header.texObj, buffer, kWidth, kHeight, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, 0);
    header.flag = 0;
}
}  // namespace

void UI_SetupFrameBufferTextures() {
    // The external frame buffers hold the shown picture as Y'CbCr 4:2:2, two bytes a pixel: always half an
    // RGBA8 image, so their headers are always marked unusable, and that is no news for the log.
    SetUpHeader(gFEFrameBufferTextureHeader[0], gExtFrameBuffer[0], gFrameBufferDataSize, nullptr);
    SetUpHeader(gFEFrameBufferTextureHeader[1], gExtFrameBuffer[1], gFrameBufferDataSize, nullptr);
    AX_SAuxFrameBufferMgr* aux = AX_spCurrentAuxFrameBufferMgr_g;
    // A missing manager or a size of zero or less is passed as 0 bytes; casting a negative size
    // straight to unsigned would make it look huge and pass the size test.
    SetUpHeader(gFEAuxBufferTextureHeader, aux != nullptr ? aux->pBuffer : nullptr,
                aux != nullptr && aux->iSize > 0 ? static_cast<uint32_t>(aux->iSize) : 0, "auxiliary frame buffer");
}

UILoader* UI_CreateLoaderInstance() {
    sUILoader.registered = 1;
    sUILoaderInstance = &sUILoader;
    return sUILoaderInstance;
}

void UI_vInitModule() {
    // A record that already exists is kept and only reset below. If the allocation fails the
    // pointer stays null, so a later call tries again.
    if (gMemCardMgr == nullptr) {
        void* block = gGolfAllocator.Alloc(kMemCardMgrBlock, QV::TagValuePair(QV::kTagAlignment, 32));
        if (block == nullptr) {
            Diag_Printf("UI: no memory for the save-action record (%u bytes); save actions are refused",
                        kMemCardMgrBlock);
        } else {
            std::memset(block, 0, kMemCardMgrBlock);
            gMemCardMgr = new (block) MemCardMgr();
        }
    }
    if (gMemCardMgr != nullptr) MemCardMgr_Reset(gMemCardMgr, kProductTitle);
    // Slots 0 to 3 start free, while 4 to 7 are marked in use; UI_OpenInterface later clears only
    // the first four.
    for (int32_t i = 0; i < 4; ++i) gUIManager.controllerInUse[i] = 0;
    for (int32_t i = 4; i < 8; ++i) gUIManager.controllerInUse[i] = 1;
    gUIManager.word8 = 8;
    for (int32_t& w : gUIManager.words) w = 0;
    gUIManager.bytes[0] = 0;
    gUIManager.bytes[1] = 0;
}

void UI_vCloseModule() {
    // The pointer doubles as the sign that there are callbacks to remove, so a second close skips
    // this block.
    if (sUILoaderInstance != nullptr) {
        for (const uint32_t tag : {FourCC("CD_P"), FourCC("CD_S"), FourCC("zfxf"), FourCC("fuse")})
            Stream_UnregisterLoadChunkCallback(tag);
        sUILoaderInstance->registered = 0;
        sUILoaderInstance = nullptr;
    }
    if (gMemCardMgr != nullptr) {
        // The record was built with placement new, so its destructor is called by hand before the
        // block goes back to the allocator.
        gMemCardMgr->~MemCardMgr();
        QV::Allocator::GolfAllocator::FreeBlock(gMemCardMgr);
        gMemCardMgr = nullptr;
    }
    FO_vSetCurrentAddMode(static_cast<FO_EAddMode>(0));  // strings queue with their font context
}

void UI_OpenInterface() {
    interfaceQuit = 0;
    interfaceModalHasQuit = 0;
    for (int32_t i = 0; i < 4; ++i) gUIManager.controllerInUse[i] = 0;
    gUIManager.exitWithFade = 0;
    gUIManager.fadeLevel = 0.0f;
    if (gg.mode == kModeFrontEnd) {
        UI_SetupFrameBufferTextures();
    }
}

// Does nothing until exitWithFade is set. Each call draws the current level and then adds 0.05, so
// black is reached after about twenty calls.
void UI_ExitFade() {
    if (gUIManager.exitWithFade == 0) return;
    if (gUIManager.fadeLevel == 0.0f) Diag_Verbose("exit fade in mode %d", static_cast<int>(gg.mode));
    float rgba[4] = {0.0f, 0.0f, 0.0f, gUIManager.fadeLevel};
    PostFx_SetFullScreenFade(1, rgba);
    // Taken before the step so that the black message is logged once, although later calls reach
    // the same branch again with the level held at 1.
    const bool wasFading = gUIManager.fadeLevel < 1.0f;
    gUIManager.fadeLevel += 0.05f;
    if (gUIManager.fadeLevel >= 1.0f) {
        if (wasFading) Diag_Verbose("exit fade black in mode %d", static_cast<int>(gg.mode));
        gUIManager.fadeLevel = 1.0f;
        gg.pauseWord = 0;
        if (gg.mode == kModeStartUp) {
            interfaceQuit = 1;
            LeaveRequest() = 1;
        } else if (gg.mode == kModeFrontEnd) {
            // Only the front end sets the modal flag, which is what UI_QueryInterfaceModalQuit
            // reports.
            interfaceModalHasQuit = 1;
            interfaceQuit = 1;
        } else {
            LeaveRequest() = 1;
        }
    }
}

bool UI_QueryInterfaceModalQuit() { return interfaceModalHasQuit != 0; }

void UI_ClearGameHintButtonHeldDown() {
    for (int32_t& n : gameHintButtonHeldCounts) n = 0;
}

// Sizes the text first, then fills it from the right. For 1234567 with '$' outside French: 7
// digits, 2 separators and the symbol give length 10, and with a comma as separator the result is
// "$1,234,567".
void UI_GetMoneyString(int32_t amount, char* buffer, uint32_t size, char symbol) {
    if (buffer == nullptr || size == 0) return;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(amount));
    const int32_t n = static_cast<int32_t>(std::strlen(digits));
    // The minus sign is not counted as a digit, so -123456 gets one separator and becomes
    // "-123,456" rather than gaining one after the sign.
    const int32_t d = digits[0] == '-' ? n - 1 : n;
    int32_t separators = d / 3;
    // A full leading group needs no separator before it: 6 digits give 6 / 3 = 2, less one.
    if (d % 3 == 0) --separators;
    if (separators < 0) separators = 0;
    const bool french = Locale_GetLanguage() == 1;
    int32_t length = n + separators;
    // French places a space and the symbol after the number, hence two extra characters.
    if (symbol != 0) length += french ? 2 : 1;
    char work[32];
    work[length] = '\0';
    int32_t at = length - 1;
    if (symbol != 0 && french) {
        work[at--] = symbol;
        work[at--] = ' ';
    }
    int32_t from = n - 1;
    const char separator = Locale_GetMoneySeparator();
    // Walk left: every fourth character is a separator while separators remain; a leading symbol last.
    for (int32_t k = 1; at >= 0; ++k, --at) {
        if (at == 0 && symbol != 0 && !french) {
            work[at] = symbol;
        } else if (k % 4 == 0 && separators > 0) {
            work[at] = separator;
            --separators;
        } else {
            work[at] = from >= 0 ? digits[from--] : ' ';
        }
    }
    // The work buffer holds the longest result, so only this copy is bounded by the caller's size.
    sfsnprintf(buffer, size, "%s", work);
}
