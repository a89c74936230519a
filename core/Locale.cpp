/*
 * Keeps the localised text of the current language and serves lookups, token substitution and
 * number formats from it. Stream callbacks copy each arriving chunk into a slot chosen by kind and
 * arrival order. Locale_vSetLanguageStrings later picks the current language's slots, turns the
 * string chunk into the lookup table, hands the other chunks to their owners and frees what is
 * left. The language must therefore be set before that call, and the chunks must have arrived by
 * then. Lookups search the installed table by key and fall back to a key when it holds no match.
 */
#include "core/Locale.h"

#include <cstdio>
#include <cstring>

#include "career/EarningsInfo.h"
#include "career/GameModeDriverRTE.h"
#include "career/GameModeDriverVKATour.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "core/sfstring.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"
#include "platform/base/Ptr32.h"
#include "platform/sc/SC.h"
#include "savegame/SaveBanner.h"
#include "savegame/StartupLegal.h"

// Starts as 4, which is no real language: Locale_vSetLanguageStrings replaces it with the
// console's language. Until then the formatting functions treat it like language 0.
int32_t currentLanguage = LOCALE_LANGUAGE_OS;
// Holds the result of Locale_BuffSubstCreate, so each call of that function overwrites the text
// returned by the one before.
char gLocaleBuffer[kLocaleBufferSize];

namespace {

struct LanguageSetup {
    const char* frontend;
    const char* ingame;
    const char* crac;
};

// Indexed by language, 0 to 3; SetLanguageAndSetup keeps other values from reaching it.
const LanguageSetup languageSetups[4] = {
    {"data\\StmFiles\\FEnd.gcb", "data\\StmFiles\\GlbData.gcb", "data\\StmFiles\\Crac.gcb"},
    {"data\\StmFiles\\FEnd_FR.gcb", "data\\StmFiles\\GlbDataF.gcb", "data\\StmFiles\\Crac_FR.gcb"},
    {"data\\StmFiles\\FEnd_SW.gcb", "data\\StmFiles\\GlbDataS.gcb", "data\\StmFiles\\Crac_SW.gcb"},
    {"data\\StmFiles\\FEnd_GR.gcb", "data\\StmFiles\\GlbDataG.gcb", "data\\StmFiles\\Crac_GR.gcb"},
};

// Until a language is chosen the setup record is language 0's.
const LanguageSetup* sCurrentSetup = &languageSetups[0];

constexpr uint32_t kGameModeNoLanguage = 11;  // the game mode that ignores language chunks and popups
constexpr uint32_t kRecordReserve = 64;       // room kept for a copied chunk record ahead of its data
// 25 kinds x 4 languages = 100 slots.
constexpr int kNumSlots = LOCALE_FILE_KINDS * kLocaleSlotsPerKind;

// All four ids share one callback, which does not look at the id: a chunk's language comes from
// the order in which it arrives.
constexpr uint32_t kStringChunkIds[4] = {FourCC("LANG"), FourCC("LNGF"), FourCC("LNGS"), FourCC("LNGG")};
constexpr uint32_t kIgplChunkId = FourCC("igpl");
constexpr uint32_t kLeglChunkId = FourCC("LEGL");

// The installed string table: the block holding the chunk's data, and its index turned into pointers.
uint8_t* sStringBlock = nullptr;
// Points into sStringBlock, so it is never freed on its own and is valid only as long as that
// block.
ptr32<const uint8_t>* sStringTable = nullptr;
uint32_t sNumStrings = 0;

// Chunks kept until installation: slot kind x 4 + j holds the j-th chunk of the kind.
TStreamData** sLocale_StringsData = nullptr;
// One past the highest slot filled, not a number of chunks: a first chunk of kind 3 lands in slot
// 12 and makes this 13.
int32_t sLocale_NumStringsTables = 0;

// The composed key of Locale_GetStringIndexed, returned when the table does not hold it.
char sIndexedKey[kLocaleMaxKeyLength + 1];

bool NoLanguageMode() { return GameMgr()->DEPRECATED_GetGameModeID() == kGameModeNoLanguage; }

// ---- chunk memory --------------------------------------------------------------------------------------
// Every block of this module is taken from and returned to the golf allocator (alignment 16, memory
// class 1).

void* LocaleAlloc(uint32_t size) {
    return gGolfAllocator.Alloc(size, QV::TagValuePair(QV::kTagAlignment, 16));
}
void LocaleFree(void* block) {
    gGolfAllocator.Free(block, 0);
}

// The language and its stream names change together here. Any value outside 0-3, the
// console-following 4 included, gets the names of language 0.
void SetLanguageAndSetup(int32_t language) {
    currentLanguage = language;
    sCurrentSetup = &languageSetups[language >= 0 && language < 4 ? language : 0];
}

// ---- string table --------------------------------------------------------------------------------------

int EntryKeyLength(const uint8_t* entry) { return static_cast<int8_t>(entry[0]); }
const char* EntryKey(const uint8_t* entry) { return reinterpret_cast<const char*>(entry + 1); }
const char* EntryText(const uint8_t* entry) { return reinterpret_cast<const char*>(entry + 1 + EntryKeyLength(entry)); }

// Compares a terminated key with a table entry.
int CompareWithEntry(const char* key, const uint8_t* entry) {
    // The result must agree in sign with Locale_CompareKeys, since the table is checked with that
    // function and searched with this one. The entry's key has no terminator, so its length byte
    // is what stops the loop.
    const int len = EntryKeyLength(entry);
    const char* ek = EntryKey(entry);
    int i = 0;
    while (i < len && key[i] && key[i] == ek[i]) ++i;
    if (i == len) return static_cast<int8_t>(key[i]);  // 0 when the key ends here too
    // A key that ends first contributes its 0 terminator: "AB" against the entry "ABC" gives 0 -
    // 67, so the search goes on in the lower half.
    return static_cast<int8_t>(key[i]) - static_cast<int8_t>(ek[i]);
}

const uint8_t* FindEntry(const char* key) {
    if (!key || !sStringTable) return nullptr;
    // The candidates are the entries from lo up to but not including hi. With 5 entries the first
    // probe is 2; a smaller key leaves 0-1 and a larger one 3-4. An empty table skips the loop.
    uint32_t lo = 0, hi = sNumStrings;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const uint8_t* entry = sStringTable[mid].get();
        const int c = CompareWithEntry(key, entry);
        if (c == 0) return entry;
        if (c < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return nullptr;
}

// Texts returned by earlier lookups point into the block and are invalid after this.
void DropStringTable() {
    LocaleFree(sStringBlock);
    sStringBlock = nullptr;
    sStringTable = nullptr;
    sNumStrings = 0;
}

// Checks a string-table chunk's data against its size: the header, the index, every entry with its
// key and terminated text inside the data and clear of the index (which becomes the pointer table), and
// the key order that the lookup's binary search relies on.
bool CheckStringTable(const uint8_t* d, uint32_t size, uint32_t chunkId) {
    char id[5];
    FourCCToString(chunkId, id);
    if (size < 8) {
        Diag_Printf("string table '%s' refused: %u bytes, shorter than its header", id, size);
        return false;
    }
    const uint32_t n = LoadBig<uint32_t>(d);
    const uint32_t index = LoadBig<uint32_t>(d + 4);
    // Written with a subtraction and a division so that large header values cannot wrap. With 100
    // bytes and the index at 20, at most (100 - 20) / 4 = 20 entries are accepted.
    if (index > size || n > (size - index) / 4) {
        Diag_Printf("string table '%s' refused: an index of %u entries at %u leaves its %u bytes", id, n, index, size);
        return false;
    }
    const uint64_t indexEnd = static_cast<uint64_t>(index) + 4ull * n;
    const uint8_t* previous = nullptr;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t e = LoadBig<uint32_t>(d + index + 4 * i);
        if (e >= size) {
            Diag_Printf("string table '%s' refused: entry %u at %u lies outside its %u bytes", id, i, e, size);
            return false;
        }
        // Read as signed, so a length byte of 0x80 or more turns negative and is refused below
        // together with 0.
        const int len = static_cast<int8_t>(d[e]);
        // Computed in 64 bits so that an offset near the 32-bit limit cannot wrap. A bad length
        // counts as 0 here just to keep the search start meaningful; the entry is still refused.
        const uint64_t textStart = static_cast<uint64_t>(e) + 1 + (len > 0 ? len : 0);
        const uint8_t* end = textStart < size ? static_cast<const uint8_t*>(
                                                    std::memchr(d + textStart, 0, size - textStart))
                                              : nullptr;
        if (len < 1 || !end) {
            Diag_Printf("string table '%s' refused: entry %u at %u has key length %d or an unterminated text", id,
                        i, e, len);
            return false;
        }
        const uint64_t entryEnd = static_cast<uint64_t>(end - d) + 1;
        // Both ranges exclude their end. An index at 8 with 3 entries ends at 20: an entry
        // starting at 20 passes, while one starting at 18 is refused because writing the pointers
        // would destroy its first bytes.
        if (e < indexEnd && entryEnd > index) {
            Diag_Printf("string table '%s' refused: entry %u at %u overlaps the index", id, i, e);
            return false;
        }
        const uint8_t* entry = d + e;
        // Equal keys are refused as well as descending ones, so each key has exactly one entry.
        if (previous && Locale_CompareKeys(EntryKey(previous), EntryKeyLength(previous), EntryKey(entry), len) >= 0) {
            Diag_Printf("string table '%s' refused: entry %u is not in key order", id, i);
            return false;
        }
        previous = entry;
    }
    return true;
}

// Installs a string-table chunk as the table: a copy of its data whose index becomes pointers.
void InstallStringTable(const TStreamData* chunk) {
    const uint32_t size = chunk->dataSize;
    const uint8_t* data = chunk->data.get();
    // A refused chunk leaves the table installed before it in place.
    if (!data || !CheckStringTable(data, size, chunk->chunkId)) return;
    auto* block = static_cast<uint8_t*>(LocaleAlloc(size));
    if (!block) {
        Diag_Printf("string table: no memory for %u bytes", size);
        return;
    }
    std::memcpy(block, data, size);
    // The old table goes only once the new block exists and is filled, so running out of memory
    // does not lose the current strings.
    DropStringTable();
    sStringBlock = block;
    sNumStrings = LoadBig<uint32_t>(block);
    sStringTable = reinterpret_cast<ptr32<const uint8_t>*>(block + LoadBig<uint32_t>(block + 4));
    for (uint32_t i = 0; i < sNumStrings; ++i) {
        // The offset has to be read before the next line stores a pointer over the same index
        // word.
        const uint32_t offset = LoadBig<uint32_t>(&sStringTable[i]);
        sStringTable[i] = block + offset;
    }
}

// ---- installation of the other kinds ---------------------------------------------------------------------

void FixedLoad(TStreamData* chunk, uint32_t size, void* dst) { Stream_StreamLoadFixedSize(chunk, size, dst); }

// A variable-size load: the destination keeps the chunk's block; an empty chunk keeps none.
void VariableLoad(TStreamData* chunk, uint8_t** dst, uint32_t* dstSize) {
    void* data = nullptr;
    const uint32_t n = Stream_StreamLoadVariableSize(chunk, &data);
    // The destination and its size keep their earlier values when the chunk is empty.
    if (n == 0) {
        LocaleFree(chunk);
        return;
    }
    *dst = static_cast<uint8_t*>(data);
    *dstSize = n;
}
void VariableLoad(TStreamData* chunk, ptr32<uint8_t>* dst, uint32_t* dstSize) {
    // The working copy starts with the field's current pointer, so an empty chunk writes the same
    // pointer back.
    uint8_t* block = *dst;
    VariableLoad(chunk, &block, dstSize);
    *dst = block;
}

// Hands a chunk to its owner; the chunk's block is given up here unless the owner keeps it.
void HandOver(Locale_LanguageFile_e kind, TStreamData* chunk) {
    VkaData& vka = GameModeDriverVKATour::m_VkaData;
    switch (kind) {
    case LOCALE_FILE_VKAC: FixedLoad(chunk, sizeof vka.events, vka.events); break;
    case LOCALE_FILE_VKAN: VariableLoad(chunk, &vka.eventNames, &vka.eventNamesSize); break;
    case LOCALE_FILE_VKAE: FixedLoad(chunk, sizeof vka.criteria, vka.criteria); break;
    case LOCALE_FILE_VKAS: VariableLoad(chunk, &vka.entryTexts, &vka.entryTextsSize); break;
    case LOCALE_FILE_VKNL: FixedLoad(chunk, sizeof vka.altNames, vka.altNames); break;
    case LOCALE_FILE_VKN2: VariableLoad(chunk, &vka.altNameBlock, &vka.altNameBlockSize); break;
    case LOCALE_FILE_RTEC: LocaleFree(chunk); break;  // not used
    case LOCALE_FILE_RTEN:
        VariableLoad(chunk, &GameModeDriverRTE::m_RTEs.names, &GameModeDriverRTE::m_RTEs.namesSize);
        break;
    case LOCALE_FILE_CMPS: FixedLoad(chunk, kCompilationCoursesSize, gCompilationCourses); break;
    // The owners below take their own copies; the kept chunk is then given up.
    case LOCALE_FILE_LEGL: startup_LoadLegalScreenFromStream(chunk); LocaleFree(chunk); break;
    case LOCALE_FILE_ERN: EarningsInfo::Locale_Earnings_LoadERNFromStream(chunk); LocaleFree(chunk); break;
    case LOCALE_FILE_EBSN: EarningsInfo::Locale_Earnings_LoadEBSnFromStream(chunk); LocaleFree(chunk); break;
    case LOCALE_FILE_EBHN: EarningsInfo::Locale_Earnings_LoadEBHnFromStream(chunk); LocaleFree(chunk); break;
    case LOCALE_FILE_EBGN: EarningsInfo::Locale_Earnings_LoadEBGnFromStream(chunk); LocaleFree(chunk); break;
    // A kind without an owner above still has to be freed here, because its slot has already been
    // cleared.
    default: LocaleFree(chunk); break;
    }
}

// Frees the chunks nobody took: the string chunks, whose data was copied, the other languages'
// chunks and kinds that are not handed over. The next chunk to arrive allocates a new slot array.
void ReleaseSlots() {
    if (!sLocale_StringsData) return;
    for (int i = 0; i < kNumSlots; ++i) LocaleFree(sLocale_StringsData[i]);
    LocaleFree(sLocale_StringsData);
    sLocale_StringsData = nullptr;
    sLocale_NumStringsTables = 0;
}

}  // namespace

// ---- language ----------------------------------------------------------------------------------------------

Locale_Language_e Locale_GetOSLanguage() {
    return SCGetLanguage() == SC_LANG_FRENCH ? LOCALE_LANGUAGE_1 : LOCALE_LANGUAGE_0;
}

void Locale_SetLanguage(Locale_Language_e language) {
    // 4 is accepted and stays unresolved until Locale_vSetLanguageStrings runs.
    if (language < LOCALE_LANGUAGE_0 || language > LOCALE_LANGUAGE_OS) {
        Diag_Printf("locale: language %d refused; keeping %d", static_cast<int>(language), currentLanguage);
        return;
    }
    SetLanguageAndSetup(language);
    gg.options.metric = 1;
}

// Can return 4 while the console's language has not been resolved yet.
Locale_Language_e Locale_GetLanguage() { return static_cast<Locale_Language_e>(currentLanguage); }
const char* Locale_GetFrontendStreamName() { return sCurrentSetup->frontend; }
const char* Locale_GetIngameStreamName() { return sCurrentSetup->ingame; }
const char* Locale_GetCRACStreamName() { return sCurrentSetup->crac; }

// ---- stream clients ------------------------------------------------------------------------------------

void Locale_vStringTableCallback(TStreamData* chunk) { Locale_vStreamCallback(chunk, LOCALE_FILE_STRINGS); }
void Locale_vIngamePlaylistCallback(TStreamData* chunk) { Locale_vStreamCallback(chunk, LOCALE_FILE_IGPL); }
void Locale_vLegalScreenCallback(TStreamData* chunk) { Locale_vStreamCallback(chunk, LOCALE_FILE_LEGL); }
void Locale_vCourseInfo_Callback(TStreamData* chunk) { Locale_vStreamCallback(chunk, LOCALE_FILE_CMPS); }

void Locale_vRegisterStreamClients() {
    for (uint32_t id : kStringChunkIds) Stream_RegisterLoadChunkCallback(id, &Locale_vStringTableCallback, nullptr);
}
void Locale_vUnregisterStreamClients() {
    for (uint32_t id : kStringChunkIds) Stream_UnregisterLoadChunkCallback(id);
}
void Locale_vRegisterStreamStartup() {
    Stream_RegisterLoadChunkCallback(kIgplChunkId, &Locale_vIngamePlaylistCallback, nullptr);
    Stream_RegisterLoadChunkCallback(kLeglChunkId, &Locale_vLegalScreenCallback, nullptr);
}
void Locale_vUnregisterStreamStartup() { Stream_UnregisterLoadChunkCallback(kIgplChunkId); }

// Takes over the chunk: every path frees it, and what stays in the slot is a separate copy.
void Locale_vStreamCallback(TStreamData* chunk, Locale_LanguageFile_e kind) {
    if (!chunk) return;
    if (NoLanguageMode()) {
        LocaleFree(chunk);
        return;
    }
    if (kind < 0 || kind >= LOCALE_FILE_KINDS) {
        Diag_Printf("locale: chunk of unknown kind %d released", static_cast<int>(kind));
        LocaleFree(chunk);
        return;
    }
    // The slot array is made on the first chunk that needs it, and again after each installation
    // has released it.
    if (!sLocale_StringsData) {
        sLocale_StringsData = static_cast<TStreamData**>(LocaleAlloc(kNumSlots * sizeof(TStreamData*)));
        if (!sLocale_StringsData) {
            Diag_Printf("locale: no memory for the chunk slots; chunk released");
            LocaleFree(chunk);
            return;
        }
        // A null slot means free, so the search below depends on this clearing.
        std::memset(sLocale_StringsData, 0, kNumSlots * sizeof(TStreamData*));
    }
    // The first free slot of the kind is taken, which makes the arrival position the language
    // number. The third chunk of kind 16 goes to slot 16 x 4 + 2 = 66 and is later read as
    // language 2. Chunks arriving in another order would be installed for the wrong language.
    int slot = -1;
    for (int j = 0; j < kLocaleSlotsPerKind; ++j) {
        if (!sLocale_StringsData[kind * kLocaleSlotsPerKind + j]) {
            slot = kind * kLocaleSlotsPerKind + j;
            break;
        }
    }
    if (slot < 0) {
        Diag_Printf("locale: a fifth chunk of kind %d has no slot; released", static_cast<int>(kind));
        LocaleFree(chunk);
        return;
    }
    auto* block = static_cast<uint8_t*>(LocaleAlloc(kRecordReserve + chunk->dataSize));
    if (!block) {
        Diag_Printf("locale: no memory to keep a chunk of kind %d (%u bytes)", static_cast<int>(kind), chunk->dataSize);
        LocaleFree(chunk);
        return;
    }
    auto* copy = reinterpret_cast<TStreamData*>(block);
    std::memcpy(copy, chunk, sizeof(TStreamData));
    if (chunk->dataSize) std::memcpy(block + kRecordReserve, chunk->data.get(), chunk->dataSize);
    // The copied record still points at the old chunk's data, so it is redirected before that
    // chunk is freed.
    copy->data = block + kRecordReserve;
    LocaleFree(chunk);
    sLocale_StringsData[slot] = copy;
    if (slot + 1 > sLocale_NumStringsTables) sLocale_NumStringsTables = slot + 1;
}

void Locale_vSetLanguageStrings() {
    // Must come before the slots are indexed: a language of 4 would reach the first slot of the
    // next kind.
    if (currentLanguage == LOCALE_LANGUAGE_OS) SetLanguageAndSetup(Locale_GetOSLanguage());
    if (!sLocale_StringsData) return;
    const int lang = currentLanguage;
    // The chunk stays in its slot because installing copies the data; ReleaseSlots frees it. An
    // empty slot leaves the earlier table installed.
    if (TStreamData* strings = sLocale_StringsData[LOCALE_FILE_STRINGS * kLocaleSlotsPerKind + lang])
        InstallStringTable(strings);
    static constexpr Locale_LanguageFile_e kOrder[] = {
        LOCALE_FILE_VKAC, LOCALE_FILE_VKAN, LOCALE_FILE_VKAE, LOCALE_FILE_VKAS, LOCALE_FILE_VKNL,
        LOCALE_FILE_VKN2, LOCALE_FILE_RTEC, LOCALE_FILE_RTEN, LOCALE_FILE_CMPS, LOCALE_FILE_LEGL,
        LOCALE_FILE_ERN,  LOCALE_FILE_EBSN, LOCALE_FILE_EBHN, LOCALE_FILE_EBGN};
    for (Locale_LanguageFile_e kind : kOrder) {
        TStreamData*& slot = sLocale_StringsData[kind * kLocaleSlotsPerKind + lang];
        if (!slot) continue;
        TStreamData* chunk = slot;
        // Cleared before the hand-over, since the owner may free or keep the block and
        // ReleaseSlots would otherwise free it a second time.
        slot = nullptr;
        HandOver(kind, chunk);
    }
    // The other languages' chunks go too, so installing another language needs its chunks to be
    // streamed again.
    ReleaseSlots();
}

// The language, its stream names and the data already handed to other owners stay as they are.
void Locale_Reset() {
    ReleaseSlots();
    DropStringTable();
}

// ---- lookups -------------------------------------------------------------------------------------------

int Locale_CompareKeys(const char* a, int la, const char* b, int lb) {
    int i = 0;
    while (i < la && i < lb && a[i] == b[i]) ++i;
    // Bytes count as signed, so 0xE9 is -23 and sorts below an ended key's 0: "A" followed by 0xE9
    // comes before plain "A". Tables must be written in this order or the check refuses them.
    const int ca = i < la ? static_cast<int8_t>(a[i]) : 0;
    const int cb = i < lb ? static_cast<int8_t>(b[i]) : 0;
    if (ca != cb) return ca - cb;
    return la - lb;  // equal up to where one ended with a 0 byte's value: the shorter first
}

uint32_t Locale_GetNumStrings() { return sNumStrings; }

bool Locale_GetStringEntry(uint32_t i, const char** key, int* keyLength, const char** text) {
    // The output arguments are left untouched on failure.
    if (!sStringTable || i >= sNumStrings) return false;
    const uint8_t* entry = sStringTable[i].get();
    *key = EntryKey(entry);
    *keyLength = EntryKeyLength(entry);
    *text = EntryText(entry);
    return true;
}

const char* Locale_GetString(const char* key) {
    // The result is either a pointer into the installed table, valid until that table is replaced
    // or dropped, or the caller's own pointer. A null key comes back as null.
    const uint8_t* entry = FindEntry(key);
    return entry ? EntryText(entry) : key;
}

void Locale_CopyLocalString(char* dst, const char* key, uint32_t size) {
    _sfstrcpy(nullptr, 0, dst, Locale_GetString(key), size);
}

const char* Locale_GetStringIndexed(const char* key, int32_t index) {
    if (!key) return key;
    // The scan stops at 128 characters, which is enough to tell that a key is too long; such a key
    // is looked up unchanged below.
    const int len = static_cast<int>(strnlen(key, kLocaleMaxKeyLength + 1));
    // The trailing digits, never counting the key's first character.
    int digitsStart = len;
    while (digitsStart > 1 && key[digitsStart - 1] >= '0' && key[digitsStart - 1] <= '9') --digitsStart;
    // Without trailing digits the number is 0, so "HOLE" with index 3 becomes "HOLE3". Leading
    // zeros are lost: "HOLE_09" with index 1 gives "HOLE_10", but with index 0 gives "HOLE_9". As
    // the first character is never a digit of the number, "19" with index 1 gives "110".
    int64_t number = 0;
    for (int i = digitsStart; i < len; ++i) {
        number = number * 10 + (key[i] - '0');
        if (number > 1000000000000ll) number = 1000000000000ll;  // far past any sum that is written back
    }
    const int64_t sum = number + index;
    // A sum outside 0-9,999 looks the key up unchanged.
    if (len > kLocaleMaxKeyLength || sum < 0 || sum >= 10000) return Locale_GetString(key);
    char digits[8];
    const int ndigits = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(sum));
    // The prefix gives way when the number grows past the limit: a 127-character key ending in a
    // single 9, with index 1, keeps 125 characters and appends "10".
    const int prefix = digitsStart + ndigits <= kLocaleMaxKeyLength ? digitsStart : kLocaleMaxKeyLength - ndigits;
    std::memcpy(sIndexedKey, key, prefix);
    std::memcpy(sIndexedKey + prefix, digits, ndigits + 1);
    // On a miss the composed key is returned, not the caller's, and the next call that composes a
    // key overwrites it.
    const uint8_t* entry = FindEntry(sIndexedKey);
    return entry ? EntryText(entry) : sIndexedKey;
}

// ---- token substitution --------------------------------------------------------------------------------
// Every occurrence of the token is replaced by the formatted text; the search goes on after the inserted
// text, so a value that holds the token is not substituted again. Each occurrence is formatted from a
// fresh copy of the argument list, so every occurrence shows the same text. A result that does not fit is
// cut at the buffer's size and ends the substitution.

void Locale_SubstTokenVA(char* buf, int32_t size, const char* token, const char* fmt, va_list args) {
    if (!buf || size <= 0) return;
    // Terminating the buffer first keeps the searches below inside it even when the caller's text
    // had no terminator.
    buf[size - 1] = 0;
    if (!token || !*token || !fmt) return;
    const size_t tokenLength = std::strlen(token);
    size_t from = 0;
    while (char* at = std::strstr(buf + from, token)) {
        const size_t pos = static_cast<size_t>(at - buf);
        // The text after the token is set aside because formatting writes over it.
        char saved[512];
        _sfstrcpy(nullptr, 0, saved, at + tokenLength, sizeof saved);
        const size_t room = static_cast<size_t>(size) - pos;
        va_list copy;
        va_copy(copy, args);
        const int written = std::vsnprintf(at, room, fmt, copy);
        va_end(copy);
        // vsnprintf returns the length it wanted to write, so a value of room or more means the
        // text was cut and nothing after it fits.
        if (written < 0 || static_cast<size_t>(written) >= room) {
            buf[size - 1] = 0;
            return;
        }
        const size_t savedLength = std::strlen(saved);
        // Keeps as much of the following text as fits. With size 16, the token at 10, 3 characters
        // written and 4 saved, room is 6: two saved characters are copied and the terminator goes
        // to the last byte.
        if (static_cast<size_t>(written) + savedLength >= room) {
            std::memcpy(at + written, saved, room - 1 - written);
            buf[size - 1] = 0;
            return;
        }
        std::memcpy(at + written, saved, savedLength + 1);
        from = pos + written;
    }
}

void Locale_SubstToken(char* buf, int32_t size, const char* token, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    Locale_SubstTokenVA(buf, size, token, fmt, args);
    va_end(args);
}

const char* Locale_BuffSubstCreate(const char* pattern, const char* token, const char* fmt, ...) {
    // The pattern is copied before the arguments are formatted, so a string argument must not
    // point into gLocaleBuffer, for example at an earlier result. A null pattern counts as empty
    // text.
    _sfstrcpy(nullptr, 0, gLocaleBuffer, pattern ? pattern : "", kLocaleBufferSize);
    va_list args;
    va_start(args, fmt);
    Locale_SubstTokenVA(gLocaleBuffer, kLocaleBufferSize, token, fmt, args);
    va_end(args);
    return gLocaleBuffer;
}

// ---- numbers, money, UTF-8 -------------------------------------------------------------------------------

char Locale_GetMoneySeparator() {
    switch (currentLanguage) {
    case 3: return '.';
    case 1:
    case 2: return '_';
    default: return ',';
    }
}

// Works in place and does not change the length. Every point or comma first becomes the group
// sign, then the last one becomes the decimal sign if asked: in language 3 "1,234.56" turns into
// "1.234.56" and then "1.234,56". The flag must be set only when the number has a decimal part,
// otherwise its last group separator is taken for one.
void Locale_FormatNumberSeparators(char* s, uint8_t lastIsDecimal) {
    if (!s) return;
    const bool continental = currentLanguage >= 1 && currentLanguage <= 3;
    const char group = continental ? '.' : ',';
    const char decimal = continental ? ',' : '.';
    char* last = nullptr;
    for (char* p = s; *p; ++p) {
        if (*p == '.' || *p == ',') {
            *p = group;
            last = p;
        }
    }
    if (lastIsDecimal && last) *last = decimal;
}

void Locale_SetMoneyString(char* buf, uint32_t size, const char* amount) {
    // The amount "500" becomes "500_$" in languages 1-3 and "$500" otherwise.
    if (currentLanguage >= 1 && currentLanguage <= 3)
        sfsnprintf(buf, size, "%s_$", amount);
    else
        sfsnprintf(buf, size, "$%s", amount);
}

// Widens each byte from 0x80 up to two bytes, so 0xE9 becomes 0xC3 0xA9, and returns the length
// without the terminator. A null source gives an empty string; a null destination or a size below
// 1 writes nothing.
int32_t Locale_Ascii8ToUTF8(char* dst, const char* src, int32_t size) {
    if (!dst || size <= 0) return 0;
    int32_t out = 0;
    bool utf8 = false;
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(src); p && *p; ++p) {
        // The first pair that looks like a two-byte UTF-8 sequence switches the rest of the text
        // to plain copying, so text already in that form is not encoded twice. The switch is not
        // undone, and bytes before the pair have already been converted.
        if (!utf8 && *p >= 0xC0 && *p <= 0xDF && p[1] >= 0x80 && p[1] <= 0xBF) utf8 = true;
        const int32_t need = (!utf8 && *p >= 0x80) ? 2 : 1;
        // One byte is held back for the terminator, and a converted pair is written whole or not
        // at all: with size 4 and 2 bytes out, another pair does not fit.
        if (out + need > size - 1) break;
        if (need == 2) {
            dst[out++] = static_cast<char>(0xC0 | (*p >> 6));
            dst[out++] = static_cast<char>(0x80 | (*p & 0x3F));
        } else {
            dst[out++] = static_cast<char>(*p);
        }
    }
    dst[out] = 0;
    return out;
}

bool Locale_DisableCommentary() { return currentLanguage == 1 && !NoLanguageMode(); }
bool Locale_PopupDelay() { return currentLanguage == 1; }
