#include "engine/core/TagIndex.h"

#include <algorithm>
#include <cassert>

#include "engine/core/GameObject.h"

namespace engine {

namespace {
bool createdBefore(const GameObject* a, const GameObject* b) { return a->creationIndex() < b->creationIndex(); }
}  // namespace

void TagIndex::add(GameObject& o) {
    TagList& list = byTag_[o.tag_];
    list.objects.push_back(&o);
    ++list.version;
    o.tagList_ = &list;
}

void TagIndex::changed(GameObject& object, const std::string& oldTag) {
    TagList& fromList = byTag_[oldTag];
    auto& from = fromList.objects;
    // Listed once, and a tag is mostly set just after the object was made: look from the end.
    if (auto it = std::find(from.rbegin(), from.rend(), &object); it != from.rend()) from.erase(std::next(it).base());
    ++fromList.version;
    TagList& toList = byTag_[object.tag_];
    ++toList.version;
    object.tagList_ = &toList;
    auto& to = toList.objects;
    // Keep creation order so tag searches list objects as they were made.
    to.insert(std::upper_bound(to.begin(), to.end(), &object, createdBefore), &object);
}

void TagIndex::drop(const std::vector<GameObject*>& removed) {
    // Every position first: the searches need the lists whole.
    holes_.clear();
    for (GameObject* o : removed) {
        auto& list = o->tagList_->objects;
        auto it = std::lower_bound(list.begin(), list.end(), o, createdBefore);
        assert(it != list.end() && *it == o);
        holes_.push_back({o->tagList_, static_cast<size_t>(it - list.begin())});
    }
    std::sort(holes_.begin(), holes_.end());
    for (size_t i = 0; i < holes_.size();) {
        TagList& tagged = *holes_[i].first;
        const size_t first = holes_[i].second;
        for (; i < holes_.size() && holes_[i].first == &tagged; ++i) tagged.objects[holes_[i].second] = nullptr;
        tagged.objects.erase(
            std::remove(tagged.objects.begin() + static_cast<std::ptrdiff_t>(first), tagged.objects.end(), nullptr),
            tagged.objects.end());
        ++tagged.version;
    }
}

void TagIndex::dropOne(GameObject& o) {
    TagList& tagged = byTag_[o.tag_];
    tagged.objects.erase(std::remove(tagged.objects.begin(), tagged.objects.end(), &o), tagged.objects.end());
    ++tagged.version;
}

void TagIndex::passEnded() {
    for (auto& [tag, list] : byTag_)
        if (list.movedInPass.load(std::memory_order_relaxed)) {
            list.movedInPass.store(false, std::memory_order_relaxed);
            ++list.version;
        }
}

const TagList* TagIndex::list(std::string_view tag) const {
    auto it = byTag_.find(tag);
    return it == byTag_.end() ? nullptr : &it->second;
}

void TagIndex::active(std::string_view tag, std::vector<GameObject*>& out, bool whileRemoving) const {
    out.clear();
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return;
    // Removed objects sit in the lists only while removals are under way (onDestroy may
    // search): otherwise the id, on another line of the object, need not be read.
    if (!whileRemoving) {
        for (GameObject* o : it->second.objects)
            if (o->activeInHierarchy_) out.push_back(o);
        return;
    }
    for (GameObject* o : it->second.objects)
        if (o->activeInHierarchy_ && ObjectSlots::alive(o->id_)) out.push_back(o);
}

GameObject* TagIndex::firstActive(std::string_view tag) const {
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return nullptr;
    for (GameObject* o : it->second.objects)
        if (o->activeInHierarchy_ && ObjectSlots::alive(o->id_)) return o;
    return nullptr;
}

}  // namespace engine
