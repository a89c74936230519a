// The HUD screen against a recording movie: every variable write and movie call is a line, reads answer
// from the last write. The UI runtime runs (in game): its start binds the HUD, and its callbacks run.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/GLOBALS.h"
#include "game/GOentry.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayerManager.h"
#include "hud/GUI.h"
#include "hud/HudMovie.h"
#include "hud/UIHud.h"
#include "hud/UILowImpactMessages.h"
#include "hud/UISecondAnalogStick.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "ui/UIPopupDef.h"
#include "ui/ZifThreadManager.h"

class RecordingHudMovie : public HudMovie {
public:
    void SetText(const char* path, const char* text) override { Write(path, std::string("\"") + text + "\""); }
    void SetInt(const char* path, int32_t value) override { Write(path, std::to_string(value)); }
    void SetFloat(const char* path, float value) override {
        char t[32];
        std::snprintf(t, sizeof t, "%g", static_cast<double>(value));
        Write(path, t);
        floats[path] = value;
    }
    float GetFloat(const char* path) override { return floats.count(path) ? floats[path] : 0.0f; }
    void Call(const char* function, const char* target, const char* argument, const char* second) override {
        lines.push_back(std::string(function) + " " + (target ? target : "-") + (argument ? std::string(" ") + argument : "") +
                        (second ? std::string(" ") + second : ""));
    }
    void CallN(const char* function, const char* target, int32_t count, const char* const* args) override {
        std::string line = std::string(function) + " " + (target ? target : "-");
        for (int32_t i = 0; i < count; ++i) line += std::string(" ") + (args[i] ? args[i] : "");
        lines.push_back(line);
    }
    void Write(const char* path, const std::string& v) {
        lines.push_back(std::string(path) + "=" + v);
        values[path] = v;
    }
    std::vector<std::string> lines;
    std::map<std::string, std::string> values;
    std::map<std::string, float> floats;
};

class HudTest : public ZifRuntimeTest {
protected:
    int32_t mode() const override { return 4; }
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        gHudMovie = &movie;
        ResetPopup();
        GUI_Init();
        gg.pauseWord = 0;
        gg.demo = 0;
        gg.framesPerSec = 50.0f;
        gg.sixteenthFrames[1] = 1000;
        GM_SkillZoneTeeFlag() = 0;
        GameMgr()->GetGameData()->currentGolfer = 0;
        for (int p = 0; p < 4; ++p) {
            GamePlayer* g = GamePlayerMgr()->GetPlayer(p);
            g->shot.controller = 0;
            g->shot.club = 3;
            g->shot.puttPreviewTime = g->shot.puttPreviewTotal = 0.0f;
            GetGamePlayer(p)->practiceFlags = 0;
        }
        UIHud& h = gUIHud;
        h.mViewStates[0] = h.mViewStates[1] = 0;
        h.mViewLevel = 0;
        h.mPostShotTimerEnd = h.mPostShotAudioStamp = 0;
        h.mHoleOutSummaryShown = h.mYardageShown = h.mMulliganShown = h.mReplayShown = h.mPracticeShown = 0;
        h.mShotDetailsOpen = h.mScorecardShownByHint = 0;
        TabManager::m_popup_is_showing = 0;
        h.mSliderBaseScale = 0.0f;
        h.mLastClub = 7;
        h.mReplayLogoShown = 0;
        h.mState = ZifScreenSubscriber::kClosed;
    }
    void TearDown() override {
        gUIHud.mState = ZifScreenSubscriber::kClosed;
        gHudMovie = HudMovie_Default();
        gg.demo = 0;
        GO_LeaveLoopRequest() = 0;  // a test that showed the end-of-round screen ended the round
        ResetPopup();
        ZifRuntimeTest::TearDown();
    }
    static void* V(intptr_t v) { return reinterpret_cast<void*>(v); }
    void Hint(uint32_t id, void* a1 = nullptr, void* a2 = nullptr, void* a3 = nullptr) {
        gUIHud.DoMessage(id, a1, a2, a3, nullptr, nullptr);
    }
    bool Wrote(const std::string& line) const {
        return std::find(movie.lines.begin(), movie.lines.end(), line) != movie.lines.end();
    }
    // The shared popup with no request pending and nothing written: no layout, mode -1, no text.
    static void ResetPopup() {
        gUIPopup.mSequence.Close();
        gUIPopup.mKindName = "";
        gUIPopup.mMode = -1;
        gUIPopup.mMessage.Set("");
    }
    // The shared popup was asked to open (its open steps are queued).
    static bool PopupRequested() { return !gUIPopup.mSequence.IsSequenceComplete(); }
    static bool PostShotThreadOn() {
        ZifThreadManager* t = ZifThreadManager::GetManager();
        return t != nullptr && t->Find(gUIHud.Handle(), &UIHud::PostShotManager_ZifThread_func) != nullptr;
    }
    // Frames in which the movie ends every open and close animation of the screen at once (no root movie
    // runs in these tests).
    static void FramesOf(ZifScreenSubscriber& screen, int frames) {
        for (int i = 0; i < frames; ++i) {
            screen.mSequence.ac = 1;
            Frame();
        }
    }
    static bool LowImpactCheckOn() {
        ZifThreadManager* t = ZifThreadManager::GetManager();
        return t != nullptr &&
               t->Find(gUILowImpactMessages.Handle(), &UILowImpactMessages::CheckForNewMessagesThread_func) != nullptr;
    }
    static void AddThreadForTest() {
        ZifSubscriberVariable::AddThread(gUIHud.Handle(), &UIHud::PostShotManager_ZifThread_func, true);
    }
    // One frame: the frame counter steps and the per-frame callbacks run.
    static void Frame() {
        ++gg.sixteenthFrames[1];
        ZifThreadManager::UpdateThread(ZifThreadManager::GetManager());
    }
    RecordingHudMovie movie;
};
