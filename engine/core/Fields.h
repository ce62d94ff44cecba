#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/FieldRange.h"
#include "engine/core/JsonNumber.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Quat.h"

namespace engine {

class Component;
class GameObject;
class ComponentType;
class TemplateAsset;

// A template loaded by resource path; copies are made with instantiate().
// The stored template itself is never changed.
struct Template {
    std::shared_ptr<const TemplateAsset> asset;
    std::string path;
    explicit operator bool() const { return asset != nullptr; }
};

// A texture, mesh or clip by asset name; the renderer and mixer resolve names.
struct AssetName {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const AssetName&) const = default;
};
// Asset names by what they name, so that a field's type says where its file lives.
struct Texture : AssetName {};    // textures/<name>.png
struct ModelName : AssetName {};  // models/<name>.json
struct GraphName : AssetName {};  // anim/<name>.json

// What a field reader may ask of the loader. References are not looked up while
// reading: their paths are kept and found once every object of a copy exists.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    virtual Template loadTemplate(const std::string& path, std::string& error) = 0;
};

template <typename V, typename Enable = void>
struct FieldCodec;

// Reads a numeric field and holds it to its range (defined below the codecs).
template <typename V>
struct RangedCodec;
// Whether a field's type holds designer numbers, which must then come with a range.
template <typename V>
struct IsNumericField : std::bool_constant<std::is_same_v<V, int> || std::is_same_v<V, float> ||
                                           std::is_same_v<V, Vec2> || std::is_same_v<V, Vec3>> {};
template <typename V>
struct IsNumericField<std::vector<V>> : IsNumericField<V> {};

// ---- fields are read once into a value, then set on every object built from it ----

// An object path read once: the object it starts from and the way on from there.
struct PreparedPath {
    enum class From : std::uint8_t { None, Root, Self, Below, Parent, Beside, Invalid };
    From from = From::None;
    std::string text;  // as written, for errors
    std::string rest;  // below the object it starts from

    static PreparedPath parse(const std::string& path) {
        PreparedPath p{From::None, path, {}};
        if (path.empty()) return p;
        if (path[0] == '/') p.from = From::Root, p.rest = path.substr(1);
        else if (path == ".") p.from = From::Self;
        else if (path.rfind("./", 0) == 0) p.from = From::Below, p.rest = path.substr(2);
        else if (path == "..") p.from = From::Parent;
        else if (path.rfind("../", 0) == 0) p.from = From::Beside, p.rest = path.substr(3);
        else p.from = From::Invalid;
        return p;
    }
};

// Sets one reference of a copy once the object its path names is known.
using RefAssign = bool (*)(void* target, GameObject* found, std::string& err);

// A reference a field read holds: its path, and what the object there must carry
// (null: any object), so that a template is checked without building a copy.
class ComponentType;
struct ReadRef {
    const PreparedPath* path;
    const ComponentType* wants;
    bool (*carries)(const ComponentType& type);  // whether a component of `type` is a `wants`
};

// Collects a copy's references while its objects are made; they resolve once all exist.
class RefSink {
public:
    virtual void defer(const PreparedPath& path, void* target, RefAssign assign) = 0;

protected:
    ~RefSink() = default;
};

// A field's value as read from data, kept to be set on each copy. Values without
// references are simply copied; references keep their path (RefField.h).
template <typename V, typename Enable = void>
struct PreparedValue {
    V value{};
    bool read(const nlohmann::json& j, FieldContext& ctx, std::string& err) { return FieldCodec<V>::read(j, value, ctx, err); }
    void apply(V& out, RefSink&) const { out = value; }
    void listRefs(std::vector<ReadRef>&) const {}
};

// What a field holds, looking through a list.
template <typename V>
struct ListEntry {
    using type = V;
};
template <typename V>
struct ListEntry<std::vector<V>> {
    using type = V;
};

template <typename V>
struct HasRefs : std::false_type {};
template <typename T>
struct HasRefs<Ref<T>> : std::true_type {};
template <typename V>
struct HasRefs<std::vector<V>> : HasRefs<V> {};

// A list of references: each entry resolves on its own, as the codec reads them.
template <typename V>
struct PreparedValue<std::vector<V>, std::enable_if_t<HasRefs<V>::value>> {
    std::vector<PreparedValue<V>> entries;
    bool read(const nlohmann::json& j, FieldContext& ctx, std::string& err) {
        if (!j.is_array()) return err = "expected a list", false;
        entries.assign(j.size(), {});
        for (size_t i = 0; i < j.size(); ++i)
            if (!entries[i].read(j[i], ctx, err)) {
                err = "entry " + std::to_string(i) + ": " + err;
                return false;
            }
        return true;
    }
    void apply(std::vector<V>& out, RefSink& refs) const {
        out.clear();
        out.resize(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) entries[i].apply(out[i], refs);
    }
    void listRefs(std::vector<ReadRef>& out) const {
        for (const auto& e : entries) e.listRefs(out);
    }
};

// The designer-set fields of one type, declared once in its
// `static void describe(Fields&)`; the loader, its errors and the inspector read it.
// Components use Fields; other data-built things (animation state behaviours) their own base.
template <typename Base>
class FieldTable {
public:
    // Sets a field, read beforehand, on one object.
    using Step = std::function<void(Base&, RefSink&)>;
    struct Entry {
        std::string name;
        // The one reader: checks the data and keeps its value; the step sets it on each
        // object. The references the value holds join `refs`, in the order the step sets them.
        std::function<bool(const nlohmann::json&, FieldContext&, std::string&, Step&, std::vector<ReadRef>& refs)> read;
        std::function<nlohmann::json(const Base&)> write;
        bool numeric = false;              // holds numbers a designer sets
        std::optional<FieldRange> range;   // what each of those numbers may be
        std::type_index value = typeid(void);  // what it holds (a list's entries: what each holds)

        // Reads and sets at once, for things made from data outside a scene.
        bool set(Base& target, const nlohmann::json& j, FieldContext& ctx, RefSink& refs, std::string& err) const {
            Step step;
            std::vector<ReadRef> held;
            if (!read(j, ctx, err, step, held)) return false;
            step(target, refs);
            return true;
        }
    };
    struct Handler {
        std::string name;
        const ComponentType* argumentType = nullptr;  // a component the button hands over, or none
        std::function<void(Base&, Component*)> call;
    };

    template <typename C, typename V>
    void field(const char* name, V C::*member) {
        add<V>(name, [member](Base& c) -> V& { return static_cast<C&>(c).*member; }, std::nullopt);
    }

    // A numeric field that fails its load outside `range` (each number of a list or vector).
    template <typename C, typename V>
    void field(const char* name, V C::*member, FieldRange range) {
        static_assert(IsNumericField<V>::value, "only numbers take a range");
        add<V>(name, [member](Base& c) -> V& { return static_cast<C&>(c).*member; }, range);
    }

    // A member of a plain struct the component holds (the parameters it hands a world):
    // the value lives once, in that struct.
    template <typename C, typename S, typename V>
    void field(const char* name, S C::*group, V S::*member) {
        add<V>(name, [group, member](Base& c) -> V& { return (static_cast<C&>(c).*group).*member; }, std::nullopt);
    }
    template <typename C, typename S, typename V>
    void field(const char* name, S C::*group, V S::*member, FieldRange range) {
        static_assert(IsNumericField<V>::value, "only numbers take a range");
        add<V>(name, [group, member](Base& c) -> V& { return (static_cast<C&>(c).*group).*member; }, range);
    }

    // A button handler, bound by name from scenes ("gameManage.btnRestart").
    template <typename C>
    void handler(const char* name, void (C::*fn)()) {
        handlers_.push_back({name, nullptr, [fn](Base& c, Component*) { (static_cast<C&>(c).*fn)(); }});
    }
    template <typename C, typename A>
    void handler(const char* name, void (C::*fn)(A*));

    const Entry* find(std::string_view name) const {
        for (const auto& e : entries_)
            if (e.name == name) return &e;
        return nullptr;
    }
    const Handler* findHandler(std::string_view name) const {
        for (const auto& h : handlers_)
            if (h.name == name) return &h;
        return nullptr;
    }
    const std::vector<Entry>& entries() const { return entries_; }
    const std::vector<Handler>& handlers() const { return handlers_; }

private:
    // `at` finds the value in an object of the type; a range checks every number in it.
    template <typename V, typename At>
    void add(const char* name, At at, std::optional<FieldRange> range) {
        Entry e{name, {}, [at](const Base& c) { return FieldCodec<V>::write(at(const_cast<Base&>(c))); },
                range ? true : IsNumericField<V>::value, range, typeid(typename ListEntry<V>::type)};
        if (range) {
            e.read = [at, r = *range](const nlohmann::json& j, FieldContext&, std::string& err, Step& step,
                                      std::vector<ReadRef>&) {
                if constexpr (IsNumericField<V>::value) {
                    auto value = std::make_shared<V>();
                    if (!RangedCodec<V>::read(j, *value, r, err)) return false;
                    step = [at, value = std::shared_ptr<const V>(std::move(value))](Base& c, RefSink&) { at(c) = *value; };
                    return true;
                } else {
                    (void)at;  // used only by the numeric branch; clang warns otherwise
                    return err = "only numbers take a range", false;
                }
            };
        } else {
            e.read = [at](const nlohmann::json& j, FieldContext& ctx, std::string& err, Step& step,
                          std::vector<ReadRef>& held) {
                auto value = std::make_shared<PreparedValue<V>>();
                if (!value->read(j, ctx, err)) return false;
                value->listRefs(held);  // the paths live in the value, which the step keeps
                step = [at, value = std::shared_ptr<const PreparedValue<V>>(std::move(value))](Base& c, RefSink& refs) {
                    value->apply(at(c), refs);
                };
                return true;
            };
        }
        entries_.push_back(std::move(e));
    }

    std::vector<Entry> entries_;
    std::vector<Handler> handlers_;
};

using Fields = FieldTable<Component>;

// ---- codecs --------------------------------------------------------------

template <>
struct FieldCodec<bool> {
    static bool read(const nlohmann::json& j, bool& out, FieldContext&, std::string& err) {
        if (!j.is_boolean()) return err = "expected true or false", false;
        out = j.get<bool>();
        return true;
    }
    static nlohmann::json write(bool v) { return v; }
};

template <>
struct FieldCodec<int> {
    static bool read(const nlohmann::json& j, int& out, FieldContext&, std::string& err) {
        if (jsonInt(j, out)) return true;
        return err = j.is_number() ? "expected a whole number from -2147483648 to 2147483647" : "expected a whole number",
               false;
    }
    static nlohmann::json write(int v) { return v; }
};

template <>
struct FieldCodec<float> {
    static bool read(const nlohmann::json& j, float& out, FieldContext&, std::string& err) {
        if (jsonFloat(j, out)) return true;
        return err = j.is_number() ? "expected a finite number within ±3.4e38" : "expected a number", false;
    }
    static nlohmann::json write(float v) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static bool read(const nlohmann::json& j, std::string& out, FieldContext&, std::string& err) {
        if (j.is_null()) return out.clear(), true;
        if (!j.is_string()) return err = "expected a string", false;
        out = j.get<std::string>();
        return true;
    }
    static nlohmann::json write(const std::string& v) { return v; }
};

bool readVec3(const nlohmann::json& j, Vec3& out, std::string& err);
bool readQuat(const nlohmann::json& j, Quat& out, std::string& err);
bool readColor(const nlohmann::json& j, Color& out, std::string& err);

template <>
struct FieldCodec<Vec2> {
    static bool read(const nlohmann::json& j, Vec2& out, FieldContext&, std::string& err) {
        if (j.is_array() && j.size() == 2 && jsonFloat(j[0], out.x) && jsonFloat(j[1], out.y)) return true;
        return err = "expected [x, y] of finite numbers", false;
    }
    static nlohmann::json write(Vec2 v) { return {v.x, v.y}; }
};

template <>
struct FieldCodec<Vec3> {
    static bool read(const nlohmann::json& j, Vec3& out, FieldContext&, std::string& err) { return readVec3(j, out, err); }
    static nlohmann::json write(Vec3 v) { return {v.x, v.y, v.z}; }
};

template <>
struct FieldCodec<Quat> {
    static bool read(const nlohmann::json& j, Quat& out, FieldContext&, std::string& err) { return readQuat(j, out, err); }
    static nlohmann::json write(Quat q) { return {q.x, q.y, q.z, q.w}; }
};

template <>
struct FieldCodec<Color> {
    static bool read(const nlohmann::json& j, Color& out, FieldContext&, std::string& err) { return readColor(j, out, err); }
    static nlohmann::json write(Color c) { return {c.r, c.g, c.b, c.a}; }
};

template <>
struct FieldCodec<AssetName> {
    static bool read(const nlohmann::json& j, AssetName& out, FieldContext&, std::string& err) {
        if (j.is_null()) return out.name.clear(), true;
        if (!j.is_string()) return err = "expected an asset name", false;
        out.name = j.get<std::string>();
        return true;
    }
    static nlohmann::json write(const AssetName& v) { return v.name; }
};

template <typename Name>
struct FieldCodec<Name, std::enable_if_t<std::is_base_of_v<AssetName, Name> && !std::is_same_v<AssetName, Name>>>
    : FieldCodec<AssetName> {};

template <>
struct FieldCodec<Template> {
    static bool read(const nlohmann::json& j, Template& out, FieldContext& ctx, std::string& err) {
        if (j.is_null()) return out = {}, true;
        if (!j.is_string()) return err = "expected a template's resource path", false;
        out = ctx.loadTemplate(j.get<std::string>(), err);
        return static_cast<bool>(out);
    }
    static nlohmann::json write(const Template& v) { return v.path; }
};

// Enums declare their names with a specialisation of EnumNames<E>.
template <typename E>
struct EnumNames;

template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool read(const nlohmann::json& j, E& out, FieldContext&, std::string& err) {
        if (j.is_string()) {
            auto s = j.get<std::string>();
            int i = 0;
            for (const char* n : EnumNames<E>::names) {
                if (s == n) return out = static_cast<E>(i), true;
                ++i;
            }
        } else if (int v = 0; j.is_number_integer() && jsonInt(j, v)) {
            if (v >= 0 && v < static_cast<int>(std::size(EnumNames<E>::names))) return out = static_cast<E>(v), true;
        }
        err = "expected one of:";
        for (const char* n : EnumNames<E>::names) err += std::string(" ") + n;
        return false;
    }
    static nlohmann::json write(E v) { return EnumNames<E>::names[static_cast<int>(v)]; }
};

template <typename V>
struct FieldCodec<std::vector<V>> {
    static bool read(const nlohmann::json& j, std::vector<V>& out, FieldContext& ctx, std::string& err) {
        if (!j.is_array()) return err = "expected a list", false;
        out.clear();
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            if (!FieldCodec<V>::read(j[i], out[i], ctx, err)) {
                err = "entry " + std::to_string(i) + ": " + err;
                return false;
            }
        return true;
    }
    static nlohmann::json write(const std::vector<V>& v) {
        auto a = nlohmann::json::array();
        for (const auto& e : v) a.push_back(FieldCodec<V>::write(e));
        return a;
    }
};

// ---- ranged numbers ---------------------------------------------------------
// A number outside its range, or not a number of the right kind at all, is named
// with the range it must fall in and the value as written.

template <>
struct RangedCodec<int> {
    static bool read(const nlohmann::json& j, int& out, const FieldRange& r, std::string& err) {
        if (int v = 0; jsonInt(j, v) && r.contains(v)) return out = v, true;
        return err = "expected " + r.describe(true) + ", got " + j.dump(), false;
    }
};

template <>
struct RangedCodec<float> {
    static bool read(const nlohmann::json& j, float& out, const FieldRange& r, std::string& err) {
        if (float v = 0; jsonFloat(j, v) && r.contains(v)) return out = v, true;
        return err = "expected " + r.describe(false) + ", got " + j.dump(), false;
    }
};

template <size_t N>
inline bool rangedFloats(const nlohmann::json& j, float (&out)[N], const FieldRange& r, std::string& err) {
    bool ok = j.is_array() && j.size() == N;
    for (size_t i = 0; ok && i < N; ++i) ok = jsonFloat(j[i], out[i]) && r.contains(out[i]);
    if (!ok) err = std::string(N == 2 ? "expected [x, y]" : "expected [x, y, z]") + " with each " + r.describe(false) +
                   ", got " + j.dump();
    return ok;
}

template <>
struct RangedCodec<Vec2> {
    static bool read(const nlohmann::json& j, Vec2& out, const FieldRange& r, std::string& err) {
        float v[2];
        if (!rangedFloats(j, v, r, err)) return false;
        out = {v[0], v[1]};
        return true;
    }
};

template <>
struct RangedCodec<Vec3> {
    static bool read(const nlohmann::json& j, Vec3& out, const FieldRange& r, std::string& err) {
        float v[3];
        if (!rangedFloats(j, v, r, err)) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }
};

template <typename V>
struct RangedCodec<std::vector<V>> {
    static bool read(const nlohmann::json& j, std::vector<V>& out, const FieldRange& r, std::string& err) {
        if (!j.is_array()) return err = "expected a list, each entry " + r.describe(std::is_same_v<V, int>), false;
        out.assign(j.size(), V{});
        for (size_t i = 0; i < j.size(); ++i)
            if (!RangedCodec<V>::read(j[i], out[i], r, err)) return err = "entry " + std::to_string(i) + ": " + err, false;
        return true;
    }
};

}  // namespace engine
