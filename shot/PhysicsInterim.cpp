// INTERIM: see the header.
#include "shot/PhysicsInterim.h"

ExpertMgr_t gExpertMgr;
PhysicsInterimState gPhysicsInterim;

void PhysicsInterim_Reset() { gPhysicsInterim = PhysicsInterimState{}; }

int32_t EXPERT_GetExpertLieRangeLieID(int32_t lie) {
    switch (lie) {
        case 0: return 0;
        case 1: return 1;
        case 3: return 2;
        case 4: return 3;
        case 5: return 4;
        case 6: return 5;
        case 7: return 6;
        case 8: return 7;
        default: return 8;
    }
}

int32_t EXPERT_GetExpertLieRangeClubID(int32_t club) {
    if (club >= 0 && club <= 5) return 0;
    if (club >= 6 && club <= 8) return 1;
    if (club >= 9 && club <= 17) return club - 7;
    if (club >= 18 && club <= 24) return 11;
    return 12;
}

const float expertmode_lieread_ranges[8][12][2] = {
    {{.99f, .01f}, {.99f, .01f}, {.99f, .01f}, {.99f, .01f}, {.99f, .01f}, {.99f, .01f}, {.99f, .01f}, {.99f, .01f},
     {.99f, .01f}, {.99f, .01f}, {.99f, .01f}, {.99f, .01f}},
    {{.875f, .075f}, {.95f, .05f}, {.975f, .025f}, {.975f, .025f}, {.975f, .025f}, {.975f, .025f}, {.975f, .025f},
     {.975f, .025f}, {.99f, .01f}, {.99f, .01f}, {.99f, .01f}, {.99f, .01f}},
    {{.75f, .1f}, {.825f, .075f}, {.875f, .075f}, {.875f, .075f}, {.875f, .075f}, {.9f, .05f}, {.9f, .05f},
     {.9f, .05f}, {.925f, .025f}, {.925f, .025f}, {.925f, .025f}, {.925f, .025f}},
    {{.6f, .15f}, {.7f, .1f}, {.75f, .1f}, {.75f, .1f}, {.75f, .1f}, {.75f, .1f}, {.775f, .075f}, {.775f, .075f},
     {.775f, .075f}, {.85f, .05f}, {.85f, .05f}, {.85f, .05f}},
    {{.4f, .15f}, {.45f, .15f}, {.6f, .1f}, {.6f, .1f}, {.6f, .1f}, {.65f, .1f}, {.65f, .1f}, {.65f, .1f},
     {.7f, .1f}, {.7f, .1f}, {.7f, .1f}, {.7f, .1f}},
    {{.575f, .175f}, {.7f, .1f}, {.75f, .1f}, {.75f, .1f}, {.75f, .1f}, {.8f, .1f}, {.8f, .1f}, {.8f, .1f},
     {.875f, .075f}, {.875f, .075f}, {.875f, .075f}, {.875f, .075f}},
    {{.475f, .175f}, {.6f, .1f}, {.65f, .1f}, {.65f, .1f}, {.65f, .1f}, {.7f, .1f}, {.7f, .1f}, {.7f, .1f},
     {.75f, .1f}, {.75f, .1f}, {.75f, .1f}, {.75f, .1f}},
    {{.375f, .175f}, {.45f, .15f}, {.475f, .125f}, {.475f, .125f}, {.475f, .125f}, {.575f, .125f}, {.575f, .125f},
     {.575f, .125f}, {.65f, .1f}, {.65f, .1f}, {.65f, .1f}, {.65f, .1f}},
};

void PsBallFx_TriggerTrail(const float*, int32_t) {}
int32_t FE_CrAP_GetNumSpecialEquipmentMods(int32_t) { return 0; }

void CameraBlur_SwitchOn(float, float) { gPhysicsInterim.cameraBlurs += 1; }
void Gaud_Taunt(int32_t kind, int32_t, float) {
    if (kind >= 0 && kind < 4) gPhysicsInterim.tauntSounds[kind] += 1;
}
void UIHud_UpdateWindTauntInfo(int32_t player, float angle, float length) {
    if (player < 0 || player >= 4) return;
    gPhysicsInterim.hudTauntAngle[player] = angle;
    gPhysicsInterim.hudTauntLength[player] = length;
}
