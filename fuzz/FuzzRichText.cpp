// Rich-text markup; the runs' characters are exactly the stripped text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/ui/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string joined;
    for (const auto& run : engine::ui::parseRichText(text, {1, 1, 1, 1}, 20)) joined += run.text;
    if (joined != engine::ui::stripRichText(text)) std::abort();
    return 0;
}
