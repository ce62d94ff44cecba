#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Resources.h"

namespace engine {

class Engine;
class GameObject;
struct PreparedNode;
struct PreparedTemplate;

// Builds scene objects from data: a whole scene, a template copy, or a copy of
// a live object. Fields are read through each component type's table; object
// references resolve once every object of the file exists. A fault fails the
// whole build with one "file:line: field: message" error and leaves nothing behind.
class SceneLoader final : public FieldContext {
public:
    // Objects nest (children and templates within templates) at most this deep.
    static constexpr int kMaxDepth = 256;

    explicit SceneLoader(Engine& engine) : engine_(engine) {}

    // Builds every root object of a scene file ({"objects": [...]}); returns the roots.
    bool buildScene(const std::shared_ptr<const DataFile>& file, std::vector<GameObject*>& roots, std::string& error);
    // A copy of a template: made from its prepared form when it has one, else from its data.
    GameObject* instantiate(const TemplateAsset& t, Vec3 position, Quat rotation, GameObject* parent);
    // A copy made from the template's data, whatever Resources holds; the same objects as instantiate.
    GameObject* instantiateFromData(const TemplateAsset& t, Vec3 position, Quat rotation, GameObject* parent);
    // Reads a checked template for making copies; null if it cannot be read ahead (it is then
    // made from its data, which reports any fault as before).
    std::shared_ptr<const PreparedTemplate> prepare(const TemplateAsset& t);
    GameObject* copy(const GameObject& original, Vec3 position, Quat rotation);
    // Builds a template once and throws the result away: its faults surface at load.
    bool validate(const TemplateAsset& t, std::string& error);

    // FieldContext
    void deferObject(std::string path, std::function<bool(GameObject*, std::string&)> assign) override;
    Template loadTemplate(const std::string& path, std::string& error) override;

private:
    struct Scope {
        std::shared_ptr<const DataFile> file;
        GameObject* root = nullptr;             // "/" of a template; null in a scene
        std::vector<GameObject*>* sceneRoots = nullptr;
    };
    struct Deferred {
        std::string path;
        std::function<bool(GameObject*, std::string&)> assign;
        GameObject* self;
        Scope scope;
        std::string pointer;
        std::string field;
    };

    GameObject* build(const nlohmann::json& node, const std::string& pointer, GameObject* parent, const Scope& scope,
                      const std::shared_ptr<const ObjectSource>& up = nullptr);
    GameObject* buildNode(const nlohmann::json& node, const std::string& pointer, GameObject* parent,
                          const Scope& scope, const std::shared_ptr<const ObjectSource>& up);
    static std::shared_ptr<const ObjectSource> sourceOf(const Scope& scope, const nlohmann::json& node,
                                                        const std::string& pointer,
                                                        const std::shared_ptr<const ObjectSource>& up);
    GameObject* buildFromTemplate(const std::string& path, const nlohmann::json& node, const std::string& pointer,
                                  GameObject* parent, const Scope& scope,
                                  const std::shared_ptr<const ObjectSource>& up = nullptr);
    bool applyObjectFields(GameObject& o, const nlohmann::json& node, const std::string& pointer, const Scope& scope);
    bool applyComponent(GameObject& o, const nlohmann::json& comp, const std::string& pointer, const Scope& scope);
    bool resolveDeferred();
    bool prepareNode(const nlohmann::json& node, const std::string& pointer, const Scope& scope,
                     const std::shared_ptr<const ObjectSource>& up, PreparedNode& out);
    GameObject* spawn(const PreparedTemplate& t, Vec3 position, Quat rotation, GameObject* parent);
    GameObject* spawnNode(const PreparedNode& node, GameObject* parent, GameObject* fileRoot, const DataFile& file);
    GameObject* resolvePath(const std::string& path, GameObject* self, const Scope& scope, std::string& error);
    bool fail(const DataFile& file, const std::string& pointer, const std::string& message);
    GameObject* finish(GameObject* root, bool ok);

    Engine& engine_;
    std::vector<Deferred> deferred_;
    // Set while one field is read, so that deferred references know where they came from.
    GameObject* currentObject_ = nullptr;
    const Scope* currentScope_ = nullptr;
    std::string currentPointer_;
    std::string currentField_;
    std::string error_;
    bool failed_ = false;
};

}  // namespace engine
