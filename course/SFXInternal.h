// Helpers shared by the effect framework's files.
#pragma once

#include <cstdint>

#include "course/SFX.h"

void SFX_Identity(float m[4][4]);
// out = p x m (four components).
void SFX_TransformPoint(const float m[4][4], const float* p, float* out);
// out = a then b (a x b with row vectors).
void SFX_Multiply(const float a[4][4], const float b[4][4], float out[4][4]);
// The camera matrix of a view, or null when the view has no camera.
SFXMatrix* SFX_CameraMatrix(int32_t view);
// The list's definitions sorted by hashed name (marks the list sorted).
void SFX_SortDefinitions();
// Removes one container from the list and the cache and frees it (its sequence is marked finished).
void SFX_RemoveContainer(TSFXContainerS* container);

// The weather manager says that it is raining.
bool SFX_WeatherRaining();
