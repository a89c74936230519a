// The post-shot phase: the yardage and result lines, then queued awards, the alternate-shot ball choice
// and the high-impact messages, driven by hints and a 4-second per-frame timer.
#include <cstdio>
#include <cstring>
#include <string>

#include "ai/GameAnalysis.h"
#include "audio/SndWrapper.h"
#include "career/GameModeDriver.h"
#include "core/Locale.h"
#include "frontend/FE_Options.h"
#include "hud/UIHudInternal.h"
#include "hud/UIShotSelect.h"
#include "hud/UIHighImpactMessages.h"
#include "hud/UILowImpactMessages.h"
#include "modes/GameModeAlternateShot.h"
#include "modes/GameModeTutorial.h"
#include "shot/SwingModel.h"
#include "ui/UICheckedFormat.h"
#include "ui/UIHelpers.h"

using namespace hud_internal;

namespace {

// Both text fields sit inside the clip kScoreText, so the frame InitPostShotUI picks for that clip
// with Goto decides the layout they appear in.
constexpr const char* kHoleOutLine = "iHud.postShotLayerClip.fader.slider.text.txtHoleOut";
constexpr const char* kWinnerLine = "iHud.postShotLayerClip.fader.slider.text.txtHoleWinner";
constexpr const char* kScoreText = "iHud.postShotLayerClip.fader.slider.text";

// A null key means the kind has no line at all. An empty key is still a line: its text is built in
// SetHoleOutText and the key is never looked up.
struct ResultLine {
    const char* key;
    // Two more codes occur in the table: 'c' joins the net label to the over-par text, and 'm'
    // asks the game mode for its message.
    char arg;  // 0 none, 'v' the value, 'n' the golfer's name
};

// The result line of a kind, or null for a kind without one.
const ResultLine* ResultLineOf(int32_t kind) {
    // The kind is the index, so the order of the entries matters and a new one must not shift the
    // rest. With four to a row, kind 13 is the second entry of the fourth row, UI_HdWtrHzrd.
    static const ResultLine kLines[40] = {
        {nullptr, 0},           {nullptr, 0},           {"UI_HdOutBnds", 0},    {"UI_HdShtLm", 0},
        {"UI_HdHlOne", 0},      {"UI_HdDblEagl", 0},    {"UI_HdEagl", 0},       {"UI_HdBrd", 0},
        {"UI_HdPr", 0},         {"UI_HdBgy", 0},        {"UI_HdDblBgy", 0},     {"UI_HdTrpBgy", 0},
        {"UI_HdOvrPr", 'v'},    {"UI_HdWtrHzrd", 0},    {"UI_HdPlrsTyd", 0},    {"UI_HdPlrCncdHl", 'n'},
        {nullptr, 0},           {nullptr, 0},           {nullptr, 0},           {nullptr, 0},
        {"UI_HdPlrCncdHl2", 'v'}, {"UI_HdDblEagl2", 'v'}, {"UI_HdEagl2", 'v'},  {"UI_HdBrd2", 'v'},
        {"UI_HdPr2", 'v'},      {"UI_HdBgy2", 'v'},     {"UI_HdDblBgy2", 'v'},  {"UI_HdTrpBgy2", 'v'},
        {"", 'c'},              {"UI_HdLstBstChl", 0},  {"UI_HdLstGrgMtch", 0}, {"UI_HdWnGrgMtch", 0},
        {"UI_HdFoul", 0},       {"UI_HdInCup", 0},      {"UI_HdHzrd", 0},       {"UI_HdBetr", 0},
        {"UI_HdDBetr", 0},      {"UI_HdPlrsTydSkins", 0}, {"", 'm'},            {"", 'm'},
    };
    // The range test has to come before the index. Kinds 0, 1 and 16 to 19 pass it but have null
    // keys, so they return null as well.
    if (kind < 0 || kind >= 40 || kLines[kind].key == nullptr) return nullptr;
    return &kLines[kind];
}

// The kinds for which InitPostShotUI shows the result line alone, without points or ring totals,
// even in modes that score by them.
bool PlainKind(int32_t kind) {
    switch (kind) {
    case 2: case 3: case 13: case 14: case 15: case 29: case 32:
        return true;
    default:
        return kind >= 34 && kind <= 39;
    }
}

// Interface 35 is asked for before 11, and each number must stay paired with the class it is cast
// to, since the pointer arrives as void*. Only the training mode gets the kind. The result may be
// null, which SetHoleOutText turns into an empty line.
const char* TrainingMessage(int32_t kind) {
    GameModeBase* mode = GameMgr()->GetGameMode();
    void* out = nullptr;
    if (mode != nullptr && mode->QueryInterface(35, out) && out != nullptr)
        return static_cast<GameModeTrainingEvent*>(out)->GetHighImpactShotMessage(kind);
    if (mode != nullptr && mode->QueryInterface(11, out) && out != nullptr)
        return static_cast<GameModeTutorial*>(out)->GetHighImpactShotMessage();
    return "Good Shot String Not Valid";
}

// Channel 1 is also the one PostShotManager_ZifThread_func polls while it waits for the comment to
// end.
void StopComment() { SND_WRAPPER_StopStream(1, 0); }

}  // namespace

// A localised text of one value: a text of a whole number shows the value truncated, any other the value
// as a floating one (a text of neither kind shows as it stands).
static void FormatValue(char* out, int32_t size, const char* text, float value) {
    // The text is a translated format, so its conversion is examined first and the argument's type
    // chosen to match. With 2.7, a whole-number text shows 2.
    if (UIFormatMatches(text, "i"))
        UICheckedFormat(out, size, text, "i", F2I32(value));
    else
        UICheckedFormat(out, size, text, "f", static_cast<double>(value));
}

// Returns whether the hole-out summary should open, which is not the same as whether there is a
// text: a blank line can still return true. On false the movie's field keeps whatever it held. The
// mode filters run before the table lookup, so a kind with an entry can still be refused.
bool UIHud::SetHoleOutText(int32_t kind, float value) {
    const int32_t mode = ModeId();
    // Under this flag the other kinds blank the line but return true, so the summary still opens
    // and can carry the points InitPostShotUI adds.
    if (GM_SkillZoneTeeFlag() && kind != 2 && kind != 13 && kind != 34) {
        Movie().SetText(kHoleOutLine, "");
        return true;
    }
    if (mode == 17 && kind != 2 && kind != 13 && kind != 34 && kind != 35 && kind != 36 && kind != 29) return false;
    if (mode == 38 || mode == 39 || mode == 40) return false;
    // Kinds 38 and 39 are the two 'm' entries, whose text comes from TrainingMessage. These modes
    // therefore show their own message or nothing.
    if ((mode == 35 || mode == 11) && kind != 38 && kind != 39) return false;
    const ResultLine* line = ResultLineOf(kind);
    if (line == nullptr) return false;
    char text[64];
    switch (line->arg) {
    case 'v':
        FormatValue(text, sizeof text, Locale_GetString(line->key), value);
        break;
    case 'n': {
        char name[32];
        GM_vGetGolferName(Golfer(), name, sizeof name);
        UICheckedFormat(text, sizeof text, Locale_GetString(line->key), "s", name);
        break;
    }
    // The over-par text is formatted on its own first, because only that part takes the value; the
    // net label goes in front of it with a space.
    case 'c': {
        char over[64];
        FormatValue(over, sizeof over, Locale_GetString("UI_HdOvrPr"), value);
        // The two texts together are cut to 49 characters.
        std::string both = std::string(Locale_GetString("UI_HdNet")) + " " + over;
        if (both.size() > 49) both.resize(49);
        std::snprintf(text, sizeof text, "%s", both.c_str());
        break;
    }
    case 'm': {
        const char* m = TrainingMessage(kind);
        // The message is passed as an argument, not as the format, so a percent sign in it is
        // shown literally.
        std::snprintf(text, sizeof text, "%s", m != nullptr ? m : "");
        break;
    }
    default:
        std::snprintf(text, sizeof text, "%s", Locale_GetString(line->key));
        break;
    }
    Movie().SetText(kHoleOutLine, text);
    return true;
}

// A player of -1 takes the to-pin figure from the current golfer's shot power instead of a
// measured distance. The lie is read from the current golfer's record whichever player is passed.
void UIHud::SetPostShotYardage(int32_t player, float distance) {
    const float toPin = player == -1 ? SW_vGetShotPower(Golfer()) : GameAnalysis_GetCurrentDistanceToPin(player);
    const char* distancePath = "iHud.postShotLayerClip.yardageClip.text.txtDistance";
    const char* toPinPath = "iHud.postShotLayerClip.yardageClip.text.txtYardsToPin";
    const GamePlayer* g = GolferRecord();
    // Material 151 overrides the ball's lie with 99, and a missing record counts as lie 0. Only
    // the last branch below uses the result.
    const int32_t lie = g == nullptr ? 0 : g->shot.ball.currentMaterial == 151 ? 99 : g->shot.ball.lie;
    char number[32], line[64];
    const int32_t mode = ModeId();
    // Mode 4 shows just the distance hit and modes 6 to 8 just the distance to the pin. The unused
    // field is written blank so that no earlier shot's text stays in it.
    if (mode == 4) {
        UIFormat_GenericDistanceString(distance, number, sizeof number, 0, kUIDistanceLargeUnit);
        Movie().SetText(distancePath, number);
        Movie().SetText(toPinPath, "");
    } else if (mode >= 6 && mode <= 8) {
        Movie().SetText(distancePath, "");
        UIFormat_GenericDistanceString(toPin, number, sizeof number, 1, kUIDistanceLargeUnit);
        // The template is copied to a local buffer first because the token is replaced in place.
        std::snprintf(line, sizeof line, "%s", Locale_GetString("UI_FormatToPin"));
        Locale_SubstToken(line, sizeof line, "<distance>", "%s", number);
        Movie().SetText(toPinPath, line);
    } else {
        UIFormat_DistanceToPinString(player, toPin, number, sizeof number, lie);
        Movie().SetText(toPinPath, number);
        UIFormat_DistanceHitString(player, distance, number, sizeof number);
        Movie().SetText(distancePath, number);
    }
    // This comes last so that it overrides whichever branch ran.
    if (gg.demo) {
        Movie().SetText(distancePath, "");
        Movie().SetText(toPinPath, "");
    }
}

// The value depends on the kind: for kind 1 it is the shot's distance, for others the number in
// the result line. Kind 1 has no result line, so it brings up the yardage alone.
// GUI_PostShotUIStart runs even if nothing was shown, and AdvancePostShotUI or HidePostShotHud
// later answers it with GUI_PostShotUIFinished.
void UIHud::InitPostShotUI(int32_t kind, float value, int32_t) {
    if (kind == 15) Movie().SetInt("iHud.demoButtonClip._visible", 0);
    if (kind == 1 && !gg.demo) {
        // ClearPostShotElements hides only what is flagged, so without this the yardage would stay
        // up.
        mYardageShown = 1;
        Movie().Call("ShowYardage", "iHud");
        SetPostShotYardage(Golfer(), value);
    }
    // SetHoleOutText stands first in the test, so the line is written in a demo too; only the
    // summary around it is withheld.
    if (SetHoleOutText(kind, value) && !gg.demo) {
        mHoleOutSummaryShown = 1;
        Movie().Call("ShowHoleOutSummary", "iHud");
        Movie().SetText(kWinnerLine, "");
        const GamePlayer* g = GolferRecord();
        const int32_t hole = GameMgr()->GetGameData()->currentHoleIndex;
        // Guards the per-hole arrays below; without a record or with an index outside 0 to 17, the
        // figures show as 0.
        const bool holeOk = g != nullptr && hole >= 0 && hole < 18;
        const int32_t scoreType = GameMgr()->GetGameData()->GetScoreType();
        GameModeDriver* driver = GMDriverMgr()->GetGameModeDriver();
        if (!PlainKind(kind) && (scoreType == 4 || scoreType == 8)) {
            char text[128];
            UICheckedFormatLocalised(text, sizeof text, "UI_Pts", "i", static_cast<int>(holeOk ? g->hole.points[hole] : 0));
            Movie().SetText(kWinnerLine, text);
            Goto(kScoreText, "lNormal");
        } else if (!PlainKind(kind) && driver != nullptr && driver->GetScoreDisplayMode(0) == 8) {
            // With 30 ring points and 50 after the hole, the three lines read +30, +20 and +50.
            // The sign is forced, so zero appears as +0.
            const int32_t a = holeOk ? g->hole.points[hole] : 0;
            // The hole's total: its ring points and the par bonus of the hole-out.
            const int32_t b = holeOk ? g->hole.scoreAfterHole[hole] : 0;
            char n[16];
            Movie().SetText("iHud.postShotLayerClip.fader.slider.text.txtRingTotal", Locale_GetString("UI_RingTotal"));
            std::snprintf(n, sizeof n, "%+d", a);
            Movie().SetText("iHud.postShotLayerClip.fader.slider.text.txtValRingTotal", n);
            std::snprintf(n, sizeof n, "%+d", b - a);
            Movie().SetText("iHud.postShotLayerClip.fader.slider.text.txtValHoleOut", n);
            Movie().SetText("iHud.postShotLayerClip.fader.slider.text.txtHoleTotal", Locale_GetString("UI_HoleTotal"));
            std::snprintf(n, sizeof n, "%+d", b);
            Movie().SetText("iHud.postShotLayerClip.fader.slider.text.txtValHoleTotal", n);
            Goto(kScoreText, "lSkills18");
        } else {
            Goto(kScoreText, "lNormal");
        }
    }
    GUI_PostShotUIStart();
}

namespace {
// Steps 3 and 4 of advancing: the post-shot elements come down.
void ClearPostShotElements(UIHud& hud) {
    // The flag is a reference, so clearing it in the loop clears the HUD's own member.
    struct Element {
        uint8_t& flag;
        const char* function;
    };
    const Element elements[4] = {{hud.mReplayShown, "HideReplay"},
                                 {hud.mMulliganShown, "HideMulligan"},
                                 {hud.mHoleOutSummaryShown, "HideHoleOutSummary"},
                                 {hud.mYardageShown, "HideYardage"}};
    for (const Element& e : elements) {
        // Skipping what is not up, and resetting each flag after its hide call, lets this run
        // repeatedly: every advance calls it, and so does HidePostShotHud. The steps after the
        // loop have no flag and run each time.
        if (!e.flag) continue;
        Movie().Call(e.function, "iHud");
        e.flag = 0;
    }
    Goto("iHud.postShotLayerClip.skillsPop", "off");
    Movie().Call("HideDevIcons", "iHud");
    Goto("iHud.postShotLayerClip.KorvoBox_postShot", "hide");
    gg.letterGained = 0;
}

void ClearLowImpact() {
    UILowImpactMessages& l = gUILowImpactMessages;
    if (!l.mImv) return;
    l.mMode = 2;
    // The thread goes whenever mImv is set, even if no lines are up to hide. The hide call below
    // needs mImv to be exactly 1 and at least one line.
    ZifSubscriberVariable::RemoveThread(l.Handle(), &UILowImpactMessages::CheckForNewMessagesThread_func);
    if (l.mLineCount != 0 && l.mImv == 1) {
        char count[8];
        std::snprintf(count, sizeof count, "%d", static_cast<int>(l.mLineCount));
        gHudMovie->Call("HideMessages", "ihlim", count);
        l.mImv = 0;
        l.mLineCount = 0;
    }
}

// Whether the alternate-shot ball choice is due for the golfer.
bool BallChoiceDue() {
    if (ModeId() != 21) return false;
    auto* mode = dynamic_cast<GameModeAlternateShot*>(GameMgr()->GetGameMode());
    if (mode == nullptr) return false;
    const PlayerNumber_t golfer = Golfer();
    PlayerNumber_t chooser = golfer;
    // When the call returns 2 the other side chooses: golfers 0 and 1 give chooser 2, golfers 2
    // and 3 give 0. The AI test then looks at that side, while ShouldSelectShot still gets the
    // golfer.
    if (GameModeAlternateShot::InGreenBloodsome() == 2) chooser = golfer <= 1 ? 2 : 0;
    if (!mode->ShouldSelectShot(golfer) || GameModeAlternateShot::IsAITeam(chooser)) return false;
    const PlayerNumber_t partner = GameModeAlternateShot::GetPartnerIndex(golfer);
    GamePlayerManager* players = GamePlayerMgr();
    // Lie 12 counts as holed. The choice is dropped only if both balls are holed and a concession
    // is under way; one or two of these conditions leave it due.
    const bool holed = golfer >= 0 && golfer < 4 && players->GetPlayer(golfer)->shot.ball.lie == 12;
    const bool partnerHoled = partner >= 0 && partner < 4 && players->GetPlayer(partner)->shot.ball.lie == 12;
    return !(holed && partnerHoled && GM_IsGolferConceding());
}
}  // namespace

// Takes the phase one step on and returns true while there is more to wait for, false once it has
// finished. Queued awards come first, then the ball choice, then the closing of any message still
// open. Each call clears the shot elements and low-impact messages again, so they never overlap
// the later steps.
bool UIHud::AdvancePostShotUI() {
    // Set before any branch, so each step lasts four seconds unless the ball choice replaces the
    // time below.
    mPostShotTimerEnd = Now() + FourSeconds();
    const bool choiceDue = BallChoiceDue();
    ClearPostShotElements(*this);
    ClearLowImpact();
    UIHighImpactMessages& high = gUIHighImpactMessages;
    const bool highClosed = (high.mState & ZifScreenSubscriber::kClosed) != 0;
    UIShotSelect& select = gUIShotSelect;
    if (GUI_IsAwardMessageQueued()) {
        if (highClosed) {
            // The queue is asked again because starting the award UI may leave nothing to show.
            GUI_StartAwardUI();
            if (GUI_IsAwardMessageQueued()) high.ShowAwardMessages();
        } else if (high.mAdvanceAllowed) {
            // A message is still up, so this call only takes it down; the next award starts on a
            // later call, once the screen is closed. If advancing is not allowed yet, nothing
            // happens and the timer tries again.
            StopComment();
            if (high.mMessageState != UIHighImpactMessages::kStateHiding) {
                if (high.mMt == 1)
                    RemoveThread(high.Handle(), &UIHighImpactMessages::MessageTimeOutThread_func);
                high.HideCurrentMessage();
            }
        }
        return true;
    }
    if (choiceDue && (select.mState & kClosed) != 0) {
        if (!highClosed) high.Hide();
        if (select.mDone == 0) {
            // Zero switches the timer off, so the choice waits for the player instead of running
            // out.
            mPostShotTimerEnd = 0;
            select.Show();
        }
        return true;
    }
    if (choiceDue) {
        mPostShotTimerEnd = 0;
        // Reached only with the choice screen open. Until a choice is made the phase stays alive
        // with the timer off.
        if (!select.mDone) return true;
        mPostShotTimerEnd = Now();
        select.Hide();
        GUI_PostShotUIFinished();
        StopComment();
        return false;
    }
    // Both paths report the phase finished, but the comment is cut off only if a message was open;
    // otherwise it plays on.
    if (!highClosed) {
        high.Hide();
        GUI_PostShotUIFinished();
        StopComment();
    } else {
        GUI_PostShotUIFinished();
    }
    return false;
}

// Ends the phase at once, whatever awards are still queued. The thread is removed so that it
// cannot advance a phase that has already been reported finished.
void UIHud::HidePostShotHud() {
    ClearPostShotElements(*this);
    RemoveThread(Handle(), &PostShotManager_ZifThread_func);
    ClearLowImpact();
    if (!(gUIHighImpactMessages.mState & ZifScreenSubscriber::kClosed)) gUIHighImpactMessages.Hide();
    GUI_PostShotUIFinished();
}

// Returns 1 once AdvancePostShotUI reports the end, otherwise 0.
int32_t UIHud::PostShotManager_ZifThread_func(IZifSubscriberBase*) {
    UIHud& hud = gUIHud;
    const uint32_t now = Now();
    bool advance = false;
    // The timer field doubles as a marker for waiting on the spoken comment. An idle channel
    // counts only more than 15 ticks after the stamp (from 116 for a stamp of 100), as a comment
    // that has not started yet also leaves it idle.
    if (hud.mPostShotTimerEnd == kPostShotWaitForComment)
        advance = now > hud.mPostShotAudioStamp + 15 && !SND_WRAPPER_StreamChanInUse(1);
    else
        advance = hud.mPostShotTimerEnd != 0 && now >= hud.mPostShotTimerEnd;
    // AdvancePostShotUI renews the timer itself, so the next frame does not advance again straight
    // away.
    if (advance && !hud.AdvancePostShotUI()) return 1;
    return 0;
}
