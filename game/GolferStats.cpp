/*
 * Holds the golfer records in one static array, fills it from the global stream's "stat" chunk and
 * answers questions about single golfers. RegisterStreamClients has to run before that chunk
 * arrives, since StreamCallback is what copies it in; the static records start as zeros.
 */
#include "game/GolferStats.h"

#include <cstring>

#include "core/UStream.h"
#include "frontend/UICharacterSel.h"
#include "game/GameCoreLinks.h"
#include "game/GamePlayer.h"
#include "game/StreamClients.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"

GolferData_t GolferStats::sRoster[kNumGolfers];
GolferData_t* GolferStats::pGolferStats = GolferStats::sRoster;

namespace {
constexpr uint32_t kStatChunkId = FourCC("stat");
}  // namespace

// Clears the 17 appearance names; a record made outside static storage is cleared whole.
GolferData_t::GolferData_t() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
}

void GolferStats::RegisterStreamClients() {
    Stream_RegisterLoadChunkCallback(kStatChunkId, &StreamCallback, nullptr);
}
void GolferStats::UnRegisterStreamClients() {
    Stream_UnregisterLoadChunkCallback(kStatChunkId);
}

void GolferStats_RegisterStreamClients() {
    GolferStats::RegisterStreamClients();
}
void GolferStats_UnRegisterStreamClients() {
    GolferStats::UnRegisterStreamClients();
}

void GolferStats::StreamCallback(TStreamData* chunk) {
    if (!chunk) return;
    // A wrong size is only reported and the load still goes ahead: 29,760 bytes would fill records
    // 0-59 and leave the rest.
    if (chunk->dataSize != kRosterSize) {
        Diag_Printf("roster: 'stat' holds %u bytes, not %u; %s", chunk->dataSize, kRosterSize,
                    chunk->dataSize > kRosterSize ? "the rest is cut" : "the later records keep their data");
    }
    Stream_StreamLoadFixedSize(chunk, kRosterSize, sRoster);
}

GolferData_t* GolferStats::GetGolferStats(int32_t golfer) {
    if (golfer < 0 || golfer >= kNumGolfers) {
        Diag_Printf("roster: golfer %d is outside 0-68", golfer);
        return nullptr;
    }
    return &pGolferStats[golfer];
}

bool GolferStats::GetGolferAvailable(int32_t golfer) {
    // Numbers from 61 up, the created golfers among them, answer true before any record is read.
    if (Password_MasterUnlock() || gUICharacterSel.mQuickPlayAllGolfers != 0 || golfer >= 61) return true;
    if (golfer < 0 || golfer >= kNumGolfers) return false;
    if (Password_GolferUnlocked(golfer)) return true;
    return sRoster[golfer].availableFromStart != 0;
}

int32_t GolferStats::GetStatIndexFromModelID(int32_t model) {
    for (int32_t g = 0; g <= 64; ++g)
        if (sRoster[g].modelId == model) return g;
    return -1;
}

bool GolferStats::GolferUsesTee(PlayerNumber_t player) {
    // A number outside 0-3 has no golfer copy to read and counts as using a tee.
    if (player < 0 || player >= 4) return true;
    return GetGamePlayer(player)->golfer.teeSetting != kNoTeeSetting;
}

bool GolferStats::IsGolferNickNameValid(const char* name) {
    static constexpr const char* kRefused[] = {"NA", "1850", "1911", "1950", "1970"};
    if (!name) return false;
    // The match is exact, so "NA" is refused while "na" and an empty name pass.
    for (const char* r : kRefused)
        if (std::strcmp(name, r) == 0) return false;
    return true;
}

void GolferStats::CopyName(const char (&field)[32], char (&out)[33]) {
    // The field may hold 32 characters with no terminator; the 33rd byte of out ends the text
    // without losing one.
    std::memcpy(out, field, 32);
    out[32] = 0;
}
