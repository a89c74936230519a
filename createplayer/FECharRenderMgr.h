// The front-end golfer viewer: the one golfer slot, its animation manager, display mode, camera state,
// turn and alpha, the flags the editor screens set, and the per-frame update that places, animates and
// prepares the golfer for drawing.
#pragma once

#include <cstdint>

#include "createplayer/FEAnimManager.h"
#include "createplayer/FEStream.h"

struct TCharacter;
struct TSkeletonAnimation;
struct TStreamData;

// The create-a-player camera states: 5 is the custom-swing editor.
using FE_eCrAPCameraState = int32_t;
// 0 none, 1 a swap is being prepared, 2 a swap is ready to be executed.
using FE_CrapTextureSwap_e = int32_t;

struct FE_sGolferSlot {
    TCharacter* character;
    int32_t requestedModel;
    int32_t textureId;
    int32_t loadedModel;
    uint8_t ready;
    uint8_t textureSwapPending;
    uint8_t freePending;
    uint8_t slidersChanged;
    int32_t setupMode;
};

struct FE_sCharRenderMgr {
    char ballLogoName[16];
    uint8_t ballLogoUpload;
    int32_t golferIndex;
    FEAnimManager animManager;
    uint8_t crapModel;
    int32_t viewerMode;
    FE_eCrAPCameraState idleCameraState;
    FE_eCrAPCameraState appliedCameraState;
    int32_t displayMode;
    int32_t requestedDisplayMode;
    int32_t tempDisplayMode;
    int32_t skipIdleLoadCount;
    FE_CrapTextureSwap_e textureSwapState;
    uint8_t showFade;
    float showFadeTime;
    int32_t switchStep;
    uint8_t appearanceChanged;
    uint8_t holdInPlace;
    uint8_t golferHidden;
    uint8_t newRequest;
    uint8_t releaseRequested;
    int32_t loadedModel;
    FE_sGolferSlot slot;
    FE_sGolferSlot* requestSlot;
    FE_sGolferSlot* currentSlot;
    float viewMatrix[4][4];
    float golferAlpha;
    int32_t loadCounter;
    float currentTurn;
    float targetTurn;
    int32_t idleCount;
    int32_t requestedClub;
    int32_t club;
    int32_t pendingClub;
    uint8_t turnBlocked;
    uint8_t clubSettingsFromChar;
    uint8_t texturesAvailable;
    int32_t lastSliderAsset;
    int32_t lastCategory;
    uint8_t turning;
    uint8_t drawnThisFrame;
    // The tour hub's: the speed its reactions play at (0.5 there, 1.0 elsewhere) and the flag of the
    // alternate golfer, cleared when the hub shows the created golfer.
    float animationSpeed = 1.0f;
    uint8_t alternatePlayer = 0;

    FE_sCharRenderMgr();
    virtual ~FE_sCharRenderMgr();
};

// The viewer, made when the front-end module opens and deleted when it closes (null between).
extern FE_sCharRenderMgr* FE_gCharRenderMgr;
FE_sCharRenderMgr* FE_CharRenderMgr_Create();
void FE_CharRenderMgr_Delete();

extern float FE_golferPosition[4];
extern uint8_t bFE_RenderCharacterOutOfView;
extern int32_t lastPlayer;
extern int32_t lastModel;

// Accessors.
bool FE_AreTexturesAvailable();
void FE_SetTexturesAvailable(bool on);
bool FE_GetClubSettingsFromChar();
void FE_SetClubSettingsFromChar(bool on);
void FE_CRAPEnableTextureSwapping(bool on);
bool FE_DelayTextureSwap();
bool FE_IsTextureSwapDone();
void FE_SetTextureSwapState(int32_t state);
void FE_vGetGolferPosition(float* out);

void FE_vUpdateGolferAll();
void FE_SetupCharState();
void FE_SetCrAPCameraIdleState(FE_eCrAPCameraState state);
const char* FE_CrapGetIdleSKA(FE_eCrAPCameraState state);
void FE_PrepRandomCrAPIdleState();
void FE_vLoadNextCrAPAnim(unsigned char a, unsigned char b);
void FE_QueueCustomAnim(const char* name, const char* camera, unsigned char fadeIdle, unsigned char append,
                        unsigned char noIdle, unsigned char quick);
void FE_RotateCrAPModel(float delta);
// The clip name of (kind, sub) for the golfer; `out` receives the clip (null for a streamed one).
const char* FE_ChooseAnimationToPlay(TCharacter* golfer, int32_t kind, int32_t sub, TSkeletonAnimation** out,
                                     int32_t index);
int32_t FE_GetClubTypeFromAnimName(const char* name);
void FE_vFreeUnusedCharacters();
void FE_vClearGolferCache();
void FE_SetupCamera();
// The viewer as the front-end cameras follow it. The current character entry is the current golfer
// slot: its index (the manager's golfer index, 0 for the created golfer), its ready byte and the
// character shown; false when there is no viewer. The character scene is the viewer mode (3 for the
// created golfer), -1 without a viewer.
struct FE_CharacterEntry {
    int32_t index;
    uint8_t ready;
    TCharacter* character;
};
bool FE_GetCurrentCharacterEntry(FE_CharacterEntry* out);
int32_t FE_GetCurrentCharacterScene();
void FE_CharPositionOverwrite();
void sFE_PreFadeinHandleTempStates();
// The female fall-back: the name with "f" first for a female golfer asking for a clip that exists only
// under the male name. Writes into `out` (17 bytes) and returns it.
const char* FE_FemaleFallback(const char* name, char* out);

// The viewer's lighting chunk ('LITE', little-endian): a count and three words, then 48 bytes per light.
void FE_lite_vStreamCallback(TStreamData* chunk);
void FE_lite_vRegisterStreamClients();
// The installed lighting record (the four lights the environments read; missing ones zero) and the
// chunk's light count.
struct TGD_LightingData;
extern TGD_LightingData gFELiteData;
extern int32_t gFELiteCount;
