// Runs of the create-a-player catalogue's chunk clients and every look-up over arbitrary bytes: shared by
// the libFuzzer target and the corpus replay in the normal test suite.
//
//   crap_catalogue: input of frames [which, size hi, size lo, bytes...]; which % 7 picks "CR_S", "CR_A",
//   "CRAB", "CR_M", "CR_C", "CR_H" or a null chunk (to the records' client); then, for genders 0 to 2
//   and with the search filter off and on, every look-up is asked over every category and a range of
//   subcategory indices, entries and record indices.
#pragma once

#include <cstdint>
#include <cstring>

#include "createplayer/CrAPDB.h"
#include "platform/base/FourCC.h"
#include "tests/fuzz/HeapChunk.h"
#include "tests/support/ProfileSetup.h"

namespace fuzz_crap {

inline void Catalogue(const uint8_t* in, size_t size) {
    OpenProfilesOnce();
    USERMgr()->SetCurrentPlayer(0);
    FE_CrAPDB& db = *FE_CrAPDBMgr();
    db.InitModule();
    static const struct {
        const char* id;
        TStreamLoadCallback load;
    } kChunks[] = {
        {"CR_S", &FE_CrAPDB::LoadSymbolsfromStream},   {"CR_A", &FE_CrAPDB::LoadDBfromStream},
        {"CRAB", &FE_CrAPDB::Balls_LoadDBfromStream},  {"CR_M", &FE_CrAP_LoadAssetMapFromStream},
        {"CR_C", &FE_CrAP_LoadColorMapFromStream},     {"CR_H", &FE_CrAP_LoadHeadStartFromStream},
    };
    fuzz_support::ForEachFrame(in, size, [](uint8_t which, const uint8_t* bytes, size_t n) {
        if (which % 7 == 6) {
            FE_CrAPDB::LoadDBfromStream(nullptr);
            FE_CrAPDB::Balls_LoadDBfromStream(nullptr);
            return;
        }
        const auto& c = kChunks[which % 7];
        c.load(fuzz_support::HeapChunk(FourCC(c.id[0], c.id[1], c.id[2], c.id[3]), bytes, n));
    });

    volatile long sink = 0;
    const long count = FE_CrAP_GetNumEntriesInCrAPDB();
    char name[40];
    HashString node, tint;
    node.Set("cap");
    tint.Set("red");
    for (int pass = 0; pass < 2; ++pass) {
        db.ResetAllSearchFilters();
        if (pass == 1) {
            FE_CrAP_Filter_t& f = gFE_CrAP_Filter;
            f.master = f.colorOn = f.attributeOn = f.equippedOnly = f.categoryGroupOn = 1;
            f.categoryGroup = -1;
            f.colorSearchId = 3;
        }
        for (signed char gender = 0; gender <= 2; ++gender) {
            db.SetCurrentGender(gender);
            for (short c = -1; c <= 31; ++c) {
                sink = sink + FE_CrAP_GetNumberOfSubcategoryIndicesForCategory(c);
                sink = sink + db.GetAssetIndexFromCatAndSwapNode(c, node, tint);
                for (long s = -1; s <= 12; ++s) {
                    sink = sink + db.GetSubCategoryIDForCategoryAndSubcategoryIndex(c, s) +
                           db.GetSubCategoryIndexForCategoryAndSubcategoryID(c, s);
                    sink = sink + db.GetNumberOfEntriesForCategoryAndSubcategoryIndex(c, s) +
                           db.GetFilteredNumberOfEntriesForCategoryAndSubcategoryIndex(c, s, pass == 1);
                    for (int e = -1; e <= 3; ++e) {
                        sink = sink + db.GetAssetIndex(c, s, e, e & 1) + FE_CrAP_GetLinkedAssetID(c, s, e) +
                               db.GetFilteredEntryForCategoryAndSubcategoryIndex(c, s, e, pass == 1);
                        FE_CrAP_EquipAssetFromCategoryAndSubCategoryIndexAndEntryNum(c, s, e);
                    }
                    sink = sink + db.GetZeroBasedOffsetOfAssetID(s, c, s);
                    short oc;
                    long os;
                    db.GetEraItemCategory(c, s, &oc, &os);
                    sink = sink + oc + os;
                }
            }
            for (long i = -1; i <= count && i < 200; ++i) {
                db.GetAssetNameFromAssetID(static_cast<int>(i), name, static_cast<unsigned long>(i & 31));
                sink = sink + db.GetSponsorFromAssetID(static_cast<int>(i)) + db.GetPartLevelFromAssetIndex(i) +
                       FE_CrAP_AssetColorMatches(i, 3) + FE_CrAP_GetIconNumber(i) + db.CheckSearchFilter(i, true);
                short c;
                long s, e;
                db.GetCategorySubcategoryAndEntryNumFromAssetID(i, &c, &s, &e, true);
                if (FE_CrAP_Asset_t* r = db.GetAsset(i)) {
                    FE_CrAP_Asset_p p(r);
                    sink = sink + p.isBall() + p.getIconColorRGB(static_cast<int>(i & 3), FE_CrAP_Asset_p::kBlue) +
                           p.getSwapPart(static_cast<int>(i % 5)).IsEmpty() + p.getSwapNode(1).IsEmpty() +
                           db.CheckGloveHandedness(r, -1, -1);
                }
            }
            sink = sink + db.UserOwnsNonFreeCategoryItem(0, 12);
        }
    }
    (void)sink;
    db.SetCurrentGender(0);
    db.CloseModule();
}

}  // namespace fuzz_crap
