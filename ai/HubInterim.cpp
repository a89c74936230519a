// INTERIM: see the header. Every stand-in records "Name(args)" in gHubInterim.calls.
#include "ai/HubInterim.h"

#include <cstdarg>
#include <cstdio>

#include "ai/SitDev.h"
#include "audio/Gaud.h"

HubInterimState gHubInterim;

void HubInterim_Reset() {
    gHubInterim = HubInterimState{};
}

void HubInterim_Note(const char* format, ...) {
    char line[160];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // A long run keeps only the recent calls, so the record does not grow without end.
    if (gHubInterim.calls.size() >= 4096)
        gHubInterim.calls.erase(gHubInterim.calls.begin(), gHubInterim.calls.begin() + 2048);
    gHubInterim.calls.emplace_back(line);
}

ShotExtra_t* Shot_Extra(const CoreShotInfo_t* shot) {
    for (PlayerNumber_t p = 0; p < 4; ++p)
        if (GetGamePlayerCoreShotInfo(p) == shot) return &gHubInterim.shot[p];
    return &gHubInterim.shot[4];
}

void Hub_AICoreCreatePhantom(PlayerNumber_t player) {
    HubInterim_Note("AICore::CreatePhantom(%d)", player);
}

void Emotion_PostBallEvent(PlayerNumber_t player, int32_t kind) {
    HubInterim_Note("Emotion_PostBallEvent(%d,%d)", player, kind);
}
int32_t Emotion_GetEmotionType(PlayerNumber_t player) {
    return player >= 0 && player < 4 ? gHubInterim.emotionType[player] : -1;
}
int32_t Emotion_GetEmotionStrength(PlayerNumber_t player) {
    return player >= 0 && player < 4 ? gHubInterim.emotionStrength[player] : -1;
}
void CharacterState_SetMTAState(PlayerNumber_t player, int32_t state) {
    HubInterim_Note("CharacterState_SetMTAState(%d,%d)", player, state);
}
void SW_vSetDisplayBoostUI(PlayerNumber_t player, int32_t show) {
    HubInterim_Note("SW_vSetDisplayBoostUI(%d,%d)", player, show);
}
void UISpudHud_ShowTorrex(int32_t stat) {
    HubInterim_Note("UISpudHud::ShowTorrex(%d)", stat);
}

// ---- situational reactions --------------------------------------------------------------------------------
void SitDev_QueueEvent(int32_t player, int32_t kind, int32_t situation) {
    HubInterim_Note("SitDev_QueueEvent(%d,%d,%d)", player, kind, situation);
}
void SitDev_SetBallHitTime(const PhysicsBall_t* ball) {
    HubInterim_Note("SitDev_SetBallHitTime(%d)", ball ? ball->owner : -1);
}
void SitDev_SetAnimationState(int32_t player, int32_t state) {
    HubInterim_Note("SitDev_SetAnimationState(%d,%d)", player, state);
}

