#include "game/level/FirstScene.h"

#include "engine/store/ProgressStore.h"
#include "game/state/ProgressKeys.h"
#include "game/state/SceneNames.h"

void FirstScene::describe(engine::Fields& f) { f.field("progressImage", &FirstScene::progressImage); }

void FirstScene::start() {
    store().setInt(keys::menuIndex, 0);
    startRoutine(LoadNextScene());
}

void FirstScene::update() {
    if (progressImage) progressImage->setFillAmount(percent);
}

engine::Routine FirstScene::LoadNextScene() {
    co_await engine::seconds(0.1f);
    async = world().scenes().loadSceneAsync(scenes::mainBuildIndex);
    async->allowSceneActivation = true;
    while (!async->isDone()) {
        const float p = async->progress();
        if (p < 0.9f) {
            percent = p;
        } else {
            percent = p / 0.9f;
            async->allowSceneActivation = true;
        }
        co_await engine::nextFrame();
    }
}
