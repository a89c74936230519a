#include "tools/writers/TerrainWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace writers {

namespace {

struct Out {
    std::vector<uint8_t> b;
    void U8(uint8_t v) { b.push_back(v); }
    void U16(uint32_t v) {
        U8(uint8_t(v >> 8));
        U8(uint8_t(v));
    }
    void U32(uint32_t v) {
        U16(v >> 16);
        U16(v & 0xFFFF);
    }
    void F(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        U32(u);
    }
    void Put32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
    }
    void Put16(size_t at, uint32_t v) {
        b[at] = uint8_t(v >> 8);
        b[at + 1] = uint8_t(v);
    }
    void PutF(size_t at, float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        Put32(at, u);
    }
};

float VertexY(const TgdDesc& d, uint32_t ref) {
    if (ref & 0x80000000u) {
        const uint32_t off = ref & 0x7FFFFFFFu;
        if (!d.TerData || off + 12 > d.TerData->size()) return 0.0f;
        const uint8_t* p = d.TerData->data() + off + 4;
        const uint32_t u = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    return size_t(ref) * 3 + 1 < d.Vertices.size() ? d.Vertices[size_t(ref) * 3 + 1] : 0.0f;
}

}  // namespace

uint32_t AddStrip(TgdDesc& desc, const std::vector<uint32_t>& refs, const std::vector<uint8_t>& kinds,
                  const TgdExtra& extra) {
    TgdStrip s;
    s.uiFirst = uint32_t(desc.Positions.size());
    s.ucTriangles = uint8_t(kinds.size());
    s.usExtra = uint16_t(desc.Extras.size());
    desc.Extras.push_back(extra);
    for (size_t i = 0; i < refs.size(); ++i) {
        TgdPosition p;
        p.uiRef = refs[i];
        p.ucFlag = i >= 2 && i - 2 < kinds.size() ? kinds[i - 2] : 0;
        desc.Positions.push_back(p);
    }
    desc.Strips.push_back(s);
    return uint32_t(desc.Strips.size() - 1);
}

TgdDesc MakeTgdGrid(uint32_t columns, uint32_t rows, float originX, float originZ, float size,
                    const std::vector<float>& heights, const std::vector<uint8_t>& materials) {
    TgdDesc d;
    d.uiColumns = columns;
    d.uiRows = rows;
    d.fOriginX = originX;
    d.fOriginZ = originZ;
    d.fSizeX = d.fSizeZ = size;
    for (uint32_t r = 0; r <= rows; ++r)
        for (uint32_t c = 0; c <= columns; ++c) {
            const size_t i = size_t(r) * (columns + 1) + c;
            d.Vertices.push_back(originX + float(c) * size);
            d.Vertices.push_back(i < heights.size() ? heights[i] : 0.0f);
            d.Vertices.push_back(originZ + float(r) * size);
        }
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c) {
            const uint32_t v00 = r * (columns + 1) + c, v10 = v00 + 1, v01 = v00 + columns + 1, v11 = v01 + 1;
            TgdExtra e;
            const size_t cell = size_t(r) * columns + c;
            e.ucMaterial = cell < materials.size() ? materials[cell] : 0;
            TgdCell tc;
            tc.Strips.push_back(AddStrip(d, {v00, v01, v10, v11}, {1, 1}, e));
            d.Cells.push_back(tc);
        }
    return d;
}

TgdDesc MakeTgdVertexTable(const std::vector<float>& xyz) {
    TgdDesc d;
    d.Vertices = xyz;
    for (uint32_t i = 0; i < xyz.size() / 3; ++i) {
        TgdPosition p;
        p.uiRef = i;
        d.Positions.push_back(p);
    }
    d.Cells.resize(1);
    return d;
}

std::vector<uint8_t> WriteTgd(const TgdDesc& d) {
    Out o;
    o.b.assign(0x110 + 208, 0);
    o.Put32(0x00, d.uiColumns);
    o.Put32(0x04, d.uiRows);
    o.PutF(0x08, d.fOriginX);
    o.PutF(0x0c, d.fOriginZ);
    o.PutF(0x10, d.fSizeX);
    o.PutF(0x14, d.fSizeZ);
    o.Put32(0x18, uint32_t(d.Positions.size()));
    uint32_t polyRefs = 0;
    for (const TgdCell& c : d.Cells) polyRefs += uint32_t(c.Strips.size());
    o.Put32(0x20, polyRefs);
    o.Put16(0x2c, uint32_t(d.Cells.size()));
    o.Put16(0x2e, d.Remap.empty() ? 0 : 1);
    for (int i = 0; i < 3; ++i) o.PutF(0x70 + 4 * i, d.SunOverride[i]);
    // The lighting block: its record count, then 48-byte records (type byte, 15 spare bytes, colour,
    // direction).
    const size_t lights = std::min<size_t>(d.Lights.size(), 4);
    o.Put32(0x110, uint32_t(lights));
    for (size_t i = 0; i < lights; ++i) {
        const size_t at = 0x120 + 48 * i;
        o.b[at] = d.Lights[i].ucType;
        for (int k = 0; k < 4; ++k) {
            o.PutF(at + 16 + 4 * k, d.Lights[i].Colour[k]);
            o.PutF(at + 32 + 4 * k, d.Lights[i].Direction[k]);
        }
    }

    o.Put32(0x30, uint32_t(o.b.size()));
    for (float f : d.Vertices) o.F(f);
    o.Put32(0x34, uint32_t(o.b.size()));
    for (const TgdPosition& p : d.Positions) o.U32(p.uiRef);
    o.Put32(0x38, uint32_t(o.b.size()));
    for (const TgdPosition& p : d.Positions) o.U8(p.ucFlag);
    o.Put32(0x3c, uint32_t(o.b.size()));
    for (const TgdPosition& p : d.Positions) o.U8(p.ucAmbient);
    o.Put32(0x40, uint32_t(o.b.size()));
    for (const TgdPosition& p : d.Positions) o.U8(p.ucMorph);

    o.Put32(0x44, uint32_t(o.b.size()));
    uint32_t refAt = 0, objAt = 0;
    for (const TgdCell& c : d.Cells) {
        int16_t top = c.sTop, bottom = c.sBottom;
        if (c.bAutoBounds) {
            int32_t t = -32768, bo = 32767;
            for (uint32_t s : c.Strips) {
                if (s >= d.Strips.size()) continue;
                const TgdStrip& st = d.Strips[s];
                for (uint32_t k = 0; k < uint32_t(st.ucTriangles) + 2; ++k) {
                    if (st.uiFirst + k >= d.Positions.size()) continue;
                    const float y = VertexY(d, d.Positions[st.uiFirst + k].uiRef);
                    t = std::max(t, int32_t(std::trunc(y + 1.0f)));
                    bo = std::min(bo, int32_t(std::trunc(y - 1.0f)));
                }
            }
            top = int16_t(std::clamp(t, -32768, 32767));
            bottom = int16_t(std::clamp(bo, -32768, 32767));
        }
        o.U32(refAt << 12 | uint32_t(c.Strips.size() & 0xFFF));
        o.U16(uint32_t(c.Objects.size()));
        o.U16(objAt);
        o.U16(uint16_t(top));
        o.U16(uint16_t(bottom));
        refAt += uint32_t(c.Strips.size());
        objAt += uint32_t(c.Objects.size());
    }
    if (d.bLightFog) {
        o.Put32(0x48, uint32_t(o.b.size()));
        for (float f : d.LightFog) o.F(f);
    }
    if (d.bSun) {
        o.Put32(0x4c, uint32_t(o.b.size()));
        for (float f : d.SunPosition) o.F(f);
        o.U32(d.uiFlareType);
        for (float f : d.SunColour) o.F(f);
        for (float f : d.SunMatrix) o.F(f);
    }
    o.Put32(0x5c, uint32_t(o.b.size()));
    if (d.Objects.empty()) o.b.resize(o.b.size() + 40, 0);
    for (const TgdObject& ob : d.Objects) {
        for (float f : ob.Centre) o.F(f);
        o.F(ob.fRadius);
        for (float f : ob.Base) o.F(f);
        o.F(ob.fBaseRadius);
        o.U16(ob.usGroup);
        o.U16(ob.usModel);
        o.U8(ob.ucFlags);
        o.U8(ob.ucMorph);
        o.U8(uint8_t(ob.cMorphChannel));
        o.U8(0);
    }
    o.Put32(0x60, uint32_t(o.b.size()));
    for (const TgdCell& c : d.Cells)
        for (uint32_t s : c.Strips) {
            const TgdStrip st = s < d.Strips.size() ? d.Strips[s] : TgdStrip{};
            o.U16(st.uiFirst & 0xFFFF);
            o.U16(st.usExtra);
            o.U8(uint8_t(st.uiFirst >> 16));
            o.U8(st.ucTriangles);
        }
    o.Put32(0x64, uint32_t(o.b.size()));
    for (const TgdExtra& e : d.Extras) {
        o.U16(e.usObject);
        o.U8(e.ucVariant);
        o.U8(e.ucMaterial);
        o.U8(uint8_t(e.cWidthLow));
        o.U8(uint8_t(e.cWidthHigh));
        o.U8(uint8_t(e.cWidthType));
        o.U8(uint8_t(e.cMorphChannel));
    }
    o.Put32(0x68, uint32_t(o.b.size()));
    for (const TgdCell& c : d.Cells)
        for (uint16_t ob : c.Objects) o.U16(ob);
    if (!d.Remap.empty()) {
        o.Put32(0x6c, uint32_t(o.b.size()));
        for (uint16_t r : d.Remap) o.U16(r);
    }
    return o.b;
}

std::vector<uint8_t> WriteActorChunkData(uint32_t key, uint8_t kind, float x, float y, float z, uint8_t index) {
    Out o;
    o.U32(0x74414354);  // 'tACT'
    o.U32(8 + 25);
    o.U32(key);
    o.U8(kind);
    o.U8(0);
    o.U8(0);
    o.U8(0);
    o.F(x);
    o.F(y);
    o.F(z);
    o.U8(index);
    o.U8(0);
    o.U8(0);
    o.U8(0);
    o.U8(0);
    return o.b;
}

std::vector<uint8_t> WriteNetworkChunkData(int16_t type, const std::vector<float>& xz) {
    Out o;
    o.b.assign(12, 0);
    const uint32_t n = uint32_t(xz.size() / 2);
    o.U16(uint16_t(type));
    o.U16(n);
    for (uint32_t i = 0; i < n; ++i) {
        o.F(xz[2 * i]);
        o.F(0.0f);
        o.F(xz[2 * i + 1]);
        o.U16((i + 1) % n);
        o.U16((i + n - 1) % n);
    }
    return o.b;
}

}  // namespace writers
