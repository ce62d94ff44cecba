#include "game/presentation/hordeCount.h"

#include "engine/ui/TextLabel3D.h"
#include "engine/ui/Widgets.h"
#include "game/horde/player.h"
#include "game/rivals/enemy.h"

namespace {
constexpr const char* kRowCount = "Count";
}

// A player component takes precedence over an enemy one.
int hordeCount::count() const {
    if (auto* p = gameObject().getComponent<player>()) return p->zombieCountTemp;
    if (auto* e = gameObject().getComponent<enemy>()) return e->zombieCountTemp;
    return 0;
}

void hordeCount::start() {
    if (auto* l = gameObject().getComponent<engine::ui::TextLabel3D>()) baseSize_ = l->fontSize();
    show(count());
}

void hordeCount::show(int n) {
    // shown_ begins at -1, so the first figure appears without a jump.
    if (shown_ >= 0 && n != shown_) punchLeft_ = punchTime;
    shown_ = n;
    label_ = n > 0 ? std::to_string(n) : std::string();
    if (auto* l = gameObject().getComponent<engine::ui::TextLabel3D>()) l->setText(label_);
    if (auto* e = gameObject().getComponent<enemy>(); e && e->nameInUI)
        if (engine::GameObject* c = e->nameInUI->findChild(kRowCount))
            if (auto* t = c->getComponent<engine::ui::Text>()) t->setText(label_);
}

void hordeCount::lateUpdate() {
    const int n = count();
    if (n != shown_) show(n);
    auto* l = gameObject().getComponent<engine::ui::TextLabel3D>();
    if (!l || punchLeft_ <= 0) return;
    punchLeft_ -= deltaTime();
    const float k = punchTime > 0 && punchLeft_ > 0 ? punchLeft_ / punchTime : 0;
    l->setFontSize(baseSize_ * (1 + punch * k));
}
