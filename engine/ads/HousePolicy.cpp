#include "engine/ads/HousePolicy.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/DataFile.h"

namespace engine::ads {

std::optional<HousePolicy> parseHousePolicy(const std::string& path, const std::string& text, std::string& error) {
    auto file = DataFile::parse(path, text, error);
    if (!file) return std::nullopt;
    const nlohmann::json& root = file->root();
    if (!root.is_object()) {
        error = file->describe("", "expected an object with unaskedEvery, skipAfter");
        return std::nullopt;
    }
    HousePolicy p;
    for (const auto& item : root.items()) {
        const std::string& key = item.key();
        const auto& value = item.value();
        float* out = key == "unaskedEvery" ? &p.unaskedEvery : key == "skipAfter" ? &p.skipAfter : nullptr;
        if (!out) {
            if (!key.empty() && key[0] == '_') continue;
            error = file->describe("/" + key, "unknown field '" + key + "' (unaskedEvery, skipAfter)");
            return std::nullopt;
        }
        if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0 ||
            value.get<double>() > 86400) {
            error = file->describe("/" + key, "expected seconds from 0 to 86400");
            return std::nullopt;
        }
        *out = value.get<float>();
    }
    return p;
}

HousePolicy loadHousePolicy(const std::string& assetRoot, std::string& error) {
    const std::string path = (std::filesystem::path(assetRoot) / "ads" / "house-policy.json").string();
    std::ifstream in(path);
    if (!in) return {};
    std::stringstream ss;
    ss << in.rdbuf();
    return parseHousePolicy(path, ss.str(), error).value_or(HousePolicy{});
}

}  // namespace engine::ads
