// How the viewer's golfer reacts to an item tried on.
#include "createplayer/CrAPAnim.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "anim/SKALib.h"
#include "career/UserInfo.h"
#include "character/Character.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/CrAPVitals.h"
#include "createplayer/FECharRenderMgr.h"
#include "shot/CustomSwingInfo.h"

namespace {

using Q = FEAnimManager;

FE_sCharRenderMgr* Viewer() { return FE_gCharRenderMgr; }
TCharacter* Golfer() { return Viewer() ? Viewer()->slot.character : nullptr; }

bool ChangeFlag() {
    const FE_CrAPDBHeader* h = FE_CrAPDB::gFE_CrAPDB;
    return h && h->changeFlag;
}

// A symbol of the record cut to 16 characters into `out` (17 bytes); empty when it has none.
const char* Name16(uint16_t ref, char* out) {
    std::memset(out, 0, 17);
    if (ref == 0xFFFF) return out;
    if (const char* s = FE_CrAPDB::Symbol(ref)) std::strncpy(out, s, 16);
    return out;
}

bool Female() {
    const FE_sCharRenderMgr* m = Viewer();
    return m && m->slot.requestedModel == 24;
}

// The entry now playing: the head of a non-empty ring whose state is neither empty nor queued.
Q::Entry* PlayingEntry() {
    FE_sCharRenderMgr* m = Viewer();
    if (!m || m->animManager.count <= 0) return nullptr;
    Q::Entry& e = m->animManager.queue[((m->animManager.head % kFEQueueEntries) + kFEQueueEntries) % kFEQueueEntries];
    return e.state != Q::kEmpty && e.state != Q::kQueued ? &e : nullptr;
}

bool Loaded(const char* name) {
    FE_sCharRenderMgr* m = Viewer();
    if (!m || !name || !name[0]) return false;
    if (m->animManager.streamer.FindEntry(FEAnimStreamer::kMale, name) >= 0) return true;
    if (m->animManager.streamer.FindEntry(FEAnimStreamer::kFemale, name) >= 0) return true;
    const TCharacter* g = Golfer();
    return g && g->animLibrary && static_cast<const TSKALibrary*>(g->animLibrary)->FindAnimation(name);
}

// Queues `name` through the female fall-back.
void Queue(const char* name, const char* transition, Q::WhenToPlay when, Q::TransitionType type, unsigned char a,
           unsigned char b, Q::RepeatMode repeat) {
    FE_sCharRenderMgr* m = Viewer();
    if (!m) return;
    char clip[17];
    FE_FemaleFallback(name ? name : "", clip);
    m->animManager.QueueAnimation(clip, transition, when, type, a, b, repeat);
}

// The idle that follows an item's animation, when the viewer has one.
void QueueIdle(Q::WhenToPlay when, Q::TransitionType type) {
    if (const char* idle = FE_CrapGetIdleSKA(8)) {
        char name[17] = {};
        std::strncpy(name, idle, 16);
        Queue(name, nullptr, when, type, 1, 1, Q::kOnceHold);
    }
}

void SetShowFade(float fadeTime) {
    FE_sCharRenderMgr* m = Viewer();
    if (!m) return;
    m->showFade = fadeTime > 0.0f ? 1 : 0;
    m->showFadeTime = fadeTime > 0.0f ? fadeTime : 0.0f;
}

// The standard path: the item's animation, or the one already playing going on, then the idle.
// Returns whether the playing entry simply goes on.
bool StandardPath(const char* name, const char* transition) {
    FE_sCharRenderMgr* m = Viewer();
    if (!m) return false;
    if (FE_CrAP_IsAnimationAlreadyPlaying(name, transition)) {
        if (Q::Entry* e = PlayingEntry()) e->playCount = 0;
        return true;
    }
    const Q::Entry* playing = PlayingEntry();
    const bool soft = !playing || (!playing->idleAfter && (playing->transition < 3 || playing->transition > 5));
    Q::TransitionType type = soft ? Q::kCutSoft : Q::kFade;
    Q::WhenToPlay idleWhen = Q::kRepeatedly;
    unsigned char second = 1;
    if (FE_CrAP_AnimHasVariants(name)) {
        type = soft ? Q::kLeadInSoft : Q::kFadeLeadIn;
        idleWhen = Q::kAfter;
        second = 0;
    }
    Queue(name, transition, Q::kNow, type, 0, second, Q::kLoop);
    QueueIdle(idleWhen, Q::kCutSoft);
    return false;
}

UserInfo* Profile() { return GetCurrentUserInfo(); }

}  // namespace

bool FE_CrAP_AnimNameAbsent(const char* name) { return !name || !name[0] || name[0] == '0'; }

bool FE_CrAP_AnimNamesMatch(const char* a, const char* b) {
    const bool noA = FE_CrAP_AnimNameAbsent(a), noB = FE_CrAP_AnimNameAbsent(b);
    if (noA || noB) return noA && noB;
    return strcasecmp(a, b) == 0;
}

bool FE_CrAP_AnimHasVariants(const char* name) {
    if (!name || !name[0]) return false;
    char buf[33];
    std::snprintf(buf, sizeof buf, "%.30s_i", name);
    if (!Loaded(buf)) return false;
    std::snprintf(buf, sizeof buf, "%.32s", name);
    if (!Loaded(buf)) return false;
    std::snprintf(buf, sizeof buf, "%.30s_o", name);
    return Loaded(buf);
}

bool FE_CrAP_IsAnimationAlreadyPlaying(const char* name, const char* transition) {
    const FE_sCharRenderMgr* m = Viewer();
    const Q::Entry* e = PlayingEntry();
    if (!m || !e) return false;
    char entryName[17] = {};
    std::memcpy(entryName, e->name, 16);
    bool same = FE_CrAP_AnimNamesMatch(entryName, name);
    if (!same && Female() && name && name[0]) {
        char f[17] = {};
        std::strncpy(f, name, 16);
        f[0] = 'f';
        same = FE_CrAP_AnimNamesMatch(entryName, f);
    }
    char entryTransition[34] = {};
    std::memcpy(entryTransition, e->camera, 33);
    return same && m->idleCameraState == m->appliedCameraState && FE_CrAP_AnimNamesMatch(entryTransition, transition);
}

bool FE_CrAP_IsFadeOutCategory(long category, FE_CrAP_Asset_t* record) {
    if (category >= 26 && category <= 29 && record) {
        FE_CrAPDB* db = FE_CrAPDBMgr();
        const long sub = db->GetSubCategoryIndexForCategoryAndSubcategoryID(short(category), record->subCategory);
        short mapped = short(category);
        long mappedSub = sub;
        db->GetEraItemCategory(short(category), sub, &mapped, &mappedSub);
        category = mapped;
    }
    switch (category) {
        case 0: case 1: case 2: case 7: case 8: case 12: case 19: case 20: return true;
        default: return false;
    }
}

const char* FE_CrAP_GetAssetAnimationName(FE_CrAP_Asset_t* record, char* out) {
    std::memset(out, 0, 17);
    if (!record) return out;
    if (record->animationChoice == -1) return Name16(record->animation, out);
    TCharacter* g = Golfer();
    if (!g) return out;
    const int32_t previous = g->club;
    Character_SelectClub(g, 0);
    if (const char* n = FE_ChooseAnimationToPlay(g, record->animationChoice, 0, nullptr, -1)) std::strncpy(out, n, 16);
    Character_SelectClub(g, previous);
    return out;
}

const char* FE_CrAP_GetAssetTransitionName(FE_CrAP_Asset_t* record, char* out) {
    if (!record) {
        std::memset(out, 0, 17);
        return out;
    }
    return Name16(record->animation2, out);
}

void FE_CrAP_ShowAssetAnimation(FE_CrAP_Asset_t* record, float fadeTime, bool clubSwingQueued,
                                bool ballShown) {
    FE_sCharRenderMgr* m = Viewer();
    if (!m || !record || !ChangeFlag()) return;
    char name[17], transition[17];
    FE_CrAP_GetAssetAnimationName(record, name);
    Name16(record->animation2, transition);
    if (!FE_CrAP_AnimNameAbsent(name) && FE_CrAP_IsFadeOutCategory(record->category, record)) {
        SetShowFade(fadeTime);
        Queue(name, transition, clubSwingQueued ? Q::kAfter : Q::kNow, Q::kFade, 0, 0, Q::kOnceHold);
        QueueIdle(Q::kAfter, clubSwingQueued || ballShown ? Q::kCut : Q::kFade);
        return;
    }
    SetShowFade(fadeTime);
    if (StandardPath(name, transition)) m->skipIdleLoadCount = 1;
    if (m->lastCategory != record->category) m->targetTurn = 0.0f;
    m->lastCategory = record->category;
}

void sApplySlider(FE_CrAP_Asset_t* record) {
    FE_sCharRenderMgr* m = Viewer();
    if (!m || !record) return;
    SetShowFade(0.0f);
    if (m->lastSliderAsset != record->assetId) m->targetTurn = 0.0f;
    m->lastSliderAsset = record->assetId;
    if (!ChangeFlag()) return;
    char name[17], transition[17];
    FE_CrAP_GetAssetAnimationName(record, name);
    Name16(record->animation2, transition);
    StandardPath(name, transition);
    m->skipIdleLoadCount = 1;
}

void sTurnOnAnimation(FE_CrAP_Asset_t* record, int customCategory) {
    if (!record) return;
    UserInfo* profile = Profile();
    CrAPInfo_t* info = profile ? profile->GetCrAPInfo() : nullptr;
    CrASInfo_tS* swing = profile ? profile->GetCrASInfo() : nullptr;
    char name[17];
    Name16(record->swapNode[0], name);
    if (info && !FE_CrAP_IsCustomAnimationSelected(*info, customCategory, name))
        FE_CrAP_AddCustomAnimation(*info, customCategory, name);
    if (std::strcmp(name, "CRAS") == 0) {
        if (swing) swing->mode = 2;
    } else {
        char transition[17];
        Name16(record->animation2, transition);
        if (Viewer() && ChangeFlag() && !FE_CrAP_IsAnimationAlreadyPlaying(name, transition)) {
            Queue(name, transition, Q::kNow, Q::kFade, 0, 0, Q::kOnceHold);
            QueueIdle(Q::kAfter, Q::kFade);
        }
        if (customCategory == 2) {
            if (swing && swing->mode == 2) swing->mode = 1;
            for (int i = 1; i <= 3; ++i) {
                char part[17];
                Name16(record->swapNode[i], part);
                if (info) FE_CrAP_AddCustomAnimation(*info, 2 + i, part);
            }
        }
    }
    SetShowFade(0.0f);
}
