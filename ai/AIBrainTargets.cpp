// The brain's target selection: cups, AI network nodes, golfer-specific character targets and the
// one-ball game's circle round the cup; the ranking of candidates and the reserve candidate.
#include <cmath>
#include <cstring>

#include "ai/AIBrain.h"
#include "ai/AIBrainInternal.h"
#include "ai/AICore.h"
#include "ai/AIFeatureNetworkMgr.h"
#include "career/GameModeDriver.h"
#include "core/GLOBALS.h"
#include "core/UNetwork.h"
#include "course/TerrainGameData.h"
#include "game/GameManager.h"
#include "modes/GameModeOneBall.h"
#include "modes/GameModes.h"

using namespace ai_detail;

namespace {

// The code the character-network nodes carry for each golfer 0-60.
constexpr uint8_t kCharacterCodes[61] = {1,  2,  4,  82, 85, 6,  7,  8,  84, 9,  10, 67, 89, 87, 14, 83,
                                         41, 86, 15, 16, 17, 81, 88, 19, 74, 75, 71, 76, 73, 77, 70, 79,
                                         72, 78, 20, 21, 22, 23, 25, 69, 30, 43, 46, 47, 48, 28, 33, 53,
                                         54, 34, 55, 58, 57, 68, 32, 59, 62, 63, 39, 64, 26};

// Writes w as 1 so the result is a complete point. The index is not checked here, so callers keep
// i below the network's count.
void NodePos(const TNetwork* n, int32_t i, float* out) {
    const TNetworkNode& node = n->nodes()[i];
    out[0] = node.pos[0].get();
    out[1] = node.pos[1].get();
    out[2] = node.pos[2].get();
    out[3] = 1.0f;
}

// The walks start at the brain's cursor and follow next from there, so a null cursor gives an
// empty walk.
AINetworkRecord* NetworksFrom(AINetworkRecord* cursor) {
    return cursor;
}

// A bag mask of 0 means no restriction; otherwise bit c must be set, so a mask of 5 allows clubs 0
// and 2.
bool InBag(const CoreShotInfo_t* shot, Club_t c) {
    return shot->clubBag == 0 || (shot->clubBag & (1u << c));
}

}  // namespace

// The first rule that fits wins: putter, then certain lies, then a pin within the club's reach,
// and 3 for the rest. The results key the rows of sAIScrewItUpTable, so a new value here without
// rows there would fall back to the rows of 9. ComparePossibleShots passes a candidate's club, but
// the lie, shot type and stance still come from the current record.
STAT_e AIBrain::AccuracyType(Club_t club) const {
    if (!m_shotInfo) return 3;
    if (club == kClubPutter) return 6;
    const Lie_t lie = m_shotInfo->ball.lie;
    if ((lie >= 3 && lie <= 8) || lie == 11 || lie == 13) return 7;
    if (m_shotInfo->aimingAtPin) {
        float cup[4];
        CurrentCup(cup);
        // Without terrain data the distance counts as 0 and no cup is measured.
        const float d = Ter_gTerrainGameDataMgr.GetTGD() ? HDist(m_shotInfo->ball.position, cup) : 0.0f;
        if (d <= EXPERT_PlrClubDistance(m_shotInfo, m_shotInfo->shotType, m_shotInfo->club,
                                        m_shotInfo->ballInStance, true))
            return 9;
    }
    return 3;
}

// Tries the sources in order of priority: the one-ball selection, character nodes, the cups, the
// network nodes and finally the nearest known point. Candidates go through AddPossibleShot, which
// ranks them, so a later source can still outrank an earlier one already in the list.
void AIBrain::PickPossibleTargets() {
    if (!m_shotInfo) return;
    if (GameMgr()->DEPRECATED_GetGameModeID() == 17 && IsComputer()) {
        const PlayerNumber_t honours = oneball.NextHonors();
        // The one-ball selection runs just when the next honours belong to neither this player nor
        // the team mate; otherwise the flag is cleared and normal selection goes on.
        if (honours != m_player && honours != oneball.GetTeamMember(m_player)) {
            oneball.SetUseOneBallAI(1);
            OneBall_PickPossibleTargets();
            return;
        }
        oneball.SetUseOneBallAI(0);
    }
    // A character node that was offered replaces the normal selection altogether, cups included.
    if (PickCharacterTarget()) return;

    float cup[4];
    CurrentCup(cup);
    const float* ball = m_shotInfo->ball.position;
    ShotType_t type = kShotFull;
    // With candidates already in the list the cups are skipped and type stays a full shot, so
    // control goes on to the network nodes.
    if (m_numPossibleShots == 0) {
        // After the loop type holds the choice made for the fourth cup location, and the branches
        // below go by that value.
        for (int32_t i = 0; i < 4; ++i) {
            float c[4];
            Copy4(c, Ter_GetCupLocation(i));
            type = ShotTypeFor(c);
            const Club_t club = ChooseClub(c, type);
            if (club != kNoClub) AddPossibleShot(c, type, club, 0);
        }
        // A putt chosen from off the green also gets a chip at the current cup as an alternative.
        // Changing type here still leads into the short-game exit below.
        if (type == kShotPutt && m_shotInfo->ball.lie != kLieGreen) {
            type = kShotChip;
            const Club_t club = ChooseClub(cup, type);
            if (club != kNoClub) AddPossibleShot(cup, type, club, 0);
        }
    }
    if (type == kShotPutt || type == kShotChip) {
        // ChooseClub can refuse every club. The walk down from the putter then takes the first
        // club that is in the bag and available, or club 0 if there is none, so the list does not
        // stay empty.
        if (m_numPossibleShots == 0) {
            Club_t club = 0;
            for (Club_t c = kClubPutter; c >= 0; --c)
                if (InBag(m_shotInfo, c) && EXPERT_ClubAvailable(m_shotInfo, c, type, this)) {
                    club = c;
                    break;
                }
            AddPossibleShot(cup, type, club, 0);
        }
        return;
    }
    // Without a target network the cup is the one goal left, and the club comes straight from
    // EXPERT_ChooseClub.
    if (!m_networkCursor) {
        if (m_numPossibleShots == 0) {
            const ShotType_t t = ShotTypeFor(cup);
            AddPossibleShot(cup, t, EXPERT_ChooseClub(m_shotInfo, t, HDist(ball, cup), false, this), 0);
        }
        return;
    }
    // The node flags run parallel to the nodes; ShouldLoadAINetworkCB has checked that the
    // attribute block holds one per node.
    for (AINetworkRecord* r = NetworksFrom(m_networkCursor); r; r = r->next.get()) {
        const TNetwork* net = r->network.get();
        const int32_t n = net ? net->count.get() : 0;
        for (int32_t i = 0; i < n; ++i) {
            m_nodeCursor = static_cast<int16_t>(i);
            float p[4];
            NodePos(net, i, p);
            const ShotType_t t = ShotTypeFor(p);
            const Club_t club = ChooseClub(p, t);
            if (club != kNoClub) AddPossibleShot(p, t, club, r->nodeFlags.get()[i].get());
        }
    }
    // ChooseClub refused every node, so the point nearest the ball is taken. The cup is the
    // starting value and a node must be strictly nearer to replace it: with the cup at 400 and
    // nodes at 250 and 180, the node at 180 wins.
    if (m_numPossibleShots == 0) {
        float best[4];
        Copy4(best, cup);
        float bestD = Dist3(ball, cup);
        for (AINetworkRecord* r = NetworksFrom(m_networkCursor); r; r = r->next.get()) {
            const TNetwork* net = r->network.get();
            const int32_t n = net ? net->count.get() : 0;
            for (int32_t i = 0; i < n; ++i) {
                float p[4];
                NodePos(net, i, p);
                const float d = Dist3(ball, p);
                if (d < bestD) bestD = d, Copy4(best, p);
            }
        }
        AddPossibleShot(best, kShotFull,
                        EXPERT_ChooseClub(m_shotInfo, kShotFull, Dist3(ball, best), false, this), 0);
    }
}

bool AIBrain::IsMyCharacter(uint32_t code) {
    // The golfer this player was set up with (the game manager's own golfer table is never filled).
    const Golfer_t g = m_player >= 0 && m_player < 4 ? gg.golfer[m_player] : -1;
    // The table is indexed by golfer, so golfer 3 matches code 82. A player outside 0-3 gives -1
    // and matches nothing.
    return g >= 0 && g < 61 && kCharacterCodes[g] == code;
}

namespace {
// The current career driver's rule for a character node without the always-take bit; no driver, no rule.
bool CareerDriverTakesCharNode(uint32_t flags) {
    GameModeDriverManager* m = GMDriverMgr();
    GameModeDriver* d = m ? m->GetGameModeDriver() : nullptr;
    // The driver sees just the low 16 bits of the flags.
    return d && d->CheckCharNodeFlag(static_cast<uint16_t>(flags));
}
}  // namespace

// Offers at most one node from each character network: the first that carries this golfer's code,
// passes the flag rule, wins its roll and has a usable club. It applies to computer players on lie
// 0; others get false without a random draw.
bool AIBrain::PickCharacterTarget() {
    if (!m_shotInfo || !IsComputer() || m_shotInfo->ball.lie != 0) return false;
    bool added = false;
    for (AICharNetworkRecord* r = AICore::ms_Singleton ? AICore::ms_Singleton->m_charNetworks : nullptr; r;
         r = r->next.get()) {
        const TNetwork* net = r->network.get();
        const int32_t n = net ? net->count.get() : 0;
        for (int32_t i = 0; i < n; ++i) {
            const AICharNodeEntry& e = r->entries.get()[i];
            const uint32_t flags = e.flags.get();
            if (!IsMyCharacter(e.code.get())) continue;
            if (!(flags & 1) && !CareerDriverTakesCharNode(flags)) continue;
            // The roll is 0-99, so a chance of 25 passes on 0-24, 100 passes every time and 0
            // never does. It comes after the code and flag tests, so nodes of other golfers leave
            // the random stream untouched.
            if (!(static_cast<float>(Misc_RandFunc(RANDOM_GAME) % 100) < e.chance.get())) continue;
            float p[4];
            NodePos(net, i, p);
            const ShotType_t t = ShotTypeFor(p);
            const Club_t club = ChooseClub(p, t);
            // A node without a club has already used its roll; the search goes on to the next
            // node.
            if (club == kNoClub) continue;
            AddPossibleShot(p, t, club, 0);
            added = true;
            break;
        }
    }
    return added;
}

// Needs m_shotInfo to be set, which PickPossibleTargets checks before calling. Each later stage
// runs only while the list is still empty: ring points round the cup, network nodes inside the
// circle, the node just outside it, then the pin.
void AIBrain::OneBall_PickPossibleTargets() {
    if (PickCharacterTarget()) return;
    if (m_numPossibleShots != 0) return;
    float cup[4];
    CurrentCup(cup);
    const float* ball = m_shotInfo->ball.position;
    if (m_shotInfo->ball.lie == kLieGreen) {
        const ShotType_t t = ShotTypeFor(cup);
        Club_t club = ChooseClub(cup, t);
        // On the green a result other than the putter is chosen again: a putt searches down from
        // the putter, another shot type asks EXPERT_ChooseClub.
        if (club != kClubPutter) {
            if (t == kShotPutt) {
                club = 0;
                for (Club_t c = kClubPutter; c >= 0; --c)
                    if (InBag(m_shotInfo, c) && EXPERT_ClubAvailable(m_shotInfo, c, t, this)) {
                        club = c;
                        break;
                    }
            } else {
                club = EXPERT_ChooseClub(m_shotInfo, t, HDist(ball, cup), false, this);
            }
        }
        AddPossibleShot(cup, t, club, 0);
        return;
    }
    // The one-ball game's circle of trust, when one is in force, fixes the radius.
    const GameModeOneBall* oneBall = dynamic_cast<const GameModeOneBall*>(GameMgr()->GetGameMode());
    const bool fixed = oneBall && oneBall->m_bCircleDrawn;
    // Without a drawn circle the radius is half the way to the cup, so a ball 240 away gives 120.
    const float R = fixed ? oneBall->m_fCircleRadius : 0.5f * HDist(ball, cup);
    auto usable = [&](const float* p) {
        return !AIFeatureNetworkMgr::GetEnclosingNetwork(p, 15) && Ter_PointInOOBNetwork(p);
    };
    // With no drawn circle the ring is tried from lie 0 and with the ball less than 400 from the
    // cup.
    if (fixed || (R < 200.0f && m_shotInfo->ball.lie == 0)) {
        TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
        for (int32_t k = 0; k < 16; ++k) {
            const float a = 2.0f * kPi * float(k) / 16.0f;
            // Sixteen points, 22.5 degrees apart, lie at four fifths of the radius, for example 96
            // for R = 120, which keeps them clear of the edge. The height is a placeholder until
            // the ground is looked up.
            float p[4] = {cup[0] + (R - R / 5.0f) * std::cos(a), 0.0f, cup[2] + (R - R / 5.0f) * std::sin(a),
                          1.0f};
            const float h = tgd ? Ter_GetHighestPlayableGroundHeight(tgd, p) : Ter_kNoGround;
            p[1] = h;
            // Written as a negated range so that a NaN height is refused too.
            if (!(h > -1000.0f && h < 1000.0f)) continue;
            if (!(AIFeatureNetworkMgr::CalcDistToPin(p) < R) || !usable(p)) continue;
            const ShotType_t t = ShotTypeFor(p);
            const Club_t club = ChooseClub(p, t);
            if (club != kNoClub) AddPossibleShot(p, t, club, 0);
        }
    }
    bool crossingSeen = false;
    float crossNode[4] = {}, beforeNode[4] = {};
    bool crossInside = false;
    if (m_numPossibleShots == 0) {
        bool havePrev = false, prevInside = false;
        float prev[4] = {};
        for (AINetworkRecord* r = NetworksFrom(m_networkCursor); r; r = r->next.get()) {
            const TNetwork* net = r->network.get();
            const int32_t n = net ? net->count.get() : 0;
            for (int32_t i = 0; i < n; ++i) {
                float p[4];
                NodePos(net, i, p);
                const bool inside = AIFeatureNetworkMgr::CalcDistToPin(p) < R;
                // Remembers the first pair of neighbouring nodes on opposite sides of the circle.
                // The previous node carries over from one network to the next, so a pair can span
                // two networks.
                if (havePrev && !crossingSeen && inside != prevInside) {
                    crossingSeen = true;
                    Copy4(crossNode, p);
                    Copy4(beforeNode, prev);
                    crossInside = inside;
                }
                havePrev = true;
                prevInside = inside;
                Copy4(prev, p);
                if (!inside || !usable(p)) continue;
                const ShotType_t t = ShotTypeFor(p);
                const Club_t club = ChooseClub(p, t);
                if (club != kNoClub) AddPossibleShot(p, t, club, 0);
            }
        }
    }
    if (m_numPossibleShots == 0 && R >= 200.0f && crossingSeen) {
        // If the walk was entering the circle the node before the crossing is the outer one; if it
        // was leaving, the crossing node is.
        const float* outer = crossInside ? beforeNode : crossNode;
        if (usable(outer)) {
            const ShotType_t t = ShotTypeFor(outer);
            AddPossibleShot(outer, t, EXPERT_ChooseClub(m_shotInfo, t, HDist(ball, outer), false, this), 0);
        }
    }
    if (m_numPossibleShots == 0) {  // "No circle of trust targets, aiming for the pin"
        const ShotType_t t = ShotTypeFor(cup);
        AddPossibleShot(cup, t, EXPERT_ChooseClub(m_shotInfo, t, HDist(ball, cup), false, this), 0);
    }
}

// Scores a target and inserts it into a list of at most five, best first. The candidate that does
// not fit, new or pushed out, is offered to AddClosestShot; false means the new one did not enter
// the list.
bool AIBrain::AddPossibleShot(const float* target, ShotType_t type, Club_t club, uint32_t nodeFlags) {
    if (!m_shotInfo) return false;
    const float* ball = m_shotInfo->ball.position;
    AIPossibleShot ps;
    std::memset(&ps, 0, sizeof ps);
    Copy4(ps.m_target, target);
    ps.m_risk = AIFeatureNetworkMgr::AssessRisk(ball, target, CalcBounceDist(target, type, club));
    // Bit 2 of the node flags makes a target more attractive by taking 20 off its risk, which may
    // go negative.
    if (nodeFlags & 2) ps.m_risk -= 20.0f;
    ps.m_distToPin = AIFeatureNetworkMgr::CalcDistToPin(target);
    ps.m_club = club;
    ps.m_shotType = type;
    ps.m_putter = EXPERT_ChoosePutter(m_player, HDist(ball, target), true);
    // Moves past entries that are better or equal, so on a tie the earlier one keeps its place.
    uint32_t i = 0;
    while (i < m_numPossibleShots && !(ComparePossibleShots(m_possibleShots[i], ps) < 0.0f)) ++i;
    if (i >= 5) {
        AddClosestShot(ps);
        return false;
    }
    if (m_numPossibleShots == 5) {
        // The last entry is offered as the reserve before the shift below overwrites it.
        AIPossibleShot pushed = m_possibleShots[4];
        AddClosestShot(pushed);
    }
    // With three entries and i = 1, entries 2 and 1 move to 3 and 2 and slot 1 is free. Going from
    // the back avoids overwriting an entry before it is copied.
    const uint32_t last = m_numPossibleShots < 5 ? m_numPossibleShots : 4;
    for (uint32_t k = last; k > i; --k) m_possibleShots[k] = m_possibleShots[k - 1];
    m_possibleShots[i] = ps;
    if (m_numPossibleShots < 5) ++m_numPossibleShots;
    return true;
}

// Positive means a is better, negative b. With skill 0.7, a at 50 from the pin with risk 30
// against b at 60 with risk 0 gives 10 - 9 = 1, so a wins narrowly.
float AIBrain::ComparePossibleShots(AIPossibleShot& a, AIPossibleShot& b) {
    float dA = a.m_distToPin, dB = b.m_distToPin;
    // When exactly one candidate lies on the pin, risk is ignored and that one wins, in the
    // one-ball game too, because this comes before the sign change.
    if (!m_shotInfo || ((dA == 0.0f) != (dB == 0.0f))) return dB - dA;
    GameModeBase* mode = GameMgr()->GetGameMode();
    // Negated distances make the candidate farther from the pin rank higher.
    if (mode && mode->UseOneBallAI() && IsComputer()) dA = -dA, dB = -dB;
    const int32_t base = IsComputer() ? PLR_GetStat(m_shotInfo, 2, 2) : 100;
    auto skill = [&](const AIPossibleShot& s) {
        int32_t v = PLR_GetStat(m_shotInfo, AccuracyType(s.m_club), 2);
        if (v > 100) v = 100;
        // Base 60 and accuracy 80 give 0.7, so 30 percent of the risk counts. The cap of 0.8 keeps
        // at least a fifth of the risk in play for the best player.
        return Clamp(float(base + v) / 200.0f, 0.1f, 0.8f);
    };
    return (dB - dA) + (b.m_risk * (1.0f - skill(b)) - a.m_risk * (1.0f - skill(a)));
}

// Keeps one reserve shot, which PossibleShotAt returns for the index just past the list. All
// distances here are squared, so 100, 400 and 10000 stand for 10, 20 and 100.
void AIBrain::AddClosestShot(AIPossibleShot& shot) {
    if (!m_shotInfo) return;
    const float* ball = m_shotInfo->ball.position;
    const float d2 = HDistSq(ball, shot.m_target);
    const float best = m_closestDistSq;
    // Pulls the reserve towards the band from 10 to 100: nearer if it is beyond 100, farther if it
    // is under 10.
    bool closer = (best > 10000.0f && d2 < best) || (best < 100.0f && d2 > best);
    bool inRange = best >= 100.0f && best <= 10000.0f && d2 > 100.0f && d2 <= 10000.0f;
    const Lie_t lie = m_shotInfo->ball.lie;
    float e2 = 0.0f;
    bool haveEntry = false;
    if (lie == kLieGreen) return;
    if (lie == 0 || lie == kLieFairway) {
        // From these lies the lower edge rises to 20, so a reserve at 15 yields to a longer one.
        if (best < 400.0f && d2 > best) closer = true;
        if (d2 > 400.0f && d2 <= 10000.0f) inRange = true;
        if (!closer && !inRange) return;
        if (lie == kLieFairway &&
            AIFeatureNetworkMgr::TestVsNetworkType(ball, shot.m_target, 12, nullptr, nullptr, nullptr, false))
            return;
        for (int32_t t : {18, 20, 14, 15})
            if (AIFeatureNetworkMgr::TestVsNetworkType(ball, shot.m_target, t, nullptr, nullptr, nullptr,
                                                       false))
                return;
    } else {
        if (!closer && !inRange) return;
        TNetwork* area = AIFeatureNetworkMgr::GetEnclosingNetwork(shot.m_target, 13);
        if (!area) area = AIFeatureNetworkMgr::GetEnclosingNetwork(shot.m_target, 12);
        if (!area) return;
        float hit[4] = {0, 0, 0, 1};
        int e = -1;
        // Measures how far the ball travels before the line meets the area. Without an
        // intersection e2 stays 0, which passes the test below as a near entry.
        if (Network_LineNetworkIntersection(ball, shot.m_target, area, area->count.get(), hit, &e))
            e2 = HDistSq(ball, hit);
        if (m_closestEntryDistSq > 100.0f && e2 < m_closestEntryDistSq) closer = true;
        if (!(e2 < 100.0f || closer)) return;
        for (int32_t t : {20, 15})
            if (AIFeatureNetworkMgr::TestVsNetworkType(ball, shot.m_target, t, nullptr, nullptr, nullptr,
                                                       false))
                return;
        // Lies 6-8 are exempt from the type 14 test.
        if (!(lie >= 6 && lie <= 8) &&
            AIFeatureNetworkMgr::TestVsNetworkType(ball, shot.m_target, 14, nullptr, nullptr, nullptr, false))
            return;
        haveEntry = true;
    }
    // The order matters: the comparison reads m_closestShot, which holds nothing useful until the
    // first reserve is stored.
    if (!m_haveClosestShot || closer || ComparePossibleShots(m_closestShot, shot) < 0.0f) {
        m_closestShot = shot;
        m_closestDistSq = d2;
        if (haveEntry) m_closestEntryDistSq = e2;
        m_haveClosestShot = 1;
    }
}
