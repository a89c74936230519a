// The viewer's stream machine.
#include "createplayer/FEStream.h"

#include "audio/GaudCycle.h"
#include "camera/GolfCamera.h"
#include "character/Character.h"
#include "character/CharacterTex.h"
#include "character/FaceBlend.h"
#include "character/SkinPart.h"
#include "core/GLOBALS.h"
#include "core/LLQuibFileIO.h"
#include "core/RepErr.h"
#include "core/UStream.h"
#include "createplayer/CrAPVitals.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FEGeoStreamer.h"
#include "game/GOentry.h"
#include "game/GolferStats.h"
#include "game/StreamManager.h"
#include "graphics/DynTex.h"
#include "graphics/LLDisp_Gc.h"
#include "customise/UIFaceMold.h"
#include "frontend/UIVkaTourApartment.h"
#include "graphics/ViewController.h"
#include "platform/base/Diag.h"
#include "platform/gx/GX.h"

// Loads the viewer's golfer a little per tick, so the front end keeps running while files stream
// in. FE_setupStreaming interrupts whatever is running and marks the request slot; Idle notices
// the mark, and the machine then goes through Skin, ChannelData and Textures back to Idle. In each
// tick FE_StreamUpdateState starts the current row if needed, updates it and, once the row has set
// done, closes it and advances. The rows share FE_gStreamMgr and the slots of FE_gCharRenderMgr.
// The slot's ready flag, set at the end of Textures, lets the drawing code show the golfer.
uint8_t displayFEGolfer = 1;
int32_t currentGolfer = 0;

// Indexed by state value, so the rows must stay in the order of FE_eCharStreamState. No row names
// SwapTextures as its next state: it is entered only when FE_StreamSetNextState asks for it.
const FE_sStreamStateRow FE_gStreamState[FE_STREAM_NUM_STATES] = {
    {nullptr, nullptr, nullptr, nullptr, FE_STREAM_NONE},
    {&FE_StreamFunc_IdleInit, &FE_StreamFunc_IdleUpdate, &FE_StreamFunc_IdleClose, &FE_StreamFunc_IdleInterrupt,
     FE_STREAM_SKIN},
    {&FE_StreamFunc_SkinInit, &FE_StreamFunc_SkinUpdate, &FE_StreamFunc_SkinClose, &FE_StreamFunc_SkinInterrupt,
     FE_STREAM_CHANNEL_DATA},
    {&FE_StreamFunc_ChannelDataInit, &FE_StreamFunc_ChannelDataUpdate, &FE_StreamFunc_ChannelDataClose,
     &FE_StreamFunc_ChannelDataInterrupt, FE_STREAM_TEXTURES},
    {&FE_StreamFunc_TexturesInit, &FE_StreamFunc_TexturesUpdate, &FE_StreamFunc_TexturesClose,
     &FE_StreamFunc_TexturesInterrupt, FE_STREAM_IDLE},
    {&FE_StreamFunc_SwapTexturesInit, &FE_StreamFunc_SwapTexturesUpdate, &FE_StreamFunc_SwapTexturesClose,
     &FE_StreamFunc_SwapTexturesInterrupt, FE_STREAM_IDLE},
};

// The next state comes first in the struct: the machine starts in Idle with Skin to follow, and
// needsInit set.
FE_sStreamMgr FE_gStreamMgr = {FE_STREAM_SKIN, FE_STREAM_IDLE, 0, 1, 0, 0};

namespace {

// The face-blend stage of the Textures state (0 start the loads, 1 load, 2 blend).
int32_t sFaceBlendStage = 0;
// The request whose failing open was reported (the open is retried each tick but reported once).
int32_t sReportedOpenFailure = -1;

// Null for a value outside the table; the NONE row is inside it but has no functions.
const FE_sStreamStateRow* Row(FE_eCharStreamState s) {
    return s >= 0 && s < FE_STREAM_NUM_STATES ? &FE_gStreamState[s] : nullptr;
}

FE_sGolferSlot* RequestSlot() { return FE_gCharRenderMgr ? FE_gCharRenderMgr->requestSlot : nullptr; }
FE_sGolferSlot* CurrentSlot() { return FE_gCharRenderMgr ? FE_gCharRenderMgr->currentSlot : nullptr; }
// Looked up afresh by each row function, because FE_SetLoadedGolfer and FE_ForgetLoadedGolfer can
// change the slot's character between ticks.
TCharacter* SlotCharacter() {
    FE_sGolferSlot* s = CurrentSlot();
    return s ? s->character : nullptr;
}
// Only these models stream swappable geometry; any other character passes through ChannelData in a
// single tick.
bool CreatedModel(int32_t model) { return model == 23 || model == 24; }

void SetDone() { FE_gStreamMgr.done = 1; }

// Ends the current state: the next state becomes current and takes its row's next.
void Advance() {
    // nextState is used up before the new row's default replaces it, so a call to
    // FE_StreamSetNextState redirects one transition only. For example, Textures stopped with next
    // set to Idle becomes Idle with Skin as next. The interrupted flag is cleared last, after
    // Close has had the chance to read it.
    FE_sStreamMgr& g = FE_gStreamMgr;
    g.done = 0;
    g.needsInit = 1;
    g.currentState = g.nextState;
    const FE_sStreamStateRow* r = Row(g.currentState);
    g.nextState = r ? r->next : FE_STREAM_NONE;
    g.interrupted = 0;
}

// The created golfer's preset name (golfer 0's appearance name at 0x128) is not empty.
bool CreatedGolferHasPreset() {
    GolferData_t* g = GolferStats::GetGolferStats(0);
    return g && g->AppearanceName(0x128)[0] != 0;
}

}  // namespace

// ---- the machine --------------------------------------------------------------------------------------

void FE_StreamInitState() {
    FE_gStreamMgr = {FE_STREAM_SKIN, FE_STREAM_IDLE, 0, 1, 0, 0};
    sFaceBlendStage = 0;
    sReportedOpenFailure = -1;
}

void FE_StreamUpdateState() {
    FE_sStreamMgr& g = FE_gStreamMgr;
    // A paused machine keeps its state and flags untouched, and NONE is left only if something
    // else changes the current state.
    if (g.paused || g.currentState == FE_STREAM_NONE) return;
    const FE_sStreamStateRow* r = Row(g.currentState);
    if (!r) {
        Diag_Printf("viewer stream: state %d is outside the table; back to Idle", int32_t(g.currentState));
        g.nextState = FE_STREAM_IDLE;
        Advance();
        return;
    }
    if (g.needsInit) {
        // A state told to stop before it has started ends at once: nothing of it ran, nothing to close.
        if (g.interrupted) {
            Advance();
            return;
        }
        // A non-zero Init leaves needsInit set, so it is called again next tick without Update or
        // Close. When it answers 0, Update runs in the same tick, even if Init has already set
        // done.
        if (r->init && r->init(nullptr) != 0) return;
        g.needsInit = 0;
    }
    if (r->update) r->update(nullptr);
    if (g.done) {
        if (r->close) r->close(nullptr);
        Advance();
    }
}

FE_eCharStreamState FE_StreamGetCurrentState() { return FE_gStreamMgr.currentState; }

void FE_StreamSetNextState(FE_eCharStreamState state) { FE_gStreamMgr.nextState = state; }

void FE_StreamInterruptState() {
    // The flag is only a request: the state ends when its Update notices, or before its Init if it
    // has not started. The row's Interrupt is called even when Init has not yet succeeded, so it
    // must cope with nothing being under way.
    FE_gStreamMgr.interrupted = 1;
    const FE_sStreamStateRow* r = Row(FE_gStreamMgr.currentState);
    if (r && r->interrupt) r->interrupt(nullptr);
}

void FE_StreamInterrupt() {
    FE_StreamInterruptState();
    FE_StreamSetNextState(FE_STREAM_IDLE);
}

bool FE_StreamIsIdle() { return FE_gStreamMgr.currentState == FE_STREAM_IDLE; }

void FE_StreamStopAllStreaming() {
    FE_StreamSetNextState(FE_STREAM_IDLE);
    FE_StreamInterruptState();
    // Blocks until the running state has wound down through its own Update and Close. It needs
    // paused to be clear, since a paused tick makes no progress. If the machine is already Idle
    // the loop is skipped, and the next tick uses up the flag by going from Idle to Idle.
    while (FE_StreamGetCurrentState() != FE_STREAM_IDLE) {
        RepErr_ValidateDriveStatus();
        FE_StreamUpdateState();
        Displ_WaitVBL();
    }
    // With -1 here IdleUpdate finds no request, so the machine stays at rest until
    // FE_setupStreaming is called.
    if (FE_sGolferSlot* s = RequestSlot()) s->requestedModel = -1;
}

const char* FE_GeometryFileOfModel(int32_t modelID) {
    if (modelID == 23) return "data\\char\\charstrm\\charcsd\\24char.csd";
    if (modelID == 24) return "data\\char\\charstrm\\charcsd\\25char.csd";
    return nullptr;
}

void FE_setupStreaming(int32_t modelID) {
    if (modelID < 0) return;
    // The interrupt comes before OpenFile, so a geometry load still in progress has been told to
    // abort before the same streamer is given a file.
    FE_StreamInterruptState();
    FE_StreamSetNextState(FE_STREAM_IDLE);
    FE_sCharRenderMgr* m = FE_gCharRenderMgr;
    if (const char* path = FE_GeometryFileOfModel(modelID)) {
        FEGeoStreamer::Instance()->OpenFile(path);
        TCharacter* c = m && m->currentSlot ? m->currentSlot->character : nullptr;
        // The camera is reset only when the current slot already holds a golfer of the requested
        // model.
        if (CreatedGolferHasPreset() && c && c->model == modelID)
            if (CameraController_t* cc = ViewController_GetCameraControl(0)) GolfCamera_ResetFECamera(cc);
    }
    if (!m) return;
    // A model id together with ready at 0 is what IdleUpdate takes as a request.
    m->requestSlot->requestedModel = modelID;
    m->requestSlot->ready = 0;
    m->requestSlot->setupMode = -1;
    m->newRequest = 1;
    // Lets a failing open be reported again, even when the same model is asked for twice.
    sReportedOpenFailure = -1;
    FE_vFreeUnusedCharacters();
    if (m->viewerMode == 3) FE_vLoadNextCrAPAnim(0, 0);
}

// ---- Idle -----------------------------------------------------------------------------------------------

int32_t FE_StreamFunc_IdleInit(void*) { return 0; }

void FE_StreamFunc_IdleUpdate(void*) {
    // Ending Idle here lets Advance clear the flag. With next set to Idle, the machine re-enters
    // Idle with Skin as next and can then take up a request.
    if (FE_gStreamMgr.interrupted) {
        SetDone();
        return;
    }
    FE_sCharRenderMgr* m = FE_gCharRenderMgr;
    if (!m) return;
    if (m->releaseRequested || m->slot.freePending) return;
    FE_sGolferSlot* request = m->requestSlot;
    if (request->ready || request->requestedModel == -1) return;
    m->currentSlot = request;
    // The old golfer has to go before a new one is streamed. This only asks for the release; Idle
    // goes on to Skin in a later tick, once freePending is clear and the character pointer is
    // null.
    if (request->character) {
        request->freePending = 1;
        return;
    }
    SetDone();
}

void FE_StreamFunc_IdleClose(void*) {}
void FE_StreamFunc_IdleInterrupt(void*) {}

// ---- Skin -----------------------------------------------------------------------------------------------

int32_t FE_StreamFunc_SkinInit(void*) {
    FE_sGolferSlot* s = CurrentSlot();
    if (!s) return 1;
    int32_t file = 0;
    uint32_t position = 0, size = 0;
    // Another stream is still active, so the start is put off to the next tick.
    if (Stream_GetStreamStatus(&file, &position, &size)) return 1;
    // SetupFileStream is given only the kind of stream, so the model and texture ids are passed
    // through these static members and must be set first.
    StreamManagerFEChar::mModelID = s->requestedModel;
    StreamManagerFEChar::mTextureID = s->textureId;
    StreamManager::SetupFileStream(STREAMFILE_FECHAR);
    // The list is opened here rather than through the facade, which reports every refusal: the open is
    // retried each tick and reported once per request.
    StreamManagerBase* manager = StreamManager::GetManager(STREAMFILE_FECHAR);
    // A missing manager yields -1 and so takes the same retry path as a failed open.
    const int32_t handle = manager ? Stream_OpenStreamFiles(&manager->mFileList) : -1;
    if (manager) manager->mHandle = handle;
    if (handle < 0) {
        // If model 23 fails for a hundred ticks, the first failure stores 23 here and the other
        // ninety-nine stay silent.
        if (sReportedOpenFailure != s->requestedModel) {
            Diag_Printf("viewer stream: the character files of model %d do not open (code %d); retried each frame",
                        s->requestedModel, handle);
            sReportedOpenFailure = s->requestedModel;
        }
        return 1;
    }
    // Recorded only after a successful open, so retries do not raise loadCounter.
    s->loadedModel = s->requestedModel;
    FE_gCharRenderMgr->loadedModel = s->requestedModel;
    ++FE_gCharRenderMgr->loadCounter;
    return 0;
}

void FE_StreamFunc_SkinUpdate(void*) {
    // The row's Interrupt does nothing, so a stop takes effect only when Stream_Progress answers
    // 0.
    if (Stream_Progress()) return;
    if (FE_gStreamMgr.interrupted)
        if (FE_sGolferSlot* s = CurrentSlot()) s->ready = 0;
    SetDone();
}

void FE_StreamFunc_SkinClose(void*) {
    // After a stop with no character in the slot, nothing else owns the skin and face texture, so
    // they are freed here. The files are closed in either case.
    if (FE_gStreamMgr.interrupted && !SlotCharacter()) {
        Character_FreeFESkin();
        CharacterTex_FreeFEFaceTextureForModel();
    }
    StreamManager::CloseStreamFiles(STREAMFILE_FECHAR);
}

void FE_StreamFunc_SkinInterrupt(void*) {}

// ---- ChannelData ----------------------------------------------------------------------------------------

int32_t FE_StreamFunc_ChannelDataInit(void*) {
    TCharacter* c = SlotCharacter();
    TSkin* s = c ? c->skins[0] : nullptr;
    HWDataHeaderT* m = SKN_Model(s);
    // Without stream groups there is nothing to swap, so the state is finished at once.
    if (!c || !m || !m->streamGroups) {
        SetDone();
        return 0;
    }
    if (CreatedModel(c->model)) {
        // Hides the golfer while its parts are being loaded; ChannelDataClose turns drawing back
        // on.
        displayFEGolfer = 0;
        FEGeoStreamer* g = FEGeoStreamer::Instance();
        g->BindSkin(s);
        g->RequestSkinParts(s, kStateBufferDrawn, nullptr);
        g->BeginAsyncLoading();
    }
    return 0;
}

void FE_StreamFunc_ChannelDataUpdate(void*) {
    TCharacter* c = SlotCharacter();
    if (!c) {
        SetDone();
        return;
    }
    if (!CreatedModel(c->model)) {
        SetDone();
        return;
    }
    FEGeoStreamer* g = FEGeoStreamer::Instance();
    // The interrupted flag is not tested here: SetAbort acts on the streamer, and the state ends
    // when the streamer's own state is kRunning or lower.
    if (g->GetState() <= FEGeoStreamer::kRunning) {
        SetDone();
        return;
    }
    g->Update();
    Gaud_Cycle();
    RepErr_ValidateDriveStatus();
    File_Update();
}

void FE_StreamFunc_ChannelDataClose(void*) {
    TCharacter* c = SlotCharacter();
    if (c && CreatedModel(c->model)) displayFEGolfer = 1;
}

void FE_StreamFunc_ChannelDataInterrupt(void*) {
    TCharacter* c = SlotCharacter();
    if (c && CreatedModel(c->model)) FEGeoStreamer::Instance()->SetAbort();
}

// ---- Textures -------------------------------------------------------------------------------------------

int32_t FE_StreamFunc_TexturesInit(void*) {
    sFaceBlendStage = 0;
    TCharacter* c = SlotCharacter();
    if (!c) return 0;
    GLOBALS_SetCharacterStyle();
    // Applying state changes is switched on only for the model setup and texture states below,
    // then off again before the loads are queued.
    SkinPart_EnableApplyStateChanges(1);
    if (CreatedModel(c->model)) FE_CrAP_InitializeCrAPModel();
    Character_SetTextureStates(c, 0);
    SkinPart_EnableApplyStateChanges(0);
    if (gCharDynTex)
        if (DynTexGroupT* group = CharacterTex_CurrentGroup(c)) gCharDynTex->Reset(group);
    Character_AddTextureLoadRequest(c, &Character_BeginLoadTexturesCallbackFE, &Character_EndLoadTexturesCallbackFE);
    return 0;
}

void FE_StreamFunc_TexturesUpdate(void*) {
    // Checked before the interrupted flag, so even a stopped state waits for the loader to finish
    // what it has begun.
    if (gCharDynTex && gCharDynTex->ProgressAsyncLoading()) return;
    FE_sCharRenderMgr* m = FE_gCharRenderMgr;
    FE_sGolferSlot* s = CurrentSlot();
    if (FE_gStreamMgr.interrupted) {
        if (s) s->ready = 0;
        if (m) m->loadedModel = -1;
        SetDone();
        return;
    }
    TCharacter* c = SlotCharacter();
    FaceBlend* f = FaceBlend::FaceBlend_GetCurrentFaceBlender();
    // The face blend takes at least three ticks: the first starts the loads (stage 0 to 1), a
    // later one finds them finished (1 to 2), and the next blends and publishes the golfer.
    if (sFaceBlendStage == 0) {
        // Without a character nothing starts: the state waits for the next request or stop.
        if (!c) return;
        if (f && f->ProgressAsyncLoading()) return;
        if (f) {
            const TCharacterTexSet& face = c->textures.sets[kCharTexFaceSet];
            f->LoadTextures(face.load.source, face.load.file, face.load.baseOffset, face.load.parameter, 0, 0, 1);
        }
        sFaceBlendStage = 1;
        return;
    }
    if (sFaceBlendStage == 1) {
        if (f && f->ProgressAsyncLoading()) return;
        sFaceBlendStage = 2;
        return;
    }
    if (f) f->RunBlends(1);
    if (s) {
        // Set only after the blends have run, because the drawing code shows the golfer as soon as
        // ready is set.
        s->ready = 1;
        s->slidersChanged = 0;
        s->setupMode = -1;
    }
    if (FE_sGolferSlot* r = RequestSlot()) r->textureSwapPending = 0;
    FE_ClearGolferLoadingBytes();
    lastPlayer = lastModel = -1;
    if (m) m->loadedModel = -1;
    SetDone();
}

void FE_StreamFunc_TexturesClose(void*) {}

void FE_StreamFunc_TexturesInterrupt(void*) {
    // Dropping the queued requests lets TexturesUpdate get past its loading check and see the
    // interrupted flag sooner.
    if (gCharDynTex) gCharDynTex->RemoveAllLoadRequests();
    if (FaceBlend* f = FaceBlend::FaceBlend_GetCurrentFaceBlender()) f->CancelLoadRequests();
}

// ---- SwapTextures ---------------------------------------------------------------------------------------

int32_t FE_StreamFunc_SwapTexturesInit(void*) {
    // Works on the request slot, whose golfer stays loaded; with no golfer there, Update simply
    // finishes the state.
    FE_sGolferSlot* r = RequestSlot();
    TCharacter* c = r ? r->character : nullptr;
    if (!c) return 0;
    Character_SetTextureStates(c, 0);
    Character_AddTextureLoadRequest(c, &Character_BeginSwapTexturesCallbackFE, &Character_EndSwapTexturesCallbackFE);
    return 0;
}

void FE_StreamFunc_SwapTexturesUpdate(void*) {
    if (gCharDynTex && gCharDynTex->ProgressAsyncLoading()) return;
    if (FE_sGolferSlot* r = RequestSlot()) {
        // A stopped swap may leave the textures incomplete, so ready is cleared; if the slot still
        // names a model, Idle then reloads the whole golfer.
        if (FE_gStreamMgr.interrupted)
            r->ready = 0;
        else
            r->textureSwapPending = 0;
    }
    SetDone();
}

void FE_StreamFunc_SwapTexturesClose(void*) {
    if (gCharDynTex) gCharDynTex->ResetAsyncLoader();
}

void FE_StreamFunc_SwapTexturesInterrupt(void*) {
    if (gCharDynTex) gCharDynTex->RemoveAllLoadRequests();
}

// ---- the viewer's bookkeeping ---------------------------------------------------------------------------

void FE_ClearGolferLoadingBytes() {
    gUIFaceMold.mEquippedClubsLoaded = 0;
    gUIVkaTourApartment.mClubsLoaded = 0;
}

void FE_WaitForDrawing() { GXDrawDone(); }

void FE_ClearGolfersDrawn() {
    if (FE_gCharRenderMgr) FE_gCharRenderMgr->drawnThisFrame = 0;
}

void FE_CharRenderMgr_SetNoModelLoaded() {
    if (FE_gCharRenderMgr) FE_gCharRenderMgr->loadedModel = -1;
}

void FE_SetLoadedGolfer(TCharacter* golfer) {
    FE_sCharRenderMgr* m = FE_gCharRenderMgr;
    if (!m || !golfer) return;
    // ready is left alone: the golfer is attached here so that ChannelData and Textures can work
    // on it, and Textures marks it ready.
    m->slot.character = golfer;
    m->currentSlot = &m->slot;
    m->slot.setupMode = -1;
    m->animManager.golfer = golfer;
}

void FE_ForgetLoadedGolfer(TCharacter* golfer) {
    FE_sCharRenderMgr* m = FE_gCharRenderMgr;
    // A golfer other than the one held is ignored, so freeing it does not disturb the one on show.
    if (!m || !golfer || m->slot.character != golfer) return;
    m->slot.character = nullptr;
    m->slot.ready = 0;
    // The animation manager holds its own pointer to the golfer, so it is cleared along with the
    // slot before the memory goes.
    m->animManager.golfer = nullptr;
    m->animManager.ClearQueue();
}
