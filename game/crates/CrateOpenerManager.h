#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/ui/Widgets.h"
#include "game/crates/Crate.h"

// The crate screen: the player picks a crate on the choice panel, a reel of
// reward pictures spins on the opening panel, and the prize waits on the prize
// panel until taken. The prize is shown and logged; nothing is stored or credited.
class CrateOpenerManager : public engine::Component {
public:
    // Designer-set.
    engine::Ref<engine::GameObject> UIChoose;
    engine::Ref<engine::GameObject> UIOpen;
    engine::Ref<engine::GameObject> UIWon;
    engine::Ref<engine::Animator> anim;
    std::vector<engine::Ref<engine::ui::Image>> images;
    int wonIndex = 0;
    engine::Ref<engine::ui::Image> spriteOnWon;
    // Set by the code: id of the prize of the last opening.
    std::string wonItem;
    engine::Texture crate1, crate2, crate3;
    std::unordered_map<std::string, engine::Texture> sprites;
    // The prize panel's caption; a draw that gave nothing says so here instead of
    // showing an empty picture.
    engine::Ref<engine::ui::Text> wonText;

    static void describe(engine::Fields& f);
    void start() override;

    void OpenCrate1();
    void OpenCrate2();
    void OpenCrate3();
    void OpenCrate(const Crate& crate);
    void takeIt();
    bool opening() const { return opening_; }

    static constexpr const char* kNothingWon = "Nothing this time";

private:
    engine::Routine ShowCrateOpening(const Crate& crate);
    void showPicture(engine::ui::Image& image, const std::optional<CrateItem>& item);

    bool opening_ = false;
    std::string wonCaption_;  // the caption as the designer wrote it
};
