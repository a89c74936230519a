/*
 * Runs the UI runtime inside the game: it starts the managers in a fixed order, advances and draws
 * the movies, and takes everything down again. The runtime calls back through gZifFuncs, which
 * FillFuncs fills during start-up. The transform and colour callbacks store their input in the ZIF
 * globals as the state for drawing, while script commands and extern variables pass through
 * RouteName to a subscriber. ZIF_vInitModule sets up the heap before it creates the managers, and
 * ZIF_vCloseModule closes it after they are gone.
 */
#include "uiruntime/ZIF.h"

#include <cstring>
#include <new>

#include "core/GLOBALS.h"
#include "graphics/DisplayStates.h"
#include "graphics/Font.h"
#include "graphics/LLDisp_Gc.h"
#include "hud/UI_HUDComponentManager.h"
#include "ui/UI_ComponentManager.h"
#include "ui/ZifControllerListener.h"
#include "ui/ZifEffectSubscriber.h"
#include "ui/ZifSubscriberManager.h"
#include "ui/ZifThreadManager.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifAllocator.h"
#include "uiruntime/ZifAnimationPoolData.h"
#include "uiruntime/ZifAnimations.h"
#include "uiruntime/ZifDrawText.h"
#include "uiruntime/ZifFontFusion.h"
#include "uiruntime/ZifObject.h"
#include "uiruntime/ZifRenderer.h"
#include "uiruntime/ZifStreamSupport.h"
#include "uiruntime/ZifTextureManager.h"

// ZIF_SetupScaleXform reads this when it builds gScaleMatrix, so a new value reaches the matrix
// only after another call to it.
int32_t ZIF::gZifScreenMode = 0;
float ZIF::gScaleMatrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
float (*ZIF::gScaleMatrixPtr)[4] = ZIF::gScaleMatrix;
const float ZIF::fScaleScreenX = 1.0f / 512.0f;
const float ZIF::fScaleScreenY = 1.0f / 448.0f;
float ZIF::kVertexMatrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
float ZIF::gCurrentColourTransform[8] = {1, 1, 1, 1, 0, 0, 0, 0};
// Must agree with gCurrentColourTransform; both start as the identity, and zifSetColourTransform
// updates them together.
uint8_t ZIF::gCurrentColorTransfIsIdentity = 1;
uint32_t ZIF::gCurrentBackgroundColour = 0;
uint8_t ZIF::gNeedClearZBuffer = 0;
uint8_t ZIF::gIsClipping = 0;
TextureManager* ZIF::gZifTxtManager = nullptr;
ZifFontFusion* ZIF::gZifFontFusion = nullptr;
ZifStreamSupport* ZIF::gZifStreamSupport = nullptr;

// Starts all null; ZifHostAlloc and the two host frees test their slot and fall back to
// ZifAllocator until the table is filled.
ZifFuncs gZifFuncs = {};

namespace {

void SetIdentity(float m[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
}

// Drops the size and reads the aFree slot at call time, so it follows a later change of that slot.
void _passthruToMemFree(void* block, size_t) {
    if (gZifFuncs.aFree != nullptr) gZifFuncs.aFree(block);
}

// Writes all 29 slots, so anything put in the table earlier is lost.
void FillFuncs() {
    ZifFuncs& f = gZifFuncs;
    f.aAlloc = &ZifAllocator::aAlloc;
    f.aFree = &ZifAllocator::aFree;
    f.aFreeSize = &ZifAllocator::aFreeSize;
    f.messageBoxAssert = &zifNoMessageBoxAssert;
    f.setBackgroundColour = &zifSetBackgroundColour;
    f.debugPrint = &zifCaptureDebugPrint;
    f.debugAddSavedInput = &zifCaptureDebugAddSavedInput;
    f.debugSetScreenGrabPending = &zifDebugSetScreenGrabPending;
    f.startLoadAnimation = &ZifStartLoadAnimation;
    f.freeAnimation = &zifFreeAnimation;
    f.freeConstantTable = &zifFreeConstantTable;
    f.command = &zifCommand;
    f.loadVariables = &ZifLoadVariables;
    f.slot14 = nullptr;
    f.setExternVariable = &zifSetExternVariable;
    f.getExternVariable = &zifGetExternVariable;
    f.slot17 = nullptr;
    f.allocateString = &ZifDrawText::AllocateStringFF;
    f.deallocateString = &ZifDrawText::DeallocateStringFF;
    f.drawString = &ZifDrawText::DrawStringFF;
    f.loadTexture = &zifLoadTexture;
    f.freeTextureAsset = &zifFreeTextureAsset;
    f.bindTexture = &zifBindTexture;
    f.loadRenderingUnit = &zifLoadRenderingUnit;
    f.freeRenderingUnit = &zifFreeRenderingUnit;
    f.setVertexMatrix = &zifSetVertexMatrix;
    f.setColourTransform = &zifSetColourTransform;
    f.drawRenderingUnit = &ZifDrawRenderingUnit;
    f.customControlRender = &zifCustomControlRender;
    // A host that leaves the sized free empty gets one that forwards to the plain free.
    if (f.aFreeSize == nullptr) f.aFreeSize = &_passthruToMemFree;
}

// The subscriber of a routed name and the text the subscriber gets: from the sixth character on, or the
// empty text at the end of a name of four or five characters. Null for a name shorter than four
// characters or without a subscriber.
IZifSubscriber* RouteName(const char* name, const char** rest) {
    ZifSubscriberManager* manager = ZifSubscriberManager::GetManager();
    if (manager == nullptr || name == nullptr) return nullptr;
    IZifSubscriber* subscriber = manager->GetZifSubscriber(name);
    // The read of name[4] below relies on this return, because a shorter name may end before that
    // byte. "abcd.go" gives the rest "go", while "abcd" and "abcd." both give the empty text. On a
    // null return *rest is left as it was.
    if (subscriber == nullptr) return nullptr;
    *rest = name[4] == 0 ? name + 4 : name + 5;
    return subscriber;
}

}  // namespace

// Tries a second time only if the font cache gave at least one text back. The result can still be
// null, so callers must test it.
void* ZifHostAlloc(size_t bytes) {
    void* block = gZifFuncs.aAlloc != nullptr ? gZifFuncs.aAlloc(bytes) : ZifAllocator::aAlloc(bytes);
    // Freed outline texts stay cached (for a quick return of the same text) and keep their share data in
    // the runtime's heap until their texture spot is needed; when the heap is out, they give it back first.
    if (block == nullptr && ZIF::gZifFontFusion != nullptr && ZIF::gZifFontFusion->mTextCache.FreeUnheldTexts() > 0)
        block = gZifFuncs.aAlloc != nullptr ? gZifFuncs.aAlloc(bytes) : ZifAllocator::aAlloc(bytes);
    return block;
}
// FillFuncs puts ZifAllocator's own functions in the slots, so a block taken through the fallback
// before start-up can be freed through the slot later.
void ZifHostFree(void* block) {
    if (gZifFuncs.aFree != nullptr)
        gZifFuncs.aFree(block);
    else
        ZifAllocator::aFree(block);
}
void ZifHostFreeSize(void* block, size_t bytes) {
    if (gZifFuncs.aFreeSize != nullptr)
        gZifFuncs.aFreeSize(block, bytes);
    else
        ZifAllocator::aFreeSize(block, bytes);
}

// ---- Start, update, render, close ----------------------------------------------------------------------

void ZIF_vInitModule() {
    // One row, chosen by the game mode, selects both the heap set-up and the font game mode
    // further down.
    const int row = ZifConfigRow(gg.mode);
    ZIF_SetupScaleXform();
    ZifAllocator::Init(row);
    ZifSubscriberManager::GetManager();
    ZifAnimations::InitZifAnimationsManager();
    ZIF::gZifTxtManager = TextureManager::Create();
    ZIF::gZifFontFusion = ZifFontFusion::Create();
    ZIF::gZifStreamSupport = ZifStreamSupport::Create();
    // The table is filled before the runtime's values and lists are made, so callbacks are in
    // place from then on.
    FillFuncs();
    ZifValueInitialize();
    ZifCreateRuntimeLists();
    gZifRuntimeInitialised = true;
    if (ZIF::gZifFontFusion != nullptr) ZIF::gZifFontFusion->SetGameMode(kZifFontGameMode[row]);
    UI_ComponentManager::Init();
    UI_HUDComponentManager::Init();
    ZifControllerListener::sGlobalDisableRefCount = 0;
}

// Fifty calls add up to one second of movie time, so movie speed follows the call rate.
void ZIF_vUpdate(uint32_t) {
    ZifSubscriberManager::GetManager();
    ZifThreadManager::UpdateThread(ZifThreadManager::GetManager());
    ZifEffectSubscriber_SweepEntries();
    if (ZIF::gZifStreamSupport != nullptr) ZIF::gZifStreamSupport->Update();
    ZifControllerListener::ZifUpdateController();
    // The movies always advance by 20 ms a call, whatever time has passed.
    ZifUpdate(20);
    // Comes after ZifUpdate, so it reports the values this step left behind.
    ZifReportWatchedVariables();
}

void ZIF_Render() {
    ZifSetRendererTo2dMode();

    DS_SDisplayStates& ds = gDisplayStates;
    ds.ucAlphaRef = 255;
    ds.eAlphaFunc = GX_GEQUAL;
    ds.bAlphaTest = 0;
    // The fields are written directly, so the matching bit has to be raised by hand to mark them
    // as changed.
    ds.uiStateChanges |= DS_CHANGED_ALPHATEST;

    FO_vSetCurrentAddMode(FO_ADD_DRAW);
    FO_vSetCurrentFont(-1);
    FO_vSetCurrentTextMode(0);
    FO_vSetCurrentSpacingScaleFactor(1.0f);

    // Raised only while the movies are drawn; the last line of the function lowers it again.
    ZIF::gNeedClearZBuffer = 1;
    ZIF::gIsClipping = 0;
    if (gpPool != nullptr) ZifAnimationPoolData_RenderRoot(0);
    if (ZIF::gZifFontFusion != nullptr) ZIF::gZifFontFusion->AgeTextCache();
    ZifRenderForFakeWide();
    ZIF_MaskingOperation(0);

    // Sets fixed values instead of restoring those found on entry, so later drawing that needs
    // other settings must set them itself.
    ds.eZFunc = GX_LEQUAL;
    ds.bZUpdate = 1;
    ds.bAlphaTest = 1;
    ds.eAlphaFunc = GX_GEQUAL;
    ds.ucAlphaRef = 255;
    ds.iSurfaceID = 0;
    ds.iSurfaceWidth = 512;
    ds.iSurfaceHeight = 496;
    // The page alternates with the lowest bit of the frame index: frame 6 gives 0, frame 7 gives
    // 1.
    ds.iSurfacePage = static_cast<int32_t>(gFrameIndex & 1u);
    ds.uiSurfaceWriteMask = 1;
    ds.eSurfacePixelFormat = static_cast<DC_EPixelFormat>(1);
    ds.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE | DS_CHANGED_ALPHATEST | DS_CHANGED_SURFACE;
    DS_vFlushStateChanges();
    ZIF::gNeedClearZBuffer = 0;
}

void ZIF_vCloseModule() {
    // The component managers close in the reverse of their start order, while the runtime beneath
    // them still exists.
    UI_HUDComponentManager::Close();
    UI_ComponentManager::Close();
    ZifSubscriberManager::DestroyManager();

    TextureManager::Destroy(ZIF::gZifTxtManager);
    ZIF::gZifTxtManager = nullptr;

    // Runs while the font and stream objects still exist; they are destroyed only afterwards.
    ZifShutdown(0);

    // The fonts go before the stream records that hold their data.
    ZifFontFusion::Destroy(ZIF::gZifFontFusion);
    ZIF::gZifFontFusion = nullptr;
    ZifStreamSupport::Destroy(ZIF::gZifStreamSupport);
    ZIF::gZifStreamSupport = nullptr;
    ZifAnimations::CloseZifAnimationsManager();
    ZifControllerListener::ClearStack();

    // Last, because it ends the heap that was set up before the managers were created.
    ZifAllocator::Close();
}

ZifStreamSupport* GetZifStreamSupport() { return ZIF::gZifStreamSupport; }

// ---- Transforms -----------------------------------------------------------------------------------------

void ZIF_SetupScaleXform() {
    // Starting from the identity also clears the 0.125 offset that an earlier mode 2 left in the
    // fourth row.
    SetIdentity(ZIF::gScaleMatrix);
    if (ZIF::gZifScreenMode == 2) {
        // The 4:3 stage narrowed to three quarters of the width and centred.
        ZIF::gScaleMatrix[0][0] = ZIF::fScaleScreenX / 1.3333334f;
        ZIF::gScaleMatrix[1][1] = ZIF::fScaleScreenY;
        // Half of the quarter left over: stage x 0 lands at 0.125 and x 512 at 0.75 + 0.125 =
        // 0.875.
        ZIF::gScaleMatrix[3][0] = 0.125f;
    } else {
        ZIF::gScaleMatrix[0][0] = ZIF::fScaleScreenX;
        ZIF::gScaleMatrix[1][1] = ZIF::fScaleScreenY;
    }
}

void zifSetVertexMatrix(const ZifMatrix* matrix) {
    SetIdentity(ZIF::kVertexMatrix);
    // A null matrix means the identity, not the matrix set before.
    if (matrix == nullptr) return;
    // Points are row vectors: x' = a*x + c*y + tx and y' = b*x + d*y + ty. With a = 2, c = 0 and
    // tx = 10, x 5 becomes 20.
    ZIF::kVertexMatrix[0][0] = matrix->a;
    ZIF::kVertexMatrix[0][1] = matrix->b;
    ZIF::kVertexMatrix[1][0] = matrix->c;
    ZIF::kVertexMatrix[1][1] = matrix->d;
    ZIF::kVertexMatrix[3][0] = matrix->tx;
    ZIF::kVertexMatrix[3][1] = matrix->ty;
}

void zifSetColourTransform(const ZifCXForm* cx) {
    // Unlike a null matrix, a null colour transform leaves the previous one in force.
    if (cx == nullptr) return;
    float* out = ZIF::gCurrentColourTransform;
    out[0] = cx->mulR;
    out[1] = cx->mulG;
    out[2] = cx->mulB;
    out[3] = cx->mulA;
    out[4] = cx->addR;
    out[5] = cx->addG;
    out[6] = cx->addB;
    out[7] = cx->addA;
    // The comparison is exact: a multiplier of 0.999 already counts as a real transform.
    const bool identity = cx->mulA == 1.0f && cx->mulR == 1.0f && cx->mulG == 1.0f && cx->mulB == 1.0f &&
                          cx->addA == 0.0f && cx->addR == 0.0f && cx->addG == 0.0f && cx->addB == 0.0f;
    ZIF::gCurrentColorTransfIsIdentity = identity ? 1 : 0;
}

// ---- Callbacks ------------------------------------------------------------------------------------------

void zifNoMessageBoxAssert(const char*, const char*, unsigned) {}
void zifSetBackgroundColour(uint32_t colour) { ZIF::gCurrentBackgroundColour = colour; }
void zifCaptureDebugPrint(const char*, ...) {}
void zifCaptureDebugAddSavedInput(ZifSavedInput*, int) {}
void zifDebugSetScreenGrabPending(const char*) {}
void zifFreeConstantTable(void*) {}
int ZifLoadVariables(const char*) { return 0; }
// Hands out no texture, and the free and bind callbacks below accordingly do nothing.
void* zifLoadTexture(void*, int) { return nullptr; }
void zifFreeTextureAsset(void*) {}
void zifBindTexture(void*, int, void*) {}
void zifFreeRenderingUnit(ZifRUFile_t*) {}

// A name that selects no subscriber is dropped without a report; args is passed on unchanged.
void zifCommand(const char* name, const char* args) {
    const char* rest = nullptr;
    if (IZifSubscriber* s = RouteName(name, &rest)) s->FSCommand(rest, args);
}

void zifSetExternVariable(const char* name, const char* value) {
    const char* rest = nullptr;
    if (IZifSubscriber* s = RouteName(name, &rest)) s->SetExternVariable(rest, value);
}

int zifGetExternVariable(const char* name, ZifExternValue* value) {
    const char* rest = nullptr;
    // Tested before routing because the subscriber receives the value by reference. The result is
    // 1 only when a subscriber answered; an unrouted name gives 0 and leaves the value untouched.
    if (value == nullptr) return 0;
    if (IZifSubscriber* s = RouteName(name, &rest)) return s->GetExternVariable(rest, *value) ? 1 : 0;
    return 0;
}
