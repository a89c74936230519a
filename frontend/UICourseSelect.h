// "csel": the course select screen. Every real course, the created courses of all profiles and a random
// course sit on a circular menu; a description panel shows the course's display record ("CD_P") and texts
// ("CD_S"). Choosing an open course sets the game's course and opens the course options. The create-a-course
// screen uses the same screen as a plain picker by setting a selection callback.
#pragma once

#include <cstdint>

#include "platform/base/Endian.h"
#include "ui/UIMenuCirc.h"
#include "ui/UIMenuItems.h"

struct TStreamData;
using GM_CourseType_t = int32_t;

// One course display record of "CD_P" (48 bytes, big-endian).
struct CourseDisplayRecord {
    be32 code;        // the course identifier, first character in the top byte
    char textA[24];   // a text kept in the record
    be32 textB;       // byte offset into "CD_S"
    be32 numberC;
    be32 numberD;
    be32 yards;
    be32 textE;       // byte offset into "CD_S"
};
static_assert(sizeof(CourseDisplayRecord) == 48);

// The loaded display chunks; both stay as loaded until the front end closes (or a later chunk replaces
// them).
extern TStreamData* gCourseDisplayInfoStream;
extern TStreamData* gCourseDisplayStringDataStream;
void LoadCourseDispInfoCallBack(TStreamData* chunk);
void LoadCourseDispSymbolInfoCallBack(TStreamData* chunk);
// Frees both display chunks (the front end's close).
void UICourseSelect_ReleaseDisplayStreams();

// The number of display records, and the first whose code is the identifier (null when none).
int32_t CourseDisplay_Count();
const CourseDisplayRecord* CourseDisplay_Find(uint32_t code);
// Text A of a record when it ends inside its 24 bytes, else "" (with a diagnostic).
const char* CourseDisplay_TextA(const CourseDisplayRecord* record);
// The display text at a byte offset of "CD_S"; "" when there is no chunk, the offset is outside it or the
// text does not end inside it (with a diagnostic).
const char* CourseDisplay_Text(uint32_t offset);

// 1 when the course is open (not locked in the course table, or unlocked by the password record or by
// any of the four profile slots), else 0.
int32_t GM_vGetCourseStatus(GM_CourseType_t course);

class UICourseSelect : public UIMenuCircBase {
public:
    using SelectionCallback = void (*)(int32_t course);

    UICourseSelect();
    uint32_t GetSignature() override { return ZifSignature("csel"); }
    void Init() override;
    void Show() override;
    void OnShow() override {}
    void InitMenuParams() override {}
    void RegainFocus(uint32_t signature) override;
    void LooseFocus(uint32_t signature) override;
    int32_t HandleInput(int32_t button) override;
    IExternArray* GetExternArray() override { return &mItems; }
    void UpdateItemAndLabel(UIMenuItemBaseDst*, const UIMenuItemBaseSrc*, int32_t, const char*) override {}
    void SetMenuItems(const UIMenuItemBaseSrc* src, int32_t count) override;

    void UISelectCourse();
    void UIShowCourseOptions();
    // The current item (index modulo the count, made non-negative); null when there is none.
    UICourseItem* CurrentItem();
    int32_t CurrentIndex();

    TExternArray<UICourseItem> mItems;
    SelectionCallback mSelectionCallback = nullptr;
    int32_t mFirstCreated = -1;
    int32_t mLastCreated = -1;
    int32_t mRandomPosition = -1;
    uint8_t mShowInfo = 1;  // 1: the next toggle shows the description
    // The created courses' names, each cut to the 20 characters of its record (profile * 3 + slot).
    char mCreatedNames[12][21] = {};
};
extern UICourseSelect gUICourseSelect;
extern ValueType gCourseSelVariables[16];
