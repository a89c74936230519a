// "wtei": the information panel of the event highlighted on the star-challenge board: course, game, event
// name, purse, holes and the first opponent with a picture. The movie asks for the texts by writing "sf".
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

class UIEventInfo : public ZifScreenSubscriber {
public:
    static constexpr int32_t kPictures = 4;

    UIEventInfo();
    uint32_t GetSignature() override { return ZifSignature("wtei"); }
    void Init();
    int32_t HandleInput(int32_t button) override;
    // The pointer stops here without showing the cursor.
    int32_t HandleMouseInput(float, float) override { return 2; }

    // Fills the panel from the star-challenge driver's selected event; nothing without that driver.
    void NotifySetFields();
    static void NotifySetFields_func(IZifSubscriber* subscriber);
    // The text of a hole-selection type: full 18, front 9, back 9, otherwise random.
    static const char* HolesKey(int32_t holeSelectType);

    int32_t mSetFields = 0;                 // "sf"
    int32_t mOpponents = 0;                 // "no"
    char mPictureNames[kPictures][32] = {};
    const char* mPictures[kPictures] = {};  // "o1" to "o4"
    // The panel's texts as last written to the movie.
    char mCourse[64] = {};
    char mGameMode[64] = {};
    const char* mEventName = "";
    char mPurse[64] = {};
    const char* mHoles = "";
    char mGolfer1[80] = {};
};
extern ValueType gFlashAccessibleVariables_UIEventInfo[6];
extern UIEventInfo gUIEventInfo;
