// The UI module: money texts, the exit fade by mode, the save-action record's life and reset, the front
// end's frame-buffer textures, and the text measurer's variables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "core/UStream.h"
#include "game/GameNeighbours.h"
#include "platform/base/FourCC.h"
#include "game/AuxFrameBuffer.h"
#include "graphics/PostFx.h"
#include "savegame/SavedGameTask.h"
#include "tests/core/CoreSetup.h"
#include "tests/support/DiagCapture.h"
#include "savegame/MemCard.h"
#include "savegame/MemCardActions.h"
#include "ui/UIModule.h"
#include "ui/UI_Manager.h"

namespace {

// Saves gg.mode and the language before each test and puts them back afterwards, because both are
// process-wide and the tests overwrite them. The exit flag is cleared as well, since a test that
// fails halfway through an ASSERT_ could leave it set. Other globals a test changes, such as
// gg.stateBytes[1], are its own to reset.
class UIModule : public ::testing::Test {
protected:
    void SetUp() override {
        CoreSetUpOnce();
        savedMode = gg.mode;
        savedLanguage = Locale_GetLanguage();
    }
    void TearDown() override {
        gg.mode = savedMode;
        gUIManager.exitWithFade = 0;
        Locale_SetLanguage(savedLanguage);
    }
    int32_t savedMode = 0;
    Locale_Language_e savedLanguage = LOCALE_LANGUAGE_0;
};

// Digits are grouped in threes from the right, and the sign takes no part in the grouping: -123
// gets no separator, -123456 becomes "-123,456". The language picks the separator and the side of
// the symbol. INT32_MIN is listed because its magnitude, 2,147,483,648, does not fit in an
// int32_t, so plain negation cannot yield its digits.
TEST_F(UIModule, MoneyStrings) {
    struct Case {
        Locale_Language_e language;
        int32_t amount;
        char symbol;
        // The size passed on counts the terminator: with 5, four characters of "1,234,567" fit,
        // giving "1,23".
        uint32_t size;
        const char* text;
    } cases[] = {
        {LOCALE_LANGUAGE_0, 0, 0, 32, "0"},
        {LOCALE_LANGUAGE_0, 999, 0, 32, "999"},
        {LOCALE_LANGUAGE_0, 1000, 0, 32, "1,000"},
        {LOCALE_LANGUAGE_0, 100000, 0, 32, "100,000"},
        {LOCALE_LANGUAGE_0, 1234567, 0, 32, "1,234,567"},
        {LOCALE_LANGUAGE_0, -123, 0, 32, "-123"},
        {LOCALE_LANGUAGE_0, -123456, 0, 32, "-123,456"},
        {LOCALE_LANGUAGE_0, 1234567, '$', 32, "$1,234,567"},
        {LOCALE_LANGUAGE_0, -1000, '$', 32, "$-1,000"},
        {LOCALE_LANGUAGE_1, 1000, '$', 32, "1_000 $"},
        {LOCALE_LANGUAGE_3, 1000, 0, 32, "1.000"},
        {LOCALE_LANGUAGE_0, INT32_MIN, '$', 32, "$-2,147,483,648"},
        {LOCALE_LANGUAGE_0, 1234567, 0, 5, "1,23"},  // cut and terminated
    };
    for (const Case& c : cases) {
        Locale_SetLanguage(c.language);
        // Must stay larger than the largest size in the table (32), because buffer[c.size] is read
        // below. The 'x' fill makes that byte a marker: it changes if the text or its terminator
        // runs one past the size.
        char buffer[40];
        std::memset(buffer, 'x', sizeof buffer);
        UI_GetMoneyString(c.amount, buffer, c.size, c.symbol);
        EXPECT_STREQ(buffer, c.text) << c.amount;
        EXPECT_EQ(buffer[c.size], 'x') << "wrote past the size, " << c.amount;
    }
}

TEST_F(UIModule, ExitFadeReachesBlackOnTheTwentiethFrameThenActsByMode) {
    struct Case {
        int32_t mode;
        // Values expected in interfaceQuit, interfaceModalHasQuit and gg.stateBytes[1] after the
        // twentieth call. Mode 1 quits and leaves, mode 3 quits and also ends the modal interface,
        // mode 6 only leaves.
        uint8_t quit, modalQuit, leave;
    } cases[] = {{1, 1, 0, 1}, {3, 1, 1, 0}, {6, 0, 0, 1}};
    for (const Case& c : cases) {
        gg.mode = c.mode;
        // The previous case can end with interfaceQuit at 1 (mode 1 does), while the frame loop
        // needs it to read 0 from the first call, so each case opens the interface anew.
        UI_OpenInterface();
        gg.stateBytes[1] = 0;
        // Starts at a nonzero value so that the 0 checked at the end shows the fade cleared it.
        gg.pauseWord = 3;
        UI_ExitFade();  // the flag is clear: nothing
        EXPECT_EQ(gCameraFades[0].bOn, 0) << c.mode;
        gUIManager.exitWithFade = 1;
        // The colour trails the frame count by one step of 0.05: call 1 shows alpha 0, call 2
        // shows 0.05, call 19 shows 0.90. No quit flag may rise during these calls.
        for (int frame = 1; frame <= 19; ++frame) {
            UI_ExitFade();
            EXPECT_NEAR(gCameraFades[0].Colour[3], 0.05f * static_cast<float>(frame - 1), 1e-5f);
            EXPECT_EQ(interfaceQuit, 0) << frame;
        }
        UI_ExitFade();
        // The twentieth call still sets alpha 19 * 0.05 = 0.95, yet the level has arrived at 1.0
        // and the mode's action runs in that same call. The level is compared exactly, the colour
        // with a tolerance.
        EXPECT_NEAR(gCameraFades[0].Colour[3], 0.95f, 1e-5f);
        EXPECT_EQ(gUIManager.fadeLevel, 1.0f);
        EXPECT_EQ(gg.pauseWord, 0);
        EXPECT_EQ(interfaceQuit, c.quit) << c.mode;
        EXPECT_EQ(interfaceModalHasQuit, c.modalQuit) << c.mode;
        EXPECT_EQ(UI_QueryInterfaceModalQuit(), c.modalQuit != 0) << c.mode;
        EXPECT_EQ(gg.stateBytes[1], c.leave) << c.mode;
        float black[4] = {};
        // The next case expects gCameraFades[0].bOn to be 0 before its exit flag is set, so the
        // fade of this one is put away first.
        PostFx_SetFullScreenFade(0, black);
    }
    gg.stateBytes[1] = 0;
}

TEST_F(UIModule, InitMakesAFreshSaveActionRecordAndCloseFreesIt) {
    gg.mode = 1;
    // These four values differ from the start values checked below, so a controller entry that
    // init skipped, or a fade field it overwrote, shows up.
    gUIManager.exitWithFade = 1;
    gUIManager.fadeLevel = 0.5f;
    gUIManager.controllerInUse[2] = 1;
    gUIManager.controllerInUse[5] = 0;
    UI_vInitModule();
    ASSERT_NE(gMemCardMgr, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(gMemCardMgr) % 32, 0u);
    EXPECT_EQ(gMemCardMgr->m_nChannels, 1);
    EXPECT_EQ(gMemCardMgr->m_nSlotsPerChannel, 1);
    EXPECT_EQ(gMemCardMgr->m_nDevices, 1);
    EXPECT_EQ(gMemCardMgr->m_nReservedFile, -1);
    EXPECT_EQ(gMemCardMgr->m_nUserSlot, 0);
    EXPECT_STREQ(gMemCardMgr->m_szTitle, "Korvo Golf");
    EXPECT_EQ(gMemCardMgr->m_pfnCompletion, nullptr);
    // The front end's start values; the fade is left alone.
    EXPECT_EQ(gUIManager.controllerInUse[2], 0);
    EXPECT_EQ(gUIManager.controllerInUse[5], 1);
    EXPECT_EQ(gUIManager.word8, 8);
    EXPECT_EQ(gUIManager.exitWithFade, 1);
    EXPECT_EQ(gUIManager.fadeLevel, 0.5f);
    // Close runs with a file still marked as reserved instead of the fresh record's -1; the record
    // has to go all the same.
    gMemCardMgr->m_nReservedFile = 2;
    UI_vCloseModule();
    EXPECT_EQ(gMemCardMgr, nullptr);
    gUIManager.exitWithFade = 0;
}

TEST_F(UIModule, CloseUnregistersTheStreamClientsOnlyWhileTheLoaderInstanceStandsForThem) {
    // Looks only at the first gNumLoadChunkCallbacks entries, the part of the list in use. A tag
    // needs at least four characters, which are packed into the chunk id.
    auto registered = [](const char* tag) {
        for (int32_t i = 0; i < gNumLoadChunkCallbacks; ++i)
            if (gLoadChunkCallbackList[i].chunkId == FourCC(tag[0], tag[1], tag[2], tag[3])) return true;
        return false;
    };
    Stream_InitModule();
    UI_RegisterStreamClients();
    ASSERT_NE(sUILoaderInstance, nullptr);
    EXPECT_TRUE(registered("zfxf"));
    EXPECT_TRUE(registered("fuse"));
    UI_vCloseModule();
    EXPECT_EQ(sUILoaderInstance, nullptr);
    EXPECT_FALSE(registered("zfxf"));
    EXPECT_FALSE(registered("fuse"));
    // Without the instance the close leaves a client registered by someone else alone.
    UI_RegisterStreamClients();
    // Only the pointer is cleared; the clients stay in the list. That shows the close goes by the
    // instance and not by which tags it finds registered.
    sUILoaderInstance = nullptr;
    UI_vCloseModule();
    EXPECT_TRUE(registered("zfxf"));
    Stream_CloseModule();
}

TEST_F(UIModule, RegisteringAndClosingTwiceLeavesNoUIClientBehind) {
    // Adds up reference counts instead of looking for presence: a tag registered twice may sit in
    // one entry with a count of 2, which a plain search would not tell from 1.
    auto count = [](const char* tag) {
        int32_t n = 0;
        for (int32_t i = 0; i < gNumLoadChunkCallbacks; ++i)
            if (gLoadChunkCallbackList[i].chunkId == FourCC(tag[0], tag[1], tag[2], tag[3]))
                n += gLoadChunkCallbackList[i].refCount;
        return n;
    };
    Stream_InitModule();
    // The second round shows that registration works again after a close and starts from zero: a
    // reference left over from round 0 would make the count 2.
    for (int round = 0; round < 2; ++round) {
        UI_RegisterStreamClients();
        for (int32_t i = 0; i < kNumUIStreamClients; ++i) EXPECT_EQ(count(kUIStreamClients[i].tag), 1) << round;
        UI_vCloseModule();
        for (int32_t i = 0; i < kNumUIStreamClients; ++i) EXPECT_EQ(count(kUIStreamClients[i].tag), 0) << round;
    }
    Stream_CloseModule();
}

TEST_F(UIModule, WithoutASaveActionRecordSaveStepsAreRefused) {
    // What a failed allocation leaves: no record. The save steps refuse instead of running on it.
    ASSERT_EQ(gMemCardMgr, nullptr);
    DiagCapture diag;
    MC_ArgsLoadT load{0, 0, 0, 0, 0, 0, nullptr, nullptr, 0};
    EXPECT_EQ(MC_LoadUser(&load), MC_RESULT_NOT_ACCEPTED);
    EXPECT_EQ(MC_LoadLastUser(0, 0, 0), MC_RESULT_NOT_ACCEPTED);
    EXPECT_TRUE(diag.contains("no save-action record"));
}

TEST_F(UIModule, FrameBufferTexturesAreMadeOnlyOverBuffersLargeEnough) {
    // Room for 512 * 496 pixels of 4 bytes, 1,015,808 bytes, plus 32 spare. Static, as a megabyte
    // is a lot to ask of the stack.
    static uint8_t big[512 * 496 * 4 + 32];
    AX_SAuxFrameBufferMgr aux{big, static_cast<int32_t>(sizeof big), 512, 496, 4};
    // The global is about to point at a local, so it must be put back before the test returns. The
    // checks in between are EXPECT_ and not ASSERT_, because an early return would skip that and
    // leave the pointer dangling.
    AX_SAuxFrameBufferMgr* saved = AX_spCurrentAuxFrameBufferMgr_g;
    AX_spCurrentAuxFrameBufferMgr_g = &aux;
    DiagCapture diag;
    UI_SetupFrameBufferTextures();
    // The external frame buffer holds YUV 4:2:2, half an RGBA8 image: never sampled as one.
    EXPECT_EQ(gFEFrameBufferTextureHeader[0].flag, 1);
    EXPECT_EQ(gFEFrameBufferTextureHeader[1].flag, 1);
    EXPECT_EQ(gFEAuxBufferTextureHeader.flag, 0);
    EXPECT_FALSE(diag.contains("external frame buffer")) << "expected every time: not news for the log";
    // Only the stated size shrinks; dimensions and memory stay. 1000 bytes cannot hold the
    // 1,015,808 the image needs, so the header's flag goes from 0 to 1 and the log names the
    // buffer.
    aux.iSize = 1000;
    UI_SetupFrameBufferTextures();
    EXPECT_EQ(gFEAuxBufferTextureHeader.flag, 1);
    EXPECT_TRUE(diag.contains("auxiliary frame buffer"));
    AX_spCurrentAuxFrameBufferMgr_g = saved;
}

}  // namespace
