#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class GameObject;

// The started components of each listed hook, in start order, removed ones included
// until a sweep. A loop reads each one's byte in a packed flag array (kept equal to
// isActiveAndEnabled) and touches only the components that run.
class HookLists {
public:
    struct Entry {
        Component* component;
        GameObject* object;
        std::uint32_t flag;
    };
    using List = std::vector<Entry>;
    static constexpr std::uint32_t kListed =
        HookUpdate | HookUpdateOnWorkers | HookFixedUpdate | HookLateUpdate | HookGui | HookSceneLoaded;

    List update, workerUpdate, fixed, late, gui, sceneLoaded;

    const List& of(Hook hook) const;
    bool runs(const Entry& e) const { return flags_[e.flag] == kRuns; }
    // A component's enabled flag or its object's activity changed.
    void stateChanged(Component& c) {
        if (c.hookFlag_ != kNoFlag && flags_[c.hookFlag_] != kRemoved) flags_[c.hookFlag_] = c.isActiveAndEnabled() ? kRuns : kIdle;
    }
    // A component has started: it joins the lists of the hooks it has.
    void enlist(Component& c);
    // Its object is gone: its entries never run again, and go at the next sweep.
    void removed(Component& c);
    // Takes out the removed entries once they make a quarter of all.
    void sweep();

    template <void (Component::*H)()>
    void run(const List& list) const {
        // The hooks are short and the components scattered: fetch a few ahead, the
        // component for its call and its object's placement line for what it reads.
        constexpr size_t ahead = 6;
        for (size_t i = 0; i < list.size(); ++i) {
            if (i + ahead < list.size() && runs(list[i + ahead])) {
                __builtin_prefetch(list[i + ahead].component);
                __builtin_prefetch(list[i + ahead].object);
            }
            if (runs(list[i])) (list[i].component->*H)();
        }
    }
    template <typename F>
    void forEach(Hook hook, F&& f) const {
        const List& list = of(hook);
        for (size_t i = 0; i < list.size(); ++i)
            if (runs(list[i])) f(*list[i].component);
    }

private:
    static constexpr std::uint32_t kNoFlag = UINT32_MAX;
    enum : std::uint8_t { kIdle, kRuns, kRemoved };
    std::vector<std::uint8_t> flags_;
    std::vector<std::uint32_t> freeFlags_;     // reusable: no list names them any more
    std::vector<std::uint32_t> removedFlags_;  // of removed components, free after the next sweep
    size_t removedEntries_ = 0;
};

}  // namespace engine
