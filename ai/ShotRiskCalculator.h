// How risky the current golfer's next shot is, from 0 (safe) to 1: the terrain around the aim point, the
// club in hand and the ball's lie, and their weighted sum. The program has one instance.
#pragma once

#include <cstdint>

class ShotRiskCalculator {
public:
    // Fills the tables once; later calls do nothing.
    static void InitWeights();

    float Value();
    float ShotRisk();
    float ClubRisk();
    float LieRisk();

    // Per shot type: distance scale a, radius factor b and two further values nothing reads.
    static float s_targetScalars[6][4];
    // Risk density per terrain group 0-9.
    static float s_terrainDensities[10];
    // Risk per lie group: teed up, fairway, rough, sand, green, fringe, any other lie.
    static float s_lieRisks[7];
    static bool HAS_INITTED;

    // The terrain group of a material lie class.
    static int32_t TerrainGroup(uint32_t lieClass);
};

extern ShotRiskCalculator sShotRiskCalculator;
ShotRiskCalculator* RISK_GetInstancePtr();
void RISK_InitModule();
