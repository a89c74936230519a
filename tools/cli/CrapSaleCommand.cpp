// korvo-tool crap sale FILE... --date YYYY-MM-DD: the daily sale a fresh profile sees on that date, per
// gender and kind of goods: the sale category and the five slots (subcategory index and entry number,
// the record each names, or - when unset).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPSale.h"
#include "createplayer/FEManager.h"
#include "tools/cli/CrapCommand.h"

namespace {

bool ParseDate(const char* text, long* year, long* month, long* day) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    if (std::sscanf(text, "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return false;
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    *year = y;
    *month = m;
    *day = d;
    return true;
}

int RunSale(int argc, char** argv) {
    std::vector<std::string> files;
    long year = 0, month = 0, day = 0;
    bool dated = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--date") == 0 && i + 1 < argc) {
            dated = ParseDate(argv[++i], &year, &month, &day);
            if (!dated) {
                std::fprintf(stderr, "korvo-tool crap sale: --date takes YYYY-MM-DD\n");
                return 2;
            }
        } else if (argv[i][0] == '-') {
            files.clear();
            break;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty() || !dated) {
        std::fprintf(stderr, "usage: korvo-tool crap sale FILE... --date YYYY-MM-DD\n");
        return 2;
    }
    const bool ok = crapcli::LoadCatalogue(files);
    // A fresh profile in slot 0, the current user: its locks decide what may be on sale.
    UserManager* users = USERMgr();
    users->OpenOnce();
    for (int32_t s = 0; s < 4; ++s) users->mSlotPlayerNumber[s] = s;
    users->SetCurrentPlayer(0);
    UserInfo* profile = users->GetUserInfoSlot(0, 0);
    profile->ResetUserInfo(0, 1);
    profile->InitCrAPItemBitArrays();
    FE_CrAPDB& db = *FE_CrAPDBMgr();
    // The sale state lives in the front-end manager's block; the tool keeps its own.
    static FE_Manager_t manager{};
    FE_manager = &manager;
    std::printf("seed %d\n", FE_CrAP_SaleSeed(year, month, day));
    for (int gender = 0; gender < 2; ++gender)
        for (int kind = -2; kind >= -4; --kind) {
            FE_CrAP_UpdateSaleInfoForDate(kind, gender, year, month, day);
            const FE_CrAP_SaleInfo_t& sale = FE_manager->sale;
            const int k = FE_CrAP_SaleKindIndex(kind);
            const short category = sale.category[gender][k];
            std::printf("gender %d kind %d cat %d", gender, kind, category);
            for (int j = 0; j < 5; ++j) {
                const int sub = sale.subIndex[gender][k][j], entry = sale.entry[gender][k][j];
                if (sub == -1 && entry == -1) {
                    std::printf(" -");
                    continue;
                }
                std::printf(" %d:%d=%ld", sub, entry, db.GetAssetIndex(category, sub, entry, false));
            }
            std::printf("\n");
        }
    db.CloseModule();
    return ok ? 0 : 1;
}

const CrapActionRegistration kReg{"sale", "FILE... --date YYYY-MM-DD: each gender and kind's sale", &RunSale};

}  // namespace
