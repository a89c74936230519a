// Leaving the create-a-golfer editor.
#include "createplayer/FECleanup.h"

#include "character/Character.h"
#include "core/GLOBALS.h"
#include "createplayer/CrAPApply.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FEGeoStreamer.h"
#include "createplayer/FEStream.h"

void FE_CleanupFacemold() {
    FE_sCharRenderMgr* m = FE_gCharRenderMgr;
    FECrAPLoader::GetInstance()->Reset();
    displayFEGolfer = 1;
    if (FE_CrAPDB::gFE_CrAPDB) FE_CrAPDB::gFE_CrAPDB->changeFlag = 1;
    currentGolfer = 0;
    // The stream machine is brought to rest before the geometry it streams is let go.
    FE_StreamStopAllStreaming();
    FEGeoStreamer::Instance()->Close(1);
    if (!m) return;
    if (TCharacter* c = m->slot.character) {
        FE_WaitForDrawing();
        if (gpFECharacter == c) gpFECharacter = nullptr;
        Character_Free(c, 0);
        m->slot.character = nullptr;
        m->slot.ready = 0;
        m->slot.freePending = 0;
        m->animManager.golfer = nullptr;
        m->animManager.ClearQueue();
        m->releaseRequested = 1;
        FE_StreamInterrupt();
        m->loadCounter = 0;
        m->requestSlot->ready = 0;
    }
    m->animManager.streamer.FreeAllBuffers();
}

uint8_t ResetFantasyPresets() {
    FE_sCharRenderMgr* m = FE_gCharRenderMgr;
    if (!m || !m->requestSlot) return 0;
    // The viewer shows the created golfer of player 0.
    return Character_GetPreset(gg.golfer[0]).IsEmpty() ? 0 : 1;
}
