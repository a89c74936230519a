#include "graphics/TXRFile.h"
#include "graphics/TexComp.h"
#include "graphics/TextureDXTn.h"
#include "tests/texcomp/TexCompFixture.h"
#include "tools/writers/TxrWriter.h"

using namespace texcomp_test;

namespace {

// Red (c0 = 0xF800, all indices 0) for every block of an 8 x 8 CMPR level.
std::vector<uint8_t> RedCmpr() {
    std::vector<uint8_t> v(32, 0);
    for (int b = 0; b < 4; ++b) v[size_t(b) * 8] = 0xF8;
    return v;
}

class Compositor : public TexCompTest {
protected:
    void SetUp() override {
        TexCompTest::SetUp();
        group = dyn.Create(8, 4096, uint32_t(-1), 16, 0);
        ASSERT_NE(group, nullptr);
        ws.assign(16, 0xC8C8C8FFu);  // alpha 255, grey 200 (bytes a r g b read in order below)
        for (auto& p : ws) {
            auto* b = reinterpret_cast<uint8_t*>(&p);
            b[0] = 255, b[1] = 200, b[2] = 200, b[3] = 200;
        }
        comp = new TexComp(Allocator::currentAlloc, &dyn, group, 4, 4, ws.data(), 1);
    }
    void TearDown() override {
        delete comp;
        dyn.Free(group);
        TexCompTest::TearDown();
    }
    uint8_t Ws(int i, int c) const { return reinterpret_cast<const uint8_t*>(ws.data())[i * 4 + c]; }

    DynTex dyn{Allocator::currentAlloc, 2048};
    DynTexGroupT* group = nullptr;
    std::vector<uint32_t> ws;
    TexComp* comp = nullptr;
};

TEST_F(Compositor, RawListCountsOnlyTexturesThatGetAnEntry) {
    Source src;
    src.Add(Tex("pair", 14, 8, 8, {0}, -1, kTXFlagPaired));
    src.Add(Tex("pair", 0, 8, 8, {0}));
    src.Add(Tex("solo", 14, 8, 8, {0}));
    src.Add(Tex("nopal", 9, 8, 8, {0}));
    src.Add(Tex("rgb", 4, 4, 4, {0}));
    src.Add(Tex("widow", 14, 8, 8, {0}, -1, kTXFlagPaired));
    std::vector<uint8_t> zero(64, 0);
    for (auto& t : src.textures) ASSERT_GE(dyn.AddTexture(group, &t, nullptr, zero.data(), nullptr, nullptr, 0), 0);
    int32_t count = -1;
    RawTexture** list = comp->CreateRawTextureList(count);
    ASSERT_EQ(count, 2);
    EXPECT_NE(dynamic_cast<TextureDXT1I4*>(list[0]), nullptr);
    EXPECT_TRUE(list[1]->name.IsEquals(Id("solo")));
    EXPECT_TRUE(diag.contains("\"nopal\" has no 256-entry CLUT"));
    EXPECT_TRUE(diag.contains("\"widow\" lacks its alpha map"));
    for (int i = 0; i < count; ++i) delete list[i];
    RawTexture_Free(list);
    // Each use stamps its texture.
    EXPECT_GT(group->useCounter, 0u);
    EXPECT_LT(group->entries[0].lastUse, group->entries[2].lastUse);
}

TEST_F(Compositor, AnEmptyGroupGivesNoList) {
    int32_t count = 7;
    EXPECT_EQ(comp->CreateRawTextureList(count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(Compositor, LoadListSkipsHeldIdsAndRefusesMoreThan140) {
    Source src;
    src.Add(Tex("held", 14, 8, 8, {0}));
    ASSERT_EQ(dyn.AddTexture(group, &src.textures[0], nullptr, nullptr, nullptr, nullptr, 0), 0);
    HashString ids[141];
    for (int i = 0; i < 141; ++i) ids[i] = Id(std::string("x").append(std::to_string(i)).c_str());
    ids[1] = Id("HELD");
    comp->LoadList(3, ids);
    EXPECT_EQ(comp->LoadListCount(), 2);
    EXPECT_TRUE(comp->LoadListId(1).IsEquals(Id("x2")));
    comp->LoadList(141, ids);
    EXPECT_EQ(comp->LoadListCount(), 0);
    EXPECT_TRUE(diag.contains("141 IDs refused"));
}

TEST_F(Compositor, EvictionTakesTheOldestAndStopsOnceThereIsRoom) {
    // 4096 bytes: four 1024-byte textures (32 x 64 CMPR) fill the group.
    Source src;
    for (const char* n : {"a", "b", "c", "d", "new"}) src.Add(Tex(n, 14, 32, 64, {0}));
    for (int i = 0; i < 4; ++i) ASSERT_EQ(dyn.AddTexture(group, &src.textures[i], nullptr, nullptr, nullptr, nullptr, 0), i);
    group->entries[0].lastUse = 7;  // a
    group->entries[1].lastUse = 2;  // b: oldest
    group->entries[2].lastUse = 5;  // c
    group->entries[3].lastUse = 9;  // d
    comp->SetTextureLoadInfo(&src.group, -1, 0, 0);
    HashString want = Id("new");
    comp->LoadList(1, &want);
    comp->BeginLoad();
    EXPECT_EQ(dyn.GetNumTextures(group), 3);
    EXPECT_FALSE(dyn.Has(group, Id("b")));
    EXPECT_TRUE(dyn.Has(group, Id("c")));
    EXPECT_EQ(group->used, 3072u);
    EXPECT_EQ(dyn.LoadListCount(), 1);
}

TEST_F(Compositor, EvictingAnIdTheSourceLacksCountsTheEntrysOwnSpace) {
    Source src;
    src.Add(Tex("new", 14, 32, 64, {0}));
    Source other;
    for (const char* n : {"gone", "keep"}) other.Add(Tex(n, 14, 32, 64, {0}));
    group->capacity = 2048;
    ASSERT_EQ(dyn.AddTexture(group, &other.textures[0], nullptr, nullptr, nullptr, nullptr, 0), 0);
    ASSERT_EQ(dyn.AddTexture(group, &other.textures[1], nullptr, nullptr, nullptr, nullptr, 0), 1);
    group->entries[1].lastUse = 4;
    comp->SetTextureLoadInfo(&src.group, -1, 0, 0);
    HashString want = Id("new");
    comp->LoadList(1, &want);
    comp->BeginLoad();
    EXPECT_FALSE(dyn.Has(group, Id("gone")));
    EXPECT_TRUE(dyn.Has(group, Id("keep")));
}

// ---- Rule files ---------------------------------------------------------------------------------------

TXRFile* Read(const txrw::File& f, std::vector<uint8_t>& bytes) {
    bytes = txrw::WriteTxr(f);
    auto* file = new TXRFile();
    EXPECT_NE(file->ReadFromStream(reinterpret_cast<char*>(bytes.data()), uint32_t(bytes.size())), nullptr);
    return file;
}

TEST(TxrRead, TypeByteFiveConsumesNothingAndCountsAreChecked) {
    UpOnce();
    DiagCapture diag;
    txrw::File f;
    f.name = "face";
    f.records.push_back(txrw::TexRule{"skin", {{"pale", "mrhskin1"}, {"dark", "EMPTY"}}});
    f.records.push_back(txrw::TypeByte{5});
    f.records.push_back(txrw::TintRule{"t", 2, "skin", {1, 0, 0, 0, 1, 0, 0, 0, 1}, ""});
    std::vector<uint8_t> bytes = txrw::WriteTxr(f);
    TXRFile file;
    char* end = file.ReadFromStream(reinterpret_cast<char*>(bytes.data()), uint32_t(bytes.size()));
    EXPECT_EQ(end, reinterpret_cast<char*>(bytes.data() + bytes.size()));
    EXPECT_EQ(file.texState.count, 1);
    EXPECT_EQ(file.ruleCount, 1);
    EXPECT_EQ(file.GetTotalNumTexturesInFile(), 2);
    EXPECT_STREQ(file.GetNthTotalTextureName(1), "EMPTY");
    EXPECT_EQ(file.GetNthActiveTextureName(1), nullptr);

    struct Case {
        const char* what;
        size_t cut;
        int32_t tex, rules;
    } cases[] = {{"truncated", 10, -1, -1}, {"short header", bytes.size() - 1, -1, -1},
                 {"huge count", 0, 0x7FFFFFFF, -1}, {"more tex rules than announced", 0, 0, -1}};
    for (const Case& c : cases) {
        txrw::File g = f;
        g.texCountOverride = c.tex;
        g.ruleCountOverride = c.rules;
        std::vector<uint8_t> b = txrw::WriteTxr(g);
        if (c.cut) b.resize(std::string(c.what) == "truncated" ? c.cut : b.size() - 1);
        TXRFile bad;
        EXPECT_EQ(bad.ReadFromStream(reinterpret_cast<char*>(b.data()), uint32_t(b.size())), nullptr) << c.what;
        EXPECT_EQ(bad.texState.count, 0) << c.what;
        EXPECT_EQ(bad.ruleCount, 0) << c.what;
    }
    EXPECT_TRUE(diag.contains("refused"));

    std::vector<uint8_t> txu = txrw::WriteTxu("set", {{"a", "b"}, {"c", "d"}});
    TXUFile set;
    EXPECT_EQ(set.ReadFromStream(reinterpret_cast<char*>(txu.data()), uint32_t(txu.size())),
              reinterpret_cast<char*>(txu.data() + txu.size()));
    EXPECT_EQ(set.count, 2);
    EXPECT_STREQ(set.entries[1].second, "d");
    EXPECT_EQ(set.ReadFromStream(reinterpret_cast<char*>(txu.data()), uint32_t(txu.size() - 1)), nullptr);
}

TEST(TxrState, VariablesAndStateBytes) {
    UpOnce();
    txrw::File f;
    f.records.push_back(txrw::TexRule{"hair", {{"a", "t0"}, {"b", "t1"}, {"c", "t2"}, {"d", "t3"}}});
    txrw::SliderRule s{"r", "width", {{0.0f, "thin", {}, {}}, {1.0f, "wide", {}, {}}}};
    f.records.push_back(s);
    std::vector<uint8_t> bytes;
    TXRFile* file = Read(f, bytes);
    EXPECT_TRUE(file->SetVariable("HAIR", -3));
    EXPECT_EQ(file->GetCurrentState("hair"), 0);
    EXPECT_TRUE(file->SetVariable("hair", 9));
    EXPECT_EQ(file->GetCurrentState("hair"), 3);
    EXPECT_EQ(file->SetTEXState("B"), 1);
    EXPECT_EQ(file->SetTEXState("b"), 0);
    EXPECT_EQ(file->SetSliderStates("wide"), 1);
    unsigned char out[4] = {};
    struct {
        float value;
        unsigned char byte;
    } rounding[] = {{0.5f, 128}, {1.2f, 255}, {-0.5f, 0}, {0.0f, 0}, {1.0f, 255}};
    for (auto& r : rounding) {
        file->SetSliderValue("width", r.value);
        EXPECT_EQ(file->WriteSliderState(out, 0), 1);
        EXPECT_EQ(out[0], r.byte) << r.value;
    }
    unsigned char in = 255;
    file->ReadSliderState(&in);
    float v = 0;
    EXPECT_TRUE(file->GetSliderValue("WIDTH", v));
    EXPECT_EQ(v, 1.0f);
    unsigned char tex = 200;
    file->ReadTEXState(&tex);
    EXPECT_EQ(file->WriteTEXState(out, 0), 1);
    EXPECT_EQ(out[0], 3);
    delete file;
}

TEST(TxrRename, FirstOccurrenceOnlyAndNeverPastTheField) {
    UpOnce();
    txrw::File f;
    f.records.push_back(txrw::TexRule{"mrhskin", {{"a", "x"}}});
    txrw::BlendRule b{"b", "mrhskin", "mrhpale", 0, 0, 0, 1, 1, 0, {{1, 0, 0, 1, 1, "mrhskinmrh"}}};
    f.records.push_back(b);
    f.records.push_back(txrw::TintRule{"t", 0, "abcdefghijklmnopqmrh", {}, "none"});
    std::vector<uint8_t> bytes;
    TXRFile* file = Read(f, bytes);
    file->ChangeNamesByPattern("mrh", "frh");
    EXPECT_STREQ(file->texState.rules[0]->name, "frhskin");
    auto* blend = static_cast<TXRBlendRule*>(file->rules[0]);
    EXPECT_EQ(std::string(blend->layers[0].name), "frhskinmrh");
    EXPECT_STREQ(blend->conditionState, "frhpale");
    EXPECT_STREQ(blend->conditionVariable, "mrhskin");  // the condition variable is not renamed
    auto* tint = static_cast<TXRTintRule*>(file->rules[1]);
    EXPECT_STREQ(tint->mask, "none");
    // A replacement longer than the room left stops at the field's end.
    EXPECT_EQ(std::string(tint->target, 20), "abcdefghijklmnopqfrh");
    file->ChangeNamesByPattern("qfrh", "LONGER");
    EXPECT_EQ(std::string(tint->target, 20), "abcdefghijklmnopLONG");
    EXPECT_EQ(std::string(blend->layers[0].name), "frhskinmrh");
    delete file;
}

TEST_F(Compositor, SliderEndsGiveTheKeysOwnParameters) {
    txrw::File f;
    txrw::TintRule dark{"k0", 2, "CURRENT", {0, 0, 0, 1, 0, 0, 0, 0, 0}, ""};
    txrw::TintRule full{"k1", 2, "CURRENT", {1, 1, 1, 1, 0, 0, 0, 0, 0}, ""};
    txrw::TintRule extra{"x", 2, "CURRENT", {0, 0, 0, 0, 0, 0, 0, 0, 0}, ""};
    txrw::SliderRule s{"s", "tone", {{0.2f, "lo", {dark, extra}, {}}, {0.6f, "hi", {full}, {}}}};
    f.records.push_back(s);
    std::vector<uint8_t> bytes;
    TXRFile* file = Read(f, bytes);
    struct {
        float value;
        uint8_t grey;
    } cases[] = {{0.0f, 0}, {0.2f, 0}, {0.6f, 200}, {5.0f, 200}, {0.4f, 100}};
    for (auto& c : cases) {
        for (size_t i = 0; i < 64; ++i) reinterpret_cast<uint8_t*>(ws.data())[i] = i % 4 ? 200 : 255;
        file->SetSliderValue("tone", c.value);
        file->RunRule(comp);
        EXPECT_EQ(Ws(5, 1), c.grey) << c.value;
        EXPECT_EQ(Ws(5, 0), 255) << c.value;
    }
    delete file;
}

TEST_F(Compositor, ABlendWithAnEmptyLayerDoesNothingAndRectanglesAreClipped) {
    Source src;
    src.Add(Tex("red", 14, 8, 8, {0}));
    std::vector<uint8_t> red = RedCmpr();
    ASSERT_EQ(dyn.AddTexture(group, &src.textures[0], nullptr, red.data(), nullptr, nullptr, 0), 0);
    std::vector<uint32_t> big(64);
    delete comp;
    comp = new TexComp(Allocator::currentAlloc, &dyn, group, 8, 8, big.data(), 1);
    txrw::File f;
    f.records.push_back(txrw::TexRule{"paint", {{"on", "red"}, {"off", "EMPTY"}}});
    f.records.push_back(txrw::BlendRule{"b", "", "", 0, -0.5f, -1, 1.5f, 2, 0,
                                        {{0, 0, 0, 1, 1, "CURRENT"}, {1, -1, 0, 3, 1, "paint"}}});
    std::vector<uint8_t> bytes;
    TXRFile* file = Read(f, bytes);
    auto* px = reinterpret_cast<uint8_t*>(big.data());
    file->SetVariable("paint", 1);
    file->RunRule(comp);
    for (int i = 0; i < 64 * 4; ++i) ASSERT_EQ(px[i], 0) << i;
    file->SetVariable("paint", 0);
    file->RunRule(comp);
    for (int p = 0; p < 64; ++p) {
        ASSERT_EQ(px[p * 4 + 0], 255) << p;
        ASSERT_EQ(px[p * 4 + 1], 255) << p;
        ASSERT_EQ(px[p * 4 + 2], 0) << p;
    }
    delete file;
}

}  // namespace
