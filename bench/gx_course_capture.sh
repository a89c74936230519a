#!/bin/sh
# Makes the course frame that bench_gx_course replays: writes a hole manifest (32 x 32 cells of 7.5 yards
# over rolling ground, a fairway, 600 upright cards for trees and 6 backdrop panoramas), builds the
# hole with `korvo-tool hole build`, draws the view from the tee with `korvo-tool hole render` and
# records that frame's graphics work with KORVO_GX_CAPTURE.
# Usage: gx_course_capture.sh KORVO_TOOL OUT.kgxc
set -eu
tool=$1
out=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
awk 'BEGIN {
    C = 32; S = 7.5; O = -120;
    printf "grid %d %d %d %d %g\n", C, C, O, O, S;
    for (r = 0; r <= C; ++r) {
        line = "heights";
        for (c = 0; c <= C; ++c) {
            x = O + c * S; z = O + r * S;
            h = 3 * sin(x / 23.0) + 2 * cos(z / 17.0) + 1.5 * sin((x + z) / 11.0);
            line = line sprintf(" %.3f", h);
        }
        print line;
    }
    line = "materials";
    for (r = 0; r < C; ++r)
        for (c = 0; c < C; ++c) {
            x = O + (c + 0.5) * S;
            m = (x > -20 && x < 20) ? 1 : (x > -30 && x < 30) ? 2 : 5;
            if (r > 27 && x > -12 && x < 12) m = 3;
            line = line " " m;
        }
    print line;
    print "cup 0 0 0 100";
    print "tee 0 0 0 -100";
    print "sun 300 400 200 1";
    # Trees: cards on both sides of the fairway, nearest first, sized and coloured by a fixed sequence.
    seed = 7;
    for (i = 0; i < 600; ++i) {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        side = (i % 2) ? 1 : -1;
        x = side * (32 + (seed % 80));
        z = -110 + (i * 37) % 225;
        seed = (seed * 1103515245 + 12345) % 2147483648;
        rad = 2 + (seed % 5);
        y = 3 * sin(x / 23.0) + 2 * cos(z / 17.0) + 1.5 * sin((x + z) / 11.0);
        printf "object %d %.3f %d %d %02x%02x%02x\n", x, y, z, rad, 20 + seed % 40, 90 + seed % 80, 30 + seed % 30;
    }
    for (i = 0; i < 6; ++i) printf "panorama pre %d 0 150 90 40 %02x%02x%02x\n", -200 + 80 * i, 90 + 10 * i, 120, 200;
}' > "$dir/hole.txt"
"$tool" hole build "$dir/hole.txt" "$dir/hole.gcb"
KORVO_GX_CAPTURE="0:$out" "$tool" hole render --eye 0,6,-112 --at 0,0,-40 --fov 60 "$dir/hole.gcb" "${3:-$dir/view.png}"
