// The start-up wrist-strap warning screen: a thread of its own draws the notice (in the console's
// language and screen shape, fading in and out) and then, while loading goes on, a loading picture,
// about 30 frames a second, while the main thread loads the first data streams. The main thread sets
// loading done and waits for the thread to finish before the front end starts.
//
// Timings: fades of 500 ms; no button ends the notice before 1,000 ms from its first frame; the notice
// ends by itself after 15,000 ms. The thread and the main thread's loaders share the graphics
// processor under strapScreenMutex.
#pragma once

#include <atomic>
#include <cstdint>

struct TPLPalette;
struct OSMutex;

struct StrapScreenData {
    TPLPalette* strapImage;
    TPLPalette* loadingImage;
    uint8_t initialised;
    uint32_t startTick;
    uint8_t buttonedOut;
    float minimumTime;  // ms
    float maximumTime;  // ms
    uint8_t done;       // the image shown has faded out
    uint8_t firstCall;
    std::atomic<uint8_t> loadingDone;  // set by the main thread
    std::atomic<uint8_t> finished;     // set by the thread when it ends
    uint32_t fadeStartTick;
    float fadeDuration;  // ms
    int32_t fadeState;   // 0 fading in, 1 solid, 2 fading out
    int32_t imageShown;  // 0 the strap image, 1 the loading image
    float fadeElapsed;   // ms, the value drawn with
    uint8_t skipAllowed;
};
extern StrapScreenData gStrapScreenData;

constexpr uint32_t kStrapThreadStackSize = 65536;
constexpr int32_t kStrapThreadPriority = 8;
constexpr int32_t kStrapFrameSleepMs = 33;

// Starts the screen: loads both images and starts the thread (or shows the notice once when the thread
// cannot be made). Without the images or the home-button menu's files the console returns to its menu.
void startStrapThread();
int strapThreadFunc(void*);
void callStrapScreen();
// Loads both images; false (with the file and reason named) when one is missing, unreadable or has no
// first texture, or when the home-button menu has not been initialised.
bool InitStrapScreen();
const char* GetWristStrapScreenName();
const char* GetLoadingScreenName();
bool drawStrapScreen(int32_t image, uint8_t fill, uint8_t alpha, int16_t left, int16_t top, int16_t right,
                     int16_t bottom);
void drawProperStrapScreen();
void ShowStrap();
// The controller that pressed a button this frame, or -1; home and any are its two outputs.
int32_t StrapCheckAsyncInput(uint8_t* home, uint8_t* any);
// 1 once the thread has finished (or the screen was shown once without it).
uint8_t strapScreenComplete();

// Sets loading done and waits, sleeping between polls, until the thread has finished.
void StrapScreen_FinishLoading();
// Forgets the screen's state and frees its images (tests, and a second start-up in one process).
void StrapScreen_Reset();

// The wrist-strap screen lock: the strap thread holds it for each whole frame; code that issues graphics
// commands while the screen may still be up takes it around them.
extern OSMutex strapScreenMutex;
extern uint8_t bStrapScreenMutexInitialized;
// The name of the current holder, null when free.
extern const char* lockMutexDesc;
void lockStrapScreenMutex(const char* description);
void unlockStrapScreenMutex();
