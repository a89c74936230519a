// korvo-tool sfx: effect definitions. `build` turns the text form into a data-stream file of 'sfx '
// (and 'sfxd') chunks; `list` loads data-stream files into the effect module as a hole does and prints
// the definitions it kept, after post-load; `play` creates one and runs it frame by frame, and with --png
// draws each frame through the software graphics processor and writes the last one.
#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/GLOBALS.h"
#include "core/HashedString.h"
#include "core/Misc.h"
#include "core/Resources.h"
#include "core/UStream.h"
#include "course/FastParticles.h"
#include "course/SFX.h"
#include "graphics/Camera.h"
#include "graphics/DisplayStates.h"
#include "graphics/FrameBuffer.h"
#include "graphics/GoShaderObject.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/ScreenMask.h"
#include "graphics/Texture.h"
#include "graphics/TextureGroupManager.h"
#include "graphics/ViewController.h"
#include "graphics/Viewport.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"
#include "platform/gx/GX.h"
#include "platform/host/Png.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/Subcommand.h"
#include "tools/writers/GcbWriter.h"
#include "tools/writers/SfxWriter.h"

namespace {

// Builds, lists and plays effect definitions for the command line, with RunSfx choosing one of
// three run functions. Building takes text through sfxwriter::ParseSfxText into chunks that a
// GcbWriter serialises. Listing and playing go the other way: loaded chunks pass through the
// effect module's stream callback, and SX_vPostLoad runs once the last of them is in. Playing also
// needs a render context in view 0, so a PlayView or a DrawnView puts one there before
// SX_vInitModule and stays alive until the effect module has closed. State lives in the engine's
// globals (gg, gsSFXMgr, gViewControllers), so modules are started before use and closed
// afterwards. The run functions return 0 on success and 1 on failure.
bool ReadText(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    // An empty file still counts as read: inserting no characters marks only the string stream as
    // failed, and the caller gets an empty text with true.
    s << in.rdbuf();
    *out = s.str();
    return true;
}

// Parses and serialises wholly in memory and opens the output last, so a text that does not parse
// leaves an existing output file as it was. Definitions go in first, then the 'sfxd' blocks, each
// group in the parser's order.
int RunBuild(const std::string& source, const std::string& outPath) {
    std::string text;
    if (!ReadText(source, &text)) {
        std::fprintf(stderr, "korvo-tool sfx build: cannot read %s\n", source.c_str());
        return 1;
    }
    SH_vInitModule();  // the writer hashes the names
    std::vector<sfxwriter::Definition> defs;
    std::vector<sfxwriter::Bytes> sfxd;
    std::string error;
    if (!sfxwriter::ParseSfxText(text, &defs, &error, &sfxd)) {
        std::fprintf(stderr, "korvo-tool sfx build: %s: %s\n", source.c_str(), error.c_str());
        return 1;
    }
    gcb::GcbWriter writer;
    for (const sfxwriter::Definition& d : defs) {
        gcb::ClientChunk c;
        // Chunk codes are four characters long, so the trailing blank belongs to the code. RunList
        // and RunPlay compare with the same spelling and would skip a chunk written otherwise.
        c.id = FourCC("sfx ");
        c.names[0] = d.name;
        c.data = sfxwriter::SfxChunk(d);
        writer.AddChunk(std::move(c));
    }
    for (sfxwriter::Bytes& t : sfxd) {
        gcb::ClientChunk c;
        c.id = FourCC("sfxd");
        // Moves the block out instead of copying it, which is why this loop takes non-const
        // references; sfxd holds nothing useful afterwards.
        c.data = std::move(t);
        writer.AddChunk(std::move(c));
    }
    std::vector<uint8_t> bytes;
    if (!writer.Write(&bytes, &error)) {
        std::fprintf(stderr, "korvo-tool sfx build: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(outPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // One test covers both failures: writing to a stream that did not open leaves it in the failed
    // state too.
    if (!out) {
        std::fprintf(stderr, "korvo-tool sfx build: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}

// A hashed name as text: lower case, the padding past the encoded characters dropped.
std::string DecodeName(TUnion128 name) {
    // Room for 24 characters and the terminator, the same limit RunPlay sets on a name before
    // hashing it.
    char text[25] = {};
    if (!SH_boComputeStringFromHashedString(&name, text)) return "";
    std::string s(text);
    while (!s.empty() && s.back() == '?') s.pop_back();
    // The cast matters because std::tolower is undefined for negative values, which a signed char
    // can hold.
    for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Keeps going after a failure and remembers it in `clean`, so the definitions that did load are
// still printed and the exit status alone says that something was refused.
int RunList(const std::vector<std::string>& files) {
    std::vector<gcbload::LoadedChunk> chunks;
    bool clean = gcbload::LoadFiles(files, &chunks);
    SH_vInitModule();
    Stream_InitModule();
    Resources_InitModule();
    gg.mode = 6;
    SX_vInitModule();
    for (const gcbload::LoadedChunk& c : chunks) {
        if (c.id != FourCC("sfx ")) continue;
        TStreamData* record = gcbload::ChunkRecord(c);
        if (!record) {
            std::fprintf(stderr, "korvo-tool sfx: out of game memory for a %u-byte chunk\n", unsigned(c.dataSize));
            clean = false;
            continue;
        }
        // The callback's outcome is read from the definition count: a chunk that does not raise it
        // is treated as refused and turns the exit status to 1.
        const int32_t before = gsSFXMgr.iCount;
        Golf_DownloadSFXInstanceCallback(record);
        if (gsSFXMgr.iCount == before) clean = false;  // refused (the module said why)
    }
    // Runs after the last chunk and before printing, because the listing shows the order and the
    // dropped channels that post-load leaves behind.
    SX_vPostLoad();
    for (int32_t d = 0; d < gsSFXMgr.iCount; ++d) {
        TSFXSequencerParamS* def = gsSFXMgr.apDefinitions[d];
        const int32_t n = int32_t(def->numChannels.get());
        std::printf("sfx \"%s\" flags 0x%08X duration %.4f radius %.4f group %d channels %d\n",
                    DecodeName(def->name).c_str(), unsigned(def->flags.get()), double(def->duration.get()),
                    double(def->radius.get()), int(def->group.get()), int(n));
        for (int32_t c = 0; c < n; ++c) {
            // A negative type marks a dropped channel. It still occupies its index and is still
            // counted in numChannels, so the later channels keep their numbers.
            const int32_t type = SFX_ChannelType(def, c);
            if (type < 0) {
                std::printf("  channel %d dropped\n", int(c));
                continue;
            }
            const TSFXChannelS& ch = def->channels[c];
            std::printf("  channel %d type %d start %.4f flags 0x%08X\n", int(c), int(type), double(ch.start.get()),
                        unsigned(ch.flags.get()));
        }
    }
    std::printf("%d definitions\n", int(gsSFXMgr.iCount));
    // Closes in the reverse of the opening order. The definitions are reached through gsSFXMgr, so
    // all printing has to come before this.
    SX_vCloseModule();
    Resources_CloseModule();
    Stream_CloseModule();
    return clean ? 0 : 1;
}

// View 0 for `play`: a camera 10 yards along -z from the point, looking down +z with a 90-degree field
// of view, as the effect module's visibility tests read it.
struct PlayView {
    CA_SCamera camera{};
    // Holds a pointer to the camera member beside it, and view 0 holds a pointer to this context.
    // The object must therefore stay at one address while installed; RunPlay keeps it in a
    // unique_ptr.
    RC_SRenderCtx ctx{};
    RC_SRenderCtx* savedView = nullptr;
    RC_SRenderCtx* savedCurrent = nullptr;

    // Fills the matrices by hand. The camera has no rotation, so the view matrix is the identity
    // with the negated eye in row 3: for the point 5,0,20 the eye is 5,0,10 and the view row is
    // -5,0,-10.
    explicit PlayView(const float* at) {
        for (int i = 0; i < 4; ++i) camera.CameraMtx[i][i] = camera.ViewMtx[i][i] = 1.0f;
        const float eye[3] = {at[0], at[1], at[2] - 10.0f};
        for (int k = 0; k < 3; ++k) {
            camera.CameraMtx[3][k] = eye[k];
            camera.ViewMtx[3][k] = -eye[k];
        }
        ctx.spCamera = &camera;
        ctx.fNearPlane = 0.1f;
        ctx.fFarPlane = 10000.0f;
        // Sine and cosine of 45 degrees, half of the 90-degree field of view, so the components of
        // each side plane's normal are equal. The cotangent of the same half angle is the 1.0 set
        // below.
        const float k = 0.70710678f;
        ctx.CullNormalH[0] = ctx.CullNormalH[1] = k;
        ctx.CullNormalV[0] = ctx.CullNormalV[1] = k;
        ctx.CullWideH[0] = ctx.CullWideH[1] = k;
        ctx.CullWideV[0] = ctx.CullWideV[1] = k;
        ctx.fCotHalfFov = 1.0f;
        savedView = gViewControllers[0].spRenderCtx;
        gViewControllers[0].spRenderCtx = &ctx;
        // RC_vInitModule is not called on the path that uses PlayView, so the manager may be
        // absent. The destructor makes the same test before restoring.
        if (RC_spCurrentRenderCtxMgr_g) {
            savedCurrent = RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx;
            RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = &ctx;
        }
    }
    ~PlayView() {
        gViewControllers[0].spRenderCtx = savedView;
        if (RC_spCurrentRenderCtxMgr_g) RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = savedCurrent;
    }
};

// With --png: the graphics modules, and view 0 as a real camera, frame buffer, viewport and render context
// with the same placement and field of view as PlayView, which the particle shader draws through.
alignas(32) uint8_t gPlayFifo[256 * 1024];
// Two bytes a pixel, 512 x 496 x 2 = 507,904 bytes, aligned to 32 as GX asks of a display copy's
// destination.
alignas(32) uint8_t gPlayXfb[512 * 496 * 2];

// A constructor cannot return failure, so a null ctx is the sign that some part could not be made.
// Members start null and the destructor releases only those that were created.
struct DrawnView {
    CA_SCamera* camera = nullptr;
    FB_SFrameBuffer* frameBuffer = nullptr;
    VM_SViewport* viewport = nullptr;
    RC_SRenderCtx* ctx = nullptr;
    RC_SRenderCtx* savedView = nullptr;

    explicit DrawnView(const float* at) {
        // GX comes up first with its command buffer, since the graphics modules below work on top
        // of it.
        GXInit(gPlayFifo, sizeof gPlayFifo);
        GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
        DS_vInitModule();
        PR_vInitModule();
        RC_vInitModule();
        MS_vInitModule();
        SD_vInitModule();
        TX_vInitModule();
        camera = CA_spCreateCamera();
        frameBuffer = FB_spCreateFrameBuffer();
        viewport = VM_spCreateViewport();
        if (!camera || !frameBuffer || !viewport) return;
        camera->fFieldOfView = 1.5707964f;
        // Works from fFieldOfView, so it has to follow the assignment above (pi / 2, which is 90
        // degrees).
        CA_vUpdateInternalFieldOfViewData(camera);
        float eye[3] = {at[0], at[1], at[2] - 10.0f};
        float target[3] = {at[0], at[1], at[2]};
        Camera_SetCameraPositionAndTarget(camera, eye, target);
        ctx = RC_spCreateRenderCtx(camera, frameBuffer, viewport);
        if (!ctx) return;
        // Saved only once the context exists, and the destructor restores only when ctx is set.
        // After an early return view 0 is therefore left untouched.
        savedView = gViewControllers[0].spRenderCtx;
        gViewControllers[0].spRenderCtx = ctx;
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx;
    }
    ~DrawnView() {
        // The context goes first because it was built from the camera, frame buffer and viewport
        // released below, and view 0 stops pointing at it before it is released.
        if (ctx) {
            gViewControllers[0].spRenderCtx = savedView;
            RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
            RC_vReleaseRenderCtx(ctx);
        }
        if (viewport) VM_vReleaseViewport(viewport);
        if (frameBuffer) FB_vReleaseFrameBuffer(frameBuffer);
        if (camera) CA_vReleaseCamera(camera);
        SD_vFreeOverflowBuffers();
        SD_vCloseModule();
    }

    // A new frame: a grey-blue sky cleared over the whole view, every display state sent again.
    void Begin() {
        GXSetNumChans(1);
        GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
        GXSetNumTexGens(0);
        GXSetCullMode(GX_CULL_NONE);
        GXSetColorUpdate(GX_TRUE);
        DS_vInitModule();
        // Marks every state except the surface as changed, so the flush at the end of Begin sends
        // them again whatever the previous frame left behind.
        gDisplayStates.uiStateChanges = ~0u & ~DS_CHANGED_SURFACE;
        RC_vPrepareRenderCtx(ctx);
        PR_vSetCurrentViewport(viewport->fX, viewport->fY, viewport->fWidth, viewport->fHeight);
        ctx->ClearColour[0] = 0.35f, ctx->ClearColour[1] = 0.45f, ctx->ClearColour[2] = 0.6f, ctx->ClearColour[3] = 1;
        RC_vClearRenderCtx(ctx, RC_CLEAR_DEPTH | RC_CLEAR_COLOUR);
        DS_vFlushStateChanges();
    }

    // Reads the picture back pixel by pixel from the embedded frame buffer, not from gPlayXfb, and
    // packs it as rows of RGB bytes.
    bool WritePng(const std::string& path) {
        GXSetDispCopySrc(0, 0, 512, 496);
        GXSetDispCopyDst(512, 496);
        // GX_FALSE keeps the copy from clearing the frame buffer; with a clear, the reads below
        // would find an empty picture.
        GXCopyDisp(gPlayXfb, GX_FALSE);
        // Waits until the graphics processor has finished all queued drawing, so the reads see the
        // complete frame.
        GXDrawDone();
        std::vector<uint8_t> rgb(512 * 496 * 3);
        for (uint32_t y = 0; y < 496; ++y)
            for (uint32_t x = 0; x < 512; ++x) {
                uint32_t c = 0;
                GXPeekARGB(uint16_t(x), uint16_t(y), &c);
                // Three bytes a pixel, row by row: x 1, y 2 starts at (2 x 512 + 1) x 3 = 3075.
                // The peeked colour has alpha in its top byte, which is dropped.
                uint8_t* d = &rgb[(size_t(y) * 512 + x) * 3];
                d[0] = uint8_t(c >> 16), d[1] = uint8_t(c >> 8), d[2] = uint8_t(c);
            }
        std::string error;
        if (PngWriteRgb(path, rgb.data(), 512, 496, &error)) return true;
        std::fprintf(stderr, "korvo-tool sfx play: %s\n", error.c_str());
        return false;
    }
};

// Creates one effect and prints one line of counts per frame. Exactly one of `drawn` and `view` is
// set, and `drawn` then serves as the switch for all the graphics work, including the texture
// groups and their clean-up.
int RunPlay(const std::vector<std::string>& files, const std::string& name, int frames, float dt, const float* at,
            const std::string& png) {
    std::vector<gcbload::LoadedChunk> chunks;
    // Unlike in RunList, the result does not affect the exit status; a definition that did not
    // arrive shows up when the name is looked up.
    gcbload::LoadFiles(files, &chunks);
    SH_vInitModule();
    Stream_InitModule();
    Resources_InitModule();
    Misc_InitModule(1);  // the random streams from a fixed seed, so a run repeats
    gg.mode = 6;
    std::unique_ptr<DrawnView> drawn;
    std::unique_ptr<PlayView> view;
    if (!png.empty()) {
        drawn = std::make_unique<DrawnView>(at);
        if (!drawn->ctx) {
            std::fprintf(stderr, "korvo-tool sfx play: no room for the view\n");
            Resources_CloseModule();
            Stream_CloseModule();
            return 1;
        }
        // The effect module's texture groups (reference 20000 and 20001) load through its table.
        TG_vInitModule();
    } else {
        view = std::make_unique<PlayView>(at);
    }
    SX_vInitModule();
    for (const gcbload::LoadedChunk& c : chunks) {
        if (c.id == FourCC("sfx ")) {
            if (TStreamData* record = gcbload::ChunkRecord(c)) Golf_DownloadSFXInstanceCallback(record);
        } else if (drawn && c.id == FourCC("txfg")) {
            // Texture groups are taken only when drawing, because TG_vInitModule has run only on
            // that path.
            if (TStreamData* record = gcbload::ChunkRecord(c)) TG_vStreamCallback(record);
        }
    }
    SX_vPostLoad();
    int status = 0;
    TUnion128 hashed{};
    // The tests run left to right: the length first, then the hash, and the lookup only with a
    // hash that was computed.
    if (name.size() > 24 || !SH_boComputeHashedStringFromString(&hashed, name.c_str()) ||
        !SFXHub_FindDefinition(&hashed)) {
        std::fprintf(stderr, "korvo-tool sfx play: no definition named \"%s\"\n", name.c_str());
        status = 1;
    } else {
        const float p[4] = {at[0], at[1], at[2], 1.0f};
        TSFXContainerS* container = nullptr;
        TSFXSequencer* s =
            SFXHub_CreateSFX_FromID(&hashed, SFX_NO_OWNER, p, nullptr, nullptr, nullptr, 0, 0, nullptr, &container);
        // Creation hands back a sequencer or a container, so it has failed only when both are
        // null.
        if (!s && !container) {
            std::fprintf(stderr, "korvo-tool sfx play: \"%s\" was not created\n", name.c_str());
            status = 1;
        }
        // Frames count from 1, and each is simulated before it is drawn and counted, so the first
        // line already shows one step. The defaults, 50 frames of 0.02 seconds, cover one second.
        for (int f = 1; status == 0 && f <= frames; ++f) {
            gg.frameTime = dt;
            SX_vSimulate();
            // Clears the view, so it must come before the effects draw; the PNG then holds the
            // last frame alone.
            if (drawn) drawn->Begin();
            SX_vDisplay();
            int sequences = 0, instances = 0;
            for (TSFXSequencer* q = gspFirstSequencer; q; q = q->spNext.get()) {
                ++sequences;
                for (int e = 0; e < q->sNumEvents; ++e) instances += q->Events[e].spEffect ? 1 : 0;
            }
            const int particles = FstPart_CountLiveParticles();
            std::printf("%d %d %d %d\n", f, sequences, instances, particles);
        }
        // With no frame run the picture is the cleared view.
        if (status == 0 && drawn) {
            if (frames == 0) drawn->Begin();
            if (!drawn->WritePng(png)) status = 1;
        }
    }
    // The effect module closes while its texture groups and view 0 still exist. Next go the
    // groups, then the view object, and the resource and stream modules last.
    SX_vCloseModule();
    if (drawn) {
        TG_vFreeAllTextureGroups();
        TG_vCloseModule();
    }
    drawn.reset();
    view.reset();
    Resources_CloseModule();
    Stream_CloseModule();
    return status;
}

// Exactly one subcommand is required, so once build and play are ruled out the call can only be
// list.
int RunSfx(int argc, char** argv) {
    CLI::App app{"Effect definitions"};
    app.require_subcommand(1);
    CLI::App* build = app.add_subcommand("build", "Write a data-stream file of effect definitions from their text form");
    std::string source, out;
    build->add_option("SOURCE", source, "text form (see docs/data-formats.md)")->required()->check(CLI::ExistingFile);
    build->add_option("OUT", out, "data-stream file to write (.gcb)")->required();
    CLI::App* list = app.add_subcommand("list", "Load data-stream files' effect definitions and print them");
    std::vector<std::string> files;
    list->add_option("FILE", files, "data-stream files (.gcb)")->required()->check(CLI::ExistingFile);
    list->footer(
        "Prints per definition, sorted by hashed name after post-load:\n"
        "  sfx \"NAME\" flags 0xXXXXXXXX duration D radius R group G channels N\n"
        "and per channel `  channel I type T start S flags 0xXXXXXXXX` or `  channel I dropped`, then\n"
        "`N definitions`. Exit 1 when a chunk was refused or a file did not load cleanly.");
    CLI::App* play = app.add_subcommand("play", "Create one effect from data-stream files and run it frame by frame");
    std::vector<std::string> playArgs;
    int frames = 50;
    float dt = 0.02f;
    std::vector<float> at = {0.0f, 0.0f, 0.0f};
    play->add_option("--frames", frames, "frames to run")->check(CLI::Range(0, 100000))->capture_default_str();
    play->add_option("--dt", dt, "frame time in seconds")->check(CLI::Range(0.0f, 10.0f))->capture_default_str();
    play->add_option("--at", at, "the point the effect is created at (X,Y,Z)")->delimiter(',')->expected(3);
    std::string png;
    play->add_option("--png", png, "draw every frame and write the last one to this PNG (512 x 496)");
    // Takes at least two values with no upper limit. The last is a name and not a file, so the
    // existing-file check used by the other subcommands cannot apply here, and the files are
    // tested by hand below.
    play->add_option("ARGS", playArgs, "data-stream files (.gcb), then the definition's NAME")->required()->expected(2, -1);
    play->footer(
        "View 0 looks at the point from 10 yards along -z; the random streams start from seed 1. Prints `F S I P` per frame: the frame (from 1), running\n"
        "sequences, live effect instances and live particles. With --png each frame is drawn (the files' texture\n"
        "groups loaded as the effect module asks for them) and the last is written. Exit 1 when NAME is unknown\n"
        "or was not created, or the PNG cannot be written.");
    app.failure_message(CLI::FailureMessage::help);
    CLI11_PARSE(app, argc, argv);
    if (build->parsed()) return RunBuild(source, out);
    if (play->parsed()) {
        // Copied before pop_back destroys the last element. From `a.gcb b.gcb smoke` this leaves
        // the name "smoke" and two files.
        const std::string name = playArgs.back();
        playArgs.pop_back();
        for (const std::string& f : playArgs)
            if (!std::ifstream(f)) {
                std::fprintf(stderr, "korvo-tool sfx play: cannot read %s\n", f.c_str());
                return 1;
            }
        return RunPlay(playArgs, name, frames, dt, at.data(), png);
    }
    return RunList(files);
}

// RunSfx is not called by name in this code; its address is handed on through this namespace-scope
// object.
const SubcommandRegistration kRegistration{"sfx", "effect definitions: build, list, play", &RunSfx};

}  // namespace
