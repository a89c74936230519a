// Services of the course world that the actor kernel and the shader types call: the terrain game data
// (course/TerrainGameData.h), the terrain renderer's fields, the shadow box and the grass system's patch data.
#pragma once

#include <cstdint>

#include "course/Grass.h"
#include "course/TerrainGameData.h"
#include "course/TerrainRenderer.h"

// The shadow manager, whose texture and rectangle the grass renderer reads.
#include "course/Shadow.h"

