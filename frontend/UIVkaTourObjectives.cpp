/*
 * Drives two season screens that both read the tour level when they open. The objectives screen
 * queues a sequence step that pushes its texts and completion marks to the movie by calls, whereas
 * the tour wins screen is a menu whose rows are filled on request and exposed through a variable
 * table. Its rows are not event slots: ListedEvent turns a row into a slot by counting the events
 * that the level shows. Both screens build text in shared buffers and hide themselves before they
 * open another screen or a popup.
 */
#include "frontend/UIVkaTourObjectives.h"

#include "audio/Gaud.h"
#include "career/CalDate.h"
#include "career/GameModeDriverVKATour.h"
#include "career/SeasonInfo.h"
#include "career/VkaTourData.h"
#include "career/VkaTourFlat.h"
#include "career/VkaTourSim.h"
#include "core/Locale.h"
#include "core/sfstring.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UIBracketedTier.h"
#include "frontend/UIVkaTourLeaderboard.h"
#include "frontend/UIVkaTourStats.h"
#include "savegame/MemCardDialogs.h"
#include "ui/UICheckedFormat.h"
#include "ui/UIHelpers.h"
#include "ui/UI_ComponentManager.h"

ValueType gFlashAccessibleVariables_UIVkaTournament_TourWins[UIVkaTournament_TourWins::kVariables];

namespace {
constexpr int32_t kDown = 4, kUp = 8, kTriangle = 16, kCross = 256, kSquare = 512;
constexpr int32_t kUserGolfer = 174;
constexpr int32_t kMatchPlay = 1;

// The flag is used twice, to fetch the number that a formatted text takes and to ask whether the
// objective is complete. Rows that are not formatted show their localised text as it is.
struct ObjectiveRow {
    const char* key;
    bool formatted;
    GM_VKATourObjectiveFlags_e flag;
};
// The objectives of each tour level.
constexpr ObjectiveRow kObjectives[3][UIVkaTourObjectives::kRows] = {
    {{"UI_VkaObjective1", true, 1}, {"UI_VkaObjective2", true, 2}, {"UI_VkaObjective4", true, 8}},
    {{"UI_VkaObjective5", true, 16}, {"UI_VkaObjective6", true, 32}, {"UI_VkaObjective7", true, 64}},
    {{"UI_VkaObjective8", true, 256}, {"UI_VkaObjective9", false, 512}, {"UI_VkaObjective10", false, 1024}},
};

SeasonInfo* Season() {
    return VkaTour_Season(0);
}
// Without a season the level counts as 0, which also turns off SQUARE on the objectives and CROSS
// on the tour wins.
int32_t CurrentLevel() {
    SeasonInfo* s = Season();
    return s != nullptr ? s->GetCurrentVKALevel() : 0;
}
// Guards the screens that present results: while it holds, the button handlers show a popup
// instead of the player statistics, the bracket or the leaderboard.
bool NoEventPlayedYet() {
    return GM_VkaTourSim_GetNEventsFromGolferID(0, kUserGolfer) < 1;
}
void ConfirmPopup(const char* key) {
    gUIMemCardConfirmPopup.ShowConfirmPopup(key, nullptr, 1, 0);
}
}  // namespace

// ---- objectives -----------------------------------------------------------------------------------------

UIVkaTourObjectives::UIVkaTourObjectives() {
    gFlashAccessibleVariables_UIVkaTourObjectives[0] = ValueType{"pl", &mLevel, kZifVarInt32, {}, {}, 1};
}

void UIVkaTourObjectives::Init() {
    mStaticTable = gFlashAccessibleVariables_UIVkaTourObjectives;
    mStaticCount = 1;
    ZifScreenSubscriber::Init();
}

void UIVkaTourObjectives::Show() {
    // Stored before the step is queued, since UpdateObjectives picks its table row by mLevel and
    // does not ask the season again.
    mLevel = CurrentLevel();
    ZifScreenSubscriber::Show();
    gFrontEndMovie->Call("ShowControllerHelpText", "_root.iTbox", "tBck");
    gFrontEndMovie->Call("ShowTopText", "iTbox", "UI_StatsObjectives");
    mSequence.AddToSequence(Handle(), &UpdateObjectives_func, nullptr);
}

void UIVkaTourObjectives::Hide() {
    gFrontEndMovie->Call("ClearHelpText", "_root.iTbox");
    gFrontEndMovie->Call("HideTopText", "iTbox");
    ZifScreenSubscriber::Hide();
}

TZifSequenceStatus UIVkaTourObjectives::UpdateObjectives_func(IZifSubscriberBase* handle, bool first,
                                                              void* data) {
    return static_cast<UIVkaTourObjectives*>(ScreenOf(handle))->UpdateObjectives(first ? 1 : 0, data);
}

TZifSequenceStatus UIVkaTourObjectives::UpdateObjectives(unsigned char, void*) {
    SeasonInfo* season = Season();
    // mLevel indexes kObjectives, which has three levels, so anything outside 0 to 2 ends the step
    // with nothing sent.
    if (season == nullptr || mLevel < 0 || mLevel > 2) return kZifSequenceAtOnce;
    const bool pointsRace = season->GetVantuCupEnabled();
    for (int32_t r = 0; r < kRows; ++r) {
        const ObjectiveRow& o = kObjectives[mLevel][r];
        // The movie gets the row as text, a single digit from "0" upwards; this way of making it
        // holds only for fewer than ten rows.
        char number[4] = {static_cast<char>('0' + r), 0};
        // At the champion level the last two objectives belong to the points race.
        const bool textShown = mLevel != 2 || r == 0 || pointsRace;
        // Only the text is held back. At level 2 without the points race, row 0 sends both calls,
        // while rows 1 and 2 still send their completion mark.
        if (textShown) {
            char* text = gTemporaryStringBuffer_UIHelpers;
            if (o.formatted)
                UICheckedFormatLocalised(text, kUITemporaryStringBufferSize, o.key, "i",
                                         static_cast<int>(season->GetDataForVKAObjective(o.flag)));
            else
                sfsnprintf(text, kUITemporaryStringBufferSize, "%s", Locale_GetString(o.key));
            // The text pointer leads to the shared buffer, so the call has to be made before the
            // next row overwrites it.
            const char* args[2] = {number, text};
            gFrontEndMovie->CallN("setObjectiveText", "ivkao", 2, args);
        }
        // The mark is inverted with respect to the call's name: "0" is sent for a completed
        // objective and "1" for an open one.
        const char* args[2] = {number, season->IsVKAObjectiveComplete(o.flag) ? "0" : "1"};
        gFrontEndMovie->CallN("setObjectiveComplete", "ivkao", 2, args);
    }
    return kZifSequenceAtOnce;
}

int32_t UIVkaTourObjectives::HandleInput(int32_t button) {
    if (button == kTriangle) {
        Hide();
    } else if (button == kSquare && mLevel > 0) {
        // The screen closes in either case, so the popup appears in place of the objectives and
        // not over them.
        Hide();
        if (NoEventPlayedYet())
            ConfirmPopup("UI_VKASChk");
        else
            gUIVkaTourStats_Player.Show();
    }
    return 0;
}

// ---- tour wins ------------------------------------------------------------------------------------------

namespace {
// Level 2 lists the events of levels 1 and 2, while levels 0 and 1 list just their own. A slot
// without event info is never listed.
bool Listed(int32_t level, int32_t slot) {
    const GM_VkaTour_EventSlot_t* e = vkaModeDriver.GetEventInfo(slot);
    if (e == nullptr) return false;
    const int32_t l = e->tourLevel;
    return l == level || (level == 2 && l == 1);
}
}  // namespace

// The row counts down only at listed slots, because && skips the decrement for the others. If
// slots 0 to 3 have levels 0, 1, 0, 1, then row 1 at level 1 passes slot 1 (row becomes 0) and
// returns slot 3. A row past the last listed event gives -1.
int32_t UIVkaTournament_TourWins::ListedEvent(int32_t level, int32_t row) {
    if (row < 0) return -1;
    for (int32_t slot = 0; slot < kEventSlots; ++slot)
        if (Listed(level, slot) && row-- == 0) return slot;
    return -1;
}

// Uses the same test as ListedEvent, so that each row from 0 to the count minus 1 finds a slot; a
// change to one must reach both.
int32_t UIVkaTournament_TourWins::ListedEventCount(int32_t level) {
    int32_t n = 0;
    for (int32_t slot = 0; slot < kEventSlots; ++slot)
        if (Listed(level, slot)) ++n;
    return n;
}

UIVkaTournament_TourWins::UIVkaTournament_TourWins() {
    if (this != &gUIVkaTournament_TourWins) return;
    ValueType* t = gFlashAccessibleVariables_UIVkaTournament_TourWins;
    FillMenuRows(t);
    t[3] = ValueType{"da", &mItems.current.dates, kZifVarTextPointer, {}, {}, 1};
    t[4] = ValueType{"pn", &mItems.current.name, kZifVarTextPointer, {}, {}, 1};
    t[5] = ValueType{"sc", &mItems.current.champion, kZifVarTextPointer, {}, {}, 1};
    t[6] = ValueType{"pl", &mItems.current.stateLabel, kZifVarTextPointer, {}, {}, 1};
    t[7] = ValueType{"al", &mLevel, kZifVarInt32, {}, {}, 1};
}

void UIVkaTournament_TourWins::Init() {
    mCursor.mTarget = gFlashUpdateList_UIVkaTournament_TourWins.target;
    mCursor.mItemFunction = gFlashUpdateList_UIVkaTournament_TourWins.itemFunction;
    mCursor.mAllItemsFunction = gFlashUpdateList_UIVkaTournament_TourWins.allItemsFunction;
    // The table's pointers lead into the global object, so another instance must not publish it as
    // its own.
    if (this == &gUIVkaTournament_TourWins) {
        mStaticTable = gFlashAccessibleVariables_UIVkaTournament_TourWins;
        mStaticCount = kVariables;
    }
    UIMenuBase::Init();
}

void UIVkaTournament_TourWins::Show() {
    // Set before the count, and used again by ListedEvent for each row: the number of rows and
    // their slots agree only while both work from the same level.
    mLevel = CurrentLevel();
    VKA_OpenMenu(*this, ListedEventCount(mLevel), 0);
    gFrontEndMovie->Call("ShowTopText", "iTbox", "UI_Trnmnt");
    gFrontEndMovie->Call("ShowControllerHelpText", "_root.iTbox", mLevel > 0 ? "lead_bck" : "tBck");
}

void UIVkaTournament_TourWins::Hide() {
    gFrontEndMovie->Call("HideTopText", "iTbox");
    gFrontEndMovie->Call("ClearHelpText", "_root.iTbox");
    UIMenuBase::Hide();
}

void UIVkaTournament_TourWins::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc*,
                                                  int32_t index, const char* label) {
    auto* item = reinterpret_cast<DstMenuItem_vktw*>(dst);
    if (item == nullptr) return;
    item->stateLabel = label;
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TOUR);
    const int32_t slot = ListedEvent(mLevel, index);
    // Blanked first so that a row without a slot shows empty columns and not the text of the row
    // filled before it.
    gTemporaryStringBuffer_UIHelpers[0] = 0;
    gSecondaryTemporaryStringBuffer_UIHelpers[0] = 0;
    gTertiaryTemporaryStringBuffer_UIHelpers[0] = 0;
    if (slot >= 0) {
        SeasonInfo* season = Season();
        const int32_t year = season != nullptr ? season->GetSeason() : 0;
        char start[16], end[16], champ[32] = {};
        CalDate_ToStringMD(vkaModeDriver.GetStartDate(slot, year), start, sizeof start);
        CalDate_ToStringMD(vkaModeDriver.GetEndDate(slot, year), end, sizeof end);
        // The array starts zeroed, so if no name is written it reads as empty and the initial
        // champion's name is used; if that is null too, the column stays blank.
        vkaModeDriver.GetChamp(slot, champ, sizeof champ);
        const char* champion = champ;
        if (champ[0] == 0) {
            const char* initial = vkaModeDriver.GetInitialChampName(slot);
            champion = initial != nullptr ? initial : "";
        }
        const char* name = vkaModeDriver.GetName(slot);
        // Each column needs its own buffer because the item keeps three pointers at once; with a
        // single buffer all the columns would show the champion, the last text written.
        sfsnprintf(gTemporaryStringBuffer_UIHelpers, kUITemporaryStringBufferSize, "%s - %s", start, end);
        sfsnprintf(gSecondaryTemporaryStringBuffer_UIHelpers, kUITemporaryStringBufferSize, "%s",
                   name != nullptr ? name : "");
        sfsnprintf(gTertiaryTemporaryStringBuffer_UIHelpers, kUITemporaryStringBufferSize, "%s", champion);
    }
    item->dates = gTemporaryStringBuffer_UIHelpers;
    item->name = gSecondaryTemporaryStringBuffer_UIHelpers;
    item->champion = gTertiaryTemporaryStringBuffer_UIHelpers;
}

int32_t UIVkaTournament_TourWins::HandleInput(int32_t button) {
    switch (button) {
        case kUp:
            mCursor.ActivatePrevItem(1);
            break;
        case kDown:
            mCursor.ActivateNextItem(1);
            break;
        case kTriangle:
            Gaud_PlayUISound(1);
            Hide();
            break;
        case kCross: {
            if (mLevel <= 0) break;
            // Hiding comes before the event check, so the list closes even when only the popup
            // follows. It also clears the top and help texts, which must happen before the
            // leaderboard sets its own.
            Hide();
            if (NoEventPlayedYet()) {
                ConfirmPopup("UI_VKALdChk");
                break;
            }
            SeasonInfo* season = Season();
            const int32_t current = season != nullptr ? season->GetEventID() : 0;
            if (GM_VkaTourMode_GetEventGameMode(current) == kMatchPlay) {
                // A match play event goes to the bracket and any other mode to the leaderboard.
                // The bracket's fields are filled before its Show, so they already hold this event
                // when it opens.
                gUIBracketedTier.m_event = current;
                gUIBracketedTier.m_canPlay = 0;
                gUIBracketedTier.m_fromTourWins = 1;
                gUIBracketedTier.Show();
            } else {
                gUIVkaTourLeaderboard.Show();
            }
            break;
        }
        default:
            break;
    }
    return 0;
}
