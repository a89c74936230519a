// The shot replay: capture, play, restore, the saved-replay user choice and the moment check.
#include "golferstate/Replay.h"
#include "course/Weather.h"

#include <cmath>
#include <cstring>
#include <new>

#include "career/UserManager.h"
#include "core/GolfAllocator.h"
#include "core/Misc.h"
#include "course/TerrainRenderer.h"
#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "game/GameNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "shot/Physics.h"
#include "shot/Wind.h"
#include "game/GameState.h"
#include "hud/GUI.h"
#include "modes/GameModeSkillz18.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "shot/SwingModel.h"

// The one moment that capture, play, restore and the taunt functions share; its valid byte decides
// whether they act on the rest of it.
REPLAY_MOMENT_t currentReplayMoment;
REPLAY_MANAGER_t* gReplayMgr = nullptr;

namespace {

// The extended block that the manager's user record points to. It is taken and freed together with
// the manager, so either both exist or neither does.
UserInfoExtended* sSeasonBuffer = nullptr;

// The tags form a chain, alignment to placement to memory class, linked by the addresses of
// locals, so all three must stay alive until Alloc returns. The result can be null and the caller
// has to test it.
void* Take(unsigned long size) {
    QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    QV::TagValuePair flag(QV::kTagPlacement, 0, &cls);
    QV::TagValuePair align(QV::kTagAlignment, 0, &flag);
    return gGolfAllocator.Alloc(size, align);
}

IGameData* Data() {
    return GameMgr()->GetGameData();
}
UserInfo* User(PlayerNumber_t player) {
    return USERMgr()->GetUserInfo(player);
}
void SaveCounters(int32_t* out) {
    for (int i = 0; i < kReplayCounters; ++i) out[i] = *gReplayMessageCounters[i];
}
void LoadCounters(const int32_t* in) {
    for (int i = 0; i < kReplayCounters; ++i) *gReplayMessageCounters[i] = in[i];
}
// Restores the player record from the moment's image.
void RestorePlayer(PlayerNumber_t player) {
    // The moment's player field is 4,352 bytes but the image only 4,344, so the copy is sized by
    // the image and the zero tail is left behind.
    Player_MC_t image;
    std::memcpy(image.bytes, currentReplayMoment.player, sizeof image.bytes);
    GetGamePlayer(player)->CopyFromMemoryCardData(&image);
}

}  // namespace

// Takes both blocks or keeps none: if one allocation fails, REPLAY_CloseModule frees the other,
// and the later functions find a null manager and do nothing.
void REPLAY_InitModule() {
    gReplayMgr = static_cast<REPLAY_MANAGER_t*>(Take(sizeof(REPLAY_MANAGER_t)));
    sSeasonBuffer = static_cast<UserInfoExtended*>(Take(sizeof(UserInfoExtended)));
    if (!gReplayMgr || !sSeasonBuffer) {
        Diag_Printf("replay: no memory for the replay manager; replays are not kept this round");
        REPLAY_CloseModule();
        return;
    }
    // The allocator returns raw memory, so the user record is constructed in place before its
    // buffer pointer is set. The remaining members are plain data and are cleared by hand.
    new (&gReplayMgr->user) UserInfo(0);
    gReplayMgr->user.mExtended = sSeasonBuffer;
    std::memset(static_cast<void*>(sSeasonBuffer), 0, sizeof *sSeasonBuffer);
    std::memset(gReplayMgr->records, 0, sizeof gReplayMgr->records);
    std::memset(gReplayMgr->counters, 0, sizeof gReplayMgr->counters);
    gReplayMgr->pending = 0;
}

void REPLAY_Record() {
    if (gReplayMgr) gReplayMgr->pending = 1;
}

// Each pointer is tested and then nulled, so this works after a half-finished init and a second
// call does nothing.
void REPLAY_CloseModule() {
    if (sSeasonBuffer) gGolfAllocator.Free(sSeasonBuffer, 0);
    sSeasonBuffer = nullptr;
    if (gReplayMgr) gGolfAllocator.Free(gReplayMgr, 0);
    gReplayMgr = nullptr;
}

void REPLAY_Init() {
    currentReplayMoment.valid = 0;
}

void REPLAY_CaptureMoment(PlayerNumber_t player, REPLAY_MOMENT_t& m) {
    GamePlayer* gp = GetGamePlayer(player);
    // A player who is not human, or whose replayWord has bit 3 set, gets no moment. Only the valid
    // byte changes; the other fields keep their old contents.
    if (!PLR_IsHumanPlayer(player) || (gp->replayWord & 8)) {
        m.valid = 0;
        return;
    }
    // A number drawn from stream 0 becomes that stream's new seed. The live shot therefore runs
    // from a known start, which REPLAY_Play can set again from the moment.
    const uint32_t seed = Misc_RandFunc(static_cast<eRandomType>(0));
    gg.shotSeed = static_cast<int32_t>(seed);
    Misc_SetSeedFunc(static_cast<eRandomType>(0), static_cast<int32_t>(seed));
    m.seed = seed;

    Player_MC_t image{};  // the bytes the image leaves unwritten are zero, so equal shots give equal moments
    gp->CopyToMemoryCardData(&image);
    std::memset(m.player, 0, sizeof m.player);
    std::memcpy(m.player, image.bytes, sizeof image.bytes);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&m);
    // A golfer number above 60 also stores the user's name. The field is cleared first so nothing
    // of an older name remains, and a name of 32 characters fills it with no terminator.
    if (bytes[kReplayGolferOffset] > 60) {
        UserInfo* user = User(player);
        char* name = user ? user->GetUserName() : nullptr;
        std::memset(bytes + kReplayUserNameOffset, 0, 32);
        if (name) std::memcpy(bytes + kReplayUserNameOffset, name, strnlen(name, 32));
    }

    IGameData* data = Data();
    m.course = data->GetCurrentCourse();
    m.hole = static_cast<int16_t>(data->GetCurrentHole());
    // In the replay game mode the moment keeps the mode it already holds.
    if (!SW_IsReplayGameMode()) m.mode = GameMgr()->DEPRECATED_GetGameModeID();
    m.specialCourse =
        (gg.specialCourse[0] || gg.specialCourse[1] || GLOBALS_GetOptionFlag(OPTION_CUSTOM_COURSE)) ? 1 : 0;
    m.proofing = static_cast<uint8_t>(data->GetKorvoProofingLevel());
    const int32_t holeIndex = data->GetCurrentHoleIndex();
    // A hole index outside 0 to 17 would read past the strokes array, so it stores 0.
    m.strokes = static_cast<int16_t>(holeIndex >= 0 && holeIndex < 18 ? gp->hole.strokes[holeIndex] : 0);
    m.tee = static_cast<uint8_t>(gg.teeColour[player]);
    GameModeBase* mode = GameMgr()->GetGameMode();
    m.flag = static_cast<uint8_t>(mode ? mode->CurrentHoleFlagIndex() : 0);
    m.windDirection = static_cast<int16_t>(physicsWindDirection);
    m.windSpeed = physicsWindSpeed;
    // Kept as a whole number of hundredths: an intensity of 0.25 is stored as 25.
    m.weather = static_cast<int16_t>(F2I32(100.0f * WE_gWeatherMgr.fRainIntensity));
    m.greenSpeed = gCurGreenSpeed;
    m.fairwaySpeed = gCurFairwaySpeed;
    m.roughLength = gCurRoughLength;
    m.treeDensity = gCurTreeDensity;
    m.sandSpeed = gCurSandSpeed;
    m.greenBounceOffset = gCurGreenBounceOffset;
    m.fairwayBounceOffset = gCurFairwayBounceOffset;
    m.greenHardness = gCurGreenHardness;
    // Setting 2 is stored as 4; every other value goes in unchanged.
    m.courseSetting = static_cast<int16_t>(gg.courseSetting == 2 ? 4 : gg.courseSetting);
    m.timeOfDay[0] = gg.timeOfDayHour;
    m.timeOfDay[1] = gg.timeOfDayMinute;
    m.season = static_cast<uint8_t>(GLOBALS_GetSeason());
    m.expert = gg.expertMode;
    m.ringScale = GameModeSkillz18::m_ringScale;
    // Zero until REPLAY_SaveSpin fills them in, which has to happen after the capture because it
    // needs a valid moment and this would wipe earlier values.
    m.spin1 = 0.0f;
    m.spin2 = 0.0f;
    m.ballFlags = gp->shot.ball.flags;
    // Frame zero for REPLAY_RecordTauntWind, which indexes its arrays by the distance from here.
    m.captureFrame = static_cast<uint32_t>(GM_FrameCounter());
    m.valid = 1;
}

namespace {
bool HaveManager(const char* op) {
    if (gReplayMgr) return true;
    Diag_Printf("replay %s: there is no replay manager this round; nothing done", op);
    return false;
}
}  // namespace

// Refused while a replay runs, since the replayed shot would otherwise overwrite the moment being
// played. The manager's copies are made even if the capture marks the moment invalid; play and
// restore then ignore them.
void REPLAY_Save(PlayerNumber_t player) {
    if (gg.replaying || !HaveManager("save")) return;
    REPLAY_CaptureMoment(player, currentReplayMoment);
    gReplayMgr->user.CopyUserInfo(User(player), 0);
    std::memcpy(gReplayMgr->records, gg.records, sizeof gReplayMgr->records);
    SaveCounters(gReplayMgr->counters);
    gg.replaying = 0;
}

void REPLAY_SaveSpin(PlayerNumber_t, float a, float b) {
    if (!currentReplayMoment.valid) return;
    currentReplayMoment.spin1 = a;
    currentReplayMoment.spin2 = b;
}

void REPLAY_Play(PlayerNumber_t player) {
    if (!currentReplayMoment.valid || !HaveManager("play")) return;
    if (CutawayMgr* cut = CutawayMgr::GetSingletonPtr()) cut->CancelBallFlight(0, player);
    Misc_SetSeedFunc(static_cast<eRandomType>(0),
                     static_cast<int32_t>(static_cast<uint32_t>(currentReplayMoment.seed)));
    GamePlayer* gp = GetGamePlayer(player);
    // RestorePlayer overwrites the player record, so the pre-shot ball position and the two replay
    // values are held aside here and put back afterwards.
    float preShot[4];
    gp->GetPreShotBallPosition(preShot);
    const int32_t word = gp->replayWord;
    const float value = gp->replayValue;
    RestorePlayer(player);
    gp->SetPreShotBallPosition(preShot);
    // Sets bit 0 and keeps the other bits as they were before the restore.
    gp->replayWord = word | 1;
    gp->replayValue = value;
    GetGamePlayer(player)->swingInitialised = 0;
    std::memcpy(gg.records, gReplayMgr->records, sizeof gg.records);
    if (UserInfo* user = User(player)) user->CopyUserInfo(gReplayMgr->user, 0);
    // Frame zero of the playback, matching captureFrame of the live shot, so both count taunt
    // frames from their own start.
    currentReplayMoment.replayStartFrame = static_cast<uint32_t>(GM_FrameCounter());
    LoadCounters(gReplayMgr->counters);
    gg.replaying = 1;
}

// Ends only the replaying state; the player, user, records and counters are put back by
// REPLAY_Restore.
void REPLAY_Stop() {
    gg.replaying = 0;
}

// Puts back the same data as REPLAY_Play, but neither reseeds the random stream nor holds any
// player values aside, and it leaves gg.replaying alone.
void REPLAY_Restore(PlayerNumber_t player) {
    if (!currentReplayMoment.valid || !HaveManager("restore")) return;
    RestorePlayer(player);
    if (UserInfo* user = User(player)) user->CopyUserInfo(gReplayMgr->user, 0);
    std::memcpy(gg.records, gReplayMgr->records, sizeof gg.records);
    LoadCounters(gReplayMgr->counters);
    GetGamePlayer(player)->swingInitialised = 0;
    Ter_StopCrowdApplauseAnimation(1);
}

bool REPLAY_CheckMoment(const REPLAY_MOMENT_t& m) {
    bool ok = true;
    // Reports and carries on, so one pass names every bad field instead of stopping at the first.
    auto bad = [&ok](const char* field, long long value) {
        Diag_Printf("replay moment: %s %lld is out of range; the moment is refused", field, value);
        ok = false;
    };
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&m);
    const uint32_t golfer = bytes[kReplayGolferOffset];
    // Read as unsigned, so a stored negative number becomes a huge one and fails the upper bound
    // too.
    const uint32_t controller = LoadBig<uint32_t>(bytes + kReplayControllerOffset);
    if (m.valid > 1) bad("valid", m.valid);
    if (golfer > 68) bad("golfer", golfer);
    if (controller > 9) bad("controller", controller);
    if (m.tee > 3) bad("tee", m.tee);
    if (m.flag > 3) bad("flag", m.flag);
    if (m.hole < 0 || m.hole > 17) bad("hole", m.hole);
    if (m.windDirection < 0 || m.windDirection > 7) bad("wind_direction", m.windDirection);
    if (m.season > 3) bad("season", m.season);
    const int32_t course = m.course;
    // With no course table loaded, only a negative course can be refused.
    if (course < 0 || (gCourseTable && course >= CourseTable::numCourses())) bad("course", course);
    struct F {
        const char* name;
        float v;
    } floats[] = {{"spin1", m.spin1},
                  {"spin2", m.spin2},
                  {"green_speed", m.greenSpeed},
                  {"fairway_speed", m.fairwaySpeed},
                  {"rough_length", m.roughLength},
                  {"tree_density", m.treeDensity},
                  {"sand_speed", m.sandSpeed},
                  {"green_bounce_offset", m.greenBounceOffset},
                  {"fairway_bounce_offset", m.fairwayBounceOffset},
                  {"wind_speed", m.windSpeed},
                  {"green_hardness", m.greenHardness},
                  {"ring_scale", m.ringScale}};
    for (const F& f : floats)
        if (!std::isfinite(f.v)) {
            Diag_Printf("replay moment: %s is not a finite number; the moment is refused", f.name);
            ok = false;
        }
    // Stops at the first bad frame, so a damaged array prints one line and not up to 500.
    for (int i = 0; i < kReplayTauntFrames; ++i)
        if (!std::isfinite(static_cast<float>(m.tauntA[i])) ||
            !std::isfinite(static_cast<float>(m.tauntB[i]))) {
            Diag_Printf("replay moment: taunt %d is not a finite number; the moment is refused", i);
            ok = false;
            break;
        }
    return ok;
}

// Sets up a one-player round for the moment. Golfer 63 with a matching stored user becomes golfer
// 61 under that name; golfer 12 stays 12 and plays as a guest.
void REPLAY_ChooseUser() {
    REPLAY_MOMENT_t& m = currentReplayMoment;
    // Clearing valid makes a later play or restore of the refused moment do nothing.
    if (!REPLAY_CheckMoment(m)) {
        m.valid = 0;
        return;
    }
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&m);
    UserManager* users = USERMgr();
    int32_t golfer = bytes[kReplayGolferOffset];
    const char* userName = nullptr;
    if (golfer > 60) {
        const char* wanted = reinterpret_cast<const char*>(bytes + kReplayUserNameOffset);
        // Remembers the first valid slot as the fallback when no name matches; with no valid user
        // at all, the golfer becomes 0 and plays as a guest.
        int32_t found = -1, first = -1;
        for (int32_t slot = 0; slot < UserManager::kNumSlots; ++slot) {
            UserInfo* u = users->GetUserInfoSlot(slot, 1);
            if (!u || !u->mValid) continue;
            if (first < 0) first = slot;
            // Compared within the moment's 32 bytes: its name need not be terminated.
            if (strncasecmp(u->GetUserName(), wanted, 32) == 0) {
                found = slot;
                break;
            }
        }
        if (found >= 0) {
            users->PutLoadedUserIntoSlot(0, found);
            userName = wanted;
            golfer = 61;
        } else if (first >= 0) {
            users->PutLoadedUserIntoSlot(0, first);
            userName = users->GetUserInfoSlot(first, 1)->GetUserName();
            golfer = 61;
        } else {
            golfer = 0;
        }
    }
    GLOBALS_setPlayers(golfer, 0);
    RoundPlayers& round = users->GetRoundPlayers();
    round.SetNumPlayers(1);
    SingleRoundPlayer* rp = round.GetSingleRoundPlayer(0);
    rp->SetPlayerIndex(0);
    if (userName) {
        // The name may come straight from the moment without a terminator, so up to 32 bytes go
        // into 33 zeroed ones.
        char name[33] = {};
        std::memcpy(name, userName, strnlen(userName, 32));
        rp->SetUserName(name);
    } else {
        rp->mIsGuest = 1;
    }
    users->RepointUserInfoPointersForRound(0);
}

bool REPLAY_PlayTauntWind(float* a, float* b) {
    if (!gg.replaying) return false;
    *a = *b = 0.0f;
    const REPLAY_MOMENT_t& m = currentReplayMoment;
    if (!m.valid) return true;
    // Unsigned subtraction: with a start of 1000, counter 1012 gives frame 12, while 999 wraps to
    // 4294967295, fails the range test and leaves both sums at zero.
    const uint32_t frame =
        static_cast<uint32_t>(GM_FrameCounter()) - static_cast<uint32_t>(m.replayStartFrame);
    if (frame < static_cast<uint32_t>(kReplayTauntFrames)) {
        *a = m.tauntA[frame];
        *b = m.tauntB[frame];
    }
    return true;
}

bool REPLAY_RecordTauntWind(float a, float b) {
    REPLAY_MOMENT_t& m = currentReplayMoment;
    if (gg.replaying || !m.valid) return true;
    const uint32_t frame = static_cast<uint32_t>(GM_FrameCounter()) - static_cast<uint32_t>(m.captureFrame);
    // Frame 499 is the last one kept. Refusing the live taunt from frame 500 on matches the zeros
    // that playback gives there, so both flights see the same wind.
    if (frame >= static_cast<uint32_t>(kReplayTauntFrames)) return false;
    m.tauntA[frame] = a;
    m.tauntB[frame] = b;
    return true;
}

namespace {
// Two slots of the replay moment's record name no message queue; they are kept here.
int32_t trackingLegendsQued, caddieTipQued;
}  // namespace
// The manager stores counts by position in this table, and saving and loading both walk it, so its
// length must stay equal to kReplayCounters. Entries 14 and 15 are the two local counters.
int32_t* const gReplayMessageCounters[20] = {
    &recordsQued,      &bonusShotQued,      &bonusHoleQued,       &bonusGameQued,
    &trophyQued,       &unlockQued,         &golferQued,          &golferZQQued,
    &movieQued,        &trackingKorvoQued,  &scenariosQued,       &allTimeVkaRecordsQued,
    &statsLeadersQued, &realTimeEventsQued, &trackingLegendsQued, &caddieTipQued,
    &specialsQued,     &specialsCustomQued, &miniGameQued,        &miniGamePromptQued,
};
