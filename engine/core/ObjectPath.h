#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"

namespace engine {

// How an object path is followed, the same way over built objects (GameObject) and
// over the outline of a template's copy that a check makes instead of building it:
// N has name(), parent() and children().

// "A/B": the first child named A that has a child B, depth first.
template <typename N>
N* childAlong(const N& from, std::string_view path) {
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (N* c : from.children()) {
        if (c->name() != first) continue;
        if (slash == std::string_view::npos) return c;
        if (N* deeper = childAlong(*c, path.substr(slash + 1))) return deeper;
    }
    return nullptr;
}

// Where "/" leads: a template copy's root (null: the object about to be made starts
// one), a scene's roots by name, or everything the engine holds.
template <typename N>
struct PathRoots {
    N* root = nullptr;
    const std::vector<N*>* scene = nullptr;
    bool global = false;
    bool empty() const { return !root && !scene && !global; }
};

// The object a path names from `self`; null with the reason in `error`. `global`
// finds a whole path ("/A/B") where "/" means everything.
template <typename N, typename Global>
N* followPath(const PreparedPath& p, N* self, const PathRoots<N>& roots, const Global& global, std::string& error) {
    using From = PreparedPath::From;
    N* found = nullptr;
    switch (p.from) {
    case From::None: return nullptr;
    case From::Root:
        if (roots.root) {
            found = p.rest.empty() ? roots.root : childAlong(*roots.root, p.rest);
        } else if (roots.scene) {
            const size_t slash = p.rest.find('/');
            const std::string_view first = std::string_view(p.rest).substr(0, slash);
            for (N* r : *roots.scene) {
                if (!r || r->name() != first) continue;
                found = slash == std::string::npos ? r : childAlong(*r, std::string_view(p.rest).substr(slash + 1));
                if (found) break;
            }
        } else {
            found = global(p.text);
        }
        break;
    case From::Self: found = self; break;
    case From::Below: found = childAlong(*self, p.rest); break;
    case From::Parent: found = self->parent(); break;
    case From::Beside: found = self->parent() ? childAlong(*self->parent(), p.rest) : nullptr; break;
    case From::Invalid:
        error = "object paths start with '/', './' or '../': '" + p.text + "'";
        return nullptr;
    }
    if (!found) error = "no object at '" + p.text + "'";
    return found;
}

}  // namespace engine
