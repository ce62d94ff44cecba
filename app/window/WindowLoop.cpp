#include "app/window/WindowLoop.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>

#include "app/FrameSequence.h"
#include "app/window/InputMap.h"
#include "engine/ads/AdService.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/window/MixerAudio.h"
#include "engine/core/Engine.h"
#include "engine/core/ScreenInfo.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/Image.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/render/gles/GlesBackend.h"
#include "engine/ui/Gui.h"
#include "engine/ui/window/ImGuiPainter.h"

#ifdef __EMSCRIPTEN__
// The page learns which scene is up and when (its checks time the way to the menu).
EM_JS(void, pageSceneLoaded, (const char* name), {
    Module.scene = UTF8ToString(name);
    (Module.sceneTimes = Module.sceneTimes || {})[Module.scene] = performance.now();
});
// One of the page's safe-area insets (left, top, right, bottom), in CSS pixels; an EM_JS
// rather than an EM_ASM, whose $0 clang's -Wpedantic refuses under -Werror.
EM_JS(double, pageSafeAreaSide, (int k), {
    return (Module.safeArea || [ 0, 0, 0, 0 ])[k] || 0;
});
#endif

namespace app {

namespace {

using engine::log::error;
using engine::log::info;
using engine::log::warning;

// The drawn frame, read back before the swap, flipped to rows from the top.
bool writeScreenshot(int width, int height, const std::string& file, bool createFolder, std::string& why) {
    engine::render::Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
    // No padding between rows, in keeping with the tightly sized buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        why = "reading the frame failed (GL error " + std::to_string(e) + ")";
        return false;
    }
    // GL returns the bottom row first, so rows are swapped in pairs from the outside in. With 5
    // rows, 0 swaps with 4 and 1 with 3; the middle one stays.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<std::uint8_t> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = image.rgba.data() + y * row;
        std::uint8_t* b = image.rgba.data() + (height - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    // Blending can leave alpha below full in the frame, which would make parts of the PNG
    // see-through.
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    auto parent = std::filesystem::path(file).parent_path();
    std::error_code ec;
    // `ec` keeps this call from throwing. The result reported to the caller is that of the write
    // below.
    if (createFolder && !parent.empty()) std::filesystem::create_directories(parent, ec);
    return engine::render::writePng(file, image, why);
}

// Local time to the second, with milliseconds added so that shots taken within one second get
// names of their own.
std::string timestampName() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "shamble-%Y%m%d-%H%M%S", &tm);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch()).count() % 1000;
    return std::string(buf) + "-" + std::to_string(ms) + ".png";
}

std::string fontFile(const std::string& assetRoot) {
    for (std::string f : {assetRoot + "/fonts/DejaVuSans.ttf", std::string(SHAMBLE_FONT_FILE),
                          std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")})
        if (engine::isRegularFile(f)) return f;
    return SHAMBLE_FONT_FILE;
}

// Everything that needs the GL context, torn down before it goes.
struct Graphics {
    // Members are destroyed in reverse order, so the renderer goes before the backend it was built
    // on.
    engine::render::GlesBackend backend;
    std::unique_ptr<engine::render::Renderer> renderer;
    engine::ui::ImGuiPainter painter;
    // Set once the ImGui context exists. If the backend fails to start, the destructor then leaves
    // ImGui alone.
    bool imgui = false;
    ~Graphics() {
        if (imgui) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
        }
    }
};

class Session;
#ifdef __EMSCRIPTEN__
Session* pageSession = nullptr;  // the page's one game, for the page's calls below
#endif

class Session {
public:
    Session(GameWindow& owner, const Options& o, engine::Engine& e)
        : owner_(owner), options_(o), engine_(e), frames_(e, o.script) {
        frames_.afterAdvert = [this](bool covered) { setCovered(covered); };
        // F12 from a script as from the keyboard.
        frames_.beforeFrame = [this] {
            if (engine_.input().keyDown(engine::Key::F12)) screenshotAsked_ = true;
        };
    }
    ~Session() {
        engine_.setAudio(nullptr);
        mixer_.reset();
        graphics_.reset();
        if (controller_) SDL_GameControllerClose(controller_);
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        if (sdl_) SDL_Quit();
    }

    int run() {
        if (int status = open(); status != 0) return status;
#ifdef __EMSCRIPTEN__
        engine_.addSceneLoadedListener([](const std::string& name) { pageSceneLoaded(name.c_str()); });
#endif
        return loop();
    }

    // The page is hidden (no frames run until it is shown) or shown again; the first
    // frame back pauses the level as a return from the background does.
    void pageHidden(bool hidden) {
        background_ = hidden;
        if (hidden) setActive(false);
    }
    // The browser's (or Android's) back: pauses a level, never leaves the page.
    void back() { engine_.input().press(engine::Key::FocusLost); }
    bool soundPaused() { return engine_.audio().paused(); }

private:
    int open() {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
            error(std::string("window: SDL cannot start its video (") + SDL_GetError() + ")");
            return kExitNoDisplay;
        }
        sdl_ = true;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        int w = options_.width > 0 ? options_.width : 1280;
        int h = options_.height > 0 ? options_.height : 720;
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow("Shamble", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!window_) {
            error(std::string("window: cannot open a window (") + SDL_GetError() + ")");
            return kExitNoDisplay;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            error(std::string("window: no OpenGL ES 3.0 context (") + SDL_GetError() + ")");
            return kExitNoDisplay;
        }
        SDL_GL_MakeCurrent(window_, context_);
        vsync_ = SDL_GL_SetSwapInterval(1) == 0;
        info(std::string("window: ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
             reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + " (" + SDL_GetCurrentVideoDriver() + ")");

        graphics_ = std::make_unique<Graphics>();
        std::string why;
        if (!graphics_->backend.init(why)) {
            error("window: the renderer cannot start: " + why);
            return kExitNoDisplay;
        }
        graphics_->renderer = std::make_unique<engine::render::Renderer>(graphics_->backend, engine_.assetRoot());

        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        graphics_->imgui = true;
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // the overlay keeps no layout file
        if (!graphics_->painter.loadFonts(fontFile(engine_.assetRoot()), why)) warning("window: " + why);
        ImGui_ImplSDL2_InitForOpenGL(window_, context_);
        ImGui_ImplOpenGL3_Init("#version 300 es");
        auto* g = graphics_.get();
        graphics_->painter.setTextureLookup([g](const engine::Texture& t) -> void* {
            std::uintptr_t id = g->backend.glTexture(g->renderer->assets().texture(t.name));
            return reinterpret_cast<void*>(id);
        });
        graphics_->painter.setTextureSizeLookup(
            [g](const engine::Texture& t) { return g->renderer->assets().textureSize(t.name); });

        openAudio();
        return 0;
    }

    // Audio is started apart from SDL_Init() in open(), so that a machine without sound can still
    // play.
    void openAudio() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            warning(std::string("audio: SDL cannot start its audio (") + SDL_GetError() + "); the game plays silent");
            return;
        }
        mixer_ = std::make_unique<engine::audio::MixerAudio>(engine_.assetRoot());
        if (mixer_->open()) {
            // The engine gets a borrowed pointer; the session keeps ownership and takes it back in
            // its destructor. The saved settings are applied once there is a device to apply them
            // to.
            engine_.setAudio(mixer_.get());
            engine::audio::applyAudioSettings(engine_.store(), engine_.audio());
        } else {
            mixer_.reset();
        }
    }

    // Called with the current state on every frame; only a change gets past the first line.
    void setActive(bool active) {
        if (active == active_) return;
        active_ = active;
        // Sound plays only when the window is active and no advert covers it. setCovered() uses
        // the same rule, so the end of one pause cannot break the other. The input is cleared
        // before FocusLost is pressed, or that press would be wiped too.
        engine_.audio().setPaused(!active || covered_);
        // Keys held when focus went never see their release.
        engine_.input().clear();
        // The first frame back tells the game that the player was away (a level pauses).
        if (active) engine_.input().press(engine::Key::FocusLost);
        // Restarts the frame clock, so that the time away does not arrive as one huge step.
        last_ = SDL_GetPerformanceCounter();
    }

    // The pad's buttons as keys, and its left stick as d-pad steps for menus
    // (a push past 0.6 is one step; the stick must come back under 0.3 first).
    void padButton(Uint8 button, bool down) {
        using engine::Key;
        // Set in every case that reaches the calls below, as unknown buttons return from the
        // switch.
        Key k;
        switch (button) {
            case SDL_CONTROLLER_BUTTON_A: k = Key::PadA; break;
            case SDL_CONTROLLER_BUTTON_B: k = Key::PadB; break;
            case SDL_CONTROLLER_BUTTON_X: k = Key::PadX; break;
            case SDL_CONTROLLER_BUTTON_Y: k = Key::PadY; break;
            case SDL_CONTROLLER_BUTTON_START: k = Key::PadStart; break;
            case SDL_CONTROLLER_BUTTON_BACK: k = Key::PadBack; break;
            case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: k = Key::PadLeftShoulder; break;
            case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: k = Key::PadRightShoulder; break;
            case SDL_CONTROLLER_BUTTON_DPAD_UP: k = Key::PadUp; break;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN: k = Key::PadDown; break;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT: k = Key::PadLeft; break;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: k = Key::PadRight; break;
            default: return;
        }
        if (down) engine_.input().press(k);
        else engine_.input().release(k);
    }

    void stickSteps(engine::Vec2 stick) {
        using engine::Key;
        // The larger of the two axes, not the length, so a diagonal push needs 0.6 on at least one
        // axis.
        const float mag = std::max(std::abs(stick.x), std::abs(stick.y));
        if (stickLatched_) {
            // Pushes of 0.7, 0.5, 0.7 make one step, since 0.5 does not unlatch. With 0.2 in the
            // middle they make two. The gap between the limits keeps a trembling stick from
            // repeating.
            stickLatched_ = mag > 0.3f;
            return;
        }
        if (mag < 0.6f) return;
        stickLatched_ = true;
        engine::Input& in = engine_.input();
        // An exact diagonal counts as vertical. Positive y is up, as stickFromAxes() has already
        // turned the axis.
        if (std::abs(stick.y) >= std::abs(stick.x)) in.press(stick.y > 0 ? Key::PadUp : Key::PadDown);
        else in.press(stick.x > 0 ? Key::PadRight : Key::PadLeft);
        // Released in the same call, so a held stick gives a single tap and no key stays down.
        in.release(Key::PadUp), in.release(Key::PadDown), in.release(Key::PadLeft), in.release(Key::PadRight);
    }

    // The longest whole frame (work, drawing, waiting) while a scene loads in the
    // background, logged when the load ends: the loading screen must keep moving.
    void noteLoadingFrame(float dt) {
        // dt is the time since the last frame began: the last frame's, which had the load pending or not.
        const bool loading = engine_.scenes().pendingAsync() != nullptr;
        // The flag from the previous call tells whether `dt` belongs to the load. If calls 10 and
        // 11 see it pending and call 12 does not, calls 11 and 12 add their times, and the log
        // says 2 frames.
        if (wasLoading_) {
            loadLongestMs_ = std::max(loadLongestMs_, dt * 1000.0);
            ++loadFrames_;
        }
        if (!loading && wasLoading_)
            info("window: background load took " + std::to_string(loadFrames_) + " frames; longest " +
                 std::to_string(loadLongestMs_) + " ms");
        // Cleared after the log line has used the totals, ready for the next load.
        if (!loading) loadLongestMs_ = 0, loadFrames_ = 0;
        wasLoading_ = loading;
    }

    // Acts only on a change, like setActive(), so each advert is logged once when it opens and
    // once when it closes.
    void setCovered(bool covered) {
        if (covered == covered_) return;
        covered_ = covered;
        engine_.audio().setPaused(!active_ || covered);
        info(std::string(covered ? "window: an advert covers the game at game time " : "window: the advert closed at game time ") +
             std::to_string(engine_.time().frameTime) + " s");
        // Neither side sees the other's half of a press.
        engine_.input().clear();
    }

    void toggleFullscreen() {
        // SDL's desktop-fullscreen flag contains the plain fullscreen bit, so this test is true
        // for either kind.
        bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    void handle(const SDL_Event& ev) {
        engine::Input& in = engine_.input();
        switch (ev.type) {
            case SDL_QUIT: running_ = false; break;
            // Going away stops the game and its sound at once: the way back may come in the
            // same batch of events, and must still find the game paused.
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND: background_ = true, setActive(false); break;
            // Not before it is there: until then Android may have no surface to draw on.
            case SDL_APP_DIDENTERFOREGROUND: background_ = false; break;
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false, setActive(false); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN: minimized_ = true, setActive(false); break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED: minimized_ = false; break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN: {
                if (ev.key.repeat) break;
                SDL_Scancode sc = ev.key.keysym.scancode;
                if (sc == SDL_SCANCODE_F11 || (sc == SDL_SCANCODE_RETURN && (ev.key.keysym.mod & KMOD_ALT))) {
                    toggleFullscreen();
                    if (sc == SDL_SCANCODE_RETURN) break;  // Alt+Enter is the window's, not the game's
                }
                if (sc == SDL_SCANCODE_F3) overlay_ = !overlay_;
                if (auto k = engineKey(sc)) in.press(*k);
                break;
            }
            case SDL_KEYUP:
                if (auto k = engineKey(ev.key.keysym.scancode)) in.release(*k);
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;  // touches come as finger events
                in.pointer.position = {static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)};
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                in.pointer.position = {static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)};
                in.pointer.held = in.pointer.pressedThisFrame = true;
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                in.pointer.position = {static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)};
                in.pointer.held = false;
                in.pointer.releasedThisFrame = true;
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: finger(ev.tfinger, ev.type); break;
            case SDL_CONTROLLERBUTTONDOWN: padButton(ev.cbutton.button, true); break;
            case SDL_CONTROLLERBUTTONUP: padButton(ev.cbutton.button, false); break;
            case SDL_CONTROLLERDEVICEADDED:
                if (!controller_) controller_ = SDL_GameControllerOpen(ev.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (controller_ &&
                    SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) == ev.cdevice.which) {
                    SDL_GameControllerClose(controller_);
                    controller_ = nullptr;
                    in.gamepadStick = {};
                }
                break;
            default: break;
        }
    }

    // Every finger by its id; the input makes the first one the pointer too.
    void finger(const SDL_TouchFingerEvent& f, Uint32 type) {
        engine::Input& in = engine_.input();
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        const engine::Vec2 at{f.x * static_cast<float>(w), f.y * static_cast<float>(h)};
        const auto id = static_cast<std::int64_t>(f.fingerId);
        if (type == SDL_FINGERDOWN) in.touchDown(id, at);
        else if (type == SDL_FINGERUP) in.touchUp(id, at);
        else in.touchMove(id, at);
    }

    void drawOverlay(float frameMs) {
        const auto& s = graphics_->renderer->stats();
        // Pinned to the corner and deaf to input, so clicks on it reach the game.
        ImGui::SetNextWindowPos({8, 8});
        ImGui::SetNextWindowBgAlpha(0.6f);
        ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
        if (ImGui::Begin("##debug", nullptr, flags)) {
            // The rate comes from the smoothed time: 16.7 ms shows as 60 fps. A time of zero shows
            // 0 instead of dividing.
            ImGui::Text("frame %.2f ms (%.0f fps)", frameMs, frameMs > 0 ? 1000.0f / frameMs : 0.0f);
            ImGui::Text("units %d (culled %d)", s.unitsDrawn, s.unitsCulled);
            ImGui::Text("draw calls %d", s.drawCalls);
            ImGui::Text("triangles %llu", static_cast<unsigned long long>(s.triangles));
            if (!active_) ImGui::TextUnformatted("paused: window in the background");
        }
        // ImGui wants End() after every Begin(), even one that returned false.
        ImGui::End();
    }

    // Tries the owner's folder, the data folder from the options, SDL's per-user folder and at
    // last the working directory. The string from SDL must be freed by the caller.
    std::string screenshotPath() {
        std::string folder = owner_.screenshotFolder;
        if (folder.empty()) folder = options_.dataDir;
        if (folder.empty()) {
            if (char* pref = SDL_GetPrefPath("shamble", "shamble")) {
                folder = pref;
                SDL_free(pref);
            } else {
                folder = ".";
            }
        }
        return (std::filesystem::path(folder) / "screenshots" / timestampName()).string();
    }

    int loop() {
        ads_ = &engine_.service<engine::ads::AdService>();
        last_ = SDL_GetPerformanceCounter();
        freq_ = static_cast<double>(SDL_GetPerformanceFrequency());
        shotFrame_ = options_.screenshotAfter < 0 ? -1 : (options_.screenshotAfter < 1 ? 1 : options_.screenshotAfter);
#ifdef __EMSCRIPTEN__
        // The browser owns the loop: one frame per animation-frame callback, paced by
        // the page. This never returns; main()'s stack is gone once it has run.
        emscripten_set_main_loop_arg(
            [](void* self) {
                if (!static_cast<Session*>(self)->frame()) emscripten_cancel_main_loop();
            },
            this, 0, 1);
        return 0;
#else
        while (frame()) {
        }
        return status_;
#endif
    }

    // One frame; false when the game should stop (status_ holds the exit code).
    // The UI lays out in window points (CSS pixels in a browser, whose page passes the
    // notch in); SDL 2 gives no safe area on desktop, so there --safe-area says where one
    // would be, and --pixel-ratio how many window points a CSS pixel is.
    void noteScreen() {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        engine::ScreenInfo& s = engine_.service<engine::ScreenInfo>();
        s.size = {static_cast<float>(ww), static_cast<float>(wh)};
        s.pixelRatio = options_.pixelRatio > 0 ? options_.pixelRatio : 1;
        if (const auto& a = options_.safeArea) {
            s.safeArea = {(*a)[0], (*a)[1], (*a)[2], (*a)[3]};
        } else {
#ifdef __EMSCRIPTEN__
            auto side = [](int k) { return static_cast<float>(pageSafeAreaSide(k)); };
            s.safeArea = {side(0), side(1), side(2), side(3)};
#endif
        }
    }

    bool frame() {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            ImGui_ImplSDL2_ProcessEvent(&ev);
            handle(ev);
        }
        if (!running_) return false;
        setActive(focused_ && !minimized_ && !background_);
        if ((minimized_ || background_) && shotFrame_ < 0) {
#ifndef __EMSCRIPTEN__
            SDL_WaitEventTimeout(nullptr, 100);  // nothing to draw: sleep until something happens
#endif
            return true;
        }
        Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>((now - last_) / freq_);
        last_ = now;
        // A screenshot of frame N shows the same moment however fast the machine draws.
        if (shotFrame_ >= 0) dt = options_.frameDt;
        smoothedMs_ += (dt * 1000.0f - smoothedMs_) * 0.1f;
        noteLoadingFrame(dt);
        noteScreen();
        if (controller_) {
            engine_.input().gamepadStick =
                stickFromAxes(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX),
                              SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY));
            stickSteps(engine_.input().gamepadStick);
        }
        for (const Options::Click& c : options_.clicks) {
            engine::Input::Pointer& p = engine_.input().pointer;
            if (frame_ == c.frame || frame_ == c.frame + 1) p.position = {c.x, c.y};
            if (frame_ == c.frame) p.held = p.pressedThisFrame = true;
            if (frame_ == c.frame + 1) {
                p.held = false;
                p.releasedThisFrame = true;
            }
        }
        // The frame every run shares: an advert on screen stops the game as focus loss
        // does and takes the input; else the simulation frames due, each after its input.
        if (active_) {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            const double until = options_.seconds > 0 ? options_.seconds : std::numeric_limits<double>::infinity();
            frames_.run(dt, {static_cast<float>(ww), static_cast<float>(wh)}, true, until);
            setCovered(ads_->covering());
            if (engine_.quitRequested()) running_ = false;
            if (options_.seconds > 0 && engine_.time().unscaledTime >= options_.seconds) running_ = false;
        } else {
            ads_->frame(0);
            setCovered(ads_->covering());
        }

        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        auto& renderer = *graphics_->renderer;
        renderer.resolutionScale = engine::render::resolutionScale(engine_.store());
        renderer.render(engine_, renderer.mainCamera(engine_), dw, dh);

        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        ImGuiIO& io = ImGui::GetIO();
        graphics_->painter.beginFrame(ImGui::GetBackgroundDrawList(), {io.DisplaySize.x, io.DisplaySize.y});
        // World overlays (health bars) first, so that the HUD and its screens lie over them.
        engine::Gui gui(graphics_->painter);
        engine_.forEachWithHook(engine::HookGui, [&](engine::Component& c) { c.onGui(gui); });
        if (owner_.uiPass) owner_.uiPass(graphics_->painter);
        if (covered_) ads_->draw(graphics_->painter);
        if (overlay_) drawOverlay(smoothedMs_);
        ImGui::Render();
        glViewport(0, 0, dw, dh);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        ++frame_;

        std::string why;
        if (screenshotAsked_) {
            screenshotAsked_ = false;
            std::string file = screenshotPath();
            if (writeScreenshot(dw, dh, file, true, why))
                info("screenshot: " + file);
            else
                error("screenshot: " + why);
        }
        if (frame_ == shotFrame_) {
            if (!writeScreenshot(dw, dh, options_.screenshotFile, false, why)) {
                error("screenshot: " + why);
                status_ = 1;
                return false;
            }
            info("screenshot: frame " + std::to_string(frame_) + " written to " + options_.screenshotFile);
            status_ = 0;
            return false;
        }
        SDL_GL_SwapWindow(window_);
#ifdef __EMSCRIPTEN__
        // The page paces frames; under a 30 cap every second display frame is ours.
        if (const int cap = engine::render::frameCap(engine_.store()); cap != pacedCap_) {
            pacedCap_ = cap;
            emscripten_set_main_loop_timing(EM_TIMING_RAF, cap == 30 ? 2 : 1);
        }
#else
        const double capped = engine::render::frameBudget(engine::render::frameCap(engine_.store()));
        if (!vsync_ || !active_ || capped > 0) {
            // The player's cap, or with no vertical sync to pace us (or nobody looking)
            // about 60 frames a second.
            double spent = (SDL_GetPerformanceCounter() - now) / freq_;
            double budget = !active_ ? 1.0 / 20 : capped > 0 ? capped : 1.0 / 60;
            if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000));
        }
#endif
        return true;
    }

    // Copies: in the browser the loop outlives the caller's stack.
    GameWindow owner_;
    Options options_;
    engine::Engine& engine_;
    FrameSequence frames_;
    bool sdl_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<Graphics> graphics_;
    std::unique_ptr<engine::audio::MixerAudio> mixer_;
    SDL_GameController* controller_ = nullptr;
    bool vsync_ = false;
    bool running_ = true, focused_ = true, minimized_ = false, background_ = false, active_ = true;
    bool overlay_ = false, screenshotAsked_ = false;
    engine::ads::AdService* ads_ = nullptr;
    bool covered_ = false;
    bool stickLatched_ = false;
    bool wasLoading_ = false;
    double loadLongestMs_ = 0;
    int loadFrames_ = 0;
    Uint64 last_ = 0;
    double freq_ = 1;
    float smoothedMs_ = 16.7f;
    int frame_ = 0, shotFrame_ = -1, status_ = 0;
    int pacedCap_ = 0;
};

}  // namespace

#ifdef __EMSCRIPTEN__
// Called by the page (app/window/web/page.js), outside any frame.
extern "C" {
EMSCRIPTEN_KEEPALIVE void shamble_page_hidden(int hidden) {
    if (pageSession) pageSession->pageHidden(hidden != 0);
}
EMSCRIPTEN_KEEPALIVE void shamble_page_back() {
    if (pageSession) pageSession->back();
}
EMSCRIPTEN_KEEPALIVE int shamble_sound_paused() { return pageSession && pageSession->soundPaused() ? 1 : 0; }
}
#endif

int GameWindow::run(const Options& options, engine::Engine& engine) {
#ifdef __EMSCRIPTEN__
    // Lives as long as the page: the browser calls its frames after run() is gone.
    auto* s = new Session(*this, options, engine);
    pageSession = s;
    return s->run();
#else
    Session s(*this, options, engine);
    return s.run();
#endif
}

// Runs without hooks of its own, so no input routing or UI pass is added to the frames.
int runWindow(const Options& options, engine::Engine& engine) {
    GameWindow w;
    return w.run(options, engine);
}

}  // namespace app
