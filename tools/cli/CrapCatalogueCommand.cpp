// korvo-tool crap list / crap entries: the catalogue's records as loaded, and the shop's lists of them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "createplayer/CrAPDB.h"
#include "tools/cli/CrapCommand.h"
#include "tools/cli/Quote.h"

namespace {

// Prints the create-a-player catalogue in two ways, by record and by shop list. Both actions load
// their files through crapcli::LoadCatalogue, read the shared database behind FE_CrAPDBMgr, and
// close it after the last read. RunList walks the records by index, while RunEntries goes from
// category to subcategory index to entry and asks for the record index behind each one. A load
// that was not clean still prints, but ends in exit code 1; bad arguments give 2 before anything
// is loaded.
int RunList(int argc, char** argv) {
    std::vector<std::string> files;
    // RunCrap puts the command's name in argv[0], so files start at 1. The action has no options
    // of its own: an argument with a leading dash ends in the usage text.
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            std::fprintf(stderr, "usage: korvo-tool crap list FILE...\n");
            return 2;
        }
        files.push_back(argv[i]);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: korvo-tool crap list FILE...\n");
        return 2;
    }
    const bool ok = crapcli::LoadCatalogue(files);
    FE_CrAPDB& db = *FE_CrAPDBMgr();
    const long n = FE_CrAP_GetNumEntriesInCrAPDB();
    for (long i = 0; i < n; ++i) {
        const FE_CrAP_Asset_t& r = *db.GetAsset(i);
        char name[64];
        db.GetAssetNameFromAssetID(static_cast<int>(i), name, sizeof name);
        // 0xFFFF marks a record without a colour name, so it is never looked up as a symbol; the
        // line then shows "-".
        const char* colour = r.colorName == 0xFFFF ? nullptr : FE_CrAPDB::Symbol(r.colorName);
        std::printf("%ld %d %s slot %d cat %u sub %u level %d sponsor %d price %d %d sex %u lock %u %d colour %s "
                    "group %d\n",
                    i, static_cast<int>(r.assetId), quote::Name(name).c_str(), r.wearSlot, r.category,
                    static_cast<unsigned>(r.subCategory), r.level, r.sponsor, static_cast<int>(r.retailPrice),
                    static_cast<int>(r.salePrice), r.gender, r.lockMode, static_cast<int>(r.lockValue),
                    colour ? quote::Name(colour).c_str() : "-", static_cast<int>(r.groupId));
    }
    for (int c = 0; c < kFE_CrAP_NumCategories; ++c) std::printf("first %d %d\n", c, gFE_FirstAssetID[c]);
    std::printf("%ld records %d balls\n", n, FE_CrAPDB::gFE_CrAPDB->ballCount);
    db.CloseModule();
    return ok ? 0 : 1;
}

int RunEntries(int argc, char** argv) {
    std::vector<std::string> files;
    int gender = 0;
    // The value is both the test and the exit code: 0 goes on, anything else is returned as it is.
    if (const int bad = crapcli::ParseFilesAndGender(argc, argv, "entries", &files, &gender)) return bad;
    const bool ok = crapcli::LoadCatalogue(files);
    FE_CrAPDB& db = *FE_CrAPDBMgr();
    // This must follow LoadCatalogue, which sets the gender to 0 itself. With --gender 2, the load
    // leaves 0 and this call then makes it 2 before any list is asked for.
    db.SetCurrentGender(static_cast<signed char>(gender));
    for (short c = 0; c < kFE_CrAP_NumCategories; ++c) {
        const long subs = FE_CrAP_GetNumberOfSubcategoryIndicesForCategory(c);
        std::printf("category %d subcategories %ld\n", c, subs);
        for (long s = 0; s < subs; ++s) {
            const long entries = db.GetNumberOfEntriesForCategoryAndSubcategoryIndex(c, s);
            std::printf("  sub %ld id %ld entries %ld\n", s, db.GetSubCategoryIDForCategoryAndSubcategoryIndex(c, s),
                        entries);
            for (long e = 0; e < entries; ++e) {
                // The subcategory is passed by its index s, not by the id printed above. The
                // result is a record index, the same kind of number RunList passes to get a name.
                const long index = db.GetAssetIndex(c, s, e, true);
                char name[64];
                db.GetAssetNameFromAssetID(static_cast<int>(index), name, sizeof name);
                std::printf("    entry %ld record %ld %s\n", e, index, quote::Name(name).c_str());
            }
        }
    }
    db.CloseModule();
    return ok ? 0 : 1;
}

// The text up to the first ": " is shown as the argument form by the action's --help, the rest as
// its description, so keep that separator.
const CrapActionRegistration kList{"list", "FILE...: every record, the first record of each category", &RunList};
const CrapActionRegistration kEntries{"entries", "FILE... [--gender G]: each category's shop lists", &RunEntries};

}  // namespace
