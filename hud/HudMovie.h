// The HUD's one path to its movie: variable writes and reads and movie-function calls on the HUD's clips.
// The default goes to the UI runtime; tests install a recorder through gHudMovie.
#pragma once

#include <cstdint>

class HudMovie {
public:
    virtual ~HudMovie() = default;
    virtual void SetText(const char* path, const char* text);
    virtual void SetInt(const char* path, int32_t value);
    virtual void SetFloat(const char* path, float value);
    virtual float GetFloat(const char* path);
    // Calls a movie function on a target with no argument (argument null), one or two argument texts.
    virtual void Call(const char* function, const char* target, const char* argument = nullptr,
                      const char* second = nullptr);
    // Calls a movie function with count (0 to 4) argument texts.
    virtual void CallN(const char* function, const char* target, int32_t count, const char* const* args);
};

// The movie the HUD talks to (never null; the runtime's by default).
extern HudMovie* gHudMovie;
HudMovie* HudMovie_Default();
