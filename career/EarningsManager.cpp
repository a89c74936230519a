#include "career/EarningsManager.h"

namespace {
EarningsManager sEarningsManager;
}  // namespace

EarningsManager::~EarningsManager() {
    ms_Singleton = nullptr;
}

EarningsManager* EarningsMgr() {
    return EarningsManager::ms_Singleton;
}

int32_t EarningsManager::ConvertLieType(Lie_t lie) {
    switch (lie) {
    case 0: return 0;
    case 1:
    case 2:
    case 10: return 1;
    case 3: return 2;
    case 4:
    case 5:
    case 14:
    case 15:
    case 17: return 3;
    case 6:
    case 7:
    case 8: return 4;
    case 9: return 5;
    case 12: return 6;
    default: return 7;
    }
}
