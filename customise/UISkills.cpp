/*
 * Runs the skill screen against the current user's profile: the profile holds levels and pool
 * counters, and the movie clips are redrawn from it after a change. Show prepares the visit's
 * records, then the movie's "refresh" command fills the fixed labels and icons and draws the first
 * state. Buttons and the pointer either move mRow through SetCurrentRow or change a level through
 * PointAlloc, and both end in SetData. mStartLevel and mGeneralSpent are indexed by row, while the
 * profile's arrays are indexed by attribute, so kRowAttribute has to translate between the two.
 */
#include "customise/UISkills.h"

#include <cstdio>
#include <string_view>

#include "audio/Gaud.h"
#include "career/EarningsInfo.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/Locale.h"
#include "createplayer/CrAPInfo.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldShop.h"
#include "frontend/FrontEndMovie.h"
#include "platform/base/Diag.h"

// Attributes 1, 2, 5 and 8 have no row here. The order is that of the screen, so the tables
// indexed by row, such as kEffectKeys and mStartLevel, must change together with it.
const int32_t UISkills::kRowAttribute[kRows] = {0, 4, 3, 9, 10, 6, 7, 11};
// Pool 0 is the general pool and takes the last column. kPoolLabels follows the same column order:
// column 2 shows pool 5 under the label "UI_endg_Spin".
const int32_t UISkills::kColumnPool[kPools] = {1, 2, 5, 4, 3, 0};

namespace {

constexpr int32_t kUp = 8, kDown = 4, kLeft = 1, kRight = 2, kTriangle = 16, kGrabFocus = 2048;
// Must equal UISkills::kLevels: a purchase made at level 9 fills the last entry of a mGeneralSpent
// row.
constexpr int32_t kMaxLevel = 10;
// Matches the icon clips i1 to i4 that RefreshEffectInfo fills.
constexpr int32_t kMaxTokensShown = 4;

const char* const kPoolLabels[UISkills::kPools] = {"UI_endg_Power",   "UI_endg_Accuracy",      "UI_endg_Spin",
                                                   "UI_endg_Putting", "UI_endg_Concentration", "UI_endg_General"};
// Indexed by row, not by attribute. The numbers in the keys skip 1, so row 1 uses
// "UI_Stat2Effect".
const char* const kEffectKeys[UISkills::kRows] = {"UI_Stat0Effect", "UI_Stat2Effect", "UI_Stat3Effect",
                                                  "UI_Stat4Effect", "UI_Stat5Effect", "UI_Stat6Effect",
                                                  "UI_Stat7Effect", "UI_Stat8Effect"};
const char* const kLevelEffectKeys[UISkills::kRows] = {"UI_Stat0LevelFX", "UI_Stat2LevelFX", "UI_Stat3LevelFX",
                                                       "UI_Stat4LevelFX", "UI_Stat5LevelFX", "UI_Stat6LevelFX",
                                                       "UI_Stat7LevelFX", "UI_Stat8LevelFX"};

// Null without a user manager or a current user; the helpers below then report level 0 and 0
// points.
UserInfo* Profile() { return USERMgr() != nullptr ? USERMgr()->GetCurrentUserInfo() : nullptr; }

// Null text is written as an empty string, so a field does not keep its earlier content.
void Text(const char* path, const char* text) {
    if (gFrontEndMovie != nullptr) gFrontEndMovie->SetText(path, text != nullptr ? text : "");
}
// Turns a clip to a labelled state frame and keeps it there: a clip left playing from a frame it newly
// reached runs on into the next state (a bar bought in this visit would show as held from the start).
void Play(const char* clip, const char* label) {
    if (gFrontEndMovie != nullptr) gFrontEndMovie->Call("gotoAndStop", clip, label);
}
void PlayRow(int32_t row, const char* label) {
    char clip[40];
    std::snprintf(clip, sizeof clip, "/skls/skls/fullclip/m%d", static_cast<int>(row));
    Play(clip, label);
}

// Points of a pool (the profile counts them in fives); 0 for a pool the profile does not have.
int32_t PoolPoints(const UserInfo* profile, int32_t pool) {
    // A stored count of 7 reads as 35 points.
    if (profile == nullptr || pool < 0 || pool >= UserInfo::kNumDevPoints) return 0;
    return 5 * static_cast<int32_t>(profile->mDevPoints[pool]);
}
// Stores a point total in fives, truncated; a total outside the counter's range is held at its ends.
void SetPoolPoints(UserInfo* profile, int32_t pool, int32_t points) {
    // A total that is not a multiple of five loses its remainder: 37 points are stored as 7 and
    // read back as 35.
    if (profile == nullptr || pool < 0 || pool >= UserInfo::kNumDevPoints) return;
    int32_t count = points / 5;
    if (count < 0) count = 0;
    if (count > 0xFFFF) count = 0xFFFF;
    profile->mDevPoints[pool] = static_cast<uint16_t>(count);
}

}  // namespace

UISkills::UISkills() = default;

int32_t UISkills::Level(const UserInfo* profile, int32_t attribute) {
    if (profile == nullptr || attribute < 0 || attribute >= UserInfo::kNumStats) return 0;
    return profile->mStatDisplay[attribute];
}

// Starts a fresh visit unless mResume is set. The records are ready before the base class shows
// the screen, and the highlight returns to row 0 in both cases.
void UISkills::Show() {
    mRow = 0;
    mChanged = 0;
    if (mResume == 0) {
        // In these records -1 means no purchase in this visit, 0 a level paid wholly from the
        // skill's own pool, and a positive number the share taken from the general pool.
        for (auto& row : mGeneralSpent)
            for (int32_t& spent : row) spent = -1;
        // This snapshot is the floor for lowering a skill and decides which bars SetData draws as
        // "locked".
        const UserInfo* profile = Profile();
        for (int32_t r = 0; r < kRows; ++r) mStartLevel[r] = static_cast<int8_t>(Level(profile, kRowAttribute[r]));
    } else {
        // mChanged was cleared above, so a resumed visit counts as changed even if no level moves
        // after this.
        mChanged = 1;
        if (gFrontEndMovie != nullptr) gFrontEndMovie->Call("ClearHelpText", "_root.iTbox", "");
    }
    // The request holds for one Show only; the next one starts a fresh visit unless mResume is set
    // again.
    mResume = 0;
    ZifScreenSubscriber::Show();
}

// Only "refresh" is handled here; any other command, and a null one, goes to the base class.
void UISkills::FSCommand(const char* command, const char* argument) {
    if (command == nullptr || std::string_view(command) != "refresh") {
        ZifScreenSubscriber::FSCommand(command, argument);
        return;
    }
    char path[64];
    char argumentText[64];
    for (int32_t r = 0; r < kRows; ++r) {
        const int32_t attribute = kRowAttribute[r];
        std::snprintf(path, sizeof path, "/skls/skls/fullclip/m%d/txt", static_cast<int>(r));
        Text(path, Locale_GetString(gFMTokenKindKeys[attribute]));
        // The argument joins the target clip and the movie to load with a comma: row 1 shows
        // attribute 4 and gives ".../m1/icon,si_04".
        std::snprintf(argumentText, sizeof argumentText, "/skls/skls/fullclip/m%d/icon,si_%02d", static_cast<int>(r),
                      static_cast<int>(attribute));
        if (gFrontEndMovie != nullptr) gFrontEndMovie->Command("game_loadMovie", argumentText);
    }
    for (int32_t c = 0; c < kPools; ++c) {
        std::snprintf(path, sizeof path, "/skls/skls/fullclip/n%d/txt", static_cast<int>(c));
        Text(path, Locale_GetString(kPoolLabels[c]));
    }
    SetData();
    HighlightPools();
    RefreshEffectInfo();
    PlayRow(mRow, "a");
    if (gFrontEndMovie != nullptr)
        gFrontEndMovie->Call("ShowControllerHelpText", "_root.iTbox", gUIFaceMold.mNewUser != 0 ? "next_adj_bck" : "adj_bck");
}

// Lights the general column and the column of the highlighted skill's pool, the two pools
// PointAlloc can draw on for that row. The other columns go idle.
void UISkills::HighlightPools() {
    const int32_t pool = UserInfo::GetAssociatedDevPtType(kRowAttribute[mRow]);
    char clip[40];
    for (int32_t c = 0; c < kPools; ++c) {
        std::snprintf(clip, sizeof clip, "/skls/skls/fullclip/n%d", static_cast<int>(c));
        Play(clip, kColumnPool[c] == 0 || kColumnPool[c] == pool ? "a" : "ia");
    }
}

// Returns 0 for a button the screen acts on and 1 for the rest.
int32_t UISkills::HandleInput(int32_t button) {
    switch (button) {
        case kUp: SetCurrentRow(mRow - 1); return 0;
        case kDown: SetCurrentRow(mRow + 1); return 0;
        case kLeft: PointAlloc(-1); return 0;
        case kRight: PointAlloc(+1); return 0;
        case kGrabFocus: SetCurrentMenuItemGetsAllFocus(true); return 0;
        case kTriangle: Hide(); return 0;
        default: return 1;
    }
}

int32_t UISkills::HandleMouseInput(float x, float y) {
    // The grid is 220 units high, so a row takes 27.5: y = 137 gives 8 * 55 / 220 = row 2. The
    // bottom edge itself gives 8, which SetCurrentRow clamps to row 7.
    if (x >= GRID_LEFT && x <= GRID_RIGHT && y >= GRID_TOP && y <= GRID_BOTTOM)
        SetCurrentRow(static_cast<int32_t>(8.0f * (y - GRID_TOP) / (GRID_BOTTOM - GRID_TOP)));
    return 0;
}

// Turns a horizontal drag into level changes. The first call, with both anchors at -1, only
// records where the drag starts; after that only x matters.
int32_t UISkills::LocalCurrentMenuItemHandleMouseInput(float x, float y) {
    const int32_t ix = static_cast<int32_t>(x);
    if (mSliderAnchorX == -1 && mSliderAnchorY == -1) {
        mSliderAnchorX = ix;
        mSliderAnchorY = static_cast<int32_t>(y);
        return 0;
    }
    int32_t amount = 0;
    // Movement of up to one step is ignored, and anything beyond it is rounded up to whole steps.
    // With the anchor at 100, x = 151 leaves a distance of 1 and an amount of 1, while x = 230
    // leaves 80 and gives 2. The anchor then moves to the pointer, so the same travel is not
    // counted twice.
    if (ix > mSliderAnchorX + pixel_to_adjustment) {
        const int32_t distance = ix - mSliderAnchorX - pixel_to_adjustment;
        amount = (distance + pixel_to_adjustment - 1) / pixel_to_adjustment;
        mSliderAnchorX = ix;
    } else if (ix < mSliderAnchorX - pixel_to_adjustment) {
        const int32_t distance = mSliderAnchorX - ix - pixel_to_adjustment;
        amount = -((distance + pixel_to_adjustment - 1) / pixel_to_adjustment);
        mSliderAnchorX = ix;
    }
    if (amount != 0) PointAlloc(amount);
    return 0;
}

// Out-of-range rows are clamped and play sound 2 instead of sound 0. Going up from row 0 therefore
// turns the row idle, clamps -1 to 0 and lights the same row again.
void UISkills::SetCurrentRow(int32_t row) {
    if (row == mRow) return;
    PlayRow(mRow, "ia");
    if (row < 0) {
        row = 0;
        Gaud_PlayUISound(2);
    } else if (row > kRows - 1) {
        row = kRows - 1;
        Gaud_PlayUISound(2);
    } else {
        Gaud_PlayUISound(0);
    }
    // mRow must change before the calls below, since they all read it to find the skill to show.
    mRow = row;
    HighlightPools();
    RefreshEffectInfo();
    PlayRow(mRow, "a");
    SetData();
}

// Moves the highlighted skill by one level per call, with the sign of amount choosing the
// direction. A refused change plays sound 2 and leaves pools and level as they were.
void UISkills::PointAlloc(int32_t amount) {
    UserInfo* profile = Profile();
    if (profile == nullptr) return;
    const int32_t attribute = kRowAttribute[mRow];
    const int32_t level = Level(profile, attribute);
    const int32_t pool = UserInfo::GetAssociatedDevPtType(attribute);
    // Pool 0 is refused as a skill's own pool, because the general points would then be counted
    // twice, once as own and once as general.
    if (level < 0 || level > kMaxLevel || pool < 1) {
        // A stored level outside 0-10 would read the cost table and the visit's records outside their rows.
        Diag_Printf("skills: skill %d holds level %d, outside 0-10; its points are not changed",
                    static_cast<int>(attribute), static_cast<int>(level));
        Gaud_PlayUISound(2);
        return;
    }
    if (level + amount > kMaxLevel || level + amount < 0) {
        Gaud_PlayUISound(2);
        return;
    }
    // Both totals are read before either pool is written, so the sums below work on the state
    // before the purchase or refund.
    const int32_t general = PoolPoints(profile, 0);
    const int32_t own = PoolPoints(profile, pool);
    int32_t newLevel = level;
    if (amount > 0) {
        // The table is indexed by the level being left, so going from 3 to 4 costs entry 3. A
        // refund reads the same entry as level - 1.
        const int32_t cost = EarningsInfo::GetAttributeLevelCost(level);
        int32_t fromGeneral = 0;
        if (cost <= own) {
            SetPoolPoints(profile, pool, own - cost);
            mGeneralSpent[mRow][level] = 0;
        } else if (cost <= own + general) {
            // The skill's own pool is emptied first. With a cost of 50, 30 own points and 40
            // general points, 20 come from the general pool, leaving 0 and 20, and the record
            // keeps 20 for a later refund.
            fromGeneral = cost - own;
            SetPoolPoints(profile, pool, 0);
            SetPoolPoints(profile, 0, general - fromGeneral);
            mGeneralSpent[mRow][level] = fromGeneral;
        } else {
            fromGeneral = -1;  // too few points: refused below
        }
        if (fromGeneral >= 0) {
            newLevel = level + 1;
            Gaud_PlayUISound(4);
            mChanged = 1;
        } else {
            Gaud_PlayUISound(2);
        }
    } else if (level > mStartLevel[mRow]) {
        Gaud_PlayUISound(4);
        // A level above the start was bought in this visit, so its record is set; a record that is not
        // (a visit resumed over a changed profile) counts as bought from the skill's own pool.
        const int32_t fromGeneral = mGeneralSpent[mRow][level - 1] > 0 ? mGeneralSpent[mRow][level - 1] : 0;
        const int32_t cost = EarningsInfo::GetAttributeLevelCost(level - 1);
        // Splits the refund as the purchase was split: a cost of 50 with 20 recorded gives 20 back
        // to the general pool and 30 to the skill's own.
        SetPoolPoints(profile, 0, general + fromGeneral);
        SetPoolPoints(profile, pool, own + cost - fromGeneral);
        newLevel = level - 1;
        mChanged = 1;
    } else {
        Gaud_PlayUISound(2);
    }
    // Also reached after a refusal, when newLevel still equals level. The golfer's two attribute
    // arrays hold ten times the level, so level 7 becomes 70 and the top value of 100 still fits
    // an int8_t.
    profile->mStatDisplay[attribute] = static_cast<int8_t>(newLevel);
    profile->mGolferData.displayAttr[attribute] = static_cast<int8_t>(newLevel * 10);
    profile->mGolferData.playingAttr[attribute] = static_cast<int8_t>(newLevel * 10);
    SetData();
}

// Redraws the pool numbers, the figures of the highlighted skill and the level bars from the
// profile. It keeps no copy, so it must run after each change of level, pool or row.
void UISkills::SetData() {
    const UserInfo* profile = Profile();
    char path[64];
    char number[16];
    for (int32_t c = 0; c < kPools; ++c) {
        std::snprintf(path, sizeof path, "/skls/skls/fullclip/n%d/num", static_cast<int>(c));
        std::snprintf(number, sizeof number, "%d", static_cast<int>(PoolPoints(profile, kColumnPool[c])));
        Text(path, number);
    }
    const int32_t attribute = kRowAttribute[mRow];
    const int32_t pool = UserInfo::GetAssociatedDevPtType(attribute);
    // What the player can spend on this skill: its own pool plus the general pool.
    std::snprintf(number, sizeof number, "%d", static_cast<int>(PoolPoints(profile, 0) + PoolPoints(profile, pool)));
    Text("/skls/skls/fullclip/txtPtTot", number);
    const int32_t level = Level(profile, attribute);
    // The top level has no next cost, so the cost table is not read for it.
    if (level >= kMaxLevel) {
        Text("/skls/skls/fullclip/txtPtNext", Locale_GetString("UI_SklMax"));
    } else {
        std::snprintf(number, sizeof number, "%d", static_cast<int>(EarningsInfo::GetAttributeLevelCost(level)));
        Text("/skls/skls/fullclip/txtPtNext", number);
    }
    for (int32_t r = 0; r < kRows; ++r) {
        const int32_t rowLevel = Level(profile, kRowAttribute[r]);
        for (int32_t b = 0; b < kLevels; ++b) {
            std::snprintf(path, sizeof path, "/skls/skls/fullclip/m%d/points/b%d", static_cast<int>(r), static_cast<int>(b));
            // With a start level of 3 and a current level of 5, bars 0-2 are "locked", 3-4 are
            // "on" and 5-9 are "off".
            Play(path, b >= rowLevel ? "off" : (b < mStartLevel[r] ? "locked" : "on"));
        }
    }
}

// Shows the highlighted skill's texts and adds up the tokens for its attribute over the worn
// items. Without a profile or golfer data the count stays 0.
void UISkills::RefreshEffectInfo() {
    Text("/skls/skls/fullclip/txtEffect", Locale_GetString(kEffectKeys[mRow]));
    Text("/skls/skls/fullclip/txtSpec", Locale_GetString(kLevelEffectKeys[mRow]));
    const int32_t attribute = kRowAttribute[mRow];
    int32_t tokens = 0;
    const UserInfo* profile = Profile();
    const CrAPInfo_t* crap = profile != nullptr ? profile->GetCrAPInfo() : nullptr;
    if (crap != nullptr) {
        for (int32_t slot = 0; slot < CrAPInfo_t::kNumWearSlots; ++slot) {
            const int32_t asset = crap->equipped[slot];
            // A negative asset id marks a slot with nothing worn.
            if (asset < 0) continue;
            int counts[UserInfo::kNumTokenKinds];
            profile->GetAssetTokenReport(asset, counts);
            tokens += counts[attribute];
        }
    }
    // Capped before use, because the count picks the text "UI_StatEquipAdd0" to 4 as well as the
    // icons.
    if (tokens > kMaxTokensShown) tokens = kMaxTokensShown;
    Text("/skls/skls/fullclip/txtEqpAdd", Locale_GetStringIndexed("UI_StatEquipAdd0", tokens));
    char argument[64];
    // All four icon clips are loaded each time, so icons of the previous row do not stay behind.
    // Two tokens of attribute 4 load bi_04 into i1 and i2 and bi_none into i3 and i4.
    for (int32_t i = 1; i <= kMaxTokensShown; ++i) {
        if (i <= tokens)
            std::snprintf(argument, sizeof argument, "/skls/skls/fullclip/i%d,bi_%02d", static_cast<int>(i),
                          static_cast<int>(attribute));
        else
            std::snprintf(argument, sizeof argument, "/skls/skls/fullclip/i%d,bi_none", static_cast<int>(i));
        if (gFrontEndMovie != nullptr) gFrontEndMovie->Command("game_loadMovie", argument);
    }
}
