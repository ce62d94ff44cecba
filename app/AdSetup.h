#pragma once

#include <string>

#include "app/Options.h"

namespace engine {
class Engine;
}

namespace app {

// The advert provider the options ask for (house, none, fail), and, when the run
// starts in a scene other than the loading scene (which makes it), the kept ad
// controller object, started so that the first scene load already loads adverts.
// Call before the first scene loads.
void setUpAds(const Options& options, engine::Engine& engine, const std::string& startScene);

}  // namespace app
