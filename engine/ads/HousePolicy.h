#pragma once

#include <optional>
#include <string>

namespace engine::ads {

// What the house provider allows of the adverts a player did not ask for (those
// that offer no reward), as a mediation layer's frequency cap would, from
// assets/ads/house-policy.json:
//   { "unaskedEvery": 180, "skipAfter": 5 }
// unaskedEvery: seconds of play that must pass after one such advert before the
// next may show; skipAfter: seconds after which such an advert may be closed.
struct HousePolicy {
    float unaskedEvery = 180;
    float skipAfter = 5;
};

// Null with `error` ("file:line: /field: message") when the text is not a policy.
std::optional<HousePolicy> parseHousePolicy(const std::string& path, const std::string& text, std::string& error);
// The policy in `assetRoot`/ads; the defaults above when there is no file, and
// also, with `error` set, when the file is not a policy.
HousePolicy loadHousePolicy(const std::string& assetRoot, std::string& error);

}  // namespace engine::ads
