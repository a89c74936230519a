// The choice of a camera sequence, a trigger of a sequence or a chain for a phase of a shot: a filter
// over the loaded tables in table order, keeping at most 50 candidates, then a draw from the game's
// random streams (weighted for sequences, uniform for triggers and chains), with fixed fall-backs.
#include <cmath>
#include <cstdio>
#include <strings.h>

#include "camera/CameraWorld.h"
#include "camera/CamGolfer.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/DynamicCam.h"
#include "core/Misc.h"
#include "course/TerrainGameData.h"
#include "createplayer/FECharRenderMgr.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "platform/base/FloatConv.h"

namespace {

// Camera lie classes of the ball's Lie_t and of a landing surface value.
constexpr uint8_t sBallToCamLies[18] = {1, 2, 2, 3, 3, 3, 4, 4, 4, 6, 2, 3, 6, 5, 5, 5, 7, 3};
// Indexed by the surface value of the landing point. The result is a bit number for m_LandLieMask,
// so surface 6 gives class 4 and tests bit 4 of the mask.
constexpr uint8_t sMaterialToCamLies[20] = {0, 1, 2, 6, 2, 3, 4, 5, 3, 3, 3, 3, 6, 3, 3, 3, 5, 3, 6, 7};

// Game modes whose play counts as special, and the star-challenge mode.
constexpr int32_t kModePractice = 9;
constexpr int32_t kModeTutorial = 11;
constexpr int32_t kModeStarChallenge = 28;
// The top-level game mode of the front end.
constexpr int32_t kTopModeFrontEnd = 3;
// Highest course-table index with a bit in a course mask, and in the exclusion words.
constexpr int32_t kMaxMaskCourse = 30;
// Course 22 and hole 17 give bit 22 x 18 + 17 = 413, which lies in word 12, the last of the 13
// exclusion words. A higher course would index past the array.
constexpr int32_t kMaxExcludeCourse = 22;

bool ValidPlayer(PlayerNumber_t player) { return player >= 0 && player < 4; }

// Without a game manager the mode reads as 0, which DynamicCam_ModeType counts as ordinary play.
int32_t ModeType() {
    return GameMgr() ? GameMgr()->DEPRECATED_GetGameModeID() : 0;
}

// The player's lie state: 0 before the tee shot.
int32_t LieState(PlayerNumber_t player) {
    return ValidPlayer(player) ? GetGamePlayerCoreShotInfo(player)->ball.lie : 0;
}

// Before the tee shot the class is 1 whatever lie the caller passes. After it, the table decides:
// lie 9 gives class 6 and so tests bit 6 of m_BallLieMask. A lie outside the table gives class 0,
// which is still tested, as bit 0.
uint8_t BallClass(PlayerNumber_t player, int32_t lie) {
    if (LieState(player) == 0) return 1;
    return lie >= 0 && lie < 18 ? sBallToCamLies[lie] : 0;
}

// Surface 1 depends on the shot, not on the table: class 1 while the lie state is 0, class 2
// afterwards. Surfaces from 20 up give class 0, and since the value is unsigned, a negative number
// converted to it lands there too.
uint8_t LandingClass(PlayerNumber_t player, uint32_t surface) {
    if (surface >= 20) return 0;
    if (surface == 1) return LieState(player) == 0 ? 1 : 2;
    return sMaterialToCamLies[surface];
}

// The facts of the hole that the sequence choosers compare.
struct HoleFacts {
    int32_t course;
    int32_t hole;
    // -1 when the course or hole lies outside the course table; ParMatches then refuses every
    // sequence with no default bit.
    int32_t par;
    // Cup position for the current flag; element 1 is the height, elements 0 and 2 span the ground
    // plane.
    float pin[4];
};

// On failure f is left untouched. The sequence choosers give up in that case, while
// DynamicCam_ChooseScriptInSequence relies on the values it stored in f beforehand.
bool GetHoleFacts(PlayerNumber_t player, HoleFacts& f) {
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    if (!tgd || !GameMgr()) return false;
    IGameData* data = GameMgr()->GetGameData();
    f.course = data->GetCurrentCourse();
    f.hole = data->GetCurrentHole();
    f.par = f.course >= 0 && f.course < kCourseInfoCourses && f.hole >= 0 && f.hole < 18
                ? gCourseInfo[f.course].holes[f.hole].par.get()
                : -1;
    const int32_t roundHole = data->GetCurrentHoleIndex();
    int32_t flag = roundHole >= 0 && roundHole < kRoundHoles ? data->GetFlagPositionIndex(roundHole) : 0;
    // Keeps the index within the four cups read below; a round hole out of range has already
    // become flag 0.
    if (flag < 0 || flag > 3) flag = 0;
    for (int k = 0; k < 4; ++k) f.pin[k] = tgd->Cups[flag][k].get();
    (void)player;
    return true;
}

// The current course's bit in a course mask; 0 for a course with no bit of its own.
uint32_t CourseBit(int32_t course) {
    // Stops at bit 30 because bit 31 marks a default sequence. A result of 0 fails every course
    // test, so on such a course only FirstDefault can still supply a sequence.
    return course >= 0 && course <= kMaxMaskCourse ? 1u << course : 0u;
}

// True when the trigger is excluded on the current hole; a course with no exclusion bit never is.
bool Excluded(const CameraEventTrigger_t& t, const HoleFacts& f) {
    if (f.course < 0 || f.course > kMaxExcludeCourse || f.hole < 0 || f.hole >= 18) return false;
    // Course 2, hole 5 gives bit 41, which is bit 9 of word 1.
    const int32_t b = f.course * 18 + f.hole;
    return (t.m_ExcludeHoles[b / 32] >> (b % 32) & 1u) != 0;
}

// Bit n of the mask stands for par n: a mask of 24 has bits 3 and 4 set and accepts pars 3 and 4.
bool ParMatches(const CameraSequence_t& q, int32_t par) {
    return par >= 0 && par <= 7 && (uint8_t(q.m_ParMask) >> par & 1u) != 0;
}

// A weight as the draw counts it: negative and non-finite weights count as 0.
float DrawWeight(const CameraSequence_t* q) {
    const float w = q->m_Weight;
    // A single NaN weight would otherwise turn the total of the whole draw into NaN.
    return std::isfinite(w) && w > 0.0f ? w : 0.0f;
}

// Draws in thousandths of a weight and walks the candidates until the draw falls inside one's
// share. With weights 1 and 3 the range is 4000: a draw of 1500 is not below the first share of
// 1000, leaves 500, and so picks the second. The caller must pass at least one candidate.
CameraSequence_t* WeightedDraw(CameraSequence_t* const* candidates, int32_t count) {
    float total = 0.0f;
    for (int32_t i = 0; i < count; ++i) total += DrawWeight(candidates[i]);
    const uint32_t range = F2U32(1000.0f * total);
    // When all weights are 0 this avoids a modulo by zero, and no number is taken from the random
    // stream.
    const int64_t r = range == 0 ? 0 : int64_t(Misc_RandFunc(RANDOM_CORE) % range);
    int64_t c = 0;
    for (int32_t i = 0; i < count; ++i) {
        const float share = 1000.0f * DrawWeight(candidates[i]);
        if (share > float(r - c)) return candidates[i];
        c += F2U32(share);
    }
    // Reached when every weight is 0, or if rounding of the shares leaves the draw beyond the last
    // of them.
    return candidates[0];
}

// The fall-back of both sequence choosers: the first default sequence of the state with a trigger.
CameraSequence_t* FirstDefault(CameraShotState_e state) {
    // Reads the manager unchecked, so callers must have passed HasSequences first. The course
    // bits, club and shot kind are not compared here, which makes this the widest net; null means
    // that not even a default serves the state.
    DynamicCamManager_t* m = gDynamicCamManager;
    for (int32_t i = 0; i < m->m_NumSequences; ++i) {
        CameraSequence_t& q = m->m_pSequences[i];
        if (DynamicCam_ShotStateMatches(state, q.m_ShotState) && (q.m_CourseMask & 0x80000000u) &&
            q.m_NumTriggers >= 1)
            return &q;
    }
    return nullptr;
}

bool HasSequences() {
    return gDynamicCamManager && gDynamicCamManager->m_pSequences && gDynamicCamManager->m_NumSequences > 0;
}

// A link that can run: it has a script.
bool Runnable(const CameraChainLink* link) { return link && link->m_pScript; }

}  // namespace

// The wildcards work on the request side only. A stored 15 answers only a request of 15, and a
// request of 11 does not match a stored 11.
bool DynamicCam_ShotStateMatches(CameraShotState_e request, CameraShotState_e stored) {
    if (request == 15) return true;
    if (request == 11) return stored >= 7 && stored <= 10;
    return request == stored;
}

// Classes 0 and 1 are exact opposites, so one of them accepts in any mode; any other class is
// never chosen. A running demo counts as special whatever the mode is.
bool DynamicCam_ModeType(CameraSequence_t* sequence) {
    if (!sequence) return false;
    const int32_t mode = ModeType();
    const bool special = gg.demo != 0 || mode == kModePractice || mode == kModeTutorial;
    switch (sequence->m_ModeClass) {
        case 0:
            return !special && mode != kModeStarChallenge;
        case 1:
            return special || mode == kModeStarChallenge;
        default:
            return false;
    }
}

// A live human player matches types 0 and 2, a live AI player types 1, 2 and 4, and a replay types
// 3 and 4 whoever played the shot. An invalid player number counts as not AI.
bool DynamicCam_MatchPlayerType(CameraSequence_t* sequence, PlayerNumber_t player) {
    if (!sequence) return false;
    const bool replay = gg.replaying != 0;
    const bool ai = ValidPlayer(player) && PLR_IsAIPlayer(player);
    switch (sequence->m_PlayerType) {
        case 0:
            return !replay && !ai;
        case 1:
            return !replay && ai;
        case 2:
            return !replay;
        case 3:
            return replay;
        case 4:
            return replay || ai;
        default:
            return false;
    }
}

// The allow flag gates only kinds 0, 1 and 13; the kinds that compare the shot type ignore it.
// Kinds 1 and 13 divide the allowed shots between them by whether the ball's lie is 0.
bool DynamicCam_MatchSeqShot(CameraSequence_t* sequence, PlayerNumber_t player, unsigned char allow) {
    if (!sequence || !ValidPlayer(player)) return false;
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    const int32_t type = shot->shotType;
    const int32_t lie = shot->ball.lie;
    switch (sequence->m_ShotKind) {
        case 0:
            return allow != 0;
        case 1:
            return lie == 0 && allow;
        case 2:
        case 11:
            return type == 1;
        case 3:
            return type == 2;
        case 4:
            return type == 3;
        case 5:
            return type == 4;
        case 10:
            return type == 0;
        case 12:
            return type != 0 && type != 1;
        case 13:
            return lie != 0 && allow;
        default:
            return false;
    }
}

// The classes overlap, so one club can satisfy several: club 13 passes 0, 2, 3, 6, 7, 8, 9 and 10.
// Club 25 passes only classes 0 and 5.
bool DynamicCam_MatchSeqClub(CameraSequence_t* sequence, PlayerNumber_t player) {
    if (!sequence || !ValidPlayer(player)) return false;
    const int32_t c = GetGamePlayerCoreShotInfo(player)->club;
    const auto in = [c](int32_t lo, int32_t hi) { return c >= lo && c <= hi; };
    switch (sequence->m_ClubClass) {
        case 0:
            return true;
        case 1:
            return in(0, 8);
        case 2:
            return in(13, 17);
        case 3:
            return in(9, 13);
        case 4:
            return in(18, 24);
        case 5:
            return c == 25;
        case 6:
            return in(0, 17);
        case 7:
            return in(0, 13);
        case 8:
            return in(0, 24);
        case 9:
            return in(13, 24);
        case 10:
            return in(9, 24);
        default:
            return false;
    }
}

// Filters the table for a shot whose distance, lie and landing surface the caller supplies.
// Default sequences never enter the draw; they are set aside and used only if no ordinary sequence
// passes. Returns null without terrain data, a game manager, loaded sequences or a valid player.
CameraSequence_t* DynamicCam_ChooseSequence(PlayerNumber_t player, float distance, int32_t lie, uint32_t surface,
                                            CameraShotState_e state, unsigned char allow) {
    HoleFacts f;
    if (!GetHoleFacts(player, f) || !HasSequences() || !ValidPlayer(player)) return nullptr;
    DynamicCamManager_t* m = gDynamicCamManager;
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    // Positive when the pin stands above the point the shot started from: a pin at 12 and a start
    // at 9.5 give 2.5.
    const float pinHeight = f.pin[1] - shot->startPosition[1];
    const uint32_t courseBit = CourseBit(f.course);
    const uint8_t ballClass = BallClass(player, lie);
    const uint8_t landClass = LandingClass(player, surface);
    CameraSequence_t* candidates[kCameraMaxCandidates];
    int32_t count = 0;
    CameraSequence_t* fallback = nullptr;
    // Table order matters once 50 candidates are found, since later sequences are not looked at. A
    // default missed that way costs nothing, as defaults matter only when there are no candidates.
    for (int32_t i = 0; i < m->m_NumSequences && count < kCameraMaxCandidates; ++i) {
        CameraSequence_t& q = m->m_pSequences[i];
        if (q.m_NumTriggers < 1) continue;
        const bool stateOk = DynamicCam_ShotStateMatches(state, q.m_ShotState);
        if (q.m_CourseMask & 0x80000000u) {
            // Each match overwrites the one before, so the last fitting default in the table wins,
            // whereas FirstDefault takes the first.
            if (stateOk && (q.m_CourseMask & courseBit) && DynamicCam_MatchSeqShot(&q, player, allow)) fallback = &q;
            continue;
        }
        // Every test must pass. The distance and pin-height limits are inclusive, and the two lie
        // classes serve as bit numbers in their masks.
        if (!stateOk || !DynamicCam_MatchSeqClub(&q, player) || !DynamicCam_MatchSeqShot(&q, player, allow) ||
            !DynamicCam_MatchPlayerType(&q, player) || !(q.m_CourseMask & courseBit) || !ParMatches(q, f.par) ||
            !(q.m_BallLieMask >> ballClass & 1u) || !(q.m_LandLieMask >> landClass & 1u) ||
            !(q.m_MinPinHeight <= pinHeight && pinHeight <= q.m_MaxPinHeight) || !DynamicCam_ModeType(&q) ||
            !(q.m_MinDist <= distance && distance <= q.m_MaxDist))
            continue;
        // One trigger open on this hole is enough. Without this test a sequence excluded here
        // could be drawn, and the trigger choice would then run it anyway, because its second pass
        // ignores exclusions.
        bool open = false;
        for (int32_t k = 0; k < q.m_NumTriggers && !open; ++k) open = !Excluded(q.m_pTriggers[k], f);
        if (open) candidates[count++] = &q;
    }
    if (count == 0) return fallback ? fallback : FirstDefault(state);
    return WeightedDraw(candidates, count);
}

// Works like DynamicCam_ChooseSequence for the time before the ball flies: it measures the
// distance to the pin itself, has no landing surface to compare, and passes 1 as the allow flag.
CameraSequence_t* DynamicCam_ChoosePreFlightSequence(PlayerNumber_t player, int32_t lie, CameraShotState_e state) {
    HoleFacts f;
    if (!GetHoleFacts(player, f) || !HasSequences() || !ValidPlayer(player)) return nullptr;
    DynamicCamManager_t* m = gDynamicCamManager;
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    const float* ball = shot->ball.position;
    if (state == 3) {
        const CameraTuningVars_t& tv = CameraTuning_Get();
        // State 3 becomes 29 when the terrain check reports an obstruction near the ball, so a
        // different set of sequences is searched.
        if (Ter_CheckObjectAndHazardObstruction(ball, tv.m_ObstructionDistance, 1, 0, 0.0f, 1, tv.m_ObstructionFactor))
            state = 29;
    }
    // Height is left out of the distance: 30 across and 40 along give 50 however far the pin lies
    // above or below the ball.
    const float dx = f.pin[0] - ball[0], dz = f.pin[2] - ball[2];
    const float distance = std::sqrt(dx * dx + dz * dz);
    const float pinHeight = f.pin[1] - shot->startPosition[1];
    const uint32_t courseBit = CourseBit(f.course);
    const uint8_t ballClass = BallClass(player, lie);
    CameraSequence_t* candidates[kCameraMaxCandidates];
    int32_t count = 0;
    CameraSequence_t* fallback = nullptr;
    for (int32_t i = 0; i < m->m_NumSequences && count < kCameraMaxCandidates; ++i) {
        CameraSequence_t& q = m->m_pSequences[i];
        if (q.m_NumTriggers < 1) continue;
        const bool stateOk = DynamicCam_ShotStateMatches(state, q.m_ShotState);
        if (q.m_CourseMask & 0x80000000u) {
            if (stateOk && (q.m_CourseMask & courseBit) && DynamicCam_MatchSeqShot(&q, player, 1)) fallback = &q;
            continue;
        }
        if (!stateOk || !DynamicCam_MatchSeqClub(&q, player) || !DynamicCam_MatchSeqShot(&q, player, 1) ||
            !DynamicCam_MatchPlayerType(&q, player) || !(q.m_MinDist <= distance && distance <= q.m_MaxDist) ||
            !(q.m_CourseMask & courseBit) || !ParMatches(q, f.par) ||
            !(q.m_MinPinHeight <= pinHeight && pinHeight <= q.m_MaxPinHeight) || !DynamicCam_ModeType(&q) ||
            !(q.m_BallLieMask >> ballClass & 1u))
            continue;
        // Hole exclusions are not tested here, so a sequence whose triggers are all excluded on
        // this hole can still be drawn.
        candidates[count++] = &q;
    }
    if (count == 0) {
        if (fallback) return fallback;
        // Defaults for the obstructed state were already sought in the loop; the last resort goes
        // back to the plain state 3.
        if (state == 29) state = 3;
        return FirstDefault(state);
    }
    return WeightedDraw(candidates, count);
}

// On success exactly one of the two outputs is written, so the caller must clear both first to
// tell which one it got. The first pair with a matching name wins.
bool DynamicCamSearchForPairedSequence(char* name, CameraSequence_t** sequence, CameraChainLink** link) {
    DynamicCamManager_t* m = gDynamicCamManager;
    if (!name || !sequence || !link || !m || !m->m_pAnimPairs) return false;
    CameraAnimPair_t* pair = nullptr;
    for (int32_t i = 0; i < m->m_NumAnimPairs && !pair; ++i)
        if (strncasecmp(m->m_pAnimPairs[i].m_Name, name, sizeof m->m_pAnimPairs[i].m_Name) == 0)
            pair = &m->m_pAnimPairs[i];
    if (!pair) return false;
    if (pair->m_pPreferredSequence && pair->m_pPreferredSequence->m_NumTriggers >= 1) {
        // The remainders 61 to 99 pass, giving the preferred sequence 39 chances in 100; otherwise
        // the pair's kind decides. No number is drawn for a pair without a usable preferred
        // sequence.
        if (Misc_RandFunc(RANDOM_CORE) % 100 > 60) {
            *sequence = pair->m_pPreferredSequence;
            return true;
        }
    }
    if (pair->m_Kind == 14) {
        const uint32_t s = Misc_RandFunc(RANDOM_CORE) % 3;
        CameraSequence_t* pick = nullptr;
        // An empty slot 0 or 1 passes its turn to slot 2, so a pair with only slot 2 filled yields
        // it on every draw. With slot 2 empty as well, the search fails.
        if (s == 0 && pair->m_pSequence[0]) pick = pair->m_pSequence[0];
        else if (s == 1 && pair->m_pSequence[1]) pick = pair->m_pSequence[1];
        else if (pair->m_pSequence[2]) pick = pair->m_pSequence[2];
        if (!pick) return false;
        *sequence = pick;
        return true;
    }
    if (pair->m_Kind == 13) {
        *link = pair->m_pLink;
        return true;
    }
    return false;
}

// Both outputs are cleared before anything can fail, so a false result leaves two nulls when both
// pointers were given.
bool DynamicCam_ChoosePairedSequenceOrCamera(PlayerNumber_t player, unsigned char blendClip,
                                             CameraSequence_t** sequence, CameraChainLink** link) {
    if (sequence) *sequence = nullptr;
    if (link) *link = nullptr;
    if (!sequence || !link) return false;
    char clip[17];
    if (!CamGolfer_ClipName(player, blendClip != 0, clip)) return false;
    char name[32];
    if (CamWorld_TorrexMomentActive()) {
        // While the moment is active, the prefixed name is tried first and the plain one serves as
        // fall-back. The limit of 20 holds the prefix, 16 clip characters and the terminator.
        // Names compare over 16 bytes, so only the first 14 clip characters count here.
        std::snprintf(name, 20, "LB%s", clip);
        if (DynamicCamSearchForPairedSequence(name, sequence, link)) return true;
    }
    std::snprintf(name, sizeof name, "%s", clip);
    return DynamicCamSearchForPairedSequence(name, sequence, link);
}

// Picks evenly among the triggers that answer the event and have a chain that can run. The output
// pointers are optional and stay unwritten when null is returned, so callers must not read them
// then.
CameraChainLink* DynamicCam_ChooseScriptInSequence(CameraSequence_t* sequence, CameraEvent_e event,
                                                   CameraInterpType_e* interpType, float* interpTime,
                                                   float* maxSpeed, CameraEvent_e* nextEvent,
                                                   float* nextEventTime, PlayerNumber_t player) {
    if (!sequence || !sequence->m_pTriggers) return nullptr;
    // If the hole facts cannot be had, the course of -1 makes Excluded answer false for every
    // trigger, and the choice goes on without exclusions.
    HoleFacts f{-1, -1, -1, {}};
    GetHoleFacts(player, f);
    const auto answers = [event](const CameraEventTrigger_t& t) {
        return t.m_Event == event || (t.m_Event == CAMEVENT_SWING && event != CAMEVENT_PRESHOTDONE);
    };
    CameraEventTrigger_t* candidates[kCameraMaxCandidates];
    int32_t count = 0;
    // The first pass honours the hole exclusions; the second runs only if that found nothing, and
    // ignores them, so an excluded chain is preferred to none.
    for (int pass = 0; pass < 2 && count == 0; ++pass) {
        for (int32_t k = 0; k < sequence->m_NumTriggers && count < kCameraMaxCandidates; ++k) {
            CameraEventTrigger_t& t = sequence->m_pTriggers[k];
            if (!answers(t) || !Runnable(t.m_pLink)) continue;
            if (pass == 0 && Excluded(t, f)) continue;
            candidates[count++] = &t;
        }
    }
    if (count == 0) return nullptr;
    // This draw uses the RANDOM_ANIM stream, while the other choosers draw from RANDOM_CORE;
    // swapping them would shift the numbers that later users of both streams receive.
    CameraEventTrigger_t& t = *candidates[Misc_RandFunc(RANDOM_ANIM) % uint32_t(count)];
    if (interpType) *interpType = static_cast<CameraInterpType_e>(t.m_InterpType);
    if (interpTime) *interpTime = t.m_InterpTime;
    if (maxSpeed) *maxSpeed = t.m_MaxInterpSpeed;
    if (nextEvent) *nextEvent = static_cast<CameraEvent_e>(t.m_NextEvent);
    if (nextEventTime) *nextEventTime = t.m_NextEventTime;
    return t.m_pLink;
}

// Picks evenly among chain heads that serve the state. The chain passed as notThis is never
// returned, even when it is the only match; the result is then null.
CameraChainLink* DynamicCam_ChooseScript(PlayerNumber_t player, CameraShotState_e state, CameraChainLink* notThis) {
    (void)player;
    DynamicCamManager_t* m = gDynamicCamManager;
    if (!m || !m->m_pLinks) return nullptr;
    const bool frontEnd = gg.mode == kTopModeFrontEnd;
    FE_CharacterEntry feEntry{};
    const int32_t entry = frontEnd && FE_GetCurrentCharacterEntry(&feEntry) ? feEntry.index : -1;
    // The entry becomes a shift count on the 64-bit scene mask below, so it must stay within 0 to
    // 63. The front end without a current entry has -1 and gets no chain.
    if (frontEnd && (entry < 0 || entry > 63)) return nullptr;
    CameraChainLink* candidates[kCameraMaxCandidates];
    int32_t count = 0;
    for (int32_t i = 0; i < m->m_NumLinks && count < kCameraMaxCandidates; ++i) {
        CameraChainLink& l = m->m_pLinks[i];
        // Links that another link points to are skipped, so a chain is entered at its head and not
        // in the middle.
        if (!DynamicCam_ShotStateMatches(state, l.m_ShotState) || l.m_bHasPrev || &l == notThis || !Runnable(&l))
            continue;
        // Entry 5 requires bit 5 of the script's mask. Outside the front end the mask is not
        // consulted.
        if (frontEnd && !(l.m_pScript->m_FEMask >> entry & 1u)) continue;
        candidates[count++] = &l;
    }
    if (count == 0) return nullptr;
    return candidates[Misc_RandFunc(RANDOM_CORE) % uint32_t(count)];
}
