// korvo-tool sound: builds sound banks from a manifest, and plays a patch of a bank into a WAV file.
//
//   korvo-tool sound bank MANIFEST OUT
//   korvo-tool sound patch BANK PATCH OUT.wav [--key K] [--velocity V] [--volume V] [--seconds S]
//                                            [--release-at S]
//
// `patch` starts the sound library as the game does and runs virtual time, so its output is the same
// on every run.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/sgp.h"
#include "audio/sserver.h"
#include "audio/svoice.h"
#include "platform/host/AudioOut.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "tools/cli/Subcommand.h"
#include "tools/writers/SoundBankWriter.h"

namespace {

constexpr uint32_t kHeapSize = 81920;
constexpr uint32_t kDspHeapSize = 1280;

void Usage() {
    std::fprintf(stderr,
                 "usage: korvo-tool sound bank MANIFEST OUT\n"
                 "       korvo-tool sound patch BANK PATCH OUT.wav [--key K] [--velocity V] [--volume V]\n"
                 "                                                [--seconds S] [--release-at S]\n");
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

int RunBank(int argc, char** argv) {
    if (argc != 4) {
        Usage();
        return 2;
    }
    std::vector<uint8_t> text;
    if (!ReadFile(argv[2], &text)) {
        std::fprintf(stderr, "korvo-tool sound bank: cannot read %s\n", argv[2]);
        return 1;
    }
    std::vector<SoundPatch> patches;
    std::string error;
    const std::string base = std::filesystem::path(argv[2]).parent_path().string();
    if (!SoundManifestParse(std::string(text.begin(), text.end()), base, &patches, &error)) {
        std::fprintf(stderr, "korvo-tool sound bank: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bank = SoundBankWrite(patches, &error);
    if (bank.empty()) {
        std::fprintf(stderr, "korvo-tool sound bank: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));
    if (!out) {
        std::fprintf(stderr, "korvo-tool sound bank: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

bool ParseInt(const char* s, long lo, long hi, long* out) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (!end || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool ParseSeconds(const char* s, double* out) {
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    if (!end || *end || !(v >= 0.0) || v > 3600.0) return false;
    *out = v;
    return true;
}

int RunPatch(int argc, char** argv) {
    if (argc < 5) {
        Usage();
        return 2;
    }
    long patch = 0, key = -1, velocity = -1, volume = -1;
    double seconds = -1.0, releaseAt = -1.0;
    if (!ParseInt(argv[3], 0, 65535, &patch)) {
        std::fprintf(stderr, "korvo-tool sound patch: bad patch index '%s'\n", argv[3]);
        return 2;
    }
    for (int i = 5; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "korvo-tool sound patch: %s needs a value\n", a.c_str());
            return 2;
        }
        const char* v = argv[++i];
        bool ok;
        if (a == "--key")
            ok = ParseInt(v, 0, 127, &key);
        else if (a == "--velocity")
            ok = ParseInt(v, 0, 127, &velocity);
        else if (a == "--volume")
            ok = ParseInt(v, 0, 127, &volume);
        else if (a == "--seconds")
            ok = ParseSeconds(v, &seconds);
        else if (a == "--release-at")
            ok = ParseSeconds(v, &releaseAt);
        else {
            std::fprintf(stderr, "korvo-tool sound patch: unknown option %s\n", a.c_str());
            Usage();
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "korvo-tool sound patch: bad value '%s' for %s\n", v, a.c_str());
            return 2;
        }
    }
    std::vector<uint8_t> bank;
    if (!ReadFile(argv[2], &bank) || bank.size() < 20) {
        std::fprintf(stderr, "korvo-tool sound patch: cannot read a bank from %s\n", argv[2]);
        return 2;
    }

    OSInit();
    // The heaps and the bank live in the arena, as the game's do.
    uint8_t* lo = static_cast<uint8_t*>(OSGetMEM2ArenaLo());
    uint8_t* heap = lo;
    uint8_t* dspHeap = heap + kHeapSize;
    uint8_t* bankMem = dspHeap + ((kDspHeapSize + 31) & ~31u);
    if (bankMem + bank.size() > static_cast<uint8_t*>(OSGetMEM2ArenaHi())) {
        std::fprintf(stderr, "korvo-tool sound patch: the bank is too large\n");
        return 2;
    }
    std::memcpy(bankMem, bank.data(), bank.size());
    OSSetMEM2ArenaLo(bankMem + ((bank.size() + 31) & ~size_t{31}));
    if (!AudioOut_OpenWav(argv[4])) return 2;

    Snd::System::VectorToQuib6();
    Snd::Memory::SetHeap(Snd::kDeviceMixer, heap, kHeapSize);
    Snd::Memory::SetHeap(Snd::kDeviceDsp, dspHeap, kDspHeapSize);
    Snd::System::SetVoices(Snd::kDeviceDsp, 40);
    Snd::System::Init();

    SNDPLAYOPTS opts;
    SNDplaysetdef(&opts);
    if (key >= 0) opts.key = static_cast<uint8_t>(key);
    if (velocity >= 0) opts.velocity = static_cast<uint8_t>(velocity);
    if (volume >= 0) opts.volume = static_cast<uint8_t>(volume);
    SNDSYS_entercritical();
    int32_t slot = -1;
    SNDbankadd(&slot, bankMem);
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
    const int64_t endMs = seconds >= 0.0 ? static_cast<int64_t>(seconds * 1000.0 + 0.5) : 60000;
    const int64_t releaseMs = releaseAt >= 0.0 ? static_cast<int64_t>(releaseAt * 1000.0 + 0.5) : -1;
    for (int64_t t = 0; t < endMs; t += stepMs) {
        // The release goes out at the first step at or after its time.
        if (releaseMs >= 0 && releaseMs <= t && releaseMs > t - stepMs) {
            SNDSYS_entercritical();
            SNDrelease(handle);
            SNDSYS_leavecritical();
        }
        Clock_Step(OSMillisecondsToTicks(std::min(stepMs, endMs - t)));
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

int RunSound(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "bank") == 0) return RunBank(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "patch") == 0) return RunPatch(argc, argv);
    Usage();
    return 2;
}

const SubcommandRegistration kReg{"sound", "sound banks: bank MANIFEST OUT, patch BANK PATCH OUT.wav",
                                  &RunSound};

}  // namespace
