// The storage dialog screens run headless, without a movie: the UI runtime's heap and subscriber
// manager hold the screens' steps, and each frame every open and close animation counts as ended at
// once. A dialog waiting for the player is answered through the screens' own answer paths: the confirm
// popup's CROSS, the question and list popups' choice.
#pragma once

#include "core/GLOBALS.h"
#include "savegame/MemCardDialogs.h"
#include "savegame/SavedGameTask.h"
#include "ui/ZifControllerListener.h"
#include "ui/ZifSubscriberManager.h"
#include "ui/ZifThreadManager.h"
#include "uiruntime/ZifAllocator.h"

namespace savedialogs {

enum class Kind { None, Confirm, Question, List };

inline ZifScreenSubscriber* const kScreens[] = {&gUIMemCardPopup,        &gUIMemCardMenuPopup,
                                                &gUIMemCardConfirmPopup, &gUIMemCardConfirmPopupLarge,
                                                &gUIMemCardBrowsePopup,  &gUIMemCardAction};

inline void Start() {
    ZifAllocator::Init(ZifConfigRow(gg.mode));
    ZifSubscriberManager::GetManager();
    gUIMemCardPopup.Init();
    gUIMemCardMenuPopup.Init();
    gUIMemCardConfirmPopup.Init();
    gUIMemCardConfirmPopupLarge.Init();
    gUIMemCardBrowsePopup.Init();
    gUIMemCardAction.Init();
}

inline void Stop() {
    gUIMemCardBrowsePopup.Close();
    gUIMemCardConfirmPopup.Close();
    gUIMemCardConfirmPopupLarge.Close();
    gUIMemCardMenuPopup.Close();
    gUIMemCardPopup.Close();
    gUIMemCardAction.Close();
    gUIMemCardConfirmPopup.mOpen = gUIMemCardConfirmPopupLarge.mOpen = 0;
    gUIMemCardMenuPopup.mShown = 0;
    gUIMemCardPopup.mOpenCount = 0;
    ZifSubscriberManager::DestroyManager();
    ZifControllerListener::ClearStack();
    ZifAllocator::Close();
}

// The record's popup kind and condition as the dialog that waits opened (the device poll may rebuild
// the message while it waits).
struct Opened {
    int32_t kind = 0;
    int32_t condition = 0;
    const SavedGameTask* task = nullptr;
};
inline Opened gOpened;

// One frame of the screens, after the machine's.
inline void Frame() {
    const SavedGameTask* t = SavedGameTask::s_pActiveTask;
    if (t != nullptr && t->m_nState == 0 && t->m_nResult == SGR_NONE) {
        if (gOpened.task != t && gMemCardMgr != nullptr)
            gOpened = Opened{gMemCardMgr->m_ePopupKind, gMemCardMgr->m_eCondition, t};
    } else {
        gOpened.task = nullptr;
    }
    for (ZifScreenSubscriber* s : kScreens) s->mSequence.ac = 1;
    ZifThreadManager::UpdateThread(ZifThreadManager::GetManager());
}

inline bool IsOpen(const ZifScreenSubscriber& s) {
    return (s.mState & (ZifScreenSubscriber::kOpen | ZifScreenSubscriber::kClosing)) ==
           ZifScreenSubscriber::kOpen;
}

// The dialog that is open and waits for the player's answer.
inline Kind Waiting() {
    const SavedGameTask* t = SavedGameTask::s_pActiveTask;
    if (t == nullptr || t == SavedGameTask::s_pIdleTask || t->m_nState != 0 || t->m_nResult != SGR_NONE)
        return Kind::None;
    if (gUIMemCardConfirmPopup.mOpen && IsOpen(gUIMemCardConfirmPopup)) return Kind::Confirm;
    if (gUIMemCardMenuPopup.mShown && IsOpen(gUIMemCardMenuPopup)) return Kind::Question;
    if (gUIMemCardBrowsePopup.mDepth > 0 && IsOpen(gUIMemCardBrowsePopup)) return Kind::List;
    return Kind::None;
}

// The number of choices (list items) of the waiting dialog.
inline int32_t Choices(Kind k) {
    switch (k) {
        case Kind::Confirm:
            return 1;
        case Kind::Question:
            return gUIMemCardMenuPopup.mNumChoices;
        case Kind::List:
            return gUIMemCardBrowsePopup.mNumItems;
        default:
            return 0;
    }
}

inline int32_t DefaultChoice(Kind k) {
    return k == Kind::Question ? gUIMemCardMenuPopup.mDefaultChoice : 0;
}

// Answers the waiting dialog with choice or item `index`.
inline void Answer(Kind k, int32_t index) {
    switch (k) {
        case Kind::Confirm:
            gUIMemCardConfirmPopup.HandleInput(256);
            break;
        case Kind::Question:
            gUIMemCardMenuPopup.onClose(UIResponseValue(index));
            break;
        case Kind::List:
            gUIMemCardBrowsePopup.onClose(UIResponseValue(index));
            break;
        default:
            break;
    }
}

}  // namespace savedialogs
