// Banks and patches: the tag language, timbre defaults and refusals, the bank table, patch play with
// key and velocity ranges, key groups and user data.
#include "tests/sound/SoundFixture.h"
#include <functional>
#include <set>

#include "platform/base/Endian.h"
#include "tests/support/DiagCapture.h"

namespace {

// Each record is a tag byte, a length byte and that many value bytes, highest first. A short value
// is extended from its top bit, so 80 00 00 in three bytes reads as -8388608. In the last case the
// two 252 bytes carry no length and must be skipped before tag 5 is returned.
TEST(SoundTags, ValuesAreBigEndianAndSignExtended) {
    struct Case {
        std::vector<uint8_t> bytes;
        int32_t value;
    } cases[] = {
        {{5, 4, 0x80, 0x00, 0x00, 0x00}, INT32_MIN},
        {{5, 2, 0x80, 0x00}, -32768},
        {{5, 3, 0x80, 0x00, 0x00}, -8388608},
        {{5, 1, 0x80}, -128},
        {{5, 2, 0x12, 0x34}, 0x1234},
        {{252, 252, 5, 1, 0x7F}, 127},
    };
    for (const Case& c : cases) {
        SNDTAGCURSOR cur{c.bytes.data(), c.bytes.data() + c.bytes.size()};
        SNDTAG t{};
        ASSERT_TRUE(SNDI_gettag(&cur, &t));
        EXPECT_EQ(t.tag, 5);
        EXPECT_EQ(t.value, c.value);
    }
}

// The bytes split into tag 6 with value 42, then tag 143 whose length byte 255 announces a
// four-byte length of 5. Five data bytes follow, then 253 and 254, which have no length, and at
// last a cut-off tag 9.
TEST(SoundTags, ALongTagKeepsThePreviousValueAndReadingStopsAtTheEnd) {
    std::vector<uint8_t> b = {6, 1, 42, 143, 255, 0, 0, 0, 5, 1, 2, 3, 4, 5, 253, 254, 9, 4, 1};
    SNDTAGCURSOR cur{b.data(), b.data() + b.size()};
    // One SNDTAG is used for all the reads, because the long tag leaves the value field as the
    // read before it had set it.
    SNDTAG t{};
    ASSERT_TRUE(SNDI_gettag(&cur, &t));
    ASSERT_TRUE(SNDI_gettag(&cur, &t));
    EXPECT_EQ(t.tag, 143);
    EXPECT_EQ(t.length, 5u);
    EXPECT_EQ(t.value, 42);
    ASSERT_TRUE(SNDI_gettag(&cur, &t));
    // Getting 253 here shows that the cursor moved past all five data bytes of the long tag.
    EXPECT_EQ(t.tag, 253);
    ASSERT_TRUE(SNDI_gettag(&cur, &t));
    EXPECT_EQ(t.tag, 254);
    EXPECT_FALSE(SNDI_gettag(&cur, &t));  // a 4-byte tag with one byte left
    EXPECT_EQ(t.tag, -1);
}

TEST(SoundPlayOptions, DefaultsAndTimeMultiplierBounds) {
    SNDPLAYOPTS o;
    SNDplaysetdef(&o);
    EXPECT_EQ(o.volume, 127);
    EXPECT_EQ(o.pitchBend, 64);
    EXPECT_EQ(o.key, 60);
    EXPECT_EQ(o.pitchMult, 4096);
    EXPECT_EQ(o.lowpass, -1);
    // Values out of range are pulled to the nearest bound in place, 1000 to 2048 and 9000 to 8192,
    // and the options are not refused.
    o.timeMult = 1000;
    SNDI_checkplayopts(&o);
    EXPECT_EQ(o.timeMult, 2048);
    o.timeMult = 9000;
    SNDI_checkplayopts(&o);
    EXPECT_EQ(o.timeMult, 8192);
}

using SoundBank = SoundTest;

TEST_F(SoundBank, RemovingEveryBankFromAnEmptyTableSucceeds) {
    Start();
    // -1 asks for every bank and succeeds with nothing to remove, whereas naming one bank that is
    // not there is an error.
    EXPECT_EQ(SNDbankremove(-1), 0);
    EXPECT_EQ(SNDbankremove(3), SNDERR_BADHANDLE);
}

// The first two cases sit on the lower and upper bounds of both ranges. Each of the others is one
// step outside a single bound, so a wrong comparison fails exactly one case.
TEST_F(SoundBank, KeyAndVelocityRangesIncludeTheirBounds) {
    Start();
    SoundTimbre t = Pcm(32000);
    t.keyLow = 50, t.keyHigh = 60, t.velLow = 100, t.velHigh = 110;
    const int32_t slot = AddBank(One(t));
    ASSERT_EQ(slot, 0);
    SNDPLAYOPTS o;
    SNDplaysetdef(&o);
    struct Case {
        int key, velocity;
        bool plays;
    } cases[] = {{50, 100, true},  {60, 110, true}, {49, 105, false},
                 {61, 105, false}, {55, 99, false}, {55, 111, false}};
    for (const Case& c : cases) {
        o.key = static_cast<uint8_t>(c.key);
        o.velocity = static_cast<uint8_t>(c.velocity);
        const int32_t h = Play(slot, 0, &o);
        if (c.plays) {
            EXPECT_GE(h, 0) << c.key << " " << c.velocity;
            // These tests call SNDstop inside the critical section. Each sound is stopped at once,
            // so the voice check after the loop sees only voices that were leaked.
            SNDSYS_entercritical();
            SNDstop(h);
            SNDSYS_leavecritical();
        } else {
            // The patch exists but none of its timbres accepts the key or velocity, so the result
            // is "no slot" and not "bad handle".
            EXPECT_EQ(h, SNDERR_NOSLOT) << c.key << " " << c.velocity;
        }
    }
    // A refused play must not leave a voice behind in a started state.
    for (int v = 0; v < sndgs.totalVoices; ++v) EXPECT_EQ(sndgs.voices[v].state, 0) << v;
    // The bank has only patch 0, and no bank was added in slot 5. Both count as bad handles.
    EXPECT_EQ(Play(slot, 1), SNDERR_BADHANDLE);
    EXPECT_EQ(Play(5, 0), SNDERR_BADHANDLE);
}

TEST_F(SoundBank, BadPatchesAndTimbresAreRefusedWithADiagnostic) {
    Start();
    SoundTimbre seven = Pcm(100);
    // The extra tag 130 carries the channel count, here one byte with the value 7.
    seven.extraTags = {130, 1, 7};  // seven channels
    std::vector<SoundPatch> patches = {SoundPatch{{seven}}, SoundPatch{{Pcm(100)}}};
    std::string error;
    std::vector<uint8_t> bytes = SoundBankWrite(patches, &error);
    ASSERT_FALSE(bytes.empty());
    // Patch 1's offset points past the bank header: an empty slot.
    StoreBig<int32_t>(bytes.data() + 24, 0x100000);
    DiagCapture diag;
    const int32_t slot = AddBytes(bytes);
    // The two refusals differ: patch 0 is present but its only timbre cannot be played, while
    // patch 1 counts as not there at all.
    EXPECT_EQ(Play(slot, 0), SNDERR_NOSLOT);
    EXPECT_TRUE(diag.contains("7 channels"));
    EXPECT_EQ(Play(slot, 1), SNDERR_BADHANDLE);
    EXPECT_TRUE(diag.contains("outside the bank header"));
}

TEST_F(SoundBank, SampleDataMustLieInsideTheBankBlock) {
    std::string error;
    SoundTimbre stereo = Pcm(100);
    stereo.channels.push_back(stereo.channels[0]);
    const std::vector<uint8_t> good = SoundBankWrite(One(stereo), &error);
    ASSERT_FALSE(good.empty()) << error;
    const uint32_t size = static_cast<uint32_t>(good.size());
    // The untouched bank must pass first, so that each refusal below can be put down to its change
    // alone.
    EXPECT_TRUE(SNDBANKI_sampledatafits(good.data(), size));

    // The offset tag's value sits in the 4 bytes before the given tag's data; find them by value.
    auto offsetAt = [&](const std::vector<uint8_t>& b, int channel) -> size_t {
        const uint8_t tag = channel == 0 ? 136 : 137;
        // Tag, length and value take six bytes, so the bound keeps both the match and the later
        // four-byte write inside the block.
        for (size_t i = 20; i + 6 <= b.size(); ++i)
            if (b[i] == tag && b[i + 1] == 4) return i + 2;
        return 0;
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        // The bytes stay in memory; only the size told to the check gets smaller.
        uint32_t cut;  // bytes taken off the block's end
    } cases[] = {
        {"block cut inside the second channel", [](std::vector<uint8_t>&) {}, 100},
        {"first offset past the end",
         [&](std::vector<uint8_t>& b) { StoreBig<int32_t>(b.data() + offsetAt(b, 0), 0x7FFFFF00); }, 0},
        {"negative offset", [&](std::vector<uint8_t>& b) { StoreBig<int32_t>(b.data() + offsetAt(b, 1), -64); },
         0},
        {"second channel's own offset runs over the end",
         [&](std::vector<uint8_t>& b) {
             // The channel starts inside the block, 100 bytes before its end, but needs more than
             // that. Checking the start alone would miss it.
             StoreBig<int32_t>(b.data() + offsetAt(b, 1), static_cast<int32_t>(b.size()) - 100);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> b = good;
        // A result of 0 would send the first-channel change to the start of the block, so the test
        // stops here instead.
        ASSERT_NE(offsetAt(b, 0), 0u);
        c.change(b);
        DiagCapture diag;
        EXPECT_FALSE(SNDBANKI_sampledatafits(b.data(), static_cast<uint32_t>(b.size()) - c.cut));
        EXPECT_TRUE(diag.contains("runs outside"));
    }
}

TEST_F(SoundBank, TagsRunningPastTheHeaderStopThePatch) {
    Start();
    std::string error;
    std::vector<uint8_t> bytes = SoundBankWrite(One(Pcm(100)), &error);
    // Cut the header inside the timbre's tags.
    StoreBig<uint32_t>(bytes.data() + 12, 30);
    DiagCapture diag;
    const int32_t slot = AddBytes(bytes);
    EXPECT_EQ(Play(slot, 0), SNDERR_NOSLOT);
    EXPECT_TRUE(diag.contains("run past the bank header"));
}

TEST_F(SoundBank, ATimbreWithoutAnEnvelopeHoldsFullLevel) {
    Start();
    const int32_t slot = AddBank(One(Pcm(32000 * 2)));
    const int32_t h = Play(slot, 0);
    ASSERT_GE(h, 0);
    Ms(500);
    SNDSYS_entercritical();
    EXPECT_EQ(SNDCTRL_getprogvol(h), 127);
    // A missing envelope is given one stage of its own, which is why the level is still 127 after
    // 500 ms.
    EXPECT_EQ(Voice(h).stageCount, 1);
    // h + 256 has the same low byte as the live handle, so the upper bits must be compared as well
    // for it to be refused.
    EXPECT_EQ(SNDCTRL_getprogvol(h + 256), SNDERR_BADHANDLE);
    SNDSYS_leavecritical();
}

TEST_F(SoundBank, ModulationStartsAreRandomWithinTheirOwnStepCountsAndEmptyTablesAreAbsent) {
    Start();
    SoundTimbre t = Pcm(32000);
    // A volume-modulation table of 3 steps with a random start, and a pitch table of 0 steps.
    std::vector<uint8_t> tags = {29, 4, 0, 0, 0, 0, 30, 1, 3, 31, 1, 1,
                                 32, 4, 0, 0, 0, 0, 33, 1, 0, 35, 1, 1};
    // Tag 29's table: three bytes right after its own data (offset 0 points at its own four bytes).
    t.extraTags = tags;
    const int32_t slot = AddBank(One(t));
    std::set<int> steps;
    // If the three starts are equally likely, thirty plays all landing on one step has a chance of
    // 3 to the power of -29. The check for more than one step is therefore not a matter of luck.
    for (int i = 0; i < 30; ++i) {
        const int32_t h = Play(slot, 0);
        ASSERT_GE(h, 0);
        EXPECT_LT(Voice(h).volModStep, 3);
        steps.insert(Voice(h).volModStep);
        // The pitch table has an offset and a random start but zero steps, so there is no step to
        // pick and the voice must hold no table.
        EXPECT_EQ(Voice(h).pitchMod.get(), nullptr);
        SNDSYS_entercritical();
        SNDstop(h);
        SNDSYS_leavecritical();
    }
    EXPECT_GT(steps.size(), 1u);
}

TEST_F(SoundBank, UserDataIsReportedOnAddPlayAndRemoveAndCappedAtFour) {
    Start();
    // The client is a plain function pointer, so the lambda cannot capture. A static can be
    // reached without a capture, but it outlives the test and has to be cleared for repeated runs.
    static std::vector<std::pair<int, int>> seen;  // kind, first byte
    seen.clear();
    const SNDUSERDATACLIENT client = [](const SNDUSERDATA* u) { seen.emplace_back(u->kind, u->pointer[0]); };
    ASSERT_TRUE(SNDBANK_adduserdataclient(client));
    SoundTimbre t = Pcm(32000);
    // Five blocks are written with first bytes 1 to 5. The fifth is dropped, and the four that are
    // kept are reported last to first.
    for (uint8_t i = 1; i <= 5; ++i) t.userData.push_back({i});
    const int32_t slot = AddBank(One(t));
    const int32_t h = Play(slot, 0);
    ASSERT_GE(h, 0);
    // Removing the bank also ends the sound that is still playing from it, as the next check
    // shows.
    EXPECT_EQ(SNDbankremove(slot), 0);
    EXPECT_TRUE(SNDover(h));
    // The client is taken out before the test ends, so that later banks no longer report to it.
    SNDBANK_removeuserdataclient(client);
    // Kind 0 is reported on add, 1 on play and 2 on removal.
    const std::vector<std::pair<int, int>> want = {{0, 4}, {0, 3}, {0, 2}, {0, 1}, {1, 4}, {1, 3},
                                                   {1, 2}, {1, 1}, {2, 4}, {2, 3}, {2, 2}, {2, 1}};
    EXPECT_EQ(seen, want);
}

// Both timbres match the default key and velocity, so one Play starts two voices. They share a
// nonzero key, one of them is the leader, and the returned handle is the leader's.
TEST_F(SoundBank, ATwoTimbrePatchPlaysAsOneGroupLedByItsLastVoice) {
    Start();
    SoundPatch p{{Pcm(32000, 4000), Pcm(32000, 6000)}};
    const int32_t slot = AddBank({p});
    const int32_t h = Play(slot, 0);
    ASSERT_GE(h, 0);
    int members = 0, leaders = 0;
    for (int v = 0; v < sndgs.totalVoices; ++v) {
        const CHANPUB& c = sndgs.voices[v];
        if (c.state == 0) continue;
        ++members;
        EXPECT_EQ(c.key, Voice(h).key);
        leaders += c.leader;
    }
    EXPECT_EQ(members, 2);
    EXPECT_EQ(leaders, 1);
    EXPECT_EQ(Voice(h).leader, 1);
    EXPECT_NE(Voice(h).key, 0);
    SNDSYS_entercritical();
    // Stopping through the leader's handle must end the whole group, so no voice may stay active
    // afterwards.
    SNDstop(h);
    SNDSYS_leavecritical();
    for (int v = 0; v < sndgs.totalVoices; ++v) EXPECT_EQ(sndgs.voices[v].state, 0) << v;
}

TEST_F(SoundBank, AReleaseStagePastTheEnvelopeStopsTheSoundOnRelease) {
    Start();
    SoundTimbre t = Pcm(32000 * 2);
    // Stage 0 holds full level until release, and stage 1 then fades to 0 over 50 counts. Release
    // stage 1 is the last valid index for two stages.
    t.envelope = {{-1, 127}, {50, 0}};
    t.releaseStage = 1;
    std::vector<SoundPatch> patches = One(t);
    patches.push_back(patches[0]);
    std::string error;
    std::vector<uint8_t> bytes = SoundBankWrite(patches, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    // In the second patch, the release stage tag (8) says stage 2 of 2.
    const uint8_t* p1 = bytes.data() + 24 + LoadBig<int32_t>(bytes.data() + 24);
    // The walk starts after the first four bytes of the patch and steps over whole records, two
    // bytes plus the length, so a data byte of 8 is not taken for the tag.
    uint8_t* rel = const_cast<uint8_t*>(p1) + 4;
    while (!(rel[0] == 8 && rel[1] == 1)) rel += 2 + rel[1];
    rel[2] = 2;
    const int32_t slot = AddBytes(bytes);
    const int32_t good = Play(slot, 0);
    const int32_t bad = Play(slot, 1);
    ASSERT_GE(good, 0);
    ASSERT_GE(bad, 0);
    SNDSYS_entercritical();
    SNDrelease(good);
    SNDrelease(bad);
    // The good sound moves on to its fade with all 50 counts left. The other has no stage to go to
    // and is over at once, before any time passes.
    EXPECT_EQ(Voice(good).stage, 1);
    EXPECT_EQ(Voice(good).envCount, 50);
    EXPECT_EQ(SNDover(bad), 1);
    SNDSYS_leavecritical();
    // 700 ms covers the 50 counts as long as one count lasts less than 14 ms.
    Ms(700);
    SNDSYS_entercritical();
    EXPECT_EQ(SNDover(good), 1);  // the release stage ran out
    SNDSYS_leavecritical();
}

}  // namespace
