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
#include "anim/Skeleton.h"
#include "character/Character.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "platform/os/OS.h"
#include "tools/cli/Subcommand.h"
#include "tools/writers/AnimWriter.h"

namespace {

void StartMemory() {
    OSInit();
    THREAD_init();
    Mem_InitOnce();
    MemManager_InitAllMemory();
    Character_MakeAnimPools();
}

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
    char* p = static_cast<char*>(Anim_Alloc(uint32_t(b.empty() ? 1 : b.size())));
    if (p && !b.empty()) std::memcpy(p, b.data(), b.size());
    return p;
}

// %.9g with -0 printed as 0.
std::string F(float v) {
    if (v == 0.0f) v = 0.0f;
    char s[32];
    std::snprintf(s, sizeof s, "%.9g", double(v));
    return s;
}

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
        std::printf("%d \"%s\" parent %d trans %s %s %s\n", i, Name16(s->bones[i].name.Data()).c_str(),
                    i == 0 ? -1 : s->bones[i].parent, F(t[0]).c_str(), F(t[1]).c_str(), F(t[2]).c_str());
    }
    SKEL_Free(s);
    return 0;
}

const char* KindName(uint32_t f) {
    if (f & kSKAChannelConst) return "constant";
    if (f & kSKAChannelAnimated) return (f & kSKAChannel8Bit) ? "8-bit" : "16-bit";
    return "none";
}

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
    int32_t k8 = 0, k16 = 0;
    for (uint32_t j = 0; j < c->numChannels; ++j) {
        const uint32_t f = c->channels.get()[j].flags;
        int32_t code = -1;
        if (!(f & kSKAChannelConst) && (f & kSKAChannelAnimated)) {
            const bool is8 = f & kSKAChannel8Bit;
            const char* set = is8 ? c->codes8.get() : c->codes16.get();
            const int32_t k = is8 ? k8++ : k16++;
            uint32_t lo, hi;
            std::memcpy(&lo, set + 4 * ((2 * k) / 32), 4);
            std::memcpy(&hi, set + 4 * ((2 * k + 1) / 32), 4);
            code = int32_t((lo >> ((2 * k) % 32)) & 1u) + 2 * int32_t((hi >> ((2 * k + 1) % 32)) & 1u);
        }
        std::printf("channel %u %s", j, KindName(f));
        if (code >= 0) std::printf(" code %d", code);
        if (f & kSKAChannelTrans) std::printf(" translation");
        std::printf("\n");
    }
    for (int32_t t = 0; t < c->numTags; ++t)
        std::printf("tag %d type %u time %s\n", t, c->tags.get()[t].type, F(c->tags.get()[t].time).c_str());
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

int Golfer(const std::string& dir) {
    std::filesystem::create_directories(dir);
    auto write = [&](const std::string& name, const std::vector<uint8_t>& b) {
        std::ofstream out(std::filesystem::path(dir) / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return bool(out);
    };
    if (!write("golfer.skl", anim::WriteSkeleton(anim::GolferSkeleton()))) return 1;
    for (const auto& [name, clip] : anim::GolferClips())
        if (!write(name + ".ska", anim::WriteClip(clip))) return 1;
    return 0;
}

int Sample(const std::string& skelFile, const std::string& clipFile, float time, bool leftHanded) {
    std::vector<uint8_t> sb, cb;
    if (!ReadFile(skelFile, &sb) || !ReadFile(clipFile, &cb)) return 1;
    StartMemory();
    TSkeleton* s = SKEL_LoadFromMem(reinterpret_cast<const char*>(sb.data()), uint32_t(sb.size()), 0, nullptr,
                                    leftHanded ? 1 : 0, 1);
    if (!s) return 1;
    char* p = ToArena(cb);
    TSkeletonAnimation* c = p ? SKA_LoadFromMem(p, uint32_t(cb.size()), nullptr, 16) : nullptr;
    if (!c) return 1;
    TSkeletonState* st = TSkeletonState::Create();
    if (!st) return 1;
    st->Init();
    gInvertYZSKAData = s->leftHanded ? 1 : 0;
    SKA_Update(nullptr, c, st, time, nullptr);
    SKEL_UpdateState(s, st, 1, 0, -1, -1, 1.0f, nullptr);
    for (int i = 0; i < s->numBones; ++i) {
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

int RunAnim(int argc, char** argv) {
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
    CLI::App* sample = app.add_subcommand("sample", "Sample a clip into a pose of a skeleton and print every bone");
    sample->add_option("SKELETON", skeleton, "a skeleton image")->required();
    sample->add_option("CLIP", clip, "a clip image")->required();
    sample->add_option("TIME", time, "the clip time in seconds")->required()->check(CLI::Range(-1.0e30, 1.0e30));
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
    return Sample(skeleton, clip, time, left);
}

const SubcommandRegistration kReg{"anim", "skeletons and clips: skeleton, clip, golfer, sample", &RunAnim};

}  // namespace
