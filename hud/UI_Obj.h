// The unit of the objects the HUD movie cannot draw over its spin-control ball, and of the UI's
// stream-chunk clients: the movie containers, the fonts and the course display records.
#pragma once

#include <cstdint>

#include "core/UStream.h"

// One stream-chunk client of the UI: its tag and its parse and check callbacks.
struct UIStreamClient {
    char tag[5];
    TStreamLoadCallback parse;
    TStreamCheckCallback check;
};
// The UI's clients, registered by every phase's stream manager and unregistered by the UI module's close.
extern const UIStreamClient kUIStreamClients[];
extern const int32_t kNumUIStreamClients;

// Makes the loader instance and, when it was made, registers the UI's stream-chunk clients.
void UI_RegisterStreamClients();

// The number of distinct controllers among the players' that are local human controllers.
int32_t NumLocalHumanControllersInUse();

struct TObjectS;
struct CA_SCamera;
struct TX_STextureGroup;
struct TX_STextureGroupTexture;
struct LI_SLightingEnvironment;

// One spin arrow: slots 0-3 the players' counter-spin arrows, slot 4 the overall arrow. Records 0 and 1
// hold the ball position of views 0 and 1; record 0 also holds the boost rings' settings.
struct spinArrowMgr_t {
    float position[3];
    float directionAngle;  // radians, in the screen plane
    float spinAngle;       // radians, 0 to 2 pi, about the arrow's own axis
    float ringEndSize;
    float fadeStartSize;
    float ringGrowth;
    float ringResetSize;
};
extern spinArrowMgr_t spinArrowMgr[5];
// One expanding ring per boost level, shared by all players.
extern float uiBoostRingsSize[8];
extern float ui_obj_ballPositionX, ui_obj_ballPositionY, ui_obj_ballPositionZ;
extern float ui_obj_ballHalfWidth, ui_obj_ballHalfHeight;
extern TObjectS* spinArrowObject;
extern TObjectS* bigSpinArrowObject;
extern CA_SCamera* ui_camera;
extern TX_STextureGroup* uiBallTextureGrp;
extern TX_STextureGroupTexture* uiBallTexture;
extern TX_STextureGroupTexture* uiOverlayTexture;
extern TX_STextureGroupTexture* uiRingTexture;
extern const float gSpinArrowRed[5], gSpinArrowGreen[5], gSpinArrowBlue[5], gSpinArrowAlpha[5];
extern const float SW_gBoostColors[8][4];

void UI_Obj_InitModule();
void UI_Obj_CloseModule();
void UI_Obj_ResetBoostRings(int32_t player);
// Places the boost display's ball from the HUD ball clip's rectangle (512 x 448 movie space).
void UI_Obj_SetupTappaSpinnaData();
void UI_Obj_RenderBoostUI(int32_t view);
// Ring i of the current frame: false when it is past its end size (neither drawn nor grown); else its
// size and colour, and the ring grows for the next frame.
bool UI_Obj_NextRing(int32_t ring, float* size, float colour[4]);
void RenderSpinnaArrow(TObjectS* arrow, float a, float b, int32_t slot, int32_t view, const float* position);
void UI_Obj_RenderDynLitObject(TObjectS* object, int32_t slot);
