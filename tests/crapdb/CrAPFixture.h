// A started asset database with profile 0 current, and catalogues fed to its chunk clients as the
// stream loader hands them over.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "platform/base/FourCC.h"
#include "tests/fuzz/HeapChunk.h"
#include "tests/support/ProfileSetup.h"
#include "tools/writers/CrAPWriter.h"

// Base for tests that need a loaded catalogue: Parse turns text into a source, and Load builds its
// chunks and passes them through Feed to the loaders. db() and crap() look their object up at each
// call, so crap() follows whichever player is current.
class CrAPFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProfile(0);
        USERMgr()->SetCurrentPlayer(0);
        db().InitModule();
        // Not a member of the fixture, so it is set again before each test; a test that clears it
        // does not change the next one.
        sbGroupingEnabled = 1;
    }
    void TearDown() override { db().CloseModule(); }

    static FE_CrAPDB& db() { return *FE_CrAPDBMgr(); }
    static CrAPInfo_t& crap() { return *GetCurrentUserInfo()->GetCrAPInfo(); }

    // Needs an id of at least four characters. An id outside the six below reaches no loader and
    // reports nothing.
    static void Feed(const char* id, const std::vector<uint8_t>& data) {
        TStreamData* c = fuzz_support::HeapChunk(FourCC(id[0], id[1], id[2], id[3]), data.data(), data.size());
        const uint32_t code = c->chunkId;
        if (code == FourCC("CR_A")) FE_CrAPDB::LoadDBfromStream(c);
        else if (code == FourCC("CR_S")) FE_CrAPDB::LoadSymbolsfromStream(c);
        else if (code == FourCC("CRAB")) FE_CrAPDB::Balls_LoadDBfromStream(c);
        else if (code == FourCC("CR_M")) FE_CrAP_LoadAssetMapFromStream(c);
        else if (code == FourCC("CR_C")) FE_CrAP_LoadColorMapFromStream(c);
        else if (code == FourCC("CR_H")) FE_CrAP_LoadHeadStartFromStream(c);
    }
    // Loads a catalogue in the order the stream files carry it (symbols first).
    static void Load(const crapw::Source& s) {
        const crapw::Chunks c = crapw::Build(s, 0);
        Feed("CR_S", c.symbols);
        Feed("CR_A", c.records);
        // Balls and colour map are optional: an empty one is left out, not fed as a chunk of size
        // 0.
        if (!c.balls.empty()) Feed("CRAB", c.balls);
        Feed("CR_M", c.iconMap);
        if (!c.colourMap.empty()) Feed("CR_C", c.colourMap);
        // The load's sale computation leaves the last gender it served (1) current.
        db().SetCurrentGender(0);
    }
    static crapw::Source Parse(const std::string& text) {
        crapw::Source s;
        std::string error;
        EXPECT_TRUE(crapw::ParseSource(text, &s, &error)) << error;
        return s;
    }
    static std::string Name(long index, unsigned long size = 64) {
        // The fill holds no terminator, so the one that ends the returned string has to come from
        // the call.
        std::vector<char> b(size + 4, 'X');
        db().GetAssetNameFromAssetID(static_cast<int>(index), b.data(), size);
        return std::string(b.data());
    }
    // Index 37 sets bit 5 of word 1. The index must not be negative, and the caller's array must
    // reach word index / 32.
    static void SetBit(be32* bits, int32_t index) { bits[index / 32] = bits[index / 32] | (1u << (index % 32)); }
};
