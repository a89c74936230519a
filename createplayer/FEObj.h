// The front-end objects: the golf ball the golfer holds (two halves and a logo decal) with its logo
// textures, drawn beside the golfer while the golfer's clip shows the ball.
#pragma once

#include <cstdint>

struct TCharacter;
struct TStreamData;
struct TObjectS;
struct TX_STextureGroup;

extern TObjectS* gFEBallObject[2];
extern TObjectS* gFEBallLogoObject;
extern TX_STextureGroup* gFEObj_BallTexGroup;
extern TStreamData* gFEObj_BallTexGroupStreamData;
extern uint8_t bBrownStichedTexture;
extern uint8_t gFEObjDrawLogo;

void FEObj_RegisterStreamClients();
void FEObj_UnRegisterStreamClients();
void FETEO_LoadDatfromStream(TStreamData* chunk);
void FEObj_LoadBallTexfromStream(TStreamData* chunk);
void FEObj_InitModule();
void FEObj_InitForRender();
void FEObj_CloseModule();
void FEObj_UploadBallLogoTexture(const char* logoName);
void FEObj_ObjectRender(unsigned char unused);
// True while the golfer's playing clip animates the ball bone (channel flag 8 or 16).
bool FEObj_BallShown(TCharacter* golfer);
// The ball-logo texture name of the created golfer's ball, or null when it has none.
const char* FEObj_ProfileBallLogoName(TCharacter* golfer);
