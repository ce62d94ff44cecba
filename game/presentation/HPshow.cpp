#include "game/presentation/HPshow.h"

#include "engine/render/RenderComponents.h"
#include "engine/ui/Gui.h"
#include "game/state/SceneNames.h"

void HPshow::describe(engine::Fields& f) {
    f.field("blood_red", &HPshow::blood_red);
    f.field("blood_green", &HPshow::blood_green);
    f.field("blood_black", &HPshow::blood_black);
}

void HPshow::start() {
    if (engine::GameObject* cam = findFirstWithTag(tags::MainCamera)) cameraOBJ = cam->ref();
    startRoutine(waitHP());
}

// An HP value written in the first 0.1 seconds after start() still becomes the full life. Until
// then HPAll is 0 and the bar has no width.
engine::Routine HPshow::waitHP() {
    co_await engine::seconds(0.1f);
    HPAll = HP;
}

engine::Routine HPshow::waitBloodPlay() {
    co_await engine::seconds(3);
    bloodPlayDO = false;
}

// Damage that leaves life shows the bar: 100 less 30 gives 70. At zero or below, HP is held at 0
// and the bar is hidden at once.
void HPshow::hit(float HPdown) {
    HP -= HPdown;
    if (HP > 0) {
        bloodPlayDO = true;
        startRoutine(waitBloodPlay());
    } else {
        bloodPlayDO = false;
        HP = 0;
    }
}

// Changes no HP itself; the caller adjusts the value, and this makes the result visible.
void HPshow::recover() {
    bloodPlayDO = true;
    startRoutine(waitBloodPlay());
}

void HPshow::onGui(engine::Gui& gui) {
    if (!bloodPlayDO || !cameraOBJ) return;
    auto* cam = cameraOBJ->getComponent<engine::render::Camera>();
    if (!cam) return;
    const float sw = gui.screenWidth(), sh = gui.screenHeight();
    engine::Vec3 anchor = gameObject().engine().drawnPosition(gameObject()) + engine::Vec3::up() * 2;
    engine::Vec3 s = cam->worldToScreen(anchor, {sw, sh});
    engine::Vec2 p{s.x, sh - s.y};
    float w = HPAll * sw * 0.5f / 1280;
    float h = w / 10;
    if (HP < 0) HP = 0;
    gui.drawTexture({p.x - w / 2, p.y - h, w, h}, blood_black);
    float fill = HPAll != 0 ? w * HP / HPAll : 0;  // nothing captured yet: nothing to show
    gui.drawTexture({p.x - w / 2, p.y - h, fill, h}, isPlayer ? blood_red : blood_green);
}
