// One run of the profile image reader over arbitrary bytes: byte 0 picks the block (modulo the eight
// blocks), the rest is the block's image, cut or padded with zeros to the block's size. The reader works
// on temporary profile 0 (the user manager's profiles are opened once per program, in arena 0) and must
// refuse what later code would index with; after a read the profile's accessors are walked. Shared by the
// libFuzzer target and the corpus replay in the normal test suite.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "career/UserInfoImage.h"
#include "career/UserManager.h"
#include "shot/CustomSwing.h"
#include "tests/core/CoreSetup.h"

namespace fuzz_profile {

inline UserInfo* Profile() {
    static UserInfo* profile = [] {
        CoreSetUpOnce();
        if (!USERMgr()->GetTempUserInfoSlot(0)) USERMgr()->OpenOnce();
        return USERMgr()->GetTempUserInfoSlot(0);
    }();
    return profile;
}

inline void Run(const uint8_t* in, size_t size) {
    if (size == 0) return;
    UserInfo* profile = Profile();
    const auto block = static_cast<UserInfoBlock>(in[0] % 8);
    std::vector<uint8_t> image(UserInfoImage_Size(block), 0);
    std::memcpy(image.data(), in + 1, std::min(size - 1, image.size()));
    if (!UserInfoImage_Read(*profile, block, image.data())) return;
    // What later code indexes with the read values.
    int counts[16];
    profile->GetAssetTokenReport(3, counts);
    profile->RemoveAndDestroyTokensOnAsset(in[0]);
    profile->GetPersonaNamePtr(0);
    profile->GetUserName();
    profile->GetTeamName();
    for (int i = 0; i < 30; ++i) profile->GetSponsorshipInfo(static_cast<unsigned long>(i));
    if (SeasonInfo* season = profile->GetSeasonInfo()) {
        season->GetEventData(season->GetEventID());
        for (int g = 0; g < season->GetNumGuests(); ++g) season->GetGuestName(g);
    }
    // The custom swing's stored percentages go through the editor's changes again, as entering it does.
    if (CrASInfo_tS* swing = profile->GetCrASInfo()) {
        CrASInfo_tS copy = *swing;
        for (uint32_t pos = 0; pos < 5; ++pos)
            for (int32_t kind = 0; kind < kCrASNumAdjTypes; ++kind)
                CrAS_ApplyAdjustPercentage(copy, pos, kind, swing->keys[pos == 4 ? 5 : pos].percentages[kind]);
        CrAS_GetPostureDelta(static_cast<float>(swing->keys[0].percentages[CrAS_AdjPosture]));
    }
    profile->ResetUserInfo(0, 1);
}

}  // namespace fuzz_profile
