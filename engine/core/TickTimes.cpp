/*
 * Gives each tick stage a fixed, readable label.
 */
#include "engine/core/TickTimes.h"

namespace engine {

const char* TickTimes::name(Stage stage) {
    switch (stage) {
        case FixedUpdate: return "fixedUpdate";
        case AfterFixedStep: return "afterFixedStep";
        case Update: return "update";
        case UpdateOnWorkers: return "updateOnWorkers";
        case Routines: return "routines";
        case Navigation: return "navigation";
        case Animation: return "animation";
        case LateUpdate: return "lateUpdate";
        case Removals: return "removals";
        // The count marker shares the fallback with Other, and a value outside the enum also ends
        // at "other", so the result is never null.
        case Other:
        case kStages: break;
    }
    return "other";
}

}  // namespace engine
