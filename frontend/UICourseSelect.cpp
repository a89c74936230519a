/*
 * Builds the list of playable courses, shows their descriptions and turns a choice into game
 * settings. SetMenuItems puts the real courses at their table positions, then appends the created
 * courses and the random course. The number stored in each item is what UIShowCourseOptions later
 * uses to tell the three kinds apart. A choice passes through UISelectCourse, which either answers
 * the selection callback or goes on to the options. The display chunks have to be loaded before
 * the list is built, because the texts are looked up while it is filled.
 */
#include "frontend/UICourseSelect.h"

#include <cstdio>
#include <cstring>

#include "audio/Gaud.h"
#include "career/EarningsInfo.h"
#include "career/PasswordManager.h"
#include "career/UnlockInfo.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "career/VkaTourSim.h"
#include "core/GolfAllocator.h"
#include "core/Locale.h"
#include "core/UStream.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UIOptions.h"
#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "hud/UIEliminationScoreCard.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "platform/base/FourCC.h"
#include "ui/UIModule.h"

TStreamData* gCourseDisplayInfoStream = nullptr;
TStreamData* gCourseDisplayStringDataStream = nullptr;
ValueType gCourseSelVariables[16];

namespace {

constexpr int32_t kDown = 4, kUp = 8, kBack = 0x10, kAccept = 0x100, kToggle = 0x200,
                  kStart = 0x1000;
constexpr int32_t kRandom18 = 32;
const char* const kBlankPrice = "    ";

void HelpText(const char* function, const char* id) { gFrontEndMovie->Call(function, "_root.iTbox", id); }

// Replaces a kept chunk with a new one (or none), freeing the one it held.
void Keep(TStreamData*& slot, TStreamData* chunk) {
    // Handing in the chunk already held keeps it, since freeing it would leave the slot pointing
    // at released memory. Handing in null frees the old chunk and empties the slot.
    if (slot != nullptr && slot != chunk) gGolfAllocator.Free(slot, 0);
    slot = chunk;
}

// The created course of (profile, slot) when that profile is in use and the slot holds a course.
CreatedCourseInfo_t* HeldCourse(int32_t profile, int32_t slot) {
    UserInfo* u = USERMgr()->GetUserInfoSlot(profile, 1);
    if (u == nullptr || u->mValid == 0) return nullptr;
    CreatedCourseInfo_t* c = u->GetCreatedCourseInfo(static_cast<unsigned long>(slot));
    return c != nullptr && c->complete != 0 ? c : nullptr;
}

IGameData* GameData() { return GameMgr()->GetGameData(); }

// Reads the custom-course flag, so callers set the flag, the user and the index first. The hole
// selection is rebuilt before the mode is moved to its first selected hole.
void SetupCreatedHoles() {
    if (GameData()->IsCustomCourse() == 0) return;
    GM_SetupCustomHoleSelection();
    if (GameModeBase* m = GameMgr()->GetGameMode()) m->InitCurrentHoleToFirstSelected();
}

}  // namespace

// ---- the display chunks --------------------------------------------------------------------------------

void LoadCourseDispInfoCallBack(TStreamData* chunk) { Keep(gCourseDisplayInfoStream, chunk); }
void LoadCourseDispSymbolInfoCallBack(TStreamData* chunk) { Keep(gCourseDisplayStringDataStream, chunk); }


void UICourseSelect_ReleaseDisplayStreams() {
    Keep(gCourseDisplayInfoStream, nullptr);
    Keep(gCourseDisplayStringDataStream, nullptr);
}

int32_t CourseDisplay_Count() {
    const TStreamData* s = gCourseDisplayInfoStream;
    if (s == nullptr || s->data.get() == nullptr) return 0;
    // The division drops an incomplete record at the end: 100 bytes count as two records of 48.
    return static_cast<int32_t>(s->dataSize / sizeof(CourseDisplayRecord));
}

const CourseDisplayRecord* CourseDisplay_Find(uint32_t code) {
    const int32_t n = CourseDisplay_Count();
    if (n == 0) return nullptr;
    // The records are read in place, so a pointer returned from here is valid only until the chunk
    // is replaced or released.
    const auto* records = reinterpret_cast<const CourseDisplayRecord*>(gCourseDisplayInfoStream->data.get());
    for (int32_t i = 0; i < n; ++i)
        if (records[i].code.get() == code) return &records[i];
    return nullptr;
}

const char* CourseDisplay_TextA(const CourseDisplayRecord* record) {
    if (record == nullptr) return "";
    // Users of the text read up to its zero byte. With all 24 bytes filled they would run on into
    // the offset field that follows, hence the search limited to the field.
    if (std::memchr(record->textA, 0, sizeof record->textA) == nullptr) {
        Diag_Printf("course select: the display record of course %08x has no end to its text inside 24 bytes; "
                    "shown empty",
                    record->code.get());
        return "";
    }
    return record->textA;
}

const char* CourseDisplay_Text(uint32_t offset) {
    const TStreamData* s = gCourseDisplayStringDataStream;
    if (s == nullptr || s->data.get() == nullptr) {
        Diag_Printf("course select: no display texts are loaded; text at %u shown empty", offset);
        return "";
    }
    // This test must come before the search for the end below: with the offset inside the chunk,
    // the unsigned subtraction of offset from size cannot wrap to a huge length.
    if (offset >= s->dataSize) {
        Diag_Printf("course select: display text offset %u is outside the %u bytes of texts; shown empty", offset,
                    s->dataSize);
        return "";
    }
    const char* at = reinterpret_cast<const char*>(s->data.get()) + offset;
    if (std::memchr(at, 0, s->dataSize - offset) == nullptr) {
        Diag_Printf("course select: the display text at %u does not end inside the texts; shown empty", offset);
        return "";
    }
    return at;
}

int32_t GM_vGetCourseStatus(GM_CourseType_t course) {
    // The table lock is tested first, then the password record, then the profile slots, and the
    // first yes ends the search. Course 3, for example, is looked up in a profile at
    // kUnlockFirstCourseBit + 3.
    if (CourseTable::getLocked(course) == 0) return 1;
    if (PasswordManager::mPasswordUnlockInfo.IsCourseUnlocked(course)) return 1;
    for (int32_t slot = 0; slot < UserManager::kNumSlots; ++slot) {
        const UserInfo* u = USERMgr()->GetUserInfoSlot(slot, 1);
        if (u != nullptr && u->TestUnlockBit(static_cast<int>(kUnlockFirstCourseBit) + course)) return 1;
    }
    return 0;
}

// ---- the screen ------------------------------------------------------------------------------------------

UICourseSelect::UICourseSelect() {
    // The variable table is a single global, so only the global screen may fill it. Another
    // instance would point the rows at its own fields.
    if (this != &gUICourseSelect) return;
    ValueType* t = gCourseSelVariables;
    // The item rows point into mItems.current, a member of the screen, and not into the array's
    // elements. Their addresses therefore stay the same when the list is resized.
    UICourseItem& e = mItems.current;
    t[0] = ValueType{"lk", &e.status, kZifVarInt32, {}, {}, 1};
    t[1] = ValueType{"m1", &e.name, kZifVarTextPointer32, {}, {}, 1};
    t[2] = ValueType{"ml", &e.stateLabel, kZifVarTextPointer32, {}, {}, 1};
    t[3] = ValueType{"cl", &e.textA, kZifVarTextPointer32, {}, {}, 1};
    t[4] = ValueType{"ca", &e.textB, kZifVarTextPointer32, {}, {}, 1};
    t[5] = ValueType{"co", &e.numberC, kZifVarInt32, {}, {}, 1};
    t[6] = ValueType{"cp", &e.numberD, kZifVarInt32, {}, {}, 1};
    t[7] = ValueType{"cy", &e.length, kZifVarInt32, {}, {}, 1};
    t[8] = ValueType{"cd", &e.textE, kZifVarTextPointer32, {}, {}, 1};
    t[9] = ValueType{"ic", &e.logoName, kZifVarTextPointer32, {}, {}, 1};
    t[10] = ValueType{"ip", &e.pictureName, kZifVarTextPointer32, {}, {}, 1};
    t[11] = ValueType{"ct", &e.kind, kZifVarInt32, {}, {}, 1};
    t[12] = ValueType{"ls", &e.afterKind, kZifVarInt32, {}, {}, 1};
    t[13] = ValueType{"mai", &mCursor.mCurrentItem, kZifVarInt32, {}, {}, 1};
    t[14] = ValueType{"mi", &mCursor.mUpdateTrigger, kZifVarInt32, &mMenu_StartUpdate_func, {}, 1};
    t[15] = ValueType{"mn", &mCursor.mMoreItems, kZifVarInt32, {}, &mMenu_UpdateNextElement_func, 1};
}

void UICourseSelect::Init() {
    mCursor.mTarget = "iCSel";
    mCursor.mItemFunction = "UpdateMenuItem";
    mCursor.mAllItemsFunction = "UpdateMenuItems";
    if (this == &gUICourseSelect) {
        mStaticTable = gCourseSelVariables;
        // Has to match both the size of gCourseSelVariables and the rows filled in the
        // constructor, so a new row means changing all three places.
        mStaticCount = 16;
    }
    UIMenuCircBase::Init();
    // Assigned after the base Init, so that it replaces whatever state the base leaves.
    mState = kClosed;  // its binding has no flag 16
    mSelectionCallback = nullptr;
    mFirstCreated = mLastCreated = mRandomPosition = -1;
    mShowInfo = 1;
}

void UICourseSelect::Show() {
    // The level is pushed only at depth zero, so a second Show does not stack another one. The
    // source rows are null because SetMenuItems ignores its arguments and makes the list itself.
    if (mDepth == 0) {
        mCursor.mItems = &mItems;
        PushLevel(nullptr, nullptr, 0, false);
    }
    TakeArrows();
    HelpText("ShowControllerHelpText", "vtsp");
}

void UICourseSelect::RegainFocus(uint32_t signature) {
    UIMenuCircBase::RegainFocus(signature);
    TakeArrows();
}

void UICourseSelect::LooseFocus(uint32_t signature) { UIMenuCircBase::LooseFocus(signature); }

int32_t UICourseSelect::CurrentIndex() {
    const int32_t n = mItems.count;
    if (n <= 0) return -1;
    // The remainder of a negative index is negative in C++, so the count is added and the
    // remainder taken again. With 20 items, -1 gives 19 and 20 gives 0.
    return ((mCursor.mActiveIndex % n) + n) % n;
}

UICourseItem* UICourseSelect::CurrentItem() { return mItems.At(CurrentIndex()); }

// Rebuilds the list from nothing on each call. Whether it includes the created and random courses
// depends on mSelectionCallback, so a caller that wants the plain picker must set the callback
// before Show.
void UICourseSelect::SetMenuItems(const UIMenuItemBaseSrc*, int32_t) {
    const int32_t n = CourseTable::numRealCourses();
    mItems.vSetNbrElems(0);
    mCursor.ListReset();
    mItems.vSetNbrElems(n > 0 ? n : 0);
    // The array may not have reached the requested size; the fill is then given up, with the
    // cursor already reset.
    if (mItems.count != (n > 0 ? n : 0)) return;
    // Each element is reset first, so a position that no course claims holds an empty item and not
    // values from the previous list.
    for (int32_t i = 0; i < mItems.count; ++i) mItems.data[i] = UICourseItem{};
    const bool metric = GM_vGetMetricOption() != 0;
    for (int32_t i = 0; i < n; ++i) {
        // Here i is the course number and position is its row. A course 5 with menu order 2 sits
        // in row 2 but still carries number 5.
        const int32_t position = CourseTable::getCourseSelectUIOrder(i);
        UICourseItem* item = mItems.At(position);
        if (item == nullptr) {
            Diag_Printf("course select: course %d has menu position %d of %d; not listed", i, position, n);
            continue;
        }
        item->courseNumber = i;
        const char* name = CourseTable::getCourseLongName(i);
        item->name = name != nullptr ? name : "";
        item->status = GM_vGetCourseStatus(i);
        std::snprintf(item->price, sizeof item->price, "%s", kBlankPrice);
        item->logoName = CourseTable::getCourseLogo(i);
        item->pictureName = CourseTable::getCourseShot(i);
        // A locked course shows its price. The cost becomes digits, the digits become a money
        // string, and that string replaces the token in the unlock text. The text is copied into
        // the item first because the substitution works on the item's own buffer.
        if (item->status == 0) {
            char digits[16];
            char money[16];
            UI_GetMoneyString(EarningsInfo::GetUnlockCost(i), digits, sizeof digits, 0);
            Locale_SetMoneyString(money, sizeof money, digits);
            std::snprintf(item->price, sizeof item->price, "%s", Locale_GetString("UI_UnlockCourse"));
            Locale_SubstToken(item->price, sizeof item->price, "<num>", "%s", money);
        }
        // Empty texts are set before the lookup, so a course without a display record still gives
        // the movie a string to show.
        item->textA = "";
        item->textB = "";
        item->textE = "";
        item->kind = 0;
        if (const CourseDisplayRecord* r = CourseDisplay_Find(CourseTable::getCourseID(i))) {
            item->textA = CourseDisplay_TextA(r);
            item->textB = CourseDisplay_Text(r->textB.get());
            item->numberC = static_cast<int32_t>(r->numberC.get());
            item->numberD = static_cast<int32_t>(r->numberD.get());
            item->length = static_cast<int32_t>(r->yards.get());
            item->textE = CourseDisplay_Text(r->textE.get());
            if (metric) {
                // One yard is 0.9144 metres, so 7000 yards come to 6400.8 before the conversion to
                // a whole number.
                item->length = F2I32(static_cast<float>(item->length) * 0.9144f);
                gFrontEndMovie->Call("SetMetric", "iCSel");
            }
        }
    }
    if (mSelectionCallback == nullptr) {
        mFirstCreated = mLastCreated = mRandomPosition = -1;
        UserManager* users = USERMgr();
        // The scan addresses profiles by slot, so the round's profile pointers are put back first
        // and repointed once it is done. Code added between the two calls must not return without
        // the second one.
        users->RestoreUserInfoPointersForRound(0);
        for (int32_t p = 0; p < UserManager::kNumSlots; ++p)
            for (int32_t s = 0; s < 3; ++s) {
                CreatedCourseInfo_t* c = HeldCourse(p, s);
                if (c == nullptr) continue;
                // The old count is the index of the new last element. It also serves as the course
                // number: with 20 real courses, numbered 0 to 19, the first created course is 20
                // and cannot be confused with a real one.
                const int32_t position = mItems.count;
                mItems.vSetNbrElems(position + 1);
                // Fetched after the resize, because growing the array can move its elements and
                // leave an earlier pointer dangling.
                UICourseItem* item = mItems.At(position);
                if (item == nullptr) break;
                *item = UICourseItem{};
                item->courseNumber = position;
                // Each profile has three rows of names, so profile 2, slot 1 uses row 7. A row has
                // 21 bytes: the 20 of the record and the zero added after the copy, which ends
                // even a name that fills its field.
                char* name = mCreatedNames[p * 3 + s];
                if (std::memchr(c->name, 0, sizeof c->name) == nullptr)
                    Diag_Printf("course select: the created course of profile %d slot %d has no end to its name "
                                "inside 20 bytes; cut there",
                                p, s);
                std::memcpy(name, c->name, sizeof c->name);
                name[sizeof c->name] = 0;
                item->name = name;
                item->status = 1;
                std::snprintf(item->price, sizeof item->price, "%s", kBlankPrice);
                char logo[16];
                // A logo byte of 3 gives "cclogo3". Only the buffer is filled here. The pointer to
                // it waits until the list has its final size, since the buffer lies inside an
                // element that may still move.
                std::snprintf(logo, sizeof logo, "cclogo%d", static_cast<int>(static_cast<int8_t>(c->logo)));
                std::memcpy(item->logoBuffer, logo, sizeof item->logoBuffer - 1);
                item->logoBuffer[sizeof item->logoBuffer - 1] = 0;
                item->pictureName = "shot_random18.tga";
                item->textA = item->textB = item->textE = "";
                item->kind = 2;
                // Created courses are appended one after another, so the first and last positions
                // are enough to recognise them by range.
                if (mFirstCreated == -1) mFirstCreated = position;
                mLastCreated = position;
            }
        users->RepointUserInfoPointersForRound(0);
        const int32_t position = mItems.count;
        mItems.vSetNbrElems(position + 1);
        if (UICourseItem* item = mItems.At(position)) {
            *item = UICourseItem{};
            item->courseNumber = position;
            item->name = Locale_GetString("UI_Rndm18");
            item->status = 1;
            item->logoName = "logo_random18.tga";
            item->pictureName = "shot_random18.tga";
            std::snprintf(item->price, sizeof item->price, "%s", kBlankPrice);
            item->textA = item->textB = item->textE = "";
            item->kind = 1;
            mRandomPosition = position;
        }
        // Created courses name their logo in their own buffer (the array no longer moves).
        for (int32_t i = 0; i < mItems.count; ++i)
            if (mItems.data[i].kind == 2) mItems.data[i].logoName = mItems.data[i].logoBuffer;
    }
    mCursor.ActivateItem(0, 1);
}

void UICourseSelect::UISelectCourse() {
    UICourseItem* item = CurrentItem();
    if (item == nullptr) return;
    if (item->status == 0) {
        Gaud_PlayUISound(2);
        return;
    }
    char reply[256] = {};
    gFrontEndMovie->Ask("IsReadyForOptions", "iCSel", reply);
    int32_t ready = 0;
    // An empty or non-numeric reply fails the scan and is treated like "not ready": the press is
    // dropped without a sound, and the player can press again.
    if (std::sscanf(reply, "%d", &ready) != 1 || ready != 1) return;
    std::snprintf(gUIEliminationScoreCard.mCourseName, sizeof gUIEliminationScoreCard.mCourseName, "%s",
                  item->name.get() != nullptr ? item->name.get() : "");
    Gaud_PlayUISound(1);
    gFrontEndMovie->Call("SetUpForToggleMenu", "iCSel");
    if (mSelectionCallback != nullptr) {
        const SelectionCallback callback = mSelectionCallback;
        // Cleared before the call, so the choice is reported once and the callback can install a
        // new one without having it wiped afterwards. The next opening is then an ordinary course
        // select again.
        mSelectionCallback = nullptr;
        callback(item->courseNumber);
        return;
    }
    // Input stays off while the options open. UIShowCourseOptions turns it back on itself when it
    // refuses the choice.
    DisableInput();
    UIShowCourseOptions();
}

void UICourseSelect::UIShowCourseOptions() {
    const UICourseItem* item = CurrentItem();
    if (item == nullptr) return;
    HelpText("ShowControllerHelpText", "vtsp");
    IGameData* g = GameData();
    GameModeBase* mode = GameMgr()->GetGameMode();
    // The custom settings are cleared for every kind of course, so a created course chosen earlier
    // does not remain in force after a real or random one is picked.
    g->SetCustomCourse(0);
    if (mode != nullptr) mode->SetCustomUserID(0);
    g->SetCustomIndex(0);
    SetupCreatedHoles();
    UserManager* users = USERMgr();
    users->RestoreUserInfoPointersForRound(0);
    const int32_t number = item->courseNumber;
    if (mFirstCreated != -1 && number >= mFirstCreated && number <= mLastCreated) {
        // Turns the number into a count of held courses to skip. The walk must use the same order
        // and the same test as SetMenuItems. If profile 0 holds slots 0 and 2 and profile 1 holds
        // slot 1, k = 2 passes over the first two and stops at profile 1, slot 1.
        int32_t k = number - mFirstCreated;
        int32_t profile = -1, slot = -1;
        for (int32_t p = 0; p < UserManager::kNumSlots && profile == -1; ++p)
            for (int32_t s = 0; s < 3; ++s) {
                if (HeldCourse(p, s) == nullptr) continue;
                if (k-- == 0) {
                    profile = p;
                    slot = s;
                    break;
                }
            }
        if (profile == -1) {
            // The profiles changed since the list was made: nothing to play.
            Diag_Printf("course select: no profile holds created course %d any more; choice refused", number);
            // This early way out needs its own repointing, to match the restore above.
            users->RepointUserInfoPointersForRound(0);
            EnableInput();
            Gaud_PlayUISound(2);
            return;
        }
        // The flag, the profile and the slot are all set before the holes are built, since
        // SetupCreatedHoles does nothing while the flag is off.
        g->SetCustomCourse(1);
        if (mode != nullptr) mode->SetCustomUserID(profile);
        g->SetCustomIndex(static_cast<uint32_t>(slot));
        SetupCreatedHoles();
    } else if (number == mRandomPosition) {
        g->SetCurrentCourse(kRandom18);
        if (mode != nullptr) mode->SetRandom18Course();
    } else {
        g->SetCurrentCourse(number);
    }
    users->RepointUserInfoPointersForRound(0);
    gUIOptions.ShowCourseOptions();
}

int32_t UICourseSelect::HandleInput(int32_t button) {
    switch (button) {
        case kAccept:
        case kStart: UISelectCourse(); break;
        case kBack:
            Gaud_PlayUISound(1);
            // Dropped on leaving, so that an abandoned pick does not turn the next opening into a
            // picker.
            mSelectionCallback = nullptr;
            HelpText("ClearHelpText", "CourseSelect");
            Hide();
            break;
        case kToggle:
            // The flag says what the next press shows: at 1 the description is called up and the
            // flag becomes 0, at 0 the info returns and it becomes 1.
            gFrontEndMovie->Call(mShowInfo != 0 ? "ShowCourseDesc" : "ShowCourseInfo", "iCSel");
            mShowInfo = mShowInfo != 0 ? 0 : 1;
            break;
        case kUp:
        case kDown: {
            const int32_t index = CurrentIndex();
            const bool atEnd = button == kUp ? index == 0 : index == mItems.count - 1;
            // Moving to another course withdraws the movie's ready mark, and UISelectCourse then
            // refuses a choice until the movie reports 1 again. At the end of the list in the
            // pressed direction the mark is left alone.
            if (!atEnd) gFrontEndMovie->Call("ClearReadyForOptions", "iCSel");
            // A move also brings back the info view, and the flag is reset with it so that the
            // next toggle matches what is on screen.
            mShowInfo = 1;
            gFrontEndMovie->Call("ShowCourseInfo", "iCSel");
            UIMenuCircBase::HandleInput(button);
            break;
        }
        default: UIMenuCircBase::HandleInput(button); break;
    }
    return 0;
}
