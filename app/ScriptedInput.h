#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Input.h"

namespace engine {
class Engine;
}

namespace app {

// One scripted press: a UI button by object path, or a key, at a time of the run.
struct ScriptedEvent {
    enum class Kind { Press, Key } kind = Kind::Press;
    std::string path;  // Press: "/Canvas/Win/BtnNext"
    engine::Key key{};  // Key
    double seconds = 0;  // run time, in seconds of frames run (a paused game's clock stands still; this does not)
};

// "PATH@SECONDS" or "NAME@SECONDS"; false with the reason in `error`.
bool parseScriptedEvent(ScriptedEvent::Kind kind, const std::string& text, ScriptedEvent& out, std::string& error);

// Whether a scene's data (a scene file's root) holds a button at `path`
// ("/Canvas/Win/BtnNext"), through the templates of resources/ under `assetRoot`.
bool sceneHoldsButton(const nlohmann::json& scene, const std::string& path, const std::string& assetRoot);

// Every scripted path must name a button in some scene of the build list (the
// scene that is up when the time comes may be one loaded later). False with the
// first path that names none; scene files that cannot be read are passed over
// here, their load reports them.
bool checkScriptedPaths(const std::vector<ScriptedEvent>& events, const std::string& assetRoot,
                        const std::vector<std::string>& sceneNames, std::string& error);

// Plays the events out: call before every tick. Keys go into the frame's input;
// a button is clicked as a release over it would (a hidden or missing one is
// logged and skipped). Events that fall due in the same frame go one a frame, in
// time order.
class ScriptedInput {
public:
    explicit ScriptedInput(std::vector<ScriptedEvent> events);
    void beforeTick(engine::Engine& engine);
    bool finished() const { return next_ >= events_.size(); }

private:
    std::vector<ScriptedEvent> events_;
    size_t next_ = 0;
};

}  // namespace app
