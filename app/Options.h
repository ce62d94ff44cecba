#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/ScriptedInput.h"

namespace app {

// Limits of the numbers on the command line.
inline constexpr double kMaxSeconds = 7 * 24 * 3600.0;  // a week of game time
inline constexpr float kMinFrameDt = 1e-4f;
inline constexpr int kMaxScreenshotFrame = 10'000'000;

struct Options {
    bool headless = false;
    std::string scene;         // empty: the build list's first scene
    double seconds = 0;        // game seconds to run headless; 0 = until the scene stops
    std::optional<unsigned long long> seed;
    std::string dataDir;       // empty: the per-user data folder
    std::string assetDir;      // empty: the game's own assets
    bool reportJson = false;
    bool autoplay = false;
    bool windowed = false;
    bool fullscreen = false;
    int width = 0, height = 0;
    float pixelRatio = 0;      // --pixel-ratio: window pixels per CSS pixel; 0: what the platform says
    std::optional<std::array<float, 4>> safeArea;  // --safe-area l,t,r,b in window pixels
    int screenshotAfter = -1;
    std::string screenshotFile;
    // Scripted presses of the pointer (window points) for screenshots of a screen in use:
    // down at `frame`, up at the next.
    struct Click {
        int frame = 0;
        float x = 0, y = 0;
    };
    std::vector<Click> clicks;
    float frameDt = 1.0f / 60;  // the headless runner's frame time
    int units = 0;              // --units: extra units on the level (a stress run)
    bool crowdDetail = true;    // --crowd-detail off: every agent steers at full detail
    std::vector<std::string> storeArgs;  // `shamble store ...`
    bool storeCommand = false;
    bool help = false;
    std::vector<ScriptedEvent> script;  // --press, --key
    bool dev = false;                   // developer keys act
    std::string ads = "house";  // advert provider: house, none or fail
};

// The variables the game reads (SHAMBLE_THREADS), checked as the options are: false
// with the variable, its range and the value in `error`. Empty counts as unset.
bool checkEnvironment(std::string& error);

// Parses argv; on bad input returns nullopt and writes the reason to `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
const char* usage();

}  // namespace app
