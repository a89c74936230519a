// The golfer texts of the HUD (the lie panel's distance line and the course tab's two lines), the
// shot-details screen's texts, the development-award icon and the letters game's caddie line.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ai/GameAnalysis.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverVKATour.h"
#include "career/SeasonInfo.h"
#include "career/VkaTourSim.h"
#include "core/Locale.h"
#include "course/Weather.h"
#include "frontend/FE_Options.h"
#include "game/CourseTable.h"
#include "hud/UIHudInternal.h"
#include "modes/ElimLineupManager.h"
#include "modes/GameModeMINI.h"
#include "modes/GameModeSkillZone.h"
#include "modes/GameModeSkillZoneCapture.h"
#include "modes/GameSkillsChallenge.h"
#include "platform/base/Diag.h"
#include "shot/Wind.h"
#include "ui/UICheckedFormat.h"
#include "ui/UIHelpers.h"
#include "ui/UIModule.h"

using namespace hud_internal;

namespace {

bool Metric() { return gg.options.metric != 0; }

// Uses QueryInterface as a yes/no test and drops the pointer. A null mode answers no, so callers
// can pass GetGameMode's result unchecked.
bool ModeAnswers(GameModeBase* mode, int32_t type) {
    void* out = nullptr;
    return mode != nullptr && mode->QueryInterface(type, out);
}

// Cuts the text to fit and always terminates it; a null text becomes an empty one.
void Copy(char* out, int32_t size, const char* text) {
    if (out == nullptr || size <= 0) return;
    std::snprintf(out, static_cast<size_t>(size), "%s", text != nullptr ? text : "");
}

}  // namespace

// Rewrites the golfer texts and tab options from the current state, so it can be called after any
// change. Modes without a ball count or confidence get the blank or hidden form explicitly, which
// clears what an earlier mode left behind.
void UIHud::UpdateGolferInfo() {
    GameModeBase* mode = GameMgr()->GetGameMode();
    const int32_t id = ModeId();
    // The first match wins: an elimination game gives 1 even if a later test would hold too, and a
    // mode matching none keeps 0.
    int32_t option = 0;
    if (mode != nullptr && mode->IsEliminationGame())
        option = 1;
    else if (mode != nullptr && mode->IsSkillZone())
        option = 2;
    else if (id >= 38 && id <= 40)
        option = 3;
    SetVisible("iHud.fullScreenLayerClip.flyByButton._visible", Human());
    const PlayerNumber_t p = Golfer();
    // A golfer outside 0 to 3 gets 0, which fails the 61 to 64 test below and so hides the
    // confidence tab.
    const Golfer_t roster = p >= 0 && p < 4 ? gg.golfer[p] : 0;  // the golfer the round was set up with
    const bool confidence = roster >= 61 && roster <= 64 && mode != nullptr && mode->UsesConfidence();
    mTabManager.ShowConfidenceRelatedTabs(confidence ? 1 : 0, id == 11 ? 1 : 0);
    mTabManager.SetShotSetupOptions(static_cast<TabManager::ShotSetupOptions>(option));

    char line1[128], line2[128];
    // line1 is used twice, so the lie panel's distance has to reach the movie before
    // GetGolferShotInfoText overwrites the buffer.
    GetDistToPinString(line1, sizeof line1);
    Movie().SetText("iHud.fullScreenLayerClip.lieInfoClip.txtDist", line1);
    const int32_t set = p >= 0 && p < 4 ? mGolferInfoSet[p] : kGolferNameAndScore;
    GetGolferShotInfoText(static_cast<GolferInfoSetType>(set), line1, line2, sizeof line1);
    Movie().SetText("iHud.fullScreenLayerClip.tabs.courseTab.txtShot", line1);
    Movie().SetText("iHud.fullScreenLayerClip.tabs.courseTab.txtDist", line2);
    // A single space stands for no count, and it is written in every mode so that an old count
    // does not linger.
    char balls[64] = " ";
    if (ModeAnswers(mode, 26) || ModeAnswers(mode, 22)) {
        const GamePlayer* g = GolferRecord();
        UICheckedFormatLocalised(balls, sizeof balls, "UI_SkillZoneHUDBalls", "i",
                                 static_cast<int>(g != nullptr ? g->skillZone.m_SZShotCount : 0));
    }
    Movie().SetText("iHud.fullScreenLayerClip.tabs.courseTab.txtBallsLeft", balls);
}

// Remembers the choice per player, but the refresh draws the current golfer. Setting it for
// someone else therefore shows only when that player is up. A player out of range is not stored,
// yet the refresh still runs.
void UIHud::SetDefaultShotSetupDisplay(GolferInfoSetType type, PlayerNumber_t player) {
    if (player >= 0 && player < 4) mGolferInfoSet[player] = type;
    UpdateGolferInfo();
}

// Both buffers must hold at least size characters. They are emptied first, so a type without a
// case, or a helper that writes nothing, leaves blank lines instead of old text.
void UIHud::GetGolferShotInfoText(GolferInfoSetType type, char* line1, char* line2, int32_t size) {
    if (line1 == nullptr || line2 == nullptr || size <= 0) return;
    line1[0] = line2[0] = 0;
    IGameData* game = GameMgr()->GetGameData();
    const int32_t holeIndex = game->GetCurrentHoleIndex();
    const int32_t par = GM_GetHoleIndexPar(holeIndex);
    const PlayerNumber_t golfer = Golfer();
    GameModeBase* mode = GameMgr()->GetGameMode();
    switch (type) {
    case kGolferNameAndScore:
        GM_vGetGolferName(golfer, line1, size);
        GetGolferScore(line2, size);
        break;
    case kShotNumberAndDistance: {
        // Counts the strokes already played; the texts below add one to name the shot about to be
        // hit.
        int32_t strokes = 0;
        if (ModeAnswers(mode, 4)) {
            auto* skills = dynamic_cast<GameSkillsChallenge*>(mode);
            strokes = skills != nullptr ? skills->GetCurrentRound() : 0;
        } else if (holeIndex == 18) {
            // Hole indexes 18 to 20 stand for stretches of the round, not single holes. With 38
            // through hole 9 and 80 in all, index 18 gives 38, index 19 gives 42 and index 20
            // gives 80.
            strokes = GM_GetPlayerRoundScoreThroughHole(golfer, 9);
        } else if (holeIndex == 19) {
            strokes = GM_GetPlayerRoundScore(golfer) - GM_GetPlayerRoundScoreThroughHole(golfer, 9);
        } else if (holeIndex == 20) {
            strokes = GM_GetPlayerRoundScore(golfer);
        } else {
            const GamePlayer* g = GolferRecord();
            // The range test protects the per-hole array; anything else counts as no strokes.
            strokes = g != nullptr && holeIndex >= 0 && holeIndex < 18 ? g->hole.strokes[holeIndex] : 0;
        }
        const int32_t id = ModeId();
        const GamePlayer* g = GolferRecord();
        const bool putt = g != nullptr && g->shot.shotType == 0;
        char text[32];
        if (id >= 38 && id <= 40) {
            // The shot index counts from 0, so the first of five reads as 1 of 5.
            auto* mini = dynamic_cast<GameModeBase_MINI*>(mode);
            std::snprintf(text, sizeof text, "%s %d %s %d", Locale_GetString("UI_Shot"),
                          mini != nullptr ? mini->m_ShotIndex + 1 : 1, Locale_GetString("UI_of"),
                          mini != nullptr ? mini->m_NumberOfShots : 0);
        } else if (putt && strokes < par && strokes > par - 4 && id != 4 && id != 6 && id != 7 && id != 8 && id != 17) {
            char key[32];
            // The number is how far under par holing the putt would be. On a par 4 after two
            // strokes it is 4 - 2 - 1 = 1, giving UI_PuttFor1. The condition admits par - 3 to par
            // - 1 strokes, so only the keys 2 down to 0 are built.
            std::snprintf(key, sizeof key, "UI_PuttFor%d", par - strokes - 1);
            std::snprintf(text, sizeof text, "%s", Locale_GetString(key));
        } else if (Locale_GetLanguage() == 0) {
            // Only language 0 gets an ordinal suffix; the others show the plain number.
            const int32_t n = strokes + 1;
            // The last two digits are tested first because 11, 12 and 13 take TH in spite of their
            // last digit: 21 gives 21ST, but 111 gives 111TH.
            const int32_t teens = n % 100;
            const char* suffix = "TH";
            if (teens < 11 || teens > 13) {
                if (n % 10 == 1) suffix = "ST";
                if (n % 10 == 2) suffix = "ND";
                if (n % 10 == 3) suffix = "RD";
            }
            UICheckedFormatLocalised(text, sizeof text, "UI_HdShot", "is", static_cast<int>(n), suffix);
        } else {
            std::snprintf(text, sizeof text, "%s %d", Locale_GetString("UI_Shot"), strokes + 1);
        }
        Copy(line1, size, text);
        GetDistToPinString(line2, size);
        break;
    }
    case kHoleAndPar:
        UICheckedFormatLocalised(line1, size, "UI_HdHole", "i", static_cast<int>(holeIndex + 1));
        UICheckedFormatLocalised(line2, size, "UI_HdPar", "i", static_cast<int>(par));
        break;
    // Outside an elimination game the helper returns at once, and both lines stay blank.
    case kExtraTeamText:
        GetExtraGolferShotInfoText(line1, line2, size);
        break;
    default:
        break;
    }
}

// The team line is written before the lineup is consulted, so a missing lineup or golfer still
// leaves line1 filled. line2 is then untouched, and relies on the caller having emptied it.
void UIHud::GetExtraGolferShotInfoText(char* line1, char* line2, int32_t size) {
    GameModeBase* mode = GameMgr()->GetGameMode();
    if (mode == nullptr || !mode->IsEliminationGame() || line1 == nullptr || line2 == nullptr || size <= 0) return;
    const PlayerNumber_t golfer = Golfer();
    // Shared by both lines, so the team text must be copied out before the position template
    // replaces it.
    char work[48];
    std::snprintf(work, sizeof work, "%s", Locale_GetString("UI_Team"));
    Locale_SubstToken(work, sizeof work, "<#>", "%d", static_cast<int>(golfer + 1));
    Copy(line1, size, work);
    const char* lookup = Locale_GetString("UI_HUDLineupPosition");
    // A key without a text comes back as the key itself ("UI_..."): the built-in template stands in.
    const bool missing = std::strlen(lookup) > 2 && lookup[2] == '_';
    std::snprintf(work, sizeof work, "%s", missing ? "<#1> of <#2>" : lookup);
    ElimLineupManager* lineup = ElimLineupManager::GetSingletonPtr();
    if (lineup == nullptr) return;
    Golfer_t who = 0;
    int32_t index = 0;
    if (lineup->GetCurrentLineupGolfer(golfer, &who, nullptr, nullptr, nullptr, &index)) {
        // The position counts from 0: index 0 in a lineup of four reads as 1 of 4 with the
        // built-in template.
        Locale_SubstToken(work, sizeof work, "<#1>", "%d", static_cast<int>(index + 1));
        Locale_SubstToken(work, sizeof work, "<#2>", "%d", static_cast<int>(lineup->GetLineupSize(golfer)));
        Copy(line2, size, work);
    }
}

// Skill-zone modes show a count or letters of their own, chosen by the interface they answer to;
// other modes leave the text to the driver. A skill-zone mode answering none of the four
// interfaces writes nothing, so the text stays as the caller set it.
void UIHud::GetGolferScore(char* text, int32_t size) {
    if (text == nullptr || size <= 0) return;
    GameModeBase* mode = GameMgr()->GetGameMode();
    const PlayerNumber_t golfer = Golfer();
    if (mode != nullptr && mode->IsSkillZone()) {
        if (ModeAnswers(mode, 16)) {
            const GamePlayer* g = GolferRecord();
            const int32_t letters = g != nullptr ? g->skillZone.m_SZLetters : 0;
            // Letters not yet earned become dashes: two letters give KO---, none gives five
            // dashes. The loop stops short of the terminator.
            char word[6] = "KORVO";
            for (int32_t i = 0; i < 5; ++i)
                if (i >= letters) word[i] = '-';
            Copy(text, size, word);
        } else if (ModeAnswers(mode, 15)) {
            auto* capture = dynamic_cast<GameModeSkillZoneCapture*>(mode);
            UICheckedFormatLocalised(text, size, "UI_SkillZoneHUDHoleCount5", "i",
                                     static_cast<int>(capture != nullptr ? capture->GetTotalTargetsHit(golfer) : 0));
        } else if (ModeAnswers(mode, 26) || ModeAnswers(mode, 22)) {
            auto* zone = dynamic_cast<GameModeSkillZone*>(mode);
            UICheckedFormatLocalised(text, size, "UI_SkillZoneHUDHoleCount", "ii",
                                     static_cast<int>(zone != nullptr ? zone->CountGreensHit(golfer) : 0),
                                     static_cast<int>(zone != nullptr ? zone->GetCupCount() : 0));
        }
        return;
    }
    GameModeDriver* driver = GMDriverMgr()->GetGameModeDriver();
    if (driver != nullptr)
        driver->GetCurrentScoreString(text, size);
    else
        text[0] = 0;
}

// Leaves the text empty when visual aid 0 is set to anything but 0, so the distance disappears
// from both the lie panel and the course tab.
void UIHud::GetDistToPinString(char* text, int32_t size) {
    if (text == nullptr || size <= 0) return;
    text[0] = 0;
    if (GLOBALS_GetVisualAidVal(0) != 0) return;
    const PlayerNumber_t golfer = Golfer();
    const GamePlayer* g = GolferRecord();
    float distance = 0.0f;
    // With lie 0 the hole's listed distance from the golfer's tee is used; from any other lie the
    // distance is measured from the ball. Without a record it stays 0 and is still formatted.
    if (g != nullptr && g->shot.ball.lie == 0) {
        IGameData* game = GameMgr()->GetGameData();
        distance = static_cast<float>(GM_GetHoleTeeDistance(game->GetCurrentCourse(), game->GetCurrentHole(), gg.teeColour[golfer]));
    } else if (g != nullptr) {
        distance = GameAnalysis_GetCurrentDistanceToPin(golfer);
    }
    // Putts get their own format only in non-metric units; in metric they share the one for longer
    // shots.
    const bool putt = g != nullptr && g->shot.shotType == 0;
    UIFormat_GenericDistanceString(distance, text, size, 0, putt && !Metric() ? 3 : 2);
}

void UIHud::ShowDevAward(long type, long level) {
    // The type has room for one digit, so it must lie between 0 and 9; a longer number would be
    // cut to its first character.
    char kind[2], value[8];
    std::snprintf(kind, sizeof kind, "%d", static_cast<int>(type));
    std::snprintf(value, sizeof value, "%d", static_cast<int>(level));
    Movie().Call("ShowDevIcon", "iHud", kind, value);
}

// Also makes the caddie clip visible, so an empty or null text shows the clip without a tip
// instead of hiding it.
void UIHud::SetSkillZoneHorseInformation(const char* text) {
    SetVisible("iHud.fullScreenLayerClip.caddyClip._visible", true);
    Movie().SetText("iHud.fullScreenLayerClip.caddyClip.tip", text != nullptr ? text : "");
}

namespace {

// A course-condition float (0.0-1.0) as an index of four words; outside 0-3 there is no word.
const char* ConditionWord(float value, const char* const (&words)[4], const char* what) {
    // The small offset lets rounded thirds reach their word after truncation: 0.33 gives 1.02 and
    // so index 1, 0.66 gives 2.01 and so 2, and 1.0 gives 3.03 and so 3.
    const int32_t index = F2I32(3.0f * (value + 0.01f));
    if (index < 0 || index > 3) {
        // A setting out of range is logged and shown blank, so it never indexes past the four
        // words.
        Diag_Printf("hud: %s %g has no word\n", what, static_cast<double>(value));
        return "";
    }
    return Locale_GetString(words[index]);
}

}  // namespace

// Fills the whole shot-details screen afresh from the game state. Most fields share one text
// buffer, so each must be set before the next is formatted.
void UIHud::UpdateShotDetails() {
    IGameData* game = GameMgr()->GetGameData();
    const PlayerNumber_t golfer = Golfer();
    const int32_t holeIndex = game->GetCurrentHoleIndex();
    const GM_CourseType_t course = game->GetCurrentCourse();
    char text[32];
    // Reaches only fields directly under shotClip; the wind arrow and the weather clip use their
    // full paths below.
    auto set = [](const char* field, const char* value) {
        char path[80];
        std::snprintf(path, sizeof path, "iShotInfo.shotClip.%s", field);
        Movie().SetText(path, value);
    };
    set("txtCourse", CourseTable::getCourseLongName(course) ? CourseTable::getCourseLongName(course) : "");
    // The hole's number and tee distance come from GetCurrentHole, while par and handicap go by
    // holeIndex. The two must not be swapped.
    UICheckedFormatLocalised(text, sizeof text, "UI_ScrHl", "i", static_cast<int>(game->GetCurrentHole() + 1));
    set("txtHole", text);
    {
        char name[32] = "", partner[32] = "", line[72];
        GM_vGetGolferName(golfer, name, sizeof name);
        GameModeBase* mode = GameMgr()->GetGameMode();
        if (mode != nullptr && mode->IsTeamGame()) {
            // Flipping the lowest bit gives the partner: 0 pairs with 1, and 2 with 3.
            GM_vGetGolferName(golfer ^ 1, partner, sizeof partner);
            std::snprintf(line, sizeof line, "%s / %s", name, partner);
        } else {
            std::snprintf(line, sizeof line, "%s", name);
        }
        set("txtName", line);
    }
    {
        // Stays 0 unless the golfer has a season with its own data and counts, so each link is
        // tested before it is followed.
        int32_t money = 0;
        if (SeasonInfo* season = VkaTour_Season(golfer))
            if (season->Own() != nullptr)
                if (auto* counts = reinterpret_cast<GM_Vka_StatCounts*>(season->GetSimCounts(kVkaGolferUser)))
                    money = static_cast<int32_t>(counts->seasonWinnings.get());
        char amount[24];
        UI_GetMoneyString(money, amount, sizeof amount, 0);
        std::snprintf(text, sizeof text, "$%s", amount);
        // The driver's score string takes the place of the winnings, which are formatted first as
        // the text for when there is no driver.
        if (GameModeDriver* driver = GMDriverMgr()->GetGameModeDriver()) driver->GetCurrentScoreString(text, sizeof text);
        set("txtMoney", text);
    }
    std::snprintf(text, sizeof text, "%d", static_cast<int>(GM_GetHoleIndexHandicap(holeIndex)));
    set("txtHcp", text);
    std::snprintf(text, sizeof text, "%d", static_cast<int>(GM_GetHoleIndexPar(holeIndex)));
    set("txtPar", text);
    const int32_t tee = golfer >= 0 && golfer < 4 ? gg.teeColour[golfer] : 0;
    const int32_t yards = GM_GetHoleTeeDistance(course, game->GetCurrentHole(), tee);
    // The table holds yards; for metric they are converted and rounded, so 400 yards show as 366.
    if (Metric())
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(0.9144f * static_cast<float>(yards)));
    else
        std::snprintf(text, sizeof text, "%d", static_cast<int>(yards));
    set("txtYard", text);
    static const char* const kFairway[4] = {"UI_SpdSlw", "UI_SpdAvg", "UI_SpdFst", "UI_SpdVFst"};
    static const char* const kGreen[4] = {"UI_SpdSlw", "UI_SpdAvg", "UI_SpdFst", "UI_SpdLFst"};
    static const char* const kFirmness[4] = {"UI_Sfts", "UI_Meds", "UI_Hards", "UI_VHards"};
    set("txtFSpeed", ConditionWord(gg.options.fairwaySpeed, kFairway, "fairway speed"));
    set("txtGSpeed", ConditionWord(gg.options.greenSpeed, kGreen, "green speed"));
    set("txtGHard", ConditionWord(gg.options.greenHardness, kFirmness, "green firmness"));
    float rough = 0.0f;
    // A length of 0.2 or less takes the first word, 0.8 or more the last, and anything between
    // them the middle one.
    Physics_GetRoughLengthPercent(&rough);
    set("txtRLen", Locale_GetString(rough <= 0.2f ? "UI_RoughLength0" : rough >= 0.8f ? "UI_RoughLength2" : "UI_RoughLength1"));

    float wind[4] = {};
    // One call gives both the direction vector for the arrow and the speed, which serves the text
    // and the weather picture.
    const float speed = Wind_GetPhysicsWindVelocity(wind);
    const GamePlayer* g = GolferRecord();
    Movie().SetFloat("iShotInfo.shotClip.windarrowparent.windArrowClip._rotation",
                     WindArrowDegrees(wind, g != nullptr ? g->shot.aimAngle : 0.0f));
    // Visual aid 3 has three steps here: 0 shows arrow and speed, 1 the arrow without the speed,
    // and 2 neither.
    Movie().SetInt("iShotInfo.shotClip.windarrowparent._visible", GLOBALS_GetVisualAidVal(3) == 2 ? 0 : 1);
    if (GLOBALS_GetVisualAidVal(3) != 0)
        text[0] = 0;
    else
        WindSpeedText(speed, text, sizeof text);
    set("txtWind", text);
    set("txtSeason", Locale_GetStringIndexed("UI_Season0", gg.options.season));
    // Held in Fahrenheit. The factor is slightly above 5/9, so whole results survive the
    // truncation: 68 gives 36 * 0.5556 = 20.0016, shown as 20.
    const int32_t temperature = WE_gWeatherMgr.cTemperature;
    if (Metric())
        std::snprintf(text, sizeof text, "%d%s", static_cast<int>(F2I32(static_cast<float>(temperature - 32) * 0.5556f)),
                      Locale_GetString("UI_TempSuf_1"));
    else
        std::snprintf(text, sizeof text, "%d%s", static_cast<int>(temperature), Locale_GetString("UI_TempSuf_0"));
    set("txtTemp", text);
    // The first match decides: the weather flag outranks strong wind, and wind outranks the
    // course. The speed is truncated before the test, so 15.9 does not count as strong but 16
    // does.
    int32_t weather = 0;
    if (WE_gWeatherMgr.uiFlags & 2u)
        weather = 2;
    else if (F2I32(speed) > 15)
        weather = 3;
    else if (course == 1 || course == 8 || course == 11)
        weather = 1;
    char label[8];
    // The clip's frames are labelled by this number, so the result is one of l0 to l3.
    std::snprintf(label, sizeof label, "l%d", static_cast<int>(weather));
    Goto("iShotInfo.shotClip.weather", label);
}
