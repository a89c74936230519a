// The golfer-idle layer's information panels: club, wind (and the taunt HUD's wind panels), lie, target
// and putt.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "ai/Expert.h"
#include "ai/GameAnalysis.h"
#include "core/Locale.h"
#include "core/Rumble.h"
#include "game/GameCoreLinks.h"
#include "golferstate/BreakLine.h"
#include "golferstate/GolferStates.h"
#include "golferstate/GreenGrid.h"
#include "hud/UIHudInternal.h"
#include "platform/base/Diag.h"
#include "shot/Wind.h"
#include "ui/UICheckedFormat.h"
#include "ui/UIHelpers.h"

using namespace hud_internal;

namespace {

// Fills the information panels from the current golfer's shot record and the option values, and
// decides which panel is on show. Texts are built from localised keys in the player's units and
// then written into the movie by path; visual aid values can blank a text or hide a panel. The
// panel methods overlap: UpdateLieInfo hands over to UpdatePuttInfo when the putter is in hand,
// and UpdatePuttInfo also sets the putt camera and the wind panel, so the order of calls decides
// what stays visible.
bool Metric() { return gg.options.metric != 0; }

std::string DistanceText(float yards, int32_t flags) {
    char t[32];
    UIFormat_GenericDistanceString(yards, t, sizeof t, 0, flags);
    return t;
}

// The lie number: 99 on the material that has no lie of its own, else the ball's lie (0 on the tee, 12 holed).
int32_t LieNumber(const GamePlayer* g) {
    return g->shot.ball.currentMaterial == 151 ? 99 : g->shot.ball.lie;
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
    char t[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(t, sizeof t, format, args);
    va_end(args);
    return t;
}

}  // namespace

float hud_internal::WindArrowDegrees(const float* wind, float aimHeading) {
    constexpr float kTwoPi = 6.28318530718f;
    // Component 1 of the wind plays no part. Wind (1, 0, 0) with aim 0 gives atan2(-1, 0), a
    // quarter turn below zero; fmod keeps that sign, so a full turn is added below and the arrow
    // ends at 270 degrees.
    float angle = std::atan2(-wind[0], wind[2]) - aimHeading;
    angle = std::fmod(angle, kTwoPi);
    if (angle < 0.0f) angle += kTwoPi;
    // Also catches a tiny negative angle that rounds up to exactly a full turn when kTwoPi is
    // added; it becomes 0.
    if (!(angle >= 0.0f && angle < kTwoPi)) angle = 0.0f;  // a non-finite heading points the arrow ahead
    return angle * 360.0f / kTwoPi;
}

void hud_internal::WindSpeedText(float speed, char* out, int32_t size) {
    if (speed <= 1.0f) {
        std::snprintf(out, static_cast<size_t>(size), "%s", Locale_GetString("UI_WindCalm"));
    } else if (Metric()) {
        // Language 2 gets metres per second, the other languages kilometres per hour: a speed of
        // 10 becomes 4.4704 or 16.0934 before F2I32 makes it whole.
        const float factor = Locale_GetLanguage() == 2 ? 0.44704f : 1.60934f;
        UICheckedFormatLocalised(out, size, "UI_WindSpeedMet", "i", F2I32(speed * factor));
    } else {
        UICheckedFormatLocalised(out, size, "UI_WindSpeedStd", "i", F2I32(speed));
    }
}

void UIHud::UpdateClubShotData(uint8_t force) {
    GamePlayer* g = GolferRecord();
    if (g == nullptr) return;
    const Club_t club = g->shot.club;
    const ShotType_t type = g->shot.shotType;
    const float distance = EXPERT_PlrClubDistance(&g->shot, type, club, g->shot.strength, club != kClubPutter) + 0.1f;
    char key[32];
    std::snprintf(key, sizeof key, "UI_ClubShort%02d", club);
    Movie().SetText("iHud.fullScreenLayerClip.clubInfoClip.txtClub", Locale_GetString(key));
    // -1 means no club has been shown yet, so the first update counts as forced: the club
    // animation is sent but the controller does not rumble.
    if (mLastClub == -1) force = 1;
    if (club != mLastClub || force) {
        // Club numbers fall into four classes: up to 8, 9 to 17, 18 to 24, and the putter after
        // them; club 20 gives class 1. The same limits pick the picture label below.
        const int32_t clubClass = club <= 8 ? 3 : club <= 17 ? 2 : club <= 24 ? 1 : 0;
        Movie().Call("clubMotion", "iHUD", Printf("%d", clubClass).c_str(), force ? "1" : "0");
        mLastClub = club;
        if (!force && PLR_IsLocalHumanController(g->shot.controller)) Input_TimedRumble(g->shot.controller, 0.05f, 0.25f);
    }
    Goto("iHud.swingAnalyzer.clubPic", club <= 8 ? "Driver" : club <= 17 ? "Iron" : club <= 24 ? "Wedge" : "Putter");
    std::string text;
    // The text stays empty unless visual aid 2 is 0. Shot type 0 divides by 3 because DistanceText
    // takes yards, while the other types pass the distance unchanged.
    if (GLOBALS_GetVisualAidVal(2) == 0)
        text = type == 0 ? DistanceText(distance / 3.0f, Metric() ? 2 : 3) : DistanceText(distance, 2);
    const PlayerNumber_t p = Golfer();
    const bool classicPutt = p >= 0 && p < 4 && gg.options.playerSwingStyle[p] == 0 && type == 0;
    Movie().SetText("iHud.fullScreenLayerClip.clubInfoClip.txtDist", classicPutt ? "" : text.c_str());
    // Type 1 keeps its own label on lie 0; on another lie, the 99 from LieNumber included, it is
    // shown as UI_ShotType6.
    const int32_t shown = type == 1 && LieNumber(g) != 0 ? 6 : type;
    std::snprintf(key, sizeof key, "UI_ShotType%d", shown);
    Movie().SetText("iHud.fullScreenLayerClip.clubInfoClip.txtType", type == 0 ? "" : Locale_GetString(key));
    GameModeBase* mode = GameMgr()->GetGameMode();
    const Golfer_t roster = p >= 0 && p < 4 ? gg.golfer[p] : 0;  // the golfer the round was set up with
    // Confidence is recomputed just for modes that use it and roster numbers 61 to 64; p is within
    // 0 to 3 here, since an invalid p leaves roster at 0.
    if (mode != nullptr && mode->UsesConfidence() && roster >= 61 && roster <= 64) {
        if (Confidence* c = GetUserConfidence(p)) {
            c->ComputeRiskConfidence();
            c->ComputeShotTypeConfidence(type);
        }
    }
}

const char* UIHud::GetClubString() {
    // Indexed by club number, with clubs 0 to 5 sharing one key; the table must keep 26 entries to
    // match the range test below.
    static const char* const kKeys[26] = {
        "UI_HdD",  "UI_HdD",  "UI_HdD",  "UI_HdD",  "UI_HdD",  "UI_HdD",  "UI_Hd3W", "UI_Hd5W", "UI_Hd7W",
        "UI_Hd1I", "UI_Hd2I", "UI_Hd3I", "UI_Hd4I", "UI_Hd5I", "UI_Hd6I", "UI_Hd7I", "UI_Hd8I", "UI_Hd9I",
        "UI_HdPW", "UI_HdAW", "UI_HdGW", "UI_HdSW", "UI_HdLBW", "UI_HdLW", "UI_HdHLW", "UI_HdP"};
    const GamePlayer* g = GolferRecord();
    const Club_t club = g != nullptr ? g->shot.club : -1;
    if (club < 0 || club > 25) {
        // A club outside the bag has no name: the empty text (the panel would print a null otherwise).
        Diag_Printf("hud: club %d has no short name\n", club);
        return "";
    }
    return Locale_GetString(kKeys[club]);
}

void UIHud::UpdateWindInfo() {
    const char* panel = "iHud.fullScreenLayerClip.windInfoClip._visible";
    const GamePlayer* g = GolferRecord();
    if (ModeId() == 11 || GLOBALS_GetVisualAidVal(3) == 2 || zoomingToAim || g == nullptr || !Human()) {
        Movie().SetInt(panel, 0);
        return;
    }
    float wind[4] = {};
    float speed = Wind_GetPhysicsWindVelocity(wind);
    // Shot type 0 hides the wind panel and zeroes the speed, so the text written below is the calm
    // one rather than a leftover from an earlier shot.
    if (g->shot.shotType == 0) {
        speed = 0.0f;
        if (GLOBALS_GetVisualAidVal(8) == 0) {
            if (ModeId() == 10 || ModeId() == 13)
                Movie().SetInt("iHud.fullScreenLayerClip.puttCamClip._visible", 0);
            else
                RefreshPuttCam(false);
        }
        SetVisible(panel, false);
    } else {
        Movie().SetFloat("iHud.fullScreenLayerClip.windInfoClip.windarrowparent.windArrowClip._rotation",
                         WindArrowDegrees(wind, g->shot.aimAngle));
        SetVisible(panel, true);
    }
    char text[32];
    // Value 1 for visual aid 3 withholds the number but not the arrow: a speed of 12 leaves the
    // text empty, while 0.6 still reads as calm.
    if (speed > 1.0f && GLOBALS_GetVisualAidVal(3) == 1)
        text[0] = 0;
    else
        WindSpeedText(speed, text, sizeof text);
    Movie().SetText("iHud.fullScreenLayerClip.windInfoClip.txtSpeed", text);
}

void UIHud::UpdateWindTauntInfo(int32_t player, float rotation, float strength) {
    if (player < 0 || player > 3) return;
    // Clips are numbered from 0 and their frame labels from 1: player 2 uses clip tw2 with the
    // label player3.
    const std::string base = Printf("iHud.tauntHudClip.tw%d", player);
    const std::string label = Printf("player%d", player + 1);
    if (strength >= 0.01f) {
        Movie().Call("gotoAndStop", (base + ".windarrowparent.windArrowClip").c_str(), label.c_str());
        Movie().Call("gotoAndStop", (base + ".tauntWindHex").c_str(), label.c_str());
        Movie().SetFloat((base + ".windarrowparent.windArrowClip._rotation").c_str(), rotation);
        RefreshPuttCam(false);
        Movie().SetInt((base + "._alpha").c_str(), 100);
        Movie().SetText((base + ".txtSpeed").c_str(), "");
    } else {
        Movie().SetInt((base + "._alpha").c_str(), 0);
    }
}

void UIHud::UpdateLieInfo() {
    const GamePlayer* g = GolferRecord();
    // This early return leaves the lie and putt panels as they stand; nothing is hidden here.
    if (g == nullptr || !Human() || GLOBALS_GetVisualAidVal(4) == 2) return;
    const int32_t lie = LieNumber(g);
    if (g->shot.club == kClubPutter) {
        UpdatePuttInfo();
        return;
    }
    SetVisible(kLiePanel, true);
    SetVisible(kPuttPanel, false);
    char key[32];
    std::snprintf(key, sizeof key, "UI_Lie%02d", lie);
    Movie().SetText("iHud.fullScreenLayerClip.lieInfoClip.txtLie", Locale_GetString(key));
    static const int32_t kPictures[10] = {0, 1, 1, 2, 3, 3, 4, 4, 4, 5};
    // Several lies share a picture: 4 and 5 both give l3. Numbers outside the table, such as 12 or
    // 99, fall back to l5, so the array is not read past its end.
    const int32_t picture = lie >= 0 && lie < 10 ? kPictures[lie] : 5;
    Goto("iHud.fullScreenLayerClip.lieInfoClip.liePics", Printf("l%d", picture).c_str());
    const std::string range =
        GLOBALS_GetVisualAidVal(4) == 1 ? std::string() : Printf("%d%%", F2I32(EXPERT_GetLiePowerPercentage(Golfer())));
    Movie().SetText("iHud.fullScreenLayerClip.lieInfoClip.txtRange", range.c_str());
}

void UIHud::UpdateTargetData(float distance, float elevationFeet, float elevationInches, float percent, int32_t inHazard) {
    const GamePlayer* g = GolferRecord();
    const ShotType_t type = g != nullptr ? g->shot.shotType : 1;
    const bool shortShot = type == 0 || type == 2;
    int32_t flags = 0;
    if (shortShot) {
        distance /= 3.0f;
        flags = Metric() ? 0 : 1;
    }
    Movie().SetText("iHud.fullScreenLayerClip.targetInfoClip.txtDist",
                    inHazard ? Locale_GetString("UI_HdHzrd") : DistanceText(distance, flags).c_str());
    char elevation[32];
    if (Metric()) {
        // Feet to metres through yards: 10 feet give 0.9144 * 10 / 3 = 3.048. When the whole
        // number is 0 the text says level; otherwise the sign goes into <DIR> and the size into
        // <DST>.
        const int32_t m = F2I32(0.9144f * elevationFeet / 3.0f);
        if (m == 0) {
            std::snprintf(elevation, sizeof elevation, "%s", Locale_GetString("UI_ElevLevel"));
        } else {
            std::snprintf(elevation, sizeof elevation, "%s", Locale_GetString("UI_ElevFormat"));
            Locale_SubstToken(elevation, sizeof elevation, "<DST>", "%d", m < 0 ? -m : m);
            Locale_SubstToken(elevation, sizeof elevation, "<DIR>", "%s", Locale_GetString(m > 0 ? "UI_ElevUp" : "UI_ElevDown"));
            Locale_SubstToken(elevation, sizeof elevation, "<UNIT>", "%s", Locale_GetString("UI_CrsM"));
        }
    } else {
        const float e = elevationInches;
        // elevationInches settles level, direction and unit: within 0.081 of zero it is level, and
        // beyond 11.34 either way feet replace inches. So -24 inches with -2 feet reads as down,
        // 2, in feet.
        if (e >= -0.081f && e < 0.081f) {
            std::snprintf(elevation, sizeof elevation, "%s", Locale_GetString("UI_ElevLevel"));
        } else {
            const bool up = e >= 0.081f;
            const bool feet = e < -11.34f || e >= 11.34f;
            float amount = feet ? elevationFeet : elevationInches;
            if (amount < 0.0f) amount = -amount;
            const char* dir = Locale_GetString(up ? "UI_ElevUp" : "UI_ElevDown");
            const char* unit = Locale_GetString(feet ? "UI_DistAbrvFeet" : "UI_DistAbrvInches");
            if (type == 0)
                std::snprintf(elevation, sizeof elevation, amount >= 10.0f ? "%s %3.1f %s" : "%s %2.1f %s", dir,
                              static_cast<double>(amount), unit);
            else
                std::snprintf(elevation, sizeof elevation, "%s %d %s", dir, F2I32(amount), unit);
        }
    }
    Movie().SetText("iHud.fullScreenLayerClip.targetInfoClip.txtElev", elevation);
    Movie().SetText("iHud.fullScreenLayerClip.targetInfoClip.txtPct", Printf("%s (%d%%)", GetClubString(), F2I32(percent)).c_str());
}

void UIHud::UpdatePuttInfo() {
    const GamePlayer* g = GolferRecord();
    if (g == nullptr) return;
    if (!Human()) {
        RefreshPuttCam(false);
        SetVisible(kPuttPanel, false);
        SetVisible(kLiePanel, false);
        return;
    }
    if (g->shot.club != kClubPutter) {
        SetVisible(kPuttPanel, false);
        RefreshPuttCam(GetHudState() != kHudZoomingIn);
    } else {
        SetVisible(kLiePanel, false);
        if (GLOBALS_GetVisualAidVal(8) != 0) {
            RefreshPuttCam(false);
        } else {
            const PlayerNumber_t p = Golfer();
            const float toPin = GameAnalysis_GetCurrentDistanceToPin(p);
            float dh = GR_GetDeltaHeightToPin(p);
            // The slope label is two digits: 1 for a negative height or else 0, then the
            // steepness, 0 above 1.75, 1 above 0.5 and 2 for the rest. A height of -0.8 gives
            // label 11.
            const int32_t first = dh < 0.0f ? 1 : 0;
            const float adh = dh < 0.0f ? -dh : dh;
            const int32_t second = adh > 1.75f ? 0 : adh > 0.5f ? 1 : 2;
            Goto("iHud.fullScreenLayerClip.puttInfoClip.slope", Printf("%d%d", first, second).c_str());
            SetVisible(kPuttPanel, true);
            const bool metric = Metric();
            SetFlashString("fullScreenLayerClip.puttInfoClip.txtDist", "%3.1f %s %s",
                           static_cast<double>(metric ? 0.9144f * toPin : 3.0f * toPin),
                           Locale_GetString(metric ? "UI_DistAbrvMtrs" : "UI_DistAbrvFeet"), Locale_GetString("UI_ToHole"));
            const char* dir = Locale_GetString(dh < 0.0f ? "UI_ElevDown" : "UI_ElevUp");
            // The sign can go now that dir holds it. dh counts feet, so 12 * dh is inches, and
            // less than one inch reads as level with a zero amount.
            dh = adh;
            std::string elev;
            if (12.0f * dh < 1.0f) {
                elev = Printf("%3.0f %s", 0.0, Locale_GetString(metric ? "UI_DistAbrvMtr" : "UI_DistAbrvInches"));
                dir = Locale_GetString("UI_ElevLevel");
            } else if (dh < 1.0f) {
                elev = metric ? Printf("1 %s", Locale_GetString("UI_DistAbrvMtr"))
                              : Printf("%3.0f %s", static_cast<double>(12.0f * dh), Locale_GetString("UI_DistAbrvInches"));
            } else {
                elev = metric ? Printf("%3.1f %s", static_cast<double>(0.9144f * dh / 3.0f), Locale_GetString("UI_DistAbrvMtrs"))
                              : Printf("%3.1f %s", static_cast<double>(dh), Locale_GetString("UI_DistAbrvFeet"));
            }
            SetFlashString("fullScreenLayerClip.puttInfoClip.txtElevDir", "%s", dir);
            SetFlashString("fullScreenLayerClip.puttInfoClip.txtElev", "%s", elev.c_str());
            // Under half a yard from the pin the ideal line is not consulted, and the camera and
            // the wind panel are both requested.
            if (toPin >= 0.5f) {
                uint8_t reading = 0, impossible = 0;
                BreakLine::GetIdealLineStatus(&reading, &impossible);
                Goto("iHud.fullScreenLayerClip.puttCamClip",
                     reading ? "lReading" : (impossible || g->shot.shotType == 2) ? "lNoWay" : "lOk");
                // With shot type 0 and swing sub-state 0 the camera takes the wind panel's place;
                // otherwise the wind panel shows and the camera is turned down.
                const bool idlePutt = g->shot.shotType == 0 && g->swing.subState == 0;
                RefreshPuttCam(idlePutt);
                SetVisible(kWindPanel, !idlePutt);
            } else {
                RefreshPuttCam(true);
                SetVisible(kWindPanel, true);
            }
        }
    }
    // Kept last so that value 2 for visual aid 3 overrules the branches above that turn the wind
    // panel on.
    if (GLOBALS_GetVisualAidVal(3) == 2) SetVisible(kWindPanel, false);
}
