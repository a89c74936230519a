// One run of the text readers over arbitrary bytes: a string table ('LANG', 'LNGF', 'LNGS', 'LNGG')
// installed and looked up, a language-dependent chunk of another kind handed to its owner at
// installation, the commentary lines ('LCIN') kept and laid out, or the playlist and legal-screen chunks.
// Input: byte 0 picks the reader, byte 1 the language or the chunk kind; the rest is the chunk data.
// Every block the readers keep is given back at the end as the text tests do. Shared by the libFuzzer
// target and the corpus replay in the normal test suite.
#pragma once

#include "career/EarningsInfo.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverRTE.h"
#include "career/GameModeDriverVKATour.h"
#include "core/HomeButton.h"
#include "core/Locale.h"
#include "game/GameManager.h"
#include "savegame/SaveBanner.h"
#include "savegame/StartupLegal.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_text {

// What the owners of installed chunks keep, given back (their data lie 64 bytes into a chunk block).
inline void GiveBack() {
    Locale_Reset();
    LocaleCommentary_Close();
    VkaTour_ResetData();
    if (uint8_t* data = GameModeDriverRTE::m_RTEs.names) gGolfAllocator.Free(data - 64, 0);
    GameModeDriverRTE::m_RTEs = {};
    EarningsInfo::ResetForTests();
    for (void* block : gHomeButton.files) gGolfAllocator.Free(block, 0);
    gGolfAllocator.Free(gHomeButton.work, 0);
    gGolfAllocator.Free(gHomeButton.soundWork, 0);
    gHomeButton = HomeButtonState{};
    gGolfAllocator.Free(startup_LegalScreenData, 0);
    gGolfAllocator.Free(startup_LegalScreenData2, 0);
    startup_LegalScreenData = startup_LegalScreenData2 = nullptr;
    nStartUpScreensFound = 0;
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_NONE);
    GameMgr()->SetGameModeForTest(nullptr);
    currentLanguage = LOCALE_LANGUAGE_OS;
}

inline void LookUp() {
    const uint32_t n = Locale_GetNumStrings();
    for (uint32_t i = 0; i < n && i < 64; ++i) {
        const char* key = nullptr;
        const char* text = nullptr;
        int length = 0;
        if (!Locale_GetStringEntry(i, &key, &length, &text)) continue;
        char copy[128];
        const int k = length < 0 ? 0 : length > 127 ? 127 : length;
        std::memcpy(copy, key, static_cast<size_t>(k));
        copy[k] = 0;
        volatile size_t sink = std::strlen(Locale_GetString(copy)) + std::strlen(text);
        (void)sink;
    }
    for (const char* key : {"", "A", "KEY_1", "ZZZZ", "MENU_TITLE"}) {
        volatile size_t sink = std::strlen(Locale_GetString(key)) + std::strlen(Locale_GetStringIndexed(key, 3));
        (void)sink;
    }
}

inline void Run(const uint8_t* in, size_t size) {
    fuzz::Run run;
    fuzz::Input input(in, size);
    const uint8_t reader = input.Byte();
    const uint8_t choice = input.Byte();
    Locale_Reset();
    LocaleCommentary_Init();
    currentLanguage = LOCALE_LANGUAGE_0;
    GameMgr()->SetGameModeForTest(nullptr);
    static constexpr uint32_t kTables[] = {FourCC("LANG"), FourCC("LNGF"), FourCC("LNGS"), FourCC("LNGG")};
    static constexpr Locale_LanguageFile_e kKinds[] = {
        LOCALE_FILE_VKAC, LOCALE_FILE_VKAN, LOCALE_FILE_VKAE, LOCALE_FILE_VKAS, LOCALE_FILE_VKNL,
        LOCALE_FILE_VKN2, LOCALE_FILE_RTEC, LOCALE_FILE_RTEN, LOCALE_FILE_IGPL, LOCALE_FILE_LEGL,
        LOCALE_FILE_CMPS, LOCALE_FILE_ERN,  LOCALE_FILE_EBSN, LOCALE_FILE_EBHN, LOCALE_FILE_EBGN};
    switch (reader % 5) {
        case 0: {  // a string table, installed for its language
            const int language = choice & 3;
            if (TStreamData* c = fuzz::Chunk(kTables[language], 0, input.Rest(), input.RestSize()))
                Locale_vStringTableCallback(c);
            currentLanguage = language;
            Locale_vSetLanguageStrings();
            LookUp();
            break;
        }
        case 1: {  // another kind of language-dependent chunk, handed to its owner
            const Locale_LanguageFile_e kind = kKinds[choice % (sizeof kKinds / sizeof kKinds[0])];
            if (TStreamData* c = fuzz::Chunk(FourCC("TEXT"), 0, input.Rest(), input.RestSize()))
                Locale_vStreamCallback(c, kind);
            currentLanguage = LOCALE_LANGUAGE_0;
            Locale_vSetLanguageStrings();
            break;
        }
        case 2: {  // the commentary lines, laid out at a few widths
            if (TStreamData* c = fuzz::Chunk(FourCC("LCIN"), 0, input.Rest(), input.RestSize()))
                LocaleCommentary_vStreamCallback(c);
            for (int section = 0; section < 4; ++section) {
                const int32_t count = LocaleCommentary_GetSectionCount(section);
                (void)count;
            }
            for (int32_t id = 0; id < 8; ++id) {
                int32_t s = 0, i = 0;
                if (Locale_GetCommentaryHeaderAndIndex(id, &s, &i)) {
                    int lines = 0;
                    const char* text = LocaleCommentary_GetPopupText(id, 8 + (choice & 63), &lines);
                    if (text) {
                        volatile size_t sink = std::strlen(text);
                        (void)sink;
                    }
                }
            }
            break;
        }
        case 3:
            if (TStreamData* c = fuzz::Chunk(FourCC("igpl"), 0, input.Rest(), input.RestSize()))
                Locale_vIngamePlaylistCallback(c);
            currentLanguage = choice & 3;
            Locale_vSetLanguageStrings();
            break;
        default:
            if (TStreamData* c = fuzz::Chunk(FourCC("LEGL"), 0, input.Rest(), input.RestSize()))
                Locale_vLegalScreenCallback(c);
            currentLanguage = choice & 3;
            Locale_vSetLanguageStrings();
            break;
    }
    GiveBack();
}

}  // namespace fuzz_text
