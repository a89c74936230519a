/*
 * Runs a stack of menu levels over one screen and one cursor. PushLevel records a level's handler
 * and items, then shows the screen or, for a deeper level, appends opening steps. SetLevelItems
 * fills the cursor's array from the top level and makes its handler current; SelectItemInMenu
 * hands that handler the result, and HideMenuAssets takes a level off. mDepth counts the open
 * levels, so the top one is mLevels[mDepth - 1]. Levels opened by the movie share a single
 * mFlashHandler, whose target must follow the top level.
 */
#include "ui/UIMenuBase.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "platform/base/Diag.h"
#include "ui/UIHelpers.h"
#include "uiruntime/ZifAPI.h"

// The menu that owns the arrows, or null; each control thread pass compares itself with it.
UIMenuBase* UIMenuBase::s_arrow_owner = nullptr;

namespace {

constexpr int32_t kFERunMode = 3;

// A whole decimal integer (blanks around it allowed) that fits 32 bits; false for anything else.
bool ParseDecimal(const char* text, int32_t& out) {
    if (text == nullptr) return false;
    while (*text == ' ' || *text == '\t') ++text;
    if (*text == 0) return false;
    // strtoll reports overflow only through errno and does not clear it on success, so an old
    // error has to be removed first.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || errno != 0) return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    // Trailing text such as "12x" is refused, and so is 3000000000, which fits 64 bits but not 32.
    // The output is untouched on failure.
    if (*end != 0 || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

}  // namespace

// The caller provides room for three rows. The function of "mi" sits in the set-notify place, so a
// write from the movie starts a list update.
void UIMenuBase::FillMenuRows(ValueType* rows) {
    rows[0] = ValueType{"mai", &mCursor.mCurrentItem, kZifVarInt32, {}, {}, 1};
    rows[1] = ValueType{"mi", &mCursor.mUpdateTrigger, kZifVarInt32, &mMenu_StartUpdate_func, {}, 1};
    rows[2] = ValueType{"mn", &mCursor.mMoreItems, kZifVarInt32, {}, &mMenu_UpdateNextElement_func, 1};
}

void UIMenuBase::Init() {
    ZifScreenSubscriber::Init();
    for (UIMenuLevel& l : mLevels) {
        l.rememberedSelection = 0;
        l.rememberedFirstRow = 0;
    }
    AddVariable("mode", &mCursor.mUpdateMode);
    AddVariable("midx", &mCursor.mActiveIndex);
    mCursor.mScale = 1.0f;
    AddVariable("scale", &mCursor.mScale);
}

void UIMenuBase::Close() {
    for (UIExternCircleMenuIterator::MenuLevelStruct& l : mCursor.mMenuLevels) l.Clear();
    mCursor.Close();
    // The stored array too when the cursor walked the computed one: its block is the runtime's, which
    // closes with the module.
    if (IExternArray* stored = GetExternArray()) stored->vFlush();
    // OnShow and OnHide test this pointer, so after Close they reach no handler.
    mCurrentHandler = nullptr;
    mDepth = 0;
    ZifScreenSubscriber::Close();
}

void UIMenuBase::OnShow() {
    if (mCurrentHandler != nullptr) mCurrentHandler->onShow();
}

void UIMenuBase::OnHide() {
    if (mCurrentHandler != nullptr) mCurrentHandler->onHide();
}

// The control thread is removed before the level is taken off. With deeper levels open this closes
// just the top one.
void UIMenuBase::Hide() {
    ZifSubscriberVariable::RemoveThread(Handle(), &MenuControlThread_func, true);
    HideMenuAssets();
}

bool UIMenuBase::PushLevel(UIResponseHandler* handler, const UIMenuItemBaseSrc* items, int32_t count, bool computed) {
    if (mDepth >= kMaxLevels) {
        char sign[5];
        Diag_Printf("menu %s: a sixth menu level is refused", ZifSignatureText(GetSignature(), sign));
        return false;
    }
    // Each push selects the cursor's array anew: the computed one for items produced on request,
    // the stored one for a source table.
    mCursor.mItems = computed ? ComputedArray() : GetExternArray();
    UIMenuLevel& l = mLevels[mDepth];
    l.handler = handler;
    l.items = items;
    l.count = count;
    // The target is copied because the next movie-opened level overwrites the one in
    // mFlashHandler; SetLevelItems restores it from here.
    std::snprintf(l.flashTarget, sizeof l.flashTarget, "%s", handler == &mFlashHandler ? mFlashHandler.mTarget : "");
    if (mDepth == 0) {
        ZifScreenSubscriber::Show();
    } else {
        // Input is disabled first and enabled last, with the menu's own opening steps and the show
        // notification between.
        AppendStep(&DisableInputSequence_func);
        BuildCustomOpenScreenSequence();
        AppendStep(&OnShowSequence_func);
        AppendStep(&EnableInputSequence_func);
    }
    ++mDepth;
    return true;
}

void UIMenuBase::FSCommand(const char* command, const char* argument) {
    if (command != nullptr && strcasecmp(command, "ShowMenu") == 0) {
        // Tested before SetTarget, so that a refused command leaves the open level's target alone.
        if (mDepth >= kMaxLevels) {
            char sign[5];
            Diag_Printf("menu %s: a sixth menu level is refused", ZifSignatureText(GetSignature(), sign));
        } else {
            // The target must be set before PushLevel, which copies it into the level.
            mFlashHandler.SetTarget(argument);
            PushLevel(&mFlashHandler, nullptr, 0, true);
        }
    }
    ZifScreenSubscriber::FSCommand(command, argument);
}

void UIMenuBase::SetLevelItems() {
    if (mDepth < 1) return;
    UIMenuLevel& l = mLevels[mDepth - 1];
    // Back at a movie-opened level, its items, texts and answers come from its own clip again, not from
    // the clip of the deeper level that was closed.
    if (l.handler == &mFlashHandler && l.flashTarget[0] != 0) mFlashHandler.SetTarget(l.flashTarget);
    if (l.handler == &mFlashHandler) SetMenuItems_FromFlash();
    else SetMenuItems(l.items, l.count);
    mCurrentHandler = l.handler;
}

void UIMenuBase::SetMenuItems(const UIMenuItemBaseSrc* src, int32_t count) {
    IExternArray* a = mCursor.mItems;
    if (a == nullptr) return;
    if (count != 0) a->vSetNbrElems(count);
    a->vSetNbrElems(0);
    // The cursor is reset while the array is empty, and only then does the array get its final
    // length.
    mCursor.ListReset();
    a->vSetNbrElems(count);
    // A computed array gets only its length here; UpdateElementAndLabel fills an element when a
    // row is asked for.
    if (a == ComputedArray() || src == nullptr) return;
    const int32_t size = GetSizeofArrayStruct();
    // Source records are stepped in bytes because a menu's own record may be larger than the base
    // type: with 24-byte records the third starts at byte 48.
    const uint8_t* at = reinterpret_cast<const uint8_t*>(src);
    for (int32_t n = 0; n < a->vGetElemCount(); ++n) {
        UIMenuItemBaseDst* dst = a->GetItem(n);
        if (dst == nullptr) break;
        UpdateItemAndLabel(dst, reinterpret_cast<const UIMenuItemBaseSrc*>(at), n, "ia");
        at += size;
    }
}

void UIMenuBase::SetMenuItems_FromFlash() {
    char* reply = gTemporaryStringBuffer_UIHelpers;
    // Clears what an earlier user left in the shared buffer, which could otherwise be parsed as
    // the count if the movie does not answer.
    reply[0] = 0;
    ZifCallFunction("GetElemCount", reply, mFlashHandler.mTarget, 0);
    int32_t count = 0;
    if (!ParseDecimal(reply, count)) {
        Diag_Printf("menu: \"GetElemCount\" of %s answered \"%s\", not a number; no items", mFlashHandler.mTarget,
                    reply);
        count = 0;
    } else if (count < 0) {
        Diag_Printf("menu: \"GetElemCount\" of %s answered %d; no items", mFlashHandler.mTarget, count);
        count = 0;
    }
    IExternArray* a = mCursor.mItems;
    if (a != nullptr) {
        if (count != 0) a->vSetNbrElems(count);
        a->vSetNbrElems(0);
    }
    mCursor.ListReset();
    vSetNbrElems(count);
}

// Fills one element of the stored array for the given row, from the movie or from the top level's
// source table. An index outside the table leaves the element as the array returned it.
UIMenuItemBaseDst* UIMenuBase::UpdateElementAndLabel(int32_t index, const char* label) {
    IExternArray* stored = GetExternArray();
    if (stored == nullptr) return nullptr;
    UIMenuItemBaseDst* element = stored->UpdateElementAndLabel(-1, "ia");
    if (mDepth >= 1) {
        const UIMenuLevel& l = mLevels[mDepth - 1];
        if (l.handler == &mFlashHandler) {
            UpdateItemAndLabelFlash(element, index, label);
        } else if (l.items != nullptr && index >= 0 && index < l.count) {
            // The index is widened first so that the byte offset is multiplied in 64 bits.
            const uint8_t* at = reinterpret_cast<const uint8_t*>(l.items) + int64_t{index} * GetSizeofArrayStruct();
            UpdateItemAndLabel(element, reinterpret_cast<const UIMenuItemBaseSrc*>(at), index, label);
        }
    }
    return element;
}

int32_t UIMenuBase::ItemValue(UIMenuItemBaseDst* item) {
    IExternArray* stored = GetExternArray();
    return stored != nullptr ? stored->ItemValue(item) : -1;
}

void UIMenuBase::SelectItemInMenu(eSelectType type) {
    if (mDepth < 1) return;
    UIMenuLevel& l = mLevels[mDepth - 1];
    const int32_t previous = l.rememberedSelection;
    const int32_t count = mCursor.Count();
    // Wraps the active index into the list, negative values included: -1 with 5 items gives 4. An
    // empty list gives 0, and a cursor without activation gives -1, which ends the call.
    const int32_t index =
        mCursor.mNoActivation != 0 ? -1 : (count > 0 ? ((mCursor.mActiveIndex % count) + count) % count : 0);
    if (index == -1) return;
    l.rememberedSelection = index;
    l.rememberedFirstRow = mCursor.mFirstRow;
    // Deeper levels remembered places under the previous choice, so a different choice resets them
    // to the first row.
    if (index != previous)
        for (int32_t d = mDepth; d < kMaxLevels; ++d) {
            mLevels[d].rememberedSelection = 0;
            mLevels[d].rememberedFirstRow = 0;
        }
    if (mCurrentHandler == nullptr) {
        Hide();
        return;
    }
    // The handler receives -1 for anything but an accept, and also for an accept in an empty menu.
    int32_t result = -1;
    if (type == kSelectAccept && count > 0 && mCursor.mItems != nullptr)
        result = mCursor.mItems->ItemValue(mCursor.mItems->GetItem(index));
    mCurrentHandler->onClose(UIResponseValue(result));
}

// Takes the top level off and returns true only when that was the last one and the screen was
// hidden. With no level open it does nothing.
bool UIMenuBase::HideMenuAssets() {
    if (mDepth == 0) return false;
    --mDepth;
    // Uses the closing level's target, so it has to run before SetLevelItems points the handler
    // back at the level beneath.
    if (mCurrentHandler == &mFlashHandler) ZifCallFunction("PopMi", nullptr, mFlashHandler.mTarget, 0);
    if (mDepth == 0) {
        ZifScreenSubscriber::Hide();
        // In mode 3 the hit boxes are kept when the menu closes.
        if (gg.mode != kFERunMode) mCursor.FreeHitBoxes();
        return true;
    }
    AppendStep(&DisableInputSequence_func);
    BuildCustomCloseScreenSequence();
    AppendStep(&OnHideSequence_func);
    AppendStep(&EnableInputSequence_func);
    return false;
}

int32_t UIMenuBase::MenuControlThread() {
    // Refreshed on each pass before scrolling, so a change of arrow owner takes effect at the next
    // one.
    mCursor.mArrowOwner = s_arrow_owner == this ? 1 : 0;
    mCursor.ScrollMenu();
    return 0;
}

TZifSequenceStatus UIMenuBase::AddMenuControlThreadSequence_func(IZifSubscriberBase* handle, bool, void*) {
    ZifSubscriberVariable::AddThread(handle, &MenuControlThread_func, true);
    return kZifSequenceAtOnce;
}

TZifSequenceStatus UIMenuBase::RemoveMenuControlThreadSequence_func(IZifSubscriberBase* handle, bool, void*) {
    ZifSubscriberVariable::RemoveThread(handle, &MenuControlThread_func, true);
    return kZifSequenceAtOnce;
}

void UIMenuBase::mMenu_StartUpdate_func(IZifSubscriber* subscriber) {
    if (subscriber != nullptr) MenuOf(subscriber)->mCursor.StartUpdate();
}

void UIMenuBase::mMenu_UpdateNextElement_func(IZifSubscriber* subscriber) {
    if (subscriber != nullptr) MenuOf(subscriber)->mCursor.UpdateNextElement();
}

ZifThreadReturnValue UIMenuBase::MenuControlThread_func(IZifSubscriberBase* handle) {
    return MenuOf(handle)->MenuControlThread();
}

// ---- Default item records ----------------------------------------------------------------------------------

void UIMenu_FillDefaultItem(UiMenuItemDefaultDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) {
    if (dst == nullptr) return;
    dst->value = index;
    dst->stateLabel = label;
    // Without a source record the first line is empty; otherwise the record's key is looked up.
    dst->line1 = src != nullptr ? Locale_GetString(src->labelKey.get()) : "";
    dst->line2 = "";
}

// Asks the movie for the row's text key with "GetElem", passing the index as decimal text, and
// splits the localised text into two lines.
void UIMenu_FillDefaultItemFromFlash(UiMenuItemDefaultDst* dst, const char* target, int32_t index,
                                    const char* label) {
    if (dst == nullptr) return;
    char argument[16];
    std::snprintf(argument, sizeof argument, "%d", index);
    char reply[256] = {};
    ZifCallFunction("GetElem", reply, target, 1, argument);
    dst->value = index;
    dst->stateLabel = label;
    // Both lines are built in shared buffers, so filling another item writes over them.
    char* first = gTemporaryStringBuffer_UIHelpers;
    char* second = gSecondaryTemporaryStringBuffer_UIHelpers;
    std::snprintf(first, kUITemporaryStringBufferSize, "%s", Locale_GetString(reply));
    if (char* br = std::strstr(first, "<br>")) {
        // The tag is four characters long, and the second line starts right after it. Only the
        // first tag splits the text; a later one stays in the second line.
        std::snprintf(second, kUITemporaryStringBufferSize, "%s", br + 4);
        *br = 0;
        dst->hasSecondLine = 1;
    } else {
        second[0] = 0;
        dst->hasSecondLine = 0;
    }
    dst->line1 = first;
    dst->line2 = second;
}
