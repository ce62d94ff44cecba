#include "game/crates/CrateOpenerManager.h"

#include "engine/core/Log.h"
#include "game/crates/CrateManager.h"
#include "game/state/SceneNames.h"

void CrateOpenerManager::describe(engine::Fields& f) {
    f.field("UIChoose", &CrateOpenerManager::UIChoose);
    f.field("UIOpen", &CrateOpenerManager::UIOpen);
    f.field("UIWon", &CrateOpenerManager::UIWon);
    f.field("anim", &CrateOpenerManager::anim);
    f.field("images", &CrateOpenerManager::images);
    f.field("wonIndex", &CrateOpenerManager::wonIndex, {0, 1000});
    f.field("spriteOnWon", &CrateOpenerManager::spriteOnWon);
    f.field("crate1", &CrateOpenerManager::crate1);
    f.field("crate2", &CrateOpenerManager::crate2);
    f.field("crate3", &CrateOpenerManager::crate3);
    f.field("wonText", &CrateOpenerManager::wonText);
    f.handler("OpenCrate1", &CrateOpenerManager::OpenCrate1);
    f.handler("OpenCrate2", &CrateOpenerManager::OpenCrate2);
    f.handler("OpenCrate3", &CrateOpenerManager::OpenCrate3);
    f.handler("takeIt", &CrateOpenerManager::takeIt);
}

void CrateOpenerManager::start() {
    sprites = {{"crate1", crate1}, {"crate2", crate2}, {"crate3", crate3}};
    if (wonText) wonCaption_ = wonText->text();
}

namespace {
void openNumber(CrateOpenerManager& opener, int number) {
    if (const Crate* crate = CrateManager::crateNumber(number)) opener.OpenCrate(*crate);
    else engine::log::error("CrateOpenerManager: no crate " + std::to_string(number) + " (no CrateManager was created)");
}
}  // namespace

void CrateOpenerManager::OpenCrate1() { openNumber(*this, 1); }
void CrateOpenerManager::OpenCrate2() { openNumber(*this, 2); }
void CrateOpenerManager::OpenCrate3() { openNumber(*this, 3); }

void CrateOpenerManager::showPicture(engine::ui::Image& image, const std::optional<CrateItem>& item) {
    auto it = item ? sprites.find(item->getId()) : sprites.end();
    // No picture: hidden, rather than the flat box an image without a sprite draws.
    image.setSprite(it == sprites.end() ? engine::Texture{} : it->second);
    image.gameObject().setActive(it != sprites.end());
}

void CrateOpenerManager::OpenCrate(const Crate& crate) {
    // Two openings at once would race for the same panels.
    if (opening_) return;
    for (size_t j = 0; j < images.size(); ++j) {
        std::optional<CrateItem> item = crate.getReward();
        if (engine::ui::Image* image = images[j].get()) showPicture(*image, item);
        if (static_cast<int>(j) == wonIndex) {
            if (engine::ui::Image* won = spriteOnWon.get()) showPicture(*won, item);
            wonItem = item ? item->getId() : std::string();
            if (wonText) wonText->setText(item ? wonCaption_ : std::string(kNothingWon));
        }
    }
    if (UIChoose) UIChoose->setActive(false);
    if (UIOpen) UIOpen->setActive(true);
    if (anim) anim->setBool(anim::open, true);
    opening_ = true;
    startRoutine(ShowCrateOpening(crate));
}

engine::Routine CrateOpenerManager::ShowCrateOpening(const Crate&) {
    co_await engine::seconds(2);
    if (anim) anim->setBool(anim::open, false);
    co_await engine::seconds(1.5f);
    if (UIWon) UIWon->setActive(true);
    if (UIOpen) UIOpen->setActive(false);
    opening_ = false;
    engine::log::info("You won: " + wonItem);
}

void CrateOpenerManager::takeIt() {
    if (UIChoose) UIChoose->setActive(true);
    if (UIWon) UIWon->setActive(false);
}
