// Shared set-up of the text and global-record tests: chunk records in the game's memory and a clean text
// module around each test, which gives back every block it took.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/HomeButton.h"
#include "career/EarningsInfo.h"
#include "career/GameModeDriverRTE.h"
#include "career/GameModeDriverVKATour.h"
#include "core/GolfAllocator.h"
#include "core/Locale.h"
#include "core/UStream.h"
#include "game/GameManager.h"
#include "savegame/SaveBanner.h"
#include "tests/support/ProfileSetup.h"
#include "savegame/StartupLegal.h"
#include "tests/support/ArenaWatch.h"

// A chunk record as the loader hands it over: the record heads its block, the data follows.
inline TStreamData* MakeChunk(uint32_t id, const std::vector<uint8_t>& data, uint32_t subId = 0) {
    const uint32_t size = static_cast<uint32_t>(data.size());
    auto* block =
        static_cast<uint8_t*>(gGolfAllocator.Alloc(64 + size, QV::TagValuePair(QV::kTagAlignment, 16)));
    auto* r = reinterpret_cast<TStreamData*>(block);
    std::memset(r, 0, sizeof *r);
    r->data = block + 64;
    r->chunkId = id;
    r->subId = subId;
    r->dataSize = size;
    r->memoryClass = 1;
    if (size) std::memcpy(block + 64, data.data(), size);
    return r;
}

inline std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoreSetUpOnce();
        OpenProfilesOnce();
        bytesBefore_ = arena_watch::BytesInUse();
        blocksBefore_ = arena_watch::BlocksInUse();
        Locale_Reset();
        LocaleCommentary_Init();
        currentLanguage = LOCALE_LANGUAGE_0;
        GameMgr()->CreateGameMode(0);
    }
    void TearDown() override {
        // Everything the module and its neighbours keep lies in this test's memory.
        Locale_Reset();
        LocaleCommentary_Close();
        // The owners keep a chunk's data, which MakeChunk put 64 bytes into the chunk's block.
        VkaTour_ResetData();
        if (uint8_t* data = GameModeDriverRTE::m_RTEs.names) gGolfAllocator.Free(data - 64, 0);
        GameModeDriverRTE::m_RTEs = {};
        EarningsInfo::ResetForTests();
        // The home-button menu's start-up (from the global record's) takes its work memory for the run.
        for (void* block : gHomeButton.files) gGolfAllocator.Free(block, 0);
        gGolfAllocator.Free(gHomeButton.work, 0);
        gGolfAllocator.Free(gHomeButton.soundWork, 0);
        gHomeButton = HomeButtonState{};
        gGolfAllocator.Free(startup_LegalScreenData, 0);
        gGolfAllocator.Free(startup_LegalScreenData2, 0);
        startup_LegalScreenData = startup_LegalScreenData2 = nullptr;
        nStartUpScreensFound = 0;
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_NONE);
        GameMgr()->CreateGameMode(0);
        currentLanguage = LOCALE_LANGUAGE_OS;
        EXPECT_EQ(arena_watch::BytesInUse(), bytesBefore_) << "a block was not freed";
    }
    // Blocks taken since the test began and not given back.
    int64_t liveBlocks() const { return arena_watch::BlocksInUse() - blocksBefore_; }
    int64_t bytesBefore_ = 0;
    int64_t blocksBefore_ = 0;
};
