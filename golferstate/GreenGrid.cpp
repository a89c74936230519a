// The green grid: the hole's height table, the per-view grid along the aim line, its colours and the
// line and dot strips.
#include "golferstate/GreenGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ai/AIFeatureNetworkMgr.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/UNetwork.h"
#include "course/TerrainGameData.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"
#include "golferstate/ShotAidDraw.h"
#include "graphics/Camera.h"
#include "graphics/DisplayStates.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"
#include "hud/ShotClock.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "platform/gx/GX.h"
#include "shot/MaterialTypes.h"
#include "shot/Target.h"

// Holds the buffers and settings of the views. GR_vInit allocates them, GR_vInitForHole then
// samples the ground around the pin into the height table, GR_OrientGreenGrid lays a view's grid
// along the aim line, and GR_UpdateGreenGrid fills its heights from that table. Drawing turns
// those heights into coloured vertices, so each step needs the ones before it.
GR_SGridMgr GR_gGridMgr;
GR_SGridMgr* GR_gpGridMgr = &GR_gGridMgr;
GR_SGridPointColorShader s_GridPointColorShader;
// Stays null until GR_vInit allocates it, and also if that allocation fails, so the functions that
// read it test it first.
GR_SGridLookupTable* GR_GridLookupTable = nullptr;

namespace {

constexpr int32_t kStart = 0, kMiddle = 1, kEnd = 2;
constexpr uint8_t kDefaultLineWidth = 6;

// Returns null after printing a message. Callers store the result as it is, and ViewOk later
// refuses a view whose positions, heights or off-grid block is missing.
void* Alloc(uint32_t size) {
    const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    const QV::TagValuePair align(QV::kTagAlignment, 32, &cls);
    void* block = gGolfAllocator.Alloc(size, align);
    if (!block) Diag_Printf("green grid: no memory for a block of %u bytes", static_cast<unsigned>(size));
    return block;
}
void Free(void*& block) {
    if (block) gGolfAllocator.Free(block, 0);
    block = nullptr;
}
template <typename T>
void FreeT(T*& block) {
    // A T*& cannot bind to the void*& that Free takes, so a copy is passed and the caller's own
    // pointer is cleared separately.
    void* b = block;
    Free(b);
    block = nullptr;
}

bool ViewOk(int32_t view) {
    const GR_SGridMgr& m = *GR_gpGridMgr;
    // The range test comes first because view indexes the arrays in the tests after it.
    return view >= 0 && view < m.numViews && m.positions[view] && m.heights[view] && m.offGrid;
}

bool SplitScreen() { return GameMgr()->GetGameData()->usingSplitScreen != 0; }

uint32_t LieOf(const TGD_MaterialInfo* material) {
    return material ? MaterialTypes::getLieID(Material_IndexOf(material)) : 0;
}

void Cup(float* out) { GameMgr()->GetGameData()->GetCupLocation(out); }

PlayerNumber_t ViewPlayer(int32_t view) {
    if (view < 0 || view >= VC_NUM_VIEWS) return -1;
    // An active player outside 0 to 3 becomes -1 as well, so callers have one value to test before
    // they index a player.
    const PlayerNumber_t p = gViewControllers[view].eActivePlayer;
    return p >= 0 && p < 4 ? p : -1;
}

// The grid point's position on the ground plane (y left 0).
void GridPoint(int32_t view, int32_t index, float* out) {
    const GR_SGridMgr& m = *GR_gpGridMgr;
    // Points are numbered row by row: with 10 columns, index 23 is row 2, column 3. Walk2Passes
    // builds its indices the same way, so the two must change together.
    const int32_t row = index / m.columns, col = index % m.columns;
    const float* d = m.aimDir[view];
    const float along = float(row) * m.alongSpacing, across = float(col) * m.acrossSpacing;
    out[0] = m.origin[view][0] + along * d[0] + across * d[2];
    // Writes the aim point's height plus 2 as a filler. The table lookup reads x and z alone, and
    // both builders replace this value with the sampled height.
    out[1] = m.aimPoint[view][1] + 2.0f;
    // Columns advance along (d[2], -d[0]), the opposite of the side vector in GR_OrientGreenGrid.
    // The origin is shifted out along that vector, so the columns run back across the aim line.
    out[2] = m.origin[view][2] + along * d[2] - across * d[0];
    out[3] = 1.0f;
}

void CopyColours() {
    GR_SGridPointColorShader& s = s_GridPointColorShader;
    const GR_SGridMgr& m = *GR_gpGridMgr;
    for (int c = 0; c < 3; ++c) {
        s.level[c] = m.levelColour[c];
        s.above[c] = m.aboveColour[c];
        s.below[c] = m.belowColour[c];
        // Stored as differences so that a colour is level plus a fraction of the difference. The
        // defaults from GR_vInit give (72, -72, 0) above and (0, -72, 72) below.
        s.aboveDiff[c] = s.above[c] - s.level[c];
        s.belowDiff[c] = s.below[c] - s.level[c];
    }
}

// One point of the height table: the ground under the probe, or a covering triangle above it.
struct Sampler {
    TGD_TerrainInfo* tgd;
    // Probe raises this when it finds covering ground, and it stays raised for the samples that
    // follow, across rows too, because one Sampler serves the whole table.
    float probeHeight;
    float Probe(float x, float z, bool* pending) {
        *pending = false;
        float pos[4] = {x, probeHeight, z, 1.0f};
        TGD_MaterialInfo* material = nullptr;
        const float h = Ter_GetSupportingGroundData(tgd, pos, &material, nullptr);
        const uint32_t lie = LieOf(material);
        // Gives no height of its own for these two lies but marks the sample as pending, so that
        // the row loop can fill it from a neighbour.
        if (material && (lie == 7 || lie == 16)) {
            *pending = true;
            return GR_kNoHeight;
        }
        // Ground 15 or more away from the probe is refused like missing ground: with the probe at
        // 10, a floor at -6 is 16 away. A covering triangle is then accepted, provided it lies
        // above the probe.
        if (!material || h == Ter_kNoGround || std::fabs(h - probeHeight) >= 15.0f) {
            const float cover = Ter_GetCoveringGroundHeight(tgd, pos);
            if (cover != Ter_kNoGround && cover > probeHeight) {
                probeHeight = cover;
                return cover;
            }
            return GR_kNoHeight;
        }
        return h;
    }
};

// Walks from the pin along one axis until the green ends; returns the bound's coordinate.
float Walk(TGD_TerrainInfo* tgd, const float* pin, int axis, float sign) {
    // The last point found on the green. A failed step returns here and tries again with half the
    // length.
    float good[4] = {pin[0], pin[1], pin[2], 1.0f};
    float p[4] = {pin[0], pin[1], pin[2], 1.0f};
    float step = 5.0f;
    bool requery = false;
    for (int guard = 0; guard < 100000; ++guard) {
        // After a raise to covering ground the same spot is tested again, so the step is skipped
        // once.
        if (!requery) p[axis] += sign * step;
        requery = false;
        TGD_MaterialInfo* material = nullptr;
        const float h = Ter_GetSupportingGroundData(tgd, p, &material, nullptr);
        if (!material) {
            const float cover = Ter_GetCoveringGroundHeight(tgd, p);
            if (cover != Ter_kNoGround && p[1] < cover) {
                // Both heights are raised; otherwise the next return to the last good point would
                // drop the probe below the cover again.
                p[1] = good[1] = cover;
                requery = true;
                continue;
            }
            // Where there is no ground at all the edge is narrowed until the step is below 0.001,
            // which takes 13 halvings from 5.
            if (step < 0.001f) break;
            step *= 0.5f;
            std::memcpy(p, good, sizeof(p));
            continue;
        }
        const uint32_t lie = LieOf(material);
        // On these lies the walk goes on with its present step, which is not lengthened again
        // after a halving.
        if ((lie == 3 || lie == 12 || lie == 18) && h != Ter_kNoGround) {
            std::memcpy(good, p, sizeof(good));
            continue;
        }
        const float dx = p[0] - good[0], dy = p[1] - good[1], dz = p[2] - good[2];
        // On ground of another lie a coarser edge is enough: failed steps of 5, 2.5 and 1.25 are
        // halved, and one of 0.625 ends the walk. The value returned is the failed probe, so the
        // bound lies just outside the last good point.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < 1.0f) break;
        step *= 0.5f;
        std::memcpy(p, good, sizeof(p));
    }
    return p[axis];
}

bool DrawGates(int32_t view) {
    // Must come before the player is used: GR_IsActiveForView is false for a view without a valid
    // player.
    if (!ViewOk(view) || !GR_IsActiveForView(view)) return false;
    const PlayerNumber_t player = ViewPlayer(view);
    const GolferState s = GOLFERSTATE_GetCurrentState(player);
    if (s == 20) return false;
    GamePlayer* gp = GetGamePlayer(player);
    if (!gp || PLR_IsAIPlayer(player)) return false;
    if (GUI_GamePaused || caddieTipUp || gIsReactiveKorvoProofingMessageUp) return false;
    if (!(s == 4 || s == 5 || s == 6 || s == 9 || s == 10 || s == 11 || s == 27)) return false;
    return gp->swing.subState == 0;
}

void Draw(int32_t view, bool dots) {
    if (!DrawGates(view)) return;
    GR_SGridMgr& m = *GR_gpGridMgr;
    if (dots)
        GR_BuildGridDotsRenderData(view);
    else
        GR_BuildGridRenderData(view);
    if (m.vertexCount <= 0) return;
    DS_SDisplayStates& ds = gDisplayStates;
    // Kept so that the blend settings and material flags can be put back after the strip is drawn.
    const DS_SDisplayStates saved = ds;
    ShotAid_BindTexture(dots ? "gridpt02" : "gridpt");
    ds.eBlendMode = GX_BM_BLEND;
    ds.eBlendSrc = GX_BL_SRCALPHA;
    ds.eBlendDst = GX_BL_INVSRCALPHA;
    ds.bZUpdate = 0;
    ds.uiMaterialFlags = m.materialModeFlag ? 0x70 : 0x60;
    ds.uiStateChanges |= DS_CHANGED_BLEND | DS_CHANGED_ZUPDATE | DS_CHANGED_TEV;
    RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx : nullptr;
    CA_SCamera* cam = ctx ? ctx->spCamera : nullptr;
    if (cam) {
        // With a standard perspective projection, moving both planes out by the same amount gives
        // a point a smaller depth, so the lines win the depth test against the ground just beneath
        // them. The matrices must be rebuilt after the change, and again after it is undone below.
        cam->fNear += m.depthOffset;
        cam->fFar += m.depthOffset;
        RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
        RC_vPrepareRenderCtx(ctx);
    }
    DS_vFlushStateChanges();
    SD_SRefreshPrimitive prim{3, 0, static_cast<uint16_t>(m.indexCount)};
    SD_SRefreshData_PrelitLine r{};
    r.uiCount = 1;
    r.uiVertexCount = static_cast<uint16_t>(m.vertexCount);
    r.spPrimitives = &prim;
    r.pIndices = m.indices[view];
    r.pPositions = m.positions[view];
    r.pColours = m.colours[view];
    r.pTexCoords = m.texCoords[view];
    SD_SShaderObject_Dynamic& o = m.lineObject[view];
    // Line width is graphics state that outlasts this draw, so the dots set their own and put the
    // default back afterwards.
    if (dots) GXSetLineWidth(15, GX_TO_ZERO);
    if (o.spInterface && o.spInterface->Dynamic_Refresh) o.spInterface->Dynamic_Refresh(&o, &r, 1);
    if (o.spInterface && o.spInterface->Dynamic_Render) o.spInterface->Dynamic_Render(&o);
    if (dots) GXSetLineWidth(kDefaultLineWidth, GX_TO_ZERO);
    if (cam) {
        cam->fNear -= m.depthOffset;
        cam->fFar -= m.depthOffset;
        RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
        RC_vPrepareRenderCtx(ctx);
    }
    ds.eBlendMode = saved.eBlendMode;
    ds.eBlendSrc = saved.eBlendSrc;
    ds.eBlendDst = saved.eBlendDst;
    ds.uiMaterialFlags = saved.uiMaterialFlags;
    ds.bZUpdate = 1;
    ds.uiStateChanges |= DS_CHANGED_BLEND | DS_CHANGED_ZUPDATE | DS_CHANGED_TEV;
    DS_vFlushStateChanges();
}

// Both passes of the strip: rows (cross lines) then columns (lines along the aim). emit is called once
// per drawn point with its index and position class.
template <typename Emit>
void Walk2Passes(int32_t view, Emit emit) {
    const GR_SGridMgr& m = *GR_gpGridMgr;
    const int32_t cols = m.columns, rows = m.rows[view];
    for (int pass = 0; pass < 2; ++pass) {
        const int32_t lines = pass == 0 ? rows : cols, len = pass == 0 ? cols : rows;
        for (int32_t l = 0; l < lines; ++l) {
            // Holds the class of the first skipped point in a gap, or -1 outside one. If columns 0
            // and 1 have no height, column 2 is emitted as the start, so the builders still hide
            // the link from the previous line.
            int32_t remembered = -1;
            for (int32_t k = 0; k < len; ++k) {
                const int32_t idx = pass == 0 ? l * cols + k : k * cols + l;
                int32_t cls = k == 0 ? kStart : (k == len - 1 ? kEnd : kMiddle);
                if (m.heights[view][idx] == GR_kNoHeight) {
                    if (remembered < 0) remembered = cls;
                    continue;
                }
                if (remembered >= 0) {
                    cls = remembered;
                    remembered = -1;
                }
                emit(idx, cls);
            }
        }
    }
}

}  // namespace

void GR_vInit() {
    GR_SGridMgr& m = *GR_gpGridMgr;
    // The old blocks must be freed before the next line wipes the manager, which would lose their
    // pointers.
    if (m.numViews) GR_vClose();
    m = GR_SGridMgr{};
    const bool split = SplitScreen();
    m.numViews = split ? 2 : 1;
    m.maxRows = split ? GR_kMaxRowsSplit : GR_kMaxRows;
    const int32_t points = GR_kColumns * m.maxRows;
    // Each point is visited once by the row pass and once by the column pass, and each visit
    // writes two vertices.
    const int32_t vertices = points * 4;
    m.offGrid = static_cast<uint8_t*>(Alloc(uint32_t(points)));
    for (int32_t v = 0; v < m.numViews; ++v) {
        // Bytes per vertex: 12 for three position floats, 8 for two texture floats, 4 for colour
        // with alpha, and 2 for a 16-bit index.
        m.positions[v] = static_cast<float*>(Alloc(uint32_t(vertices) * 12));
        m.texCoords[v] = static_cast<float*>(Alloc(uint32_t(vertices) * 8));
        m.colours[v] = static_cast<uint8_t*>(Alloc(uint32_t(vertices) * 4));
        m.indices[v] = static_cast<uint16_t*>(Alloc(uint32_t(vertices) * 2));
        m.heights[v] = static_cast<float*>(Alloc(uint32_t(points) * 4));
        ShotAid_OpenObject(&m.lineObject[v], SD_PrelitTexturedLine, uint32_t(vertices));
        m.aimPoint[v][3] = 1.0f;
        m.rows[v] = m.maxRows;
    }
    m.columns = GR_kColumns;
    m.acrossSpacing = m.alongSpacing = 2.0f;
    m.dotTexturePeriod = 1.08f;
    m.textureScrollRate = 0.1f;
    m.materialModeFlag = 1;
    const int32_t level[3] = {56, 128, 56}, above[3] = {128, 56, 56}, below[3] = {56, 56, 128};
    std::memcpy(m.levelColour, level, sizeof(level));
    std::memcpy(m.aboveColour, above, sizeof(above));
    std::memcpy(m.belowColour, below, sizeof(below));
    m.lineAlpha = 196;
    m.dotAlpha = 255;
    m.dotBrightness = 1.18f;
    m.depthOffset = 1.0f;
    m.puttReferenceMode = 0;
    m.chipReferenceMode = 2;
    s_GridPointColorShader = GR_SGridPointColorShader{};
    // A height difference of one sixth already gives the full above or below colour.
    s_GridPointColorShader.heightScale = 1.0f / 6.0f;
    GR_GridLookupTable = static_cast<GR_SGridLookupTable*>(Alloc(sizeof(GR_SGridLookupTable)));
    // Zeroed so that a lookup before GR_vInitForHole finds spacings of zero, which the lookups
    // test before dividing.
    if (GR_GridLookupTable) std::memset(GR_GridLookupTable, 0, sizeof(GR_SGridLookupTable));
}

void GR_vClose() {
    GR_SGridMgr& m = *GR_gpGridMgr;
    FreeT(GR_GridLookupTable);
    FreeT(m.offGrid);
    // Goes over the maximum number of views, not numViews. Clearing numViews at the end makes
    // ViewOk refuse further use and lets the next GR_vInit skip the close.
    for (int32_t v = 0; v < GR_kMaxViews; ++v) {
        ShotAid_CloseObject(&m.lineObject[v]);
        FreeT(m.positions[v]);
        FreeT(m.texCoords[v]);
        FreeT(m.colours[v]);
        FreeT(m.indices[v]);
        FreeT(m.heights[v]);
    }
    m.numViews = 0;
}

void GR_vInitForHole() {
    GR_SGridLookupTable* t = GR_GridLookupTable;
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    if (!t || !tgd) return;
    float pin[4];
    Cup(pin);
    float minX = pin[0], maxX = pin[0], minZ = pin[2], maxZ = pin[2];
    float probe = pin[1] + 0.5f;
    AIFeatureNetwork* outline = AIFeatureNetworkMgr::GetSingletonPtr() ? AIFeatureNetworkMgr::GetNetworkList(13)
                                                                        : nullptr;
    // The outline nodes give the bounds directly when there are some; otherwise Walk searches
    // outwards from the pin along both axes.
    if (outline && outline->network && outline->network->count.get() > 0) {
        float top = Ter_kNoGround;
        const TNetworkNode* nodes = outline->network->nodes();
        for (int32_t i = 0; i < outline->network->count.get(); ++i) {
            const float x = nodes[i].pos[0].get(), y = nodes[i].pos[1].get(), z = nodes[i].pos[2].get();
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
            top = std::max(top, y);
        }
        const float third = 1.0f / 3.0f;
        minX -= third, maxX += third, minZ -= third, maxZ += third;
        // The probe starts at the highest outline node or half a unit above the cup, whichever is
        // higher.
        probe = std::max(probe, top);
    } else {
        TGD_MaterialInfo* material = nullptr;
        float at[4] = {pin[0], pin[1], pin[2], 1.0f};
        Ter_GetSupportingGroundData(tgd, at, &material, nullptr);
        if (!material && Ter_GetCoveringGroundHeight(tgd, at) == Ter_kNoGround) {
            // No ground at the pin: every bound stays on the pin.
            Diag_Printf("green grid: no ground under the pin (%.2f, %.2f); the height table covers the pin alone",
                        double(pin[0]), double(pin[2]));
        } else {
            minX = Walk(tgd, pin, 0, -1.0f);
            maxX = Walk(tgd, pin, 0, 1.0f);
            minZ = Walk(tgd, pin, 2, -1.0f);
            maxZ = Walk(tgd, pin, 2, 1.0f);
        }
    }
    // The table's 48 samples have 47 gaps between them, so a green 94 wide is sampled every 2.
    t->xSpacing = (maxX - minX) / 47.0f;
    t->zSpacing = (maxZ - minZ) / 47.0f;
    Sampler sampler{tgd, probe};
    float z = minZ;
    for (int32_t r = 0; r < GR_kTableSamples; ++r, z += t->zSpacing) {
        GR_SGridRow& row = t->rows[r];
        row.z = z;
        // Columns of this row still waiting for a height.
        int32_t pending[GR_kTableSamples];
        int32_t numPending = 0;
        float last = GR_kNoHeight;
        float x = minX;
        for (int32_t c = 0; c < GR_kTableSamples; ++c, x += t->xSpacing) {
            bool water = false;
            const float h = sampler.Probe(x, z, &water);
            row.samples[c][0] = x;
            row.samples[c][1] = h;
            if (water) {
                pending[numPending++] = c;
            } else if (h != GR_kNoHeight) {
                // Waiting samples take the next height found in the row, so 5, pending, pending, 7
                // becomes 5, 7, 7, 7.
                for (int32_t i = 0; i < numPending; ++i) row.samples[pending[i]][1] = h;
                numPending = 0;
                last = h;
            }
        }
        // Samples still waiting at the end of the row take the last height found; a row without
        // one keeps GR_kNoHeight.
        for (int32_t i = 0; i < numPending; ++i) row.samples[pending[i]][1] = last;
    }
}

bool GR_IsActiveForView(int32_t view) {
    const PlayerNumber_t player = ViewPlayer(view);
    if (player < 0) return false;
    const int32_t type = GameMgr()->DEPRECATED_GetGameModeID();
    if (type == 14 || type == 15 || type == 16 || type == 22 || type == 26) return false;
    if (!(gg.options.optionFlags & 0x40000u)) return false;
    GamePlayer* gp = GetGamePlayer(player);
    if (!gp) return false;
    // A putter is enough by itself; otherwise the shot must be of type 2 and aimed at one of the
    // lies listed below.
    if (gp->shot.club == kGMPutter) return true;
    if (gp->shot.shotType == 2 && gp->shot.targetMaterial >= 0) {
        const uint32_t lie = MaterialLieClass(gp->shot.targetMaterial);
        return lie == 3 || lie == 4 || lie == 12 || lie == 18;
    }
    return false;
}

void GR_ResetGreenGrid(int32_t view) {
    if (!ViewOk(view) || !GR_IsActiveForView(view)) return;
    // Setting the count to zero makes the next GR_UpdateGreenGrid sample all heights again, which
    // it must do once the grid has been moved.
    GR_gpGridMgr->sampledPoints[view] = 0;
    GamePlayer* gp = GetGamePlayer(ViewPlayer(view));
    GR_OrientGreenGrid(view, gp->shot.club == kGMPutter ? 1 : 0, gp->shot.ball.position, gp->shot.target);
}

void GR_ClearViewOrientation(int32_t view) {
    if (ViewOk(view)) GR_gpGridMgr->sampledPoints[view] = 0;
}

void GR_OrientGreenGrid(int32_t view, uint8_t isPutt, const float* ballPos, const float* aimPoint) {
    if (!ViewOk(view) || !ballPos || !aimPoint) return;
    GR_SGridMgr& m = *GR_gpGridMgr;
    std::memcpy(m.aimPoint[view], aimPoint, sizeof(float) * 4);
    std::memcpy(m.ballPos[view], ballPos, sizeof(float) * 4);
    m.isPutt[view] = isPutt;
    float* d = m.aimDir[view];
    d[0] = aimPoint[0] - ballPos[0];
    d[1] = 0.0f;
    d[2] = aimPoint[2] - ballPos[2];
    d[3] = 0.0f;
    const float L = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    // When ball and aim point coincide on the ground plane the length is zero, so the division is
    // skipped.
    if (L > 0.0f) d[0] /= L, d[2] /= L;
    m.alongSpacing = m.acrossSpacing;
    float a;
    // Half the grid's width, which puts the aim line midway between the two middle columns when
    // the count is even: 12 columns at spacing 2 give 11, half of their span of 22.
    const float s = float(m.columns / 2) * m.acrossSpacing - m.acrossSpacing / 2.0f;
    if (isPutt) {
        // For a putt of length 10 at spacing 2 this gives 2 * 12 / 2 = 12 rows. The first lies 1
        // behind the ball and the last 11 past the aim point, unless the row limit cuts the far
        // end off.
        int32_t rows = F2I32(float(F2I32(2.0f * (L + 2.0f))) / m.alongSpacing);
        rows = std::min(rows, SplitScreen() ? GR_kMaxRowsSplit : GR_kMaxRows);
        // Never more rows than this view's buffers hold, whatever the split-screen byte says now.
        m.rows[view] = std::clamp(rows, 0, m.maxRows);
        a = L + m.alongSpacing / 2.0f;
    } else {
        m.rows[view] = std::min(m.columns, m.maxRows);
        // For other shots the same half-width formula is used along the aim, so the grid is
        // centred on the aim point and not stretched back to the ball.
        a = float(m.rows[view] / 2) * m.alongSpacing - m.alongSpacing / 2.0f;
    }
    const float p[3] = {-d[2], 0.0f, d[0]};
    m.origin[view][0] = aimPoint[0] - a * d[0] + s * p[0];
    m.origin[view][1] = aimPoint[1];
    m.origin[view][2] = aimPoint[2] - a * d[2] + s * p[2];
    m.origin[view][3] = 1.0f;
    const int32_t mode = isPutt ? m.puttReferenceMode : m.chipReferenceMode;
    float ref = 0.0f;
    // Picks the height that counts as level for the colours: 0 takes the table's height at the
    // ball, 1 the cup, 2 the aim point. GR_vInit chooses 0 for putts and 2 for chips.
    if (mode == 0) {
        uint8_t off = 0;
        ref = GR_GridLookupHeight(ballPos, &off);
    } else if (mode == 1) {
        float cup[4];
        ShotAid_HoleCup(cup);
        ref = cup[1];
    } else if (mode == 2) {
        ref = aimPoint[1];
    }
    s_GridPointColorShader.reference = ref;
    CopyColours();
}

void GR_UpdateGreenGrid(int32_t view) {
    if (!ViewOk(view) || !GR_IsActiveForView(view)) return;
    GR_SGridMgr& m = *GR_gpGridMgr;
    GamePlayer* gp = GetGamePlayer(ViewPlayer(view));
    const float* ball = gp->shot.ball.position;
    const float* aim = gp->shot.target;
    const bool putt = gp->shot.club == kGMPutter;
    auto differs = [](const float* a, const float* b) { return a[0] != b[0] || a[1] != b[1] || a[2] != b[2]; };
    // An exact comparison, so the smallest move of the aim point lays the grid out again. A move
    // of the ball does so for putts alone.
    if ((putt && differs(ball, m.ballPos[view])) || differs(aim, m.aimPoint[view])) GR_ResetGreenGrid(view);
    // Must follow the reset, which can change the number of rows.
    const int32_t total = m.columns * m.rows[view];
    while (m.sampledPoints[view] < total) {
        const int32_t i = m.sampledPoints[view];
        float pos[4];
        GridPoint(view, i, pos);
        uint8_t off = 0;
        m.heights[view][i] = GR_GridLookupHeight(pos, &off);
        m.offGrid[i] = off;
        ++m.sampledPoints[view];
    }
}

// Returns the upper of the two samples around x, from 1 to 47, or -1 and 48 at or beyond the ends.
// With samples every 2 from 0, x = 5 gives 3, the sample at 6.
int32_t GR_GridLookupRow(int32_t row, float x) {
    const GR_SGridLookupTable* t = GR_GridLookupTable;
    if (!t || row < 0 || row >= GR_kTableSamples) return -1;
    const auto& s = t->rows[row].samples;
    if (x <= s[0][0]) return -1;
    if (x >= s[47][0]) return 48;
    int32_t i = t->xSpacing > 0.0f ? F2I32((x - s[0][0]) / t->xSpacing) : 0;
    i = std::clamp(i, 0, 46);
    // The sample positions were built by repeated addition, so the divided guess can miss by one
    // through rounding; the neighbouring gaps are tested to correct it.
    if (x < s[i][0] && i > 0 && x > s[i - 1][0])
        --i;
    else if ((i + 2 <= 47 && x > s[i + 1][0] && x < s[i + 2][0]) || (i == 46 && x > s[47][0]))
        ++i;
    return std::min(i + 1, 47);
}

float GR_GridLookupHeight(const float* pos, uint8_t* offGrid) {
    uint8_t dummy = 0;
    if (!offGrid) offGrid = &dummy;
    *offGrid = 0;
    const GR_SGridLookupTable* t = GR_GridLookupTable;
    if (!t || !pos) {
        *offGrid = 1;
        return GR_kNoHeight;
    }
    const float x = pos[0], z = pos[2];
    int32_t r;
    bool single = false;
    // At or beyond the first or last row that row is used alone and the point is marked off the
    // grid, but it still gets a height.
    if (z <= t->rows[0].z) {
        r = 0;
        single = true;
    } else if (z >= t->rows[47].z) {
        r = 47;
        single = true;
    } else {
        r = t->zSpacing > 0.0f ? F2I32((z - t->rows[0].z) / t->zSpacing) : 0;
        r = std::clamp(r, 0, 46);
        if (z < t->rows[r].z && r > 0)
            --r;
        else if (r + 2 <= 47 && z > t->rows[r + 1].z && z < t->rows[r + 2].z)
            ++r;
        // Capped at 46 so that row r + 1 exists for the blend.
        r = std::min(r, 46);
    }
    if (single) *offGrid = 1;
    const auto& lo = t->rows[r].samples;
    const int32_t i = GR_GridLookupRow(r, x);
    // Beyond the sides the edge sample is returned unblended, again with the point marked.
    if (i < 0) {
        *offGrid = 1;
        return lo[0][1];
    }
    if (i >= 48) {
        *offGrid = 1;
        return lo[47][1];
    }
    const float dx = lo[i][0] - lo[i - 1][0];
    const float tt = dx != 0.0f ? (x - lo[i - 1][0]) / dx : 0.0f;
    // Blends along x first: a quarter of the way from 1.0 to 2.0 gives 1.25. The same is done in
    // the next row, and the two results are blended along z.
    const float h0 = lo[i - 1][1] + tt * (lo[i][1] - lo[i - 1][1]);
    if (single) return h0;
    const auto& hi = t->rows[r + 1].samples;
    // The index and fraction from the lower row are reused, which holds because GR_vInitForHole
    // gives the rows identical x positions.
    const float h1 = hi[i - 1][1] + tt * (hi[i][1] - hi[i - 1][1]);
    const float dz = t->rows[r + 1].z - t->rows[r].z;
    return h0 + (dz != 0.0f ? (z - t->rows[r].z) / dz : 0.0f) * (h1 - h0);
}

void GridPointColorShader_GetColor(uint8_t* rgb, const float* pos) {
    const GR_SGridPointColorShader& s = s_GridPointColorShader;
    const float h = pos[1];
    if (h == GR_kNoHeight) {
        rgb[0] = rgb[1] = rgb[2] = 0;
        return;
    }
    const float diff = h - s.reference;
    float v;
    // With a scale of zero the colour jumps straight to full above or below instead of dividing by
    // it.
    if (s.heightScale == 0.0f)
        v = diff > 0.0f ? 1.0f : (diff < 0.0f ? -1.0f : 0.0f);
    else
        v = diff / s.heightScale;
    for (int c = 0; c < 3; ++c) {
        // With the default colours and scale, a point 1/12 above the reference is halfway, giving
        // (92, 92, 56).
        const float f = v >= 0.0f ? float(s.level[c]) + std::min(v, 1.0f) * float(s.aboveDiff[c])
                                  : float(s.level[c]) + std::min(-v, 1.0f) * float(s.belowDiff[c]);
        rgb[c] = static_cast<uint8_t>(std::clamp(F2I32(f), 0, 255));
    }
}

// Converts the colour to hue, saturation and value, raises the value alone and converts back, so
// that dots are brighter than the lines but keep their hue. At 1.18 the level colour (56, 128, 56)
// becomes about (66, 151, 66).
void GR_BrightenColor(const uint8_t* in, uint8_t* out) {
    const float r = in[0], g = in[1], b = in[2];
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    float value = mx / 255.0f;
    const float sat = mx > 0.0f ? (mx - mn) / mx : 0.0f;
    float hue = 0.0f;
    if (sat > 0.0f) {
        const float d = mx - mn;
        if (r == mx)
            hue = (g - b) / d;
        else if (g == mx)
            hue = 2.0f + (b - r) / d;
        else
            hue = 4.0f + (r - g) / d;
        // When red is largest and blue exceeds green the hue comes out negative; adding 6 moves it
        // into the last sector.
        if (hue < 0.0f) hue += 6.0f;
    }
    value *= GR_gpGridMgr->dotBrightness;
    const float v = float(std::min(F2I32(value * 256.0f), 255));
    // Greys have no hue, so they skip the sector arithmetic.
    if (sat == 0.0f) {
        out[0] = out[1] = out[2] = static_cast<uint8_t>(v);
        return;
    }
    const int32_t sector = std::clamp(F2I32(hue), 0, 5);
    const float f = hue - float(sector);
    const float p = v * (1.0f - sat), q = v * (1.0f - sat * f), t = v * (1.0f - sat * (1.0f - f));
    float rgb[3];
    switch (sector) {
        case 0: rgb[0] = v, rgb[1] = t, rgb[2] = p; break;
        case 1: rgb[0] = q, rgb[1] = v, rgb[2] = p; break;
        case 2: rgb[0] = p, rgb[1] = v, rgb[2] = t; break;
        case 3: rgb[0] = p, rgb[1] = q, rgb[2] = v; break;
        case 4: rgb[0] = t, rgb[1] = p, rgb[2] = v; break;
        default: rgb[0] = v, rgb[1] = p, rgb[2] = q; break;
    }
    for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(std::clamp(F2I32(rgb[c]), 0, 255));
}

void GR_BuildGridRenderData(int32_t view) {
    GR_SGridMgr& m = *GR_gpGridMgr;
    m.vertexCount = m.indexCount = 0;
    if (!ViewOk(view)) return;
    CopyColours();
    float* P = m.positions[view];
    float* T = m.texCoords[view];
    uint8_t* C = m.colours[view];
    uint16_t* I = m.indices[view];
    const int32_t budget = GR_kColumns * m.maxRows * 4;
    Walk2Passes(view, [&](int32_t idx, int32_t cls) {
        // Room for both copies is tested before either is written, so a point is left out whole
        // and never split.
        if (m.vertexCount + 2 > budget) return;
        float pos[4];
        GridPoint(view, idx, pos);
        // Lifted slightly off the ground; the colour below is taken from the height without the
        // lift.
        pos[1] = m.heights[view][idx] + 0.01f;
        uint8_t rgb[3];
        const bool off = m.offGrid[idx] != 0;
        if (off) {
            rgb[0] = rgb[1] = rgb[2] = 64;
        } else {
            float hp[4] = {pos[0], m.heights[view][idx], pos[2], 1.0f};
            GridPointColorShader_GetColor(rgb, hp);
        }
        const uint8_t alpha = static_cast<uint8_t>(off ? 64 : m.lineAlpha);
        // The first copy ends the segment from the previous point and the second begins the one to
        // the next, so each side can have its own alpha.
        for (int copy = 0; copy < 2; ++copy) {
            const int32_t n = m.vertexCount;
            std::memcpy(P + n * 3, pos, 12);
            std::memcpy(C + n * 4, rgb, 3);
            // Hides the incoming link at a line's start and the outgoing link at its end, because
            // all lines share one strip and would otherwise be joined visibly.
            C[n * 4 + 3] = (copy == 0 && cls == kStart) || (copy == 1 && cls == kEnd) ? 0 : alpha;
            T[n * 2] = 0.1f;
            T[n * 2 + 1] = 0.75f;
            I[m.indexCount++] = static_cast<uint16_t>(n);
            ++m.vertexCount;
        }
    });
    const int32_t n = m.vertexCount;
    if (n == 0) return;
    C[3] = 0;
    C[(n - 1) * 4 + 3] = 0;
    // Vertices 1 and 2, 3 and 4 and so on are the ends of one segment. If either is transparent
    // both become so, which stops a link from fading in. This also hides the tail of a line whose
    // last points had no height, since the next line starts transparent.
    for (int32_t k = 1; k + 1 < n; k += 2) {
        if (C[k * 4 + 3] == 0 || C[(k + 1) * 4 + 3] == 0) C[k * 4 + 3] = C[(k + 1) * 4 + 3] = 0;
    }
}

void GR_BuildGridDotsRenderData(int32_t view) {
    GR_SGridMgr& m = *GR_gpGridMgr;
    m.vertexCount = m.indexCount = 0;
    if (!ViewOk(view)) return;
    CopyColours();
    float* P = m.positions[view];
    float* T = m.texCoords[view];
    uint8_t* C = m.colours[view];
    uint16_t* I = m.indices[view];
    const int32_t budget = GR_kColumns * m.maxRows * 4;
    const PlayerNumber_t player = ViewPlayer(view);
    // Dots are transparent while the player's aim is turning, though their vertices are still
    // built.
    const bool turning = player >= 0 && GetGamePlayer(player)->aimTurnMomentum != 0.0f;
    const float frame = float(gg.sixteenthFrames[1]);
    float previous = 0.0f;
    Walk2Passes(view, [&](int32_t idx, int32_t cls) {
        if (m.vertexCount + 2 > budget) return;
        const float h = m.heights[view][idx];
        float pos[4];
        GridPoint(view, idx, pos);
        pos[1] = h + 0.01f;
        uint8_t base[3], rgb[3];
        float hp[4] = {pos[0], h, pos[2], 1.0f};
        GridPointColorShader_GetColor(base, hp);
        GR_BrightenColor(base, rgb);
        const bool off = m.offGrid[idx] != 0;
        for (int copy = 0; copy < 2; ++copy) {
            const int32_t n = m.vertexCount;
            std::memcpy(P + n * 3, pos, 12);
            std::memcpy(C + n * 4, rgb, 3);
            uint8_t a = static_cast<uint8_t>(m.dotAlpha);
            if (off || turning || (copy == 0 && cls == kStart) || (copy == 1 && cls == kEnd)) a = 0;
            C[n * 4 + 3] = a;
            T[n * 2] = 0.0f;
            T[n * 2 + 1] = 0.75f;
            // Texture positions belong to the segment that ends here, so its other end, the
            // previous vertex, is rewritten too. The very first vertex has no predecessor.
            if (copy == 0 && n > 0) {
                // The dots run downhill at a speed that grows with the drop from the previous point.
                const float s = frame * m.textureScrollRate * (previous - h);
                // Keeps the fraction in the range from 0 to 1, for rises too. At frame 60 and rate
                // 0.1, a drop of 0.25 gives 1.5 and so 0.5, while a rise of 0.2 gives -1.2 and so
                // 0.8.
                const float u = s - std::floor(s);
                T[n * 2] = u;
                T[(n - 1) * 2] = u + m.dotTexturePeriod;
                T[(n - 1) * 2 + 1] = 0.75f;
            }
            I[m.indexCount++] = static_cast<uint16_t>(n);
            ++m.vertexCount;
        }
        previous = h;
    });
}

// Lines and dots refill the same buffers of a view, so each call builds its strip and renders it
// before the other can run.
void GR_DrawGreenGrid(int32_t view) { Draw(view, false); }
void GR_DrawGreenGridDots(int32_t view) { Draw(view, true); }

float GR_GetDeltaHeightToPin(PlayerNumber_t player) {
    GamePlayer* gp = player >= 0 && player < 4 ? GetGamePlayer(player) : nullptr;
    if (!gp) return 0.0f;
    float cup[4];
    Cup(cup);
    // Positive when the cup is higher than the ball: a cup at 10.5 and a ball at 10 give 1.5. The
    // 0 returned above for an invalid player is also the result for level ground.
    return (cup[1] - gp->shot.ball.position[1]) * 3.0f;
}
