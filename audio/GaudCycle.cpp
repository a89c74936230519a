#include "audio/GaudCycle.h"

#include "audio/Aud.h"

// INTERIM: see the header.
void Gaud_Cycle() {
    Aud_DriverCycle(0);
}
