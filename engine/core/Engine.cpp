#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Workers.h"

namespace engine {

namespace {
constexpr int kWorkerUpdateGrain = 128;  // updates per task: each is a few hundred nanoseconds
}

Engine::Engine(std::string assetRoot) : assetRoot_(std::move(assetRoot)) {
    resources_ = std::make_unique<Resources>(*this);
    scenes_ = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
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
}

ProgressStore& Engine::store() {
    assert(store_ && "the engine has no progress store");
    return *store_;
}

// ---- objects -----------------------------------------------------------------

GameObject& Engine::createObject(std::string name, GameObject* parent) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject& o = *obj;
    o.id_ = ObjectSlots::acquire(&o);
    objects_.add(std::move(obj));
    tags_.add(o);
    if (parent) o.setParent(parent, false);
    batches_.add(o);
    return o;
}

GameObject* Engine::instantiate(const Template& t, Vec3 position, Quat rotation, GameObject* parent) {
    if (!t) {
        log::error("instantiate: no template given");
        return nullptr;
    }
    GameObject* o = SceneLoader(*this).instantiate(*t.asset, position, rotation, parent);
    return o;
}

GameObject* Engine::instantiate(const GameObject& original, Vec3 position, Quat rotation) {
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

const TagList* Engine::tagList(std::string_view tag) const { return tags_.list(tag); }

void Engine::findWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    tags_.active(tag, out, !destroyed_.empty());
}

std::vector<GameObject*> Engine::findWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    findWithTag(tag, out);
    return out;
}

GameObject* Engine::findFirstWithTag(std::string_view tag) const { return tags_.firstActive(tag); }

void Engine::tagChanged(GameObject& object, const std::string& oldTag) { tags_.changed(object, oldTag); }

// ---- components ---------------------------------------------------------------

void Engine::componentAdded(Component& c) {
    // Objects built by a load wake together once the load has succeeded.
    if (batches_.open()) return;
    c.awoken_ = true;
    if (c.type().hooks() & HookAwake) c.awake();
    if (c.isActiveAndEnabled() && (c.type().hooks() & HookOnEnable)) c.onEnable();
    pendingStart_.push_back(&c);
}

void Engine::wake(const std::vector<GameObject*>& created) {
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
        if (c->type().hooks() & HookStart) c->start();
        hooks_.enlist(*c);
    }
    pendingStart_.swap(waiting);
    waiting.clear();
    startScratch_.swap(waiting);
}

void Engine::activeChanged(GameObject& object, bool nowActive) {
    for (auto& c : object.components_) hookStateChanged(*c);
    for (auto& c : object.components_) {
        if (!c->awoken_ || !c->enabled_) continue;
        if (nowActive && (c->type().hooks() & HookOnEnable)) c->onEnable();
        if (!nowActive && (c->type().hooks() & HookOnDisable)) c->onDisable();
    }
}

void Engine::addSystem(Stage stage, std::function<void()> system) {
    systems_[static_cast<int>(stage)].push_back(std::move(system));
}

void Engine::addSceneLoadedListener(std::function<void(const std::string&)> listener) {
    sceneLoadedListeners_.push_back(std::move(listener));
}

// ---- the frame -----------------------------------------------------------------

void Engine::runFrame() {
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
    if (drawing_) drawn_.record(objects_.placements(), time_.frameCount);
    time_.inFrame = false;
    input_.endFrame();
    if (timing_) timing_->end();
    timing_ = nullptr;
}

void Engine::runFixedStep() {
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
    engine_.tags_.passEnded();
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
                const HookLists::Entry& h = list[static_cast<size_t>(i)];
                if (!hooks_.runs(h)) continue;
                const GameObject* parent = h.object->parent_;
                if (parent && parent->worldStamp_ != parent->poseStamp()) workerDeferred_[static_cast<size_t>(i)] = 1;
                else h.component->update();
            }
        });
    }
    for (size_t i = 0; i < list.size(); ++i)
        if (workerDeferred_[i] && hooks_.runs(list[i])) list[i].component->update();
}

void Engine::runRoutines() { routines_.run(time_.frameTime, time_.frameCount); }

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
    for (auto& c : object.components_) hooks_.removed(*c);
    objects_.releasePlacement(object);
    ObjectSlots::release(object.id_);
    destroyed_.push_back(&object);
    needsCompact_ = true;
}

void Engine::addPlacement(GameObject& object) {
    if (object.placement_) return;
    objects_.trackPlacement(object);
    drawn_.restart(object.placement_ - 1);
}

// The work here follows the removals, not the scene: hook lists keep their removed
// entries (never run) until they make a quarter of them, tag lists and objects_ are
// kept in creation order, so a binary search finds each removed object.
void Engine::compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    hooks_.sweep();
    std::erase_if(pendingStart_, [](Component* c) { return !ObjectSlots::alive(c->gameObject().id_); });
    tags_.drop(destroyed_);
    routines_.endOfRemoved(destroyed_);
    objects_.drop(destroyed_);
    destroyed_.clear();
}

void Engine::removeAllButKept(const std::vector<GameObject*>& newRoots) {
    // destroyNow never erases from objects_ (compact does), so indices stay valid.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i];
        if (o->parent_ || o->keepAlive_ || !ObjectSlots::alive(o->id_)) continue;
        if (std::find(newRoots.begin(), newRoots.end(), o) != newRoots.end()) continue;
        destroyNow(*o);
    }
    removeQueue_.clear();
    compact();
}

void Engine::notifySceneLoaded(const std::string& sceneName) {
    hooks_.forEach(HookSceneLoaded, [&](Component& c) { c.onSceneLoaded(sceneName); });
    for (auto& l : sceneLoadedListeners_) l(sceneName);
}

// ---- drawing --------------------------------------------------------------------

Vec3 Engine::drawnPosition(GameObject& object) {
    drawing_ = true;
    Vec3 position;
    Quat rotation;
    if (!drawn_.pose(objects_.placements(), object.trackPlacement(), time_.frameCount, drawBlend(), position, rotation))
        return object.position();
    return position;
}

Quat Engine::drawnRotation(GameObject& object) {
    drawing_ = true;
    Vec3 position;
    Quat rotation;
    if (!drawn_.pose(objects_.placements(), object.trackPlacement(), time_.frameCount, drawBlend(), position, rotation))
        return object.rotation();
    return rotation;
}

// ---- loading batches ------------------------------------------------------------

void Engine::beginBatch() { batches_.begin(); }

std::vector<GameObject*> Engine::endBatch() {
    std::vector<GameObject*> created = batches_.end();
    wake(created);
    return created;
}

void Engine::discardBatch() {
    std::vector<GameObject*> created = batches_.end();
    // Nothing of these ran yet, and they sit in no hook list: dropping them is enough.
    for (GameObject* o : created) {
        tags_.dropOne(*o);
        ObjectSlots::release(o->id_);
    }
    objects_.dropReleased();
}

}  // namespace engine
