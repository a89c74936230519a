// The choosers of sequences, triggers, chains and animation pairs.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "camera/CameraScript.h"
#include "hud/GameEffects.h"
#include "createplayer/FECharRenderMgr.h"
#include "tests/camdata/CamDataFixture.h"

namespace {

using camwriter::AnimPair;
using camwriter::Link;
using camwriter::Script;
using camwriter::Sequence;
using camwriter::Trigger;

class ChooseTest : public CamDataTest {
protected:
    // Loads one script, `links` links (each a chain head with its own shot state unless set) and the
    // sequences, each trigger pointing at link 0 unless set.
    void Load(std::vector<Link> links, const std::vector<Sequence>& sequences) {
        LoadScripts({Script{}});
        LoadLinks(links);
        LoadSequences(sequences);
    }
    static Sequence Seq(uint8_t state, float weight = 1.0f) {
        Sequence q;
        q.shotState = state;
        q.weight = weight;
        q.triggers.resize(1);
        return q;
    }
    CameraSequence_t* S(int i) { return &M().m_pSequences[i]; }
    CameraChainLink* L(int i) { return &M().m_pLinks[i]; }
    // The value the next draw of a stream gives, without using it up.
    static uint32_t PeekRand(eRandomType stream, int32_t seed) {
        Misc_SetSeedFunc(stream, seed);
        const uint32_t v = Misc_RandFunc(stream);
        Misc_SetSeedFunc(stream, seed);
        return v;
    }
};

TEST_F(ChooseTest, ShotStateRequestsMatchTheirStoredValues) {
    struct Case {
        uint8_t request, stored;
        bool match;
    } cases[] = {{11, 8, true}, {11, 7, true}, {11, 10, true}, {11, 11, false}, {11, 6, false},
                 {15, 0, true}, {15, 200, true}, {4, 4, true}, {4, 145, false}, {145, 145, true}};
    for (const Case& c : cases)
        EXPECT_EQ(DynamicCam_ShotStateMatches(c.request, c.stored), c.match) << int(c.request) << " " << int(c.stored);

    std::vector<Link> links(2);
    links[0].shotState = 8;
    links[1].shotState = 11;
    Load(links, {});
    EXPECT_EQ(DynamicCam_ChooseScript(0, 11, nullptr), L(0));
    EXPECT_EQ(DynamicCam_ChooseScript(0, 8, L(0)), nullptr) << "the link argument is never returned";
}

TEST_F(ChooseTest, FieldTestsFollowTheirTables) {
    Load({Link{}}, {Seq(4)});
    CameraSequence_t* q = S(0);
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(0);
    // Club classes against clubs 0, 9, 13, 18 and 25.
    const int clubs[5] = {0, 9, 13, 18, 25};
    const char* want[12] = {"11111", "10000", "00100", "01100", "00010", "00001",
                            "11100", "11100", "11110", "00110", "01110", "00000"};
    for (uint8_t cls = 0; cls < 12; ++cls) {
        q->m_ClubClass = cls;
        for (int k = 0; k < 5; ++k) {
            shot->club = clubs[k];
            EXPECT_EQ(DynamicCam_MatchSeqClub(q, 0), want[cls][k] == '1') << "class " << int(cls) << " club " << clubs[k];
        }
    }
    // Player types: human, computer, and a shot replay.
    struct PCase {
        uint8_t type;
        bool human, computer, replay;
    } pcases[] = {{0, true, false, false}, {1, false, true, false}, {2, true, true, false},
                  {3, false, false, true}, {4, false, true, true},  {5, false, false, false}};
    for (const PCase& c : pcases) {
        q->m_PlayerType = c.type;
        shot->controller = 0;
        gg.replaying = 0;
        EXPECT_EQ(DynamicCam_MatchPlayerType(q, 0), c.human) << int(c.type);
        shot->controller = kCtrlComputer;
        EXPECT_EQ(DynamicCam_MatchPlayerType(q, 0), c.computer) << int(c.type);
        shot->controller = 0;
        gg.replaying = 1;
        EXPECT_EQ(DynamicCam_MatchPlayerType(q, 0), c.replay) << int(c.type);
    }
    gg.replaying = 0;
    // Shot kinds against a putt, a full shot and a pitch, from the tee (lie 0) and after it.
    struct SCase {
        uint8_t kind;
        const char* match;  // putt, full, pitch on the tee, then putt, full, pitch off it (allow set)
    } scases[] = {{0, "111111"}, {1, "111000"}, {2, "010010"}, {4, "001001"}, {10, "100100"},
                  {11, "010010"}, {12, "001001"}, {13, "000111"}, {6, "000000"}, {14, "000000"}};
    for (const SCase& c : scases) {
        q->m_ShotKind = c.kind;
        for (int k = 0; k < 6; ++k) {
            shot->ball.lie = k < 3 ? 0 : 1;
            static const int32_t kTypes[3] = {0, 1, 3};
            shot->shotType = kTypes[k % 3];
            EXPECT_EQ(DynamicCam_MatchSeqShot(q, 0, 1), c.match[k] == '1') << "kind " << int(c.kind) << " case " << k;
        }
    }
    q->m_ShotKind = 0;
    EXPECT_FALSE(DynamicCam_MatchSeqShot(q, 0, 0)) << "kind 0 needs the allow flag";
}

TEST_F(ChooseTest, ModeClassFollowsThePlay) {
    Load({Link{}}, {Seq(4), Seq(4)});
    S(1)->m_ModeClass = 1;
    struct Case {
        int32_t mode;
        uint8_t demo;
        bool class0, class1;
    } cases[] = {{0, 0, true, false}, {9, 0, false, true}, {11, 0, false, true},
                 {28, 0, false, true}, {0, 1, false, true}, {28, 1, false, true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(GameMgr()->CreateGameMode(c.mode));
        gg.demo = c.demo;
        EXPECT_EQ(DynamicCam_ModeType(S(0)), c.class0) << c.mode << " demo " << int(c.demo);
        EXPECT_EQ(DynamicCam_ModeType(S(1)), c.class1) << c.mode << " demo " << int(c.demo);
    }
    S(1)->m_ModeClass = 2;
    EXPECT_FALSE(DynamicCam_ModeType(S(1)));
    EXPECT_FALSE(DynamicCam_ModeType(nullptr));
    gg.demo = 0;
    GameMgr()->CreateGameMode(0);
}

TEST_F(ChooseTest, WeightsOneAndThreeSplitTheDrawAt1000) {
    Load({Link{}}, {Seq(4, 1.0f), Seq(4, 3.0f)});
    for (int32_t seed = 1; seed < 40; ++seed) {
        const uint32_t r = PeekRand(RANDOM_CORE, seed) % 4000;
        EXPECT_EQ(DynamicCam_ChooseSequence(0, 10.0f, 1, 2, 4, 1), r < 1000 ? S(0) : S(1)) << "draw " << r;
    }
}

TEST_F(ChooseTest, BadWeightsCountAsZero) {
    // Negative and non-finite weights count as 0.
    for (float w : {0.0f, -5.0f, NAN, INFINITY}) {
        DynamicCam_DeInit();
        DynamicCam_Init();
        Load({Link{}}, {Seq(4, w), Seq(4, 2.0f)});
        for (int32_t seed = 1; seed < 6; ++seed) {
            Misc_SetSeedFunc(RANDOM_CORE, seed);
            EXPECT_EQ(DynamicCam_ChooseSequence(0, 10.0f, 1, 2, 4, 1), S(1)) << w;
        }
        S(1)->m_Weight = 0.0f;
        EXPECT_EQ(DynamicCam_ChooseSequence(0, 10.0f, 1, 2, 4, 1), S(0)) << "all zero: the first candidate";
    }
}

TEST_F(ChooseTest, SequenceFiltersAndFallBacks) {
    std::vector<Sequence> qs = {Seq(4), Seq(4), Seq(4), Seq(4), Seq(4)};
    qs[0].courseMask = 0x80000000u | 0x1u;  // a default on data course 0 (table course 1)
    qs[1].courseMask = 0x80000000u | 0x1u;  // a later default on the same course
    qs[2].courseMask = 0x80000000u | 0x2u;  // a default elsewhere
    qs[3].triggers.clear();                 // no triggers: never chosen
    qs[3].courseMask = 0x80000000u | 0x1u;
    qs[4].maxDist = 5.0f;                   // an ordinary candidate up to 5 yards
    Load({Link{}}, qs);
    EXPECT_EQ(DynamicCam_ChooseSequence(0, 4.0f, 1, 2, 4, 1), S(4)) << "defaults are never drawn";
    EXPECT_EQ(DynamicCam_ChooseSequence(0, 6.0f, 1, 2, 4, 1), S(1)) << "the later default of the course";
    S(0)->m_CourseMask = S(1)->m_CourseMask = 0x80000000u;
    EXPECT_EQ(DynamicCam_ChooseSequence(0, 6.0f, 1, 2, 4, 1), S(0)) << "then the first default of any course";
    EXPECT_EQ(DynamicCam_ChooseSequence(0, 6.0f, 1, 2, 5, 1), nullptr) << "no default of the state";
    Ter_gTerrainGameDataMgr.spTerrain = nullptr;
    EXPECT_EQ(DynamicCam_ChooseSequence(0, 4.0f, 1, 2, 4, 1), nullptr) << "no hole loaded";
    EXPECT_EQ(DynamicCam_ChoosePreFlightSequence(0, 1, 4), nullptr);
}

TEST_F(ChooseTest, SequenceCandidatesNeedEveryTest) {
    Load({Link{}}, {Seq(4)});
    CameraSequence_t* q = S(0);
    const CameraSequence_t base = *q;
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(0);
    shot->ball.lie = 3;  // off the tee: ball class of lie 3 (rough) is 3
    ASSERT_EQ(DynamicCam_ChooseSequence(0, 10.0f, 3, 4, 4, 1), q);
    // Each change alone makes the sequence no candidate.
    const std::vector<void (*)(CameraSequence_t*)> spoil = {
        [](CameraSequence_t* s) { s->m_CourseMask = 0x4; },             // table course 2 only
        [](CameraSequence_t* s) { s->m_ParMask = int8_t(~0x10); },      // not on a par 4
        [](CameraSequence_t* s) { s->m_BallLieMask = uint8_t(~0x08); },  // not from class 3
        [](CameraSequence_t* s) { s->m_LandLieMask = uint8_t(~0x04); },  // surface 4 lands in class 2
        [](CameraSequence_t* s) { s->m_MinPinHeight = 2.5f; },          // the pin is 2 yards above
        [](CameraSequence_t* s) { s->m_MaxPinHeight = 1.5f; },
        [](CameraSequence_t* s) { s->m_MinDist = 10.5f; },
        [](CameraSequence_t* s) { s->m_ModeClass = 1; },
        [](CameraSequence_t* s) { s->m_ClubClass = 5; },
        [](CameraSequence_t* s) { s->m_PlayerType = 1; },
        [](CameraSequence_t* s) { s->m_pTriggers[0].m_ExcludeHoles[(1 * 18 + 4) / 32] = 1u << ((1 * 18 + 4) % 32); },
    };
    for (size_t i = 0; i < spoil.size(); ++i) {
        *q = base;
        q->m_pTriggers[0].m_ExcludeHoles[(1 * 18 + 4) / 32] = 0;
        spoil[i](q);
        EXPECT_EQ(DynamicCam_ChooseSequence(0, 10.0f, 3, 4, 4, 1), nullptr) << "change " << i;
    }
    *q = base;
    q->m_pTriggers[0].m_ExcludeHoles[(1 * 18 + 4) / 32] = 0;
    // A lie outside 0 to 17 has ball class 0; a surface of 20 or more landing class 0.
    q->m_BallLieMask = 0x01;
    EXPECT_EQ(DynamicCam_ChooseSequence(0, 10.0f, 40, 4, 4, 1), q);
    EXPECT_EQ(DynamicCam_ChooseSequence(0, 10.0f, 3, 4, 4, 1), nullptr);
    q->m_BallLieMask = 0xFF;
    q->m_LandLieMask = 0x01;
    EXPECT_EQ(DynamicCam_ChooseSequence(0, 10.0f, 3, 25, 4, 1), q);
    // On the tee, surface 1 is class 1, off it class 2.
    q->m_LandLieMask = 0x02;
    shot->ball.lie = 0;
    EXPECT_EQ(DynamicCam_ChooseSequence(0, 10.0f, 3, 1, 4, 1), q);
    shot->ball.lie = 3;
    EXPECT_EQ(DynamicCam_ChooseSequence(0, 10.0f, 3, 1, 4, 1), nullptr);
    // A current course with no bit of its own gets no course bit, and a par outside 0 to 7 no par bit.
    q->m_LandLieMask = 0xFF;
    q->m_CourseMask = 0x7FFFFFFF;
    GameMgr()->GetGameData()->currentCourse = 31;
    EXPECT_EQ(DynamicCam_ChooseSequence(0, 10.0f, 3, 4, 4, 1), nullptr);
    GameMgr()->GetGameData()->currentCourse = 1;
}

TEST_F(ChooseTest, PreFlightChoiceUsesTheBallToPinDistance) {
    std::vector<Sequence> qs = {Seq(1), Seq(1)};
    qs[0].minDist = 99.0f;
    qs[0].maxDist = 101.0f;  // the pin is 100 yards from the ball
    qs[1].maxDist = 50.0f;
    qs[1].landLieMask = 0;   // the pre-flight choice has no landing test
    qs[1].minDist = 0.0f;
    Load({Link{}}, qs);
    EXPECT_EQ(DynamicCam_ChoosePreFlightSequence(0, 1, 1), S(0));
    S(0)->m_MaxDist = 60.0f;
    S(1)->m_MaxDist = 100.5f;
    EXPECT_EQ(DynamicCam_ChoosePreFlightSequence(0, 1, 1), S(1));
    // Hole exclusions do not count before the flight.
    S(1)->m_pTriggers[0].m_ExcludeHoles[(1 * 18 + 4) / 32] = 1u << ((1 * 18 + 4) % 32);
    EXPECT_EQ(DynamicCam_ChoosePreFlightSequence(0, 1, 1), S(1));
}

TEST_F(ChooseTest, TriggerChoiceAndItsOutputs) {
    Sequence q = Seq(4);
    q.triggers.assign(4, Trigger{});
    q.triggers[0].event = 23;
    q.triggers[0].link = 1;
    q.triggers[1].event = 9;  // any event but 23
    q.triggers[1].link = 2;
    q.triggers[1].interpType = 2;
    q.triggers[1].interpTime = 1.5f;
    q.triggers[1].maxInterpSpeed = 30.0f;
    q.triggers[1].nextEvent = 13;  // answered by trigger 3
    q.triggers[1].nextEventTime = 2.0f;
    q.triggers[2].event = 3;
    q.triggers[2].link = 0;
    q.triggers[2].Exclude(0, 4);  // excluded on table course 1, hole 4
    q.triggers[3].event = 13;
    q.triggers[3].link = 0;
    Load(std::vector<Link>(3), {q});
    CameraSequence_t* s = S(0);
    EXPECT_EQ(DynamicCam_ChooseScriptInSequence(s, CAMEVENT_PRESHOTDONE, nullptr, nullptr, nullptr, nullptr, nullptr, 0),
              L(1));
    CameraInterpType_e type = CAMINTERP_SMOOTH;
    float time = 0, speed = 0, eventTime = 0;
    CameraEvent_e next = CAMEVENT_LAUNCH;
    EXPECT_EQ(DynamicCam_ChooseScriptInSequence(s, CAMEVENT_LAUNCH, &type, &time, &speed, &next, &eventTime, 0), L(2));
    EXPECT_EQ(type, CAMINTERP_ARC);
    EXPECT_EQ(time, 1.5f);
    EXPECT_EQ(speed, 30.0f);
    EXPECT_EQ(next, CAMEVENT_PRESHOT);
    EXPECT_EQ(eventTime, 2.0f);
    // Event 3: trigger 2 is excluded here, so the event-9 trigger answers; alone, the excluded one does.
    EXPECT_EQ(DynamicCam_ChooseScriptInSequence(s, CAMEVENT_FIRSTBOUNCE, nullptr, nullptr, nullptr, nullptr, nullptr, 0),
              L(2));
    s->m_pTriggers[1].m_Event = 4;
    EXPECT_EQ(DynamicCam_ChooseScriptInSequence(s, CAMEVENT_FIRSTBOUNCE, nullptr, nullptr, nullptr, nullptr, nullptr, 0),
              L(0));
    EXPECT_EQ(DynamicCam_ChooseScriptInSequence(s, CAMEVENT_INHOLE, nullptr, nullptr, nullptr, nullptr, nullptr, 0),
              nullptr);
    EXPECT_EQ(DynamicCam_ChooseScriptInSequence(nullptr, CAMEVENT_INHOLE, nullptr, nullptr, nullptr, nullptr, nullptr, 0),
              nullptr);
}

TEST_F(ChooseTest, OnlyTheFirstFiftyCandidatesCanBeDrawn) {
    std::vector<Link> links(60);
    for (Link& l : links) l.shotState = 5;
    Load(links, {});
    for (int32_t seed = 1; seed < 30; ++seed) {
        const uint32_t r = PeekRand(RANDOM_CORE, seed);
        EXPECT_EQ(DynamicCam_ChooseScript(0, 5, nullptr), L(int(r % 50)));
    }
}

TEST_F(ChooseTest, FrontEndChainsNeedTheCharacterViewEntry) {
    std::vector<Script> scripts(2);
    scripts[0].feMask = 1ull << 3;
    scripts[1].feMask = 1ull << 63;
    LoadScripts(scripts);
    std::vector<Link> links(2);
    links[0].shotState = links[1].shotState = 36;
    links[1].script = 1;
    LoadLinks(links);
    gg.mode = 3;
    EXPECT_EQ(DynamicCam_ChooseScript(0, 36, nullptr), nullptr) << "no viewer: no entry";
    FE_sCharRenderMgr viewer;
    FE_gCharRenderMgr = &viewer;
    for (int32_t entry : {-1, 3, 63, 64, 5}) {
        viewer.golferIndex = entry;
        CameraChainLink* want = entry == 3 ? L(0) : entry == 63 ? L(1) : nullptr;
        EXPECT_EQ(DynamicCam_ChooseScript(0, 36, nullptr), want) << entry;
    }
    FE_gCharRenderMgr = nullptr;
    gg.mode = 6;
    EXPECT_NE(DynamicCam_ChooseScript(0, 36, nullptr), nullptr) << "in game the mask is not read";
}

TEST_F(ChooseTest, PairedAnimationsBringTheirCameras) {
    std::vector<Sequence> qs = {Seq(4), Seq(4), Seq(4)};
    qs[2].triggers.clear();
    Load(std::vector<Link>(2), qs);
    LoadPairs({AnimPair{"LBswing_a", 1, {-1, -1, -1}, -1, 13}, AnimPair{"swing_A", -1, {-1, -1, -1}, -1, 13},
               AnimPair{"Swing_B", -1, {0, 1, -1}, 2, 14}, AnimPair{"Swing_C", -1, {-1, -1, -1}, 0, 14},
               AnimPair{"0123456789abcdefXYZ", 0, {-1, -1, -1}, -1, 13}});
    // The golfer's current and blend clips, named as a case needs (all 16 bytes used when it is that long).
    TCharacter& golfer = GiveGolfer();
    TSkeletonAnimation current{}, blend{};
    const auto name = [](TSkeletonAnimation& clip, const char* text) {
        std::memset(clip.name, 0, sizeof clip.name);
        std::memcpy(clip.name, text, std::min(std::strlen(text), sizeof clip.name));
    };
    CameraSequence_t* seq = nullptr;
    CameraChainLink* link = nullptr;
    EXPECT_FALSE(DynamicCam_ChoosePairedSequenceOrCamera(0, 0, &seq, &link)) << "no clip";

    name(current, "SWING_A");
    golfer.currentClips[0] = &current;
    EXPECT_TRUE(DynamicCam_ChoosePairedSequenceOrCamera(0, 0, &seq, &link)) << "kind 13 without a link";
    EXPECT_EQ(link, nullptr);
    gGameEffectSettings.momentActive = 1;
    gGameEffectSettings.momentKind = kTorrexScripted;
    EXPECT_TRUE(DynamicCam_ChoosePairedSequenceOrCamera(0, 0, &seq, &link)) << "a scripted moment without triggers";
    EXPECT_EQ(link, nullptr) << "only a moment with trigger bits or of the in-flight kind counts";
    gGameEffectSettings.triggerBits = 1u << 3;
    EXPECT_TRUE(DynamicCam_ChoosePairedSequenceOrCamera(0, 0, &seq, &link));
    EXPECT_EQ(link, L(1)) << "the LB name is tried first";
    gGameEffectSettings.triggerBits = 0;
    gGameEffectSettings.momentKind = kTorrexPredicted;
    EXPECT_TRUE(DynamicCam_ChoosePairedSequenceOrCamera(0, 0, &seq, &link));
    EXPECT_EQ(link, L(1)) << "an in-flight moment";
    gGameEffectSettings = GameEffectSettings_t{};

    // Kind 14 with a preferred sequence without triggers: the draw of three picks entry 0 or 1, never 2.
    name(current, "swing_b");
    for (int32_t seed = 1; seed < 20; ++seed) {
        const uint32_t s = PeekRand(RANDOM_CORE, seed) % 3;
        const bool found = DynamicCam_ChoosePairedSequenceOrCamera(0, 0, &seq, &link);
        EXPECT_EQ(found, s != 2) << seed;
        EXPECT_EQ(seq, s == 0 ? S(0) : s == 1 ? S(1) : nullptr);
    }
    // A preferred sequence with triggers wins when the draw of 100 is above 60.
    name(current, "Swing_C");
    for (int32_t seed = 1; seed < 20; ++seed) {
        const uint32_t r = PeekRand(RANDOM_CORE, seed) % 100;
        EXPECT_EQ(DynamicCam_ChoosePairedSequenceOrCamera(0, 0, &seq, &link), r > 60) << seed;
        EXPECT_EQ(seq, r > 60 ? S(0) : nullptr);
    }
    // The blend clip first when asked for; names compare within their 16 bytes.
    name(blend, "0123456789ABCDEF");
    golfer.currentClips[1] = &blend;
    EXPECT_TRUE(DynamicCam_ChoosePairedSequenceOrCamera(0, 1, &seq, &link));
    EXPECT_EQ(link, L(0));
    EXPECT_FALSE(DynamicCam_ChoosePairedSequenceOrCamera(0, 1, &seq, nullptr));
}

}  // namespace
