// The camera-data loaders: field copies, load adjustments, link-up in any chunk order, the course
// translation, names, and the refusals of bad chunks.
#include <cmath>
#include <numeric>

#include "camera/CameraController.h"
#include "camera/CameraScript.h"
#include "camera/GolfCamera.h"
#include "graphics/ViewController.h"
#include "tests/camdata/CamDataFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

using camwriter::Link;
using camwriter::Script;
using camwriter::Sequence;
using camwriter::Trigger;

// Two scripts, a chain of three links (0 -> 1 -> 2) and a chain of one (3), and two sequences: the
// first with two triggers on links 0 and 3, the second with one on link 3.
struct SmallSet {
    // Links 2 and 3 keep the writer's default next index, which the tests expect to load as the
    // end of a chain.
    std::vector<Script> scripts = std::vector<Script>(2);
    std::vector<Link> links = std::vector<Link>(4);
    std::vector<Sequence> sequences = std::vector<Sequence>(2);
    SmallSet() {
        links[0].next = 1;
        links[1].next = 2;
        // Links 0 and 2 keep the default script index, so links 0 and 3 resolve to different
        // scripts and a link-up that gave every link the same one would show.
        links[1].script = 1;
        links[3].script = 1;
        links[0].shotState = 4;
        links[3].shotState = 8;
        sequences[0].triggers.resize(2);
        // The triggers of all sequences load into one flat table: these two take entries 0 and 1,
        // and the single trigger of the second sequence takes entry 2.
        sequences[0].triggers[0].link = 0;
        sequences[0].triggers[0].event = 13;
        sequences[0].triggers[1].link = 3;
        sequences[0].triggers[1].event = 14;
        // The second sequence leaves its alternate unset, which must load as a pointer to itself
        // and not as null.
        sequences[0].alt = 1;
        sequences[1].triggers.resize(1);
        sequences[1].triggers[0].link = 3;
    }
};

TEST_F(CamDataTest, HandMadeScriptRecordLandsInItsFields) {
    // One 144-byte "CAMV" record written byte by byte from the record table.
    std::vector<uint8_t> b(144, 0);
    // Writes a float at a byte offset in little-endian order, so the record does not depend on the
    // camwriter helpers that the other tests use.
    auto f32 = [&b](size_t at, float v) { StoreLittle<float>(b.data() + at, v); };
    f32(0, 1.5f);     // position x
    f32(28, 7.0f);    // look-at w
    // Heights of 1 and 3 pass through the load adjustments unchanged: the minimum is above the 0.2
    // floor and the maximum above the minimum.
    f32(40, 1.0f);    // minimum height
    f32(44, 3.0f);    // maximum height
    f32(56, 0.5f);    // field of view at the start
    f32(88, 0.25f);   // roll
    // Four different bytes, so a wrong byte order cannot give the same value.
    StoreLittle<uint32_t>(b.data() + 92, 0x01020304u);
    b[96] = 1;        // dynamic
    b[99] = 7;        // position tracker
    b[103] = 9;       // shake pattern
    // The highest and the lowest bit are both set, so a copy that kept just 32 of the 64 bits
    // would lose one of them.
    StoreLittle<uint64_t>(b.data() + 104, 0x8000000000000001ull);
    StoreLittle<uint32_t>(b.data() + 120, 0x10u);
    StoreLittle<int32_t>(b.data() + 124, -3);
    f32(140, 2.5f);   // motion time
    DynamicCam_LoadCAMVfromStream(CamChunk(FourCC("CAMV"), b));
    // A fatal check, because the lines below read entry 0 of the table.
    ASSERT_EQ(M().m_NumScripts, 1);
    const CameraScript_t& s = M().m_pScripts[0];
    EXPECT_EQ(s.m_Position[0], 1.5f);
    EXPECT_EQ(s.m_LookAt[3], 7.0f);
    EXPECT_EQ(s.m_MinHeight, 1.0f);
    EXPECT_EQ(s.m_MaxHeight, 3.0f);
    EXPECT_EQ(s.m_FovStart, 0.5f);
    EXPECT_EQ(s.m_Roll, 0.25f);
    EXPECT_EQ(s.m_Flags, 0x01020304u);
    EXPECT_EQ(s.m_bDynamic, 1);
    EXPECT_EQ(s.m_PosTracking, 7);
    EXPECT_EQ(s.m_Value67, 9);
    EXPECT_EQ(s.m_FEMask, 0x8000000000000001ull);
    EXPECT_EQ(s.m_Flags78, 0x10u);
    EXPECT_EQ(s.m_CameraNumber, -3);
    EXPECT_EQ(s.m_MotionTime, 2.5f);
}

TEST_F(CamDataTest, ScriptLoadersAdjustHeightsBlurAndLens) {
    struct Case {
        float minH, maxH, blur;
        float wantMin, wantMax, wantBlur;
    } cases[] = {
        {0.1f, 0.15f, -1.0f, 0.2f, 0.2f, 0.0f},   // raised to 0.2, the maximum follows, blur at 0
        {1.0f, 0.5f, 0.3f, 1.0f, 1.0f, 0.3f},     // maximum below the minimum
        {1.0f, 5.0f, 0.7f, 1.0f, 5.0f, 0.49f},    // blur capped
        {1.0f, 5.0f, NAN, 1.0f, 5.0f, 0.0f},      // a blur that is no number counts as 0
    };
    std::vector<Script> scripts;
    for (const Case& c : cases) {
        Script s;
        s.minHeight = c.minH;
        s.maxHeight = c.maxH;
        s.blurA = c.blur;
        // The two fields of view differ so that the loaders can be told apart: the game loader
        // keeps 0.9 at the end, while the front-end loader replaces it with the 0.5 of the start.
        s.fovStart = 0.5f;
        s.fovEnd = 0.9f;
        scripts.push_back(s);
    }
    LoadScripts(scripts);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const CameraScript_t& s = M().m_pScripts[i];
        EXPECT_EQ(s.m_MinHeight, cases[i].wantMin);
        EXPECT_EQ(s.m_MaxHeight, cases[i].wantMax);
        EXPECT_EQ(s.m_BlurA, cases[i].wantBlur);
        EXPECT_EQ(s.m_FovEnd, 0.9f);
    }
    // The front end keeps one height and one field of view per script.
    DynamicCam_DeInit();
    // A filled table ignores a second chunk of its kind, so the manager is emptied and set up
    // again before the same scripts go through the front-end loader.
    DynamicCam_Init();
    DynamicCam_LoadCAMVfromStreamFE(CamChunk(FourCC("CAMV"), camwriter::WriteCamv(scripts)));
    for (int32_t i = 0; i < M().m_NumScripts; ++i) {
        // For the third case the file holds heights 1 and 5, and the maximum must come out equal
        // to the minimum.
        EXPECT_EQ(M().m_pScripts[i].m_MaxHeight, M().m_pScripts[i].m_MinHeight);
        EXPECT_EQ(M().m_pScripts[i].m_FovEnd, 0.5f);
    }
}

// The link-up, checked the same way for every chunk order.
void ExpectSmallSetLinked(const DynamicCamManager_t& m) {
    // These counts guard the indexing below. A fatal failure here leaves only this helper, so the
    // calling test still runs on.
    ASSERT_EQ(m.m_NumLinks, 4);
    ASSERT_EQ(m.m_NumSequences, 2);
    ASSERT_EQ(m.m_NumTriggers, 3);
    const CameraChainLink* l = m.m_pLinks;
    // Indices from the file must have become addresses inside the manager's own tables, hence the
    // comparison with the address of an entry.
    EXPECT_EQ(l[0].m_pNext, &l[1]);
    EXPECT_EQ(l[1].m_pNext, &l[2]);
    EXPECT_EQ(l[2].m_pNext, nullptr) << "a link naming itself ends its chain";
    EXPECT_EQ(l[3].m_pNext, nullptr);
    EXPECT_EQ(l[1].m_pPrev, &l[0]);
    EXPECT_EQ(l[0].m_pPrev, nullptr);
    EXPECT_EQ(l[0].m_bHasPrev, 0);
    EXPECT_EQ(l[2].m_bHasPrev, 1);
    EXPECT_EQ(l[0].m_pScript, &m.m_pScripts[0]);
    EXPECT_EQ(l[3].m_pScript, &m.m_pScripts[1]);
    // No names chunk is loaded with this set, so links and sequences must carry their default
    // names.
    EXPECT_STREQ(l[0].m_pName, "Dynamic Cam");
    const CameraSequence_t* q = m.m_pSequences;
    EXPECT_EQ(q[0].m_pTriggers, &m.m_pTriggers[0]);
    // The first sequence owns two triggers, so the second one's start at entry 2 of the shared
    // table.
    EXPECT_EQ(q[1].m_pTriggers, &m.m_pTriggers[2]);
    EXPECT_EQ(q[0].m_pTriggers[0].m_pLink, &l[0]);
    EXPECT_EQ(q[0].m_pTriggers[1].m_pLink, &l[3]);
    // Two triggers in different sequences may share one link; both point at link 3.
    EXPECT_EQ(q[1].m_pTriggers[0].m_pLink, &l[3]);
    EXPECT_EQ(q[0].m_pAltSequence, &q[1]);
    EXPECT_EQ(q[1].m_pAltSequence, &q[1]) << "none names the sequence itself";
    EXPECT_STREQ(q[0].m_pName, "Sequence");
}

TEST_F(CamDataTest, EveryChunkOrderLinksAsTheRequiredOne) {
    const SmallSet set;
    // The array must start sorted: next_permutation returns false once it wraps back to sorted
    // order, so the loop covers all six orders.
    int orders[3] = {0, 1, 2};  // scripts, links, sequences
    do {
        SCOPED_TRACE(testing::Message() << orders[0] << orders[1] << orders[2]);
        // Each order needs empty tables; otherwise the chunks of the first pass would stay and the
        // later ones would be ignored.
        DynamicCam_DeInit();
        DynamicCam_Init();
        for (int k : orders) {
            if (k == 0) LoadScripts(set.scripts);
            if (k == 1) LoadLinks(set.links);
            if (k == 2) LoadSequences(set.sequences);
        }
        ExpectSmallSetLinked(M());
    } while (std::next_permutation(orders, orders + 3));
    // An index into a table that has not arrived yet must wait for the link-up and must not be
    // counted as a problem.
    EXPECT_EQ(DynamicCam_Problems(), 0);
}

TEST_F(CamDataTest, ASecondChunkOfAKindChangesNothing) {
    SmallSet set;
    LoadScripts(set.scripts);
    LoadLinks(set.links);
    CameraChainLink* first = M().m_pLinks;
    // The second chunk has one link instead of four, so the count shows which chunk the table came
    // from, and the saved address shows that the table was not replaced.
    set.links.resize(1);
    LoadLinks(set.links);
    EXPECT_EQ(M().m_pLinks, first);
    EXPECT_EQ(M().m_NumLinks, 4);
}

TEST_F(CamDataTest, NextEventsThatNoSiblingAnswersBecomeNone) {
    Sequence q;
    for (uint8_t next : {12, 23, 14, 15, 30, 13}) {
        Trigger t;
        t.event = 14;  // every trigger answers event 14, none 15 or 13
        t.nextEvent = next;
        q.triggers.push_back(t);
    }
    LoadSequences({q});
    // The value 25 stands for no next event. Only the third trigger keeps its 14, since its
    // siblings answer that event; 12, 23, 15, 30 and 13 have no trigger and become 25.
    const uint8_t want[] = {25, 25, 14, 25, 25, 25};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(M().m_pTriggers[k].m_NextEvent, want[k]) << k;
}

TEST_F(CamDataTest, CourseMasksAndExclusionsFollowTheCourseTable) {
    // Data courses 0 and 1 swap places in the table, so an index used without translation would
    // name the wrong course.
    EXPECT_EQ(DynamicCam_TranslateCourseIndex(0), 1);
    EXPECT_EQ(DynamicCam_TranslateCourseIndex(1), 0);
    EXPECT_EQ(DynamicCam_TranslateCourseIndex(14), 2);
    EXPECT_EQ(DynamicCam_TranslateCourseIndex(9), 3);
    EXPECT_EQ(DynamicCam_TranslateCourseIndex(5), -1) << "a course the table lacks";
    EXPECT_EQ(DynamicCam_TranslateCourseIndex(20), -1);

    Sequence q;
    // Data courses 0, 1 and 5, bits 20 and 30 past the data courses, and the default bit.
    q.courseMask = 0x1u | 0x2u | 0x20u | (1u << 20) | (1u << 30) | 0x80000000u;
    Trigger t;
    t.Exclude(9, 17);  // table course 3, hole 17
    t.Exclude(0, 0);   // table course 1, hole 0
    t.Exclude(5, 3);   // a course the table lacks
    t.Exclude(21, 2);  // data courses 20 to 22 never translate
    q.triggers = {t};
    LoadSequences({q});
    // Data bit 0 becomes table bit 1 and data bit 1 becomes table bit 0. Bits 5, 20 and 30 have no
    // table course and are dropped, while the default bit 31 is no course and stays.
    EXPECT_EQ(M().m_pSequences[0].m_CourseMask, 0x80000000u | 0x2u | 0x1u);
    uint32_t want[13] = {};
    // The bit is table course times 18 plus hole. Course 3, hole 17 gives 71, which is word 2, bit
    // 7; course 1, hole 0 gives 18, which is word 0, bit 18. The exclusions for data courses 5 and
    // 21 must set nothing, so all 13 words are compared.
    for (int b : {3 * 18 + 17, 1 * 18 + 0}) want[b / 32] |= 1u << (b % 32);
    for (int w = 0; w < 13; ++w) EXPECT_EQ(M().m_pTriggers[0].m_ExcludeHoles[w], want[w]) << w;
}

TEST_F(CamDataTest, EmptyCamsLeavesNoSequenceToChoose) {
    LoadSequences({});
    // A null table means that no chunk has been taken yet, so an empty chunk must still leave a
    // table that is not null.
    ASSERT_NE(M().m_pSequences, nullptr) << "the table is filled, with nothing";
    EXPECT_EQ(M().m_NumSequences, 0);
    EXPECT_EQ(DynamicCam_ChooseSequence(0, 10.0f, 1, 2, 4, 1), nullptr);
    EXPECT_EQ(DynamicCam_ChoosePreFlightSequence(0, 1, 1), nullptr);
}

TEST_F(CamDataTest, BadCamsChunksAreRefusedAndLeaveTheTableForALaterOne) {
    const SmallSet set;
    // The chunk opens with two 32-bit counts, sequences and then triggers, and the sequence
    // records follow from byte 8. The cases below each damage a copy of these bytes.
    const std::vector<uint8_t> good = camwriter::WriteCams(set.sequences);
    std::vector<std::vector<uint8_t>> bad;
    bad.push_back(std::vector<uint8_t>(good.begin(), good.end() - 1));  // the last trigger cut short
    bad.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 6));  // no header
    {
        auto b = good;
        // The records claim 2 + 1 = 3 triggers, so a total of 4 contradicts them.
        StoreLittle<uint32_t>(b.data() + 4, 4);  // T does not add up
        bad.push_back(b);
    }
    {
        Sequence q;
        q.countOverride = 0x7FFFFFFF;  // far past the chunk
        bad.push_back(camwriter::WriteCams({q}));
    }
    {
        auto b = good;
        // Byte 32 of the first sequence record, after the 8-byte header. A negative count must not
        // be allowed to offset the others in the sum.
        StoreLittle<int32_t>(b.data() + 8 + 32, -1);  // a negative trigger count
        bad.push_back(b);
    }
    {
        auto b = good;
        // Multiplying this count by a record size in 32 bits would wrap to a different value, so a
        // size check must not rely on such a product.
        StoreLittle<uint32_t>(b.data(), 0xFFFFFFFFu);  // more sequences than the chunk holds
        bad.push_back(b);
    }
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        DiagCapture diag;
        // The count starts from 0 for every chunk, so each refusal must report exactly one
        // problem.
        DynamicCam_ResetProblems();
        DynamicCam_DeInit();
        DynamicCam_Init();
        DynamicCam_LoadCAMSfromStream(CamChunk(FourCC("CAMS"), bad[i]));
        // Both tables must stay null after a refusal, with nothing partly loaded left behind.
        EXPECT_EQ(M().m_pSequences, nullptr);
        EXPECT_EQ(M().m_pTriggers, nullptr);
        EXPECT_EQ(DynamicCam_Problems(), 1);
        EXPECT_TRUE(diag.contains("CAMS"));
    }
    // There is no new DeInit here on purpose: the good chunks go into the manager that has just
    // refused a bad one. Had the refusal marked the table as filled, this load would be ignored.
    LoadScripts(set.scripts);
    LoadLinks(set.links);
    LoadSequences(set.sequences);
    ExpectSmallSetLinked(M());
}

TEST_F(CamDataTest, IndicesOutsideTheirTablesLoadAsNone) {
    SmallSet set;
    set.links[0].next = 40;       // the chain ends
    // Script 2 and, below, link 4 are one past the last valid index, which tests the exact bound.
    set.links[1].script = 2;      // no such script: never chosen or run
    set.links[1].shotState = 6;
    set.sequences[0].alt = 9;     // the sequence itself
    set.sequences[1].triggers[0].link = 4;
    DiagCapture diag;
    // Sequences come before links and links before scripts, so no index can be checked when its
    // own chunk loads; the range checks have to work at the link-up.
    LoadSequences(set.sequences);
    LoadLinks(set.links);
    LoadScripts(set.scripts);
    LoadPairs({{"CLIP", 7, {0, 5, -1}, 2, 14}});
    const DynamicCamManager_t& m = M();
    EXPECT_EQ(m.m_pLinks[0].m_pNext, nullptr);
    EXPECT_EQ(m.m_pLinks[1].m_pScript, nullptr);
    // An alternate out of range falls back to the sequence itself, unlike the other references,
    // which become null.
    EXPECT_EQ(m.m_pSequences[0].m_pAltSequence, &m.m_pSequences[0]);
    EXPECT_EQ(m.m_pSequences[1].m_pTriggers[0].m_pLink, nullptr);
    EXPECT_EQ(m.m_pAnimPairs[0].m_pLink, nullptr);
    EXPECT_EQ(m.m_pAnimPairs[0].m_pSequence[0], &m.m_pSequences[0]);
    EXPECT_EQ(m.m_pAnimPairs[0].m_pSequence[1], nullptr);
    EXPECT_EQ(m.m_pAnimPairs[0].m_pPreferredSequence, nullptr);
    // One for each bad index: next 40, script 2, alternate 9, trigger link 4, and in the pair link
    // 7, sequence 5 and preferred sequence 2. The -1 in the pair means none and is not counted.
    EXPECT_EQ(DynamicCam_Problems(), 7);
    // A link without a script is never chosen.
    EXPECT_EQ(DynamicCam_ChooseScript(0, 6, nullptr), nullptr);
}

TEST_F(CamDataTest, AnimationPairsLoadNegativeIndicesAsNone) {
    SmallSet set;
    LoadScripts(set.scripts);
    LoadLinks(set.links);
    LoadSequences(set.sequences);
    // Any negative index means none, -7 as well as -1, and is no problem, unlike an index past the
    // end of a table.
    LoadPairs({{"SwingA", 3, {-1, 1, -7}, 0, 14}, {"SwingB", -1, {-1, -1, -1}, -1, 13}});
    const CameraAnimPair_t* p = M().m_pAnimPairs;
    EXPECT_EQ(p[0].m_pLink, &M().m_pLinks[3]);
    EXPECT_EQ(p[0].m_pSequence[0], nullptr);
    // The valid index stays in its own slot; the empty slots around it are not closed up.
    EXPECT_EQ(p[0].m_pSequence[1], &M().m_pSequences[1]);
    EXPECT_EQ(p[0].m_pSequence[2], nullptr);
    EXPECT_EQ(p[0].m_pPreferredSequence, &M().m_pSequences[0]);
    EXPECT_EQ(p[0].m_Kind, 14);
    EXPECT_EQ(p[1].m_pLink, nullptr);
    EXPECT_EQ(DynamicCam_Problems(), 0);
}

TEST_F(CamDataTest, NamesAttachOnlyWhenTheyFitTheTables) {
    SmallSet set;
    set.sequences.clear();
    // Front end: names before the links, one name of 40 characters.
    std::vector<std::string> names = {"Head", std::string(40, 'x'), "Third", "Fourth"};
    // The names arrive first and must be kept until the links are there to be counted against
    // them.
    DynamicCam_LoadCAMNfromStreamFE(CamChunk(FourCC("CAMN"), camwriter::WriteCamn(names)));
    DynamicCam_LoadCAMVfromStreamFE(CamChunk(FourCC("CAMV"), camwriter::WriteCamv(set.scripts)));
    LoadLinks(set.links);
    EXPECT_STREQ(M().m_pLinks[0].m_pName, "Head");
    // 31 characters and the terminator fill the 32 bytes.
    EXPECT_EQ(std::string(M().m_pLinks[1].m_pName), std::string(31, 'x')) << "ended within its 32 bytes";
    EXPECT_STREQ(M().m_pLinks[3].m_pName, "Fourth");

    DynamicCam_DeInit();
    DynamicCam_Init();
    names.pop_back();
    // This time the links come first, so the check of the counts runs when the names arrive.
    LoadLinks(set.links);
    DynamicCam_LoadCAMNfromStreamFE(CamChunk(FourCC("CAMN"), camwriter::WriteCamn(names)));
    EXPECT_NE(M().m_pNames, nullptr) << "kept";
    // Names attach all together or not at all: link 0 keeps the default although a name for it was
    // loaded.
    EXPECT_STREQ(M().m_pLinks[0].m_pName, "Dynamic Cam") << "three names for four links";
}

TEST_F(CamDataTest, DeInitForgetsEveryControllerReferenceIntoTheTables) {
    const SmallSet set;
    LoadScripts(set.scripts);
    LoadLinks(set.links);
    LoadSequences(set.sequences);
    CameraController_Init();
    CameraController_t& cc = gViewControllers[1].sCameraController;
    CameraController_InitOneCamera(&cc);
    CameraChainLink* l = M().m_pLinks;
    // From here on, references into the link and sequence tables are planted in the controller and
    // in the golf camera manager. DeInit gives up those tables, so any reference left behind would
    // dangle.
    cc.m_Settings.m_pCurLink = &l[0];
    cc.m_Settings.m_pNextLink = &l[1];
    cc.m_Settings.m_pEventLink = &l[2];
    cc.m_Settings.m_pChosenLink = &l[3];
    cc.m_ScratchLink.m_pNext = &l[1];
    cc.m_pSequence = &M().m_pSequences[0];
    cc.m_pSwingLink = &l[0];
    gGolfCamManager->m_GenLink[0].m_pNext = &l[2];
    cc.m_pPrevSequence = nullptr;
    // This one points at a link inside the controller itself. DeInit must go by where a pointer
    // leads and not clear every link field.
    cc.m_Settings.m_pRecordLink = &cc.m_ScratchLink;
    DynamicCam_DeInit();
    EXPECT_EQ(cc.m_Settings.m_pCurLink, nullptr);
    EXPECT_EQ(cc.m_Settings.m_pNextLink, nullptr);
    EXPECT_EQ(cc.m_Settings.m_pEventLink, nullptr);
    EXPECT_EQ(cc.m_Settings.m_pChosenLink, nullptr);
    EXPECT_EQ(cc.m_ScratchLink.m_pNext, nullptr);
    EXPECT_EQ(cc.m_pSequence, nullptr);
    EXPECT_EQ(cc.m_pSwingLink, nullptr);
    EXPECT_EQ(gGolfCamManager->m_GenLink[0].m_pNext, nullptr);
    EXPECT_EQ(cc.m_Settings.m_pRecordLink, &cc.m_ScratchLink) << "the controller's own link stays";
    CameraController_DeInit();
    // The controller is part of a global array and outlives this test, so it is set up again
    // instead of keeping the values written above.
    CameraController_InitOneCamera(&cc);
    DynamicCam_Init();
}

}  // namespace
