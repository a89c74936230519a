// korvo-tool aid trace: the ball trace of one shot from a list of positions: what the trace keeps, the
// nine tenths stored for the hole history, and the ribbon vertices the stored shot builds.
#include <CLI/CLI.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ai/Confidence.h"
#include "career/UserManager.h"
#include "game/PhysicsBall.h"
#include "golferstate/BallTraceLine.h"
#include "tools/cli/Subcommand.h"

namespace {

// %.4f, with -0 printed as 0.
std::string F(float v) {
    // The text is compared after rounding, because a value such as -0.00001 is not zero yet prints
    // as "-0.0000". The buffer holds even the largest float, which has 39 digits before the point.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", double(v));
    if (std::strcmp(buf, "-0.0000") == 0) return "0.0000";
    return buf;
}

// All positions are read and checked before the shared trace is touched, so a bad line leaves it
// unchanged. Bad input and a missing trace or confidence record return 2.
int RunTrace(std::istream& in) {
    std::vector<std::array<float, 3>> positions;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in an error matches the text
        // file.
        ++number;
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        std::istringstream fields(line);
        std::array<float, 3> p{};
        std::string extra;
        // A fourth field is refused, even a trailing comment: "1 2 3 # tee" fails.
        if (!(fields >> p[0] >> p[1] >> p[2]) || (fields >> extra) || !std::isfinite(p[0]) || !std::isfinite(p[1]) ||
            !std::isfinite(p[2])) {
            std::fprintf(stderr, "aid trace: line %d is not three numbers X Y Z\n", number);
            return 2;
        }
        positions.push_back(p);
    }
    if (positions.empty()) {
        std::fprintf(stderr, "aid trace: no positions\n");
        return 2;
    }
    BallTraceLine* trace = BallTraceLine::GetSingletonPtr();
    if (!trace) return 2;
    // Each vertex takes three position floats, two texture floats and four colour bytes. The
    // vectors own this storage and the trace only borrows it.
    std::vector<float> pos(kBallTraceMaxVertices * 3), uv(kBallTraceMaxVertices * 2);
    std::vector<uint8_t> col(kBallTraceMaxVertices * 4);
    trace->Reset();
    trace->blocks[0] = pos.data();
    trace->blocks[1] = col.data();
    trace->blocks[2] = uv.data();
    trace->allocated = 1;

    PhysicsBall_t ball{};
    ball.owner = 0;
    // The first position is the launch point, so the loop that adds trace points starts at index
    // 1.
    for (int k = 0; k < 3; ++k) ball.launchPoint[k] = ball.position[k] = positions[0][k];
    ball.launchPoint[3] = ball.position[3] = 1.0f;
    trace->RecordStart();
    for (size_t i = 1; i < positions.size(); ++i) {
        for (int k = 0; k < 3; ++k) ball.position[k] = positions[i][k];
        trace->AddTracePoint(&ball);
    }
    // The count may be lower than the number of positions given, because the trace decides which
    // points it keeps.
    std::printf("trace %d\n", trace->numPoints);
    for (int i = 0; i < trace->numPoints; ++i)
        std::printf("point %s %s %s\n", F(trace->tracePoints[i][0]).c_str(), F(trace->tracePoints[i][1]).c_str(),
                    F(trace->tracePoints[i][2]).c_str());

    Confidence* conf = GetUserConfidence(0);
    int rc = 0;
    if (conf) {
        // The history is emptied so that the shot stored by RecordStop is found in slot 0.
        conf->bufferCount = 0;
        std::memset(static_cast<void*>(conf->buffer), 0, sizeof conf->buffer);
        trace->RecordStop(&ball);
        std::printf("stored");
        BallTracePoint stored;
        for (int i = 0; i < 9; ++i) {
            // Nine values in a row become three points of three: i = 5 goes to point[1][2].
            stored.point[i / 3][i % 3] = conf->buffer[0].point[i].get();
            std::printf(" %d", int(stored.point[i / 3][i % 3]));
        }
        std::printf("\n");
        // The recorded points are dropped first, so the vertex count comes from the stored shot
        // alone.
        trace->Reset();
        trace->AppendShotConfidence(&stored);
        std::printf("vertices %d\n", trace->numVertices);
    } else {
        rc = 2;
    }
    trace->Reset();
    // The trace outlives this function but the vectors do not, so its pointers must be cleared
    // before returning.
    for (void*& b : trace->blocks) b = nullptr;
    trace->allocated = 0;
    return rc;
}

int RunAid(int argc, char** argv) {
    CLI::App app{"Shot aids", "korvo-tool aid"};
    app.require_subcommand(1);
    std::string file;
    CLI::App* trace = app.add_subcommand("trace", "Record a ball trace from positions (X Y Z a line; standard input "
                                                  "without FILE) and print the trace line's points and ribbon");
    trace->add_option("FILE", file, "a text file of positions");
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    // No FILE means standard input, which allows positions to be piped in.
    if (file.empty()) return RunTrace(std::cin);
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "aid trace: cannot read %s\n", file.c_str());
        return 2;
    }
    return RunTrace(in);
}

const SubcommandRegistration kReg{"aid", "shot aids: trace (a ball trace from positions)", &RunAid};

}  // namespace
