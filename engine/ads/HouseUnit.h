#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine::ads {

// One ad unit of the house provider, from assets/ads/<unit id>.json:
//   { "fill": true, "latency": 1.5, "countdown": 15, "closeAfter": 5,
//     "art": "ad_horde", "headline": "...", "caption": "..." }
// fill: whether loads succeed; latency: seconds a load takes; countdown: seconds
// the advert runs (a rewarded one pays at its end); closeAfter: seconds before
// the close button shows (the countdown when absent).
struct HouseUnit {
    bool fill = true;
    float latency = 1;
    float countdown = 5;
    float closeAfter = 5;
    std::string art;
    std::string headline;
    std::string caption;
};

// Unit ids name files, so they are kept to letters, digits, '-', '_' and inner '.'.
bool validUnitId(std::string_view unitId);
// Null with `error` ("file:line: /field: message") when the text is not a unit.
std::optional<HouseUnit> parseHouseUnit(const std::string& path, const std::string& text, std::string& error);
std::optional<HouseUnit> loadHouseUnit(const std::string& assetRoot, std::string_view unitId, std::string& error);

}  // namespace engine::ads
