// The character renderer's own decisions: the render buffer, the pin display while a player putts, the
// flag pole's colour, and the pre-render's marker.
#include <cmath>

#include "camera/CameraTuning.h"
#include "character/CharacterRender.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferStates.h"
#include "graphics/LLDisp_Gc.h"
#include "tests/character/CharacterFixture.h"

// Drives the character renderer's decision functions with state set by hand and checks the
// globals, flags and colour bytes they leave behind. Inputs and results travel mostly through
// globals: the frame index, the camera tuning pointer, player 0's shot record, the pin alphas and
// the character list. The fixture therefore points the tuning at a record of its own and saves the
// shot before a test, then puts both back and resets the pin alphas and buffer index afterwards.
class CharacterRenderTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        savedTuning_ = gCameraTuningVars;
        gCameraTuningVars = &tuning_;
        savedShot_ = *GetGamePlayerCoreShotInfo(0);
    }
    void TearDown() override {
        // tuning_ dies with the fixture, so the global has to stop pointing at it here.
        gCameraTuningVars = savedTuning_;
        *GetGamePlayerCoreShotInfo(0) = savedShot_;
        sPinAlpha[0] = sPinAlpha[1] = 1.0f;
        iOBFBuffer = 0;
        CharacterTest::TearDown();
    }
    TCharacter* FlagInList() {
        TCharacter* f = Load(charw::WriteCharacter(charw::Flag()), 0);
        if (f) gspCharacter[gsiNumCharacters++] = f;
        return f;
    }
    CameraTuningVars_t tuning_;
    CameraTuningVars_t* savedTuning_ = nullptr;
    CoreShotInfo_t savedShot_;
};

TEST_F(CharacterRenderTest, TheFramesOwnParityFlipsTheBufferAndOnlyZeroAndOneAreKept) {
    const uint32_t frame = gFrameIndex;
    for (uint32_t parity : {0u, 1u}) {
        gFrameIndex = parity;
        iOBFBuffer = 0;
        CharacterRender_SetCurrentBuffer(int32_t(parity));
        EXPECT_EQ(iOBFBuffer, 1) << "parity " << parity;
        CharacterRender_SetCurrentBuffer(int32_t(parity));
        EXPECT_EQ(iOBFBuffer, 0) << "parity " << parity;
        // An argument that differs from the frame's parity is stored as given: frame 0 with
        // argument 1 leaves 1.
        CharacterRender_SetCurrentBuffer(int32_t(parity ^ 1u));
        EXPECT_EQ(iOBFBuffer, int32_t(parity ^ 1u));
    }
    DiagCapture diag;
    for (int32_t bad : {2, -1, 7}) {
        CharacterRender_SetCurrentBuffer(bad);
        EXPECT_EQ(iOBFBuffer, 0) << bad;
    }
    EXPECT_TRUE(diag.contains("buffer"));
    gFrameIndex = frame;
}

TEST_F(CharacterRenderTest, APuttCloseToTheCupHidesThePinAndOneStepFartherFadesIt) {
    TCharacter* flag = FlagInList();
    ASSERT_NE(flag, nullptr);
    ASSERT_EQ(flag->gender, 2);
    tuning_.m_PinHideDistance = 30.0f;  // hidden within 10 yards
    tuning_.m_PinAlpha1 = 0.2f;
    tuning_.m_PinAlpha2 = 0.1f;
    IGameData* d = GameMgr()->GetGameData();
    // With the cup at the origin, the length of the ball's position is its distance to the cup.
    for (float& v : d->cupLocation) v = 0.0f;
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(0);
    shot->club = 25;
    shot->ball.lie = kLieGreen;
    // The limit itself is outside the hidden range: 9.99 hides, 10.0 only fades. The hidden case
    // runs first, so the second also shows the hidden bit being cleared again. The third is nearer
    // still, but its lie is not the green.
    const struct {
        float distance;
        int32_t lie;
        bool hidden;
        float alpha0, alpha1;
    } cases[] = {{9.99f, kLieGreen, true, 0.0f, 0.0f},
                 {10.0f, kLieGreen, false, 0.2f, 0.1f},
                 {2.0f, kLieFringe, false, 1.0f, 1.0f}};
    for (const auto& c : cases) {
        // 0.6 and 0.8 make a unit vector, so a distance of 10 puts the ball at (6, 0, 8).
        shot->ball.position[0] = 0.6f * c.distance;
        shot->ball.position[1] = 0.0f;
        shot->ball.position[2] = 0.8f * c.distance;
        shot->ball.lie = c.lie;
        CharacterRender_InitPinDisplay(0);
        EXPECT_EQ((flag->flags & kCharacterFlagHidden) != 0, c.hidden) << c.distance;
        EXPECT_FLOAT_EQ(sPinAlpha[0], c.alpha0) << c.distance;
        EXPECT_FLOAT_EQ(sPinAlpha[1], c.alpha1) << c.distance;
    }
    // Another club than the putter shows the pin opaque.
    shot->club = 8;
    shot->ball.lie = kLieGreen;
    shot->ball.position[0] = shot->ball.position[2] = 1.0f;
    CharacterRender_InitPinDisplay(0);
    EXPECT_EQ(flag->flags & kCharacterFlagHidden, 0u);
    EXPECT_FLOAT_EQ(sPinAlpha[0], 1.0f);
}

TEST_F(CharacterRenderTest, ThePolesColourFollowsTheLightingModifiersAndItsAlphaThePin) {
    TCharacter* flag = FlagInList();
    ASSERT_NE(flag, nullptr);
    // The third row fits 127 x (1 + modifier): 190.5 is cut to 190, 0 keeps 127, and 317.5 is held
    // at 255. Alpha is not proportional to the pin's: 0.2 x 128 would be 25, yet 0x40 is expected.
    const struct {
        float m[3];
        float pin;
        uint8_t rgba[4];
    } cases[] = {{{1.0f, 1.0f, 1.0f}, 1.0f, {127, 127, 127, 0x80}},
                 {{1.0f, 1.0f, 1.0f}, 0.2f, {127, 127, 127, 0x40}},
                 {{0.5f, 0.0f, 1.5f}, 1.0f, {190, 127, 255, 0x80}}};
    for (const auto& c : cases) {
        Character_SetLightingColorModifiers(flag, c.m[0], c.m[1], c.m[2]);
        sPinAlpha[0] = c.pin;
        uint8_t out[4];
        CharacterRender_FlagPoleColour(flag, out);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(out[k], c.rgba[k]) << c.m[0] << " " << k;
    }
}

TEST_F(CharacterRenderTest, PreRenderMarksAGolferButNotASkeletalObject) {
    TCharacter* c = Load(charw::WriteCharacter(charw::Golfer(0)), 23);
    ASSERT_NE(c, nullptr);
    c->preRendered = 0;
    CharacterRender_PreRender(c, 0);
    EXPECT_EQ(c->preRendered, 1);
    // The marker is 1 from the call above, so the 0 expected next has to be written by the second
    // call.
    c->playerNumber = kSkeletalObjectPlayer;
    CharacterRender_PreRender(c, 0);
    EXPECT_EQ(c->preRendered, 0);
    Character_Free(c, 0);
    CharacterRender_PreRender(nullptr, 0);
}
