#include "engine/core/HookLists.h"

#include <algorithm>
#include <bit>

#include "engine/core/ComponentType.h"
#include "engine/core/GameObject.h"

namespace engine {

const HookLists::List& HookLists::of(Hook hook) const {
    switch (hook) {
        case HookUpdate: return update;
        case HookUpdateOnWorkers: return workerUpdate;
        case HookFixedUpdate: return fixed;
        case HookLateUpdate: return late;
        case HookGui: return gui;
        case HookSceneLoaded: return sceneLoaded;
        default: break;
    }
    static const List none;
    return none;
}

void HookLists::enlist(Component& c) {
    const std::uint32_t h = c.type().hooks();
    if (!(h & kListed)) return;
    if (c.hookFlag_ == kNoFlag) {
        if (freeFlags_.empty()) {
            c.hookFlag_ = static_cast<std::uint32_t>(flags_.size());
            flags_.push_back(kIdle);
        } else {
            c.hookFlag_ = freeFlags_.back();
            freeFlags_.pop_back();
        }
    }
    // Its start may have disabled it or its object.
    flags_[c.hookFlag_] = c.isActiveAndEnabled() ? kRuns : kIdle;
    const Entry e{&c, &c.gameObject(), c.hookFlag_};
    if (h & HookUpdate) update.push_back(e);
    if (h & HookUpdateOnWorkers) workerUpdate.push_back(e);
    if (h & HookFixedUpdate) fixed.push_back(e);
    if (h & HookLateUpdate) late.push_back(e);
    if (h & HookGui) gui.push_back(e);
    if (h & HookSceneLoaded) sceneLoaded.push_back(e);
}

void HookLists::removed(Component& c) {
    if (c.hookFlag_ == kNoFlag) return;
    flags_[c.hookFlag_] = kRemoved;
    removedFlags_.push_back(c.hookFlag_);
    removedEntries_ += static_cast<size_t>(std::popcount(c.type().hooks() & kListed));
}

void HookLists::sweep() {
    size_t entries = 0;
    for (const List* list : {&update, &workerUpdate, &fixed, &late, &gui, &sceneLoaded}) entries += list->size();
    if (removedEntries_ == 0 || removedEntries_ * 4 < entries) return;
    for (List* list : {&update, &workerUpdate, &fixed, &late, &gui, &sceneLoaded})
        std::erase_if(*list, [this](const Entry& e) { return flags_[e.flag] == kRemoved; });
    for (std::uint32_t f : removedFlags_) flags_[f] = kIdle;
    freeFlags_.insert(freeFlags_.end(), removedFlags_.begin(), removedFlags_.end());
    removedFlags_.clear();
    removedEntries_ = 0;
}

}  // namespace engine
