// The course material list: the 'COMA' loader and the accessors.
#include "shot/MaterialTypes.h"

#include <cstring>

#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "platform/base/Diag.h"

// Takes the surface records from a loaded chunk and hands them out by index. The loader sets the
// shared array pointer and count together, and only after a successful copy, so the bounds checks
// in the lookups match the block. Records stay in their stored byte order, and each field is
// converted when read through get(). Physics callers go through a separate lookup that also works
// before any list exists.
const char* const lies[kNumMatClasses] = {
    "-",     "teebox", "fairway", "green", "fringe",        "rough",       "sand",        "water",
    "path",  "object", "other poor terrain", "heavy rough", "cup",         "ice",         "snow",
    "lava",  "ocean",  "random bounce",      "cup bevel",   "out of bounds", "waste terrain",
    "pine straw", "beach"};

TGD_MaterialInfo* materials = nullptr;
int32_t numMaterials = 0;

namespace {
constexpr uint32_t kRecordSize = sizeof(TGD_MaterialInfo);

TGD_MaterialInfo MakeBuiltIn() {
    TGD_MaterialInfo m;
    // Zero bytes read as 0 in either byte order, so only the side-slope factor needs setting;
    // without it Material_IsGoodSurface would reject this record.
    std::memset(static_cast<void*>(&m), 0, sizeof m);
    m.fSideSlopeFactor = 0.375f;
    return m;
}
TGD_MaterialInfo sBuiltIn = MakeBuiltIn();
}  // namespace

TGD_MaterialInfo* MaterialTypes::getMaterial(int32_t index) {
    return materials && index >= 0 && index < numMaterials ? &materials[index] : nullptr;
}
uint32_t MaterialTypes::getLieID(int32_t index) {
    const TGD_MaterialInfo* m = getMaterial(index);
    return m ? m->uiLieID.get() : 0;
}
float MaterialTypes::getRestitution(int32_t index) {
    const TGD_MaterialInfo* m = getMaterial(index);
    return m ? m->fRestitution.get() : 0.0f;
}
uint32_t MaterialTypes::getFlags(int32_t index) {
    const TGD_MaterialInfo* m = getMaterial(index);
    return m ? m->uiFlags.get() : 0;
}
int32_t MaterialTypes::getNumMaterials() { return materials ? numMaterials : 0; }
TGD_MaterialInfo* MaterialTypes::getMaterialList() { return materials; }

void LoadCourseMaterialsfromStream(TStreamData* chunk) {
    if (!chunk) return;
    const uint32_t size = chunk->dataSize;
    // The division drops a partial record: 10000 bytes give 147 records and pass, with 4 spare
    // bytes copied but never indexed, while 9995 give 146 and are refused.
    const uint32_t count = size / kRecordSize;
    if (count < uint32_t(kMinMaterials)) {
        Diag_Printf("course materials: 'COMA' holds %u bytes (%u records), fewer than the %d the game needs; "
                    "refused, the list stays as it was",
                    size, count, int(kMinMaterials));
        Stream_StreamLoadFixedSize(chunk, 0, nullptr);
        return;
    }
    using namespace QV;
    const TagValuePair cls(kTagMemoryClass, 0);
    const TagValuePair flag(kTagPlacement, 0, &cls);
    // Each tag points to the one before, so passing this last one hands Alloc all three.
    const TagValuePair align(kTagAlignment, 16, &flag);
    void* block = gGolfAllocator.Alloc(size, align);
    if (!block) {
        Diag_Printf("course materials: no memory for the %u-byte 'COMA' list; the list stays as it was", size);
        Stream_StreamLoadFixedSize(chunk, 0, nullptr);
        return;
    }
    Stream_StreamLoadFixedSize(chunk, size, block);
    materials = static_cast<TGD_MaterialInfo*>(block);
    numMaterials = int32_t(count);
}

int32_t Material_IndexOf(const TGD_MaterialInfo* material) {
    if (!material || !materials || material < materials || material >= materials + numMaterials) return -1;
    return int32_t(material - materials);
}

TGD_MaterialInfo* Material_PhysicsRecord(int32_t index) {
    // With no list, every index, even a negative one, yields the same shared record.
    if (MaterialTypes::getNumMaterials() == 0) return &sBuiltIn;
    return MaterialTypes::getMaterial(index);
}

bool Material_IsGoodSurface(const TGD_MaterialInfo* material) {
    if (!material) return false;
    // The built-in record lies outside the array, where Material_IndexOf gives -1, so it is let
    // through by address.
    if (material != &sBuiltIn && Material_IndexOf(material) < 0) return false;
    // Exact comparison works because 0.375 is 3/8, which a float holds without rounding.
    return material->fSideSlopeFactor.get() == 0.375f;
}
