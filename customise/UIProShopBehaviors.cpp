// What the pro-shop item menu shows and does for each kind of list: the head-start presets of the
// appearance screen, every shop list, and the owned items of the skills screen with their bonus tokens.
// The behaviours keep no state of their own beyond the group buttons' repeat guard; everything they change
// lives in the editor, the menu, the catalogue's group table and the profile.
#include <cstdio>
#include <cstring>

#include "audio/Gaud.h"
#include "career/UserInfo.h"
#include "core/Locale.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/CrAPSale.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/Preset.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldShop.h"
#include "customise/UIProShopMenu.h"
#include "frontend/FrontEndMovie.h"
#include "game/GamePlayer.h"
#include "graphics/LLDisp_Gc.h"
#include "savegame/MemCardDialogs.h"
#include "shot/CustomSwingFE.h"
#include "ui/UICheckedFormat.h"
#include "ui/UIModule.h"
#include "uiruntime/ZifStreamSupport.h"

uint32_t PSMBehavior_ProShop::lastDirFrameCounter = 0;
long PSMBehavior_ProShop::lastDirection = 0;

namespace {

constexpr long kLeft = 1;
constexpr long kRight = 2;
constexpr long kTriangle = 16;
constexpr long kCross = 256;
constexpr long kSquare = 512;
constexpr long kCircle = 1024;
constexpr long kStart = 4096;

constexpr int32_t kHeadStartPerGender = 60;
constexpr int32_t kHeadStartPerBracket = 12;
constexpr int32_t kMaxReactions = 8;
constexpr long kGroupMembersRead = 40;
constexpr uint32_t kGroupRepeatFrames = 10;
constexpr int32_t kClubsFlow = 10;
constexpr long kClubsSubcategories = 6;
constexpr int32_t kNoIconNumber = 4900;

FE_CrAPDB* Db() {
    return FE_CrAPDBMgr();
}
const FE_CrAP_Asset_t* Asset(long index) {
    return Db() != nullptr ? Db()->GetAsset(index) : nullptr;
}
UserInfo* Profile() {
    return GetCurrentUserInfo();
}
CrAPInfo_t* Record() {
    UserInfo* p = Profile();
    return p != nullptr ? p->GetCrAPInfo() : nullptr;
}

bool GolferReady() {
    const FE_sGolferSlot* slot = FE_gCharRenderMgr != nullptr ? FE_gCharRenderMgr->currentSlot : nullptr;
    return slot != nullptr && slot->ready != 0;
}

void Text(const char* path, const char* text) {
    gFrontEndMovie->SetText(path, text != nullptr ? text : "");
}
void Int(const char* path, int32_t value) {
    gFrontEndMovie->SetInt(path, value);
}
void ClearHelp(const char* group) {
    gFrontEndMovie->Call("ClearHelpText", "_root.iTbox", group);
}
void Play(const char* clip, const char* label) {
    gFrontEndMovie->Call("gotoAndPlay", clip, label);
}

// The (category, subcategory index, entry) a listed item stands for.
struct Triple {
    short category = kFE_CrAP_NoCategory;
    long subIndex = -1;
    long entry = -1;
};

Triple TripleOf(long asset) {
    Triple t;
    if (Asset(asset) != nullptr)
        Db()->GetCategorySubcategoryAndEntryNumFromAssetID(asset, &t.category, &t.subIndex, &t.entry, true);
    return t;
}

bool IsCreatedSwing(const Triple& t) {
    return FE_Crap_ItemIsCreatedSwing(t.category, t.subIndex, t.entry);
}
bool Locked(const Triple& t) {
    return GM_vIsCrAPItemLocked(t.category, t.subIndex, t.entry);
}
bool Owned(const Triple& t) {
    return GM_vIsCrAPItemOwned(t.category, t.subIndex, t.entry);
}
bool Free(const FE_CrAP_Asset_t& r) {
    return r.level == 0;
}

// The record that carries the item's modifiers and stands for it in the worn test: the one its lock value
// names under lock mode 28, else its own.
long Effective(long asset) {
    const FE_CrAP_Asset_t* r = Asset(asset);
    if (r == nullptr || r->lockMode != 28) return asset;
    const long target = r->lockValue;
    return Asset(target) != nullptr ? target : asset;
}

// The list position is one the editor's list cache holds.
bool Listed(long index) {
    const UIFaceMold& e = gUIFaceMold;
    return index >= 0 && index < e.mListCacheCount && e.mListCache.get() != nullptr;
}
long AssetAt(long index) {
    return Listed(index) ? gUIFaceMold.mListCache.get()[index] : -1;
}

// The brand of a sponsor number: "UI_Sponsor<n>"'s text, empty without a sponsor.
const char* BrandText(int sponsor) {
    return sponsor < 0 ? "" : Locale_GetStringIndexed("UI_Sponsor00", sponsor);
}

// Loads an icon movie into the clip's icon through the runtime's "game" subscriber.
void LoadIcon(const char* clip, const char* movie) {
    char argument[128];
    std::snprintf(argument, sizeof argument, "%s/icon,%s.swf,", clip, movie);
    gFrontEndMovie->Command("game_loadMovie", argument);
}

// A movie name the front-end stream's table of contents holds, or the placeholder.
bool InTableOfContents(const char* name) {
    ZifStreamSupport* streams = GetZifStreamSupport();
    return streams != nullptr && streams->mToc.GetOffset(name) != -1;
}

// The item's icon: the placeholder first, then (when numbered icons are wanted) the catalogue's icon of
// the item, the female form for a female golfer when the table of contents holds it.
void LoadItemIcon(const char* clip, long asset, bool numbered) {
    LoadIcon(clip, "crap_xxxx");
    if (!numbered) return;
    const int32_t number = FE_CrAP_GetIconNumber(asset);
    if (number < 0 || number >= kNoIconNumber) return;
    const CrAPInfo_t* info = Record();
    char name[32];
    std::snprintf(name, sizeof name, "crap_%04d_f", static_cast<int>(number));
    if (info == nullptr || info->gender != 1 || !InTableOfContents(name))
        std::snprintf(name, sizeof name, "crap_%04d", static_cast<int>(number));
    LoadIcon(clip, InTableOfContents(name) ? name : "crap_xxxx");
}

void HideTokens(const char* clip) {
    gUIProShopMenu.SetMenuItemTokenIndicators(clip, -2, -1, -1, -1);
}

void ShowScrollNumber(long index, long count) {
    char text[32];
    std::snprintf(text, sizeof text, "%d / %d", static_cast<int>(index + 1), static_cast<int>(count));
    Text("/psmu/psmu/scrnum", text);
}

void ShowMoney() {
    UserInfo* p = Profile();
    if (p == nullptr) return;
    char digits[16];
    char text[32];
    UI_GetMoneyString(static_cast<int32_t>(p->GetUserMoney()), digits, sizeof digits, 0);
    Locale_SetMoneyString(text, sizeof text, digits);
    Text("iTbox.topCircMoney.text.topTextMoney", text);
    Text("iPSMenu.txtCurCash", text);
}

// The subcategory's name as the subtitle, when it has one.
void ShowSubcategoryName(short category, long subIndex) {
    char name[64];
    if (FE_CrAP_GetSubCategoryNameForCategoryAndSubcategoryIndex(category, subIndex, name, sizeof name))
        Text("iPSMenu.subTitle.txtSubTitle", name);
}

void ShowNoResults(long count) {
    Int("/psmu/psmu/nores/_alpha", count == 0 ? 100 : 0);
}

void Popup(const char* key) {
    gUIMemCardConfirmPopup.ShowConfirmPopup(key, nullptr, 1, 0);
}

// The record's message (how a locked item is unlocked), or null.
const char* LockMessage(const FE_CrAP_Asset_t& r) {
    return r.lockMessage != 0xFFFF ? FE_CrAPDB::Symbol(r.lockMessage) : nullptr;
}

// Title key and colour-cycle hint of a shop flow; a null key leaves the title as it is.
struct ShopTitle {
    const char* key;
    int32_t colourCycle;
};
ShopTitle TitleOf(long flow) {
    static const ShopTitle kByFlow[23] = {
        {nullptr, 1},      {"UI_Shirt", 1},   {"UI_Pants", 1},  {"UI_Shoes", 1}, {"UI_FMM_Wrdrb", 0},
        {"UI_Hats", 1},    {"UI_Glass", 1},   {"UI_Jewl", 1},   {"UI_Miscl", 1}, {"UI_Sks", 1},
        {"UI_Clbs", 1},    {"UI_Shft", 0},    {"UI_Bls", 0},    {"UI_Gps", 0},   {"UI_Glvs", 0},
        {"UI_Era1", 1},    {"UI_Era2", 1},    {"UI_Era3", 1},   {"UI_Era4", 1},  {"UI_PkSwng", 0},
        {"UI_PosReac", 0}, {"UI_NegReac", 0}, {"UI_FetItm", 1},
    };
    if (flow == -1) return {"UI_Results", 1};
    if (flow < 0 || flow > 22) return {nullptr, 1};
    return kByFlow[flow];
}

struct FlowCategory {
    int16_t category = -1;
    int32_t subIndex = -1;
};
FlowCategory CategoryOf(long flow) {
    FlowCategory c;
    gUIFaceMold.ProShopScreenToCategory(static_cast<eFMFlow_t>(flow), &c.category, &c.subIndex);
    return c;
}

// Rebuilds the editor's list after a group's current item changed: the new golfer's list, the featured
// items, the wardrobe or the flow's category list.
long RebuildList(const FlowCategory& c) {
    UIFaceMold& e = gUIFaceMold;
    if (e.mNewUser != 0) return e.SetupListCacheForNewUserItems(c.category, c.subIndex);
    if (e.mCurrentFlowScreen == 22) return e.SetupListCacheForFeaturedItems();
    if (e.mCurrentFlowScreen == 4) return e.SetupListCacheForWardrobeItems(0);
    return e.SetupListCacheForCatAndSubCat(c.category, c.subIndex);
}

// Subcategory switching on LEFT/RIGHT: the shop's category flows below 11 but the wardrobe (and the search
// results), and the era flows.
bool SwitchesSubcategories(long flow) {
    return (flow < 11 && flow != 4) || (flow >= 15 && flow <= 18);
}

}  // namespace

// ---- head-start presets -------------------------------------------------------------------------------

int32_t PSMBehavior_HeadStart::PresetNumber(long index) {
    const CrAPInfo_t* info = Record();
    const int32_t gender = info != nullptr && info->gender == 1 ? 1 : 0;
    return gender * kHeadStartPerGender + UIFaceMold::AgeBracket(UIFaceMold::selAge) * kHeadStartPerBracket +
           static_cast<int32_t>(index);
}

void PSMBehavior_HeadStart::OnInit(long) {
    gUIProShopMenu.mColourCycleHint = 0;
    Text("iPSMenu.titleClip.txtTitle", Locale_GetString("UI_HeadStart"));
    Int("iPSMenu.scrbar.Enabled", 1);
    gUIProShopMenu.RefreshScrollBar();
    Int("/psmu/psmu/descClip/_visible", 0);
    Int("/psmu/psmu/subTitle/_visible", 0);
}

void PSMBehavior_HeadStart::UpdateMovieClip(long index, const char* clip, long) {
    if (clip == nullptr) return;
    const CrAPInfo_t* info = Record();
    char name[32];
    std::snprintf(name, sizeof name, "hs_%c_%d_%02d_%02d_0", info != nullptr && info->gender == 1 ? 'f' : 'm',
                  static_cast<int>(UIFaceMold::AgeBracket(UIFaceMold::selAge)), static_cast<int>(index),
                  static_cast<int>(sFE_CrAP_SkinToneIndex));
    LoadIcon(clip, "crap_xxxx");
    LoadIcon(clip, InTableOfContents(name) ? name : "crap_xxxx");
    gUIProShopMenu.SetMenuItemStatIndicators(clip, false, false, false, false, false, false, false);
    HideTokens(clip);
}

bool PSMBehavior_HeadStart::OnInput(long& code, long index, long) {
    if (code != kCircle) return true;
    Gaud_PlayUISound(1);
    if (FE_CrAP_Head_Start_Asset_t* preset = UIFaceMold::HeadStartPresetRecord(PresetNumber(index)))
        gUIFaceMold.ApplyHeadStartPreset(preset);
    FE_SetCrAPCameraIdleState(1);
    return false;
}

// ---- the shop -----------------------------------------------------------------------------------------

void PSMBehavior_ProShop::OnInit(long flow) {
    UIFaceMold& e = gUIFaceMold;
    const ShopTitle title = TitleOf(flow);
    gUIProShopMenu.mColourCycleHint = title.colourCycle;
    if (title.key != nullptr) Text("iPSMenu.titleClip.txtTitle", Locale_GetString(title.key));
    const bool reactions = flow == 20 || flow == 21;
    if (reactions) {
        const CrAPInfo_t* info = Record();
        const int32_t used = info != nullptr ? static_cast<int32_t>(FE_CrAP_CustomAnimationCount(
                                                   *info, CustomAnim_Category_e(flow == 20 ? 0 : 1)))
                                             : 0;
        char text[64];
        std::snprintf(text, sizeof text, "%s %d/%d", Locale_GetString("UI_AnimUsing"), static_cast<int>(used),
                      kMaxReactions);
        Text("iPSMenu.subTitle.txtSubTitle", text);
    }
    Int("iPSMenu.scrbar.Enabled", 1);
    gUIProShopMenu.RefreshScrollBar();
    ShowMoney();
    const FlowCategory c = CategoryOf(flow);
    if (!reactions) ShowSubcategoryName(c.category, c.subIndex);
    if (flow == -1 || flow == 14) Int("/psmu/psmu/subTitle/_visible", 0);
    e.ManageProShopActiveState();
    if (e.mNewUser == 0 && c.category != -1 && GolferReady())
        FE_CrAP_SetCrAPDrawState(c.category, c.subIndex);
    if (e.mLayout != 1) OnMoveSelection(0, flow);
}

void PSMBehavior_ProShop::UpdateMovieClip(long index, const char* clip, long) {
    const long asset = AssetAt(index);
    const FE_CrAP_Asset_t* r = Asset(asset);
    if (r == nullptr || clip == nullptr) return;
    UIFaceMold& e = gUIFaceMold;
    UIProShopMenu& menu = gUIProShopMenu;
    const Triple t = TripleOf(asset);
    LoadItemIcon(clip, asset, GolferReady());
    const bool locked = Locked(t);
    const bool onSale = GM_vIsCrAPItemOnSale(t.category, t.subIndex, t.entry);
    const bool free = Free(*r);
    const CrAPInfo_t* info = Record();
    menu.SetMenuItemStatIndicators(clip, locked, onSale, Owned(t), free, e.ShouldItemBeEquipped(asset),
                                   info != nullptr && FE_CrAP_TestItemBit(info->wardrobeBits, asset),
                                   r->lockMode == 32);
    // A shop item never shows tokens (the clip may still hold the skills list's).
    HideTokens(clip);
    if (index != menu.CurrentIndex()) return;

    char group[32] = " ";
    long position = 0;
    const long members =
        FE_CrAP_GetNumberOfAssetsInGroup(asset, &position, t.category, t.subIndex, e.mNewUser != 0 ? 1 : 0);
    if (members > 1)
        std::snprintf(group, sizeof group, "%d / %d", static_cast<int>(position + 1),
                      static_cast<int>(members));
    char name[50];
    Db()->GetAssetNameFromAssetID(static_cast<int>(asset), name, sizeof name);
    long price = FE_CrAP_GetPartRetailPrice(t.category, t.subIndex, t.entry);
    long sale = onSale ? FE_CrAP_GetPartSalePrice(t.category, t.subIndex, t.entry) : -1;
    if (free) price = sale = -1;
    const char* message = locked ? LockMessage(*r) : nullptr;
    menu.SetMenuItemBoxInfo(name, price, sale, BrandText(r->sponsor), group,
                            message != nullptr ? message : "", locked ? 1 : 0);
    const FE_CrAP_Asset_t* mods = Asset(Effective(asset));
    menu.SetMenuItemBoxModInfo(r->level, mods->mod1Attribute, mods->mod1Amount, mods->mod2Attribute,
                               mods->mod2Amount);
    // A sponsor number without an icon (the catalogue is disc data) shows none, like a negative one.
    const char* sponsorIcon = r->sponsor >= 0 ? GetSponsorIconName(r->sponsor) : nullptr;
    menu.SetSponsorIcon(sponsorIcon != nullptr ? sponsorIcon : "");
}

void PSMBehavior_ProShop::OnMoveSelection(long index, long flow) {
    UIFaceMold& e = gUIFaceMold;
    const long count = e.mListCacheCount;
    ShowNoResults(count);
    const long asset = AssetAt(index);
    if (asset < 0) return;
    if (e.mNewUser == 0) {
        const Triple t = TripleOf(asset);
        FE_CrAP_SetCrAPDrawState(t.category, t.subIndex);
    }
    SetupHelpText(asset, flow);
    ShowScrollNumber(index, count);
}

void PSMBehavior_ProShop::ChangeItemInGroup(long index, long direction, long flow) {
    UIFaceMold& e = gUIFaceMold;
    const long asset = AssetAt(index);
    const FE_CrAP_Asset_t* r = Asset(asset);
    if (r == nullptr) return;
    Gaud_PlayUISound(4);
    const Triple t = TripleOf(asset);
    const unsigned char levelRange = e.mNewUser != 0 ? 1 : 0;
    long position = 0;
    const long members =
        FE_CrAP_GetNumberOfAssetsInGroup(asset, &position, t.category, t.subIndex, levelRange);
    if (members >= 2) {
        long list[kGroupMembersRead];
        const long read = members < kGroupMembersRead ? members : kGroupMembersRead;
        FE_CrAP_GetAllAssetsInGroup(asset, list, read, t.category, t.subIndex, levelRange);
        const uint32_t now = gDisplayFrameCounter;
        const uint32_t since = now - lastDirFrameCounter;
        lastDirFrameCounter = now;
        const bool repeat = since <= kGroupRepeatFrames && direction == lastDirection;
        if (direction != 0 && !repeat) {
            long at = position >= 0 && position < read ? position : 0;
            for (long i = 0; i < read; ++i)
                if (list[i] == asset) at = i;
            const long next = list[(at + (direction > 0 ? 1 : read - 1)) % read];
            const int32_t groupId = r->groupId;
            if (gFE_Group_CurrentAssetIndexTable != nullptr && groupId >= 0 && groupId < kFE_CrAP_NumGroups)
                gFE_Group_CurrentAssetIndexTable[groupId] = static_cast<int16_t>(next);
            lastDirection = direction;
        }
    }
    const FlowCategory c = CategoryOf(flow);
    const long count = RebuildList(c);
    ShowSubcategoryName(c.category, c.subIndex);
    ShowNoResults(count);
    OnMoveSelection(index, flow);
}

namespace {

// LEFT/RIGHT: the next or previous subcategory of the flow's category, wrapping; the list rebuilt and the
// menu back at its first item.
void SwitchSubcategory(PSMBehavior_ProShop& shop, long code, long flow) {
    UIFaceMold& e = gUIFaceMold;
    UIProShopMenu& menu = gUIProShopMenu;
    FlowCategory c = CategoryOf(flow);
    const long indices = flow == kClubsFlow ? kClubsSubcategories
                                            : FE_CrAP_GetNumberOfSubcategoryIndicesForCategory(c.category);
    Gaud_PlayUISound(4);
    const long lowest = c.category == 12 ? 1 : 0;
    const long last = indices - 1 > lowest ? indices - 1 : lowest;
    long next = c.subIndex + (code == kLeft ? -1 : 1);
    if (next > last) next = lowest;
    if (next < lowest) next = last;
    e.mProShopSubIndex = static_cast<int32_t>(next);
    c.subIndex = static_cast<int32_t>(next);
    const long count = e.mNewUser != 0 ? e.SetupListCacheForNewUserItems(c.category, c.subIndex)
                                       : e.SetupListCacheForCatAndSubCat(c.category, c.subIndex);
    e.ReleaseProShopIconSlots();
    e.DoProShopIconsStreamingPerMenuPos(0);
    menu.SetElemCount(static_cast<int32_t>(count));
    menu.ActivateItem(0);
    ShowSubcategoryName(c.category, c.subIndex);
    ShowNoResults(count);
    if (GolferReady()) FE_CrAP_SetCrAPDrawState(c.category, c.subIndex);
    if (count > 0) shop.SetupHelpText(AssetAt(0), flow);
    shop.OnMoveSelection(0, flow);
}

// CROSS/START: a locked item tells how it is unlocked; a free or owned one goes straight to the purchase
// path (which puts it on or takes it off); a priced one opens the purchase popup.
void Select(long index) {
    const long asset = AssetAt(index);
    const FE_CrAP_Asset_t* r = Asset(asset);
    if (r == nullptr) return;
    const Triple t = TripleOf(asset);
    if (Locked(t)) {
        Gaud_PlayUISound(2);
        if (const char* message = LockMessage(*r)) Popup(message);
        return;
    }
    if (Owned(t) || r->level <= 0) {
        gUIFaceMold.DoPurchaseCurrentProShopItem(-1);
        return;
    }
    Gaud_PlayUISound(1);
    gUIProShopPopup.Show();
}

// CIRCLE: previews an item not owned (any item among the animations); offers an owned one for sale unless
// it is worn.
void PreviewOrSell(long index) {
    UIFaceMold& e = gUIFaceMold;
    const long asset = AssetAt(index);
    const FE_CrAP_Asset_t* r = Asset(asset);
    if (r == nullptr) return;
    const Triple t = TripleOf(asset);
    if (IsCreatedSwing(t) || Free(*r)) return;
    if (!Owned(t) || e.mMode == 4) {
        Gaud_PlayUISound(1);
        e.DoPreviewCurrentProShopItem();
        return;
    }
    const long effective = Effective(asset);
    const FE_CrAP_Asset_t* er = Asset(effective);
    const int32_t slot = er->category == 13 && TripleOf(effective).subIndex == 2 ? 53 : er->wearSlot;
    const CrAPInfo_t* info = Record();
    if (slot >= 0 && slot < CrAPInfo_t::kNumWearSlots && info != nullptr &&
        int32_t(info->equipped[slot]) == effective) {
        Gaud_PlayUISound(2);
        Popup("UI_UnequipSell");
        return;
    }
    char name[32];
    Db()->GetAssetNameFromAssetID(static_cast<int>(asset), name, sizeof name);
    char money[16];
    UI_GetMoneyString(static_cast<int32_t>(FM_ProShopSellPrice(asset)), money, sizeof money, '$');
    // The question's text comes from the language data: it is a format only when it takes two texts. The
    // popup keeps a pointer to the text and its movie reads it while the popup is shown, after this
    // returns, so the text lives on past the call.
    static char question[256];
    UICheckedFormatLocalised(question, sizeof question, "UI_FMCfrmSell", "ss", name, money);
    Gaud_PlayUISound(1);
    gUIMemCardMenuPopup.ShowQueryPopup(question, "UI_Yes", &FMSellAccepted, "UI_No", nullptr, nullptr,
                                       nullptr, nullptr, nullptr, 0);
}

}  // namespace

bool PSMBehavior_ProShop::OnInput(long& code, long index, long flow) {
    UIFaceMold& e = gUIFaceMold;
    switch (code) {
        case kLeft:
        case kRight:
            if (SwitchesSubcategories(flow)) SwitchSubcategory(*this, code, flow);
            return false;
        case kCross:
        case kStart:
            if (gUIProShopMenu.GetElemCount() > 0) Select(index);
            return false;
        case kCircle:
            PreviewOrSell(index);
            return false;
        case kSquare:
            if (gFE_CrAP_Filter.master == 0) e.DoProShopSort();
            return false;
        case kTriangle:
            if (gFE_CrAP_Filter.master == 0) {
                ClearHelp("PrShpOwn");
                e.mProShopSubIndex = 0;
            }
            return true;
        default:
            return true;
    }
}

// ---- owned items and their tokens ---------------------------------------------------------------------

void PSMBehavior_MySkills::OnInit(long flow) {
    UIProShopMenu& menu = gUIProShopMenu;
    menu.mColourCycleHint = 1;
    Text("iPSMenu.titleClip.txtTitle", Locale_GetString("UI_OwnedItems"));
    Int("/psmu/psmu/binfo/_alpha", 100);
    Int("/psmu/psmu/subTitle/_visible", 0);
    menu.RefreshTokensDistribution();
    Int("iPSMenu.scrbar.Enabled", 1);
    menu.RefreshScrollBar();
    Text("iPSMenu.descClip.txtPrice", "");
    Text("iPSMenu.descClip.txtLockMsg", "");
    OnMoveSelection(0, flow);
}

namespace {
// The tokens placed on the item, up to four, in ascending attribute order (-1 for none).
void PlacedTokens(long asset, signed char out[4]) {
    FE_CrAP_GetAssetEquippedTokensForCurrentUser(static_cast<int>(asset), out, 4);
}
}  // namespace

void PSMBehavior_MySkills::UpdateMovieClip(long index, const char* clip, long) {
    const long asset = AssetAt(index);
    if (Asset(asset) == nullptr || clip == nullptr) return;
    LoadItemIcon(clip, asset, true);
    gUIProShopMenu.SetMenuItemStatIndicators(clip, false, false, false, false, false, false, false);
    signed char tokens[4];
    PlacedTokens(asset, tokens);
    gUIProShopMenu.SetMenuItemTokenIndicators(clip, tokens[0], tokens[1], tokens[2], tokens[3]);
}

void PSMBehavior_MySkills::OnMoveSelection(long index, long) {
    UIFaceMold& e = gUIFaceMold;
    const long asset = AssetAt(index);
    const FE_CrAP_Asset_t* r = Asset(asset);
    if (r == nullptr) return;
    char name[64];
    Db()->GetAssetNameFromAssetID(static_cast<int>(asset), name, sizeof name);
    Text("iPSMenu.descClip.txtName", name);
    Text("iPSMenu.token.txtName", name);
    const char* brand = BrandText(r->sponsor);
    Text("iPSMenu.descClip.txtBrand", brand);
    Text("iPSMenu.token.txtBrand", brand);
    signed char tokens[4];
    PlacedTokens(asset, tokens);
    gUIProShopMenu.SetMenuItemTokenIndicators("/psmu/psmu/binfo", tokens[0], tokens[1], tokens[2], tokens[3]);
    ShowScrollNumber(index, e.mListCacheCount);
    gUIProShopMenu.mTokenItemId = static_cast<int32_t>(asset);
    e.DoProShopIconsStreamingPerMenuPos(index);
}

namespace {
// Closes the token popup and redraws the current item so its token indicators follow the changes.
void CloseTokenPopup() {
    UIProShopMenu& menu = gUIProShopMenu;
    Play("iPSMenu", "lTokensOff");
    menu.mTokenPopupOpen = 0;
    const int32_t current = menu.CurrentIndex();
    if (current >= 0 && current < menu.GetElemCount()) menu.mCursor.UpdateItem(current, 1);
}
}  // namespace

bool PSMBehavior_MySkills::OnInput(long& code, long, long) {
    UIProShopMenu& menu = gUIProShopMenu;
    if (code == kCross) {
        if (menu.mTokenPopupOpen != 0) {
            CloseTokenPopup();
            return false;
        }
        // An empty list has no item to place tokens on.
        if (gUIFaceMold.mListCacheCount <= 0) return false;
        char row[32];
        std::snprintf(row, sizeof row, "/psmu/psmu/token/m%d", static_cast<int>(menu.mTokenRow));
        Play(row, "ia");
        menu.mTokenRow = 0;
        Play("/psmu/psmu/token/m0", "a");
        menu.ShowTokenPopup();
        menu.mTokenPopupOpen = 1;
        return false;
    }
    if (code == kTriangle && menu.mTokenPopupOpen != 0) {
        CloseTokenPopup();
        return false;
    }
    return true;
}
