/*
 * Reads and writes the unlock state of golfers and courses as single bits in an array of 32-bit
 * words. The golfer and course calls turn their number into a bit index and pass it on. SetBit and
 * TestBit do the range check and the word arithmetic.
 */
#include "career/UnlockInfo.h"

#include "platform/base/Diag.h"

void UnlockInfo::SetBit(int64_t bit, bool on) {
    if (bit < 0 || bit >= static_cast<int64_t>(kBits)) {
        Diag_Printf("career: unlock bit %lld is outside the %u bits; unchanged", static_cast<long long>(bit),
                    kBits);
        return;
    }
    // Bit 70 is bit 6 of word 2: 70 / 32 = 2 and 70 % 32 = 6.
    const uint32_t mask = 1u << (bit % 32);
    if (on)
        m_bits[bit / 32] |= mask;
    else
        m_bits[bit / 32] &= ~mask;
}

bool UnlockInfo::TestBit(int64_t bit) const {
    if (bit < 0 || bit >= static_cast<int64_t>(kBits)) {
        Diag_Printf("career: unlock bit %lld is outside the %u bits; locked", static_cast<long long>(bit),
                    kBits);
        return false;
    }
    return (m_bits[bit / 32] >> (bit % 32)) & 1;
}

void UnlockInfo::SetGolferStatus(unsigned long golfer, UNLOCK_STATUS status) {
    if (status != UNLOCK_LOCKED && status != UNLOCK_UNLOCKED) return;
    if (golfer >= kBits) {
        Diag_Printf("career: golfer %lu has no unlock bit; unchanged", golfer);
        return;
    }
    SetBit(static_cast<int64_t>(golfer), status == UNLOCK_UNLOCKED);
}

bool UnlockInfo::IsGolferUnlocked(unsigned long golfer) const {
    if (golfer >= kUnlockFirstCourseBit) return true;
    return TestBit(static_cast<int64_t>(golfer));
}

bool UnlockInfo::IsCourseUnlocked(int course) const {
    // A negative course is no course: it would otherwise read a golfer's bit.
    if (course < 0) {
        Diag_Printf("career: course %d has no unlock bit; locked", course);
        return false;
    }
    // Widened before the addition, so a course near INT_MAX cannot overflow.
    return TestBit(static_cast<int64_t>(kUnlockFirstCourseBit) + course);
}
