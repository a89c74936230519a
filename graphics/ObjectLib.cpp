#include "graphics/ObjectLib.h"

#include <cstring>

#include "graphics/RenderCtx.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/gx/GX.h"

namespace {

// Deeper trees than this are refused: the tree is read and freed recursively.
constexpr int32_t kMaxTreeDepth = 256;

// Bounds of the block being parsed; the parse runs on the main thread only.
struct ParseState {
    uint8_t* blockEnd;
    OL_SElement* elementsEnd;  // one past the last element record
    OL_SElement** sonsEnd;     // one past the last son pointer
    int32_t depth;
    bool failed;
};
ParseState gParse;

void* AllocClass1(uint32_t size, int32_t alignment) {
    const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    const QV::TagValuePair align(QV::kTagAlignment, alignment, &cls);
    return gGolfAllocator.Alloc(size, align);
}

uint32_t RoundUp32(uint32_t n) { return (n + 31) & ~31u; }

// The sub-chunk at `p`: its payload size, or false when its header or payload runs past the block.
bool SubChunk(const uint8_t* p, const uint8_t* end, uint32_t* payloadSize) {
    if (end - p < 8) return false;
    const uint32_t size = LoadBig<uint32_t>(p + 4);
    if (static_cast<uint64_t>(size) > static_cast<uint64_t>(end - p - 8)) return false;
    *payloadSize = size;
    return true;
}

void Refuse(const char* what) {
    if (!gParse.failed) Diag_Printf("object library: %s; object refused", what);
    gParse.failed = true;
}

void CloseElementStatics(OL_SElement* e) {
    if (!e->spStaticObjects) return;
    for (int k = 0; k < kOLMaxInstances; ++k)
        if (e->bInstanceBuilt[k]) SD_vCloseShaderObject_Static(&e->spStaticObjects[k]);
    gGolfAllocator.Free(e->spStaticObjects, 0);
    e->spStaticObjects = nullptr;
}

void FreeContainers(OL_SObject* object) {
    const SD_SContainerInterface* ops = object->Instances[0].spContainerOps;
    if (ops && ops->Instance.Instance_Close) ops->Instance.Instance_Close(&object->Instances[0].Container);
    for (int32_t k = 1; k < kOLMaxInstances; ++k)
        if (object->Instances[k].iSlotState != -1) OL_vFreeContainerInstance(object, k);
}

}  // namespace

int16_t OL_sElementSonCount(const OL_SElement* e) { return LoadBig<int16_t>(e->pElementData + kOLElemSonCount); }
int16_t OL_sElementShaderType(const OL_SElement* e) {
    return LoadBig<int16_t>(e->pElementData + kOLElemShaderType);
}
uint8_t OL_ucElementByte(const OL_SElement* e, uint32_t offset) { return e->pElementData[offset]; }
void OL_vGetElementSphere(const OL_SElement* e, float out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = LoadBig<float>(e->pElementData + kOLElemSphere + 4 * i);
}

void OL_vInitModule() { OL_vInitVertexFormats(); }
void OL_vCloseModule() {}
void OL_vManage() {}

void OL_vInitVertexFormats() {
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_S16, 9);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX1, GX_TEX_ST, GX_S16, 9);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
}

OL_SObject* OL_spParseObjectFromStream(const Allocator& allocator, void* block, TG_STextureGroupManager* groups,
                                       uint32_t blockSize) {
    if (!block || blockSize < 8) {
        Diag_Printf("object library: a block of %u bytes holds no object; refused", blockSize);
        return nullptr;
    }
    uint8_t* const base = static_cast<uint8_t*>(block);
    uint8_t* const end = base + blockSize;
    SD_SArrayList arrays{};
    uint8_t* p = base + 8;
    uint8_t* head = nullptr;
    uint32_t headSize = 0;
    for (;;) {
        uint32_t size = 0;
        if (!SubChunk(p, end, &size)) {
            Diag_Printf("object library: the block ends before its \"HEAD\"; refused");
            return nullptr;
        }
        const uint32_t tag = LoadBig<uint32_t>(p);
        if (tag == kOLTagHead) {
            head = p + 8;
            headSize = size;
            break;
        }
        if (tag == kOLTagArray) {
            if (arrays.iCount == kOLMaxArrays) {
                Diag_Printf("object library: more than %d arrays; refused", kOLMaxArrays);
                return nullptr;
            }
            const uint8_t* a = p + 8;
            if (size < 8 || uint64_t{LoadBig<uint16_t>(a + 2)} * LoadBig<uint16_t>(a + 4) > size - 8) {
                Diag_Printf("object library: array %d runs past its sub-chunk; refused", arrays.iCount);
                return nullptr;
            }
            arrays.spArrays[arrays.iCount] = reinterpret_cast<OL_SArray*>(p + 8);
            arrays.auiPayloadSize[arrays.iCount] = size;
            ++arrays.iCount;
            p += 8 + size;
        } else {
            p += 8;  // only the header of another sub-chunk is stepped over
        }
    }
    if (headSize < 2) {
        Diag_Printf("object library: \"HEAD\" holds no element count; refused");
        return nullptr;
    }
    const int16_t n = LoadBig<int16_t>(head);
    if (n < 1) {
        Diag_Printf("object library: element count %d; refused", n);
        return nullptr;
    }
    const uint32_t bytes = sizeof(OL_SObject) + n * sizeof(OL_SElement) + (n - 1) * sizeof(OL_SElement*);
    auto* object = static_cast<OL_SObject*>(AllocClass1(bytes, 16));
    if (!object) return nullptr;
    std::memset(static_cast<void*>(object), 0, bytes);
    auto* elements = reinterpret_cast<OL_SElement*>(object + 1);
    auto** sons = reinterpret_cast<OL_SElement**>(elements + n);

    object->pData = block;
    object->pHead = head;
    object->pExtraBlock = nullptr;
    object->ObjAllocator = allocator;
    for (int32_t k = 1; k < kOLMaxInstances; ++k) object->Instances[k].iSlotState = -1;
    object->Instances[0].iSlotState = 0;
    object->Instances[0].spContainerOps = &spContainerInterfaces_g[0];
    spContainerInterfaces_g[0].Instance.Instance_Init(&object->Instances[0].Container, &arrays);

    object->spElements = elements;
    gParse = ParseState{end, elements + n, sons + (n - 1), 0, false};
    void* dataCursor = head + headSize;
    void* sonCursor = sons;
    OL_iReadElementsAndSonAndBuildTree(object, elements, groups, &dataCursor, &sonCursor);
    if (gParse.failed) {
        for (OL_SElement* e = elements; e < elements + n; ++e) CloseElementStatics(e);
        FreeContainers(object);
        gGolfAllocator.Free(object, 0);
        return nullptr;
    }
    return object;
}

int32_t OL_iReadElementsAndSonAndBuildTree(OL_SObject* object, OL_SElement* element, TG_STextureGroupManager* groups,
                                           void** dataCursor, void** sonCursor) {
    if (gParse.failed) return 1;
    if (element >= gParse.elementsEnd) {
        Refuse("the tree has more elements than \"HEAD\" counts");
        return 1;
    }
    uint8_t* p = static_cast<uint8_t*>(*dataCursor);
    uint32_t size = 0;
    if (!SubChunk(p, gParse.blockEnd, &size) || size < kOLElementPayloadMin) {
        Refuse("an element runs past the block");
        return 1;
    }
    element->pElementData = p + 8;
    p += 8 + size;
    element->spStaticObjects = nullptr;
    element->pDisplayList = nullptr;
    element->uiDisplayListSize = 0;
    element->iCurrentInstance = 0;
    std::memset(element->bInstanceBuilt, 0, sizeof element->bInstanceBuilt);

    const uint32_t drawingSize = LoadBig<uint32_t>(element->pElementData + kOLElemDrawingSize);
    if (drawingSize != 0) {
        uint32_t geometrySize = 0;
        if (!SubChunk(p, gParse.blockEnd, &geometrySize) || geometrySize < 8 ||
            uint64_t{drawingSize} * 4 > geometrySize - 8) {
            Refuse("an element's drawing data runs past the block");
            return 1;
        }
        OL_vCreateDisplayList(object, element, reinterpret_cast<uint16_t*>(p + 16),
                              static_cast<int32_t>(drawingSize * 2), groups);
        p += 8 + geometrySize;
    }
    *dataCursor = p;

    element->spSons = nullptr;
    const int16_t s = OL_sElementSonCount(element);
    if (s < 0) {
        Refuse("an element has a negative son count");
        return 1;
    }
    int32_t read = 1;
    if (s > 0) {
        auto** sons = static_cast<OL_SElement**>(*sonCursor);
        if (s > gParse.sonsEnd - sons) {
            Refuse("an element has more sons than the object has elements");
            return 1;
        }
        if (++gParse.depth > kMaxTreeDepth) {
            Refuse("the element tree is too deep");
            return 1;
        }
        element->spSons = sons;
        *sonCursor = sons + s;
        OL_SElement* son = element + 1;
        OL_SElement* previous = nullptr;
        for (int16_t i = 0; i < s && !gParse.failed; ++i) {
            if (son >= gParse.elementsEnd) {
                Refuse("the tree has more elements than \"HEAD\" counts");
                break;
            }
            sons[i] = son;
            son->spParent = element;
            son->spNextSibling = nullptr;
            if (previous) previous->spNextSibling = son;
            else element->spFirstSon = son;
            const int32_t subtree = OL_iReadElementsAndSonAndBuildTree(object, son, groups, dataCursor, sonCursor);
            read += subtree;
            previous = son;
            son += subtree;
        }
        --gParse.depth;
    }
    return read;
}

void OL_vCreateDisplayList(OL_SObject* object, OL_SElement* element, uint16_t* drawingData, int32_t length,
                           TG_STextureGroupManager*) {
    if (length == 0) return;
    const int16_t m = LoadBig<int16_t>(element->pElementData + kOLElemInstances);
    const uint16_t positionSet = LoadBig<uint16_t>(element->pElementData + kOLElemPositionSet);
    const int16_t type = OL_sElementShaderType(element);
    const char* fault = nullptr;
    if (m < 1 || m > kOLMaxInstances) fault = "an instance count outside 1 to 4";
    else if (positionSet > 4) fault = "a position set above 4";
    else if (type < 0 || type >= SD_NumShaderObjectTypes) fault = "a shader type outside 0 to 21";
    else if (!spShaderObjectInterfaces_g[type].Static.Static_Init)
        fault = "a shader type that has no static objects";
    else if (type == SD_Grass || type == SD_Prelit_Instanced || type == SD_Prelit_Instanced_Morph)
        // These types take init records of their own (from the terrain loader), not drawing data: built
        // from the common record they would read past it.
        fault = "a shader type whose objects are not built from drawing data";
    if (fault) {
        Diag_Printf("object library: an element's drawing data has %s (%d, set %u, type %d); it is not built", fault,
                    m, positionSet, type);
        return;
    }
    auto* statics = static_cast<SD_SShaderObject_Static*>(AllocClass1(m * sizeof(SD_SShaderObject_Static), 32));
    if (!statics) return;
    std::memset(statics, 0, m * sizeof(SD_SShaderObject_Static));
    element->spStaticObjects = statics;
    std::memset(element->bInstanceBuilt, 0, sizeof element->bInstanceBuilt);

    SD_SCommonInitShaderObjectData_Static init{};
    init.sPositionSetCount = m;
    init.uiLength = static_cast<uint32_t>(length);
    init.uiPositionSet = positionSet;
    init.uiFlags = element->pElementData[kOLElemFlags50] & SD_INIT_CONSTANT_ALPHA;
    init.pData = drawingData;
    SD_vInitShaderObject_Static(object->ObjAllocator, &statics[0], &object->Instances[0].Container,
                                static_cast<SD_EShaderObjectType>(type), &init);
    if (statics[0].Common.pDisplayList) {
        element->bInstanceBuilt[0] = 1;
        element->pDisplayList = statics[0].Common.pDisplayList;
        element->uiDisplayListSize = statics[0].Common.uiDisplayListSize;
    }
    if (!element->bInstanceBuilt[0]) return;
    for (int32_t k = 1; k < m; ++k) {
        if (object->Instances[k].iSlotState == -1) OL_vAddContainerInstance(object, k);
        statics[k] = statics[0];
        statics[k].spContainer = &object->Instances[k].Container;
        element->bInstanceBuilt[k] = 1;
    }
}

void OL_vAddContainerInstance(OL_SObject* object, int32_t k) {
    if (k < 1 || k >= kOLMaxInstances) return;
    OL_SInstanceSlot& slot = object->Instances[k];
    slot = object->Instances[0];
    for (int s = 0; s < SD_NUM_POSITION_SETS; ++s) {
        const uint32_t count = slot.Container.uiPositionCount[s];
        if (count == 0) continue;
        const uint32_t bytes = RoundUp32(count * 12);
        void* copy = AllocClass1(bytes, 32);
        if (!copy) {
            Diag_Printf("object library: no memory for position set %d of instance %d", s, k);
            slot.Container.pPositions[s] = nullptr;
            slot.Container.uiPositionCount[s] = 0;
            continue;
        }
        // The source was allocated with the same rounding.
        std::memcpy(copy, object->Instances[0].Container.pPositions[s], bytes);
        slot.Container.pPositions[s] = copy;
    }
}

void OL_vFreeContainerInstance(OL_SObject* object, int32_t k) {
    if (k < 0 || k >= kOLMaxInstances) return;
    SD_SContainer& c = object->Instances[k].Container;
    for (int s = 0; s < SD_NUM_POSITION_SETS; ++s)
        if (c.uiPositionCount[s] != 0) gGolfAllocator.Free(c.pPositions[s], 0);
}

void OL_vFreeDisplayListForElementAndSons(OL_SElement* element) {
    if (!element) return;
    CloseElementStatics(element);
    const int16_t s = OL_sElementSonCount(element);
    OL_SElement* son = element->spFirstSon;
    for (int16_t i = 0; i < s && son; ++i, son = son->spNextSibling) OL_vFreeDisplayListForElementAndSons(son);
}

void OL_vFreeObject(OL_SObject* object) {
    if (!object) return;
    FreeContainers(object);
    OL_vFreeDisplayListForElementAndSons(object->spElements);
    if (object->pExtraBlock) gGolfAllocator.Free(object->pExtraBlock, 0);
    gGolfAllocator.Free(object, 0);
}

OL_EBoundingVolumeResult OL_eTestBoundingSphere(OL_SSphere* sphere, RC_SRenderCtx* context,
                                                OL_EBoundingVolumeTestRatio ratio) {
    const float x = sphere->x, y = sphere->y, z = sphere->z, r = sphere->r;
    const float nearPlane = context->fNearPlane, farPlane = context->fFarPlane;
    if (z + r > farPlane || z + r < nearPlane) return OL_BV_OUTSIDE;
    const CA_SCamera* camera = context->spCamera;
    if (camera && camera->iProjectionType != 0) {
        const float w = camera->fOrthoWidth * 0.5f, h = camera->fOrthoHeight * 0.5f;
        if (x - r > w || x + r < -w || y - r > h || y + r < -h) return OL_BV_OUTSIDE;
        return OL_BV_CROSSES_SIDE;
    }
    const float* hp = ratio == OL_BV_WIDE ? context->CullWideH : context->CullNormalH;
    const float* vp = ratio == OL_BV_WIDE ? context->CullWideV : context->CullNormalV;
    const float hy = hp[0], hx = hp[1], vy = vp[0], vx = vp[1];
    const float d[4] = {x * hx - z * hy, -x * hx - z * hy, y * vx - z * vy, -y * vx - z * vy};
    OL_EBoundingVolumeResult result = OL_BV_INSIDE;
    for (float di : d) {
        if (di >= r) return OL_BV_OUTSIDE;
        if (di >= -r) result = OL_BV_CROSSES_SIDE;
    }
    if (z - r <= nearPlane) result = OL_BV_CROSSES_NEAR;
    return result;
}

OL_EBoundingVolumeResult OL_eTestElementBoundingSphere(OL_SElement* element, RC_SRenderCtx* context,
                                                       float radiusScale, OL_EBoundingVolumeTestRatio ratio) {
    float s[4];
    OL_vGetElementSphere(element, s);
    const float(*m)[4] = context->ModelViewMtx;
    OL_SSphere v;
    v.x = s[0] * m[0][0] + s[1] * m[1][0] + s[2] * m[2][0] + m[3][0];
    v.y = s[0] * m[0][1] + s[1] * m[1][1] + s[2] * m[2][1] + m[3][1];
    v.z = s[0] * m[0][2] + s[1] * m[1][2] + s[2] * m[2][2] + m[3][2];
    v.r = s[3] * radiusScale;
    return OL_eTestBoundingSphere(&v, context, ratio);
}

DC_EClippingMethod OL_eSelectElementClipMethod(OL_SElement* element, RC_SRenderCtx* context, float, float,
                                               float radiusScale) {
    const OL_EBoundingVolumeResult normal = OL_eTestElementBoundingSphere(element, context, radiusScale, OL_BV_NORMAL);
    if (normal == OL_BV_OUTSIDE) return DC_DONT_DRAW;
    if (normal == OL_BV_INSIDE) return DC_NO_CLIP;
    return OL_eTestElementBoundingSphere(element, context, radiusScale, OL_BV_WIDE) == OL_BV_INSIDE ? DC_NO_CLIP
                                                                                                 : DC_CLIP;
}
