#include "engine/core/ComponentType.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {
struct Registry {
    std::vector<std::unique_ptr<ComponentType>> types;
    std::unordered_map<std::type_index, ComponentType*> byType;
    std::unordered_map<std::string, ComponentType*> byName;
};
Registry& registry() {
    // Built on first call, so types can register during static initialisation.
    static Registry r;
    return r;
}
}  // namespace

ComponentType* ComponentType::lookup(std::type_index t) {
    auto it = registry().byType.find(t);
    return it == registry().byType.end() ? nullptr : it->second;
}

ComponentType& ComponentType::insert(std::unique_ptr<ComponentType> t) {
    auto& r = registry();
    ComponentType* p = t.get();
    r.byType[p->type_] = p;
    // A repeated name now finds the newer type; the earlier one stays owned, so references to it
    // hold.
    r.byName[p->name_] = p;
    r.types.push_back(std::move(t));
    return *p;
}

void ComponentType::rename(ComponentType& t, std::string name) {
    auto& r = registry();
    auto it = r.byName.find(t.name_);
    // Another type may have taken the name since; its entry must stay.
    if (it != r.byName.end() && it->second == &t) r.byName.erase(it);
    t.name_ = std::move(name);
    r.byName[t.name_] = &t;
}

const ComponentType* ComponentType::find(std::string_view name) {
    auto& r = registry();
    auto it = r.byName.find(std::string(name));
    return it == r.byName.end() ? nullptr : it->second;
}

std::vector<const ComponentType*> ComponentType::all() {
    std::vector<const ComponentType*> out;
    for (const auto& t : registry().types) out.push_back(t.get());
    return out;
}

// Splits at the first dot: "Door.open" looks up type "Door", then its handler "open". Without a
// dot both outputs are left untouched; an unknown type sets type to null.
bool ComponentType::findHandler(std::string_view qualified, const ComponentType*& type, const Fields::Handler*& handler) {
    size_t dot = qualified.find('.');
    if (dot == std::string_view::npos) return false;
    type = find(qualified.substr(0, dot));
    if (!type) return false;
    handler = type->fields().findHandler(qualified.substr(dot + 1));
    return handler != nullptr;
}

}  // namespace engine
