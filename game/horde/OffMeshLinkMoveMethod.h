#pragma once

#include <cstdint>

#include "engine/core/Fields.h"

// How a unit crosses a navigation link.
enum class OffMeshLinkMoveMethod : std::int32_t { Teleport = 0, NormalSpeed = 1, Parabola = 2 };

template <>
struct engine::EnumNames<OffMeshLinkMoveMethod> {
    static constexpr const char* names[] = {"Teleport", "NormalSpeed", "Parabola"};
};
