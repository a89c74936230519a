// The viewer's stream machine.
#include "createplayer/FEStream.h"

#include "anim/SKALib.h"
#include "character/Character.h"
#include "character/CharacterTex.h"
#include "character/SkinPart.h"
#include "graphics/DynTex.h"
#include "game/GOentry.h"
#include "core/GLOBALS.h"
#include "core/UStream.h"
#include "createplayer/FECharRenderMgr.h"
#include "game/StreamManager.h"
#include "platform/base/FourCC.h"
#include "platform/gx/GX.h"

uint8_t displayFEGolfer = 1;
int32_t currentGolfer = 0;

// INTERIM: the viewer's stream machine is not built. A request is served at once: the model's front-end
// files (its idle library, then its body) are streamed to their end with the front end's golfer clients,
// and the golfer the character loader hands over is the slot's (ready as soon as it is in); a texture
// swap asked for is done at the next tick; the machine always reads Idle. The golfer's textures load at
// once into its current group (the face blends are not run).
void FE_setupStreaming(int32_t model) {
    FE_sCharRenderMgr* m = FE_gCharRenderMgr;
    if (!m) return;
    m->requestSlot->requestedModel = model;
    m->currentSlot = m->requestSlot;
    m->newRequest = 1;
    ++m->loadCounter;
    if (model >= 0 && StreamManager::GetManager(STREAMFILE_FECHAR)) {
        StreamManagerFEChar::mModelID = model;
        StreamManager::SetupFileStream(STREAMFILE_FECHAR);
        Character_vRegisterStreamClientsFE();
        SALLOAD_RegisterStreamClientsFE();
        StreamManager::StreamFiles(STREAMFILE_FECHAR);
        for (const char* id : {"CHR ", "SKNF", "FXFF", "CSAL"}) Stream_UnregisterLoadChunkCallback(FourCC(id[0], id[1], id[2], id[3]));
    }
    if (TCharacter* c = m->slot.character) {
        if (gCharDynTex) {
            GLOBALS_SetCharacterStyle();
            SkinPart_EnableApplyStateChanges(1);
            Character_SetTextureStates(c, 0);
            SkinPart_EnableApplyStateChanges(0);
            if (DynTexGroupT* g = CharacterTex_CurrentGroup(c)) gCharDynTex->Reset(g);
            Character_AddTextureLoadRequest(c, &Character_BeginLoadTexturesCallbackFE, &Character_EndLoadTexturesCallbackFE);
            CharacterTex_WaitEndOfTextureLoader();
        }
        // The golfer is set up again and its textures bound at its next update.
        lastPlayer = lastModel = -1;
        m->slot.setupMode = -1;
        m->slot.ready = 1;
        m->slot.loadedModel = c->model;
    }
}

void FE_StreamUpdateState() {
    FE_sCharRenderMgr* m = FE_gCharRenderMgr;
    if (!m || m->releaseRequested || m->slot.freePending) return;
    if (m->requestSlot->ready) m->requestSlot->textureSwapPending = 0;
    if (m->slot.character && m->slot.requestedModel >= 0 && !m->slot.ready) {
        m->slot.ready = 1;
        m->slot.loadedModel = m->slot.character->model;
    }
}

void FE_StreamStopAllStreaming() {}
bool FE_StreamIsIdle() { return true; }
void FE_StreamInterrupt() {}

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
    m->slot.character = golfer;
    m->currentSlot = &m->slot;
    m->slot.loadedModel = golfer->model;
    m->slot.setupMode = -1;
    m->slot.freePending = 0;
    m->releaseRequested = 0;
    m->animManager.golfer = golfer;
    if (m->slot.requestedModel < 0) m->slot.requestedModel = golfer->model;
    m->slot.ready = 1;
}

void FE_ForgetLoadedGolfer(TCharacter* golfer) {
    FE_sCharRenderMgr* m = FE_gCharRenderMgr;
    if (!m || !golfer || m->slot.character != golfer) return;
    m->slot.character = nullptr;
    m->slot.ready = 0;
    m->animManager.golfer = nullptr;
    m->animManager.ClearQueue();
}
