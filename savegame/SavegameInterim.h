// Stand-ins of the save code for parts of the game that are not built yet.
#pragma once

#include <cstdint>

