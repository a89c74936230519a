#include "ui/UIInterim.h"

UIInterimState gUIInterim;

bool UIInterim_TutorialHidesCursor() { return gUIInterim.tutorialHidesCursor != 0; }

void UIScreenInterim::Init() {
    ZifScreenSubscriber::Init();
    if ((mBinding & kAnyStateFlag) != 0) mState |= kAnyState;
    if (mFixedPriority != kFramework) mPriority = mFixedPriority;
}

void UIScreenInterim::Show() {
    ++mShows;
    if ((mBinding & kShowDoesNothing) == 0) ZifScreenSubscriber::Show();
}
