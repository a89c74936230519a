// The maker's game list ('qvgm'), the count of its games' saves, the probe for the earlier edition's
// saves, and the stubs of a cross-game file that this game does not have.
#pragma once

#include <cstdint>

#include "savegame/MemCardActions.h"

struct TStreamData;

struct QVGameTitle {
    uint8_t found;
    char (*codes)[32];
    int32_t count;
    char title[64];
};

extern QVGameTitle* pQVGameTitles;
extern int32_t numQVGameTitles;

void MC_LoadQVGameListfromStream(TStreamData* chunk);
// Parses a 'qvgm' text of `size` bytes into the list (nothing when a list is held or it has no title).
void MC_ParseQVGameList(const uint8_t* text, uint32_t size);
void MC_CleanGameString(char* text, int32_t size);
// Frees the list (MC_DeInit).
void MC_FreeQVGameList();
int32_t MC_NumQVSaveGames(int32_t device, int32_t slot);
// The earlier edition's title directory as eight hexadecimal digits.
constexpr const char* kPrevEditionTitle = "4B525637";
int32_t MC_IsThere2007KorvoSave_Wii();
int32_t MC_QZPrevSaveGameExists(int32_t device, int32_t slot);

int32_t QVNexo_IsBioLoaded();
int32_t QVNexo_MCMemoryRequired(MC_ArgsMemoryRequiredT* args);
int32_t QVNexo_MCIsDataCorrupt(MC_ArgsDataCorruptT* args);
int32_t QVNexo_MCLoadImageData();
int32_t QVNexo_MCLoadProductData();
int32_t QVNexo_MCCreateFile();
int32_t QVNexo_MCDeleteFile();
int32_t QVNexo_MCSaveFile(MC_ArgsSaveT* args);
int32_t QVNexo_MCFileStatus(int32_t device, int32_t slot);
int32_t QVNexo_MCFileExists(MC_ArgsNumFilesOnCardT* args);
void QVNexo_InitOnce();
void QVNexo_InitFE();
void QVNexo_CloseFE();
