#pragma once

#include <string>
#include <string_view>

#include "engine/core/Engine.h"

// Shows the loading panel (when there is one) with its caption, and loads the scene once
// the panel has been drawn: the long frame of the load (a city and its navigation mesh)
// is then spent behind the panel instead of under a frozen button.
void loadBehindPanel(engine::Component& owner, engine::GameObject* panel, std::string_view scene,
                     const std::string& caption);

// "Loading level 3 - Nagasaki"; past the level list, whose city is drawn at the start, "Loading level 31".
std::string loadingCaption(int level);
