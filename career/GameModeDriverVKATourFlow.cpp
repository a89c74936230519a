// The tour driver's season flow: starting an event on a calendar day (simulating every event skipped),
// preparing each round (course, tees, pins, the field, guests and computer opponents, the bracket),
// playing holes beside the simulated field, the cut, playoffs, the end of a round and of a tournament
// (prizes, development points, bracket, awards), and advancing event by event and season by season.
#include <cstdio>
#include <cstring>

#include "career/EventProfile.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FEManager.h"
#include "createplayer/FETextureMgr.h"
#include "createplayer/LogoDesign.h"
#include "frontend/UICalendar.h"
#include "hud/GUI.h"
#include "savegame/AutoSaveInfo.h"
#include "career/GameEarnings.h"
#include "career/GameModeDriverVKATour.h"
#include "career/GolferBonus.h"
#include "career/MidRoundSave.h"
#include "career/SeasonInfo.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "core/Misc.h"
#include "core/sfstring.h"
#include "course/CrACSliderMgr.h"
#include "frontend/FE_Options.h"
#include "frontend/StatsRows.h"
#include "game/CourseTable.h"
#include "game/GameCoreLinks.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GamePlayer.h"
#include "hud/GUI.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "shot/Physics.h"
#include "ui/UIModule.h"

// Null by default, and AdvanceEvent and AdvanceSeason both test it before calling.
GameModeDriverVKATour::SeasonObserver GameModeDriverVKATour::s_seasonObserver = nullptr;

namespace {

SeasonInfo* Season0() { return VkaTour_Season(0); }
IGameData& Game() { return *GameMgr()->GetGameData(); }

// Keeps the count within 0-3, because the callers use it as a loop limit over player slots 1-3 and
// the three guest counter records.
int32_t Guests(SeasonInfo* season) {
    const int32_t n = season ? season->GetNumGuests() : 0;
    return n < 0 ? 0 : (n > 3 ? 3 : n);
}

VkaTourSim_CurrentTournament_t* Field(PlayerNumber_t player) { return VkaTour_CurrentTournament(VkaTour_Season(player)); }

// Answers false when there is no field or the entrant is out of range, so callers may ask before a
// tournament has been set up.
bool EntrantCut(PlayerNumber_t player, int32_t entrant) {
    const VkaTourSim_CurrentTournament_t* t = Field(player);
    return t && entrant >= 0 && entrant < kVkaMaxEntrants && t->entrants[entrant].IsCut();
}

// Raised after scores or cuts change. Code that reads ranks calls CalcScoreRankingsIfDirty first,
// and a change without this flag could leave it working from the old order.
void MarkDirty() {
    if (gVKA_Simulation) gVKA_Simulation->mRankingsDirty = 1;
}

// Withdraws or eliminates an entrant: cut, its consecutive cuts reset, the leaderboard dirty.
void CutEntrant(SeasonInfo* season, int32_t entrant) {
    VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    if (!t) return;
    // The entrant is not range-checked here. Callers pass 0 for the user or an index limited by
    // Guests.
    t->entrants[entrant].SetCut(true);
    if (GM_Vka_StatCounts* c = VkaTour_StatCounts(season, t->entrants[entrant].GetGolferID())) c->consecutiveCuts = 0;
    MarkDirty();
}

// The output must hold 16 bytes. It is cleared first and then takes at most 16 characters, so a
// name of exactly 16 has no terminator and readers have to limit their copy, as GetChamp does.
void WinnerName(const VKATourSeason_EventData* d, char* out16) {
    const Golfer_t golfer = d->bracketGolfers[GM_VkaTourSim_GetBracketWinnerPosition(d->bracketBits.get())];
    std::memset(out16, 0, 16);
    if (const GolferData_t* g = FE_spGetGolfer(golfer)) std::memcpy(out16, g->lastName, strnlen(g->lastName, 16));
}

// Bracket position of the user (Golfer_t 61) in a bracket round; -1 when not in it.
int32_t UserTierPosition(int32_t event, int32_t round) { return vkaModeDriver.GetGolferTierPosition(event, round, 61); }

// Sets the result bit of the user's match at a bracket position: the user's side when won, else the other.
void SetUserMatchBit(VKATourSeason_EventData* d, int32_t position, bool won) {
    // Positions 2k and 2k+1 share result bit k. For the user at position 5, a win sets bit 2 and a
    // loss clears it; at position 4 it is the reverse.
    const int32_t bit = position / 2;
    const bool userSide = (position & 1) != 0;
    const bool value = won ? userSide : !userSide;
    uint16_t bits = d->bracketBits.get();
    bits = static_cast<uint16_t>(value ? bits | (1u << bit) : bits & ~(1u << bit));
    d->bracketBits = bits;
    // Bit 14 is the final, so the winner is known once it is written. The name look-up reads the
    // bits from the record, which is why they are stored first.
    if (16 + bit == 30) WinnerName(d, d->champName);
}

// Gives the last round in which the golfer still holds a position, or -1 if he is not in the
// bracket at all. Callers turn it into a finish with 5 minus this value.
int32_t LastBracketRound(int32_t event, int32_t golfer) {
    int32_t last = -1;
    for (int32_t r = 0; r < 4; ++r)
        if (vkaModeDriver.GetGolferTierPosition(event, r, golfer) >= 0) last = r;
    return last;
}

}  // namespace

// ---- the selected event and its start -------------------------------------------------------------------------

bool GameModeDriverVKATour::IsMatchPlayEvent(int32_t event) {
    const VkaTournament_t* t = GetTournament(event);
    return t && t->mode == 1;
}

int32_t GameModeDriverVKATour::UserFinish(PlayerNumber_t player) {
    SeasonInfo* season = VkaTour_Season(player);
    const int32_t event = season ? season->GetEventID() : 0;
    if (IsMatchPlayEvent(event)) {
        const VKATourSeason_EventData* d = VkaTour_EventData(season, event);
        if (d && d->bracketGolfers[GM_VkaTourSim_GetBracketWinnerPosition(d->bracketBits.get())] == 61) return 1;
        // Losing the final gives 5 - 3 = 2 and losing in the first round gives 5 - 0 = 5. A user
        // who is not in the bracket gets 6.
        return 5 - LastBracketRound(event, 61);
    }
    if (!gVKA_Simulation) return 0;
    // The order must be current before a rank is read from it. The user is entrant 0.
    CalcScoreRankingsIfDirty(player);
    return GM_VkaTourSim_GetScoreRankFromEntrantID(player, 0);
}

void GameModeDriverVKATour::SelectEvent(int32_t event) {
    SeasonInfo* season = Season0();
    if (season && season->GetEventIDInitialized()) {
        const int32_t current = season->GetEventID();
        // Refuses an event already passed, and one that the schedule does not hold this season at
        // the user's level: in that case the search from it lands on a different event or on -1.
        if (event < current || GetEventOnOrAfter(event) != event) {
            Diag_Printf("tour: event %d cannot be selected (the season is at event %d); nothing is simulated", event,
                        current);
            return;
        }
    }
    // With finishLast at 0 the earlier events are simulated and the chosen one is left current,
    // ready to be played.
    SkipToEvent(event, 0, 0);
}

void GameModeDriverVKATour::StartEvent() {
    m_currentEvent = m_selectedEvent;
    SeasonInfo* season = Season0();
    UserInfo* profile = GetUserInfo(0);
    FE_SetNumPlayers((season ? Guests(season) : 0) + 1);
    FE_SetCPUPlayer(0, 0);
    // The profile that plays the season is in the game, as the guests' are below: without it the save
    // after the round would not store the season's settings and results.
    GM_PutLoadedProfileInGame();
    const int32_t type = profile ? profile->GetGolferType() : 61;
    // Types of 61 and above all become 61, the number by which the bracket code recognises the
    // user.
    gg.golfer[0] = static_cast<Golfer_t>(type < 61 ? type : 61);
    int32_t event = -1, day = 0;
    if (GetEventByDate(GetSelectedEventDate(), &event, &day)) SelectEvent(event);
    if (!season) return;
    // Read after the selection above, since SelectEvent may have simulated several events and
    // moved the season forward.
    const int32_t e = season->GetEventID();
    const VkaTournament_t* t = GetTournament(e);
    if (t && t->mode != 23 && t->mode != 24) GameMgr()->CreateGameMode(t->mode);
    Game().SetSpecials(0);
    Game().SetHandicapped(0);
    Game().SetMulliganType(0);
    Game().SetReactiveKorvoProofing(0);
    // The starting ranking has to exist before the bracket below is filled, because its seeds are
    // the top-ranked golfers.
    if (StartingFresh() && !m_fantasyPointsRace) InitVKARankings();
    VKATourSeason_EventData* d = VkaTour_EventData(season, e);
    // Draws the bracket once per event. Bit 15 marks it as drawn, so starting the event again
    // before the first round is finished keeps the same opponents.
    if (t && t->mode == 1 && d && season->GetRound() == 0 && !(d->bracketBits.get() & 0x8000u)) {
        // Gives the rank placed at each first-round position. Neighbours meet, so positions 0 and
        // 1 pair ranks 0 and 8, and positions 14 and 15 pair ranks 9 and 1. Ranks 0 and 1 sit in
        // opposite halves and can meet no earlier than the final.
        static constexpr int32_t kRankToTier[16] = {0, 8, 12, 4, 6, 14, 10, 2, 3, 11, 15, 7, 5, 13, 9, 1};
        Golfer_t seeds[16];
        if (season->GetCurrentVKALevel() == 0) GM_VkaTourSim_EnterTopRankedFantasyGolfers(seeds, 16, 0);
        else GM_VkaTourSim_EnterTopRankedLicensedGolfers(seeds, 16, 0);
        for (int32_t k = 0; k < 16; ++k) d->bracketGolfers[k] = static_cast<int8_t>(seeds[kRankToTier[k]]);
        // The random low 15 bits decide all 15 matches in advance. The user's own matches are
        // rewritten as they are played or simulated.
        d->bracketBits = static_cast<uint16_t>((Misc_RandFunc(RANDOM_GAME) & 0xFFFFu) | 0x8000u);
        std::memset(d->champName, 0, sizeof d->champName);
    }
    // Must follow the draw, because the match-play opponent is read from the bracket.
    SetupGuestAndAIPlayers();
    // Records the sponsor of each equipped slot as play starts. EndGame pays the sponsor bonuses
    // from this list, not from what is equipped at the end of the round.
    for (int32_t slot = 0; slot < 54; ++slot)
        m_wornSponsors[slot] = static_cast<int16_t>(
            FE_CrAPDBMgr()->GetSponsorFromAssetID(static_cast<int>(FE_CrAPDBMgr()->GetEquippedAsset(static_cast<short>(slot)))));
    PrepareForTeeOff();
}

void GameModeDriverVKATour::PrepareForTeeOff() {
    SeasonInfo* season = Season0();
    if (UserInfo* profile = GetUserInfo(0)) {
        gg.options.playerSwingStyle[0] = static_cast<SWING_STYLE_e>(profile->mSwingMechanic);
        gg.options.playerPuttStyle[0] = static_cast<PUTT_STYLE_e>(profile->mPuttMechanic);
    }
    // Clears the win details and the end-of-tournament flag left by an earlier round; otherwise
    // old results could trigger movies or development points.
    m_winInfo = {};
    SetEndOfTournament(0);
    for (int32_t p = 1; p < 4; ++p)
        if (EntrantCut(0, p)) GetGamePlayer(p)->flagBytes[kFlagTournament] = 1;
    if (!season) return;
    const int32_t e = season->GetEventID();
    const int32_t t = GetVkaTourTournament(e);
    if (t == 0) return;
    const int32_t round = season->GetRound();
    // SetTournament reads this round to choose the tees and the course, so it has to be set first.
    Game().currentRound = round;
    Game().roundsInEvent = GetRounds(e);
    // The event's number is one-based with 0 already excluded, and SetTournament takes a table
    // index.
    SetTournament(t - 1);
    GM_VkaTourSim_SetUserQuit(0, 0);
    const VkaTournament_t* tm = GetTournament(e);
    VKATourSeason_EventData* d = VkaTour_EventData(season, e);
    if (tm && d) {
        // The low score for the computer field is worked out first and then handed to the round
        // simulation as its target.
        const int32_t low = GM_VkaTourSim_ComputeAILowScoreForRound(0, t - 1, round, tm->defaultLowScore.get(), 0, 5);
        GM_VkaTourSim_SimRound(0, d, round, tm->minField.get(), tm->maxField.get(), tm->cutRank.get(), low,
                               kSimRound_FieldWithUser | kSimRound_TeeOffPrep, 0);
        // The draw may have this match going against the user. The bit is turned to the user's
        // side while the round is played, and EndGame replaces it with the real result.
        if (tm->mode == 1 && round < 4) {
            const int32_t p = UserTierPosition(e, round);
            if (p >= 0) SetUserMatchBit(d, p, true);
        }
    }
    UserManager* users = USERMgr();
    UserInfo* current = users ? users->GetCurrentUserInfo() : nullptr;
    const MIDROUND_SAVE_t* save = users ? users->GetMidRoundSave() : nullptr;
    // A mid-round save that belongs to this user and is not yet applied means a round is being
    // resumed. The counters are then left alone instead of being restarted.
    const bool resuming = current && save && current->OwnsMidRoundSave() && !save->applied;
    if (!resuming) {
        const int32_t guests = Guests(season);
        for (int32_t w = 0; w <= guests; ++w) {
            GM_Vka_StatCounts& c = w == 0 ? m_userRoundCounts : m_guestRoundCounts[w - 1];
            c = GM_Vka_StatCounts{};
            // The round is counted up front, and the event just in round 0. A four-round
            // tournament committed round by round therefore adds 4 rounds and 1 event.
            c.rounds = 1;
            if (round == 0) c.events = 1;
        }
    }
    if (GameModeBase* mode = GameMgr()->GetGameMode()) mode->SelectHoleSet(1);
}

// Takes the zero-based table index and sets up tees, course, pins, time of year and green
// conditions. The game's currentRound must already be set.
void GameModeDriverVKATour::SetTournament(int32_t index) {
    SeasonInfo* season = Season0();
    if (!season || index < 0 || index >= VkaData::kNumTournaments) return;
    const VkaTournament_t& t = m_VkaData.tournaments[index];
    int32_t round = Game().currentRound;
    if (round < 0 || round > 3) round = 0;
    for (int32_t p = 0; p < 4; ++p) gg.teeColour[p] = t.perRound[round].tee;
    const int32_t e = season->GetEventID();
    const int32_t course =
        CourseTable::getCourseIndex(GetCourseByEventSeasonRound(GetEventInfo(e), GetCurrentSeason(), round));
    Game().SetCurrentCourse(course);
    int32_t sr = season->GetRound();
    if (sr < 0 || sr > 3) sr = 0;
    // The data numbers pins from 1 and the game from 0, so a stored 2 becomes index 1. The same
    // pin index goes to every hole of the round.
    const int32_t pin = static_cast<int32_t>(m_VkaData.tournaments[index].perRound[sr].pin) - 1;
    gg.pin = static_cast<int8_t>(pin);
    for (int32_t h = 0; h < kRoundHoles; ++h) Game().SetFlagPositionIndex(h, pin);
    const CalDate start = GetStartDate(e, GetCurrentSeason());
    // Stays 3 for December to February and also when no start date is known. March to May give 0,
    // June to August 2 and September to November 1, so the values do not follow calendar order.
    int32_t yearSeason = 3;
    if (start != 0xFFFF && start != 0) {
        const uint32_t month = CalDate_GetMonth(start);
        if (month >= 3 && month <= 5) yearSeason = 0;
        else if (month >= 6 && month <= 8) yearSeason = 2;
        else if (month >= 9 && month <= 11) yearSeason = 1;
    }
    gg.options.season = yearSeason;
    gg.timeOfDayHour = 12;
    gg.timeOfDayMinute = 0;
    // The keep flags accompany the season and the noon start chosen just above.
    gg.gameFlags |= kGameFlagKeepSeason | kGameFlagKeepTimeOfDay;
    Physics_SetGreenSpeedPercent(gg.options.greenSpeed);
    Physics_SetGreenHardnessPercent(gg.options.greenHardness);
}

void GameModeDriverVKATour::StartGamePreData() {
    SeasonInfo* season = Season0();
    // The round count follows the season's settings and tour level, so it is taken afresh before
    // the game data is built.
    Game().roundsInEvent = GetRounds(season ? season->GetEventID() : 0);
    const int32_t guests = Guests(season);
    for (int32_t g = 1; g <= guests; ++g)
        if (EntrantCut(0, g)) GetGamePlayer(g)->flagBytes[kFlagTournament] = 1;
}

void GameModeDriverVKATour::PostHoleLoadInit() { GM_VkaTourSim_AdvanceField(0); }

// ---- holes, playoffs and the end of a round -------------------------------------------------------------------

void GameModeDriverVKATour::EndHole() {
    SeasonInfo* season = Season0();
    // Playoff holes are left out of the round counters and hole totals, so extra holes do not
    // distort the round's statistics.
    if (!Game().IsPlayoffMode()) {
        const int32_t guests = Guests(season);
        for (int32_t w = 0; w <= guests; ++w) {
            UpdateUserOrGuestStats(0, w);
            // Turns the zero-based index into a count: after index 17 it is 18.
            // CheckAdvanceTournament adds up that many hole scores.
            if (gVKA_Simulation) gVKA_Simulation->mHoleCards[w].holesPlayed = Game().currentHoleIndex + 1;
        }
        MarkDirty();
    }
    if (GameModeBase* mode = GameMgr()->GetGameMode()) mode->EndHole();
    // GoToPlayoff passes match play on to the game mode, so on a level score the mode decides what
    // follows.
    if (season && IsMatchPlayEvent(season->GetEventID()) &&
        GetGamePlayer(0)->hole.gameScore == GetGamePlayer(1)->hole.gameScore)
        GoToPlayoff(0);
}

bool GameModeDriverVKATour::GameFinished(uint8_t flag) {
    SeasonInfo* season = Season0();
    GameModeBase* mode = GameMgr()->GetGameMode();
    if (season && IsMatchPlayEvent(season->GetEventID())) return mode ? mode->GameFinished(flag) : false;
    if (Game().IsPlayoffMode()) {
        // The playoff standings are brought up to date first, because GoToPlayoff counts who is
        // still in. The game ends when no further playoff hole is set up.
        GM_VkaTourSim_UpdatePlayoffs(0, Game().currentHoleIndex);
        return !GoToPlayoff(flag);
    }
    // A selected hole still ahead means the round goes on. Checking the selection also handles
    // rounds that do not use all holes.
    for (int32_t h = Game().currentHoleIndex + 1; h < kRoundHoles; ++h)
        if (Game().IsHoleSelected(h)) return false;
    // The round index is zero-based, so round 2 of 4 gives 3 < 4 and the round ends without
    // looking for a playoff.
    if (season && season->GetRound() + 1 < GetRounds(season->GetEventID())) return true;
    // Marks the entrants in the playoff, which GoToPlayoff counts next. Asking whether the game is
    // finished can therefore start a playoff as a side effect.
    GM_VkaTourSim_InitPlayoff(0);
    return !GoToPlayoff(flag);
}

bool GameModeDriverVKATour::GoToPlayoff(uint8_t flag) {
    SeasonInfo* season = Season0();
    GameModeBase* mode = GameMgr()->GetGameMode();
    if (season && IsMatchPlayEvent(season->GetEventID())) return mode ? mode->GoToPlayoff(flag) : false;
    if (!gVKA_Simulation) return false;
    const int32_t n = GM_VkaTourSim_GetNumEntrants(0);
    const int32_t guests = Guests(season);
    int32_t count = 0;
    bool ours = false;
    for (int32_t e = 0; e < n; ++e)
        if (gVKA_Simulation->mHoleCards[e].inPlayoff) {
            ++count;
            // The user and guests occupy the first entrant numbers, 0 up to the guest count, so
            // higher numbers need no check.
            ours = ours || (e <= guests && GM_VkaTourSim_IsEntrantUserOrGuest(0, e));
        }
    // A playoff is played when at least two are tied and one of them is the user or a guest. For a
    // tie among computer golfers, EndTournament still calls the winner simulation.
    if (count < 2 || !ours) return false;
    Game().playoffMode = 1;
    // Clears the strokes and the first counter of all four players on every hole, so the playoff
    // hole starts from zero and not from the round's earlier score there.
    for (int32_t p = 0; p < 4; ++p) {
        GamePlayer* gp = GetGamePlayer(p);
        for (int32_t h = 0; h < kRoundHoles; ++h) {
            gp->hole.strokes[h] = 0;
            gp->hole.counters[0][h] = 0;
        }
    }
    // The index moves on before it is used. After 17 it would become 18 and returns to 15, so a
    // long playoff repeats indexes 15, 16 and 17.
    if (++m_playoffHole >= 18) m_playoffHole = 15;
    if (mode) mode->SelectHoleSet(0);
    // Leaves exactly one hole selected, so each playoff hole needs another pass through
    // GoToPlayoff.
    for (int32_t h = 0; h < kRoundHoles; ++h) Game().SetHoleAsSelected(h, h == m_playoffHole ? 1 : 0);
    Game().currentHoleIndex = m_playoffHole;
    Game().currentHole = Game().roundHole[m_playoffHole];
    if (Game().HasCourseKind()) Game().currentCourse = Game().roundCourse[m_playoffHole];
    Game().fullRoundBeforePlayoff = 1;
    GUI_QueUIMessageMessage(14, 0, 0, 0);
    return true;
}

void GameModeDriverVKATour::EndGame() {
    SeasonInfo* season = Season0();
    if (!season || !season->Own()) return;
    const int32_t e = season->GetEventID();
    const int32_t r = season->GetRound();
    VKATourSeason_EventData* d = VkaTour_EventData(season, e);
    // An event counts as entered when its first round ends. The check stops the 16-bit counter at
    // 65535 instead of letting it wrap to 0.
    if (r == 0) {
        const uint16_t n = VkaTour_UserStat(season, kUserStatEventsEntered);
        if (n < 0xFFFF) VkaTour_SetUserStat(season, kUserStatEventsEntered, static_cast<uint16_t>(n + 1));
    }
    const bool match = IsMatchPlayEvent(e);
    bool lost = false, won = false;
    if (match) {
        // The higher match score wins, and a level score counts as not won.
        won = GetGamePlayer(0)->hole.gameScore > GetGamePlayer(1)->hole.gameScore;
        const int32_t p = r < 4 ? UserTierPosition(e, r) : -1;
        if (p >= 0 && d) SetUserMatchBit(d, p, won);
        // A lost match eliminates the user whatever rounds remain, and `lost` sends the flow to
        // EndTournament below.
        if (!won) {
            lost = true;
            CutEntrant(season, 0);
            if (GM_Vka_StatCounts* c = VkaTour_StatCounts(season, kVkaGolferUser)) c->consecutiveCuts = 0;
            if (d) d->resultState = 1;
        }
        if (d) d->userScoreToPar = 0;
    } else {
        const VkaTournament_t* tm = GetTournament(e);
        const int32_t level = season->GetCurrentVKALevel();
        // Level 0 and the four events 44, 46, 48 and 50 have no cut after the second round.
        const bool exempt = level == 0 || e == 44 || e == 46 || e == 48 || e == 50;
        // Round index 1 is the second round. A tournament shortened below four rounds by the
        // season's settings has no cut here.
        if (r == 1 && GetRounds(e) >= 4 && !exempt && tm) {
            GM_VkaTourSim_CutBadGolfers(0, tm->cutRank.get());
            const bool userCut = EntrantCut(0, 0);
            if (userCut && d) d->resultState = 1;
            // The message carries 1 when the user stays in the field and 0 when he is cut.
            GUI_QueUIMessageMessage(25, userCut ? 0 : 1, 0, 0);
        }
        if (d && gVKA_Simulation) d->champScore = GM_VkaTourSim_GetTotalScoreFromEntrantID(0, 0, 1);
    }
    if (UserInfo* profile = USERMgr() ? USERMgr()->GetCurrentUserInfo() : nullptr) {
        int32_t sum = 0;
        for (int32_t s = 0; s < UserInfoSponsorships::kNumSponsorships; ++s) {
            const SponsorshipInfo_t* info = profile->GetSponsorshipInfo(static_cast<unsigned long>(s));
            if (!info || !info->held) continue;
            int32_t worn = 0;
            for (int16_t w : m_wornSponsors) worn += w == info->sponsor ? 1 : 0;
            // A held sponsorship pays per worn item: three slots with the same sponsor and a bonus
            // of 200 add 600.
            sum += worn * GM_VkaTour_GetSponsorshipCashBonusPerRound(info->sponsor);
        }
        // Nothing is awarded for a sum of 0, so a round without sponsors makes no entry in the
        // earnings.
        if (sum != 0) {
            CourseMoneyTracking_t tracking{};
            tracking.c[kMoneyBase] = sum;
            tracking.c[kMoneyTotalPaid] = sum;
            GM_Earnings_AwardWinnings(0, sum, &tracking, 0);
        }
    }
    // With a zero-based round, r = 3 of 4 rounds gives 4 >= 4 and ends the tournament. A
    // match-play loss ends it early.
    if (r + 1 >= GetRounds(e) || lost) EndTournament(0);
    if (match) GUI_QueUIMessageMessage(won ? 18 : 19, 0, 0, 0);
    m_guestsCached = 1;
}

void GameModeDriverVKATour::EndTournament(PlayerNumber_t player) {
    SeasonInfo* season = VkaTour_Season(player);
    if (!season || !season->Own()) return;
    const int32_t event = season->GetEventID();
    // Taken before the bracket is changed at the end, so the first prize stored with the award
    // belongs to the bracket that was played.
    const int32_t bracket = GetCurrentBracket(player);
    // Must come before the development points below, because GetDevPointsPurseForBracket gives 0
    // while this flag is down.
    SetEndOfTournament(1);
    GUI_QueUIMessageMessage(20, 0, 0, 0);
    // Settles the winner before points, objectives and finish are worked out, as they build on the
    // final result.
    GM_VkaTourSim_SimTournamentWinner(player);
    UpdateVantuCupPointsForAllPlayers(player, 0);
    CheckForLevelObjectives(player);
    const bool match = IsMatchPlayEvent(event);
    int32_t f;
    if (match) {
        const VKATourSeason_EventData* d = VkaTour_EventData(season, event);
        const bool userWon = d && d->bracketGolfers[GM_VkaTourSim_GetBracketWinnerPosition(d->bracketBits.get())] == 61;
        f = userWon ? 1 : 5 - LastBracketRound(event, 61);
    } else {
        f = UserFinish(player);
    }
    UserInfo* profile = player >= 0 && player < 4 ? GetUserInfo(static_cast<unsigned char>(player)) : nullptr;
    VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    if (f == 1 && profile) {
        PlayEndOfGameMovies();
        VKAEventAwardInfo_t* a = profile->GetVKAEventAwardInfo(static_cast<unsigned long>(event));
        // In the points-race-only mode the first byte is set to 1 and the award is written each
        // time. Otherwise the guard decides, and it receives the same byte to work on.
        const bool write = a && (m_fantasyPointsRace ? (a->bytes[0] = 1, true) : GM_VkaTourSim_AwardGuard(player, &a->bytes[0]));
        if (write) {
            const int32_t score = match || !gVKA_Simulation ? 0 : GM_VkaTourSim_GetTotalScoreFromEntrantID(player, 0, 1);
            // The score and prize are stored big-endian at byte offsets 4 and 8, the layout used
            // for this record. Match play has no stroke total and stores 0.
            StoreBig<int32_t>(a->bytes + 4, score);
            StoreBig<int32_t>(a->bytes + 8, GetFirstPrizeForBracket(event, bracket));
            GUI_QueUIMessageMessage(10, event, 0, 0);
        }
    }
    if (f >= 1 && f <= 5) {
        const int32_t dpts = GetDevPointsPurseForBracket(player);
        const GM_VkaTour_EventSlot_t* info = GetEventInfo(event);
        // An attribute of -1 means the event gives no development points and passes without a
        // message.
        const int32_t attr = info ? info->devAttribute.get() : -1;
        if (attr >= 0 && attr <= 5 && profile) {
            // The profile gains a fifth of the points, with the fraction dropped: 10 plus an award
            // of 12 gives (50 + 12) / 5 = 12. The result is then held within 16 bits.
            const int32_t v = (5 * static_cast<int32_t>(profile->mDevPoints[attr]) + dpts) / 5;
            profile->mDevPoints[attr] = static_cast<uint16_t>(v < 0 ? 0 : (v > 0xFFFF ? 0xFFFF : v));
            if (GolferBonus_t* b = GM_GetGolferBonus(player)) {
                // The bonus record takes the whole award, not a fifth of it, and is limited to the
                // signed 16-bit range.
                const int32_t total = b->devPoints[attr].get() + dpts;
                b->devPoints[attr] = static_cast<int16_t>(total > 32767 ? 32767 : (total < -32768 ? -32768 : total));
            }
        } else if (attr != -1) {
            Diag_Printf("tour: event %d names development attribute %d, outside 0-5; no development points", event, attr);
        }
    }
    const int32_t guests = Guests(season);
    // Entrant numbers and player numbers match for the user and guests, so k serves both for the
    // winnings and for the payment.
    for (int32_t k = 0; k <= guests && t; ++k) {
        CourseMoneyTracking_t tracking{};
        const int32_t amount = GM_Earnings_ComputeExpertModeModifiers(static_cast<int32_t>(t->entrants[k].winnings.get()), k, &tracking);
        if (amount == 0) continue;
        GM_Earnings_AwardWinnings(k, amount, &tracking, 0);
        if (GolferBonus_t* b = GM_GetGolferBonus(k)) {
            b->money[kMoneyEventWinnings] = b->money[kMoneyEventWinnings].get() + amount;
            b->money[kMoneyTotals] = b->money[kMoneyTotals].get() + amount;
        }
    }
    if (!match && t && gVKA_Simulation) {
        // Stays -1 unless the user won, and ComputeBracket answers a negative margin by lowering
        // the bracket one step. Match play leaves the bracket as it is.
        int32_t margin = -1;
        if (f == 1) {
            if (Game().IsPlayoffMode()) {
                // On a playoff hole the margin is the best opponent's strokes less the user's: 5
                // against 4 gives 1.
                margin = GM_VkaTourSim_GetBestOpponentPlayoffHoleScore(0, Game().currentHoleIndex) -
                         gVKA_Simulation->mPlayoffHoleScore[0];
            } else {
                CalcScoreRankingsIfDirty(player);
                // Row 0 is the winner and row 1 the runner-up. Totals of 276 and 280 give a margin
                // of 4, which ComputeBracket turns into one bracket up.
                const int32_t second = GM_VkaTourSim_GetEntrantIDFromScoreRow(player, 1);
                // A field of one (or no tournament) has nobody on row 1: the margin is 0.
                margin = second >= 0 && second < GM_VkaTourSim_GetNumEntrants(player)
                             ? GM_VkaTourSim_GetTotalScoreFromEntrantID(player, second, 1) -
                                   GM_VkaTourSim_GetTotalScoreFromEntrantID(player, GM_VkaTourSim_GetEntrantIDFromScoreRow(player, 0), 1)
                             : 0;
            }
        }
        season->SetBracket(static_cast<int16_t>(ComputeBracket(player, margin)));
    }
}

void GameModeDriverVKATour::AwardMoney(PlayerNumber_t player, int32_t amount) {
    SeasonInfo* season = VkaTour_Season(player);
    const int32_t event = season ? season->GetEventID() : 0;
    // Works out the finish at the moment of payment and marks the details valid, the condition
    // PlayEndOfGameMovies waits for.
    m_winInfo.finish = UserFinish(player);
    (void)event;
    m_winInfo.money = amount;
    m_winInfo.valid = 1;
}

void GameModeDriverVKATour::PlayEndOfGameMovies() {
    SeasonInfo* season = Season0();
    if (!m_winInfo.valid || !season) return;
    const int32_t e = season->GetEventID();
    const GM_VkaTour_EventSlot_t* info = GetEventInfo(e);
    if (!info || info->major == 0) return;
    int32_t won = 0;
    // Counts the majors won this season up to and including the current event.
    for (int32_t k = 0; k <= e; ++k) {
        const GM_VkaTour_EventSlot_t* ki = GetEventInfo(k);
        const VKATourSeason_EventData* d = VkaTour_EventData(season, k);
        // The current event's record is not written yet: its finish is the one just decided.
        const int32_t finish = k == e ? m_winInfo.finish : (d ? d->userFinish.get() : 0);
        if (ki && ki->major != 0 && finish == 1) ++won;
    }
    // Tests for exactly three, so the message belongs to the third major win and a fourth does not
    // queue it again.
    if (won == 3 && currentLanguage == 0) GUI_QueUIMessageMessage(7, 0, 0, 0);
}

// ---- advancing ----------------------------------------------------------------------------------------------------

void GameModeDriverVKATour::AdvanceEvent(PlayerNumber_t player) {
    // Closes the current event: writes its champion and the user's result, updates wins and
    // ranking points, then moves the season to the next event. The record must be complete before
    // the event number changes.
    SeasonInfo* season = VkaTour_Season(player);
    if (!season || !season->Own()) return;
    const int32_t e = season->GetEventID();
    VKATourSeason_EventData* d = VkaTour_EventData(season, e);
    VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    if (!d || !t) return;
    // These zeros remain when the user took no part. State 1 stands for a cut and 2 for a
    // completed event.
    int32_t finish = 0, score = 0, state = 0;
    if (IsMatchPlayEvent(e)) {
        WinnerName(d, d->champName);
        // A user without a first-round position was not in the bracket, so his finish stays 0.
        if (GetGolferTierPosition(e, 0, 61) >= 0) {
            finish = d->bracketGolfers[GM_VkaTourSim_GetBracketWinnerPosition(d->bracketBits.get())] == 61
                         ? 1
                         : 5 - LastBracketRound(e, 61);
            state = 2;
        }
    } else if (gVKA_Simulation) {
        CalcScoreRankingsIfDirty(player);
        const int32_t leader = GM_VkaTourSim_GetEntrantIDFromScoreRow(player, 0);
        if (leader >= 0 && leader < GM_VkaTourSim_GetNumEntrants(player)) {
            const char* name = GM_VkaTourSim_GetNameFromGolferID(player, t->entrants[leader].GetGolferID());
            // Clearing first removes the rest of a longer old name. A name that fills the whole
            // field is stored without a terminator.
            std::memset(d->champName, 0, sizeof d->champName);
            if (name) std::memcpy(d->champName, name, strnlen(name, sizeof d->champName));
            d->champScore = GM_VkaTourSim_GetTotalScoreFromEntrantID(player, leader, 1);
        }
        if (t->entrants[0].GetGolferID() == kVkaGolferUser) {
            if (t->entrants[0].IsCut()) {
                state = 1;
            } else {
                finish = GM_VkaTourSim_GetScoreRankFromEntrantID(player, 0);
                score = GM_VkaTourSim_GetRelativeScoreFromEntrantID(player, 0, 1);
                state = 2;
            }
        }
    }
    d->userFinish = finish;
    d->userScoreToPar = score;
    d->resultState = state;
    uint8_t* prev = season->GetPreviousUserStats();
    // One bit per event, so event 40 uses bit 40 and the shifted 1 has to be 64 bits wide. A
    // result other than a win clears the bit, which drops a win from an earlier season.
    uint64_t wins = LoadBig<uint64_t>(prev + kPrevStatEventWins);
    if (state == 2 && finish == 1) wins |= uint64_t{1} << e;
    else wins &= ~(uint64_t{1} << e);
    StoreBig<uint64_t>(prev + kPrevStatEventWins, wins);
    if (s_seasonObserver) s_seasonObserver(e);
    // Ranking points cover two seasons of 61 slots each. Event 16 uses slot 77 in season 3 and
    // slot 16 in season 4, replacing the result from two seasons before.
    const int32_t slot = e + 61 * (season->GetSeason() % 2);
    GM_VkaTourSim_UpdateRankPointsForAllEntrants(player, slot);
    GM_VkaTourSim_VKARankKorvoCheat(player, slot);
    GM_VkaTourSim_CountConsecutiveNumberOneVKARank(player);
    season->SetRound(0);
    // When no event is left this stores -1, which reads back as 0. Together with round 0 that is
    // how IsFinishedCurrentSeason recognises the end.
    season->SetEventID(GetEventOnOrAfter(e + 1));
    CheckForLevelAdvancement();
}

void GameModeDriverVKATour::CheckAdvanceTournament(PlayerNumber_t player) {
    SeasonInfo* season = VkaTour_Season(player);
    VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    if (!t || !gVKA_Simulation) return;
    VkaTourSim_Block_t& sim = *gVKA_Simulation;
    // A round the user quit is thrown away without advancing the round number. In the first round
    // the field is cleared as well.
    if (sim.mUserQuit) {
        std::memset(sim.mHoleCards, 0, sizeof sim.mHoleCards);
        sim.mRankingsDirty = 1;
        if (season->GetRound() == 0) {
            std::memset(static_cast<void*>(t), 0, sizeof *t);
            // Zero is the user's entrant number, so after clearing the record, no winner has to be
            // written as -1.
            t->winningEntrant = -1;
        }
        return;
    }
    const int32_t guests = Guests(season);
    // Each commit adds the round counters to the season totals, so this must run once per
    // completed round; a second run would count the round twice.
    for (int32_t w = 0; w <= guests; ++w) CommitUserOrGuestRoundStatCounts(player, w);
    const int32_t n = GM_VkaTourSim_GetNumEntrants(player);
    const int32_t round = season->GetRound();
    for (int32_t e = 0; e < n; ++e) {
        // The user and guests already have statistics from their real play, so generated ones are
        // made for the other entrants.
        if (GM_VkaTourSim_IsEntrantUserOrGuest(player, e)) continue;
        // From the third round on, entrants who missed the cut do not play and get no statistics.
        if (round >= 2 && t->entrants[e].IsCut()) continue;
        for (int32_t h = 0; h < 18; ++h) GM_VkaTourSim_SimEntrantStatsOnHole(player, round, e, h);
    }
    for (int32_t e = 0; e < n; ++e) {
        const VkaTourSim_HoleCard_t& card = sim.mHoleCards[e];
        int32_t sum = 0;
        // Keeps the count within the 18 holes of the card, whatever was stored.
        const int32_t played = card.holesPlayed < 0 ? 0 : (card.holesPlayed > 18 ? 18 : card.holesPlayed);
        for (int32_t h = 0; h < played; ++h) sum += card.holeScore[h];
        t->entrants[e].SetRoundScore(round, static_cast<uint8_t>(sum));
    }
    // The cards are cleared after their sums have been saved as round scores, leaving the next
    // round empty ones.
    std::memset(sim.mHoleCards, 0, sizeof sim.mHoleCards);
    sim.mRankingsDirty = 1;
    season->IncrementRound();
    // A user who missed the cut has no more rounds to play, so the rest is simulated. The round
    // number then reaches the limit and the next check closes the event.
    if (t->entrants[0].IsCut()) SimCurrentTournament(player, 0);
    if (season->GetRound() >= GetRounds(season->GetEventID())) AdvanceEvent(player);
}

void GameModeDriverVKATour::SimCurrentTournament(PlayerNumber_t player, uint8_t simUser) {
    SeasonInfo* season = VkaTour_Season(player);
    if (!season || !season->Own()) return;
    const int32_t e = season->GetEventID();
    const int32_t rounds = GetRounds(e);
    const int32_t t = GetVkaTourTournament(e);
    const VkaTournament_t* tm = GetTournament(e);
    VKATourSeason_EventData* d = VkaTour_EventData(season, e);
    bool any = false;
    // Starts at the season's current round, so it can also finish a tournament that has been
    // partly played.
    while (season->GetRound() < rounds) {
        const int32_t round = season->GetRound();
        if (t != 0 && tm && d) {
            Game().SetCurrentCourse(
                CourseTable::getCourseIndex(GetCourseByEventSeasonRound(GetEventInfo(e), GetCurrentSeason(), round)));
            const uint32_t flags = simUser ? kSimRound_FieldWithUser | kSimRound_SimUserAndGuests : 0u;
            const int32_t low = GM_VkaTourSim_ComputeAILowScoreForRound(player, t - 1, round, tm->defaultLowScore.get(), 1, flags);
            GM_VkaTourSim_SimRound(player, d, round, tm->minField.get(), tm->maxField.get(), tm->cutRank.get(), low, flags, 1);
            if (tm->mode == 1 && round < 4) {
                const int32_t p = UserTierPosition(e, round);
                // A simulated match goes against the user: his bit is set to the opponent's side,
                // so he does not advance in a round he did not play.
                if (p >= 0) SetUserMatchBit(d, p, false);
            }
        }
        // The round advances even for an event without a tournament, so its single day is used up
        // and the loop ends.
        season->IncrementRound();
        any = true;
    }
    // The winner and the points are settled once, after the last simulated round, and not at all
    // if every round had already been played.
    if (any) {
        GM_VkaTourSim_InitPlayoff(player);
        GM_VkaTourSim_SimTournamentWinner(player);
        UpdateVantuCupPointsForAllPlayers(player, 1);
    }
    CRAC_DisableGala18ForPlay();
}

void GameModeDriverVKATour::SkipToEvent(int32_t target, uint8_t simUser, uint8_t finishLast) {
    SeasonInfo* season = Season0();
    if (!season || !season->Own()) return;
    // Leaving a tournament after its first round withdraws the user and guests, so they are marked
    // cut before the rest is simulated.
    if (season->GetEventID() != target && season->GetRound() > 0) {
        const int32_t guests = Guests(season);
        for (int32_t w = 0; w <= guests; ++w) CutEntrant(season, w);
        if (GM_Vka_StatCounts* c = VkaTour_StatCounts(season, kVkaGolferUser)) c->consecutiveCuts = 0;
    }
    // Simulating must come before advancing, because AdvanceEvent reads the finished standings to
    // write the event's record.
    auto step = [&]() {
        SimCurrentTournament(0, simUser);
        AdvanceEvent(0);
    };
    while (season->GetEventID() < target) {
        const int32_t before = season->GetEventID();
        const int32_t year = season->GetSeason();
        step();
        // The season ran out of events (-1, read as 0) or a new season began: the target is not held later.
        if (season->GetEventID() <= before || season->GetSeason() != year) {
            Diag_Printf("tour: event %d is not held later this season; skipping stopped at event %d", target,
                        season->GetEventID());
            return;
        }
    }
    // Plays out the target as well, which leaves the season on the event after it. AdvanceSeason
    // uses this to complete the final event.
    if (finishLast) step();
}

bool GameModeDriverVKATour::IsFinishedCurrentSeason() {
    SeasonInfo* season = Season0();
    const GM_Vka_StatCounts* user = VkaTour_StatCounts(season, kVkaGolferUser);
    // A finished season and a new career both stand at event 0, round 0. The user's count of
    // events entered tells them apart.
    return season && season->GetEventID() == 0 && season->GetRound() == 0 && user && user->events.get() != 0;
}

void GameModeDriverVKATour::AdvanceSeason() {
    SeasonInfo* season = Season0();
    if (!season || !season->Own()) return;
    if (!IsFinishedCurrentSeason() && season->GetSeason() < 29) {
        // While this is raised, GetEventOnOrAfter may search one level higher. It stays up until
        // the new season's first event has been chosen.
        m_justWon = 1;
        SkipToEvent(GetFinalEventOfSeason(), 0, 1);
    }
    if (s_seasonObserver) s_seasonObserver(-1);
    season->IncrementSeason();
    if (season->GetSeason() < 30) {
        if (VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season)) {
            std::memset(static_cast<void*>(t), 0, sizeof *t);
            t->winningEntrant = -1;
        }
        GM_VkaTourSim_ClearSeason(season);
        season->SetRound(0);
        season->SetEventID(GetEventOnOrAfter(0));
    } else {
        // Holds the season at 30, so further calls do not count beyond the end of the career.
        season->SetSeason(30);
        season->SetEventID(0);
    }
    StoreBig<uint32_t>(season->GetPreviousUserStats() + kPrevStatWord, 0);
    m_justWon = 0;
    VkaTourRankingInfo_t* r = VkaTour_RankingInfo(season);
    for (int32_t g = 0; g < kVkaNumGolferIds && r; ++g) GM_VkaTourSim_SetVantuCupPoints(0, g, 0.0f);
    for (int32_t e = 0; e < 60; ++e)
        if (VKATourSeason_EventData* d = VkaTour_EventData(season, e)) {
            // Clearing the bits also clears the drawn mark in bit 15, so match-play events draw a
            // new bracket next season.
            d->bracketBits = 0;
            d->resultState = 0;
        }
}

void GameModeDriverVKATour::SetupGuestAndAIPlayers() {
    SeasonInfo* season = Season0();
    const int32_t guests = Guests(season);
    int32_t players = GLOBALS_getNumberOfPlayers();
    for (int32_t i = 1; i <= guests; ++i) {
        FE_SetCPUPlayer(i, 0);
        FE_SetDefaultClubs(i);
        if (UserInfo* u = GetUserInfo(static_cast<unsigned char>(i))) u->mValid = 1;
    }
    players += guests;
    FE_SetNumPlayers(players);
    if (!season) return;
    const int32_t e = season->GetEventID();
    const VkaTournament_t* t = GetTournament(e);
    const int32_t mode = t ? t->mode.get() : 0;
    if (mode == 2) {
        static constexpr Golfer_t kSkins[3] = {2, 3, 4};
        int32_t k = 0;
        // Fills the free slots up to four in list order: with 2 players, slots 2 and 3 receive
        // golfers 2 and 3.
        for (int32_t slot = players; slot < 4; ++slot, ++k) {
            FE_SetCPUPlayer(slot, 1);
            FE_SetDefaultClubs(slot);
            gg.golfer[slot] = kSkins[k];
        }
        FE_SetNumPlayers(4);
        // Counts the computer players as guests, so loops that run over the guests cover slots
        // 1-3.
        season->SetNumGuests(3);
    } else if (mode == 1) {
        FE_SetCPUPlayer(1, 1);
        FE_SetDefaultClubs(1);
        // The fallback when the user holds no position in this round's bracket.
        Golfer_t opponent = 23;
        const int32_t round = season->GetRound();
        const int32_t p = round < 4 ? UserTierPosition(e, round) : -1;
        // Opponents sit side by side, so flipping the lowest bit finds the other one: position 18
        // meets 19. That position is then traced back to the seed and its golfer.
        if (const VKATourSeason_EventData* d = VkaTour_EventData(season, e); d && p >= 0)
            opponent = d->bracketGolfers[GM_VkaTour_GetSeedFromTierPosition(p ^ 1, d->bracketBits.get())];
        gg.golfer[1] = opponent;
        FE_SetNumPlayers(2);
        season->SetNumGuests(1);
    }
}

// ---- the live statistics of the user and the guests --------------------------------------------------------------

void GameModeDriverVKATour::UpdateUserOrGuestStats(PlayerNumber_t player, int32_t which) {
    // Record 0 is the user and 1-3 the guests, whose counters start at index 0 and so are read at
    // which - 1.
    if (which < 0 || which > 3) return;
    GM_Vka_StatCounts& c = which == 0 ? m_userRoundCounts : m_guestRoundCounts[which - 1];
    GamePlayer* gp = GetGamePlayer(which);
    const int32_t w = Game().currentHoleIndex;
    if (w < 0 || w >= kRoundHoles) return;
    const int32_t s = gp->hole.strokes[w];
    int32_t u = gp->hole.counters[0][w];
    const CourseHoleInfo_t* info = GM_CourseInfo_GetHole(Game().roundCourse[w], Game().roundHole[w]);
    // Par 4 is assumed when the hole has no course information.
    const int32_t p = info ? static_cast<int32_t>(info->par) : 4;
    auto inc = [](be16& f, int32_t by = 1) { f = static_cast<uint16_t>(f.get() + by); };
    int32_t puttLength = gp->holedPuttLength[w];
    // A putt count of 11 or more is dropped, and the length of 999 keeps the hole out of the
    // short-putt counter below, which needs less than 31.
    if (u >= 11) {
        u = 0;
        puttLength = 999;
    }
    inc(c.holesPlayed);
    inc(c.strokes, s);
    const GolferBonus_t* bonus = GM_GetGolferBonus(which);
    // The first save flag has no source in the bonus record: counters A and B stay as they are.
    if (bonus && bonus->sandLandings != 0) {
        inc(c.sandAttempts);
        if (s <= p) inc(c.sandSaves);
    }
    // Par 3 holes have no fairway to hit and stay out of the fairway percentage.
    if (p >= 4) {
        inc(c.fairwaysAttempted);
        if (gp->holeFairwayHit[w]) inc(c.fairwaysHit);
    }
    if (gp->holeGreenInReg[w]) {
        inc(c.greensInRegulation);
        inc(c.puttsOnGIR, u);
        if (s < p) inc(c.birdieConversions);
    } else if (s <= p) {
        inc(c.scrambles);
    }
    inc(c.putts, u);
    if (puttLength < 31) inc(c.roundCounterC);
    // An ace on a par 3 satisfies 1 < 2 and counts as a hole in one, not as an eagle. Other scores
    // two or more under par count as eagles.
    if (s == 1 && s < p - 1) inc(c.holesInOne);
    else if (s < p - 1) inc(c.eagles);
    else if (s == p - 1) inc(c.birdies);
    else if (s > p) inc(c.holesOverPar);
    if (p == 3) {
        inc(c.par3Holes);
        inc(c.par3Strokes, s);
        if (s < p) inc(c.par3Birdies);
    } else if (p == 4) {
        inc(c.par4Holes);
        inc(c.par4Strokes, s);
        if (s < p) inc(c.par4Birdies);
    } else if (p == 5) {
        inc(c.par5Holes);
        inc(c.par5Strokes, s);
        if (s < p) inc(c.par5Birdies);
    }
    // Looks back one hole in playing order: over par there and under par here is a bounce-back.
    // The first hole has nothing to compare with.
    if (w >= 1) {
        const int32_t prevS = gp->hole.strokes[w - 1];
        const CourseHoleInfo_t* prevInfo = GM_CourseInfo_GetHole(Game().roundCourse[w - 1], Game().roundHole[w - 1]);
        const int32_t prevP = prevInfo ? static_cast<int32_t>(prevInfo->par) : 4;
        if (prevS > prevP && s < p) inc(c.bounceBacks);
    }
    if (info && info->fairwayHole) {
        inc(c.drivesMeasured);
        c.driveDistanceTotal = c.driveDistanceTotal.get() + static_cast<uint32_t>(F2I32(gp->firstStrokeDistance));
    }
    if (gp->roundLongestDrive > static_cast<int32_t>(c.longestDrive.get())) c.longestDrive = static_cast<uint16_t>(gp->roundLongestDrive);
    if (gp->roundLongestPutt > static_cast<int32_t>(c.longestPutt.get())) c.longestPutt = static_cast<uint16_t>(gp->roundLongestPutt);
    SeasonInfo* season = VkaTour_Season(player);
    const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    // After the last hole, extends or resets the user's run of rounds at or under par. One round
    // over par returns it to 0.
    if (which == 0 && w == 17 && t && t->entrants[0].GetGolferID() == kVkaGolferUser && gVKA_Simulation) {
        int32_t score = 0;
        const VkaTourSim_HoleCard_t& card = gVKA_Simulation->mHoleCards[0];
        if (card.holesPlayed > 0 || Game().currentHoleIndex >= 0)
            for (int32_t h = 0; h < 18; ++h) score += card.holeScore[h];
        // A sum of 0 means the card holds no scores, so the stored round score is used instead.
        if (score == 0) score = t->entrants[0].GetRoundScore(season->GetRound());
        const uint16_t n = VkaTour_UserStat(season, kUserStatRoundsAtOrUnderPar);
        VkaTour_SetUserStat(season, kUserStatRoundsAtOrUnderPar,
                            score <= VkaTourSim_RoundPar() ? static_cast<uint16_t>(n < 0xFFFF ? n + 1 : n) : 0);
    }
}

void GameModeDriverVKATour::CommitUserOrGuestRoundStatCounts(PlayerNumber_t player, int32_t which) {
    if (which < 0 || which > 3) {
        Diag_Printf("tour: round counters %d are outside 0-3; nothing committed", which);
        return;
    }
    GM_Vka_StatCounts* season = VkaTour_StatCounts(VkaTour_Season(player), kVkaGolferUser + which);
    if (!season) return;
    const GM_Vka_StatCounts& round = which == 0 ? m_userRoundCounts : m_guestRoundCounts[which - 1];
    // The season record is one of the two inputs, so the sum is built separately and then copied
    // over it.
    GM_Vka_StatCounts sum{};
    GM_VkaTourSim_AddStatCounts(&round, season, &sum);
    *season = sum;
}

// ---- scores and leads --------------------------------------------------------------------------------------------

namespace {
// Score to par of a player as the HUD shows it; with `current` the hole in play counts.
int32_t PlayerScoreToPar(PlayerNumber_t golfer, uint8_t current) {
    // The simulation is the source while the tour is being played. When paused, or outside the
    // tour, the score comes from the game's own playoff or round figures.
    if (GM_Currently_VkaTourMode() && gVKA_Simulation && !GM_IsGamePaused())
        return GM_VkaTourSim_GetRelativeScoreFromEntrantID(0, golfer, current);
    if (GameMgr()->GetGameData()->IsPlayoffMode()) return GM_PlayoffScore(golfer);
    return GM_GetGolferRelativeCurrentScore(golfer, current);
}
}  // namespace

void GameModeDriverVKATour::GetCurrentScoreString(char* buffer, int32_t size) {
    if (!buffer || size <= 0) return;
    SeasonInfo* season = Season0();
    if (season && IsMatchPlayEvent(season->GetEventID())) {
        if (GameModeBase* mode = GameMgr()->GetGameMode()) mode->GetCurrentScoreString(buffer, size);
        return;
    }
    const int32_t s = PlayerScoreToPar(Game().GetCurrentGolfer(), 0);
    // Level par is shown as E. A score of 3 becomes +3, while a negative number brings its own
    // sign.
    if (s == 0) sfsnprintf(buffer, static_cast<uint32_t>(size), "E");
    else sfsnprintf(buffer, static_cast<uint32_t>(size), "%s%d", s > 0 ? "+" : "", s);
}

namespace {
// s is the player's score with the hole in play, best the lowest opposing score, and before the
// player's score without the hole in play. Lower is better throughout.
struct Lead {
    int32_t s, best, before;
};
Lead LeadOf(PlayerNumber_t player) {
    // The 999 stands until an opponent is found, so a player with no opponents appears far ahead.
    Lead l{0, 999, 0};
    // In a playoff just the strokes on the current hole count, and `before` is simply the same
    // number.
    if (GameMgr()->GetGameData()->IsPlayoffMode()) {
        const int32_t h = GameMgr()->GetGameData()->currentHoleIndex;
        l.s = h >= 0 && h < 18 ? GetGamePlayer(player)->hole.strokes[h] : 0;
        l.best = GM_VkaTourSim_GetBestOpponentPlayoffHoleScore(player, h);
        l.before = l.s;
        return l;
    }
    l.s = PlayerScoreToPar(player, 1);
    l.before = PlayerScoreToPar(player, 0);
    if (!gVKA_Simulation) return l;
    const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(VkaTour_Season(0));
    const int32_t n = GM_VkaTourSim_GetNumEntrants(0);
    for (int32_t e = 0; e < n; ++e) {
        // Leaves out the player himself and everyone who missed the cut. Guests still count as
        // opponents.
        if (e == player || (t && t->entrants[e].IsCut())) continue;
        const int32_t v = GM_VkaTourSim_GetRelativeScoreFromEntrantID(0, e, 1);
        if (v < l.best) l.best = v;
    }
    return l;
}
}  // namespace

int32_t GameModeDriverVKATour::GetCurrentLead(PlayerNumber_t player) {
    const Lead l = LeadOf(player);
    // Positive when the player is ahead: -5 against a best of -3 gives a lead of 2.
    return l.best - l.s;
}
int32_t GameModeDriverVKATour::GetPotentialLead(PlayerNumber_t player) {
    const Lead l = LeadOf(player);
    // The lead after one more stroke: -5 against -3 gives 1.
    return l.best - l.s - 1;
}
bool GameModeDriverVKATour::IsPuttForLead(PlayerNumber_t player) {
    const Lead l = LeadOf(player);
    // Adds the putt about to be played and asks for a clear lead, so a putt that would just tie
    // does not qualify.
    if (!(l.s + 1 < l.best)) return false;
    // In a normal round the player must not have led before this hole. With before -3, s -5 and
    // best -3, the putt gives -4 and takes the lead.
    return GameMgr()->GetGameData()->IsPlayoffMode() || !(l.before < l.best);
}
bool GameModeDriverVKATour::IsPuttForWin(PlayerNumber_t player) {
    if (GameMgr()->GetGameData()->IsPlayoffMode()) return IsPuttForLead(player);
    SeasonInfo* season = Season0();
    // A putt can win outright just in the final round, and the loop below also requires that no
    // selected hole remains.
    if (!season || season->GetRound() + 1 < GetRounds(season->GetEventID())) return false;
    for (int32_t h = Game().currentHoleIndex + 1; h < kRoundHoles; ++h)
        if (Game().IsHoleSelected(h)) return false;
    const Lead l = LeadOf(player);
    return l.s + 1 < l.best;
}

int32_t GameModeDriverVKATour::GetScoreDisplayMode(uint8_t flag) {
    SeasonInfo* season = Season0();
    if (season && IsMatchPlayEvent(season->GetEventID())) return 6;
    return flag ? 1 : 5;
}

bool GameModeDriverVKATour::IsSpudHudUsed() {
    SeasonInfo* season = Season0();
    if (season && IsMatchPlayEvent(season->GetEventID())) return false;
    return GameModeDriver::IsSpudHudUsed();
}

// ---- the calendar -------------------------------------------------------------------------------------------------

bool GameModeDriverVKATour::UI_CanPlayEventOnDate(CalDate date) {
    SeasonInfo* season = Season0();
    if (!season || IsFinishedCurrentSeason()) return false;
    int32_t event = -1, day = 0;
    if (!GetEventByDate(date, &event, &day)) return false;
    if (season->GetEventIDInitialized()) {
        const int32_t current = season->GetEventID();
        const CalDate start = GetStartDate(current, GetCurrentSeason());
        // Days before the start of the current event have been passed and cannot be played.
        if (date < start) return false;
        // In the middle of a tournament the day must match the next round: after two finished
        // rounds, day index 2 is the playable one.
        if (event == current && CalDate_GetYear(date) == CalDate_GetYear(start) && season->GetRound() > 0)
            return day == season->GetRound();
    }
    // Other events can be entered on their first day, provided the user meets the entry criteria.
    return day == 0 && CheckCriteria(event);
}

CalDate GameModeDriverVKATour::UI_GetCalendarInitialDate() {
    SeasonInfo* season = Season0();
    if (!season) return 0xFFFF;
    // A finished season reads as event 0, so the calendar opens on the season's last event
    // instead.
    const int32_t e = IsFinishedCurrentSeason() ? GetFinalEventOfSeason() : season->GetEventID();
    if (!GetEventInfo(e)) return 0xFFFF;
    return GetStartDate(e, GetCurrentSeason());
}

void GameModeDriverVKATour::SetUpCachedGuests() {
    SeasonInfo* season = Season0();
    UserManager* users = USERMgr();
    if (!users || !gVKA_Simulation) return;
    const int32_t guests = Guests(season);
    // Slot 0 belongs to the user, so guest k goes to slot k + 1. The simulation block remembers
    // which loaded user each guest was.
    for (int32_t k = 0; k < guests; ++k) users->PutLoadedUserIntoSlot(k + 1, gVKA_Simulation->mGuestPlayerSlot[k]);
}
