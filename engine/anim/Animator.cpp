#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/core/DataFile.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Workers.h"
#include "engine/render/RenderComponents.h"

namespace engine {

namespace {
constexpr int kAdvanceGrain = 64;  // animators per task: a step is a few hundred nanoseconds
// Behaviours live on graph assets, outside any scene: they take plain values and templates only.
class BehaviourFieldContext final : public FieldContext, public RefSink {
public:
    explicit BehaviourFieldContext(Engine& e) : engine_(e) {}
    Template loadTemplate(const std::string& path, std::string& error) override {
        return engine_.resources().load(path, error);
    }
    void defer(const PreparedPath&, void*, RefAssign) override {}  // no objects to point at: left empty

private:
    Engine& engine_;
};

const std::string kNoClip;
}  // namespace

// A function-local static is built on the first call, so code that registers types during static
// initialisation cannot meet an unbuilt map.
std::unordered_map<std::string, BehaviourTypes::Type>& BehaviourTypes::types() {
    static std::unordered_map<std::string, Type> t;
    return t;
}

// The returned pointer survives later registrations, since unordered_map does not move its
// elements when it rehashes.
const BehaviourTypes::Type* BehaviourTypes::find(std::string_view name) {
    auto it = types().find(std::string(name));
    return it == types().end() ? nullptr : &it->second;
}

// ---- the system -----------------------------------------------------------------

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) {
    // The lambda captures a bare `this`, so the system must outlive every run of this stage.
    engine_.addSystem(Stage::Animation, [this] { step(); });
}

// The name maps to a file under the asset root: "zombie" reads anim/zombie.json. Null means the
// graph is unusable; the reason is logged on the first request, and later ones get the cached null
// silently.
std::shared_ptr<const anim::GraphAsset> AnimationSystem::graph(const std::string& name) {
    if (auto it = graphs_.find(name); it != graphs_.end()) return it->second;
    if (!Resources::validPath(name)) {
        log::error("animation graph '" + name + "' is not an asset name");
        return graphs_[name] = nullptr;
    }
    std::string error;
    auto file = DataFile::load(engine_.assetRoot() + "/anim/" + name + ".json", error);
    std::shared_ptr<const anim::GraphAsset> g;
    if (file) {
        DataError de;
        g = anim::parseGraph(file->root(), de);
        if (!g) error = file->describe(de.pointer, de.message);
    }
    if (!g) log::error("animation graph: " + error);
    return graphs_[name] = g;  // a failed graph is not read again every spawn
}

// Only changes made while behaviours run matter to step(): at other times the next step takes a
// fresh count and fresh flags.
void AnimationSystem::add(Animator& a) {
    active_.add(a);
    listChanged_ = listChanged_ || publishing_;
}

void AnimationSystem::remove(Animator& a) {
    active_.remove(a);
    listChanged_ = listChanged_ || publishing_;
}

namespace {
// Every cache line of an object that is read whole: animators and graph instances span
// several, and the heap aligns them to none.
template <class T>
[[gnu::always_inline]] inline void prefetchWhole(const T* p) {
    const char* c = reinterpret_cast<const char*>(p);
    for (size_t at = 0; at < sizeof(T) + 63; at += 64) __builtin_prefetch(c + at);
}
}  // namespace

// Thousands of animators, their graphs and their objects lie all over the heap, and a
// step is a few reads of each: the reads ahead are asked for while this one steps, the
// animator itself first, what it points to once it has arrived. Inlined by force: as a
// call, the compiler finds it has no effect (prefetches only) and drops the call.
[[gnu::always_inline]] inline void AnimationSystem::prefetchAhead(int i, int end) const {
    constexpr int kFar = 16, kNear = 8;
    if (i + kFar < end) prefetchWhole(active_[static_cast<size_t>(i + kFar)]);
    if (i + kNear < end) {
        const Animator& a = *active_[static_cast<size_t>(i + kNear)];
        __builtin_prefetch(&a.gameObject());
        if (a.instance_) prefetchWhole(a.instance_.get());
        __builtin_prefetch(a.stateClips_.data());
    }
}

void AnimationSystem::step() {
    const float dt = engine_.time().frameDt;
    // Behaviours may spawn or disable animators: walk by index over a stable count.
    const size_t n = active_.size();
    // The graphs step on the workers: each reads only its own parameters and its asset.
    entered_.resize(n);
    parallelFor(static_cast<int>(n), kAdvanceGrain, [&](int b, int e, int) {
        for (int i = b; i < e; ++i) {
            prefetchAhead(i, e);
            entered_[static_cast<size_t>(i)] = active_[static_cast<size_t>(i)]->stepGraph(dt);
        }
    });
    // Behaviours in list order, on this thread: they spawn objects, play sounds and draw
    // random numbers, so their order is the game's. Most steps enter no state, so the
    // flags spare a visit to every animator; once a behaviour has changed the list, the
    // flags no longer match the indices and every animator is asked.
    publishing_ = true;
    listChanged_ = false;
    for (size_t i = 0; i < n && i < active_.size(); ++i)
        if (listChanged_ || entered_[i]) active_[i]->publish();
    publishing_ = false;
}

// ---- the component ----------------------------------------------------------------

void Animator::awake() {
    auto& system = gameObject().engine().service<AnimationSystem>();
    auto asset = graph.empty() ? nullptr : system.graph(graph.name);
    if (!asset) {
        if (graph.empty()) log::warning("Animator on '" + gameObject().name() + "' has no graph");
        return;
    }
    instance_ = std::make_unique<anim::AnimGraphInstance>(asset);
    renderers_.clear();
    gameObject().getComponentsInChildren(renderers_);
    const auto& states = asset->states();
    stateClips_.clear();
    for (const auto& st : states) stateClips_.push_back(render::clipId(st.clip));
    behaviourStart_.assign(states.size() + 1, 0);
    BehaviourFieldContext ctx(gameObject().engine());
    for (size_t s = 0; s < states.size(); ++s) {
        behaviourStart_[s] = static_cast<int>(behaviours_.size());
        for (const auto& spec : states[s].behaviours) {
            std::string type = spec.value("type", "");
            const BehaviourTypes::Type* t = BehaviourTypes::find(type);
            if (!t) {
                warnOnce("graph '" + graph.name + "' state '" + states[s].name + "': unknown behaviour '" + type + "'");
                continue;
            }
            auto b = t->create();
            bool ok = true;
            for (auto it = spec.begin(); it != spec.end() && ok; ++it) {
                if (it.key() == "type") continue;
                const auto* f = t->fields.find(it.key());
                std::string err;
                if (!f) {
                    err = "no field '" + it.key() + "'";
                    ok = false;
                } else if (!f->set(*b, *it, ctx, ctx, err)) {
                    ok = false;
                }
                if (!ok) warnOnce("graph '" + graph.name + "' state '" + states[s].name + "' behaviour '" + type + "': " + err);
            }
            if (ok) behaviours_.push_back(std::move(b));
        }
    }
    behaviourStart_[states.size()] = static_cast<int>(behaviours_.size());
}

void Animator::onEnable() {
    // `registered_` keeps the animator in the list at most once and lets onDestroy() call
    // onDisable() again without a second removal.
    if (!instance_ || registered_) return;
    gameObject().engine().service<AnimationSystem>().add(*this);
    registered_ = true;
}

void Animator::onDisable() {
    if (!registered_) return;
    gameObject().engine().service<AnimationSystem>().remove(*this);
    registered_ = false;
}

// The renderers hold the address of `feed_`, a member of this object, so they must be given plain
// values before it is gone.
void Animator::onDestroy() {
    onDisable();
    // Its renderers go with it, but are drawn in its last clip should one stay a little.
    if (feeding_)
        for (render::MeshRenderer* r : renderers_) r->setAnimation(feed_.clip, feed_.phase);
    feeding_ = false;
}

// The limit is eight messages per animator in total; repeats of the same text count too.
void Animator::warnOnce(const std::string& message) {
    if (warned_++ < 8) log::warning(message);
}

void Animator::setBool(std::string_view name, bool value) {
    if (instance_ && !instance_->setBool(name, value)) warnOnce("Animator: no bool parameter '" + std::string(name) + "'");
}
void Animator::setInteger(std::string_view name, int value) {
    if (instance_ && !instance_->setInteger(name, value))
        warnOnce("Animator: no integer parameter '" + std::string(name) + "'");
}
void Animator::setTrigger(std::string_view name) {
    if (instance_ && !instance_->setTrigger(name)) warnOnce("Animator: no trigger '" + std::string(name) + "'");
}
void Animator::resetTrigger(std::string_view name) {
    // The result is dropped, so resetting an unknown trigger logs nothing, unlike the setters.
    if (instance_) instance_->resetTrigger(name);
}
bool Animator::getBool(std::string_view name) const { return instance_ && instance_->getBool(name); }
int Animator::getInteger(std::string_view name) const { return instance_ ? instance_->getInteger(name) : 0; }

std::string_view Animator::currentStateName() const {
    return instance_ ? std::string_view(instance_->currentStateName()) : std::string_view();
}
// Returns a reference, so the fallback has to be an object that outlives the call rather than a
// temporary.
const std::string& Animator::clip() const { return instance_ ? instance_->currentStateData().clip : kNoClip; }
float Animator::phase() const { return instance_ ? instance_->clipPhase() : 0.0f; }

// Called from worker threads, so it must not run behaviours or touch other animators; entries wait
// in the instance until publish().
bool Animator::stepGraph(float dt) {
    if (!instance_ || !isActiveAndEnabled()) return false;
    instance_->update(dt);
    feed_ = {stateClips_[static_cast<size_t>(instance_->currentState())], phase()};
    // The address is handed over once; later steps just overwrite `feed_` without visiting the
    // renderers.
    if (!feeding_) {
        for (render::MeshRenderer* r : renderers_) r->setFeed(&feed_);
        feeding_ = true;
    }
    stepped_ = !instance_->enteredStates().empty();
    return stepped_;
}

void Animator::publish() {
    if (!stepped_) return;
    stepped_ = false;
    const auto& entered = instance_->enteredStates();
    for (size_t i = 0; i < entered.size(); ++i) {
        int s = entered[i];
        for (int b = behaviourStart_[static_cast<size_t>(s)]; b < behaviourStart_[static_cast<size_t>(s) + 1]; ++b)
            behaviours_[static_cast<size_t>(b)]->onStateEnter(*this, s);
    }
    // Cleared only after the loop, which reads the instance's own list by reference. Skipping this
    // would replay the same entries next step and let the list grow.
    instance_->clearEntered();
}

}  // namespace engine
