/*
 * Turns queued post-shot messages into text lines for the movie. CheckForNewMessagesThread_func
 * empties the queue, maps each kind to a line type and hands it to ShowMessage, which formats the
 * text into one shared buffer, points the next mLines entry at it and calls the movie with that
 * entry's index. Show and Hide both set the line count back to 0, and between two such resets at
 * most kMaxLines lines are accepted.
 */
#include "hud/UILowImpactMessages.h"

#include <cstdio>
#include <cstring>

#include "career/EarningsInfo.h"
#include "core/Locale.h"
#include "frontend/FE_Options.h"
#include "hud/GUI.h"
#include "hud/HudMovie.h"
#include "ui/UIHelpers.h"
#include "ui/UIModule.h"

const ValueType gFlashAccessibleVariables_UILowImpactMessages[7] = {
    {"imv", &gUILowImpactMessages.mImv, kZifVarInt32, nullptr, nullptr, 0},
    {"ms0", &gUILowImpactMessages.mLines[0], kZifVarTextPointer, nullptr, nullptr, 0},
    {"ms1", &gUILowImpactMessages.mLines[1], kZifVarTextPointer, nullptr, nullptr, 0},
    {"ms2", &gUILowImpactMessages.mLines[2], kZifVarTextPointer, nullptr, nullptr, 0},
    {"ms3", &gUILowImpactMessages.mLines[3], kZifVarTextPointer, nullptr, nullptr, 0},
    {"ms4", &gUILowImpactMessages.mLines[4], kZifVarTextPointer, nullptr, nullptr, 0},
    {"ms5", &gUILowImpactMessages.mLines[5], kZifVarTextPointer, nullptr, nullptr, 0},
};

namespace {

constexpr int32_t kMoneySize = 16;
constexpr int32_t kNameSize = 32;

// The money text of an amount: the currency text, then the language's separators.
void MoneyText(long amount, char* out) {
    // out must hold kMoneySize bytes, and the amount is narrowed to 32 bits.
    char raw[kMoneySize];
    UI_GetMoneyString(static_cast<int32_t>(amount), raw, kMoneySize, 0);
    Locale_SetMoneyString(out, kMoneySize, raw);
}

void PlayerName(long player, char* out) {
    // Cleared first and terminated last, so a name that is missing or fills all 32 bytes still
    // ends as a string. out must hold kNameSize bytes.
    out[0] = '\0';
    GM_vGetPlayerName(static_cast<PlayerNumber_t>(player), out, kNameSize);
    out[kNameSize - 1] = '\0';
}

void BonusLine(const char* text, long amount, char* out, uint32_t size) {
    char money[kMoneySize];
    MoneyText(amount, money);
    std::snprintf(out, size, "%s %s", text ? text : "", money);
}

}  // namespace

UILowImpactMessages::~UILowImpactMessages() = default;

void UILowImpactMessages::Show() {
    mMode = 2;
    mLineCount = 0;
    mImv = 0;
    ZifScreenSubscriber::Show();
}

void UILowImpactMessages::Hide() {
    // The thread goes first so that no queued message can add a line after the reset.
    ZifSubscriberVariable::RemoveThread(Handle(), &CheckForNewMessagesThread_func);
    mMode = 2;
    mLineCount = 0;
    mImv = 0;
    ZifScreenSubscriber::Hide();
}

int32_t UILowImpactMessages::ConvertQueueMessageTypeToLowImpactMessageType(int32_t kind) {
    switch (kind) {
        case kGuiMsgBonusHole: return kHoleBonus;
        case kGuiMsgBonusGame: return kGameBonus;
        case kGuiMsgSpecial: return kSpecial;
        case kGuiMsgMiniGamePrompt: return kMiniGamePrompt;
        case kGuiMsgBetrayal: return kBetrayal;
        case kGuiMsgSpecialCustom: return kCustomSpecial;
        default: return kShotBonus;
    }
}

void UILowImpactMessages::FormatSpecialsCustomString(long special, long amount, long player, char* out, long size) {
    if (!out || size <= 0) return;
    static const char* const kNames[9] = {"UI_SnkSpec",  "UI_GrnSpec",  "UI_LngDrvSpec",    "UI_BngoSpec",    "UI_BangSpec",
                                          "UI_BongSpec", nullptr,       "UI_NewGreenieSpec", "UI_NewSnakeSpec"};
    // Index 6 has no name, so it takes the error text just as a number outside 0 to 8 does.
    const bool known = special >= 0 && special <= 8 && kNames[special] != nullptr;
    const char* name = known ? Locale_GetString(kNames[special]) : "ERROR: CUSTOM SPECIAL";
    char money[kMoneySize];
    MoneyText(amount, money);
    const char* sentence = nullptr;
    // Specials without a sentence, such as 3 or 5, become plain name and money. For 7 and 8 the
    // money is emptied; 8 still has its money token replaced, with nothing.
    switch (special) {
        case 8: sentence = "UI_SpecialTakenByPlayer"; money[0] = '\0'; break;
        case 0: sentence = "UI_SpecialFinishedByPlayer"; break;
        case 7: sentence = "UI_NewGreenieSpec"; money[0] = '\0'; break;
        case 1:
        case 2:
        case 4: sentence = "UI_SpecialWonByPlayer"; break;
        default: break;
    }
    const int32_t n = static_cast<int32_t>(size);
    if (!sentence) {
        std::snprintf(out, static_cast<size_t>(n), "%s %s", name, money);
        return;
    }
    // The sentence goes through %s because a percent sign in the localised text would otherwise be
    // read as a format.
    std::snprintf(out, static_cast<size_t>(n), "%s", Locale_GetString(sentence));
    char who[kNameSize];
    PlayerName(player, who);
    Locale_SubstToken(out, n, "<Player>", "%s", who);
    // For 7 the name and the sentence are the same string, so only the player is filled in.
    if (special != 7) {
        Locale_SubstToken(out, n, "<Special>", "%s", name);
        Locale_SubstToken(out, n, "<Money>", "%s", money);
    }
}

void UILowImpactMessages::ShowMessage(int32_t type, long a, long b, long c) {
    mImv = 1;
    if (mLineCount >= kMaxLines) return;
    char* buffer = gTemporaryStringBuffer_UIHelpers;
    const uint32_t size = kUITemporaryStringBufferSize;
    // A reference to the slot, so that the default case can null it. Earlier slots point at the
    // same buffer, which is why an entry's text is good only until the next message.
    const char*& line = mLines[mLineCount];
    line = buffer;
    switch (type) {
        case kShotBonus: {
            const BonusShotRule* r = EarningsInfo::GetBonusShotRule(static_cast<int>(a));
            BonusLine(r ? EarningsInfo::GetBonusShotString(static_cast<long>(r->textOffset)) : "", b, buffer, size);
            break;
        }
        // Specials share the hole rules. A missing rule leaves the text empty, and the line is
        // then a space and the money.
        case kHoleBonus:
        case kSpecial: {
            const BonusHoleRule* r = EarningsInfo::GetBonusHoleRule(static_cast<int>(a));
            BonusLine(r ? EarningsInfo::GetBonusHoleString(static_cast<long>(r->textOffset)) : "", b, buffer, size);
            break;
        }
        case kGameBonus: {
            const BonusGameRule* r = EarningsInfo::GetBonusGameRule(static_cast<int>(a));
            BonusLine(r ? EarningsInfo::GetBonusGameString(static_cast<long>(r->textOffset)) : "", b, buffer, size);
            break;
        }
        case kMiniGamePrompt:
            std::snprintf(buffer, size, "%s", Locale_GetString(a == 0 ? "UI_LongDriveMiniHole" : "UI_Closest2PinMiniHole"));
            break;
        case kBetrayal: {
            std::snprintf(buffer, size, "%s", Locale_GetString("UI_playerInBetrayal"));
            char who[kNameSize];
            PlayerName(a, who);
            Locale_SubstToken(buffer, static_cast<int32_t>(size), "<Player>", "%s", who);
            break;
        }
        case kCustomSpecial: FormatSpecialsCustomString(a, b, c, buffer, static_cast<long>(size)); break;
        // Here a picks the indexed string and b is the number printed after it; c is unused.
        case kMidShotPoints:
            std::snprintf(buffer, size, "%s %d", Locale_GetStringIndexed("UI_Skillz18_MidShot_000", static_cast<int32_t>(a)),
                          static_cast<int>(b));
            break;
        default: line = nullptr; break;
    }
    char index[12];
    // The index runs from 0 to 5 and matches the ms variable just filled; an unknown type still
    // uses up a line, with a null text.
    std::snprintf(index, sizeof index, "%d", static_cast<int>(mLineCount));
    // The movie takes the line's text now, while the shared buffer still holds it.
    gHudMovie->Call("ShowMessage", "ihlim", index);
    ++mLineCount;
}

void UILowImpactMessages::AddMidShotMessage(int32_t, long a, long b, long c) { ShowMessage(kMidShotPoints, a, b, c); }

int32_t UILowImpactMessages::CheckForNewMessagesThread_func(IZifSubscriberBase*) {
    // One call takes everything waiting. Messages past the sixth line are still removed from the
    // queue, and ShowMessage drops them.
    while (GUI_IsLowImpactMessageQueued()) {
        int32_t kind = 0;
        long a = 0, b = 0, c = 0;
        GUI_GetNextLowImpactMessage(&kind, &a, &b, &c);
        gUILowImpactMessages.ShowMessage(ConvertQueueMessageTypeToLowImpactMessageType(kind), a, b, c);
    }
    return 0;
}
