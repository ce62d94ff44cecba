#pragma once

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Widgets.h"

// The loading screen: loads the second scene of the build list in the
// background and shows its progress on the bar.
class FirstScene : public engine::Component {
public:
    float percent = 0;
    std::shared_ptr<engine::AsyncLoad> async;
    engine::Ref<engine::ui::Image> progressImage;  // read live, every update

    static void describe(engine::Fields& f);
    void start() override;
    void update() override;

private:
    engine::Routine LoadNextScene();
};
