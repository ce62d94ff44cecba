#pragma once

#include "engine/audio/NullAudio.h"
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiPass.h"
#include "engine/ui/registerUi.h"

// An engine with one canvas at its root, and a pointer that goes through the
// UI pass the way the window drives it: routePointer, then the tick.
struct UiTestScene {
    engine::Engine e;
    engine::GameObject& canvas;
    engine::Vec2 screen{1280, 720};

    UiTestScene() : canvas(e.createObject("Canvas")) {
        engine::ui::registerUiComponents();
        engine::audio::installSilentAudio(e);
        canvas.addComponent<engine::ui::Canvas>();
    }

    engine::GameObject& add(const char* name, engine::GameObject& parent, engine::ui::RectTransform t) {
        engine::GameObject& o = e.createObject(name, &parent);
        o.addComponent<engine::ui::UiRect>().setRectTransform(t);
        return o;
    }

    // One frame with the pointer in this state; returns whether the UI took it.
    bool pointerFrame(engine::Vec2 at, bool held, bool pressed, bool released) {
        auto& p = e.input().pointer;
        p.position = at;
        p.held = held;
        p.pressedThisFrame = pressed;
        p.releasedThisFrame = released;
        bool taken = engine::ui::routePointer(e, e.input(), screen);
        e.tick(1.0f / 60);
        return taken;
    }
    bool press(engine::Vec2 at) { return pointerFrame(at, true, true, false); }
    bool drag(engine::Vec2 at) { return pointerFrame(at, true, false, false); }
    bool release(engine::Vec2 at) { return pointerFrame(at, false, false, true); }
};
