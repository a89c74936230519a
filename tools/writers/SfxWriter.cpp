/*
 * Builds the big-endian binary blocks of effects and reads the line-based text they can be made
 * from. ParseSfxText fills definitions, and its template, object, motion and particles lines go at
 * once through the matching params builder, so a channel holds finished bytes rather than fields.
 * SfxChunk then lays out a definition as a fixed header, a table of channel records and the params
 * blocks behind it, joined by offsets. The params builders start from a zeroed buffer of fixed
 * size, so bytes they do not set stay zero. VisualEntityRecord is not reached from the parser.
 */
#include "tools/writers/SfxWriter.h"

#include <cctype>
#include <cstring>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

#include "core/HashedString.h"

namespace sfxwriter {

namespace {

// Writes the most significant byte first, whatever the host's order: 0x01020304 becomes 01 02 03
// 04. A buffer that ends before at + 4 is grown with zeros, so a write at b.size() appends, while
// bytes already there are overwritten.
void Put32(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}
// The float's 32 bits pass through memcpy unchanged: 1.0f is 0x3F800000 and is stored as 3F 80 00
// 00.
void PutF(Bytes& b, size_t at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(b, at, v);
}
// Grows the buffer as Put32 does, so two calls at offset and offset + 2 can append one whole word.
void Put16(Bytes& b, size_t at, uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

}  // namespace

// The layout is 88 header bytes, 48 bytes per channel, then the params blocks in channel order.
// With two channels the table ends at 88 + 96 = 184, where the first block starts. Offsets count
// from the start of the chunk.
Bytes SfxChunk(const Definition& d) {
    const size_t n = d.channels.size();
    Bytes b(88 + 48 * n, 0);
    TUnion128 name{};
    SH_boComputeHashedStringFromString(&name, d.name.c_str());
    // The hash is copied as it lies in memory and not through Put32, so the host's layout of
    // TUnion128 decides its byte order.
    std::memcpy(b.data(), &name, 16);
    Put32(b, 16, d.oldFormat ? 1u : 0x34304956u);
    Put32(b, 64, d.flags);
    PutF(b, 68, d.duration);
    Put32(b, 72, uint32_t(n));
    PutF(b, 76, d.radius);
    Put32(b, 80, uint32_t(d.group));
    PutF(b, 84, d.containerRadius);
    for (size_t i = 0; i < n; ++i) {
        const Channel& c = d.channels[i];
        const size_t at = 88 + 48 * i;
        uint32_t offset = 0;
        // A channel without a header keeps offset 0. Its type, version and params are left out of
        // the chunk, but its record is still written.
        if (c.hasHeader) {
            while (b.size() % 4) b.push_back(0);
            // Blocks start on a multiple of 4: if the previous one ends at 191, one zero is added
            // and this one starts at 192. The offset must be taken after the padding and before
            // the writes that grow the buffer.
            offset = uint32_t(b.size());
            // Both forms take four bytes, so the params begin at offset + 4 either way. The old
            // form has a 32-bit type and drops the version; the other has 16 bits for each.
            if (d.oldFormat) {
                Put32(b, offset, uint32_t(c.type));
            } else {
                Put16(b, offset, uint16_t(c.type));
                Put16(b, offset + 2, uint16_t(c.version));
            }
            // The writes above have just made the buffer end at offset + 4, so appending puts the
            // params right behind the type. The insert may reallocate, which is harmless to `at`
            // because it is an index.
            b.insert(b.end(), c.params.begin(), c.params.end());
        }
        // An override changes only the recorded number; the block itself stays where it was
        // written. Zero counts as an override, a negative value means none.
        if (c.offsetOverride >= 0) offset = uint32_t(c.offsetOverride);
        Put32(b, at, offset);
        PutF(b, at + 4, c.start);
        Put32(b, at + 8, c.variantMask);
        Put32(b, at + 12, c.seasonMask);
        Put32(b, at + 16, c.hourMask);
        Put32(b, at + 20, c.flags);
        for (int w = 0; w < 4; ++w) Put32(b, at + 24 + 4 * size_t(w), c.words[w]);
        PutF(b, at + 40, c.detailLimit);
        Put32(b, at + 44, c.word5);
    }
    return b;
}

// The text has a 32-byte field padded with zeros, with the duration behind it. A longer text is
// cut, and one of 32 bytes or more has no zero after it.
Bytes TemplateParams(const std::string& text, float duration) {
    Bytes b(36, 0);
    std::memcpy(b.data(), text.data(), text.size() < 32 ? text.size() : 32);
    PutF(b, 32, duration);
    return b;
}

namespace {

// Fills one 16-byte slot, which must already lie inside `b`, since a global's hash is copied in
// without the growth of Put32. A constant or a channel is a marker word and its value, leaving the
// last eight bytes alone; None leaves the whole slot as it was.
void PutSource(Bytes& b, size_t at, const ValueSource& v) {
    switch (v.kind) {
        case ValueSource::None: break;
        case ValueSource::Constant:
            Put32(b, at, 0x51E2E3E4u);
            PutF(b, at + 4, v.value);
            break;
        case ValueSource::Channel:
            Put32(b, at, 0x61F2F3F4u);
            Put32(b, at + 4, uint32_t(v.channel));
            break;
        case ValueSource::Global: {
            TUnion128 name{};
            SH_boComputeHashedStringFromString(&name, v.name.c_str());
            std::memcpy(b.data() + at, &name, 16);
            break;
        }
    }
}

}  // namespace

// The object's hash is stored differently from the definition's name in SfxChunk. The bytes of
// each word are reversed, so output byte 4 comes from hash byte 7 and output byte 7 from hash byte
// 4.
Bytes ObjectParams(const ObjectBlock& o) {
    Bytes b(160, 0);
    TUnion128 name{};
    SH_boComputeHashedStringFromString(&name, o.object.c_str());
    uint8_t bytes[16];
    std::memcpy(bytes, &name, 16);
    // Four 32-bit words, each in little-endian order.
    for (int w = 0; w < 4; ++w)
        for (int k = 0; k < 4; ++k) b[size_t(4 * w + k)] = bytes[4 * w + 3 - k];
    Put32(b, 0x10, o.flags);
    for (int i = 0; i < 3; ++i) PutF(b, 0x14 + 4 * size_t(i), o.rotation[i]);
    for (int i = 0; i < 3; ++i) PutF(b, 0x20 + 4 * size_t(i), o.spin[i]);
    PutF(b, 0x2c, o.scale);
    PutF(b, 0x30, o.growth);
    PutF(b, 0x34, o.alpha);
    PutF(b, 0x38, o.life);
    PutF(b, 0x3c, o.height);
    PutF(b, 0x40, o.rise);
    // Slot 4 starts at 0x50 + 64 = 0x90 and ends at 0xA0, exactly the block's 160 bytes, so
    // PutSource has no room for a sixth.
    for (int i = 0; i < 5; ++i) PutSource(b, 0x50 + 16 * size_t(i), o.sources[i]);
    return b;
}

// The first 0x1C bytes and the word at 0x28, between the amplitudes and the waves, stay zero. The
// periods end at 0x3C, the full 60 bytes.
Bytes MotionParams(const MotionBlock& m) {
    Bytes b(60, 0);
    for (int i = 0; i < 3; ++i) PutF(b, 0x1c + 4 * size_t(i), m.amplitude[i]);
    Put16(b, 0x2c, m.xzWave);
    Put16(b, 0x2e, m.yWave);
    for (int i = 0; i < 3; ++i) PutF(b, 0x30 + 4 * size_t(i), m.period[i]);
    return b;
}

// The float lists are written by position, so their order is the layout: adding, dropping or
// moving an entry shifts those after it. The first has 15 floats and ends at 0x18 + 60 = 0x54,
// where the burst count goes. The second has 32 and ends at 0x58 + 128 = 0xD8, where the colours
// begin.
Bytes ParticleParams(const ParticleBlock& p) {
    Bytes b(308, 0);
    // A name of 12 bytes or more fills the field and leaves no closing zero.
    std::memcpy(b.data(), p.texture.data(), p.texture.size() < 12 ? p.texture.size() : 12);
    b[0x0c] = uint8_t(p.type);
    b[0x0d] = uint8_t(p.bounce);
    b[0x0e] = uint8_t(p.friction);
    b[0x0f] = uint8_t(p.rotationAxis);
    b[0x10] = p.particleFlags;
    b[0x11] = p.uvMirroring;
    b[0x12] = p.randomFirstFrame;
    b[0x13] = p.alphaTest;
    Put32(b, 0x14, p.flags);
    const float f1[] = {p.yaw, p.pitch, p.roll, p.yawRotSpd, p.pitchRotSpd, p.systSize[0], p.systSize[1],
                        p.systSize[2], p.offset[0], p.offset[1], p.offset[2], p.systemLifetime, p.partLifetime,
                        p.burstPeriod, p.burstPeriodRange};
    for (size_t i = 0; i < std::size(f1); ++i) PutF(b, 0x18 + 4 * i, f1[i]);
    Put16(b, 0x54, p.burstCount);
    Put16(b, 0x56, uint16_t(p.maxParticles));
    const float f2[] = {p.alphaInRate, p.alphaIn0, p.alpha0, p.alphaDelta, p.alphaMin, p.alphaMax,
                        p.randomAlphaRange, p.minDisp, p.diffDisp, p.minRadius, p.diffRadius, p.initialSize,
                        p.initSizeRange, p.sizeChangeRate, p.maxSize, p.initialAngle, p.angleLimit, p.rotSpeed,
                        p.rotDrag, p.minVelocity, p.diffVelocity, p.drag, p.accel[0], p.accel[1], p.accel[2],
                        p.wind[0], p.wind[1], p.wind[2], p.animU, p.animV, p.framesU, p.framesV};
    for (size_t i = 0; i < std::size(f2); ++i) PutF(b, 0x58 + 4 * i, f2[i]);
    // Seven triples of 12 bytes run from 0xD8 to 0x12C, where the reservoir goes. The inner loop
    // reads three floats through a bare pointer, so each array listed here needs at least three.
    const float* colours[] = {p.rgba0, p.rgbaDelta, p.mixBase, p.mixRange, p.rgbaMin, p.rgbaMax, p.centerBS};
    for (size_t c = 0; c < std::size(colours); ++c)
        for (size_t k = 0; k < 3; ++k) PutF(b, 0xd8 + 12 * c + 4 * k, colours[c][k]);
    Put32(b, 0x12c, uint32_t(p.reservoir));
    Put16(b, 0x130, uint16_t(p.arcAngle));
    return b;
}

// The pair A=B gives { A=B } and an empty list gives { }. With `close` false the text stops after
// the last pair. No terminating zero is added.
Bytes SfxdText(const std::vector<std::pair<std::string, std::string>>& pairs, bool close) {
    std::string t = "{";
    for (const auto& p : pairs) t += " " + p.first + "=" + p.second;
    if (close) t += " }";
    return Bytes(t.begin(), t.end());
}

// Bytes 5 to 7 and 20 to 23 stay zero. The name has 24 bytes from 40 on, and the group, cut to 16
// bits, ends the record at 66.
Bytes VisualEntityRecord(const VisualEntity& e) {
    Bytes b(66, 0);
    Put32(b, 0, uint32_t(e.id));
    b[4] = 202;
    for (int i = 0; i < 3; ++i) PutF(b, 8 + 4 * size_t(i), e.position[i]);
    for (int i = 0; i < 3; ++i) PutF(b, 24 + 4 * size_t(i), e.rotation[i]);
    Put32(b, 36, e.flags);
    std::memcpy(b.data() + 40, e.name.data(), e.name.size() < 24 ? e.name.size() : 24);
    Put16(b, 64, uint16_t(e.group));
    return b;
}

// Params lines apply to the latest channel of the latest sfx. Definitions are appended to `out` as
// they are read, so after a failure the earlier ones and a half-read last one are still there.
// Both `error` and `sfxd` may be null; without `sfxd`, an sfxd line is an error.
bool ParseSfxText(const std::string& text, std::vector<Definition>* out, std::string* error,
                  std::vector<Bytes>* sfxd) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // Null until the first sfx line of this text, so a channel cannot attach itself to a
    // definition that `out` held before the call.
    Definition* def = nullptr;
    std::map<size_t, ObjectBlock> objects;  // by channel, so that source lines can rewrite the block
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    // The std::sto functions throw when a word holds no number or one out of range. The catch
    // below gives these the same error form as the other failures, with lineNo still at the line
    // being read.
    try {
    while (std::getline(in, line)) {
        ++lineNo;
        // The cut comes before any other parsing, so a # also ends a quoted template text. A line
        // left empty is skipped but still counted.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        if (word == "sfx") {
            out->emplace_back();
            // Adding to `out` may move its elements, so the pointer is taken anew for each
            // definition.
            def = &out->back();
            if (!(words >> def->name)) return fail("sfx needs a name");
            // The same limit as the name field of VisualEntityRecord, which cuts a longer name.
            if (def->name.size() > 24) return fail("a name has at most 24 characters");
            std::string key;
            while (words >> key) {
                // This key stands alone; the others here take the next word as their value, so one
                // at the end of the line is an error.
                if (key == "old") {
                    def->oldFormat = true;
                    continue;
                }
                std::string v;
                if (!(words >> v)) return fail("'" + key + "' needs a value");
                // Base 0 lets the prefix decide: 0x10 is 16, 010 is 8 and 10 is ten.
                if (key == "flags") def->flags = uint32_t(std::stoul(v, nullptr, 0));
                else if (key == "duration") def->duration = std::stof(v);
                else if (key == "radius") def->radius = std::stof(v);
                else if (key == "group") def->group = std::stoi(v, nullptr, 0);
                else if (key == "containerradius") def->containerRadius = std::stof(v);
                else return fail("unknown key '" + key + "'");
            }
        } else if (word == "channel") {
            if (!def) return fail("channel before sfx");
            def->channels.emplace_back();
            Channel& c = def->channels.back();
            std::string key;
            while (words >> key) {
                // Takes no value. The channel's type and params may still be given, but SfxChunk
                // then writes neither.
                if (key == "none") {
                    c.hasHeader = false;
                    continue;
                }
                std::string v;
                if (!(words >> v)) return fail("'" + key + "' needs a value");
                if (key == "type") c.type = std::stoi(v, nullptr, 0);
                else if (key == "version") c.version = std::stoi(v, nullptr, 0);
                else if (key == "start") c.start = std::stof(v);
                else if (key == "variant") c.variantMask = uint32_t(std::stoul(v, nullptr, 0));
                else if (key == "season") c.seasonMask = uint32_t(std::stoul(v, nullptr, 0));
                else if (key == "hour") c.hourMask = uint32_t(std::stoul(v, nullptr, 0));
                else if (key == "flags") c.flags = uint32_t(std::stoul(v, nullptr, 0));
                else if (key == "detail") c.detailLimit = std::stof(v);
                else if (key == "word5") c.word5 = uint32_t(std::stoul(v, nullptr, 0));
                else if (key == "offset") c.offsetOverride = int64_t(std::stoul(v, nullptr, 0));
                else if (key == "words") {
                    // The first of the four values is already in `v`, so the loop reads the other
                    // three.
                    c.words[0] = uint32_t(std::stoul(v, nullptr, 0));
                    for (int w = 1; w < 4; ++w) {
                        if (!(words >> v)) return fail("words needs four values");
                        c.words[w] = uint32_t(std::stoul(v, nullptr, 0));
                    }
                } else return fail("unknown key '" + key + "'");
            }
        } else if (word == "template") {
            if (!def || def->channels.empty()) return fail("template before a channel");
            // template "TEXT" DURATION
            const size_t q0 = line.find('"');
            // The text may contain spaces, so it is cut from the line rather than read from
            // `words`. Passing a missing first quote on to q1 lets the one test below catch both
            // cases.
            const size_t q1 = q0 == std::string::npos ? q0 : line.find('"', q0 + 1);
            if (q1 == std::string::npos) return fail("template needs a quoted text");
            const std::string t = line.substr(q0 + 1, q1 - q0 - 1);
            float duration = 0.0f;
            std::istringstream rest(line.substr(q1 + 1));
            if (!(rest >> duration)) return fail("template needs a duration");
            def->channels.back().params = TemplateParams(t, duration);
        } else if (word == "object") {
            if (!def || def->channels.empty()) return fail("object before a channel");
            // A second object line on the same channel starts again from the defaults and loses
            // the sources set before it.
            ObjectBlock o;
            if (!(words >> o.object)) return fail("object needs a name");
            std::string key;
            auto three = [&](float* v) -> bool {
                for (int i = 0; i < 3; ++i) {
                    std::string t;
                    if (!(words >> t)) return false;
                    v[i] = std::stof(t);
                }
                return true;
            };
            while (words >> key) {
                if (key == "rotation" || key == "spin") {
                    if (!three(key == "rotation" ? o.rotation : o.spin)) return fail(key + " needs three values");
                    continue;
                }
                std::string v;
                if (!(words >> v)) return fail("'" + key + "' needs a value");
                if (key == "flags") o.flags = uint32_t(std::stoul(v, nullptr, 0));
                else if (key == "scale") o.scale = std::stof(v);
                else if (key == "growth") o.growth = std::stof(v);
                else if (key == "alpha") o.alpha = std::stof(v);
                else if (key == "life") o.life = std::stof(v);
                else if (key == "height") o.height = std::stof(v);
                else if (key == "rise") o.rise = std::stof(v);
                else return fail("unknown key '" + key + "'");
            }
            // The key joins both indices: the second channel of the third definition is 1 + 1000 *
            // 2 = 2001. Keys stay distinct while a definition has at most 1000 channels. The
            // fields are kept because params holds only finished bytes, and a source line needs
            // the block to change one slot.
            objects[def->channels.size() - 1 + 1000 * (out->size() - 1)] = o;
            def->channels.back().params = ObjectParams(o);
        } else if (word == "source") {
            if (!def || def->channels.empty()) return fail("source before a channel");
            auto it = objects.find(def->channels.size() - 1 + 1000 * (out->size() - 1));
            if (it == objects.end()) return fail("source before an object block");
            std::string index, kind, v;
            if (!(words >> index >> kind >> v)) return fail("source needs an index, a kind and a value");
            const int i = std::stoi(index);
            if (i < 0 || i > 4) return fail("a source index is 0 to 4");
            ValueSource& src = it->second.sources[i];
            if (kind == "constant") src = {ValueSource::Constant, std::stof(v), 0, ""};
            else if (kind == "channel") src = {ValueSource::Channel, 0.0f, std::stoi(v, nullptr, 0), ""};
            else if (kind == "global") src = {ValueSource::Global, 0.0f, 0, v};
            else return fail("unknown source kind '" + kind + "'");
            // The whole block is built again and replaces params, including raw bytes added since
            // the object line, so raw lines belong after the last source line.
            def->channels.back().params = ObjectParams(it->second);
        } else if (word == "motion") {
            if (!def || def->channels.empty()) return fail("motion before a channel");
            MotionBlock m;
            std::string key;
            while (words >> key) {
                std::string a, b, c;
                if (key == "amplitude" || key == "periods") {
                    if (!(words >> a >> b >> c)) return fail(key + " needs three values");
                    float* v = key == "amplitude" ? m.amplitude : m.period;
                    v[0] = std::stof(a);
                    v[1] = std::stof(b);
                    v[2] = std::stof(c);
                } else if (key == "waves") {
                    if (!(words >> a >> b)) return fail("waves needs two values");
                    m.xzWave = uint16_t(std::stoi(a, nullptr, 0));
                    m.yWave = uint16_t(std::stoi(b, nullptr, 0));
                } else {
                    return fail("unknown key '" + key + "'");
                }
            }
            def->channels.back().params = MotionParams(m);
        } else if (word == "particles") {
            if (!def || def->channels.empty()) return fail("particles before a channel");
            ParticleBlock pb;
            std::string key;
            while (words >> key) {
                // Keys of one, two or three values.
                const bool two = key == "spread" || key == "radius" || key == "speed" || key == "grow";
                const bool three = key == "colour" || key == "accel";
                std::string v[3];
                const int n = three ? 3 : two ? 2 : 1;
                // The values are read before the key is looked up, so an unknown key at the end of
                // a line is reported as lacking a value.
                for (int i = 0; i < n; ++i)
                    if (!(words >> v[i])) return fail("'" + key + "' needs " + std::to_string(n) + " value(s)");
                // Keys apply from left to right and some share a field. Since size also sets the
                // maximum size, grow has to follow it: size 2 grow 0.5 4 ends with a maximum of 4,
                // the reverse order with 2. Likewise, velocity after speed replaces only the
                // minimum velocity.
                if (key == "texture") pb.texture = v[0];
                else if (key == "type") pb.type = int8_t(std::stoi(v[0]));
                else if (key == "max") pb.maxParticles = int16_t(std::stoi(v[0]));
                else if (key == "count") pb.burstCount = uint16_t(std::stoi(v[0]));
                else if (key == "period") pb.burstPeriod = std::stof(v[0]);
                else if (key == "life") pb.partLifetime = std::stof(v[0]);
                else if (key == "system") pb.systemLifetime = std::stof(v[0]);
                else if (key == "reservoir") pb.reservoir = std::stoi(v[0]);
                else if (key == "size") pb.initialSize = pb.maxSize = std::stof(v[0]);
                else if (key == "sizerange") pb.initSizeRange = std::stof(v[0]);
                else if (key == "velocity") pb.minVelocity = std::stof(v[0]);
                else if (key == "drag") pb.drag = std::stof(v[0]);
                else if (key == "flags") pb.flags = uint32_t(std::stoul(v[0], nullptr, 0));
                else if (key == "alpha") pb.alpha0 = pb.alphaIn0 = std::stof(v[0]);
                else if (key == "fade") pb.alphaDelta = std::stof(v[0]);
                else if (key == "bounce") pb.bounce = int8_t(std::stoi(v[0]));
                else if (key == "arc") pb.arcAngle = int16_t(std::stoi(v[0]));
                else if (key == "spin") pb.rotSpeed = std::stof(v[0]);
                else if (key == "spread") pb.minDisp = std::stof(v[0]), pb.diffDisp = std::stof(v[1]);
                else if (key == "radius") pb.minRadius = std::stof(v[0]), pb.diffRadius = std::stof(v[1]);
                else if (key == "speed") pb.minVelocity = std::stof(v[0]), pb.diffVelocity = std::stof(v[1]);
                else if (key == "grow") pb.sizeChangeRate = std::stof(v[0]), pb.maxSize = std::stof(v[1]);
                else if (key == "colour") for (int i = 0; i < 3; ++i) pb.rgba0[i] = std::stof(v[i]);
                else if (key == "accel") for (int i = 0; i < 3; ++i) pb.accel[i] = std::stof(v[i]);
                else return fail("unknown key '" + key + "'");
            }
            def->channels.back().params = ParticleParams(pb);
        } else if (word == "bytes" || word == "u32" || word == "u16" || word == "f32") {
            if (!def || def->channels.empty()) return fail(word + " before a channel");
            // Raw values go behind what params already holds and are not aligned: a template's 36
            // bytes followed by one u16 and one u32 make 42, with the u32 at 38.
            Bytes& p = def->channels.back().params;
            std::string v;
            while (words >> v) {
                const size_t at = p.size();
                if (word == "bytes") {
                    // The digits are checked first because stoul alone would also accept a sign or
                    // a 0x prefix.
                    if (v.size() != 2 || !std::isxdigit(static_cast<unsigned char>(v[0])) ||
                        !std::isxdigit(static_cast<unsigned char>(v[1])))
                        return fail("bytes takes two hex digits each, not '" + v + "'");
                    p.push_back(uint8_t(std::stoul(v, nullptr, 16)));
                } else if (word == "u16") {
                    Put16(p, at, uint16_t(std::stol(v, nullptr, 0)));
                } else if (word == "u32") {
                    // Read with at least 64 bits, so that -1 and 0xFFFFFFFF are both in range and
                    // give the same word.
                    Put32(p, at, uint32_t(std::stoll(v, nullptr, 0)));
                } else {
                    PutF(p, at, std::stof(v));
                }
            }
        } else if (word == "sfxd") {
            if (!sfxd) return fail("sfxd is not taken here");
            std::vector<std::pair<std::string, std::string>> pairs;
            std::string pair;
            while (words >> pair) {
                const size_t eq = pair.find('=');
                // The split is at the first =, so the texture part may contain another. Blanks
                // around the sign break the pair into separate words, which then fail here.
                if (eq == std::string::npos || eq == 0 || eq + 1 == pair.size())
                    return fail("sfxd takes NAME=TEXTURE, not '" + pair + "'");
                pairs.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
            }
            sfxd->push_back(SfxdText(pairs));
        } else {
            return fail("unknown line '" + word + "'");
        }
    }
    } catch (const std::exception&) {
        return fail("a number could not be read");
    }
    return true;
}

}  // namespace sfxwriter
