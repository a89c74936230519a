// Writing the front-end viewer's formats byte for byte: the clip banks (an 8,192-byte little-endian
// header of clip count, offsets and names, then the clips), the viewer's lighting chunk ('LITE',
// little-endian) and the soundtrack titles (TUNZ, 23 records of 32 bytes).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/writers/AnimWriter.h"

namespace fev {

using Bytes = std::vector<uint8_t>;

struct BankClip {
    std::string name;  // at most 16 characters
    Bytes image;       // a clip image (anim::WriteClip)
};

// A bank: the clip count, N + 1 offsets from the start of the name table padded to a multiple of 4
// words, the 16-byte names, zeros to 8,192 bytes, then the clips one after another (each clip padded to
// 16 bytes so the next one keeps the clip alignment).
Bytes WriteBank(const std::vector<BankClip>& clips);
// The header's byte offset of clip i's bytes in a bank of n clips.
uint32_t BankNameTableStart(uint32_t n);

struct Light {
    uint8_t type = 0;  // 1 ambient
    std::array<float, 4> colour{};
    std::array<float, 4> direction{};
};
// A 'LITE' chunk's data: count, three header words, 48 bytes per light.
Bytes WriteLite(const std::vector<Light>& lights, std::array<uint32_t, 3> header = {0, 0, 0});

// A TUNZ chunk's data: one 32-byte record per title (the title's text, zero-padded).
Bytes WriteTunz(const std::vector<std::string>& titles);

// The sample disc's 23 soundtrack titles.
std::vector<std::string> SampleTunzTitles();
// A ball bounce made from an idle of the writers' golfer: the ball bone moves up and down at every key.
anim::Clip BallBounceClip(const anim::Clip& idle);
// The reaction clips of the sample banks, by their male names (kind 0 loss, 1 win, 2 greeting).
struct ReactionName {
    std::string name;
    int kind, variant;
};
std::vector<ReactionName> SampleReactionClips();
// The sample disc's clip banks: the writers' golfer's clips, a try-on clip with its lead-in and lead-out
// forms ("tryon_i", "tryon_o"), swings named after the club bones, a ball bounce that moves the ball bone
// and a lip-sync clip, the tour hub's reactions; the female bank holds the same clips under their "f" forms.
Bytes SampleBank(bool female);
// The sample disc's lights: a warm key light, a cool fill, a rim light and the ambient.
std::vector<Light> SampleLights();

// The sample disc's front-end texture chunks ('txf2', texture-group blocks by sub-id): the loading
// balls' 4 x 2 atlas (10000), the logo designer's two textures (10002, 10003), the logo templates (10005: six
// 64 x 64 4-bit images) and the logo palette (10006: one colour-indexed texture with a 16-colour palette).
struct Txf2Chunk {
    uint32_t subId;
    Bytes data;
};
std::vector<Txf2Chunk> SampleTxf2();
// The ball logos ('BALF' data): a texture group holding the logo textures "LogoAlfa01" to "LogoAlfa03"
// and the two stitched era textures "EraStichedBrn" and "EraStichedWt".
Bytes SampleBallLogos();

}  // namespace fev
