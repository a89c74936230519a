/*
 * Keeps the three lines of the music banner and runs its opening, text and timed close through the
 * screen's sequence queue. setStrings only fills the buffers, so it has to be called before Show
 * for new text to appear. Show either sends the lines to the movie directly or queues the opening
 * steps, and OnShow then queues the text and the countdown.
 */
#include "frontend/UIChiron.h"

#include "core/sfstring.h"
#include "frontend/FrontEndMovie.h"
#include "platform/os/OS.h"

void UIChiron::Init() {
    ZifScreenSubscriber::Init();
    mPriority = 0;
    m_artistLine[0] = m_titleLine[0] = m_albumLine[0] = 0;
}

void UIChiron::setStrings(const char* artist, const char* title, const char* album) {
    // A null argument counts as empty text, so the artist line is then a single blank and the
    // title line is a blank and two quotes.
    _sfstrcpy(nullptr, 0, m_artistLine, " ", kLineSize);
    _sfstrcat(nullptr, 0, m_artistLine, artist != nullptr ? artist : "", kLineSize);
    _sfstrcpy(nullptr, 0, m_titleLine, " \"", kLineSize);
    _sfstrcat(nullptr, 0, m_titleLine, title != nullptr ? title : "", kLineSize);
    _sfstrcat(nullptr, 0, m_titleLine, "\"", kLineSize);
    _sfstrcpy(nullptr, 0, m_albumLine, " ", kLineSize);
    _sfstrcat(nullptr, 0, m_albumLine, album != nullptr ? album : "", kLineSize);
}

void UIChiron::SongInfo() {
    const char* lines[3] = {m_artistLine, m_titleLine, m_albumLine};
    gFrontEndMovie->CallN("newSongInfo", "_root.ichry", 3, lines);
}

void UIChiron::Show() {
    // This path leaves the deadline alone: a song arriving three seconds into the countdown is
    // shown for the remaining two.
    if ((mState & (kClosed | kAnyState)) == 0) {
        SongInfo();
        return;
    }
    mState = (mState & ~(kClosed | kOpening | kOpen | kClosing)) | kOpening;
    mSequence.AddToSequence(Handle(), &DisableInputSequence_func, nullptr);
    mSequence.AddToSequence(Handle(), &ControllerListenSequence_func, nullptr);
    mSequence.AddToSequence(Handle(), &OpenScreenSequence_func, nullptr);
    mSequence.AddWaitForAnim();
    BuildCustomOpenScreenSequence();
    mSequence.AddToSequence(Handle(), &EnableInputSequence_func, nullptr);
    mSequence.AddToSequence(Handle(), &OnShowSequence_func, nullptr);
}

void UIChiron::OnShow() {
    mSequence.AddToSequence(Handle(), &UIChiron::SetTitles_func, nullptr);
    mSequence.AddToSequence(Handle(), &UIChiron::HideAfterFiveSec_func, nullptr);
}

TZifSequenceStatus UIChiron::SetTitles_func(IZifSubscriberBase* handle, bool, void*) {
    static_cast<UIChiron*>(ScreenOf(handle))->SongInfo();
    return kZifSequenceNextPass;
}

TZifSequenceStatus UIChiron::HideAfterFiveSec_func(IZifSubscriberBase* handle, bool firstCall, void*) {
    UIChiron* self = static_cast<UIChiron*>(ScreenOf(handle));
    const uint64_t now = static_cast<uint64_t>(OSGetTime());
    // The first call only sets the deadline, and later passes compare the clock with it.
    if (firstCall) {
        self->m_hideTime = now + 5ull * OS_TIMER_CLOCK;
        return kZifSequenceNotFinished;
    }
    if (now <= self->m_hideTime) return kZifSequenceNotFinished;
    self->Hide();
    return kZifSequenceAtOnce;
}
