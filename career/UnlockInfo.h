// Golfer and course unlocks: bit g is golfer g (0-60), bit 61 + c is course c. Every bit index is checked
// against the bits the set holds: a write outside changes nothing and a test outside answers locked.
#pragma once

#include <cstdint>

using Golfer_t = int32_t;

enum UNLOCK_STATUS : int32_t {
    UNLOCK_LOCKED = 0,
    UNLOCK_UNLOCKED = 1,
};

constexpr uint32_t kUnlockFirstCourseBit = 61;

class UnlockInfo {
public:
    static constexpr uint32_t kWords = 5;
    static constexpr uint32_t kBits = 32 * kWords;

    // Status 1 sets the golfer's bit, 0 clears it, other values change nothing.
    void SetGolferStatus(unsigned long golfer, UNLOCK_STATUS status);
    // True for golfers 61 and above (created players); otherwise the golfer's bit.
    bool IsGolferUnlocked(unsigned long golfer) const;
    bool IsCourseUnlocked(int course) const;

    // Raw bit access, checked against the held bits.
    void SetBit(int64_t bit, bool on);
    bool TestBit(int64_t bit) const;

    uint32_t m_bits[kWords] = {};
};
