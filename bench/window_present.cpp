// The host window and the sound device: fields presented a second without pacing (each field waits
// only until the window has drawn the one before) against the TV format's 50 fields a second, and the
// sound ring's latency with the mixer writing a frame every 3 ms. Starts an X server of its own (Xvfb)
// when no display is set.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/SdlAudio.h"
#include "platform/host/Window.h"

namespace {

using Clock = std::chrono::steady_clock;

// Returns 0 when DISPLAY is already set, -1 when no server came up, and otherwise the child's
// process id, which main must end and reap.
pid_t StartXvfb() {
    if (const char* d = getenv("DISPLAY"); d && *d) return 0;
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // With -displayfd the server picks a free display and writes its number and a newline to
        // this descriptor once it accepts clients, so the parent's read also waits until it is
        // ready.
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent has to drop its write end: if the exec fails, the read loop ends only when no
    // writer is left, and would otherwise block forever.
    close(fds[1]);
    std::string number;
    char ch;
    while (pid > 0 && read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    if (number.empty()) return -1;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return pid;
}

void Present() {
    constexpr uint32_t w = 512, h = 496;
    if (!Window_Open("korvo present benchmark", 640, 480)) {
        std::printf("present: no window could open\n");
        return;
    }
    std::vector<uint8_t> field(size_t(w) * h * 3);
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        uint64_t shown = 0;
        for (uint32_t i = 0; Clock::now() - start < std::chrono::seconds(1); ++i) {
            // The fill shifts by one each pass, so consecutive fields differ. Its cost lies inside
            // the timed second and counts against the rate.
            for (size_t p = 0; p < field.size(); ++p) field[p] = uint8_t(p * 7 + i);
            // The count is read before the field is handed over. Read afterwards, it could already
            // include this field, and the wait below would never end.
            const uint64_t before = Window_PresentedCount();
            Window_Show(field.data(), w, h);
            while (Window_PresentedCount() == before) std::this_thread::yield();
            ++shown;
        }
        const double rate = double(shown) / std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("present: %.1f fields a second (512 x 496 into 640 x 480)\n", rate);
        if (rate > best) best = rate;
    }
    std::printf("present: best %.1f fields a second; ratio to 50 fields a second %.2f\n", best, best / 50.0);
    Window_Close();
}

void SoundLatency() {
    // The last argument 0 keeps a driver the user has already chosen.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SdlAudio dev;
    if (!dev.Open()) {
        std::printf("sound: no device\n");
        return;
    }
    int16_t frame[2 * 96] = {};
    double sum = 0;
    int most = 0, n = 0;
    const auto start = Clock::now();
    for (int f = 0; f < 1000; ++f) {
        // Deadlines are counted from the start, so one late wake-up does not shift the later ones.
        // 96 frames every 3 ms make 32,000 frames a second.
        std::this_thread::sleep_until(start + std::chrono::microseconds(3000 * f));
        dev.Write(frame, 96);
        const int q = dev.Queued();
        // Leaves out the first 300 ms, so 900 samples remain.
        if (f >= 100) {  // after the start
            sum += q;
            most = q > most ? q : most;
            ++n;
        }
    }
    const SdlAudioStats st = dev.Stats();
    dev.Close();
    const double ms = 1000.0 / kAudioOutRate;
    std::printf(
        "sound: ring holds %.1f ms on average, %.1f ms at most; with the device buffer %.1f ms at most "
        "(%llu underruns, %llu frames dropped)\n",
        sum / n * ms, most * ms, (most + kSdlAudioDeviceFrames) * ms, (unsigned long long)st.underruns,
        (unsigned long long)st.dropped);
}

}  // namespace

int main() {
    const pid_t xvfb = StartXvfb();
    if (xvfb < 0)
        std::printf("present: no X server (Xvfb is not installed or could not start); skipped\n");
    else
        Present();
    SoundLatency();
    // Only a server started here is ended. With 0, kill would signal the whole process group, this
    // program included.
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    return 0;
}
