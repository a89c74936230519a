/*
 * Turns queued game events into full-screen messages: it takes one entry from the award or
 * end-of-turn queue, maps its kind to a message type, fills the text variables the movie reads and
 * tells the movie to show it. mMode picks the queue and has to be set before the base Show,
 * because opening leads to OnShow and so to the first message. Small per-frame threads then unlock
 * the button, time the message out and watch "vis" for the movie's hide. When that hide is seen,
 * the next message of the same queue follows, or the screen closes.
 */
#include "hud/UIHighImpactMessages.h"

#include <cstdio>
#include <cstring>

#include "audio/Gaud.h"
#include "audio/SndWrapper.h"
#include "career/GameModeDriver.h"
#include "career/HighScoreRecords.h"
#include "career/UserInfo.h"
#include "career/VkaTourFlat.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "frontend/FE_Options.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GolferStats.h"
#include "hud/GUI.h"
#include "hud/HudMovie.h"
#include "hud/UIHud.h"
#include "modes/GameModeMINI.h"
#include "modes/GameSkillsChallenge.h"
#include "platform/base/FloatConv.h"
#include "savegame/SaveImages.h"
#include "ui/UICheckedFormat.h"
#include "ui/UIHelpers.h"
#include "ui/UIModule.h"

// Binds movie variable names to fields of the one global screen. The text-pointer entries hold the
// address of a pointer, so the text it points to must stay valid while the message is up; the
// "svs" entries are the character arrays themselves. "vis" is the way back: the code here only
// sets it to 0 and otherwise reads what the movie has put there.
const ValueType gFlashAccessibleVariables_UIHighImpactMessages[20] = {
    {"vis", &gUIHighImpactMessages.mVis, kZifVarInt32, nullptr, nullptr, 0},
    {"mt", &gUIHighImpactMessages.mMt, kZifVarInt32, nullptr, nullptr, 0},
    {"img", &gUIHighImpactMessages.mImg, kZifVarInt32, nullptr, nullptr, 0},
    {"ns", &gUIHighImpactMessages.mNs, kZifVarTextPointer, nullptr, nullptr, 0},
    {"as1", &gUIHighImpactMessages.mAs[0], kZifVarTextPointer, nullptr, nullptr, 0},
    {"as2", &gUIHighImpactMessages.mAs[1], kZifVarTextPointer, nullptr, nullptr, 0},
    {"as3", &gUIHighImpactMessages.mAs[2], kZifVarTextPointer, nullptr, nullptr, 0},
    {"sns0", &gUIHighImpactMessages.mSns[0], kZifVarTextPointer, nullptr, nullptr, 0},
    {"sns1", &gUIHighImpactMessages.mSns[1], kZifVarTextPointer, nullptr, nullptr, 0},
    {"sns2", &gUIHighImpactMessages.mSns[2], kZifVarTextPointer, nullptr, nullptr, 0},
    {"sns3", &gUIHighImpactMessages.mSns[3], kZifVarTextPointer, nullptr, nullptr, 0},
    {"sns4", &gUIHighImpactMessages.mSns[4], kZifVarTextPointer, nullptr, nullptr, 0},
    {"svs0", gUIHighImpactMessages.mSvs[0], kZifVarCharBuffer, nullptr, nullptr, 0},
    {"svs1", gUIHighImpactMessages.mSvs[1], kZifVarCharBuffer, nullptr, nullptr, 0},
    {"svs2", gUIHighImpactMessages.mSvs[2], kZifVarCharBuffer, nullptr, nullptr, 0},
    {"svs3", gUIHighImpactMessages.mSvs[3], kZifVarCharBuffer, nullptr, nullptr, 0},
    {"svs4", gUIHighImpactMessages.mSvs[4], kZifVarCharBuffer, nullptr, nullptr, 0},
    {"scp", &gUIHighImpactMessages.mScp, kZifVarTextPointer, nullptr, nullptr, 0},
    {"sce", &gUIHighImpactMessages.mSce, kZifVarTextPointer, nullptr, nullptr, 0},
    {"scv", &gUIHighImpactMessages.mScv, kZifVarTextPointer, nullptr, nullptr, 0},
};

namespace {

// The two buttons that advance an end-of-turn message. HandleInput compares the whole value, so
// one with both bits set, 4352, matches neither.
constexpr int32_t kStart = 4096;
constexpr int32_t kCross = 256;
// Has to match the size of mName, since NameOf writes up to this many bytes into whatever it is
// given.
constexpr int32_t kNameSize = 32;

// Shared scratch buffers from the UI helpers. The message fields point straight into them, so a
// text lasts only until the next write to its buffer, and texts shown at the same time each need a
// buffer of their own.
char* const kBuf1 = gTemporaryStringBuffer_UIHelpers;
char* const kBuf2 = gSecondaryTemporaryStringBuffer_UIHelpers;
char* const kBuf3 = gTertiaryTemporaryStringBuffer_UIHelpers;
constexpr int32_t kBufSize = kUITemporaryStringBufferSize;

// Seconds to frames at the current frame rate: 0.5 s at 60 frames per second gives 30.
int32_t Frames(float seconds) { return F2I32(seconds * GLOBALS_GetFramesPerSec()); }
uint32_t Now() { return static_cast<uint32_t>(gg.sixteenthFrames[1]); }

GameModeBase* Mode() { return GameMgr() ? GameMgr()->GetGameMode() : nullptr; }
// Gives 0 without a game manager, which none of the mode tests here match, so callers fall into
// their general case.
int32_t ModeType() { return GameMgr() ? GameMgr()->DEPRECATED_GetGameModeID() : 0; }
bool SkillsChallengeMode(int32_t m) { return m == 4 || m == 6 || m == 7 || m == 8; }

// The buffer must hold kNameSize bytes. It is emptied first and its last byte forced to zero, so
// the result is a terminated string even if no name is written or the name fills the buffer.
void NameOf(long player, char* out) {
    out[0] = '\0';
    GM_vGetPlayerName(static_cast<PlayerNumber_t>(player), out, kNameSize);
    out[kNameSize - 1] = '\0';
}
// A localised text copied into a buffer, so that its tokens can be replaced.
char* Copy(char* buffer, const char* key) {
    std::snprintf(buffer, kBufSize, "%s", Locale_GetString(key));
    return buffer;
}
// Same as Copy but for a finished text; a null text becomes an empty string.
char* CopyText(char* buffer, const char* text) {
    std::snprintf(buffer, kBufSize, "%s", text ? text : "");
    return buffer;
}
// Replaces in place and assumes a buffer of kBufSize bytes. Smaller local buffers must call
// Locale_SubstToken with their own size instead.
void Token(char* buffer, const char* token, const char* value) { Locale_SubstToken(buffer, kBufSize, token, "%s", value); }

// True only when the active driver answers to the tour interface and the tour's current game mode
// is 1. The driver check comes first, so the tour mode is not asked for outside a tour.
bool TourMatchPlay() {
    GameModeDriverManager* drivers = GMDriverMgr();
    GameModeDriver* driver = drivers ? drivers->GetGameModeDriver() : nullptr;
    void* tour = nullptr;
    return driver && driver->QueryInterface(GM_DRIVER_TOUR, tour) && tour && GM_VkaTourMode_GetCurrentGameMode() == 1;
}

// Award mode: whether the movie has been seen showing the current message ("vis" 1), so that its own
// hide ("vis" 0) can be told from a message not yet shown.
bool sAwardSeenShown = false;

void AddThreadOn(ZifThreadFunc f) { ZifSubscriberVariable::AddThread(gUIHighImpactMessages.Handle(), f, true); }
void RemoveThreadOn(ZifThreadFunc f) { ZifSubscriberVariable::RemoveThread(gUIHighImpactMessages.Handle(), f); }

}  // namespace

UIHighImpactMessages::~UIHighImpactMessages() = default;

// Maps a queue kind to the type number the movie receives as "mt" and SetupMessageData switches
// on. Kinds without a case, including 0, end up as type 10, the same as kind 9. Some results, such
// as 13, 14, 17 and 25, have no text case and rely on the type alone.
int32_t UIHighImpactMessages::ConvertQueueMessageTypeToHighImpactMessageType(int32_t kind) {
    switch (kind) {
        case 3: return 7;
        case 4: return 0;
        case 5: return 2;
        case 6: return 3;
        case 8: return 8;
        case 9: return 10;
        case 10: return 4;
        case 11: return 5;
        case 12: return 6;
        case 16: return 12;
        // The one kind whose type depends on the game mode: modes 4, 6, 7 and 8 give 13, mode 2
        // gives 25, everything else 14.
        case 17: {
            const int32_t m = ModeType();
            return SkillsChallengeMode(m) ? 13 : m == 2 ? 25 : 14;
        }
        case 18: return 20;
        case 19: return 21;
        case 20: return 15;
        case 21: return 17;
        case 22: return 16;
        case 23: return 18;
        case 25: return 22;
        case 26: return 23;
        case 28: return 24;
        case 30: return 26;
        default: return 10;
    }
}

// Reduces the place until only the part that decides the suffix is left. 22 becomes 2 and takes
// the second key; 111 becomes 11, which is not above 20, so it stays 11 and takes the general key,
// as 11 to 13 must. 100 becomes 0 and also takes the general key.
const char* UIHighImpactMessages::OrdinalSuffixKey(int32_t place) {
    if (place > 100) place %= 100;
    if (place > 20) place %= 10;
    switch (place) {
        case 1: return "UI_OrdinalSuffix_First";
        case 2: return "UI_OrdinalSuffix_Second";
        case 3: return "UI_OrdinalSuffix_Third";
        default: return "UI_OrdinalSuffix_FourthToTenth";
    }
}

// Does nothing on an empty queue, so the screen never opens without a message. The base class Show
// is named explicitly because this class overrides Show with an empty body.
void UIHighImpactMessages::ShowEndTurnMessages() {
    if (!GUI_IsEndTurnMessageQueued()) return;
    UIHighImpactMessages& s = gUIHighImpactMessages;
    s.mMode = kEndTurnMode;
    s.mMessageState = kStateNone;
    s.mVis = 0;
    s.ZifScreenSubscriber::Show();
    s.mAdvanceAllowed = 0;
}

// Unlike the end-of-turn opening, this does not test the queue itself, so the caller should know
// that an award is waiting. State and "vis" are reset before the base Show, so leftovers of an
// earlier message can't be taken for this one.
void UIHighImpactMessages::ShowAwardMessages() {
    mMode = kAwardMode;
    mMessageState = kStateNone;
    mVis = 0;
    sAwardSeenShown = false;
    ZifScreenSubscriber::Show();
    mAdvanceAllowed = 0;
    // Award messages are hidden by the movie itself; the flash-hide wait watches for that from the first
    // message on, so the movie's own hide ("vis" 0) shows the next one or closes the screen also where no
    // post-shot advance follows (at the end of a round, over the scorecard, the message stayed up and
    // the open screen kept every button).
    RemoveThreadOn(&WaitForFlashHideThread_func);
    AddThreadOn(&WaitForFlashHideThread_func);
}

void UIHighImpactMessages::OnShow() { ShowNextMessage(); }

// Only the end-of-turn mode reports back to the GUI that its screen has gone; award messages close
// without this notice.
void UIHighImpactMessages::OnHide() {
    if (mMode == kEndTurnMode) GUI_RegisterEndTurnUiHidden();
}

// Takes all three threads off before closing, so that no countdown or hide wait left over from the
// last message acts on the closed screen.
void UIHighImpactMessages::Hide() {
    mAdvanceAllowed = 0;
    RemoveThreadOn(&WaitForFlashHideThread_func);
    RemoveThreadOn(&AdvanceLockThread_func);
    RemoveThreadOn(&MessageTimeOutThread_func);
    ZifScreenSubscriber::Hide();
}

// Only asks the movie to hide; WaitForFlashHideThread_func does the rest once "vis" is 0. The
// state test makes repeated calls harmless: a button press and the time-out for the same message
// send one request and start one wait.
void UIHighImpactMessages::HideCurrentMessage() {
    if (mMessageState == kStateHiding) return;
    mMessageState = kStateHiding;
    gHudMovie->Call("HideMessage", "ihhim");
    // In award mode the wait runs already.
    if (mMode != kAwardMode) AddThreadOn(&WaitForFlashHideThread_func);
}

// Award messages ignore buttons here. In the other mode a press counts only after the advance lock
// has run out, so a press meant for the previous message doesn't skip this one.
int32_t UIHighImpactMessages::HandleInput(int32_t button) {
    if (mMode == kEndTurnMode && (button == kStart || button == kCross) && mAdvanceAllowed) HideCurrentMessage();
    return 0;
}

bool UIHighImpactMessages::SameGroupHoldsAMessage() const {
    return mMode == kAwardMode ? GUI_IsAwardMessageQueued() : GUI_IsEndTurnMessageQueued();
}

// Starts one message: take it from the queue, fill its data, call the movie, then lock the button.
// The caller makes sure the queue holds something, either on opening or through
// SameGroupHoldsAMessage.
void UIHighImpactMessages::ShowNextMessage() {
    mMessageState = kStateShowing;
    // "vis" is still 0 from the previous message at this point. Without this reset the award wait
    // would read that 0 as the new message's hide and skip it at once.
    sAwardSeenShown = false;
    int32_t kind = 0;
    long a = 0, b = 0, c = 0;
    if (mMode == kAwardMode) {
        GUI_GetNextAwardMessage(&kind, &a, &b, &c);
        // A trophy message with commentary on adjusts the HUD's post-shot timing before speech is
        // stopped. A busy stream channel 1 pushes the timer end to the largest value; language 1
        // is tested second, so its limit of four seconds replaces that value when both apply.
        if (kind == kGuiMsgTrophy && gg.options.commentaryVolume) {
            if (SND_WRAPPER_StreamChanInUse(1)) {
                gUIHud.mPostShotAudioStamp = Now();
                gUIHud.mPostShotTimerEnd = 0xFFFFFFFFu;
            }
            if (Locale_GetLanguage() == 1) {
                gUIHud.mPostShotAudioStamp = Now();
                gUIHud.mPostShotTimerEnd = Now() + static_cast<uint32_t>(Frames(4.0f));
            }
            Gaud_StopTalky(0);
        }
    } else {
        // Only end-of-turn messages time out. The count is a field of the screen, so each new
        // message starts it again from five seconds.
        mTimeOutFrames = Frames(5.0f);
        AddThreadOn(&MessageTimeOutThread_func);
        GUI_GetNextEndTurnMessage(&kind, &a, &b, &c);
    }
    const int32_t type = ConvertQueueMessageTypeToHighImpactMessageType(kind);
    mMt = type;
    // Must come before the ShowMessage call, so that the movie finds the new texts and not those
    // of the last message.
    SetupMessageData(type, a, b, c);
    gHudMovie->Call("ShowMessage", "ihhim");
    mAdvanceAllowed = 0;
    mAdvanceLockFrames = Frames(0.5f);
    AddThreadOn(&AdvanceLockThread_func);
}

// Returning 0 keeps a thread running and 1 ends it. With mAdvanceLockFrames at 30, thirty calls
// return 0 and the 31st opens the lock.
int32_t UIHighImpactMessages::AdvanceLockThread_func(IZifSubscriberBase*) {
    UIHighImpactMessages& s = gUIHighImpactMessages;
    if (--s.mAdvanceLockFrames >= 0) return 0;
    s.mAdvanceAllowed = 1;
    return 1;
}

int32_t UIHighImpactMessages::MessageTimeOutThread_func(IZifSubscriberBase*) {
    UIHighImpactMessages& s = gUIHighImpactMessages;
    if (--s.mTimeOutFrames >= 0) return 0;
    // The lock lasts 0.5 s against the time-out's 5 s, so it is normally open by now. If the
    // player has already started the hide, HideCurrentMessage returns without effect.
    if (s.mAdvanceAllowed) s.HideCurrentMessage();
    return 1;
}

// Decides when a message is over. End-of-turn messages get here only after a hide request, so
// "vis" 0 is enough. An award message that the movie hides by itself must first be seen at 1 and
// then at 0. One hidden through HideCurrentMessage skips that check.
int32_t UIHighImpactMessages::WaitForFlashHideThread_func(IZifSubscriberBase*) {
    UIHighImpactMessages& s = gUIHighImpactMessages;
    if (s.mMode == kAwardMode && s.mMessageState != kStateHiding) {
        // Until the movie has shown the message and hidden it again, the award wait keeps waiting (an
        // award screen still opening shows its first message once it is open).
        if (s.mMessageState == kStateNone) return 0;
        if (s.mVis != 0) sAwardSeenShown = true;
        if (!sAwardSeenShown || s.mVis != 0) return 0;
    }
    if (s.mVis != 0) return 0;
    // Queued messages are chained without closing the screen. An end-of-turn wait ends here
    // because the next HideCurrentMessage adds a new one.
    if (s.SameGroupHoldsAMessage()) {
        s.ShowNextMessage();
        // Award messages: the wait goes on for the next one's hide.
        return s.mMode == kAwardMode ? 0 : 1;
    }
    s.Hide();
    return 1;
}

// ---- the message texts -------------------------------------------------------------------------------------

void UIHighImpactMessages::SetupMessageData(int32_t type, long a, long b, long c) {
    // Clears the fields shared by the types, so a case sets only what it needs and a case that
    // returns early leaves no text of the previous message.
    mImg = 0;
    mNs = nullptr;
    mAs[0] = mAs[1] = mAs[2] = nullptr;
    mMt = type;
    // Which argument holds the player depends on the type: mostly c, but b for type 23. Types that
    // don't call this leave "ns" null.
    auto name = [&](long player) {
        NameOf(player, mName);
        mNs = mName;
    };
    switch (type) {
        case 0:
            name(c);
            mAs[0] = Locale_GetString("UI_YouWon");
            mAs[1] = Locale_GetStringIndexed("UI_TrophyBall_000", static_cast<int32_t>(a));
            Gaud_StartTrophyBallComment(static_cast<int32_t>(a));
            break;
        case 2: {
            name(c);
            const char* course = CourseTable::getCourseLongName(static_cast<int32_t>(a));
            UICheckedFormatLocalised(kBuf1, kBufSize, "UI_UnlockCourseBase", "s", course ? course : "");
            mAs[0] = kBuf1;
            break;
        }
        case 3:
            name(c);
            mAs[0] = Locale_GetStringIndexed("UI_endg_UnlockedGolferStrings_000", static_cast<int32_t>(a));
            break;
        case 4: SetupAllTimeVkaTourRecordsMessage(a, b, c); break;
        case 5:
            name(c);
            mAs[0] = Locale_GetString("UI_YouAreA");
            mAs[1] = Locale_GetString("UI_StatsLeader");
            break;
        case 6:
            name(c);
            mAs[0] = Locale_GetString("UI_YouHaveJustWon");
            mAs[1] = Locale_GetStringIndexed("UI_RealTimeEventType_000", static_cast<int32_t>(a));
            break;
        case 7: SetupRecordSetMessage(a, b, c); break;
        case 8:
            name(c);
            mAs[0] = Locale_GetString("UI_YouWon");
            mAs[1] = Locale_GetStringIndexed("UI_TrackingKorvoBall_000", static_cast<int32_t>(a));
            mAs[2] = Locale_GetString("UI_TrackingKorvoTrophyBall");
            break;
        case 10:
            name(c);
            mAs[0] = Locale_GetString("UI_YouWon");
            mAs[1] = Locale_GetString("UI_ScenarioMedal");
            mImg = static_cast<int32_t>(a);
            break;
        case 12: SetupSkillsChallengeWinMessage(c); break;
        case 15: SetupVkaTourEndTurnMessage(); break;
        case 16: SetupEndHoleWinMessage(a); break;
        // No winner is named on a tied hole; only the wording differs for an elimination game.
        case 18: {
            GameModeBase* mode = Mode();
            mAs[0] = Locale_GetString(mode && mode->IsEliminationGame() ? "UI_EliminationHoleTie" : "UI_HDHlHvd");
            break;
        }
        case 20: SetupEndGameWinMessage(a); break;
        case 21: SetupEndGameLoseMessage(a); break;
        case 22:
            // Here a is a flag: 1 picks both made texts, any other value both missed texts.
            name(c);
            mAs[0] = Locale_GetString(a == 1 ? "UI_VKACutMade1" : "UI_VKACutMissed1");
            mAs[1] = Locale_GetString(a == 1 ? "UI_VKACutMade2" : "UI_VKACutMissed2");
            break;
        case 23:
            name(b);
            mAs[0] = Locale_GetString(a == 0 ? "UI_WonLongDriveMiniGame" : "UI_WonClosest2PinMiniGame");
            break;
        case 24: {
            name(c);
            const GolferData_t* golfer = GolferStats::GetGolferStats(static_cast<int32_t>(a));
            UICheckedFormatLocalised(kBuf1, kBufSize, "UI_TeamMemberUnlock", "s", golfer ? golfer->firstName : "");
            mAs[0] = kBuf1;
            mAs[1] = Locale_GetString("UI_UseTeamFaceToAddGolfer");
            break;
        }
        case 26: SetupWonAwardMessage(a, b); break;
        default: break;  // the movie shows these by their type alone
    }
}

// Shows the record's title and the five rows of its table. a equal to 2 picks the course title;
// for the rows, 1 and 2 read the current course and 3 and 4 the all-course table. b picks the
// record type, 0 to 7.
void UIHighImpactMessages::SetupRecordSetMessage(long a, long b, long c) {
    NameOf(c, mName);
    mNs = mName;
    char* out = Copy(kBuf1, a == 2 ? "UI_NewCourseRecord" : "UI_NewAllTimeRecord");
    const bool kindOk = b >= 0 && b < 8;
    Token(out, "<ScoreType>", kindOk ? Locale_GetString(gMyTour_AllTimeRecords_RecordType[b]) : "");
    mAs[0] = out;
    // Emptied before the range checks below, so a message that returns early shows no rows of an
    // earlier record.
    for (int i = 0; i < 5; ++i) {
        mSns[i] = nullptr;
        mSvs[i][0] = '\0';
    }
    if (!kindOk || (a < 1 || a > 4)) return;
    const int32_t course = a <= 2 ? (GameMgr() ? GameMgr()->GetGameData()->GetCurrentCourse() : -1) : kHSRAllCourseTable;
    if (course < 0 || course >= kHSRCourses) return;
    const HSR_Entry_t* rows = HSR_Book()->courses[course][b];
    for (int i = 0; i < 5; ++i) {
        // The stored name may use all 16 bytes without a terminator, hence the 17-byte copy with a
        // zero added.
        std::memcpy(mSnsNames[i], rows[i].name, 16);
        mSnsNames[i][16] = '\0';
        mSns[i] = mSnsNames[i];
        const int32_t v = rows[i].value.get();
        // Types 1 and 2 are formatted as distances, the second after division by three, so a
        // stored 30 goes in as 10. The rest are plain numbers.
        if (b == 1)
            UIFormat_GenericDistanceString(static_cast<float>(v), mSvs[i], 16, 0, 0);
        else if (b == 2)
            UIFormat_GenericDistanceString(static_cast<float>(v) * 0.3333333f, mSvs[i], 16, 0,
                                           gg.options.metric ? kUIDistanceSmallUnit : 0);
        else
            std::snprintf(mSvs[i], 16, "%d", static_cast<int>(v));
    }
}

// Fills three texts that are on screen together, which is why it uses all three scratch buffers.
void UIHighImpactMessages::SetupSkillsChallengeWinMessage(long c) {
    char who[kNameSize];
    NameOf(c, who);
    char* player = Copy(kBuf1, "UI_PLayerWinsThe");
    Token(player, "<Player>", who);
    mScp = player;
    const int32_t m = ModeType();
    // Modes 4, 6, 7 and 8 become name indices 0, 1, 2 and 3; 5 is not a challenge mode, so
    // subtraction alone would not do.
    const int32_t challenge = m == 4 ? 0 : m == 6 ? 1 : m == 7 ? 2 : 3;
    char* event = Copy(kBuf2, "UI_WinChallengeSuffix");
    Token(event, "<Event>", Locale_GetStringIndexed("UI_ChallengeName_000", challenge));
    mSce = event;
    float best = 0.0f;
    GameModeBase* mode = Mode();
    // The mode test guards the cast: only these modes are treated as a GameSkillsChallenge.
    if (mode && SkillsChallengeMode(m)) best = static_cast<GameSkillsChallenge*>(mode)->GetBestPlayersHoleScore(static_cast<PlayerNumber_t>(c));
    char distance[64];
    UIFormat_GenericDistanceString(best, distance, sizeof distance, 0, 0);
    // A best of exactly 0 gets its own text instead of a distance. Mode 4 shows the bare distance,
    // the others wrap it in the to-pin format.
    if (best == 0.0f) {
        mScv = CopyText(kBuf3, Locale_GetString("UI_HdInCup"));
    } else if (m == 4) {
        mScv = CopyText(kBuf3, distance);
    } else {
        char* value = Copy(kBuf3, "UI_FormatToPin");
        Token(value, "<distance>", distance);
        mScv = value;
    }
}

void UIHighImpactMessages::SetupVkaTourEndTurnMessage() {
    const GM_VkaTour_WinInfo_t* info = GM_VkaTourMode_GetWinInfo();
    // Without win information the message keeps the null texts set by SetupMessageData.
    if (!info) return;
    char* out = Copy(kBuf1, "UI_VkaEndTournPlace");
    char ordinal[64];
    // The place has a token of its own, so it is built in a local buffer before it goes into the
    // sentence. For finish 22 the second-place text is chosen, but <num> receives the full 22.
    std::snprintf(ordinal, sizeof ordinal, "%s", Locale_GetString(OrdinalSuffixKey(info->finish)));
    Locale_SubstToken(ordinal, sizeof ordinal, "<num>", "%d", static_cast<int>(info->finish));
    Token(out, "<place>", ordinal);
    UserInfo* user = GetUserInfo(0);
    Token(out, "<name>", user ? user->GetUserName() : "");
    char raw[16], money[16];
    UI_GetMoneyString(info->money, raw, sizeof raw, 0);
    Locale_SetMoneyString(money, sizeof money, raw);
    Token(out, "<money>", money);
    int32_t round = 0;
    const int32_t event = GM_VkaTourMode_GetSelectedEvent(&round);
    const char* eventName = GM_VkaTour_GetName(event);
    Token(out, "<tournament>", eventName ? eventName : "");
    mAs[0] = out;
}

// The order of the tests matters: team, elimination, mini game, then a single winner, who is also
// the fallback when there is no mode.
void UIHighImpactMessages::SetupEndHoleWinMessage(long winner) {
    GameModeBase* mode = Mode();
    char first[kNameSize], second[kNameSize];
    if (mode && mode->IsTeamGame()) {
        NameOf(winner, first);
        // Team partners have adjacent player numbers and winner must be the lower one: 2 names
        // players 2 and 3.
        NameOf(winner + 1, second);
        char* out = Copy(kBuf1, "UI_2PlayersWinTheHole");
        Token(out, "<Player1>", first);
        Token(out, "<Player2>", second);
        mAs[0] = out;
    } else if (mode && mode->IsEliminationGame()) {
        char eliminated[kNameSize] = {}, advances[kNameSize] = {}, onDeck[kNameSize] = {};
        // No results means no text; "as1" stays null.
        if (!mode->GetEliminationResults(eliminated, advances, onDeck, kNameSize)) return;
        char* out = Copy(kBuf1, "UI_EliminationHoleResult");
        Token(out, "<Eliminated>", eliminated);
        Token(out, "<Advances>", advances);
        Token(out, "<onDeck>", onDeck);
        mAs[0] = out;
    } else if (mode && mode->IsMiniGameMode()) {
        mAs[0] = CopyText(kBuf1, static_cast<GameModeBase_MINI*>(mode)->GetMiniScorecardString());
    } else {
        NameOf(winner, first);
        char* out = Copy(kBuf1, "UI_1PlayerWinsTheHole");
        Token(out, "<Player>", first);
        mAs[0] = out;
    }
}

void UIHighImpactMessages::SetupEndGameWinMessage(long winner) {
    GameModeBase* mode = Mode();
    char first[kNameSize], second[kNameSize];
    if (mode && mode->IsTeamGame()) {
        NameOf(winner, first);
        NameOf(winner + 1, second);
        char* out = Copy(kBuf1, "UI_TeamWinEvent");
        Token(out, "<Player1>", first);
        Token(out, "<Player2>", second);
        mAs[0] = out;
        return;
    }
    const char* key = "UI_PlayerWinEvent";
    if (TourMatchPlay()) {
        int32_t round = 0;
        const int32_t event = GM_VkaTourMode_GetSelectedEvent(&round);
        // round counts from 0. In an event of four rounds, rounds 0 to 2 give the match text and
        // round 3, where 3 + 1 is not below 4, keeps the event text.
        if (round + 1 < GM_VkaTourMode_GetRounds(event)) key = "UI_PlayerWinMatch";
    }
    char* out = Copy(kBuf1, key);
    if (mode && mode->IsEliminationGame()) {
        // out is kBuf1, so this overwrites the text copied just above. The team number is shown
        // from 1: winner 0 becomes team 1.
        Copy(out, "UI_EliminationMatchResult");
        Locale_SubstToken(out, kBufSize, "<Team#>", "%d", static_cast<int>(winner + 1));
    } else {
        NameOf(winner, first);
        Token(out, "<Player>", first);
    }
    mAs[0] = out;
}

// Tour match play uses the match wording in every round here, without the last-round distinction
// of the win message.
void UIHighImpactMessages::SetupEndGameLoseMessage(long player) {
    char* out = Copy(kBuf1, TourMatchPlay() ? "UI_PlayerLoseMatch" : "UI_PlayerLoseEvent");
    char who[kNameSize];
    NameOf(player, who);
    Token(out, "<Player>", who);
    mAs[0] = out;
}

// b picks how a becomes an award name index: 0 uses a as it is, 1 goes through a table, 2 adds 65.
// Any other b leaves only the player's name.
void UIHighImpactMessages::SetupAllTimeVkaTourRecordsMessage(long a, long b, long c) {
    NameOf(c, mName);
    mNs = mName;
    const char* award = nullptr;
    const char* key = nullptr;
    if (b == 0) {
        key = "UI_YouWonTournamentCup";
        award = Locale_GetStringIndexed("UI_SeasonBall_name_000", static_cast<int32_t>(a));
    } else if (b == 1) {
        // Indexed by a, in an order that is not the order of the names: a of 2 gives name 62.
        // Values outside 0 to 4 give an empty name.
        static const int32_t kAwards[5] = {64, 65, 62, 63, 61};
        key = "UI_YouWonTournamentAward";
        award = a >= 0 && a < 5 ? Locale_GetStringIndexed("UI_SeasonBall_name_000", kAwards[a]) : "";
    } else if (b == 2) {
        key = "UI_YouWonTournamentAward";
        award = Locale_GetStringIndexed("UI_SeasonBall_name_000", static_cast<int32_t>(a + 65));
    }
    if (!key) return;
    char* out = Copy(kBuf1, key);
    Token(out, "<name>", award);
    mAs[0] = out;
}

// a picks the award; b matters only for 0, where it is the trophy's index, and 3, where 0 to 2 are
// bronze, silver and gold. An unknown a returns before "as1" is set, so nothing stale from the
// scratch buffer is shown.
void UIHighImpactMessages::SetupWonAwardMessage(long a, long b) {
    mAs[1] = nullptr;
    mImg = 0;
    char* out = kBuf1;
    switch (a) {
        case 0:
            Copy(out, "UI_YouWonTournamentAward");
            Token(out, "<name>", Locale_GetStringIndexed("UI_KC_TROPHY_0", static_cast<int32_t>(b)));
            break;
        case 1:
            Copy(out, "UI_endg_MorvaClubhouseMember");
            // Asks for the comment to follow the one now playing instead of cutting it off.
            Gaud_StartComment(28, 0, kCommentAfterCurrent);
            break;
        case 2: Copy(out, "UI_endg_MorvaAmbassador"); break;
        case 3:
            Copy(out, "UI_KC_Won_Medal");
            Token(out, "<type>", b == 0 ? Locale_GetString("UI_Bronze")
                                 : b == 1 ? Locale_GetString("UI_Silver")
                                 : b == 2 ? Locale_GetString("UI_Gold")
                                          : "INVALID");
            break;
        case 4: Copy(out, "UI_KC_Lost_Medal"); break;
        default: return;
    }
    mAs[0] = out;
}
