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

std::shared_ptr<const ObjectSource> sourceOf(const std::shared_ptr<const DataFile>& file, const json& node,
                                             const std::string& pointer, const std::shared_ptr<const ObjectSource>& up) {
    // `up` is passed only for the children of the object it describes, so its pointer prefixes this one.
    const bool below = up && up->file == file && pointer.size() >= up->length;
    return std::make_shared<ObjectSource>(
        ObjectSource{file, &node, below ? up : nullptr, below ? pointer.substr(up->length) : pointer, pointer.size()});
}

// What an object is called until its data names it.
constexpr const char* kDefaultName = "GameObject";

std::string tooDeep() { return "objects nested deeper than " + std::to_string(SceneLoader::kMaxDepth) + " levels"; }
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

Template SceneLoader::loadTemplate(const std::string& path, std::string& error) {
    return engine_.resources().load(path, error);
}

// ---- reading ----------------------------------------------------------------------

bool SceneLoader::readNode(const json& node, const std::string& pointer, const std::shared_ptr<const DataFile>& file,
                           const std::shared_ptr<const ObjectSource>& up, int depth, PreparedNode& out, int& height) {
    const DataFile& f = *file;
    if (depth > kMaxDepth) return fail(f, pointer, tooDeep());
    if (!node.is_object()) return fail(f, pointer, "expected an object");
    height = 1;
    if (auto t = node.find("template"); t != node.end()) {
        if (!t->is_string()) return fail(f, child(pointer, "template"), "template: expected a resource path");
        if (!readBase(t->get<std::string>(), pointer, f, depth, out, height)) return false;
    }
    out.source = sourceOf(file, node, pointer, up);
    if (!readObjectFields(node, pointer, f, out)) return false;
    if (auto comps = node.find("components"); comps != node.end()) {
        const std::string list = child(pointer, "components");
        for (size_t i = 0; i < comps->size(); ++i)
            if (!readComponent((*comps)[i], child(list, i), f, out)) return false;
    }
    if (auto kids = node.find("children"); kids != node.end()) {
        out.children.resize(kids->size());
        const std::string list = child(pointer, "children");
        for (size_t i = 0; i < kids->size(); ++i) {
            int below = 0;
            if (!readNode((*kids)[i], child(list, i), file, out.source, depth + 1, out.children[i], below)) return false;
            height = std::max(height, below + 1);
        }
    }
    return true;
}

// A copy of another template, read when that one loaded; this data then changes it.
bool SceneLoader::readBase(const std::string& path, const std::string& pointer, const DataFile& file, int depth,
                           PreparedNode& out, int& height) {
    const std::string at = child(pointer, "template");
    Resources& resources = engine_.resources();
    const auto& reading = resources.reading();
    if (auto it = std::find(reading.begin(), reading.end(), path); it != reading.end()) {
        std::string cycle;
        for (; it != reading.end(); ++it) cycle += "'" + *it + "' -> ";
        return fail(file, at, "templates include themselves: " + cycle + "'" + path + "'");
    }
    std::string err;
    Template base = resources.load(path, err);
    if (!base) return fail(file, at, err);
    out.base = resources.preparedShared(*base.asset);
    if (!out.base) return fail(file, at, "template '" + path + "' failed to load");
    if (depth + out.base->height > kMaxDepth) return fail(file, at, tooDeep());
    height = out.base->height + 1;
    return true;
}

bool SceneLoader::readObjectFields(const json& node, const std::string& pointer, const DataFile& f, PreparedNode& out) {
    using Kind = PreparedObjectField::Kind;
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        const std::string at = child(pointer, key);
        std::string err;
        PreparedObjectField field{};
        if (key == "template" || isNote(key)) continue;
        if (key == "components" || key == "children") {
            if (!v.is_array()) return fail(f, at, key + ": expected a list");
            continue;
        }
        if (key == "name" || key == "tag") {
            if (!v.is_string()) return fail(f, at, key + ": expected a string");
            field.kind = key == "name" ? Kind::Name : Kind::Tag;
            field.text = v.get<std::string>();
        } else if (key == "active") {
            if (!v.is_boolean()) return fail(f, at, "active: expected true or false");
            field.kind = Kind::Active;
            field.flag = v.get<bool>();
        } else if (key == "position") {
            field.kind = Kind::Position;
            if (!readVec3(v, field.vector, err)) return fail(f, at, "position: " + err);
        } else if (key == "rotation") {
            field.kind = Kind::Rotation;
            if (!readQuat(v, field.rotation, err)) return fail(f, at, "rotation: " + err);
        } else if (key == "scale") {
            field.kind = Kind::Scale;
            if (float k = 0; jsonFloat(v, k)) field.vector = {k, k, k};
            else if (!readVec3(v, field.vector, err)) return fail(f, at, "scale: " + err);
        } else {
            return fail(f, at, "unknown object field '" + key +
                                   "' (name, tag, active, position, rotation, scale, components, children, template)");
        }
        out.objectFields.push_back(std::move(field));
    }
    return true;
}

bool SceneLoader::readComponent(const json& comp, const std::string& pointer, const DataFile& f, PreparedNode& out) {
    if (!comp.is_object()) return fail(f, pointer, "expected a component object");
    auto typeIt = comp.find("type");
    if (typeIt == comp.end() || !typeIt->is_string()) return fail(f, pointer, "component needs a \"type\"");
    const std::string typeName = typeIt->get<std::string>();
    PreparedComponent pc{ComponentType::find(typeName), {}};
    if (!pc.type) return fail(f, child(pointer, "type"), "unknown component type '" + typeName + "'");
    for (auto it = comp.begin(); it != comp.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type" || isNote(key)) continue;
        const std::string at = child(pointer, key);
        PreparedField field;
        if (key == "enabled") {
            if (!it->is_boolean()) return fail(f, at, "enabled: expected true or false");
            field.enabled = it->get<bool>();
        } else {
            field.entry = pc.type->fields().find(key);
            if (!field.entry) return fail(f, at, typeName + " has no field '" + key + "'");
            std::string err;
            if (!field.entry->read(*it, *this, err, field.step, field.refs))
                return fail(f, at, "field '" + key + "' of " + typeName + ": " + err);
            field.pointer = at;
            field.field = typeName + "." + key;
        }
        pc.fields.push_back(std::move(field));
    }
    out.components.push_back(std::move(pc));
    return true;
}

std::shared_ptr<const PreparedTemplate> SceneLoader::prepare(const TemplateAsset& t, std::string& error) {
    auto p = std::make_shared<PreparedTemplate>();
    p->file = t.fileShared();
    auto& reading = engine_.resources().reading();
    // Templates loaded while this one is read nest inside it: a cycle through several files shows.
    if (static_cast<int>(reading.size()) >= kMaxDepth) {
        fail(t.file(), "", "templates nested deeper than " + std::to_string(kMaxDepth) + " levels");
    } else {
        reading.push_back(t.path());
        readNode(t.file().root(), "", t.fileShared(), nullptr, 1, p->root, p->height);
        reading.pop_back();
    }
    if (failed_) {
        error = error_;
        return nullptr;
    }
    p->copySource = sourceOf(t.fileShared(), t.file().root(), "", nullptr);
    return p;
}

// ---- making objects, or an outline of them ------------------------------------------

template <typename Maker>
typename Maker::Object* SceneLoader::make(const PreparedNode& n, typename Maker::Object* parent,
                                          PathRoots<typename Maker::Object> roots, const DataFile& file, Maker& maker) {
    using Object = typename Maker::Object;
    // A template's copy first, its own references found from its own root; then what this data changes.
    Object* o = n.base ? make(n.base->root, parent, PathRoots<Object>{}, *n.base->file, maker) : maker.create(parent);
    maker.madeFrom(*o, n);
    if (roots.empty()) roots.root = o;
    for (const PreparedObjectField& f : n.objectFields) maker.set(*o, f);
    for (const PreparedComponent& pc : n.components) {
        // Changes on a template copy land on the component it already has.
        auto& c = maker.component(*o, *pc.type);
        for (const PreparedField& f : pc.fields) maker.field(c, f, *o, roots, file);
    }
    for (const PreparedNode& k : n.children) make(k, o, roots, file, maker);
    return o;
}

namespace {
// What a check needs of an object a copy would have: its name, place and components' types.
struct Outline {
    std::string title;
    Outline* up = nullptr;
    std::vector<Outline*> below;
    std::vector<const ComponentType*> types;
    const std::string& name() const { return title; }
    Outline* parent() const { return up; }
    const std::vector<Outline*>& children() const { return below; }
};
}  // namespace

class SceneLoader::Outliner {
public:
    using Object = Outline;
    Outline* create(Outline* parent) {
        Outline& o = *made_.emplace_back(std::make_unique<Outline>(Outline{kDefaultName, parent, {}, {}}));
        if (parent) parent->below.push_back(&o);
        return &o;
    }
    void madeFrom(Outline&, const PreparedNode&) {}
    void set(Outline& o, const PreparedObjectField& f) {
        if (f.kind == PreparedObjectField::Kind::Name) o.title = f.text;
    }
    Outline& component(Outline& o, const ComponentType& type) {
        if (std::find(o.types.begin(), o.types.end(), &type) == o.types.end()) o.types.push_back(&type);
        return o;
    }
    void field(Outline&, const PreparedField& f, Outline& self, const PathRoots<Outline>& roots, const DataFile& file) {
        for (const ReadRef& r : f.refs) refs_.push_back({&r, &self, roots, &f, &file});
    }
    // Every reference as building would find it, in the same order: the first fault fails.
    bool check(SceneLoader& loader) const {
        const auto noGlobal = [](const std::string&) -> Outline* { return nullptr; };
        for (const Pending& p : refs_) {
            std::string err;
            const Outline* found = followPath(*p.ref->path, p.self, p.roots, noGlobal, err);
            if (found && p.ref->wants &&
                std::none_of(found->types.begin(), found->types.end(),
                             [&](const ComponentType* t) { return p.ref->carries(*t); }))
                err = lacksComponent(*p.ref->wants);
            if (!err.empty()) return loader.fail(*p.file, p.site->pointer, "field '" + p.site->field + "': " + err);
        }
        return true;
    }

private:
    struct Pending {
        const ReadRef* ref;
        Outline* self;
        PathRoots<Outline> roots;
        const PreparedField* site;
        const DataFile* file;
    };
    std::vector<std::unique_ptr<Outline>> made_;
    std::vector<Pending> refs_;
};

std::shared_ptr<const PreparedTemplate> SceneLoader::validate(const TemplateAsset& t, std::string& error) {
    auto p = prepare(t, error);
    if (!p) return nullptr;
    Outliner outliner;
    make(p->root, nullptr, PathRoots<Outline>{}, *p->file, outliner);
    if (!outliner.check(*this)) {
        error = error_;
        return nullptr;
    }
    return p;
}

// ---- building ---------------------------------------------------------------------

class SceneLoader::Sink final : public RefSink {
public:
    Sink(SceneLoader& loader, GameObject* self, const Roots& roots, const DataFile& file)
        : loader_(loader), self_(self), roots_(roots), file_(file) {}
    const PreparedField* site = nullptr;
    void defer(const PreparedPath& path, void* target, RefAssign assign) override {
        loader_.refs_.push_back({&path, target, assign, self_, roots_, site, &file_});
    }

private:
    SceneLoader& loader_;
    GameObject* self_;
    const Roots& roots_;
    const DataFile& file_;
};

class SceneLoader::Builder {
public:
    using Object = GameObject;
    explicit Builder(SceneLoader& loader) : loader_(loader) {}
    GameObject* create(GameObject* parent) { return &loader_.engine_.createObject(kDefaultName, parent); }
    void madeFrom(GameObject& o, const PreparedNode& n) { o.source_ = n.source; }
    void set(GameObject& o, const PreparedObjectField& f) {
        using Kind = PreparedObjectField::Kind;
        switch (f.kind) {
        case Kind::Name: o.setName(f.text); break;
        case Kind::Tag: o.setTag(f.text); break;
        case Kind::Active: o.setActive(f.flag); break;
        case Kind::Position: o.setLocalPosition(f.vector); break;
        case Kind::Rotation: o.setLocalRotation(f.rotation); break;
        case Kind::Scale: o.setLocalScale(f.vector); break;
        }
    }
    Component& component(GameObject& o, const ComponentType& type) {
        Component* c = findComponentOfType(o, type);
        return c ? *c : o.addComponent(type);
    }
    void field(Component& c, const PreparedField& f, GameObject& self, const Roots& roots, const DataFile& file) {
        if (!f.entry) return c.setEnabled(f.enabled);
        Sink sink(loader_, &self, roots, file);
        sink.site = &f;
        f.step(c, sink);
    }

private:
    SceneLoader& loader_;
};

GameObject* SceneLoader::spawnNode(const PreparedNode& n, GameObject* parent, Roots roots, const DataFile& file) {
    Builder builder(*this);
    return make(n, parent, roots, file, builder);
}

GameObject* SceneLoader::spawn(const PreparedTemplate& t, Vec3 position, Quat rotation, GameObject* parent) {
    GameObject* root = spawnNode(t.root, parent, Roots{}, *t.file);
    root->source_ = t.copySource;
    root->setPosition(position);
    root->setRotation(rotation);
    return root;
}

// In the order their fields were set.
bool SceneLoader::resolveRefs() {
    bool ok = true;
    for (size_t i = 0; i < refs_.size() && ok; ++i) {
        const PendingRef& r = refs_[i];
        std::string err;
        const auto global = [this](const std::string& path) { return engine_.findByPath(path); };
        GameObject* target = followPath(*r.path, r.self, r.roots, global, err);
        if (err.empty()) r.assign(r.target, target, err);
        if (!err.empty()) ok = fail(*r.file, r.site->pointer, "field '" + r.site->field + "': " + err);
    }
    refs_.clear();
    return ok;
}

bool SceneLoader::buildScene(const std::shared_ptr<const DataFile>& file, std::vector<GameObject*>& roots,
                             std::string& error) {
    const json& root = file->root();
    auto objects = root.is_object() ? root.find("objects") : root.end();
    if (!root.is_object() || objects == root.end() || !objects->is_array()) {
        error = file->describe("", "a scene is an object with a list \"objects\"");
        return false;
    }
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "objects" && it.key() != "name" && !isNote(it.key())) {
            error = file->describe("/" + it.key(), "unknown scene field '" + it.key() + "' (name, objects)");
            return false;
        }
    std::vector<PreparedNode> read(objects->size());
    for (size_t i = 0; i < objects->size() && !failed_; ++i) {
        int height = 0;
        readNode((*objects)[i], child("/objects", i), file, nullptr, 1, read[i], height);
    }
    if (!failed_) {
        const Roots scene{nullptr, &roots, false};
        for (const PreparedNode& n : read) roots.push_back(spawnNode(n, nullptr, scene, *file));
        resolveRefs();
    }
    if (failed_) error = error_;
    return !failed_;
}

GameObject* SceneLoader::instantiate(const TemplateAsset& t, Vec3 position, Quat rotation, GameObject* parent) {
    std::shared_ptr<const PreparedTemplate> p = engine_.resources().preparedShared(t);
    std::string error;
    if (!p) p = prepare(t, error);  // a handle to a template Resources let go of
    if (!p) {
        log::error(error);
        return nullptr;
    }
    engine_.beginBatch();
    GameObject* root = spawn(*p, position, rotation, parent);
    return finish(root, resolveRefs());
}

GameObject* SceneLoader::copy(const GameObject& original, Vec3 position, Quat rotation) {
    const auto& src = original.source();
    PreparedNode read;
    if (src && src->node) {
        int height = 0;
        if (!readNode(*src->node, src->pointer(), src->file, nullptr, 1, read, height)) return finish(nullptr, false);
    }
    engine_.beginBatch();
    GameObject* root = nullptr;
    if (src && src->node) {
        // A copy of a whole template's copy finds "/" in itself; one of a part of a scene, in the scene.
        Roots roots;
        roots.global = src->length != 0;
        root = spawnNode(read, nullptr, roots, *src->file);
    } else {
        // Made by code, not data: the copy gets what the object itself says.
        root = &engine_.createObject(original.name());
        root->setTag(original.tag());
    }
    root->setName(original.name());
    root->setActive(original.activeSelf());
    root->setLocalScale(original.localScale());
    root->setPosition(position);
    root->setRotation(rotation);
    return finish(root, resolveRefs());
}

GameObject* SceneLoader::finish(GameObject* root, bool ok) {
    if (!ok || failed_) {
        if (root) engine_.discardBatch();
        log::error(error_.empty() ? std::string("instantiate failed") : error_);
        return nullptr;
    }
    engine_.endBatch();
    return root;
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

std::string lacksComponent(const ComponentType& wanted) {
    return "the object at that path has no " + wanted.name();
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
