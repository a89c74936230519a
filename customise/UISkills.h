// The skill-point screen ('skls'): the created golfer's eight skills as rows of ten level bars, the six
// development-point pools as columns, and the effect texts and worn bonus tokens of the highlighted skill.
// Raising a level takes its cost from the skill's pool and, when that is short, from the general pool;
// lowering a level bought in this visit gives the points back to the pools they came from. Levels the
// golfer had when the visit began cannot be lowered.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

class UserInfo;

class UISkills : public ZifScreenSubscriber {
public:
    static constexpr int32_t kRows = 8;
    static constexpr int32_t kLevels = 10;
    static constexpr int32_t kPools = 6;
    // The pointer grid (movie units) and the pointer drag step (pixels).
    static constexpr float GRID_LEFT = 210.0f;
    static constexpr float GRID_RIGHT = 485.0f;
    static constexpr float GRID_TOP = 82.0f;
    static constexpr float GRID_BOTTOM = 302.0f;
    static constexpr int32_t pixel_to_adjustment = 50;
    // The attribute each row shows, and the pool each pool column shows.
    static const int32_t kRowAttribute[kRows];
    static const int32_t kColumnPool[kPools];

    UISkills();
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float x, float y) override;
    int32_t LocalCurrentMenuItemHandleMouseInput(float x, float y) override;
    uint32_t GetSignature() override { return ZifSignature("skls"); }
    void FSCommand(const char* command, const char* argument) override;
    void Show() override;
    void Init() { ZifScreenSubscriber::Init(); }
    void Close() { ZifScreenSubscriber::Close(); }

    void SetCurrentRow(int32_t row);
    void PointAlloc(int32_t amount);
    void SetData();
    void RefreshEffectInfo();

    uint8_t mResume = 0;   // the editor's: the next Show keeps this visit's records
    uint8_t mChanged = 0;  // a level changed in this visit
    int32_t mRow = 0;
    int32_t mGeneralSpent[kRows][kLevels] = {};  // general points used to buy each level in this visit
    int8_t mStartLevel[kRows] = {};

private:
    // The skill level of an attribute in the profile, or 0 without one.
    static int32_t Level(const UserInfo* profile, int32_t attribute);
    // The pool columns lit for the highlighted row: its own pool and the general pool.
    void HighlightPools();
};
extern UISkills gUISkills;
