// The club bag screen ('nbag'): a grid of eleven rows in which five rows choose the owned club set of
// each club type and the other six tick the 26 clubs the created golfer carries. At most 14 clubs fit in
// the bag; clubs 13, 21 and 25 are always carried, and the last carried club of the driver group (clubs
// 0 to 5) cannot be taken out.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

class UIInTheBag : public ZifScreenSubscriber {
public:
    static constexpr int32_t kRows = 11;
    static constexpr int32_t kClubTypes = 5;
    static constexpr int32_t kClubs = 26;
    static constexpr int32_t kMaxClubs = 14;
    // The catalogue category of club sets; club type t is its subcategory index t + 1.
    static constexpr int16_t kClubSetCategory = 12;
    // The wear slot of the created golfer that holds club type t's chosen set is kFirstClubSetSlot + t.
    static constexpr int32_t kFirstClubSetSlot = 45;
    static const int32_t kItemsPerRow[kRows];

    UIInTheBag();
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float, float) override { return 2; }
    uint32_t GetSignature() override { return ZifSignature("nbag"); }
    void Show() override;
    // Installs the "go" variable the movie writes once it is ready.
    void Init();
    void Close() { ZifScreenSubscriber::Close(); }

    static void NotifyGo_func(IZifSubscriber* subscriber);
    void NotifyGo();
    void ToggleSelectedState(int32_t column, int32_t row);
    // True when the entry was inside the type's owned list (it is clamped into it otherwise).
    bool SelectClubSet(int32_t type, int32_t entry);
    static bool RowIsClubSetSelector(int32_t row, int32_t* type);
    // The club of a cell, or -1 for a selector row or a cell outside the grid.
    static int32_t ClubOfCell(int32_t column, int32_t row);
    // Whether a club cannot leave the bag: the always-carried clubs and the driver group's only club.
    static bool Locked(int32_t club, uint32_t bag);
    // The cell whose clip lies under the pointer (movie coordinates); false when none does.
    static bool CellAt(float x, float y, int32_t* column, int32_t* row);
    // The pointer over the grid: the cell under it becomes the current one (as the arrows would move
    // there). Remembers whether a cell is under the pointer, for the pointer's select.
    void PointAt(float x, float y);

    int32_t mGo = 0;
    int32_t mColumn = 0;
    int32_t mRow = 0;
    int32_t mWantedColumn = 0;
    int32_t mSetCount[kClubTypes] = {};
    int32_t mSetEntry[kClubTypes] = {};
    uint32_t mBag = 0;
    int32_t mClubCount = 0;
    uint8_t mChanged = 0;
    uint8_t mPointerOnCell = 0;

private:
    void PlayCell(int32_t column, int32_t row, const char* label);
    // The cell's tick and lock from the screen's bag.
    void DrawCell(int32_t column, int32_t row);
    void DrawCount();
};
extern UIInTheBag gUIInTheBag;
extern ValueType gITBVariables[1];
