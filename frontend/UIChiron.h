// The banner naming the music track that has just started ('chry'): three lines (artist, title in
// quotes, album) shown over whatever screen is up and closed again five seconds after it opened.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

class UIChiron : public ZifScreenSubscriber {
public:
    static constexpr uint32_t kLineSize = 128;

    UIChiron() = default;
    uint32_t GetSignature() override { return ZifSignature("chry"); }
    void Init();
    // Opens with the framework's sequence minus taking the focus; when already up only the lines change.
    void Show() override;
    void OnShow() override;
    void setStrings(const char* artist, const char* title, const char* album);

    static TZifSequenceStatus SetTitles_func(IZifSubscriberBase* handle, bool firstCall, void* data);
    static TZifSequenceStatus HideAfterFiveSec_func(IZifSubscriberBase* handle, bool firstCall, void* data);

    uint64_t m_hideTime = 0;
    char m_artistLine[kLineSize] = {};
    char m_titleLine[kLineSize] = {};
    char m_albumLine[kLineSize] = {};

private:
    void SongInfo();
};

extern UIChiron gUIChiron;
