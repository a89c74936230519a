// The settings of the game being played: scoring, golfer counts, the course and hole being played, the
// course and hole of each of the 18 round holes, which of them are selected, their handicaps and flag
// positions, the kind of course, the playoff state, rounds, team play and difficulty proofing.
//
// One record exists, embedded in the game manager; the game modes keep a pointer to it. Readers access
// the fields directly; the accessors are thin and do not range-test hole indices (callers pass 0-17).
#pragma once

#include <cstdint>

using GM_CourseType_t = int32_t;  // 0-20 course table, 21-30 compilation, 31 Gala 18, 32 Random 18
using GM_MulliganType_t = int32_t;
using PlayerNumber_t = int32_t;

constexpr GM_CourseType_t kFirstCompilationCourse = 21;
constexpr GM_CourseType_t kLastCompilationCourse = 30;
constexpr GM_CourseType_t kGala18Course = 31;
constexpr GM_CourseType_t kRandom18Course = 32;
constexpr int32_t kRoundHoles = 18;

class IGameData {
public:
    IGameData() { ResetAll(); }

    // Writes the defaults; the custom index, cup location, requested course and current golfer keep
    // their values.
    void ResetAll();

    int32_t GetScoreType() const { return scoreType; }
    GM_MulliganType_t GetMulliganType() const { return mulliganType; }
    void SetMulliganType(GM_MulliganType_t t) { mulliganType = t; }
    int32_t GetMaxGolfers() const { return maxGolfers; }
    int32_t GetMinGolfers() const { return minGolfers; }
    GM_CourseType_t GetCurrentCourse() const { return currentCourse; }
    int32_t GetCurrentHole() const { return currentHole; }
    int32_t GetCurrentHoleIndex() const { return currentHoleIndex; }
    int32_t GetCurrentRound() const { return currentRound; }
    uint8_t IsPlayoffMode() const { return playoffMode; }
    uint8_t GetHoleHandicap(int32_t i) const { return holeHandicap[i]; }
    uint8_t IsHoleSelected(int32_t i) const { return holeSelected[i]; }
    void SetHoleAsSelected(int32_t i, uint8_t on) { holeSelected[i] = on; }
    int32_t GetFlagPositionIndex(int32_t i) const { return flagPosition[i]; }
    void SetFlagPositionIndex(int32_t i, int32_t v) { flagPosition[i] = v; }
    void GetCupLocation(float* out) const {
        for (int k = 0; k < 4; ++k) out[k] = cupLocation[k];
    }
    uint8_t IsHandicapped() const { return handicapped; }
    void SetHandicapped(uint8_t on) { handicapped = on; }
    uint8_t IsCustomCourse() const { return customCourse; }
    void SetCustomCourse(uint8_t on) { customCourse = on; }
    uint8_t IsRandomCourse() const { return randomCourse; }
    uint8_t IsGala18Course() const { return gala18Course; }
    uint8_t IsCompilationCourse() const { return compilationCourse; }
    uint8_t GetSpecials() const { return specials; }
    void SetSpecials(uint8_t on) { specials = on; }
    int32_t GetSpecialsValue() const { return specialsValue; }
    void SetSpecialsValue(int32_t v) { specialsValue = v; }
    uint8_t GetTeamPlay() const { return teamPlay; }
    void SetUsingSplitScreen(uint8_t on) { usingSplitScreen = on; }
    uint8_t IsUsingSplitScreen() const { return usingSplitScreen; }
    // Set by the challenge and real-time-event drivers when an event starts; cleared at every hole start.
    uint8_t IsEventStartPending() const { return eventStartPending; }
    void SetCustomIndex(uint32_t i) { customIndex = i; }
    uint32_t GetKorvoProofingLevel() const { return proofingLevel; }
    // Does nothing: the proofing level stays 0.
    void SetKorvoProofingLevel(uint32_t) {}
    uint8_t ReactiveKorvoProofingOn() const { return reactiveProofing; }
    void SetReactiveKorvoProofing(uint8_t on) { reactiveProofing = on; }
    PlayerNumber_t GetCurrentGolfer() const { return currentGolfer; }

    void GetCustomCourseSelection(uint32_t index, GM_CourseType_t& course, int32_t& hole) const {
        course = roundCourse[index];
        hole = roundHole[index];
    }
    // True when any of the four course-kind flags is set: the round holes then carry their own course.
    bool HasCourseKind() const { return customCourse || randomCourse || gala18Course || compilationCourse; }

    // Makes round hole `index` current: its hole, and its course when a course-kind flag is set. An index
    // outside 0-17 is refused with a diagnostic.
    void SetCurrentHole(uint32_t index);
    // Chooses the course of the game and lays out the round's courses and holes. Refuses (with a
    // diagnostic, changing nothing) a course outside 0-32, a table course the course table lacks and a
    // compilation course whose record names a course outside the table or a hole outside 1-18.
    void SetCurrentCourse(GM_CourseType_t course);

    int32_t scoreType;
    GM_MulliganType_t mulliganType;
    int32_t maxGolfers;
    int32_t minGolfers;
    GM_CourseType_t currentCourse;
    int32_t currentHole;
    int32_t currentHoleIndex;
    GM_CourseType_t roundCourse[kRoundHoles];
    int32_t roundHole[kRoundHoles];
    uint32_t customIndex = 0;
    uint8_t holeSelected[kRoundHoles];
    uint8_t holeHandicap[kRoundHoles];
    uint8_t playoffPool[kRoundHoles];
    uint8_t playoffMode;
    uint8_t fullRoundBeforePlayoff;
    int32_t currentRound;
    int32_t roundsInEvent;
    int32_t flagPosition[kRoundHoles];
    int32_t lastUpdateFrame;
    float cupLocation[4] = {};
    uint8_t eventStartPending;
    uint8_t refreshPlayoffPool;
    uint8_t handicapped;
    uint8_t customCourse;
    uint8_t randomCourse;
    uint8_t gala18Course;
    uint8_t compilationCourse;
    uint8_t specials;
    int32_t specialsValue;
    uint8_t teamPlay;
    uint8_t usingSplitScreen;
    uint32_t proofingLevel;
    uint8_t reactiveProofing;
    GM_CourseType_t requestedCourse = 0;
    PlayerNumber_t currentGolfer = 0;
    // Playoff holes started in this game (the match-like modes count them).
    int32_t playoffHoleCount = 0;
};
