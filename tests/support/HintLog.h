// Follows the hints the game sends to the HUD ("mhud") through the hint watcher: each is kept with its
// arguments read as the HUD reads them (a value word or the value it points at), so a test sees what the
// HUD would be told even where no HUD screen is registered. One log follows at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "hud/UIHud.h"

class HintLog {
public:
    struct Hint {
        int32_t hint, a;
        float b;
        int32_t c;
    };

    HintLog() {
        sCurrent = this;
        gHintWatcher = &Watch;
    }
    ~HintLog() {
        if (sCurrent == this) {
            sCurrent = nullptr;
            gHintWatcher = nullptr;
        }
    }
    HintLog(const HintLog&) = delete;
    HintLog& operator=(const HintLog&) = delete;

    // The hints of a number, in order.
    std::vector<Hint> Of(int32_t hint) const {
        std::vector<Hint> out;
        for (const Hint& h : hints)
            if (h.hint == hint) out.push_back(h);
        return out;
    }
    // The numbers of every hint, in order.
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> out;
        for (const Hint& h : hints) out.push_back(h.hint);
        return out;
    }
    const Hint* Last() const { return hints.empty() ? nullptr : &hints.back(); }

    std::vector<Hint> hints;

private:
    static int32_t Word(void* a) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(a)); }
    static int32_t IntAt(void* a) { return a != nullptr ? *static_cast<int32_t*>(a) : 0; }
    static float FloatAt(void* a) { return a != nullptr ? *static_cast<float*>(a) : 0.0f; }
    static void Watch(const char* signature, unsigned long id, void* a1, void* a2, void* a3, void*, void*) {
        if (sCurrent == nullptr || signature == nullptr) return;
        Hint h{static_cast<int32_t>(id), 0, 0.0f, 0};
        switch (id) {
        case 234:  // *int mode; *int text number in mode 1 (a text in mode 5)
            h.a = IntAt(a1);
            if (h.a != 5) h.b = static_cast<float>(IntAt(a2));
            break;
        case 238:  // *int x, *int y
            h.a = IntAt(a1);
            h.c = IntAt(a2);
            break;
        case 242:  // *int kind, *float value, *int player + 1
            h.a = IntAt(a1);
            h.b = FloatAt(a2);
            h.c = IntAt(a3);
            break;
        case 235:
        case 249:  // a value and *int player
            h.a = Word(a1);
            h.c = IntAt(a2);
            break;
        default:
            h.a = Word(a1);
            break;
        }
        sCurrent->hints.push_back(h);
    }
    static inline HintLog* sCurrent = nullptr;
};
