#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/ui/Widgets.h"
#include "game/crates/Crate.h"

// The crate screen: the player picks a crate on the choice panel and pays its price in
// coins; a reel of reward pictures spins on the opening panel, and the prize waits on
// the prize panel until taken. The price and the prize are stored the moment the crate
// is opened, in one write, so no crash or closed tab keeps one without the other.
class CrateOpenerManager : public engine::Component {
public:
    // Designer-set. The panels, images and texts are read live, at each opening and
    // update; the three tier pictures once, at start, into `sprites`.
    engine::Ref<engine::GameObject> UIChoose;
    engine::Ref<engine::GameObject> UIOpen;
    engine::Ref<engine::GameObject> UIWon;
    engine::Ref<engine::Animator> anim;
    std::vector<engine::Ref<engine::ui::Image>> images;
    int wonIndex = 0;  // which of `images` (from 0) shows the prize, and spriteOnWon with it; read at each opening
    engine::Ref<engine::ui::Image> spriteOnWon;
    // Set by the code: id of the prize of the last opening.
    std::string wonItem;
    engine::Texture crate1, crate2, crate3;
    std::unordered_map<std::string, engine::Texture> sprites;
    // The prize panel's caption; a draw that gave nothing says so here instead of
    // showing an empty picture.
    engine::Ref<engine::ui::Text> wonText;
    engine::Ref<engine::ui::Text> prizeText;  // the prize's name and what it did
    engine::Ref<engine::ui::Text> noteText;   // the choice panel's note; says when coins are short
    engine::Ref<engine::ui::Text> coinText;   // the balance to pay with

    static void describe(engine::Fields& f);
    void start() override;
    void update() override;

    void OpenCrate1();
    void OpenCrate2();
    void OpenCrate3();
    void OpenCrate(const Crate& crate);
    void takeIt();
    bool opening() const { return opening_; }
    // What the last opening did ("Life step 4/10 for Biter"), "" if it gave nothing.
    const std::string& lastEffect() const { return lastEffect_; }
    // The coins to pay with: the menu's balance when the screen is over the menu, else the store's.
    int coins();

    static constexpr const char* kNothingWon = "Nothing this time";

private:
    engine::Routine ShowCrateOpening(const Crate& crate);
    void showPicture(engine::ui::Image& image, const std::optional<CrateItem>& item);

    // Takes the price and gives the prize in one write; false when the coins fall short.
    bool pay(const Crate& crate, int price, const std::optional<CrateItem>& prize);

    bool opening_ = false;
    std::string wonCaption_;  // the caption as the designer wrote it
    std::string note_;        // the note as the designer wrote it
    std::string lastEffect_;
    int coinsShown_ = -1;
    // The menu's balance, when the screen is over the menu: read every frame without a search.
    engine::Ref<engine::GameObject> menu_;
    int* menuCoins_ = nullptr;
};
