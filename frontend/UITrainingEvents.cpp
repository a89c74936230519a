/*
 * Lists the training events open to player 0 and starts the chosen one. The rows come from the
 * event manager inside the user's Confidence record, not from a source table, and the same index
 * selects the row, its event and its details. Whenever the highlighted row changes, the details
 * are sent to the movie again. Cross or Start hands the highlighted event to the training driver.
 */
#include "frontend/UITrainingEvents.h"

#include "ai/Confidence.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverTrainingEvent.h"
#include "career/UserManager.h"
#include "core/Locale.h"
#include "frontend/FrontEndMovie.h"
#include "game/CourseTable.h"
#include "ui/UI_ComponentManager.h"

// The first two entries describe the current item; the rest, from index 2, are left to
// FillMenuRows.
ValueType gTrainingEventsVariables[5];

namespace {
constexpr int32_t kDown = 4, kUp = 8, kTriangle = 16, kCross = 256, kStart = 4096;
constexpr uint8_t kHoleEvent = 6;

// Points into the user's Confidence record and is null when there is none, so callers test it
// before use.
TrainingEventManager* Manager() {
    Confidence* c = GetUserConfidence(0);
    return c != nullptr ? &c->training : nullptr;
}
void MovieCall(const char* function, const char* target, const char* argument = nullptr) {
    if (gFrontEndMovie != nullptr) gFrontEndMovie->Call(function, target, argument);
}
const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }
}  // namespace

// Gives -1 while no item is active, whatever index the cursor still holds.
int32_t UITrainingEvents::Highlighted() const { return mCursor.mNoActivation != 0 ? -1 : mCursor.mActiveIndex; }

UITrainingEvents::UITrainingEvents() {
    if (this != &gUITrainingEvents) return;
    ValueType* t = gTrainingEventsVariables;
    t[0] = ValueType{"ml", &mItems.current.label, kZifVarTextPointer, {}, {}, 1};
    t[1] = ValueType{"ic", &mItems.current.logo, kZifVarTextPointer, {}, {}, 1};
    FillMenuRows(t + 2);
}

void UITrainingEvents::Init() {
    // The item calls go to the screen's own movie instance; the cursor sends nothing without a target.
    mCursor.mTarget = gFlashUpdateList_UITrainingEvents.target;
    mCursor.mItemFunction = gFlashUpdateList_UITrainingEvents.itemFunction;
    mCursor.mAllItemsFunction = gFlashUpdateList_UITrainingEvents.allItemsFunction;
    if (this == &gUITrainingEvents) {
        mStaticTable = gTrainingEventsVariables;
        mStaticCount = 5;
    }
    UIMenuCircBase::Init();
    mLevel = 0;
    mVisibleRows = 10;
    mCircleType = kCircleMenuRows;
    mState = kClosed | kAnyState;
    mValidEvents = 0;
    // Equals what Highlighted gives when nothing is active, so the first real highlight counts as
    // a change.
    mLastPointed = -1;
}

void UITrainingEvents::Show() {
    if (mDepth == 0) {
        mCursor.mItems = GetExternArray();
        // Pushed without source rows, since SetMenuItems ignores its arguments and asks the event
        // manager instead.
        PushLevel(nullptr, nullptr, 0, false);
    }
    TrainingEventManager* m = Manager();
    mValidEvents = m != nullptr ? m->GetNumValidEvents() : 0;
    Confidence* c = GetUserConfidence(0);
    if (c != nullptr && c->newTrainingEvent != 0) {
        // The new-event notice is withdrawn once: the flag is cleared with it, so later openings
        // leave it alone until the flag is set again.
        c->newTrainingEvent = 0;
        MovieCall("HideNewEventChiron", "_root.iTbox");
    }
    MovieCall("ShowControllerHelpText", "_root.iTbox", mValidEvents > 0 ? "vtsp" : "tBck");
}

void UITrainingEvents::SetMenuItems(const UIMenuItemBaseSrc*, int32_t) {
    TrainingEventManager* m = Manager();
    const int32_t n = m != nullptr ? m->GetNumValidEvents() : 0;
    if (n != 0) {
        mItems.vSetNbrElems(n);
        mItems.vSetNbrElems(0);
    }
    mCursor.ListReset();
    mItems.vSetNbrElems(n);
    // Bounded by the array's own count rather than n, so only elements the array reports are
    // written.
    for (int32_t i = 0; i < mItems.count; ++i) {
        UITrainingEventsItem& item = mItems.data[i];
        item.word = i;
        item.label = "";
        const TrainingEvent* e = m->GetValidEventPtr(i);
        item.logo = e != nullptr ? OrEmpty(CourseTable::getCourseLogo(e->course)) : "";
    }
    if (n > 0) {
        MovieCall("SetHasEvents", "itrne");
        mCursor.ActivateItem(0, 1);
        // The first row is activated here and not through HandleInput, so its details have to be
        // sent explicitly.
        ShowEventInfo(0);
    } else {
        MovieCall("SetNoEvents", "itrne");
    }
}

const char* UITrainingEvents::EventTypeKey(const TrainingEvent& event) {
    // Type 6 alone is a hole event; every other value is shown as a shot event.
    return event.type == kHoleEvent ? "UI_HoleTypeEvent" : "UI_ShotTypeEvent";
}

void UITrainingEvents::ShowEventInfo(int32_t index) {
    TrainingEventManager* m = Manager();
    const TrainingEvent* e = m != nullptr ? m->GetValidEventPtr(index) : nullptr;
    // With no manager or no event at this index, the details already on screen stay as they are.
    if (e == nullptr) return;
    e->GetEventDescription(mDescription, index);
    // The order is fixed by the movie call: course name, logo, type text, description. Null texts
    // are replaced by empty ones.
    const char* args[4] = {OrEmpty(CourseTable::getCourseLongName(e->course)),
                           OrEmpty(CourseTable::getCourseLogo(e->course)), OrEmpty(Locale_GetString(EventTypeKey(*e))),
                           mDescription};
    if (gFrontEndMovie != nullptr) gFrontEndMovie->CallN("UpdateEventInfo", "itrne", 4, args);
}

int32_t UITrainingEvents::HandleInput(int32_t button) {
    // With an empty list only Triangle does anything, so the code below can count on at least one
    // event.
    if (mValidEvents == 0) {
        if (button == kTriangle) Hide();
        return 0;
    }
    const int32_t before = Highlighted();
    switch (button) {
        case kTriangle: Hide(); return 0;
        case kUp: mCursor.ActivatePrevRow(1); break;
        case kDown: mCursor.ActivateNextRow(1); break;
        case kCross:
        case kStart: {
            GameModeDriverManager* mgr = GMDriverMgr();
            GameModeDriver* driver = mgr != nullptr ? mgr->GetGameModeDriver() : nullptr;
            void* out = nullptr;
            TrainingEventManager* m = Manager();
            // The event starts only if the current driver answers as a training driver; otherwise
            // the button has no effect.
            if (driver != nullptr && m != nullptr && driver->QueryInterface(GM_DRIVER_TRAINING, out) && out != nullptr) {
                auto* training = static_cast<GameModeDriverTrainingEvent*>(out);
                training->SetMode(0);
                // Mode and event data must both be in place before StartEvent.
                training->SetTrainingData(m->GetValidEventPtr(Highlighted()));
                training->StartEvent();
            }
            break;
        }
        default: break;
    }
    // Compares with the row noted before the button was handled: moving from row 2 to row 3 sends
    // the details of 3, while a button that moves nothing sends nothing.
    if (Highlighted() != before) ShowEventInfo(Highlighted());
    return 0;
}

int32_t UITrainingEvents::HandleMouseInput(float x, float y) {
    const int32_t highlighted = Highlighted();
    // The comparison comes before the base class handles the pointer, so a row activated by this
    // call has its details sent on the next one.
    if (highlighted != mLastPointed) ShowEventInfo(highlighted);
    mLastPointed = highlighted;
    return UIMenuCircBase::HandleMouseInput(x, y);
}

void UITrainingEvents::Hide() {
    MovieCall("ClearHelpText", "_root.iTbox", "Hole");
    // The menu's control thread is removed before the assets are hidden, so it is not left running
    // for a closed screen.
    ZifSubscriberVariable::RemoveThread(Handle(), &UIMenuBase::MenuControlThread_func, true);
    UIMenuBase::HideMenuAssets();
}
