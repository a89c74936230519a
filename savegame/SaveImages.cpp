#include "savegame/SaveImages.h"

#include <cmath>
#include <cstring>
#include <new>

#include "career/GameModeDriver.h"
#include "career/UserInfoImage.h"
#include "career/UserManager.h"
#include "platform/base/Diag.h"

uint32_t MC_GetImageWord(const uint8_t* image, uint32_t offset) { return LoadBig<uint32_t>(image + offset); }
void MC_SetImageWord(uint8_t* image, uint32_t offset, uint32_t value) { StoreBig<uint32_t>(image + offset, value); }

// ---- Settings ----------------------------------------------------------------------------------------------

bool MC_ReadSettingsOptions(const uint8_t* image, GAME_OPTIONS_t* out) {
    GAME_OPTIONS_t o;
    GAME_OPTIONS_Deserialise(&o, image + kMCSettingsOptions);
    const char* bad = nullptr;
    const uint8_t volumes[4] = {o.sfxVolume, o.musicVolume, o.otherVolume, o.commentaryVolume};
    for (uint8_t v : volumes)
        if (static_cast<int8_t>(v) < 0 || v > 5) bad = "a volume level";
    auto style = [&](int32_t s, const char* what) {
        if (s < 0 || s > 3) bad = what;
    };
    style(o.swingStyle, "the swing style");
    style(o.puttStyle, "the putt style");
    for (int p = 0; p < 4; ++p) {
        style(o.playerSwingStyle[p], "a player's swing style");
        style(o.playerPuttStyle[p], "a player's putt style");
    }
    for (int8_t s : o.masterSliders)
        if (s < 0 || s > 4) bad = "a master slider";
    const float fractions[5] = {o.windStrength, o.greenSpeed, o.greenHardness, o.fairwaySpeed, o.roughLength};
    for (float f : fractions)
        if (!(f >= 0.0f && f <= 1.0f)) bad = "a fraction";  // NaN fails both tests
    if (bad) {
        Diag_Printf("save: the settings file's options are refused: %s is out of range", bad);
        return false;
    }
    if (out) *out = o;
    return true;
}

bool MC_CheckSettingsLastUser(const uint8_t* image) {
    if (!(MC_GetImageWord(image, kMCSettingsFlags) & MC_SETTINGS_LAST_USER)) return true;
    const int32_t file = static_cast<int32_t>(MC_GetImageWord(image, kMCSettingsLastUser));
    const int32_t record = static_cast<int32_t>(MC_GetImageWord(image, kMCSettingsRecordIndex));
    if (file < 0 || file > 3 || record != 0) {
        Diag_Printf("save: the settings file names profile file %d, record %d; refused", file, record);
        return false;
    }
    return true;
}

// ---- Profile ---------------------------------------------------------------------------------------------

namespace {

struct PointerWord {
    uint32_t at, target;
};
constexpr PointerWord kPointerWords[] = {
    {0x15240, kMCUserSeason},    {0x150A8, kMCUserExtended},     {0x14400, kMCUserCrAS},
    {0x14404, kMCUserCrAP},      {0x1664C, kMCUserLogo},         {kMCUserExtraPointer, kMCUserLogo},
    {0x0A6E4, kMCUserTourBlock}, {0x0A6E8, kMCUserRealTimeAwards}, {0x0A7A8, kMCUserSponsorships},
};

struct BlockPlace {
    UserInfoBlock block;
    uint32_t offset;
};
// The order in which blocks are written and read: the base object first, then what hangs off it.
constexpr BlockPlace kBlocks[] = {
    {UserInfoBlock::Base, kMCUserBase},
    {UserInfoBlock::Extended, kMCUserExtended},
    {UserInfoBlock::TourBlock, kMCUserTourBlock},
    {UserInfoBlock::RealTimeAwards, kMCUserRealTimeAwards},
    {UserInfoBlock::Sponsorships, kMCUserSponsorships},
    {UserInfoBlock::Logo, kMCUserLogo},
    {UserInfoBlock::CrAPInfo, kMCUserCrAP},
    {UserInfoBlock::CrASInfo, kMCUserCrAS},
};

}  // namespace

void MC_PrepareUserImage(uint8_t* image) {
    // The words hold the buffer's 32-bit address plus the target; readers never use them as addresses.
    const uintptr_t address = reinterpret_cast<uintptr_t>(image);
    const uint32_t base = address <= 0xFFFFFFFFu ? static_cast<uint32_t>(address) : 0;
    MC_SetImageWord(image, kMCUserBase + 4, 0);
    for (const PointerWord& w : kPointerWords) MC_SetImageWord(image, w.at, base + w.target);
}

void MC_WriteUserBlocks(const UserInfo& user, uint8_t* image) {
    for (const BlockPlace& b : kBlocks) UserInfoImage_Write(user, b.block, image + b.offset);
    MC_PrepareUserImage(image);  // the blocks carry their pointer words as 0
}

bool MC_ReadUserBlocks(UserInfo& user, const uint8_t* image) {
    for (const BlockPlace& b : kBlocks)
        if (!UserInfoImage_Read(user, b.block, image + b.offset)) return false;
    return true;
}

void MC_GetUserImageName(const uint8_t* image, char out[33]) {
    std::memcpy(out, image + kMCUserName, 32);
    out[32] = 0;
    out[strnlen(out, 32)] = 0;
}

// ---- Snapshot ----------------------------------------------------------------------------------------------

bool MC_IsSnapshotValid(const uint8_t* s) {
    return static_cast<int8_t>(s[kMidRoundHole]) >= 1 && static_cast<int32_t>(MC_GetImageWord(s, kMidRoundMode)) != -1;
}

void MC_EmptySnapshot(uint8_t* s) {
    s[kMidRoundHole] = 0;
    MC_SetImageWord(s, kMidRoundMode, 0xFFFFFFFFu);
}

bool MC_SanitiseSnapshot(uint8_t* s) {
    if (!MC_IsSnapshotValid(s)) return false;
    const int32_t slot = static_cast<int32_t>(MC_GetImageWord(s, kMidRoundSlot));
    const int32_t driver = static_cast<int32_t>(MC_GetImageWord(s, kMidRoundDriver));
    const bool knownDriver = driver >= GM_DRIVER_TOUR && driver <= GM_DRIVER_NONE && driver != 4;
    const char* bad = nullptr;
    if (s[kMidRoundPlayers] > 4) bad = "more than 4 players";
    else if (static_cast<int8_t>(s[kMidRoundHole]) > 18) bad = "a hole above 18";
    else if (slot < 0 || slot > 3) bad = "a user slot outside 0 to 3";
    else if (!knownDriver) bad = "an unknown driver type";
    if (!bad) return false;
    Diag_Printf("save: the stored round in progress has %s; it is dropped", bad);
    MC_EmptySnapshot(s);
    return true;
}

UserInfo* MC_ScratchUserInfo() {
    // The profile and its blocks live in the program's own data: their 32-bit pointer fields need
    // addresses below 4 GiB, which the executable's data has and a host heap need not.
    struct Blocks {
        UserInfoExtended extended;
        UserInfoTourBlock tour;
        UserInfoRealTimeAwards realTime;
        UserInfoSponsorships sponsorships;
        CrAPInfo_t crap;
        CrAPLogoBlock_t logo;
        CrASInfo_tS cras;
        SeasonInfo season;
    };
    alignas(UserInfo) static uint8_t storage[sizeof(UserInfo)];
    static Blocks blocks;
    static UserInfo* const scratch = [] {
        UserInfo* u = new (storage) UserInfo(0);
        u->mCrASInfo = &blocks.cras;
        u->mCrAPInfo = &blocks.crap;
        blocks.crap.logo = &blocks.logo;
        u->mExtended = &blocks.extended;
        blocks.extended.mTourBlock = &blocks.tour;
        blocks.extended.mRealTimeEventAwards = &blocks.realTime;
        blocks.extended.mSponsorships = &blocks.sponsorships;
        blocks.season.SetRecord(&blocks.tour.mSeason);
        u->mSeasonInfo = &blocks.season;
        return u;
    }();
    return scratch;
}
