#pragma once

#include "engine/render/PoseSource.h"

namespace engine::render {

// The procedural clips (ProceduralPose.h) as a model poser: one body pose per call,
// scaled to the model's body and resolved through the part hierarchy.
const ModelPoser& proceduralPoser();

}  // namespace engine::render
