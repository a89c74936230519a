// korvo-tool crap shop [--gender m|f] [--left] [--profile FILE] LIST FILE...: one pro-shop list as the
// editor builds it for a profile. The catalogue comes through the game's loader and the create-a-player
// clients; the profile is a fresh one (reset once the catalogue is in, of the gender given, which the
// catalogue serves too; right-handed unless --left) or the profile of a save file as the load reads it
// (the catalogue then serves its golfer's gender).
//
// LIST: C,S (category C, subcategory index S, -1 all), new:C (a new golfer's items of C), wardrobe,
// featured (the day's sale), skills (the owned items, worn ones first).
//
// One line per entry: position, asset index, level, the price a purchase takes, "worn" or "-", the name
// in double quotes, and the controller help key the pro shop shows for the entry just after the build
// (the pro-shop mode on the list's screen; a new golfer's keys for new:). Then "N items". Exit 1 when a
// file fails to load, brings no catalogue or the profile file is refused; 2 for bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/CrAPSale.h"
#include "createplayer/FEManager.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldShop.h"
#include "frontend/FrontEndMovie.h"
#include "savegame/MemCard.h"
#include "savegame/SaveImages.h"
#include "tools/cli/CrapCommand.h"
#include "tools/cli/Quote.h"

namespace {

int Usage(const char* what = nullptr) {
    if (what != nullptr) std::fprintf(stderr, "korvo-tool crap shop: %s\n", what);
    std::fprintf(stderr, "usage: korvo-tool crap shop [--gender m|f] [--left] [--profile FILE] LIST FILE...\n"
                         "  LIST: C,S (category, subcategory index, -1 all), new:C, wardrobe, featured, skills\n");
    return 2;
}

// The tool draws nothing: movie calls go nowhere.
class NoMovie : public FrontEndMovie {
public:
    void Call(const char*, const char*, const char*) override {}
    void SetFloat(const char*, float) override {}
    void SetInt(const char*, int32_t) override {}
    void SetText(const char*, const char*) override {}
    void CallN(const char*, const char*, int32_t, const char* const*) override {}
    void Command(const char*, const char*) override {}
    void PlayVideo(const char*, uint8_t) override {}
};

enum class Kind { Category, NewGolfer, Wardrobe, Featured, Skills };

struct ListArg {
    Kind kind = Kind::Category;
    long category = 0;
    long subIndex = 0;
};

bool ParseLong(const char* text, const char** end, long* out) {
    char* e = nullptr;
    *out = std::strtol(text, &e, 10);
    *end = e;
    return e != text;
}

bool ParseList(const char* text, ListArg* out) {
    const char* end = nullptr;
    if (std::strcmp(text, "wardrobe") == 0) out->kind = Kind::Wardrobe;
    else if (std::strcmp(text, "featured") == 0) out->kind = Kind::Featured;
    else if (std::strcmp(text, "skills") == 0) out->kind = Kind::Skills;
    else if (std::strncmp(text, "new:", 4) == 0) {
        out->kind = Kind::NewGolfer;
        if (!ParseLong(text + 4, &end, &out->category) || *end != '\0') return false;
        return out->category >= 0 && out->category < kFE_CrAP_NumCategories;
    } else {
        out->kind = Kind::Category;
        if (!ParseLong(text, &end, &out->category) || *end != ',') return false;
        if (!ParseLong(end + 1, &end, &out->subIndex) || *end != '\0') return false;
        return out->category >= -1 && out->category < kFE_CrAP_NumCategories && out->subIndex >= -1;
    }
    return true;
}

// The shop screen (editor flow) that shows a category's list; -1 (search results) for the others.
long FlowOfCategory(long category, long subIndex) {
    switch (category) {
        case 1: return 1;
        case 2: return 2;
        case 7: return 3;
        case 0: return 5;
        case 8: return 6;
        case 19: return 7;
        case 20: return 8;
        case 23: return 9;
        case 12: return subIndex >= 6 && subIndex <= 9 ? subIndex + 5 : 10;
        case 26: case 27: case 28: case 29: return category - 11;
        case 13: return subIndex == 0 ? 20 : subIndex == 1 ? 21 : 19;
        default: return -1;
    }
}

// The new golfer's screens for shirts, trousers and shoes.
long NewGolferFlow(long category) { return category == 1 ? 11 : category == 2 ? 12 : category == 7 ? 13 : -1; }

// Reads a profile file as the load does: its check block, then every block into a scratch profile before
// the live one changes.
bool ReadProfile(const std::string& path, UserInfo* profile) {
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (!f.good() && !f.eof()) image.clear();
    if (image.size() < kMCUserSize) {
        std::fprintf(stderr, "korvo-tool crap shop: %s is not a profile file (%zu bytes)\n", path.c_str(), image.size());
        return false;
    }
    MC_FillCRCTable();
    if (!MC_IsCheckBlockValid(image.data(), kMCUserCheckOffset)) {
        std::fprintf(stderr, "korvo-tool crap shop: %s is damaged (its check word)\n", path.c_str());
        return false;
    }
    MC_PrepareUserImage(image.data());
    UserInfo* scratch = MC_ScratchUserInfo();
    if (scratch == nullptr || !MC_ReadUserBlocks(*scratch, image.data()) || !MC_ReadUserBlocks(*profile, image.data())) {
        std::fprintf(stderr, "korvo-tool crap shop: %s holds a refused field\n", path.c_str());
        return false;
    }
    profile->ClampStats();
    return true;
}

int RunShop(int argc, char** argv) {
    int gender = 0;
    bool left = false;
    std::string profileFile;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--gender" && i + 1 < argc) {
            const std::string g = argv[++i];
            if (g != "m" && g != "f") return Usage("--gender takes m or f");
            gender = g == "f" ? 1 : 0;
        } else if (a == "--left") {
            left = true;
        } else if (a == "--profile" && i + 1 < argc) {
            profileFile = argv[++i];
        } else if (!a.empty() && a[0] == '-' && a.find(',') == std::string::npos) {
            return Usage(("unknown option " + a).c_str());
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() < 2) return Usage();
    ListArg list;
    if (!ParseList(positional[0].c_str(), &list)) return Usage(("bad list " + positional[0]).c_str());
    const std::vector<std::string> files(positional.begin() + 1, positional.end());

    bool ok = crapcli::LoadCatalogue(files);
    FE_CrAPDB& db = *FE_CrAPDBMgr();
    if (FE_CrAPDB::Count() == 0) {
        std::fprintf(stderr, "korvo-tool crap shop: the files bring no catalogue\n");
        db.CloseModule();
        return 1;
    }
    UserManager* users = USERMgr();
    users->OpenOnce();
    for (int32_t s = 0; s < 4; ++s) users->mSlotPlayerNumber[s] = s;
    users->SetCurrentPlayer(0);
    UserInfo* profile = users->GetUserInfoSlot(0, 0);
    profile->ResetUserInfo(0, 1);
    CrAPInfo_t* info = profile->GetCrAPInfo();
    if (!profileFile.empty()) {
        if (!ReadProfile(profileFile, profile)) {
            db.CloseModule();
            return 1;
        }
        info = profile->GetCrAPInfo();
        db.SetCurrentGender(static_cast<signed char>(info->gender == 1 ? 1 : 0));
    } else {
        db.SetCurrentGender(static_cast<signed char>(gender));
        profile->InitCrAPItemBitArrays();
        info->gender = static_cast<uint8_t>(gender);
        info->leftHanded = left ? 1 : 0;
    }
    // The day's sale lives in the front-end manager's block; the tool keeps its own. Computing it serves
    // each gender in turn, so the list's gender is set afterwards.
    static FE_Manager_t manager{};
    FE_manager = &manager;
    for (int g = 0; g < 2; ++g)
        for (int kind = -2; kind >= -4; --kind) FE_CrAP_UpdateSaleInfo(kind, g);
    db.SetCurrentGender(static_cast<signed char>(info->gender == 1 ? 1 : 0));

    static NoMovie movie;
    gFrontEndMovie = &movie;
    // The list cache is a static block (the editor's own comes from the game's allocator).
    static int16_t cache[UIFaceMold::kListCacheSize];
    UIFaceMold& e = gUIFaceMold;
    e.mListCache = cache;
    e.mListCacheCount = 0;
    e.mMode = 1;
    e.mLayout = 1;
    e.mNewUser = 0;
    e.mLastEquippedAsset = e.mLastUnequippedAsset = -1;
    sbGroupingEnabled = 1;
    long flow = -1;
    switch (list.kind) {
        case Kind::Category:
            flow = FlowOfCategory(list.category, list.subIndex);
            e.SetupListCacheForCatAndSubCat(static_cast<short>(list.category), list.subIndex);
            break;
        case Kind::NewGolfer:
            e.mNewUser = 1;
            flow = NewGolferFlow(list.category);
            e.SetupListCacheForNewUserItems(static_cast<short>(list.category), 0);
            break;
        case Kind::Wardrobe:
            flow = 4;
            sbGroupingEnabled = 0;  // the wardrobe lists every colour
            e.SetupListCacheForWardrobeItems(0);
            break;
        case Kind::Featured:
            flow = 22;
            e.SetupListCacheForFeaturedItems();
            break;
        case Kind::Skills:
            flow = 1;
            e.SetupListCacheForSkills(-1, -1);
            break;
    }
    e.mCurrentFlowScreen = static_cast<int32_t>(flow);
    const int32_t n = e.GetProShopMenuAssetListCount();
    for (int32_t i = 0; i < n; ++i) {
        const long asset = cache[i];
        char name[64];
        db.GetAssetNameFromAssetID(static_cast<int>(asset), name, sizeof name);
        const char* help = psmProShopDef.SetupHelpText(asset, flow);
        std::printf("%d %ld %d %ld %s %s %s\n", static_cast<int>(i), asset, db.GetPartLevelFromAssetIndex(asset),
                    FM_ProShopPurchasePrice(asset), e.ShouldItemBeEquipped(asset) ? "worn" : "-",
                    quote::Name(name).c_str(), help != nullptr ? help : "-");
    }
    std::printf("%d items\n", static_cast<int>(n));
    e.mListCache = nullptr;
    e.mListCacheCount = 0;
    FE_manager = nullptr;
    db.CloseModule();
    return ok ? 0 : 1;
}

const CrapActionRegistration kReg{"shop",
                                  "[--gender m|f] [--left] [--profile FILE] LIST FILE...: a pro-shop list as the "
                                  "editor builds it (LIST C,S, new:C, wardrobe, featured or skills)",
                                  &RunShop};

}  // namespace
