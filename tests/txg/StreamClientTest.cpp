// Texture and font chunks reach their clients through the data-stream loader.
#include "graphics/Font.h"
#include "graphics/TextureGroupManager.h"
#include "tests/stream/StreamTestSupport.h"
#include "tools/writers/FontWriter.h"
#include "tools/writers/TextureGroupWriter.h"

namespace {

using namespace stream_test;

struct TxgClients : LoaderFixture {};

HashString HashStringOf(const char* s) {
    HashString h;
    h.Set(s);
    return h;
}

TEST_F(TxgClients, TextureAndFontChunksReachTheirClients) {
    TG_vInitModule();
    TG_vRegisterStreamClients();
    FO_vInitModule();
    ASSERT_EQ(gNumLoadChunkCallbacks, 6);
    EXPECT_EQ(gLoadChunkCallbackList[5].chunkId, kFOChunkId);
    const uint32_t ids[] = {FourCC("txfh"), FourCC("txfu"), FourCC("txfc"), FourCC("txfg"), FourCC("txfd")};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(gLoadChunkCallbackList[i].chunkId, ids[i]);

    txgw::Group g;
    txgw::AddTexture(g, "Flag", gxtex::kI8, 8, 4, {std::vector<gxtex::Rgba>(32, {9, 9, 9, 9})});
    const Bytes block = txgw::WriteBlock(g);
    fontw::Font f;
    f.glyphs.push_back({'x', 2, 2, 0, 0, 3, 0, 0});
    f.texWidth = f.texHeight = 8;
    const Bytes font = fontw::WriteFont(f);
    Block b;
    b.shdr(FourCC("txfd"), 3, 1, uint32_t(block.size())).sdat(block);
    b.shdr(kFOChunkId, 0x81, 1, uint32_t(font.size())).sdat(font);
    b.fill();
    parse({b.full()});
    EXPECT_TRUE(got.empty());

    TX_STextureGroup* group;
    TX_STextureGroupTexture* texture;
    EXPECT_EQ(TG_iFindTextureGroupAndTexture(HashStringOf("flag"), &group, &texture, 0, 0), 299);
    ASSERT_NE(FO_spGetFont(1), nullptr);
    EXPECT_NE(FO_spGetFont(1)->spGlyphByCode[uint8_t('x')], nullptr);

    TG_vUnregisterStreamClients();
    EXPECT_EQ(gNumLoadChunkCallbacks, 1);
    FO_vCloseModule();
    TG_vCloseModule();
}

}  // namespace
