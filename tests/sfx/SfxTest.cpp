// The effect framework over writer-made definitions: creation and its visibility and detail tests, the
// time line of running sequences, containers and visual entities, chunk parsing and its refusals,
// parameter blocks, 'sfxd' names, globals and local-global slots, messages and the Template type.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/Heap.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/SfxFixture.h"

namespace {

using namespace sfx_fixture;

// Each test builds a definition in memory, passes it to Load, calls PostLoad, and only then looks
// it up with Find or starts it with CreateAt. Time moves only when a test calls
// SFXSequencer_Update or a whole SX_vSimulate pass, so the steps in seconds decide what has
// started, ended or been freed. Results are read from two places: the flags and pointers of the
// sequencer, its events and its container, and the counters and message lists of the shared
// recorder gRec. Some tests set flags, detail levels or heap pressure by hand to reach a state
// directly.
class Sfx : public ::testing::Test {
protected:
    Module fx;
};

// ---- creation ----------------------------------------------------------------------------------------

TEST_F(Sfx, CreationDetailLevelFollowsTheProjectedSize) {
    // The level falls as the size grows: 0.05 is the smallest visible size and gives 9, while 0.5
    // and above give 0. Halfway, at 0.275, half of 9 is 4.5 and the fraction is dropped, which
    // gives 4.
    struct Case {
        float radius;
        bool visible;
        uint8_t level;
    };
    // Camera scale 1 at distance 1: the projected size is the radius.
    const Case cases[] = {{0.04f, false, 0}, {0.05f, true, 9}, {0.275f, true, 4}, {0.5f, true, 0}, {2.0f, true, 0}};
    for (const Case& c : cases) {
        auto d = RecDefinition("Sized");
        d.radius = c.radius;
        // Each case loads the same name with another radius, so the module restarts first;
        // otherwise the lookup could meet the definition of an earlier case.
        SX_vCloseModule();
        SX_vInitModule();
        fx.Load(d);
        fx.PostLoad();
        TSFXSequencer* s = Module::CreateAt("Sized", 1.0f);
        EXPECT_EQ(s != nullptr, c.visible) << c.radius;
        if (s) {
            EXPECT_EQ(s->ucDetail, c.level) << c.radius;
        }
    }
}

TEST_F(Sfx, ADeadTypeOnlyShowsUpAtLevelZeroAndMakesNoInstance) {
    auto d = RecDefinition("Dead");
    d.channels[0].type = 3;  // "UNUSED Explosive Force Effect": maximum level 0
    fx.Load(d);
    fx.PostLoad();
    // At this distance a radius of 1 projects to 0.3, well above the visibility floor of 0.05, so
    // the null comes from the detail level and not from the size test.
    EXPECT_EQ(Module::CreateAt("Dead", 1.0f / 0.3f), nullptr);  // level 3
    TSFXSequencer* s = Module::CreateAt("Dead", 1.0f);            // size 1: level 0
    ASSERT_NE(s, nullptr);
    gg.frameTime = 0.1f;
    SFXSequencer_Update(s, 0.1f);
    // The sequencer exists and has been stepped past the channel's start, yet the event stays
    // empty. Code that walks Events has to expect a null spEffect.
    EXPECT_EQ(s->Events[0].spEffect.get(), nullptr);
}

TEST_F(Sfx, ASecondSequenceOfAnOwnerStopsTheFirstUnlessKept) {
    fx.Load(RecDefinition("Twice"));
    fx.PostLoad();
    // The third argument is the owner. Both calls pass 7, and that match is what makes the second
    // call stop the first sequence; the stopped one is still there to be read afterwards.
    TSFXSequencer* a = Module::CreateAt("Twice", 1.0f, 7);
    TSFXSequencer* b = Module::CreateAt("Twice", 1.0f, 7);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->uiFlags & SFX_STOPPED);
    EXPECT_FALSE(b->uiFlags & SFX_STOPPED);
    TSFXSequencer* c = Module::CreateAt("Twice", 1.0f, 7, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(b->uiFlags & SFX_STOPPED) << "keep-existing leaves the first running";
    TSFXSequencer* d = Module::CreateAt("Twice", 1.0f);
    TSFXSequencer* e = Module::CreateAt("Twice", 1.0f);
    ASSERT_TRUE(d && e);
    EXPECT_FALSE(d->uiFlags & SFX_STOPPED) << "no owner: nothing is stopped";
}

TEST_F(Sfx, AContainerEffectReturnsWhatItsContainerStarted) {
    gRec.filter = 1;  // every channel needs a container
    fx.Load(RecDefinition("Mist"));
    fx.PostLoad();
    ASSERT_TRUE(Module::Find("Mist")->flags.get() & SFX_CONTAINER_EFFECT);
    TSFXContainerS* container = nullptr;
    TUnion128 name = Module::Name("Mist");
    const float ahead[4] = {0, 0, 1, 1}, behind[4] = {0, 0, -5, 1};
    // The last argument receives the container and the return value is the sequencer it started.
    // The two point at each other, which the checks below follow in both directions.
    TSFXSequencer* s = SFXHub_CreateSFX_FromID(&name, 3, ahead, nullptr, nullptr, nullptr, 0, 0, nullptr, &container);
    ASSERT_NE(container, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(container->spSequencer.get(), s);
    EXPECT_EQ(s->spContainer.get(), container);
    // Out of view: the container waits and nothing runs yet.
    TSFXSequencer* t = SFXHub_CreateSFX_FromID(&name, 4, behind, nullptr, nullptr, nullptr, 0, 0, nullptr, &container);
    EXPECT_EQ(t, nullptr);
    ASSERT_NE(container, nullptr);
    EXPECT_TRUE(container->uiFlags & SFXC_NOT_STARTED);
    // The same name and owner again: no second container.
    SFXHub_CreateSFX_FromID(&name, 4, behind, nullptr, nullptr, nullptr, 0, 0, nullptr, &container);
    // The variable still held the container of the previous call, so this also shows that the call
    // overwrites it with null when it makes none.
    EXPECT_EQ(container, nullptr);
}

TEST_F(Sfx, AFullHeapRefusesQuietly) {
    fx.Load(RecDefinition("Full"));
    fx.PostLoad();
    // Taking 256-byte blocks until none is left can still leave smaller gaps. That is enough to
    // refuse the sequencer, and creation must answer with null.
    std::vector<void*> blocks;
    while (void* b = SFX_HeapAlloc(256, 16)) blocks.push_back(b);
    EXPECT_EQ(Module::CreateAt("Full", 1.0f), nullptr);
    for (void* b : blocks) SFX_HeapFree(b);
    // A sequencer fits but its instance does not: the channel simply shows nothing.
    TSFXSequencer* s = Module::CreateAt("Full", 1.0f);
    ASSERT_NE(s, nullptr);
    // The pointers were freed above but are still in the vector. Without this clear the last loop
    // would free them a second time.
    blocks.clear();
    while (void* b = SFX_HeapAlloc(64, 16)) blocks.push_back(b);
    // The sequencer was made while there was room, and the heap was then filled down to 64-byte
    // blocks. The instance is allocated only in this update, so this is where the shortage is met.
    SFXSequencer_Update(s, 0.1f);
    EXPECT_EQ(s->Events[0].spEffect.get(), nullptr);
    for (void* b : blocks) SFX_HeapFree(b);
}

TEST_F(Sfx, TheHeapIsFiftyPacketsOfAKilobyte) {
    unsigned long largest = 0;
    // Fifty packets of 1,024 bytes are 51,200. The figure is read before the test loads anything,
    // so a definition or sequencer created earlier would lower it.
    EXPECT_EQ(HE_uiGetHeapAvailableMemory(gpHeap, &largest), 51200u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(gpHeapMem) % 64, 0u);
}

// ---- globals, local globals, messages --------------------------------------------------------------------

TEST_F(Sfx, TheGlobalsRegistryStopsAtIndexNineteen) {
    TUnion128 zero{};
    EXPECT_EQ(SFXHub_Global_Register(&zero), nullptr);
    TUnion128 first = Module::Name("g0");
    SFXGlobalS* g0 = SFXHub_Global_Register(&first);
    ASSERT_NE(g0, nullptr);
    EXPECT_EQ(SFXHub_Global_Register(&first), g0);
    // Registering a name that is already present returns the same entry and raises its count, from
    // 1 to 2 here, so one name never takes two places.
    EXPECT_EQ(g0->sRefCount, 2);
    // With g0 already in place, g1 to g19 bring the registry to twenty entries, indices 0 to 19,
    // and the last of them must still be accepted.
    for (int i = 1; i < 20; ++i) {
        std::string n = std::string("g").append(std::to_string(i));
        TUnion128 h = Module::Name(n.c_str());
        EXPECT_NE(SFXHub_Global_Register(&h), nullptr) << i;
    }
    EXPECT_EQ(giLastValidGlobal, 19);
    EXPECT_EQ(SFXHub_Global_Register(&first), nullptr) << "refused even for a name already present";
}

TEST_F(Sfx, LocalGlobalSlotsPatchToConstantsOrChannels) {
    fx.Load(RecDefinition("Slots", 2));
    fx.PostLoad();
    TSFXSequencerParamS* d = Module::Find("Slots");
    // Three slots of 16 bytes each, at offsets 0, 16 and 32. An unpatched slot holds a 16-byte
    // name; a patched one holds a big-endian kind in its first four bytes and the value in the
    // next four.
    uint8_t block[48] = {};
    TUnion128 half = Module::Name("0.5"), speed = Module::Name(" speed"), empty{};
    std::memcpy(block, &half, 16);
    std::memcpy(block + 16, &speed, 16);
    std::memcpy(block + 32, &empty, 16);
    int32_t offsets[3] = {0, 16, 32};
    gRec.handleMessages = 0;
    // A name that reads as a number needs no channel, so the first slot becomes the constant 0.5
    // even though the recorder handles no messages in this pass.
    SFXHub_PatchLocalGlobals(d, reinterpret_cast<char*>(block), offsets, 3);
    EXPECT_EQ(LoadBig<uint32_t>(block), SFX_SLOT_CONSTANT);
    EXPECT_FLOAT_EQ(LoadBig<float>(block + 4), 0.5f);
    EXPECT_EQ(std::memcmp(block + 16, &speed, 16), 0) << "no channel knows the name";
    gRec.handleMessages = 1;
    // Slots left unresolved keep their names, so a later pass can still patch them once a channel
    // answers.
    SFXHub_PatchLocalGlobals(d, reinterpret_cast<char*>(block), offsets, 3);
    EXPECT_EQ(LoadBig<uint32_t>(block + 16), SFX_SLOT_CHANNEL);
    // Both channels are of the same type and could answer; the slot stores index 0, the first of
    // them.
    EXPECT_EQ(LoadBig<int32_t>(block + 20), 0);
    EXPECT_EQ(std::memcmp(block + 32, &empty, 16), 0);
}

// Message 0x13 makes the backup, 0x12 uses it and 0x14 drops it. Sent without a backup, 0x12 and
// 0x14 return 0 and no channel hears of them.
TEST_F(Sfx, BackupMessagesNeedABackup) {
    fx.Load(RecDefinition("Backup"));
    fx.PostLoad();
    TSFXSequencerParamS* d = Module::Find("Backup");
    gRec.messages.clear();
    EXPECT_EQ(SFXSequencerInit_ProcessMessage(d, 0x12, 1, 0, -1), 0u);
    EXPECT_EQ(SFXSequencerInit_ProcessMessage(d, 0x14, 1, 0, -1), 0u);
    EXPECT_TRUE(gRec.messages.empty());
    EXPECT_EQ(SFXSequencerInit_ProcessMessage(d, 0x13, 0, 0, -1), 1u);
    ASSERT_NE(d->backup.get(), nullptr);
    EXPECT_EQ(SFXSequencerInit_ProcessMessage(d, 0x12, 5, 0, -1), 1u);
    // The second message argument that reaches the channel is the address of the backup's copy of
    // its parameter block, so the backup has to outlive the call.
    EXPECT_EQ(gRec.messageB.back(), reinterpret_cast<uintptr_t>(d->backup->channels[0].effect.get()));
    EXPECT_EQ(SFXSequencerInit_ProcessMessage(d, 0x14, 0, 0, -1), 1u);
    EXPECT_EQ(d->backup.get(), nullptr);
    // A backup that cannot be made leaves none.
    std::vector<void*> blocks;
    while (void* b = SFX_HeapAlloc(64, 16)) blocks.push_back(b);
    EXPECT_EQ(SFXSequencerInit_ProcessMessage(d, 0x13, 0, 0, -1), 0u);
    EXPECT_EQ(d->backup.get(), nullptr);
    for (void* b : blocks) SFX_HeapFree(b);
}

// ---- the time line ---------------------------------------------------------------------------------------

TEST_F(Sfx, AChannelAtZeroNeedsAPositiveStepAndRetriggerResetsEveryUpdate) {
    auto d = RecDefinition("Line", 2);
    d.channels[1].flags = SFXCH_RETRIGGER;
    d.duration = 10.0f;
    fx.Load(d);
    fx.PostLoad();
    TSFXSequencer* s = Module::CreateAt("Line", 1.0f);
    ASSERT_NE(s, nullptr);
    // The channel starts at time 0, and a step of 0 does not pass that start, so nothing is made.
    // The next update of 0.1 makes both channels.
    SFXSequencer_Update(s, 0.0f);
    EXPECT_EQ(gRec.made, 0);
    SFXSequencer_Update(s, 0.1f);
    EXPECT_EQ(gRec.made, 2);
    for (int i = 0; i < 3; ++i) SFXSequencer_Update(s, 0.1f);
    // Four updates have had a positive step, but the first one made the instance and did not reset
    // it, which leaves three resets.
    EXPECT_EQ(gRec.resets, 3) << "only the re-trigger channel is reset";
    SFXSequencer_Stop(s, 0);
    SFXSequencer_Update(s, 0.1f);
    EXPECT_EQ(gRec.resets, 3);
    // Stopping reaches both instances once, and the re-trigger channel is no longer reset in the
    // update that follows.
    EXPECT_EQ(gRec.stops, 2);
}

TEST_F(Sfx, AFinishedMasterFinishesItsSlavesAndLingers) {
    auto d = RecDefinition("Master", 4);
    d.duration = 10.0f;
    // The slaves of a master are the channels directly behind it. Channel 2 has no slave flag and
    // breaks the run, so channel 3 does not belong to channel 0 although it is a slave too.
    d.channels[0].flags = SFXCH_MASTER;
    d.channels[1].flags = SFXCH_SLAVE;
    d.channels[2].flags = 0;  // ends the run of slaves
    d.channels[3].flags = SFXCH_SLAVE;
    fx.Load(d);
    fx.PostLoad();
    TSFXSequencer* s = Module::CreateAt("Master", 1.0f);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->Events[1].spEffect.get(), nullptr) << "the slave is made with the sequencer";
    EXPECT_TRUE(s->Events[1].spEffect->uiFlags & SFXFX_SLAVE);
    SFXSequencer_Update(s, 0.05f);
    s->Events[0].spEffect->uiFlags |= SFXFX_FINISHED;
    gRec.messages.clear();
    SFXSequencer_Update(s, 0.05f);
    EXPECT_EQ(CountMessages(9), 1u);
    EXPECT_TRUE(s->Events[1].spEffect->uiFlags & SFXFX_FINISHED);
    EXPECT_FALSE(s->Events[3].spEffect->uiFlags & SFXFX_FINISHED);
    EXPECT_NE(s->Events[0].spEffect.get(), nullptr) << "a finished instance stays for 0.1 s";
    // The 0.05 s of the update that noticed the finish counts towards the 0.1 s. This step brings
    // it to 0.09, so the instance stays; the next makes 0.11 and it is gone.
    SFXSequencer_Update(s, 0.04f);
    EXPECT_NE(s->Events[0].spEffect.get(), nullptr);
    SFXSequencer_Update(s, 0.02f);
    EXPECT_EQ(s->Events[0].spEffect.get(), nullptr);
    EXPECT_EQ(s->Events[0].uiFlags & (SFXCH_HIDDEN | SFXCH_DONE), SFXCH_HIDDEN | SFXCH_DONE);
}

TEST_F(Sfx, DurationDecidesBetweenFinishAndStop) {
    for (float duration : {0.0f, 0.5f}) {
        SX_vCloseModule();
        SX_vInitModule();
        auto d = RecDefinition("Dur");
        d.duration = duration;
        fx.Load(d);
        fx.PostLoad();
        TSFXSequencer* s = Module::CreateAt("Dur", 1.0f);
        ASSERT_NE(s, nullptr);
        SFXSequencer_Update(s, 0.1f);
        if (duration > 0.0f) {
            // With the update above these make 0.6 s, past the duration of 0.5. The instance has
            // not finished, so the sequence is only stopped and may not count as finished yet.
            for (int i = 0; i < 5; ++i) SFXSequencer_Update(s, 0.1f);
            EXPECT_TRUE(s->uiFlags & SFX_STOPPED) << "past its duration with work left: stopped";
            EXPECT_FALSE(s->uiFlags & SFX_FINISHED);
        }
        s->Events[0].spEffect->uiFlags |= SFXFX_FINISHED;
        // Three steps of 0.1 outlast the 0.1 s a finished instance lingers, so its event is done
        // before the flags of the whole sequence are read.
        for (int i = 0; i < 3; ++i) SFXSequencer_Update(s, 0.1f);
        EXPECT_TRUE(s->uiFlags & SFX_ALL_DONE);
        EXPECT_TRUE(s->uiFlags & SFX_FINISHED) << duration;
    }
}

TEST_F(Sfx, ADetailLimitRetiresAndRestoresItsChannel) {
    auto d = RecDefinition("Limit");
    d.duration = 10.0f;
    d.channels[0].detailLimit = 3.0f;
    fx.Load(d);
    fx.PostLoad();
    TSFXSequencer* s = Module::CreateAt("Limit", 1.0f);
    ASSERT_NE(s, nullptr);
    SFXSequencer_Update(s, 0.1f);
    ASSERT_NE(s->Events[0].spEffect.get(), nullptr);
    // The limit itself is already too far: at level 3 a limit of 3.0 removes the instance, and at
    // level 2 the channel shows again.
    s->ucDetail = 3;
    SFXSequencer_Update(s, 0.1f);
    EXPECT_EQ(s->Events[0].spEffect.get(), nullptr);
    // Done must stay clear here. A channel that ended by itself is both hidden and done, while one
    // retired for detail has to be able to come back.
    EXPECT_FALSE(s->Events[0].uiFlags & SFXCH_DONE);
    s->ucDetail = 2;
    SFXSequencer_Update(s, 0.1f);
    ASSERT_NE(s->Events[0].spEffect.get(), nullptr);
    EXPECT_EQ(gRec.made, 2) << "a fresh instance";
}

TEST_F(Sfx, ARetiredInstanceIsFreedOnTheSecondPass) {
    fx.Load(RecDefinition("Retire"));
    fx.PostLoad();
    TSFXSequencer* s = Module::CreateAt("Retire", 1.0f);
    ASSERT_NE(s, nullptr);
    SFXSequencer_Update(s, 0.1f);
    // Retiring only queues the instance. The first walk of the free lists leaves it alone and the
    // second frees it, so one walk is not enough to get its memory back.
    SFX_RetireInstance(s, &s->Events[0]);
    SFX_WalkFreeLists();
    EXPECT_EQ(gRec.freed, 0);
    SFX_WalkFreeLists();
    EXPECT_EQ(gRec.freed, 1);
}

TEST_F(Sfx, AContainerSequenceFinishesAfterFiftyUnseenUpdates) {
    gRec.filter = 1;
    fx.Load(RecDefinition("Unseen"));
    fx.PostLoad();
    TSFXSequencer* s = Module::CreateAt("Unseen", 1.0f, 9);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->uiFlags & SFX_FINISH_UNSEEN);
    // Nothing is drawn between these updates, and drawing is what sets the unseen count back to 0.
    // Fifty updates are still allowed; the fifty-first finishes the sequence.
    for (int i = 0; i < 50; ++i) SFXSequencer_Update(s, 0.02f);
    EXPECT_FALSE(s->uiFlags & SFX_FINISHED);
    SFXSequencer_Update(s, 0.02f);
    EXPECT_TRUE(s->uiFlags & SFX_FINISHED);
    // The update pass destroys it; the container may start it again when seen.
    gg.frameTime = 0.02f;
    SX_vSimulate();
    EXPECT_EQ(Module::CountSequencers(), 0);
    SX_vSimulate();
    EXPECT_EQ(Module::CountSequencers(), 1) << "the container starts it again, as it is in view";
}

TEST_F(Sfx, TheDrawingPassSkipsGroupSixteenAndHiddenEvents) {
    auto d = RecDefinition("Draw", 2);
    d.duration = 5.0f;
    fx.Load(d);
    auto ui = RecDefinition("Screen");
    ui.group = 16;
    ui.duration = 5.0f;
    fx.Load(ui);
    fx.PostLoad();
    TSFXSequencer* s = Module::CreateAt("Draw", 1.0f);
    TSFXSequencer* u = Module::CreateAt("Screen", 1.0f);
    ASSERT_TRUE(s && u);
    gg.frameTime = 0.1f;
    // One pass with a positive step makes the instances; without it there would be nothing to draw
    // and the counts below would stay at 0.
    SX_vSimulate();
    s->Events[1].uiFlags |= SFXCH_HIDDEN;
    SX_vDisplay();
    EXPECT_EQ(gRec.renders, 1);
    EXPECT_EQ(s->iUnseen, 0);
    // Called directly, the display function does draw group 16, so the exclusion belongs to
    // SX_vDisplay and not to the sequence. The total goes from 1 to 2.
    SFXHub_Display(u);
    EXPECT_EQ(gRec.renders, 2);
}

// ---- visual entities -------------------------------------------------------------------------------------

TEST_F(Sfx, VisualEntitiesClampRotationsAndHideOnce) {
    gRec.filter = 1;
    fx.Load(RecDefinition("Sprinkler"));
    fx.PostLoad();
    sfxwriter::VisualEntity e;
    e.id = 42;
    e.name = "Sprinkler";
    e.position[2] = 5.0f;
    e.rotation[0] = 400.0f;
    e.rotation[1] = -90.0f;
    e.group = 3;
    const auto rec = sfxwriter::VisualEntityRecord(e);
    VisualEntity_DownloadInstanceSized(rec.data(), uint32_t(rec.size()));
    ASSERT_EQ(gVisualEntities->iCount, 1);
    TSFXContainerS* c = gVisualEntities->asEntities[0].spContainer.get();
    ASSERT_NE(c, nullptr);
    // 400 degrees is clamped to 360 and stored as radians times 4,096, cut towards zero: 6.28319 *
    // 4096 = 25735.9, which gives 25735. The -90 below is within range and gives -6433.
    EXPECT_EQ(c->sRotA, int16_t(std::trunc(2.0f * 3.14159265f * 4096.0f)));
    EXPECT_EQ(c->sRotB, int16_t(std::trunc(-3.14159265f / 2.0f * 4096.0f)));
    EXPECT_EQ(c->uiFlags & SFXC_REMOVE_WHEN_STOPPED, 0u);
    EXPECT_EQ(VisualEntity_GetHandleFromID(&c->spInit->name), c);

    const float hide = 0.0f, show = 1.0f;
    // A first field of 1 addresses entities by id, here 42, and 2 further down addresses them by
    // group, here 3. The value 0 hides and 1 shows; an unhandled kind such as 7 returns 0.
    MessageS m{1, 42, 0, &hide};
    EXPECT_EQ(VisualEntity_MessageRouter(&m), 1);
    EXPECT_EQ(VisualEntity_MessageRouter(&m), 1);
    EXPECT_TRUE(gVisualEntities->asEntities[0].uiFlags & 0x4);
    EXPECT_FALSE(c->uiFlags & SFXC_ACTIVE);
    SFXContainer_Update(c, 0.0f);
    EXPECT_EQ(c->spSequencer.get(), nullptr) << "an inactive container does not start";
    MessageS byGroup{2, 3, 0, &show};
    VisualEntity_MessageRouter(&byGroup);
    EXPECT_TRUE(c->uiFlags & SFXC_ACTIVE);
    // A step of 0 is enough for an active container to start its sequence, so the earlier null
    // came from the inactive flag and not from the missing time.
    SFXContainer_Update(c, 0.0f);
    EXPECT_NE(c->spSequencer.get(), nullptr);
    MessageS nobody{7, 42, 0, &hide};
    EXPECT_EQ(VisualEntity_MessageRouter(&nobody), 0);
}

TEST_F(Sfx, VisualEntityRefusals) {
    DiagCapture diag;
    const auto rec = sfxwriter::VisualEntityRecord({});
    VisualEntity_DownloadInstanceSized(rec.data(), 40);
    EXPECT_TRUE(diag.contains("too short"));
    EXPECT_EQ(gVisualEntities->iCount, 0);
    sfxwriter::VisualEntity unknown;
    unknown.name = "NoSuchEffectAnywhereXYZW";  // 24 bytes, no terminator
    const auto r2 = sfxwriter::VisualEntityRecord(unknown);
    VisualEntity_DownloadInstanceSized(r2.data(), uint32_t(r2.size()));
    ASSERT_EQ(gVisualEntities->iCount, 1);
    // An unknown effect does not refuse the entity. It takes its place in the list with a null
    // container, which every user of asEntities has to check.
    EXPECT_EQ(gVisualEntities->asEntities[0].spContainer.get(), nullptr);
    SX_vCloseModule();
    diag.clear();
    // The record has its full length this time, so the refusal can only come from the closed
    // module.
    VisualEntity_DownloadInstanceSized(rec.data(), uint32_t(rec.size()));
    EXPECT_TRUE(diag.contains("before the effect module"));
    SX_vInitModule();
}

// ---- parsing ---------------------------------------------------------------------------------------------

TEST_F(Sfx, ParsingMendsRadiusGroupAndContainerFlags) {
    gRec.filter = 1;
    auto a = RecDefinition("A");
    a.radius = 0.0f;
    a.group = 14;
    auto b = RecDefinition("B");
    b.duration = 2.0f;
    auto c = RecDefinition("C");
    // The last two flags are set in the file on purpose: parsing must clear both, keep the two
    // camera flags and add SFX_NO_VIS_TEST.
    c.flags = SFX_CAMERA_SPACE | SFX_FOLLOW_CAMERA | SFX_PARSE_CLEARED | SFX_CONTAINER_EFFECT;
    c.duration = 1.0f;
    fx.Load(a);
    fx.Load(b);
    fx.Load(c);
    fx.PostLoad();
    TSFXSequencerParamS* pa = Module::Find("A");
    ASSERT_NE(pa, nullptr);
    EXPECT_FLOAT_EQ(pa->radius.get(), 1.0f);
    EXPECT_EQ(pa->group.get(), 13u);
    EXPECT_TRUE(pa->flags.get() & SFX_CONTAINER_EFFECT);
    EXPECT_TRUE(pa->channels[0].flags.get() & SFXCH_NEEDS_CONTAINER);
    // Its channel needs a container just as A's does, but the duration of 2 s keeps the whole
    // effect from being marked as a container effect.
    EXPECT_FALSE(Module::Find("B")->flags.get() & SFX_CONTAINER_EFFECT);
    EXPECT_EQ(Module::Find("C")->flags.get(), SFX_CAMERA_SPACE | SFX_FOLLOW_CAMERA | SFX_NO_VIS_TEST);
    EXPECT_EQ(CountMessages(3), 3u);
}

TEST_F(Sfx, ParsingDropsBadChannelsAndRefusesBadChunks) {
    DiagCapture diag;
    auto d = RecDefinition("Drops", 5);
    // Each of the four channels is broken in its own way. A bad channel loses only its own effect,
    // so channel 0 and the definition itself survive.
    d.channels[1].version = 1;  // wrong version: dropped silently
    d.channels[2].type = 13;    // beyond the table
    d.channels[3].offsetOverride = 100000;
    d.channels[4].params.resize(2);  // the recorder wants 8 bytes
    fx.Load(d);
    auto old = RecDefinition("Old");
    old.oldFormat = true;
    fx.Load(old);
    auto bytes = sfxwriter::SfxChunk(RecDefinition("Short", 2));
    // 136 bytes cannot hold the two channels the chunk announces. Unlike a single bad channel,
    // this refuses the whole definition.
    bytes.resize(88 + 48);
    fx.Load(bytes);
    fx.PostLoad();
    TSFXSequencerParamS* p = Module::Find("Drops");
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->channels[0].effect.get(), nullptr);
    for (int c = 1; c < 5; ++c) EXPECT_EQ(p->channels[c].effect.get(), nullptr) << c;
    EXPECT_TRUE(diag.contains("type 13"));
    EXPECT_TRUE(diag.contains("outside its chunk"));
    EXPECT_TRUE(diag.contains("runs past its chunk"));
    EXPECT_NE(Module::Find("Old")->channels[0].effect.get(), nullptr);
    EXPECT_EQ(Module::Find("Short"), nullptr);
    EXPECT_TRUE(diag.contains("cannot hold its 2 channels"));
}

TEST_F(Sfx, TheDefinitionListHoldsThreeHundredSeventyFive) {
    DiagCapture diag;
    // The names run from D0 to D375, one more than fits. D374 is the 375th and last to be kept,
    // and D375 is turned away with a message.
    for (int i = 0; i < 376; ++i) {
        auto d = RecDefinition(std::string("D").append(std::to_string(i)));
        d.channels.clear();
        fx.Load(d);
    }
    EXPECT_EQ(gsSFXMgr.iCount, 375);
    EXPECT_TRUE(diag.contains("definition list is full"));
    fx.PostLoad();
    EXPECT_NE(Module::Find("D374"), nullptr);
    EXPECT_EQ(Module::Find("D375"), nullptr);
}

// ---- parameter blocks and 'sfxd' -------------------------------------------------------------------------

TEST_F(Sfx, ParameterBlocksLayTheirDirectoryAndValues) {
    TSFXContainerS handle{};
    const uint8_t types[2] = {7, 0};
    ASSERT_EQ(SFXParam_Create(&handle, types, 2), 1);
    const uint8_t* b = handle.pParamBlock.get();
    // The block opens with pairs of type and position: type 7 at 7, then type 0 at 8.
    EXPECT_EQ(b[0], 7);
    EXPECT_EQ(b[1], 7);
    EXPECT_EQ(b[2], 0);
    EXPECT_EQ(b[3], 8);
    EXPECT_EQ(b[4], 9);
    EXPECT_EQ(b[5], 0);
    EXPECT_EQ(SFXParam_Create(&handle, types, 2), 0) << "a handle keeps its first block";
    // The handle is a local variable that no container code will clean up, so the test gives the
    // block back itself.
    SFX_HeapFree(handle.pParamBlock.get());
    TSFXContainerS other{};
    const uint8_t bad[1] = {9};
    DiagCapture diag;
    EXPECT_EQ(SFXParam_Create(&other, bad, 1), 0);
    // Positions are single bytes, and 127 pairs alone would take 254 of them. This refusal and the
    // one for type 9 write one line each, hence the two lines below.
    std::vector<uint8_t> many(127, 0);
    EXPECT_EQ(SFXParam_Create(&other, many.data(), 127), 0);
    EXPECT_EQ(diag.lines().size(), 2u);
}

TEST_F(Sfx, SfxdNamesNeedTheClosingBrace) {
    const auto good = sfxwriter::SfxdText({{"a", "tex1"}, {"b", "texturelonger"}});
    EXPECT_EQ(PS_iParseSFXDText(good.data(), uint32_t(good.size())), 2);
    EXPECT_STREQ(PS_gTextureNames[0], "tex1");
    // A texture name keeps its first eight characters; the rest is cut without refusing the entry.
    EXPECT_STREQ(PS_gTextureNames[1], "texturel");
    const auto open = sfxwriter::SfxdText({{"a", "tex1"}}, false);
    // The one entry is complete, but without the closing brace it does not count and the result is
    // 0.
    EXPECT_EQ(PS_iParseSFXDText(open.data(), uint32_t(open.size())), 0);
    std::vector<std::pair<std::string, std::string>> lots;
    for (int i = 0; i < 25; ++i) lots.push_back({"n", std::string("t").append(std::to_string(i))});
    const auto big = sfxwriter::SfxdText(lots);
    DiagCapture diag;
    EXPECT_EQ(PS_iParseSFXDText(big.data(), uint32_t(big.size())), 20);
    EXPECT_TRUE(diag.contains("more than 20"));
}

// ---- the Template type -----------------------------------------------------------------------------------

TEST_F(Sfx, ATemplateResetShowsItsTextForTwoSeconds) {
    sfxwriter::Definition d;
    d.name = "Tmpl";
    d.duration = 0.0f;
    sfxwriter::Channel c;
    c.type = 1;
    c.flags = SFXCH_RETRIGGER;
    c.params = sfxwriter::TemplateParams("hello", 5.0f);
    d.channels.push_back(c);
    fx.Load(d);
    fx.PostLoad();
    TSFXSequencer* s = Module::CreateAt("Tmpl", 1.0f);
    ASSERT_NE(s, nullptr);
    SFXSequencer_Update(s, 0.1f);  // made: 5 s, then simulated
    // The cast holds only because channel 0 is of type 1, whose instances are SFXTemplateEffectS.
    auto* t = reinterpret_cast<SFXTemplateEffectS*>(s->Events[0].spEffect.get());
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->fRemaining, 4.9f);
    SFXSequencer_Update(s, 0.1f);  // re-triggered: reset to 2 s, then simulated
    // A countdown that simply ran on would read 4.8. The reset puts 2 s in place before the step
    // is taken off, and the text survives it.
    EXPECT_FLOAT_EQ(t->fRemaining, 1.9f);
    EXPECT_STREQ(t->text, "hello");
}

}  // namespace
