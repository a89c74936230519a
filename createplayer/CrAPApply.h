// Putting catalogue items on the viewer's created golfer and taking them off, and writing the result into
// the current profile's created-golfer record so the golfer can be rebuilt the same way later.
//
// An item changes the golfer through its skins: the body skin takes swap parts 0-3 and textures 0-5, the
// head skin swap part 4 and texture 6; club items change the club skins, balls the ball logo and stripes,
// logos the user-logo textures. Every entry point that starts from a record or a triple follows a
// lock-mode-28 link once first.
#pragma once

#include <cstdint>

struct FE_CrAP_Asset_t;
struct TSkin;

// The last previewed item, the item its wear slot held before it, and an index that the next turn-on or
// part request takes instead of looking its triple up (consumed by that use); -1 when unset.
extern int32_t gSavedAssetID;
extern int32_t gPreviewAssetID;
extern int32_t sForcedAssetID;

// The eleven user-logo locations: body-skin texture names.
constexpr int32_t kFE_NumUserLogoLocations = 11;
extern const char gFE_UserLogoLocations[kFE_NumUserLogoLocations][32];

// Entry points by triple (category, subcategory index, entry).
void FE_CrAP_TurnOnPart(short category, long subIndex, long entry, unsigned char force);
// The streamed variant: the item joins the part loader's request group and shows when it is submitted.
void FE_CrAP_LoadTurnOnPart(short category, long subIndex, long entry, unsigned char force);
void FE_CrAP_TurnOffPart(short category, long subIndex, long entry);
// Applies the first record of the category, of the current gender or both, named `name` (any case) as
// a slider.
void FE_CrAP_TurnOnFacialFeature(short category, const char* name);
// Asks the part loader to take off the item a wear slot holds (slots outside 0-53 hold nothing).
void FE_CrAP_UnequipSlot(short slot);
// Undoes the last preview: takes the previewed item off, or puts back the one it replaced.
void FE_CrAP_RestoreLastRemovedAsset();

// Entry points by record.
void FE_CrAP_TurnOnAsset(FE_CrAP_Asset_t* record);
void FE_CrAP_TurnOffAsset(FE_CrAP_Asset_t* record);

// Skin operations; each does nothing for a null record and skips a null skin.
void FE_CrAP_ApplyGeomChangesToSkin(FE_CrAP_Asset_t* record, TSkin* bodySkin, TSkin* headSkin);
void FE_CrAP_ApplyTextureChangesToSkin(FE_CrAP_Asset_t* record, TSkin* bodySkin, TSkin* headSkin,
                                       unsigned char retint);
void FE_CrAP_ApplyTextureChangesToClubSkin(FE_CrAP_Asset_t* record, TSkin* clubSkin, unsigned char retint);
void FE_CrAP_ResetAssetGeomChangesToSkin(FE_CrAP_Asset_t* record, TSkin* bodySkin, TSkin* headSkin);
void FE_CrAP_ResetAssetTextureChangesToSkin(FE_CrAP_Asset_t* record, TSkin* bodySkin, TSkin* headSkin);
// Club and ball items: whether the item was handled as one.
bool FE_CrAP_TryClubSwappingAsset(FE_CrAP_Asset_t* record);
bool FE_CrAP_TryBallSwappingAsset(FE_CrAP_Asset_t* record);
// The viewer golfer's club skins a club item's subcategory name covers (up to 6 into `out`); the count.
int32_t FE_CrAP_GetClubSkinsForAsset(FE_CrAP_Asset_t* record, TSkin** out);
// After every turn-on: wires (category 9) and hands (category 1) switch the body's "wire"/"hands"
// texture to "nowire".
void FE_CheckSpecialCaseConnections(FE_CrAP_Asset_t* record);
// A user logo: `logo` (0 none, 1-5) at location 0-10 of gFE_UserLogoLocations. The category is not read.
void sTurnOnLogo(short category, long location, long logo);
