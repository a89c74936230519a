// The text cache: packing by the three sides, the texture limits, 180 elements, overwriting by state and
// recency, the last resort, ageing, sharing through text handles, a freed text shown again without
// rendering, the resize on a game-mode change, the bitmap fallback and freed texts giving their memory
// back to a full runtime heap; and the UTF-8 conversion.
#include <cstring>
#include <vector>

#include "tests/support/DiagCapture.h"
#include "tests/uidraw/UiDrawFixture.h"
#include "uiruntime/ZifCIH.h"
#include "uiruntime/ZifDrawText.h"

namespace {

class TextCache : public UiDrawTest {
protected:
    void SetUp() override {
        UiDrawTest::SetUp();
        ff->SetGameMode(2);
        ASSERT_EQ(TEXTURE_CACHE_WIDTH, 512);
        ASSERT_EQ(TEXTURE_CACHE_HEIGHT, 256);
        cache = &ff->mTextCache;
    }
    // A new element of a given size for a text of its own (not yet placed).
    ZifTextCacheElem* Elem(int32_t w, int32_t h) {
        ZifShareTextData* s = ZifShareTextData::Create();
        const std::string text = std::string("t") + std::to_string(serial++);
        s->SetText(text.c_str());
        ZifTextCacheElem* e = cache->FindOrMakeElement(s);
        s->Release();  // the element holds it
        e->width = w;
        e->height = h;
        return e;
    }
    ZifTextCacheElem* Placed(int32_t w, int32_t h) {
        ZifTextCacheElem* e = Elem(w, h);
        EXPECT_TRUE(cache->FindSpotForText(e));
        return e;
    }
    bool Listed(const ZifTextCacheElem* e) const {
        for (ZifTextCacheElem* x = cache->head(); x != nullptr; x = x->next)
            if (x == e) return true;
        return false;
    }
    ZifTextCacheManager* cache = nullptr;
    int serial = 0;
};

TEST_F(TextCache, FirstSpotThenRightNeighbourThenTheRowBelow) {
    ZifTextCacheElem* a = Placed(101, 20);
    EXPECT_EQ(a->x, 2);
    EXPECT_EQ(a->y, 1);
    EXPECT_EQ(a->state, 3);
    ZifTextCacheElem* b = Placed(50, 20);
    EXPECT_EQ(b->x, 104);  // 2 + 101 + 2 = 105, rounded down to even
    EXPECT_EQ(b->y, 1);
    ZifTextCacheElem* c = Placed(400, 10);
    EXPECT_EQ(c->x, 2);
    EXPECT_EQ(c->y, 22);
    ZifTextCacheElem* d = Placed(60, 10);  // right of c
    EXPECT_EQ(d->x, 404);
    EXPECT_EQ(d->y, 22);
}

TEST_F(TextCache, TheTextureLessItsBordersIsTheLargestText) {
    struct Case {
        int32_t w, h;
        bool fits;
    } cases[] = {{510, 10, true}, {511, 10, false}, {10, 255, true}, {10, 256, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + std::string(" x ") + std::to_string(c.h));
        cache->ClearTextCache();
        Placed(4, 4);
        ZifTextCacheElem* e = Elem(c.w, c.h);
        EXPECT_EQ(cache->FindSpotForText(e), c.fits);
    }
}

TEST_F(TextCache, The180thElementOverwritesTheLeastRecentInsteadOfPacking) {
    std::vector<ZifTextCacheElem*> all;
    for (int i = 0; i < kZifTextCacheMaxElements - 1; ++i) all.push_back(Placed(10, 10));
    // Every one found a free spot of its own.
    for (size_t i = 1; i < all.size(); ++i) EXPECT_FALSE(all[i]->x == all[0]->x && all[i]->y == all[0]->y) << i;
    EXPECT_EQ(cache->count(), kZifTextCacheMaxElements - 1);
    ZifTextCacheElem* last = Placed(10, 10);
    // The oldest (the tail) was replaced in place.
    EXPECT_EQ(last->x, 2);
    EXPECT_EQ(last->y, 1);
    EXPECT_FALSE(Listed(all[0]));
    EXPECT_EQ(cache->count(), kZifTextCacheMaxElements - 1);
}

TEST_F(TextCache, OverwritingTakesTheLowestStateFirstThenTheLeastRecent) {
    std::vector<ZifTextCacheElem*> all;
    for (int i = 0; i < kZifTextCacheMaxElements - 1; ++i) all.push_back(Placed(10, 10));
    for (ZifTextCacheElem* e : all) e->state = 6;
    all[5]->state = 4;  // not the oldest, but the lowest state; the older of the two
    all[9]->state = 4;
    ZifTextCacheElem* n = Placed(10, 10);
    EXPECT_FALSE(Listed(all[5])) << "the least recent of the lowest state goes";
    EXPECT_TRUE(Listed(all[9]));
    EXPECT_TRUE(Listed(all[0]));
    EXPECT_EQ(n->state, 3);
}

TEST_F(TextCache, ALargerTextTakesAPlaceAndEvictsWhatItOverlaps) {
    std::vector<ZifTextCacheElem*> all;
    for (int i = 0; i < kZifTextCacheMaxElements - 1; ++i) all.push_back(Placed(10, 10));
    for (ZifTextCacheElem* e : all) e->state = 6;
    all[0]->state = 3;  // at (2, 1); its right neighbour all[1] at (14, 1) is state 3 too
    all[1]->state = 3;
    ZifTextCacheElem* wide = Placed(20, 10);
    EXPECT_EQ(wide->x, 2);
    EXPECT_EQ(wide->y, 1);
    EXPECT_FALSE(Listed(all[0]));
    EXPECT_FALSE(Listed(all[1]));
    EXPECT_TRUE(Listed(all[2]));
}

TEST_F(TextCache, LastResortEvictsEverythingElse) {
    cache->SetTextureCacheSize(64, 16, 4);
    ZifTextCacheElem* a = Placed(4, 4);
    a->x = 40;  // a spot the new text fits beside in no way
    a->width = 20;
    a->height = 10;
    a->state = 6;
    ZifTextCacheElem* b = Placed(30, 10);
    EXPECT_FALSE(Listed(a));
    EXPECT_EQ(b->x, 2);
    EXPECT_EQ(b->y, 1);
    EXPECT_EQ(cache->count(), 1);
}

TEST_F(TextCache, AgeingTakesDrawnTextsDownAndFreedOnesToTwo) {
    const int32_t from[] = {1, 3, 4, 5, 6};
    const int32_t to[] = {1, 2, 4, 4, 5};
    std::vector<ZifTextCacheElem*> e;
    for (int32_t s : from) {
        e.push_back(Elem(4, 4));
        e.back()->state = s;
    }
    ff->AgeTextCache();
    for (size_t i = 0; i < e.size(); ++i) EXPECT_EQ(e[i]->state, to[i]) << from[i];
}

// ---- Through text handles -------------------------------------------------------------------------------

class TextHandles : public TextCache {
protected:
    void SetUp() override {
        TextCache::SetUp();
        ASSERT_EQ(AddBox(), 0);
    }
    ZifAllocateStringParameters Request(const char* text, const char* fontName = "Korvo Box") {
        ZifAllocateStringParameters p;
        std::memset(&p, 0, sizeof p);
        p.font = fontName;
        p.left = 10, p.top = 20, p.right = 210, p.bottom = 120;
        const float size = 16.0f;
        std::memcpy(&p.layout36, &size, 4);
        p.wordWrap = 1;
        p.multiline = 1;
        p.textColour = 0xFFFFFFFF;
        p.text = text;
        p.maxScroll = 77;
        p.hostWord = 88;
        return p;
    }
    static ZifTextAsset* A(ZifTextHandle* h) { return reinterpret_cast<ZifTextAsset*>(h); }
};

TEST_F(TextHandles, EqualTextsShareOneShareDataAndOneSpot) {
    ZifAllocateStringParameters p1 = Request("AB"), p2 = Request("AB"), p3 = Request("AA");
    ZifTextHandle* h1 = ZifDrawText::AllocateStringFF(&p1);
    ZifTextHandle* h2 = ZifDrawText::AllocateStringFF(&p2);
    ZifTextHandle* h3 = ZifDrawText::AllocateStringFF(&p3);
    ASSERT_TRUE(h1 && h2 && h3);
    EXPECT_EQ(A(h1)->share, A(h2)->share);
    EXPECT_NE(A(h1)->share, A(h3)->share);
    EXPECT_EQ(cache->count(), 2);
    // The measured size (box font: "AB" is 19 x 16), one texel a stage unit; the rest kept.
    EXPECT_EQ(p1.textWidth, 19.0f);
    EXPECT_EQ(p1.textHeight, 16.0f);
    EXPECT_EQ(p2.textWidth, 19.0f);
    EXPECT_EQ(p1.maxScroll, 77);
    EXPECT_EQ(p1.hostWord, 88u);
    ZifTextCacheElem* e = A(h1)->share->element;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->state, 4);
    EXPECT_EQ(e->x, 2);
    EXPECT_EQ(e->y, 1);
    // Rendered: the first 'A' at columns 3 to 8 of the spot, rows 4 to 13.
    DrawTextRender& t = cache->texture();
    EXPECT_EQ(I4At(t.texels, t.width, e->x + 3, e->y + 4), 15);
    EXPECT_EQ(I4At(t.texels, t.width, e->x + 2, e->y + 4), 0);
    ZifDrawText::DeallocateStringFF(h1);
    ZifDrawText::DeallocateStringFF(h2);
    ZifDrawText::DeallocateStringFF(h3);
    EXPECT_EQ(e->state, 3);
    ZifDrawText::DeallocateStringFF(nullptr);
}

TEST_F(TextHandles, RenderedTexelsAreMadeVisibleToTheGraphicsProcessor) {
    GXRecorder_Start();
    ZifAllocateStringParameters p = Request("AB");
    ZifTextHandle* h = ZifDrawText::AllocateStringFF(&p);
    GXRecorder_Stop();
    const auto& calls = GXRecorder_Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().name, "GXInvalidateTexAll");
    ZifDrawText::DeallocateStringFF(h);
}

TEST_F(TextHandles, AFreedTextShownAgainSoonIsNotRenderedAgain) {
    ZifAllocateStringParameters p = Request("AB");
    ZifTextHandle* h = ZifDrawText::AllocateStringFF(&p);
    ZifTextCacheElem* e = A(h)->share->element;
    ASSERT_NE(e, nullptr);
    // A mark in the spot's margin row, which a new render would clear.
    DrawTextRender& t = cache->texture();
    auto mark = [&]() -> uint8_t& {
        const int x = e->x, y = e->y - 1;
        return t.texels[((y / 8) * (t.width / 8) + x / 8) * 32 + (y % 8) * 4 + (x % 8) / 2];
    };
    mark() = 0x55;
    ZifDrawText::DeallocateStringFF(h);
    ff->AgeTextCache();
    EXPECT_EQ(e->state, 2);
    ZifAllocateStringParameters again = Request("AB");
    ZifTextHandle* h2 = ZifDrawText::AllocateStringFF(&again);
    EXPECT_EQ(A(h2)->share->element, e);
    EXPECT_EQ(e->state, 4);
    EXPECT_EQ(mark(), 0x55);
    EXPECT_EQ(again.textWidth, 19.0f);
    ZifDrawText::DeallocateStringFF(h2);
}

TEST_F(TextHandles, AGameModeChangeToAnotherSizeEmptiesTheCache) {
    ZifAllocateStringParameters p = Request("AB");
    ZifTextHandle* h = ZifDrawText::AllocateStringFF(&p);
    EXPECT_EQ(cache->count(), 1);
    ff->SetGameMode(3);  // the same size: nothing happens
    EXPECT_EQ(cache->count(), 1);
    ff->SetGameMode(0);
    EXPECT_EQ(TEXTURE_CACHE_WIDTH, 1024);
    EXPECT_EQ(TEXTURE_CACHE_HEIGHT, 512);
    EXPECT_EQ(cache->count(), 0);
    EXPECT_EQ(A(h)->share->element, nullptr);
    ff->SetGameMode(8);  // no such mode
    EXPECT_EQ(TEXTURE_CACHE_WIDTH, 1024);
    ZifDrawText::DeallocateStringFF(h);
}

TEST_F(TextHandles, ATextTooLargeForTheCacheFallsBackToTheBitmapFontAtItsFirstDraw) {
    std::string lines;
    for (int i = 0; i < 20; ++i) lines += "A\n";
    ZifAllocateStringParameters p = Request(lines.c_str());
    p.bottom = p.top + 300;  // 20 lines of 16 are cut at 300, higher than the texture
    ZifTextHandle* h = ZifDrawText::AllocateStringFF(&p);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(p.textWidth, 11.0f);  // still the outline renderer's measure
    EXPECT_EQ(p.textHeight, 300.0f);
    EXPECT_TRUE(A(h)->share->IsOutline());
    EXPECT_EQ(A(h)->share->element, nullptr);
    ZifDrawText::DrawStringFF(h, 0);
    EXPECT_EQ(A(h)->share->data.fontWord, 6u);
    ZifDrawText::DeallocateStringFF(h);
}

TEST_F(TextHandles, ABitmapFontTextIsMeasuredByTheWordWrap) {
    ZifAllocateStringParameters p = Request("AB", "_sans");
    ZifTextHandle* h = ZifDrawText::AllocateStringFF(&p);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(A(h)->share->IsOutline());
    EXPECT_EQ(A(h)->share->data.fontWord, 6u);
    EXPECT_EQ(cache->count(), 0);
    ZifDrawText::DeallocateStringFF(h);
}

TEST_F(TextHandles, ATextChangedOverAndOverInAFullHeapKeepsGettingMemoryFromFreedTexts) {
    // A HUD line changed again and again (its old text freed, then the new one made, as a text field
    // does) leaves each old text cached; with the rest of the heap taken, the new texts must come from
    // the memory of the cached texts no handle holds, while a text still held stays cached.
    ZifAllocateStringParameters held = Request("AB");
    ZifTextHandle* kept = ZifDrawText::AllocateStringFF(&held);
    ASSERT_NE(kept, nullptr);
    ZifAllocateStringParameters first = Request("000 yards");
    ZifTextHandle* line = ZifDrawText::AllocateStringFF(&first);
    ASSERT_NE(line, nullptr);
    std::vector<void*> taken;
    for (size_t bytes : {size_t{65536}, size_t{4096}, size_t{1024}})
        while (void* b = ZifAllocator::aAlloc(bytes)) taken.push_back(b);
    for (uint32_t bytes : poolElemBytes)
        while (void* b = ZifAllocator::aAlloc(bytes)) taken.push_back(b);
    int refused = 0;
    for (int i = 1; i <= 100; ++i) {
        ZifDrawText::DeallocateStringFF(line);
        char text[16];
        std::snprintf(text, sizeof text, "%03d yards", i);
        ZifAllocateStringParameters p = Request(text);
        line = ZifDrawText::AllocateStringFF(&p);
        if (line == nullptr) ++refused;
    }
    EXPECT_EQ(refused, 0);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(A(line)->share->data.text, "100 yards");
    ASSERT_NE(A(kept)->share->element, nullptr);
    EXPECT_EQ(A(kept)->share->refCount, 2);
    for (void* b : taken) ZifAllocator::aFree(b);
    ZifDrawText::DeallocateStringFF(line);
    ZifDrawText::DeallocateStringFF(kept);
}

// ---- UTF-8 ------------------------------------------------------------------------------------------------

TEST(Utf8, ConversionTable) {
    struct Case {
        const char* name;
        const char* in;
        std::vector<uint16_t> out;
    } cases[] = {
        {"ASCII", "Ab", {'A', 'b'}},
        {"C2 9C is oe", "\xC2\x9C", {0x0153}},
        {"C2 99 is the trade mark", "\xC2\x99", {0x2122}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"lone 0x85 is three dots", "a\x85", {'a', '.', '.', '.'}},
        {"F0 lead gives ? and ends", "a\xF0\x9F\x98\x80z", {'a', '?'}},
        {"bad continuation ends without a unit", "a\xC3(b", {'a'}},
        {"bad third byte", "a\xE2\x82(", {'a'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint16_t out[16];
        UTF8ToUNICODE(c.in, out, 16);
        std::vector<uint16_t> got;
        for (int i = 0; out[i] != 0; ++i) got.push_back(out[i]);
        EXPECT_EQ(got, c.out);
    }
}

TEST(Utf8, ConversionStopsAt1023Units) {
    DiagCapture diag;
    std::string longText(1500, 'x');
    UTF8ToUNICODE(longText.c_str(), kUnicode, 1024);
    EXPECT_EQ(kUnicode[1022], 'x');
    EXPECT_EQ(kUnicode[1023], 0);
    EXPECT_TRUE(diag.contains("cut"));
}

}  // namespace
