// The create-a-golfer editor ('fmac'): one circular-menu screen that serves six editing modes (appearance,
// pro shop, pro-shop search, skills, animations, tattoos). Its ring lists the sub-screens ("flows") of the
// mode; choosing one moves the editor to that flow, whose menus are other screens driven from here, while
// the front-end viewer shows the golfer being edited.
#pragma once

#include <cstdint>

#include "platform/base/Ptr32.h"
#include "ui/UIMenuCirc.h"
#include "ui/UIMenuItems.h"
#include "ui/UIMenuVert.h"

using eFMMode = int32_t;    // 0 appearance, 1 pro shop, 2 search, 3 skills, 4 animations, 5 tattoos
using eFMFlow_t = int32_t;  // the editor's sub-screen; 0 leaves the editor

// How a toggle row's value reaches the golfer.
enum eFMBindKind : int32_t {
    kBindAssetText = 0,
    kBindBodySlider = 1,
    kBindAssetColor = 2,
    kBindTint = 3,
    kBindBlend = 4,
    kBindFeatureState = 5,
    kBindTintBlend = 6,
};

struct FMToggleBinding {
    uint32_t key;
    uint32_t secondKey;
    ptr32<const char> firstFeature;
    ptr32<const char> secondFeature;
    eFMBindKind kind;
};
static_assert(sizeof(FMToggleBinding) == 20);

// One face-graph group: two points of two axes each (stick 0 first and second axis, then stick 1).
struct AnalogStickGroup {
    enum AnalogStick : int32_t { kLeft = 0, kRight = 1 };
    uint8_t invert[2][2];
    uint8_t value[2][2];
    int32_t slider[2][2];     // 72: no slider on that axis
    int32_t direction[2][2];  // +1 or -1: the side of the middle the axis was last set on

    // Sample disc, active states and the pro-shop category map: writing the group's sliders.
    // Writes the axis values to their sliders (stick 0 then 1, first axis then second; slider 72 skipped,
    // an inverted axis as 100 minus the value); only the first slider written refreshes the golfer, and
    // only when applyNow is set.
    void UpdateCrapSliders(uint8_t applyNow);
    // Sets one stick from a pointer position given as two fractions 0 to 1, then writes the sliders.
    int32_t UpdateValuesFromMouse(AnalogStick stick, float first, float second, uint8_t applyNow);
};
static_assert(sizeof(AnalogStickGroup) == 40);

class UIFaceMold : public UIMenuCircBase {
public:
    enum FMRingState : int32_t { kRingNormal = 0, kRingReduced = 1, kRingClosed = 2 };
    static constexpr int32_t kNumToggleItems = 30;
    static constexpr int32_t kListCacheSize = 1000;
    static constexpr int32_t kGraphGroups = 15;
    static constexpr int32_t kNoSlider = 72;

    UIFaceMold();
    ~UIFaceMold() override;
    uint32_t GetSignature() override { return ZifSignature("fmac"); }
    void Init() override;
    void Close() override;
    void Show() override { Show(0); }
    void Show(eFMMode mode);
    void RegainFocus(uint32_t signature) override;
    void LooseFocus(uint32_t) override {}
    void InitMenuParams() override;
    IExternArray* GetExternArray() override { return &mItems; }
    int32_t GetSizeofArrayStruct() override { return 0; }
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* frame) override;
    UIMenuItemBaseDst* UpdateElementAndLabel(int32_t index, const char* label) override;

    eFMMode GetMode() const { return mMode; }
    eFMFlow_t GetCurrentFlowScreen() const { return mCurrentFlowScreen; }
    void SetCurrentFlowScreen(eFMFlow_t f);
    void SetRingState(FMRingState s);
    void SetLayout(int32_t layout);
    // Leaves the current flow towards f and enters f.
    void GoFlow(eFMFlow_t f);
    // What entering a flow shows (flow 0 leaves the editor) and leaving it hides.
    void FlowEnterScreen(eFMFlow_t f, eFMFlow_t previous);
    void FlowLeaveScreen(eFMFlow_t f, eFMFlow_t next);

    // Whether a typed golfer name is refused: empty, only '_', the empty-slot text in any letter case, or
    // a text key whose text is another.
    static bool IsInvalidUserName(const char* name);
    static void RedoNameChar();

    // The toggle menu's refreshes of the editor's own displays while its rows change: the slider help, a
    // graph row's labels, percentages and markers, the group counter (customise/UIFaceMoldInputGraph.cpp).
    void SetSliderHelpText();
    void UpdateGraphingToggle(UIMenuToggleItem* item);
    void UpdateAdjustmentGroupCountDisplay();
    void UpdateCurrentGraphingToggle();

    // Per-frame callbacks Show starts.
    static int32_t FrontLoadCharacterThread_func(IZifSubscriberBase* handle);
    static int32_t FrontLoadClubsThread_func(IZifSubscriberBase* handle);
    static int32_t StreamerUpdateThread_func(IZifSubscriberBase* handle);
    static int32_t CrASFirstAppearThread_func(IZifSubscriberBase* handle);
    static int32_t TattooDelayThread_func(IZifSubscriberBase* handle);
    static void NotifyToggleAnimDone_func(IZifSubscriber* subscriber);
    static void NotifyTattooUpdate_func(IZifSubscriber* subscriber);

    // The ring items; the movie reads the current one through "ml", "ic", "is", "tx", "t2" and "lc".
    TExternArray<FMMenuItem> mItems;
    uint8_t mPoseTrackingOff = 0;
    uint8_t mNewUser = 0;
    int32_t mEntryKind = 0;
    int32_t mToggleAnimDone = 0;  // "tg"
    int32_t mTattooUpdate = 0;    // "tu"
    int32_t mRingState = -1;      // "rs"
    uint8_t mEquippedClubsLoaded = 0;
    int32_t mTv = 0;  // "tv"
    uint8_t mControllerFlags[3] = {0, 1, 1};
    uint8_t mSavedGolferHidden = 0;
    uint8_t mShown = 0;
    uint8_t mHairSkinFirstVisit = 1;
    int32_t mWalkthroughFlags = 0;
    int32_t mLastEquippedAsset = -1;
    int32_t mLastUnequippedAsset = -1;
    int32_t mExitFromFlow = 0;
    int32_t mCurrentFlowScreen = 0;
    uint8_t mShowToggleIcons = 0;
    UIOptionRow mToggleItems[kNumToggleItems] = {};
    FMToggleBinding mToggleBindings[kNumToggleItems] = {};
    int32_t mNumToggleItems = 0;
    uint8_t mCanRandomize = 0;
    eFMMode mMode = 0;
    int32_t mProShopWord = 0;
    uint8_t mProShopFlag = 0;
    int32_t mControllerWord = -1;
    uint8_t mSecondaryEntry = 0;
    uint8_t mFromMySkills = 0;
    uint8_t mBypassChosen = 0;
    uint8_t mBypassPending = 1;
    int32_t mLayout = 0;
    int32_t mSavedLayout = 0;
    int32_t mStartPos = 0;
    ptr32<int16_t> mListCache;
    int32_t mListCacheCount = 0;
    uint8_t mIconSlotInUse[3] = {};
    int32_t mIconSlotPage[3] = {-1, -1, -1};
    uint8_t mGroupPartRequests = 0;
    uint8_t mStreamSlot6Loaded = 0;
    uint8_t mTattooPreviewDue = 0;
    uint8_t mFrontLoadStage = 0;
    uint8_t mZoomActive = 0;
    uint8_t mZoomShellVisible = 0;
    int32_t mZoomLevel = 3;
    uint8_t mZoomRotateVisible = 0;
    int32_t mGraphControlState = 2;
    int32_t mGraphStickSide = 2;
    uint8_t mFaceGraphingEnabled = 1;
    int32_t mAdjustmentGroup = 0;
    uint32_t mGraphFlags = 0;
    AnalogStickGroup mGraphGroups[kGraphGroups];
    // Pro-shop working values later flows use.
    int32_t mSearchCategory = 0;
    int32_t mProShopSubIndex = 0;
    uint8_t mDiffWarningShown = 0;
    int32_t mDiffItemIndex = -1;
    int32_t mSkinItemIndex = -1;

    // Flows between sub-screens, leaving the editor and its save.
    void EnterScreens_Appearance(eFMFlow_t f, eFMFlow_t previous);
    void EnterScreens_ProShop(eFMFlow_t f, eFMFlow_t previous);
    void EnterScreens_ProSearch(eFMFlow_t f, eFMFlow_t previous);
    void EnterScreens_Skills(eFMFlow_t f, eFMFlow_t previous);
    void EnterScreens_Animations(eFMFlow_t f, eFMFlow_t previous);
    void EnterScreens_Tattoos(eFMFlow_t f, eFMFlow_t previous);
    void LeaveScreens_Appearance(eFMFlow_t f, eFMFlow_t next);
    // The new-golfer walkthrough: the quick golfer, skipping the appearance screens, going into them.
    void BypassAppearanceAndProshop();
    void FMSkipAppearance();
    void FMGoIntoAppWalkthrough();
    // The movie's tattoo-update notice: the design takes the chosen template.
    void NotifyTattooUpdate();
    // The movie's toggle-animation notice: active states refreshed, the logo-shape preview played once.
    void NotifyToggleAnimDone();
    // Shows the toggle menu on mToggleItems with a title key, its button mode and visible rows.
    void ShowToggleScreen(const char* titleKey, int32_t buttonMode, int32_t visibleRows, bool takesArrows,
                          const char* arrayName = "myFMArray_Basics");
    // Each toggle row's setter with its live value, as the toggle menu's accept calls them.
    static void CallToggleRowsLeave();
    // Leaving (flow 0 entered from `previous`): save, finish or discard.
    void LeaveEditor(eFMFlow_t previous);
    // Brings the editor back at the flow it was left from after the player cancelled the save.
    void CanceledSave();
    void ShutdownThread();
    static int32_t ShutdownThread_func(IZifSubscriberBase* handle);
    // The sub-screens' list builders: each fills the toggle rows of its list.
    void BuildMenu_Basics();
    void BuildMenu_HairSkin();
    void BuildMenu_BodyShape();
    void BuildMenu_MouthChinJaw();
    void BuildMenu_CheekBrow();
    void BuildMenu_NoseEyes();
    void BuildMenu_Randomize();
    void BuildMenu_ProShopSearch();
    void BuildMenu_CrAS1();
    void BuildMenu_CrAS2();
    void BuildMenu_LogoPlaceClothes();
    // ---- Per-frame callbacks and face graphing ----
    // The age last set on the basics list; the first appearance takes the head-start age bracket from it.
    static int32_t selAge;
    // The custom-swing pose each row of the swing-tune list shows.
    static constexpr int32_t kPoseRows = 19;
    static const int32_t s_item_to_pos[kPoseRows];
    // Fields a wait for the golfer model or the part loader may last before the editor gives up (15 s).
    static constexpr int32_t kWaitGiveUpFields = 750;
    // 0 below 12, 1 below 18, 2 below 35, 3 below 55, else 4.
    static int32_t AgeBracket(int32_t age);
    // The equipped clubs (wear slots 45-51) as one part-loader group: 0 submitted (or nothing to load),
    // 2 the loader was busy.
    int32_t RequestEquippedClubsLoad();
    // Each returns 1 when done; the static wrappers are the ones registered with AddThread.
    int32_t StreamerUpdateThread();
    int32_t FrontLoadCharacterWaitThread();
    int32_t FrontLoadEquippedClubsWaitThread();
    int32_t FirstAppearThread();
    int32_t BypassQueryThread();
    int32_t CrASFirstAppearThread();
    int32_t DelayEnteringTattooScreenThread();
    int32_t CrASUpdatePose();
    static int32_t FirstAppearThread_func(IZifSubscriberBase* handle);
    static int32_t BypassQueryThread_func(IZifSubscriberBase* handle);
    static int32_t CrASUpdatePose_func(IZifSubscriberBase* handle);
    // Counts a field of waiting; at the limit the loading screen goes, the editor is left and true returned.
    bool GiveUpWaiting(const char* what);
    // A head-start preset's rows applied through the rows' own change callbacks.
    void ApplyHeadStartPreset(struct FE_CrAP_Head_Start_Asset_t* preset);
    int32_t mWaitFields = 0;  // fields the running wait has waited without progress

    // Face graphing: 0-10 face groups, 11-14 body groups, 15 none.
    enum AdjustmentGroup : int32_t { kFirstFaceGroup = 0, kLastFaceGroup = 10, kLastBodyGroup = 14, kNoGroup = 15 };
    static constexpr int32_t kGraphLayers = 7;
    static const char* const s_graph_blend_names[kGraphLayers];
    // The graph layers each group switches on (bit i: layer i).
    static const uint32_t s_graph_group_flags[kNoGroup + 1];
    // 11 for a female golfer (gender byte not 0), else 12 (group 11 drives no slider of a male golfer).
    int32_t FirstBodyAdjustmentGroup() const;
    void UpdateFaceGraphing(AdjustmentGroup group);
    void SetAdjustmentGroup(int group);
    void PrevAdjustmentGroup();
    void NextAdjustmentGroup();
    void EnableFaceGraphing(unsigned char on);
    void UpdateAllFaceGraphSlidersFromGraphFlags();
    // The value is clamped to 0-100 first.
    void UpdateFaceGraphSliderValue(const char* name, float value);
    void InitGraphingControlValues();
    // Where a graph layer's value goes: GM_SetFeatureSlider; tests swap it to watch the writes.
    using GraphLayerWriter = void(const char* name, float value);
    static GraphLayerWriter* sGraphLayerWriter;
    // Pro-shop item list, preview, purchase, sell and wardrobe (customise/UIFaceMoldShop.cpp).
    int16_t* GetProShopMenuAssetList() { return mListCache.get(); }
    int32_t GetProShopMenuAssetListCount() const { return mListCacheCount; }
    // The list builders fill the cache (at most 1,000 asset indices), store its count and answer it.
    long SetupListCacheForCatAndSubCat(short category, long subIndex);
    long SetupListCacheForNewUserItems(short category, long subIndex);
    long SetupListCacheForSkills(short category, long subIndex);
    long SetupListCacheForWardrobeItems(unsigned char refresh);
    long SetupListCacheForFeaturedItems();
    // The first item a new golfer may take of the category, -1 when none passes.
    long GetBestDefaultProshopAssetIDOfCategory(short category);
    void DoProShopIconsStreamingPerMenuPos(long pos);
    // Releases the icon slots in use and marks all three free.
    void ReleaseProShopIconSlots();
    bool ShouldItemBeEquipped(long asset);
    // The pro-shop menu's current item: its list position (-1 none) and asset index (-1 none).
    int32_t GetCurrentProShopIndex() const;
    long GetCurrentProShopAsset() const;
    void DoPreviewCurrentProShopItem();
    void DoPurchaseCurrentProShopItem(long asset);
    void DoSellCurrentProShopItem();
    void ToggleWardrobeStatusForCurrentProShopItem();
    // After a layout change the menus' active states follow it; a purchase tells the walkthrough's
    // controller. Both count their calls for the shop's own checks.
    void ProShopHookLayoutChanged();
    void ProShopHookControlAppearance(int32_t code);
    int32_t mProShopHookCalls[2] = {0, 0};
    int32_t mProShopHookCode = 0;
    // Sample disc, active states and the pro-shop category map.
    // Clears every on- and only-switch of the shop's search filter (its last byte 50).
    void ResetSearchFilter();
    // Fades the toggle menu and the pro-shop menu for the current layout and shows or hides the dark disc
    // behind them.
    void ManageToggleActiveState();
    void ManageProShopActiveState();
    // The catalogue category and subcategory index a pro-shop flow lists; either pointer may be null.
    void ProShopScreenToCategory(eFMFlow_t flow, int16_t* category, int32_t* subIndex);
    // Redraws the ring items on show.
    void RefreshVisibleRingItems();
    // The menu base's items-per-page setting.
    int32_t mPerPageSetting = 0;
    // The face-graph groups' label keys (group, first axis, second axis) by gender; entry 12 differs.
    static const char* const ag_labels_male[kGraphGroups][3];
    static const char* const ag_labels_female[kGraphGroups][3];
    // Menu rows and their bindings to the created golfer; the appearance lists.
    // Appends an asset row of the category (subcategory index 0); `filtered` lists only unlocked items
    // (and, for a new golfer, only levels 0-2). The two differ only in the binding kind they record.
    void AddMenuItemCrAP_Text(const char* labelKey, short category, signed char filtered);
    void AddMenuItemCrAP_Color(const char* labelKey, short category, signed char filtered);
    // The row's current value read from the created golfer through its binding.
    int32_t GetCrAPMenuItemGameVal(long row);
    // Stores the value in the row and applies it to the golfer through the row's binding.
    void CrAPToggleChange(long row, long value);
    // Text functions of asset rows and feature-state rows: write the value's text to "iTglMenu.ct".
    void GetCrAPAssetToggleName(long row, long value);
    void GetMenuCrAPSpecialText(long row, long value);
    // The localised texts those write: an asset's name ("FAILED" without a record or a readable name),
    // a feature state's key text (null for a selector without one).
    const char* CrAPAssetToggleText(long row, long value);
    const char* CrAPSpecialText(long row, long value);
    // Empties the row table and zeroes every binding before a list is built.
    void ClearToggleRows();
    // Appends one bound row: the binding, then the row (localised label, `count` values, the row kind,
    // change function FMCrAPToggleChange and the given text function), then its value read back.
    void AddBoundToggleRow(const char* labelKey, const FMToggleBinding& binding, int32_t count, int32_t rowKind,
                           UIOptionTextGetter* text);
    // The toggle menu's live item of a row, or null (with a diagnostic) when the menu does not hold that
    // many items: the toggle menu's own item access does not check the index.
    static UIMenuToggleItem* LiveToggleItem(int32_t row);
    // Asset-row binding keys: a 16-bit category, the filtered flag and a spare byte in one word.
    static uint32_t AssetBindingKey(short category, signed char filtered);
    static short AssetBindingCategory(uint32_t key);
    static signed char AssetBindingFiltered(uint32_t key);
    // The gender byte of the current profile's created golfer (0 male, 1 female; 0 without a profile).
    static uint8_t CurrentGolferGender();
    // The sliders behind each face-graph group by gender, in the order stick 0 first and second axis, stick
    // 1 first and second axis; slider 72 is none. An inverted axis sets 100 minus its value.
    struct GraphSlider {
        int32_t slider;
        uint8_t invert;
    };
    static const GraphSlider ag_sliders_male[kGraphGroups][4];
    static const GraphSlider ag_sliders_female[kGraphGroups][4];
    // Custom-swing menus, pro-shop search and sort (row callbacks in customise/UIFaceMoldSwingSearch.h).
    // Opens the sort list over the pro-shop menu; nothing on the featured items (flow 22) or in the
    // animations (mode 4).
    void DoProShopSort();
    // Presets, randomise and option callbacks
    // The eleven head-start preset lists (never shown), in the order a preset's bytes are read.
    void BuildMenu_HairSkin_ForPredef_Setup();
    void BuildMenu_Eyes_ForPredef_Setup();
    void BuildMenu_Brow_ForPredef_Setup();
    void BuildMenu_FaceHead_ForPredef_Setup();
    void BuildMenu_Mouth_ForPredef_Setup();
    void BuildMenu_Nose_ForPredef_Setup();
    void BuildMenu_CheekEar_ForPredef_Setup();
    void BuildMenu_ChinJaw_ForPredef_Setup();
    void BuildMenu_Voice_ForPredef_Setup();
    void BuildMenu_UpperBody_ForPredef_Setup();
    void BuildMenu_LowerBody_ForPredef_Setup();
    void BuildPresetList(int32_t list);
    using PresetBuilder = void (UIFaceMold::*)();
    static const PresetBuilder s_preset_builders[11];
    // The builder of preset list 0-10 (the table entry, read through a pointer: the sanitizer's bounds
    // check misreads indexing into an array of member-function pointers).
    static PresetBuilder PresetListBuilder(int32_t list);
    // Head-start preset record n of the loaded presets, or null (with a diagnostic) when they do not hold
    // it; every caller that picks a preset by number takes it through here.
    static struct FE_CrAP_Head_Start_Asset_t* HeadStartPresetRecord(int32_t n);
    // Starts the part loader's request group once the golfer is ready and the loader idle with items.
    void StartPartRequestGroup();
    // The randomise rows' actions: 0 head, 1 body, 2 all, 3-5 the same drawn from the extreme ages.
    void DoRandMenuRandomize(long action);
    // The random button: every row of the current list takes a random value.
    void DoRandomize();
    // Colours the five swatches of the skin-tone row around its live tone; 1 when all five are done or
    // the toggle menu is closed.
    int32_t SkinUpdateThread();
    static int32_t SkinUpdateThread_func(IZifSubscriberBase* handle);
    // Where a swatch colour goes: ZifSetColor (1 when the clip was there); tests swap it to watch them.
    using SwatchWriter = int(const char* path, float red, float green, float blue);
    static SwatchWriter* sSwatchWriter;
    // The height row's text: feet and inches, or centimetres with the metric option.
    static void FormatHeight(int32_t value, bool metric, char* out, int32_t size);
    // Controllers and walkthrough
    // Each controller turns a button code into an action of one layout: 0 when it used the code, 1 when
    // the code goes on to the next listener. Ring (layout 1), appearance lists (2), pro shop (3), skills
    // (4), animations (5), search (7), preview (8).
    int32_t ControlCircMenu(int32_t code);
    int32_t ControlAppearanceScreen(int32_t code);
    int32_t ControlProShopScreen(int32_t code);
    int32_t ControlSkills(int32_t code);
    int32_t ControlAnimations(int32_t code);
    int32_t ControlSearchScreen(int32_t code);
    int32_t ControlDuringPreview(int32_t code);
    // The new golfer's walkthrough: the bypass question after the basics, the reload of the created golfer
    // with or without the bypass, and the answers of the walkthrough's questions (the FM* ones are the
    // question popup's callbacks and act on gUIFaceMold).
    void SuspendBasicsScreenForBypassQuery();
    void ConfirmFMBypass();
    void ConfirmBasicsScreen();
    static void FMRefuseBypass();
    static void FMChooseBypass();
    static void FMReturnToClothes();
    void SkipSwing();
    static void FMSkipSwing();
    void GoIntoSwingWalkthrough();
    static void FMGoIntoSwingWalkthrough();
    static void FMGoBackToBasics();
    static void FMEquipCustomSwing();
    // The idle camera and the thumbnail pose, so the golfer is ready for the picture taken on leaving.
    void ForceCharacterToThumbnailReadyState();
    // "SQUARE" on a slider row: below 50 -> 50, 50-99 -> 100, 100 -> 0; on the head-shape graph row it
    // switches face graphing.
    void PressedSliderMinMax();
    // Closing callbacks, each run once a frame until it returns 1.
    int32_t ShutdownWithPictureThread();
    int32_t AfterSearchThumbnailThread();
    int32_t AfterNewClothingSectionThread();
    int32_t AfterFMBypassGetSomeClothesOnThread();
    static int32_t ShutdownWithPictureThread_func(IZifSubscriberBase* handle);
    static int32_t AfterSearchThumbnailThread_func(IZifSubscriberBase* handle);
    static int32_t AfterNewClothingSectionThread_func(IZifSubscriberBase* handle);
    static int32_t AfterFMBypassGetSomeClothesOnThread_func(IZifSubscriberBase* handle);
    // The frames a closing callback still waits once the golfer is ready for its picture, one per callback.
    struct ClosingCountDown {
        int32_t countDown = 5;
    };
    static ClosingCountDown sShutdownWithPicture;
    static ClosingCountDown sAfterSearchThumbnail;
    static ClosingCountDown sAfterNewClothingSection;
    // The bypass's purchases: the next of the three default categories, and the frames the part loader
    // has been busy while they wait.
    static int32_t curForcePurchaseCategoryIdx;
    static const int16_t forcePurchaseAssetIndices[3];
    static uint32_t sFailsafeTimer;
    static constexpr uint32_t kFailsafeFrames = 91;
    // Fields a closing callback waits for the idle camera and the faded-in golfer before it goes on
    // without the picture.
    int32_t mPictureWaitFields = 0;
    // Counts one such field; at the limit (with a diagnostic) the callback goes on without the picture.
    bool PictureWaitGivesUp(const char* what);
    // With the picture ready: the wait is over, the frame stands still, and the closing goes on once its
    // count-down has run out and no movie streams. True when it may finish now.
    bool PictureCountedDown(ClosingCountDown& c);

    // Input, pointer and graph controls
    // (customise/UIFaceMoldInput.cpp, UIFaceMoldInputGraph.cpp)
    // Buttons: gated while the menus open or close and while the golfer is being rebuilt, then handed to
    // the controller of the layout; 0 used, 1 passed on.
    int32_t HandleInput(int32_t code) override;
    // The pointer: the turn and zoom controls beside the golfer, the face graph, then the ring.
    int32_t HandleMouseInput(float x, float y) override;
    int32_t HandleMouseOffScreen() override;
    void Hide() override;
    void OnHide() override {}
    // True when the pointer is over a turn or zoom control or one is being held.
    bool HandleMouseInputForRotateZoomButtons(float x, float y);
    // Drags the chosen point of the current graph group to the pointer; the row's clip places the graph.
    int32_t UpdateGraphingControlsFromMouse(int row, float x, float y);
    // The pointer over the graph list: up and down step the groups (repeating), the graph row picks a point.
    void HighlightFMGraphingItem(float x, float y);
    // The axis's value as "NN%" (100 minus it on an inverted axis); an axis outside 0-3 reads axis 0.
    const char* GetStickPct(int group, int axis);
    // The graph group a graph row shows on the current flow, or kNoGroup.
    int32_t GraphGroupOfRow(int32_t row) const;
    // The absolute position of the toggle menu's clip that shows `row`; false without a menu.
    bool ToggleRowClipPosition(int32_t row, float* x, float* y);
    // The graph area relative to its row's clip: two halves of 100, the left point's and the right point's.
    static constexpr float FMGR_X1 = -40.0f;
    static constexpr float FMGR_Y1 = 74.0f;
    static constexpr float FMGR_X2 = 160.0f;
    static constexpr float FMGR_Y2 = 174.0f;
    // Pointer updates between two steps of the graph list while the pointer rests on up or down.
    static constexpr float REPEAT_DELAY = 75.0f;
    // Frames a zoomed camera stays after the last turn or zoom press.
    static constexpr int32_t kZoomRestoreFrames = 120;
    // Pointer rectangles (left, top, right, bottom; the edges are inside).
    static constexpr float zoom_rect[4] = {460.0f, 285.0f, 505.0f, 326.0f};
    static constexpr float rotate_right_rect[4] = {460.0f, 326.0f, 505.0f, 367.0f};
    static constexpr float rotate_left_rect[4] = {460.0f, 367.0f, 505.0f, 410.0f};
    static constexpr float up_rect[4] = {0.0f, 10.0f, 256.0f, 115.0f};
    static constexpr float item_rect[4] = {0.0f, 116.0f, 256.0f, 365.0f};
    static constexpr float down_rect[4] = {0.0f, 366.0f, 256.0f, 430.0f};
    // The turn and zoom controls (mZoomLevel): 0 turn left, 1 turn right, 2 zoom, 3 none.
    enum ZoomControl : int32_t { kTurnLeft = 0, kTurnRight = 1, kZoom = 2, kNoZoomControl = 3 };
    static int32_t zoom_restore_count;
    static float count_down;
    static int32_t last_feature;
    static const char* const highlight_cmd2[2];  // the shell clips' "fadeOut" and "fadeIn"
    static char s_stick_pct[4][6];               // one percent text per axis, shared by every group
};
extern UIFaceMold gUIFaceMold;
extern ValueType gFaceMoldVariables[13];
extern const UIMenuFlashUpdateList gUIFaceMoldUpdateList;
extern const char* const gAppearanceArray[7];
extern const char* const gProShopArray[14];
extern const char* const gAnimListItems[5];
extern const char* const gLogoListItems[3];

// Bit n mod 32 of word n / 32, bit 0 the least significant.
bool BitArray_TestBit(const uint32_t* words, int32_t n);

// Flows between sub-screens, leaving the editor and its save.
// The save action's completion: -1 (cancelled) brings the editor back, 0 and 1 finish leaving.
void FinishFaceMoldSaveCB(int32_t result);
// Finishes leaving: the editor hidden, the tour shortcuts' main menu restarted.
void FinalFinishFaceMoldSaveCB();
// Set by the main menu after two particular screens; leaving the editor then frees the face-editing
// characters.
extern uint8_t gAltProshopEntry;
// The logo shape the logo-select screen starts from.
extern int32_t LogoSelect_storedLogoType;
// The logo-design rows of the tattoo screen (shape: row 0, template: row 1): a change sets the designer's
// shape and plays the preview's frame of that shape; the texts name the shape and the shape's template.
void GetLogoShapeText(int32_t index, int32_t value);
void ChangeLogoShape(int32_t optionId, int32_t value);
void GetLogoTemplateText(int32_t index, int32_t value);
void ChangeLogoTemplate(int32_t optionId, int32_t value);
// A face-graph row's change callback: the stick controls move the face, the row itself changes nothing.
void FMCrAPToggleChangeEmpty(int32_t optionId, int32_t value);
// Per-frame callbacks: the circular menus' grouping flag, kept while the editor front-loads its golfer.
extern uint8_t bSaveGroupingState;
// Menu rows and their bindings to the created golfer; the appearance lists.
// The change function of bound rows: the editor's CrAPToggleChange.
void FMCrAPToggleChange(int32_t row, int32_t value);
// Free forms of the editor's text functions for the toggle menu's rows.
void GetCrAPAssetToggleName(int32_t row, int32_t value);
void FMGetMenuCrAPSpecialText(int32_t row, int32_t value);
// Logo placement rows: clothes (locations 0-6) and body (locations 7-10). A change puts the chosen user
// logo on (value not 0) or takes it off; the text shows whether the golfer wears a logo there.
void ChangeLogoPlaceClothes(int32_t row, int32_t value);
void GetLogoPlaceClothesText(int32_t row, int32_t value);
void ChangeLogoPlaceBody(int32_t row, int32_t value);
void GetLogoPlaceBodyText(int32_t row, int32_t value);
// Whether the viewer's golfer wears a texture in the user-logo location (0-10).
bool FM_LogoLocationPlaced(int32_t location);
// The basics rows' callbacks (age, gender, skin tone, height, handedness, difficulty).
void FM_SetAge(int32_t value);
void GetAgeText(int32_t row, int32_t value);
void ChangedGender(int32_t row, int32_t value);
void SetSkinColor(int32_t value);
void RefreshSkinColors(int32_t row, int32_t value);
void FM_SetHeight(int32_t value);
void GetHeightText(int32_t row, int32_t value);
void ChangedHandedness(int32_t row, int32_t value);
void FM_SetDifficulty(int32_t value);
void ChangedDifficulty(int32_t row, int32_t value);
// Presets, randomise and option callbacks
// The difficulty warning's "No": the difficulty row goes back to 0.
void _CancelDiffChange();
// Voice rows.
void FM_ChangeVoice(int32_t optionId, int32_t value);
void FM_ChangeVoicePitch(int32_t optionId, int32_t value);
void FM_GetVoiceStyleText(int32_t index, int32_t value);
// The randomise rows' text (empty).
void GetRandText(int32_t index, int32_t value);
