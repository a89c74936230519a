// Byte images of a profile's base object and blocks: big-endian, field by field, at the offsets of the
// profile file. Pointer words (the block pointers, the season handle, the created golfer's logo word)
// are written as 0 and ignored on read: the destination keeps its own.
#pragma once

#include <cstdint>

#include "career/UserInfo.h"

enum class UserInfoBlock { Base, Extended, TourBlock, RealTimeAwards, Sponsorships, Logo, CrAPInfo, CrASInfo };

// Size in bytes of a block's image.
uint32_t UserInfoImage_Size(UserInfoBlock block);
// Writes the block (zeros for a block the profile does not have).
void UserInfoImage_Write(const UserInfo& profile, UserInfoBlock block, uint8_t* out);
// Reads the block into the profile. A value that later code would index with, when out of its range,
// refuses the whole block: false, the profile unchanged and a diagnostic naming block, field and
// offset. A block the profile does not have is refused as well. A custom-swing block holding a float
// that is not finite is reset to its defaults (with a diagnostic) and the read goes on.
bool UserInfoImage_Read(UserInfo& profile, UserInfoBlock block, const uint8_t* in);
// The same layouts over a bare record of the block's type (no checks: the caller checks what it reads).
void UserInfoImage_WriteRecord(UserInfoBlock block, const void* record, uint8_t* out);
void UserInfoImage_LoadRecord(UserInfoBlock block, void* record, const uint8_t* in);
