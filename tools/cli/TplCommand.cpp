// korvo-tool tpl: texture palette files to PNG images and back.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/cli/Subcommand.h"
#include "tools/writers/TplWriter.h"

namespace {

// Splits "PATH:FMT[:PALETTEFMT]" when the suffixes name formats; otherwise the whole text is the path.
void SplitInput(const std::string& arg, std::string* path, std::string* fmt, std::string* pf) {
    *path = arg;
    // Empty texts mean "no format given", which RunTpl answers with the command's default formats.
    // Clearing them first makes that the result on each path that finds no suffix.
    fmt->clear();
    pf->clear();
    // The parse calls serve here as yes-or-no tests of a name; RunTpl parses the chosen names
    // again for their values.
    uint32_t unused;
    size_t last = arg.rfind(':');
    if (last == std::string::npos) return;
    std::string tail = arg.substr(last + 1);
    // With the colon at position 0 there is nothing in front to search, and last - 1 would wrap
    // round to the largest size_t and search the whole text again.
    size_t prev = last > 0 ? arg.rfind(':', last - 1) : std::string::npos;
    // The three-part form is tried first because some names are both texture and palette formats.
    // "a.png:C8:RGB565" gives path a.png, format C8 and palette RGB565; tested the other way
    // round, RGB565 would be taken as the texture format and "a.png:C8" as the path. A colon whose
    // tail names no format, as in "C:\x.png", stays part of the path.
    if (prev != std::string::npos && TplParseFormatName(arg.substr(prev + 1, last - prev - 1), &unused) &&
        TplParsePaletteFormatName(tail, &unused)) {
        *path = arg.substr(0, prev);
        *fmt = arg.substr(prev + 1, last - prev - 1);
        *pf = tail;
    } else if (TplParseFormatName(tail, &unused)) {
        *path = arg.substr(0, last);
        *fmt = tail;
    }
}

int RunTpl(int argc, char** argv) {
    CLI::App app{"Texture palette (.tpl) files", "korvo-tool tpl"};
    app.require_subcommand(1);

    std::string tplPath, dir;
    CLI::App* topng = app.add_subcommand(
        "topng", "Write level 0 of every image as DIR/0.png, DIR/1.png, ... (8-bit RGBA, as the texture sampler reads it)");
    topng->add_option("FILE", tplPath, "the .tpl file")->required();
    topng->add_option("DIR", dir, "the output folder (created when missing)")->required();

    std::string outPath, format = "RGBA8", paletteFormat = "RGB5A3";
    std::vector<std::string> inputs;
    CLI::App* build = app.add_subcommand("build", "Write a .tpl file from PNG images, one image each");
    build->add_option("--format,-f", format,
                      "texture format of every image: I4 I8 IA4 IA8 RGB565 RGB5A3 RGBA8 C4 C8 C14X2 CMPR")
        ->capture_default_str();
    build->add_option("--palette-format,-p", paletteFormat,
                      "palette format of the colour-indexed images: IA8 RGB565 RGB5A3")
        ->capture_default_str();
    build->add_option("OUT", outPath, "the .tpl file to write")->required();
    build->add_option("IN", inputs,
                      "PNG files in order; PATH:FMT or PATH:FMT:PALETTEFMT sets the formats of one image")
        ->required();
    build->footer(
        "Colour-indexed formats get a palette of the image's distinct colours (at most 16 for C4, 256 for C8);\n"
        "an image with more is refused. Intensity formats store the luma of each pixel.");

    // A missing, unknown or bad argument is answered with the reason and the usage, and nothing is written.
    app.failure_message(CLI::FailureMessage::help);
    // The macro returns from this function on a parse error or a help request, so the code below
    // runs with complete arguments.
    CLI11_PARSE(app, argc, argv);

    std::string error;
    if (topng->parsed()) {
        if (!TplExportPngs(tplPath, dir, &error)) {
            std::fprintf(stderr, "korvo-tool tpl topng: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }

    std::vector<std::string> paths;
    std::vector<uint32_t> formats, paletteFormats;
    // Checks all inputs before the build call, so a bad format name on the last image ends with 2
    // before an output file is begun. The three lists grow together, and entry i of each belongs
    // to image i.
    for (const auto& in : inputs) {
        std::string path, fmt, pf;
        SplitInput(in, &path, &fmt, &pf);
        uint32_t f, p;
        if (!TplParseFormatName(fmt.empty() ? format : fmt, &f)) {
            std::fprintf(stderr, "korvo-tool tpl build: unknown texture format '%s'\n", (fmt.empty() ? format : fmt).c_str());
            return 2;
        }
        // The palette format is checked for each image, even one whose texture format has no
        // palette, so a misspelt default is reported in any case.
        if (!TplParsePaletteFormatName(pf.empty() ? paletteFormat : pf, &p)) {
            std::fprintf(stderr, "korvo-tool tpl build: unknown palette format '%s'\n",
                         (pf.empty() ? paletteFormat : pf).c_str());
            return 2;
        }
        paths.push_back(path);
        formats.push_back(f);
        paletteFormats.push_back(p);
    }
    if (!TplBuildFromPngs(outPath, paths, formats, paletteFormats, &error)) {
        std::fprintf(stderr, "korvo-tool tpl build: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

const SubcommandRegistration kRegistration{"tpl", "texture palette files: topng (to PNG images), build (from PNG images)",
                                           &RunTpl};

}  // namespace
