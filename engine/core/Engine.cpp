#include "engine/core/Engine.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "engine/audio/NullAudio.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Workers.h"

namespace engine {

namespace {
Engine* gRunning = nullptr;  // whose tick, load or teardown is under way
std::vector<Engine*> gLive;  // in construction order
Engine* currentOrNull() { return gRunning ? gRunning : gLive.empty() ? nullptr : gLive.back(); }
constexpr int kWorkerUpdateGrain = 128;  // updates per task: each is a few hundred nanoseconds
}

double detail::routineClock() {
    const Engine* e = currentOrNull();
    return e ? e->time().time : 0.0;
}
std::uint64_t detail::routineFrame() {
    const Engine* e = currentOrNull();
    return e ? e->time().frameCount : 0;
}

// Written only when it changes: within a tick the engine is already the running one, and a
// component on a worker (setEnabled) must not write what the other workers read.
Engine::Running::Running(Engine& engine) : before_(gRunning) {
    if (gRunning != &engine) gRunning = &engine;
}
Engine::Running::~Running() {
    if (gRunning != before_) gRunning = before_;
}

Engine::Engine(std::string assetRoot) : assetRoot_(std::move(assetRoot)) {
    gLive.push_back(this);
    const Running running(*this);
    resources_ = std::make_unique<Resources>(*this);
    scenes_ = std::make_unique<SceneManager>(*this);
    silentAudio_ = std::make_unique<audio::NullAudio>();
    audio_ = silentAudio_.get();
}

Engine::~Engine() {
    const Running running(*this);
    routines_.clear();  // coroutine frames may hold references into objects
    for (auto& o : objects_)
        for (auto& c : o->components_)
            if (c->awoken_ && (c->type().hooks() & HookOnDestroy)) c->onDestroy();
    for (auto& o : objects_) ObjectSlots::release(o->id_);
    objects_.clear();
    // Services go last, newest first: components may have held handles into them.
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) services_.erase(*it);
    scenes_.reset();
    resources_.reset();
    gLive.erase(std::find(gLive.begin(), gLive.end(), this));
}

Engine& Engine::current() {
    Engine* e = currentOrNull();
    assert(e && "no engine is running");
    return *e;
}

bool Engine::hasCurrent() { return currentOrNull() != nullptr; }

void Engine::setAudio(audio::AudioDevice* device) { audio_ = device ? device : silentAudio_.get(); }

ProgressStore& Engine::store() {
    assert(store_ && "the engine has no progress store");
    return *store_;
}

// ---- objects -----------------------------------------------------------------

GameObject& Engine::createObject(std::string name, GameObject* parent) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject& o = *obj;
    o.id_ = ObjectSlots::acquire(&o);
    o.creationIndex_ = nextCreationIndex_++;
    objects_.push_back(std::move(obj));
    TagList& list = byTag_[o.tag_];
    list.objects.push_back(&o);
    ++list.version;
    o.tagList_ = &list;
    if (parent) o.setParent(parent, false);
    if (!batches_.empty()) batches_.back().push_back(&o);
    return o;
}

GameObject* Engine::instantiate(const Template& t, Vec3 position, Quat rotation, GameObject* parent) {
    const Running running(*this);
    if (!t) {
        log::error("instantiate: no template given");
        return nullptr;
    }
    GameObject* o = SceneLoader(*this).instantiate(*t.asset, position, rotation, parent);
    return o;
}

GameObject* Engine::instantiate(const GameObject& original, Vec3 position, Quat rotation) {
    const Running running(*this);
    GameObject* o = SceneLoader(*this).copy(original, position, rotation);
    return o;
}

void Engine::remove(GameObject& object) {
    if (object.removalPending_) return;
    object.removalPending_ = true;
    removeQueue_.push_back(&object);
}

void Engine::removeAfter(GameObject& object, float seconds) {
    if (seconds <= 0) return remove(object);
    delayed_.push_back({object.id_, time_.frameTime + seconds});
}

void Engine::keepAlive(GameObject& object) { object.root().keepAlive_ = true; }

GameObject* Engine::find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

GameObject* Engine::findByPath(std::string_view path) const {
    if (path.empty() || path[0] != '/') return nullptr;
    path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (const auto& o : objects_) {
        if (o->parent_ || o->name_ != first) continue;
        if (slash == std::string_view::npos) return o.get();
        if (GameObject* c = o->findChild(path.substr(slash + 1))) return c;
    }
    return nullptr;
}

const TagList* Engine::tagList(std::string_view tag) const {
    auto it = byTag_.find(tag);
    return it == byTag_.end() ? nullptr : &it->second;
}

void Engine::findWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    out.clear();
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return;
    // Tag lists hold removed objects only while removals are under way (onDestroy may
    // search): otherwise the id, on another line of the object, need not be read.
    if (destroyed_.empty()) {
        for (GameObject* o : it->second.objects)
            if (o->activeInHierarchy_) out.push_back(o);
        return;
    }
    for (GameObject* o : it->second.objects)
        if (o->activeInHierarchy_ && ObjectSlots::alive(o->id_)) out.push_back(o);
}

std::vector<GameObject*> Engine::findWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    findWithTag(tag, out);
    return out;
}

GameObject* Engine::findFirstWithTag(std::string_view tag) const {
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return nullptr;
    for (GameObject* o : it->second.objects)
        if (o->activeInHierarchy_ && ObjectSlots::alive(o->id_)) return o;
    return nullptr;
}

void Engine::tagChanged(GameObject& object, const std::string& oldTag) {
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
    auto pos = std::upper_bound(to.begin(), to.end(), &object, [](const GameObject* a, const GameObject* b) {
        return a->creationIndex_ < b->creationIndex_;
    });
    to.insert(pos, &object);
}

// ---- components ---------------------------------------------------------------

Engine::HookList& Engine::hookList(Hook hook) {
    return const_cast<HookList&>(static_cast<const Engine*>(this)->hookList(hook));
}

const Engine::HookList& Engine::hookList(Hook hook) const {
    switch (hook) {
        case HookUpdate: return updateList_;
        case HookUpdateOnWorkers: return workerUpdateList_;
        case HookFixedUpdate: return fixedList_;
        case HookLateUpdate: return lateList_;
        case HookGui: return guiList_;
        case HookSceneLoaded: return sceneLoadedList_;
        default: break;
    }
    static const HookList none;
    return none;
}

void Engine::componentAdded(Component& c) {
    const Running running(*this);
    // Objects built by a load wake together once the load has succeeded.
    if (!batches_.empty()) return;
    c.awoken_ = true;
    if (c.type().hooks() & HookAwake) c.awake();
    if (c.isActiveAndEnabled() && (c.type().hooks() & HookOnEnable)) c.onEnable();
    pendingStart_.push_back(&c);
}

void Engine::wake(const std::vector<GameObject*>& created) {
    const Running running(*this);
    for (GameObject* o : created)
        for (auto& c : o->components_) {
            if (c->awoken_) continue;
            c->awoken_ = true;
            if (c->type().hooks() & HookAwake) c->awake();
        }
    for (GameObject* o : created)
        for (auto& c : o->components_)
            if (c->isActiveAndEnabled() && (c->type().hooks() & HookOnEnable)) c->onEnable();
    for (GameObject* o : created)
        for (auto& c : o->components_) pendingStart_.push_back(c.get());
}

void Engine::flushStarts() {
    const Running running(*this);
    if (pendingStart_.empty()) return;
    // Index loop: starts may create objects whose own starts run in this same
    // flush, after their creator's (a level's start spawns leaders, leaders spawn units).
    std::vector<Component*> waiting;
    waiting.swap(startScratch_);  // a flush from within a start gets a vector of its own
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!ObjectSlots::alive(c->gameObject().id_)) continue;
        if (!c->isActiveAndEnabled()) {
            waiting.push_back(c);  // starts when its object first becomes active
            continue;
        }
        c->started_ = true;
        std::uint32_t h = c->type().hooks();
        if (h & HookStart) c->start();
        if (!(h & kListHooks)) continue;
        if (c->hookFlag_ == kNoFlag) {
            if (freeFlags_.empty()) {
                c->hookFlag_ = static_cast<std::uint32_t>(hookFlags_.size());
                hookFlags_.push_back(kFlagIdle);
            } else {
                c->hookFlag_ = freeFlags_.back();
                freeFlags_.pop_back();
            }
        }
        // Its start may have disabled it or its object.
        hookFlags_[c->hookFlag_] = c->isActiveAndEnabled() ? kFlagRuns : kFlagIdle;
        const HookEntry e{c, &c->gameObject(), c->hookFlag_};
        if (h & HookUpdate) updateList_.push_back(e);
        if (h & HookUpdateOnWorkers) workerUpdateList_.push_back(e);
        if (h & HookFixedUpdate) fixedList_.push_back(e);
        if (h & HookLateUpdate) lateList_.push_back(e);
        if (h & HookGui) guiList_.push_back(e);
        if (h & HookSceneLoaded) sceneLoadedList_.push_back(e);
    }
    pendingStart_.swap(waiting);
    waiting.clear();
    startScratch_.swap(waiting);
}

void Engine::activeChanged(GameObject& object, bool nowActive) {
    const Running running(*this);
    for (auto& c : object.components_) hookStateChanged(*c);
    for (auto& c : object.components_) {
        if (!c->awoken_ || !c->enabled_) continue;
        if (nowActive && (c->type().hooks() & HookOnEnable)) c->onEnable();
        if (!nowActive && (c->type().hooks() & HookOnDisable)) c->onDisable();
    }
}

void Engine::startRoutine(Component& owner, Routine routine) {
    if (routine.done()) return;
    ++owner.gameObject().routineCount_;
    const Routine::Wake wake = routine.wake();
    routines_.push_back({owner.gameObject().id_, false, wake, std::move(routine)});
}

void Engine::addSystem(Stage stage, std::function<void()> system) {
    systems_[static_cast<int>(stage)].push_back(std::move(system));
}

void Engine::addSceneLoadedListener(std::function<void(const std::string&)> listener) {
    sceneLoadedListeners_.push_back(std::move(listener));
}

// ---- the frame -----------------------------------------------------------------

void Engine::runFrame() {
    // Whatever this frame runs makes and finds its objects here, not in another live engine.
    const Running running(*this);
    // The counter of this frame: fixed steps run outside one (fixedStep()) add nothing.
    timing_ = tickTimes_;
    if (timing_) timing_->begin();
    time_.inFrame = true;
    // 1. input: filled by the window layer before this call.
    time_.unscaledTime += kFrameStep;
    FrameTiming timing = advanceFrame(kFrameStep, time_.timeScale, accumulator_, time_.fixedDeltaTime);
    // 2. pending creation steps
    flushStarts();
    // 3. fixed steps, each followed by its trigger contacts
    for (int i = 0; i < timing.fixedSteps; ++i) runFixedStep();
    // 4. update
    time_.frameTime += timing.frameDt;
    time_.time = time_.frameTime;
    time_.deltaTime = time_.frameDt = timing.frameDt;
    ++time_.frameCount;
    flushStarts();
    lap(TickTimes::Other);
    runHook<&Component::update>(updateList_);
    lap(TickTimes::Update);
    runUpdatesOnWorkers();
    lap(TickTimes::UpdateOnWorkers);
    // 5. routines whose wait is over
    runRoutines();
    lap(TickTimes::Routines);
    // 6. navigation, 7. animation
    for (auto& s : systems_[static_cast<int>(Stage::Navigation)]) s();
    lap(TickTimes::Navigation);
    for (auto& s : systems_[static_cast<int>(Stage::Animation)]) s();
    lap(TickTimes::Animation);
    // 8. late update
    runHook<&Component::lateUpdate>(lateList_);
    lap(TickTimes::LateUpdate);
    // 9. removals due
    processRemovals();
    lap(TickTimes::Removals);
    // 10. a requested scene load
    scenes_->update();
    // What this frame left is where drawing blends toward.
    if (drawing_) drawn_.record(placements_, time_.frameCount);
    time_.inFrame = false;
    input_.endFrame();
    if (timing_) timing_->end();
    timing_ = nullptr;
}

void Engine::runFixedStep() {
    const Running running(*this);
    flushStarts();
    time_.inFixedStep = true;
    time_.fixedTime += time_.fixedDeltaTime;
    ++time_.fixedStepCount;
    time_.time = time_.fixedTime;
    time_.deltaTime = time_.fixedDeltaTime;
    lap(TickTimes::Other);
    runHook<&Component::fixedUpdate>(fixedList_);
    lap(TickTimes::FixedUpdate);
    for (auto& s : systems_[static_cast<int>(Stage::AfterFixedStep)]) s();
    lap(TickTimes::AfterFixedStep);
    time_.inFixedStep = false;
}

Engine::PosePass::PosePass(Engine& engine) : engine_(engine) {
    assert(!GameObject::passStamps_ && "pose passes do not nest");
    GameObject::passStamps_ = GameObject::lastPoseStamp_ + 1;
}

Engine::PosePass::~PosePass() {
    // Past every stamp the pass can have given: no object is posed 2^32 times in one pass.
    GameObject::lastPoseStamp_ = GameObject::passStamps_ + (std::uint64_t{1} << 32);
    GameObject::passStamps_ = 0;
    for (auto& [tag, list] : engine_.byTag_)
        if (list.movedInPass.load(std::memory_order_relaxed)) {
            list.movedInPass.store(false, std::memory_order_relaxed);
            ++list.version;
        }
}

void Engine::runUpdatesOnWorkers() {
    const HookList& list = workerUpdateList_;
    if (list.empty()) return;
    // Moving a child reads its parent's cached matrix. Where that cache is current the
    // read writes nothing, so the child moves on the workers; otherwise its siblings
    // could all be filling the cache at once, so it moves afterwards, here, in order.
    workerDeferred_.assign(list.size(), 0);
    {
        PosePass pass(*this);
        parallelFor(static_cast<int>(list.size()), kWorkerUpdateGrain, [&](int b, int e, int) {
            for (int i = b; i < e; ++i) {
                const HookEntry& h = list[static_cast<size_t>(i)];
                if (hookFlags_[h.flag] != kFlagRuns) continue;
                const GameObject* parent = h.object->parent_;
                if (parent && parent->worldStamp_ != parent->poseStamp()) workerDeferred_[static_cast<size_t>(i)] = 1;
                else h.component->update();
            }
        });
    }
    for (size_t i = 0; i < list.size(); ++i)
        if (workerDeferred_[i] && hookFlags_[list[i].flag] == kFlagRuns) list[i].component->update();
}

void Engine::runRoutines() {
    const double clock = time_.frameTime;
    const std::uint64_t frame = time_.frameCount;
    finishedScratch_.clear();
    // Index loop: routines started by a resume join this same pass.
    for (size_t i = 0; i < routines_.size(); ++i) {
        {
            const OwnedRoutine& r = routines_[i];
            // The owner first: an Until wait's condition reads the owner's state.
            if (r.ended || !ObjectSlots::alive(r.owner) || !r.wake.due(clock, frame)) continue;
        }
        // Resuming may start routines and so grow the vector: no reference across it.
        routines_[i].routine.resumeNow();
        OwnedRoutine& r = routines_[i];
        if (r.routine.done()) {
            r.ended = true;
            finishedScratch_.push_back(i);
        } else {
            r.wake = r.routine.wake();
        }
    }
    // Frames go after the pass, first ended first.
    for (size_t i : finishedScratch_) {
        OwnedRoutine& r = routines_[i];
        r.routine = Routine();
        if (GameObject* o = ObjectSlots::get(r.owner)) --o->routineCount_;
    }
    endedRoutines_ += finishedScratch_.size();
    sweepRoutines();
}

void Engine::sweepRoutines() {
    if (endedRoutines_ < 16 || endedRoutines_ * 2 < routines_.size()) return;
    std::erase_if(routines_, [](const OwnedRoutine& r) { return r.ended; });
    endedRoutines_ = 0;
}

void Engine::processRemovals() {
    for (size_t i = 0; i < delayed_.size();) {
        if (!ObjectSlots::alive(delayed_[i].object)) {
            delayed_[i] = delayed_.back();
            delayed_.pop_back();
        } else if (time_.frameTime >= delayed_[i].due) {
            remove(*ObjectSlots::get(delayed_[i].object));
            delayed_[i] = delayed_.back();
            delayed_.pop_back();
        } else {
            ++i;
        }
    }
    if (removeQueue_.empty()) return;
    // Removals asked by onDestroy go to the emptied queue, for the next frame.
    removeScratch_.swap(removeQueue_);
    for (GameObject* o : removeScratch_)
        if (ObjectSlots::alive(o->id_)) destroyNow(*o);
    removeScratch_.clear();
    compact();
}

void Engine::destroyNow(GameObject& object) {
    if (!ObjectSlots::alive(object.id_)) return;
    // Children first, so that a parent's onDestroy still finds itself whole.
    while (!object.children_.empty()) destroyNow(*object.children_.back());
    for (auto& c : object.components_)
        if (c->awoken_ && (c->type().hooks() & HookOnDestroy)) c->onDestroy();
    if (object.parent_) {
        auto& sib = object.parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &object), sib.end());
        object.parent_ = nullptr;
    }
    for (auto& c : object.components_) {
        if (c->hookFlag_ == kNoFlag) continue;
        hookFlags_[c->hookFlag_] = kFlagRemoved;
        removedFlags_.push_back(c->hookFlag_);
        removedHookEntries_ += static_cast<size_t>(std::popcount(c->type().hooks() & kListHooks));
    }
    if (object.placement_) {
        freePlacements_.push_back(object.placement_ - 1);
        object.placement_ = 0;
    }
    ObjectSlots::release(object.id_);
    destroyed_.push_back(&object);
    needsCompact_ = true;
}

void Engine::addPlacement(GameObject& object) {
    if (object.placement_) return;
    std::uint32_t at;
    if (!freePlacements_.empty()) {
        at = freePlacements_.back();
        freePlacements_.pop_back();
    } else {
        at = static_cast<std::uint32_t>(placements_.size());
        placements_.emplace_back();
    }
    object.placement_ = at + 1;
    object.copyPlacement();
    drawn_.restart(at);
}

// The work here follows the removals, not the scene: hook lists keep their removed
// entries (never run) until they make a quarter of them, tag lists and objects_ are
// kept in creation order, so a binary search finds each removed object.
void Engine::compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    sweepHookLists();
    std::erase_if(pendingStart_, [](Component* c) { return !ObjectSlots::alive(c->gameObject().id_); });
    dropFromTagLists();
    endRoutinesOfRemoved();
    dropFromObjects();
    destroyed_.clear();
}

void Engine::sweepHookLists() {
    size_t entries = 0;
    for (const HookList* list : {&updateList_, &workerUpdateList_, &fixedList_, &lateList_, &guiList_, &sceneLoadedList_})
        entries += list->size();
    if (removedHookEntries_ == 0 || removedHookEntries_ * 4 < entries) return;
    for (HookList* list : {&updateList_, &workerUpdateList_, &fixedList_, &lateList_, &guiList_, &sceneLoadedList_})
        std::erase_if(*list, [this](const HookEntry& e) { return hookFlags_[e.flag] == kFlagRemoved; });
    for (std::uint32_t f : removedFlags_) hookFlags_[f] = kFlagIdle;
    freeFlags_.insert(freeFlags_.end(), removedFlags_.begin(), removedFlags_.end());
    removedFlags_.clear();
    removedHookEntries_ = 0;
}

namespace {
bool createdBefore(const GameObject* a, const GameObject* b) { return a->creationIndex() < b->creationIndex(); }
}  // namespace

void Engine::dropFromTagLists() {
    // Every position first: the searches need the lists whole.
    tagHoles_.clear();
    for (GameObject* o : destroyed_) {
        auto& list = o->tagList_->objects;
        auto it = std::lower_bound(list.begin(), list.end(), o, createdBefore);
        assert(it != list.end() && *it == o);
        tagHoles_.push_back({o->tagList_, static_cast<size_t>(it - list.begin())});
    }
    std::sort(tagHoles_.begin(), tagHoles_.end());
    for (size_t i = 0; i < tagHoles_.size();) {
        TagList& tagged = *tagHoles_[i].first;
        const size_t first = tagHoles_[i].second;
        for (; i < tagHoles_.size() && tagHoles_[i].first == &tagged; ++i) tagged.objects[tagHoles_[i].second] = nullptr;
        tagged.objects.erase(std::remove(tagged.objects.begin() + static_cast<std::ptrdiff_t>(first),
                                         tagged.objects.end(), nullptr),
                             tagged.objects.end());
        ++tagged.version;
    }
}

void Engine::endRoutinesOfRemoved() {
    size_t owned = 0;
    for (GameObject* o : destroyed_) owned += o->routineCount_;
    // Frames go before their objects, first started first.
    for (size_t i = 0; owned > 0 && i < routines_.size(); ++i) {
        OwnedRoutine& r = routines_[i];
        if (r.ended || ObjectSlots::alive(r.owner)) continue;
        r.ended = true;
        r.routine = Routine();
        ++endedRoutines_;
        --owned;
    }
    sweepRoutines();
}

void Engine::dropFromObjects() {
    if (destroyed_.empty()) return;
    objectHoles_.clear();
    for (GameObject* o : destroyed_) {
        auto it = std::lower_bound(objects_.begin(), objects_.end(), o,
                                   [](const std::unique_ptr<GameObject>& a, const GameObject* b) {
                                       return a->creationIndex_ < b->creationIndex_;
                                   });
        assert(it != objects_.end() && it->get() == o);
        objectHoles_.push_back(static_cast<size_t>(it - objects_.begin()));
    }
    std::sort(objectHoles_.begin(), objectHoles_.end());
    // Objects are deleted in creation order, as they sit.
    size_t to = objectHoles_.front(), hole = 0;
    for (size_t from = to; from < objects_.size(); ++from) {
        if (hole < objectHoles_.size() && objectHoles_[hole] == from) {
            objects_[from].reset();
            ++hole;
        } else {
            objects_[to++] = std::move(objects_[from]);
        }
    }
    objects_.resize(to);
}

void Engine::removeAllButKept(const std::vector<GameObject*>& newRoots) {
    const Running running(*this);
    // destroyNow never erases from objects_ (compact does), so indices stay valid.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (o->parent_ || o->keepAlive_ || !ObjectSlots::alive(o->id_)) continue;
        if (std::find(newRoots.begin(), newRoots.end(), o) != newRoots.end()) continue;
        destroyNow(*o);
    }
    removeQueue_.clear();
    compact();
}

void Engine::notifySceneLoaded(const std::string& sceneName) {
    const Running running(*this);
    for (size_t i = 0; i < sceneLoadedList_.size(); ++i)
        if (hookFlags_[sceneLoadedList_[i].flag] == kFlagRuns) sceneLoadedList_[i].component->onSceneLoaded(sceneName);
    for (auto& l : sceneLoadedListeners_) l(sceneName);
}

// ---- drawing --------------------------------------------------------------------

Vec3 Engine::drawnPosition(GameObject& object) {
    drawing_ = true;
    Vec3 position;
    Quat rotation;
    if (!drawn_.pose(placements_, object.trackPlacement(), time_.frameCount, drawBlend(), position, rotation))
        return object.position();
    return position;
}

Quat Engine::drawnRotation(GameObject& object) {
    drawing_ = true;
    Vec3 position;
    Quat rotation;
    if (!drawn_.pose(placements_, object.trackPlacement(), time_.frameCount, drawBlend(), position, rotation))
        return object.rotation();
    return rotation;
}

// ---- loading batches ------------------------------------------------------------

void Engine::beginBatch() { batches_.emplace_back(); }

std::vector<GameObject*> Engine::endBatch() {
    std::vector<GameObject*> created = std::move(batches_.back());
    batches_.pop_back();
    wake(created);
    return created;
}

void Engine::discardBatch() {
    std::vector<GameObject*> created = std::move(batches_.back());
    batches_.pop_back();
    // Nothing of these ran yet, and they sit in no hook list: dropping them is enough.
    for (GameObject* o : created) {
        TagList& tagged = byTag_[o->tag_];
        tagged.objects.erase(std::remove(tagged.objects.begin(), tagged.objects.end(), o), tagged.objects.end());
        ++tagged.version;
        ObjectSlots::release(o->id_);
    }
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !ObjectSlots::alive(o->id_); });
}

}  // namespace engine
