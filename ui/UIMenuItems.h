// Item records of menu screens that are declared outside their screens' classes. Each names the field
// that receives the state label ("a" or "ia") as kStateLabel; TExternArray copies a whole record when it
// loads an item, text buffers included.
#pragma once

#include <cstdint>

#include "ui/ZifSubscriberVariable.h"

// A course of the course-select menu. Movie names, in field order: -, lk, m1, ml (state), cl, ca, co, cp,
// cy, cd, ic, ip, ct, ls; the logo name buffer is not read by the movie.
struct UICourseItem {
    int32_t courseNumber;  // the course type, or the menu position of a created or the random course
    int32_t status;        // 1 open, 0 locked
    const char* name;
    const char* stateLabel;
    const char* textA;
    const char* textB;
    int32_t numberC;
    int32_t numberD;
    int32_t length;  // yards, or metres with metric units
    const char* textE;
    const char* logoName;
    const char* pictureName;
    int32_t kind;                       // 0 real course, 1 random course, 2 created course
    ZifStaticCharBuffer<64> price;      // four blanks, or a locked course's unlock price line
    ZifStaticCharBuffer<9> logoBuffer;  // a created course's logo name

    static constexpr const char* UICourseItem::*kStateLabel = &UICourseItem::stateLabel;
};

// One item of the face editor's ring. Movie names: ml (state), ic, is, tx, t2, lc.
struct FMMenuItem {
    const char* frameName;
    int32_t flow;
    int32_t mode;
    const char* label;
    const char* label2;
    int32_t lineCount;  // 1 or 2

    static constexpr const char* FMMenuItem::*kStateLabel = &FMMenuItem::frameName;
};

// One item of the pro shop's menu: the label the base hands over. Movie name: nl (state).
struct PSMenuItem {
    const char* label;

    static constexpr const char* PSMenuItem::*kStateLabel = &PSMenuItem::label;
};
