#include "hud/UI_Obj.h"

#include "game/GamePlayer.h"
#include "platform/base/FourCC.h"
#include "ui/UIModule.h"
#include "uiruntime/ZifFontFusion.h"
#include "uiruntime/ZifStreamSupport.h"

// INTERIM: the course display rows ("CD_P", "CD_S") come with the course-select screen; they go first
// in this table.
const UIStreamClient kUIStreamClients[] = {
    {"zfxf", &ZifParseResource, &ZifCheckResource},
    {"fuse", &FontFusion_ParseResource, &FontFusion_CheckResource},
};
const int32_t kNumUIStreamClients = static_cast<int32_t>(sizeof kUIStreamClients / sizeof kUIStreamClients[0]);

void UI_RegisterStreamClients() {
    if (UI_CreateLoaderInstance() == nullptr) return;
    for (const UIStreamClient& c : kUIStreamClients)
        Stream_RegisterLoadChunkCallback(FourCC(c.tag[0], c.tag[1], c.tag[2], c.tag[3]), c.parse, c.check);
}

int32_t NumLocalHumanControllersInUse() {
    bool seen[10] = {};
    int32_t n = 0;
    const int32_t players = GetGamePlayerCount();
    for (PlayerNumber_t p = 0; p < players && p < 4; ++p) {
        const PlayerCtrl_t c = GetGamePlayerCoreShotInfo(p)->controller;
        if (c < 0 || c > 9 || seen[c] || !PLR_IsLocalHumanController(c)) continue;
        seen[c] = true;
        ++n;
    }
    return n;
}
