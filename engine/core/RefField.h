#pragma once

// Reference fields and component-argument handlers need the complete GameObject;
// GameObject.h includes this at its end.
#include "engine/core/GameObject.h"

namespace engine {

// Object and component references by path: "/A/B" from the file's root, "." the
// object itself, "./A" below it, "../A" beside it; null for none.
std::string describeRefTarget(const GameObject* object);
Component* findComponentOfType(GameObject& object, const ComponentType& type);
// Why a reference that wants a component fails on an object without one.
std::string lacksComponent(const ComponentType& wanted);

// Written back as the target's path; read through PreparedValue below.
template <typename T>
struct FieldCodec<Ref<T>> {
    static nlohmann::json write(const Ref<T>& r) { return r ? nlohmann::json(describeRefTarget(objectOf(r.get()))) : nullptr; }

private:
    static const GameObject* objectOf(T* t) {
        if constexpr (std::is_same_v<T, GameObject>) return t;
        else return &t->gameObject();
    }
};

// A reference as read: the path is kept, the object found on each copy once all of it exists.
template <typename T>
struct PreparedValue<Ref<T>> {
    PreparedPath path;
    bool read(const nlohmann::json& j, FieldContext&, std::string& err) {
        if (j.is_null()) return true;
        if (!j.is_string()) return err = "expected an object path", false;
        path = PreparedPath::parse(j.get<std::string>());
        return true;
    }
    void apply(Ref<T>& out, RefSink& refs) const {
        out = {};
        if (path.from != PreparedPath::From::None) refs.defer(path, &out, &assign);
    }
    void listRefs(std::vector<ReadRef>& out) const {
        if (path.from == PreparedPath::From::None) return;
        if constexpr (std::is_same_v<T, GameObject>) out.push_back({&path, nullptr, nullptr});
        else out.push_back({&path, &ComponentType::of<T>(), [](const ComponentType& t) { return t.template holds<T>(); }});
    }
    static bool assign(void* target, GameObject* found, std::string& e) {
        Ref<T>& out = *static_cast<Ref<T>*>(target);
        if (!found) return out = {}, true;
        if constexpr (std::is_same_v<T, GameObject>) {
            out = Ref<GameObject>(found);
        } else {
            T* c = found->template getComponent<T>();
            if (!c) {
                e = lacksComponent(ComponentType::of<T>());
                return false;
            }
            out = Ref<T>(c);
        }
        return true;
    }
};

template <typename Base>
template <typename C, typename A>
void FieldTable<Base>::handler(const char* name, void (C::*fn)(A*)) {
    // The static_cast trusts the caller to pass an object that really is a C. The dynamic_cast
    // gives null for an absent argument or one of another type, so fn must cope with null.
    handlers_.push_back({name, &ComponentType::of<A>(), [fn](Base& c, Component* arg) {
                             (static_cast<C&>(c).*fn)(dynamic_cast<A*>(arg));
                         }});
}

}  // namespace engine
