// The audio memory stack: one block taken at driver start from which the driver's pools are bumped.
#include "audio/Aud.h"
#include "core/GolfAllocator.h"
#include "platform/base/Diag.h"

AudMemStack gAudMemStack;

bool AudMemStack_Init() {
    AudMemStack& s = gAudMemStack;
    if (!s.base) {
        const QV::TagValuePair cls(QV::kTagMemoryClass, 0);
        const QV::TagValuePair align(QV::kTagAlignment, 64, &cls);
        s.base = static_cast<uint8_t*>(gGolfAllocator.Alloc(kAudMemStackBytes, align));
        if (!s.base) {
            Diag_Printf("audio: no memory for the audio memory stack (%u bytes); the driver does not start",
                        kAudMemStackBytes);
            return false;
        }
    }
    s.top = s.base;
    s.end = s.base + kAudMemStackBytes;
    s.maxRecords = 64;
    s.recordCount = 0;
    s.alignment = 64;
    return true;
}

void* AudMemStack_AllocTop(uint32_t size) {
    AudMemStack& s = gAudMemStack;
    if (!s.base) return nullptr;
    if (s.recordCount >= s.maxRecords) {
        Diag_Printf("AudMemStack_AllocTop: out of mem records, current limit %ld.", static_cast<long>(s.maxRecords));
        return nullptr;
    }
    const uint32_t rounded = (size + static_cast<uint32_t>(s.alignment) - 1) & ~static_cast<uint32_t>(s.alignment - 1);
    const uint32_t left = static_cast<uint32_t>(s.end - s.top);
    if (rounded > left) {
        Diag_Printf("AudMemStack_AllocTop: out of mem, requested %ld, left %ld", static_cast<long>(rounded),
                    static_cast<long>(left));
        return nullptr;
    }
    uint8_t* block = s.top;
    s.top += rounded;
    s.records[s.recordCount++] = {block, rounded};
    return block;
}

void AudMemStack_Free(void* block) {
    AudMemStack& s = gAudMemStack;
    for (int32_t i = s.recordCount - 1; i >= 0; --i) {
        if (s.records[i].address != block) continue;
        // Lowering the top under a block still in use would hand it out twice: an earlier block only
        // leaves the table, and the top comes down to the highest block left.
        for (int32_t k = i; k + 1 < s.recordCount; ++k) s.records[k] = s.records[k + 1];
        --s.recordCount;
        s.top = s.recordCount ? s.records[s.recordCount - 1].address + s.records[s.recordCount - 1].size : s.base;
        return;
    }
}

void AudMemStack_Close() {
    AudMemStack& s = gAudMemStack;
    if (s.base) gGolfAllocator.Free(s.base, kAudMemStackBytes);
    s = AudMemStack{};
}
