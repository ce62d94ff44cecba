#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

namespace game {
// The report's "ads" block: the provider, what is loaded, the unit-id indices,
// adverts shown, rewards paid, the stored "playerMoney", the adverts the
// provider's frequency cap skipped or held back from a new player, and the text
// of the advert on screen.
void writeAdsReport(engine::Engine& engine, nlohmann::json& report);
}  // namespace game
