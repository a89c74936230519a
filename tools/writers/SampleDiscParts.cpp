/*
 * Makes the disc's drawn objects, camera tables, movies, videos and golfer data, mostly as client
 * chunks for the caller to place. An object starts as a Mesh filled through Mesh::Add; MeshObject
 * turns it into an object block and Teo into a chunk. Text sources come in through ReadText: movie
 * sources go to the compiler, the camera source is cut into words, its names become indexes and
 * its tables are written. Functions that read files return false and set `error`, while the rest
 * work from constants and the character writers.
 */
#include "tools/writers/SampleDiscParts.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "course/DynObj.h"
#include "graphics/GoShaderObject.h"
#include "platform/base/FourCC.h"
#include "tools/writers/AnimLibraryWriter.h"
#include "tools/writers/AnimWriter.h"
#include "tools/writers/FEViewerWriter.h"
#include "tools/writers/MovieWriter.h"
#include "tools/writers/Vp6Writer.h"
#include "tools/writers/CameraDataWriter.h"
#include "tools/writers/CharacterWriter.h"
#include "tools/writers/DrawingDataWriter.h"
#include "tools/writers/ObjectWriter.h"
#include "tools/writers/SkinWriter.h"
#include "tools/writers/ZfxCompiler.h"
#include "tools/writers/ZfxStreamWriter.h"
#include "uiruntime/ZifStreamSupport.h"

namespace sampledisc {
namespace {

constexpr float kPi = 3.14159265358979f;

// ---- drawn objects ----------------------------------------------------------------------------------

// A ball of latitude bands, each band one strip; lighter on top so that it reads as round unlit.
Mesh Sphere(float radius, uint32_t top, uint32_t bottom, int bands = 6, int segments = 10) {
    Mesh m;
    // Blends from bottom (t = 0) to top (t = 1) in each of red, green and blue, and forces alpha
    // to 255. Between C8 and FF at t = 0.5 this is 200 + 55 * 0.5 = 227.5, rounded to 228.
    auto shade = [&](float t) {
        uint32_t c = 0;
        for (int s = 24; s >= 8; s -= 8) {
            const float a = float((top >> s) & 0xFF), b = float((bottom >> s) & 0xFF);
            c |= uint32_t(std::lround(b + (a - b) * t)) << s;
        }
        return c | 0xFF;
    };
    for (int i = 0; i < bands; ++i) {
        std::vector<uint16_t> strip;
        // The last column repeats the first one's place with new vertices, which closes the band.
        // With 10 segments a strip holds 11 * 2 = 22 vertices.
        for (int j = 0; j <= segments; ++j)
            for (int k : {i, i + 1}) {
                // k = 0 is the top pole and k = bands the bottom one. The ring radius shrinks to
                // nothing there, so half of the triangles in the end bands have no area.
                const float lat = kPi * (0.5f - float(k) / float(bands)),
                            lon = 2 * kPi * float(j) / float(segments);
                const float y = radius * std::sin(lat), r = radius * std::cos(lat);
                strip.push_back(
                    m.Add(r * std::cos(lon), y, r * std::sin(lon), shade(0.5f + 0.5f * std::sin(lat))));
            }
        m.strips.push_back(strip);
    }
    return m;
}

// An upright square post from the ground to `height`, its four sides one strip.
Mesh Post(float half, float height, uint32_t colour) {
    Mesh m;
    std::vector<uint16_t> strip;
    // The first corner stands again at the end, so that the strip closes on the fourth side. The
    // post has no cap.
    const float corners[5][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}, {-half, -half}};
    for (const auto& c : corners) {
        strip.push_back(m.Add(c[0], height, c[1], colour));
        strip.push_back(m.Add(c[0], 0.0f, c[1], colour));
    }
    m.strips.push_back(strip);
    return m;
}

// A flat patch just above the ground, `sx` by `sz`, darker at its rim.
Mesh Patch(float sx, float sz, uint32_t centre, uint32_t rim) {
    Mesh m;
    const float y = 0.004f;
    const uint16_t a = m.Add(-sx / 2, y, -sz / 2, rim), b = m.Add(sx / 2, y, -sz / 2, rim);
    const uint16_t c = m.Add(-sx / 2, y, sz / 2, rim), d = m.Add(sx / 2, y, sz / 2, rim);
    const uint16_t o = m.Add(0, y, 0, centre);
    // Coming back to the centre `o` between the corners makes a fan out of a strip: the triangles
    // a-b-o, b-o-d, d-o-c and c-o-a are drawn, and o-d-o and o-c-o have no area. These empty ones
    // also keep the four drawn triangles facing the same way.
    m.strips.push_back({a, b, o, d, o, c, o, a});
    return m;
}

// A spin arrow along +x, centred on the origin: a shaft and a head drawn as two crossed flat arrows (in
// the x-y and x-z planes), each in both windings, so that it reads from any turn about its long axis.
// `length` is the whole arrow; the head takes its last third and is three times the shaft's width.
Mesh Arrow(float length, uint32_t shaft, uint32_t head) {
    Mesh m;
    // For a length of 34 the shaft runs from -17 to 5.67 and the head from there to 17, with half
    // widths of 2.125 and 6.375.
    const float x0 = -length / 2, x1 = length / 6, x2 = length / 2;
    const float w = length / 16, hw = 3 * w;
    for (int plane = 0; plane < 2; ++plane) {
        // The same outline serves both planes: `across` is y in the first and z in the second.
        auto add = [&](float x, float across, uint32_t c) {
            return plane == 0 ? m.Add(x, across, 0.0f, c) : m.Add(x, 0.0f, across, c);
        };
        const std::vector<uint16_t> body = {add(x0, -w, shaft), add(x0, w, shaft), add(x1, -w, shaft),
                                            add(x1, w, shaft)};
        const std::vector<uint16_t> tip = {add(x1, -hw, head), add(x1, hw, head), add(x2, 0.0f, head)};
        for (const auto& strip : {body, tip}) {
            m.strips.push_back(strip);
            m.strips.push_back(std::vector<uint16_t>(strip.rbegin(), strip.rend()));
        }
    }
    return m;
}

// A dome over the course, seen from inside: bands from the horizon colour up to the zenith colour. Its
// strips are written in both windings, so that it shows whichever faces the renderer culls.
Mesh Dome(float radius, uint32_t horizon, uint32_t zenith) {
    Mesh m;
    m.noFog = true;
    constexpr int kBands = 6, kSegments = 16;
    // Takes colours as 0xRRGGBB without alpha, unlike Sphere's 0xRRGGBBAA. The channels move up by
    // eight bits and alpha is set to 255, so 0x80C0FF at t = 0 becomes 0x80C0FFFF.
    auto mix = [&](float t) {
        uint32_t c = 0;
        for (int s = 16; s >= 0; s -= 8) {
            const float a = float((horizon >> s) & 0xFF), b = float((zenith >> s) & 0xFF);
            c |= uint32_t(std::lround(a + (b - a) * t)) << (s + 8);
        }
        return c | 0xFF;
    };
    for (int i = 0; i < kBands; ++i) {
        std::vector<uint16_t> strip;
        for (int j = 0; j <= kSegments; ++j)
            for (int k : {i, i + 1}) {
                const float t = float(k) / float(kBands);
                // The lowest ring lies 0.1 radians below the horizon, which leaves no gap at eye
                // level. With a radius of 1500 that is about 150 units down; the last ring is the
                // zenith.
                const float lat = -0.1f + (0.5f * kPi + 0.1f) * t,
                            lon = 2 * kPi * float(j) / float(kSegments);
                const float y = radius * std::sin(lat), r = radius * std::cos(lat);
                strip.push_back(m.Add(r * std::cos(lon), y, r * std::sin(lon), mix(std::max(0.0f, t))));
            }
        m.strips.push_back(strip);
        m.strips.push_back(std::vector<uint16_t>(strip.rbegin(), strip.rend()));
    }
    return m;
}

// Wraps a mesh as an object chunk. The sub-id is the object's number, so two objects of one load
// need different ones.
gcb::ClientChunk Teo(uint32_t subId, const Mesh& mesh) {
    gcb::ClientChunk c;
    c.id = kTEOChunkId;
    c.subId = subId;
    c.data = MeshObject(mesh);
    return c;
}

// ---- sources ----------------------------------------------------------------------------------------

bool ReadText(const std::string& path, std::string* out, std::string* error) {
    // Binary mode hands over the bytes as they are. A carriage return does no harm to the camera
    // source, since Lines splits on white space.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot read the file";
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

// The lines of a source as words, without comments and blank lines; each keeps its number.
struct Line {
    int number;
    std::vector<std::string> words;
};
std::vector<Line> Lines(const std::string& text) {
    std::vector<Line> out;
    std::istringstream in(text);
    std::string raw;
    // Blank and comment lines still advance the number, so that an error names the line an editor
    // shows.
    for (int n = 1; std::getline(in, raw); ++n) {
        // A '#' starts a comment wherever it stands, so no value can hold one.
        if (const size_t hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
        std::istringstream s(raw);
        Line l{n, {}};
        for (std::string w; s >> w;) l.words.push_back(w);
        if (!l.words.empty()) out.push_back(std::move(l));
    }
    return out;
}

// Reads a comma-separated list such as "1,2.5,3". An empty part or characters after a number fail,
// and so does an empty text; a single comma at the end adds no part. The caller checks the count.
bool Numbers(const std::string& text, std::vector<float>* out) {
    out->clear();
    std::istringstream s(text);
    for (std::string part; std::getline(s, part, ',');) {
        char* end = nullptr;
        const float v = std::strtof(part.c_str(), &end);
        if (part.empty() || *end) return false;
        out->push_back(v);
    }
    return !out->empty();
}

// The key=value words of a line from `first` on; false (with the word) on a word without '='.
bool Pairs(const Line& l, size_t first, std::map<std::string, std::string>* out, std::string* bad) {
    // The split is at the first '=', so a value may hold more of them, and a repeated key keeps
    // its last value.
    for (size_t i = first; i < l.words.size(); ++i) {
        const size_t eq = l.words[i].find('=');
        if (eq == std::string::npos) {
            // These two words are switches that stand without a value. They are let through on a
            // line of any kind; a kind that does not take them finds them left over at its end and
            // refuses the line.
            if (l.words[i] == "default" || l.words[i] == "dynamic") {
                (*out)[l.words[i]] = "1";
                continue;
            }
            *bad = l.words[i];
            return false;
        }
        (*out)[l.words[i].substr(0, eq)] = l.words[i].substr(eq + 1);
    }
    return true;
}

}  // namespace

// Positions grow by three floats and colours by one entry, so that one index names a vertex in
// both arrays; MeshObject depends on this. The index has 16 bits, which limits a mesh to 65536
// vertices.
uint16_t Mesh::Add(float x, float y, float z, uint32_t colour) {
    xyz.insert(xyz.end(), {x, y, z});
    rgba.push_back(colour);
    return uint16_t(rgba.size() - 1);
}

// Writes a mesh as a chain of three elements, root, detail and leaf, of which only the leaf draws.
// The strips become primitives of its drawing data, and the vertices become a position array and a
// colour array. The mesh must hold at least one vertex, or the bounds keep their starting values.
std::vector<uint8_t> MeshObject(const Mesh& mesh) {
    objwriter::Element root, detail, leaf;
    root.sons = 1;
    detail.sons = 1;
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    // The coordinates lie in one flat list, so i % 3 is the axis.
    for (size_t i = 0; i < mesh.xyz.size(); ++i) {
        lo[i % 3] = std::min(lo[i % 3], mesh.xyz[i]);
        hi[i % 3] = std::max(hi[i % 3], mesh.xyz[i]);
    }
    float radius = 0;
    // Sums the squares of the half extents, (d / 2)^2 = d^2 / 4, which gives half the box's
    // diagonal as the radius. A box of 2 by 2 by 2 gives 3, and the root of that is 1.73. The
    // sphere encloses the box, so it may be wider than the mesh itself.
    for (int k = 0; k < 3; ++k) radius += (hi[k] - lo[k]) * (hi[k] - lo[k]) / 4;
    for (objwriter::Element* e : {&root, &detail, &leaf}) {
        for (int k = 0; k < 3; ++k) e->sphere[k] = (lo[k] + hi[k]) / 2;
        e->sphere[3] = std::sqrt(radius);
    }
    leaf.shaderType = SD_PrelitNonTextured;
    // This carries the dome's wish to the drawing: without the flag a mesh of this size would be
    // treated like any other object.
    if (mesh.noFog) leaf.flags40 = 0x20;
    writers::DrawingDataWriter w;
    for (const auto& strip : mesh.strips) {
        // Each vertex takes two words, but the count handed to the primitive is that of the
        // vertices, not of the words.
        std::vector<uint16_t> words;
        for (uint16_t v : strip) words.insert(words.end(), {v, v});  // position index, colour index
        w.Primitive(3, ORS_VF_PrelitUntextured, uint16_t(strip.size()), words);
    }
    // The display list is built in place over the drawing data when it fits there (the few overflow
    // buffers are shared by every object of a load): room is left after the opcodes.
    const uint32_t room = w.words() / 2 + 192;
    for (uint32_t i = 0; i < room; ++i) w.Nop();
    const std::vector<uint8_t>& b = w.bytes();
    // Joins the byte pairs with the high byte first: 12 34 becomes 0x1234.
    for (size_t i = 0; i + 1 < b.size(); i += 2) leaf.drawing.push_back(uint16_t(b[i] << 8 | b[i + 1]));
    objwriter::Array colours;
    colours.kind = 0;
    colours.stride = 4;
    colours.count = uint16_t(mesh.rgba.size());
    // Colours are stored red first and alpha last, so 0xF0E6C8FF becomes F0 E6 C8 FF.
    for (uint32_t c : mesh.rgba)
        for (int s = 24; s >= 0; s -= 8) colours.data.push_back(uint8_t(c >> s));
    // Positions come first and colours second, matching the order of the two indexes in each
    // vertex.
    return objwriter::WriteObjectBlock({objwriter::PositionArray(0, mesh.xyz), colours},
                                       {root, detail, leaf});
}

// Both colours are 0xRRGGBB, as Dome's blend expects, not the 0xRRGGBBAA of the other objects.
std::vector<uint8_t> SkyDomeObject(uint32_t horizon, uint32_t zenith) {
    return MeshObject(Dome(1500.0f, horizon, zenith));
}

// The objects of a round, each under its fixed number. Balls 20000 and 20001 are made again with
// the same values in FrontEndObjects, so a change of their look belongs in both places. The second
// is 2% wider and coarser, 4 bands of 8 segments in place of 6 of 10.
std::vector<gcb::ClientChunk> RoundObjects() {
    constexpr float kBall = 0.0233f;  // the ball's radius in yards
    return {
        Teo(20000, Sphere(kBall, 0xFFFFFFFF, 0xC8C8C8FF)),
        Teo(20001, Sphere(kBall * 1.02f, 0xF4F4F4FF, 0xBEBEBEFF, 4, 8)),
        Teo(10004, Post(0.003f, 0.04f, 0xF0E6C8FF)),
        Teo(10002, Patch(0.12f, 0.06f, 0x6E5A32FF, 0x4E7A2EFF)),
        Teo(10001, Patch(0.10f, 0.05f, 0x3A2A18FF, 0x5A4428FF)),
        Teo(10005, Patch(0.05f, 0.05f, 0x2E5A24FF, 0x44702EFF)),
        // The course's animal: a small brown bird.
        Teo(10100, Sphere(0.15f, 0x9A7450FF, 0x5A4026FF, 4, 8)),
        // The boost display's spin arrows: a player's counter-spin arrow and the longer overall arrow, in
        // model units the display scales to the ball's width (45.45 units span it).
        Teo(10003, Arrow(34.0f, 0xE8E8E8FF, 0xFFFFFFFF)),
        Teo(10023, Arrow(45.0f, 0xE8E8E8FF, 0xFFFFFFFF)),
    };
}

// Reads the camera source in one pass, each line being KIND NAME KEY=VALUE. A script, link or
// sequence is known by its place in its list, and the maps turn names into those places.
// References that may point further down are kept by name and resolved after the pass. Chunks are
// appended only when the whole source is good, so a failure leaves `out` as it was.
bool CameraTables(const std::string& dataDir, bool frontEnd, std::vector<gcb::ClientChunk>* out,
                  std::string* error) {
    // The front end has its own cameras (the golfer viewer's), the rounds theirs.
    const std::string path = dataDir + (frontEnd ? "/fecameras.txt" : "/cameras.txt");
    std::string text;
    if (!ReadText(path, &text, error)) return false;
    std::vector<camwriter::Script> scripts;
    std::vector<camwriter::Link> links;
    std::vector<camwriter::Sequence> sequences;
    std::vector<camwriter::AnimPair> pairs;
    std::vector<std::string> overrides, linkNames, sequenceNames;
    std::map<std::string, int32_t> scriptIds, linkIds, sequenceIds;
    std::vector<std::pair<size_t, std::string>> nextNames;  // resolved once every link is read
    // A trigger read before its link is known: it waits with the place of its sequence and the
    // link's name.
    struct Pending {
        size_t sequence;
        std::string link;
        camwriter::Trigger trigger;
    };
    std::vector<Pending> triggers;
    std::vector<std::pair<size_t, std::vector<std::string>>> pairSequences;
    const std::vector<Line> lines = Lines(text);
    for (const Line& l : lines) {
        // Returns false in each case, so that a check can set the error and leave in one
        // statement.
        auto bad = [&](const std::string& why) {
            *error = path + ": line " + std::to_string(l.number) + ": " + why;
            return false;
        };
        const std::string& k = l.words[0];
        std::map<std::string, std::string> kv;
        std::string word;
        if (l.words.size() < 2 || !Pairs(l, 2, &kv, &word))
            return bad("want KIND NAME KEY=VALUE...; not understood: " + word);
        const std::string& name = l.words[1];
        std::vector<float> v;
        // Takes a key's numbers and removes the key. A missing key is no error and leaves the
        // default in `into`; a wrong count or a bad number is one. Because used keys are removed,
        // what remains at the end of the line is unknown to its kind.
        auto num = [&](const char* key, size_t count, float* into) {
            auto it = kv.find(key);
            if (it == kv.end()) return true;
            if (!Numbers(it->second, &v) || v.size() != count) return false;
            for (size_t i = 0; i < count; ++i) into[i] = v[i];
            kv.erase(it);
            return true;
        };
        // Starts from the present values, so a missing key leaves both as they are.
        auto two = [&](const char* key, float* a, float* b) {
            float t[2] = {*a, *b};
            if (!num(key, 2, t)) return false;
            *a = t[0], *b = t[1];
            return true;
        };
        // Accepts 0 to 255 and drops a fraction, so 3.7 is stored as 3.
        auto byte = [&](const char* key, uint8_t* into) {
            float f = *into;
            if (!num(key, 1, &f) || f < 0 || f > 255) return false;
            *into = uint8_t(f);
            return true;
        };
        if (k == "script") {
            camwriter::Script s;
            // The numbers are read as floats first and converted once checked; -1 for `feMask`
            // means that none was given.
            float track[2] = {0, 0}, points[2] = {0, 0}, number = 0, flags = 0, feMask = -1;
            // A dynamic script is placed anew every frame by its tracker against its two tracked points;
            // a static one stands at pos=.
            s.dynamic = kv.count("dynamic") ? 1 : 0;
            // The switch must be removed here, or the check for leftover keys would refuse each
            // dynamic script.
            kv.erase("dynamic");
            // This has to be noted before the values are read, since reading points= removes the
            // key.
            const bool hasPoints = kv.count("points") != 0;
            if (!num("pos", 3, s.position) || !num("look", 3, s.lookAt) ||
                !two("lookparam", &s.lookParam, &s.lookParam2) || !num("femask", 1, &feMask) ||
                !two("fov", &s.fovStart, &s.fovEnd) || !two("height", &s.minHeight, &s.maxHeight) ||
                !num("track", 2, track) || !num("points", 2, points) ||
                !two("dist", &s.trackDist, &s.trackDist2) || !num("heightoffset", 1, &s.heightOffset) ||
                !byte("heightmode", &s.heightMode) || !num("number", 1, &number) || !num("flags", 1, &flags))
                return bad("a value of the script is not its count of numbers");
            // Unlike the keys read through `byte`, a fraction is refused here: 4.5 is an error and
            // does not become 4.
            for (float t : {track[0], track[1], points[0], points[1]})
                if (t < 0 || t > 255 || t != float(int(t))) return bad("a tracking kind is a whole number 0 to 255");
            s.posTracking = uint8_t(track[0]);
            s.lookTracking = uint8_t(track[1]);
            s.startTracking = uint8_t(points[0]);
            s.endTracking = uint8_t(points[1]);
            // With a position tracker of 0 to 4 or 8 to 10 the points must be given. Trackers 5 to
            // 7 and those from 11 up may go without.
            if (s.dynamic && !hasPoints && (s.posTracking < 5 || (s.posTracking > 7 && s.posTracking < 11)))
                return bad("a dynamic script wants points=START,END for its tracker");
            s.cameraNumber = int32_t(number);
            s.flags = uint32_t(flags);
            if (feMask != -1 && (feMask < 0 || feMask > 63)) return bad("femask wants an entry's bit, 0 to 63");
            // femask=3 sets the value 8. The 64-bit one is needed because the shift goes up to 63.
            if (feMask >= 0) s.feMask = 1ull << uint32_t(feMask);
            // The id is the place the script is about to take, so it must be read before the push.
            // A repeated name leads later links to the newer script.
            scriptIds[name] = int32_t(scripts.size());
            scripts.push_back(s);
        } else if (k == "link") {
            camwriter::Link link;
            auto it = kv.find("script");
            // The script is looked up at once, so it must stand above the link; next= may also
            // name a link further down.
            if (it == kv.end() || !scriptIds.count(it->second))
                return bad("a link wants script=NAME of a script above");
            link.script = scriptIds[it->second];
            kv.erase(it);
            if (auto n = kv.find("next"); n != kv.end()) {
                nextNames.push_back({links.size(), n->second});
                kv.erase(n);
            }
            if (!num("duration", 1, &link.duration) || !num("param", 1, &link.param) ||
                !byte("state", &link.shotState) || !byte("interp", &link.interpType) ||
                !byte("rate", &link.timeRate))
                return bad("a value of the link is not a number in its range");
            linkIds[name] = int32_t(links.size());
            // Words cannot hold a space: in the front end's names '_' stands for one ("Crap_Idle").
            std::string shown = name;
            // Only the written name changes. `linkIds` keeps the source's spelling, so next= and
            // triggers still use the underscores.
            if (frontEnd) std::replace(shown.begin(), shown.end(), '_', ' ');
            linkNames.push_back(shown);
            links.push_back(link);
        } else if (k == "sequence") {
            camwriter::Sequence q;
            // The low twenty bits are set for each sequence, and `default` adds the top bit.
            q.courseMask = kv.count("default") ? 0x800FFFFFu : 0x000FFFFFu;
            kv.erase("default");
            if (!byte("state", &q.shotState) || !num("weight", 1, &q.weight) || !byte("mode", &q.modeClass) ||
                !byte("club", &q.clubClass) || !byte("kind", &q.shotKind) || !byte("player", &q.playerType) ||
                !two("dist", &q.minDist, &q.maxDist))
                return bad("a value of the sequence is not a number in its range");
            sequenceIds[name] = int32_t(sequences.size());
            sequenceNames.push_back(name);
            sequences.push_back(q);
        } else if (k == "trigger") {
            if (sequences.empty()) return bad("a trigger belongs to a sequence above it");
            // A trigger's NAME is that of the link it leads to. It belongs to the nearest sequence
            // above it, so moving a trigger line in the source can change its owner.
            Pending p{sequences.size() - 1, name, {}};
            if (!byte("event", &p.trigger.event) || !byte("interp", &p.trigger.interpType) ||
                !num("time", 1, &p.trigger.interpTime) || !byte("next", &p.trigger.nextEvent) ||
                !num("nexttime", 1, &p.trigger.nextEventTime) || !num("value", 1, &p.trigger.eventValue))
                return bad("a value of the trigger is not a number in its range");
            triggers.push_back(p);
        } else if (k == "pair") {
            camwriter::AnimPair a;
            a.name = name;
            // The link must stand above the pair, while the sequences may come later, as only
            // their names are kept here.
            auto it = kv.find("link");
            if (it == kv.end() || !linkIds.count(it->second))
                return bad("a pair wants link=NAME of a link above");
            a.link = linkIds[it->second];
            kv.erase(it);
            std::vector<std::string> names;
            if (auto s = kv.find("sequences"); s != kv.end()) {
                std::istringstream in(s->second);
                for (std::string n; std::getline(in, n, ',');) names.push_back(n);
                kv.erase(s);
            }
            // This limit also protects the loop at the end, which writes the names' places into
            // the pair's own array by position.
            if (names.size() > 3) return bad("a pair names at most three sequences");
            if (!byte("kind", &a.kind)) return bad("kind is 0 to 255");
            pairSequences.push_back({pairs.size(), names});
            pairs.push_back(a);
        } else if (k == "override") {
            camwriter::Override o;
            // The chance starts at the writer's default, so an override without chance= keeps it.
            float camera = 0, chance = float(o.chance);
            // The NAME of an override is its hole number. A word that is no number reads as 0 and
            // is refused by the range check.
            const int hole = std::atoi(name.c_str());
            if (hole < 1 || hole > 18) return bad("an override's hole is 1 to 18");
            if (!num("camera", 1, &camera) || !num("pos", 3, o.position) ||
                !two("fov", &o.fovStart, &o.fovEnd) || !num("duration", 1, &o.duration) ||
                !num("chance", 1, &chance))
                return bad("a value of the override is not its count of numbers");
            o.camera = int32_t(camera);
            o.chance = int32_t(chance);
            overrides.push_back(camwriter::OverrideLine("ASHB", hole, o));
        } else {
            return bad("not understood: " + k);
        }
        // A misspelt key ends up here and is reported, where it would otherwise leave a default in
        // force unnoticed.
        if (!kv.empty()) return bad("not a key of " + k + ": " + kv.begin()->first);
    }
    // The list of links is now complete, so a link may lead on to a later one or to itself.
    for (const auto& [at, next] : nextNames) {
        if (!linkIds.count(next)) {
            *error = path + ": link " + linkNames[at] + " names a next link that is not there: " + next;
            return false;
        }
        links[at].next = linkIds[next];
    }
    // The triggers go in the order they were read, which keeps the source's order within a
    // sequence.
    for (Pending& p : triggers) {
        if (!linkIds.count(p.link)) {
            *error = path + ": a trigger names a link that is not there: " + p.link;
            return false;
        }
        p.trigger.link = linkIds[p.link];
        sequences[p.sequence].triggers.push_back(p.trigger);
    }
    // Places beyond the given names keep the pair's default.
    for (const auto& [at, names] : pairSequences)
        for (size_t i = 0; i < names.size(); ++i) {
            if (!sequenceIds.count(names[i])) {
                *error =
                    path + ": pair " + pairs[at].name + " names a sequence that is not there: " + names[i];
                return false;
            }
            pairs[at].sequences[i] = sequenceIds[names[i]];
        }
    auto chunk = [out](uint32_t id, std::vector<uint8_t> data) {
        gcb::ClientChunk c;
        c.id = id;
        c.data = std::move(data);
        out->push_back(std::move(c));
    };
    // The scripts and links come before the sequences and pairs that name them.
    chunk(FourCC("CAMV"), camwriter::WriteCamv(scripts));
    chunk(FourCC("CAML"), camwriter::WriteCaml(links));
    // The front end gets a table of names in place of the sequences, pairs and overrides, which
    // are checked but not written. Link names come first, so that a link's name has the link's own
    // place; sequence names follow after the last link.
    if (frontEnd) {
        std::vector<std::string> names = linkNames;
        names.insert(names.end(), sequenceNames.begin(), sequenceNames.end());
        chunk(FourCC("CAMN"), camwriter::WriteCamn(names));
        return true;
    }
    chunk(FourCC("CAMS"), camwriter::WriteCams(sequences));
    chunk(FourCC("CAMA"), camwriter::WriteCama(pairs));
    chunk(FourCC("CAMT"), camwriter::WriteCamt(overrides));
    return true;
}

// Compiles each .zfx file of data/movies/round into a chunk of its own. An empty folder is no
// error and adds nothing, but a missing one is. On a compile error the chunks of the earlier
// movies are already in `into`.
bool RoundMovies(const std::string& dataDir, std::vector<gcb::ClientChunk>* into, std::string* error) {
    namespace fs = std::filesystem;
    std::vector<std::string> sources;
    std::error_code ec;
    // With the error code a missing folder does not throw: the loop simply has nothing to visit,
    // and the code is checked afterwards.
    for (const auto& e : fs::directory_iterator(dataDir + "/movies/round", ec))
        if (e.is_regular_file() && e.path().extension() == ".zfx") sources.push_back(e.path().generic_string());
    if (ec) {
        *error = dataDir + "/movies/round: " + ec.message();
        return false;
    }
    // The order in which a folder is listed is not fixed by the library, so without the sort two
    // builds could differ.
    std::sort(sources.begin(), sources.end());
    for (const std::string& path : sources) {
        std::string text;
        if (!ReadText(path, &text, error)) return false;
        gcb::ClientChunk c;
        c.id = FourCC("zfxf");
        if (!zfxw::CompileMovie(text, path, c.data, *error)) return false;
        into->push_back(std::move(c));
    }
    return true;
}

// Makes two videos for each name, one with and one without the "_fr" suffix: a plain ground with a
// light bar crossing it from left to right. The pictures are 8 by 6 blocks of 16 pixels, thus 128
// by 96.
std::vector<std::pair<std::string, std::vector<uint8_t>>> FrontEndVideos() {
    static const char* const kNames[] = {
        "qvs",      "QVS_16x9AN_ntsc", "trailer",  "confidnc", "classwng", "mdrnswng", "100prcnt", "50prcnt",
        "flopshot", "punch",           "pichshot", "chipshot", "balnstnc", "pwrboost", "spinshot", "mdrnputt",
        "clasputt", "skills18",        "elimintn", "grenblod", "oneball"};
    constexpr uint32_t kCols = 8, kRows = 6, kFrames = 25;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
    uint32_t seed = 0;
    for (const char* name : kNames) {
        for (const char* suffix : {"", "_fr"}) {
            ++seed;
            // The running number varies the ground, so that the videos can be told apart: the
            // first gets 60 + 37 = 97, 90 + 53 = 143 and 90 + 71 = 161. Adding a name in the
            // middle of the list recolours those after it.
            const Vp6Colour ground{uint8_t(60 + (seed * 37) % 120), uint8_t(90 + (seed * 53) % 80),
                                   uint8_t(90 + (seed * 71) % 80)};
            const Vp6Colour bar{220, 128, 128};
            std::vector<std::vector<uint8_t>> frames;
            for (uint32_t f = 0; f < kFrames; ++f) {
                std::vector<Vp6Colour> blocks(kCols * kRows, ground);
                // Whole-number division spreads the 25 frames over 8 columns: frames 0 to 3 give
                // column 0, frame 4 gives 32 / 25 = 1 and frame 24 gives 192 / 25 = 7, so the
                // index stays inside the picture.
                const uint32_t column = f * kCols / kFrames;
                for (uint32_t r = 0; r < kRows; ++r) blocks[r * kCols + column] = bar;
                frames.push_back(Vp6WriteKeyFrame(kCols, kRows, blocks));
            }
            MovieWriterOptions o;
            o.rateNumerator = 25;
            out.push_back({std::string("data/moviesp/") + name + suffix + ".NGC",
                           MovieWrite(int16_t(kCols * 16), int16_t(kRows * 16), frames, o)});
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> StarChallengeVideos() {
    // The board fills during the first 30 frames; the other 20 hold the finished picture.
    constexpr uint32_t kCols = 8, kRows = 6, kFrames = 50, kLitFrames = 30;
    // Dark green ground, unlit cells a shade lighter, lit cells gold; the French form's ground is bluer.
    const Vp6Colour cell{70, 120, 112}, lit{172, 62, 156}, centre{235, 120, 136};
    std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
    for (const char* suffix : {"", "_fr"}) {
        const Vp6Colour ground = suffix[0] == 0 ? Vp6Colour{52, 121, 105} : Vp6Colour{52, 140, 100};
        std::vector<std::vector<uint8_t>> frames;
        for (uint32_t f = 0; f < kFrames; ++f) {
            // The diagonals lit so far: all of them by the 30th frame.
            const uint32_t reach = (f + 1) * (kCols + kRows) / kLitFrames;
            std::vector<Vp6Colour> blocks(kCols * kRows, ground);
            for (uint32_t r = 0; r < kRows; ++r)
                for (uint32_t c = 0; c < kCols; ++c) {
                    // The board's cells lie in a chequer: the odd columns of the even rows and the even
                    // columns of the odd rows.
                    if ((c + r) % 2 == 0) continue;
                    // A cell lights once `reach` passes its diagonal c + r. The cell at column 1
                    // of row 0 lights at f = 4, where 5 * 14 / 30 = 2, and the last diagonal with
                    // cells, 11, at f = 25, where 26 * 14 / 30 = 12.
                    blocks[r * kCols + c] = c + r < reach ? lit : cell;
                }
            // Once the board is lit, its middle cell shines white.
            if (f >= kLitFrames) blocks[(kRows / 2) * kCols + kCols / 2] = centre;
            frames.push_back(Vp6WriteKeyFrame(kCols, kRows, blocks));
        }
        MovieWriterOptions o;
        o.rateNumerator = 25;
        out.push_back({std::string("data/moviesp/kcintro") + suffix + ".NGC",
                       MovieWrite(int16_t(kCols * 16), int16_t(kRows * 16), frames, o)});
    }
    return out;
}

// Compiles the front end's movies and packs them into one stream with its table of contents.
// `stream` and `toc` are written only after the packing has succeeded, so a failure leaves both
// untouched.
bool FrontEndMovies(const std::string& dataDir, std::vector<uint8_t>* stream, gcb::ClientChunk* toc,
                    std::string* error) {
    namespace fs = std::filesystem;
    std::vector<std::string> sources;
    std::error_code ec;
    // The listing does not go into subfolders, so icons and pictures are not picked up here and
    // can be added after these.
    for (const auto& e : fs::directory_iterator(dataDir + "/movies", ec))
        if (e.is_regular_file() && e.path().extension() == ".zfx")
            sources.push_back(e.path().generic_string());
    if (ec || sources.empty()) {
        *error = dataDir + "/movies: no movie descriptions (*.zfx)";
        return false;
    }
    // Each folder is sorted by itself. One sort over the joined list would mix the groups and
    // change the order of the stream.
    std::sort(sources.begin(), sources.end());
    // The calendar's icon movies (icons/) after the screens' movies, then the course pictures (pictures/:
    // the courses' logos and shots and the created courses' logos, loaded by name into a screen's clip).
    for (const char* folder : {"/movies/icons", "/movies/pictures"}) {
        std::vector<std::string> more;
        for (const auto& e : fs::directory_iterator(dataDir + folder, ec))
            if (e.is_regular_file() && e.path().extension() == ".zfx") more.push_back(e.path().generic_string());
        // The two subfolders may be missing or empty. Clearing the code lets the next folder start
        // afresh, whereas the main folder must hold at least one movie.
        ec.clear();
        std::sort(more.begin(), more.end());
        sources.insert(sources.end(), more.begin(), more.end());
    }
    std::vector<zfxw::StreamMovie> movies;
    for (const std::string& path : sources) {
        std::string text;
        if (!ReadText(path, &text, error)) return false;
        zfxw::StreamMovie m;
        if (!zfxw::CompileMovie(text, path, m.container, *error)) return false;
        // The name comes from the compiled movie's title, not from its file name, so renaming a
        // source can move it in the order but does not rename the movie.
        m.name = zfxw::ContainerTitle(m.container);
        movies.push_back(std::move(m));
    }
    zfxw::FrontEndStream fe;
    if (!zfxw::PackFrontEndStream(movies, 1, &fe, error)) return false;
    *stream = std::move(fe.gcb);
    toc->id = kZifContainerChunkId;
    toc->subId = 0;
    toc->data = std::move(fe.tocContainer);
    return true;
}

// ---- golfers ----------------------------------------------------------------------------------------

namespace {
// The array of five takes a literal of exactly four characters and its terminator, so an id of
// another length, such as one without its trailing space, does not compile.
gcb::ClientChunk CharacterChunk(const char (&id)[5], uint32_t subId, std::vector<uint8_t> data) {
    gcb::ClientChunk c;
    c.id = FourCC(id);
    c.subId = subId;
    c.data = std::move(data);
    return c;
}

// The golfers' and heads' texture information is the writer golfer's textures (records and CLUT records,
// little-endian); their texels are the model's texture data file.
void GiveGolferTextures(charw::Character* c) {
    const std::vector<uint8_t> info = skinw::GolferTextures().info;
    // The first four bytes give the length of the texture records, lowest byte first. The records
    // start at byte 8 and the CLUT records take the rest: with a length of 96 the texture is bytes
    // 8 to 103 and the palette starts at 104.
    const uint32_t t = uint32_t(info[0]) | uint32_t(info[1]) << 8 | uint32_t(info[2]) << 16 | uint32_t(info[3]) << 24;
    c->texture.assign(info.begin() + 8, info.begin() + 8 + t);
    c->palette.assign(info.begin() + 8 + t, info.end());
}
}  // namespace

std::vector<gcb::ClientChunk> GolferModel(int32_t file) {
    const int32_t model = file - 1;
    charw::Character c;
    if (model == 23 || model == 24)
        c = charw::CreatedGolfer(model - 23, nullptr);
    else if (model >= 0 && model < 23)
        c = charw::Prop();
    else
        return {};
    GiveGolferTextures(&c);
    return {CharacterChunk("CHR ", uint32_t(model), charw::WriteCharacter(c))};
}

// Makes a model only for files 24 and 25, with the same content as GolferModel gives them; the
// rest get an empty list.
std::vector<gcb::ClientChunk> FrontEndGolferModel(int32_t file) {
    const int32_t model = file - 1;
    if (model != 23 && model != 24) return {};
    charw::Character c = charw::CreatedGolfer(model - 23, nullptr);
    GiveGolferTextures(&c);
    return {CharacterChunk("CHR ", uint32_t(model), charw::WriteCharacter(c))};
}

// Builds the viewer's clip library for files 24 and 25. The lists choose a clip name by kind and
// club, and `embedded` holds the clips under those names, so a name used in a list must also be
// embedded.
std::vector<gcb::ClientChunk> FrontEndGolferIdles(int32_t file) {
    const int32_t model = file - 1;
    if (model != 23 && model != 24) return {};
    // The viewer asks for kind 1, 7 or 11 by its camera state and for kind 8 while it shows the clubs
    // (club 0 selected) or the ball (club 2): each kind has a clip of its own, the idle is the fall-back;
    // the ball's is a ball bounce, which shows the ball in the hand.
    animlib::Library lib;
    lib.recordFlags = 0x20;
    // This is the fall-back list; with the four kinds for each of two clubs the library holds nine
    // lists.
    lib.lists.push_back({-1, 0, 0, 0, {"idle"}});
    const std::pair<int32_t, const char*> kinds[] = {{1, "idle"}, {7, "idle_turned"}, {8, "address"}, {11, "idle_close"}};
    for (const auto& [kind, name] : kinds)
        for (int32_t club : {0, 2}) lib.lists.push_back({kind, 0, club, 0, {kind == 8 && club == 2 ? "ballbounce" : name}});
    const auto clips = anim::GolferClips();
    // The last of the writer's clips is the base, so its list must not be empty, and a clip added
    // at its end would become the new idle.
    const anim::Clip idle = clips.back().second;
    for (const auto& [kind, name] : kinds) {
        if (lib.embedded.count(name)) continue;
        // Starts from the idle and takes the clip of the wanted name if the writer has one, so a
        // kind without its own clip still moves.
        anim::Clip c = idle;
        for (const auto& [n, clip] : clips)
            if (n == name) c = clip;
        // A copy of the idle still bears the idle's name and must take the one its list asks for.
        c.name = name;
        lib.embedded[name] = anim::WriteClip(c);
    }
    // Made from the same idle, and used by kind 8 with club 2 alone.
    anim::Clip bounce = fev::BallBounceClip(idle);
    bounce.name = "ballbounce";
    lib.embedded["ballbounce"] = anim::WriteClip(bounce);
    return {CharacterChunk("CSAL", 0, animlib::WriteSAL(lib))};
}

// The skin for the same two file numbers that give a created golfer in GolferModel; an empty
// result means there is no such file.
std::vector<uint8_t> CreatedGolferGeometry(int32_t file) {
    const int32_t model = file - 1;
    if (model != 23 && model != 24) return {};
    std::vector<uint8_t> csd;
    skinw::CreatedGolferSkin(model - 23, &csd);
    // Rounds up to the next multiple of 2048 and fills with zeros: 5000 bytes become 6144, while
    // 4096 stay as they are.
    csd.resize((csd.size() + 2047) / 2048 * 2048, 0);  // the file is read in whole sectors
    return csd;
}

// The texels come from the same writer call as the records in GiveGolferTextures. The two have to
// stay a pair, since the records describe this data.
std::vector<uint8_t> GolferTextureData() {
    std::vector<uint8_t> data = skinw::GolferTextures().data;
    data.resize((data.size() + 2047) / 2048 * 2048, 0);  // the file is read in whole sectors
    return data;
}

std::vector<gcb::ClientChunk> GlobalCharacters() {
    // The flag holder (skeletal object 100, the id by which the wind finds it), then its clips, which go
    // to the flag holder loaded before them.
    std::vector<gcb::ClientChunk> out = {CharacterChunk("SKLO", 100, charw::WriteCharacter(charw::Flag())),
                                         CharacterChunk("FSAL", 0, animlib::FlagLibrary()),
                                         CharacterChunk("CLB ", 0, charw::WriteClubs(charw::ClubSet())),
                                         CharacterChunk("PROP", 0, charw::WriteCharacter(charw::Prop())),
                                         CharacterChunk("CrMA", 0, charw::WriteMouths(charw::Mouths())),
                                         CharacterChunk("CHTI", 0, charw::WriteTimesOfDay({0, 6, 12, 18}))};
    // The era balls (20100 to 20105), each a ball of its own colours.
    constexpr float kBall = 0.0233f;
    // Each row holds a ball's top and bottom colour for Sphere; the row number added to 20100 is
    // the object's number, so the order of the rows matters.
    static constexpr uint32_t kEra[6][2] = {{0x5A7A3AFF, 0x3A5A2AFF}, {0xD8D0B0FF, 0xA89A70FF},
                                            {0xE0E0E0FF, 0x9090A0FF}, {0xC8B8A0FF, 0x887860FF},
                                            {0x8A5A30FF, 0x5A3A1AFF}, {0xF0E8D8FF, 0xB8B0A0FF}};
    for (uint32_t i = 0; i < 6; ++i) out.push_back(Teo(20100 + i, Sphere(kBall, kEra[i][0], kEra[i][1], 4, 8)));
    return out;
}

// The same club set under the same id as in GlobalCharacters, as a single chunk for the front end.
gcb::ClientChunk FrontEndClubs() { return CharacterChunk("CLB ", 0, charw::WriteClubs(charw::ClubSet())); }

// The ball pair of RoundObjects with the same numbers and colours, and the logo as object 10030.
std::vector<gcb::ClientChunk> FrontEndObjects() {
    constexpr float kBall = 0.0233f;
    // The logo decal: a small square just off the top of the ball.
    Mesh logo;
    // The square lies at 1.04 radii, above the top of the wider ball at 1.02. Lower than that, the
    // ball would cover its middle.
    const float h = 0.009f, y = kBall * 1.04f;
    const uint16_t a = logo.Add(-h, y, -h, 0x2040C0FF), b = logo.Add(h, y, -h, 0x2040C0FF);
    const uint16_t c = logo.Add(-h, y, h, 0x2040C0FF), d = logo.Add(h, y, h, 0x2040C0FF);
    logo.strips.push_back({a, b, c, d});
    logo.strips.push_back({d, c, b, a});
    return {Teo(20000, Sphere(kBall, 0xFFFFFFFF, 0xC8C8C8FF)), Teo(20001, Sphere(kBall * 1.02f, 0xF4F4F4FF, 0xBEBEBEFF, 4, 8)),
            Teo(10030, logo)};
}

}  // namespace sampledisc
