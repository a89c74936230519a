// The fixed orders of start-up, shutdown and the phases' openings and closings, including the places
// where a close is not the mirror of its open.
#include <cstring>

#include "core/GolfAllocator.h"
#include "core/Misc.h"
#include "game/GOentry.h"
#include "game/GameState.h"
#include "game/Main.h"
#include "tests/game/GameFixture.h"

namespace {

using Steps = std::vector<std::string>;

// The tests call the game's start-up, shutdown and phase entry points and compare the steps these
// name with fixed lists. The fixture's recorder notes each step and by default runs none, so an
// order can be checked without opening real subsystems. Where a test needs a real effect, it lets
// chosen steps through and then looks at the globals they change. A test that checks an opening
// and then a closing clears the log in between, because the recorder keeps appending.
TEST_F(GameTest, StartUpRunsItsFourteenStepsInOrder) {
    MA_vOnceInit(0, nullptr);
    // Whole lists are compared, so a missing, extra or swapped step fails, and so does a changed
    // argument, since the arguments are part of the recorded text.
    EXPECT_EQ(log.steps, (Steps{"IntMgr_vReset()", "Displ_OpenOnce()", "Mem_InitOnce()", "MemManager_InitAllMemory()",
                                "LS_vInitOnce()", "VP6_VPInitLibrary()", "Vp6::SetAllocator(&gVP6Allocator)",
                                "File_InitOnce()", "Stream_InitOnce()", "GLOBALS_OpenONCE()", "RS_vOpenOnce()",
                                "Locale_SetLanguage(Locale_GetOSLanguage())", "GO_vDrawLoadingText()", "Gaud_InitOnce()",
                                "CrAP_InitOnce()", "StreamManager::InitOnce()", "Input_iInitModule()",
                                "Init_ControllerAudio()", "Character_InitOnce()"}));
}

TEST_F(GameTest, ShutdownRunsItsEightStepsInOrder) {
    MA_vOnceClose();
    // This is not start-up reversed. CrAP closes before StreamManager although it also opens
    // before it, and Stream closes before Gaud in the same way. The arenas go back last, after
    // everything else has closed.
    EXPECT_EQ(log.steps, (Steps{"Character_CloseOnce()", "CrAP_CloseOnce()", "StreamManager::CloseOnce()",
                                "Stream_CloseOnce()", "Gaud_ExitOnce()", "File_CloseOnce()", "StopAllMotors()",
                                "LLMotionInput_Close()", "ControllerAudio_CloseOnce()", "ReturnArenas()"}));
}

// The opening order shared by the phases. Circular buffer 1 is set up near the start, ahead of the
// modules' own openings, and in the closing list it is the last thing to go.
const Steps kInitModules = {
    "REPLAY_Init()", "Circular_InitBuffer(MemManager_GetCircBuffer(1), MemManager_GetBudgetInitInfo(gg.mode))",
    "HE_vInitModule()", "OL_vInitModule()", "Resources_InitModule()", "SH_vInitModule()", "Stream_InitModule()",
    "TX_vInitModule()", "PR_vInitModule()", "FO_vInitModule()", "DS_vInitModule()", "FB_vInitModule()",
    "SD_vInitModule()", "VM_vInitModule()", "RC_vInitModule()", "TG_vInitModule()", "TI_vInitModule()",
    "Character_InitModule()", "GLOBALS_Init()", "Misc_InitModule(gRoundSeed)", "Wind_vInitModule()",
    "Object3D_InitModule()", "Object_InitModule()", "ActBase_InitModule()", "LI_vInitModule()", "FG_vInitModule()",
    "LF_vInitModule()", "DynObj_InitModule()", "Network_InitModule()", "PI_vInitModule()", "VI_vInitModule()",
    "ZIF_vInitModule()", "KorvoProofDB_InitIfNeeded()", "TalkyManager_ResetIdle()"};

// Mostly the opening order backwards, with exceptions to keep. Object3D comes before Object in
// both lists; SD closes after Resources rather than between VM and FB; PI waits until after OL.
// Some openings, such as REPLAY_Init and VI_vInitModule, have no closing step here, and
// Aud_ExitSession(0) has no opening one.
const Steps kCloseModules = {
    "TalkyManager_MarkChannelUnused()", "ZIF_vCloseModule()", "Aud_ExitSession(0)", "Network_CloseModule()",
    "DynObj_CloseModule()", "LF_vCloseModule()", "FG_vCloseModule()", "LI_vCloseModule()", "ActBase_CloseModule()",
    "Object3D_CloseModule()", "Object_CloseModule()", "Wind_vCloseModule()", "Misc_CloseModule()",
    "Character_CloseModule()", "TI_vCloseModule()", "TG_vCloseModule()", "RC_vCloseModule()", "VM_vCloseModule()",
    "FB_vCloseModule()", "DS_vCloseModule()", "FO_vCloseModule()", "PR_vCloseModule()", "TX_vCloseModule()",
    "Stream_CloseModule()", "SH_vCloseModule()", "Resources_CloseModule()", "SD_vCloseModule()", "OL_vCloseModule()",
    "PI_vCloseModule()", "HE_vCloseModule()", "Circular_CloseBuffer(MemManager_GetCircBuffer(1))"};

// Takes the list by value, so the shared constants stay whole, and removes the first match. The
// step must be in the list, because erasing at end() is undefined.
Steps Without(Steps s, const std::string& step) {
    s.erase(std::find(s.begin(), s.end(), step));
    return s;
}

TEST_F(GameTest, EveryPhaseOpensAndClosesTheSharedModulesInTheirOrders) {
    gg.mode = GS_IG_SETUP;
    GO_vInitModules();
    EXPECT_EQ(log.steps, kInitModules);
    log.steps.clear();
    gg.mode = GS_IG_SHUTDOWN;
    GO_vCloseModules();
    EXPECT_EQ(log.steps, kCloseModules);
}

// gg's random seed is the phase's: impact re-seeds streams 1 and 2 from it for a computer's shot, which
// draws no seed of its own, so it must be the seed the streams were started from, not the 0 of start-up.
TEST_F(GameTest, APhaseStartsTheStreamsFromTheSeedItStoresInGg) {
    // Lets the one step that seeds the random streams really run; the other modules stay recorded
    // only.
    log.run = [](const std::string& step) { return step == "Misc_InitModule(gRoundSeed)"; };
    gg.shotSeed = 0;
    gg.mode = GS_IG_SETUP;
    GO_vInitModules();
    uint32_t first[3], again[3];
    for (uint32_t& v : first) v = Misc_RandFunc(RANDOM_ANIM);
    // Starting the stream again from the stored seed must repeat the three numbers just drawn.
    // That holds only if gg keeps the very seed the phase used.
    Misc_SetSeedFunc(RANDOM_ANIM, gg.shotSeed);
    for (uint32_t& v : again) v = Misc_RandFunc(RANDOM_ANIM);
    // Rules out the zero put there before the phase opened, which shows that the phase stored a
    // seed of its own.
    EXPECT_NE(gg.shotSeed, 0);
    EXPECT_EQ(std::vector<uint32_t>(first, first + 3), std::vector<uint32_t>(again, again + 3));
}

TEST_F(GameTest, TheClubHouseKeepsTheCharacterModuleClosed) {
    gg.mode = GS_CLUBHOUSE_SETUP;
    GO_vInitModules();
    // The character step is left out on both sides, so opening and closing stay balanced, and the
    // remaining steps keep their shared order.
    EXPECT_EQ(log.steps, Without(kInitModules, "Character_InitModule()"));
    log.steps.clear();
    gg.mode = GS_CLUBHOUSE_SHUTDOWN;
    GO_vCloseModules();
    EXPECT_EQ(log.steps, Without(kCloseModules, "Character_CloseModule()"));
}

TEST_F(GameTest, TheClubHouseNeverMakesTheCharacterTextureBuffer) {
    gg.mode = GS_CLUBHOUSE_SETUP;
    GO_vInitClubHouse();
    EXPECT_FALSE(log.Has("MakeCharDynTex(kCharDynTexInGame)"));
    // The auxiliary frame buffer is still made, with the same size and format as in a round; just
    // the character texture is left out.
    EXPECT_TRUE(log.Has("AX_bCreateAuxFrameBuffer(256, 248, 2, DC_PIXELFORMAT_RGB565)"));
    log.steps.clear();
    GO_vCloseClubHouse();
    EXPECT_FALSE(log.Has("DeleteCharDynTex()"));
    EXPECT_EQ(gCharDynTex, nullptr);
    EXPECT_EQ(log.steps.back(), "GO_vCloseModules()");
}

TEST_F(GameTest, ARoundRegistersGlobalsWithItsOwnClientsAndStreamsOnlyItsOwn) {
    gg.mode = GS_IG_SETUP;
    GO_vInitIG();
    const int r0 = log.Find("StreamManager::RegisterStreamClients(STREAMFILE_INGAME)");
    const int r5 = log.Find("StreamManager::RegisterStreamClients(STREAMFILE_GLOBALS)");
    const int setup = log.Find("StreamManager::SetupFileStream(STREAMFILE_INGAME)");
    const int stream = log.Find("StreamManager::StreamFiles(STREAMFILE_INGAME)");
    const int u0 = log.Find("StreamManager::UnregisterStreamClients(STREAMFILE_INGAME)");
    const int u5 = log.Find("StreamManager::UnregisterStreamClients(STREAMFILE_GLOBALS)");
    // Find gives -1 for a step that is absent. Since r0 must be at least 0 and each later index
    // larger, the chain also proves that all six steps are present. The last term wants the
    // globals' clients unregistered directly after the round's.
    EXPECT_TRUE(r0 >= 0 && r0 < r5 && r5 < setup && setup < stream && stream < u0 && u0 + 1 == u5);
    EXPECT_FALSE(log.Has("StreamManager::StreamFiles(STREAMFILE_GLOBALS)"));
    EXPECT_EQ(log.steps.front(), "GO_vInitModules()");
    EXPECT_EQ(log.steps.back(),
              "CutawayMgr::ms_Singleton->SpeedPlay(GLOBALS_GetOptionFlag(OPTION_SPEED_GOLF))");
    // The hole is queued before the game clock starts.
    EXPECT_LT(log.Find("HoleLoader_QueueNextHole()"), log.Find("ResetAndStartCounter(kTimerGame)"));
}

TEST_F(GameTest, FrontEndAndRoundClosesEndWithTheSharedClose) {
    GO_vCloseFE();
    EXPECT_EQ(log.steps.front(), "FE_BuildFantasyCharAssetTable(0)");
    EXPECT_EQ(log.steps.back(), "GO_vCloseModules()");
    // The render context goes before the front end closes; the rest of the render objects after it.
    EXPECT_LT(log.Find("ReleaseRenderCtx()"), log.Find("FE_vCloseModule()"));
    EXPECT_LT(log.Find("FE_vCloseModule()"), log.Find("ReleaseViewportFrameBufferCamera()"));
    log.steps.clear();
    GO_vCloseIG();
    // A round's close has one step after the shared close, unlike the front end's, which ends with
    // it.
    EXPECT_EQ(log.steps.back(), "GamePlayerManager::mLoadPlayersPerHole = 0");
    // The demo's saved globals come back while the shared modules are still open.
    EXPECT_LT(log.Find("RestoreDemoGlobals()"), log.Find("GO_vCloseModules()"));
}

TEST_F(GameTest, ClosingTheDemoRoundRestoresEverythingButTheRoundCounter) {
    gg.demo = 1;
    gg.roundWord = 3;
    gg.numberOfPlayers = 2;
    gg.pin = 1;
    // Stands in for the copy kept from before the demo, taken while gg still holds two players,
    // pin 1 and round 3.
    pSavedGG = static_cast<GLOBALS_t*>(gGolfAllocator.Alloc(sizeof(GLOBALS_t), QV::TagValuePair(QV::kTagMemoryClass, 0)));
    ASSERT_NE(pSavedGG, nullptr);
    std::memcpy(static_cast<void*>(pSavedGG), &gg, sizeof gg);
    gg.numberOfPlayers = 1;  // the demo's own set-up
    gg.pin = -1;
    gg.roundWord = 4;        // the demo round
    // The restore is the only step that runs, so the changes seen in gg below come from it or from
    // GO_vCloseIG itself.
    RunOnly({"RestoreDemoGlobals()"});
    GO_vCloseIG();
    EXPECT_EQ(gg.numberOfPlayers, 2);
    EXPECT_EQ(gg.pin, 1);
    // The copy holds 3 and the demo round 4. Keeping 4 shows that the counter is carried across
    // the restore, while the player count and pin return to their old values.
    EXPECT_EQ(gg.roundWord, 4);
    // The flag was already 1 when the copy was made, so the restore does not end the demo.
    EXPECT_EQ(gg.demo, 1);
    EXPECT_EQ(pSavedGG, nullptr);
}

TEST_F(GameTest, PhaseRenderObjectsAndCourseManagersAreMadeAndReleased) {
    gg.mode = GS_IG_SETUP;
    // Only these steps really run; each name must match the recorded text exactly, arguments
    // included, or its object is never made.
    RunOnly({"CreateRenderObjects()", "MakeCourseObjects()", "MakeCharDynTex(kCharDynTexInGame)",
             "AX_bCreateAuxFrameBuffer(256, 248, 2, DC_PIXELFORMAT_RGB565)"});
    GO_vInitIG();
    EXPECT_NE(spRenderCtx, nullptr);
    // Making the render context also makes it the manager's current one.
    EXPECT_EQ(RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx, spRenderCtx);
    EXPECT_NE(CrACDBManager::ms_Singleton, nullptr);
    EXPECT_NE(CrACSliderMgr::ms_Singleton, nullptr);
    EXPECT_NE(CrACStreamerMgr::ms_Singleton, nullptr);
    EXPECT_NE(envEffInstance, nullptr);
    EXPECT_NE(gCharDynTex, nullptr);

    log.steps.clear();
    // Every object made above has its own delete step, and each must be named here for the null
    // checks that follow to hold.
    RunOnly({"ReleaseRenderCtx()", "ReleaseViewportFrameBufferCamera()", "DeleteCrACSliderMgr()",
             "DeleteCrACDBManager()", "DeleteEnvEffInstance()", "DeleteCrACStreamerMgr()", "DeleteCharDynTex()",
             "AX_vDestroyAuxFrameBuffer()"});
    gg.mode = GS_IG_SHUTDOWN;
    GO_vCloseIG();
    EXPECT_EQ(spRenderCtx, nullptr);
    EXPECT_EQ(spCamera, nullptr);
    EXPECT_EQ(CrACDBManager::ms_Singleton, nullptr);
    EXPECT_EQ(CrACSliderMgr::ms_Singleton, nullptr);
    EXPECT_EQ(CrACStreamerMgr::ms_Singleton, nullptr);
    EXPECT_EQ(envEffInstance, nullptr);
    EXPECT_EQ(gCharDynTex, nullptr);
    // A second close finds nothing to delete.
    GO_vCloseIG();
    EXPECT_EQ(CrACDBManager::ms_Singleton, nullptr);
}

}  // namespace
