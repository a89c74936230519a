// The character module's stream clients: skeletal objects ('SKLO'), club sets ('CLB ') and prop skins
// ('PROP'), and the skeletal-object queries.
#include <algorithm>

#include "character/Character.h"
#include "character/Skin.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "game/GameManager.h"
#include "platform/base/Diag.h"

namespace {
char* Data(TStreamData* r) { return r && r->data ? reinterpret_cast<char*>(r->data.get()) : nullptr; }

bool SplitScreen() {
    GameManager* m = GameMgr();
    return m && m->GetGameData()->usingSplitScreen;
}
}  // namespace

void SkeletalObject_vStreamCallback(TStreamData* record) {
    if (!record) return;
    Character_ClearPendingHead();
    TCharacter* c = Character_LoadFromMemory(Data(record), record->dataSize, 0, static_cast<int32_t>(record->subId),
                                             0, 0, nullptr);
    if (c) {
        if (gsiNumCharacters >= 0 && gsiNumCharacters < 5) {
            c->liveIndex = gsiNumCharacters;
            gspCharacter[gsiNumCharacters++] = c;
            c->playerNumber = kSkeletalObjectPlayer;
            c->objectId = static_cast<int32_t>(record->subId);
        } else {
            // A character outside the list is never drawn, found or freed: it is not kept.
            Diag_Printf("character: skeletal object %u finds the live list full; freed", record->subId);
            Character_Free(c, 0);
        }
    } else {
        Diag_Printf("character: skeletal object %u refused", record->subId);
    }
    gGolfAllocator.Free(record, 0);
}

TCharacter* SkeletalObject_FindObject(int32_t id) {
    const int32_t n = std::clamp(gsiNumCharacters, 0, 5);
    for (int32_t i = 0; i < n; ++i) {
        TCharacter* c = gspCharacter[i];
        if (c && c->playerNumber == kSkeletalObjectPlayer && c->objectId == id) return c;
    }
    return nullptr;
}

void Clubs_vStreamCallback(TStreamData* record) {
    if (!record) return;
    if (!gpClubs[0]) {
        gpClubs[0] = Character_LoadClubsFromMemory(Data(record), record->dataSize);
        // Split-screen play gives each view its own set from the same chunk.
        gpClubs[1] = SplitScreen() ? Character_LoadClubsFromMemory(Data(record), record->dataSize) : nullptr;
    }
    gGolfAllocator.Free(record, 0);
}

void Clubs_vStreamCallbackFE(TStreamData* record) {
    if (!record) return;
    if (!gpClubs[0]) {
        gpClubs[0] = Character_LoadClubsFromMemory(Data(record), record->dataSize);
        gpClubs[1] = nullptr;
    }
    gGolfAllocator.Free(record, 0);
}

void PropObjects_vStreamCallback(TStreamData* record) {
    if (!record) return;
    // Held prop skins are released before the records are cleared.
    for (CharacterPropInfo_t& p : gsPropInfo) {
        Character_ReleaseSkin(p.skin);
        p = {nullptr, nullptr};
    }
    gnCurrentPropIndex = 0;
    char* data = Data(record);
    // INTERIM: the prop's texture block (character textures) is not kept; only the skins are made.
    // The prop file's body block: the skin image after the 48-byte header and the block head.
    const uint32_t size = record->dataSize;
    uint32_t n = 0;
    if (data && size >= 64) {
        const auto* b = reinterpret_cast<const uint8_t*>(data + 48);
        n = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    if (!data || size < 64 || n > size - 64 || n == 0) {
        Diag_Printf("character: prop file of %u bytes has no skin inside it; refused", size);
        gGolfAllocator.Free(record, 0);
        return;
    }
    const int32_t copies = std::clamp(GLOBALS_getNumberOfPlayers(), 0, 4);
    for (int32_t p = 0; p < copies; ++p) {
        TSkin* s = SKN_LoadFromMem(data + 64, n, 0, 0);
        if (!s) break;
        SKN_FreeRenderBuffers(s);
        gsPropInfo[p].skin = s;
    }
    gGolfAllocator.Free(record, 0);
}
