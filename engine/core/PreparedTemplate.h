#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentType.h"
#include "engine/core/Resources.h"

namespace engine {

struct PreparedTemplate;

// Scene data as SceneLoader read it, so that objects are made without reading JSON:
// the objects in the order they are made, each with its fields parsed and its
// component types found. A template's is read once when it loads and kept by Resources.
struct PreparedField {
    const Fields::Entry* entry = nullptr;  // null: the component's "enabled"
    bool enabled = true;
    Fields::Step step;
    std::vector<ReadRef> refs;  // the references the step sets, in its order
    std::string pointer;  // where it was written and its "Type.field" name, for the
    std::string field;    // errors of references that only resolve on a copy
};

struct PreparedComponent {
    const ComponentType* type = nullptr;
    std::vector<PreparedField> fields;  // in the order the data gives them
};

struct PreparedObjectField {
    enum class Kind : std::uint8_t { Name, Tag, Active, Position, Rotation, Scale } kind;
    std::string text;
    bool flag = false;
    Vec3 vector;
    Quat rotation;
};

struct PreparedNode {
    std::shared_ptr<const PreparedTemplate> base;  // made from another template, then changed here
    std::shared_ptr<const ObjectSource> source;    // what the object says it was made from
    std::vector<PreparedObjectField> objectFields;
    std::vector<PreparedComponent> components;
    std::vector<PreparedNode> children;
};

struct PreparedTemplate {
    std::shared_ptr<const DataFile> file;
    PreparedNode root;
    std::shared_ptr<const ObjectSource> copySource;  // a copy's root: made from the template itself
    int height = 1;                                   // objects nested in a copy, templates within included
};

}  // namespace engine
