#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/store/ProgressStore.h"
#include "game/level/gameManage.h"
#include "game/registerGame.h"
#include "support/ColourVision.h"

using namespace engine;
using colourVision::Sight;

namespace {
// The player's horde as tools/assetgen paints it: the lime skin and the teal band.
const std::vector<Color> kPlayer = {Color::rgba8(125, 225, 45), Color::rgba8(0, 235, 190)};

struct Closest {
    double distance = 1e9;
    std::string between;
};

// The closest two hordes over every kind of sight: rival against rival, and rival against
// either of the player's colours.
Closest closest(const std::vector<Color>& rivals) {
    Closest c;
    auto consider = [&](Color a, Color b, Sight s, const std::string& what) {
        const double d = colourVision::apart(a, b, s);
        if (d < c.distance) c = {d, what + " for " + colourVision::nameOf(s)};
    };
    for (Sight s : colourVision::kAllSights)
        for (size_t i = 0; i < rivals.size(); ++i) {
            for (Color p : kPlayer) consider(rivals[i], p, s, "rival " + std::to_string(i) + " and the player");
            for (size_t j = i + 1; j < rivals.size(); ++j)
                consider(rivals[i], rivals[j], s, "rivals " + std::to_string(i) + " and " + std::to_string(j));
        }
    return c;
}

std::vector<Color> rgb(std::initializer_list<std::array<int, 3>> list) {
    std::vector<Color> out;
    for (const auto& c : list)
        out.push_back(Color::rgba8(static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                                   static_cast<std::uint8_t>(c[2])));
    return out;
}
}  // namespace

// The check itself: known palettes measure what they should, so a pass means something.
TEST(HordePalette, TheDistanceTellsAMuddyPaletteFromAClearOne) {
    // The palette the game had: cyan beside the player's teal is one colour to a tritanope.
    const Closest old = closest(rgb({{230, 30, 30}, {40, 90, 255}, {150, 50, 220}, {255, 130, 20}, {20, 220, 230},
                                     {245, 245, 245}, {255, 60, 180}}));
    EXPECT_LT(old.distance, 8) << old.between;
    EXPECT_NE(old.between.find("tritanopia"), std::string::npos) << old.between;
    // Red, orange and brown read alike, to everyone and more so without red cones.
    EXPECT_LT(closest(rgb({{230, 30, 30}, {255, 130, 20}, {140, 80, 40}})).distance, 20);
    // Greys are greys to every eye: black to white is the whole lightness scale.
    for (Sight s : colourVision::kAllSights)
        EXPECT_NEAR(colourVision::apart(Color::rgba8(0, 0, 0), Color::rgba8(255, 255, 255), s), 100, 0.5)
            << colourVision::nameOf(s);
}

// Every rival colour of the shipped level, one per skin, apart from every other horde's
// at a glance whatever the player's colour vision.
TEST(HordePalette, TheShippedHordesStayApartForEveryKindOfSight) {
    MemoryStore store;
    Engine engine{std::string(SHAMBLE_SOURCE_DIR) + "/assets"};
    log::setStderrLevel(LogLevel::Error);
    engine.setStore(&store);
    game::registerGame(engine);
    std::string error;
    ASSERT_TRUE(engine.scenes().loadSceneNow("game", error)) << error;
    log::setStderrLevel(LogLevel::Info);
    const gameManage& m = *engine.findFirstWithTag("gameManage")->getComponent<gameManage>();
    ASSERT_EQ(m.hordeColor.size(), m.zombieColor.size());
    ASSERT_GE(m.hordeColor.size(), 7u);
    const Closest c = closest(m.hordeColor);
    EXPECT_GE(c.distance, 24) << c.between;
}
