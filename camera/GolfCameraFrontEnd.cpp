// The front end's cameras: the front-end view follows the character viewer's current scene and entry with
// chains of the front-end camera data, and the create-a-player editor switches the camera to a named
// chain (its female form, with 'f' for the first letter, for a female golfer) or to its state's chain.
#include <cstring>
#include <strings.h>

#include "camera/CameraController.h"
#include "camera/CameraScript.h"
#include "camera/GolfCamera.h"
#include "anim/Skeleton.h"
#include "character/Character.h"
#include "createplayer/FECharRenderMgr.h"
#include "game/GamePlayer.h"

namespace {

// Keeps the front-end camera on the chain that fits what the character viewer shows. m_ModeCount1
// and m_ModeCount2 hold the entry and scene the camera was last chosen for; the per-frame step
// compares them with the viewer and looks for a new chain to cut to when either differs. The
// editor's switch picks its own link and stores the live entry and scene there, so the per-frame
// step sees no change and leaves that link running.
constexpr CameraShotState_e kShotStateFEStart = 36;
constexpr int32_t kNoShotState = -1;

// The front end's character viewer: its current entry (index, ready byte, character shown) and scene.
int32_t Entry() {
    FE_CharacterEntry e{};
    return FE_GetCurrentCharacterEntry(&e) ? e.index : -1;
}
bool EntryReady() {
    FE_CharacterEntry e{};
    return FE_GetCurrentCharacterEntry(&e) && e.ready != 0;
}
TCharacter* EntryCharacter() {
    FE_CharacterEntry e{};
    return FE_GetCurrentCharacterEntry(&e) ? e.character : nullptr;
}
int32_t Scene() {
    return FE_GetCurrentCharacterScene();
}
bool EntryLeftHanded() {
    const TCharacter* c = EntryCharacter();
    return c && c->skeleton && c->skeleton->leftHanded;
}
bool EntryFemale() {
    const TCharacter* c = EntryCharacter();
    return c && c->gender == 1;
}

// The state indexes the table, so 1 gives 56; 0 and 5 share 48, and a state outside 0 to 7 gives
// -1.
int32_t CrAPShotState(int32_t state) {
    static constexpr int32_t kStates[8] = {48, 56, 58, 60, 61, 48, 133, 132};
    return state >= 0 && state < 8 ? kStates[state] : kNoShotState;
}

int32_t SceneShotState(int32_t scene) {
    switch (scene) {
        case 0: return 36;
        case 1: return EntryLeftHanded() ? 57 : 37;
        case 2: return 38;
        case 3: return 48;
        case 4: return 62;
        default: return kNoShotState;
    }
}

CameraChainLink* LinkByName(const char* name) {
    DynamicCamManager_t* m = gDynamicCamManager;
    if (!m || !m->m_pLinks || !name) return nullptr;
    for (int32_t i = 0; i < m->m_NumLinks; ++i) {
        const char* n = m->m_pLinks[i].m_pName;
        if (n && strcasecmp(n, name) == 0) return &m->m_pLinks[i];
    }
    return nullptr;
}

void CutTo(CameraController_t* cc, CameraChainLink* link, PlayerNumber_t player, float maxSpeed) {
    CameraScript_InterpToNewScript(&cc->m_Settings, link, player, cc->m_Pos, cc->m_LookAt, CAMINTERP_CUT, 0.0f,
                                   maxSpeed, CAMEVENT_NONE, 0.0f);
}

void RunFrame(CameraController_t* cc, PlayerNumber_t player) {
    CamScript_RunFEScript(player, cc->m_Pos, cc->m_LookAt, &cc->m_Settings, gg.frameTime, &cc->m_ScratchLink, 0);
}

}  // namespace

void GolfCamera_InitFECamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc) return;
    cc->m_Settings.m_pCurLink = nullptr;
    const float* address =
        player >= 0 && player < 4 ? GetGamePlayerCoreShotInfo(player)->startPosition : nullptr;
    // Without a valid player the camera stands over the origin. It looks one unit towards negative
    // x at its own height: an address with x 10 and z 20 gives position (10, 1.5, 20) and look-at
    // (9, 1.5, 20).
    const float x = address ? address[0] : 0.0f, z = address ? address[2] : 0.0f;
    cc->m_Pos[0] = x;
    cc->m_Pos[1] = 1.5f;
    cc->m_Pos[2] = z;
    cc->m_LookAt[0] = x - 1.0f;
    cc->m_LookAt[1] = 1.5f;
    cc->m_LookAt[2] = z;
    if (CameraChainLink* chain = DynamicCam_ChooseScript(0, kShotStateFEStart, nullptr)) {
        CutTo(cc, chain, player, 100.0f);
        cc->m_pSwingLink = chain;
        cc->m_Settings.m_ModeCount1 = -1;
        cc->m_Settings.m_ModeCount2 = kShotStateFEStart;  // matches no scene: the first frame chooses
    }
}

void GolfCamera_ProcessFECamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc) return;
    const int32_t entry = Entry();
    if (entry < 0 || !EntryReady()) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    const int32_t scene = Scene();
    if (s.m_ModeCount1 != entry || s.m_ModeCount2 != scene) {
        const int32_t state = SceneShotState(scene);
        CameraChainLink* chain = nullptr;
        if (state != kNoShotState) {
            chain = DynamicCam_ChooseScript(0, static_cast<CameraShotState_e>(state), cc->m_pSwingLink);
            if (!chain) chain = DynamicCam_ChooseScript(0, static_cast<CameraShotState_e>(state), nullptr);
        }
        // The scene is recorded even when no chain was found, but the entry only with one. A
        // failed choice is therefore retried each frame while the entry still differs, and not
        // when just the scene had changed.
        s.m_ModeCount2 = scene;
        if (chain) {
            CutTo(cc, chain, player, 100.0f);
            cc->m_pSwingLink = chain;
            s.m_ModeCount1 = entry;
        }
    }
    RunFrame(cc, player);
}

void GolfCamera_ResetFECamera(CameraController_t* cc) {
    if (!cc) return;
    // The per-frame step returns early for a negative entry, so -1 cannot match and its next full
    // pass chooses again.
    cc->m_Settings.m_ModeCount1 = -1;
    cc->m_Settings.m_ModeCount2 = -1;
}

void GolfCamera_SwitchCrAPCamera(CameraController_t* cc, const char* name, FE_eCrAPCameraState state,
                                 unsigned char blend, unsigned char zoomed, unsigned char) {
    if (!cc) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    // Matters for the fallback by state alone, as the name is tried first: when zoomed, state 0 or
    // 2 leads to shot state 56 in place of 48 or 58.
    if (zoomed && (state == 0 || state == 2)) state = 1;
    CameraChainLink* link = LinkByName(name);
    // A female golfer's camera may be named with 'f' for the first letter. An empty name has no such form.
    if (!link && name && name[0] && Entry() >= 0 && EntryFemale()) {
        char female[33];
        // Copies at most 32 characters, and strncpy adds no terminator to a name that long, so the
        // next line does. A longer name is searched for in its cut form.
        std::strncpy(female, name, 32);
        female[32] = '\0';
        female[0] = 'f';
        link = LinkByName(female);
    }
    if (!link) {
        const int32_t shot = CrAPShotState(state);
        if (shot != kNoShotState) link = DynamicCam_ChooseScript(0, static_cast<CameraShotState_e>(shot), nullptr);
    }
    // Asking again for the link that is current or being blended to leaves a running blend
    // undisturbed.
    if (link && link != s.m_pCurLink && link != s.m_pNextLink) {
        if (blend) {
            // The view on screen becomes the blend's starting link, so a switch made in the middle
            // of another blend continues from where the camera is.
            CameraScript_RecordCurrentCam(s.m_pRecordLink, cc->m_Pos, cc->m_LookAt, 0, &s, 0);
            s.m_pNextLink = nullptr;
            s.m_pCurLink = s.m_pRecordLink;
            CameraScript_InterpToNewScript(&s, link, 0, cc->m_Pos, cc->m_LookAt, CAMINTERP_SMOOTH, link->m_Duration,
                                           1000.0f, CAMEVENT_NONE, 0.0f);
        } else {
            CutTo(cc, link, 0, 1000.0f);
        }
    }
    const int32_t entry = Entry();
    if (entry >= 0) {
        s.m_ModeCount1 = entry;
        s.m_ModeCount2 = Scene();
        if (EntryReady()) RunFrame(cc, 0);
    }
}
