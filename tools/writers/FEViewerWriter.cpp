#include "tools/writers/FEViewerWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/writers/AnimWriter.h"
#include "tools/writers/TextureGroupWriter.h"

namespace fev {

namespace {

void Le32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void PutF(Bytes& b, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(b, v);
}

// A w x h picture: a ring of `ink` on `paper` (the indexed formats read the red channel as the index).
std::vector<gxtex::Rgba> Ring(uint32_t w, uint32_t h, gxtex::Rgba ink, gxtex::Rgba paper) {
    std::vector<gxtex::Rgba> px(size_t(w) * h, paper);
    const float cx = (float(w) - 1) / 2, cy = (float(h) - 1) / 2, r = float(std::min(w, h)) * 0.35f;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const float dx = float(x) - cx, dy = float(y) - cy, d2 = dx * dx + dy * dy;
            if (d2 < r * r && d2 > r * r * 0.4f) px[size_t(y) * w + x] = ink;
        }
    return px;
}

}  // namespace

std::vector<Txf2Chunk> SampleTxf2() {
    std::vector<Txf2Chunk> out;
    {
        // The loading balls: a 4 x 2 atlas of 16 x 16 cells, ball i in column i % 4 and row i / 4, each
        // a white ball with a coloured band of its own.
        static const gxtex::Rgba kBands[8] = {{200, 40, 40, 255}, {230, 130, 30, 255}, {220, 200, 40, 255},
                                              {60, 170, 60, 255}, {40, 160, 190, 255}, {50, 80, 200, 255},
                                              {130, 60, 180, 255}, {200, 60, 140, 255}};
        constexpr uint32_t kCell = 16;
        std::vector<gxtex::Rgba> atlas(size_t(4 * kCell) * (2 * kCell), gxtex::Rgba{0, 0, 0, 0});
        for (uint32_t ball = 0; ball < 8; ++ball)
            for (uint32_t y = 0; y < kCell; ++y)
                for (uint32_t x = 0; x < kCell; ++x) {
                    const float dx = float(x) + 0.5f - kCell / 2.0f, dy = float(y) + 0.5f - kCell / 2.0f;
                    if (dx * dx + dy * dy >= (kCell / 2.0f - 0.5f) * (kCell / 2.0f - 0.5f)) continue;
                    const bool band = std::fabs(dy) < 2.5f;
                    atlas[size_t((ball / 4) * kCell + y) * (4 * kCell) + (ball % 4) * kCell + x] =
                        band ? kBands[ball] : gxtex::Rgba{240, 240, 240, 255};
                }
        txgw::Group g;
        txgw::AddTexture(g, "lsball", gxtex::kRGB5A3, 4 * kCell, 2 * kCell, {atlas});
        out.push_back({10000, txgw::WriteBlock(g)});
    }
    for (uint32_t i = 0; i < 2; ++i) {
        txgw::Group g;
        txgw::AddTexture(g, i ? "logodes2" : "logodes1", gxtex::kI8, 32, 32,
                         {Ring(32, 32, {uint8_t(i ? 90 : 200), 0, 0, 255}, {30, 30, 30, 255})});
        out.push_back({10002 + i, txgw::WriteBlock(g)});
    }
    {
        txgw::Group g;
        for (uint8_t i = 0; i < 6; ++i) {
            const std::string id = "tmpl0" + std::to_string(i);
            txgw::AddTexture(g, id, gxtex::kI4, 64, 64,
                             {Ring(64, 64, {uint8_t(255 - 30 * i), 0, 0, 255}, {uint8_t(20 * i), 0, 0, 255})});
        }
        out.push_back({10005, txgw::WriteBlock(g)});
    }
    {
        txgw::Group g;
        std::vector<gxtex::Rgba> palette;
        for (uint8_t i = 0; i < 16; ++i) palette.push_back({uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(64 + i * 8), 255});
        std::vector<gxtex::Rgba> indices(8 * 4);
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = {uint8_t(i % 16), 0, 0, 255};
        txgw::AddTexture(g, "logopal", gxtex::kC8, 8, 4, {indices}, 0, palette, gxtex::kTlutRGB5A3);
        out.push_back({10006, txgw::WriteBlock(g)});
    }
    return out;
}

Bytes SampleBallLogos() {
    txgw::Group g;
    const std::pair<const char*, gxtex::Rgba> logos[] = {{"LogoAlfa01", {200, 30, 30, 255}},
                                                         {"LogoAlfa02", {30, 30, 200, 255}},
                                                         {"LogoAlfa03", {30, 150, 30, 255}},
                                                         {"EraStichedBrn", {120, 70, 30, 255}},
                                                         {"EraStichedWt", {235, 230, 220, 255}}};
    for (const auto& [name, ink] : logos) txgw::AddTexture(g, name, gxtex::kRGB5A3, 16, 16, {Ring(16, 16, ink, {255, 255, 255, 0})});
    return txgw::WriteBlock(g);
}

uint32_t BankNameTableStart(uint32_t n) { return 32 + 4 * ((n + 1 + 3) / 4 * 4); }

Bytes WriteBank(const std::vector<BankClip>& clips) {
    const auto n = uint32_t(clips.size());
    Bytes out(8192, 0);
    Le32(out, 8, n);
    const uint32_t names = BankNameTableStart(n);
    // Offsets count from the start of the name table; the clips follow the 8,192-byte header.
    uint32_t at = 8192 - names;
    for (uint32_t i = 0; i < n; ++i) {
        Le32(out, 32 + 4 * i, at);
        const std::string& name = clips[i].name;
        if (names + 16 * i + 16 <= out.size())
            std::memcpy(out.data() + names + 16 * i, name.data(), std::min<size_t>(name.size(), 16));
        at += uint32_t((clips[i].image.size() + 15) / 16 * 16);
    }
    Le32(out, 32 + 4 * n, at);
    for (const BankClip& c : clips) {
        out.insert(out.end(), c.image.begin(), c.image.end());
        out.resize((out.size() + 15) / 16 * 16, 0);
    }
    // The last clip's padding is counted in its size; the file holds it too.
    return out;
}

Bytes WriteLite(const std::vector<Light>& lights, std::array<uint32_t, 3> header) {
    Bytes out;
    Put32(out, uint32_t(lights.size()));
    for (uint32_t w : header) Put32(out, w);
    for (const Light& l : lights) {
        out.push_back(l.type);
        out.insert(out.end(), 15, 0);
        for (float f : l.colour) PutF(out, f);
        for (float f : l.direction) PutF(out, f);
    }
    return out;
}

Bytes WriteTunz(const std::vector<std::string>& titles) {
    Bytes out(32 * titles.size(), 0);
    for (size_t i = 0; i < titles.size(); ++i)
        std::memcpy(out.data() + 32 * i, titles[i].data(), std::min<size_t>(titles[i].size(), 31));
    return out;
}

std::vector<std::string> SampleTunzTitles() {
    return {"Fairway Breeze", "Morning Dew",   "Long Drive",     "Back Nine",     "Sand Trap Shuffle",
            "Greenside",      "Par Three",     "Dogleg Left",    "Clubhouse",     "Tee Time",
            "Rolling Hills",  "Pin High",      "Links Wind",     "Eagle Eye",     "Birdie Run",
            "Water Hazard",   "The Turn",      "Sunset Round",   "Chip and Run",  "Putting Green",
            "Caddie Blues",   "Last Hole",     "Nineteenth"};
}

anim::Clip BallBounceClip(const anim::Clip& idle) {
    // The idle with the ball bone animated (its channel is the bone's index in the writers' golfer
    // skeleton), the ball up and down at every key.
    anim::Clip bounce = idle;
    size_t keys = 0, bone = 0;
    for (const anim::Channel& ch : bounce.channels)
        if (ch.trans) keys = ch.keys.size();
    const anim::Skeleton skeleton = anim::GolferSkeleton();
    while (bone < skeleton.bones.size() && skeleton.bones[bone].name != "IG_Golfball") ++bone;
    if (bone < bounce.channels.size() && keys > 0 && !bounce.channels[bone].trans) {
        anim::Channel& ball = bounce.channels[bone];
        ball.trans = true;
        ball.range = {-0.1f, 0.1f, 0.5f, 1.0f, -0.1f, 0.1f};
        ball.keys.clear();
        for (size_t k = 0; k < keys; ++k) {
            const uint16_t up = uint16_t(k % 2 ? 65535 : 0);
            ball.keys.push_back({32768, up, 32768});
        }
    }
    return bounce;
}

std::vector<ReactionName> SampleReactionClips() {
    return {{"mrxaPLrx-200", 0, 0}, {"mrxbPLrx-201", 0, 1}, {"mrxcPLrx-203", 0, 2},
            {"mrxaPLrx+200", 1, 0}, {"mrxbPLrx+201", 1, 1}, {"mrxcPLrx+200", 1, 2},
            {"fdlcrpi106", 2, 0}};
}

Bytes SampleBank(bool female) {
    const auto golfer = anim::GolferClips();
    const anim::Clip* idle = nullptr;
    const anim::Clip* swing = nullptr;
    for (const auto& [name, clip] : golfer) {
        if (name == "idle") idle = &clip;
        if (name == "swing") swing = &clip;
    }
    std::vector<BankClip> clips;
    auto add = [&](const std::string& male, anim::Clip c) {
        std::string name = male;
        if (female) name[0] = 'f';
        c.name = name;
        clips.push_back({name, anim::WriteClip(c)});
    };
    for (const auto& [name, clip] : golfer) add(name, clip);
    if (idle) {
        for (const char* n : {"tryon", "tryon_i", "tryon_o", "talk_hello"}) add(n, *idle);
        add("ballbounce", BallBounceClip(*idle));
    }
    if (swing)
        for (const char* n : {"IG_driver", "IG_putter", "IG_iron3", "IG_iron7", "IG_wedge"}) add(n, *swing);
    // The tour hub's reactions: three loss and three win clips in each bank (the male names start with 'm',
    // the female bank's with 'f'), and the greeting at the start of a season level.
    for (const ReactionName& r : SampleReactionClips()) add(r.name, anim::ReactionClip(r.name, r.kind, r.variant));
    return WriteBank(clips);
}

std::vector<Light> SampleLights() {
    return {{2, {0.9f, 0.85f, 0.75f, 1.0f}, {-0.5f, -0.7f, -0.5f, 0.0f}},
            {2, {0.35f, 0.4f, 0.5f, 1.0f}, {0.6f, -0.3f, 0.7f, 0.0f}},
            {2, {0.3f, 0.3f, 0.3f, 1.0f}, {0.0f, -0.2f, 1.0f, 0.0f}},
            {1, {0.45f, 0.45f, 0.5f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}}};
}

}  // namespace fev
