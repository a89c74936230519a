/*
 * Answers questions about a player's round without changing the score: counts and streaks over the
 * holes, what the next stroke would mean, and the lie, slope, wind and break at the ball. Nothing
 * is cached; the queries reread the hole scores, the shot record and the game mode through the
 * small helpers at the top. The win, lead and record tests share one idea: they suppose the next
 * stroke drops, so they add one to the strokes already played and compare that with what the
 * others have or could still reach. Score types 0 and 2 compare strokes, 1 compares holes won and
 * 3 compares skins money.
 */
#include "ai/GameAnalysis.h"

#include <cfloat>
#include <cmath>

#include "ai/Expert.h"
#include "career/EarningsInfo.h"
#include "career/EarningsManager.h"
#include "career/HighScoreRecords.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverKorvoChallenge.h"
#include "core/GLOBALS.h"
#include "course/TerrainGameData.h"
#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "career/VkaTourSim.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "shot/MaterialTypes.h"
#include "shot/Wind.h"
#include "modes/GameModes.h"
#include "modes/MatchRules.h"
#include "modes/StrokeRules.h"
#include "savegame/SaveImages.h"

// Indexed by record kind, in the same order as the record table and the bits
// GameAnalysis_IsShotForRecord returns, so reordering one means reordering the others.
const char* const kRecordKindTextKeys[8] = {
    "UI_MTRecords_LowestScoreRec", "UI_MTRecords_LongestDrive", "UI_MTRecords_LongestPutt",
    "UI_MTRecords_GreensHit",      "UI_MTRecords_LeastPutts",   "UI_MTRecords_FairwaysHit",
    "UI_MTRecords_EaglesOrBetter", "UI_MTRecords_Birdies",
};

namespace {

// Starting value for the minimum searches, far above a real score. It comes back unchanged when no
// other player qualifies.
constexpr int32_t kNone = 1000;

IGameData* Data() {
    return GameMgr()->GetGameData();
}
GameModeBase* Mode() {
    return GameMgr()->GetGameMode();
}
GameModeDriver* Driver() {
    return GMDriverMgr() ? GMDriverMgr()->GetGameModeDriver() : nullptr;
}
bool Selected(int32_t i) {
    return Data()->IsHoleSelected(i) != 0;
}
int32_t Par(int32_t i) {
    return GM_GetHoleIndexPar(i);
}
// Clamped to a valid hole, because the result indexes the per-hole arrays directly; a negative
// index reads as hole 0 and one past the end as the last hole.
int32_t Cur() {
    const int32_t i = Data()->GetCurrentHoleIndex();
    return i < 0 ? 0 : i >= kRoundHoles ? kRoundHoles - 1 : i;
}
int32_t Players() {
    return GetGamePlayerCount();
}
int32_t Strokes(PlayerNumber_t p, int32_t i) {
    return GetGamePlayer(p)->hole.strokes[i];
}
GameModeSkins* SkinsMode() {
    void* skins = nullptr;
    GameModeBase* mode = GameMgr()->GetGameMode();
    return mode && mode->QueryInterface(2, skins) ? static_cast<GameModeSkins*>(skins) : nullptr;
}
// The match-style tally of a player: the holes won the modes keep in the player's game score, or in a
// skins game the money the player's skins have won, counted in the same money as a hole's value.
int32_t HolesWon(PlayerNumber_t p) {
    // The bound keeps a player number from reading outside the four money totals; anything else
    // falls through to the holes-won count.
    if (GameModeSkins* skins = SkinsMode(); skins && p >= 0 && p < 4) return skins->m_MoneyTotal[p];
    return modes::HolesWon(p);
}
// A player knocked out of a playoff.
bool OutOfPlay(PlayerNumber_t p) {
    return modes::OutOfPlay(p);
}
// The hole's result was counted when the player finished it.
bool Counted(PlayerNumber_t p, int32_t i) {
    return GetGamePlayer(p)->holeRecorded[i] != 0;
}
// Reads the live ball, so it tells about the hole being played, not earlier ones.
bool InCup(PlayerNumber_t p) {
    return GetGamePlayerCoreShotInfo(p)->ball.lie == kLieInCup;
}
bool StrokeStyle() {
    return Data()->GetScoreType() == 0 || Data()->GetScoreType() == 2;
}
// Scoring runs on over the holes of a playoff: every playoff hole may decide the event, and no round
// records are set in it.
bool Cumulative() {
    return Data()->IsPlayoffMode() != 0;
}

// The longest run of selected holes meeting the test; unselected holes neither count nor break it, and a
// hole for which `skip` holds neither counts nor breaks it.
template <class Test, class Skip>
int32_t LongestRun(Test test, Skip skip) {
    int32_t best = 0, run = 0;
    for (int32_t i = 0; i < kRoundHoles; ++i) {
        if (!Selected(i) || skip(i)) continue;
        run = test(i) ? run + 1 : 0;
        if (run > best) best = run;
    }
    return best;
}

// The second test lets a hole in one meet targets below -3 whatever the par: an ace on a par 4 is
// only -3, yet it satisfies toPar -4.
bool MeetsScore(PlayerNumber_t p, int32_t i, int32_t toPar) {
    const int32_t s = Strokes(p, i);
    return s - Par(i) <= toPar || (toPar < -3 && s == 1);
}

// Counts holes at least `under` strokes below par, walking back from the current hole or the one
// before it. Zero strokes means no score yet and is left out. With `under` 2, a par 5 counts when
// played in 3 or fewer.
int32_t SoFar(PlayerNumber_t p, int32_t includeCurrent, int32_t onlyCounted, int32_t under) {
    int32_t n = 0;
    for (int32_t i = includeCurrent ? Cur() : Cur() - 1; i >= 0; --i) {
        const int32_t s = Strokes(p, i);
        if (s >= 1 && s <= Par(i) - under && (!onlyCounted || Counted(p, i))) ++n;
    }
    return n;
}

// Walks back and stops at the first selected hole that misses the mark, so only the unbroken run
// ending now is counted. A selected hole without strokes also ends it, which matters when the
// current hole is included before the first stroke.
int32_t Streak(PlayerNumber_t p, int32_t includeCurrent, int32_t under) {
    int32_t n = 0;
    for (int32_t i = includeCurrent ? Cur() : Cur() - 1; i >= 0; --i) {
        if (!Selected(i)) continue;
        const int32_t s = Strokes(p, i);
        if (s < 1 || s > Par(i) - under) break;
        ++n;
    }
    return n;
}

float DistanceToPin(const float* position) {
    return EXPERT_HorizontalDistanceToCup(position);
}

// The standing score of a player in the event, as the lead queries compare it: the tour field's score in
// a tour event, the playoff score in a playoff, the score to par while rounds remain, else 0.
int32_t Standing(PlayerNumber_t j) {
    return GM_GetGolferRelativeCumulativeScore(j, 0);
}

// Knocked-out players are ignored; with nobody else in play the result is kNone.
int32_t LowestOtherStanding(PlayerNumber_t p) {
    int32_t m = kNone;
    for (PlayerNumber_t j = 0; j < Players(); ++j)
        if (j != p && !OutOfPlay(j) && Standing(j) < m) m = Standing(j);
    return m;
}

// The highest holes-won count (or skins total) of the other players; `none` when there are none.
int32_t HighestOther(PlayerNumber_t p, int32_t none) {
    int32_t h = none;
    bool any = false;
    for (PlayerNumber_t j = 0; j < Players(); ++j) {
        if (j == p) continue;
        // The first other player replaces `none` even with a lower tally, so the default can never
        // win the comparison against a real one.
        if (!any || HolesWon(j) > h) h = HolesWon(j);
        any = true;
    }
    return h;
}

// The fewest strokes another player has on this hole or could still finish with: a holed ball
// keeps its count, one still in play gets one more. A rival lying 3 and not in the cup counts as
// 4.
int32_t BestOtherOnHole(PlayerNumber_t p) {
    int32_t best = kNone;
    for (PlayerNumber_t j = 0; j < Players(); ++j) {
        if (j == p) continue;
        const int32_t s = Strokes(j, Cur()) + (InCup(j) ? 0 : 1);
        if (s < best) best = s;
    }
    return best;
}

// Includes the current hole, so 1 means this is the last selected one.
int32_t HolesLeft() {
    int32_t r = 0;
    for (int32_t i = Cur(); i < kRoundHoles; ++i) r += Selected(i);
    return r;
}

// The skins value of the current hole when the game mode answers the skins interface, else 0.
int32_t SkinsValue() {
    GameModeSkins* skins = SkinsMode();
    return skins ? skins->CurrentHoleValue() : 0;
}

// The lowest best-possible total of the other players in play, for the stroke-style win and lead tests.
int32_t StrokeTarget(PlayerNumber_t p) {
    // Starting from the plain standings means a rival's bad hole never raises the target. The loop
    // can only lower it, when a rival's holed score or next stroke would beat par: standing -2
    // with 2 strokes on a par 4 and the ball in play gives -2 + 2 - 4 + 1 = -3.
    int32_t m = LowestOtherStanding(p);
    const int32_t par = Par(Cur());
    for (PlayerNumber_t j = 0; j < Players(); ++j) {
        if (j == p || OutOfPlay(j)) continue;
        const int32_t v = Standing(j) + Strokes(j, Cur()) - par + (InCup(j) ? 0 : 1);
        if (v < m) m = v;
    }
    return m;
}

// Strictly lower, so holing out to draw level with the target does not pass.
bool StrokeWinTest(PlayerNumber_t p) {
    return Standing(p) + Strokes(p, Cur()) + 1 - Par(Cur()) < StrokeTarget(p);
}

// The current lead and potential hole result: from the current driver, or without one from the game mode
// as the base driver would ask it.
int32_t LeadFromDriver(PlayerNumber_t p) {
    if (GameModeDriver* d = Driver()) return d->GetCurrentLead(p);
    return Mode() ? Mode()->GetCurrentLead(p) : 0;
}
int32_t ResultFromDriver(PlayerNumber_t p) {
    if (GameModeDriver* d = Driver()) return d->GetPotentialHoleResult(p);
    return Mode() ? Mode()->GetPotentialHoleResult(p) : 0;
}

// 0 unless the current driver is the star-challenge driver; then 0 when the selected map event's flag
// byte is set, else one less than the match offset of the profile's map event.
int32_t StarChallengeOffset() {
    void* iface = nullptr;
    GameModeDriver* d = Driver();
    if (!d || !d->QueryInterface(GM_DRIVER_CHALLENGE, iface)) return 0;
    return modes::StarMatchExtra();
}

}  // namespace

// ---- counts over the round
// ------------------------------------------------------------------------------------

int32_t GameAnalysis_CountTotalPutts(PlayerNumber_t p) {
    int32_t n = 0;
    for (int32_t i = 0; i < kRoundHoles; ++i)
        if (Selected(i)) n += GM_Putts(GetGamePlayer(p), i);
    return n;
}

int32_t GameAnalysis_CountTotalFairways(PlayerNumber_t p) {
    int32_t n = 0;
    for (int32_t i = 0; i < kRoundHoles; ++i) n += Selected(i) && GetGamePlayer(p)->holeFairwayHit[i];
    return n;
}

// With onlyCounted set, a green hit on a hole whose result has not yet been counted is left out.
int32_t GameAnalysis_CountTotalGIRs(PlayerNumber_t p, int32_t onlyCounted) {
    int32_t n = 0;
    for (int32_t i = 0; i < kRoundHoles; ++i)
        n += Selected(i) && GetGamePlayer(p)->holeGreenInReg[i] && (!onlyCounted || Counted(p, i));
    return n;
}

// A par 3 without a fairway hit is skipped instead of breaking the run: fairways hit on two holes,
// then a par 3, then another hit make a streak of 3.
int32_t GameAnalysis_CountStreakFairways(PlayerNumber_t p) {
    return LongestRun([&](int32_t i) { return GetGamePlayer(p)->holeFairwayHit[i] != 0; },
                      [&](int32_t i) { return Par(i) == 3 && !GetGamePlayer(p)->holeFairwayHit[i]; });
}

int32_t GameAnalysis_CountStreakGIRs(PlayerNumber_t p) {
    return LongestRun([&](int32_t i) { return GetGamePlayer(p)->holeGreenInReg[i] != 0; }, [](int32_t) { return false; });
}

int32_t GameAnalysis_CountTotalHoleScores(PlayerNumber_t p, int32_t toPar) {
    int32_t n = 0;
    for (int32_t i = 0; i < kRoundHoles; ++i) n += Selected(i) && MeetsScore(p, i, toPar);
    return n;
}

int32_t GameAnalysis_CountStreakHoleScores(PlayerNumber_t p, int32_t toPar) {
    return LongestRun([&](int32_t i) { return MeetsScore(p, i, toPar); }, [](int32_t) { return false; });
}

int32_t GameAnalysis_CountBogeysOrWorse(PlayerNumber_t p) {
    int32_t n = 0;
    for (int32_t i = 0; i < kRoundHoles; ++i) n += Selected(i) && Strokes(p, i) - Par(i) > 0;
    return n;
}

int32_t GameAnalysis_NumBirdiesSoFarThisRound(PlayerNumber_t p, int32_t includeCurrent, int32_t onlyCounted) {
    return SoFar(p, includeCurrent, onlyCounted, 1);
}
int32_t GameAnalysis_NumEaglesSoFarThisRound(PlayerNumber_t p, int32_t includeCurrent, int32_t onlyCounted) {
    return SoFar(p, includeCurrent, onlyCounted, 2);
}
int32_t GameAnalysis_CurrentBirdieStreak(PlayerNumber_t p, int32_t includeCurrent) {
    return Streak(p, includeCurrent, 1);
}
int32_t GameAnalysis_CurrentEagleStreak(PlayerNumber_t p, int32_t includeCurrent) {
    return Streak(p, includeCurrent, 2);
}

// Looks at the nearest selected hole before the current one; with no such hole the answer is 0.
int32_t GameAnalysis_LastHoleWasTied() {
    int32_t prev = -1;
    for (int32_t i = Cur() - 1; i >= 0 && prev < 0; --i)
        if (Selected(i)) prev = i;
    if (prev < 0) return 0;
    // The modes keep one won mark per round hole, and only in match-style scoring.
    if (StrokeStyle()) return 1;
    // One won mark from any player is enough to say the hole was not tied.
    for (PlayerNumber_t j = 0; j < Players(); ++j)
        if (modes::WonMark(j, prev)) return 0;
    return 1;
}

// ---- the current shot and ball
// ------------------------------------------------------------------------------------

int32_t GameAnalysis_IsPuttFor(PlayerNumber_t p) {
    // The score to par if the next stroke drops: 2 strokes played on a par 4 give 2 + 1 - 4 = -1,
    // a putt for birdie.
    return Strokes(p, Cur()) + 1 - Par(Cur());
}

// Both the ground material's lie class and the ball's own lie state must match; neither is enough
// alone.
int32_t GameAnalysis_GetFairwayDrive(PlayerNumber_t p) {
    const PhysicsBall_t& b = GetGamePlayerCoreShotInfo(p)->ball;
    return MaterialTypes::getLieID(b.currentMaterial) == 1 && (b.lie == 1 || b.lie == 9 || b.lie == 12);
}

int32_t GameAnalysis_CurrentShotGIR(PlayerNumber_t p, int32_t early, int32_t strict) {
    const PhysicsBall_t& b = GetGamePlayerCoreShotInfo(p)->ball;
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    const TGD_MaterialInfo* m = tgd ? Ter_GetSupportingGroundMaterial(tgd, b.position) : nullptr;
    if (!m || m->uiLieID.get() == kMatClassGreen) return 0;
    const int32_t s = Strokes(p, Cur()), par = Par(Cur());
    // The early form allows one stroke fewer than the test below, since the stroke that reaches
    // the green is still to come: on a par 4, at most 1 stroke here against 2 there. `strict`
    // takes one more off either limit, asking for better than regulation.
    if (early) return strict ? s < par - 3 : s <= par - 3;
    if (b.lie != kLieGreen && b.lie != kLieInCup) return 0;
    return strict ? s < par - 2 : s <= par - 2;
}

// Measured on the ground plane from where the shot started, ignoring height. Squaring in double
// avoids float overflow, and the cap keeps the narrowed result finite.
float GameAnalysis_GetCurrentBallFlightDistance(PlayerNumber_t p) {
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(p);
    const double dx = double(shot->ball.position[0]) - shot->startPosition[0];
    const double dz = double(shot->ball.position[2]) - shot->startPosition[2];
    const double d = std::sqrt(dx * dx + dz * dz);
    return d > double(FLT_MAX) ? FLT_MAX : float(d);
}

float GameAnalysis_GetCurrentDistanceToPin(PlayerNumber_t p) {
    return DistanceToPin(GetGamePlayerCoreShotInfo(p)->ball.position);
}
float GameAnalysis_GetInitialDistanceToPin(PlayerNumber_t p) {
    return DistanceToPin(GetGamePlayerCoreShotInfo(p)->startPosition);
}
// Uses the predicted ball, where the two queries above use the live ball and the start of the
// shot.
float GameAnalysis_GetEstimatedDistanceToPin(PlayerNumber_t p) {
    return DistanceToPin(GetGamePlayer(p)->predictedBall.position);
}

// The material is looked up first so that an unknown one gives -1 and not a lie class.
int32_t GameAnalysis_GetEstimatedLie(PlayerNumber_t p) {
    const int32_t m = GetGamePlayer(p)->predictedBall.currentMaterial;
    return MaterialTypes::getMaterial(m) ? int32_t(MaterialTypes::getLieID(m)) : -1;
}

// The sideways tilt of the ground under the ball relative to the aim, in whole degrees, taken from
// the normal of the supporting triangle. Missing terrain, ground or vertices give 0, the same
// answer as level ground.
int32_t GameAnalysis_GetSidehillLie(PlayerNumber_t p) {
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(p);
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    if (!tgd) return 0;
    TGD_VertexRef* verts = nullptr;
    const float h =
        Ter_GetSupportingGroundTriangle(tgd, shot->ball.position, nullptr, nullptr, &verts, nullptr);
    if (h == Ter_kNoGround || !verts) return 0;
    float c[3][3];
    for (int k = 0; k < 3; ++k) {
        const TGD_Vertex* v = verts[k].get();
        if (!v) return 0;
        c[k][0] = v->x.get();
        c[k][1] = v->y.get();
        c[k][2] = v->z.get();
    }
    // Two edges of the triangle; their cross product is the normal.
    const float a[3] = {c[0][0] - c[1][0], c[0][1] - c[1][1], c[0][2] - c[1][2]};
    const float b[3] = {c[1][0] - c[2][0], c[1][1] - c[2][1], c[1][2] - c[2][2]};
    float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 0.0f)
        for (float& v : n) v /= len;
    // The vertex order may leave the normal pointing down. Turning it upward keeps the sign of the
    // tilt independent of that order.
    if (n[1] < 0.0f)
        for (float& v : n) v = -v;
    // A triangle with no area leaves a zero normal that was never scaled to length 1; it is
    // rejected here.
    const float nn = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if (nn < 0.99f || nn > 1.01f) return 0;
    const float yaw = shot->aimAngle;
    // The aim points along (-sin yaw, cos yaw) in x and z, as in the wind query, so (cos yaw, sin
    // yaw) is the direction across it. With yaw 0 and a normal of (0.2, 0.98, 0), the tilt is
    // atan2(0.2, 0.98), about 11.5 degrees, returned as 11.
    const float s = n[0] * std::cos(yaw) + n[2] * std::sin(yaw);
    // On a wall the normal has almost no upward part, so the answer is fixed at a right angle with
    // the sign of the sideways part.
    if (std::fabs(n[1]) < 0.000001f) return s >= 0.0f ? 90 : -90;
    return int32_t(std::atan2(s, n[1]) * 57.2958f);
}

// Sorts the wind into quarters around the aim: 2 blows along it, 1 against it, 4 and 3 across it
// from either side. Wind of 6 or less returns 0.
int32_t GameAnalysis_vGetPlayerWindDirection(PlayerNumber_t p) {
    float v[4] = {};
    if (Wind_GetPhysicsWindVelocity(v) <= 6.0f) return 0;
    const float pi = 3.14159265f;
    // The heading the wind blows toward, less the aim angle, then wrapped into one turn. With aim
    // 0, a velocity of (-8, 0, 0) gives atan2(8, 0), a quarter turn, which falls in sector 4.
    float w = std::atan2(-v[0], v[2]) - GetGamePlayerCoreShotInfo(p)->aimAngle;
    while (w < 0.0f) w += 2.0f * pi;
    while (w > 2.0f * pi) w -= 2.0f * pi;
    // The quarter around the aim straddles zero, so it needs both ends of the range; the later
    // tests rely on it having been taken out first.
    if (w >= 7.0f * pi / 4.0f || w <= pi / 4.0f) return 2;
    if (w <= 3.0f * pi / 4.0f) return 4;
    if (w <= 5.0f * pi / 4.0f) return 1;
    return 3;
}

// The signed angle in radians, seen from the ball, between the line to the cup and the line to the
// shown break line's aim point.
float GameAnalysis_GetPuttBreakAngle(PlayerNumber_t p) {
    const float* ball = GetGamePlayerCoreShotInfo(p)->ball.position;
    const float* pin = EXPERT_CurrentCup();
    const float zero[4] = {};
    if (!pin) pin = zero;
    const BreakLineData* line = BreakLine::ShownLine(GetGamePlayer(p)->viewIndex);
    const float* aim = line ? line->aimPoint : zero;
    float A[2] = {pin[0] - ball[0], pin[2] - ball[2]};
    float B[2] = {aim[0] - ball[0], aim[2] - ball[2]};
    for (float* v : {A, B}) {
        // Both directions are brought to length 1 so their dot product is the cosine. A
        // zero-length one is left alone to avoid dividing by zero.
        const float len = std::sqrt(v[0] * v[0] + v[1] * v[1]);
        if (len > 0.0f) {
            v[0] /= len;
            v[1] /= len;
        }
    }
    float dot = A[0] * B[0] + A[1] * B[1];
    // Rounding can push the cosine just past 1, where acos would return NaN.
    dot = dot < -1.0f ? -1.0f : dot > 1.0f ? 1.0f : dot;
    const float angle = std::acos(dot);
    // The cross product gives the side: with the cup along +z and the aim point toward +x it is
    // -1, so the angle is negative.
    return B[1] * A[0] - B[0] * A[1] < 0.0f ? -angle : angle;
}

// ---- standing and awards
// --------------------------------------------------------------------------------------------

int32_t GameAnalysis_GetPotentialHoleResult(PlayerNumber_t p) {
    // Returns 2 for winning the hole, 1 for a tie, 0 for losing it, and 3 when there is no
    // opponent or the stroke would not settle the hole.
    if (Players() <= 1) return 3;
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(p);
    int32_t& strokes = GetGamePlayer(p)->hole.strokes[Cur()];
    const int32_t savedLie = shot->ball.lie;
    // The mode is asked about a holed ball by briefly changing the live shot and stroke count.
    // Both must be put back before any return, or the player's real score and lie would stay
    // altered.
    shot->ball.lie = kLieInCup;
    strokes += 1;
    GameModeBase* mode = Mode();
    const bool finished = mode && mode->HoleFinished(p, 1);
    strokes -= 1;
    shot->ball.lie = savedLie;
    if (!finished) return 3;
    // The real count is restored by now, so the supposed stroke is added again. Lying 3 against a
    // rival who holed out in 4 gives 4 against 4, a tie.
    const int32_t own = Strokes(p, Cur()) + 1, best = BestOtherOnHole(p);
    return own < best ? 2 : own == best ? 1 : 0;
}

// Sums the selected holes before this one, then adds the current hole as if the next stroke drops.
// Match and skins scoring return 0.
int32_t GameAnalysis_GetPotentailRoundParScore(PlayerNumber_t p) {
    if (!StrokeStyle()) return 0;
    int32_t score = 0;
    for (int32_t i = 0; i < Cur(); ++i)
        if (Selected(i)) score += Strokes(p, i) - Par(i);
    return score + Strokes(p, Cur()) + 1 - Par(Cur());
}

int32_t GameAnalysis_GetCurrentEventLead(PlayerNumber_t p) {
    if (Players() <= 1) return 0;
    switch (Data()->GetScoreType()) {
        case 0:
        case 2:
            // Lower is better in strokes, so the subtraction is reversed to keep a positive lead
            // meaning ahead: others at best -3 against -5 gives 2.
            return LowestOtherStanding(p) - (OutOfPlay(p) ? 0 : Standing(p));
        case 1:
            return HolesWon(p) - HighestOther(p, 0);
        case 3:
            return HolesWon(p) - HighestOther(p, 0);
        default:
            return 0;
    }
}

int32_t GameAnalysis_GetPotentialEventLead(PlayerNumber_t p) {
    if (Players() <= 1) return 0;
    const int32_t type = Data()->GetScoreType();
    if (type == 0 || type == 2) {
        const int32_t par = Par(Cur());
        int32_t m = kNone;
        for (PlayerNumber_t j = 0; j < Players(); ++j) {
            if (j == p || OutOfPlay(j)) continue;
            // Only rivals who have holed out get this hole added; the others are held at their
            // standing. This differs from StrokeTarget, which credits them with holing their next
            // stroke.
            const int32_t v = Standing(j) + (InCup(j) ? Strokes(j, Cur()) - par : 0);
            if (v < m) m = v;
        }
        return m - (Standing(p) + Strokes(p, Cur()) + 1 - par);
    }
    if (type != 1 && type != 3) return 0;
    // The current lead moves by what the hole is worth, one hole in match play or the skins value.
    // A tie or an unsettled hole leaves it as it is.
    const int32_t L = LeadFromDriver(p), R = ResultFromDriver(p);
    const int32_t v = type == 1 ? 1 : SkinsValue();
    return R == 2 ? L + v : R == 0 ? L - v : L;
}

int32_t GameAnalysis_IsPuttForWin(PlayerNumber_t p) {
    if (Players() <= 1) return 0;
    const int32_t type = Data()->GetScoreType();
    const int32_t r = HolesLeft(), own = Strokes(p, Cur()), best = BestOtherOnHole(p);
    if (type == 0 || type == 2) {
        // A stroke event can only be won on the last selected hole, except in a playoff, where
        // each hole may decide it.
        if (r != 1 && !Cumulative()) return 0;
        return StrokeWinTest(p);
    }
    if (type == 1) {
        // The offset is added to the best rival's tally, so a positive one demands a larger
        // winning margin.
        const int32_t h = HighestOther(p, -1) + StarChallengeOffset();
        const int32_t won = HolesWon(p);
        // The match is won when the lead exceeds the holes left after this one, r - 1. The first
        // clause wins the hole, the second at least halves it. With 3 holes left including this, 2
        // up needs the win (3 > 2), while 3 up needs only the half.
        return (own < best - 1 && won + 1 - h > r - 1) || (own < best && won - h > r - 1);
    }
    if (type == 3)
        return own < best - 1 &&
               HighestOther(p, 0) < HolesWon(p) + SkinsValue();
    return 0;
}

int32_t GameAnalysis_IsPuttForLead(PlayerNumber_t p) {
    if (Players() <= 1) return 0;
    const int32_t type = Data()->GetScoreType();
    const int32_t own = Strokes(p, Cur()), best = BestOtherOnHole(p);
    if (type == 0 || type == 2) {
        // A player already strictly ahead cannot take the lead, so the answer is 0.
        if (Standing(p) < LowestOtherStanding(p)) return 0;
        return StrokeWinTest(p);
    }
    // Only a level match qualifies: from behind, one hole can at best draw level.
    if (type == 1) return HighestOther(p, -1) == HolesWon(p) && own < best - 1;
    if (type == 3) {
        const int32_t top = HighestOther(p, 0), mine = HolesWon(p);
        // The player must be level or behind now and strictly ahead once this hole's value is
        // added.
        return mine <= top && own < best - 1 && mine + SkinsValue() > top;
    }
    return 0;
}

// Returns one bit per record kind that the next stroke could set, numbered as in
// kRecordKindTextKeys. Computer players get 0.
uint32_t GameAnalysis_IsShotForRecord(PlayerNumber_t p) {
    if (PLR_IsAIPlayer(p)) return 0;
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(p);
    const int32_t lie = shot->ball.lie, cur = Cur(), s = Strokes(p, cur), par = Par(cur);
    const bool onGreen = lie == kLieGreen || lie == kLieFringe, cum = Cumulative();
    // The best entry of each kind in the current course's table of the record book.
    int32_t rec[8] = {};
    // A course outside the table leaves the entries at 0, which the two lowest-is-best kinds can
    // never beat.
    const int32_t course = Data()->GetCurrentCourse();
    if (course >= 0 && course < kHSRCourses)
        for (int32_t k = 0; k < 8; ++k) rec[k] = HSR_Book()->courses[course][k][0].value.get();
    int32_t allStrokes = 0, allPutts = 0;
    for (int32_t i = 0; i < kRoundHoles; ++i) {
        allStrokes += Strokes(p, i);
        allPutts += GM_Putts(GetGamePlayer(p), i);
    }
    // Each entry supposes the coming stroke succeeds and needs the result to beat the book
    // strictly. Round totals wait for the last hole, index 17. Putt distance is in yards and the
    // record in feet, hence the factor 3. A green in regulation needs s + 1 <= par - 2, so on a
    // par 4 only the second stroke or earlier qualifies.
    bool set[8] = {
        !cum && cur == 17 && allStrokes + 1 < rec[0],
        lie == 0,
        onGreen && shot->puttDistance * 3.0f > float(rec[2]),
        !cum && !onGreen && s + 1 <= par - 2 && GameAnalysis_CountTotalGIRs(p, 0) + 1 > rec[3],
        !cum && cur == 17 && allPutts + (onGreen ? 1 : 0) < rec[4],
        !cum && lie == 0 && par >= 4 && GameAnalysis_CountTotalFairways(p) + 1 > rec[5],
        !cum && s + 1 <= par - 2 && GameAnalysis_NumEaglesSoFarThisRound(p, 0, 0) + 1 > rec[6],
        !cum && s + 1 <= par - 1 && GameAnalysis_NumBirdiesSoFarThisRound(p, 0, 0) + 1 > rec[7],
    };
    // A kind is reported only if the record manager exists and accepts the present game settings
    // for it.
    uint32_t bits = 0;
    for (int32_t k = 0; k < 8; ++k)
        if (set[k] && HSRMgr() && HSRMgr()->CheckRecordGameSetting(k)) bits |= 1u << k;
    return bits;
}

// The trophy balls 0-22 that the shot being played would earn: a query of the shot and hole rules, and
// in a cumulative game of the game rules, reading each evaluation's live trophy row.
uint32_t GameAnalysis_IsShotForTrophyBall(PlayerNumber_t p) {
    EarningsManager* m = EarningsMgr();
    if (!m) return 0;
    uint32_t bits = 0;
    // The trophy count is not kept per kind, so each row must be collected straight after its own
    // evaluation, before the next one runs. The range check drops negative entries and keeps the
    // shift within the known balls.
    auto collect = [&](int32_t kind) {
        for (int32_t n = 0; n < m->live.trophyCount && n < kEarningsListSize; ++n) {
            const int32_t t = m->live.trophyBall[kind][n];
            if (t >= 0 && t <= kTrophyBallDisabled) bits |= 1u << t;
        }
    };
    m->GetEndOfShotBonus(p, nullptr, 1);
    collect(kEarnKindShot);
    m->GetEndOfHoleBonus(p, 1);
    collect(kEarnKindHole);
    if (Cumulative()) {
        m->GetEndOfGameBonus(p, 1, 0, 1);
        collect(kEarnKindGame);
    }
    return bits;
}

// Whether the predicted ball earns a shot trophy ball or, ending in the cup, a hole one.
int32_t GameAnalysis_IsPredictedBallTrophy(PlayerNumber_t p) {
    EarningsManager* m = EarningsMgr();
    if (!m || PLR_IsAIPlayer(p)) return 0;
    PhysicsBall_t* ball = &GetGamePlayer(p)->predictedBall;
    // The shot rules are tried first and settle the answer alone; the hole rules matter only for a
    // ball predicted to finish in the cup.
    if (m->GetEndOfShotTrophyBall(p, ball, 1) > 0) return 1;
    return ball->lie == kLieInCup && m->GetEndOfHoleTrophyBall(p, ball, 1) > 0 ? 1 : 0;
}

// Whether the predicted ball sets a shot record or, ending in the cup, a hole record (checked as if the
// stroke were already counted; nothing is entered).
int32_t GameAnalysis_IsPredictedBallRecord(PlayerNumber_t p) {
    HighScoreRecords* book = HSRMgr();
    if (!book || PLR_IsAIPlayer(p)) return 0;
    PhysicsBall_t* ball = &GetGamePlayer(p)->predictedBall;
    if (book->GetEndOfShotRecord(p, ball, 0, 1, 0) > 0) return 1;
    return ball->lie == kLieInCup && book->GetEndOfHoleRecord(p, ball, 0, 1, 0) > 0 ? 1 : 0;
}
