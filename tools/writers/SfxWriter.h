// Writers of the effect data: 'sfx ' definitions (big-endian, byte for byte as the effect module reads
// them in place), Template parameter blocks, 'sfxd' texture-name texts and kind-202 (visual entity)
// actor records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sfxwriter {

using Bytes = std::vector<uint8_t>;

struct Channel {
    bool hasHeader = true;  // false: the channel's offset is 0 (no effect)
    int32_t type = 1;
    int32_t version = 0;
    float start = 0.0f;
    uint32_t variantMask = 0xFFFFFFFFu;
    uint32_t seasonMask = 0xFFFFFFFFu;
    uint32_t hourMask = 0xFFFFFFFFu;
    uint32_t flags = 0;
    uint32_t words[4] = {};
    float detailLimit = 0.0f;
    uint32_t word5 = 0;
    Bytes params;                // the type's parameter block, written after the header
    int64_t offsetOverride = -1;  // >= 0: this header offset is written instead of the real one
};

struct Definition {
    std::string name;     // hashed (at most 24 characters of the hashed-name alphabet)
    bool oldFormat = false;  // one 32-bit type word per header and a format tag of 1
    uint32_t flags = 0;
    float duration = 0.0f;
    float radius = 1.0f;
    int32_t group = 0;
    float containerRadius = 0.0f;
    std::vector<Channel> channels;
};

// The chunk body: 88 bytes, 48 per channel, then each channel's header and parameters (4-aligned).
Bytes SfxChunk(const Definition& definition);
// A Template parameter block: 32 bytes of text (cut, zero-filled) and the duration.
Bytes TemplateParams(const std::string& text, float duration);
// A value source of a Visual Object: none (16 zero bytes), a constant, a channel of the same sequence,
// or a global effect variable by name.
struct ValueSource {
    enum Kind { None, Constant, Channel, Global } kind = None;
    float value = 0.0f;
    int32_t channel = 0;
    std::string name;
};

// A Visual Object parameter block (160 bytes).
struct ObjectBlock {
    std::string object;  // hashed, written as four little-endian words
    uint32_t flags = 0;
    float rotation[3] = {};  // degrees
    float spin[3] = {};      // degrees per second
    float scale = 1.0f, growth = 0.0f, alpha = 1.0f, life = 0.0f, height = 0.0f, rise = 0.0f;
    ValueSource sources[5];  // scale added, alpha, unused, texture animation, morph weight
};
Bytes ObjectParams(const ObjectBlock& block);

// A Motion parameter block (60 bytes).
struct MotionBlock {
    float amplitude[3] = {};
    uint16_t xzWave = 0, yWave = 0;
    float period[3] = {1.0f, 1.0f, 1.0f};
};
Bytes MotionParams(const MotionBlock& block);

// A particle-system parameter block (308 bytes; angles in degrees, colours and alphas 0 to 255).
struct ParticleBlock {
    std::string texture;  // at most 12 bytes are written
    int8_t type = 0, bounce = -1, friction = 0, rotationAxis = 0;
    uint8_t particleFlags = 0, uvMirroring = 0, randomFirstFrame = 0, alphaTest = 0;
    uint32_t flags = 0;
    float yaw = 0, pitch = 0, roll = 0, yawRotSpd = 0, pitchRotSpd = 0;
    float systSize[3] = {}, offset[3] = {};
    float systemLifetime = -1.0f, partLifetime = 1.0f, burstPeriod = 0.1f, burstPeriodRange = 0.0f;
    uint16_t burstCount = 1;
    int16_t maxParticles = 16;
    float alphaInRate = 0, alphaIn0 = 255, alpha0 = 255, alphaDelta = 0, alphaMin = 0, alphaMax = 255;
    float randomAlphaRange = 0, minDisp = 0, diffDisp = 0, minRadius = 0, diffRadius = 0;
    float initialSize = 1, initSizeRange = 0, sizeChangeRate = 0, maxSize = 1;
    float initialAngle = 0, angleLimit = 0, rotSpeed = 0, rotDrag = 0;
    float minVelocity = 0, diffVelocity = 0, drag = 0;
    float accel[3] = {}, wind[3] = {};
    float animU = 0, animV = 0, framesU = 1, framesV = 1;
    float rgba0[3] = {255, 255, 255}, rgbaDelta[3] = {}, mixBase[3] = {}, mixRange[3] = {};
    float rgbaMin[3] = {}, rgbaMax[3] = {255, 255, 255}, centerBS[3] = {};
    int32_t reservoir = -1;
    int16_t arcAngle = 360;
};
Bytes ParticleParams(const ParticleBlock& block);

// An 'sfxd' text: "{ name=value ... }" (without the closing brace when `close` is false).
Bytes SfxdText(const std::vector<std::pair<std::string, std::string>>& pairs, bool close = true);

// A visual entity's record from the actor record's first byte (66 bytes).
struct VisualEntity {
    int32_t id = 1;
    float position[3] = {};
    float rotation[3] = {};  // degrees
    uint32_t flags = 0;
    std::string name;  // at most 24 bytes are written
    int16_t group = 0;
};
Bytes VisualEntityRecord(const VisualEntity& entity);

// Reads the documented text form of definitions (docs/data-formats.md, "The effect text form"); 'sfxd' lines go
// to `sfxd` when it is given (else they are refused). False with a message in `error` on a bad line.
//
//   sfx NAME [old] [flags N] [duration S] [radius R] [group G] [containerradius R]
//   channel [none] [type T] [version V] [start S] [variant M] [season M] [hour M] [flags N]
//           [words A B C D] [detail L] [word5 N] [offset O]
//   template "TEXT" DURATION           the channel's parameter block: a Template block
//   object NAME [flags N] [rotation X Y Z] [spin X Y Z] [scale S] [growth G] [alpha A] [life L]
//          [height H] [rise R]         a Visual Object block
//   source I constant V | channel C | global NAME   value source I (0-4) of that Visual Object block
//   motion [amplitude X Y Z] [waves XZ Y] [periods X Y Z]   a Motion block
//   particles [texture NAME] [type T] [max N] [count C] [period S] [life S] [system S] [reservoir R]
//          [size S] [sizerange R] [velocity V] [speed MIN DIFF] [drag D] [flags N] [alpha A] [fade F]
//          [colour R G B] [accel X Y Z] [spread MIN DIFF] [radius MIN DIFF] [grow RATE MAX] [bounce B]
//          [arc DEG] [spin S]   a particle-system block (other fields defaulted)
//   bytes HEX...                       appends raw bytes (two hex digits each) to the channel's block
//   u32 N...  |  f32 X...  |  u16 N...  appends big-endian words to the channel's block
//   sfxd NAME=TEXTURE...               an 'sfxd' chunk naming the screen-wide textures
// '#' starts a comment; numbers take C prefixes (0x...).
bool ParseSfxText(const std::string& text, std::vector<Definition>* out, std::string* error,
                  std::vector<Bytes>* sfxd = nullptr);

}  // namespace sfxwriter
