#include "app/Options.h"

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "app/NumberArg.h"
#include "engine/core/Time.h"
#include "engine/core/Workers.h"

namespace app {

const char* usage() {
    return "usage: shamble [options]\n"
           "       shamble store get KEY | set KEY VALUE | list | clear   [--data-dir DIR]\n"
           "       shamble crates draw N [CRATE] [--seed S]   draw from a crate, counts against its odds\n"
           "       shamble balance [SEEDS [LAST_LEVEL [SECONDS [FIRST_LEVEL]]]]   bot win rates, fresh store per run\n"
           "       shamble balance --campaign [--seeds S] [--first-seed F] [--levels N] [--seconds T] [--attempts K] [--jobs J]\n"
           "                                [--json FILE] [--assets DIR]\n"
           "                                          bot campaign: levels in order, progress and upgrades kept\n"
           "       shamble soak [LEVELS [SECONDS]]   memory and CPU over many levels and one long one (SECONDS >= 120)\n"
           "options:\n"
           "  --headless              run without a window, as fast as the machine allows\n"
           "  --scene NAME            start in this scene instead of the loading scene\n"
           "  --seconds S             stop after S seconds of the run (headless: default 10)\n"
           "  --frame-dt S            headless: the display's frame time, 0.0001 to 0.25 (default 1/60);\n"
           "                          the game runs in 1/60 s frames whatever it is, so a seed plays one game\n"
           "  --seed N                seed the random generator (repeatable runs)\n"
           "  --units N               stress run: N more units on the level (half rival zombies)\n"
           "  --crowd-detail on|off   cheaper steering far from the camera and the fights (default on)\n"
           "  --data-dir DIR          keep the progress store in DIR\n"
           "  --assets DIR            load scenes, templates and models from DIR\n"
           "  --report json           headless: print a JSON report at the end\n"
           "  --autoplay              a bot steers the joystick\n"
           "  --windowed | --fullscreen | --size WxH\n"
           "  --pixel-ratio R         window pixels per CSS pixel, 0.5 to 8 (a phone: --size 1170x2532 --pixel-ratio 3)\n"
           "  --safe-area L,T,R,B     window pixels a notch or bar takes on each side (default: the platform's)\n"
           "  --screenshot-after N FILE   write a PNG of frame N and quit\n"
           "  --click N X Y           press the pointer at window point X,Y on frame N (repeatable)\n"
           "  --press PATH@SECONDS    click the UI button at object PATH at that time of the run (repeatable)\n"
           "  --key NAME@SECONDS      press a key (SDL name: Escape, Delete, Tab, 1) at that time (repeatable)\n"
           "  --dev                   developer keys act (Delete clears progress, Insert adds coins)\n"
           "  --ads house|none|fail   adverts: our own (default), none ever loads, every load fails\n"
           "  --help\n"
           "environment:\n"
           "  SHAMBLE_THREADS=N       worker threads of the parallel phases, 1 to 256 (default: the cores, at most 8)\n";
}

bool checkEnvironment(std::string& error) {
    const char* threads = std::getenv("SHAMBLE_THREADS");
    if (!threads || !*threads) return true;
    int n = 0;
    return parseNumberArg("SHAMBLE_THREADS", threads, 1, engine::kMaxWorkers, n, error);
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    auto need = [&](size_t& i, const char* what) -> const std::string* {
        if (i + 1 >= args.size()) {
            error = std::string(args[i]) + " needs " + what;
            return nullptr;
        }
        return &args[++i];
    };
    auto nonEmpty = [&](const std::string& option, const std::string& value) {
        if (!value.empty()) return true;
        error = option + ": the value is empty";
        return false;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (o.storeCommand && a != "--data-dir") {
            o.storeArgs.push_back(a);
            continue;
        }
        if (i == 0 && a == "store") {
            o.storeCommand = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--windowed") {
            o.windowed = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--dev") {
            o.dev = true;
        } else if (a == "--press" || a == "--key") {
            auto v = need(i, a == "--press" ? "PATH@SECONDS" : "NAME@SECONDS");
            if (!v) return std::nullopt;
            ScriptedEvent e;
            if (!parseScriptedEvent(a == "--press" ? ScriptedEvent::Kind::Press : ScriptedEvent::Kind::Key, *v, e, error))
                return std::nullopt;
            o.script.push_back(std::move(e));
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--scene") {
            auto v = need(i, "a scene name");
            if (!v || !nonEmpty(a, *v)) return std::nullopt;
            o.scene = *v;
        } else if (a == "--seconds") {
            auto v = need(i, "a number of seconds");
            if (!v || !parseNumberArg(a, *v, 0.0, kMaxSeconds, o.seconds, error)) return std::nullopt;
        } else if (a == "--frame-dt") {
            auto v = need(i, "a number of seconds");
            if (!v || !parseNumberArg(a, *v, kMinFrameDt, engine::kMaxFrameDt, o.frameDt, error)) return std::nullopt;
        } else if (a == "--seed") {
            auto v = need(i, "a whole number");
            unsigned long long s = 0;
            if (!v || !parseNumberArg(a, *v, 0ull, ULLONG_MAX, s, error)) return std::nullopt;
            o.seed = s;
        } else if (a == "--units") {
            auto v = need(i, "a unit count");
            if (!v || !parseNumberArg(a, *v, 0, 60000, o.units, error)) return std::nullopt;
        } else if (a == "--crowd-detail") {
            auto v = need(i, "on or off");
            if (!v) return std::nullopt;
            if (*v != "on" && *v != "off") {
                error = "--crowd-detail: expected on or off, got '" + *v + "'";
                return std::nullopt;
            }
            o.crowdDetail = *v == "on";
        } else if (a == "--data-dir") {
            auto v = need(i, "a folder");
            if (!v || !nonEmpty(a, *v)) return std::nullopt;
            o.dataDir = *v;
        } else if (a == "--assets") {
            auto v = need(i, "a folder");
            if (!v || !nonEmpty(a, *v)) return std::nullopt;
            o.assetDir = *v;
        } else if (a == "--report") {
            auto v = need(i, "a format (json)");
            if (!v) return std::nullopt;
            if (*v != "json") {
                error = "--report: unknown format '" + *v + "' (only json)";
                return std::nullopt;
            }
            o.reportJson = true;
        } else if (a == "--ads") {
            auto v = need(i, "a provider (house, none, fail)");
            if (!v) return std::nullopt;
            if (*v != "house" && *v != "none" && *v != "fail") {
                error = "--ads: unknown provider '" + *v + "' (house, none or fail)";
                return std::nullopt;
            }
            o.ads = *v;
        } else if (a == "--size") {
            auto v = need(i, "WxH");
            if (!v) return std::nullopt;
            auto x = v->find('x');
            if (x == std::string::npos) {
                error = "--size: expected WxH such as 1280x720, got '" + *v + "'";
                return std::nullopt;
            }
            std::string_view text(*v);
            if (!parseNumberArg("--size (width)", text.substr(0, x), 64, 16384, o.width, error) ||
                !parseNumberArg("--size (height)", text.substr(x + 1), 64, 16384, o.height, error))
                return std::nullopt;
        } else if (a == "--pixel-ratio") {
            auto v = need(i, "a ratio");
            if (!v || !parseNumberArg(a, *v, 0.5f, 8.0f, o.pixelRatio, error)) return std::nullopt;
        } else if (a == "--safe-area") {
            auto v = need(i, "L,T,R,B");
            if (!v) return std::nullopt;
            std::array<float, 4> sides{};
            std::string_view rest(*v);
            const char* names[4] = {"--safe-area (left)", "--safe-area (top)", "--safe-area (right)", "--safe-area (bottom)"};
            for (int k = 0; k < 4; ++k) {
                const size_t comma = k < 3 ? rest.find(',') : rest.size();
                if (comma == std::string_view::npos || (k == 3 && rest.find(',') != std::string_view::npos)) {
                    error = "--safe-area: expected four numbers L,T,R,B such as 0,141,0,102, got '" + *v + "'";
                    return std::nullopt;
                }
                if (!parseNumberArg(names[k], rest.substr(0, comma), 0.0f, 16384.0f, sides[static_cast<size_t>(k)], error))
                    return std::nullopt;
                rest = k < 3 ? rest.substr(comma + 1) : std::string_view();
            }
            o.safeArea = sides;
        } else if (a == "--screenshot-after") {
            auto n = need(i, "a frame count and a file");
            if (!n) return std::nullopt;
            auto f = need(i, "a file");
            if (!f) return std::nullopt;
            if (!parseNumberArg(a, *n, 0, kMaxScreenshotFrame, o.screenshotAfter, error) || !nonEmpty(a, *f))
                return std::nullopt;
            // A typo in the folder should fail here, not create folders somewhere unexpected.
            std::filesystem::path folder = std::filesystem::path(*f).parent_path();
            std::error_code ec;
            if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
                error = "--screenshot-after: no folder '" + folder.string() + "' to write " + *f + " into";
                return std::nullopt;
            }
            o.screenshotFile = *f;
        } else if (a == "--click") {
            Options::Click c;
            const std::string* parts[3] = {};
            for (auto& part : parts)
                if (!(part = need(i, "a frame and a point X Y"))) return std::nullopt;
            if (!parseNumberArg("--click (frame)", *parts[0], 0, kMaxScreenshotFrame, c.frame, error) ||
                !parseNumberArg("--click (x)", *parts[1], 0.0f, 16384.0f, c.x, error) ||
                !parseNumberArg("--click (y)", *parts[2], 0.0f, 16384.0f, c.y, error))
                return std::nullopt;
            o.clicks.push_back(c);
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    if (o.windowed && o.fullscreen) {
        error = "--windowed and --fullscreen exclude each other";
        return std::nullopt;
    }
    return o;
}

}  // namespace app
