// The front-end manager: the front end's run-long global record, the per-visit manager block, opening and
// closing the menus around the game, the character biographies the front-end stream delivers, the
// full-screen movie queue behind a fade to black, putting a stored round back, and handing the players
// over to a round.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/HashString.h"
#include "createplayer/CrAPSale.h"
#include "frontend/FE_Date.h"  // FE_DateToInt

using Golfer_t = int32_t;
struct TStreamData;
struct VI_SVideoSequenceS;

// Movie kinds of the queue: 1 credits, 3 a character biography, 5 the intro movie; any other plays nothing.
constexpr int32_t kFEMovieCredits = 1, kFEMovieBiography = 3, kFEMovieIntro = 5;
constexpr int32_t kFEMovieQueueSize = 6;

struct FE_MovieQueueEntry {
    int32_t kind;
    uint8_t data[256];  // the asking screen's own bytes
    int32_t bio;        // biography number of kind 3
};
static_assert(sizeof(FE_MovieQueueEntry) == 264);

// The front end's global record (one for the whole run).
struct FE_GlobalData_t {
    uint8_t cpuPlayer[4];      // 1: the player is computer-controlled
    int8_t controller[4];      // 9: no controller (computer)
    uint8_t feFlags[3];        // 1, 1, 0 at start-up; the first is the front-end music choice and the
                               // loading-screen switch
    int32_t returnTarget = -1; // the screen the front end shows when entered again; -1 the first entry
    int32_t feWords[2];        // 1 and 0 at start-up
    int32_t movieRead;         // next queue entry to play
    int32_t movieWrite;        // next free queue entry; equal indices: the queue is empty
    FE_MovieQueueEntry movieQueue[kFEMovieQueueSize];
    // The fields the front-end screens and the profiles keep here.
    uint8_t introVideo = 0;     // the main menu plays the company video on entry
    uint8_t noSave = 0;         // the main menu skips its save check
    uint8_t returnFromDemo = 0; // the front end comes back from the attract demo: no save check, once
    int32_t startBonus = 0;     // the saved-game sponsorship's start bonus
    uint32_t startingMoney = 0; // added to a new profile's money
    int32_t gameTypeCode = 0;   // the current game type, read by the profile's save flags
    int32_t previousScreen = 0; // the screen shown before the current one
};
extern FE_GlobalData_t FE_GlobalData;

// The per-visit manager block: 256 bytes from the golf allocator while the front end is open, else null.
struct FE_Manager_t {
    uint8_t firstFlag;          // set by the screens; the hand-over's return screen 47 reads it
    int8_t secondByte;          // -1 after initialisation
    uint8_t setupFlag;          // the new-golfer set-up runs only while set
    uint8_t pad03;
    FE_CrAP_SaleInfo_t sale;    // the pro shop's daily sale
    HashString squareLogoName;  // "__LogoSquare"
    HashString wideLogoName;    // "__LogoRect"
    uint8_t mode5Setup;         // a round of game mode 5 was put back or set up
    uint8_t pad0B1[3];
    int32_t lastWord;
    uint8_t controllerOverride; // the screens set the players' controllers themselves
    uint8_t playersSet;         // the players of the coming round are chosen
    int8_t courseSlot;          // the created-course slot being edited (0-2)
    uint8_t reserved[73];
};
static_assert(sizeof(FE_Manager_t) == 256);
static_assert(offsetof(FE_Manager_t, sale) == 4);
extern FE_Manager_t* FE_manager;

// The owned copies of the front-end stream's "BIO " and "BIOs" chunks (null when not loaded).
extern uint8_t* characterBio;
extern uint8_t* characterBioStrings;
extern uint32_t characterBioSize;
extern uint32_t characterBioStringsSize;

void FE_vOpenONCE();
void FE_InitManager();
void FE_CloseManager();
void FE_vInitModule();
void FE_vCloseModule();
// Stops the viewer's stream machine and waits until it is idle.
void FE_StopViewerStream();
void FE_movieFade();
bool FE_GetBIOMovieName(int bio, char* out, unsigned long size);
void FE_MakeMoviePath(const char* name, char* out, unsigned long size);
unsigned char FE_movieCallback(VI_SVideoSequenceS* sequence, void* user);
void FE_ImplementMidRoundSaveOpts();
void FE_vExitUI();
void FE_CharBios_RegisterStreamClients();
void FE_CharBios_UnRegisterStreamClients();
void FE_CharBios_LoadBIOfromStream(TStreamData* chunk);
void FE_CharBios_LoadBIOStringsfromStream(TStreamData* chunk);
// Frees both biography copies (the front end's close).
void FE_CharBios_Release();

// The created-golfer view: the viewer shows the current profile's created golfer.
void FE_ToggleCrapPlayer();

// A block of the golf allocator (memory class 1, 32-byte aligned); null when there is no room.
void* FE_AllocGolf(uint32_t size);

// The first front-end flag: set, it suppresses the loading screens of the front end's blocking loads.
uint8_t FE_LoadingScreenSuppressed();
// The front end's current screen number: the main menu's return target (49 while the attract demo runs, so
// the front end comes back to the title).
int32_t FE_CurrentScreenNumber();
void FE_SetMainMenuState(int32_t state);
// The same first flag is the music choice the front end starts its music with; the attract demo clears it.
int32_t FE_GetMusicChoice();
void FE_ClearMusicChoice();
// Set by the attract demo as it starts: the main menu, entered again, skips its save check once.
void FE_SetReturnFromDemo();

// The profiles' reads of the record.
uint32_t FE_GetStartingMoney();
int32_t FE_GetCurrentGameTypeCode();
