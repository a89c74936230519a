// The strip draw of the shot aids.
#include "golferstate/ShotAidDraw.h"

#include <algorithm>
#include <vector>

#include "core/HashString.h"
#include "course/TerrainGameData.h"
#include "game/GameManager.h"
#include "graphics/DisplayStates.h"
#include "graphics/GoShaderObject.h"
#include "graphics/ShaderTextureIterator.h"
#include "graphics/TextureGroupManager.h"
#include "platform/base/FloatConv.h"

void ShotAid_OpenObject(SD_SShaderObject_Dynamic* object, int32_t type, uint32_t vertices) {
    if (!object) return;
    *object = {};
    if (type < 0 || type >= SD_NumShaderObjectTypes) return;
    object->eType = static_cast<SD_EShaderObjectType>(type);
    object->spInterface = &spShaderObjectInterfaces_g[type].Dynamic;
    SD_SInitData_Prelit_Dynamic init{vertices, 1};
    if (object->spInterface->Dynamic_Init) object->spInterface->Dynamic_Init(object, &init);
}

void ShotAid_CloseObject(SD_SShaderObject_Dynamic* object) {
    if (!object) return;
    if (object->spInterface && object->spInterface->Dynamic_Close) object->spInterface->Dynamic_Close(object);
    *object = {};
}

void ShotAid_SetUVAnimation(SD_SShaderObject_Dynamic* object, float speedU, float speedV, float steps,
                            float stepSize) {
    if (!object || object->eType != SD_PrelitUVAnimation || !object->pTypeData[1]) return;
    const float t = gpSD_TextureAnimManager ? gpSD_TextureAnimManager->fScaledTime : 0.0f;
    const float u = speedU * t, v = speedV * t;
    const float fu = u - float(F2I32(u)), fv = v - float(F2I32(v));
    auto* m = static_cast<float(*)[4]>(object->pTypeData[1]);
    m[0][3] = float(F2I32(fu * steps)) * stepSize;
    m[1][3] = float(F2I32(fv * steps)) * stepSize;
}

void ShotAid_HoleCup(float* out) {
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    if (!Ter_gTerrainGameDataMgr.GetTGD()) return;
    IGameData* d = GameMgr()->GetGameData();
    const int32_t hole = d->GetCurrentHoleIndex();
    const int32_t flag = hole >= 0 && hole < kRoundHoles ? d->GetFlagPositionIndex(hole) : 0;
    const float* cup = Ter_GetCupLocation(flag);
    for (int k = 0; k < 4; ++k) out[k] = cup[k];
}

void ShotAid_BindTexture(const char* name) {
    HashString id;
    id.Set(name);
    TX_STextureGroup* group = nullptr;
    TX_STextureGroupTexture* texture = nullptr;
    TG_iFindTextureGroupAndTexture(id, &group, &texture, 0, 0);
    gDisplayStates.spTextureGroup = group;
    gDisplayStates.spTexture = texture;
    gDisplayStates.uiTextureStateChanges |= DS_CHANGED_TEXTURE;
}

void ShotAid_DrawStrip(SD_SShaderObject_Dynamic* object, float (*positions)[3], uint8_t (*colours)[4],
                       float (*texCoords)[2], int32_t count, uint8_t depth, const float uvAnim[4]) {
    if (!object || !object->spInterface || !positions || !colours || !texCoords || count <= 0) return;
    const uint32_t budget = object->pTypeData[0]
                                ? static_cast<const SD_SShaderObjectData_Prelit_Dynamic*>(object->pTypeData[0])->uiMaxVertices
                                : 0;
    // A count beyond the object's budget (or beyond 16-bit indices) draws only what the object holds.
    count = std::min<int32_t>(count, static_cast<int32_t>(std::min<uint32_t>(budget, 0xFFFF)));
    if (count <= 0) return;
    DS_SDisplayStates& ds = gDisplayStates;
    const DS_SDisplayStates saved = ds;
    ds.eBlendMode = GX_BM_BLEND;
    ds.eBlendSrc = GX_BL_SRCALPHA;
    ds.eBlendDst = GX_BL_INVSRCALPHA;
    ds.bZUpdate = depth ? 1 : 0;
    ds.eZFunc = depth ? GX_LEQUAL : GX_ALWAYS;
    ds.uiMaterialFlags = 0x70;
    ds.uiStateChanges |= DS_CHANGED_BLEND | DS_CHANGED_ZUPDATE | DS_CHANGED_ZFUNC | DS_CHANGED_TEV;
    ShotAid_BindTexture("brklinesolid");
    DS_vFlushStateChanges();
    ShotAid_SetUVAnimation(object, uvAnim[0], uvAnim[1], uvAnim[2], uvAnim[3]);
    std::vector<uint16_t> indices(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) indices[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
    SD_SRefreshData_PrelitLine r{};
    r.uiCount = static_cast<uint16_t>(count);
    r.uiVertexCount = static_cast<uint16_t>(count);
    r.pIndices = indices.data();
    r.pPositions = &positions[0][0];
    r.pColours = &colours[0][0];
    r.pTexCoords = &texCoords[0][0];
    if (object->spInterface->Dynamic_Refresh) object->spInterface->Dynamic_Refresh(object, &r, 1);
    if (object->spInterface->Dynamic_Render) object->spInterface->Dynamic_Render(object);
    ds.eBlendMode = saved.eBlendMode;
    ds.eBlendSrc = saved.eBlendSrc;
    ds.eBlendDst = saved.eBlendDst;
    ds.bZUpdate = saved.bZUpdate;
    ds.eZFunc = saved.eZFunc;
    ds.uiMaterialFlags = saved.uiMaterialFlags;
    ds.spTextureGroup = saved.spTextureGroup;
    ds.spTexture = saved.spTexture;
    ds.uiStateChanges |= DS_CHANGED_BLEND | DS_CHANGED_ZUPDATE | DS_CHANGED_ZFUNC | DS_CHANGED_TEV;
    ds.uiTextureStateChanges |= DS_CHANGED_TEXTURE;
    DS_vFlushStateChanges();
}

void RenderTriStripShaderThing(SD_SShaderObject_Dynamic* object, float (*positions)[3], uint8_t (*colours)[4],
                               float (*texCoords)[2], int32_t count, uint8_t depth) {
    static const float kStill[4] = {0.0f, 0.0f, 100.0f, 0.01f};
    ShotAid_DrawStrip(object, positions, colours, texCoords, count, depth, kStill);
}
