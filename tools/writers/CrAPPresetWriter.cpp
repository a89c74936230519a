#include "tools/writers/CrAPPresetWriter.h"

#include <algorithm>
#include <cstring>

#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"

namespace crappw {
namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    StoreBig<uint32_t>(b, v);
    out.insert(out.end(), b, b + 4);
}
void PutF(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(out, v);
}

std::vector<uint8_t> Body(const BodySpec& s, bool full) {
    std::vector<uint8_t> out;
    Put32(out, uint32_t(s.golfer));
    out.resize(out.size() + 28, 0);
    PutF(out, s.tone);
    PutF(out, s.colour);
    if (!full) return out;  // golfer id + 36 bytes
    for (int32_t w : s.worn) Put32(out, uint32_t(w));
    for (size_t i = 0; i < 32; ++i) {
        char name[24] = {};
        float value = 0.0f;
        if (i < s.blends.size()) {
            // A 24-byte field, unterminated when the name fills it.
            std::memcpy(name, s.blends[i].name.data(), std::min(s.blends[i].name.size(), sizeof name));
            value = s.blends[i].value;
        }
        out.insert(out.end(), name, name + 24);
        PutF(out, value);
    }
    out.resize(4 + 968, 0);
    return out;
}

}  // namespace

std::vector<uint8_t> BlendChunk(const std::vector<BlendBlock>& blocks) {
    std::vector<uint8_t> out;
    for (const BlendBlock& b : blocks) {
        Put32(out, uint32_t(b.golfer));
        Put32(out, uint32_t(b.entries.size()));
        for (const BlendEntry& e : b.entries) {
            Put32(out, uint32_t(e.index));
            PutF(out, e.value);
        }
    }
    return out;
}

std::vector<uint8_t> BoneChunk(const std::vector<BoneBlock>& blocks) {
    std::vector<uint8_t> out;
    for (const BoneBlock& b : blocks) {
        Put32(out, uint32_t(b.golfer));
        Put32(out, uint32_t(b.entries.size()));
        for (const BoneEntry& e : b.entries) {
            Put32(out, uint32_t(e.index));
            for (const auto& c : e.component)
                for (float f : c) PutF(out, f);
        }
    }
    return out;
}

std::vector<uint8_t> BodySpecChunk(const std::vector<BodySpec>& specs, bool full) {
    std::vector<uint8_t> out;
    for (const BodySpec& s : specs) {
        const std::vector<uint8_t> r = Body(s, full);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

std::vector<uint8_t> CharDesignChunk(const std::vector<CharDesign>& designs) {
    std::vector<uint8_t> out;
    for (const CharDesign& d : designs) {
        Put32(out, uint32_t(d.golfer));
        const size_t start = out.size();
        PutF(out, d.globalScale);
        Put32(out, d.leftHanded);
        Put32(out, d.gloveWorn);
        out.resize(start + 208, 0);
    }
    return out;
}

std::vector<uint8_t> EraWeatherChunk(const std::vector<EraWeather>& records) {
    std::vector<uint8_t> out;
    for (const EraWeather& r : records) {
        Put32(out, uint32_t(r.golfer));
        Put32(out, uint32_t(r.era));
        Put32(out, uint32_t(r.weather));
        for (int32_t id : r.ids) Put32(out, uint32_t(id));
    }
    return out;
}

std::vector<gcb::ClientChunk> StreamChunks(const Presets& p) {
    std::vector<gcb::ClientChunk> out;
    auto add = [&](uint32_t id, std::vector<uint8_t> data) {
        if (data.empty()) return;
        gcb::ClientChunk c;
        c.id = id;
        c.data = std::move(data);
        out.push_back(std::move(c));
    };
    add(FourCC("BLNL"), BlendChunk(p.blendsL));
    add(FourCC("BLNF"), BlendChunk(p.blendsF));
    add(FourCC("BONF"), BoneChunk(p.bonesF));
    add(FourCC("BONL"), BoneChunk(p.bonesL));
    add(FourCC("BSPL"), BodySpecChunk(p.bodyL, false));
    add(FourCC("BSPF"), BodySpecChunk(p.bodyF, true));
    add(FourCC("CDSL"), CharDesignChunk(p.designL));
    add(FourCC("CDSF"), CharDesignChunk(p.designF));
    add(FourCC("CDEW"), EraWeatherChunk(p.eraWeather));
    if (p.withCrps) add(FourCC("CRPS"), std::vector<uint8_t>(16, 0));
    return out;
}

Presets SamplePresets(int32_t golfer) {
    Presets p;
    BodySpec body;
    body.golfer = golfer;
    body.tone = 0.25f + 0.01f * float(golfer % 50);
    body.colour = 0.75f - 0.01f * float(golfer % 50);
    // Worn items of the sample catalogue: a headwear (records 0-3), a top (4-7) and a bottom (8-11),
    // chosen by the golfer's number.
    for (int i = 0; i < 3; ++i) body.worn[size_t(i)] = 4 * i + golfer % 4;
    body.blends = {{"mrhBrowHeight", 0.1f * float(golfer % 10)}, {"frhNoseWidth", 0.5f}, {"mrhHdFreck", 0.2f}};
    p.bodyF.push_back(body);
    p.designF.push_back({golfer, 1.0f, 0, 0});
    EraWeather ew;
    ew.golfer = golfer;
        p.eraWeather.push_back(ew);
    BlendBlock blends{golfer, {{0, 0.3f}, {21, 0.6f}, {40, 0.1f}}};
    p.blendsF.push_back(blends);
    BoneEntry hips;
    hips.index = 1;
    hips.component[2][1] = 1.0f + 0.002f * float(golfer % 10);
    p.bonesF.push_back({golfer, {hips}});
    return p;
}

std::vector<gcb::ClientChunk> RosterPresetChunks() {
    Presets all;
    for (int32_t g = 0; g <= 60; ++g) {
        Presets p = SamplePresets(g);
        all.bodyF.insert(all.bodyF.end(), p.bodyF.begin(), p.bodyF.end());
        all.designF.insert(all.designF.end(), p.designF.begin(), p.designF.end());
        all.eraWeather.insert(all.eraWeather.end(), p.eraWeather.begin(), p.eraWeather.end());
        all.blendsF.insert(all.blendsF.end(), p.blendsF.begin(), p.blendsF.end());
        all.bonesF.insert(all.bonesF.end(), p.bonesF.begin(), p.bonesF.end());
    }
    return StreamChunks(all);
}

}  // namespace crappw
