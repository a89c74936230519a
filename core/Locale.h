// Localised text: the current language, the language-dependent stream files, the string table and its
// lookups, token substitution, number and money formats, and the commentary popup texts.
//
// A string-table chunk ('LANG', 'LNGF', 'LNGS', 'LNGG'; big-endian, offsets from the chunk data start):
//   0  u32 N, the number of strings;  4  u32 offset of the index;  index: N x u32 entry offsets, in key
//   order; entry: u8 key length L (1-127), L key bytes (not terminated), the zero-terminated text.
// Keys compare byte by byte as signed 8-bit values; a key that has ended counts as 0.
#pragma once

#include <cstdarg>
#include <cstdint>

struct TStreamData;

enum Locale_Language_e : int32_t {
    LOCALE_LANGUAGE_0 = 0,  // the console's every setting but French
    LOCALE_LANGUAGE_1 = 1,  // French
    LOCALE_LANGUAGE_2 = 2,
    LOCALE_LANGUAGE_3 = 3,
    LOCALE_LANGUAGE_OS = 4,  // follow the console
};

// Kinds of language-dependent chunks; a kind's chunks arrive in language order 0, 1, 2, 3.
enum Locale_LanguageFile_e : int32_t {
    LOCALE_FILE_STRINGS = 0,  // 'LANG', 'LNGF', 'LNGS', 'LNGG'
    LOCALE_FILE_VKAC = 3,
    LOCALE_FILE_VKAN = 4,
    LOCALE_FILE_VKAE = 5,
    LOCALE_FILE_VKAS = 6,
    LOCALE_FILE_VKNL = 7,
    LOCALE_FILE_VKN2 = 8,
    LOCALE_FILE_RTEC = 11,
    LOCALE_FILE_RTEN = 12,
    LOCALE_FILE_IGPL = 13,
    LOCALE_FILE_LEGL = 14,
    LOCALE_FILE_CMPS = 16,
    LOCALE_FILE_ERN = 17,
    LOCALE_FILE_EBSN = 18,
    LOCALE_FILE_EBHN = 19,
    LOCALE_FILE_EBGN = 20,
    LOCALE_FILE_KINDS = 25,
};

constexpr int kLocaleSlotsPerKind = 4;
constexpr uint32_t kLocaleBufferSize = 512;
constexpr uint32_t kLocalePopupBufferSize = 600;
constexpr int kLocaleMaxKeyLength = 127;

extern int32_t currentLanguage;
extern char gLocaleBuffer[kLocaleBufferSize];

Locale_Language_e Locale_GetOSLanguage();
void Locale_SetLanguage(Locale_Language_e language);
Locale_Language_e Locale_GetLanguage();
const char* Locale_GetFrontendStreamName();
const char* Locale_GetIngameStreamName();
const char* Locale_GetCRACStreamName();

void Locale_vRegisterStreamClients();
void Locale_vUnregisterStreamClients();
void Locale_vRegisterStreamStartup();
void Locale_vUnregisterStreamStartup();
// Keeps a language-dependent chunk until installation; the per-kind callbacks forward here.
void Locale_vStreamCallback(TStreamData* chunk, Locale_LanguageFile_e kind);
// The load callbacks this module registers.
void Locale_vStringTableCallback(TStreamData* chunk);
void Locale_vIngamePlaylistCallback(TStreamData* chunk);
void Locale_vLegalScreenCallback(TStreamData* chunk);
// The compilation-course chunk (language file 16), which the course information registers.
void Locale_vCourseInfo_Callback(TStreamData* chunk);
// Installs the string table and hands the current language's chunks to their owners.
void Locale_vSetLanguageStrings();

// The key's text, or the key itself when the table does not hold it.
const char* Locale_GetString(const char* key);
void Locale_CopyLocalString(char* dst, const char* key, uint32_t size);
// Numbered keys: the key's trailing number plus index (see the source for the rules).
const char* Locale_GetStringIndexed(const char* key, int32_t index);

void Locale_SubstToken(char* buf, int32_t size, const char* token, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
void Locale_SubstTokenVA(char* buf, int32_t size, const char* token, const char* fmt, va_list args);
const char* Locale_BuffSubstCreate(const char* pattern, const char* token, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

char Locale_GetMoneySeparator();
void Locale_FormatNumberSeparators(char* s, uint8_t lastIsDecimal);
void Locale_SetMoneyString(char* buf, uint32_t size, const char* amount);
int32_t Locale_Ascii8ToUTF8(char* dst, const char* src, int32_t size);

bool Locale_DisableCommentary();
bool Locale_PopupDelay();

// The order of string-table keys: negative, 0 or positive as key a (length la) sorts before, with or
// after key b (length lb). Used by the lookup's table check and by the writers.
int Locale_CompareKeys(const char* a, int la, const char* b, int lb);
// The installed table: its number of entries and entry i (key, key length, text); false outside it.
uint32_t Locale_GetNumStrings();
bool Locale_GetStringEntry(uint32_t i, const char** key, int* keyLength, const char** text);
// Drops the installed table and every kept chunk (tests and tools start from a clean state).
void Locale_Reset();

// ---- commentary popups (language 1) ---------------------------------------------------------------------

void LocaleCommentary_Init();
void LocaleCommentary_Close();
void LocaleCommentary_vRegisterStreamClients();
void LocaleCommentary_vUnregisterStreamClients();
void LocaleCommentary_vStreamCallback(TStreamData* chunk);
bool Locale_GetCommentaryHeaderAndIndex(int32_t id, int32_t* section, int32_t* index);
bool Locale_HasLocalizedCommentaryText(int32_t id);
char* LocaleCommentary_GetPopupText(int line, int width, int* lineCount);
// The number of line records kept for a section (0-4); 0 outside.
int32_t LocaleCommentary_GetSectionCount(int32_t section);
