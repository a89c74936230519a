#include "ui/LoadingScreen.h"

#include <cstdio>
#include <cstring>

#include "career/GameModeDriver.h"
#include "career/GameModeDriverRTE.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "core/Misc.h"
#include "game/GameManager.h"
#include "platform/base/Diag.h"
#include "frontend/UICursor.h"
#include "ui/UIMenuCirc.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifStreamSupport.h"

SpecificLoadingScreen kSpecificLoadingScreens[4] = {{19, false}, {14, false}, {35, false}, {21, false}};

namespace {

constexpr int32_t kModeFrontEndRun = 3;
constexpr int32_t kModeTypeTutorial = 11;
constexpr int32_t kSwaps = 60;
constexpr int32_t kFirstReleasedSlot = 8, kLastReleasedSlot = 15;

// The event kind of the real-time event under way: the first word of its record, or -1 when no
// real-time driver runs or it has no record for its event.
int32_t RealTimeEventKind() {
    GameModeDriverManager* manager = GMDriverMgr();
    GameModeDriver* driver = manager != nullptr ? manager->GetGameModeDriver() : nullptr;
    void* found = nullptr;
    if (driver == nullptr || !driver->QueryInterface(GM_DRIVER_RTE, found) || found == nullptr) return -1;
    auto* rte = static_cast<GameModeDriverRTE*>(found);
    const RTECalendarEntry* entry = rte->GetEventData(rte->m_currentEvent);
    if (entry == nullptr) return -1;
    int32_t kind = 0;
    std::memcpy(&kind, entry, sizeof kind);
    return kind;
}

// The pictures whose art has English text: French text shows another picture in their place.
int32_t FrenchPicture(int32_t picture, bool frontEnd) {
    if (!frontEnd && (picture == 28 || picture == 13)) picture = 30;
    switch (picture) {
        case 2: return 33;
        case 23: return 31;
        case 24: return 34;
        case 28: return 32;
        default: return picture;
    }
}

}  // namespace

void LoadingScreen::Shuffle(uint32_t modulus) {
    // The first shuffle draws from 1..29 so entry 0 stays put: the first picture after start-up is 1.
    const uint32_t offset = modulus == kDeckSize - 1 ? 1u : 0u;
    for (int32_t n = 0; n < kSwaps; ++n) {
        const uint32_t a = Misc_RandFunc(RANDOM_COSMETIC) % modulus + offset;
        const uint32_t b = Misc_RandFunc(RANDOM_COSMETIC) % modulus + offset;
        if (a == b) continue;
        const int8_t t = deck[a];
        deck[a] = deck[b];
        deck[b] = t;
    }
}

void LoadingScreen::ShowLoadingScreen(eLoadingScreenToShow kind) {
    gUICursor.Hide();
    if (visible) return;
    visible = true;

    const bool frontEnd = gg.mode == kModeFrontEndRun;
    if (frontEnd && ZIF::gZifStreamSupport != nullptr) {
        ZifStreamSupport* streams = ZIF::gZifStreamSupport;
        if (gUIMenuCirc.mDepth > 1) streams->ReleaseSwfName("mainmenu");
        streams->ReleaseSwfName("menuc");
        streams->ReleaseSwfName("proshopmenu");
        streams->ReleaseSwfName("virtualkeyboard");
        for (int32_t slot = kFirstReleasedSlot; slot <= kLastReleasedSlot; ++slot) streams->ReleaseSlot(slot, nullptr);
    }

    if (position == -1) {
        for (int32_t i = 0; i < kDeckSize; ++i) deck[i] = static_cast<int8_t>(i + 1);
        Shuffle(kDeckSize - 1);
        position = 0;
    }
    int32_t picture = deck[position];
    if (++position >= kDeckSize) {
        // Reshuffled as soon as the last entry is taken, so the deck is ready for the next call.
        Shuffle(kDeckSize);
        position = 0;
    }

    switch (RealTimeEventKind()) {
        case 6: picture = 17; break;
        case 4: picture = 16; break;
        case 7: picture = 15; break;
        default: break;
    }
    if (kind != -1) {
        for (SpecificLoadingScreen& s : kSpecificLoadingScreens) {
            if (s.picture != kind || s.shown) continue;
            s.shown = true;
            picture = kind;
            break;
        }
    }
    if (GameMgr()->DEPRECATED_GetGameModeID() == kModeTypeTutorial) picture = 5;
    if (Locale_GetLanguage() == 1) picture = FrenchPicture(picture, frontEnd);

    char text[5];
    std::snprintf(text, sizeof text, "%03d", static_cast<int>(picture));
    Diag_Verbose("loading picture %s", text);
    ZifCallFunction("ShowLoadScreen", nullptr, "_root", 1, text);
}

void UI_ComponentManager::ShowLoadingScreen(eLoadingScreenToShow kind) { gLoadingSCreen.ShowLoadingScreen(kind); }

bool UI_ComponentManager::LoadingScreenIsVisible() { return gLoadingSCreen.visible; }
