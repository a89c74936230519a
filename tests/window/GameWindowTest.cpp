// korvo itself in its window on an X server of the test's own: synthetic X mouse and key events (the X
// server's test extension) click through the title, walk the main menu to play now and accept the quick
// play options into the round, where F12 writes a screenshot into the build folder
// (window-shots/, not committed), and the person's tee shot is struck by a mouse swing in the default
// swing style. The steps wait on the "screen SIGN open" lines of the game's log, since
// a window keeps real time and a build with sanitizers is slow.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "platform/host/Png.h"
#include "tests/window/XServer.h"
#include "tools/writers/SampleDisc.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The few X calls the test makes, looked up at run time: the test extension's library ships without
// headers on a plain system, and the program is not linked against X.
struct XCalls {
    void* x11 = nullptr;
    void* xtst = nullptr;
    Display* (*open)(const char*) = nullptr;
    int (*close)(Display*) = nullptr;
    int (*flush)(Display*) = nullptr;
    Window (*root)(Display*) = nullptr;
    Status (*queryTree)(Display*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
    Status (*attributes)(Display*, Window, XWindowAttributes*) = nullptr;
    int (*free)(void*) = nullptr;
    KeyCode (*keycode)(Display*, KeySym) = nullptr;
    int (*fakeKey)(Display*, unsigned int, Bool, unsigned long) = nullptr;
    int (*fakeButton)(Display*, unsigned int, Bool, unsigned long) = nullptr;
    int (*fakeMotion)(Display*, int, int, int, unsigned long) = nullptr;
    int (*destroy)(Display*, Window) = nullptr;

    bool Load() {
        x11 = dlopen("libX11.so.6", RTLD_NOW);
        xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (x11 == nullptr || xtst == nullptr) return false;
        auto get = [](void* lib, const char* name, auto& fn) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            return fn != nullptr;
        };
        return get(x11, "XOpenDisplay", open) && get(x11, "XCloseDisplay", close) &&
               get(x11, "XFlush", flush) && get(x11, "XDefaultRootWindow", root) &&
               get(x11, "XQueryTree", queryTree) && get(x11, "XGetWindowAttributes", attributes) &&
               get(x11, "XFree", free) && get(x11, "XKeysymToKeycode", keycode) &&
               get(xtst, "XTestFakeKeyEvent", fakeKey) && get(xtst, "XTestFakeButtonEvent", fakeButton) &&
               get(xtst, "XTestFakeMotionEvent", fakeMotion) && get(x11, "XDestroyWindow", destroy);
    }
};

// How long a key or button is held: long enough for a field of a slow (sanitized) build to see it, short
// of the menus' auto-repeat (0.65 s).
constexpr auto kHold = 400ms;

class GameWindow : public testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<windowtest::XServer>();
        if (!server_->ok()) GTEST_SKIP() << "no X server: Xvfb is not installed or could not start";
        if (!x_.Load()) GTEST_SKIP() << "the X libraries or their test extension (libXtst) are missing";
        dir_ = fs::temp_directory_path() / ("korvo_gamewindow_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        std::string error;
        ASSERT_TRUE(
            SampleDisc_Build(std::string(KORVO_SOURCE_DIR) + "/data", (dir_ / "disc").string(), &error))
            << error;
        // A settings file, so the title leads to the main menu.
        const std::string tool = std::string(KORVO_BINARY_DIR) + "/korvo-tool save run " +
                                 (dir_ / "save").string() + " 10004 --answers 0 > " +
                                 (dir_ / "tool.txt").string() + " 2>&1";
        ASSERT_EQ(std::system(tool.c_str()), 0);
        display_ = x_.open(nullptr);
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (display_ != nullptr) x_.close(display_);
        server_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    void StartGame(const fs::path& shots) {
        pid_ = fork();
        if (pid_ == 0) {
            setenv("SDL_RENDER_DRIVER", "software", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("XDG_PICTURES_DIR", shots.c_str(), 1);
            setenv("KORVO_DEMO_IDLE_SECONDS", "1000", 1);
            const std::string log = (dir_ / "log.txt").string();
            FILE* f = freopen(log.c_str(), "w", stderr);
            (void)f;
            const std::string korvo = std::string(KORVO_BINARY_DIR) + "/korvo";
            const std::string disc = (dir_ / "disc").string(), save = (dir_ / "save").string();
            execl(korvo.c_str(), korvo.c_str(), "--disc", disc.c_str(), "--save", save.c_str(), "--verbose",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid_, 0);
    }
    std::string Log() const {
        std::ifstream in(dir_ / "log.txt");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Waits (at most LIMIT) until the log holds TEXT after position FROM; its position, or npos.
    size_t WaitFor(const std::string& text, size_t from, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            const std::string log = Log();
            if (const size_t at = log.find(text, from); at != std::string::npos) return at;
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return std::string::npos;
            }
            std::this_thread::sleep_for(100ms);
        }
        return std::string::npos;
    }
    // The game's window: the first mapped top-level window of the screen, and where it lies.
    bool FindWindow(int* x, int* y, int* w, int* h, Window* id = nullptr) {
        Window rootReturn, parent, *children = nullptr;
        unsigned int count = 0;
        if (x_.queryTree(display_, x_.root(display_), &rootReturn, &parent, &children, &count) == 0)
            return false;
        bool found = false;
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes a{};
            if (x_.attributes(display_, children[i], &a) == 0 || a.map_state != IsViewable || a.width < 100)
                continue;
            *x = a.x, *y = a.y, *w = a.width, *h = a.height;
            if (id != nullptr) *id = children[i];
            found = true;
        }
        if (children != nullptr) x_.free(children);
        return found;
    }
    void Key(KeySym key) {
        const unsigned int code = x_.keycode(display_, key);
        x_.fakeKey(display_, code, True, 0);
        x_.flush(display_);
        std::this_thread::sleep_for(kHold);
        x_.fakeKey(display_, code, False, 0);
        x_.flush(display_);
        std::this_thread::sleep_for(400ms);
    }
    // The mouse moved by DY pixels in STEPS equal steps, PAUSE apart.
    void Drag(int x, int* y, int dy, int steps, std::chrono::milliseconds pause) {
        for (int i = 1; i <= steps; ++i) {
            x_.fakeMotion(display_, -1, x, *y + dy * i / steps, 0);
            x_.flush(display_);
            std::this_thread::sleep_for(pause);
        }
        *y += dy;
    }
    void Button(unsigned int button, bool down) {
        x_.fakeButton(display_, button, down ? True : False, 0);
        x_.flush(display_);
    }
    void Click() {
        x_.fakeButton(display_, 1, True, 0);
        x_.flush(display_);
        std::this_thread::sleep_for(kHold);
        x_.fakeButton(display_, 1, False, 0);
        x_.flush(display_);
        std::this_thread::sleep_for(400ms);
    }

    std::unique_ptr<windowtest::XServer> server_;
    XCalls x_;
    Display* display_ = nullptr;
    fs::path dir_;
    pid_t pid_ = -1;
};

TEST_F(GameWindow, MouseAndKeysLeadFromTheTitleIntoTheRoundWhereF12TakesAScreenshot) {
    const fs::path shots = fs::path(KORVO_BINARY_DIR) / "window-shots";
    fs::create_directories(shots);
    for (const auto& e : fs::directory_iterator(shots))
        if (e.path().extension() == ".png") fs::remove(e.path());
    StartGame(shots);
    ASSERT_FALSE(HasFatalFailure());

    const size_t title = WaitFor("korvo: screen titl open\n", 0, 240s);
    ASSERT_NE(title, std::string::npos) << "the title never opened\n" << Log();
    int wx = 0, wy = 0, ww = 0, wh = 0;
    ASSERT_TRUE(FindWindow(&wx, &wy, &ww, &wh)) << "no game window on the X server";
    // The mouse over the picture's corner (the keys go to the window under it; the main menu's circle
    // follows a pointer over one of its items, so it is kept away from them), its left button (A).
    x_.fakeMotion(display_, -1, wx + 2, wy + 2, 0);
    x_.flush(display_);
    std::this_thread::sleep_for(1s);
    // The title may not listen yet in a slow build: clicked again until the main menu opens.
    size_t menu = std::string::npos;
    for (int click = 0; click < 8 && menu == std::string::npos && pid_ > 0; ++click) {
        Click();
        menu = WaitFor("korvo: screen MMnu open\n", title, 20s);
    }
    ASSERT_NE(menu, std::string::npos) << "the click on the title did not reach the main menu\n" << Log();

    // The main menu's circle: UP twice to play now, Enter; the quick-play options, Enter twice.
    const size_t circle = WaitFor("korvo: screen mcnu open\n", menu, 60s);
    ASSERT_NE(circle, std::string::npos) << Log();
    std::this_thread::sleep_for(4s);
    Key(XK_Up);
    Key(XK_Up);
    Key(XK_Return);
    const size_t options = WaitFor("korvo: screen mtgl open\n", circle, 60s);
    ASSERT_NE(options, std::string::npos) << "play now did not open the quick-play options\n" << Log();
    std::this_thread::sleep_for(2s);
    size_t round = std::string::npos;
    for (int press = 0; press < 4 && round == std::string::npos; ++press) {
        Key(XK_Return);
        round = WaitFor("korvo: top-level mode 6 ", options, 20s);
    }
    ASSERT_NE(round, std::string::npos) << "the round never started\n" << Log();
    ASSERT_NE(WaitFor("korvo: screen mhud open\n", round, 300s), std::string::npos) << Log();
    std::this_thread::sleep_for(3s);

    // F12: the shown field as a PNG in the pictures folder; the course's colours, not a flat picture.
    Key(XK_F12);
    fs::path shot;
    for (int i = 0; i < 100 && shot.empty(); ++i) {
        for (const auto& e : fs::directory_iterator(shots))
            if (e.path().extension() == ".png") shot = e.path();
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_FALSE(shot.empty()) << "no screenshot in " << shots << "\n" << Log();
    std::this_thread::sleep_for(500ms);  // written whole
    PngImage img;
    std::string error;
    ASSERT_TRUE(PngRead(shot.string(), &img, &error)) << error;
    EXPECT_GE(img.width, 512u);
    EXPECT_GE(img.height, 448u);
    std::set<uint32_t> colours;
    for (size_t i = 0; i < size_t(img.width) * img.height; i += 7)
        colours.insert(uint32_t(img.rgba[i * 4]) << 16 | uint32_t(img.rgba[i * 4 + 1]) << 8 |
                       img.rgba[i * 4 + 2]);
    EXPECT_GT(colours.size(), 50u) << "the screenshot is nearly flat";
    fs::rename(shot, shots / "round.png");

    // The person's tee shot in the default (standing) swing style: once the person's swing is set up, the
    // right button held (the remote pointing down at address), the mouse drawn down a third of the
    // picture (the backswing), a moment at the top, then pushed briskly up and the button let go.
    const size_t ready = WaitFor(" Gaud_InitSwing 0\n", round, 120s);
    ASSERT_NE(ready, std::string::npos) << "the person's swing was never set up\n" << Log().substr(round);
    std::this_thread::sleep_for(3s);  // the golfer settles at the ball
    const int mx = wx + ww / 2;
    int my = wy + wh / 4;
    x_.fakeMotion(display_, -1, mx, my, 0);
    x_.flush(display_);
    std::this_thread::sleep_for(300ms);
    Button(3, true);
    std::this_thread::sleep_for(1500ms);
    Drag(mx, &my, wh / 3, 15, 30ms);
    std::this_thread::sleep_for(1500ms);
    Drag(mx, &my, -wh / 3, 3, 15ms);
    std::this_thread::sleep_for(100ms);
    Button(3, false);
    const size_t tee = WaitFor("korvo: shot player 0 hole ", ready, 120s);
    ASSERT_NE(tee, std::string::npos) << "the mouse swing struck no shot\n" << Log().substr(ready);
}

// Another client destroys the window (as a window tool's "close" does): the game ends as on a close, with
// exit status 0, and the storage it wrote is intact.
TEST_F(GameWindow, AWindowDestroyedFromOutsideEndsTheGameCleanly) {
    StartGame(dir_ / "shots");
    ASSERT_FALSE(HasFatalFailure());
    const size_t title = WaitFor("korvo: screen titl open\n", 0, 240s);
    ASSERT_NE(title, std::string::npos) << "the title never opened\n" << Log();
    int wx = 0, wy = 0, ww = 0, wh = 0;
    Window window = 0;
    ASSERT_TRUE(FindWindow(&wx, &wy, &ww, &wh, &window)) << "no game window on the X server";
    x_.destroy(display_, window);
    x_.flush(display_);

    int status = -1;
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < end && waitpid(pid_, &status, WNOHANG) != pid_)
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(WIFEXITED(status)) << "korvo did not end by itself (status " << status << ")\n" << Log();
    pid_ = -1;
    EXPECT_EQ(WEXITSTATUS(status), 0) << Log();
    const std::string log = Log();
    EXPECT_NE(log.find("window: destroyed from outside"), std::string::npos) << log;
    EXPECT_EQ(log.find("BadWindow"), std::string::npos) << log;
    std::string list;
    const std::string cmd = std::string(KORVO_BINARY_DIR) + "/korvo-tool save list " + (dir_ / "save").string();
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) list.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << list;
    EXPECT_NE(list.find("Korvo08 131072 ok"), std::string::npos) << list;
}

}  // namespace
