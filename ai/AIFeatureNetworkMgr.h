// The computer golfer's feature networks: the polygon outlines of a hole (fairways, greens, bunkers,
// water and its islands, areas inside fairways and bunkers, tall obstacle lines, the route to the pin)
// kept in one list per type, and the questions the shot search asks of them: whether a club can carry
// the ball from here to there, how far a point is from the pin along the hole's route, and how risky a
// target is.
#pragma once

#include <cstdint>

#include "game/Singleton.h"

struct TNetwork;
struct CoreShotInfo_t;
using ShotType_t = int32_t;
using Club_t = int32_t;

// One kept network.
struct AIFeatureNetwork {
    TNetwork* network;
    const uint8_t* data;            // the attribute block after the nodes (the 1-based hole byte first)
    AIFeatureNetwork* surrounding;  // the network this one lies inside, or null
    uint32_t flags;                 // bit 0: another network lies inside this one
    AIFeatureNetwork* next;
};

class AIFeatureNetworkMgr : public Singleton<AIFeatureNetworkMgr> {
public:
    using Node = AIFeatureNetwork;

    AIFeatureNetworkMgr() = default;
    ~AIFeatureNetworkMgr() override;

    static void RegisterLoadNetworkCallbacks();
    // The load filter of types 12 to 15, 17 to 20 and 22: refuses a network with no nodes or without its
    // hole byte (with a diagnostic), then keeps types 12 and 18 only for the current hole, 13 only for
    // the terrain's second hole, the others always.
    static bool ShouldLoadNetworkCB(TNetwork* network);
    static void LoadNetworkCB(TNetwork* network);
    static void PostLoadInit();
    static void FindSurroundingNetworks(int32_t innerType, int32_t outerType);
    static AIFeatureNetwork* GetNextInteriorNetwork(AIFeatureNetwork* outer, AIFeatureNetwork* previous);
    // The list head's address; null for types outside 12 to 22 and for 16 and 21.
    static AIFeatureNetwork** GetNetworkListHead(int32_t type);
    static AIFeatureNetwork* GetNetworkList(int32_t type);
    // Frees the wrappers of every list (the networks themselves belong to the network loader).
    static void FreeNetworks();

    // The first network of the type whose outline encloses the point, or null.
    static TNetwork* GetEnclosingNetwork(const float* point, int32_t type);
    // Nearest AI target node: the manager keeps no such list, so this answers false and writes nothing.
    static bool GetNearestAINode(const float* point, float* out);
    // The segment (or with `ray` the ray from start through end) against every network of the type: the
    // crossing nearest the start (3-D) with its edge and network, where asked.
    static bool TestVsNetworkType(const float* start, const float* end, int32_t type, float* out,
                                  int32_t* edge, TNetwork** network, bool ray);
    static float CalcDistToPin(const float* point);
    static bool IsShotPossible(const float* start, const float* end, CoreShotInfo_t* shot, ShotType_t type,
                               Club_t club, float trajectory);
    static float AssessRisk(const float* start, const float* target, float bounceDistance);
    static float AssessRisk(const TNetwork* network, const float* origin, const float* point, float scale,
                            float outsideRisk, float insideRisk, float rayRisk, float edgeRisk);

    float m_crossingPenalty = 20.0f;
    // List heads in the order 13, 12, 18, 14, 19, 15, 17, 20, 22.
    AIFeatureNetwork* m_lists[9] = {};
};
