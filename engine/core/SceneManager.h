#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DataFile.h"

namespace engine {

class Engine;

// A scene loading in the background: the work is spread over frames, and
// progress reaches 0.9 when only activation is left.
class AsyncLoad {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& sceneName() const { return scene_; }
    // The longest single frame's share of the work so far, in milliseconds of wall time.
    bool allowSceneActivation = true;

private:
    friend class SceneManager;
    std::string scene_;
    std::shared_ptr<const DataFile> file_;
    std::vector<std::string> templates_;
    size_t nextTemplate_ = 0;
    bool parsed_ = false;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    double longestSliceMs_ = 0;
    int slices_ = 0;
};

// Scenes by name and by build position. Every load replaces the whole scene but
// the kept objects, at the end of the frame in which it was asked.
class SceneManager {
public:
    explicit SceneManager(Engine& engine) : engine_(engine) {}

    // assets/scenes/build.json: {"scenes": ["loading", "main", "game"]}
    bool loadBuildList(std::string& error);
    const std::vector<std::string>& buildList() const { return buildList_; }
    void setBuildList(std::vector<std::string> scenes) { buildList_ = std::move(scenes); }

    void loadScene(std::string_view name);
    void loadScene(int buildIndex);
    std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);
    std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name);
    // Loads at once (boot, tools, tests); the old scene stays if the new one fails.
    bool loadSceneNow(std::string_view name, std::string& error);

    const std::string& activeScene() const { return active_; }
    int loadCount() const { return loadCount_; }
    // Every scene loaded since the engine began, in order.
    const std::vector<std::string>& history() const { return history_; }
    // The background load under way, or none.
    const AsyncLoad* pendingAsync() const { return async_.get(); }
    std::string sceneFile(std::string_view name) const;
    // The templates a scene's data uses, in the order a background load reads them.
    std::vector<std::string> templatesUsedBy(const nlohmann::json& scene) const;
    static bool validSceneName(std::string_view name);

    // Step 10 of the frame: a requested load, or the next slice of a background one.
    void update();

private:
    bool activate(std::string_view name, const std::shared_ptr<const DataFile>& file, std::string& error);
    void stepAsync(AsyncLoad& load);
    void stepAsyncWork(AsyncLoad& load);

    Engine& engine_;
    std::vector<std::string> buildList_;
    std::string active_;
    std::string requested_;
    std::shared_ptr<AsyncLoad> async_;
    std::vector<std::string> history_;
    int loadCount_ = 0;
};

}  // namespace engine
