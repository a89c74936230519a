/*
 * Owns the computer golfer's shared state: four player brains, a phantom brain with its own shot
 * record, the lists of target networks and the error table. Init must run before brains or
 * phantoms are used, and networks then arrive through the registered callbacks. InitialSetup
 * starts a shot by binding a brain, letting it think and copying its attempt into the player's
 * record. For a human's putt or perfect shot, CreatePhantom copies the record, PhantomThink
 * searches for a solution over repeated calls, and PhantomImpartKnowledge compares the player's
 * shot with it. The free functions at the end forward to the singleton.
 */
#include "ai/AICore.h"

#include <cmath>
#include <cstring>

#include "ai/AIBrainInternal.h"
#include "ai/AIFeatureNetworkMgr.h"
#include "character/Character.h"
#include "camera/CamPlacement.h"
#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/UNetwork.h"
#include "course/TerrainGameData.h"
#include "createplayer/FECrAPLoader.h"
#include "game/GameManager.h"
#include "platform/base/Diag.h"

using namespace ai_detail;

// Columns are attribute, threshold, largest angle error in degrees and largest distance error as a
// fraction. GetScrewItUpValues needs the rows of one attribute to be adjacent and their thresholds
// to fall.
const AIScrewItUpRow sAIScrewItUpTable[16] = {
    {3, 110, 3.0f, 0.05f}, {3, 100, 3.6f, 0.07f}, {3, 50, 4.0f, 0.085f}, {3, 10, 5.0f, 0.1f},
    {9, 110, 4.5f, 0.08f}, {9, 100, 5.0f, 0.09f}, {9, 50, 6.0f, 0.1f},   {9, 10, 8.0f, 0.12f},
    {7, 110, 5.5f, 0.1f},  {7, 100, 6.0f, 0.11f}, {7, 50, 8.0f, 0.13f},  {7, 10, 10.0f, 0.15f},
    {6, 110, 2.0f, 0.15f}, {6, 100, 3.0f, 0.2f},  {6, 50, 5.0f, 0.25f},  {6, 10, 8.0f, 0.3f},
};

namespace {

// The profile of a player of the game; null when the player has none.
UserInfo* Profile(PlayerNumber_t player) {
    return player >= 0 && player < 4 ? GetUserInfo(uint8_t(player)) : nullptr;
}

// Nothing in the game sets the global record's phantom-stop flag or a player's forced-bling bit: the
// phantom is never stopped from outside and a bling always needs the bling option.
constexpr bool kPhantomStop = false;
constexpr bool kForcedBling = false;

// Pairs of lie and score. LieScore searches them in sequence, so the rows need not follow the lie
// numbers, but it and Init both count on 18 rows.
constexpr AILieScore kLieScores[18] = {{12, 0},   {9, 10},   {1, 40},   {2, 40},   {10, 50},  {4, 100},
                                       {3, 120},  {5, 140},  {0, 140},  {6, 180},  {7, 190},  {8, 200},
                                       {11, 200}, {13, 200}, {14, 200}, {15, 200}, {17, 200}, {16, 600}};

int32_t BlockSize(TNetwork* n) {
    return Network_GetAttributeBlockSize(n);
}

}  // namespace

AICore::AICore() {
    // Tolerances are indexed by putt band and tighten as the band rises. Where they reach 0,
    // PhantomImpartKnowledge accepts nothing but an exact match.
    for (int k = 0; k < 10; ++k) m_puttStrengthTolerance[k] = k <= 6 ? 0.0375f : k == 7 ? 0.0225f : 0.0f;
    static constexpr float kAngles[10] = {3.0f, 2.25f, 1.875f, 1.875f, 1.5f, 1.5f, 0.75f, 0.375f, 0.0f, 0.0f};
    for (int k = 0; k < 10; ++k) m_puttAngleTolerance[k] = kAngles[k];
}

AICore::~AICore() {
    Close();
}

// Closes first, so a repeated call does not leak the earlier brains and records.
void AICore::Init() {
    Close();
    m_brains = new (QV::golf) AIBrain[4];
    m_phantomBrain = new (QV::golf) AIBrain();
    m_phantomRecord = new (QV::golf) CoreShotInfo_t();
    // The last argument decides whether a network of that type loads and the one before it
    // receives the loaded network.
    Network_RegisterLoadNetworkCallback(11, &LoadAINetworkCB, &ShouldLoadAINetworkCB);
    Network_RegisterLoadNetworkCallback(21, &LoadCharNetworkCB, &NetworkCallbackTrue);
    Network_RegisterLoadNetworkCallback(0, &NetworkCallbackNoLoad, &NetworkCallbackFalse);
    AIFeatureNetworkMgr::RegisterLoadNetworkCallbacks();
    // The limit is 12.5 seconds expressed in frames, for example 750 at 60 frames per second.
    m_phantomFrameLimit = static_cast<int32_t>(12.5f * GLOBALS_GetFramesPerSec());
    m_lieScores = new (QV::golf) AILieScore[18];
    // If this allocation fails, LieScore reads the constant table instead.
    if (m_lieScores) std::memcpy(m_lieScores, kLieScores, sizeof kLieScores);
    m_phantomActive = m_phantomReady = 0;
    m_phantomFrames = 0;
}

// Can be called repeatedly, because each pointer is cleared after its delete. The brains go before
// the networks, so FreeNetworks finds no cursors to reset here.
void AICore::Close() {
    delete[] m_brains;
    m_brains = nullptr;
    delete m_phantomBrain;
    m_phantomBrain = nullptr;
    delete m_phantomRecord;
    m_phantomRecord = nullptr;
    delete[] m_lieScores;
    m_lieScores = nullptr;
    FreeNetworks();
    m_phantomActive = m_phantomReady = 0;
}

// Frees the list records but not the networks they point to. Called on its own, it leaves the
// brains alive.
void AICore::FreeNetworks() {
    while (m_aiNetworks) {
        // The link is read before the record that holds it is deleted.
        AINetworkRecord* next = m_aiNetworks->next.get();
        delete m_aiNetworks;
        m_aiNetworks = next;
    }
    while (m_charNetworks) {
        AICharNetworkRecord* next = m_charNetworks->next.get();
        delete m_charNetworks;
        m_charNetworks = next;
    }
    // The cursors point into the list just freed, so they must be cleared or the next target
    // selection would walk deleted records.
    for (int k = 0; k < 4 && m_brains; ++k) m_brains[k].m_networkCursor = nullptr;
    if (m_phantomBrain) m_phantomBrain->m_networkCursor = nullptr;
    AIFeatureNetworkMgr::FreeNetworks();
}

bool AICore::ShouldLoadAINetworkCB(TNetwork* network) {
    if (!network) return false;
    const int32_t n = network->count.get();
    if (n <= 0) {
        Diag_Printf("AI target network refused: it has no nodes");
        return false;
    }
    // The block is a 4-byte head plus 4 bytes of flags per node, so 9 nodes need 40 bytes. Without
    // this check the target selection could read flags past the end of the block.
    if (BlockSize(network) < 4 + 4 * n) {
        Diag_Printf("AI target network refused: its attribute block holds %d bytes, %d nodes need %d",
                    BlockSize(network), n, 4 + 4 * n);
        return false;
    }
    // The head starts with a hole number counted from 1, while the game's index counts from 0;
    // networks of other holes are not loaded.
    return network->attributes()[0] == GameMgr()->GetGameData()->GetCurrentHoleIndex() + 1;
}

// Lists a network that passed ShouldLoadAINetworkCB. The record keeps pointers into the network's
// own memory, so the network must outlive it.
void AICore::LoadAINetworkCB(TNetwork* network) {
    AICore* core = ms_Singleton;
    if (!core || !network) return;
    auto* r = new (QV::golf) AINetworkRecord();
    if (!r) {
        Diag_Printf("AI target network dropped: no memory");
        return;
    }
    r->network = network;
    r->data = network->attributes();
    r->nodeFlags = reinterpret_cast<const be32*>(network->attributes() + 4);
    r->zero = 0;
    // New records go to the front, so the list runs in reverse order of loading.
    r->next = core->m_aiNetworks;
    core->m_aiNetworks = r;
}

void AICore::LoadCharNetworkCB(TNetwork* network) {
    AICore* core = ms_Singleton;
    if (!core || !network) return;
    // Every character network loads; one whose entries do not fit its attribute block is not listed.
    const int32_t n = network->count.get();
    if (n <= 0) {
        Diag_Printf("character network refused: it has no nodes");
        return;
    }
    // Each node has an 8-byte entry, so 3 nodes need 24 bytes. PickCharacterTarget indexes the
    // entries by node without a further check.
    if (BlockSize(network) < 8 * n) {
        Diag_Printf("character network refused: its attribute block holds %d bytes, %d nodes need %d",
                    BlockSize(network), n, 8 * n);
        return;
    }
    auto* r = new (QV::golf) AICharNetworkRecord();
    if (!r) {
        Diag_Printf("character network dropped: no memory");
        return;
    }
    r->network = network;
    r->entries = reinterpret_cast<const AICharNodeEntry*>(network->attributes());
    r->next = core->m_charNetworks;
    core->m_charNetworks = r;
}

// Returns the brain bound to the player or, unless findOnly is set, binds a free one. The result
// is null when the number is out of range, nothing is found, or all four brains are in use. Player
// 4 is accepted but gets no shot record.
AIBrain* AICore::GetBrain(PlayerNumber_t player, bool findOnly) {
    if (!m_brains || player < 0 || player > 4) return nullptr;
    for (int k = 0; k < 4; ++k)
        if (m_brains[k].m_inUse && m_brains[k].m_player == player) return &m_brains[k];
    if (findOnly) return nullptr;
    for (int k = 0; k < 4; ++k) {
        AIBrain& b = m_brains[k];
        if (b.m_inUse) continue;
        // The brain is detached before InitialSetup and bound to its player and record afterwards;
        // CreatePhantom keeps the same order.
        b.m_player = 4;
        b.m_shotInfo = nullptr;
        b.InitialSetup();
        b.m_inUse = 1;
        b.m_player = player;
        if (player != 4) b.m_shotInfo = GetGamePlayerCoreShotInfo(player);
        // For a computer player the displayed attributes are overwritten with tuning values, three
        // of them sharing one value.
        if (b.m_shotInfo && b.m_shotInfo->controller == kCtrlComputer) {
            int8_t* shown = b.m_shotInfo->displayAttr;
            shown[0] = GLOBALS_GetAITuningVal(0);
            shown[3] = shown[6] = shown[9] = GLOBALS_GetAITuningVal(1);
            shown[7] = GLOBALS_GetAITuningVal(2);
        }
        return &b;
    }
    return nullptr;
}

// Just marks the slot free. The old contents stay until GetBrain sets the slot up for its next
// player.
void AICore::ReleaseBrain(PlayerNumber_t player) {
    if (AIBrain* b = GetBrain(player, true)) b->m_inUse = 0;
}

float AICore::LieScore(Lie_t lie) const {
    const AILieScore* table = m_lieScores ? m_lieScores : kLieScores;
    for (int k = 0; k < 18; ++k)
        if (table[k].lie == lie) return table[k].score;
    // An unlisted lie gets 600, the highest score in the table.
    return 600.0f;
}

// Prepares a player's next shot and leaves the plan in the shot record. The steps depend on each
// other: attributes, first thinking pass, aim, perfect roll, then the character's club. Nothing
// happens if no brain or record can be had.
void AICore::InitialSetup(PlayerNumber_t player, bool selectClub, uint8_t setupFlag) {
    AIBrain* brain = GetBrain(player, false);
    if (!brain || !brain->m_shotInfo) return;
    CoreShotInfo_t* rec = brain->m_shotInfo;
    const bool computer = rec->controller == kCtrlComputer;
    rec->setupByte = setupFlag;
    // The attributes are adjusted before Think, so the plan is made with the values the shot will
    // use.
    if (computer) brain->TweekStats();
    const GolferData_t& g = Golfer(player);
    rec->mishitType = 0;
    rec->shotModelFlag = g.shotModelFlag;
    brain->m_shotModelFlag = g.shotModelFlag;
    brain->m_state = 1;
    brain->Think(false, false);
    brain->CopyAttemptToShotinfo(brain->m_attempts[brain->m_attemptSlot], rec);

    const float* ball = rec->ball.position;
    // A human whose plan does not aim at the pin is turned towards it when the cup is within reach
    // of the club chosen for that distance. Otherwise the brain's plan stands.
    if (!computer && !rec->aimingAtPin) {
        float cup[4];
        CurrentCup(cup);
        const float d = HDist(ball, cup);
        const ShotType_t t = EXPERT_ChooseShotType(rec, d);
        const Club_t c = EXPERT_ChooseClub(rec, t, d, false, brain);
        if (d <= EXPERT_PlrClubDistance(rec, t, c, rec->ballInStance, true)) {
            rec->shotType = t;
            rec->club = c;
            SetTarget(rec, t, c, cup);
            rec->putterClass = EXPERT_ChoosePutter(player, rec->distanceToTarget, true);
            rec->strength = EXPERT_ChooseStrength(rec, t, c, rec->putterClass, 0.0f, rec->distanceToTarget);
            float aim[4];
            // OverrideTarget may change the point it is given, so it works on a copy and cup keeps
            // its value.
            Copy4(aim, cup);
            OverrideTarget(aim);
            rec->aimAngle = YawTo(ball, aim);
            rec->aimingAtPin = 1;
        }
    }
    // The yaw is worked out again from the final target, so whatever angle was set above is
    // replaced. Code that changes the target has to come before this.
    OverrideTarget(rec->target);
    rec->aimAngle = YawTo(ball, rec->target);

    // The chance of a perfect shot is 1 in the profile's bling counter; a player without a profile has
    // the counter's lowest floor.
    const UserInfo* profile = Profile(player);
    bool perfect = EXPERT_Perfect(player, rec->shotType, profile ? profile->mBlingCounter : 8);
    // ChooseMishit has no case for kind 4; its effect is here, as a second chance at a perfect
    // shot when aiming at the pin.
    if (!perfect && rec->aimingAtPin && g.mishitKind == 4 &&
        Misc_RandFunc(RANDOM_GAME) % 100 < g.mishitChance) {
        const float s = LieScore(rec->ball.lie), s5 = LieScore(5);
        // The chance grows with the lie's score, measured against that of lie 5, which is 140. Lie
        // 1 scores 40 and passes about 29 percent of the time, while a score of 140 or more passes
        // every time.
        if (s >= RandUnit() * s5) perfect = true;
    }
    rec->perfect = perfect ? 1 : 0;
    Copy4(rec->displayedTarget, rec->target);
    rec->initialShotType = static_cast<uint8_t>(rec->shotType);
    rec->postShotByte = 0;
    if (selectClub) {
        // A shot type outside 0-5 falls back to swing 0 instead of indexing past the table.
        int32_t swing = rec->shotType >= 0 && rec->shotType < 6 ? giAiToCharShotType[rec->shotType] : 0;
        // A full shot from sand gets its own swing, whatever the table says.
        if (rec->shotType == kShotFull && MaterialTypes::getLieID(rec->ball.currentMaterial) == kMatClassSand)
            swing = 4;
        if (TCharacter* ch = GetGamePlayer(player) ? GetGamePlayer(player)->character : nullptr) {
            Character_SelectGameClub(ch, rec->club);
            ch->animShotType = swing;
            ch->gameShotType = rec->shotType;
        }
    }
}

// Sets the target point, its material and the distances that follow from it. The point passed in
// is not changed.
void AICore::SetTarget(CoreShotInfo_t* rec, ShotType_t type, Club_t club, const float* point) {
    if (!rec) return;
    float target[4];
    Copy4(target, point);
    TGD_MaterialInfo* material = nullptr;
    float height = CamScript_GuessBestPlayableHeight(target, &material);
    rec->onCup = 0;
    if (material) {
        const uint32_t cls = material->uiLieID.get();
        // On the cup or its bevel the cup's own height replaces the guessed one.
        if (cls == kMatClassCup || cls == kMatClassCupBevel) {
            float cup[4];
            CurrentCup(cup);
            height = cup[1];
            rec->targetMaterial = 16;
            rec->onCup = 1;
        } else {
            rec->targetMaterial = Material_IndexOf(material);
        }
    } else {
        rec->targetMaterial = -1;
    }
    // Lifts the target slightly above the ground. When no ground is found the point keeps the
    // height it came with.
    if (height != Ter_kNoGround) target[1] = height + 0.001f;
    Copy4(rec->target, target);
    const float dx = target[0] - rec->startPosition[0], dz = target[2] - rec->startPosition[2];
    // The distance is horizontal and measured from the start position. A target exactly there gets
    // 10, so the record does not hold a distance of zero.
    float dist = dx == 0.0f && dz == 0.0f ? 10.0f : std::sqrt(dx * dx + dz * dz);
    if (rec->controller != kCtrlComputer) {
        const float m = EXPERT_PlrClubDistance(rec, type, club, 0.0f, true);
        // Rounds a human's distance up to the club's full reach when it is within 0.1 percent of
        // it: with a reach of 250, 249.8 becomes 250.
        if (dist > 0.999f * m && dist < m) dist = m;
    }
    rec->distanceToTarget = dist;
    rec->fullDistance = dist;
    // The swing reads the putt distance: a chip's power, a short putt's straight face and a holed
    // putt's recorded length all come from the distance to the target.
    rec->puttDistance = dist;
    Copy4(rec->secondPosition, target);
}

void AICore::SetTarget(PlayerNumber_t player, const float* point) {
    AIBrain* b = GetBrain(player, true);
    // Prefers the record of a brain already bound to the player and falls back to the player's own
    // record. No brain is created.
    CoreShotInfo_t* rec = b && b->m_shotInfo
                              ? b->m_shotInfo
                              : (player >= 0 && player < 4 ? GetGamePlayerCoreShotInfo(player) : nullptr);
    if (rec) SetTarget(rec, rec->shotType, rec->club, point);
}

void AICore::TargetPin(PlayerNumber_t player) {
    if (AIBrain* b = GetBrain(player, true)) b->TargetPin();
}

// Starts a background search for a human's putt or perfect shot. It stops any earlier phantom
// first, so a call that is refused leaves none running.
void AICore::CreatePhantom(PlayerNumber_t player) {
    m_phantomActive = 0;  // "Phantom released"
    if (!m_phantomBrain || !m_phantomRecord || player < 0 || player > 3) return;
    CoreShotInfo_t* rec = GetGamePlayerCoreShotInfo(player);
    if (!rec || rec->controller == kCtrlComputer) return;
    if (!(rec->shotType == kShotPutt || rec->perfect)) return;
    *m_phantomRecord = *rec;
    AIBrain* pb = m_phantomBrain;
    // The player is set to 4 and the record to null for the setup; the real player and the copied
    // record follow, and TargetPin comes after both because it works on the bound record.
    pb->m_player = 4;
    pb->m_shotInfo = nullptr;
    pb->InitialSetup();
    pb->m_player = player;
    pb->m_phantom = 1;
    AIBrain* own = GetBrain(player, true);
    pb->m_shotModelFlag = own ? own->m_shotModelFlag : 0;
    pb->m_shotInfo = m_phantomRecord;
    pb->TargetPin();
    pb->m_allowTargetSwitch = 0;
    // Seeds the best attempt from the current one, so readers do not see the result of an earlier
    // shot.
    pb->m_bestAttempt = pb->m_attempts[pb->m_attemptSlot];
    m_phantomReady = 0;
    m_phantomFrames = 0;
    m_phantomActive = 1;
}

void AICore::ReleasePhantom() {
    m_phantomActive = 0;
}

// Advances the search by one step and reports whether a solution is ready. It ends the phantom
// when the player's shot is no longer one it serves.
bool AICore::PhantomThink() {
    if (!m_phantomActive || !m_phantomBrain) return false;
    AIBrain* pb = m_phantomBrain;
    const PlayerNumber_t player = pb->m_player;
    CoreShotInfo_t* own = player >= 0 && player < 4 ? GetGamePlayerCoreShotInfo(player) : nullptr;
    if (!own || (!own->perfect && own->shotType != kShotPutt) || own->controller == kCtrlComputer ||
        kPhantomStop) {
        m_phantomActive = 0;
        return false;
    }
    if (own->perfect) {
        // Once the frame limit has passed, a putt stops searching; other shots carry on.
        if (m_phantomFrames > m_phantomFrameLimit && pb->m_possibleShots[0].m_shotType == kShotPutt)
            return m_phantomReady;
        // For a perfect shot the search continues after a solution is ready, so the best attempt
        // can still change.
        pb->Think(false, false);
        const AIAttemptedShots& best = pb->m_bestAttempt;
        const float* target = PossibleShotAt(*pb, best.m_targetIndex).m_target;
        // Ready needs an acceptable attempt that ends in the cup or within 0.05 of its target,
        // since 0.0025 is 0.05 squared.
        if (best.m_acceptable && (pb->m_state == 8 || pb->m_state == 4) &&
            (DistSq3(best.m_finalPos, target) < 0.0025f || best.m_lie == kLieInCup))
            m_phantomReady = 1;
    } else if (!m_phantomReady) {
        // For an ordinary putt Think's own result decides, and thinking stops once it has
        // succeeded.
        m_phantomReady = pb->Think(false, false) ? 1 : 0;
    }
    // Counts the calls made before a solution is ready, so a phantom that finishes in time does
    // not expire later.
    if (!m_phantomReady) m_phantomFrames += 1;
    return m_phantomReady;
}

// Gives one of three answers: the aim point found, thinking while the search still runs, or
// unavailable. In the last two cases aim is all zeros.
void AICore::PhantomPuttMe(PlayerNumber_t player, float* aim, uint8_t* thinking, uint8_t* unavailable) {
    *thinking = 0;
    *unavailable = 0;
    CoreShotInfo_t* rec = player >= 0 && player < 4 ? GetGamePlayerCoreShotInfo(player) : nullptr;
    if (!rec || rec->shotType != kShotPutt || rec->controller == kCtrlComputer || !m_phantomBrain) {
        SetVec(aim, 0, 0, 0, 0);
        *unavailable = 1;
        return;
    }
    if (m_phantomFrames > m_phantomFrameLimit || !m_phantomActive) {
        SetVec(aim, 0, 0, 0, 0);
        // Setting ready on expiry also stops PhantomThink from working on an ordinary putt.
        m_phantomReady = 1;
        *unavailable = 1;
        return;
    }
    if (m_phantomReady) {
        Copy4(aim, m_phantomBrain->m_bestAttempt.m_aim);
        return;
    }
    SetVec(aim, 0, 0, 0, 0);
    *thinking = 1;
}

// Compares the shot the player set up with the phantom's best attempt. A perfect shot that is
// close enough takes over the phantom's exact values; the other outcomes leave strength and aim as
// they are.
void AICore::PhantomImpartKnowledge(PlayerNumber_t player) {
    CoreShotInfo_t* rec = player >= 0 && player < 4 ? GetGamePlayerCoreShotInfo(player) : nullptr;
    if (!rec) return;
    rec->bling = 0;
    const int32_t band = AI_PuttBand(rec->distanceToTarget);
    const float strengthTol = m_puttStrengthTolerance[band];
    float angleTol = m_puttAngleTolerance[band];
    // Widens this golfer's putting tolerance by 6 percent for each equipment mod plus one. With
    // one mod that is 12 percent, so 1.5 degrees becomes 1.68.
    if (gg.golfer[player] == 32 && rec->club == kClubPutter)
        angleTol *= 1.0f + 0.06f * float(FE_CrAP_GetNumSpecialEquipmentMods(player) + 1);
    const bool human = rec->controller != kCtrlComputer;
    // The rest is for a human's perfect shot with the bling option on; in other cases the perfect
    // mark is removed.
    if (!((rec->perfect && human && m_phantomBrain && GLOBALS_GetOptionFlag(OPTION_BLING)) ||
          kForcedBling)) {
        rec->perfect = 0;
        return;
    }
    const AIAttemptedShots& ph = m_phantomBrain ? m_phantomBrain->m_bestAttempt : AIAttemptedShots{};
    const bool putt = rec->shotType == kShotPutt;
    auto release = [&] { m_phantomActive = 0; };  // "Phantom released"
    // A mismatch costs a full shot its perfect mark, while a putt keeps it. The tests below follow
    // the same rule.
    if (ph.m_shotType != rec->shotType) {
        if (!putt) rec->perfect = 0;
        release();
        return;
    }
    if (putt) {
        // A putt must match in putter and strength as well as in angle; other shots are judged by
        // angle alone.
        if (ph.m_putter != rec->putterClass || std::fabs(rec->strength - ph.m_strength) > strengthTol) {
            release();
            return;
        }
    } else {
        angleTol = m_shotAngleTolerance;
    }
    // The difference is wrapped because yaws meet at pi: 3.1 and -3.1 are about 0.08 apart, not
    // 6.2.
    const float diff = Wrap(rec->aimAngle - ph.m_aimYaw);
    if (std::fabs(diff) > angleTol * kDegToRad) {
        if (!putt) rec->perfect = 0;
        release();
        return;
    }
    if (m_phantomReady && rec->perfect) {
        rec->bling = 1;
        if (!putt) {
            GetGamePlayer(player)->blingHappened = 1;
            if (UserInfo* profile = Profile(player)) {
                if (profile->mValid) profile->mBlingBoost = 1;
                // The counter sets how rare perfect shots are, so after a bling they become rarer:
                // 1 in 25 with a valid profile, 1 in 15 otherwise.
                profile->mBlingCounter = profile->mValid ? 25 : 15;
            }
        }
        // The values are copied as a set, since the phantom's result holds for this combination of
        // club, stance, strength and aim.
        rec->club = ph.m_club;
        rec->ballInStance = ph.m_trajectory;
        rec->shotType = ph.m_shotType;
        rec->strength = ph.m_strength;
        rec->aimAngle = ph.m_aimYaw;
        rec->putterClass = ph.m_putter;
    }
    release();
}

// Finds the two rows whose thresholds enclose the value and interpolates between them. For
// attribute 3 and value 75 these are 100 and 50, so f is 0.5, the angle 3.8 degrees, the fraction
// 0.0775 and the samples 2.
bool AICore::GetScrewItUpValues(STAT_e attribute, uint32_t value, float& maxAngle, float& maxFraction,
                                uint32_t& samples) {
    const AIScrewItUpRow* t = m_screwItUpTable;
    const uint32_t rows = t ? m_screwItUpRows : 0;
    auto first = [&](STAT_e a) -> int32_t {
        for (uint32_t i = 0; i < rows; ++i)
            if (t[i].attribute == a) return int32_t(i);
        return -1;
    };
    int32_t start = first(attribute);
    if (start < 0) {
        // An unknown attribute borrows the rows of 9. The fixed values below serve when those are
        // missing too, and just that case returns false.
        start = first(9);  // "Could not find stat Type in ScrewItUp table"
        if (start < 0) {
            maxAngle = 5.0f;
            maxFraction = 0.08f;
            samples = 2;
            return false;
        }
    }
    const STAT_e a = t[start].attribute;
    uint32_t end = uint32_t(start);
    while (end + 1 < rows && t[end + 1].attribute == a) ++end;
    uint32_t j = end;  // below the lowest threshold: the lowest row alone
    bool below = true;
    for (uint32_t k = uint32_t(start); k <= end; ++k)
        if (t[k].threshold <= value) {
            j = k;
            below = false;
            break;
        }
    // A value at or above the top threshold uses the top row alone, so nothing is extrapolated and
    // i == j avoids a division by zero.
    const uint32_t i = below || j == uint32_t(start) ? j : j - 1;
    float f = 0.0f;
    if (i != j) f = (float(value) - float(t[j].threshold)) / (float(t[i].threshold) - float(t[j].threshold));
    maxAngle = t[j].maxAngle + f * (t[i].maxAngle - t[j].maxAngle);
    maxFraction = t[j].maxFraction + f * (t[i].maxFraction - t[j].maxFraction);
    // ScrewItUp adds this many random draws, each scaled by 1 / samples. The largest possible
    // error stays the same, but more draws make it rarer for a high attribute.
    samples = value <= 30 ? 1 : value <= 80 ? 2 : 3;
    return true;
}

// Passes a collision to the brain whose own ball object was hit, compared by address, so other
// balls are ignored. The phantom is checked separately because it is not among the four.
void AICore::BallCollision(const PhysicsBall_t* ball, const float* point, const float* normal,
                           const TGD_MaterialInfo* material, const TGD_ObjectInstanceInfo* object) {
    if (!ball) return;
    for (int k = 0; k < 4 && m_brains; ++k)
        if (m_brains[k].m_ballCopy == ball)
            m_brains[k].HandleCollision(point, normal, ball->velocity, material, object);
    if (m_phantomBrain && m_phantomBrain->m_ballCopy == ball)
        m_phantomBrain->HandleCollision(point, normal, ball->velocity, material, object);
}

void AICore_Init() {
    if (AICore::ms_Singleton) AICore::ms_Singleton->Init();
}
void AICore_Close() {
    if (AICore::ms_Singleton) AICore::ms_Singleton->Close();
}
void AICore_FreeNetworks() {
    if (AICore::ms_Singleton) AICore::ms_Singleton->FreeNetworks();
}
void AICore_ReleasePhantom(PlayerNumber_t) {
    if (AICore::ms_Singleton) AICore::ms_Singleton->ReleasePhantom();
}
void AICore_ReleaseBrain(PlayerNumber_t player) {
    if (AICore::ms_Singleton) AICore::ms_Singleton->ReleaseBrain(player);
}
void AICore_TargetPin(PlayerNumber_t player) {
    if (AICore::ms_Singleton) AICore::ms_Singleton->TargetPin(player);
}
void AICore_PhantomImpartKnowledge(PlayerNumber_t player) {
    if (AICore::ms_Singleton) AICore::ms_Singleton->PhantomImpartKnowledge(player);
}
// Returns null without a singleton, and also in the cases where GetBrain does.
AIBrain* AICore_GetBrain(PlayerNumber_t player, unsigned char findOnly) {
    return AICore::ms_Singleton ? AICore::ms_Singleton->GetBrain(player, findOnly != 0) : nullptr;
}
void AIFeatureNetworkMgr_PostLoadInit() {
    AIFeatureNetworkMgr::PostLoadInit();
}
// Reads the phantom's record, not the player's, and ignores the player number. Both results are 0
// when there is no record.
void AICore_ReferencePutt(PlayerNumber_t, float* strength, float* distance) {
    const AICore* core = AICore::ms_Singleton;
    const CoreShotInfo_t* rec = core ? core->m_phantomRecord : nullptr;
    *strength = rec ? rec->strength : 0.0f;
    *distance = rec ? rec->distanceToTarget : 0.0f;
}
