// Playoffs, the tournament winner and guests: the sudden-death playoff among the leaders, the winner of a
// stroke or bracket event with its season counters, the money and award pass, and the season's guests.
#include <cstring>

#include "career/GameModeDriverVKATour.h"
#include "career/SeasonInfo.h"
#include "career/UserManager.h"
#include "core/Locale.h"
#include "core/Misc.h"
#include "core/sfstring.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "platform/base/Diag.h"

namespace {

// The playoff state lives in the simulation block as one inPlayoff flag per hole card. The start
// of a playoff flags every entrant of rank 1, each playoff hole clears flags, and the tournament
// winner is then taken from those still flagged, or from the bracket bits in a bracket event. The
// winner's counters, the prize money and the award follow in that order. Entrant 0 is the user's
// place and entrants 1 to 3 belong to the guests, whose season data the later functions change.
// This accessor dereferences the block directly, so its callers test the pointer first.
VkaTourSim_Block_t& Sim() { return *gVKA_Simulation; }

// The count is held to 0-3 because it bounds loops over the guest entrants and players.
int32_t Guests(SeasonInfo* season) {
    const int32_t n = season ? season->GetNumGuests() : 0;
    return n < 0 ? 0 : (n > 3 ? 3 : n);
}

// The score of an entrant on a playoff hole: the live strokes of the user and the guests, the final
// round's hole score of a simulated entrant.
int32_t PlayoffScore(PlayerNumber_t player, int32_t entrant, int32_t hole) {
    // Live playoff strokes exist only for the first four entrants, so the index is checked before
    // that small array is read.
    if (entrant >= 0 && entrant < 4 && GM_VkaTourSim_IsEntrantUserOrGuest(player, entrant))
        return Sim().mPlayoffHoleScore[entrant];
    // 999 is the stand-off value for no score: the lowest score wins, so it loses to any real one.
    if (hole < 0 || hole >= 18) return 999;
    return Sim().mHoleCards[entrant].holeScore[hole];
}

// Player p is also entrant p here. The flag is only ever set, so a player still in the playoff
// keeps whatever value it had.
void MarkOutOfPlay(PlayerNumber_t player) {
    const int32_t guests = Guests(VkaTour_Season(player));
    for (int32_t p = 0; p <= guests; ++p)
        if (!Sim().mHoleCards[p].inPlayoff) GetGamePlayer(p)->flagBytes[kFlagTournament] = 1;
}

}  // namespace

void GM_VkaTourSim_InitPlayoff(PlayerNumber_t player) {
    if (!gVKA_Simulation) return;
    CalcScoreRankingsIfDirty(player);
    const int32_t n = GM_VkaTourSim_GetNumEntrants(player);
    // The loop covers the whole array and not just the n entrants, which clears flags left beyond
    // n by a larger field.
    for (int32_t e = 0; e < kVkaMaxEntrants; ++e)
        Sim().mHoleCards[e].inPlayoff = e < n && GM_VkaTourSim_GetScoreRankFromEntrantID(player, e) == 1 ? 1 : 0;
    MarkOutOfPlay(player);
    // Until a player's strokes are recorded, the entry counts as 999 and cannot win a hole.
    for (int32_t& s : Sim().mPlayoffHoleScore) s = 999;
}

void GM_VkaTourSim_UpdatePlayoffs(PlayerNumber_t player, int32_t playoffHole) {
    if (!gVKA_Simulation) return;
    const int32_t n = GM_VkaTourSim_GetNumEntrants(player);
    VkaTourSim_HoleCard_t* cards = Sim().mHoleCards;
    // The user is measured against each flagged entrant in turn. If the user makes 4, an entrant
    // with 5 drops out, one with 4 stays, and one with 3 puts the user out and ends the pass,
    // leaving later entrants untouched.
    if (cards[0].inPlayoff) {
        const int32_t user = PlayoffScore(player, 0, playoffHole);
        for (int32_t e = 1; e < n; ++e) {
            if (!cards[e].inPlayoff) continue;
            const int32_t s = PlayoffScore(player, e, playoffHole);
            if (s < user) {
                cards[0].inPlayoff = 0;
                break;
            }
            if (s > user) cards[e].inPlayoff = 0;
        }
    }
    const int32_t guests = Guests(VkaTour_Season(player));
    // Each guest still flagged then gets the same comparison, this time against the user as well.
    // Simulated entrants are not compared with one another, so several may stay flagged; the
    // winner function draws among them.
    for (int32_t g = 1; g <= guests && g < n; ++g) {
        if (!cards[g].inPlayoff) continue;
        const int32_t mine = PlayoffScore(player, g, playoffHole);
        for (int32_t e = 0; e < n; ++e) {
            if (e == g || !cards[e].inPlayoff) continue;
            const int32_t s = PlayoffScore(player, e, playoffHole);
            if (s < mine) {
                cards[g].inPlayoff = 0;
                break;
            }
            if (s > mine) cards[e].inPlayoff = 0;
        }
    }
    // This must follow both passes, because a guest's comparison can still eliminate the user or
    // another guest.
    MarkOutOfPlay(player);
}

// The lowest score on the hole among the others still in the playoff and not cut, or 999 when
// there are none. The field is player 0's whichever player asks; the player only decides which
// entrant is skipped.
int32_t GM_VkaTourSim_GetBestOpponentPlayoffHoleScore(PlayerNumber_t player, int32_t playoffHole) {
    if (!gVKA_Simulation) return 999;
    const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(VkaTour_Season(0));
    const int32_t n = GM_VkaTourSim_GetNumEntrants(0);
    int32_t best = 999;
    for (int32_t e = 0; e < n; ++e) {
        if (e == player || !Sim().mHoleCards[e].inPlayoff || (t && t->entrants[e].IsCut())) continue;
        const int32_t s = PlayoffScore(0, e, playoffHole);
        if (s < best) best = s;
    }
    // The stored value always describes the user's opponents, so queries for guests do not
    // overwrite it.
    if (player == 0) Sim().mBestOpponentPlayoffScore = best;
    return best;
}

int32_t GM_VkaTourSim_GetBracketWinnerPosition(uint16_t bits) {
    // Nodes 0 to 15 are the starting positions and 16 to 30 the matches, with the final at 30. The
    // bit of a match picks which of its two feeding nodes won. With no bits set the walk is 30,
    // 28, 24, 16, 0; with only bit 14 set it is 30, 29, 26, 20, 8. Each step goes to a lower node,
    // so the loop ends.
    int32_t node = 30;
    while (node >= 16) node = 2 * (node - 16) + static_cast<int32_t>((bits >> (node - 16)) & 1u);
    return node;
}

void GM_VkaTourSim_SimTournamentWinner(PlayerNumber_t player) {
    SeasonInfo* season = VkaTour_Season(player);
    VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    if (!t || !gVKA_Simulation) return;
    GameModeDriverVKATour& tour = vkaModeDriver;
    const int32_t event = season->GetEventID();
    const VkaTournament_t* tm = tour.GetTournament(event);
    bool tookPart = false, won = false;
    int32_t winnerId = -1;
    // Mode 1 is decided by the bracket; any other mode, or an event without a tournament, goes
    // through the stroke play rankings.
    if (tm && tm->mode == 1) {
        const VKATourSeason_EventData* d = VkaTour_EventData(season, event);
        if (d) {
            tookPart = tour.GetGolferTierPosition(event, 0, 61) >= 0;
            const Golfer_t golfer = d->bracketGolfers[GM_VkaTourSim_GetBracketWinnerPosition(d->bracketBits.get())];
            won = golfer == 61;
            // The user's bracket results belong to golfer id 174, as the user's created golfer does.
            if (won) winnerId = kVkaGolferUser;
            else
                for (int32_t id = 1; id < kVkaNumGolferIds && winnerId < 0; ++id) {
                    // The bracket stores roster golfers but the counters go by tour golfer id, so
                    // the ids are searched by name, using the name table of the season's level. If
                    // nothing matches, winnerId stays -1.
                    const char* name = GM_VkaTourSim_GetNameFromGolferID(player, id);
                    const Golfer_t g = season->GetCurrentVKALevel() == 0 ? GM_VkaTourSim_GetFantasyGolferEnumFromSimName(name)
                                                                         : GM_VkaTourSim_GetGolferEnumFromSimName(name);
                    if (id < kVkaNumTourGolfers && g == golfer) winnerId = id;
                }
        }
    } else {
        CalcScoreRankingsIfDirty(player);
        tookPart = t->entrants[0].GetGolferID() == kVkaGolferUser;
        won = tookPart && GM_VkaTourSim_GetScoreRankFromEntrantID(player, 0) == 1;
        const int32_t n = GM_VkaTourSim_GetNumEntrants(player);
        int32_t count = 0;
        for (int32_t e = 0; e < n; ++e) count += Sim().mHoleCards[e].inPlayoff ? 1 : 0;
        int32_t winner = -1;
        // A user still in the playoff wins without a draw; the random choice is only made among
        // the others.
        if (n > 0 && Sim().mHoleCards[0].inPlayoff) {
            winner = 0;
        } else if (count > 0) {
            // k is how many flagged entrants to pass over. With entrants 4, 9 and 12 flagged and k
            // = 1, entrant 4 lowers k to 0 and entrant 9 wins.
            int32_t k = static_cast<int32_t>(Misc_RandFunc(RANDOM_GAME) % static_cast<uint32_t>(count));
            for (int32_t e = 0; e < n && winner < 0; ++e)
                if (Sim().mHoleCards[e].inPlayoff && k-- == 0) winner = e;
        } else {
            Diag_Printf("tour simulation: no entrant of event %d is flagged for the playoff; no winner is drawn", event);
        }
        // -1 is stored when nobody was flagged. The rankings are marked stale so that the next
        // reader recalculates them with the winner recorded.
        t->winningEntrant = static_cast<int16_t>(winner);
        Sim().mRankingsDirty = 1;
        if (winner >= 0) winnerId = t->entrants[winner].GetGolferID();
    }
    if (GM_Vka_StatCounts* c = VkaTour_StatCounts(season, winnerId)) {
        const GM_VkaTour_EventSlot_t* info = tour.GetEventInfo(event);
        c->wins = static_cast<uint16_t>(c->wins.get() + 1);
        c->careerWins = static_cast<uint16_t>(c->careerWins.get() + 1);
        // A win is worth 1 point, and a win in a major 1 + 3 = 4.
        c->playerOfYearPoints = static_cast<uint8_t>(c->playerOfYearPoints + 1 + (info && info->major != 0 ? 3 : 0));
    }
    const int32_t b = tour.GetCurrentBracket(player);
    // The money and award passes run even when no winner or counters were found.
    GM_VkaTourSim_DistributeWinnings(player, tour.GetPurseForBracket(event, b), tour.GetFirstPrizeForBracket(event, b));
    GM_VkaTourSim_CheckEndOfTournamentAward(player, tookPart, won);
}

// ---- guests ------------------------------------------------------------------------------------------------------

namespace {
void DefaultGuestName(SeasonInfo* season, int32_t k) {
    char name[32];
    // The text found under the key is itself a key, so it is looked up twice.
    _sfstrcpy(nullptr, 0, name, Locale_GetString(Locale_GetString("UI_Guest")), sizeof name);
    // Guests are counted from 0 but shown from 1, so guest 0 gets number 1.
    Locale_SubstToken(name, sizeof name, "<#>", "%d", k + 1);
    season->SetGuestName(k, name);
}
}  // namespace

// Between events the guest list is rebuilt with default names. During an event the entrants keep
// their places, and departing guests are marked as cut instead of being removed.
void GM_VkaTourSim_ChangeGuests(const char* const* removedNames, int32_t removedCount, int32_t newCount,
                                uint8_t midEvent) {
    SeasonInfo* season = VkaTour_Season(0);
    if (!season || !season->Own()) return;
    if (newCount < 0 || newCount > 3) {
        Diag_Printf("tour: a guest count of %d is outside 0-3; the guests are unchanged", newCount);
        return;
    }
    // The old count has to be read before the new one is stored, since the mid-event branches go
    // through the guests who were there before.
    const int32_t old = Guests(season);
    season->SetNumGuests(newCount);
    VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    UserManager* users = USERMgr();
    if (!midEvent) {
        for (int32_t k = 0; k < newCount; ++k) {
            DefaultGuestName(season, k);
            // Guest k is looked up as k + 1 because 0 is the user's number. Without a user manager
            // the slot is -1.
            if (gVKA_Simulation) gVKA_Simulation->mGuestPlayerSlot[k] = users ? users->LookUpPlayerSlot(k + 1) : -1;
        }
        return;
    }
    if (newCount == 0) {
        for (int32_t k = 0; k < old; ++k)
            if (t) t->entrants[k + 1].SetCut(true);
        return;
    }
    // Counts the guests who stay, starting after the user. If the middle one of three leaves,
    // entrant 2 is cut, guest 0 looks up slot 1 and guest 2 looks up slot 2, each keeping its own
    // index.
    int32_t next = 1;
    for (int32_t k = 0; k < old; ++k) {
        bool removed = false;
        // Guests are identified by their exact, case-sensitive name, so the comparison must come
        // before DefaultGuestName replaces it. A null list removes nobody.
        for (int32_t r = 0; r < removedCount && removedNames && !removed; ++r)
            removed = removedNames[r] && std::strcmp(removedNames[r], season->GetGuestName(k)) == 0;
        if (removed) {
            if (t) t->entrants[k + 1].SetCut(true);
            continue;
        }
        DefaultGuestName(season, k);
        if (gVKA_Simulation && k < 3) gVKA_Simulation->mGuestPlayerSlot[k] = users ? users->LookUpPlayerSlot(next) : -1;
        ++next;
    }
}

void GM_VkaTourSim_ResetGuests(PlayerNumber_t player) {
    SeasonInfo* season = VkaTour_Season(player);
    if (!season || !season->Own()) return;
    season->SetNumGuests(0);
    // All three places are cleared whatever the old count was, so no name or time stamp carries
    // over to a later guest.
    for (int32_t k = 0; k < 3; ++k) {
        season->SetGuestName(k, "");
        season->SetGuestTimeStamp(k, 0);
    }
}

int32_t GM_VkaTourSim_GetNumGuests(PlayerNumber_t player) {
    SeasonInfo* season = VkaTour_Season(player);
    // The stored count is returned as it is, without the 0-3 limit that Guests applies.
    return season && season->Own() ? season->GetNumGuests() : 0;
}

void GM_VkaTourSim_SetUserQuit(PlayerNumber_t, int32_t quit) {
    if (gVKA_Simulation) gVKA_Simulation->mUserQuit = static_cast<uint8_t>(quit != 0);
}

bool GM_VkaTourSim_DidUserQuit(PlayerNumber_t) { return gVKA_Simulation && gVKA_Simulation->mUserQuit != 0; }

void GM_VkaTourSim_SetLiveScore(PlayerNumber_t player, int32_t strokes) {
    if (!gVKA_Simulation || player < 0 || player > 3) return;
    const IGameData* g = GameMgr()->GetGameData();
    // Playoff strokes are kept apart in mPlayoffHoleScore; writing them here would replace the
    // regular round's score for that hole.
    if (g == nullptr || g->IsPlayoffMode()) return;
    const int32_t hole = g->GetCurrentHoleIndex();
    if (hole < 0 || hole >= 18) return;
    gVKA_Simulation->mHoleCards[player].holeScore[hole] = strokes;
    // The new score reaches the standings when CalcScoreRankingsIfDirty next runs.
    gVKA_Simulation->mRankingsDirty = 1;
}
