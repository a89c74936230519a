// Reads back what game code queued for the in-round screens (hud/GUI.h).
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "game/GameState.h"
#include "hud/GUI.h"

struct QueuedUIMessage {
    int32_t message, a, b, c;
    bool operator==(const QueuedUIMessage& o) const {
        return std::tie(message, a, b, c) == std::tie(o.message, o.a, o.b, o.c);
    }
};

// Every queued message, kind by kind (0-30; kind 17 as one entry while the tied flag is set; the
// end-of-hole and end-of-game queues in their own order), oldest first within a kind; every queue is
// emptied.
inline std::vector<QueuedUIMessage> TakeQueuedUIMessages() {
    std::vector<QueuedUIMessage> out;
    for (int32_t k = 0; k <= 30; ++k) {
        int32_t* count = nullptr;
        GUI_QueEntry_t* q = GUI_QueueOfKind(k, &count, nullptr);
        if (q != nullptr) {
            for (int32_t i = 0; i < *count; ++i) out.push_back({k, q[i].a, q[i].b, q[i].c});
            *count = 0;
        } else if (k == 17 && tiedQue != 0) {
            out.push_back({17, 0, 0, 0});
            tiedQue = 0;
        } else if (k == 21) {
            for (int32_t i = 0; i < g_GuiNumEndHoleMessagesQueued; ++i) {
                const GUI_EndQueEntry_t& e = g_GuiEndHoleMessageQueue[i];
                out.push_back({e.kind, e.a, e.b, e.c});
            }
            g_GuiNumEndHoleMessagesQueued = 0;
        } else if (k == 18) {
            for (int32_t i = 0; i < g_GuiNumEndGameMessagesQueued; ++i) {
                const GUI_EndQueEntry_t& e = g_GuiEndGameMessageQueue[i];
                out.push_back({e.kind, e.a, e.b, e.c});
            }
            g_GuiNumEndGameMessagesQueued = 0;
        }
    }
    return out;
}

// The last of TakeQueuedUIMessages (message -1 when nothing was queued); every queue is emptied.
inline QueuedUIMessage TakeLastQueuedUIMessage() {
    const std::vector<QueuedUIMessage> all = TakeQueuedUIMessages();
    return all.empty() ? QueuedUIMessage{-1, 0, 0, 0} : all.back();
}
