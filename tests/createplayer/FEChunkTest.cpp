// The front end's small stream clients: texture-manager chunks (templates, palette, logo textures,
// slots), the viewer's lighting chunk and the soundtrack titles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "course/DynObj.h"
#include "course/TerrainLighting.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FEEraModeBall.h"
#include "createplayer/FEObj.h"
#include "createplayer/FETextureMgr.h"
#include "graphics/TextureGroup.h"
#include "graphics/TextureGroupManager.h"
#include "platform/base/FourCC.h"
#include "platform/gx/TexCodec.h"
#include "tests/anim/AnimFixture.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/FEViewerWriter.h"
#include "tools/writers/TextureGroupWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Puts the stream header and its payload in one Anim_Alloc block, with the payload directly behind
// the header. The extra byte keeps the data pointer inside the block even when the payload is
// empty. The tests pass the result straight to a stream callback and do not free it themselves.
TStreamData* Chunk(uint32_t id, uint32_t subId, const Bytes& data) {
    auto* r = static_cast<TStreamData*>(Anim_Alloc(uint32_t(sizeof(TStreamData) + data.size() + 1)));
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    auto* payload = reinterpret_cast<uint8_t*>(r + 1);
    if (!data.empty()) std::memcpy(payload, data.data(), data.size());
    r->data = payload;
    r->chunkId = id;
    r->subId = subId;
    r->dataSize = uint32_t(data.size());
    return r;
}

// A group of n 8 x 8 I8 logo templates; template i is filled with the byte i + 1.
Bytes Templates(int n, uint32_t side = 8) {
    // Fills start at 1, so a written template can be told from a block of zeros, and neighbouring
    // templates differ. The byte would wrap to 0 at template 255; the largest group built here has
    // 92.
    txgw::Group g;
    for (int i = 0; i < n; ++i) {
        const uint8_t v = uint8_t(i + 1);
        txgw::AddTexture(g, "logo" + std::to_string(i), gxtex::kI8, side, side,
                         {std::vector<gxtex::Rgba>(side * side, {v, v, v, 255})});
    }
    return txgw::WriteBlock(g);
}

class FEChunkTest : public ::testing::Test {
protected:
    void SetUp() override {
        AnimSetUpOnce();
        // Taken before the modules start, so whatever they allocate counts against the comparison
        // in TearDown.
        before = arena_watch::BytesInUse();
        TG_vInitModule();
        FEtm_InitFETextureMgr();
    }
    void TearDown() override {
        // Closes run in the reverse order of SetUp, and the byte count is compared only after both
        // have released their memory.
        FEtm_CloseFETextureMgr();
        TG_vCloseModule();
        EXPECT_EQ(arena_watch::BytesInUse(), before) << "the close gives back every block and group";
    }
    int64_t before = 0;
};

TEST_F(FEChunkTest, TemplatesLandInTheBlockBySetAndIndexWhateverTheSubIdsHundredThousands) {
    // Both ids end in 10005 and differ only by 300,000, so each must fill the same images.
    for (uint32_t subId : {10005u, 310005u}) {
        SCOPED_TRACE(subId);
        FEtm_vStreamCallback(Chunk(FourCC("txf2"), subId, Templates(3)));
        ASSERT_NE(gTattooDataStruct, nullptr);
        const uint8_t* t2 = FEtm_GetTattooTemplateData(0, 2);
        ASSERT_NE(t2, nullptr);
        // The images begin 1,024 bytes into the block and lie 4,096 apart, so image 2 starts at
        // byte 9,216.
        EXPECT_EQ(t2 - gTattooDataStruct, 1024 + 2 * 4096);
        // The I8 texel is the grey level the writer encoded.
        EXPECT_EQ(t2[0], FEtm_GetTattooTemplateData(0, 2)[63]);
        // Template 2 was filled with 3 and template 1 with 2, so equal bytes would mean one image
        // landed on the other.
        EXPECT_NE(t2[0], FEtm_GetTattooTemplateData(0, 1)[0]);
        // Wipes the images so that the second id cannot pass on what the first one left behind.
        std::memset(gTattooDataStruct, 0, kFETattooBlockSize);
    }
    // Set 1 starts at image 45.
    EXPECT_EQ(FEtm_GetTattooTemplateData(1, 0), FEtm_GetTattooTemplateData(0, 45));
    // Image 89 is the last of the 90. Sets are 45 images apart, so set 1 index 45 works out as
    // image 90 and gets null, as does a negative index.
    EXPECT_EQ(FEtm_GetTattooTemplateData(0, 89) - gTattooDataStruct, 1024 + 89 * 4096);
    EXPECT_EQ(FEtm_GetTattooTemplateData(0, 90), nullptr) << "past the block";
    EXPECT_EQ(FEtm_GetTattooTemplateData(1, 45), nullptr) << "image 90 lies past the block";
    EXPECT_EQ(FEtm_GetTattooTemplateData(0, -1), nullptr);
}

TEST_F(FEChunkTest, TemplatesArePastTheBlockNeverWritten) {
    DiagCapture diag;
    // 92 templates: only 90 have room. A 128 x 64 template (8,192 bytes) is cut to its 4,096.
    FEtm_vStreamCallback(Chunk(FourCC("txf2"), 10005, Templates(92)));
    ASSERT_NE(gTattooDataStruct, nullptr);
    // Template 89 carries the byte 90, so a nonzero value shows that the last image with room was
    // still written although the group was too long.
    EXPECT_NE(FEtm_GetTattooTemplateData(0, 89)[0], 0);
    EXPECT_FALSE(diag.lines().empty());
    // Without this the next check would pass on the message from the 92 templates.
    diag.clear();
    // A side of 128 gives a 128 x 128 I8 image of 16,384 bytes, four times the room of one image.
    FEtm_vStreamCallback(Chunk(FourCC("txf2"), 10005, Templates(1, 128)));
    EXPECT_FALSE(diag.lines().empty());
}

TEST_F(FEChunkTest, SlotsAreFreedByTheCloseAndSecondLogoGroupsReplaceTheFirst) {
    DiagCapture diag;
    FEtm_vStreamCallback(Chunk(FourCC("txf2"), 1, Templates(1)));
    // The index is one past the highest slot filled, so slot 1 gives 2.
    EXPECT_EQ(FE_currMaxIndex, 2) << "filling slot 1 lets the close free slots 0 and 1";
    EXPECT_EQ(gFETextureSlotHasData[1], 1);
    FEtm_vStreamCallback(Chunk(FourCC("txf2"), 1, Templates(2)));  // replaces, freeing the first
    FEtm_vStreamCallback(Chunk(FourCC("txf2"), 7, Templates(1)));   // no slot: freed with a diagnostic
    EXPECT_FALSE(diag.lines().empty());
    FEtm_vStreamCallback(Chunk(FourCC("txf2"), 10002, Templates(1)));
    TX_STextureGroup* first = ptgLogo1TattooTexGroup;
    ASSERT_NE(first, nullptr);
    FEtm_vStreamCallback(Chunk(FourCC("txf2"), 10002, Templates(2)));
    ASSERT_NE(ptgLogo1TattooTexGroup, nullptr);
    // The texture count tells the groups apart; comparing pointers would not, since a freed
    // address can be handed out again.
    EXPECT_EQ(ptgLogo1TattooTexGroup->textureCount, 2);
    // The leak check of TearDown sees whether the first group went.
}

TEST_F(FEChunkTest, ThePaletteGoesToTheStartOfTheBlock) {
    txgw::Group p;
    // The texels all use the red entry; blue is there only to give the palette a second entry to
    // check.
    txgw::AddTexture(p, "pal", gxtex::kC8, 8, 4, {std::vector<gxtex::Rgba>(32, {1, 0, 0, 255})}, 0,
                     {{255, 0, 0, 255}, {0, 0, 255, 255}}, gxtex::kTlutRGB5A3);
    FEtm_vStreamCallback(Chunk(FourCC("txf2"), 10006, txgw::WriteBlock(p)));
    ASSERT_NE(gTattooDataStruct, nullptr);
    // Two RGB5A3 entries: opaque red and opaque blue.
    EXPECT_EQ(gTattooDataStruct[0], 0xFC);
    // An opaque RGB5A3 colour has its top bit set, then five bits each of red, green and blue. Red
    // is therefore 0xFC00, stored high byte first.
    EXPECT_EQ(gTattooDataStruct[1], 0x00);
    // Blue is 0x801F: the opaque bit, ten zero bits, then five ones.
    EXPECT_EQ(gTattooDataStruct[2], 0x80);
    EXPECT_EQ(gTattooDataStruct[3], 0x1F);
}

// ---- the soundtrack and the lighting -----------------------------------------------------------------

TEST(FESoundtrackTest, TitlesAreCopiedUpTo23AndTheRestCleared) {
    // A plain test has no fixture to do this, and Chunk needs the animation allocator.
    AnimSetUpOnce();
    struct Case {
        size_t titles;
        int32_t count;
    };
    // The cases are a full list, a short one, one of 25 that must stop at 23, and an empty one.
    for (const Case c : {Case{23, 23}, Case{2, 2}, Case{25, 23}, Case{0, 0}}) {
        SCOPED_TRACE(c.titles);
        // A nonzero fill means that the zeros checked below must have been written by the loader.
        std::memset(QVTunzInfo, 0xEE, sizeof QVTunzInfo);
        std::vector<std::string> titles = fev::SampleTunzTitles();
        // Cuts the sample list down, or pads it with "Extra", to the length of the case.
        titles.resize(c.titles, "Extra");
        DiagCapture quiet;
        UI_vQVTunzLoadfromStream(Chunk(FourCC("TUNZ"), 0, fev::WriteTunz(titles)));
        EXPECT_EQ(QVTunzMgr.trackCount, c.count);
        // Title records are 32 bytes long, so the second title starts at byte 32 and exists only
        // from a count of 2.
        if (c.count > 1) {
            EXPECT_STREQ(reinterpret_cast<const char*>(QVTunzInfo + 32), titles[1].c_str());
        }
        // With 2 titles the first cleared byte checked is 64; with none it is byte 0. A full list
        // leaves no record to check.
        if (c.count < 23) {
            EXPECT_EQ(QVTunzInfo[32 * c.count], 0) << "records past the chunk are zero";
            EXPECT_EQ(QVTunzInfo[sizeof QVTunzInfo - 1], 0);
        }
    }
}

TEST(FELightingTest, LittleEndianLightsFillTheRecordAndShortChunksAreRefused) {
    AnimSetUpOnce();
    std::vector<fev::Light> lights = fev::SampleLights();
    // Two lights leave records 2 and 3 for the zero checks below.
    lights.resize(2);
    FE_lite_vStreamCallback(Chunk(FourCC("LITE"), 0, fev::WriteLite(lights, {7, 8, 9})));
    EXPECT_EQ(gFELiteCount, 2);
    EXPECT_EQ(uint32_t(gFELiteData.uiCount), 2u);
    EXPECT_EQ(gFELiteData.aRecords[0].ucType, 2);
    EXPECT_FLOAT_EQ(float(gFELiteData.aRecords[0].Colour[0]), 0.9f);
    EXPECT_FLOAT_EQ(float(gFELiteData.aRecords[1].Direction[2]), 0.7f);
    EXPECT_EQ(float(gFELiteData.aRecords[2].Colour[0]), 0.0f) << "missing lights are zero";
    EXPECT_EQ(gFELiteData.aRecords[3].ucType, 0);

    Bytes cut = fev::WriteLite(fev::SampleLights());
    // Leaves 160 bytes: 16 ahead of the lights, then three records of 48, so the chunk ends before
    // the lights it announces.
    cut.resize(16 + 48 * 3);
    DiagCapture diag;
    FE_lite_vStreamCallback(Chunk(FourCC("LITE"), 0, cut));
    EXPECT_FALSE(diag.lines().empty());
    // The 2 is left over from the first chunk, so this check depends on that load having come
    // earlier.
    EXPECT_EQ(gFELiteCount, 2) << "the refused chunk changes nothing";
    // Eight bytes do not even reach the 16 that come before the lights.
    FE_lite_vStreamCallback(Chunk(FourCC("LITE"), 0, Bytes(8, 0)));
    EXPECT_EQ(gFELiteCount, 2);
}

}  // namespace

// ---- the front-end ball's logos -----------------------------------------------------------------------

namespace {

class FEBallLogoTest : public FEChunkTest {
protected:
    void SetUp() override {
        // The base must come first: it takes the memory baseline and starts the texture modules
        // used below.
        FEChunkTest::SetUp();
        FEObj_InitModule();
        // The ball-logo group: the two era logos and an ordinary logo, 8 x 8 I8 of one level.
        txgw::Group balls;
        // The order fixes the indices the tests use: 79 is texture 0, 81 is texture 1 and 3 is
        // texture 2. The grey level is the row number, well apart from the model's 200.
        for (int32_t row : {79, 81, 3})
            txgw::AddTexture(balls, gDynObj_BallTexNames[row], gxtex::kI8, 8, 8,
                             {std::vector<gxtex::Rgba>(64, {uint8_t(row), uint8_t(row), uint8_t(row), 255})});
        ballBlock = txgw::WriteBlock(balls);
        gFEObj_BallTexGroup = TX_spDownloadDirectData(Allocator::currentAlloc, ballBlock.data(),
                                                      uint32_t(ballBlock.size()), nullptr, 0);
        ASSERT_NE(gFEObj_BallTexGroup, nullptr);
        // The ball model's "logoqv": 16 x 16 with two levels, so only the logo's one level of 64 bytes
        // may be copied over it.
        txgw::Group model;
        txgw::AddTexture(model, "logoqv", gxtex::kI8, 16, 16,
                         {std::vector<gxtex::Rgba>(256, {200, 200, 200, 255}),
                          std::vector<gxtex::Rgba>(64, {200, 200, 200, 255})});
        modelBlock = txgw::WriteBlock(model);
        TX_STextureGroup* g = TX_spDownloadDirectData(Allocator::currentAlloc, modelBlock.data(),
                                                      uint32_t(modelBlock.size()), nullptr, 0);
        ASSERT_NE(g, nullptr);
        modelSlot = TG_iAddTextureGroup(g);
        ASSERT_GE(modelSlot, 0);
    }
    void TearDown() override {
        FEEraModeBallMgr()->loadRequested = 0;
        // Neither texture group is freed by hand, so the closes have to release them before the
        // base compares the byte count.
        FEObj_CloseModule();
        FEChunkTest::TearDown();
    }
    std::string NameAt(uint32_t i) const {
        // Room for 16 characters and a terminator.
        char n[17] = {};
        gFEObj_BallTexGroup->textures[i].id.ToString(n, sizeof n);
        return n;
    }
    Bytes ballBlock, modelBlock;
    int32_t modelSlot = -1;
};

TEST_F(FEBallLogoTest, TheEraLogosSwapTheirNamesOncePerChange) {
    const std::string n79 = gDynObj_BallTexNames[79], n81 = gDynObj_BallTexNames[81];
    FEObj_UploadBallLogoTexture(n81.c_str());
    EXPECT_EQ(NameAt(0), n81) << "the ball model's reference now shows the other logo";
    EXPECT_EQ(NameAt(1), n79);
    EXPECT_EQ(bBrownStichedTexture, 0);
    EXPECT_EQ(FEEraModeBallMgr()->wantedId, uint32_t(DynObj_GetEraGolfBallId(81) + 20100));
    // A swap on every call would put logo 79 back at index 0 here.
    FEObj_UploadBallLogoTexture(n81.c_str());
    EXPECT_EQ(NameAt(0), n81) << "asking for logo 81 again swaps nothing";
    FEObj_UploadBallLogoTexture(n79.c_str());
    EXPECT_EQ(NameAt(0), n79);
    EXPECT_EQ(bBrownStichedTexture, 1);
}

TEST_F(FEBallLogoTest, AnOrdinaryLogoIsCopiedOnlyAsFarAsBothTexturesReach) {
    TX_STextureGroup* model = TG_spGetTextureGroup(modelSlot);
    ASSERT_NE(model, nullptr);
    const uint8_t* level0 = model->texelData + uint32_t(model->textures[0].mips[0].offset);
    const uint8_t* level1 = model->texelData + uint32_t(model->textures[0].mips[1].offset);
    // The model's level is 200 throughout, so its last byte, 255 of 0 to 255, also stands for what
    // byte 0 held before the copy.
    const uint8_t before0 = level0[255], before1 = level1[0];
    FEObj_UploadBallLogoTexture(gDynObj_BallTexNames[3]);
    EXPECT_EQ(gFEObjDrawLogo, 1);
    // Texture 2 of the ball group is row 3, the ordinary logo asked for.
    EXPECT_EQ(level0[0], gFEObj_BallTexGroup->texelData[uint32_t(gFEObj_BallTexGroup->textures[2].mips[0].offset)]);
    EXPECT_NE(level0[0], before0) << "the logo's level went over the model's";
    EXPECT_EQ(level0[255], before0) << "no more than the logo's 64 bytes";
    EXPECT_EQ(level1[0], before1) << "a level the logo lacks is left alone";
    FEObj_UploadBallLogoTexture("");
    EXPECT_EQ(gFEObjDrawLogo, 0) << "an empty name hides the logo";
}

}  // namespace
