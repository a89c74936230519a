// The main menu's one path to its movies and full-screen videos: movie-function calls, variable writes and
// video starts. The default goes to the UI runtime and the video player; tests install a recorder through
// gFrontEndMovie.
#pragma once

#include <cstdint>

class FrontEndMovie {
public:
    virtual ~FrontEndMovie() = default;
    // Calls a movie function on a target (null: the root) with no argument or one argument text.
    virtual void Call(const char* function, const char* target, const char* argument = nullptr);
    virtual void SetFloat(const char* path, float value);
    virtual void SetInt(const char* path, int32_t value);
    virtual void SetText(const char* path, const char* text);
    // Calls a movie function with count (0 to 4) argument texts.
    virtual void CallN(const char* function, const char* target, int32_t count, const char* const* args);
    // Sends a command to a built-in subscriber ("game_AddToSlot", "game_loadMovie", ...).
    virtual void Command(const char* name, const char* argument);
    // Calls a movie function that answers: its answer text (at most 255 characters) goes into reply.
    virtual void Ask(const char* function, const char* target, char* reply);
    // A movie variable read as a number (0 when the movie has no such variable).
    virtual float GetFloat(const char* path);
    // Fades to black and streams a full-screen video.
    virtual void PlayVideo(const char* path, uint8_t skippable);
};

extern FrontEndMovie* gFrontEndMovie;
FrontEndMovie* FrontEndMovie_Default();
