// The computer-golfer core: the pool of four brains and the phantom brain that plans a perfect shot for
// a human player, the hole's AI target networks and character networks, the tuning values of the
// search, the lie scores and the screw-it-up table. It sets up each shot of a player, binds brains to
// players, and hands the phantom's solution to a human's shot when the swing came close enough to it.
#pragma once

#include <cstdint>

#include "ai/AIBrain.h"
#include "game/Singleton.h"
#include "platform/base/Endian.h"
#include "platform/base/Ptr32.h"

struct TNetwork;

// One kept AI target network (type 11): the network, its attribute block (the 1-based hole byte
// first), one big-endian flag word per node (from the block's +4), a zero word, the next record.
struct AINetworkRecord {
    ptr32<TNetwork> network;
    ptr32<const uint8_t> data;
    ptr32<const be32> nodeFlags;
    uint32_t zero;
    ptr32<AINetworkRecord> next;
};
static_assert(sizeof(AINetworkRecord) == 20);

// One node entry of a character network (type 21), big-endian in the attribute block from +0.
struct AICharNodeEntry {
    be16 code;
    be16 flags;    // bit 0: always usable
    bef32 chance;  // percent
};
static_assert(sizeof(AICharNodeEntry) == 8);

struct AICharNetworkRecord {
    ptr32<TNetwork> network;
    ptr32<const AICharNodeEntry> entries;
    ptr32<AICharNetworkRecord> next;
};
static_assert(sizeof(AICharNetworkRecord) == 12);

struct AILieScore {
    Lie_t lie;
    float score;
};

// One row of the screw-it-up table: an attribute, a threshold and the error sizes at it.
struct AIScrewItUpRow {
    STAT_e attribute;
    uint32_t threshold;
    float maxAngle;     // degrees
    float maxFraction;  // of the distance
};
static_assert(sizeof(AIScrewItUpRow) == 16);
extern const AIScrewItUpRow sAIScrewItUpTable[16];

class AICore : public Singleton<AICore> {
public:
    AICore();
    ~AICore() override;

    void Init();
    void Close();
    void FreeNetworks();
    static bool ShouldLoadAINetworkCB(TNetwork* network);
    static void LoadAINetworkCB(TNetwork* network);
    static void LoadCharNetworkCB(TNetwork* network);

    AIBrain* GetBrain(PlayerNumber_t player, bool findOnly);
    void ReleaseBrain(PlayerNumber_t player);
    void InitialSetup(PlayerNumber_t player, bool selectClub, uint8_t setupFlag);
    void SetTarget(CoreShotInfo_t* shot, ShotType_t type, Club_t club, const float* point);
    void SetTarget(PlayerNumber_t player, const float* point);
    void TargetPin(PlayerNumber_t player);
    void CreatePhantom(PlayerNumber_t player);
    void ReleasePhantom();
    bool PhantomThink();
    void PhantomPuttMe(PlayerNumber_t player, float* aim, uint8_t* thinking, uint8_t* unavailable);
    void PhantomImpartKnowledge(PlayerNumber_t player);
    bool GetScrewItUpValues(STAT_e attribute, uint32_t value, float& maxAngle, float& maxFraction,
                            uint32_t& samples);
    // The score of a lie (lower is a better place to stop); 600 for a lie the table lacks.
    float LieScore(Lie_t lie) const;
    // Tells the brain whose ball copy this is of a collision of the simulation.
    void BallCollision(const PhysicsBall_t* ball, const float* point, const float* normal,
                       const TGD_MaterialInfo* material, const TGD_ObjectInstanceInfo* object);

    AIBrain* m_brains = nullptr;  // 4
    AIBrain* m_phantomBrain = nullptr;
    CoreShotInfo_t* m_phantomRecord = nullptr;
    AINetworkRecord* m_aiNetworks = nullptr;
    AICharNetworkRecord* m_charNetworks = nullptr;
    AILieScore* m_lieScores = nullptr;  // 18
    const AIScrewItUpRow* m_screwItUpTable = sAIScrewItUpTable;
    uint32_t m_screwItUpRows = 16;
    int32_t m_phantomFrames = 0;
    int32_t m_phantomFrameLimit = 0;
    uint8_t m_phantomReady = 0;
    uint8_t m_phantomActive = 0;
    float m_perfectDistSq = 0.0025f;
    float m_initialGain = -0.45f;
    uint32_t m_simSlicesPerFrame = 5;
    uint32_t m_maxAttempts = 10;
    float m_heightFactor = 0.5f;
    float m_puttHeightFactor = 6.0f;
    float m_puttStrengthTolerance[10];
    float m_puttAngleTolerance[10];
    float m_shotAngleTolerance = 5.0f;
};

// The flat entry points the game core, the hole loader and the golfer states call.
void AICore_Init();
void AICore_Close();
void AICore_FreeNetworks();
void AICore_ReleasePhantom(PlayerNumber_t player);
void AICore_ReleaseBrain(PlayerNumber_t player);
void AICore_TargetPin(PlayerNumber_t player);
void AICore_PhantomImpartKnowledge(PlayerNumber_t player);
AIBrain* AICore_GetBrain(PlayerNumber_t player, unsigned char findOnly);
void AIFeatureNetworkMgr_PostLoadInit();
// The strength and distance (yards) of the reference shot for the player's current putt: the phantom's
// shot record, which holds the ideal putt; 0 and 0 without one.
void AICore_ReferencePutt(PlayerNumber_t player, float* strength, float* distance);
