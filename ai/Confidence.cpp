// The confidence model and the training events of a profile (see the header).
#include "ai/Confidence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ai/Expert.h"
#include "ai/ShotRiskCalculator.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/Locale.h"
#include "course/TerrainGameData.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "shot/MaterialTypes.h"
#include "uiruntime/ZifAPI.h"

// Records how a golfer's shots and holes turned out, and turns that history into confidence values
// and training events. During a hole, StoreShotPath and then UpdateShotConfidenceStats fill one
// buffer record, and the second call also scores the shot into its type's five-entry ring.
// CommitScoreConfidenceBuffer closes the hole by storing its score in a three-entry ring and
// restarting the buffer. The Compute methods weigh these rings and refresh the overall value,
// while the Get and Find methods answer queries from the same records. Both updates store the new
// score before looking for a training event, because that check counts it.
const int32_t TrainingEvent::s_min_pass_scores[kConfShotTypes] = {90, 80, 75, 75, 75, 75};
// A shot scoring at or below its type's entry counts as failed in CheckAndAddTrainingEvent.
const int32_t TrainingEvent::s_fail_scores[kConfShotTypes] = {50, 50, 50, 50, 50, 50};

namespace {

constexpr const char* kConfidenceSlider = "iHud.fullScreenLayerClip.tabs.confidenceTab.confidenceSlider._xscale";

IGameData* Data() {
    return GameMgr()->GetGameData();
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

float Horizontal(const float* a, const float* b) {
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

// The value i places back in a ring whose newest entry sits at index.
int32_t RingBack(const int8_t* ring, int32_t size, int32_t index, int32_t back) {
    // The second modulo brings a negative remainder back into range: size 5, index 1 and back 3
    // give -2, then 3. Callers keep back below the number of stored entries, so unused slots are
    // not read.
    return ring[((index - back) % size + size) % size];
}

int32_t Par(GM_CourseType_t course, int32_t hole) {
    return GM_GetHolePar(course, hole);
}

// The lie class of the ground under a point, probing from 100 above the given height; -1 without a
// triangle.
int32_t LieClassUnder(float x, float z, float height) {
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    if (!tgd) return -1;
    // The probe starts above the point so that ground somewhat higher than the given height is
    // still found.
    const float pos[4] = {x, height + 100.0f, z, 0.0f};
    TGD_Cell* cell = nullptr;
    TGD_PolygonReference* polyref = nullptr;
    TGD_VertexRef* verts = nullptr;
    Ter_GetSupportingWorldTriangle(tgd, pos, &cell, &polyref, &verts);
    if (!polyref) return -1;
    return static_cast<int32_t>(MaterialTypes::getLieID(polyref->Info()->ucMaterial));
}

// Gives the penalty for one sampled point of a type 4 shot's line. Classes not named here weigh 0,
// and so does -1, the answer for a point with no triangle.
int32_t PunchHazardWeight(int32_t lieClass) {
    switch (lieClass) {
        case 1: case 2: case 4: return 1;
        case 5: return 3;
        case 10: case 11: case 21: return 4;
        case 6: case 7: case 16: case 20: case 22: return 5;
        default: return 0;
    }
}

// The record's own calculator wins; the shared instance serves only when none is set.
ShotRiskCalculator* Calculator(const Confidence& c) {
    ShotRiskCalculator* calc = c.calculator.get();
    return calc ? calc : RISK_GetInstancePtr();
}

void Show(int32_t overall) {
    ZifSetInternalVariable(kConfidenceSlider, overall);
}

}  // namespace

int32_t ConfHoleWordStrokes(uint32_t word) {
    return static_cast<int32_t>((word >> 16) & 15);
}
// The score is a signed four-bit number in bits 20 to 23, so 14 reads as -2 and 7 stays 7.
int32_t ConfHoleWordScore(uint32_t word) {
    const int32_t v = static_cast<int32_t>((word >> 20) & 15);
    return v >= 8 ? v - 16 : v;
}
// Only bits 16 to 23 are replaced; the rest of the word passes through. Values are masked to four
// bits, not clamped, so the caller must first bring strokes into 0 to 15 and the score into -7 to
// 7.
uint32_t ConfHoleWordWith(uint32_t word, int32_t strokes, int32_t score) {
    word &= ~0x00FF0000u;
    return word | (static_cast<uint32_t>(strokes & 15) << 16) | (static_cast<uint32_t>(score & 15) << 20);
}

// Maps strokes over par (s) on a hole of par p to confidence, with level par at 70. On a par 4,
// two over gives 70 - 70 * 2 / 7 = 50, and one under gives 70 + 30 / 3 = 80.
int32_t Confidence_ScoreToConfidence(int32_t s, int32_t p) {
    // A par outside 2 to 10 is taken as the nearest: beyond it a divisor reaches 0.
    p = Clamp(p, 2, 10);
    s = Clamp(s, -7, 7);
    if (s >= 1) return F2I32(70.0f - 70.0f * static_cast<float>(s) / static_cast<float>(11 - p));
    if (s == 0) return 70;
    return F2I32(70.0f + 30.0f * static_cast<float>(-s) / static_cast<float>(p - std::max(p - 3, 1)));
}

// Every access to the hole history goes through this range check, so callers must handle null for
// a course or hole without a record.
ConfHoleRecord* Confidence::Hole(GM_CourseType_t course, int32_t hole) {
    if (course < 0 || course >= kConfCourses || hole < 0 || hole >= kConfHoles) return nullptr;
    return &holes[course][hole];
}

void Confidence::Init() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    for (auto& course : holes)
        for (ConfHoleRecord& h : course) {
            // The extremes start at the wrong ends, so the first committed score raises worst or
            // lowers best. A first score of exactly 7 over leaves bestWord as it is, since the
            // comparison there is strict.
            h.worst = -7;
            h.bestWord = ConfHoleWordWith(0, 0, 7);
            // The rings start on their last slot because an update advances the index before it
            // writes, which puts the first entry in slot 0.
            h.ringIndex = 2;
        }
    for (ConfShotTypeRecord& t : shotTypes) t.ringIndex = 4;
    for (TrainingEvent& e : training.events) {
        // State 1 marks a free slot and state 0 a live event, so zeroed memory alone would look
        // like a full list.
        e.type = kConfHoleEventType;
        e.state = 1;
    }
}

// Writes into the record at bufferCount, which UpdateShotConfidenceStats then advances. Called
// after it, the path would land in the following shot's record. Once five shots are held, further
// paths are dropped.
void Confidence::StoreShotPath(const int16_t values[9]) {
    if (bufferCount < 0 || bufferCount >= kConfBufferShots) return;
    for (int i = 0; i < 9; ++i) buffer[bufferCount].point[i] = values[i];
}

void Confidence::UpdateShotConfidenceStats(Club_t club, ShotType_t shotType, uint8_t power, PlayerNumber_t player) {
    if (bufferCount >= 0 && bufferCount < kConfBufferShots) buffer[bufferCount].Set(shotType, club, power);
    if (shotType < 0 || shotType >= kConfShotTypes) {
        // A type outside 0 to 5 has no history; type 6 would pass for a hole event.
        Diag_Printf("confidence: shot type %d is outside 0-5; only the hole's shot buffer records it", shotType);
        return;
    }
    ConfShotTypeRecord& t = shotTypes[shotType];
    // An index outside the ring also restarts at 0, so the write below stays in bounds.
    t.ringIndex = static_cast<int8_t>(t.ringIndex >= 4 || t.ringIndex < 0 ? 0 : t.ringIndex + 1);
    const int32_t score = CalculateShotScore(player, shotType, club);
    t.last[t.ringIndex] = static_cast<int8_t>(score);
    const int32_t n = t.count;
    // The long-run average begins with the sixth shot: n is then 5, so it becomes that score
    // alone. On the seventh it is (score + average) / 2. The division drops fractions.
    if (n >= 5) t.average = static_cast<int8_t>((score + (n - 5) * t.average) / (n - 4));
    // Stopping at 127 keeps the count within its signed byte; from then on the average's divisor
    // stays at 123.
    t.count = static_cast<int8_t>(std::min(n + 1, 127));

    // The buffer's shot count follows the player's strokes on the hole (penalty strokes leave records
    // without a power); it never passes the buffer's five records.
    const IGameData* data = Data();
    const int32_t holeIndex = data->GetCurrentHoleIndex();
    const GamePlayer* gp = player >= 0 && player < 4 ? GetGamePlayer(player) : nullptr;
    const int32_t strokes = gp && holeIndex >= 0 && holeIndex < 18 ? gp->hole.strokes[holeIndex] : 0;
    int32_t count = std::max<int32_t>(bufferCount, 0);
    if (count < kConfBufferShots) ++count;
    // With one record held and four strokes on the hole, the count goes to 2, then records 2 and 3
    // keep their type and club but get power 0, and the count ends at 4.
    while (count < strokes && count < kConfBufferShots) {
        buffer[count].Set(buffer[count].Type(), buffer[count].Club(), 0);
        ++count;
    }
    bufferCount = static_cast<int8_t>(count);
    // The ring must already hold this score, since the check looks for repeated failures among the
    // stored entries.
    CheckAndAddTrainingEvent(data->GetCurrentCourse(), holeIndex, shotType, score, player);
}

void Confidence::CommitScoreConfidenceBuffer(GM_CourseType_t course, int32_t hole, int32_t strokes,
                                             PlayerNumber_t player) {
    ConfHoleRecord* h = Hole(course, hole);
    if (!h) {
        Diag_Printf("confidence: course %d hole %d keeps no history; the hole's score is not committed", course,
                    hole);
        // Even without a history record the buffer restarts, or this hole's shots would run into
        // the next one's.
        bufferCount = 0;
        return;
    }
    // The clamp keeps the score inside the signed four bits of the packed word.
    const int32_t s = Clamp(strokes - Par(course, hole), -7, 7);
    bufferWord = ConfHoleWordWith(bufferWord, std::min(std::max(strokes, 0), 15), s);
    // Only a strictly better score replaces the stored shots, so on a tie the earlier round's
    // paths stay. Shots and word are copied together so that they describe the same round.
    if (s < ConfHoleWordScore(h->bestWord)) {
        std::memcpy(h->bestShots, buffer, sizeof buffer);
        h->bestWord = bufferWord.get();
    }
    h->worst = static_cast<int8_t>(std::max<int32_t>(h->worst, s));
    h->ringIndex = static_cast<int8_t>(h->ringIndex >= 2 || h->ringIndex < 0 ? 0 : h->ringIndex + 1);
    h->last[h->ringIndex] = static_cast<int8_t>(s);
    h->attempts = static_cast<int8_t>(std::min(h->attempts + 1, 127));
    const int32_t n = h->attempts;
    // This average is in confidence points, unlike last and worst, which hold strokes over par.
    h->average = static_cast<int8_t>((Confidence_ScoreToConfidence(s, Par(course, hole)) + h->average * n) / (n + 1));
    // Only the count is reset; the records are overwritten as the next hole's shots arrive.
    bufferCount = 0;
    CheckAndAddTrainingEvent(course, hole, kConfHoleEventType, s, player);
}

// Rates a finished shot from 0 to 100. The lie where the ball ended sets a base, the ground it was
// played from may add to it, and a term for each shot type compares the progress made with an
// expected percentage.
int32_t Confidence::CalculateShotScore(PlayerNumber_t player, ShotType_t t, Club_t club) {
    const CoreShotInfo_t* shot = player >= 0 && player < 4 ? GetGamePlayerCoreShotInfo(player) : nullptr;
    if (!shot) return 0;
    const float* S = shot->startPosition;
    const float* T = shot->target;
    const float* B = shot->ball.position;
    const float* P = EXPERT_CurrentCup();
    // All distances here are horizontal, so height differences between start, target and cup do
    // not count.
    const float G = P ? Horizontal(S, P) : 0.0f;
    const float BP = P ? Horizontal(B, P) : 0.0f;
    const float ST = Horizontal(S, T), BT = Horizontal(B, T);
    // A divisor of 0 counts the percentage as 0.
    const float pin = G != 0.0f ? 100.0f * (G - BP) / G : 0.0f;
    const float tgt = ST != 0.0f ? 100.0f * (ST - BT) / ST : 0.0f;

    const int32_t lie = shot->ball.lie;
    int32_t score;
    switch (lie) {
        case 1: case 2: case 10: score = 70; break;
        case 3: case 4: case 6: case 11: score = 50; break;
        case 5: case 7: case 8: score = 30; break;
        case 9: score = 75; break;
        case 13: case 16: return 0;
        // This lie skips the type terms below. Starts 6 or more from the cup score 100, and
        // shorter ones lose up to 30: from 3 away the result is 85.
        case 12: return 100 - F2I32(30.0f * std::max(0.0f, (6.0f - G) / 6.0f));
        default: score = 50; break;
    }
    const int32_t startClass = LieClassUnder(S[0], S[2], S[1]);
    // Starting from these two ground classes earns a bonus, so the same result counts for more
    // there.
    if (startClass == 11) score += 10;
    else if (startClass == 6) score += 20;

    switch (t) {
        case 0: {
            if (lie != 9) score -= 40;
            // The expected progress eases with distance: 75 percent for starts under 15, 71.25 at
            // 20, and 63.75 from 30 on.
            const float g = G < 15.0f ? 100.0f : std::max(85.0f, 100.0f - (G - 15.0f));
            score += F2I32(pin - 0.75f * g);
            break;
        }
        case 1: {
            const float D = EXPERT_PlrClubDistance(player, t, club, true);
            const float PT = P ? Horizontal(P, T) : 0.0f;
            // The extra length of going to the cup by way of the target instead of straight; near
            // 0 the target lies on the line to the cup.
            const int32_t off = std::abs(F2I32(PT + ST - G));
            // Progress to the cup counts only if the club outreaches it and the target is nearly
            // on the way. With the cup 200 away, the detour must be under 10. Otherwise the shot
            // is judged against its target, at a weight of 0.7.
            if (D > G && off < F2I32(0.05f * G)) score += F2I32(pin - 70.0f);
            else score += F2I32(0.7f * (tgt - 70.0f));
            break;
        }
        case 2:
            if (lie != 9) score -= 30;
            score += F2I32(pin - 70.0f);
            break;
        case 3:
            if (lie != 9) score -= 10;
            // The better of the two percentages counts, so a shot may succeed by reaching either
            // its target or the cup.
            score += F2I32(std::max(pin, tgt) - 70.0f);
            break;
        case 4: {
            // Ten samples at the tenths of the way from S to T, the last on T.
            int32_t hazard = 0;
            for (int i = 1; i <= 10; ++i) {
                const float f = static_cast<float>(i) / 10.0f;
                hazard += PunchHazardWeight(LieClassUnder(S[0] + (T[0] - S[0]) * f, S[2] + (T[2] - S[2]) * f, S[1]));
            }
            // Each of the ten samples weighs at most 5, so this allowance reaches at most 25. It
            // is subtracted from the score in all three branches below.
            const float half = 0.5f * static_cast<float>(hazard);
            const float D = EXPERT_PlrClubDistance(player, t, club, true);
            if (D < G && D < ST && D != 0.0f) score += F2I32(std::fabs((ST - BT) / D) - 75.0f - half);
            else if (ST >= G) score += F2I32(pin - 75.0f - half);
            else score += F2I32(tgt - 75.0f - half);
            break;
        }
        case 5:
            if (lie >= 6 && lie <= 8) score -= 20;
            else if (lie >= 3 && lie <= 5) score -= 10;
            // The larger percentage is used, but the bar differs: the target needs 60 and the cup
            // 50 to add points. With 80 for the target and 70 for the cup, 20 is added.
            score += pin <= tgt ? F2I32(tgt - 60.0f) : F2I32(pin - 50.0f);
            break;
        default:
            break;
    }
    // The bounds also let the result fit the signed byte of the shot-type ring.
    return Clamp(score, 0, 100);
}

// Blends the last three scores with the best and the worst, each first mapped to confidence. A
// hole with no record or no attempts yields 0. The result is kept as one of the four parts of the
// overall value.
int32_t Confidence::ComputeHoleHistoryConfidence(GM_CourseType_t course, int32_t hole) {
    const ConfHoleRecord* h = Hole(course, hole);
    int32_t value = 0;
    const int32_t n = h ? std::max<int32_t>(h->attempts, 0) : 0;
    const int32_t c = std::min(n, 3);
    if (c > 0) {
        const int32_t par = Par(course, hole);
        float L = 0.0f;
        for (int32_t i = 1; i <= n; ++i) L += 1.0f / static_cast<float>(i);
        // The best and the worst each get a share of 1 / (c + 1). After one attempt the total is 1
        // + 2/2 = 2, so the newest score weighs 0.5 and the best and worst 0.25 each.
        L += 2.0f / static_cast<float>(c + 1);
        const float w = 1.0f / L;
        for (int32_t i = 0; i < c; ++i)
            value += F2I32(static_cast<float>(Confidence_ScoreToConfidence(RingBack(h->last, 3, h->ringIndex, i), par)) *
                           w / static_cast<float>(i + 1));
        const float last = static_cast<float>(c + 1);
        value += F2I32(static_cast<float>(Confidence_ScoreToConfidence(ConfHoleWordScore(h->bestWord), par)) * w / last);
        value += F2I32(static_cast<float>(Confidence_ScoreToConfidence(h->worst, par)) * w / last);
    }
    holeConfidence = value;
    if (overallEnabled) ComputeOverallConfidence();
    return value;
}

// Weighs the five newest scores by 1, 1/2, 1/3 and so on, newest first, and gives what is left of
// the weight to the long-run average. A type with no shots, or an unknown one, gives 0.
int32_t Confidence::ComputeShotTypeConfidence(ShotType_t shotType) {
    int32_t value = 0;
    if (shotType >= 0 && shotType < kConfShotTypes) {
        const ConfShotTypeRecord& t = shotTypes[shotType];
        const int32_t n = std::max<int32_t>(t.count, 0);
        float H = 0.0f;
        for (int32_t i = 1; i <= n; ++i) H += 1.0f / static_cast<float>(i);
        const float w = n > 0 ? 1.0f / H : 0.0f;
        float tail = 0.0f;
        // Up to five shots the ring entries carry the whole weight. With six, the harmonic sum is
        // 2.45, so the newest weighs about 0.41 and the average about 0.07.
        if (n > 5) {
            tail = 1.0f;
            for (int32_t i = 1; i <= 5; ++i) tail -= w / static_cast<float>(i);
        }
        float sum = 0.0f;
        for (int32_t i = 0; i < std::min(n, 5); ++i)
            sum += static_cast<float>(RingBack(t.last, 5, t.ringIndex, i)) * w / static_cast<float>(i + 1);
        value = F2I32(sum + tail * static_cast<float>(t.average));
    }
    shotConfidence = value;
    if (overallEnabled) ComputeOverallConfidence();
    return value;
}

int32_t Confidence::ComputeRiskConfidence() {
    // Confidence is the complement of the risk: a risk of 0.25 gives 75.
    const int32_t value = F2I32(100.0f * (1.0f - Calculator(*this)->Value()));
    riskConfidence = value;
    if (overallEnabled) ComputeOverallConfidence();
    return value;
}

int32_t Confidence::ComputeOverallConfidence() {
    // When disabled, neither the stored value nor the slider changes.
    if (!overallEnabled) return 0;
    const int32_t sum = holeConfidence.get() + shotConfidence.get() + skillConfidence.get() + riskConfidence.get();
    // The four parts count equally: 80, 60, 50 and 70 give 65.
    const int32_t value = F2I32(0.25f * static_cast<float>(sum));
    overallConfidence = value;
    Show(value);
    return value;
}

int32_t Confidence::GetTotalRisk() {
    return F2I32(100.0f * Calculator(*this)->Value());
}
int32_t Confidence::GetRiskShotType() {
    return F2I32(100.0f * Calculator(*this)->ShotRisk());
}
int32_t Confidence::GetRiskClub() {
    return F2I32(100.0f * Calculator(*this)->ClubRisk());
}
int32_t Confidence::GetRiskLie() {
    return F2I32(100.0f * Calculator(*this)->LieRisk());
}

namespace {
// Turns a score into a bar length where lower scores give longer bars. With lo -2 and hi 2, a
// score of 1 gives 25. The length never drops below 3, and equal bounds return that minimum
// instead of dividing by 0.
int32_t AsBar(int32_t v, int32_t lo, int32_t hi) {
    if (hi == lo) return 3;
    const float f = static_cast<float>(std::min(hi, std::max(v, lo)) - lo) / static_cast<float>(hi - lo);
    return std::max(3, F2I32(100.0f * (1.0f - f)));
}
ShotType_t CurrentShotType() {
    const PlayerNumber_t g = Data()->GetCurrentGolfer();
    const CoreShotInfo_t* shot = g >= 0 && g < 4 ? GetGamePlayerCoreShotInfo(g) : nullptr;
    return shot ? shot->shotType : -1;
}
}  // namespace

int32_t Confidence::GetCurrHoleHistoryScore(int32_t index, int32_t lo, int32_t hi, int32_t asBar) {
    const ConfHoleRecord* h = Hole(Data()->GetCurrentCourse(), Data()->GetCurrentHoleIndex());
    const int32_t n = h ? std::min<int32_t>(h->attempts, 3) : 0;
    // Index 0 is the newest attempt. The 0 for a missing entry is also a valid raw score, level
    // par, so check the attempt count to tell them apart.
    if (index < 0 || index >= n) return 0;
    const int32_t v = RingBack(h->last, 3, h->ringIndex, index);
    return asBar == 1 ? AsBar(v, lo, hi) : v;
}
int32_t Confidence::GetHoleWorstScore(int32_t lo, int32_t hi, int32_t asBar) {
    const ConfHoleRecord* h = Hole(Data()->GetCurrentCourse(), Data()->GetCurrentHoleIndex());
    // Without attempts the bar is 0, below AsBar's minimum of 3, while the raw form gives the
    // starting value.
    if (!h || h->attempts <= 0) return asBar == 1 ? 0 : (h ? h->worst : -7);
    return asBar == 1 ? AsBar(h->worst, lo, hi) : h->worst;
}
int32_t Confidence::GetHoleBestScore(int32_t lo, int32_t hi, int32_t asBar) {
    const ConfHoleRecord* h = Hole(Data()->GetCurrentCourse(), Data()->GetCurrentHoleIndex());
    const int32_t best = h ? ConfHoleWordScore(h->bestWord) : 7;
    if (!h || h->attempts <= 0) return asBar == 1 ? 0 : best;
    return asBar == 1 ? AsBar(best, lo, hi) : best;
}
int32_t Confidence::GetCurrShotTypeHistoryScore(int32_t index) {
    const ShotType_t type = CurrentShotType();
    if (type < 0 || type >= kConfShotTypes) return 0;
    const ConfShotTypeRecord& t = shotTypes[type];
    if (index < 0 || index >= std::min<int32_t>(t.count, 5)) return 0;
    return RingBack(t.last, 5, t.ringIndex, index);
}
// Returns how many places back the lowest score sits, 0 being the newest, in the numbering
// GetCurrHoleHistoryScore takes. Ties keep the newer attempt, and -1 means there are none.
int32_t Confidence::FindLowestHoleScoreAttempt() {
    const ConfHoleRecord* h = Hole(Data()->GetCurrentCourse(), Data()->GetCurrentHoleIndex());
    const int32_t n = h ? std::min<int32_t>(h->attempts, 3) : 0;
    int32_t best = -1;
    for (int32_t i = 0; i < n; ++i)
        if (best < 0 || RingBack(h->last, 3, h->ringIndex, i) < RingBack(h->last, 3, h->ringIndex, best)) best = i;
    return best;
}
int32_t Confidence::FindLowestShotTypeAttempt() {
    const ShotType_t type = CurrentShotType();
    if (type < 0 || type >= kConfShotTypes) return -1;
    const ConfShotTypeRecord& t = shotTypes[type];
    const int32_t n = std::min<int32_t>(t.count, 5);
    int32_t best = -1;
    for (int32_t i = 0; i < n; ++i)
        if (best < 0 || RingBack(t.last, 5, t.ringIndex, i) < RingBack(t.last, 5, t.ringIndex, best)) best = i;
    return best;
}

// Gives a shot from the current hole's best round, not from the round in play. The pointer leads
// into the live record, so a later, better commit changes what it shows.
const ConfShotRecord* Confidence::GetShotPath(int32_t shot, ConfidenceStatType_t type) {
    if (type != 0 || shot < 0 || shot >= kConfBufferShots) return nullptr;
    ConfHoleRecord* h = Hole(Data()->GetCurrentCourse(), Data()->GetCurrentHoleIndex());
    return h ? &h->bestShots[shot] : nullptr;
}
int32_t Confidence::GetHoleStatNumStrokes(ConfidenceStatType_t type) {
    if (type != 0) return 0;
    const ConfHoleRecord* h = Hole(Data()->GetCurrentCourse(), Data()->GetCurrentHoleIndex());
    return h ? ConfHoleWordStrokes(h->bestWord) : 0;
}
int32_t Confidence::GetShotStatShotType(int32_t shot, ConfidenceStatType_t type) {
    const ConfShotRecord* r = GetShotPath(shot, type);
    return r ? r->Type() : 0;
}
int32_t Confidence::GetShotStatClub(int32_t shot, ConfidenceStatType_t type) {
    const ConfShotRecord* r = GetShotPath(shot, type);
    return r ? r->Club() : 0;
}
int32_t Confidence::GetShotStatPower(int32_t shot, ConfidenceStatType_t type) {
    const ConfShotRecord* r = GetShotPath(shot, type);
    return r ? r->Power() : 0;
}
int32_t Confidence::GetShotStatDistance(int32_t shot, ConfidenceStatType_t type) {
    const ConfShotRecord* r = GetShotPath(shot, type);
    if (!r) return 0;
    // A record holds three points of x, y and z. If the third has x and z of 0, it counts as unset
    // and the distance runs to the second.
    const int32_t end = r->point[6] == 0 && r->point[8] == 0 ? 3 : 6;
    // Points are stored in tenths: offsets of 30 and 40 make a distance of 5.
    const float dx = static_cast<float>(r->point[end] - r->point[0]) / 10.0f;
    const float dz = static_cast<float>(r->point[end + 2] - r->point[2]) / 10.0f;
    return F2I32(std::sqrt(dx * dx + dz * dz));
}
int32_t Confidence::GetShotStatTotalDistance(int32_t lastShot, ConfidenceStatType_t type) {
    int32_t sum = 0;
    // The last shot is included, and the sum stops after the five records the buffer can hold.
    for (int32_t i = 0; i <= lastShot && i < kConfBufferShots; ++i) sum += GetShotStatDistance(i, type);
    return sum;
}

// ---- training events -----------------------------------------------------------------------------------

void Confidence::CheckAndAddTrainingEvent(GM_CourseType_t course, int32_t hole, int32_t type, int32_t value,
                                          PlayerNumber_t player) {
    int32_t slot = -1;
    TrainingEvent made{};
    if (type == kConfHoleEventType) {
        const ConfHoleRecord* h = Hole(course, hole);
        // Hole events need this score to be at least two over par, and at least two of the last
        // three to be so as well.
        if (value < 2 || !h) return;
        const int32_t n = std::min<int32_t>(h->attempts, 3);
        int32_t above = 0, smallest = 127;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t s = RingBack(h->last, 3, h->ringIndex, i);
            // For last scores of 3, 1 and 2, two qualify and the event takes the value 2, the
            // lowest of them.
            if (s > 1) {
                ++above;
                smallest = std::min(smallest, s);
            }
        }
        if (above < 2) return;
        slot = training.GetFirstAvailableEvent(course, hole, kConfHoleEventType, smallest);
        made.value = static_cast<int8_t>(smallest);
    } else if (type >= 0 && type < kConfShotTypes) {
        const int32_t fail = TrainingEvent::s_fail_scores[type];
        if (value > fail) return;
        const ConfShotTypeRecord& t = shotTypes[type];
        const int32_t n = std::min<int32_t>(t.count, 5);
        int32_t failing = 0;
        for (int32_t i = 0; i < n; ++i) failing += RingBack(t.last, 5, t.ringIndex, i) <= fail;
        // At least three of the last five shots must have failed, this one included.
        if (failing < 3) return;
        slot = training.GetFirstAvailableEvent(course, hole, type, value);
        made.value = static_cast<int8_t>(value);
        const CoreShotInfo_t* shot = player >= 0 && player < 4 ? GetGamePlayerCoreShotInfo(player) : nullptr;
        // The start is kept as fixed point in 1/32 steps, so 10.5 is stored as 336. Hole events
        // leave the position at zero.
        if (shot)
            for (int i = 0; i < 3; ++i) made.position[i] = F2I16(shot->startPosition[i] * 32.0f);
    } else {
        return;
    }
    // No slot means the event is dropped and the new-event flag is left alone.
    if (slot < 0) return;
    made.course = static_cast<uint8_t>(course);
    made.hole = static_cast<uint8_t>(hole);
    made.type = static_cast<uint8_t>(type);
    made.state = 0;
    training.events[slot] = made;
    newTrainingEvent = 1;
}

int32_t TrainingEventManager::GetNumValidEvents() const {
    int32_t n = 0;
    for (const TrainingEvent& e : events) n += e.state == 0;
    return n;
}

// Counts live events only: n drops just on slots with state 0, so free slots between them do not
// shift the numbering.
TrainingEvent* TrainingEventManager::GetValidEventPtr(int32_t n) {
    for (TrainingEvent& e : events)
        if (e.state == 0 && n-- == 0) return &e;
    return nullptr;
}

// Finds the slot a new event should take, or -1 to drop it. It first looks for a live event to
// replace, then for a free slot; in a full list, unrelated events are not displaced.
int32_t TrainingEventManager::GetFirstAvailableEvent(int32_t course, int32_t hole, int32_t type, int32_t value) const {
    if (type == kConfHoleEventType) {
        bool listed = false;
        for (int32_t i = 0; i < kTrainingEvents; ++i) {
            const TrainingEvent& e = events[i];
            if (e.state != 0 || e.course != course || e.hole != hole || e.type != kConfHoleEventType) continue;
            // A hole keeps one event and only a higher value replaces it: over a listed 2, a 3
            // takes the slot and another 2 is refused.
            if (value > e.value) return i;
            listed = true;
        }
        if (listed) return -1;
    } else {
        for (int32_t i = 0; i < kTrainingEvents; ++i)
            if (events[i].state == 0 && events[i].type == type) return i;
    }
    for (int32_t i = 0; i < kTrainingEvents; ++i)
        if (events[i].state != 0) return i;
    return -1;
}

void TrainingEvent::GetEventDescription(char* dst, int32_t n) const {
    // The size is fixed here, so dst must have room for 256 characters.
    constexpr int32_t kSize = 256;
    // The double modulo accepts negative numbers too: -1 selects variant 4.
    const int32_t variant = ((n % 5) + 5) % 5;
    // The key's trailing number is replaced by the variant: "..._000" becomes "..._0" to "..._4".
    char key[40];
    std::snprintf(key, sizeof key, "UI_TrainingEventDescription_%d", variant);
    // The text is copied through "%s" so that a percent sign in it is not taken as a format.
    std::snprintf(dst, kSize, "%s", Locale_GetString(key));
    const UserManager* mgr = USERMgr();
    UserInfo* user = mgr ? mgr->GetCurrentUserInfo() : nullptr;
    const char* name = user ? user->GetUserName() : nullptr;
    Locale_SubstToken(dst, kSize, "<name>", "%s", name ? name : "");
    const char* courseName = CourseTable::getCourseLongName(course);
    Locale_SubstToken(dst, kSize, "<course>", "%s", courseName ? courseName : "");
    // Holes are stored from 0 and shown from 1.
    Locale_SubstToken(dst, kSize, "<hole>", "%d", hole + 1);
    Locale_SubstToken(dst, kSize, "<event>", "%s",
                      Locale_GetString(type == kConfHoleEventType ? "UI_HoleTypeEvent" : "UI_ShotTypeEvent"));
    Locale_SubstToken(dst, kSize, "<score>", "%d", value);
    dst[kSize - 1] = 0;
}

// ---- saved images --------------------------------------------------------------------------------------

bool Confidence_CheckImage(const uint8_t* bytes, size_t size) {
    // A longer block passes; only the record's own bytes are examined.
    if (size < sizeof(Confidence)) {
        Diag_Printf("confidence: saved block of %zu bytes is shorter than the record (%zu)", size, sizeof(Confidence));
        return false;
    }
    Confidence c;
    std::memcpy(static_cast<void*>(&c), bytes, sizeof c);
    // The valid range is that of the three-entry ring; the starting index 2 from Init is inside
    // it.
    for (int32_t course = 0; course < kConfCourses; ++course)
        for (int32_t hole = 0; hole < kConfHoles; ++hole)
            if (c.holes[course][hole].ringIndex < 0 || c.holes[course][hole].ringIndex > 2) {
                Diag_Printf("confidence: course %d hole %d has ring index %d (0-2); the block is refused", course,
                            hole, c.holes[course][hole].ringIndex);
                return false;
            }
    for (int32_t t = 0; t < kConfShotTypes; ++t)
        if (c.shotTypes[t].ringIndex < 0 || c.shotTypes[t].ringIndex > 4) {
            Diag_Printf("confidence: shot type %d has ring index %d (0-4); the block is refused", t,
                        c.shotTypes[t].ringIndex);
            return false;
        }
    // A count of 5 is valid and means the buffer is full.
    if (c.bufferCount < 0 || c.bufferCount > kConfBufferShots) {
        Diag_Printf("confidence: shot buffer count %d is outside 0-5; the block is refused", c.bufferCount);
        return false;
    }
    for (int32_t i = 0; i < kTrainingEvents; ++i) {
        const TrainingEvent& e = c.training.events[i];
        // Free slots are checked as well; the ones Init prepares pass with hole 0 and type 6.
        if (e.hole > 17 || e.type > kConfHoleEventType) {
            Diag_Printf("confidence: training event %d has hole %d type %d (holes 0-17, types 0-6); the block is "
                        "refused", i, e.hole, e.type);
            return false;
        }
    }
    return true;
}
