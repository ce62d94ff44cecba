/*
 * Reads a house advert's settings from a JSON file named after its ad unit id. loadHouseUnit
 * checks the id, reads the whole file and passes the text to parseHouseUnit, which checks each
 * field as it meets it and then the fields against each other. The result is either a complete
 * unit or null with the error filled in, so a half-read unit does not get out.
 */
#include "engine/ads/HouseUnit.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/DataFile.h"

namespace engine::ads {

// The id becomes part of a path, so separators are refused along with dots at either end or in a
// row: "menu.top" passes, ".menu" and "a..b" do not.
bool validUnitId(std::string_view id) {
    if (id.empty() || id.size() > 100 || id.front() == '.' || id.back() == '.') return false;
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return false;
    return id.find("..") == std::string_view::npos;
}

std::optional<HouseUnit> parseHouseUnit(const std::string& path, const std::string& text, std::string& error) {
    auto file = DataFile::parse(path, text, error);
    if (!file) return std::nullopt;
    const nlohmann::json& root = file->root();
    if (!root.is_object()) {
        error = file->describe("", "expected an object with fill, latency, countdown");
        return std::nullopt;
    }
    HouseUnit u;
    bool closeAfterSet = false;
    for (const auto& item : root.items()) {
        // Named, not bound: lambdas may not capture structured bindings under clang 14 (the browser build).
        const std::string& key = item.key();
        const auto& value = item.value();
        const std::string pointer = "/" + key;
        // The number test must come first, as get<double> throws on other types. On failure out
        // keeps its old value and error names the field.
        auto seconds = [&](float& out) {
            if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0 ||
                value.get<double>() > 3600) {
                error = file->describe(pointer, "expected seconds from 0 to 3600");
                return false;
            }
            out = value.get<float>();
            return true;
        };
        auto textField = [&](std::string& out) {
            if (!value.is_string()) {
                error = file->describe(pointer, "expected a text");
                return false;
            }
            out = value.get<std::string>();
            return true;
        };
        bool ok = true;
        if (key == "fill") {
            if (!value.is_boolean()) {
                error = file->describe(pointer, "expected true or false");
                return std::nullopt;
            }
            u.fill = value.get<bool>();
        } else if (key == "latency") {
            ok = seconds(u.latency);
        } else if (key == "countdown") {
            ok = seconds(u.countdown);
        } else if (key == "closeAfter") {
            ok = seconds(u.closeAfter);
            // Remembered because the default depends on countdown, which may come later in the
            // file.
            closeAfterSet = true;
        } else if (key == "art") {
            ok = textField(u.art);
        } else if (key == "headline") {
            ok = textField(u.headline);
        } else if (key == "caption") {
            ok = textField(u.caption);
        } else if (key.empty() || key[0] != '_') {
            // Keys that begin with an underscore, such as "_note", fall through and are ignored;
            // other unknown keys fail, so a misspelt field does not quietly leave a default in
            // place.
            error = file->describe(pointer, "unknown field '" + key +
                                                "' (fill, latency, countdown, closeAfter, art, headline, caption)");
            return std::nullopt;
        }
        if (!ok) return std::nullopt;
    }
    // With a countdown of 15 and no closeAfter, this gives 15 and not the struct's own 5.
    if (!closeAfterSet) u.closeAfter = u.countdown;
    // Checked after the loop, when both values are final. HouseProvider relies on it when it
    // closes an advert at the end of the countdown.
    if (u.closeAfter > u.countdown) {
        error = file->describe("/closeAfter", "must not be longer than the countdown");
        return std::nullopt;
    }
    return u;
}

std::optional<HouseUnit> loadHouseUnit(const std::string& assetRoot, std::string_view unitId, std::string& error) {
    if (!validUnitId(unitId)) {
        error = "ad unit id '" + std::string(unitId) + "' is not a valid name (letters, digits, '-', '_', '.')";
        return std::nullopt;
    }
    // The extension is appended as text, so a dot inside the id survives: "menu.top" reads
    // ads/menu.top.json under the asset root.
    const std::string path = (std::filesystem::path(assetRoot) / "ads" / (std::string(unitId) + ".json")).string();
    std::ifstream in(path);
    if (!in) {
        error = "no house advert for ad unit id '" + std::string(unitId) + "' (" + path + ")";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parseHouseUnit(path, ss.str(), error);
}

}  // namespace engine::ads
