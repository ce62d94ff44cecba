#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

// What a coin reward needs of the main menu's manager: its balance and the
// text that shows it. The menu's component type installs the lookup that
// finds them on its object, so the ad controller does not depend on the menu.
struct MenuWallet {
    int* coinCount = nullptr;
    engine::ui::Text* coinText = nullptr;
    // The zombie type the menu shows, which a crate's step prize raises, and its name.
    int shownType = 0;
    std::string shownName;
    // Shows the stored upgrade steps again after something else changed them.
    std::function<void()> refresh;
};

using MenuWalletLookup = std::function<std::optional<MenuWallet>(engine::GameObject&)>;

void setMenuWalletLookup(MenuWalletLookup lookup);
std::optional<MenuWallet> menuWalletOn(engine::GameObject& object);
