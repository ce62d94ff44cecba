#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimGraph.h"
#include "engine/core/Engine.h"
#include "engine/core/SwapList.h"
#include "engine/render/PoseSource.h"

namespace engine {

class Animator;
namespace render {
class MeshRenderer;
}

// Attached by the designer to a state of an animation graph; told on every
// entry into that state. Types register a data name like components do.
class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;
    virtual void onStateEnter(Animator& animator, int state) = 0;
};
using BehaviourFields = FieldTable<StateBehaviour>;

class BehaviourTypes {
public:
    struct Type {
        std::string name;
        std::function<std::unique_ptr<StateBehaviour>()> create;
        BehaviourFields fields;
    };
    template <typename T>
    static void registerAs(std::string name) {
        Type t{std::move(name), [] { return std::unique_ptr<StateBehaviour>(new T()); }, {}};
        if constexpr (requires(BehaviourFields& f) { T::describe(f); }) T::describe(t.fields);
        types()[t.name] = std::move(t);
    }
    static const Type* find(std::string_view name);

private:
    static std::unordered_map<std::string, Type>& types();
};

// Drives an animation graph on its object: parameters in, current clip and
// phase out (the renderer poses the model from them), state entries to behaviours.
class Animator : public Component {
public:
    GraphName graph;  // the graph asset's name; read at awake, when the graph is instanced

    static void describe(Fields& f) { f.field("graph", &Animator::graph); }
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    void setBool(std::string_view name, bool value);
    void setInteger(std::string_view name, int value);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool getBool(std::string_view name) const;
    int getInteger(std::string_view name) const;

    bool ready() const { return instance_ != nullptr; }
    std::string_view currentStateName() const;
    const std::string& clip() const;
    float phase() const;
    anim::AnimGraphInstance* instance() { return instance_.get(); }
    // What its renderers are drawn in, from its first step on: the clip and phase at its
    // last step.
    const render::AnimationFeed& feed() const { return feed_; }

    // One frame of the graph comes in two calls from the animation system. stepGraph: the
    // graph's own step and its feed (the first also hands the feed to its renderers);
    // touches nothing outside this animator and its renderers, so animators may step side
    // by side. True when states were entered.
    bool stepGraph(float dt);
    // After stepGraph: tells the entered states' behaviours.
    void publish();

private:
    void warnOnce(const std::string& message);
    std::unique_ptr<anim::AnimGraphInstance> instance_;
    std::vector<render::MeshRenderer*> renderers_;  // posed from the current clip
    std::vector<std::unique_ptr<StateBehaviour>> behaviours_;  // per state and behaviour, made on first entry
    std::vector<int> behaviourStart_;
    std::vector<std::uint16_t> stateClips_;  // each state's clip id, resolved once
    size_t warned_ = 0;
    bool registered_ = false;
    bool stepped_ = false;  // entered states wait for publish
    bool feeding_ = false;  // its renderers read their clip and phase from feed_
    render::AnimationFeed feed_;
    friend class AnimationSystem;
    int listIndex_ = -1;
};


// Graph assets by name (assets/anim/<name>.json), parsed once per engine, and
// the per-frame advance of every active animator.
class AnimationSystem {
public:
    explicit AnimationSystem(Engine& engine);
    std::shared_ptr<const anim::GraphAsset> graph(const std::string& name);
    void add(Animator& a);
    void remove(Animator& a);

private:
    void step();
    void prefetchAhead(int i, int end) const;
    Engine& engine_;
    std::vector<std::uint8_t> entered_;  // per list index, this step
    bool publishing_ = false, listChanged_ = false;
    std::unordered_map<std::string, std::shared_ptr<const anim::GraphAsset>> graphs_;
    SwapList<Animator, &Animator::listIndex_> active_;
};

}  // namespace engine
