/*
 * Binds each command-line option to a LaunchOptions field, so parsing writes straight into the
 * caller's struct and an option not given leaves its field's default. The checks run during
 * parsing, so a bad value ends in the error path before main opens or sets up anything.
 */
#include "launcher/Options.h"

#include <CLI/CLI.hpp>

int ParseLaunchOptions(int argc, char** argv, LaunchOptions& o) {
    CLI::App app{"korvo: the golf game, running natively on this machine"};
    app.name("korvo");
    app.add_option("--disc", o.disc, "Folder holding the files of a disc (default: the sample disc)");
    app.add_option("--save", o.save, "Folder of the console storage (default: $XDG_DATA_HOME/korvo)");
    app.add_flag("--headless", o.headless, "Run without a window");
    app.add_flag("--real-time", o.realTime,
                 "Headless, keep the real clock (the window's pace) instead of running as fast as the machine goes");
    // Only a typed value is checked, so the default -1 (no limit) stays valid but cannot be typed.
    app.add_option("--frames", o.frames,
                   "Stop after N game frames (the game draws a frame in one field or more, none while it loads)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--fields", o.fields, "Stop after N fields (the pictures shown: 50 a second in PAL, 60 in NTSC)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--input", o.input, "Scripted controller input file")->check(CLI::ExistingFile);
    app.add_option("--dump-fields", o.dumpFields, "Write every shown field as DIR/field-NNNNNN.png, numbered from 1");
    app.add_option("--audio-out", o.audioOut, "Write the mixed sound to a WAV file");
    // The range also keeps main's cast to uint8_t lossless.
    app.add_option("--language", o.language, "Console language setting (0 to 6; 3 French, others English)")->check(CLI::Range(0, 6));
    app.add_flag("--widescreen", o.widescreen, "Console aspect ratio 16:9");
    app.add_flag("--fullscreen", o.fullscreen, "Start the window in fullscreen (F11 or Alt+Enter toggles)");
    // TvFormatOf maps unknown names to PAL, so without this check a misspelt format would silently
    // run as PAL.
    app.add_option("--tv-format", o.tvFormat, "Video format")
        ->check(CLI::IsMember({"ntsc", "pal", "mpal", "eurgb60"}));
    app.add_flag("--progressive", o.progressive, "Progressive scan");
    app.add_flag("--verbose", o.verbose, "Show more diagnostics");
    // Sets only o.trace; main turns verbose diagnostics on when either flag is set.
    app.add_flag("--trace", o.trace, "Show the verbose diagnostics and the finer traces (each ball bounce, each sound started)");
    // Keeps argv[0] too, since a restart passes this list to execv as the whole argument vector.
    for (int i = 0; i < argc; ++i) o.argv.emplace_back(argv[i]);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Prints the help or error text and gives the status: 0 for --help, nonzero for a bad
        // option.
        return app.exit(e);
    }
    return -1;
}
