// Commentary popups: in language 1 the spoken commentary is replaced by texts shown in a popup. The
// 'LCIN' chunk holds four sections of line records; when a round opens, the records that can be heard in
// it are kept, and the popup shows one wrapped line at a time of the pending fly-by line.
//
// 'LCIN' (big-endian, offsets from the chunk data start): u32 offsets of sections 0-3; a section: u32 N,
// u32 text base (offset of its texts), N records of 20 bytes: u32 line id, 4 bytes course code (0 in the
// first byte: a general line), u8 hole 1-18 (sections 0 and 3) or event number + 1, 0xFF any event
// (section 1), 3 bytes not used, u32 text offset from the text base, u32 text length with its terminator.
#include <cstring>

#include "ai/SitDev.h"
#include "career/GameModeDriver.h"
#include "career/UserInfo.h"
#include "core/GolfAllocator.h"
#include "core/Locale.h"
#include "core/UStream.h"
#include "core/sfstring.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"

namespace {

constexpr int kMaxSections = 5;
constexpr int kChunkSections = 4;
constexpr uint32_t kRecordSize = 20;
constexpr uint32_t kGameModeNoLanguage = 11;
constexpr const char* kTooLongMessage = "ERROR! Popup cannot handle more than 512 chars total!\n";

// A kept section: its selected records (20 bytes each, big-endian as in the chunk) followed by their
// texts; each record's text offset is from the start of that text area.
struct CommentarySection {
    uint8_t* block;
    int32_t count;
};

CommentarySection sSections[kMaxSections];
char* sPopupBuffer = nullptr;

struct LineRecord {
    const uint8_t* p;
    uint32_t id() const { return LoadBig<uint32_t>(p); }
    bool general() const { return p[4] == 0; }
    uint32_t course() const { return LoadBig<uint32_t>(p + 4); }
    uint8_t holeOrEvent() const { return p[8]; }
    uint32_t textOffset() const { return LoadBig<uint32_t>(p + 12); }
    uint32_t textLength() const { return LoadBig<uint32_t>(p + 16); }
};

void FreeSections() {
    for (CommentarySection& s : sSections) {
        gGolfAllocator.Free(s.block, 0);
        s = {nullptr, 0};
    }
}

// Checks every section of the chunk: its header, its records and their texts lie inside the data, and
// each text ends with its terminator.
bool CheckCommentaryChunk(const uint8_t* d, uint32_t size) {
    if (size < 4 * kChunkSections) {
        Diag_Printf("LCIN refused: %u bytes, shorter than its section offsets", size);
        return false;
    }
    for (int s = 0; s < kChunkSections; ++s) {
        const uint32_t at = LoadBig<uint32_t>(d + 4 * s);
        if (at > size || size - at < 8) {
            Diag_Printf("LCIN refused: section %d at %u lies outside its %u bytes", s, at, size);
            return false;
        }
        const uint32_t n = LoadBig<uint32_t>(d + at);
        const uint32_t base = LoadBig<uint32_t>(d + at + 4);
        if (n > (size - at - 8) / kRecordSize) {
            Diag_Printf("LCIN refused: section %d holds %u records, more than its bytes", s, n);
            return false;
        }
        for (uint32_t i = 0; i < n; ++i) {
            const LineRecord r{d + at + 8 + i * kRecordSize};
            const uint64_t start = static_cast<uint64_t>(base) + r.textOffset();
            const uint64_t end = start + r.textLength();
            if (r.textLength() == 0 || end > size || d[end - 1] != 0) {
                Diag_Printf("LCIN refused: section %d record %u has a text (%llu, %u bytes) outside the chunk or "
                            "unterminated",
                            s, i, static_cast<unsigned long long>(start), r.textLength());
                return false;
            }
        }
    }
    return true;
}

// Whether a record of section s is heard in the round being opened (general records are taken first).
struct Selection {
    bool tourEvent = false;
    uint8_t eventByte = 0;
    uint32_t course = 0;
    const IGameData* game = nullptr;
};

void KeepSection(int s, const uint8_t* d, const Selection& sel) {
    const uint32_t at = LoadBig<uint32_t>(d + 4 * s);
    const uint32_t n = LoadBig<uint32_t>(d + at);
    const uint32_t base = LoadBig<uint32_t>(d + at + 4);
    auto record = [&](uint32_t i) { return LineRecord{d + at + 8 + i * kRecordSize}; };

    // The order of the kept records: leading general records, then the section's own choice. A record
    // names one hole or event, so it is chosen at most once.
    uint32_t* order =
        static_cast<uint32_t*>(gGolfAllocator.Alloc(n ? n * 4 : 4, QV::TagValuePair(QV::kTagAlignment, 16)));
    if (!order) return;
    uint32_t kept = 0;
    uint32_t i = 0;
    for (; i < n && record(i).general(); ++i) order[kept++] = i;
    const uint32_t firstSpecific = i;
    if (s == 1 && sel.tourEvent) {
        for (uint32_t k = firstSpecific; k < n; ++k) {
            const uint8_t e = record(k).holeOrEvent();
            if (e == sel.eventByte || e == 0xFF) order[kept++] = k;
        }
    } else if (s == 0 || s == 3) {
        for (int hole = 1; hole <= 18; ++hole) {
            if (!sel.game || !sel.game->holeSelected[hole - 1]) continue;
            for (uint32_t k = firstSpecific; k < n; ++k) {
                const LineRecord r = record(k);
                if (r.course() == sel.course && r.holeOrEvent() == hole) order[kept++] = k;
            }
        }
    }

    uint64_t textBytes = 0;
    for (uint32_t k = 0; k < kept; ++k) textBytes += record(order[k]).textLength();
    const uint64_t total = static_cast<uint64_t>(kept) * kRecordSize + textBytes;
    if (kept == 0 || total > 0xFFFFFFFFu) {
        gGolfAllocator.Free(order, 0);
        return;
    }
    auto* block = static_cast<uint8_t*>(
        gGolfAllocator.Alloc(static_cast<uint32_t>(total), QV::TagValuePair(QV::kTagAlignment, 16)));
    if (!block) {
        Diag_Printf("LCIN: no memory for section %d (%llu bytes)", s, static_cast<unsigned long long>(total));
        gGolfAllocator.Free(order, 0);
        return;
    }
    uint8_t* texts = block + kept * kRecordSize;
    uint32_t textAt = 0;
    for (uint32_t k = 0; k < kept; ++k) {
        const LineRecord r = record(order[k]);
        uint8_t* out = block + k * kRecordSize;
        std::memcpy(out, r.p, kRecordSize);
        std::memcpy(texts + textAt, d + base + r.textOffset(), r.textLength());
        StoreBig<uint32_t>(out + 12, textAt);
        textAt += r.textLength();
    }
    sSections[s] = {block, static_cast<int32_t>(kept)};
    gGolfAllocator.Free(order, 0);
}

const char* LineText(int32_t section, int32_t index) {
    const CommentarySection& s = sSections[section];
    const LineRecord r{s.block + index * kRecordSize};
    return reinterpret_cast<const char*>(s.block + s.count * kRecordSize + r.textOffset());
}

// Finds the end of the line that starts at `start` and where the next line starts.
void WrapLine(const char* text, size_t start, int maxLength, size_t* end, size_t* next) {
    size_t j = start;
    int count = 0;
    long lastDot = -1, lastSpace = -1;
    while (text[j] && text[j] != '|' && count < maxLength) {
        if (text[j] == '.') {
            const bool afterSt = j >= 2 && text[j - 2] == 'S' && (text[j - 1] == 'T' || text[j - 1] == 't');
            if (!(afterSt && text[j + 1] == ' ')) lastDot = static_cast<long>(j);
        } else if (text[j] == ' ') {
            lastSpace = static_cast<long>(j);
        }
        ++j;
        ++count;
    }
    if (!text[j]) {
        *end = *next = j;
    } else if (text[j] == '|') {
        *end = j;
        *next = j + 1;
    } else if (lastDot >= 0 && static_cast<long>(lastDot - start) > maxLength / 2) {
        *end = static_cast<size_t>(lastDot) + 1;
        *next = *end + (text[*end] == ' ' ? 1 : 0);
    } else if (lastSpace >= 0) {
        *end = static_cast<size_t>(lastSpace);
        *next = *end + 1;
    } else {
        *end = *next = j;
    }
}

}  // namespace

void LocaleCommentary_Init() {
    for (CommentarySection& s : sSections) s = {nullptr, 0};
    sPopupBuffer = nullptr;
}

void LocaleCommentary_Close() {
    FreeSections();
    gGolfAllocator.Free(sPopupBuffer, 0);
    sPopupBuffer = nullptr;
}

void LocaleCommentary_vRegisterStreamClients() {
    if (Locale_GetLanguage() == 1)
        Stream_RegisterLoadChunkCallback(FourCC("LCIN"), &LocaleCommentary_vStreamCallback, nullptr);
}

void LocaleCommentary_vUnregisterStreamClients() {
    if (Locale_GetLanguage() == 1) Stream_UnregisterLoadChunkCallback(FourCC("LCIN"));
}

void LocaleCommentary_vStreamCallback(TStreamData* chunk) {
    if (!chunk) return;
    if (GameMgr()->DEPRECATED_GetGameModeID() == kGameModeNoLanguage) {
        gGolfAllocator.Free(chunk, 0);
        return;
    }
    if (!sPopupBuffer) {
        sPopupBuffer = static_cast<char*>(
            gGolfAllocator.Alloc(kLocalePopupBufferSize, QV::TagValuePair(QV::kTagAlignment, 16)));
        if (sPopupBuffer) sPopupBuffer[0] = 0;
    }
    const uint8_t* d = chunk->data.get();
    if (d && CheckCommentaryChunk(d, chunk->dataSize)) {
        FreeSections();
        Selection sel;
        if (GameModeDriver* driver = GMDriverMgr() ? GMDriverMgr()->GetGameModeDriver() : nullptr) {
            void* tour = nullptr;
            if (driver->QueryInterface(GM_DRIVER_TOUR, tour)) {
                sel.tourEvent = true;
                const UserInfo* user = GetUserInfo(0);
                const int32_t eventId = user && user->GetSeasonInfo() ? user->GetSeasonInfo()->GetEventID() : 0;
                sel.eventByte = static_cast<uint8_t>(driver->GetVkaTourTournament(eventId) - 1);
            }
        }
        sel.game = GameMgr()->GetGameData();
        sel.course = GM_GetCurrentCourseID();
        for (int s = 0; s < kChunkSections; ++s) KeepSection(s, d, sel);
    }
    gGolfAllocator.Free(chunk, 0);
}

int32_t LocaleCommentary_GetSectionCount(int32_t section) {
    return section >= 0 && section < kMaxSections ? sSections[section].count : 0;
}

bool Locale_GetCommentaryHeaderAndIndex(int32_t id, int32_t* section, int32_t* index) {
    for (int32_t s = 0; s < kMaxSections; ++s) {
        for (int32_t i = 0; sSections[s].block && i < sSections[s].count; ++i) {
            if (LineRecord{sSections[s].block + i * kRecordSize}.id() == static_cast<uint32_t>(id)) {
                if (section) *section = s;
                if (index) *index = i;
                return true;
            }
        }
    }
    if (section) *section = -1;
    if (index) *index = -1;
    return false;
}

bool Locale_HasLocalizedCommentaryText(int32_t id) { return Locale_GetCommentaryHeaderAndIndex(id, nullptr, nullptr); }

char* LocaleCommentary_GetPopupText(int line, int width, int* lineCount) {
    if (!sPopupBuffer) return nullptr;
    const int32_t id =
        GameMgr()->DEPRECATED_GetGameModeID() == kGameModeNoLanguage ? 0 : SitDev_GetDelayedFlyByID();
    int32_t section, index;
    if (!Locale_GetCommentaryHeaderAndIndex(id, &section, &index)) return nullptr;
    const char* text = LineText(section, index);
    if (std::strlen(text) > kLocalePopupBufferSize) text = kTooLongMessage;

    // A line holds at most width - 1 characters, and at least one so that wrapping always advances.
    const int maxLength = width - 1 > 0 ? width - 1 : 1;
    int lines = 0;
    size_t start = 0;
    sPopupBuffer[0] = 0;
    do {
        size_t end, next;
        WrapLine(text, start, maxLength, &end, &next);
        if (lines == line) {
            // The line is cut at the popup buffer's size.
            size_t n = end - start;
            if (n > kLocalePopupBufferSize - 1) n = kLocalePopupBufferSize - 1;
            std::memcpy(sPopupBuffer, text + start, n);
            sPopupBuffer[n] = 0;
        }
        ++lines;
        start = next;
    } while (text[start]);
    if (lineCount) *lineCount = lines;
    return sPopupBuffer;
}
