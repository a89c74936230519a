// Situational reactions: game situations queued during a frame are matched once a frame against a
// script of situation records (chunk 'sscr'); a matching record runs up to four actions (commentary
// banks and responses: comments, talky lines, crowd reactions, one-shot streams, emotions, special-meter
// moments). Matching works on a state vector of 16-bit values describing the first queued player, the
// shot, the hole, the round and the game. The module also keeps delayed fly-by comments for one
// localisation and the hole's commentary networks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/Endian.h"

struct TStreamData;
struct TNetwork;
struct PhysicsBall_t;
using PlayerNumber_t = int32_t;

constexpr int32_t kSitDevSlots = 122;  // 0-120 used
constexpr int32_t kSitDevUsedSlots = 121;
constexpr int32_t kSitDevChannels = 16;
constexpr int32_t kSitDevQueueSize = 10;
constexpr int32_t kSitDevMaxNetworks = 32;
constexpr int32_t kSitDevMaxFlyBys = 3;
constexpr uint8_t kSitDevSlotEnd = 0xF0;
constexpr uint16_t kSitDevActionEnd = 0xFFF0;

// The script block as it lies in the chunk (big-endian).
struct SitDevScriptHeader {
    be32 numSituations;
    be32 numActions;
    uint8_t notRead8[8];
    be32 numNoRepeatSlots;
    be32 notRead20;
    be32 situationsOffset;
    be32 actionsOffset;
    be32 responsesOffset;
    be32 stringPoolOffset;
    be32 announcerOffset;
};
static_assert(sizeof(SitDevScriptHeader) == 44);

struct SitDevSituation {
    uint8_t noRepeatSlot;  // 0 = may repeat
    uint8_t situation;     // 0 = any
    be16 category;         // low 5 bits
    uint8_t numConditions;
    uint8_t slots[8];
    uint8_t modeOperator;
    uint8_t pad14[2];
    be32 modeMask;
    uint8_t operators[8];
    be16 values[8];
    be16 actions[4];

    int32_t Category() const { return category.get() & 31; }
};
static_assert(sizeof(SitDevSituation) == 52);

struct SitDevAction {
    uint8_t kind;  // bit 7: a commentary bank; bits 0-6: the channel
    uint8_t percent;
    uint8_t notRead;
    uint8_t numEntries;
    be32 entriesOffset;  // u16 entries; bit 15 is the used mark
};
static_assert(sizeof(SitDevAction) == 8);

struct SitDevResponse {
    uint8_t type;
    uint8_t notRead[3];
    be32 value;
};
static_assert(sizeof(SitDevResponse) == 8);

struct SitDevQueueEntry {
    uint32_t player;
    uint8_t situation;
};

struct SitDevScriptMgr {
    uint16_t state[kSitDevSlots];
    uint8_t* block;  // the loaded script (golf allocator), or null
    uint32_t blockSize;
    uint8_t* noRepeatFlags;
    uint8_t busy[kSitDevChannels];
    int32_t lastCommentResponse;  // -1 none
    SitDevQueueEntry queue[kSitDevQueueSize];
    int32_t queueCount;
    uint32_t gameModeBit;
    uint8_t predictionComment;
    uint8_t estimatedBounce;
    uint8_t otherAnnouncer;
    uint8_t announcerChosen;
    uint8_t currentAnnouncer;
    uint8_t boughtEquipment[4];
    uint8_t boughtClothing[4];
};
extern SitDevScriptMgr SitDev_gScriptMgr;
extern SitDevScriptMgr* SitDev_gpScriptMgr;

struct SitDevDelayedFlyBy {
    const SitDevAction* action;
    const uint8_t* announcers;
    uint8_t situation;
    int32_t id;  // -1 none
    int32_t category;
};
extern SitDevDelayedFlyBy sDelayedFlyBy[kSitDevMaxFlyBys];
extern int32_t sNumDelayedFlyBys;
extern int32_t sCurrDelayedFlyBy;
extern TNetwork* SitDev_CommentaryNetworkList[kSitDevMaxNetworks];
extern int32_t SitDev_NumCommentaryNetworks;
extern uint32_t emotionStates[4];
extern uint32_t predictedEmotionStates[4];
extern int32_t sSitdev_LastSkaState;
extern uint8_t gPlayedEstBallComment;
extern uint8_t gPlayedEstBallFlagJustSet;
extern int32_t gLastPredictedFirstCollisionLie;
extern uint8_t _BreaklineReadyEvent;
extern const uint8_t bSignedValue[kSitDevUsedSlots];

// What a reaction does to the world: comments, streams, talky lines, crowd reactions, emotions and
// special-meter moments. The game's own implementation goes to the game audio and the game effects;
// tests swap it for a recorder through SitDev_SetEffects.
class SitDevEffects {
public:
    virtual ~SitDevEffects() = default;
    virtual void StartComment(uint8_t playlist, uint16_t id, int32_t mode);
    virtual uint8_t CommentStatus();
    virtual void CrowdReaction(int32_t value, int32_t notBallHit);
    virtual void OneShotStream(uint8_t playlist, uint16_t id, int32_t mode);
    virtual bool TalkyIdle();
    virtual bool HasPrimedTalky(int32_t slot);
    virtual void StopStream(int32_t slot);
    virtual bool CanTriggerTalky();
    virtual bool PlayTalky(int32_t index, const char* anim, PlayerNumber_t player);
    virtual void SetEmotion(PlayerNumber_t player, int32_t type);
    virtual void SetPredictedEmotion(PlayerNumber_t player, int32_t type);
    virtual void InFlightMoment(PlayerNumber_t player);
    virtual void ScriptedMoment(PlayerNumber_t player, int32_t value);
};
// Null restores the game's own effects.
void SitDev_SetEffects(SitDevEffects* effects);

void SitDev_vInitModule();
void SitDev_vInitBeforeHole();
void SitDev_vCloseModule();
void SitDev_LoadScripts(TStreamData* chunk);
// Checks a script block whole; false (with a diagnostic) when anything inside would be read out of it.
bool SitDev_CheckScript(const uint8_t* block, size_t size);
// Takes a script block (copied into the golf allocator); false when it is refused.
bool SitDev_LoadScriptBlock(const uint8_t* block, size_t size);
bool SitDev_ScriptLoaded();

void SitDev_QueueEvent(PlayerNumber_t player, int32_t kind, int32_t situation);
void SitDev_ProcessEventQueue();
bool SitDev_ConditionsMatch(const SitDevSituation* record, PlayerNumber_t player);
bool SitDev_SuppressAction(const SitDevAction* action, int32_t category, PlayerNumber_t player, int32_t situation);
// Fills the state vector for a player and situation (the first queued entry of a frame).
void SitDev_FillState(PlayerNumber_t player, int32_t situation);

void SitDev_SetAnimationState(PlayerNumber_t player, int32_t state);
void SitDev_SetBallHitTime(const PhysicsBall_t* ball);
void SitDev_ThrowBallHitDelayedEvent();
void SitDev_OnMulligan(PlayerNumber_t player = 0);
bool SitDev_PredictedEmotionAvailable(PlayerNumber_t player);
void SitDev_SetFaceMoldClothesCondition();
void SitDev_SetFaceMoldEquipmentCondition();
bool SitDev_IsNonTeeStartingPointOrSkillsChallenge();
bool SitDev_AnyControllerInput();
int32_t SitDev_GetTimeOfDayCondition();
int32_t SitDev_GetVKARank(PlayerNumber_t player);

int32_t SitDev_GetNumDelayedFlyBys();
void SitDev_ResetDelayedFlyBy();
// The first delayed fly-by's commentary id in language 1; -1 otherwise.
int32_t SitDev_GetDelayedFlyByID();
void SitDev_PlayDelayedFlyBy();
void SitDev_SetFlybySkippedOnInitFlag(uint8_t flag);
uint8_t SitDev_GetFlybySkippedOnInitFlag();
void SitDev_ClearFlybySkippedOnInitFlag();

bool SitDev_ShouldLoadNetworkCallback(TNetwork* network);
void SitDev_NetworkLoadCallback(TNetwork* network);

// The no-repeat choice over a list of u16 entries (bit 15 the used mark).
int32_t SitDev_NumEntriesUnused(be16* list, int32_t count);
uint16_t SitDev_ChooseRandomResponseNoRepeat(be16* list, int32_t count, int32_t unused, int32_t n);

// The loaded script's records (tools and tests); null outside the script.
uint32_t SitDev_NumSituations();
const SitDevSituation* SitDev_GetSituation(uint32_t i);
uint32_t SitDev_NumActions();
const SitDevAction* SitDev_GetAction(uint32_t i);
// The response records up to the string pool (or the block's end when the pool lies before them).
uint32_t SitDev_NumResponses();
const SitDevResponse* SitDev_GetResponse(uint32_t i);
const uint16_t* SitDev_GetEntries(const SitDevAction* action, uint16_t out[256]);
// The game-mode bit of a mode id 0-40 (0 for the modes without one).
uint32_t SitDev_ModeBit(int32_t mode);
