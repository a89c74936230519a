// INTERIM: see the header.
#include "shot/PhysicsInterim.h"

PhysicsInterimState gPhysicsInterim;

void PhysicsInterim_Reset() { gPhysicsInterim = PhysicsInterimState{}; }

void CameraBlur_SwitchOn(float, float) { gPhysicsInterim.cameraBlurs += 1; }
void UIHud_UpdateWindTauntInfo(int32_t player, float angle, float length) {
    if (player < 0 || player >= 4) return;
    gPhysicsInterim.hudTauntAngle[player] = angle;
    gPhysicsInterim.hudTauntLength[player] = length;
}
