/*
 * Runs the front end's visits to the menus. FE_vInitModule registers stream clients, allocates the
 * manager block and creates the golfer viewer; FE_vCloseModule brings the viewer's stream to idle,
 * deletes the viewer and frees the block. FE_GlobalData outlives these visits and carries the
 * return screen, the controller choices and a ring of queued movies, which FE_movieFade plays one
 * at a time once the screen is black. FE_ImplementMidRoundSaveOpts rebuilds the game's players,
 * course and event from a stored round, while FE_vExitUI settles the players chosen in the menus
 * and the screen to come back to. FE_manager may be null, so its users test it.
 */
#include "createplayer/FEManager.h"

#include <cstdio>
#include <cstring>

#include "audio/Gaud.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverRTE.h"
#include "career/MidRoundSave.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "career/VkaTourFlat.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Input.h"
#include "core/Locale.h"
#include "core/RepErr.h"
#include "core/UStream.h"
#include "createplayer/CrAPApply.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/Preset.h"
#include "frontend/UICourseSelect.h"
#include "frontend/FE_Options.h"
#include "createplayer/FEAnimManager.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FEStream.h"
#include "frontend/SwapDisc.h"
#include "game/GameFlow.h"
#include "hud/UILoadingScreen.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GamePlayer.h"
#include "game/GolferStats.h"
#include "game/IGameData.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/PostFx.h"
#include "graphics/TextureGroupManager.h"
#include "graphics/VideoSequence.h"
#include "anim/SKALib.h"
#include "character/Character.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"
#include "ui/UIModule.h"
#include "ui/UI_Manager.h"
#include "ui/ZifControllerListener.h"

FE_GlobalData_t FE_GlobalData;
FE_Manager_t* FE_manager = nullptr;
uint8_t* characterBio = nullptr;
uint8_t* characterBioStrings = nullptr;
uint32_t characterBioSize = 0;
uint32_t characterBioStringsSize = 0;

// The two tags form a chain headed by align, so passing align alone carries the memory class as
// well. Blocks obtained here are given back through gGolfAllocator.Free, as FreeBio and
// FE_CloseManager do.
void* FE_AllocGolf(uint32_t size) {
    QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    QV::TagValuePair align(QV::kTagAlignment, 32, &cls);
    return gGolfAllocator.Alloc(size, align);
}

namespace {

// Stands for a player without a pad. Real pad numbers index controllerInUse and are tested as 0 to
// 8 before that write, so this value has to stay outside that range.
constexpr int32_t kNoController = 9;
// Ids from 61 up are created golfers, whose data comes from the player's profile; lower ids take
// theirs from the roster record.
constexpr int32_t kFirstCreatedGolfer = 61;

// The two-letter codes of the five legend golfers' intro movies (biographies 34 to 38).
constexpr const char* kLegendCodes[5] = {"KP", "SB", "GH", "TM", "BJ"};

GameModeDriver* Driver() {
    GameModeDriverManager* m = GMDriverMgr();
    return m ? m->GetGameModeDriver() : nullptr;
}

// Both arguments are references, so the pointer and its size are reset together and a repeated
// call finds null and frees nothing.
void FreeBio(uint8_t*& block, uint32_t& size) {
    if (block) gGolfAllocator.Free(block, 0);
    block = nullptr;
    size = 0;
}

// Keeps an owned copy of the chunk's data in `block`, freeing a copy loaded before.
void KeepChunkCopy(TStreamData* chunk, uint8_t*& block, uint32_t& size, const char* what) {
    if (!chunk) return;
    const uint32_t n = chunk->dataSize;
    // An empty chunk or a failed allocation leaves copy null. The block loaded before is still
    // dropped below, and the pair ends as null with size 0.
    uint8_t* copy = n && chunk->data.get() ? static_cast<uint8_t*>(FE_AllocGolf(n)) : nullptr;
    if (copy) std::memcpy(copy, chunk->data.get(), n);
    // The chunk belongs to this function and is freed whether or not a copy was made. The copying
    // has to come first, because chunk->data cannot be read afterwards.
    gGolfAllocator.Free(chunk, 0);
    if (block) Diag_Printf("fe: a second '%s' chunk replaces the biography data loaded before", what);
    FreeBio(block, size);
    block = copy;
    size = copy ? n : 0;
}

// Changes the name for LOCALE_LANGUAGE_1 alone. The four copied bytes are three characters and the
// terminator, so a 32-byte buffer takes the suffix on names of up to 28 characters (28 + 3 < 32);
// a longer name stays as it is.
void AddFrenchSuffix(char* name, size_t size) {
    if (Locale_GetLanguage() != LOCALE_LANGUAGE_1) return;
    const size_t n = std::strlen(name);
    if (n + 3 < size) std::memcpy(name + n, "_fr", 4);
}

// The intro movie's and the credits' paths.
void IntroPath(char* out, size_t size) {
    // Gives data/moviesp/Legend/KPIntro.NGC, or KPIntro_fr.NGC when the suffix applies.
    char name[32] = "KPIntro";
    AddFrenchSuffix(name, sizeof name);
    std::snprintf(out, size, "data/%s/%s/%s.%s", "moviesp", "Legend", name, "NGC");
}

}  // namespace

// ---- start-up and the manager block ---------------------------------------------------------------------
void FE_vOpenONCE() {
    for (int i = 0; i < 4; ++i) FE_GlobalData.cpuPlayer[i] = 0;
    FE_GlobalData.feFlags[0] = 1;
    FE_GlobalData.feFlags[1] = 1;
    FE_GlobalData.feFlags[2] = 0;
    FE_GlobalData.returnTarget = -1;
    FE_GlobalData.feWords[0] = 1;
    FE_GlobalData.feWords[1] = 0;
    // Equal indices mean an empty queue, so FE_movieFade returns at once until an entry is added.
    FE_GlobalData.movieRead = 0;
    FE_GlobalData.movieWrite = 0;
    LS_InitBallTable();
    SwapDisc_ReadDiscLayoutFile();
}

// The global pointer is overwritten without freeing an earlier block, so FE_CloseManager has to
// run between two calls. When the allocation fails, FE_manager is null but the loading bar and the
// controllers are still reset.
void FE_InitManager() {
    auto* m = static_cast<FE_Manager_t*>(FE_AllocGolf(sizeof(FE_Manager_t)));
    FE_manager = m;
    if (m) {
        // Has to precede the other writes to the block, which it would wipe; fields not set below
        // start at zero.
        std::memset(m, 0, sizeof *m);
        m->setupFlag = 0;
        m->secondByte = -1;
    }
    LS_LoadingBarMgr.active = 0;
    if (m) {
        m->squareLogoName.Set("__LogoSquare");
        m->wideLogoName.Set("__LogoRect");
        m->mode5Setup = 0;
        m->lastWord = 0;
    }
    for (int i = 0; i < 4; ++i) FE_GlobalData.controller[i] = 0;
}

// Brings the roster up to date before the block goes: for each of at most four players with a
// created golfer, the profile's golfer data is copied over the roster record. A player lacking
// either side is reported and skipped.
void FE_CloseManager() {
    const int32_t players = gg.numberOfPlayers < 4 ? gg.numberOfPlayers : 4;
    for (int32_t p = 0; p < players; ++p) {
        const Golfer_t id = gg.golfer[p];
        if (id < kFirstCreatedGolfer) continue;
        UserInfo* profile = GetUserInfo(static_cast<unsigned char>(p));
        GolferData_t* record = GolferStats::GetGolferStats(id);
        if (!profile || !record) {
            Diag_Printf("fe: player %d has no profile or roster record; its created golfer is not copied", p);
            continue;
        }
        // The whole-record copy below overwrites the roster's stats, so both arrays are put aside
        // first. Hidden stats are then restored from them, while the visible ones keep the
        // profile's values.
        int8_t display[kNumStats], playing[kNumStats];
        std::memcpy(display, record->displayAttr, sizeof display);
        std::memcpy(playing, record->playingAttr, sizeof playing);
        std::memcpy(record, &profile->mGolferData, sizeof *record);
        // Has to follow the record copy, which would otherwise replace the persona name with the
        // lastName stored in the profile's golfer data.
        std::memcpy(record->lastName, profile->GetPersonaNamePtr(0), sizeof record->lastName);
        for (int32_t s = 0; s < kNumStats; ++s) {
            if (!PLR_IsHiddenStat(static_cast<STAT_e>(s))) continue;
            record->displayAttr[s] = display[s];
            record->playingAttr[s] = playing[s];
        }
    }
    FE_CharBios_Release();
    UICourseSelect_ReleaseDisplayStreams();
    if (FE_manager) gGolfAllocator.Free(FE_manager, 0);
    FE_manager = nullptr;
}

// ---- entering and leaving the front end ------------------------------------------------------------------
void FE_vInitModule() {
    TG_vRegisterStreamClients();
    if (UserManager* users = USERMgr()) users->FrontEndInit();
    FE_InitManager();
    Character_vRegisterStreamClientsFE();
    SALLOAD_RegisterStreamClientsFE();
    bFE_RenderCharacterOutOfView = 0;
    FE_StreamInitState();
    FE_sCharRenderMgr* m = FE_CharRenderMgr_Create();
    // Without a viewer the bank headers and frame-buffer textures are skipped, but the manager
    // block and the stream clients set up above stay in place.
    if (!m) return;
    m->animManager.streamer.LoadStreamableFilesHeader(FEAnimStreamer::kMale, kFEMaleBankPath);
    m->animManager.streamer.LoadStreamableFilesHeader(FEAnimStreamer::kFemale, kFEFemaleBankPath);
    m->requestSlot->requestedModel = -1;
    UI_SetupFrameBufferTextures();
}

// Blocks the caller. The interrupt does not by itself bring the stream to idle, so its state
// machine is stepped here once per vertical blank until it reports idle, with the drive status
// checked on each pass.
void FE_StopViewerStream() {
    FE_StreamInterrupt();
    while (!FE_StreamIsIdle()) {
        RepErr_ValidateDriveStatus();
        FE_StreamUpdateState();
        Displ_WaitVBL();
    }
}

// The viewer's stream is brought to idle before the viewer itself is deleted. FE_CloseManager
// comes after the users' FrontEndClose, so the profiles it copies into the roster are as that call
// left them.
void FE_vCloseModule() {
    FECrAPLoader::GetInstance()->Cleanup();
    FE_StopViewerStream();
    if (FE_gCharRenderMgr) FE_gCharRenderMgr->requestSlot->requestedModel = -1;
    FE_CharRenderMgr_Delete();
    SALLOAD_UnRegisterStreamClientsFE();
    if (UserManager* users = USERMgr()) users->FrontEndClose();
    FE_CloseManager();
}

// ---- biographies -----------------------------------------------------------------------------------------
void FE_CharBios_LoadBIOfromStream(TStreamData* chunk) {
    KeepChunkCopy(chunk, characterBio, characterBioSize, "BIO ");
}
void FE_CharBios_LoadBIOStringsfromStream(TStreamData* chunk) {
    KeepChunkCopy(chunk, characterBioStrings, characterBioStringsSize, "BIOs");
}
void FE_CharBios_Release() {
    FreeBio(characterBio, characterBioSize);
    FreeBio(characterBioStrings, characterBioStringsSize);
}
void FE_CharBios_RegisterStreamClients() {
    // Tags have four characters, hence the trailing space in "BIO ". Unregistering has to use the
    // same two tags.
    Stream_RegisterLoadChunkCallback(FourCC("BIO "), &FE_CharBios_LoadBIOfromStream, nullptr);
    Stream_RegisterLoadChunkCallback(FourCC("BIOs"), &FE_CharBios_LoadBIOStringsfromStream, nullptr);
}
void FE_CharBios_UnRegisterStreamClients() {
    Stream_UnregisterLoadChunkCallback(FourCC("BIO "));
    Stream_UnregisterLoadChunkCallback(FourCC("BIOs"));
}

// ---- movies ----------------------------------------------------------------------------------------------
void FE_MakeMoviePath(const char* name, char* out, unsigned long size) {
    if (!out || size == 0) return;
    // The name is built separately so that the language suffix lands before the extension:
    // "credits" can become data/moviesp/credits_fr.NGC. A null name counts as empty, and one over
    // 127 characters is cut.
    char withSuffix[128];
    std::snprintf(withSuffix, sizeof withSuffix, "%s", name ? name : "");
    AddFrenchSuffix(withSuffix, sizeof withSuffix);
    std::snprintf(out, size, "data/%s/%s.%s", "moviesp", withSuffix, "NGC");
}

// Numbers 34 to 38 index kLegendCodes, so 36 gives GHINTRO in the legend folder. Numbers 0 to 33
// are shifted by one in the file name: 0 gives bio01 and 33 gives bio34. Other numbers return
// false and leave out untouched. The result tells only whether the number is valid, since a null
// out or a zero size still returns true.
bool FE_GetBIOMovieName(int bio, char* out, unsigned long size) {
    char name[32];
    const char* folder;
    if (bio >= 34 && bio <= 38) {
        std::snprintf(name, sizeof name, "%sINTRO", kLegendCodes[bio - 34]);
        folder = "legend";
    } else if (bio >= 0 && bio <= 33) {
        std::snprintf(name, sizeof name, "bio%02d", bio + 1);
        folder = "bios";
    } else {
        return false;
    }
    AddFrenchSuffix(name, sizeof name);
    if (out && size) std::snprintf(out, size, "data/%s/%s/%s.%s", "moviesp", folder, name, "NGC");
    return true;
}

// Handed to the video player for the credits and biographies; the intro gets no callback. Input is
// refreshed before the pads are read, and the first of the four pads with a non-zero reading gives
// 1.
unsigned char FE_movieCallback(VI_SVideoSequenceS*, void*) {
    Input_vUpdate();
    for (int32_t c = 0; c < 4; ++c)
        if (Input_ReadControlPad(c) != 0) return 1;
    return 0;
}

// Meant to be called repeatedly. Each call draws black at the current fade level and raises it by
// 0.05, so starting from 0 the movie begins after about twenty calls. The call that reaches 1 does
// all the rest in one go: it stops the music and the viewer, plays the entry, restarts the menu
// music and advances the queue.
void FE_movieFade() {
    FE_GlobalData_t& g = FE_GlobalData;
    // An empty queue or an unfinished disc swap leaves the fade level where it is.
    if (g.movieRead == g.movieWrite || !SwapDisc_IsDone()) return;
    float black[4] = {0.0f, 0.0f, 0.0f, gUIManager.fadeLevel};
    PostFx_SetFullScreenFade(1, black);
    gUIManager.fadeLevel += 0.05f;
    if (gUIManager.fadeLevel < 1.0f) return;

    Gaud_StopMusic(0);
    // The stream has to be idle before the viewer's characters are released below, so that nothing
    // is still being loaded for them.
    FE_StopViewerStream();
    if (FE_sCharRenderMgr* m = FE_gCharRenderMgr) {
        m->releaseRequested = 1;
        m->requestSlot->ready = 0;
        FE_vFreeUnusedCharacters();
    }
    // An index outside 0 to 5 falls back to entry 0, which keeps the read inside the queue.
    const int32_t read = g.movieRead >= 0 && g.movieRead < kFEMovieQueueSize ? g.movieRead : 0;
    const FE_MovieQueueEntry& e = g.movieQueue[read];
    char path[160];
    switch (e.kind) {
        case kFEMovieIntro:
            // The flag is set on the current profile before playback; without a user manager or a
            // profile the intro still plays.
            if (UserManager* users = USERMgr())
                if (UserInfo* u = users->GetCurrentUserInfo()) u->SetUserFlag(USERFLAG_MOVIE_FADE, 1);
            IntroPath(path, sizeof path);
            VI_vFadeToBlackAndStreamFullScreenVideoSequence(path, nullptr, nullptr, 0, 1, 0);
            break;
        case kFEMovieCredits:
            FE_MakeMoviePath("credits", path, sizeof path);
            VI_vFadeToBlackAndStreamFullScreenVideoSequence(path, &FE_movieCallback, nullptr, 0, 1, 0);
            break;
        case kFEMovieBiography:
            if (FE_GetBIOMovieName(e.bio, path, sizeof path))
                VI_vFadeToBlackAndStreamFullScreenVideoSequence(path, &FE_movieCallback, nullptr, 0, 1, 0);
            break;
        default:
            break;
    }
    // Reached for every entry, including an unknown kind or a biography number out of range, so
    // such an entry is dropped and not tried again.
    UI_SetupFrameBufferTextures();
    Gaud_StartFEMusic(0);
    gUIManager.fadeLevel = 0.0f;
    // The ring wraps from 5 to 0. Advancing after playback keeps the slot that e refers to from
    // counting as free while its movie runs.
    g.movieRead = (read + 1) % kFEMovieQueueSize;
}

// ---- a stored round -------------------------------------------------------------------------------------
void FE_ImplementMidRoundSaveOpts() {
    UserManager* users = USERMgr();
    MIDROUND_SAVE_t* save = users ? users->GetMidRoundSave() : nullptr;
    if (!save) return;
    const int32_t slot = save->userSlot;
    // The round is put back only when player 0 is using the profile slot that stored it.
    if (slot != users->LookUpPlayerSlot(0)) return;
    if (!save->IsValid()) {
        Diag_Printf("fe: the stored round of slot %d holds no round (hole %d, mode %d); it is not put back", slot,
                    save->hole, static_cast<int32_t>(save->gameModeId));
        return;
    }
    UserInfo* profile = users->GetUserInfoSlot(slot, 0);
    save->applied = 0;
    // Has to come before the steps below that ask the game manager for the mode id and the mode
    // object.
    GM_SetModeType(static_cast<GM_ModeType_t>(static_cast<int32_t>(save->gameModeId)));
    GameManager* gm = GameMgr();
    gm->SetSplitScreen(0);
    int32_t players = save->numPlayers;
    // cpuPlayer and controller have four entries each, so a larger count is cut before the player
    // loop indexes them.
    if (players > 4) {
        Diag_Printf("fe: the stored round has %d players; 4 are put back", players);
        players = 4;
    }
    GLOBALS_setNumberOfPlayers(players);
    gm->SetSplitScreen(0);

    FE_GlobalData.cpuPlayer[0] = 0;
    // Player 0's working profile is filled from the stored slot's, unless both are the same
    // object.
    if (UserInfo* own = GetUserInfo(0); own && profile && own != profile) own->CopyUserInfo(profile, 0);
    const int32_t active = ZifControllerListener::GetActiveController();
    FE_GlobalData.controller[0] = static_cast<int8_t>(active);
    // Both -1 and 9 count as no pad, and gg then receives 9. The range test below keeps other
    // values from indexing outside controllerInUse.
    if (active == -1 || active == kNoController) {
        gg.controller[0] = kNoController;
    } else {
        gg.controller[0] = active;
        if (active >= 0 && active < 9) gUIManager.controllerInUse[active] = 1;
    }
    if (gm->DEPRECATED_GetGameModeID() == 5 && FE_manager) FE_manager->mode5Setup = 1;
    GLOBALS_setPlayers(save->players[0], 0);
    // Players after the first come back as computer-controlled without a pad, whatever the stored
    // round says of them.
    for (int32_t p = 1; p < players; ++p) {
        FE_GlobalData.cpuPlayer[p] = 1;
        if (gm->DEPRECATED_GetGameModeID() == 5 && FE_manager) FE_manager->mode5Setup = 1;
        GLOBALS_setPlayers(save->players[p], p);
        FE_GlobalData.controller[p] = kNoController;
        gg.controller[p] = kNoController;
    }

    IGameData* data = gm->GetGameData();
    data->SetCustomCourse(0);
    if (GameModeBase* mode = gm->GetGameMode()) mode->SetCustomUserID(0);
    data->SetCustomIndex(0);
    data->SetCurrentCourse(save->course);

    const int32_t type = save->driverType;
    if (GameModeDriverManager* dm = GMDriverMgr()) {
        dm->CreateGameModeDriver(static_cast<GM_DriverType_t>(type));
        if (GameModeDriver* d = dm->GetGameModeDriver()) {
            // Types 0 and 2 restore the event and its date, type 5 the event alone; for other
            // types the driver is created but no event is started. The date is set before
            // StartEvent, so the event starts with it.
            if (type == 0 || type == 2) {
                d->SelectEvent(save->eventIndex);
                d->SetEventDate(CalDate(static_cast<uint16_t>(save->eventDate)));
                d->StartEvent();
            } else if (type == 5) {
                d->SelectEvent(save->eventIndex);
                d->StartEvent();
            }
        }
    }
    if (GameModeBase* mode = gm->GetGameMode()) {
        mode->SelectHoleSet(static_cast<GM_HoleSelectType_t>(0));
        // Bit h of the mask selects hole h, counted from 0: a mask of 0x1FF selects holes 0 to 8.
        // The current hole is chosen after the loop because it depends on the finished selection.
        const uint32_t mask = save->selectedHoles;
        for (int32_t h = 0; h < 18; ++h)
            if (mask & (1u << h)) data->SetHoleAsSelected(h, 1);
        mode->InitCurrentHoleToFirstSelected();
    }
}

// ---- handing over to a round -----------------------------------------------------------------------------
void FE_vExitUI() {
    // All four places are visited, not just those in play, so that a profile beyond
    // numberOfPlayers has mValid cleared and does not count as valid from earlier.
    for (int32_t p = 0; p < 4; ++p) {
        UserInfo* profile = GetUserInfo(static_cast<unsigned char>(p));
        if (!profile) {
            Diag_Printf("fe: player %d has no profile; the hand-over skips it", p);
            continue;
        }
        if (p >= gg.numberOfPlayers) {
            profile->mValid = 0;
            continue;
        }
        const Golfer_t golfer = gg.golfer[p];
        // Either sign marks a computer player, and the controller is then forced to 9 so that gg
        // agrees. The profile of a created golfer is spared the reset, as it holds that golfer's
        // data.
        if (FE_GlobalData.cpuPlayer[p] != 0 || gg.controller[p] == kNoController) {
            gg.controller[p] = kNoController;
            gg.characterStyleWord[p] = 0;
            profile->mValid = 0;
            if (golfer < kFirstCreatedGolfer) profile->ResetUserInfo(p, 1);
        } else if (golfer >= kFirstCreatedGolfer) {
            gg.characterStyleWord[p] = profile->mGolferData.characterStyle;
        } else {
            if (profile->mIsTemp != 0) profile->ResetUserInfo(p, 1);
            void* out = nullptr;
            GameModeDriver* d = Driver();
            // mValid becomes 0 only when the current driver answers the query for type 10; without
            // a driver, or when it declines, the profile counts as valid.
            profile->mValid = d && d->QueryInterface(static_cast<GM_DriverType_t>(10), out) ? 0 : 1;
            GolferData_t* record = GolferStats::GetGolferStats(golfer);
            // Bit 25 is added here alone, for a human playing a roster golfer. A missing record
            // counts as style 0 and gives just that bit.
            gg.characterStyleWord[p] = (record ? record->characterStyle : 0u) | 0x02000000u;
        }
    }
    // The first match wins. Targets 5, 28, 36, 40, 46 and 52 stand as they are; then tour mode
    // gives 23, real-time mode 24, and mode 10 with firstFlag set gives 47. Target 11 is kept only
    // if none of these applied, and otherwise the mode id becomes the target. In tour mode, for
    // example, 11 turns into 23 while 40 stays 40.
    int32_t& target = FE_GlobalData.returnTarget;
    const int32_t mode = GameMgr()->DEPRECATED_GetGameModeID();
    if (target == 5 || target == 36 || target == 46 || target == 28 || target == 40 || target == 52) {
    } else if (GM_Currently_VkaTourMode()) {
        target = 23;
    } else if (GM_Currently_RealtimeMode()) {
        target = 24;
    } else if (FE_manager && FE_manager->firstFlag && mode == 10) {
        target = 47;
    } else if (target == 11) {
    } else if (mode == 28) {
        target = 28;
    } else {
        target = mode;
    }
    FE_GlobalData.feFlags[0] = 0;
    FE_GlobalData.feFlags[2] = 0;
    gUIManager.busy = 1;
    GM_QuitGameFlag() = 0;
    Gaud_ExitFE();
}

uint8_t FE_LoadingScreenSuppressed() { return FE_GlobalData.feFlags[0]; }
int32_t FE_GetMusicChoice() { return FE_GlobalData.feFlags[0]; }
// Also ends the loading-screen suppression, since both meanings share this one flag.
void FE_ClearMusicChoice() { FE_GlobalData.feFlags[0] = 0; }
void FE_SetReturnFromDemo() { FE_GlobalData.returnFromDemo = 1; }
int32_t FE_CurrentScreenNumber() { return FE_GlobalData.returnTarget; }
// FE_vExitUI may replace the value set here with one derived from the game mode.
void FE_SetMainMenuState(int32_t state) { FE_GlobalData.returnTarget = state; }

uint32_t FE_GetStartingMoney() { return FE_GlobalData.startingMoney; }
int32_t FE_GetCurrentGameTypeCode() { return FE_GlobalData.gameTypeCode; }

// ---- the created-golfer view -----------------------------------------------------------------------------
void FE_ToggleCrapPlayer() {
    FE_sCharRenderMgr* m = FE_gCharRenderMgr;
    if (m) {
        const bool changed = m->viewerMode != 3;
        m->viewerMode = 3;
        // A change of mode starts the viewer's stream afresh.
        if (changed) FE_StopViewerStream();
    }
    UserManager* users = USERMgr();
    // A missing user manager, profile or created-golfer record makes the gender fall back to 0,
    // and the view is still set up.
    UserInfo* u = users ? users->GetCurrentUserInfo() : nullptr;
    const CrAPInfo_t* crap = u ? u->GetCrAPInfo() : nullptr;
    const int32_t gender = crap ? crap->gender : 0;
    GM_vCharStream(gender == 0 ? 23 : 24, -1, -1);
    GLOBALS_setPlayers(kFirstCreatedGolfer, 0);
    // The catalogue's cached subcategories belong to the gender last shown.
    if (FE_CrAPDB* db = FE_CrAPDBMgr(); db && db->GetCurrentGender() != gender)
        db->SetCurrentGender(static_cast<signed char>(gender));
    FE_CrAP_SetCrAPDrawState(-1, -1);
}
