/*
 * Steps the controller library through simulated time and checks what a game would read from it. A
 * test queues controller states in a script (or feeds key events to a HostInput), makes that the
 * input source, starts the library and then passes field boundaries one at a time. The library
 * takes in the source's states, connections and attachments at those boundaries, so a check
 * follows the wait for the field it is about. Reads return samples newest first: index 0 is the
 * latest state, and presses and releases show in the sample where they happen. The later tests
 * feed the same path from script text and check the parser's refusals.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/Clock.h"
#include "platform/host/HostInput.h"
#include "platform/host/InputScript.h"
#include "platform/os/OS.h"
#include "platform/wpad/KPAD.h"
#include "platform/wpad/WPAD.h"
#include "tests/support/DiagCapture.h"

namespace {

// Scripts use absolute field numbers; each test counts its fields from `base`, the field in which it
// starts the library.
class Controllers : public ::testing::Test {
protected:
    // The count of fields passed is read last and not taken to be zero, so a test's script numbers
    // hold whatever ran before it in the process.
    void SetUp() override {
        Clock_SetMode(ClockMode::Virtual);
        OSInit();
        Clock_SetFieldRate(50);
        WPADHostReset();
        InputSource_Set(nullptr);
        base = Clock_RetraceCount();
    }
    // The source is a bare pointer to a script that dies with the fixture, so it is taken out
    // here. The field rate goes back to 50 because a test may have left it at 60.
    void TearDown() override {
        WPADHostReset();
        InputSource_Set(nullptr);
        Clock_SetFieldRate(50);
    }
    // Turns a field counted from the test's start into the absolute number a script wants. F(1) is
    // the field reached by the first Fields(1) after the start; F(0) is the one the library starts
    // in.
    uint32_t F(uint32_t k) const { return base + k; }
    // The source goes in first, so that it is in place when the library meets its first field
    // boundary.
    void Start(InputSource* s) {
        InputSource_Set(s);
        KPADInit();
    }
    // Passes N field boundaries. The clock is virtual, so the number of samples made does not
    // depend on the machine's speed.
    void Fields(int n) {
        for (int i = 0; i < n; ++i) Clock_WaitForRetrace();
    }
    // Takes the waiting samples off the channel and returns how many were written; buf[0] is the
    // newest and buf[n - 1] the oldest. A second read in the same field therefore finds nothing.
    int Read(int chan, uint32_t length = KPAD_MAX_SAMPLES) { return KPADRead(chan, buf, length); }

    uint32_t base = 0;
    InputScript script;
    KPADStatus buf[KPAD_MAX_SAMPLES];
};

// A state with these buttons held and everything else at InputState's defaults.
InputState Buttons(uint32_t b) {
    InputState s;
    s.buttons = b;
    return s;
}

TEST_F(Controllers, IdleRemoteConnectsAtTheFirstFieldAndLiesStill) {
    KPADInit();  // no source: the idle one
    uint32_t type = 0;
    EXPECT_EQ(WPADProbe(0, &type), WPAD_ERR_NO_CONTROLLER);  // not before the first boundary
    EXPECT_EQ(type, WPAD_DEV_NONE);
    Fields(1);
    EXPECT_EQ(WPADProbe(0, &type), WPAD_ERR_NONE);
    EXPECT_EQ(type, WPAD_DEV_REMOTE);
    for (int chan = 1; chan < 4; ++chan) EXPECT_EQ(WPADProbe(chan, &type), WPAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(WPADProbe(4, nullptr), WPAD_ERR_INVALID);

    // One field at 50 Hz is worth 200 / 50 = 4 samples. A remote lying still measures gravity
    // alone, hence an acceleration of length 1.
    ASSERT_EQ(Read(0), 4);
    for (int i = 0; i < 4; ++i) {
        const KPADStatus& s = buf[i];
        EXPECT_EQ(s.hold | s.trig | s.release, 0u);
        EXPECT_EQ(s.dpd_valid_fg, 0);
        EXPECT_EQ(s.acc.x, 0.0f);
        EXPECT_EQ(s.acc.y, -1.0f);
        EXPECT_EQ(s.acc.z, 0.0f);
        EXPECT_FLOAT_EQ(s.acc_value, 1.0f);
        EXPECT_EQ(s.dev_type, WPAD_DEV_REMOTE);
        EXPECT_EQ(s.wpad_err, WPAD_ERR_NONE);
    }
    EXPECT_EQ(Read(1), 0);
}

// The script's state belongs to the starting field, before the first boundary, so it is not a
// sample of its own: the first field repeats it four times. Only the oldest of the four, buf[3],
// shows the press; by buf[0] the button was already held.
TEST_F(Controllers, SamplesBeforeTheStartSetTheStateItBeginsWith) {
    script.Sample(F(0), 0, Buttons(WPAD_BUTTON_B));
    Start(&script);
    Fields(1);
    ASSERT_EQ(Read(0), 4);
    EXPECT_EQ(buf[0].hold, WPAD_BUTTON_B);
    EXPECT_EQ(buf[3].trig, WPAD_BUTTON_B);  // the first sample after the connect
    EXPECT_EQ(buf[0].trig, 0u);
}

// At 50 Hz a field is worth 4 samples. At 60 Hz it is 200 / 60 = 3 1/3, which no single field can
// deliver, so the totals are compared over several fields: 10 after three and 20 after six. The
// fraction has to be carried from field to field for these to come out.
TEST_F(Controllers, AFieldWithoutSamplesRepeatsTheLastAt200PerSecond) {
    struct Case {
        int hz;
        int fields;
        int samples;
    } cases[] = {{50, 1, 4}, {50, 3, 12}, {60, 3, 10}, {60, 6, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        WPADHostReset();
        Clock_SetFieldRate(c.hz);
        Fields(1);  // the new rate holds from this boundary
        // The field that brought in the new rate has moved the count on, so the script's numbers
        // start from here.
        base = Clock_RetraceCount();
        InputScript s;
        s.Sample(F(1), 0, Buttons(WPAD_BUTTON_A));
        Start(&s);
        Fields(1);  // connect, with the one scripted sample
        ASSERT_EQ(Read(0), 1);
        EXPECT_EQ(buf[0].trig, WPAD_BUTTON_A);
        // The repeats keep the button held but must not press it again, so no sample after the
        // scripted one has a trigger.
        int total = 0;
        for (int i = 0; i < c.fields; ++i) {
            Fields(1);
            int n = Read(0);
            total += n;
            for (int j = 0; j < n; ++j) {
                EXPECT_EQ(buf[j].hold, WPAD_BUTTON_A);
                EXPECT_EQ(buf[j].trig, 0u);
            }
        }
        EXPECT_EQ(total, c.samples);
        // The script is local to this pass of the loop and must not stay the source once it is
        // gone.
        InputSource_Set(nullptr);
    }
}

TEST_F(Controllers, SeveralSamplesInOneFieldComeNewestFirst) {
    InputState a = Buttons(WPAD_BUTTON_A);
    InputState ab = Buttons(WPAD_BUTTON_A | WPAD_BUTTON_B);
    ab.pointerValidity = 2;
    ab.pointerX = 0.5f;
    ab.pointerY = -0.25f;
    InputState none;
    none.acc = {0.0f, -2.0f, 0.0f};
    // Samples of one field are played in the order they were added, so A comes out as the oldest,
    // buf[2], and the empty state as the newest, buf[0].
    script.Sample(F(2), 0, a);
    script.Sample(F(2), 0, ab);
    script.Sample(F(2), 0, none);
    Start(&script);
    Fields(1);
    // Empties the connecting field's samples, so the next read counts just the three scripted
    // ones.
    Read(0);
    Fields(1);
    ASSERT_EQ(Read(0), 3);
    EXPECT_EQ(buf[2].hold, WPAD_BUTTON_A);
    EXPECT_EQ(buf[2].trig, WPAD_BUTTON_A);
    EXPECT_EQ(buf[1].trig, WPAD_BUTTON_B);
    EXPECT_EQ(buf[1].dpd_valid_fg, 2);
    EXPECT_EQ(buf[1].pos.x, 0.5f);
    EXPECT_EQ(buf[1].pos.y, -0.25f);
    EXPECT_EQ(buf[0].hold, 0u);
    EXPECT_EQ(buf[0].release, WPAD_BUTTON_A | WPAD_BUTTON_B);
    EXPECT_EQ(buf[0].dpd_valid_fg, 0);
    EXPECT_EQ(buf[0].pos.x, 0.5f);  // where it last pointed
    EXPECT_FLOAT_EQ(buf[0].acc_value, 2.0f);
    // The acceleration went from a length of 1 in the sample before to 2 in this one, a change of
    // 1.
    EXPECT_FLOAT_EQ(buf[0].acc_speed, 1.0f);
    // The last sample of the field is the state the next field repeats.
    Fields(1);
    ASSERT_EQ(Read(0), 4);
    EXPECT_EQ(buf[0].acc.y, -2.0f);
    // The oldest repeat is compared with the last sample of the field before, which had already
    // let go, so the release is not reported twice.
    EXPECT_EQ(buf[3].release, 0u);
}

// The window's keyboard through the library: a tap made and let go while the game was busy for several
// fields is still held in the newest sample of the game's next read, and released after it.
TEST_F(Controllers, ATapBetweenTwoSlowReadsReachesTheNewestSample) {
    HostInput keys;
    Start(&keys);
    Fields(1);
    Read(0);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    keys.HandleEvent(e);
    Fields(1);
    e.type = SDL_KEYUP;
    keys.HandleEvent(e);
    Fields(3);  // a long game frame
    // The key went up three fields ago, yet the newest sample must still hold the button: a game
    // that looks only at buf[0] would otherwise miss the tap.
    ASSERT_GT(Read(0), 0);
    EXPECT_EQ(buf[0].hold, WPAD_BUTTON_A);
    Fields(1);
    ASSERT_GT(Read(0), 0);
    EXPECT_EQ(buf[0].hold, 0u);
    // The release shows in just one sample, so the field's four are joined instead of naming the
    // one.
    EXPECT_EQ(buf[0].release | buf[1].release | buf[2].release | buf[3].release, WPAD_BUTTON_A);
    // The keyboard source is local and ends before TearDown runs, so it is taken out here.
    InputSource_Set(nullptr);
}

TEST_F(Controllers, ReadsTakeTheNewestUpToTheBufferAndDropTheRest) {
    // Each field gets its own button pattern, 0x100 for the first up to 0x500 for the fifth, so a
    // sample's buttons tell which field it came from.
    for (uint32_t k = 1; k <= 5; ++k) script.Sample(F(k), 0, Buttons(k << 8 & 0x0F00));
    Start(&script);
    Fields(5);  // 5 samples scripted, one per field
    ASSERT_EQ(Read(0, 2), 2);
    EXPECT_EQ(buf[0].hold, (5u << 8) & 0x0F00);
    EXPECT_EQ(buf[1].hold, (4u << 8) & 0x0F00);
    EXPECT_EQ(Read(0), 0);  // the older ones were dropped

    Fields(5);  // 20 repeats: more than the library keeps
    EXPECT_EQ(Read(0), 16);
    EXPECT_EQ(Read(0), 0);
    // A missing buffer or a channel outside 0-3 reads as no samples.
    EXPECT_EQ(KPADRead(0, nullptr, 4), 0);
    EXPECT_EQ(KPADRead(7, buf, 4), 0);
}

// The library's callbacks are plain functions without a user argument, so they reach the running
// test's list through a global pointer. The list keeps the order of the calls, which the test
// compares too.
struct CallbackLog {
    std::vector<std::string> events;
};
CallbackLog* gLog;

void OnConnect(int32_t chan, int32_t reason) {
    gLog->events.push_back("connect " + std::to_string(chan) + " " + std::to_string(reason));
}
void OnExtension(int32_t chan, int32_t type) {
    gLog->events.push_back("extension " + std::to_string(chan) + " " + std::to_string(type));
}

// Step i is the field F(i + 1), and the log is cleared before each, so a step must match its own
// events exactly. Connecting with an attachment reports both the connection and the extension;
// coming back as a bare remote reports the connection alone. In the last step channel 0's loss
// comes before channel 1's return although the script adds them the other way round: events go by
// channel.
TEST_F(Controllers, ConnectionAndAttachmentChangesReachProbeAndCallbacks) {
    CallbackLog log;
    gLog = &log;
    script.Connect(F(2), 1, WPAD_DEV_NUNCHUK);
    script.Attach(F(3), 1, WPAD_DEV_CLASSIC);
    script.Attach(F(4), 1, WPAD_DEV_REMOTE);
    script.Disconnect(F(5), 1);
    script.Connect(F(6), 1);  // comes back with the attachment it had
    script.Disconnect(F(6), 0);
    Start(&script);
    // Set after the start but before the first boundary, so that the first connection is reported
    // as well.
    for (int chan = 0; chan < 2; ++chan) {
        WPADSetConnectCallback(chan, OnConnect);
        WPADSetExtensionCallback(chan, OnExtension);
    }
    struct Step {
        int chan;
        int32_t probe;
        uint32_t type;
        std::vector<std::string> events;
    } steps[] = {
        {0, WPAD_ERR_NONE, WPAD_DEV_REMOTE, {"connect 0 0"}},
        {1, WPAD_ERR_NONE, WPAD_DEV_NUNCHUK, {"connect 1 0", "extension 1 1"}},
        {1, WPAD_ERR_NONE, WPAD_DEV_CLASSIC, {"extension 1 2"}},
        {1, WPAD_ERR_NONE, WPAD_DEV_REMOTE, {"extension 1 0"}},
        {1, WPAD_ERR_NO_CONTROLLER, WPAD_DEV_NONE, {"connect 1 -1"}},
        {1, WPAD_ERR_NONE, WPAD_DEV_REMOTE, {"connect 0 -1", "connect 1 0"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.events[0]);
        log.events.clear();
        Fields(1);
        uint32_t type;
        EXPECT_EQ(WPADProbe(s.chan, &type), s.probe);
        EXPECT_EQ(type, s.type);
        EXPECT_EQ(log.events, s.events);
    }
    EXPECT_EQ(Read(0), 0);  // gone
    // Setting a callback hands back the one it replaces.
    EXPECT_EQ(WPADSetConnectCallback(1, nullptr), OnConnect);
}

// The input state stays the same for all three fields and only the attachment changes, so every
// difference in the results comes from how the library filters by device type.
TEST_F(Controllers, AttachmentStatusFollowsTheDeviceType) {
    InputState s = Buttons(WPAD_BUTTON_A | WPAD_BUTTON_Z | WPAD_BUTTON_C);
    s.stickX = 1.0f;
    s.stickY = -0.5f;
    s.nunchukAcc = {0.0f, 0.0f, 3.0f};
    s.classicButtons = WPAD_CL_BUTTON_HOME;
    s.lstickX = -1.0f;
    s.rstickY = 1.0f;
    s.ltrigger = 0.5f;
    script.Sample(F(1), 0, s);
    script.Attach(F(2), 0, WPAD_DEV_NUNCHUK);
    script.Attach(F(3), 0, WPAD_DEV_CLASSIC);
    Start(&script);

    Fields(1);  // the remote alone has no Z and C
    ASSERT_EQ(Read(0), 1);
    EXPECT_EQ(buf[0].hold, WPAD_BUTTON_A);
    EXPECT_EQ(buf[0].data_format, KPAD_FORMAT_REMOTE);

    Fields(1);
    ASSERT_EQ(Read(0), 4);
    EXPECT_EQ(buf[3].hold, WPAD_BUTTON_A | WPAD_BUTTON_Z | WPAD_BUTTON_C);
    // Z and C were down all along but count as newly pressed when the nunchuk appears; A was
    // already reported and does not trigger again.
    EXPECT_EQ(buf[3].trig, WPAD_BUTTON_Z | WPAD_BUTTON_C);
    EXPECT_EQ(buf[0].dev_type, WPAD_DEV_NUNCHUK);
    EXPECT_EQ(buf[0].ex_status.nunchuk.stick.x, 1.0f);
    EXPECT_EQ(buf[0].ex_status.nunchuk.stick.y, -0.5f);
    EXPECT_FLOAT_EQ(buf[0].ex_status.nunchuk.acc_value, 3.0f);

    Fields(1);
    ASSERT_EQ(Read(0), 4);
    // The oldest sample of the field is the first with the classic controller, so its button
    // triggers there and no longer in buf[0]. Z and C drop out of the remote's buttons again.
    const KPADClassicStatus& cl = buf[3].ex_status.classic;
    EXPECT_EQ(buf[3].dev_type, WPAD_DEV_CLASSIC);
    EXPECT_EQ(buf[3].hold, WPAD_BUTTON_A);
    EXPECT_EQ(cl.hold, WPAD_CL_BUTTON_HOME);
    EXPECT_EQ(cl.trig, WPAD_CL_BUTTON_HOME);
    EXPECT_EQ(buf[0].ex_status.classic.trig, 0u);
    EXPECT_EQ(cl.lstick.x, -1.0f);
    EXPECT_EQ(cl.rstick.y, 1.0f);
    EXPECT_EQ(cl.ltrigger, 0.5f);
}

// The script takes the controller away in the third field, so the rumble started in the first must
// last through the second and end without a stop command.
TEST_F(Controllers, MotorFollowsCommandsAndStopsWithTheController) {
    script.Disconnect(F(3), 0);
    Start(&script);
    WPADControlMotor(0, WPAD_MOTOR_RUMBLE);
    EXPECT_FALSE(WPADHostMotorOn(0));  // not connected yet
    Fields(1);
    WPADControlMotor(0, WPAD_MOTOR_RUMBLE);
    EXPECT_TRUE(WPADHostMotorOn(0));
    WPADControlMotor(1, WPAD_MOTOR_RUMBLE);
    EXPECT_FALSE(WPADHostMotorOn(1));
    WPADControlMotor(0, WPAD_MOTOR_STOP);
    EXPECT_FALSE(WPADHostMotorOn(0));
    WPADControlMotor(0, WPAD_MOTOR_RUMBLE);
    Fields(1);
    EXPECT_TRUE(WPADHostMotorOn(0));
    Fields(1);  // the controller goes away
    EXPECT_FALSE(WPADHostMotorOn(0));
}

// Counts acknowledgements. The checks inside also catch one for a wrong channel, such as the
// refused command on channel 1.
int gSpeakerAcks;
void OnSpeaker(int32_t chan, int32_t result) {
    EXPECT_EQ(chan, 0);
    EXPECT_EQ(result, WPAD_ERR_NONE);
    ++gSpeakerAcks;
}

TEST_F(Controllers, SpeakerCommandsAreAcknowledgedAtTheNextField) {
    WPADInit();
    EXPECT_EQ(WPADGetStatus(), WPAD_STATUS_READY);
    Fields(1);
    // The counter is global, so it is cleared before the first command.
    gSpeakerAcks = 0;
    EXPECT_EQ(WPADControlSpeaker(0, WPAD_SPEAKER_ON, OnSpeaker), WPAD_ERR_NONE);
    EXPECT_EQ(WPADControlSpeaker(1, WPAD_SPEAKER_ON, OnSpeaker), WPAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(gSpeakerAcks, 0);
    Fields(1);
    EXPECT_EQ(gSpeakerAcks, 1);
    // Switched on is not enough: stream data is accepted only once play has been commanded, and
    // that takes effect without waiting for a field.
    EXPECT_FALSE(WPADCanSendStreamData(0));
    WPADControlSpeaker(0, WPAD_SPEAKER_PLAY, nullptr);
    EXPECT_TRUE(WPADCanSendStreamData(0));
    uint8_t packet[20] = {};
    EXPECT_EQ(WPADSendStreamData(0, packet, sizeof packet), WPAD_ERR_NONE);
    EXPECT_EQ(WPADHostSpeakerBytes(0), 20u);
}

TEST_F(Controllers, ParametersAreKeptPerChannel) {
    KPADInit();
    KPADSetPosParam(2, 0.1f, 0.7f);
    KPADSetAccParam(2, 0.1f, 1.0f);
    float r, s;
    KPADHostGetPosParam(2, &r, &s);
    EXPECT_EQ(r, 0.1f);
    EXPECT_EQ(s, 0.7f);
    KPADHostGetAccParam(2, &r, &s);
    EXPECT_EQ(s, 1.0f);
    // Channel 0 was never set, so it must still have its zero after channel 2's values were
    // stored.
    KPADHostGetPosParam(0, &r, &s);
    EXPECT_EQ(s, 0.0f);
}

// ---- The script file ------------------------------------------------------------------------------

class ScriptFile : public Controllers {
protected:
    // Writes a script to a temporary file named after the process, so test processes running side
    // by side do not share one. The path is remembered for TearDown; a second call in the same
    // process writes over the first file.
    std::string Write(const std::string& text) {
        std::string path =
            std::filesystem::temp_directory_path() / ("korvo-input-" + std::to_string(getpid()) + ".txt");
        FILE* f = fopen(path.c_str(), "wb");
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
        paths.push_back(path);
        return path;
    }
    // This replaces the base class's TearDown, so that one has to be called here to reset the
    // library and take out the source.
    void TearDown() override {
        for (const auto& p : paths) std::filesystem::remove(p);
        Controllers::TearDown();
    }
    std::vector<std::string> paths;
};

TEST_F(ScriptFile, IsReadEndToEnd) {
    // Covers the script's grammar in one run: comments, blank lines, either letter case, and
    // absolute and relative field numbers. A sample line changes only the keys it names and keeps
    // the rest of that channel's previous state, unless the word idle first puts it back to rest.
    // A pointer with two numbers sees both marks (validity 2); a third number of 1 means one mark.
    std::string text =
        "# two players\n"
        "frame " +
        std::to_string(F(1)) +
        "\n"
        "SAMPLE 0 buttons=A+b pointer=0.5,-0.5   # both marks\n"
        "\n"
        "frame +1\n"
        "connect 1 nunchuk\n"
        "sample 0 buttons=none acc=0.5,-1,0.25\n"
        "sample 0 pointer=0.25,0,1\n"
        "sample 1 buttons=z+c stick=0,1 nacc=0,-1,0\n"
        "frame +1\n"
        "attach 1 classic\n"
        "sample 1 idle classic=home+zl lstick=-1,0 rstick=0,0.5 triggers=1,0\n"
        "frame +1\n"
        "disconnect 1\n"
        "sample 0 pointer=none error=-2\n";
    ASSERT_TRUE(script.Load(Write(text).c_str()));
    Start(&script);

    Fields(1);
    ASSERT_EQ(Read(0), 1);
    EXPECT_EQ(buf[0].hold, WPAD_BUTTON_A | WPAD_BUTTON_B);
    EXPECT_EQ(buf[0].dpd_valid_fg, 2);
    EXPECT_EQ(buf[0].pos.x, 0.5f);
    EXPECT_EQ(buf[0].pos.y, -0.5f);

    Fields(1);
    ASSERT_EQ(Read(0), 2);
    EXPECT_EQ(buf[1].release, WPAD_BUTTON_A | WPAD_BUTTON_B);
    EXPECT_EQ(buf[1].acc.x, 0.5f);
    EXPECT_EQ(buf[1].acc.z, 0.25f);
    EXPECT_EQ(buf[1].pos.x, 0.5f);  // kept from the line before
    EXPECT_EQ(buf[0].acc.x, 0.5f);  // so is the accelerometer
    EXPECT_EQ(buf[0].dpd_valid_fg, 1);
    EXPECT_EQ(buf[0].pos.x, 0.25f);
    // Channel 1 connects in this field with a scripted sample, so there is that one sample and no
    // repeats.
    ASSERT_EQ(Read(1), 1);
    EXPECT_EQ(buf[0].hold, WPAD_BUTTON_Z | WPAD_BUTTON_C);
    EXPECT_EQ(buf[0].ex_status.nunchuk.stick.y, 1.0f);

    // Only channel 1 is read here. Channel 0's samples of this field stay waiting and turn up in
    // its next read.
    Fields(1);
    ASSERT_EQ(Read(1), 1);
    EXPECT_EQ(buf[0].dev_type, WPAD_DEV_CLASSIC);
    EXPECT_EQ(buf[0].hold, 0u);  // idle: the earlier buttons are gone
    EXPECT_EQ(buf[0].ex_status.classic.hold, WPAD_CL_BUTTON_HOME | WPAD_CL_TRIGGER_ZL);
    EXPECT_EQ(buf[0].ex_status.classic.lstick.x, -1.0f);
    EXPECT_EQ(buf[0].ex_status.classic.rstick.y, 0.5f);
    EXPECT_EQ(buf[0].ex_status.classic.ltrigger, 1.0f);

    Fields(1);
    EXPECT_EQ(WPADProbe(1, nullptr), WPAD_ERR_NO_CONTROLLER);
    ASSERT_EQ(Read(0), 5);  // 4 repeats of the field before, then the scripted one
    EXPECT_EQ(buf[0].dpd_valid_fg, 0);
    EXPECT_EQ(buf[0].wpad_err, WPAD_ERR_BUSY);
}

TEST_F(ScriptFile, BadLinesAreRefusedWithFileAndLine) {
    struct Case {
        const char* line;
        const char* reason;
    } cases[] = {
        {"jump 0", "unknown statement 'jump'"},
        {"sample 4 buttons=a", "sample wants a channel 0-3"},
        {"sample x", "sample wants a channel 0-3"},
        {"sample 0 buttons=a+q", "unknown remote button 'q'"},
        {"sample 0 classic=home+zz", "unknown classic controller button 'zz'"},
        {"sample 0 pointer=1", "pointer wants X,Y or X,Y,1 or none"},
        {"sample 0 pointer=0,0,3", "pointer wants X,Y or X,Y,1 or none"},
        {"sample 0 acc=1,2", "acc wants X,Y,Z"},
        {"sample 0 stick=0,nan", "stick wants X,Y"},
        {"sample 0 triggers=a,b", "triggers wants L,R"},
        {"sample 0 error=500", "error wants a number"},
        {"sample 0 fire=1", "unknown sample key 'fire'"},
        {"sample 0 buttons", "expected KEY=VALUE"},
        {"field", "field wants a number N or +N"},
        {"frame -3", "frame wants a number N or +N"},
        {"field 99999999999", "field wants a number N or +N"},
        {"field 2", "field 2 goes back (after field 10)"},
        {"frame 2", "field 2 goes back (after field 10)"},
        {"connect 1 wheel", "connect wants a channel"},
        {"disconnect 1 now", "disconnect wants only a channel"},
        {"attach 1", "attach wants a channel and none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DiagCapture diag;
        InputScript s;
        EXPECT_FALSE(s.Parse(std::string("# header\nframe 10\n") + c.line + "\n", "demo.txt"));
        // Exactly one message: parsing stops at the bad line.
        ASSERT_EQ(diag.lines().size(), 1u);
        EXPECT_EQ(diag.lines()[0].rfind("demo.txt:3: ", 0), 0u) << diag.lines()[0];
        EXPECT_TRUE(diag.contains(c.reason)) << diag.lines()[0];
    }

    DiagCapture diag;
    InputScript s;
    std::string many = "frame 1\n";
    for (int i = 0; i < 17; ++i) many += "sample 2 buttons=a\n";
    EXPECT_FALSE(s.Parse(many, "many.txt"));
    EXPECT_TRUE(diag.contains("many.txt:18: more than 16 samples for channel 2 in frame 1"));
    // A file that cannot be opened is reported by its path alone, as there is no line to name.
    EXPECT_FALSE(s.Load("/nonexistent/korvo-input.txt"));
    EXPECT_TRUE(diag.contains("/nonexistent/korvo-input.txt: cannot open"));
}

}  // namespace
