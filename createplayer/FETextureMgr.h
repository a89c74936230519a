// The front end's texture manager (tattoo and logo templates, the logo palette, the logo designer's two
// textures, the loading screen's ball texture, two spare texture-group slots) and the soundtrack chunks.
#pragma once

#include <cstdint>

#include "core/UStream.h"

struct TX_STextureGroup;

constexpr uint32_t kFETattooBlockSize = 369664;
constexpr uint32_t kFETemplateImageSize = 4096;
constexpr uint32_t kFETemplateImages = 90;
constexpr uint32_t kFELogoPaletteSize = 1024;
constexpr uint32_t kFELogoDataSize = 8192;
constexpr uint32_t kLSBallDataSize = 10000;
constexpr int32_t kFETextureSlots = 2;

extern uint8_t* gTattooDataStruct;
extern TStreamData* LS_ballTxf;
extern uint8_t* LS_txfData;
extern uint8_t* LOGO1_txfData;
extern uint8_t* LOGO2_txfData;
extern TX_STextureGroup* ptgLogo1TattooTexGroup;
extern TX_STextureGroup* ptgLogo2TattooTexGroup;
extern TX_STextureGroup* gFETextureSlotGroup[kFETextureSlots];
extern uint8_t gFETextureSlotHasData[kFETextureSlots];
extern int32_t FE_currMaxIndex;

void FEtm_vRegisterStreamClients();
void FEtm_vUnregisterStreamClients();
void FEtm_vStreamCallback(TStreamData* chunk);
void FEtm_InitFETextureMgr();
void FEtm_CloseFETextureMgr();
void LS_vInitOnce();
// Template image `index` of set 0 (images 0 on) or of any other set (images 45 on); null when there is no
// block or the image does not lie whole inside it.
const uint8_t* FEtm_GetTattooTemplateData(int32_t set, int32_t index);

// The soundtrack titles: 23 records of 32 bytes, and the number of tracks.
constexpr int32_t kQVTunzRecords = 23;
constexpr int32_t kQVTunzRecordSize = 32;
extern uint8_t QVTunzInfo[kQVTunzRecords * kQVTunzRecordSize];
struct QVTunzMgr_t {
    int32_t trackCount;
};
extern QVTunzMgr_t QVTunzMgr;
void UI_vQVTunzRegisterStreamClients();
void UI_vQVTunzUnRegisterStreamClients();
void UI_vQVTunzLoadfromStream(TStreamData* chunk);
void UI_vQVTunzLoadTexturefromStream(TStreamData* chunk);
