// The part loader: turns a request to put a catalogue item on the viewer's created golfer (or take it
// off) into the part states whose geometry must be streamed, hides the golfer behind a short fade while
// the geometry streamer reads it, then applies the item and shows the golfer again. Items requested
// together (a random fill, the equipped clubs) go as one group of up to 16.
//
// One loader, created on first use; the editor and the bag screens step it once a frame.
#pragma once

#include <cstdint>

#include "character/Skin.h"

struct FE_CrAP_Asset_t;

class FECrAPLoader {
public:
    // The loader's state word.
    enum State : int32_t {
        kIdle = 1,
        kAccepted = 2,          // a request was accepted: the golfer fades out next
        kFadingOut = 3,         // waiting for the golfer to fade out
        kStreaming = 4,         // waiting for the geometry
        kSettling = 5,          // waiting for the viewer's texture swap to end
        kGroupStarted = 6,      // a group streams at once, without a fade
        kFadeThenApply = 7,     // nothing to stream, the item waits for the fade
    };
    // Answers of the request calls (and of the look-up where noted).
    enum Status : int32_t {
        kAcceptedToStream = 0,
        kGolferNotReady = 1,
        kBusy = 2,
        kNeverWorn = 3,          // look-up only
        kAppliedAtOnce = 4,
        kNoSuchItem = 6,
        kNothingToStream = 7,    // look-up; a request then applies the item itself
        kNoSubNode = 8,          // look-up only: a part state has no geometry sub-node
        kGroupFull = 9,
    };
    static constexpr int32_t kSwapSlots = 5;
    static constexpr int32_t kMaxSelectors = 6;
    static constexpr int32_t kMaxGroup = 16;
    // Part-state pairs a look-up may change and puts back (the streamer serves at most 32 parts).
    static constexpr int32_t kSavedPairs = 32;

    static FECrAPLoader* GetInstance();
    FECrAPLoader();

    // Puts the item of (category, subcategory index, entry) on (on = 1) or takes it off (on = 0). With
    // `prefetchOnly` only the geometry is asked ahead (never, prefetching being off). Returns a Status.
    int32_t RequestPart(short category, long subIndex, long entry, unsigned char on, unsigned char prefetchOnly);
    // Appends the triple's linked record to the group, to be put on: 9 when the group is full, 6 with no
    // such item, else 0. The caller starts the group (state 6 at once, or 2 behind a fade) once it finds
    // the loader idle with a non-empty group.
    int32_t AddToRequestGroup(short category, long subIndex, long entry);
    // One step; the state after it, or 0 when the viewer's golfer is not ready (nothing is done then).
    int32_t Update();
    // The part states the item needs (set on the viewer golfer's body skin for the look-up); with
    // `restore` the skin's pairs are put back afterwards. Returns 0 (geometry to stream), 3, 7 or 8.
    int32_t LookupParts(FE_CrAP_Asset_t* record, unsigned char prefetchOnly, unsigned char on, unsigned char restore);
    // Looks up every group entry and asks the streamer for its geometry; the skin shows its old states
    // until the entries are applied.
    void SubmitCurrentRequest();
    // Closes the geometry streamer (the editor or the front end closing); the state is left as it is.
    void Cleanup();
    // The empty loader: idle, no item, no parts, selectors or group.
    void Reset();
    bool IsIdle() const { return state == kIdle; }

    // Fields, in order.
    int32_t state;
    int32_t assetId;
    int32_t subIndex;
    int32_t entry;
    int32_t part[kSwapSlots];
    int32_t partState[kSwapSlots];
    int32_t partSubState[kSwapSlots];
    int32_t selectorPart[kMaxSelectors];
    int32_t selectorState[kMaxSelectors];
    int32_t selectorSubState[kMaxSelectors];
    int32_t selectorCount;
    int16_t group[kMaxGroup];
    uint8_t groupOn[kMaxGroup];
    int32_t groupCount;
    uint8_t skipRemoveAnimation;
    // The body skin's selection pairs as they were before the look-ups of a request or a submit.
    SkinPart_StatePair savedPairs[kSavedPairs];
    int32_t savedCount;

private:
    void SavePairs();
    void RestorePairs();
    void ApplyEntry(int32_t index, bool on);
    void QueueRemoveAnimation(FE_CrAP_Asset_t* record);
    void BeginGroup(int32_t index, uint8_t on);
};

struct CrAPInfo_t;
// Asks the loader for the created golfer's equipped clubs (wear slots 45 to 51; empty slots and ids the
// catalogue lacks are skipped) as one group: 2 (busy) when the loader is not idle, else 0, the group
// started when it holds any club. Shared by every screen that shows the created golfer with its bag.
int32_t FE_RequestEquippedClubsLoad(const CrAPInfo_t* info);

// Front-end start (`open` set): the global hole-character files are streamed, then the preset tables and
// bone blends the created golfers do not need are freed. Front-end close: nothing is left to free.
void FE_BuildFantasyCharAssetTable(int32_t open);
// The number of equipment modifiers of kind 5 in use in the player's profile.
int32_t FE_CrAP_GetNumSpecialEquipmentMods(int32_t player);
