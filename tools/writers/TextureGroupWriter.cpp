#include "tools/writers/TextureGroupWriter.h"

#include <cstring>

namespace txgw {
namespace {

struct Out {
    std::vector<uint8_t>& b;
    bool big;
    void u8(uint32_t v) { b.push_back(uint8_t(v)); }
    void u16(uint32_t v) {
        if (big) {
            u8(v >> 8), u8(v);
        } else {
            u8(v), u8(v >> 8);
        }
    }
    void u32(uint32_t v) {
        if (big) {
            u16(v >> 16), u16(v & 0xFFFF);
        } else {
            u16(v & 0xFFFF), u16(v >> 16);
        }
    }
};

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) {
    out.insert(out.end(), more.begin(), more.end());
}

void Section(std::vector<uint8_t>& out, const std::vector<uint8_t>& payload, uint32_t padding) {
    Out o{out, true};
    o.u32(0x54584653);  // 4 bytes not read
    o.u32(uint32_t(payload.size() + padding));
    Append(out, payload);
    out.insert(out.end(), padding, 0xCD);
}

}  // namespace

std::vector<uint8_t> TextureRecord(const Texture& t, bool bigEndian) {
    char id[16] = {};
    std::memcpy(id, t.id.data(), t.id.size() < 16 ? t.id.size() : 16);
    std::vector<uint8_t> b(id, id + 16);
    Out o{b, bigEndian};
    for (const Mip& m : t.mips) {
        o.u32(m.offset);
        o.u16(m.word4);
        o.u16(m.word6);
        o.u16(uint16_t(m.loadAdjust));
        o.u16(m.word10);
    }
    o.u16(t.width);
    o.u16(t.height);
    o.u16(uint16_t(t.clutIndex));
    o.u16(t.slot);
    o.u8(uint8_t(t.format));
    o.u8(uint8_t(t.mipCount));
    for (int i = 0; i < 4; ++i) o.u8(0);
    o.u8(t.wrapFlags);
    o.u8(t.flags);
    o.u8(0);
    o.u8(t.extraMips);
    for (int i = 0; i < 6; ++i) o.u8(0);
    return b;
}

std::vector<uint8_t> ClutRecord(const Clut& c, bool bigEndian) {
    std::vector<uint8_t> b;
    Out o{b, bigEndian};
    o.u32(c.offset);
    o.u16(c.word4);
    o.u16(uint16_t(c.loadAdjust));
    o.u16(c.entryCount);
    o.u16(uint16_t(c.format));
    return b;
}

std::vector<uint8_t> WriteBlock(const Group& g) {
    std::vector<uint8_t> out(16, 0xEE);  // prefix, not read
    Out o{out, true};
    o.u16(uint16_t(g.groupWord));
    o.u16(uint16_t(g.textureCountOverride >= 0 ? g.textureCountOverride : int32_t(g.textures.size())));
    o.u16(uint16_t(g.clutCountOverride >= 0 ? g.clutCountOverride : int32_t(g.cluts.size())));
    o.u8(g.byteA);
    o.u8(g.byteB);
    std::vector<uint8_t> records, clutRecords;
    for (const Texture& t : g.textures) Append(records, TextureRecord(t, true));
    for (const Clut& c : g.cluts) Append(clutRecords, ClutRecord(c, true));
    Section(out, records, g.padding[0]);
    Section(out, clutRecords, g.padding[1]);
    Section(out, g.texels, g.padding[2]);
    Section(out, g.clutData, g.padding[3]);
    return out;
}

std::vector<uint8_t> WriteFxgTable(const std::vector<Texture>& textures, const std::vector<Clut>& cluts) {
    std::vector<uint8_t> out;
    Out o{out, false};
    o.u32(uint32_t(textures.size() * 88));
    o.u32(uint32_t(cluts.size() * 12));
    for (const Texture& t : textures) Append(out, TextureRecord(t, false));
    for (const Clut& c : cluts) Append(out, ClutRecord(c, false));
    return out;
}

int AddTexture(Group& g, const std::string& id, uint32_t format, uint32_t width, uint32_t height,
               const std::vector<std::vector<gxtex::Rgba>>& levels, uint8_t wrapFlags,
               const std::vector<gxtex::Rgba>& palette, uint32_t tlutFormat) {
    Texture t;
    t.id = id;
    t.width = uint16_t(width);
    t.height = uint16_t(height);
    t.format = int8_t(format);
    t.mipCount = int8_t(levels.size());
    t.wrapFlags = wrapFlags;
    t.slot = uint16_t(g.textures.size());
    uint32_t w = width, h = height;
    for (size_t i = 0; i < levels.size() && i < 4; ++i) {
        // Levels start on 32-byte boundaries, as the texture unit reads them.
        while (g.texels.size() % 32) g.texels.push_back(0);
        t.mips[i].offset = uint32_t(g.texels.size());
        std::vector<uint8_t> level(gxtex::LevelSize(format, w, h), 0);
        if (gxtex::IsIndexed(format)) {
            std::vector<uint16_t> idx(size_t(w) * h);
            for (size_t p = 0; p < idx.size(); ++p) idx[p] = levels[i][p].r;
            gxtex::EncodeIndices(format, idx.data(), w, h, level.data());
        } else {
            gxtex::EncodeLevel(format, levels[i].data(), w, h, level.data());
        }
        Append(g.texels, level);
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    if (gxtex::IsIndexed(format)) {
        Clut c;
        while (g.clutData.size() % 32) g.clutData.push_back(0);
        c.offset = uint32_t(g.clutData.size());
        c.entryCount = uint16_t(palette.size());
        c.format = int16_t(tlutFormat);
        std::vector<uint8_t> entries(palette.size() * 2);
        gxtex::EncodeTlut(tlutFormat, palette.data(), uint32_t(palette.size()), entries.data());
        Append(g.clutData, entries);
        t.clutIndex = int16_t(g.cluts.size());
        g.cluts.push_back(c);
    }
    g.textures.push_back(t);
    return int(g.textures.size()) - 1;
}

}  // namespace txgw
