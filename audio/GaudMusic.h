// The soundtrack's track choice and the talky channel: the one music-track record and the talky manager
// with its single channel.
#pragma once

#include <cstdint>

#include "game/Singleton.h"

constexpr int kSoundtrackTracks = 23;

struct MusicTrackState {
    int32_t state = 3;        // 0 front end, 3 in a round
    int32_t storedTrack = 0;  // the track a round opens with
    int32_t lastTrack = -1;   // the last track played
    uint8_t pickNew = 0;
    uint8_t played[kSoundtrackTracks] = {};

    // States 0 and 3: the next user-selected track (state 3 also stores it; with the pick-new flag clear
    // it returns the stored track once instead and sets the flag); other states 0.
    int32_t getCurrentTrack();
    // The next enabled track of the list in use, not the last one played while another is left; -1 when
    // the list has no enabled track.
    int32_t getNextTrackUserSelected();
};
extern MusicTrackState musicTrackState;

struct TCharacter;
struct TSkeletonAnimation;

class TalkyChannel {
public:
    enum State : int32_t { kRequested = 0, kPreparing = 1, kReadyToLaunch = 2, kPlaying = 3, kIdle = 4 };
    uint8_t abort = 0;
    int32_t state = kIdle;
    float startTime = 0.0f;
    int32_t slot = 2;
    TCharacter* character = nullptr;
    TSkeletonAnimation* animation = nullptr;
    uint8_t animRequested = 0;
    char animName[32] = {};

    void Update(float time);
    void LaunchTalky(float time);
    void Clear();
    static void TalkyTagCallback(int32_t tag, void* user);
};

class TalkyManager : public Singleton<TalkyManager> {
public:
    int32_t channel = -1;  // the channel the game flow marks in use; -1 unused
    TalkyChannel talky;
    float clock = 0.0f;

    int32_t PrimeAndPlay(int32_t index, const char* anim, TCharacter* character, uint8_t x, uint8_t wanted);
    void AbortTalky(int32_t channel);
    bool IsIdle(int32_t channel) const;
    int32_t GetNextFreeChannel(uint8_t wanted) const;
    void Update(float dt);
    static const char* GetVoiceStyleName(int32_t index);
    static void RegisterStreamClients() {}
    static void UnregisterStreamClients() {}
};
extern const char* sVoiceStyleNames[5];
// The animation stream's report for a talky channel: reason 0 loaded, 1 failed.
void AnimStreamCallback(int32_t reason, TSkeletonAnimation* animation, TalkyChannel* channel);

// The game flow's calls on the talky manager.
void TalkyManager_Update(float frameTime);
void TalkyManager_ResetIdle();
void TalkyManager_MarkChannelUnused();
void TalkyManager_RegisterStreamClients();
void TalkyManager_UnregisterStreamClients();
void TalkyManager_AbortTalky();
