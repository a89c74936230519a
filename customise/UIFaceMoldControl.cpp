// The editor's controllers (one per layout: a button code becomes an editor action), the new golfer's
// walkthrough (the bypass question, the reload of the created golfer, the clothes and swing questions) and
// the closing callbacks that wait until the golfer is ready for its picture.
#include "customise/UIFaceMold.h"

UIFaceMold::ClosingCountDown UIFaceMold::sShutdownWithPicture;
UIFaceMold::ClosingCountDown UIFaceMold::sAfterSearchThumbnail;
UIFaceMold::ClosingCountDown UIFaceMold::sAfterNewClothingSection;
int32_t UIFaceMold::curForcePurchaseCategoryIdx = 0;
const int16_t UIFaceMold::forcePurchaseAssetIndices[3] = {1, 2, 7};
uint32_t UIFaceMold::sFailsafeTimer = 0;

// ---- controllers ------------------------------------------------------------------------------------------

int32_t UIFaceMold::ControlCircMenu(int32_t) { return 0; }
int32_t UIFaceMold::ControlProShopScreen(int32_t) { return 1; }
int32_t UIFaceMold::ControlSkills(int32_t) { return 1; }
int32_t UIFaceMold::ControlAnimations(int32_t) { return 1; }
int32_t UIFaceMold::ControlSearchScreen(int32_t) { return 1; }
int32_t UIFaceMold::ControlDuringPreview(int32_t) { return 0; }

// ---- the walkthrough --------------------------------------------------------------------------------------

void UIFaceMold::SuspendBasicsScreenForBypassQuery() {}
void UIFaceMold::ConfirmFMBypass() {}
void UIFaceMold::ConfirmBasicsScreen() {}
void UIFaceMold::FMRefuseBypass() {}
void UIFaceMold::FMChooseBypass() {}
void UIFaceMold::FMReturnToClothes() {}
void UIFaceMold::SkipSwing() {}
void UIFaceMold::FMSkipSwing() { gUIFaceMold.SkipSwing(); }
void UIFaceMold::GoIntoSwingWalkthrough() {}
void UIFaceMold::FMGoIntoSwingWalkthrough() { gUIFaceMold.GoIntoSwingWalkthrough(); }
void UIFaceMold::FMGoBackToBasics() {}
void UIFaceMold::FMEquipCustomSwing() {}
void UIFaceMold::ForceCharacterToThumbnailReadyState() {}
void UIFaceMold::PressedSliderMinMax() {}

// ---- closing callbacks ------------------------------------------------------------------------------------

int32_t UIFaceMold::ShutdownWithPictureThread() { return 1; }
int32_t UIFaceMold::AfterSearchThumbnailThread() { return 1; }
int32_t UIFaceMold::AfterNewClothingSectionThread() { return 1; }
int32_t UIFaceMold::AfterFMBypassGetSomeClothesOnThread() { return 1; }

namespace {
UIFaceMold& Editor(IZifSubscriberBase* handle) {
    return *static_cast<UIFaceMold*>(ZifScreenSubscriber::ScreenOf(handle));
}
}  // namespace

int32_t UIFaceMold::ShutdownWithPictureThread_func(IZifSubscriberBase* handle) {
    return Editor(handle).ShutdownWithPictureThread();
}
int32_t UIFaceMold::AfterSearchThumbnailThread_func(IZifSubscriberBase* handle) {
    return Editor(handle).AfterSearchThumbnailThread();
}
int32_t UIFaceMold::AfterNewClothingSectionThread_func(IZifSubscriberBase* handle) {
    return Editor(handle).AfterNewClothingSectionThread();
}
int32_t UIFaceMold::AfterFMBypassGetSomeClothesOnThread_func(IZifSubscriberBase* handle) {
    return Editor(handle).AfterFMBypassGetSomeClothesOnThread();
}
