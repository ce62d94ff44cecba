#include "app/Options.h"

#include <charconv>
#include <cstdlib>

namespace app {

namespace {
template <typename T>
bool parseNumber(const std::string& s, T& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}
}  // namespace

const char* usage() {
    return "usage: shamble [options]\n"
           "       shamble store get KEY | set KEY VALUE | list | clear   [--data-dir DIR]\n"
           "       shamble balance [SEEDS [LAST_LEVEL [SECONDS [FIRST_LEVEL]]]]   bot win rates\n"
           "options:\n"
           "  --headless              run without a window, as fast as the machine allows\n"
           "  --scene NAME            start in this scene instead of the loading scene\n"
           "  --seconds S             headless: stop after S seconds of game time\n"
           "  --frame-dt S            headless: the frame time of each step (default 1/60)\n"
           "  --seed N                seed the random generator (repeatable runs)\n"
           "  --units N               stress run: N more units on the level (half rival zombies)\n"
           "  --crowd-detail on|off   cheaper steering far from the camera and the fights (default on)\n"
           "  --data-dir DIR          keep the progress store in DIR\n"
           "  --assets DIR            load scenes, templates and models from DIR\n"
           "  --report json           headless: print a JSON report at the end\n"
           "  --autoplay              a bot steers the joystick\n"
           "  --windowed | --fullscreen | --size WxH\n"
           "  --screenshot-after N FILE   write a PNG of frame N and quit\n"
           "  --help\n";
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
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--scene") {
            auto v = need(i, "a scene name");
            if (!v) return std::nullopt;
            o.scene = *v;
        } else if (a == "--seconds" || a == "--frame-dt") {
            auto v = need(i, "a number of seconds");
            if (!v) return std::nullopt;
            double d = 0;
            char* end = nullptr;
            d = std::strtod(v->c_str(), &end);
            if (v->empty() || *end != '\0' || !(d >= 0) || d > 1e9) {
                error = a + ": not a number of seconds: '" + *v + "'";
                return std::nullopt;
            }
            if (a == "--seconds") {
                o.seconds = d;
            } else {
                if (d <= 0 || d > 1) {
                    error = "--frame-dt must lie in (0, 1]: '" + *v + "'";
                    return std::nullopt;
                }
                o.frameDt = static_cast<float>(d);
            }
        } else if (a == "--seed") {
            auto v = need(i, "a whole number");
            if (!v) return std::nullopt;
            unsigned long long s = 0;
            if (!parseNumber(*v, s)) {
                error = "--seed: not a whole number: '" + *v + "'";
                return std::nullopt;
            }
            o.seed = s;
        } else if (a == "--units") {
            auto v = need(i, "a unit count");
            if (!v) return std::nullopt;
            if (!parseNumber(*v, o.units) || o.units < 0 || o.units > 60000) {
                error = "--units: not a unit count in [0, 60000]: '" + *v + "'";
                return std::nullopt;
            }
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
            if (!v) return std::nullopt;
            o.dataDir = *v;
        } else if (a == "--assets") {
            auto v = need(i, "a folder");
            if (!v) return std::nullopt;
            o.assetDir = *v;
        } else if (a == "--report") {
            auto v = need(i, "a format (json)");
            if (!v) return std::nullopt;
            if (*v != "json") {
                error = "--report: unknown format '" + *v + "' (only json)";
                return std::nullopt;
            }
            o.reportJson = true;
        } else if (a == "--size") {
            auto v = need(i, "WxH");
            if (!v) return std::nullopt;
            auto x = v->find('x');
            if (x == std::string::npos || !parseNumber(v->substr(0, x), o.width) ||
                !parseNumber(v->substr(x + 1), o.height) || o.width < 64 || o.height < 64 ||
                o.width > 16384 || o.height > 16384) {
                error = "--size: expected WxH such as 1280x720, got '" + *v + "'";
                return std::nullopt;
            }
        } else if (a == "--screenshot-after") {
            auto n = need(i, "a frame count and a file");
            if (!n) return std::nullopt;
            auto f = need(i, "a file");
            if (!f) return std::nullopt;
            if (!parseNumber(*n, o.screenshotAfter) || o.screenshotAfter < 0) {
                error = "--screenshot-after: not a frame count: '" + *n + "'";
                return std::nullopt;
            }
            o.screenshotFile = *f;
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
