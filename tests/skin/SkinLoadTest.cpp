// Loading skins: the writer's golfer, repeated loads from one source, versions, hand-made bytes, the
// refusals of bad images, relocation both ways and instances copied from a template.
#include <functional>
#include <string>

#include "tests/skin/SkinFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

// Checks what one ordinary load leaves behind: counts from the header, part lookup, default
// states, render buffers and channel addresses. The later tests change one condition at a time
// against this picture.
TEST(SkinLoad, GolferLoadsWithItsSectionsInPlace) {
    const skinw::Skin desc = skinw::GolferSkin();
    LoadedSkin s(desc);
    ASSERT_NE(s.skin, nullptr);
    const TSKNHeaderS* h = s->header;
    EXPECT_EQ(h->numBones, desc.pose.size());
    // A weight group takes a matrix slot after those of the bones, so the golfer's four groups
    // make the matrix count the bone count plus 4.
    EXPECT_EQ(h->numMatrices, desc.pose.size() + 4);
    // The mask is compared with itself rather than tested for nonzero, so every bit of it has to
    // be set if it holds more than one.
    EXPECT_EQ(h->flags & kSkinRelocated, kSkinRelocated);
    const HWDataHeaderT* m = s.model();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->numParts, 7);
    // The odd casing finds GloveR at index 2, which shows that part lookup ignores case. A name
    // that matches no part gives -1, not 0, because 0 is a valid part.
    EXPECT_EQ(SkinPart_GetPartByHash(s.skin, Hash("gLoVeR")), 2);
    EXPECT_EQ(SkinPart_GetPartByHash(s.skin, Hash("nothing")), -1);
    // The header block size replaces the whole size; the pose is copied into the skin.
    EXPECT_EQ(h->size, Get32(s.bytes, 72));
    EXPECT_FLOAT_EQ(s->pose[2].trans[1], desc.pose[2].trans[1]);
    // Entries 0 to 23 start at -1, while entry 24 starts at 0, so a plain fill of the array with
    // one value would fail here.
    for (int i = 0; i < 24; ++i) EXPECT_EQ(s->state[i], -1);
    EXPECT_EQ(s->state[24], 0);
    // Render buffers of index 0, the morph weights of the six face targets.
    EXPECT_TRUE(s->flags & kSkinBuffersAllocated);
    ASSERT_TRUE(s->morph);
    EXPECT_EQ(s->morph->count, 6);
    EXPECT_EQ(s->channelList[0]->count, m->numOverridable);
    // Every channel's data lies inside the skin's own copy of the image.
    for (int32_t i = 0; i < m->numChannels; ++i) {
        // Both bounds are compared as raw 32-bit addresses. The upper check allows equality
        // because the last channel may end exactly where the image ends.
        const uint32_t a = m->channels[i].data.raw();
        EXPECT_GE(a, AddrOf(m));
        EXPECT_LE(a + m->channels[i].length, AddrOf(m) + m->size);
    }
}

// The loader writes to the header of the bytes it is given, so the second load meets a header that
// is already converted. It must recognise this and still build a complete, separate skin.
TEST(SkinLoad, TwoLoadsFromOneSourceEachConvertTheirOwnCopies) {
    AnimSetUpOnce();
    // The bytes are held here rather than in a LoadedSkin, which would load from its own copy and
    // so never give the same source to the loader twice.
    Bytes src = skinw::WriteSkin(skinw::GolferSkin());
    const Bytes original = src;
    TSkin* a = SKN_LoadFromMem(reinterpret_cast<char*>(src.data()), uint32_t(src.size()), 0, 0);
    ASSERT_NE(a, nullptr);
    // The source's header is marked converted; the rest of the source is untouched.
    EXPECT_EQ(Get32(src, 48) & 0x40000002u, 0x40000002u);
    // The comparison starts at 320, the end of the fixed header, since the bytes before it may
    // change during the load.
    EXPECT_TRUE(std::equal(src.begin() + 320, src.end(), original.begin() + 320));
    TSkin* b = SKN_LoadFromMem(reinterpret_cast<char*>(src.data()), uint32_t(src.size()), 0, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(SKN_Model(a), SKN_Model(b));
    EXPECT_EQ(SKN_Model(a)->numGeoms, SKN_Model(b)->numGeoms);
    EXPECT_EQ(0, std::memcmp(SKN_Model(a)->channels[1].data.get(), SKN_Model(b)->channels[1].data.get(),
                             SKN_Model(a)->channels[1].length));
    // Reading through the array pointer shows that both skins have usable bindings. A second
    // conversion of the same offsets would leave the pointer wrong.
    EXPECT_EQ(a->header->bindings[0].array[0], b->header->bindings[0].array[0]);
    SKN_Release(a);
    SKN_Release(b);
}

// An unknown version is not a refusal: the caller still gets a skin. A wrong skin version empties
// the whole skin and leaves no model, while a wrong model version keeps the skin and gives it an
// empty model.
TEST(SkinLoad, WrongVersionsGiveAnEmptySkinOrAnEmptyModel) {
    for (uint32_t major : {4u, 6u}) {
        skinw::Skin d = skinw::GolferSkin();
        d.major = major;
        LoadedSkin s(d);
        ASSERT_NE(s.skin, nullptr) << major;
        // The header reports 5, not the 4 or 6 that was stored, so the empty skin is a newly
        // filled header and not the rejected one.
        EXPECT_EQ(s->header->major, 5u);
        EXPECT_EQ(s->header->numBones, 0u);
        EXPECT_EQ(s.model(), nullptr);
        for (uint16_t v : s->header->half) EXPECT_EQ(v, 0xFFFF);
        for (uint32_t v : s->header->words) EXPECT_EQ(v, 0xFFFFFFFFu);
    }
    skinw::Skin d = skinw::GolferSkin();
    d.model.version = 9;
    d.bindings.clear();  // a binding would name a channel the emptied model does not have
    LoadedSkin s(d);
    ASSERT_NE(s.skin, nullptr);
    ASSERT_NE(s.model(), nullptr);
    // The stored version was 9. The empty model carries 10 and minor 2, so code that looks at the
    // version afterwards sees a supported one.
    EXPECT_EQ(s.model()->version, 10u);
    EXPECT_EQ(s.model()->minor, 2u);
    EXPECT_EQ(s.model()->numGeoms, 0);
    EXPECT_EQ(SkinPart_GetNumParts(s.skin), 0);
}

TEST(SkinLoad, DefaultAlignmentByFlagBits) {
    // Bits 0x10, 0x20 and 0x40 choose the alignment. One alone gives 64, 32 or 64, none gives 16,
    // and a combination gives 1: 0x30 is 0x10 with 0x20, so it yields 1. The low four bits have no
    // effect, as 0x0F still gives 16.
    const std::pair<uint32_t, int32_t> cases[] = {{0x00, 16}, {0x10, 64}, {0x40, 64}, {0x20, 32},
                                                  {0x30, 1},  {0x50, 1},  {0x70, 1},  {0x0F, 16}};
    for (const auto& [bits, align] : cases) {
        HWDataHeaderT m{};
        m.flags = bits;
        EXPECT_EQ(HWModelGetDefaultAlignment(&m), align) << bits;
    }
}

// A header and a material written byte by byte from the format tables, not by the writer.
TEST(SkinLoad, HandMadeHeaderAndMaterial) {
    // The parts are the 320-byte header, one 32-byte pose, the 288-byte image header, one 72-byte
    // material and a zeroed last word: 716 bytes in all. The image starts at 352 and takes the
    // last 364 of them.
    Bytes b(320 + 32 + 288 + 72 + 4, 0);
    auto put = [&](size_t at, uint32_t v) { Put32At(b, at, v); };
    put(0, 5);
    put(8, uint32_t(b.size()));
    put(20, 1);     // one bone
    // One matrix for one bone leaves no weight groups, so no group records need to be written.
    put(80, 1);     // one matrix
    put(52, 320);   // its pose
    // A pose record holds four rotation floats and then the translation, so w is at byte 12 and
    // translation x at byte 16. 0x3F800000 and 0x40000000 are the float bits of 1.0 and 2.0.
    put(320 + 12, 0x3F800000);  // rotation w 1.0
    put(320 + 16, 0x40000000);  // translation x 2.0
    put(72, 352);   // the image
    const size_t im = 352;
    put(im + 0, 10);
    put(im + 4, 3);
    put(im + 8, 288 + 72 + 4);
    put(im + 16, 1);    // one material
    // Offsets inside the image count from the image's start, not from the start of the skin, so
    // the material lies at 352 + 288 = 640 in the buffer.
    put(im + 20, 288);  // at 288
    put(im + 204, 288 + 72);
    const size_t mat = im + 288;
    std::memcpy(&b[mat], "Leather", 7);
    put(mat + 16, 0x1);
    Put16At(b, mat + 30, 2);
    // All bits set reads back as -1 in the signed texture field, which means no texture and must
    // pass the check on texture indices.
    put(mat + 32, 0xFFFFFFFFu);
    put(mat + 40, 0x3F000000);  // u scale 0.5
    LoadedSkin s(b);
    ASSERT_NE(s.skin, nullptr);
    EXPECT_FLOAT_EQ(s->pose[0].trans[0], 2.0f);
    EXPECT_FLOAT_EQ(s->pose[0].rot[3], 1.0f);
    const HWDataMaterialT& m = s.model()->materials[0];
    // The stored text is mixed case and the hash is made from capitals, so the match holds only if
    // case is ignored on the way.
    EXPECT_TRUE(m.name.IsEquals(Hash("LEATHER")));
    EXPECT_EQ(m.flags, 1u);
    EXPECT_EQ(m.numUV, 2);
    EXPECT_EQ(m.texture, -1);
    EXPECT_FLOAT_EQ(m.uv[0], 0.5f);
    EXPECT_EQ(s.model()->minor, 3u);
}

// Each row damages the golfer's bytes in one place; the load is refused with a diagnostic.
TEST(SkinLoad, BadImagesAreRefused) {
    const Bytes golfer = skinw::WriteSkin(skinw::GolferSkin());
    const size_t im = ImageAt(golfer);
    const size_t wg = Get32(golfer, 84);
    const uint32_t bones = Get32(golfer, 20);
    // Weight records are 20 bytes and the bones' own come first, so the first real group follows
    // after bones * 20 bytes.
    const size_t firstGroup = wg + bones * 20;
    const size_t chan = SectionAt(golfer, 52);
    // Channel 1 is the first box's positions, channel 2 its indices.
    const size_t posData = im + Get32(golfer, chan + 20);
    const size_t idxData = im + Get32(golfer, chan + 40);
    // The offsets above come from the undamaged bytes. They stay right in the rows because each
    // row gets a fresh copy with the same layout.
    struct Row {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    const Row rows[] = {
        {"data shorter than the header", [](Bytes& b) { b.resize(100); }},
        {"data shorter than the image", [](Bytes& b) { b.resize(b.size() - 64); }},
        {"more than 170 bones", [](Bytes& b) { Put32At(b, 20, 171); }},
        {"fewer matrices than bones", [&](Bytes& b) { Put32At(b, 80, bones - 1); }},
        {"weight group of no entries", [&](Bytes& b) { Put16At(b, firstGroup, 0); }},
        {"weight group of four entries", [&](Bytes& b) { Put16At(b, firstGroup, 4); }},
        {"weight group entry past the matrices", [&](Bytes& b) { Put16At(b, firstGroup + 2, 500); }},
        {"binding naming no channel", [](Bytes& b) { Put32At(b, Get32(b, 68), 9999); }},
        {"binding array outside the block", [](Bytes& b) { Put16At(b, Get32(b, 68) + 8, 30000); }},
        {"binding array over the binding records", [](Bytes& b) { Put32At(b, Get32(b, 68) + 4, Get32(b, 68)); }},
        {"pose outside the block", [](Bytes& b) { Put32At(b, 52, Get32(b, 72) - 8); }},
        {"image header outside", [](Bytes& b) { Put32At(b, 72, uint32_t(b.size() - 10)); }},
        {"section outside the image", [&](Bytes& b) { Put32At(b, im + 68, Get32(b, im + 8) - 16); }},
        {"channel data past the image", [&](Bytes& b) { Put32At(b, chan + 20 + 4, 0x100000); }},
        {"channel data short of its count", [&](Bytes& b) { Put32At(b, chan + 20 + 8, 5000); }},
        {"vertex matrix index past the matrices", [&](Bytes& b) { Put16At(b, posData + 6, 999); }},
        {"index value past the vertices", [&](Bytes& b) { Put16At(b, idxData + 2, 8); }},
        {"channel index past the channels", [&](Bytes& b) { Put32At(b, SectionAt(b, 60), 4000); }},
        {"geometry index past the geometries", [&](Bytes& b) { Put32At(b, SectionAt(b, 108), 4000); }},
        {"part states past the list", [&](Bytes& b) { Put32At(b, SectionAt(b, 76) + 20, 90); }},
        {"sub-node geometries past the list", [&](Bytes& b) { Put32At(b, SectionAt(b, 92), 9000); }},
        {"material texture past the textures", [&](Bytes& b) { Put32At(b, SectionAt(b, 20) + 32, 99); }},
        {"texture state variants past the list", [&](Bytes& b) { Put32At(b, SectionAt(b, 124) + 16, 99); }},
        {"morph targets past the geometries", [&](Bytes& b) {
             // The face is the 13th box; its target count.
             Put32At(b, SectionAt(b, 68) + 12 * 48 + 20, 500);
         }},
        {"stored image already relocated", [&](Bytes& b) { Put32At(b, im + 12, 0x1); }},
        {"stored header already relocated", [](Bytes& b) { Put32At(b, 48, 0x80000000u); }},
        {"exclusion range past the list", [&](Bytes& b) { Put32At(b, SectionAt(b, 192) + 9 * 8, 5); }},
    };
    AnimSetUpOnce();
    for (const Row& r : rows) {
        // A new copy is needed for each row, since both the damage and the loader write to the
        // bytes.
        Bytes b = golfer;
        r.damage(b);
        // The capture lives for one row, so a message from an earlier row cannot satisfy the check
        // that this one was reported.
        DiagCapture diag;
        TSkin* s = SKN_LoadFromMem(reinterpret_cast<char*>(b.data()), uint32_t(b.size()), 0, 0);
        EXPECT_EQ(s, nullptr) << r.what;
        EXPECT_FALSE(diag.lines().empty()) << r.what;
        SKN_Release(s);
    }
    // The undamaged bytes load.
    Bytes b = golfer;
    // This is the control: if the golfer itself were refused, every row above would pass without
    // testing its damage.
    TSkin* s = SKN_LoadFromMem(reinterpret_cast<char*>(b.data()), uint32_t(b.size()), 0, 0);
    EXPECT_NE(s, nullptr);
    SKN_Release(s);
}

TEST(SkinLoad, LoadInPlaceUsesTheBytesWhereTheyLie) {
    AnimSetUpOnce();
    const Bytes golfer = skinw::WriteSkin(skinw::GolferSkin());
    // The skin points into these bytes instead of copying them, so they have to outlive it. The
    // explicit release below comes before the end of their scope.
    ArenaBytes a(golfer);
    TSkin* s = SKN_LoadFromMem(a.p, a.size, 0, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(static_cast<void*>(s->header.get()), static_cast<void*>(a.p));
    EXPECT_EQ(static_cast<void*>(SKN_Model(s)), static_cast<void*>(a.p + ImageAt(golfer)));
    SKN_Release(s);
}

TEST(SkinLoad, StreamGroupsAndSubNodeQueries) {
    skinw::Skin d = skinw::GolferSkin();
    d.model.streamGroups.resize(d.model.subNodes.size());
    // The group names its channel by index, taken as the channel count before the push below.
    // Swapping the two lines would make the index one too high.
    d.model.streamGroups[3] = {0, 1, {int32_t(d.model.channels.size())}};
    d.model.channels.push_back({0x1u | 0x10u, 4, {}, true, 0});
    LoadedSkin s(d);
    ASSERT_NE(s.skin, nullptr);
    HWDataHeaderT* m = s.model();
    EXPECT_EQ(HWModel_GetStreamChannelGroup(m, -1), nullptr);
    EXPECT_EQ(HWModel_GetStreamChannelGroup(m, m->numSubNodes), nullptr);
    ASSERT_NE(HWModel_GetStreamChannelGroup(m, 3), nullptr);
    // The streamed channel has not arrived: its marker is kept, not relocated.
    EXPECT_EQ(m->channels[m->numChannels - 1].data.raw(), kChannelNotArrived);
    // Part 2 in state 1 is sub-node 3, whose one streamed channel still holds the marker, so the
    // data is reported as missing.
    EXPECT_EQ(SkinPart_ValidateStreamedPartData(s.skin, 2, 1, 0), 0);
    EXPECT_EQ(SkinPart_ValidateStreamedPartData(s.skin, 2, 0, 0), 0);  // a group without streamed data
    // Any real address in place of the marker counts as arrived, so channel 1's data is borrowed.
    // The marker is put back afterwards, so the skin is released in the condition in which it was
    // loaded.
    m->channels[m->numChannels - 1].data = m->channels[1].data.get();
    EXPECT_EQ(SkinPart_ValidateStreamedPartData(s.skin, 2, 1, 0), 1);
    m->channels[m->numChannels - 1].data.setRaw(kChannelNotArrived);
    // Sub-node indices: out-of-range parts and states give -1.
    EXPECT_EQ(HWModel_GetSwapSubNodeIndex(m, 2, 1, 0), 3);
    EXPECT_EQ(HWModel_GetSwapSubNodeIndex(m, 2, 2, 0), -1);
    EXPECT_EQ(HWModel_GetSwapSubNodeIndex(m, 7, 0, 0), -1);
    EXPECT_EQ(HWModel_GetSwapSubNodeIndex(m, -1, 0, 0), -1);
}

TEST(SkinLoad, IteratorsSkipNegativeEntries) {
    skinw::Skin d = skinw::GolferSkin();
    // The head's sub-node lists the face and the hair; put a negative entry between them.
    d.model.geomIndices.insert(d.model.geomIndices.begin() + d.model.subNodes[1].firstGeom + 1, -1);
    d.model.subNodes[1].numGeoms = 3;
    // The inserted entry moves the rest of the list up by one, so the later sub-nodes must start
    // one further on or they would list the wrong geometries.
    for (size_t i = 2; i < d.model.subNodes.size(); ++i) d.model.subNodes[i].firstGeom += 1;
    LoadedSkin s(d);
    ASSERT_NE(s.skin, nullptr);
    std::vector<int32_t> geoms, channels;
    IteratorS it;
    const HWSIteratorSubnodeInitT init{s.model(), 1};
    for (hwsIteratorSubnodeGeomCreate(&it, &init); it.valid; it.Advance()) geoms.push_back(it.index);
    for (hwsIteratorSubnodeChannelCreate(&it, &init); it.valid; it.Advance()) channels.push_back(it.index);
    EXPECT_EQ(geoms.size(), 2u);
    // Two boxes of three channels give 6. The matrix channel is shared by both and is counted once
    // for each, so the iterator does not remove duplicates.
    EXPECT_EQ(channels.size(), 6u);  // three channels a box
    EXPECT_EQ(channels[2], 0);       // the shared matrix channel
}

TEST(SkinLoad, InstanceFromTemplateOwnsItsCopiesAndLeavesTheTemplate) {
    LoadedSkin t(skinw::GolferSkin());
    ASSERT_NE(t.skin, nullptr);
    // The hat's state and one morph weight are moved off their defaults first, so that the checks
    // below can tell a copied value from a freshly initialised one.
    SkinPart_SetPartState(t.skin, 5, 1);
    t->morph->weights[2] = 0.25f;
    const uint32_t firstChannel = t.model()->channels[1].data.raw();
    TSkin* c = nullptr;
    SKN_InitFromSkin(c, t.skin);
    ASSERT_NE(c, nullptr);
    HWDataHeaderT* m = SKN_Model(c);
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m, t.model());
    // The template is relocated back exactly; the copy points into its own image.
    EXPECT_EQ(t.model()->channels[1].data.raw(), firstChannel);
    // The addresses differ between the two images, but the distance from the start of each image
    // must be the same. This catches a pointer in the copy that still leads into the template.
    EXPECT_EQ(m->channels[1].data.raw() - AddrOf(m), firstChannel - AddrOf(t.model()));
    EXPECT_EQ(c->header->bindings[0].array.raw() - AddrOf(c->header.get()),
              t->header->bindings[0].array.raw() - AddrOf(t->header.get()));
    EXPECT_TRUE(m->parts[2].name.IsEquals(Hash("GloveR")));
    EXPECT_NE(m->bindings.get(), t.model()->bindings.get());
    EXPECT_EQ(c->partStates[0][5].state, 1);
    EXPECT_FLOAT_EQ(c->morph->weights[2], 0.25f);
    EXPECT_NE(c->morph->weights.get(), t->morph->weights.get());
    SKN_Release(c);
    // The template still works after the instance is gone.
    EXPECT_EQ(SkinPart_GetPartByHash(t.skin, Hash("hat")), 5);
}

// Allocation and release return 1 when they did something and 0 when there was nothing to do.
// Loading has already made the buffers of index 0, so the first allocation here returns 0.
TEST(SkinLoad, RenderBuffersComeAndGo) {
    LoadedSkin s(skinw::GolferSkin());
    ASSERT_NE(s.skin, nullptr);
    EXPECT_EQ(SKN_AllocRenderBuffers(s.skin, 0), 0);  // already there
    EXPECT_EQ(SKN_FreeRenderBuffers(s.skin), 1);
    EXPECT_FALSE(s->matrices);
    EXPECT_FALSE(s->channelList[0]);
    EXPECT_EQ(SKN_FreeRenderBuffers(s.skin), 0);
    EXPECT_EQ(SKN_AllocRenderBuffers(s.skin, 0), 1);
    // Fresh buffers hold nothing from before, and this flag is set again with them.
    EXPECT_TRUE(s->flags & kSkinRebuildUsed);
    EXPECT_EQ(SKN_AllocRenderBuffers(nullptr, 0), 0);
}

}  // namespace

namespace {

// One bone, one box: channel 0 the matrices, 1 the positions (streamed), 2 the indices (streamed when
// asked).
skinw::Skin StreamedBox(bool indicesStreamed) {
    skinw::Skin d;
    d.pose.resize(1);
    skinw::Model& m = d.model;
    m.materials = {{"box", 1, 0, -1, 0, {1, 1, 0, 0}}};
    m.passes = {{{3}, 0, 0}};
    m.channels.push_back({0x300000u, 1, skinw::MatrixData(1), false, 0});
    const int32_t g = skinw::AddBox(m, {{0, 0, 0}, {0, 0.5f, 0}, 0.1f, 0, {}, false}, 0, 0);
    skinw::AddPart(m, "box", {{"on", {g}}});
    d.bindings.push_back({0, {0}});
    // The flags are set after AddBox has filled the channels, so the description still holds the
    // data that the tests deliver later, while the loaded skin has the marker in its place.
    m.channels[1].streamed = true;
    m.channels[2].streamed = indicesStreamed;
    return d;
}

TEST(SkinLoad, StreamedDataIsCheckedWhenItArrives) {
    const skinw::Skin source = StreamedBox(false);
    const Bytes positions = source.model.channels[1].data;
    struct Case {
        const char* what;
        int32_t channel;
        // Byte 6 is the low byte of the first vertex's matrix index. Setting it to 0x7F makes the
        // index 127, but this skin has a single matrix, 0.
        int32_t damageAt;  // byte to set to 0x7F (-1 none)
        int32_t shorter;   // bytes left off
        bool ok;
    } cases[] = {
        {"the whole data", 1, -1, 0, true},
        {"a vertex naming a matrix the skin lacks", 1, 6, 0, false},
        {"one byte short", 1, -1, 1, false},
        {"a channel that is not waiting", 0, -1, 0, false},
        {"no such channel", 3, -1, 0, false},
        {"a negative channel", -1, -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new skin for each case keeps a delivery that succeeded from affecting the next one.
        LoadedSkin s(source);
        ASSERT_NE(s.skin, nullptr);
        Bytes data = positions;
        if (c.damageAt >= 0) data[size_t(c.damageAt)] = 0x7F;
        data.resize(data.size() - size_t(c.shorter));
        ArenaBytes arrived(data);
        DiagCapture diag;
        EXPECT_EQ(SKN_StreamedChannelArrived(s.skin, c.channel, reinterpret_cast<uint8_t*>(arrived.p), arrived.size), c.ok);
        // Channel 1 is examined even when the case delivers to another channel, so a refused call
        // must also leave the waiting channel alone.
        const HWChannelT& ch = s.model()->channels[1];
        if (c.ok) {
            // The channel points at the delivered bytes themselves, with no copy made, so the
            // caller must keep them alive while the channel uses them.
            EXPECT_EQ(ch.data.raw(), AddrOf(arrived.p));
            // This has to be checked before the second delivery below, which is refused and may
            // add a diagnostic of its own.
            EXPECT_TRUE(diag.lines().empty());
            // Arrived once, it waits no more.
            EXPECT_FALSE(SKN_StreamedChannelArrived(s.skin, 1, reinterpret_cast<uint8_t*>(arrived.p), arrived.size));
        } else {
            EXPECT_EQ(ch.data.raw(), kChannelNotArrived);
            EXPECT_FALSE(diag.lines().empty());
        }
        s.model()->channels[1].data.setRaw(kChannelNotArrived);  // the bytes go before the skin
    }
}

// With both channels streamed, the index check depends on positions that arrived after the load,
// so it cannot have been made by the loader.
TEST(SkinLoad, ArrivingIndicesAreCheckedAgainstTheArrivedPositions) {
    const skinw::Skin source = StreamedBox(true);
    LoadedSkin s(source);
    ASSERT_NE(s.skin, nullptr);
    ArenaBytes positions(source.model.channels[1].data);
    ASSERT_TRUE(SKN_StreamedChannelArrived(s.skin, 1, reinterpret_cast<uint8_t*>(positions.p), positions.size));
    Bytes bad = source.model.channels[2].data;
    // Indices are 16 bits wide, so byte 2 is the second index. The value 8 is the smallest that is
    // out of range for eight vertices.
    Put16At(bad, 2, 8);  // the box has vertices 0 to 7
    ArenaBytes badIndices(bad);
    DiagCapture diag;
    EXPECT_FALSE(SKN_StreamedChannelArrived(s.skin, 2, reinterpret_cast<uint8_t*>(badIndices.p), badIndices.size));
    // The refusal leaves the marker in place, which is what lets the good data below be delivered
    // to the same channel.
    EXPECT_EQ(s.model()->channels[2].data.raw(), kChannelNotArrived);
    ArenaBytes good(source.model.channels[2].data);
    EXPECT_TRUE(SKN_StreamedChannelArrived(s.skin, 2, reinterpret_cast<uint8_t*>(good.p), good.size));
    // Both delivered buffers were declared after the skin and are destroyed before it, so the
    // markers go back first and the skin is not released with pointers to freed bytes.
    s.model()->channels[1].data.setRaw(kChannelNotArrived);
    s.model()->channels[2].data.setRaw(kChannelNotArrived);
}

}  // namespace
