#include "app/ScriptedInput.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Widgets.h"

namespace app {

bool parseScriptedEvent(ScriptedEvent::Kind kind, const std::string& text, ScriptedEvent& out, std::string& error) {
    const char* option = kind == ScriptedEvent::Kind::Press ? "--press" : "--key";
    const size_t at = text.rfind('@');
    if (at == std::string::npos || at == 0) {
        error = std::string(option) + ": expected " + (kind == ScriptedEvent::Kind::Press ? "PATH" : "NAME") +
                "@SECONDS, got '" + text + "'";
        return false;
    }
    const std::string what = text.substr(0, at), when = text.substr(at + 1);
    char* end = nullptr;
    const double s = std::strtod(when.c_str(), &end);
    if (when.empty() || *end != '\0' || !(s >= 0) || s > 1e9) {
        error = std::string(option) + ": not a number of seconds: '" + when + "'";
        return false;
    }
    out = {};
    out.kind = kind;
    out.seconds = s;
    if (kind == ScriptedEvent::Kind::Key) {
        auto k = engine::keyFromName(what);
        if (!k) {
            error = "--key: no key named '" + what + "' (SDL key names: Escape, Delete, Return, Space, Up, M, 1, Left Ctrl…)";
            return false;
        }
        out.key = *k;
    } else {
        if (what[0] != '/') {
            error = "--press: an object path starts with '/', as in /Canvas/Win/BtnNext: '" + what + "'";
            return false;
        }
        out.path = what;
    }
    return true;
}

namespace {

// A missing file gives null and a malformed one a discarded value, without an exception. Both fail
// is_object(), which callers test before use.
nlohmann::json readJson(const std::string& file) {
    std::ifstream in(file);
    if (!in) return nullptr;
    return nlohmann::json::parse(in, nullptr, false);
}

// A text field of a data object, or "" when it is missing or not text: the files
// are checked when they load, so here a fault only means no match.
std::string textField(const nlohmann::json& node, const char* key) {
    auto it = node.find(key);
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Whether the object tree at `node` (a scene object, or a template copy whose
// template is in resources/) holds a button at the path parts from `i` on.
bool holdsButton(const nlohmann::json& node, const std::vector<std::string>& parts, size_t i,
                 const std::string& assetRoot, int depth) {
    if (!node.is_object() || depth > 16) return false;
    nlohmann::json tmpl;
    if (const std::string t = textField(node, "template"); engine::Resources::validPath(t))
        tmpl = readJson(assetRoot + "/resources/" + t + ".json");
    std::string name = textField(node, "name");
    if (name.empty() && tmpl.is_object()) name = textField(tmpl, "name");
    if (name != parts[i]) return false;
    auto lists = [&](const char* key, auto&& each) {
        const nlohmann::json* sources[] = {&node, &tmpl};
        for (const nlohmann::json* n : sources)
            if (n->is_object())
                if (auto l = n->find(key); l != n->end() && l->is_array())
                    for (const auto& e : *l)
                        if (each(e)) return true;
        return false;
    };
    if (i + 1 == parts.size())
        return lists("components", [](const nlohmann::json& c) { return c.is_object() && textField(c, "type") == "Button"; });
    return lists("children", [&](const nlohmann::json& c) { return holdsButton(c, parts, i + 1, assetRoot, depth + 1); });
}

// "/Canvas/Win" gives "Canvas" (1 to 7) and "Win" (8 to 11). Even "/" gives one empty part, so
// parts[0] exists for holdsButton().
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t i = 1;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        parts.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

}  // namespace

bool sceneHoldsButton(const nlohmann::json& scene, const std::string& path, const std::string& assetRoot) {
    if (!scene.is_object()) return false;
    auto objects = scene.find("objects");
    if (objects == scene.end() || !objects->is_array()) return false;
    const std::vector<std::string> parts = splitPath(path);
    for (const auto& root : *objects)
        if (holdsButton(root, parts, 0, assetRoot, 0)) return true;
    return false;
}

bool checkScriptedPaths(const std::vector<ScriptedEvent>& events, const std::string& assetRoot,
                        const std::vector<std::string>& sceneNames, std::string& error) {
    std::vector<nlohmann::json> scenes;
    for (const std::string& s : sceneNames) scenes.push_back(readJson(assetRoot + "/scenes/" + s + ".json"));
    for (const ScriptedEvent& e : events) {
        if (e.kind != ScriptedEvent::Kind::Press) continue;
        const bool found = std::any_of(scenes.begin(), scenes.end(),
                                       [&](const nlohmann::json& scene) { return sceneHoldsButton(scene, e.path, assetRoot); });
        if (!found) {
            std::string list;
            for (const std::string& s : sceneNames) list += (list.empty() ? "" : ", ") + s;
            error = "--press: no button at '" + e.path + "' in any scene (" + list + ")";
            return false;
        }
    }
    return true;
}

// The stable sort keeps events with equal times in the order given.
ScriptedInput::ScriptedInput(std::vector<ScriptedEvent> events) : events_(std::move(events)) {
    std::stable_sort(events_.begin(), events_.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.seconds < b.seconds; });
}

void ScriptedInput::beforeTick(engine::Engine& engine) {
    const double now = engine.time().unscaledTime;
    // One event a frame: what an event does (a key, a scene load) happens in the
    // tick, and the next event may count on it, however long a slow frame was.
    if (next_ < events_.size() && events_[next_].seconds <= now + 1e-9) {
        const ScriptedEvent& e = events_[next_++];
        if (e.kind == ScriptedEvent::Kind::Key) {
            engine.input().press(e.key);
            // A tap: down for this frame, up again after it.
            engine.input().release(e.key);
            return;
        }
        engine::GameObject* o = engine.findByPath(e.path);
        auto* b = o ? o->getComponent<engine::ui::Button>() : nullptr;
        if (!b) {
            engine::log::warning("--press " + e.path + ": no such button in scene '" + engine.scenes().activeScene() + "'");
        } else if (!b->isActiveAndEnabled() || !b->interactable()) {
            engine::log::warning("--press " + e.path + ": the button is not shown");
        } else {
            engine::log::info("--press " + e.path);
            b->click();
        }
    }
}

}  // namespace app
