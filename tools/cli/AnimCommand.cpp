// korvo-tool anim: skeleton images, clip images, the writers' golfer, and sampling a clip into a pose.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "anim/MTA.h"
#include "anim/SKA.h"
#include "anim/SKALib.h"
#include "anim/Skeleton.h"
#include "character/Character.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/LLQuibFileIO.h"
#include "core/Misc.h"
#include "core/UStream.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"
#include "platform/dvd/DVD.h"
#include "tools/cli/AnimLoad.h"
#include "tools/cli/GcbLoad.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "platform/os/OS.h"
#include "tools/cli/Subcommand.h"
#include "tools/writers/AnimWriter.h"

// anim curve and anim play live in their own files.
int RunAnimCurve(int argc, char** argv);
// These declarations must stay outside the unnamed namespace. Inside it they would name separate
// local functions, and the definitions in the other files would not be found.
int RunAnimPlay(int argc, char** argv);

namespace {

// Skeleton, Clip and Sample call this before they load anything, since images and animation
// objects live in game memory. The memory manager comes up before the animation pools are made
// from it. The commands that take .gcb files load through gcbload instead and do not call this.
void StartMemory() {
    OSInit();
    THREAD_init();
    Mem_InitOnce();
    MemManager_InitAllMemory();
    Character_MakeAnimPools();
}

// Replaces the whole content of out. An empty file counts as read and gives an empty vector; the
// loaders then get size 0.
bool ReadFile(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "anim: cannot read %s\n", path.c_str());
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// A copy in game memory (loaded images keep 32-bit addresses).
char* ToArena(const std::vector<uint8_t>& b) {
    // An empty image still asks for one byte, so a null result means that the allocation failed
    // and not that the file was empty. Callers must check for null.
    char* p = static_cast<char*>(Anim_Alloc(uint32_t(b.empty() ? 1 : b.size())));
    if (p && !b.empty()) std::memcpy(p, b.data(), b.size());
    return p;
}

// %.9g with -0 printed as 0.
std::string F(float v) {
    // Negative zero compares equal to zero, so this assignment drops its sign. Nine significant
    // digits are enough to tell any two floats apart.
    if (v == 0.0f) v = 0.0f;
    char s[32];
    std::snprintf(s, sizeof s, "%.9g", double(v));
    return s;
}

// A name that fills all 16 bytes has no terminator, so the length is bounded here instead of
// treating the field as a C string.
std::string Name16(const char* p) { return std::string(p, strnlen(p, 16)); }

int Skeleton(const std::string& file) {
    std::vector<uint8_t> b;
    if (!ReadFile(file, &b)) return 1;
    StartMemory();
    TSkeleton* s = SKEL_LoadFromMem(reinterpret_cast<const char*>(b.data()), uint32_t(b.size()), 0, nullptr, 0, 1);
    if (!s) return 1;
    std::printf("bones %d right-reach %s left-reach %s\n", s->numBones, F(s->rightFootReach).c_str(),
                F(s->leftFootReach).c_str());
    for (int i = 0; i < s->numBones; ++i) {
        const float* t = s->bones[i].localTrans;
        // Bone 0 is the root and is shown with parent -1, whatever its parent field holds.
        std::printf("%d \"%s\" parent %d trans %s %s %s\n", i, Name16(s->bones[i].name.Data()).c_str(),
                    i == 0 ? -1 : s->bones[i].parent, F(t[0]).c_str(), F(t[1]).c_str(), F(t[2]).c_str());
    }
    SKEL_Free(s);
    return 0;
}

// The constant flag is tested first and wins over the animated one. The 8-bit flag is looked at
// only for animated channels.
const char* KindName(uint32_t f) {
    if (f & kSKAChannelConst) return "constant";
    if (f & kSKAChannelAnimated) return (f & kSKAChannel8Bit) ? "8-bit" : "16-bit";
    return "none";
}

// Unlike a skeleton image, the clip image is first copied to game memory, because the loaded clip
// keeps 32-bit addresses into it. The frame count printed is the last frame's index plus one.
int Clip(const std::string& file) {
    std::vector<uint8_t> b;
    if (!ReadFile(file, &b)) return 1;
    StartMemory();
    char* p = ToArena(b);
    TSkeletonAnimation* c = p ? SKA_LoadFromMem(p, uint32_t(b.size()), nullptr, 16) : nullptr;
    if (!c) return 1;
    std::printf("clip \"%s\" flags 0x%x frames %d frame-time %s length %s channels %u size %u\n",
                Name16(c->name).c_str(), c->flags, c->lastFrame + 1, F(c->frameTime).c_str(), F(c->length).c_str(),
                c->numChannels, c->imageSize);
    // The 8-bit and 16-bit channels have separate code tables, so each width keeps its own running
    // index. Animated channels of widths 16, 8, 16 get the indices 0, 0, 1.
    int32_t k8 = 0, k16 = 0;
    for (uint32_t j = 0; j < c->numChannels; ++j) {
        const uint32_t f = c->channels.get()[j].flags;
        int32_t code = -1;
        // Constant and empty channels have no code and must not advance either index, or the codes
        // of later channels would be read from the wrong bits.
        if (!(f & kSKAChannelConst) && (f & kSKAChannelAnimated)) {
            const bool is8 = f & kSKAChannel8Bit;
            const char* set = is8 ? c->codes8.get() : c->codes16.get();
            const int32_t k = is8 ? k8++ : k16++;
            uint32_t lo, hi;
            // Each code is two bits, at bits 2k and 2k + 1 of a run of 32-bit words. For k = 20
            // these are bits 40 and 41: word 1, at byte offset 4, bits 8 and 9. If they hold 0 and
            // 1, the code is 0 + 2 * 1 = 2. The memcpy reads the words without needing the table
            // to be aligned.
            std::memcpy(&lo, set + 4 * ((2 * k) / 32), 4);
            std::memcpy(&hi, set + 4 * ((2 * k + 1) / 32), 4);
            code = int32_t((lo >> ((2 * k) % 32)) & 1u) + 2 * int32_t((hi >> ((2 * k + 1) % 32)) & 1u);
        }
        std::printf("channel %u %s", j, KindName(f));
        // The -1 set above marks a channel without a code, so nothing is printed for it.
        if (code >= 0) std::printf(" code %d", code);
        if (f & kSKAChannelTrans) std::printf(" translation");
        std::printf("\n");
    }
    for (int32_t t = 0; t < c->numTags; ++t)
        std::printf("tag %d type %u time %s\n", t, c->tags.get()[t].type, F(c->tags.get()[t].time).c_str());
    // Profile and morph data are optional parts of a clip, and their lines appear only when it has
    // them.
    if (c->profile) {
        for (int32_t i = 0; i < kSKAProfileSamples; ++i) {
            std::printf("profile %d", i);
            for (int32_t v = 0; v < 6; ++v) std::printf(" %s", F(SKA_ProfileValue(c, i, v)).c_str());
            std::printf("\n");
        }
    }
    if (c->morph) std::printf("morph-clip targets %u\n", c->morph->numTargets);
    return 0;
}

// Creates the folder with any missing parents, then stops at the first file that fails. Files
// written before that stay in place.
int Golfer(const std::string& dir) {
    std::filesystem::create_directories(dir);
    auto write = [&](const std::string& name, const std::vector<uint8_t>& b) {
        std::ofstream out(std::filesystem::path(dir) / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        // The stream's state also covers a failed open, so an unwritable folder ends in a false
        // result here.
        return bool(out);
    };
    if (!write("golfer.skl", anim::WriteSkeleton(anim::GolferSkeleton()))) return 1;
    for (const auto& [name, clip] : anim::GolferClips())
        if (!write(name + ".ska", anim::WriteClip(clip))) return 1;
    return 0;
}

// Declared ahead because both sampling paths below end in it. It takes over the skeleton and frees
// it after printing.
int SamplePose(TSkeleton* s, TSkeletonAnimation* c, float time);

// Samples a clip that is already loaded (from a bank or the clip cache).
int SampleLoaded(const std::string& skelFile, TSkeletonAnimation* c, float time, bool leftHanded) {
    // A null clip is how ClipFrom reports that neither the banks nor the disc had the name.
    if (!c) {
        std::fprintf(stderr, "anim sample: the clip was not found\n");
        return 1;
    }
    std::vector<uint8_t> sb;
    if (!ReadFile(skelFile, &sb)) return 1;
    // StartMemory is not called on this path: the clip was loaded earlier and already lives in
    // game memory, which must not be set up a second time under it.
    TSkeleton* s = SKEL_LoadFromMem(reinterpret_cast<const char*>(sb.data()), uint32_t(sb.size()), 0, nullptr,
                                    leftHanded ? 1 : 0, 1);
    if (!s) return 1;
    return SamplePose(s, c, time);
}

int Sample(const std::string& skelFile, const std::string& clipFile, float time, bool leftHanded) {
    std::vector<uint8_t> sb, cb;
    // Both files are read before the memory is started, so a wrong path fails without any set-up.
    if (!ReadFile(skelFile, &sb) || !ReadFile(clipFile, &cb)) return 1;
    StartMemory();
    TSkeleton* s = SKEL_LoadFromMem(reinterpret_cast<const char*>(sb.data()), uint32_t(sb.size()), 0, nullptr,
                                    leftHanded ? 1 : 0, 1);
    if (!s) return 1;
    char* p = ToArena(cb);
    // A clip that could not be copied or loaded stays null, and SamplePose turns that into status
    // 1.
    TSkeletonAnimation* c = p ? SKA_LoadFromMem(p, uint32_t(cb.size()), nullptr, 16) : nullptr;
    return SamplePose(s, c, time);
}

int SamplePose(TSkeleton* s, TSkeletonAnimation* c, float time) {
    if (!c) return 1;
    TSkeletonState* st = TSkeletonState::Create();
    if (!st) return 1;
    st->Init();
    // This is a global setting for the clip data, not a field of the clip. It has to match the
    // skeleton's handedness before SKA_Update samples, or a left-handed skeleton would get
    // unmirrored data.
    gInvertYZSKAData = s->leftHanded ? 1 : 0;
    // The pose travels in two steps: the clip is sampled at the given time into the state, then
    // the state is applied to the skeleton. Swapping the two calls would print a pose without the
    // sample.
    SKA_Update(nullptr, c, st, time, nullptr);
    SKEL_UpdateState(s, st, 1, 0, -1, -1, 1.0f, nullptr);
    for (int i = 0; i < s->numBones; ++i) {
        // The local values come from the bone and the world values from the entry with the same
        // index in the skeleton's world array.
        const TBone& b = s->bones[i];
        const TBoneWorld& w = s->world[i];
        std::printf("%d \"%s\" rot %s %s %s %s pos %s %s %s wrot %s %s %s %s wpos %s %s %s\n", i,
                    Name16(b.name.Data()).c_str(), F(b.localRot[0]).c_str(), F(b.localRot[1]).c_str(),
                    F(b.localRot[2]).c_str(), F(b.localRot[3]).c_str(), F(b.localTrans[0]).c_str(),
                    F(b.localTrans[1]).c_str(), F(b.localTrans[2]).c_str(), F(w.rot[0]).c_str(), F(w.rot[1]).c_str(),
                    F(w.rot[2]).c_str(), F(w.rot[3]).c_str(), F(w.pos[0]).c_str(), F(w.pos[1]).c_str(),
                    F(w.pos[2]).c_str());
    }
    std::printf("%d bones\n", s->numBones);
    delete st;
    SKEL_Free(s);
    return 0;
}

// ---- animation libraries ------------------------------------------------------------------------------

// Loads .gcb files through the game's loader and hands their animation chunks to the library's
// callbacks ('CSAL' as in the front end).
using animload::Loaded;
// The result is true even when a file was refused; the failure is kept in out->refused. Chunks
// that did load are still handed over, so callers can print what there is and return an error
// status at the end.
bool LoadAnimFiles(const std::vector<std::string>& files, Loaded* out) {
    std::vector<gcbload::LoadedChunk> chunks;
    const bool ok = gcbload::LoadFiles(files, &chunks);
    animload::HandAnimChunks(chunks, out);
    if (!ok) out->refused = true;
    return true;
}

// Names one entry of a library. With a record index, the entry leads to a record and that record's
// name; otherwise it leads to the clip table. "-" stands for an entry that leads to nothing.
std::string AltName(TSKALibrary* lib, int32_t entry) {
    if (lib->recordIndex && lib->records) {
        const uint16_t r = lib->recordIndex.get()[entry];
        // A record number at or past numRecords refers to no record and must not be used as an
        // index.
        return r < lib->numRecords ? "\"" + Name16(lib->records.get()[r].name) + "\"" : "-";
    }
    if (!lib->skaTable) return "-";
    // For a streamed entry the table word is a plain number, not an address, so this test must
    // come before PtrOf.
    if (SKALIB_IsStreamedEntry(entry)) return "streamed " + std::to_string(lib->skaTable.get()[entry]);
    const auto* clip = PtrOf<TSkeletonAnimation>(lib->skaTable.get()[entry]);
    return clip ? "\"" + Name16(clip->name) + "\"" : "-";
}

// Prints the banks, then the stream indices, then each library's lists. Everything that loaded is
// shown even if a file was refused, and the status is 1 in that case or when no library was found.
int Library(const std::vector<std::string>& files) {
    Loaded loaded;
    LoadAnimFiles(files, &loaded);
    SKALibAnimationManager* m = SKALibMgr();
    for (int g = 0; g < 3; ++g) {
        const TSKABank* b = m->banks[g];
        if (!b) continue;
        std::printf("bank %d %u\n", g, b->numClips);
        for (uint32_t i = 0; i < b->numClips; ++i) {
            const auto* clip = PtrOf<TSkeletonAnimation>(b->clipTable.get()[i]);
            // An empty slot is printed as an empty name, so the lines still match the slot
            // numbers.
            std::printf("  \"%s\"\n", clip ? Name16(clip->name).c_str() : "");
        }
    }
    for (int g = 0; g < 2; ++g)
        if (s_skaStreamIndexTable[g].records) std::printf("index %d %d\n", g, s_skaStreamIndexTable[g].count);
    for (auto& [label, lib] : loaded.libraries) {
        std::printf("library %s\n", label.c_str());
        // The callback is not given the key of the list it visits; it reads state, emotion, club
        // and shot type from the gForEveryState globals, which hold them during the walk.
        SKALIB_ForEveryState(lib, nullptr,
                             [](TSKALibrary* a, TSKALibrary*, TSKALIBAnim* list, TSKALIBAnim*, void*, int32_t, int32_t) {
                                 if (!list) return 0;
                                 std::printf("list %d %d %d %d count %d first %d\n", gForEveryState_CurrentState,
                                             gForEveryState_CurrentEmotion, gForEveryState_CurrentClub,
                                             gForEveryState_CurrentShotType, list->count, list->first);
                                 // A list is a run of neighbouring entries: first 10 with count 3
                                 // covers 10, 11 and 12.
                                 for (int32_t k = 0; k < list->count; ++k)
                                     std::printf("  %s\n", AltName(a, list->first + k).c_str());
                                 return 0;
                             },
                             nullptr);
    }
    return loaded.refused || loaded.libraries.empty() ? 1 : 0;
}

int Pick(const std::vector<std::string>& files, const std::vector<int32_t>& key, int32_t gender, int32_t player,
         const std::string& name, int32_t seed, int32_t times) {
    Loaded loaded;
    LoadAnimFiles(files, &loaded);
    SKALibAnimationManager* m = SKALibMgr();
    TSKALibrary* lib = nullptr;
    // The gender's own library is preferred, then the base of its patch list. Only if both are
    // missing does the front end's library serve.
    if (gender >= 0 && gender <= 2) lib = m->libraries[gender] ? m->libraries[gender] : m->patchLists[gender].base;
    if (!lib) lib = loaded.frontEnd;
    if (!lib) {
        std::fprintf(stderr, "anim pick: no library loaded\n");
        return 1;
    }
    gg.mode = 3;
    // The stream is seeded once before the loop and not for each pick, so repeated picks continue
    // one random sequence, and the same seed lets it be repeated.
    Misc_SetSeedFunc(RANDOM_ANIM, seed);
    for (int32_t i = 0; i < times; ++i) {
        // Reset for each pick, so a fallback value from an earlier round cannot show up in a later
        // line.
        uint32_t fallback = 0;
        TSkeletonAnimation* c = lib->GetAnimation(player, key[0], key[1], key[2], key[3], &fallback,
                                                  name.empty() ? nullptr : name.c_str(), nullptr);
        SKAWord32* mask = nullptr;
        // This second lookup uses the same key just to get at the list's mask. If no mask comes
        // back, the pointer stays null and 0 is printed.
        lib->GetAnimationList_Anim(key[0], key[1], key[2], key[3], nullptr, nullptr, &mask, nullptr);
        const std::string shown = c ? "\"" + Name16(c->name) + "\"" : "-";
        std::printf("pick %s fallback %u mask 0x%08X\n", shown.c_str(), fallback, mask ? mask->get() : 0u);
    }
    return loaded.refused ? 1 : 0;
}

// A clip of a loaded bank, or with a disc folder one streamed from the gender's clip file through the
// base library that names it.
TSkeletonAnimation* ClipFrom(const std::vector<std::string>& files, const std::string& name, const std::string& disc) {
    Loaded loaded;
    LoadAnimFiles(files, &loaded);
    SKALibAnimationManager* m = SKALibMgr();
    // Banks already in memory are searched first, and the disc is used only when none of them has
    // the clip.
    for (int g = 0; g < 3; ++g)
        if (const TSKABank* b = m->banks[g])
            for (uint32_t i = 0; i < b->numClips; ++i) {
                auto* clip = PtrOf<TSkeletonAnimation>(b->clipTable.get()[i]);
                // Case is ignored and at most 16 characters count, the size of the name field. A
                // longer name given by the user therefore matches on its first 16.
                if (clip && strncasecmp(clip->name, name.c_str(), 16) == 0) return clip;
            }
    if (disc.empty()) return nullptr;
    if (!DVDHostSetRoot(disc.c_str())) return nullptr;
    // Buffers and region must exist before the cache is laid out, and the cache before a clip is
    // streamed. The disc root is set ahead of all of them because the clip files are read from it.
    if (!SKALIB_MakeStreamBuffers(m) || !m->MakeRegion()) return nullptr;
    m->LayOutCache();
    // Only two genders are tried here, against three banks above. The first base library that
    // yields the clip wins.
    for (int g = 0; g < 2; ++g) {
        TSKALibrary* base = m->patchLists[g].base;
        if (!base) continue;
        if (TSkeletonAnimation* clip =
                m->StreamSingleAnimFromSac(name.c_str(), base, g, nullptr, 0.0f, false, nullptr, nullptr, nullptr))
            return clip;
    }
    return nullptr;
}

int RunAnim(int argc, char** argv) {
    // These two parse their own options, so they are split off before CLI11 sees the arguments.
    // Moving argv on by one makes the subcommand's name their argv[0].
    if (argc >= 2 && std::strcmp(argv[1], "curve") == 0) return RunAnimCurve(argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "play") == 0) return RunAnimPlay(argc - 1, argv + 1);
    CLI::App app{"Skeleton and clip images", "korvo-tool anim"};
    app.require_subcommand(1);
    std::string file, dir, skeleton, clip;
    float time = 0.0f;
    bool left = false;
    CLI::App* skel = app.add_subcommand("skeleton", "Load a skeleton image and print its bones");
    skel->add_option("FILE", file, "a skeleton image")->required();
    CLI::App* cl = app.add_subcommand("clip", "Load a clip image and print its header, channels, tags and profile");
    cl->add_option("FILE", file, "a clip image")->required();
    CLI::App* golfer = app.add_subcommand("golfer", "Write the writers' golfer: its skeleton and clips");
    golfer->add_option("DIR", dir, "the output folder")->required();
    std::vector<std::string> files, from;
    std::vector<int32_t> key;
    std::string pickName, disc, clipName;
    int32_t gender = 0, player = -1, seed = 0, times = 1;
    CLI::App* library = app.add_subcommand("library", "Load .gcb files with the animation callbacks and print banks, indices and lists");
    library->add_option("FILE", files, "data-stream files")->required();
    CLI::App* pick = app.add_subcommand("pick", "Pick clips from a loaded library as the front end does");
    pick->add_option("ARGS", files, "FILE... STATE EMOTION CLUB SHOT")->required();
    pick->add_option("--gender", gender, "the gender whose library is used (0 to 2)")->check(CLI::Range(0, 2));
    pick->add_option("--player", player, "the player (0 to 3), none by default")->check(CLI::Range(-1, 3));
    pick->add_option("--name", pickName, "pick by clip name");
    pick->add_option("--seed", seed, "seed of the animation random stream");
    pick->add_option("--times", times, "how many picks")->check(CLI::Range(1, 1000000));
    CLI::App* sample = app.add_subcommand("sample", "Sample a clip into a pose of a skeleton and print every bone");
    sample->add_option("SKELETON", skeleton, "a skeleton image")->required();
    std::vector<std::string> rest;
    // One list holds both words because their number depends on --from: CLIP and TIME without it,
    // TIME alone with it. The count is checked after parsing.
    sample->add_option("CLIP TIME", rest, "a clip image (not with --from) and the clip time in seconds")->required();
    sample->add_option("--from", from, "data-stream files with clip banks or libraries");
    sample->add_option("--clip", clipName, "the clip's name (with --from)");
    sample->add_option("--disc", disc, "a disc folder whose clip files stream the clip (with --from)");
    sample->add_flag("--left-handed", left, "a left-handed golfer: the skeleton's flag and mirrored clip data");
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (skel->parsed()) return Skeleton(file);
    if (cl->parsed()) return Clip(file);
    if (golfer->parsed()) return Golfer(dir);
    if (library->parsed()) return Library(files);
    if (pick->parsed()) {
        // The positional list takes every word; the last four are the key.
        if (files.size() < 5) {
            std::fprintf(stderr, "anim pick: give FILE... STATE EMOTION CLUB SHOT\n");
            return 2;
        }
        // For a.gcb b.gcb 3 0 1 2 there are six words, so indices 2 to 5 give the key 3, 0, 1, 2.
        for (size_t i = files.size() - 4; i < files.size(); ++i) {
            char* end = nullptr;
            const long v = std::strtol(files[i].c_str(), &end, 10);
            // A word must be a number to its last character, so "3x" is refused. The empty word
            // needs its own test, since strtol stops at its terminator as if all had been read.
            if (!end || *end || files[i].empty()) {
                std::fprintf(stderr, "anim pick: %s is not a number\n", files[i].c_str());
                return 2;
            }
            key.push_back(static_cast<int32_t>(v));
        }
        // The key words are cut off here, so that Pick gets file names only.
        files.resize(files.size() - 4);
        return Pick(files, key, gender, player, pickName, seed, times);
    }
    // Sample: CLIP TIME, or TIME alone with --from.
    if (rest.size() != (from.empty() ? 2u : 1u)) {
        std::fprintf(stderr, "anim sample: give SKELETON CLIP TIME, or SKELETON TIME --from FILE... --clip NAME\n");
        return 2;
    }
    {
        char* end = nullptr;
        const double t = std::strtod(rest.back().c_str(), &end);
        // The range test is negated so that "nan", which strtod accepts, fails along with
        // infinity. The limits lie within float's range, so the cast below stays finite.
        if (!end || *end || rest.back().empty() || !(t >= -1.0e30 && t <= 1.0e30)) {
            std::fprintf(stderr, "anim sample: %s is not a time\n", rest.back().c_str());
            return 2;
        }
        time = static_cast<float>(t);
    }
    // The count check above guarantees two words here, so the front is the clip and the back is
    // the time.
    if (from.empty()) clip = rest.front();
    if (!from.empty()) {
        if (clipName.empty()) {
            std::fprintf(stderr, "anim sample: --from needs --clip NAME\n");
            return 2;
        }
        // ClipFrom runs as an argument, so the .gcb files are loaded before SampleLoaded reads the
        // skeleton.
        return SampleLoaded(skeleton, ClipFrom(from, clipName, disc), time, left);
    }
    // Reached when CLIP was given as an empty word, which still passes the count check.
    if (clip.empty()) {
        std::fprintf(stderr, "anim sample: give CLIP or --from FILE... --clip NAME\n");
        return 2;
    }
    return Sample(skeleton, clip, time, left);
}

const SubcommandRegistration kReg{"anim", "skeletons, clips and libraries: skeleton, clip, golfer, sample, library, pick",
                                  &RunAnim};

}  // namespace
