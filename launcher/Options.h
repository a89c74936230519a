// The host program's command-line options.
#pragma once

#include <string>
#include <vector>

struct LaunchOptions {
    std::string disc;        // disc root folder; empty: the sample disc the build made
    std::string save;        // console storage folder; empty: $XDG_DATA_HOME/korvo
    bool headless = false;   // no window (also chosen when there is no display)
    bool realTime = false;   // headless on the real clock (50 fields a second) instead of the virtual one
    long frames = -1;        // stop after this many game frames; -1: no limit
    long fields = -1;        // stop after this many shown fields; -1: no limit
    std::string input;       // scripted controller file
    std::string dumpFields;  // folder for field-NNNNNN.png of every shown field
    std::string audioOut;    // WAV file for the mixed sound
    int language = -1;       // console language setting 0..6; -1: the host default (English)
    bool widescreen = false;
    bool fullscreen = false;       // the window starts in fullscreen
    std::string tvFormat = "pal";  // ntsc, pal, mpal, eurgb60
    bool progressive = false;
    bool verbose = false;
    bool trace = false;  // --trace: the finer traces too (implies --verbose)
    std::vector<std::string> argv;  // the original arguments, for a restart
};

// Parses the options; returns -1 to go on, or the exit status to leave with (help, errors).
int ParseLaunchOptions(int argc, char** argv, LaunchOptions& out);
