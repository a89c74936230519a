// Shared set-up of the skill-zone and shot-contest tests: the modes fixture with a flat writer-made
// terrain installed, cup and tee actors parsed by the terrain's own parser (so the cups reach the mode
// through its interface 666), each player's skill-zone fields cleared, the pop-up captured, and helpers
// that put a ball at rest on a material at a distance from its launch point.
#pragma once

#include <string>
#include <vector>

#include "core/Locale.h"
#include "core/Misc.h"
#include "course/Terrain.h"
#include "course/TerrainGameData.h"
#include "anim/Skeleton.h"
#include "character/Character.h"
#include "platform/base/FourCC.h"
#include "tests/modes/ModesFixture.h"
#include "tests/support/GaudLog.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"

class SkillZoneTest : public ModesTest {
protected:
    void SetUp() override {
        ModesTest::SetUp();
        // The flag: a one-bone skeletal object standing at a cup.
        flagBone_ = TBone{};
        flagBone_.localTrans[1] = 5.0f;
        flagSkeleton_.numBones = 1;
        flagSkeleton_.bones = &flagBone_;
        flag_ = TCharacter{};
        flag_.skeleton = &flagSkeleton_;
        flag_.playerNumber = kSkeletalObjectPlayer;
        flag_.objectId = 100;
        savedCharacter_ = gspCharacter[0];
        savedCount_ = gsiNumCharacters;
        gspCharacter[0] = &flag_;
        gsiNumCharacters = 1;
        // Every percent modifier at 100: the bonus and tour-card modifiers only round to fives.
        for (int i = 0; i < 38; ++i) EarningsInfo::mEarnings.modifiers[i] = 100;
        gg.expertMode = 0;
        popUps().clear();
        GameModeSkillZone::ms_PopUpSink = [](const char* text) { popUps().emplace_back(text); };
        terrain_fixture::SetMaterials(materials_, std::vector<terrain_fixture::Material>(200, {2, 1, 0.5f}));
        Ter_Init();
        // A flat square of 8 x 8 cells of 100 yards at height 0.
        std::vector<float> heights(81, 0.0f);
        terrain_fixture::Install(writers::WriteTgd(
            writers::MakeTgdGrid(8, 8, -400.0f, -400.0f, 100.0f, heights, std::vector<uint8_t>(64, 0))));
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            P(p).skillZone = GamePlayerSkillZone{};
            P(p).shot.ball.terrain = Ter_gTerrainGameDataMgr.GetTGD();
            gg.teeColour[p] = 0;
        }
        currentLanguage = 0;
        gg.replaying = 0;
        gg.options.metric = 0;
        Misc_SetSeedFunc(RANDOM_GAME, 1);
    }
    void TearDown() override {
        GameModeSkillZone::ms_PopUpSink = savedSink_;
        currentLanguage = 0;
        terrain_fixture::Release();
        terrain_fixture::ClearMaterials();
        gspCharacter[0] = savedCharacter_;
        gsiNumCharacters = savedCount_;
        ModesTest::TearDown();
    }

    static std::vector<std::string>& popUps() {
        static std::vector<std::string> texts;
        return texts;
    }
    std::string LastPopUp() const { return popUps().empty() ? std::string() : popUps().back(); }

    // Makes the skill-zone mode of the type current on skill-zone hole `hole`.
    template <typename Mode>
    Mode& Zone(int32_t type, int32_t players, int32_t hole = 0) {
        Use(type, players);
        game().currentHole = hole;
        game().currentHoleIndex = 0;
        game().currentGolfer = 0;
        return *static_cast<Mode*>(GameMgr()->GetGameMode());
    }
    // A cup or tee actor through the terrain's parser.
    static void Actor(uint8_t kind, float x, float z, uint8_t index) {
        Ter_ParseCupActorOrTee(kind, x, z, index);
    }
    static void Cup(float x, float z) { Actor(6, x, z, 0); }
    static void Tee(uint8_t index, float x, float z) { Actor(5, x, z, index); }

    // The player's ball at rest on a material at (x, z), launched from (launchX, launchZ).
    void Ball(PlayerNumber_t p, int32_t material, float x, float z, float launchX = 0.0f,
              float launchZ = 0.0f) {
        PhysicsBall_t& b = P(p).shot.ball;
        b.position[0] = x;
        b.position[1] = 0.0f;
        b.position[2] = z;
        b.position[3] = 1.0f;
        b.launchPoint[0] = launchX;
        b.launchPoint[1] = 0.0f;
        b.launchPoint[2] = launchZ;
        b.launchPoint[3] = 1.0f;
        b.currentMaterial = material;
        b.motionState = kBallStopped;
        b.lie = kLieFairway;
    }
    GamePlayerSkillZone& Z(PlayerNumber_t p) { return P(p).skillZone; }
    int32_t Paid() const {
        int32_t total = 0;
        for (const auto& w : gEarningsLog.winnings) total += w.amount;
        return total;
    }
    int32_t LastPaid() const {
        return gEarningsLog.winnings.empty() ? 0 : gEarningsLog.winnings.back().amount;
    }

    // How many times the game made one of its sound hooks' calls.
    int32_t SoundCount(const char* name) const { return gaud_.Count(name); }
    GaudLog gaud_{&diag_};

    // Where the flag's root stands.
    const float* FlagAt() const { return flagBone_.localTrans; }

private:
    static void Ter_ParseCupActorOrTee(uint8_t kind, float x, float z, uint8_t index) {
        TStreamData* c = terrain_fixture::MakeChunk(
            FourCC("Cact"), writers::WriteActorChunkData(3, kind, x, 0.0f, z, index), 3);
        if (kind == 6)
            Ter_ParseCupActor(c);
        else
            Ter_ParseTeeActor(c);
    }
    std::vector<TGD_MaterialInfo> materials_;
    GameModeSkillZone::PopUpSink savedSink_ = GameModeSkillZone::ms_PopUpSink;
    TBone flagBone_{};
    TSkeleton flagSkeleton_{};
    TCharacter flag_{};
    TCharacter* savedCharacter_ = nullptr;
    int32_t savedCount_ = 0;
};
