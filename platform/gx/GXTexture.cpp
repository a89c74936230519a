// Texture objects, look-up tables, texture-cache regions and texture loads.
#include <cmath>

#include "platform/base/Diag.h"
#include "platform/base/Ptr32.h"
#include "platform/gx/GX.h"
#include "platform/gx/GXApi.h"
#include "platform/gx/TexCodec.h"

using namespace gxapi;
using gxreg::SetBits;

namespace {

// Our layout of GXTexObj: the map's mode and image registers as loaded, and the rest of the object.
struct TexWords {
    uint32_t mode0, mode1, image0, addr, user, flags, format, spare;
};
static_assert(sizeof(TexWords) == sizeof(GXTexObj));
enum : uint32_t { kFlagMipmap = 1, kFlagCI = 2 };  // look-up table name in bits 8-15

TexWords& W(GXTexObj* o) { return *reinterpret_cast<TexWords*>(o); }
const TexWords& W(const GXTexObj* o) { return *reinterpret_cast<const TexWords*>(o); }

// The mode register's minification field from the library's filter number.
uint32_t MinField(uint32_t f, bool mipmap) {
    static const uint8_t kField[6] = {0, 4, 1, 5, 2, 6};
    uint32_t v = kField[f > 5 ? 1 : f];
    if (!mipmap) v &= 4;  // without mipmaps only the texel filter counts
    return v;
}

uint32_t LodFixed(float lod) {
    if (!(lod == lod) || lod < 0.0f) lod = 0.0f;
    if (lod > 10.0f) lod = 10.0f;
    return uint32_t(lod * 16.0f);
}

uint32_t gTlutFormat[20];

}  // namespace

void GXInitTexObj(GXTexObj* obj, void* image, uint16_t width, uint16_t height, uint32_t format,
                  GXTexWrapMode wrapS, GXTexWrapMode wrapT, GXBool mipmap) {
    GX_REC("GXInitTexObj", "0x%x, %u, %u, %u, %u, %u, %u", image ? AddrOf(image) : 0u, width, height, format, wrapS,
           wrapT, mipmap);
    TexWords& w = W(obj);
    w = TexWords{};
    if (width == 0) width = 1;
    if (height == 0) height = 1;
    if (width > 1024 || height > 1024) {
        Diag_Printf("gx: texture of %u x %u is larger than 1024 x 1024; clamped", width, height);
        width = width > 1024 ? 1024 : width;
        height = height > 1024 ? 1024 : height;
    }
    w.flags = mipmap ? uint32_t(kFlagMipmap) : 0u;
    w.mode0 = (wrapS & 3) | (wrapT & 3) << 2 | 1u << 4 | MinField(mipmap ? GX_LIN_MIP_LIN : GX_LINEAR, mipmap) << 5;
    uint32_t maxLod = 0;
    if (mipmap) {
        uint32_t m = width > height ? width : height;
        while (m > 1) m >>= 1, ++maxLod;
    }
    w.mode1 = maxLod * 16 << 8;
    w.image0 = uint32_t(width - 1) | uint32_t(height - 1) << 10 | (format & 15) << 20;
    w.addr = image ? AddrOf(image) : 0u;
    w.format = format;
}

void GXInitTexObjCI(GXTexObj* obj, void* image, uint16_t width, uint16_t height, uint32_t format,
                    GXTexWrapMode wrapS, GXTexWrapMode wrapT, GXBool mipmap, uint32_t tlutName) {
    GXInitTexObj(obj, image, width, height, format, wrapS, wrapT, mipmap);
    GX_REC("GXInitTexObjCI", "%u", tlutName);
    W(obj).flags |= kFlagCI | (tlutName & 0xFF) << 8;
}

void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter minFilt, GXTexFilter magFilt, float minLod, float maxLod,
                     float lodBias, GXBool biasClamp, GXBool edgeLod, GXAnisotropy maxAniso) {
    GX_REC("GXInitTexObjLOD", "%u, %u, %g, %g, %g, %u, %u, %u", minFilt, magFilt, minLod, maxLod, lodBias, biasClamp,
           edgeLod, maxAniso);
    TexWords& w = W(obj);
    bool mip = w.flags & kFlagMipmap;
    float bias = lodBias < -4.0f ? -4.0f : lodBias > 3.99f ? 3.99f : lodBias;
    if (!(bias == bias)) bias = 0.0f;
    uint32_t biasField = uint32_t(int32_t(bias * 32.0f)) & 0xFF;
    w.mode0 = SetBits(w.mode0, 4, 1, magFilt == GX_LINEAR ? 1 : 0);
    w.mode0 = SetBits(w.mode0, 5, 3, MinField(minFilt, mip));
    w.mode0 = SetBits(w.mode0, 8, 1, edgeLod ? 0 : 1);
    w.mode0 = SetBits(w.mode0, 9, 8, biasField);
    w.mode0 = SetBits(w.mode0, 19, 2, maxAniso);
    w.mode0 = SetBits(w.mode0, 21, 1, biasClamp ? 1 : 0);
    w.mode1 = LodFixed(minLod) | LodFixed(maxLod) << 8;
}

void GXInitTexObjData(GXTexObj* obj, void* image) { W(obj).addr = image ? AddrOf(image) : 0u; }

void GXInitTexObjWrapMode(GXTexObj* obj, GXTexWrapMode wrapS, GXTexWrapMode wrapT) {
    W(obj).mode0 = SetBits(SetBits(W(obj).mode0, 0, 2, wrapS), 2, 2, wrapT);
}

void GXInitTexObjFilter(GXTexObj* obj, GXTexFilter minFilt, GXTexFilter magFilt) {
    TexWords& w = W(obj);
    w.mode0 = SetBits(w.mode0, 4, 1, magFilt == GX_LINEAR ? 1 : 0);
    w.mode0 = SetBits(w.mode0, 5, 3, MinField(minFilt, w.flags & kFlagMipmap));
}

void GXInitTexObjTlut(GXTexObj* obj, uint32_t tlutName) {
    W(obj).flags = (W(obj).flags & ~0xFF00u) | kFlagCI | (tlutName & 0xFF) << 8;
}

void GXInitTexObjUserData(GXTexObj* obj, void* userData) { W(obj).user = userData ? AddrOf(userData) : 0u; }
void* GXGetTexObjUserData(const GXTexObj* obj) { return PtrOf<void>(W(obj).user); }
void* GXGetTexObjData(const GXTexObj* obj) { return PtrOf<void>(W(obj).addr); }
uint16_t GXGetTexObjWidth(const GXTexObj* obj) { return uint16_t((W(obj).image0 & 0x3FF) + 1); }
uint16_t GXGetTexObjHeight(const GXTexObj* obj) { return uint16_t(((W(obj).image0 >> 10) & 0x3FF) + 1); }
uint32_t GXGetTexObjFmt(const GXTexObj* obj) { return W(obj).format; }
GXBool GXGetTexObjMipMap(const GXTexObj* obj) { return (W(obj).flags & kFlagMipmap) ? GX_TRUE : GX_FALSE; }

void GXLoadTexObj(const GXTexObj* obj, GXTexMapID id) {
    // The object is the caller's record (often on a host stack), not memory the processor reads: its host
    // address is shown as it is.
    GX_REC("GXLoadTexObj", "0x%lx, %u", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(obj)), id);
    if (id >= GX_MAX_TEXMAP) return;
    const TexWords& w = W(obj);
    LoadBP(gxreg::TexReg(gxreg::kBPTexMode0, id), w.mode0);
    LoadBP(gxreg::TexReg(gxreg::kBPTexMode1, id), w.mode1);
    LoadBP(gxreg::TexReg(gxreg::kBPTexImage0, id), w.image0);
    // The image register holds the address in 32-byte units; its top three bits ride in image 2.
    LoadBP(gxreg::TexReg(gxreg::kBPTexImage2, id), (w.addr >> 29) << 21);
    LoadBP(gxreg::TexReg(gxreg::kBPTexImage3, id), (w.addr >> 5) & 0xFFFFFF);
    if (w.flags & kFlagCI) {
        uint32_t name = (w.flags >> 8) & 0xFF;
        if (name >= 20) name = 0;
        uint32_t tmem = (gxreg::TlutTmemOffset(name) - gxreg::kTlutMemBase) >> 9;
        LoadBP(gxreg::TexReg(gxreg::kBPTexTlut, id), tmem | gTlutFormat[name] << 10);
    }
}

void GXInitTlutObj(GXTlutObj* obj, void* lut, GXTlutFmt format, uint16_t entries) {
    GX_REC("GXInitTlutObj", "0x%x, %u, %u", lut ? AddrOf(lut) : 0u, format, entries);
    obj->words[0] = lut ? AddrOf(lut) : 0u;
    obj->words[1] = format;
    obj->words[2] = entries;
}

void GXLoadTlut(const GXTlutObj* obj, uint32_t tlutName) {
    GX_REC("GXLoadTlut", "0x%lx, %u", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(obj)), tlutName);
    if (tlutName >= 20) return;
    uint32_t addr = obj->words[0];
    uint32_t entries = obj->words[2];
    uint32_t maxEntries = tlutName < 16 ? 4096u : 16384u;
    if (entries > maxEntries) entries = maxEntries;
    gTlutFormat[tlutName] = obj->words[1] & 3;
    uint32_t tmem = (gxreg::TlutTmemOffset(tlutName) - gxreg::kTlutMemBase) >> 9;
    uint32_t units = (entries * 2 + 31) / 32;
    LoadBP(gxreg::kBPLoadTlut0, (addr >> 5) & 0xFFFFFF);
    LoadBP(gxreg::kBPLoadTlut1, tmem | (units & 0x7FF) << 10 | (addr >> 29) << 21);
}

void GXInitTexCacheRegion(GXTexRegion* region, GXBool is32bMipmap, uint32_t tmemEven, GXTexCacheSize sizeEven,
                          uint32_t tmemOdd, GXTexCacheSize sizeOdd) {
    GX_REC("GXInitTexCacheRegion", "%u, 0x%x, %u, 0x%x, %u", is32bMipmap, tmemEven, sizeEven, tmemOdd, sizeOdd);
    // The software processor reads textures from memory directly; the region is only remembered.
    region->words[0] = tmemEven;
    region->words[1] = tmemOdd;
    region->words[2] = sizeEven | sizeOdd << 8 | (is32bMipmap ? 1u << 16 : 0u);
    region->words[3] = 0;
}

void GXInvalidateTexAll(void) {
    GX_REC("GXInvalidateTexAll", "%s", "");
    LoadBP(gxreg::kBPTexInvalidate, 0x1000);
}

uint32_t GXGetTexBufferSize(uint16_t width, uint16_t height, uint32_t format, GXBool mipmap, uint8_t maxLod) {
    if (!gxtex::IsValidFormat(format)) return 0;
    uint32_t w = width, h = height;
    if (!mipmap) return gxtex::LevelSize(format, w, h);
    uint32_t total = 0;
    for (uint32_t l = 0; l < maxLod; ++l) {
        total += gxtex::LevelSize(format, w, h);
        if (w == 1 && h == 1) break;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return total;
}

namespace gxapi {
void ResetTextureShadow() {
    for (auto& f : gTlutFormat) f = 0;
}
}  // namespace gxapi
