#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Color.h"

namespace engine::ui {

struct TextRun {
    std::string text;
    Color color;
    float size = 0;  // points
};

// Markup: <color=#RRGGBB> or <color=#RRGGBBAA> ... </color>, <size=N> ... </size>, nested.
// Anything that is not one of these well-formed tags, including a closing tag that does not
// match the innermost open one, stays in the text literally; tags left open run to the end.
// Neighbouring text of the same style comes out as one run; empty runs are never produced.
std::vector<TextRun> parseRichText(std::string_view text, Color baseColor, float baseSize);

// The visible characters: exactly the concatenation of parseRichText's runs.
std::string stripRichText(std::string_view text);

}  // namespace engine::ui
