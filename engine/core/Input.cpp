#include "engine/core/Input.h"

#include <cctype>
#include <iterator>

namespace engine {

namespace {

struct Named {
    std::uint16_t code;
    const char* name;
};

// SDL 2's scancode names (SDL_GetScancodeName), by USB HID usage.
constexpr Named kKeyboard[] = {
    {4, "A"}, {5, "B"}, {6, "C"}, {7, "D"}, {8, "E"}, {9, "F"}, {10, "G"}, {11, "H"}, {12, "I"}, {13, "J"},
    {14, "K"}, {15, "L"}, {16, "M"}, {17, "N"}, {18, "O"}, {19, "P"}, {20, "Q"}, {21, "R"}, {22, "S"},
    {23, "T"}, {24, "U"}, {25, "V"}, {26, "W"}, {27, "X"}, {28, "Y"}, {29, "Z"}, {30, "1"}, {31, "2"},
    {32, "3"}, {33, "4"}, {34, "5"}, {35, "6"}, {36, "7"}, {37, "8"}, {38, "9"}, {39, "0"}, {40, "Return"},
    {41, "Escape"}, {42, "Backspace"}, {43, "Tab"}, {44, "Space"}, {45, "-"}, {46, "="}, {47, "["}, {48, "]"},
    {49, "\\"}, {50, "#"}, {51, ";"}, {52, "'"}, {53, "`"}, {54, ","}, {55, "."}, {56, "/"}, {57, "CapsLock"},
    {58, "F1"}, {59, "F2"}, {60, "F3"}, {61, "F4"}, {62, "F5"}, {63, "F6"}, {64, "F7"}, {65, "F8"}, {66, "F9"},
    {67, "F10"}, {68, "F11"}, {69, "F12"}, {70, "PrintScreen"}, {71, "ScrollLock"}, {72, "Pause"},
    {73, "Insert"}, {74, "Home"}, {75, "PageUp"}, {76, "Delete"}, {77, "End"}, {78, "PageDown"}, {79, "Right"},
    {80, "Left"}, {81, "Down"}, {82, "Up"}, {83, "Numlock"}, {84, "Keypad /"}, {85, "Keypad *"},
    {86, "Keypad -"}, {87, "Keypad +"}, {88, "Keypad Enter"}, {89, "Keypad 1"}, {90, "Keypad 2"},
    {91, "Keypad 3"}, {92, "Keypad 4"}, {93, "Keypad 5"}, {94, "Keypad 6"}, {95, "Keypad 7"}, {96, "Keypad 8"},
    {97, "Keypad 9"}, {98, "Keypad 0"}, {99, "Keypad ."}, {101, "Application"}, {102, "Power"},
    {103, "Keypad ="}, {104, "F13"}, {105, "F14"}, {106, "F15"}, {107, "F16"}, {108, "F17"}, {109, "F18"},
    {110, "F19"}, {111, "F20"}, {112, "F21"}, {113, "F22"}, {114, "F23"}, {115, "F24"}, {116, "Execute"},
    {117, "Help"}, {118, "Menu"}, {119, "Select"}, {120, "Stop"}, {121, "Again"}, {122, "Undo"}, {123, "Cut"},
    {124, "Copy"}, {125, "Paste"}, {126, "Find"}, {127, "Mute"}, {128, "VolumeUp"}, {129, "VolumeDown"},
    {133, "Keypad ,"}, {134, "Keypad = (AS400)"}, {153, "AltErase"}, {154, "SysReq"}, {155, "Cancel"},
    {156, "Clear"}, {157, "Prior"}, {158, "Return"}, {159, "Separator"}, {160, "Out"}, {161, "Oper"},
    {162, "Clear / Again"}, {163, "CrSel"}, {164, "ExSel"}, {176, "Keypad 00"}, {177, "Keypad 000"},
    {178, "ThousandsSeparator"}, {179, "DecimalSeparator"}, {180, "CurrencyUnit"}, {181, "CurrencySubUnit"},
    {182, "Keypad ("}, {183, "Keypad )"}, {184, "Keypad {"}, {185, "Keypad }"}, {186, "Keypad Tab"},
    {187, "Keypad Backspace"}, {188, "Keypad A"}, {189, "Keypad B"}, {190, "Keypad C"}, {191, "Keypad D"},
    {192, "Keypad E"}, {193, "Keypad F"}, {194, "Keypad XOR"}, {195, "Keypad ^"}, {196, "Keypad %"},
    {197, "Keypad <"}, {198, "Keypad >"}, {199, "Keypad &"}, {200, "Keypad &&"}, {201, "Keypad |"},
    {202, "Keypad ||"}, {203, "Keypad :"}, {204, "Keypad #"}, {205, "Keypad Space"}, {206, "Keypad @"},
    {207, "Keypad !"}, {208, "Keypad MemStore"}, {209, "Keypad MemRecall"}, {210, "Keypad MemClear"},
    {211, "Keypad MemAdd"}, {212, "Keypad MemSubtract"}, {213, "Keypad MemMultiply"},
    {214, "Keypad MemDivide"}, {215, "Keypad +/-"}, {216, "Keypad Clear"}, {217, "Keypad ClearEntry"},
    {218, "Keypad Binary"}, {219, "Keypad Octal"}, {220, "Keypad Decimal"}, {221, "Keypad Hexadecimal"},
    {224, "Left Ctrl"}, {225, "Left Shift"}, {226, "Left Alt"}, {227, "Left GUI"}, {228, "Right Ctrl"},
    {229, "Right Shift"}, {230, "Right Alt"}, {231, "Right GUI"}, {257, "ModeSwitch"}, {258, "AudioNext"},
    {259, "AudioPrev"}, {260, "AudioStop"}, {261, "AudioPlay"}, {262, "AudioMute"}, {263, "MediaSelect"},
    {264, "WWW"}, {265, "Mail"}, {266, "Calculator"}, {267, "Computer"}, {268, "AC Search"}, {269, "AC Home"},
    {270, "AC Back"}, {271, "AC Forward"}, {272, "AC Stop"}, {273, "AC Refresh"}, {274, "AC Bookmarks"},
    {275, "BrightnessDown"}, {276, "BrightnessUp"}, {277, "DisplaySwitch"}, {278, "KBDIllumToggle"},
    {279, "KBDIllumDown"}, {280, "KBDIllumUp"}, {281, "Eject"}, {282, "Sleep"}, {283, "App1"}, {284, "App2"},
    {285, "AudioRewind"}, {286, "AudioFastForward"}, {287, "SoftLeft"}, {288, "SoftRight"}, {289, "Call"},
    {290, "EndCall"},
};

constexpr const char* kPad[] = {"PadA", "PadB", "PadX", "PadY", "PadStart", "PadBack", "PadLeftShoulder",
                                "PadRightShoulder", "PadUp", "PadDown", "PadLeft", "PadRight", "FocusLost"};
static_assert(std::size(kPad) == static_cast<size_t>(Key::Count) - static_cast<size_t>(Key::PadA));

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
    if (sameIgnoringCase(name, "Enter")) return Key::Enter;
    // The first of a name wins: SDL names two keys "Return", the main one first.
    for (const Named& k : kKeyboard)
        if (sameIgnoringCase(name, k.name)) return static_cast<Key>(k.code);
    for (size_t i = 0; i < std::size(kPad); ++i)
        if (sameIgnoringCase(name, kPad[i])) return static_cast<Key>(static_cast<size_t>(Key::PadA) + i);
    return std::nullopt;
}

Input::Touch* Input::findTouch(std::int64_t id) {
    for (std::size_t i = 0; i < touchCount_; ++i)
        if (touches_[i].id == id) return &touches_[i];
    return nullptr;
}

void Input::touchDown(std::int64_t id, Vec2 at) {
    Touch* t = findTouch(id);
    if (!t) {
        // An eleventh finger presses nothing; the ten already down keep theirs.
        if (touchCount_ == kMaxTouches) return;
        t = &touches_[touchCount_++];
        t->id = id;
    }
    t->state.position = at;
    t->state.held = t->state.pressedThisFrame = true;
    if (!pointerTouch_ && !pointer.held) {
        pointerTouch_ = id;
        pointer = t->state;
    } else if (pointerTouch_ == id) {
        pointer = t->state;
    }
}

void Input::touchMove(std::int64_t id, Vec2 at) {
    Touch* t = findTouch(id);
    if (!t || !t->state.held) return;
    t->state.position = at;
    if (pointerTouch_ == id) pointer.position = at;
}

void Input::touchUp(std::int64_t id, Vec2 at) {
    Touch* t = findTouch(id);
    if (!t || !t->state.held) return;
    t->state.position = at;
    t->state.held = false;
    t->state.releasedThisFrame = true;
    if (pointerTouch_ == id) {
        pointer.position = at;
        pointer.held = false;
        pointer.releasedThisFrame = true;
    }
}

void Input::endFrame() {
    down_.reset();
    pointer.pressedThisFrame = pointer.releasedThisFrame = false;
    // Lifted fingers go once the frame has seen them lift; the rest keep their order.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < touchCount_; ++i) {
        if (!touches_[i].state.held) continue;
        touches_[i].state.pressedThisFrame = touches_[i].state.releasedThisFrame = false;
        touches_[kept++] = touches_[i];
    }
    touchCount_ = kept;
    if (pointerTouch_ && !findTouch(*pointerTouch_)) pointerTouch_.reset();
}

const char* keyName(Key k) {
    const auto code = static_cast<size_t>(k);
    if (k >= Key::PadA && k < Key::Count) return kPad[code - static_cast<size_t>(Key::PadA)];
    for (const Named& n : kKeyboard)
        if (n.code == code) return n.name;
    return "";
}

}  // namespace engine
