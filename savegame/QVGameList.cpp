#include "savegame/QVGameList.h"

#include <cstring>

#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "platform/base/Diag.h"
#include "platform/nand/NAND.h"
#include "savegame/MemCard.h"

QVGameTitle* pQVGameTitles;
int32_t numQVGameTitles;

namespace {

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Walks the lines of a 'qvgm' text, never past its end.
class LineWalker {
public:
    LineWalker(const uint8_t* text, uint32_t size) : p_(text), end_(text + size) {}
    // The next line (white space skipped at its start); false at the end of the list.
    bool Next(const uint8_t** line, uint32_t* length) {
        if (done_) return false;
        while (p_ < end_ && IsSpace(*p_)) ++p_;
        if (p_ >= end_ || *p_ == 0xFF) return false;
        static const char kEnd[] = "END_OF_FILE";
        const size_t n = sizeof kEnd - 1;
        if (static_cast<size_t>(end_ - p_) >= n && std::memcmp(p_, kEnd, n) == 0) return false;
        const uint8_t* e = p_;
        while (e < end_ && *e != '\r' && *e != '\n' && *e != 0xFF) ++e;
        *line = p_;
        *length = static_cast<uint32_t>(e - p_);
        if (e < end_ && *e == 0xFF) done_ = true;
        p_ = e;
        return true;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
    bool done_ = false;
};

void CopyLine(const uint8_t* line, uint32_t length, char* out, int32_t size) {
    const uint32_t n = length < static_cast<uint32_t>(size - 1) ? length : static_cast<uint32_t>(size - 1);
    std::memcpy(out, line, n);
    out[n] = 0;
    MC_CleanGameString(out, size);
}

void* AllocList(uint32_t size, int32_t alignment) {
    const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    const QV::TagValuePair tags(QV::kTagAlignment, alignment, &cls);
    return gGolfAllocator.Alloc(size, tags);
}

}  // namespace

void MC_CleanGameString(char* text, int32_t size) {
    if (!text || size <= 0) return;
    const int32_t len = static_cast<int32_t>(strnlen(text, static_cast<size_t>(size)));
    // The text without its quotes, up to a 0xFF byte; then without the white space around it.
    int32_t o = 0;
    for (int32_t i = 0; i < len; ++i) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        if (c == 0xFF) break;
        if (c != '"') text[o++] = static_cast<char>(c);
    }
    int32_t b = 0;
    while (b < o && IsSpace(static_cast<uint8_t>(text[b]))) ++b;
    while (o > b && IsSpace(static_cast<uint8_t>(text[o - 1]))) --o;
    std::memmove(text, text + b, static_cast<size_t>(o - b));
    text[o - b < size ? o - b : size - 1] = 0;
}

void MC_ParseQVGameList(const uint8_t* text, uint32_t size) {
    if (pQVGameTitles || !text) return;
    // First pass: the titles and the code lines of each.
    int32_t titles = 0;
    {
        LineWalker w(text, size);
        const uint8_t* line;
        uint32_t length;
        while (w.Next(&line, &length))
            if (*line == '"') ++titles;
    }
    if (titles == 0) return;
    auto* list = static_cast<QVGameTitle*>(AllocList(sizeof(QVGameTitle) * static_cast<uint32_t>(titles), 16));
    if (!list) {
        Diag_Printf("save: no memory for the game list of %d titles", static_cast<int>(titles));
        return;
    }
    std::memset(list, 0, sizeof(QVGameTitle) * static_cast<uint32_t>(titles));
    {
        LineWalker w(text, size);
        const uint8_t* line;
        uint32_t length;
        int32_t t = -1;
        while (w.Next(&line, &length)) {
            if (*line == '"') ++t;
            else if (t >= 0) ++list[t].count;
        }
    }
    for (int32_t t = 0; t < titles; ++t) {
        if (list[t].count == 0) continue;
        list[t].codes = static_cast<char(*)[32]>(AllocList(32u * static_cast<uint32_t>(list[t].count), 16));
        if (!list[t].codes) list[t].count = 0;
    }
    LineWalker w(text, size);
    const uint8_t* line;
    uint32_t length;
    int32_t t = -1, c = 0;
    while (w.Next(&line, &length)) {
        if (*line == '"') {
            ++t;
            c = 0;
            CopyLine(line, length, list[t].title, 64);
        } else if (t >= 0 && c < list[t].count) {
            CopyLine(line, length, list[t].codes[c++], 32);
        }
    }
    pQVGameTitles = list;
    numQVGameTitles = titles;
}

void MC_LoadQVGameListfromStream(TStreamData* chunk) {
    if (!chunk) return;
    if (!pQVGameTitles) MC_ParseQVGameList(chunk->data.get(), chunk->dataSize);
    gGolfAllocator.Free(chunk, 0);
}

void MC_FreeQVGameList() {
    for (int32_t t = 0; pQVGameTitles && t < numQVGameTitles; ++t) gGolfAllocator.Free(pQVGameTitles[t].codes, 0);
    gGolfAllocator.Free(pQVGameTitles, 0);
    pQVGameTitles = nullptr;
    numQVGameTitles = 0;
}

int32_t MC_NumQVSaveGames(int32_t device, int32_t slot) {
    const int32_t m = MC_MountCard(device, slot);
    if (m != MC_RESULT_OK && m != MC_RESULT_ALREADY_MOUNTED) return m;
    int32_t r = MC_ReadyTest(device, slot);
    if (r == MC_RESULT_OK) r = MC_ProbeCard(device, slot);
    if (r == MC_RESULT_OK) {
        struct {
            char gameCode[4];
            uint8_t rest[60];
        } status{};
        for (int32_t file = 0; file < 127; ++file) {
            r = MC_GetFileStatus_NoProbe(device, slot, file, &status);
            if (r != MC_RESULT_OK) break;
            bool matched = false;
            for (int32_t t = 0; t < numQVGameTitles && !matched; ++t)
                for (int32_t c = 0; c < pQVGameTitles[t].count && !matched; ++c) {
                    const char* code = pQVGameTitles[t].codes[c];
                    const size_t n = strnlen(code, 32);
                    if (n > 0 && n <= 4 && std::strncmp(status.gameCode, code, n) == 0) {
                        pQVGameTitles[t].found = 1;
                        matched = true;
                    }
                }
        }
    }
    if (m == MC_RESULT_OK) MC_UnmountCard(device, slot);
    if (r != MC_RESULT_OK && r != MC_RESULT_NO_FILE) return r;
    int32_t found = 0;
    for (int32_t t = 0; t < numQVGameTitles; ++t) found += pQVGameTitles[t].found ? 1 : 0;
    return found;
}

int32_t MC_IsThere2007KorvoSave_Wii() {
    uint32_t num = 0;
    if (NANDReadDir("../..", nullptr, &num) != NAND_RESULT_OK) return MC_RESULT_NO_FILE;
    const uint32_t size = num * 13 + 32;
    auto* names = static_cast<char*>(AllocList(size, 32));
    if (!names) return MC_RESULT_NO_FILE;
    std::memset(names, 0, size);
    if (NANDReadDir("../..", names, &num) != NAND_RESULT_OK) {
        gGolfAllocator.Free(names, 0);
        return MC_RESULT_NO_FILE;
    }
    // Only the names returned are walked, each within the buffer.
    int32_t result = MC_RESULT_NO_FILE;
    const char* p = names;
    const char* end = names + size;
    for (uint32_t i = 0; i < num && p < end; ++i) {
        const size_t n = strnlen(p, static_cast<size_t>(end - p));
        if (n == std::strlen(kPrevEditionTitle) && std::memcmp(p, kPrevEditionTitle, n) == 0) {
            result = MC_RESULT_OK;
            break;
        }
        p += n + 1;
    }
    gGolfAllocator.Free(names, 0);
    return result;
}

int32_t MC_QZPrevSaveGameExists(int32_t, int32_t) { return MC_IsThere2007KorvoSave_Wii(); }

int32_t QVNexo_IsBioLoaded() { return 0; }
int32_t QVNexo_MCMemoryRequired(MC_ArgsMemoryRequiredT*) { return 27; }
int32_t QVNexo_MCIsDataCorrupt(MC_ArgsDataCorruptT*) { return 0; }
int32_t QVNexo_MCLoadImageData() { return 0; }
int32_t QVNexo_MCLoadProductData() { return 0; }
int32_t QVNexo_MCCreateFile() { return MC_RESULT_NOT_ANSWERING; }
int32_t QVNexo_MCDeleteFile() { return MC_RESULT_NOT_ANSWERING; }
int32_t QVNexo_MCSaveFile(MC_ArgsSaveT*) { return MC_RESULT_NOT_ANSWERING; }
int32_t QVNexo_MCFileStatus(int32_t, int32_t) { return MC_RESULT_NOT_ANSWERING; }
int32_t QVNexo_MCFileExists(MC_ArgsNumFilesOnCardT*) { return 0; }
void QVNexo_InitOnce() {}
void QVNexo_InitFE() {}
void QVNexo_CloseFE() {}
