// Shared set-up of the character tests: the arenas and pools, the module's tables, character files
// made by the writers or by hand, and stream records built around bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "character/CharLighting.h"
#include "character/CharSlider.h"
#include "character/Character.h"
#include "character/CharacterLight.h"
#include "character/Skin.h"
#include "core/GLOBALS.h"
#include "createplayer/CrAPInfo.h"
#include "core/UStream.h"
#include "game/GameManager.h"
#include "tests/skin/SkinFixture.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/CharacterWriter.h"

// A stream record with its data in the same game-memory block, as the stream loader hands it over.
inline TStreamData* Record(uint32_t chunkId, uint32_t subId, const Bytes& data) {
    const uint32_t size = static_cast<uint32_t>(sizeof(TStreamData) + data.size());
    auto* r = static_cast<TStreamData*>(Anim_Alloc(size));
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    auto* payload = reinterpret_cast<uint8_t*>(r + 1);
    if (!data.empty()) std::memcpy(payload, data.data(), data.size());
    r->data = payload;
    r->chunkId = chunkId;
    r->subId = subId;
    r->dataSize = static_cast<uint32_t>(data.size());
    return r;
}

class CharacterTest : public ::testing::Test {
protected:
    void SetUp() override {
        AnimSetUpOnce();
        savedMode = gg.mode;
        gg.mode = 6;  // in game
        for (int32_t g = 0; g < 4; ++g) gg.golfer[g] = 0;
        Character_InitOnce();
        before = arena_watch::BytesInUse();
    }
    void TearDown() override {
        for (TCharacter*& c : gspCharacter) {
            Character_Free(c, 0);
            c = nullptr;
        }
        gsiNumCharacters = 0;
        Character_FreeClubs(nullptr);
        Character_ClearPendingHead();
        for (CharacterPropInfo_t& p : gsPropInfo) {
            Character_ReleaseSkin(p.skin);
            p = {nullptr, nullptr};
        }
        SKN_Free(timeTable);
        timeTable = nullptr;
        numTimesOfDay = 0;
        Character_CloseOnce();
        gg.mode = savedMode;
    }
    // Loads a character from a copy of the bytes in game memory (the loader converts images in place).
    TCharacter* Load(const Bytes& b, int32_t model = 0) {
        files.emplace_back(new ArenaBytes(b));
        return Character_LoadFromMemory(files.back()->p, files.back()->size, 0, model, 0, 0, nullptr);
    }
    std::vector<std::unique_ptr<ArenaBytes>> files;
    int32_t savedMode = 0;
    int64_t before = 0;
};
