// The streaming manager and container residency through the game's data-stream loader: a front-end stream
// packed on a test disc, its table of contents arriving in a container, one runtime update per frame.
#include <unistd.h>

#include <cstdarg>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/LLQuibFileIO.h"
#include "core/Locale.h"
#include "core/Resources.h"
#include "core/UStream.h"
#include "game/GameNeighbours.h"
#include "platform/dvd/DVD.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ScratchDir.h"
#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/GcbWriter.h"
#include "tools/writers/ZfxCompiler.h"
#include "tools/writers/ZfxStreamWriter.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifStreamSupport.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Root() {
    static fs::path root = [] {
        static const ScratchDir scratch("korvo_zifstream_");  // made empty, removed at exit
        fs::path r = scratch.path();
        fs::create_directories(r / "Data" / "StmFiles");
        return r;
    }();
    return root;
}

void WriteDisc(const fs::path& relative, const std::vector<uint8_t>& bytes) {
    fs::create_directories((Root() / relative).parent_path());
    std::ofstream(Root() / relative, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(DVDHostSetRoot(Root().c_str()));
}

std::vector<uint8_t> MovieNamed(const std::string& title) {
    return zfxw::WriteMovieContainer(title, EmptyMovie());
}

// A movie with clips "slot", "slot.inner" and "other" to load movies into.
std::vector<uint8_t> HostMovie() {
    const char* text =
        "movie \"host\"\n"
        "sprite 1\n  frame\n    actions\n      stop\n    end\nend\n"
        "sprite 2\n  frame\n    place 1 1 name \"inner\"\nend\n"
        "root\n  frame\n    place 1 2 name \"slot\"\n    place 2 1 name \"other\"\n"
        "    actions\n      function done a b\n        push \"a\"\n        getvariable\n        push \"b\"\n"
        "        getvariable\n        add2\n        trace\n      end\n      stop\n    end\nend\n";
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(zfxw::CompileMovie(text, "host.zfx", out, error)) << error;
    return out;
}

struct Note {
    std::string a, b;
};
std::vector<Note> gNotes;
void Notify(void*, const char* a, const char* b) {
    gNotes.push_back({a != nullptr ? a : "-", b != nullptr ? b : "-"});
}
int gContext = 1;

ZifLoadNotifier HostNotifier() {
    ZifLoadNotifier n;
    n.SetHost(&Notify, &gContext);
    return n;
}

class ZifStream : public ZifMovieTest {
protected:
    void SetUp() override {
        ZifMovieTest::SetUp();
        Root();
        static bool once = [] {
            File_InitOnce();
            return true;
        }();
        (void)once;
        DVDHostReset();
        Stream_InitOnce();
        Stream_InitModule();
        Resources_InitModule();
        UI_RegisterStreamClients();
        gNotes.clear();
        Locale_SetLanguage(LOCALE_LANGUAGE_0);
    }
    void TearDown() override {
        Stream_CloseModule();
        Resources_CloseModule();
        Stream_CloseOnce();
        DVDHostReset();
        ZifMovieTest::TearDown();
    }
    static ZifStreamSupport* S() { return GetZifStreamSupport(); }

    // Streams a whole file through the loader, as a phase's stream manager does.
    void StreamFile(const std::string& name) {
        ASSERT_EQ(Stream_OpenStreamFile(name.c_str()), 0);
        for (int steps = 0; Stream_Progress(); ++steps) ASSERT_LT(steps, 100000);
        Stream_CloseStreamFile(0);
    }
    // Packs the movies into the front-end stream and streams its table of contents in.
    zfxw::FrontEndStream Pack(const std::vector<std::string>& names, uint32_t group = 1) {
        std::vector<zfxw::StreamMovie> movies;
        for (const std::string& n : names) movies.push_back({n, MovieNamed(n)});
        zfxw::FrontEndStream fe;
        std::string error;
        EXPECT_TRUE(zfxw::PackFrontEndStream(movies, group, &fe, &error)) << error;
        WriteDisc("Data/StmFiles/FEStrm.gcb", fe.gcb);
        LoadToc(fe.tocContainer);
        LoadHost();
        return fe;
    }
    // The movie that plays in level 0, so that streamed movies only register.
    void LoadHost() {
        if (Registry()->GetAnimationIndex("host") >= 0) return;
        GameBlock& host = Keep(HostMovie());
        ASSERT_GE(Load(host), 0);
        ZIF_vUpdate(20);
    }
    void LoadToc(const std::vector<uint8_t>& container) {
        gcb::GcbWriter w;
        gcb::ClientChunk c;
        c.id = kZifContainerChunkId;
        c.data = container;
        w.AddChunk(c);
        std::vector<uint8_t> file;
        std::string error;
        ASSERT_TRUE(w.Write(&file, &error)) << error;
        WriteDisc("toc.gcb", file);
        StreamFile("toc.gcb");
    }
    // Two movies in the front-end stream with `fillers` blocks of other chunks between them.
    struct Far {
        uint32_t first, second, last;
    };
    Far WriteFar(const char* a, const char* b, int fillers) {
        gcb::GcbWriter w;
        gcb::ClientChunk c;
        c.id = kZifContainerChunkId;
        w.AddBlockBreak();
        c.subId = 1;
        c.data = MovieNamed(a);
        w.AddChunk(c);
        for (int k = 0; k < fillers; ++k) {
            w.AddBlockBreak();
            gcb::ClientChunk f;
            f.id = FourCC("PADD");
            f.data.assign(1000, 0);
            w.AddChunk(f);
        }
        w.AddBlockBreak();
        c.subId = 2;
        c.data = MovieNamed(b);
        w.AddChunk(c);
        std::vector<uint8_t> file;
        std::vector<uint32_t> breaks;
        std::string error;
        EXPECT_TRUE(w.Write(&file, &error, &breaks)) << error;
        WriteDisc("Data/StmFiles/FEStrm.gcb", file);
        return {breaks.front(), breaks.back(), static_cast<uint32_t>((file.size() - 1) / gcb::kBlockSize)};
    }
    // One runtime update per frame until the queue is empty.
    int RunQueue(int limit = 2000) {
        int frames = 0;
        while (S()->IsStreaming() && frames < limit) {
            ZIF_vUpdate(20);
            ++frames;
        }
        EXPECT_LT(frames, limit) << "the queue never emptied";
        return frames;
    }
    static int32_t State(const char* name) {
        const int32_t i = Registry()->GetAnimationIndex(name);
        return i < 0 ? -1 : Registry()->GetZifInfo(i)->state;
    }
    static const PreLoadItem* Item(const char* name) {
        for (int32_t i = 0; i < S()->mItems.count; ++i)
            if (std::strcmp(S()->mItems[i].name, name) == 0) return &S()->mItems[i];
        return nullptr;
    }
    void Add(int32_t slot, const char* name) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s", name);
        S()->AddToSlot(slot, buffer);
    }
    DiagCapture diag;
};

TEST_F(ZifStream, ASlotStreamsOnlyItsMoviesAndReleasesThemInTwoPhases) {
    Pack({"alpha", "beta", "gamma"});
    EXPECT_EQ(State("fetoc"), kZifInfoAvailable) << "the table's container is registered";
    EXPECT_EQ(Registry()->GetZifInfo(Registry()->GetAnimationIndex("fetoc"))->level, -1);
    Add(7, "Alpha.swf");
    Add(7, "gamma");
    const ZifLoadNotifier n = HostNotifier();
    S()->StreamSlot(7, &n);
    EXPECT_TRUE(S()->IsStreaming());
    RunQueue();
    EXPECT_EQ(State("alpha"), kZifInfoAvailable);
    EXPECT_EQ(State("gamma"), kZifInfoAvailable);
    EXPECT_EQ(State("beta"), -1) << "a movie no slot asked for is refused while the slot streams";
    ASSERT_NE(Item("alpha"), nullptr);
    EXPECT_EQ(Item("alpha")->state, kPreloadArrived);
    ASSERT_EQ(gNotes.size(), 1u);
    EXPECT_EQ(S()->mReleaseManager.mStreams.count, 3) << "the table's record and the two movies";
    EXPECT_EQ(S()->IsMovieAvailableNow("alpha", "", true), 1);
    EXPECT_EQ(S()->IsMovieAvailableNow("alpha", "", false), 0) << "a preloaded movie is asked with anyState";

    S()->ReleaseSlot(7, &n);
    EXPECT_EQ(gNotes.size(), 1u) << "the release is queued";
    EXPECT_EQ(S()->IsMovieAvailableNow("alpha", "", true), 2) << "a release of its slot is queued";
    RunQueue();
    EXPECT_EQ(gNotes.size(), 2u);
    EXPECT_EQ(State("alpha"), -1);
    EXPECT_EQ(State("gamma"), -1);
    EXPECT_EQ(Item("alpha"), nullptr);
    EXPECT_EQ(S()->mReleaseManager.mStreams.count, 1);
    EXPECT_FALSE(Stream_GetStreamStatus(nullptr, nullptr, nullptr)) << "the stream file is closed";
}

TEST_F(ZifStream, ReleasingRightAfterStreamingWithdrawsTheRequestsAndASecondReleaseQueuesNothing) {
    Pack({"alpha"});
    Add(3, "alpha");
    S()->StreamSlot(3, nullptr);
    const ZifLoadNotifier n = HostNotifier();
    S()->ReleaseSlot(3, &n);
    EXPECT_EQ(gNotes.size(), 1u) << "told at once";
    EXPECT_FALSE(S()->IsStreaming());

    // Streamed, then released twice: the second finds its release the newest request.
    Add(3, "alpha");
    S()->StreamSlot(3, nullptr);
    RunQueue();
    ASSERT_EQ(State("alpha"), kZifInfoAvailable);
    gNotes.clear();
    S()->ReleaseSlot(3, &n);
    S()->ReleaseSlot(3, &n);
    EXPECT_EQ(gNotes.size(), 1u);
    int32_t queued = 0;
    for (ZifStreamAction* a = S()->mFirst.get(); a != nullptr; a = a->next.get()) ++queued;
    EXPECT_EQ(queued, 1);
    RunQueue();
    EXPECT_EQ(gNotes.size(), 2u);
    EXPECT_EQ(State("alpha"), -1);
}

TEST_F(ZifStream, CancellingASlotWithdrawsItsRequestsAndTheLoadsOfItsMoviesOnly) {
    Add(3, "alpha");
    S()->StreamSlot(3, nullptr);
    char a[] = "alpha";
    S()->LoadMovie("other", a, nullptr);  // named by a queued request: no on-demand stream
    Add(9, "beta");
    Add(3, "gamma");  // queued after the start: ends the walk, so nothing is cancelled
    const ZifLoadNotifier n = HostNotifier();
    S()->ReleaseSlot(3, &n);
    EXPECT_TRUE(gNotes.empty());
    std::vector<std::pair<int32_t, std::string>> queue;
    for (ZifStreamAction* q = S()->mFirst.get(); q != nullptr; q = q->next.get())
        queue.push_back({q->kind, q->name});
    ASSERT_EQ(queue.size(), 6u) << "the release was queued";
    EXPECT_EQ(queue.back().first, kZifActionReleaseSlot);

    S()->PurgeQueue();
    Add(3, "alpha");
    S()->StreamSlot(3, nullptr);
    S()->LoadMovie("other", a, nullptr);
    Add(9, "beta");
    S()->ReleaseSlot(3, &n);
    EXPECT_EQ(gNotes.size(), 1u) << "withdrawn at once";
    queue.clear();
    for (ZifStreamAction* q = S()->mFirst.get(); q != nullptr; q = q->next.get())
        queue.push_back({q->kind, q->name});
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0], (std::pair<int32_t, std::string>{kZifActionAddToList, "beta"}));
}

TEST_F(ZifStream, ASlotWhoseMoviesAreResidentStreamsNothingAndTellsNoOne) {
    Pack({"alpha"});
    GameBlock& b = Keep(MovieNamed("alpha"));
    ASSERT_GE(Load(b), 0);
    Add(2, "alpha");  // resident and not preloaded: not added
    EXPECT_FALSE(S()->IsStreaming());
    // Asked for anyway through the list, the reservation fails and the request goes quietly.
    ZifStreamAction add{};
    add.kind = kZifActionAddToList;
    std::snprintf(add.name, sizeof add.name, "alpha");
    add.list = 2;
    S()->AddToPreloadListNow(&add);
    const ZifLoadNotifier n = HostNotifier();
    S()->StreamSlot(2, &n);
    RunQueue();
    EXPECT_TRUE(gNotes.empty());
    EXPECT_EQ(Item("alpha"), nullptr);
}

TEST_F(ZifStream, RunsSpanGapsOfUpTo18Blocks) {
    for (uint32_t gap : {18u, 19u}) {
        // The table ends alpha's range `gap` blocks before beta's group.
        const Far far = WriteFar("alpha", "beta", 30);
        const std::vector<uint8_t> toc = zfxw::TocPayload(
            {{far.first, {"alpha"}}, {far.second - gap, {}}, {far.second, {"beta"}}}, far.last);
        LoadToc(zfxw::WriteContainer("fetoc", {zfxw::Chunk{"zfxl", toc}}));
        LoadHost();
        Add(1, "alpha");
        Add(1, "beta");
        S()->StreamSlot(1, nullptr);
        DVDHostRecordTransfers(true);
        RunQueue();
        std::set<uint32_t> blocks;
        for (const DVDHostTransfer& t : DVDHostTakeTransfers())
            for (uint32_t o = t.offset; o < t.offset + t.length; o += gcb::kBlockSize)
                blocks.insert(o / gcb::kBlockSize);
        DVDHostRecordTransfers(false);
        EXPECT_EQ(State("alpha"), kZifInfoAvailable);
        EXPECT_EQ(State("beta"), kZifInfoAvailable);
        EXPECT_EQ(blocks.count(far.second - gap + 1), gap == 18 ? 1u : 0u) << "gap " << gap;
        S()->ReleaseSlot(1, nullptr);
        RunQueue();
    }
}

TEST_F(ZifStream, TheTableOfContents) {
    ZifStreamTableOfContent toc;
    toc.Set(nullptr, 0);
    EXPECT_EQ(toc.GetOffset("x"), 0) << "no table";
    // A prefix across groups, block 258, a block number whose first byte is '&', a name of 70 characters.
    const std::string longName(70, 'n');
    std::string text = "&+ui_&first&=";
    text += '\x01';
    text += '\x02';
    text += "&second&=";
    text += '&';
    text += '\x00';
    text += "&+&" + longName + "&=";
    text += '\x00';
    text += '\x09';
    GameBlock table(std::vector<uint8_t>(text.begin(), text.end()));
    toc.Set(table.data(), static_cast<uint32_t>(text.size()));
    EXPECT_EQ(toc.GetOffset("UI_FIRST"), 0);
    EXPECT_EQ(toc.GetOffset("ui_second"), 258);
    EXPECT_EQ(toc.GetOffset(longName.substr(0, 63).c_str()), 0x2600) << "cut at 63 characters";
    EXPECT_EQ(toc.GetOffset("second"), -1) << "the prefix belongs to the name";
    std::vector<std::string> names;
    while (const char* n = toc.GetNextZFXNameInStream(false)) names.push_back(n);
    EXPECT_EQ(names, (std::vector<std::string>{"ui_first", "ui_second", longName.substr(0, 63)}));
    toc.Rewind();
    toc.GetNextZFXNameInStream(false);
    EXPECT_EQ(toc.PeekNextOffset(), 258);
    // An "&=" with one byte left ends the table.
    GameBlock cut(std::vector<uint8_t>{'&', 'a', '&', '=', 1});
    toc.Set(cut.data(), 5);
    EXPECT_STREQ(toc.GetNextZFXNameInStream(false), "a");
    EXPECT_EQ(toc.GetNextZFXNameInStream(false), nullptr);
    EXPECT_EQ(toc.GetNextZFXNameInStream(false), nullptr);
}

TEST_F(ZifStream, AMovieWithoutAClosingOffsetIsNotStreamed) {
    zfxw::FrontEndStream fe = Pack({"alpha"});
    // The same stream, its table without the closing "&=".
    std::vector<uint8_t> toc = fe.toc;
    toc.resize(toc.size() - 4);
    toc.push_back('&');
    LoadToc(zfxw::WriteContainer("fetoc2", {zfxw::Chunk{"zfxl", toc}}));
    Add(1, "alpha");
    S()->StreamSlot(1, nullptr);
    RunQueue();
    EXPECT_EQ(State("alpha"), -1) << "no entry reserved";
    EXPECT_EQ(Item("alpha"), nullptr);
    EXPECT_TRUE(diag.contains("\"alpha\" has no end"));
}

TEST_F(ZifStream, AMissingChunkIsGivenUpAfterThreeReads) {
    Pack({"alpha"});
    // The table names a movie at position 2 that the stream does not hold.
    std::vector<uint8_t> toc = zfxw::TocPayload({{1, {"alpha", "ghost"}}}, 1);
    LoadToc(zfxw::WriteContainer("fetoc2", {zfxw::Chunk{"zfxl", toc}}));
    Add(1, "alpha");
    Add(1, "ghost");
    S()->StreamSlot(1, nullptr);
    DVDHostRecordTransfers(true);
    RunQueue();
    int32_t reads = 0;
    for (const DVDHostTransfer& t : DVDHostTakeTransfers()) reads += t.offset == gcb::kBlockSize ? 1 : 0;
    EXPECT_EQ(reads, 4) << "one read, then the ghost's run three times";
    DVDHostRecordTransfers(false);
    EXPECT_EQ(State("alpha"), kZifInfoAvailable);
    EXPECT_EQ(State("ghost"), -1);
    EXPECT_EQ(Item("ghost"), nullptr);
    EXPECT_TRUE(diag.contains("\"ghost\" did not arrive"));
}

TEST_F(ZifStream, ACancelDuringARunFreesOnlyWhatHasNotArrived) {
    // alpha, then gamma 30 blocks further: two runs.
    const Far far = WriteFar("alpha", "gamma", 30);
    const std::vector<uint8_t> toc =
        zfxw::TocPayload({{far.first, {"alpha"}}, {far.first + 1, {}}, {far.second, {"gamma"}}}, far.last);
    LoadToc(zfxw::WriteContainer("fetoc", {zfxw::Chunk{"zfxl", toc}}));
    LoadHost();
    Add(5, "alpha");
    Add(5, "gamma");
    S()->StreamSlot(5, nullptr);
    DVDHostSetLatency(OSMillisecondsToTicks(5));
    for (int f = 0; f < 2000 && (Item("alpha") == nullptr || Item("alpha")->state != kPreloadArrived); ++f)
        ZIF_vUpdate(20);
    ASSERT_NE(Item("alpha"), nullptr);
    ASSERT_EQ(Item("alpha")->state, kPreloadArrived);
    ASSERT_EQ(Item("gamma")->state, kPreloadRanged);
    S()->ReleaseSlot(5, nullptr);
    EXPECT_EQ(S()->mCancel, 1);
    RunQueue();
    EXPECT_EQ(State("gamma"), -1);
    EXPECT_EQ(Item("gamma"), nullptr);
    EXPECT_EQ(State("alpha"), -1) << "the release let it go";
    EXPECT_EQ(S()->mRanges.count, 0);
}

TEST_F(ZifStream, LoadMovieStreamsOnDemandAndTheNewerRequestForATargetWins) {
    Pack({"alpha", "beta"});
    const ZifLoadNotifier n = HostNotifier();
    char a[] = "alpha", b[] = "Beta";
    S()->LoadMovie("slot", a, &n);
    S()->LoadMovie("slot", b, &n);
    RunQueue();
    EXPECT_EQ(State("alpha"), kZifInfoAvailable) << "streamed, never loaded";
    ASSERT_EQ(gNotes.size(), 1u);
    EXPECT_EQ(gNotes[0].a, "slot");
    EXPECT_EQ(gNotes[0].b, "beta");
    ZIF_vUpdate(20);
    EXPECT_EQ(State("beta"), kZifInfoInUse) << "the runtime took it into the target";
    int32_t entries = 0;
    for (int32_t i = 0; i < S()->mTargets.count; ++i)
        if (std::strcmp(S()->mTargets[i].target, "slot") == 0) {
            ++entries;
            EXPECT_STREQ(S()->mTargets[i].name, "beta");
        }
    EXPECT_EQ(entries, 1);
}

std::vector<std::string> gTraces;
void CaptureTrace(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    gTraces.push_back(text);
}

TEST_F(ZifStream, ScriptNotifiersAreCalledWithTheTargetAndMovie) {
    Pack({"alpha"});
    gTraces.clear();
    auto* saved = gZifFuncs.debugPrint;
    gZifFuncs.debugPrint = &CaptureTrace;
    ZifLoadNotifier n;
    n.SetScript("done");
    char a[] = "alpha";
    S()->LoadMovie("other", a, &n);
    RunQueue();
    gZifFuncs.debugPrint = saved;
    ASSERT_EQ(gTraces.size(), 1u);
    EXPECT_NE(gTraces[0].find("otheralpha"), std::string::npos) << gTraces[0];
    // An all-zero notifier does nothing.
    ZifLoadNotifier none;
    none.Clear();
    none.Call("x", "y");
}

TEST_F(ZifStream, AnOnDemandMovieGoesWhenTheRuntimeLetsItGo) {
    Pack({"alpha"});
    char a[] = "alpha";
    S()->LoadMovie("other", a, nullptr);
    RunQueue();
    ZIF_vUpdate(20);
    ASSERT_EQ(State("alpha"), kZifInfoInUse);
    const int32_t kept = S()->mReleaseManager.mStreams.count;
    char again[] = "alpha";
    S()->UnloadMovie("other", again);
    RunQueue();
    for (int f = 0; f < 4; ++f) ZIF_vUpdate(20);
    EXPECT_EQ(State("alpha"), -1) << "list 4's movie is released by name once the runtime frees it";
    EXPECT_EQ(S()->mReleaseManager.mStreams.count, kept - 1);
}

// The game keeps writing into a released movie's clips while its way out fades: those writes are expected
// to find nothing and say nothing, until a movie is loaded into the clip again.
TEST_F(ZifStream, WritesIntoAnUnloadedTargetAreQuietUntilAMovieIsLoadedThere) {
    Pack({"alpha"});
    char a[] = "alpha";
    S()->LoadMovie("other", a, nullptr);
    RunQueue();
    ZIF_vUpdate(20);
    ASSERT_EQ(State("alpha"), kZifInfoInUse);
    char again[] = "alpha";
    S()->UnloadMovie("other", again);
    RunQueue();
    ZIF_vUpdate(20);
    DiagCapture diag;
    ZifSetInternalVariable("other.shotClockText", "");
    ZifSetInternalVariable("other", 1);
    ZifSetInternalVariable("otherClip.t", "");
    EXPECT_FALSE(diag.contains("\"other.shotClockText\" not written"));
    EXPECT_FALSE(diag.contains("\"other\" not written"));
    EXPECT_TRUE(diag.contains("\"otherClip.t\" not written")) << "only the target and the paths below it";
    Pack({"alpha"});
    char back[] = "alpha";
    S()->LoadMovie("other", back, nullptr);
    RunQueue();
    ZIF_vUpdate(20);
    ZifSetInternalVariable("other.gone.x", 1);
    EXPECT_TRUE(diag.contains("\"other.gone.x\" not written")) << "loaded again: a missing clip is a fault";
}

TEST_F(ZifStream, UnloadingATargetUnloadsWhatIsNestedInItFirst) {
    Pack({"alpha", "beta"});
    char a[] = "alpha", b[] = "beta";
    S()->LoadMovie("slot", a, nullptr);
    S()->LoadMovie("slot.inner", b, nullptr);
    RunQueue();
    ZIF_vUpdate(20);
    int32_t outer = -1, inner = -1;
    for (int32_t i = 0; i < S()->mTargets.count; ++i) {
        if (std::strcmp(S()->mTargets[i].target, "slot") == 0) outer = i;
        if (std::strcmp(S()->mTargets[i].target, "slot.inner") == 0) inner = i;
    }
    ASSERT_GE(outer, 0);
    ASSERT_GE(inner, 0);
    S()->UnloadMovieInternal(outer);
    EXPECT_EQ(S()->mTargets[outer].target[0], 0);
    EXPECT_EQ(S()->mTargets[inner].target[0], 0);
    EXPECT_EQ(S()->mCompact, 1);
    ZIF_vUpdate(20);
    EXPECT_EQ(S()->mTargets.count, 0) << "dead entries go at the next empty-queue update";
}

TEST_F(ZifStream, AReleaseIsRefusedWhileTheMovieIsInUseAndAcceptedAfter) {
    Pack({"alpha"});
    Add(6, "alpha");
    S()->StreamSlot(6, nullptr);
    RunQueue();
    const int32_t index = Registry()->GetAnimationIndex("alpha");
    ASSERT_GE(index, 0);
    ZifInfo_t* info = Registry()->GetZifInfo(index);
    info->state = kZifInfoInUse;  // as while the runtime plays it
    S()->ReleaseSwfName("alpha");
    RunQueue();
    EXPECT_EQ(State("alpha"), kZifInfoInUse);
    EXPECT_EQ(S()->mReleaseManager.mStreams.count, 2);
    info->state = kZifInfoAvailable;
    S()->ReleaseSwfName("ALPHA");
    RunQueue();
    EXPECT_EQ(State("alpha"), -1);
    EXPECT_EQ(S()->mReleaseManager.mStreams.count, 1);
    S()->mReleaseManager.ReleaseStreamName("");
    S()->mReleaseManager.ReleaseStreamName(nullptr);
    S()->mReleaseManager.ReleaseStreamName("fetoc");
    EXPECT_EQ(S()->mReleaseManager.mStreams.count, 0) << "an empty name changes nothing for later releases";
}

TEST_F(ZifStream, AnUnexpectedChunkDuringASlotStreamIsRefused) {
    zfxw::FrontEndStream fe = Pack({"alpha", "beta"}, 2);
    Add(1, "beta");
    S()->StreamSlot(1, nullptr);
    RunQueue();
    EXPECT_EQ(State("beta"), kZifInfoAvailable);
    EXPECT_EQ(State("alpha"), -1) << "in the same block, not asked for";
    Kesto3DChunkHdrS header{};
    header.subId = 1;
    EXPECT_TRUE(ZifCheckResource(&header)) << "outside a slot stream every chunk is taken";
}

TEST_F(ZifStream, LanguageSuffixes) {
    struct Case {
        const char* title;
        int32_t language;
        uint32_t memoryClass;
        const char* registered;  // null: dropped
    };
    const Case cases[] = {
        {"menu_en", 0, 1, "menu"},    {"menu_fr", 0, 1, nullptr},   {"menu_fr", 1, 1, "menu"},
        {"menu_de", 2, 1, nullptr},   {"menu_en", 1, 2, "menu_en"}, {"plain", 3, 1, "plain"},
        {"pro_sv_shop", 2, 1, "pro"}, {"x_fr_en", 0, 1, "x_fr"},
    };
    for (const Case& c : cases) {
        Locale_SetLanguage(static_cast<Locale_Language_e>(c.language));
        const std::vector<uint8_t> bytes = MovieNamed(c.title);
        auto* block = static_cast<uint8_t*>(
            gGolfAllocator.Alloc(64 + bytes.size(), QV::TagValuePair(QV::kTagAlignment, 32)));
        ASSERT_NE(block, nullptr);
        std::memset(block, 0, 64);
        auto* record = reinterpret_cast<TStreamData*>(block);
        record->data = block + 64;
        record->dataSize = static_cast<uint32_t>(bytes.size());
        record->memoryClass = c.memoryClass;
        record->chunkId = kZifContainerChunkId;
        std::memcpy(block + 64, bytes.data(), bytes.size());
        const int32_t before = S()->mReleaseManager.mStreams.count;
        ZifParseResource(record);
        if (c.registered == nullptr) {
            EXPECT_EQ(S()->mReleaseManager.mStreams.count, before) << c.title;
            continue;
        }
        EXPECT_EQ(State(c.registered), kZifInfoAvailable) << c.title;
        ASSERT_EQ(S()->mReleaseManager.mStreams.count, before + 1) << c.title;
        S()->mReleaseManager.ReleaseStreamName(c.registered);
        EXPECT_EQ(S()->mReleaseManager.mStreams.count, before) << c.title;
    }
}

TEST_F(ZifStream, ALanguageCopyWithoutMemoryDropsTheChunk) {
    const std::vector<uint8_t> bytes = MovieNamed("menu_en");
    auto* block = static_cast<uint8_t*>(
        gGolfAllocator.Alloc(64 + bytes.size(), QV::TagValuePair(QV::kTagAlignment, 32)));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0, 64);
    auto* record = reinterpret_cast<TStreamData*>(block);
    record->data = block + 64;
    record->dataSize = 0x70000000;  // more than any arena holds: the copy cannot be had
    record->memoryClass = 1;
    std::memcpy(block + 64, bytes.data(), bytes.size());
    TStreamData* chunk = record;
    EXPECT_FALSE(LanguageFixupAndKeep(chunk));
    EXPECT_EQ(chunk, nullptr);
    EXPECT_TRUE(diag.contains("no memory for the language copy"));
}

TEST_F(ZifStream, ARefusedStreamedContainerResetsItsEntryAndFreesItsRequest) {
    // alpha's chunk in the stream is cut short: the loader refuses it.
    std::vector<uint8_t> broken = MovieNamed("alpha");
    broken.resize(broken.size() - 8);
    std::vector<zfxw::StreamMovie> movies = {{"alpha", broken}};
    zfxw::FrontEndStream fe;
    std::string error;
    ASSERT_TRUE(zfxw::PackFrontEndStream(movies, 1, &fe, &error)) << error;
    WriteDisc("Data/StmFiles/FEStrm.gcb", fe.gcb);
    LoadToc(fe.tocContainer);
    LoadHost();
    Add(1, "alpha");
    const ZifLoadNotifier n = HostNotifier();
    S()->StreamSlot(1, &n);
    RunQueue();
    EXPECT_EQ(State("alpha"), -1);
    EXPECT_EQ(Item("alpha"), nullptr);
    EXPECT_EQ(S()->mReleaseManager.mStreams.count, 1) << "only the table's record is kept";
    EXPECT_TRUE(diag.contains("\"alpha\" refused"));
}

TEST_F(ZifStream, TargetPathsLongerThanTheirFieldAreRefused) {
    const std::string target = "_level0." + std::string(60, 't');
    char name[] = "alpha";
    S()->LoadMovie(target.c_str(), name, nullptr);
    EXPECT_FALSE(S()->IsStreaming());
    EXPECT_EQ(S()->mTargets.count, 0);
    EXPECT_TRUE(diag.contains("longer than 63"));
}

}  // namespace
