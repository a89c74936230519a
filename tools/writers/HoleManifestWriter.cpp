// korvo-tool hole build and the sample disc's holes: a hole's data-stream chunks from a hole manifest.
#include "tools/writers/HoleManifestWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/UNetwork.h"
#include "course/TerrainGameData.h"
#include "graphics/Fog.h"
#include "platform/base/FourCC.h"
#include "shot/MaterialTypes.h"
#include "tools/writers/AudioSessionWriter.h"
#include "tools/writers/CameraDataWriter.h"
#include "tools/writers/CourseWorldWriter.h"
#include "tools/writers/GrassWriter.h"
#include "tools/writers/HoopWriter.h"
#include "tools/writers/NetworkWriter.h"
#include "tools/writers/SampleDiscParts.h"
#include "tools/writers/TerTexCompWriter.h"
#include "tools/writers/TerWriter.h"
#include "tools/writers/TerrainWriter.h"
#include "tools/writers/TextureGroupWriter.h"

namespace {

bool Fail(int line, const std::string& why, std::string* error) {
    if (error) *error = "line " + std::to_string(line) + ": " + why;
    return false;
}

// A colour word RRGGBB; false when it is not six hex digits.
bool HexColour(const std::string& text, uint32_t* rgb) {
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    *rgb = uint32_t(std::strtoul(text.c_str(), nullptr, 16));
    return true;
}

gxtex::Rgba Pixel(uint32_t rgb) { return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255}; }

// A texture or rule name: 1 to 15 characters, none of them '='.
bool GoodName(const std::string& name) { return !name.empty() && name.size() <= 15 && name.find('=') == std::string::npos; }

bool SquareSize(const std::string& text, uint32_t* size) {
    const long v = std::strtol(text.c_str(), nullptr, 10);
    if (v < 4 || v > 256 || (v & (v - 1)) != 0) return false;
    *size = uint32_t(v);
    return true;
}

// A finite decimal number, the whole word.
bool Number(const std::string& text, float* out) {
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (text.empty() || *end || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// A whole number from `lo` to `hi`, the whole word (decimal, or hexadecimal after 0x).
bool Whole(const std::string& text, long lo, long hi, long* out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// A course code: four characters, as the course table spells it.
bool CourseCode(const std::string& text, uint32_t* id) {
    if (text.size() != 4) return false;
    *id = FourCC(text[0], text[1], text[2], text[3]);
    return true;
}

}  // namespace

bool HoleManifest_Build(std::istream& in, gcb::GcbWriter* out, std::string* error, std::vector<uint8_t>* courseTextures) {
    if (courseTextures) courseTextures->clear();
    writers::TgdDesc desc;
    {
        // Without a fog line the hole carries the game's standard fog, the one its loader gives the
        // standard environment: a block of zeros would be a black fog at distance 0, which fades the
        // whole course to black within about forty yards.
        FG_SFogEnvironment standard{};
        FG_vBuildStandardFogEnvironment(&standard);
        for (int key = 0; key < 4; ++key) {
            std::copy_n(standard.Keys[key], 3, desc.LightFog + 8 * key);
            desc.LightFog[8 * key + 4] = standard.Keys[key][3];
        }
        desc.LightFog[32] = standard.fHeadingOffset;
    }
    std::vector<float> heights;
    std::vector<uint8_t> mats;
    uint32_t columns = 0, rows = 0;
    float ox = 0, oz = 0, size = 1;
    struct Cup {
        int p;
        float x, y, z;
    };
    std::vector<Cup> geometry;
    std::vector<gcb::ClientChunk> later;
    struct Thing {
        float v[6];
        uint32_t rgba;
        uint32_t flags;
    };
    std::vector<Thing> objects, pre, post;
    std::vector<std::pair<uint32_t, uint8_t>> cellPins;
    uint32_t actorKey = 1;
    uint32_t networkSub = 100;
    std::vector<camwriter::FlybyActor> flyby;
    uint32_t colours[256] = {};  // 0: the default colour of the material
    txgw::Group blades;  // the grass blade textures and the ground textures
    std::vector<std::string> groundTextures(256);  // per material: the texture its ground is drawn with
    std::vector<float> groundRepeat(256, 0.0f);     // yards over which that texture repeats once
    std::vector<std::string> textureNames, sourceNames;  // the ground textures, the course file's
    txgw::Group sources;                            // the course texture file's textures
    std::vector<txrw::File> rules;
    ttcw::Level targetLevels[3];
    // The course world: environment records by course, cloud layers, course times, sky domes and
    // course assets. A manifest of these alone needs no ground.
    std::vector<cwwriter::EnvRecord> envRecords;
    long cloudLayers = -1;  // none given
    std::vector<cwwriter::CourseTimes> courseTimes;
    std::vector<gcb::ClientChunk> skies;
    std::vector<cwwriter::Asset> assets;
    bool sawHole = false, sawWorld = false;
    bool sawGrass = false;
    int16_t grassLevel = 3, grassDensity = 1;
    std::vector<bool> grassMaterials(256, false);
    std::string line;
    int n = 0;
    bool sawGrid = false;
    while (std::getline(in, line)) {
        ++n;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream s(line);
        std::string k;
        if (!(s >> k)) continue;
        const bool world = k == "env" || k == "clouds" || k == "skytimes" || k == "sky" || k == "rainsky" || k == "asset";
        (world ? sawWorld : sawHole) = true;
        if (world || k == "groundpiece" || k == "sound") {
            std::vector<std::string> w;
            for (std::string x; s >> x;) w.push_back(x);
            if (k == "env") {
                // env COURSE OFFSET VALUE...: floats of the course's environment record.
                uint32_t course = 0;
                if (w.size() < 3 || w.size() % 2 == 0 || !CourseCode(w[0], &course))
                    return Fail(n, "env: want COURSE OFFSET VALUE [OFFSET VALUE...]", error);
                auto record = std::find_if(envRecords.begin(), envRecords.end(),
                                           [&](const cwwriter::EnvRecord& r) { return r.courseId == course; });
                if (record == envRecords.end()) record = envRecords.insert(envRecords.end(), {course, {}});
                for (size_t i = 1; i + 1 < w.size(); i += 2) {
                    long offset = 0;
                    float value = 0;
                    if (!Whole(w[i], 4, 4492, &offset) || offset % 4)
                        return Fail(n, "env: an offset is 4 to 4492, a multiple of 4", error);
                    if (!Number(w[i + 1], &value)) return Fail(n, "env: a value is not a number", error);
                    record->floats.push_back({uint32_t(offset), value});
                }
            } else if (k == "clouds") {
                // clouds COUNT: the cloud-layer records (their fields are not read by the game).
                if (cloudLayers >= 0) return Fail(n, "clouds is given twice", error);
                if (w.size() != 1 || !Whole(w[0], 1, 1000, &cloudLayers)) return Fail(n, "clouds: want a COUNT of 1 to 1000", error);
            } else if (k == "skytimes") {
                // skytimes COURSE SEASON S1..S10: the sky of each hour slot for a course and season.
                cwwriter::CourseTimes t;
                long season = 0;
                if (w.size() != 12 || !CourseCode(w[0], &t.courseId) || !Whole(w[1], 0, 3, &season))
                    return Fail(n, "skytimes: want COURSE SEASON(0-3) and ten skies", error);
                t.season = uint32_t(season);
                for (int i = 0; i < 10; ++i) {
                    long sky = 0;
                    if (!Whole(w[size_t(2 + i)], 1, 10, &sky)) return Fail(n, "skytimes: a sky is 1 to 10", error);
                    t.sky[i] = int8_t(sky);
                }
                courseTimes.push_back(t);
            } else if (k == "sky" || k == "rainsky") {
                // sky N HORIZON ZENITH (time-of-day sky 1-10), rainsky N HORIZON ZENITH (weather sky 1-3).
                const bool rain = k == "rainsky";
                long number = 0;
                uint32_t horizon = 0, zenith = 0;
                if (w.size() != 3 || !Whole(w[0], 1, rain ? 3 : 10, &number))
                    return Fail(n, k + (rain ? ": want N(1-3) HORIZON ZENITH" : ": want N(1-10) HORIZON ZENITH"), error);
                if (!HexColour(w[1], &horizon) || !HexColour(w[2], &zenith)) return Fail(n, k + ": a colour is RRGGBB", error);
                const uint32_t subId = uint32_t((rain ? 12000 : 11000) + number);
                for (const gcb::ClientChunk& c : skies)
                    if (c.subId == subId) return Fail(n, k + " " + w[0] + " is given twice", error);
                gcb::ClientChunk c;
                c.id = FourCC("SKYD");
                c.subId = subId;
                c.data = sampledisc::SkyDomeObject(horizon, zenith);
                skies.push_back(std::move(c));
            } else if (k == "asset") {
                // asset CATEGORY BOUNCE STATE R G B: a course-asset record; "-" names no texture state.
                cwwriter::Asset a;
                long category = 0;
                if (w.size() != 6 || !Whole(w[0], 0, 17, &category)) return Fail(n, "asset: want CATEGORY(0-17) BOUNCE STATE R G B", error);
                if (!Number(w[1], &a.bounce) || !Number(w[3], &a.colour[0]) || !Number(w[4], &a.colour[1]) ||
                    !Number(w[5], &a.colour[2]))
                    return Fail(n, "asset: the bounce factor and colour are numbers", error);
                if (w[2].size() > 16) return Fail(n, "asset: a texture state has at most 16 characters", error);
                a.category = int8_t(category);
                a.state = w[2] == "-" ? "" : w[2];
                assets.push_back(a);
            } else {
                // groundpiece X Y Z MODEL DEGREES [FLAGS]: a simple ground actor (kind 2) turning about the
                // vertical; sound X Y Z TEMPLATE: a sound emitter (kind 9) handed to the game audio.
                const bool ground = k == "groundpiece";
                float at[3];
                if (w.size() < 4 || !Number(w[0], &at[0]) || !Number(w[1], &at[1]) || !Number(w[2], &at[2]))
                    return Fail(n, k + (ground ? ": want X Y Z MODEL DEGREES [FLAGS]" : ": want X Y Z TEMPLATE"), error);
                gcb::ClientChunk c;
                c.id = FourCC("Cact");
                c.subId = actorKey;
                if (ground) {
                    long model = 0, flags = 0;
                    float spin = 0;
                    if (w.size() > 6 || w.size() < 5 || !Whole(w[3], 0, 0x7FFFFFFF, &model) || !Number(w[4], &spin) ||
                        (w.size() == 6 && !Whole(w[5], 0, 0x7FFFFFFF, &flags)))
                        return Fail(n, "groundpiece: want X Y Z MODEL DEGREES [FLAGS]", error);
                    cwwriter::Actor a;
                    a.key = actorKey++;
                    a.kind = 2;
                    std::copy_n(at, 3, a.position);
                    a.flags = uint32_t(flags);
                    a.kindFloats = {spin};
                    std::vector<std::pair<uint32_t, uint32_t>> resources;
                    if (model) resources.push_back({FourCC("TEO "), uint32_t(model)});
                    c.data = cwwriter::ActorChunk(a, resources);
                } else {
                    if (w.size() != 4) return Fail(n, "sound: want X Y Z TEMPLATE", error);
                    // A template is named as the sound data names it, or given as its id (0x, hex digits).
                    const bool isId = w[3].rfind("0x", 0) == 0;
                    const uint32_t id = isId ? uint32_t(std::strtoul(w[3].c_str(), nullptr, 16)) : AudioNameHash(w[3]);
                    if (isId && (w[3].size() < 3 || w[3].size() > 10 ||
                                 w[3].find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos || id == 0))
                        return Fail(n, "sound: a template id is 0x and one to eight hex digits, not 0", error);
                    // The record grows by the emitter-template id (big-endian) after its 25 bytes.
                    std::vector<uint8_t> d = writers::WriteActorChunkData(actorKey++, 9, at[0], at[1], at[2], 0);
                    for (int sh = 24; sh >= 0; sh -= 8) d.push_back(uint8_t(id >> sh));
                    d[4] = 0, d[5] = 0, d[6] = 0, d[7] = uint8_t(8 + 25 + 4);
                    c.data = std::move(d);
                }
                later.push_back(std::move(c));
            }
            continue;
        }
        std::vector<float> v;
        std::string word;
        std::string kindName;
        if (k == "network" || k == "panorama") s >> kindName;
        std::string colour;
        if (k == "colour") {
            // A material's colour in the drawn course: the material, then a hex word.
            std::string m, hex;
            if (!(s >> m >> hex)) return Fail(n, "colour: want MATERIAL RRGGBB", error);
            const long index = std::strtol(m.c_str(), nullptr, 10);
            if (index < 0 || index > 255) return Fail(n, "a material lies outside 0 to 255", error);
            colours[size_t(index)] = uint32_t(std::strtoul(hex.c_str(), nullptr, 16)) << 8 | 0xFF;
            continue;
        }
        if (k == "object" || k == "panorama") {
            // The colour is a hex word among the numbers: take the words one by one.
            std::vector<std::string> words;
            for (std::string w; s >> w;) words.push_back(w);
            const size_t at = k == "object" ? 4 : 5;
            if (words.size() < at + 1) return Fail(n, k + ": too few values", error);
            Thing t{};
            for (size_t i = 0; i < at; ++i) t.v[i] = std::strtof(words[i].c_str(), nullptr);
            t.rgba = uint32_t(std::strtoul(words[at].c_str(), nullptr, 16)) << 8 | 0xFF;
            t.flags = words.size() > at + 1 ? uint32_t(std::strtoul(words[at + 1].c_str(), nullptr, 0)) : 0;
            if (k == "object") objects.push_back(t);
            else if (kindName == "pre") pre.push_back(t);
            else if (kindName == "post") post.push_back(t);
            else return Fail(n, "a panorama is pre or post", error);
            continue;
        }
        if (k == "texture" || k == "source") {
            // texture NAME cmpr|rgb5a3 SIZE RRGGBB: a ground texture (a composition's target), filled with
            // the colour until composed. source NAME SIZE RRGGBB [RRGGBB]: a texture of the course texture
            // file, in one colour or in bands of two (a quarter of its height each).
            std::vector<std::string> w;
            for (std::string x; s >> x;) w.push_back(x);
            const bool target = k == "texture";
            uint32_t size = 0, rgb = 0, rgb2 = 0, format = gxtex::kCMPR;
            const size_t at = target ? 2 : 1;
            if (w.size() < at + 2 || w.size() > at + 2 + (target ? 0 : 1) || !GoodName(w[0]))
                return Fail(n, k + (target ? ": want NAME cmpr|rgb5a3 SIZE RRGGBB" : ": want NAME SIZE RRGGBB [RRGGBB]"), error);
            if (target) {
                if (w[1] == "rgb5a3") format = gxtex::kRGB5A3;
                else if (w[1] != "cmpr") return Fail(n, "a ground texture is cmpr or rgb5a3", error);
            }
            if (!SquareSize(w[at], &size)) return Fail(n, k + ": the size is a power of two from 4 to 256", error);
            if (!HexColour(w[at + 1], &rgb) || (w.size() > at + 2 && !HexColour(w[at + 2], &rgb2)))
                return Fail(n, k + ": a colour is RRGGBB", error);
            if (w.size() == at + 2) rgb2 = rgb;
            std::vector<std::string>& names = target ? textureNames : sourceNames;
            if (std::find(names.begin(), names.end(), w[0]) != names.end()) return Fail(n, k + " " + w[0] + " is named twice", error);
            names.push_back(w[0]);
            std::vector<gxtex::Rgba> px(size_t(size) * size);
            for (uint32_t y = 0; y < size; ++y)
                for (uint32_t x = 0; x < size; ++x) px[size_t(y) * size + x] = Pixel((y / std::max(1u, size / 4)) % 2 ? rgb2 : rgb);
            txgw::AddTexture(target ? blades : sources, w[0], format, size, size, {px});
            continue;
        }
        if (k == "groundtexture") {
            // groundtexture M NAME [YARDS]: material M's ground is drawn with the texture, repeating
            // every YARDS yards (default: one cell).
            std::string m, name, yards;
            if (!(s >> m >> name)) return Fail(n, "groundtexture: want MATERIAL NAME [YARDS]", error);
            s >> yards;
            const long index = std::strtol(m.c_str(), nullptr, 10);
            if (index < 0 || index > 255) return Fail(n, "a material lies outside 0 to 255", error);
            if (!GoodName(name)) return Fail(n, "groundtexture: a name has 1 to 15 characters", error);
            const float repeat = yards.empty() ? 0.0f : std::strtof(yards.c_str(), nullptr);
            if (!yards.empty() && !(repeat > 0.0f)) return Fail(n, "groundtexture: the repeat is above 0 yards", error);
            groundTextures[size_t(index)] = name;
            groundRepeat[size_t(index)] = repeat;
            continue;
        }
        if (k == "rule") {
            // rule NAME STATE=SOURCE...: a rule whose texture is the source of the state last set, composed
            // whole into its targets.
            std::string name;
            if (!(s >> name) || !GoodName(name)) return Fail(n, "rule: want NAME STATE=SOURCE...", error);
            txrw::TexRule var;
            var.name = "pick";
            // The first choice is the one no state names: a target keeps what it holds until the hole's
            // load sets one of its rule's states.
            var.choices.push_back({"-", "EMPTY"});
            for (std::string x; s >> x;) {
                const size_t eq = x.find('=');
                if (eq == std::string::npos || eq == 0 || eq + 1 == x.size() || x.size() - eq - 1 > 15)
                    return Fail(n, "rule: a choice is STATE=SOURCE", error);
                var.choices.push_back({x.substr(0, eq), x.substr(eq + 1)});
            }
            if (var.choices.size() < 2) return Fail(n, "rule: want at least one STATE=SOURCE", error);
            for (const auto& r : rules)
                if (r.name == name) return Fail(n, "rule " + name + " is named twice", error);
            txrw::BlendRule blend;
            blend.name = "whole";
            blend.layers = {txrw::Layer{1, 0, 0, 1, 1, "pick"}};
            txrw::File f;
            f.name = name;
            f.records = {var, blend};
            rules.push_back(f);
            continue;
        }
        if (k == "target") {
            // target LEVEL TEXTURE RULE: at rule level 0-2, the ground texture is composed by the rule.
            std::string level, texture, rule;
            if (!(s >> level >> texture >> rule) || level.size() != 1 || level[0] < '0' || level[0] > '2' ||
                !GoodName(texture) || !GoodName(rule))
                return Fail(n, "target: want LEVEL(0-2) TEXTURE RULE", error);
            auto& lists = targetLevels[level[0] - '0'].targets;
            if (lists.empty()) lists.push_back({"targets" + level, {}});
            lists[0].second.push_back({texture, rule});
            continue;
        }
        if (k == "bladetexture") {
            // A grass blade texture: its number 1-4 and its colour; blades taper towards their tips.
            std::string number, hex;
            if (!(s >> number >> hex) || number.size() != 1 || number[0] < '1' || number[0] > '4')
                return Fail(n, "bladetexture: want 1-4 RRGGBB", error);
            const uint32_t rgb = uint32_t(std::strtoul(hex.c_str(), nullptr, 16));
            std::vector<gxtex::Rgba> px(16 * 16);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const float u = float(x % 4) / 4.0f + 0.125f, tip = float(y) / 16.0f;  // t 0 at the tips
                    const bool blade = std::fabs(u - 0.5f) < 0.5f * (0.3f + 0.7f * tip);
                    px[size_t(y) * 16 + size_t(x)] = {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), uint8_t(blade ? 255 : 0)};
                }
            txgw::AddTexture(blades, std::string("akgras") + number, gxtex::kRGB5A3, 16, 16, {px});
            continue;
        }
        for (float f; s >> f;) v.push_back(f);
        if (!s.eof()) return Fail(n, "a value is not a number", error);
        if (k == "grid" && v.size() == 5 && v[0] >= 1 && v[1] >= 1 && v[4] > 0) {
            columns = uint32_t(v[0]);
            rows = uint32_t(v[1]);
            ox = v[2];
            oz = v[3];
            size = v[4];
            sawGrid = true;
        } else if (k == "heights") {
            heights.insert(heights.end(), v.begin(), v.end());
        } else if (k == "materials") {
            for (float f : v) {
                if (f < 0 || f > 255) return Fail(n, "a material lies outside 0 to 255", error);
                mats.push_back(uint8_t(f));
            }
        } else if ((k == "cup" || k == "tee") && v.size() == 4 && v[0] >= 0 && v[0] <= 3) {
            gcb::ClientChunk c;
            c.id = FourCC("Cact");
            c.subId = actorKey;
            c.data = writers::WriteActorChunkData(actorKey++, k == "cup" ? 6 : 5, v[1], v[2], v[3], uint8_t(v[0]));
            later.push_back(c);
        } else if (k == "cellpins" && v.size() == 3 && v[2] >= 0 && v[2] <= 15) {
            cellPins.push_back({uint32_t(v[1]) * 65536u + uint32_t(v[0]), uint8_t(v[2])});
        } else if (k == "cupgeom" && v.size() == 4 && v[0] >= 0 && v[0] <= 3) {
            geometry.push_back({int(v[0]), v[1], v[2], v[3]});
        } else if (k == "sun" && (v.size() == 3 || v.size() == 4)) {
            desc.bSun = true;
            std::copy_n(v.begin(), 3, desc.SunPosition);
            if (v.size() == 4) desc.uiFlareType = uint32_t(v[3]);
        } else if (k == "fog" && (v.size() == 4 || v.size() == 5) && v[3] >= 0.0f) {
            // The fog: its colour (0 to 1 each) and distance, the same in all four viewing directions.
            for (int key = 0; key < 4; ++key) {
                std::copy_n(v.begin(), 3, desc.LightFog + 8 * key);
                desc.LightFog[8 * key + 4] = v[3];
            }
            if (v.size() == 5) desc.LightFog[32] = v[4];  // heading offset, radians
        } else if (k == "light" && (v.size() == 4 || v.size() == 7) && v[0] >= 0 && v[0] <= 255 && desc.Lights.size() < 4) {
            // A record of the scene lighting block: type (1 ambient), colour and, for a directional
            // light, the direction toward it.
            writers::TgdLight light;
            light.ucType = uint8_t(v[0]);
            std::copy_n(v.begin() + 1, 3, light.Colour);
            if (v.size() == 7) std::copy_n(v.begin() + 4, 3, light.Direction);
            desc.Lights.push_back(light);
        } else if (k == "override" && v.size() == 3) {
            std::copy_n(v.begin(), 3, desc.SunOverride);
        } else if (k == "statcam" && (v.size() == 6 || v.size() == 10)) {
            camwriter::StaticCamActor a;
            if (v.size() == 10) {
                // The camera's trigger region: the rectangle X0 Z0 X1 Z1 at the camera's height.
                gcb::ClientChunk region;
                region.id = kNetworkChunkId;
                region.subId = networkSub++;
                region.data = cwwriter::PathNetworkChunk(
                    {{v[6], v[1], v[7]}, {v[8], v[1], v[7]}, {v[8], v[1], v[9]}, {v[6], v[1], v[9]}}, 2);
                a.regionSubId = region.subId;
                later.push_back(region);
            }
            a.key = actorKey++;
            std::copy_n(v.begin(), 3, a.position);
            a.angles[0] = v[4];  // pitch about x
            a.angles[1] = v[3];  // yaw about y
            a.fovStart = a.fovEnd = v[5];
            a.cameraNumber = int32_t(a.key);
            gcb::ClientChunk c;
            c.id = FourCC("Cact");
            c.subId = a.key;
            c.data = camwriter::WriteStaticCamActor(a);
            later.push_back(c);
        } else if (k == "flyby" && v.size() == 7) {
            if (flyby.size() >= 24) return Fail(n, "a fly-by route has at most 24 points", error);
            camwriter::FlybyActor a;
            std::copy_n(v.begin(), 3, a.position);
            a.angles[0] = v[4];
            a.angles[1] = v[3];
            a.fov = v[5];
            a.duration = v[6];
            flyby.push_back(a);
        } else if ((k == "feature" || k == "featureline") && v.size() >= 5 && (v.size() - 2) % 3 == 0 && v[0] >= 12 &&
                   v[0] <= 22 && v[0] != 16 && v[0] != 21 && v[1] >= 1 && v[1] <= 18) {
            // A computer golfer's feature outline (closed) or line (open) for a hole (1 to 18).
            std::vector<writers::NetworkNode> nodes;
            const int32_t count = int32_t((v.size() - 2) / 3);
            for (int32_t i = 0; i < count; ++i) {
                const bool last = i + 1 == count;
                nodes.push_back({v[size_t(2 + 3 * i)], v[size_t(3 + 3 * i)], v[size_t(4 + 3 * i)],
                                 int16_t(last ? (k == "feature" ? 0 : -1) : i + 1),
                                 int16_t(i == 0 ? (k == "feature" ? count - 1 : -1) : i - 1)});
            }
            gcb::ClientChunk c;
            c.id = kNetworkChunkId;
            c.subId = networkSub++;
            c.data = writers::WriteNetworkData(int16_t(v[0]), nodes, writers::FeatureNetworkAttributes(uint8_t(v[1])));
            later.push_back(c);
        } else if (k == "aitargets" && v.size() >= 4 && (v.size() - 1) % 3 == 0 && v[0] >= 1 && v[0] <= 18) {
            // The computer golfer's target nodes of a hole: an open line, every node preferred.
            std::vector<float> xyz(v.begin() + 1, v.end());
            const std::vector<writers::NetworkNode> nodes = writers::NetworkPolyline(xyz);
            gcb::ClientChunk c;
            c.id = kNetworkChunkId;
            c.subId = networkSub++;
            c.data = writers::WriteNetworkData(11, nodes, writers::AINetworkAttributes(uint8_t(v[0]),
                                                                                    std::vector<uint32_t>(nodes.size(), 2)));
            later.push_back(c);
        } else if (k == "animal" && v.size() >= 13 && v.size() % 3 == 1 && v[3] >= 0) {
            // An animal at (X, Y, Z) with its model's "TEO " id, walking a loop through the points.
            std::vector<std::vector<float>> points;
            for (size_t i = 4; i + 2 < v.size(); i += 3) points.push_back({v[i], v[i + 1], v[i + 2]});
            gcb::ClientChunk path;
            path.id = kNetworkChunkId;
            path.subId = networkSub++;
            path.data = cwwriter::PathNetworkChunk(points, 2);
            later.push_back(path);
            cwwriter::Actor a;
            a.key = actorKey++;
            a.kind = 11;
            std::copy_n(v.begin(), 3, a.position);
            cwwriter::Animal animal;
            animal.topSpeed = 1.5f;
            animal.height = 0.0f;
            a.kindFloats = cwwriter::AnimalFloats(animal);
            gcb::ClientChunk c;
            c.id = FourCC("Cact");
            c.subId = a.key;
            c.data = cwwriter::ActorChunk(a, {{FourCC("TEO "), uint32_t(v[3])}, {kNetworkChunkId, path.subId}});
            later.push_back(c);
        } else if (k == "hoop" && (v.size() == 6 || v.size() == 9 || v.size() == 12)) {
            // A hoops-course ring: shot, kind, centre, radius, then optionally its angles and colour.
            hoopwriter::Hoop h;
            h.key = actorKey++;
            h.shot = uint8_t(std::clamp(v[0], 0.0f, 255.0f));
            h.kind = int32_t(v[1]);
            std::copy_n(v.begin() + 2, 3, h.centre);
            h.radius = v[5];
            if (v.size() >= 9) std::copy_n(v.begin() + 6, 3, h.angles);
            if (v.size() == 12)
                for (int i = 0; i < 3; ++i) h.colour[i] = uint8_t(std::clamp(v[size_t(9 + i)], 0.0f, 255.0f));
            gcb::ClientChunk c;
            c.id = FourCC("Cact");
            c.subId = h.key;
            c.data = hoopwriter::HoopActorChunk(h);
            later.push_back(c);
        } else if (k == "grass" && v.size() >= 3 && v[1] >= 1 && v[1] <= 3) {
            // The hole's grass: level, density, then the materials whose squares carry grass.
            sawGrass = true;
            grassLevel = int16_t(v[0]);
            grassDensity = int16_t(v[1]);
            for (size_t i = 2; i < v.size(); ++i) {
                if (v[i] < 0 || v[i] > 255) return Fail(n, "a material lies outside 0 to 255", error);
                grassMaterials[size_t(v[i])] = true;
            }
        } else if (k == "grassnet" && v.size() >= 8 && v.size() % 2 == 0 && v[0] >= 0 && v[0] <= 3) {
            // A grass network: the blade texture and height inside a closed outline (x, z pairs).
            gcb::ClientChunk c;
            c.id = kNetworkChunkId;
            c.subId = networkSub++;
            c.data = writers::WriteNetworkData(6, writers::NetworkRing(std::vector<float>(v.begin() + 2, v.end())),
                                               writers::GrassNetworkAttributes(int32_t(v[0]), v[1]));
            later.push_back(c);
        } else if (k == "network" && v.size() >= 6 && v.size() % 2 == 0) {
            const int16_t type = kindName == "oob" ? 1 : kindName == "freedrop" ? 4 : kindName == "hazard" ? 24 : -1;
            if (type < 0) return Fail(n, "a network is oob, freedrop or hazard", error);
            gcb::ClientChunk c;
            c.id = kNetworkChunkId;
            c.subId = networkSub++;
            c.data = writers::WriteNetworkChunkData(type, v);
            later.push_back(c);
        } else {
            return Fail(n, "not understood: " + k, error);
        }
    }
    // The world's chunks follow the hole's: the course times before the sky domes, since a loading hole
    // keeps only the dome its course times name for the hour.
    auto addWorld = [&]() {
        auto add = [&](const char (&id)[5], std::vector<uint8_t> data) {
            gcb::ClientChunk c;
            c.id = FourCC(id);
            c.data = std::move(data);
            out->AddChunk(c);
        };
        if (!envRecords.empty()) add("ENV ", cwwriter::EnvChunk(envRecords));
        if (cloudLayers > 0) add("WCL ", cwwriter::WclChunk(uint32_t(cloudLayers)));
        if (!courseTimes.empty()) add("CTOD", cwwriter::CtodChunk(courseTimes));
        for (const gcb::ClientChunk& c : skies) out->AddChunk(c);
        if (!assets.empty()) add("CRC ", cwwriter::CrcChunk(assets));
    };
    if (!sawGrid && sawWorld && !sawHole) {
        addWorld();
        return true;
    }
    if (!sawGrid) return Fail(n, "no grid line", error);
    if (!flyby.empty()) {
        // The fly-by route's points in order, each numbered and naming the next (the last names no point,
        // which ends the route; -99, an explicit end, would also hide the golfer from the route's cameras),
        // and the route's timing curve.
        camwriter::Curve curve;
        float total = 0;
        for (size_t i = 0; i < flyby.size(); ++i) {
            camwriter::FlybyActor& a = flyby[i];
            a.key = actorKey++;
            a.number = int8_t(i);
            a.next = int8_t(i + 1 == flyby.size() ? -1 : int(i) + 1);
            gcb::ClientChunk c;
            c.id = FourCC("Cact");
            c.subId = a.key;
            c.data = camwriter::WriteFlybyActor(a);
            later.push_back(c);
            if (i) total += a.duration;
        }
        curve.duration = std::max(1.0f, total);
        curve.segments.push_back({});
        gcb::ClientChunk c;
        c.id = FourCC("CAMC");
        c.data = camwriter::WriteCamc({curve});
        later.push_back(c);
    }
    if (heights.size() != size_t(columns + 1) * (rows + 1)) return Fail(n, "heights: want (C + 1) x (R + 1) values", error);
    if (!mats.empty() && mats.size() != size_t(columns) * rows) return Fail(n, "materials: want C x R values", error);
    writers::TgdDesc grid = writers::MakeTgdGrid(columns, rows, ox, oz, size, heights, mats);
    grid.bSun = desc.bSun;
    std::copy_n(desc.SunPosition, 3, grid.SunPosition);
    grid.uiFlareType = desc.uiFlareType;
    std::copy_n(desc.SunOverride, 3, grid.SunOverride);
    std::copy_n(desc.LightFog, 33, grid.LightFog);
    grid.Lights = desc.Lights;
    // The ground of the height grid at (x, z), in the cell the point lies in (points off the grid take the
    // nearest cell's edge): each cell is two triangles split along the diagonal from (x0, z1) to (x1, z0).
    const auto groundAt = [&](float x, float z) {
        const float fx = (x - ox) / size, fz = (z - oz) / size;
        const float cx = std::clamp(std::floor(fx), 0.0f, float(columns - 1)), cz = std::clamp(std::floor(fz), 0.0f, float(rows - 1));
        const size_t i00 = size_t(cz) * (columns + 1) + size_t(cx), i01 = i00 + columns + 1;
        const float h00 = heights[i00], h10 = heights[i00 + 1], h01 = heights[i01], h11 = heights[i01 + 1];
        const float u = std::clamp(fx - cx, 0.0f, 1.0f), w = std::clamp(fz - cz, 0.0f, 1.0f);
        return u + w <= 1.0f ? h00 + u * (h10 - h00) + w * (h01 - h00) : h11 + (1.0f - u) * (h01 - h11) + (1.0f - w) * (h10 - h11);
    };
    for (const Cup& c : geometry) {
        // A golf cup is 4.25 inches across: a ball is in once it comes to rest with its centre on the
        // square (the cup material stops a ball slow enough to drop within that width). The
        // game looks for the ground under a point among the polygons of the point's own cell, so the square
        // is listed in every cell it overlaps: a cup on a grid line lay in one cell only, and a ball whose
        // centre stopped in its other half sat on the green over the cup.
        constexpr float kHalfCup = 4.25f / 36.0f / 2.0f;
        constexpr float kAboveGround = 1.0f / 576.0f;
        const float x0 = c.x - kHalfCup, z0 = c.z - kHalfCup, x1 = c.x + kHalfCup, z1 = c.z + kHalfCup;
        const int64_t c0 = int64_t(std::floor((x0 - ox) / size)), c1 = int64_t(std::floor((x1 - ox) / size));
        const int64_t r0 = int64_t(std::floor((z0 - oz) / size)), r1 = int64_t(std::floor((z1 - oz) / size));
        if (c1 < 0 || r1 < 0 || c0 >= int64_t(columns) || r0 >= int64_t(rows)) return Fail(n, "cup geometry outside the grid", error);
        // Each corner stands at Y, but never less than a sixteenth of an inch above the ground there: a
        // square level with or under the ground lost the ball's contact to the green, and putts rolled over
        // the cup. Where grid lines cross the square the ground may rise between the corners (a ridge along
        // the line); the square is lifted whole until it clears the ground there as well.
        float y[4] = {std::max(c.y, groundAt(x0, z0) + kAboveGround), std::max(c.y, groundAt(x0, z1) + kAboveGround),
                      std::max(c.y, groundAt(x1, z0) + kAboveGround), std::max(c.y, groundAt(x1, z1) + kAboveGround)};
        // The square's height at (u, w) in [0, 1]^2 over its two triangles (split from (x0, z1) to (x1, z0)).
        const auto squareAt = [&](float u, float w) {
            return u + w <= 1.0f ? y[0] + u * (y[2] - y[0]) + w * (y[1] - y[0])
                                 : y[3] + (1.0f - u) * (y[1] - y[3]) + (1.0f - w) * (y[2] - y[3]);
        };
        std::vector<float> us = {0.0f, 0.5f, 1.0f}, ws = {0.0f, 0.5f, 1.0f};
        for (int64_t k = c0 + 1; k <= c1; ++k) us.push_back((ox + float(k) * size - x0) / (x1 - x0));
        for (int64_t k = r0 + 1; k <= r1; ++k) ws.push_back((oz + float(k) * size - z0) / (z1 - z0));
        float lift = 0.0f;
        for (float u : us)
            for (float w : ws)
                lift = std::max(lift, groundAt(x0 + u * (x1 - x0), z0 + w * (z1 - z0)) + kAboveGround - squareAt(u, w));
        for (float& h : y) h += lift;
        const uint32_t base = uint32_t(grid.Vertices.size() / 3);
        grid.Vertices.insert(grid.Vertices.end(), {x0, y[0], z0, x0, y[1], z1, x1, y[2], z0, x1, y[3], z1});
        writers::TgdExtra e;
        e.ucVariant = uint8_t(1u << c.p);
        e.ucMaterial = kMatCup0;  // the cup material: a ball at rest on the square is in the cup
        const uint32_t strip = writers::AddStrip(grid, {base, base + 1, base + 2, base + 3}, {1, 1}, e);
        for (int64_t r = std::max<int64_t>(r0, 0); r <= std::min<int64_t>(r1, rows - 1); ++r)
            for (int64_t k = std::max<int64_t>(c0, 0); k <= std::min<int64_t>(c1, columns - 1); ++k)
                grid.Cells[size_t(r) * columns + size_t(k)].Strips.push_back(strip);
    }
    // The drawn course over the same ground: one patch per cell, coloured by its material, holding the
    // objects standing on it; the panoramas around it. It comes before the terrain game data.
    {
        static const uint32_t kPalette[8] = {0x3C8C3CFF, 0x5AB45AFF, 0x2E6E2EFF, 0xD8C890FF,
                                             0x3060C0FF, 0x707070FF, 0x905030FF, 0xA0D080FF};
        writers::TerGeometry geo;
        std::vector<writers::TerNode> patches;
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c) {
                const float x0 = ox + float(c) * size, z0 = oz + float(r) * size;
                const size_t i0 = size_t(r) * (columns + 1) + c, i1 = i0 + columns + 1;
                const float corners[4][3] = {{x0, heights[i0], z0}, {x0 + size, heights[i0 + 1], z0},
                                             {x0, heights[i1], z0 + size}, {x0 + size, heights[i1 + 1], z0 + size}};
                float lo = corners[0][1], hi = lo;
                for (const auto& k : corners) lo = std::min(lo, k[1]), hi = std::max(hi, k[1]);
                const float sphere[4] = {x0 + size / 2, (lo + hi) / 2, z0 + size / 2,
                                         std::sqrt(size * size / 2 + (hi - lo) * (hi - lo) / 4)};
                const uint8_t m = mats.empty() ? 0 : mats[size_t(r) * columns + c];
                writers::TerNode mesh, ground;
                if (!groundTextures[m].empty()) {
                    // The texture repeats over its yards from the grid's origin; each cell's coordinates
                    // are taken back by whole repeats so that they stay small.
                    const float repeat = groundRepeat[m] > 0.0f ? groundRepeat[m] : size;
                    const float s0 = std::floor((x0 - ox) / repeat), t0 = std::floor((z0 - oz) / repeat);
                    float st[4][2];
                    for (int k = 0; k < 4; ++k) {
                        st[k][0] = (corners[k][0] - ox) / repeat - s0;
                        st[k][1] = (corners[k][2] - oz) / repeat - t0;
                        if (st[k][0] > 63.0f || st[k][1] > 63.0f) return Fail(n, "groundtexture: a cell spans more than 63 repeats", error);
                    }
                    mesh.sons = {writers::TerPiece(0x08, geo.TexturedQuad(groundTextures[m], corners, st, 0x808080FF), sphere, true)};
                } else {
                    mesh.sons = {writers::TerPiece(0x08, geo.Quad(corners, colours[m] ? colours[m] : kPalette[m % 8]), sphere)};
                }
                ground.draw = 0x01;
                ground.sons = {mesh};
                uint8_t pins = 0;
                for (const auto& cp : cellPins)
                    if (cp.first == r * 65536u + c) pins = cp.second;
                std::vector<writers::TerNode> standing;
                for (const Thing& t : objects) {
                    if (std::floor((t.v[0] - ox) / size) != float(c) || std::floor((t.v[2] - oz) / size) != float(r)) continue;
                    writers::TerNode o;
                    o.shaderType = 1;
                    o.drawing = geo.UprightQuad(t.v[0] - t.v[3], t.v[1], t.v[0] + t.v[3], t.v[1] + 2 * t.v[3], t.v[2], t.rgba);
                    o.sphere[0] = t.v[0];
                    o.sphere[1] = t.v[1] + t.v[3];
                    o.sphere[2] = t.v[2];
                    o.sphere[3] = t.v[3] * 1.5f;
                    o.anim = uint8_t(t.flags);
                    o.tee = uint8_t(t.flags >> 8);
                    o.draw = uint8_t(t.flags >> 16);
                    o.kind = uint8_t(t.flags >> 24);
                    standing.push_back(o);
                }
                patches.push_back(standing.empty() ? writers::TerPatch(sphere, pins, ground)
                                                   : writers::TerPatch(sphere, pins, ground, {standing, standing, standing}));
            }
        // The cups: each pin placement's hole drawn as a dark square of its true width inside a white rim
        // twice as wide (which reads from the far side of a green), in a patch of its own flagged with that
        // placement alone, so the current pin's hole shows on the green (the flag is taken out for short
        // putts, and without it nothing would mark the hole) and the others do not.
        for (const Cup& c : geometry) {
            constexpr float kHalfCup = 4.25f / 36.0f / 2.0f, kHalfLiner = kHalfCup * 2.0f;
            const float ground = std::max({groundAt(c.x - kHalfLiner, c.z - kHalfLiner), groundAt(c.x + kHalfLiner, c.z - kHalfLiner),
                                           groundAt(c.x - kHalfLiner, c.z + kHalfLiner), groundAt(c.x + kHalfLiner, c.z + kHalfLiner),
                                           groundAt(c.x, c.z)});
            const auto square = [&](float half, float above, uint32_t rgba) {
                const float y = ground + above;
                const float corners[4][3] = {{c.x - half, y, c.z - half}, {c.x + half, y, c.z - half},
                                             {c.x - half, y, c.z + half}, {c.x + half, y, c.z + half}};
                return geo.Quad(corners, rgba);
            };
            const float sphere[4] = {c.x, ground, c.z, kHalfLiner * 2.0f};
            writers::TerNode mesh, cup;
            mesh.sons = {writers::TerPiece(0x08, square(kHalfLiner, 0.004f, 0xF0F0F0FF), sphere),
                         writers::TerPiece(0x08, square(kHalfCup, 0.008f, 0x181818FF), sphere)};
            cup.draw = 0x01;
            cup.sons = {mesh};
            patches.push_back(writers::TerPatch(sphere, uint8_t(1u << c.p), cup));
        }
        auto cards = [&geo](const std::vector<Thing>& list) {
            std::vector<writers::TerNode> out;
            for (const Thing& t : list) {
                writers::TerNode o;
                o.shaderType = 1;
                o.drawing = geo.UprightQuad(t.v[0] - t.v[3] / 2, t.v[1], t.v[0] + t.v[3] / 2, t.v[1] + t.v[4], t.v[2], t.rgba);
                o.sphere[0] = t.v[0];
                o.sphere[1] = t.v[1] + t.v[4] / 2;
                o.sphere[2] = t.v[2];
                o.sphere[3] = std::max(t.v[3], t.v[4]);
                o.draw = uint8_t(t.flags);
                o.condition = uint8_t(t.flags >> 8);
                out.push_back(o);
            }
            return out;
        };
        // The ground and blade textures come first: the drawn course binds them as it is built.
        if (!blades.textures.empty()) {
            gcb::ClientChunk c;
            c.id = FourCC("txfg");
            c.data = txgw::WriteBlock(blades);
            out->AddChunk(c);
        }
        gcb::ClientChunk ter;
        ter.id = kTerrainRendererChunkId;
        ter.data = writers::WriteTerObject(geo, writers::TerRoot(cards(pre), patches, cards(post)));
        out->AddChunk(ter);
    }
    gcb::ClientChunk tgd;
    tgd.id = kTerrainGameDataChunkId;
    tgd.data = writers::WriteTgd(grid);
    out->AddChunk(tgd);
    if (sawGrass) {
        // The grass over the ground grid, on the squares of the grass materials.
        writers::GrassField field;
        field.columns = columns;
        field.rows = rows;
        field.originX = ox;
        field.originZ = oz;
        field.size = size;
        field.heights = heights;
        field.mask.resize(size_t(columns) * rows);
        for (size_t i = 0; i < field.mask.size(); ++i) field.mask[i] = grassMaterials[mats.empty() ? 0 : mats[i]] ? 1 : 0;
        field.level = grassLevel;
        field.density = grassDensity;
        writers::GrassChunks grass;
        std::string why;
        if (!writers::BuildGrassField(field, &grass, &why)) return Fail(n, why, error);
        const std::pair<uint32_t, const std::vector<uint8_t>*> chunks[] = {
            {FourCC("gras"), &grass.gras}, {FourCC("gmcd"), &grass.gmcd}, {FourCC("grkb"), &grass.grkb}};
        for (const auto& chunk : chunks) {
            gcb::ClientChunk c;
            c.id = chunk.first;
            c.data = *chunk.second;
            out->AddChunk(c);
        }
    }
    bool composes = false;
    for (const auto& l : targetLevels) composes = composes || !l.targets.empty();
    if (composes) {
        // The composition: the course texture file's header, the rules, then the pause marker. The marker
        // follows the rules so that a pause it makes is always ended by the rules' callback.
        for (const auto& l : targetLevels)
            for (const auto& list : l.targets)
                for (const auto& target : list.second) {
                    const auto& texture = target.first;
                    const auto& rule = target.second;
                    if (std::find(textureNames.begin(), textureNames.end(), texture) == textureNames.end())
                        return Fail(n, "target: no ground texture " + texture, error);
                    if (std::none_of(rules.begin(), rules.end(), [&](const txrw::File& f) { return f.name == rule; }))
                        return Fail(n, "target: no rule " + rule, error);
                }
        for (const auto& f : rules)
            for (const auto& choice : std::get<txrw::TexRule>(f.records[0]).choices)
                if (choice.texture != "EMPTY" && std::find(sourceNames.begin(), sourceNames.end(), choice.texture) == sourceNames.end())
                    return Fail(n, "rule " + f.name + ": no source " + choice.texture, error);
        targetLevels[0].rules = rules;
        const ttcw::CourseTextures file = ttcw::BuildCourseTextures(sources);
        const std::pair<uint32_t, std::vector<uint8_t>> chunks[] = {
            {FourCC("fhfh"), ttcw::FhfhChunk(file.textures, file.cluts)},
            {FourCC("txrh"), ttcw::TxrhChunk({targetLevels[0], targetLevels[1], targetLevels[2]})},
            {FourCC("sync"), std::vector<uint8_t>(4, 0)}};
        for (const auto& chunk : chunks) {
            gcb::ClientChunk c;
            c.id = chunk.first;
            c.data = chunk.second;
            out->AddChunk(c);
        }
        if (courseTextures) *courseTextures = file.file;
    }
    for (auto& c : later) out->AddChunk(c);
    addWorld();
    return true;
}

