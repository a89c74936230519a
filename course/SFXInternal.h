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

// The Visual Object type's operations (row 4).
int32_t SFXEffect_Object_GetInfo(int32_t what, char** out);
uint32_t SFXEffect_Object_FilterEffectParams(void* params);
uint32_t SFXEffect_Object_GetEffectSize(char* params, int32_t* alignment);
TEffectS* SFXEffect_Object_MakeEffect(char* params, TEffectS* effect);
void SFXEffect_Object_FreeEffect(TEffectS* effect);
void SFXEffect_Object_ResetEffect(TEffectS* effect);
void SFXEffect_Object_StopEffect(TEffectS* effect);
void SFXEffect_Object_SimulateEffect(TEffectS* effect, float seconds);
void SFXEffect_Object_RenderEffect(TSFXEventS* event, uint8_t one);
int32_t SFXEffect_Object_ReceiveMessage(void* target, uint32_t message, uintptr_t a, uintptr_t b);

// The Motion type's operations (row 12).
int32_t SFXEffect_Motion_GetInfo(int32_t what, char** out);
uint32_t SFXEffect_Motion_FilterEffectParams(void* params);
uint32_t SFXEffect_Motion_GetEffectSize(char* params, int32_t* alignment);
TEffectS* SFXEffect_Motion_MakeEffect(char* params, TEffectS* effect);
void SFXEffect_Motion_FreeEffect(TEffectS* effect);
void SFXEffect_Motion_ResetEffect(TEffectS* effect);
void SFXEffect_Motion_StopEffect(TEffectS* effect);
void SFXEffect_Motion_SimulateEffect(TEffectS* effect, float seconds);
int32_t SFXEffect_Motion_ReceiveMessage(void* target, uint32_t message, uintptr_t a, uintptr_t b);
