// The byte images of a profile's blocks, as the profile file stores them (big-endian, field by field).
#pragma once

#include <cstdint>

#include "career/UserInfo.h"

enum class UserInfoBlock { Base, Extended, TourBlock, RealTimeAwards, Sponsorships, Logo, CrAPInfo, CrASInfo };

// Writes one block of the profile; pointer words are written as 0.
// INTERIM: the block images come with the profile record; the stand-in writes the user name only.
void UserInfoImage_Write(const UserInfo& user, UserInfoBlock block, uint8_t* out);
// Reads one block into the profile; false (the profile unchanged, a diagnostic written) for a refused
// field. Pointer words are ignored.
// INTERIM: the stand-in reads the user name only.
bool UserInfoImage_Read(UserInfo& user, UserInfoBlock block, const uint8_t* in);

// Image sizes of the blocks.
constexpr uint32_t kUserInfoBaseSize = 4464;
constexpr uint32_t kUserInfoExtendedSize = 82896;
constexpr uint32_t kUserInfoTourBlockSize = 74256;
constexpr uint32_t kUserInfoRealTimeAwardsSize = 1826;
constexpr uint32_t kUserInfoSponsorshipsSize = 104;
constexpr uint32_t kUserInfoLogoSize = 4130;
constexpr uint32_t kCrAPInfoSize = 7260;
constexpr uint32_t kCrASInfoSize = 496;
// Where the extended record keeps the user name (32 characters).
constexpr uint32_t kUserInfoExtendedUserName = 42616;
