#include "engine/ui/UiReport.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/RefField.h"
#include "engine/core/ScreenInfo.h"
#include "engine/ui/TouchAreas.h"

namespace engine::ui {

void writeUiReport(Engine& engine, nlohmann::json& report) {
    const ScreenInfo& s = engine.service<ScreenInfo>();
    report["window"] = {{"width", s.size.x},
                        {"height", s.size.y},
                        {"pixelRatio", s.pixelRatio},
                        {"safeArea", {s.safeArea.left, s.safeArea.top, s.safeArea.right, s.safeArea.bottom}}};
    nlohmann::json& list = report["ui"];
    list = nlohmann::json::array();
    for (const TouchArea& t : touchAreas(engine, s.size)) {
        const Rect& r = t.rect;
        const float inW = std::max(0.0f, std::min(r.x + r.w, s.size.x) - std::max(r.x, 0.0f));
        const float inH = std::max(0.0f, std::min(r.y + r.h, s.size.y) - std::max(r.y, 0.0f));
        list.push_back({{"path", describeRefTarget(&t.button->gameObject())},
                        {"rect", {r.x, r.y, r.w, r.h}},
                        {"visible", std::clamp(inW * inH / (r.w * r.h), 0.0f, 1.0f)},
                        {"touch", {t.touch.w, t.touch.h}},
                        {"touchAt", {t.touch.x, t.touch.y}}});
    }
}

}  // namespace engine::ui
