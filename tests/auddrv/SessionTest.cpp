// Sessions and their chunks: the name hash, template look-up, the 'ahdr' image as the driver reads it,
// refused chunks, instruments and banks, and the stream-file header.
#include "tests/auddrv/DriverFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

using Session = DriverTest;

TEST_F(Session, NameHashLowerCasesReadsBackslashAsSlashAndSignExtendsHighBytes) {
    struct Case {
        const char* name;
        uint32_t id;
    } cases[] = {
        {"BALL", 0x37681Bu}, {"ball", 0x37681Bu}, {"A\\b", 0x1A312u}, {"a/b", 0x1A312u}, {"\xC9t", 0xFFFFF95Du},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Aud_HashName(c.name), c.id) << c.name;
        EXPECT_EQ(AudioNameHash(c.name), c.id) << c.name;
    }
}

TEST_F(Session, TemplatesAreFoundByIdOnBothSidesOfTheBinarySearchAndLocalAfterGlobal) {
    // Ids chosen so that A < B < C; the writer sorts them.
    AudioTemplate a, b, c;
    a.id = 0x100;
    b.id = 0x200;
    c.id = 0x300;
    a.kind = 1;
    b.kind = 2;
    c.kind = 3;
    FeedTemplates({c, a, b});
    AudioTemplate local;
    local.name = "LOCALONE";
    FeedTemplates({local}, 1);
    for (uint32_t id : {0x100u, 0x200u, 0x300u}) {
        TEmitterTmpl_S* t = Ses_FindTemplate(id);
        ASSERT_NE(t, nullptr) << id;
        EXPECT_EQ(static_cast<uint32_t>(t->id), id);
        EXPECT_EQ(static_cast<int16_t>(t->kind), static_cast<int16_t>(id >> 8));
    }
    EXPECT_EQ(Ses_FindTemplate(0x150), nullptr);
    EXPECT_EQ(Ses_FindTemplate(0x400), nullptr);
    ASSERT_NE(Ses_FindTemplate(Aud_HashName("localone")), nullptr);
    EXPECT_EQ(gSesStates & (kSesGlobalTmpl | kSesLocalTmpl), kSesGlobalTmpl | kSesLocalTmpl);
    Aud_ExitSession(1);
    EXPECT_EQ(Ses_FindTemplate(Aud_HashName("localone")), nullptr);
    EXPECT_NE(Ses_FindTemplate(0x200), nullptr);
}

// One template of one looping sample track, written byte by byte from the format's tables.
std::vector<uint8_t> HandMadeHdr() {
    std::vector<uint8_t> out(24, 0);
    out[7] = 1;
    const uint8_t tmpl[16] = {0x12, 0x34, 0x56, 0x78, 1, 0, 0, 0x01, 0x42, 0x48, 0, 0, 0, 4, 0, 0};
    const uint8_t track[32] = {0x06, 0x00, 0, 2, 2, 0, 0, 1, 0, 1, 1, 0, 255, 3, 0, 0,
                               0, 0, 0, 0, 0x3F, 0x80, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF, 0, 0, 0, 0};
    out.insert(out.end(), tmpl, tmpl + 16);    // 24..39
    out.insert(out.end(), track, track + 32);  // 40..71
    out[19] = 72;                              // id table at 72
    const uint8_t ids[8] = {0x12, 0x34, 0x56, 0x78, 0, 0, 0, 0};
    out.insert(out.end(), ids, ids + 8);       // 72..79
    out[15] = 80;                              // commands at 80
    const uint8_t cmds[16] = {0, 0, 0, 0, 0, 0, 0, 0,       // NoOp
                              0, 0, 1, 0, 0, 0, 0, 0};      // End, delay 0, jump to 0
    out.insert(out.end(), cmds, cmds + 16);
    return out;
}

TEST_F(Session, AHandMadeHeaderLoadsBesideAWriterMadeOne) {
    Feed("ahdr", 0, HandMadeHdr());
    AudioTemplate w;
    w.name = "WRITTEN";
    w.tracks.push_back(KeyOnTrack(7, 0x6));
    FeedTemplates({w}, 1);
    TEmitterTmpl_S* t = Ses_FindTemplate(0x12345678);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->trackCount, 1);
    EXPECT_FLOAT_EQ(static_cast<float>(t->maxDistance), 50.0f);
    TTrack_S& tr = t->Track(0);
    // The little-endian flags are now the record's big-endian word.
    EXPECT_EQ(tr.flags.bytes[0], 0x00);
    EXPECT_EQ(tr.flags.bytes[1], 0x06);
    EXPECT_EQ(static_cast<uint16_t>(tr.flags), 0x0006);
    // The command word points into the chunk, and the looping End of delay 0 now waits one second.
    const uint8_t* base = gpSesGlobal->data.get();
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(tr.commands.get()), base + 80);
    EXPECT_EQ(static_cast<uint16_t>(tr.commands.get()[1].delay), 60);
    EXPECT_EQ(static_cast<uint16_t>(tr.commands.get()[0].delay), 0);  // a NoOp keeps its delay
    TEmitterTmpl_S* wt = Ses_FindTemplate(Aud_HashName("written"));
    ASSERT_NE(wt, nullptr);
    EXPECT_EQ(static_cast<uint16_t>(wt->Track(0).flags), 0x0006);
    EXPECT_EQ(static_cast<uint16_t>(wt->Track(0).commands.get()[1].delay), 30);
}

TEST_F(Session, BadHeadersAreRefusedAndBadTemplatesAreNotFound) {
    AudioTemplate good;
    good.name = "GOOD";
    good.tracks.push_back(KeyOnTrack(7));
    std::string error;
    const std::vector<uint8_t> base = AudioHdrWrite({good}, &error);
    ASSERT_FALSE(base.empty());
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&);
        bool chunkRefused;
    } cases[] = {
        {"shorter than its header", [](std::vector<uint8_t>& b) { b.resize(12); }, true},
        {"offset table past the chunk", [](std::vector<uint8_t>& b) { StoreBig<uint32_t>(&b[4], 5000); }, true},
        {"id table past the chunk", [](std::vector<uint8_t>& b) { StoreBig<uint32_t>(&b[16], static_cast<uint32_t>(b.size() - 4)); }, true},
        {"template outside", [](std::vector<uint8_t>& b) { StoreBig<uint32_t>(&b[20], 0x10000); }, false},
        {"nine tracks", [](std::vector<uint8_t>& b) { b[24 + 4] = 9; }, false},
        {"nine voice slots", [](std::vector<uint8_t>& b) { b[24 + 16 + 3] = 9; }, false},
        {"sub-mix 32", [](std::vector<uint8_t>& b) { b[24 + 16 + 13] = 32; }, false},
        {"commands past the chunk", [](std::vector<uint8_t>& b) { b[24 + 16 + 10] = 200; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> b = base;
        c.spoil(b);
        DiagCapture diag;
        Feed("ahdr", 1, b);
        EXPECT_FALSE(diag.lines().empty());
        EXPECT_EQ(Ses_FindTemplate(Aud_HashName("good")), nullptr);
        EXPECT_EQ(gpSesLocal == nullptr, c.chunkRefused);
        Aud_ExitSession(1);
    }
    Feed("ahdr", 1, base);
    EXPECT_NE(Ses_FindTemplate(Aud_HashName("good")), nullptr);
}

TEST_F(Session, InstrumentsResolveOnTheirBankAndBadOnesAreRefused) {
    AudioTemplate t;
    t.name = "T";
    t.tracks.push_back(KeyOnTrack(0xAB));
    t.tracks.push_back(KeyOnTrack(0xCD));  // no instrument of this id
    FeedTemplates({t});
    FeedBank(0xAB, 2);
    EXPECT_EQ(gSesStates & kSesGlobalBank, kSesGlobalBank);
    TEmitterTmpl_S* tm = Ses_FindTemplate(Aud_HashName("t"));
    ASSERT_NE(tm, nullptr);
    EXPECT_TRUE(static_cast<uint16_t>(tm->Track(0).flags) & kTrkResolved);
    EXPECT_FALSE(static_cast<uint16_t>(tm->Track(1).flags) & kTrkResolved);
    const TInstrument_S* in = PtrOf<TInstrument_S>(tm->Track(0).instrument);
    EXPECT_EQ(static_cast<uint32_t>(in->id), 0xABu);
    ASSERT_NE(spManagedBankData[0], nullptr);
    EXPECT_GE(static_cast<int32_t>(spManagedBankData[0]->slot), 0);
    // A bank chunk of memory class 1 stays the bank: no header copy, so the samples stay where they are.
    const TSNDBank* managed = spManagedBankData[0];
    EXPECT_EQ(static_cast<uint32_t>(managed->flags) & kBankHeaderCopied, 0u);
    EXPECT_EQ(managed->bank.get(), managed->stream->data.get());
    EXPECT_EQ(managed->stream->memoryClass, 1u);

    DiagCapture diag;
    Feed("abnk", 1, std::vector<uint8_t>(64, 0));  // no 'ains' before it
    EXPECT_TRUE(diag.contains("no 'ains'"));
    std::vector<uint8_t> ins = AudioInsWrite({{1, 0}, {2, 0}}, {3});
    ins[20] = 40;  // 40 instruments cannot fit
    Feed("ains", 1, ins);
    EXPECT_EQ(spTempInstrHeader, nullptr);
    EXPECT_TRUE(diag.contains("'ains'"));
    // A second and then a third managed bank: the third is refused.
    FeedBank(0x11, 1, {}, 1);
    EXPECT_NE(spManagedBankData[1], nullptr);
    diag.clear();
    FeedBank(0x22, 1, {}, 1);
    EXPECT_TRUE(diag.contains("third managed bank"));
}

TEST_F(Session, StreamFileHeaderGivesEntriesSizesAndRefusesEmptyPlaylists) {
    std::vector<uint8_t> header, file;
    AudioPlaylist p0, p1, p2;
    p0.streams = {std::vector<uint8_t>(100, 1), std::vector<uint8_t>(3000, 2)};
    p2.streams = {std::vector<uint8_t>(10, 3)};
    AudioStmWrite({p0, p1, p2}, &header, &file);
    DiagCapture diag;
    Feed("astm", 0, std::vector<uint8_t>(16, 0));  // no playlists: not kept
    EXPECT_EQ(gpStmFileHdr, nullptr);
    EXPECT_FALSE(diag.lines().empty());
    Feed("astm", 0, header);
    ASSERT_NE(gpStmFileHdr, nullptr);
    uint32_t size = 0;
    TInstr_S* pl0 = Ses_Playlist(0);
    const TStreamEntry_S* e = Ses_GetStreamFromPlayList(pl0, 0, &size);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(e->offset), 0u);
    EXPECT_EQ(size, 2048u);  // up to the next item
    e = Ses_GetStreamFromPlayList(pl0, 1, &size);
    EXPECT_EQ(static_cast<uint32_t>(e->offset), 2048u);
    EXPECT_EQ(size, 4096u);  // up to the next playlist with a stream
    diag.clear();
    EXPECT_EQ(Ses_GetStreamFromPlayList(pl0, 9, &size), e);  // past the end: the last
    EXPECT_TRUE(diag.contains("out of bounds"));
    EXPECT_EQ(Ses_GetStreamFromPlayList(Ses_Playlist(1), 0, &size), nullptr);  // no streams: none
    e = Ses_GetStreamFromPlayList(Ses_Playlist(2), 0, &size);
    EXPECT_EQ(size, static_cast<uint32_t>(file.size()) - 6144u);  // the last: up to the end offset
    EXPECT_EQ(Ses_Playlist(99), Ses_Playlist(2));  // numbers past the last map to the last
    // Only the first header is kept.
    Feed("astm", 0, header);
    EXPECT_EQ(Ses_Playlist(0), pl0);
}

}  // namespace

// Templates converted in place must not change each other: one overlapping an accepted template is
// refused (the first keeps its once-converted fields), and one template named twice is converted once.
TEST_F(Session, OverlappingTemplatesAreRefusedAndATemplateNamedTwiceIsConvertedOnce) {
    AudioTemplate a, b;
    a.name = "ALPHA";
    a.tracks.push_back(KeyOnTrack(7, 0x6));
    b.name = "BETA";
    b.tracks.push_back(KeyOnTrack(7, 0x6));
    std::string error;
    const std::vector<uint8_t> base = AudioHdrWrite({a, b}, &error);
    ASSERT_FALSE(base.empty()) << error;
    // The writer stores ALPHA first, at offset 0 of the template area.
    ASSERT_EQ(LoadBig<uint32_t>(&base[20]), 0u);
    const uint32_t offsets[] = {16, 0};  // into ALPHA's first track; ALPHA itself
    for (uint32_t offset : offsets) {
        SCOPED_TRACE(offset);
        std::vector<uint8_t> hdr = base;
        StoreBig<uint32_t>(&hdr[24], offset);
        DiagCapture diag;
        Feed("ahdr", 1, hdr);
        TEmitterTmpl_S* alpha = Ses_FindTemplate(Aud_HashName("alpha"));
        ASSERT_NE(alpha, nullptr);
        EXPECT_EQ(static_cast<uint16_t>(alpha->Track(0).flags), 0x0006);
        TEmitterTmpl_S* beta = Ses_FindTemplate(Aud_HashName("beta"));
        if (offset == 0) {
            EXPECT_EQ(beta, alpha);
        } else {
            EXPECT_EQ(beta, nullptr);
            EXPECT_FALSE(diag.lines().empty());
        }
        Aud_ExitSession(1);
    }
    // Command data moved back over the templates: no template whose commands lie on one is kept.
    std::vector<uint8_t> hdr = base;
    StoreBig<uint32_t>(&hdr[12], 28);
    DiagCapture diag;
    Feed("ahdr", 1, hdr);
    EXPECT_EQ(Ses_FindTemplate(Aud_HashName("alpha")), nullptr);
    EXPECT_EQ(Ses_FindTemplate(Aud_HashName("beta")), nullptr);
    EXPECT_FALSE(diag.lines().empty());
    Aud_ExitSession(1);
}
