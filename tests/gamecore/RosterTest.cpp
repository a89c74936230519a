// The golfer roster: loading within its bounds and the roster queries.
#include "tests/gamecore/GameCoreFixture.h"

namespace {

using RosterTest = GameCoreTest;

// Gives record g the model 100 + g, so a model number names its record, then overwrites a few to
// set up special cases: a model held just by record 66, one shared by records 20 and 30, and a
// name without a terminator.
std::vector<roster::Golfer> Golfers() {
    std::vector<roster::Golfer> golfers(69);
    for (int g = 0; g < 69; ++g) golfers[g].model = static_cast<uint8_t>(100 + g);
    golfers[66].model = 7;  // only a record from 65 to 68 has model 7
    golfers[20].model = 9;
    golfers[30].model = 9;
    golfers[10].availableFromStart = 1;
    golfers[3].first = "Ivo";
    golfers[3].last = std::string(32, 'L');  // fills its field: read within the 32 bytes
    golfers[3].nick = "Ace";
    golfers[3].teeSetting = 8;
    return golfers;
}

TEST_F(RosterTest, LoadsAtMostTheRosterAndKeepsTheRestOfAShortChunk) {
    std::vector<uint8_t> bytes = roster::BuildRoster(Golfers());
    GolferStats::StreamCallback(MakeChunk(FourCC("stat"), bytes));
    EXPECT_EQ(GolferStats::GetGolferStats(68)->modelId, 168);
    char last[33];
    // The buffer has 33 bytes: 32 letters and the terminator that the field itself lacks.
    GolferStats::CopyName(GolferStats::GetGolferStats(3)->lastName, last);
    EXPECT_EQ(std::string(last), std::string(32, 'L'));

    // A longer chunk is cut at 34,224 bytes; a shorter one leaves the later records.
    bytes.resize(kRosterSize + 496, 0xAB);
    bytes[1] = 55;
    GolferStats::StreamCallback(MakeChunk(FourCC("stat"), bytes));
    EXPECT_TRUE(diag_.contains("the rest is cut"));
    std::vector<uint8_t> shortChunk(496 * 2, 0);
    GolferStats::StreamCallback(MakeChunk(FourCC("stat"), shortChunk));
    EXPECT_EQ(GolferStats::GetGolferStats(0)->modelId, 0);
    // The short chunk covers records 0 and 1, so record 2 keeps model 102 from the load before.
    EXPECT_EQ(GolferStats::GetGolferStats(2)->modelId, 102);

    EXPECT_EQ(GolferStats::GetGolferStats(69), nullptr);
    EXPECT_EQ(GolferStats::GetGolferStats(-1), nullptr);
}

TEST_F(RosterTest, QueriesOfTheRoster) {
    GolferStats::StreamCallback(MakeChunk(FourCC("stat"), roster::BuildRoster(Golfers())));
    // The search covers records 0 to 64: model 7 sits in record 66 and is not found, and model 165
    // belongs to record 65. Of two records with model 9 the lower index wins.
    EXPECT_EQ(GolferStats::GetStatIndexFromModelID(7), -1);
    EXPECT_EQ(GolferStats::GetStatIndexFromModelID(9), 20);
    EXPECT_EQ(GolferStats::GetStatIndexFromModelID(164), 64);
    EXPECT_EQ(GolferStats::GetStatIndexFromModelID(165), -1);

    // Record 62 is available without its flag set, record 10 through the flag.
    EXPECT_TRUE(GolferStats::GetGolferAvailable(62));
    EXPECT_TRUE(GolferStats::GetGolferAvailable(10));
    EXPECT_FALSE(GolferStats::GetGolferAvailable(11));
    PasswordManager::mPasswordUnlockInfo.SetBit(11, true);
    EXPECT_TRUE(GolferStats::GetGolferAvailable(11));
    // The bit is cleared again because this state is static and would outlast the test.
    PasswordManager::mPasswordUnlockInfo.SetBit(11, false);
    PasswordManager::mPasswordBitArray |= 1u << PASSWORD_TYPE_0;  // the master unlock
    EXPECT_TRUE(GolferStats::GetGolferAvailable(12));
    PasswordManager::mPasswordBitArray &= ~(1u << PASSWORD_TYPE_0);

    // The refused names match whole and by case, so "na" and "19111" pass.
    EXPECT_FALSE(GolferStats::IsGolferNickNameValid("NA"));
    EXPECT_TRUE(GolferStats::IsGolferNickNameValid("na"));
    EXPECT_FALSE(GolferStats::IsGolferNickNameValid("1911"));
    EXPECT_TRUE(GolferStats::IsGolferNickNameValid("19111"));

    GetGamePlayer(1)->CreatePlayer(1, 3, 0, 0, 0, 0, 1);
    GetGamePlayer(2)->CreatePlayer(2, 4, 0, 0, 0, 0, 0);
    // Player 1 has golfer 3, whose tee setting is 8; golfer 4 keeps the default.
    EXPECT_FALSE(GolferStats::GolferUsesTee(1));
    EXPECT_TRUE(GolferStats::GolferUsesTee(2));
}

}  // namespace
