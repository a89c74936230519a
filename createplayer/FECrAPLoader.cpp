// The part loader, and the front end's create-a-player opening and special-equipment count.
#include "createplayer/FECrAPLoader.h"

#include <cstring>

#include "career/UserInfo.h"
#include "character/Character.h"
#include "character/SkinPart.h"
#include "createplayer/CrAPAnim.h"
#include "createplayer/CrAPApply.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FEGeoStreamer.h"
#include "createplayer/FEStream.h"
#include "createplayer/Preset.h"
#include "game/GamePlayerManager.h"
#include "platform/base/Diag.h"

namespace {

FE_sCharRenderMgr* Viewer() { return FE_gCharRenderMgr; }

// The viewer's golfer, when it is loaded and may be drawn.
TCharacter* ReadyGolfer() {
    // The slot can hold a character while its ready byte is 0, so the byte is tested first.
    // Everything that reaches the golfer through here then sees null and does nothing, exactly as
    // it does without a viewer.
    FE_sCharRenderMgr* m = Viewer();
    if (!m || !m->slot.ready) return nullptr;
    return m->slot.character;
}

TSkin* BodySkin() {
    TCharacter* g = ReadyGolfer();
    return g ? g->skins[0] : nullptr;
}

void SetChangeFlag(uint8_t on) {
    if (FE_CrAPDBHeader* h = FE_CrAPDB::gFE_CrAPDB) h->changeFlag = on;
}

// Without a viewer this answers false, so a state that waits for the fade goes on waiting. The
// limit is 0.1, not 0: an alpha of 0.05 already counts as faded out.
bool GolferFadedOut() {
    const FE_sCharRenderMgr* m = Viewer();
    return m && m->golferAlpha < 0.1f;
}

// The selection pair of a part: buffer 3 receives every change, whatever the apply switch says.
SkinPart_StatePair& Pair(TSkin* skin, int32_t part) { return skin->partStates[kStateBufferAll][part]; }

// Whether the sub-node has geometry in the stream file.
bool Streams(HWDataHeaderT* model, int32_t subNode) {
    const HWStreamChannelGroupT* g = HWModel_GetStreamChannelGroup(model, subNode);
    return g && g->streamed != 0;
}

}  // namespace

FECrAPLoader* FECrAPLoader::GetInstance() {
    static FECrAPLoader loader;
    return &loader;
}

FECrAPLoader::FECrAPLoader() {
    // Reset leaves the saved pairs alone, so they are cleared here, once. That also lets Reset run
    // at the end of a request without touching them.
    std::memset(savedPairs, 0, sizeof savedPairs);
    savedCount = 0;
    Reset();
}

void FECrAPLoader::Reset() {
    // In the item, part, selector and group arrays -1 means "none". Returning to idle is what lets
    // RequestPart accept the next item, so Update calls this only after the item has been applied
    // and the golfer shown again.
    state = kIdle;
    assetId = subIndex = entry = -1;
    for (int32_t i = 0; i < kSwapSlots; ++i) part[i] = partState[i] = partSubState[i] = -1;
    for (int32_t i = 0; i < kMaxSelectors; ++i) selectorPart[i] = selectorState[i] = selectorSubState[i] = -1;
    selectorCount = 0;
    for (int32_t i = 0; i < kMaxGroup; ++i) {
        group[i] = -1;
        groupOn[i] = 0;
    }
    groupCount = 0;
    skipRemoveAnimation = 0;
}

void FECrAPLoader::Cleanup() { FEGeoStreamer::Instance()->Close(1); }

// ---- the skin's pairs ------------------------------------------------------------------------------------

void FECrAPLoader::SavePairs() {
    // The count is zeroed before the early return, so that a RestorePairs after a failed save
    // writes nothing instead of putting back the pairs of an older look-up.
    savedCount = 0;
    TSkin* skin = BodySkin();
    if (!skin || !skin->partStates[kStateBufferAll]) return;
    const int32_t n = SkinPart_GetNumParts(skin);
    if (n > kSavedPairs)
        Diag_Printf("part loader: the golfer's body has %d parts; the selection of parts past %d is not put back "
                    "after a look-up", n, kSavedPairs);
    savedCount = n < kSavedPairs ? n : kSavedPairs;
    for (int32_t p = 0; p < savedCount; ++p) savedPairs[p] = Pair(skin, p);
}

void FECrAPLoader::RestorePairs() {
    TSkin* skin = BodySkin();
    if (!skin || !skin->partStates[kStateBufferAll]) return;
    const int32_t n = SkinPart_GetNumParts(skin);
    // Bounded by the saved count and by the skin's present part count, since the body skin is
    // fetched anew and need not be the one that was saved.
    for (int32_t p = 0; p < savedCount && p < n; ++p) Pair(skin, p) = savedPairs[p];
}

// ---- look-up ---------------------------------------------------------------------------------------------

int32_t FECrAPLoader::LookupParts(FE_CrAP_Asset_t* record, unsigned char prefetchOnly, unsigned char on,
                                  unsigned char restore) {
    // This return comes before the part arrays are cleared, so they still hold the previous item's
    // values. Callers must read them only after kAcceptedToStream.
    if (!record || record->wearSlot == -1) return kNeverWorn;
    TSkin* skin = BodySkin();
    HWDataHeaderT* model = SKN_Model(skin);
    for (int32_t i = 0; i < kSwapSlots; ++i) part[i] = partState[i] = partSubState[i] = -1;
    if (!skin || !model || !skin->partStates[kStateBufferAll]) return kNothingToStream;
    // The look-up sets the states on the selection buffer only, so that the drawn buffers never see them.
    const uint8_t applySwitch = SkinPart_IsApplyStateChangesEnabled();
    SkinPart_EnableApplyStateChanges(0);
    if (restore) SavePairs();
    const FE_CrAP_Asset_p item(record);
    int32_t result = kNothingToStream;
    for (int32_t i = 0; i < kSwapSlots && result != kNoSubNode; ++i) {
        const int32_t p = SkinPart_GetPartByHash(skin, item.getSwapPart(i));
        // Taking an item off means state 0 of each part it names; putting it on means the state
        // its swap node names. A part or state the body lacks gives -1, and the slot is skipped
        // without failing the item.
        const int32_t s = p < 0 ? -1 : on ? SkinPart_GetStateByHash(skin, p, item.getSwapNode(i)) : 0;
        part[i] = p;
        partState[i] = s;
        if (p < 0 || s < 0) continue;
        SkinPart_SetPartState(skin, p, s);
        // The sub-state is read back after the state is set, because the look-up does not choose
        // it: it is whatever the selection buffer now holds. The sub-node index needs all three
        // values.
        const int32_t sub = Pair(skin, p).sub;
        partSubState[i] = sub;
        const int32_t node = HWModel_GetSwapSubNodeIndex(model, p, s, sub);
        if (node < 0) {
            // Overrides an acceptance from an earlier slot, so nothing of this item is streamed.
            // It breaks rather than returns so that the pairs and the apply switch are still put
            // back below.
            result = kNoSubNode;
            break;
        }
        // The parts this state selects a sub-state of stream too, when their new sub-node has geometry.
        const int32_t selectors = SkinPart_GetNumSelectorsForState(skin, p, s);
        // The selector count is not reset here. SubmitCurrentRequest lets it run on from entry to
        // entry, so the six places are shared by the whole group.
        for (int32_t k = 0; k < selectors && selectorCount < kMaxSelectors; ++k) {
            int32_t target = -1, targetSub = -1;
            SkinPart_GetSelectorForState(skin, p, s, k, &target, &targetSub);
            if (target < 0) continue;
            SkinPart_SetPartSubState(skin, target, targetSub);
            // A selector gives only the sub-state. The target part keeps its own state, which has
            // to be read from the buffer to find the sub-node.
            const SkinPart_StatePair now = Pair(skin, target);
            const int32_t selectorNode = HWModel_GetSwapSubNodeIndex(model, target, now.state, now.sub);
            if (selectorNode < 0 || !Streams(model, selectorNode)) continue;
            selectorPart[selectorCount] = target;
            selectorState[selectorCount] = now.state;
            selectorSubState[selectorCount] = now.sub;
            ++selectorCount;
            result = kAcceptedToStream;
        }
        if (!Streams(model, node)) {
            // Clearing the part keeps SubmitCurrentRequest from asking for it, but the result
            // stays as it is. If this node has no geometry and one of its selectors does, the
            // answer is still 0 and only the selector's part is requested.
            part[i] = -1;
            continue;
        }
        result = kAcceptedToStream;
        if (prefetchOnly) FEGeoStreamer::Instance()->RequestPrefetch(p, s, sub);
    }
    if (restore) RestorePairs();
    // Puts back the value found on entry instead of plainly switching on, so a caller that had
    // state changes disabled keeps them disabled.
    SkinPart_EnableApplyStateChanges(applySwitch);
    return result;
}

// ---- requests --------------------------------------------------------------------------------------------

void FECrAPLoader::BeginGroup(int32_t index, uint8_t on) {
    groupCount = 1;
    group[0] = int16_t(index);
    groupOn[0] = on;
}

int32_t FECrAPLoader::RequestPart(short category, long subIndexIn, long entryIn, unsigned char on,
                                  unsigned char prefetchOnly) {
    if (!ReadyGolfer()) return kGolferNotReady;
    // With prefetching off, a prefetch request is answered as accepted although nothing is looked
    // up or queued, so callers need no special case.
    if (prefetchOnly && !(FEGeoStreamer::Instance()->mFlags & FEGeoStreamer::kFlagPrefetch)) return kAcceptedToStream;
    // Animations, logos and sliders have no geometry: they are applied at once, whatever `on` says.
    if (category == 13 || category == 17 || category == 18) {
        // This branch stands before the idle test, so these categories are applied even while
        // another item is streaming, and the loader's state does not change.
        SetChangeFlag(1);
        FE_CrAP_TurnOnPart(category, subIndexIn, entryIn, 1);
        return kAppliedAtOnce;
    }
    if (state != kIdle) return kBusy;
    FE_CrAPDB* db = FE_CrAPDBMgr();
    const bool forced = sForcedAssetID != -1;
    const long index = forced ? sForcedAssetID : FE_CrAP_GetLinkedAssetID(category, subIndexIn, entryIn);
    FE_CrAP_Asset_t* record = db ? db->GetAsset(index) : nullptr;
    int32_t result = kNoSuchItem;
    if (record) {
        assetId = int32_t(index);
        subIndex = int32_t(subIndexIn);
        entry = int32_t(entryIn);
        selectorCount = 0;
        // A trial run: the pairs are restored at once, and only the answer decides what happens
        // next. The look-up that really queues geometry is made by SubmitCurrentRequest, after the
        // golfer has faded out.
        result = LookupParts(record, prefetchOnly, on, 1);
    }
    if (result == kNothingToStream) {
        if (category == 4) {
            // The item waits for the golfer to fade out behind its remove animation.
            BeginGroup(int32_t(index), on);
            state = kFadeThenApply;
            QueueRemoveAnimation(record);
        } else if (on) {
            FE_CrAP_TurnOnPart(category, subIndexIn, entryIn, 1);
        } else {
            FE_CrAP_TurnOffPart(category, subIndexIn, entryIn);
        }
        return result;
    }
    if (result == kAcceptedToStream && !prefetchOnly) {
        BeginGroup(int32_t(index), on);
        // The trial look-up has filled selector places. They are freed here because the submit
        // looks the item up again and would otherwise append after them, using up the six places.
        selectorCount = 0;
        state = kAccepted;
        return result;
    }
    // The forced index is for the turn-on that applies this request; a request that applies nothing
    // must not leave it to a later, unrelated turn-on.
    if (forced) {
        Diag_Printf("part loader: the request for record %ld ended with %d; its forced index is dropped", index,
                    result);
        sForcedAssetID = -1;
    }
    return result;
}

int32_t FECrAPLoader::AddToRequestGroup(short category, long subIndexIn, long entryIn) {
    if (groupCount >= kMaxGroup) return kGroupFull;
    const long index = FE_CrAP_GetLinkedAssetID(category, subIndexIn, entryIn);
    FE_CrAPDB* db = FE_CrAPDBMgr();
    if (index < 0 || !db || !db->GetAsset(index)) return kNoSuchItem;
    // Only the group grows; the state is untouched, so Update does nothing with the entry until
    // the caller sets a starting state.
    group[groupCount] = int16_t(index);
    groupOn[groupCount] = 1;
    ++groupCount;
    return kAcceptedToStream;
}

void FECrAPLoader::SubmitCurrentRequest() {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    FEGeoStreamer* streamer = FEGeoStreamer::Instance();
    // The look-ups build on each other's states; the skin shows the old ones until the items are applied.
    SavePairs();
    for (int32_t g = 0; g < groupCount; ++g) {
        FE_CrAP_Asset_t* record = db ? db->GetAsset(group[g]) : nullptr;
        // Marks where this entry's selectors begin. If the first entry recorded two, the second
        // starts at 2 and asks only for its own, so none is requested twice.
        const int32_t firstSelector = selectorCount;
        const int32_t result = LookupParts(record, 0, groupOn[g], 0);
        if (result == kAcceptedToStream) {
            for (int32_t i = 0; i < kSwapSlots; ++i)
                if (part[i] >= 0 && partState[i] >= 0) streamer->RequestLoad(part[i], partState[i], partSubState[i]);
            for (int32_t k = firstSelector; k < selectorCount; ++k)
                streamer->RequestLoad(selectorPart[k], selectorState[k], selectorSubState[k]);
        } else if (result == kNothingToStream && groupCount == 1) {
            // The item must be applied to the golfer's real selection, so the look-up's changes
            // are undone first. Saving again afterwards makes the final RestorePairs keep the
            // applied item instead of reverting it.
            RestorePairs();
            ApplyEntry(group[g], groupOn[g]);
            SavePairs();
        }
    }
    RestorePairs();
}

void FECrAPLoader::ApplyEntry(int32_t index, bool on) {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    if (!db || !db->GetAsset(index)) return;
    short category = 0;
    long sub = -1, number = -1;
    // The group holds catalogue indices, while the turn-on and turn-off calls take a category,
    // subcategory and entry, so the index is translated back here.
    db->GetCategorySubcategoryAndEntryNumFromAssetID(index, &category, &sub, &number, true);
    if (on)
        FE_CrAP_TurnOnPart(category, sub, number, 1);
    else
        FE_CrAP_TurnOffPart(category, sub, number);
}

void FECrAPLoader::QueueRemoveAnimation(FE_CrAP_Asset_t* record) {
    FE_sCharRenderMgr* m = Viewer();
    if (!m || !record) return;
    char name[17];
    FE_CrAP_GetAssetAnimationName(record, name);
    unsigned char idle = 0;
    if (FE_CrAP_AnimNameAbsent(name)) {
        // The whole 17-byte buffer is zeroed because strncpy writes no terminator when the source
        // fills all 16 characters. If there is no idle clip either, the name stays empty.
        std::memset(name, 0, sizeof name);
        if (const char* n = FE_CrapGetIdleSKA(8)) std::strncpy(name, n, 16);
        idle = 1;
    }
    char transition[17], clip[17];
    FE_CrAP_GetAssetTransitionName(record, transition);
    FE_FemaleFallback(name, clip);
    m->animManager.QueueAnimation(clip, transition, FEAnimManager::kNow, FEAnimManager::kFade, idle, 1,
                                  FEAnimManager::kOnceHold);
}

// ---- the step --------------------------------------------------------------------------------------------

int32_t FECrAPLoader::Update() {
    // A single item goes through states 2, 3, 4, 5 and back to 1; a started group goes 6, 4, 5, 1;
    // an item with nothing to stream that waits for the fade goes 7, 1. Each call makes at most
    // one of these moves, so the loader has to be stepped every frame. While the golfer is not
    // ready, the geometry streamer is not stepped either.
    if (!ReadyGolfer()) return 0;
    switch (state) {
        case kAccepted:
            SetChangeFlag(0);
            if (!skipRemoveAnimation && groupCount > 0) QueueRemoveAnimation(FE_CrAPDBMgr()->GetAsset(group[0]));
            // The skip holds for one request only: it is used up here whether or not an animation
            // was queued.
            skipRemoveAnimation = 0;
            state = kFadingOut;
            break;
        case kFadingOut:
            if (GolferFadedOut()) {
                // The golfer is taken off display before any geometry is requested, and stays off
                // until kSettling ends, so the half-changed body is not shown.
                displayFEGolfer = 0;
                SubmitCurrentRequest();
                state = kStreaming;
            }
            break;
        case kStreaming:
            // Nothing queued or in flight (or the streamer failed): the geometry is all there is.
            if (FEGeoStreamer::Instance()->GetState() < FEGeoStreamer::kQueued) {
                for (int32_t g = 0; g < groupCount; ++g) ApplyEntry(group[g], groupOn[g]);
                state = kSettling;
            }
            break;
        case kSettling:
            // Applying an item can leave a texture swap running. Both the viewer's swap state and
            // the stream machine must be finished with it before the golfer is shown, or it could
            // appear with the old textures.
            if (FE_IsTextureSwapDone() && FE_StreamGetCurrentState() != FE_STREAM_SWAP_TEXTURES) {
                displayFEGolfer = 1;
                currentGolfer = 0;
                SetChangeFlag(1);
                Reset();
            }
            break;
        case kGroupStarted:
            // No remove animation is queued and the display flag is not cleared on this path,
            // unlike the one through kAccepted.
            SetChangeFlag(0);
            SubmitCurrentRequest();
            state = kStreaming;
            break;
        case kFadeThenApply:
            if (GolferFadedOut()) {
                displayFEGolfer = 0;
                // Nothing has to stream here, so the item is applied and the golfer shown again
                // within one call, without passing through kStreaming or kSettling.
                if (groupCount > 0) ApplyEntry(group[0], groupOn[0]);
                displayFEGolfer = 1;
                currentGolfer = 0;
                SetChangeFlag(1);
                Reset();
            }
            break;
        default:
            break;
    }
    // Stepped after the switch, so geometry requested in this call reaches the streamer at once,
    // and kStreaming first tests the streamer's state on the next call.
    FEGeoStreamer::Instance()->Update();
    return state;
}

// ---- the front end's opening and the special equipment ---------------------------------------------------

void FE_BuildFantasyCharAssetTable(int32_t open) {
    if (!open) return;  // the opening keeps nothing: what it streams is freed at once
    if (GamePlayerManager* players = GamePlayerMgr()) players->StreamGlobalHoleCharFiles();
    CrAP_FreePresets(true);
    CrAP_FreeBonesBlends();
}

int32_t FE_CrAP_GetNumSpecialEquipmentMods(int32_t player) {
    const UserInfo* profile = GetUserInfo(static_cast<unsigned char>(player));
    if (!profile) return 0;
    int32_t perKind[12] = {};
    int32_t n = profile->mNumTokens;
    // The count comes from the profile and bounds the reads below, so it is clamped to 0 and
    // kMaxTokens: -3 becomes 0, and anything too large becomes the array size.
    if (n < 0 || n > UserInfo::kMaxTokens) n = n < 0 ? 0 : UserInfo::kMaxTokens;
    for (int32_t i = 0; i < n; ++i) {
        // A token without an asset is not in use and is not counted. Tokens of kinds 5, 5 and 2,
        // the second with asset -1, give a result of 1.
        if (profile->mTokenAssets[i] == -1) continue;
        const int32_t kind = profile->mTokenKinds[i];
        if (kind >= 0 && kind < 12) ++perKind[kind];
    }
    return perKind[5];
}

int32_t FE_RequestEquippedClubsLoad(const CrAPInfo_t* info) {
    constexpr int32_t kFirstClubSlot = 45, kLastClubSlot = 51;
    FECrAPLoader* loader = FECrAPLoader::GetInstance();
    if (loader->state != FECrAPLoader::kIdle) return FECrAPLoader::kBusy;
    // Drops entries that were added but never started, so the group holds only the clubs.
    loader->groupCount = 0;
    FE_CrAPDB* db = FE_CrAPDBMgr();
    if (info != nullptr && db != nullptr) {
        for (int32_t slot = kFirstClubSlot; slot <= kLastClubSlot; ++slot) {
            const int32_t id = info->equipped[slot];
            if (id < 0 || db->GetAsset(long{id}) == nullptr) continue;
            short category = 0;
            long subIndex = -1, entry = -1;
            db->GetCategorySubcategoryAndEntryNumFromAssetID(id, &category, &subIndex, &entry, true);
            // The result can be ignored: the slots from 45 to 51 give at most seven entries, well
            // under the group's 16, and an item that is not found is simply left out.
            loader->AddToRequestGroup(category, subIndex, entry);
        }
    }
    // An empty group leaves the loader idle, yet the answer is still 0. A caller that must know
    // whether anything will stream has to look at the state.
    if (loader->groupCount > 0) loader->state = FECrAPLoader::kGroupStarted;
    return FECrAPLoader::kAcceptedToStream;
}
