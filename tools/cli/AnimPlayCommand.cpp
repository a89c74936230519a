// korvo-tool anim play: runs a golfer's animation states over the virtual clock and prints each body
// state change.
#include <cstdio>

int RunAnimPlay(int, char**) {
    // INTERIM: the golfer run of `anim play` (loading the golfer's animation files from a disc, the frame
    // loop of clock, states, blender, pose, chains and streamer) is not built yet.
    std::fprintf(stderr, "anim play: not built yet\n");
    return 2;
}
