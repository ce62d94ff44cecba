#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/math/Vec3.h"

namespace engine {

// Keyboard keys carry their USB HID usage, the number SDL's scancodes carry too, so
// every key SDL names has a value here without a table of our own to keep in step.
enum class Key : std::uint16_t {
    A = 4, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num1 = 30, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9, Num0,
    Enter = 40, Escape, Backspace, Tab, Space,
    F1 = 58, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Insert = 73, Home, PageUp, Delete, End, PageDown, Right, Left, Down, Up,
    // One past the last keyboard usage that has a name.
    KeyboardEnd = 291,
    // A game controller's buttons, by their position on the pad.
    PadA = KeyboardEnd, PadB, PadX, PadY, PadStart, PadBack, PadLeftShoulder, PadRightShoulder,
    PadUp, PadDown, PadLeft, PadRight,
    // Not a key: down on the first frame after the window lost focus or the app was
    // sent to the background, so a level can pause itself for the player's return.
    FocusLost,
    Count
};

// Keys by the names SDL gives them ("Escape", "Delete", "M", "1", "Left Ctrl",
// "Keypad 1"; any case) and, for the pad, "PadA", "PadStart"…; scripts and key
// bindings in scenes use these. "Enter" is taken for "Return".
std::optional<Key> keyFromName(std::string_view name);
// SDL's name of the key; "" for a number no key has.
const char* keyName(Key k);

// What the player did this frame; the window layer fills it before the tick
// and the engine clears the per-frame edges after it.
class Input {
public:
    void press(Key k) {
        down_.set(idx(k));
        held_.set(idx(k));
    }
    void release(Key k) { held_.reset(idx(k)); }
    // Pressed during this frame.
    bool keyDown(Key k) const { return down_.test(idx(k)); }
    bool keyHeld(Key k) const { return held_.test(idx(k)); }

    // One pointer (mouse or the first touch), in window pixels, origin top left.
    struct Pointer {
        Vec2 position{};
        bool held = false;
        bool pressedThisFrame = false;
        bool releasedThisFrame = false;
    };
    Pointer pointer;
    Vec2 gamepadStick{};  // left stick, x right and y up, -1..1

    // Every finger on the screen, by the id the platform gives it. The first finger
    // down is also the pointer until it lifts, for what follows a single pointer
    // (an advert's close button, menus); what tracks several reads contacts().
    struct Touch {
        std::int64_t id = 0;
        Pointer state;
    };
    static constexpr std::size_t kMaxTouches = 10;
    // Ids of the contacts that are not a finger.
    static constexpr std::int64_t kMouseContact = -1;

    void touchDown(std::int64_t id, Vec2 at);
    void touchMove(std::int64_t id, Vec2 at);
    void touchUp(std::int64_t id, Vec2 at);
    // This frame's fingers, a lifted one for the frame it lifted in.
    std::span<const Touch> touches() const { return {touches_.data(), touchCount_}; }
    // Whether the pointer is a finger's copy rather than the mouse.
    bool pointerIsTouch() const { return pointerTouch_.has_value(); }

    // Every pointer that can press on its own: each finger, and the mouse pointer
    // (id kMouseContact) unless it is a finger's copy. f(id, const Pointer&).
    template <typename F>
    void forEachContact(F&& f) const {
        if (!pointerTouch_) f(kMouseContact, pointer);
        for (std::size_t i = 0; i < touchCount_; ++i) f(touches_[i].id, touches_[i].state);
    }

    void endFrame();
    void clear() {
        down_.reset();
        held_.reset();
        pointer = {};
        gamepadStick = {};
        touchCount_ = 0;
        pointerTouch_.reset();
    }

private:
    static size_t idx(Key k) { return static_cast<size_t>(k); }
    Touch* findTouch(std::int64_t id);
    std::bitset<static_cast<size_t>(Key::Count)> down_, held_;
    std::array<Touch, kMaxTouches> touches_{};
    std::size_t touchCount_ = 0;
    std::optional<std::int64_t> pointerTouch_;  // the finger the pointer copies
};

}  // namespace engine
