// Situational reactions (see the header).
#include "ai/SitDev.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "ai/Event.h"
#include "ai/GameAnalysis.h"
#include "audio/Gaud.h"
#include "audio/GaudMusic.h"
#include "audio/SndWrapper.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverRTE.h"
#include "career/GameModeDriverVKATour.h"
#include "career/SeasonInfo.h"
#include "career/UserManager.h"
#include "career/VkaTourFlat.h"
#include "career/VkaTourSim.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Input.h"
#include "core/Locale.h"
#include "core/Misc.h"
#include "core/UNetwork.h"
#include "core/UStream.h"
#include "course/CrACSliderMgr.h"
#include "course/TerrainGameData.h"
#include "course/Weather.h"
#include "createplayer/CrAPDB.h"
#include "frontend/FE_Options.h"
#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "golferstate/GolferState.h"
#include "hud/GameEffects.h"
#include "modes/GameModeBattle.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "platform/base/Diag.h"
#include "platform/base/DiagTrace.h"
#include "platform/base/FloatConv.h"
#include "shot/MaterialTypes.h"
#include "shot/Wind.h"

// Shared by the whole module: the loaded block, its no-repeat flags, the event queue, the slot
// vector that conditions test and the busy marks of the channels. The situation numbers and slot
// numbers used below are the script's own, so changing one here changes which records fire.
SitDevScriptMgr SitDev_gScriptMgr;
SitDevScriptMgr* SitDev_gpScriptMgr = &SitDev_gScriptMgr;
// Comments held back for a fly-by, added by DelayForLocalizedPopup and played and emptied by
// SitDev_PlayDelayedFlyBy. Entries point to actions inside the loaded block, so they depend on
// that block staying in memory.
SitDevDelayedFlyBy sDelayedFlyBy[kSitDevMaxFlyBys];
int32_t sNumDelayedFlyBys = 0;
int32_t sCurrDelayedFlyBy = 0;
// Pointers to networks owned elsewhere. Only the first SitDev_NumCommentaryNetworks entries count;
// the count returns to 0 before each hole.
TNetwork* SitDev_CommentaryNetworkList[kSitDevMaxNetworks];
int32_t SitDev_NumCommentaryNetworks = 0;
// Becomes 1 when a type 12 response has set the player's emotion. Situations 2, 3 and 25 clear it,
// and SitDev_ProcessEventQueue uses a 0 here to fall back to emotion 5.
uint32_t emotionStates[4];
uint32_t predictedEmotionStates[4];
int32_t sSitdev_LastSkaState = -1;
// Remembers that a record about the predicted landing was used in situation 29. Together with
// gLastPredictedFirstCollisionLie it feeds slot 87, which tells whether the ball ended on another
// lie than predicted.
uint8_t gPlayedEstBallComment = 0;
// Lives only for the record in progress: it lets InvokeMultipleActions take gPlayedEstBallComment
// back when nothing was played.
uint8_t gPlayedEstBallFlagJustSet = 0;
int32_t gLastPredictedFirstCollisionLie = 0;
// Lets situation 26 through once; situations 2 and 3 open it again.
uint8_t _BreaklineReadyEvent = 0;

// Slots whose value can be negative.
const uint8_t bSignedValue[kSitDevUsedSlots] = {
    0, 0, 1, 0, 0, 0, 0, 0, 0, 0,  // 0-9
    0, 0, 0, 0, 0, 1, 1, 1, 0, 0,  // 10-19
    0, 0, 1, 1, 0, 0, 0, 1, 0, 0,  // 20-29
    0, 0, 0, 0, 0, 0, 0, 1, 1, 0,  // 30-39
    0, 0, 0, 0, 0, 1, 0, 0, 0, 0,  // 40-49
    1, 0, 0, 1, 0, 1, 1, 1, 1, 1,  // 50-59
    0, 1, 0, 0, 0, 0, 0, 1, 0, 0,  // 60-69
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 70-79
    0, 0, 0, 0, 1, 0, 0, 0, 0, 0,  // 80-89
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 90-99
    0, 0, 1, 0, 0, 0, 0, 0, 0, 0,  // 100-109
    0, 0, 0, 0, 0, 0, 0, 1, 1, 0,  // 110-119
    0,                             // 120
};

namespace {

SitDevScriptMgr& M() {
    return SitDev_gScriptMgr;
}

uint8_t sFlybySkippedOnInit = 0;
// Borrowed pointer, dropped on situation 3 and on module start, so that the cup bevel test does
// not look at an earlier ball.
const PhysicsBall_t* pBallThatWasHit = nullptr;
float ballHitTime = 0.0f;
uint8_t ballHitCupBevel = 0;
PlayerNumber_t sEmotionPlayer = -1;
// This and the next flag are side results of SitDev_ConditionsMatch, which resets both at the
// start of each call.
bool sTutorialRecord = false;
bool sAnnouncerContinuation = false;

SitDevEffects sGameEffects;
// Does not become null, since SitDev_SetEffects turns null into the built-in effects; callers
// therefore use it without a test.
SitDevEffects* sEffects = &sGameEffects;

IGameData* Data() {
    return GameMgr()->GetGameData();
}
int32_t ModeId() {
    return GameMgr()->DEPRECATED_GetGameModeID();
}
bool SpecialCourse() {
    const IGameData* d = Data();
    return d->IsCustomCourse() || d->IsRandomCourse() || d->IsGala18Course() || d->IsCompilationCourse();
}
// Slots are 16 bits wide, so larger values lose their high half. A stored -1 becomes 65535 and
// reads as -1 again only in slots marked in bSignedValue.
void Set(int32_t slot, int32_t value) {
    M().state[slot] = static_cast<uint16_t>(value);
}

// ---- the loaded block -----------------------------------------------------------------------------------

const SitDevScriptHeader* Header() {
    // This and the accessors below do no checks. They need a loaded block and indexes that
    // SitDev_CheckScript has accepted.
    return reinterpret_cast<const SitDevScriptHeader*>(M().block);
}
SitDevSituation* Situation(uint32_t i) {
    return reinterpret_cast<SitDevSituation*>(M().block + Header()->situationsOffset.get()) + i;
}
SitDevAction* Action(uint32_t i) {
    return reinterpret_cast<SitDevAction*>(M().block + Header()->actionsOffset.get()) + i;
}
// The list lies inside the block and is written at run time: bit 15 of an entry marks it as used.
// Code that needs the id or index has to mask with 0x7FFF.
be16* Entries(const SitDevAction* a) {
    return reinterpret_cast<be16*>(M().block + a->entriesOffset.get());
}
SitDevResponse* Response(uint32_t i) {
    return reinterpret_cast<SitDevResponse*>(M().block + Header()->responsesOffset.get()) + i;
}
const char* StringPool() {
    return reinterpret_cast<const char*>(M().block + Header()->stringPoolOffset.get());
}
const uint8_t* Announcers() {
    return M().block + Header()->announcerOffset.get();
}
// The table has no stored length; it runs from its offset to the end of the block, one byte per
// comment id.
uint32_t AnnouncerTableSize() {
    return M().blockSize - Header()->announcerOffset.get();
}
// An id past the table belongs to announcer 0.
uint8_t AnnouncerOf(uint16_t id) {
    return id < AnnouncerTableSize() ? Announcers()[id] : 0;
}

// The pointers are cleared after freeing, so a second call does nothing and SitDev_ScriptLoaded
// reports false.
void FreeScript() {
    if (M().block) gGolfAllocator.Free(M().block, 0);
    if (M().noRepeatFlags) gGolfAllocator.Free(M().noRepeatFlags, 0);
    M().block = nullptr;
    M().noRepeatFlags = nullptr;
    M().blockSize = 0;
}

// ---- comparisons ----------------------------------------------------------------------------------------

bool Compare(uint32_t op, int32_t v, int32_t t, bool isSigned) {
    // Both sides arrive as 16-bit patterns, and the slot decides how they are read. The pattern
    // 0xFFFF is 65535 and greater than 5 when unsigned, but -1 and less than 5 when signed.
    if (!isSigned) {
        v = static_cast<uint16_t>(v);
        t = static_cast<uint16_t>(t);
    } else {
        v = static_cast<int16_t>(v);
        t = static_cast<int16_t>(t);
    }
    switch (op) {
        // Operator 0 accepts any value, and an unknown operator rejects the record rather than
        // letting it play.
        case 0: return true;
        case 1: return v == t;
        case 2: return v != t;
        case 3: return v > t;
        case 4: return v < t;
        case 5: return (v & t) != 0;
        default: return false;
    }
}
// The same operators over the full 32 bits, needed for the game-mode mask, which is not a slot
// value.
bool Compare32(uint32_t op, uint32_t v, uint32_t t) {
    switch (op) {
        case 0: return true;
        case 1: return v == t;
        case 2: return v != t;
        case 3: return v > t;
        case 4: return v < t;
        case 5: return (v & t) != 0;
        default: return false;
    }
}
bool CompareSlot(int32_t slot, uint32_t op, uint16_t t, PlayerNumber_t) {
    int32_t v = M().state[slot];
    // With a single player the current golfer counts as 0, whatever the slot holds.
    if (slot == 112 && GetGamePlayerCount() < 2) v = 0;
    return Compare(op, v, t, bSignedValue[slot] != 0);
}

// The name the game calls the player's golfer by, from the golfer's roster record (a created golfer's
// from its profile).
const char* CharacterName(PlayerNumber_t p) {
    // The buffer is shared, so the next call overwrites the returned text. A player outside 0-3
    // gives an empty name.
    static char name[64];
    name[0] = 0;
    if (p >= 0 && p < 4) GetGolferName(gg.golfer[p], name, sizeof name);
    return name;
}

}  // namespace

// ---- the game's own effects -----------------------------------------------------------------------------

void SitDevEffects::StartComment(uint8_t playlist, uint16_t id, int32_t mode) {
    Gaud_StartComment(playlist, id, static_cast<TCommentPlayMode>(mode));
}
uint8_t SitDevEffects::CommentStatus() {
    return Gaud_GetCommentStatus();
}
void SitDevEffects::CrowdReaction(int32_t value, int32_t notBallHit) {
    Gaud_InitCrowdReactionSound(value, notBallHit);
}
void SitDevEffects::OneShotStream(uint8_t playlist, uint16_t id, int32_t mode) {
    Gaud_StartOneShotStream(playlist, id, static_cast<TCommentPlayMode>(mode));
}
bool SitDevEffects::TalkyIdle() {
    // Without a talky manager no talky can be playing.
    const TalkyManager* mgr = TalkyManager::GetSingletonPtr();
    return !mgr || mgr->IsIdle(0);
}
bool SitDevEffects::HasPrimedTalky(int32_t slot) {
    return Gaud_HasPrimedTalky(slot) != 0;
}
void SitDevEffects::StopStream(int32_t slot) {
    SND_WRAPPER_StopStream(slot, 0);
}
bool SitDevEffects::CanTriggerTalky() {
    return Gaud_CanTriggerTalky() != 0;
}
bool SitDevEffects::PlayTalky(int32_t index, const char* anim, PlayerNumber_t) {
    TalkyManager* mgr = TalkyManager::GetSingletonPtr();
    if (!mgr) return false;
    return mgr->PrimeAndPlay(index, anim, nullptr, 0, 0) != 0;
}
void SitDevEffects::SetEmotion(PlayerNumber_t player, int32_t type) {
    Emotion_SetAnimationType(player, type);
}
void SitDevEffects::SetPredictedEmotion(PlayerNumber_t player, int32_t type) {
    Emotion_SetPredictedAnimationType(player, type);
}
void SitDevEffects::InFlightMoment(PlayerNumber_t player) {
    GameEffects_InFlightTorrexTrigger(player);
}
void SitDevEffects::ScriptedMoment(PlayerNumber_t player, int32_t value) {
    GameEffects_ScriptedTorrexTrigger(player, value);
}

void SitDev_SetEffects(SitDevEffects* effects) {
    // The module keeps only the pointer: the caller's object has to outlive its use here. Passing
    // null brings back the game's own effects.
    sEffects = effects ? effects : &sGameEffects;
}

// ---- module --------------------------------------------------------------------------------------------

void SitDev_vInitModule() {
    SitDevScriptMgr& m = M();
    uint8_t equipment[4], clothing[4];
    // The ownership bytes are set by their own calls and not by this start, so they are saved
    // around the wipe below, like the script.
    std::memcpy(equipment, m.boughtEquipment, 4);
    std::memcpy(clothing, m.boughtClothing, 4);
    uint8_t* block = m.block;
    uint8_t* flags = m.noRepeatFlags;
    const uint32_t size = m.blockSize;
    std::memset(static_cast<void*>(&m), 0, sizeof m);
    // The script stays loaded across a module restart (it is freed by close or replaced by a new load).
    m.block = block;
    m.noRepeatFlags = flags;
    m.blockSize = size;
    std::memcpy(m.boughtEquipment, equipment, 4);
    std::memcpy(m.boughtClothing, clothing, 4);
    // The wipe left 0 here, which is a real response index and would keep response 0 from playing;
    // -1 matches none.
    m.lastCommentResponse = -1;
    Network_RegisterLoadNetworkCallback(5, SitDev_NetworkLoadCallback, SitDev_ShouldLoadNetworkCallback);
    pBallThatWasHit = nullptr;
    ballHitCupBevel = 0;
    sSitdev_LastSkaState = -1;
    sNumDelayedFlyBys = sCurrDelayedFlyBy = 0;
    for (SitDevDelayedFlyBy& f : sDelayedFlyBy) f = {nullptr, nullptr, 0, -1, 0};
}

void SitDev_vInitBeforeHole() {
    // Old pointers stay in the list but are not read, since the loops stop at the count.
    SitDev_NumCommentaryNetworks = 0;
}

void SitDev_vCloseModule() {
    FreeScript();
}

bool SitDev_ScriptLoaded() {
    return M().block != nullptr;
}

// Run before a block is accepted, because the accessors and the matching code follow its offsets
// and indexes without checks of their own. It logs the first problem it finds with two numbers
// that place it, and returns false. A new index or offset in the format needs its test here as
// well.
bool SitDev_CheckScript(const uint8_t* b, size_t size) {
    auto refuse = [](const char* what, uint32_t a, uint32_t c) {
        Diag_Printf("situational reactions: 'sscr' refused: %s (%u, %u)", what, a, c);
        return false;
    };
    if (!b || size < sizeof(SitDevScriptHeader)) return refuse("block shorter than its header", uint32_t(size), 44);
    const auto* h = reinterpret_cast<const SitDevScriptHeader*>(b);
    const uint64_t n = size;
    // The sums are done in 64 bits so that a huge offset or count cannot wrap round and appear to
    // fit.
    const uint64_t ns = h->numSituations.get(), na = h->numActions.get(), nr = h->numNoRepeatSlots.get();
    const uint64_t so = h->situationsOffset.get(), ao = h->actionsOffset.get(), ro = h->responsesOffset.get();
    const uint64_t po = h->stringPoolOffset.get(), an = h->announcerOffset.get();
    if (so + ns * 52 > n) return refuse("situation records outside the block", uint32_t(so), uint32_t(ns));
    if (ao + na * 8 > n) return refuse("action records outside the block", uint32_t(ao), uint32_t(na));
    if (ro > n || po > n || an > n) return refuse("a table offset outside the block", uint32_t(ro), uint32_t(po));
    // Joining the offsets with OR lets one test find an odd one: 44 | 100 | 301 has bit 0 set
    // because 301 has.
    if ((so | ao | ro) & 1) return refuse("a table offset is odd", uint32_t(so), uint32_t(ao));
    // Counts records up to the end of the block, so this limit can be higher than
    // SitDev_NumResponses, which stops at the string pool if that follows.
    const uint64_t numResponses = (n - ro) / 8;
    for (uint64_t i = 0; i < ns; ++i) {
        const auto* s = reinterpret_cast<const SitDevSituation*>(b + so) + i;
        if (s->numConditions > 8) return refuse("a record with more than 8 conditions", uint32_t(i), s->numConditions);
        // Slot 0 means that the record may repeat, so it is valid even when the header counts no
        // slots.
        if (s->noRepeatSlot >= nr && s->noRepeatSlot != 0)
            return refuse("a no-repeat slot beyond the header's count", uint32_t(i), s->noRepeatSlot);
        for (int k = 0; k < s->numConditions; ++k)
            if (s->slots[k] >= kSitDevUsedSlots && s->slots[k] != kSitDevSlotEnd)
                return refuse("a condition slot outside 0-120", uint32_t(i), s->slots[k]);
        for (int k = 0; k < 4; ++k) {
            const uint16_t a = s->actions[k].get();
            if (a == kSitDevActionEnd) break;
            if (a >= na) return refuse("an action index beyond the count", uint32_t(i), a);
        }
    }
    for (uint64_t i = 0; i < na; ++i) {
        const auto* a = reinterpret_cast<const SitDevAction*>(b + ao) + i;
        const uint64_t eo = a->entriesOffset.get();
        if ((eo & 1) || eo + uint64_t(a->numEntries) * 2 > n)
            return refuse("an entry list outside the block", uint32_t(i), uint32_t(eo));
        // Bit 7 of the kind marks a commentary bank, whose entries are comment ids and not
        // response indexes, so the checks below do not apply.
        if (a->kind & 0x80) continue;
        const auto* list = reinterpret_cast<const be16*>(b + eo);
        for (int k = 0; k < a->numEntries; ++k) {
            const uint16_t r = list[k].get() & 0x7FFF;
            // An end marker in second place makes this a list of one, which InvokeAction reads the
            // same way.
            if (k == 1 && list[k].get() == kSitDevActionEnd) break;
            if (r >= numResponses) return refuse("a response index outside the block", uint32_t(i), r);
            const auto* resp = reinterpret_cast<const SitDevResponse*>(b + ro) + r;
            if (resp->type == 15) {
                // The low half of a type 15 value is the offset of a name in the string pool. The
                // name must end inside the block, because it is later passed on as a C string.
                const uint64_t at = po + (resp->value.get() & 0xFFFF);
                if (at >= n || !std::memchr(b + at, 0, n - at))
                    return refuse("a talky name outside the string pool", uint32_t(i), uint32_t(at));
            }
        }
    }
    return true;
}

bool SitDev_LoadScriptBlock(const uint8_t* bytes, size_t size) {
    // The check comes before the old script is freed, so a refused block leaves the old one
    // working.
    if (!SitDev_CheckScript(bytes, size)) return false;
    // From here the old script is gone: if the allocation below fails, no script is loaded at all.
    FreeScript();
    using namespace QV;
    uint8_t* block = static_cast<uint8_t*>(gGolfAllocator.Alloc(static_cast<uint32_t>(size), TagValuePair(kTagAlignment, 16)));
    const uint32_t slots = reinterpret_cast<const SitDevScriptHeader*>(bytes)->numNoRepeatSlots.get();
    // At least one byte is requested, so a script without no-repeat slots still gets a flag array
    // and is not taken for a failed allocation.
    uint8_t* flags = static_cast<uint8_t*>(gGolfAllocator.Alloc(std::max<uint32_t>(slots, 1), TagValuePair(kTagAlignment, 4)));
    if (!block || !flags) {
        Diag_Printf("situational reactions: no memory for the %zu-byte script; no script loaded", size);
        if (block) gGolfAllocator.Free(block, 0);
        if (flags) gGolfAllocator.Free(flags, 0);
        return false;
    }
    // The script needs its own copy, because choosing entries writes used marks into the lists.
    std::memcpy(block, bytes, size);
    std::memset(flags, 0, std::max<uint32_t>(slots, 1));
    M().block = block;
    M().blockSize = static_cast<uint32_t>(size);
    M().noRepeatFlags = flags;
    return true;
}

void SitDev_LoadScripts(TStreamData* chunk) {
    if (!chunk) return;
    const uint8_t* data = chunk->data.get();
    // The bytes are copied here before the chunk is handed on, so the script does not depend on
    // the chunk afterwards.
    SitDev_LoadScriptBlock(data, chunk->dataSize);
    Stream_StreamLoadFixedSize(chunk, 0, nullptr);
}

// ---- queueing -------------------------------------------------------------------------------------------

int32_t PredictedCollisionLie(PlayerNumber_t p);
int32_t EstimatedLie(PlayerNumber_t p);

namespace {
// The player's character value: the word of the player record kept with the character link.
int32_t CharacterValue(PlayerNumber_t p) {
    return p >= 0 && p < 4 ? GetGamePlayer(p)->characterWord : 0;
}
}  // namespace

// Stores an event for SitDev_ProcessEventQueue and captures the state it will be judged by. The
// first event of a batch fills the slot vector now; later ones refresh only a few slots, so
// conditions see the moment the batch began. The kind argument is only traced. A full queue drops
// the event before any of the resets below.
void SitDev_QueueEvent(PlayerNumber_t player, int32_t kind, int32_t situation) {
    // Events arrive many times a second: a trace line, not a verbose one.
    if (Diag_IsTrace()) Diag_Trace("sitdev SitDev_QueueEvent %d %d %d", player, kind, situation);
    SitDevScriptMgr& m = M();
    if (m.queueCount >= kSitDevQueueSize) {
        Diag_Printf("SitDev event queue is full.");
        return;
    }
    // Player 4 is accepted and treated as player 0; other values outside 0-3 are dropped.
    if (player == 4) player = 0;
    if (player < 0 || player > 4) return;
    if (situation == 30 && SpecialCourse()) return;
    // Situation 3 gives every no-repeat record another chance and forgets the ball that was hit.
    // This happens even if the event itself is dropped further down.
    if (situation == 3) {
        gPlayedEstBallComment = 0;
        if (m.noRepeatFlags && m.block) std::memset(m.noRepeatFlags, 0, Header()->numNoRepeatSlots.get());
        ballHitCupBevel = 0;
        pBallThatWasHit = nullptr;
    }
    if (situation == 2 || situation == 3) _BreaklineReadyEvent = 0;
    // These situations start the announcers and emotions afresh. If an event 8 to 11 is still
    // waiting, the new event is then dropped, but the resets stand. Moving the loop up would leave
    // the old announcer and emotion marks in force.
    if (situation == 2 || situation == 3 || situation == 25) {
        Set(101, 0);
        Set(114, 0);
        m.announcerChosen = 0;
        std::memset(emotionStates, 0, sizeof emotionStates);
        std::memset(predictedEmotionStates, 0, sizeof predictedEmotionStates);
        for (int32_t i = 0; i < m.queueCount; ++i)
            if (m.queue[i].situation >= 8 && m.queue[i].situation <= 11) return;
    }
    if (situation == 26) {
        if (_BreaklineReadyEvent) return;
        _BreaklineReadyEvent = 1;
    }
    // Once the ball has touched something, situation 27 comes too late and is ignored.
    if (situation == 27 && GetGamePlayerCoreShotInfo(player)->ball.collisionCount > 0) return;
    m.queue[m.queueCount++] = {static_cast<uint32_t>(player), static_cast<uint8_t>(situation)};
    // The character value is the word the player record keeps with its character link. No clip record
    // carries an id, so the current clip id reads -1, as for a player without a character.
    Set(6, CharacterValue(static_cast<PlayerNumber_t>(player)));
    Set(117, sSitdev_LastSkaState);
    Set(118, -1);
    // Only the first event pays for the full fill, and it also clears the busy channels through
    // SitDev_FillState.
    if (m.queueCount == 1) {
        SitDev_FillState(player, situation);
        if (situation == 20 || situation == 29) {
            const float d = GameAnalysis_GetCurrentBallFlightDistance(player);
            // Distances are stored times 36: 150 becomes 5400. An unsigned slot can hold distances
            // up to about 1820 before it wraps.
            Set(18, F2I32(36.0f * d));
            Set(19, F2I32(36.0f * d));
        }
    } else if (situation == 20 || situation == 29) {
        // A later 20 or 29 in the batch brings only the predicted ball up to date: its distance to
        // the pin, its lie and its first collision. The other slots keep the values of the first
        // event.
        Set(26, F2I32(36.0f * GameAnalysis_GetEstimatedDistanceToPin(player)));
        Set(27, EstimatedLie(player));
        Set(64, PredictedCollisionLie(player));
    }
}

// ---- the state vector -----------------------------------------------------------------------------------

namespace {

// Picks how much of the state is refilled. The groups are cumulative: 0 runs FillA to FillD, 1
// starts at FillB, 2 at FillC, 3 runs FillD alone and 4 none. A situation missing from this switch
// is therefore judged by old slot values.
int32_t GroupOf(int32_t situation) {
    switch (situation) {
        case 0: case 1: case 12: case 13: case 22: case 23: case 24: case 26: case 30: return 0;
        case 2: return 1;
        case 3: case 4: case 6: case 8: case 9: case 18: case 19: case 20: case 25: case 28:
        case 32: case 33: case 34: case 35: case 36: return 2;
        case 5: case 7: case 15: case 16: case 17: case 21: case 27: case 29: case 31: return 3;
        default: return 4;
    }
}

constexpr int8_t kModeBitLookup[41] = {0,  1,  2,  3,  4,  5,  -1, -1, -1, -1, -1, 6,  15, -1,
                                       -1, -1, -1, 15, 7,  8,  9,  10, -1, 12, 13, 14, -1, 0,
                                       -1, 1,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0};

int32_t Lie(int32_t material) {
    // No material gives -1, and material 151 has the fixed class 21 without a table lookup.
    if (material < 0) return -1;
    if (material == 151) return 21;
    return static_cast<int32_t>(MaterialTypes::getLieID(material));
}

// The lie the commentary speaks of for a ball on a material at a position: out of bounds (19) outside
// the course's in-bounds outline or on a material that only marks the out-of-bounds ground (flag bit 1
// without bit 0), unless it is water (7 or 16), which keeps its own class for the water lines; 12 for the
// cup bevel's class 18. The golfer-bonus record lays out no numbered flags, so flag 3 (which would make
// the lie water) is read as clear.
int32_t CorrectedLie(int32_t material, const float* position) {
    int32_t lie = Lie(material);
    const uint32_t flags = material >= 0 ? MaterialTypes::getFlags(material) : 0;
    const bool outOfBounds = !Ter_PointInOOBNetwork(position) || ((flags & 2u) && !(flags & 1u));
    if (outOfBounds && lie != 7 && lie != 16) lie = 19;
    // Comes after the out-of-bounds step on purpose of order: material 151 stays 21 even outside
    // the outline, where 19 was just set.
    if (material == 151) lie = 21;
    if (lie == 18) lie = 12;
    return lie;
}

}  // namespace

// The estimated lie (where the predicted ball rests), corrected as the ball's own lie is.
int32_t EstimatedLie(PlayerNumber_t p) {
    const PhysicsBall_t& predicted = GetGamePlayer(p)->predictedBall;
    const int32_t lie = GameAnalysis_GetEstimatedLie(p);
    // The estimate serves only as a test that there is one: a negative value is passed on,
    // otherwise the lie is worked out again from the predicted ball's material and position.
    return lie < 0 ? lie : CorrectedLie(predicted.currentMaterial, predicted.position);
}

// The lie class of the predicted ball's collision material (0 without one).
int32_t PredictedCollisionLie(PlayerNumber_t p) {
    const PhysicsBall_t& predicted = GetGamePlayer(p)->predictedBall;
    return predicted.lastMaterial ? Lie(Material_IndexOf(predicted.lastMaterial.get())) : 0;
}

namespace {

}  // namespace

uint32_t SitDev_ModeBit(int32_t mode) {
    // Modes without a bit, and numbers outside 0-40, give 0. Mode 23 has bit 12, so 4096, while
    // mode 9 gives 0, which fails a mask test but passes a "differs" test. Several modes share bit
    // 0.
    const int32_t bit = mode >= 0 && mode <= 40 ? kModeBitLookup[mode] : -1;
    return bit >= 0 ? 1u << bit : 0;
}

namespace {

// Fills what holds for the whole game and not for one player: hole, mode, event, options and
// course conditions. It runs only for group 0 situations; the others rely on the values left from
// the last such event.
void FillA(PlayerNumber_t) {
    IGameData* d = Data();
    const int32_t hole = d->GetCurrentHoleIndex();
    Set(0, hole + 1);
    // A tour season counts as mode 23, or 0 while the season is at tour level 0 (no season: level 0).
    int32_t mode = ModeId();
    GameModeDriverManager* drivers = GMDriverMgr();
    if (drivers && drivers->GetGameModeDriverType() == GM_DRIVER_TOUR) {
        const SeasonInfo* season = VkaTour_Season(0);
        mode = season && season->GetCurrentVKALevel() != 0 ? 23 : 0;
    }
    Set(1, mode);
    // The bit comes from the mode as mapped above, while SitDev_SuppressAction and the slot 120
    // test ask for the raw mode id. A tour season can thus differ between the two.
    M().gameModeBit = SitDev_ModeBit(mode);
    Set(30, d->GetCurrentCourse());
    Set(62, d->GetCurrentRound() + 1);
    Set(7, GM_GetCurrentHolePar());
    Set(29, d->IsPlayoffMode());
    const GameModeBase* round = GameMgr()->GetGameMode();
    Set(28, round ? round->GetNumberHolesToPlay() : 0);
    Set(60, round && round->OnFirstSelectedHole() ? 1 : 0);
    Set(31, GameAnalysis_LastHoleWasTied());
    Set(65, hole >= 0 && hole < 18 ? d->GetFlagPositionIndex(hole) : 0);
    Set(85, 0);
    Set(99, 0);
    // The 0.01 lifts a setting that sits just under a band edge: 0.33 gives 1.02, where 3 * 0.33
    // would give 0.99. The speed and rough bands further down use the same step.
    Set(92, F2I32(3.0f * (0.01f + gg.options.windStrength)));
    Set(96, SitDev_GetTimeOfDayCondition());
    // The script numbers the middle two seasons the other way round, so option 1 becomes 2 and
    // option 2 becomes 1.
    static constexpr int32_t kSeason[4] = {0, 2, 1, 3};
    const int32_t season = gg.options.season;
    Set(97, season >= 0 && season < 4 ? kSeason[season] : 0);
    Set(100, GLOBALS_IsExpertMode(0));
    Set(115, GetGamePlayerCount());
    Set(120, mode == 11);
    // Turns radians into tenths of a degree: 0.1 becomes about 57. Slots 17 and 57 get the same
    // value so that one record can set two bounds on it; see SitDev_ConditionsMatch.
    const int32_t brk = F2I32(180.0f * 10.0f * GameAnalysis_GetPuttBreakAngle(0) / 3.14159265f);
    Set(17, brk);
    Set(57, brk);
    // The tour event (+ 1; the fantasy points race keeps its event 44) and the selected real-time event.
    const int32_t event = GM_VkaTour_GetCurrentEventID();
    Set(83, drivers && drivers->IsInFantasyVantuMode() && event == 44 ? 44 : event + 1);
    Set(111, GM_RealtimeMode_GetSelectedEvent());
    // Whether the course-customisation sliders of a group differ from their defaults.
    auto changed = [](std::initializer_list<int32_t> sliders) {
        for (int32_t s : sliders)
            if (CrACSliderMgr::GetSliderValue(s) != CrACSliderMgr::GetDefaultSliderValue(s)) return 1;
        return 0;
    };
    Set(106, changed({0, 1}));
    Set(107, changed({5, 6, 7}));
    Set(98, changed({3, 4, 2}));
    Set(108, changed({8}));
    // The course conditions in bands: green speed and fairway speed in three, rough length in two.
    Set(88, F2I32(3.0f * (0.01f + gg.options.greenSpeed)));
    Set(89, F2I32(3.0f * (0.01f + gg.options.fairwaySpeed)));
    Set(90, F2I32(2.0f * (0.01f + gg.options.roughLength)));
    // Neither the quick-play nor the real-time set-up keeps a per-player setting: 0.
    Set(91, 0);
}

// Fills the player's side of the round: streaks, totals, golfer and stats. These change between
// shots at most, so only groups 0 and 1 pay for them.
void FillB(PlayerNumber_t p) {
    Set(6, CharacterValue(p));
    Set(33, GameAnalysis_CurrentBirdieStreak(p, 0));
    Set(34, GameAnalysis_CurrentEagleStreak(p, 0));
    Set(35, GameAnalysis_CountStreakFairways(p));
    Set(36, GameAnalysis_CountStreakGIRs(p));
    Set(39, GameAnalysis_NumBirdiesSoFarThisRound(p, 0, 0));
    Set(40, GameAnalysis_NumEaglesSoFarThisRound(p, 0, 0));
    Set(41, GameAnalysis_CountTotalFairways(p));
    Set(42, GameAnalysis_CountTotalGIRs(p, 0));
    Set(13, GetGamePlayerCoreShotInfo(p)->controller != kCtrlComputer);
    const int32_t golfer = gg.golfer[p];
    // Three cases: -1 without a golfer, 1 for numbers above 60, 0 for the rest.
    Set(84, golfer < 0 ? -1 : golfer > 60 ? 1 : 0);
    Set(61, golfer);
    // With two players 1 - p is the opponent. In a game of any other size the slot is not written.
    if (GetGamePlayerCount() == 2) Set(45, gg.golfer[1 - p]);
    // The two arrays are read in step: the fifth pair puts stat 9 into slot 72. Insert or remove
    // entries in both.
    static constexpr int32_t kStatSlots[9] = {68, 69, 70, 71, 72, 73, 74, 77, 78};
    static constexpr int32_t kStats[9] = {0, 1, 3, 4, 9, 6, 7, 10, 11};
    for (int i = 0; i < 9; ++i) Set(kStatSlots[i], PLR_GetStat(GetGamePlayerCoreShotInfo(p), kStats[i], 2));
    // No record keeps a player's total of the previous round: 0, as in the first round.
    Set(14, 0);
    // The club lost on the last hole in battle golf; 26 (none) in every other game.
    Club_t lost = GameModeBattle::kNoClub;
    if (GameModeBase* mode = GameMgr()->GetGameMode()) {
        void* battle = nullptr;
        if (mode->QueryInterface(25, battle) && battle != nullptr)
            lost = static_cast<GameModeBattle*>(battle)->GetClubLostOnLastHole(p);
    }
    Set(93, lost);
    Set(112, Data()->GetCurrentGolfer());
}

// Fills the player's standing and what the coming shot could mean.
void FillC(PlayerNumber_t p, int32_t situation) {
    Set(95, ballHitCupBevel);
    Set(49, GameAnalysis_IsPuttForWin(p));
    Set(38, GameAnalysis_GetCurrentEventLead(p));
    Set(51, GameAnalysis_IsPredictedBallTrophy(p));
    Set(52, GameAnalysis_IsPredictedBallRecord(p));
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(p);
    // The height of the target above the start of the shot, times 36, negative for a lower target:
    // 2 down gives -72. The slot is signed, so it holds differences up to about 910.
    Set(16, F2I32(36.0f * (shot->target[1] - shot->startPosition[1])));
    Set(66, GameAnalysis_vGetPlayerWindDirection(p));
    // Stored twice for the same reason as the break angle: slots 67 and 102 form a pair of bounds.
    Set(67, 10 * GameAnalysis_GetSidehillLie(p));
    Set(102, 10 * GameAnalysis_GetSidehillLie(p));
    Set(47, static_cast<int32_t>(GameAnalysis_IsShotForTrophyBall(p)));
    Set(94, SitDev_GetVKARank(p));
    Set(109, p >= 0 && p < 4 ? M().boughtClothing[p] : 0);
    Set(37, GM_GetGolferRelativeCurrentScore(p, 0));
    Set(55, GM_GetGolferRelativeCumulativeScore(p, 0));
    // The golfer-bonus record holds no flags 12 and 13, and no record keeps the golfer-data value, its
    // flag word or the player's state flags: their slots are 0.
    for (int32_t slot : {43, 44, 80, 81, 82, 104, 105}) Set(slot, 0);
    Set(113, 0);
    (void)situation;
}

// Fills everything that moves with the ball and the shot. Each group up to 3 ends here, so these
// slots are fresh whenever a fill ran at all.
void FillD(PlayerNumber_t p, int32_t situation) {
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(p);
    const PhysicsBall_t& ball = shot->ball;
    Set(46, static_cast<int32_t>(GameAnalysis_IsShotForRecord(p)));
    Set(48, GameAnalysis_GetPotentialHoleResult(p));
    Set(50, GameAnalysis_GetPotentialEventLead(p));
    // Situation 33 reads the value one lower, so it can reach -1; the slot is signed for that.
    Set(53, GameAnalysis_IsPuttFor(p) - (situation == 33 ? 1 : 0));
    Set(10, shot->shotType);
    Set(56, GameAnalysis_GetPotentailRoundParScore(p));
    const int32_t hole = Data()->GetCurrentHoleIndex();
    // Outside holes 0-17 the stroke slots keep their old values, since the arrays have no entry to
    // read.
    if (hole >= 0 && hole < 18) {
        Set(8, GetGamePlayer(p)->hole.strokes[hole]);
        Set(9, GetGamePlayer(p)->hole.counters[0][hole]);
    }
    Set(12, F2I32(physicsWindSpeed));
    Set(2, Lie(ball.currentMaterial));
    Set(15, Lie(ball.previousMaterial));
    Set(18, F2I32(36.0f * GameAnalysis_GetCurrentBallFlightDistance(p)));
    Set(19, F2I32(36.0f * GameAnalysis_GetCurrentBallFlightDistance(p)));
    Set(20, F2I32(36.0f * GameAnalysis_GetCurrentDistanceToPin(p)));
    Set(21, F2I32(36.0f * GameAnalysis_GetCurrentDistanceToPin(p)));
    const int32_t lie = CorrectedLie(ball.currentMaterial, ball.position);
    Set(22, lie);
    // Compares with the prediction stored by an earlier situation 29. It has to come before the
    // update of gLastPredictedFirstCollisionLie further down, or the new prediction would take its
    // place.
    Set(87, gPlayedEstBallComment && gLastPredictedFirstCollisionLie != lie);
    Set(25, F2I32(36.0f * ball.closestToCup));
    Set(26, F2I32(36.0f * GameAnalysis_GetEstimatedDistanceToPin(p)));
    Set(27, EstimatedLie(p));
    // Restitution in whole percent, 0.4 as 40; without a material the ball counts as 100.
    const int32_t restitution =
        ball.currentMaterial >= 0 ? static_cast<int32_t>(std::lround(100.0f * MaterialTypes::getRestitution(ball.currentMaterial)))
                                  : 100;
    Set(58, restitution);
    Set(59, restitution);
    Set(63, ball.lastMaterial ? Lie(Material_IndexOf(ball.lastMaterial.get())) : 0);
    // The aim as a percentage of a quarter turn: 0.785 radians gives 50, and turning the other way
    // gives negative values.
    Set(23, F2I32(100.0f * (shot->aimAngle / 1.57079633f)));
    Set(103, EVENT_GetIdleSeconds());
    // The weather class: the first weather type in force (0 clear to 3).
    int32_t weather = 0;
    // Counting down leaves the lowest set bit as the result: with bits 1 and 3 set the class is 1.
    // No bit at all reads as 0.
    for (int32_t k = 3; k >= 0; --k)
        if (WE_gWeatherMgr.uiFlags & (1u << k)) weather = k;
    Set(32, weather);
    Set(11, gg.courseSetting);
    const PhysicsBall_t& predicted = GetGamePlayer(p)->predictedBall;
    const int32_t predictedLie = PredictedCollisionLie(p);
    Set(64, predictedLie);
    if (situation == 29) gLastPredictedFirstCollisionLie = predictedLie;
    // The tags of the commentary networks whose outline holds the predicted ball (the attribute block's
    // third word).
    uint32_t tags = 0;
    for (int32_t i = 0; i < SitDev_NumCommentaryNetworks; ++i) {
        const TNetwork* n = SitDev_CommentaryNetworkList[i];
        const int32_t nodes = n ? n->count.get() : 0;
        // Fewer than three nodes enclose no area and are passed over. Tags of overlapping networks
        // are joined, and Set keeps only their low 16 bits. InvokeCommentaryBank looks at bits 0
        // and 1.
        if (nodes >= 3 && wn_PnPoly(predicted.position, n, nodes) != 0) tags |= LoadBig<uint32_t>(n->attributes() + 8);
    }
    Set(79, static_cast<int32_t>(tags));
    // No record keeps a shot-length value, the two per-player counters or a second angle: 0.
    for (int32_t slot : {3, 4, 75, 76, 24}) Set(slot, 0);
}

}  // namespace

void SitDev_FillState(PlayerNumber_t player, int32_t situation) {
    // The player indexes the per-player records below, so any other number leaves the state
    // untouched.
    if (player < 0 || player > 3) return;
    // A new fill frees all channels. Until the next one, a channel that has played stays silent
    // for the later records of the batch.
    std::memset(M().busy, 0, sizeof M().busy);
    // The club slot is written for situation 25 alone and keeps that club afterwards.
    if (situation == 25) Set(5, GetGamePlayerCoreShotInfo(player)->club);
    const int32_t group = GroupOf(situation);
    if (group <= 0) FillA(player);
    if (group <= 1) FillB(player);
    if (group <= 2) FillC(player, situation);
    if (group <= 3) FillD(player, situation);
}

// ---- matching -------------------------------------------------------------------------------------------

bool SitDev_ConditionsMatch(const SitDevSituation* r, PlayerNumber_t player) {
    // Both flags have to start clear, because they are also left behind when a record fails
    // halfway.
    sTutorialRecord = false;
    sAnnouncerContinuation = false;
    // The cheapest test comes first: records for other game modes are dropped before their
    // conditions are read.
    if (!Compare32(r->modeOperator, M().gameModeBit, r->modeMask.get())) return false;
    int32_t k = 0;
    const int32_t count = std::min<int32_t>(r->numConditions, 8);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t slot = r->slots[i];
        if (slot >= kSitDevUsedSlots) return false;
        const uint16_t value = r->values[i].get();
        if (slot == 120 && ModeId() == 11 && value == 1) sTutorialRecord = true;
        if (slot == 116 && value == 1 && GameEffects_IsTorrexActive()) return false;
        if (slot == 101) sAnnouncerContinuation = true;
        // Slot 114 is no test but an instruction: the value is written to the slot, where
        // InvokeCommentaryBank reads it. It stays written even if a later condition rejects the
        // record.
        if (slot == 114) {
            Set(114, value);
            continue;
        }
        // The second bounds of the angle pairs are passed over here, since they are judged
        // together with slot 17 or 67. A record that names 57 or 102 without its partner does not
        // have it tested.
        if (slot == 57 || slot == 102) {
            ++k;
            continue;
        }
        if (k >= 8) return false;
        if (slot == 86) {
            // The condition's value is the offset of a golfer's name in the string pool. The
            // compare is limited by the rest of the block and not by the text's length, so a name
            // that only starts the same does not match.
            const uint32_t at = r->values[k].get();
            const uint32_t poolSize = M().blockSize - Header()->stringPoolOffset.get();
            const char* text = at < poolSize ? StringPool() + at : "";
            if (std::strncmp(CharacterName(player), text, poolSize - std::min(at, poolSize)) != 0) return false;
            ++k;
            continue;
        }
        if (slot == 17 || slot == 67) {
            const uint8_t partner = slot == 17 ? 57 : 102;
            int32_t j = -1;
            // The partner may stand anywhere in the record, before or after this condition; the
            // search ends at the end marker.
            for (int32_t q = 0; q < 8 && r->slots[q] != kSitDevSlotEnd; ++q)
                if (r->slots[q] == partner) {
                    j = q;
                    break;
                }
            bool ok;
            if (j < 0) {
                ok = CompareSlot(slot, r->operators[k], r->values[k].get(), player);
            } else {
                const uint8_t ok_ = r->operators[k], oj = r->operators[j];
                const int16_t vk = static_cast<int16_t>(r->values[k].get()), vj = static_cast<int16_t>(r->values[j].get());
                const bool a = CompareSlot(slot, ok_, r->values[k].get(), player);
                const bool b = CompareSlot(partner, oj, r->values[j].get(), player);
                // Two bounds that cross describe a range running round the back of the circle, so
                // one of them is enough. Above 300 and below -300 accepts 400 and -400 but not 0.
                // Above -300 and below 300 does not cross, and there both must hold.
                const bool wraps = (ok_ == 3 && oj == 4 && vj < vk) || (ok_ == 4 && oj == 3 && vk < vj);
                ok = wraps ? (a || b) : (a && b);
            }
            if (!ok) return false;
            ++k;
            continue;
        }
        if (!CompareSlot(slot, r->operators[k], r->values[k].get(), player)) return false;
        ++k;
    }
    // A situation 8 record that tests slot 101 wants a reply from another announcer. The flag is
    // read by InvokeCommentaryBank and cleared again for the next record.
    if (sAnnouncerContinuation && r->situation == 8) M().otherAnnouncer = 1;
    // During the tutorial a full match is not enough: only records that ask for slot 120 equal to
    // 1 in mode 11 may play.
    if (playWiiTutorial) return sTutorialRecord;
    return true;
}

bool SitDev_SuppressAction(const SitDevAction* action, int32_t category, PlayerNumber_t player, int32_t situation) {
    // Decides whether an action stays silent although its record matched. The first tests hold for
    // any action; those after the channel check concern channels 1 and 2 alone, so other channels
    // go on during replays and in mode 11.
    const int32_t mode = ModeId();
    if (mode == 17 || mode == 12 || mode == 36) return true;
    if ((category == 20 || category == 21) && SpecialCourse()) return true;
    if (mode == 9 && category != 2) return true;
    if (SitDev_IsNonTeeStartingPointOrSkillsChallenge() && category != 1 && category != 2) return true;
    if ((Data()->GetKorvoProofingLevel() != 0 || Data()->ReactiveKorvoProofingOn()) && category == 21) return true;
    if (GameEffects_IsTorrexActive() && (situation == 20 || situation == 31) && category != 2) return true;
    // The low seven bits are the channel; bit 7 only tells a commentary bank from a response list.
    const int32_t channel = action->kind & 0x7F;
    if (channel != 1 && channel != 2) return false;
    if (gg.replaying || mode == 22 || mode == 26 || mode == 16 || mode == 14 || mode == 15)
        return true;
    // Category 21 stays quiet while the player's hole-history or mid-hole fly-by plays.
    if (category == 21 && player >= 0 && player < GSTATE_PLAYERS) {
        const GolferState state = GOLFERSTATE_GetCurrentState(player);
        if (state == GSTATE_HOLE_HISTORY_FLY_BY || state == GSTATE_MID_HOLE_FLY_BY) return true;
    }
    return mode == 11;
}

// ---- choices without repetition -------------------------------------------------------------------------

int32_t SitDev_NumEntriesUnused(be16* list, int32_t count) {
    int32_t unused = 0;
    for (int32_t i = 0; i < count; ++i) unused += !(list[i].get() & 0x8000);
    // When all entries have been used the marks are wiped and the whole list is open again, so
    // each entry gets its turn before one comes back. An empty list returns 0.
    if (unused == 0) {
        for (int32_t i = 0; i < count; ++i) list[i] = static_cast<uint16_t>(list[i].get() & 0x7FFF);
        return count;
    }
    return unused;
}

namespace {
// The announcer variants: entries of the excluded announcer count as used.
bool Excluded(uint16_t entry, int32_t excluded) {
    // A negative number excludes nobody.
    return excluded >= 0 && AnnouncerOf(entry & 0x7FFF) == excluded;
}
int32_t NumUnusedAnnouncer(be16* list, int32_t count, int32_t excluded) {
    int32_t unused = 0;
    for (int32_t i = 0; i < count; ++i) unused += !(list[i].get() & 0x8000) && !Excluded(list[i].get(), excluded);
    // The marks are wiped as above, but the new count still leaves out the excluded announcer. It
    // is 0 when the whole list is that announcer's, and then the caller plays nothing.
    if (unused == 0) {
        for (int32_t i = 0; i < count; ++i) list[i] = static_cast<uint16_t>(list[i].get() & 0x7FFF);
        for (int32_t i = 0; i < count; ++i) unused += !Excluded(list[i].get(), excluded);
    }
    return unused;
}
// Takes the entry with number n, counted from 0, among those neither used nor excluded, and marks
// it. The count in unused must come from the same list and the same exclusion. With entries A
// (used), B and C, n = 1 gives C.
uint16_t ChooseAnnouncer(be16* list, int32_t count, int32_t unused, int32_t n, int32_t excluded) {
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t e = list[i].get();
        if ((e & 0x8000) || Excluded(e, excluded)) continue;
        if (n-- == 0) {
            list[i] = static_cast<uint16_t>(e | 0x8000);
            // Taking the last free entry reopens the others but leaves this one marked, so a new
            // round cannot begin with the line just heard. In a list of three, the next choice is
            // then between the other two.
            if (unused == 1 && count > 1)
                for (int32_t q = 0; q < count; ++q)
                    if (q != i) list[q] = static_cast<uint16_t>(list[q].get() & 0x7FFF);
            return e & 0x7FFF;
        }
    }
    // Cannot be mistaken for an entry, since chosen entries are returned without bit 15.
    return 0xFFFF;
}
}  // namespace

uint16_t SitDev_ChooseRandomResponseNoRepeat(be16* list, int32_t count, int32_t unused, int32_t n) {
    return ChooseAnnouncer(list, count, unused, n, -1);
}

// ---- actions --------------------------------------------------------------------------------------------

namespace {

bool CommentaryOn() {
    return gg.options.commentaryTalk != 0;
}

// Stores a comment for later in language 1; true when the comment was taken (or dropped).
bool DelayForLocalizedPopup(const SitDevAction* a, int32_t situation, int32_t category, const SitDevSituation* record,
                            int32_t id) {
    if (Locale_GetLanguage() != 1) return false;
    // Only fly-by categories, situation 30 and records for the single mode bit 4 (mask 16) are
    // held; other comments go on to play at once.
    if (!(category == 19 || category == 20 || category == 21 || situation == 30 || record->modeMask.get() == 16))
        return false;
    int32_t candidates[100];
    int32_t n = 0;
    // A chosen comment that has written text is the only candidate. Otherwise the whole bank is
    // searched for entries that have one, which also clears their used marks.
    if (Locale_HasLocalizedCommentaryText(id)) {
        candidates[n++] = id;
    } else {
        be16* list = Entries(a);
        for (int32_t i = 0; i < a->numEntries && n < 100; ++i) {
            list[i] = static_cast<uint16_t>(list[i].get() & 0x7FFF);
            if (Locale_HasLocalizedCommentaryText(list[i].get())) candidates[n++] = list[i].get();
        }
    }
    if (n == 0) {
        Diag_Verbose("sitdev comment %d dropped: no written text for the fly-by", id);
        // Dropping also returns true: the caller must not play a comment that has no text to show.
        return true;
    }
    const int32_t chosen = candidates[Misc_RandFunc(static_cast<eRandomType>(1)) % static_cast<uint32_t>(n)];
    // Once the array is full, further comments are lost but still count as taken.
    if (sNumDelayedFlyBys < kSitDevMaxFlyBys) {
        sDelayedFlyBy[sNumDelayedFlyBys++] = {a, Announcers(), static_cast<uint8_t>(situation), chosen, category};
        Diag_Verbose("sitdev comment %d held for the fly-by's written text", chosen);
    }
    return true;
}

// Plays a bank; true when a comment started.
bool InvokeCommentaryBank(const SitDevAction* a, int32_t situation, int32_t category, int32_t forced,
                          const SitDevSituation* record) {
    // A forced id of 0 or more comes from SitDev_PlayDelayedFlyBy. It skips both the choice and
    // the holding step, so a held comment is not held a second time.
    SitDevScriptMgr& m = M();
    const int32_t channel = a->kind & 0x7F;
    if (channel < kSitDevChannels && m.busy[channel]) return false;
    int32_t id = forced;
    if (id < 0) {
        be16* list = Entries(a);
        const int32_t count = a->numEntries;
        // Only a reply shuts out the current announcer; all other comments may use any voice.
        const int32_t excluded = m.otherAnnouncer ? m.currentAnnouncer : -1;
        const int32_t unused = excluded >= 0 ? NumUnusedAnnouncer(list, count, excluded) : SitDev_NumEntriesUnused(list, count);
        // An empty bank, or none of another announcer, plays nothing.
        if (unused <= 0) return false;
        const int32_t n = static_cast<int32_t>(Misc_RandFunc(static_cast<eRandomType>(1)) % static_cast<uint32_t>(unused));
        const uint16_t chosen = ChooseAnnouncer(list, count, unused, n, excluded);
        if (chosen == 0xFFFF) return false;
        id = chosen;
        // A held comment counts as not played, so its channel stays free for another record.
        if (DelayForLocalizedPopup(a, situation, category, record, id)) return false;
    }
    if (GameEffects_SkipOtherCommentary() || (GameEffects_IsTorrexActive() && category == 4)) {
        // The line of a ball at rest is the moment's fail line, played if the moment ends without success.
        if (situation == 8 && ModeId() != 11 && !gGameEffectSettings.heldFailComment) {
            gGameEffectSettings.heldFailComment = 1;
            gGameEffectSettings.heldFailCommentId = static_cast<uint16_t>(id);
            Diag_Verbose("sitdev comment %d held for the moment's failure", id);
        }
        return false;
    }
    if (!sEffects->TalkyIdle()) {
        Diag_Printf("Comment ID %d not played because a talky is active.", id);
        return false;
    }
    if (m.predictionComment) {
        // A prediction does not talk over a comment that is already running.
        if (sEffects->CommentStatus()) return false;
        m.currentAnnouncer = AnnouncerOf(static_cast<uint16_t>(id));
        m.announcerChosen = 1;
        // Slot 101 invites a reply from another announcer. It stays clear when the predicted ball
        // lies in a network with tag bit 0 or 1, or when the record has written a value to slot
        // 114.
        const bool networkTag = situation == 20 && (m.state[79] & 3);
        if (!networkTag && m.state[114] == 0) Set(101, 1);
    } else if (m.estimatedBounce) {
        m.currentAnnouncer = AnnouncerOf(static_cast<uint16_t>(id));
        Set(101, 1);
    } else if (m.otherAnnouncer) {
        m.otherAnnouncer = 0;
        m.currentAnnouncer = 0;
        // A reply needs an earlier prediction to answer. announcerChosen is used up here, so one
        // prediction gets at most one reply.
        if (!m.announcerChosen) return false;
        m.announcerChosen = 0;
    }
    Diag_Verbose("sitdev comment %d chosen for situation %d", id, situation);
    sEffects->StartComment(0, static_cast<uint16_t>(id), situation == 30 ? 0 : 1);
    if (channel < kSitDevChannels) m.busy[channel] = 1;
    return true;
}

bool TriggerResponse(int32_t index, PlayerNumber_t player, int32_t situation) {
    const SitDevResponse* r = Response(static_cast<uint32_t>(index));
    const uint32_t value = r->value.get();
    // While this holds, comments are skipped and a crowd reaction is kept for later; types such as
    // emotions and talkies still run.
    const bool skipped = GameEffects_SkipOtherCommentary();
    switch (r->type) {
        case 1:
            if (!CommentaryOn() || skipped) return false;
            sEffects->StartComment(0, static_cast<uint16_t>(value), situation == 30 ? 0 : 1);
            // Only type 1 is remembered; InvokeAction uses it to avoid the same comment twice
            // running.
            M().lastCommentResponse = index;
            return true;
        case 4:
            // Moments are for human players; a computer golfer gets none.
            if (GetGamePlayerCoreShotInfo(player)->controller == kCtrlComputer) return false;
            if (value == 0) sEffects->InFlightMoment(player);
            else sEffects->ScriptedMoment(player, static_cast<int32_t>(value));
            return true;
        case 7:
            if (skipped) {
                // The moment plays the reaction when it ends.
                gGameEffectSettings.heldCrowdReaction = 1;
                gGameEffectSettings.heldCrowdSituation = static_cast<uint8_t>(value);
                return false;
            }
            // Situation 5 is the one case that passes 0 as the second argument.
            sEffects->CrowdReaction(static_cast<int32_t>(value), situation != 5);
            return true;
        case 10:
            // A line handed to the special-meter moment: played when the moment ends in success.
            if (ModeId() != 11 && CommentaryOn() && !gGameEffectSettings.heldSuccessComment) {
                gGameEffectSettings.heldSuccessComment = 1;
                gGameEffectSettings.heldSuccessCommentId = static_cast<uint16_t>(value);
                Diag_Verbose("sitdev comment %u held for the moment's success", value);
                return true;
            }
            return false;
        case 11:
            if (!CommentaryOn() || skipped) return false;
            sEffects->StartComment(2, static_cast<uint16_t>(value), player == 0 ? 0 : 2);
            return true;
        case 12:
            sEffects->SetEmotion(player, static_cast<int32_t>(value));
            // The mask keeps the index within the four entries.
            emotionStates[player & 3] = 1;
            return true;
        case 13:
            sEffects->SetPredictedEmotion(player, static_cast<int32_t>(value));
            predictedEmotionStates[player & 3] = 1;
            return true;
        case 14:
            // A one-shot song plays only where the game mode's soundtrack list has its music switched off.
            if (gg.options.soundtrackContextOn[Gaud_GetCurrentQvTunzList(ModeId())]) return false;
            sEffects->OneShotStream(23, static_cast<uint16_t>(value), player == 0 ? 0 : 2);
            return true;
        case 15: {
            // Only one talky may wait in slot 2, so an older one is stopped before the new one is
            // primed.
            if (sEffects->HasPrimedTalky(2)) {
                Diag_Printf("Killing primed talky since we have a new one to play instead.");
                sEffects->StopStream(2);
            }
            // The value packs two numbers: 0x00030010 is index 3 with the name at offset 16 of the
            // string pool.
            if (!sEffects->CanTriggerTalky() ||
                !sEffects->PlayTalky(static_cast<int32_t>(value >> 16), StringPool() + (value & 0xFFFF), player)) {
                Diag_Printf("Sitdev:  Failed to play talky.");
                return false;
            }
            return true;
        }
        default:
            return false;
    }
}

// Runs a response action; true when a response played.
bool InvokeAction(const SitDevAction* a, PlayerNumber_t player, int32_t situation) {
    // Plays at most one response of each type in the list. With two comments and one crowd
    // reaction, one of the comments and the reaction are played. The response type also serves as
    // the channel for the busy marks.
    SitDevScriptMgr& m = M();
    be16* list = Entries(a);
    const int32_t count = a->numEntries;
    auto typeOf = [](uint16_t e) { return static_cast<int32_t>(Response(e & 0x7FFF)->type); };
    auto busy = [&](int32_t type) { return type < kSitDevChannels && m.busy[type]; };
    auto mark = [&](int32_t type) {
        if (type < kSitDevChannels) m.busy[type] = 1;
    };
    if (count >= 1 && (count == 1 || list[1].get() == kSitDevActionEnd)) {
        const uint16_t r = list[0].get() & 0x7FFF;
        // The comment that played last is not repeated, except in situation 30, which may say the
        // same line again.
        if ((r == m.lastCommentResponse && situation != 30) || busy(typeOf(r))) return false;
        const bool played = TriggerResponse(r, player, situation);
        // The channel is marked even when the response refused to play, so later records in the
        // batch do not try that type again.
        mark(typeOf(r));
        return played;
    }
    bool played = false;
    bool done[kSitDevChannels + 256] = {};
    for (int32_t i = 0; i < count; ++i) {
        const int32_t type = typeOf(list[i].get());
        if (done[type] || busy(type)) continue;
        done[type] = true;
        int32_t candidates[256];
        int32_t n = 0;
        for (int32_t q = 0; q < count; ++q)
            if (typeOf(list[q].get()) == type) candidates[n++] = q;
        int32_t pick;
        if (n == 1) {
            pick = candidates[0];
            // With nothing else of this type to choose from, repeating is avoided by staying
            // silent; the channel stays free.
            if ((list[pick].get() & 0x7FFF) == m.lastCommentResponse) continue;
        } else {
            // Starts at a random candidate and walks round to the first unused one. If all are
            // used, their marks are cleared and the starting one is taken; marks of other types
            // are left alone.
            const int32_t start = static_cast<int32_t>(Misc_RandFunc(static_cast<eRandomType>(1)) % static_cast<uint32_t>(n));
            int32_t at = -1;
            for (int32_t s = 0; s < n; ++s) {
                const int32_t c = candidates[(start + s) % n];
                if (!(list[c].get() & 0x8000)) {
                    at = (start + s) % n;
                    break;
                }
            }
            if (at < 0) {
                for (int32_t s = 0; s < n; ++s) list[candidates[s]] = static_cast<uint16_t>(list[candidates[s]].get() & 0x7FFF);
                at = start;
            }
            // There are at least two candidates here, so the next one is a different entry. It is
            // taken even if it is already marked as used.
            if ((list[candidates[at]].get() & 0x7FFF) == m.lastCommentResponse) at = (at + 1) % n;
            pick = candidates[at];
        }
        list[pick] = static_cast<uint16_t>(list[pick].get() | 0x8000);
        // The call stands on the right of |=, so it runs for each type even after one has played.
        played |= TriggerResponse(list[pick].get() & 0x7FFF, player, situation);
        mark(type);
    }
    return played;
}

void InvokeMultipleActions(const SitDevSituation* record, int32_t category, PlayerNumber_t player, int32_t situation) {
    bool lastPlayed = false;
    for (int32_t i = 0; i < 4; ++i) {
        const uint16_t index = record->actions[i].get();
        if (index == kSitDevActionEnd) break;
        const SitDevAction* a = Action(index);
        if (SitDev_SuppressAction(a, category, player, situation)) continue;
        // The remainder runs from 0 to 99: 25 percent lets 0-24 through, 100 lets all through and
        // 0 none. Each action rolls for itself.
        if (Misc_RandFunc(static_cast<eRandomType>(1)) % 100 >= a->percent) continue;
        // Holds the result of the last action that ran, not whether any of them played. The test
        // after the loop depends on that.
        lastPlayed = (a->kind & 0x80) ? InvokeCommentaryBank(a, situation, category, -1, record)
                                      : InvokeAction(a, player, situation);
    }
    if (gPlayedEstBallFlagJustSet && !lastPlayed) gPlayedEstBallComment = 0;
    gPlayedEstBallFlagJustSet = 0;
}

}  // namespace

// Called to work off the waiting batch. Records are tried in script order, and each fires at most
// once, for the first event that fits it. Because played channels stay busy, a record earlier in
// the script wins over a later one on the same channel. Without a script the queue is simply
// emptied.
void SitDev_ProcessEventQueue() {
    SitDevScriptMgr& m = M();
    if (m.queueCount == 0) return;
    sEmotionPlayer = -1;
    const uint32_t first = m.queue[0].player;
    if (m.block) {
        const uint32_t n = Header()->numSituations.get();
        for (uint32_t r = 0; r < n; ++r) {
            SitDevSituation* record = Situation(r);
            // These describe the record in hand and must not carry over to the next one.
            m.predictionComment = m.estimatedBounce = m.otherAnnouncer = 0;
            int32_t match = -1;
            for (int32_t q = 0; q < m.queueCount; ++q) {
                const SitDevQueueEntry& e = m.queue[q];
                // The player's state flags (bits 5 and 6 would hold the comment back) are kept by no record.
                if (e.situation == 20) m.predictionComment = 1;
                // The flags count each event passed on the way to the match, not only the matching
                // one: a 29 queued before a matching 8 sets this too.
                if (e.situation == 29) m.estimatedBounce = 1;
                if (e.situation == 33) sEmotionPlayer = static_cast<PlayerNumber_t>(e.player);
                // A record with situation 0 fits any event. Only events of the first event's
                // player are considered, since the slots were filled for that player.
                if ((record->situation == 0 || e.situation == record->situation) && e.player == first) {
                    match = q;
                    break;
                }
            }
            if (match < 0) continue;
            const SitDevQueueEntry e = m.queue[match];
            // Keeps the hole number current even if the last FillA was long ago. Category 21
            // records are left with the number already in the slot.
            if (record->Category() != 21) Set(0, Data()->GetCurrentHoleIndex() + 1);
            if (!SitDev_ConditionsMatch(record, static_cast<PlayerNumber_t>(e.player))) continue;
            if (record->noRepeatSlot) {
                // The flag is spent as soon as the conditions match, even if every action then
                // stays silent. Situation 3 clears it.
                if (m.noRepeatFlags[record->noRepeatSlot]) continue;
                m.noRepeatFlags[record->noRepeatSlot] = 1;
            }
            if (e.situation == 29)
                for (int32_t c = 0; c < record->numConditions && c < 8; ++c)
                    if (record->slots[c] == 64) {
                        gPlayedEstBallComment = 1;
                        gPlayedEstBallFlagJustSet = 1;
                    }
            InvokeMultipleActions(record, record->Category(), static_cast<PlayerNumber_t>(e.player), e.situation);
        }
    }
    // The player of a situation 33 event who has been given no emotion since the last reset gets
    // type 5.
    if (sEmotionPlayer >= 0 && sEmotionPlayer < 4 && emotionStates[sEmotionPlayer] == 0)
        sEffects->SetEmotion(sEmotionPlayer, 5);
    // The whole batch goes, including events of other players than the first.
    m.queueCount = 0;
}

// ---- small accessors ------------------------------------------------------------------------------------

void SitDev_SetAnimationState(PlayerNumber_t player, int32_t state) {
    if (Diag_IsTrace()) Diag_Trace("sitdev SitDev_SetAnimationState %d %d", player, state);
    sSitdev_LastSkaState = state;
}
void SitDev_SetBallHitTime(const PhysicsBall_t* ball) {
    Diag_Verbose("sitdev SitDev_SetBallHitTime %d", ball ? ball->owner : -1);
    // The pointer is kept until situation 3 or a module start, so the ball has to live that long.
    pBallThatWasHit = ball;
    // The global game record keeps no clock word: the hit is timed 0.
    ballHitTime = 0.0f;
}
void SitDev_ThrowBallHitDelayedEvent() {
    // Material 105 under the hit ball raises situation 34 once; a mulligan or situation 3 allows
    // it again. The flag is set after queueing, so if event 34 opens a batch, slot 95 still reads
    // 0 for it.
    if (pBallThatWasHit && pBallThatWasHit->currentMaterial == 105 && !ballHitCupBevel) {
        SitDev_QueueEvent(pBallThatWasHit->owner, 0, 34);
        ballHitCupBevel = 1;
    }
}
void SitDev_OnMulligan(PlayerNumber_t) {
    ballHitCupBevel = 0;
}
bool SitDev_PredictedEmotionAvailable(PlayerNumber_t player) {
    return player >= 0 && player < 4 && predictedEmotionStates[player] == 1;
}
namespace {
// Per player of the game: whether the profile bound to the player owns a non-free item of one of the
// categories. Players beyond the number in the game, and players without a profile, own nothing.
void SetOwnershipCondition(uint8_t* owns, std::initializer_list<int16_t> categories) {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    UserManager* users = USERMgr();
    const int32_t players = GetGamePlayerCount();
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        // Cleared first, so that players skipped by the next test do not keep an earlier answer.
        owns[p] = 0;
        if (p >= players || !db || !users) continue;
        const int32_t slot = users->LookUpPlayerSlot(p);
        for (int16_t category : categories)
            if (db->UserOwnsNonFreeCategoryItem(slot, category)) owns[p] = 1;
    }
}
}  // namespace

void SitDev_SetFaceMoldClothesCondition() {
    SetOwnershipCondition(M().boughtClothing, {0, 2, 1, 7, 8, 23});
}
void SitDev_SetFaceMoldEquipmentCondition() {
    SetOwnershipCondition(M().boughtEquipment, {12});
}
bool SitDev_IsNonTeeStartingPointOrSkillsChallenge() {
    // Only a real-time event starts away from the tee or is a skills challenge; other games never are.
    const GameModeDriverRTE* rte = RTEDPtr();
    return rte != nullptr && (rte->CheckCurrentEventActorPosition() || rte->IsSkillsChallenge());
}
bool SitDev_AnyControllerInput() {
    if (Input_AnyPadPressed(0)) return true;
    for (int32_t ch = 0; ch < 4; ++ch) {
        if (!Input_bDoesPadExist(ch)) continue;
        const Controller_StickInfo* s = Input_sGetStickInfo(ch);
        if (!s) continue;
        // Sticks rest near 128, and 32 either way is ignored: 96 and 160 do not count, 95 and 161
        // do.
        for (uint8_t v : {s->mainX, s->mainY, s->subX, s->subY})
            if (v < 96 || v > 160) return true;
    }
    return false;
}
int32_t SitDev_GetTimeOfDayCondition() {
    int8_t hour = 0, minute = 0;
    GLOBALS_GetTimeOfDay(&hour, &minute);
    if (hour >= 5 && hour <= 7) return 0;
    if (hour >= 8 && hour <= 11) return 1;
    if (hour >= 12 && hour <= 15) return 2;
    if (hour >= 16 && hour <= 20) return 3;
    // The late hours, 21 to 4, run over midnight and are therefore what is left after the other
    // bands.
    return 4;
}
int32_t SitDev_GetVKARank(PlayerNumber_t player) {
    // The player's place in the simulated field of a tour season; 1 in any other game.
    GameModeDriverManager* drivers = GMDriverMgr();
    const int32_t rank = drivers && drivers->GetGameModeDriverType() == GM_DRIVER_TOUR
                             ? GM_VkaTourSim_GetScoreRankFromEntrantID(0, player)
                             : 1;
    // Places 1-3 give 0, 4-10 give 1, 11-25 give 2 and the rest 3. Outside a tour season the rank
    // 1 above thus gives 0.
    return rank <= 3 ? 0 : rank <= 10 ? 1 : rank <= 25 ? 2 : 3;
}

int32_t SitDev_GetNumDelayedFlyBys() {
    return sNumDelayedFlyBys;
}
void SitDev_ResetDelayedFlyBy() {
    sNumDelayedFlyBys = 0;
}
int32_t SitDev_GetDelayedFlyByID() {
    // Reports only the first held comment, or -1 when none is waiting or the language holds none
    // back.
    return Locale_GetLanguage() == 1 && sNumDelayedFlyBys > 0 ? sDelayedFlyBy[0].id : -1;
}
void SitDev_PlayDelayedFlyBy() {
    // Comments are held in language 1 alone, so other languages have nothing to play.
    if (Locale_GetLanguage() != 1) return;
    for (int32_t i = 0; i < sNumDelayedFlyBys; ++i) {
        SitDevDelayedFlyBy& f = sDelayedFlyBy[i];
        if (f.action && (f.action->kind & 0x80) && f.id >= 0 && M().block) {
            // The original record was not kept. An empty one is enough, because a forced id skips
            // the step that reads it.
            const SitDevSituation none{};
            // The first comment that starts makes its channel busy, so further ones on that
            // channel are refused and then lost when the list is cleared.
            InvokeCommentaryBank(f.action, f.situation, f.category, f.id, &none);
        }
    }
    for (SitDevDelayedFlyBy& f : sDelayedFlyBy) f = {nullptr, nullptr, 0, -1, 0};
    sNumDelayedFlyBys = 0;
    sCurrDelayedFlyBy = 0;
}
void SitDev_SetFlybySkippedOnInitFlag(uint8_t flag) {
    sFlybySkippedOnInit = flag;
}
uint8_t SitDev_GetFlybySkippedOnInitFlag() {
    return sFlybySkippedOnInit;
}
void SitDev_ClearFlybySkippedOnInitFlag() {
    sFlybySkippedOnInit = 0;
}

// ---- commentary networks --------------------------------------------------------------------------------

bool SitDev_ShouldLoadNetworkCallback(TNetwork* network) {
    if (!network || network->type.get() != 5) return false;
    const int32_t size = Network_GetAttributeBlockSize(network);
    // FillD reads the word at byte 8, so 12 bytes are the least a network needs.
    if (size >= 0 && size < 12) {
        Diag_Printf("situational reactions: commentary network with a %d-byte attribute block (12 needed); not loaded",
                    size);
        return false;
    }
    const uint8_t* a = network->attributes();
    const uint32_t flags = LoadBig<uint32_t>(a);
    const int32_t hole = Data()->GetCurrentHole() + 1;
    // The tee number (1-4) the current golfer plays the hole from.
    PlayerNumber_t golfer = Data()->GetCurrentGolfer();
    if (golfer < 0 || golfer > 3) golfer = 0;
    const int32_t teeIndex = gg.teeColour[golfer];
    const int32_t tee = (teeIndex >= 0 && teeIndex <= 3 ? teeIndex : 0) + 1;
    // The first flag group that is set decides alone: bits 0-1 test the hole range, otherwise bits
    // 2-5 test the tee range. With flags 5 only the holes count. Holes and tees are numbered from
    // 1, and both ends are included. With neither group set, bit 6 keeps the network out.
    if (flags & 3) return hole >= a[4] && hole <= a[5];
    if (flags & 0x3C) return tee >= a[6] && tee <= a[7];
    return !(flags & 0x40);
}
void SitDev_NetworkLoadCallback(TNetwork* network) {
    // The list has a fixed size; networks past it are reported and ignored, and the first ones
    // stay.
    if (SitDev_NumCommentaryNetworks >= kSitDevMaxNetworks) {
        Diag_Printf("situational reactions: more than %d commentary networks; the extra one is not kept",
                    kSitDevMaxNetworks);
        return;
    }
    SitDev_CommentaryNetworkList[SitDev_NumCommentaryNetworks++] = network;
}

// ---- the loaded script (tools and tests) ----------------------------------------------------------------

uint32_t SitDev_NumSituations() {
    // Without a script the count is 0, which makes the lookup below return null before it touches
    // the block.
    return M().block ? Header()->numSituations.get() : 0;
}
const SitDevSituation* SitDev_GetSituation(uint32_t i) {
    return i < SitDev_NumSituations() ? Situation(i) : nullptr;
}
uint32_t SitDev_NumActions() {
    return M().block ? Header()->numActions.get() : 0;
}
const SitDevAction* SitDev_GetAction(uint32_t i) {
    return i < SitDev_NumActions() ? Action(i) : nullptr;
}
uint32_t SitDev_NumResponses() {
    if (!M().block) return 0;
    const uint32_t r = Header()->responsesOffset.get(), pool = Header()->stringPoolOffset.get();
    // The header stores no response count, so it follows from the gap to the string pool at 8
    // bytes a record: offsets 1000 and 1800 give 100. If the pool lies earlier, the records are
    // taken to run to the end of the block.
    return (pool > r ? pool - r : M().blockSize - r) / 8;
}
const SitDevResponse* SitDev_GetResponse(uint32_t i) {
    return i < SitDev_NumResponses() ? Response(i) : nullptr;
}
const uint16_t* SitDev_GetEntries(const SitDevAction* action, uint16_t out[256]) {
    const be16* list = Entries(action);
    // Entries are copied as they stand, used marks included, so a caller that wants ids has to
    // mask bit 15. Only the first numEntries places of the array are written.
    for (int32_t i = 0; i < action->numEntries; ++i) out[i] = list[i].get();
    return out;
}
