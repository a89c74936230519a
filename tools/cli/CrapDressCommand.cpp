// korvo-tool crap dress [--disc DIR] [--model 23|24] [--left-handed] ITEM...: dresses the viewer's
// created golfer through the part loader, as the editor does. The front end is opened headless on the
// virtual clock with a fresh profile of the model's gender (the catalogue's current gender too), the
// golfer is requested and frames run until the viewer has set it up. Then each ITEM in order:
//   +C,S,E   put the item of category C, subcategory index S, entry E on (RequestPart, on = 1)
//   -C,S,E   take it off (RequestPart, on = 0)
//   =C,S,E   add it to the request group (AddToRequestGroup)
//   go       start the group behind a fade (state 2): 0 started, 2 the loader was busy, 6 the group is empty
// prints `request ITEM R` with the answer R and runs frames until the loader is idle (at most 1,000).
// Finally `slot W I` for every wear slot 0-53 that holds record I, and `streamed K`, the sub-node reads
// the geometry streamer completed. Exit 0; 1 when the golfer never became ready or the loader stayed
// busy; 2 for bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/FEGeoStreamer.h"
#include "createplayer/FEStream.h"
#include "game/GOentry.h"
#include "graphics/LLDisp_Gc.h"
#include "platform/gx/GX.h"
#include "platform/os/OS.h"
#include "platform/vi/VI.h"
#include "tools/cli/BuildPaths.h"
#include "tools/cli/CrapCommand.h"
#include "tools/cli/FeOpen.h"

namespace {

// Five seconds of front-end frames for the golfer to load (the sample disc's take about 20 frames).
constexpr int kReadyFrames = 250;
constexpr int kItemFrames = 1000;

int Usage() {
    std::fprintf(stderr, "usage: korvo-tool crap dress [--disc DIR] [--model 23|24] [--left-handed] ITEM...\n"
                         "  ITEM: +C,S,E (on), -C,S,E (off), =C,S,E (add to the group), go (start the group)\n");
    return 2;
}

struct Item {
    std::string text;
    char kind = 0;  // '+', '-', '=' or 'g'
    long category = 0, subIndex = 0, entry = 0;
};

bool ParseItem(const char* arg, Item* out) {
    out->text = arg;
    if (std::strcmp(arg, "go") == 0) {
        out->kind = 'g';
        return true;
    }
    if (arg[0] != '+' && arg[0] != '-' && arg[0] != '=') return false;
    out->kind = arg[0];
    long v[3];
    const char* p = arg + 1;
    for (int i = 0; i < 3; ++i) {
        char* end = nullptr;
        v[i] = std::strtol(p, &end, 10);
        if (end == p || (i < 2 && *end != ',') || (i == 2 && *end)) return false;
        p = end + 1;
    }
    if (v[0] < 0 || v[0] > 31) return false;
    out->category = v[0];
    out->subIndex = v[1];
    out->entry = v[2];
    return true;
}

// One front-end frame: the 3-D layer with the viewer (and its stream machine), the part loader's step as
// the editor's update does it, and the frame's end.
void Frame() {
    static uint64_t previous = uint64_t(OSGetTime());
    GO_vAdvanceFrameTime(uint64_t(OSGetTime()), &previous);
    Displ_FrameStart();
    GO_vRenderFE();
    GXDrawDone();
    FECrAPLoader::GetInstance()->Update();
    Displ_FrameEnd();
    // The end of a front-end frame: a golfer let go is freed once it is no longer drawn.
    FE_vFreeUnusedCharacters();
    Displ_WaitTilLastFrameFinished();
    VIWaitForRetrace();
}

int RunDress(int argc, char** argv) {
    std::string disc = kKorvoSampleDiscDir;
    int32_t model = 23;
    bool leftHanded = false;
    std::vector<Item> items;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--disc") == 0 && i + 1 < argc) {
            disc = argv[++i];
        } else if (std::strcmp(argv[i], "--model") == 0 && i + 1 < argc) {
            const std::string m = argv[++i];
            if (m != "23" && m != "24") return Usage();
            model = m == "23" ? 23 : 24;
        } else if (std::strcmp(argv[i], "--left-handed") == 0) {
            leftHanded = true;
        } else {
            Item item;
            if (!ParseItem(argv[i], &item)) {
                std::fprintf(stderr, "korvo-tool crap dress: %s is not an item\n", argv[i]);
                return Usage();
            }
            items.push_back(item);
        }
    }
    if (items.empty()) return Usage();

    FE_sCharRenderMgr* m = FeOpenHeadless(disc, "crap dress");
    if (!m) return 1;
    UserInfo* profile = GetCurrentUserInfo();
    CrAPInfo_t* info = profile ? profile->GetCrAPInfo() : nullptr;
    if (!info) {
        std::fprintf(stderr, "korvo-tool crap dress: the front end has no profile\n");
        return 1;
    }
    // A fresh profile of the model's gender.
    profile->ResetUserInfo(0, 1);
    info = profile->GetCrAPInfo();
    info->gender = model == 24 ? 1 : 0;
    info->leftHanded = leftHanded ? 1 : 0;
    FE_CrAPDBMgr()->SetCurrentGender(int8_t(model == 24 ? 1 : 0));
    FE_setupStreaming(model);
    bool ready = false;
    for (int f = 0; f < kReadyFrames && !ready; ++f) {
        Frame();
        ready = m->slot.ready && m->slot.character && m->slot.setupMode == m->viewerMode;
    }
    if (!ready) {
        std::fprintf(stderr, "korvo-tool crap dress: the golfer of model %d never became ready\n", model);
        return 1;
    }
    FECrAPLoader* loader = FECrAPLoader::GetInstance();
    bool idle = true;
    for (const Item& item : items) {
        int32_t r = 0;
        switch (item.kind) {
            case '+':
            case '-':
                r = loader->RequestPart(short(item.category), item.subIndex, item.entry, item.kind == '+', 0);
                break;
            case '=':
                r = loader->AddToRequestGroup(short(item.category), item.subIndex, item.entry);
                break;
            default:
                if (!loader->IsIdle()) {
                    r = FECrAPLoader::kBusy;
                } else if (loader->groupCount == 0) {
                    r = FECrAPLoader::kNoSuchItem;
                } else {
                    loader->state = FECrAPLoader::kAccepted;
                }
                break;
        }
        std::printf("request %s %d\n", item.text.c_str(), r);
        for (int f = 0; f < kItemFrames && !loader->IsIdle(); ++f) Frame();
        if (!loader->IsIdle()) {
            std::fprintf(stderr, "korvo-tool crap dress: the part loader is still busy (state %d) after %s\n",
                         loader->state, item.text.c_str());
            idle = false;
            break;
        }
    }
    for (int w = 0; w < CrAPInfo_t::kNumWearSlots; ++w) {
        const int32_t index = info->equipped[w].get();
        if (index >= 0) std::printf("slot %d %d\n", w, index);
    }
    std::printf("streamed %u\n", FEGeoStreamer::Instance()->mReadsCompleted);
    return idle ? 0 : 1;
}

const CrapActionRegistration kReg{"dress",
                                  "[--disc DIR] [--model 23|24] [--left-handed] ITEM...: dress the viewer's golfer "
                                  "through the part loader (+C,S,E on, -C,S,E off, =C,S,E group, go)",
                                  &RunDress};

}  // namespace
