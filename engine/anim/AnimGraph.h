#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/DataError.h"

namespace engine::anim {

enum class ParamType : std::uint8_t { Bool, Int, Trigger };

enum class ConditionMode : std::uint8_t { True, False, Trigger, Equals, NotEquals, Greater, Less };

struct Parameter {
    std::string name;
    ParamType type = ParamType::Bool;
    int defaultValue = 0;  // bools and triggers as 0/1
};

struct State {
    std::string name;
    std::string clip;  // pose name the renderer resolves ("zombie/run")
    float length = 1;  // seconds of one play at speed 1
    bool loop = false;
    float speed = 1;
    // Kept raw: the game owns the behaviour types ({"type":"sound",...}).
    std::vector<nlohmann::json> behaviours;
};

struct Condition {
    int parameter = 0;
    ConditionMode mode = ConditionMode::True;
    double value = 0;  // threshold for the integer modes
};

inline constexpr int kAnyState = -1;

struct Transition {
    int from = kAnyState;  // state index or kAnyState
    int to = 0;
    float exitTime = -1;   // normalized time the source state must reach; < 0: none
    float duration = 0;    // crossfade seconds, for the renderer only
    bool canTransitionToSelf = false;  // "any" transitions only
    std::uint32_t firstCondition = 0;  // range in GraphAsset::conditions()
    std::uint32_t conditionCount = 0;
};

// An animation graph as loaded from JSON. Immutable once parsed and shared by
// every instance that plays it; all names are resolved to indices here so that
// instances only ever touch integers.
class GraphAsset {
public:
    const std::vector<Parameter>& parameters() const { return parameters_; }
    const std::vector<State>& states() const { return states_; }
    const std::vector<Transition>& transitions() const { return transitions_; }
    const std::vector<Condition>& conditions() const { return conditions_; }
    std::span<const Condition> conditionsOf(const Transition& t) const {
        return {conditions_.data() + t.firstCondition, t.conditionCount};
    }
    int defaultState() const { return defaultState_; }

    // -1 when unknown. Binary search over a sorted index: no allocation.
    int parameterIndex(std::string_view name) const { return find(parameterNames_, name); }
    int stateIndex(std::string_view name) const { return find(stateNames_, name); }

    // Transition indices in evaluation order: the "any" ones, then those
    // leaving `state`, each in file order.
    std::span<const int> anyTransitions() const { return anyTransitions_; }
    std::span<const int> transitionsFrom(int state) const;

private:
    friend std::shared_ptr<const GraphAsset> parseGraph(const nlohmann::json&, DataError&);
    using NameIndex = std::vector<std::pair<std::string, int>>;
    static int find(const NameIndex& index, std::string_view name);

    std::vector<Parameter> parameters_;
    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::vector<Condition> conditions_;
    int defaultState_ = 0;
    NameIndex parameterNames_;  // sorted by name
    NameIndex stateNames_;
    std::vector<int> anyTransitions_;
    std::vector<int> stateTransitions_;   // grouped by source state
    std::vector<std::uint32_t> stateFirst_;  // states + 1 offsets into stateTransitions_
};

// Returns nullptr and fills `error` (JSON pointer of the offending field and a
// message) when the graph is malformed.
std::shared_ptr<const GraphAsset> parseGraph(const nlohmann::json& json, DataError& error);

// A set-by-name that was ignored, recorded once per name so the owner can warn once.
struct ParameterWarning {
    std::string parameter;
    std::string message;
};

// A graph's parameter values, held in the instance itself while they are few (a graph
// has a handful): stepping thousands of instances then reads no second allocation each.
class ParameterValues {
public:
    explicit ParameterValues(std::size_t count = 0) : count_(count) {
        if (count > kInline) more_.resize(count);
    }
    std::size_t size() const { return count_; }
    int& operator[](std::size_t i) { return count_ <= kInline ? inline_[i] : more_[i]; }
    int operator[](std::size_t i) const { return count_ <= kInline ? inline_[i] : more_[i]; }

private:
    static constexpr std::size_t kInline = 8;
    std::size_t count_;
    int inline_[kInline] = {};
    std::vector<int> more_;
};

// One running copy of a graph: parameter values, current state and its time.
//
// State entries are queued, not called back: every entry (the initial one at
// the first update, each transition, re-entry of the same state) appends the
// state index to enteredStates(). The owner runs the state's behaviours from
// that list after update() and then calls clearEntered(); an update adds at
// most two entries (initial + one transition), so a drained list never
// reallocates.
class AnimGraphInstance {
public:
    explicit AnimGraphInstance(std::shared_ptr<const GraphAsset> asset);

    const GraphAsset& asset() const { return *asset_; }
    int parameterIndex(std::string_view name) const { return asset_->parameterIndex(name); }

    // By name: an unknown name, or a parameter of another type, is ignored and
    // recorded in parameterWarnings(); returns whether the value was set.
    bool setBool(std::string_view name, bool value);
    bool setInteger(std::string_view name, int value);
    bool setTrigger(std::string_view name);
    bool resetTrigger(std::string_view name);
    bool getBool(std::string_view name) const;    // false when unknown
    int getInteger(std::string_view name) const;  // 0 when unknown

    // By index (from parameterIndex, cache it): out-of-range indices and wrong
    // types are ignored silently, the owner already saw -1 at lookup.
    bool setBool(int index, bool value);
    bool setInteger(int index, int value);
    bool setTrigger(int index);
    bool resetTrigger(int index);
    bool getBool(int index) const;
    int getInteger(int index) const;

    const std::vector<ParameterWarning>& parameterWarnings() const { return warnings_; }

    // Advances the current state's time, then fires at most one transition.
    // Allocation-free as long as the owner drains enteredStates().
    void update(float dt);

    // Before the first update these describe the default state at time 0.
    int currentState() const { return current_; }
    const std::string& currentStateName() const { return asset_->states()[current_].name; }
    const State& currentStateData() const { return asset_->states()[current_]; }
    float normalizedTime() const { return normalized_; }  // plays completed, unwrapped
    float stateTime() const { return stateTime_; }        // seconds since entry
    // Where the renderer samples the clip, in [0, 1]: wrapped when looping,
    // held at the end otherwise.
    float clipPhase() const;
    int previousState() const { return previous_; }  // -1 until a transition fired
    float crossfadeDuration() const { return crossfade_; }  // of the transition that entered

    const std::vector<int>& enteredStates() const { return entered_; }
    void clearEntered() { entered_.clear(); }

private:
    bool accepts(int index, ParamType type) const;
    int resolve(std::string_view name, ParamType type, const char* typeName);
    bool holds(const Transition& t) const;
    void enter(int state, const Transition* via);

    // What a step reads first, together: thousands of instances step one after another.
    std::shared_ptr<const GraphAsset> asset_;
    int current_ = 0;
    int previous_ = -1;
    float stateTime_ = 0;
    float normalized_ = 0;
    float crossfade_ = 0;
    bool started_ = false;
    ParameterValues values_;
    std::vector<int> entered_;
    std::vector<ParameterWarning> warnings_;
};

const char* paramTypeName(ParamType type);

}  // namespace engine::anim
