// Putting one catalogue item on the viewer's created golfer (`FE_CrAP_TurnOnAsset`), as the editor does
// each time the player moves to another item: the writers' created golfer of model 23 loaded into the
// viewer with the six writer clubs, the change flag on (so each item also queues its try-on animation),
// a fresh profile. Three kinds of item, each run as a turn through its items so every item replaces the
// one before it in its wear slot: hats (the old one taken off, a swap part, a shirt texture re-tinted,
// the profile's copies of every state), club heads (textures over the club skins the subcategory names,
// the irons three skins, shafts all six) and balls (logo and stripes into the profile and the game record).
// Printed per item against a 20 ms frame. The textures the items ask for are uploaded later, by the frame's
// character update, and are not part of the figure.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "anim/SKALib.h"
#include "bench/BenchSetup.h"
#include "bench/RatioReporter.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "character/Character.h"
#include "character/Skin.h"
#include "core/GLOBALS.h"
#include "createplayer/CrAPApply.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FEManager.h"
#include "platform/base/FourCC.h"
#include "tools/writers/CharacterWriter.h"
#include "tools/writers/CrAPWriter.h"
#include "tools/writers/SkinWriter.h"

namespace {

constexpr double kFrameSeconds = 0.020;

// The catalogue's records of each kind, by index.
struct Catalogue {
    std::vector<long> hats, clubs, balls;
};

crapw::Asset Item(const std::string& name, int32_t category, const std::string& sub, int32_t slot) {
    crapw::Asset a;
    a.name = name;
    a.category = category;
    a.subCategory = sub;
    a.wearSlot = slot;
    a.gender = 2;
    return a;
}

// Five hats (a swap part each, with the shirt striped in one of two tints), a driver, wood, irons,
// wedge and putter head in each of two finishes, two shafts, and two balls, in the sample catalogue's
// order of the clubs' subcategories.
crapw::Source Items(Catalogue* c) {
    crapw::Source s;
    int32_t group = 0;
    auto add = [&](crapw::Asset a, std::vector<long>* kind) {
        a.groupId = group++;
        kind->push_back(long(s.assets.size()));
        s.assets.push_back(std::move(a));
    };
    const char* const kHats[] = {"cap", "visor", "sunhat", "flatcap", "cap1850"};
    for (int32_t i = 0; i < 5; ++i) {
        crapw::Asset a = Item(std::string("hat ") + kHats[i], 0, "Caps", 0);
        a.swapPart[0] = "hat";
        a.swapNode[0] = kHats[i];
        a.texture[0] = "Shirt";
        a.textureNode[0] = "Striped";
        a.tint[0] = i % 2 ? "stripe_red" : "stripe_blue";
        a.animation = "gcap01";
        add(a, &c->hats);
    }
    const char* const kClubs[] = {"LOC_SUBCATEGORY_DRIVERS", "LOC_SUBCATEGORY_WOODS", "LOC_SUBCATEGORY_IRONS",
                                  "LOC_SUBCATEGORY_WEDGES", "LOC_SUBCATEGORY_PUTTERS"};
    const char* const kHeads[] = {"QV_Driver", "QV_Fairway", "QV_7Iron", "QV_Wedge", "QV_Putter"};
    for (int32_t finish = 0; finish < 2; ++finish)
        for (int32_t k = 0; k < 5; ++k) {
            crapw::Asset a = Item(std::string(kClubs[k]) + std::to_string(finish), 12, kClubs[k], 22 + k);
            a.texture[0] = kHeads[k];
            a.textureNode[0] = finish ? "titan" : "Defaults";
            a.tint[0] = finish ? "gold" : "steel";
            a.texture[1] = "shaft";
            a.textureNode[1] = "graphite";
            a.tint[1] = finish ? "black" : "steel";
            add(a, &c->clubs);
        }
    // Shafts: the clubs' sixth subcategory, over all six club skins.
    for (int32_t finish = 0; finish < 2; ++finish) {
        crapw::Asset a = Item("shafts" + std::to_string(finish), 12, "LOC_SUBCATEGORY_SHAFTS", 27);
        a.texture[0] = "shaft";
        a.textureNode[0] = "graphite";
        a.tint[0] = finish ? "black" : "steel";
        add(a, &c->clubs);
    }
    // Balls: the clubs' seventh subcategory.
    for (int32_t b = 0; b < 2; ++b) {
        crapw::Asset a = Item("ball" + std::to_string(b), 12, "Balls", 29);
        a.texture[0] = "ball";
        a.textureNode[0] = b ? "LogoAlfa03" : "LogoAlfa01";
        add(a, &c->balls);
    }
    crapw::Ball colours;
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t k = 0; k < 3; ++k) colours.rgb[i][k] = uint8_t(10 * i + k + 1);
    s.balls = {colours, colours};
    return s;
}

struct Viewer {
    Catalogue catalogue;
    FE_Manager_t manager{};
    TClubsS clubs{};
    std::vector<std::vector<uint8_t>> clubImages;
    FE_sCharRenderMgr* m = nullptr;
    TCharacter* golfer = nullptr;
    Viewer() {
        bench::QuietDiagnostics();
        bench::CoreSetUp();
        Character_MakeAnimPools();
        Character_InitOnce();
        SKALIB_InitModuleTables();
        gg.mode = 3;
        USERMgr()->OpenOnce();
        USERMgr()->SetCurrentPlayer(0);
        UserInfo* profile = GetUserInfo(0);
        profile->ResetUserInfo(0, 1);

        FE_manager = &manager;
        FE_CrAPDBMgr()->InitModule();
        const crapw::Chunks chunks = crapw::Build(Items(&catalogue), 0);
        FE_CrAPDB::LoadSymbolsfromStream(bench::Chunk(FourCC("CR_S"), chunks.symbols, 32));
        FE_CrAPDB::LoadDBfromStream(bench::Chunk(FourCC("CR_A"), chunks.records, 32));
        FE_CrAPDB::Balls_LoadDBfromStream(bench::Chunk(FourCC("CRAB"), chunks.balls, 32));
        FE_CrAPDBMgr()->SetCurrentGender(0);
        profile->InitCrAPItemBitArrays();
        FE_CrAPDB::gFE_CrAPDB->changeFlag = 1;

        std::vector<uint8_t> csd;
        const std::vector<uint8_t> body = charw::WriteCharacter(charw::CreatedGolfer(0, &csd));
        golfer = Character_LoadFromMemory(bench::ToArena(body), uint32_t(body.size()), 0, 23, 0, 0, nullptr);
        m = FE_CharRenderMgr_Create();
        if (!m || !golfer) return;
        golfer->playerNumber = 0;
        for (int32_t k = 0; k < kClubSlots; ++k) {
            clubImages.push_back(skinw::WriteSkin(skinw::ClubSkin(k)));
            std::vector<uint8_t>& image = clubImages.back();
            clubs.skins[k] =
                SKN_LoadFromMem(reinterpret_cast<char*>(image.data()), uint32_t(image.size()), 0, 0);
        }
        golfer->clubSet = &clubs;
        gpClubs[0] = &clubs;
        m->slot.character = golfer;
        m->slot.requestedModel = 23;
        m->slot.ready = 1;
        m->animManager.golfer = golfer;
        displayFEGolfer = 1;
    }
    bool ok() const { return m && golfer && clubs.skins[0] && FE_CrAP_GetNumEntriesInCrAPDB() > 0; }
};

Viewer& TheViewer() {
    static Viewer v;
    return v;
}

// One turn through the kind's items, each put on once; the figure is per item.
void TurnOn(benchmark::State& state, std::vector<long> Catalogue::*kind) {
    Viewer& v = TheViewer();
    if (!v.ok()) {
        state.SkipWithError("the viewer's golfer was not set up");
        return;
    }
    const std::vector<long>& items = v.catalogue.*kind;
    FE_CrAPDB& db = *FE_CrAPDBMgr();
    for (auto _ : state)
        for (long i : items) FE_CrAP_TurnOnAsset(db.GetAsset(i));
    // The last item is the one its wear slot holds when the items were really put on.
    const FE_CrAP_Asset_t* last = db.GetAsset(items.back());
    const CrAPInfo_t* info = GetUserInfo(0)->GetCrAPInfo();
    state.SetLabel(last && info->equipped[last->wearSlot] == int32_t(items.back()) ? "worn" : "NOT worn");
    state.counters["items"] = double(items.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(items.size()));
}

void BM_TurnOnHat(benchmark::State& state) {
    TurnOn(state, &Catalogue::hats);
}
BENCHMARK(BM_TurnOnHat)->Unit(benchmark::kMicrosecond);

void BM_TurnOnClubHead(benchmark::State& state) {
    TurnOn(state, &Catalogue::clubs);
}
BENCHMARK(BM_TurnOnClubHead)->Unit(benchmark::kMicrosecond);

void BM_TurnOnBall(benchmark::State& state) {
    TurnOn(state, &Catalogue::balls);
}
BENCHMARK(BM_TurnOnBall)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("viewer's golfer set up: %s\n", TheViewer().ok() ? "yes" : "no");
    RatioReporter reporter("items");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, seconds] : reporter.realTimes) {
        const double items = reporter.rate(name);
        if (items <= 0.0) continue;
        const double perItem = seconds / items;
        const double cpu = reporter.cpuTimes[name] / items;
        std::printf("%s: %.1f us an item (%.1f us of processor time), %.3f%% of a 20 ms frame\n",
                    name.c_str(), perItem * 1e6, cpu * 1e6, 100.0 * perItem / kFrameSeconds);
    }
    benchmark::Shutdown();
    return 0;
}
