// korvo-tool anim curve: evaluates one compressed channel at the times given, directly and through one
// cache in the order given, and checks that the two agree.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "anim/Decompress.h"
#include "platform/base/Diag.h"

// Exit codes are 2 for bad arguments or an unreadable file, 1 for a refused channel or a mismatch,
// and 0 for agreement or help. Every time is parsed before the file is opened, so a bad one stops
// the run before any value is printed.
int RunAnimCurve(int argc, char** argv) {
    const bool help = argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h");
    if (argc < 3 || help) {
        std::fprintf(help ? stdout : stderr,
                     "Usage: korvo-tool anim curve FILE TIME...\n"
                     "  FILE is one compressed channel; prints `T V` per time (direct value); exit 1 when the\n"
                     "  cached value differs or the channel is refused\n");
        return help ? 0 : 2;
    }
    std::vector<float> times;
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const double t = std::strtod(argv[i], &end);
        // An empty argument leaves *end at zero, hence the separate test of its first character.
        // The range test is written so that NaN fails it, and its bounds keep the narrowing to
        // float finite.
        if (!end || *end || !argv[i][0] || !(t >= -1.0e30 && t <= 1.0e30)) {
            std::fprintf(stderr, "anim curve: %s is not a time\n", argv[i]);
            return 2;
        }
        times.push_back(float(t));
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "anim curve: cannot read %s\n", argv[1]);
        return 2;
    }
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    b.shrink_to_fit();
    const unsigned diagBefore = Diag_Count();
    if (!Decompress_SwapStream(b.data(), uint32_t(b.size()))) {
        std::fprintf(stderr, "anim curve: %s is not a channel that converts whole\n", argv[1]);
        return 1;
    }
    int rc = 0;
    TCurveCacheS cache;
    for (float t : times) {
        const uint8_t* p = b.data();
        const float direct = Decompress_GetChannelAtIndex(&p, uint32_t(b.size()), t);
        // The decoder takes the address of the pointer and may move it, so each evaluation starts
        // again from the first byte.
        p = b.data();
        const float cached = Decompress_GetCachedChannelAtIndex(&p, uint32_t(b.size()), &cache, t);
        std::printf("%.9g %.9g\n", double(t), double(direct == 0.0f ? 0.0f : direct));
        // NaN never equals itself, so two NaNs are counted as agreement. A mismatch sets the exit
        // code but lets the remaining times run.
        if (!(direct == cached) && !(std::isnan(direct) && std::isnan(cached))) {
            std::fprintf(stderr, "anim curve: at %.9g the cache gives %.9g\n", double(t), double(cached));
            rc = 1;
        }
    }
    if (Diag_Count() != diagBefore) rc = 1;  // the decoder refused part of the channel
    return rc;
}
