/*
 * Turns JSON scenes and templates into trees of game objects and components, keeping the first
 * fault together with its place in the data. One route walks the JSON: build, buildNode and
 * buildFromTemplate make the objects while references between objects are queued, and
 * resolveDeferred binds the queue once the tree exists. The other serves template instances:
 * prepare reads the JSON ahead into a PreparedTemplate and spawn replays it in the same order, so
 * a change to one route needs its match in the other. Instances, copies and validation run inside
 * an engine batch that is ended or discarded as a whole. Thread-local state carries depth,
 * template cycles and pending references across loaders.
 */
#include "engine/core/SceneLoader.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PreparedTemplate.h"

namespace engine {

using nlohmann::json;

namespace {
// Appends one key to a JSON pointer, escaped as that format asks: "a/b~c" becomes "a~1b~0c".
std::string child(const std::string& pointer, const std::string& key) {
    std::string k = key;
    // '~' has to go first: done after '/', it would escape the '~' of each "~1" again. Stepping by
    // 2 skips the pair just written, whose own '~' would otherwise be found again without end.
    for (size_t i = 0; (i = k.find('~', i)) != std::string::npos; i += 2) k.replace(i, 1, "~0");
    for (size_t i = 0; (i = k.find('/', i)) != std::string::npos; i += 2) k.replace(i, 1, "~1");
    return pointer + "/" + k;
}
std::string child(const std::string& pointer, size_t index) { return pointer + "/" + std::to_string(index); }

// Keys that start with '_' are remarks for people. Scenes, objects and components skip them where
// another unknown key is an error.
bool isNote(const std::string& key) { return !key.empty() && key[0] == '_'; }

// Shared by the nested loaders that check templates while another is built,
// so that a cycle through several files and the depth over all of them are seen.
thread_local std::vector<std::string> tBuilding;  // templates being built, outermost first
// Counts the build calls now open on this thread. Together with tBuilding it also tells
// instantiate whether a build is under way.
thread_local int tDepth = 0;

// Pairs the increment with a decrement in the destructor, so the many early returns below a build
// cannot leave the count too high.
struct DepthGuard {
    DepthGuard() { ++tDepth; }
    ~DepthGuard() { --tDepth; }
};
}  // namespace

// Keeps the first fault, which is the innermost and most exact, and ignores those that callers add
// while unwinding. It returns false so that a check can end with "return fail(...)". No method
// here clears failed_, so a loader that has failed once also fails its later builds.
bool SceneLoader::fail(const DataFile& file, const std::string& pointer, const std::string& message) {
    if (!failed_) {
        failed_ = true;
        error_ = file.describe(pointer, message);
    }
    return false;
}

// Called by a field's reader, so it relies on the current* members that applyComponent has just
// set. The scope is copied, not pointed to: the original is a local of some build call, and
// buildFromTemplate later fills in the root of the stored copy.
void SceneLoader::deferObject(std::string path, std::function<bool(GameObject*, std::string&)> assign) {
    deferred_.push_back({std::move(path), std::move(assign), currentObject_, *currentScope_, currentPointer_, currentField_});
}

Template SceneLoader::loadTemplate(const std::string& path, std::string& error) {
    return engine_.resources().load(path, error);
}

// Applies the object's own fields in the order the JSON object yields its keys. For components and
// children it checks just that they are lists, which lets the callers index them afterwards
// without testing again.
bool SceneLoader::applyObjectFields(GameObject& o, const json& node, const std::string& pointer, const Scope& scope) {
    const DataFile& f = *scope.file;
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        std::string err;
        std::string at = child(pointer, key);
        if (key == "name" || key == "template" || key == "components" || key == "children" || isNote(key)) {
            if (key == "name" && !v.is_string()) return fail(f, at, "name: expected a string");
            if (key == "name") o.setName(v.get<std::string>());
            if ((key == "components" || key == "children") && !v.is_array()) return fail(f, at, key + ": expected a list");
        } else if (key == "tag") {
            if (!v.is_string()) return fail(f, at, "tag: expected a string");
            o.setTag(v.get<std::string>());
        } else if (key == "active") {
            if (!v.is_boolean()) return fail(f, at, "active: expected true or false");
            o.setActive(v.get<bool>());
        } else if (key == "position") {
            Vec3 p;
            if (!readVec3(v, p, err)) return fail(f, at, "position: " + err);
            o.setLocalPosition(p);
        } else if (key == "rotation") {
            Quat q;
            if (!readQuat(v, q, err)) return fail(f, at, "rotation: " + err);
            o.setLocalRotation(q);
        } else if (key == "scale") {
            Vec3 s;
            // A single number scales evenly: 2 gives {2, 2, 2}. Anything else must be a list of
            // three.
            if (float k = 0; jsonFloat(v, k)) {
                s = {k, k, k};
            } else if (!readVec3(v, s, err)) {
                return fail(f, at, "scale: " + err);
            }
            o.setLocalScale(s);
        } else {
            return fail(f, at, "unknown object field '" + key +
                                   "' (name, tag, active, position, rotation, scale, components, children, template)");
        }
    }
    return true;
}

// Adds or updates one component. Fields missing from the data are left alone, which is what lets
// an instance change one field of a template's component and keep the rest.
bool SceneLoader::applyComponent(GameObject& o, const json& comp, const std::string& pointer, const Scope& scope) {
    const DataFile& f = *scope.file;
    if (!comp.is_object()) return fail(f, pointer, "expected a component object");
    auto typeIt = comp.find("type");
    if (typeIt == comp.end() || !typeIt->is_string()) return fail(f, pointer, "component needs a \"type\"");
    const std::string typeName = typeIt->get<std::string>();
    const ComponentType* type = ComponentType::find(typeName);
    if (!type) return fail(f, child(pointer, "type"), "unknown component type '" + typeName + "'");
    // Overrides on a template copy land on the component it already has.
    Component* c = findComponentOfType(o, *type);
    // As the lookup goes by type, two entries of the same type in one list also end up on one
    // component, the later values winning.
    if (!c) c = &o.addComponent(*type);
    for (auto it = comp.begin(); it != comp.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type" || isNote(key)) continue;
        std::string at = child(pointer, key);
        if (key == "enabled") {
            if (!it->is_boolean()) return fail(f, at, "enabled: expected true or false");
            c->setEnabled(it->get<bool>());
            continue;
        }
        const Fields::Entry* field = type->fields().find(key);
        if (!field) return fail(f, at, typeName + " has no field '" + key + "'");
        // These four must be set before read: a reader that meets an object reference calls back
        // into deferObject, which stores them with the reference for resolving and for the error
        // text.
        currentObject_ = &o;
        currentScope_ = &scope;
        currentPointer_ = at;
        currentField_ = typeName + "." + key;
        std::string err;
        if (!field->read(*c, *it, *this, err)) return fail(f, at, "field '" + key + "' of " + typeName + ": " + err);
    }
    return true;
}

// Records which data an object came from, so that copy can build it again. The node is a bare
// pointer into the file's JSON, and the shared file next to it keeps that JSON alive. Below a
// parent just the tail of the pointer is stored: under "/objects/0" (length 10),
// "/objects/0/children/2" keeps "/children/2" and the full length 21.
std::shared_ptr<const ObjectSource> SceneLoader::sourceOf(const Scope& scope, const json& node,
                                                          const std::string& pointer,
                                                          const std::shared_ptr<const ObjectSource>& up) {
    // `up` is passed only for the children of the object it describes, so its pointer prefixes this one.
    const bool below = up && up->file == scope.file && pointer.size() >= up->length;
    return std::make_shared<ObjectSource>(ObjectSource{scope.file, &node, below ? up : nullptr,
                                                       below ? pointer.substr(up->length) : pointer, pointer.size()});
}

// Entry point for each object, nested or not, so that the depth is counted in one place. A
// template instance takes two levels, one for the instance node and one for the template's root.
// On failure it returns null and leaves the objects made so far to the caller's batch.
GameObject* SceneLoader::build(const json& node, const std::string& pointer, GameObject* parent, const Scope& scope,
                               const std::shared_ptr<const ObjectSource>& up) {
    DepthGuard depth;
    if (tDepth > kMaxDepth) {
        fail(*scope.file, pointer, "objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
        return nullptr;
    }
    return buildNode(node, pointer, parent, scope, up);
}

GameObject* SceneLoader::buildNode(const json& node, const std::string& pointer, GameObject* parent,
                                   const Scope& scope, const std::shared_ptr<const ObjectSource>& up) {
    const DataFile& f = *scope.file;
    if (!node.is_object()) {
        fail(f, pointer, "expected an object");
        return nullptr;
    }
    // A node with a template is handed over whole, because its fields must be applied on top of
    // the template's and not to a fresh object.
    if (auto t = node.find("template"); t != node.end()) {
        if (!t->is_string()) {
            fail(f, child(pointer, "template"), "template: expected a resource path");
            return nullptr;
        }
        return buildFromTemplate(t->get<std::string>(), node, pointer, parent, scope, up);
    }
    GameObject& o = engine_.createObject("GameObject", parent);
    // Set before the children are built, as they take it as their `up` and store their pointers
    // relative to it.
    o.source_ = sourceOf(scope, node, pointer, up);
    if (!applyObjectFields(o, node, pointer, scope)) return nullptr;
    if (auto comps = node.find("components"); comps != node.end())
        for (size_t i = 0; i < comps->size(); ++i)
            if (!applyComponent(o, (*comps)[i], child(child(pointer, "components"), i), scope)) return nullptr;
    if (auto kids = node.find("children"); kids != node.end())
        for (size_t i = 0; i < kids->size(); ++i)
            if (!build((*kids)[i], child(child(pointer, "children"), i), &o, scope, o.source_)) return nullptr;
    return &o;
}

// Builds the template's own tree first, then lays the instance node over it: fields replace the
// template's values, components merge by type, and children are added after the template's
// children.
GameObject* SceneLoader::buildFromTemplate(const std::string& path, const json& node, const std::string& pointer,
                                           GameObject* parent, const Scope& scope,
                                           const std::shared_ptr<const ObjectSource>& up) {
    // Meeting a path that is still being built would recurse without end. If a includes b and b
    // includes a, the stack holds a, b and the message reads 'a' -> 'b' -> 'a'.
    if (std::find(tBuilding.begin(), tBuilding.end(), path) != tBuilding.end()) {
        std::string cycle;
        for (auto it = std::find(tBuilding.begin(), tBuilding.end(), path); it != tBuilding.end(); ++it)
            cycle += "'" + *it + "' -> ";
        fail(*scope.file, child(pointer, "template"), "templates include themselves: " + cycle + "'" + path + "'");
        return nullptr;
    }
    std::string err;
    Template t = engine_.resources().load(path, err);
    if (!t) {
        fail(*scope.file, child(pointer, "template"), err);
        return nullptr;
    }
    // The scope starts without a root because that object does not exist yet. References queued
    // meanwhile carry this empty scope, which is how the loop below recognises them.
    Scope inner{t.asset->fileShared(), nullptr, nullptr};
    // Entries from here on were queued by this template or by ones nested in it. The nested ones
    // already have their root by the time the loop runs, so it passes over them.
    size_t mark = deferred_.size();
    tBuilding.push_back(path);
    GameObject* root = build(t.asset->file().root(), "", parent, inner);
    // Popped before the instance's own children are built: one of those may use the same template
    // again without being a cycle.
    tBuilding.pop_back();
    if (!root) {
        // A fallback for a build that ended without a recorded fault, so that the caller does not
        // get null with no message.
        if (!failed_) fail(*scope.file, child(pointer, "template"), "template '" + path + "' failed to build");
        return nullptr;
    }
    // The template's own paths ("/Body") start at the copy's root.
    for (size_t i = mark; i < deferred_.size(); ++i)
        if (!deferred_[i].scope.root && !deferred_[i].scope.sceneRoots && deferred_[i].scope.file == inner.file)
            deferred_[i].scope.root = root;
    // The data it was made from is the instance node: copies of it are copies of the template.
    root->source_ = sourceOf(scope, node, pointer, up);
    // instantiateFromData and validate pass the template's root itself as the node. Its fields,
    // components and children are already in place, and going on would add the children a second
    // time.
    if (&node == &t.asset->file().root()) return root;
    if (!applyObjectFields(*root, node, pointer, scope)) return nullptr;
    if (auto comps = node.find("components"); comps != node.end())
        for (size_t i = 0; i < comps->size(); ++i)
            if (!applyComponent(*root, (*comps)[i], child(child(pointer, "components"), i), scope)) return nullptr;
    if (auto kids = node.find("children"); kids != node.end())
        for (size_t i = 0; i < kids->size(); ++i)
            if (!build((*kids)[i], child(child(pointer, "children"), i), root, scope, root->source_)) return nullptr;
    return root;
}

// Finds the object a reference names. An empty path is a valid "nothing": it returns null and
// leaves error empty, so callers must test error and not the result.
GameObject* SceneLoader::resolvePath(const std::string& path, GameObject* self, const Scope& scope, std::string& error) {
    if (path.empty()) return nullptr;
    GameObject* found = nullptr;
    if (path[0] == '/') {
        std::string rest = path.substr(1);
        // Inside a template '/' means the root of this copy, so each copy refers to its own parts.
        // A bare "/" is that root itself.
        if (scope.root) {
            found = rest.empty() ? scope.root : scope.root->findChild(rest);
        } else if (scope.sceneRoots) {
            // "/Level/Door/Knob" gives first = "Level" and looks for "Door/Knob" below it. Without
            // a second slash the root itself is the target.
            size_t slash = rest.find('/');
            std::string first = rest.substr(0, slash);
            for (GameObject* r : *scope.sceneRoots) {
                if (!r || r->name() != first) continue;
                found = slash == std::string::npos ? r : r->findChild(rest.substr(slash + 1));
                // Roots may share a name, so a root that lacks the rest of the path does not end
                // the search; the next one of that name is tried.
                if (found) break;
            }
        } else {
            // Neither a template copy nor a scene being loaded: copy builds with such a scope, and
            // its '/' paths are looked up among the engine's objects.
            found = engine_.findByPath(path);
        }
    } else if (path == ".") {
        found = self;
    } else if (path.rfind("./", 0) == 0) {
        found = self->findChild(path.substr(2));
    } else if (path == "..") {
        found = self->parent();
    } else if (path.rfind("../", 0) == 0) {
        found = self->parent() ? self->parent()->findChild(path.substr(3)) : nullptr;
    } else {
        error = "object paths start with '/', './' or '../': '" + path + "'";
        return nullptr;
    }
    if (!found) error = "no object at '" + path + "'";
    return found;
}

// Has to run after the whole tree is built, since a field may name an object that comes later in
// the data. It stops at the first reference that cannot be found or that its assign refuses, for
// instance for lack of a wanted component.
bool SceneLoader::resolveDeferred() {
    for (size_t i = 0; i < deferred_.size(); ++i) {
        Deferred& d = deferred_[i];
        std::string err;
        GameObject* target = resolvePath(d.path, d.self, d.scope, err);
        if (!err.empty()) return fail(*d.scope.file, d.pointer, "field '" + d.field + "': " + err);
        if (!d.assign(target, err)) return fail(*d.scope.file, d.pointer, "field '" + d.field + "': " + err);
    }
    deferred_.clear();
    return true;
}

// Builds a scene's root objects in list order and appends each finished one to `roots`. No batch
// is opened here, so after a failure the roots built before it are still in the list.
bool SceneLoader::buildScene(const std::shared_ptr<const DataFile>& file, std::vector<GameObject*>& roots,
                             std::string& error) {
    const json& root = file->root();
    auto objects = root.is_object() ? root.find("objects") : root.end();
    if (!root.is_object() || objects == root.end() || !objects->is_array()) {
        error = file->describe("", "a scene is an object with a list \"objects\"");
        return false;
    }
    // Unknown keys are refused before anything is built, so a misspelt "objcts" next to "objects"
    // is reported and not silently ignored.
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "objects" && it.key() != "name" && !isNote(it.key())) {
            error = file->describe("/" + it.key(), "unknown scene field '" + it.key() + "' (name, objects)");
            return false;
        }
    // The scope holds the address of `roots`, not a copy. Queued references therefore see the full
    // list when they are resolved after the loop, including roots that come after their own.
    Scope scope{file, nullptr, &roots};
    for (size_t i = 0; i < objects->size(); ++i) {
        GameObject* o = build((*objects)[i], child("/objects", i), nullptr, scope);
        if (!o) break;
        roots.push_back(o);
    }
    if (!failed_) resolveDeferred();
    if (failed_) error = error_;
    return !failed_;
}

GameObject* SceneLoader::instantiate(const TemplateAsset& t, Vec3 position, Quat rotation, GameObject* parent) {
    // Inside another build (never during play) the data is walked, so that depth and cycles count as they did.
    if (tDepth == 0 && tBuilding.empty())
        if (const PreparedTemplate* p = engine_.resources().prepared(t)) return spawn(*p, position, rotation, parent);
    return instantiateFromData(t, position, rotation, parent);
}

// Goes through buildFromTemplate and not build, so that the path joins the cycle check and '/'
// references get this copy's root.
GameObject* SceneLoader::instantiateFromData(const TemplateAsset& t, Vec3 position, Quat rotation, GameObject* parent) {
    engine_.beginBatch();
    Scope scope{t.fileShared(), nullptr, nullptr};
    GameObject* root = buildFromTemplate(t.path(), t.file().root(), "", parent, scope);
    if (root) {
        // Set after the build, so they replace the position and rotation in the template's data.
        // Its scale stays.
        root->setPosition(position);
        root->setRotation(rotation);
    }
    return finish(root, root && resolveDeferred());
}

// Makes the copy from the data the original was built from, without a parent. Of the original's
// present state it takes the name, active flag and scale; components and children come out as the
// data says, not as play has changed them.
GameObject* SceneLoader::copy(const GameObject& original, Vec3 position, Quat rotation) {
    const auto& src = original.source();
    engine_.beginBatch();
    GameObject* root = nullptr;
    if (src && src->node) {
        Scope scope{src->file, nullptr, nullptr};
        root = build(*src->node, src->pointer(), nullptr, scope);
    } else {
        // Made by code, not data: the copy gets what the object itself says.
        root = &engine_.createObject(original.name());
        root->setTag(original.tag());
    }
    if (root) {
        // Comes after the build, which has just set these from the data.
        root->setName(original.name());
        root->setActive(original.activeSelf());
        root->setLocalScale(original.localScale());
        root->setPosition(position);
        root->setRotation(rotation);
    }
    return finish(root, root && resolveDeferred());
}

// Closes the batch its caller opened, by ending or discarding it, so each path that begins a batch
// and returns through here must do so exactly once.
GameObject* SceneLoader::finish(GameObject* root, bool ok) {
    if (!ok || failed_) {
        engine_.discardBatch();
        log::error(error_.empty() ? std::string("instantiate failed") : error_);
        return nullptr;
    }
    engine_.endBatch();
    return root;
}

// A trial build that also resolves the references, so a wrong path in a template shows up here and
// not at its first use. The batch is discarded on success too.
bool SceneLoader::validate(const TemplateAsset& t, std::string& error) {
    engine_.beginBatch();
    Scope scope{t.fileShared(), nullptr, nullptr};
    // Built as a copy is built (the asset is already in the cache), then thrown away.
    if (buildFromTemplate(t.path(), t.file().root(), "", nullptr, scope)) resolveDeferred();
    engine_.discardBatch();
    if (failed_) error = error_;
    return !failed_;
}

// ---- prepared templates -------------------------------------------------------------

namespace {
// Field readers see this while a template is read ahead. The templates it names were
// loaded (and checked) when it was; anything else makes it one to be read each time.
class PrepareContext final : public FieldContext {
public:
    explicit PrepareContext(Resources& resources) : resources_(resources) {}
    // Set when a field needs something that cannot be read ahead. prepareNode tests it after each
    // field, even if the reader itself reported success.
    bool odd = false;
    void deferObject(std::string, std::function<bool(GameObject*, std::string&)>) override { odd = true; }
    Template loadTemplate(const std::string& path, std::string& error) override {
        // Looks in the cache and does not load, so reading ahead cannot set off the loading and
        // checking of another template.
        Template t = resources_.cached(path);
        if (!t) odd = true, error = "'" + path + "' is not loaded";
        return t;
    }

private:
    Resources& resources_;
};

// Kept apart from tDepth, whose value instantiate takes as a sign that objects are being built.
thread_local int tPrepareDepth = 0;
struct PrepareDepth {
    PrepareDepth() { ++tPrepareDepth; }
    ~PrepareDepth() { --tPrepareDepth; }
};

// A copy's references, in the order their fields were set, resolved once all its objects exist.
struct SpawnRef {
    // Held by address until spawn resolves it, so a step must pass a path that lives as long as
    // the prepared template, not a temporary.
    const PreparedPath* path;
    void* target;
    RefAssign assign;
    GameObject* self;
    GameObject* root;  // of the copy of the file the field was written in
    // Supplies the field name and JSON pointer if the reference fails.
    const PreparedField* site;
    const DataFile* file;
};
// One list per thread, used as a stack: each spawn handles the entries above its own mark and then
// cuts the list back to it.
thread_local std::vector<SpawnRef> tSpawnRefs;

// Takes the references a field's step hands over. spawnNode sets self, root and file once for a
// node and site before each step, so every entry knows where it was written.
struct SpawnSink final : RefSink {
    GameObject* self = nullptr;
    GameObject* root = nullptr;
    const PreparedField* site = nullptr;
    const DataFile* file = nullptr;
    void defer(const PreparedPath& path, void* target, RefAssign assign) override {
        tSpawnRefs.push_back({&path, target, assign, self, root, site, file});
    }
};

// The counterpart of resolvePath for paths already sorted into kinds. Both must agree on results
// and messages, or a template would act differently depending on the route.
GameObject* resolvePrepared(const PreparedPath& p, GameObject* self, GameObject* root, std::string& error) {
    using From = PreparedPath::From;
    GameObject* found = nullptr;
    switch (p.from) {
    // An empty reference: null without an error, which spawn passes on to assign.
    case From::None: return nullptr;
    case From::Root: found = p.rest.empty() ? root : root->findChild(p.rest); break;
    case From::Self: found = self; break;
    case From::Below: found = self->findChild(p.rest); break;
    case From::Parent: found = self->parent(); break;
    case From::Beside: found = self->parent() ? self->parent()->findChild(p.rest) : nullptr; break;
    case From::Invalid:
        error = "object paths start with '/', './' or '../': '" + p.text + "'";
        return nullptr;
    }
    if (!found) error = "no object at '" + p.text + "'";
    return found;
}
}  // namespace

// Returns null if any part of the template cannot be read ahead; instantiate then falls back to
// walking the data.
std::shared_ptr<const PreparedTemplate> SceneLoader::prepare(const TemplateAsset& t) {
    auto p = std::make_shared<PreparedTemplate>();
    p->file = t.fileShared();
    Scope scope{t.fileShared(), nullptr, nullptr};
    if (!prepareNode(t.file().root(), "", scope, nullptr, p->root)) return nullptr;
    p->copySource = sourceOf(scope, t.file().root(), "", nullptr);
    return p;
}

// Reads what buildNode and buildFromTemplate read, in their order, without making objects.
// Any fault gives up: the template is then built from its data, which reports it.
bool SceneLoader::prepareNode(const json& node, const std::string& pointer, const Scope& scope,
                              const std::shared_ptr<const ObjectSource>& up, PreparedNode& out) {
    PrepareDepth depth;
    if (tPrepareDepth > kMaxDepth || !node.is_object()) return false;
    Resources& resources = engine_.resources();
    if (auto t = node.find("template"); t != node.end()) {
        if (!t->is_string()) return false;
        Template base = resources.cached(t->get<std::string>());
        // The base is shared, not merged into this node, so spawnNode can first make the base's
        // copy and then apply the changes. If the base has no prepared form, this template cannot
        // have one either.
        if (!base || !(out.base = resources.preparedShared(*base.asset))) return false;
    }
    out.source = sourceOf(scope, node, pointer, up);
    using Kind = PreparedObjectField::Kind;
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        std::string err;
        PreparedObjectField f{};
        if (key == "template" || isNote(key)) continue;
        if (key == "components" || key == "children") {
            if (!v.is_array()) return false;
            continue;
        }
        // The fields are stored in the order the JSON yields them, the same order in which
        // applyObjectFields would apply them.
        if (key == "name" || key == "tag") {
            if (!v.is_string()) return false;
            f.kind = key == "name" ? Kind::Name : Kind::Tag;
            f.text = v.get<std::string>();
        } else if (key == "active") {
            if (!v.is_boolean()) return false;
            f.kind = Kind::Active;
            f.flag = v.get<bool>();
        } else if (key == "position") {
            f.kind = Kind::Position;
            if (!readVec3(v, f.vector, err)) return false;
        } else if (key == "rotation") {
            f.kind = Kind::Rotation;
            if (!readQuat(v, f.rotation, err)) return false;
        } else if (key == "scale") {
            f.kind = Kind::Scale;
            if (float k = 0; jsonFloat(v, k)) f.vector = {k, k, k};
            else if (!readVec3(v, f.vector, err)) return false;
        } else {
            return false;
        }
        out.objectFields.push_back(std::move(f));
    }
    PrepareContext ctx(resources);
    if (auto comps = node.find("components"); comps != node.end()) {
        const std::string listPointer = child(pointer, "components");
        for (size_t i = 0; i < comps->size(); ++i) {
            const json& comp = (*comps)[i];
            if (!comp.is_object()) return false;
            auto typeIt = comp.find("type");
            if (typeIt == comp.end() || !typeIt->is_string()) return false;
            const std::string typeName = typeIt->get<std::string>();
            PreparedComponent pc{ComponentType::find(typeName), {}};
            if (!pc.type) return false;
            const std::string at = child(listPointer, i);
            for (auto it = comp.begin(); it != comp.end(); ++it) {
                const std::string& key = it.key();
                if (key == "type" || isNote(key)) continue;
                PreparedField f;
                if (key == "enabled") {
                    if (!it->is_boolean()) return false;
                    // `entry` stays null here, and that is how spawnNode tells an enabled flag
                    // from a real field.
                    f.enabled = it->get<bool>();
                } else {
                    f.entry = pc.type->fields().find(key);
                    std::string err;
                    // The order matters: the field must exist and have a prepare function before
                    // it is called, and ctx.odd means something just after the call. The result is
                    // f.step, which later writes the value into any component of this type.
                    if (!f.entry || !f.entry->prepare || !f.entry->prepare(*it, ctx, err, f.step) || ctx.odd) return false;
                    f.pointer = child(at, key);
                    f.field = typeName + "." + key;
                }
                pc.fields.push_back(std::move(f));
            }
            out.components.push_back(std::move(pc));
        }
    }
    if (auto kids = node.find("children"); kids != node.end()) {
        // Sized before the recursion, so each child is filled in place through a reference that no
        // later growth can move.
        out.children.resize(kids->size());
        const std::string listPointer = child(pointer, "children");
        for (size_t i = 0; i < kids->size(); ++i)
            if (!prepareNode((*kids)[i], child(listPointer, i), scope, out.source, out.children[i])) return false;
    }
    return true;
}

// Makes one prepared node and everything below it. A null fileRoot marks the node as the root of
// its file. If template A holds an instance of B, '/' in B's data means B's copy, while '/' in
// what A changes on it means A's root.
GameObject* SceneLoader::spawnNode(const PreparedNode& n, GameObject* parent, GameObject* fileRoot, const DataFile& file) {
    // A template's copy first, its own references resolving from its own root; then what this data changes.
    GameObject* o = n.base ? spawnNode(n.base->root, parent, nullptr, *n.base->file) : &engine_.createObject("GameObject", parent);
    // Replaces the source that the base's own node has just set, so a later copy includes the
    // changes made by this instance.
    o->source_ = n.source;
    if (!fileRoot) fileRoot = o;
    using Kind = PreparedObjectField::Kind;
    for (const PreparedObjectField& f : n.objectFields) {
        switch (f.kind) {
        case Kind::Name: o->setName(f.text); break;
        case Kind::Tag: o->setTag(f.text); break;
        case Kind::Active: o->setActive(f.flag); break;
        case Kind::Position: o->setLocalPosition(f.vector); break;
        case Kind::Rotation: o->setLocalRotation(f.rotation); break;
        case Kind::Scale: o->setLocalScale(f.vector); break;
        }
    }
    SpawnSink sink;
    sink.self = o;
    sink.root = fileRoot;
    sink.file = &file;
    for (const PreparedComponent& pc : n.components) {
        // Changes on a template copy land on the component it already has.
        Component* c = findComponentOfType(*o, *pc.type);
        if (!c) c = &o->addComponent(*pc.type);
        for (const PreparedField& f : pc.fields) {
            if (!f.entry) {
                c->setEnabled(f.enabled);
                continue;
            }
            sink.site = &f;
            // A step writes plain values straight into the component and sends references to the
            // sink, as their targets may not exist yet.
            f.step(*c, sink);
        }
    }
    // Children come after the components, as in buildNode, so objects and references are made in
    // the same order on both routes.
    for (const PreparedNode& k : n.children) spawnNode(k, o, fileRoot, file);
    return o;
}

// Replays a prepared template in one batch: objects first, then the root's placement, then the
// references, and finish keeps or discards the lot.
GameObject* SceneLoader::spawn(const PreparedTemplate& t, Vec3 position, Quat rotation, GameObject* parent) {
    engine_.beginBatch();
    // Not zero if this spawn starts while another on the same thread still has references pending;
    // those below the mark are left to it.
    const size_t mark = tSpawnRefs.size();
    GameObject* root = spawnNode(t.root, parent, nullptr, *t.file);
    root->source_ = t.copySource;
    root->setPosition(position);
    root->setRotation(rotation);
    bool ok = true;
    for (size_t i = mark; i < tSpawnRefs.size() && ok; ++i) {
        const SpawnRef& r = tSpawnRefs[i];
        std::string err;
        GameObject* target = resolvePrepared(*r.path, r.self, r.root, err);
        // Here the error text decides, not what assign returns. A null target with no error comes
        // from an empty path and is assigned like any other.
        if (err.empty()) r.assign(r.target, target, err);
        if (!err.empty()) ok = fail(*r.file, r.site->pointer, "field '" + r.site->field + "': " + err);
    }
    // Done on failure as well, so that entries pointing at discarded objects do not reach the next
    // spawn.
    tSpawnRefs.resize(mark);
    return finish(root, ok);
}

// ---- field helpers shared by the codecs -------------------------------------------------

namespace {
// n finite floats in a list of exactly n.
bool floats(const json& j, size_t n, float* out) {
    // The length is tested before anything is written, which lets readQuat try 3 and then 4 on the
    // same array. If a later element is not a number, the earlier ones are already in `out`, so
    // callers pass a local buffer.
    if (!j.is_array() || j.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!jsonFloat(j[i], out[i])) return false;
    return true;
}
}  // namespace

bool readVec3(const json& j, Vec3& out, std::string& err) {
    if (float v[3]; floats(j, 3, v)) {
        out = {v[0], v[1], v[2]};
        return true;
    }
    err = "expected [x, y, z] of finite numbers";
    return false;
}

// The length picks the meaning: three numbers are Euler degrees, four a quaternion. The latter is
// normalised, so [0, 0, 0, 2] gives the same rotation as [0, 0, 0, 1].
bool readQuat(const json& j, Quat& out, std::string& err) {
    float v[4];
    if (floats(j, 3, v)) {
        out = Quat::euler(v[0], v[1], v[2]);
        return true;
    }
    if (floats(j, 4, v)) {
        out = Quat{v[0], v[1], v[2], v[3]}.normalized();
        return true;
    }
    err = "expected Euler degrees [x, y, z] or a quaternion [x, y, z, w] of finite numbers";
    return false;
}

// Accepts hex text or a list of numbers, and leaves `out` untouched on failure.
bool readColor(const json& j, Color& out, std::string& err) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
            // Alpha starts at 255, so "#RRGGBB" is opaque. "#FF8000" has (7 - 1) / 2 = 3 pairs:
            // 255, 8 * 16 + 0 = 128 and 0, which become 1.0, about 0.502 and 0.
            unsigned v[4] = {0, 0, 0, 255};
            bool ok = true;
            for (size_t k = 0; k < (s.size() - 1) / 2; ++k) {
                unsigned x = 0;
                for (int d = 0; d < 2; ++d) {
                    char c = s[1 + k * 2 + d];
                    int h = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                         : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
                    // A wrong digit counts as 0 just to finish the loop; `ok` then keeps the
                    // result from being used.
                    if (h < 0) ok = false;
                    x = x * 16 + static_cast<unsigned>(h < 0 ? 0 : h);
                }
                v[k] = x;
            }
            if (ok) {
                out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
                return true;
            }
        }
    } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Alpha stays 1 when the list has three numbers.
        float c[4] = {1, 1, 1, 1};
        bool ok = true;
        for (size_t k = 0; k < j.size(); ++k) ok = ok && jsonFloat(j[k], c[k]);
        if (ok) {
            out = {c[0], c[1], c[2], c[3]};
            return true;
        }
    }
    err = "expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] in 0..1";
    return false;
}

// Walks up through the parents, putting each name in front: Door under House gives "/House/Door".
// Null gives an empty string, the same form that resolvePath reads as no object.
std::string describeRefTarget(const GameObject* object) {
    std::string path;
    for (const GameObject* o = object; o; o = o->parent()) path = "/" + o->name() + path;
    return path;
}

// Compares the addresses of the type records, so it matches the exact type and not a related one,
// and returns the first match. Both routes rely on it to merge an instance's components into the
// template's.
Component* findComponentOfType(GameObject& object, const ComponentType& type) {
    for (const auto& c : object.components())
        if (&c->type() == &type) return c.get();
    return nullptr;
}

}  // namespace engine
