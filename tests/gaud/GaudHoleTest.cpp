// A hole played on the sample disc's sounds: the stream file and its header, the round's level and the
// hole's level with its sound actors, all as the disc build makes them from data/, taken by the driver's
// own clients. A swing, its impact, two bounces and the cup must show in the sound log and in the sound
// output, each from its own emitter and patch.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "audio/Aud.h"
#include "audio/Gaud.h"
#include "career/GameModeDriverTrainingEvent.h"
#include "character/Emotion.h"
#include "frontend/UIChiron.h"
#include "hud/GameEffects.h"
#include "audio/GaudInternal.h"
#include "core/UKernel.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "platform/dvd/DVD.h"
#include "shot/MaterialTypes.h"
#include "shot/SwingModel.h"
#include "tests/auddrv/DriverFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GaudLog.h"
#include "tools/writers/HoleManifestWriter.h"
#include "tools/writers/SampleDiscSound.h"

namespace {

namespace fs = std::filesystem;

// The sound output, kept whole (stereo frames interleaved).
class Recorder : public AudioDevice {
public:
    void Write(const int16_t* s, int frames) override { pcm.insert(pcm.end(), s, s + 2 * frames); }
    // The root mean square of the output between two positions (stereo frames).
    double Rms(size_t from, size_t to) const {
        to = std::min(to, pcm.size() / 2);
        if (to <= from) return 0.0;
        double sum = 0.0;
        for (size_t i = 2 * from; i < 2 * to; ++i) sum += double(pcm[i]) * pcm[i];
        return std::sqrt(sum / double(2 * (to - from)));
    }
    std::vector<int16_t> pcm;
};

TGD_MaterialInfo gGround;  // the ball's last collision material (a global: its address fits 32 bits)

class GaudHole : public DriverTest {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(sampledisc::SoundContentMake(std::string(KORVO_SOURCE_DIR) + "/data", &sound, &error)) << error;
        root = fs::temp_directory_path() / ("korvo_gaudhole_" + std::to_string(::getpid()));
        fs::create_directories(root / "data/Misc");
        std::ofstream(root / "data/Misc/AudioStm.ast", std::ios::binary)
            .write(reinterpret_cast<const char*>(sound.streamFile.data()), std::streamsize(sound.streamFile.size()));
        ASSERT_TRUE(DVDHostSetRoot(root.string().c_str()));
        DriverTest::SetUp();
        AudioOut_SetDevice(&out);
        Feed("astm", 0, sound.stmHeader);
        for (const gcb::ClientChunk& c : sound.inGame) Feed(FourCCText(c.id).c_str(), c.subId, c.data);
        ASSERT_EQ(gSesStates & 0xCu, 0xCu) << "the round's templates and bank";
        ASSERT_TRUE(Aud_InitSession(2, 1, 1, 0));
        for (const gcb::ClientChunk& c : sound.hole) Feed(FourCCText(c.id).c_str(), c.subId, c.data);
        ASSERT_EQ(gSesStates & 0x30u, 0x30u) << "the hole's templates and bank";

        gg.options.sfxVolume = gg.options.musicVolume = gg.options.commentaryVolume = gg.options.otherVolume = 5;
        gg.demo = 0;
        gg.pauseWord = 0;
        GameMgr()->CreateGameMode(0);
        gMasterInitDone = 0;
        gPaused = 0;
        gStmContext = kStmContextNone;
        gg.mode = 6;
        // The golfer and the ball a few yards in front of the camera.
        CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(0);
        const float at[3] = {1.0f, 0.0f, 4.0f};
        for (int k = 0; k < 3; ++k) shot->startPosition[k] = shot->ball.position[k] = at[k];
        shot->club = 0;
        shot->shotType = 0;
        Gaud_PreHoleLoad();
        // The hole's sound actors arrive with its file, written from its manifest as the sample disc's are.
        std::istringstream manifest("grid 1 1 0 0 1\nheights 0 0 0 0\n" +
                                    sampledisc::SoundActorStatements({10.0f, 5.0f, 20.0f}));
        gcb::GcbWriter hole;
        std::string why;
        ASSERT_TRUE(HoleManifest_Build(manifest, &hole, &why)) << why;
        for (const gcb::ClientChunk& c : hole.Chunks()) {
            if (c.id != FourCC("Cact")) continue;
            TStreamData* r = MakeChunk("Cact", c.subId, c.data);
            Gaud_ActorDownloadCallback(r, kAudPosTracked);
            SM_FreeChunk(r);
        }
        Gaud_InitHole();
        camera.CameraMtx[1][1] = 0.5f;  // the camera is placed: the first frame sets the hole up
        Gaud_Monitor();
        ASSERT_EQ(gGameAudioReady, 1);
    }
    void TearDown() override {
        GetGamePlayerCoreShotInfo(0)->ball.lastMaterial = nullptr;
        Gaud_ExitHole();
        GameMgr()->CreateGameMode(0);
        gg.mode = 5;
        DriverTest::TearDown();
        AudioOut_SetDevice(nullptr);
        fs::remove_all(root);
    }
    static std::string FourCCText(uint32_t id) {
        return {char(id >> 24), char(id >> 16), char(id >> 8), char(id)};
    }
    // One display frame of the game: the cycle, the file service, the monitor, 1/60 s of virtual time.
    void GameFrame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Gaud_Cycle();
            File_Update();
            Gaud_Monitor();
            Clock_Step(OSMillisecondsToTicks(1000) / 60);
            ++sFrame;
        }
    }
    // Key-ons of one emitter's track since report `from`: their patches.
    std::vector<int32_t> Patches(uint8_t emitter, int track, size_t from = 0) const {
        std::vector<int32_t> p;
        for (size_t i = from; i < reports.size(); ++i)
            if (reports[i].kind == AudReport::kKeyOn && reports[i].emitter == emitter && reports[i].track == track)
                p.push_back(reports[i].patch);
        return p;
    }
    // The event's sound: some 50 ms of the 0.3 s after `at` are louder than the 0.15 s before.
    void ExpectHeard(size_t at, const char* what) const {
        const size_t w = kAudioOutRate * 15 / 100, step = kAudioOutRate / 20;
        const double before = out.Rms(at > w ? at - w : 0, at);
        double after = 0.0;
        for (size_t k = 0; k < 6; ++k) after = std::max(after, out.Rms(at + k * step, at + (k + 1) * step));
        EXPECT_GT(after, 200.0) << what;
        EXPECT_GT(after, 1.5 * before) << what;
    }
    size_t Now() const { return out.pcm.size() / 2; }

    sampledisc::SoundContent sound;
    fs::path root;
    Recorder out;
};

TEST_F(GaudHole, TheSwingTheImpactTheBouncesAndTheCupShowInTheLogAndTheOutput) {
    GaudLog log;
    const GaudPlrSnds p = gPlrSnds[0];
    ASSERT_NE(p.swing, kAudNoEmitter);
    ASSERT_NE(p.ball, kAudNoEmitter);
    // The hole's course emitters came from its actors: the ambience bed and the birds.
    EXPECT_NE(gAudEmitPool.kindHead[0], nullptr);
    EXPECT_NE(gAudEmitPool.kindHead[1], nullptr);
    GameFrame(60);  // the bed settles in

    // The back swing and the down swing: the swish, stepped by the golfer states each frame.
    SW_sSwingData* sw = SW_GetSwingData(0);
    sw->subState = 1;
    Gaud_InitSwing(0);
    const size_t reportsAtSwing = reports.size(), swingAt = Now();
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(0);
    for (int f = 0; f < 20; ++f) {
        if (f == 10) sw->subState = 3;
        shot->startPosition[1] = 0.02f * float(f % 10);  // the club moves
        Gaud_UpdtSwing(0);
        GameFrame();
    }
    EXPECT_FALSE(Patches(p.swing, 0, reportsAtSwing).empty()) << "no swish";
    ExpectHeard(swingAt, "the swish");
    sw->subState = 0;

    // The impact, by the club's swing group.
    GameFrame(30);
    const size_t reportsAtHit = reports.size(), hitAt = Now();
    Gaud_SwingBallHit(0, 0);
    GameFrame(15);
    const std::vector<int32_t> impact = Patches(p.swing, 1, reportsAtHit);
    ASSERT_EQ(impact.size(), 1u) << "one impact";
    ExpectHeard(hitAt, "the impact");

    // Two bounces half a second apart, on the fairway (surface 1) and on the green (surface 2).
    shot->ball.lastMaterial = &gGround;
    shot->ball.velocity[1] = 20.0f;
    std::vector<int32_t> bounces;
    for (uint32_t surface : {1u, 2u}) {
        GameFrame(30);
        gGround.uiUnused48 = surface;
        const size_t from = reports.size(), at = Now();
        Gaud_BallBounce(0);
        GameFrame(12);
        const std::vector<int32_t> k = Patches(p.ball, 0, from);
        ASSERT_EQ(k.size(), 1u) << "surface " << surface;
        bounces.push_back(k[0]);
        ExpectHeard(at, surface == 1 ? "the fairway bounce" : "the green bounce");
    }
    EXPECT_NE(bounces[0], bounces[1]) << "each surface has its own sound";

    // The cup.
    GameFrame(30);
    const size_t fromCup = reports.size(), cupAt = Now();
    Gaud_BallInCup(0);
    GameFrame(20);
    const std::vector<int32_t> cup = Patches(p.ball, 0, fromCup);
    ASSERT_EQ(cup.size(), 1u);
    EXPECT_NE(cup[0], bounces[0]);
    EXPECT_NE(cup[0], bounces[1]);
    ExpectHeard(cupAt, "the cup");

    // The log names each call in order.
    std::vector<std::string> calls;
    for (const std::string& c : log.Calls())
        if (c.rfind("Gaud_", 0) == 0) calls.push_back(c.substr(0, c.find(' ')));
    const std::vector<std::string> want = {"Gaud_InitSwing", "Gaud_SwingBallHit", "Gaud_BallBounce", "Gaud_BallBounce",
                                           "Gaud_BallInCup"};
    EXPECT_EQ(calls, want);
}

TEST_F(GaudHole, TheStreamedAmbienceAndACommentaryLinePlayFromTheStreamFile) {
    // The ambience context (the round's list has its music off): the wind loops in playlist 7.
    gg.options.soundtrackContextOn[1] = 0;
    SetStreamingContext();
    ASSERT_EQ(gStmContext, kStmContextAmbience);
    GameFrame(90);
    bool wind = false;
    for (const AudReport& r : reports) wind |= r.kind == AudReport::kStream && r.playlist == 7;
    EXPECT_TRUE(wind) << "the wind bed did not start";

    // A trophy-ball line: commentary playlist 14, the line of trophy position 0.
    const size_t from = reports.size();
    Gaud_StartTrophyBallComment(0);
    GameFrame(60);
    bool line = false;
    for (size_t i = from; i < reports.size(); ++i)
        line |= reports[i].kind == AudReport::kStream && reports[i].playlist == 14 && reports[i].item == 18;
    EXPECT_TRUE(line) << "the trophy line did not play";
}

// The tutorial speaks step s of a lesson as item (the lesson's first step + s) of playlist 9, the French
// lines 16 items later: the sample disc holds one line for each step of every lesson in both languages.
TEST_F(GaudHole, TheTutorialHasASpokenLineForEveryStepInBothLanguages) {
    int32_t steps = 0;
    for (int32_t n : GameModeDriverTrainingEvent::numSubscreens) steps += n;
    ASSERT_EQ(steps, 16) << "the French lines start 16 items on";
    TInstr_S* bank = Ses_Playlist(9);
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(int(bank->number), 9);
    EXPECT_EQ(int(bank->streamCount), 2 * steps);
    DiagCapture diag;
    for (uint16_t item = 0; item < 2 * steps; ++item) {
        uint32_t size = 0;
        EXPECT_NE(Ses_GetStreamFromPlayList(bank, item, &size), nullptr) << item;
        EXPECT_GT(size, 0u) << item;
    }
    EXPECT_TRUE(diag.lines().empty()) << diag.lines().front();
}

}  // namespace
