#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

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
    int screenshotAfter = -1;
    std::string screenshotFile;
    float frameDt = 1.0f / 60;  // the headless runner's frame time
    int units = 0;              // --units: extra units on the level (a stress run)
    bool crowdDetail = true;    // --crowd-detail off: every agent steers at full detail
    std::vector<std::string> storeArgs;  // `shamble store ...`
    bool storeCommand = false;
    bool help = false;
};

// Parses argv; on bad input returns nullopt and writes the reason to `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
const char* usage();

}  // namespace app
