#include "platform/host/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include "platform/base/Diag.h"
#include "platform/host/ControlsCard.h"
#include "platform/host/Png.h"
#include "platform/host/Scale.h"
#include "platform/host/Ycbcr.h"

namespace {

// A picture handed to the window: packed RGB, or Y'CbCr 4:2:2 pairs (rows of whole pairs, no gaps) that the
// window's thread converts as it draws.
struct Picture {
    std::vector<uint8_t> bytes;
    uint32_t w = 0, h = 0;
    bool ycbcr = false;

    uint32_t RowBytes() const { return ycbcr ? ((w + 1) & ~1u) * 2 : w * 3; }
    // The picture as packed RGB.
    std::vector<uint8_t> Rgb() const {
        if (!ycbcr) return bytes;
        std::vector<uint8_t> rgb(size_t(w) * h * 3);
        Ycbcr_PictureToRgb(bytes.data(), w, h, RowBytes(), rgb.data());
        return rgb;
    }
};

struct WindowState {
    std::mutex m;
    std::condition_variable cv;
    std::thread thread;
    bool started = false;  // the thread has finished opening (ok tells how)
    bool ok = false;
    bool stop = false;
    bool fresh = false;  // a picture arrived since the last present
    Picture incoming;
    // The latest picture the window drew, for screenshots and for drawing again after the renderer is
    // made again. Only the window's thread changes it (under the lock); the buffers of the three
    // pictures are passed round, never copied.
    Picture shown;
    void (*onClose)() = nullptr;
    std::atomic<bool> open{false};
    std::atomic<float> aspect{kWindowAspect4x3};
    bool startFullscreen = false;
    bool showRate = false;
    HostInput* input = nullptr;
    // Requests to the window's thread, each answered by bumping `done` under the lock.
    int wantFullscreen = -1;  // -1: no request
    bool wantCapture = false;
    std::vector<uint8_t> capture;
    int captureW = 0, captureH = 0;
    uint64_t done = 0;
    std::atomic<bool> fullscreen{false};
    std::atomic<uint64_t> presented{0};
};

// Never destroyed: a retrace may still hand over a picture while the program exits.
WindowState& W() {
    static WindowState& s = *new WindowState;
    return s;
}

bool IsDir(const std::string& p) {
    struct stat st;
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string PicturesFolder() {
    if (const char* x = getenv("XDG_PICTURES_DIR"); x && IsDir(x)) return x;
    if (const char* home = getenv("HOME"); home && *home) {
        std::string p = std::string(home) + "/Pictures";
        if (IsDir(p)) return p;
    }
    return ".";
}

void ApplyFullscreen(SDL_Window* win, bool on) {
    if (SDL_SetWindowFullscreen(win, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Diag_Printf("window: cannot %s fullscreen (%s)", on ? "enter" : "leave", SDL_GetError());
    W().fullscreen = (SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// Tells the input source where the picture lies, in window coordinates.
void UpdatePicture(SDL_Window* win) {
    WindowState& s = W();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(win, &ww, &wh);
    std::lock_guard<std::mutex> lk(s.m);
    if (s.input) s.input->SetPicture(Window_FitPicture(ww, wh, s.aspect));
}

// A window destroyed from outside (another client's XDestroyWindow, as a window tool's "close" does) is a
// close, not a fault: the X library's default answer to the errors that follow (requests on a window that
// is gone) prints them and exits the process from the window's thread while the game runs, so the saves
// could be cut short. Its DestroyNotify marks the window gone, and an error handler takes the errors about
// that window (the ones that arrive before the notice too); other errors go to the handler it replaced.
// The X library is the one SDL loaded; nothing is linked against it.
struct XWindowGuard {
    static inline std::atomic<unsigned long> window{0};  // our X window; 0 when not on X
    static inline std::atomic<bool> gone{false};
    static inline XErrorHandler previous = nullptr;

    static int OnError(Display* display, XErrorEvent* e) {
        const unsigned long ours = window;
        if (ours != 0 && e->resourceid == ours) {
            if (!gone.exchange(true)) Diag_Verbose("window: destroyed from outside (X error %d)", e->error_code);
            return 0;
        }
        return previous ? previous(display, e) : 0;
    }

    static void Install(SDL_Window* win) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return;
        void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (x11 == nullptr) return;
        using SetHandler = XErrorHandler (*)(XErrorHandler);
        auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"));
        if (set == nullptr) return;
        window = info.info.x11.window;
        previous = set(&OnError);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }

    // True for the notice that our window was destroyed.
    static bool IsDestroyNotice(const SDL_Event& ev) {
        if (ev.type != SDL_SYSWMEVENT || ev.syswm.msg == nullptr || ev.syswm.msg->subsystem != SDL_SYSWM_X11)
            return false;
        const XEvent& x = ev.syswm.msg->msg.x11.event;
        return x.type == DestroyNotify && window != 0 && x.xdestroywindow.window == window;
    }
};

// The controls card (F1) and the note that names F1, drawn over the picture's top-left corner: textures
// made again when the picture's size changes or the renderer is made again.
struct CardLayer {
    bool show = false;
    std::chrono::steady_clock::time_point noteUntil;
    bool noteStarted = false;  // the start note's time runs from the first picture
    SDL_Texture* card = nullptr;
    SDL_Texture* note = nullptr;
    SDL_Texture* swing = nullptr;
    int cardW = 0, cardH = 0, noteW = 0, noteH = 0, swingW = 0, swingH = 0;
    int pixels = 0;  // the font's height the textures were made for
    bool noFont = false;

    void Drop() {
        if (card) SDL_DestroyTexture(card);
        if (note) SDL_DestroyTexture(note);
        if (swing) SDL_DestroyTexture(swing);
        card = note = swing = nullptr;
        pixels = 0;
    }

    static SDL_Texture* Make(SDL_Renderer* ren, const std::vector<std::string>& lines, int pixels, int* w,
                             int* h) {
        std::vector<uint8_t> rgba;
        if (!ControlsCard_Draw(lines, pixels, &rgba, w, h)) return nullptr;
        SDL_Texture* t = SDL_CreateTexture(ren, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, *w, *h);
        if (!t) return nullptr;
        SDL_UpdateTexture(t, nullptr, rgba.data(), *w * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        return t;
    }

    // swingNote: the golfer can swing and the player has not tried yet.
    void Draw(SDL_Renderer* ren, const HostPictureRect& r, bool swingNote) {
        const auto now = std::chrono::steady_clock::now();
        if (!noteStarted) {
            noteStarted = true;
            noteUntil = now + std::chrono::milliseconds(int64_t(kControlsCardNoteSeconds * 1000.0));
        }
        const bool noting = !show && now < noteUntil;
        swingNote = swingNote && !show && !noting;
        if ((!show && !noting && !swingNote) || noFont || r.w <= 0 || r.h <= 0) return;
        const int px = std::clamp(r.h / 26, 10, 32);
        if (px != pixels) {
            Drop();
            pixels = px;
            card = Make(ren, ControlsCard_Lines(), px, &cardW, &cardH);
            note = Make(ren, {ControlsCard_Note()}, px, &noteW, &noteH);
            swing = Make(ren, {ControlsCard_SwingNote()}, px, &swingW, &swingH);
            noFont = card == nullptr || note == nullptr || swing == nullptr;
            if (noFont) return;
        }
        SDL_Texture* t = show ? card : swingNote ? swing : note;
        int w = show ? cardW : swingNote ? swingW : noteW, h = show ? cardH : swingNote ? swingH : noteH;
        // Inside the picture, shrunk to fit it when it is narrow.
        const int margin = std::max(2, r.h / 40);
        const int room = r.w - 2 * margin;
        if (w > room && room > 0) {
            h = int(int64_t(h) * room / w);
            w = room;
        }
        // The card and the start note stand at the top left; the swing note stands centred just above the
        // round's bottom panels (they take the lowest quarter), so it hides neither the top panels (player,
        // score, wind) nor a lesson's instruction panel.
        SDL_Rect dst{r.x + margin, r.y + margin, w, h};
        if (t == swing) dst = {r.x + (r.w - w) / 2, r.y + r.h * 3 / 4 - margin - h, w, h};
        SDL_RenderCopy(ren, t, nullptr, &dst);
    }
};

// How the window's texture holds a picture: 4 bytes a pixel in a format of the renderer's own, so that
// neither SDL nor the driver converts it again, else packed RGB.
struct TextureFormat {
    Uint32 format = SDL_PIXELFORMAT_RGB24;
    bool fourBytes = false;
    bool rgbOrder = false;  // bytes R, G, B, x in memory (else B, G, R, x)
};

TextureFormat PickFormat(SDL_Window* win, SDL_Renderer* ren) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(ren, &info) != 0) return {};
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    const Uint32 bgr[2] = {SDL_PIXELFORMAT_XRGB8888, SDL_PIXELFORMAT_ARGB8888};
    const Uint32 rgb[2] = {SDL_PIXELFORMAT_XBGR8888, SDL_PIXELFORMAT_ABGR8888};
#else
    const Uint32 bgr[2] = {SDL_PIXELFORMAT_BGRX8888, SDL_PIXELFORMAT_BGRA8888};
    const Uint32 rgb[2] = {SDL_PIXELFORMAT_RGBX8888, SDL_PIXELFORMAT_RGBA8888};
#endif
    const auto usable = [&](Uint32 f) -> TextureFormat {
        bool offered = false;
        for (Uint32 i = 0; i < info.num_texture_formats; ++i) offered = offered || info.texture_formats[i] == f;
        if (!offered) return {};
        if (f == bgr[0] || f == bgr[1]) return {f, true, false};
        if (f == rgb[0] || f == rgb[1]) return {f, true, true};
        return {};
    };
    // The window's own format first (the software renderer then copies rows as they are), then the
    // renderer's formats in its order.
    if (TextureFormat t = usable(SDL_GetWindowPixelFormat(win)); t.fourBytes) return t;
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
        if (TextureFormat t = usable(info.texture_formats[i]); t.fourBytes) return t;
    return {};
}

// Writes the picture into the locked texture's pixels (rows `pitch` bytes apart) in the texture's format.
void FillTexture(const Picture& p, const TextureFormat& f, uint8_t* px, int pitch) {
    if (p.ycbcr && f.fourBytes) {
        Ycbcr_PictureToRgbx(p.bytes.data(), p.w, p.h, p.RowBytes(), px, uint32_t(pitch), f.rgbOrder);
        return;
    }
    for (uint32_t y = 0; y < p.h; ++y) {
        const uint8_t* in = p.bytes.data() + size_t(y) * p.RowBytes();
        uint8_t* out = px + size_t(y) * pitch;
        if (p.ycbcr) {
            Ycbcr_PictureToRgb(in, p.w, 1, p.RowBytes(), out);
        } else if (!f.fourBytes) {
            std::memcpy(out, in, size_t(p.w) * 3);
        } else {
            for (uint32_t x = 0; x < p.w; ++x, in += 3, out += 4) {
                out[0] = f.rgbOrder ? in[0] : in[2], out[1] = in[1], out[2] = f.rgbOrder ? in[2] : in[0];
                out[3] = 255;
            }
        }
    }
}

// The picture's texture. With SDL's software renderer the window's thread scales the picture itself
// (ScaleLinear4, in one pass a row where SDL's own linear scaling costs about twice as much) into a
// texture of the size it is shown at, which the renderer then copies as it is; other renderers scale
// the picture's own texture as they draw.
struct PictureTexture {
    TextureFormat format;
    bool scaleHere = false;
    SDL_Texture* tex = nullptr;
    int texW = 0, texH = 0;
    std::vector<uint8_t> own;  // scaleHere: the picture at its own size, in the texture's format
    uint32_t w = 0, h = 0;     // the picture's own size (0: none yet)
    bool stale = false;        // scaleHere: `own` changed since it was last scaled

    void Drop() {
        if (tex) SDL_DestroyTexture(tex);
        tex = nullptr;
        texW = texH = 0;
        stale = true;
    }
    // For a new renderer (the picture is put in again after this).
    void Renew(SDL_Window* win, SDL_Renderer* ren) {
        Drop();
        format = PickFormat(win, ren);
        SDL_RendererInfo info{};
        scaleHere = format.fourBytes && SDL_GetRendererInfo(ren, &info) == 0 && info.name &&
                    std::strcmp(info.name, "software") == 0;
    }
    // A texture of texW x texH; false when it cannot be made.
    bool Sized(SDL_Renderer* ren, int tw, int th) {
        if (tex && texW == tw && texH == th) return true;
        Drop();
        tex = SDL_CreateTexture(ren, format.format, SDL_TEXTUREACCESS_STREAMING, tw, th);
        if (!tex) {
            Diag_Printf("window: cannot make a %d x %d picture (%s)", tw, th, SDL_GetError());
            return false;
        }
        texW = tw, texH = th;
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);  // the picture is opaque
        return true;
    }
    void Put(SDL_Renderer* ren, const Picture& p) {
        w = p.w, h = p.h;
        if (scaleHere) {
            own.resize(size_t(p.w) * p.h * 4);
            FillTexture(p, format, own.data(), int(p.w * 4));
            stale = true;
            return;
        }
        void* px = nullptr;
        int pitch = 0;
        if (!Sized(ren, int(p.w), int(p.h))) {
            w = h = 0;
            return;
        }
        if (SDL_LockTexture(tex, nullptr, &px, &pitch) == 0) {
            FillTexture(p, format, static_cast<uint8_t*>(px), pitch);
            SDL_UnlockTexture(tex);
        }
    }
    // Draws the picture into DST; false when there is none.
    bool Draw(SDL_Renderer* ren, const SDL_Rect& dst) {
        if (w == 0 || dst.w <= 0 || dst.h <= 0) return false;
        if (scaleHere) {
            if (!Sized(ren, dst.w, dst.h)) return false;
            void* px = nullptr;
            int pitch = 0;
            if (stale && SDL_LockTexture(tex, nullptr, &px, &pitch) == 0) {
                ScaleLinear4(own.data(), w, h, w * 4, static_cast<uint8_t*>(px), uint32_t(dst.w), uint32_t(dst.h),
                             uint32_t(pitch));
                SDL_UnlockTexture(tex);
                stale = false;
            }
        }
        return tex && SDL_RenderCopy(ren, tex, nullptr, &dst) == 0;
    }
};

// Whether the renderer draws through a GL driver that rasterises on the processor (Mesa's llvmpipe,
// softpipe or swrast, as on an X server without a graphics card).
bool GlOnProcessor(SDL_Renderer* ren) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(ren, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned kGlRenderer = 0x1F01;
    const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strstr(name, soft)) return true;
    return false;
}

// The window's renderer: the first SDL offers, unless that is GL drawn on the processor. There SDL's
// own software renderer does less work a field (it scales the picture in one pass, where the GL driver
// clears, samples and reads back the whole window through threads of its own), and the window's
// pixels go to the X server through shared memory rather than through a GL texture.
SDL_Renderer* MakeRenderer(SDL_Window* win) {
    static bool glOnProcessor = false;  // found once; later renderers (after fullscreen) skip the try
    SDL_Renderer* ren = glOnProcessor ? nullptr : SDL_CreateRenderer(win, -1, 0);
    if (ren && GlOnProcessor(ren)) {
        Diag_Verbose("window: the GL driver draws on the processor; SDL's software renderer draws instead");
        SDL_DestroyRenderer(ren);
        ren = nullptr;
        glOnProcessor = true;
    }
    if (glOnProcessor) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!ren) ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    if (ren) SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
    return ren;
}

void Run(std::string title, int width, int height) {
    WindowState& s = W();
    SDL_Window* win = nullptr;
    SDL_Renderer* ren = nullptr;
    PictureTexture picture;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Losing focus neither pauses the game nor leaves fullscreen.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // The title names the key of the controls card, for as long as the window is open.
    title += " - F1: keys and mouse";
    if (ok) {
        uint32_t flags = SDL_WINDOW_RESIZABLE;
        if (s.startFullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        win = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                               flags);
        if (win) ren = MakeRenderer(win);
        ok = ren != nullptr;
    }
    if (!ok) {
        Diag_Printf("window: cannot open (%s)", SDL_GetError());
        if (win) SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    } else {
        // Gamepads are optional: without them the keyboard and mouse still play.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            Diag_Verbose("window: no gamepads (%s)", SDL_GetError());
        s.fullscreen = (SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(ren, &info);
        Diag_Verbose("window: %s renderer", info.name ? info.name : "?");
        SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
        SDL_RenderClear(ren);
        SDL_RenderPresent(ren);
        UpdatePicture(win);
        XWindowGuard::Install(win);
        s.open = true;
    }
    {
        std::lock_guard<std::mutex> lk(s.m);
        s.started = true;
        s.ok = ok;
    }
    s.cv.notify_all();
    if (!ok) return;

    bool closed = false;
    Picture frame;  // the picture that arrived last, until it is drawn
    picture.Renew(win, ren);
    auto rateStart = std::chrono::steady_clock::now();
    uint64_t rateCount = 0;
    HostInput* lastInput = nullptr;
    float lastAspect = s.aspect;
    CardLayer cards;
    for (;;) {
        bool draw = false, upload = false, capture = false, renew = false;
        int fullscreen = -1;
        HostInput* input = nullptr;
        {
            std::unique_lock<std::mutex> lk(s.m);
            s.cv.wait_for(lk, std::chrono::milliseconds(5),
                          [&] { return s.stop || s.fresh || s.wantCapture || s.wantFullscreen >= 0; });
            if (s.stop) break;
            if (s.fresh) {
                std::swap(frame, s.incoming);
                s.fresh = false;
                draw = upload = true;
            }
            capture = s.wantCapture;
            fullscreen = s.wantFullscreen;
            s.wantFullscreen = -1;
            input = s.input;
        }
        if (fullscreen >= 0 && !XWindowGuard::gone) {
            ApplyFullscreen(win, fullscreen != 0);
            renew = true;
        }
        // A new input source learns where the picture is; a new aspect ratio moves the picture.
        if (input != lastInput || s.aspect != lastAspect) {
            lastInput = input;
            draw = draw || s.aspect != lastAspect;
            lastAspect = s.aspect;
            UpdatePicture(win);
        }
        bool screenshot = false;
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (XWindowGuard::IsDestroyNotice(ev)) {
                if (!XWindowGuard::gone.exchange(true)) Diag_Verbose("window: destroyed from outside");
                continue;
            }
            if (ev.type == SDL_QUIT && !closed) {
                closed = true;
                void (*handler)() = nullptr;
                {
                    std::lock_guard<std::mutex> lk(s.m);
                    handler = s.onClose;
                }
                if (handler) handler();
                continue;
            }
            if (ev.type == SDL_WINDOWEVENT) {
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdatePicture(win);
                if (picture.w != 0) draw = true;  // exposed or resized: show it again
                if (input && ev.window.event == SDL_WINDOWEVENT_LEAVE) input->HandleEvent(ev);
                continue;
            }
            if (ev.type == SDL_KEYDOWN && !ev.key.repeat) {
                const SDL_Keycode k = ev.key.keysym.sym;
                if (k == SDLK_F11 || (k == SDLK_RETURN && (ev.key.keysym.mod & KMOD_ALT))) {
                    ApplyFullscreen(win, !s.fullscreen);
                    renew = true;
                    if (k == SDLK_F11) continue;
                }
                if (k == SDLK_F12) {
                    screenshot = true;
                    continue;
                }
                if (k == SDLK_F1) {
                    cards.show = !cards.show;
                    cards.noteStarted = true;  // found: the note has done its work
                    cards.noteUntil = std::chrono::steady_clock::now();
                    if (picture.w != 0) draw = true;  // show it now
                    continue;
                }
            }
            if (input) input->HandleEvent(ev);
        }
        if (input) input->Pump();
        // A window that went away was closed: the game ends as it does on a close, and nothing more is
        // drawn into it.
        if (XWindowGuard::gone) {
            s.open = false;
            if (!closed) {
                closed = true;
                void (*handler)() = nullptr;
                {
                    std::lock_guard<std::mutex> lk(s.m);
                    handler = s.onClose;
                }
                if (handler) handler();
            }
            if (capture || fullscreen >= 0) {  // answered, with nothing read back
                {
                    std::lock_guard<std::mutex> lk(s.m);
                    if (capture) {
                        s.capture.clear();
                        s.captureW = s.captureH = 0;
                        s.wantCapture = false;
                    }
                    ++s.done;
                }
                s.cv.notify_all();
            }
            continue;
        }
        // After a switch to or from fullscreen the renderer is made again: it learns the new size from
        // the window's resize event, which a desktop without a window manager may never send.
        if (renew) {
            picture.Drop();
            cards.Drop();
            SDL_DestroyRenderer(ren);
            ren = MakeRenderer(win);
            if (!ren) {
                Diag_Printf("window: cannot draw after the switch (%s)", SDL_GetError());
                break;
            }
            picture.Renew(win, ren);
            UpdatePicture(win);
            draw = picture.w != 0;
        }
        // The picture goes straight into the texture in the texture's own format; a new renderer gets
        // the shown picture again.
        const Picture* put = upload && frame.w != 0 ? &frame : renew && s.shown.w != 0 ? &s.shown : nullptr;
        if (put) {
            picture.Put(ren, *put);
            if (put == &frame) {
                std::lock_guard<std::mutex> lk(s.m);
                std::swap(s.shown, frame);
            }
        }
        if (draw || capture || renew) {
            int ow = 0, oh = 0;
            SDL_GetRendererOutputSize(ren, &ow, &oh);
            const HostPictureRect r = Window_FitPicture(ow, oh, s.aspect);
            const SDL_Rect dst{r.x, r.y, r.w, r.h};
            // The whole output, even before the renderer has seen the window's resize event.
            SDL_RenderSetViewport(ren, nullptr);
            // The bars beside or above the picture are black; a picture that fills the output needs no
            // clearing first.
            if (!(picture.w != 0 && r.x == 0 && r.y == 0 && r.w == ow && r.h == oh)) SDL_RenderClear(ren);
            const bool drawn = picture.Draw(ren, dst);
            // The controls of the input source, when there is one, over a picture of the game.
            if (input && drawn) cards.Draw(ren, r, InputSource_SwingReady(0) && !input->SwingTried());
            if (capture) {
                std::vector<uint8_t> px(size_t(ow) * oh * 3);
                if (SDL_RenderReadPixels(ren, nullptr, SDL_PIXELFORMAT_RGB24, px.data(), ow * 3) != 0) {
                    Diag_Printf("window: cannot read the window back (%s)", SDL_GetError());
                    px.clear();
                }
                std::lock_guard<std::mutex> lk(s.m);
                s.capture.swap(px);
                s.captureW = ow, s.captureH = oh;
                s.wantCapture = false;
            }
            SDL_RenderPresent(ren);
            if (draw && drawn) {
                ++s.presented;
                ++rateCount;
            }
        }
        if (fullscreen >= 0 || capture) {
            {
                std::lock_guard<std::mutex> lk(s.m);
                ++s.done;
            }
            s.cv.notify_all();
        }
        if (screenshot) Window_Screenshot();
        if (s.showRate) {
            const auto now = std::chrono::steady_clock::now();
            const double secs = std::chrono::duration<double>(now - rateStart).count();
            if (secs >= 1.0) {
                char t[256];
                snprintf(t, sizeof t, "%s (%.1f fields a second)", title.c_str(), double(rateCount) / secs);
                SDL_SetWindowTitle(win, t);
                rateStart = now;
                rateCount = 0;
            }
        }
    }
    s.open = false;
    cards.Drop();
    picture.Drop();
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
    {
        std::lock_guard<std::mutex> lk(s.m);
        s.input = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_VIDEO);
}

// Sends a request to the window's thread and waits until it has been answered.
void Request(std::unique_lock<std::mutex>& lk) {
    WindowState& s = W();
    const uint64_t target = s.done + 1;
    s.cv.notify_all();
    s.cv.wait_for(lk, std::chrono::seconds(5), [&] { return s.done >= target || !s.open; });
}

}  // namespace

HostPictureRect Window_FitPicture(int winW, int winH, float aspect) {
    HostPictureRect r;
    if (winW <= 0 || winH <= 0 || !(aspect > 0.0f)) return r;
    if (double(winW) >= double(winH) * aspect) {
        r.h = winH;
        r.w = int(std::lround(double(winH) * aspect));
        if (r.w > winW) r.w = winW;
    } else {
        r.w = winW;
        r.h = int(std::lround(double(winW) / aspect));
        if (r.h > winH) r.h = winH;
    }
    r.x = (winW - r.w) / 2;
    r.y = (winH - r.h) / 2;
    return r;
}

void Window_SetAspect(float aspect) {
    WindowState& s = W();
    s.aspect = aspect > 0.0f ? aspect : kWindowAspect4x3;
}

void Window_SetStartFullscreen(bool on) {
    std::lock_guard<std::mutex> lk(W().m);
    W().startFullscreen = on;
}

void Window_SetShowRate(bool on) {
    std::lock_guard<std::mutex> lk(W().m);
    W().showRate = on;
}

void Window_SetInput(HostInput* input) {
    std::lock_guard<std::mutex> lk(W().m);
    W().input = input;
}

bool Window_Open(const char* title, int width, int height) {
    WindowState& s = W();
    std::unique_lock<std::mutex> lk(s.m);
    if (s.thread.joinable()) return s.ok;
    s.started = s.ok = s.stop = s.fresh = false;
    s.thread = std::thread(Run, std::string(title ? title : ""), width, height);
    s.cv.wait(lk, [&] { return s.started; });
    if (!s.ok) {
        lk.unlock();
        s.thread.join();
        return false;
    }
    return true;
}

bool Window_IsOpen() {
    return W().open;
}

void Window_Show(const uint8_t* rgb, uint32_t w, uint32_t h) {
    WindowState& s = W();
    if (!s.open || !rgb || w == 0 || h == 0) return;
    {
        std::lock_guard<std::mutex> lk(s.m);
        Picture& p = s.incoming;
        p.bytes.assign(rgb, rgb + size_t(w) * h * 3);
        p.w = w, p.h = h, p.ycbcr = false;
        s.fresh = true;
    }
    s.cv.notify_all();
}

void Window_ShowYcbcr(const uint8_t* src, uint32_t w, uint32_t h, uint32_t strideBytes) {
    WindowState& s = W();
    if (!s.open || !src || w == 0 || h == 0) return;
    {
        std::lock_guard<std::mutex> lk(s.m);
        Picture& p = s.incoming;
        p.w = w, p.h = h, p.ycbcr = true;
        const uint32_t row = p.RowBytes();
        p.bytes.resize(size_t(row) * h);
        if (row == strideBytes)
            std::memcpy(p.bytes.data(), src, p.bytes.size());
        else
            for (uint32_t y = 0; y < h; ++y) std::memcpy(&p.bytes[size_t(y) * row], src + size_t(y) * strideBytes, row);
        s.fresh = true;
    }
    s.cv.notify_all();
}

void Window_SetCloseHandler(void (*handler)()) {
    std::lock_guard<std::mutex> lk(W().m);
    W().onClose = handler;
}

void Window_Close() {
    WindowState& s = W();
    {
        std::lock_guard<std::mutex> lk(s.m);
        if (!s.thread.joinable()) return;
        s.stop = true;
    }
    s.cv.notify_all();
    if (s.thread.get_id() == std::this_thread::get_id()) {
        s.thread.detach();  // from the close handler: it ends by itself
        return;
    }
    s.thread.join();
}

void Window_SetFullscreen(bool on) {
    WindowState& s = W();
    std::unique_lock<std::mutex> lk(s.m);
    if (!s.open) return;
    s.wantFullscreen = on ? 1 : 0;
    if (s.thread.get_id() == std::this_thread::get_id()) return;
    Request(lk);
}

bool Window_IsFullscreen() {
    return W().fullscreen;
}

uint64_t Window_PresentedCount() {
    return W().presented;
}

std::string Window_Screenshot() {
    WindowState& s = W();
    std::vector<uint8_t> rgb;
    uint32_t w, h;
    {
        std::lock_guard<std::mutex> lk(s.m);
        rgb = s.shown.Rgb();
        w = s.shown.w, h = s.shown.h;
    }
    if (w == 0 || h == 0) {
        Diag_Printf("screenshot: nothing is shown yet");
        return "";
    }
    const std::string folder = PicturesFolder();
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string path;
    for (int n = 0; n < 1000; ++n) {
        path = folder;
        path += "/korvo-";
        path += stamp;
        if (n != 0) {
            path += '-';
            path += std::to_string(n);
        }
        path += ".png";
        struct stat st;
        if (stat(path.c_str(), &st) != 0) break;
    }
    std::string error;
    if (!PngWriteRgb(path, rgb.data(), w, h, &error)) {
        Diag_Printf("screenshot: cannot write %s (%s)", path.c_str(), error.c_str());
        return "";
    }
    Diag_Printf("screenshot written to %s", path.c_str());
    return path;
}

bool Window_Capture(std::vector<uint8_t>* rgb, int* w, int* h) {
    WindowState& s = W();
    std::unique_lock<std::mutex> lk(s.m);
    if (!s.open || s.thread.get_id() == std::this_thread::get_id()) return false;
    s.wantCapture = true;
    Request(lk);
    if (s.wantCapture || s.capture.empty()) return false;
    *rgb = std::move(s.capture);
    s.capture.clear();
    *w = s.captureW;
    *h = s.captureH;
    return true;
}
