// The cut-scene database and the playing of a cut-scene (see character/CutSceneDB.h).
#include "character/CutSceneDB.h"

#include <algorithm>
#include <cstring>

#include "ai/Event.h"
#include "anim/CharacterState.h"
#include "anim/Skeleton.h"
#include "anim/SkeletonIK.h"
#include "audio/Gaud.h"
#include "camera/CameraController.h"
#include "camera/GolfCamera.h"
#include "character/Character.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "course/TerrainGameData.h"
#include "game/GameCoreLinks.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "golferstate/GolferState.h"
#include "graphics/ViewController.h"
#include "hud/UIHud.h"
#include "platform/base/Diag.h"
#include "shot/MaterialTypes.h"

namespace {

bool ValidPlayer(PlayerNumber_t p) { return p >= 0 && p < 4; }

// Null for a number outside 0 to 3 as well as for a player with no character, so callers need just
// the one test.
TCharacter* CharacterOf(PlayerNumber_t p) { return ValidPlayer(p) ? GetGamePlayer(p)->character : nullptr; }

void Copy4(float* d, const float* s) { std::memcpy(d, s, 16); }

// A copy of a chunk's data in a block of the game allocator (memory class 1); the chunk goes back.
void* TakeChunk(TStreamData* chunk, int32_t* size) {
    *size = 0;
    void* block = nullptr;
    if (chunk->data && chunk->dataSize) {
        const QV::TagValuePair placement(QV::kTagPlacement, 0);
        const QV::TagValuePair memoryClass(QV::kTagMemoryClass, 1, &placement);
        block = gGolfAllocator.Alloc(chunk->dataSize, memoryClass);
        if (block) {
            std::memcpy(block, chunk->data.get(), chunk->dataSize);
            *size = static_cast<int32_t>(chunk->dataSize);
        } else {
            Diag_Printf("cut-scenes: no memory for a %u-byte chunk\n", chunk->dataSize);
        }
    }
    // Reached on every path, including an empty chunk and a failed allocation, so the caller must
    // not touch the chunk afterwards. The returned block belongs to the caller.
    gGolfAllocator.Free(chunk, 0);
    return block;
}

CameraController_t* ViewCamera(PlayerNumber_t p) {
    if (!ValidPlayer(p)) return nullptr;
    const int32_t view = GetGamePlayer(p)->viewIndex;
    return view >= 0 && view < VC_NUM_VIEWS ? &gViewControllers[view].sCameraController : nullptr;
}

// Fades through black with the given alpha. A null camera is accepted, so callers need not test
// the result of ViewCamera.
void Fade(CameraController_t* cc, bool in, float alpha, float seconds) {
    if (!cc) return;
    float colour[4] = {0.0f, 0.0f, 0.0f, alpha};
    if (in) CameraController_FadeIn(cc, colour, seconds);
    else CameraController_FadeOut(cc, colour, seconds);
}

int32_t NumPlayers() {
    GamePlayerManager* m = GamePlayerMgr();
    // Held to 0 to 4 because callers use the result to walk the four player slots.
    return m ? std::clamp<int32_t>(m->mNumPlayers, 0, 4) : 0;
}

}  // namespace

CutSceneDBManager::~CutSceneDBManager() { Shutdown(); }

// The count goes to zero with the pointer, so the index tests in the queries reject every record
// once the table is gone.
void CutSceneDBManager::FreeRecords() {
    if (m_records) gGolfAllocator.Free(m_records, 0);
    m_records = nullptr;
    m_count = 0;
}

void CutSceneDBManager::FreeNames() {
    if (m_names) gGolfAllocator.Free(m_names, 0);
    m_names = nullptr;
    m_namesSize = 0;
}

void CutSceneDBManager::Init() { m_running = 0; }

void CutSceneDBManager::Shutdown() {
    FreeRecords();
    FreeNames();
}

void CutSceneDBManager::DBStreamCallback(TStreamData* chunk) {
    CutSceneDBManager* db = ms_Singleton;
    if (!chunk) {
        Diag_Printf("NULL Stream pointer, cannot load cutscene nis db\n");
        return;
    }
    // The callback owns the chunk it is given, so it must free it even when there is no database
    // to fill.
    if (!db) {
        gGolfAllocator.Free(chunk, 0);
        return;
    }
    // A second table replaces the first, which is freed rather than lost.
    db->FreeRecords();
    int32_t size = 0;
    db->m_records = static_cast<CutSceneRecord*>(TakeChunk(chunk, &size));
    // Whole records only: bytes left over at the end of the chunk are not counted.
    db->m_count = db->m_records ? size / static_cast<int32_t>(sizeof(CutSceneRecord)) : 0;
}

void CutSceneDBManager::SymbolStreamCallback(TStreamData* chunk) {
    CutSceneDBManager* db = ms_Singleton;
    if (!chunk) {
        Diag_Printf("NULL Stream pointer, cannot load cutscene nis db\n");
        return;
    }
    if (!db) {
        gGolfAllocator.Free(chunk, 0);
        return;
    }
    db->FreeNames();
    int32_t size = 0;
    db->m_names = static_cast<char*>(TakeChunk(chunk, &size));
    db->m_namesSize = db->m_names ? size : 0;
}

// ---- queries ------------------------------------------------------------------------------------------

int32_t CutSceneDBManager::GetCameraType(int32_t index) const {
    return index >= 0 && index < m_count ? m_records[index].cameraType : -1;
}

bool CutSceneDBManager::IsUsingFemaleAnim(int32_t index, GenderT gender) const {
    // A negative name offset means that the record has no female clip, in which case the common
    // clip applies to both genders.
    return index >= 0 && index < m_count && gender == 1 && m_records[index].femaleClip.get() >= 0;
}

int32_t CutSceneDBManager::GetLocation(int32_t index) const {
    return index >= 0 && index < m_count ? m_records[index].location : -1;
}

const char* CutSceneDBManager::GetName(int32_t offset) const {
    if (!m_names || offset < 0 || offset >= m_namesSize) return "";
    // The table comes from a file, so the terminator is looked for inside it before the pointer is
    // handed out. The pointer goes into the table itself and dies when FreeNames runs.
    const void* end = std::memchr(m_names + offset, 0, static_cast<size_t>(m_namesSize - offset));
    if (!end) {
        Diag_Printf("cut-scenes: the name at %d has no terminator inside the %d-byte table\n", offset, m_namesSize);
        return "";
    }
    return m_names + offset;
}

const char* CutSceneDBManager::GetCurrentName() const {
    return m_current >= 0 && m_current < m_count ? GetName(m_records[m_current].name.get()) : "";
}

bool CutSceneDBManager::GetAnimRecord(CutsceneAnimRecord* out) const {
    if (!out || m_current < 0 || m_current >= m_count) return false;
    const CutSceneRecord& r = m_records[m_current];
    const int16_t clips[3] = {r.clip.get(), r.femaleClip.get(), r.player1Clip.get()};
    for (int32_t i = 0; i < 3; ++i) {
        // The 16 bytes are cleared and at most 15 copied, so a long name is cut but still
        // terminated. A negative offset leaves the name empty.
        std::memset(out->names[i], 0, 16);
        if (clips[i] >= 0) std::strncpy(out->names[i], GetName(clips[i]), 15);
    }
    out->talk[0] = r.talk1;
    out->talk[1] = r.talk2;
    out->talk[2] = r.talk3;
    out->talk[3] = r.talk4;
    return true;
}

// ---- steps --------------------------------------------------------------------------------------------

void CutSceneDBManager::GetLocationPosition(int32_t location, float* out) {
    // A usable point is set first, because the tee or cup lookup below may find nothing.
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    if (location == kLocationTee) {
        if (const float* tee = Ter_GetTeeLocation(2)) Copy4(out, tee);
        return;
    }
    IGameData* d = GameMgr()->GetGameData();
    const int32_t hole = d->GetCurrentHoleIndex();
    // A hole index outside 0 to 17 falls back to flag position 0. Any location other than the tee
    // ends up here.
    if (const float* cup = Ter_GetCupLocation(hole >= 0 && hole < 18 ? d->GetFlagPositionIndex(hole) : 0))
        Copy4(out, cup);
    // Stands the golfer beside the cup rather than on it: a cup at (10, 2, 20) gives (13, 2, 23),
    // with the height unchanged.
    out[0] += 3.0f;
    out[2] += 3.0f;
}

void CutSceneDBManager::ForceClubSelection(PlayerNumber_t p, int32_t location) {
    TCharacter* c = CharacterOf(p);
    if (!c) return;
    const bool evenPlayer = (p & 1) == 0;
    // Even and odd players get different clubs. At the pin players 0 and 2 take slot 2 and the
    // others slot 0; elsewhere the slots are 3 and 4.
    const int32_t slot = location == kLocationPin ? (evenPlayer ? 2 : 0) : (evenPlayer ? 3 : 4);
    Character_SelectClub(c, slot);
}

// Depends on the club in hand and on the golfer's handedness, so InitCutscene calls it after
// ForceClubSelection and before it clears leftHanded.
void CutSceneDBManager::ToggleGlove(PlayerNumber_t p) {
    TCharacter* c = CharacterOf(p);
    if (!c) return;
    const bool left = c->skeleton && c->skeleton->leftHanded;
    char access[16] = {}, glove[16] = {}, gloveState[16] = {}, handState[16] = {};
    std::strncpy(access, left ? "AccessGloveR" : "AccessGloveL", 15);
    std::strncpy(glove, left ? "GloveR" : "GloveL", 15);
    std::strncpy(gloveState, left ? "GloveRight" : "GloveLeft", 15);
    std::strncpy(handState, left ? "HandR" : "HandL", 15);
    if (!(c->flags & kCharacterGlove)) {
        CharacterPart_SetPartStateByName(c, glove, "GloveOff");
        CharacterPart_SetPartStateByName(c, "PocketGlove", "PktOff");
        return;
    }
    const uint8_t golfer = GetGamePlayer(p)->golfer.golferIndex;
    const bool pocketGolfer = golfer >= 34 && golfer <= 37;
    // Slot 2 takes the glove off, and the part worn over it changes to the bare-hand state to
    // match. Golfers 34 to 37 have their pocket glove part switched off instead of that second
    // change.
    const bool putter = c->club == 2;
    CharacterPart_SetPartStateByName(c, glove, putter ? "GloveOff" : "GloveOn");
    if (pocketGolfer) CharacterPart_SetPartStateByName(c, "PocketGlove", "PktOff");
    else CharacterPart_SetPartStateByName(c, access, putter ? handState : gloveState);
}

void CutSceneDBManager::ResetAnimationState(PlayerNumber_t p) {
    TCharacter* c = CharacterOf(p);
    if (!c) return;
    c->bodyTime.flags &= ~3u;
    c->faceTime.flags &= ~3u;
    c->talkyTime.flags &= ~3u;
    c->bodyTime.speed = 1.0f;
    c->animStateWords[1] = c->animStateWords[2] = 0;
    c->animStateWords[0] &= ~1;
    CharacterState_SetSKAState(c, kCharAnimState_CutScene);
    // Run at once, so the cut-scene state is handled here instead of waiting for the character's
    // next update.
    CharacterState_UpdateSKAState(c);
    c->tapIn = 0;
    m_done[p] = 0;
}

// Moves the golfer, the ball and the shot's start to one point and aims all three targets at the
// cup. Because it overwrites these shot fields, anyone who needs the old values must save them
// first.
void CutSceneDBManager::SetPlayerLocation(PlayerNumber_t p, float* position) {
    if (!ValidPlayer(p) || !position) return;
    if (TCharacter* c = CharacterOf(p)) {
        Character_SetPosition(c, position, 0);
        if (c->skeleton) {
            // The whole skeleton is transformed now, so that code reading world positions before
            // the next animation update sees the new place.
            uint32_t all[kMaskWords];
            for (uint32_t& w : all) w = 0xFFFFFFFFu;
            SKEL_TransformBones(c->skeleton, all, nullptr, 0);
        }
    }
    CoreShotInfo_t* s = GetGamePlayerCoreShotInfo(p);
    Copy4(s->startPosition, position);
    Copy4(s->ball.position, position);
    float cup[4];
    GameMgr()->GetGameData()->GetCupLocation(cup);
    for (float* aim : {s->target, s->displayedTarget, s->secondPosition})
        for (int32_t k = 0; k < 3; ++k) aim[k] = cup[k];
}

void CutSceneDBManager::TeleportToCutsceneLocation(PlayerNumber_t p, int32_t location, uint8_t) {
    if (!ValidPlayer(p)) return;
    // Without terrain there is no place to go, so the golfer stays put, but the set-up flags below
    // are still raised.
    if (Ter_gTerrainGameDataMgr.GetTGD()) {
        GetGamePlayerCoreShotInfo(p)->ball.motionState = 6;
        float place[4];
        GetLocationPosition(location, place);
        SetPlayerLocation(p, place);
    }
    if (TCharacter* c = CharacterOf(p)) {
        // Picked up by the next Character_UpdateAnimation, which sets the golfer up at its new
        // place.
        c->flags |= kCharacterSetupForShot;
        c->flags &= ~kCharacterSetupIK;
        c->flags |= kCharacterRefreshFeet;
    }
}

void CutSceneDBManager::RestoreState(PlayerNumber_t p) {
    if (!ValidPlayer(p)) return;
    CutSceneSavedState& s = m_saved[p];
    // Must come first: it overwrites the ball position, the shot start and the aim points, which
    // the lines below then put back.
    SetPlayerLocation(p, s.golferPosition);
    GamePlayer* gp = GetGamePlayer(p);
    CoreShotInfo_t* shot = &gp->shot;
    // The whole ball first, then the saved words over it, so that the saved fields are exactly as before.
    shot->ball = gp->predictedBall;
    shot->ball.motionState = s.ballMotionState;
    Copy4(shot->ball.position, s.ballPosition);
    Copy4(shot->startPosition, s.shotPosition);
    Copy4(shot->secondPosition, s.targetCopy);
    Copy4(shot->target, s.aimPoint);
    if (TCharacter* c = CharacterOf(p))
        if (c->skeleton) c->skeleton->leftHanded = s.leftHanded;
}

// ---- the three phases ------------------------------------------------------------------------------------

void CutSceneDBManager::InitCutscene(PlayerNumber_t p) {
    if (!ValidPlayer(p)) return;
    // Each player runs through here, but music, HUD and camera are shared, so only the owner's
    // call touches them.
    const bool owner = p == m_owner;
    if (owner) {
        if (Gaud_GetMusicStatus()) Gaud_StopMusic(0);
        Gaud_DuckCrowdAttn(0.5f);
    }
    GamePlayer* gp = GetGamePlayer(p);
    TCharacter* c = gp->character;
    CutSceneSavedState& s = m_saved[p];
    // The whole ball is parked in predictedBall until the scene ends, so that field must be left
    // alone while the cut-scene runs. All the saving in this block comes before the club, location
    // and handedness changes below.
    gp->predictedBall = gp->shot.ball;
    s.ballMotionState = gp->shot.ball.motionState;
    Copy4(s.ballPosition, gp->shot.ball.position);
    // The root bone's translation is where the golfer really stands; the shot's start position
    // serves when there is no skeleton.
    if (c && c->skeleton && c->skeleton->numBones > 0) Copy4(s.golferPosition, c->skeleton->bones[0].localTrans);
    else Copy4(s.golferPosition, gp->shot.startPosition);
    Copy4(s.shotPosition, gp->shot.startPosition);
    Copy4(s.targetCopy, gp->shot.secondPosition);
    Copy4(s.aimPoint, gp->shot.target);
    s.leftHanded = c && c->skeleton ? c->skeleton->leftHanded : 0;
    if (owner) SendHintToZifScreen("mhud", 232, HintValue(1), nullptr, nullptr, nullptr, nullptr);
    // A global switch, off for the length of the scene; ExitCutscene turns it on again.
    gsIKEnabled = 0;
    Character_PrepareForRendering(p, 0);
    const int32_t location = GetLocation(m_current);
    ForceClubSelection(p, location);
    ToggleGlove(p);
    if (c && c->skeleton) c->skeleton->leftHanded = 0;
    for (int32_t view : {gp->viewIndex, gp->cameraViewIndex})
        if (view >= 0 && view < VC_NUM_VIEWS) ViewController_SetActivePlayerNumber(view, p);
    TeleportToCutsceneLocation(p, location, 1);
    GameEffects_ResetGameEffectSettings();
    ResetAnimationState(p);
    if (owner) {
        ViewController_TurnOnViewController(0, 1);
        CameraController_t* cc = &gViewControllers[0].sCameraController;
        CameraController_InitOneCamera(cc);
        CameraController_ResetCameraState(cc);
        GolfCamera_SetCameraMatrixMode(0);
        Fade(cc, true, 1.0f, 0.1f);
        CameraController_SetCameraMode(cc, CAMMODE_CUTSCENE, 0, 0);
    }
    m_fadeDone = 0;
    m_running = 1;
}

void CutSceneDBManager::UpdateCutscene(PlayerNumber_t p) {
    if (!ValidPlayer(p)) return;
    GamePlayer* gp = GetGamePlayer(p);
    PhysicsBall_t& ball = gp->shot.ball;
    if (TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD()) {
        float sup = 0.0f, cov = 0.0f, supNormal[4], covNormal[4];
        TGD_MaterialInfo* supMaterial = nullptr;
        TGD_MaterialInfo* covMaterial = nullptr;
        Ter_GetEnclosingGroundData(tgd, ball.position, &sup, &supMaterial, supNormal, &cov, &covMaterial, covNormal);
        // The material is stored as an index into the materials table, worked out from the
        // pointer. No material, or one outside the table, gives -1.
        const ptrdiff_t index = supMaterial && materials ? supMaterial - materials : -1;
        ball.currentMaterial = index >= 0 && index < numMaterials ? static_cast<int32_t>(index) : -1;
        ball.groundHeight = sup;
    }
    TCharacter* c = gp->character;
    const float t = c ? c->bodyTime.current : 0.0f;
    const float e = c ? c->bodyTime.end : 0.0f;
    float longest = 0.0f;
    const int32_t n = NumPlayers();
    for (int32_t q = 0; q < n; ++q) {
        const TCharacter* other = CharacterOf(q);
        // Players already done are left out, so a clip that has finished does not hold back the
        // fade.
        if (other && !m_done[q]) longest = std::max(longest, other->bodyTime.end);
    }
    CameraController_t* cc = ViewCamera(p);
    // The fade-out takes the last quarter second of the longest clip. With a longest clip of 6 s
    // it starts at 5.75, and the test on IsFadeOn stops it from being started again on each frame.
    if (t >= longest - 0.25f && cc && !CameraController_IsFadeOn(cc)) {
        Fade(cc, false, 0.5f, 0.25f);
        m_fadeDone = 0;
    }
    // Also covers a missing character or one that has left the cut-scene state; otherwise the
    // scene could wait on a clip that no longer runs.
    if (!c || c->animStateWords[2] != kCharAnimState_CutScene) m_done[p] = 1;
    else if (t >= e - 0.25f) m_done[p] = 1;
    if (cc && CameraController_IsFadeOutDone(cc)) m_fadeDone = 1;
    // One flag serves all players, so the black screen reached by one view also lets the others
    // leave. Each player switches its own state: the owner goes on to its shot and the rest wait.
    if (m_fadeDone) {
        if (p == m_owner) EVENT_Trigger(p, EVENTID_CutsceneFinished, nullptr, -1);
        const int32_t next = p == m_owner ? GSTATE_PRE_SHOT : GSTATE_WAIT;
        GOLFERSTATE_Switch(static_cast<signed char>(next), p);
        OnlinePrintf("cut-scene: player %d to state %d at frame %d\n", p, next, GM_FrameCounter());
        EVENT_Trigger(p, static_cast<EVENTID_e>(81), nullptr, -1);
    }
}

void CutSceneDBManager::ExitCutscene(PlayerNumber_t p) {
    // In this mode nothing is restored: only the running flag is cleared.
    if (gg.mode == 8) {
        m_running = 0;
        return;
    }
    if (!ValidPlayer(p)) return;
    const bool owner = p == m_owner;
    if (owner) Gaud_StopTalky(1);
    gsIKEnabled = 1;
    RestoreState(p);
    if (owner) {
        SendHintToZifScreen("mhud", 233, HintValue(1), nullptr, nullptr, nullptr, nullptr);
        GamePlayer* gp = GetGamePlayer(p);
        gp->shot.ball = gp->predictedBall;
        if (CameraController_t* cc = ViewCamera(p)) {
            const int32_t f = cc->m_Settings.m_FadeState;
            if (f == 1 || f == 3 || f == 4) Fade(cc, true, 0.5f, 0.25f);
        }
    } else if (TCharacter* c = CharacterOf(p)) {
        // Players who do not own the scene go back to sleep, and the awake count is taken again
        // after the flag is set.
        c->flags |= kCharacterAsleep;
        if (GamePlayerManager* m = GamePlayerMgr()) gCharacterNumPlayersAwake = static_cast<uint8_t>(m->GetNumPlayersAwake());
    }
    m_running = 0;
}

// ---- the animation states' view ---------------------------------------------------------------------------

CutSceneDBManager* Cutscene_Database() { return CutSceneDBManager::ms_Singleton; }

// The record is one static buffer, so the returned pointer is shared and its contents change with
// the next successful call. Null means no database or no current scene.
const CutsceneAnimRecord* Cutscene_CurrentRecord(CutSceneDBManager* db) {
    static CutsceneAnimRecord record;
    return db && db->GetAnimRecord(&record) ? &record : nullptr;
}

int32_t Cutscene_OwnerPlayer(CutSceneDBManager* db) { return db ? db->GetOwner() : -1; }
