// getComponent remembers, per class of component, whether and where a T lies in it: the
// answers must stay those of dynamic_cast for bases, side interfaces, misses, and once
// more classes have been asked about than it remembers.
#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "engine/core/Engine.h"

using namespace engine;

namespace {

class Walker : public Component {};
class Runner : public Walker {};
// A second base before Component moves the Component part away from the object's start.
struct Noise {
    virtual ~Noise() = default;
    int loudness = 3;
};
class Shouter : public Noise, public Walker {};

template <int N>
class Filler : public Component {};

template <int... N>
void addFillers(GameObject& o, std::integer_sequence<int, N...>) {
    (o.addComponent<Filler<N>>(), ...);
}

// Asks for T on every component class the object holds.
template <typename T>
T* ask(const GameObject& o) {
    return o.getComponent<T>();
}

}  // namespace

TEST(GetComponent, AnswersAsDynamicCastForBasesInterfacesAndMissesAcrossManyClasses) {
    Engine e;
    GameObject& pair = e.createObject("pair");
    auto& pairShouter = pair.addComponent<Shouter>();
    auto& pairRunner = pair.addComponent<Runner>();
    GameObject& lone = e.createObject("lone");
    auto& loneRunner = lone.addComponent<Runner>();
    // More component classes than are remembered, ahead of the ones asked for.
    GameObject& crowd = e.createObject("crowd");
    addFillers(crowd, std::make_integer_sequence<int, 40>{});
    auto& shouter = crowd.addComponent<Shouter>();
    auto& runner = crowd.addComponent<Runner>();

    for (int round = 0; round < 3; ++round) {  // the first round casts, later ones remember
        SCOPED_TRACE(round);
        for (auto [object, s, r] : {std::tuple{&pair, &pairShouter, &pairRunner}, std::tuple{&crowd, &shouter, &runner}}) {
            SCOPED_TRACE(object->name());
            EXPECT_EQ(ask<Walker>(*object), static_cast<Walker*>(s));  // the first that is one
            EXPECT_EQ(ask<Runner>(*object), r);
            EXPECT_EQ(ask<Shouter>(*object), s);
            Noise* noise = ask<Noise>(*object);
            ASSERT_EQ(noise, static_cast<Noise*>(s));
            EXPECT_EQ(noise->loudness, 3);
        }
        EXPECT_EQ(ask<Shouter>(lone), nullptr);
        EXPECT_EQ(ask<Noise>(lone), nullptr);
        EXPECT_EQ(ask<Walker>(lone), static_cast<Walker*>(&loneRunner));
        EXPECT_EQ(static_cast<Component*>(ask<Filler<39>>(crowd)), crowd.components()[39].get());
        EXPECT_EQ(ask<Filler<7>>(lone), nullptr);
    }
}
