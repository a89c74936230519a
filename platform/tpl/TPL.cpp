// Binding of texture palette files loaded into the arenas.
#include "platform/tpl/TPL.h"

#include <set>
#include <string>
#include <vector>

#include "platform/base/Diag.h"

namespace {

bool IsBound(const TPLPalette* pal, uint32_t fileSize) {
    uint64_t base = reinterpret_cast<uintptr_t>(pal);
    uint64_t raw = pal->descriptorArray.raw();
    return raw >= base && raw < base + fileSize;
}

// A file that looks bound may also be a file whose table offset merely holds such a value. Its
// addresses are turned back into offsets in a copy, which must then pass the checked reader: only a file
// whose every address lies inside it and whose records fit is taken as bound.
bool BoundFileChecks(const TPLPalette* pal, uint32_t fileSize) {
    const uint64_t base = reinterpret_cast<uintptr_t>(pal);
    std::vector<uint8_t> copy(reinterpret_cast<const uint8_t*>(pal), reinterpret_cast<const uint8_t*>(pal) + fileSize);
    auto offset = [&](uint32_t raw, uint64_t need, uint32_t* out) {
        if (raw < base || raw - base + need > fileSize) return false;
        *out = static_cast<uint32_t>(raw - base);
        return true;
    };
    auto* file = reinterpret_cast<TPLPalette*>(copy.data());
    const uint32_t count = file->numDescriptors;
    uint32_t table = 0;
    if (!offset(file->descriptorArray.raw(), uint64_t(count) * sizeof(TPLDescriptor), &table)) return false;
    file->descriptorArray.setRaw(table);
    auto* desc = reinterpret_cast<TPLDescriptor*>(copy.data() + table);
    // Records shared by several images are turned back once: the offsets of those already turned.
    std::set<uint32_t> turned;
    auto turn = [&](auto* field, uint32_t record) {
        if (!turned.insert(record).second) return true;
        uint32_t data = 0;
        if (!offset(field->raw(), 0, &data)) return false;
        field->setRaw(data);
        return true;
    };
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at = 0;
        if (!offset(desc[i].textureHeader.raw(), sizeof(TPLHeader), &at)) return false;
        desc[i].textureHeader.setRaw(at);
        if (!turn(&reinterpret_cast<TPLHeader*>(copy.data() + at)->data, at)) return false;
        if (desc[i].CLUTHeader.raw() == 0) continue;
        if (!offset(desc[i].CLUTHeader.raw(), sizeof(TPLClutHeader), &at)) return false;
        desc[i].CLUTHeader.setRaw(at);
        if (!turn(&reinterpret_cast<TPLClutHeader*>(copy.data() + at)->data, at)) return false;
    }
    std::vector<TplImageInfo> images;
    std::string error;
    if (!TplParse(copy.data(), fileSize, &images, &error)) {
        Diag_Printf("TPL: file that looks bound refused: %s", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool TPLBind(TPLPalette* pal, uint32_t fileSize) {
    if (pal == nullptr) {
        Diag_Printf("TPL: bind of a null file refused");
        return false;
    }
    uintptr_t base = reinterpret_cast<uintptr_t>(pal);
    if (uint64_t(base) + fileSize > 0x100000000ull) {
        Diag_Printf("TPL: file at %#llx does not lie below 4 GiB; it cannot be bound",
                    static_cast<unsigned long long>(base));
        return false;
    }
    if (fileSize >= sizeof(TPLPalette) && pal->versionNumber == kTplMagic && IsBound(pal, fileSize)) {
        if (BoundFileChecks(pal, fileSize)) return true;
        Diag_Printf("TPL: file refused: its table address lies inside it but its records are not bound");
        return false;
    }

    const uint8_t* file = reinterpret_cast<const uint8_t*>(pal);
    std::vector<TplImageInfo> images;
    std::string error;
    if (!TplParse(file, fileSize, &images, &error)) {
        Diag_Printf("TPL: file refused: %s", error.c_str());
        return false;
    }

    // Every offset has been checked against the file and no two records overlap; the offsets were all
    // read before the first write, so a header shared by several images gets the same address each time.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(pal);
    uint32_t table = pal->descriptorArray.raw();
    auto* desc = reinterpret_cast<TPLDescriptor*>(bytes + table);
    for (size_t i = 0; i < images.size(); ++i) {
        const TplImageInfo& img = images[i];
        auto* header = reinterpret_cast<TPLHeader*>(bytes + img.headerOffset);
        header->data = bytes + img.dataOffset;  // images may share a header: same value each time
        header->unpacked = 1;
        desc[i].textureHeader = header;
        if (img.hasPalette) {
            auto* clut = reinterpret_cast<TPLClutHeader*>(bytes + img.paletteHeaderOffset);
            clut->data = bytes + img.paletteOffset;
            clut->unpacked = 1;
            desc[i].CLUTHeader = clut;
        } else {
            desc[i].CLUTHeader.setRaw(0);
        }
    }
    pal->descriptorArray = desc;
    return true;
}

TPLDescriptor* TPLGet(TPLPalette* pal, uint32_t id) {
    if (pal == nullptr || id >= pal->numDescriptors) {
        Diag_Printf("TPL: image %u requested from a file of %u", id, pal ? uint32_t(pal->numDescriptors) : 0u);
        return nullptr;
    }
    return &pal->descriptorArray.get()[id];
}
