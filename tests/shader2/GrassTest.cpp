// Grass patches: strips from crossings, end clipping, the first-record rule, reversed sets, the tie-break,
// refusals of bad row data and the strip walk of the renderer.
#include <array>
#include <cstring>
#include <functional>
#include <memory>

#include "course/Terrain.h"
#include "graphics/GoShaderObject_Grass_Gc.h"
#include "tests/shader/ShaderFixture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/GrassRowWriter.h"
#include "tools/writers/TerrainWriter.h"

namespace {

using writers::GrassEntry;
using writers::GrassRowData;
using Record = SD_SRender_Format_POS_SHORT2;

// Builds grass patches from hand-made terrain and row data and checks the records, diagnostics and
// draw calls that come out. The shared fixture owns the bit blocks, descriptor, terrain and record
// buffer, and makes its own manager the current one. A test first sets iRowsPerPatch, then places
// vertices, sets grass bits and writes row data, and only then builds a patch, because the helpers
// compute bit positions and row counts from that field. The rendering fixture adds a view, grass
// parameters and a shadow record, and judges the renderer by its recorded GX calls.
class GrassTest : public ShaderTest {
public:
    void SetUp() override {
        ShaderTest::SetUp();
        Ter_gTerrainRendererMgr.aiWidthLevel[0] = 0;
        Ter_gTerrainRendererMgr.aiWidthLevel[1] = 0;
        std::memset(vertexBits, 0, sizeof vertexBits);
        std::memset(rowBits, 0, sizeof rowBits);
        std::memset(descriptor, 0, sizeof descriptor);
        // The manager is reset before its pointers are set, and it borrows the fixture's arrays.
        // Four rows per patch is only a default that most row tests lower to 1.
        mgr = Grass_SGrassMgr{};
        mgr.pPatchDescriptors = descriptor;
        mgr.uiPatchCount = 1;
        mgr.pVertexGrassBits = vertexBits;
        mgr.pRowStartBits = rowBits;
        mgr.uiMatChangeBytes = sizeof vertexBits;
        mgr.uiKickBytes = sizeof rowBits;
        mgr.iRowsPerPatch = 4;
        g_spCurrentGrassMgr = &mgr;
        terrain_fixture::Release();
    }
    // The patches are closed while the grass manager is still current and the base fixture still
    // stands. The globals are then cleared because they point at members of this fixture or at its
    // compressed block, and would dangle in the next test.
    void TearDown() override {
        for (auto& o : patches) SD_vShaderObject_Grass_Static_Close(o.get());
        g_spCurrentGrassMgr = nullptr;
        terrain_fixture::Release();
        Grass_SCompressedPatchData::pCompressedData_m = nullptr;
        Grass_SCompressedPatchData::uiCompressedSize_m = 0;
        ShaderTest::TearDown();
    }

    // Vertex 2m at (x[m], 0, -1), 2m + 1 at (x[m], 0, 1): edge 2m -> 2m + 1 crosses z = 0 at x[m].
    void Columns(const std::vector<float>& xs, const std::vector<float>& ys = {}) {
        positions.clear();
        // Each x gives two vertices, so column m owns numbers 2m and 2m + 1: five columns make
        // vertices 0 to 9. Without heights the ground is flat at 0.
        for (size_t m = 0; m < xs.size(); ++m)
            for (float z : {-1.0f, 1.0f}) positions.push_back({xs[m], ys.empty() ? 0.0f : ys[m], z});
        UsePositions();
    }
    // A writer-made terrain whose vertex numbers are the positions' indices.
    void UsePositions() {
        // The writer takes one flat list of x, y, z, so positions keep their order and therefore
        // their vertex numbers. The old terrain is released first, which lets a test call this
        // more than once.
        std::vector<float> xyz;
        for (auto& p : positions) xyz.insert(xyz.end(), p.begin(), p.end());
        terrain_fixture::Release();
        ASSERT_TRUE(terrain_fixture::Install(writers::WriteTgd(writers::MakeTgdVertexTable(xyz))));
    }
    // The bit blocks hold big-endian words, as the hole's data does.
    static void SetBit(uint32_t* words, uint32_t k) {
        // Bit k counts from the low end of its word, whose low byte is stored last. Bit 40 is bit
        // 8 of word 1 and so goes to byte 4 + 3 - 1 = 6, bit 0.
        reinterpret_cast<uint8_t*>(words)[(k / 32) * 4 + 3 - (k % 32) / 8] |= uint8_t(1u << (k % 8));
    }
    // Marks the edge that leaves `vertex` in direction `dir` as one where grass starts or stops.
    // Each vertex has 20 bits, so vertex 2 with direction 0 sets bits 40 and 42.
    void Boundary(uint16_t vertex, uint8_t dir = 0) {  // bits 4 s0 + b and 4 s1 + 2 + b, selectors 0
        for (uint32_t bit : {uint32_t(vertex) * 20 + dir, uint32_t(vertex) * 20 + 2 + dir})
            SetBit(vertexBits, bit);
    }
    void StartsInGrass(int orientation, int row) {
        // Six bits per row, with all rows of orientation 0 before those of orientation 1. In a
        // four-row patch, row 3 of orientation 0 starts at bit 18; a later change of iRowsPerPatch
        // would move the bits of orientation 1.
        const uint32_t bit = (uint32_t(orientation) * uint32_t(mgr.iRowsPerPatch) + uint32_t(row)) * 6;
        SetBit(rowBits, bit);
    }
    // Orientation 0 from `rows`, orientation 1 empty.
    void Data(const std::vector<GrassRowData>& rows, int32_t n = -1) {
        std::vector<uint8_t> block = writers::WriteGrassRows(rows, n);
        const uint32_t second = uint32_t(block.size());
        // The second orientation still needs a full set of rows, as many as iRowsPerPatch says,
        // even though none holds a crossing.
        std::vector<uint8_t> empty = writers::WriteGrassRows(std::vector<GrassRowData>(size_t(mgr.iRowsPerPatch)));
        block.insert(block.end(), empty.begin(), empty.end());
        compressed = Arena(block);
        Grass_SCompressedPatchData::pCompressedData_m = compressed;
        Grass_SCompressedPatchData::uiCompressedSize_m = uint32_t(block.size());
        // Bytes 6 and 7 give orientation 0 the offset 0, and bytes 8 and 9 give orientation 1 its
        // offset, high byte first. Only 16 bits are written, so the first block must stay under
        // 65536 bytes. Bytes 10 and 11 are cleared on every call, which also undoes a test's
        // earlier change to them.
        descriptor[10] = descriptor[11] = 0;
        descriptor[6] = 0;
        descriptor[7] = 0;
        descriptor[8] = uint8_t(second >> 8);
        descriptor[9] = uint8_t(second);
    }
    SD_SShaderObject_Static* BuildPatch(int32_t capacity = 256) {
        // The 8 extra records are not part of the capacity passed to Init. Assigning the buffer
        // again invalidates pointers into it, so read one patch's records before building the
        // next.
        buffer.assign(size_t(capacity) + 8, Record{});
        SD_SInitShaderObjectData_Grass init{descriptor, buffer.data(), capacity, 0.0f, 0.0f, 0.0f, 0};
        auto o = std::make_unique<SD_SShaderObject_Static>();
        o->eType = SD_Grass;
        SD_vShaderObject_Grass_Static_Init(o.get(), &init);
        // The fixture keeps ownership until TearDown. The returned pointer stays good when the
        // vector grows, since only the unique_ptr moves and not the object.
        patches.push_back(std::move(o));
        return patches.back().get();
    }

public:
    // Copies one record set, with order 0 forward and order 1 with its rows reversed. Being a
    // copy, it does not show later edits to the patch; a patch without geometry gives an empty
    // set.
    static std::vector<Record> Set(SD_SShaderObject_Static* o, int orientation, int order) {
        const SD_SGrassPatchGeometry* g = o->spGrass;
        if (!g) return {};
        return std::vector<Record>(g->spRecords[orientation][order],
                                   g->spRecords[orientation][order] + g->aiCount[orientation][order]);
    }
    // A changed row that inserts one crossing per vertex, each on the edge in direction 0, which
    // is the edge that Columns lays across z = 0.
    static GrassRowData Inserts(std::initializer_list<uint16_t> vertices) {
        GrassRowData r;
        r.bUnchanged = false;
        for (uint16_t v : vertices) r.Inserts.push_back({v, 0});
        return r;
    }

    Grass_SGrassMgr mgr{};
    uint8_t descriptor[12];
    uint32_t vertexBits[512];
    uint32_t rowBits[16];
    uint8_t* compressed = nullptr;
    std::vector<std::array<float, 3>> positions;
    std::vector<float*> pointers;
    std::vector<Record> buffer;
    std::vector<std::unique_ptr<SD_SShaderObject_Static>> patches;
};

TEST_F(GrassTest, FiveCrossingsMakeTwoStripsAndAnUndrawnOne) {
    mgr.iRowsPerPatch = 1;
    Columns({0.2f, 0.7f, 1.2f, 1.7f, 2.2f});
    // The row starts in grass, and the edges of vertices 2 and 6 flip that state at x = 0.7 and
    // 1.7. Grass therefore covers 0.2 to 0.7 and 1.7 to 2.2, while the crossing at 1.2 stands
    // alone.
    Boundary(2);
    Boundary(6);
    StartsInGrass(0, 0);
    Data({Inserts({0, 2, 4, 6, 8})});
    SD_SShaderObject_Static* o = BuildPatch();
    const std::vector<Record> r = Set(o, 0, 0);
    ASSERT_EQ(r.size(), 5u);
    // A length of -1 is not checked: those records are the second of a strip. A gap of 1 marks a
    // record whose step from the one before lies outside grass, here 0.7 to 1.2 and 1.2 to 1.7.
    const int lengths[] = {2, -1, 1, 2, -1};
    const int gaps[] = {0, 0, 1, 1, 0};
    for (int i = 0; i < 5; ++i) {
        if (lengths[i] >= 0) {
            EXPECT_EQ(r[i].cStripLength, lengths[i]) << i;
        }
        EXPECT_EQ(r[i].ucGap, gaps[i]) << i;
        EXPECT_EQ(r[i].ucOne, 1);
        EXPECT_FLOAT_EQ(r[i].z, 0.0f);
    }
    EXPECT_FLOAT_EQ(r[3].x, 1.7f);
    EXPECT_EQ(o->spGrass->aiCount[1][0], 0) << "an orientation without crossings is empty";
    EXPECT_EQ(o->spGrass->aiCount[1][1], 0);
}

TEST_F(GrassTest, ALastCrossingBeyondTheRowIsClippedAndItsStripCut) {
    mgr.iRowsPerPatch = 1;
    Columns({0.2f, 0.7f, 1.2f, 1.7f, 3.0f}, {0, 0, 0, 1.0f, 2.0f});
    Boundary(2);
    Boundary(6);
    StartsInGrass(0, 0);
    Data({Inserts({0, 2, 4, 6, 8})});
    const std::vector<Record> r = Set(BuildPatch(), 0, 0);
    ASSERT_EQ(r.size(), 5u);
    // The row ends at x = 2.5, so the crossing at 3.0 is pulled back along the line from 1.7. Its
    // height becomes 1 + 0.8 / 1.3, about 1.615.
    EXPECT_FLOAT_EQ(r[4].x, 2.5f);
    EXPECT_NEAR(r[4].y, 1.0f + (2.5f - 1.7f) / (3.0f - 1.7f), 1e-5);
    // Without clipping this strip would hold two records, as in the test before. The cut leaves
    // both at length 1, while the first strip keeps its 2.
    EXPECT_EQ(r[3].cStripLength, 1);
    EXPECT_EQ(r[4].cStripLength, 1);
    EXPECT_EQ(r[0].cStripLength, 2);
}

TEST_F(GrassTest, AFirstCrossingBelowTheRowIsMovedOntoItsStart) {
    mgr.iRowsPerPatch = 1;
    Columns({-1.0f, 1.0f}, {0.0f, 2.0f});
    Data({Inserts({0, 2})});
    const std::vector<Record> r = Set(BuildPatch(), 0, 0);
    ASSERT_EQ(r.size(), 2u);
    // The row starts at x = 0, halfway between the crossings at -1 and 1, so the height is halfway
    // between 0 and 2.
    EXPECT_FLOAT_EQ(r[0].x, 0.0f);
    EXPECT_FLOAT_EQ(r[0].y, 1.0f);
}

TEST_F(GrassTest, TheFirstRecordNeverFlipsTheGrassState) {
    mgr.iRowsPerPatch = 1;
    Columns({0.5f, 1.0f, 1.5f});
    Boundary(0);  // on the first record: ignored, the row stays outside grass
    Data({Inserts({0, 2, 4})});
    const std::vector<Record> r = Set(BuildPatch(), 0, 0);
    ASSERT_EQ(r.size(), 3u);
    // Had the boundary on vertex 0 counted, all three records would lie in grass as one strip.
    for (const Record& x : r) EXPECT_EQ(x.cStripLength, 1);
    EXPECT_EQ(r[1].ucGap, 1);
    EXPECT_EQ(r[2].ucGap, 1);
}

TEST_F(GrassTest, UnchangedRowsCarryCrossingsAndTheReversedSetReversesRows) {
    // A band with a diagonal every other edge: each row's crossings move along x.
    writers::GrassBand band = writers::MakeGrassBand(3, 0.25f, 1.0f, -0.5f, 3.0f, 4, nullptr);
    positions.clear();
    for (size_t i = 0; i < band.Positions.size(); i += 3)
        positions.push_back({band.Positions[i], band.Positions[i + 1], band.Positions[i + 2]});
    UsePositions();
    for (int i = 0; i < 4; ++i) StartsInGrass(0, i);
    Data(band.Rows);
    SD_SShaderObject_Static* o = BuildPatch();
    const std::vector<Record> fwd = Set(o, 0, 0), rev = Set(o, 0, 1);
    ASSERT_EQ(fwd.size(), 20u);  // 5 crossing edges on each of 4 rows
    ASSERT_EQ(rev.size(), fwd.size());
    // Row i's diagonal crossing lies at x = 0.25 + (3 - z) / 3.5 with z = 2.5 i / 4.
    for (int i = 0; i < 4; ++i) {
        // Rows are 0.625 apart, at z = 0, 0.625, 1.25 and 1.875. The diagonal's crossing moves
        // from x of about 1.107 on row 0 to about 0.571 on row 3.
        const float z = 2.5f * float(i) / 4.0f;
        EXPECT_FLOAT_EQ(fwd[size_t(i) * 5].z, z);
        EXPECT_NEAR(fwd[size_t(i) * 5 + 1].x, 0.25f + (3.0f - z) / 3.5f, 1e-5);
        // Only the order of rows is reversed, not the records within a row: fwd[0] to fwd[4]
        // reappear as rev[15] to rev[19]. All 16 bytes must match, strip lengths and gaps
        // included.
        for (int k = 0; k < 5; ++k) EXPECT_EQ(std::memcmp(&rev[size_t(3 - i) * 5 + k], &fwd[size_t(i) * 5 + k], 16), 0);
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(o->spGrass->spRecords[0][0]) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(o->spGrass->spRecords[0][1]) % 64, 0u);
}

TEST_F(GrassTest, InsertionsTieWithCarriedCrossingsByVertexNumber) {
    // Row 0 carries vertex 2's edge at x = 1; row 1 inserts edges that cross at the same x, within 1e-6.
    mgr.iRowsPerPatch = 2;
    Columns({0.5f, 1.0f, 1.0f, 1.0f - 5e-7f});
    GrassRowData row1;
    row1.bUnchanged = false;
    row1.Inserts = {{0, 0}, {4, 0}, {6, 0}};  // 4 and 6 tie with 2 and are greater: both after it
    Data({Inserts({2}), row1});
    const std::vector<Record> r = Set(BuildPatch(), 0, 0);
    // One record for row 0, then four for row 1: the carried crossing and three insertions. r[1]
    // is thus the first record of row 1.
    ASSERT_EQ(r.size(), 5u);
    EXPECT_FLOAT_EQ(r[1].x, 0.5f);
    EXPECT_FLOAT_EQ(r[2].x, 1.0f);
    // Order of the row-1 crossings by vertex: 0, 2 (carried), 4, 6.
    uint16_t order[4];
    // The records do not name their vertices, so the order is read from the working data the build
    // leaves behind, before another build can overwrite it. Vertex 6 crosses slightly to the left
    // of 2 and 4 but still comes last, because within the tolerance the vertex number decides.
    std::memcpy(order, SD_gGrassTypeData.auiCrossVerts[1], sizeof order);
    EXPECT_EQ(order[0], 0);
    EXPECT_EQ(order[1], 2);
    EXPECT_EQ(order[2], 4);
    EXPECT_EQ(order[3], 6);
}

TEST_F(GrassTest, BadRowDataIsRefused) {
    // `spoil` damages a valid setup just before the build, and `diag` is a piece of the message
    // expected for it.
    struct Case {
        const char* name;
        std::function<void(GrassTest*)> spoil;
        int32_t capacity;
        const char* diag;
    };
    // Every case starts from three crossings on one row. A count of 2 is too low for them, a
    // capacity of 2 cannot hold their records, and vertex 40 does not exist in a terrain of six
    // vertices.
    const Case cases[] = {
        {"offset beyond the block", [](GrassTest* t) { t->descriptor[10] = 9; }, 256, "beyond the compressed block"},
        {"n too small", [](GrassTest* t) { t->Data({Inserts({0, 2, 4})}, 2); }, 256, "more row entries"},
        {"I beyond the block",
         [](GrassTest* t) {
             t->Data({Inserts({0, 2, 4})});
             Grass_SCompressedPatchData::uiCompressedSize_m = 14;
         },
         256, "beyond the row data"},
        {"buffer too small", [](GrassTest*) {}, 2, "buffer"},
        {"vertex beyond the terrain", [](GrassTest* t) { t->Data({Inserts({0, 2, 40})}); }, 256, "beyond the terrain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mgr.iRowsPerPatch = 1;
        Columns({0.5f, 1.0f, 1.5f});
        // Writing good data again each time restores the descriptor and block size that an earlier
        // case changed.
        Data({Inserts({0, 2, 4})});
        c.spoil(this);
        DiagCapture diag;
        SD_SShaderObject_Static* o = BuildPatch(c.capacity);
        // A refused patch still gets its geometry object, only with no records in it.
        ASSERT_TRUE(o->spGrass);
        EXPECT_EQ(o->spGrass->aiCount[0][0], 0);
        EXPECT_TRUE(diag.contains(c.diag)) << (diag.lines().empty() ? "" : diag.lines()[0]);
    }
}

TEST_F(GrassTest, ARowOfMoreThan127RecordsIsRefused) {
    mgr.iRowsPerPatch = 1;
    std::vector<float> xs;
    GrassRowData row;
    row.bUnchanged = false;
    for (int m = 0; m < 128; ++m) {
        // The last crossing lies at x = 1.27, inside the row, so clipping plays no part in the
        // refusal.
        xs.push_back(0.01f * float(m));
        row.Inserts.push_back({uint16_t(2 * m), 0});
    }
    Columns(xs);
    Data({row});
    DiagCapture diag;
    // The larger capacity keeps the buffer check from refusing the row first.
    SD_SShaderObject_Static* o = BuildPatch(512);
    EXPECT_EQ(o->spGrass->aiCount[0][0], 0);
    EXPECT_TRUE(diag.contains("row 0 of 128 records refused"));
}

TEST_F(GrassTest, VertsInXZBox) {
    Record r[2] = {};
    r[0].x = -2;
    r[1].x = -3;
    EXPECT_FALSE(Grass_VertsInXZBox(0, 0, 1, 1, r, 2)) << "both left of the box";
    // Neither point is inside the box now, but they lie on different sides, so the strip between
    // them may pass through it. Points are rejected when they share an outer side, and an empty
    // set never meets the box.
    r[1].x = 2;
    r[1].z = 0.5f;
    EXPECT_TRUE(Grass_VertsInXZBox(0, 0, 1, 1, r, 2)) << "on opposite sides";
    EXPECT_FALSE(Grass_VertsInXZBox(0, 0, 1, 1, r, 0));
}

// ---- rendering --------------------------------------------------------------------------------------

class GrassRenderTest : public GrassTest {
protected:
    void SetUp() override {
        GrassTest::SetUp();
        cam = CA_spCreateCamera();
        fb = FB_spCreateFrameBuffer();
        vp = VM_spCreateViewport();
        ctx = RC_spCreateRenderCtx(cam, fb, vp);
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx;
        params = {};
        params.fTextureLength = 1.0f;
        params.afAlphaScale[0] = params.afAlphaScale[1] = 1.0f;
        params.fGrassHeight = 0.5f;
        // The renderer is handed the fixture's own parameters, so TearDown sets the pointer back
        // to null.
        SD_vShaderObject_Grass_Type_SetParameters(&params);
        Box(0.0f, 0.0f, 1.0f, 1.0f, 0);
        SH_gspCurrentShadowMgr = &shadow;
    }
    void TearDown() override {
        SH_gspCurrentShadowMgr = nullptr;
        // The context was made from the camera, frame buffer and viewport, so it is released
        // before them.
        SD_vShaderObject_Grass_Type_SetParameters(nullptr);
        RC_vReleaseRenderCtx(ctx);
        VM_vReleaseViewport(vp);
        FB_vReleaseFrameBuffer(fb);
        CA_vReleaseCamera(cam);
        GrassTest::TearDown();
    }
    // The shadow record the grass reads: its rectangle, the grass switch and its texture over an image.
    void Box(float cx, float cz, float hx, float hz, int32_t on) {
        // Static storage: the texture and look-up-table objects hold 32-bit addresses.
        alignas(32) static uint8_t image[256 * 256];
        alignas(32) static uint8_t tlut[512];
        // Each call rebuilds the whole record, so nothing remains from an earlier box. The
        // rectangle reaches the half sizes to either side of the centre.
        std::memset(static_cast<void*>(&shadow), 0, sizeof shadow);
        shadow.Centre[0] = cx;
        shadow.Centre[2] = cz;
        shadow.fHalfWidth = hx;
        shadow.fHalfDepth = hz;
        shadow.iGrassShadow = on;
        shadow.pImage = image;
        // One byte per texel for the 256 x 256 image, and two bytes for each of the 256 palette
        // entries, which gives the 512 bytes of tlut.
        GXInitTexObjCI(&shadow.sTextureRecord.TexObj, image, 256, 256, GX_TF_C8, GX_CLAMP, GX_CLAMP, GX_FALSE,
                       GX_TLUT0);
        GXInitTlutObj(&shadow.sTextureRecord.TlutObj, tlut, GX_TL_RGB5A3, 256);
    }
    // Draws the patch once and returns the arguments of each GXBegin. The other calls of that draw
    // stay in the recorder until the next recording, so tests can look them up afterwards.
    std::vector<std::string> Begins(SD_SShaderObject_Static* o) {
        GXRecorder_Start();
        SD_vShaderObject_Grass_Static_Render(o);
        GXRecorder_Stop();
        std::vector<std::string> out;
        for (const auto& c : GXRecorder_Find("GXBegin")) out.push_back(c.args);
        return out;
    }
    CA_SCamera* cam = nullptr;
    FB_SFrameBuffer* fb = nullptr;
    VM_SViewport* vp = nullptr;
    RC_SRenderCtx* ctx = nullptr;
    SD_SGrassRenderParameters params;
    SH_SShadowMgr shadow;
};

TEST_F(GrassRenderTest, OnlyStripsOfTwoOrMoreAreDrawnWithTheShadowStageWhereTheyMeetTheBox) {
    mgr.iRowsPerPatch = 1;
    Columns({0.2f, 0.7f, 1.2f, 1.7f, 2.2f});
    Boundary(2);
    Boundary(6);
    StartsInGrass(0, 0);
    Data({Inserts({0, 2, 4, 6, 8})});
    SD_SShaderObject_Static* o = BuildPatch();
    // The arguments are the primitive (152 is GX_TRIANGLESTRIP), the vertex format and the vertex
    // count. Each record gives two vertices, so a strip of two records has 4; the lone record at x
    // = 1.2 draws nothing.
    EXPECT_EQ(Begins(o), (std::vector<std::string>{"152, 3, 4", "152, 3, 4"}));
    // SetUp's box reaches from x = -1 to 1 and so meets the first strip, yet both strips use three
    // stages: with the switch off, overlap alone adds no shadow.
    EXPECT_EQ(GXRecorder_Find("GXSetNumTevStages").size(), 2u);
    for (const auto& c : GXRecorder_Find("GXSetNumTevStages")) EXPECT_EQ(c.args, "3") << "shadow flag clear";

    // The box covers x 0 to 1 only: the first strip takes the fourth stage, the second does not.
    Box(0.5f, 0.0f, 0.5f, 0.5f, 1);
    Begins(o);
    bool map3 = false;
    for (const auto& c : GXRecorder_Find("GXLoadTexObj")) map3 = map3 || c.args.ends_with(", " + std::to_string(GX_TEXMAP3));
    EXPECT_TRUE(map3) << "the shadow texture goes into map 3";
    const auto stages = GXRecorder_Find("GXSetNumTevStages");
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_EQ(stages[0].args, "4");
    EXPECT_EQ(stages[1].args, "3");
    // The 1 is GX_DIRECT. The index picks the fifth descriptor call, so this check also depends on
    // the order in which the renderer makes them.
    EXPECT_EQ(GXRecorder_Find("GXSetVtxDesc")[4].args, std::to_string(GX_VA_TEX2) + ", 1")
        << "texture coordinate 2 is always sent";
}

TEST_F(GrassRenderTest, AStripLengthBelowOneStillAdvancesTheWalk) {
    mgr.iRowsPerPatch = 1;
    Columns({0.2f, 0.7f, 1.2f});
    StartsInGrass(0, 0);
    Data({Inserts({0, 2, 4})});
    SD_SShaderObject_Static* o = BuildPatch();
    ASSERT_EQ(o->spGrass->aiCount[0][0], 3);
    // The lengths are changed in the patch itself, since Set would return a copy. Only the forward
    // set is edited, so the expected counts also require the renderer to choose that set for this
    // view.
    o->spGrass->spRecords[0][0][0].cStripLength = 0;
    o->spGrass->spRecords[0][0][1].cStripLength = 2;
    // A length of 0 moves the walk on by one record without drawing. It then reaches record 1,
    // whose two records give 4 vertices.
    EXPECT_EQ(Begins(o), (std::vector<std::string>{"152, 3, 4"}));
    // Only three records exist, so 100 is cut to 3, giving 6 vertices. That uses up the set, and
    // record 1's own length is not looked at again.
    o->spGrass->spRecords[0][0][0].cStripLength = 100;  // past the end: cut to the set
    EXPECT_EQ(Begins(o), (std::vector<std::string>{"152, 3, 6"}));
}

}  // namespace
