// The editor's pro shop: the pro-shop item menu the editor fills ('psmu'), the behaviour objects that
// decide what its items show and what its buttons do, and the prices the shop charges and refunds.
#pragma once

#include <cstdint>

#include "customise/UIProShopMenu.h"
#include "ui/ZifSequence.h"

// What the pro-shop item menu asks of the list it shows. Index is a position in the editor's list cache,
// clip the movie path of an item clip, flow the editor sub-screen the menu was shown for, code a UI
// button code.
class IProShopMenuBehavior {
public:
    virtual ~IProShopMenuBehavior() = default;
    virtual void OnInit(long flow) = 0;
    virtual void UpdateMovieClip(long index, const char* clip, long flow) = 0;
    virtual void OnMoveSelection(long index, long flow) = 0;
    // True when the menu goes on with its own handling of the (possibly changed) code.
    virtual bool OnInput(long& /*code*/, long /*index*/, long /*flow*/) { return true; }
    virtual void ChangeItemInGroup(long /*index*/, long /*direction*/, long /*flow*/) {}
};

// The head-start presets of the appearance screen: CIRCLE applies the highlighted preset to the golfer.
class PSMBehavior_HeadStart : public IProShopMenuBehavior {
public:
    void OnInit(long flow) override;
    void UpdateMovieClip(long index, const char* clip, long flow) override;
    void OnMoveSelection(long, long) override {}
    bool OnInput(long& code, long index, long flow) override;
    // The preset number list position `index` stands for: 60 presets per gender (female second), 12 per
    // age bracket of the editor's selected age.
    static int32_t PresetNumber(long index);
};

// Every shop list (categories, search results, featured items, the wardrobe, era clothing, swings and
// reactions): prices and status, colour variants, subcategory switching, buying, previewing and selling.
class PSMBehavior_ProShop : public IProShopMenuBehavior {
public:
    void OnInit(long flow) override;
    void UpdateMovieClip(long index, const char* clip, long flow) override;
    void OnMoveSelection(long index, long flow) override;
    bool OnInput(long& code, long index, long flow) override;
    void ChangeItemInGroup(long index, long direction, long flow) override;
    // Shows the controller help of the item (an asset index; nothing for a negative one) and answers the
    // key shown.
    const char* SetupHelpText(long asset, long flow);
    // The group buttons' repeat guard: the display frame of the previous call that reached the guard and
    // the direction of the last change applied (both 0 at start, kept for the whole run).
    static uint32_t lastDirFrameCounter;
    static long lastDirection;
};

// The owned items of the skills screen with the bonus tokens placed on each, and the token popup.
class PSMBehavior_MySkills : public IProShopMenuBehavior {
public:
    void OnInit(long flow) override;
    void UpdateMovieClip(long index, const char* clip, long flow) override;
    void OnMoveSelection(long index, long flow) override;
    bool OnInput(long& code, long index, long flow) override;
};

extern PSMBehavior_HeadStart psmHeadStartDef;
extern PSMBehavior_ProShop psmProShopDef;
extern PSMBehavior_MySkills psmMySkillsDef;


// The answer to the sell question: sells the current item.
void FMSellAccepted();

// The price a purchase of the item takes: 0 for a free (level 0) or owned item; else its sale price while
// on sale, otherwise its retail price. A sale price below 0 (preset items carry -666) is no sale and a
// retail price below 0 counts as 0. -1 when the asset names no record.
long FM_ProShopPurchasePrice(long asset);
// What selling the item returns: a quarter of its retail price (below 0 counts as 0), truncated.
long FM_ProShopSellPrice(long asset);
// The 12 token kinds' names; kind 2 has none.
extern const char* const gFMTokenKindKeys[12];

