// Item records of menu screens that are declared outside their screens' classes. Each names the field
// that receives the state label ("a" or "ia") as kStateLabel; TExternArray copies a whole record when it
// loads an item, text buffers included.
#pragma once

#include <cstdint>

#include "ui/ZifSubscriberVariable.h"

// A course of the course-select menu (136 bytes; its text words are 32-bit). Movie names, in field order:
// -, lk, m1, ml (state), cl, ca, co, cp, cy, cd, ic, ip, ct, ls; the price line, the last word and the logo
// name buffer are not read by the movie.
struct UICourseItem {
    int32_t courseNumber;  // the course type, or the menu position of a created or the random course
    int32_t status;        // 1 open, 0 locked
    ptr32<const char> name;
    ptr32<const char> stateLabel;  // always 0 in the stored items
    ptr32<const char> textA;       // inside the course's display record
    ptr32<const char> textB;       // inside the display texts
    int32_t numberC;
    int32_t numberD;
    int32_t length;  // yards, or metres with metric units
    ptr32<const char> textE;
    ptr32<const char> logoName;
    ptr32<const char> pictureName;
    int32_t kind;       // 0 real course, 1 random course, 2 created course
    int32_t afterKind;  // always 0
    char price[64];     // four blanks, or a locked course's unlock price line
    int32_t reserved;
    char logoBuffer[9];  // a created course's logo name

    static constexpr ptr32<const char> UICourseItem::*kStateLabel = &UICourseItem::stateLabel;
};
static_assert(sizeof(UICourseItem) == 136);

// One golfer of the character-select screens' lists (64 bytes; its text words are 32-bit). Movie names, in
// field order: id, idx, t1, t2, lb (state), lk, then the ten ratings cP cB cA cSt cap cR cSp cPu cL cM.
// id: a roster golfer's id, -1 the load-user entry, -2 a profile's created golfer, -3 empty or hidden;
// lk: 0 free, 1 locked, 2 taken by another player.
struct UICharItem {
    int32_t id;
    int32_t idx;
    ptr32<const char> t1;
    ptr32<const char> t2;
    ptr32<const char> lb;
    int32_t lk;
    int32_t ratings[10];  // cP cB cA cSt cap cR cSp cPu cL cM

    static constexpr ptr32<const char> UICharItem::*kStateLabel = &UICharItem::lb;
};
static_assert(sizeof(UICharItem) == 64);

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
