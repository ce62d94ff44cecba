#include "engine/anim/AnimGraph.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <stdexcept>

namespace engine::anim {

using nlohmann::json;
using Pointer = json::json_pointer;

const char* paramTypeName(ParamType type) {
    switch (type) {
    case ParamType::Bool: return "bool";
    case ParamType::Int: return "int";
    case ParamType::Trigger: return "trigger";
    }
    // Reached only by a value outside the enum; leaving out a default case lets the compiler point
    // at a type that is added but not named.
    return "?";
}

// A binary search, so the index must already be sorted by name, which buildIndex does. The parser
// uses it as well, so each index has to be built before names are looked up in it. An unknown name
// gives -1.
int GraphAsset::find(const NameIndex& index, std::string_view name) {
    auto it = std::lower_bound(index.begin(), index.end(), name,
                               [](const auto& entry, std::string_view n) { return entry.first < n; });
    return it != index.end() && it->first == name ? it->second : -1;
}

std::span<const int> GraphAsset::transitionsFrom(int state) const {
    if (state < 0 || static_cast<std::size_t>(state) >= states_.size()) return {};
    // stateFirst_ has one entry more than there are states, so reading state + 1 is valid for the
    // last state too. Equal neighbours mean that the state has no transitions.
    std::uint32_t begin = stateFirst_[static_cast<std::size_t>(state)];
    std::uint32_t end = stateFirst_[static_cast<std::size_t>(state) + 1];
    return {stateTransitions_.data() + begin, end - begin};
}

namespace {

// Ties the spelling of a condition mode in the file to its enum value and to the one parameter
// type it can test. The parser uses the type to refuse, for example, "greater" on a bool.
struct ModeInfo {
    std::string_view name;
    ConditionMode mode;
    ParamType type;
};

constexpr ModeInfo kModes[] = {
    {"true", ConditionMode::True, ParamType::Bool},
    {"false", ConditionMode::False, ParamType::Bool},
    {"trigger", ConditionMode::Trigger, ParamType::Trigger},
    {"equals", ConditionMode::Equals, ParamType::Int},
    {"notEquals", ConditionMode::NotEquals, ParamType::Int},
    {"greater", ConditionMode::Greater, ParamType::Int},
    {"less", ConditionMode::Less, ParamType::Int},
};

// Small checks over one piece of JSON that write the place and reason of a failure into the
// caller's error. Most return false on failure, so calls can be chained with || and stop at the
// first problem, which keeps that problem's message from being overwritten. array() returns a
// pointer instead and needs a look at failed() afterwards.
class Parser {
public:
    explicit Parser(DataError& error) : error_(error) {}

    // The result is false in every case, so a check can end in "condition || fail(...)". The
    // message must not be empty, because failed() goes by it.
    bool fail(const Pointer& at, std::string message) {
        error_.pointer = at.to_string();
        error_.message = std::move(message);
        return false;
    }

    bool object(const json& j, const Pointer& at, const char* what) {
        return j.is_object() || fail(at, std::string(what) + " must be an object");
    }

    // A misspelt key ("exittime") would otherwise be dropped without a word.
    bool onlyKeys(const json& j, const Pointer& at, std::initializer_list<std::string_view> keys) {
        for (const auto& item : j.items()) {
            if (std::find(keys.begin(), keys.end(), item.key()) == keys.end())
                return fail(at / item.key(), "unknown field '" + item.key() + "'");
        }
        return true;
    }

    bool name(const json& j, const Pointer& at, const char* key, std::string& out) {
        auto it = j.find(key);
        if (it == j.end()) return fail(at / key, std::string("missing '") + key + "'");
        if (!it->is_string() || it->get_ref<const std::string&>().empty())
            return fail(at / key, std::string("'") + key + "' must be a non-empty string");
        out = it->get<std::string>();
        return true;
    }

    // Optional number; `minimum` inclusive unless `above` is set.
    bool number(const json& j, const Pointer& at, const char* key, float& out, float minimum,
                bool above) {
        // An absent key counts as success and leaves out as it was, so the caller's default
        // stands.
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_number()) return fail(at / key, std::string("'") + key + "' must be a number");
        double v = it->get<double>();
        // A state's length is read with above set, so 0 is refused; speed is read without it, so 0
        // is accepted and holds the clip still.
        bool ok = above ? v > minimum : v >= minimum;
        // Tested as a double before narrowing: 1e39 is finite here but too large for a float.
        if (!ok || !std::isfinite(v) || v > std::numeric_limits<float>::max()) {
            return fail(at / key, std::string("'") + key + "' must be " + (above ? "> " : ">= ") +
                                      std::to_string(static_cast<int>(minimum)));
        }
        out = static_cast<float>(v);
        return true;
    }

    bool boolean(const json& j, const Pointer& at, const char* key, bool& out) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_boolean()) return fail(at / key, std::string("'") + key + "' must be true or false");
        out = it->get<bool>();
        return true;
    }

    // Null means either that the key is absent or that something is wrong. For an optional array
    // the caller tells the two apart with failed(), or a value of the wrong type would pass as an
    // absent one. The pointer leads into the caller's JSON and lives only as long as that does.
    const json* array(const json& j, const Pointer& at, const char* key, bool required) {
        auto it = j.find(key);
        if (it == j.end()) {
            if (required) fail(at / key, std::string("missing '") + key + "'");
            return nullptr;
        }
        if (!it->is_array()) {
            fail(at / key, std::string("'") + key + "' must be an array");
            return nullptr;
        }
        return &*it;
    }

    bool failed() const { return !error_.message.empty(); }

private:
    DataError& error_;
};

bool fitsInt(const json& v) {
    // Unsigned values go first because large ones do not fit the signed 64-bit read below.
    // 2147483647 is accepted and 2147483648 refused; 3.0 is refused too, since the JSON library
    // keeps it as a floating-point number.
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::numeric_limits<int>::max();
    if (!v.is_number_integer()) return false;
    const auto i = v.get<std::int64_t>();
    return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
}

// Sorted for lookup; a neighbour with the same name is the duplicate.
bool buildIndex(std::vector<std::pair<std::string, int>>& index, Parser& p, const Pointer& list,
                const char* what) {
    // Pairs sort by name and then by file position, so of two equal names the later one is
    // reported. States idle, run, idle sort to idle 0, idle 2, run 1, and the error points at
    // /states/2/name.
    std::sort(index.begin(), index.end());
    for (std::size_t i = 1; i < index.size(); ++i) {
        if (index[i].first == index[i - 1].first) {
            return p.fail(list / static_cast<std::size_t>(index[i].second) / "name",
                          std::string("duplicate ") + what + " '" + index[i].first + "'");
        }
    }
    return true;
}

}  // namespace

std::shared_ptr<const GraphAsset> parseGraph(const json& j, DataError& error) {
    // Cleared first, since failed() looks at the message: text left over from an earlier parse
    // would read as a failure of this one.
    error = {};
    Parser p(error);
    const Pointer root;
    if (!p.object(j, root, "an animation graph")) return nullptr;
    if (!p.onlyKeys(j, root, {"name", "parameters", "states", "default", "transitions"})) return nullptr;

    auto asset = std::make_shared<GraphAsset>();

    const Pointer paramsAt = root / "parameters";
    if (const json* params = p.array(j, root, "parameters", false)) {
        for (std::size_t i = 0; i < params->size(); ++i) {
            const json& pj = (*params)[i];
            const Pointer at = paramsAt / i;
            Parameter param;
            if (!p.object(pj, at, "a parameter") || !p.onlyKeys(pj, at, {"name", "type", "default"}) ||
                !p.name(pj, at, "name", param.name)) {
                return nullptr;
            }
            std::string type;
            if (!p.name(pj, at, "type", type)) return nullptr;
            if (type == "bool") param.type = ParamType::Bool;
            else if (type == "int") param.type = ParamType::Int;
            else if (type == "trigger") param.type = ParamType::Trigger;
            else {
                p.fail(at / "type", "unknown parameter type '" + type + "' (bool, int or trigger)");
                return nullptr;
            }
            // The type has to be known by now, as it decides what a default may be. All three
            // types share one int: true is kept as 1 and false as 0, so a trigger with default
            // true starts out set.
            if (auto d = pj.find("default"); d != pj.end()) {
                if (param.type == ParamType::Int) {
                    if (!fitsInt(*d)) {
                        p.fail(at / "default", "default of int parameter '" + param.name + "' must be an integer");
                        return nullptr;
                    }
                    param.defaultValue = d->get<int>();
                } else {
                    if (!d->is_boolean()) {
                        p.fail(at / "default", std::string("default of ") + paramTypeName(param.type) +
                                                   " parameter '" + param.name + "' must be true or false");
                        return nullptr;
                    }
                    param.defaultValue = d->get<bool>() ? 1 : 0;
                }
            }
            // Copies the name into the index before the next line moves the parameter away.
            asset->parameterNames_.emplace_back(param.name, static_cast<int>(i));
            asset->parameters_.push_back(std::move(param));
        }
    }
    // failed() catches a "parameters" that is not an array, for which the loop was simply skipped.
    // The index must be ready before conditions look up their parameters.
    if (p.failed() || !buildIndex(asset->parameterNames_, p, paramsAt, "parameter")) return nullptr;

    const Pointer statesAt = root / "states";
    const json* states = p.array(j, root, "states", true);
    if (!states) return nullptr;
    if (states->empty()) {
        p.fail(statesAt, "a graph needs at least one state");
        return nullptr;
    }
    for (std::size_t i = 0; i < states->size(); ++i) {
        const json& sj = (*states)[i];
        const Pointer at = statesAt / i;
        State state;
        // The checks run left to right and stop at the first failure. The object test has to lead,
        // because the others search for keys.
        if (!p.object(sj, at, "a state") ||
            !p.onlyKeys(sj, at, {"name", "clip", "length", "loop", "speed", "behaviours"}) ||
            !p.name(sj, at, "name", state.name) || !p.name(sj, at, "clip", state.clip) ||
            !p.number(sj, at, "length", state.length, 0, true) || !p.boolean(sj, at, "loop", state.loop) ||
            !p.number(sj, at, "speed", state.speed, 0, false)) {
            return nullptr;
        }
        if (const json* behaviours = p.array(sj, at, "behaviours", false)) {
            for (std::size_t b = 0; b < behaviours->size(); ++b) {
                const json& bj = (*behaviours)[b];
                const Pointer bAt = at / "behaviours" / b;
                // A non-object gets the end iterator, and the test below checks for an object and
                // a found key before it dereferences.
                auto type = bj.is_object() ? bj.find("type") : bj.end();
                if (!bj.is_object() || type == bj.end() || !type->is_string()) {
                    p.fail(bAt, "a behaviour must be an object with a string 'type'");
                    return nullptr;
                }
                // The whole object is kept as JSON. Only its "type" has been checked, so its other
                // fields are neither validated nor rejected here.
                state.behaviours.push_back(bj);
            }
        }
        // Catches a "behaviours" that is present but not an array.
        if (p.failed()) return nullptr;
        asset->stateNames_.emplace_back(state.name, static_cast<int>(i));
        asset->states_.push_back(std::move(state));
    }
    if (!buildIndex(asset->stateNames_, p, statesAt, "state")) return nullptr;

    // Resolves a state name to its index, so the state index must be built first. Where allowAny
    // is set, "any" is tested before the state names and stands for every source; elsewhere it is
    // looked up like an ordinary name.
    auto stateByName = [&](const json& holder, const Pointer& at, const char* key, bool allowAny,
                           int& out) {
        std::string name;
        if (!p.name(holder, at, key, name)) return false;
        if (allowAny && name == "any") {
            out = kAnyState;
            return true;
        }
        out = asset->stateIndex(name);
        return out >= 0 || p.fail(at / key, "unknown state '" + name + "'");
    };
    if (!stateByName(j, root, "default", false, asset->defaultState_)) return nullptr;

    const Pointer transitionsAt = root / "transitions";
    if (const json* transitions = p.array(j, root, "transitions", false)) {
        for (std::size_t i = 0; i < transitions->size(); ++i) {
            const json& tj = (*transitions)[i];
            const Pointer at = transitionsAt / i;
            Transition t;
            if (!p.object(tj, at, "a transition") ||
                !p.onlyKeys(tj, at, {"from", "to", "conditions", "exitTime", "duration", "canTransitionToSelf"}) ||
                !stateByName(tj, at, "from", true, t.from) || !stateByName(tj, at, "to", false, t.to) ||
                !p.number(tj, at, "exitTime", t.exitTime, 0, false) ||
                !p.number(tj, at, "duration", t.duration, 0, false) ||
                !p.boolean(tj, at, "canTransitionToSelf", t.canTransitionToSelf)) {
                return nullptr;
            }
            // The conditions of all transitions lie in one array, and each transition keeps its
            // start and count. Transitions with 2, 0 and 1 conditions get start and count 0 and 2,
            // 2 and 0, 2 and 1. This works because a transition's conditions are all added before
            // the next one begins.
            t.firstCondition = static_cast<std::uint32_t>(asset->conditions_.size());
            if (const json* conditions = p.array(tj, at, "conditions", false)) {
                for (std::size_t c = 0; c < conditions->size(); ++c) {
                    const json& cj = (*conditions)[c];
                    const Pointer cAt = at / "conditions" / c;
                    Condition cond;
                    std::string param, mode;
                    if (!p.object(cj, cAt, "a condition") || !p.onlyKeys(cj, cAt, {"param", "mode", "value"}) ||
                        !p.name(cj, cAt, "param", param) || !p.name(cj, cAt, "mode", mode)) {
                        return nullptr;
                    }
                    // Stored as an index, so evaluating a condition needs no name lookup.
                    cond.parameter = asset->parameterIndex(param);
                    if (cond.parameter < 0) {
                        p.fail(cAt / "param", "unknown parameter '" + param + "'");
                        return nullptr;
                    }
                    const ParamType type = asset->parameters_[static_cast<std::size_t>(cond.parameter)].type;
                    auto info = std::find_if(std::begin(kModes), std::end(kModes),
                                             [&](const ModeInfo& m) { return m.name == mode; });
                    if (info == std::end(kModes)) {
                        p.fail(cAt / "mode", "unknown condition mode '" + mode +
                                                 "' (true, false, trigger, equals, notEquals, greater, less)");
                        return nullptr;
                    }
                    // Because of this check, holds() can compare the stored int without asking for
                    // the parameter's type.
                    if (info->type != type) {
                        p.fail(cAt / "mode", "mode '" + mode + "' does not apply to " + paramTypeName(type) +
                                                 " parameter '" + param + "'");
                        return nullptr;
                    }
                    cond.mode = info->mode;
                    auto value = cj.find("value");
                    if (type == ParamType::Int) {
                        if (value == cj.end()) {
                            p.fail(cAt / "value", "mode '" + mode + "' needs a 'value'");
                            return nullptr;
                        }
                        // Equality needs a whole number, as an int parameter could not equal 2.5.
                        // Ordering may use a fraction: "greater" with 2.5 holds from 3 upwards.
                        bool exact = cond.mode == ConditionMode::Equals || cond.mode == ConditionMode::NotEquals;
                        if (exact ? !value->is_number_integer() : !value->is_number()) {
                            p.fail(cAt / "value", std::string("'value' must be ") + (exact ? "an integer" : "a number"));
                            return nullptr;
                        }
                        // A double represents each 32-bit int exactly, so the equality comparisons
                        // in holds() are not affected by rounding.
                        cond.value = value->get<double>();
                    } else if (value != cj.end()) {
                        p.fail(cAt / "value", "mode '" + mode + "' takes no 'value'");
                        return nullptr;
                    }
                    asset->conditions_.push_back(cond);
                }
            }
            // Without this a "conditions" of the wrong type would leave a transition with no
            // conditions, one that fires freely.
            if (p.failed()) return nullptr;
            t.conditionCount = static_cast<std::uint32_t>(asset->conditions_.size()) - t.firstCondition;
            asset->transitions_.push_back(t);
        }
    }
    if (p.failed()) return nullptr;

    // Group the transitions by source once, keeping file order inside each group.
    const std::size_t stateCount = asset->states_.size();
    // Counts go one slot to the right, and the running sum then turns them into start positions.
    // With three states and transitions from 1, 0, any, 1, the counts are 0 1 2 0 and the starts 0
    // 1 3 3. The grouped list is then 1, 0, 3: state 0 owns transition 1, state 1 owns 0 and 3,
    // and state 2 owns none.
    asset->stateFirst_.assign(stateCount + 1, 0);
    for (const Transition& t : asset->transitions_) {
        if (t.from != kAnyState) ++asset->stateFirst_[static_cast<std::size_t>(t.from) + 1];
    }
    for (std::size_t s = 0; s < stateCount; ++s) asset->stateFirst_[s + 1] += asset->stateFirst_[s];
    asset->stateTransitions_.resize(asset->stateFirst_[stateCount]);
    // One write position per state, copied so that stateFirst_ keeps the starts while these move
    // on. The final entry is only an end mark and is left out.
    std::vector<std::uint32_t> fill(asset->stateFirst_.begin(), asset->stateFirst_.end() - 1);
    for (std::size_t i = 0; i < asset->transitions_.size(); ++i) {
        const int from = asset->transitions_[i].from;
        // Kept in a list of their own, in file order, since they are tested whatever the current
        // state is.
        if (from == kAnyState) asset->anyTransitions_.push_back(static_cast<int>(i));
        else asset->stateTransitions_[fill[static_cast<std::size_t>(from)]++] = static_cast<int>(i);
    }
    return asset;
}

// ---------------------------------------------------------------------------

AnimGraphInstance::AnimGraphInstance(std::shared_ptr<const GraphAsset> asset) : asset_(std::move(asset)) {
    if (!asset_) throw std::invalid_argument("AnimGraphInstance needs a graph");
    values_ = ParameterValues(asset_->parameters().size());
    for (std::size_t i = 0; i < values_.size(); ++i) values_[i] = asset_->parameters()[i].defaultValue;
    current_ = asset_->defaultState();
    entered_.reserve(4);
}

// The gate in front of the index setters and getters. It refuses the -1 of a failed lookup, an
// index past the end and a parameter of another type, so a wrong call changes nothing and reports
// false.
bool AnimGraphInstance::accepts(int index, ParamType type) const {
    return index >= 0 && static_cast<std::size_t>(index) < values_.size() &&
           asset_->parameters()[static_cast<std::size_t>(index)].type == type;
}

// Used by the setters that take a name. A problem is recorded once per name and instance, so code
// that sets a wrong parameter each frame does not make the list grow. The match is by name alone:
// a second, different misuse of the same name adds no entry. The -1 returned is then refused by
// accepts.
int AnimGraphInstance::resolve(std::string_view name, ParamType type, const char* use) {
    const int index = asset_->parameterIndex(name);
    if (accepts(index, type)) return index;
    for (const ParameterWarning& w : warnings_) {
        if (w.parameter == name) return -1;
    }
    std::string message = index < 0 ? "unknown parameter '" + std::string(name) + "'"
                                    : std::string(paramTypeName(asset_->parameters()[static_cast<std::size_t>(index)].type)) +
                                          " parameter '" + std::string(name) + "' used as " + use;
    warnings_.push_back({std::string(name), std::move(message)});
    return -1;
}

bool AnimGraphInstance::setBool(int index, bool value) {
    if (!accepts(index, ParamType::Bool)) return false;
    values_[static_cast<std::size_t>(index)] = value ? 1 : 0;
    return true;
}

bool AnimGraphInstance::setInteger(int index, int value) {
    if (!accepts(index, ParamType::Int)) return false;
    values_[static_cast<std::size_t>(index)] = value;
    return true;
}

bool AnimGraphInstance::setTrigger(int index) {
    if (!accepts(index, ParamType::Trigger)) return false;
    // Stays set until a transition that tests it is taken or resetTrigger clears it. Setting it
    // twice before then has the same effect as once.
    values_[static_cast<std::size_t>(index)] = 1;
    return true;
}

bool AnimGraphInstance::resetTrigger(int index) {
    if (!accepts(index, ParamType::Trigger)) return false;
    values_[static_cast<std::size_t>(index)] = 0;
    return true;
}

bool AnimGraphInstance::getBool(int index) const {
    // A trigger can be read too and gives true while it is still waiting to be spent.
    const bool flag = accepts(index, ParamType::Bool) || accepts(index, ParamType::Trigger);
    return flag && values_[static_cast<std::size_t>(index)] != 0;
}

int AnimGraphInstance::getInteger(int index) const {
    return accepts(index, ParamType::Int) ? values_[static_cast<std::size_t>(index)] : 0;
}

bool AnimGraphInstance::setBool(std::string_view name, bool value) {
    return setBool(resolve(name, ParamType::Bool, "bool"), value);
}
bool AnimGraphInstance::setInteger(std::string_view name, int value) {
    return setInteger(resolve(name, ParamType::Int, "int"), value);
}
bool AnimGraphInstance::setTrigger(std::string_view name) {
    return setTrigger(resolve(name, ParamType::Trigger, "trigger"));
}
bool AnimGraphInstance::resetTrigger(std::string_view name) {
    return resetTrigger(resolve(name, ParamType::Trigger, "trigger"));
}
// The getters skip resolve, which writes to the warning list and cannot be called from a const
// method. An unknown or mistyped name therefore reads as false or 0 without a warning.
bool AnimGraphInstance::getBool(std::string_view name) const { return getBool(asset_->parameterIndex(name)); }
int AnimGraphInstance::getInteger(std::string_view name) const { return getInteger(asset_->parameterIndex(name)); }

float AnimGraphInstance::clipPhase() const {
    // normalized_ keeps counting across loops, so only the fraction is the place in the clip: 2.3
    // gives 0.3. A clip that does not loop stays at its end, 1.
    if (asset_->states()[static_cast<std::size_t>(current_)].loop) return normalized_ - std::floor(normalized_);
    return std::min(normalized_, 1.0f);
}

bool AnimGraphInstance::holds(const Transition& t) const {
    // A negative exitTime switches the time test off, and the parser lets only 0 and above in from
    // a file. The unit is clip lengths: 0.9 on a clip of length 2 at speed 1 is reached after 1.8
    // seconds. As normalized_ is not wrapped, an exitTime of 2 waits for two full passes.
    if (t.exitTime >= 0 && normalized_ < t.exitTime) return false;
    // All conditions must hold. With none the loop is skipped, and the exit time alone decides.
    for (const Condition& c : asset_->conditionsOf(t)) {
        const int v = values_[static_cast<std::size_t>(c.parameter)];
        bool ok = false;
        switch (c.mode) {
        case ConditionMode::True:
        case ConditionMode::Trigger: ok = v != 0; break;
        case ConditionMode::False: ok = v == 0; break;
        case ConditionMode::Equals: ok = v == c.value; break;
        case ConditionMode::NotEquals: ok = v != c.value; break;
        case ConditionMode::Greater: ok = v > c.value; break;
        case ConditionMode::Less: ok = v < c.value; break;
        }
        if (!ok) return false;
    }
    return true;
}

// Makes a state current and restarts its time. A null via is the first start, where there is
// nothing to fade from and no trigger to spend, so previous_ and crossfade_ are left alone.
void AnimGraphInstance::enter(int state, const Transition* via) {
    if (via) {
        // Must be read before current_ is overwritten below.
        previous_ = current_;
        crossfade_ = via->duration;
        // Only the triggers this transition read are spent; others wait for their own.
        for (const Condition& c : asset_->conditionsOf(*via)) {
            if (c.mode == ConditionMode::Trigger) values_[static_cast<std::size_t>(c.parameter)] = 0;
        }
    }
    current_ = state;
    // Time restarts at zero, so whatever part of the step went past the exit time is not carried
    // into the new state.
    stateTime_ = 0;
    normalized_ = 0;
    // Also records a return to the same state, which a comparison of current_ before and after
    // would miss.
    entered_.push_back(state);
}

// Time moves on first, so exit times are tested against this step's position. Transitions from any
// state are tried before those of the current state, each group in file order, and the first that
// holds wins. The method returns as soon as one is taken, so a chain of states moves one link per
// call.
void AnimGraphInstance::update(float dt) {
    if (!started_) {
        started_ = true;
        // The call goes on after the start, so the first update can also take a transition and add
        // two entries to entered_.
        enter(current_, nullptr);
    }
    const State& state = asset_->states()[static_cast<std::size_t>(current_)];
    stateTime_ += dt;
    // Measured in clip lengths: a step of 0.1 at speed 2 on a clip of length 0.5 adds 0.4.
    // stateTime_ above ignores speed and counts plain time.
    normalized_ += dt * state.speed / state.length;

    const std::vector<Transition>& transitions = asset_->transitions();
    for (int i : asset_->anyTransitions()) {
        const Transition& t = transitions[static_cast<std::size_t>(i)];
        // Without this skip, a transition from any state with a bool condition that stays true
        // would restart its own target at each update.
        if (t.to == current_ && !t.canTransitionToSelf) continue;
        if (holds(t)) return enter(t.to, &t);
    }
    // The self flag is not consulted here, so a transition that names the same state as source and
    // target is taken whenever it holds.
    for (int i : asset_->transitionsFrom(current_)) {
        const Transition& t = transitions[static_cast<std::size_t>(i)];
        if (holds(t)) return enter(t.to, &t);
    }
}

}  // namespace engine::anim
