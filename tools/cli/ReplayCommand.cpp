// korvo-tool replay: replay moments. `show FILE` prints every field of a moment (8,488 bytes) or of a
// replay save's body (8,496 bytes: its 8-byte header skipped) in offset order, and judges it with the
// game's own check of moments read from storage.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "golferstate/Replay.h"
#include "tools/cli/Subcommand.h"

namespace {

constexpr size_t kMomentBytes = sizeof(REPLAY_MOMENT_t);
constexpr size_t kSaveHeaderBytes = 8;

// A name of at most 32 bytes, to its first NUL: '"' and '\' escaped, bytes outside printable ASCII as
// \xHH.
std::string EscapeName(const uint8_t* name) {
    std::string s;
    for (int i = 0; i < 32 && name[i]; ++i) {
        const uint8_t c = name[i];
        if (c == '"' || c == '\\') {
            s.push_back('\\');
            s.push_back(static_cast<char>(c));
        } else if (c < 0x20 || c > 0x7E) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            s += buf;
        } else {
            s.push_back(static_cast<char>(c));
        }
    }
    return s;
}

void Float(const char* name, float v) {
    std::printf("%s %.9g\n", name, static_cast<double>(v));
}

int Show(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "korvo-tool replay show: cannot read %s\n", path.c_str());
        return 2;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t skip = 0;
    if (bytes.size() == kMomentBytes + kSaveHeaderBytes)
        skip = kSaveHeaderBytes;
    else if (bytes.size() != kMomentBytes) {
        std::fprintf(stderr,
                     "korvo-tool replay show: %s holds %zu bytes; a moment is %zu, a replay save %zu\n",
                     path.c_str(), bytes.size(), kMomentBytes, kMomentBytes + kSaveHeaderBytes);
        return 2;
    }
    REPLAY_MOMENT_t m;
    std::memcpy(&m, bytes.data() + skip, kMomentBytes);
    const uint8_t* b = bytes.data() + skip;

    const uint8_t golfer = b[kReplayGolferOffset];
    std::printf("seed %u\n", static_cast<uint32_t>(m.seed));
    std::printf("golfer %u\n", golfer);
    if (golfer > 60) std::printf("user \"%s\"\n", EscapeName(b + kReplayUserNameOffset).c_str());
    std::printf("controller %u\n", LoadBig<uint32_t>(b + kReplayControllerOffset));
    std::printf("course %d\n", static_cast<int32_t>(m.course));
    std::printf("hole %d\n", static_cast<int16_t>(m.hole));
    std::printf("tee %u\n", m.tee);
    std::printf("flag %u\n", m.flag);
    Float("spin1", m.spin1);
    Float("spin2", m.spin2);
    std::printf("valid %u\n", m.valid);
    std::printf("course_setting %d\n", static_cast<int16_t>(m.courseSetting));
    std::printf("weather %d\n", static_cast<int16_t>(m.weather));
    std::printf("wind_direction %d\n", static_cast<int16_t>(m.windDirection));
    Float("green_speed", m.greenSpeed);
    Float("fairway_speed", m.fairwaySpeed);
    Float("rough_length", m.roughLength);
    Float("tree_density", m.treeDensity);
    Float("sand_speed", m.sandSpeed);
    std::printf("strokes %d\n", static_cast<int16_t>(m.strokes));
    Float("green_bounce_offset", m.greenBounceOffset);
    Float("fairway_bounce_offset", m.fairwayBounceOffset);
    std::printf("special_course %u\n", m.specialCourse);
    std::printf("proofing %u\n", m.proofing);
    std::printf("expert %u\n", m.expert);
    std::printf("time_of_day %d %d\n", m.timeOfDay[0], m.timeOfDay[1]);
    std::printf("season %u\n", m.season);
    Float("wind_speed", m.windSpeed);
    Float("green_hardness", m.greenHardness);
    std::printf("mode %d\n", static_cast<int32_t>(m.mode));
    Float("ring_scale", m.ringScale);
    std::printf("ball_flags 0x%08x\n", static_cast<uint32_t>(m.ballFlags));
    std::printf("capture_frame %u\n", static_cast<uint32_t>(m.captureFrame));
    std::printf("replay_start_frame %u\n", static_cast<uint32_t>(m.replayStartFrame));
    for (int n = 0; n < kReplayTauntFrames; ++n) {
        const float a = m.tauntA[n], c = m.tauntB[n];
        if (a != 0.0f || c != 0.0f)
            std::printf("taunt %d %.9g %.9g\n", n, static_cast<double>(a), static_cast<double>(c));
    }
    std::fflush(stdout);
    // The check names each failing field on standard error.
    return REPLAY_CheckMoment(m) ? 0 : 1;
}

int RunReplay(int argc, char** argv) {
    CLI::App app{"Replay moments", "korvo-tool replay"};
    app.require_subcommand(1);
    std::string file;
    CLI::App* show = app.add_subcommand("show",
                                        "Print every field of a replay moment or replay save, and check it "
                                        "as the game checks a loaded moment");
    show->add_option("FILE", file, "a moment (8,488 bytes) or a replay save (8,496 bytes)")->required();
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    return Show(file);
}

const SubcommandRegistration kReg{"replay", "replay moments: show", &RunReplay};

}  // namespace
