/*
 * Keeps which course and hole each of the 18 round holes uses, and which one is current.
 * SetCurrentCourse checks a course number and can refill the round tables from it; SetCurrentHole
 * then reads those tables to move through the round. Both report a bad number and leave the
 * settings as they were. ResetAll puts the settings it lists back to their defaults.
 */
#include "game/IGameData.h"

#include <cstring>

#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "platform/base/Diag.h"

void IGameData::ResetAll() {
    playoffHoleCount = 0;
    scoreType = 1;
    mulliganType = 0;
    maxGolfers = 1;
    minGolfers = 1;
    currentCourse = 0;
    currentHole = 0;
    currentHoleIndex = 0;
    // With both tables zeroed, every round hole names hole 0 of course 0 until a course is set.
    for (int i = 0; i < kRoundHoles; ++i) {
        roundCourse[i] = 0;
        roundHole[i] = 0;
        flagPosition[i] = 0;
    }
    std::memset(holeSelected, 0, sizeof holeSelected);
    std::memset(holeHandicap, 0, sizeof holeHandicap);
    std::memset(playoffPool, 0, sizeof playoffPool);
    playoffMode = 0;
    fullRoundBeforePlayoff = 0;
    currentRound = 0;
    roundsInEvent = 0;
    lastUpdateFrame = 0;
    eventStartPending = 0;
    refreshPlayoffPool = 0;
    handicapped = 0;
    customCourse = 0;
    randomCourse = 0;
    gala18Course = 0;
    compilationCourse = 0;
    specials = 0;
    specialsValue = 0;
    teamPlay = 0;
    usingSplitScreen = 0;
    proofingLevel = 0;
    reactiveProofing = 0;
}

void IGameData::SetCurrentHole(uint32_t index) {
    if (index >= kRoundHoles) {
        Diag_Printf("game settings: round hole %u is outside 0-17; the current hole is kept", index);
        return;
    }
    currentHoleIndex = static_cast<int32_t>(index);
    currentHole = roundHole[index];
    // For a plain course all 18 entries name the same course, so currentCourse has to follow the
    // hole only for the special kinds.
    if (HasCourseKind()) currentCourse = roundCourse[index];
}

void IGameData::SetCurrentCourse(GM_CourseType_t course) {
    if (course < 0 || course > kRandom18Course) {
        Diag_Printf("game settings: course %d is not a course number; the course is kept", course);
        return;
    }
    if (course < kFirstCompilationCourse && course >= CourseTable::numCourses()) {
        Diag_Printf("game settings: course %d is not in the course table (%d courses); the course is kept",
                    course, CourseTable::numCourses());
        return;
    }
    const CompilationCourse_t* compilation = nullptr;
    if (course >= kFirstCompilationCourse && course <= kLastCompilationCourse) {
        compilation = &gCompilationCourses[GM_CourseInfo_MapCompilationCourse(course)];
        // All 18 entries are checked before anything is written, so one bad entry cannot leave a
        // half-changed round.
        for (int i = 0; i < kRoundHoles; ++i) {
            const uint8_t c = compilation->holes[i][0], h = compilation->holes[i][1];
            if (c >= CourseTable::numCourses() || h < 1 || h > kRoundHoles) {
                Diag_Printf(
                    "game settings: compilation course %d names course %u hole %u at round hole %d; "
                    "the course is kept",
                    course, c, h, i);
                return;
            }
        }
    }

    if (course == kRandom18Course) {
        GameModeBase* mode = GameMgr()->GetGameMode();
        if (!mode) {
            Diag_Printf("game settings: no game mode to build a random 18; the course is kept");
            return;
        }
        if (mode->SetRandom18Course()) randomCourse = 1;
        return;
    }

    // In game mode 27 the custom-course flag survives a change of course.
    if (GameMgr()->DEPRECATED_GetGameModeID() != 27) customCourse = 0;
    randomCourse = 0;

    if (course == kGala18Course) {
        gala18Course = 1;
        // The tables stay as they are; only the current course is taken from them, and only for an
        // index inside the round.
        if (currentHoleIndex >= 0 && currentHoleIndex < kRoundHoles)
            currentCourse = roundCourse[currentHoleIndex];
        return;
    }
    gala18Course = 0;
    if (compilation) {
        compilationCourse = 1;
        for (int i = 0; i < kRoundHoles; ++i) {
            roundCourse[i] = compilation->holes[i][0];
            // Compilation holes count from 1 and roundHole from 0, so hole 18 is stored as 17.
            roundHole[i] = compilation->holes[i][1] - 1;
        }
        if (currentHoleIndex >= 0 && currentHoleIndex < kRoundHoles)
            currentCourse = roundCourse[currentHoleIndex];
    } else {
        currentCourse = course;
        compilationCourse = 0;
    }
    // Course 3 gives 3 in every roundCourse entry and holes 0 to 17 in order; a special kind keeps
    // its tables.
    if (!HasCourseKind()) {
        for (int i = 0; i < kRoundHoles; ++i) {
            roundCourse[i] = course;
            roundHole[i] = i;
        }
    }
    requestedCourse = course;
}
