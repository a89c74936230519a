// korvo-tool sound session MANIFEST OUT.gcb: writes one level's audio-session chunks (and the stream file
// beside OUT when the manifest has playlists).
// korvo-tool sound emitter GCB... NAME OUT.wav [...]: starts the library and the driver as the game does,
// loads the sessions through the game's loader, plays one emitter and prints what the driver reports.
#include "tools/cli/AudioSessionCommand.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "audio/Aud.h"
#include "audio/SndWrapper.h"
#include "audio/sserver.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/LLQuibFileIO.h"
#include "core/MemManager.h"
#include "core/Resources.h"
#include "core/UStream.h"
#include "core/threads.h"
#include "graphics/Camera.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"
#include "platform/dvd/DVD.h"
#include "platform/host/AudioOut.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "tools/writers/AudioSessionWriter.h"
#include "tools/writers/SoundStreamWriter.h"

namespace fs = std::filesystem;

namespace {

// Returns false only when the file cannot be opened, leaving *out as it was. An empty file
// succeeds with an empty vector.
bool ReadBytes(const fs::path& p, std::vector<uint8_t>* out) {
    std::ifstream f(p, std::ios::binary);
    if (!f) return false;
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// Base 0 lets the prefix choose the radix: "16" and "0x10" both give 16, and "010" gives 8.
// Trailing characters, empty text or a value over 32 bits clear *ok; a value is still returned, so
// callers must test the flag before using it.
uint32_t Number(const std::string& s, bool* ok) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(s.c_str(), &end, 0);
    *ok = !s.empty() && end && *end == 0 && v <= 0xFFFFFFFFul;
    return static_cast<uint32_t>(v);
}

// Same contract as Number, for floats: the whole text must be consumed.
float Real(const std::string& s, bool* ok) {
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    *ok = !s.empty() && end && *end == 0;
    return v;
}

// An id given as a number, or a name's hash.
uint32_t IdOf(const std::string& s) {
    bool ok = false;
    const uint32_t v = Number(s, &ok);
    // Numeric text wins over hashing, so a name made only of digits is taken as an id.
    return ok ? v : AudioNameHash(s);
}

}  // namespace

// Reads the manifest line by line, attaching each entry to the latest parent: tracks to the last
// template, commands to the last track, streams to the last playlist. Line order therefore
// matters. A bad line returns 2, and an unreadable manifest or a failure to build the session
// returns 1. Output is written only after the whole manifest has been read and the session built.
int RunAudioSession(const std::string& manifest, const std::string& out) {
    std::ifstream in(manifest);
    if (!in) {
        std::fprintf(stderr, "korvo-tool sound session: cannot read %s\n", manifest.c_str());
        return 1;
    }
    // Bank and stream paths are taken from the manifest's folder, not the working directory; an
    // absolute path replaces the folder when joined.
    const fs::path dir = fs::path(manifest).parent_path();
    AudioSession s;
    std::vector<AudioPlaylist> playlists;
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "korvo-tool sound session: %s line %d: %s\n", manifest.c_str(), lineNo, why.c_str());
        return 2;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // A '#' starts a comment anywhere in a line, so no name or path can contain one.
        if (const size_t h = line.find('#'); h != std::string::npos) line.resize(h);
        std::istringstream words(line);
        std::vector<std::string> w;
        // Words are split on white space with no quoting, so names and paths cannot contain
        // spaces.
        for (std::string x; words >> x;) w.push_back(x);
        if (w.empty()) continue;
        bool ok = true;
        const std::string& k = w[0];
        if (k == "level" && w.size() == 2) {
            if (w[1] != "global" && w[1] != "local") return fail("level is global or local");
            s.subId = w[1] == "global" ? 0 : 1;
        } else if (k == "template" && w.size() >= 2) {
            AudioTemplate t;
            t.name = w[1];
            for (size_t i = 2; i < w.size(); ++i) {
                // The split is at the first '='; any later one stays in the value.
                const size_t eq = w[i].find('=');
                if (eq == std::string::npos) return fail("expected KEY=VALUE: " + w[i]);
                const std::string key = w[i].substr(0, eq), v = w[i].substr(eq + 1);
                if (key == "flags") t.flags = static_cast<uint8_t>(Number(v, &ok));
                else if (key == "max") t.maxDistance = Real(v, &ok);
                else if (key == "kind") t.kind = static_cast<int16_t>(std::atoi(v.c_str()));
                else if (key == "id") t.id = Number(v, &ok);
                else return fail("unknown template key " + key);
                if (!ok) return fail("bad value " + w[i]);
            }
            s.templates.push_back(t);
        } else if (k == "track") {
            if (s.templates.empty()) return fail("track before any template");
            AudioTrack t;
            for (size_t i = 1; i < w.size(); ++i) {
                const size_t eq = w[i].find('=');
                if (eq == std::string::npos) return fail("expected KEY=VALUE: " + w[i]);
                const std::string key = w[i].substr(0, eq), v = w[i].substr(eq + 1);
                if (key == "flags") t.flags = static_cast<uint16_t>(Number(v, &ok));
                else if (key == "choice") t.rowChoice = static_cast<uint8_t>(Number(v, &ok));
                else if (key == "slots") t.slots = static_cast<uint8_t>(Number(v, &ok));
                else if (key == "commands") t.cmdsPerRow = static_cast<int>(Number(v, &ok));
                else if (key == "rows") t.rowsPerGroup = static_cast<uint8_t>(Number(v, &ok));
                else if (key == "rowcount") t.rowCount = static_cast<int>(Number(v, &ok));
                else if (key == "groups") t.groups = static_cast<uint8_t>(Number(v, &ok));
                else if (key == "group") t.forcedGroup = static_cast<uint8_t>(Number(v, &ok));
                else if (key == "submix") t.subMix = static_cast<uint8_t>(Number(v, &ok));
                else if (key == "scale") t.distScale = Real(v, &ok);
                else if (key == "instrument") t.instrument = IdOf(v);
                else return fail("unknown track key " + key);
                if (!ok) return fail("bad value " + w[i]);
            }
            // Tested before the push, so the ninth track is the one refused. This matches the
            // emitter command, which accepts track numbers 0 to 7.
            if (s.templates.back().tracks.size() >= 8) return fail("more than 8 tracks");
            s.templates.back().tracks.push_back(t);
        } else if (k == "cmd" && w.size() == 8) {
            if (s.templates.empty() || s.templates.back().tracks.empty()) return fail("cmd before any track");
            AudioCommand c;
            uint32_t v[7];
            // The seven numbers are group, row, position, delay, op, a and b, in that order. "cmd
            // 0 2 4 10 1 7 300" puts a command in group 0, row 2, position 4, with delay 10, op 1,
            // a 7 and b 300.
            for (int i = 0; i < 7; ++i) {
                v[i] = Number(w[1 + i], &ok);
                if (!ok) return fail("bad number " + w[1 + i]);
            }
            c.group = static_cast<int>(v[0]);
            c.row = static_cast<int>(v[1]);
            c.position = static_cast<int>(v[2]);
            c.delay = static_cast<uint16_t>(v[3]);
            c.op = static_cast<uint8_t>(v[4]);
            c.a = static_cast<uint8_t>(v[5]);
            c.b = v[6];
            s.templates.back().tracks.back().commands.push_back(c);
        } else if (k == "instrument" && w.size() == 3) {
            const uint32_t first = Number(w[2], &ok);
            if (!ok) return fail("bad first patch " + w[2]);
            s.instruments.push_back({IdOf(w[1]), static_cast<int16_t>(first)});
        } else if (k == "looping" && w.size() == 2) {
            // The value is pushed before its check, which does no harm because a failure returns
            // before anything is written.
            s.loopingPatches.push_back(static_cast<uint16_t>(Number(w[1], &ok)));
            if (!ok) return fail("bad patch " + w[1]);
        } else if ((k == "bank" || k == "sbnk") && w.size() == 2) {
            // The two keywords differ only in which buffer they fill. A repeated line replaces the
            // earlier contents.
            if (!ReadBytes(dir / w[1], k == "bank" ? &s.bank : &s.wrapperBank)) return fail("cannot read " + w[1]);
        } else if (k == "playlist" && w.size() == 1) {
            playlists.emplace_back();
        } else if (k == "stream" && w.size() == 2) {
            if (playlists.empty()) return fail("stream before any playlist");
            std::vector<uint8_t> bytes;
            double hz = 0, seconds = 0;
            // A value matching this pattern is a generated tone, and anything else is read as a
            // file. "sine:440:2" makes 2 × 32000 = 64000 samples of a 440 Hz sine with a peak of
            // 8000, well inside the 16-bit range.
            if (std::sscanf(w[1].c_str(), "sine:%lf:%lf", &hz, &seconds) == 2) {
                // The upper limit on seconds bounds the buffer at 600 × 32000 = 19.2 million
                // samples.
                if (hz <= 0 || seconds <= 0 || seconds > 600) return fail("bad tone " + w[1]);
                std::vector<int16_t> pcm(static_cast<size_t>(seconds * 32000.0));
                for (size_t i = 0; i < pcm.size(); ++i)
                    pcm[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / 32000.0));
                SoundStreamHeader h;
                bytes = SoundStreamWrite(h, {pcm}, 4096);
            } else if (!ReadBytes(dir / w[1], &bytes)) {
                return fail("cannot read " + w[1]);
            }
            playlists.back().streams.push_back(std::move(bytes));
        } else {
            // Unknown keywords land here, and so do known ones with the wrong number of words,
            // such as a cmd with six values.
            return fail("cannot read: " + line);
        }
    }
    std::vector<uint8_t> file;
    // This fills the session's stream header, so it has to run before the session itself is
    // written out below.
    if (!playlists.empty()) AudioStmWrite(playlists, &s.stmHeader, &file);
    std::vector<uint8_t> gcbBytes;
    std::string error;
    if (!AudioSessionWriteGcb(s, &gcbBytes, &error)) {
        std::fprintf(stderr, "korvo-tool sound session: %s\n", error.c_str());
        return 1;
    }
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(gcbBytes.data()),
                                               static_cast<std::streamsize>(gcbBytes.size()));
    if (!playlists.empty()) {
        // The stream file has a fixed path under OUT's folder. RunAudioEmitter takes the first
        // GCB's folder as the disc root, so the same relative path holds when the session is
        // played from there.
        const fs::path ast = fs::path(out).parent_path() / "Data/Misc/AudioStm.ast";
        fs::create_directories(ast.parent_path());
        std::ofstream(ast, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                   static_cast<std::streamsize>(file.size()));
    }
    return 0;
}

namespace {

// The frame loop advances this and the report hook prints it, which is how each report gets its
// frame number.
int sFrame = 0;
// Set by the hook on the first key-on or stream; if it stays false, the emitter command returns 1.
bool sPlayed = false;

// The driver calls this for each report while the hook is set. Key-ons and stream starts count as
// sound having played, while an end does not.
void Print(const AudReport& r) {
    switch (r.kind) {
        case AudReport::kKeyOn:
            std::printf("%d keyon %d %d %d\n", sFrame, r.track, r.patch, r.volume);
            sPlayed = true;
            break;
        case AudReport::kStream:
            std::printf("%d stream %d %d %d\n", sFrame, r.slot, r.playlist, r.item);
            sPlayed = true;
            break;
        case AudReport::kEnd:
            std::printf("%d end %d\n", sFrame, r.track);
            break;
    }
}

// Streams the files through the game's loader; the paths are taken from the disc root.
void Load(const std::vector<std::string>& files, const fs::path& root) {
    // The loader takes at most kMaxStreamFiles names at a time, so longer lists go in batches,
    // each finished and closed before the next is opened.
    for (size_t first = 0; first < files.size(); first += kMaxStreamFiles) {
        static StreamFileListS list;
        // The list is static, so it is reset for each batch to keep a shorter one from carrying
        // names left by the last.
        list = StreamFileListS{};
        const size_t count = std::min<size_t>(kMaxStreamFiles, files.size() - first);
        list.count = static_cast<int32_t>(count);
        for (size_t i = 0; i < count; ++i) {
            // The loader wants paths relative to the disc root, and generic_string gives them
            // forward slashes on every host.
            const std::string rel = fs::relative(fs::absolute(files[first + i]), root).generic_string();
            std::snprintf(list.names[i], kStreamFileNameSize, "%s", rel.c_str());
        }
        const int32_t index = Stream_OpenStreamFiles(&list);
        // A refusal abandons the remaining batches too. The caller is not told and goes on with
        // what was loaded.
        if (index < 0) {
            std::fprintf(stderr, "korvo-tool sound emitter: the loader refused the files (%d)\n", index);
            return;
        }
        // Loading is asynchronous: File_Update moves the reads along, and the short sleep keeps
        // the wait from spinning.
        while (Stream_Progress()) {
            File_Update();
            OSSleepMilliseconds(1);
        }
        Stream_CloseStreamFile(index);
    }
}

// Needs three complete numbers: "1,2" ends with n at 2 and fails, and "1,,3" fails on its empty
// part. On failure, out may already hold the earlier values.
bool Triple(const std::string& s, char sep, double out[3]) {
    std::istringstream in(s);
    std::string part;
    int n = 0;
    while (std::getline(in, part, sep)) {
        if (n >= 3) return false;
        char* end = nullptr;
        out[n] = std::strtod(part.c_str(), &end);
        if (part.empty() || *end) return false;
        ++n;
    }
    return n == 3;
}

}  // namespace

// The last two entries of files are the emitter name and the WAV path, and those before them are
// the sessions. Returns 2 for bad arguments or a WAV that cannot be opened, 1 if the driver does
// not start, no template matches or nothing plays, and 0 otherwise.
int RunAudioEmitter(const AudioEmitterArgs& a) {
    if (a.files.size() < 3) {
        std::fprintf(stderr, "korvo-tool sound emitter: expected GCB... NAME OUT.wav\n");
        return 2;
    }
    const std::vector<std::string> gcbs(a.files.begin(), a.files.end() - 2);
    const std::string name = a.files[a.files.size() - 2];
    const std::string wav = a.files.back();
    double at[3], request[3] = {-1, -1, -1};
    if (!Triple(a.at, ',', at) || (!a.request.empty() && !Triple(a.request, ',', request)) || a.track < 0 ||
        a.track > 7 || a.variation > 255 || a.step > 255) {
        std::fprintf(stderr, "korvo-tool sound emitter: bad --at, --request, --track, --variation or --step\n");
        return 2;
    }
    // Inputs are checked before any system starts, so a mistyped path does not create or overwrite
    // the WAV.
    for (const std::string& f : gcbs)
        if (!fs::is_regular_file(f)) {
            std::fprintf(stderr, "korvo-tool sound emitter: cannot read %s\n", f.c_str());
            return 2;
        }
    OSInit();
    THREAD_init();
    Mem_InitOnce();
    MemManager_InitAllMemory();
    fs::path root = fs::absolute(gcbs[0]).parent_path();
    DVDHostSetRoot(root.string().c_str());
    File_InitOnce();
    Stream_InitOnce();
    if (!AudioOut_OpenWav(wav.c_str())) return 2;
    gg.frameTime = 1.0f / 60.0f;
    gg.mode = 5;
    if (!Aud_InitOnce(0)) {
        std::fprintf(stderr, "korvo-tool sound emitter: the audio driver did not start\n");
        AudioOut_Close();
        return 1;
    }
    // View 0's camera at the origin.
    static CA_SCamera camera{};
    // Both matrices become the identity, so the view has no rotation or offset.
    for (int i = 0; i < 4; ++i) camera.ViewMtx[i][i] = camera.CameraMtx[i][i] = 1.0f;
    static RC_SRenderCtx ctx{};
    ctx.spCamera = &camera;
    // The controller keeps this pointer after the call, which is why the context and camera are
    // static.
    gViewControllers[0].spRenderCtx = &ctx;
    gViewControllers[0].bActive = 1;

    Stream_InitModule();
    Resources_InitModule();
    // Each session is opened before its files are loaded: first the one for the main GCBs, then
    // the one for the local files. They are closed in reverse order at the end.
    Aud_InitSession(1, 0, 1, 0);
    Load(gcbs, root);
    Aud_InitSession(2, 1, 1, 0);
    Load(a.local, root);

    // Installed after loading, so only reports from the emitter's own run are printed.
    Aud_SetReportHook(&Print);
    int result = 0;
    const uint8_t e = Aud_EmiAdd(Aud_HashName(name.c_str()), -1, kAudPosFixed, kAudPosListener, nullptr);
    // The add can fail for want of an emitter slot, or return a slot without a template; both are
    // treated as an unknown name.
    if (e == kAudNoEmitter || !gAudInstances[e].tmpl) {
        std::fprintf(stderr, "korvo-tool sound emitter: no template has the id of %s\n", name.c_str());
        result = 1;
    } else {
        const float pos[3] = {static_cast<float>(at[0]), static_cast<float>(at[1]), static_cast<float>(at[2])};
        Aud_EmiSet3DPos(e, pos, nullptr, 0);
        const uint8_t t = static_cast<uint8_t>(a.track);
        if (a.variation >= 0) Aud_EmiSetTrackVariation(e, t, static_cast<uint8_t>(a.variation));
        // The three values are packed into one word of 8, 8 and 16 bits. "1,2,3" becomes
        // 0x01020003, and the masks keep a negative part out of its neighbours, so "2,-1,5"
        // becomes 0x02FF0005.
        if (!a.request.empty())
            Aud_EmiSetTrackRequest(e, t, (static_cast<int32_t>(request[0]) << 24) | ((static_cast<int32_t>(request[1]) & 0xFF) << 16) |
                                              (static_cast<int32_t>(request[2]) & 0xFFFF));
        if (a.step >= 0) {
            TEmitInst* inst = &gAudInstances[e];
            TPerf_S* p = inst->perfs[t].get();
            // A track that has not started has no performance yet, so one is allocated for the
            // step to act on. The count test keeps Track(t) within the template.
            if (!p && t < inst->tmpl->trackCount) p = Trk_AllocPerf(inst, &inst->tmpl->Track(t), 1.0f, t);
            Seq_Step(p, static_cast<uint8_t>(a.step), 0);
        }
        // The track is switched on last, after its variation, request and step are in place.
        if (a.on) Aud_EmiSetTrackStatus(e, t, 1);
        // Adding a half rounds to the nearest frame, so 0.99 seconds is 59.4 and gives 59 frames.
        // With no time given, the run is capped at 3600 frames, one minute.
        const int limit = a.seconds >= 0 ? static_cast<int>(a.seconds * 60.0 + 0.5) : 3600;
        for (sFrame = 0; sFrame < limit; ++sFrame) {
            Aud_DriverCycle(1);
            File_Update();
            // The clock moves exactly a sixtieth of a second per cycle, so the run does not depend
            // on how fast the host is.
            Clock_Step(OSMillisecondsToTicks(1000) / 60);
            // The idle test applies only when no length was given, and it skips frame 0 so that
            // the emitter has a second cycle before it can count as finished.
            if (a.seconds < 0 && sFrame > 0) {
                bool busy = false;
                // The emitter is busy while it holds a performance, while either performance list
                // has one that points back to it, or while any voice is missing from the free
                // list. The last test lets a sound ring out after its track has ended.
                for (const auto& p : gAudInstances[e].perfs) busy |= static_cast<bool>(p);
                for (int l = 0; l < 2; ++l)
                    for (TPerf_S* p = gPerfList[l].head; p; p = p->next.get())
                        busy |= p->instance.get() == &gAudInstances[e];
                busy |= gVoCores.freeList.count != kAudVoices;
                if (!busy) {
                    // The break skips the loop's own increment, so the frame just run is added
                    // here: going idle at index 9 prints 10 frames.
                    ++sFrame;
                    break;
                }
            }
        }
        std::printf("frames %d\n", sFrame);
        if (!sPlayed) result = 1;
    }
    // The hook is removed before teardown, so sounds cut off by the closing sessions are not
    // reported.
    Aud_SetReportHook(nullptr);
    Aud_ExitSession(1);
    Aud_ExitSession(0);
    Stream_CloseModule();
    Snd::System::Restore();
    AudioOut_Close();
    return result;
}
