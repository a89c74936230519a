#include "frontend/UIWager.h"

#include <cstdio>
#include <cstring>

#include "audio/Gaud.h"
#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "frontend/UICalendar.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "platform/base/Diag.h"
#include "ui/UIModule.h"
#include "ui/UI_ComponentManager.h"
#include "ui/ZifControllerListener.h"
#include "uiruntime/ZifAPI.h"

const int32_t aMONEY_INCS[7] = {100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

namespace {

constexpr int32_t kLeft = 1, kRight = 2, kTriangle = 16, kCross = 256;
constexpr int32_t kNoController = 9;

// A money text with separators and the language's currency, in a buffer of 20.
void MoneyText(int32_t amount, const char* suffix, ZifStaticCharBuffer<20>& out) {
    char digits[20];
    UI_GetMoneyString(amount, digits, sizeof digits, 0);
    if (suffix != nullptr) {
        const size_t used = std::strlen(digits);
        std::snprintf(digits + used, sizeof digits - used, " %s", suffix);
    }
    Locale_SetMoneyString(out.GetBuffer(), static_cast<uint32_t>(out.GetBufSize()), digits);
}

// A player's golfer type, type 65 standing for the player's golfer in the global record.
int32_t GolferTypeOf(int32_t player) {
    UserInfo* u = GetUserInfo(static_cast<unsigned char>(player));
    if (u == nullptr) return gg.golfer[player];
    const int32_t type = u->GetGolferType();
    return type == 65 ? gg.golfer[player] : type;
}

}  // namespace

int32_t UIWager_LadderValue(int32_t n, int32_t maximum) {
    if (n == 0) return 0;
    if (n < 0 || n >= UIWager::kLadderValues) return maximum;
    const int64_t v = int64_t{(n - 1) % 9 + 1} * aMONEY_INCS[(n - 1) / 9];
    return v > maximum ? maximum : static_cast<int32_t>(v);
}

UIWager::UIWager() {
    ValueType* t = mVars;
    int n = 0;
    t[n++] = ValueType{"ci", &mChoiceIndex, kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{"nc", &mChoiceCount, kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{"mw", static_cast<IZifStaticCharBuffer*>(&mMaxText), kZifVarCharBuffer, {}, {}, 1};
    static const char* const kMoney[4] = {"a0", "a1", "a2", "a3"};
    for (int i = 0; i < 4; ++i)
        t[n++] = ValueType{kMoney[i], static_cast<IZifStaticCharBuffer*>(&mPlayerMoney[i]), kZifVarCharBuffer, {}, {}, 1};
    t[n++] = ValueType{"ct", static_cast<IZifStaticCharBuffer*>(&mChoiceText), kZifVarCharBuffer, {}, {}, 1};
    static const char* const kNames[4] = {"p0", "p1", "p2", "p3"};
    for (int i = 0; i < 4; ++i) t[n++] = ValueType{kNames[i], &mPlayerNames[i], kZifVarTextPointer, {}, {}, 1};
}

void UIWager::Init() {
    ZifScreenSubscriber::Init();
    mStaticTable = mVars;
    mStaticCount = 12;
    std::memset(mConfirmed, 0, sizeof mConfirmed);
}

void UIWager::PrepareMaxWagerList() {
    mMaxWager = 2147483647;
    for (int32_t k = 0; k < 4; ++k) {
        mPlayerMoney[k].Set("");
        mPlayerNames[k] = "";
    }
    int32_t k = 0;
    for (int32_t i = 0; i < GLOBALS_getNumberOfPlayers() && i < 4; ++i) {
        if (gg.controller[i] == kNoController || gg.golfer[i] < 61) continue;
        UserInfo* u = GetUserInfo(static_cast<unsigned char>(i));
        const uint32_t purse = u != nullptr ? u->GetUserMoney() : 0;
        const int32_t money = purse > 2147483647u ? 2147483647 : static_cast<int32_t>(purse);
        if (k < 4) {
            MoneyText(money, mConfirmed[i] != 0 ? Locale_GetString("UI_Done") : nullptr, mPlayerMoney[k]);
            mPlayerNames[k] = u != nullptr ? u->GetPersonaNamePtr(0) : "";
        }
        ++k;
        if (money < mMaxWager) mMaxWager = money;
    }
    MoneyText(mMaxWager, nullptr, mMaxText);
}

void UIWager::UpdateChoiceText() {
    if (mChoiceIndex == 0)
        mChoiceText.Set(Locale_GetString("UI_None"));
    else
        MoneyText(UIWager_LadderValue(mChoiceIndex, mMaxWager), nullptr, mChoiceText);
}

void UIWager::Show() {
    ZifCallFunction("ShowControllerHelpText", nullptr, "_root.iTbox", 1, "vtsp");
    mChoiceIndex = 0;
    PrepareMaxWagerList();
    // The ladder's values up to and including the capped maximum; it has no step past its 64th value,
    // so the count stops there (no eligible player leaves the maximum above every step).
    mChoiceCount = 0;
    if (mMaxWager > 0) {
        for (int32_t n = 0; n < kLadderValues; ++n) {
            ++mChoiceCount;
            if (UIWager_LadderValue(n, mMaxWager) >= mMaxWager) break;
        }
    }
    UpdateChoiceText();
    ZifScreenSubscriber::Show();
    std::memset(mConfirmed, 0, sizeof mConfirmed);
}

int32_t UIWager::HandleInput(int32_t button) {
    switch (button) {
        case kTriangle:
            Gaud_PlayUISound(1);
            ZifCallFunction("ClearHelpText", nullptr, "_root.iTbox", 1, "");
            Hide();
            ZifCallFunction("ComeBackFromToggleMenu", nullptr, "iCSel", 0);
            break;
        case kLeft:
        case kRight:
            if (mChoiceCount <= 0) {
                Gaud_PlayUISound(2);
                break;
            }
            if (button == kLeft) mChoiceIndex = mChoiceIndex - 1 < 0 ? mChoiceCount - 1 : mChoiceIndex - 1;
            else mChoiceIndex = mChoiceIndex + 1 >= mChoiceCount ? 0 : mChoiceIndex + 1;
            UpdateChoiceText();
            ZifCallFunction("UpdateChoiceText", nullptr, "iwage", 0);
            Gaud_PlayUISound(4);
            std::memset(mConfirmed, 0, sizeof mConfirmed);
            PrepareMaxWagerList();
            ZifCallFunction("Open", nullptr, "iwage", 0);
            break;
        case kCross: {
            const int32_t c = ZifControllerListener::GetActiveController();
            const int32_t n = GameModeBase::GetNumPlayers();
            for (int32_t i = 0; i < n && i < 4; ++i) {
                if (gg.controller[i] != c) continue;
                UserInfo* u = GetUserInfo(static_cast<unsigned char>(i));
                const bool confirms = GM_IsTeamMode() ? (u != nullptr && u->mIsGuest == 0) : GolferTypeOf(i) >= 61;
                if (!confirms) continue;
                mConfirmed[i] = 1;
                PrepareMaxWagerList();
                ZifCallFunction("Open", nullptr, "iwage", 0);
                Gaud_PlayUISound(1);
            }
            for (int32_t i = 0; i < n && i < 4; ++i)
                if (GolferTypeOf(i) >= 61 && mConfirmed[i] == 0) return 0;
            GameModeBase* base = GameMgr()->GetGameMode();
            if (base != nullptr) {
                base->SetWager(static_cast<uint32_t>(UIWager_LadderValue(mChoiceIndex, mMaxWager)));
                for (int32_t i = 0; i < n && i < 4; ++i)
                    if (gg.controller[i] != kNoController && gg.golfer[i] >= 61 && gg.golfer[i] <= 64)
                        base->SetPlayerWagered(i, 1);
            }
            UI_ComponentManager::ShowLoadingScreen(GameMgr()->DEPRECATED_GetGameModeID() == 13 ? 14 : -1);
            break;
        }
        default: break;
    }
    return 0;
}

// ---- the points-race welcome popup ----

void UIVantuWelcomePopup::Show() {
    ZifCallFunction("ClearHelpText", nullptr, "_root.iTbox", 1, "");
    ZifScreenSubscriber::Show();
    ZifCallFunction("ShowControllerHelpText", nullptr, "_root.iTbox", 1, "acctinfo");
}

int32_t UIVantuWelcomePopup::HandleInput(int32_t button) {
    if (button == kCross) {
        Hide();
        gUICalendar.Show();
    }
    return 0;
}
