#pragma once

#include <functional>
#include <optional>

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
};

using MenuWalletLookup = std::function<std::optional<MenuWallet>(engine::GameObject&)>;

void setMenuWalletLookup(MenuWalletLookup lookup);
std::optional<MenuWallet> menuWalletOn(engine::GameObject& object);
