// The start-up legal-screen holder: private copies of the first two legal-screen images that the
// language loader hands over, and the main loop's start-up hook.
#pragma once

#include <cstdint>

struct TStreamData;

extern int32_t nStartUpScreensFound;
extern uint8_t* startup_LegalScreenData;
extern uint32_t startup_LegalScreenSize;
extern uint8_t* startup_LegalScreenData2;
extern uint32_t startup_LegalScreenSize2;

// Copies the chunk's data when fewer than two images are kept. The caller gives the chunk's block back.
void startup_LoadLegalScreenFromStream(TStreamData* chunk);
void startup_RegisterStreamClients();
void startup_UnregisterStreamClients();
void startupProcess();
