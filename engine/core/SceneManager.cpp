#include "engine/core/SceneManager.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"

namespace engine {

namespace {
// The templates a scene uses: its "template" copies and the component fields that
// name one (a menu's roster, a spawner's list), so that each loads in a frame of its own.
void collectTemplates(const nlohmann::json& j, const Resources& resources, std::vector<std::string>& out) {
    // Keeps first-seen order and drops repeats, so a template used by fifty objects takes one
    // slice.
    auto note = [&](const std::string& t) {
        if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    };
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            // A "template" value is noted without asking whether it exists. Other strings count
            // only if a resource has that name, and "name" and "tag" are exempt because free text
            // there could match one by chance.
            if (it.key() == "template" && it->is_string()) note(it->get<std::string>());
            else if (it.key() != "name" && it.key() != "tag" && it->is_string() && resources.exists(it->get<std::string>()))
                note(it->get<std::string>());
            else collectTemplates(*it, resources, out);
        }
    } else if (j.is_array()) {
        for (const auto& e : j)
            if (e.is_string() && resources.exists(e.get<std::string>())) note(e.get<std::string>());
            else collectTemplates(e, resources, out);
    }
}
}  // namespace

bool SceneManager::validSceneName(std::string_view name) {
    // Accepts 1 to 64 characters. As '/' and '.' are refused, the name stays a single file stem
    // directly under the scenes folder.
    if (name.empty() || name.size() > 64) return false;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

std::vector<std::string> SceneManager::templatesUsedBy(const nlohmann::json& scene) const {
    std::vector<std::string> out;
    collectTemplates(scene, engine_.resources(), out);
    return out;
}

std::string SceneManager::sceneFile(std::string_view name) const {
    // Joins the path without checking the name; both loading routes call validSceneName first.
    return engine_.assetRoot() + "/scenes/" + std::string(name) + ".json";
}

bool SceneManager::loadBuildList(std::string& error) {
    auto file = DataFile::load(engine_.assetRoot() + "/scenes/build.json", error);
    if (!file) return false;
    const auto& root = file->root();
    // A root that is not an object is mapped to end(), so one test below covers it and a missing
    // key.
    auto scenes = root.is_object() ? root.find("scenes") : root.end();
    if (scenes == root.end() || !scenes->is_array()) {
        error = file->describe("", "expected {\"scenes\": [names...]}");
        return false;
    }
    // Filled aside and moved in at the end, so a bad entry leaves the previous build list
    // untouched.
    std::vector<std::string> list;
    for (size_t i = 0; i < scenes->size(); ++i) {
        const auto& s = (*scenes)[i];
        if (!s.is_string() || !validSceneName(s.get<std::string>())) {
            // The pointer names the faulty entry: the third one is reported as /scenes/2.
            error = file->describe("/scenes/" + std::to_string(i), "expected a scene name");
            return false;
        }
        list.push_back(s.get<std::string>());
    }
    buildList_ = std::move(list);
    return true;
}

// Only the latest request survives until update. An empty name means no request at all.
void SceneManager::loadScene(std::string_view name) { requested_ = std::string(name); }

void SceneManager::loadScene(int buildIndex) {
    // A bad position is logged and leaves an earlier request standing.
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        log::error("loadScene: no scene at build position " + std::to_string(buildIndex));
        return;
    }
    requested_ = buildList_[static_cast<size_t>(buildIndex)];
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        log::error("loadSceneAsync: no scene at build position " + std::to_string(buildIndex));
        auto failed = std::make_shared<AsyncLoad>();
        failed->failed_ = true;
        return failed;
    }
    return loadSceneAsync(buildList_[static_cast<size_t>(buildIndex)]);
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(std::string_view name) {
    // Replaces any background load under way, which then gets no more slices even if a caller
    // still holds its handle. The name is checked in the first slice, not here.
    async_ = std::make_shared<AsyncLoad>();
    async_->scene_ = std::string(name);
    return async_;
}

bool SceneManager::activate(std::string_view name, const std::shared_ptr<const DataFile>& file, std::string& error) {
    // Build the new scene beside the old one, so that a faulty file leaves the old scene as it was.
    engine_.beginBatch();
    std::vector<GameObject*> roots;
    if (!SceneLoader(engine_).buildScene(file, roots, error)) {
        engine_.discardBatch();
        return false;
    }
    // The old objects go only after the build has succeeded, and before the batch ends; the new
    // roots are passed along so that they are spared.
    engine_.removeAllButKept(roots);
    engine_.endBatch();
    // Name, history and count change before the notification, so code it reaches already sees the
    // new scene as active.
    active_ = std::string(name);
    history_.push_back(active_);
    ++loadCount_;
    log::info("scene '" + active_ + "' loaded");
    engine_.notifySceneLoaded(active_);
    return true;
}

bool SceneManager::loadSceneNow(std::string_view name, std::string& error) {
    if (!validSceneName(name)) {
        error = "'" + std::string(name) + "' is not a scene name";
        return false;
    }
    std::string path = sceneFile(name);
    if (!isRegularFile(path)) {
        error = "no scene '" + std::string(name) + "' (" + path + ")";
        return false;
    }
    auto file = DataFile::load(path, error);
    if (!file) return false;
    return activate(name, file, error);
}

void SceneManager::stepAsync(AsyncLoad& load) {
    const auto began = std::chrono::steady_clock::now();
    stepAsyncWork(load);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    // Activation runs inside a slice too, so its cost counts towards the longest one.
    load.longestSliceMs_ = std::max(load.longestSliceMs_, ms);
    ++load.slices_;
    if (load.done_ && !load.failed_)
        log::info("scene '" + load.scene_ + "' loaded in the background over " + std::to_string(load.slices_) +
                  " frames; longest frame's share " + std::to_string(load.longestSliceMs_) + " ms");
}

void SceneManager::stepAsyncWork(AsyncLoad& load) {
    std::string error;
    if (!load.parsed_) {
        load.parsed_ = true;
        if (validSceneName(load.scene_) && isRegularFile(sceneFile(load.scene_)))
            load.file_ = DataFile::load(sceneFile(load.scene_), error);
        else
            error = "no scene '" + load.scene_ + "'";
        if (!load.file_) {
            log::error("loading scene: " + error);
            load.failed_ = load.done_ = true;
            return;
        }
        load.templates_ = templatesUsedBy(load.file_->root());
    } else if (load.nextTemplate_ < load.templates_.size()) {
        // One template per frame: the loading bar moves and frames stay short.
        engine_.resources().load(load.templates_[load.nextTemplate_++], error);
    }
    float total = 1.0f + static_cast<float>(load.templates_.size());
    float done = 1.0f + static_cast<float>(load.nextTemplate_);
    load.progress_ = 0.9f * done / total;
    if (done < total || !load.allowSceneActivation) return;
    load.progress_ = 0.9f;
    if (!activate(load.scene_, load.file_, error)) {
        log::error("loading scene: " + error);
        load.failed_ = true;
    } else {
        load.progress_ = 1.0f;
    }
    load.done_ = true;
}

void SceneManager::update() {
    if (!requested_.empty()) {
        // Taken out and cleared before loading, so a loadScene call made during the load is kept
        // for the next update.
        std::string name = std::move(requested_);
        requested_.clear();
        async_.reset();  // a plain load supersedes one still in the background
        std::string error;
        if (!loadSceneNow(name, error)) log::error("loading scene: " + error);
        return;
    }
    if (async_ && !async_->done_) {
        // This second owner keeps the load alive while it is stepped, since activation can run
        // code that calls loadSceneAsync and replaces async_.
        auto keep = async_;
        stepAsync(*keep);
        // The comparison keeps such a newly requested load from being dropped with the finished
        // one.
        if (keep->done_ && async_ == keep) async_.reset();
    }
}

}  // namespace engine
