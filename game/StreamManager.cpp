#include "game/StreamManager.h"

#include <cstdio>
#include <cstring>

#include "ai/SitDev.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/HomeButton.h"
#include "core/Locale.h"
#include "course/Grass.h"
#include "course/TerTexComp.h"
#include "character/CharSlider.h"
#include "game/GameNeighbours.h"
#include "createplayer/CrAPDB.h"
#include "career/EarningsInfo.h"
#include "career/GameModeDriver.h"
#include "career/VkaTourData.h"
#include "career/VkaTourSim.h"
#include "game/GameManager.h"
#include "game/GameState.h"
#include "game/GameStep.h"
#include "game/StreamClients.h"
#include "hud/UIEliminationScoreCard.h"
#include "hud/UIScoreCard.h"
#include "shot/MaterialTypes.h"
#include "graphics/TextureGroupManager.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"

const char* const GS_DEFAULT_GLOBAL_DATA_STREAM_FILENAME_GAME = "data/StmFiles/LoadOnce.gcb";
const char* const GS_DEFAULT_STARTUP_DATA_STREAM_FILENAME_GAME = "data/StmFiles/startup.gcb";
const char* const GS_DEFAULT_GLOBALCHAR_DATA_STREAM_FILENAME_FE = "data/StmFiles/FEChar.gcb";
const char* const GS_DEFAULT_GLOBALANIM_DATA_STREAM_FILENAME_FE = "data/StmFiles/GlbAnmFE.gcb";

StreamManagerBase* StreamManager::mStreamManagers[STREAMFILE_NUM_TYPES] = {};
int32_t StreamManagerFEChar::mModelID = 0;
int32_t StreamManagerFEChar::mTextureID = 0;

namespace {

// Registers one chunk id with its load callback (no check callback), or takes one registration of it.
void RegisterChunk(const char (&id)[5], TStreamLoadCallback load) {
    Stream_RegisterLoadChunkCallback(FourCC(id), load, nullptr);
}
void UnregisterChunk(const char (&id)[5]) { Stream_UnregisterLoadChunkCallback(FourCC(id)); }

// The front end's animation-library buffer, freed at each front-end registration and unregistration.
void FreeFESalData() {
    if (gpFESalData) {
        gGolfAllocator.Free(gpFESalData, 0);
        gpFESalData = nullptr;
    }
}

// Streams the list to its end: opens it, runs the per-pass step (a loading-screen frame or nothing)
// then a loader step while the loader has work, and closes it. A refused opening is reported and
// streams nothing.
template <typename Step>
void StreamWithSteps(StreamManagerBase* m, Step step) {
    if (m->OpenList() < 0) return;
    do {
        step();
    } while (Stream_Progress());
    Stream_CloseStreamFile(m->mHandle);
}

}  // namespace

// ---- base ---------------------------------------------------------------------------------------------

StreamManagerBase::StreamManagerBase() : mHandle(0) {
    std::memset(&mFileList, 0, sizeof mFileList);
}
StreamManagerBase::~StreamManagerBase() = default;
void StreamManagerBase::SetupFileStream() {}
void StreamManagerBase::RegisterStreamClients() {}
void StreamManagerBase::UnregisterStreamClients() {}

int32_t StreamManagerBase::OpenList() {
    mHandle = Stream_OpenStreamFiles(&mFileList);
    if (mHandle < 0)
        Diag_Printf("stream manager: the loader refused the list of %d files (code %d); nothing streamed",
                    mFileList.count, mHandle);
    return mHandle;
}

void StreamManagerBase::StreamFiles() {
    StreamWithSteps(this, [] {});
}

// ---- in game (type 0) ------------------------------------------------------------------------------

void StreamManagerIngame::BeginStreamCallbackIGChar(int32_t) {}
void StreamManagerIngame::EndStreamCallbackIGChar(int32_t) {}

void StreamManagerIngame::SetupFileStream() {
    mFileList.count = 0;
    StreamManager::AddStreamFileName(STREAMFILE_INGAME, Locale_GetIngameStreamName(),
                                     StreamManagerGlobals::BeginStreamCallback,
                                     StreamManagerGlobals::EndStreamCallback);
}

void StreamManagerIngame::RegisterStreamClients() {
    GO_STEP(TG_vRegisterStreamClients());
    GO_STEP(UI_RegisterStreamClients());
    GO_STEP(GM_CrAP_RegisterStreamClients());
    GO_STEP(RegisterChunk("sfxd", PS_vLoadSFXDfromStream));
    GO_STEP(DynamicCam_RegisterStreamClients());
    GO_STEP(DynObj_RegisterStreamClients(0));
    GO_STEP(MC_RegisterStreamClients());
    GO_STEP(RegisterChunk("sscr", SitDev_LoadScripts));
    GO_STEP(LocaleCommentary_vRegisterStreamClients());
    GO_STEP(RegisterChunk("CS_D", CutSceneDBManager::DBStreamCallback));
    GO_STEP(RegisterChunk("CS_S", CutSceneDBManager::SymbolStreamCallback));
    GO_STEP(FE_CrAP_RegisterStreamClients());
}

void StreamManagerIngame::UnregisterStreamClients() {
    GO_STEP(FE_CrAPDBMgr()->UnRegisterStreamClients());
    GO_STEP(UnregisterChunk("CS_D"));
    GO_STEP(UnregisterChunk("CS_S"));
    GO_STEP(TG_vUnregisterStreamClients());
    GO_STEP(UnregisterChunk("sfxd"));
    GO_STEP(DynamicCam_UnRegisterStreamClients());
    GO_STEP(DynObj_UnRegisterStreamClients(0));
    GO_STEP(MC_UnRegisterStreamClients());
    GO_STEP(LocaleCommentary_vUnregisterStreamClients());
    GO_STEP(UnregisterChunk("sscr"));
    GO_STEP(GM_CrAP_UnRegisterStreamClients());
}

// Types 0 and 2 stream under the ball loading screen, with the home-button alarm held throughout.
void StreamManagerIngame::StreamFiles() {
    GO_STEP(KillHomeButton::HOMEBUTTON_InitHomeButtonAlarm());
    if (OpenList() >= 0) {
        GO_STEP(UILoadingScreenSetup());
        do {
            GO_STEP(UILoadingScreenProcessFrame());
        } while (Stream_Progress());
        Stream_CloseStreamFile(mHandle);
        GO_STEP(UILoadingScreenEnd());
    }
    GO_STEP(KillHomeButton::HOMEBUTTON_KillHomeButtonAlarm());
}

// ---- front end (type 1) ----------------------------------------------------------------------------

void StreamManagerFrontend::BeginStreamCallback(int32_t) {}
void StreamManagerFrontend::EndStreamCallback(int32_t) {}

void StreamManagerFrontend::SetupFileStream() {
    StreamManager::AddStreamFileName(STREAMFILE_FRONTEND, Locale_GetFrontendStreamName(), BeginStreamCallback,
                                     EndStreamCallback);
}

void StreamManagerFrontend::RegisterStreamClients() {
    GO_STEP(TG_vRegisterStreamClients());
    GO_STEP(UI_RegisterStreamClients());
    GO_STEP(RegisterChunk("CLB ", Clubs_vStreamCallbackFE));
    GO_STEP(RegisterChunk("CHR ", Character_vStreamCallbackFE));
    GO_STEP(RegisterChunk("SKNF", Character_vSkinCallbackFE));
    GO_STEP(RegisterChunk("FXFF", CharacterTex_vFaceCallback));
    GO_STEP(RegisterChunk("CSAL", SALLOAD_LoadSalCallbackFE));
    GO_STEP(FreeFESalData());
    GO_STEP(RegisterChunk("SAL ", SKALib_vStreamCallback));
    GO_STEP(RegisterChunk("BNK ", SKALib_vBankStreamCallback));
    GO_STEP(RegisterChunk("SASH", SAC_vStreamHeaderCallback));
    GO_STEP(DynamicCam_RegisterStreamClientsFE());
    GO_STEP(FE_lite_vRegisterStreamClients());
    GO_STEP(FEObj_RegisterStreamClients());
    GO_STEP(MC_RegisterStreamClients());
    GO_STEP(FE_CharBios_RegisterStreamClients());
    GO_STEP(FE_CrAP_RegisterStreamClients());
    GO_STEP(FEtm_vRegisterStreamClients());
}

void StreamManagerFrontend::UnregisterStreamClients() {
    GO_STEP(TG_vUnregisterStreamClients());
    GO_STEP(UnregisterChunk("CLB "));
    GO_STEP(UnregisterChunk("CSAL"));
    GO_STEP(FreeFESalData());
    GO_STEP(UnregisterChunk("CHR "));
    GO_STEP(UnregisterChunk("SKNF"));
    GO_STEP(UnregisterChunk("FXFF"));
    GO_STEP(UnregisterChunk("SAL "));
    GO_STEP(UnregisterChunk("BNK "));
    GO_STEP(UnregisterChunk("SASH"));
    GO_STEP(DynamicCam_UnRegisterStreamClientsFE());
    GO_STEP(FEtm_vUnregisterStreamClients());
    GO_STEP(FEObj_UnRegisterStreamClients());
    GO_STEP(FE_CharBios_UnRegisterStreamClients());
    GO_STEP(FE_CrAPDBMgr()->UnRegisterStreamClients());
    GO_STEP(MC_UnRegisterStreamClients());
}

// The front end's loading screen runs unless the front end's globals suppress it; the byte is read
// afresh at each step.
void StreamManagerFrontend::StreamFiles() {
    GO_STEP(KillHomeButton::HOMEBUTTON_InitHomeButtonAlarm());
    if (!FE_LoadingScreenSuppressed()) {
        GO_STEP(LS_InitLoadingBallTexture());
        GO_STEP(UILoadingScreen_OpenHandle(0, 1));
    }
    if (OpenList() >= 0) {
        do {
            if (!FE_LoadingScreenSuppressed()) GO_STEP(UILoadingScreen_ProcessFrame());
        } while (Stream_Progress());
        if (!FE_LoadingScreenSuppressed()) {
            GO_STEP(UILoadingScreen_SetState(2));
            GO_STEP(UILoadingScreen_ProcessFrame());
        }
        Stream_CloseStreamFile(mHandle);
    }
    if (!FE_LoadingScreenSuppressed()) GO_STEP(UILoadingScreen_CloseHandle());
    GO_STEP(KillHomeButton::HOMEBUTTON_KillHomeButtonAlarm());
}

// ---- club house (type 2) ---------------------------------------------------------------------------

void StreamManagerCRAC::SetupFileStream() {
    mFileList.count = 0;
    StreamManager::AddStreamFileName(STREAMFILE_CRAC, Locale_GetCRACStreamName(),
                                     StreamManager::BeginStreamCallbackUI, StreamManager::EndStreamCallbackUI);
}

void StreamManagerCRAC::RegisterStreamClients() {
    GO_STEP(TG_vRegisterStreamClients());
    GO_STEP(UI_RegisterStreamClients());
    GO_STEP(DynamicCam_RegisterStreamClients());
    GO_STEP(MC_RegisterStreamClients());
    GO_STEP(RegisterChunk("sfxd", PS_vLoadSFXDfromStream));
    GO_STEP(RegisterChunk("sscr", SitDev_LoadScripts));
    GO_STEP(EnvironmentEffectManager::RegisterStreamClients());
    GO_STEP(CrACDBManager::RegisterStreamClients());
    GO_STEP(RegisterChunk("SKLO", SkeletalObject_vStreamCallback));
    GO_STEP(RegisterChunk("CSAL", SALLOAD_LoadSalCallbackIG));
    GO_STEP(RegisterChunk("FSAL", SALLOAD_LoadFlagSalCallbackIG));
    gNumSalsLoaded = 0;
}

void StreamManagerCRAC::UnregisterStreamClients() {
    GO_STEP(TG_vUnregisterStreamClients());
    GO_STEP(DynamicCam_UnRegisterStreamClients());
    GO_STEP(UnregisterChunk("SKLO"));
    GO_STEP(UnregisterChunk("CSAL"));
    GO_STEP(UnregisterChunk("FSAL"));
    GO_STEP(MC_UnRegisterStreamClients());
    GO_STEP(UnregisterChunk("sfxd"));
    GO_STEP(UnregisterChunk("sscr"));
    GO_STEP(EnvironmentEffectManager::UnregisterStreamClients());
    GO_STEP(CrACDBManager::UnregisterStreamClients());
}

void StreamManagerCRAC::StreamFiles() {
    GO_STEP(KillHomeButton::HOMEBUTTON_InitHomeButtonAlarm());
    if (OpenList() >= 0) {
        GO_STEP(UILoadingScreenSetup());
        do {
            GO_STEP(UILoadingScreenProcessFrame());
        } while (Stream_Progress());
        Stream_CloseStreamFile(mHandle);
        GO_STEP(UILoadingScreenEnd());
    }
    GO_STEP(KillHomeButton::HOMEBUTTON_KillHomeButtonAlarm());
}

// ---- front-end character (type 4) --------------------------------------------------------------------

void StreamManagerFEChar::BeginStreamCallback(int32_t) {}
void StreamManagerFEChar::EndStreamCallback(int32_t) {}

void StreamManagerFEChar::SetupFileStream() {
    const int32_t model = mModelID == 0 ? 23 : mModelID;
    mFileList.count = 0;
    FE_CharRenderMgr_SetNoModelLoaded();
    char name[256];
    snprintf(name, sizeof name, "data/Char/FEChrSal/%02dsalfe.gcb", model + 1);
    StreamManager::AddStreamFileName(STREAMFILE_FECHAR, name, nullptr, nullptr);
    snprintf(name, sizeof name, "data/Char/FEChars/%02dcharfe.gcb", model + 1);
    StreamManager::AddStreamFileName(STREAMFILE_FECHAR, name, BeginStreamCallback, EndStreamCallback);
}

// ---- globals (type 5) and start-up (type 6) ----------------------------------------------------------

void StreamManagerGlobals::BeginStreamCallback(int32_t) {}
void StreamManagerGlobals::EndStreamCallback(int32_t) {}

void StreamManagerGlobals::RegisterStreamClients() {
    GO_STEP(Locale_vRegisterStreamClients());
    GO_STEP(RegisterChunk("CHTI", LoadCharTimeOfDayTablefromStream));
    GO_STEP(RegisterChunk("CHSK", LoadCharSkyConditionTablefromStream));
    GO_STEP(GolferStats_RegisterStreamClients());
    GO_STEP(UI_vQVTunzRegisterStreamClients());
    GO_STEP(CourseTable_RegisterStreamClients());
    GO_STEP(GLOBALS_RegisterStreamClients());
    GO_STEP(GM_CourseInfo_RegisterStreamClients());
    GO_STEP(GM_PlayNowMode_RegisterStreamClients());
    GO_STEP(EarningsInfo_RegisterStreamClients());
    GO_STEP(GM_VkaTourMode_RegisterStreamClients());
    GO_STEP(GameModeDriverRTE_RegisterStreamClients());
    GO_STEP(KorvoProofDB_RegisterStreamClients());
    GO_STEP(CrACDBManager::RegisterStreamClients());
    GO_STEP(EnvironmentEffectManager::RegisterStreamClients());
    GO_STEP(RegisterChunk("COMA", LoadCourseMaterialsfromStream));
    GO_STEP(TalkyManager_RegisterStreamClients());
    GO_STEP(RegisterChunk("CrMA", Character_LoadCrMAFromStream));
}

void StreamManagerGlobals::UnregisterStreamClients() {
    GO_STEP(TalkyManager_UnregisterStreamClients());
    GO_STEP(Locale_vUnregisterStreamClients());
    GO_STEP(GolferStats_UnRegisterStreamClients());
    GO_STEP(UI_vQVTunzUnRegisterStreamClients());
    GO_STEP(GLOBALS_UnRegisterStreamClients());
    GO_STEP(GM_CourseInfo_UnRegisterStreamClients());
    GO_STEP(GM_PlayNowMode_UnRegisterStreamClients());
    GO_STEP(EarningsInfo_UnRegisterStreamClients());
    GO_STEP(GM_VkaTourMode_UnRegisterStreamClients());
    GO_STEP(CrACDBManager::UnregisterStreamClients());
    GO_STEP(EnvironmentEffectManager::UnregisterStreamClients());
    GO_STEP(UnregisterChunk("COMA"));
}

void StreamManagerStartup::RegisterStreamClients() {
    GO_STEP(TG_vRegisterStreamClients());
    GO_STEP(UI_RegisterStreamClients());
    GO_STEP(MC_RegisterStreamClients());
    GO_STEP(startup_RegisterStreamClients());
    GO_STEP(Locale_vRegisterStreamClients());
    GO_STEP(RegisterChunk("CHTI", LoadCharTimeOfDayTablefromStream));
    GO_STEP(RegisterChunk("CHSK", LoadCharSkyConditionTablefromStream));
    GO_STEP(GolferStats_RegisterStreamClients());
    GO_STEP(UI_vQVTunzRegisterStreamClients());
    GO_STEP(CourseTable_RegisterStreamClients());
    GO_STEP(GLOBALS_RegisterStreamClients());
    GO_STEP(GM_CourseInfo_RegisterStreamClients());
    GO_STEP(GM_PlayNowMode_RegisterStreamClients());
    GO_STEP(EarningsInfo_RegisterStreamClients());
    GO_STEP(GM_VkaTourMode_RegisterStreamClients());
    GO_STEP(GameModeDriverRTE_RegisterStreamClients());
    GO_STEP(KorvoProofDB_RegisterStreamClients());
    GO_STEP(CrACDBManager::RegisterStreamClients());
    GO_STEP(EnvironmentEffectManager::RegisterStreamClients());
    GO_STEP(RegisterChunk("COMA", LoadCourseMaterialsfromStream));
    GO_STEP(Locale_vRegisterStreamStartup());
    GO_STEP(RegisterChunk("CrMA", Character_LoadCrMAFromStream));
}

void StreamManagerStartup::UnregisterStreamClients() {
    GO_STEP(TG_vUnregisterStreamClients());
    GO_STEP(MC_UnRegisterStreamClients());
    GO_STEP(startup_UnregisterStreamClients());
    GO_STEP(Locale_vUnregisterStreamClients());
    GO_STEP(GolferStats_UnRegisterStreamClients());
    GO_STEP(UI_vQVTunzUnRegisterStreamClients());
    GO_STEP(GLOBALS_UnRegisterStreamClients());
    GO_STEP(GM_CourseInfo_UnRegisterStreamClients());
    GO_STEP(GM_PlayNowMode_UnRegisterStreamClients());
    GO_STEP(EarningsInfo_UnRegisterStreamClients());
    GO_STEP(GM_VkaTourMode_UnRegisterStreamClients());
    GO_STEP(GameModeDriverRTE_UnregisterStreamClients());
    GO_STEP(CrACDBManager::UnregisterStreamClients());
    GO_STEP(EnvironmentEffectManager::UnregisterStreamClients());
    GO_STEP(UnregisterChunk("COMA"));
    GO_STEP(Locale_vUnregisterStreamStartup());
}

// ---- hole (type 7) -----------------------------------------------------------------------------------

void StreamManagerHole::BeginStreamCallback(int32_t) {}
void StreamManagerHole::EndStreamCallback(int32_t) {}

namespace {
// The directory name of the current game mode's course; empty (with a diagnostic) while no game mode
// has been created.
const char* CourseNameOfCurrentMode() {
    GameModeBase* mode = GameMgr()->GetGameMode();
    if (!mode) {
        Diag_Printf("stream manager: no game mode is current; the hole file has no course");
        return "";
    }
    return mode->GetCourseName();
}
}  // namespace

void GetHoleFileName(char* out, uint32_t size) {
    if (size == 0) return;
    snprintf(out, size, "data/%s/", CourseNameOfCurrentMode());
    const size_t used = strlen(out);
    GameManager* manager = GameMgr();
    snprintf(out + used, size - used, "%s/hole.hog",
             manager->GetHoleName(manager->GetGameData()->GetCurrentHole()));
}

// The environment-effect clients are left alone while the club house loads its hole.
void StreamManagerHole::RegisterStreamClients() {
    GO_STEP(TG_vRegisterStreamClients());
    GO_STEP(Ter_vRegisterStreamClients());
    GO_STEP(TerrainGameData_RegisterStreamClients());
    GO_STEP(DynObj_RegisterStreamClients(0));
    GO_STEP(StaticCam_RegisterStreamClients());
    GO_STEP(GrassStream_vRegisterStreamClients());
    GO_STEP(TerTexComp_vRegisterStreamClients());
    if (gg.mode != GS_CLUBHOUSE_LOAD_HOLE) GO_STEP(EnvironmentEffectManager::RegisterStreamClients());
}

void StreamManagerHole::UnregisterStreamClients() {
    GO_STEP(TerTexComp_vUnRegisterStreamClients());
    GO_STEP(GrassStream_vUnRegisterStreamClients());
    GO_STEP(DynObj_UnRegisterStreamClients(0));
    GO_STEP(Ter_vUnregisterStreamClients());
    GO_STEP(TerrainGameData_UnregisterStreamClients());
    GO_STEP(TG_vUnregisterStreamClients());
    GO_STEP(StaticCam_UnRegisterStreamClients());
    if (gg.mode != GS_CLUBHOUSE_LOAD_HOLE) GO_STEP(EnvironmentEffectManager::UnregisterStreamClients());
}

// The hole's loading screen is the between-holes scorecard; it stays up after the data are in until
// the scorecard reports that it is done.
void StreamManagerHole::StreamFiles() {
    GO_STEP(KillHomeButton::HOMEBUTTON_InitHomeButtonAlarm());
    GO_STEP(UILoadingScreen_OpenHandle(GUI_GetQueuedBetweenHoleScorecard(), 1));
    mFileList.count = 0;
    char name[kStreamFileNameSize];
    GetHoleFileName(name, sizeof name);
    StreamManager::AddStreamFileName(STREAMFILE_HOLE, name, BeginStreamCallback, EndStreamCallback);
    if (OpenList() >= 0) {
        GO_STEP(UILoadingScreen_SetState(1));
        bool working = true;
        for (;;) {
            GO_STEP(UILoadingScreen_ProcessFrame());
            if (working) {
                working = Stream_Progress();
                continue;
            }
            GameModeDriver* driver = GMDriverMgr()->GetGameModeDriver();
            const bool elimination = driver != nullptr && driver->GetScoreDisplayMode(0) == 10;
            const bool cardDone =
                elimination ? gUIEliminationScoreCard.IsLoadingScreenDone() : gUIScoreCard.IsLoadingScreenDone();
            if (!cardDone) {
                if (!elimination) GO_STEP(UILoadingScreen_SetState(2));
                continue;
            }
            GO_STEP(UILoadingScreen_SetState(2));
            GO_STEP(UILoadingScreen_ProcessFrame());
            break;
        }
        Stream_CloseStreamFile(mHandle);
    }
    GO_STEP(UILoadingScreen_CloseHandle());
    GO_STEP(KillHomeButton::HOMEBUTTON_KillHomeButtonAlarm());
}

// ---- facade ------------------------------------------------------------------------------------------

namespace {

// Makes one manager with the pool form of new (pool 0, bottom placement, alignment 16); a manager that
// cannot be made is reported and its type's operations do nothing.
template <typename M>
void Make(int32_t type, const char* what) {
    StreamManagerBase* m = new (kMemoryPoolPermanent, 1, 16) M();
    if (!m) Diag_Printf("stream manager: the %s manager (type %d) was not made; its phase streams nothing", what, type);
    StreamManager::mStreamManagers[type] = m;
}

}  // namespace

StreamManagerBase* StreamManager::GetManager(int32_t type) {
    if (type < 0 || type >= STREAMFILE_NUM_TYPES) {
        Diag_Printf("stream manager: type %d does not exist", type);
        return nullptr;
    }
    return mStreamManagers[type];
}

void StreamManager::InitOnce() {
    Make<StreamManagerIngame>(STREAMFILE_INGAME, "in-game");
    Make<StreamManagerFrontend>(STREAMFILE_FRONTEND, "front-end");
    Make<StreamManagerCRAC>(STREAMFILE_CRAC, "club-house");
    Make<StreamManagerFEChar>(STREAMFILE_FECHAR, "front-end character");
    Make<StreamManagerGlobals>(STREAMFILE_GLOBALS, "globals");
    Make<StreamManagerStartup>(STREAMFILE_STARTUP, "start-up");
    Make<StreamManagerHole>(STREAMFILE_HOLE, "hole");
    Make<StreamManagerReserved>(STREAMFILE_RESERVED, "reserved");
    for (StreamManagerBase* m : mStreamManagers)
        if (m) m->mFileList.count = 0;
    if (Locale_GetLanguage() != LOCALE_LANGUAGE_OS)
        if (StreamManagerBase* fe = mStreamManagers[STREAMFILE_FRONTEND]) fe->SetupFileStream();
    AddStreamFileName(STREAMFILE_FRONTEND, GS_DEFAULT_GLOBALANIM_DATA_STREAM_FILENAME_FE,
                      StreamManagerFrontend::BeginStreamCallback, StreamManagerFrontend::EndStreamCallback);
    AddStreamFileName(STREAMFILE_FRONTEND, GS_DEFAULT_GLOBALCHAR_DATA_STREAM_FILENAME_FE,
                      StreamManagerFrontend::BeginStreamCallback, StreamManagerFrontend::EndStreamCallback);
    AddStreamFileName(STREAMFILE_GLOBALS, GS_DEFAULT_GLOBAL_DATA_STREAM_FILENAME_GAME,
                      StreamManagerGlobals::BeginStreamCallback, StreamManagerGlobals::EndStreamCallback);
    AddStreamFileName(STREAMFILE_STARTUP, GS_DEFAULT_GLOBAL_DATA_STREAM_FILENAME_GAME,
                      StreamManagerGlobals::BeginStreamCallback, StreamManagerGlobals::EndStreamCallback);
    AddStreamFileName(STREAMFILE_STARTUP, GS_DEFAULT_STARTUP_DATA_STREAM_FILENAME_GAME,
                      StreamManagerGlobals::BeginStreamCallback, StreamManagerGlobals::EndStreamCallback);
}

void StreamManager::CloseOnce() {
    for (StreamManagerBase*& m : mStreamManagers) {
        delete m;
        m = nullptr;
    }
}

void StreamManager::SetupFileStream(int32_t type) {
    if (StreamManagerBase* m = GetManager(type)) m->SetupFileStream();
}
void StreamManager::RegisterStreamClients(int32_t type) {
    if (StreamManagerBase* m = GetManager(type)) m->RegisterStreamClients();
}
void StreamManager::UnregisterStreamClients(int32_t type) {
    if (StreamManagerBase* m = GetManager(type)) m->UnregisterStreamClients();
}
void StreamManager::StreamFiles(int32_t type) {
    if (StreamManagerBase* m = GetManager(type)) m->StreamFiles();
}

bool StreamManager::AddStreamFileName(int32_t type, const char* name, TStreamFileCallback begin,
                                      TStreamFileCallback end) {
    StreamManagerBase* m = GetManager(type);
    if (!m) return false;
    StreamFileListS& list = m->mFileList;
    if (list.count < 0 || list.count >= kMaxStreamFiles) {
        Diag_Printf("stream manager: type %d already lists %d files; %s not added", type, list.count,
                    name ? name : "(no name)");
        return false;
    }
    // A name longer than the slot is cut to fit (and said so: the cut name will not find its file).
    const char* text = name ? name : "";
    size_t length = std::strlen(text);
    if (length >= static_cast<size_t>(kStreamFileNameSize)) {
        Diag_Printf("stream manager: file name of %zu characters cut to %d", length, kStreamFileNameSize - 1);
        length = kStreamFileNameSize - 1;
    }
    std::memcpy(list.names[list.count], text, length);
    list.names[list.count][length] = '\0';
    list.startCallbacks[list.count] = begin;
    list.endCallbacks[list.count] = end;
    list.count += 1;
    return true;
}

void StreamManager::ClearStreamFileNames(int32_t type) {
    if (StreamManagerBase* m = GetManager(type)) m->mFileList.count = 0;
}

int32_t StreamManager::OpenStreamFiles(int32_t type) {
    StreamManagerBase* m = GetManager(type);
    return m ? m->OpenList() : -1;
}

void StreamManager::CloseStreamFiles(int32_t type) {
    if (StreamManagerBase* m = GetManager(type)) Stream_CloseStreamFile(m->mHandle);
}

void StreamManager::BeginStreamCallbackUI(int32_t) {}
void StreamManager::EndStreamCallbackUI(int32_t) {}
