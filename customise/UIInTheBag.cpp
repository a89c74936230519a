/*
 * Edits the clubs the current profile carries and the club set chosen on each selector row, on a
 * grid of movie cells addressed by row and column. NotifyGo rebuilds the screen's state from the
 * profile, and it has to run before input because stepping and toggling rely on the set counts,
 * set positions and bag mask it fills. PointAt and HandleInput then move one shared selection.
 * SelectClubSet and ToggleSelectedState write changes to the profile at once, so leaving with
 * triangle only has to request a save.
 */
#include "customise/UIInTheBag.h"

#include <bit>
#include <cstdio>

#include "audio/Gaud.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/Locale.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/CrAPLocks.h"
#include "frontend/FrontEndMovie.h"
#include "platform/base/Diag.h"
#include "ui/UIHelpers.h"
#include "ui/UIMenuCirc.h"

ValueType gITBVariables[1];
// Must agree with kFirstClubOfRow: a club row's first club plus its count gives the next club
// row's first, as in 9 + 5 = 14. No entry may be 0, since HandleInput takes a remainder by it.
const int32_t UIInTheBag::kItemsPerRow[kRows] = {1, 6, 1, 3, 1, 5, 5, 1, 6, 1, 1};

namespace {

constexpr int32_t kUp = 8, kDown = 4, kLeft = 1, kRight = 2, kCross = 256, kStart = 4096, kTriangle = 16;
constexpr int32_t kPointerSelect = 2048;
constexpr uint32_t kDriverGroup = 0x3Fu;  // clubs 0 to 5
// Locked spells out the same three numbers, so change both together; otherwise a club added on
// entry could be taken out again.
constexpr int32_t kAlwaysCarried[3] = {13, 21, 25};
// The first club of each row (-1 on a selector row) and the club type of each selector row (-1 elsewhere).
constexpr int32_t kFirstClubOfRow[UIInTheBag::kRows] = {-1, 0, -1, 6, -1, 9, 14, -1, 19, -1, 25};
constexpr int32_t kTypeOfRow[UIInTheBag::kRows] = {0, -1, 1, -1, 2, -1, -1, 3, -1, 4, -1};
constexpr int32_t kNameSize = 64;

UserInfo* Profile() { return USERMgr() != nullptr ? USERMgr()->GetCurrentUserInfo() : nullptr; }

// Row 5, column 2 and part "/txt" give "/nbag/nbag/inbag/mf2/txt". CellAt builds the same clip
// name in dotted form.
void CellPath(char* out, size_t size, int32_t column, int32_t row, const char* part) {
    std::snprintf(out, size, "/nbag/nbag/inbag/m%c%d%s", static_cast<char>('a' + row), static_cast<int>(column), part);
}

}  // namespace

UIInTheBag::UIInTheBag() {
    // The variable table is shared and holds a pointer to one object's mGo, so only the global
    // screen may fill it.
    if (this != &gUIInTheBag) return;
    gITBVariables[0] = ValueType{"go", &mGo, kZifVarInt32, &UIInTheBag::NotifyGo_func, {}, 1};
}

void UIInTheBag::Init() {
    mStaticTable = gITBVariables;
    mStaticCount = 1;
    ZifScreenSubscriber::Init();
}

void UIInTheBag::Show() {
    ZifScreenSubscriber::Show();
    // Limits the save request on leaving to changes made since the screen was last shown.
    mChanged = 0;
}

bool UIInTheBag::RowIsClubSetSelector(int32_t row, int32_t* type) {
    if (row < 0 || row >= kRows || kTypeOfRow[row] < 0) return false;
    if (type != nullptr) *type = kTypeOfRow[row];
    return true;
}

// Row 5, column 4 gives 9 + 4 = 13. Selector rows and cells outside the grid give -1, which
// callers take as "no club here".
int32_t UIInTheBag::ClubOfCell(int32_t column, int32_t row) {
    if (row < 0 || row >= kRows || kFirstClubOfRow[row] < 0 || column < 0 || column >= kItemsPerRow[row]) return -1;
    return kFirstClubOfRow[row] + column;
}

// The right and bottom edges are exclusive, so a point on the border of two adjoining cells hits
// just one. On a miss the outputs keep their values.
bool UIInTheBag::CellAt(float x, float y, int32_t* column, int32_t* row) {
    for (int32_t r = 0; r < kRows; ++r)
        for (int32_t c = 0; c < kItemsPerRow[r]; ++c) {
            char clip[48];
            std::snprintf(clip, sizeof clip, "nbag.nbag.inbag.m%c%d", static_cast<char>('a' + r), static_cast<int>(c));
            float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
            UIGetXYWidthHeight(clip, &left, &top, &width, &height, 1);
            if (width <= 0.0f || height <= 0.0f) continue;  // no such clip
            if (x >= left && x < left + width && y >= top && y < top + height) {
                *column = c;
                *row = r;
                return true;
            }
        }
    return false;
}

void UIInTheBag::PointAt(float x, float y) {
    int32_t column = 0, row = 0;
    mPointerOnCell = CellAt(x, y, &column, &row) ? 1 : 0;
    // Off the grid the old selection stays, but the cleared flag stops the pointer's select from
    // acting on it. Staying on the same cell returns early, so sound and animation don't restart.
    if (mPointerOnCell == 0 || (column == mColumn && row == mRow)) return;
    PlayCell(mColumn, mRow, "ia");
    Gaud_PlayUISound(0);
    mColumn = column;
    mRow = row;
    mWantedColumn = column;
    PlayCell(mColumn, mRow, "a");
}

// The last carried club of 0 to 5 can't be removed. With mask 0x05 neither club 0 nor club 2 is
// locked; once 2 is gone the mask is 0x01 and club 0 locks, while the absent ones can still be
// added.
bool UIInTheBag::Locked(int32_t club, uint32_t bag) {
    if (club >= 0 && club <= 5) return std::popcount(bag & kDriverGroup) <= 1 && ((bag >> club) & 1u) != 0;
    return club == 13 || club == 21 || club == 25;
}

// The callers play "ia" on the cell the selection leaves and "a" on the one it enters.
void UIInTheBag::PlayCell(int32_t column, int32_t row, const char* label) {
    char clip[48];
    CellPath(clip, sizeof clip, column, row, "");
    if (gFrontEndMovie != nullptr) gFrontEndMovie->Call("gotoAndPlay", clip, label);
}

void UIInTheBag::DrawCell(int32_t column, int32_t row) {
    const int32_t club = ClubOfCell(column, row);
    if (club < 0 || gFrontEndMovie == nullptr) return;
    char path[64];
    CellPath(path, sizeof path, column, row, "/check/_visible");
    gFrontEndMovie->SetInt(path, ((mBag >> club) & 1u) != 0 ? 1 : 0);
    CellPath(path, sizeof path, column, row, "/lock/_visible");
    gFrontEndMovie->SetInt(path, Locked(club, mBag) ? 1 : 0);
}

void UIInTheBag::DrawCount() {
    char text[24];
    std::snprintf(text, sizeof text, "%d / %d", static_cast<int>(mClubCount), static_cast<int>(kMaxClubs));
    if (gFrontEndMovie != nullptr) gFrontEndMovie->SetText("/nbag/nbag/inbag/t1", text);
}

void UIInTheBag::NotifyGo_func(IZifSubscriber* subscriber) {
    static_cast<UIInTheBag*>(ScreenOf(subscriber))->NotifyGo();
}

void UIInTheBag::NotifyGo() {
    mRow = mColumn = mWantedColumn = 0;
    PlayCell(0, 0, "a");
    FE_CrAPDB* db = FE_CrAPDBMgr();
    // The counts, positions and entries used here and later in SelectClubSet are all taken under
    // this owned-only filter, so it is set before the first query.
    if (db != nullptr) db->ResetAllSearchFilters();
    gFE_CrAP_Filter.master = 1;
    gFE_CrAP_Filter.ownedOnly = 1;
    UserInfo* profile = Profile();
    const CrAPInfo_t* crap = profile != nullptr ? profile->GetCrAPInfo() : nullptr;
    for (int32_t t = 0; t < kClubTypes; ++t) {
        const long sub = t + 1;
        mSetCount[t] = db != nullptr
                           ? static_cast<int32_t>(db->GetFilteredNumberOfEntriesForCategoryAndSubcategoryIndex(
                                 kClubSetCategory, sub, false))
                           : 0;
        const int32_t chosen = crap != nullptr ? static_cast<int32_t>(crap->equipped[kFirstClubSetSlot + t]) : -1;
        const int32_t position =
            db != nullptr ? static_cast<int32_t>(db->GetZeroBasedOffsetOfAssetID(chosen, kClubSetCategory, sub)) : 0;
        // Needs mSetCount[t] filled first, as the position is clamped against it. The clamped
        // choice is also written back to the profile.
        SelectClubSet(t, position);
    }
    mBag = 0;
    mClubCount = 0;
    if (profile != nullptr) {
        // The required clubs go into the profile before the mask is read from it, so the mask
        // already contains them.
        if ((static_cast<uint32_t>(profile->mGolferData.clubBag) & kDriverGroup) == 0) profile->AddClub(0);
        for (int32_t club : kAlwaysCarried) profile->AddClub(club);
        for (int32_t club = 0; club < kClubs; ++club)
            if (profile->HasClub(club)) mBag |= 1u << club;
    }
    for (int32_t row = 0; row < kRows; ++row) {
        for (int32_t column = 0; column < kItemsPerRow[row]; ++column) {
            const int32_t club = ClubOfCell(column, row);
            if (club < 0) continue;
            // Drawn only after the mask is complete, because the lock on clubs 0 to 5 depends on
            // the whole group.
            DrawCell(column, row);
            char path[48];
            CellPath(path, sizeof path, column, row, "/txt");
            char key[24];
            std::snprintf(key, sizeof key, "UI_ClubShort%02d", static_cast<int>(club));
            if (gFrontEndMovie != nullptr) gFrontEndMovie->SetText(path, Locale_GetString(key));
            if (((mBag >> club) & 1u) != 0) ++mClubCount;
        }
    }
    DrawCount();
}

// Answers whether the entry was in range before clamping. With three sets, entry 3 selects entry 2
// and returns false, which HandleInput turns into a different sound. With no sets the profile
// keeps its value and the row reads "NO CLUBS".
bool UIInTheBag::SelectClubSet(int32_t type, int32_t entry) {
    if (type < 0 || type >= kClubTypes) return false;
    const long sub = type + 1;
    FE_CrAPDB* db = FE_CrAPDBMgr();
    char name[kNameSize] = "NO CLUBS";
    bool inside = false;
    long entryNumber = 0;
    if (mSetCount[type] > 0 && db != nullptr) {
        inside = entry >= 0 && entry < mSetCount[type];
        if (entry < 0) entry = 0;
        if (entry > mSetCount[type] - 1) entry = mSetCount[type] - 1;
        mSetEntry[type] = entry;
        entryNumber = db->GetFilteredEntryForCategoryAndSubcategoryIndex(kClubSetCategory, sub, entry, false);
        const long asset = db->GetAssetIndex(kClubSetCategory, sub, entryNumber, false);
        UserInfo* profile = Profile();
        CrAPInfo_t* crap = profile != nullptr ? profile->GetCrAPInfo() : nullptr;
        if (crap != nullptr) crap->equipped[kFirstClubSetSlot + type] = static_cast<int32_t>(asset);
        db->GetAssetNameFromAssetID(static_cast<int>(asset), name, sizeof name);
        // The cast matters where char is signed: the byte 0xA6 would otherwise compare as a
        // negative number and never match.
        for (char& c : name)
            if (static_cast<uint8_t>(c) == 0xA6) c = ' ';
    }
    int32_t selectorRow = 0;
    for (int32_t row = 0; row < kRows; ++row)
        if (kTypeOfRow[row] == type) selectorRow = row;
    char path[40];
    CellPath(path, sizeof path, 0, selectorRow, "/txt");
    if (gFrontEndMovie != nullptr) gFrontEndMovie->SetText(path, name);
    GM_vCRAPTryOnItem(kClubSetCategory, sub, entryNumber);
    return inside;
}

void UIInTheBag::ToggleSelectedState(int32_t column, int32_t row) {
    const int32_t club = ClubOfCell(column, row);
    if (club < 0) return;
    const bool carried = ((mBag >> club) & 1u) != 0;
    // A full bag refuses additions only; removing an unlocked club still works.
    if (Locked(club, mBag) || (!carried && mClubCount >= kMaxClubs)) {
        Gaud_PlayUISound(2);
        return;
    }
    Gaud_PlayUISound(1);
    mBag ^= 1u << club;
    DrawCell(column, row);
    UserInfo* profile = Profile();
    if (carried) {
        if (profile != nullptr) profile->RemoveClub(club);
        --mClubCount;
    } else {
        if (profile != nullptr) profile->AddClub(club);
        ++mClubCount;
    }
    mChanged = 1;
    // One change in row 1 can lock or unlock a neighbour, so the whole row is redrawn.
    for (int32_t c = 0; c < kItemsPerRow[1]; ++c) DrawCell(c, 1);
    DrawCount();
}

int32_t UIInTheBag::HandleInput(int32_t button) {
    switch (button) {
        case kUp:
        case kDown: {
            Gaud_PlayUISound(0);
            PlayCell(mColumn, mRow, "ia");
            // Adding kRows - 1 steps up without going negative: from row 0, (0 + 10) % 11 is row
            // 10.
            mRow = (mRow + (button == kDown ? 1 : kRows - 1)) % kRows;
            const int32_t last = kItemsPerRow[mRow] - 1;
            // The wanted column survives shorter rows: going down from column 4 of row 1 visits
            // columns 0, 2 and 0, then 4 again on row 5.
            mColumn = mWantedColumn < last ? mWantedColumn : last;
            PlayCell(mColumn, mRow, "a");
            break;
        }
        case kLeft:
        case kRight: {
            const int32_t step = button == kRight ? 1 : -1;
            int32_t type = 0;
            // On a selector row left and right step through the sets, stopping at the ends, and
            // leave the wanted column alone. On club rows the column wraps.
            if (RowIsClubSetSelector(mRow, &type)) {
                mChanged = 1;
                Gaud_PlayUISound(SelectClubSet(type, mSetEntry[type] + step) ? 4 : 2);
            } else {
                PlayCell(mColumn, mRow, "ia");
                Gaud_PlayUISound(0);
                const int32_t items = kItemsPerRow[mRow];
                mColumn = (mColumn + step + items) % items;
                mWantedColumn = mColumn;
                PlayCell(mColumn, mRow, "a");
            }
            break;
        }
        case kCross:
        case kStart: ToggleSelectedState(mColumn, mRow); break;
        case kPointerSelect:
            // The pointer's select acts on the cell under the pointer, which PointAt made current.
            if (mPointerOnCell != 0) ToggleSelectedState(mColumn, mRow);
            break;
        case kTriangle:
            Gaud_PlayUISound(1);
            Hide();
            if (mChanged != 0) gUIMenuCirc.mSaveOnBack = 1;
            break;
        default: break;
    }
    return 0;
}
