// The front-end module's steps for the golfer viewer.
#include "createplayer/FEModule.h"

#include "createplayer/FECharRenderMgr.h"
#include "frontend/UICourseSelect.h"
#include "ui/UIModule.h"

// INTERIM: the front-end manager (golfer presets, the logo designer) is not built; its opening and
// closing hold only the viewer's steps: the viewer made with its two bank headers and no model requested,
// the frame-buffer texture objects set up; and the viewer deleted.
void FE_vInitModule() {
    FE_sCharRenderMgr* m = FE_CharRenderMgr_Create();
    if (!m) return;
    m->animManager.streamer.LoadStreamableFilesHeader(FEAnimStreamer::kMale, kFEMaleBankPath);
    m->animManager.streamer.LoadStreamableFilesHeader(FEAnimStreamer::kFemale, kFEFemaleBankPath);
    m->requestSlot->requestedModel = -1;
    UI_SetupFrameBufferTextures();
}

// INTERIM: see FE_vInitModule.
void FE_vCloseModule() {
    FE_CharRenderMgr_Delete();
    UICourseSelect_ReleaseDisplayStreams();
}
