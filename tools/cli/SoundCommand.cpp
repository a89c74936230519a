// korvo-tool sound: builds sound banks from a manifest, and plays a patch of a bank into a WAV file.
//
//   korvo-tool sound bank MANIFEST OUT
//   korvo-tool sound patch BANK PATCH OUT.wav [--key K] [--velocity V] [--volume V] [--seconds S]
//                                            [--release-at S]
//   korvo-tool sound stream FILE OUT.wav [--pitch M] [--time M] [--volume V]
//
// `patch` starts the sound library as the game does and runs virtual time, so its output is the same
// on every run.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "audio/SndWrapper.h"
#include "audio/sgp.h"
#include "audio/spktplay.h"
#include "audio/sstream.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GolfAllocator.h"
#include "core/LLQuibFileIO.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "platform/dvd/DVD.h"
#include "audio/sserver.h"
#include "audio/svoice.h"
#include "platform/host/AudioOut.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "tools/cli/AudioSessionCommand.h"
#include "tools/cli/Subcommand.h"
#include "tools/writers/SoundBankWriter.h"

namespace {

// Sizes in bytes of the two heaps that RunPatch carves from the bottom of the arena. Both are
// multiples of 32, so each block that follows keeps the alignment of the arena's low end.
constexpr uint32_t kHeapSize = 81920;
constexpr uint32_t kDspHeapSize = 1280;

// Replaces whatever the vector held with the whole file. Only a failed open gives false: an empty
// file gives true and an empty vector, so a caller that needs data has to test the size as well.
bool ReadFile(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// Parses and builds everything in memory first and opens the output last, so a bad manifest leaves
// an existing output file as it was. Returns 0 on success and 1 on each failure.
int RunBank(const std::string& manifest, const std::string& outPath) {
    std::vector<uint8_t> text;
    if (!ReadFile(manifest, &text)) {
        std::fprintf(stderr, "korvo-tool sound bank: cannot read %s\n", manifest.c_str());
        return 1;
    }
    std::vector<SoundPatch> patches;
    std::string error;
    // The parser is given the manifest's own folder as its base: for sounds/bank.txt that is
    // sounds.
    const std::string base = std::filesystem::path(manifest).parent_path().string();
    if (!SoundManifestParse(std::string(text.begin(), text.end()), base, &patches, &error)) {
        std::fprintf(stderr, "korvo-tool sound bank: %s: %s\n", manifest.c_str(), error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bank = SoundBankWrite(patches, &error);
    // An empty result is the failure sign here, with the reason in error.
    if (bank.empty()) {
        std::fprintf(stderr, "korvo-tool sound bank: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(outPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));
    // A failed open leaves the stream in a failed state and the write then does nothing, so this
    // one test also covers an output that could not be opened.
    if (!out) {
        std::fprintf(stderr, "korvo-tool sound bank: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}

// In the optional numbers -1 means that the option was not given. The parser's ranges start at 0,
// so a user's value can't be mistaken for it.
struct PatchArgs {
    std::string bankPath, outPath;
    long patch = 0, key = -1, velocity = -1, volume = -1;
    double seconds = -1.0, releaseAt = -1.0;
};

// Returns 2 when the input or output is unusable and 1 when the library refuses the patch. The
// bank is checked and placed before the WAV file is opened, so a refused bank creates no output.
int RunPatch(const PatchArgs& a) {
    const long patch = a.patch, key = a.key, velocity = a.velocity, volume = a.volume;
    const double seconds = a.seconds, releaseAt = a.releaseAt;
    std::vector<uint8_t> bank;
    // The size test is needed besides the read, because ReadFile succeeds on an empty file. It
    // comes before the bank's contents are looked at.
    if (!ReadFile(a.bankPath, &bank) || bank.size() < 20) {
        std::fprintf(stderr, "korvo-tool sound patch: cannot read a bank from %s\n", a.bankPath.c_str());
        return 2;
    }
    if (!SNDBANKI_sampledatafits(bank.data(), static_cast<uint32_t>(bank.size()))) {
        std::fprintf(stderr, "korvo-tool sound patch: %s: the bank's sample data runs outside the file\n",
                     a.bankPath.c_str());
        return 2;
    }

    OSInit();
    // The heaps and the bank live in the arena, as the game's do.
    uint8_t* lo = static_cast<uint8_t*>(OSGetMEM2ArenaLo());
    uint8_t* heap = lo;
    uint8_t* dspHeap = heap + kHeapSize;
    // The bank starts at the next multiple of 32 after the second heap. 1280 is one already, so
    // the bank lies 81920 + 1280 = 83200 bytes above lo; the rounding matters once the heap size
    // is changed to something else.
    uint8_t* bankMem = dspHeap + ((kDspHeapSize + 31) & ~31u);
    // Tested before the copy below, which would otherwise write past the arena's end. A bank that
    // ends exactly at the high mark still fits.
    if (bankMem + bank.size() > static_cast<uint8_t*>(OSGetMEM2ArenaHi())) {
        std::fprintf(stderr, "korvo-tool sound patch: the bank is too large\n");
        return 2;
    }
    std::memcpy(bankMem, bank.data(), bank.size());
    // Raises the arena's low mark over both heaps and the bank, so that memory taken from the
    // arena later does not overlap them. The size is rounded up to 32: a bank of 100 bytes takes
    // 128.
    OSSetMEM2ArenaLo(bankMem + ((bank.size() + 31) & ~size_t{31}));
    // Once this has succeeded, every way out of the function has to go through AudioOut_Close.
    if (!AudioOut_OpenWav(a.outPath.c_str())) return 2;

    Snd::System::VectorToQuib6();
    // Both heaps and the voice count are handed over before Init runs; keep that order.
    Snd::Memory::SetHeap(Snd::kDeviceMixer, heap, kHeapSize);
    Snd::Memory::SetHeap(Snd::kDeviceDsp, dspHeap, kDspHeapSize);
    Snd::System::SetVoices(Snd::kDeviceDsp, 40);
    Snd::System::Init();

    SNDPLAYOPTS opts;
    SNDplaysetdef(&opts);
    // A value below zero keeps the default that SNDplaysetdef filled in. The casts lose nothing,
    // since the parser limits all three to 0 to 127.
    if (key >= 0) opts.key = static_cast<uint8_t>(key);
    if (velocity >= 0) opts.velocity = static_cast<uint8_t>(velocity);
    if (volume >= 0) opts.volume = static_cast<uint8_t>(volume);
    SNDSYS_entercritical();
    int32_t slot = -1;
    SNDbankadd(&slot, bankMem);
    // A slot that is still negative after the add is used as the handle, so a bank that was not
    // added and a patch that does not play share the error path below.
    const int32_t handle = slot >= 0 ? SNDBANK_play(slot, static_cast<int32_t>(patch), &opts) : slot;
    SNDSYS_leavecritical();
    if (handle < 0) {
        std::printf("error %d\n", handle);
        Snd::System::Restore();
        AudioOut_Close();
        return 1;
    }
    std::printf("voice %d\n", handle);

    // Virtual time in 10 ms steps: S seconds, or until the voice ends (at most 60 s).
    const int64_t stepMs = 10;
    // Adding 0.5 before the cast rounds to the nearest millisecond: 1.2346 s becomes 1235 ms. With
    // --seconds 0 the end is 0 and the loop never runs.
    const int64_t endMs = seconds >= 0.0 ? static_cast<int64_t>(seconds * 1000.0 + 0.5) : 60000;
    const int64_t releaseMs = releaseAt >= 0.0 ? static_cast<int64_t>(releaseAt * 1000.0 + 0.5) : -1;
    for (int64_t t = 0; t < endMs; t += stepMs) {
        // The release goes out at the first step at or after its time.
        if (releaseMs >= 0 && releaseMs <= t && releaseMs > t - stepMs) {
            // The window is one step wide, so the release is sent once. For 25 ms, t = 20 is too
            // early, t = 30 fits because 25 > 20, and t = 40 fails because 25 is not above 30. A
            // time later than the start of the last step is never reached.
            SNDSYS_entercritical();
            SNDrelease(handle);
            SNDSYS_leavecritical();
        }
        // The last step is cut short so that the total is exact: with an end of 1235 ms, the step
        // at t = 1230 advances 5 ms.
        Clock_Step(OSMillisecondsToTicks(std::min(stepMs, endMs - t)));
        // The voice is polled only when no length was asked for. With --seconds the clock runs the
        // full time, even if the voice ends sooner.
        if (seconds < 0.0) {
            SNDSYS_entercritical();
            const bool over = SNDover(handle);
            SNDSYS_leavecritical();
            if (over) break;
        }
    }
    Snd::System::Restore();
    AudioOut_Close();
    return 0;
}

// The multipliers are plain factors here, 1.0 meaning unchanged; RunStream converts them to fixed
// point. Unlike in PatchArgs, the default volume is a real value and is always applied.
struct StreamArgs {
    std::string file, outPath;
    double pitch = 1.0, time = 1.0;
    long volume = 127;
};

// Plays a sound stream as the game's music slot does: the library started as at start-up, a stream
// channel of 2 requests and 50 packet slots in 131,072 bytes, the file queued from its folder as the
// disc root; the synchronous tasks run each 20 ms field of virtual time until the request has finished
// and the player holds nothing, then two more fields.
int RunStream(const StreamArgs& a) {
    const std::filesystem::path path(a.file);
    if (!std::filesystem::is_regular_file(path)) {
        std::fprintf(stderr, "korvo-tool sound stream: cannot read %s\n", a.file.c_str());
        return 1;
    }
    OSInit();
    THREAD_init();
    Mem_InitOnce();
    MemManager_InitAllMemory();
    // The path is split in two: its folder becomes the disc root and only the file name is queued
    // later. For music/a.bin the root is music and the queued name a.bin; a bare file name has no
    // folder, so the current one is used.
    std::string root = path.parent_path().string();
    if (root.empty()) root = ".";
    DVDHostSetRoot(root.c_str());
    File_InitOnce();
    if (!AudioOut_OpenWav(a.outPath.c_str())) return 2;
    // This path closes the output without Restore, because the library did not start.
    if (!SND_WRAPPER_InitOnce()) {
        std::fprintf(stderr, "korvo-tool sound stream: the sound library did not start\n");
        AudioOut_Close();
        return 1;
    }
    constexpr int32_t kSlotBytes = 131072;
    const QV::TagValuePair cls(QV::kTagMemoryClass, 0);
    // This tag links to cls by address, so cls has to stay alive until Alloc has returned.
    const QV::TagValuePair align(QV::kTagAlignment, 32, &cls);
    void* memory = gGolfAllocator.Alloc(kSlotBytes, align);
    SNDPLAYOPTS opts;
    SNDplaysetdef(&opts);
    opts.volume = static_cast<uint8_t>(a.volume);
    // Multipliers are fixed point with 4096 as 1.0, so 1.5 becomes 6144. The parser's upper limit
    // of 4 gives 16384, which fits 16 bits; a limit of 16 would give 65536 and wrap to 0.
    opts.pitchMult = static_cast<uint16_t>(std::lround(a.pitch * 4096.0));
    opts.timeMult = static_cast<uint16_t>(std::lround(a.time * 4096.0));
    SNDSYS_entercritical();
    // A failed allocation is turned into an error code in place of a stream number. The queue step
    // below passes such a code on as the request id, so allocation, creation and queueing are all
    // reported in one place.
    const int32_t stream = memory ? SNDSTRM_create(&opts, 2, 50, memory, kSlotBytes) : SNDERR_NOSLOT;
    if (stream >= 0) {
        SNDSTRM_pitchmult(stream, opts.pitchMult);
        SNDSTRM_timemult(stream, opts.timeMult);
    }
    SNDSYS_leavecritical();
    const std::string name = path.filename().string();
    const int32_t id = stream >= 0 ? SNDSTRM_queuefile(stream, 0, name.c_str(), 0) : stream;
    if (id < 0) {
        std::printf("error %d\n", id);
        Snd::System::Restore();
        AudioOut_Close();
        return 1;
    }
    // At most ten minutes of virtual time.
    int64_t frames = 0;
    // Countdown to the end: -1 while the request plays, then the number of fields still to run,
    // and 0 stops the loop.
    int after = -1;
    for (int field = 0; field < 30000 && after != 0; ++field) {
        SYNCTASK_run();
        Clock_Step(OSMillisecondsToTicks(20));
        SNDREQUESTSTATUS rs;
        SNDSTRM_requeststatus(id, &rs);
        SNDSYS_entercritical();
        // The library's own stream state is read inside the critical section, so that it can't
        // change between the idle test and the search for the request.
        const bool idle = SNDPKTPLAY_framesoutstanding(sndss[stream]->player) == 0;
        // The count is written only when the id is found, so frames keeps the last value seen if
        // the request leaves the table.
        for (int32_t i = 0; i < sndss[stream]->requestCount; ++i)
            if (sndss[stream]->requests[i].id == id) frames = sndss[stream]->requests[i].played;
        SNDSYS_leavecritical();
        // The countdown is tested before it is armed, so the field that sets it to 2 is not
        // counted: the next two fields take it to 1 and 0. A finished request is not enough by
        // itself, as the player may still hold frames to be heard.
        if (after > 0) --after;
        else if (after < 0 && rs.state == 3 && idle) after = 2;
    }
    std::printf("request %d frames %lld\n", id, static_cast<long long>(frames));
    // The stream is destroyed while the library is still running, before Restore.
    SNDSYS_entercritical();
    SNDSTRM_destroy(stream);
    SNDSYS_leavecritical();
    Snd::System::Restore();
    AudioOut_Close();
    // Success means that some frames were played; reaching the time limit is not a failure in
    // itself.
    return frames > 0 ? 0 : 1;
}

// Binds every option to a local or an argument struct, parses once, then runs the chosen
// subcommand and returns its exit status.
int RunSound(int argc, char** argv) {
    CLI::App app{"Sound banks: build one from a manifest, play a patch of one into a WAV file", "korvo-tool sound"};
    app.require_subcommand(1);
    std::string manifest, bankOut;
    CLI::App* bank = app.add_subcommand("bank", "Write a sound bank from a manifest");
    bank->add_option("MANIFEST", manifest, "the bank's manifest")->required();
    bank->add_option("OUT", bankOut, "the bank file to write")->required();
    PatchArgs p;
    CLI::App* patch = app.add_subcommand(
        "patch",
        "Start the sound library as the game does, play a patch of a bank and write the sound to a WAV file; "
        "prints 'voice H' or 'error N'; exit status 1 when the patch does not play");
    patch->add_option("BANK", p.bankPath, "the bank file")->required();
    patch->add_option("PATCH", p.patch, "the patch's index")->required()->check(CLI::Range(0L, 65535L));
    patch->add_option("OUT", p.outPath, "the WAV file to write")->required();
    // These limits are what RunPatch relies on when it narrows the numbers to 8 bits and treats a
    // negative one as not given.
    patch->add_option("--key", p.key, "key, 0 to 127")->check(CLI::Range(0L, 127L));
    patch->add_option("--velocity", p.velocity, "velocity, 0 to 127")->check(CLI::Range(0L, 127L));
    patch->add_option("--volume", p.volume, "volume, 0 to 127")->check(CLI::Range(0L, 127L));
    patch->add_option("--seconds", p.seconds, "seconds of virtual time (default: until the sound ends, at most 60)")
        ->check(CLI::Range(0.0, 3600.0));
    patch->add_option("--release-at", p.releaseAt, "release the voice at this second")->check(CLI::Range(0.0, 3600.0));
    StreamArgs st;
    CLI::App* stream = app.add_subcommand(
        "stream",
        "Start the sound library as the game does, play a sound stream file as the music slot does and write "
        "the sound to a WAV file; prints 'request ID frames N'; exit status 1 when it cannot be queued or "
        "plays nothing");
    stream->add_option("FILE", st.file, "the sound stream file (its folder is the disc root)")->required();
    stream->add_option("OUT", st.outPath, "the WAV file to write")->required();
    stream->add_option("--pitch", st.pitch, "pitch multiplier, 0.25 to 4")->check(CLI::Range(0.25, 4.0));
    stream->add_option("--time", st.time, "time-stretch multiplier, 0.5 to 2")->check(CLI::Range(0.5, 2.0));
    stream->add_option("--volume", st.volume, "volume, 0 to 127")->check(CLI::Range(0L, 127L));
    std::string sessionManifest, sessionOut;
    CLI::App* session = app.add_subcommand("session", "Write one level's audio-session chunks from a manifest into a .gcb file");
    session->add_option("MANIFEST", sessionManifest, "the session's manifest")->required();
    session->add_option("OUT", sessionOut, "the .gcb file to write (the stream file goes to Data/Misc/ beside it)")
        ->required();
    AudioEmitterArgs em;
    CLI::App* emitter = app.add_subcommand(
        "emitter",
        "Start the library and the audio driver as the game does, load the sessions, play one emitter into a "
        "WAV file and print the driver's reports; exit status 1 when no template has the name's id or nothing "
        "played");
    // One list takes all the positional arguments: at least one GCB, the name and the output make
    // the minimum of three, and there is no upper limit.
    emitter->add_option("ARGS", em.files, "GCB... NAME OUT.wav (the first GCB's folder is the disc root)")
        ->required()
        ->expected(3, -1);
    // Each use takes a single value, so the arguments that follow it still go to ARGS.
    emitter->add_option("--local", em.local, "a GCB file of the hole's session")->allow_extra_args(false);
    emitter->add_option("--track", em.track, "the track, 0 to 7")->check(CLI::Range(0, 7));
    emitter->add_option("--variation", em.variation, "the track's variation, 0 to 255")->check(CLI::Range(0, 255));
    emitter->add_option("--request", em.request, "MODE,PLAYLIST,ITEM play request for the track");
    emitter->add_option("--step", em.step, "a step to fire on the track, 0 to 255")->check(CLI::Range(0, 255));
    emitter->add_flag("--on", em.on, "turn the track on");
    emitter->add_option("--at", em.at, "X,Y,Z relative to the listener (default 0,0,1)");
    emitter->add_option("--seconds", em.seconds, "seconds (default: until the emitter is silent, at most 60)")
        ->check(CLI::Range(0.0, 3600.0));
    // A missing, unknown or bad argument is answered with the reason and the usage (exit status 2), and
    // nothing is written.
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports a help request as a parse error too, with exit code 0. That stays 0, and
        // every other code becomes 2.
        return app.exit(e) == 0 ? 0 : 2;
    }
    // The parser insists on exactly one subcommand, so when none of these four was chosen it must
    // be patch. A new subcommand needs its own test here, or it would run RunPatch.
    if (*bank) return RunBank(manifest, bankOut);
    if (*session) return RunAudioSession(sessionManifest, sessionOut);
    if (*emitter) return RunAudioEmitter(em);
    if (*stream) return RunStream(st);
    return RunPatch(p);
}

const SubcommandRegistration kReg{"sound", "sound banks, streams and the audio driver: bank MANIFEST OUT, patch BANK PATCH OUT.wav, stream FILE OUT.wav, "
                                  "session MANIFEST OUT.gcb, emitter GCB... NAME OUT.wav",
                                  &RunSound};

}  // namespace
