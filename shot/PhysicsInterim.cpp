// INTERIM: see the header.
#include "shot/PhysicsInterim.h"

PhysicsInterimState gPhysicsInterim;

void PhysicsInterim_Reset() { gPhysicsInterim = PhysicsInterimState{}; }

