// Shared set-up of the full-screen movie tests: the display on a virtual clock, a disc root that holds
// writer-made movies, the file layer, the decoder and scripted controllers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "audio/Gaud.h"
#include "audio/GaudInternal.h"
#include "tests/support/GaudLog.h"
#include "tests/support/ScratchDir.h"
#include "audio/SndWrapper.h"
#include "core/HomeButton.h"
#include "core/Input.h"
#include "core/LLQuibFileIO.h"
#include "graphics/Font.h"
#include "graphics/VideoSequence.h"
#include "platform/dvd/DVD.h"
#include "platform/host/InputScript.h"
#include "platform/wpad/WPAD.h"
#include "tests/display/DisplayFixture.h"
#include "tools/writers/MovieWriter.h"
#include "tools/writers/Vp6Writer.h"

namespace movie_test {

namespace fs = std::filesystem;

inline const fs::path& DiscRoot() {
    static fs::path root = [] {
        static const ScratchDir scratch("korvo_movieplay_");  // made empty, removed at exit
        fs::path r = scratch.path();
        fs::create_directories(r / "data" / "moviesp");
        return r;
    }();
    return root;
}

inline void UpOnce() {
    static bool done = [] {
        DisplaySetUpOnce();
        DVDHostSetRoot(DiscRoot().c_str());
        File_InitOnce();
        VP6_VPInitLibrary();
        FO_vInitModule();
        Gaud_InitOnce();  // movie sound plays through the sound library's tap; music through the driver
        return true;
    }();
    (void)done;
}

// Writes "data/moviesp/NAME.NGC" and returns that name.
inline std::string WriteFileBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path p = DiscRoot() / "data" / "moviesp" / (name + ".NGC");
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    DVDHostSetRoot(DiscRoot().c_str());
    return "data/moviesp/" + name + ".NGC";
}

// A movie of `frames` flat 16 x 16 frames, frame i in colour (40 + 4i, 128, 128).
inline std::string WriteMovie(const std::string& name, int frames, const MovieWriterOptions& o = {}) {
    std::vector<std::vector<uint8_t>> coded;
    for (int i = 0; i < frames; ++i)
        coded.push_back(Vp6WriteKeyFrame(1, 1, {Vp6Colour{static_cast<uint8_t>(40 + 4 * i), 128, 128}}));
    return WriteFileBytes(name, MovieWrite(16, 16, coded, o));
}

// What a callback saw: every pass's frame index, and when to ask for the end.
struct Watch {
    int32_t lastFrame = -1;
    int passes = 0;
    int32_t endAtFrame = -1;  // the callback returns true once the sequence reaches this frame
    uint32_t framesStartedAtEnd = 0;
    OSTime firstCallbackTime = 0;
    bool homeMenuOffDuringPlay = false;
    bool soundTapOpen = false;  // the movie's sound tap was open at some pass
    static unsigned char Callback(VI_SVideoSequenceS* s, void* user) {
        auto* w = static_cast<Watch*>(user);
        w->soundTapOpen |= SND_WRAPPER_StreamTapIndex() >= 0;
        if (w->passes++ == 0) w->firstCallbackTime = Clock_Now();
        w->homeMenuOffDuringPlay = !HOMEBUTTON_AllowHomeButton();
        if (s->iCurrentFrame > w->lastFrame) w->lastFrame = s->iCurrentFrame;
        if (w->endAtFrame >= 0 && s->iCurrentFrame >= w->endAtFrame) {
            w->framesStartedAtEnd = gDisplayFrameCounter;
            return 1;
        }
        return 0;
    }
};

class MoviePlayTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        UpOnce();
        DVDHostReset();
        WPADHostReset();
        InputSource_Set(nullptr);
        VI_vInitModule();
        Gaud_Pause(0);
        gaud::Delete(gMusicStmID);
        gaud_.clear();
        base = Clock_RetraceCount();
    }
    void TearDown() override {
        InputSource_Set(nullptr);
        WPADHostReset();
        Gaud_Pause(0);
        gaud::Delete(gMusicStmID);
        DisplayTest::TearDown();
    }
    // The game's music plays: the music emitter with its track 0 on.
    void MusicPlaying() {
        gMusicStmID = Aud_EmiAdd(Aud_HashName("MUSIC"), -1, kAudPosTracked, kAudPosListener, nullptr);
        Aud_EmiSetTrackStatus(gMusicStmID, 0, 1);
    }
    GaudLog gaud_;
    // Starts the controllers on the script as built so far.
    void StartInput() {
        InputSource_Set(&script);
        Input_iInitModule();
    }
    uint32_t F(uint32_t k) const { return base + k; }
    static InputState Buttons(uint32_t b) {
        InputState s;
        s.buttons = b;
        return s;
    }
    void Play(const std::string& file, Watch* w, unsigned char skippable = 1, unsigned char mute = 0,
              FClearBufferFlags clear = 0) {
        std::string name = file;
        VI_vFadeToBlackAndStreamFullScreenVideoSequence(name.data(), w ? &Watch::Callback : nullptr, w, clear,
                                                        skippable, mute);
    }

    uint32_t base = 0;
    InputScript script;
};

}  // namespace movie_test
