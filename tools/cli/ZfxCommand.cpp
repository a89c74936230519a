// korvo-tool zfx: the UI runtime's reading and printing of movie texts.
#include <strings.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/GCN_Mem_Alloc.h"
#include "core/GolfAllocator.h"
#include "core/GLOBALS.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "core/UStream.h"
#include "core/LLQuibFileIO.h"
#include "core/Locale.h"
#include "core/Resources.h"
#include "game/GameNeighbours.h"
#include "platform/dvd/DVD.h"
#include "tools/writers/ZfxStreamWriter.h"
#include "uiruntime/ZifStreamSupport.h"
#include "graphics/Camera.h"
#include "graphics/DisplayStates.h"
#include "graphics/Font.h"
#include "graphics/FrameBuffer.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/RenderSurface.h"
#include "graphics/Viewport.h"
#include "platform/gx/GX.h"
#include "platform/host/Clock.h"
#include "platform/host/Png.h"
#include "platform/vi/VI.h"
#include "platform/vi/VIHost.h"
#include "uiruntime/ZifFontFusion.h"
#include "platform/os/OS.h"
#include "tools/cli/Quote.h"
#include "core/Input.h"
#include "platform/host/InputScript.h"
#include "platform/host/InputSource.h"
#include "ui/ZifControllerListener.h"
#include "tools/cli/Subcommand.h"
#include "graphics/TextureGroupManager.h"
#include "platform/base/Endian.h"
#include "tools/writers/ZfxCompiler.h"
#include "platform/base/Diag.h"
#include "ui/ZifScreenSubscriber.h"
#include "ui/ZifSubscriberManager.h"
#include "uiruntime/LoadZFX.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifActionInterpreter.h"
#include "uiruntime/ZifAnimationPoolData.h"
#include "uiruntime/ZifDisplayList.h"
#include "uiruntime/ZifFile.h"
#include "uiruntime/ZifMovieCheck.h"
#include "uiruntime/ZifMovieData.h"
#include "uiruntime/ZifString.h"

namespace {

// Implements one subcommand family of a command-line tool that inspects, runs, draws, compiles and
// packs UI movies. RunZfx picks the handler from argv[1]; listing, building, packing and text
// rendering work without the game's heaps, while value, run and toc first start the OS layer, the
// heaps and then the UI runtime, in that order. During a run, scripts' traces and commands reach
// the output through handlers swapped into gZifFuncs, which label them with the shared gUpdate
// counter. Handlers return 0 on success, 1 when the work fails and 2 for a refused command line.
// This usage text is also data: SubUsage and RunZfx search it for subcommand names.
constexpr const char* kUsage =
                 "Usage: korvo-tool zfx value [--] TEXT...\n"
                 "       korvo-tool zfx list FILE\n"
                 "       korvo-tool zfx run [--frames N] [--tree] [--var PATH]... [--subscribers] [--verbose]\n"
                 "                          [--font FONT]... [--input FILE] [--listeners]\n"
                 "                          [--dump-frames DIR [--tv-format F] [--widescreen]] FILE...\n"
                 "       korvo-tool zfx text FONT TEXT OUT.png [--size P] [--width W] [--height H] [--wrap]\n"
                 "                          [--align left|right|centre] [--first-line N]\n"
                 "       korvo-tool zfx build SOURCE OUT\n"
                 "       korvo-tool zfx toc FILE [--offset NAME]...\n"
                 "       korvo-tool zfx pack OUT_DIR [--group N] MOVIE...\n\n"
                 "value: starts the UI runtime (top-level state 3) and prints one line per TEXT:\n"
                 "  \"TEXT\" FLOAT INTEGER HASH\n"
                 "the text as a string value read as a number (printed as the runtime prints numbers),\n"
                 "as an integer, and its member-name hash in unsigned decimal.\n"
                 "list: prints a movie container's title, chunks (tag, offset, length), characters (index,\n"
                 "type), imports (character, file, symbol) and exports (name, character).\n"
                 "run: starts the UI runtime, loads the containers in order (the first plays in _level0),\n"
                 "runs N host updates of 20 ms (default 1), printing as they happen, U the 1-based update:\n"
                 "  U trace \"TEXT\"                   per trace of a script\n"
                 "  U command \"NAME\" \"ARGUMENT\"      per host command of a script\n"
                 "then per --var, in order, the value the path gives from level 0:\n"
                 "  U var PATH TYPE \"TEXT\"\n"
                 "TYPE undefined, string, boolean, float, integer, function, clip, array, object or type-N;\n"
                 "with --subscribers, then one line per subscriber of the manager, in list order:\n"
                 "  U subscriber \"SIGN\" STATE\n"
                 "STATE a screen's state word in decimal (1 closed, 2 opening, 4 open, 8 closing, +16), else -;\n"
                 "with --listeners, then one line per occupied slot of the listener stack, bottom first:\n"
                 "  U listener SLOT \"SIGN\" PRIORITY on|off\n"
                 "SIGN a screen's signature (- for a listener that is not a screen), on when its input is enabled;\n"
                 "--input FILE starts the controllers on a script in korvo --input's format: each update then\n"
                 "advances the virtual clock one field and reads the controllers before the UI's update;\n"
                 "--verbose writes the diagnostics' verbose lines too (\"screen SIGN open\" and \"screen SIGN\n"
                 "closed\" when a screen's open or close sequence ends, \"loading picture NNN\" per loading picture);\n"
                 "the runtime starts as a phase starts it: every screen of the roster is bound under its signature;\n"
                 "and with --tree the display tree:\n"
                 "  DEPTH KIND NAME INDEX [FRAME/FRAMES playing|stopped] [\"MOVIE\"]\n"
                 "one line per alive instance, indented two spaces per nesting level.\n"
                 "--font hands an outline font file to the runtime as a 'fuse' chunk would (before the movies).\n"
                 "--dump-frames opens the display headless (PAL unless --tv-format ntsc|pal|mpal|eurgb60) and\n"
                 "draws each update as the game does (frame start, a full-screen render context cleared to\n"
                 "opaque black, the movies, frame end); after each update the field that shows it is written\n"
                 "as DIR/frame-NNNNNN.png (six digits from 1), so N updates give N files.\n"
                 "text: renders TEXT (UTF-8) with the outline font file FONT at P points (default 16) into an\n"
                 "I4 texture W x H (default 512 x 256; W a multiple of 8), limits and box W x H, writes it\n"
                 "as a grey PNG of W x H and prints:  lines L width W height H\n"
                 "run also takes data-stream files (.gcb), loaded through the game's loader with the UI stream\n"
                 "clients (the file's folder is the disc root); --language N (0 to 3) picks the language whose\n"
                 "suffixed movie variants are kept.\n"
                 "toc: starts the runtime as run does, loads FILE and walks the table of contents it carries:\n"
                 "  POS BLOCK LAST \"NAME\"   per movie (LAST the block of the next \"&=\", or -)\n"
                 "then N movies, then per --offset:  offset \"NAME\" V\n"
                 "pack: writes OUT_DIR/Data/StmFiles/FEStrm.gcb (each MOVIE container a 'zfxf' chunk whose sub-id\n"
                 "is its position, every group of N movies (default 1) starting a block) and OUT_DIR/fetoc.zfx,\n"
                 "the container whose 'zfxl' chunk lists them by title.\n"
                 "build: compiles a movie description (see docs/data-formats.md) into a container; an error is\n"
                 "printed as FILE:LINE: reason, nothing is written and the status is 1.\n";

void Usage(FILE* out) { std::fputs(kUsage, out); }

// `zfx SUB --help`: the usage lines of SUB (with their continuation lines) and the paragraphs about it
// (those that begin "SUB:" or "SUB also", up to the next subcommand's).
void SubUsage(const std::string& sub) {
    // A paragraph changes hands only when its line starts with one of these names, so a new
    // subcommand must be added here as well as to kUsage; otherwise its paragraph is printed as
    // part of the one before it.
    static const char* const kSubs[] = {"value", "list", "run", "text", "build", "toc", "pack"};
    std::istringstream in(kUsage);
    // The text is read in two modes: the usage block up to the first empty line, then the
    // descriptive paragraphs. The empty line itself is printed once, as the separator.
    bool usageBlock = true, keep = false;
    std::string current;
    for (std::string line; std::getline(in, line);) {
        if (usageBlock) {
            if (line.empty()) {
                usageBlock = false;
                std::printf("\n");
                continue;
            }
            const size_t at = line.find("korvo-tool zfx ");
            // The command prefix is 15 characters long, so at + 15 is where the subcommand's name
            // starts. Comparing with a trailing space demands the whole word. Lines without the
            // prefix are continuations and inherit keep from the line above.
            if (at != std::string::npos) {
                keep = line.compare(at + 15, sub.size() + 1, sub + " ") == 0;
                // The line is cut at the command and given a new head, because the kept line is
                // often not the one that carried "Usage: " in the full text. The first kept line
                // gets that word and later ones get seven spaces to line up under it.
                if (keep) line = (current.empty() ? "Usage: " : "       ") + line.substr(at);
                if (keep) current = sub;
            }
            if (keep) std::printf("%s\n", line.c_str());
            continue;
        }
        // A line that starts with "NAME:" or "NAME also" hands the following lines to NAME, until
        // another such line appears. That is how the late "run also" paragraph returns to run
        // although the text paragraph stands in between.
        for (const char* name : kSubs) {
            const std::string n = name;
            if (line.compare(0, n.size() + 1, n + ":") == 0 || line.compare(0, n.size() + 5, n + " also") == 0)
                current = n;
        }
        if (current == sub) std::printf("%s\n", line.c_str());
    }
}

// A refused command line: the reason, then the usage, on the error stream.
int BadCommandLine(const char* reason) {
    // Status 2 marks a command line that was refused; failures of the work itself give 1, so a
    // calling script can tell them apart.
    std::fprintf(stderr, "ERROR: %s\n", reason);
    Usage(stderr);
    return 2;
}

// Replaces out with the whole file. It reports false when the file cannot be opened; an empty file
// is a success with an empty buffer, so callers must check sizes themselves.
bool ReadFile(const char* path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Container and movie words are big-endian whatever the host is, so the fields read in this file
// go through here rather than through a cast.
uint32_t Word(const uint8_t* p) { return LoadBig<uint32_t>(p); }

// Gives null for a type without a name here, and the caller then prints the number: type 4 comes
// out as "type-4".
const char* CharacterKind(uint32_t type) {
    switch (type) {
        case 1: return "shape";
        case 2: return "text";
        case 3: return "font";
        case 5: return "sprite";
        case 7: return "image";
        case 9: return "movie";
        default: return nullptr;
    }
}

// Works in two stages: it walks the chunk headers with its own bounds checks, remembering where
// the movie and its constants lie, then follows the offsets inside the movie once ZifCheckMovie
// has accepted it. The chunk lines are therefore printed even for a movie that is refused
// afterwards.
int ListZfx(const char* path) {
    std::vector<uint8_t> c;
    if (!ReadFile(path, c)) {
        std::fprintf(stderr, "korvo-tool zfx: cannot read %s\n", path);
        return 1;
    }
    c.resize(c.size() + 1, 0);  // a title running to the end still ends
    // The length of the file itself, without the zero byte just appended; the bounds checks below
    // must use this and not c.size().
    const uint32_t size = static_cast<uint32_t>(c.size() - 1);
    // Sixteen bytes cover the file's 8-byte head and the title chunk's 8-byte header, with the
    // title starting at 16. The size test stands first so that the comparisons never read past a
    // short file.
    if (size < 16 || std::memcmp(c.data(), "zfxf", 4) != 0 || std::memcmp(c.data() + 8, "titl", 4) != 0) {
        std::fprintf(stderr, "korvo-tool zfx: %s is not a movie container\n", path);
        return 1;
    }
    std::printf("title %s\n", quote::Name(reinterpret_cast<const char*>(c.data() + 16)).c_str());
    const uint8_t *movie = nullptr, *cons = nullptr;
    uint32_t movieSize = 0, consSize = 0;
    // The title chunk starts at 8 and its length word at 12 counts its own header, so a length of
    // 24 puts the next chunk at 32.
    uint32_t at = 8 + Word(c.data() + 12);
    int status = 0;
    // Written as a subtraction so that a large offset cannot wrap, as at + 8 could. In a 40-byte
    // file the last place a header fits is 32.
    while (size >= 8 && at <= size - 8) {
        const uint32_t length = Word(c.data() + at + 4);
        char tag[5];
        std::memcpy(tag, c.data() + at, 4);
        tag[4] = 0;
        // Bytes outside printable ASCII become '?' to keep a damaged tag from upsetting the
        // terminal or the line format. The tags looked for below are printable, so they pass
        // unchanged.
        for (int k = 0; k < 4; ++k)
            if (tag[k] < 0x20 || tag[k] > 0x7E) tag[k] = '?';
        std::printf("chunk %s %u %u\n", tag, at, length);
        // A length includes the 8-byte header. Anything smaller would make the walk stall or step
        // into the header, and anything beyond the remaining bytes would leave the file. The chunk
        // line is already out, so the reader sees which chunk stopped the walk.
        if (length < 8 || length > size - at) {
            std::fprintf(stderr, "korvo-tool zfx: chunk at %u has length %u\n", at, length);
            status = 1;
            break;
        }
        // Both pointers aim past the header and the sizes shrink by the same 8 bytes. If a tag
        // occurs twice, the later chunk is the one listed.
        if (std::memcmp(tag, "zifi", 4) == 0) movie = c.data() + at + 8, movieSize = length - 8;
        if (std::memcmp(tag, "cons", 4) == 0) cons = c.data() + at + 8, consSize = length - 8;
        at += length;
    }
    // Without both chunks there is nothing to look up, so the title and chunk lines are the whole
    // output and the status of the walk stands.
    if (movie == nullptr || cons == nullptr) return status;
    // The reads below follow offsets out of the data with no bounds checks of their own, so this
    // check has to come before them.
    if (!ZifCheckMovie(reinterpret_cast<const char*>(c.data() + 16), movie, movieSize, cons, consSize)) return 1;
    // The constants give the root's offset within the movie, and the root's words are offsets from
    // the movie's start too. That is why every address below is built as movie plus an offset.
    const uint32_t root = Word(cons + 20);
    const uint32_t count = Word(movie + root + 20), table = Word(movie + root + 24);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t ch = Word(movie + table + 4 * i);
        // A zero entry is an unused index. It prints nothing, and the indices after it keep their
        // values, so the listing can have gaps.
        if (ch == 0) continue;
        const uint32_t type = Word(movie + ch);
        if (const char* kind = CharacterKind(type))
            std::printf("character %u %s\n", i, kind);
        else
            std::printf("character %u type-%u\n", i, type);
    }
    // An import record is 16 bytes: the offset of the file name, the offset of the symbol, the
    // character index, and a fourth word that is not printed. The output puts the character first.
    const uint32_t imports = Word(movie + root + 40), importAt = Word(movie + root + 44);
    for (uint32_t k = 0; k < imports; ++k) {
        const uint8_t* im = movie + importAt + 16 * k;
        std::printf("import %d %s %s\n", static_cast<int32_t>(Word(im + 8)),
                    quote::Name(reinterpret_cast<const char*>(movie + Word(im))).c_str(),
                    quote::Name(reinterpret_cast<const char*>(movie + Word(im + 4))).c_str());
    }
    // An export record is 8 bytes: the offset of the name, then the character index.
    const uint32_t exports = Word(movie + root + 48), exportAt = Word(movie + root + 52);
    for (uint32_t k = 0; k < exports; ++k) {
        const uint8_t* ex = movie + exportAt + 8 * k;
        std::printf("export %s %d\n", quote::Name(reinterpret_cast<const char*>(movie + Word(ex))).c_str(),
                    static_cast<int32_t>(Word(ex + 4)));
    }
    return status;
}

// The buffer must hold 16 bytes: the longest result, "type-4294967295", is 15 characters and its
// terminator. The returned pointer may be that buffer, so it is good only as long as the buffer
// is.
const char* InstanceKind(uint32_t type, char* buffer) {
    switch (type) {
        case kZifTypeShape: return "shape";
        case kZifTypeSprite: return "sprite";
        case kZifTypeTextField: return "text";
        case kZifTypeLoadedMovie: return "movie";
        case kZifTypeLevel: return "level";
        default: std::snprintf(buffer, 16, "type-%u", type); return buffer;
    }
}

// Prints one display list in its link order and recurses into each sprite-like entry right after
// that entry's own line, so children appear directly below their parent. A null list is simply an
// empty one.
void PrintTree(ZifDisplayListState* state, int nesting) {
    if (state == nullptr) return;
    for (ZifCIH* e = state->first(); e != nullptr; e = e->next) {
        // Skipping an undefined entry skips its whole subtree too, since the recursion is at the
        // end of the loop body.
        if (!e->getIsDefined()) continue;
        char kindBuffer[16];
        const uint32_t type = e->getVtblIndex();
        std::string line(static_cast<size_t>(2 * nesting), ' ');
        line += std::to_string(e->depth) + " " + InstanceKind(type, kindBuffer) + " ";
        line += e->name.raw() != 0 ? quote::Name(e->name->c_str()) : std::string("-");
        // A level's line ends with its name; index, frame and movie fields belong to the other
        // kinds. Its children are still printed, by the recursion below.
        if (type != kZifTypeLevel && e->inst.raw() != 0) {
            const uint8_t* character = e->inst->character;
            int32_t index = -1;
            // A sprite that owns its character is reported as -1 without a search; the lookup
            // through the character's owning root is left to characters that come from a movie.
            const bool runTime = e->isSpriteLike() && e->sprite()->ownsCharacter != 0;
            if (!runTime && character != nullptr) {
                const uint8_t* root = ZifLinked::Owner(character);
                const uint32_t n = Word(root + 20);
                // The index is not taken from the instance but found by comparing addresses
                // through the root's character table. The loop ends at the first match, because
                // index is then no longer negative; with no match, -1 remains.
                for (uint32_t i = 0; i < n && index < 0; ++i)
                    if (ZifLinked::Character(root, static_cast<int32_t>(i)) == character) index = static_cast<int32_t>(i);
            }
            line += ' ';
            line += std::to_string(index);
            if (e->isSpriteLike()) {
                line += ' ';
                line += std::to_string(e->sprite()->currentFrame);
                line += '/';
                line += std::to_string(ZifLinked::FrameCount(e->movie()));
                line += (e->sprite()->flags & kZifSpritePlaying) != 0 ? " playing" : " stopped";
            }
            // The cast below is valid only for this kind of instance, so the type test must guard
            // it. A loaded movie without a file prints an empty quoted name.
            if (type == kZifTypeLoadedMovie) {
                ZifFile* f = static_cast<ZifCharacterAnimationInst*>(e->inst.get())->file;
                line += ' ';
                line += quote::Name(f != nullptr ? f->name.c_str() : "");
            }
        }
        std::printf("%s\n", line.c_str());
        if (e->isSpriteLike()) PrintTree(e->sprite()->displayList.state, nesting + 1);
    }
}

// What scripts send to the host while `run` runs: traces and commands, printed with the update number.
long gUpdate = 0;
// The handlers that were installed before RunMovies put its own in place. They are null until
// then, and PrintTrace and PrintCommand pass on to them only when they are set.
void (*gForwardPrint)(const char*, ...) = nullptr;
void (*gForwardCommand)(const char*, const char*) = nullptr;

// Stands in for the runtime's debug print during a run. It formats the message first, since only
// the finished text shows whether it is a script trace; text beyond 1023 characters is cut.
void PrintTrace(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const size_t n = std::strlen(text);
    // The prefix is 10 characters, and one trailing newline is dropped so that the quoted text
    // stays on one line. For "ZifTrace: hi\n", n is 13 and the length kept is 13 - 11 = 2, giving
    // "hi".
    if (std::strncmp(text, "ZifTrace: ", 10) == 0) {
        std::string t(text + 10, n > 10 && text[n - 1] == '\n' ? n - 11 : n - 10);
        std::printf("%ld trace %s\n", gUpdate, quote::Name(t.c_str()).c_str());
    } else if (gForwardPrint != nullptr) {
        // The text is already formatted, so it goes on as an argument of "%s"; used as the format
        // itself, a percent sign in it would be interpreted again.
        gForwardPrint("%s", text);
    }
}

// Prints the command before passing it on, so its line comes ahead of anything the previous
// handler prints in response.
void PrintCommand(const char* name, const char* argument) {
    std::printf("%ld command %s %s\n", gUpdate, quote::Name(name).c_str(), quote::Name(argument).c_str());
    if (gForwardCommand != nullptr) gForwardCommand(name, argument);
}

const char* TypeName(ZifValue* v, char* buffer, size_t size) {
    // Asked first, because an undefined value has its own name in the output whatever its type
    // index says.
    if (!v->getIsDefined()) return "undefined";
    const uint32_t t = v->getVtblIndex();
    switch (t) {
    case kZifTypeString: return "string";
    case kZifTypeBoolean: return "boolean";
    case kZifTypeFloat: return "float";
    case kZifTypeInteger: return "integer";
    case kZifTypeNativeFunction:
    case kZifTypeScriptFunction: return "function";
    case kZifTypeArray: return "array";
    case kZifTypeObject: return "object";
    default: break;
    }
    // Clips are recognised by asking the value rather than by a type index, after the plain types
    // have been ruled out. What is left is shown by number, written into the caller's buffer.
    if (v->isCIH(0)) return "clip";
    std::snprintf(buffer, size, "type-%u", t);
    return buffer;
}

// Compiles wholly in memory and opens OUT only after success, so a description with an error
// leaves an existing output file untouched.
int BuildMovie(int argc, char** argv) {
    if (argc != 4) return BadCommandLine("build takes SOURCE and OUT");
    std::vector<uint8_t> source;
    if (!ReadFile(argv[2], source)) {
        std::fprintf(stderr, "korvo-tool zfx: cannot read %s\n", argv[2]);
        return 1;
    }
    std::vector<uint8_t> out;
    std::string error;
    // The source's path goes along so that errors can name it; the message is then printed as it
    // comes, without the tool's prefix.
    if (!zfxw::CompileMovie(std::string(source.begin(), source.end()), argv[2], out, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::ofstream file(argv[3], std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // A failed open leaves the stream in a failed state and the write does nothing, so this one
    // test also catches a path that could not be opened.
    if (!file) {
        std::fprintf(stderr, "korvo-tool zfx: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

// The result alone cannot signal a bad name, since PAL is also what comes back then; callers must
// look at ok.
uint32_t TvFormatOf(const char* name, bool* ok) {
    *ok = true;
    if (std::strcmp(name, "ntsc") == 0) return VI_NTSC;
    if (std::strcmp(name, "pal") == 0) return VI_PAL;
    if (std::strcmp(name, "mpal") == 0) return VI_MPAL;
    if (std::strcmp(name, "eurgb60") == 0) return VI_EURGB60;
    *ok = false;
    return VI_PAL;
}

// The display, opened headless on the virtual clock before the heaps take the arenas, and one
// full-screen render context for the frames.
struct HeadlessDisplay {
    CA_SCamera* cam = nullptr;
    FB_SFrameBuffer* fb = nullptr;
    VM_SViewport* vp = nullptr;
    RC_SRenderCtx* ctx = nullptr;
    std::string dir;
    // A hidden folder inside the output folder that receives a single field at a time. Being
    // within dir, it lets Frame move the picture to its final name with a rename instead of a
    // copy.
    std::string scratch;
    // Number of the latest picture. It is raised before use, so the first file is
    // frame-000001.png.
    uint32_t written = 0;

    // Sets the clock to virtual and chooses the TV format before the display is opened, so the
    // display comes up with both. It calls OSInit itself, which is why RunMovies does so only when
    // there is no display.
    bool Open(uint32_t tvFormat, const char* folder) {
        dir = folder;
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            std::fprintf(stderr, "korvo-tool zfx: cannot make %s\n", folder);
            return false;
        }
        scratch = (std::filesystem::path(dir) / ".korvo-field").string();
        Clock_SetMode(ClockMode::Virtual);
        VIHost_SetTvFormat(tvFormat);
        OSInit();
        Displ_OpenOnce();
        return true;
    }
    // After the heaps: the modules a frame draws with, and the render context.
    bool Start() {
        RS_vOpenOnce();
        DS_vInitModule();
        PR_vInitModule();
        RC_vInitModule();
        FO_vInitModule();
        cam = CA_spCreateCamera();
        fb = FB_spCreateFrameBuffer();
        vp = VM_spCreateViewport();
        // The context is built from the other three objects, so it is made only when all of them
        // exist. Testing ctx alone afterwards covers a failure of any of the four.
        if (cam != nullptr && fb != nullptr && vp != nullptr) ctx = RC_spCreateRenderCtx(cam, fb, vp);
        if (ctx == nullptr) std::fprintf(stderr, "korvo-tool zfx: no memory for the render context\n");
        return ctx != nullptr;
    }
    // One update drawn as the game draws it; then the field that shows it is written.
    bool Frame() {
        Displ_FrameStart();
        // The context is made current before it is prepared and drawn into, and the clear comes
        // before the movies, or it would wipe them.
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx;
        RC_vPrepareRenderCtx(ctx);
        PR_vSetCurrentViewportToBeFullScreen();
        ctx->ClearColour[0] = ctx->ClearColour[1] = ctx->ClearColour[2] = 0.0f;
        ctx->ClearColour[3] = 1.0f;
        RC_vClearRenderCtx(ctx, RC_CLEAR_DEPTH | RC_CLEAR_COLOUR);
        // Pending display state is flushed before the UI draws, so the movies do not start with
        // changes from the set-up still waiting.
        DS_vFlushStateChanges();
        ZIF_Render();
        Displ_FrameEnd();
        // The drawing has to be complete before the field is captured; GXDrawDone blocks until the
        // graphics processor has finished the commands sent so far.
        Displ_WaitTilLastFrameFinished();
        GXDrawDone();
        // Dumping is switched on for exactly one retrace and off again, so each update yields one
        // field. The rename below counts on the numbering starting at 1 whenever the folder is
        // set, since it always looks for field-000001.png.
        if (!VIHost_SetDumpFolder(scratch.c_str())) return false;
        VIWaitForRetrace();
        VIHost_SetDumpFolder(nullptr);
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06u.png", ++written);
        std::error_code ec;
        std::filesystem::rename(std::filesystem::path(scratch) / "field-000001.png", std::filesystem::path(dir) / name, ec);
        if (ec) std::fprintf(stderr, "korvo-tool zfx: cannot write %s in %s\n", name, dir.c_str());
        return !ec;
    }
    // Unhooks the context from the manager before releasing it, so no pointer to freed memory
    // stays current. The context goes before the viewport, frame buffer and camera it was created
    // from, and null members are skipped. An error while removing the scratch folder is ignored.
    void Close() {
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
        if (ctx != nullptr) RC_vReleaseRenderCtx(ctx);
        if (vp != nullptr) VM_vReleaseViewport(vp);
        if (fb != nullptr) FB_vReleaseFrameBuffer(fb);
        if (cam != nullptr) CA_vReleaseCamera(cam);
        FO_vCloseModule();
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
};

// Decides by name alone, ignoring case, so "FEStrm.GCB" counts too. The length test keeps path + n
// - 4 from pointing before the start of a short name.
bool IsStreamFile(const char* path) {
    const size_t n = std::strlen(path);
    return n >= 4 && strcasecmp(path + n - 4, ".gcb") == 0;
}

// The data-stream loader with the UI's stream clients, as a phase's stream manager opens it.
void OpenStreams() {
    // The initialiser of a function-level static runs once per process, so the two once-only calls
    // are not repeated, while the module calls below are made each time and are matched by
    // CloseStreams.
    static bool once = [] {
        File_InitOnce();
        Stream_InitOnce();
        return true;
    }();
    (void)once;
    Stream_InitModule();
    Resources_InitModule();
    UI_RegisterStreamClients();
}

void CloseStreams() {
    Stream_CloseModule();
    Resources_CloseModule();
}

// Streams a whole data-stream file in, its folder the disc root.
bool StreamIn(const char* path) {
    // Made absolute first because a bare file name has an empty parent path, which could not serve
    // as the disc root.
    const std::filesystem::path p = std::filesystem::absolute(path);
    if (!DVDHostSetRoot(p.parent_path().string().c_str())) {
        std::fprintf(stderr, "korvo-tool zfx: cannot use the folder of %s as the disc root\n", path);
        return false;
    }
    // The loader gets only the file name, which it resolves against the root just set; a negative
    // index means it refused the file.
    const int32_t index = Stream_OpenStreamFile(p.filename().string().c_str());
    if (index < 0) {
        std::fprintf(stderr, "korvo-tool zfx: the loader refused %s (%d)\n", path, index);
        return false;
    }
    while (Stream_Progress()) OSSleepMilliseconds(1);
    // The file is closed only once the loader reports no more progress; the loop sleeps a
    // millisecond per round so that waiting does not occupy a whole core.
    Stream_CloseStreamFile(index);
    return true;
}

// One line per subscriber of the manager, in list order: the signature and a screen's state word.
void PrintSubscribers(long update) {
    ZifSubscriberManager* m = ZifSubscriberManager::GetManager();
    // The null test in the loop condition makes a missing manager print nothing instead of
    // failing.
    for (int32_t i = 0; m != nullptr && i < m->GetCount(); ++i) {
        IZifSubscriber* s = m->GetAt(i);
        char sign[5];
        ZifSignatureText(s->GetSignature(), sign);
        // Only screens have a state word. The cast gives null for any other subscriber, which is
        // printed with "-" in that column.
        const auto* screen = dynamic_cast<ZifScreenSubscriber*>(s);
        if (screen != nullptr)
            std::printf("%ld subscriber %s %u\n", update, quote::Name(sign).c_str(), screen->mState);
        else
            std::printf("%ld subscriber %s -\n", update, quote::Name(sign).c_str());
    }
}

// One line per occupied slot of the listener stack, bottom first: its slot, a screen's signature (else
// -), its priority and whether its input is enabled.
void PrintListeners(long update) {
    for (int32_t i = 0; i < ZifControllerListener::kStackSlots; ++i) {
        ZifControllerListener* l = ZifControllerListener::sZifControllerListenerStack[i];
        // Empty slots are passed over but still counted, so the printed number is the real stack
        // position and may skip values.
        if (l == nullptr) continue;
        const auto* screen = dynamic_cast<ZifScreenSubscriber*>(l);
        char sign[5];
        const std::string name = screen != nullptr
                                     ? quote::Name(ZifSignatureText(const_cast<ZifScreenSubscriber*>(screen)->GetSignature(), sign))
                                     : std::string("-");
        std::printf("%ld listener %d %s %d %s\n", update, i, name.c_str(), l->mPriority,
                    l->IsInputDisabled() ? "off" : "on");
    }
}

// Goes through fixed phases: parse the options, read each input file, start the runtime, load
// fonts and then movies, step the updates, print the requested state, and shut down. Until the
// runtime starts, problems return directly; after loading begins they set status instead, so that
// the shutdown at the end still runs.
int RunMovies(int argc, char** argv, int first) {
    long frames = 1;
    bool tree = false;
    bool subscribers = false;
    bool listeners = false;
    const char* inputPath = nullptr;
    bool widescreen = false;
    const char* dumpDir = nullptr;
    uint32_t tvFormat = VI_PAL;
    // Minus one means that no language was asked for, and currentLanguage then keeps the value it
    // has.
    long language = -1;
    std::vector<const char*> files;
    std::vector<const char*> vars;
    std::vector<const char*> fonts;
    for (int i = first; i < argc; ++i) {
        if (std::strcmp(argv[i], "--var") == 0) {
            if (i + 1 >= argc) return BadCommandLine("--var takes a PATH");
            vars.push_back(argv[++i]);
            continue;
        }
        if (std::strcmp(argv[i], "--font") == 0) {
            if (i + 1 >= argc) return BadCommandLine("--font takes a FILE");
            fonts.push_back(argv[++i]);
            continue;
        }
        if (std::strcmp(argv[i], "--dump-frames") == 0) {
            if (i + 1 >= argc) return BadCommandLine("--dump-frames takes a DIR");
            dumpDir = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--tv-format") == 0) {
            // Stays false when the value is missing, so a missing format and an unknown one get
            // the same message.
            bool ok = false;
            if (i + 1 < argc) tvFormat = TvFormatOf(argv[++i], &ok);
            if (!ok) return BadCommandLine("--tv-format takes ntsc, pal, mpal or eurgb60");
            continue;
        }
        if (std::strcmp(argv[i], "--input") == 0) {
            if (i + 1 >= argc) return BadCommandLine("--input takes a FILE");
            inputPath = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--listeners") == 0) {
            listeners = true;
            continue;
        }
        if (std::strcmp(argv[i], "--widescreen") == 0) {
            widescreen = true;
            continue;
        }
        if (std::strcmp(argv[i], "--language") == 0) {
            char* end = nullptr;
            if (i + 1 < argc) language = std::strtol(argv[++i], &end, 10);
            if (end == nullptr || *end != 0 || language < 0 || language > 3)
                return BadCommandLine("--language takes 0, 1, 2 or 3");
            continue;
        }
        // With no value after it, --frames fails this condition and ends in the unknown-option
        // branch further down. A count of 0 is accepted: the files are loaded and their state
        // printed without any update.
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            char* end = nullptr;
            frames = std::strtol(argv[++i], &end, 10);
            // Here i already points at the value, so end == argv[i] means that no digit was read,
            // and a nonzero *end means trailing text such as in "5x".
            if (end == argv[i] || *end != 0 || frames < 0) return BadCommandLine("--frames takes a count of 0 or more");
        } else if (std::strcmp(argv[i], "--tree") == 0) {
            tree = true;
        } else if (std::strcmp(argv[i], "--subscribers") == 0) {
            subscribers = true;
        } else if (std::strcmp(argv[i], "--verbose") == 0) {
            // Takes effect at once, during parsing, so it also covers the start of the runtime.
            Diag_SetVerbose(true);
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            return BadCommandLine("unknown option");
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty()) return BadCommandLine("run needs at least one FILE");
    // Files are read before anything is started, so an unreadable path can return without a
    // shutdown. Data-stream files are read here as well, though the loader later opens them itself
    // by path.
    std::vector<std::vector<uint8_t>> contents(files.size());
    for (size_t k = 0; k < files.size(); ++k) {
        if (!ReadFile(files[k], contents[k])) {
            std::fprintf(stderr, "korvo-tool zfx: cannot read %s\n", files[k]);
            return 1;
        }
    }
    std::vector<std::vector<uint8_t>> fontData(fonts.size());
    for (size_t k = 0; k < fonts.size(); ++k) {
        if (!ReadFile(fonts[k], fontData[k])) {
            std::fprintf(stderr, "korvo-tool zfx: cannot read %s\n", fonts[k]);
            return 1;
        }
    }
    // The controllers' script, read before anything starts: a bad one is refused with its line.
    InputScript script;
    if (inputPath != nullptr && !script.Load(inputPath)) {
        std::fprintf(stderr, "korvo-tool zfx: the input script %s was refused\n", inputPath);
        return 1;
    }
    HeadlessDisplay display;
    // This must come before the heaps are set up, as the display needs its memory from the arenas
    // first; the modules that draw are started after them by display.Start.
    if (dumpDir != nullptr) {
        if (!display.Open(tvFormat, dumpDir)) return 1;
    } else {
        OSInit();
    }
    THREAD_init();
    Mem_InitOnce();
    MemManager_InitAllMemory();
    // The state has to be in place before ZIF_vInitModule, and the other commands that start the
    // runtime set it at the same point.
    gg.mode = 3;
    if (dumpDir != nullptr && !display.Start()) return 1;
    GLOBALS_SetWidescreen(widescreen ? 1 : 0);
    // Set before any file is loaded, because the choice between language variants is made while
    // movies are taken in.
    if (language >= 0) currentLanguage = static_cast<int32_t>(language);
    TG_vInitModule();
    ZIF_vInitModule();
    if (inputPath != nullptr) {
        // The source is installed before the input module starts, so the controllers are on the
        // script from their first read.
        InputSource_Set(&script);
        Input_iInitModule();
        ZifControllerListener::ResetInputState();
    }
    bool streams = false;
    // The stream loader is opened only when a .gcb file is among the inputs, and closed under the
    // same flag.
    for (const char* f : files) streams = streams || IsStreamFile(f);
    if (streams) OpenStreams();
    int status = 0;
    // Each font goes to the runtime as a 'fuse' chunk record heading its block of game memory, as the
    // stream loader hands chunks over; the renderer keeps it until the runtime closes.
    std::vector<uint8_t*> blocks;
    for (size_t k = 0; k < fonts.size() && status == 0; ++k) {
        const size_t n = fontData[k].size();
        // One block holds a 64-byte record area and the font's bytes. With the block aligned to
        // 32, the data at offset 64 is aligned to 32 too.
        auto* chunk = static_cast<uint8_t*>(
            gGolfAllocator.Alloc(static_cast<unsigned long>(64 + n), QV::TagValuePair(QV::kTagAlignment, 32)));
        if (chunk == nullptr || ZIF::gZifFontFusion == nullptr) {
            std::fprintf(stderr, "korvo-tool zfx: no game memory for %s\n", fonts[k]);
            if (chunk != nullptr) gGolfAllocator.Free(chunk, 0);
            status = 1;
            break;
        }
        // Clears only the record area, so the fields not filled in below read as zero; the font's
        // bytes are copied over the rest.
        std::memset(chunk, 0, 64);
        auto* record = reinterpret_cast<TStreamData*>(chunk);
        record->data = chunk + 64;
        record->chunkId = kFontFusionChunkId;
        record->dataSize = static_cast<uint32_t>(n);
        if (n != 0) std::memcpy(chunk + 64, fontData[k].data(), n);
        // Success is judged by the renderer's font count: if it is the same after the call, the
        // font was not taken.
        const int32_t before = ZIF::gZifFontFusion->mFontFusion.getNumFonts();
        FontFusion_ParseResource(record);
        if (ZIF::gZifFontFusion->mFontFusion.getNumFonts() == before) {
            std::fprintf(stderr, "korvo-tool zfx: the font %s was refused\n", fonts[k]);
            status = 1;
        }
    }
    // Command-line order matters here, since the first container is the one that plays in _level0.
    // The first failure ends the loading, and the updates are then skipped.
    for (size_t k = 0; k < files.size() && status == 0; ++k) {
        if (IsStreamFile(files[k])) {
            if (!StreamIn(files[k])) status = 1;
            continue;
        }
        auto* block = new (QV::golf) uint8_t[contents[k].size() + 4];
        if (block == nullptr) {
            std::fprintf(stderr, "korvo-tool zfx: no game memory for %s\n", files[k]);
            status = 1;
            break;
        }
        std::memcpy(block, contents[k].data(), contents[k].size());
        // Recorded before the load is tried, so the block is freed at the end even when the movie
        // is refused.
        blocks.push_back(block);
        int32_t slot = -1;
        if (!LoadZFXFromBinary(block, static_cast<int32_t>(contents[k].size()), slot, true)) {
            std::fprintf(stderr, "korvo-tool zfx: %s was refused\n", files[k]);
            status = 1;
        }
    }
    if (status == 0) {
        // The previous handlers are saved and replaced only after loading, so what is printed
        // while files load takes the normal path. They are put back once the variables and lists
        // have been printed.
        gForwardPrint = gZifFuncs.debugPrint;
        gForwardCommand = gZifFuncs.command;
        gZifFuncs.debugPrint = &PrintTrace;
        gZifFuncs.command = &PrintCommand;
        // The global itself is the loop counter, so the handlers label each line with the update
        // in progress.
        for (gUpdate = 1; gUpdate <= frames; ++gUpdate) {
            if (inputPath != nullptr) {
                // One field of the virtual clock (the dumped display paces its own frames), then the
                // controllers as the main loop reads them.
                if (dumpDir == nullptr) Clock_WaitForRetrace();
                // The input path advances the frame counter by hand before reading the
                // controllers, and both happen before the UI update so that the movies see this
                // update's input.
                ++gDisplayFrameCounter;
                Input_vUpdate();
            }
            ZIF_vUpdate(20);
            if (dumpDir != nullptr && !display.Frame()) {
                status = 1;
                break;
            }
        }
        // After a full loop the counter stands one too high: with three frames it is 4. Resetting
        // it gives traces caused by reading the variables below the number of the last update.
        gUpdate = frames;
        for (const char* path : vars) {
            ZifValue* v = ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, path, true, true);
            // Holding the value keeps it alive while its text and type are taken; the release
            // below matches it.
            ZifHold(v);
            ZifUtf8String text;
            v->toString(text);
            char type[32];
            std::printf("%ld var %s %s %s\n", frames, path, TypeName(v, type, sizeof type),
                        quote::Name(text.c_str()).c_str());
            ZifRelease(v);
        }
        if (subscribers) PrintSubscribers(frames);
        if (listeners) PrintListeners(frames);
        gZifFuncs.debugPrint = gForwardPrint;
        gZifFuncs.command = gForwardCommand;
        // The display tree hangs from the animation pool, so without a pool there is nothing to
        // print.
        if (tree && gpPool != nullptr) PrintTree(gpPool->root.state, 0);
    }
    // The last frame must be finished before the modules that own its resources are closed.
    if (dumpDir != nullptr) Displ_WaitTilLastFrameFinished();
    if (streams) CloseStreams();
    // Shutdown runs against the order of the start: the UI runtime goes before the texture groups
    // it was started after, and then the input script is detached while it still exists.
    ZIF_vCloseModule();
    TG_vCloseModule();
    if (inputPath != nullptr) InputSource_Set(nullptr);
    if (dumpDir != nullptr) display.Close();
    // The containers are freed only here, after the runtime they were loaded into has closed.
    for (uint8_t* b : blocks) delete[] b;
    return status;
}

// zfx text: one string through the outline renderer into an I4 texture, written as a grey picture.
int RenderText(int argc, char** argv) {
    if (argc < 5) return BadCommandLine("text needs FONT, TEXT and OUT.png");
    const char* fontPath = argv[2];
    const char* text = argv[3];
    const char* out = argv[4];
    long size = 16, width = 512, height = 256, firstLine = 0;
    bool wrap = false;
    int32_t align = 0;
    // Accepts a value only when the whole text is a number within the limits: "16pt" fails because
    // characters remain, and an empty text fails because nothing was read.
    auto number = [](const char* s, long* v, long lo, long hi) {
        char* end = nullptr;
        *v = std::strtol(s, &end, 10);
        return end != s && *end == 0 && *v >= lo && *v <= hi;
    };
    for (int i = 5; i < argc; ++i) {
        const bool has = i + 1 < argc;
        if (std::strcmp(argv[i], "--size") == 0) {
            if (!has || !number(argv[++i], &size, 1, 1000)) return BadCommandLine("--size takes 1 to 1000 points");
        } else if (std::strcmp(argv[i], "--width") == 0) {
            // I4 tiles are 8 texels wide, and the index sums below use width / 8 as the number of
            // tiles per row, so a partial tile column cannot be allowed.
            if (!has || !number(argv[++i], &width, 8, 4096) || width % 8 != 0)
                return BadCommandLine("--width takes a multiple of 8 from 8 to 4096");
        } else if (std::strcmp(argv[i], "--height") == 0) {
            if (!has || !number(argv[++i], &height, 1, 4096)) return BadCommandLine("--height takes 1 to 4096");
        } else if (std::strcmp(argv[i], "--first-line") == 0) {
            if (!has || !number(argv[++i], &firstLine, 0, 100000)) return BadCommandLine("--first-line takes a count");
        } else if (std::strcmp(argv[i], "--wrap") == 0) {
            wrap = true;
        } else if (std::strcmp(argv[i], "--align") == 0) {
            const char* a = has ? argv[++i] : "";
            if (std::strcmp(a, "left") == 0) align = 0;
            else if (std::strcmp(a, "right") == 0) align = 1;
            else if (std::strcmp(a, "centre") == 0 || std::strcmp(a, "center") == 0) align = 2;
            else return BadCommandLine("--align takes left, right or centre");
        } else {
            return BadCommandLine("unknown option");
        }
    }
    std::vector<uint8_t> font;
    if (!ReadFile(fontPath, font)) {
        std::fprintf(stderr, "korvo-tool zfx: cannot read %s\n", fontPath);
        return 1;
    }
    // This renderer stands on its own, so no heaps or UI runtime are started for this command. The
    // font buffer is declared before it and therefore outlives it.
    CFontFusion renderer;
    const int32_t index = renderer.addFont(font.data(), static_cast<uint32_t>(font.size()));
    if (index < 0) {
        std::fprintf(stderr, "korvo-tool zfx: %s is not an outline font\n", fontPath);
        return 1;
    }
    // Room for 4096 16-bit units; the size is passed along as the conversion's limit.
    std::vector<uint16_t> wide(4096);
    UTF8ToUNICODE(text, wide.data(), static_cast<int32_t>(wide.size()));
    // I4 takes half a byte per texel and is stored in whole tiles 8 rows high, so the height is
    // rounded up: 512 x 250 is stored as 512 x 256 and takes 65536 bytes.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>((height + 7) / 8 * 8) / 2;
    std::vector<uint8_t> storage(bytes + 32, 0);
    // Moves the start up to the next multiple of 32, for which the storage has 32 spare bytes. An
    // address 16 past a boundary moves by 16, and the outer mask turns a distance of 32 into 0 for
    // one already aligned.
    uint8_t* tiles = storage.data() + ((32 - (reinterpret_cast<uintptr_t>(storage.data()) & 31)) & 31);
    // The renderer works on these copies, which are printed at the end, while width and height
    // keep sizing the picture.
    int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    const int32_t lines = renderer.renderString(index, wide.data(), static_cast<int32_t>(size), w, h, tiles, wrap,
                                                static_cast<int32_t>(width), align, static_cast<int32_t>(firstLine));
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            // Finds the byte by tile, then by row and texel pair within the tile. With width 512,
            // x = 13 and y = 9: tile 1 * 64 + 1 = 65 starts at 2080, row 1 adds 4 and texel 5 adds
            // 2, giving byte 2086.
            const uint8_t b = tiles[((y / 8) * (width / 8) + x / 8) * 32 + (y % 8) * 4 + (x % 8) / 2];
            // The even texel is the high half of the byte and the odd one the low half.
            // Multiplying by 17 spreads 0 to 15 over 0 to 255 exactly: 8 becomes 136 and 15
            // becomes 255.
            const uint8_t v = static_cast<uint8_t>(((x & 1) ? (b & 0xF) : (b >> 4)) * 17);
            uint8_t* p = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
            p[0] = p[1] = p[2] = v;
        }
    std::string error;
    if (!PngWriteRgb(out, rgb.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(height), &error)) {
        std::fprintf(stderr, "korvo-tool zfx: %s\n", error.c_str());
        return 1;
    }
    std::printf("lines %d width %d height %d\n", lines, w, h);
    return 0;
}

// One line for a text; false when the runtime had no memory for it.
bool PrintValue(const char* text) {
    // Both runtime objects are held while in use and released on each path, including the one
    // where the number could not be created; in that case nothing is printed.
    ZifString* s = ZifString::create(text);
    if (s == nullptr) return false;
    ZifHold(s);
    ZifValue* number = ZifFloat::create(s->toFloat());
    bool ok = number != nullptr;
    if (ok) {
        ZifHold(number);
        char buffer[256];
        // The text may belong to the number or the buffer, so it is printed before the number is
        // released.
        const char* numberText = number->toString(buffer, sizeof buffer);
        std::printf("%s %s %" PRId32 " %" PRIu32 "\n", quote::Name(text).c_str(), numberText, s->toInteger(),
                    s->GetHash());
        ZifRelease(number);
    }
    ZifRelease(s);
    return ok;
}

// Checks the options and reads the file before starting the runtime, so those errors can return at
// once. From then on failures only set status, and control always reaches the shutdown at the end.
int ListToc(int argc, char** argv) {
    if (argc < 3) return BadCommandLine("toc needs a FILE");
    const char* path = argv[2];
    std::vector<const char*> offsets;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--offset") == 0 && i + 1 < argc) {
            offsets.push_back(argv[++i]);
            continue;
        }
        return BadCommandLine("toc takes FILE and --offset NAME options");
    }
    std::vector<uint8_t> content;
    if (!ReadFile(path, content)) {
        std::fprintf(stderr, "korvo-tool zfx: cannot read %s\n", path);
        return 1;
    }
    OSInit();
    THREAD_init();
    Mem_InitOnce();
    MemManager_InitAllMemory();
    // The file's folder is the disc root, where the table's stream file is pre-opened.
    File_InitOnce();
    // The root has to be known before the container is loaded, because loading the table is what
    // opens the stream file found under it.
    DVDHostSetRoot(std::filesystem::absolute(path).parent_path().string().c_str());
    gg.mode = 3;
    TG_vInitModule();
    ZIF_vInitModule();
    int status = 0;
    auto* block = new (QV::golf) uint8_t[content.size() + 4];
    int32_t slot = -1;
    ZifStreamSupport* support = GetZifStreamSupport();
    if (block == nullptr || support == nullptr) {
        std::fprintf(stderr, "korvo-tool zfx: no game memory for %s\n", path);
        status = 1;
    } else {
        std::memcpy(block, content.data(), content.size());
        // A container can load well and still carry no table, so the two cases have separate
        // messages; both end with status 1.
        if (!LoadZFXFromBinary(block, static_cast<int32_t>(content.size()), slot, true)) {
            std::fprintf(stderr, "korvo-tool zfx: %s was refused\n", path);
            status = 1;
        } else if (support->mToc.mText.get() == nullptr) {
            std::fprintf(stderr, "korvo-tool zfx: %s holds no table of contents\n", path);
            status = 1;
        }
    }
    if (status == 0) {
        // Walking moves a cursor, so it is done on a copy; the lookups for --offset further down
        // go to the runtime's own table.
        ZifStreamTableOfContent walk = support->mToc;
        walk.Rewind();
        int32_t position = 0;
        while (const char* name = walk.GetNextZFXNameInStream(false)) {
            // Peeking must follow the step to the current name, as it looks ahead from there. A
            // negative result means no further block and is printed as "-".
            const int32_t last = walk.PeekNextOffset();
            char lastText[16];
            if (last < 0)
                std::snprintf(lastText, sizeof lastText, "-");
            else
                std::snprintf(lastText, sizeof lastText, "%d", last);
            // Position is raised before printing, so movies count from 1 and the final value is
            // also the total.
            std::printf("%d %d %s %s\n", ++position, walk.mBlockOffset, lastText, quote::Name(name).c_str());
        }
        std::printf("%d movies\n", position);
        for (const char* name : offsets)
            std::printf("offset %s %d\n", quote::Name(name).c_str(), support->mToc.GetOffset(name));
    }
    // The runtime is closed before the block it was loaded from is freed; deleting a null block
    // does nothing, so the failed-allocation path can share this code.
    ZIF_vCloseModule();
    TG_vCloseModule();
    delete[] block;
    return status;
}

// Reads each movie and builds both outputs in memory before touching the output folder, so an
// unreadable or untitled movie leaves the disk as it was.
int PackStream(int argc, char** argv) {
    if (argc < 3) return BadCommandLine("pack needs OUT_DIR");
    const std::filesystem::path out = argv[2];
    // Movies per block. The value is used after all arguments are read, so --group may stand
    // anywhere and the last one counts. Five movies with --group 2 fall into blocks of 2, 2 and 1.
    uint32_t group = 1;
    std::vector<zfxw::StreamMovie> movies;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--group") == 0) {
            char* end = nullptr;
            // A missing value leaves end null and n at 0, which the next test refuses with the
            // same message as a bad number.
            const long n = i + 1 < argc ? std::strtol(argv[++i], &end, 10) : 0;
            if (end == nullptr || *end != 0 || n < 1 || n > 65535) return BadCommandLine("--group takes a count of 1 or more");
            group = static_cast<uint32_t>(n);
            continue;
        }
        zfxw::StreamMovie m;
        if (!ReadFile(argv[i], m.container)) {
            std::fprintf(stderr, "korvo-tool zfx: cannot read %s\n", argv[i]);
            return 1;
        }
        // The table of contents lists movies by title, so a container without one could not be
        // found again and is refused here.
        m.name = zfxw::ContainerTitle(m.container);
        if (m.name.empty()) {
            std::fprintf(stderr, "korvo-tool zfx: %s is no movie container with a title\n", argv[i]);
            return 1;
        }
        movies.push_back(std::move(m));
    }
    if (movies.empty()) return BadCommandLine("pack needs at least one MOVIE");
    zfxw::FrontEndStream fe;
    std::string error;
    if (!zfxw::PackFrontEndStream(movies, group, &fe, &error)) {
        std::fprintf(stderr, "korvo-tool zfx: %s\n", error.c_str());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(out / "Data" / "StmFiles", ec);
    auto write = [](const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
        std::ofstream f(p, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!f) std::fprintf(stderr, "korvo-tool zfx: cannot write %s\n", p.string().c_str());
        return static_cast<bool>(f);
    };
    // The folder's error is checked before any write. The stream is written first, and if that
    // fails the container listing it is not written.
    if (ec || !write(out / "Data" / "StmFiles" / "FEStrm.gcb", fe.gcb) || !write(out / "fetoc.zfx", fe.tocContainer))
        return 1;
    return 0;
}

int RunZfx(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        Usage(stdout);
        return 0;
    }
    // Help for one subcommand needs exactly this argument count, so "value -- --help" still
    // converts the text "--help". The name is looked up in kUsage with a space after it, and an
    // unknown one falls through to the error below.
    if (argc == 3 && (std::strcmp(argv[2], "--help") == 0 || std::strcmp(argv[2], "-h") == 0) &&
        std::strstr(kUsage, (std::string("korvo-tool zfx ") + argv[1] + " ").c_str()) != nullptr) {
        SubUsage(argv[1]);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "list") == 0) return ListZfx(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], "run") == 0) return RunMovies(argc, argv, 2);
    if (argc >= 2 && std::strcmp(argv[1], "build") == 0) return BuildMovie(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "toc") == 0) return ListToc(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "pack") == 0) return PackStream(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "text") == 0) return RenderText(argc, argv);
    // Reached only when no handler above matched. The order matters: argv[1] may be read below
    // only because this line has ruled out its absence, and list gets here only without a FILE.
    if (argc < 2) return BadCommandLine("a subcommand is required: value, list, run, text or build");
    if (std::strcmp(argv[1], "list") == 0) return BadCommandLine("list needs a FILE");
    if (std::strcmp(argv[1], "value") != 0) return BadCommandLine("unknown subcommand or option");
    int first = 2;
    // Only the first "--" is skipped, so a second one is converted as a text.
    if (first < argc && std::strcmp(argv[first], "--") == 0) ++first;

    // What follows is the value command. It starts less than run or toc does: no texture groups,
    // streams or display, since it loads no movie.
    OSInit();
    THREAD_init();
    Mem_InitOnce();
    MemManager_InitAllMemory();
    gg.mode = 3;
    ZIF_vInitModule();
    int status = 0;
    for (int i = first; i < argc; ++i) {
        // A text that fails does not stop the ones after it; the status remembers the failure.
        if (!PrintValue(argv[i])) {
            std::fprintf(stderr, "korvo-tool zfx: no runtime memory for %s\n", quote::Name(argv[i]).c_str());
            status = 1;
        }
    }
    ZIF_vCloseModule();
    return status;
}

// Ties the name and its one-line summary to RunZfx. Nothing else in this namespace refers to
// RunZfx, so this object is what makes the command reachable.
const SubcommandRegistration kReg{"zfx", "UI runtime: value, list, run, text, build, toc, pack", &RunZfx};

}  // namespace
