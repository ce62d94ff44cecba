#include <gtest/gtest.h>

#include <string>

#include "engine/core/Input.h"

using namespace engine;

// Keys go by SDL's names, letters and digits included, in any case.
TEST(KeyNames, EverySdlNameReadsAsItsKey) {
    struct Case {
        const char* name;
        Key key;
    } cases[] = {
        {"M", Key::M},         {"m", Key::M},          {"q", Key::Q},           {"x", Key::X},
        {"3", Key::Num3},      {"0", Key::Num0},       {"1", Key::Num1},        {"Return", Key::Enter},
        {"Enter", Key::Enter}, {"escape", Key::Escape}, {"Delete", Key::Delete}, {"F12", Key::F12},
        {"PadStart", Key::PadStart}, {"FocusLost", Key::FocusLost}, {"Up", Key::Up},
        {"Left Ctrl", static_cast<Key>(224)}, {"Keypad 1", static_cast<Key>(89)}, {"AC Back", static_cast<Key>(270)},
    };
    for (const Case& c : cases) {
        auto k = keyFromName(c.name);
        ASSERT_TRUE(k.has_value()) << c.name;
        EXPECT_EQ(*k, c.key) << c.name;
    }
    for (const char* bad : {"", "Hyper", "MM", "Keypad", "F25", "Pad"}) EXPECT_FALSE(keyFromName(bad)) << bad;
}

TEST(KeyNames, EveryKeyWithANameReadsBackAsItself) {
    int named = 0;
    for (int code = 0; code < static_cast<int>(Key::Count); ++code) {
        const Key k = static_cast<Key>(code);
        const std::string name = keyName(k);
        if (name.empty()) continue;
        ++named;
        auto back = keyFromName(name);
        ASSERT_TRUE(back.has_value()) << name;
        // SDL names two keys "Return": the name means the main one.
        if (name != "Return") {
            EXPECT_EQ(static_cast<int>(*back), code) << name;
        }
    }
    EXPECT_EQ(named, 227 + 13);  // SDL 2's named scancodes, the pad's buttons and FocusLost
}
