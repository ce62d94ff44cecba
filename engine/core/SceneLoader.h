#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/ObjectPath.h"
#include "engine/core/Resources.h"

namespace engine {

class Engine;
class GameObject;
struct PreparedNode;
struct PreparedTemplate;
struct PreparedField;

// Reads scene data and builds objects from it. Reading is the one walk over the
// format: it checks every field through its component type's table and keeps what
// it read (PreparedTemplate.h), reporting a fault as one "file:line: pointer: message"
// error. Building only spawns a read tree: objects, fields set, then the references,
// found once every object of the copy exists. A fault leaves nothing behind.
class SceneLoader final : public FieldContext {
public:
    // Objects nest (children and templates within templates) at most this deep.
    static constexpr int kMaxDepth = 256;

    explicit SceneLoader(Engine& engine) : engine_(engine) {}

    // Builds every root object of a scene file ({"objects": [...]}); returns the roots.
    bool buildScene(const std::shared_ptr<const DataFile>& file, std::vector<GameObject*>& roots, std::string& error);
    // A copy of a template, from what Resources read for it (or read now for a handle it no longer holds).
    GameObject* instantiate(const TemplateAsset& t, Vec3 position, Quat rotation, GameObject* parent);
    // A copy of a live object, read again from the data it was made from.
    GameObject* copy(const GameObject& original, Vec3 position, Quat rotation);
    // Reads a template for making copies; null with the fault in `error`.
    std::shared_ptr<const PreparedTemplate> prepare(const TemplateAsset& t, std::string& error);
    // Reads a template and follows its references on an outline of a copy (names,
    // children, component types), so that a path naming nothing, or an object without
    // the component a field wants, fails the load rather than every copy. Builds nothing.
    std::shared_ptr<const PreparedTemplate> validate(const TemplateAsset& t, std::string& error);

    // FieldContext
    Template loadTemplate(const std::string& path, std::string& error) override;

private:
    using Roots = PathRoots<GameObject>;
    // A reference of the copy being built, found once all its objects exist.
    struct PendingRef {
        const PreparedPath* path;
        void* target;
        RefAssign assign;
        GameObject* self;
        Roots roots;
        const PreparedField* site;
        const DataFile* file;
    };
    class Sink;
    class Builder;
    class Outliner;

    bool readNode(const nlohmann::json& node, const std::string& pointer, const std::shared_ptr<const DataFile>& file,
                  const std::shared_ptr<const ObjectSource>& up, int depth, PreparedNode& out, int& height);
    bool readBase(const std::string& path, const std::string& pointer, const DataFile& file, int depth, PreparedNode& out,
                  int& height);
    bool readObjectFields(const nlohmann::json& node, const std::string& pointer, const DataFile& file, PreparedNode& out);
    bool readComponent(const nlohmann::json& comp, const std::string& pointer, const DataFile& file, PreparedNode& out);

    GameObject* spawn(const PreparedTemplate& t, Vec3 position, Quat rotation, GameObject* parent);
    GameObject* spawnNode(const PreparedNode& node, GameObject* parent, Roots roots, const DataFile& file);
    // Makes a read tree's objects in the order building makes them, through `maker`:
    // real objects (Builder), or the outline a check follows paths on (Outliner).
    template <typename Maker>
    typename Maker::Object* make(const PreparedNode& node, typename Maker::Object* parent,
                                 PathRoots<typename Maker::Object> roots, const DataFile& file, Maker& maker);
    bool resolveRefs();
    bool fail(const DataFile& file, const std::string& pointer, const std::string& message);
    GameObject* finish(GameObject* root, bool ok);

    Engine& engine_;
    std::vector<PendingRef> refs_;
    std::string error_;
    bool failed_ = false;
};

}  // namespace engine
