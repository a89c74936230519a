// The save banner that the console shows beside the game's saves, and the banner chunks of the stream.
//
// The banner is one 61,600-byte record: the storage library fills its signature, flags, title and
// subtitle; the game fills the icon speeds, the banner picture and eight icon frames from 'bnnr' chunks,
// and writes the record as "banner.bin" after every save of a settings, profile or replay file.
#pragma once

#include <cstdint>

#include "platform/nand/NAND.h"

struct TStreamData;

constexpr uint32_t kSaveIconSize = 4608;
constexpr uint32_t kSaveBannerSize = 24576;
constexpr uint32_t kBannerSpeedOffset = 0x0008;
constexpr uint32_t kBannerPictureOffset = 0x00A0;
constexpr uint32_t kBannerIconOffset = 0x60A0;
// The smallest 'MCB ' chunk kept: its recorded size loses 64 bytes.
constexpr uint32_t kMCBHeaderSize = 64;

extern NANDBanner nandBanner;
// The kept 'MCI ' and 'MCB ' chunks (not read; freed by MC_DeInit).
extern TStreamData* pIconFile;
extern TStreamData* pBannerFile;

// Fills the banner's title and subtitle and sets every icon's speed to 2.
void MC_InitSaveBanner();
// Copies one icon frame (index 0 to 7); a speed of 1 to 3 replaces that icon's speed bits.
void MC_Load_SaveIcon(int32_t index, uint16_t speed, void* data);
// Copies the banner picture.
void MC_Load_SaveBanner(void* data);
void MC_LoadMCIfromStream(TStreamData* chunk);
void MC_LoadMCBfromStream(TStreamData* chunk);
// Registers and removes the clients of 'MCI ', 'MCB ' and 'qvgm'.
void MC_RegisterStreamClients();
void MC_UnRegisterStreamClients();
// Frees the kept 'MCI ' and 'MCB ' chunks.
void MC_FreeBannerChunks();
// The speed (0 to 3) of icon i.
uint32_t MC_GetIconSpeed(int32_t index);
