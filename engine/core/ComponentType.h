#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

// Everything the engine knows about one component class: its data name, which
// hooks it overrides, how to make one, and its designer fields and handlers.
class ComponentType {
public:
    const std::string& name() const { return name_; }
    std::uint32_t hooks() const { return hooks_; }
    const Fields& fields() const { return fields_; }
    std::unique_ptr<Component> create() const { return factory_(); }
    std::type_index typeIndex() const { return type_; }
    // Whether this type's components are T's (T itself or a class derived from it),
    // without making one: a pointer to this type, thrown, is caught as a T* only then.
    template <typename T>
    bool holds() const {
        if (type_ == typeid(T)) return true;
        try {
            throwPointer_();
        } catch (T*) {
            return true;
        } catch (...) {
        }
        return false;
    }

    // Gives a class its data name (the name scenes and templates use).
    template <typename T>
    static const ComponentType& registerAs(std::string name);
    // The class's entry; made on first use if it was never registered.
    template <typename T>
    static const ComponentType& of();
    static const ComponentType* find(std::string_view name);
    // Every type known so far, in the order they became known.
    static std::vector<const ComponentType*> all();
    // "gameManage.btnRestart" → the type and its handler.
    static bool findHandler(std::string_view qualified, const ComponentType*& type, const Fields::Handler*& handler);

private:
    ComponentType(std::type_index t) : type_(t) {}
    // Which hooks T overrides. A component that keeps its hooks protected
    // declares `friend class engine::ComponentType;`.
    template <typename T>
    static constexpr std::uint32_t hooksOf();
    template <typename T>
    static ComponentType& ensure();
    static ComponentType* lookup(std::type_index t);
    static ComponentType& insert(std::unique_ptr<ComponentType> t);
    static void rename(ComponentType& t, std::string name);

    std::string name_;
    std::uint32_t hooks_ = 0;
    std::function<std::unique_ptr<Component>()> factory_;
    void (*throwPointer_)() = nullptr;
    Fields fields_;
    std::type_index type_;
};


// Naming an inherited member through T gives a pointer typed on the class that declares it. So
// &T::awake is a Component pointer only if neither T nor a base between them overrides awake().
// Overloading a hook name in T makes &T::hook ambiguous and stops the build.
template <typename T>
constexpr std::uint32_t ComponentType::hooksOf() {
    std::uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::awake), void (Component::*)()>) m |= HookAwake;
    if constexpr (!std::is_same_v<decltype(&T::onEnable), void (Component::*)()>) m |= HookOnEnable;
    if constexpr (!std::is_same_v<decltype(&T::onDisable), void (Component::*)()>) m |= HookOnDisable;
    if constexpr (!std::is_same_v<decltype(&T::start), void (Component::*)()>) m |= HookStart;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) {
        // Sets one update bit or the other, so that a component joins a single update list. A
        // kUpdateOnWorkers that is absent or false means the main thread.
        if constexpr (requires { requires T::kUpdateOnWorkers; }) m |= HookUpdateOnWorkers;
        else m |= HookUpdate;
    }
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) m |= HookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) m |= HookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), void (Component::*)(Collider&)>) m |= HookTriggerEnter;
    if constexpr (!std::is_same_v<decltype(&T::onGui), void (Component::*)(Gui&)>) m |= HookGui;
    if constexpr (!std::is_same_v<decltype(&T::onSceneLoaded), void (Component::*)(const std::string&)>)
        m |= HookSceneLoaded;
    if constexpr (!std::is_same_v<decltype(&T::onDestroy), void (Component::*)()>) m |= HookOnDestroy;
    return m;
}

template <typename T>
ComponentType& ComponentType::ensure() {
    static ComponentType* cached = nullptr;
    if (cached) return *cached;
    if (ComponentType* t = lookup(typeid(T))) return *(cached = t);
    auto t = std::unique_ptr<ComponentType>(new ComponentType(typeid(T)));
    t->name_ = typeid(T).name();
    t->hooks_ = hooksOf<T>();
    t->factory_ = [] { return std::unique_ptr<Component>(new T()); };
    t->throwPointer_ = [] { throw static_cast<T*>(nullptr); };
    if constexpr (requires(Fields& f) { T::describe(f); }) T::describe(t->fields_);
    return *(cached = &insert(std::move(t)));
}

template <typename T>
const ComponentType& ComponentType::registerAs(std::string name) {
    ComponentType& t = ensure<T>();
    rename(t, std::move(name));
    return t;
}

template <typename T>
const ComponentType& ComponentType::of() {
    return ensure<T>();
}

}  // namespace engine
