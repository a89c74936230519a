// korvo-tool crap groups: the catalogue's item groups, one line per record that starts a group run.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "createplayer/CrAPDB.h"
#include "tools/cli/CrapCommand.h"

namespace {

constexpr long kMaxMembers = 64;

int RunGroups(int argc, char** argv) {
    std::vector<std::string> files;
    int gender = 0;
    // The parser has already written its message when it answers nonzero, so its answer passes
    // straight through as the exit code.
    if (const int bad = crapcli::ParseFilesAndGender(argc, argv, "groups", &files, &gender)) return bad;
    const bool ok = crapcli::LoadCatalogue(files);
    FE_CrAPDB& db = *FE_CrAPDBMgr();
    db.SetCurrentGender(static_cast<signed char>(gender));
    const long n = FE_CrAP_GetNumEntriesInCrAPDB();
    for (long i = 0; i < n; ++i) {
        const int32_t group = db.GetAsset(i)->groupId;
        const bool inTable = group >= 0 && group < kFE_CrAP_NumGroups;
        // Compares with the previous record only, so groups 5, 5, 7, 5 give lines for records 0, 2
        // and 3. A group number outside the table never counts as a continuation: such records
        // each get a line.
        if (i > 0 && inTable && static_cast<int32_t>(db.GetAsset(i - 1)->groupId) == group) continue;
        short category = 0;
        long subIndex = -1, entry = -1;
        db.GetCategorySubcategoryAndEntryNumFromAssetID(i, &category, &subIndex, &entry, false);
        long members[kMaxMembers];
        // Filling with -1 first gives the count below an end mark after the last member written.
        // With all 64 entries filled there is no mark, and the bound on the count stops it.
        for (long& m : members) m = -1;
        const long current = FE_CrAP_GetAllAssetsInGroup(i, members, kMaxMembers, category, subIndex, 0);
        long count = 0;
        while (count < kMaxMembers && members[count] != -1) ++count;
        std::printf("group %d first %ld count %ld current %ld members", group, i, count, current);
        for (long k = 0; k < count; ++k) std::printf(" %ld", members[k]);
        std::printf("\n");
    }
    db.CloseModule();
    return ok ? 0 : 1;
}

const CrapActionRegistration kGroups{"groups", "FILE... [--gender G]: each group run's members and current item",
                                     &RunGroups};

}  // namespace
